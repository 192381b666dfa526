// libkestrumf.so: the host's agenda library as the stand-in host ships it. Loaded by name for
// one call and unloaded afterwards, so everything a call makes is gone before it returns.

#include "api/kestrumf_api.h"
#include "siblings/kestrumf/agenda_form.h"

#include "core/context/tabx_form.h"
#include "core/text/date_utente.h"
#include "core/ui/applicazione.h"
#include "core/ui/dialoghi_motore.h"

#include <QApplication>

#include <memory>
#include <type_traits>

namespace {

enum Esito : int32_t {
    Eseguita = 0,
    SenzaInterfaccia = 1,
    ArchivioNonConnesso = 2,
    ErroreInterno = 3,
};

QString Testo(const char* t)
{
    return t ? QString::fromUtf8(t).trimmed() : QString();
}

int32_t Esegui(int32_t utente, const QString& data, const QString& professionista,
               const QString& ora)
{
    // A host that is not a Qt program gets an application object for the call.
    const std::unique_ptr<QApplication> app = core::ApplicazionePerLaChiamata("kestrumf");
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return SenzaInterfaccia;
    core::TTabXForm ctx(nullptr, 0);
    ctx.SetUserPerNum(utente);
    // The diary is only read: an archive that is not there is never created.
    ctx.ConnettiDatabase0(ctx.CaricaParametro(QStringLiteral("Archivio Kestrum")), false);
    if (!ctx.IBDatabase1.connected())
        return ArchivioNonConnesso;
    const core::DataLetta giorno = core::LeggiData(data);
    kestrumf::TAgendaForm form(ctx.IBDatabase1, giorno.ok() ? giorno.data : QDate::currentDate(),
                               professionista, ora);
    form.exec();
    return Eseguita;
}

} // namespace

VELMO_EXPORT int32_t VELMO_CALL ShowModalAgendaFormX(int32_t utente, const char* data,
                                                     const char* professionista, const char* ora)
{
    try {
        core::InstallaDialoghiMotore();
        return Esegui(utente, Testo(data), Testo(professionista), Testo(ora));
    } catch (...) {
        // No exception leaves the library.
        return ErroreInterno;
    }
}

static_assert(std::is_same_v<decltype(&ShowModalAgendaFormX), ShowModalAgendaFormXFn>,
              "the entry must match what its callers load");
