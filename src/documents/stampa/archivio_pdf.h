#pragma once

// The PDF archive of printed documents and the electronic-invoice step that runs before a
// print: both work on one document of a series, for the print window.
//
// The archive is prepared before the request (settings, folders, the file's path) and
// recorded after it, once the print library has written the file: an archive row never points
// at a file that was not written. A file name is the document number made safe for a file
// system ("/", "\" and ".." cannot leave the dated folder), and a file's record is found by
// its folder and its name together, since numbers repeat from year to year and across series.

#include "documents/engine/serie.h"

#include <QDate>
#include <QString>

#include <functional>

namespace core {
class TDataModuleKestrumF;
class TTabXForm;
} // namespace core

namespace documents {

// The PDF of one print, while it is being made.
struct TPdfStorico
{
    QString percorso;         // the full path of the file
    QString cartella;         // its folder, ending with a separator
    QString nomeFile;         // "<number>.pdf"
    QString percorsoBase;     // the base-path setting as stored
    QString tipoCollegamento; // "Fatture", "Fatture 2", ...
};

// A document number as a file name: characters a file system refuses or reads as folders
// become "_", and a name of dots only is no name; empty when nothing is left.
QString NomeFilePdf(const QString& numero);

// Whether this print archives a PDF, and where: settings, folders (made when missing, a
// failure said), a file not there yet. Warnings are shown as the settings require; false
// also silently (series 1, not enabled, the file already there).
bool PreparaPdfStorico(core::TDataModuleKestrumF& dm, const Serie& serie, const QString& id,
                       TPdfStorico& pdf);
// Records the written file and its link with the document. False after the error message
// (the statement saved to Errore.sql).
bool RegistraPdfStorico(core::TTabXForm& contesto, const QString& id, const TPdfStorico& pdf);

// The electronic-invoice step: by the user's setting nothing, the window's own route (when
// `generaSpuntata`), or the transfer into the accounting archive (series 0 and 2). Whatever
// it says, the print goes on.
void GestisciFTElettronica(core::TDataModuleKestrumF& dm, const Serie& serie, const QString& id,
                           bool generaSpuntata);
// The window's own route: the document's progressive number drawn once from the accounting
// archive's counter (a number another workstation stored first is the one used), the export
// folder and file name, the series' export.
void GeneraFTElettronica(core::TDataModuleKestrumF& dm, const Serie& serie, const QString& id);
// A fiscal code or VAT number that can name a file: 11 to 16 letters and digits.
bool CodiceCedenteValido(const QString& codice);
// Test seam: called after the route read the document without a number and before it draws
// one (another workstation may store its own in between).
void ImpostaOsservatoreProgressivo(std::function<void()> osservatore);

} // namespace documents
