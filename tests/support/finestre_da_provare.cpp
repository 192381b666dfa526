// The first part of FinestreDiOgniStanza(), one entry each: the windows the library's entries
// open, the shared grid and its dialogs, the lookup window, the dialogs, the windows of the
// documents and sibling libraries. A new window of these kinds adds its entry here.

#include "api/tesk_api.h"
#include "api/velmo_api.h"
#include "clients/clienti/clienti_form.h"
#include "clients/clienti/rclienti_alt_form.h"
#include "clients/codicefiscale/proponi_cf_form.h"
#include "clients/contabilita/conto_form.h"
#include "clients/contabilita/scelte_contabili.h"
#include "clients/terapie/sel_data2_form.h"
#include "clients/terapie/st_terapie_form.h"
#include "clients/terapie/terapie_app_form.h"
#include "clients/terapie/terapie_form.h"
#include "core/datamodules/chiamata.h"
#include "core/datasets/data_set.h"
#include "core/grid/qor_grid.h"
#include "core/lookup/ricerca_qor.h"
#include "core/ui/dialoghi_input.h"
#include "core/ui/simbolo_form.h"
#include "documents/windows/ass_prestaz_cons_form.h"
#include "documents/windows/dlg_fatt_form.h"
#include "documents/windows/fatture_form.h"
#include "documents/windows/frame_fatture_grafica.h"
#include "documents/windows/ins_data_fatt_form.h"
#include "documents/windows/prof_rip_form.h"
#include "documents/windows/timb_mul_form.h"
#include "platform/localtables/local_table.h"
#include "platform/os/library.h"
#include "query/esporta/esporta_form.h"
#include "query/finestre/query_form.h"
#include "query/finestre/selezione_query.h"
#include "query/finestre/storico_finestra.h"
#include "query/grafici/grafico_form.h"
#include "query/stampa/opzioni_stampa.h"
#include "services/rate/manutenzione_n_riga_form.h"
#include "services/scheda/cicli_form.h"
#include "services/scheda/st_sche_pa_form.h"
#include "support/finestre_ostili.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace test {

namespace {

// The library the host loads, loaded once: its windows are the library's own code.
os::Library& Velmo()
{
    // The function's static keeps one handle for the whole run, so the entries that go through
    // Velmo() work on the same loaded library and its function pointers stay good from one entry
    // to the next.
    static os::Library libreria(QStringLiteral("Velmo"));
    if (!libreria.loaded()) {
        // EXPECT_TRUE, since ASSERT_TRUE returns without a value and this function must return a
        // reference. After a failed load loaded() is still false, so the next call tries again and
        // records the failure again.
        EXPECT_TRUE(libreria.load()) << libreria.path().toStdString();
    }
    return libreria;
}

// A window the host opens without waiting: the one top-level window of the library's window
// class that was not there before.
FinestraDaProvare SenzaAttesa(const char* nome, const char* entrata)
{
    // Only the pointer `entrata` is copied into the closure, which runs after this function has
    // returned: the name has to be a string literal or something that lives as long. Nothing is
    // opened while the entry is being built.
    return {nome, [entrata](AmbienteOstile&, const std::function<void(QWidget&)>& lavora) {
                // The list taken before the call is used only to compare addresses, so it does not
                // matter whether a window in it is destroyed meanwhile.
                const QWidgetList prima = QApplication::topLevelWidgets();
                auto apri = reinterpret_cast<VelmoEntrataFinestraFn>(Velmo().function(entrata));
                ASSERT_NE(apri, nullptr) << entrata;
                apri(1, 7);
                QWidget* nuova = nullptr;
                // inherits() compares the class name through Qt's meta-object, so this program
                // needs no declaration of the window's class; the name is written with its
                // namespace. Hidden windows and those already in `prima` are passed over, and when
                // several windows qualify the last of the list is kept.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (!prima.contains(w) && w->isVisible() &&
                        w->inherits("core::TFinestraModulo"))
                        nuova = w;
                ASSERT_NE(nuova, nullptr) << entrata << " opened no window";
                // `lavora` may close the window, and a window that deletes itself would leave
                // `nuova` dangling. The QPointer turns null in that case, so the close below is
                // skipped and the wait has nothing left to wait for.
                QPointer<QWidget> finestra(nuova);
                lavora(*nuova);
                if (finestra)
                    finestra->close();
                // The wait is for the window's destruction, not for its closing. A window that
                // outlived it would still be among the top-level windows that a later entry in the
                // same process notes in `prima`.
                PilotaDialoghi::Attendi([&] { return finestra.isNull(); }, 5000);
            }};
}

// A window the host opens on one client and waits for.
FinestraDaProvare SuCliente(const char* nome, const char* entrata)
{
    return {nome, [entrata](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                auto apri = reinterpret_cast<VelmoEntrataClienteFn>(Velmo().function(entrata));
                ASSERT_NE(apri, nullptr) << entrata;
                // The window lives inside the call to `apri`, which comes back only once it is
                // closed, so the work has to be handed over before the call and cannot follow it
                // as in SenzaAttesa.
                EXPECT_TRUE(LavoraLaFinestraAperta(a, QStringLiteral("services::TGestPresForm"),
                                                   lavora, [&] { apri(1, "0000001"); }))
                    << entrata << " opened no window";
            }};
}

