#pragma once

// The chart page of the documents window ("Grafica"): the lines of the current document on the
// dental chart, the services on no tooth beside it, and one service line added at a time on the
// tooth double-clicked (or on none, "Generiche"), written at once with the document's totals.
// While the page is open and writable the window holds the document's lock; a document held by
// another operator, accounted or internal opens read only, its reason in red.
//
//   grafica->VaiAGrafica();       // the window's "Mappa dentale" buttons
//   grafica->ChiudiGrafica();     // the page's "Main"
//
// TRPrestazForm is the picker of the document professional's services, with each service's
// chart symbols in preview.

#include "core/errori/guardia.h"

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace core {
class TDataModuleKestrumF;
class TDataSetQuery;
class TImmagineMappa;
class TQorGrid;
class TTabXForm;
} // namespace core

namespace documents {

class TFinestraFatture;
struct Serie;

class TFrameFattureGrafica : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    TFrameFattureGrafica(QWidget* parent, core::TTabXForm* contesto, const Serie& serie);

    // The document shown (empty: none) and the lock taken ((id, true)) or released ((, false)).
    void Inizializza(const QString& id, std::function<bool(const QString&, bool)> blocca);
    QString Id() const { return id_; }
    // "Main" and "Testo" usable only while the page is shown.
    void AbilitaControlli(bool abilita);
    // Read only with the reason shown in red (off: writable, no reason).
    void SettaSolaLettura(bool solaLettura, const QString& motivo);
    bool SolaLettura() const { return solaLettura_; }
    // Entering: no tooth selected, the chart drawn, no service, tariff level "1".
    void SettaPerEditazione();
    void ResetGrafica();
    void CaricaGrafica();
    // The tooth under the last mouse-down ("57" beyond the sixth deciduous tooth; empty between
    // teeth).
    QString OttieniDenteSelezionato() const;
    QString DenteSelezionato() const { return dente_; }
    // Adds the service of EditCodPrest on `dente` (empty: a line without tooth).
    void AssegnaPrestazione(const QString& dente);

    // The mouse on the picture, as its events run them.
    void ImageGraficaMouseDown(int x, int y);
    void ImageGraficaClick();
    void ImageGraficaDblClick();
    void ButtonAssegnaPrestClick();

    QPushButton *ButtonDataNumero, *ButtonCliente, *ButtonMain, *ButtonTesto, *ButtonAssegnaPrest,
        *ButtonGeneriche;
    QLineEdit *EditDataFattura, *EditNFattura, *EditCodiceCliente, *EditCodPrest, *StaticCodPrest;
    QPlainTextEdit* StaticRagSocC;
    QLabel* LabelSolaLettura;
    QComboBox* ComboLivelloTariffa;
    QListWidget *ListGeneriche, *ListRiepDenti;
    core::TImmagineMappa* ImageGrafica;
    QTimer* TimerCodPrest;

private:
    void TimerCodPrestTimer();
    void MostraTestata();

    core::TTabXForm* ctx_;
    const Serie& serie_;
    std::function<bool(const QString&, bool)> blocca_;
    QString id_;
    QString professionista_;
    QString dente_;
    QPoint punto_;
    bool solaLettura_ = false;
};

// The window's side of the chart page: entering it, leaving it, its buttons.
class TGraficaFatture : public QObject
{
    Q_OBJECT
public:
    // Builds the page into `finestra` (the caller mounts Frame as outer page 3) and connects the
    // window's "Mappa dentale" buttons to it.
    TGraficaFatture(TFinestraFatture* finestra, core::TTabXForm* contesto,
                    core::TDataModuleKestrumF* dataModule, const Serie& serie);

    TFrameFattureGrafica* Frame = nullptr;
    static constexpr int kPagina = 3;

    void VaiAGrafica();
    void ChiudiGrafica();
    // The window closes with the page open: the lock goes back.
    void Rilascia();

private:
    bool Blocca(const QString& id, bool prendi);
    TFinestraFatture* finestra_;
    core::TTabXForm* ctx_;
    core::TDataModuleKestrumF* dm_;
    const Serie& serie_;
    bool aperta_ = false;
};

// "Ricerche Prestazioni": the services of one professional by group, code and description, the
// chosen one's symbols in preview. "&Ritorna" closes with Ok on a service.
class TRPrestazForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    static TRPrestazForm* CreaConSessione(QWidget* owner, core::TTabXForm* contesto,
                                          const QString& professionista);
    ~TRPrestazForm() override;

    // CODICEPRESTAZIONE of the current service (empty when none).
    QString CodiceScelto() const;
    void ButtonAttivaSelClick();
    void ButtonAnnullaSelClick();
    void ButtonRitornaClick();

    QPushButton *ButtonCodice, *ButtonDescrizione, *ButtonGruppo, *ButtonAttivaSel,
        *ButtonAnnullaSel, *ButtonRitorna, *ButtonChiudi;
    QLineEdit *EditCodice, *EditDescrizione, *EditGruppo, *EditCodice2, *EditDescrizione2,
        *EditGRPrest;
    QLabel* ImageSimbolo;
    core::TQorGrid *GridGruppi, *GridPrestaz;
    core::TDataSetQuery *QueryGruppi = nullptr, *QueryPrestaz = nullptr;
    QTimer* TimerGRPrest;

    // The module's project and the grids' situations their layouts are stored under.
    static constexpr int kCodiceProgetto = 522;
    static constexpr int kSituazioneGruppi = 12;
    static constexpr int kSituazionePrestazioni = 21;

    void done(int r) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TRPrestazForm(QWidget* owner, core::TTabXForm* contesto, const QString& professionista);
    void ApriPrestazioni();
    void MostraPrestazione();
    QString GruppoCorrente() const;

    core::TTabXForm* ctx_;
    QString professionista_;
    bool ricercaGriglia_ = false;
    bool chiuso_ = false;
};

} // namespace documents
