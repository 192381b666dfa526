#include "api/velmo_api.h"
#include "core/context/tabx_form.h"
#include "core/datamodules/data_module_velmo.h"
#include "core/datasets/data_set.h"
#include "core/grid/qor_grid.h"
#include "host/archivi_demo.h"
#include "host/fine_programma.h"
#include "platform/os/library.h"
#include "platform/ui/ending.h"
#include "platform/ui/geometry.h"
#include "platform/ui/qt_prompts.h"
#include "services/aperture.h"
#include "services/gest_pres_form.h"
#include "services/rate/gest_pres_rate_edit.h"
#include "services/rate/pagina_rate.h"
#include "services/scheda/gest_pres_prestaz_edit.h"
#include "services/scheda/pannello_prestazioni.h"
#include "support/archivi.h"
#include "support/ditta.h"
#include "support/installazione_demo.h"
#include "support/pilota_dialoghi.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace services;

using namespace core;

namespace {

using EntrataFinestra = VelmoEntrataFinestraFn;
using EntrataCliente = VelmoEntrataClienteFn;

// An object the library made, seen as its class. The library has its own copy of every class
// (and of its meta-object), so qobject_cast cannot tell; the class name can, and both copies
// are built from the same sources.
template <typename T> T* DellaLibreria(QObject* o)
{
    return o && o->inherits(T::staticMetaObject.className()) ? static_cast<T*>(o) : nullptr;
}

QList<TFinestraModulo*> finestreAperte()
{
    QList<TFinestraModulo*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* f = DellaLibreria<TFinestraModulo>(w); f && f->isVisible())
            out << f;
    }
    return out;
}

// Context objects and data modules still alive (the openers make them children of the
// application object).
int oggettiDellaChiamata()
{
    int n = 0;
    for (QObject* o : qApp->children())
        n += DellaLibreria<TTabXForm>(o) || DellaLibreria<TDataModuleVelmo>(o);
    return n;
}

class Entrate : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(libreria.load()) << libreria.path().toStdString(); }
    void ImpostaArchivio()
    {
        ditta.creaArchivio();
        ditta.collegaArchivio();
    }
    template <typename T> T entrata(const char* nome)
    {
        auto f = reinterpret_cast<T>(libreria.function(nome));
        EXPECT_NE(f, nullptr) << nome;
        return f;
    }
    // The services card opened through its entry as the host opens it; null unless it is the
    // one window open.
    TGestPresForm* ApriScheda()
    {
        entrata<EntrataFinestra>("ShowGestPresFormX")(1, 5);
        const QList<TFinestraModulo*> aperte = finestreAperte();
        EXPECT_EQ(aperte.size(), 1);
        return aperte.size() == 1 ? DellaLibreria<TGestPresForm>(aperte.first()) : nullptr;
    }
    test::Ditta ditta;
    test::BaseFolder& base = ditta.base;
    std::unique_ptr<db::Database>& utenti = ditta.utenti;
    const QString& archivio = ditta.archivio;
    test::PilotaDialoghi prompts;
    os::Library libreria{QStringLiteral("Velmo")};
};

// The card's patient search has run once the typing paused: the list is open again.
bool RicercaConclusa(const TGestPresForm& f, const core::TDataSet& ds)
{
    return !f.Principale_Clienti_RicercaTimer->isActive() && ds.Aperto();
}

TEST_F(Entrate, MissingArchiveWarnsOpensNothingAndLeavesNothingBehind)
{
    EXPECT_EQ(entrata<EntrataFinestra>("ShowGestPresFormX")(1, 5), 0);
    EXPECT_TRUE(prompts.testi().join('|').contains(
        "Attenzione: l'archivio Kestrum non è stato trovato.\nImpossibile procedere"))
        << prompts.testi().join('|').toStdString();
    EXPECT_TRUE(finestreAperte().isEmpty());
    EXPECT_EQ(oggettiDellaChiamata(), 0);
    // The client openers give up the same way.
    EXPECT_EQ(entrata<EntrataCliente>("ShowGestPresCliFormX")(1, "0000001"), 0);
    EXPECT_TRUE(finestreAperte().isEmpty());
}