// A dialog of the test program's own code, shown modally as its callers show it and worked
// once its showing has ended, through the environment's dialog driver when it has one (which
// would otherwise close it as a window no step expects).
template <typename Dialogo>
void Modale(AmbienteOstile& a, std::unique_ptr<Dialogo> d,
            const std::function<void(QWidget&)>& lavora)
{
    if (!a.pilota) {
        // Without a driver the work is posted with a zero timer: it runs as soon as exec() below
        // has its event loop going. With the dialog as context the timer is dropped if the dialog
        // dies first, and reject() ends exec() so that this function can return.
        QTimer::singleShot(0, d.get(), [&] {
            lavora(*d);
            d->reject();
        });
        d->exec();
        return;
    }
    // Dialogo needs a Q_OBJECT of its own, because staticMetaObject would otherwise be the base's
    // and give the wrong class name. `d` owns the dialog throughout: it is destroyed when Modale
    // returns, so what the dialog refers to must live in the caller until then, and it must not
    // delete itself on closing.
    EXPECT_TRUE(LavoraLaFinestraAperta(
        a, QString::fromLatin1(Dialogo::staticMetaObject.className()), lavora, [&] { d->exec(); }))
        << Dialogo::staticMetaObject.className() << " was never worked";
}

// A small input dialog as a caller shows it, with a close check that looks the typed code up
// in the archive, as the check of a new client's code does: in these archives the lookup
// fails, and OK must show why and keep the dialog.
template <typename Dialogo> FinestraDaProvare Nim(const char* nome)
{
    return {nome,
            [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                auto d = std::make_unique<Dialogo>();
                // `template` is required because the type of `d` depends on Dialogo. On a form
                // with several edits this takes the first that findChild meets.
                QLineEdit* codice = d->template findChild<QLineEdit*>();
                // The closure keeps a plain pointer to the edit, which is a descendant of the
                // dialog that holds the closure, so the two go together. Moving `d` into Modale
                // changes the owner and not the dialog's address.
                d->ControlloChiusura = [&a, codice] {
                    db::Transaction t(*a.principale, db::TransactionOptions::main());
                    db::Query q(*a.principale, t);
                    q.setSql(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE CODICE = :C"));
                    q.setString(QStringLiteral("C"), codice->text());
                    q.open();
                    // COUNT always gives one row, so field 0 can be read without testing for an
                    // empty answer. A code found once or more gives the message, none gives an
                    // empty string.
                    return q.field(0).asInt() > 0 ? QStringLiteral("Il codice è già in uso")
                                                  : QString();
                };
                Modale(a, std::move(d), lavora);
            },
            true, true};
}

// The shared grid over a query of the archive, worked itself (`voce` < 0) or through the
// dialog its menu item `voce` opens.
FinestraDaProvare ConGriglia(const char* nome, int voce, const QString& dialogo)
{
    return {nome, [voce, dialogo](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                // Locals are destroyed in reverse order: `finestra`, and with it the grid that is
                // its child, goes before `q`, so the grid does not outlive the data set it shows.
                core::TDataSetQuery q(*a.principale);
                const QStringList sql{QStringLiteral("SELECT CLIENTI.CODICE, CLIENTI.RAGSOC, "
                                                     "CLIENTI.CITTA, CLIENTI.NOTE"),
                                      QStringLiteral("FROM CLIENTI")};
                QWidget finestra;
                auto* g = new core::TQorGrid(&finestra);
                (new QVBoxLayout(&finestra))->addWidget(g);
                g->CodiceProgetto = 522;
                g->setSituazione(7);
                g->Utente = 1;
                g->NomeTabella = QStringLiteral("CLIENTI");
                g->DirectoryBin = a.ditta.base.folder();
                g->TabellaPiccola = true;
                // Answers the grid's request for a colour with a fixed green and true, without any
                // dialog that somebody would have to close.
                g->ScegliColore = [](QColor& c) {
                    c = QColor(0, 128, 0);
                    return true;
                };
                // `q` is given no SQL before it opens: this handler writes it each time, so that
                // an earlier change to the text is dropped on reopening. SQLIniziale takes the
                // plain text before CaricaAspetto runs, and the handler must be in place before
                // q.Apri() below.
                q.BeforeOpen.Aggiungi([&](core::TDataSet&) {
                    q.SQL = sql;
                    g->SQLIniziale = q.SQL;
                    g->CaricaAspetto();
                });
                g->SetSorgenteDati(&q);
                finestra.resize(600, 300);
                finestra.show();
                q.Apri();
                // A negative `voce` would not be a valid index for Voci(), and serves as the mark
                // that the grid's own window is the one to work; `dialogo` is then unused.
                if (voce < 0) {
                    lavora(finestra);
                    return;
                }
                EXPECT_TRUE(LavoraLaFinestraAperta(a, dialogo, lavora,
                                                   [&] {
                                                       // A column is chosen first and the items are brought
                                                       // up to date after it, because trigger() on a
                                                       // disabled action does nothing: the dialog would not
                                                       // open and the expectation around this call would
                                                       // fail.
                                                       g->SelezionaColonna(1);
                                                       g->AbilitaVociMenu();
                                                       g->Voci().at(voce)->trigger();
                                                   }))
                    << dialogo.toStdString() << " never opened";
            }};
}

// A window whose commands neither write nor print: no refusal is there to be shown.
FinestraDaProvare SenzaRifiuti(FinestraDaProvare f)
{
    // `f` is a copy, so only the entry returned here is changed: RicercaGriglia has the field
    // cleared, while the other grid entries keep it as ConGriglia left it.
    f.messaggioAtteso = false;
    return f;
}

// The accounting program's file-based tables of the company (payment terms, banks, legal
// natures, chart of accounts, the company's masters) and a context of user 1 on the main
// archive that reaches them.
class ContabilitaLocale
{
public:
    explicit ContabilitaLocale(AmbienteOstile& a)
    {
        using localtables::FieldType;
        // Set before anything else, since the tables, the context's ContabDir and the entry
        // AnagraficaClientiPagina2 all take the folder from here. The closing slash matters: the
        // names below are appended directly, as in contabilita_locale/INITAB/BANCHE.
        cartella = a.ditta.base.folder() + QStringLiteral("contabilita_locale/");
        const auto tabella = [&](const char* dir, const char* nome,
                                 const QVector<localtables::Field>& campi,
                                 const QVector<localtables::Record>& righe) {
            QDir().mkpath(cartella + QString::fromLatin1(dir));
            localtables::Table t(cartella + QString::fromLatin1(dir), QString::fromLatin1(nome));
            // A table already on disk is left with its rows, so a second ContabilitaLocale over
            // the same base folder neither creates it anew nor adds its rows twice.
            if (t.exists())
                return;
            t.create(campi, 1, 1252, true);
            t.appendAll(righe);
        };
        const QVector<localtables::Field> codici{{"Codice", FieldType::Alpha, 10},
                                                 {"Descrizione", FieldType::Alpha, 60}};
        tabella("INITAB/PAGAMENT", "PAGAMENT.DB",
                {{"Codice", FieldType::Long}, {"Descrizione", FieldType::Alpha, 60}},
                {{1, QStringLiteral("Rimessa diretta")}});
        // The bank and branch codes are text fields, which keeps their leading zeros: as numbers
        // 03069 and 00001 would come back as 3069 and 1.
        tabella("INITAB/BANCHE", "BANCHE.DB",
                {{"Codice", FieldType::Long},
                 {"Descrizione", FieldType::Alpha, 60},
                 {"CodiceBancaABI", FieldType::Alpha, 10},
                 {"CodiceSportelloCAB", FieldType::Alpha, 10},
                 {"Conto", FieldType::Alpha, 20}},
                {{1, QStringLiteral("Banca"), QStringLiteral("03069"), QStringLiteral("00001"),
                  QStringLiteral("18001000001")}});
        tabella("INITAB/NATGIU", "NATGIU.DB", codici,
                {{QStringLiteral("PF"), QStringLiteral("Persona")}});
        tabella("INITAB/SPESEIN", "SPESEIN.DB", codici,
                {{QStringLiteral("RB"), QStringLiteral("Ricevuta bancaria")}});
        tabella("CLIENTI", "CLIENTI.DB",
                {{"Codice", FieldType::Alpha, 20},
                 {"RagSoc", FieldType::Alpha, 120},
                 {"CodicePagamento", FieldType::Long},
                 {"CodiceBanca", FieldType::Long},
                 {"DescrizioneBanca", FieldType::Alpha, 60},
                 {"NaturaGiuridica", FieldType::Alpha, 10},
                 {"Conto", FieldType::Alpha, 20}},
                {});
        // 05001 begins with the code 05 of the row before it, and it is the account that DITTE
        // names below as MastroClienti1, so the two tables must be changed together.
        tabella("PCONTI", "PCONTI.DB",
                {{"Codice", FieldType::Alpha, 20},
                 {"Descrizione", FieldType::Alpha, 60},
                 {"Tipo", FieldType::Short}},
                {{QStringLiteral("05"), QStringLiteral("CREDITI"), 1},
                 {QStringLiteral("05001"), QStringLiteral("CLIENTI"), 2}});
        tabella("INITAB/DITTE", "DITTE.DB",
                {{"CodiceDitta", FieldType::Alpha, 10}, {"MastroClienti1", FieldType::Alpha, 5}},
                {{QStringLiteral("1"), QStringLiteral("05001")}});
        ctx = std::make_unique<core::TTabXForm>(nullptr, 0);
        ctx->SetUserPerNum(1);
        ctx->Inserisci(QStringLiteral("MRV"), QStringLiteral("ContabDir"), {}, cartella, {}, {},
                       {}, {}, {});
        // The path comes before attach(), which opens the archive by it; the main archive must
        // therefore exist by the time a ContabilitaLocale is made.
        ctx->IBDatabase1.setName(a.ditta.archivio);
        ctx->IBDatabase1.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    }

    QString cartella;
    std::unique_ptr<core::TTabXForm> ctx;
};

// A window of the client's accounting page, shown modally as the page shows it.
template <typename Finestra>
FinestraDaProvare Contabile(const char* nome,
                            std::function<std::unique_ptr<Finestra>(core::TTabXForm*)> crea)
{
    return {nome,
            [crea](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                // `c` outlives the window: Modale destroys the dialog before it returns, and only
                // afterwards does `c` destroy the context whose bare pointer was given to `crea`.
                // The function `crea` is copied into the entry and is called anew each time the
                // entry runs.
                ContabilitaLocale c(a);
                Modale(a, crea(c.ctx.get()), lavora);
            },
            true, true};
}

// The documents window of one series, each in an environment of its own.
FinestraDaProvare Documenti(const char* nome, int serie)
{
    return {nome, [serie](AmbienteOstile&, const std::function<void(QWidget&)>& lavora) {
                // The order of these locals is the order of need. On leaving, the window goes
                // first, then the use of the data module, then the call, and last the parent given
                // to it. Declaring the parent later would destroy it while the call still stands.
                // The entries below that open a call keep the same order.
                QObject padre;
                auto c = core::TChiamata::Avvia(1, &padre);
                // ASSERT_TRUE leaves this closure only: whoever called it goes on, with a failure
                // recorded and the window not worked.
                ASSERT_TRUE(c);
                core::TUsoDataModuleKestrumF dm(c->CellaContesto());
                std::unique_ptr<documents::TFattureForm> f(
                    documents::TFattureForm::CreaConDataModule(nullptr, serie, &dm));
                f->ImpostaProfessionista(QStringLiteral("0001"));
                f->show();
                // The window is shown without exec(), so the work runs directly here. `f` still
                // owns the window afterwards: `lavora` may close it but must not cause it to be
                // deleted.
                lavora(*f);
            }};
}

} // namespace

