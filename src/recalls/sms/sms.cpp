/*
 * Turns a template, a phone number and the configured settings into one SMS request to the
 * gateway, and turns the gateway's answer into an outcome, a sentence and a log entry.
 * LeggiParametriSMS must succeed first, because the send relies on the settings it completes.
 * InvioSMSHttp only carries the request and reports what happened on the line; LeggiRisposta
 * decides what that means, and FraseEsito and TestoLogRisposta put it into words. Phone numbers
 * are judged as the user wrote them, before any digit is dropped. One distinction runs through the
 * outcomes: a text that surely did not go, and one the gateway may have taken.
 */
#include "recalls/sms/sms.h"

#include "core/context/tabx_form.h"
#include "core/errori/errore_utente.h"
#include "core/errori/guardia.h"
#include "core/text/date_utente.h"
#include "core/text/stringhe.h"
#include "platform/db/db.h"
#include "platform/os/http_post.h"
#include "platform/os/transfer.h"
#include "platform/ui/prompts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace recalls {

namespace {

// The acute accent U+00B4 stands in texts where an apostrophe is meant; SenzaAccentoAcuto puts the
// plain apostrophe back.
const QChar kAccento(0x00B4);

// Compares with the ASCII digits on purpose: QChar::isDigit also accepts the digits of other
// scripts.
QString SoloCifre(const QString& testo)
{
    QString r;
    for (const QChar c : testo)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r += c;
    return r;
}

// Appends the line of one request to "log_sms.txt"; warns when the file cannot be written.
void ScriviRigaLog(const TParametriSMS& p, const QString& riga)
{
    // No separator is added here, because LeggiParametriSMS has already ended the folder with one.
    const QString nome = p.PercorsoCurl + QStringLiteral("log_sms.txt");
    QFile f(nome);
    const QString testo =
        QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss.zzz")) +
        QStringLiteral("\t\t") + riga + QStringLiteral("\r\n");
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        const QByteArray dati = testo.toUtf8();
        // QFile buffers its writes, so a full disk may show only at the flush. A short write or a
        // failed flush ends in the warning below like a file that cannot be opened, and the send
        // goes on in either case.
        if (f.write(dati) == dati.size() && f.flush())
            return;
    }
    ui::prompts().warning(QStringLiteral("Errore durante l'aggiornamento di \"") +
                          QDir::toNativeSeparators(nome) + QStringLiteral("\"\r") +
                          f.errorString() + QStringLiteral("\r\rL'invio non verrà interrotto"));
}

// Encoding the value keeps its own "&", "=" and "+" from being read as part of the form: "A&B"
// under the name text becomes "text=A%26B". The name is written as it is, so it must be plain
// ASCII.
QByteArray Campo(const char* nome, const QString& valore)
{
    return QByteArray(nome) + '=' + QUrl::toPercentEncoding(valore);
}

} // namespace

QString SenzaAccentoAcuto(QString testo)
{
    return testo.replace(kAccento, QLatin1Char('\''));
}

// The words NOMEVISITA, NOMEPROFESSIONISTA and RAGSOC in the configured template are replaced
// wherever they occur, in capitals only. Without a template the result is empty, which tells the
// caller that there is no text to propose.
QString ComponiTestoRichiami(core::TTabXForm& contesto, const QString& servizio,
                             const QString& professionista, const QString& paziente)
{
    QString t = contesto.ValoreMTabX(QStringLiteral("TestoRichiamiSMS"));
    if (t.isEmpty())
        return t;
    t.replace(QStringLiteral("NOMEVISITA"), servizio);
    t.replace(QStringLiteral("NOMEPROFESSIONISTA"), professionista);
    t.replace(QStringLiteral("RAGSOC"), paziente);
    return t;
}

