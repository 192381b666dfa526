#pragma once

// What a PDF file says, read with the poppler tools (pdftotext, pdfinfo) as a reader would.

#include <QHash>
#include <QString>
#include <QStringList>

namespace test {

// The text of each page, in order; empty when the file cannot be read.
QStringList paginePdf(const QString& file);

// The ink of a word as it looks on paper: its pixels, the page drawn at 150 dpi, counted as
// red or as black (greys included); the white around the letters and other colours count
// for neither.
struct Inchiostro
{
    int rossi = 0;
    int neri = 0;
};
// Each word of the first page with the ink inside its box, the boxes of a word that appears
// more than once summed. Empty when the file cannot be read or drawn.
QHash<QString, Inchiostro> inchiostroParole(const QString& file);

} // namespace test
