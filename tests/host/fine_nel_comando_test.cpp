// A command that lets events run while it works (a print handing its rows over under its
// progress window, an export, the statistics' list of invoices) is a command waiting: the
// program asked to end once from inside that step, or its window asked to close there, leaves
// the window standing until the command has returned; the command stops at its next step
// instead of going on to open a preview, and once it has returned every window closes, the
// program's end goes through, nothing is written and nothing new is shown.

#include "core/errori/guardia.h"
#include "core/windows/finestra_modulo.h"
#include "host/fine_programma.h"
#include "platform/ui/ending.h"
#include "support/fermata_a_meta.h"
#include "support/fine_richiesta.h"
#include "support/righe_in_piu.h"
#include "support/strada_demo.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using test::Premi;
using test::Trova;

// Watches the windows for the length of a case: the widget that tells a command is at work
// (its progress window, or its panel), the request `richiesta` made from inside its first step
// (a call queued as it shows, which the command's next step delivers), the windows shown once
// the request was made, and whether `finestra` went while the command was still at work.
class OsservaComando : public QObject
{
public:
    OsservaComando(std::function<bool(QObject*)> avanzamento, std::function<void()> richiesta)
        : avanzamento_(std::move(avanzamento)), richiesta_(std::move(richiesta))
    {
        qApp->installEventFilter(this);
    }
    // The request made at a later moment of the command than its first step: when `momento`
    // holds for an event the command's window `o` (the one `avanzamento` tells) receives.
    OsservaComando(std::function<bool(QObject*)> avanzamento, std::function<void()> richiesta,
                   std::function<bool(QObject*, QEvent*)> momento)
        : OsservaComando(std::move(avanzamento), std::move(richiesta))
    {
        momento_ = std::move(momento);
    }
    ~OsservaComando() override { qApp->removeEventFilter(this); }

    // The window whose close must wait for its command.
    void Segui(QWidget* finestra) { finestra_ = finestra; }
    // Whether the command is still at work: its progress window is there (it goes with the
    // command's step, whoever hid it), or its panel has not been put away by the command.
    bool InCorso() const { return inVista_ && (inVista_->isWindow() || !inVista_->isHidden()); }

    bool richiesta = false;
    bool chiusaSottoIlComando = false;
    QStringList mostrateDopo;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && !richiesta && !inVista_ && avanzamento_(o))
            inVista_ = static_cast<QWidget*>(o);
        if (!richiesta && !chiesta_ && inVista_ &&
            (momento_ ? momento_(o, e) : o == inVista_ && e->type() == QEvent::Show)) {
            chiesta_ = true;
            QMetaObject::invokeMethod(
                qApp,
                [this] {
                    richiesta = true;
                    richiesta_();
                },
                Qt::QueuedConnection);
        } else if (e->type() == QEvent::Show && richiesta && o->isWidgetType() &&
                   static_cast<QWidget*>(o)->isWindow()) {
            mostrateDopo << o->objectName() + QLatin1Char(':') + o->metaObject()->className();
        } else if (e->type() == QEvent::Hide && o == finestra_ && InCorso()) {
            chiusaSottoIlComando = true;
        }
        return false;
    }

private:
    std::function<bool(QObject*)> avanzamento_;
    std::function<void()> richiesta_;
    std::function<bool(QObject*, QEvent*)> momento_;
    bool chiesta_ = false;
    QPointer<QWidget> inVista_;
    QPointer<QWidget> finestra_;
};

bool AvanzamentoDellaStampa(QObject* o)
{
    return o->objectName() == QLatin1String("AvanzamentoStampaQuery");
}

// The print library's own progress window, which the query's print reaches past its rows.
bool AvanzamentoDellaLibreriaDiStampa(QObject* o)
{
    return o->objectName() == QLatin1String("AvanzamentoWumo");
}

// The query's progress bar painted full: its last step, the print about to leave for the print
// library.
bool UltimoPassoDellaQuery(QObject* o, QEvent* e)
{
    auto* barra = qobject_cast<QProgressBar*>(o);
    return e->type() == QEvent::Paint && barra && barra->value() == barra->maximum() &&
           AvanzamentoDellaStampa(barra->window());
}

bool AvanzamentoDellEsportazione(QObject* o)
{
    return o->inherits("core::TAvanzamentoForm");
}

bool PannelloDelleStatistiche(QObject* o)
{
    return o->objectName() == QLatin1String("PanelElab");
}

