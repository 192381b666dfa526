#pragma once

#include <QString>
#include <stdexcept>

namespace core {

// A file or folder operation that failed; what() is the Italian text the calling window shows
// in its error box.
class ErroreIO : public std::runtime_error
{
public:
    explicit ErroreIO(const QString& messaggio)
        : std::runtime_error(messaggio.toStdString()), testo(messaggio)
    {
    }
    const QString& messaggio() const { return testo; }

private:
    QString testo;
};

} // namespace core
