/*
 * Runs the patient card, where the current row of the patient list drives the services,
 * instalments, appointments, recalls, picture, tooth chart and totals. The list writes its
 * patient's code into a hidden field; a change of that field empties the panels at once and starts
 * two timers, the shorter one loading the data and the longer one the picture. While a search has
 * the list closed or on the move, pazienteInRicerca_ holds that path back. The panels' queries are
 * closed and opened again at each change of patient or filter, and ScollegaClienti must release
 * them before the objects they read through are gone.
 */
#include "services/gest_pres_form.h"

#include "core/ui/campo_testo.h"
#include "core/ui/widget_nominati.h"
#include "services/rate/dati_rate.h"
#include "services/rate/pagina_rate.h"
#include "services/scheda/cicli_form.h"
#include "services/scheda/dati_eseguito.h"
#include "services/scheda/dati_pannelli.h"
#include "services/scheda/gest_pres_prestaz_edit.h"
#include "services/scheda/grafica_scheda.h"
#include "services/scheda/immagine_paziente.h"
#include "services/scheda/pannello_prestazioni.h"
#include "services/scheda/st_sche_pa_form.h"

#include "api/kestrumf_api.h"
#include "documents/windows/aperture_documenti.h"
#include "recalls/aperture_richiami.h"

#include "clients/clienti/clienti_form.h"
#include "clients/clienti/frame_clienti_pagina1.h"
#include "core/datamodules/data_module_velmo.h"
#include "core/datasets/data_set.h"
#include "core/errori/errore_utente.h"
#include "core/errori/guardia.h"
#include "core/files/visualizzatore_immagini.h"
#include "core/grid/delegato_sfondo.h"
#include "core/grid/qor_grid.h"
#include "core/text/importi.h"
#include "core/ui/bitmap_qr_code.h"
#include "core/ui/edit_data.h"
#include "core/windows/posto_tastiera.h"
#include "platform/db/db.h"
#include "platform/os/desktop.h"
#include "platform/os/library.h"
#include "platform/os/paths.h"
#include "platform/ui/colors.h"
#include "platform/ui/prompts.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace core;

namespace services {

namespace {

const QString kNessunPaziente = QStringLiteral("Nessun paziente selezionato");

// Text of a field in the current row, or an empty text when there is no dataset, it is closed or
// Fine() says there is no row to read. Callers take keys through it without checking first: an
// empty ID makes Trova give up, and an empty code makes PosizionaCliente give up.
QString TestoChiave(const TDataSet* ds, const char* campo)
{
    if (!ds || !ds->Aperto() || ds->Fine())
        return {};
    return ds->Valore(QLatin1String(campo)).toString();
}

// Moves `ds` to the row whose `campo` equals `valore`; false when none.
bool Trova(TDataSet* ds, const char* campo, const QString& valore)
{
    // An empty key is refused because a null field also reads as an empty text and would count as
    // a match.
    if (!ds || !ds->Aperto() || valore.isEmpty())
        return false;
    const int c = ds->IndiceCampo(QLatin1String(campo));
    if (c < 0)
        return false;
    // NumeroRighe counts the rows read so far, so they are all fetched before the scan; a match
    // among rows still to be read would otherwise be missed.
    ds->LeggiTutte();
    for (int r = 0; r < ds->NumeroRighe(); ++r)
        if (ds->ValoreIn(r, c).toString() == valore)
            return ds->VaiARiga(r);
    return false;
}

} // namespace

// Builds the card in a fixed order: data objects, queries, the contents of the pages, connections,
// settings, grids, and only then the first load. The connections have to be in place before
// CaricaClienti, so that the first row read already travels through the hidden code field to the
// panels.
TGestPresForm::TGestPresForm(QWidget* owner, TCellaDataModule* cellaDataModule,
                             const QString& clienteIniziale)
    : TSchedaGestPres(owner, cellaDataModule, 1), ClienteIniziale(clienteIniziale)
{
    setObjectName(QStringLiteral("GestPresForm"));
    setWindowTitle(Didascalia(QStringLiteral("Gestione prestazioni")));
    // The client register reached from the card sends its single SMS through the recalls.
    clients::ImpostaAperturaSMS(&recalls::ApriSMSSingolo);
    // Its own size on a large screen; on a smaller one the columns shrink to the screen.
    resize(1600, 860);

    TTabXForm* c = Contesto();
    // The card opens even without a context or a connected database. In that case archivio is
    // false, and dati_, pannelli_ and the card's own queries stay null, which is what the null
    // checks in the methods below are about.
    const bool archivio = c && c->IBDatabase1.connected();
    if (archivio) {
        dati_ = std::make_unique<TDatiEseguito>(*c, DataModule());
        pannelli_ = std::make_unique<TDatiPannelli>(*c);
    }

    // The tab set along the bottom edge over the notebook of four pages.
    NotebookGestPres = new QStackedWidget(this);
    NotebookGestPres->setObjectName(QStringLiteral("NotebookGestPres"));
    TabSetGestPres = new QTabBar(this);
    TabSetGestPres->setObjectName(QStringLiteral("TabSetGestPres"));
    TabSetGestPres->setShape(QTabBar::RoundedSouth);
    for (const char* t :
         {"Principale", "Dettaglio prestazioni", "Dettaglio rate", "Rappresentazione grafica"}) {
        // Tab and page are added in the same pass, so a tab's index is also the index of its page.
        // SettaPagina and the widget(0) and widget(2) calls further down depend on this order.
        TabSetGestPres->addTab(QString::fromUtf8(t));
        NotebookGestPres->addWidget(new QWidget(NotebookGestPres));
    }
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 0);
    // A screen smaller than the card's pages scrolls them instead of cutting them.
    auto* scorrimento = new QScrollArea(this);
    scorrimento->setObjectName(QStringLiteral("ScrollGestPres"));
    scorrimento->setFrameShape(QFrame::NoFrame);
    // Only a way to scroll the pages: no stop of the Tab.
    scorrimento->setFocusPolicy(Qt::NoFocus);
    scorrimento->setWidgetResizable(true);
    scorrimento->setWidget(NotebookGestPres);
    l->addWidget(scorrimento, 1);
    l->addWidget(TabSetGestPres);

    // The card's queries: all on the main archive, in the context's main transaction but for
    // the agenda's, which has a transaction of its own.
    auto query = [this, c, archivio](db::Transaction* t) -> TDataSetQuery* {
        if (!archivio)
            return nullptr;
        auto* q = new TDataSetQuery(c->IBDatabase1, t);
        // The form is the Qt parent, yet ScollegaClienti deletes these queries by hand. Left to
        // the parent they would go only after the form's members, when the agenda's transaction no
        // longer exists.
        q->setParent(this);
        return q;
    };
    // Having its own read-only transaction, the agenda can be read afresh by committing and
    // restarting that one alone, without ending IBTransaction1 under the other panels.
    if (archivio)
        Principale_Agenda_Transaction =
            std::make_unique<db::Transaction>(c->IBDatabase1, db::TransactionOptions::readOnly());
    Principale_Eseguito_Query = query(archivio ? &c->IBTransaction1 : nullptr);
    Principale_Rate_Query = query(archivio ? &c->IBTransaction1 : nullptr);
    Principale_Richiami_Query = query(archivio ? &c->IBTransaction1 : nullptr);
    Principale_Agenda_Query = query(Principale_Agenda_Transaction.get());
    Rate_Query = query(archivio ? &c->IBTransaction1 : nullptr);

    CostruisciPagina0(NotebookGestPres->widget(0));
    PaginaRate = new TPaginaRate(*this, NotebookGestPres->widget(2));
    // The pages with nothing to do on them go back to the first on Esc, as the instalments'
    // "Torna a scheda" does.
    for (int pagina : {1, 3})
        ImpostaViaDiRitorno(NotebookGestPres->widget(pagina), [this] { TornaAllaScheda(); });
    // The page object creates these widgets and the form only copies the pointers, so the copies
    // can be made only after its construction.
    Rate_Panel_1 = PaginaRate->Panel_1;
    Rate_EditCodice = PaginaRate->EditCodice;
    Rate_EditCognome = PaginaRate->EditCognome;
    Rate_EditNome = PaginaRate->EditNome;
    Rate_Notebook = PaginaRate->Notebook;
    Rate_FrameEdit1 = PaginaRate->FrameEdit1;
    Rate_FrameEdit2 = PaginaRate->FrameEdit2;
    Rate_Grid = PaginaRate->Grid;

    // The patient list: search after a pause, the current patient in the hidden code field.
    Principale_Clienti_RicercaTimer = new QTimer(this);
    Principale_Clienti_RicercaTimer->setObjectName(
        QStringLiteral("Principale_Clienti_RicercaTimer"));
    // Each change of the text stops and restarts this single shot, so the list is read once, 200
    // ms after the last key and not at every letter.
    Principale_Clienti_RicercaTimer->setSingleShot(true);
    Principale_Clienti_RicercaTimer->setInterval(200);
    Principale_Clienti_CodiceTimer = new QTimer(this);
    Principale_Clienti_CodiceTimer->setObjectName(
        QStringLiteral("Principale_Clienti_CodiceTimer"));
    Principale_Clienti_CodiceTimer->setSingleShot(true);
    Principale_Clienti_CodiceTimer->setInterval(200);
    Principale_Clienti_CodiceTimer2 = new QTimer(this);
    Principale_Clienti_CodiceTimer2->setObjectName(
        QStringLiteral("Principale_Clienti_CodiceTimer2"));
    Principale_Clienti_CodiceTimer2->setSingleShot(true);
    // The picture waits 1000 ms against the 200 ms of the data. A change of patient restarts both
    // timers, so moving down the list one row every 150 ms loads neither panels nor pictures until
    // the list rests: the panels come first, the picture later.
    Principale_Clienti_CodiceTimer2->setInterval(1000);

    // Qt tells a selection's change after the text's: as the text changes, this still says
    // whether the whole search was selected before it.
    Collega(Principale_Clienti_EditRicerca, &QLineEdit::selectionChanged, this, [this] {
        const QLineEdit* e = Principale_Clienti_EditRicerca;
        // An empty box has no selected text, so the result is false there even though the two
        // texts compared would be equal.
        ricercaTuttaSelezionata_ = e->hasSelectedText() && e->selectedText() == e->text();
    });
    Collega(Principale_Clienti_EditRicerca, &QLineEdit::textChanged, this, [this] {
        // With patient 12 on the card, typing R notes 12 and the O that follows leaves the note
        // alone, so Esc returns to 12 even if the list has meanwhile moved to another patient.
        // Emptying the box by hand drops the note.
        Principale_Clienti_RicercaTimer->stop();
        // The patient the list stood on as the text now in the box began to be typed, for Esc
        // to come back to: a text typed or pasted over the whole search is a new search, from
        // the patient shown then.
        if (Principale_Clienti_EditRicerca->text().isEmpty())
            clientePrimaDellaRicerca_.reset();
        else if (!clientePrimaDellaRicerca_ || ricercaTuttaSelezionata_)
            clientePrimaDellaRicerca_ = Principale_Clienti_EditCodice->text();
        ricercaTuttaSelezionata_ = false;
        // The list is empty while the user types, but the patient stays: his panels are read
        // again only when the search ends on another one.
        if (TDataSet* ds = Principale_Clienti_Grid->SorgenteDati()) {
            // Raised before the closing, so that signals sent by Chiudi find SeguiClienteCorrente
            // switched off. With the list closed it would read an empty code and empty the whole
            // card.
            pazienteInRicerca_ = true;
            ds->Chiudi();
        }
        Principale_Clienti_RicercaTimer->start();
    });
    Collega(Principale_Clienti_RicercaTimer, &QTimer::timeout, this,
            &TGestPresForm::CaricaClienti);
    Collega(Principale_Clienti_ButtonRicerca, &QPushButton::clicked, this,
            [this] { Principale_Clienti_EditRicerca->setFocus(); });
    Collega(Principale_Clienti_EditCodice, &QLineEdit::textChanged, this,
            &TGestPresForm::Principale_Clienti_EditCodiceChange);
    Collega(Principale_Clienti_CodiceTimer, &QTimer::timeout, this,
            &TGestPresForm::Principale_Clienti_CodiceTimerTimer);
    Collega(Principale_Clienti_CodiceTimer2, &QTimer::timeout, this,
            &TGestPresForm::Principale_Clienti_CodiceTimer2Timer);
    // A tab clicked gives the keyboard to its page's list (the current tab clicked too); one
    // walked to with the arrows leaves it on the bar.
    Collega(TabSetGestPres, &QTabBar::tabBarClicked, this, [this](int scheda) {
        // Qt sends tabBarClicked before currentChanged, so the flag tells SettaPagina that the
        // change comes from the mouse. On the tab already current no change follows, and the focus
        // is moved here.
        schedaCliccata_ = scheda != TabSetGestPres->currentIndex();
        if (!schedaCliccata_)
            FuocoSullaScheda();
    });
    Collega(TabSetGestPres, &QTabBar::currentChanged, this, &TGestPresForm::SettaPagina);

