/*
 * Builds three small input dialogs on one common frame. The base constructor lays out label, input
 * area and buttons; a derived constructor then fills the area with its fields and names the one
 * that takes the focus. OK runs the caller's check and, like Cancel, records the outcome before
 * the dialog closes, so the caller finds it set when exec returns. Showing the dialog centres it
 * the first time and puts the focus on the first field every time.
 */
#include "core/ui/dialoghi_input.h"

#include "core/ui/campo_testo.h"
#include "core/ui/edit_data.h"
#include "platform/ui/geometry.h"
#include "platform/ui/prompts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace core {

namespace {

QFont FontDialoghi()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    return font;
}

} // namespace

NimDialogBase::NimDialogBase(const QString& etichetta, QWidget* parent)
    : TConGuardia<QDialog>(parent)
{
    setWindowTitle(QStringLiteral("Dialog"));
    setFont(FontDialoghi());

    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::StyledPanel);
    bevel->setFrameShadow(QFrame::Sunken);
    Label1 = new QLabel(etichetta, bevel);
    // The area gets no layout here: the derived constructor must give it one, or its controls
    // would stay unplaced.
    m_area = new QWidget(bevel);
    auto* interno = new QVBoxLayout(bevel);
    interno->addWidget(Label1);
    interno->addWidget(m_area);

    OKBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"),
                            this);
    CancelBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                QStringLiteral("Annulla"), this);
    OKBtn->setDefault(true);
    Collega(OKBtn, &QPushButton::clicked, this, &NimDialogBase::accept);
    Collega(CancelBtn, &QPushButton::clicked, this, &NimDialogBase::reject);

    auto* bottoni = new QHBoxLayout;
    bottoni->addStretch();
    bottoni->addWidget(OKBtn);
    bottoni->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bevel);
    layout->addLayout(bottoni);
    // Keeps the dialog at its layout's size hint, so it follows a label or font changed after
    // construction and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void NimDialogBase::accept()
{
    if (ControlloChiusura) {
        const QString rifiuto = ControlloChiusura();
        if (!rifiuto.isEmpty()) {
            ui::prompts().warning(rifiuto);
            if (m_primo)
                m_primo->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    Esito = 1;
    QDialog::accept();
}

void NimDialogBase::reject()
{
    Esito = 2;
    QDialog::reject();
}

void NimDialogBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_centrato) {
        ui::centerOnScreen(this);
        m_centrato = true;
    }
    if (m_primo)
        m_primo->setFocus(Qt::ActiveWindowFocusReason);
}

TNimIn1Form::TNimIn1Form(QWidget* parent)
    : NimDialogBase(QStringLiteral("Inserisci il valore:"), parent)
{
    // The field opens holding the text "Edit1" unless the caller clears or replaces it before
    // showing the dialog.
    Edit1 = new core::TCampoTesto(QStringLiteral("Edit1"), areaInput());
    auto* riga = new QHBoxLayout(areaInput());
    riga->setContentsMargins(0, 0, 0, 0);
    riga->addWidget(Edit1);
    setPrimoFuoco(Edit1);
}

TNimIn2Form::TNimIn2Form(QWidget* parent)
    : NimDialogBase(QStringLiteral("Inserisci data e numero:"), parent)
{
    Edit1 = new core::TCampoTesto(QStringLiteral("Edit1"), areaInput());
    // Unlike Edit1, this field starts empty; Tab reaches it after Edit1 because Qt follows the
    // order of creation.
    Edit2 = new core::TCampoTesto(areaInput());
    auto* riga = new QHBoxLayout(areaInput());
    riga->setContentsMargins(0, 0, 0, 0);
    riga->addWidget(Edit1);
    riga->addWidget(Edit2);
    setPrimoFuoco(Edit1);
}

TNimDataForm::TNimDataForm(QWidget* parent)
    : NimDialogBase(QStringLiteral("Inserisci la data:"), parent)
{
    EditData1 = new TEditData(areaInput());
    auto* riga = new QHBoxLayout(areaInput());
    riga->setContentsMargins(0, 0, 0, 0);
    riga->addWidget(EditData1);
    setPrimoFuoco(EditData1);
}

} // namespace core
