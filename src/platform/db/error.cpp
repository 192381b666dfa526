#include "platform/db/error.h"

#include "platform/db/detail/firebird.h"

#include <cerrno>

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

intptr_t Error::osError() const
{
    for (size_t i = 0; i + 1 < status_.size(); i += 2) {
        if (status_[i] == isc_arg_cstring) {
            ++i;
            continue;
        }
        if (status_[i] == isc_arg_unix || status_[i] == isc_arg_win32)
            return status_[i + 1];
    }
    return 0;
}

bool Error::isMissingFile() const
{
    if (!hasCode(isc_io_error) || !hasCode(isc_io_open_err))
        return false;
    // The embedded engine passes the system's error code; a server sends its text instead.
    return osError() == ENOENT || text_.contains(QLatin1String("No such file or directory"));
}

bool Error::isInUse() const
{
    return hasCode(isc_already_opened);
}

bool Error::isStringTruncation() const
{
    return hasCode(isc_string_truncation);
}

bool Error::isDuplicateKey() const
{
    return hasCode(isc_unique_key_violation) || hasCode(isc_no_dup);
}

} // namespace db
