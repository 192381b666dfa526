/*
 * Installs the callback that makes a report from a document and then opens the reports form when
 * that worked.
 */
#include "reports/aperture_referti.h"

#include "core/windows/finestra_modulo.h"
#include "documents/windows/aperture_documenti.h"
#include "reports/referti_form.h"

#include <memory>

namespace reports {

void InstallaReferti()
{
    if (documents::GeneraReferto())
        return;
    documents::InstallaGeneraReferto([](QWidget* owner,
                                        const core::TUsoDataModuleKestrumF* prestatore,
                                        const QString& id, int serie) {
        // The unique_ptr destroys the form when the callback returns, whether or not it was shown.
        std::unique_ptr<TRefertiForm> f(TRefertiForm::CreaConDataModule(owner, prestatore));
        if (f->GeneraRefertoDaFattura(id, serie))
            core::MostraEAttendiChiusura(f.get());
    });
}

} // namespace reports
