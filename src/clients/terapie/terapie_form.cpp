/*
 * Runs the window where an operator keeps clients' therapy plans: a grid of plans, a page to edit
 * one, a search page and a list page with the plan's rows. The constructor builds the frames,
 * hands the list page its callbacks and connects the buttons; the handlers then work on the plan
 * selected in the grid or open in the list. They share the business data module held by uso_, the
 * queries in dati_ and the plan's lock. Work that writes booked rows saves the list first, lets
 * the plan's lock go, writes, and then takes the lock back by reopening or relocking the list.
 */
#include "clients/terapie/terapie_form.h"

#include "clients/clienti/clienti_form.h"
#include "clients/terapie/apertura_terapie.h"
#include "clients/terapie/dati_terapie.h"
#include "clients/terapie/frame_terapie.h"
#include "clients/terapie/frame_terapie_liste_edit.h"
#include "clients/terapie/st_terapie_form.h"
#include "clients/terapie/terapie_app_form.h"
#include "core/lookup/ricerca_qor.h"
#include "core/lookup/richiesta_qor.h"
#include "core/text/date_utente.h"
#include "core/text/stringhe.h"
#include "core/windows/pagina_record.h"
#include "platform/ui/progress.h"
#include "platform/ui/prompts.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>

#include <cmath>

