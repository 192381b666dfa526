#pragma once

namespace avvio {

// Installs what the library's windows reach through seams: the engine's and the documents'
// boxes, the query tool on the archive and on local tables, the medical reports, the client and
// professionals' registers the documents consult and pick from; and sets the library's number
// and date formats. Every way into a window runs it first (each entry, each command the host
// opens in its own process); a second run changes nothing that a first one installed.
void PreparaServizi();

} // namespace avvio
