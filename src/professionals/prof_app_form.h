#pragma once

// The agenda profiles (PROFAPP): the professionals of the host's agenda, each with a
// description, a time, a classification, a physiotherapy flag and the link code naming the
// register professional he is. A record window opened by the register on one professional
// (ApriDaProfess); its third page, "Prof. Collegati", keeps the profile's links to other
// agenda profiles (PROFCOL), each with a colour code (the colours window in picker mode) and a
// time offset. Links are entered and deleted, never changed in place.
//
// A profile that a base week, its own links or other profiles' links still use cannot be
// deleted; two operators making one code or one link: the archive's key lets one through and
// the other is told.

#include "core/datamodules/data_module_kestrumf.h"
#include "core/windows/finestra_record_frame.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QTimer;

namespace core {
class TPaginaRecord;
class TDataSetQuery;
} // namespace core

namespace professionals {

class TDatiProfApp;

// The four read-only fields of the linked register professional.
struct TCampiProfessionista
{
    QLineEdit *EditTitolo = nullptr, *EditRagSoc = nullptr, *EditIscrom = nullptr,
              *EditSpecialita = nullptr;
    void Mostra(const QVariantMap& p);
    void Svuota() { Mostra({}); }
};

class TFrameProfAppEdit1 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameProfAppEdit1(QWidget* parent);
    void AbilitaControlli(bool abilita);
    void ApriDaProfess();
    void Mostra(const QVariantMap& riga);

    QLineEdit *EditCodice, *EditDescrizione, *EditTempo, *EditClassificazione,
        *EditCodiceCollegamento;
    QCheckBox* CheckBoxFisioterapia;
    TCampiProfessionista Professionista;
    QPushButton *ButtonRicerche, *ButtonNuovo, *ButtonElimina, *ButtonEdit, *ButtonChiudi,
        *ButtonRefresh, *ButtonProfCollegati, *ButtonEditaProfPoliamb, *ButtonCodice;
    QTimer* TimerProfessionista;
};

class TFrameProfAppEdit2 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameProfAppEdit2(QWidget* parent);
    void AbilitaControlli(bool abilita);
    void Inizializza(const QStringList& classificazioni);
    void SettaPerInserimento(const QString& codice);
    void SettaPerEditazione(const QVariantMap& riga);

    QLineEdit *EditCodice, *EditDescrizione, *EditTempo, *EditCodiceCollegamento;
    QComboBox* ComboClassificazione;
    QCheckBox* CheckBoxFisioterapia;
    TCampiProfessionista Professionista;
    QPushButton *ButtonCodiceCollegamento, *ButtonMemorizza, *ButtonAnnulla;
    QTimer* TimerProfessionista;

private:
    QString descrizionePrecedente_;
};

class TFrameProfAppRicerche : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameProfAppRicerche(QWidget* parent);
    void AbilitaControlli(bool abilita);
    void AggiungiSQLCriteriDiRicerca(QStringList& sql, QHash<QString, QVariant>& valori,
                                     QString& sommario) const;
    void AnnullaCriteriDiRicerca();
    QLineEdit *EditCodice, *EditDescrizione, *EditCodiceCorrente, *EditDescrizioneCorrente;
    QPushButton *ButtonAttivaSelez, *ButtonAnnullaSelez, *ButtonRitorna, *ButtonChiudi;

protected:
    bool FiltroEventi(QObject* o, QEvent* e) override;
};

class TFrameProfColEdit1 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameProfColEdit1(QWidget* parent);
    void AbilitaControlli(bool abilita);
    QLineEdit *EditCodiceProf, *EditDescrizioneProf, *EditColore, *EditCodiceProfColl,
        *EditDescrizioneProfColl, *EditTempoOffset;
    QPushButton *ButtonNuovo, *ButtonElimina, *ButtonAzzera, *ButtonChiudi;
};