QString ComponiTestoSMS(core::TTabXForm& contesto, const QString& data, const QString& ora,
                        const QString& paziente)
{
    QString t = contesto.ValoreMTabX(QStringLiteral("TestoSMS"));
    if (t.isEmpty())
        return t;
    // The hour is checked only once there is a template to fill; an unreadable one throws
    // ErroreUtente, quoting what was given. A valid one is always written with two digits, so nine
    // o'clock appears as "09:00".
    const core::OraLetta o = core::LeggiOra(ora);
    if (!o.ok())
        throw core::ErroreUtente(QStringLiteral("'") + ora +
                                 QStringLiteral("' non è un orario valido"));
    t.replace(QStringLiteral("RAGSOC"), paziente);
    t.replace(QStringLiteral("DATAAPPUNTAMENTO"), data);
    t.replace(QStringLiteral("ORAAPPUNTAMENTO"), o.ora.toString(QStringLiteral("hh:mm")));
    return SenzaAccentoAcuto(t);
}

// The country prefix is kept as bare digits: "+39" gives "39".
QString PuliziaPrefissoCell(const QString& prefisso)
{
    return SoloCifre(prefisso);
}

// Gives the number with its country and without "+". With prefix "39", "+447911123456" becomes
// "447911123456" and "393331234567" stays as it is, since "3331234567" remains after the prefix.
// "3931234567" is instead a ten-digit mobile that merely begins with 39: only eight digits would
// remain, so the prefix is added, giving "393931234567".
QString DestinatarioSMS(const QString& prefisso, const QString& numeroPulito)
{
    if (numeroPulito.startsWith(QLatin1Char('+')))
        return numeroPulito.mid(1);
    // An Italian mobile number has nine or ten digits and begins with 3.
    if (!prefisso.isEmpty() && numeroPulito.startsWith(prefisso)) {
        const QString resto = numeroPulito.mid(prefisso.size());
        if (resto.size() >= 9 && resto.startsWith(QLatin1Char('3')))
            return numeroPulito;
    }
    return prefisso + numeroPulito;
}

namespace {
bool CellulareItaliano(const QString& cifre)
{
    return (cifre.size() == 9 || cifre.size() == 10) && cifre.startsWith(QLatin1Char('3'));
}

// The number as written: "+" (only before the digits) and the digits, blanks and "-./()"
// aside; `estraneo` tells whether it held anything else, left out. `zeroTraParentesi` is where
// in `cifre` the 0 of the first "(0)" stands, a bracket holding that digit alone; -1 if none.
struct NumeroScritto
{
    QString cifre;
    bool estraneo = false;
    qsizetype zeroTraParentesi = -1;

    // Walks the number once, character by character. "+44 (0)7911 123456" gives "+4407911123456"
    // in `cifre` and 3 in `zeroTraParentesi`. A bracket holding anything other than a lone 0 has
    // no special meaning: its digits are read like the rest, so "(0039)" gives "0039".
    explicit NumeroScritto(const QString& numero)
    {
        const QString t = numero.trimmed();
        for (qsizetype i = 0; i < t.size(); ++i) {
            const QChar c = t.at(i);
            if (c == QLatin1Char('(') && zeroTraParentesi < 0) {
                const qsizetype chiusa = SoloZero(t, i + 1);
                if (chiusa >= 0) {
                    // The position is taken before the 0 is appended, so it is the index of that
                    // 0. Only the first "(0)" is recorded.
                    zeroTraParentesi = cifre.size();
                    cifre += QLatin1Char('0');
                    // Moves to the closing bracket; the loop's own step then goes past it.
                    i = chiusa;
                    continue;
                }
            }
            // isDigit alone would let in digits of other scripts, hence the limit to ASCII. Those,
            // letters, and a "+" that is not the first thing kept all end up as `estraneo`.
            if (c.isDigit() && c.unicode() < 128)
                cifre += c;
            else if (c == QLatin1Char('+') && cifre.isEmpty())
                cifre += c;
            else if (!c.isSpace() && !QStringLiteral("-./()").contains(c))
                estraneo = true;
        }
    }

private:
    // The position of the ")" closing a bracket that from `da` on holds a lone 0 between blanks;
    // -1 when it holds anything else.
    static qsizetype SoloZero(const QString& t, qsizetype da)
    {
        // Accepts "(0)" and "( 0 )". An empty bracket, "(00)" and a bracket never closed all give
        // -1.
        bool zero = false;
        for (qsizetype i = da; i < t.size(); ++i) {
            const QChar c = t.at(i);
            if (c == QLatin1Char(')'))
                return zero ? i : -1;
            if (c == QLatin1Char('0') && !zero)
                zero = true;
            else if (!c.isSpace())
                return -1;
        }
        return -1;
    }
};

// The digits after the international mark ("+" or "00") of a number written with its country,
// without the trunk 0 written "(0)" right after a country other than Italy's ("+44 (0)7911 ..."
// is dialled from abroad as 44 7911 ...). An Italian number keeps its 0, which belongs to it:
// "+39 (0)35 ..." stays the landline it is.
QString CifreDopoIlPaese(const NumeroScritto& scritto, qsizetype segno)
{
    // `segno` is the length of the mark, 1 for "+" and 2 for "00", and taking it away makes the
    // recorded position relative to the country's digits. For "+44 (0)7911 123456" that is 3 - 1 =
    // 2, and removing that 0 from "4407911123456" leaves "447911123456".
    QString paese = scritto.cifre.mid(segno);
    const qsizetype zero = scritto.zeroTraParentesi - segno;
    // Country codes have one to three digits, so a trunk 0 can only stand at index 1 to 3. With no
    // "(0)" the recorded -1 gives a negative index, which fails the same test.
    if (zero >= 1 && zero <= 3 && !paese.startsWith(QLatin1Char('0')) &&
        !paese.startsWith(QLatin1String("39")))
        paese.remove(zero, 1);
    return paese;
}
} // namespace

