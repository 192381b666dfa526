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
    // The operating system's error code that came with the engine's error, 0 when none.
    intptr_t osError() const;

private:
    QString text_;
    std::vector<intptr_t> status_;
};

} // namespace db
