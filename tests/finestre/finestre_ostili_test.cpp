// Every window of the system against an installation that fights back: its archives refuse
// every write and its base folder has no report folder. Whatever the user presses, the program
// goes on, the user reads why in Italian, and nothing is left changed.

#include "core/errori/errore_utente.h"
#include "core/errori/guardia.h"
#include "core/grid/qor_grid.h"
#include "core/ui/campo_testo.h"
#include "core/ui/viste.h"
#include "core/windows/finestra_modulo.h"
#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"
#include "support/entro_il_limite.h"
#include "support/finestre_ostili.h"

#include <QCoreApplication>

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace test;

namespace {

class FinestreOstili : public ::testing::TestWithParam<FinestraDaProvare>
{
};

TEST_P(FinestreOstili, EveryCommandIsRefusedInItalianAndChangesNothing)
{
    const FinestraDaProvare& f = GetParam();
    ui::ScopedPrompts prompts;
    AmbienteOstile ambiente;
    PilotaDialoghi pilota;
    ambiente.pilota = &pilota;
    ASSERT_FALSE(QDir(ambiente.ditta.base.path("report")).exists());

    bool lavorata = false;
    QString prima;
    f.apri(ambiente, [&](QWidget& w) {
        ambiente.RifiutaScritture();
        prima = ambiente.Impronta();
        QPointer<QWidget> finestra(&w);
        PremiComandi(w, pilota, f.chiudendo);
        // Still there, and usable when still shown.
        ASSERT_FALSE(finestra.isNull());
        if (finestra->isVisible()) {
            EXPECT_TRUE(finestra->isEnabled());
        }
        lavorata = true;
    });
    ASSERT_TRUE(lavorata);
    EXPECT_EQ(ambiente.Impronta(), prima);

    const QStringList testi = prompts->texts() + pilota.testi();
    if (f.messaggioAtteso) {
        EXPECT_FALSE(testi.isEmpty()) << "no refusal was shown";
    }
    EXPECT_EQ(TestiNonItaliani(testi), QStringList{}) << testi.join("\n---\n").toStdString();
}

// Another operator holds the tables where the windows' places and the lists' looks are kept
// (he has reserved them for his own writes): the window opens, is moved and closes at once,
// showing what it shows when nobody holds them, while his hold is still on.
TEST_P(FinestreOstili, ClosesAtOnceWithoutABoxWhileAnotherHoldsWhereItsPlaceIsKept)
{
    const FinestraDaProvare& f = GetParam();
    ui::ScopedPrompts prompts;
    AmbienteOstile ambiente;
    PilotaDialoghi pilota;
    ambiente.pilota = &pilota;
    qsizetype mostrati = 0, pilotati = 0;
    const auto apriSpostaEChiudi = [&] {
        bool lavorata = false;
        f.apri(ambiente, [&](QWidget& w) {
            w.move(w.pos() + QPoint(3, 3));
            lavorata = true;
            w.close();
        });
        EXPECT_TRUE(lavorata);
        // What this opening showed: the texts after those of the openings before.
        const QStringList box = prompts->texts().mid(mostrati),
                          guidati = pilota.testi().mid(pilotati);
        mostrati += box.size();
        pilotati += guidati.size();
        return box + guidati;
    };
    const QStringList libere = apriSpostaEChiudi();

    const std::unique_ptr<db::Database> altro = attachArchive(ambiente.ditta.archivio);
    db::Transaction tiene(*altro, db::TransactionOptions::lock());
    std::vector<unsigned char> riserva = db::TransactionOptions::lock().items();
    for (const char* tabella : {"STOPOS1", "STOASP1"}) {
        riserva.push_back(db::TpbLockWrite);
        riserva.push_back(static_cast<unsigned char>(std::strlen(tabella)));
        riserva.insert(riserva.end(), tabella, tabella + std::strlen(tabella));
        riserva.push_back(db::TpbProtected);
    }
    tiene.setItems(riserva);
    tiene.start();
    const QStringList tenute = EntroIlLimiteDi(
        std::chrono::seconds(120), "a window's close while its place is held", apriSpostaEChiudi);
    EXPECT_TRUE(tiene.active());
    EXPECT_EQ(tenute, libere);
}

// A window closed and opened again stands where it stood, its frame on the screen: at the top
// of the screen, and from a place kept above it (a window system that framed the window above
// its contents), with its title bar on the screen where it was.
TEST_P(FinestreOstili, ReopensWhereItStoodOnTheScreen)
{
    const FinestraDaProvare& f = GetParam();
    ui::ScopedPrompts prompts;
    AmbienteOstile ambiente;
    PilotaDialoghi pilota;
    ambiente.pilota = &pilota;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    // At the top of the screen, a little off its left edge. A window larger than the screen
    // (its minimum size) stands on the screen's top-left corner.
    const QPoint dove = area.topLeft() + QPoint(10, 0);
    bool cabe = true;
    f.apri(ambiente, [&](QWidget& w) {
        w.resize((area.size() / 2).expandedTo(w.minimumSize()));
        w.move(dove);
        PilotaDialoghi::Attendi([&] { return w.pos() == dove; }, 2000);
        cabe = area.adjusted(10, 0, -16, -16).contains(QRect(dove, w.frameGeometry().size()));
        w.close();
    });
    const QString tenuta =
        QStringLiteral("SELECT COUNT(*) FROM STOPOS1 WHERE POSX=%1 AND POSY=%2").arg(dove.x());
    if (scalar(*ambiente.principale, tenuta.arg(dove.y())) == QLatin1String("0"))
        GTEST_SKIP() << "the window keeps no place";
    for (const int tenutaY : {area.top(), area.top() - 20}) {
        SCOPED_TRACE(tenutaY);
        ambiente.principale->executeImmediate(
            QStringLiteral("UPDATE STOPOS1 SET POSY=%1 WHERE POSX=%2 AND POSY=%3")
                .arg(tenutaY)
                .arg(dove.x())
                .arg(area.top()));
        bool vista = false;
        f.apri(ambiente, [&](QWidget& w) {
            vista = true;
            const QPoint atteso = cabe ? dove : area.topLeft();
            PilotaDialoghi::Attendi([&] { return w.pos() == atteso; }, 2000);
            EXPECT_EQ(w.pos(), atteso);
            if (cabe) {
                EXPECT_TRUE(area.contains(w.frameGeometry()))
                    << ::testing::PrintToString(w.frameGeometry());
            }
        });
        EXPECT_TRUE(vista);
    }
    EXPECT_EQ(TestiNonItaliani(prompts->texts() + pilota.testi()), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Finestre, FinestreOstili, ::testing::ValuesIn(FinestreDiOgniStanza()),
                         [](const auto& i) { return std::string(i.param.nome); });

// A call left to the event loop runs inside the guard like a connected slot: what it throws is
// shown, and the calls after it still run. One whose window has gone does not run.
TEST(Guardia, ADeferredCallRunsInsideTheGuardAndOnlyWhileItsWindowIsThere)
{
    ui::ScopedPrompts prompts;
    QObject finestra;
    QStringList eseguite;
    core::Differisci(0, &finestra, [&] {
        eseguite << "prima";
        throw core::ErroreUtente(QStringLiteral("Il codice non è disponibile."));
    });
    core::Differisci(0, &finestra, [&] { eseguite << "seconda"; });
    {
        QObject chiusa;
        core::Differisci(0, &chiusa, [&] { eseguite << "della finestra chiusa"; });
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(eseguite, (QStringList{"prima", "seconda"}));
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Error),
              QStringList{QStringLiteral("Il codice non è disponibile.")});
}

// A widget of a window that notes the keys it is given and the events it filters for others.
class CampoCheAnnota : public core::TConGuardia<QWidget>
{
public:
    CampoCheAnnota(QWidget* finestra, QStringList& eseguite)
        : core::TConGuardia<QWidget>(finestra), eseguite_(eseguite)
    {
    }

protected:
    void keyPressEvent(QKeyEvent*) override { eseguite_ << "tasto del campo"; }
    bool FiltroEventi(QObject*, QEvent*) override
    {
        eseguite_ << "filtro del campo";
        return false;
    }

private:
    QStringList& eseguite_;
};

// A window closed runs nothing more, however long its deletion waits: neither its timers (its
// own, or others working on its widgets) nor its deferred calls, the signals its widgets listen
// to, the events they filter for others or are given; the handlers of its close still run. One
// its owner closed and shows again runs them again.
TEST(Guardia, AClosedWindowRunsNoTimerDeferredCallOrHandlerUntilShownAgain)
{
    ui::ScopedPrompts prompts;
    const struct
    {
        const char* nome;
        // Opened by the host: it holds its call, releases it at the close and goes.
        bool apertaDallHost;
    } casi[] = {
        {"opened by the host", true},
        {"opened by another window", false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        QStringList eseguite;
        auto* f = new core::TFinestraModulo(nullptr, nullptr, 0);
        if (c.apertaDallHost)
            f->PrendiChiamata(nullptr);
        const QPointer<core::TFinestraModulo> finestra(f);
        auto* campo = new CampoCheAnnota(f, eseguite);
        QObject fuori;
        fuori.installEventFilter(campo);
        core::Collega(f, &core::TFinestraModulo::chiusa, f, [&] { eseguite << "chiusa"; });
        f->show();

        QEvent qualunque(QEvent::User);
        QKeyEvent tasto(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QTimer sulCampo;
        sulCampo.setSingleShot(true);
        core::Collega(&sulCampo, &QTimer::timeout, campo, [&] { eseguite << "timer sul campo"; });
        core::Collega(&fuori, &QObject::objectNameChanged, campo, [&] { eseguite << "segnale"; });
        // The close comes from a command of the window that goes on with the loop running, as
        // one showing a box does: the window's deletion waits for it.
        bool comandoFinito = false;
        core::Differisci(0, campo, [&] {
            // Due as the close comes, in the same pass of the loop.
            auto* suo = new QTimer(f);
            suo->setSingleShot(true);
            core::Collega(suo, &QTimer::timeout, f, [&] { eseguite << "timer della finestra"; });
            suo->start(0);
            sulCampo.start(0);
            core::Differisci(0, f, [&] { eseguite << "differita della finestra"; });
            core::Differisci(0, campo, [&] { eseguite << "differita del campo"; });
            ASSERT_TRUE(f->close());

            fuori.setObjectName(QStringLiteral("dopo la chiusura"));
            QCoreApplication::sendEvent(&fuori, &qualunque);
            QCoreApplication::sendEvent(campo, &tasto);
            // Due after the window's: once they have run, the loop has run past the window's.
            bool timerPassato = false, differitaPassata = false;
            QTimer dopo;
            dopo.setSingleShot(true);
            core::Collega(&dopo, &QTimer::timeout, &fuori, [&] { timerPassato = true; });
            dopo.start(0);
            core::Differisci(0, &fuori, [&] { differitaPassata = true; });
            EXPECT_TRUE(
                PilotaDialoghi::Attendi([&] { return timerPassato && differitaPassata; }, 5000));
            ASSERT_TRUE(finestra) << "the window went under its own command";
            comandoFinito = true;
        });
        ASSERT_TRUE(PilotaDialoghi::Attendi([&] { return comandoFinito; }, 5000));
        EXPECT_EQ(eseguite, QStringList{"chiusa"});

        if (c.apertaDallHost) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(finestra) << "the closed window was left";
            continue;
        }
        f->show();
        eseguite.clear();
        core::Differisci(0, campo, [&] { eseguite << "differita del campo"; });
        QCoreApplication::sendEvent(&fuori, &qualunque);
        fuori.setObjectName(QStringLiteral("dopo la riapertura"));
        QCoreApplication::sendEvent(campo, &tasto);
        EXPECT_TRUE(PilotaDialoghi::Attendi([&] { return eseguite.size() >= 4; }, 5000));
        EXPECT_EQ(eseguite, (QStringList{"filtro del campo", "segnale", "tasto del campo",
                                         "differita del campo"}));
        delete f;
    }
}

// A list's delegate filters its cells' editors as the window's own handlers run: once the window
// is closed, a Tab in an editor still open in it hands the list nothing (the data it would write
// to may be gone with the window's call); shown, the list takes what was typed.
TEST(Guardia, AClosedWindowsListTakesNothingFromACellEditorStillOpen)
{
    ui::ScopedPrompts prompts;
    const struct
    {
        const char* nome;
        bool chiusa;
        const char* nellaLista;
    } casi[] = {
        {"shown", false, "nuovo"},
        {"closed", true, "vecchio"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        core::TFinestraModulo f(nullptr, nullptr, 0);
        QStandardItemModel modello(1, 2);
        modello.setData(modello.index(0, 0), QStringLiteral("vecchio"));
        auto* lista = new QTableView(&f);
        lista->setModel(&modello);
        lista->setItemDelegate(new core::TDelegatoCampi(lista));
        f.show();
        lista->edit(modello.index(0, 0));
        auto* editor = lista->viewport()->findChild<core::TCampoTesto*>();
        ASSERT_TRUE(editor);
        editor->setText(QStringLiteral("nuovo"));
        if (c.chiusa) {
            ASSERT_TRUE(f.close());
        }
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &tab);
        EXPECT_EQ(modello.data(modello.index(0, 0)).toString(), QString::fromUtf8(c.nellaLista));
    }
}

// The handlers a list, a memo, the shared grid or a scroll area of a window has for what its
// viewport hands it, what they ran and whether they fail.
struct GestoriDelViewport
{
    QStringList eseguiti;
    bool falliscono = false;
    void Esegui(const char* gestore)
    {
        eseguiti << QString::fromLatin1(gestore);
        if (falliscono)
            throw core::ErroreUtente(QStringLiteral("La riga non è leggibile."));
    }
};

template <typename B> class ConGestoriDelViewport : public B
{
public:
    template <typename... A>
    explicit ConGestoriDelViewport(GestoriDelViewport& gestori, A&&... argomenti)
        : B(std::forward<A>(argomenti)...), gestori_(gestori)
    {
    }

protected:
    void mousePressEvent(QMouseEvent*) override { gestori_.Esegui("pressione"); }
    void wheelEvent(QWheelEvent*) override { gestori_.Esegui("rotella"); }
    void contextMenuEvent(QContextMenuEvent*) override { gestori_.Esegui("menu"); }
    void dragEnterEvent(QDragEnterEvent*) override { gestori_.Esegui("trascinamento"); }

private:
    GestoriDelViewport& gestori_;
};

// What the user does on a list's rows, a memo's text or a page's frames reaches the widget
// through its viewport, not through its own events: there too the handlers run inside the
// guard (what they throw is shown, the program goes on) and none runs once the window is
// closed.
TEST(Guardia, WhatAViewportHandsItsWidgetRunsInsideTheGuardAndNotOnceTheWindowIsClosed)
{
    using Crea = std::function<QAbstractScrollArea*(QWidget*, GestoriDelViewport&)>;
    const struct
    {
        const char* nome;
        Crea crea;
    } widget[] = {
        {"list",
         [](QWidget* f, GestoriDelViewport& g) {
             return new ConGestoriDelViewport<core::TVista<QListView>>(g, core::UsoVista::Record,
                                                                       f);
         }},
        {"memo",
         [](QWidget* f, GestoriDelViewport& g) {
             return new ConGestoriDelViewport<core::TMemoTesto>(g, f);
         }},
        {"shared grid",
         [](QWidget* f, GestoriDelViewport& g) {
             return new ConGestoriDelViewport<core::TQorGrid>(g, f);
         }},
        {"scroll area",
         [](QWidget* f, GestoriDelViewport& g) {
             return new ConGestoriDelViewport<core::TConGuardia<QScrollArea>>(g, f);
         }},
    };
    QMimeData trascinato;
    trascinato.setText(QStringLiteral("Rossi"));
    const QPointF punto(5, 5);
    const std::function<std::unique_ptr<QEvent>()> eventi[] = {
        [&] {
            return std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, punto, punto,
                                                 Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        },
        [&] {
            return std::make_unique<QWheelEvent>(punto, punto, QPoint(), QPoint(0, -120),
                                                 Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                                                 false);
        },
        [&] {
            return std::make_unique<QContextMenuEvent>(QContextMenuEvent::Mouse, punto.toPoint());
        },
        [&] {
            return std::make_unique<QDragEnterEvent>(punto.toPoint(), Qt::CopyAction, &trascinato,
                                                     Qt::LeftButton, Qt::NoModifier);
        },
    };
    const QStringList tutti{"pressione", "rotella", "menu", "trascinamento"};
    const QString errore = QStringLiteral("La riga non è leggibile.");
    for (const auto& w : widget) {
        for (const bool chiusa : {false, true}) {
            SCOPED_TRACE(std::string(w.nome) + (chiusa ? ", window closed" : ", handlers fail"));
            ui::ScopedPrompts prompts;
            core::TFinestraModulo f(nullptr, nullptr, 0);
            GestoriDelViewport gestori;
            QAbstractScrollArea* area = w.crea(&f, gestori);
            area->viewport()->setAcceptDrops(true);
            f.resize(300, 200);
            area->resize(200, 150);
            f.show();
            if (chiusa) {
                ASSERT_TRUE(f.close());
            }
            gestori.falliscono = true;
            QStringList usciti;
            for (const auto& evento : eventi) {
                const std::unique_ptr<QEvent> e = evento();
                try {
                    QCoreApplication::sendEvent(area->viewport(), e.get());
                } catch (...) {
                    usciti << QString::number(e->type());
                }
            }
            EXPECT_EQ(usciti, QStringList{}) << "a handler's failure left the guard";
            EXPECT_EQ(gestori.eseguiti, chiusa ? QStringList{} : tutti);
            EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Error),
                      chiusa ? QStringList{} : QStringList(tutti.size(), errore));
        }
    }
}

