/*
 * Leaves a readable copy of a failed statement and its values in the user's own folder.
 * PercorsoErroreSql names the file, and SalvaErroreSql restricts the folder to its owner before
 * writing there.
 */
#include "core/archivio/errore_sql.h"

#include "platform/os/atomic_file.h"
#include "platform/os/paths.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace core {

QString PercorsoErroreSql(int numeroUtente)
{
    // No separator is added after the base folder, so its path must end with one.
    return os::baseFolder() + QStringLiteral("user/") + QString::number(numeroUtente) +
           QStringLiteral("/Errore.sql");
}

void SalvaErroreSql(int numeroUtente, const QStringList& sql, const QVariantMap& valori)
{
    const QString percorso = PercorsoErroreSql(numeroUtente);
    const QString cartella = QFileInfo(percorso).absolutePath();
    if (!QDir().mkpath(cartella))
        return;
    QFile::setPermissions(cartella, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
    QString testo = sql.join(QLatin1Char('\n')) + QLatin1Char('\n');
    for (auto it = valori.cbegin(); it != valori.cend(); ++it) {
        const QVariant& v = it.value();
        QString valore;
        // Tested first, so that a null date reads NULL and not an empty text.
        if (v.isNull())
            valore = QStringLiteral("NULL");
        else if (v.typeId() == QMetaType::QDate)
            valore = v.toDate().toString(Qt::ISODate);
        else
            valore = v.toString();
        // Both texts go into one arg() call, so a "%1" inside a value is not replaced in turn.
        testo += QStringLiteral("-- :%1 = %2\n").arg(it.key(), valore);
    }
    // The values are the patients' data: the user's alone.
    os::writeAtomically(percorso, testo.toUtf8(), nullptr, os::AtomicFile::Access::OwnerOnly);
}

} // namespace core
