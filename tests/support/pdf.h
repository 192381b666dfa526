#pragma once

// What a PDF file says, read with the poppler tools (pdftotext, pdfinfo) as a reader would.

#include <QString>
#include <QStringList>

namespace test {

// The text of each page, in order; empty when the file cannot be read.
QStringList paginePdf(const QString& file);

} // namespace test
