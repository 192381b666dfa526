#pragma once

// Golden files of tests/data: the expected bytes of a file the code writes. With
// VELMO_AGGIORNA_GOLDEN=1 the test writes the code's output over them instead (read the
// diff before committing it).

#include <QByteArray>
#include <QFile>
#include <QString>

namespace test {

inline QByteArray golden(const QString& nome, const QByteArray& attuale)
{
    QFile f(QStringLiteral(VELMO_TEST_DATA "/") + nome);
    if (qEnvironmentVariableIsSet("VELMO_AGGIORNA_GOLDEN") && f.open(QIODevice::WriteOnly))
        f.write(attuale);
    f.close();
    if (!f.open(QIODevice::ReadOnly))
        return "<file mancante: " + nome.toUtf8() + ">";
    return f.readAll();
}

} // namespace test
