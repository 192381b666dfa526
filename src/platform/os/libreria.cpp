/*
 * Wraps a QLibrary whose file path is settled in the constructor from the libraries' folder and
 * the lowered name. Entries resolve only after carica() has succeeded, and the destructor unloads,
 * so addresses from funzione() must not outlive the object.
 */
#include "platform/os/libreria.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace os {

QString Libreria::cartella()
{
    // A variable set to an empty text counts as not set, and the program's folder is used.
    const QString env = qEnvironmentVariable("VELMO_LIB_DIR");
    if (!env.isEmpty())
        return env;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

Libreria::Libreria(const QString& nome)
    : lib_(std::make_unique<QLibrary>(cartella() + QStringLiteral("/lib") + nome.toLower() +
                                      QStringLiteral(".so")))
{
}

Libreria::~Libreria()
{
    if (lib_->isLoaded())
        lib_->unload();
}

bool Libreria::carica()
{
    // Only the file in the libraries' folder: never a library of that name found elsewhere.
    if (!QFileInfo::exists(lib_->fileName()))
        return false;
    return lib_->load();
}

bool Libreria::caricata() const
{
    return lib_->isLoaded();
}

void* Libreria::funzione(const char* nome)
{
    if (!lib_->isLoaded())
        return nullptr;
    return reinterpret_cast<void*>(lib_->resolve(nome));
}

QString Libreria::percorso() const
{
    return lib_->fileName();
}

} // namespace os