    // Header and command buttons.
    Collega(Principale_ButtonChiudi, &QPushButton::clicked, this, &QWidget::close);
    Collega(Principale_ButtonRefresh, &QPushButton::clicked, this,
            &TGestPresForm::Principale_ButtonRefreshClick);
    Collega(Principale_ButtonCure, &QPushButton::clicked, this,
            &TGestPresForm::Principale_ButtonCureClick);
    Collega(Principale_Eseguito_ButtonMostraTutto, &QPushButton::clicked, this,
            &TGestPresForm::Principale_Eseguito_ButtonMostraTuttoClick);
    Collega(Principale_ButtonRate, &QPushButton::clicked, this,
            &TGestPresForm::Principale_ButtonRateClick);
    Collega(Principale_Clienti_ButtonNuovo, &QPushButton::clicked, this, [this] {
        QString ragsoc;
        // False means that the register did not end with Ok. An empty name is dropped too, since
        // searching for it would only show the unrestricted list.
        if (!ApriAnagraficaClienti(QString(), ragsoc) || ragsoc.isEmpty())
            return;
        // The list shows the new patient at once.
        Principale_Clienti_EditRicerca->blockSignals(true);
        // With signals on, the change of text would close the list, start the timer and hold the
        // patient back as if the user were typing. The handler is kept out, the one flag it would
        // have lowered is lowered by hand, and the list is read directly.
        Principale_Clienti_EditRicerca->setText(ragsoc);
        Principale_Clienti_EditRicerca->blockSignals(false);
        ricercaTuttaSelezionata_ = false;
        CaricaClienti();
    });
    Collega(Principale_Clienti_ButtonEdita, &QPushButton::clicked, this, [this] {
        if (!ClientiConRighe()) {
            ui::prompts().warning(kNessunPaziente);
            return;
        }
        // Taken now, because the list loses its current row when it is closed and opened again
        // below.
        const QString codice = CodiceClienteCorrente();
        QString ragsoc;
        // The result is not looked at: the list is read again whichever way the register was left.
        ApriAnagraficaClienti(codice, ragsoc);
        // Changed personal data show in the list.
        if (TDataSet* ds = Principale_Clienti_Grid->SorgenteDati()) {
            ds->Chiudi();
            ds->Apri();
            PosizionaCliente(codice);
        }
    });

    // The services panel's frames and commands.
    PannelloPrestazioni->Collega();

    // Settings read once.
    int scelta = 0;
    if (archivio) {
        PazientiPersiAbilitato =
            c->ValoreTabX(QStringLiteral("PazientiPersi_Abilita")) == QStringLiteral("1");
        bool ok = false;
        // A missing or non-numeric setting counts as 0, the picture. Only 1 selects the QR code;
        // any other number, such as 7, also ends up on the picture through the two tests on scelta
        // further down.
        scelta = c->ValoreTabX(QStringLiteral("GestPres_RadioImage"), true).toInt(&ok);
        if (!ok)
            scelta = 0;
        const QString rx = c->ValoreTabX(QStringLiteral("AbilitaRX"), true);
        // Here a missing or unreadable value means enabled: an empty text fails the conversion and
        // is replaced by 1, giving true, while "0" converts well and gives false.
        const int valoreRx = rx.toInt(&ok);
        RXAbilitato = (ok ? valoreRx : 1) == 1;
        // This setting works the other way round from the one above: anything but exactly "1", a
        // missing value included, hides the button.
        Principale_Clienti_ButtonProgrammaRX->setVisible(
            c->ValoreTabX(QStringLiteral("AbilitaExeRX")) == QStringLiteral("1"));
        const QString titolo = c->ValoreTabX(QStringLiteral("TitoloExeRX"));
        Principale_Clienti_ButtonProgrammaRX->setText(
            titolo.isEmpty() ? QStringLiteral("Programma Est.") : titolo);
    } else {
        Principale_Clienti_ButtonProgrammaRX->setVisible(false);
    }
    (scelta == 1 ? Principale_Clienti_RadioQR : Principale_Clienti_RadioImage)->setChecked(true);
    // setChecked does not emit clicked, the signal the radio buttons are handled by, so the kind
    // of picture is set here as well.
    TipoImmagine = scelta == 1 ? 1 : 0;

    // The grids: the data module's project code, the user, their situation codes and tables.
    TDataSetQuery* clienti = DataModule() ? DataModule()->QueryClienti() : nullptr;
    if (clienti && c) {
        TQorGrid* g = Principale_Clienti_Grid;
        g->CodiceProgetto = DataModule()->CodiceProgetto;
        g->setSituazione(kSituazioneGrigliaClienti);
        g->Utente = c->GetNumUser();
        g->NomeTabella = QStringLiteral("CLIENTI");
        // The ids of the three handlers are kept because the query is the data module's and not
        // the form's. ScollegaClienti takes them out again by their position in this list, so a
        // change of order here must be repeated there.
        lavoriClienti_ = {
            clienti->BeforeOpen.Aggiungi([this](TDataSet&) {
                if (ricercaGriglia_)
                    return;
                DataModule()->PreparaQueryClienti(Principale_Clienti_EditRicerca->text(),
                                                  PazientiPersiAbilitato);
                // The grid must get the statement just written and not that of the previous
                // search, so the copy follows PreparaQueryClienti.
                Principale_Clienti_Grid->SQLIniziale = DataModule()->QueryClienti()->SQL;
                Principale_Clienti_Grid->CaricaAspetto();
            }),
            clienti->BeforeClose.Aggiungi([this](TDataSet& d) {
                // The look is stored only from an open list, outside the grid's own search and
                // when saving is not suspended, so that what the grid shows while it searches is
                // not kept as the user's choice.
                if (!ricercaGriglia_ && d.Aperto() &&
                    !Principale_Clienti_Grid->SospendiSalvaAspetto)
                    Principale_Clienti_Grid->SalvaAspetto();
            }),
            // Opened on a client, the list starts at him: once the grid has written its order
            // into the statement, the start is written in front of it.
            clienti->BeforeOpen.Aggiungi(
                [this](TDataSet&) {
                    // ClienteIniziale counts only while the search box is empty. With a text in it
                    // an empty code is passed, so the search is not tied to the client the card
                    // was opened on.
                    if (!ricercaGriglia_)
                        DataModule()->PartiDaCliente(
                            Principale_Clienti_EditRicerca->text().isEmpty() ? ClienteIniziale
                                                                             : QString());
                },
                TEventoDataSet::Posto::DopoGriglia)};
        g->SetSorgenteDati(clienti);
        g->TabellaPiccola = true;
        g->DirectoryBin = c->GetV(QStringLiteral("BinDir"));
        g->DirectoryLavoro = c->GetV(QStringLiteral("TabTempDir"));
        g->Ditta = c->Ditta;
        g->AbilitaRicercaCampoCorrente = true;
        g->OnInizioRicerca = [this] {
            ricercaGriglia_ = true;
            // Opened on a client, the card keeps his panels while the grid searches.
            if (ModalitaCliente)
                pazienteInRicerca_ = true;
        };
        g->OnFineRicerca = [this] {
            // Lowered before TornaAlCliente, so that if the list is opened again on the way, the
            // BeforeOpen handlers above write the card's statement once more.
            ricercaGriglia_ = false;
            if (ModalitaCliente)
                TornaAlCliente();
        };
        // The current patient follows the list's current row.
        Collega(clienti, &TDataSet::CorrenteCambiata, this, &TGestPresForm::SeguiClienteCorrente);
        // Both signals are followed, since the rows can change while the row number stays the
        // same. When both arrive for one patient, the second sets a text the hidden field already
        // has, and nothing more happens.
        Collega(clienti, &TDataSet::RigheCambiate, this, &TGestPresForm::SeguiClienteCorrente);
        // Lost patients grey, when the setting asks for it.
        g->setItemDelegate(
            new TDelegatoSfondo(g, [this](int riga, int) { return ColoreRigaCliente(riga); }));
    }
    if (archivio) {
        // The services grid has a search flag of its own. The other four grids share
        // ricercaAltre_, so while one of them searches, none of the four has its statement and
        // look prepared on opening or its look saved on closing.
        CollegaGriglia(Principale_Eseguito_Grid, Principale_Eseguito_Query,
                       kSituazioneGrigliaEseguito, QStringLiteral("G_ESEGUITO"),
                       &ricercaEseguito_);
        CollegaGriglia(Principale_Rate_Grid, Principale_Rate_Query, kSituazioneGrigliaRate,
                       QStringLiteral("G_RATE"), &ricercaAltre_);
        CollegaGriglia(Principale_Agenda_Grid, Principale_Agenda_Query, kSituazioneGrigliaAgenda,
                       QString(), &ricercaAltre_);
        CollegaGriglia(Rate_Grid, Rate_Query, kSituazioneGrigliaRatePagina,
                       QStringLiteral("G_RATE"), &ricercaAltre_);
        CollegaGriglia(Principale_Richiami_Grid, Principale_Richiami_Query,
                       kSituazioneGrigliaRichiami, QStringLiteral("RICHIAMI"), &ricercaAltre_);
        Collega(Principale_Eseguito_Query, &TDataSet::CorrenteCambiata, PannelloPrestazioni,
                &TPannelloPrestazioni::MostraCorrente);
        Collega(Principale_Eseguito_Query, &TDataSet::RigheCambiate, PannelloPrestazioni,
                &TPannelloPrestazioni::MostraCorrente);
        // Services coloured by the score of their standard service.
        TQorGrid* g = Principale_Eseguito_Grid;
        g->setItemDelegate(new TDelegatoSfondo(
            g, [this](int riga, int colonna) { return ColoreCellaPrestazione(riga, colonna); }));
    }

    // The accounting archive the fee notes are written into; its warnings may show, and the
    // card opens all the same.
    if (TDataModuleVelmo* dm = DataModule())
        dm->CheckCollegamentoContabilita();
    // The instalments page reads the accounting archive's stock phrases when it is linked.
    if (archivio)
        PaginaRate->Collega();

    // What is typed in the search is cut to what the names can hold.
    if (TDataModuleVelmo* dm = DataModule()) {
        // A database error leaves the box with its default length and the card goes on opening. A
        // length of 0 or less sets no limit.
        try {
            if (const int n = dm->LunghezzaRicercaClienti(); n > 0)
                Principale_Clienti_EditRicerca->setMaxLength(n);
        } catch (const db::Error&) {
        }
    }

