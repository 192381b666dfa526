/*
 * Classifies a failed database call from the status vector and text its Error carries. The named
 * tests put codes to hasCode; those for a missing file and a full disk also look at the system's
 * error number or the text. ruleMessage takes its answer from one line of the text.
 */
#include "platform/db/error.h"

#include "platform/db/detail/firebird.h"

#include <QStringList>

#include <cerrno>

namespace db {

Error::Error(const QString& text, std::vector<intptr_t> status)
    : std::runtime_error(text.toStdString()), text_(text), status_(std::move(status))
{
}

bool Error::hasCode(intptr_t code) const
{
    // Entries are pairs of tag and value, but a counted string takes three slots (tag, length,
    // pointer). The extra step keeps i on a tag; without it a length or address could be read as
    // one.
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
    // The same walk as in hasCode; the first system error met wins.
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
    // Both codes are required, so a failed read of a file already open does not count as a missing
    // file.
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

bool Error::isDiskFull() const
{
    return osError() == ENOSPC || text_.contains(QLatin1String("No space left on device"));
}

bool Error::isMalformedValue() const
{
    return hasCode(isc_malformed_string) || hasCode(isc_transliteration_failed) ||
           hasCode(isc_convert_error) || hasCode(isc_arith_except);
}

bool Error::isRefusedStatement() const
{
    return hasCode(isc_dsql_error) || hasCode(isc_read_only_trans) ||
           hasCode(isc_dsql_token_unk_err) || hasCode(isc_command_end_err) ||
           hasCode(isc_dsql_no_dup_name) || hasCode(isc_no_meta_update);
}

QString Error::ruleMessage() const
{
    if (!hasCode(isc_except) && !hasCode(isc_except2))
        return {};
    // "exception N", "-NAME", "-message", "-At trigger ..." as the client formats it.
    const QStringList righe = text_.split(QLatin1Char('\n'));
    if (righe.size() < 3)
        return {};
    // "exception 5", "-NO_STOCK", "-Not enough stock" gives "Not enough stock"; one leading dash
    // goes, later ones stay.
    QString messaggio = righe.at(2).trimmed();
    if (messaggio.startsWith(QLatin1Char('-')))
        messaggio.remove(0, 1);
    // An exception without text can leave the "At ..." line in third place, and that is no
    // message.
    if (messaggio.startsWith(QLatin1String("At ")))
        return {};
    return messaggio.trimmed();
}

bool Error::isNotAnArchive() const
{
    return hasCode(isc_bad_db_format);
}

} // namespace db
