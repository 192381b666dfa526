/*
 * Connects the documents windows to the client and professional registers, and sets up the
 * dialogs, query tools and reports of the other modules. PreparaServizi hands the documents code
 * five functions from the unnamed namespace, each of which builds a register form, shows it and
 * waits until it closes. The two that pick also write the chosen code back through their reference
 * parameter; the other three only report whether the form was shown.
 */
#include "avvio/servizi.h"

#include "clients/clienti/clienti_form.h"
#include "clients/clienti/frame_clienti_pagina1.h"
#include "core/context/formati.h"
#include "core/ui/dialoghi_motore.h"
#include "documents/windows/aperture_documenti.h"
#include "documents/windows/comandi_popup.h"
#include "documents/windows/dialoghi_documenti.h"
#include "platform/ui/prompts.h"
#include "professionals/profess_form.h"
#include "query/finestre/apertura_query.h"
#include "query/locale/nim_query_form.h"
#include "reports/aperture_referti.h"

#include <QPushButton>

#include <memory>

namespace avvio {

namespace {

// The client register, consulted from the documents window on its data module.
bool ConsultaCliente(QWidget* owner, const core::TUsoDataModuleKestrumF* dm, const QString& codice)
{
    // The unique_ptr destroys the form on both returns, so nothing may keep a pointer to it after
    // the call.
    std::unique_ptr<clients::TClientiForm> registro(
        clients::TClientiForm::CreaConDataModule(owner, dm));
    // A false answer here means the window was never shown.
    if (!registro->SettaPerConsultazione(codice))
        return false;
    core::MostraEAttendiChiusura(registro.get());
    return true;
}

// The documents' holder, edited from the documents window on its data module.
bool ModificaCliente(QWidget* owner, const core::TUsoDataModuleKestrumF* dm, const QString& codice)
{
    std::unique_ptr<clients::TClientiForm> registro(
        clients::TClientiForm::CreaConDataModule(owner, dm));
    registro->AbilitaRitorno(true);
    // The code is a const input and no choice is read back from this form, so the return button
    // has no use here.
    registro->FrameClientiPagina1Edit1_1->ButtonRitorna->hide();
    registro->DisabilitaRefresh();
    if (!registro->SettaPerEditazione(codice))
        return false;
    core::MostraEAttendiChiusura(registro.get());
    return true;
}

// The professionals' register, consulted from the documents window on its data module.
bool ConsultaProfessionista(QWidget* owner, const core::TUsoDataModuleKestrumF* dm,
                            const QString& codice)
{
    std::unique_ptr<professionals::TProfessForm> registro(
        professionals::TProfessForm::CreaConDataModule(owner, dm));
    if (!registro->SettaPerConsultazione(codice))
        return false;
    core::MostraEAttendiChiusura(registro.get());
    return true;
}

// The client register to edit and pick from the documents' header.
bool ScegliCliente(QWidget* owner, const core::TUsoDataModuleKestrumF* dm, QString& codice)
{
    std::unique_ptr<clients::TClientiForm> registro(
        clients::TClientiForm::CreaConDataModule(owner, dm));
    registro->AbilitaRitorno(true);
    registro->DisabilitaRefresh();
    // An empty code skips the positioning. A code that can't be set only warns, and the register
    // still opens so the user can pick another, whereas ModificaCliente gives up at this point.
    if (!codice.isEmpty() && !registro->SettaPerEditazione(codice))
        ui::prompts().warning(QStringLiteral("Attenzione: codice cliente inesistente"));
    core::MostraEAttendiChiusura(registro.get());
    // Closing with any other result leaves the caller's code as it was, even one just reported as
    // nonexistent.
    if (registro->Risultato() != clients::TClientiForm::TRisultato::Ok)
        return false;
    codice = registro->RigaCorrente().value(QStringLiteral("CODICE")).toString();
    return true;
}

// The professionals' register, with a data module of its own, to edit and pick.
bool ScegliProfessionista(QWidget* owner, const core::TUsoDataModuleKestrumF* dm, QString& codice)
{
    // Takes only the context from the caller's data module, unlike the client forms, which receive
    // the module itself.
    std::unique_ptr<professionals::TProfessForm> registro(
        professionals::TProfessForm::CreaConParametri(owner, dm->CellaContesto()));
    registro->DisabilitaRefresh();
    if (!codice.isEmpty() && !registro->SettaPerEditazione(codice))
        ui::prompts().warning(QStringLiteral("Attenzione: codice professionista inesistente"));
    // Its "Ritorna" names the chosen professional.
    core::MostraEAttendiChiusura(registro.get());
    // An empty Scelto counts as no choice, and the caller's code stays unchanged.
    if (registro->Scelto.isEmpty())
        return false;
    codice = registro->Scelto;
    return true;
}

} // namespace

void PreparaServizi()
{
    core::InstallaDialoghiMotore();
    documents::InstallaDialoghiDocumenti();
    query::InstallaStrumentoQuery();
    query::InstallaStrumentoQueryLocale();
    reports::InstallaReferti();
    // Each of the five functions is installed only where none is set yet, so one installed earlier
    // stays in force and a repeated call does not replace it.
    if (!documents::ConsultaClienti())
        documents::InstallaConsultaClienti(ConsultaCliente);
    if (!documents::EditaCliente())
        documents::InstallaEditaCliente(ModificaCliente);
    if (!documents::ConsultaProfessionisti())
        documents::InstallaConsultaProfessionisti(ConsultaProfessionista);
    if (!documents::ScegliCliente())
        documents::InstallaScegliCliente(ScegliCliente);
    if (!documents::ScegliProfessionista())
        documents::InstallaScegliProfessionista(ScegliProfessionista);
    core::ImpostaFormatiLibreria();
}

} // namespace avvio
