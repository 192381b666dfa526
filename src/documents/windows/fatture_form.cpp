/*
 * Runs one window for five series of documents; the series number picks the caption, the stored
 * layouts, the insert call and the lock call. The constructor mounts frames for viewing, editing
 * and searching, adds the text and graphics pages, then starts the list through the base window,
 * whose opening event calls back here to build the SQL. A new or edited document passes through
 * the engine returned by Motore(), which keeps the current key until the save or the cancel. The
 * fixed client, the professional, the picker flag and the agenda document are fields set from
 * outside after construction, and they change what later openings, saves and closings do.
 */
#include "documents/windows/fatture_form.h"

#include "core/context/posizioni_form.h"
#include "core/datasets/modello_data_set.h"
#include "core/grid/qor_grid.h"
#include "core/lookup/ricerca_qor.h"
#include "core/lookup/richiesta_qor.h"
#include "core/text/date_utente.h"
#include "core/text/stringhe.h"
#include "core/ui/icona_finestra.h"
#include "core/windows/pagina_record.h"
#include "documents/engine/documenti.h"
#include "documents/engine/serie.h"
#include "documents/windows/aperture_documenti.h"
#include "documents/windows/comandi_popup.h"
#include "documents/windows/dialoghi_fatture.h"
#include "documents/windows/frame_fatture.h"
#include "documents/windows/frame_fatture_grafica.h"
#include "documents/windows/frame_fatture_testo.h"
#include "documents/windows/st_fatture_form.h"
#include "documents/windows/timbri_testo.h"
#include "platform/db/db.h"
#include "platform/ui/prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <cmath>

