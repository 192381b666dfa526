#pragma once

// One HTTP POST of a form, answered when the server has replied or the wait is over. The wait
// runs a local event loop without user input: the windows keep painting, and nothing the user
// does starts a second request meanwhile; a second call made during the wait is refused.

#include <QByteArray>
#include <QString>

namespace os {

struct HttpReply
{
    int status = 0; // 0 when no answer came
    QByteArray body;
    QString error; // why no answer came
};

// POST of `form` (already application/x-www-form-urlencoded) to `url` with basic
// authentication; at most `seconds` for the whole exchange.
HttpReply postForm(const QString& url, const QString& user, const QString& password,
                   const QByteArray& form, int seconds);

// True while a request is waiting for its answer.
bool httpBusy();

} // namespace os
