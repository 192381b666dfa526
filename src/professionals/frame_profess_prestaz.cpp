/*
 * Builds the two widget frames of a price list page and switches their controls on and off. The
 * first frame lays out the fields of one row on a grid, the second puts the command buttons in a
 * line. No button click is connected here: the one connection made keeps the description label in
 * step with the expense type combo. The combo and a private list of descriptions are filled
 * together and read by the same index. Both classes have two enabling methods over overlapping
 * sets of buttons, so the last call decides a button's state.
 */
#include "professionals/frame_profess_prestaz.h"

#include "core/errori/guardia.h"
#include "core/ui/widget_nominati.h"
#include "professionals/componenti_professionisti.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using core::Collega;

namespace professionals {

TFrameProfessPrestazEdit::TFrameProfessPrestazEdit(QWidget* parent)
    : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameProfessPrestazEdit"));
    auto* g = new QGridLayout(this);
    g->setContentsMargins(4, 4, 4, 4);
    EditCodiceProf =
        core::Campo("EditCodiceProf", this, {.solaLettura = true, .senzaFuoco = true});
    EditTitolo = core::Campo("EditTitolo", this, {.solaLettura = true, .senzaFuoco = true});
    EditRagSoc = core::Campo("EditRagSoc", this, {.solaLettura = true, .senzaFuoco = true});
    EditSpecialita =
        core::Campo("EditSpecialita", this, {.solaLettura = true, .senzaFuoco = true});
    EditIscrOm = core::Campo("EditIscrOm", this, {.solaLettura = true, .senzaFuoco = true});
    auto* testa = new QHBoxLayout;
    testa->addWidget(EditCodiceProf);
    testa->addWidget(EditTitolo);
    testa->addWidget(new QLabel(QStringLiteral("Professionista:"), this));
    testa->addWidget(EditRagSoc, 3);
    testa->addWidget(new QLabel(QStringLiteral("Spacialità:"), this));
    testa->addWidget(EditSpecialita, 2);
    testa->addWidget(new QLabel(QStringLiteral("Iscr. O.M.:"), this));
    testa->addWidget(EditIscrOm);
    // The header is a row layout of its own that spans all six grid columns, so its field widths
    // do not push the columns of the fields below.
    g->addLayout(testa, 0, 0, 1, 6);