namespace documents {

using core::Collega;
using core::TModalitaRecord;

namespace {

// Indexed by the series number, 0 to 4, so the order must follow the series. The constructor
// appends the user's name and the company.
const char* const kDidascalie[5] = {
    "Gestione fatture - Utente: ", "Gestione prefatture - Utente: ",
    "Gestione fatture linea 2 - Utente: ", "Gestione fatture linea 3 - Utente: ",
    "Gestione fatture professionisti - Utente: "};

// The money and rate columns of the list: shown as "1.234,50", offered as "1234.5".
const char* const kColonneImporti[] = {
    "TOTALEIMPORTI", "PERCIVA",   "IMPORTOIVA",  "TOTALEFATTURA", "IMPONIBILE1",
    "ALIQUOTA1",     "IMPOSTA1",  "IMPONIBILE2", "ALIQUOTA2",     "IMPOSTA2",
    "IMPONIBILE3",   "ALIQUOTA3", "IMPOSTA3",    "FLAG1"};

// Readable captions of the list's columns.
const std::pair<const char*, const char*> kTitoli[] = {
    {"ID", "ID"},
    {"DATAFATTURA", "Data"},
    {"NFATTURA", "Numero"},
    {"NFTPROF", "N. Ft. Prof."},
    {"CODICECLIENTE", "Cliente"},
    {"RAGSOC", "Ragione sociale"},
    {"CODICEPROFESSIONISTA", "Profess."},
    {"CODICEPRESTAZIONE", "Prestaz."},
    {"TIPOIVA", "Tipo IVA"},
    {"TOTALEIMPORTI", "Tot. Importi"},
    {"PERCIVA", "% IVA"},
    {"IMPORTOIVA", "Importo IVA"},
    {"TOTALEFATTURA", "Tot. Fattura"},
    {"GENERATOTIMBROPROF", "Timbro gen."},
    {"GENERATAPRESTAZIONE", "Prestaz. gen."},
    {"TIPOFATT", "Tipo fatt."},
    {"IMPONIBILE1", "Imponibile 1"},
    {"ALIQUOTA1", "Aliquota 1"},
    {"IMPOSTA1", "Imposta 1"},
    {"IMPONIBILE2", "Imponibile 2"},
    {"ALIQUOTA2", "Aliquota 2"},
    {"IMPOSTA2", "Imposta 2"},
    {"IMPONIBILE3", "Imponibile 3"},
    {"ALIQUOTA3", "Aliquota 3"},
    {"IMPOSTA3", "Imposta 3"},
    {"PUNTEGGIO", "Contab."},
    {"STAMPATO", "Stampato"},
    {"FLAG1", "Bollo"},
    {"FLAG2", "Med. lavoro"},
    {"FLAG3", "Segnalaz."},
    {"PAGAMENTO", "Pagamento"},
    {"RIFINCASSO", "Rif. incasso"},
    {"IDPREFT", "ID prefatt."},
    {"OP1", "Op. ins."},
    {"OP2", "Op. mod."},
    {"BOLLOVIRTUALE", "Bollo virt."},
    {"CONSENSO730", "Consenso 730"},
    {"INIBIZIONEBOLLO", "Inib. bollo"},
    {"PIANOTERAPIE", "Piano terapie"},
    {"SPESEAMMINISTRATIVE", "Spese amm."},
    {"ESCLUSIONESPESEAMMINISTRATIVE", "Escl. spese"},
};

// The list's look until the user stores one: what tells the documents apart, captioned in
// Italian and wide enough for its values; the key and the internal columns hidden.
core::TAspettoPredefinito AspettoListaDocumenti(const Serie& s, bool basic)
{
    using core::TFormatoColonna;
    // The format defaults to text, so a column names one just when it holds a date, an amount or a
    // number.
    const auto c = [](const char* campo, const char* titolo, int caratteri,
                      TFormatoColonna formato = TFormatoColonna::Testo) {
        return core::TColonnaPredefinita{QLatin1String(campo), QString::fromUtf8(titolo),
                                         caratteri, formato};
    };
    core::TAspettoPredefinito a{c("DATAFATTURA", "Data", 10, TFormatoColonna::Data),
                                c("NFATTURA", "Numero", 12)};
    if (s.numeroProfessionista)
        a << c("NFTPROF", "N. Ft. Prof.", 12);
    a << c("CODICECLIENTE", "Cliente", 8) << c("RAGSOC", "Ragione sociale", 30)
      << c("CODICEPROFESSIONISTA", "Profess.", 6) << c("CODICEPRESTAZIONE", "Prestaz.", 8)
      << c("TOTALEIMPORTI", "Tot. Importi", 10, TFormatoColonna::Importo)
      << c("FLAG1", "Bollo", 6, TFormatoColonna::Importo)
      << c("TOTALEFATTURA", "Tot. Fattura", 10, TFormatoColonna::Importo);
    // Series 1 in basic mode alone gets these three columns. The flag comes from the same
    // Opzioni() that PrimaDiAprireDocumenti hands to SQLSelectColonne, so the look and the select
    // are driven by one setting.
    if (s.numero == 1 && basic)
        a << c("STATODOCUMENTO", "Stato", 12)
          << c("DURATAPIANO", "Durata piano", 4, TFormatoColonna::Numero)
          << c("PERIODCONTROLLI", "Controlli", 4, TFormatoColonna::Numero);
    a << c("TIPOFATT", "Tipo fatt.", 9) << c("STAMPATO", "Stampato", 2, TFormatoColonna::Numero);
    return a;
}

// A number that serie() does not know falls back to Fatture(). The constructor stores the numero
// of the series found here, not the number it was given, so serie_ and the arrays indexed by it
// agree with a real series.
const Serie& SerieDi(int numero)
{
    const Serie* s = serie(numero);
    return s ? *s : Fatture();
}

// Trimmed because the results are compared with literals such as "STD MOLTI", which trailing
// blanks would defeat. A missing column reads as an empty text and matches none of them.
QString Testo(const QVariantMap& riga, const char* colonna)
{
    return riga.value(QLatin1String(colonna)).toString().trimmed();
}

} // namespace

// The window takes ownership of the data module use built here, while the cell stays with the
// caller and has to outlive the window; ApriPreventiviCliente declares it first for that reason.
TFattureForm* TFattureForm::CreaConSessione(QWidget* owner, int serie, core::TCellaContesto* cella)
{
    auto uso = std::make_unique<core::TUsoDataModuleKestrumF>(cella);
    return new TFattureForm(owner, serie, cella, std::move(uso));
}

TFattureForm* TFattureForm::CreaConDataModule(QWidget* owner, int serie,
                                              const core::TUsoDataModuleKestrumF* prestatore)
{
    auto uso = std::make_unique<core::TUsoDataModuleKestrumF>(prestatore);
    // Fetched before the call below, not inside it: the order in which arguments are evaluated is
    // not fixed, and uso could already have been moved from.
    core::TCellaContesto* cella = uso->CellaContesto();
    return new TFattureForm(owner, serie, cella, std::move(uso));
}

// serie_ is not yet initialised while the base is being built, which is why SerieDi(serie) is
// resolved again for it. The frames and most buttons are set up before the test for a context and
// a data module, so a window without them still stands and can be closed; what needs the archive
// comes after that test.
TFattureForm::TFattureForm(QWidget* owner, int serie, core::TCellaContesto* cella,
                           std::unique_ptr<core::TUsoDataModuleKestrumF> uso)
    : TFinestraFatture(owner, cella, kCodiceProgetto, kSituazioneFinestra[SerieDi(serie).numero]),
      uso_(std::move(uso)), serie_(SerieDi(serie).numero)
{
    setObjectName(QStringLiteral("FattureForm"));
    Notebook->setObjectName(QStringLiteral("NotebookFatture"));
    NotebookEdit->setObjectName(QStringLiteral("NotebookFattureEdit"));
    PanelGridPrincipale->setObjectName(QStringLiteral("PanelFattureGridPagina1"));
    PanelGridRicerche->setObjectName(QStringLiteral("PanelFattureGridRicerche"));
    // The business data module's locks warn by themselves.
    Messaggi.Occupato.clear();
    // Ends with a space because AnnullaDocumento appends the document's ID.
    Messaggi.ErroreAnnulla =
        QStringLiteral("Errore interno: cancellare manualmente il record con ID ");

    const documents::Serie& s = SerieDi(serie_);
    core::TTabXForm* c = Contesto();
    core::TDataModuleKestrumF* dm = DataModuleKestrumF();
    QString didascalia = QString::fromUtf8(kDidascalie[serie_]);
    // The setting changes the caption alone: a window of quotes is still series 1, with the same
    // locks and insert call as the pre-invoices.
    if (c && serie_ == 1 &&
        c->ValoreTabX(QStringLiteral("PrefatturePreventivi")) == QLatin1String("1"))
        didascalia = QStringLiteral("Gestione preventivi - Utente: ");
    setWindowTitle(didascalia + (c ? c->GetNomeUser() : QString()) + QStringLiteral(" - Ditta: ") +
                   (c ? c->Ditta : QString()));
    core::ImpostaIconaKestrum(this);

    auto* v = FrameFattureEdit1_1 = new TFrameFattureEdit1(this);
    auto* e = FrameFattureEdit2_1 = new TFrameFattureEdit2(this);
    auto* r = FrameFattureRicerche1 = new TFrameFattureRicerche(this);
    Monta(v, e, r);

    // The five callbacks are new, edit, delete, save and cancel. New passes VAT type 0; the other
    // types are reached through NuovoPers. Save and cancel use the wrappers of this class, not the
    // base's steps, because they must also go through AnnullaScelta when the window serves as a
    // picker.
    PaginaRecord()->Collega({[this] { Nuovo(0); }, [this] { EditaDocumento(); },
                             [this] { Elimina(); }, [this] { MemorizzaDocumento(); },
                             [this] { AnnullaDocumento(); }});
    using F = TFattureForm;
    Collega(v->ButtonNuovoPers, &QPushButton::clicked, this, &F::NuovoPers);
    Collega(v->ButtonRicerche, &QPushButton::clicked, this, [this] { SettaPagina(1); });
    Collega(v->ButtonAggiorna, &QPushButton::clicked, this, &F::AggiornaLista);
    Collega(v->ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });
    Collega(v->ButtonPreFatture, &QPushButton::clicked, this, &F::PreFatture);
    Collega(v->ButtonConsultaCliente, &QPushButton::clicked, this, &F::ConsultaCliente);
    Collega(v->ButtonConsultaProfessionista, &QPushButton::clicked, this,
            &F::ConsultaProfessionista);
    Collega(v->ButtonVisualizza, &QPushButton::clicked, this,
            [this] { VisualizzaDocumento(*this); });
    Collega(v->ButtonStampa, &QPushButton::clicked, this, [this] { StampaDocumento(*this); });
    Collega(v->ButtonGeneroReferto, &QPushButton::clicked, this, [this] {
        const QString id = ChiaveGriglia();
        if (id.isEmpty())
            return ui::prompts().information(QStringLiteral("Nessun record selezionato"));
        // GeneraReferto() returns a callable that may be empty. It is tested before the question,
        // so the user is not asked to confirm something that cannot run.
        if (!GeneraReferto())
            return FunzioneNonDisponibile(QStringLiteral("i referti"));
        if (ui::prompts().yesNo(QStringLiteral("Confermare la generazione del referto?")))
            GeneraReferto()(this, uso_.get(), id, serie_);
    });
    Collega(r->ButtonAttivaSel, &QPushButton::clicked, this, [this] { AttivaSel(); });
    Collega(r->ButtonAnnullaSel, &QPushButton::clicked, this, &F::AnnullaSelezione);
    Collega(r->ButtonRitorna, &QPushButton::clicked, this, &F::RitornaRicerche);
    Collega(r->ButtonChiudi, &QPushButton::clicked, this, &F::ChiudiRicercheDocumenti);

