#pragma once

// The way into the query tool for the grid and the registers: the tool opens its window on one
// table of an archive and returns when that window closes. The tool lives in the library with
// its callers; the engine does not link it and reaches it through this seam, which the
// library's entries fill when it starts.

#include <QString>

#include <functional>

namespace db {
class Database;
} // namespace db

namespace core {

struct TRichiestaQuery
{
    QString Tabella;
    // The caller's archive: the tool opens a connection of its own on the same database.
    db::Database* BaseDati = nullptr;
    QString DirectoryBin;
    QString DirectoryLavoro;
    QString Sezione; // settings section: the company
    bool EseguiSubito = false;
    QString FileImpostazioni;
    int Utente = 0;
    QString NomeFileEsportazione;
    // Runs once the tool is known to be there, before it opens (the grid fills its staging
    // table here, so nothing is written for a tool that is not there); false abandons the call
    // with the message to show.
    std::function<bool(QString& errore)> Prepara;
};

// The tool's opening: shows its window on the request and returns when it closes.
using TStrumentoQuery = std::function<void(const TRichiestaQuery&)>;

// Installs the tool (empty: none); answers the one installed before.
TStrumentoQuery InstallaStrumentoQuery(TStrumentoQuery strumento);

// Opens the tool. False, with the message to show, when the tool is not installed or the
// request names no table or archive.
bool ApriQueryArchivio(const TRichiestaQuery& richiesta, QString& errore);

} // namespace core
