#pragma once

// An environment variable set for one scope: the value it had, or its absence, comes back when
// the scope ends, also when a failed assertion ends the test early.

#include "support/installato.h"

#include <QByteArray>

#include <optional>

namespace test {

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

} // namespace test