// The query's answer read to its end in its grid, as the user scrolling it down reads it, so that
// the print holds more rows than the print library prints without its progress window.
void RispostaLettaTutta(QWidget& query)
{
    auto* griglia = Trova<QTableView>(query, "DBGrid2");
    ASSERT_NE(griglia, nullptr);
    QAbstractItemModel* righe = griglia->model();
    while (righe->canFetchMore({}))
        righe->fetchMore({});
    ASSERT_GE(righe->rowCount(), 400);
}

// The print's options as the user sets them: the list of records, progress on.
void StampaConAvanzamento(test::PilotaDialoghi& scatole, QWidget& query)
{
    scatole.accodaPasso("TitStForm", [](QWidget& d) {
        Premi(Trova<QAbstractButton>(d, "RadioTipo0"));
        Premi(Trova<QPushButton>(d, "ButtonOk"));
    });
    scatole.accodaPasso("OpzioniStampaLst", [](QWidget& o) {
        auto* avanzamento = Trova<QCheckBox>(o, "CheckAvanzamento");
        if (!avanzamento->isChecked())
            Premi(avanzamento);
        Premi(Trova<QPushButton>(o, "ButtonOk"));
    });
    Premi(Trova<QPushButton>(query, "ButtonStampa"));
}

// The answer's export to a text file in `cartella`.
void EsportaInTesto(test::PilotaDialoghi& scatole, QWidget& query, const QString& cartella)
{
    // The spreadsheet program the window asks for, whatever the format.
    const QString programma = cartella + QStringLiteral("/calc");
    QFile(programma).open(QIODevice::WriteOnly);
    scatole.accodaPasso("query::TQIBEspForm", [cartella, programma](QWidget& d) {
        test::Digita(*Trova<QLineEdit>(d, "EditNomeFile"), "risposta.txt");
        test::Digita(*Trova<QLineEdit>(d, "EditDirectory"), cartella + "/");
        test::Digita(*Trova<QLineEdit>(d, "EditEseguibileExcel"), programma);
        Premi(Trova<QPushButton>(d, "ButtonEsportaSemplice"));
    });
    Premi(Trova<QPushButton>(query, "ButtonEsporta"));
}

// What the windows could write, table by table.
QString RigheDelleTabelle(db::Database& archivio)
{
    return test::righePerTabella(
        archivio, {"G_ESEGUITO", "G_RATE", "CLIENTI", "FATTURE", "G_PRESTAZ", "G_STUDIT"});
}

QStringList FinestreInVista()
{
    QStringList nomi;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            nomi << w->objectName() + QLatin1Char(':') + w->metaObject()->className();
    return nomi;
}

// F8 on the service codes' list: the query tool on them, its answer run, worked by `passo`.
void QueryDeiCodici(QWidget& codici, test::PilotaDialoghi& scatole,
                    std::function<void(QWidget&)> passo)
{
    scatole.accodaPasso("query::TIBLQueryForm", [passo](QWidget& q) {
        test::Attiva(q);
        Premi(Trova<QPushButton>(q, "ButtonEseguiInterrogazione"));
        passo(q);
    });
    auto* lista = Trova<QTableView>(codici, "GridGPrestaz");
    ASSERT_NE(lista, nullptr);
    lista->setFocus();
    QTest::keyClick(lista, Qt::Key_F8);
}

class FineNelComando : public test::StradaDemo
{
protected:
    void SetUp() override
    {
        test::StradaDemo::SetUp();
        prima = RigheDelleTabelle(*principale);
    }

    // The program's end, asked once from inside the command's step; the windows it leaves.
    void Fine() { host::TerminaSuRichiesta(*qApp); }

    // Every window gone within the limit, nothing written, nothing shown after the request, and
    // `finestra` gone only once its command had returned.
    void Verifica(const OsservaComando& osserva, test::PilotaDialoghi& scatole)
    {
        EXPECT_TRUE(osserva.richiesta) << scatole.finestre().join(',').toStdString() << "\n"
                                       << scatole.testi().join('\n').toStdString();
        EXPECT_TRUE(
            test::PilotaDialoghi::Attendi([] { return FinestreInVista().isEmpty(); }, 20000))
            << FinestreInVista().join(',').toStdString();
        EXPECT_FALSE(osserva.chiusaSottoIlComando)
            << "the window closed while its command was still at work";
        EXPECT_EQ(osserva.mostrateDopo, QStringList{});
        EXPECT_EQ(scatole.passiRimasti(), 0) << scatole.finestre().join(',').toStdString();
        EXPECT_EQ(RigheDelleTabelle(*principale), prima);
    }

