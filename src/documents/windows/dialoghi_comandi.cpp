/*
 * Builds three dialogs, each a group of radio buttons above an Ok and Cancel row, and the group
 * class they share. A constructor makes its body first and then hands it to Prepara, which adds
 * the window frame and the buttons and lets an optional check hold Ok back. The payment dialog
 * also keeps a reference panel, in use only when ImpostaRiferimenti has enabled it and choice 3 is
 * checked. Its references sit in two combo boxes, descriptions shown and codes hidden, tied by row
 * number, so both must be filled in the same order.
 */
#include "documents/windows/dialoghi_comandi.h"

#include "core/ui/icona_finestra.h"
#include "core/windows/posto_tastiera.h"
#include "platform/ui/prompts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>

namespace documents {

using core::Collega;

namespace {

// Title, no border icons, fixed size, and the Ok / Cancel row under `corpo`. Ok closes the
// dialog when `accettabile`, if given, answers true (it tells the user why not).
void Prepara(QDialog* d, const char* nome, const QString& titolo, QWidget* corpo, QPushButton*& ok,
             QPushButton*& annulla, std::function<bool()> accettabile = {})
{
    d->setObjectName(QLatin1String(nome));
    d->setWindowTitle(titolo);
    // CustomizeWindowHint drops the default title bar buttons, so only the title asked for here
    // remains.
    d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    core::ImpostaIconaKestrum(d);
    auto* l = new QVBoxLayout(d);
    l->addWidget(corpo);
    auto* b = new QHBoxLayout;
    b->addStretch();
    // `ok` and `annulla` are references to the dialog's own members, which hold no button until
    // this call has run.
    ok = new QPushButton(QStringLiteral("Ok"), d);
    ok->setObjectName(QStringLiteral("OKBtn"));
    annulla = new QPushButton(QStringLiteral("Cancel"), d);
    annulla->setObjectName(QStringLiteral("CancelBtn"));
    b->addWidget(ok);
    b->addWidget(annulla);
    l->addLayout(b);
    // The check runs again at each click, and a false answer leaves the dialog open with its
    // choices intact. Cancel never goes through it.
    Collega(ok, &QPushButton::clicked, d, [d, accettabile = std::move(accettabile)] {
        if (!accettabile || accettabile())
            d->accept();
    });
    Collega(annulla, &QPushButton::clicked, d, [d] { d->reject(); });
    ok->setDefault(true);
    // The layout holds the dialog to its size hint and follows it, so the window grows and shrinks
    // by itself when the payment dialog shows or hides its reference panel.
    l->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace

// The group object and its frame are both children of `padre`, while the buttons belong to the
// frame. Object and frame carry the same name, so a lookup by name has to give the type as well.
TGruppoRadio::TGruppoRadio(QWidget* padre, const char* nome, const QString& titolo,
                           const QStringList& voci, int colonne)
    : QObject(padre)
{
    setObjectName(QLatin1String(nome));
    Riquadro = new QGroupBox(titolo, padre);
    Riquadro->setObjectName(QLatin1String(nome));
    gruppo_ = new QButtonGroup(this);
    auto* g = new QGridLayout(Riquadro);
    for (int i = 0; i < voci.size(); ++i) {
        auto* r = new QRadioButton(voci[i], Riquadro);
        r->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(nome)).arg(i));
        // The id is the entry's position, which lets ItemIndex return checkedId as it is. Without
        // it Qt would assign negative ids of its own.
        gruppo_->addButton(r, i);
        // Fills row by row: with 4 columns entry 3 lands in row 0, column 3; with 1 column entry 2
        // lands in row 2, column 0. `colonne` must not be zero.
        g->addWidget(r, i / colonne, i % colonne);
        Voci << r;
    }
    // idClicked comes from a click and not from setChecked, so SetItemIndex does not emit
    // Cliccato. Code that sets the choice itself must also call whatever handler depends on it.
    Collega(gruppo_, &QButtonGroup::idClicked, this, [this](int) { emit Cliccato(); });
}

int TGruppoRadio::ItemIndex() const
{
    return gruppo_->checkedId();
}

// An index outside the entries, such as -1, clears the choice.
void TGruppoRadio::SetItemIndex(int indice)
{
    if (indice >= 0 && indice < Voci.size()) {
        Voci[indice]->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the loop and restored after it.
    gruppo_->setExclusive(false);
    for (QRadioButton* r : Voci)
        r->setChecked(false);
    gruppo_->setExclusive(true);
}

TRitornaPrevVelmoForm::TRitornaPrevVelmoForm(QWidget* owner) : TConGuardia<QDialog>(owner)
{
    auto* corpo = new QWidget(this);
    auto* l = new QVBoxLayout(corpo);
    l->setContentsMargins(0, 0, 0, 0);
    RadioTipoScelta = new TGruppoRadio(corpo, "RadioTipoScelta", QString(),
                                       {QStringLiteral("Accetta tutte le prestazioni"),
                                        QStringLiteral("Accetta solo le prestazioni urgenti"),
                                        QStringLiteral("Rimani senza fare nulla"),
                                        QStringLiteral("Chiudi senza fare nulla")},
                                       1);
    l->addWidget(RadioTipoScelta->Riquadro);
    RadioTipoScelta->SetItemIndex(0);
    Prepara(this, "RitornaPrevVelmoForm", QStringLiteral("Accetta preventivo"), corpo, OKBtn,
            CancelBtn);
}

TTipoPagForm::TTipoPagForm(QWidget* owner) : TConGuardia<QDialog>(owner)
{
    auto* corpo = new QWidget(this);
    auto* l = new QVBoxLayout(corpo);
    l->setContentsMargins(0, 0, 0, 0);
    RadioPagamento = new TGruppoRadio(corpo, "RadioPagamento", QStringLiteral(" Pagamento "),
                                      {QStringLiteral("Cassa"), QStringLiteral("Elettr."),
                                       QStringLiteral("Differito"), QStringLiteral("Altro")},
                                      4);
    l->addWidget(RadioPagamento->Riquadro);
    PanelRifIncasso = new QWidget(corpo);
    PanelRifIncasso->setObjectName(QStringLiteral("PanelRifIncasso"));
    // Until ImpostaRiferimenti turns this tag to 1 the panel stays out of use, and Ok is not
    // refused even for "Altro".
    PanelRifIncasso->setProperty("Tag", 0);
    auto* lr = new QHBoxLayout(PanelRifIncasso);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->addWidget(new QLabel(QStringLiteral("Rif. per incasso"), PanelRifIncasso));
    ComboRifIncasso = new QComboBox(PanelRifIncasso);
    ComboRifIncasso->setObjectName(QStringLiteral("ComboRifIncasso"));
    ComboRifIncasso->setMinimumWidth(220);
    lr->addWidget(ComboRifIncasso, 1);
    ComboCodRifIncasso = new QComboBox(PanelRifIncasso);
    ComboCodRifIncasso->setObjectName(QStringLiteral("ComboCodRifIncasso"));
    // Hidden on its own account, so that showing the panel does not bring it up too. It serves
    // only as the list of codes.
    ComboCodRifIncasso->hide();
    PanelRifIncasso->hide();
    l->addWidget(PanelRifIncasso);
    // "Altro" needs its reference once references are in use: refused as the header's save
    // refuses it.
    Prepara(this, "TipoPagForm", QStringLiteral("Tipo pagamento"), corpo, OKBtn, CancelBtn,
            [this] {
                // Passes every payment but "Altro" with references enabled; there a code is
                // required, so a chosen row whose code is empty is refused too.
                if (!RiferimentoInUso() || !CodiceRiferimento().isEmpty())
                    return true;
                core::AvvisoSulCampo(ComboRifIncasso,
                                     QStringLiteral("Quando si imposta pagamento \"altro\" è "
                                                    "necessario indicare il riferimento per "
                                                    "incasso"));
                return false;
            });
    Collega(RadioPagamento, &TGruppoRadio::Cliccato, this, [this] { RadioPagamentoClick(); });
}

// Fills both lists and stores the defaults, but neither shows the panel nor applies a default.
// That is left to RadioPagamentoClick, which has to run after this if "Altro" is already checked.
void TTipoPagForm::ImpostaRiferimenti(const QStringList& codici, const QStringList& descrizioni,
                                      const QString& codice, const QString& predefinitoNoBollo,
                                      const QString& predefinitoBollo, bool bollo)
{
    PanelRifIncasso->setProperty("Tag", 1);
    ComboCodRifIncasso->clear();
    ComboCodRifIncasso->addItems(codici);
    ComboRifIncasso->clear();
    ComboRifIncasso->addItems(descrizioni);
    // Filling an empty combo box selects its first row, so the choice is always set here. With
    // codes "A", "B" and `codice` "B" row 1 is chosen; an empty or unknown code gives -1, no
    // choice.
    ComboRifIncasso->setCurrentIndex(codice.isEmpty() ? -1 : codici.indexOf(codice));
    predefinitoNoBollo_ = predefinitoNoBollo;
    predefinitoBollo_ = predefinitoBollo;
    bollo_ = bollo;
}

bool TTipoPagForm::RiferimentoInUso() const
{
    return PanelRifIncasso->property("Tag").toInt() == 1 && RadioPagamento->ItemIndex() == 3;
}

void TTipoPagForm::RadioPagamentoClick()
{
    const bool inUso = RiferimentoInUso();
    PanelRifIncasso->setVisible(inUso);
    // A reference already chosen is kept, so moving to another payment and back to "Altro" does
    // not replace it with the default.
    if (!inUso || ComboRifIncasso->currentIndex() >= 0)
        return;
    const QString predefinito = bollo_ ? predefinitoBollo_ : predefinitoNoBollo_;
    if (predefinito.isEmpty())
        return;
    // The default is a code, so it is looked up in the hidden list and its row then selects the
    // description. A default missing from the list leaves nothing chosen.
    const int i = ComboCodRifIncasso->findText(predefinito);
    if (i >= 0)
        ComboRifIncasso->setCurrentIndex(i);
}

QString TTipoPagForm::CodiceRiferimento() const
{
    if (!RiferimentoInUso())
        return {};
    // The row comes from the visible list and the code from the hidden one: description row 2
    // gives code row 2.
    const int i = ComboRifIncasso->currentIndex();
    return i < 0 ? QString() : ComboCodRifIncasso->itemText(i);
}

TConsenso730Form::TConsenso730Form(QWidget* owner) : TConGuardia<QDialog>(owner)
{
    auto* corpo = new QWidget(this);
    auto* l = new QVBoxLayout(corpo);
    l->setContentsMargins(0, 0, 0, 0);
    RadioConsenso730 = new TGruppoRadio(
        corpo, "RadioConsenso730",
        QStringLiteral(" Consenso trasmissione al Sistema Tessera Sanitaria per precompilazione "
                       "730 "),
        {QStringLiteral("Da decidere"), QStringLiteral("Acconsento"),
         QStringLiteral("Non acconsento")},
        3);
    l->addWidget(RadioConsenso730->Riquadro);
    // No entry is checked at this point, so ItemIndex answers -1 until the caller or the user
    // chooses.
    Prepara(this, "Consenso730Form", QStringLiteral("Consenso 730"), corpo, OKBtn, CancelBtn);
}

} // namespace documents
