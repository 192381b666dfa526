#pragma once

// TQorGrid: the data grid every list window shows. A QTableView over a data set (query, table
// or in-memory table) read through TModelloDataSet, with a per-user column look kept in the
// look table, per-user grid settings, the stored sort turned into ORDER BY at every opening,
// the search on the current column (F5) and a popup menu of commands.
//
// How a window uses the grid, in this order (every list window follows it):
//
//  1. At set-up: CodiceProgetto, setSituazione(), Utente and NomeTabella (may stay empty);
//     then SetSorgenteDati(its TDataSetQuery), which reads the user's grid settings with
//     those three codes; then TabellaPiccola = true, DirectoryBin = the context's BinDir
//     setting, Ditta = the context's company, AbilitaRicercaCampoCorrente = true; then it
//     opens the query.
//  2. OnInizioRicerca and OnFineRicerca set and clear a search-running mark of the window.
//  3. The window's own BeforeOpen work (it runs before the grid's, which adds the order)
//     returns at once while the mark is set; otherwise it rebuilds the query's SQL lines from
//     its own criteria, copies them into SQLIniziale and calls CaricaAspetto(), which, with
//     the query closed, appends the current search line.
//  4. Its BeforeClose handler calls SalvaAspetto() when the mark is clear, the query is open
//     and SospendiSalvaAspetto is false; its close handler calls SalvaAspetto() too.
//  5. Its key handler hands F5, F6, F8 and F9 pressed on the focused grid to
//     TastoFunzione(), which clicks the popup items 0, 1, 3 and 4 (Voci(), in their order
//     whether or not they were appended to the window's own menu).
//
// The grid's own commands (title double-click, popup items, the search timer) show a failed
// statement's message in an error box and leave the grid usable; CaricaAspetto and the opening
// hooks let errors reach the window that called them; SalvaAspetto and the search dialog's
// place are kept without waiting, a failure going to the log.
//
// Every value the grid puts into a statement is bound; the only names it writes into
// statement text are the origins the archive reports for the query's own fields, the
// expressions the window gives in CampiPersonalizzatiDecodifica, primary-key columns read
// from the catalogue and table names the catalogue knows.

#include "core/errori/guardia.h"

#include "core/datasets/data_set.h"
#include "core/datasets/modello_data_set.h"
#include "core/grid/colonne_predefinite.h"
#include "core/grid/griglia_dei_dialoghi.h"
#include "core/grid/qor_grid_forms.h"
#include "core/ui/viste.h"

#include <QColor>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <optional>

class QAction;
class QInputEvent;
class QMenu;
class QTimer;

namespace core {

class TDataSetTabella;

// A sort key of the several-column sort.
struct TChiaveOrdinamento
{
    QString Nome;    // upper-case field name
    QString Origine; // expression used in ORDER BY
    int Colonna = -1;
    int Verso = 1; // 1 ascending, 2 descending
    bool operator==(const TChiaveOrdinamento&) const = default;
};

class TQorGrid : public TVista<QTableView>, public TGrigliaDeiDialoghi
{
    Q_OBJECT

public:
    // `menuDelForm`, when given, is the window's own popup menu: the grid's items are appended
    // to it after a separator.
    explicit TQorGrid(QWidget* parent = nullptr, QMenu* menuDelForm = nullptr);
    ~TQorGrid() override;

    // --- properties -------------------------------------------------------------------------
    QStringList SQLIniziale;
    bool TabellaPiccola = false;
    QString TabellaAspettoGriglia;
    db::Database* DatabaseImpostazioni = nullptr;
    int Situazione() const { return situazione_ < 0 ? -situazione_ : situazione_; }
    void setSituazione(int codice) { situazione_ = codice; }
    // The code the look, sort and position rows are stored under (negative once the user's
    // DisabilitaMemPosGriglie has turned this grid's memory off).
    int SituazioneMemorizzata() const { return situazione_; }
    int Utente = 0;
    int TipoTabella = 0;
    int CodiceProgetto = 0;
    QString TabellaPosizioneFinestre;
    QString TabellaAspettoGriglie;
    QColor ColoreRecordSelezionato() const { return coloreRecordSelezionato_; }
    QString CampiIndicizzati;
    void SetSorgenteDati(TDataSet* ds);
    // Gives the data set its own handlers back and forgets it (a window that closes before
    // the data module holding its data set).
    void Scollega();
    TDataSet* SorgenteDati() const { return ds_; }
    bool OrderBy = true;
    std::function<void()> OnInizioRicerca;
    std::function<void()> OnFineRicerca;
    // The staging table a memory source is copied into before the query tool opens on it.
    TDataSetTabella* TabellaAppoggio = nullptr;
    QStringList CampiPersonalizzati;
    QStringList CampiPersonalizzatiDecodifica;

    // --- public fields ----------------------------------------------------------------------
    QString NomeTabella;
    QString DirectoryBin;
    QString Ditta;
    bool AbilitaRicercaCampoCorrente = true;
    QString FileImpostazioni;
    QString DirectoryLavoro;
    bool SospendiSalvaAspetto = false;

