#include "core/windows/finestra_record.h"

#include "core/windows/partenza_chiave.h"

#include "core/windows/pagina_record.h"
#include "core/windows/posto_tastiera.h"

#include "core/errori/errore_utente.h"
#include "core/ui/widget_nominati.h"
#include "platform/db/db.h"
#include "platform/ui/prompts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace core {

namespace {

QVBoxLayout* Colonna(QWidget* w)
{
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    return l;
}

// The frames' scroll area: as tall as the frames ask while the window has the room.
class TScorrimentoFrame : public TConGuardia<QScrollArea>
{
public:
    using TConGuardia<QScrollArea>::TConGuardia;
    QSize sizeHint() const override
    {
        return widget() ? widget()->sizeHint().grownBy(contentsMargins())
                        : TConGuardia<QScrollArea>::sizeHint();
    }

protected:
    // The frames are filled after the window is built: their new size reaches the window's
    // layout.
    bool FiltroEventi(QObject* o, QEvent* e) override
    {
        if (o == widget() && e->type() == QEvent::LayoutRequest)
            updateGeometry();
        return TConGuardia<QScrollArea>::FiltroEventi(o, e);
    }
};

// The one "Ch&iudi" in sight and working on `pagina`, or null.
QPushButton* ChiudiDellaPagina(QWidget* pagina)
{
    if (!pagina)
        return nullptr;
    for (QPushButton* b : pagina->findChildren<QPushButton*>(QStringLiteral("ButtonChiudi")))
        if (b->isVisible() && b->isEnabled())
            return b;
    return nullptr;
}

} // namespace

TFinestraRecord::TFinestraRecord(QWidget* owner, TCellaDataModule* cellaDataModule, int situazione)
    : TFinestraModulo(owner, cellaDataModule, situazione)
{
    Costruisci();
}

TFinestraRecord::TFinestraRecord(QWidget* owner, TCellaContesto* cellaContesto, int codiceProgetto,
                                 int situazione)
    : TFinestraModulo(owner, cellaContesto, codiceProgetto, situazione)
{
    Costruisci();
}

void TFinestraRecord::Costruisci()
{
    QVBoxLayout* finestra = Colonna(this);
    Notebook = new QStackedWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    finestra->addWidget(Notebook, 1);

    auto* principale = new QWidget(Notebook);
    principale->setObjectName(QStringLiteral("Principale"));
    QVBoxLayout* lp = Colonna(principale);
    pagina_ = new TPaginaRecord(principale, QStringLiteral("NotebookEdit"));
    // The window's "Annulla" where its frame has no working button to press.
    pagina_->PassoAnnulla = [this] { Annulla(); };
    NotebookEdit = pagina_->Notebook();
    // The frames scroll when the screen is shorter than they are, so that the grid below
    // keeps its rows in sight.
    auto* scorrimento = new TScorrimentoFrame(principale);
    scorrimento->setObjectName(QStringLiteral("ScrollEdit"));
    scorrimento->setFrameShape(QFrame::NoFrame);
    // Only a way to scroll the frames: no stop of the Tab.
    scorrimento->setFocusPolicy(Qt::NoFocus);
    scorrimento->setWidgetResizable(true);
    scorrimento->setWidget(NotebookEdit);
    lp->addWidget(scorrimento);
    scorrimento_ = scorrimento;
    PanelGridPrincipale = new QWidget(principale);
    PanelGridPrincipale->setObjectName(QStringLiteral("PanelGridPrincipale"));
    Colonna(PanelGridPrincipale);
    lp->addWidget(PanelGridPrincipale, 1);
    Notebook->addWidget(principale);

    auto* ricerche = new QWidget(Notebook);
    ricerche->setObjectName(QStringLiteral("Ricerche"));
    QVBoxLayout* lr = Colonna(ricerche);
    PanelGridRicerche = new QWidget(ricerche);
    PanelGridRicerche->setObjectName(QStringLiteral("PanelGridRicerche"));
    Colonna(PanelGridRicerche);
    lr->addWidget(PanelGridRicerche, 1);
    Notebook->addWidget(ricerche);

    PanelSelezione = new QWidget(this);
    PanelSelezione->setObjectName(QStringLiteral("PanelSelezione"));
    auto* ls = new QHBoxLayout(PanelSelezione);
    ls->addWidget(new QLabel(QStringLiteral("SELEZIONE ATTIVA:"), PanelSelezione));
    EditSelezione = Campo(QStringLiteral("EditSelezione"), PanelSelezione, {.solaLettura = true});
    ls->addWidget(EditSelezione, 1);
    ButtonAnnullaSelez = new QPushButton(QStringLiteral("Annulla Selez."), PanelSelezione);
    ButtonAnnullaSelez->setObjectName(QStringLiteral("ButtonAnnullaSelez"));
    ls->addWidget(ButtonAnnullaSelez);
    finestra->addWidget(PanelSelezione);
    PanelSelezione->hide();
    Collega(ButtonAnnullaSelez, &QPushButton::clicked, this,
            [this] { AnnullaSelezioneDellaBarra(); });
}

