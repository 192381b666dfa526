/*
 * Copies the answer of a query into a new table by two separate ways. For the archive, the
 * statement is prepared to learn its columns, a table is created from them, and the same statement
 * then fills it inside the engine. For a local table, the rows are taken from the data set,
 * converted to what the format can hold and written in one go. Both ways name their columns
 * through NomiColonneCopia, whose list runs parallel to the fields, so position ties a name to its
 * type and value.
 */
#include "query/esporta/esporta_tabella.h"

#include "core/archivio/errore_sql.h"
#include "core/errori/guardia.h"
#include "platform/db/db.h"
#include "platform/localtables/local_table.h"
#include "platform/ui/prompts.h"

#include <QDir>
#include <QSet>

#include <exception>

namespace query {

namespace {

// The length counts for text alone, and 0 (not known) gives VARCHAR(1000). Numerics take 18 digits
// whatever the source, with negative decimals raised to 0: Decimali 2 gives NUMERIC(18,2).
QString TipoSql(const core::TCampo& c, int lunghezza)
{
    switch (c.Tipo) {
    case db::FieldType::String:
        return QStringLiteral("VARCHAR(%1)").arg(lunghezza > 0 ? lunghezza : 1000);
    case db::FieldType::SmallInt:
        return QStringLiteral("SMALLINT");
    case db::FieldType::Integer:
        return QStringLiteral("INTEGER");
    case db::FieldType::BigInt:
        return QStringLiteral("BIGINT");
    case db::FieldType::Float:
        return QStringLiteral("FLOAT");
    case db::FieldType::Double:
        return QStringLiteral("DOUBLE PRECISION");
    case db::FieldType::Numeric:
        return QStringLiteral("NUMERIC(18,%1)").arg(qMax(0, c.Decimali));
    case db::FieldType::Date:
        return QStringLiteral("DATE");
    case db::FieldType::Time:
        return QStringLiteral("TIME");
    case db::FieldType::Timestamp:
        return QStringLiteral("TIMESTAMP");
    case db::FieldType::Memo:
        return QStringLiteral("BLOB SUB_TYPE TEXT");
    case db::FieldType::Boolean:
        return QStringLiteral("BOOLEAN");
    default:
        return QStringLiteral("BLOB");
    }
}

// The declared length of a column read straight from a table; 0 when not known.
int Lunghezza(db::Database& archivio, db::Transaction& tr, const core::TCampo& c)
{
    // The origin is read as table, dot, column: "CLIENTI.NOME" has its dot at 7 and splits into
    // CLIENTI and NOME. A column with no dot, such as an expression, gives -1 and so an unknown
    // length.
    const int punto = c.Origine.indexOf(QLatin1Char('.'));
    if (punto <= 0)
        return 0;
    db::Query q(archivio, tr);
    q.setSql(QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF\n"
                            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE\n"
                            "WHERE RF.RDB$RELATION_NAME = :T AND RF.RDB$FIELD_NAME = :C"));
    q.setValue(QStringLiteral("T"), c.Origine.left(punto));
    q.setValue(QStringLiteral("C"), c.Origine.mid(punto + 1));
    q.open();
    return q.eof() ? 0 : q.field(0).asInt();
}

// Values whose name the statement does not use are passed over, so the same set can serve the
// trial statement and the INSERT.
void ImpostaParametri(db::Query& q, const QHash<QString, QVariant>& parametri)
{
    for (auto it = parametri.begin(); it != parametri.end(); ++it)
        if (q.hasParam(it.key()))
            q.setValue(it.key(), it.value());
}

// Number gathers the 64-bit integers with the decimal types, and EsportaTabellaLocale turns its
// values into doubles to match. Text and any type not listed become Alpha.
localtables::FieldType TipoLocale(db::FieldType t)
{
    switch (t) {
    case db::FieldType::SmallInt:
        return localtables::FieldType::Short;
    case db::FieldType::Integer:
        return localtables::FieldType::Long;
    case db::FieldType::BigInt:
    case db::FieldType::Float:
    case db::FieldType::Double:
    case db::FieldType::Numeric:
        return localtables::FieldType::Number;
    case db::FieldType::Date:
        return localtables::FieldType::Date;
    case db::FieldType::Time:
        return localtables::FieldType::Time;
    case db::FieldType::Timestamp:
        return localtables::FieldType::Timestamp;
    case db::FieldType::Boolean:
        return localtables::FieldType::Logical;
    case db::FieldType::Memo:
        return localtables::FieldType::Memo;
    case db::FieldType::Blob:
        return localtables::FieldType::Blob;
    default:
        return localtables::FieldType::Alpha;
    }
}

} // namespace