    // --- settings read at binding -----------------------------------------------------------
    QColor ColoreCampiIndic;
    QColor ColoreCampoOrd;
    bool AbilitaTimerRic = true;
    bool AbilitaRicF5Sempre = false;
    bool DisabilitaMemPosGriglie = false;

    // --- look ---------------------------------------------------------------------------------
    // The look the grid has until the user stores one (see colonne_predefinite.h): given at
    // set-up, applied at every opening before the stored look, at once when the list is open.
    void ImpostaAspettoPredefinito(TAspettoPredefinito colonne);
    const TAspettoPredefinito& AspettoPredefinito() const { return predefinito_; }
    // Applies the stored look to the open list (read again from the look table), or, with the
    // list closed, puts the current search into its statement.
    void CaricaAspetto();
    // Keeps the look in the look table when it changed, through ConservaSenzaAttesa. It never
    // waits and never asks: rows another transaction holds, or kept by another workstation of
    // the user at the same instant, leave the look unkept this time, with a line in the log.
    void SalvaAspetto();

    // --- sort ---------------------------------------------------------------------------------
    int ModoOrdinamento = 0;
    QString CampoOrdinamento;
    QString OrigineOrdinamento;
    int ColonnaOrdinamento = -1;
    int VersoOrdinamento = 1;
    QVector<TChiaveOrdinamento> ChiaviOrdinamento;
    int NumeroChiavi() const { return static_cast<int>(ChiaviOrdinamento.size()); }
    // A double click on the title of field column `colonna`, with or without Ctrl.
    void TitoloDoppioClic(int colonna, bool ctrl);
    void CambiaModoOrdinamento();
    // Whether Ctrl was held for `e` (without an event: the keyboard's state now).
    static bool CtrlPremuto(const QInputEvent* e = nullptr);

    // --- search and commands ------------------------------------------------------------------
    QString CondizioneRicerca;
    QString CampoRicerca;
    QString EspressioneRicerca;
    // The values the search line binds, kept with it.
    QHash<QString, QVariant> ParametriRicerca;

    void RicercaSuCampoCorrente();
    void AnnullaRicerca();
    void ApriQuery();
    void DimezzaLarghezzaColonna();
    void PersonalizzaGriglia();
    void AspettoBase() override;
    void AcquisisciAspettoDa() override;
    void StampaGriglia();
    void EseguiRicerca();
    void RicercaGenerica();
    void GenericaCliccata();
    void TestoRicercaCambiato();
    // A key pressed in the search text or in a date field of the search dialog: Enter
    // searches and closes the dialog, Esc closes it and gives the full list back, an
    // apostrophe is typed as the acute accent. True when the key was taken.
    bool TastoRicerca(QObject* campo, QKeyEvent* e) override;
    // Whether a row of a table or memory source passes the search on CampoRicerca, by the
    // last text, kind and case flag (those of the dialog while it is open).
    bool FiltraRecord(const std::vector<QVariant>& riga);
    void SalvaPosizioneRicerca();
    void CaricaPosizioneRicerca();
    QString TabellaDaSQL() const;
    // F5, F6, F8, F9 pressed on the grid: clicks the matching popup item. False for other keys.
    bool TastoFunzione(int tasto);

    QMenu* Menu() const { return menu_; }
    // The seven items in their order (position 2 is the hidden "Ricerca su chiave ").
    const QList<QAction*>& Voci() const { return voci_; }
    void AbilitaVociMenu();
    TRQorGridForm* DialogoRicerca() const { return dialogo_; }
    TPQorGridForm* DialogoPersonalizza() const { return personalizza_; }
    QTimer* TimerRicerca() const { return timer_; }
    TModelloDataSet* Modello() const { return modello_; }

    // The field column currently selected, -1 when none.
    int ColonnaSelezionata() const;
    void SelezionaColonna(int campo);
    // The field shown at visual position `posizione`.
    int CampoInPosizione(int posizione) const;