TNumeroSMS LeggiNumeroSMS(const QString& numero)
{
    // Read once, before anything is dropped: "035 2345678" is a landline of Bergamo, not the
    // mobile "35 2345678", and "(0039) 333 ..." is the country 39 however it is spaced.
    const NumeroScritto scritto(numero);
    const QString& n = scritto.cifre;
    TNumeroSMS l;
    QString paese; // the country and the number after "+" or "00"
    // The double zero has to be recognised before the single one tested further down, or "0039 333
    // ..." would be taken for a landline.
    const bool conPaese = n.startsWith(QLatin1Char('+')) || n.startsWith(QLatin1String("00"));
    if (conPaese) {
        paese = CifreDopoIlPaese(scritto, n.startsWith(QLatin1Char('+')) ? 1 : 2);
        // A "+" with nothing after it leaves Pulito empty.
        if (!paese.isEmpty())
            l.Pulito = QLatin1Char('+') + paese;
        // "+39 333 1234567" gives Pulito "+393331234567" and Nazionale "3331234567". A landline
        // written with 39 gets its Pulito but no Nazionale, so it does not count as a mobile.
        if (paese.startsWith(QLatin1String("39"))) {
            if (CellulareItaliano(paese.mid(2)))
                l.Nazionale = paese.mid(2);
        } else {
            // Another country keeps its own rules: a believable length is all that is asked.
            l.Estero =
                !paese.startsWith(QLatin1Char('0')) && paese.size() >= 8 && paese.size() <= 15;
        }
    } else if (n.startsWith(QLatin1Char('0'))) {
        l.Pulito = n.mid(1); // an Italian landline (or a mobile written with a 0 before it)
    } else if (CellulareItaliano(n)) {
        // The plain mobile is tested before the leading 39. "3931234567" is therefore a ten-digit
        // mobile, not the country 39 followed by eight digits.
        l.Pulito = l.Nazionale = n;
    } else if (n.startsWith(QLatin1String("39")) && CellulareItaliano(n.mid(2))) {
        // Here 39 is the country written without its mark: "393331234567" is too long for a
        // mobile, but "3331234567" after the 39 is one. The "+" is added so that DestinatarioSMS
        // does not put the prefix on again.
        l.Pulito = QLatin1Char('+') + n;
        l.Nazionale = n.mid(2);
    } else {
        l.Pulito = n;
    }
    // Anything beyond digits and the usual separators makes the number unfit for an SMS, even when
    // a mobile can be read in it: "333 1234567 casa" keeps its Pulito but is not a mobile.
    if (scritto.estraneo) {
        l.Estero = false;
        l.Nazionale.clear();
    }
    // Derived last, after the clearing above, so it cannot disagree with the two fields it sums
    // up.
    l.Cellulare = l.Estero || !l.Nazionale.isEmpty();
    return l;
}