    resize(1300, 720);
    // From here on dati_, the text and graphics pages and the query stay unset when this returns
    // early. Code that can run in such a window tests them first, and ApriPreventiviCliente takes
    // a null QueryFatture as the sign of failure.
    if (!c || !dm)
        return;
    dati_ = std::make_unique<TDatiDocumenti>(*c, s);
    TestoFatture = new TTestoFatture(this, c, dm, s);
    MontaLista(TestoFatture->Pagina);
    CollegaTimbri(*this);
    GraficaFatture = new TGraficaFatture(this, c, dm, s);
    Notebook->insertWidget(TGraficaFatture::kPagina, GraficaFatture->Frame);
    Collega(v->ButtonTesto, &QPushButton::clicked, TestoFatture, &TTestoFatture::VaiAlTesto);
    // A refused save keeps the user on the header. A picker window does not go on to the text
    // either, since its save has already gone through AnnullaScelta.
    Collega(e->ButtonTesto, &QPushButton::clicked, this, [this] {
        if (MemorizzaDocumento() && !ricerca_)
            TestoFatture->VaiAlTesto();
    });
    v->Inizializza(dati_.get());
    e->Inizializza(dati_.get(), v->Opzioni().basic, uso_.get());
    r->Inizializza(dati_.get(), professionista_);
    // The events are filled in before Avvia because they are handed over to it: PrimaDiAprire
    // supplies the SQL, and an opening without it would have no statement from this window.
    core::TEventiRecord eventi;
    eventi.PrimaDiAprire = [this](core::TDataSet&) { PrimaDiAprireDocumenti(); };
    eventi.DopoAperta = [this](core::TDataSet& d) { Formatta(d); };
    Avvia(
        s.testata, QStringLiteral("ID"),
        [this](const QString& id, bool blocca) { return Blocca(id, blocca); },
        kSituazioneGriglia[serie_], s.testata, std::move(eventi));
    e->Motore = Motore();
    QueryFatture = QueryPrincipale();
    GridFatture = Griglia();
    if (GridFatture)
        GridFatture->ImpostaAspettoPredefinito(AspettoListaDocumenti(s, v->Opzioni().basic));
    if (QueryFatture) {
        QueryFatture->setObjectName(QStringLiteral("QueryFatture"));
        GridFatture->setObjectName(QStringLiteral("GridFatture"));
        Collega(QueryFatture, &core::TDataSet::CorrenteCambiata, this, &F::MostraCorrente);
        Collega(QueryFatture, &core::TDataSet::RigheCambiate, this, &F::MostraCorrente);
        // Called once by hand, because a row change signalled before the two connections above
        // went unheard and the frames would stay empty.
        MostraCorrente();
    }
    Inizializzazione();
    InstallaComandiFatture(this);
}

