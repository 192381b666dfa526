/*
 * Shows the progress of a long job and carries the wish to stop it back to the job. Cancelling
 * works through a flag alone: a confirmed "Annulla" or a close by the program sets Annullato, and
 * the working loop must let events run and read it between steps. LeggiRispostaIntera is such a
 * loop: it keeps the window on its own stack and hands the data set a callback that updates the
 * count and tells whether to go on.
 */
#include "core/ui/info_elab_form.h"

#include "core/datasets/data_set.h"
#include "platform/ui/geometry.h"
#include "platform/ui/prompts.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace core {

TInfoElabForm::TInfoElabForm(QWidget* parent)
    : TConGuardia<QWidget>(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("InfoElabForm"));
    setWindowTitle(QStringLiteral("Elaborazione in corso . . ."));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    setFont(font);

    auto* pannello = new QFrame(this);
    pannello->setFrameShape(QFrame::StyledPanel);
    Label1 = new QLabel(pannello);
    Label2 = new QLabel(pannello);
    // The layout gives the window its size, so labels of a fixed width keep it from jumping as
    // their texts change length.
    for (QLabel* l : {Label1, Label2})
        l->setFixedSize(393, fontMetrics().height() + 2);
    BarraProgresso = new QProgressBar(pannello);
    BarraProgresso->setRange(0, 100);
    BarraProgresso->setValue(0);
    ButtonAnnulla = new QPushButton(QStringLiteral("Annulla"), pannello);
    ButtonAnnulla->setFlat(true);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    BarraProgresso->setObjectName(QStringLiteral("BarraProgresso"));
    ButtonAnnulla->setObjectName(QStringLiteral("ButtonAnnulla"));
    Collega(ButtonAnnulla, &QPushButton::clicked, this, &TInfoElabForm::ButtonAnnullaClick);

    auto* interno = new QVBoxLayout(pannello);
    interno->addWidget(Label1);
    interno->addWidget(Label2);
    interno->addWidget(BarraProgresso);
    interno->addWidget(ButtonAnnulla, 0, Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pannello);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TInfoElabForm::ButtonAnnullaClick()
{
    if (ui::prompts().yesNo(QStringLiteral("Annullare l'elaborazione?"), true))
        Annullato = true;
}

void TInfoElabForm::closeEvent(QCloseEvent* event)
{
    // Alt+F4 or the window manager: the job decides when its window goes, not the user. Closed
    // by the program (its end, the window beneath closing) while the job works, the job stops
    // at its next step as on "Annulla".
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    Annullato = true;
    QWidget::closeEvent(event);
}

void TInfoElabForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later shows leave the window where it stands, so a position the user chose is not lost.
    if (!m_centrato) {
        ui::centerOnScreen(this);
        m_centrato = true;
    }
}

bool LeggiRispostaIntera(TDataSet& ds, QWidget* padre)
{
    // With every row already read no window appears and the command goes straight on.
    if (!ds.AltreDaLeggere())
        return true;
    TInfoElabForm finestra(padre);
    finestra.setObjectName(QStringLiteral("LetturaRisposta"));
    finestra.Label1->setText(QStringLiteral("Lettura dei dati in corso..."));
    finestra.BarraProgresso->setRange(0, 0); // how many rows are still to come nobody knows
    const auto continua = [&finestra](int letti) {
        finestra.Label2->setText(QStringLiteral("Record letti: ") +
                                 QLocale(QLocale::Italian).toString(letti));
        // Events run before the flag is read, so a click confirmed in this very step already stops
        // the reading.
        return PompaEventi(&finestra) && !finestra.Annullato;
    };
    finestra.show();
    // The first call, before any reading, shows the rows already held and can stop the job at
    // once. The last look at Annullato makes a cancel count even if LeggiTutte ended with true.
    return continua(ds.NumeroRighe()) && ds.LeggiTutte(continua) && !finestra.Annullato;
}

} // namespace core
