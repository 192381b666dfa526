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

private:
    QString text_;
    std::vector<intptr_t> status_;
};

} // namespace db