// The host asked to end while a question waits: the box takes the answer that writes nothing
// and lets a window close (No; Cancel would keep an edit's window open).
TEST(FineSuRichiesta, AQuestionAlreadyWaitingIsAnsweredNo)
{
    // The ending lasts for the process: the next case starts without it.
    const auto dopo = qScopeGuard([] { ui::announceEnd(false); });
    // Should the box stay, it is answered Yes a while later, so that the case fails, not hangs.
    QTimer riserva;
    riserva.setSingleShot(true);
    QObject::connect(&riserva, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->button(QMessageBox::Yes))
                box->button(QMessageBox::Yes)->click();
    });
    riserva.start(5000);
    QTimer::singleShot(0, qApp, [] { host::TerminaSuRichiesta(*qApp); });
    ui::QtPrompts finestre;
    EXPECT_EQ(finestre.yesNoCancel(QStringLiteral("Salvare le modifiche?")), ui::Answer::No);
    // The event loop the ending stopped may run again for the next case.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

// Once the host has been asked to end, the library's windows, which ask through prompts of
// their own, show no box either: the entry's warning is a line on the error output.
TEST_F(Entrate, AfterTheHostsEndRequestTheLibraryShowsNoBox)
{
    const auto dopo = qScopeGuard([] { ui::announceEnd(false); });
    host::TerminaSuRichiesta(*qApp);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    testing::internal::CaptureStderr();
    EXPECT_EQ(entrata<EntrataFinestra>("ShowGestPresFormX")(1, 5), 0);
    const QString righe = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(prompts.testi().isEmpty()) << prompts.testi().join('|').toStdString();
    EXPECT_TRUE(righe.contains("velmo: in chiusura: Attenzione: l'archivio Kestrum non"))
        << righe.toStdString();
    EXPECT_TRUE(finestreAperte().isEmpty());
}

TEST_F(Entrate, ModelessWindowsAreIndependentAndKeepTheirPlace)
{
    ImpostaArchivio();
    auto impo = entrata<EntrataFinestra>("ShowImpoFormX");
    EXPECT_EQ(impo(1, 5), 0);
    EXPECT_EQ(impo(1, 6), 0);

    auto aperte = finestreAperte();
    ASSERT_EQ(aperte.size(), 2);
    EXPECT_NE(aperte[0]->Contesto(), aperte[1]->Contesto());
    EXPECT_EQ(aperte[0]->windowTitle(), "Impostazioni - Ditta: DEMO - Utente: MARIO");
    const QString handles = test::scalar(*utenti, "SELECT LIST(HANDLEFINESTRA) FROM BRELOLOGFUNZ "
                                                  "WHERE IDFINESTRA = 5");
    EXPECT_NE(handles, "0");

    // Closing one leaves the other working; the moved one comes back where it was left.
    TFinestraModulo* primo = aperte[0];
    TFinestraModulo* secondo = aperte[1];
    ui::setWindowRect(primo, {77, 66, 640, 480});
    primo->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(finestreAperte().size(), 1);
    EXPECT_TRUE(secondo->Contesto()->IBDatabase1.connected());
    EXPECT_EQ(test::scalar(secondo->Contesto()->IBDatabase1, "SELECT COUNT(*) FROM CLIENTI"), "3");
    secondo->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(oggettiDellaChiamata(), 0);

    // This company has no accounting link: each settings window says so as it opens.
    EXPECT_EQ(prompts.testi(),
              QStringList(2, QStringLiteral("Collegamento con la contabilità non abilitato")));
}

// What `velmo impostazioni` shows on the demo installation: the accounting's lines and types,
// the demo's own choice among them, and no warning.
TEST_F(Entrate, TheSettingsWindowOfTheDemoShowsItsAccountingLines)
{
    test::BaseFolder demo;
    host::StatoArchivi s = test::PreparaDemo(demo.folder());
    ASSERT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
    s.archivioUtentiAperto.reset();
    EXPECT_EQ(entrata<EntrataFinestra>("ShowImpoFormX")(1, 5), 0);
    const auto aperte = finestreAperte();
    ASSERT_EQ(aperte.size(), 1);
    const auto* linea = aperte[0]->findChild<QComboBox*>("ComboLineaFtBrelonaFB");
    const auto* tipo = aperte[0]->findChild<QComboBox*>("ComboTipoDocumentoFtBrelonaFB");
    ASSERT_TRUE(linea && tipo);
    EXPECT_EQ(linea->count(), 2);
    EXPECT_EQ(linea->currentText(), "FT");
    EXPECT_EQ(tipo->count(), 2);
    EXPECT_EQ(tipo->currentText(), "FT");
    aperte[0]->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(prompts.testi().isEmpty()) << prompts.testi().join('|').toStdString();
}

