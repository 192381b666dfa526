/*
 * Fetches the Firebird client's interfaces once each, turns a failed status into an Error that
 * outlives it, and converts dates and times between Qt and Firebird. The provider and the utility
 * interface both come from the master, and error formatting goes through the utility interface.
 */
#include "platform/db/detail/firebird.h"

namespace db::detail {

Firebird::IMaster* master()
{
    static Firebird::IMaster* m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IProvider* provider()
{
    static Firebird::IProvider* p = master()->getDispatcher();
    return p;
}

Firebird::IUtil* util()
{
    static Firebird::IUtil* u = master()->getUtilInterface();
    return u;
}

namespace {

// The codes of a status vector: every argument kept as it is but strings, whose pointers die
// with the status.
std::vector<intptr_t> codesOf(const intptr_t* v)
{
    // A counted string takes three slots, the other kinds two; zeros stand in for lengths and
    // pointers so that the positions hold. A null vector gives just the end mark.
    std::vector<intptr_t> out;
    while (v && *v != isc_arg_end) {
        const intptr_t kind = v[0];
        out.push_back(kind);
        if (kind == isc_arg_cstring) {
            out.push_back(0);
            out.push_back(0);
            v += 3;
            continue;
        }
        const bool isText =
            kind == isc_arg_string || kind == isc_arg_interpreted || kind == isc_arg_sql_state;
        out.push_back(isText ? 0 : v[1]);
        v += 2;
    }
    out.push_back(isc_arg_end);
    return out;
}

constexpr qint64 kIscDateJulianOffset = 2400001;
constexpr unsigned kIscTimeTicksPerSecond = 10000;

} // namespace

Error toError(Firebird::IStatus* status)
{
    char buf[2048];
    util()->formatStatus(buf, sizeof buf, status);
    return Error(QString::fromUtf8(buf).trimmed(), codesOf(status->getErrors()));
}

ISC_DATE encodeDate(const QDate& date)
{
    // 1 January 1970 is Julian day 2440588, so it encodes as 40587.
    return static_cast<ISC_DATE>(date.toJulianDay() - kIscDateJulianOffset);
}

ISC_TIME encodeTime(const QTime& t)
{
    return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * (kIscTimeTicksPerSecond / 1000);
}

QDate decodeDate(ISC_DATE d)
{
    return QDate::fromJulianDay(static_cast<qint64>(d) + kIscDateJulianOffset);
}

QTime decodeTime(ISC_TIME t)
{
    // Ticks below a millisecond are dropped: 15009 becomes 1500 ms.
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / (kIscTimeTicksPerSecond / 1000)));
}

} // namespace db::detail
