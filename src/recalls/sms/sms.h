#pragma once

// The SMS operations shared by the recalls and the client register: the suggested texts from
// the templates in TABX, the cleaning of mobile numbers, the gateway's parameters read from the
// settings, the send through the gateway over HTTP, the judgement of its reply and the row of
// LOGSMSINVIATI every send leaves behind.
//
// All settings are company-wide TABX rows, read afresh at every send:
//   TipoInvioSMS        "HTTP" selects the gateway
//   PercorsoCurlSMS     folder of the command log "log_sms.txt"
//   AuthKeySMS          gateway key (user of the basic authentication)
//   AuthSecretSMS       gateway secret (never written to the log or shown)
//   NomeMittenteSMS     sender name
//   PrefissoSMS         international prefix put before the numbers ("+39", "39")
//   AbilitaLogTxtSMS    "1" writes every request into "log_sms.txt"
//   IndirizzoGatewaySMS base address of the gateway (kIndirizzoGatewayPredefinito when empty)
//   AttesaGatewaySMS    seconds a request may take (kAttesaPredefinita when empty)
//   TestoRichiamiSMS, TestoSMS, SingoloSMS (MEMO) the templates

#include <QByteArray>
#include <QString>

namespace core {
class TTabXForm;
}
namespace db {
class Database;
class Transaction;
} // namespace db

