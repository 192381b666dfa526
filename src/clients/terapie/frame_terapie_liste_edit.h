#pragma once

// TFrameTerapieListeEdit: the row editor of a therapy plan's list page. It shows the plan's
// header, edits the current row of the window's in-memory list through bound fields, numbers
// the rows, loads them from RIGHTER and writes them back, looks up professional and service
// and shows their descriptions a moment after the user stops typing.

#include "core/datamodules/data_module_kestrumf.h"
#include "core/windows/pagina_lista.h"

#include <QTimer>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class TEditData;
}

namespace clients {

class TDatiTerapie;

class TFrameTerapieListeEdit : public core::TConGuardia<QWidget>, public core::TFrameLista
{
    Q_OBJECT
public:
    // The list's fields, in their order; the last two are the list's own bookkeeping (the
    // row number a row was read with, and whether the list changed its diary slot).
    static const QStringList Campi;
    static constexpr int kCampiVisibili = 14;

    explicit TFrameTerapieListeEdit(QWidget* parent = nullptr);
    ~TFrameTerapieListeEdit() override;

    // The window's cells and the list page's table and flags, before Inizializza.
    void Lega(core::TTabXForm* contesto, core::TDataModuleKestrumF* dataModule,
              core::TTabellaLista* tabella, core::TFlagLista* flag);
    void Inizializza();
    // Defines the list table's fields (the window opens it).
    static void DefinisciCampi(core::TTabellaLista& tabella);

    // TFrameLista
    void CaricaLista(const QString& id) override;
    bool Memorizza(const QString& id) override;
    void NuovaRiga() override;
    void InserimentoRiga() override;
    void EliminaRiga() override;
    void PersonalizzaGridTesto(QTableView* griglia) override;
    void FormattaVisualizzazioneCampi() override;
    void AbilitaControlli(bool abilita) override;
    void ControlliSolaLettura(bool abilita) override;
    void SettaSolaLettura(bool solaLettura, const QString& banner) override;
    bool SolaLettura() const { return solaLettura_; }

    // A text typed for field `campo` (in the row editor or in the grid) as its value: a date,
    // a time ("hh:mm") or an amount that is no such value is refused with its warning (`ok`
    // false); an empty text is no value.
    QVariant LeggiValore(const QString& campo, const QString& testo, bool& ok) const;
    // A value of field `campo` as the row editor and the grid show it.
    static QString TestoValore(const QString& campo, const QVariant& valore);

    bool AgganciaProfApp(const QString& codice, QString& descrizione, QString& collegato);
    bool AgganciaPrestaz(const QString& codice, const QString& collegato, QString& descrizione1,
                         QString& descrizione2);

    // Rows from the client's appointments of the diary from `inizio` to `fine`, with the
    // physiotherapy professionals (GeneraTerapie) or with the others (GeneraVisite), appended
    // after the list's rows with their slots; with `soloEseguito` "1" only the slots marked
    // "*V1". An appointment whose slot a row of the list already names is not added again.
    // Answers true.
    bool GeneraTerapie(const QString& cliente, const QString& soloEseguito, const QDate& inizio,
                       const QDate& fine);
    bool GeneraVisite(const QString& cliente, const QString& soloEseguito, const QDate& inizio,
                      const QDate& fine);
    // The physiotherapy rows of the current row's professional on its date merged into the
    // current row under a group name the user gives, with their summed amount; then the list
    // is read again and renumbered from 1. Written under the plan's lock, which the window
    // holds. True when merged.
    bool SintesiFisioTerapia(const QString& id);
    // The current row (the only physiotherapy row of its professional on its date) copied
    // over every date of a range the user chooses on which that professional has more than
    // one physiotherapy row: one row kept per date with the current row's texts and amount.
    bool SintesiFisioTerapieRange(const QString& id);
    // The current row no longer names a diary slot (the slot was freed in the archive).
    void ScollegaDiarioRigaCorrente();

    void ButtonDataClick();
    void ButtonOraClick();
    void ButtonNoteClick();
    void ButtonPCClick();
    void ButtonImportoPersClick();
    void ButtonProfessionistaClick();
    void ButtonPrestazioneClick();
    void EditProfessionistaChange();
    void TimerProfessionistaTimer();
    void EditCodicePrestazioneChange();
    void TimerPrestazioneTimer();

    // Header.
    QLineEdit *EditCliente, *EditRagSoc, *EditDataTerapia, *EditNumeroTerapia;
    // The current row's fields.
    QLineEdit *EditNumeroRiga, *EditOra, *EditNote, *EditProfessionista, *EditProfPers,
        *EditCodicePrestazione, *EditDescrPers, *EditPC, *EditImportoPers;
    core::TEditData* EditData;
    QCheckBox* CheckPrestFis;
    QLineEdit *EditDescrProfessionista, *EditDescrizione1, *EditDescrizione2;
    QPushButton *ButtonNumeroRiga, *ButtonData, *ButtonOra, *ButtonNote, *ButtonProfessionista,
        *ButtonProfPers, *ButtonPrestazione, *ButtonDescrPers, *ButtonPC, *ButtonImportoPers;
    QPushButton *ButtonGeneraTerapie, *ButtonGeneraVisite, *ButtonFissaAppuntamenti;
    QLabel* LabelSolaLettura;
    QTimer TimerProfessionista{this}, TimerPrestazione{this};

private:
    struct Legame
    {
        QLineEdit* edit;
        QString campo;
    };
    // The current row shown in the bound fields.
    void MostraRiga();
    // Writes the bound fields that differ from the current row into it; a date, time or
    // amount that is no such value is refused with its warning and shown as stored again.
    void Posta();
    bool PostaCampo(const Legame& l);
    QString TestoCampo(const QString& campo) const;
    // The value a lookup answered, into the current row's field.
    void Ricerca(QLineEdit* edit, const QString& richiesta, bool conPosizione);
    int MassimoNumeroRiga() const;
    bool Genera(bool fisioterapia, const QString& cliente, const QString& soloEseguito,
                const QDate& inizio, const QDate& fine);
    // The rows of the plan read again and numbered 1, 2, 3 ... in their order; the cursor on
    // the row that was number `tenuta` in the archive.
    void RicaricaRinumerando(const QString& id, int tenuta);
    void Rinumera(int da, int passo);

    core::TTabXForm* ctx_ = nullptr;
    core::TDataModuleKestrumF* dm_ = nullptr;
    core::TTabellaLista* tab_ = nullptr;
    core::TFlagLista* flag_ = nullptr;
    std::unique_ptr<TDatiTerapie> dati_;
    QList<Legame> legami_;
    bool solaLettura_ = false;
    bool mostrando_ = false;
    bool postando_ = false;
    // Off while the list code fills or renumbers the table: the fields are not posted then.
    bool postaAttiva_ = true;
};

} // namespace clients
