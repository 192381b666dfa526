/*
 * Takes a list of selected recalls through one of three senders: SMS requests to a gateway, an XML
 * batch uploaded by FTP, or e-mails over SMTP. All three drop recalls without a usable number or
 * address first, then claim the rest through TDatiInvio, send, and settle the claim with Conferma,
 * SenzaEsito or Rilascia according to what the server is known to have done. The gateway and
 * e-mail loops hold one claim per recall, while the batch holds a single claim for the whole list.
 * The batch passes through ListaXml and ScriviListaXml before TNimWebForm uploads the file and
 * requests its acquisition. ConnettiSMTP leaves its connection in smtp_, which InviaEmail uses and
 * then drops.
 */
#include "recalls/invio/invio_richiami.h"

#include "core/context/tabx_form.h"
#include "core/errori/errore_utente.h"
#include "core/errori/guardia.h"
#include "core/text/date_utente.h"
#include "platform/db/db.h"
#include "platform/os/atomic_file.h"
#include "platform/os/transfer.h"
#include "platform/ui/prompts.h"
#include "recalls/invio/dati_invio.h"
#include "recalls/invio/nim_web.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace recalls {

namespace {

QString Intestazione(const TRichiamoDaInviare& r)
{
    return QStringLiteral("> Richiamo di ") + r.NomeCliente + QStringLiteral(" per il ") +
           core::TestoData(r.DataRichiamo) + QStringLiteral(": ");
}

QString NonCellulare(const QString& numero)
{
    return QStringLiteral("il numero \"") + numero +
           QStringLiteral("\" non è un cellulare, non inviato");
}

QString RisoltoAltrove()
{
    return QStringLiteral("stato non modificato: il richiamo è stato indicato nel frattempo da "
                          "un'altra postazione");
}

// Splits on commas and semicolons and drops blank pieces, so "uno; due,," gives the two entries
// "uno" and "due". An empty result is what InviaEmail takes as a missing address; the syntax of an
// address is not checked here.
QStringList Indirizzi(const QString& email)
{
    QStringList lista;
    for (const QString& a : email.split(QRegularExpression(QStringLiteral("[,;]"))))
        if (!a.trimmed().isEmpty())
            lista << a.trimmed();
    return lista;
}

QString Cartella(const QString& cartella)
{
    QString c = cartella.trimmed();
    // An empty folder stays empty: adding a slash would turn it into the root of the disk. The
    // file name then stands alone and resolves against the working directory, which is also where
    // InviaFiles looks when its folder is empty.
    if (!c.isEmpty() && !c.endsWith(QLatin1Char('/')) && !c.endsWith(QLatin1Char('\\')))
        c += QLatin1Char('/');
    return c;
}

} // namespace

QString Conteggio(int n)
{
    // The locale is fixed to Italian, so the summary reads the same whatever the language of the
    // workstation.
    return QLocale(QLocale::Italian, QLocale::Italy).toString(n);
}

TImpostazioniEmail TImpostazioniEmail::Leggi(core::TTabXForm& c)
{
    TImpostazioniEmail e;
    e.Server = c.ValoreTabX(QStringLiteral("Smtp")).trimmed();
    bool ok = false;
    const int porta = c.ValoreTabX(QStringLiteral("PortaSmtp")).trimmed().toInt(&ok);
    // Text that is not a number, an empty value, zero or a negative one leaves the default port 25
    // in place.
    if (ok && porta > 0)
        e.Porta = porta;
    // Account names and passwords are taken as stored, without trimming, because a space may be
    // part of them.
    e.Utente = c.ValoreTabX(QStringLiteral("NomeAccount"));
    e.Password = c.ValoreTabX(QStringLiteral("Password"));
    e.UtenteAuth = c.ValoreTabX(QStringLiteral("UserNameAuth"));
    e.PasswordAuth = c.ValoreTabX(QStringLiteral("PasswordAuth"));
    e.LeggiMittente(c);
    return e;
}

void TImpostazioniEmail::LeggiMittente(core::TTabXForm& c)
{
    DescrAccount = c.ValoreTabX(QStringLiteral("DescrAccount")).trimmed();
    Indirizzo = c.ValoreTabX(QStringLiteral("Indirizzo")).trimmed();
    Oggetto = c.ValoreTabX(QStringLiteral("OggettoDefault"));
}

