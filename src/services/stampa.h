#pragma once

// How the services windows start a print of theirs.

#include "core/context/tabx_form.h"
#include "core/errori/errore_utente.h"
#include "core/print/st_qor_stampa.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

#include <QDir>
#include <QString>

#include <functional>

namespace services {

// The report `report` of the program's report folder, printed at once (no print dialog) with
// its progress bar, through the company's temporary folder.
inline void ParametriStampa(core::TStQorParametri& p, core::TTabXForm& ctx, const QString& report,
                            const QString& titolo)
{
    p.Report = QDir(os::nativePath(ctx.GetV(QStringLiteral("BinDir"))))
                   .filePath(QStringLiteral("report/") + report);
    p.Modalita = 1;
    p.DirectoryTemp = ctx.GetV(QStringLiteral("TabTempDir"));
    p.MostraPrintDialog = false;
    p.MostraProgressBar = true;
    p.TitoloStampa = titolo;
}

// Runs the print, after the caller's last word on it (`prima`, when set); a failed print is
// told to the user.
inline void EseguiStampa(core::TStQorStampa& lavoro,
                         const std::function<void(core::TStQorStampa&)>& prima)
{
    if (prima)
        prima(lavoro);
    try {
        lavoro.Esegui();
    } catch (const core::ErroreUtente& e) {
        ui::prompts().error(QStringLiteral("Errore durante la stampa:") + QLatin1Char('\n') +
                            e.messaggio());
    }
}

} // namespace services
