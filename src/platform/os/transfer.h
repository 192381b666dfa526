#pragma once

// The one network transfer of the system: HTTP, FTP and SMTP through libcurl. No transfer follows
// a redirect, and an answer is kept up to a bound (kMaxRicevuti unless set): a server that sends
// more, or without end, has its transfer ended there. A transfer runs
// to its end inside the call, on a thread of its own, while this thread goes on with the wait
// its caller gives (the commands' step that lets events run: the windows keep painting, the
// loopback servers of the tests answer), also while libcurl waits for an answer without
// returning (the end of an e-mail, the goodbye). The caller's step decides what is heard
// meanwhile; nothing it does cuts a transfer under way (a request the other side may have
// taken is never left halfway), and a transfer asked while one runs is refused at once.
//
// One Transfer object keeps its connection between operations (an FTP login stays open from
// the first operation to close()). Every command sent on an FTP or SMTP connection can be
// followed through the log callback; the password command is always written "PASS ********"
// and an SMTP login's answers are never shown.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace os {

struct TransferResult
{
    bool ok = false;           // the whole operation succeeded
    long code = 0;             // last HTTP status or FTP/SMTP reply code (0 when none came)
    QByteArray body;           // what was received (HTTP body, FTP listing)
    QString error;             // why it failed (libcurl's text, or the server's refusal)
    bool refused = false;      // not started: another transfer is running
    bool noConnection = false; // the request never left: the server could not be reached
    bool timedOut = false;
    bool sent = false;    // the request reached the server (its answer may not have come)
    bool tooLong = false; // the answer went past the bound: `body` keeps its beginning
    // The connection ended after the request left and before the answer was whole (the server
    // closed it without answering, or in the middle of its answer).
    bool cut = false;
    // What came back is no answer of the protocol (not an HTTP status line, a body that
    // cannot be decoded).
    bool garbled = false;
    // Bytes of the data handed to the server: an upload's file, an e-mail's message (which
    // only goes once the server has accepted DATA).
    qint64 uploaded = 0;
};

// What a transfer keeps of an answer unless told otherwise: plenty for a page or a JSON reply.
constexpr qsizetype kMaxRicevuti = 64 * 1024;

// What this thread does, again and again, while a transfer runs: the caller's step that lets
// events run. Empty: the thread only waits.
using WaitStep = std::function<void()>;

class Transfer
{
public:
    explicit Transfer(WaitStep whileWaiting);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    void setCredentials(const QString& user, const QString& password);
    // Seconds allowed for reaching the server and for a whole operation (0: no limit).
    void setTimeouts(int connectSeconds, int totalSeconds);
    // Bytes of an answer kept at most: past them the transfer is ended (TransferResult::tooLong).
    void setMaxReceived(qsizetype bytes) { maxReceived_ = bytes; }
    // FTP data connections made by the client (passive) or by the server (active).
    void setPassive(bool passive) { passive_ = passive; }
    // Each command line sent on an FTP or SMTP connection, secrets masked.
    void setLog(std::function<void(const QString&)> log) { log_ = std::move(log); }

    // HTTP. The answer to the request itself is the outcome: a redirect is never followed (a
    // GET answered 3xx or worse fails with "HTTP nnn").
    TransferResult httpPost(const QString& url, const QByteArray& form, bool basicAuth);
    TransferResult httpGet(const QString& url);

    // FTP; `url` is ftp://host[:port]/path. A path ending in "/" names a folder.
    // Logs in and enters the folder of `url` (nothing transferred).
    TransferResult ftpReach(const QString& url);
    // Uploads `data` as the file named by `url`, announcing its size first (ALLO).
    TransferResult ftpUpload(const QString& url, const QByteArray& data);
    // Names in the folder `url` (NLST).
    TransferResult ftpNames(const QString& url, QStringList& names);
    // Raw commands run after entering the folder of `url` (MKD, RMD, DELE ...).
    TransferResult ftpCommands(const QString& url, const QStringList& commands);

    // SMTP; `url` is smtp://host:port. STARTTLS is used whenever the server offers it.
    // Connects, greets and logs in (NOOP after the login).
    TransferResult smtpReach(const QString& url);
    TransferResult smtpSend(const QString& url, const QString& from, const QStringList& to,
                            const QByteArray& message);

    // Closes the kept connection.
    void close();

    struct Impl; // the handles, in transfer.cpp

private:
    std::unique_ptr<Impl> d_;
    QString user_, password_;
    int connectSeconds_ = 15, totalSeconds_ = 60;
    qsizetype maxReceived_ = kMaxRicevuti;
    bool passive_ = true;
    std::function<void(const QString&)> log_;
    WaitStep whileWaiting_;
};

// True while a transfer is running.
bool transferBusy();

// An e-mail in plain text, UTF-8, ready for smtpSend: headers encoded where needed, the body in
// base64. `from` may carry a display name ("Nome <indirizzo>").
QByteArray plainTextMail(const QString& from, const QStringList& to, const QString& subject,
                         const QString& body);

// The bare address of "Nome <indirizzo>" (or the text itself).
QString mailAddress(const QString& mailbox);

} // namespace os