    ButtonCodice = core::Pulsante(QStringLiteral("&1. Codice"), "ButtonCodice", this);
    EditCodicePrestazione =
        core::Campo("EditCodicePrestazione", this, {.solaLettura = true, .senzaFuoco = true});
    g->addWidget(ButtonCodice, 1, 0);
    g->addWidget(EditCodicePrestazione, 1, 1);
    // Makes the caption button of a field and records it in Didascalie, the list that
    // ControlliSolaLettura walks; a caption made without this lambda would keep its state there.
    // The field is an argument, so it must be created before its caption.
    const auto didascalia = [this](const char* testo, const char* nome, QWidget* campo) {
        auto* b = core::Didascalia(QString::fromUtf8(testo), nome, this, campo);
        Didascalie << b;
        return b;
    };
    EditDescrizione1 = core::Campo("EditDescrizione1", this, {.lunghezza = 50});
    EditDescrizione2 = core::Campo("EditDescrizione2", this, {.lunghezza = 50});
    g->addWidget(didascalia("Descrizione", "ButtonDescrizione", EditDescrizione1), 1, 2);
    g->addWidget(EditDescrizione1, 1, 3, 1, 3);
    g->addWidget(EditDescrizione2, 2, 3, 1, 3);
    EditPrezzoUnitario = core::Campo("EditPrezzoUnitario", this, {.lunghezza = 16});
    EditPrezzoUnitario->setAlignment(Qt::AlignRight);
    g->addWidget(didascalia("Prezzo un.", "ButtonPrezzoUnitario", EditPrezzoUnitario), 2, 0);
    g->addWidget(EditPrezzoUnitario, 2, 1);
    ButtonPercentuale = core::Pulsante(QStringLiteral("&4. Perc."), "ButtonPercentuale", this);
    EditPercentuale = core::Campo("EditPercentuale", this, {.lunghezza = 8});
    EditPercentuale->setAlignment(Qt::AlignRight);
    g->addWidget(ButtonPercentuale, 3, 0);
    g->addWidget(EditPercentuale, 3, 1);
    EditPunteggio = core::Campo("EditPunteggio", this, {.lunghezza = 16});
    EditPunteggio->setAlignment(Qt::AlignRight);
    g->addWidget(didascalia("Punteggio", "ButtonPunteggio", EditPunteggio), 4, 0);
    g->addWidget(EditPunteggio, 4, 1);
    EditDescrBreve = core::Campo("EditDescrBreve", this, {.lunghezza = 50});
    g->addWidget(didascalia("Descr. breve", "ButtonDescrBreve", EditDescrBreve), 3, 2);
    g->addWidget(EditDescrBreve, 3, 3, 1, 3);
    ComboTipoSpesa = new QComboBox(this);
    ComboTipoSpesa->setObjectName(QStringLiteral("ComboTipoSpesa"));
    LabelTipoSpesa = new QLabel(this);
    LabelTipoSpesa->setObjectName(QStringLiteral("LabelTipoSpesa"));
    g->addWidget(didascalia("Tipo Spesa", "ButtonTipoSpesa", ComboTipoSpesa), 4, 2);
    g->addWidget(ComboTipoSpesa, 4, 3);
    g->addWidget(LabelTipoSpesa, 4, 4, 1, 2);
    EditGruppo = core::Campo("EditGruppo", this, {.lunghezza = 3});
    EditOrd = core::Campo("EditOrd", this, {.lunghezza = 5});
    g->addWidget(didascalia("Gruppo", "ButtonGruppo", EditGruppo), 5, 0);
    g->addWidget(EditGruppo, 5, 1);
    g->addWidget(didascalia("Ord", "ButtonOrd", EditOrd), 5, 2);
    g->addWidget(EditOrd, 5, 3);
    CheckBoxEsclusione = new QCheckBox(QStringLiteral("Escludi spese amm."), this);
    CheckBoxEsclusione->setObjectName(QStringLiteral("CheckBoxEsclusione"));
    g->addWidget(CheckBoxEsclusione, 5, 4);
    ButtonCostoNetto = core::Pulsante(QStringLiteral("&5. Costo netto"), "ButtonCostoNetto", this);
    EditCostoNetto =
        core::Campo("EditCostoNetto", this, {.solaLettura = true, .senzaFuoco = true});
    EditCostoNetto->setAlignment(Qt::AlignRight);
    g->addWidget(ButtonCostoNetto, 6, 0);
    g->addWidget(EditCostoNetto, 6, 1);
    EditFiltro = core::Campo("EditFiltro", this, {.lunghezza = 50});
    EditFiltro->setToolTip(
        QStringLiteral("Ricerca di una parola contenuta nel codice o nella descrizione"));
    ButtonFiltro = core::Pulsante(QStringLiteral("Filtro"), "ButtonFiltro", this);
    g->addWidget(ButtonFiltro, 6, 2);
    g->addWidget(EditFiltro, 6, 3, 1, 3);
    // Hidden widgets take no room in the grid, so row 6 shows the filter alone until these two are
    // shown.
    ButtonCostoNetto->hide();
    EditCostoNetto->hide();
    // Both timers are single shot: calling start() again before the 400 ms are over restarts the
    // wait, so a burst of keystrokes can end in one timeout. This class neither starts them nor
    // handles their timeout.
    TimerFiltro = new QTimer(this);
    TimerFiltro->setObjectName(QStringLiteral("TimerFiltro"));
    TimerFiltro->setSingleShot(true);
    TimerFiltro->setInterval(400);
    TimerPercentuale = new QTimer(this);
    TimerPercentuale->setObjectName(QStringLiteral("TimerPercentuale"));
    TimerPercentuale->setSingleShot(true);
    TimerPercentuale->setInterval(400);
    // The signal comes for changes made by code as well as by the user, so a setCurrentIndex from
    // outside also updates the label.
    Collega(ComboTipoSpesa, &QComboBox::currentIndexChanged, this,
            [this] { MostraDescrizioneTipo(); });
}

// Touches the three command buttons alone; fields, captions and the filter button keep their
// state.
void TFrameProfessPrestazEdit::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonCodice, ButtonPercentuale, ButtonCostoNetto})
        b->setEnabled(abilita);
}

// The argument means enabled: false makes the row read-only, true makes it editable. The filter
// field and its button are left out, so searching works in both states, and the fields created
// read-only need no switching.
void TFrameProfessPrestazEdit::ControlliSolaLettura(bool abilita)
{
    // The list type is spelled out because line edits, combo, check box and buttons are different
    // pointer types, from which a plain braced list could not deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{
             EditDescrizione1, EditDescrizione2, EditDescrBreve, EditPrezzoUnitario,
             EditPercentuale, EditPunteggio, EditGruppo, EditOrd, ComboTipoSpesa,
             CheckBoxEsclusione, ButtonCodice, ButtonPercentuale, ButtonCostoNetto})
        w->setEnabled(abilita);
    // as_const keeps the loop from detaching the shared list just to read it.
    for (QPushButton* b : std::as_const(Didascalie))
        b->setEnabled(abilita);
}

