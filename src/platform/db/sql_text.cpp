#include "platform/db/sql_text.h"

namespace db {

std::vector<SqlSegment> scanSql(const QString& sql)
{
    std::vector<SqlSegment> parts;
    const qsizetype n = sql.size();
    qsizetype code = 0; // where the current run of code began
    auto add = [&](SqlPart kind, qsizetype start, qsizetype end, bool closed) {
        if (code < start)
            parts.push_back({SqlPart::Code, code, start - code, true});
        parts.push_back({kind, start, end - start, closed});
        code = end;
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                ++j;
            }
            const qsizetype end = closed ? j + 1 : n;
            add(c == u'\'' ? SqlPart::Literal : SqlPart::QuotedName, i, end, closed);
            i = end;
        } else if (c == u'-' && next == u'-') {
            const qsizetype j = sql.indexOf(u'\n', i);
            const qsizetype end = j < 0 ? n : j;
            add(SqlPart::LineComment, i, end, true);
            i = end;
        } else if (c == u'/' && next == u'*') {
            const qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype end = j < 0 ? n : j + 2;
            add(SqlPart::BlockComment, i, end, j >= 0);
            i = end;
        } else {
            ++i;
        }
    }
    if (code < n)
        parts.push_back({SqlPart::Code, code, n - code, true});
    return parts;
}

} // namespace db