QString TImpostazioniEmail::Mittente() const
{
    // Without a description the bare address is the sender; otherwise the form is description,
    // space, address in angle brackets. InviaEmail uses this one string both for the message
    // header and for the SMTP send.
    return DescrAccount.isEmpty()
               ? Indirizzo
               : DescrAccount + QStringLiteral(" <") + Indirizzo + QLatin1Char('>');
}

QString TImpostazioniEmail::Url() const
{
    return QStringLiteral("smtp://%1:%2").arg(Server).arg(Porta);
}

// The context is held by reference and must outlive this object. The line callback may be empty,
// in which case the summary lines are dropped.
TInvioRichiami::TInvioRichiami(core::TTabXForm& contesto, std::function<void(const QString&)> riga)
    : ctx_(contesto), riga_(std::move(riga))
{
}

// Defined here because the header only forward-declares os::Transfer, and destroying smtp_ needs
// the complete type.
TInvioRichiami::~TInvioRichiami() = default;

// Each recall that runs through the loop adds to one of Inviati, Falliti, NonDefiniti or Saltati,
// while DaVerificare rises together with NonDefiniti. Ten recalls with one lacking a number, six
// accepted, one refused and two unanswered give Saltati 1, Inviati 6, Falliti 1, NonDefiniti 2 and
// DaVerificare 2. A failed send does not stop the loop.
TConteggiInvio TInvioRichiami::InviaSMSGateway(const TParametriSMS& p,
                                               const QList<TRichiamoDaInviare>& richiami)
{
    TConteggiInvio c;
    TDatiInvio dati(ctx_);
    for (const TRichiamoDaInviare& r : richiami) {
        const QString testa = Intestazione(r);
        // One reading of the number decides whether it goes and what the gateway is given.
        const TNumeroSMS letto = LeggiNumeroSMS(r.NumCell);
        if (letto.Pulito.isEmpty()) {
            ++c.Saltati;
            Riga(testa + QStringLiteral("numero di cellulare mancante, non inviato"));
            continue;
        }
        if (!letto.Cellulare) {
            ++c.Saltati;
            Riga(testa + NonCellulare(r.NumCell));
            continue;
        }
        // Claimed after the number checks, so a recall that cannot be sent is not taken from other
        // operators, and before the request, so that two stations cannot both send it.
        std::unique_ptr<TPresaRichiamo> presa = dati.Prendi(r.Id);
        if (!presa->Presa()) {
            ++c.Saltati;
            Riga(testa + QStringLiteral("non inviato (") + presa->Motivo() + QLatin1Char(')'));
            continue;
        }
        // The gateway gets the cleaned number and the converted text, while the log row below
        // keeps the number and text as the recall holds them.
        const TRispostaSMS risposta = InvioSMSHttp(p, letto.Pulito, SenzaAccentoAcuto(r.Testo));
        QString messaggio;
        const TEsitoSMS esito = LeggiRisposta(risposta, messaggio);
        const QString frase = FraseEsito(esito, messaggio, false);
        Riga(testa + frase);
        const QString grezzo = TestoLogRisposta(risposta, frase);
        // The log row goes with the recall's new state, in one commit.
        try {
            // A log failure is reported and the flow goes on to the switch: the request has
            // already been made, so the recall's state still has to be settled from its outcome.
            presa->ScriviLog(p.Mittente, r.NumCell, r.Testo, grezzo);
        } catch (const db::Error& e) {
            Riga(QStringLiteral("Errore interno durante l'aggiornamento del log:\n") +
                 core::TestoErroreArchivio(e));
        }
        switch (esito) {
        case TEsitoSMS::Inviato:
            // Counted before the state is written. If Conferma fails, the SMS has gone all the
            // same, so it stays among the successes and the failure gets its own line.
            ++c.Inviati;
            try {
                presa->Conferma();
            } catch (const db::Error& e) {
                Riga(QStringLiteral("Errore interno durante l'aggiornamento del richiamo ID ") +
                     r.Id + QStringLiteral(":\n") + core::TestoErroreArchivio(e));
            }
            break;
        case TEsitoSMS::SenzaRisposta:
        case TEsitoSMS::NonRiconosciuto:
            // The gateway took the request and may have sent it: never sent again without the
            // user's word.
            ++c.NonDefiniti;
            ++c.DaVerificare;
            try {
                presa->SenzaEsito();
            } catch (const db::Error& e) {
                Riga(QStringLiteral("Errore interno durante l'aggiornamento del log:\n") +
                     core::TestoErroreArchivio(e));
            }
            break;
        case TEsitoSMS::Fallito:
            // Refused, or never reached the gateway: surely not sent.
            ++c.Falliti;
            presa->Rilascia();
            break;
        }
        // Asked after the switch, once the outcome has been written, since this is where a change
        // made meanwhile by another station shows up.
        if (presa->RisoltiAltrove() > 0)
            Riga(testa + RisoltoAltrove());
    }
    Riga(QStringLiteral("Invio SMS terminato"));
    Riga(QString());
    Riga(QStringLiteral("- Invii riusciti: ") + Conteggio(c.Inviati));
    Riga(QStringLiteral("- Invii falliti: ") + Conteggio(c.Falliti));
    Riga(QStringLiteral("- Invii dall'esito non definito: ") + Conteggio(c.NonDefiniti));
    if (c.Saltati > 0)
        Riga(QStringLiteral("- Richiami non inviati: ") + Conteggio(c.Saltati));
    if (c.DaVerificare > 0)
        Riga(QStringLiteral("- Richiami rimasti \"INVIO IN CORSO\" (esito non noto: verificare "
                            "se il fornitore ha ricevuto gli SMS): ") +
             Conteggio(c.DaVerificare));
    return c;
}

