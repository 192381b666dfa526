#include "platform/db/script.h"

#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace db {

QStringList splitScript(const QString& script)
{
    QStringList out;
    QString term = QStringLiteral(";");
    QString current;
    const int n = script.size();
    int i = 0;
    auto flush = [&]() {
        const QString s = current.trimmed();
        if (!s.isEmpty())
            out << s;
        current.clear();
    };
    while (i < n) {
        const QChar c = script[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n && script[j] != c)
                ++j;
            current += script.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            int j = script.indexOf(QLatin1Char('\n'), i);
            i = j < 0 ? n : j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            int j = script.indexOf(QStringLiteral("*/"), i + 2);
            i = j < 0 ? n : j + 2;
            continue;
        }
        if (script.mid(i, term.size()) == term) {
            const QString s = current.trimmed();
            if (s.startsWith(QStringLiteral("SET TERM "), Qt::CaseInsensitive)) {
                term = s.mid(9).trimmed();
                current.clear();
            } else {
                flush();
            }
            i += term.size() == 0 ? 1 : static_cast<int>(term.size());
            continue;
        }
        // SET TERM's own terminator is the old one: handled above. A SET TERM that ends with
        // the new terminator (SET TERM ; ^) is recognised the same way.
        current += c;
        ++i;
    }
    flush();
    return out;
}

void runScript(Database& db, const QString& script)
{
    Transaction tr(db);
    bool lastWasDdl = false;
    for (const QString& stmt : splitScript(script)) {
        const QString head = stmt.section(QLatin1Char(' '), 0, 0).toUpper();
        const bool ddl = head == QLatin1String("CREATE") || head == QLatin1String("ALTER") ||
                         head == QLatin1String("DROP") || head == QLatin1String("RECREATE") ||
                         head == QLatin1String("DECLARE");
        if (tr.active() && lastWasDdl && !ddl)
            tr.commit();
        tr.ensureStarted();
        Query q(db, tr);
        q.setParamCheck(false);
        q.setSql(stmt);
        q.execute();
        lastWasDdl = ddl;
    }
    if (tr.active())
        tr.commit();
}

} // namespace db