    // The side panels' commands, the chart and the picture.
    Collega(Principale_ButtonAgenda, &QPushButton::clicked, this,
            &TGestPresForm::Principale_ButtonAgendaClick);
    Collega(Principale_Agenda_Grid, &QAbstractItemView::doubleClicked, this,
            &TGestPresForm::Principale_Agenda_GridDblClick);
    Collega(Principale_ButtonPreventivi, &QPushButton::clicked, this,
            &TGestPresForm::Principale_ButtonPreventiviClick);
    Collega(Principale_ButtonCicliCura, &QPushButton::clicked, this,
            &TGestPresForm::Principale_ButtonCicliDiCuraClick);
    Collega(Principale_ButtonStampa, &QPushButton::clicked, this,
            &TGestPresForm::Principale_ButtonStampaClick);
    Collega(Principale_Clienti_ManutenzioneRichiami, &QAction::triggered, this, [this] {
        if (!ClientiConRighe()) {
            ui::prompts().warning(kNessunPaziente);
            return;
        }
        // A true result has the whole card read again, through a new snapshot of the main
        // transaction, so that the recalls grid shows what was done there.
        if (recalls::ApriRichiamiPaziente(this, *Contesto(), CodiceClienteCorrente()))
            Principale_ButtonRefreshClick();
    });
    Collega(Principale_Eseguito_NuovoRichiamo, &QAction::triggered, this, [this] {
        if (!ClientiConRighe()) {
            ui::prompts().warning(kNessunPaziente);
            return;
        }
        const QVariantMap riga = PannelloPrestazioni->RigaCorrente();
        if (riga.isEmpty()) {
            ui::prompts().warning(QStringLiteral("Nessuna prestazione selezionata"));
            return;
        }
        if (recalls::NuovoRichiamoDaPrestazione(
                this, *Contesto(), riga.value(QStringLiteral("CODICEDOTTORE")).toString(),
                riga.value(QStringLiteral("CODICEPRESTAZIONE")).toString(),
                riga.value(QStringLiteral("DATAPRESTAZIONE")).toDate(), CodiceClienteCorrente(),
                TestoChiave(Principale_Clienti_Grid->SorgenteDati(), "RAGSOC")))
            Principale_ButtonRefreshClick();
    });
    // The press carries the coordinates and the click does not, so the point is kept in ClickX and
    // ClickY for Principale_Grafica_ImageClick to turn into a tooth.
    Collega(Principale_Grafica_Image, &TImmagineGrafica::premuto, this, [this](int x, int y) {
        ClickX = x;
        ClickY = y;
    });
    Collega(Principale_Grafica_Image, &TImmagineGrafica::cliccato, this,
            &TGestPresForm::Principale_Grafica_ImageClick);
    Collega(Principale_Grafica_Image, &TImmagineGrafica::doppioClick, this,
            &TGestPresForm::Principale_Grafica_ImageDblClick);
    // The member is declared with a more general type, but CostruisciPagina0 stores a
    // TImmagineGrafica in it, which is what makes this cast valid. Putting another widget there
    // would break the two connections below.
    auto* immagine = static_cast<TImmagineGrafica*>(Principale_Clienti_Image);
    Collega(immagine, &TImmagineGrafica::doppioClick, this,
            &TGestPresForm::Principale_Clienti_ImageDblClick);
    Collega(immagine, &TImmagineGrafica::ridimensionato, this,
            &TGestPresForm::Principale_Clienti_CaricaImmagine);
    Collega(Principale_Clienti_RadioImage, &QRadioButton::clicked, this,
            &TGestPresForm::Principale_Clienti_RadioClick);
    Collega(Principale_Clienti_RadioQR, &QRadioButton::clicked, this,
            &TGestPresForm::Principale_Clienti_RadioClick);
    Collega(Principale_Clienti_ButtonSwitchImage, &QPushButton::clicked, this,
            &TGestPresForm::Principale_Clienti_ButtonSwitchImageClick);
    Collega(Principale_Clienti_ButtonAbilitaRX, &QPushButton::clicked, this,
            &TGestPresForm::Principale_Clienti_ButtonAbilitaRXClick);
    Collega(Principale_Clienti_ButtonImmagine, &QPushButton::clicked, this,
            &TGestPresForm::Principale_Clienti_ButtonImmagineClick);
    Collega(Principale_Clienti_ButtonProgrammaRX, &QPushButton::clicked, this,
            &TGestPresForm::Principale_Clienti_ButtonProgrammaRXClick);
    Collega(ButtonOstPhoto, &QPushButton::clicked, this, &TGestPresForm::ButtonOstPhotoClick);
    // Yellow; orange when the card is opened on one client.
    ColoraPanelAgenda(0x00FFFF);
    Update_Principale_Clienti_SwitchImage();
    // Gives back the value RXAbilitato already has, for the sake of the rest of the call: it sets
    // the button's caption and loads the picture, and for that needs TipoImmagine to be settled.
    Principale_Clienti_AbilitaRX(RXAbilitato);

    PannelloPrestazioni->SettaggioInterfaccia(TModalitaRecord::Consultazione);
    // Called directly because the first tab has been current since it was added, so no
    // currentChanged will come to enable the first page's controls.
    SettaPagina(0);
    SoloCureDaFare = false;
    // Opening the list fills the hidden code and starts the two timers, so the panels are filled
    // only later, once the event loop runs.
    CaricaClienti();
    // The user starts from the search of a patient.
    Principale_Clienti_EditRicerca->setFocus();
    Inizializzazione();
}

TGestPresForm::~TGestPresForm()
{
    // Covers a window destroyed without having been closed; after a normal close AllaChiusura has
    // already done this work and the query pointers are found null. It has to run in the body of
    // the destructor, while the grids and the other child widgets still exist.
    ScollegaClienti();
}

