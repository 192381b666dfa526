// An appointment of the diary becomes a document: an invoice of the professional's own series
// when his notes say he invoices himself, else an invoice of the general series. The
// appointment's note records that it was invoiced.
//
// A document made here is whole or not there at all: when a step after its creation fails,
// what was made of it (its lines, internal sub-documents and header) is removed again, and the
// appointment's note is marked only once the document is complete.

#include "core/datamodules/data_module_kestrumf.h"
#include "core/errori/guardia.h"

#include "core/context/tabx_form.h"
#include "core/locks/transazioni_blocco.h"
#include "core/text/data_sql.h"
#include "core/text/date_utente.h"
#include "core/text/importi.h"
#include "documents/engine/dialoghi_fatturazione.h"
#include "documents/engine/documenti.h"
#include "platform/ui/prompts.h"

#include <optional>

namespace core {

namespace {

using documents::Istruzione;
using documents::Serie;

const QString kErroreFatturazione =
    QStringLiteral("Errore interno durante la fatturazione dell'appuntamento.");

QString impostazione(TTabXForm& ctx, const char* nome)
{
    return ctx.ValoreTabX(QString::fromLatin1(nome));
}

// The hour as the diary stores it; a text that is no time is looked for as it is.
QString oraCercata(const QString& ora)
{
    const OraLetta t = LeggiOra(ora);
    return t.ok() ? TestoOraDiario(t.ora) : ora;
}

struct Appuntamento
{
    bool trovato = false;
    QDate data;
    QString cliente;
    QString professionista; // PROFESS code of whoever invoices
    QString prestazione;
    QString note;
};

Appuntamento leggiAppuntamento(TTabXForm& ctx, db::Transaction& t, const QString& idScheda,
                               const QString& ora, const QString& stanza)
{
    Appuntamento a;
    db::Query q(ctx.IBDatabase1, t);
    q.setSql(
        QStringList{QStringLiteral("SELECT A.DATA,B.CODICEPRESTAZIONE,B.CODICECLIENTE,B.NOTE,"),
                    QStringLiteral("C.CODICECOLLEGAMENTO AS COD_PROFESS,D.NOTE AS NOTE_PROF"),
                    QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"),
                    QStringLiteral("(A.ID=B.IDSCHEDA) LEFT JOIN PROFAPP C ON"),
                    QStringLiteral("(A.CODICEPROFESSIONISTA=C.CODICE)"),
                    QStringLiteral("LEFT JOIN PROFESS D ON"),
                    QStringLiteral("(C.CODICECOLLEGAMENTO=D.CODICE)"),
                    QStringLiteral("WHERE (A.ID=:IDSCHEDA)"), QStringLiteral("AND(B.ORA=:ORA)"),
                    QStringLiteral("AND(B.CODICESTANZA=:CODICESTANZA)")});
    q.setString(QStringLiteral("IDSCHEDA"), idScheda);
    q.setString(QStringLiteral("ORA"), oraCercata(ora));
    q.setString(QStringLiteral("CODICESTANZA"), stanza);
    q.open();
    if (q.eof())
        return a;
    a.trovato = true;
    a.data = q.field(QStringLiteral("DATA")).asDate();
    a.cliente = q.field(QStringLiteral("CODICECLIENTE")).asString();
    a.professionista = q.field(QStringLiteral("COD_PROFESS")).asString();
    a.prestazione = q.field(QStringLiteral("CODICEPRESTAZIONE")).asString();
    a.note = q.field(QStringLiteral("NOTE")).asString();
    return a;
}

// What a failed invoicing leaves: nothing. The document's lines, its internal sub-documents
// (same date, number followed by "INT") with their lines, and its header go together; false
// when the archive refuses, and the caller then asks the user to remove it.
bool eliminaDocumento(TTabXForm& ctx, const Serie& s, const QString& id)
{
    qint64 chiave = 0;
    if (!documents::IdDocumento(id, chiave))
        return true;
    try {
        return documents::UnitaDiLavoro(ctx, [&] {
            db::Transaction& t = documents::TransazionePrincipale(ctx);
            QList<qint64> ids{chiave};
            {
                db::Query q(ctx.IBDatabase1, t);
                q.setSql(QStringList{
                    QStringLiteral("SELECT B.ID FROM ") + s.testata + QStringLiteral(" A JOIN ") +
                        s.testata + QStringLiteral(" B"),
                    QStringLiteral("ON (B.DATAFATTURA=A.DATAFATTURA)"),
                    QStringLiteral("AND (B.NFATTURA STARTING WITH A.NFATTURA || 'INT')"),
                    QStringLiteral("WHERE A.ID=:ID AND A.NFATTURA IS NOT NULL"),
                    QStringLiteral("AND B.ID<>A.ID")});
                q.setInt(QStringLiteral("ID"), chiave);
                for (q.open(); !q.eof(); q.next())
                    ids << q.field(0).asInt64();
            }
            for (qint64 k : ids) {
                Istruzione{{QStringLiteral("DELETE FROM ") + s.righe,
                            QStringLiteral("WHERE IDFATTURA=:ID")},
                           {{QStringLiteral("ID"), k}}}
                    .esegui(ctx.IBDatabase1, t);
                Istruzione{
                    {QStringLiteral("DELETE FROM ") + s.testata, QStringLiteral("WHERE ID=:ID")},
                    {{QStringLiteral("ID"), k}}}
                    .esegui(ctx.IBDatabase1, t);
            }
        });
    } catch (const db::Error&) {
        return false;
    }
}

// What the invoicing reads before it writes anything: the appointment, who invoices, the
// series and its last date, and the user's choice when the client already has a document of
// that day (its ID in `idDocumento`).
struct LetturaFatturazione
{
    Appuntamento a;
    QString prof;
    QDate ultima;
    const Serie* serie = &documents::Fatture();
    bool serieProfessionista = false;
    QString risposta = documents::kRispostaNuova;
};

// The reads, in one snapshot taken now; false after telling the user why not.
bool LeggiPerFatturazione(TTabXForm& ctx, const QString& idScheda, const QString& ora,
                          const QString& codiceStanza, const QString& professionista,
                          LetturaFatturazione& l, QString& idDocumento)
{
    try {
        auto lettura = AvviaTransazioneNowait(ctx.IBDatabase1);
        l.a = leggiAppuntamento(ctx, *lettura, idScheda, ora, codiceStanza);
        l.prof = professionista.isEmpty() ? l.a.professionista : professionista;
        if (l.a.cliente.isEmpty()) {
            ui::prompts().warning(QStringLiteral("Manca il codice paziente"));
            return false;
        }
        {
            db::Query q(ctx.IBDatabase1, *lettura);
            q.setSql(QStringList{QStringLiteral("SELECT NOTE"), QStringLiteral("FROM PROFESS"),
                                 QStringLiteral("WHERE CODICE=:CODICE")});
            q.setString(QStringLiteral("CODICE"), l.prof);
            q.open();
            l.serieProfessionista =
                !q.eof() && q.field(QStringLiteral("NOTE"))
                                .asString()
                                .toUpper()
                                .contains(QStringLiteral("<FATTURA EMESSA DAL PROFESSIONISTA>"));
        }
        l.serie = l.serieProfessionista ? &documents::FtProf() : &documents::Fatture();
        {
            db::Query q(ctx.IBDatabase1, *lettura);
            q.setSql(QStringList{QStringLiteral("SELECT MAX(DATAFATTURA) AS MAX_DATA"),
                                 QStringLiteral("FROM ") + l.serie->testata});
            q.open();
            if (!q.eof() && !q.field(QStringLiteral("MAX_DATA")).isNull())
                l.ultima = q.field(QStringLiteral("MAX_DATA")).asDate();
        }
        {
            // An internal sub-document is part of its main document, never one to reuse.
            db::Query q(ctx.IBDatabase1, *lettura);
            QStringList sql{QStringLiteral("SELECT ID"),
                            QStringLiteral("FROM ") + l.serie->testata,
                            QStringLiteral("WHERE (DATAFATTURA=:DATA)"),
                            QStringLiteral("AND(CODICECLIENTE=:CLIENTE)"),
                            QStringLiteral("AND(TIPOFATT IS DISTINCT FROM 'INT UNO')")};
            if (l.serieProfessionista)
                sql << QStringLiteral("AND(CODICEPROFESSIONISTA=:PROFESSIONISTA)");
            sql << QStringLiteral("ORDER BY ID");
            q.setSql(sql);
            q.setDate(QStringLiteral("DATA"), l.a.data);
            q.setString(QStringLiteral("CLIENTE"), l.a.cliente);
            if (l.serieProfessionista)
                q.setString(QStringLiteral("PROFESSIONISTA"), l.prof);
            q.open();
            if (!q.eof()) {
                idDocumento = q.field(QStringLiteral("ID")).asString();
                q.close();
                l.risposta = documents::DialoghiFatturazione::Correnti().SceltaDocumento(
                    l.a.cliente + QStringLiteral(" in data ") + core::TestoData(l.a.data));
            }
        }
        lettura->commit();
    } catch (const db::Error& e) {
        ui::prompts().error(kErroreFatturazione + QStringLiteral("\r") +
                            core::TestoErroreArchivio(e));
        return false;
    }
    return true;
}

// The date of a new document: the appointment's, or the one the user gives when that would
// come before the series' last document. The answer becomes "cancel" when the user gives none.
QDate DataDocumento(LetturaFatturazione& l)
{
    QDate data = l.a.data;
    // With no document in the series yet there is no date to keep after: no question.
    if (l.risposta == documents::kRispostaNuova && l.ultima.isValid() && data < l.ultima) {
        QString testo;
        if (documents::DialoghiFatturazione::Correnti().DataDocumento(core::TestoData(l.ultima),
                                                                      testo)) {
            data = core::LeggiData(testo).data;
            // The dialog answers only dates it accepted; anything else is no answer.
            if (!data.isValid() || data < l.ultima)
                l.risposta = documents::kRispostaAnnulla;
        } else {
            l.risposta = documents::kRispostaAnnulla;
        }
    }
    return data;
}

// The new document's header: professional, client, 730 consent and service of the appointment.
bool ScriviTestata(TDataModuleKestrumF& dm, TTabXForm& ctx, const LetturaFatturazione& l,
                   const QString& idDocumento, QString& messaggio)
{
    int consenso = -1;
    if (impostazione(ctx, "AbilitaConsenso730") == QLatin1String("1"))
        consenso =
            dm.DeterminaUltimoConsenso730(l.a.cliente, {}, static_cast<quint8>(l.serie->numero));
    Istruzione testata;
    testata.sql << QStringLiteral("UPDATE ") + l.serie->testata + QStringLiteral(" SET");
    if (!l.serieProfessionista) {
        testata.sql << QStringLiteral("CODICEPROFESSIONISTA=:PROFESSIONISTA,");
        testata.valori[QStringLiteral("PROFESSIONISTA")] = l.prof;
    }
    testata.sql << QStringLiteral("CODICECLIENTE=:CLIENTE,");
    testata.valori[QStringLiteral("CLIENTE")] = l.a.cliente;
    if (consenso >= 0) {
        testata.sql << QStringLiteral("CONSENSO730=:CONSENSO,");
        testata.valori[QStringLiteral("CONSENSO")] = consenso;
    }
    testata.sql << QStringLiteral("CODICEPRESTAZIONE=:PRESTAZIONE")
                << QStringLiteral("WHERE ID=:ID");
    testata.valori[QStringLiteral("PRESTAZIONE")] =
        l.a.prestazione.isEmpty() ? QVariant() : QVariant(l.a.prestazione);
    testata.valori[QStringLiteral("ID")] = idDocumento;
    try {
        documents::UnitaDiLavoro(
            ctx, [&] { testata.esegui(ctx.IBDatabase1, documents::TransazionePrincipale(ctx)); });
    } catch (const db::Error&) {
        testata.salvaErrore(ctx);
        messaggio = kErroreFatturazione;
        return false;
    }
    return true;
}

// The document's lines and amounts, in their order: service texts, the appointment's or the
// cycle's extra line, the stamp text after them, totals, stamp duty, administrative fees and
// internal sub-documents.
bool CompletaDocumento(TDataModuleKestrumF& dm, TTabXForm& ctx, const LetturaFatturazione& l,
                       bool ciclo, const QString& idDocumento, QString& messaggio)
{
    const bool prof = l.serieProfessionista;
    const bool generaTesti = !l.a.note.toUpper().contains(QStringLiteral("<NO TESTO>"));
    bool esito = true;
    bool timbroDopo = false;
    if (generaTesti) {
        if (prof) {
            if (dm.ValutaGenTestoFtProfPrestaz(idDocumento))
                esito = dm.GeneraTestoFtProfPrestaz(idDocumento, true, messaggio);
        } else {
            timbroDopo = dm.ValutaGenTestoFattureTimbro(idDocumento);
            if (dm.ValutaGenTestoFatturePrestaz(idDocumento))
                esito = dm.GeneraTestoFatturePrestaz(idDocumento, true, messaggio);
        }
    }
    if (esito) {
        if (ciclo)
            esito = prof ? dm.ValutaAggiuntaRigaPersCicloFtProf(idDocumento, true, messaggio)
                         : dm.ValutaAggiuntaRigaPersCicloFatture(idDocumento, true, messaggio);
        else
            esito = prof ? dm.ValutaAggiuntaRigaPersAgeFtProf(idDocumento, true, messaggio)
                         : dm.ValutaAggiuntaRigaPersAgeFatture(idDocumento, true, messaggio);
    }
    // The stamp comes after the service and extra lines.
    if (esito && timbroDopo)
        esito = dm.GeneraTestoFattureTimbro(idDocumento, true, messaggio);
    if (esito)
        esito = prof ? dm.CalcolaImportiTotaliFatturaProf(idDocumento, true, messaggio)
                     : dm.CalcolaImportiTotaliFattura(idDocumento, true, messaggio);
    if (esito)
        esito = prof ? dm.VerificaEAssegnaBolloFtProf(idDocumento, messaggio)
                     : dm.VerificaEAssegnaBolloFatture(idDocumento, messaggio);
    if (esito)
        esito = prof ? dm.VerificaEAssegnaSpeseAmmFtProf(idDocumento, messaggio)
                     : dm.VerificaEAssegnaSpeseAmmFatture(idDocumento, messaggio);
    // The document is this call's own and no window holds it: the split takes no lock on it,
    // and leaves alone whatever document the data module's lock holds. A lock taken here would
    // outlive the call and keep the undo from removing the document.
    if (esito)
        esito = documents::CheckFattureInterne(ctx, *l.serie, idDocumento, nullptr);
    return esito;
}

// The appointment marked as invoiced: "++" at the end of its notes (once), with the document's
// total when the settings ask for it.
bool MarcaAppuntamento(TTabXForm& ctx, const LetturaFatturazione& l, const QString& idScheda,
                       const QString& ora, const QString& codiceStanza, const QString& idDocumento,
                       QString& messaggio)
{
    if (l.a.note.contains(QStringLiteral("++")))
        return true;
    QString note = l.a.note;
    if (impostazione(ctx, "PersonalizzazioneF7") == QLatin1String("2")) {
        for (const QString& marca : {QStringLiteral("=="), QStringLiteral("@@")}) {
            const int k = note.indexOf(marca);
            if (k >= 0)
                note.remove(k, marca.size());
        }
    }
    note += QStringLiteral("++");
    if (impostazione(ctx, "RiportaImportoFattAge") == QLatin1String("1")) {
        db::Query q(ctx.IBDatabase1, documents::TransazionePrincipale(ctx));
        q.setSql(QStringList{QStringLiteral("SELECT TOTALEFATTURA"),
                             QStringLiteral("FROM ") + l.serie->testata,
                             QStringLiteral("WHERE ID=:ID")});
        q.setString(QStringLiteral("ID"), idDocumento);
        q.open();
        const double totale = q.eof() ? 0.0 : q.field(QStringLiteral("TOTALEFATTURA")).asDouble();
        q.close();
        const int vecchio = StampaImportiZero;
        StampaImportiZero = 1;
        note += QLatin1Char('(') + FormattaImportoDecimali(totale) + QLatin1Char(')');
        StampaImportiZero = vecchio;
    }
    const Istruzione marca{{QStringLiteral("UPDATE AGERIG SET"), QStringLiteral("NOTE=:NOTE"),
                            QStringLiteral("WHERE (IDSCHEDA=:IDSCHEDA)"),
                            QStringLiteral("AND(ORA=:ORA)"),
                            QStringLiteral("AND(CODICESTANZA=:CODICESTANZA)")},
                           {{QStringLiteral("NOTE"), note},
                            {QStringLiteral("IDSCHEDA"), idScheda},
                            {QStringLiteral("ORA"), oraCercata(ora)},
                            {QStringLiteral("CODICESTANZA"), codiceStanza}}};
    try {
        documents::UnitaDiLavoro(
            ctx, [&] { marca.esegui(ctx.IBDatabase1, documents::TransazionePrincipale(ctx)); });
    } catch (const db::Error&) {
        marca.salvaErrore(ctx);
        messaggio = kErroreFatturazione;
        return false;
    }
    return true;
}

// A failed invoicing: the document goes, and the user is told; when it cannot go, the user is
// asked to remove it.
void AnnullaDocumento(TTabXForm& ctx, const Serie& s, const QString& idDocumento,
                      const QString& messaggio)
{
    if (eliminaDocumento(ctx, s, idDocumento)) {
        if (!messaggio.isEmpty())
            ui::prompts().warning(messaggio + QStringLiteral("\r\r") +
                                  QStringLiteral("Il documento non è stato generato."));
    } else {
        ui::prompts().warning((messaggio.isEmpty() ? kErroreFatturazione : messaggio) +
                              QStringLiteral("\r\r") +
                              QStringLiteral("Eliminare manualmente la fattura con ") +
                              QStringLiteral("ID ") + idDocumento);
    }
}

} // namespace

bool TDataModuleKestrumF::FatturaAppuntamentoAgenda(const QString& idScheda, const QString& ora,
                                                    const QString& codiceStanza,
                                                    const QString& professionista, bool ciclo,
                                                    bool& serieProfessionista,
                                                    QString& idDocumento)
{
    serieProfessionista = false;
    TTabXForm* ctx = Contesto();
    if (!ctx)
        return false;
    LetturaFatturazione l;
    const bool letto =
        LeggiPerFatturazione(*ctx, idScheda, ora, codiceStanza, professionista, l, idDocumento);
    serieProfessionista = l.serieProfessionista;
    if (!letto)
        return false;

    const QDate data = DataDocumento(l);
    if (l.risposta == documents::kRispostaCarica)
        return true;
    if (l.risposta != documents::kRispostaNuova)
        return false;
    if (data != QDate::currentDate() &&
        !ui::prompts().yesNo(QStringLiteral("Attenzione: si sta per generare una fattura con "
                                            "data diversa da data corrente. Procedere lo "
                                            "stesso?"))) {
        return false;
    }
    idDocumento.clear();
    const bool creato = serieProfessionista ? InserisciFatturaProf(idDocumento, l.prof, data, 0)
                                            : InserisciFattura(idDocumento, 0, data);
    if (!creato)
        return false;

    QString messaggio;
    bool esito = false;
    try {
        esito = ScriviTestata(*this, *ctx, l, idDocumento, messaggio) &&
                CompletaDocumento(*this, *ctx, l, ciclo, idDocumento, messaggio) &&
                MarcaAppuntamento(*ctx, l, idScheda, ora, codiceStanza, idDocumento, messaggio);
    } catch (const db::Error& e) {
        if (messaggio.isEmpty())
            messaggio = kErroreFatturazione + QStringLiteral("\r") + core::TestoErroreArchivio(e);
        esito = false;
    }
    if (esito)
        return true;
    // Nothing half-made stays behind.
    AnnullaDocumento(*ctx, *l.serie, idDocumento, messaggio);
    idDocumento.clear();
    return false;
}

// ---------------------------------------------------------------------------------------------
// The extra line at the end of an invoiced appointment's document

namespace {

bool aggiungiRigaPers(TTabXForm& ctx, const Serie& s, const QString& id, bool commit,
                      QString& messaggio, const char* impostazioneTesto, bool soloProfessionista)
{
    messaggio.clear();
    QString testo;
    bool daFare = false;
    int n = 1;
    // Read in the shared transaction: the lines this operator has just written count, whether
    // or not they are committed yet.
    try {
        testo = ctx.ValoreTabX(QString::fromLatin1(impostazioneTesto));
        daFare = !testo.isEmpty();
        db::Transaction& t = documents::TransazionePrincipale(ctx);
        if (daFare && soloProfessionista) {
            const QString limitato = ctx.ValoreTabX(QStringLiteral("ProfessRigaPersAge"));
            if (!limitato.isEmpty()) {
                db::Query q(ctx.IBDatabase1, t);
                q.setSql(QStringList{QStringLiteral("SELECT CODICEPROFESSIONISTA"),
                                     QStringLiteral("FROM ") + s.testata,
                                     QStringLiteral("WHERE ID=:ID")});
                q.setString(QStringLiteral("ID"), id);
                q.open();
                daFare = !q.eof() && q.field(0).asString() == limitato;
            }
        }
        if (daFare) {
            db::Query q(ctx.IBDatabase1, t);
            q.setSql(QStringList{QStringLiteral("SELECT MAX(NRIGA) AS MAX_NRIGA"),
                                 QStringLiteral("FROM ") + s.righe,
                                 QStringLiteral("WHERE IDFATTURA=:ID")});
            q.setString(QStringLiteral("ID"), id);
            q.open();
            const int massimo = q.eof() ? 0 : q.field(0).asInt();
            if (massimo > 0)
                n = massimo + 1;
        }
    } catch (const db::Error& e) {
        messaggio = QStringLiteral("Errore interno durante l'aggiunta della riga supplementare "
                                   "per il ciclo\r") +
                    core::TestoErroreArchivio(e);
        return false;
    }

    if (!daFare) {
        // Nothing to add; the caller's pending work is left as it is.
        return true;
    }
    db::Transaction& t = documents::TransazionePrincipale(ctx);
    // The separator and the text go together or not at all.
    documents::PuntoDiRitorno punto(ctx, QStringLiteral("RIGA_PERSONALIZZATA"));
    const Istruzione vuota{
        {QStringLiteral("INSERT INTO ") + s.righe + QStringLiteral(" (IDFATTURA,NRIGA) VALUES("),
         QStringLiteral(":ID,"), QStringLiteral(":NRIGA)")},
        {{QStringLiteral("ID"), id}, {QStringLiteral("NRIGA"), n}}};
    try {
        vuota.esegui(ctx.IBDatabase1, t);
    } catch (const db::Error&) {
        vuota.salvaErrore(ctx);
        messaggio = QStringLiteral("Errore interno durante l'aggiunta della prestazione "
                                   "collegata nel testo della fattura");
        return false;
    }
    const Istruzione riga{{QStringLiteral("INSERT INTO ") + s.righe +
                               QStringLiteral(" (IDFATTURA,NRIGA,DESCRIZIONE) VALUES("),
                           QStringLiteral(":ID,"), QStringLiteral(":NRIGA,"),
                           QStringLiteral(":DESCRIZIONE)")},
                          {{QStringLiteral("ID"), id},
                           {QStringLiteral("NRIGA"), n + 1},
                           {QStringLiteral("DESCRIZIONE"), testo}}};
    try {
        riga.esegui(ctx.IBDatabase1, t);
    } catch (const db::Error&) {
        riga.salvaErrore(ctx);
        messaggio = QStringLiteral(
            "Errore interno durante l'aggiunta della riga supplementare per il ciclo");
        return false;
    }
    punto.conferma();
    if (commit)
        t.commitRetaining();
    return true;
}

} // namespace

bool TDataModuleKestrumF::ValutaAggiuntaRigaPersCicloFtProf(const QString& id, bool commit,
                                                            QString& messaggio)
{
    TTabXForm* ctx = Contesto();
    return ctx && aggiungiRigaPers(*ctx, documents::FtProf(), id, commit, messaggio,
                                   "RigaPersCiclo", false);
}

bool TDataModuleKestrumF::ValutaAggiuntaRigaPersCicloFatture(const QString& id, bool commit,
                                                             QString& messaggio)
{
    TTabXForm* ctx = Contesto();
    return ctx && aggiungiRigaPers(*ctx, documents::Fatture(), id, commit, messaggio,
                                   "RigaPersCiclo", false);
}

bool TDataModuleKestrumF::ValutaAggiuntaRigaPersAgeFtProf(const QString& id, bool commit,
                                                          QString& messaggio)
{
    TTabXForm* ctx = Contesto();
    return ctx &&
           aggiungiRigaPers(*ctx, documents::FtProf(), id, commit, messaggio, "RigaPersAge", true);
}

bool TDataModuleKestrumF::ValutaAggiuntaRigaPersAgeFatture(const QString& id, bool commit,
                                                           QString& messaggio)
{
    TTabXForm* ctx = Contesto();
    return ctx && aggiungiRigaPers(*ctx, documents::Fatture(), id, commit, messaggio,
                                   "RigaPersAge", true);
}

} // namespace core
