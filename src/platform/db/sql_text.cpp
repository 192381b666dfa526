/*
 * Splits SQL into code and the stretches that are not code, and uses that split to tell whether a
 * statement steps a generator. scanSql makes one pass and returns offsets into the text it was
 * given, not copies. sqlWords turns those segments back into text without comments or quoted
 * contents, which leaves callsGenerator a plain pattern search.
 */
#include "platform/db/sql_text.h"

#include <QRegularExpression>

namespace db {

namespace {

bool PartOfName(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The delimiter that closes q'<open>...<close>'.
QChar ClosingDelimiter(QChar open)
{
    switch (open.unicode()) {
    case u'(':
        return u')';
    case u'[':
        return u']';
    case u'{':
        return u'}';
    case u'<':
        return u'>';
    default:
        return open;
    }
}

} // namespace

std::vector<SqlSegment> scanSql(const QString& sql)
{
    std::vector<SqlSegment> parts;
    const qsizetype n = sql.size();
    qsizetype code = 0; // where the current run of code began
    // Code is pushed late: each other segment first pushes the code gathered before it, which
    // keeps the segments in order and without gaps.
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
        // A q that ends a name is no prefix: in seq'a' the apostrophe opens an ordinary literal.
        if ((c == u'q' || c == u'Q') && next == u'\'' && i + 2 < n &&
            (i == 0 || !PartOfName(sql[i - 1]))) {
            // q'{it's}': the text runs to the closing delimiter followed by an apostrophe.
            const QChar chiusura = ClosingDelimiter(sql[i + 2]);
            // For q'{it's}' j starts at 3 and stops at 7, on the } before the last apostrophe, so
            // the end is 9. The apostrophe at 5 follows a t and is passed over.
            qsizetype j = i + 3;
            while (j + 1 < n && !(sql[j] == chiusura && sql[j + 1] == u'\''))
                ++j;
            const bool closed = j + 1 < n;
            const qsizetype end = closed ? j + 2 : n;
            add(SqlPart::Literal, i, end, closed);
            i = end;
        } else if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (sql[j] == c) {
                    // In 'a''b' the pair at 2 and 3 is skipped together and the quote at 5 closes,
                    // giving one segment of length 6.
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

QString sqlWords(const QString& sql)
{
    QString testo = sql;
    // scanSql ends a line comment only at a line feed; this makes a carriage return end it too.
    testo.replace(u'\r', u'\n');
    QString parole;
    parole.reserve(testo.size());
    for (const SqlSegment& part : scanSql(testo)) {
        // An open segment runs to the end of the text, so no later one is lost by stopping here.
        if (!part.closed)
            break;
        switch (part.kind) {
        case SqlPart::Code:
            parole += QStringView(testo).mid(part.start, part.length);
            break;
        case SqlPart::Literal:
        case SqlPart::QuotedName:
            parole += QStringLiteral(" x ");
            break;
        case SqlPart::LineComment:
        case SqlPart::BlockComment:
            parole += u' ';
            break;
        }
    }
    return parole;
}

bool callsGenerator(const QString& sql)
{
    static const QRegularExpression generatore(
        QStringLiteral("\\bGEN_ID\\s*\\(|\\bNEXT\\s+VALUE\\s+FOR\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return sqlWords(sql).contains(generatore);
}

} // namespace db
