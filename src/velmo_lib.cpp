// libvelmo.so: the seven exported entry functions. Loading and unloading the library run
// nothing of the system's own: all work starts here. Each entry sets the library's number
// and date formats, hands over to its opener and answers 0; no exception leaves it. Once an
// entry has run, the library stays loaded until the process ends (its application object and
// its exit handler live in it).
#include "api/velmo_api.h"

#include "clients/clienti/clienti_form.h"
#include "clients/clienti/frame_clienti_pagina1.h"
#include "core/context/formati.h"
#include "core/errori/guardia.h"
#include "core/ui/applicazione.h"
#include "core/ui/dialoghi_motore.h"
#include "documents/windows/aperture_documenti.h"
#include "documents/windows/comandi_popup.h"
#include "documents/windows/dialoghi_documenti.h"
#include "platform/db/db.h"
#include "platform/db/process_end.h"
#include "platform/ui/prompts.h"
#include "professionals/profess_form.h"
#include "query/finestre/apertura_query.h"
#include "query/locale/nim_query_form.h"
#include "reports/aperture_referti.h"
#include "services/aperture.h"

#include <QApplication>
#include <QPushButton>

#include <cstdint>
#include <exception>

using namespace services;

namespace {

// A host that is not a Qt program has no application object: the library makes one, once,
// and keeps it for the life of the process.
void AssicuraApplicazione()
{
    core::ApplicazionePerLaChiamata("velmo").release();
}

// The client register, consulted from the documents window on its data module.
bool ConsultaCliente(QWidget* owner, const core::TUsoDataModuleKestrumF* dm, const QString& codice)
{
    std::unique_ptr<clients::TClientiForm> registro(
        clients::TClientiForm::CreaConDataModule(owner, dm));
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
    if (!codice.isEmpty() && !registro->SettaPerEditazione(codice))
        ui::prompts().warning(QStringLiteral("Attenzione: codice cliente inesistente"));
    core::MostraEAttendiChiusura(registro.get());
    if (registro->Risultato() != clients::TClientiForm::TRisultato::Ok)
        return false;
    codice = registro->RigaCorrente().value(QStringLiteral("CODICE")).toString();
    return true;
}

// The professionals' register, with a data module of its own, to edit and pick.
bool ScegliProfessionista(QWidget* owner, const core::TUsoDataModuleKestrumF* dm, QString& codice)
{
    std::unique_ptr<professionals::TProfessForm> registro(
        professionals::TProfessForm::CreaConParametri(owner, dm->CellaContesto()));
    registro->DisabilitaRefresh();
    if (!codice.isEmpty() && !registro->SettaPerEditazione(codice))
        ui::prompts().warning(QStringLiteral("Attenzione: codice professionista inesistente"));
    // Its "Ritorna" names the chosen professional.
    core::MostraEAttendiChiusura(registro.get());
    if (registro->Scelto.isEmpty())
        return false;
    codice = registro->Scelto;
    return true;
}

template <typename F> int32_t Entrata(F&& apri)
{
    try {
        AssicuraApplicazione();
        // The windows live in the host's process, which may end from inside Qt (its X11
        // platform calls exit when the display goes away): the engine is shut down first.
        db::shutDownEngineAtExit();
        core::InstallaDialoghiMotore();
        documents::InstallaDialoghiDocumenti();
        query::InstallaStrumentoQuery();
        query::InstallaStrumentoQueryLocale();
        reports::InstallaReferti();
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
        apri();
    } catch (const db::Error& e) {
        // The cause in Italian; the database's own words go to the log.
        ui::prompts().error(QStringLiteral("Errore nell'accesso all'archivio") +
                            QLatin1Char('\n') + core::TestoErroreArchivio(e));
    } catch (const std::exception& e) {
        ui::prompts().error(QStringLiteral("Errore interno") + QLatin1Char('\n') +
                            QString::fromUtf8(e.what()));
    } catch (...) {
        ui::prompts().error(QStringLiteral("Errore interno"));
    }
    return 0;
}

QString Codice(const char* codice)
{
    return codice ? QString::fromUtf8(codice) : QString();
}

} // namespace

VELMO_EXPORT int32_t VELMO_CALL ShowGestPresFormX(int32_t utente, int32_t idFinestra)
{
    return Entrata([&] { ApriGestPresForm(utente, idFinestra); });
}

VELMO_EXPORT int32_t VELMO_CALL ShowCodPrestazFormX(int32_t utente, int32_t idFinestra)
{
    return Entrata([&] { ApriCodPrestazForm(utente, idFinestra); });
}

VELMO_EXPORT int32_t VELMO_CALL ShowImpoFormX(int32_t utente, int32_t idFinestra)
{
    return Entrata([&] { ApriImpoForm(utente, idFinestra); });
}

VELMO_EXPORT int32_t VELMO_CALL ShowGestPresCliFormX(int32_t utente, const char* codiceCliente)
{
    return Entrata([&] { ApriGestPresCliForm(utente, Codice(codiceCliente)); });
}

VELMO_EXPORT int32_t VELMO_CALL ShowStudiSetFormX(int32_t utente, int32_t idFinestra)
{
    return Entrata([&] { ApriStudiSetForm(utente, idFinestra); });
}

VELMO_EXPORT int32_t VELMO_CALL ShowAnalisiImpagatoFormX(int32_t utente, int32_t idFinestra)
{
    return Entrata([&] { ApriAnalisiImpagatoForm(utente, idFinestra); });
}

VELMO_EXPORT int32_t VELMO_CALL ShowGestPresCli2FormX(int32_t utente, const char* codiceCliente)
{
    return Entrata([&] { ApriGestPresCli2Form(utente, Codice(codiceCliente)); });
}
