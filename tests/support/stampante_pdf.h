#pragma once

// The dental chart's printer, for one scope: a PDF file of A4 pages at 600 dots per inch
// (4961 x 7016 printer pixels).

#include "core/ui/qor_image_form.h"
#include "support/installato.h"

#include <QPageSize>
#include <QPrinter>

#include <memory>

namespace test {

class StampanteMappaSuPdf : public Installato<core::TStampanteMappa>
{
public:
    explicit StampanteMappaSuPdf(QString pdf)
        : Installato(&core::InstallaStampanteMappa, [pdf] {
              auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
              p->setOutputFormat(QPrinter::PdfFormat);
              p->setOutputFileName(pdf);
              p->setResolution(600);
              p->setPageSize(QPageSize(QPageSize::A4));
              return p;
          })
    {
    }
};

} // namespace test