TEST_F(Entrate, ReopeningRestoresTheSavedGeometry)
{
    ImpostaArchivio();
    auto codici = entrata<EntrataFinestra>("ShowCodPrestazFormX");
    codici(1, 5);
    ASSERT_EQ(finestreAperte().size(), 1);
    TFinestraModulo* f = finestreAperte().first();
    ui::setWindowRect(f, {31, 42, 700, 500});
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    codici(1, 5);
    ASSERT_EQ(finestreAperte().size(), 1);
    f = finestreAperte().first();
    const ui::WindowRect r = ui::windowRect(f);
    EXPECT_EQ(r.width, 700);
    EXPECT_EQ(r.height, 500);
    EXPECT_EQ(r.left, 31);
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct CasoCliente
{
    const char* entrata;
    const char* codice;
    QString atteso; // the client the list stands on
    bool richiamiAttivi;
};

TEST_F(Entrate, ClientOpenersShowTheCardModallyOnTheClient)
{
    ImpostaArchivio();
    const CasoCliente casi[] = {{"ShowGestPresCliFormX", "0000002", "0000002", true},
                                {"ShowGestPresCli2FormX", "0000003", "0000003", false}};
    for (const CasoCliente& c : casi) {
        prompts.accodaPasso(TGestPresForm::staticMetaObject.className(), [&](QWidget& w) {
            auto* f = DellaLibreria<TGestPresForm>(&w);
            ASSERT_NE(f, nullptr);
            EXPECT_TRUE(f->ModalitaCliente);
            EXPECT_EQ(f->CodiceClienteCorrente(), c.atteso) << c.codice;
            EXPECT_EQ(f->Principale_Clienti_ManutenzioneRichiami->isEnabled(), c.richiamiAttivi);
            EXPECT_EQ(f->Principale_Eseguito_NuovoRichiamo->isEnabled(), c.richiamiAttivi);
            EXPECT_EQ(f->Principale_PanelButtonAgenda->palette().color(QPalette::Window),
                      QColor(0xFF, 0x80, 0x00));
            f->close();
        });
        EXPECT_EQ(entrata<EntrataCliente>(c.entrata)(1, c.codice), 0);
        EXPECT_EQ(prompts.passiRimasti(), 0) << c.entrata;
        EXPECT_EQ(oggettiDellaChiamata(), 0);
        EXPECT_TRUE(finestreAperte().isEmpty());
    }
    // A code no client has: the card is not shown on another patient; the user is told.
    for (const char* nome : {"ShowGestPresCliFormX", "ShowGestPresCli2FormX"}) {
        EXPECT_EQ(entrata<EntrataCliente>(nome)(1, "9999999"), 0);
        EXPECT_TRUE(prompts.finestre().filter("TGestPresForm").isEmpty()) << nome;
        EXPECT_TRUE(prompts.testi().last().startsWith(
            "Attenzione: nessun paziente ha il codice \"9999999\""))
            << prompts.testi().join('|').toStdString();
        EXPECT_EQ(oggettiDellaChiamata(), 0);
        EXPECT_TRUE(finestreAperte().isEmpty());
    }
}

// Opened on one client, the card stays on him whatever the patient grid's search does (Esc and
// F6 give back the whole list from its top, a search may leave him out): the list's current row
// and the card's panels are his, "Dettaglio rate" shows him and a new instalment is his.
TEST_F(Entrate, TheCardOpenedOnAClientStaysOnHimAfterTheGridsSearch)
{
    ImpostaArchivio();
    const auto premi = [](QWidget* w, int tasto) {
        QKeyEvent giu(QEvent::KeyPress, tasto, Qt::NoModifier);
        QApplication::sendEvent(w, &giu);
        QKeyEvent su(QEvent::KeyRelease, tasto, Qt::NoModifier);
        QApplication::sendEvent(w, &su);
    };
    struct Caso
    {
        const char* nome;
        const char* entrata;
        int tasto; // pressed on the list's name column
        // The search dialog the key opens, worked as the user does; none for F6.
        std::function<void(core::TRQorGridForm&)> ricerca;
    };
    const Caso casi[] = {
        {"F5 ed Esc", "ShowGestPresCliFormX", Qt::Key_F5,
         [&](core::TRQorGridForm& d) { premi(d.EditStringa, Qt::Key_Escape); }},
        {"F5 su un altro nome", "ShowGestPresCli2FormX", Qt::Key_F5,
         [&](core::TRQorGridForm& d) {
             d.EditTipoRicerca->setItemIndex(1);
             d.EditStringa->setText("BIANCHI");
             premi(d.EditStringa, Qt::Key_Return);
         }},
        {"F6", "ShowGestPresCliFormX", Qt::Key_F6, {}},
    };
    const auto rate = [this](const char* cliente) {
        auto a = test::attachArchive(archivio);
        return test::scalar(*a, QStringLiteral("SELECT COUNT(*) FROM G_RATE WHERE "
                                               "CODICECLIENTE='%1'")
                                    .arg(QLatin1String(cliente)))
            .toInt();
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const int suoPrima = rate("0000001");
        const int altruiPrima = rate("0000002") + rate("0000003");
        prompts.accodaPasso(TGestPresForm::staticMetaObject.className(), [&](QWidget& w) {
            auto* f = DellaLibreria<TGestPresForm>(&w);
            ASSERT_NE(f, nullptr);
            core::TQorGrid* g = f->Principale_Clienti_Grid;
            core::TDataSet* ds = g->SorgenteDati();
            const int ragsoc = ds->IndiceCampo("RAGSOC");
            g->setFocus();
            g->setCurrentIndex(g->model()->index(ds->RigaCorrente(), ragsoc));
            if (c.ricerca)
                prompts.accodaPasso(core::TRQorGridForm::staticMetaObject.className(),
                                    [&](QWidget& d) {
                                        auto* dialogo = DellaLibreria<core::TRQorGridForm>(&d);
                                        ASSERT_NE(dialogo, nullptr);
                                        c.ricerca(*dialogo);
                                    });
            premi(g, c.tasto);
            EXPECT_EQ(prompts.passiRimasti(), 0);
            EXPECT_EQ(f->CodiceClienteCorrente(), "0000001");
            EXPECT_EQ(g->model()->index(g->currentIndex().row(), ragsoc).data().toString(),
                      "ROSSI MARIO");
            // His panels, once a patient change would have read them again.
            EXPECT_TRUE(test::PilotaDialoghi::Attendi(
                [f] { return !f->Principale_Clienti_CodiceTimer->isActive(); }));
            EXPECT_EQ(f->Principale_Clienti_EditCodice->text(), "0000001");
            f->Principale_ButtonRate->click();
            EXPECT_EQ(f->TabSetGestPres->currentIndex(), 2);
            EXPECT_EQ(f->Rate_EditCodice->text(), "0000001");
            EXPECT_EQ(f->Rate_EditCognome->text(), "ROSSI");
            f->Rate_FrameEdit1->ButtonNuovo->click();
            ASSERT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Inserimento)
                << prompts.testi().join('|').toStdString();
            f->Rate_FrameEdit2->EditPianoPagamento->setText("100,00");
            f->Rate_FrameEdit2->EditPagato->setText("100,00");
            f->Rate_FrameEdit2->ButtonMemorizza->click();
            EXPECT_EQ(f->PaginaRate->Modalita(), core::TModalitaRecord::Consultazione)
                << prompts.testi().join('|').toStdString();
            f->close();
        });
        EXPECT_EQ(entrata<EntrataCliente>(c.entrata)(1, "0000001"), 0);
        EXPECT_EQ(prompts.passiRimasti(), 0);
        EXPECT_TRUE(finestreAperte().isEmpty());
        EXPECT_EQ(rate("0000001"), suoPrima + 1);
        EXPECT_EQ(rate("0000002") + rate("0000003"), altruiPrima);
    }
}

