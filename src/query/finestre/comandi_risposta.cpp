/*
 * Carries out the commands on a query's answer grid: sorting, summing, hiding columns, grouping
 * digits and switching to one record. Key releases enter through Filtro, which passes four
 * function keys on to Tasto, while Ordina and Somma open dialogs. The commands keep no data set of
 * their own: they ask finestra_ for it each time, after checking that the answer is showing. A
 * change of order, columns or grouping ends with RispostaCambiata. RigheUnRecord stands apart and
 * turns one record into name and text pairs.
 */
#include "query/finestre/comandi_risposta.h"

#include "core/datasets/data_set.h"
#include "core/text/layout_testo.h"
#include "core/text/stringhe.h"
#include "core/ui/widget_nominati.h"
#include "query/finestre/dialoghi_campi.h"
#include "query/modello/definizione.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTableView>
#include <QVector>

namespace query {

// The window, the widget and the grid are held by reference and not owned, so they must outlive
// this object.
TComandiRisposta::TComandiRisposta(TFinestraRisposta& finestra, QWidget& widget,
                                   QTableView& griglia, const QList<QObject*>& griglie,
                                   const QString& ditta)
    : finestra_(finestra), widget_(widget), griglia_(griglia), griglie_(griglie), ditta_(ditta)
{
}

QWidget* TComandiRisposta::CreaPromemoria(QWidget& finestra)
{
    auto* pannello = new QWidget(&finestra);
    pannello->setObjectName(QStringLiteral("PanelBasso"));
    auto* l = new QHBoxLayout(pannello);
    l->setContentsMargins(0, 0, 0, 0);
    for (const char* t :
         {"F3: elimina campo", "F4: aspetto base", "F5: raggruppa cifre", "F7: un record"})
        l->addWidget(core::Etichetta(QString::fromUtf8(t), pannello));
    l->addStretch();
    pannello->hide();
    return pannello;
}

QStringList TComandiRisposta::Nascoste() const
{
    QStringList nomi;
    const core::TDataSet* r = finestra_.DatiRisposta();
    // Without an answer `r` is null, the loop makes no pass and the list comes back empty.
    for (int c = 0; r && c < r->NumeroCampi(); ++c)
        if (griglia_.isColumnHidden(c))
            nomi << r->NomeCampo(c);
    return nomi;
}

void TComandiRisposta::Nascondi(const QStringList& nomi)
{
    const core::TDataSet* r = finestra_.DatiRisposta();
    // Sets each column both ways: a hidden column whose name is not in `nomi` is shown again.
    for (int c = 0; r && c < r->NumeroCampi(); ++c)
        griglia_.setColumnHidden(c, nomi.contains(r->NomeCampo(c)));
}

void TComandiRisposta::Ordina()
{
    if (!finestra_.VistaRisposta() || finestra_.UnRecordAttivo())
        return;
    // Taken before the reorder, which may lose the hidden state; names still match if the data set
    // is made anew.
    const QStringList nascoste = Nascoste();
    core::TDataSet* r = finestra_.DatiRisposta();
    if (!r || !r->Aperto())
        return;
    TOrdETotForm d(*r, finestra_.CodiciRisposta(), ditta_, &widget_);
    d.setFont(widget_.font());
    d.exec();
    if (d.Esito == 1) {
        // The same columns come back: they keep the widths the user sees.
        QVector<int> larghezze;
        for (int c = 0; c < r->NumeroCampi(); ++c)
            larghezze << griglia_.columnWidth(c);
        // `r` may no longer be valid after this call, so the loop below counts on `larghezze` and
        // Nascondi asks for the data set again.
        finestra_.RiordinaRisposta();
        for (int c = 0; c < larghezze.size(); ++c)
            griglia_.setColumnWidth(c, larghezze[c]);
        finestra_.RispostaCambiata();
    }
    Nascondi(nascoste);
    griglia_.viewport()->update();
}

void TComandiRisposta::Somma()
{
    if (!finestra_.VistaRisposta() || finestra_.UnRecordAttivo())
        return;
    core::TDataSet* r = finestra_.DatiRisposta();
    if (!r || !r->Aperto())
        return;
    TSommaForm d(*r, &widget_);
    d.setFont(widget_.font());
    d.exec();
}

void TComandiRisposta::Tasto(int tasto)
{
    if (!finestra_.VistaRisposta())
        return;
    // F7 comes before the one-record check because it is also the way back from that view; the
    // other keys do nothing there.
    if (tasto == Qt::Key_F7) {
        if (!finestra_.UnRecordAttivo())
            finestra_.MostraUnRecord();
        else
            finestra_.TornaAllaRisposta();
        return;
    }
    if (finestra_.UnRecordAttivo())
        return;
    core::TDataSet* r = finestra_.DatiRisposta();
    if (!r || !r->Aperto())
        return;
    const int colonna = griglia_.currentIndex().column();
    switch (tasto) {
    case Qt::Key_F3: {
        int visibili = 0;
        for (int c = 0; c < r->NumeroCampi(); ++c)
            visibili += griglia_.isColumnHidden(c) ? 0 : 1;
        // The last visible column stays, so the grid is never emptied from here; `colonna` is -1
        // when no cell is current.
        if (colonna >= 0 && visibili > 1)
            griglia_.setColumnHidden(colonna, true);
        break;
    }
    case Qt::Key_F4:
        finestra_.AspettoBaseRisposta();
        break;
    case Qt::Key_F5: {
        // The grouping codes cover kCampi columns only; beyond them the key changes nothing and
        // RispostaCambiata is skipped.
        if (colonna < 0 || colonna >= TCodiciRaggruppa::kCampi)
            return;
        TCodiciRaggruppa& codici = finestra_.CodiciRisposta();
        // Cycles 0, 1, 2 and back: from type 2, (2 + 1) % 3 gives 0.
        const int tipo = (codici.TipoRaggruppamento(colonna) + 1) % 3;
        codici.AggTipoRaggruppamento(colonna, QString::number(tipo));
        finestra_.RaggruppamentoCambiato(colonna, tipo);
        griglia_.viewport()->update();
        break;
    }
    default:
        return;
    }
    finestra_.RispostaCambiata();
}

bool TComandiRisposta::Filtro(QObject* o, QEvent* e)
{
    // The order matters: events of objects outside griglie_ never reach tasti_, and the cast below
    // relies on Rilasciato holding only for key events.
    if (!griglie_.contains(o) || !tasti_.Rilasciato(o, e))
        return false;
    const int tasto = static_cast<QKeyEvent*>(e)->key();
    if (tasto != Qt::Key_F3 && tasto != Qt::Key_F4 && tasto != Qt::Key_F5 && tasto != Qt::Key_F7)
        return false;
    Tasto(tasto);
    // The key counts as handled even when Tasto found nothing to do.
    return true;
}

QVector<QPair<QString, QString>> RigheUnRecord(const QTableView& griglia, int colonne,
                                               int larghezza,
                                               const std::function<QString(int)>& nome,
                                               const std::function<QString(int)>& testo,
                                               const std::function<bool(int)>& aPezzi)
{
    QVector<QPair<QString, QString>> righe;
    for (int c = 0; c < colonne; ++c) {
        if (griglia.isColumnHidden(c))
            continue;
        const QString n = nome(c);
        const QString t = testo(c);
        if (!aPezzi(c)) {
            // Text past the width is cut: 12 characters at a width of 10 lose the last 2.
            righe.append({n, core::SostituisciACapoConSpazio(t).left(larghezza)});
            continue;
        }
        // `inizio` moves by the characters taken from `t`, not by the length of `pezzo`; a count
        // of zero or less ends the loop.
        int inizio = 0, pezzi = 0;
        for (;;) {
            QString pezzo;
            const int presi = core::SpezzaRigaTesto(t, pezzo, inizio, larghezza);
            if (presi <= 0)
                break;
            righe.append({n, pezzo});
            inizio += presi;
            ++pezzi;
        }
        // Keeps the field's name in the view when its text gave no piece.
        if (pezzi == 0)
            righe.append({n, QString()});
    }
    return righe;
}

} // namespace query
