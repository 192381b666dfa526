#pragma once

// The frames of the documents window: the read-only view of the current header with the
// window's buttons (TFrameFattureEdit1), the edit frame of the header (TFrameFattureEdit2) and
// the search criteria (TFrameFattureRicerche). Each adapts itself once to the series and the
// settings, and follows the current row of the documents list as the window shows it.

#include "core/errori/guardia.h"
#include "documents/windows/dati_documenti.h"
#include "documents/windows/frame_fatture_edit2.h"

#include <QFrame>
#include <QStringList>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace core {
class TDataSet;
class TEditData;
class TTabXForm;
} // namespace core

namespace documents {

// A code field whose decoded texts follow it after a pause of 400 ms: each change empties
// them and restarts the one-shot timer; when it fires, `decodifica` fills them.
class TDecodificaRitardata : public QObject
{
    Q_OBJECT
public:
    TDecodificaRitardata(QLineEdit* codice, QList<QLineEdit*> decodificati,
                         std::function<QStringList(const QString&)> decodifica, QObject* padre);
    QTimer* Timer = nullptr;
    // Fills the texts itself, in place of the list of fields (the client's memo).
    std::function<void(const QStringList&)> Riempi;
    // Runs a pending decoding now (tests, and a row shown while the timer waits).
    void Esegui();

private:
    QLineEdit* codice_;
    QList<QLineEdit*> decodificati_;
    std::function<QStringList(const QString&)> decodifica_;
};

class TFrameFattureEdit1 : public core::TConGuardia<QFrame>
{
    Q_OBJECT
public:
    explicit TFrameFattureEdit1(QWidget* parent);

    // Adapts the frame to the series and the settings (once).
    void Inizializza(TDatiDocumenti* dati);
    const TOpzioniVista& Opzioni() const { return opzioni_; }
    void AbilitaControlli(bool abilita);
    // The current row of the list (none: every field empty).
    void Mostra(const core::TDataSet& q);
    // The decodings pending now run at once.
    void DecodificaSubito();

    QLineEdit *EditData, *EditNumero, *EditNFTProf, *EditID;
    QLabel *LabelNFTProf, *LabelTipoFatt;
    QLineEdit *EditCodiceCliente, *EditIndirizzo, *EditCap, *EditCitta, *EditProvincia, *EditPI,
        *EditCF;
    QPlainTextEdit* MemoRagSocCliente;
    QLineEdit *EditCodiceProfessionista, *EditTitolo, *EditIscrom, *EditSpecialita,
        *EditRagSocProfessionista;
    QLineEdit *EditCodicePrestazione, *EditDescrizione1, *EditDescrizione2;
    QCheckBox *CheckMedicinaLavoro, *CheckStampato, *CheckContabilizzato, *CheckFlagSegnalaz,
        *CheckBolloVirtuale, *CheckInibizioneBollo, *CheckEscludiSpese;
    QGroupBox* RadioGroupPagamento;
    QRadioButton* RadioPagamento[4];
    QWidget* PanelRifIncasso;
    QLineEdit* EditRifIncasso;
    QGroupBox* RadioGroupConsenso730;
    QRadioButton* RadioConsenso730[3];
    QLineEdit *EditTipoFatt, *EditTipoIva;
    QLabel* LabelClass[3];
    QLineEdit* EditClass[3];
    QLineEdit* EditDescrClass[3];
    QWidget* PanelBasic;
    QLineEdit *EditTotPrezzoBase, *EditStatoDocumento, *EditDurataPiano, *EditPeriodControlli,
        *EditNote;
    // The totals by VAT type: 0 exempt, 1 single rate, 2 several rates.
    QWidget* PanelTotali[3];
    QLineEdit *EditBollo0, *EditSpese0, *EditTotImporti0;
    QLineEdit *EditTotImporti1, *EditSpese1, *EditPercIva1, *EditImportoIva1, *EditBollo1,
        *EditTotFattura1;
    QLineEdit *EditSpese2, *EditBollo2, *EditTotFattura2;
    QLineEdit *EditAliquota[3], *EditImponibile[3], *EditImposta[3];

    QPushButton *ButtonNuovo, *ButtonNuovoPers, *ButtonEdit, *ButtonElimina, *ButtonRicerche,
        *ButtonVisualizza, *ButtonStampa, *ButtonPreFatture, *ButtonRitornaVelmo, *ButtonChiudi,
        *ButtonAggiorna, *ButtonTesto, *ButtonGeneroReferto, *ButtonRipartizioni, *ButtonScadenze,
        *ButtonMappaDentale, *ButtonConsultaCliente, *ButtonConsultaProfessionista;

    TDecodificaRitardata *DecodificaCliente = nullptr, *DecodificaProfessionista = nullptr,
                         *DecodificaPrestazione = nullptr;

private:
    void RegoleRiga(const core::TDataSet& q);
    void MostraTotali(const QVariant& tipoIva);
    TDatiDocumenti* dati_ = nullptr;
    TOpzioniVista opzioni_;
    bool contabilita_ = false;
    QString idMostrato_;
    QPair<QStringList, QStringList> rifIncassi_;
    QPair<QStringList, QStringList> classi_[3];
};

class TFrameFattureRicerche : public core::TConGuardia<QFrame>
{
    Q_OBJECT
public:
    explicit TFrameFattureRicerche(QWidget* parent);
    // `professionista`: series 4's professional, fixed in the criteria.
    void Inizializza(TDatiDocumenti* dati, const QString& professionista);
    void AbilitaControlli(bool abilita);
    void AggiungiSQLCriteriDiRicerca(QStringList& sql, QHash<QString, QVariant>& valori,
                                     QString& sommario) const;
    void AnnullaCriteriDiRicerca();
    void ImpostaClienteDaVelmo(const QString& codice);
    void ImpostaProfessionista(const QString& codice);
    QString ClienteFisso() const { return clienteFisso_; }
    void Mostra(const core::TDataSet& q);
    // The lookups of the three code buttons (through the lookup library).
    void CercaCliente();
    void CercaProfessionista();
    void CercaPrestazione();

    core::TEditData* EditData;
    QLineEdit *EditNumero, *EditCodiceCliente, *EditCodiceProfessionista, *EditCodicePrestazione,
        *EditRagSocProfessionista, *EditDescrizionePrestazione;
    QPlainTextEdit* MemoRagSoc;
    QLineEdit *EditData2, *EditNumero2, *EditCodiceCliente2, *EditRagSocCliente2,
        *EditCodiceProfessionista2, *EditRagSocProfessionista2, *EditCodicePrestazione2,
        *EditDescrizionePrestazione2;
    QPushButton *ButtonDataNum, *ButtonCodiceCliente, *ButtonCodiceProfessionista,
        *ButtonCodicePrestazione, *ButtonAttivaSel, *ButtonAnnullaSel, *ButtonRitorna,
        *ButtonChiudi;
    TDecodificaRitardata *DecodificaProfessionista = nullptr, *DecodificaPrestazione = nullptr,
                         *DecodificaCliente2 = nullptr, *DecodificaProfessionista2 = nullptr,
                         *DecodificaPrestazione2 = nullptr;

protected:
    bool FiltroEventi(QObject* o, QEvent* e) override;

private:
    TDatiDocumenti* dati_ = nullptr;
    QString clienteFisso_;
    QString professionista_;
    bool serieProfessionista_ = false;
};

} // namespace documents