// Works one UTF-16 unit at a time, so the "&" of an entity it has just written is not escaped
// again. Codes up to 0xFF become their single ISO-8859-1 byte and higher ones a decimal reference:
// "é" (0xE9) is the byte E9, "€" (0x20AC) becomes "&#8364;". Control characters other than tab,
// line feed and carriage return are dropped.
QByteArray TestoXml(const QString& testo)
{
    QByteArray b;
    for (const QChar ch : testo) {
        const ushort u = ch.unicode();
        switch (u) {
        case '<':
            b += "&lt;";
            break;
        case '>':
            b += "&gt;";
            break;
        case '&':
            b += "&amp;";
            break;
        case '"':
            b += "&quot;";
            break;
        case '\'':
            b += "&apos;";
            break;
        default:
            if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
                break; // not allowed in XML 1.0
            if (u > 0xFF)
                b += "&#" + QByteArray::number(u) + ';';
            else
                b += static_cast<char>(u);
        }
    }
    return b;
}

QByteArray ListaXml(core::TTabXForm& c, const QList<TRichiamoDaInviare>& richiami)
{
    QByteArray x;
    // The declared encoding has to agree with the bytes TestoXml produces; changing one without
    // the other would garble accented letters.
    x += "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n";
    x += "<lista>\r\n";
    // Each recall gets a message element of its own with a single contact, because the text
    // differs from patient to patient. Numbers are not judged here: the caller must pass recalls
    // already filtered, as InviaFileSMS does.
    for (const TRichiamoDaInviare& r : richiami) {
        x += "<messaggio tipo=\"sms\" from=\"" +
             TestoXml(c.ValoreTabX(QStringLiteral("MittenteSMS"))) + "\">\r\n";
        x += "<oggetto>" + TestoXml(c.ValoreTabX(QStringLiteral("OggettoSMS"))) + "</oggetto>\r\n";
        x += "<testo>" + TestoXml(r.Testo) + "</testo>\r\n";
        x += "<contatti prefisso=\"" + TestoXml(c.ValoreTabX(QStringLiteral("PrefissoSMS"))) +
             "\" suffisso=\"" + TestoXml(c.ValoreTabX(QStringLiteral("SuffissoHostingSMS"))) +
             "\">\r\n";
        // The mobile as it was judged, without its country: the prefix above is put before it.
        x += "<contatto nome=\"" + TestoXml(r.NomeCliente) + "\">" +
             TestoXml(LeggiNumeroSMS(r.NumCell).Nazionale) + "</contatto>\r\n";
        x += "</contatti>\r\n";
        x += "</messaggio>\r\n";
    }
    x += "</lista>\r\n";
    return x;
}

