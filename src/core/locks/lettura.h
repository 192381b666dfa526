#pragma once

// A reading transaction of its own, for the data modules' statements that read.

#include "platform/db/db.h"

namespace core {

// Read committed, read only unless told otherwise: it sees what the other operators have
// committed, holds nothing, and is ended when it goes out of scope.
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

} // namespace core
