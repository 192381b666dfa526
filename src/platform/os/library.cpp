/*
 * Finds a shared library in one folder, loads it on request and looks up its entries through a
 * QLibrary. The path is fixed at construction and load() has to succeed before function() can
 * answer; an address must not be used once the object has ended.
 */
#include "platform/os/library.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace os {

QString Library::folder()
{
    const QString env = qEnvironmentVariable("VELMO_LIB_DIR");
    if (!env.isEmpty())
        return env;
    // Qt knows the program's folder only while an application object exists.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

Library::Library(const QString& name)
    : lib_(std::make_unique<QLibrary>(folder() + QStringLiteral("/lib") + name.toLower() +
                                      QStringLiteral(".so")))
{
}

Library::~Library()
{
    if (lib_->isLoaded())
        lib_->unload();
}

bool Library::load()
{
    // Only the file in the libraries' folder: never a library of that name found elsewhere.
    if (!QFileInfo::exists(lib_->fileName()))
        return false;
    return lib_->load();
}

bool Library::loaded() const
{
    return lib_->isLoaded();
}

void* Library::function(const char* name)
{
    if (!lib_->isLoaded())
        return nullptr;
    return reinterpret_cast<void*>(lib_->resolve(name));
}

QString Library::path() const
{
    return lib_->fileName();
}

} // namespace os
