/*
 * Carries HTTP, FTP and SMTP operations over one libcurl handle and builds simple mail texts. Each
 * operation resets the handle through common(), adds its own options and calls run(), which
 * performs it on a worker thread while the calling thread keeps running the wait step. Received
 * bytes gather in the handle's buffer, and command lines queue under a mutex until the calling
 * thread logs them. One process-wide flag lets a single operation run at a time. Lists and buffers
 * given to libcurl by pointer must live until run() returns.
 */
#include "platform/os/transfer.h"

#include <QDateTime>
#include <QLocale>

#include <curl/curl.h>

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace os {

// What came back, up to its bound: a piece that goes past it is kept up to the bound and
// refused, which ends the transfer. (Outside the anonymous namespace: Transfer::Impl holds one.)
struct TransferReceived
{
    QByteArray data;
    qsizetype limit = kMaxRicevuti;
    bool over = false;
    void clear(qsizetype bound)
    {
        data.clear();
        limit = bound;
        over = false;
    }
};

namespace {

// A plain bool, set and cleared by the thread that calls run() and not touched by the worker.
// Operations therefore have to be started from one thread.
bool g_busy = false;

struct Global
{
    Global() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

void ensureGlobal()
{
    // A local static is built once, even with several threads arriving together, so libcurl's
    // global set-up runs before the first handle is made.
    static Global g;
}

// Called by libcurl on the worker thread. With a limit of 10 and 8 bytes held, a piece of 5 leaves
// room for 2: those are kept, over is set, and returning 0 instead of 5 makes libcurl stop. An
// answer of exactly 10 bytes is not over.
size_t write(char* data, size_t size, size_t n, void* user)
{
    auto* r = static_cast<TransferReceived*>(user);
    const qsizetype len = static_cast<qsizetype>(size * n);
    const qsizetype room = std::max<qsizetype>(0, r->limit - r->data.size());
    if (len > room) {
        r->data.append(data, room);
        r->over = true;
        return 0;
    }
    r->data.append(data, len);
    return size * n;
}

// The bytes to upload and how far libcurl has read them; it has to outlive the transfer.
struct Source
{
    QByteArray data;
    qsizetype at = 0;
};

// Hands out the next piece, at most size * n bytes. With 10 bytes and a buffer of 4 the calls give
// 4, 4, 2 and then 0, which libcurl takes as the end of the data.
size_t read(char* buffer, size_t size, size_t n, void* user)
{
    auto* s = static_cast<Source*>(user);
    const qsizetype len =
        std::min<qsizetype>(static_cast<qsizetype>(size * n), s->data.size() - s->at);
    std::memcpy(buffer, s->data.constData() + s->at, static_cast<size_t>(len));
    s->at += len;
    return static_cast<size_t>(len);
}

// The command lines of an FTP or SMTP exchange, secrets masked: the password command, and on
// SMTP every line that is not a command (the login's encoded name and password).
QString masked(const QString& line, bool smtp)
{
    static const QStringList smtpCommands{
        QStringLiteral("EHLO"), QStringLiteral("HELO"), QStringLiteral("STARTTLS"),
        QStringLiteral("MAIL"), QStringLiteral("RCPT"), QStringLiteral("DATA"),
        QStringLiteral("QUIT"), QStringLiteral("NOOP"), QStringLiteral("RSET")};
    // The first word is compared in capitals, so a command in lower case is recognised too.
    const QString word = line.section(QLatin1Char(' '), 0, 0).toUpper();
    if (!smtp)
        return word == QLatin1String("PASS") ? QStringLiteral("PASS ********") : line;
    // Keeps the command and the mechanism only: a third word can carry the encoded login.
    if (word == QLatin1String("AUTH"))
        return line.section(QLatin1Char(' '), 0, 1);
    return smtpCommands.contains(word) ? line : QStringLiteral("********");
}

} // namespace

// The command lines are written by libcurl's thread and handed to the log on the caller's.
struct Debug
{
    // Borrowed from the Transfer; null switches the log off.
    std::function<void(const QString&)>* log = nullptr;
    bool smtp = false;
    QMutex mutex;
    QStringList lines;
    // The lines are swapped out under the lock and logged after it is released, so a slow log does
    // not hold up libcurl's thread.
    void flush()
    {
        QStringList ready;
        {
            QMutexLocker lock(&mutex);
            ready.swap(lines);
        }
        if (log && *log)
            for (const QString& line : ready)
                (*log)(line);
    }
};

namespace {

// Only what is sent as commands or headers is queued; replies and bodies are passed over. One
// piece may hold several lines, so it is split and each line is masked before it enters the queue.
int debug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* d = static_cast<Debug*>(user);
    if (type != CURLINFO_HEADER_OUT || !d->log || !*d->log)
        return 0;
    const QString text = QString::fromUtf8(data, static_cast<qsizetype>(size));
    QMutexLocker lock(&d->mutex);
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        d->lines << masked(line, d->smtp);
    return 0;
}

// Runs `work` on a thread of its own while this thread goes on with the caller's wait. libcurl
// waits for some answers inside one call without coming back to its caller: on SMTP the answer
// to the end of a message and to the goodbye. Run here, those waits never stop the windows
// painting, nor a server that answers from this thread's events.
void runWhileWaiting(const std::function<void()>& work, const WaitStep& whileWaiting,
                     Debug* debug = nullptr)
{
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread worker([&] {
        work();
        // The flag changes under the mutex, so the waiting thread cannot miss the change between
        // testing it and going to sleep.
        std::lock_guard<std::mutex> lock(m);
        done = true;
        cv.notify_one();
    });
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m);
            // Wakes at the end of the work or after 10 ms, which paces the wait step. The lock is
            // released before the log and the step run, so the worker can finish meanwhile.
            if (cv.wait_for(lock, std::chrono::milliseconds(10), [&] { return done; }))
                break;
        }
        if (debug)
            debug->flush();
        if (whileWaiting)
            whileWaiting();
    }
    // After the join the worker writes nothing more, so the last flush picks up the lines queued
    // since the last round.
    worker.join();
    if (debug)
        debug->flush();
}