// A window of the system, with a field the user is typing in and what its handler reads.
class FinestraConCampo : public core::TFinestraModulo
{
public:
    FinestraConCampo(QWidget* owner, QStringList& eseguite)
        : core::TFinestraModulo(owner, nullptr, 0), campo(new core::TCampoTesto(this))
    {
        core::Collega(campo, &QLineEdit::editingFinished, this,
                      [this, &eseguite] { eseguite << QStringLiteral("fine modifica ") + nome_; });
        core::Collega(campo, &QLineEdit::textChanged, this,
                      [&eseguite] { eseguite << QStringLiteral("testo cambiato"); });
    }

    core::TCampoTesto* campo;

private:
    QString nome_ = QStringLiteral("del campo");
};

// A window deleted while it stands open (its owner deleted under it, or the window itself)
// closes on the way out, after its own part is gone: the field that loses the focus then must
// not run the window's handler on what is left of the window.
TEST(Guardia, AWindowDeletedWhileOpenRunsNoHandlerOfItsOwnOnTheWayOut)
{
    ui::ScopedPrompts prompts;
    const struct
    {
        const char* nome;
        // Opened by another window, which is deleted with it open.
        bool dentroUnAltra;
    } casi[] = {
        {"deleted by its owner's deletion", true},
        {"deleted itself", false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        QStringList eseguite;
        QPointer<QWidget> proprietaria;
        if (c.dentroUnAltra) {
            proprietaria = new core::TFinestraModulo(nullptr, nullptr, 0);
            proprietaria->show();
        }
        auto* f = new FinestraConCampo(proprietaria, eseguite);
        f->show();
        f->activateWindow();
        f->campo->setFocus();
        ASSERT_TRUE(PilotaDialoghi::Attendi([&] { return f->campo->hasFocus(); }, 5000));
        // Typed, not yet confirmed: the focus leaving the field ends the edit.
        f->campo->insert(QStringLiteral("abc"));
        ASSERT_EQ(eseguite, QStringList{"testo cambiato"});
        eseguite.clear();

        if (c.dentroUnAltra)
            delete proprietaria.data();
        else
            delete f;
        EXPECT_EQ(eseguite, QStringList{});
    }
}

// The kinds of input a user gives a window, each with a control of its own that shows it was
// reached: a key types into a field, a click (press and release) presses a button, the wheel
// moves a scroll bar.
struct TipoDiInput
{
    const char* nome;
    std::function<QWidget*(QWidget* finestra)> crea;
    // Posted to `a` as the platform hands it over, to be delivered by the next pump.
    std::function<void(QWidget* a)> invia;
    std::function<bool(const QWidget* a)> ricevuto;
};

const TipoDiInput tipiDiInput[] = {
    {"key", [](QWidget* f) -> QWidget* { return new core::TCampoTesto(f); },
     [](QWidget* a) {
         QCoreApplication::postEvent(
             a, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
         QCoreApplication::postEvent(
             a, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
     },
     [](const QWidget* a) { return !static_cast<const QLineEdit*>(a)->text().isEmpty(); }},
    {"click",
     [](QWidget* f) -> QWidget* {
         auto* b = new QPushButton(QStringLiteral("Premi"), f);
         b->setCheckable(true);
         return b;
     },
     [](QWidget* a) {
         const QPointF centro = QRectF(a->rect()).center();
         QCoreApplication::postEvent(a, new QMouseEvent(QEvent::MouseButtonPress, centro,
                                                        a->mapToGlobal(centro), Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
         QCoreApplication::postEvent(a, new QMouseEvent(QEvent::MouseButtonRelease, centro,
                                                        a->mapToGlobal(centro), Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
     },
     [](const QWidget* a) { return static_cast<const QPushButton*>(a)->isChecked(); }},
    {"wheel",
     [](QWidget* f) -> QWidget* {
         auto* s = new QScrollBar(Qt::Vertical, f);
         s->setValue(50);
         return s;
     },
     [](QWidget* a) {
         const QPointF centro = QRectF(a->rect()).center();
         QCoreApplication::postEvent(a, new QWheelEvent(centro, a->mapToGlobal(centro), QPoint(),
                                                        QPoint(0, -120), Qt::NoButton,
                                                        Qt::NoModifier, Qt::NoScrollPhase, false));
     },
     [](const QWidget* a) { return static_cast<const QScrollBar*>(a)->value() != 50; }},
};

// A command letting events run through the one step (a print under its progress window): every
// kind of input waiting for the window beneath (a key, a click, the wheel) is dropped, the same
// for the progress window reaches it, and a question asked from the progress window hears its
// own; the window's close asked meanwhile waits for the command, whose step answers that it
// should stop, and runs once it returns.
TEST(Guardia, ACommandPumpingEventsKeepsItsWindowAndOnlyItsProgressHearsTheInput)
{
    ui::ScopedPrompts prompts;
    core::TFinestraModulo finestra(nullptr, nullptr, 0);
    auto* sottoDisposti = new QVBoxLayout(&finestra);
    core::TConGuardia<QWidget> avanzamento(&finestra, Qt::Window);
    auto* avanzamentoDisposti = new QVBoxLayout(&avanzamento);
    // Each kind's control beneath and in the progress window, in the order of the table.
    QList<QPair<QWidget*, QWidget*>> controlli;
    for (const TipoDiInput& t : tipiDiInput) {
        controlli.emplaceBack(t.crea(&finestra), t.crea(&avanzamento));
        sottoDisposti->addWidget(controlli.last().first);
        avanzamentoDisposti->addWidget(controlli.last().second);
    }
    finestra.show();
    avanzamento.show();

    QStringList risposte;
    bool chiusaDurante = true;
    core::Differisci(0, &finestra, [&] {
        for (int i = 0; i < controlli.size(); ++i) {
            tipiDiInput[i].invia(controlli[i].first);
            tipiDiInput[i].invia(controlli[i].second);
        }
        risposte << (core::PompaEventi(&avanzamento) ? "avanti" : "ferma");
        // Asked to close from the event loop (the window's frame, the program's end) while
        // its command works: it stays until the command returns.
        QMetaObject::invokeMethod(
            &finestra, [&] { finestra.close(); }, Qt::QueuedConnection);
        risposte << (core::PompaEventi(&avanzamento) ? "avanti" : "ferma");
        chiusaDurante = !finestra.isVisible();
    });
    EXPECT_TRUE(PilotaDialoghi::Attendi([&] { return risposte.size() == 2; }, 5000));
    QStringList ricevuti;
    for (int i = 0; i < controlli.size(); ++i) {
        const TipoDiInput& t = tipiDiInput[i];
        if (t.ricevuto(controlli[i].first))
            ricevuti << QStringLiteral("%1 beneath").arg(QLatin1String(t.nome));
        if (t.ricevuto(controlli[i].second))
            ricevuti << QStringLiteral("%1 in the progress window").arg(QLatin1String(t.nome));
    }
    EXPECT_EQ(ricevuti, (QStringList{"key in the progress window", "click in the progress window",
                                     "wheel in the progress window"}));
    EXPECT_EQ(risposte, (QStringList{"avanti", "ferma"}));
    EXPECT_FALSE(chiusaDurante) << "the window closed under its own command";
    EXPECT_TRUE(PilotaDialoghi::Attendi([&] { return !finestra.isVisible(); }, 5000))
        << "the close was not carried out once the command returned";
}

// A failing check on texts says which texts it saw, not the bytes of the objects.
TEST(StampaTesti, FailingChecksPrintTextsAsText)
{
    EXPECT_EQ(::testing::PrintToString(QStringLiteral("Perù")), "\"Perù\"");
    EXPECT_EQ(::testing::PrintToString(QStringList{"a", "è"}), "{\"a\", \"è\"}");
    EXPECT_EQ(::testing::PrintToString(QStringList{}), "{}");
}

} // namespace