// The patient list is the shared grid over the data module's query: the user's stored look
// and order at opening, the search box closing the list while typing and reopening it after
// the pause, the look kept when the card closes.
TEST_F(Entrate, ThePatientListIsTheSharedGridWithTheUsersLook)
{
    ImpostaArchivio();
    {
        auto a = test::attachArchive(archivio);
        a->executeImmediate("DELETE FROM STOASP1 WHERE CODICEPROGETTO=522 AND CODICEUTENTE=1");
        a->executeImmediate(
            "INSERT INTO STOASP1 (CODICEPROGETTO, CODICESITUAZIONE, CODICEUTENTE, NOMECAMPO, "
            "LARGHEZZA, POSIZIONE, NOMECOLONNA, ORDINAMENTO, VISIBILE, COLORECOLONNA, ORIGINE) "
            "VALUES (522, 2, 1, 'RAGSOC', 230, 0, 'Paziente', 2, 1, 0, 'CLIENTI.RAGSOC')");
        a->executeImmediate(
            "INSERT INTO STOASP1 (CODICEPROGETTO, CODICESITUAZIONE, CODICEUTENTE, NOMECAMPO, "
            "LARGHEZZA, POSIZIONE, NOMECOLONNA, ORDINAMENTO, VISIBILE, COLORECOLONNA, ORIGINE) "
            "VALUES (522, 2, 1, 'CODICE', 90, 1, 'Codice', NULL, 1, 0, 'CLIENTI.CODICE')");
    }
    auto* f = ApriScheda();
    ASSERT_NE(f, nullptr);
    core::TQorGrid* g = f->Principale_Clienti_Grid;
    core::TDataSet* ds = g->SorgenteDati();
    ASSERT_NE(ds, nullptr);
    ASSERT_TRUE(ds->Aperto());
    auto righe = [&] {
        QStringList r;
        for (int i = 0; i < g->model()->rowCount(); ++i)
            r << g->model()->index(i, ds->IndiceCampo("CODICE")).data().toString();
        return r;
    };
    // The stored look: the name first, titled as the user left it, sorted by name descending.
    EXPECT_EQ(g->horizontalHeader()->logicalIndex(0), ds->IndiceCampo("RAGSOC"));
    EXPECT_EQ(g->model()->headerData(ds->IndiceCampo("RAGSOC"), Qt::Horizontal).toString(),
              "Paziente");
    EXPECT_EQ(g->columnWidth(ds->IndiceCampo("RAGSOC")), 230);
    EXPECT_EQ(righe(), (QStringList{"0000001", "0000003", "0000002"}));

    auto attendiApertura = [&] {
        test::PilotaDialoghi::Attendi([&] { return ds->Aperto(); }, 5000);
    };
    f->Principale_Clienti_EditRicerca->setText("d'ang");
    EXPECT_FALSE(ds->Aperto()); // empty while the user types
    attendiApertura();
    EXPECT_EQ(righe(), QStringList{"0000003"});
    EXPECT_EQ(f->CodiceClienteCorrente(), "0000003");
    f->Principale_Clienti_EditRicerca->clear();
    attendiApertura();
    EXPECT_EQ(righe().size(), 3);

    g->setColumnWidth(ds->IndiceCampo("CODICE"), 120);
    EXPECT_TRUE(f->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(oggettiDellaChiamata(), 0);
    auto a = test::attachArchive(archivio);
    EXPECT_EQ(test::scalar(*a, "SELECT LARGHEZZA FROM STOASP1 WHERE CODICEPROGETTO=522 AND "
                               "CODICESITUAZIONE=2 AND CODICEUTENTE=1 AND NOMECAMPO='CODICE'"),
              "120");
    EXPECT_EQ(test::scalar(*a, "SELECT ORDINAMENTO FROM STOASP1 WHERE CODICEPROGETTO=522 AND "
                               "CODICESITUAZIONE=2 AND CODICEUTENTE=1 AND NOMECAMPO='RAGSOC'"),
              "2");
    // Only the accounting link's check as the card starts.
    EXPECT_EQ(prompts.testi(), QStringList{"Collegamento con la contabilità non abilitato"});
}

TEST_F(Entrate, TheCardRefusesToCloseWhileEditingAndKeepsThePictureChoice)
{
    ImpostaArchivio();
    auto* f = ApriScheda();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Gestione prestazioni - Ditta: DEMO - Utente: MARIO");
    // The card checks the accounting link as it starts, and opens all the same.
    EXPECT_EQ(prompts.testi(), QStringList{"Collegamento con la contabilità non abilitato"});
    f->Principale_Eseguito_FrameEdit1->ButtonNuovo->click();
    ASSERT_EQ(f->PannelloPrestazioni->Modalita(), core::TModalitaRecord::Inserimento);
    EXPECT_FALSE(f->close());
    EXPECT_EQ(prompts.testi(), (QStringList{"Collegamento con la contabilità non abilitato",
                                            "Memorizzare o annullare le modifiche in corso "
                                            "prima di chiudere la finestra"}));
    f->Principale_Eseguito_FrameEdit2->ButtonAnnulla->click();
    f->Principale_Clienti_RadioQR->setChecked(true);
    EXPECT_TRUE(f->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto a = test::attachArchive(archivio);
    EXPECT_EQ(test::scalar(*a, "SELECT TESTO FROM TABX WHERE NOME='GestPres_RadioImage' "
                               "AND UTENTE=1"),
              "1");
}

TEST_F(Entrate, AHostWithoutQtGetsItsWindowAllTheSame)
{
    ImpostaArchivio();
    // An embedded archive is opened by one process at a time: the other program's turn.
    utenti->detach();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELMO_BASE", base.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The environment names a locale; the host never asked for it and keeps its own.
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELMO_HOST_SENZA_QT), {libreria.path()});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), "esito 0\nC 1.5");
    // The window was made: its handle is in the host's window table.
    utenti->attach("SYSDBA", "masterkey");
    EXPECT_NE(test::scalar(*utenti, "SELECT HANDLEFINESTRA FROM BRELOLOGFUNZ WHERE IDFINESTRA=5"),
              "0");
}

