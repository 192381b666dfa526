#include "query/stampa/opzioni_stampa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace query {

namespace {

QPushButton* Pulsante(const QString& testo, const QString& nome, QWidget* parent)
{
    auto* b = new QPushButton(testo, parent);
    b->setObjectName(nome);
    return b;
}

} // namespace

const QList<QPair<QString, QColor>>& TFontStampaForm::Colori()
{
    static const QList<QPair<QString, QColor>> c{
        {QStringLiteral("Nero"), QColor(0, 0, 0)},
        {QStringLiteral("Marrone"), QColor(128, 0, 0)},
        {QStringLiteral("Verde"), QColor(0, 128, 0)},
        {QStringLiteral("Verde oliva"), QColor(128, 128, 0)},
        {QStringLiteral("Blu marino"), QColor(0, 0, 128)},
        {QStringLiteral("Porpora"), QColor(128, 0, 128)},
        {QStringLiteral("Verde acqua"), QColor(0, 128, 128)},
        {QStringLiteral("Grigio"), QColor(128, 128, 128)},
        {QStringLiteral("Argento"), QColor(192, 192, 192)},
        {QStringLiteral("Rosso"), QColor(255, 0, 0)},
        {QStringLiteral("Verde chiaro"), QColor(0, 255, 0)},
        {QStringLiteral("Giallo"), QColor(255, 255, 0)},
        {QStringLiteral("Blu"), QColor(0, 0, 255)},
        {QStringLiteral("Fucsia"), QColor(255, 0, 255)},
        {QStringLiteral("Azzurro"), QColor(0, 255, 255)},
        {QStringLiteral("Bianco"), QColor(255, 255, 255)},
    };
    return c;
}

TFontStampaForm::TFontStampaForm(QWidget* parent, const QFont& font, const QColor& colore)
    : core::TConGuardia<QDialog>(parent)
{
    setObjectName(QStringLiteral("FontStampaForm"));
    setWindowTitle(QStringLiteral("Carattere di stampa"));
    SceltaFont = new QFontDialog(font, this);
    SceltaFont->setObjectName(QStringLiteral("SceltaFont"));
    SceltaFont->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    SceltaFont->setWindowFlags(Qt::Widget);
    SceltaFont->setCurrentFont(font);
    ComboColore = new QComboBox(this);
    ComboColore->setObjectName(QStringLiteral("ComboColore"));
    int scelto = 0;
    for (const auto& [nome, c] : Colori()) {
        QPixmap campione(16, 16);
        campione.fill(c);
        if (c.rgb() == colore.rgb())
            scelto = ComboColore->count();
        ComboColore->addItem(QIcon(campione), nome, c);
    }
    ComboColore->setCurrentIndex(scelto);
    ButtonOk = Pulsante(QStringLiteral("OK"), QStringLiteral("ButtonOk"), this);
    ButtonOk->setDefault(true);
    ButtonCancel = Pulsante(QStringLiteral("Annulla"), QStringLiteral("ButtonCancel"), this);
    auto* colori = new QHBoxLayout;
    colori->addWidget(new QLabel(QStringLiteral("Colore:"), this));
    colori->addWidget(ComboColore);
    colori->addStretch();
    colori->addWidget(ButtonOk);
    colori->addWidget(ButtonCancel);
    auto* l = new QVBoxLayout(this);
    l->addWidget(SceltaFont);
    l->addLayout(colori);
    core::Collega(ButtonOk, &QPushButton::clicked, this, [this] { accept(); });
    core::Collega(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

QFont TFontStampaForm::Font() const
{
    return SceltaFont->currentFont();
}

QColor TFontStampaForm::Colore() const
{
    return ComboColore->currentData().value<QColor>();
}

bool ScegliFontStampa(QWidget* parent, QFont& font, QColor& colore)
{
    TFontStampaForm d(parent, font, colore);
    if (d.exec() != QDialog::Accepted)
        return false;
    font = d.Font();
    colore = d.Colore();
    return true;
}

TOpzioniStampaLst::TOpzioniStampaLst(QWidget* parent) : core::TConGuardia<QDialog>(parent)
{
    setObjectName(QStringLiteral("OpzioniStampaLst"));
    setWindowTitle(QStringLiteral("Configurazione parametri di stampa"));
    const QString predefinita = QPrinterInfo::defaultPrinterName();
    CheckAvanzamento =
        new QCheckBox(QStringLiteral("Mostra l'avanzamento mentre la stampa è preparata"), this);
    CheckAvanzamento->setObjectName(QStringLiteral("CheckAvanzamento"));
    CheckAvanzamento->setChecked(true);
    ButtonOk = Pulsante(QStringLiteral("OK"), QStringLiteral("ButtonOk"), this);
    ButtonOk->setDefault(true);
    ButtonCancel = Pulsante(QStringLiteral("Annulla"), QStringLiteral("ButtonCancel"), this);
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Destinazione:"), this), 0, 0);
    g->addWidget(
        new QLabel(QStringLiteral("Anteprima di stampa (da cui si stampa e si esporta)"), this), 0,
        1);
    g->addWidget(new QLabel(QStringLiteral("Stampante predefinita:"), this), 1, 0);
    g->addWidget(new QLabel(predefinita.isEmpty() ? QStringLiteral("nessuna stampante installata")
                                                  : predefinita,
                            this),
                 1, 1);
    g->addWidget(CheckAvanzamento, 2, 0, 1, 2);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(ButtonOk);
    pulsanti->addWidget(ButtonCancel);
    g->addLayout(pulsanti, 3, 0, 1, 2);
    core::Collega(ButtonOk, &QPushButton::clicked, this, [this] { accept(); });
    core::Collega(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

bool OpzioniPrimaDellaStampa(QWidget* parent, bool& avanzamento)
{
    TOpzioniStampaLst d(parent);
    d.CheckAvanzamento->setChecked(avanzamento);
    if (d.exec() != QDialog::Accepted)
        return false;
    avanzamento = d.CheckAvanzamento->isChecked();
    return true;
}

} // namespace query
