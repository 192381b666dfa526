#pragma once

// Printing one document of any series. TStFattureForm ("Stampa fatture") lays the document out
// in its two print work tables (the invoice layout, or the quote layout of series 1 in basic
// mode) and hands them with the series' project to the print library for a preview, a print,
// a print with options, the project's editing or a mail with the PDF; it runs the
// electronic-invoice step before and keeps the PDF archive of previews and prints. The
// documents window's "&Visualizza" shows it on the current document after the pre-print
// checks; its "&Stampa" asks for the copies (TConfStFtForm) and prints without showing it.
// TControlloDatiCompletiCliForm lists what a client lacks for a fiscal document and repairs it.
//
// A document is marked printed only when the print library answered that it printed; a
// library or entry that is missing is said, and so is the library's own reason for a failure.
//
//   std::unique_ptr<TStFattureForm> f(TStFattureForm::CreaPerDocumento(owner, 0, id, dm));
//   f->SettaAperturaPerAnteprima();
//   f->exec();

#include "core/errori/guardia.h"
#include "core/print/chiamata_wumo.h"
#include "core/ui/pulsanti_stampa.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace core {
class TDataModuleKestrumF;
class TTabXForm;
enum class AzioneStampa;
} // namespace core

namespace documents {

class TDatiStampaDocumenti;
class TFinestraFatture;
struct Serie;

// Where print requests go instead of the print library while set (tests read the work tables
// while the request is out); answers the previous one.
using TInvioStampaDocumenti = std::function<core::RispostaWumo(const QString& richiesta)>;
TInvioStampaDocumenti InstallaInvioStampaDocumenti(TInvioStampaDocumenti invio);

// "Conferma": the number of copies of a print.
class TConfStFtForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    explicit TConfStFtForm(QWidget* owner);
    QLabel* LabelConferma;
    QSpinBox* SpinNCopie;
    QPushButton *ButtonSi, *ButtonNo;
};

// The completeness check of a client, with its repair.
class TControlloDatiCompletiCliForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    TControlloDatiCompletiCliForm(QWidget* owner, core::TDataModuleKestrumF* dm);
    QString CodiceCliente;
    int Stato() const { return stato_; }
    // Checks the client again: true when nothing is missing.
    bool EseguiControllo();
    // The repair the current state offers, then the check again.
    bool EseguiCorrezione();

    QPlainTextEdit* MemoRiepilogo;
    QLabel *LabelNonSuperato, *LabelAzione;
    QPushButton *ButtonEsegui, *ButtonAnnulla;

private:
    void SettaStato(int stato);
    core::TDataModuleKestrumF* dm_;
    int stato_ = 0;
};

class TStFattureForm : public core::TConGuardia<QDialog>, public core::TPulsantiStampa
{
    Q_OBJECT
public:
    // The window never frees the data module.
    static TStFattureForm* CreaPerDocumento(QWidget* owner, int serie, const QString& id,
                                            core::TDataModuleKestrumF* dataModule);
    ~TStFattureForm() override;

    void Inizializzazione();
    void SettaAperturaPerAnteprima() { perAnteprima_ = true; }
    bool AperturaPerAnteprima() const { return perAnteprima_; }
    int Copie = 1;
    bool Preventivo() const { return preventivo_; }
    QString Report() const { return report_; }
    QString TabellaTestate() const;
    QString TabellaRighe() const;

    bool EliminaTabelle();
    bool CreaTabelle();
    bool SvuotaTabelle();
    bool PopolaTabelle();
    void SettaCheckStampato();

    void ButtonAnteprimaClick();
    void ButtonStampaClick();
    void ButtonStampaMultiOpzClick();
    void ButtonEditaClick();
    void ButtonMailConPdfClick();
    void ButtonChiudiClick() { close(); }

    // The request of an action as it is sent (the PDF archive's elements apart).
    QString TestoRichiesta(core::AzioneStampa azione) const;

    QGroupBox* GroupOpzioni;
    QSpinBox* EditRighePerPag;
    QCheckBox *CheckDatiDitta, *CheckGeneraFTElettronica;

protected:
    void done(int r) override;
    void closeEvent(QCloseEvent* e) override;

private:
    TStFattureForm(QWidget* owner, int serie, const QString& id, core::TDataModuleKestrumF* dm);
    core::TTabXForm* Contesto() const;
    void Stampa(core::AzioneStampa azione);
    core::RispostaWumo Invia(const QString& richiesta);
    QString PercorsoMail() const;
    void FormClose();

    int serie_;
    QString id_;
    core::TDataModuleKestrumF* dm_;
    bool perAnteprima_ = false;
    bool preventivo_ = false;
    QString report_;
    QString email_, emailCopia_;
    std::unique_ptr<TDatiStampaDocumenti> dati_;
    bool chiusa_ = false;
};

// The project `nome` ("Fatt0.LST", "commt3.lst") in the report folder of `binDir`, found
// whatever the letter case of the folder and the file.
QString ProgettoStampaDocumento(const QString& binDir, const QString& nome);

// The mailed PDF's path from the series' folder and file settings: a folder of this machine
// (absolute, a drive or a network path) takes the file name; a relative one lies in the
// temporary folder and cannot leave it (empty then).
QString PercorsoPdfMail(const QString& cartella, const QString& file, const QString& temporanea);

// The documents window's print commands and their checks.
bool ControllaClientePerStampa(TFinestraFatture& f, const QString& codice);
bool VerificaDatiCompletiCliente(TFinestraFatture& f, const QString& codice);
// The pre-print checks on the list's current document; its ID in `id` when they passed.
bool ControlliPrimaDiStampare(TFinestraFatture& f, QString& id);
void VisualizzaDocumento(TFinestraFatture& f);
void StampaDocumento(TFinestraFatture& f);

} // namespace documents
