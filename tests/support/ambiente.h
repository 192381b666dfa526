#pragma once

// The process's environment set for one scope: what it had comes back when the scope ends, also
// when a failed assertion ends the test early.

#include "support/installato.h"

#include <QByteArray>
#include <QProcessEnvironment>

#include <sys/stat.h>

#include <optional>

namespace test {

// The environment of a program the test starts where there is no display at all (no X11 or
// Wayland session, no Qt platform named).
inline QProcessEnvironment AmbienteSenzaDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(v));
    return env;
}

class VariabileAmbiente : public Installato<std::optional<QByteArray>>
{
public:
    // Sets `nome` to `valore`; nullopt removes it.
    VariabileAmbiente(const char* nome, std::optional<QByteArray> valore)
        : Installato(
              [nome = QByteArray(nome)](std::optional<QByteArray> nuovo) {
                  std::optional<QByteArray> vecchio;
                  if (qEnvironmentVariableIsSet(nome.constData()))
                      vecchio = qgetenv(nome.constData());
                  if (nuovo)
                      qputenv(nome.constData(), *nuovo);
                  else
                      qunsetenv(nome.constData());
                  return vecchio;
              },
              std::move(valore))
    {
    }
};

// The file-creation mask for one scope. With 0 a new file gets every permission its creator
// asks for: a file meant for its user alone must then ask for no more itself.
class MascheraFile : public Installato<mode_t>
{
public:
    explicit MascheraFile(mode_t maschera)
        : Installato([](mode_t nuova) { return ::umask(nuova); }, maschera)
    {
    }
};

} // namespace test
