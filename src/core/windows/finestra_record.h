#pragma once

// TFinestraRecord: the record window, the one life cycle of the data-entry windows that keep
// one table. A grid of the table's rows, a read-only view of the current row with the action
// buttons, an edit page with save and cancel, a search page whose criteria narrow the grid.
// The view and edit frames, the mode and the standard buttons are its record page
// (TPaginaRecord, pagina_record.h), the statements its engine (TMotoreRecord,
// motore_record.h); this class is the window that holds the one page: grid, search page,
// selection panel, keys, messages, close. A window with several record pages holds further
// TPaginaRecord objects beside this one.
//
// How a window uses it (every record window follows it):
//
//  1. Derive, and in the constructor, after the base's: fill Messaggi (the window's own
//     texts), build the three frames (view, edit, search: plain widgets the window owns) and
//     hand them to Monta(); then call Avvia(table, key column, lock operation, grid situation,
//     grid table, the window's own event handlers), which binds the grid, opens the main query
//     and shows page 0 in browse mode, and last TFinestraModulo::Inizializzazione() for icon
//     and position.
//  2. Supply the window's part through the virtual members:
//       - ChiaveNuova / ValoriScheletro: the key and the columns of the skeleton row (Nuovo
//         stops when ChiaveNuova answers empty: the window has asked and been told no);
//       - SettaPerInserimento(key) / SettaPerEditazione(row as committed): fill the edit frame;
//       - the save, one of two ways: ValoriDaMemorizzare(out values), the checks in the
//         window's order (each shows its warning and answers false) and the columns the base
//         writes; or MemorizzaEdit(key, mode), for an edit frame that checks and writes
//         through Motore() itself (answering false after a warning, throwing ErroreUtente
//         with the text of the error box); a check that refuses gives its field the focus,
//         and the base brings that field into the frames' view (PortaInVista);
//       - RifiutaEdita / RifiutaElimina: the window's own refusals and child checks;
//         DopoElimina: what goes with a deleted row elsewhere;
//       - AggiungiSQLCriteriDiRicerca(lines, values, summary) / AnnullaCriteriDiRicerca: the
//         search frame's criteria, each value bound by name (":CR_...");
//       - AbilitaVista / AbilitaEdit / AbilitaRicerche(enabled): the frames' buttons;
//       - CampoInizialeEdit: the edit frame's field the typing starts in, when not its first
//         that takes text.
//  3. Wire the frames' buttons to the window's handlers (Collega), under the names its own
//     description gives them; each calls the base's step (Nuovo, Edita, Elimina, Ricerche,
//     Aggiorna, Chiudi, Memorizzazione, Annulla, AttivaSel, AnnullaSel, Ritorna,
//     ChiudiRicerche). The query's and the grid's events reach the window's own handlers
//     through TEventiRecord, and those call the base's PrimaDiAprire, PrimaDiChiudere,
//     InizioRicerca, FineRicerca and TastoGriglia. The engine is Motore(): tests drive it
//     directly, the slots use it.
//  4. A window restricted to one parent code (a client's rows) calls Restringi(column, code):
//     from then on every opening of the main query adds the restriction, under any selection.
//
// The grid is read only; while it runs its own search the window neither rebuilds the SQL
// nor saves the layout; F5, F6, F8 and F9 reach its commands only while it has the focus. The
// window refuses to close during insert or edit, so no half row is left behind; when the
// program is ending it cancels the insert or edit first, as its "Annulla" would, and closes.

#include "core/datasets/data_set.h"
#include "core/errori/guardia.h"
#include "core/grid/qor_grid.h"
#include "core/windows/finestra_modulo.h"
#include "core/windows/motore_record.h"

#include <QHash>

#include <exception>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace core {

class TPaginaRecord;
class TPartenzaChiave;

// The window's own texts (the defaults are the shared ones).
struct TMessaggiRecord
{
    QString GrigliaVuotaEdita = QStringLiteral("Premere Nuovo per inserire un nuovo record");
    QString GrigliaVuotaElimina = QStringLiteral("La tabella è vuota");
    // Empty when the lock operation warns by itself (the business data module's locks).
    QString Occupato = QStringLiteral(
        "Attenzione: il record corrente è già in uso da parte di un altro operatore");
    QString OccupatoElimina; // empty: Occupato
    QString Cancellato =
        QStringLiteral("Il record selezionato è già stato cancellato da un altro utente");
    QString CancellatoEdita; // "Edit &X" on a row gone meanwhile; empty: Cancellato
    QString ConfermaElimina = QStringLiteral("Eliminare il record selezionato?");
    QString ErroreNuovo = QStringLiteral("Errore interno: impossibile inserire un nuovo record");
    QString ErroreElimina =
        QStringLiteral("Errore interno: impossibile eliminare il record selezionato");
    QString ErroreMemorizza =
        QStringLiteral("Errore interno: impossibile memorizzare le modifiche");
    // Followed by the key; a text holding "%1" takes the key there instead, and "%2" the
    // archive's message.
    QString ErroreAnnulla =
        QStringLiteral("Errore interno: cancellare manualmente il record con ID ");
    QString NessunRecord = QStringLiteral("Nessun record trovato");
    QString ChiusuraRifiutata = QStringLiteral(
        "Memorizzare o annullare le modifiche in corso prima di chiudere la finestra");
    // Adds the archive's message after a carriage return to the error boxes.
    bool ConMessaggioArchivio = false;
};

