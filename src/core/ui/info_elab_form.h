#pragma once

#include "core/errori/guardia.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace core {

class TDataSet;

// The progress window of a long job. The caller shows it without waiting, sets the two
// text lines and the progress, lets pending events run while it works (core::PompaEventi,
// this window hearing its input) and reads `Annullato` between steps; then it deletes the
// window. The window cannot be closed from its frame nor resized; closed by the program, the
// job counts as cancelled.
class TInfoElabForm : public TConGuardia<QWidget>
{
    Q_OBJECT

public:
    explicit TInfoElabForm(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QProgressBar* BarraProgresso;
    QPushButton* ButtonAnnulla;
    bool Annullato = false;

    // What "Annulla" does: asks for confirmation and records the request on Yes.
    void ButtonAnnullaClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool m_centrato = false;
};

// Reads the rows still to come of an answer read on demand, for a command that means the whole
// answer; while it reads, a progress window offers its "Annulla". False when the user stopped
// it or a close waits for the command: the command goes no further and shows nothing.
bool LeggiRispostaIntera(TDataSet& ds, QWidget* padre);

} // namespace core
