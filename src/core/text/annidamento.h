#pragma once

// How deep a document read from outside may nest: lookup and print requests, print jobs,
// copy and paste documents, the clipboard, print projects. The readers of those documents
// descend one level at a time (Qt's element text and document tree do so by recursion), so a
// document nested a hundred thousand levels deep would end the host on its stack. None of the
// system's documents nests more than a handful of levels.

#include <QString>

namespace core {

constexpr int kLivelliMassimi = 64;

// The message for a document nested deeper than kLivelliMassimi.
QString MessaggioAnnidamento();

// Whether the XML text nests its elements at most kLivelliMassimi deep; when deeper, false with
// MessaggioAnnidamento() in `errore`. Read without recursion. A text that is not well-formed
// is measured up to its first fault and left to its reader to refuse.
bool AnnidamentoXmlAmmesso(const QString& testo, QString& errore);

} // namespace core
