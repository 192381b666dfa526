#include "core/datamodules/parametri_ditta.h"

#include "core/context/tabx_form.h"

namespace core {

void CopiaParametriDitta(TTabXForm& ctx, std::span<const TParametroDitta> parametri)
{
    const QString utente = QString::number(ctx.GetNumUser());
    for (const TParametroDitta& p : parametri) {
        QString valore;
        try {
            valore = ctx.CaricaParametro(QString::fromUtf8(p.Didascalia));
        } catch (const db::Error&) {
        }
        ctx.Inserisci(QStringLiteral("MRV"), QString::fromUtf8(p.Nome), {}, valore, {}, {}, {},
                      {}, utente);
    }
}

QString AvvisoArchivioMancante()
{
    return QStringLiteral("Attenzione: l'archivio Kestrum non è stato trovato.\n"
                          "Impossibile procedere");
}

} // namespace core