QString PuliziaNumeroCell(const QString& numero)
{
    return LeggiNumeroSMS(numero).Pulito;
}

// Pass the number as the user wrote it, not what PuliziaNumeroCell returned. "035 2345678" is
// cleaned to "352345678", which on its own looks like a nine-digit mobile and would be accepted.
bool NumeroCellulareSMS(const QString& numero)
{
    return LeggiNumeroSMS(numero).Cellulare;
}

QString AvvisoNonCellulare(const QString& numero)
{
    QString avviso = QStringLiteral("Il numero \"") + numero +
                     QStringLiteral("\" non è un numero di cellulare: specificare un cellulare "
                                    "per il richiamo via SMS");
    // The hint about the leading 0 is given only when that 0 can be the reason. "00" introduces a
    // country, and with foreign characters in the number removing the 0 would not be enough.
    const NumeroScritto n(numero);
    if (!n.estraneo && n.cifre.startsWith(QLatin1Char('0')) &&
        !n.cifre.startsWith(QLatin1String("00")))
        avviso += QStringLiteral(" (un numero che inizia con 0 è un telefono fisso: un cellulare "
                                 "si scrive senza lo 0 iniziale)");
    return avviso;
}

// Stops at the first setting that is missing and puts its reason in `errore`. After a false `p` is
// only partly filled and must not be used for a send. `errore` is not touched on success, so the
// return value is what to test.
bool LeggiParametriSMS(core::TTabXForm& c, TParametriSMS& p, QString& errore)
{
    // Starts from an empty set, so nothing from an earlier reading survives.
    p = TParametriSMS{};
    p.PercorsoCurl = c.ValoreTabX(QStringLiteral("PercorsoCurlSMS"));
    if (!p.PercorsoCurl.isEmpty() && !p.PercorsoCurl.endsWith(QLatin1Char('\\')) &&
        !p.PercorsoCurl.endsWith(QLatin1Char('/')))
        p.PercorsoCurl += QLatin1Char('/');
    p.AbilitaLog = c.ValoreTabX(QStringLiteral("AbilitaLogTxtSMS")) == QLatin1String("1");
    // The request goes out from here: the folder only holds the command log.
    if (p.AbilitaLog && (p.PercorsoCurl.isEmpty() || !QFileInfo(p.PercorsoCurl).isDir())) {
        errore = QStringLiteral("Non trovato il percorso di \"curl.exe\"");
        return false;
    }
    p.AuthKey = c.ValoreTabX(QStringLiteral("AuthKeySMS"));
    if (p.AuthKey.isEmpty()) {
        errore = QStringLiteral("Manca la configurazione di Auth Key");
        return false;
    }
    p.AuthSecret = c.ValoreTabX(QStringLiteral("AuthSecretSMS"));
    if (p.AuthSecret.isEmpty()) {
        errore = QStringLiteral("Manca la configurazione di Auth Secret");
        return false;
    }
    p.Mittente = SenzaAccentoAcuto(c.ValoreTabX(QStringLiteral("NomeMittenteSMS")));
    if (p.Mittente.isEmpty()) {
        errore = QStringLiteral("Manca la configurazione di Mittente");
        return false;
    }
    // The prefix is tested after cleaning, so a setting without a single digit counts as missing.
    p.Prefisso = PuliziaPrefissoCell(c.ValoreTabX(QStringLiteral("PrefissoSMS")));
    if (p.Prefisso.isEmpty()) {
        errore = QStringLiteral("Manca la configurazione di Prefisso");
        return false;
    }
    p.Indirizzo = c.ValoreTabX(QStringLiteral("IndirizzoGatewaySMS")).trimmed();
    if (p.Indirizzo.isEmpty())
        p.Indirizzo = kIndirizzoGatewayPredefinito;
    // InvioSMSHttp appends a path that begins with "/", so the final slashes are removed, however
    // many there are.
    while (p.Indirizzo.endsWith(QLatin1Char('/')))
        p.Indirizzo.chop(1);
    bool ok = false;
    // A blank, non-numeric, zero or negative wait falls back to the default and is not reported as
    // an error.
    const int attesa = c.ValoreTabX(QStringLiteral("AttesaGatewaySMS")).trimmed().toInt(&ok);
    p.Attesa = ok && attesa > 0 ? attesa : kAttesaPredefinita;
    return true;
}

