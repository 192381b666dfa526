#pragma once

// What the services windows' statements share when they read: a transaction of their own,
// ended when the reading is done, and the cents of a stored amount.

#include "core/text/importi.h"
#include "platform/db/db.h"

namespace services {

// A reading transaction of its own (read committed, read only unless told otherwise): it sees
// what the other operators have committed and is ended when it goes out of scope.
class Lettura
{
public:
    explicit Lettura(db::Database& d,
                     const db::TransactionOptions& o = db::TransactionOptions::readOnly())
        : tr(d, o)
    {
        tr.start();
    }
    ~Lettura()
    {
        try {
            if (tr.active())
                tr.commit();
        } catch (const db::Error&) {
        }
    }
    Lettura(const Lettura&) = delete;
    Lettura& operator=(const Lettura&) = delete;
    db::Transaction tr;
};

// A stored amount in whole cents; NULL is 0.
inline qint64 CentesimiDi(const db::Field& f)
{
    return f.isNull() ? 0 : core::Centesimi(static_cast<long double>(f.asDouble()));
}

} // namespace services