// The pages are released in the body, while uso_ and dati_ still exist: members are destroyed
// after the body has run.
TFattureForm::~TFattureForm()
{
    if (TestoFatture)
        TestoFatture->Rilascia();
    if (GraficaFatture)
        GraficaFatture->Rilascia();
}

void TFattureForm::AbilitaLista(bool abilita)
{
    if (TestoFatture)
        TestoFatture->AbilitaControlli(abilita);
}

// Takes the lock on a document when `blocca` is true and gives it back when false, through the
// data module call of the series. Series 0 is served by the default branch, so a series added
// without its own case, here and in Inserisci, would be handled as plain invoices. With no data
// module the answer is false, the same as a lock not obtained.
bool TFattureForm::Blocca(const QString& id, bool blocca)
{
    core::TDataModuleKestrumF* d = DataModuleKestrumF();
    if (!d)
        return false;
    switch (serie_) {
    case 1:
        return d->CheckLockPreFatt(id, blocca);
    case 2:
        return d->CheckLockFattur2(id, blocca);
    case 3:
        return d->CheckLockFattur3(id, blocca);
    case 4:
        return d->CheckLockFtProf(id, blocca);
    default:
        return d->CheckLockFatture(id, blocca);
    }
}

// Has the data module create the document at once, dated today, and hand back its key in `id`; the
// header is filled in afterwards. Series 4 also passes the professional, and there the VAT type
// comes after the date, unlike in the other calls.
bool TFattureForm::Inserisci(QString& id, int tipoIva)
{
    core::TDataModuleKestrumF* d = DataModuleKestrumF();
    const QDate oggi = QDate::currentDate();
    const auto tipo = static_cast<qint16>(tipoIva);
    switch (serie_) {
    case 1:
        return d->InserisciPreFattura(id, tipo, oggi);
    case 2:
        return d->InserisciFattura2(id, tipo, oggi);
    case 3:
        return d->InserisciFattura3(id, tipo, oggi);
    case 4:
        return d->InserisciFatturaProf(id, professionista_, oggi, tipo);
    default:
        return d->InserisciFattura(id, tipo, oggi);
    }
}

void TFattureForm::PrimaDiAprireDocumenti()
{
    // While the grid runs its own search, the SQL, the parameters and the summary are left exactly
    // as they are.
    if (RicercaGriglia())
        return;
    EditSelezione->clear();
    QStringList sql = SQLSelectColonne(dati_->serie(), FrameFattureEdit1_1->Opzioni());
    // QueryPrincipale() and Griglia() are used instead of QueryFatture and GridFatture because an
    // opening during Avvia would come before the constructor has set those two fields.
    core::TDataSetQuery* q = QueryPrincipale();
    // The values of the previous opening go first: a criterion dropped since then would otherwise
    // leave a parameter that the new SQL does not mention.
    q->SvuotaParametri();
    QHash<QString, QVariant> valori;
    if (SelezioneAttiva()) {
        QString sommario;
        FrameFattureRicerche1->AggiungiSQLCriteriDiRicerca(sql, valori, sommario);
        EditSelezione->setText(sommario);
    }
    // Stands outside the selection test, so clearing the selection cannot widen a professional's
    // list to the documents of others.
    if (serie_ == 4)
        AggiungiCriterioProfessionista(dati_->serie().testata, professionista_, sql, valori);
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        q->ImpostaParametro(it.key(), it.value());
    q->SQL = sql;
    Griglia()->SQLIniziale = sql;
    Griglia()->CaricaAspetto();
}

// Hooked to DopoAperta, so the formats and captions are set again on each reopening. The captions
// are defaults given to the grid's model, while the formats go to the data set itself.
void TFattureForm::Formatta(core::TDataSet& d)
{
    for (const char* campo : kColonneImporti)
        d.ImpostaFormati(QLatin1String(campo), QStringLiteral(",0.00"), QStringLiteral("0.##"));
    if (core::TQorGrid* g = Griglia())
        for (const auto& [campo, titolo] : kTitoli)
            g->Modello()->ImpostaTitoloPredefinito(QLatin1String(campo),
                                                   QString::fromUtf8(titolo));
}

// Connected both to a move to another row and to a change in the rows, so the view and search
// frames follow the list in either case. ConsultaCliente and ConsultaProfessionista rely on it, as
// they read their codes from the view frame.
void TFattureForm::MostraCorrente()
{
    if (!QueryFatture)
        return;
    FrameFattureEdit1_1->Mostra(*QueryFatture);
    FrameFattureRicerche1->Mostra(*QueryFatture);
}

// From now on the client is proposed in new documents, comes back when the selection is cleared,
// and is compared at each save. The list is not reopened here: the caller follows with
// AttivaSel(), as ApriPreventiviCliente does.
void TFattureForm::ImpostaClienteDaVelmo(const QString& codice)
{
    clienteFisso_ = codice;
    FrameFattureRicerche1->ImpostaClienteDaVelmo(codice);
    if (serie_ == 1)
        FrameFattureEdit1_1->ButtonRitornaVelmo->show();
}

