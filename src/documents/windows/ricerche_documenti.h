#pragma once

// The lookups the documents' header frame and search frame share, in the documents' project.

#include "core/context/tabx_form.h"
#include "core/lookup/ricerca_qor.h"
#include "core/lookup/richiesta_qor.h"
#include "core/text/stringhe.h"
#include "documents/windows/dati_documenti.h"
#include "platform/ui/prompts.h"

#include <QLineEdit>

namespace documents {

// A lookup of `tabella` with the situations of its form and of its grid.
inline core::TRichiestaQor RichiestaDocumenti(const char* tabella, int form, int griglia)
{
    constexpr int kProgetto = 511;
    core::TRichiestaQor r;
    r.NomeTabella = QLatin1String(tabella);
    r.CodiceProgettoForm = kProgetto;
    r.SituazioneForm = form;
    r.CodiceProgetto = kProgetto;
    r.SituazioneQorGrid = griglia;
    return r;
}

// The lookup run over the window of `campo`, without the library's own warnings: the code
// chosen, empty when none.
inline QString CercaDocumenti(const TDatiDocumenti& dati, const QWidget* campo,
                              const core::TRichiestaQor& r)
{
    return core::ChiamaRicercaQor(dati.contesto().GetNumUser(),
                                  static_cast<quintptr>(campo->window()->winId()), r.Testo(),
                                  core::TAvvisiKolfen::Silenzioso);
}

// The price list of the professional typed in `professionista`, positioned on the service in
// `prestazione`: the code chosen is written there and takes the focus. Without a professional
// a warning, and the focus goes to him.
inline void CercaPrestazioneDocumenti(const TDatiDocumenti& dati, QLineEdit* professionista,
                                      QLineEdit* prestazione)
{
    const QString codiceProfessionista = professionista->text();
    if (codiceProfessionista.isEmpty()) {
        ui::prompts().warning(QStringLiteral("E' necessario specificare prima il professionista"));
        professionista->setFocus();
        return;
    }
    core::TRichiestaQor r = RichiestaDocumenti("PRESTAZ", 33, 34);
    r.Campo(QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Codice"))
        .Campo(QStringLiteral("DESCRIZIONE1"), QStringLiteral("Descrizione 1"))
        .Campo(QStringLiteral("DESCRIZIONE2"), QStringLiteral("Descrizione 2"));
    r.FocusIniziale = QStringLiteral("CODICEPRESTAZIONE");
    r.CampiRitorno = {QStringLiteral("CODICEPRESTAZIONE")};
    r.Filtro = core::TFiltroRicerca::Uguale(QStringLiteral("CODICEPROFESSIONISTA"),
                                            {core::ConAccentoAcuto(codiceProfessionista)});
    r.PosizionaSu(QStringLiteral("CODICEPRESTAZIONE"), core::ConAccentoAcuto(prestazione->text()));
    const QString codice = CercaDocumenti(dati, prestazione, r);
    if (codice.isEmpty())
        return;
    prestazione->setText(codice);
    prestazione->setFocus();
}

} // namespace documents
