#pragma once

#include <QString>
#include <stdexcept>

namespace core {

// A failure whose text is meant for the user: the Italian sentence the window (or the caller of
// a library) shows as it is. what() holds the same text in UTF-8. Failures of the archive stay
// db::Error; everything the system itself refuses or cannot do is this.
class ErroreUtente : public std::runtime_error
{
public:
    explicit ErroreUtente(const QString& messaggio)
        : std::runtime_error(messaggio.toStdString()), messaggio_(messaggio)
    {
    }
    const QString& messaggio() const { return messaggio_; }

private:
    QString messaggio_;
};

} // namespace core
