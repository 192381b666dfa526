/*
 * Reads and writes the archive for the professionals' register over the database held by ctx_, and
 * prepares the professional print. The plain reads open a short read-only transaction of their
 * own, copy the rows into Qt values, then close the query and commit, so no cursor outlives the
 * call. A price list travels as maps keyed by column name: CaricaPrestazioni fills them, and
 * MemorizzaPrestazioni takes the same keys back, deleting and reinserting the rows in one
 * transaction. Stampa copies the professional and his price list into two work tables, confirms
 * them, and hands the table names to the caller's function.
 */
#include "professionals/dati_professionisti.h"

#include "core/archivio/codice_progressivo.h"
#include "core/archivio/errore_sql.h"
#include "core/context/tabx_form.h"
#include "core/datamodules/tabelle_stampa.h"
#include "core/print/campi_profess.h"
#include "core/text/stringhe.h"
#include "platform/db/db.h"

namespace professionals {

namespace {

// Columns stored through Testo with the accent conversion on. The names serve both as keys of the
// row maps and as parameter names of the INSERT, so they must match both.
const QStringList kTesti{QStringLiteral("DESCRIZIONE1"), QStringLiteral("DESCRIZIONE2"),
                         QStringLiteral("DESCRIZIONEBREVE"), QStringLiteral("GRUPPOPRESTAZIONE"),
                         QStringLiteral("ORD")};
// Columns stored through Numero, under the same rule on names as kTesti.
const QStringList kNumeri{QStringLiteral("PREZZOUNITARIO"), QStringLiteral("PERCENTUALE"),
                          QStringLiteral("PUNTEGGIO")};

// Turns a null or empty text into a null QVariant, which the INSERT binds as NULL. With `accento`
// false the text goes through unchanged, for values that must stay exactly as given.
QVariant Testo(const QVariant& v, bool accento)
{
    const QString t = v.toString();
    if (v.isNull() || t.isEmpty())
        return QVariant();
    return accento ? core::ConAccentoAcuto(t) : t;
}

QVariant Numero(const QVariant& v)
{
    if (v.isNull() || v.toString().isEmpty())
        return QVariant();
    // Stored to the cent, as the page shows it.
    return Arrotonda2(v.toDouble());
}

} // namespace

// Built at the first call and returned by reference, so it stays valid for the rest of the run.
// The SELECT in CaricaPrestazioni and the INSERT in MemorizzaPrestazioni spell out their columns
// themselves: a column added here must be added there too.
const QStringList& ColonnePrezzi()
{
    static const QStringList colonne{QStringLiteral("CODICEPRESTAZIONE"),
                                     QStringLiteral("TIPOSPESA"),
                                     QStringLiteral("DESCRIZIONE1"),
                                     QStringLiteral("DESCRIZIONE2"),
                                     QStringLiteral("DESCRIZIONEBREVE"),
                                     QStringLiteral("PREZZOUNITARIO"),
                                     QStringLiteral("PERCENTUALE"),
                                     QStringLiteral("PUNTEGGIO"),
                                     QStringLiteral("GRUPPOPRESTAZIONE"),
                                     QStringLiteral("ORD"),
                                     QStringLiteral("ESCLUSIONESPESEAMMINISTRATIVE")};
    return colonne;
}

TDatiProfessionisti::TDatiProfessionisti(core::TTabXForm& contesto) : ctx_(contesto) {}

// Works from three facts read in one transaction: the highest numeric code, the number of rows,
// and the length of the longest code made of digits. With the codes "7", "0012" and "AB" they are
// 12, 3 and 4, so the proposal is 13 in four places, "0013". Nothing is reserved: two operators
// asking before either has stored a record get the same proposal.
QString TDatiProfessionisti::ProponiCodice(bool& problema)
{
    problema = false;
    db::Database& d = ctx_.IBDatabase1;
    db::Transaction t(d, db::TransactionOptions::readOnly());
    t.start();
    const qint64 massimo =
        core::CodiceMassimo(d, t, QStringLiteral("PROFESS"), QStringLiteral("CODICE"));
    db::Query q(d, t);
    // An aggregate without GROUP BY gives exactly one row even on an empty table, so the fields
    // are read without testing eof. The CASE yields NULL for codes that are not 1 to 18 digits,
    // and MAX skips those. Eighteen digits still fit a qint64, nineteen might not.
    q.setSql(QStringList{QStringLiteral("SELECT COUNT(*),"),
                         QStringLiteral("  MAX(CASE WHEN TRIM(CODICE) SIMILAR TO '[0-9]{1,18}'"),
                         QStringLiteral("      THEN CHAR_LENGTH(TRIM(CODICE)) END)"),
                         QStringLiteral("FROM PROFESS")});
    q.open();
    const int righe = q.field(0).asInt();
    // NULL here means that no code is made of digits; 0 stands for that case below.
    const int larghezza = q.field(1).isNull() ? 0 : q.field(1).asInt();
    q.close();
    t.commit();
    // An empty register is the normal start, not a problem, so `problema` stays false. This test
    // must come before the one on the width, which is 0 in this case as well.
    if (righe == 0)
        return QStringLiteral("0001");
    if (larghezza == 0) {
        // Codes of letters only: nothing to count on.
        problema = true;
        return QStringLiteral("0001");
    }
    return core::FormaCodice(massimo + 1, larghezza);
}

// The map's keys are the field names the query reports. When no row has the code nothing is
// inserted, and the empty map is how the caller learns of it.
QVariantMap TDatiProfessionisti::Intestazione(const QString& codice)
{
    QVariantMap r;
    db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    t.start();
    db::Query q(ctx_.IBDatabase1, t);
    q.setSql(QStringList{QStringLiteral("SELECT RAGSOC,TITOLO,SPECIALITA,ISCROM"),
                         QStringLiteral("FROM PROFESS"),
                         QStringLiteral("WHERE CODICE = :CODICE")});
    q.setValue(QStringLiteral("CODICE"), codice);
    q.open();
    if (!q.eof())
        for (int i = 0; i < q.fieldCount(); ++i)
            r.insert(q.fieldName(i), q.field(i).asVariant());
    q.close();
    t.commit();
    return r;
}

// Takes each row whole, keyed by field name, so a column added to the SELECT reaches the caller
// without further changes here. A professional without services gives an empty list.
QList<QVariantMap> TDatiProfessionisti::CaricaPrestazioni(const QString& codice)
{
    QList<QVariantMap> righe;
    db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    t.start();
    db::Query q(ctx_.IBDatabase1, t);
    q.setSql(QStringList{QStringLiteral("SELECT CODICEPRESTAZIONE,DESCRIZIONE1,DESCRIZIONE2,"),
                         QStringLiteral("PREZZOUNITARIO,PERCENTUALE,PUNTEGGIO,DESCRIZIONEBREVE"),
                         QStringLiteral(",TIPOSPESA"), QStringLiteral(",GRUPPOPRESTAZIONE"),
                         QStringLiteral(",ORD"), QStringLiteral(",ESCLUSIONESPESEAMMINISTRATIVE"),
                         QStringLiteral("FROM PRESTAZ"),
                         QStringLiteral("WHERE CODICEPROFESSIONISTA = :CODICE"),
                         QStringLiteral("ORDER BY"), QStringLiteral("  GRUPPOPRESTAZIONE,"),
                         QStringLiteral("  ORD,"), QStringLiteral("  CODICEPRESTAZIONE")});
    q.setValue(QStringLiteral("CODICE"), codice);
    for (q.open(); !q.eof(); q.next()) {
        QVariantMap r;
        for (int i = 0; i < q.fieldCount(); ++i)
            r.insert(q.fieldName(i), q.field(i).asVariant());
        righe << r;
    }
    q.close();
    t.commit();
    return righe;
}

// Rewrites the whole list instead of comparing rows: whatever `righe` leaves out is gone after the
// commit, and an empty list just clears the professional's services. If a statement fails, the
// rollback brings the old rows back and the caller gets the db::Error.
void TDatiProfessionisti::MemorizzaPrestazioni(const QString& codice,
                                               const QList<QVariantMap>& righe)
{
    db::Database& d = ctx_.IBDatabase1;
    db::Transaction t(d, db::TransactionOptions::lock());
    t.start();
    // `sql` and `valori` live outside the try block because the handler needs them: they must
    // always describe the statement being run, so that Errore.sql shows the one that failed.
    QStringList sql{QStringLiteral("DELETE FROM PRESTAZ"),
                    QStringLiteral("WHERE CODICEPROFESSIONISTA = :CODICE")};
    QVariantMap valori{{QStringLiteral("CODICEPROFESSIONISTA"), codice}};
    try {
        db::Query canc(d, t);
        canc.setSql(sql);
        canc.setValue(QStringLiteral("CODICE"), codice);
        canc.execute();
        // From here on a failure concerns the INSERT, so the text kept for the handler changes
        // before the query is prepared with it.
        sql = QStringList{
            QStringLiteral("INSERT INTO PRESTAZ (CODICEPROFESSIONISTA,"),
            QStringLiteral("CODICEPRESTAZIONE,DESCRIZIONE1,DESCRIZIONE2,"),
            QStringLiteral("PREZZOUNITARIO,PERCENTUALE,PUNTEGGIO,"),
            QStringLiteral("DESCRIZIONEBREVE,"),
            QStringLiteral("TIPOSPESA,"),
            QStringLiteral("GRUPPOPRESTAZIONE"),
            QStringLiteral(",ORD"),
            QStringLiteral(",ESCLUSIONESPESEAMMINISTRATIVE"),
            QStringLiteral(")"),
            QStringLiteral("VALUES(:CODICEPROFESSIONISTA, :CODICEPRESTAZIONE, :DESCRIZIONE1,"),
            QStringLiteral(":DESCRIZIONE2, :PREZZOUNITARIO, :PERCENTUALE, :PUNTEGGIO,"),
            QStringLiteral(":DESCRIZIONEBREVE, :TIPOSPESA, :GRUPPOPRESTAZIONE, :ORD,"),
            QStringLiteral(":ESCLUSIONESPESEAMMINISTRATIVE)")};
        db::Query ins(d, t);
        ins.setSql(sql);
        for (const QVariantMap& r : righe) {
            // Started afresh for each row, so that a failure saves the values of the row that
            // caused it and none left from the row before.
            valori.clear();
            valori.insert(QStringLiteral("CODICEPROFESSIONISTA"), codice);
            valori.insert(QStringLiteral("CODICEPRESTAZIONE"),
                          r.value(QStringLiteral("CODICEPRESTAZIONE")).toString());
            for (const QString& c : kTesti)
                valori.insert(c, Testo(r.value(c), true));
            // Unlike the columns in kTesti, the expense type keeps an apostrophe as it is; an
            // empty one still becomes NULL.
            valori.insert(QStringLiteral("TIPOSPESA"),
                          Testo(r.value(QStringLiteral("TIPOSPESA")), false));
            for (const QString& c : kNumeri)
                valori.insert(c, Numero(r.value(c)));
            // NULL and 0 are different answers here: an empty cell stays NULL, and only a filled
            // one is turned into an integer.
            const QVariant escl = r.value(QStringLiteral("ESCLUSIONESPESEAMMINISTRATIVE"));
            valori.insert(QStringLiteral("ESCLUSIONESPESEAMMINISTRATIVE"),
                          escl.isNull() || escl.toString().isEmpty() ? QVariant()
                                                                     : QVariant(escl.toInt()));
            // The keys of `valori` are the twelve parameter names of the INSERT. All twelve are
            // set for each row, null ones included, because the same query object is run again and
            // must not carry a value over from the previous row.
            for (auto it = valori.cbegin(); it != valori.cend(); ++it)
                ins.setValue(it.key(), it.value());
            ins.execute();
        }
        // Inside the try block, so that a commit that fails is saved, rolled back and reported
        // like a failed statement.
        t.commit();
    } catch (const db::Error&) {
        // Saved before the rollback, while the statement and its values are at hand.
        core::SalvaErroreSql(ctx_.GetNumUser(), sql, valori);
        // An error of the rollback itself is swallowed, so that the bare throw below passes on the
        // first error, the one that explains the failure.
        try {
            t.rollback();
        } catch (const db::Error&) {
        }
        throw;
    }
}

namespace {

// Needs a query already standing on a row. Fields are fetched by name, so their order in kSqlStd
// is free, but each name used here must be in that SELECT. Prices and percentages stay variants,
// which lets the caller tell a missing price from a zero one.
TPrestazioneStd LeggiStd(db::Query& q)
{
    TPrestazioneStd s;
    s.Codice = q.field(QStringLiteral("CODICEPRESTAZIONE")).asString();
    s.Descrizione = q.field(QStringLiteral("DESCRIZIONEPRESTAZIONE")).asString();
    const auto v = [&q](const char* nome) { return q.field(QLatin1String(nome)).asVariant(); };
    s.PrezzoBase = v("PREZZOBASE");
    s.Prezzo1 = v("PREZZO1");
    s.Prezzo2 = v("PREZZO2");
    s.Prezzo3 = v("PREZZO3");
    s.PercentualeStandard = v("PERCENTUALESTANDARD");
    s.Punteggio = v("PUNTEGGIO");
    s.Gruppo = v("GRUPPOPRESTAZIONE");
    s.Ord = v("ORD");
    s.Esclusione = v("ESCLUSIONESPESEAMMINISTRATIVE");
    return s;
}

// The SELECT shared by the single read and the full list, ending at the FROM so that each can
// append its own WHERE or ORDER BY line.
const QStringList kSqlStd{
    QStringLiteral("SELECT CODICEPRESTAZIONE,DESCRIZIONEPRESTAZIONE,PREZZOBASE,"),
    QStringLiteral("PREZZO2,PREZZO3,PERCENTUALESTANDARD,PUNTEGGIO"),
    QStringLiteral(",PREZZO1"),
    QStringLiteral(",GRUPPOPRESTAZIONE"),
    QStringLiteral(",ORD"),
    QStringLiteral(",ESCLUSIONESPESEAMMINISTRATIVE"),
    QStringLiteral("FROM PRESTSTD")};

} // namespace

// An unknown code gives an empty optional rather than a service with blank fields.
std::optional<TPrestazioneStd> TDatiProfessionisti::PrestazioneStd(const QString& codice)
{
    std::optional<TPrestazioneStd> s;
    db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    t.start();
    db::Query q(ctx_.IBDatabase1, t);
    q.setSql(kSqlStd + QStringList{QStringLiteral("WHERE CODICEPRESTAZIONE = :CODICE")});
    q.setValue(QStringLiteral("CODICE"), codice);
    q.open();
    if (!q.eof())
        s = LeggiStd(q);
    q.close();
    t.commit();
    return s;
}

// Reads the whole table at once and gives an empty list when it holds no services.
QList<TPrestazioneStd> TDatiProfessionisti::PrestazioniStd()
{
    QList<TPrestazioneStd> r;
    db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    t.start();
    db::Query q(ctx_.IBDatabase1, t);
    q.setSql(kSqlStd + QStringList{QStringLiteral("ORDER BY CODICEPRESTAZIONE")});
    for (q.open(); !q.eof(); q.next())
        r << LeggiStd(q);
    q.close();
    t.commit();
    return r;
}

// Fields are taken by position, so the SELECT must keep the code first and the description second.
QList<QPair<QString, QString>> TDatiProfessionisti::TipiSpesa()
{
    QList<QPair<QString, QString>> r;
    db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    t.start();
    db::Query q(ctx_.IBDatabase1, t);
    q.setSql(QStringList{QStringLiteral("SELECT CODICE,DESCRIZIONE"),
                         QStringLiteral("FROM TIPISPESA"), QStringLiteral("ORDER BY CODICE")});
    for (q.open(); !q.eof(); q.next())
        r << qMakePair(q.field(0).asString(), q.field(1).asString());
    q.close();
    t.commit();
    return r;
}

// Asks the archive at each call instead of keeping the answer.
int TDatiProfessionisti::Larghezza(const QString& tabella, const QString& colonna)
{
    db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    t.start();
    const int n = db::columnCharLength(ctx_.IBDatabase1, t, tabella, colonna);
    t.commit();
    return n;
}

// The comparison is on the exact text: an empty setting or any other value counts as off.
bool TDatiProfessionisti::PrezziFissi()
{
    return ctx_.ValoreTabX(QStringLiteral("PrezziFissi")) == QStringLiteral("1");
}

// Goes through creation, filling, printing and dropping in that order, and each failed step sets
// its own message and returns before the next one. No db::Error from the creation or the filling
// reaches the caller: it becomes a message and false.
bool TDatiProfessionisti::Stampa(const QString& codice, const Invio& invia, QString& messaggio)
{
    using core::ColonnaStampa;
    // A text column named after its PRESTAZ column, with the type left empty and the width and
    // source column given instead.
    const auto riga = [](const char* nome, int larghezza) {
        return ColonnaStampa{QLatin1String(nome),
                             QString(),
                             larghezza,
                             {QStringLiteral("PRESTAZ.") + QLatin1String(nome)}};
    };
    // One row for each page, keyed by NPAGINA; the print writes page 1 only. The professional's
    // columns are appended below.
    core::DefinizioneTabellaStampa testate{
        {{QStringLiteral("NPAGINA"), QStringLiteral("SMALLINT NOT NULL")}},
        QStringLiteral("NPAGINA")};
    // A field with a type of its own is declared with it; one whose `tipo` is null is a text,
    // described by its width and its PROFESS column.
    for (const core::TCampoProfess& c : core::kCampiProfess)
        testate.colonne << (c.tipo ? ColonnaStampa{QLatin1String(c.nome), QLatin1String(c.tipo)}
                                   : ColonnaStampa{
                                         QLatin1String(c.nome),
                                         QString(),
                                         c.caratteri,
                                         {QStringLiteral("PROFESS.") + QLatin1String(c.nome)}});
    // The key is page and row number, so NRIGA must differ within a page. Being a SMALLINT it
    // holds at most 32767 rows.
    const core::DefinizioneTabellaStampa righe{
        {{QStringLiteral("NPAGINA"), QStringLiteral("INTEGER NOT NULL")},
         {QStringLiteral("NRIGA"), QStringLiteral("SMALLINT NOT NULL")},
         riga("CODICEPRESTAZIONE", 10),
         riga("DESCRIZIONE1", 50),
         riga("DESCRIZIONE2", 50),
         {QStringLiteral("PREZZOUNITARIO"), QStringLiteral("DECIMAL(15,2)")},
         {QStringLiteral("PERCENTUALE"), QStringLiteral("DECIMAL(15,2)")},
         {QStringLiteral("PUNTEGGIO"), QStringLiteral("DECIMAL(15,2)")}},
        QStringLiteral("NPAGINA,NRIGA")};

    // The helper drops whatever of the pair is left when it goes, on every path.
    core::TTabelleStampa tabelle(ctx_, QStringLiteral("Stampa professionista"));
    // CreaTabelle receives this variable to tell which table it was working on. It starts as the
    // header table, so an error raised before it is changed is reported with the header message.
    core::ParteStampa fallita = core::ParteStampa::Testate;
    try {
        tabelle.EliminaTutte();
        tabelle.CreaTabelle(testate, righe, fallita, true);
    } catch (const db::Error&) {
        messaggio =
            fallita == core::ParteStampa::Testate
                ? QStringLiteral(
                      "Errore interno durante la creazione della tabella di appoggio testate per "
                      "la stampa")
                : QStringLiteral("Errore interno durante la creazione della tabella di appoggio "
                                 "righe per la stampa");
        tabelle.EliminaTutte();
        return false;
    }
    try {
        core::TRiempimentoStampa r(ctx_);
        const QList<QVariantMap> prof = r.leggi(
            QStringList{QStringLiteral("SELECT ") +
                            core::ColonneStampaProfess().join(QLatin1Char(',')),
                        QStringLiteral("FROM PROFESS"), QStringLiteral("WHERE CODICE = :CODICE")},
            {{QStringLiteral("CODICE"), codice}});
        // Iterates over copies, since the page number is added to each map. If the professional is
        // gone there is no header row, and the steps go on with the tables as they are.
        for (QVariantMap p : prof) {
            p.insert(QStringLiteral("NPAGINA"), 1);
            r.esegui(tabelle.Inserimento(core::ParteStampa::Testate, p));
        }
        // Ordered by code alone, unlike the list in CaricaPrestazioni, which puts group and order
        // key first.
        const QList<QVariantMap> prestazioni = r.leggi(
            QStringList{QStringLiteral("SELECT CODICEPRESTAZIONE,DESCRIZIONE1,DESCRIZIONE2,"),
                        QStringLiteral("PREZZOUNITARIO,PERCENTUALE,PUNTEGGIO"),
                        QStringLiteral("FROM PRESTAZ"),
                        QStringLiteral("WHERE CODICEPROFESSIONISTA = :CODICE"),
                        QStringLiteral("ORDER BY CODICEPRESTAZIONE")},
            {{QStringLiteral("CODICE"), codice}});
        // Numbers the rows from 1 in reading order: codes "A02" and "A10" get NRIGA 1 and 2.
        // NPAGINA 1 ties them to the header row.
        int n = 0;
        for (QVariantMap p : prestazioni) {
            p.insert(QStringLiteral("NPAGINA"), 1);
            p.insert(QStringLiteral("NRIGA"), ++n);
            r.esegui(tabelle.Inserimento(core::ParteStampa::Righe, p));
        }
        // Must follow the last insert and come before `invia`, which gets the table names and no
        // data.
        r.conferma();
    } catch (const db::Error&) {
        messaggio = QStringLiteral(
            "Errore interno durante il riversamento dei dati nella tabella temporanea di stampa");
        tabelle.EliminaTutte();
        return false;
    }
    const bool stampata = invia(tabelle.Testate(), tabelle.Righe(), messaggio);
    // EliminaTutte stands on the left of && so that it runs whatever the print answered. Its
    // failure changes the outcome only after a successful print; otherwise the message set by
    // `invia` is kept.
    if (!tabelle.EliminaTutte() && stampata) {
        messaggio = QStringLiteral("Errore interno durante l'eliminazione della tabella testate "
                                   "di appoggio per la stampa");
        return false;
    }
    return stampata;
}

} // namespace professionals
