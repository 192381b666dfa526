// libtesk.so: the documents library, as far as the fee notes made from instalments need it.
// Loaded by name for one call and unloaded afterwards, so everything a call makes is gone
// before it returns. It works on the accounting archive the user's company names.

#include "api/tesk_api.h"
#include "siblings/tesk/consulta_cliente_form.h"
#include "siblings/tesk/dati_fatture.h"
#include "siblings/tesk/fattura_form.h"

#include "core/context/tabx_form.h"
#include "core/datamodules/parametri_ditta.h"
#include "core/ui/applicazione.h"
#include "core/ui/dialoghi_motore.h"
#include "platform/ui/prompts.h"

#include <QApplication>

#include <functional>
#include <memory>
#include <type_traits>

namespace {

enum Esito : int32_t {
    Eseguita = 0,
    SenzaInterfaccia = 1,
    ArchivioNonConnesso = 2,
    ErroreInterno = 3,
    ParcellaNonTrovata = 4,
};

QString Testo(const char* t)
{
    return t ? QString::fromUtf8(t).trimmed() : QString();
}

// Runs `lavoro` on the accounting archive of the user's company.
int32_t SullaContabilita(int32_t utente, const std::function<int32_t(tesk::TDatiFatture&)>& lavoro)
{
    // A host that is not a Qt program gets an application object for the call.
    const std::unique_ptr<QApplication> app = core::ApplicazionePerLaChiamata("tesk");
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return SenzaInterfaccia;
    core::TTabXForm ctx(nullptr, 0);
    ctx.SetUserPerNum(utente);
    core::CopiaParametriDitta(ctx, core::TParametriDitta::Modulo);
    // The accounting program's archive is only opened where it is, never created.
    ctx.ConnettiDatabase5(QStringLiteral("ContabArchivioFB"));
    if (!ctx.IBDatabase5.connected())
        return ArchivioNonConnesso;
    tesk::TDatiFatture dati(ctx.IBDatabase5);
    return lavoro(dati);
}

template <typename F> int32_t Protetta(F&& chiamata)
{
    try {
        core::InstallaDialoghiMotore();
        return chiamata();
    } catch (const std::exception& e) {
        // No exception leaves the library: the user is told, the caller gets the code.
        try {
            ui::prompts().error(QStringLiteral("Errore interno della gestione parcelle:\r") +
                                QString::fromUtf8(e.what()));
        } catch (...) {
        }
        return ErroreInterno;
    } catch (...) {
        return ErroreInterno;
    }
}

} // namespace

VELMO_EXPORT int32_t VELMO_CALL VelmoEditaFatturaE(int32_t utente, int32_t idFattura,
                                                   const char* linea, const char* tipoDocumento)
{
    Q_UNUSED(linea);
    Q_UNUSED(tipoDocumento);
    return Protetta([&] {
        return SullaContabilita(utente, [&](tesk::TDatiFatture& dati) -> int32_t {
            tesk::TFatturaForm editor(dati, idFattura);
            if (!editor.Trovata()) {
                ui::prompts().warning(
                    QStringLiteral("Attenzione: la parcella con ID %1 non è presente in archivio")
                        .arg(idFattura));
                return ParcellaNonTrovata;
            }
            editor.exec();
            return Eseguita;
        });
    });
}

VELMO_EXPORT int32_t VELMO_CALL VelmoConsultaClienteE(int32_t utente, int32_t idFattura,
                                                      const char* linea, const char* tipoDocumento,
                                                      const char* codiceCliente)
{
    return Protetta([&] {
        return SullaContabilita(utente, [&](tesk::TDatiFatture& dati) -> int32_t {
            tesk::TConsultaClienteForm elenco(dati, Testo(codiceCliente), Testo(linea),
                                              Testo(tipoDocumento), idFattura);
            elenco.exec();
            return Eseguita;
        });
    });
}

static_assert(std::is_same_v<decltype(&VelmoEditaFatturaE), VelmoEditaFatturaEFn>,
              "the entry must match what its callers load");
static_assert(std::is_same_v<decltype(&VelmoConsultaClienteE), VelmoConsultaClienteEFn>,
              "the entry must match what its callers load");