// Replaces the combo entries and their descriptions together, so that index i means the same type
// in both. With one type ("01", "Visite") the combo holds "" and "01", the list holds "" and
// "Visite", and index 1 gives "Visite".
void TFrameProfessPrestazEdit::ImpostaTipiSpesa(const QList<QPair<QString, QString>>& tipi)
{
    // clear() and the first addItem change the current index; unblocked, they would run
    // MostraDescrizioneTipo on half-filled lists. The label is therefore not refreshed here, and a
    // caller that needs it current calls MostraDescrizioneTipo afterwards.
    const QSignalBlocker blocco(ComboTipoSpesa);
    ComboTipoSpesa->clear();
    descrizioniTipi_.clear();
    ComboTipoSpesa->addItem(QString());
    descrizioniTipi_ << QString();
    for (const auto& t : tipi) {
        ComboTipoSpesa->addItem(t.first);
        descrizioniTipi_ << t.second;
    }
}

void TFrameProfessPrestazEdit::MostraDescrizioneTipo()
{
    // The index is -1 when nothing is selected; the range test turns that into an empty label
    // instead of an invalid access.
    const int i = ComboTipoSpesa->currentIndex();
    LabelTipoSpesa->setText(i >= 0 && i < descrizioniTipi_.size() ? descrizioniTipi_.at(i)
                                                                  : QString());
}

TFrameProfessPrestazButton::TFrameProfessPrestazButton(QWidget* parent)
    : core::TConGuardia<QWidget>(parent)
{
    setObjectName(QStringLiteral("FrameProfessPrestazButton"));
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(4, 0, 4, 0);
    ButtonMemorizza = core::Pulsante(QStringLiteral("&Memorizza"), "ButtonMemorizza", this);
    ButtonNuovaRiga = core::Pulsante(QStringLiteral("&Nuova Riga"), "ButtonNuovaRiga", this);
    ButtonElimina = core::Pulsante(QStringLiteral("&Elimina"), "ButtonElimina", this);
    ButtonAnnulla = core::Pulsante(QStringLiteral("&Annulla"), "ButtonAnnulla", this);
    ButtonAzzera = core::Pulsante(QStringLiteral("&Azzera tutto"), "ButtonAzzera", this);
    ButtonNuovaRigaStd =
        core::Pulsante(QStringLiteral("Nuova riga prestaz. std."), "ButtonNuovaRigaStd", this);
    ButtonRiportoGruppo = core::Pulsante(QStringLiteral("Riporto gruppo prestaz. std."),
                                         "ButtonRiportoGruppo", this);
    ButtonChiudi = core::Pulsante(QStringLiteral("Ch&iudi"), "ButtonChiudi", this);
    for (QPushButton* b : {ButtonMemorizza, ButtonNuovaRiga, ButtonElimina, ButtonAnnulla,
                           ButtonAzzera, ButtonNuovaRigaStd, ButtonRiportoGruppo, ButtonChiudi})
        l->addWidget(b);
    // The stretch takes the spare width, which keeps the buttons to the left and the hint at the
    // right edge.
    l->addStretch(1);
    l->addWidget(new QLabel(QStringLiteral("F3: Su TIPOSPESA, riempie come riga sopra"), this));
}

// Includes the close button, unlike ControlliSolaLettura.
void TFrameProfessPrestazButton::AbilitaControlli(bool abilita)
{
    for (QPushButton* b : {ButtonMemorizza, ButtonNuovaRiga, ButtonElimina, ButtonAnnulla,
                           ButtonAzzera, ButtonNuovaRigaStd, ButtonRiportoGruppo, ButtonChiudi})
        b->setEnabled(abilita);
}

// True enables the commands, false leaves the page with closing alone.
void TFrameProfessPrestazButton::ControlliSolaLettura(bool abilita)
{
    for (QPushButton* b : {ButtonMemorizza, ButtonNuovaRiga, ButtonElimina, ButtonAnnulla,
                           ButtonAzzera, ButtonNuovaRigaStd, ButtonRiportoGruppo})
        b->setEnabled(abilita);
    // Set whatever the argument, so this also brings the close button back after
    // AbilitaControlli(false).
    ButtonChiudi->setEnabled(true);
}

} // namespace professionals