TEST_F(Entrate, StudiesAndUnpaidAnalysisOpenTheirOwnWindows)
{
    ImpostaArchivio();
    for (const auto& [nome, titolo] :
         {std::pair{"ShowStudiSetFormX", "Studi settore"},
          std::pair{"ShowAnalisiImpagatoFormX", "Analisi impagato"}}) {
        SCOPED_TRACE(nome);
        utenti->executeImmediate("UPDATE BRELOLOGFUNZ SET HANDLEFINESTRA = 0");
        EXPECT_EQ(entrata<EntrataFinestra>(nome)(1, 5), 0);
        const auto aperte = finestreAperte();
        ASSERT_EQ(aperte.size(), 1);
        EXPECT_EQ(aperte[0]->windowTitle(),
                  QString::fromUtf8(titolo) + " - Ditta: DEMO - Utente: MARIO");
        EXPECT_TRUE(aperte[0]->Contesto()->IBDatabase1.connected());
        EXPECT_NE(test::scalar(*utenti, "SELECT HANDLEFINESTRA FROM BRELOLOGFUNZ "
                                        "WHERE IDFINESTRA = 5"),
                  "0");
        aperte[0]->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(finestreAperte().isEmpty());
        EXPECT_EQ(oggettiDellaChiamata(), 0);
    }
    // The company has no accounting link: the studies window says so, the analysis needs none.
    EXPECT_EQ(prompts.testi(), (QStringList{"Collegamento con la contabilità non abilitato",
                                            "Collegamento con la contabilità non attivo"}));
}