TFinestraRecord::~TFinestraRecord()
{
    // The rows go before the widgets that show them.
    if (griglia_)
        griglia_->Scollega();
    if (query_) {
        // The query closes its rows as it goes: its signals are held, so that none of the
        // window's handlers, half gone by now, runs; its connections are left to its end.
        query_->blockSignals(true);
        delete query_;
    }
}

void TFinestraRecord::Monta(QWidget* vista, QWidget* edit, QWidget* ricerche)
{
    // The inner pages: the view frame ("Consultazione") and the edit frame ("Inserimento").
    pagina_->Monta(vista, edit, true);
    pagina_->AbilitaVista = [this](bool abilita) { AbilitaVista(abilita); };
    pagina_->AbilitaEdit = [this](bool abilita) { AbilitaEdit(abilita); };
    pagina_->CampoIniziale = [this] { return CampoInizialeEdit(); };
    static_cast<QVBoxLayout*>(Notebook->widget(1)->layout())->insertWidget(0, ricerche);
    ricerche_ = ricerche;
}

void TFinestraRecord::MontaLista(QWidget* lista)
{
    Notebook->insertWidget(2, lista);
}

void TFinestraRecord::Avvia(const QString& tabella, const QString& chiave,
                            TMotoreRecord::Blocco blocca, int situazioneGriglia,
                            const QString& nomeTabellaGriglia, TEventiRecord eventi)
{
    eventi_ = std::move(eventi);
    TTabXForm* c = Contesto();
    if (!c || CodiceProgetto() == 0)
        return;
    motore_ = std::make_unique<TMotoreRecord>(*c, tabella, chiave, std::move(blocca));
    pagina_->ImpostaMotore(motore_.get());
    // The rows are read in a transaction of each opening: every reopening shows what the other
    // operators have committed.
    query_ = new TDataSetQuery(c->IBDatabase1);
    query_->setParent(this);
    griglia_ = new TQorGrid(PanelGridPrincipale);
    griglia_->setObjectName(QStringLiteral("Grid") + nomeTabellaGriglia);
    // Several rows in sight however short the screen: the frames above scroll instead.
    griglia_->setMinimumHeight(6 * griglia_->verticalHeader()->defaultSectionSize());
    PanelGridPrincipale->layout()->addWidget(griglia_);
    griglia_->CodiceProgetto = CodiceProgetto();
    griglia_->setSituazione(situazioneGriglia);
    griglia_->Utente = c->GetNumUser();
    griglia_->NomeTabella = nomeTabellaGriglia;
    pagina_->Bloccati << griglia_;
    query_->BeforeOpen.Aggiungi([this](TDataSet& d) {
        if (eventi_.PrimaDiAprire)
            eventi_.PrimaDiAprire(d);
        else
            PrimaDiAprire();
    });
    query_->BeforeClose.Aggiungi([this](TDataSet& d) {
        if (eventi_.PrimaDiChiudere)
            eventi_.PrimaDiChiudere(d);
        else
            PrimaDiChiudere();
    });
    if (eventi_.DopoAperta)
        query_->AfterOpen.Aggiungi(eventi_.DopoAperta);
    griglia_->SetSorgenteDati(query_);
    partenza_ = new TPartenzaChiave(*query_, *griglia_, tabella, chiave);
    griglia_->TabellaPiccola = true;
    griglia_->DirectoryBin = c->GetV(QStringLiteral("BinDir"));
    griglia_->DirectoryLavoro = c->GetV(QStringLiteral("TabTempDir"));
    griglia_->Ditta = c->Ditta;
    griglia_->AbilitaRicercaCampoCorrente = true;
    griglia_->OnInizioRicerca = [this] {
        if (eventi_.InizioRicerca)
            eventi_.InizioRicerca();
        else
            InizioRicerca();
    };
    griglia_->OnFineRicerca = [this] {
        if (eventi_.FineRicerca)
            eventi_.FineRicerca();
        else
            FineRicerca();
    };
    query_->Apri();
    SettaPagina(0);
    SettaggioInterfaccia(TModalitaRecord::Consultazione);
}