// Owns a libcurl string list. Each text is copied on append, but libcurl keeps only a pointer to
// the list, so the object has to stay in scope until run() is over.
struct List
{
    curl_slist* p = nullptr;
    ~List() { curl_slist_free_all(p); }
    void add(const QString& s) { p = curl_slist_append(p, s.toUtf8().constData()); }
};

} // namespace

bool transferBusy()
{
    return g_busy;
}

// The handle and everything its options point to: error text, receive buffer and log queue. They
// share one lifetime, so the pointers hold for as long as the handle is used.
struct Transfer::Impl
{
    CURL* easy = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    TransferReceived received;
    Debug debug;
    WaitStep whileWaiting;
    explicit Impl(WaitStep w) : whileWaiting(std::move(w))
    {
        ensureGlobal();
        easy = curl_easy_init();
    }
    ~Impl()
    {
        // The goodbye of a kept connection is waited for inside the clean-up; the log may be
        // gone by then.
        debug.log = nullptr;
        CURL* e = easy;
        // The wait step runs here too, so whatever it captures must still exist when the Transfer
        // is closed or destroyed.
        runWhileWaiting([e] { curl_easy_cleanup(e); }, whileWaiting);
    }
};

// Impl gets a copy and the member keeps the original for close(). Members are built in declaration
// order, so d_ has to be declared before whileWaiting_, or the copy would be taken after the move.
Transfer::Transfer(WaitStep whileWaiting)
    : d_(std::make_unique<Impl>(whileWaiting)), whileWaiting_(std::move(whileWaiting))
{
}

// Defined here because unique_ptr needs the complete Impl to delete it.
Transfer::~Transfer() = default;

void Transfer::setCredentials(const QString& user, const QString& password)
{
    user_ = user;
    password_ = password;
}

void Transfer::setTimeouts(int connectSeconds, int totalSeconds)
{
    connectSeconds_ = connectSeconds;
    totalSeconds_ = totalSeconds;
}