    // The statistics window opened from the host on the demo's last year, with the invoices
    // of that period poured into the statistics first: they are what "Elenca Fatture" lists.
    // Null, the failure said, when it cannot be made so.
    QWidget* StatisticheConLeFatture(test::PilotaDialoghi& scatole)
    {
        QWidget* studi = ApriDalHost("ShowStudiSetFormX", "StudiSetForm");
        if (!studi)
            return nullptr;
        test::Digita(*Trova<QLineEdit>(*studi, "EditDataIniziale"),
                     test::Digitato(giornoDemo.addYears(-1)));
        test::Digita(*Trova<QLineEdit>(*studi, "EditDataFinale"), test::Digitato(giornoDemo));
        auto* linea = Trova<QComboBox>(*studi, "ComboLinea");
        if (linea->count() == 0) {
            ADD_FAILURE() << "the statistics offer no line";
            return nullptr;
        }
        if (linea->currentIndex() < 0)
            linea->setCurrentIndex(0);
        scatole.accodaRisposta(QMessageBox::Yes);
        Premi(Trova<QAbstractButton>(*studi, "ButtonRiversaFatture"));
        prima = RigheDelleTabelle(*principale);
        if (Principale("SELECT COUNT(*) FROM G_STUDIT") == "0") {
            ADD_FAILURE() << "no invoice was poured into the statistics";
            return nullptr;
        }
        return studi;
    }

    // The query window asked by its user to close (Esc, its frame) from inside the print's step
    // `avanzamento` tells: the window stays until the print has returned, no window is shown after
    // the request, and the list the query came from stays.
    void ChiudiLaQueryNelPasso(const std::function<bool(QObject*)>& avanzamento,
                               test::PilotaDialoghi& scatole)
    {
        QPointer<QWidget> query;
        OsservaComando osserva(avanzamento, [&query] {
            ASSERT_FALSE(query.isNull());
            query->close();
        });
        QWidget* codici = ApriDalHost("ShowCodPrestazFormX", "CodifichePrestazioniForm");
        ASSERT_NE(codici, nullptr);
        QueryDeiCodici(*codici, scatole, [&](QWidget& q) {
            query = &q;
            osserva.Segui(&q);
            StampaConAvanzamento(scatole, q);
        });
        EXPECT_TRUE(osserva.richiesta) << scatole.finestre().join(',').toStdString();
        EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] {
            return query.isNull() || !query->isVisible();
        })) << FinestreInVista().join(',').toStdString();
        EXPECT_FALSE(osserva.chiusaSottoIlComando)
            << "the window closed while its print was still at work";
        EXPECT_EQ(osserva.mostrateDopo, QStringList{});
        EXPECT_TRUE(codici->isVisible());
        codici->close();
    }

    QString prima;
};

TEST_F(FineNelComando, LaStampaDellaQueryDeiCodici)
{
    const auto dopo = qScopeGuard([] { test::RitiraLaFine(); });
    test::PilotaDialoghi scatole;
    OsservaComando osserva(AvanzamentoDellaStampa, [this] { Fine(); });
    QWidget* codici = ApriDalHost("ShowCodPrestazFormX", "CodifichePrestazioniForm");
    ASSERT_NE(codici, nullptr);
    testing::internal::CaptureStderr();
    QueryDeiCodici(*codici, scatole, [&](QWidget& q) {
        osserva.Segui(&q);
        StampaConAvanzamento(scatole, q);
    });
    Verifica(osserva, scatole);
    testing::internal::GetCapturedStderr();
}