void TFinestraRecord::PrimaDiAprire()
{
    if (ricercaGriglia_)
        return;
    EditSelezione->clear();
    QStringList sql = motore_->SqlBase();
    query_->SvuotaParametri();
    const QHash<QString, QVariant> base = motore_->ValoriBase();
    for (auto it = base.cbegin(); it != base.cend(); ++it)
        query_->ImpostaParametro(it.key(), it.value());
    if (selezione_) {
        QHash<QString, QVariant> valori;
        QString sommario;
        AggiungiSQLCriteriDiRicerca(sql, valori, sommario);
        for (auto it = valori.cbegin(); it != valori.cend(); ++it)
            query_->ImpostaParametro(it.key(), it.value());
        EditSelezione->setText(sommario);
    }
    query_->SQL = sql;
    griglia_->SQLIniziale = sql;
    griglia_->CaricaAspetto();
}

void TFinestraRecord::PrimaDiChiudere()
{
    if (!ricercaGriglia_ && query_->Aperto() && !griglia_->SospendiSalvaAspetto)
        griglia_->SalvaAspetto();
}

void TFinestraRecord::Restringi(const QString& colonna, const QVariant& codice)
{
    motore_->Restringi(colonna, codice);
    Riapri(ChiaveGriglia());
}

int TFinestraRecord::Pagina() const
{
    return Notebook->currentIndex();
}

bool TFinestraRecord::SelezioneAttiva() const
{
    return selezione_;
}

QString TFinestraRecord::Selezione() const
{
    return EditSelezione->text();
}

QString TFinestraRecord::ChiaveGriglia() const
{
    if (!query_ || !query_->Aperto() || query_->Vuoto() || query_->RigaCorrente() < 0)
        return {};
    return query_->Valore(motore_->Chiave).toString();
}

bool TFinestraRecord::Posiziona(const QString& chiave)
{
    if (chiave.isEmpty() || !query_->Aperto())
        return false;
    const int k = query_->IndiceCampo(motore_->Chiave);
    if (k < 0)
        return false;
    for (int r = 0; r < query_->NumeroRighe(); ++r)
        if (query_->ValoreIn(r, k).toString() == chiave)
            return query_->VaiARiga(r);
    if (!query_->AltreDaLeggere())
        return false;
    // Beyond the rows read, the list starts at the row, unless the grid is running its own
    // search (it writes the statement then). Where it cannot, the rows are read as far as it.
    if (!ricercaGriglia_ && partenza_ && partenza_->ApriSu(chiave))
        return true;
    for (int r = 0;; ++r) {
        if (r >= query_->NumeroRighe() && query_->LeggiAltre(100) == 0)
            break;
        if (query_->ValoreIn(r, k).toString() == chiave)
            return query_->VaiARiga(r);
    }
    return false;
}

