#pragma once

// Private to the db layer: the client's entry points and the one way a Firebird call reports
// its failure (db::Error).

#include "platform/db/detail/handle.h"
#include "platform/db/error.h"

#include <firebird/Interface.h>

#include <QDate>
#include <QTime>

#include <type_traits>

namespace db::detail {

using Firebird::ThrowStatusWrapper;

// The client's entry points: they live as long as the process.
Firebird::IMaster* master();
Firebird::IProvider* provider();
Firebird::IUtil* util();

// The error of a failed call: the formatted text and the status vector's codes.
Error toError(Firebird::IStatus* status);

// Runs a Firebird call, turning its exception into db::Error.
template <typename F> auto guarded(F&& f) -> decltype(f(std::declval<ThrowStatusWrapper&>()))
{
    Handle<Firebird::IStatus> holder(master()->getStatus());
    ThrowStatusWrapper status(holder.get());
    try {
        return f(status);
    } catch (const Firebird::FbException& e) {
        throw toError(e.getStatus());
    }
}

// One status for the calls one owner makes over and over (a cursor's fetch, row after row), in
// place of a status made and given back at each call. A failure turns into db::Error as in
// guarded(), and the status is cleared before the error leaves: the next call starts as clean as
// on a new status, and never reads the last call's errors as its own.
class KeptStatus
{
public:
    KeptStatus() : holder_(master()->getStatus()), status_(holder_.get()) {}
    KeptStatus(const KeptStatus&) = delete;
    KeptStatus& operator=(const KeptStatus&) = delete;

    template <typename F> auto run(F&& f) -> decltype(f(std::declval<ThrowStatusWrapper&>()))
    {
        try {
            return f(status_);
        } catch (const Firebird::FbException& e) {
            Error error = toError(e.getStatus());
            status_.clearException();
            holder_->init();
            throw error;
        }
    }

private:
    Handle<Firebird::IStatus> holder_;
    ThrowStatusWrapper status_;
};

constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUtf8 = 4;

// ISC_DATE counts days from 17 November 1858, the day before Julian day 2400001; ISC_TIME
// counts ten-thousandths of a second.
ISC_DATE encodeDate(const QDate& date);
ISC_TIME encodeTime(const QTime& time);
QDate decodeDate(ISC_DATE d);
QTime decodeTime(ISC_TIME t);

} // namespace db::detail