namespace clients {

using core::Collega;

TTerapieForm* TTerapieForm::CreaConDataModule(QWidget* owner,
                                              const core::TUsoDataModuleKestrumF* prestatore)
{
    // The context cell is read into a local before uso is moved. C++ does not fix the order in
    // which call arguments are evaluated, so reading it inside the call could reach a pointer
    // already emptied by the move.
    auto uso = std::make_unique<core::TUsoDataModuleKestrumF>(prestatore);
    core::TCellaContesto* cella = uso->CellaContesto();
    return new TTerapieForm(owner, cella, std::move(uso));
}

void ApriTerapieCliente(QWidget* owner, const core::TUsoDataModuleKestrumF* prestatore,
                        const QString& codiceCliente)
{
    // The smart pointer deletes the window when the function returns, although it also has a Qt
    // parent; a deleted child leaves its parent's list, so it is not freed twice. The restriction
    // to the client is set before the window is shown.
    std::unique_ptr<TTerapieForm> terapie(TTerapieForm::CreaConDataModule(owner, prestatore));
    terapie->SettaPerConsEstCli(codiceCliente);
    core::MostraEAttendiChiusura(terapie.get());
}

// The base class gets the raw context cell, while uso_ takes ownership of the data module the
// window works with. Base classes are built first, so uso_ is not yet set while the base
// constructor runs.
TTerapieForm::TTerapieForm(QWidget* owner, core::TCellaContesto* cella,
                           std::unique_ptr<core::TUsoDataModuleKestrumF> uso)
    : TFinestraRecordFrame(owner, cella, kCodiceProgetto, kSituazioneFinestra),
      uso_(std::move(uso))
{
    setObjectName(QStringLiteral("TerapieForm"));
    Notebook->setObjectName(QStringLiteral("NotebookTerapie"));
    NotebookEdit->setObjectName(QStringLiteral("NotebookTerapieEdit"));
    PanelGridPrincipale->setObjectName(QStringLiteral("PanelTerapieGridPagina1"));
    PanelGridRicerche->setObjectName(QStringLiteral("PanelTerapieGridRicerche"));
    // The business data module's locks warn by themselves.
    Messaggi.Occupato.clear();

    // Both pointers may be null. The widgets are still built and connected in that case, the title
    // just has empty names, and the check after resize() stops before anything that needs the
    // archive.
    core::TTabXForm* c = Contesto();
    core::TDataModuleKestrumF* dm = DataModuleKestrumF();
    setWindowTitle(QStringLiteral("Gestione terapie - Utente: ") +
                   (c ? c->GetNomeUser() : QString()) + QStringLiteral(" - Ditta: ") +
                   (c ? c->Ditta : QString()));
    // Without a context dati_ stays null, which is why CheckCollegamentoFt tests it before asking
    // for invoices.
    if (c)
        dati_ = std::make_unique<TDatiTerapie>(*c);

    auto* v = FrameTerapieEdit1_1 = new TFrameTerapieEdit1(this);
    auto* e = FrameTerapieEdit2_1 = new TFrameTerapieEdit2(this);
    auto* r = FrameTerapieRicerche1 = new TFrameTerapieRicerche(this);
    MontaFrame(v, e, r);

    // The list page: the row editor above the rows and the button bar.
    auto* l = FrameTerapieListeEdit1 = new TFrameTerapieListeEdit(this);
    // The list page reaches the plan only through these callbacks: locking, existence, the reason
    // for being read-only and the way back to the grid. They capture this, and they look the data
    // module up at each call instead of keeping the pointer found here.
    core::TLegamiLista legami;
    legami.Blocca = [this](const QString& id, bool blocca) {
        core::TDataModuleKestrumF* d = DataModuleKestrumF();
        return d && d->CheckLockTerapie(id, blocca);
    };
    // The plan is read again from the archive; an empty map means that the row is no longer there.
    legami.Esiste = [this](const QString& id) {
        return Motore() && !Motore()->Rileggi(id).isEmpty();
    };
    // An empty string means there is no reason to keep the list read-only. With the invoice link
    // switched off in the settings, CheckCollegamentoFt returns false and this callback gives no
    // reason.
    legami.MotivoSolaLettura = [this](const QString& id) {
        return CheckCollegamentoFt(id) ? QStringLiteral("PIANO TERAPIA COLLEGATO A FATTURA")
                                       : QString();
    };
    legami.Ritorna = [this](const QString& id) {
        SettaPagina(0);
        Riapri(id);
    };
    // Values that belong to one row and must not follow a copy. The three Age_ fields together
    // name an appointment in the diary, so a copied row carrying them would claim the booking of
    // the row it came from.
    legami.CampiNonCopiati = {QStringLiteral("NumeroRiga"), QStringLiteral("Age_IDScheda"),
                              QStringLiteral("Age_Ora"),    QStringLiteral("Age_CodiceStanza"),
                              QStringLiteral("RigaLetta"),  QStringLiteral("DiarioCambiato")};
    // legami is moved into the page here and must not be used afterwards; further callbacks have
    // to be added above this line.
    TerapieListe = new core::TPaginaLista(Notebook, l, std::move(legami));
    TerapieListe->setObjectName(QStringLiteral("TerapieListe"));
    FrameTerapieListeButton1 = TerapieListe->Bottoni;
    FrameTerapieListeButton1->setObjectName(QStringLiteral("FrameTerapieListeButton1"));
    TFrameTerapieListeEdit::DefinisciCampi(TerapieListe->TableLista);
    TerapieListe->TableLista.setObjectName(QStringLiteral("TableLista"));
    TerapieListe->SourceLista->ImpostaColonneVisibili(TFrameTerapieListeEdit::kCampiVisibili);
    // The diary's card of a booked row is the booking's own bookkeeping: not shown.
    TerapieListe->ImpostaAspettoPredefinito({
        {QStringLiteral("NumeroRiga"), QStringLiteral("N."), 3, core::TFormatoColonna::Numero},
        {QStringLiteral("Data"), QStringLiteral("Data"), 10, core::TFormatoColonna::Data},
        {QStringLiteral("Ora"), QStringLiteral("Ora"), 5},
        {QStringLiteral("Professionista"), QStringLiteral("Profess."), 6},
        {QStringLiteral("ProfPers"), QStringLiteral("Descrizione Professionista"), 20},
        {QStringLiteral("Prestazione"), QStringLiteral("Prestazione"), 8},
        {QStringLiteral("DescrPers"), QStringLiteral("Descrizione Prestazione"), 25},
        {QStringLiteral("PrestFis"), QStringLiteral("Prest. Fis."), 2,
         core::TFormatoColonna::Numero},
        {QStringLiteral("Note"), QStringLiteral("Note"), 15},
        {QStringLiteral("PC"), QStringLiteral("PC"), 2},
        {QStringLiteral("ImportoPers"), QStringLiteral("Importo Pers."), 10,
         core::TFormatoColonna::Importo},
        {QStringLiteral("Age_Ora"), QStringLiteral("Ora app."), 5},
        {QStringLiteral("Age_CodiceStanza"), QStringLiteral("Stanza"), 6},
    });
    // A cell typed in the grid is read as the row editor reads it.
    TerapieListe->SourceLista->LeggiTesto = [l](int campo, const QString& testo, bool& ok) {
        return l->LeggiValore(TFrameTerapieListeEdit::Campi.value(campo), testo, ok);
    };
    TerapieListe->SourceLista->MostraValore = [](int campo, const QVariant& v) {
        return TFrameTerapieListeEdit::TestoValore(TFrameTerapieListeEdit::Campi.value(campo), v);
    };
    MontaLista(TerapieListe);
    // Freeing the diary's appointments comes with the booking.
    ButtonLiberaApp = FrameTerapieListeButton1->AggiungiPulsante(
        QStringLiteral("ButtonLiberaApp"), QStringLiteral("Libera appuntamento da age."));
    ButtonLiberaTuttiApp = FrameTerapieListeButton1->AggiungiPulsante(
        QStringLiteral("ButtonLiberaTuttiApp"),
        QStringLiteral("Libera tutti appuntamenti da age."));
    Collega(ButtonLiberaApp, &QPushButton::clicked, this,
            &TTerapieForm::FrameTerapieListeButton1ButtonLiberaAppClick);
    Collega(ButtonLiberaTuttiApp, &QPushButton::clicked, this,
            &TTerapieForm::FrameTerapieListeButton1ButtonLiberaTuttiAppClick);
    Collega(l->ButtonGeneraTerapie, &QPushButton::clicked, this,
            &TTerapieForm::FrameTerapieListeEdit1ButtonGeneraTerapieClick);
    Collega(l->ButtonGeneraVisite, &QPushButton::clicked, this,
            &TTerapieForm::FrameTerapieListeEdit1ButtonGeneraVisiteClick);
    Collega(l->ButtonFissaAppuntamenti, &QPushButton::clicked, this,
            &TTerapieForm::FrameTerapieListeEdit1ButtonFissaAppuntamentiClick);
    PopupLista = new QMenu(this);
    PopupLista->setObjectName(QStringLiteral("PopupLista"));
    QAction* sintesi = PopupLista->addAction(QStringLiteral("Sintesi fisioterapia"));
    sintesi->setObjectName(QStringLiteral("Sintesifisioterapia1"));
    QAction* sintesiIntervallo =
        PopupLista->addAction(QStringLiteral("Sintesi fisioterapia dal ... al ..."));
    sintesiIntervallo->setObjectName(QStringLiteral("Sintesifisioterapiedalal1"));
    Collega(sintesi, &QAction::triggered, this, &TTerapieForm::Sintesifisioterapia1Click);
    Collega(sintesiIntervallo, &QAction::triggered, this,
            &TTerapieForm::Sintesifisioterapiedalal1Click);
    // With this policy Qt shows no menu by itself and emits customContextMenuRequested instead.
    // For a scrolling widget the point comes in viewport coordinates, so the viewport, not the
    // grid, maps it to the screen; otherwise the menu would be off by the size of the headers.
    TerapieListe->GridListe->setContextMenuPolicy(Qt::CustomContextMenu);
    Collega(TerapieListe->GridListe, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) {
                PopupLista->popup(TerapieListe->GridListe->viewport()->mapToGlobal(p));
            });