void TFattureForm::ImpostaProfessionista(const QString& codice)
{
    professionista_ = codice;
    FrameFattureRicerche1->ImpostaProfessionista(codice);
    // The professional's criterion is added when the query opens, so an already open list has to
    // be reopened to follow the new code. The current key is passed along to stay on the same
    // document.
    if (serie_ == 4 && QueryFatture)
        Riapri(ChiaveGriglia());
}

// Turns the window into a picker: ricerca_ changes what save, cancel, return and close do from
// here on. An empty ID leaves the list where it is.
void TFattureForm::SettaPerRicerca(const QString& id)
{
    ricerca_ = true;
    SettaPagina(1);
    if (!id.isEmpty())
        Posiziona(id);
}

void TFattureForm::SettaPerVisDaAgenda(const QString& id)
{
    FrameFattureEdit1_1->ButtonAggiorna->hide();
    idAgenda_ = id;
    // An empty ID leaves agenda_ off, and with it the check in PuoChiudere that keeps the window
    // open on an invoice without an amount.
    if (!id.isEmpty()) {
        agenda_ = true;
        Posiziona(id);
    }
}

// ---- Record cycle ----------------------------------------------------------------------------

void TFattureForm::Nuovo(int tipoIva)
{
    if (!Motore())
        return;
    // Checked before Inserisci, which for series 4 writes the professional's code into the new
    // document straight away.
    if (serie_ == 4 && professionista_.isEmpty()) {
        ui::prompts().warning(QStringLiteral(
            "Attenzione: nessun professionista indicato per questa gestione. Aprire le fatture "
            "professionisti dalla scheda del professionista"));
        return;
    }
    QString id;
    if (!Inserisci(id, tipoIva))
        return; // the engine has said why; nothing is left behind
    // The document already exists in the archive. Adopting its key makes it the engine's current
    // record, and Adottata() is what later tells AnnullaDocumento that there is something to
    // withdraw.
    Motore()->Adotta(id);
    SettaPerInserimento(id);
    SettaggioInterfaccia(TModalitaRecord::Inserimento);
}

QWidget* TFattureForm::CampoInizialeEdit() const
{
    // A header starts where its tab order starts, on the client; a quote in basic mode starts
    // on the plan's length, the one field its printing cannot do without.
    if (serie_ == 1 && FrameFattureEdit1_1->Opzioni().basic)
        return FrameFattureEdit2_1->EditDurataPiano;
    return FrameFattureEdit2_1->EditCodiceCliente;
}

void TFattureForm::AggiornaLista()
{
    // Renewed before the list is read again, so the reread does not run inside the old shared
    // transaction.
    dati_->RinnovaTransazioneCondivisa();
    Aggiorna();
}

void TFattureForm::NuovoPers()
{
    TPersFattForm f(this);
    if (f.exec() != QDialog::Accepted)
        return;
    Nuovo(f.TipoIva());
}

void TFattureForm::SettaPerInserimento(const QString& chiave)
{
    // The header is read back by its key, so the frame starts from what the insert stored. The
    // fixed client then goes into the edit field and not into the stored document.
    FrameFattureEdit2_1->SettaPerInserimento(dati_->Testata(chiave));
    if (!clienteFisso_.isEmpty())
        FrameFattureEdit2_1->EditCodiceCliente->setText(clienteFisso_);
}

void TFattureForm::SettaPerEditazione(const QVariantMap& riga)
{
    FrameFattureEdit2_1->SettaPerEditazione(riga);
}

void TFattureForm::EditaDocumento()
{
    const QString chiave = ChiaveGriglia();
    if (chiave.isEmpty()) {
        ui::prompts().warning(Messaggi.GrigliaVuotaEdita);
        return;
    }
    QVariantMap riga;
    // Edita fills `riga` from the document itself. Outcomes other than done and busy are treated
    // as a document that is gone, and the list is reopened with an empty key because there is no
    // row to return to.
    switch (Motore()->Edita(chiave, riga)) {
    case core::TEsitoRecord::Fatto:
        break;
    case core::TEsitoRecord::Occupato:
        return; // the data module has warned
    default:
        ui::prompts().warning(Messaggi.Cancellato);
        Riapri(QString());
        return;
    }
    // The refusals look at the document as it is now, under its lock: the list may be older.
    QString rifiuto;
    if (Testo(riga, "PUNTEGGIO") == QLatin1String("1"))
        rifiuto = QStringLiteral(
            "Il documento corrente è già stato contabilizzato: impossibile modificarlo");
    else if (Testo(riga, "TIPOFATT") == QLatin1String("STD MOLTI"))
        rifiuto = QStringLiteral("Attenzione: non è possibile modificare una fattura con delle "
                                 "interne collegate. Azzerare prima il testo");
    else if (Testo(riga, "TIPOFATT") == QLatin1String("INT UNO"))
        rifiuto = QStringLiteral("Attenzione: non è possibile modificare una fattura interna. "
                                 "Modificare la fattura madre");
    if (!rifiuto.isEmpty()) {
        // The edit is ended before the message appears, so the document is not held while the user
        // reads it. The list is then reopened on the same key to show the state that caused the
        // refusal.
        Motore()->Annulla();
        ui::prompts().warning(rifiuto);
        Riapri(chiave);
        FuocoAllaGriglia();
        return;
    }
    SettaPerEditazione(riga);
    SettaggioInterfaccia(TModalitaRecord::Editazione);
}

