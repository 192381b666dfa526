/*
 * Turns the data of a print into tables of text, taken from an SQL text, a pair of work tables, a
 * query or an in-memory table. Query rows go through one reader, which takes the column names
 * first and then the cells in the same order, so a cell's index is its column's index. An SQL text
 * must pass checks on its words before a transaction is made for it, and the query is asked once
 * more before it opens. The SQL text and the work tables are read in a read-only snapshot that is
 * rolled back after reading.
 */
#include "siblings/wumo/sorgenti.h"

#include "siblings/wumo/progetto.h"

#include "core/errori/guardia.h"
#include "core/text/testo_valore.h"
#include "platform/db/db.h"
#include "platform/db/mem_table.h"
#include "platform/db/sql_text.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <optional>

namespace wumo {

namespace {

// A printed Boolean reads as a word.
QString TestoBooleano(bool b)
{
    return b ? QStringLiteral("Sì") : QStringLiteral("No");
}

QString TestoCampo(const db::Field& f)
{
    // Tested before the type, so a null Boolean prints as empty text and not as "No".
    if (f.isNull())
        return {};
    switch (f.type()) {
    case db::FieldType::Boolean:
        return TestoBooleano(f.asBool());
    case db::FieldType::Blob:
        return {}; // pictures and other bytes do not print as text
    case db::FieldType::Numeric:
        return core::TestoValore(f.asVariant(), f.type(), -f.scale());
    default:
        return core::TestoValore(f.asVariant(), f.type());
    }
}

QString TestoValore(const QVariant& v)
{
    if (!v.isNull() && v.typeId() == QMetaType::Bool)
        return TestoBooleano(v.toBool());
    return core::TestoValore(v);
}

// Reads the open query's rows from where it stands.
Tabella Leggi(db::Query& q)
{
    // The query must already be open. It is left at its end, and the table holds its own texts, so
    // it outlives the query.
    Tabella t;
    const int n = q.fieldCount();
    for (int i = 0; i < n; ++i)
        t.colonne << q.fieldName(i);
    for (; !q.eof(); q.next()) {
        QStringList riga;
        riga.reserve(n);
        for (int i = 0; i < n; ++i)
            riga << TestoCampo(q.field(i));
        t.righe << riga;
    }
    return t;
}

} // namespace

QString MessaggioSoloSelect()
{
    return QStringLiteral("Attenzione: la stampa accetta solo un'istruzione SELECT. Il testo SQL "
                          "ricevuto non è stato eseguito.");
}

namespace {

// The text without comments, with string literals and quoted names blanked: what is left
// shows the statement's words and every ";". Nothing when a comment or a literal is left open.
std::optional<QString> Parole(const QString& sql)
{
    QString s;
    for (const db::SqlSegment& part : db::scanSql(sql)) {
        if (!part.closed)
            return std::nullopt; // an open literal or comment
        switch (part.kind) {
        case db::SqlPart::Code:
            s += sql.mid(part.start, part.length);
            break;
        case db::SqlPart::Literal:
        case db::SqlPart::QuotedName:
            s += QStringLiteral(" x ");
            break;
        case db::SqlPart::LineComment:
        case db::SqlPart::BlockComment:
            s += u' ';
            break;
        }
    }
    return s;
}

} // namespace

bool SoloUnaSelect(const QString& sql)
{
    const std::optional<QString> parole = Parole(sql);
    if (!parole)
        return false;
    QString s = parole->trimmed();
    // Trims again after each cut, so "SELECT A FROM T ; ;" loses both marks. A ";" still left
    // after this stands between two statements, as in "SELECT 1; DELETE", and refuses the text.
    while (s.endsWith(u';'))
        s = s.chopped(1).trimmed();
    if (s.contains(u';'))
        return false;
    // The whole first word must be SELECT, in any case. A text opening with WITH is refused, and
    // so is an empty one.
    const qsizetype fine = s.indexOf(QRegularExpression(QStringLiteral("\\s")));
    return (fine < 0 ? s : s.left(fine)).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) ==
           0;
}

bool UsaGeneratori(const QString& sql)
{
    return db::callsGenerator(sql);
}

void ControllaSQLStampa(const QString& sql)
{
    // Counts UTF-8 bytes, not characters: an accented letter such as "è" takes two. Exactly 16384
    // bytes pass, 16385 do not.
    if (sql.toUtf8().size() > kLunghezzaMassimaSQL)
        throw core::ErroreUtente(
            QStringLiteral("Attenzione: il testo SQL della stampa supera la lunghezza "
                           "massima di %1 byte. Il testo SQL ricevuto non è stato "
                           "eseguito.")
                .arg(kLunghezzaMassimaSQL));
    // A text with an open literal or comment skips the count here, and SoloUnaSelect refuses it
    // below.
    if (const std::optional<QString> parole = Parole(sql)) {
        int livello = 0;
        for (const QChar c : *parole) {
            // Measures depth, not number: "(a)(b)" reaches 1, "((a))" reaches 2. Depth 64 passes
            // and the 65th open parenthesis throws.
            if (c == u'(' && ++livello > kParentesiMassime)
                throw core::ErroreUtente(
                    QStringLiteral("Attenzione: il testo SQL della stampa ha più di %1 "
                                   "parentesi annidate. Il testo SQL ricevuto non è "
                                   "stato eseguito.")
                        .arg(kParentesiMassime));
            if (c == u')')
                --livello;
        }
    }
    if (!SoloUnaSelect(sql))
        throw core::ErroreUtente(MessaggioSoloSelect());
    // Generators stand outside every transaction: a SELECT that steps one would move the
    // archive's counters even in a read-only transaction.
    if (UsaGeneratori(sql))
        throw core::ErroreUtente(
            QStringLiteral("Attenzione: la stampa non può usare i generatori dell'archivio "
                           "(GEN_ID, NEXT VALUE FOR). Il testo SQL ricevuto non è stato "
                           "eseguito."));
}

