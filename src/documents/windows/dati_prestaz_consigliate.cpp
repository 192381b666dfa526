/*
 * Matches a patient's open recommendations, read on connection 3, with the services of a document,
 * read on connection 1. The connection step comes first, because it also starts the transaction in
 * which the confirmation later writes. The document's head then gives the date and number that
 * select its services, the automatic pass pairs the two lists in memory, and the confirmation
 * stores the pairs all together. A recommendation is open while it has no executing doctor,
 * execution date or execution number; the read and the UPDATE both test these three columns and
 * must stay in agreement.
 */
#include "documents/windows/dati_prestaz_consigliate.h"

#include "core/context/tabx_form.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/datamodules/istruzione.h"
#include "core/errori/guardia.h"
#include "core/text/stringhe.h"
#include "documents/engine/documenti.h"
#include "documents/engine/serie.h"
#include "platform/db/db.h"

namespace documents {

namespace {

// The database is a parameter because this file reads from two: recommendations on connection 3,
// documents on connection 1.
QList<QVariantMap> Leggi(db::Database& d, const QStringList& sql, const QVariantMap& valori)
{
    return core::Istruzione{sql, valori}.righe(d);
}

// Both sides of the comparison in AssociazioniAutomatiche pass through this trim, so padding of
// fixed-length columns cannot make equal codes differ.
QString Testo(const QVariantMap& r, const char* c)
{
    return r.value(QLatin1String(c)).toString().trimmed();
}

} // namespace

bool ConnettiArchivioConsigliate(core::TDataModuleKestrumF& dm, core::TTabXForm& ctx)
{
    try {
        // Connection 3 may still be attached from an earlier use, perhaps to another archive, so
        // it is released before the setting is read and the right one opened.
        if (ctx.IBDatabase3.connected())
            ctx.IBDatabase3.detach();
        const QString archivio = ctx.ValoreTabX(QStringLiteral("ArchivioPrestazConsigliate"));
        if (!archivio.isEmpty()) {
            ctx.Inserisci(QStringLiteral("MRV"), QStringLiteral("ArchivioPrestazConsigliate"), {},
                          archivio, {}, {}, {}, {}, QString::number(ctx.GetNumUser()));
            if (!dm.ConnettiArchiviPrestazConsigliate())
                return false;
        } else {
            ctx.ConnettiDatabase3(QStringLiteral("Archivio"));
        }
        db::Transaction* t = dm.TransactionLockPrestCons();
        // Both conditions are tested before the transaction is used: the pointer can be null, and
        // a transaction cannot start on a closed connection.
        if (!ctx.IBDatabase3.connected() || !t)
            return false;
        // Started here and left open, this is the transaction ConfermaAssociazioni expects to
        // receive. Its snapshot dates from this moment, which is how a match written by someone
        // else afterwards shows up as a conflict.
        t->ensureStarted();
        return true;
    } catch (const db::Error&) {
        return false;
    }
}

QList<TConsigliata> LeggiConsigliate(core::TTabXForm& ctx, const QString& cliente,
                                     const QString& ditta)
{
    QList<TConsigliata> c;
    // The client code is bound through ConAccentoAcuto, the same conversion ConfermaAssociazioni
    // applies to the doctor code it writes, while the company is bound as passed. The order by ID
    // also fixes the order of the automatic matches.
    const QList<QVariantMap> righe =
        Leggi(ctx.IBDatabase3,
              {QStringLiteral("SELECT ID,CODICEPRESTAZCONSIGLIATA,NOMEMEDICOCONSIGLIATO,"),
               QStringLiteral("CODICEMEDICOCONSIGLIATO,NOMEMEDICOINSERIMENTO"),
               QStringLiteral("FROM PRESTAZCONSIGLIATE"),
               QStringLiteral("WHERE (CODICEPAZIENTE=:CLIENTE)"),
               QStringLiteral("AND(DITTADESTINAZIONE=:DITTA)"),
               QStringLiteral("AND(CODICEMEDICOESECUZIONE IS NULL)"),
               QStringLiteral("AND(DATARIFESECUZIONE IS NULL)AND(NUMERORIFESECUZIONE IS NULL)"),
               QStringLiteral("ORDER BY ID")},
              {{QStringLiteral("CLIENTE"), core::ConAccentoAcuto(cliente)},
               {QStringLiteral("DITTA"), ditta}});
    for (const QVariantMap& r : righe)
        c << TConsigliata{r.value(QStringLiteral("ID")).toLongLong(),
                          Testo(r, "CODICEPRESTAZCONSIGLIATA"), Testo(r, "NOMEMEDICOCONSIGLIATO"),
                          Testo(r, "CODICEMEDICOCONSIGLIATO"), Testo(r, "NOMEMEDICOINSERIMENTO")};
    return c;
}

TDocumentoConsigliate LeggiDocumentoConsigliate(core::TTabXForm& ctx, const Serie& s,
                                                const QString& id)
{
    TDocumentoConsigliate d;
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        return d;
    // The table name comes from the series and is joined into the text because SQL cannot bind an
    // identifier; only the id is a parameter.
    const QList<QVariantMap> r =
        Leggi(ctx.IBDatabase1,
              {QStringLiteral("SELECT DATAFATTURA,NFATTURA,CODICECLIENTE"),
               QStringLiteral("FROM ") + s.testata, QStringLiteral("WHERE ID=:ID")},
              {{QStringLiteral("ID"), chiave}});
    if (r.isEmpty())
        return d;
    d.trovato = true;
    d.data = r.first().value(QStringLiteral("DATAFATTURA")).toDate();
    d.numero = Testo(r.first(), "NFATTURA");
    d.cliente = Testo(r.first(), "CODICECLIENTE");
    return d;
}

// The service comes from the head of each document, and the lines only add quantity and prices
// where their code equals the head's. For number "120" the filter takes "120", "120INT" and
// "120INT2" of the same date, but not "1201". Since the joins are LEFT, a service without agenda
// profile, matching line or price-list entry is still returned, with those columns null. Two lines
// with the head's code give two entries.
QList<TServizioDocumento> LeggiServiziDocumento(core::TTabXForm& ctx, const Serie& s,
                                                const TDocumentoConsigliate& d)
{
    QList<TServizioDocumento> servizi;
    // With an empty number the prefix would shrink to "INT" and pick up documents unrelated to
    // this one.
    if (!d.trovato || d.numero.isEmpty())
        return servizi;
    // The document and its internal documents: same date, its number, or its number followed
    // by "INT", as the engine finds them.
    const QList<QVariantMap> righe =
        Leggi(ctx.IBDatabase1,
              {QStringLiteral("SELECT A.CODICEPRESTAZIONE,B.DESCRIZIONE AS MEDICOPRESTAZIONE,"),
               QStringLiteral("B.CODICE,C.QUANTITA,C.PREZZOUNITARIO,C.IMPORTO,D.PERCENTUALE"),
               QStringLiteral("FROM ") + s.testata + QStringLiteral(" A LEFT JOIN PROFAPP B ON"),
               QStringLiteral("(A.CODICEPROFESSIONISTA=B.CODICECOLLEGAMENTO)"),
               QStringLiteral("LEFT JOIN ") + s.righe + QStringLiteral(" C ON"),
               QStringLiteral("(A.ID=C.IDFATTURA)"),
               QStringLiteral("AND(A.CODICEPRESTAZIONE=C.CODICEPRESTAZIONE)"),
               QStringLiteral("LEFT JOIN PRESTAZ D ON"),
               QStringLiteral("(A.CODICEPROFESSIONISTA=D.CODICEPROFESSIONISTA)"),
               QStringLiteral("AND(A.CODICEPRESTAZIONE=D.CODICEPRESTAZIONE)"),
               QStringLiteral("WHERE (A.DATAFATTURA=:DATA)"),
               QStringLiteral("AND((A.NFATTURA=:NUMERO)OR(A.NFATTURA STARTING WITH :PREFISSO))"),
               QStringLiteral("AND(A.CODICEPRESTAZIONE IS NOT NULL)"),
               QStringLiteral("ORDER BY A.NFATTURA,C.NRIGA")},
              {{QStringLiteral("DATA"), d.data},
               {QStringLiteral("NUMERO"), d.numero},
               {QStringLiteral("PREFISSO"), d.numero + QStringLiteral("INT")}});
    // Quantity, prices and percentage stay QVariant so that a null from the joins remains distinct
    // from zero until it is written.
    for (const QVariantMap& r : righe)
        servizi << TServizioDocumento{Testo(r, "CODICEPRESTAZIONE"),
                                      Testo(r, "MEDICOPRESTAZIONE"),
                                      Testo(r, "CODICE"),
                                      r.value(QStringLiteral("QUANTITA")),
                                      r.value(QStringLiteral("PREZZOUNITARIO")),
                                      r.value(QStringLiteral("IMPORTO")),
                                      r.value(QStringLiteral("PERCENTUALE"))};
    return servizi;
}

// Works in memory only. Id stays that of the recommendation, which is the row ConfermaAssociazioni
// updates, while the doctor code, quantity and prices are those of the service.
TAssociazione Associa(const TConsigliata& c, const TServizioDocumento& s, const QString& origine)
{
    TAssociazione a;
    a.Id = c.Id;
    a.PrestazConsigliata = c.Prestazione;
    a.MedicoConsigliato = c.NomeMedico;
    a.MedicoInserimento = c.NomeInserimento;
    a.PrestazEsecuzione = s.Prestazione;
    a.MedicoEsecuzione = s.Medico;
    a.CodiceMedicoEsecuzione = s.CodiceMedico;
    a.Quantita = s.Quantita;
    a.ValoreUnitario = s.Prezzo;
    a.ValoreTotale = s.Importo;
    a.Percentuale = s.Percentuale;
    a.S = origine;
    return a;
}

QList<TAssociazione> AssociazioniAutomatiche(const QList<TConsigliata>& consigliate,
                                             const QList<TServizioDocumento>& servizi)
{
    QList<TAssociazione> a;
    for (const TConsigliata& c : consigliate)
        for (const TServizioDocumento& s : servizi)
            if (s.Prestazione == c.Prestazione && s.CodiceMedico == c.CodiceMedico) {
                a << Associa(c, s, QStringLiteral("1"));
                break;
            }
    return a;
}

TEsitoConferma ConfermaAssociazioni(core::TTabXForm& ctx, db::Transaction& t,
                                    const TDocumentoConsigliate& d,
                                    const QList<TAssociazione>& associazioni, QString& messaggio)
{
    messaggio.clear();
    // Holds the statement being run so that the catch can save it. It is still empty if starting
    // the transaction fails, hence the test before saving.
    core::Istruzione corrente;
    // The transaction stays open for the dialog: it ends here with a retaining commit or
    // rollback.
    const auto annulla = [&t] {
        // This runs when an outcome is already decided, so an error of the rollback itself is
        // swallowed; thrown from here it would replace that outcome.
        try {
            if (t.active())
                t.rollbackRetaining();
        } catch (const db::Error&) {
        }
    };
    try {
        // A no-wait snapshot: a match another operator wrote meanwhile, committed or not,
        // leaves the recommendation closed to this write.
        t.ensureStarted();
        // The quantity is written as a whole number, so 1.5 becomes 2, and a null stays null
        // instead of turning into 0.
        for (const TAssociazione& a : associazioni) {
            // Only a recommendation still open is written: two operators never overwrite
            // each other's match.
            corrente = {
                {QStringLiteral("UPDATE PRESTAZCONSIGLIATE SET"),
                 QStringLiteral("DATARIFESECUZIONE=:DATA,"),
                 QStringLiteral("NUMERORIFESECUZIONE=:NUMERO,"),
                 QStringLiteral("TIPORIFESECUZIONE='FATTURA',"),
                 QStringLiteral("CODICEPRESTAZESECUZIONE=:PRESTAZIONE,"),
                 QStringLiteral("CODICEMEDICOESECUZIONE=:MEDICO,"),
                 QStringLiteral("QUANTITA=:QUANTITA,"),
                 QStringLiteral("VALOREUNITARIO=:UNITARIO,"),
                 QStringLiteral("VALORETOTALE=:TOTALE,"),
                 QStringLiteral("PERCENTUALE=:PERCENTUALE"),
                 QStringLiteral("WHERE (ID=:ID)AND(CODICEMEDICOESECUZIONE IS NULL)"),
                 QStringLiteral("AND(DATARIFESECUZIONE IS NULL)AND(NUMERORIFESECUZIONE IS NULL)")},
                {{QStringLiteral("DATA"), d.data},
                 {QStringLiteral("NUMERO"), d.numero},
                 {QStringLiteral("PRESTAZIONE"), a.PrestazEsecuzione},
                 {QStringLiteral("MEDICO"), core::ConAccentoAcuto(a.CodiceMedicoEsecuzione)},
                 {QStringLiteral("QUANTITA"),
                  a.Quantita.isNull() ? QVariant() : QVariant(qRound(a.Quantita.toDouble()))},
                 {QStringLiteral("UNITARIO"), a.ValoreUnitario},
                 {QStringLiteral("TOTALE"), a.ValoreTotale},
                 {QStringLiteral("PERCENTUALE"), a.Percentuale},
                 {QStringLiteral("ID"), a.Id}}};
            // A count of 0 means the recommendation was closed or removed meanwhile. With three
            // matches and a 0 on the second, the first is undone and the third is not tried.
            if (corrente.esegui(ctx.IBDatabase3, t) != 1) {
                annulla();
                return TEsitoConferma::Occupate;
            }
        }
        // An empty list also gets here and is reported as confirmed, with nothing written.
        t.commitRetaining();
        return TEsitoConferma::Confermate;
    } catch (const db::Error& e) {
        // The rollback comes first so that every error path leaves none of the matches behind. The
        // message is filled only for errors other than a lock conflict; Occupate leaves it empty.
        annulla();
        // Another operator's match, written since the dialog opened or still being written.
        if (e.isLockConflict())
            return TEsitoConferma::Occupate;
        if (!corrente.sql.isEmpty())
            corrente.salvaErrore(ctx);
        messaggio = core::TestoErroreArchivio(e);
    }
    return TEsitoConferma::Errore;
}

} // namespace documents