// Credentials and timeouts live outside Impl and carry over to the new handle.
void Transfer::close()
{
    // Dropping the handles drops their kept connections.
    d_ = std::make_unique<Impl>(whileWaiting_);
}

// Sets what every operation shares; `smtp` picks the masking of the log.
namespace {
void common(CURL* c, Transfer::Impl* d, const QByteArray& url, const QByteArray& user,
            const QByteArray& password, int connectSeconds, int totalSeconds,
            std::function<void(const QString&)>* log, bool smtp, qsizetype maxReceived)
{
    // Clears every option of the previous operation, so an upload leaves nothing behind for a
    // later listing, but keeps open connections for reuse.
    curl_easy_reset(c);
    d->received.clear(maxReceived);
    d->error[0] = 0;
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Keeps libcurl from using signals for its timeouts, as the transfer runs on a worker thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, d->error);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &d->received);
    // Only the answer of the server asked decides: nothing is carried to another address.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectSeconds));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(totalSeconds));
    // Without a user no login is set, and the password is ignored.
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    d->debug.log = log;
    d->debug.smtp = smtp;
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &debug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &d->debug);
    // libcurl calls the debug function only in verbose mode.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
}

// Runs the operation set on `c` to its end, the windows painting meanwhile.
TransferResult run(Transfer::Impl* d)
{
    TransferResult r;
    // A wait step may start another operation while one is running; it gets this answer at once
    // and its transfer is not performed.
    if (g_busy) {
        r.refused = true;
        r.error = QStringLiteral("Un altro invio è in corso");
        return r;
    }
    g_busy = true;
    // Clears the flag on every way out of the function, an exception included.
    struct End
    {
        ~End() { g_busy = false; }
    } end;
    CURLcode code = CURLE_OK;
    CURL* e = d->easy;
    // The worker writes code, and it is read only after runWhileWaiting() has joined that thread.
    runWhileWaiting([&code, e] { code = curl_easy_perform(e); }, d->whileWaiting, &d->debug);
    curl_easy_getinfo(d->easy, CURLINFO_RESPONSE_CODE, &r.code);
    long requestSize = 0;
    curl_easy_getinfo(d->easy, CURLINFO_REQUEST_SIZE, &requestSize);
    curl_off_t uploaded = 0;
    curl_easy_getinfo(d->easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    r.uploaded = static_cast<qint64>(uploaded);
    // The body is copied even after a failure, so a cut answer still shows what arrived.
    r.body = d->received.data;
    r.tooLong = d->received.over;
    r.ok = code == CURLE_OK;
    // An HTTP request counts as gone once written; any other once the server answered.
    r.sent = requestSize > 0 || r.code != 0;
    // Passing the size limit reaches libcurl as a write error, so it gets its own text. Otherwise
    // the detailed error buffer comes first, then the general text for the code.
    if (!r.ok) {
        r.error = r.tooLong ? QStringLiteral("Risposta oltre %1 byte: trasferimento interrotto")
                                  .arg(d->received.limit)
                            : QString::fromUtf8(d->error[0] ? d->error : curl_easy_strerror(code));
        r.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        r.noConnection = !r.sent;
        // Cut and garbled need a request that was sent. A refused connection sets neither, and a
        // timeout or an answer past the limit falls to the default.
        switch (code) {
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            r.cut = r.sent;
            break;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_UNSUPPORTED_PROTOCOL: // an answer without a status line
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            r.garbled = r.sent;
            break;
        default:
            break;
        }
    }
    return r;
}
} // namespace

TransferResult Transfer::httpPost(const QString& url, const QByteArray& form, bool basicAuth)
{
    CURL* c = d_->easy;
    // An empty user makes common() leave out the login. No log is passed, since masked() knows FTP
    // and SMTP commands only and would let the Authorization header through.
    common(c, d_.get(), url.toUtf8(), basicAuth ? user_.toUtf8() : QByteArray(),
           password_.toUtf8(), connectSeconds_, totalSeconds_, nullptr, false, maxReceived_);
    if (basicAuth)
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // libcurl does not copy the form, which must stay unchanged until run() returns. The explicit
    // size makes it send zero bytes inside the form instead of stopping there.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, form.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(form.size()));
    List headers;
    headers.add(QStringLiteral("Content-Type: application/x-www-form-urlencoded"));
    // A header name without a value removes that header, so libcurl does not pause for the
    // server's go-ahead before sending the body.
    headers.add(QStringLiteral("Expect:"));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.p);
    return run(d_.get());
}