namespace {
// Added where the gateway may have taken the text, so that the user checks before sending it a
// second time.
const QString kVerifica = QStringLiteral(": verificare se l'SMS è stato inviato");

// Zero or a negative wait gives an empty string, so the sentence simply ends without a duration.
QString Entro(int secondi)
{
    if (secondi == 1)
        return QStringLiteral(" entro 1 secondo");
    return secondi > 1 ? QStringLiteral(" entro %1 secondi").arg(secondi) : QString();
}
} // namespace

// The order of the tests decides the outcome: first what happened to the request, then the
// gateway's own error, then the HTTP status, and last whether the answer can be read. `messaggio`
// is left empty when there is nothing to add, which FraseEsito relies on.
TEsitoSMS LeggiRisposta(const TRispostaSMS& r, QString& messaggio)
{
    messaggio.clear();
    if (r.Rifiutata) {
        messaggio = QStringLiteral("un altro invio è in corso");
        return TEsitoSMS::Fallito;
    }
    // Nothing left this machine, so the outcome is a definite failure and sending again cannot
    // double the text.
    if (r.Stato == 0 && !r.Partita) {
        messaggio = QStringLiteral("impossibile raggiungere il gateway SMS");
        return TEsitoSMS::Fallito;
    }
    if (r.Stato == 0) {
        // The gateway may have taken the request: only its own records can tell.
        if (r.Scaduta)
            messaggio = QStringLiteral("nessuna risposta dal gateway") + Entro(r.Attesa);
        else if (r.Illeggibile)
            messaggio = QStringLiteral("il gateway ha risposto in modo non leggibile");
        else if (r.Interrotta)
            messaggio = QStringLiteral("il gateway ha chiuso la connessione senza rispondere");
        else
            messaggio = QStringLiteral("nessuna risposta dal gateway");
        messaggio += kVerifica;
        return TEsitoSMS::SenzaRisposta;
    }
    // A partial answer is not parsed at all: neither a success nor an error is read from half a
    // JSON text.
    const bool intera = r.Completa && !r.Troncata;
    QJsonParseError errore{};
    const QJsonDocument d = intera ? QJsonDocument::fromJson(r.Corpo, &errore) : QJsonDocument();
    const bool oggetto = intera && errore.error == QJsonParseError::NoError && d.isObject();
    const bool statoBuono = r.Stato >= 200 && r.Stato < 300;
    // The gateway's own error comes before the status. A 200 that carries errorMsg is a failure,
    // and a 502 that carries it is a definite failure too, not a doubtful one, because the gateway
    // did answer.
    if (oggetto && d.object().contains(QStringLiteral("errorMsg"))) {
        // A JSON document can hold only an object or an array at its top, so a value that is not a
        // string is wrapped in an array and the two brackets are cut off: 42 is written as "[42]"
        // and shown as "42".
        const QJsonValue v = d.object().value(QStringLiteral("errorMsg"));
        // A value that is not a text is shown as the JSON writes it.
        messaggio =
            v.isString()
                ? v.toString()
                : QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact))
                      .mid(1)
                      .chopped(1);
        return TEsitoSMS::Fallito;
    }
    // An intermediary that could not get the gateway's answer: the gateway may have the text.
    if (r.Stato == 502 || r.Stato == 504) {
        messaggio =
            QStringLiteral("il gateway non ha dato risposta (HTTP %1)").arg(r.Stato) + kVerifica;
        return TEsitoSMS::SenzaRisposta;
    }
    // A refusal of the server (authentication, internal error) is never a send, nor is a
    // redirect: the text was given to this gateway, not to the one it points at.
    if (r.Stato >= 300) {
        messaggio = QStringLiteral("HTTP %1").arg(r.Stato);
        if (r.Stato < 400)
            messaggio += QStringLiteral(" (reindirizzamento non seguito)");
        return TEsitoSMS::Fallito;
    }
    // Success needs all of it: a 2xx status, a whole answer, a JSON object, and no errorMsg in it.
    // An empty object is enough.
    if (oggetto && statoBuono)
        return TEsitoSMS::Inviato;
    // An answer that came and cannot be read: said as it is, and why when it is not whole.
    if (r.Troncata)
        messaggio = QStringLiteral("risposta del gateway oltre %1 kB, non letta")
                        .arg(os::kMaxRicevuti / 1024);
    else if (r.Scaduta)
        messaggio = QStringLiteral("risposta del gateway non completata") + Entro(r.Attesa);
    else if (!r.Completa)
        messaggio = QStringLiteral("risposta del gateway interrotta prima della fine");
    // A whole answer that is not an object gets here with no message, and FraseEsito then uses its
    // shorter sentence.
    return TEsitoSMS::NonRiconosciuto;
}

