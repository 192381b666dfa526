/*
 * Fills small tables by having the database insert each table into itself, so a round of copies
 * doubles it. The system catalogue is read first, in one read-only transaction, to plan for each
 * table which columns to write and which to alter so that its unique indexes still hold. Then each
 * planned table is counted, copied in a transaction of its own and counted again until it is long
 * enough. A table with a unique index that no writable column can keep unique never enters the
 * plan.
 */
#include "support/righe_in_piu.h"

#include "support/archivi.h"

#include <QHash>
#include <QVector>

namespace test {

namespace {

struct Colonna
{
    QString nome;
    int tipo = 0;      // RDB$FIELD_TYPE
    int lunghezza = 0; // characters, for a text
    int scala = 0;
};

// In Firebird's catalogue 7, 8 and 16 are SMALLINT, INTEGER and BIGINT. NUMERIC and DECIMAL share
// these codes with a scale other than 0, so the scale is checked too.
bool TipoIntero(const Colonna& c)
{
    return (c.tipo == 7 || c.tipo == 8 || c.tipo == 16) && c.scala == 0;
}

// 14 is CHAR and 37 is VARCHAR; a text blob has another code and is copied unchanged.
bool TipoTesto(const Colonna& c)
{
    return c.tipo == 14 || c.tipo == 37;
}

// Quoting keeps a name exactly as the catalogue stores it, even if it is mixed case or a reserved
// word.
QString Virgolette(const QString& nome)
{
    return QLatin1Char('"') + nome + QLatin1Char('"');
}

// The columns an insert may give a value: neither computed nor an identity.
QVector<Colonna> Colonne(db::Database& d, db::Transaction& t, const QString& tabella)
{
    QVector<Colonna> c;
    db::Query q(d, t);
    // The catalogue pads names with blanks, hence the TRIM: an untrimmed name would not match the
    // index segments nor work between quotes.
    q.setSql(QStringList{
        QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE,"),
        QStringLiteral("  COALESCE(F.RDB$CHARACTER_LENGTH, 0), COALESCE(F.RDB$FIELD_SCALE, 0)"),
        QStringLiteral("FROM RDB$RELATION_FIELDS RF"),
        QStringLiteral("JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"),
        QStringLiteral("WHERE RF.RDB$RELATION_NAME = :TABELLA AND F.RDB$COMPUTED_BLR IS NULL"),
        QStringLiteral("  AND RF.RDB$IDENTITY_TYPE IS NULL"),
        QStringLiteral("ORDER BY RF.RDB$FIELD_POSITION")});
    q.setString(QStringLiteral("TABELLA"), tabella);
    for (q.open(); !q.eof(); q.next())
        c.push_back(
            {q.field(0).asString(), q.field(1).asInt(), q.field(2).asInt(), q.field(3).asInt()});
    return c;
}

// For each unique index of the table, the column a copy changes to keep it unique: a whole
// number where the index has one, else a text. Empty, with `possibile` false, when an index
// has neither.
QStringList ColonneDaCambiare(db::Database& d, db::Transaction& t, const QString& tabella,
                              const QVector<Colonna>& colonne, bool& possibile)
{
    // The hash has no fixed order, which does no harm: the chosen columns are only looked up by
    // name.
    QHash<QString, QStringList> indici;
    db::Query q(d, t);
    // An index on an expression has no segments. The LEFT JOIN still returns it, so it counts as
    // an index without a usable column; an inner join would hide it and the table would be copied
    // regardless.
    q.setSql(QStringList{
        QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME), TRIM(S.RDB$FIELD_NAME)"),
        QStringLiteral("FROM RDB$INDICES I"),
        QStringLiteral("LEFT JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME"),
        QStringLiteral("WHERE I.RDB$RELATION_NAME = :TABELLA AND I.RDB$UNIQUE_FLAG = 1"),
        QStringLiteral("ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION")});
    q.setString(QStringLiteral("TABELLA"), tabella);
    for (q.open(); !q.eof(); q.next())
        indici[q.field(0).asString()] << q.field(1).asString();
    // With no unique index this stays true and the list is empty: the rows are copied as they are.
    // The caller must check the flag, since the list may hold choices for other indexes even when
    // one has none.
    possibile = true;
    QStringList scelte;
    for (const QStringList& campi : std::as_const(indici)) {
        QString scelta;
        // Whole numbers are tried over all columns before any text: an index on a text CODICE and
        // an integer RIGA gives RIGA, whatever their order. One changed column is enough to make a
        // composite key new.
        for (const bool intero : {true, false})
            for (const Colonna& c : colonne)
                if (scelta.isEmpty() && campi.contains(c.nome) &&
                    (intero ? TipoIntero(c) : TipoTesto(c)))
                    scelta = c.nome;
        if (scelta.isEmpty())
            possibile = false;
        else if (!scelte.contains(scelta))
            scelte << scelta;
    }
    return scelte;
}

// The system's settings and records of its own, read a row at a time, not lists: the
// parameters, the grids' looks, places and stored queries, the numbering of the series.
bool DiImpostazioni(const QString& tabella)
{
    return tabella == QLatin1String("TABX") || tabella == QLatin1String("SETGRID") ||
           tabella.startsWith(QLatin1String("STO")) ||
           tabella.startsWith(QLatin1String("NUMERAZIONE"));
}

int Conta(db::Database& d, const QString& tabella)
{
    // A new transaction for each count, so that it sees the round just committed.
    db::Transaction t(d, db::TransactionOptions::readOnly());
    db::Query q(d, t);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM ") + Virgolette(tabella));
    q.open();
    return q.field(0).asInt();
}

// One round of copies of every row of `tabella`; false when the archive refuses them.
bool Copia(db::Database& d, const QString& tabella, const QVector<Colonna>& colonne,
           const QStringList& daCambiare, int giro)
{
    try {
        db::Transaction t(d, db::TransactionOptions::main());
        // A number moves past the highest the table holds.
        QHash<QString, qint64> spostamenti;
        for (const Colonna& c : colonne)
            if (daCambiare.contains(c.nome) && TipoIntero(c)) {
                db::Query q(d, t);
                // Values 5 to 9 give a shift of 5, so the copies take 10 to 14: the lowest copy
                // lands just past the highest original, and equal distances keep the copies
                // distinct from each other.
                q.setSql(QStringLiteral("SELECT COALESCE(MAX(%1) - MIN(%1), 0) + 1 FROM %2")
                             .arg(Virgolette(c.nome), Virgolette(tabella)));
                q.open();
                spostamenti.insert(c.nome, q.field(0).asInt64());
            }
        // The two lists run in parallel: the value at a position fills the column at the same
        // position.
        QStringList nomi, valori;
        int n = 0;
        for (const Colonna& c : colonne) {
            nomi << Virgolette(c.nome);
            if (!daCambiare.contains(c.nome)) {
                valori << Virgolette(c.nome);
                continue;
            }
            const QString parametro = QStringLiteral("P%1").arg(n++);
            // The text is cut to leave room for the two-character suffix: in a column of 10, the
            // first 8 characters and "~1". Where the cut makes two keys equal, or the column is
            // too short for the suffix, the insert is refused.
            if (TipoIntero(c))
                valori << QStringLiteral("%1 + CAST(:%2 AS BIGINT)")
                              .arg(Virgolette(c.nome), parametro);
            else
                valori << QStringLiteral("SUBSTRING(TRIM(%1) FROM 1 FOR %2) || CAST(:%3 AS "
                                         "VARCHAR(4))")
                              .arg(Virgolette(c.nome))
                              .arg(std::max(1, c.lunghezza - 2))
                              .arg(parametro);
        }
        db::Query q(d, t);
        q.setSql(QStringList{QStringLiteral("INSERT INTO %1 (%2)")
                                 .arg(Virgolette(tabella), nomi.join(QStringLiteral(", "))),
                             QStringLiteral("SELECT %1 FROM %2")
                                 .arg(valori.join(QStringLiteral(", ")), Virgolette(tabella))});
        // Numbering restarts and must skip the same columns as the loop above, or a value would be
        // bound to another column's parameter. With A and C changed out of A, B and C, P0 is A and
        // P1 is C.
        n = 0;
        for (const Colonna& c : colonne) {
            if (!daCambiare.contains(c.nome))
                continue;
            const QString parametro = QStringLiteral("P%1").arg(n++);
            if (TipoIntero(c))
                q.setInt(parametro, spostamenti.value(c.nome));
            else
                q.setString(parametro, QStringLiteral("~%1").arg(giro));
        }
        q.execute();
        t.commit();
        return true;
    } catch (const db::Error&) {
        return false;
    }
}

} // namespace