    // How the grid asks for a colour in the personalisation dialog (tests replace it).
    std::function<bool(QColor&)> ScegliColore;
    bool SceltaColore(QColor& colore) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // The cells as the table view paints them, then the grid's lines (see DisegnaLinee).
    void paintEvent(QPaintEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool FiltroEventi(QObject* o, QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    // The lines between the cells, on the very pixels and in the colour the table view gives
    // them, drawn as filled one-pixel rectangles: the view strokes each one with a pen, and on
    // a widget the raster engine strokes a line of a screen's height several times slower than
    // it fills it, so the lines alone cost a tenth of a screen. The view's own grid style is
    // therefore Qt::NoPen (its cells keep the room of the lines); a window that gives the grid
    // another style gets the view's lines in that style, and these are not drawn.
    void DisegnaLinee(const QRegion& regione);
    db::Database* DatabaseDelleImpostazioni() const;
    void LeggiImpostazioni();
    void PrimaDiAprire(TDataSet& ds);
    void DopoAperto(TDataSet& ds);
    void ColoraTitoli();
    // CaricaAspetto with what the grid already read of the look table.
    void ApplicaAspetto();
    void ApplicaAspettoPredefinito();
    // SalvaAspetto's write, in the transaction that waits for no row; its archive errors reach
    // the caller.
    void ScriviAspetto(db::Database& d, db::Transaction& tr);
    // The pixels a column needs for its caption and for `caratteri` characters (0: for the
    // values of the rows read so far, up to a limit).
    int LarghezzaPredefinita(int campo, const QString& titolo, int caratteri) const;
    // Every double click first settles the sort mode: Ctrl asks for several keys.
    void RiconciliaModo(bool ctrl);
    // Runs one of the grid's own commands, showing a failed statement's message.
    void Protetto(const std::function<void()>& comando);
    void RiapriConRicerca();
    void EscRicerca();
    // Closes and opens the data set; a statement the archive refuses is shown, not thrown
    // through the dialog's event loop, and leaves the list closed, with no search line, until
    // the next search, F6 or the window's refresh.
    bool RiapriRicerca(const std::function<void()>& primaDiAprire = {});
    bool PreparaAppoggio(QString& errore);
    // The ORDER BY lines of the stored sort, written only for expressions the query has.
    QStringList RigheOrdine(const QVector<TCampo>& campi) const;
    void RiapriSenzaAspetto();
    void RiapriDopoAspetto();
    // The field a look row names (its name may have been stored cut), -1 when none.
    int CampoDelLook(const QString& nome) const;
    QString OrigineDi(int campo) const;
    QString EspressioneDi(const QString& nome, const QString& origine) const;
    bool Permesso(const QString& nome) const;
    void Rifiuta();
    void CampiIndicizzatiDaTabella();
    // The grid's rows of the look and place tables: the WHERE lines, whose three codes are
    // bound by ChiaveLook().Vincola() on the statement.
    TChiaveLook ChiaveLook() const;
    QStringList WhereLook(bool conOrdinamento = false) const;
    QString ConnettoreRicerca() const;
    bool TabellaValida(const QString& nome) const;
    // The declared width in characters of the text column shown in field column `colonna`
    // (0 when unknown), read once per column of the archive.
    int LunghezzaTesto(int colonna);
    void ApplicaCondizione(const QStringList& righe, const QHash<QString, QVariant>& valori);
    void ImpostaLarghezza(int campo, int larghezza);
    int Larghezza(int campo) const;

    // One row of the look table.
    struct RigaAspetto
    {
        QString nome, titolo, origine;
        int larghezza, posizione, colore;
        bool visibile;
        std::optional<int> ordinamento;
    };
    static RigaAspetto LeggiRigaAspetto(db::Query& q);
    // The grid's rows of the look table, in the order the table gives them.
    QVector<RigaAspetto> RigheAspetto(db::Database& d);
    // The declared lengths of the look table's text columns, by column name.
    QHash<QString, int> LunghezzeAspetto(db::Database& d);
    // The stored sort, as every opening takes it from the look rows.
    void OrdinamentoDaRighe(const QVector<RigaAspetto>& righe);
    // A reopening (each search keystroke of a list) changes neither the stored look nor the
    // look table, so what the table holds, and the lengths of its texts, are read once for the
    // grid's life and applied again at every opening; the closing compares the grid with them
    // and writes only a look that changed. Anything that writes the look forgets them.
    struct AspettoLetto
    {
        QString chiave; // table, codes and archive the rows belong to
        std::optional<QVector<RigaAspetto>> righe;
        std::optional<QHash<QString, int>> lunghezze;
    };
    QString ChiaveAspetto() const;
    AspettoLetto& AspettoInMemoria();
    void DimenticaAspetto();
    bool TabellaAspettoValida();

    QPointer<TDataSet> ds_;
    TModelloDataSet* modello_;
    int situazione_ = 0;
    QColor coloreRecordSelezionato_;
    // The grid's work on the set's hooks (handles), taken away when the set is let go.
    int dopoAperto_ = 0;
    int primaDiAprire_ = 0;
    // Its connections to the set's signals and to its own selection model.
    QList<QMetaObject::Connection> legami_;
    void TogliLavori();
    QMenu* menu_ = nullptr;
    QMenu* proprioMenu_ = nullptr;
    QList<QAction*> voci_;
    QTimer* timer_ = nullptr;
    QPointer<TRQorGridForm> dialogo_;
    QPointer<TPQorGridForm> personalizza_;
    QString didascaliaSalvata_;
    QString ultimoTesto_;
    int ultimoTipo_ = 0;
    bool ultimoUpper_ = true;
    QHash<QString, int> lunghezzeTesto_; // "TABLE.COLUMN" -> declared width
    bool negata_ = false;
    QHash<int, int> larghezzeNascoste_;
    AspettoLetto aspettoLetto_;
    TAspettoPredefinito predefinito_;
    // Whether a table of the grid's settings exists, by name and archive.
    mutable QHash<QString, bool> tabelleNote_;
    // What the archive said of the statements the grid prepared to check its order: their
    // fields, and whether the order lines prepare with them (keyed by the text).
    QHash<QString, QVector<TCampo>> campiDi_;
    QHash<QString, bool> preparabile_;
    QHash<QString, QStringList> chiavePrimaria_;
};

} // namespace core