const std::vector<FinestraDaProvare>& FinestreDelleEntrateEDeiDialoghi()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid
    // and the entries keep their order. Building it opens no window and no archive, since an entry
    // only stores a closure that takes the environment when it runs. Entries shown through Modale
    // give a second flag after the first, set to true; those that work their window otherwise
    // leave it at its default.
    static const std::
        vector<FinestraDaProvare>
            finestre{
                SenzaAttesa("SchedaServizi", "ShowGestPresFormX"),
                SenzaAttesa("CodificheServizi", "ShowCodPrestazFormX"),
                SenzaAttesa("Impostazioni", "ShowImpoFormX"),
                SenzaAttesa("StudiDiSettore", "ShowStudiSetFormX"),
                SenzaAttesa("AnalisiImpagato", "ShowAnalisiImpagatoFormX"),
                SuCliente("SchedaServiziCliente", "ShowGestPresCliFormX"),
                SuCliente("SchedaServiziCliente2", "ShowGestPresCli2FormX"),
                // The shared grid over a query of the archive, and its dialogs opened from its
                // menu (the search, the personalisation, the print).
                ConGriglia("Griglia", -1, {}),
                // The search only reads; what it keeps of itself is kept without a word.
                SenzaRifiuti(
                    ConGriglia("RicercaGriglia", 0, QStringLiteral("core::TRQorGridForm"))),
                ConGriglia("PersonalizzaGriglia", 5, QStringLiteral("core::TPQorGridForm")),
                ConGriglia("StampaGriglia", 6, QStringLiteral("core::TStQorGridForm")),
                // The lookup window of the lookup library, on the clients.
                {"RicercaQor",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     bool vista = false;
                     // The step is queued before the call because ChiamaRicercaQor does not return
                     // while the window is open. The driver is used directly, without the timer
                     // that Modale falls back on, so this entry needs an environment whose
                     // `pilota` is set.
                     a.pilota->accodaPasso(QStringLiteral("QorRicercheForm"), [&](QWidget& w) {
                         vista = true;
                         lavora(w);
                         static_cast<QDialog&>(w).reject();
                     });
                     // The request names CODICE and RAGSOC as search fields and wants CODICE back.
                     // Its filter on RAGSOC holds kTestoOstile, which arg() puts in place of %1; a
                     // second %1 in the text would be replaced as well, and another placeholder
                     // would need an arg() of its own.
                     core::ChiamaRicercaQor(
                         1, 0,
                         QStringLiteral("<QorForm><NomeTabella>CLIENTI</NomeTabella>"
                                        "<ParametroArchivio>Archivio Kestrum</ParametroArchivio>"
                                        "<CodiceProgettoForm>522</CodiceProgettoForm>"
                                        "<SituazioneForm>8</SituazioneForm>"
                                        "<CodiceProgetto>522</CodiceProgetto>"
                                        "<SituazioneQorGrid>9</SituazioneQorGrid>"
                                        "<CampiRic><CampoRic><Nome>CODICE</Nome><Etichetta>Codice"
                                        "</Etichetta></CampoRic><CampoRic><Nome>RAGSOC</Nome>"
                                        "<Etichetta>Rag. Soc.</Etichetta></CampoRic></CampiRic>"
                                        "<FocusIniziale>RAGSOC</FocusIniziale><CampiRitorno>"
                                        "<CampoRitorno>CODICE</CampoRitorno></CampiRitorno>"
                                        "<Filtro><ValoreContenuto>%1</ValoreContenuto>"
                                        "<CampoFiltro>RAGSOC</CampoFiltro></Filtro></QorForm>")
                             .arg(kTestoOstile),
                         core::TAvvisiKolfen::DataModule);
                     // `vista` tells a window that was worked from one that never came: in the
                     // second case the closure has not run, and without this check the entry would
                     // pass with nothing tried.
                     EXPECT_TRUE(vista) << "the lookup window never opened";
                 },
                 false},
                // The client register on the user's company, and its fiscal-code dialog.
                {"AnagraficaClienti",
                 [](AmbienteOstile&, const std::function<void(QWidget&)>& lavora) {
                     QObject padre;
                     auto c = core::TChiamata::Avvia(1, &padre);
                     ASSERT_TRUE(c);
                     std::unique_ptr<clients::TClientiForm> f(
                         clients::TClientiForm::CreaConParametri(nullptr, c->CellaContesto()));
                     f->show();
                     lavora(*f);
                 }},
                // The register's accounting page on the company's local accounting tables.
                {"AnagraficaClientiPagina2",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     // Made first for its folder, which a parameter below stores. Its context is
                     // not handed to the form, which gets the one of its own call.
                     ContabilitaLocale contabilita(a);
                     // The three parameters and the TABX row are written before TChiamata::Avvia,
                     // so that the call and the form find them already there whenever they read
                     // them.
                     a.ditta.parametro(1, "DEMO", "Attiva contabilità", "Si");
                     a.ditta.parametro(1, "DEMO", "Standard Contabilità", "PX");
                     a.ditta.parametro(1, "DEMO", "Directory contabilità", contabilita.cartella);
                     // The generator supplies CODICE, so the new row does not clash with the codes
                     // that it has already given out.
                     a.principale->executeImmediate(
                         QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                                        "(GEN_ID(CODICETABXCOUNTER, 1), 'ContTuttiCliFT', '1')"));
                     QObject padre;
                     auto c = core::TChiamata::Avvia(1, &padre);
                     ASSERT_TRUE(c);
                     std::unique_ptr<clients::TClientiForm> f(
                         clients::TClientiForm::CreaConParametri(nullptr, c->CellaContesto()));
                     f->show();
                     // Calls the handler of the page button directly, after show(), instead of
                     // looking for the button. The check that follows uses EXPECT_EQ: if the page
                     // did not change, that is recorded and the window is worked anyway.
                     f->FrameClientiPagina1Edit1_1ButtonPagina2Click();
                     EXPECT_EQ(f->PaginaEsterna(), 1);
                     lavora(*f);
                 }},
                {"CalcoloCodiceFiscale",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     QObject padre;
                     auto c = core::TChiamata::Avvia(1, &padre);
                     ASSERT_TRUE(c);
                     core::TUsoDataModuleKestrumF dm(c->CellaContesto());
                     Modale(a, std::make_unique<clients::TProponiCFForm>(nullptr, dm.DataModule()),
                            lavora);
                 },
                 false, true},
                {"RicercaClientiAlternativi",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     QObject padre;
                     auto c = core::TChiamata::Avvia(1, &padre);
                     ASSERT_TRUE(c);
                     core::TUsoDataModuleKestrumF dm(c->CellaContesto());
                     // The company's own archive stands in for the other company's.
                     core::TTabXForm* ctx = dm.DataModule()->Contesto();
                     // The path is copied from IBDatabase1, already set by the call, and must be
                     // there before attach(). The result is a second connection to the same file,
                     // with transactions of its own.
                     ctx->IBDatabase2.setName(ctx->IBDatabase1.name());
                     ctx->IBDatabase2.attach("SYSDBA", "masterkey");
                     Modale(a,
                            std::make_unique<clients::TRClientiAltForm>(nullptr, dm.DataModule()),
                            lavora);
                 },
                 false, true},
                // The documents' dialogs.
                {"SceltaDocumento",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     Modale(a, std::make_unique<documents::TDlgFattForm>(), lavora);
                 },
                 false, true},
                {"DataDocumento",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     Modale(a,
                            documents::TInsDataFattForm::CreaConUltimaData(nullptr, "01/01/2026"),
                            lavora);
                 },
                 true, true},
                {"RicercaPrestazioniMappa",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     QObject padre;
                     auto c = core::TChiamata::Avvia(1, &padre);
                     ASSERT_TRUE(c);
                     core::TUsoDataModuleKestrumF dm(c->CellaContesto());
                     // Modale deduces Dialogo from the unique_ptr it is given, and the factory's
                     // result is put into one here with the type written out. That type also
                     // decides the class name by which the driver recognises the window.
                     Modale(a, std::unique_ptr<documents::TRPrestazForm>(
                                documents::TRPrestazForm::CreaConSessione(
                                    nullptr, dm.DataModule()->Contesto(), "0001")),
                            lavora);
                 },
                 false, true},
                {"AssociazionePrestazioniConsigliate",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     QObject padre;
                     auto c = core::TChiamata::Avvia(1, &padre);
                     ASSERT_TRUE(c);
                     core::TUsoDataModuleKestrumF dm(c->CellaContesto());
                     // This form takes the address of `dm` itself and not the data module behind
                     // it, so `dm` must stay in scope until Modale returns.
                     Modale(a, std::unique_ptr<documents::TAssPrestazConsForm>(
                                documents::TAssPrestazConsForm::CreaConDataModule(nullptr, 0, "1",
                                                                                  &dm)),
                            lavora);
                 },
                 false, true},
                // The small input dialogs.
                Nim<core::TNimIn1Form>("UnValore"),
                Nim<core::TNimIn2Form>("DueValori"),
                Nim<core::TNimDataForm>("UnaData"),
                // The client's accounting page: its pick forms and the ledger account.
                Contabile<clients::TRPagamenForm>(
                    "SceltaPagamento",
                    [](core::TTabXForm* c) {
                        return std::make_unique<clients::TRPagamenForm>(nullptr, c);
                    }),
                Contabile<clients::TRBancaForm>("SceltaBanca",
                                                [](core::TTabXForm* c) {
                                                    return std::make_unique<clients::TRBancaForm>(
                                                        nullptr, c);
                                                }),
                Contabile<clients::TRNatGiuForm>(
                    "SceltaNaturaGiuridica",
                    [](core::TTabXForm* c) {
                        return std::make_unique<clients::TRNatGiuForm>(nullptr, c);
                    }),
                Contabile<clients::TContoForm>("ContoCliente",
                                               [](core::TTabXForm* c) {
                                                   // Client 0000001 is the one that SuCliente and the
                                                   // card's dialogs use too. The local CLIENTI table
                                                   // has no row for it, as ContabilitaLocale creates
                                                   // that table empty.
                                                   return std::make_unique<clients::TContoForm>(
                                                       nullptr, c, QString(),
                                                       QStringLiteral("cliente"),
                                                       QStringLiteral("0000001"));
                                               }),
                {"DueValori2",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     Modale(a, std::make_unique<clients::TIns2ValForm>(nullptr), lavora);
                 },
                 false, true},
                // The renumbering of a patient's instalments, on the first demo instalment.
                {"NumeroRata",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     QObject proprietario;
                     std::unique_ptr<core::TChiamata> c = core::TChiamata::Avvia(1, &proprietario);
                     ASSERT_TRUE(c);
                     // The id is read from the archive instead of being written here, so it
                     // follows the demo data. It needs at least one row in G_RATE: over an empty
                     // table MIN gives null, which names no instalment.
                     const QString id =
                         scalar(*a.principale, QStringLiteral("SELECT MIN(ID) FROM G_RATE"));
                     Modale(a, services::TManutenzioneNRigaForm::CreaConRata(nullptr, id,
                                                                          c->DataModule()),
                            lavora);
                 },
                 true, true},
                // The card's dialogs on ROSSI MARIO: the cycles' summary, the cycle change and
                // the card print.
                {"RiepilogoCicli",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     QObject padre;
                     auto c = core::TChiamata::Avvia(1, &padre);
                     ASSERT_TRUE(c);
                     Modale(a, std::make_unique<services::TVisCicliForm>(nullptr, c->DataModule(),
                                                                      QStringLiteral("0000001")),
                            lavora);
                 },
                 false, true},
                {"CambioCiclo",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     QObject padre;
                     auto c = core::TChiamata::Avvia(1, &padre);
                     ASSERT_TRUE(c);
                     // std::nullopt leaves the optional last argument without a value, which is
                     // not the same as passing cycle 0.
                     Modale(a, std::make_unique<services::TModCicliForm>(
                                nullptr, c->DataModule(), QStringLiteral("0000001"), std::nullopt),
                            lavora);
                 },
                 false, true},
                {"StampaScheda",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     QObject padre;
                     auto c = core::TChiamata::Avvia(1, &padre);
                     ASSERT_TRUE(c);
                     Modale(a, std::make_unique<services::TStSchePaForm>(
                                nullptr, QStringLiteral("0000001"), c->DataModule()),
                            lavora);
                 },
                 true, true},
                // The chart symbol picker.
                {"SceltaSimbolo",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     Modale(a, std::make_unique<core::TSimboloForm>(), lavora);
                 },
                 false, true},
                // The therapy plans on the user's company, and their date-range dialog.
                {"PianiTerapia",
                 [](AmbienteOstile&, const std::function<void(QWidget&)>& lavora) {
                     QObject padre;
                     auto c = core::TChiamata::Avvia(1, &padre);
                     ASSERT_TRUE(c);
                     core::TUsoDataModuleKestrumF dm(c->CellaContesto());
                     std::unique_ptr<clients::TTerapieForm> f(
                         clients::TTerapieForm::CreaConDataModule(nullptr, &dm));
                     f->show();
                     lavora(*f);
                 }},
                // The documents of each series on the user's company (a professional's own
                // invoices on the first professional).
                Documenti("Documenti0", 0),
                Documenti("Documenti1", 1),
                Documenti("Documenti2", 2),
                Documenti("Documenti3", 3),
                Documenti("Documenti4", 4),
                // The split of invoice 1 among professionals, and the stamp templates.
                {"Ripartizione",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     QObject padre;
                     auto c = core::TChiamata::Avvia(1, &padre);
                     ASSERT_TRUE(c);
                     core::TUsoDataModuleKestrumF dm(c->CellaContesto());
                     std::unique_ptr<documents::TProfRipForm> f(
                         documents::TProfRipForm::CreaConDataModule(nullptr, dm.DataModule(),
                                                                    QStringLiteral("1"), 0));
                     // The factory's result is tested because Modale dereferences the dialog
                     // without a test of its own; an empty pointer has to stop here with a
                     // failure.
                     ASSERT_TRUE(f);
                     Modale(a, std::move(f), lavora);
                 },
                 false, true},
                {"TimbriMultipli",
                 [](AmbienteOstile&, const std::function<void(QWidget&)>& lavora) {
                     QObject padre;
                     auto c = core::TChiamata::Avvia(1, &padre);
                     ASSERT_TRUE(c);
                     core::TUsoDataModuleKestrumF dm(c->CellaContesto());
                     std::unique_ptr<documents::TTimbMulForm> f(
                         documents::TTimbMulForm::CreaConDataModule(nullptr, &dm,
                                                                    QStringLiteral("1"), 0));
                     f->show();
                     lavora(*f);
                 }},
                // The documents library's windows on the demo accounting archive: the fee-note
                // editor and the holder's list, which opens the editor.
                {"EditorParcella",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     // The accounting archive is made before the library is loaded and called,
                     // since the editor opens a document from it.
                     a.CreaContabilita();
                     os::Library tesk(QStringLiteral("Tesk"));
                     ASSERT_TRUE(tesk.load());
                     // `edita` points into the library's code, so `tesk` is declared in the same
                     // scope as the call that uses it and stays until the window has been worked.
                     // A function that cannot be found has to show as a null pointer, which the
                     // assertion catches before the call.
                     auto edita = reinterpret_cast<VelmoEditaFatturaEFn>(
                         tesk.function("VelmoEditaFatturaE"));
                     ASSERT_NE(edita, nullptr);
                     EXPECT_TRUE(LavoraLaFinestraAperta(a, QStringLiteral("FatturaForm"), lavora,
                                                        [&] { edita(1, 3, "FT", "FT"); }))
                         << "the fee-note editor never opened";
                 }},
                {"ParcelleIntestatario",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     a.CreaContabilita();
                     os::Library tesk(QStringLiteral("Tesk"));
                     ASSERT_TRUE(tesk.load());
                     // The signature differs from the editor's: this one takes a client code as
                     // its last argument, so the two function types cannot be swapped in the
                     // casts.
                     auto consulta = reinterpret_cast<VelmoConsultaClienteEFn>(
                         tesk.function("VelmoConsultaClienteE"));
                     ASSERT_NE(consulta, nullptr);
                     EXPECT_TRUE(LavoraLaFinestraAperta(
                         a, QStringLiteral("ConsultaClienteForm"), lavora,
                         [&] { consulta(1, 3, "FT", "FT", "0000001"); }))
                         << "the holder's list never opened";
                 }},
                {"IntervalloDate",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     Modale(a, std::make_unique<clients::TSelData2Form>(), lavora);
                 },
                 false, true},
                // The booking of plan 1's rows into the diary, and the choice of what to free.
                {"FissaAppuntamenti",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     QObject padre;
                     auto c = core::TChiamata::Avvia(1, &padre);
                     ASSERT_TRUE(c);
                     core::TUsoDataModuleKestrumF dm(c->CellaContesto());
                     Modale(a, std::unique_ptr<clients::TTerapieFissaAppForm>(
                                clients::TTerapieFissaAppForm::CreaPerTerapia(
                                    nullptr, QStringLiteral("1"), dm.DataModule())),
                            lavora);
                 },
                 false, true},
                // The plan print: its work tables cannot be made in these archives.
                {"StampaTerapie",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     QObject padre;
                     auto c = core::TChiamata::Avvia(1, &padre);
                     ASSERT_TRUE(c);
                     core::TUsoDataModuleKestrumF dm(c->CellaContesto());
                     Modale(a, std::unique_ptr<clients::TStTerapieForm>(
                                clients::TStTerapieForm::CreaPerTerapia(
                                    nullptr, QStringLiteral("1"), dm.DataModule())),
                            lavora);
                 },
                 true, true},
                {"LiberaAppuntamenti",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     Modale(a, std::make_unique<clients::TTerapieLiberaAppForm>(nullptr), lavora);
                 },
                 false, true},
                // The query tool on the clients: it reads only.
                {"Query",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     // The query folder is a path under the base folder, and the same one goes to
                     // QueryStorico, QueryAggiungiTabella and SelezioneQuery, so within one
                     // environment the four windows look at the same place.
                     Modale(a, std::make_unique<query::TIBLQueryForm>(
                                *a.principale, QStringLiteral("CLIENTI"), QString(),
                                a.ditta.base.path(QStringLiteral("query")),
                                QStringLiteral("DEMO"), 1),
                            lavora);
                 },
                 false, true},
                // The same in history mode: stored definitions, looks and chained steps.
                {"QueryStorico",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     auto f = std::make_unique<query::TIBLQueryForm>(
                         *a.principale, QStringLiteral("CLIENTI"), QString(),
                         a.ditta.base.path(QStringLiteral("query")), QStringLiteral("DEMO"), 1);
                     // History mode is set on the finished window before it is shown, with the
                     // same archive, table and user as in the constructor; a change to one call
                     // has to be made in the other.
                     query::ImpostaStoricoFinestra(*f, *a.principale, QStringLiteral("CLIENTI"),
                                                   1);
                     Modale(a, std::move(f), lavora);
                 },
                 false, true},
                // The link of a table to the query, as "&Aggiungi tabella" opens it.
                {"QueryAggiungiTabella",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     auto f = std::make_unique<query::TIBLQueryForm>(
                         *a.principale, QStringLiteral("CLIENTI"), QString(),
                         a.ditta.base.path(QStringLiteral("query")), QStringLiteral("DEMO"), 1);
                     // Here the query window is only the way in: Modale works it with this
                     // closure, which presses the button and passes `lavora` on to the dialog that
                     // comes up. When the inner dialog is closed click() returns, the closure ends
                     // and the query window can be closed in its turn.
                     Modale(a, std::move(f), [&](QWidget& q) {
                         QPushButton* aggiungi =
                             q.findChild<QPushButton*>(QStringLiteral("ButtonAggiungiT"));
                         // Leaves the inner closure only, so the query window is still closed as
                         // after any other work.
                         ASSERT_NE(aggiungi, nullptr);
                         EXPECT_TRUE(LavoraLaFinestraAperta(a, QStringLiteral("TIBAggForm"), lavora,
                                                            [&] { aggiungi->click(); }))
                             << "the table link never opened";
                     });
                 },
                 false, true},
                {"SelezioneQuery",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     Modale(a, std::make_unique<query::TRQueryForm>(
                                0, a.ditta.base.path(QStringLiteral("query")),
                                QStringLiteral("DEMO")),
                            lavora);
                 },
                 false, true},
                // The export and chart dialogs of the query tool's answer.
                // Its settings file and the host's folder lie outside the company's folder,
                // which the test watches for changes.
                {"EsportaQuery",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     // Declared before the dialog is made and removed with its contents at the end
                     // of the entry, when Modale has already destroyed the dialog. Nothing here
                     // writes marvito.ini, so the dialog starts without a settings file.
                     QTemporaryDir fuori;
                     Modale(a, std::make_unique<query::TQIBEspForm>(
                                fuori.filePath(QStringLiteral("marvito.ini")),
                                QStringLiteral("DEMO"), 1, fuori.path(), QStringLiteral(";"),
                                QStringLiteral("CLIENTI.CSV")),
                            lavora);
                 },
                 false, true},
                {"GraficoQuery",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     // The instalments: a date and several amounts to choose the values
                     // among.
                     core::TDataSetQuery risposta(*a.principale);
                     risposta.SQL << QStringLiteral("SELECT DATARATA, NUMERORATA, "
                                                    "PIANOPAGAMENTO, PAGATO, CICLODICURA, "
                                                    "PAGAMENTO FROM G_RATE");
                     // The answer is opened before the form is made on it, and both it and
                     // `lavoro` are declared ahead of Modale, so the data set and the folder are
                     // still there when the form is destroyed.
                     risposta.Apri();
                     QTemporaryDir lavoro; // the chart's work table, outside the company
                     Modale(a, std::make_unique<query::TGraficoForm>(
                                nullptr, QStringLiteral("DEMO"), lavoro.path(), risposta),
                            lavora);
                 },
                 false, true},
                // The print's font with its colour, and the options before a print.
                {"FontStampaQuery",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     // The colour is passed apart from the font, because a QFont carries none.
                     Modale(a, std::make_unique<query::TFontStampaForm>(
                                nullptr, QFont(QStringLiteral("Arial"), 8), QColor(Qt::black)),
                            lavora);
                 },
                 false, true},
                {"OpzioniStampaQuery",
                 [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                     Modale(a, std::make_unique<query::TOpzioniStampaLst>(nullptr), lavora);
                 },
                 false, true},
            };
    return finestre;
}

} // namespace test