    using F = TTerapieForm;
    // The five actions go by position: new, edit, delete, store, cancel. Swapping two of them
    // would still compile and would tie a button to the wrong action.
    PaginaRecord()->Collega({[this] { FrameTerapieEdit1_1ButtonNuovoClick(); },
                             [this] { FrameTerapieEdit1_1ButtonEditClick(); },
                             [this] { FrameTerapieEdit1_1ButtonEliminaClick(); },
                             [this] { FrameTerapieEdit2_1ButtonMemorizzaClick(); },
                             [this] { FrameTerapieEdit2_1ButtonAnnullaClick(); }});
    Collega(v->ButtonRicerche, &QPushButton::clicked, this,
            &F::FrameTerapieEdit1_1ButtonRicercheClick);
    Collega(v->ButtonAggiorna, &QPushButton::clicked, this,
            &F::FrameTerapieEdit1_1ButtonAggiornaClick);
    Collega(v->ButtonChiudi, &QPushButton::clicked, this,
            &F::FrameTerapieEdit1_1ButtonChiudiClick);
    Collega(v->ButtonListaTerapie, &QPushButton::clicked, this,
            &F::FrameTerapieEdit1_1ButtonListaTerapieClick);
    Collega(v->ButtonConsultaCliente, &QPushButton::clicked, this,
            &F::FrameTerapieEdit1_1ButtonConsultaClienteClick);
    // The number picks the way Stampa works: 0 opens the print window, 1 prints at once after a
    // question, 2 and 3 open the window for the two extra reports named in the settings.
    Collega(v->ButtonVisualizza, &QPushButton::clicked, this, [this] { Stampa(0); });
    Collega(v->ButtonStampa, &QPushButton::clicked, this, [this] { Stampa(1); });
    Collega(v->ButtonStampa2, &QPushButton::clicked, this, [this] { Stampa(2); });
    Collega(v->ButtonStampa3, &QPushButton::clicked, this, [this] { Stampa(3); });
    Collega(e->ButtonListaTerapie, &QPushButton::clicked, this,
            &F::FrameTerapieEdit2_1ButtonListaTerapieClick);
    Collega(e->ButtonCodiceCliente, &QPushButton::clicked, this,
            &F::FrameTerapieEdit2_1ButtonCodiceClienteClick);
    Collega(e->ButtonEditaCliente, &QPushButton::clicked, this,
            &F::FrameTerapieEdit2_1ButtonEditaClienteClick);
    Collega(r->ButtonAttivaSel, &QPushButton::clicked, this, [this] { AttivaSel(); });
    Collega(r->ButtonAnnullaSel, &QPushButton::clicked, this, [this] { AnnullaSel(); });
    Collega(r->ButtonRitorna, &QPushButton::clicked, this, [this] { Ritorna(); });
    Collega(r->ButtonChiudi, &QPushButton::clicked, this, [this] { ChiudiRicerche(); });

    resize(1000, 700);
    // From here on the context and the data module are needed. Without them the frames are not
    // initialised, no query is opened, and QueryTerapie gets no value here, so methods that can
    // run on such a window must test for it, as SettaPerConsEstCli does with Motore().
    if (!c || !dm)
        return;
    // Only the exact text "1" switches the invoice link on; an empty or different value leaves it
    // off.
    collegamentoFt_ = c->ValoreTabX(QStringLiteral("CollegamentoFtTerapie")) == QLatin1String("1");
    v->Inizializza(dati_.get(), c->ValoreTabX(QStringLiteral("TitoloStampa2Terapie")),
                   c->ValoreTabX(QStringLiteral("TitoloStampa3Terapie")), collegamentoFt_);
    e->Inizializza(dati_.get());
    l->Lega(c, dm, &TerapieListe->TableLista, &TerapieListe->Flag);
    l->Inizializza();
    FrameTerapieListeButton1->Inizializza();
    r->Inizializza();
    // Avvia gets the table, its key and the locking function, and comes before QueryPrincipale()
    // and Griglia() are asked for their objects. The locking function returns false when there is
    // no data module, so a plan counts as not locked rather than as free to change.
    Avvia(
        QStringLiteral("TERAPIE"), QStringLiteral("ID"),
        [this](const QString& id, bool blocca) {
            core::TDataModuleKestrumF* d = DataModuleKestrumF();
            return d && d->CheckLockTerapie(id, blocca);
        },
        kSituazioneGriglia, QStringLiteral("TERAPIE"));
    QueryTerapie = QueryPrincipale();
    GridTerapie = Griglia();
    // The query may be null after Avvia. The connections to MostraCorrente are made only in this
    // block, because that method dereferences QueryTerapie without a test.
    if (QueryTerapie) {
        QueryTerapie->setObjectName(QStringLiteral("QueryTerapie"));
        GridTerapie->setObjectName(QStringLiteral("GridTerapie"));
        GridTerapie->ImpostaAspettoPredefinito({
            {QStringLiteral("NUMERO"), QStringLiteral("Numero"), 5, core::TFormatoColonna::Numero},
            {QStringLiteral("DATA"), QStringLiteral("Data"), 10, core::TFormatoColonna::Data},
            {QStringLiteral("TITOLO"), QStringLiteral("Titolo"), 24},
            {QStringLiteral("CLIENTE"), QStringLiteral("Cliente"), 8},
            {QStringLiteral("RAGSOC"), QStringLiteral("Ragione sociale"), 24},
            {QStringLiteral("DATAINIZIALE"), QStringLiteral("Inizio"), 10,
             core::TFormatoColonna::Data},
            {QStringLiteral("DATAFINALE"), QStringLiteral("Fine"), 10,
             core::TFormatoColonna::Data},
            {QStringLiteral("STATUS"), QStringLiteral("Stato"), 8},
            {QStringLiteral("DIAGNOSI"), QStringLiteral("Diagnosi"), 24},
        });
        Collega(QueryTerapie, &core::TDataSet::CorrenteCambiata, this, &F::MostraCorrente);
        Collega(QueryTerapie, &core::TDataSet::RigheCambiate, this, &F::MostraCorrente);
        // The first call fills the frames with the row that is already current; the signals
        // connected above only report later changes.
        MostraCorrente();
    }
    Inizializzazione();
}

