/*
 * Keeps the library's current folder in one static string shared by the whole process. It stays
 * empty until a folder is set, and meanwhile the process's folder answers. Relative names are
 * resolved when asked, so a later change does not move paths already returned.
 */
#include "core/files/cartelle.h"

#include "core/errori/errore_utente.h"
#include "platform/os/paths.h"

#include <QDir>
#include <QFileInfo>

namespace core {

namespace {

QString& cartellaImpostata()
{
    static QString cartella;
    return cartella;
}

} // namespace

void CambiaDirectoryCorrente(const QString& Cartella)
{
    const QString nativa = os::nativePath(Cartella);
    // A relative folder is taken from the current one, as a change of folder would.
    const QString assoluta = QDir::cleanPath(QDir(CartellaCorrente()).absoluteFilePath(nativa));
    // An empty name would resolve to the current folder itself and pass, so it is refused first.
    // The assignment comes last: a failure leaves the previous folder in force.
    if (nativa.isEmpty() || !QDir().mkpath(assoluta) || !QFileInfo(assoluta).isDir())
        throw ErroreUtente(QStringLiteral("Impossibile creare o raggiungere la cartella ") +
                           Cartella);
    cartellaImpostata() = assoluta;
}

QString CartellaCorrente()
{
    const QString& c = cartellaImpostata();
    return c.isEmpty() ? QDir::currentPath() : c;
}

QString PercorsoNellaCartellaCorrente(const QString& Nome)
{
    const QString nativo = os::nativePath(Nome);
    if (QFileInfo(nativo).isAbsolute())
        return nativo;
    return QDir::cleanPath(QDir(CartellaCorrente()).absoluteFilePath(nativo));
}

QString PercorsoIniMarvito(const QString& Percorso)
{
    // For "dati/a.txt" this looks for "dati/ini_log_err".
    const QString cartella =
        os::joinPath(QFileInfo(os::nativePath(Percorso)).path(), QStringLiteral("ini_log_err"));
    if (QFileInfo(cartella).isDir())
        return os::joinPath(cartella, QStringLiteral("marvito.ini"));
    return os::baseFolder() + QStringLiteral("marvito.ini");
}

} // namespace core