TransferResult Transfer::httpGet(const QString& url)
{
    CURL* c = d_->easy;
    common(c, d_.get(), url.toUtf8(), {}, {}, connectSeconds_, totalSeconds_, nullptr, false,
           maxReceived_);
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    TransferResult r = run(d_.get());
    // Unlike httpPost(), a status of 300 or more counts as failure here. Redirects are not
    // followed, so a 302 ends as "HTTP 302", with code and body still filled in.
    if (r.ok && r.code >= 300) {
        r.ok = false;
        r.error = QStringLiteral("HTTP %1").arg(r.code);
    }
    return r;
}

namespace {
// Passive is libcurl's default after the reset; "-" asks for active mode on this machine's default
// address. With SINGLECWD the folder a/b is entered by one command, not one per level.
void ftpMode(CURL* c, bool passive)
{
    if (!passive)
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
}
} // namespace

TransferResult Transfer::ftpReach(const QString& url)
{
    CURL* c = d_->easy;
    common(c, d_.get(), url.toUtf8(), user_.toUtf8(), password_.toUtf8(), connectSeconds_,
           totalSeconds_, &log_, false, maxReceived_);
    ftpMode(c, passive_);
    // Connects and logs in without transferring a file.
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    return run(d_.get());
}

TransferResult Transfer::ftpUpload(const QString& url, const QByteArray& data)
{
    CURL* c = d_->easy;
    common(c, d_.get(), url.toUtf8(), user_.toUtf8(), password_.toUtf8(), connectSeconds_,
           totalSeconds_, &log_, false, maxReceived_);
    ftpMode(c, passive_);
    Source s{data, 0};
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &read);
    curl_easy_setopt(c, CURLOPT_READDATA, &s);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    List before;
    // Sent just before the upload; 2048 bytes give "ALLO 2048". Without a leading "*" on the
    // command, an error reply from the server fails the upload.
    before.add(QStringLiteral("ALLO %1").arg(data.size()));
    curl_easy_setopt(c, CURLOPT_PREQUOTE, before.p);
    return run(d_.get());
}

TransferResult Transfer::ftpNames(const QString& url, QStringList& names)
{
    CURL* c = d_->easy;
    common(c, d_.get(), url.toUtf8(), user_.toUtf8(), password_.toUtf8(), connectSeconds_,
           totalSeconds_, &log_, false, maxReceived_);
    ftpMode(c, passive_);
    curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 1L);
    TransferResult r = run(d_.get());
    // Emptied after a failure too, so the caller never keeps names from an earlier listing or gets
    // part of one that was cut.
    names.clear();
    if (r.ok)
        for (const QByteArray& n : r.body.split('\n')) {
            // Trimming also removes the carriage return left by splitting at line feeds. A server
            // that answers "dir/a.txt" yields "a.txt".
            const QString name = QString::fromUtf8(n).trimmed();
            if (!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String(".."))
                names << name.section(QLatin1Char('/'), -1);
        }
    return r;
}

TransferResult Transfer::ftpCommands(const QString& url, const QStringList& commands)
{
    CURL* c = d_->easy;
    common(c, d_.get(), url.toUtf8(), user_.toUtf8(), password_.toUtf8(), connectSeconds_,
           totalSeconds_, &log_, false, maxReceived_);
    ftpMode(c, passive_);
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    List list;
    for (const QString& cmd : commands)
        list.add(cmd);
    // The commands go out in the given order after the URL's folder has been entered. An error
    // reply stops those that follow, unless the command starts with "*".
    curl_easy_setopt(c, CURLOPT_POSTQUOTE, list.p);
    return run(d_.get());
}