Tabella TabellaDaSQL(db::Database& database, const QString& sql,
                     const QHash<QString, QVariant>& parametri)
{
    ControllaSQLStampa(sql);
    db::Transaction tr(database, db::TransactionOptions::readOnlySnapshot());
    db::Query q(database, tr);
    try {
        // A text that binds nothing is run as given.
        q.setParamCheck(!parametri.isEmpty());
        q.setSql(sql);
        // Values whose name does not occur in the text are passed over, so a caller may hand over
        // more than the statement uses.
        for (auto it = parametri.cbegin(); it != parametri.cend(); ++it)
            if (q.hasParam(it.key()))
                q.setValue(it.key(), it.value());
        tr.start();
        // The check on the text looked only at its words; here the query itself must agree that it
        // is a plain SELECT, before any row is read.
        if (!q.isPlainSelect())
            throw core::ErroreUtente(MessaggioSoloSelect());
        q.open();
        Tabella t = Leggi(q);
        q.close();
        tr.rollback();
        return t;
    } catch (const db::Error& e) {
        throw core::ErroreUtente(QStringLiteral("Errore nella lettura dei dati da stampare:\n") +
                                 core::TestoErroreArchivio(e));
    }
}

QList<Documento> DocumentiDaTabelle(db::Database& database, const QString& testate,
                                    const QString& righe)
{
    db::Transaction tr(database, db::TransactionOptions::readOnlySnapshot());
    tr.start();
    // The names are put into the SQL text itself, where a bound value cannot stand, so each
    // non-empty one must first be a table the archive knows.
    for (const QString& nome : {testate, righe})
        if (!nome.isEmpty() && !db::isKnownTable(database, tr, nome))
            throw core::ErroreUtente(
                QStringLiteral("La tabella di stampa \"%1\" non esiste nell'archivio.").arg(nome));
    QList<Documento> documenti;
    try {
        Tabella t;
        if (!testate.isEmpty()) {
            db::Query q(database, tr);
            q.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(testate.toUpper()));
            q.open();
            t = Leggi(q);
        }
        for (const QStringList& r : std::as_const(t.righe)) {
            Documento d;
            for (int i = 0; i < t.colonne.size(); ++i)
                d.variabili.insert(ChiaveNome(t.colonne[i]), r.value(i));
            documenti << d;
        }
        // With no header table, one document without variables is still there to take the rows.
        if (documenti.isEmpty())
            documenti << Documento{};
        if (!righe.isEmpty()) {
            // The rows in the order of their key (page, then row): the order they print in.
            QStringList ordine;
            for (const QString& c : db::primaryKeyColumns(database, tr, righe))
                ordine << db::quotedIdentifier(c);
            // A table without a primary key is ordered by its first column.
            if (ordine.isEmpty())
                ordine << QStringLiteral("1");
            db::Query q(database, tr);
            q.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                         .arg(righe.toUpper(), ordine.join(QLatin1Char(','))));
            q.open();
            const Tabella tutte = Leggi(q);
            // The position, in the row table, of the column named as the header's first one;
            // negative when there is nothing to link by.
            const int legame = t.colonne.isEmpty() ? -1 : tutte.Colonna(t.colonne[0]);
            for (int k = 0; k < documenti.size(); ++k) {
                Tabella& mie = documenti[k].righe;
                // Set for every document, so one without rows still knows its column names.
                mie.colonne = tutte.colonne;
                if (legame < 0) {
                    if (k == 0)
                        mie.righe = tutte.righe;
                    continue;
                }
                // Keys are compared as printed texts. With headers 1 and 2 and rows keyed 1, 1, 2,
                // the first document gets two rows and the second one, in the order read. A row
                // whose key matches no header goes to no document.
                const QString chiave = t.righe[k].value(0);
                for (const QStringList& r : tutte.righe)
                    if (r.value(legame) == chiave)
                        mie.righe << r;
            }
        }
        tr.rollback();
    } catch (const db::Error& e) {
        throw core::ErroreUtente(QStringLiteral("Errore nella lettura dei dati da stampare:\n") +
                                 core::TestoErroreArchivio(e));
    }
    return documenti;
}

Tabella TabellaDaQuery(db::Query& query)
{
    try {
        // An open query may stand on any row, and the reader starts from where it stands, so it is
        // opened afresh.
        if (query.isOpen())
            query.reopen();
        else
            query.open();
        return Leggi(query);
    } catch (const db::Error& e) {
        throw core::ErroreUtente(QStringLiteral("Errore nella lettura dei dati da stampare:\n") +
                                 core::TestoErroreArchivio(e));
    }
}

Tabella TabellaDaMemTable(db::MemTable& m)
{
    Tabella t;
    for (const db::MemTable::Column& c : m.columns())
        t.colonne << c.name;
    // Noted before the loop below moves the set's cursor; a caller on record 3 finds it there
    // again. A negative position is not put back.
    const int posizione = m.recNo();
    const int n = static_cast<int>(t.colonne.size());
    for (m.first(); !m.eof(); m.next()) {
        QStringList riga;
        riga.reserve(n);
        for (int i = 0; i < n; ++i)
            riga << TestoValore(m.value(i));
        t.righe << riga;
    }
    if (posizione >= 0)
        m.setRecNo(posizione);
    return t;
}

} // namespace wumo