// The body runs while uso_ and the child widgets still exist, since members and the base class are
// destroyed after it. The release needs both. It may come on top of the one in AllaChiusura, so
// Rilascia has to bear being called twice.
TTerapieForm::~TTerapieForm()
{
    // A list left open gives its plan back.
    if (TerapieListe)
        TerapieListe->Rilascia();
}

void TTerapieForm::MostraCorrente()
{
    FrameTerapieEdit1_1->Mostra(*QueryTerapie);
    FrameTerapieRicerche1->Mostra(*QueryTerapie);
}

// Limits the window to one client's plans. The button that consults the client is turned off, and
// both frames are told of the restriction. The filter on CLIENTE is set only when the constructor
// got far enough to have an engine.
void TTerapieForm::SettaPerConsEstCli(const QString& codice)
{
    FrameTerapieEdit1_1->Ristretto = true;
    FrameTerapieEdit2_1->Ristretto = true;
    FrameTerapieEdit1_1->ButtonConsultaCliente->setEnabled(false);
    if (Motore())
        Restringi(QStringLiteral("CLIENTE"), codice);
}

bool TTerapieForm::CheckCollegamentoFt()
{
    return CheckCollegamentoFt(ChiaveGriglia());
}

// Returns false without a query when the setting is off, the key is empty or there are no data.
// Editing and the read-only state of the list rest on this answer; deletion does not, as
// RifiutaElimina counts the invoices directly.
bool TTerapieForm::CheckCollegamentoFt(const QString& id)
{
    if (!collegamentoFt_ || id.isEmpty() || !dati_)
        return false;
    return dati_->FattureCollegate(id) > 0;
}

// The key comes from a generator, apart from the visible plan number. An empty result makes the
// new-plan handler give up without creating a record.
QString TTerapieForm::ChiaveNuova()
{
    return Contesto()->ValoreGeneratore(QStringLiteral("IDTERAPIECOUNTER"));
}

QVariantMap TTerapieForm::ValoriScheletro()
{
    QString numero;
    DataModuleKestrumF()->NumeroTerapia(numero);
    return {{QStringLiteral("DATA"), QDate::currentDate()}, {QStringLiteral("NUMERO"), numero}};
}

void TTerapieForm::FrameTerapieEdit1_1ButtonNuovoClick()
{
    // The number after the highest one committed. When another operator has just taken (or
    // is taking) that number the archive refuses it, and the next free one is tried: the
    // highest committed again, or past the number refused when that is still the highest.
    QString id;
    // The highest number refused so far, 0 at the start. If 00041 is refused this becomes 41; when
    // the next skeleton proposes 00041 again, 41 <= 41 holds and 00042 is tried. If it proposes
    // 00045 instead, that number is kept as it is.
    qlonglong rifiutato = 0;
    for (int tentativo = 0;; ++tentativo) {
        id = ChiaveNuova();
        if (id.isEmpty())
            return;
        QVariantMap valori = ValoriScheletro();
        const qlonglong numero = valori.value(QStringLiteral("NUMERO")).toString().toLongLong();
        // A number that is empty or not numeric converts to 0, so on the first pass 0 <= 0 holds
        // and the plan gets 00001.
        if (numero <= rifiutato) {
            const QString testo = QString::number(rifiutato + 1);
            valori.insert(
                QStringLiteral("NUMERO"),
                testo.rightJustified(std::max<qsizetype>(5, testo.size()), QLatin1Char('0')));
        }
        const core::TEsitoRecord e = Motore()->Nuovo(id, valori);
        if (e == core::TEsitoRecord::Fatto)
            break;
        // Only a refused key is worth another try; other errors end the loop at once. The counter
        // starts at 0, so at most 101 attempts are made, with 20 ms between them, about two
        // seconds of waiting before the error is shown.
        if (!Motore()->ErroreChiaveOccupata() || tentativo >= 100) {
            ui::prompts().error(Messaggi.ErroreNuovo);
            return;
        }
        rifiutato = valori.value(QStringLiteral("NUMERO")).toString().toLongLong();
        QThread::msleep(20);
    }
    // The plan is already in the archive at this point. The edit page is filled from that stored
    // row, and only then does the window switch to insertion mode.
    SettaPerInserimento(id);
    SettaggioInterfaccia(core::TModalitaRecord::Inserimento);
}

void TTerapieForm::SettaPerInserimento(const QString& chiave)
{
    // The row is read back rather than built from the values sent, so the edit page shows what the
    // archive holds. The key is then put in under ID for the frame, whatever the read returned.
    QVariantMap scheletro = Motore()->Rileggi(chiave);
    scheletro.insert(QStringLiteral("ID"), chiave);
    FrameTerapieEdit2_1->SettaPerInserimento(scheletro);
}

void TTerapieForm::SettaPerEditazione(const QVariantMap& riga)
{
    FrameTerapieEdit2_1->SettaPerEditazione(riga);
}