TransferResult Transfer::smtpReach(const QString& url)
{
    CURL* c = d_->easy;
    common(c, d_.get(), url.toUtf8(), user_.toUtf8(), password_.toUtf8(), connectSeconds_,
           totalSeconds_, &log_, true, maxReceived_);
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    // With no sender or recipient set, libcurl logs in and sends this command instead of a
    // message.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    return run(d_.get());
}

TransferResult Transfer::smtpSend(const QString& url, const QString& from, const QStringList& to,
                                  const QByteArray& message)
{
    CURL* c = d_->easy;
    common(c, d_.get(), url.toUtf8(), user_.toUtf8(), password_.toUtf8(), connectSeconds_,
           totalSeconds_, &log_, true, maxReceived_);
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    const QByteArray sender = QByteArray("<") + mailAddress(from).toUtf8() + '>';
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, sender.constData());
    // These recipients decide the delivery, not the To line inside the message. Display names are
    // stripped, because the envelope takes bare addresses.
    List recipients;
    for (const QString& t : to)
        recipients.add(QLatin1Char('<') + mailAddress(t) + QLatin1Char('>'));
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.p);
    Source s{message, 0};
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &read);
    curl_easy_setopt(c, CURLOPT_READDATA, &s);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    return run(d_.get());
}

// Takes what stands between the last pair of angle brackets: in "Ufficio <abc>" they are at 8 and
// 12, so 3 characters from 9 give "abc". Without such a pair the whole text is trimmed and
// returned.
QString mailAddress(const QString& mailbox)
{
    const int a = mailbox.lastIndexOf(QLatin1Char('<'));
    const int b = mailbox.lastIndexOf(QLatin1Char('>'));
    if (a >= 0 && b > a)
        return mailbox.mid(a + 1, b - a - 1).trimmed();
    return mailbox.trimmed();
}

namespace {
// Printable ASCII, codes 32 to 126, passes unchanged. Anything else, line breaks included, is sent
// as Base64 of its UTF-8 form, so a line break in a subject cannot start a new header: "è" becomes
// "=?UTF-8?B?w6g=?=".
QByteArray encodedWord(const QString& text)
{
    bool plain = true;
    for (QChar ch : text)
        if (ch.unicode() < 32 || ch.unicode() > 126)
            plain = false;
    if (plain)
        return text.toLatin1();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

QByteArray mailbox(const QString& m)
{
    const QString address = mailAddress(m);
    const int a = m.lastIndexOf(QLatin1Char('<'));
    // A bracket at position 0 means there is no name, and the bare address is used.
    const QString name = a > 0 ? m.left(a).trimmed() : QString();
    if (name.isEmpty())
        return address.toUtf8();
    return encodedWord(name) + " <" + address.toUtf8() + '>';
}
} // namespace

QByteArray plainTextMail(const QString& from, const QStringList& to, const QString& subject,
                         const QString& body)
{
    QByteArray m;
    m += "From: " + mailbox(from) + "\r\n";
    QByteArrayList recipients;
    for (const QString& t : to)
        recipients << mailbox(t);
    m += "To: " + recipients.join(", ") + "\r\n";
    m += "Subject: " + encodedWord(subject) + "\r\n";
    // The C locale keeps day and month names in English whatever the system language, and the
    // fixed +0000 holds because the time is UTC.
    m += "Date: " +
         QLocale::c()
             .toString(QDateTime::currentDateTimeUtc(),
                       QStringLiteral("ddd, dd MMM yyyy hh:mm:ss +0000"))
             .toLatin1() +
         "\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n";
    QString normalised = body;
    // Existing CRLF pairs are first reduced to LF; otherwise the next step would turn them into CR
    // CR LF.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray b64 = normalised.toUtf8().toBase64();
    // MIME limits Base64 lines to 76 characters: a body of 100 bytes encodes to 136, sent as lines
    // of 76 and 60.
    for (qsizetype i = 0; i < b64.size(); i += 76)
        m += b64.mid(i, 76) + "\r\n";
    return m;
}

} // namespace os