// Creates the widgets of the first page and stores the pointers that the constructor then connects
// to data and commands; only the navigator's buttons are connected here. The left and right
// columns are built as separate layouts and joined at the end.
void TGestPresForm::CostruisciPagina0(QWidget* pagina)
{
    // Left column: search row, patient list, agenda row and agenda grid, then the patient's
    // notes, picture and chart.
    auto* sinistra = new QVBoxLayout;
    auto* riga = new QHBoxLayout;
    Principale_Clienti_ButtonRicerca = core::Pulsante(
        QStringLiteral("Ricerca"), QStringLiteral("Principale_Clienti_ButtonRicerca"), pagina);
    Principale_Clienti_EditRicerca = new core::TCampoTesto(pagina);
    Principale_Clienti_EditRicerca->setObjectName(
        QStringLiteral("Principale_Clienti_EditRicerca"));
    Principale_Clienti_ButtonNuovo = core::Pulsante(
        QStringLiteral("Nuovo Paz."), QStringLiteral("Principale_Clienti_ButtonNuovo"), pagina);
    riga->addWidget(Principale_Clienti_ButtonRicerca);
    riga->addWidget(Principale_Clienti_EditRicerca, 1);
    riga->addWidget(Principale_Clienti_ButtonNuovo);
    sinistra->addLayout(riga);

    // The card's own popup items first; the grids append their commands after a separator.
    auto* menuClienti = new QMenu(this);
    Principale_Clienti_ManutenzioneRichiami =
        menuClienti->addAction(QStringLiteral("Manutenzione richiami"));
    Principale_Clienti_Grid = new TQorGrid(pagina, menuClienti);
    Principale_Clienti_Grid->setObjectName(QStringLiteral("Principale_Clienti_Grid"));
    Principale_Clienti_Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Principale_Clienti_Grid->horizontalHeader()->setStretchLastSection(true);
    Principale_Clienti_Grid->setMinimumHeight(100);
    Principale_Clienti_Grid->ImpostaAspettoPredefinito({
        {QStringLiteral("CODICE"), QStringLiteral("Codice"), 8},
        {QStringLiteral("RAGSOC"), QStringLiteral("Paziente"), 30},
        {QStringLiteral("CLASSIFICAZIONE2"), QStringLiteral("Classificazione"), 12},
    });
    sinistra->addWidget(Principale_Clienti_Grid, 3);
    // Stays hidden: it carries the code of the current patient, and its textChanged signal is what
    // starts a change of patient. QLineEdit emits that signal only when the text really differs,
    // so setting the same code again reloads nothing.
    Principale_Clienti_EditCodice = new core::TCampoTesto(pagina);
    Principale_Clienti_EditCodice->setObjectName(QStringLiteral("Principale_Clienti_EditCodice"));
    Principale_Clienti_EditCodice->setVisible(false);

    auto* rigaAgenda = new QHBoxLayout;
    rigaAgenda->addWidget(new QLabel(QStringLiteral("Agenda:"), pagina));
    rigaAgenda->addStretch();
    Principale_PanelButtonAgenda = new QFrame(pagina);
    Principale_PanelButtonAgenda->setObjectName(QStringLiteral("Principale_PanelButtonAgenda"));
    // Without this a plain frame would not paint its background, and the colour set by
    // ColoraPanelAgenda would not be seen.
    Principale_PanelButtonAgenda->setAutoFillBackground(true);
    auto* pannello = new QHBoxLayout(Principale_PanelButtonAgenda);
    pannello->setContentsMargins(3, 3, 3, 3);
    Principale_ButtonAgenda =
        core::Pulsante(QStringLiteral("Agenda"), QStringLiteral("Principale_ButtonAgenda"),
                       Principale_PanelButtonAgenda);
    pannello->addWidget(Principale_ButtonAgenda);
    rigaAgenda->addWidget(Principale_PanelButtonAgenda);
    sinistra->addLayout(rigaAgenda);
    Principale_Agenda_Grid = new TQorGrid(pagina);
    Principale_Agenda_Grid->setObjectName(QStringLiteral("Principale_Agenda_Grid"));
    Principale_Agenda_Grid->ImpostaAspettoPredefinito({
        {QStringLiteral("DATA"), QStringLiteral("Data"), 10, TFormatoColonna::Data},
        {QStringLiteral("ORA"), QStringLiteral("Ora"), 5, TFormatoColonna::Ora},
        {QStringLiteral("CODICEPROFESSIONISTA"), QStringLiteral("Dottore"), 6},
        {QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Prestazione"), 10},
        {QStringLiteral("NOTE"), QStringLiteral("Note"), 24},
    });
    sinistra->addWidget(Principale_Agenda_Grid, 3);

    // Right column: header, services grid, view and entry frames, bottom panel.
    auto* destra = new QVBoxLayout;
    auto* testata = new QHBoxLayout;
    Principale_Eseguito_Label = new QLabel(QStringLiteral("Prestazioni:"), pagina);
    Principale_Eseguito_Label->setObjectName(QStringLiteral("Principale_Eseguito_Label"));
    testata->addWidget(Principale_Eseguito_Label);
    testata->addStretch();
    Principale_ShapeCure = new QFrame(pagina);
    Principale_ShapeCure->setObjectName(QStringLiteral("Principale_ShapeCure"));
    // The selector by name keeps the border to this frame; a rule without it would also apply to
    // the button inside.
    Principale_ShapeCure->setStyleSheet(
        QStringLiteral("#Principale_ShapeCure { border: 3px solid red; }"));
    auto* cornice = new QHBoxLayout(Principale_ShapeCure);
    cornice->setContentsMargins(3, 3, 3, 3);
    Principale_ButtonCure =
        core::Pulsante(QStringLiteral("Cure da fare"), QStringLiteral("Principale_ButtonCure"),
                       Principale_ShapeCure);
    QFont grassetto = Principale_ButtonCure->font();
    grassetto.setBold(true);
    Principale_ButtonCure->setFont(grassetto);
    cornice->addWidget(Principale_ButtonCure);
    // Frame and button appear together through MostraPulsanteCure, and only for a patient who has
    // services still to perform.
    Principale_ShapeCure->setVisible(false);
    testata->addWidget(Principale_ShapeCure);
    Principale_ButtonRefresh =
        core::Pulsante(QStringLiteral("↻"), QStringLiteral("Principale_ButtonRefresh"), pagina);
    Principale_ButtonRefresh->setToolTip(QStringLiteral("Aggiorna"));
    testata->addWidget(Principale_ButtonRefresh);
    Principale_Eseguito_Navigator = new QWidget(pagina);
    Principale_Eseguito_Navigator->setObjectName(QStringLiteral("Principale_Eseguito_Navigator"));
    auto* nav = new QHBoxLayout(Principale_Eseguito_Navigator);
    nav->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char*, int> passi[] = {{"|<", 0}, {"<", 1}, {">", 2}, {">|", 3}};
    for (const auto& [testo, passo] : passi) {
        // Arrows as narrow as their glyphs: the header row holds the whole row of commands
        // on a laptop's screen.
        auto* b = new QToolButton(Principale_Eseguito_Navigator);
        b->setText(QString::fromUtf8(testo));
        b->setObjectName(QStringLiteral("Navigator%1").arg(passo));
        nav->addWidget(b);
        // The init capture makes a copy of passo, because C++17 does not let a lambda capture a
        // structured binding by its name alone.
        Collega(b, &QToolButton::clicked, this, [this, passo = passo] {
            TDataSetQuery* q = Principale_Eseguito_Query;
            if (!q || !q->Aperto() || q->Vuoto())
                return;
            // The step back checks for row 0 itself, while the step forward leaves the upper limit
            // to VaiARiga.
            if (passo == 0)
                q->Primo();
            else if (passo == 1 && q->RigaCorrente() > 0)
                q->VaiARiga(q->RigaCorrente() - 1);
            else if (passo == 2)
                q->VaiARiga(q->RigaCorrente() + 1);
            else if (passo == 3) {
                // Rows are read a part at a time, so which one is the last is known only once they
                // have all been read.
                q->LeggiTutte();
                q->VaiARiga(q->NumeroRighe() - 1);
            }
        });
    }
    testata->addWidget(Principale_Eseguito_Navigator);
    Principale_Clienti_ButtonEdita = core::Pulsante(
        QStringLiteral("Anagraf. Paz."), QStringLiteral("Principale_Clienti_ButtonEdita"), pagina);
    testata->addWidget(Principale_Clienti_ButtonEdita);
    Principale_Eseguito_ButtonMostraTutto =
        core::Pulsante(QStringLiteral("Mostra tutto"),
                       QStringLiteral("Principale_Eseguito_ButtonMostraTutto"), pagina);
    testata->addWidget(Principale_Eseguito_ButtonMostraTutto);
    Principale_ButtonChiudi = core::Pulsante(QStringLiteral("CHIUDI"),
                                             QStringLiteral("Principale_ButtonChiudi"), pagina);
    testata->addWidget(Principale_ButtonChiudi);
    destra->addLayout(testata);

    auto* menuEseguito = new QMenu(this);
    Principale_Eseguito_NuovoRichiamo = menuEseguito->addAction(QStringLiteral("Nuovo richiamo"));
    Principale_Eseguito_Grid = new TQorGrid(pagina, menuEseguito);
    Principale_Eseguito_Grid->setObjectName(QStringLiteral("Principale_Eseguito_Grid"));
    Principale_Eseguito_Grid->ImpostaAspettoPredefinito({
        {QStringLiteral("CICLODICURA"), QStringLiteral("Ciclo"), 4, TFormatoColonna::Numero},
        {QStringLiteral("DATAPRESTAZIONE"), QStringLiteral("Data"), 10, TFormatoColonna::Data},
        {QStringLiteral("SEGNALAZ"), QStringLiteral("Segn."), 2, TFormatoColonna::Numero},
        {QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("Codice"), 10},
        {QStringLiteral("NOMEPRESTAZIONE"), QStringLiteral("Prestazione"), 30},
        {QStringLiteral("DENTE"), QStringLiteral("Dente"), 4},
        {QStringLiteral("QUANTITA"), QStringLiteral("Q.tà"), 4, TFormatoColonna::Quantita},
        {QStringLiteral("PREZZOPRESTAZIONE"), QStringLiteral("Prezzo"), 10,
         TFormatoColonna::Importo},
        {QStringLiteral("CODICEDOTTORE"), QStringLiteral("Dottore"), 6},
        {QStringLiteral("NRSEDUTA"), QStringLiteral("Seduta"), 3, TFormatoColonna::Numero},
        {QStringLiteral("LIVELLOTARIFFA"), QStringLiteral("Tariffa"), 3, TFormatoColonna::Numero},
        {QStringLiteral("NOTEPRESTAZIONE"), QStringLiteral("Note"), 30},
    });
    Principale_Eseguito_Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Principale_Eseguito_Grid->setMinimumHeight(100);
    destra->addWidget(Principale_Eseguito_Grid, 1);

    // As with the instalments page, the panel creates its own widgets and the form copies the
    // pointers it works with; Principale_Eseguito_Abilita later acts on FrameEdit1 through such a
    // copy.
    PannelloPrestazioni = new TPannelloPrestazioni(*this, pagina);
    Principale_Prestazioni_Notebook = PannelloPrestazioni->Notebook;
    Principale_Eseguito_FrameEdit1 = PannelloPrestazioni->FrameEdit1;
    Principale_Eseguito_FrameEdit2 = PannelloPrestazioni->FrameEdit2;
    destra->addWidget(Principale_Prestazioni_Notebook);

    // The patient's notes, picture and chart, under the agenda in the patient's column: the
    // services grid keeps the height of the right column.
    auto* rigaNote = new QHBoxLayout;
    rigaNote->addWidget(new QLabel(QStringLiteral("Note Paziente:"), pagina));
    Principale_Clienti_RadioImage = new QRadioButton(QStringLiteral("Image"), pagina);
    Principale_Clienti_RadioImage->setObjectName(QStringLiteral("Principale_Clienti_RadioImage"));
    Principale_Clienti_RadioQR = new QRadioButton(QStringLiteral("QR"), pagina);
    Principale_Clienti_RadioQR->setObjectName(QStringLiteral("Principale_Clienti_RadioQR"));
    rigaNote->addWidget(Principale_Clienti_RadioImage);
    rigaNote->addWidget(Principale_Clienti_RadioQR);
    Principale_Clienti_ButtonSwitchImage = core::Pulsante(
        QStringLiteral("QR"), QStringLiteral("Principale_Clienti_ButtonSwitchImage"), pagina);
    rigaNote->addWidget(Principale_Clienti_ButtonSwitchImage);
    rigaNote->addStretch();
    sinistra->addLayout(rigaNote);

    auto* rigaImmagini = new QHBoxLayout;
    Principale_Clienti_MemoNote = new core::TMemoTesto(pagina);
    Principale_Clienti_MemoNote->setObjectName(QStringLiteral("Principale_Clienti_MemoNote"));
    Principale_Clienti_MemoNote->setReadOnly(true);
    Principale_Clienti_MemoNote->setFixedWidth(168);
    // The picture lies on a panel of the window's colour; the picture follows the panel's
    // size and is loaded again at each resize.
    Principale_Clienti_ImagePanel = new QFrame(pagina);
    Principale_Clienti_ImagePanel->setObjectName(QStringLiteral("Principale_Clienti_ImagePanel"));
    Principale_Clienti_ImagePanel->setBackgroundRole(QPalette::Window);
    Principale_Clienti_ImagePanel->setAutoFillBackground(true);
    auto* pannelloImmagine = new QVBoxLayout(Principale_Clienti_ImagePanel);
    pannelloImmagine->setContentsMargins(0, 0, 0, 0);
    auto* immagine = new TImmagineGrafica(Principale_Clienti_ImagePanel);
    immagine->setObjectName(QStringLiteral("Principale_Clienti_Image"));
    immagine->setAlignment(Qt::AlignCenter);
    pannelloImmagine->addWidget(immagine);
    Principale_Clienti_Image = immagine;
    Principale_Grafica = new QWidget(pagina);
    Principale_Grafica->setObjectName(QStringLiteral("Principale_Grafica"));
    // Smaller, the chart's tooth numbers would run into one another and into the teeth.
    Principale_Grafica->setFixedWidth(349);
    Principale_Grafica->setMinimumHeight(230);
    Principale_Grafica_Image = new TImmagineGrafica(Principale_Grafica);
    auto* lg = new QVBoxLayout(Principale_Grafica);
    lg->setContentsMargins(0, 0, 0, 0);
    lg->addWidget(Principale_Grafica_Image);
    rigaImmagini->addWidget(Principale_Clienti_MemoNote);
    rigaImmagini->addWidget(Principale_Clienti_ImagePanel, 1);
    sinistra->addLayout(rigaImmagini, 1);
    sinistra->addWidget(Principale_Grafica, 0, Qt::AlignHCenter);

    // Bottom panel: picture commands and totals, the command row, recalls and instalments.
    auto* basso = new QWidget(pagina);
    basso->setObjectName(QStringLiteral("Principale_PanelBasso"));
    basso->setFixedHeight(188);
    auto* lb = new QHBoxLayout(basso);
    lb->setContentsMargins(0, 0, 0, 0);
    auto* comandi = new QVBoxLayout;
    auto* rigaRx = new QHBoxLayout;
    Principale_Clienti_ButtonImmagine = core::Pulsante(
        QStringLiteral("Immagini"), QStringLiteral("Principale_Clienti_ButtonImmagine"), basso);
    ButtonOstPhoto =
        core::Pulsante(QStringLiteral("OstPhoto"), QStringLiteral("ButtonOstPhoto"), basso);
    Principale_Clienti_ButtonProgrammaRX =
        core::Pulsante(QStringLiteral("Programma Est."),
                       QStringLiteral("Principale_Clienti_ButtonProgrammaRX"), basso);
    Principale_Clienti_ButtonAbilitaRX = core::Pulsante(
        QStringLiteral("No RX"), QStringLiteral("Principale_Clienti_ButtonAbilitaRX"), basso);
    for (QPushButton* b :
         {Principale_Clienti_ButtonImmagine, ButtonOstPhoto, Principale_Clienti_ButtonProgrammaRX,
          Principale_Clienti_ButtonAbilitaRX})
        rigaRx->addWidget(b);
    rigaRx->addStretch();
    comandi->addLayout(rigaRx);
    auto* totali = new QFormLayout;
    // The order is fixed: Principale_AggiornaTotali fills the fields by index, with 0 for the
    // services, 1 for those performed, 2 for what was collected and 3 for the balance. A row moved
    // here must be moved there too.
    const std::pair<const char*, const char*> campiTotali[] = {
        {"Principale_EditTotalePrestazioni", "Totale Prestazioni:"},
        {"Principale_EditTotaleEseguito", "Totale Eseguito:"},
        {"Principale_EditTotaleIncassato", "Totale Incassato:"},
        {"Principale_EditSaldoEsegIncass", "Saldo eseg. Incass.:"}};
    for (int i = 0; i < 4; ++i) {
        Principale_Totali[i] = new core::TCampoTesto(basso);
        Principale_Totali[i]->setObjectName(QLatin1String(campiTotali[i].first));
        Principale_Totali[i]->setReadOnly(true);
        Principale_Totali[i]->setAlignment(Qt::AlignRight);
        Principale_Totali[i]->setMaximumWidth(120);
        totali->addRow(QString::fromUtf8(campiTotali[i].second), Principale_Totali[i]);
    }
    comandi->addLayout(totali);
    comandi->addStretch();
    auto* rigaComandi = new QHBoxLayout;
    Principale_ButtonPreventivi = core::Pulsante(
        QStringLiteral("Preventivi"), QStringLiteral("Principale_ButtonPreventivi"), basso);
    Principale_ButtonRate = core::Pulsante(QStringLiteral("Dettaglio rate"),
                                           QStringLiteral("Principale_ButtonRate"), basso);
    // The number is in Windows order, blue, green, red: 0x0080FF has red FF, green 80 and blue 00,
    // an orange. name() turns it into the #rrggbb text that a stylesheet reads.
    Principale_ButtonRate->setStyleSheet(
        QStringLiteral("#Principale_ButtonRate { border: 2px solid %1; padding: 3px; }")
            .arg(ui::colorFromWindows(0x0080FF).name()));
    Principale_ButtonCicliCura = core::Pulsante(
        QStringLiteral("Cicli di cura"), QStringLiteral("Principale_ButtonCicliCura"), basso);
    Principale_ButtonStampa =
        core::Pulsante(QStringLiteral("Stampa"), QStringLiteral("Principale_ButtonStampa"), basso);
    for (QPushButton* b : {Principale_ButtonPreventivi, Principale_ButtonRate,
                           Principale_ButtonCicliCura, Principale_ButtonStampa})
        rigaComandi->addWidget(b);
    comandi->addLayout(rigaComandi);
    lb->addLayout(comandi, 1);
    auto* richiami = new QVBoxLayout;
    richiami->addWidget(new QLabel(QStringLiteral("Richiami:"), basso));
    Principale_Richiami_Grid = new TQorGrid(basso);
    Principale_Richiami_Grid->setObjectName(QStringLiteral("Principale_Richiami_Grid"));
    Principale_Richiami_Grid->ImpostaAspettoPredefinito({
        {QStringLiteral("DATARICHIAMO"), QStringLiteral("Richiamo"), 10, TFormatoColonna::Data},
        {QStringLiteral("DATAINVIO"), QStringLiteral("Inviato il"), 10, TFormatoColonna::Data},
        {QStringLiteral("TIPOINVIO"), QStringLiteral("Tipo invio"), 8},
    });
    richiami->addWidget(Principale_Richiami_Grid);
    // The list and its label are put in a widget of their own so that their width can be bounded,
    // here between 180 and 288 pixels; the commands beside them take the stretch. The instalments
    // below are handled in the same way.
    auto* wr = new QWidget(basso);
    wr->setMinimumWidth(180);
    wr->setMaximumWidth(288);
    wr->setLayout(richiami);
    lb->addWidget(wr);
    auto* rate = new QVBoxLayout;
    rate->addWidget(new QLabel(QStringLiteral("Rate:"), basso));
    Principale_Rate_Grid = new TQorGrid(basso);
    Principale_Rate_Grid->setObjectName(QStringLiteral("Principale_Rate_Grid"));
    Principale_Rate_Grid->ImpostaAspettoPredefinito(services::AspettoRate());
    rate->addWidget(Principale_Rate_Grid);
    auto* wt = new QWidget(basso);
    wt->setMinimumWidth(240);
    wt->setMaximumWidth(413);
    wt->setLayout(rate);
    lb->addWidget(wt);
    destra->addWidget(basso);

    auto* principale = new QHBoxLayout(pagina);
    auto* ws = new QWidget(pagina);
    ws->setMaximumWidth(473);
    ws->setLayout(sinistra);
    // The stretches 1 and 3 give the left column about a quarter of the width, near 400 pixels out
    // of 1600, as far as the minimum widths allow. From about 1900 pixels on, its limit of 473
    // holds and the right column takes the rest.
    principale->addWidget(ws, 1);
    principale->addLayout(destra, 3);
}

// Ties one of the card's own grids to its query, much as the constructor does for the patient
// list. The handlers keep the pointer `ricerca` and not its value, so the grid's search callbacks
// and the open and close handlers see the same flag, which must live as long as they do.
// Contesto() and DataModule() are used without a test, so both have to exist before the call.
void TGestPresForm::CollegaGriglia(TQorGrid* g, TDataSetQuery* q, int situazione,
                                   const QString& tabella, bool* ricerca)
{
    TTabXForm* c = Contesto();
    g->CodiceProgetto = DataModule()->CodiceProgetto;
    g->setSituazione(situazione);
    g->Utente = c->GetNumUser();
    g->NomeTabella = tabella;
    // The statement of the services is written again at each opening, so a new tooth filter or a
    // change of SoloCureDaFare takes effect simply by closing and opening the query. The
    // instalments, recalls and agenda panels of the first page get theirs beforehand from
    // PreparaQueryPannelli.
    q->BeforeOpen.Aggiungi([this, g, q, ricerca](TDataSet&) {
        if (*ricerca)
            return;
        // The services' and the instalments' statements are the current patient's, written
        // before the grid adds its order; while the grid runs its own search its statement
        // stands.
        if (q == Principale_Eseguito_Query && dati_)
            dati_->PreparaQueryPrestazioni(*q, Principale_Clienti_EditCodice->text(), DenteFiltro,
                                           SoloCureDaFare);
        if (q == Rate_Query)
            PaginaRate->PreparaQuery();
        g->SQLIniziale = q->SQL;
        g->CaricaAspetto();
    });
    // Pairs with CaricaAspetto above: the look is loaded at each opening and stored at each
    // closing, a change of patient included. Closing a query that is not open stores nothing.
    q->BeforeClose.Aggiungi([g, ricerca](TDataSet& d) {
        if (!*ricerca && d.Aperto() && !g->SospendiSalvaAspetto)
            g->SalvaAspetto();
    });
    g->SetSorgenteDati(q);
    g->TabellaPiccola = true;
    g->DirectoryBin = c->GetV(QStringLiteral("BinDir"));
    g->DirectoryLavoro = c->GetV(QStringLiteral("TabTempDir"));
    g->Ditta = c->Ditta;
    g->AbilitaRicercaCampoCorrente = true;
    g->OnInizioRicerca = [ricerca] { *ricerca = true; };
    g->OnFineRicerca = [ricerca] { *ricerca = false; };
}

// ---- patient list ------------------------------------------------------------------------

void TGestPresForm::CaricaClienti()
{
    // A search emptied by hand shows every patient again, on the patient the card shows (the
    // list, closed while the user typed, stands on none).
    RiapriClienti(Principale_Clienti_EditRicerca->text().isEmpty()
                      ? Principale_Clienti_EditCodice->text()
                      : CodiceClienteCorrente());
}

// Undoes the patient search on Esc. It goes back to the patient noted when the typing began or, if
// none was noted, to the one the card shows, and reads the list again with the search box empty.
void TGestPresForm::AnnullaRicercaClienti()
{
    const QString codice =
        clientePrimaDellaRicerca_.value_or(Principale_Clienti_EditCodice->text());
    clientePrimaDellaRicerca_.reset();
    {
        // The closing of the list and the resets that the textChanged handler would do are done
        // here and in RiapriClienti, so the handler is kept out while the box is emptied.
        const QSignalBlocker blocco(Principale_Clienti_EditRicerca);
        Principale_Clienti_EditRicerca->clear();
    }
    ricercaTuttaSelezionata_ = false;
    // The patient follows the list once, where it stands at the end.
    pazienteInRicerca_ = true;
    RiapriClienti(codice);
}

// Closes and opens the patient list and puts it back on `prima`; the BeforeOpen handlers write the
// statement anew from the search box on the way. A typed search, an emptied one and Esc all end
// here. When `prima` is not among the new rows, the list stays on the row it opened on and the
// card follows that one.
void TGestPresForm::RiapriClienti(const QString& prima)
{
    // This call does the reading a pending timer was waiting for; left running, it would read the
    // list a second time.
    Principale_Clienti_RicercaTimer->stop();
    TDataSet* ds = Principale_Clienti_Grid->SorgenteDati();
    if (!ds)
        return;
    try {
        ds->Chiudi();
        ds->Apri();
    } catch (const db::Error& e) {
        // The hold is lifted on failure too. With the list not open the current code reads as
        // empty, so the card is emptied instead of keeping a patient who is no longer in the list.
        pazienteInRicerca_ = false;
        SeguiClienteCorrente();
        // Run from the search timer: the error is shown here, in the card's words.
        ui::prompts().error(QStringLiteral("Errore nella lettura dei pazienti:") +
                            QLatin1Char('\n') + core::TestoErroreArchivio(e));
        return;
    }
    PosizionaCliente(prima);
    // At the end of a search the patient changes only when the list now stands on another.
    if (pazienteInRicerca_) {
        // Lowered before the call, because SeguiClienteCorrente does nothing while it is up. A
        // search begun on patient 12 that ends on 12 leaves the hidden text as it was and reloads
        // nothing; one that ends on 30 sends the card through a full change of patient.
        pazienteInRicerca_ = false;
        SeguiClienteCorrente();
    }
}

// Ends a grid search on a card opened for one client, putting the list back on ClienteIniziale and
// letting the panels follow. If the rows found do not include him the search is cancelled, and its
// end comes back into this method through OnFineRicerca. tornaAlCliente_ stops the recursion
// there: should the inner call not find him either, it accepts the row the list stands on.
void TGestPresForm::TornaAlCliente()
{
    if (!PosizionaCliente(ClienteIniziale) && !tornaAlCliente_) {
        // The search left him out: it goes, and its end brings the card back here.
        tornaAlCliente_ = true;
        // The guard lowers the flag even if AnnullaRicerca throws; left up, it would keep the next
        // search that misses the client from being cancelled.
        const auto fine = qScopeGuard([this] { tornaAlCliente_ = false; });
        Principale_Clienti_Grid->AnnullaRicerca();
        // The inner call has already lowered pazienteInRicerca_ and updated the hidden code, so
        // nothing is left to do here.
        return;
    }
    pazienteInRicerca_ = false;
    SeguiClienteCorrente();
}

// Passes the list's current patient to the card by writing his code into the hidden field. While
// pazienteInRicerca_ is up nothing passes, so code that lowers the flag must then call this method
// to catch up, as RiapriClienti and TornaAlCliente do.
void TGestPresForm::SeguiClienteCorrente()
{
    if (!pazienteInRicerca_)
        Principale_Clienti_EditCodice->setText(CodiceClienteCorrente());
}

// Puts the list on the row with this code and brings it to the middle of the view. False when the
// list is closed, the code is empty or no row has it; the current row is then not moved by this
// method.
bool TGestPresForm::PosizionaCliente(const QString& codice)
{
    TDataSet* ds = Principale_Clienti_Grid->SorgenteDati();
    if (!ds || !ds->Aperto() || codice.isEmpty())
        return false;
    const int campo = ds->IndiceCampo(QStringLiteral("CODICE"));
    if (campo < 0)
        return false;
    // The rows are read as far as the patient, in batches.
    for (int r = 0; r < ds->NumeroRighe() || ds->AltreDaLeggere(); ++r) {
        // Here r may stand just past the rows read. With 200 rows read and more to come, r = 200
        // asks for up to 1000 more and goes on. A request that brings no rows ends the loop, even
        // if AltreDaLeggere still says there are some.
        if (r >= ds->NumeroRighe() && ds->LeggiAltre(1000) == 0)
            break;
        if (ds->ValoreIn(r, campo).toString() == codice) {
            // selectRow marks the row in the view, while VaiARiga moves the dataset, which is what
            // the panels follow. The scrolling comes last because it uses the view's current
            // index.
            Principale_Clienti_Grid->selectRow(r);
            ds->VaiARiga(r);
            Principale_Clienti_Grid->scrollTo(Principale_Clienti_Grid->currentIndex(),
                                              QAbstractItemView::PositionAtCenter);
            return true;
        }
    }
    return false;
}

// Moves the list to a client chosen by the caller and tells whether he was found. The code is
// stored first because, with the search box empty, the handler that runs after the grid's reads
// ClienteIniziale while the query opens and starts the list at him. A database error is not caught
// here, as it is in RiapriClienti, but goes on to the caller.
bool TGestPresForm::ApriSulCliente(const QString& codice)
{
    ClienteIniziale = codice;
    Principale_Clienti_RicercaTimer->stop();
    TDataSet* ds = Principale_Clienti_Grid->SorgenteDati();
    if (!ds)
        return false;
    // Not back to the row the list stood on: that one is above him, where the list no longer
    // reads.
    ds->Chiudi();
    ds->Apri();
    return PosizionaCliente(codice);
}

// Reads the list and not the hidden field, and the two can differ: while a search has the list
// closed this gives an empty text, and the hidden field still holds the patient shown on the card.
QString TGestPresForm::CodiceClienteCorrente() const
{
    return TestoChiave(Principale_Clienti_Grid->SorgenteDati(), "CODICE");
}

// Asked first by the commands that work on a patient, since without rows CodiceClienteCorrente
// would just hand them an empty code.
bool TGestPresForm::ClientiConRighe() const
{
    TDataSet* ds = Principale_Clienti_Grid->SorgenteDati();
    return ds && ds->Aperto() && !ds->Vuoto();
}

// Takes the colour in Windows order, blue, green, red: 0x00FFFF has red FF, green FF and blue 00,
// which makes yellow.
void TGestPresForm::ColoraPanelAgenda(int coloreWindows)
{
    QPalette p = Principale_PanelButtonAgenda->palette();
    p.setColor(QPalette::Window, ui::colorFromWindows(coloreWindows));
    Principale_PanelButtonAgenda->setPalette(p);
}

// ---- pages -------------------------------------------------------------------------------

void TGestPresForm::SettaPagina(int pagina)
{
    // This method is reached both from the tab bar's signal and by a direct call. In a direct call
    // the bar is moved with its signals blocked, or currentChanged would run the method a second
    // time.
    if (TabSetGestPres->currentIndex() != pagina) {
        TabSetGestPres->blockSignals(true);
        TabSetGestPres->setCurrentIndex(pagina);
        TabSetGestPres->blockSignals(false);
    }
    NotebookGestPres->setCurrentIndex(pagina);
    // Both halves of the first page and the instalments page are switched off before one page is
    // switched on, so the controls of a page that is not shown stay disabled. The second and
    // fourth pages have nothing to enable.
    Principale_Clienti_Abilita(false);
    Principale_Eseguito_Abilita(false);
    PaginaRate->Abilita(false);
    if (pagina == 0) {
        Principale_Clienti_Abilita(true);
        Principale_Eseguito_Abilita(true);
    } else if (pagina == 2) {
        PaginaRate->Abilita(true);
    }
    // A tab walked to with the arrows keeps the keyboard on the bar, so that the next tab is
    // one arrow away; a tab clicked or chosen by a command gives it to the page's list.
    const bool conLeFrecce = TabSetGestPres->hasFocus() && !schedaCliccata_;
    // The click counts for one change only; left up, it would make a later walk with the arrows
    // look like a click and take the keyboard off the bar.
    schedaCliccata_ = false;
    if (!conLeFrecce)
        FuocoSullaScheda();
}

// Gives the keyboard to the page shown: to the patient list on page 0 and to the instalments on
// page 2. Pages 1 and 3 have no list, so a null pointer is passed along with the page itself.
void TGestPresForm::FuocoSullaScheda()
{
    const int pagina = NotebookGestPres->currentIndex();
    QAbstractItemView* lista =
        pagina == 0 ? Principale_Clienti_Grid : (pagina == 2 ? Rate_Grid : nullptr);
    FuocoSullaPagina(TGenerePagina::Lista, NotebookGestPres->currentWidget(), lista);
}

void TGestPresForm::TornaAllaScheda()
{
    TabSetGestPres->setCurrentIndex(0);
    // The change of tab runs SettaPagina, which may leave the keyboard on the bar, and a tab that
    // was already current runs nothing at all. This call brings the focus to the list in both
    // cases.
    FuocoSullaScheda();
}

void TGestPresForm::Principale_Clienti_Abilita(bool abilita)
{
    Principale_Clienti_EditRicerca->setEnabled(abilita);
    Principale_Clienti_ButtonNuovo->setEnabled(abilita);
    Principale_Clienti_Grid->setEnabled(abilita);
    // The rows are drawn by the grid's viewport, so that is the widget asked to repaint.
    Principale_Clienti_Grid->viewport()->update();
    Principale_Clienti_ButtonImmagine->setEnabled(abilita);
}

void TGestPresForm::Principale_Eseguito_Abilita(bool abilita)
{
    Principale_Eseguito_Grid->setEnabled(abilita);
    Principale_Eseguito_Grid->viewport()->update();
    Principale_Eseguito_FrameEdit1->AbilitaControlli(abilita);
}

// ---- patient change and refresh ---------------------------------------------------------

void TGestPresForm::ChiudiPannelli()
{
    // Through the BeforeClose handlers this also stores the look of each grid that was open. The
    // entries are null when the card has no archive.
    for (TDataSetQuery* q : {Principale_Eseguito_Query, Principale_Rate_Query,
                             Principale_Agenda_Query, Principale_Richiami_Query, Rate_Query})
        if (q)
            q->Chiudi();
}

// Opens the panels for the code in the hidden field. PreparaQueryPannelli has to come first,
// because the loop below passes over a query that has no statement yet.
void TGestPresForm::ApriPannelli()
{
    const QString codice = Principale_Clienti_EditCodice->text();
    PreparaQueryPannelli(codice);
    // The statement of the services is written by their BeforeOpen handler, during Apri itself, so
    // it may still be empty here. For that reason this query is opened apart from the loop and its
    // SQL test.
    if (Principale_Eseguito_Query) {
        Principale_Eseguito_Query->Chiudi();
        Principale_Eseguito_Query->Apri();
    }
    for (TDataSetQuery* q :
         {Principale_Rate_Query, Principale_Richiami_Query, Principale_Agenda_Query, Rate_Query}) {
        if (!q || q->SQL.isEmpty())
            continue;
        q->Chiudi();
        if (q == Principale_Agenda_Query && Principale_Agenda_Transaction) {
            // Between closing and opening, the agenda's transaction is ended and started again, so
            // that the new reading includes the appointments committed since the last one.
            if (Principale_Agenda_Transaction->active())
                Principale_Agenda_Transaction->commit();
            Principale_Agenda_Transaction->start();
        }
        q->Apri();
    }
}

// First half of a change of patient, done at once: whatever belongs to the previous patient is
// cleared, so that his data never stand under the new name while the timers run. The second half
// is the work of the two timer slots started at the end.
void TGestPresForm::Principale_Clienti_EditCodiceChange()
{
    Principale_Clienti_CodiceTimer->stop();
    Principale_Clienti_CodiceTimer2->stop();
    // This also lowers SoloCureDaFare. Together with the two tooth fields cleared below, it keeps
    // the filters of one patient from reaching the next.
    NascondiPulsanteCure();
    ChiudiPannelli();
    Principale_Clienti_Image_Reset();
    Grafica_Reset();
    DenteSelezionato.clear();
    DenteFiltro.clear();
    Principale_Clienti_MemoNote->clear();
    const QString ragsoc = TestoChiave(Principale_Clienti_Grid->SorgenteDati(), "RAGSOC");
    Principale_Eseguito_Label->setText(ragsoc.isEmpty()
                                           ? QStringLiteral("Prestazioni:")
                                           : QStringLiteral("Prestazioni del paziente ") + ragsoc +
                                                 QStringLiteral(":"));
    // Draws the new name now, without waiting for the event loop's next pass.
    Principale_Eseguito_Label->repaint();
    // False only blanks the four fields; the amounts are worked out later, in
    // Principale_Clienti_CodiceTimerTimer.
    Principale_AggiornaTotali(false);
    Principale_Clienti_CodiceTimer->start();
    Principale_Clienti_CodiceTimer2->start();
}

// Second half of a change of patient: reads the notes, the services still to perform, the panels,
// the chart and the totals for the code in the hidden field. The refresh command calls it directly
// as well.
void TGestPresForm::Principale_Clienti_CodiceTimerTimer()
{
    // On a direct call the timer may still be running, and without this stop it would load the
    // same patient a second time.
    Principale_Clienti_CodiceTimer->stop();
    const QString codice = Principale_Clienti_EditCodice->text();
    // No patient (the list is closed while the user types, or empty): the panels stay empty,
    // and nothing is asked of the archive.
    if (!dati_ || codice.isEmpty())
        return;
    ++RicarichePaziente;
    // The patient's own row, read by its key: the list holds only what it shows.
    const QVariantMap paziente = dati_->Paziente(codice);
    Principale_Clienti_MemoNote->setPlainText(paziente.value(QStringLiteral("NOTE")).toString());
    if (VerificaCureDaFare(codice))
        MostraPulsanteCure();
    ApriPannelli();
    Grafica_Carica(DenteSelezionato);
    Principale_AggiornaTotali(true);
}

void TGestPresForm::Principale_Clienti_CodiceTimer2Timer()
{
    Principale_Clienti_CodiceTimer2->stop();
    // The switch button may have turned TipoImmagine the other way for the previous patient. The
    // radio buttons hold the lasting choice and decide again here; the button's caption changes
    // only when the two disagreed.
    const int scelta = Principale_Clienti_RadioQR->isChecked() ? 1 : 0;
    if (scelta != TipoImmagine) {
        TipoImmagine = scelta;
        Update_Principale_Clienti_SwitchImage();
    }
    Principale_Clienti_CaricaImmagine();
}

// Reads the whole card again and returns to the same patient, service and instalment. The three
// keys are taken first, because closing the datasets loses their current rows. A key that was
// empty, or is no longer found, leaves its list where it opened.
void TGestPresForm::Principale_ButtonRefreshClick()
{
    TTabXForm* c = Contesto();
    if (!c || !dati_)
        return;
    const QString codice = CodiceClienteCorrente();
    const QString idPrestazione = TestoChiave(Principale_Eseguito_Query, "ID");
    const QString idRata = TestoChiave(Rate_Query, "ID");
    // A new snapshot of the main transaction: the card sees what was committed until now.
    ChiudiPannelli();
    // The panels that read in this transaction were closed just above, before it ends. The test on
    // active() covers the case where it has not been started.
    if (c->IBTransaction1.active())
        c->IBTransaction1.commit();
    c->IBTransaction1.start();
    if (TDataSet* ds = Principale_Clienti_Grid->SorgenteDati()) {
        ds->Chiudi();
        ds->Apri();
        if (!codice.isEmpty())
            PosizionaCliente(codice);
    }
    // Closing and opening the list may have passed the hidden code through an empty text and back,
    // leaving both timers running. Calling the two slots directly stops the timers and loads
    // everything now, so that the two Trova calls below find their queries already open.
    Principale_Clienti_CodiceTimerTimer();
    Principale_Clienti_CodiceTimer2Timer();
    Trova(Principale_Eseguito_Query, "ID", idPrestazione);
    Trova(Rate_Query, "ID", idRata);
}

void TGestPresForm::Principale_ButtonRateClick()
{
    if (!ClientiConRighe()) {
        ui::prompts().warning(kNessunPaziente);
        return;
    }
    // Moving the tab is enough: currentChanged runs SettaPagina, which shows the instalments page
    // and enables it.
    TabSetGestPres->setCurrentIndex(2);
}

// ---- services panel ----------------------------------------------------------------------

bool TGestPresForm::VerificaCureDaFare(const QString& paziente)
{
    // Without an archive dati_ is null and the answer is no, so the button stays hidden.
    return dati_ && dati_->VerificaCureDaFare(paziente);
}

// Shows the button in its starting state. Its text names what the next click will do and not what
// the list shows now, so this state goes with SoloCureDaFare being false.
void TGestPresForm::MostraPulsanteCure()
{
    Principale_ButtonCure->setText(QStringLiteral("Cure da fare"));
    Principale_ButtonCure->setStyleSheet(QStringLiteral("color: red;"));
    Principale_ShapeCure->setVisible(true);
}

// The restriction goes away together with the button; otherwise the next patient's list would open
// showing only the services still to perform.
void TGestPresForm::NascondiPulsanteCure()
{
    SoloCureDaFare = false;
    Principale_ShapeCure->setVisible(false);
}

void TGestPresForm::Principale_ButtonCureClick()
{
    // Changed before Riapri, because the services' statement is written from this flag when the
    // query opens. Red "Cure da fare" offers the restriction, green "Tutte le cure" offers the way
    // back.
    SoloCureDaFare = !SoloCureDaFare;
    Principale_ButtonCure->setText(SoloCureDaFare ? QStringLiteral("Tutte le cure")
                                                  : QStringLiteral("Cure da fare"));
    Principale_ButtonCure->setStyleSheet(SoloCureDaFare ? QStringLiteral("color: green;")
                                                        : QStringLiteral("color: red;"));
    // The ID of the current service is read while the query is still open and handed to Riapri.
    PannelloPrestazioni->Riapri(TestoChiave(Principale_Eseguito_Query, "ID"));
}

void TGestPresForm::Principale_Eseguito_ButtonMostraTuttoClick()
{
    // Lifts two separate restrictions, the tooth chosen by a double click on the chart and the
    // services still to perform. The button goes back to red only if the second was on.
    // DenteSelezionato is left alone, so the chart keeps its selected tooth.
    DenteFiltro.clear();
    if (SoloCureDaFare) {
        SoloCureDaFare = false;
        MostraPulsanteCure();
    }
    PannelloPrestazioni->Riapri(TestoChiave(Principale_Eseguito_Query, "ID"));
}

// Background of a patient's row: grey when he is classified as PERSO and the setting asks for it.
// An invalid QColor stands for no colour of its own, which is also the answer for a closed or
// empty list.
QColor TGestPresForm::ColoreRigaCliente(int riga) const
{
    TDataSet* ds = Principale_Clienti_Grid->SorgenteDati();
    if (!PazientiPersiAbilitato || !ds || !ds->Aperto() || ds->Vuoto())
        return QColor();
    const int campo = ds->IndiceCampo(QStringLiteral("CLASSIFICAZIONE2"));
    // Blanks around the stored value are ignored, so a padded "PERSO " still matches; a different
    // case does not.
    if (campo < 0 || ds->ValoreIn(riga, campo).toString().trimmed() != QStringLiteral("PERSO"))
        return QColor();
    return ui::colorFromWindows(0xDDDDDD);
}

// Only the cells of the service's code and name take a colour. The column number is first checked
// against the query's fields, then turned into a field name, so the rule holds wherever those two
// fields stand in the query.
QColor TGestPresForm::ColoreCellaPrestazione(int riga, int colonna) const
{
    TDataSetQuery* q = Principale_Eseguito_Query;
    if (!q || !q->Aperto() || q->Vuoto() || colonna < 0 || colonna >= q->NumeroCampi())
        return QColor();
    const QString nome = q->NomeCampo(colonna).toUpper();
    if (nome != QStringLiteral("CODICEPRESTAZIONE") && nome != QStringLiteral("NOMEPRESTAZIONE"))
        return QColor();
    bool ok = false;
    // A null score, or one that is not a whole number, counts as 0 and gives no colour.
    int punti =
        q->ValoreIn(riga, q->IndiceCampo(QStringLiteral("PUNTEGGIO"))).toString().toInt(&ok);
    if (!ok)
        punti = 0;
    // The thresholds are tested from the highest down, and this order matters: 300 gives green,
    // 250 fails the first test and gives orange, 120 gives yellow and 99 nothing. With the lowest
    // test first, every score from 100 up would be yellow.
    if (punti >= 300)
        return ui::colorFromWindows(0x00FF00);
    if (punti >= 200)
        return ui::colorFromWindows(0x0080FF);
    if (punti >= 100)
        return ui::colorFromWindows(0x00FFFF);
    return QColor();
}

// ---- places of the panels that come with their own parts ------------------------------

bool TGestPresForm::ApriAnagraficaClienti(const QString& codice, QString& ragioneSociale)
{
    // The register belongs to this method and is destroyed on return, so the name is copied out of
    // its current row before that.
    std::unique_ptr<clients::TClientiForm> registro(
        clients::TClientiForm::CreaConParametri(this, CellaContesto));
    registro->SettaPerModalitaEsterna(codice);
    // An empty code asks for a new client: the register's own button for that is pressed from
    // here, before the window is shown.
    if (codice.isEmpty())
        registro->FrameClientiPagina1Edit1_1->ButtonNuovo->click();
    core::MostraEAttendiChiusura(registro.get());
    // On any other result ragioneSociale keeps the value the caller gave it.
    if (registro->Risultato() != clients::TClientiForm::TRisultato::Ok)
        return false;
    ragioneSociale = registro->RigaCorrente().value(QStringLiteral("RAGSOC")).toString();
    return true;
}

// Draws the patient's chart with `dente` as the selected tooth, in an image as large as the widget
// is now. The services are read again at each call, so a click on a tooth and a change of size
// both query the archive. Without a patient or an archive the blank chart left by Grafica_Reset
// stays.
void TGestPresForm::Grafica_Carica(const QString& dente)
{
    Grafica_Reset();
    const QString paziente = Principale_Clienti_EditCodice->text();
    if (!pannelli_ || paziente.isEmpty())
        return;
    QImage immagine(Principale_Grafica_Image->size(), QImage::Format_RGB32);
    // A widget with no width or no height gives a null image, which cannot be painted on.
    if (immagine.isNull())
        return;
    DisegnaGraficaScheda(immagine, pannelli_->ServiziGrafica(paziente), dente);
    Principale_Grafica_Image->setPixmap(QPixmap::fromImage(immagine));
}

void TGestPresForm::Grafica_Reset()
{
    // A side of 0 would make the image null, so each side is raised to at least 1: a size of 349
    // by 0 becomes 349 by 1.
    QImage vuota(Principale_Grafica_Image->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    vuota.fill(palette().color(QPalette::Button));
    Principale_Grafica_Image->setPixmap(QPixmap::fromImage(vuota));
}

// Works from the widget's present width and height, the same size the chart was drawn at, so that
// the point falls on the tooth the user sees.
QString TGestPresForm::Grafica_DenteSelezionato(int x, int y) const
{
    return DenteInPunto(Principale_Grafica_Image->width(), Principale_Grafica_Image->height(), x,
                        y);
}

// A single click only selects the tooth and draws the chart again; the list of services is
// restricted by the double click.
void TGestPresForm::Principale_Grafica_ImageClick()
{
    DenteSelezionato = Grafica_DenteSelezionato(ClickX, ClickY);
    Grafica_Carica(DenteSelezionato);
}

void TGestPresForm::Principale_Grafica_ImageDblClick()
{
    // A click between teeth leaves no tooth, and no restriction.
    DenteFiltro = DenteSelezionato;
    // During an edit the filter is noted but the list is left alone, since reopening it would take
    // away the row being edited. The filter then applies the next time the query opens.
    if (Principale_Eseguito_Query && !PannelloPrestazioni->InModifica()) {
        Principale_Eseguito_Query->Chiudi();
        Principale_Eseguito_Query->Apri();
    }
}

void TGestPresForm::Principale_AggiornaTotali(bool calcola)
{
    for (QLineEdit* l : Principale_Totali)
        l->clear();
    const QString paziente = Principale_Clienti_EditCodice->text();
    if (!calcola || !pannelli_ || paziente.isEmpty())
        return;
    const TTotaliPaziente t = pannelli_->Totali(paziente);
    // The values follow the order of the fields built in CostruisciPagina0. The amounts are whole
    // hundredths and become decimal only to be shown: 123456 is formatted as 1234.56.
    const qint64 valori[4] = {t.Prestazioni, t.Eseguito, t.Incassato, t.Saldo()};
    for (int i = 0; i < 4; ++i)
        Principale_Totali[i]->setText(
            FormattaNumero(static_cast<double>(valori[i]) / 100.0, QStringLiteral(",0.00")));
}

// Shows the QR code of the patient's code or his main picture, fitted into the panel. The old
// picture is removed first, so each early return, whether for no patient, pictures switched off,
// no file or a file that cannot be read, leaves an empty panel and not the picture of somebody
// else.
void TGestPresForm::Principale_Clienti_CaricaImmagine()
{
    Principale_Clienti_Image_Reset();
    if (!ClientiConRighe() || !RXAbilitato)
        return;
    const QSize area = Principale_Clienti_Image->size();
    QImage immagine;
    if (TipoImmagine == 1) {
        immagine = CreaBitmapQRCode(CodiceClienteCorrente(), 10);
    } else {
        TTabXForm* c = Contesto();
        const QString master =
            c ? FileMasterPaziente(c->GetV(QStringLiteral("PercorsoImm")),
                                   TestoChiave(Principale_Clienti_Grid->SorgenteDati(), "RAGSOC"))
              : QString();
        if (master.isEmpty() || !QFileInfo(master).isFile())
            return;
        QImageReader lettore(master);
        // Has the reader apply the orientation recorded in the file; without it, a photograph
        // taken with the camera turned would appear on its side.
        lettore.setAutoTransform(true);
        immagine = lettore.read();
    }
    if (immagine.isNull() || area.isEmpty())
        return;
    // The proportions are kept and the picture fills only one side: 800 by 600 in an area of 200
    // by 200 becomes 200 by 150.
    Principale_Clienti_Image->setPixmap(
        QPixmap::fromImage(immagine.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TGestPresForm::Principale_Clienti_Image_Reset()
{
    Principale_Clienti_Image->clear();
}

// Writes the statements of three panels of the first page. Those of the services and of the
// instalments page are written by the BeforeOpen handler set in CollegaGriglia.
void TGestPresForm::PreparaQueryPannelli(const QString& paziente)
{
    if (Principale_Rate_Query)
        TDatiPannelli::PreparaQueryRate(*Principale_Rate_Query, paziente);
    if (Principale_Richiami_Query)
        TDatiPannelli::PreparaQueryRichiami(*Principale_Richiami_Query, paziente);
    if (Principale_Agenda_Query)
        TDatiPannelli::PreparaQueryAgenda(*Principale_Agenda_Query, paziente);
}

// ---- side panels and commands -------------------------------------------------------------

void TGestPresForm::Principale_ApriAgenda(const QString& data, const QString& professionista,
                                          const QString& ora)
{
    TTabXForm* c = Contesto();
    {
        // The library object lives only in this block, which ends after the agenda has been
        // closed; the reading of the appointments below no longer needs it.
        os::Library agenda(QStringLiteral("KestrumF"));
        const QString file = QFileInfo(agenda.path()).fileName();
        if (!agenda.load()) {
            ui::prompts().warning(QStringLiteral("Attenzione: file \"%1\" mancante").arg(file));
            return;
        }
        // The cast is not checked by anything: the function type must agree with what the library
        // exports, in arguments and calling convention. The UTF-8 buffers passed to it are
        // temporaries that last until the call returns, so the pointers are good only during the
        // call.
        auto entrata =
            reinterpret_cast<ShowModalAgendaFormXFn>(agenda.function("ShowModalAgendaFormX"));
        if (!entrata)
            ui::prompts().warning(QStringLiteral("Attenzione: funzione \"ShowModalAgendaFormX\" "
                                                 "non trovata nel file \"%1\"")
                                      .arg(file));
        else
            entrata(c ? c->GetNumUser() : 0, data.toUtf8().constData(),
                    professionista.toUtf8().constData(), ora.toUtf8().constData());
    }
    // The appointments as they are now, whatever the agenda did.
    TDataSetQuery* q = Principale_Agenda_Query;
    if (!q || q->SQL.isEmpty())
        return;
    q->Chiudi();
    // Only the agenda's transaction is renewed, as in ApriPannelli; the other panels keep the rows
    // they have already read.
    if (Principale_Agenda_Transaction) {
        if (Principale_Agenda_Transaction->active())
            Principale_Agenda_Transaction->commit();
        Principale_Agenda_Transaction->start();
    }
    q->Apri();
}

void TGestPresForm::Principale_ButtonAgendaClick()
{
    // On a card opened for one client the button closes the card and does not open the agenda.
    // close() still goes through PuoChiudere, so an edit in progress keeps the card open.
    if (ModalitaCliente) {
        close();
        return;
    }
    Principale_ApriAgenda(QString(), QString(), QString());
}

void TGestPresForm::Principale_Agenda_GridDblClick()
{
    if (ModalitaCliente) {
        ui::prompts().warning(QStringLiteral(
            "Questa funzione è disponibile solo quando la finestra Scheda pazienti viene aperta "
            "dal menu principale"));
        return;
    }
    TDataSetQuery* q = Principale_Agenda_Query;
    if (!q || !q->Aperto() || q->Fine())
        return;
    // A field that the query does not have gives an empty text; the others are turned into text
    // according to their own field.
    auto testo = [q](const char* campo) {
        const int i = q->IndiceCampo(QLatin1String(campo));
        return i < 0 ? QString() : TestoValore(q->Valore(i), q->Campo(i));
    };
    Principale_ApriAgenda(testo("DATA"), testo("CODICEPROFESSIONISTA"), testo("ORA"));
}

void TGestPresForm::Principale_ButtonPreventiviClick()
{
    // Without an archive pannelli_ is null, and the user gets the same warning as when no patient
    // is selected.
    if (!ClientiConRighe() || !pannelli_) {
        ui::prompts().warning(kNessunPaziente);
        return;
    }
    const QString codice = CodiceClienteCorrente();
    if (!documents::ApriPreventiviCliente(this, *Contesto(), codice,
                                          pannelli_->UltimoPreventivo(codice)))
        return;
    // A quote accepted there may have added services to perform.
    Principale_ButtonRefreshClick();
}

void TGestPresForm::Principale_ButtonCicliDiCuraClick()
{
    if (!ClientiConRighe()) {
        ui::prompts().warning(kNessunPaziente);
        return;
    }
    // The dialog is modal and lives on the stack, so it ends with this method. The card is not
    // read again afterwards.
    TVisCicliForm f(this, DataModule(), CodiceClienteCorrente());
    f.exec();
}

void TGestPresForm::Principale_ButtonStampaClick()
{
    if (!ClientiConRighe()) {
        ui::prompts().warning(kNessunPaziente);
        return;
    }
    TStSchePaForm f(this, CodiceClienteCorrente(), DataModule());
    f.exec();
}

// ---- picture and external programs --------------------------------------------------------

void TGestPresForm::Principale_Clienti_AbilitaRX(bool abilita)
{
    RXAbilitato = abilita;
    // The caption tells what a click will do: "No RX" while pictures are shown, "Si RX" while they
    // are not.
    Principale_Clienti_ButtonAbilitaRX->setText(abilita ? QStringLiteral("No RX")
                                                        : QStringLiteral("Si RX"));
    Principale_Clienti_CaricaImmagine();
}

void TGestPresForm::Principale_Clienti_ButtonAbilitaRXClick()
{
    const bool abilita = !RXAbilitato;
    // Stored under the same key the constructor reads, so the choice is found again when a card is
    // next opened. Without a context it holds for this window only.
    if (TTabXForm* c = Contesto())
        c->SettaValoreTabX(QStringLiteral("AbilitaRX"),
                           abilita ? QStringLiteral("1") : QStringLiteral("0"), true);
    Principale_Clienti_AbilitaRX(abilita);
}

void TGestPresForm::Principale_Clienti_RadioClick()
{
    // Unlike the switch button, the radio buttons set the choice that also holds for the next
    // patients and is saved on closing.
    TipoImmagine = Principale_Clienti_RadioQR->isChecked() ? 1 : 0;
    Update_Principale_Clienti_SwitchImage();
    Principale_Clienti_CaricaImmagine();
}

void TGestPresForm::Principale_Clienti_ButtonSwitchImageClick()
{
    // Only what is shown now: the next patient follows the radio buttons again.
    TipoImmagine = TipoImmagine == 1 ? 0 : 1;
    Update_Principale_Clienti_SwitchImage();
    Principale_Clienti_CaricaImmagine();
}

void TGestPresForm::Update_Principale_Clienti_SwitchImage()
{
    // Names the other kind, the one a click would bring: "Image" while the QR code is shown and
    // "QR" while the picture is.
    Principale_Clienti_ButtonSwitchImage->setText(TipoImmagine == 1 ? QStringLiteral("Image")
                                                                    : QStringLiteral("QR"));
}

// Name of the current patient for the picture commands, or an empty text once the user has been
// told why. Callers therefore return on an empty result without a message of their own. The name
// is trimmed only for the test and is returned as stored.
QString TGestPresForm::NominativoPazienteScelto()
{
    if (!ClientiConRighe()) {
        ui::prompts().warning(QStringLiteral("Non è stato selezionato nessun paziente"));
        return {};
    }
    const QString ragsoc = TestoChiave(Principale_Clienti_Grid->SorgenteDati(), "RAGSOC");
    if (ragsoc.trimmed().isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("Il paziente selezionato non ha il nominativo inserito"));
        return {};
    }
    return ragsoc;
}

void TGestPresForm::Principale_Clienti_ButtonImmagineClick()
{
    const QString ragsoc = NominativoPazienteScelto();
    if (ragsoc.isEmpty())
        return;
    TTabXForm* c = Contesto();
    const QString base = c ? c->GetV(QStringLiteral("PercorsoImm")) : QString();
    if (base.trimmed().isEmpty()) {
        ui::prompts().warning(QStringLiteral("Manca l'impostazione del percorso immagini"));
        return;
    }
    // The converted path serves only for this test; CartellaImmaginiPaziente receives the setting
    // as it was stored.
    if (!QFileInfo(os::nativePath(base)).isDir()) {
        ui::prompts().warning(
            QStringLiteral("Il percorso immagini impostato non è stato trovato"));
        return;
    }
    const QString cartella = CartellaImmaginiPaziente(base, ragsoc);
    if (cartella.isEmpty()) {
        ui::prompts().warning(QStringLiteral(
            "Attenzione: il nominativo del paziente contiene caratteri che non possono far parte "
            "del nome di una cartella (\"..\", \"/\", \"\\\", \":\"): la cartella delle "
            "immagini non viene aperta."));
        return;
    }
    // The patient's folder is made the first time it is asked for. mkdir creates one level and no
    // missing parents, which is enough because the base folder has just been found to exist.
    if (!QFileInfo(cartella).isDir() && !QDir().mkdir(cartella)) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: impossibile creare la cartella \"%1\"").arg(cartella));
        return;
    }
    os::desktop().openPath(cartella);
}

void TGestPresForm::Principale_Clienti_ImageDblClick()
{
    const QString ragsoc = NominativoPazienteScelto();
    if (ragsoc.isEmpty())
        return;
    TTabXForm* c = Contesto();
    const QString master =
        c ? FileMasterPaziente(c->GetV(QStringLiteral("PercorsoImm")), ragsoc) : QString();
    // Without a main picture on disk the double click opens the patient's folder instead. That
    // command checks the name and the path again and gives its own warnings, so none is needed
    // here.
    if (!master.isEmpty() && QFileInfo(master).isFile())
        os::desktop().openPath(master);
    else
        Principale_Clienti_ButtonImmagineClick();
}

void TGestPresForm::Principale_Clienti_ButtonProgrammaRXClick()
{
    TTabXForm* c = Contesto();
    const QString programma = c ? c->ValoreTabX(QStringLiteral("ExeRX")) : QString();
    if (programma.trimmed().isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("Manca l'impostazione del file eseguibile del programma"));
        return;
    }
    // Converted once and used for both the check and the start, so the file tested is the file
    // that is run.
    const QString percorso = os::nativePath(programma);
    if (!QFileInfo(percorso).isFile()) {
        ui::prompts().warning(
            QStringLiteral("Il file eseguibile impostato per il programma non è stato trovato"));
        return;
    }
    // Nothing of the patient is passed.
    os::desktop().startProgram(percorso, {});
}

