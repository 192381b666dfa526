#pragma once

// The expected lookup requests, one file each in tests/data/richieste (one line, no trailing
// line break).

#include <QFile>
#include <QString>

namespace test {

inline QString richiestaAttesa(const QString& nome)
{
    QFile f(QStringLiteral(VELMO_TEST_DATA "/richieste/") + nome);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<file mancante: %1>").arg(nome);
    return QString::fromUtf8(f.readAll());
}

} // namespace test
