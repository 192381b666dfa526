#include "documents/windows/ins_data_fatt_form.h"

#include "core/text/date_utente.h"
#include "core/ui/edit_data.h"
#include "platform/ui/prompts.h"

#include <QGridLayout>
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
    LabelUltimaDataFattura = new QLabel(this);
    EditDataFattura = new core::TEditData(this);
    EditDataFattura->setMaxLength(10);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Annulla"), this);

    auto* griglia = new QGridLayout;
    griglia->addWidget(new QLabel(QStringLiteral("Data ultima fattura:"), this), 0, 0);
    griglia->addWidget(LabelUltimaDataFattura, 0, 1);
    griglia->addWidget(new QLabel(QStringLiteral("Data nuova fattura:"), this), 1, 0);
    griglia->addWidget(EditDataFattura, 1, 1);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(OKBtn);
    pulsanti->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(griglia);
    layout->addLayout(pulsanti);
    setFixedSize(sizeHint());

    core::Collega(OKBtn, &QPushButton::clicked, this, &TInsDataFattForm::OKBtnClick);
    core::Collega(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

std::unique_ptr<TInsDataFattForm> TInsDataFattForm::CreaConUltimaData(QWidget* owner,
                                                                      const QString& ultimaData)
{
    std::unique_ptr<TInsDataFattForm> f(new TInsDataFattForm(owner));
    f->ultima_ = leggiData(ultimaData);
    f->LabelUltimaDataFattura->setText(ultimaData);
    const QDate oggi = QDate::currentDate();
    const QDate proposta = f->ultima_.isValid() && oggi < f->ultima_ ? f->ultima_ : oggi;
    f->EditDataFattura->setText(core::TestoData(proposta));
    return f;
}

void TInsDataFattForm::OKBtnClick()
{
    const QDate d = leggiData(EditDataFattura->text());
    if (!d.isValid() || (ultima_.isValid() && d < ultima_)) {
        ui::prompts().warning(QStringLiteral("Impostare una data valida"));
        EditDataFattura->setFocus();
        return;
    }
    EditDataFattura->setText(core::TestoData(d));
    accept();
}

} // namespace documents