// The frame collects and checks the fields; the callback lends it the client lookup, which needs
// the data module. A false result means the values are not to be stored.
bool TTerapieForm::ValoriDaMemorizzare(QVariantMap& valori)
{
    return FrameTerapieEdit2_1->Valori(valori, [this](const QString& codice) {
        return DataModuleKestrumF()->VerificaEsistenzaCliente(codice);
    });
}

// Returns true to refuse, after telling the operator why. The refusal depends on the invoice
// setting through CheckCollegamentoFt.
bool TTerapieForm::RifiutaEdita(const QString& chiave)
{
    if (!CheckCollegamentoFt(chiave))
        return false;
    ui::prompts().warning(QStringLiteral(
        "Il piano terapia selezionato è collegato ad una fattura: per modificarlo è necessario "
        "effettuare prima la dissociazione (da gestione fatture)"));
    return true;
}

// Returns true to refuse. A plan with rows is stopped first, so with both obstacles the operator
// reads only about the list and meets the invoice warning at the next attempt. The invoice count
// ignores the setting used for editing.
bool TTerapieForm::RifiutaElimina(const QString& chiave)
{
    if (dati_->NumeroRighe(chiave) > 0) {
        ui::prompts().warning(QStringLiteral("La terapia selezionata contiene una lista"));
        return true;
    }
    // An invoice pointing at the plan would be left pointing at nothing.
    if (dati_->FattureCollegate(chiave) > 0) {
        ui::prompts().warning(QStringLiteral(
            "Il piano terapia selezionato è collegato ad una fattura: per eliminarlo è necessario "
            "effettuare prima la dissociazione (da gestione fatture)"));
        return true;
    }
    return false;
}

void TTerapieForm::AbilitaLista(bool abilita)
{
    TerapieListe->AbilitaControlli(abilita);
    // The table carries the same state in its Tag property, 1 when enabled and 0 when not; both
    // have to be changed together.
    TerapieListe->TableLista.setProperty("Tag", abilita ? 1 : 0);
}

// Opens the list of the plan selected in the grid. When Vai fails the page does not change, so the
// operator stays where they were.
void TTerapieForm::VaiAllaListaTerapie()
{
    if (TerapieListe->Vai(ChiaveGriglia()))
        SettaPagina(2);
}

// Fills the list with physiotherapy sessions or with the other visits, then saves it. The plan's
// client and dates come from the stored plan, not from fields on the edit page. The plan needs
// both dates: the first one missing is reported and the work stops there.
void TTerapieForm::Generazione(bool terapie)
{
    const QString cosa =
        terapie ? QStringLiteral("delle terapie") : QStringLiteral("delle altre visite");
    const QString id = TerapieListe->Chiave();
    const QVariantMap piano = Motore()->Rileggi(id);
    for (const auto& [colonna, quale] :
         {std::pair{"DATAINIZIALE", "iniziale"}, std::pair{"DATAFINALE", "finale"}})
        if (piano.value(QLatin1String(colonna)).isNull()) {
            ui::prompts().warning(QStringLiteral("Per effettuare la generazione automatica %1 è "
                                                 "necessario specificare una data %2")
                                      .arg(cosa, QLatin1String(quale)));
            return;
        }
    if (!ui::prompts().yesNo(QStringLiteral("Effettuare la generazione automatica %1?").arg(cosa)))
        return;
    if (TerapieListe->SolaLettura()) {
        ui::prompts().warning(QStringLiteral("Testo in sola lettura"));
        return;
    }
    const QString cliente = piano.value(QStringLiteral("CLIENTE")).toString();
    const QString soloEseguito = piano.value(QStringLiteral("SOLOESEGUITO")).toString();
    const QDate inizio = piano.value(QStringLiteral("DATAINIZIALE")).toDate();
    const QDate fine = piano.value(QStringLiteral("DATAFINALE")).toDate();
    TFrameTerapieListeEdit* l = FrameTerapieListeEdit1;
    const bool fatta = terapie ? l->GeneraTerapie(cliente, soloEseguito, inizio, fine)
                               : l->GeneraVisite(cliente, soloEseguito, inizio, fine);
    if (!fatta)
        return;
    // Pending edits are posted before the flag is read; a value still waiting in the table would
    // not yet show in Modificata. The same order is kept wherever this class reads the flag.
    TerapieListe->TableLista.PostaModifiche();
    if (!TerapieListe->Flag.Modificata) {
        ui::prompts().information(
            QStringLiteral("Nessun nuovo appuntamento da riportare nella lista"));
        return;
    }
    MemorizzazioneLista();
}

// Merges the physiotherapy rows of the open plan, over the whole plan or over a range the operator
// gives. The merge works on the archive by the plan's key, which is why changes in memory are
// saved first.
void TTerapieForm::Sintesi(bool intervallo)
{
    if (FrameTerapieListeEdit1->SolaLettura() || TerapieListe->SolaLettura()) {
        ui::prompts().warning(QStringLiteral("Testo in sola lettura"));
        return;
    }
    TerapieListe->TableLista.PostaModifiche();
    // A list that could not be saved is merged as the archive holds it.
    if (TerapieListe->Flag.Modificata)
        MemorizzazioneLista();
    const QString id = TerapieListe->Chiave();
    TFrameTerapieListeEdit* l = FrameTerapieListeEdit1;
    const bool fatta = intervallo ? l->SintesiFisioTerapieRange(id) : l->SintesiFisioTerapia(id);
    if (fatta)
        ui::prompts().information(QStringLiteral("Sintesi effettuata"));
    // Runs whether the merge was done or not, so both outcomes leave the list through the same
    // relocking step.
    TerapieListe->Riblocca();
}

