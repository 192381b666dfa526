#pragma once

// The print library's preview as its user prints it to a PDF file: the step that works it, for
// a test that reads what the print holds.

#include "support/pilota_dialoghi.h"

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QString>

namespace test {

// Queues the preview's step: its pages printed to `pdf`, then the preview closed.
inline void AccodaAnteprimaInPdf(PilotaDialoghi& pilota, const QString& pdf)
{
    pilota.accodaPasso(QStringLiteral("AnteprimaWumo"), [pdf](QWidget& w) {
        auto& a = static_cast<QPrintPreviewDialog&>(w);
        a.printer()->setOutputFormat(QPrinter::PdfFormat);
        a.printer()->setOutputFileName(pdf);
        a.findChild<QPrintPreviewWidget*>()->print();
        a.reject();
    });
}

} // namespace test