void TGestPresForm::ButtonOstPhotoClick()
{
    if (!ClientiConRighe()) {
        ui::prompts().warning(QStringLiteral("Non è stato selezionato nessun paziente"));
        return;
    }
    TTabXForm* c = Contesto();
    if (!c)
        return;
    // The dialog borrows the context's open database through a pointer, which stays valid because
    // the dialog ends with this method.
    TOstPhotoDlg dlg;
    dlg.Database = &c->IBDatabase1;
    dlg.Operatore = c->GetNumUser();
    dlg.Ditta = c->Ditta;
    dlg.CodiceItem = CodiceClienteCorrente();
    // Only ErroreUtente is shown here, with its text read as UTF-8; any other exception goes on to
    // the caller.
    try {
        dlg.ApriVisualizzatore();
    } catch (const ErroreUtente& e) {
        ui::prompts().error(QString::fromUtf8(e.what()));
    }
}

// ---- keys, size, close ------------------------------------------------------------------

void TGestPresForm::keyPressEvent(QKeyEvent* e)
{
    // Esc in the patient search with text in it takes the search back; a second Esc is the
    // page's.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier &&
        Principale_Clienti_EditRicerca->hasFocus() &&
        !Principale_Clienti_EditRicerca->text().isEmpty()) {
        // Accepted, so that this Esc goes no further and does not also act on the window; with the
        // box now empty, the next one is not caught here.
        e->accept();
        AnnullaRicercaClienti();
        return;
    }
    // F5, F6, F8 and F9 reach the commands of the grid that has the focus.
    if (e->modifiers() == Qt::NoModifier)
        for (TQorGrid* g :
             {Principale_Clienti_Grid, Principale_Eseguito_Grid, Principale_Rate_Grid,
              Principale_Agenda_Grid, Principale_Richiami_Grid, Rate_Grid})
            if (g->hasFocus() && g->TastoFunzione(e->key()))
                return;
    // Also reached when a grid has the focus but TastoFunzione does not take the key.
    TFinestraModulo::keyPressEvent(e);
}