// The window's own handlers of the main query's and the grid's events (each empty: the base's
// step runs alone). A handler does the window's part and calls the base's step.
struct TEventiRecord
{
    std::function<void(TDataSet&)> PrimaDiAprire;   // BeforeOpen: TFinestraRecord::PrimaDiAprire
    std::function<void(TDataSet&)> PrimaDiChiudere; // BeforeClose: ...::PrimaDiChiudere
    std::function<void(TDataSet&)> DopoAperta;      // AfterOpen: the fields' formats
    std::function<void()> InizioRicerca, FineRicerca;
    // A key pressed while the grid has the focus: TFinestraRecord::TastoGriglia.
    std::function<void(QKeyEvent*)> TastoGriglia;
};

class TFinestraRecord : public TFinestraModulo
{
    Q_OBJECT

public:
    TFinestraRecord(QWidget* owner, TCellaDataModule* cellaDataModule, int situazione);
    // A register working on a business data module of its own kind (see TFinestraModulo).
    TFinestraRecord(QWidget* owner, TCellaContesto* cellaContesto, int codiceProgetto,
                    int situazione);
    ~TFinestraRecord() override;

    TMotoreRecord* Motore() const { return motore_.get(); }
    TDataSetQuery* QueryPrincipale() const { return query_; }
    TQorGrid* Griglia() const { return griglia_; }
    TModalitaRecord Modalita() const;
    // The window's record page: the frames, the mode, the standard buttons.
    TPaginaRecord* PaginaRecord() const { return pagina_; }
    // 0 main, 1 search, 2 the list page of the current row's detail rows (MontaLista).
    int Pagina() const;
    bool SelezioneAttiva() const;
    QString Selezione() const;
    // The grid's current row's key (empty when the grid is empty).
    QString ChiaveGriglia() const;
    // Makes the row of `chiave` the current one. A row beyond the rows read is reached by a
    // list that starts at it (the rows above are read when the user scrolls back to them).
    bool Posiziona(const QString& chiave);
    // Whether the grid is running its own search (it then rewrites the query itself).
    bool RicercaGriglia() const { return ricercaGriglia_; }

    // Shows only the rows whose `colonna` holds `codice`, at this and every later opening;
    // the selection's criteria are added under it.
    void Restringi(const QString& colonna, const QVariant& codice);
    bool Ristretta() const { return motore_ && motore_->Ristretto(); }
    QVariant CodiceRestrizione() const
    {
        return motore_ ? motore_->CodiceRestrizione() : QVariant();
    }

    TMessaggiRecord Messaggi;

public slots:
    void Nuovo();
    void Edita();
    void Elimina();
    void Ricerche() { SettaPagina(1); }
    void Aggiorna();
    void Chiudi() { close(); }
    bool Memorizzazione();
    void Annulla();
    void AttivaSel();
    void AnnullaSel();
    void Ritorna();
    // The search page's close: the selection cancelled, back to page 0. A window whose
    // selection outlives the cancel (one client's documents) closes it its own way, which Esc
    // on the search page follows too.
    virtual void ChiudiRicerche();
    // The bar's "Annulla Selez.": the selection cancelled (AnnullaSel). A window whose
    // selection outlives the cancel gives the button its own way.
    virtual void AnnullaSelezioneDellaBarra() { AnnullaSel(); }

protected:
    // Esc with nothing to cancel: the search page's close, the way back of a further page
    // (ImpostaViaDiRitorno, else its "Ch&iudi" in sight), else the window's close.
    void TastoEsc() override;
    void showEvent(QShowEvent* event) override;
    void Monta(QWidget* vista, QWidget* edit, QWidget* ricerche);
    // A window whose row owns detail rows adds their list page (core/windows/pagina_lista.h)
    // as outer page 2; SettaPagina(2) shows it and calls AbilitaLista(true).
    void MontaLista(QWidget* lista);
    void Avvia(const QString& tabella, const QString& chiave, TMotoreRecord::Blocco blocca,
               int situazioneGriglia, const QString& nomeTabellaGriglia,
               TEventiRecord eventi = {});
    // The steps of the query's and the grid's events.
    void PrimaDiAprire();
    void PrimaDiChiudere();
    void InizioRicerca() { ricercaGriglia_ = true; }
    void FineRicerca() { ricercaGriglia_ = false; }
    // While the grid has the focus, F5, F6, F8 and F9 click its popup items 0, 1, 3 and 4.
    void TastoGriglia(QKeyEvent* e);
    // Shows `pagina`. The keyboard follows it (FuocoDellaPagina), also before the window is
    // shown: it opens with the focus there.
    void SettaPagina(int pagina);
    // The keyboard's place on the page in sight (core/windows/posto_tastiera.h): page 0 in
    // browse mode gives the focus to the grid, on its current row, and during an edit to the
    // edit frame's starting field (CampoInizialeEdit); the search page to its form's first field
    // that takes text; a further page to its list.
    void FuocoDellaPagina();
    // The grid takes the focus, on its current row (while it is in sight).
    void FuocoAllaGriglia();
    void SettaggioInterfaccia(TModalitaRecord modalita);
    // Reopens the main query on `chiave` (or the former position when it is gone).
    void Riapri(const QString& chiave);

