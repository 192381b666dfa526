/*
 * Sends a form through a Transfer that lives for one call, then copies the outcome into an
 * HttpReply. The busy state is the flag every Transfer operation shares.
 */
#include "platform/os/http_post.h"

#include "platform/os/transfer.h"

namespace os {

bool httpBusy()
{
    return transferBusy();
}

HttpReply postForm(const QString& url, const QString& user, const QString& password,
                   const QByteArray& form, int seconds, std::function<void()> whileWaiting)
{
    Transfer t(std::move(whileWaiting));
    t.setCredentials(user, password);
    // A wait of 0 or less becomes 1 second, because libcurl takes a zero total timeout as no
    // limit.
    const int limit = std::max(1, seconds);
    t.setTimeouts(limit, limit);
    const TransferResult r = t.httpPost(url, form, true);
    HttpReply h;
    h.status = static_cast<int>(r.code);
    h.body = r.body;
    h.sent = r.sent;
    h.refused = r.refused;
    h.tooLong = r.tooLong;
    h.timedOut = r.timedOut;
    h.cut = r.cut;
    h.garbled = r.garbled;
    h.complete = r.ok;
    if (r.timedOut)
        h.error = QStringLiteral("Nessuna risposta entro %1 secondi").arg(seconds);
    else if (!r.ok && r.code == 0)
        h.error = r.error;
    return h;
}

} // namespace os