void ScriviListaXml(const QString& file, const QByteArray& testo)
{
    // Swapped in whole: a file the disk could not take leaves the previous one as it was.
    QString errore;
    // InviaFileSMS does not catch this exception, so a failed write ends the batch before any
    // connection is opened.
    if (!os::writeAtomically(file, testo, &errore))
        throw core::ErroreUtente(QStringLiteral("Impossibile scrivere il file \"") + file +
                                 QStringLiteral("\":\n") + errore);
}

void GeneraXml(core::TTabXForm& c, const QString& file, const QList<TRichiamoDaInviare>& richiami)
{
    ScriviListaXml(file, ListaXml(c, richiami));
}

// Works in two passes around one claim. The first pass collects the ids whose number can go into
// the file, PrendiTutti claims them together and returns those obtained, and the second pass
// builds the final list in the order of the selection.
TEsitoFileSMS TInvioRichiami::InviaFileSMS(const QList<TRichiamoDaInviare>& richiami,
                                           QPlainTextEdit* memoStato)
{
    QList<TRichiamoDaInviare> daInviare;
    QStringList ids;
    for (const TRichiamoDaInviare& r : richiami) {
        // The same reading is made again in ListaXml for the contact, so the number judged here
        // and the one written in the file cannot differ.
        const TNumeroSMS letto = LeggiNumeroSMS(r.NumCell);
        if (letto.Pulito.isEmpty()) {
            Riga(Intestazione(r) + QStringLiteral("numero di cellulare mancante, non inviato"));
            continue;
        }
        if (!letto.Cellulare) {
            Riga(Intestazione(r) + NonCellulare(r.NumCell));
            continue;
        }
        // The file gives one prefix, the configured one, to its contacts: a number of another
        // country cannot be written there without that prefix going before it.
        if (letto.Estero) {
            Riga(Intestazione(r) + QStringLiteral("il numero \"") + r.NumCell +
                 QStringLiteral("\" è di un altro paese: il file dei richiami porta solo "
                                "cellulari italiani, non inviato"));
            continue;
        }
        ids << r.Id;
    }
    TDatiInvio dati(ctx_);
    QStringList presi;
    std::unique_ptr<TPresaRichiamo> presa = dati.PrendiTutti(ids, presi);
    for (const TRichiamoDaInviare& r : richiami) {
        if (presi.contains(r.Id))
            daInviare << r;
        else if (ids.contains(r.Id))
            Riga(Intestazione(r) +
                 QStringLiteral("non inviato (già inviato o in invio da parte di un altro "
                                "operatore)"));
    }
    // Stops before the file is written, so an empty list does not replace the previous lista.xml
    // or reach the server.
    if (daInviare.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Nessun richiamo da inviare"));
        return TEsitoFileSMS::NonInviato;
    }
    const QString cartella =
        Cartella(ctx_.ValoreMTabX(QStringLiteral("DirectoryEsportazioneSMS")));
    GeneraXml(ctx_, cartella + QStringLiteral("lista.xml"), daInviare);

    TNimWebForm web;
    web.Imposta(
        ctx_.ValoreTabX(QStringLiteral("UserFTP")), ctx_.ValoreTabX(QStringLiteral("PwdFTP")),
        ctx_.ValoreTabX(QStringLiteral("HostHttpFTP")), ctx_.ValoreTabX(QStringLiteral("HostFTP")),
        ctx_.ValoreTabX(QStringLiteral("PassivoFTP")) == QLatin1String("1"));
    const QString destinazione = ctx_.ValoreMTabX(QStringLiteral("DestinazFileSMS"));
    const bool connesso = web.Connetti(memoStato);
    // The chain stops at its first failure. CambiaDir must come before InviaFiles because it sets
    // the remote folder the upload goes to. The mask "Lista.xml" finds the "lista.xml" written
    // above because InviaFiles ignores case.
    const bool caricato = connesso && web.CambiaDir(destinazione, memoStato) &&
                          web.InviaFiles(cartella, QStringLiteral("Lista.xml"), memoStato);
    const QString erroreCarico = web.UltimoErrore();
    // Runs whatever the outcome of the steps above, and before any box is shown, so the FTP
    // connection is not kept open while the user reads.
    web.Disconnetti(memoStato);
    // No box here: Connetti has already warned the user.
    if (!connesso)
        return TEsitoFileSMS::NonInviato;
    if (!caricato) {
        // The transfer's own words go to the status lines and the technical log.
        if (memoStato && !erroreCarico.isEmpty())
            memoStato->appendPlainText(erroreCarico);
        core::RegistraDettaglioTecnico(QStringLiteral("Invio file SMS: ") + erroreCarico);
        ui::prompts().error(
            QStringLiteral("Errore durante il trasferimento del file dei richiami: il file non "
                           "è stato caricato sul server FTP.\n\nI richiami non sono stati "
                           "segnalati."));
        return TEsitoFileSMS::NonInviato;
    }
    QString erroreAcq;
    // Asked for after a complete upload, since the page makes the server take in the file that was
    // just put there.
    if (!web.EseguiPhp(ctx_.ValoreMTabX(QStringLiteral("AcqFileSMS")), &erroreAcq)) {
        core::RegistraDettaglioTecnico(QStringLiteral("Acquisizione file SMS: ") + erroreAcq);
        const QString errore =
            QStringLiteral("Errore durante la richiesta di acquisizione del file dei richiami: ") +
            web.UltimoMotivo() + QStringLiteral(".\n\n");
        // A request that surely had no effect allows a new send. An uncertain one must not,
        // because repeating it could message the same patients twice.
        if (!web.UltimaRichiestaIncerta()) {
            ui::prompts().error(errore + QStringLiteral("I richiami non sono stati segnalati."));
            return TEsitoFileSMS::NonInviato;
        }
        // The server had the file and the request: it may have taken the recalls in.
        try {
            presa->SenzaEsito();
        } catch (const db::Error&) {
            // Left under way all the same: the claim was committed before the upload.
        }
        for (const TRichiamoDaInviare& r : daInviare)
            Riga(Intestazione(r) + QStringLiteral("esito non noto, rimasto \"INVIO IN CORSO\""));
        ui::prompts().error(
            errore +
            QStringLiteral("Il server potrebbe aver acquisito il file: i richiami restano "
                           "\"INVIO IN CORSO\". Verificare se il fornitore ha ricevuto "
                           "il file dei richiami, poi indicarlo con un doppio click su "
                           "ciascun richiamo nell'anteprima."));
        return TEsitoFileSMS::DaVerificare;
    }
    try {
        presa->Conferma();
    } catch (const db::Error& e) {
        ui::prompts().error(
            QStringLiteral("Errore interno durante il settaggio dello status dei richiami:\n") +
            core::TestoErroreArchivio(e));
        // The server accepted the request but the new state could not be recorded, so the caller
        // is told to have it checked instead of being told it was sent.
        return TEsitoFileSMS::DaVerificare;
    }
    for (const TRichiamoDaInviare& r : daInviare)
        Riga(Intestazione(r) + QStringLiteral("inviato nel file dei richiami"));
    return TEsitoFileSMS::Inviato;
}

