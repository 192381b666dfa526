// libvelmo.so: the seven exported entry functions. Loading and unloading the library run
// nothing of the system's own: all work starts here. Each entry prepares the library's
// services and formats (avvio::PreparaServizi, which the host's own commands run as well),
// hands over to its opener and answers 0; no exception leaves it. Once an
// entry has run, the library stays loaded until the process ends (its application object and
// its exit handler live in it).
#include "api/velmo_api.h"

#include "avvio/servizi.h"
#include "core/errori/guardia.h"
#include "core/ui/applicazione.h"
#include "platform/db/db.h"
#include "platform/db/process_end.h"
#include "platform/ui/prompts.h"
#include "services/aperture.h"

#include <QApplication>
#include <QString>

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

template <typename F> int32_t Entrata(F&& apri)
{
    try {
        AssicuraApplicazione();
        // The windows live in the host's process, which may end from inside Qt (its X11
        // platform calls exit when the display goes away): the engine is shut down first.
        db::shutDownEngineAtExit();
        avvio::PreparaServizi();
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
