/*
 * Builds a fixed-size modal question of two text lines and three buttons, and leaves the user's
 * choice in a string field that the caller reads once the window has closed.
 */
#include "documents/windows/dlg_fatt_form.h"

#include "documents/engine/dialoghi_fatturazione.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace documents {

// Risposta starts as the cancel answer, so Esc, the window frame and ButtonAnnulla need no code of
// their own to report it.
TDlgFattForm::TDlgFattForm(QWidget* owner)
    : core::TConGuardia<QDialog>(owner), Risposta(kRispostaAnnulla)
{
    setWindowTitle(QStringLiteral("Conferma"));
    setModal(true);
    LabelAvviso = new QLabel(
        QStringLiteral("Attenzione: è presente un altro documento relativo al cliente:"), this);
    LabelDlgFatt = new QLabel(this);
    LabelDlgFatt->setObjectName(QStringLiteral("LabelDlgFatt"));
    QFont grassetto = LabelDlgFatt->font();
    grassetto.setBold(true);
    LabelDlgFatt->setFont(grassetto);
    LabelDlgFatt->setAlignment(Qt::AlignCenter);
    ButtonNuova = new QPushButton(QStringLiteral("&Gen. nuovo doc."), this);
    ButtonCarica = new QPushButton(QStringLiteral("&Carica doc."), this);
    ButtonAnnulla = new QPushButton(QStringLiteral("&Annulla"), this);
    ButtonAnnulla->setDefault(true);

    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(ButtonNuova);
    pulsanti->addWidget(ButtonCarica);
    pulsanti->addWidget(ButtonAnnulla);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelAvviso);
    layout->addWidget(LabelDlgFatt);
    layout->addSpacing(8);
    layout->addLayout(pulsanti);
    // The size is fixed while LabelDlgFatt is still empty: a text set later does not widen the
    // window.
    setFixedSize(sizeHint());

    // The answer is the field, not the modal result: every button just closes the window.
    core::Collega(ButtonNuova, &QPushButton::clicked, this, [this] {
        // Stored before close(), so whoever waits for the closing already finds the answer.
        Risposta = kRispostaNuova;
        close();
    });
    core::Collega(ButtonCarica, &QPushButton::clicked, this, [this] {
        Risposta = kRispostaCarica;
        close();
    });
    core::Collega(ButtonAnnulla, &QPushButton::clicked, this, &QDialog::close);
}

} // namespace documents
