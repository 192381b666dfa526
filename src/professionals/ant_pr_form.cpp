/*
 * Shows which parts of a professional's accounting profile exist and which would be created, and
 * lets the user choose the medicine type and the link. The constructor builds the widgets and
 * fills them from its own copy of the preview. showEvent then runs ComboTipoMedSelect, which shows
 * the accounts of the current type and blanks the others, while Stato sets colours and enabled
 * states. ButtonOkClick refuses a new link without a type; nothing is stored here, and the choices
 * are read through Tipo and Ribaltato.
 */
#include "professionals/ant_pr_form.h"

#include "core/ui/icona_finestra.h"
#include "core/ui/widget_nominati.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"
#include "professionals/componenti_professionisti.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using core::Collega;

namespace professionals {

namespace {

// Shared by the caption button and the warning in ButtonOkClick, so that the message names the
// field as the user sees it.
const QString kDidascaliaTipo = QStringLiteral("Tipo Medicina Conti Professionisti");

} // namespace

QColor TAntPrForm::ColoreDaCreare()
{
    return QColor(0, 255, 0);
}

QColor TAntPrForm::ColoreEsistente()
{
    return QColor(255, 0, 0);
}

TAntPrForm::TAntPrForm(QWidget* owner, const TAnteprimaProfilo& anteprima)
    : core::TConGuardia<QDialog>(owner), anteprima_(anteprima)
{
    setObjectName(QStringLiteral("AntPrForm"));
    setWindowTitle(QStringLiteral("Anteprima profilo contabilità professionista"));
    // CustomizeWindowHint drops the default title bar buttons, so the window has a title but no
    // close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    core::ImpostaIconaKestrum(this);

    auto* l = new QVBoxLayout(this);
    auto* testa = new QGridLayout;
    auto* bCodice = core::Didascalia(QStringLiteral("Codice professionista fornitore"),
                                     "ButtonCodiceProfess", this);
    EditCodiceProfess =
        core::Campo("EditCodiceProfess", this, {.solaLettura = true, .larghezzaMinima = 140});
    auto* bTipo = core::Didascalia(kDidascaliaTipo, "ButtonTipoMed", this);
    ComboTipoMed = new QComboBox(this);
    ComboTipoMed->setObjectName(QStringLiteral("ComboTipoMed"));
    ComboTipoMed->addItems({QString(), QStringLiteral("ML"), QStringLiteral("MS")});
    testa->addWidget(bCodice, 0, 0);
    testa->addWidget(EditCodiceProfess, 0, 1);
    testa->addWidget(bTipo, 1, 0);
    testa->addWidget(ComboTipoMed, 1, 1);
    LabelMotivoTipo = new QLabel(this);
    LabelMotivoTipo->setObjectName(QStringLiteral("LabelMotivoTipo"));
    LabelMotivoTipo->setWordWrap(true);
    LabelMotivoTipo->hide();
    testa->addWidget(LabelMotivoTipo, 2, 0, 1, 2);
    l->addLayout(testa);
    Collega(bCodice, &QPushButton::clicked, this, [this] { EditCodiceProfess->setFocus(); });
    Collega(bTipo, &QPushButton::clicked, this, [this] { ComboTipoMed->setFocus(); });

    // Builds the box of one medicine type and hands its three fields back in campi. Object names
    // are put together from the parts: k = 0 with suffix "MS" gives EditContoFornMS and
    // ButtonContoFornMS. The number tipo (0 for MS, 1 for ML) must agree with Campi and with the
    // first index of anteprima_.conti, since ComboTipoMedSelect uses one index for all of them.
    const auto gruppo = [&](const QString& titolo, const char* suffisso,
                            std::array<QLineEdit*, 3>& campi, int tipo) {
        auto* g = new QGroupBox(titolo, this);
        auto* gl = new QGridLayout(g);
        const char* didascalie[3] = {"Conto professionista fornitore %1    ",
                                     "Conto contropart. Prof.Forn.(acq.) %1",
                                     "Conto ricavo Prof. (Prest.) %1       "};
        const char* nomi[3] = {"ContoForn", "ContoAcqForn", "ContoPrestForn"};
        for (int k = 0; k < 3; ++k) {
            const QByteArray nomeCampo = QByteArray("Edit") + nomi[k] + suffisso;
            const QByteArray nomeBottone = QByteArray("Button") + nomi[k] + suffisso;
            auto* b =
                core::Didascalia(QString::fromLatin1(didascalie[k]).arg(QLatin1String(suffisso)),
                                 nomeBottone.constData(), g);
            campi[k] = core::Campo(nomeCampo.constData(), g,
                                   {.solaLettura = true, .larghezzaMinima = 140});
            gl->addWidget(b, k, 0);
            gl->addWidget(campi[k], k, 1);
            didascalie_[tipo][k] = b;
            // The click handler copies this pointer, because campi refers to an array local to the
            // constructor, gone by the time of a click.
            QLineEdit* e = campi[k];
            Collega(b, &QPushButton::clicked, this, [e] { e->setFocus(); });
        }
        l->addWidget(g);
    };
    std::array<QLineEdit*, 3> ms{}, ml{};
    gruppo(QStringLiteral("Medicina Standard"), "MS", ms, 0);
    gruppo(QStringLiteral("Medicina del Lavoro"), "ML", ml, 1);
    EditContoFornMS = ms[0];
    EditContoAcqFornMS = ms[1];
    EditContoPrestFornMS = ms[2];
    EditContoFornML = ml[0];
    EditContoAcqFornML = ml[1];
    EditContoPrestFornML = ml[2];

    auto* piede = new QHBoxLayout;
    // This button has to stay the first item of the row: itemAt(0) fetches it again below to name
    // it and connect it.
    piede->addWidget(new QPushButton(QStringLiteral("Ribaltato su tabella conti profess."), this));
    piede->itemAt(0)->widget()->setObjectName(QStringLiteral("ButtonRibaltato"));
    ComboRibaltatoSuContiPr = new QComboBox(this);
    ComboRibaltatoSuContiPr->setObjectName(QStringLiteral("ComboRibaltatoSuContiPr"));
    ComboRibaltatoSuContiPr->addItems({QStringLiteral("Si"), QStringLiteral("No")});
    piede->addWidget(ComboRibaltatoSuContiPr);
    piede->addStretch(1);
    ButtonOk = new QPushButton(QStringLiteral("Ok"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    piede->addWidget(ButtonOk);
    piede->addWidget(ButtonCancel);
    l->addLayout(piede);
    auto* bRib = static_cast<QPushButton*>(piede->itemAt(0)->widget());
    bRib->setFlat(true);
    bRib->setFocusPolicy(Qt::NoFocus);
    Collega(bRib, &QPushButton::clicked, this, [this] { ComboRibaltatoSuContiPr->setFocus(); });

    Collega(ButtonOk, &QPushButton::clicked, this, &TAntPrForm::ButtonOkClick);
    Collega(ButtonCancel, &QPushButton::clicked, this, &TAntPrForm::ButtonCancelClick);
    // The activated signal comes from a user's choice and not from setCurrentIndex, so the type
    // preset below does not run the handler; showEvent does that.
    Collega(ComboTipoMed, &QComboBox::activated, this, &TAntPrForm::ComboTipoMedSelect);

    // The state of what is there.
    const TAnteprimaProfilo& a = anteprima_;
    EditCodiceProfess->setText(a.fornitore);
    Stato(EditCodiceProfess, true, a.fornitoreEsiste);
    // Index 0 is "Si". With an existing link the combo is also disabled, so Ribaltato() stays
    // true.
    ComboRibaltatoSuContiPr->setCurrentIndex(0);
    Stato(ComboRibaltatoSuContiPr, true, a.collegamentoEsiste);
    // A profile begun without its link keeps its type: the link can still be chosen.
    const bool tipoFissato = a.collegamentoEsiste || !a.tipoFissato.isEmpty();
    // A fixed type missing from the list makes findText return -1, which leaves the combo with no
    // selection and Tipo() empty.
    ComboTipoMed->setCurrentIndex(tipoFissato ? ComboTipoMed->findText(a.tipoFissato) : 0);
    Stato(ComboTipoMed, true, tipoFissato);
    // A type the user cannot change says why.
    LabelMotivoTipo->setText(a.motivoTipoFissato);
    LabelMotivoTipo->setVisible(tipoFissato && !a.motivoTipoFissato.isEmpty());
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k)
            Campi(t)[k]->setText(a.conti[t][k].codice);
    // Comes after the reason label is shown or hidden, because a hidden widget takes up no room in
    // the layout's size.
    setFixedSize(sizeHint());
}

// The order supplier, purchase, service is the second index of anteprima_.conti and didascalie_
// too; changing it here alone would put codes under the wrong captions.
std::array<QLineEdit*, 3> TAntPrForm::Campi(int tipo) const
{
    if (tipo == 0)
        return {EditContoFornMS, EditContoAcqFornMS, EditContoPrestFornMS};
    return {EditContoFornML, EditContoAcqFornML, EditContoPrestFornML};
}

// Colours a widget and enables or disables it. When usato is false, esiste has no effect: the
// widget gets the window colour and is disabled.
void TAntPrForm::Stato(QWidget* w, bool usato, bool esiste)
{
    // Starts from the dialog's palette, not the widget's, so nothing of an earlier state remains
    // when the type changes.
    QPalette p = palette();
    const QColor colore = !usato   ? palette().color(QPalette::Window)
                          : esiste ? ColoreEsistente()
                                   : ColoreDaCreare();
    p.setColor(QPalette::Base, colore);
    p.setColor(QPalette::Button, colore);
    // On red and lime the text is black, also in a field that is read-only or disabled, whose
    // text the style would otherwise draw dimmed.
    if (usato)
        for (const QPalette::ColorRole ruolo : {QPalette::Text, QPalette::ButtonText})
            p.setColor(ruolo, Qt::black);
    w->setPalette(p);
    w->setAutoFillBackground(true);
    // A combo is locked once its value exists, as it could otherwise be changed. The line edits
    // are read-only already, so they stay enabled while in use.
    if (qobject_cast<QComboBox*>(w))
        w->setEnabled(usato && !esiste);
    else
        w->setEnabled(usato);
}

void TAntPrForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    ComboTipoMedSelect();
}

// Brings both account groups in line with the type. With "ML", the MS fields (t = 0) are emptied
// and disabled, and the ML fields (t = 1) get their codes, red or green by esiste. With no type,
// both groups are blank.
void TAntPrForm::ComboTipoMedSelect()
{
    const QString tipo = ComboTipoMed->currentText();
    for (int t = 0; t < 2; ++t) {
        const bool usato = tipo == (t == 0 ? QLatin1String("MS") : QLatin1String("ML"));
        const auto campi = Campi(t);
        for (int k = 0; k < 3; ++k) {
            // The code comes from the preview, not from the field, which an earlier pass may have
            // emptied.
            campi[k]->setText(usato ? anteprima_.conti[t][k].codice : QString());
            Stato(campi[k], usato, usato && anteprima_.conti[t][k].esiste);
            didascalie_[t][k]->setEnabled(usato);
        }
    }
    // A type once chosen stays: Cancel starts again.
    if (!tipo.isEmpty())
        ComboTipoMed->setEnabled(false);
}

QString TAntPrForm::Tipo() const
{
    return ComboTipoMed->currentText();
}

// Compares with the item text given in the constructor, so the two must change together.
bool TAntPrForm::Ribaltato() const
{
    return ComboRibaltatoSuContiPr->currentText() == QLatin1String("Si");
}

void TAntPrForm::ButtonOkClick()
{
    // No type is the supplier alone: only without the link, which would otherwise store a
    // professional with no type and no account.
    if (Tipo().isEmpty() && (Ribaltato() && !anteprima_.collegamentoEsiste)) {
        ui::prompts().warning(QStringLiteral("Scegliere un valore per \"") + kDidascaliaTipo +
                              QStringLiteral("\" o premere Cancel"));
        // Returning without accept() keeps the dialog open, so the user can pick a type, set the
        // link to "No" or cancel.
        return;
    }
    accept();
}

} // namespace professionals