// Answers one name per field, in the fields' order. With a limit of 10, two columns DESCRIZIONE
// become DESCRIZION and DESCRIZI_2: the suffix takes the place of the last characters, so the name
// stays within the limit. Names are compared in capitals, so two that differ only in case count as
// the same.
QStringList NomiColonneCopia(const QVector<core::TCampo>& campi, int lunghezza)
{
    QStringList nomi;
    QSet<QString> presi;
    for (int i = 0; i < campi.size(); ++i) {
        QString n = campi[i].Nome.toUpper();
        if (!db::isPlainIdentifier(n))
            n = QStringLiteral("CAMPO%1").arg(i + 1);
        // The cut comes before the search for duplicates, because two long names may become equal
        // only once shortened.
        n = n.left(lunghezza);
        const QString base = n;
        for (int k = 2; presi.contains(n); ++k) {
            const QString coda = QStringLiteral("_%1").arg(k);
            n = base.left(lunghezza - coda.size()) + coda;
        }
        presi.insert(n);
        nomi << n;
    }
    return nomi;
}

bool TabellaDiLavoro(const QString& nome)
{
    // The first list refuses any name that begins so, the second only the exact name: RSUCCESSO is
    // refused through RSUCC, while STOQUERY passes.
    const QString n = nome.toUpper();
    // The print work tables, every user's chain steps (TMP_RSUCC<user>_<step>) and linked
    // stored queries' steps (RSUCC<user><step>), the engine's own; the linked answers
    // (<code>_<user>) begin with a digit and are no name an export takes.
    for (const char* p : {"TMP_ST_USER", "TMP_RSUCC", "RSUCC", "RDB$", "MON$", "SEC$"})
        if (n.startsWith(QLatin1String(p)))
            return true;
    // The stored queries and their looks.
    for (const char* t : {"STOINT", "STOASP", "STOQUER"})
        if (n == QLatin1String(t))
            return true;
    return false;
}

