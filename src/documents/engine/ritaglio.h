#pragma once

// "Copia in ritaglio" and "Incolla da ritaglio" of the documents window: a document with its
// lines copied into the lookup library's clipboard and pasted back as a new document of the
// series, numbered like any new document.

#include "documents/engine/serie.h"

#include <QString>

namespace core {
class TTabXForm;
}

namespace documents {

// Hands the copy of document `id` to the lookup library. False when nothing was kept (the
// library said why in an error box, or is not there).
bool CopiaInRitaglio(core::TTabXForm& ctx, const Serie& s, const QString& id);

// Pastes the kept document as a new document of today in the series (key from the series'
// generator) with the next number of the year, taken under the series' lock and committed
// with the paste: two pastes at once never share a number, and a paste cut short at any
// moment leaves no document or a numbered one. False after an error box, with nothing left
// behind; `idNuovo` is the new document's ID on success.
bool IncollaDaRitaglio(core::TTabXForm& ctx, const Serie& s, QString& idNuovo);

} // namespace documents