TEST_F(Entrate, TheCardsSearchBoxNarrowsTheClientsOnceTypingPauses)
{
    ImpostaArchivio();
    auto* f = ApriScheda();
    ASSERT_NE(f, nullptr);
    core::TQorGrid* g = f->Principale_Clienti_Grid;
    core::TDataSet* ds = g->SorgenteDati();
    ASSERT_NE(ds, nullptr);
    // The codes shown, in code order: the list's own order is another test's matter.
    auto codici = [g, ds] {
        QStringList l;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            l << g->model()->index(r, ds->IndiceCampo("CODICE")).data().toString();
        l.sort();
        return l;
    };
    const QStringList tutti{"0000001", "0000002", "0000003"};
    EXPECT_EQ(codici(), tutti);
    const struct
    {
        QString testo;
        QStringList attesi;
    } casi[] = {{"rossi", {"0000001"}},
                // A typed apostrophe is searched as the stored acute accent.
                {"d'angelo", {"0000003"}},
                {"AN", {"0000002", "0000003"}},
                // A value, never SQL.
                {"' OR ''='", {}},
                {"", tutti}};
    for (const auto& c : casi) {
        SCOPED_TRACE(::testing::PrintToString(c.testo));
        f->Principale_Clienti_EditRicerca->setText(c.testo);
        // Emptied at once, read again once the typing pauses.
        EXPECT_TRUE(codici().isEmpty());
        EXPECT_TRUE(test::PilotaDialoghi::Attendi([f, ds] { return RicercaConclusa(*f, *ds); }));
        EXPECT_EQ(codici(), c.attesi);
    }
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only the accounting link's check as the card starts.
    EXPECT_EQ(prompts.testi(), QStringList{"Collegamento con la contabilità non abilitato"});
}