void TFinestraRecord::Riapri(const QString& chiave)
{
    const int riga = query_->RigaCorrente();
    query_->Chiudi();
    query_->Apri();
    if (!Posiziona(chiave) && riga >= 0 && !query_->Vuoto()) {
        query_->LeggiTutte();
        query_->VaiARiga(std::min(riga, query_->NumeroRighe() - 1));
    }
}

void TFinestraRecord::SettaPagina(int pagina)
{
    AbilitaVista(false);
    AbilitaEdit(false);
    AbilitaRicerche(false);
    AbilitaLista(false);
    // The list page has no place for the grid: it stays where it was.
    QWidget* posto = pagina == 0 ? PanelGridPrincipale : PanelGridRicerche;
    if (griglia_ && pagina != 2 && griglia_->parentWidget() != posto) {
        // A grid moved while it has the focus (handed to it when the pressed button was just
        // disabled) is sent a Tab as the toolkit passes the focus on, and steps to the next
        // row: it gives the focus up first, and the list stays on its row.
        if (griglia_->hasFocus())
            griglia_->clearFocus();
        posto->layout()->addWidget(griglia_);
    }
    if (pagina == 0)
        AbilitaVista(Modalita() == TModalitaRecord::Consultazione);
    else if (pagina == 1)
        AbilitaRicerche(true);
    Notebook->setCurrentIndex(pagina);
    if (pagina == 2)
        AbilitaLista(true);
    if (pagina == 0)
        AbilitaEdit(Modalita() != TModalitaRecord::Consultazione);
    // The keyboard follows the page, shown or still to be shown (the window then opens with
    // it there).
    FuocoDellaPagina();
}

void TFinestraRecord::FuocoDellaPagina()
{
    switch (Pagina()) {
    case 0:
        if (Modalita() == TModalitaRecord::Consultazione)
            FuocoAllaGriglia();
        else
            pagina_->FuocoSullEdit();
        return;
    case 1:
        FuocoSullaPagina(TGenerePagina::Ricerca, ricerche_);
        return;
    default:
        FuocoSullaPagina(TGenerePagina::Lista, Notebook->currentWidget());
        return;
    }
}

void TFinestraRecord::FuocoAllaGriglia()
{
    if (griglia_)
        FuocoSullaPagina(TGenerePagina::Lista, griglia_->parentWidget(), griglia_);
}

void TFinestraRecord::SettaggioInterfaccia(TModalitaRecord modalita)
{
    pagina_->SettaggioInterfaccia(modalita);
}

TModalitaRecord TFinestraRecord::Modalita() const
{
    return pagina_ ? pagina_->Modalita() : TModalitaRecord::Consultazione;
}

void TFinestraRecord::Errore(const QString& testo)
{
    QString t = testo;
    if (Messaggi.ConMessaggioArchivio && motore_ && !motore_->Errore().isEmpty())
        t += QLatin1Char('\r') + motore_->ErrorePerUtente();
    ui::prompts().error(t);
}

void TFinestraRecord::Spiega(const QString& testo)
{
    const QString spiegato = SpiegaErrore(motore_->Errore());
    if (spiegato.isEmpty())
        Errore(testo);
    else
        ui::prompts().warning(spiegato);
}

void TFinestraRecord::Nuovo()
{
    const QString chiave = ChiaveNuova();
    if (chiave.isEmpty())
        return;
    if (motore_->Nuovo(chiave, ValoriScheletro()) != TEsitoRecord::Fatto) {
        Spiega(Messaggi.ErroreNuovo);
        return;
    }
    SettaPerInserimento(chiave);
    SettaggioInterfaccia(TModalitaRecord::Inserimento);
}