void TTerapieForm::FrameTerapieListeEdit1ButtonFissaAppuntamentiClick()
{
    if (TerapieListe->SolaLettura()) {
        ui::prompts().warning(QStringLiteral("Testo in sola lettura"));
        return;
    }
    TerapieListe->TableLista.PostaModifiche();
    // Unlike in Sintesi, a failed save ends the work here: bookings are tied to rows by their
    // number in the archive, which must match the list the operator sees.
    if (TerapieListe->Flag.Modificata && !MemorizzazioneLista())
        return;
    const QString id = TerapieListe->Chiave();
    const TTestataTerapia testata = dati_->LeggiTestata(id);
    if (!testata.dataIniziale.isValid() || !testata.dataFinale.isValid()) {
        ui::prompts().warning(
            QStringLiteral("E' necessario specificare prima un range date per il ciclo di cura"));
        return;
    }
    core::TDataModuleKestrumF* dm = DataModuleKestrumF();
    // The block destroys the dialog before the booking starts, keeping only the list of choices.
    // Cancelling returns while the plan's lock is still held, because it is let go only further
    // down.
    QList<TPrenotazione> prenotazioni;
    {
        std::unique_ptr<TTerapieFissaAppForm> f(
            TTerapieFissaAppForm::CreaPerTerapia(this, id, dm));
        if (f->exec() != QDialog::Accepted)
            return;
        prenotazioni = f->Prenotazioni();
    }
    std::unique_ptr<ui::Progress> info = ui::showProgress();
    info->setTitle(QStringLiteral("Comunicazione applicazione"));
    info->setText(QStringLiteral("Assegnazione appuntamenti"));
    info->setPosition(0);
    QString tel;
    dm->DecodificaTelefonoNote(testata.cliente, tel);
    TDatiAppuntamenti dati(*Contesto());
    const TClienteAgenda cliente = dati.ClientePiano(id, tel);
    // The plan's lock holds its rows too: let go while the rows are booked, taken again when
    // the list is read again.
    dm->CheckLockTerapie(QString(), false);
    QStringList mancate;
    for (qsizetype i = 0; i < prenotazioni.size(); ++i) {
        const TPrenotazione& p = prenotazioni.at(i);
        // The 100.0 makes the division a floating one. With three bookings the bar goes to 33, 67
        // and 100. An empty list does not enter the loop, so there is no division by zero.
        info->setPosition(static_cast<int>(std::lround((i + 1) * 100.0 / prenotazioni.size())));
        const QString riga =
            QStringLiteral("Riga %1 : appuntamento alle ore %2 del %3 (stanza %4)")
                .arg(p.numeroRiga)
                .arg(p.ora, core::TestoData(p.data), p.stanza);
        // A booking that fails does not stop the others. Its text is collected and shown in one
        // warning at the end, once the progress window is closed and the list has been reopened.
        switch (dati.Prenota(id, p, cliente, Contesto()->GetNumUser())) {
        case EsitoPrenotazione::Fatta:
            break;
        case EsitoPrenotazione::NonDisponibile:
            mancate << riga + QStringLiteral(" non trovato o non più disponibile");
            break;
        case EsitoPrenotazione::ErroreSlot:
            mancate << riga + QStringLiteral(
                                  " errore interno durante l'assegnazione (riga appuntamento)");
            break;
        case EsitoPrenotazione::ErroreRiga:
            mancate << riga + QStringLiteral(
                                  " errore interno durante l'assegnazione (riga ciclo di cura)");
            break;
        }
    }
    info.reset();
    VaiAllaListaTerapie();
    if (!mancate.isEmpty())
        ui::prompts().warning(
            QStringLiteral("Attenzione.\r\rper le seguenti righe non è stato possibile "
                           "fissare l'appuntamento\r\r") +
            mancate.join(QLatin1Char('\r')));
}

// Frees one appointment of the open plan. Both callers let the plan's lock go beforehand, as the
// row is written while it is free. An error from Libera is reported here; the other two outcomes
// are left to the caller, which words them for one row or for many.
EsitoLiberazione TTerapieForm::LiberaAppuntamento(int numeroRiga, const QString& idScheda,
                                                  const QString& ora, const QString& stanza)
{
    core::TDataModuleKestrumF* dm = DataModuleKestrumF();
    // The slot's lock is taken and given back at once, a probe like the one in Stampa. When it
    // cannot be had, the caller gets Errore and nothing is written.
    if (!dm->CheckLockAgeRig(idScheda, ora, stanza, true))
        return EsitoLiberazione::Errore;
    dm->CheckLockAgeRig({}, {}, {}, false);
    const QString id = TerapieListe->Chiave();
    QString errore;
    TDatiAppuntamenti dati(*Contesto());
    const EsitoLiberazione e = dati.Libera(id, numeroRiga, idScheda, ora, stanza,
                                           dati_->LeggiTestata(id).cliente, errore);
    if (e == EsitoLiberazione::Errore)
        ui::prompts().error(
            QStringLiteral("Errore interno durante la liberazione dell'appuntamento:\r") + errore);
    return e;
}

namespace {

const QString kNonPiuInAgenda =
    QStringLiteral("Attenzione: l'appuntamento non era più presente in agenda per il cliente "
                   "del ciclo di cura (già liberato o occupato da un altro cliente): nessun "
                   "appuntamento è stato liberato e la riga non è più collegata all'agenda");

} // namespace