// A search keystroke reopens the patient list: the archive is asked for the rows and for nothing
// it already answered (the stored look, whether its table exists, the lengths of its texts and
// of the names, the statement and its order). The card runs here on this program's own code,
// whose requests to the archive are counted.
TEST_F(Entrate, ASearchKeystrokeOfTheCardReadsOnlyTheRows)
{
    ImpostaArchivio();
    services::ApriGestPresForm(1, 5);
    const QList<TFinestraModulo*> aperte = finestreAperte();
    ASSERT_EQ(aperte.size(), 1);
    auto* f = DellaLibreria<TGestPresForm>(aperte.first());
    ASSERT_NE(f, nullptr);
    core::TDataSet* ds = f->Principale_Clienti_Grid->SorgenteDati();
    ASSERT_NE(ds, nullptr);
    auto cerca = [&](const QString& testo) {
        f->Principale_Clienti_EditRicerca->setText(testo);
        EXPECT_TRUE(test::PilotaDialoghi::Attendi([f, ds] { return RicercaConclusa(*f, *ds); }));
    };
    // Moving to another patient reads his panels after the card's own delays, a step of its
    // own: it is over before the keystroke is counted.
    auto pannelli = [f] {
        EXPECT_TRUE(test::PilotaDialoghi::Attendi([f] {
            return !f->Principale_Clienti_CodiceTimer->isActive() &&
                   !f->Principale_Clienti_CodiceTimer2->isActive();
        }));
    };
    cerca(QStringLiteral("r"));  // the first search statement of the card
    cerca(QStringLiteral("ro")); // ROSSI alone: the card moves to him
    pannelli();
    // The panels' grids store their looks when their rows first close (and then only when
    // they change): once, at the keystroke after the panels were first read.
    cerca(QStringLiteral("ros"));
    pannelli();
    const db::Counters prima = db::counters();
    // The list closes at the keystroke and is read again after the search's delay; the
    // patient's panels follow after their own, a step of its own that is not counted here.
    f->Principale_Clienti_EditRicerca->setText(QStringLiteral("ross"));
    f->Principale_Clienti_CodiceTimer->stop();
    f->Principale_Clienti_CodiceTimer2->stop();
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([f, ds] { return RicercaConclusa(*f, *ds); }));
    const db::Counters costo = db::counters() - prima;
    EXPECT_EQ(ds->NumeroRighe(), 1);
    EXPECT_EQ(costo.statements, 1u);
    EXPECT_EQ(costo.prepares, 0u);
    EXPECT_EQ(costo.transactions, 1u);
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The search of the patients takes no more than the names hold; a longer text never reaches
// the archive as an error.
TEST_F(Entrate, TheCardsPatientSearchIsCutToTheNames)
{
    ImpostaArchivio();
    auto* f = ApriScheda();
    ASSERT_NE(f, nullptr);
    const QStringList prima = prompts.testi();
    f->Principale_Clienti_EditRicerca->setText(QStringLiteral("ROSSI") +
                                               QString(200, QLatin1Char('x')));
    EXPECT_EQ(f->Principale_Clienti_EditRicerca->text().size(), 120);
    // The list is read again once the typing pauses.
    core::TDataSet* ds = f->Principale_Clienti_Grid->SorgenteDati();
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([f, ds] { return RicercaConclusa(*f, *ds); }));
    EXPECT_EQ(prompts.testi(), prima) << prompts.testi().join('|').toStdString();
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Once the library has used the database engine, a C host that never handled SIGTERM still
// ends on it, as before it called the library.
TEST_F(Entrate, AHostWithoutQtStillEndsOnSigterm)
{
    ImpostaArchivio();
    utenti->detach();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELMO_BASE", base.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELMO_HOST_SENZA_QT), {libreria.path(), "termina"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString uscita = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(uscita.startsWith("esito 0")) << uscita.toStdString();
    EXPECT_FALSE(uscita.contains("ancora in vita")) << uscita.toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
}

// A grid of a window as the user reads it: every column shown has a caption, not the
// archive's column name; identifiers stay hidden; money reads "1.234,50". `importo`, when
// given, is a money column of the grid and `atteso` a value it shows.
void ControllaGriglia(QWidget& finestra, const char* nome, const char* importo = nullptr,
                      const char* atteso = nullptr)
{
    SCOPED_TRACE(nome);
    auto* g = DellaLibreria<TQorGrid>(finestra.findChild<QTableView*>(QLatin1String(nome)));
    ASSERT_NE(g, nullptr);
    TDataSet* ds = g->SorgenteDati();
    ASSERT_TRUE(ds && ds->Aperto());
    QAbstractItemModel* m = g->model();
    int visibili = 0;
    for (int c = 0; c < ds->NumeroCampi(); ++c) {
        const QString campo = ds->NomeCampo(c);
        if (campo == QLatin1String("ID") || campo.startsWith(QLatin1String("ID_")) ||
            campo == QLatin1String("IDMADRE")) {
            EXPECT_TRUE(g->isColumnHidden(c)) << campo.toStdString();
            continue;
        }
        if (g->isColumnHidden(c))
            continue;
        ++visibili;
        const QString titolo = m->headerData(c, Qt::Horizontal).toString();
        EXPECT_NE(titolo, campo) << "raw caption " << campo.toStdString();
        EXPECT_GE(g->columnWidth(c),
                  g->horizontalHeader()->fontMetrics().horizontalAdvance(titolo))
            << titolo.toStdString();
    }
    EXPECT_GT(visibili, 0);
    if (!importo)
        return;
    const int c = ds->IndiceCampo(QLatin1String(importo));
    ASSERT_GE(c, 0);
    EXPECT_FALSE(g->isColumnHidden(c));
    ds->LeggiTutte();
    const QRegularExpression soldi(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})*,\\d{2}$"));
    QStringList valori;
    for (int r = 0; r < m->rowCount(); ++r) {
        const QString v = m->index(r, c).data().toString();
        if (!v.isEmpty()) {
            EXPECT_TRUE(soldi.match(v).hasMatch()) << v.toStdString();
        }
        valori << v;
    }
    if (atteso) {
        EXPECT_TRUE(valori.contains(QLatin1String(atteso))) << valori.join('|').toStdString();
    }
    EXPECT_EQ(m->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
}