// `maiuscola` asks for a capital where the sentence stands on its own; it affects only the failed
// and the unanswered outcomes. The message should be the one LeggiRisposta gave with the same
// outcome.
QString FraseEsito(TEsitoSMS esito, const QString& messaggio, bool maiuscola)
{
    switch (esito) {
    case TEsitoSMS::Inviato:
        return QStringLiteral("invio effettuato");
    case TEsitoSMS::Fallito:
        return (maiuscola ? QStringLiteral("Invio fallito (\"")
                          : QStringLiteral("invio fallito (\"")) +
               messaggio + QStringLiteral("\")");
    case TEsitoSMS::SenzaRisposta:
        // The empty message is excluded first because at(0) needs at least one character.
        return maiuscola && !messaggio.isEmpty() ? messaggio.at(0).toUpper() + messaggio.mid(1)
                                                 : messaggio;
    case TEsitoSMS::NonRiconosciuto:
        break;
    }
    if (!messaggio.isEmpty())
        return QStringLiteral("Esito invio non riconosciuto (") + messaggio + QLatin1Char(')') +
               kVerifica;
    return QStringLiteral("Esito invio non riconosciuto");
}

// Chooses what is recorded of an answer: the sentence when no HTTP status came, the body for a
// 2xx, and otherwise the status followed by the body, such as "HTTP 401" and then the text
// received.
QString TestoLogRisposta(const TRispostaSMS& r, const QString& frase)
{
    if (r.Stato == 0)
        return frase;
    QString corpo = QString::fromUtf8(r.Corpo);
    // Decided before the cut, since afterwards the length no longer shows that anything was
    // removed. An answer already cut short on receipt is marked as well. The mark comes on top of
    // the kPrefissoLog characters.
    const bool tagliato = r.Troncata || corpo.size() > kPrefissoLog;
    if (corpo.size() > kPrefissoLog)
        corpo.truncate(kPrefissoLog);
    if (tagliato)
        corpo += QStringLiteral(" [... risposta troncata]");
    if (r.Stato >= 200 && r.Stato < 300)
        return corpo;
    const QString stato = QStringLiteral("HTTP %1").arg(r.Stato);
    return corpo.isEmpty() ? stato : stato + QLatin1Char(' ') + corpo;
}

bool InvioInCorso()
{
    return os::httpBusy();
}

// postForm receives this function to call while it waits, so the windows stay alive during a send.
// The user can therefore start other commands before the send returns, which is why InvioSMSHttp
// tests for a request under way and the recalls window refuses to close.
void AttesaInvio()
{
    core::PompaEventi();
}

