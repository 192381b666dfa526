/*
 * Runs two modal dialogs used while editing a price list. The first works out price, net amount
 * and percentage together: its fields are read as numbers, passed to CalcolaPrezzi and rewritten
 * with the result, and Ok repeats that calculation before publishing Prezzo and Percentuale. The
 * second shows the standard services and lets the user mark several of them. Its marks live in the
 * set Selezionate, by service code, and the grid's colours are redrawn from that set after each
 * change.
 */
#include "professionals/dialoghi_prezzi.h"

#include "core/text/importi.h"
#include "core/ui/campo_testo.h"
#include "core/ui/tastiera.h"
#include "core/ui/viste.h"
#include "core/ui/widget_nominati.h"
#include "core/windows/posto_tastiera.h"
#include "platform/ui/prompts.h"
#include "professionals/componenti_professionisti.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using core::Collega;

namespace professionals {

namespace {

// Gives the number alone, without the verdict of LeggiNumero; ButtonOkClick asks for that verdict
// itself on the price and the percentage.
double Leggi(const QLineEdit* e)
{
    double v = 0;
    LeggiNumero(e->text(), v);
    return v;
}

QString Testo(double v)
{
    return TestoNumero(v);
}

} // namespace

// Prezzo and Percentuale hold the caller's values from the start and change only when Ok succeeds,
// so after Cancel they are still the ones passed in. The net amount is not passed in, and its
// field opens empty.
TCalcPrProForm::TCalcPrProForm(QWidget* owner, double prezzo, double percentuale)
    : core::TConGuardia<QDialog>(owner), Prezzo(prezzo), Percentuale(percentuale)
{
    setObjectName(QStringLiteral("CalcPrProForm"));
    setWindowTitle(QStringLiteral("Calcolo prezzi prestazioni"));
    // CustomizeWindowHint turns off the default title bar buttons and WindowTitleHint brings back
    // just the title, so the dialog shows no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* g = new QGridLayout(this);
    // Builds one grid row whose caption is a button that moves the focus to its field. The outer
    // lambda may capture by reference because it runs only inside this constructor; the inner one
    // outlives it and must hold `e` by value. The widgets have the dialog as parent, which deletes
    // them.
    const auto riga = [&](int r, const char* didascalia, const char* nomeB, const char* nomeE) {
        auto* b = core::Didascalia(QString::fromUtf8(didascalia), nomeB, this);
        auto* e = new core::TCampoTesto(this);
        e->setObjectName(QLatin1String(nomeE));
        e->setAlignment(Qt::AlignRight);
        core::VirgolaDecimale(e);
        Collega(b, &QPushButton::clicked, this, [e] { e->setFocus(); });
        g->addWidget(b, r, 0);
        g->addWidget(e, r, 1);
        return e;
    };
    EditPrezzo = riga(0, "Prezzo unitario prestazione", "ButtonPrezzo", "EditPrezzo");
    EditNetto = riga(1, "Costo netto professionista", "ButtonNetto", "EditNetto");
    EditPercentuale = riga(2, "Percentuale struttura", "ButtonPercentuale", "EditPercentuale");
    auto* comandi = new QHBoxLayout;
    ButtonCalcola = core::Pulsante(QStringLiteral("&Calcola"), "ButtonCalcola", this);
    ButtonOk = core::Pulsante(QStringLiteral("Ok"), "ButtonOk", this);
    ButtonCancel = core::Pulsante(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonOk->setDefault(true);
    comandi->addWidget(ButtonCalcola);
    comandi->addStretch(1);
    comandi->addWidget(ButtonOk);
    comandi->addWidget(ButtonCancel);
    g->addLayout(comandi, 3, 0, 1, 2);
    EditPrezzo->setText(Testo(prezzo));
    EditPercentuale->setText(Testo(percentuale));
    // The lambda drops the bool, which matters to ButtonOkClick but not to a click on the button.
    Collega(ButtonCalcola, &QPushButton::clicked, this, [this] { ButtonCalcolaClick(); });
    Collega(ButtonOk, &QPushButton::clicked, this, &TCalcPrProForm::ButtonOkClick);
    Collega(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
    // Comes last because sizeHint is right only once the fields and buttons are in the layout.
    setFixedSize(sizeHint());
}

// Note the argument order: price, percentage, net. When the result is not valid the three fields
// keep what was typed, and the message is shown on the percentage field whichever value caused it.
// The answer tells ButtonOkClick whether it may close the dialog.
bool TCalcPrProForm::ButtonCalcolaClick()
{
    const TCalcoloPrezzi c =
        CalcolaPrezzi(Leggi(EditPrezzo), Leggi(EditPercentuale), Leggi(EditNetto));
    if (!c.Valido) {
        core::AvvisoSulCampo(EditPercentuale, c.Errore);
        return false;
    }
    // All three fields are rewritten, not just a missing one, so what is on screen is one
    // consistent result.
    EditPrezzo->setText(Testo(c.P));
    EditPercentuale->setText(Testo(c.S));
    EditNetto->setText(Testo(c.N));
    return true;
}

// Accepts in three steps: the typed texts must be numbers, the calculation must succeed, and only
// then are the results published. A failure at either of the first two leaves the dialog open with
// Prezzo and Percentuale untouched.
void TCalcPrProForm::ButtonOkClick()
{
    // Serves only as a target for LeggiNumero; the values kept are read again at the end.
    double v = 0;
    // An empty text passes this check and is left to the calculation.
    if (!EditPrezzo->text().isEmpty() && !LeggiNumero(EditPrezzo->text(), v)) {
        ui::prompts().warning(QStringLiteral(
            "Attenzione: impostare un valore numerico valido per Prezzo unitario prestazione"));
        return;
    }
    if (!EditPercentuale->text().isEmpty() && !LeggiNumero(EditPercentuale->text(), v)) {
        ui::prompts().warning(QStringLiteral(
            "Attenzione: impostare un valore numerico valido per Percentuale struttura"));
        return;
    }
    // Repeated even if the user has just pressed Calcola, because a field may have been edited
    // since.
    if (!ButtonCalcolaClick())
        return;
    // Read back from the fields the calculation has just rewritten, so the values kept are those
    // the user sees, in the precision TestoNumero shows.
    Prezzo = Leggi(EditPrezzo);
    Percentuale = Leggi(EditPercentuale);
    accept();
}

// ---------------------------------------------------------------------------------------------

TRipGrPrForm::TRipGrPrForm(QWidget* owner, const QString& didascalia,
                           const QList<TPrestazioneStd>& righe)
    : core::TConGuardia<QDialog>(owner), righe_(righe)
{
    setObjectName(QStringLiteral("RipGrPrForm"));
    setWindowTitle(didascalia);
    resize(760, 480);
    auto* l = new QVBoxLayout(this);
    // Grid row r must always show righe_.at(r): Inverti and Colora go from row to service by
    // index, so sorting the grid would mark the wrong services.
    GridPrestStd = core::Vista<QTableWidget>(static_cast<int>(righe.size()), 9, this);
    GridPrestStd->setObjectName(QStringLiteral("GridPrestStd"));
    GridPrestStd->setHorizontalHeaderLabels(
        {QStringLiteral("Codice"), QStringLiteral("Descrizione"), QStringLiteral("Gruppo"),
         QStringLiteral("Ord"), QStringLiteral("Prezzo base"), QStringLiteral("Prezzo 1"),
         QStringLiteral("Prezzo 2"), QStringLiteral("Prezzo 3"), QStringLiteral("% Std.")});
    // With editing off, a double click is free to mark a row. The grid's own selection only
    // follows the cursor; what will be carried over is in Selezionate.
    GridPrestStd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridPrestStd->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridPrestStd->verticalHeader()->hide();
    // A missing price stays blank, so it cannot be taken for a price of zero.
    const auto importo = [](const QVariant& v) {
        return v.isNull() ? QString()
                          : core::FormattaNumero(v.toDouble(), QStringLiteral(",0.00"));
    };
    for (int r = 0; r < righe.size(); ++r) {
        const TPrestazioneStd& s = righe.at(r);
        // Same order as the header labels above. The first four cells are texts and those from
        // index 4 on are numbers, which the loop below aligns to the right.
        const QStringList celle{s.Codice,
                                s.Descrizione,
                                s.Gruppo.toString(),
                                s.Ord.toString(),
                                importo(s.PrezzoBase),
                                importo(s.Prezzo1),
                                importo(s.Prezzo2),
                                importo(s.Prezzo3),
                                TestoNumero(s.PercentualeStandard.toDouble())};
        for (int c = 0; c < celle.size(); ++c) {
            auto* item = new QTableWidgetItem(celle.at(c));
            if (c >= 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            GridPrestStd->setItem(r, c, item);
        }
    }
    GridPrestStd->setColumnWidth(1, 260);
    // Lets the dialog see the grid's key presses before the grid does, as F3 needs.
    GridPrestStd->installEventFilter(this);
    l->addWidget(GridPrestStd, 1);
    l->addWidget(
        new QLabel(QStringLiteral("F3 o doppio click per selezionare / deselezionare"), this));
    auto* comandi = new QHBoxLayout;
    ButtonSelezTutto = core::Pulsante(QStringLiteral("&Selez. Tutto"), "ButtonSelezTutto", this);
    ButtonDeselezTutto =
        core::Pulsante(QStringLiteral("&Deselez. Tutto"), "ButtonDeselezTutto", this);
    ButtonRiporta = core::Pulsante(QStringLiteral("&Riporta"), "ButtonRiporta", this);
    ButtonChiudi = core::Pulsante(QStringLiteral("&Chiudi"), "ButtonChiudi", this);
    comandi->addWidget(ButtonSelezTutto);
    comandi->addWidget(ButtonDeselezTutto);
    comandi->addStretch(1);
    comandi->addWidget(ButtonRiporta);
    comandi->addWidget(ButtonChiudi);
    l->addLayout(comandi);
    Collega(GridPrestStd, &QTableWidget::cellDoubleClicked, this, [this](int r) { Inverti(r); });
    Collega(ButtonSelezTutto, &QPushButton::clicked, this, &TRipGrPrForm::SelezionaTutto);
    Collega(ButtonDeselezTutto, &QPushButton::clicked, this, &TRipGrPrForm::DeselezionaTutto);
    Collega(ButtonRiporta, &QPushButton::clicked, this, &TRipGrPrForm::ButtonRiportaClick);
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { reject(); });
}

// Answers true for F3 so that the key stops here and the grid does not handle it too. Everything
// else goes to the base class, whose own filtering must keep working.
bool TRipGrPrForm::FiltroEventi(QObject* o, QEvent* e)
{
    if (o == GridPrestStd && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_F3) {
        Inverti(GridPrestStd->currentRow());
        return true;
    }
    return core::TConGuardia<QDialog>::FiltroEventi(o, e);
}

// The range check covers currentRow, which is -1 when the grid has no current cell, as with an
// empty list.
void TRipGrPrForm::Inverti(int riga)
{
    if (riga < 0 || riga >= righe_.size())
        return;
    const QString c = righe_.at(riga).Codice;
    // QSet::remove answers false when the code was not there, so one test does the toggle: the
    // first F3 on "A01" removes nothing and inserts it, the second removes it. Rows sharing a code
    // are marked and unmarked together.
    if (!Selezionate.remove(c))
        Selezionate.insert(c);
    Colora();
}

void TRipGrPrForm::SelezionaTutto()
{
    // Codes already marked are no trouble, since a set ignores duplicates. as_const keeps the loop
    // from detaching the shared list.
    for (const TPrestazioneStd& s : std::as_const(righe_))
        Selezionate.insert(s.Codice);
    GridPrestStd->setCurrentCell(0, 0);
    Colora();
}

void TRipGrPrForm::DeselezionaTutto()
{
    Selezionate.clear();
    Colora();
}

// Closes with accept only when something is marked. Chiudi rejects but does not empty Selezionate,
// so the caller must look at the dialog's result before using the set.
void TRipGrPrForm::ButtonRiportaClick()
{
    if (Selezionate.isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("E' necessario selezionare almeno una prestazione standard"));
        return;
    }
    accept();
}

// Redraws the whole grid from Selezionate, so whoever changes the set has to call this afterwards
// or the colours go stale.
void TRipGrPrForm::Colora()
{
    // lighter(160) makes the highlight colour 60 percent brighter, a pale tint on which the black
    // text set below can be read.
    const QColor scelta = palette().color(QPalette::Highlight).lighter(160);
    const QColor normale = palette().color(QPalette::Base);
    for (int r = 0; r < righe_.size(); ++r) {
        const bool sel = Selezionate.contains(righe_.at(r).Codice);
        for (int c = 0; c < GridPrestStd->columnCount(); ++c)
            if (QTableWidgetItem* item = GridPrestStd->item(r, c)) {
                item->setBackground(sel ? scelta : normale);
                item->setForeground(Qt::black);
            }
    }
}

} // namespace professionals
