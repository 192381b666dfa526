/*
 * Each call builds a register window, points it at a code, waits until it closes and returns the
 * pick. The unique_ptr outlives Attendi, so Scelto is read before the window is destroyed.
 */
#include "professionals/aperture_professionisti.h"

#include "core/errori/guardia.h"
#include "platform/ui/prompts.h"
#include "professionals/profess_form.h"

#include <memory>

namespace professionals {

namespace {

const QString kInesistente = QStringLiteral("Attenzione: codice professionista inesistente");

// The professional the user picked before closing (never merely the row left current).
QString Attendi(TProfessForm* f)
{
    core::MostraEAttendiChiusura(f);
    return f->Scelto;
}

} // namespace

QString ApriProfessionistaInModifica(QWidget* owner, core::TCellaContesto* cellaContesto,
                                     const QString& codice)
{
    // The refresh button is disabled before the window is positioned or shown.
    std::unique_ptr<TProfessForm> f(TProfessForm::CreaConParametri(owner, cellaContesto));
    f->DisabilitaRefresh();
    if (!codice.isEmpty() && !f->SettaPerEditazione(codice))
        ui::prompts().warning(kInesistente);
    return Attendi(f.get());
}

QString ApriProfessionistaInConsultazione(QWidget* owner,
                                          const core::TUsoDataModuleKestrumF* prestatore,
                                          const QString& codice)
{
    std::unique_ptr<TProfessForm> f(TProfessForm::CreaConDataModule(owner, prestatore));
    // Unlike the editing path, an empty code is not exempt here: it goes through the same lookup,
    // and a false ends the call before the window appears.
    if (!f->SettaPerConsultazione(codice)) {
        ui::prompts().warning(kInesistente);
        return {};
    }
    return Attendi(f.get());
}

} // namespace professionals
