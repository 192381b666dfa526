/*
 * Builds a dialog with one button per entry of SimboliMappa(), the pictures being drawn as the
 * buttons are made. A click goes to ButtonSimboloClick, which asks for confirmation and, on OK,
 * stores the code in SimboloScelto and accepts the dialog. Pulsante finds a button through the
 * object name the constructor gave it, so the "Button" prefix must stay the same in both places.
 */
#include "core/ui/simbolo_form.h"

#include "core/ui/dis_denti_form.h"
#include "platform/ui/geometry.h"
#include "platform/ui/prompts.h"

#include <QFrame>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace core {

namespace {

// The buttons' pictures: the symbol on a tooth, smaller than the catalogue's preview.
constexpr int kLatoImmagine = 60;
constexpr int kAltezzaImmagine = 72;
constexpr int kRadice = 40;
constexpr int kCorona = 24;

QPixmap ImmagineSimbolo(const QString& Codice)
{
    QImage immagine(kLatoImmagine, kAltezzaImmagine, QImage::Format_RGB32);
    DisegnaAnteprimaSimboli(immagine, Codice, kRadice, kCorona);
    return QPixmap::fromImage(immagine);
}

} // namespace

TSimboloForm::TSimboloForm(QWidget* Owner) : TConGuardia<QDialog>(Owner)
{
    setObjectName(QStringLiteral("SimboloForm"));
    setWindowTitle(QStringLiteral("Selezione del simbolo"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    setFont(font);

    auto* pannello = new QFrame(this);
    pannello->setObjectName(QStringLiteral("Panel1"));
    pannello->setFrameShape(QFrame::StyledPanel);
    pannello->setFixedSize(591, 332);
    const QVector<TSimboloMappa>& simboli = SimboliMappa();
    for (int i = 0; i < simboli.size(); ++i) {
        const TSimboloMappa& s = simboli.at(i);
        auto* b = new QToolButton(pannello);
        b->setObjectName(QStringLiteral("Button") + s.Codice);
        b->setText(s.Codice);
        b->setToolTip(s.Nome);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // The generic service draws nothing on the chart: its button has no picture.
        if (s.Codice != QLatin1String("PG")) {
            b->setIcon(ImmagineSimbolo(s.Codice));
            b->setIconSize(QSize(kLatoImmagine, kAltezzaImmagine));
        }
        // Eight buttons to a row: i = 9 gives column 1, row 1, so x = 80, y = 104. Three rows end
        // at y = 291, just above Annulla at 296; a 25th symbol would start at y = 296 and run past
        // the panel's 332 pixels.
        b->setGeometry(8 + (i % 8) * 72, 8 + (i / 8) * 96, 71, 91);
        // The lambda holds its own copy of the entry, not the loop's reference.
        Collega(b, &QToolButton::clicked, this,
                [this, s] { ButtonSimboloClick(s.Codice, s.Nome); });
    }
    ButtonAnnulla = new QPushButton(QStringLiteral("&Annulla"), pannello);
    ButtonAnnulla->setObjectName(QStringLiteral("ButtonAnnulla"));
    ButtonAnnulla->setGeometry(512, 296, 71, 28);
    Collega(ButtonAnnulla, &QPushButton::clicked, this, &TSimboloForm::ButtonAnnullaClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pannello);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QToolButton* TSimboloForm::Pulsante(const QString& Codice) const
{
    return findChild<QToolButton*>(QStringLiteral("Button") + Codice.toUpper());
}

void TSimboloForm::ButtonSimboloClick(const QString& Codice, const QString& Nome)
{
    if (!ui::prompts().okCancel(QStringLiteral("Confermi scelta di %1?").arg(Nome)))
        return;
    // Stored before accept(), so that the code is there when the dialog reports its closing.
    SimboloScelto = Codice;
    accept();
}

void TSimboloForm::ButtonAnnullaClick()
{
    reject();
}

void TSimboloForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred at the first show only; a dialog shown again stays where the user moved it.
    if (!centrato_) {
        ui::centerOnScreen(this);
        centrato_ = true;
    }
}

} // namespace core
