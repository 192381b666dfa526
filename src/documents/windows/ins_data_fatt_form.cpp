/*
 * Asks for an invoice date in a small modal dialog and refuses one earlier than a given limit. The
 * factory parses the limit into ultima_, shows it as received and puts a first proposal in the
 * box. OK parses the box again, checks it against ultima_ and, on success, writes the date back in
 * one fixed form before closing, so the caller can take the text as it stands.
 */
#include "documents/windows/ins_data_fatt_form.h"

#include "core/text/date_utente.h"
#include "core/ui/edit_data.h"
#include "core/windows/posto_tastiera.h"
#include "platform/ui/prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace documents {

namespace {

QDate leggiData(const QString& testo)
{
    return core::LeggiData(testo).data;
}

} // namespace

TInsDataFattForm::TInsDataFattForm(QWidget* owner) : core::TConGuardia<QDialog>(owner)
{
    setWindowTitle(QStringLiteral("Inserimento data fattura"));
    setModal(true);
    // Fixed, without border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    LabelUltimaDataFattura = new QLabel(this);
    LabelUltimaDataFattura->setObjectName(QStringLiteral("LabelUltimaDataFattura"));
    LabelUltimaDataFattura->setAlignment(Qt::AlignCenter);
    EditDataFattura = new core::TEditData(this);
    EditDataFattura->setObjectName(QStringLiteral("EditDataFattura"));
    EditDataFattura->setMaxLength(10);
    OKBtn = new QPushButton(QStringLiteral("Ok"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Attenzione: la data appuntamento è antecedente alla"), this));
    layout->addWidget(
        new QLabel(QStringLiteral("data dell'ultima fattura presente negli archivi."), this));
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("Data ultima fattura:"), this));
    layout->addWidget(LabelUltimaDataFattura);
    layout->addSpacing(8);
    layout->addWidget(
        new QLabel(QStringLiteral("Inserire la data da assegnare alla nuova fattura:"), this));
    layout->addWidget(EditDataFattura);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(OKBtn);
    pulsanti->addWidget(CancelBtn);
    layout->addLayout(pulsanti);
    // Taken once the layout is filled, since sizeHint() is worked out from the widgets in it.
    setFixedSize(sizeHint());

    core::Collega(OKBtn, &QPushButton::clicked, this, &TInsDataFattForm::OKBtnClick);
    core::Collega(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

std::unique_ptr<TInsDataFattForm> TInsDataFattForm::CreaConUltimaData(QWidget* owner,
                                                                      const QString& ultimaData)
{
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<TInsDataFattForm> f(new TInsDataFattForm(owner));
    f->ultima_ = leggiData(ultimaData);
    f->LabelUltimaDataFattura->setText(ultimaData);
    const QDate oggi = QDate::currentDate();
    // With a limit of 10/03 and today 05/03 the proposal is 10/03; with today 12/03 it is 12/03.
    // Either way the proposal passes the check made by OK.
    const QDate proposta = f->ultima_.isValid() && oggi < f->ultima_ ? f->ultima_ : oggi;
    f->EditDataFattura->setText(core::TestoData(proposta));
    return f;
}

void TInsDataFattForm::OKBtnClick()
{
    const QDate d = leggiData(EditDataFattura->text());
    // The limit itself is accepted: only an earlier day is refused.
    if (!d.isValid() || (ultima_.isValid() && d < ultima_)) {
        core::AvvisoSulCampo(EditDataFattura, QStringLiteral("Impostare una data valida"));
        return;
    }
    // Rewrites what was typed through TestoData before accept(), because the caller reads the box
    // and not a QDate.
    EditDataFattura->setText(core::TestoData(d));
    accept();
}

} // namespace documents
