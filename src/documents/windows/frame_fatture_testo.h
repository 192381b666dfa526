#pragma once

// The body page of the documents window ("Testo"): the lines of one document held in memory,
// edited through the row editor TFrameFattureTestoEdit above the grid, and written back as a
// whole with the document's totals. The page is the shared list page (core::TPaginaLista):
// the document's lock is held while it is open, a document held by another operator, already
// accounted or internal opens read only under its banner, and a read-only page writes nothing
// at all, not even when it is left. TTestoFatture is the window's side of it: entering,
// saving, leaving.
//
//   frame->CalcolaImportoRiga();    // quantity x unit price, to the cent
//   testo->VaiAlTesto();            // the window's "Testo" buttons
//
// The line commands (service pick, percentage, discounted price, percentage discount,
// stock phrases, a professional's stamp, linked services) are in comandi_testo.cpp.

#include "core/windows/pagina_lista.h"
#include "documents/windows/dati_testo.h"

#include <QPointer>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace core {
class TDataModuleKestrumF;
class TTabXForm;
} // namespace core

namespace documents {

class TFinestraFatture;

class TFrameFattureTestoEdit : public core::TConGuardia<QWidget>, public core::TFrameLista
{
    Q_OBJECT
public:
    // The in-memory columns, in the grid's order; the basic-mode ones last.
    static const QStringList Campi;
    static const QStringList CampiBasic;
    static void DefinisciCampi(core::TTabellaLista& tabella);

    explicit TFrameFattureTestoEdit(QWidget* parent = nullptr);

    // The window's cells, the series and the page's table and flags; then Inizializza.
    void Lega(core::TTabXForm* contesto, core::TDataModuleKestrumF* dataModule, const Serie* serie,
              core::TTabellaLista* tabella, core::TFlagLista* flag);
    // Table names by series, basic mode (quotes with ModalitaOpBasic "1"), the quotes' caption.
    void Inizializza();
    // Releases ((empty, false)) or takes ((id, true)) the document's lock.
    std::function<bool(const QString&, bool)> Blocca;

    // TFrameLista
    void CaricaLista(const QString& id) override { CaricaTesto(id); }
    bool Memorizza(const QString& id) override;
    void NuovaRiga() override;
    void InserimentoRiga() override;
    void EliminaRiga() override;
    void PersonalizzaGridTesto(QTableView* griglia) override;
    void FormattaVisualizzazioneCampi() override;
    void AbilitaControlli(bool abilita) override;
    void ControlliSolaLettura(bool abilita) override;
    void SettaSolaLettura(bool solaLettura, const QString& banner) override;

    void CaricaTesto(const QString& id);
    // Writes every line and the totals as one unit (the lock released first); false after
    // the error box, with the archive as it was and the lines kept in memory.
    bool SalvaTesto(const QString& id);
    // Quantity x unit price of the current line into its amount. `avvisa`: a price without a
    // quantity is pointed out rather than silently giving 0.
    void CalcolaImportoRiga(bool avvisa = false);
    // The hook of the leaving sequence: answers true.
    bool ControlliTestoDoc(const QString& id, bool valore);
    // Descriptive lines only: the service columns closed, service lines kept.
    void ControlliSoloRigheDescrittive();
    bool SoloRigheDescrittive() const { return soloDescrittive_; }
    bool SolaLettura() const { return solaLettura_; }
    bool Basic() const { return basic_; }
    bool MultiAliquota() const { return multiAliquota_; }
    const QString& Professionista() const { return professionista_; }
    void ImpostaProfessionista(const QString& codice) { professionista_ = codice; }

    // A text typed for a line's field as its value (null when empty): numbers are read as the
    // user types them ("12,35"); `ok` false after the warning for a number that is none.
    QVariant LeggiValore(const QString& campo, const QString& testo, bool& ok) const;
    static QString TestoValore(const QString& campo, const QVariant& valore);
    // The text a field shows while the user is not typing into it: amounts as "1.234,50".
    static QString TestoVisualizzato(const QString& campo, const QVariant& valore);

    // Line commands (comandi_testo.cpp).
    void ButtonCodicePrestazioneClick();
    void ButtonPercentualeClick();
    void ButtonPrezzoUnitarioClick();
    // The service `codice` of the professional's price list into the current line (what the
    // lookup answered).
    void RiportaPrestazione(const QString& codice);
    // The stock phrase `codice` as lines: appended at the end, or after the current line.
    void RiportaFrase(const QString& codice, bool aggiungi);
    void AggiungiTimbroProfess(const QString& codice);
    // Lines for the services linked to those of the body; false when the check did not run.
    bool CheckPrestazioniCollegate(const QString& id);

