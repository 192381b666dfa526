#pragma once

// What the services windows' statements share when they read: a transaction of their own,
// ended when the reading is done, and the cents of a stored amount.

#include "core/locks/lettura.h"
#include "core/text/importi.h"
#include "platform/db/db.h"

namespace services {

using core::Lettura;

// A stored amount in whole cents; NULL is 0.
inline qint64 CentesimiDi(const db::Field& f)
{
    return f.isNull() ? 0 : core::Centesimi(static_cast<long double>(f.asDouble()));
}

} // namespace services