// The frame's Memorizza gets 1 for a new document and 2 for an existing one. False means nothing
// was saved; true means written, even if the document will not show up in this list.
bool TFattureForm::MemorizzaEdit(const QString& chiave, TModalitaRecord modalita)
{
    // The header frame checks and writes with the engine's steps as one unit.
    const int modo = modalita == TModalitaRecord::Inserimento ? 1 : 2;
    // A refused save whose lock could not be had again has ended the edit in the engine.
    if (!FrameFattureEdit2_1->Memorizza(chiave, modo))
        return false;
    Motore()->Annulla(); // written: nothing is left to take back
    // A list of one client's documents does not show a document saved for another: the user
    // is told where it went rather than seeing it vanish.
    const QString cliente =
        core::ConAccentoAcuto(FrameFattureEdit2_1->EditCodiceCliente->text().trimmed());
    // Both codes pass through the same conversion, so a difference that it evens out does not
    // count as another client.
    if (!clienteFisso_.isEmpty() && cliente != core::ConAccentoAcuto(clienteFisso_)) {
        // The first line of the memo is enough for a one-line message: with code 120 and a first
        // line "Alfa", the user reads "Documento memorizzato per 120 Alfa, non compare in questo
        // elenco". An empty name leaves just the code.
        const QString nome =
            FrameFattureEdit2_1->MemoRagSocCliente->toPlainText().section(QLatin1Char('\n'), 0, 0);
        ui::prompts().information(
            QStringLiteral("Documento memorizzato per ") + cliente +
            (nome.trimmed().isEmpty() ? QString() : QLatin1Char(' ') + nome.trimmed()) +
            QStringLiteral(", non compare in questo elenco"));
    }
    return true;
}

// AnnullaScelta is reached after a successful save alone. The result lets the edit frame's text
// button decide whether to go on to the lines.
bool TFattureForm::MemorizzaDocumento()
{
    if (!Memorizzazione())
        return false;
    AnnullaScelta(*this, ricerca_, RisultatoModale);
    return true;
}

void TFattureForm::AnnullaDocumento()
{
    if (Modalita() == TModalitaRecord::Inserimento && Motore()->Adottata()) {
        // Copied because Annulla() ends the engine's current record, while the key is still needed
        // to withdraw the document, to report an error and to reopen the list.
        const QString id = Motore()->ChiaveCorrente;
        Motore()->Annulla();
        // The numbering decides the outcome: if 15 is withdrawn while it is the last number, it
        // can go; if 16 has been given out, removing 15 would leave a gap, so the document stays
        // without text.
        switch (RitiraNuovoDocumento(*Contesto(), dati_->serie(), id)) {
        case EsitoRitiro::Eliminato:
            break;
        case EsitoRitiro::Tenuto:
            ui::prompts().information(QStringLiteral(
                "Il documento resta in archivio senza testo: è già seguito da un numero "
                "successivo e la numerazione non può avere buchi"));
            break;
        case EsitoRitiro::Errore:
            ui::prompts().error(Messaggi.ErroreAnnulla + id);
            break;
        }
        // This branch does not pass through the base's Annulla(), so it has to restore the
        // consultation mode and reopen the list itself, whatever the outcome of the withdrawal.
        SettaggioInterfaccia(TModalitaRecord::Consultazione);
        Riapri(id);
    } else {
        Annulla();
    }
    AnnullaScelta(*this, ricerca_, RisultatoModale);
}

// An early refusal by the count of lines. RiferimentiAllEliminazione counts them again inside the
// deleting transaction, so the two conditions and their message must stay in step.
bool TFattureForm::RifiutaElimina(const QString& chiave)
{
    if (dati_->Righe(chiave) > 0) {
        ui::prompts().warning(QStringLiteral("Il documento selezionato contiene un testo"));
        return true;
    }
    return false;
}

// Returns the reason for keeping the document, or an empty text when no lines are found. The count
// uses the database and transaction passed in, so it belongs to the same unit of work as the
// deletion.
QString TFattureForm::RiferimentiAllEliminazione(const QString& chiave, db::Database& database,
                                                 db::Transaction& transazione)
{
    // Lines another operator added since the check above keep the document.
    if (dati_->RigheNellaTransazione(chiave, database, transazione) > 0)
        return QStringLiteral("Il documento selezionato contiene un testo");
    return {};
}

// ---- Search page -----------------------------------------------------------------------------

void TFattureForm::AggiungiSQLCriteriDiRicerca(QStringList& sql, QHash<QString, QVariant>& valori,
                                               QString& sommario)
{
    FrameFattureRicerche1->AggiungiSQLCriteriDiRicerca(sql, valori, sommario);
}

void TFattureForm::AnnullaCriteriDiRicerca()
{
    FrameFattureRicerche1->AnnullaCriteriDiRicerca();
}

void TFattureForm::AnnullaSelezione()
{
    // The fixed client's selection comes back at once; the list stays on the document it
    // showed, found again after the last reopening.
    const QString id = ChiaveGriglia();
    AnnullaSel();
    if (clienteFisso_.isEmpty())
        return;
    AttivaSel();
    Posiziona(id);
}

