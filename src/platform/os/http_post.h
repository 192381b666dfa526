#pragma once

// One HTTP POST of a form, answered when the server has replied or the wait is over. Meanwhile
// this thread runs the caller's step (os::Transfer's WaitStep): the windows keep painting; a
// second call made during the wait is refused.

#include <QByteArray>
#include <QString>

#include <functional>

namespace os {

struct HttpReply
{
    int status = 0;        // 0 when no answer came
    QByteArray body;       // at most kMaxRicevuti bytes
    QString error;         // why no answer came (the library's words, for the technical log)
    bool sent = false;     // the request reached the server
    bool refused = false;  // not started: another request is waiting
    bool tooLong = false;  // the answer went past the bound and was cut there
    bool timedOut = false; // the wait ran out (the answer, or its end, did not come in time)
    bool cut = false;      // the connection ended after the request left, the answer not whole
    bool garbled = false;  // what came back is no HTTP answer
    bool complete = false; // the answer came whole
};

// POST of `form` (already application/x-www-form-urlencoded) to `url` with basic
// authentication; at most `seconds` for the whole exchange, the answer's body included. A
// redirect is not followed: its status is the answer. `whileWaiting` runs again and again
// until the answer is in.
HttpReply postForm(const QString& url, const QString& user, const QString& password,
                   const QByteArray& form, int seconds, std::function<void()> whileWaiting);

// True while a request is waiting for its answer.
bool httpBusy();

} // namespace os
