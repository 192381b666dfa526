#pragma once

#include <QString>

#include <memory>

class QLibrary;

namespace os {

// A sibling library loaded by name for one call and unloaded when this object ends. The
// name is the system's ("Kolfen"); the file is lib<name in lower case>.so in the libraries'
// folder: VELMO_LIB_DIR when set, else the folder of the running program.
class Library
{
public:
    explicit Library(const QString& name);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool load();
    bool loaded() const;
    // The address of an entry, or nullptr when the library has none of that name.
    void* function(const char* name);
    QString path() const;

    static QString folder();

private:
    std::unique_ptr<QLibrary> lib_;
};

} // namespace os
