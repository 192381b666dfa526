#pragma once

// The page "Invia richiami" of the recalls window: the filter frame TFrameRichiamiInvia with
// the preview it opens, and the page around it (the preview grid, the summary "Riepilogo:",
// "Edita" and the status memo of the batch road, hidden). The selection is the list of the
// recall IDs the user picked among the preview's "DA SEGNALARE" rows (those left "INVIO IN
// CORSO" are shown with them, on amber, and join only by the user's choice); every button of the
// page works on it. While a send runs the page's buttons are off and the window will not
// close (InvioInCorso).

#include "core/errori/guardia.h"

#include <QStringList>
#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace core {
class TDataSetQuery;
class TEditData;
class TQorGrid;
class TTabXForm;
class TUsoDataModuleKestrumF;
} // namespace core

namespace recalls {

class TDatiRichiami;
class TGruppoScelte;
enum class TMancanza;
struct TRichiamoDaInviare;

class TFrameRichiamiInvia : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameRichiamiInvia(QWidget* parent);
    // Attaches the preview to the main archive.
    void Inizializza(core::TTabXForm& contesto, TDatiRichiami* dati);
    void AbilitaControlli(bool abilita);

    // Rebuilds and opens the preview from the fields (warns and answers false on a bad date).
    bool FiltraRichiami();
    // The overlap search: the summary's lines into `memo`, the rows with a hit into
    // `selezione`. False after a warning.
    bool TrovaSovrapposizioni(QPlainTextEdit* memo, QStringList& selezione);

    core::TDataSetQuery* QueryAnteprima = nullptr;

    core::TEditData *EditInizio, *EditFine, *EditInizioSovrapp, *EditFineSovrapp;
    QLineEdit *EditCodiceProfessionista, *EditNomeProfessionista, *EditCodicePrestazione,
        *EditNomePrestazione, *EditCodiceCliente, *EditNomeCliente;
    TGruppoScelte* RadioStatus;
    QGroupBox* GroupSovrapposizioni;
    QPushButton *ButtonProfessionista, *ButtonPrestazione, *ButtonPaziente,
        *ButtonTrovaSovrapposizioni, *ButtonMostra, *ButtonSelTutto, *ButtonDeselTutto,
        *ButtonInviaSMS, *ButtonInviaEMail, *ButtonChiudi;

private:
    core::TTabXForm* ctx_ = nullptr;
    TDatiRichiami* dati_ = nullptr;
};

class TPaginaInvioRichiami : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    TPaginaInvioRichiami(QWidget* parent, core::TTabXForm* contesto,
                         const core::TUsoDataModuleKestrumF* uso, TDatiRichiami* dati);
    ~TPaginaInvioRichiami() override;

    TFrameRichiamiInvia* FrameRichiamiInvia1;
    core::TQorGrid* GridAnteprima;
    QPlainTextEdit* MemoRiepilogo;
    QPlainTextEdit* MemoStato; // the batch road's status lines, hidden
    QPushButton* ButtonEdita;

    const QStringList& Selezione() const { return selezione_; }
    bool InvioInCorso() const { return invio_; }

    void MostraRichiami();
    // Double click or F3 on the preview: the current recall in or out of the selection; on a
    // recall left "INVIO IN CORSO" the user says whether it was sent or is to be sent again.
    void SelezionaCorrente();
    void SelezionaTutto();
    void DeselezionaTutto();
    void TrovaSovrapposizioni();
    void InviaSMS();
    void InviaEMail();
    void Edita();
    void AbilitaControlli(bool abilita);

signals:
    // A send changed the recalls: the window's list is reopened.
    void RichiamiCambiati();

protected:
    bool FiltroEventi(QObject* o, QEvent* e) override;

private:
    // The selected recalls in the preview's order.
    QList<TRichiamoDaInviare> Selezionati();
    // Whether a send may start: none running, a selection, and each selected recall with its
    // `recapito` (named `nomeRecapito` in the warning) and its text. The summary is emptied.
    bool SelezioneInviabile(TMancanza recapito, const QString& nomeRecapito);
    // Off during a send, back on after it whatever happens.
    void InizioInvio();
    void FineInvio();
    void Ridisegna();
    // The choice for the preview's row `riga`, left under way.
    void RisolviInInvio(int riga);
    void DopoInvio(bool effettuato);

    const core::TUsoDataModuleKestrumF* uso_;
    core::TTabXForm* ctx_ = nullptr;
    QStringList selezione_;
    bool invio_ = false;
};

} // namespace recalls