    // Header.
    QLineEdit *EditCodiceCliente, *StaticRagSoc, *EditDataDocumento, *EditNDocumento;
    QLabel *LabelDataNumero, *LabelSolaLettura;
    QPushButton *ButtonMain, *ButtonMappaDentale;
    // The current line.
    QPushButton *ButtonNRiga, *ButtonQuantita, *ButtonCodicePrestazione, *ButtonPercentuale,
        *ButtonDescrizione, *ButtonPrezzoUnitario, *ButtonImporto, *ButtonAliquotaIva;
    QLineEdit *EditNRiga, *EditQuantita, *EditCodicePrestazione, *EditPercentuale,
        *EditDescrizione, *EditPrezzoUnitario, *EditImporto, *EditAliquotaIva;
    QWidget* PanelModalitaOpBasic;
    QPushButton *ButtonDente, *ButtonCodiceOperatore, *ButtonPrezzoBase, *ButtonLivelloTariffa,
        *ButtonGruppo;
    QLineEdit *EditDente, *EditCodiceOperatore, *EditPrezzoBase, *EditLivelloTariffa, *EditGruppo;
    QCheckBox* CheckUrgente;

    core::TTabellaLista* Tabella() const { return tab_; }
    core::TFlagLista* Flag() const { return flag_; }
    core::TTabXForm* Contesto() const { return ctx_; }
    const Serie* SerieDocumento() const { return serie_; }

private:
    struct Legame
    {
        QLineEdit* edit;
        QString campo;
    };
    void MostraRiga();
    // One field of the current line, in the form its focus asks for.
    void MostraCampo(const Legame& l);
    void MostraCampo(const Legame& l, bool riga);
    bool FiltroEventi(QObject* o, QEvent* e) override;
    void Posta();
    bool PostaCampo(const Legame& l);
    // Before the current line is left: the amount again, and the amount-needs-a-service rule.
    void RegolaRiga();
    void ColonneServizio(bool scrivibili);
    // Writes a field of the current line, read-only ones included (the list's own code).
    void Scrivi(const QString& campo, const QVariant& valore);
    // Whether a line command may change the current line: the editor posted, the list
    // editable and holding a line (warns when it holds none).
    bool RigaDaModificare();
    // Moves to the line after the current one (stays on the last).
    void Avanti();
    // A line appended (or inserted before the current one) holding `descrizione`.
    void RigaDescrittiva(const QString& descrizione, bool aggiungi);

    core::TTabXForm* ctx_ = nullptr;
    core::TDataModuleKestrumF* dm_ = nullptr;
    const Serie* serie_ = nullptr;
    core::TTabellaLista* tab_ = nullptr;
    core::TFlagLista* flag_ = nullptr;
    QList<Legame> legami_;
    QString professionista_;
    bool basic_ = false;
    bool multiAliquota_ = false;
    bool soloDescrittive_ = false;
    bool solaLettura_ = false;
    bool mostrando_ = false;
    bool postaAttiva_ = true;
};

// The button bar of the body page: the list page's bar captioned as the documents' one, with
// "&Frasi" and "Aggiungi &Timbro".
class TFrameFattureTestoButton
{
public:
    explicit TFrameFattureTestoButton(core::TFrameListeButton* barra);
    core::TFrameListeButton* Barra;
    QPushButton *ButtonMemorizza, *ButtonNuovo, *ButtonInserisci, *ButtonElimina, *ButtonAnnulla,
        *ButtonChiudi, *ButtonFrasi, *ButtonAzzera, *ButtonTimbro;
};

// The window's side of the body page.
class TTestoFatture : public QObject
{
    Q_OBJECT
public:
    // Builds the page into `finestra` (the caller mounts Pagina as the list page).
    TTestoFatture(TFinestraFatture* finestra, core::TTabXForm* contesto,
                  core::TDataModuleKestrumF* dataModule, const Serie& serie);
    ~TTestoFatture() override;

    core::TPaginaLista* Pagina = nullptr;
    TFrameFattureTestoEdit* FrameFattureTestoEdit1 = nullptr;
    std::unique_ptr<TFrameFattureTestoButton> FrameFattureTestoButton1;

    // Opens the page on the window's current document.
    void VaiAlTesto();
    // "&Memorizza": false when nothing was saved.
    bool MemorizzazioneTesto();
    // "Ch&iudi" (and "Main"): the page left as the document needs it.
    bool Chiudi();
    // "Inserisci sconto percentuale": a discount line over the whole body, saved at once.
    void InserisciScontoPercentuale();
    // "&Frasi": a stock phrase chosen in the phrases' window.
    void Frasi();
    // Whether a phrase is appended at the end (no line, or the last of several current) or
    // inserted after the current line.
    static bool ModoAggiunta(int righe, int corrente)
    {
        return righe == 0 || (corrente >= righe - 1 && righe > 1);
    }
    // Page 2 shown (on) or left (off).
    void AbilitaControlli(bool abilita);
    // The window closes with the page open: the lock goes back.
    void Rilascia();
    QString Id() const { return Pagina->Chiave(); }
    // Lines changed and not saved (the row editor's pending text included).
    bool Modificato();

private:
    QString MotivoSolaLettura(const QString& id);
    TFinestraFatture* finestra_;
    QString tipoFatt_;
    core::TTabXForm* ctx_;
    core::TDataModuleKestrumF* dm_;
    const Serie& serie_;
};

// A number as the line editor shows it ("0.##"): the decimals it has, with the comma.
QString TestoNumeroRiga(double v);

// The window's current document, for a page that opens on it; empty, after telling the user,
// when there is none or another operator deleted it.
QString DocumentoDaAprire(TFinestraFatture& finestra, core::TTabXForm& ctx, const Serie& s);

} // namespace documents