namespace recalls {

inline const QString kIndirizzoGatewayPredefinito = QStringLiteral("https://sms.velmo.it");
constexpr int kAttesaPredefinita = 60;

// The gateway parameters of one send operation, filled just before sending.
struct TParametriSMS
{
    QString PercorsoCurl; // ends in the separator
    QString AuthKey;
    QString AuthSecret;
    QString Mittente; // acute accents turned back into apostrophes
    QString Prefisso; // digits only
    bool AbilitaLog = false;
    QString Indirizzo;               // base address of the gateway, without the trailing "/"
    int Attesa = kAttesaPredefinita; // seconds
};

// The recall text from "TestoRichiamiSMS": NOMEVISITA, NOMEPROFESSIONISTA and RAGSOC replaced
// (case-sensitive, in this order). Acute accents stay: the text is stored, not sent.
QString ComponiTestoRichiami(core::TTabXForm& contesto, const QString& servizio,
                             const QString& professionista, const QString& paziente);
// The appointment text from "TestoSMS": RAGSOC, DATAAPPUNTAMENTO and ORAAPPUNTAMENTO ("hh:mm")
// replaced and acute accents turned back into apostrophes. An hour that cannot be read throws
// core::ErroreUtente.
QString ComponiTestoSMS(core::TTabXForm& contesto, const QString& data, const QString& ora,
                        const QString& paziente);

// A number written by hand, read once: whether an SMS can go to it, what the gateway is given
// and what the batch file carries all come from this one reading. Blanks and "-./()" are only
// separators; "+" or "00" before the digits marks a number written with its country, and so
// does "39" before a whole Italian mobile. After a country other than Italy's a number keeps
// its own rules and needs only a believable length; the trunk 0 it may be written with in
// brackets right after its country ("+44 (0)7911 ...") is left out, as a caller from abroad
// leaves it out. An Italian number keeps it. A number beginning with a single 0 is a
// landline ("035 2345678", "06 5551234"), and so is "0333 1234567": a mobile written with a 0
// before it cannot be told from an area code beginning with 03.
struct TNumeroSMS
{
    bool Cellulare = false; // an SMS can go to it
    bool Estero = false;    // a mobile written with a country other than Italy's
    // Cleaned for the gateway: a number written with its country as "+" and the digits after
    // the mark ("0041 79 ..." gives "+4179..."); any other number as its digits, one leading
    // 0 dropped.
    QString Pulito;
    QString Nazionale; // an Italian mobile without its country ("3331234567"), else empty
};
TNumeroSMS LeggiNumeroSMS(const QString& numero);

// LeggiNumeroSMS(numero).Pulito.
QString PuliziaNumeroCell(const QString& numero);
// The digits of the prefix.
QString PuliziaPrefissoCell(const QString& prefisso);
// The number the gateway is given: a number carrying its own country as it is (without the
// "+"); otherwise the prefix followed by the cleaned number, unless the number already begins
// with the prefix followed by a whole mobile number (a number stored as "39 333 ...").
QString DestinatarioSMS(const QString& prefisso, const QString& numeroPulito);

// LeggiNumeroSMS(numero).Cellulare: whether an SMS can go to `numero`.
bool NumeroCellulareSMS(const QString& numero);
// The warning that names a number NumeroCellulareSMS refuses; for a number beginning with a
// single 0 it asks for the mobile without it.
QString AvvisoNonCellulare(const QString& numero);

// Replaces every apostrophe by the acute accent and back.
QString SenzaAccentoAcuto(QString testo);

// Fills the parameters from the settings and checks them; false with the message of the first
// check that failed (nothing may be sent then).
bool LeggiParametriSMS(core::TTabXForm& contesto, TParametriSMS& parametri, QString& errore);

// What came back from the gateway.
struct TRispostaSMS
{
    int Stato = 0;            // HTTP status; 0 when no answer came
    QByteArray Corpo;         // at most os::kMaxRicevuti bytes
    QString ErroreRete;       // why no answer came, in the transfer's words (technical log only)
    bool Partita = false;     // the request reached the gateway
    bool Troncata = false;    // the answer was longer than the bound and was cut there
    bool Rifiutata = false;   // not started: another send is waiting for the gateway
    int Attesa = 0;           // the seconds the answer was waited for
    bool Scaduta = false;     // the wait ran out before the answer, or its end, came
    bool Interrotta = false;  // the connection ended after the request, the answer not whole
    bool Illeggibile = false; // what came back is no HTTP answer
    bool Completa = false;    // the answer came whole
};

// Sent; failed (refused by the gateway, or never reached it: surely not sent); an answer that
// came and could not be read, whole or not; no answer at all to a request the gateway may have
// received. Only a failure puts a recall back to be sent: after the other two the gateway may
// have the message, and the recall stays under way until the user says.
enum class TEsitoSMS { Inviato, Fallito, NonRiconosciuto, SenzaRisposta };

// The judgement of a reply, made on the answer to the request itself (a redirect is not
// followed): a whole JSON object without "errorMsg" and a 2xx status is a send; a whole JSON
// object with "errorMsg" is a failure with that message; an error status (3xx or more) is a
// failure named by its status, except 502 and 504, an intermediary's word that the gateway
// behind it did not answer; a request that never reached the gateway is a failure saying so;
// a request left without any answer is SenzaRisposta, its message saying what happened (the
// wait ran out, the connection was closed, what came back could not be read); any other
// answer is undetermined, its message saying why when it did not come whole.
TEsitoSMS LeggiRisposta(const TRispostaSMS& risposta, QString& messaggio);
// "invio effettuato", "invio fallito (\"...\")" ("Invio fallito" with `maiuscola`), "Esito
// invio non riconosciuto" (followed by why the answer is not whole, and what to check), and for
// SenzaRisposta the message itself.
QString FraseEsito(TEsitoSMS esito, const QString& messaggio, bool maiuscola);
// What LOGSMSINVIATI keeps of a reply: its body (no more than kPrefissoLog characters, a cut
// one marked), preceded by the status when it is not 2xx; the outcome sentence when no answer
// came.
QString TestoLogRisposta(const TRispostaSMS& risposta, const QString& frase);
constexpr int kPrefissoLog = 4000;

// Sends one SMS: POST <Indirizzo>/rest/api/sms/send with basic authentication and the form
// fields from, to (DestinatarioSMS) and text, every value form-encoded. Returns when the
// gateway has answered or the wait is over; meanwhile the user interface keeps working, and a
// second send asked meanwhile is refused (empty reply). With AbilitaLog the request is written
// into "log_sms.txt" with the secret masked; a failure of that file is warned about and the
// send goes on.
TRispostaSMS InvioSMSHttp(const TParametriSMS& parametri, const QString& numeroPulito,
                          const QString& testo);
// True while a send is waiting for the gateway.
bool InvioInCorso();
// What every send of the recalls and of the single SMS does while it waits for its server: the
// events run through the commands' one step (core::PompaEventi), so the windows keep painting
// and a window's close is heard at once (the recalls window refuses it with its word; another
// keeps it until the send returns). No window hears the user's input meanwhile: a send has no
// stop of its own, and a search or a command opened from the window would hold the send until
// it closed. The step's answer that a close waits (the program's end) stops nothing: the request
// under way runs to its end and the batch goes on, each recall marked as its answer says.
void AttesaInvio();

// Writes the LOGSMSINVIATI row of one send (PROCEDURA "SMSMULTI" or "SMSSINGOLO") on the
// context's default transaction, committed retaining; sender, text and outcome are stored with
// the acute accent. Throws db::Error.
void ScriviLogSMS(core::TTabXForm& contesto, const QString& procedura, const QString& mittente,
                  const QString& destinatario, const QString& testo, const QString& esito);

// The same row written in `transazione`, left to the caller to commit. Throws db::Error.
void ScriviRigaLogSMS(db::Database& archivio, db::Transaction& transazione,
                      const QString& procedura, const QString& mittente,
                      const QString& destinatario, const QString& testo, const QString& esito);

} // namespace recalls
