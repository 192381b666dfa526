/*
 * Carries an answer's look between grid and store, and asks the user before a changed definition
 * or look is kept. Both directions of the look use the same rule, characters times average glyph
 * plus margin, so a look read from a grid can be put back on it. Validation is the one path that
 * may write without a question, when the next step has to follow new fields.
 */
#include "query/finestre/storico_comune.h"

#include "platform/ui/prompts.h"
#include "query/storico/catena.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace query {

void AggiungiSuggerimentiF11F12(QWidget* pannello, int sotto, QLabel*& f11, QLabel*& f12)
{
    const auto suggerimento = [pannello](const QString& testo, const QString& nome) {
        auto* l = new QLabel(testo, pannello);
        l->setObjectName(nome);
        l->setStyleSheet(QStringLiteral("color: fuchsia; font-weight: bold"));
        l->hide();
        return l;
    };
    f11 = suggerimento(QStringLiteral("F11 Prec."), QStringLiteral("LabelF11"));
    f12 = suggerimento(QStringLiteral("F12 Succ."), QStringLiteral("LabelF12"));
    if (auto* l = qobject_cast<QVBoxLayout*>(pannello->layout())) {
        // With 5 items and `sotto` 2 the place is 3; F12 goes in first and F11 then pushes it
        // down, so F11 ends above F12. A `sotto` larger than the count puts them at the top.
        const int dove = std::max(0, l->count() - sotto);
        l->insertWidget(dove, f12);
        l->insertWidget(dove, f11);
    }
}

void AmmettiColonneStrette(QTableView& griglia)
{
    // A width in characters is put on the grid as characters times the average glyph + 12.
    griglia.horizontalHeader()->setMinimumSectionSize(1 + 12);
}

TAspetto AspettoGriglia(const QTableView& griglia, const QStringList& nomi,
                        const TCodiciRaggruppa& codici)
{
    TAspetto aspetto;
    const QHeaderView* testata = griglia.horizontalHeader();
    const int carattere = std::max(1, griglia.fontMetrics().averageCharWidth());
    for (int p = 0; p < nomi.size() && p < TCodiciRaggruppa::kCampi; ++p) {
        // `p` is the place on screen and `c` the column shown there: names and widths go by
        // column, the codes by place.
        const int c = testata->logicalIndex(p);
        // Rounded to the nearest character: with a 7-pixel glyph, 264 gives (252 + 3) / 7 = 36. A
        // hidden column measures 0, which the floor turns into 1, so its former width is not kept.
        const int larghezza = griglia.columnWidth(c) - 12;
        aspetto.append({p, nomi[c], std::max(1, (larghezza + carattere / 2) / carattere),
                        griglia.isColumnHidden(c) ? 0 : 1, p, codici[p]});
    }
    return aspetto;
}

void ApplicaAspettoGriglia(QTableView& griglia, const TAspetto& aspetto,
                           const std::function<int(const QString&)>& indice,
                           const std::function<void(int, const QString&)>& titolo)
{
    QHeaderView* testata = griglia.horizontalHeader();
    const int carattere = griglia.fontMetrics().averageCharWidth();
    TAspetto perPosizione = aspetto;
    // Places are filled from the left, so in a complete look a move shifts only columns still to
    // be placed: from A, B, C to C, A, B, moving C to 0 already leaves A at 1 and B at 2.
    std::sort(perPosizione.begin(), perPosizione.end(),
              [](const TRigaAspetto& a, const TRigaAspetto& b) { return a.Pos < b.Pos; });
    for (const TRigaAspetto& a : perPosizione) {
        const int c = indice(a.NomeCampo);
        if (c < 0)
            continue;
        griglia.setColumnWidth(c, std::max(1, a.Dim) * carattere + 12);
        griglia.setColumnHidden(c, a.Vis != 1);
        // A width of 5 cuts "DESCRIZIONE" to "DESCR".
        if (titolo && a.Dim < a.NomeCampo.size())
            titolo(c, a.NomeCampo.left(std::max(0, a.Dim)));
        if (a.Pos >= 0 && a.Pos < testata->count())
            testata->moveSection(testata->visualIndex(c), a.Pos);
    }
}