// The shared gate of the two release buttons. It posts pending edits, refuses an empty or
// read-only list, and saves a changed one, so that the row numbers used afterwards are those of
// the archive.
bool TTerapieForm::ListaPerLiberare()
{
    core::TTabellaLista& tab = TableLista();
    tab.PostaModifiche();
    if (tab.Fine()) {
        ui::prompts().warning(QStringLiteral("Nessuna riga presente"));
        return false;
    }
    if (TerapieListe->SolaLettura()) {
        ui::prompts().warning(QStringLiteral("Testo in sola lettura"));
        return false;
    }
    return !TerapieListe->Flag.Modificata || MemorizzazioneLista();
}

void TTerapieForm::FrameTerapieListeButton1ButtonLiberaAppClick()
{
    if (!ListaPerLiberare())
        return;
    core::TTabellaLista& tab = TableLista();
    const QString scheda = tab.Valore(QStringLiteral("Age_IDScheda")).toString();
    const QString ora = tab.Valore(QStringLiteral("Age_Ora")).toString();
    const QString stanza = tab.Valore(QStringLiteral("Age_CodiceStanza")).toString();
    // The card, the time and the room together name the slot; with one of them empty the row has
    // no appointment to free.
    if (scheda.isEmpty() || ora.isEmpty() || stanza.isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("La riga selezionata non è collegata ad appuntamenti"));
        return;
    }
    if (!ui::prompts().yesNo(QStringLiteral("Liberare l'appuntamento corrente?")))
        return;
    // The row is identified by RigaLetta, not by the NumeroRiga shown in the grid.
    const int numero = tab.Valore(QStringLiteral("RigaLetta")).toInt();
    // The plan's lock holds its rows too: let go while the row is written.
    DataModuleKestrumF()->CheckLockTerapie(QString(), false);
    const EsitoLiberazione e = LiberaAppuntamento(numero, scheda, ora, stanza);
    // Done before the outcome is looked at, so the relocking also happens when the release failed.
    TerapieListe->Riblocca();
    if (e == EsitoLiberazione::Errore)
        return;
    // The row loses its link in both remaining cases, appointment freed or no longer found for
    // this client; only the message differs.
    FrameTerapieListeEdit1->ScollegaDiarioRigaCorrente();
    if (e == EsitoLiberazione::Liberata)
        ui::prompts().information(QStringLiteral("Appuntamento liberato"));
    else
        ui::prompts().warning(kNonPiuInAgenda);
}

void TTerapieForm::FrameTerapieListeButton1ButtonLiberaTuttiAppClick()
{
    if (!ListaPerLiberare())
        return;
    const QString id = TerapieListe->Chiave();
    TDatiAppuntamenti dati(*Contesto());
    // Option 2 takes in both kinds, so this first query tells whether there is anything at all to
    // free before the operator is asked to choose. The choice is then 0 for physiotherapy, 1 for
    // visits or 2 for both, and the rows are read again with it.
    if (dati.RighePrenotate(id, 2).isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("Nessun appuntamento collegato alle righe del ciclo di cura"));
        VaiAllaListaTerapie();
        return;
    }
    int opzione = 2;
    {
        TTerapieLiberaAppForm scelta(this);
        if (scelta.exec() != QDialog::Accepted) {
            VaiAllaListaTerapie();
            return;
        }
        opzione = scelta.Opzione();
    }
    const QList<QVariantMap> righe = dati.RighePrenotate(id, opzione);
    if (righe.isEmpty()) {
        ui::prompts().warning(
            opzione == 0
                ? QStringLiteral("Nessun appuntamento di tipo fisioterapia collegato alle righe "
                                 "del ciclo di cura")
            : opzione == 1
                ? QStringLiteral(
                      "Nessun appuntamento di tipo visita collegato alle righe del ciclo di cura")
                : QStringLiteral("Nessun appuntamento collegato alle righe del ciclo di cura"));
        VaiAllaListaTerapie();
        return;
    }
    // The lock is let go only now, when there are rows to write. Each way out below reopens the
    // list, which takes it again.
    DataModuleKestrumF()->CheckLockTerapie(QString(), false);
    QStringList nonTrovate;
    for (const QVariantMap& r : righe) {
        const int numero = r.value(QStringLiteral("NUMERORIGA")).toInt();
        const EsitoLiberazione e =
            LiberaAppuntamento(numero, r.value(QStringLiteral("AGE_IDSCHEDA")).toString(),
                               r.value(QStringLiteral("AGE_ORA")).toString(),
                               r.value(QStringLiteral("AGE_CODICESTANZA")).toString());
        // The first error ends the run, and the rows after it are not tried. A slot not found does
        // not: the row goes into the closing warning and the loop carries on.
        if (e == EsitoLiberazione::Errore) {
            VaiAllaListaTerapie();
            return;
        }
        if (e == EsitoLiberazione::NonTrovata)
            nonTrovate << QStringLiteral("Riga %1").arg(numero);
    }
    VaiAllaListaTerapie();
    ui::prompts().information(QStringLiteral("Appuntamenti liberati"));
    if (!nonTrovate.isEmpty())
        ui::prompts().warning(
            QStringLiteral("Attenzione: per le seguenti righe l'appuntamento non era più presente "
                           "in agenda per il cliente del ciclo di cura; le righe non sono più "
                           "collegate all'agenda:\r") +
            nonTrovate.join(QLatin1Char('\r')));
}

void TTerapieForm::FrameTerapieEdit2_1ButtonListaTerapieClick()
{
    // The list works on the stored plan, so it opens only when the edit page has been saved.
    if (Memorizzazione())
        VaiAllaListaTerapie();
}

