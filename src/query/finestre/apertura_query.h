#pragma once

#include "core/grid/strumento_query.h"

namespace query {

// Opens the query tool's window modally on the request's table, through a connection of its
// own on the caller's archive (its transactions never touch the caller's), and returns when
// the window closes.
void ApriQueryArchivio(const core::TRichiestaQuery& richiesta);

// The work folder of a request that names none (neither it nor the settings file): a folder of
// the system's temporary folder.
QString CartellaLavoroPredefinita();

// Puts the tool behind the core's seam, so that the grid's "Query", the client register's print
// and the unpaid-amount analysis open it. The library's entries call it; later calls change
// nothing.
void InstallaStrumentoQuery();

} // namespace query
