#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace db {

// Error of the database: the whole status vector and its formatted text.
class Error : public std::runtime_error
{
public:
    Error(const QString& text, std::vector<intptr_t> status = {});

    const QString& text() const { return text_; }
    const std::vector<intptr_t>& status() const { return status_; }
    // True when the vector holds the given ISC error code anywhere.
    bool hasCode(intptr_t code) const;
    // Lock conflict, update conflict, deadlock or concurrent transaction: another operator holds
    // the row.
    bool isLockConflict() const;
    // The database file does not exist (the engine could not open it: no such file).
    bool isMissingFile() const;
    // The file is held by another program that opened it embedded, as its engine locks it.
    bool isInUse() const;
    // A text longer than the column or parameter that should hold it.
    bool isStringTruncation() const;
    // A primary or unique key already holds the value.
    bool isDuplicateKey() const;
    // The disk holding the archive (or its temporary files) has no room left.
    bool isDiskFull() const;
    // A value the engine cannot read as what it must be (a text in another character set, a
    // malformed number or date).
    bool isMalformedValue() const;
    // The engine refused the statement itself (its text, a column named twice, a write in a
    // read-only transaction), whatever the values.
    bool isRefusedStatement() const;
    // The file is no archive the engine can read.
    bool isNotAnArchive() const;
    // The message of an exception the archive's own rules raised (a trigger's or a
    // procedure's EXCEPTION), as the archive's owner wrote it; empty for any other error.
    QString ruleMessage() const;
    // The operating system's error code that came with the engine's error, 0 when none.
    intptr_t osError() const;

private:
    QString text_;
    std::vector<intptr_t> status_;
};

} // namespace db