void TFinestraRecord::Edita()
{
    const QString chiave = ChiaveGriglia();
    if (chiave.isEmpty()) {
        ui::prompts().warning(Messaggi.GrigliaVuotaEdita);
        return;
    }
    if (RifiutaEdita(chiave))
        return;
    QVariantMap riga;
    switch (motore_->Edita(chiave, riga)) {
    case TEsitoRecord::Fatto:
        SettaPerEditazione(riga);
        SettaggioInterfaccia(TModalitaRecord::Editazione);
        return;
    case TEsitoRecord::Occupato:
        if (!Messaggi.Occupato.isEmpty())
            ui::prompts().warning(Messaggi.Occupato);
        return;
    default:
        ui::prompts().warning(Messaggi.CancellatoEdita.isEmpty() ? Messaggi.Cancellato
                                                                 : Messaggi.CancellatoEdita);
        return;
    }
}

void TFinestraRecord::Elimina()
{
    const QString chiave = ChiaveGriglia();
    if (chiave.isEmpty()) {
        ui::prompts().warning(Messaggi.GrigliaVuotaElimina);
        return;
    }
    switch (motore_->ProvaElimina(chiave)) {
    case TEsitoRecord::Fatto:
        break;
    case TEsitoRecord::Occupato: {
        const QString& testo =
            Messaggi.OccupatoElimina.isEmpty() ? Messaggi.Occupato : Messaggi.OccupatoElimina;
        if (!testo.isEmpty())
            ui::prompts().warning(testo);
        return;
    }
    default:
        ui::prompts().warning(Messaggi.Cancellato);
        return;
    }
    if (RifiutaElimina(chiave) || !ui::prompts().yesNo(Messaggi.ConfermaElimina))
        return;
    const auto controllo = [this, &chiave](db::Database& d, db::Transaction& t) {
        return RiferimentiAllEliminazione(chiave, d, t);
    };
    switch (motore_->Elimina(chiave, controllo)) {
    case TEsitoRecord::Fatto:
        Riapri(QString());
        DopoElimina(chiave);
        return;
    case TEsitoRecord::Rifiutato:
        ui::prompts().warning(motore_->Errore());
        return;
    case TEsitoRecord::Cancellato:
        ui::prompts().warning(Messaggi.Cancellato);
        Riapri(QString());
        return;
    default:
        Errore(Messaggi.ErroreElimina);
        return;
    }
}

void TFinestraRecord::Aggiorna()
{
    const QString chiave = ChiaveGriglia();
    query_->Chiudi();
    query_->Apri();
    Posiziona(chiave);
}

bool TFinestraRecord::MemorizzaEdit(const QString& chiave, TModalitaRecord modalita)
{
    Q_UNUSED(chiave);
    Q_UNUSED(modalita);
    QVariantMap valori;
    // The checks run while the row is still locked: a refused save keeps the edit safe.
    if (!ValoriDaMemorizzare(valori))
        return false;
    switch (motore_->Memorizza(valori)) {
    case TEsitoRecord::Fatto:
        return true;
    case TEsitoRecord::Occupato:
        // Another operator changed the row: nothing was written, and the page says why the
        // edit ends.
        return false;
    default:
        Spiega(Messaggi.ErroreMemorizza);
        return false;
    }
}

bool TFinestraRecord::Memorizzazione()
{
    // Whatever started the save, the field being typed in ends its edit first, as a click on
    // "Memorizza" ends it; a field that refused its text has said so, and nothing is saved.
    if (!pagina_->ConcludiModifica())
        return false;
    // A refused save keeps the edit only under the row's lock: when the engine could not take
    // it again, the window returns to browse and shows the row as it now is. An edit that goes
    // on shows the field its check gave the focus to.
    const auto rifiutata = [this] {
        return pagina_->SalvataggioRifiutato([this] { Riapri(motore_->ChiaveCorrente); });
    };
    try {
        if (!MemorizzaEdit(motore_->ChiaveCorrente, Modalita()))
            return rifiutata();
    } catch (const ErroreUtente& e) {
        // The edit frame's own error text; the window stays in its mode.
        ui::prompts().error(e.messaggio());
        return rifiutata();
    }
    Riapri(motore_->ChiaveCorrente);
    SettaggioInterfaccia(TModalitaRecord::Consultazione);
    return true;
}