// Works in steps that are committed one by one: the old table dropped, the new one created, the
// rows inserted. A failure therefore undoes the step it happens in and leaves the earlier ones
// done.
bool CreaCopiaTabellaExportFDB(db::Database& archivio, const QStringList& sql,
                               const QHash<QString, QVariant>& parametri, const QString& nome,
                               int numeroUtente)
{
    const QString tabella = nome.trimmed().toUpper();
    // The name is joined into the SQL text below, where a parameter cannot stand for a table, so
    // nothing but a plain identifier may pass. The limit of 31 is also the default of
    // NomiColonneCopia.
    if (!db::isPlainIdentifier(tabella) || tabella.size() > 31) {
        ui::prompts().warning(QStringLiteral("Nome tabella \"%1\" non valido: usare lettere, "
                                             "cifre e \"_\", iniziando con una lettera.")
                                  .arg(nome));
        return false;
    }
    if (TabellaDiLavoro(tabella)) {
        ui::prompts().warning(QStringLiteral("Il nome \"%1\" è riservato alle tabelle di lavoro "
                                             "del programma: assegnare un altro nome.")
                                  .arg(tabella));
        return false;
    }
    db::Transaction tr(archivio, db::TransactionOptions::main());
    try {
        tr.start();
        // The reserved TMP names were refused before the transaction began, so a TMP table found
        // here is not on the list of TabellaDiLavoro.
        if (db::tableExists(archivio, tr, tabella)) {
            if (!tabella.startsWith(QLatin1String("TMP"))) {
                ui::prompts().warning(
                    QStringLiteral("La tabella esiste già: impossibile procedere.\r\rAssegnare "
                                   "un altro nome (si consigliano nomi che iniziano con \"TMP\""));
                return false;
            }
            if (!ui::prompts().yesNo(
                    QStringLiteral(
                        "La tabella esiste già.\rEssendo che il nome inizia con "
                        "\"TMP\", può essere sovrascritta: procedo con sovrascrittura?"),
                    true))
                return false;
            try {
                db::Query drop(archivio, tr);
                drop.setSql(QStringLiteral("DROP TABLE ") + tabella);
                drop.execute();
                // Makes the drop final while keeping the transaction open for the create. From
                // here the old table is gone, even if a later step fails.
                tr.commitRetaining();
            } catch (const std::exception&) {
                tr.rollback();
                ui::prompts().error(QStringLiteral("Fallita eliminazione tabella:\r") +
                                    core::TestoEccezione(std::current_exception()));
                return false;
            }
        }
        // Prepared but not executed: this is enough to describe the columns without reading the
        // rows.
        db::Query prova(archivio, tr);
        prova.setSql(sql);
        ImpostaParametri(prova, parametri);
        prova.prepare();
        const QVector<core::TCampo> campi = core::TDataSetQuery::CampiDi(prova);
        const QStringList nomi = NomiColonneCopia(campi);
        QStringList colonne;
        for (int i = 0; i < campi.size(); ++i)
            colonne << nomi[i] + QLatin1Char(' ') +
                           TipoSql(campi[i], Lunghezza(archivio, tr, campi[i]));
        db::Query crea(archivio, tr);
        crea.setSql(QStringLiteral("CREATE TABLE %1 (\n  %2)")
                        .arg(tabella, colonne.join(QStringLiteral(",\n  "))));
        crea.execute();
        // Firebird lets rows into a new table only once its creation is committed, so the INSERT
        // cannot share the step of the CREATE.
        tr.commitRetaining();

        // Names checked above; the statement is the answer's own.
        const QStringList riempi =
            QStringList{QStringLiteral("INSERT INTO %1 (%2)").arg(tabella, nomi.join(','))} + sql;
        // The INSERT line stands above the query's own lines, making a single INSERT ... SELECT.
        // Columns pair by position, which holds because the names and the created columns both
        // come from the same list of fields.
        db::Query inserisci(archivio, tr);
        inserisci.setSql(riempi);
        ImpostaParametri(inserisci, parametri);
        // An archive error during the fill is handled apart from the rest, since by now the table
        // exists and the message has to say so; other exceptions go on to the outer handler.
        try {
            inserisci.execute();
            tr.commit();
        } catch (const db::Error& e) {
            // Undoes the rows alone, as the creation is already committed.
            tr.rollback();
            // The statement carries the conditions typed (a patient's name, say): it is kept
            // where every refused statement is, in the user's own folder, for the user alone.
            QVariantMap valori;
            for (auto it = parametri.cbegin(); it != parametri.cend(); ++it)
                valori.insert(it.key(), it.value());
            core::SalvaErroreSql(numeroUtente, riempi, valori);
            ui::prompts().error(QStringLiteral("E' avvenuto un errore durante l'esportazione: "
                                               "la tabella %1 è stata creata ma non riempita.\n")
                                    .arg(tabella) +
                                core::TestoErroreArchivio(e));
            return false;
        }
    } catch (const std::exception&) {
        // The failure may have come before the start or after a rollback, so the transaction is
        // rolled back only if still open.
        if (tr.active())
            tr.rollback();
        ui::prompts().error(QStringLiteral("Operazione fallita:\r") +
                            core::TestoEccezione(std::current_exception()));
        return false;
    }
    ui::prompts().information(QStringLiteral("Export su tabella in formato interbase terminato"));
    return true;
}

