/*
 * Sets window icons from files in the Grafica directory of the base folder: the two named variants
 * only fix a file name and pass it to the general function, which checks the file exists.
 */
#include "core/ui/icona_finestra.h"

#include "platform/os/paths.h"

#include <QFileInfo>
#include <QIcon>
#include <QString>
#include <QWidget>

namespace core {

void ImpostaIconaFinestra(QWidget* finestra, const QString& file)
{
    const QString icona = os::baseFolder() + QStringLiteral("Grafica/") + file;
    if (QFileInfo::exists(icona))
        finestra->setWindowIcon(QIcon(icona));
}

void ImpostaIconaVelmo(QWidget* finestra)
{
    ImpostaIconaFinestra(finestra, QStringLiteral("VELMO1.ICO"));
}

void ImpostaIconaKestrum(QWidget* finestra)
{
    ImpostaIconaFinestra(finestra, QStringLiteral("KESTRUM.ICO"));
}

} // namespace core
