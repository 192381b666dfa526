#pragma once

// The agenda's colour codes (COLORI): one-character codes, each with a Windows colour number
// (red + 256 green + 65536 blue) chosen among sixteen named colours, and a description. A
// record window whose list paints every row in its colour; it also works as a picker, opened
// on its search page, "&Ritorna" answering the chosen code.
//
// A colour that links of the agenda profiles use cannot be deleted; codes are bound, so an
// apostrophe is refused as a code rather than breaking a statement.

#include "core/datamodules/data_module_kestrumf.h"
#include "core/windows/finestra_record_frame.h"

#include <memory>

class QComboBox;
class QFrame;

namespace professionals {

// The sixteen named colours in their order: name and Windows colour number.
const QList<std::pair<QString, int>>& ColoriConNome();
// The name of a stored number, empty when it is not one of the sixteen.
QString NomeColore(int numero);
// A panel's background in a Windows colour (the button-face colour for an invalid one).
void DipingiPannello(QWidget* pannello, const QColor& colore);

class TFrameColoriEdit1 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameColoriEdit1(QWidget* parent);
    void AbilitaControlli(bool abilita);
    void Mostra(const QVariantMap& riga);
    QLineEdit *EditCodice, *EditNomeColore, *EditDescrizione;
    QFrame* PanelColore;
    QPushButton *ButtonNuovo, *ButtonEdit, *ButtonElimina, *ButtonRicerche, *ButtonChiudi;
};

class TFrameColoriEdit2 : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameColoriEdit2(QWidget* parent);
    void AbilitaControlli(bool abilita);
    void SettaPerInserimento(const QString& codice);
    void SettaPerEditazione(const QVariantMap& riga);
    // The checks ("Selezionare un colore", "Inserire una descrizione") and the values.
    bool Memorizza(QVariantMap& valori);
    void ComboDecodColoreSelect();
    QLineEdit *EditCodice, *EditDescrizione;
    QComboBox* ComboDecodColore;
    QFrame* PanelColore;
    QPushButton *ButtonMemorizza, *ButtonAnnulla;
};

class TFrameColoriRicerche : public core::TConGuardia<QWidget>
{
    Q_OBJECT
public:
    explicit TFrameColoriRicerche(QWidget* parent);
    void AbilitaControlli(bool abilita);
    void AnnullaCriteriDiRicerca();
    void AggiungiSQLCriteriDiRicerca(QStringList& sql, QHash<QString, QVariant>& valori,
                                     QString& sommario) const;
    void MostraCorrente(const QVariantMap& riga);
    QLineEdit *EditCodice, *EditDescrizione;
    QComboBox* ComboColore;
    QLineEdit *EditCodiceCorrente, *EditDescrizioneCorrente, *EditNomeCorrente;
    QFrame* PanelCorrente;
    QPushButton *ButtonAttivaSelez, *ButtonAnnullaSelez, *ButtonRitorna, *ButtonChiudi;

protected:
    bool FiltroEventi(QObject* o, QEvent* e) override;
};

class TColoriForm : public core::TFinestraRecordFrame
{
    Q_OBJECT
public:
    static constexpr int kCodiceProgetto = 511;
    static constexpr int kSituazioneFinestra = 5;
    static constexpr int kSituazioneGriglia = 6;

    // With the opener's business data module (the opener's hold outlives the window).
    static TColoriForm* CreaConDataModule(QWidget* owner,
                                          const core::TUsoDataModuleKestrumF* prestatore);
    ~TColoriForm() override;

    // Picker mode: the search page, positioned on `codice` when it is there.
    void SettaPerRicerca(const QString& codice);
    bool ModoSelezione = false;
    // Picker mode: "&Ritorna" closed the window on a colour.
    bool Scelto = false;
    // The current row's code.
    QString CodiceScelto() const { return ChiaveGriglia(); }

    TFrameColoriEdit1* FrameColoriEdit1 = nullptr;
    TFrameColoriEdit2* FrameColoriEdit2 = nullptr;
    TFrameColoriRicerche* FrameColoriRicerche = nullptr;

protected:
    QString ChiaveNuova() override;
    void SettaPerEditazione(const QVariantMap& riga) override;
    bool ValoriDaMemorizzare(QVariantMap& valori) override;
    QString RiferimentiAllEliminazione(const QString& chiave, db::Database& database,
                                       db::Transaction& transazione) override;
    QString SpiegaErrore(const QString& errore) override;
    QWidget* CampoInizialeEdit() const override;

private:
    TColoriForm(QWidget* owner, core::TCellaContesto* cella,
                std::unique_ptr<core::TUsoDataModuleKestrumF> uso);
    void Inizializzazione();
    void MostraCorrente();
    std::unique_ptr<core::TUsoDataModuleKestrumF> uso_;
};

} // namespace professionals
