#pragma once

// The way into the query tool over local tables for the lookup windows of the file-based
// accounting tables: the tool opens its window on the lookup's table and returns when that
// window closes. Like the archive's tool, it lives in the library and is reached through this
// seam, which the library's entries fill when it starts.

#include <QString>

#include <functional>

class QWidget;

namespace core {

struct TRichiestaQueryLocale
{
    QString CartellaTabella; // the lookup's table: folder and file name
    QString Tabella;
    QString DirectoryLavoro; // the context's "TabTempDir"
    QString DirectoryBin;    // the context's "BinDir"
    QString Ditta;
    // The one-record view of the record whose Codice is `Codice`, with the accounting folder
    // ("ContabDir") as the tool's data folder; otherwise the query road, with "&Ritorna".
    bool UnRecord = false;
    QString Codice;
    QString CartellaDati;
    // The query road's "&Ritorna" when the current answer row has no field Codice.
    QString AvvisoRitorno;
    QWidget* Padre = nullptr;
};

// Shows the window; true with the code the user brought back by "&Ritorna" (query road).
using TStrumentoQueryLocale =
    std::function<bool(const TRichiestaQueryLocale&, QString& codiceRitornato)>;

// Installs the tool (empty: none); answers the one installed before.
TStrumentoQueryLocale InstallaStrumentoQueryLocale(TStrumentoQueryLocale strumento);

// Opens the tool. False, with `errore` set, when the tool is not installed; false with an
// empty `errore` when the window closed without a code to bring back.
bool ApriQueryLocale(const TRichiestaQueryLocale& richiesta, QString& codiceRitornato,
                     QString& errore);

} // namespace core