// Tries the server and, if it answers, prepares a second connection in smtp_ with the same
// credentials and timeouts. On failure smtp_ stays empty, so a later InviaEmail tries again from
// the start.
bool TInvioRichiami::ConnettiSMTP(const TImpostazioniEmail& e)
{
    // The server is tried on a connection of its own: the messages go on a fresh one.
    auto prepara = [&e](os::Transfer& t) {
        // The authentication pair replaces the account pair as a whole: a user given there brings
        // its own password, even an empty one.
        if (!e.UtenteAuth.isEmpty())
            t.setCredentials(e.UtenteAuth, e.PasswordAuth);
        else
            t.setCredentials(e.Utente, e.Password);
        t.setTimeouts(TNimWebForm::kAttesaWatchdog, 120);
    };
    // Any earlier connection goes first, so old settings cannot survive a failed attempt.
    smtp_.reset();
    bool raggiunto = false;
    // An empty server name counts as unreachable without touching the network.
    if (!e.Server.isEmpty()) {
        os::Transfer prova(AttesaInvio);
        prepara(prova);
        raggiunto = prova.smtpReach(e.Url()).ok;
    }
    if (raggiunto) {
        smtp_ = std::make_unique<os::Transfer>(AttesaInvio);
        prepara(*smtp_);
    }
    if (!raggiunto) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: Impossibile connettersi al server SMTP ") + e.Server);
        return false;
    }
    return true;
}