TEST_F(FineNelComando, LaStampaDellaQueryDeiPreventivi)
{
    const auto dopo = qScopeGuard([] { test::RitiraLaFine(); });
    auto entrata =
        reinterpret_cast<VelmoEntrataClienteFn>(libreria.function("ShowGestPresCliFormX"));
    ASSERT_NE(entrata, nullptr);
    test::PilotaDialoghi scatole;
    OsservaComando osserva(AvanzamentoDellaStampa, [this] { Fine(); });
    scatole.accodaPasso("GestPresForm", [&](QWidget& scheda) {
        test::Attiva(scheda);
        scatole.accodaPasso("FattureForm", [&](QWidget& documenti) {
            test::Attiva(documenti);
            scatole.accodaPasso("query::TIBLQueryForm", [&](QWidget& q) {
                test::Attiva(q);
                osserva.Segui(&q);
                Premi(Trova<QPushButton>(q, "ButtonEseguiInterrogazione"));
                StampaConAvanzamento(scatole, q);
            });
            auto* lista = Trova<QTableView>(documenti, "GridFatture");
            ASSERT_NE(lista, nullptr);
            lista->setFocus();
            QTest::keyClick(lista, Qt::Key_F8);
        });
        Premi(Trova<QPushButton>(scheda, "Principale_ButtonPreventivi"));
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(entrata(1, "0000001"), 0);
    Verifica(osserva, scatole);
    testing::internal::GetCapturedStderr();
}

// The export lets events run every two hundred rows: the service codes grown past that.
TEST_F(FineNelComando, LEsportazioneDellaQuery)
{
    ASSERT_TRUE(test::RigheInPiu(*principale, 250).contains("G_PRESTAZ"));
    prima = RigheDelleTabelle(*principale);
    const auto dopo = qScopeGuard([] { test::RitiraLaFine(); });
    QTemporaryDir cartella;
    test::PilotaDialoghi scatole;
    OsservaComando osserva(AvanzamentoDellEsportazione, [this] { Fine(); });
    QWidget* codici = ApriDalHost("ShowCodPrestazFormX", "CodifichePrestazioniForm");
    ASSERT_NE(codici, nullptr);
    testing::internal::CaptureStderr();
    QueryDeiCodici(*codici, scatole, [&](QWidget& q) {
        osserva.Segui(&q);
        EsportaInTesto(scatole, q, cartella.path());
    });
    Verifica(osserva, scatole);
    testing::internal::GetCapturedStderr();
}

TEST_F(FineNelComando, LElencoDelleFattureDelleStatistiche)
{
    const auto dopo = qScopeGuard([] { test::RitiraLaFine(); });
    test::PilotaDialoghi scatole;
    QWidget* studi = StatisticheConLeFatture(scatole);
    ASSERT_NE(studi, nullptr);

    OsservaComando osserva(PannelloDelleStatistiche, [this] { Fine(); });
    osserva.Segui(studi);
    scatole.accodaRisposta(QMessageBox::Yes);
    testing::internal::CaptureStderr();
    Premi(Trova<QAbstractButton>(*studi, "ButtonElencaFatt"));
    Verifica(osserva, scatole);
    testing::internal::GetCapturedStderr();
}

// A print of the query that reaches the print library (more rows than it prints without its
// progress window): the program asked to end inside the library's step, or at the query's last
// step before it, stops the print there; no preview opens and every window closes within the
// limit. Asked at the query's last step, the print library is not reached at all.
class FineNellaStampaDellaQuery : public FineNelComando
{
protected:
    void SetUp() override
    {
        FineNelComando::SetUp();
        ASSERT_TRUE(test::RigheInPiu(*principale, 400).contains("G_PRESTAZ"));
        prima = RigheDelleTabelle(*principale);
    }

    void StampaChiedendoLaFine(OsservaComando& osserva)
    {
        const auto dopo = qScopeGuard([] { test::RitiraLaFine(); });
        test::PilotaDialoghi scatole;
        QWidget* codici = ApriDalHost("ShowCodPrestazFormX", "CodifichePrestazioniForm");
        ASSERT_NE(codici, nullptr);
        testing::internal::CaptureStderr();
        QueryDeiCodici(*codici, scatole, [&](QWidget& q) {
            osserva.Segui(&q);
            RispostaLettaTutta(q);
            StampaConAvanzamento(scatole, q);
        });
        Verifica(osserva, scatole);
        testing::internal::GetCapturedStderr();
    }
};

TEST_F(FineNellaStampaDellaQuery, NelPassoDellaLibreriaDiStampa)
{
    OsservaComando osserva(AvanzamentoDellaLibreriaDiStampa, [this] { Fine(); });
    StampaChiedendoLaFine(osserva);
}

TEST_F(FineNellaStampaDellaQuery, AllUltimoPassoDellaQueryLaLibreriaNonERaggiunta)
{
    OsservaComando osserva(
        AvanzamentoDellaStampa, [this] { Fine(); }, UltimoPassoDellaQuery);
    StampaChiedendoLaFine(osserva);
}

// The query window asked to close (Esc, its frame) while the print library lays its pages out:
// the print stops there, no preview opens over a window that is going, the window goes once the
// print has returned and the list the query came from stays.
TEST_F(FineNellaStampaDellaQuery, LaQueryChiusaNelPassoDellaLibreriaDiStampa)
{
    test::PilotaDialoghi scatole;
    ChiudiLaQueryNelPasso(AvanzamentoDellaLibreriaDiStampa, scatole);
    EXPECT_FALSE(scatole.finestre().contains("AnteprimaWumo"));
}

// "Annulla" of the print library's progress window, clicked over the modal query window half-way
// through the print and confirmed: no preview opens, and the query window stays for the user.
TEST_F(FineNellaStampaDellaQuery, FermataAMetaDallUtenteNonMostraLAnteprima)
{
    test::PilotaDialoghi scatole;
    test::FermataAMeta fermata([&scatole] {
        scatole.accodaRisposta(QMessageBox::Yes); // "Annullare l'elaborazione?"
    });
    QWidget* codici = ApriDalHost("ShowCodPrestazFormX", "CodifichePrestazioniForm");
    ASSERT_NE(codici, nullptr);
    QueryDeiCodici(*codici, scatole, [&](QWidget& q) {
        RispostaLettaTutta(q);
        StampaConAvanzamento(scatole, q);
        EXPECT_TRUE(q.isVisible());
        q.close();
    });
    EXPECT_TRUE(fermata.avanzamento) << scatole.finestre().join(',').toStdString();
    EXPECT_TRUE(fermata.cliccato);
    EXPECT_TRUE(scatole.testi().contains(QStringLiteral("Annullare l'elaborazione?")))
        << scatole.testi().join('\n').toStdString();
    EXPECT_FALSE(scatole.finestre().contains("AnteprimaWumo"))
        << scatole.finestre().join(',').toStdString();
    EXPECT_EQ(scatole.passiRimasti(), 0);
    codici->close();
}

// The user's own close of the statistics window (Esc, or its frame's close) while "Elenca
// Fatture" prepares its print: the window stays until the command has returned, the command
// stops there, printing nothing and opening no preview, and the window goes once it has.
TEST_F(FineNelComando, LeStatisticheChiuseDuranteLElencoDelleFattureAttendonoIlComando)
{
    test::PilotaDialoghi scatole;
    QPointer<QWidget> studi = StatisticheConLeFatture(scatole);
    ASSERT_FALSE(studi.isNull());

    OsservaComando osserva(PannelloDelleStatistiche, [&studi] {
        ASSERT_FALSE(studi.isNull());
        studi->close();
    });
    osserva.Segui(studi);
    scatole.accodaRisposta(QMessageBox::Yes);
    Premi(Trova<QAbstractButton>(*studi, "ButtonElencaFatt"));
    Verifica(osserva, scatole);
}

// The user's own close of the query window (Esc, or its frame's close) while its print hands
// the rows over: the window stays until the print has returned, the print stops there and no
// preview opens for a window that is going; the list the query came from stays.
TEST_F(FineNelComando, LaQueryChiusaDuranteLaStampaAttendeLaStampa)
{
    test::PilotaDialoghi scatole;
    ChiudiLaQueryNelPasso(AvanzamentoDellaStampa, scatole);
}

// A window a command shows once the end was asked (a preview, a dialog of its own) closes as
// cancelled as it shows; the window of the command stands until the command has returned.
TEST(FineNelComandoFinestraNuova, SiChiudeComeAnnullataAppenaMostrata)
{
    const auto dopo = qScopeGuard([] { test::RitiraLaFine(); });
    core::TFinestraModulo finestra(nullptr, nullptr, 0);
    finestra.show();
    bool tornato = false, finestraInVista = false, rimastaAperta = false;
    int esito = -1;
    core::Differisci(0, &finestra, [&] {
        QMetaObject::invokeMethod(
            qApp, [] { host::TerminaSuRichiesta(*qApp); }, Qt::QueuedConnection);
        core::PompaEventi();
        core::TConGuardia<QDialog> anteprima(&finestra);
        // The limit of the case: a dialog nobody closes is closed here, and the case fails.
        QTimer::singleShot(20000, &anteprima, [&] {
            rimastaAperta = true;
            anteprima.reject();
        });
        esito = anteprima.exec();
        finestraInVista = finestra.isVisible();
        tornato = true;
    });
    // The host's event loop, which the end leaves once no window stands (within the limit).
    QEventLoop programma;
    QTimer::singleShot(30000, &programma, &QEventLoop::quit);
    programma.exec();
    EXPECT_TRUE(tornato);
    EXPECT_FALSE(finestra.isVisible());
    EXPECT_FALSE(rimastaAperta) << "the dialog shown after the request stayed open";
    EXPECT_EQ(esito, QDialog::Rejected);
    EXPECT_TRUE(finestraInVista) << "the window closed under its command";
}

} // namespace