// Every grid of the windows the host opens, on the demo as a new user sees it.
TEST_F(Entrate, TheWindowsGridsReadAsAClinicExpectsOnTheDemo)
{
    test::BaseFolder demo;
    host::StatoArchivi s = test::PreparaDemo(demo.folder());
    ASSERT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
    s.archivioUtentiAperto.reset();

    // The card on its first patient, ROSSI MARIO, with a bridge of 1.500,00.
    TGestPresForm* f = ApriScheda();
    ASSERT_NE(f, nullptr);
    TDataSet* pazienti = f->Principale_Clienti_Grid->SorgenteDati();
    ASSERT_TRUE(pazienti && pazienti->Aperto());
    pazienti->LeggiTutte();
    for (int r = 0; r < pazienti->NumeroRighe(); ++r)
        if (pazienti->ValoreIn(r, pazienti->IndiceCampo("CODICE")).toString() == "0000001")
            pazienti->VaiARiga(r);
    ASSERT_TRUE(test::PilotaDialoghi::Attendi([f] {
        TDataSet* e = f->Principale_Eseguito_Grid->SorgenteDati();
        TDataSet* r = f->Rate_Grid->SorgenteDati();
        return e && e->Aperto() && !e->Vuoto() && r && r->Aperto() && !r->Vuoto() &&
               e->ValoreIn(0, e->IndiceCampo("CODICEPAZIENTE")).toString() == "0000001" &&
               r->ValoreIn(0, r->IndiceCampo("CODICECLIENTE")).toString() == "0000001";
    }));
    const struct
    {
        const char* griglia;
        const char* importo;
        const char* atteso;
    } griglie[] = {
        {"Principale_Clienti_Grid", nullptr, nullptr},
        {"Principale_Eseguito_Grid", "PREZZOPRESTAZIONE", "1.500,00"},
        {"Principale_Rate_Grid", "PIANOPAGAMENTO", "800,00"},
        {"Rate_Grid", "PAGATO", "260,00"},
        {"Principale_Richiami_Grid", nullptr, nullptr},
        {"Principale_Agenda_Grid", nullptr, nullptr},
    };
    for (const auto& g : griglie)
        ControllaGriglia(*f, g.griglia, g.importo, g.atteso);

    // The cycles' summary, and the cycle change of the current service.
    prompts.accodaPasso(QStringLiteral("services::TVisCicliForm"), [](QWidget& w) {
        ControllaGriglia(w, "GridCicli", "TOT_PRESTAZIONI");
        w.close();
    });
    f->Principale_ButtonCicliCura->click();
    prompts.accodaPasso(QStringLiteral("services::TModCicliForm"), [](QWidget& w) {
        ControllaGriglia(w, "GridCicli");
        static_cast<QDialog&>(w).reject();
    });
    f->Principale_Eseguito_FrameEdit1->ButtonCicloCura->click();
    EXPECT_EQ(prompts.passiRimasti(), 0);
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The catalogue and the unpaid analysis.
    EXPECT_EQ(entrata<EntrataFinestra>("ShowCodPrestazFormX")(1, 5), 0);
    ASSERT_EQ(finestreAperte().size(), 1);
    ControllaGriglia(*finestreAperte().first(), "GridGPrestaz", "PREZZOBASE", "1.500,00");
    finestreAperte().first()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(entrata<EntrataFinestra>("ShowAnalisiImpagatoFormX")(1, 5), 0);
    ASSERT_EQ(finestreAperte().size(), 1);
    TFinestraModulo* analisi = finestreAperte().first();
    analisi->findChild<QToolButton*>(QStringLiteral("ButtonElabora"))->click();
    ControllaGriglia(*analisi, "GridInt", "DIFF", nullptr);
    analisi->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
