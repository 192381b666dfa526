#include "platform/os/http_post.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace os {

namespace {
bool g_busy = false;
}

bool httpBusy()
{
    return g_busy;
}

HttpReply postForm(const QString& url, const QString& user, const QString& password,
                   const QByteArray& form, int seconds)
{
    HttpReply r;
    if (g_busy) {
        r.error = QStringLiteral("Un altro invio è in corso");
        return r;
    }
    g_busy = true;
    struct End
    {
        ~End() { g_busy = false; }
    } end;

    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Authorization",
                         "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network.post(request, form);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool expired = false;
    // The handlers only note the end and leave the loop.
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        expired = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(std::max(1, seconds) * 1000);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    if (expired)
        r.error = QStringLiteral("Nessuna risposta entro %1 secondi").arg(seconds);
    else if (reply->error() != QNetworkReply::NoError && r.status == 0)
        r.error = reply->errorString();
    delete reply;
    return r;
}

} // namespace os