    virtual QString ChiaveNuova() = 0;
    virtual QVariantMap ValoriScheletro() { return {}; }
    virtual void SettaPerInserimento(const QString& chiave) = 0;
    virtual void SettaPerEditazione(const QVariantMap& riga) = 0;
    virtual bool ValoriDaMemorizzare(QVariantMap& valori)
    {
        Q_UNUSED(valori);
        return false;
    }
    virtual bool MemorizzaEdit(const QString& chiave, TModalitaRecord modalita);
    virtual bool RifiutaEdita(const QString& chiave)
    {
        Q_UNUSED(chiave);
        return false;
    }
    virtual bool RifiutaElimina(const QString& chiave)
    {
        Q_UNUSED(chiave);
        return false;
    }
    // What still refers to the row, checked again in the delete's own transaction with the
    // row deleted and held there: the warning that keeps the row, empty when nothing does.
    virtual QString RiferimentiAllEliminazione(const QString& chiave, db::Database& database,
                                               db::Transaction& transazione)
    {
        Q_UNUSED(chiave);
        Q_UNUSED(database);
        Q_UNUSED(transazione);
        return {};
    }
    // After the row is gone from the table and the list is reopened: what else the window
    // removes with it.
    virtual void DopoElimina(const QString& chiave) { Q_UNUSED(chiave); }
    virtual void AggiungiSQLCriteriDiRicerca(QStringList& sql, QHash<QString, QVariant>& valori,
                                             QString& sommario) = 0;
    virtual void AnnullaCriteriDiRicerca() = 0;
    // The window's own explanation of a failed write (a unique value taken by another
    // operator, say), shown as a warning in place of the error box; empty: none.
    virtual QString SpiegaErrore(const QString& errore)
    {
        Q_UNUSED(errore);
        return {};
    }
    virtual void AbilitaVista(bool abilita) = 0;
    virtual void AbilitaEdit(bool abilita) = 0;
    virtual void AbilitaRicerche(bool abilita) = 0;
    // The edit frame's field the typing starts in, as an insert or an edit starts; null: the
    // frame's first field that takes text. The window names it here and places no focus of
    // its own: the record page gives it the keyboard and brings it into sight.
    virtual QWidget* CampoInizialeEdit() const { return nullptr; }
    // The list page's controls: off at every page change, on when page 2 is shown.
    virtual void AbilitaLista(bool abilita) { Q_UNUSED(abilita); }

    bool PuoChiudere() override;
    // An insert or an edit cancelled as the window's "Annulla" cancels it.
    void AbbandonaModifiche() override;
    void AllaChiusura() override;
    void keyPressEvent(QKeyEvent* e) override;

    QStackedWidget* Notebook = nullptr;     // 0 main, 1 search
    QStackedWidget* NotebookEdit = nullptr; // 0 view, 1 edit
    QWidget* PanelGridPrincipale = nullptr;
    QWidget* PanelGridRicerche = nullptr;
    QWidget* PanelSelezione = nullptr;
    QLineEdit* EditSelezione = nullptr;
    QPushButton* ButtonAnnullaSelez = nullptr;

private:
    void Errore(const QString& testo);
    // Shows the window's explanation of the engine's error, or the error box `testo`.
    void Spiega(const QString& testo);
    // The pages, the selection panel and their places: what both constructors build.
    void Costruisci();
    std::unique_ptr<TMotoreRecord> motore_;
    TPaginaRecord* pagina_ = nullptr;
    TDataSetQuery* query_ = nullptr;
    TQorGrid* griglia_ = nullptr;
    TPartenzaChiave* partenza_ = nullptr;
    QWidget* scorrimento_ = nullptr; // the frames' scroll area
    QWidget* ricerche_ = nullptr;    // the search frame
    bool ricercaGriglia_ = false;
    bool selezione_ = false;
    TEventiRecord eventi_;
};

} // namespace core