// Makes one request and returns when it is over, without judging the answer. `numeroPulito` is
// expected in the form LeggiNumeroSMS leaves in Pulito, because DestinatarioSMS relies on its "+"
// to tell a number that already has its country.
TRispostaSMS InvioSMSHttp(const TParametriSMS& p, const QString& numeroPulito,
                          const QString& testo)
{
    TRispostaSMS r;
    // Refused before anything is logged or posted. Rifiutata is what lets LeggiRisposta report a
    // failure, not a gateway that did not answer.
    if (os::httpBusy()) {
        r.ErroreRete = QStringLiteral("Un altro invio è in corso");
        r.Rifiutata = true;
        return r;
    }
    const QString indirizzo = p.Indirizzo + QStringLiteral("/rest/api/sms/send");
    const QString destinatario = DestinatarioSMS(p.Prefisso, numeroPulito);
    // Written before the request goes, so the line is there however the send ends. The key appears
    // in it, while asterisks stand in the place of the secret.
    if (p.AbilitaLog)
        ScriviRigaLog(p, QStringLiteral("POST ") + indirizzo + QStringLiteral(" --user ") +
                             p.AuthKey + QStringLiteral(":******** -d \"from=") + p.Mittente +
                             QStringLiteral("\" -d \"to=") + destinatario +
                             QStringLiteral("\" -d \"text=") + testo + QStringLiteral("\" "));
    const QByteArray corpo =
        Campo("from", p.Mittente) + '&' + Campo("to", destinatario) + '&' + Campo("text", testo);
    const os::HttpReply h =
        os::postForm(indirizzo, p.AuthKey, p.AuthSecret, corpo, p.Attesa, AttesaInvio);
    r.Stato = h.status;
    r.Corpo = h.body;
    r.ErroreRete = h.error;
    r.Partita = h.sent;
    r.Rifiutata = h.refused;
    r.Troncata = h.tooLong;
    r.Scaduta = h.timedOut;
    r.Interrotta = h.cut;
    r.Illeggibile = h.garbled;
    r.Completa = h.complete;
    // The wait is carried along with the answer so that LeggiRisposta can name the seconds without
    // having the settings.
    r.Attesa = p.Attesa;
    // The transfer's own words are kept for support, never shown.
    if (!h.error.isEmpty())
        core::RegistraDettaglioTecnico(QStringLiteral("Gateway SMS ") + indirizzo +
                                       QStringLiteral(": ") + h.error);
    return r;
}

// Adds the row inside the caller's transaction and commits nothing, so the row stands or falls
// with the caller's other work. The key and the time are produced by the database, not by this
// machine's clock. The texts are bound as parameters, so quotes in them need no escaping in the
// statement.
void ScriviRigaLogSMS(db::Database& archivio, db::Transaction& t, const QString& procedura,
                      const QString& mittente, const QString& destinatario, const QString& testo,
                      const QString& esito)
{
    t.ensureStarted();
    db::Query q(archivio, t);
    q.setSql(QStringList{
        QStringLiteral("INSERT INTO LOGSMSINVIATI("), QStringLiteral("ID,"),
        QStringLiteral("DATAORA,"), QStringLiteral("PROCEDURA,"), QStringLiteral("MITTENTE,"),
        QStringLiteral("DESTINATARIO,"), QStringLiteral("TESTO,"), QStringLiteral("ESITO"),
        QStringLiteral(")"), QStringLiteral("VALUES("),
        QStringLiteral("GEN_ID(IDLOGSMSINVIATICOUNTER,1),"), QStringLiteral("CURRENT_TIMESTAMP,"),
        QStringLiteral(":PROCEDURA,:MITTENTE,:DESTINATARIO,:TESTO,:ESITO)")});
    q.setValue(QStringLiteral("PROCEDURA"), procedura);
    q.setValue(QStringLiteral("MITTENTE"), core::ConAccentoAcuto(mittente));
    q.setValue(QStringLiteral("DESTINATARIO"), destinatario);
    q.setValue(QStringLiteral("TESTO"), core::ConAccentoAcuto(testo));
    q.setValue(QStringLiteral("ESITO"), core::ConAccentoAcuto(esito));
    q.execute();
}

// The version that commits by itself, on the context's own transaction. commitRetaining also makes
// permanent whatever else is pending there; a caller whose changes must stay open should use
// ScriviRigaLogSMS with a transaction of its own.
void ScriviLogSMS(core::TTabXForm& c, const QString& procedura, const QString& mittente,
                  const QString& destinatario, const QString& testo, const QString& esito)
{
    db::Transaction& t = c.IBTransaction1;
    try {
        ScriviRigaLogSMS(c.IBDatabase1, t, procedura, mittente, destinatario, testo, esito);
        t.commitRetaining();
    } catch (const db::Error&) {
        // The error may come before the transaction has started, so it is rolled back only if
        // active. The error is then thrown again, so the caller learns that the send was not
        // logged.
        if (t.active())
            t.rollbackRetaining();
        throw;
    }
}

} // namespace recalls