QStringList RigheInPiu(db::Database& archivio, int almeno)
{
    struct Piano
    {
        QString tabella;
        QVector<Colonna> colonne;
        QStringList daCambiare;
    };
    QVector<Piano> piani;
    {
        // This transaction lives only in this block, so the catalogue reading is over before the
        // first copy is written.
        db::Transaction t(archivio, db::TransactionOptions::readOnly());
        for (const QString& tabella : tabelleDellArchivio(archivio, t)) {
            if (DiImpostazioni(tabella))
                continue;
            Piano p{tabella, Colonne(archivio, t, tabella), {}};
            bool possibile = false;
            p.daCambiare = ColonneDaCambiare(archivio, t, tabella, p.colonne, possibile);
            if (possibile && !p.colonne.isEmpty())
                piani.push_back(std::move(p));
        }
    }
    QStringList cresciute;
    for (const Piano& p : std::as_const(piani)) {
        int righe = Conta(archivio, p.tabella);
        // An empty table has nothing to copy.
        if (righe < 2 || righe >= almeno)
            continue;
        // Three rows with `almeno` at 20 go 6, 12, 24 and stop after three rounds. Nine rounds
        // take even two rows to 1024, and a one-digit `giro` keeps the text suffix at the two
        // characters reserved for it.
        for (int giro = 1; righe < almeno && giro < 10; ++giro) {
            // A refusal ends the rounds for this table only; the next ones are still tried.
            if (!Copia(archivio, p.tabella, p.colonne, p.daCambiare, giro))
                break;
            righe = Conta(archivio, p.tabella);
        }
        if (righe >= almeno)
            cresciute << p.tabella;
    }
    return cresciute;
}

} // namespace test
