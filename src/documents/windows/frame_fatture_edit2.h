#pragma once

// TFrameFattureEdit2: the edit frame of a document's header, shown on the documents window's
// edit page. It adapts itself once to the series and the settings (Inizializza), loads a new
// header (SettaPerInserimento) or the locked current one (SettaPerEditazione), and saves it
// (Memorizza): its checks, then the header, the engine's generated texts, totals, stamp duty
// and administrative costs and the date and number of its internal documents, written
// together or not at all. While the user types, codes are looked up and decoded after a
// pause, the client's previous 730 consent is hinted, and the totals are previewed.

#include "core/errori/guardia.h"
#include "documents/windows/dati_documenti.h"

#include <QFrame>
#include <QGroupBox>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace core {
class TMotoreRecord;
class TUsoDataModuleKestrumF;
} // namespace core

namespace documents {

// A group of radio items in columns whose choice is an index, -1 for none.
class TGruppoScelte : public core::TConGuardia<QGroupBox>
{
    Q_OBJECT
public:
    TGruppoScelte(const QString& titolo, const QStringList& voci, QWidget* padre);
    int IndiceScelto() const;
    void Scegli(int indice);
    QList<QWidget*> Voci() const;
signals:
    void SceltaCambiata(int indice);

private:
    QList<QRadioButton*> voci_;
};

class TFrameFattureEdit2 : public core::TConGuardia<QFrame>
{
    Q_OBJECT
public:
    explicit TFrameFattureEdit2(QWidget* parent);

    // Once, after the window has its context. `uso` is the window's business data module
    // (the client register borrows it).
    void Inizializza(TDatiDocumenti* dati, bool basic,
                     const core::TUsoDataModuleKestrumF* uso = nullptr);
    void AbilitaControlli(bool abilita);
    // A new header, as the engine made it (the row read afresh).
    void SettaPerInserimento(const QVariantMap& riga);
    // The current document, read under its lock.
    void SettaPerEditazione(const QVariantMap& riga);
    // Saves the header of `id` (mode 1 new, 2 existing); false after a message, with the
    // entries and the document as they were.
    bool Memorizza(const QString& id, int modo);
    // The visibility rules of the header's groups.
    void MostraNascondiControlli();
    // Whether no other document of the series has that date and number (warns when one has).
    bool VerificaRegolaritaDataNumeroDoc(const QString& data, const QString& numero,
                                         const QString& id);
    // The taxable sum of the lines at the first VAT slot's rate.
    double CalcolaImponibile1();
    // The decodings waiting for their pause run now.
    void DecodificaSubito();

    // The window's record engine, whose lock on the document the save lets go before it writes
    // and takes back through the engine when the write is refused (the edit ends there when
    // the lock cannot be had or another operator changed the document meanwhile).
    core::TMotoreRecord* Motore = nullptr;

    // Handlers reachable by tests and by the window.
    void ButtonCodiceClienteClick();
    void ButtonCodiceProfessionistaClick();
    void ButtonCodicePrestazioneClick();
    void ButtonEditaClienteClick();
    void ButtonEditaProfessionistaClick();
    void ButtonDataDocumentoClick();
    void ButtonClassFTClick(int n);
    void TotaliT1(bool soloTotale);
    void TotaliT2();
    void RadioPagamentoClick();
    void TimerClienteTimer();
    void TimerProfessionistaTimer();
    void TimerPrestazioneTimer();

    QPushButton* ButtonDataDocumento;
    QLineEdit *EditDataDocumento, *EditNDocumento, *EditNFTProf, *EditID;
    QLabel* LabelNFTProf;
    QPushButton *ButtonCodiceCliente, *ButtonEditaCliente, *ButtonCodiceProfessionista,
        *ButtonEditaProfessionista, *ButtonCodicePrestazione;
    QLineEdit *EditCodiceCliente, *EditIndirizzo, *EditCap, *EditCitta, *EditProvincia, *EditPI,
        *EditCF;
    QPlainTextEdit* MemoRagSocCliente;
    QLineEdit *EditCodiceProfessionista, *EditTitolo, *EditIscrom, *EditSpecialita;
    QPlainTextEdit* MemoRagSocProfessionista;
    QLineEdit *EditCodicePrestazione, *EditDescrizione1, *EditDescrizione2;
    QCheckBox *CheckMedicinaLavoro, *CheckContabilizzato, *CheckSegnalazione, *CheckBolloVirtuale,
        *CheckInibizioneBollo, *CheckEscludiSpeseAmm, *CheckStampato;
    TGruppoScelte* RadioPagamento;
    QWidget* PanelRifIncasso;
    QComboBox* ComboRifIncasso;
    QStringList ComboCodRifIncasso;
    TGruppoScelte* RadioConsenso730;
    QLabel* LabelAvvisoConsenso730;
    QPushButton* ButtonClassFT[3];
    QComboBox* ComboClassFT[3];
    QStringList ComboClassFTCodice[3];
    QLineEdit *EditTipoFatt, *EditTipoIva;
    QWidget *PanelTipoIva, *PanelT0, *PanelT1, *PanelT2;
    QLineEdit *EditValBolloT0, *EditSpeseAmmT0, *EditTotaleImportiT0;
    QLineEdit *EditSpeseAmmT1, *EditAliquotaT1, *EditValBolloT1, *EditTotImportiT1,
        *EditImportoIVAT1, *EditTotaleFatturaT1;
    QLineEdit *EditSpeseAmmT2, *EditValBolloT2, *EditTotaleFatturaT2;
    QLineEdit *EditAliquota[3], *EditImponibile[3], *EditImposta[3];
    QWidget* PanelBasic;
    QLineEdit *EditTotPrezzoBase, *EditDurataPiano, *EditPeriodControlli;
    QComboBox* ComboStatoDocumento;
    QPlainTextEdit* MemoNote;
    QPushButton *ButtonMemorizza, *ButtonAnnulla, *ButtonTesto, *ButtonScadenze,
        *ButtonGeneroReferto, *ButtonRipartizioni, *ButtonMappaDentale;
    QTimer *TimerCliente, *TimerProfessionista, *TimerPrestazione;

    // Series 4: the professional is the window's and cannot be typed here.
    bool ProfessionistaFisso = false;

    // What was loaded, as the save and the previews read it.
    struct TRicordati
    {
        QString data, numero, bollo, spese, professionista, nftprof;
        bool segnalazione = false;
        double totaleImporti = 0;
        double imponibile1 = 0;
        QVariant consenso730; // the row's CONSENSO730 (edit only)
    } Ricordati;

protected:
    bool FiltroEventi(QObject* o, QEvent* e) override;

private:
    void Svuota();
    void Carica(const QVariantMap& riga);
    void MostraPannelloIva();
    QString PropostaRifIncasso() const;
    bool Controlla(int modo, QString& bollo, QString& spese);
    QVariantMap Colonne(const QString& bollo, const QString& spese) const;
    bool PassiMotore(const QString& id, bool& totali, QString& messaggio);
    void DecodificaCliente();
    void CompletaProfessionista();
    TDatiDocumenti* dati_ = nullptr;
    const core::TUsoDataModuleKestrumF* uso_ = nullptr;
    bool rifIncasso_ = false;
    bool classe_[3] = {false, false, false};
    bool basic_ = false;
    bool consenso_ = false;
    bool contabilita_ = false;
    QString rifNoBollo_, rifBollo_;
};

} // namespace documents
