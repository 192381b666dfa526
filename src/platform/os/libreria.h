#pragma once

#include <QString>

#include <memory>

class QLibrary;

namespace os {

// A sibling library loaded by name for one call and unloaded when this object ends. The
// name is the system's ("Kolfen"); the file is lib<name in lower case>.so in the libraries'
// folder: VELMO_LIB_DIR when set, else the folder of the running program.
class Libreria
{
public:
    explicit Libreria(const QString& nome);
    ~Libreria();
    Libreria(const Libreria&) = delete;
    Libreria& operator=(const Libreria&) = delete;

    bool carica();
    bool caricata() const;
    // The address of an entry, or nullptr when the library has none of that name.
    void* funzione(const char* nome);
    QString percorso() const;

    static QString cartella();

private:
    std::unique_ptr<QLibrary> lib_;
};

} // namespace os
