/*
 * Cuts a script into statements and runs them in order, committing between schema changes and the
 * statements that may rely on them. The terminator is looked for only in the code segments scanSql
 * returns, so a semicolon inside a literal, a quoted name or a comment ends nothing. One
 * Transaction object serves the whole script and is started again after a commit.
 */
#include "platform/db/script.h"

#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"

namespace db {

QStringList splitScript(const QString& script)
{
    QStringList out;
    QString term = QStringLiteral(";");
    QString current;
    auto flush = [&]() {
        const QString s = current.trimmed();
        if (!s.isEmpty())
            out << s;
        current.clear();
    };
    for (const SqlSegment& part : scanSql(script)) {
        if (part.kind == SqlPart::LineComment || part.kind == SqlPart::BlockComment)
            continue;
        if (part.kind != SqlPart::Code) {
            current += script.mid(part.start, part.length);
            continue;
        }
        const qsizetype end = part.start + part.length;
        qsizetype i = part.start;
        while (i < end) {
            if (script.mid(i, term.size()) == term) {
                const QString s = current.trimmed();
                // In "SET TERM ^ ;" the text before the ";" is "SET TERM ^"; what follows the
                // nine-character prefix, "^", becomes the terminator. The directive itself is not
                // returned as a statement.
                if (s.startsWith(QStringLiteral("SET TERM "), Qt::CaseInsensitive)) {
                    term = s.mid(9).trimmed();
                    current.clear();
                } else {
                    flush();
                }
                i += term.size() == 0 ? 1 : term.size();
                continue;
            }
            // SET TERM's own terminator is the old one: handled above. A SET TERM that ends
            // with the new terminator (SET TERM ; ^) is recognised the same way.
            current += script[i];
            ++i;
        }
    }
    // The last statement needs no terminator.
    flush();
    return out;
}

void runScript(Database& db, const QString& script)
{
    Transaction tr(db, TransactionOptions::main());
    bool lastWasDdl = false;
    for (const QString& stmt : splitScript(script)) {
        const QString head = stmt.section(QLatin1Char(' '), 0, 0).toUpper();
        const bool ddl = head == QLatin1String("CREATE") || head == QLatin1String("ALTER") ||
                         head == QLatin1String("DROP") || head == QLatin1String("RECREATE") ||
                         head == QLatin1String("DECLARE");
        // DDL statements in a row share a transaction. The first other statement after them
        // commits it, since Firebird lets a new table be used only once its creation is committed.
        if (tr.active() && lastWasDdl && !ddl)
            tr.commit();
        tr.ensureStarted();
        Query q(db, tr);
        q.setParamCheck(false);
        q.setSql(stmt);
        q.execute();
        lastWasDdl = ddl;
    }
    // An exception in the loop skips this commit: tr's destructor rolls back the work since the
    // last commit, and earlier commits stand.
    if (tr.active())
        tr.commit();
}

} // namespace db
