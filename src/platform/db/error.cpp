#include "platform/db/error.h"

#include "platform/db/detail/firebird.h"

namespace db {

Error::Error(const QString& text, std::vector<intptr_t> status)
    : std::runtime_error(text.toStdString()), text_(text), status_(std::move(status))
{
}

bool Error::hasCode(intptr_t code) const
{
    for (size_t i = 0; i + 1 < status_.size(); i += 2) {
        if (status_[i] == isc_arg_cstring) {
            ++i;
            continue;
        }
        if (status_[i] == isc_arg_gds && status_[i + 1] == code)
            return true;
    }
    return false;
}

bool Error::isLockConflict() const
{
    return hasCode(isc_lock_conflict) || hasCode(isc_update_conflict) || hasCode(isc_deadlock) ||
           hasCode(isc_concurrent_transaction);
}

} // namespace db
