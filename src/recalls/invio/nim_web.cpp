/*
 * Drives an FTP session and a few HTTP requests on top of os::Transfer, turning results into
 * status lines, user warnings and stored error texts. Imposta must come first, then Connetti, then
 * CambiaDir, which sets the remote folder that the later FTP calls build their addresses on. The
 * FTP calls share one transfer object, while each HTTP request makes its own. The stored error is
 * written on failure and not cleared on success, so it has meaning just after a call that failed.
 */
#include "recalls/invio/nim_web.h"

#include "platform/os/atomic_file.h"
#include "platform/os/transfer.h"
#include "platform/ui/prompts.h"
#include "recalls/sms/sms.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QUrl>

namespace recalls {

TNimWebForm::TNimWebForm(QObject* owner)
    : QObject(owner), t_(std::make_unique<os::Transfer>(AttesaInvio))
{
    setObjectName(QStringLiteral("NimWebForm"));
    // The callback captures this object, which owns the transfer, so the two end together.
    // Protocol lines land in whichever box was given last.
    t_->setLog([this](const QString& riga) { Riga(riga); });
}

TNimWebForm::~TNimWebForm() = default;

void TNimWebForm::Imposta(const QString& utente, const QString& password, const QString& hostHttp,
                          const QString& hostFtp, bool passivo)
{
    utente_ = utente;
    password_ = password;
    // Hosts are trimmed because they go straight into addresses; user and password are kept
    // exactly as given.
    hostHttp_ = hostHttp.trimmed();
    hostFtp_ = hostFtp.trimmed();
    t_->setCredentials(utente_, password_);
    t_->setPassive(passivo);
    t_->setTimeouts(kAttesaWatchdog, 120);
}

void TNimWebForm::Riga(const QString& testo)
{
    // Without a box the lines are dropped. Methods that take no box of their own, such as
    // EliminaFile, write to the one left by an earlier call.
    if (memo_)
        memo_->appendPlainText(testo);
}

// Encodes the path piece by piece, so the slashes between folders survive while spaces and
// reserved characters are escaped. "\invio\sms uno/" becomes "invio/sms%20uno/" after the host:
// the leading slash goes because one is added here, and the final one stays through the empty last
// piece.
QString TNimWebForm::Url(const QString& percorso) const
{
    QString p = percorso;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (p.startsWith(QLatin1Char('/')))
        p.remove(0, 1);
    QStringList pezzi;
    for (const QString& s : p.split(QLatin1Char('/')))
        pezzi << QString::fromLatin1(QUrl::toPercentEncoding(s));
    return QStringLiteral("ftp://") + hostFtp_ + QLatin1Char('/') + pezzi.join(QLatin1Char('/'));
}

QString TNimWebForm::Pagina(const QString& pagina) const
{
    QString p = pagina.trimmed();
    // A complete address is returned as it is, which is how a page on https can be configured;
    // other forms get plain http.
    if (p.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        p.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return p;
    // A page given by its path alone is asked of the web server's host.
    if (p.startsWith(QLatin1Char('/')))
        p = hostHttp_ + p;
    return QStringLiteral("http://") + p;
}

bool TNimWebForm::Connetti(QPlainTextEdit* memo)
{
    memo_ = memo;
    // A new session starts from the base folder; without this a folder from an earlier session
    // would still prefix the paths.
    cartella_.clear();
    Riga(QStringLiteral("Connessione in corso..."));
    const os::TransferResult r = t_->ftpReach(Url({}));
    connesso_ = r.ok;
    if (r.ok) {
        Riga(QStringLiteral("Connesso"));
        Riga(QStringLiteral("Connessione effettuata"));
        return true;
    }
    errore_ = r.error;
    Riga(QStringLiteral("Connessione assente"));
    if (r.timedOut)
        ui::prompts().warning(QStringLiteral("Il server Internet non risponde. Verificare la "
                                             "connessione Internet o riprovare in un secondo "
                                             "momento."));
    else
        ui::prompts().warning(QStringLiteral(
            "Connessione Internet non riuscita. Verificare i parametri e riprovare"));
    return false;
}

bool TNimWebForm::CambiaDir(const QString& cartella, QPlainTextEdit* memo)
{
    memo_ = memo;
    QString c = cartella.trimmed();
    c.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The final slash marks the path as a folder and lets InviaFiles append a file name directly:
    // "sms\in" is kept as "sms/in/", giving "sms/in/lista.xml".
    if (!c.isEmpty() && !c.endsWith(QLatin1Char('/')))
        c += QLatin1Char('/');
    const os::TransferResult r = t_->ftpReach(Url(c));
    if (!r.ok) {
        errore_ = r.error;
        Riga(QStringLiteral("ChangeDir failed"));
        return false;
    }
    // Stored once the server has accepted the folder, so after a failure the previous one stays
    // current.
    cartella_ = c;
    return true;
}

bool TNimWebForm::CreaDir(const QString& cartella, QPlainTextEdit* memo)
{
    memo_ = memo;
    // The name goes inside a raw FTP command, so it is not percent-encoded as paths in Url are.
    // The same holds for RMD and DELE below.
    const os::TransferResult r =
        t_->ftpCommands(Url(cartella_), {QStringLiteral("MKD ") + cartella});
    if (!r.ok) {
        errore_ = r.error;
        Riga(QStringLiteral("MakeDir failed"));
    }
    return r.ok;
}

// A failure shows in the status lines alone: there is no return value and the stored error is left
// unchanged. EliminaFile behaves the same way.
void TNimWebForm::EliminaDir(const QString& cartella)
{
    if (!t_->ftpCommands(Url(cartella_), {QStringLiteral("RMD ") + cartella}).ok)
        Riga(QStringLiteral("RemoveDir failed"));
}

void TNimWebForm::EliminaFile(const QString& nome)
{
    if (!t_->ftpCommands(Url(cartella_), {QStringLiteral("DELE ") + nome}).ok)
        Riga(QStringLiteral("Delete failed"));
}

void TNimWebForm::EliminaTuttiFile()
{
    QStringList nomi;
    if (!t_->ftpNames(Url(cartella_), nomi).ok) {
        Riga(QStringLiteral("List failed"));
        return;
    }
    // One name that cannot be deleted does not stop the others.
    for (const QString& n : nomi)
        EliminaFile(n);
}

// True when the folder could be listed and has no names in it. A failed listing also gives false,
// so false does not prove that files are there.
bool TNimWebForm::VerificaPresenzaFile()
{
    QStringList nomi;
    return t_->ftpNames(Url(cartella_), nomi).ok && nomi.isEmpty();
}

bool TNimWebForm::InviaFiles(const QString& cartella, const QString& maschera,
                             QPlainTextEdit* memo)
{
    memo_ = memo;
    const QDir dir(cartella.isEmpty() ? QStringLiteral(".") : cartella);
    // The mask matches without regard to case.
    QStringList trovati;
    // The converted pattern is anchored at both ends: "Lista.xml" matches "lista.xml" but not
    // "lista.xml.bak".
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(maschera),
                                QRegularExpression::CaseInsensitiveOption);
    for (const QString& n : dir.entryList(QDir::Files))
        if (re.match(n).hasMatch())
            trovati << n;
    if (trovati.isEmpty()) {
        errore_ = QStringLiteral("Nessun file \"%1\" in \"%2\"").arg(maschera, dir.path());
        Riga(QStringLiteral("Upload failed"));
        return false;
    }
    // A file that fails does not stop the rest, but makes the whole result false; the stored error
    // is then that of the last failure.
    bool tutti = true;
    for (const QString& n : trovati) {
        Riga(QStringLiteral("Trasferimento ") + n);
        QFile f(dir.filePath(n));
        if (!f.open(QIODevice::ReadOnly)) {
            errore_ = f.errorString();
            Riga(QStringLiteral("Upload failed"));
            tutti = false;
            continue;
        }
        // The remote file takes the name found on disk, not the spelling of the mask.
        const os::TransferResult r = t_->ftpUpload(Url(cartella_ + n), f.readAll());
        if (!r.ok) {
            errore_ = r.error;
            Riga(QStringLiteral("Upload failed"));
            tutti = false;
            continue;
        }
        Riga(QStringLiteral("Trasferimento ") + n + QStringLiteral(" effettuato"));
    }
    return tutti;
}

void TNimWebForm::Disconnetti(QPlainTextEdit* memo)
{
    memo_ = memo;
    // Does nothing on the network when no connection was made, so it can be called after a failed
    // Connetti or twice in a row.
    if (connesso_) {
        t_->close();
        Riga(QStringLiteral("Disconnected"));
    }
    connesso_ = false;
}

namespace {
// The order of the tests matters. An HTTP error or redirect is named first because it says more
// than the transport flags that may come with it: a 503 is reported by its number even if the
// connection was then cut.
QString Motivo(const os::TransferResult& r)
{
    if (r.code >= 300 && r.code < 400)
        return QStringLiteral("il server ha risposto con un reindirizzamento (HTTP %1), non "
                              "seguito")
            .arg(r.code);
    if (r.code >= 400)
        return QStringLiteral("il server ha risposto con l'errore HTTP %1").arg(r.code);
    if (r.noConnection)
        return QStringLiteral("il server non è raggiungibile");
    if (r.timedOut)
        return QStringLiteral("il server non ha risposto in tempo");
    if (r.tooLong)
        return QStringLiteral("la risposta del server è troppo lunga");
    if (r.garbled)
        return QStringLiteral("la risposta del server non è leggibile");
    // A status that came (2xx) followed by a connection closed before the end of the answer.
    if (r.cut && r.code != 0)
        return QStringLiteral("il server ha interrotto la risposta prima della fine");
    if (r.cut)
        return QStringLiteral("il server ha chiuso la connessione prima di rispondere");
    return QStringLiteral("la richiesta non è riuscita");
}

// A request that failed although the server may have acted on it: it left, and no answer of
// the server itself refused it (an error status other than an intermediary's 502 or 504).
bool Incerta(const os::TransferResult& r)
{
    if (r.ok || !r.sent)
        return false;
    // Code 0 means that no status arrived, and a 2xx that still failed means the answer was
    // damaged after the server had accepted the request. A 500 or a 302 is the server's own reply,
    // so those are certain failures.
    return r.code == 0 || (r.code >= 200 && r.code < 300) || r.code == 502 || r.code == 504;
}
} // namespace

bool TNimWebForm::EseguiPhp(const QString& pagina, QString* errore)
{
    // A separate transfer keeps the FTP credentials away from the web server and leaves the FTP
    // session untouched.
    os::Transfer http(AttesaInvio);
    http.setTimeouts(kAttesaWatchdog, 120);
    const os::TransferResult r = http.httpGet(Pagina(pagina));
    // Reason and uncertainty are renewed at each call, so after a success the reason is empty and
    // the uncertainty false. InviaFileSMS reads both right after a failure to choose between
    // sending again and checking.
    motivo_.clear();
    incerta_ = Incerta(r);
    if (!r.ok) {
        errore_ = r.error;
        motivo_ = Motivo(r);
        if (errore)
            *errore = r.error;
    }
    return r.ok;
}

// Leaves the reason and uncertainty of the last EseguiPhp as they were; a failure here is told by
// the stored error alone.
bool TNimWebForm::ScaricaPhp(const QString& file, const QString& pagina, QPlainTextEdit* memo)
{
    memo_ = memo;
    Riga(QStringLiteral("Scaricamento file contatti..."));
    os::Transfer http(AttesaInvio);
    http.setTimeouts(kAttesaWatchdog, 120);
    const os::TransferResult r = http.httpGet(Pagina(pagina));
    // A failed answer returns before the write, so an error page does not replace the local file.
    if (!r.ok) {
        errore_ = r.error;
        return false;
    }
    // Swapped in whole: a download the disk could not take leaves the previous file.
    QString errore;
    if (!os::writeAtomically(file, r.body, &errore)) {
        errore_ = errore;
        return false;
    }
    Riga(QStringLiteral("Scaricamento file contatti completato"));
    return true;
}

} // namespace recalls