bool SalvaDefinizioneSuStorico(const TArchivioStorico& storico, const TChiaveStorico& chiave,
                               const TDefinizione& definizione)
{
    QString errore;
    if (storico.SalvaInterrogazione(chiave, definizione, errore))
        return true;
    ui::prompts().error(errore);
    return false;
}

// A user who declines every question leaves the store as it was and may still close. The result is
// false only when `valida` says so or the save fails.
bool OffriDefinizioneModificata(const TArchivioStorico& storico, const TChiaveStorico& chiave,
                                const TDefinizione& definizione,
                                const std::function<bool()>& valida)
{
    if (ChiaveSuccessiva(definizione) > 0) {
        if (ui::prompts().okCancel(QStringLiteral("La query è stata modificata; Effettuo il "
                                                  "controllo di validazione delle query "
                                                  "successive ?")))
            return valida();
        if (ui::prompts().okCancel(QStringLiteral(
                "La query è stata modificata; Effettuo il salvataggio senza il controllo "
                "validazione delle query successive ?")))
            return SalvaDefinizioneSuStorico(storico, chiave, definizione);
        return true;
    }
    if (ui::prompts().okCancel(kAggiornaStorico))
        return SalvaDefinizioneSuStorico(storico, chiave, definizione);
    return true;
}

bool ValidaNuovaRisposta(const TArchivioStorico& storico, const TChiaveStorico& chiave,
                         const TDefinizione& corrente, const QStringList& campi,
                         const std::function<void(const TDefinizione&)>& ripristina)
{
    const TDefinizione salvata = storico.RecuperaInterrogazione(chiave);
    const double successiva = ChiaveSuccessiva(corrente);
    const TDefinizione passoSuccessivo =
        successiva > 0 ? storico.RecuperaInterrogazione({kCodice1Passo, successiva})
                       : TDefinizione();
    switch (ValutaNuovaRisposta(corrente, salvata, passoSuccessivo, campi)) {
    case EsitoValidazione::Invariata:
        return true;
    // The step goes on whether the user accepts or not; a failed save shows its own message.
    case EsitoValidazione::Salva:
        if (ui::prompts().okCancel(kAggiornaStorico))
            SalvaDefinizioneSuStorico(storico, chiave, corrente);
        return true;
    // The result is false whatever the user answers; the stored rows go back only after a yes and
    // only if there are any.
    case EsitoValidazione::Blocca:
        if (ui::prompts().okCancel(QStringLiteral(
                "Attenzione: non è possibile eseguire le modifiche apportate;Ripristino la "
                "query iniziale cancellando tali cambiamenti?")) &&
            !salvata.isEmpty())
            ripristina(salvata);
        return false;
    case EsitoValidazione::Riscrivi: {
        QString errore;
        // The next step is written first: if the store refuses it, the current step stays
        // unwritten too and the stored pair still matches.
        if (!storico.SalvaInterrogazione({kCodice1Passo, successiva},
                                         RiscriviPassoSuccessivo(passoSuccessivo, campi),
                                         errore)) {
            ui::prompts().error(errore);
            return false;
        }
        return SalvaDefinizioneSuStorico(storico, chiave, corrente);
    }
    }
    return true;
}

void OffriAspettoSuStorico(const TArchivioStorico& storico, const TChiaveStorico& chiave,
                           const TAspetto& aspetto, bool base)
{
    if (base && storico.RecuperaAspetto(chiave).isEmpty())
        return;
    // The comparison comes first, so the user isn't asked about a look already stored.
    if (!storico.ControllaAspettoSalvato(chiave, aspetto) ||
        !ui::prompts().okCancel(QStringLiteral("Aggiornare lo storico aspetto?")))
        return;
    QString errore;
    if (!storico.SalvaAspetto(chiave, aspetto, errore))
        ui::prompts().error(errore);
}

} // namespace query