void TFattureForm::RitornaRicerche()
{
    if (ricerca_)
        RitornaScelta(*this, RisultatoModale);
    else
        Ritorna();
}

void TFattureForm::ChiudiRicercheDocumenti()
{
    // True means AnnullaScelta has dealt with the closing as a picker; otherwise the ordinary
    // closing of the search page follows.
    if (AnnullaScelta(*this, ricerca_, RisultatoModale))
        return;
    ChiudiRicerche();
}

void TFattureForm::ChiudiRicerche()
{
    // AnnullaSelezione() and not the base's AnnullaSel(), so that a fixed client still limits the
    // list after the return to page 0.
    AnnullaSelezione();
    SettaPagina(0);
}

// ---- Frames' controls ------------------------------------------------------------------------

void TFattureForm::AbilitaVista(bool abilita)
{
    FrameFattureEdit1_1->AbilitaControlli(abilita);
}

void TFattureForm::AbilitaEdit(bool abilita)
{
    FrameFattureEdit2_1->AbilitaControlli(abilita);
}

void TFattureForm::AbilitaRicerche(bool abilita)
{
    FrameFattureRicerche1->AbilitaControlli(abilita);
}

// ---- Closing ---------------------------------------------------------------------------------

void TFattureForm::AbbandonaModifiche()
{
    // The lines changed on the text page are forgotten, and the document's lock goes back.
    if (TestoFatture && Pagina() == 2)
        TestoFatture->Rilascia();
    TFinestraRecord::AbbandonaModifiche();
}

// Three checks in order, the first to fail keeping the window open: the base's own, unsaved lines
// on the text page (page 2), and an invoice opened from the agenda with no amount. The last one is
// skipped when the window was not opened from the agenda, when EscludiBloccoFattDaAge0 is "1", or
// when the document no longer exists.
bool TFattureForm::PuoChiudere()
{
    if (!TFinestraRecord::PuoChiudere())
        return false;
    if (TestoFatture && Pagina() == 2 && TestoFatture->Modificato()) {
        ui::prompts().warning(Messaggi.ChiusuraRifiutata);
        return false;
    }
    core::TTabXForm* c = Contesto();
    if (!agenda_ || idAgenda_.isEmpty() || !c || !dati_ ||
        c->ValoreTabX(QStringLiteral("EscludiBloccoFattDaAge0")) == QLatin1String("1"))
        return true;
    // Read by the agenda's ID and not from the current row, since the user may have moved to
    // another document meanwhile.
    const QVariantMap riga = dati_->Testata(idAgenda_);
    if (riga.isEmpty())
        return true;
    const double totale = riga.value(QStringLiteral("TOTALEFATTURA")).toDouble();
    // Compared in whole cents, so a tiny floating-point remainder does not pass for an amount:
    // 0.004 rounds to 0 and is refused, 0.01 gives 1 and passes. A negative total is refused too.
    if (std::llround(totale * 100.0) >= 1)
        return true;
    // The place is kept even when the close is refused.
    core::SalvaPosizioneForm(this, c->GetNumUser(), SituazioneFinestra, CodiceProgetto(),
                             c->IBDatabase1);
    ui::prompts().warning(QStringLiteral("Attenzione: la fattura n° ") + Testo(riga, "NFATTURA") +
                          QStringLiteral(" del ") +
                          core::TestoData(riga.value(QStringLiteral("DATAFATTURA")).toDate()) +
                          QStringLiteral(" generata dall'") +
                          QStringLiteral("agenda è senza importo"));
    return false;
}

// ---- Registers -------------------------------------------------------------------------------

void TFattureForm::ConsultaCliente()
{
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().warning(QStringLiteral("Nessun record selezionato"));
        return;
    }
    const QString codice = FrameFattureEdit1_1->EditCodiceCliente->text();
    if (codice.isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("Nessun cliente specificato. Per inserire un cliente premere Edit"));
        return;
    }
    // ConsultaClienti() returns a callable that may be empty, so it is tested before being called.
    // Once called, it answers false for a code that does not exist.
    if (!ConsultaClienti()) {
        FunzioneNonDisponibile(QStringLiteral("la consultazione dei clienti"));
        return;
    }
    if (!ConsultaClienti()(this, uso_.get(), codice))
        ui::prompts().warning(QStringLiteral("Attenzione: codice cliente inesistente"));
}

// Goes through the same checks as ConsultaCliente, in the same order, on the professional's code
// shown in the view frame.
void TFattureForm::ConsultaProfessionista()
{
    if (ChiaveGriglia().isEmpty()) {
        ui::prompts().warning(QStringLiteral("Nessun record selezionato"));
        return;
    }
    const QString codice = FrameFattureEdit1_1->EditCodiceProfessionista->text();
    if (codice.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Nessun professionista specificato. Per inserire "
                                             "un professionista premere Edit"));
        return;
    }
    if (!ConsultaProfessionisti()) {
        FunzioneNonDisponibile(QStringLiteral("la consultazione dei professionisti"));
        return;
    }
    if (!ConsultaProfessionisti()(this, uso_.get(), codice))
        ui::prompts().warning(QStringLiteral("Attenzione: codice professionista inesistente"));
}

