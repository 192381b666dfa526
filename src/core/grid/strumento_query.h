#pragma once

// The grid's way into the query tool: the tool's library, loaded by name for one call, opens
// its window on one table of an archive and returns when that window closes.

#include <QString>

#include <functional>

namespace core {

struct TRichiestaQuery
{
    QString Tabella;
    QString Archivio; // the database name, as the connection knows it
    QString DirectoryBin;
    QString DirectoryLavoro;
    QString Sezione; // settings section: the company
    bool EseguiSubito = false;
    QString FileImpostazioni;
    int Utente = 0;
    // Runs once the tool's entry is found, before the call (the grid fills its staging table
    // here, so nothing is written for a tool that is not there); false abandons the call with
    // the message to show.
    std::function<bool(QString& errore)> Prepara;
};

// The library's name and entry.
inline constexpr const char* kLibreriaQuery = "Marvito";
inline constexpr const char* kEntrataQuery = "ApriQueryArchivio";

// The C entry of the query tool's library: texts in UTF-8, run-at-once 0 or 1; the answer is
// 0 when the window was shown.
using ApriQueryArchivioFn = int (*)(const char* tabella, const char* archivio,
                                    const char* directoryBin, const char* directoryLavoro,
                                    const char* sezione, int eseguiSubito,
                                    const char* fileImpostazioni, int utente);

// Calls the tool. False, with the message to show, when the tool is not installed or the
// request names no table.
bool ApriQueryArchivio(const TRichiestaQuery& richiesta, QString& errore);

} // namespace core