void TTerapieForm::FrameTerapieEdit1_1ButtonConsultaClienteClick()
{
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().warning(QStringLiteral("Nessun record selezionato"));
        return;
    }
    const QString codice = FrameTerapieEdit1_1->EditCliente->text();
    if (codice.isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("Nessun cliente specificato. Per inserire un cliente premere Edit"));
        return;
    }
    // The register borrows this window's data module, enough for a consultation. An unknown code
    // ends here with a warning, before the register is shown.
    std::unique_ptr<TClientiForm> registro(TClientiForm::CreaConDataModule(this, uso_.get()));
    if (!registro->SettaPerConsultazione(codice)) {
        ui::prompts().warning(QStringLiteral("Attenzione: codice cliente inesistente"));
        return;
    }
    core::MostraEAttendiChiusura(registro.get());
}

void TTerapieForm::FrameTerapieEdit2_1ButtonCodiceClienteClick()
{
    core::TRichiestaQor r;
    r.NomeTabella = QStringLiteral("CLIENTI");
    r.CodiceProgettoForm = kCodiceProgetto;
    r.SituazioneForm = 0;
    r.CodiceProgetto = kCodiceProgetto;
    r.SituazioneQorGrid = 0;
    r.Campo(QStringLiteral("CODICE"), QStringLiteral("Codice"))
        .Campo(QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc."));
    r.FocusIniziale = QStringLiteral("RAGSOC");
    r.CampiRitorno = {QStringLiteral("CODICE")};
    QLineEdit* cliente = FrameTerapieEdit2_1->EditCliente;
    // The search opens positioned on the code already typed, so the operator starts from the
    // current client.
    r.PosizionaSu(QStringLiteral("CODICE"), core::ConAccentoAcuto(cliente->text()));
    const quintptr finestra = static_cast<quintptr>(winId());
    const QString risposta = core::ChiamaRicercaQor(Contesto()->GetNumUser(), finestra, r.Testo(),
                                                    core::TAvvisiKolfen::Silenzioso);
    // An empty answer means nothing was chosen, and the code in the field is kept.
    if (!risposta.isEmpty())
        cliente->setText(risposta);
}

void TTerapieForm::FrameTerapieEdit2_1ButtonEditaClienteClick()
{
    // The register with a business data module of its own: the plan's lock stays where it is.
    std::unique_ptr<TClientiForm> registro(
        TClientiForm::CreaConParametri(this, uso_->CellaContesto()));
    registro->AbilitaRitorno(true);
    registro->DisabilitaRefresh();
    QLineEdit* cliente = FrameTerapieEdit2_1->EditCliente;
    // An empty field opens the register without a client selected. An unknown code gives a warning
    // but the register still opens, unlike in the consultation, so the operator can pick or enter
    // another client there.
    if (!cliente->text().isEmpty() && !registro->SettaPerEditazione(cliente->text()))
        ui::prompts().warning(QStringLiteral("Attenzione: codice cliente inesistente"));
    core::MostraEAttendiChiusura(registro.get());
    // Closing the register with a result other than Ok leaves the plan's client as it was.
    if (registro->Risultato() != TClientiForm::TRisultato::Ok)
        return;
    cliente->setFocus();
    // The details follow the code.
    cliente->setText(registro->RigaCorrente().value(QStringLiteral("CODICE")).toString());
}

void TTerapieForm::Stampa(int quale)
{
    const QString id = ChiaveGriglia();
    if (id.isEmpty()) {
        ui::prompts().information(QStringLiteral("Nessun record selezionato"));
        return;
    }
    // The lock probe: a plan another operator is working on is not printed.
    core::TDataModuleKestrumF* d = DataModuleKestrumF();
    if (!d || !d->CheckLockTerapie(id, true))
        return;
    d->CheckLockTerapie(QString(), false);
    // Prints 2 and 3 need a report named in the settings; with none the operator is told and no
    // window is built. The standard prints, 0 and 1, skip this check.
    if (quale >= 2 && Contesto()
                          ->ValoreTabX(quale == 2 ? QStringLiteral("ReportStampa2Terapie")
                                                  : QStringLiteral("ReportStampa3Terapie"))
                          .isEmpty()) {
        ui::prompts().information(
            QStringLiteral("Nessun report indicato per la stampa %1").arg(quale));
        return;
    }
    if (quale == 1 && !ui::prompts().yesNo(QStringLiteral("Avviare la stampa?"))) {
        Aggiorna();
        return;
    }
    std::unique_ptr<TStTerapieForm> stampa(TStTerapieForm::CreaPerTerapia(this, id, d));
    if (quale == 1) {
        // Printed at once with the saved spacing, without showing the window.
        stampa->ButtonStampa->click();
        stampa->EliminaTabelle();
    } else {
        if (quale >= 2)
            stampa->SettaModalitaStampa(quale - 1);
        stampa->exec();
    }
    // The print window is destroyed before the grid is refreshed, not at the end of the function.
    stampa.reset();
    Aggiorna();
}

void TTerapieForm::AbbandonaModifiche()
{
    // The plan's rows changed in memory are forgotten, and the plan's lock goes back.
    if (Pagina() == 2)
        TerapieListe->Rilascia();
    TFinestraRecord::AbbandonaModifiche();
}

// The base class decides first. On the list page, pending edits are then posted so that a cell
// still being typed counts as a change, and an unsaved list keeps the window open with a warning.
bool TTerapieForm::PuoChiudere()
{
    if (!TFinestraRecord::PuoChiudere())
        return false;
    if (Pagina() == 2) {
        TerapieListe->TableLista.PostaModifiche();
        if (TerapieListe->Flag.Modificata) {
            ui::prompts().warning(Messaggi.ChiusuraRifiutata);
            return false;
        }
    }
    return true;
}

// The list gives its lock back before the base class does its own closing work.
void TTerapieForm::AllaChiusura()
{
    TerapieListe->Rilascia();
    TFinestraRecord::AllaChiusura();
}

} // namespace clients
