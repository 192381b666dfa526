/*
 * Converts a pre-invoice, with its internal pre-invoices, into numbered invoices, and separately
 * deletes a pre-invoice together with its internal ones. The conversion reads the source, then in
 * one unit of work claims its row, inserts an empty invoice header, takes the invoice series'
 * lock, writes the number, copies values and lines, and checks the guard last. The copy steps are
 * built as Istruzione values and run in the shared transaction, so one refusal undoes the whole
 * unit. The IDPREFT link written on the invoice is what later stops a second conversion.
 */
#include "documents/engine/documenti.h"
#include "documents/engine/numerazione_interna.h"

#include "core/archivio/catalogo.h"
#include "core/context/tabx_form.h"
#include "core/text/date_utente.h"
#include "platform/ui/prompts.h"

#include <optional>

namespace documents {

namespace {

// The names are used for both PREFATT and FATTURE, so a column added here must exist in both
// tables. ID, DATAFATTURA and NFATTURA stay out because the invoice has its own.
const QString kColonneCopiate = QStringLiteral(
    "CODICECLIENTE,CODICEPROFESSIONISTA,CODICEPRESTAZIONE,TIPOIVA,TOTALEIMPORTI,PERCIVA,"
    "IMPORTOIVA,TOTALEFATTURA,GENERATOTIMBROPROF,GENERATAPRESTAZIONE,TIPOFATT,IMPONIBILE1,"
    "ALIQUOTA1,IMPOSTA1,IMPONIBILE2,ALIQUOTA2,IMPOSTA2,IMPONIBILE3,ALIQUOTA3,IMPOSTA3,"
    "PUNTEGGIO,FLAG1,FLAG2");

// When `esiste` is false the other fields keep their defaults and mean nothing.
struct PreFattura
{
    bool esiste = false;
    QDate data;
    QString numero;
    QList<qint64> interne; // its internal pre-invoices, in ID order
};

// A pre-invoice and its internal pre-invoices, as the shared transaction sees them: those
// dated as it is, numbered with its number followed by "INT".
PreFattura LeggiPreFattura(TTabXForm& ctx, qint64 id)
{
    PreFattura p;
    db::Query q(ctx.IBDatabase1, TransazionePrincipale(ctx));
    q.setSql(QStringList{QStringLiteral("SELECT DATAFATTURA,NFATTURA"),
                         QStringLiteral("FROM PREFATT"), QStringLiteral("WHERE ID=:ID")});
    q.setInt(QStringLiteral("ID"), id);
    q.open();
    p.esiste = !q.eof();
    if (p.esiste) {
        p.data = q.field(0).asDate();
        p.numero = q.field(1).asString();
    }
    q.close();
    // Internal pre-invoices are found through the parent's date and number, so a pre-invoice
    // without a number is taken to have none.
    if (p.esiste && !p.numero.isEmpty())
        p.interne = IdInterne(ctx, PreFatt(), p.data, p.numero);
    return p;
}

// Fills a header that is already there: the MERGE has just a WHEN MATCHED branch, so without the
// FATTURE row nothing would be written. The invoice's own number and date are left alone.
Istruzione CopiaTestata(qint64 fattura, qint64 preFattura)
{
    Istruzione i;
    // The CAST gives the parameter a type, which the database cannot work out for a bare parameter
    // in a select list.
    i.sql << QStringLiteral("MERGE INTO FATTURE A") << QStringLiteral("USING(")
          << QStringLiteral("  SELECT")
          << QStringLiteral("    CAST(:IDFATTURA AS INTEGER) AS IDFATTURA,");
    const QStringList colonne = kColonneCopiate.split(QLatin1Char(','));
    for (const QString& c : colonne)
        i.sql << QStringLiteral("    B.%1,").arg(c);
    i.sql << QStringLiteral("    B.ID") << QStringLiteral("  FROM")
          << QStringLiteral("    PREFATT B") << QStringLiteral("  WHERE")
          << QStringLiteral("    B.ID=:IDPREFATTURA") << QStringLiteral("  ) C")
          << QStringLiteral("ON A.ID=C.IDFATTURA")
          << QStringLiteral("  WHEN MATCHED THEN UPDATE SET");
    // FLAG1, for instance, becomes "A.FLAG1=C.FLAG1,". The IDPREFT assignment after the loop ends
    // the list without a comma and records which pre-invoice the invoice came from.
    for (const QString& c : colonne)
        i.sql << QStringLiteral("    A.%1=C.%1,").arg(c);
    i.sql << QStringLiteral("    A.IDPREFT=C.ID");
    i.valori = {{QStringLiteral("IDFATTURA"), fattura},
                {QStringLiteral("IDPREFATTURA"), preFattura}};
    return i;
}

// Serves the main document and the internal ones alike. It adds lines without removing earlier
// ones, so the target must be a newly created invoice; line numbers are kept as they are.
Istruzione CopiaRighe(qint64 fattura, qint64 preFattura)
{
    return {
        {QStringLiteral("INSERT INTO RIGHE (IDFATTURA,NRIGA,QUANTITA,DESCRIZIONE,"),
         QStringLiteral("PREZZOUNITARIO,IMPORTO,CODICEPRESTAZIONE,PERCENTUALE,"),
         QStringLiteral("ALIQUOTAIVA)"),
         QStringLiteral("SELECT CAST(:IDFATTURA AS INTEGER) AS IDFATTURA,NRIGA,QUANTITA,"),
         QStringLiteral("DESCRIZIONE,PREZZOUNITARIO,IMPORTO,CODICEPRESTAZIONE,"),
         QStringLiteral("PERCENTUALE,ALIQUOTAIVA"), QStringLiteral("FROM PRERIGH"),
         QStringLiteral("WHERE IDFATTURA=:IDPREFATTURA"), QStringLiteral("ORDER BY NRIGA")},
        {{QStringLiteral("IDFATTURA"), fattura}, {QStringLiteral("IDPREFATTURA"), preFattura}}};
}

// Unlike the main invoice, an internal one has no header yet, so this inserts it complete with its
// number. INSERT and SELECT match columns by position, not by alias: the two lists must stay in
// the same order.
Istruzione CopiaTestataInterna(TTabXForm& ctx, qint64 fattura, const QString& numero,
                               qint64 preFattura)
{
    Istruzione i;
    i.sql << QStringLiteral("INSERT INTO FATTURE (ID,DATAFATTURA,NFATTURA,") + kColonneCopiate +
                 QStringLiteral(",IDPREFT,OP1)")
          << QStringLiteral("SELECT CAST(:ID AS INTEGER) AS ID,")
          << QStringLiteral("CAST(:DATAFATTURA AS DATE) AS DATAFATTURA,")
          << QStringLiteral("CAST(:NFATTURA AS VARCHAR(20)) AS NDOCUMENTO,")
          << kColonneCopiate + QStringLiteral(",ID AS IDPREFT,")
          << QStringLiteral("CAST(:OP1 AS INTEGER) AS OP1") << QStringLiteral("FROM PREFATT")
          << QStringLiteral("WHERE ID=:IDPREFATTURA");
    i.valori = {{QStringLiteral("ID"), fattura},
                {QStringLiteral("DATAFATTURA"), QDate::currentDate()},
                {QStringLiteral("NFATTURA"), numero},
                {QStringLiteral("OP1"), ctx.GetNumUser()},
                {QStringLiteral("IDPREFATTURA"), preFattura}};
    return i;
}

// Runs a copy step; on failure saves it and gives the step's message.
bool Passo(TTabXForm& ctx, const Istruzione& i, const char* errore, QString& messaggio)
{
    try {
        i.esegui(ctx.IBDatabase1, TransazionePrincipale(ctx));
        return true;
    } catch (const db::Error&) {
        // The error stops here and turns into false, which makes the caller end its unit of work.
        // The message set with it also tells RiversaPreFattInFatt that this was a copy failure
        // rather than a numbering one.
        i.salvaErrore(ctx);
        messaggio = QString::fromUtf8(errore);
        return false;
    }
}

// Copies the pre-invoice's header and lines into the numbered invoice `fattura`, and each of its
// internal pre-invoices into an internal invoice numbered after it; false, with the failed
// step's message, when one is refused.
bool CopiaInFattura(TTabXForm& ctx, const Serie& fatture, qint64 fattura, qint64 pre,
                    const PreFattura& p, const QString& numero, QString& messaggio)
{
    // The header must already be inserted and numbered in this same transaction. The first refused
    // step stops the rest.
    if (!Passo(ctx, CopiaTestata(fattura, pre),
               "Errore interno durante il riversamento della testata della prefattura",
               messaggio) ||
        !Passo(ctx, CopiaRighe(fattura, pre),
               "Errore interno durante il riversamento del testo della prefattura", messaggio))
        return false;
    for (qsizetype k = 0; k < p.interne.size(); ++k) {
        // With invoice number "15" the internal invoices become "15INT01", "15INT02" and so on;
        // the tenth is "15INT10". The counter follows the order of `interne`, not the suffixes the
        // pre-invoices had.
        const QString numeroInterna = numero + QStringLiteral("INT") +
                                      QString::number(k + 1).rightJustified(2, QLatin1Char('0'));
        qint64 interna = 0;
        try {
            // Internal invoices draw their IDs from the same generator as the main ones. Generator
            // values are not given back on rollback, so a failed conversion can leave gaps in the
            // IDs, though not in the invoice numbers.
            interna = core::ValoreGeneratoreConPasso(fatture.generatoreId,
                                                     TransazionePrincipale(ctx), 1);
        } catch (const db::Error&) {
            messaggio = QStringLiteral("Errore interno durante il riversamento delle testate "
                                       "delle prefatture interne");
            return false;
        }
        if (!Passo(ctx, CopiaTestataInterna(ctx, interna, numeroInterna, p.interne[k]),
                   "Errore interno durante il riversamento delle testate delle "
                   "prefatture interne",
                   messaggio) ||
            !Passo(ctx, CopiaRighe(interna, p.interne[k]),
                   "Errore interno durante il riversamento del testo delle prefatture "
                   "interne",
                   messaggio))
            return false;
    }
    return true;
}

// Used when a lock conflict arises before the invoice header has been inserted.
const char* const kPreFatturaInRiversamento =
    "Attenzione: la prefattura è in corso di riversamento da parte di un altro operatore";

// Takes hold of the pre-invoice's row in the shared transaction and looks for an invoice made
// from it: false, with the message, when it has already been turned into one.
bool PreFatturaLibera(TTabXForm& ctx, qint64 pre, QString& messaggio)
{
    db::Transaction& t = TransazionePrincipale(ctx);
    db::Query presa(ctx.IBDatabase1, t);
    // Setting ID to itself changes no value but locks the row until the transaction ends. The
    // search for an existing invoice has to come after it, or two operators could both find none
    // and both convert.
    presa.setSql(QStringLiteral("UPDATE PREFATT SET ID=ID WHERE ID=:ID"));
    presa.setInt(QStringLiteral("ID"), pre);
    presa.execute();
    // The pre-invoice was read earlier without a lock and may have been deleted since.
    if (presa.rowsAffected() != 1) {
        messaggio = QStringLiteral("Attenzione: la prefattura da riversare non esiste");
        return false;
    }
    db::Query q(ctx.IBDatabase1, t);
    // Should several invoices carry the link, the message names the one with the lowest ID.
    q.setSql(QStringList{QStringLiteral("SELECT FIRST 1 NFATTURA,DATAFATTURA"),
                         QStringLiteral("FROM FATTURE"), QStringLiteral("WHERE IDPREFT=:ID"),
                         QStringLiteral("ORDER BY ID")});
    q.setInt(QStringLiteral("ID"), pre);
    q.open();
    const bool riportata = !q.eof();
    if (riportata)
        messaggio = QStringLiteral("Attenzione: la prefattura è già stata riportata nella "
                                   "fattura n° %1 del %2")
                        .arg(q.field(0).asString(), core::TestoData(q.field(1).asDate()));
    q.close();
    return !riportata;
}

} // namespace

// On false, a filled `messaggio` is for the caller to show, while an empty one means an error box
// has already been shown here. `idFattura` is set midway through the unit, so it is meaningful
// only when the result is true.
bool RiversaPreFattInFatt(TTabXForm& ctx, const QString& idPreFattura, QString& idFattura,
                          QString& messaggio)
{
    messaggio.clear();
    idFattura.clear();
    const Serie& fatture = Fatture();
    qint64 pre = 0;
    PreFattura p;
    try {
        // A malformed ID leaves `p` at its defaults and so ends in the same "does not exist"
        // answer as an unknown one.
        if (IdDocumento(idPreFattura, pre))
            p = LeggiPreFattura(ctx, pre);
    } catch (const db::Error&) {
        messaggio = QStringLiteral(
            "Errore interno durante il riversamento della testata della prefattura");
        return false;
    }
    if (!p.esiste) {
        messaggio = QStringLiteral("Attenzione: la prefattura da riversare non esiste");
        return false;
    }

    // Everything from here on is taken back together when a step fails, before the invoice's
    // number is committed: no numbered invoice is left without its values and lines.
    const QDate oggi = QDate::currentDate();
    Istruzione inserimento;
    // These flags live outside the lambda so that the code after the unit can tell how far it got,
    // even after an exception: before the header was inserted, or during numbering.
    bool inserita = false;
    bool numerazioneFallita = false;
    // Declared outside the lambda because the unit commits after the lambda returns; a local lock
    // would be dropped before the number is visible to the next operator.
    std::optional<BloccoNumerazione> blocco; // held until the number is committed
    bool fatto = false;
    try {
        fatto = UnitaDiLavoro(ctx, [&] {
            // The pre-invoice is held by this unit from here on: a second operator converting
            // it at the same time waits here and then finds the invoice made by the first.
            if (!PreFatturaLibera(ctx, pre, messaggio))
                return false;
            const qint64 fattura = core::ValoreGeneratoreConPasso(fatture.generatoreId,
                                                                  TransazionePrincipale(ctx), 1);
            idFattura = QString::number(fattura);
            // The zero TIPOIVA and the empty professional are placeholders: CopiaTestata
            // overwrites both with the pre-invoice's values.
            inserimento = InserimentoTestata(ctx, fatture, fattura, 0, oggi, {});
            InserisciTestata(ctx, inserimento);
            inserita = true;
            // Taken after the pre-invoice's row is held, so waiting on that row does not keep
            // other operators from numbering invoices.
            blocco.emplace(ctx, fatture);
            NumeroScritto scritto;
            QString nonUsato;
            // No professional is passed, so just the series' number is written; the matching
            // `false` given to VerificaGuardia below says the same. The text in `nonUsato` is
            // dropped in favour of the general numbering message.
            if (!ScriviNumero(ctx, fatture, fattura, oggi, nullptr, scritto, nonUsato)) {
                numerazioneFallita = true;
                return false;
            }
            if (!CopiaInFattura(ctx, fatture, fattura, pre, p, scritto.numero, messaggio))
                return false;
            // Checked after the copies, as the last step before the commit, so that a ticket taken
            // by another program during the copying is noticed too.
            if (!VerificaGuardia(ctx, fatture, fattura, scritto, false)) {
                numerazioneFallita = true;
                return false;
            }
            return true;
        });
    } catch (const db::Error& e) {
        fatto = false;
        // A lock conflict before the insert is put down to the pre-invoice's row being held
        // elsewhere. After the insert, an exception with no message yet, such as a timeout on the
        // series' lock, counts as a numbering failure.
        if (!inserita && messaggio.isEmpty() && e.isLockConflict())
            messaggio = QString::fromUtf8(kPreFatturaInRiversamento);
        numerazioneFallita = inserita && messaggio.isEmpty();
    }
    blocco.reset(); // the other operators number on while a message is shown
    if (fatto)
        return true;
    if (!inserita && !messaggio.isEmpty())
        return false; // refused before anything was written: the message says why
    if (!inserita) {
        // The statement is still empty when the failure came before it was built, for example
        // while drawing the ID; then there is nothing to save.
        if (!inserimento.sql.isEmpty())
            inserimento.salvaErrore(ctx);
        ui::prompts().error(QString::fromUtf8(kMessaggioInserimento));
    } else if (numerazioneFallita) {
        ui::prompts().error(QString::fromUtf8(kMessaggioNumerazione));
    }
    return false;
}

// The internal pre-invoices are deleted along with their parent. A malformed ID counts as success;
// on false `messaggio` holds the text to show, since no box is opened here.
bool EliminaPreFatt(TTabXForm& ctx, const QString& id, QString& messaggio)
{
    messaggio.clear();
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        return true; // no pre-invoice has such an ID: nothing to delete
    const char* erroreTesto = "Errore interno l'eliminazione del testo della prefattura";
    const char* erroreTestata = "Errore interno l'eliminazione della testata della prefattura";
    Istruzione righe, testate;
    try {
        // The internal ones must be found before the deletion, because they are recognised by the
        // parent's date and number.
        const PreFattura p = LeggiPreFattura(ctx, chiave);
        QList<qint64> ids{chiave};
        ids += p.interne;
        QStringList segnaposto;
        QVariantMap valori;
        // For IDs 7 and 9 this gives ":ID0,:ID1" with ID0=7 and ID1=9. The closing bracket is
        // added to `lista`, the opening one is in each statement, and both statements share the
        // same values.
        for (qsizetype k = 0; k < ids.size(); ++k) {
            segnaposto << QStringLiteral(":ID%1").arg(k);
            valori.insert(QStringLiteral("ID%1").arg(k), ids[k]);
        }
        const QString lista = segnaposto.join(QLatin1Char(',')) + QLatin1Char(')');
        righe = {{QStringLiteral("DELETE FROM PRERIGH"),
                  QStringLiteral("WHERE IDFATTURA IN (") + lista},
                 valori};
        testate = {
            {QStringLiteral("DELETE FROM PREFATT"), QStringLiteral("WHERE ID IN (") + lista},
            valori};
    } catch (const db::Error&) {
        messaggio = QString::fromUtf8(erroreTesto);
        return false;
    }

    // Lines and headers go together or not at all.
    try {
        // Lines are deleted first; if that is refused, the headers are not tried and the false
        // result ends the unit.
        if (!UnitaDiLavoro(ctx, [&] {
                return Passo(ctx, righe, erroreTesto, messaggio) &&
                       Passo(ctx, testate, erroreTestata, messaggio);
            }))
            return false;
    } catch (const db::Error&) {
        // Reached by errors outside the two steps, such as a failing commit. A message already set
        // by a step is kept, as it names the cause more closely.
        if (messaggio.isEmpty())
            messaggio = QString::fromUtf8(erroreTestata);
        return false;
    }
    return true;
}

} // namespace documents
