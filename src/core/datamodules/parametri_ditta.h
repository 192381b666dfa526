#pragma once

#include <QString>

#include <span>

namespace core {

class TTabXForm;

// A company parameter a data module copies into MemTabX: read from the user's parameters by
// its caption, stored under its name.
struct TParametroDitta
{
    const char* Didascalia;
    const char* Nome;
};

// Copies the parameters, in the order given, into MemTabX as "MRV" rows of the current user.
// A parameter that cannot be read (no user archive) is copied empty: the missing archive is
// reported by whoever needs it.
void CopiaParametriDitta(TTabXForm& ctx, std::span<const TParametroDitta> parametri);

// What both data modules say when the company's main archive file is missing.
QString AvvisoArchivioMancante();

} // namespace core