// ---- Pre-invoice conversion and the professional's number -----------------------------------

void TFattureForm::PreFatture()
{
    core::TTabXForm* c = Contesto();
    // A pre-invoice can be turned into an invoice from series 0 alone; in the other series the
    // button does nothing.
    if (!c || serie_ != 0)
        return;
    const core::TRichiestaQor r = core::RichiestaPreFatture({kCodiceProgetto, 106, 107}, {});
    const QString id = core::ChiamaRicercaQor(c->GetNumUser(), static_cast<quintptr>(winId()),
                                              r.Testo(), core::TAvvisiKolfen::Silenzioso);
    // An empty key means no pre-invoice came back from the search, and the command ends without a
    // message.
    if (id.isEmpty())
        return;
    RiversaPreFattura(id);
}

// The invoice is created before the dialog opens, so the answer decides just the fate of the
// pre-invoice, not the conversion.
void TFattureForm::RiversaPreFattura(const QString& id)
{
    core::TDataModuleKestrumF* d = DataModuleKestrumF();
    core::TTabXForm* c = Contesto();
    if (!d || !c)
        return;
    QString fattura, messaggio;
    if (!d->RiversaPreFattInFatt(id, fattura, messaggio)) {
        // The start of the text tells the kind of message: "Attenzione" makes it a warning, other
        // texts an error. With an empty text the failure passes without a message from here.
        if (messaggio.startsWith(QStringLiteral("Attenzione")))
            ui::prompts().warning(messaggio);
        else if (!messaggio.isEmpty())
            ui::prompts().error(messaggio);
        return;
    }
    Motore()->ChiaveCorrente = fattura;
    TElPreFtForm f(this);
    if (c->ValoreTabX(QStringLiteral("NonCancPreFTDopoRibalt")) == QLatin1String("1"))
        f.RadioNo->setChecked(true);
    f.exec();
    // The radio buttons carry the answer, not the result of exec(): the dialog has OK as its one
    // button and no separate refusal.
    if (f.RadioSi->isChecked()) {
        if (d->EliminaPreFatt(id, messaggio))
            ui::prompts().information(QStringLiteral("Operazione effettuata"));
        else
            ui::prompts().error(messaggio);
    }
    // Reached after a failed deletion as well, because the new invoice exists in either case and
    // the list should stand on it.
    Riapri(fattura);
}

// Returns true just when the number has really been changed; a refusal, a cancelled input, an
// unchanged number and an error all give false.
bool TFattureForm::GestisciNFTProf()
{
    if (serie_ != 4 || !QueryFatture || ChiaveGriglia().isEmpty())
        return false;
    const QString id = ChiaveGriglia();
    const QString attuale = QueryFatture->Valore(QStringLiteral("NFTPROF")).toString();
    // An internal document is not renumbered on its own; the final error message shows that a
    // change on the parent also reaches its linked internal documents.
    if (QueryFatture->Valore(QStringLiteral("TIPOFATT")).toString().trimmed() ==
        QLatin1String("INT UNO"))
        return false;
    QString valore = attuale;
    if (!ui::prompts().input(QStringLiteral("Numero fattura professionista"),
                             QStringLiteral("Inserire il numero"), valore))
        return false;
    // The typed number is compared in its converted form, the one that is passed on to be stored,
    // so confirming the current value writes nothing.
    const QString numero = core::ConAccentoAcuto(valore);
    if (numero == attuale)
        return false;
    QString altro;
    // `altro` is filled with the number of the document that already uses the value. The same
    // professional may not give one number twice in a year.
    switch (CambiaNFTProf(*Contesto(), dati_->serie(), id, numero, altro)) {
    case EsitoNumeroProf::Cambiato:
        return true;
    case EsitoNumeroProf::Usato:
        ui::prompts().warning(QStringLiteral("Attenzione: il numero %1 è già stato dato dal "
                                             "professionista al documento n° %2 dello stesso "
                                             "anno")
                                  .arg(valore, altro));
        return false;
    case EsitoNumeroProf::Cancellato:
        ui::prompts().warning(Messaggi.Cancellato);
        return false;
    case EsitoNumeroProf::Errore:
        break;
    }
    ui::prompts().error(QStringLiteral("Attenzione: non è stato possibile cambiare N. Ft. Prof. "
                                       "nei documenti interni collegati"));
    return false;
}

// The opener other rooms call (aperture_documenti.h).
bool ApriPreventiviCliente(QWidget* owner, core::TTabXForm& contesto, const QString& cliente,
                           std::optional<int> preventivo)
{
    // Declared before the window so that it is destroyed after it: the window works on this cell
    // for its whole life.
    core::TCellaContesto cella;
    cella.Contesto = &contesto;
    std::unique_ptr<TFattureForm> f(TFattureForm::CreaConSessione(owner, 1, &cella));
    if (!f->QueryFatture)
        return false; // the data module could not be prepared and has said why
    // The order matters: the client is set first, AttivaSel() then reopens the list limited to it,
    // and only then can the requested quote be looked up among those rows.
    f->ImpostaClienteDaVelmo(cliente);
    f->AttivaSel();
    if (preventivo)
        f->Posiziona(QString::number(*preventivo));
    // Waits for the closing, because the window and its cell live no longer than this function.
    core::MostraEAttendiChiusura(f.get());
    return true;
}

} // namespace documents
