#pragma once

#include <QString>

namespace core {

class TTabXForm;

// Who copies the company parameters: the module data module needs a part of them, the
// business data module all.
enum class TParametriDitta { Modulo, Tutti };

// Copies the company parameters into MemTabX as "MRV" rows of the current user, in one fixed
// order: each read from the user's parameters by its caption and stored under its name. A
// parameter that cannot be read (no user archive) is copied empty: the missing archive is
// reported by whoever needs it.
void CopiaParametriDitta(TTabXForm& ctx, TParametriDitta quali);

// What both data modules say when the company's main archive file is missing.
QString AvvisoArchivioMancante();

} // namespace core