void TFinestraRecord::Annulla()
{
    if (motore_->Annulla() != TEsitoRecord::Fatto) {
        if (Messaggi.ErroreAnnulla.contains(QStringLiteral("%1")))
            ui::prompts().error(
                Messaggi.ErroreAnnulla.arg(motore_->ChiaveCorrente, motore_->Errore()));
        else
            Errore(Messaggi.ErroreAnnulla + motore_->ChiaveCorrente);
    }
    SettaggioInterfaccia(TModalitaRecord::Consultazione);
}

void TFinestraRecord::AttivaSel()
{
    selezione_ = true;
    PanelSelezione->show();
    query_->Chiudi();
    query_->Apri();
}

void TFinestraRecord::showEvent(QShowEvent* event)
{
    // The frames were filled after the window was built: their size counts from now.
    if (scorrimento_)
        scorrimento_->updateGeometry();
    TFinestraModulo::showEvent(event);
}

void TFinestraRecord::TastoEsc()
{
    // An edit in progress and an open list page have taken Esc before (TFinestraModulo): here
    // the page has nothing to cancel, and Esc is its close.
    if (Pagina() == 1) {
        ChiudiRicerche();
        return;
    }
    if (PremiViaDiRitorno())
        return;
    QPushButton* chiudi = Pagina() >= 2 ? ChiudiDellaPagina(Notebook->currentWidget()) : nullptr;
    if (chiudi)
        chiudi->click();
    else
        close();
}

void TFinestraRecord::AnnullaSel()
{
    const QString chiave = ChiaveGriglia();
    AnnullaCriteriDiRicerca();
    selezione_ = false;
    PanelSelezione->hide();
    query_->Chiudi();
    query_->Apri();
    Posiziona(chiave);
    // The list shows every row again: the keyboard goes on from it, on the same row.
    FuocoAllaGriglia();
}

void TFinestraRecord::Ritorna()
{
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().warning(Messaggi.NessunRecord);
        return;
    }
    SettaPagina(0);
}

void TFinestraRecord::ChiudiRicerche()
{
    AnnullaSel();
    SettaPagina(0);
}

bool TFinestraRecord::PuoChiudere()
{
    if (Modalita() != TModalitaRecord::Consultazione) {
        ui::prompts().warning(Messaggi.ChiusuraRifiutata);
        return false;
    }
    return true;
}

void TFinestraRecord::AbbandonaModifiche()
{
    if (Modalita() != TModalitaRecord::Consultazione)
        pagina_->PremiAnnulla();
}

void TFinestraRecord::AllaChiusura()
{
    // The look is kept without waiting and without a word to the user.
    if (griglia_ && query_ && query_->Aperto() && !ricercaGriglia_)
        griglia_->SalvaAspetto();
}

void TFinestraRecord::TastoGriglia(QKeyEvent* e)
{
    if (e->modifiers() == Qt::NoModifier && griglia_->TastoFunzione(e->key()))
        e->accept();
    else
        e->ignore();
}

void TFinestraRecord::keyPressEvent(QKeyEvent* e)
{
    // F5, F6, F8 and F9 reach the grid's commands only while the grid has the focus.
    if (griglia_ && griglia_->hasFocus()) {
        if (eventi_.TastoGriglia)
            eventi_.TastoGriglia(e);
        else
            TastoGriglia(e);
        if (e->isAccepted())
            return;
    }
    TFinestraModulo::keyPressEvent(e);
}

} // namespace core
