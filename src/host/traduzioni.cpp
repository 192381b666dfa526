/*
 * Puts Qt's Italian texts in place through a translator owned by the application, whose object
 * name tells later calls that the work is done.
 */
#include "host/traduzioni.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace host {

bool CaricaTraduzioniQt(QCoreApplication& app)
{
    const QString nome = QStringLiteral("TraduzioniQt");
    if (app.findChild<QTranslator*>(nome, Qt::FindDirectChildrenOnly))
        return true;
    auto* traduzioni = new QTranslator(&app);
    traduzioni->setObjectName(nome);
    if (!traduzioni->load(QLocale(QLocale::Italian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(traduzioni)) {
        // Deleted at once: left as a named child, it would make the next call answer true with
        // nothing installed.
        delete traduzioni;
        return false;
    }
    return true;
}

} // namespace host