// The settings come by value, so rereading the sender below does not change the caller's copy.
// When false is returned, inviate still holds the number of messages sent and recorded before the
// stop.
bool TInvioRichiami::InviaEmail(TImpostazioniEmail e, const QList<TRichiamoDaInviare>& richiami,
                                int& inviate)
{
    inviate = 0;
    if (!smtp_ && !ConnettiSMTP(e))
        return false;
    // Drops the connection on every way out from here, exceptions included. It holds a reference
    // to smtp_ itself, so afterwards the member is empty and the next call has to connect again.
    struct Chiudi
    {
        std::unique_ptr<os::Transfer>& t;
        ~Chiudi() { t.reset(); }
    } chiudi{smtp_};
    e.LeggiMittente(ctx_);
    const QString mittente = e.Mittente();
    TDatiInvio dati(ctx_);
    for (const TRichiamoDaInviare& r : richiami) {
        const QStringList a = Indirizzi(r.Email);
        if (a.isEmpty()) {
            Riga(Intestazione(r) + QStringLiteral("indirizzo e-mail mancante, non inviato"));
            continue;
        }
        // The address check comes first, so a recall without an address is not claimed.
        std::unique_ptr<TPresaRichiamo> presa = dati.Prendi(r.Id);
        if (!presa->Presa()) {
            Riga(Intestazione(r) + QStringLiteral("non inviato (") + presa->Motivo() +
                 QLatin1Char(')'));
            continue;
        }
        // The patient reads the apostrophes the text was typed with.
        const QByteArray messaggio =
            os::plainTextMail(mittente, a, e.Oggetto, SenzaAccentoAcuto(r.Testo));
        const os::TransferResult inviata = smtp_->smtpSend(e.Url(), mittente, a, messaggio);
        if (!inviata.ok) {
            const QString errore =
                QStringLiteral("Attenzione: Errore durante l'invio dell'e-mail per il richiamo ") +
                r.Id;
            core::RegistraDettaglioTecnico(QStringLiteral("Invio e-mail del richiamo ") + r.Id +
                                           QStringLiteral(": ") + inviata.error);
            // The message went after DATA and no refusal came back: the server may have it.
            if (inviata.uploaded > 0 && inviata.code < 400) {
                try {
                    presa->SenzaEsito();
                } catch (const db::Error&) {
                    // Left under way all the same: the claim was committed before the send.
                }
                Riga(Intestazione(r) +
                     QStringLiteral("esito non noto, rimasto \"INVIO IN CORSO\""));
                ui::prompts().error(
                    errore + QStringLiteral(
                                 ": il server di posta ha ricevuto il messaggio ma non ne ha "
                                 "confermato l'invio.\n\nIl richiamo resta \"INVIO IN CORSO\". "
                                 "Verificare se il fornitore ha ricevuto l'e-mail, poi indicarlo "
                                 "con un doppio click sul richiamo nell'anteprima."));
                return false;
            }
            // The message surely was not accepted, so the claim is given back before the box is
            // shown and the recall does not stay blocked while the box is open.
            presa->Rilascia();
            ui::prompts().error(errore);
            return false;
        }
        // The message has gone by now. If this write fails the loop stops, because the following
        // sends could not be relied on to be recorded either.
        try {
            presa->Conferma();
        } catch (const db::Error&) {
            ui::prompts().error(
                QStringLiteral("Errore interno durante il settaggio dello status dei richiami"));
            return false;
        }
        // Raised after Conferma, so it counts messages both sent and recorded.
        ++inviate;
        Riga(Intestazione(r) + QStringLiteral("e-mail inviata"));
        if (presa->RisoltiAltrove() > 0)
            Riga(Intestazione(r) + RisoltoAltrove());
    }
    return true;
}

} // namespace recalls
