/*
 * Builds the path of a patient's picture folder from a base folder and the patient's name, then
 * looks in that folder for the master picture. An empty string is the answer whenever there is
 * nothing to use.
 */
#include "services/scheda/immagine_paziente.h"

#include "platform/os/paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace services {

QString CartellaImmaginiPaziente(const QString& base, const QString& ragioneSociale)
{
    if (base.trimmed().isEmpty() || ragioneSociale.trimmed().isEmpty())
        return {};
    // A NUL is refused as well, because system calls would end the path there.
    if (ragioneSociale.contains(QStringLiteral("..")) ||
        ragioneSociale.contains(QLatin1Char('/')) || ragioneSociale.contains(QLatin1Char('\\')) ||
        ragioneSociale.contains(QLatin1Char(':')) || ragioneSociale.contains(QChar(0)))
        return {};
    QString cartella = os::nativePath(base);
    // If nativePath gives "foto" and the name is "ABC", the result is "foto/ABC/"; a base already
    // ending in the separator gets no second one.
    if (!cartella.endsWith(QLatin1Char('/')))
        cartella += QLatin1Char('/');
    return cartella + ragioneSociale + QLatin1Char('/');
}

QString FileMasterPaziente(const QString& base, const QString& ragioneSociale)
{
    const QString cartella = CartellaImmaginiPaziente(base, ragioneSociale);
    if (cartella.isEmpty() || !QFileInfo(cartella).isDir())
        return {};
    QStringList nomi =
        QDir(cartella).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    std::sort(nomi.begin(), nomi.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    for (const QString& n : nomi)
        if (n.toUpper().contains(QStringLiteral("MASTER")))
            return cartella + n;
    return {};
}

} // namespace services