void TGestPresForm::resizeEvent(QResizeEvent* e)
{
    TFinestraModulo::resizeEvent(e);
    // The chart is an image made for one size, so it is drawn again at the new one and not
    // stretched.
    Grafica_Carica(DenteSelezionato);
}

// Drops the edits in progress through the same commands as the cancel buttons, first on the
// services panel and then on the instalments page. Once those have ended the edits, PuoChiudere no
// longer refuses the close.
void TGestPresForm::AbbandonaModifiche()
{
    if (PannelloPrestazioni->InModifica())
        PannelloPrestazioni->ButtonAnnullaClick();
    if (PaginaRate->InModifica())
        PaginaRate->ButtonAnnullaClick();
}

// Stands between an unfinished edit and AllaChiusura, which deletes the queries that both the
// services panel and the instalments page work on.
bool TGestPresForm::PuoChiudere()
{
    if (PannelloPrestazioni->InModifica() || PaginaRate->InModifica()) {
        ui::prompts().warning(
            QStringLiteral("Memorizzare o annullare le modifiche in corso prima di chiudere la "
                           "finestra"));
        return false;
    }
    return true;
}

// Detaches the card from what it reads and borrows, and the order matters: first the timers, then
// the card's own queries, the two page objects, dati_ and the agenda's transaction, and last the
// patient list, whose query is not the card's to delete.
void TGestPresForm::ScollegaClienti()
{
    // A timer that fired after this point would run its slot on queries that no longer exist.
    Principale_Clienti_CodiceTimer->stop();
    Principale_Clienti_CodiceTimer2->stop();
    Principale_Clienti_RicercaTimer->stop();
    // The card's own queries go with the call's objects they read through.
    for (TDataSetQuery** q : {&Principale_Eseguito_Query, &Principale_Rate_Query,
                              &Principale_Agenda_Query, &Principale_Richiami_Query, &Rate_Query}) {
        if (!*q)
            continue;
        // An error while closing one query is shown and the loop goes on, so that query and the
        // remaining ones are still deleted.
        try {
            (*q)->Chiudi(); // keeps the grid's look
        } catch (const db::Error&) {
            ui::prompts().error(TestoEccezione(std::current_exception()));
        }
        // The loop runs over the addresses of the members, so the members themselves become null
        // and a second run passes over them.
        delete *q;
        *q = nullptr;
    }
    PannelloPrestazioni->Scollega();
    PaginaRate->Scollega();
    dati_.reset();
    // Can go only now that Principale_Agenda_Query, which reads in it, has been deleted.
    Principale_Agenda_Transaction.reset();
    TDataSet* ds = Principale_Clienti_Grid->SorgenteDati();
    if (!ds)
        return;
    // Cut before the list is closed, or its signals would pass an empty code to the hidden field
    // and start a change of patient with the queries already gone. The BeforeOpen and BeforeClose
    // handlers are not Qt connections and stay in place for the moment.
    disconnect(ds, nullptr, this, nullptr);
    if (ds->Aperto()) {
        try {
            ds->Chiudi(); // keeps the list's look
        } catch (const db::Error&) {
            ui::prompts().error(TestoEccezione(std::current_exception()));
        }
    }
    // The query belongs to the data module, which may outlive this window (a lent module, or
    // the call's objects freed after the window): it keeps none of the window's handlers.
    Principale_Clienti_Grid->Scollega();
    // The positions are those given in the constructor: 0 and 2 were added to BeforeOpen, 1 to
    // BeforeClose. They are removed after Chiudi, which still needs the handler at 1 to store the
    // list's look.
    ds->BeforeOpen.Togli(lavoriClienti_[0]);
    ds->BeforeClose.Togli(lavoriClienti_[1]);
    ds->BeforeOpen.Togli(lavoriClienti_[2]);
    lavoriClienti_ = {};
}

// Saves the choice of the radio buttons and not TipoImmagine, so a passing change made with the
// switch button is not remembered. The detaching follows, while the context and the data module
// still exist, because the base class lets them go after this method.
void TGestPresForm::AllaChiusura()
{
    TTabXForm* c = Contesto();
    if (c && c->IBDatabase1.connected()) {
        c->SettaValoreTabX(QStringLiteral("GestPres_RadioImage"),
                           Principale_Clienti_RadioQR->isChecked() ? QStringLiteral("1")
                                                                   : QStringLiteral("0"),
                           true);
    }
    ScollegaClienti();
}

} // namespace services