class TFrameProfColEdit2 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameProfColEdit2(QWidget* parent);
    void AbilitaControlli(bool abilita);
    // Empties every field but the two that show the agenda profile.
    void SettaPerInserimento();
    QLineEdit *EditCodiceProf, *EditDescrizioneProf, *EditColore, *EditCodiceProfColl,
        *EditDescrizioneProfColl, *EditTempoOffset;
    QPushButton *ButtonColore, *ButtonProfCollegato, *ButtonTempoOffset, *ButtonMemorizza,
        *ButtonAnnulla;
    QTimer* TimerDescrizione;
};

class TProfAppForm : public core::TFinestraRecordFrame
{
    Q_OBJECT
public:
    static constexpr int kCodiceProgetto = 511;
    static constexpr int kSituazioneFinestra = 59;
    static constexpr int kSituazioneGriglia = 60;
    static constexpr int kSituazioneGrigliaProfCol = 63;

    static TProfAppForm* CreaConDataModule(QWidget* owner,
                                           const core::TUsoDataModuleKestrumF* prestatore);
    ~TProfAppForm() override;

    // Opening on a register professional: positioned on his profile, or, asked first, a new
    // profile proposed with his code as link and his name as description.
    void ApriDaProfess(const QString& codiceProfess);

    QString CodiceCorrente;

    // The link page.
    bool VaiAProfCollegati();
    void NuovoProfCol();
    bool MemorizzazioneProfCol();
    void AnnullaProfCol();
    void EliminaProfCol();
    void AzzeraProfCol();
    void ChiudiProfCol();
    core::TModalitaRecord ModalitaEditProfCol() const;
    // "&Colore": the colours window as a picker on the typed code.
    void SceltaColore();
    // "Edita prof. poliambulatori": the register on the linked professional.
    void EditaProfPoliamb();
    // The lookups of the lookup library ("PROFESS" or "PROFAPP", the current text): the code
    // chosen, empty when none. Tests give their own.
    std::function<QString(const QString& tabella, const QString& attuale)> Ricerca;
    // The colour picker's answer; empty: the colours window. Tests give their own.
    std::function<QString(const QString& attuale)> ScegliColore;

    TFrameProfAppEdit1* FrameProfAppEdit1 = nullptr;
    TFrameProfAppEdit2* FrameProfAppEdit2 = nullptr;
    TFrameProfAppRicerche* FrameProfAppRicerche = nullptr;
    TFrameProfColEdit1* FrameProfColEdit1 = nullptr;
    TFrameProfColEdit2* FrameProfColEdit2 = nullptr;
    core::TDataSetQuery* QueryProfCol = nullptr;
    core::TQorGrid* GridProfCol = nullptr;
    core::TPaginaRecord* PaginaProfCol = nullptr;
    TDatiProfApp& Dati() const { return *dati_; }
    core::TDataModuleKestrumF* DataModuleKestrumF() const { return uso_->DataModule(); }

protected:
    QString ChiaveNuova() override;
    void SettaPerEditazione(const QVariantMap& riga) override;
    bool ValoriDaMemorizzare(QVariantMap& valori) override;
    bool RifiutaElimina(const QString& chiave) override;
    QString RiferimentiAllEliminazione(const QString& chiave, db::Database& database,
                                       db::Transaction& transazione) override;
    QString SpiegaErrore(const QString& errore) override;
    QWidget* CampoInizialeEdit() const override;
    void AbilitaLista(bool abilita) override;
    bool PuoChiudere() override;
    void AbbandonaModifiche() override;
    void AllaChiusura() override;

private:
    TProfAppForm(QWidget* owner, core::TCellaContesto* cella,
                 std::unique_ptr<core::TUsoDataModuleKestrumF> uso);
    void Inizializzazione();
    void CostruisciProfCol();
    void MostraCorrente();
    void MostraProfCol();
    void ImpostaProfPrincipale(const QString& codice);
    void RiapriProfCol(const QString& colore = {}, const QString& collegato = {});
    QColor ColoreDiCodice(const QString& codice) const;
    void DipingiColore(QLineEdit* e);
    QString Cerca(const QString& tabella, const QString& attuale);
    std::unique_ptr<core::TUsoDataModuleKestrumF> uso_;
    std::unique_ptr<TDatiProfApp> dati_;
};

} // namespace professionals