int EsportaTabellaLocale(core::TDataSet& ds, const QString& cartella, const QString& nome,
                         const QVector<int>& lunghezze)
{
    QDir().mkpath(cartella);
    const bool dbase = nome.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive);
    // The usual limits for field names: 10 characters in dBase, 25 in Paradox.
    const QStringList nomi = NomiColonneCopia(ds.Campi(), dbase ? 10 : 25);
    QVector<localtables::Field> campi;
    for (int i = 0; i < ds.NumeroCampi(); ++i) {
        localtables::Field f;
        f.name = nomi[i];
        f.type = TipoLocale(ds.Campo(i).Tipo);
        // A position past the end of lunghezze reads as 0 and gives 100, so an empty list is fine.
        // A known length is capped by the format: 300 becomes 254 in dBase and 255 in Paradox.
        if (f.type == localtables::FieldType::Alpha)
            f.size = lunghezze.value(i) > 0 ? qMin(lunghezze.value(i), dbase ? 254 : 255) : 100;
        else if (f.type == localtables::FieldType::Memo || f.type == localtables::FieldType::Blob)
            f.size = 10;
        // The sizes fit the texts built further down: 8 characters for hh:mm:ss, 19 for yyyy-MM-dd
        // hh:mm:ss. The type changed here is the one the row loop looks at, so these columns go
        // through its Alpha branch.
        if (dbase) {
            using localtables::FieldType;
            if (f.type == FieldType::Memo || f.type == FieldType::Blob) {
                f.type = FieldType::Alpha;
                f.size = 254;
            } else if (f.type == FieldType::Time) {
                f.type = FieldType::Alpha;
                f.size = 8;
            } else if (f.type == FieldType::Timestamp) {
                f.type = FieldType::Alpha;
                f.size = 19;
            }
        }
        campi << f;
    }
    const int tutte = ds.NumeroRigheTutte();
    int tagliati = 0;
    QVector<localtables::Record> righe;
    for (int r = 0; r < tutte; ++r) {
        localtables::Record rec;
        for (int c = 0; c < ds.NumeroCampi(); ++c) {
            // A null goes into the record as it is, and so do values whose local type is neither
            // Number nor Alpha.
            QVariant v = ds.ValoreIn(r, c);
            if (!v.isNull() && campi[c].type == localtables::FieldType::Number)
                v = v.toDouble();
            else if (!v.isNull() && campi[c].type == localtables::FieldType::Alpha) {
                QString t;
                // The choice is made on the source type, because an Alpha column may hold a time,
                // a timestamp or a blob turned into text. A blob is read as Latin-1, one character
                // for each byte.
                switch (ds.Campo(c).Tipo) {
                case db::FieldType::Time:
                    t = v.toTime().toString(QStringLiteral("hh:mm:ss"));
                    break;
                case db::FieldType::Timestamp:
                    t = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
                    break;
                case db::FieldType::Blob:
                    t = QString::fromLatin1(v.toByteArray());
                    break;
                default:
                    t = v.toString();
                }
                // Counts values, not characters: a text of 120 in a field of 100 keeps its first
                // 100 and adds 1.
                if (t.size() > campi[c].size)
                    ++tagliati;
                v = t.left(campi[c].size);
            }
            rec << v;
        }
        righe << rec;
    }
    // The rows are all converted before the table is touched, so a failure while reading them
    // leaves an existing table of this name as it was. The price is that the whole answer is held
    // in memory.
    localtables::Table t(cartella, nome);
    t.create(campi, 0, 1252, true);
    t.appendAll(righe);
    t.close();
    return tagliati;
}

} // namespace query
