// The client register on the demo company: the protocol its callers open it with, the new
// client's code, the two layouts of the personal-data page and its checks, the way to page 2.

#include "clienti_di_prova.h"

#include "core/archivio/errore_sql.h"
#include "core/locks/blocco_riga.h"
#include "core/ui/dialoghi_input.h"
#include "core/ui/edit_data.h"
#include "core/windows/pagina_record.h"
#include "support/operatore_in_agguato.h"
#include "support/pilota_dialoghi.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextCursor>
#include <QWheelEvent>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using clients::TClientiForm;
using core::TModalitaRecord;

namespace {

const QString kOccupato =
    QStringLiteral("Attenzione: il record corrente è già in uso da parte di un altro operatore");

class ClientiTest : public ::testing::Test
{
protected:
    test::RegistroClienti r;
};

// What each caller does to open the register, and what the window is afterwards.
TEST_F(ClientiTest, TheOpeningProtocolOfEachCaller)
{
    struct Caso
    {
        const char* caller;
        std::function<bool(TClientiForm&)> apri;
        bool esito;
        TModalitaRecord modalita;
        bool ritorna;     // "Ri&torna" shown
        bool nuovo;       // "&Nuovo" enabled
        bool aggiorna;    // the refresh button shown
        QString corrente; // the list's current client
    };
    const Caso casi[] = {
        {"consultation", [](TClientiForm& f) { return f.SettaPerConsultazione("0000002"); }, true,
         TModalitaRecord::Consultazione, false, false, false, "0000002"},
        {"consultation of a missing code",
         [](TClientiForm& f) { return f.SettaPerConsultazione("9999999"); }, false,
         TModalitaRecord::Consultazione, false, false, false, "0000001"},
        {"edit of a client",
         [](TClientiForm& f) {
             f.AbilitaRitorno(true);
             f.DisabilitaRefresh();
             return f.SettaPerEditazione("0000003");
         },
         true, TModalitaRecord::Editazione, true, false, false, "0000003"},
        {"edit of a missing code", [](TClientiForm& f) { return f.SettaPerEditazione("9999999"); },
         false, TModalitaRecord::Consultazione, false, true, true, "0000001"},
        {"services card: patient register",
         [](TClientiForm& f) {
             f.SettaPerModalitaEsterna("0000002");
             return true;
         },
         true, TModalitaRecord::Consultazione, true, true, false, "0000002"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.caller);
        TClientiForm& f = r.apri();
        EXPECT_EQ(c.apri(f), c.esito);
        EXPECT_EQ(f.Modalita(), c.modalita);
        EXPECT_TRUE(f.ApertoDaAltraFinestra() || !c.esito);
        EXPECT_EQ(!f.FrameClientiPagina1Edit1_1->ButtonRitorna->isHidden(), c.ritorna);
        EXPECT_EQ(f.FrameClientiPagina1Edit1_1->ButtonNuovo->isEnabled(), c.nuovo);
        EXPECT_EQ(!f.FrameClientiPagina1Edit1_1->ButtonAggRete->isHidden(), c.aggiorna);
        EXPECT_EQ(f.ChiaveGriglia(), c.corrente);
        if (f.Modalita() != TModalitaRecord::Consultazione)
            f.FrameClientiPagina1Edit2_1ButtonAnnullaClick();
    }
    EXPECT_TRUE(r.avvisi().isEmpty()) << r.avvisi().join(" | ").toStdString();
}

// 3,000 clients more, Z000001 to Z003000, after the demo company's.
void ClientiInFondo(test::RegistroClienti& r)
{
    r.archivio->executeImmediate(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 3000) DO BEGIN "
        "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('Z' || LPAD(:I, 6, '0'), "
        "'LUNGO ' || :I); I = I + 1; END END");
}

// Opened on a client far down a long list, the register starts its list at him instead of
// reading every client above him; the rows above come when the user scrolls back past the top,
// and the register still stands on him.
TEST_F(ClientiTest, AClientFarDownIsReachedWithoutReadingTheClientsAboveHim)
{
    ClientiInFondo(r);
    // Back past the top by a key (the row before him becomes the current one) and by the
    // wheel (he stays the current one).
    struct Caso
    {
        const char* indietro;
        std::function<void(QWidget& griglia, QWidget& area)> scorri;
        const char* corrente;
    };
    const Caso casi[] = {
        {"Up", [](QWidget& g, QWidget&) { QTest::keyClick(&g, Qt::Key_Up); }, "Z002499"},
        {"wheel",
         [](QWidget&, QWidget& area) {
             QWheelEvent w(QPointF(10, 10), area.mapToGlobal(QPointF(10, 10)), QPoint(),
                           QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(&area, &w);
         },
         "Z002500"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.indietro);
        TClientiForm& f = r.apri();
        f.show();
        ASSERT_TRUE(f.SettaPerConsultazione("Z002500"));
        EXPECT_EQ(f.ChiaveGriglia(), "Z002500");
        core::TDataSetQuery* q = f.QueryPrincipale();
        EXPECT_LT(q->NumeroRighe(), 2500) << "the clients above him were read";
        const int suaRiga = q->RigaCorrente();
        f.Griglia()->setFocus();
        c.scorri(*f.Griglia(), *f.Griglia()->viewport());
        EXPECT_EQ(f.ChiaveGriglia(), c.corrente);
        EXPECT_GT(q->RigaCorrente(), suaRiga + 2000) << "the rows above were not read";
        f.close();
    }
    EXPECT_TRUE(r.avvisi().isEmpty()) << r.avvisi().join(" | ").toStdString();
}

// Closed, the register reads no more of its list: the key or the wheel that would read the
// clients above the one it started at reaches a list whose window has let its call go.
TEST_F(ClientiTest, AClosedRegisterReadsNoClientsAboveItsStart)
{
    ClientiInFondo(r);
    TClientiForm& f = r.apri();
    f.show();
    ASSERT_TRUE(f.SettaPerConsultazione("Z002500"));
    core::TDataSetQuery* q = f.QueryPrincipale();
    const int lette = q->NumeroRighe();
    ASSERT_LT(lette, 2500) << "the clients above him were read";
    auto* griglia = f.Griglia();
    griglia->setFocus();
    ASSERT_TRUE(f.close());

    QKeyEvent su(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(griglia, &su);
    QWheelEvent w(QPointF(10, 10), griglia->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(griglia->viewport(), &w);
    EXPECT_EQ(q->NumeroRighe(), lette);
    EXPECT_TRUE(r.avvisi().isEmpty()) << r.avvisi().join(" | ").toStdString();
}

TEST_F(ClientiTest, AnEditRefusedByAnotherOperatorsLockAnswersFalse)
{
    auto altro = r.altroOperatore();
    ASSERT_TRUE(altro.dm->DataModule()->CheckLockClienti("0000001", true));
    TClientiForm& f = r.apri();
    EXPECT_FALSE(f.SettaPerEditazione("0000001"));
    EXPECT_EQ(f.Modalita(), TModalitaRecord::Consultazione);
    // The data module's warning, once.
    EXPECT_EQ(r.avvisi(), QStringList{kOccupato});
    // Freed: the edit goes through.
    altro.dm->DataModule()->CheckLockClienti({}, false);
    EXPECT_TRUE(f.SettaPerEditazione("0000001"));
}

// The archive refuses a client whose note is "RIFIUTA".
void RifiutaNota(test::RegistroClienti& r)
{
    r.archivio->executeImmediate("CREATE EXCEPTION CLIENTE_RIFIUTATO 'cliente rifiutato'");
    r.archivio->executeImmediate("CREATE TRIGGER RIFIUTA_CLIENTE FOR CLIENTI BEFORE UPDATE AS "
                                 "BEGIN IF (NEW.NOTE = 'RIFIUTA') THEN EXCEPTION "
                                 "CLIENTE_RIFIUTATO; END");
}

// The record page driven through the register's buttons: the modes and their frames, a save
// the archive refuses, and a second operator kept out of the row until the first one leaves
// it, by a save or a cancel.
TEST_F(ClientiTest, ARefusedSaveKeepsTheRowLockedUntilTheOperatorLeavesIt)
{
    RifiutaNota(r);
    struct Caso
    {
        const char* uscita;
        bool salva; // leaves by a save (else by a cancel)
        const char* nota;
    };
    const Caso casi[] = {{"cancel", false, "Ospite abituale"}, {"save", true, "primo"}};
    r.esegui("UPDATE CLIENTI SET NOTE='Ospite abituale' WHERE CODICE='0000002'");
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.uscita);
        TClientiForm& f = r.apri();
        f.show();
        core::TPaginaRecord* p = f.PaginaRecord();
        ASSERT_TRUE(p->ButtonEdita && p->ButtonMemorizza && p->ButtonAnnulla);
        ASSERT_TRUE(f.Posiziona("0000002"));
        p->ButtonEdita->click();
        ASSERT_EQ(f.Modalita(), TModalitaRecord::Editazione);
        EXPECT_EQ(p->Notebook()->currentWidget()->objectName(), "Inserimento");
        EXPECT_FALSE(f.Griglia()->isEnabled());

        r.prompts->clear();
        f.FrameClientiPagina1Edit2_1->MemoNote->setPlainText("RIFIUTA");
        p->ButtonMemorizza->click();
        EXPECT_EQ(f.Modalita(), TModalitaRecord::Editazione);
        ASSERT_EQ(r.prompts->texts(ui::ScriptedPrompts::Shown::Error).size(), 1);
        // The refused statement holds the client's whole record: it is left in no file.
        EXPECT_FALSE(QFile::exists(core::PercorsoErroreSql(r.chiamata->Contesto()->GetNumUser())));
        // The row is still this operator's: another one cannot take it.
        auto altro = r.altroOperatore();
        EXPECT_FALSE(altro.dm->DataModule()->CheckLockClienti("0000002", true));

        if (c.salva) {
            f.FrameClientiPagina1Edit2_1->MemoNote->setPlainText("primo");
            p->ButtonMemorizza->click();
        } else {
            p->ButtonAnnulla->click();
        }
        EXPECT_EQ(f.Modalita(), TModalitaRecord::Consultazione);
        EXPECT_EQ(p->Notebook()->currentWidget()->objectName(), "Consultazione");
        EXPECT_TRUE(f.Griglia()->isEnabled());
        EXPECT_EQ(r.valore("SELECT NOTE FROM CLIENTI WHERE CODICE='0000002'"), c.nota);
        // Left: the other operator's edit goes through.
        EXPECT_TRUE(altro.dm->DataModule()->CheckLockClienti("0000002", true));
        altro.dm->DataModule()->CheckLockClienti({}, false);
    }
}

// A refused save whose lock another operator takes before it can be had again (the moment
// between the lock's release and the write): the edit ends, the page returns to browse and
// says why, and the other operator keeps the row.
TEST_F(ClientiTest, AnEditWhoseLockIsLostAtARefusedSaveEndsAndSaysWhy)
{
    RifiutaNota(r);
    r.apri();
    core::TTabXForm* ctx = r.chiamata->Contesto();
    auto altro = r.altroOperatore();
    core::TBloccoRiga proprio(ctx->IBDatabase1, "CLIENTI", "CODICE");
    bool cedi = false;
    core::TMotoreRecord motore(*ctx, "CLIENTI", "CODICE", [&](const QString& codice, bool blocca) {
        const bool fatto = proprio.Blocca(codice, blocca);
        if (!blocca && cedi) {
            EXPECT_TRUE(altro.dm->DataModule()->CheckLockClienti("0000002", true));
        }
        return fatto;
    });
    QWidget finestra;
    core::TPaginaRecord pagina(&finestra, "NotebookProva");
    pagina.Monta(new QWidget(&finestra), new QWidget(&finestra));
    pagina.ImpostaMotore(&motore);
    QVariantMap riga;
    ASSERT_EQ(motore.Edita("0000002", riga), core::TEsitoRecord::Fatto);
    pagina.SettaggioInterfaccia(TModalitaRecord::Editazione);

    cedi = true;
    EXPECT_EQ(motore.Memorizza({{"NOTE", "RIFIUTA"}}), core::TEsitoRecord::Errore);
    EXPECT_TRUE(motore.BloccoPerso());
    EXPECT_EQ(motore.Modalita(), TModalitaRecord::Consultazione);
    EXPECT_TRUE(pagina.ChiusaDopoRifiuto());
    EXPECT_EQ(pagina.ModalitaMostrata(), TModalitaRecord::Consultazione);
    EXPECT_EQ(pagina.Notebook()->currentIndex(), 0);
    EXPECT_EQ(r.avvisi(), QStringList{core::TPaginaRecord::MessaggioBloccoPerso()});
    // The other operator holds the row still; this one's lock is not taken behind his back.
    EXPECT_FALSE(proprio.Blocca("0000002", true));
}

// Another operator who takes the row in the instant this one's lock is let go (just before the
// write, or after a refused write and before the lock is taken back), saves through his own
// register and leaves it: his committed change is never overwritten, and this edit ends with
// the lost-lock message. One who only opens the row and leaves it changes nothing, and this
// edit goes on and saves.
TEST_F(ClientiTest, AnotherOperatorsSaveWhileTheLockIsLetGoIsNeverOverwritten)
{
    RifiutaNota(r);
    enum class Momento { PrimaDellaScrittura, DopoIlRifiuto };
    struct Caso
    {
        const char* nome;
        Momento momento;
        const char* primaNota; // this operator's first save ("RIFIUTA" is refused)
        bool altroSalva;       // the other operator saves (else he cancels)
        bool perso;            // this edit ends
        const char* nota;      // the note in the archive at the end
    };
    const Caso casi[] = {
        {"saved before the write", Momento::PrimaDellaScrittura, "di A", true, true, "di B"},
        {"saved after a refused write", Momento::DopoIlRifiuto, "RIFIUTA", true, true, "di B"},
        {"only opened after a refused write", Momento::DopoIlRifiuto, "RIFIUTA", false, false,
         "di A"},
    };
    r.apri();
    core::TTabXForm* ctx = r.chiamata->Contesto();
    auto altro = r.altroOperatore();
    std::unique_ptr<TClientiForm> suo(
        TClientiForm::CreaConParametri(nullptr, altro.chiamata->CellaContesto()));
    core::TBloccoRiga proprio(ctx->IBDatabase1, "CLIENTI", "CODICE");
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        r.esegui("UPDATE CLIENTI SET NOTE='prima' WHERE CODICE='0000002'");
        r.prompts->clear();
        std::function<void()> intervallo;
        const auto altroOperatore = [&] {
            ASSERT_TRUE(suo->SettaPerEditazione("0000002"));
            if (c.altroSalva) {
                suo->FrameClientiPagina1Edit2_1->MemoNote->setPlainText("di B");
                ASSERT_TRUE(suo->Memorizzazione());
            } else {
                suo->FrameClientiPagina1Edit2_1ButtonAnnullaClick();
            }
        };
        // The other operator comes in just after this one's lock goes, or just before it is
        // taken back.
        const auto entra = [&](Momento m) {
            if (intervallo && c.momento == m)
                std::exchange(intervallo, nullptr)();
        };
        core::TMotoreRecord motore(*ctx, "CLIENTI", "CODICE",
                                   [&](const QString& codice, bool blocca) {
                                       if (blocca)
                                           entra(Momento::DopoIlRifiuto);
                                       const bool fatto = proprio.Blocca(codice, blocca);
                                       if (!blocca)
                                           entra(Momento::PrimaDellaScrittura);
                                       return fatto;
                                   });
        QWidget finestra;
        core::TPaginaRecord pagina(&finestra, "NotebookProva");
        pagina.Monta(new QWidget(&finestra), new QWidget(&finestra));
        pagina.ImpostaMotore(&motore);
        QVariantMap riga;
        ASSERT_EQ(motore.Edita("0000002", riga), core::TEsitoRecord::Fatto);
        pagina.SettaggioInterfaccia(TModalitaRecord::Editazione);

        intervallo = altroOperatore;
        const core::TEsitoRecord esito = motore.Memorizza({{"NOTE", c.primaNota}});
        EXPECT_FALSE(intervallo) << "the other operator never came in";
        EXPECT_EQ(esito, c.momento == Momento::PrimaDellaScrittura ? core::TEsitoRecord::Occupato
                                                                   : core::TEsitoRecord::Errore);
        EXPECT_EQ(motore.BloccoPerso(), c.perso);
        EXPECT_EQ(pagina.ChiusaDopoRifiuto(), c.perso);
        if (c.perso) {
            EXPECT_EQ(r.avvisi(), QStringList{core::TPaginaRecord::MessaggioBloccoPerso()});
            // Ended without its lock: the other operator (or anyone) may edit the row.
            EXPECT_TRUE(altro.dm->DataModule()->CheckLockClienti("0000002", true));
            altro.dm->DataModule()->CheckLockClienti({}, false);
        } else {
            EXPECT_EQ(motore.Modalita(), TModalitaRecord::Editazione);
            EXPECT_EQ(motore.Memorizza({{"NOTE", "di A"}}), core::TEsitoRecord::Fatto);
        }
        EXPECT_EQ(r.valore("SELECT NOTE FROM CLIENTI WHERE CODICE='0000002'"), c.nota);
    }
}

// Another operator waits for the client this one edits and takes the row in whatever moment
// a save the archive refuses lets its lock go (before the write, and until it is taken back),
// writing his note at once. Over many edits, each a refused save and then a good one, his
// committed note is never overwritten: the edit ends instead.
TEST_F(ClientiTest, AnOperatorWaitingForTheRowNeverHasHisNoteOverwritten)
{
    RifiutaNota(r);
    TClientiForm& f = r.apri();
    auto* e = f.FrameClientiPagina1Edit2_1;
    test::OperatoreInAgguato altro(r.ditta.archivio, "CLIENTI", "CODICE", "0000002", "NOTE");
    constexpr int kModifiche = 40;
    int entrato = 0;
    int sovrascritte = 0;
    for (int n = 0; n < kModifiche; ++n) {
        r.esegui("UPDATE CLIENTI SET NOTE='prima' WHERE CODICE='0000002'");
        r.prompts->clear();
        ASSERT_TRUE(f.SettaPerEditazione("0000002")) << r.avvisi().join('|').toStdString();
        const QString suo = QStringLiteral("di B %1").arg(n);
        altro.arma(suo);
        e->MemoNote->setPlainText("RIFIUTA");
        f.Memorizzazione();
        // Refused: this edit has its lock back, or has ended.
        const bool entratoOra = altro.disarma();
        if (f.Modalita() == TModalitaRecord::Editazione) {
            e->MemoNote->setPlainText("di A");
            f.Memorizzazione();
        }
        if (f.Modalita() != TModalitaRecord::Consultazione)
            f.FrameClientiPagina1Edit2_1ButtonAnnullaClick();
        if (entratoOra) {
            ++entrato;
            sovrascritte += r.valore("SELECT NOTE FROM CLIENTI WHERE CODICE='0000002'") != suo;
        }
    }
    RecordProperty("entrato", entrato);
    RecordProperty("sovrascritte", sovrascritte);
    EXPECT_EQ(sovrascritte, 0) << "of " << kModifiche << " edits; the other operator got in "
                               << entrato << " times";
}

// A DOUBLE column that holds NaN is the same value each time the row is read: the engine's
// compare of the row with what the edit read (before the write, and when the lock is taken
// back after a refused write) finds it unchanged, and the row is saved like any other.
TEST_F(ClientiTest, ARowHoldingNaNInADoubleColumnIsSavedLikeAnyOther)
{
    r.archivio->executeImmediate(
        "CREATE EXCEPTION IMPOSTAZIONE_RIFIUTATA 'impostazione rifiutata'");
    r.archivio->executeImmediate(
        "CREATE TRIGGER RIFIUTA_IMPOSTAZIONE FOR TABX BEFORE UPDATE AS BEGIN IF "
        "(NEW.TESTO = 'RIFIUTA') THEN EXCEPTION IMPOSTAZIONE_RIFIUTATA; END");
    test::scriviEntro(*r.archivio, "TABX 99001", [&](db::Transaction& t) {
        db::Query q(*r.archivio, t);
        q.setSql("INSERT INTO TABX (CODICE, NOME, NUMERO) VALUES (99001, 'PROVA', :N)");
        q.setValue("N", std::numeric_limits<double>::quiet_NaN());
        q.execute();
    });
    r.apri();
    core::TTabXForm* ctx = r.chiamata->Contesto();
    core::TBloccoRiga blocco(ctx->IBDatabase1, "TABX", "CODICE");
    core::TMotoreRecord motore(*ctx, "TABX", "CODICE", [&](const QString& codice, bool blocca) {
        return blocco.Blocca(codice.isEmpty() ? QVariant() : QVariant(codice.toLongLong()),
                             blocca);
    });
    for (const bool rifiutata : {false, true}) {
        SCOPED_TRACE(rifiutata ? "after a refused save" : "at once");
        QVariantMap riga;
        ASSERT_EQ(motore.Edita("99001", riga), core::TEsitoRecord::Fatto);
        ASSERT_TRUE(std::isnan(riga.value("NUMERO").toDouble()));
        if (rifiutata) {
            EXPECT_EQ(motore.Memorizza({{"TESTO", "RIFIUTA"}}), core::TEsitoRecord::Errore);
            EXPECT_FALSE(motore.BloccoPerso());
            ASSERT_EQ(motore.Modalita(), TModalitaRecord::Editazione);
            // Another table's refused statement is kept for support, unlike a client's.
            EXPECT_TRUE(QFile::exists(core::PercorsoErroreSql(ctx->GetNumUser())));
        }
        const QString testo = rifiutata ? "dopo il rifiuto" : "subito";
        EXPECT_EQ(motore.Memorizza({{"TESTO", testo}}), core::TEsitoRecord::Fatto)
            << motore.Errore().toStdString();
        EXPECT_EQ(r.valore("SELECT TESTO FROM TABX WHERE CODICE=99001"), testo);
    }
}

// A write of the tests' own on a row a window holds (a save guard that failed leaves its lock
// behind) ends in seconds, naming the row, instead of waiting for the program's time-out.
TEST_F(ClientiTest, AFixtureWriteOnARowTheWindowHoldsEndsNamingTheRow)
{
    TClientiForm& f = r.apri();
    ASSERT_TRUE(f.SettaPerEditazione("0000002")) << r.avvisi().join('|').toStdString();
    try {
        r.esegui("UPDATE CLIENTI SET NOTE='di prova' WHERE CODICE='0000002'");
        ADD_FAILURE() << "written on a row the window holds";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("WHERE CODICE='0000002'"));
    }
    f.FrameClientiPagina1Edit2_1ButtonAnnullaClick();
}

// The name memo holds what is typed or pasted to 64 characters. A name already longer in the
// archive is shown whole, can be edited within its own length, and is saved as it was when
// only another field changes; once the user's name fits, 64 holds again.
TEST_F(ClientiTest, TheNameMemoHoldsTypingTo64AndKeepsALongerStoredName)
{
    const QString lungo = QString(60, QLatin1Char('A')) + QString(40, QLatin1Char('B'));
    r.esegui(QStringLiteral("UPDATE CLIENTI SET RAGSOC='%1' WHERE CODICE='0000001'").arg(lungo));
    TClientiForm& f = r.apri();
    auto* e = f.FrameClientiPagina1Edit2_1;
    ASSERT_TRUE(f.SettaPerEditazione("0000001"));
    QPlainTextEdit* memo = e->MemoRagSoc;
    EXPECT_EQ(memo->toPlainText(), lungo);
    QTextCursor fine = memo->textCursor();
    fine.movePosition(QTextCursor::End);
    memo->setTextCursor(fine);
    memo->insertPlainText(QStringLiteral("Z"));
    EXPECT_EQ(memo->toPlainText(), lungo);
    e->MemoNote->setPlainText(QStringLiteral("solo la nota"));
    e->ButtonMemorizza->click();
    ASSERT_EQ(f.Modalita(), TModalitaRecord::Consultazione)
        << r.avvisi().join(" | ").toStdString();
    EXPECT_EQ(r.valore("SELECT RAGSOC || '|' || NOTE FROM CLIENTI WHERE CODICE='0000001'"),
              lungo + "|solo la nota");

    ASSERT_TRUE(f.SettaPerEditazione("0000001"));
    EXPECT_EQ(memo->toPlainText(), lungo);
    memo->setPlainText(QStringLiteral("ROSSI MARIO"));
    QTextCursor c = memo->textCursor();
    c.setPosition(5);
    memo->setTextCursor(c);
    memo->insertPlainText(QString(" ") + QString(80, QLatin1Char('X')));
    EXPECT_EQ(memo->toPlainText(), "ROSSI " + QString(52, QLatin1Char('X')) + " MARIO");
    EXPECT_EQ(memo->textCursor().position(), 58);
    // Full, a typed letter is dropped where it was typed.
    memo->insertPlainText(QStringLiteral("Z"));
    EXPECT_EQ(memo->toPlainText(), "ROSSI " + QString(52, QLatin1Char('X')) + " MARIO");

    e->ButtonMemorizza->click();
    EXPECT_EQ(f.Modalita(), TModalitaRecord::Consultazione)
        << r.avvisi().join(" | ").toStdString();
    EXPECT_EQ(r.valore("SELECT RAGSOC FROM CLIENTI WHERE CODICE='0000001'"),
              "ROSSI " + QString(52, QLatin1Char('X')) + " MARIO");
}

TEST_F(ClientiTest, AnnullaClosesAWindowOpenedByAnotherOneAndRitornaAnswersOk)
{
    TClientiForm& f = r.apri();
    f.show();
    ASSERT_TRUE(f.SettaPerEditazione("0000002"));
    f.FrameClientiPagina1Edit2_1->ButtonAnnulla->click();
    EXPECT_EQ(f.Risultato(), TClientiForm::TRisultato::Annulla);
    EXPECT_FALSE(f.isVisible());
    // The lock was freed with the cancel.
    auto altro = r.altroOperatore();
    EXPECT_TRUE(altro.dm->DataModule()->CheckLockClienti("0000002", true));

    TClientiForm& g = r.apri();
    g.show();
    g.SettaPerModalitaEsterna("0000003");
    g.FrameClientiPagina1Edit1_1->ButtonRitorna->click();
    EXPECT_EQ(g.Risultato(), TClientiForm::TRisultato::Ok);
    EXPECT_EQ(g.RigaCorrente().value("CODICE").toString(), "0000003");
}

TEST_F(ClientiTest, TheWindowWillNotCloseDuringAnEdit)
{
    TClientiForm& f = r.apri();
    f.show();
    f.FrameClientiPagina1Edit1_1->ButtonEdita->click();
    ASSERT_EQ(f.Modalita(), TModalitaRecord::Editazione);
    f.close();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(r.avvisi(),
              QStringList{"Memorizzare o annullare le modifiche in corso prima di chiudere la "
                          "finestra"});
    f.FrameClientiPagina1Edit2_1->ButtonAnnulla->click();
    f.close();
    EXPECT_FALSE(f.isVisible());
}

// A grid look the archive refuses to store is not worth a box: the window closes all the same,
// and the log says why the look was not kept.
TEST_F(ClientiTest, TheWindowClosesWhenItsGridLookCannotBeSaved)
{
    r.archivio->executeImmediate("CREATE EXCEPTION ASPETTO_RIFIUTATO 'aspetto rifiutato'");
    r.archivio->executeImmediate("CREATE TRIGGER RIFIUTA_ASPETTO FOR STOASP1 BEFORE INSERT OR "
                                 "UPDATE OR DELETE AS BEGIN EXCEPTION ASPETTO_RIFIUTATO; END");
    TClientiForm& f = r.apri();
    f.show();
    r.prompts->clear();
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(r.avvisi(), QStringList{});
    QFile log(r.ditta.base.path(QStringLiteral("user/Errori.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray registrato = log.readAll();
    EXPECT_TRUE(registrato.contains("non conservato") && registrato.contains("aspetto rifiutato"))
        << registrato.toStdString();
}

// The new code's dialog refuses what cannot be a client's code, and keeps asking.
TEST_F(ClientiTest, TheNewCodeDialogRefusesBadCodesThenTheNewClientIsStored)
{
    TClientiForm& f = r.apri();
    test::PilotaDialoghi pilota;
    QString proposto;
    pilota.accodaPasso("NimIn1Form", [&](QWidget& w) {
        auto& d = static_cast<core::TNimIn1Form&>(w);
        proposto = d.Edit1->text();
        for (const char* codice : {"", "12A", "-5", "0000001", "0000010"}) {
            d.Edit1->setText(QString::fromLatin1(codice));
            d.OKBtn->click();
        }
    });
    f.FrameClientiPagina1Edit1_1->ButtonNuovo->click();
    EXPECT_EQ(pilota.passiRimasti(), 0);
    EXPECT_EQ(proposto, "0000004");
    EXPECT_EQ(r.avvisi(), (QStringList{"Inserire un codice", "Inserire un codice numerico valido",
                                       "Inserire un codice numerico valido",
                                       "Il codice inserito è già in uso"}));
    ASSERT_EQ(f.Modalita(), TModalitaRecord::Inserimento);
    EXPECT_EQ(f.FrameClientiPagina1Edit2_1->EditCodice->text(), "0000010");
    EXPECT_EQ(r.valore("SELECT CONSENSO1RICHIAMI || DATIINCOMPLETI FROM CLIENTI "
                       "WHERE CODICE='0000010'"),
              "00");

    f.FrameClientiPagina1Edit2_1->MemoRagSoc->setPlainText("O'NEILL JOHN");
    f.FrameClientiPagina1Edit2_1->ButtonMemorizza->click();
    EXPECT_EQ(f.Modalita(), TModalitaRecord::Consultazione);
    EXPECT_EQ(r.valore("SELECT RAGSOC FROM CLIENTI WHERE CODICE='0000010'"), "O´NEILL JOHN");
    EXPECT_EQ(f.ChiaveGriglia(), "0000010");
}

TEST_F(ClientiTest, ACancelledNewCodeOrANewClientCancelledLeavesNoRow)
{
    TClientiForm& f = r.apri();
    {
        test::PilotaDialoghi pilota;
        pilota.accodaPasso("NimIn1Form", [](QWidget& w) {
            static_cast<core::TNimIn1Form&>(w).CancelBtn->click();
        });
        f.FrameClientiPagina1Edit1_1->ButtonNuovo->click();
    }
    EXPECT_EQ(f.Modalita(), TModalitaRecord::Consultazione);
    {
        test::PilotaDialoghi pilota;
        pilota.accodaPasso("NimIn1Form",
                           [](QWidget& w) { static_cast<core::TNimIn1Form&>(w).OKBtn->click(); });
        f.FrameClientiPagina1Edit1_1->ButtonNuovo->click();
    }
    ASSERT_EQ(f.Modalita(), TModalitaRecord::Inserimento);
    EXPECT_EQ(r.valore("SELECT COUNT(*) FROM CLIENTI WHERE CODICE='0000004'"), "1");
    f.FrameClientiPagina1Edit2_1->ButtonAnnulla->click();
    EXPECT_EQ(r.valore("SELECT COUNT(*) FROM CLIENTI WHERE CODICE='0000004'"), "0");
    EXPECT_TRUE(r.avvisi().isEmpty()) << r.avvisi().join(" | ").toStdString();
}

// BIANCHI ANNA's instalments are paid by her holder: a save in the standard layout, which
// does not show the holder, keeps him, and the surname and name it does not show either.
TEST_F(ClientiTest, TheStandardLayoutKeepsTheHolderAndTheNamesItDoesNotShow)
{
    TClientiForm& f = r.apri();
    ASSERT_TRUE(f.SettaPerEditazione("0000002"));
    auto* e = f.FrameClientiPagina1Edit2_1;
    EXPECT_FALSE(e->Layout1());
    EXPECT_FALSE(e->EditIntestatario->isVisibleTo(e));
    e->MemoRagSoc->setPlainText("BIANCHI ANNA MARIA");
    e->EditIndirizzo->setText("VIA DEL CORSO 1");
    ASSERT_TRUE(test::Riuscita(f.Memorizzazione(), *r.prompts));
    EXPECT_EQ(r.valore("SELECT RAGSOC || '|' || COGNOME || '|' || NOME || '|' || INTESTATARIO || "
                       "'|' || PERSONACOLLEGATA || '|' || INDIRIZZO FROM CLIENTI WHERE "
                       "CODICE='0000002'"),
              "BIANCHI ANNA MARIA|BIANCHI|ANNA|0000003|0000003|VIA DEL CORSO 1");
}

TEST_F(ClientiTest, LayoutOneMakesTheNameFromSurnameAndNameAndWantsAHolder)
{
    r.impostazione("TipoSchedaClienti", "1");
    TClientiForm& f = r.apri();
    auto* e = f.FrameClientiPagina1Edit2_1;
    ASSERT_TRUE(e->Layout1());
    EXPECT_FALSE(e->MemoRagSoc->isVisibleTo(e));
    EXPECT_TRUE(e->EditCognome->isVisibleTo(e));
    {
        test::PilotaDialoghi pilota;
        pilota.accodaPasso("NimIn1Form",
                           [](QWidget& w) { static_cast<core::TNimIn1Form&>(w).OKBtn->click(); });
        f.FrameClientiPagina1Edit1_1->ButtonNuovo->click();
    }
    ASSERT_EQ(f.Modalita(), TModalitaRecord::Inserimento);
    // A new client pays for himself, in Italy.
    EXPECT_EQ(e->EditIntestatario->text(), "0000004");
    EXPECT_EQ(e->EditSiglaNazione->text(), "IT");

    // A date that is no date and a missing surname: both said, nothing written.
    e->EditDataNascita->setText("31/02/1990");
    EXPECT_FALSE(f.Memorizzazione());
    EXPECT_EQ(r.avvisi(), (QStringList{"Specificare una data valida per \"Nato il\"",
                                       "E' necessario inserire il cognome"}));
    EXPECT_TRUE(e->EditDataNascita->text().isEmpty());

    const struct
    {
        std::function<void()> prepara;
        QString avviso;
    } mancanze[] = {
        {[&] { e->EditCognome->setText("VERDI"); }, "E' necessario inserire il nome"},
        {[&] { e->EditNome->setText("LUCA"); }, "E' necessario inserire il sesso"},
        {[&] { e->ComboSesso->setCurrentText("M"); },
         "E' necessario inserire almeno un numero di telefono"},
        {[&] { e->EditCellRichiami->setText("333 1"); },
         "E' necessario inserire almeno un numero di telefono"},
        {[&] {
             e->EditTelAb->setText("06 1");
             e->EditIntestatario->clear();
         },
         "Attenzione: manca l'intestatario"},
        {[&] { e->EditIntestatario->setText("0000099"); },
         "L'intestatario inserito non è stato trovato in anagrafica"},
        {[&] {
             e->EditIntestatario->setText("0000004");
             e->EditPersonaCollegata->setText("X'Y");
         },
         "La persona collegata inserita non è stata trovata in anagrafica"},
    };
    for (const auto& m : mancanze) {
        r.prompts->clear();
        m.prepara();
        EXPECT_FALSE(f.Memorizzazione());
        EXPECT_EQ(r.avvisi(), QStringList{m.avviso});
    }
    e->EditPersonaCollegata->setText("0000001");
    ASSERT_TRUE(test::Riuscita(f.Memorizzazione(), *r.prompts));
    EXPECT_EQ(r.valore("SELECT RAGSOC || '|' || INTESTATARIO || '|' || PERSONACOLLEGATA || '|' "
                       "|| SIGLANAZIONE FROM CLIENTI WHERE CODICE='0000004'"),
              "VERDI LUCA|0000004|0000001|IT");
}

TEST_F(ClientiTest, TheFiscalCodeChecks)
{
    TClientiForm& f = r.apri();
    ASSERT_TRUE(f.SettaPerEditazione("0000002"));
    auto* e = f.FrameClientiPagina1Edit2_1;
    const QString iva = "Attenzione: il codice fiscale è una partita iva (tab per proseguire)";
    // A valid VAT number: said on the first exit only, and not at the save.
    e->EditCf->setText("12345670017");
    EXPECT_FALSE(e->EditCfExit());
    EXPECT_TRUE(e->EditCfExit());
    EXPECT_EQ(r.avvisi(), QStringList{iva});
    // Neither code nor VAT number: the check's own message, every time.
    e->EditCf->setText("RSSMRA85T10H501R");
    EXPECT_FALSE(e->EditCfExit());
    EXPECT_FALSE(e->EditCfExit());
    // The demo client ROSSI MARIO's own code on another client: saved after the warning.
    e->EditCf->setText("RSSMRA85T10H501O");
    EXPECT_TRUE(e->EditCfExit());
    r.prompts->clear();
    ASSERT_TRUE(test::Riuscita(f.Memorizzazione(), *r.prompts));
    EXPECT_EQ(r.avvisi(), QStringList{"Attenzione: codice fiscale già presente"});
    EXPECT_EQ(r.valore("SELECT CF FROM CLIENTI WHERE CODICE='0000002'"), "RSSMRA85T10H501O");

    ASSERT_TRUE(f.SettaPerEditazione("0000002"));
    e->EditCf->setText("12345670017");
    r.prompts->clear();
    ASSERT_TRUE(test::Riuscita(f.Memorizzazione(), *r.prompts));
    EXPECT_TRUE(r.avvisi().isEmpty()) << r.avvisi().join(" | ").toStdString();
}

// Codes typed into the page are values: an apostrophe neither breaks the statement nor
// finds another row, and an unknown code is emptied when the field is left.
TEST_F(ClientiTest, TypedCodesAreDecodedAsValues)
{
    TClientiForm& f = r.apri();
    ASSERT_TRUE(f.SettaPerEditazione("0000001"));
    auto* e = f.FrameClientiPagina1Edit2_1;
    e->EditInviatoDa->setText("M01");
    EXPECT_TRUE(e->EditInviatoDaExit());
    EXPECT_EQ(e->StaticRagSocInviatoDa->text(), "DOTT. GIALLI ROBERTO");
    for (const char* codice : {"M01' OR '1'='1", "X"}) {
        e->EditMedicoCurante->setText(QString::fromLatin1(codice));
        EXPECT_FALSE(e->EditMedicoCuranteExit());
        EXPECT_TRUE(e->EditMedicoCurante->text().isEmpty());
    }
    e->EditAsl->setText("030308");
    EXPECT_TRUE(e->EditAslExit());
    EXPECT_EQ(e->StaticDescrizioneAsl->text(), "ATS Milano");
    e->EditAsl->setText("0303'08");
    EXPECT_FALSE(e->EditAslExit());
    EXPECT_EQ(r.avvisi(), (QStringList{"Attenzione: impostato medico curante inesistente",
                                       "Attenzione: impostato medico curante inesistente",
                                       "Attenzione: impostata asl inesistente"}));
    f.FrameClientiPagina1Edit2_1ButtonAnnullaClick();
}

void Digita(QWidget* w, Qt::Key tasto, const QString& testo)
{
    QKeyEvent premuto(QEvent::KeyPress, tasto, Qt::NoModifier, testo);
    QCoreApplication::sendEvent(w, &premuto);
}

// Decoded names come after a pause in typing; the holder's is yellow when another client
// pays. With "ForzaMaiuscoloCli" what is typed is kept in capitals, but accented letters of
// the memos stay as typed.
TEST_F(ClientiTest, DecodedNamesAndCapitals)
{
    r.impostazione("TipoSchedaClienti", "1");
    r.impostazione("ForzaMaiuscoloCli", "1");
    TClientiForm& f = r.apri();
    auto* v = f.FrameClientiPagina1Edit1_1;
    ASSERT_TRUE(f.Posiziona("0000002"));
    EXPECT_TRUE(test::PilotaDialoghi::Attendi(
        [&] { return v->StaticIntestatario->text() == "D´ANGELO LUCA"; }, 3000));
    EXPECT_TRUE(v->StaticIntestatario->styleSheet().contains("yellow"));

    ASSERT_TRUE(f.SettaPerEditazione("0000002"));
    auto* e = f.FrameClientiPagina1Edit2_1;
    e->EditIntestatario->setText("0000002");
    e->EditInviatoDa->setText("M02");
    EXPECT_TRUE(e->StaticRagSocInviatoDa->text().isEmpty());
    EXPECT_TRUE(test::PilotaDialoghi::Attendi(
        [&] {
            return e->StaticRagSocInviatoDa->text() == "DOTT.SSA ROSA ELENA" &&
                   e->StaticIntestatario->text() == "BIANCHI ANNA";
        },
        3000));
    EXPECT_FALSE(e->StaticIntestatario->styleSheet().contains("yellow"));

    e->EditEMail->clear();
    Digita(e->EditEMail, Qt::Key_A, "a");
    Digita(e->EditEMail, Qt::Key_B, "b");
    e->MemoNote->clear();
    Digita(e->MemoNote, Qt::Key_A, "a");
    e->MemoNote->insertPlainText("è");
    EXPECT_EQ(e->EditEMail->text(), "AB");
    EXPECT_EQ(e->MemoNote->toPlainText(), "Aè");
    f.FrameClientiPagina1Edit2_1ButtonAnnullaClick();
}

// Going to page 2 from the edit page saves first: when the save fails nothing more happens,
// the same client stays in its edit page.
TEST_F(ClientiTest, PageTwoFromTheEditPageStopsAtAFailedSave)
{
    r.contabilitaLocale();
    r.impostazione("ContTuttiCliFT", "1");
    TClientiForm& f = r.apri();
    ASSERT_TRUE(f.Pagina2Utilizzabile());
    ASSERT_TRUE(f.SettaPerEditazione("0000002"));
    auto* e = f.FrameClientiPagina1Edit2_1;
    e->EditDataRichiamo->setText("99/99/9999");
    r.prompts->pushAnswer(ui::Answer::Yes);
    e->ButtonPagina2->click();
    EXPECT_EQ(f.Modalita(), TModalitaRecord::Editazione);
    EXPECT_EQ(f.Motore()->ChiaveCorrente, "0000002");
    EXPECT_EQ(f.PaginaEsterna(), 0);
    EXPECT_TRUE(r.clienteLocale("0000002").isEmpty());
    EXPECT_EQ(r.avvisi().last(), "Specificare una data valida per \"Data richiamo\"");

    // Saved, edited again, copied, and page 2 shown.
    r.prompts->pushAnswer(ui::Answer::Yes);
    e->ButtonPagina2->click();
    EXPECT_EQ(f.PaginaEsterna(), 1);
    EXPECT_EQ(f.Modalita(), TModalitaRecord::Editazione);
    EXPECT_EQ(r.clienteLocale("0000002").value("RagSoc").toString(), "BIANCHI ANNA");
    f.FrameClientiPagina2Edit1_1ButtonChiudiClick();
    f.FrameClientiPagina1Edit2_1ButtonAnnullaClick();
}

TEST_F(ClientiTest, PageTwoIsRefusedWhereTheCompanyDoesNotAllowIt)
{
    r.contabilitaLocale();
    TClientiForm& f = r.apri();
    // Not sent by "0" and not every client in accounting.
    f.FrameClientiPagina1Edit1_1ButtonPagina2Click();
    EXPECT_EQ(r.avvisi(), QStringList{"Operazione non consentita"});
    EXPECT_EQ(f.PaginaEsterna(), 0);
    r.esegui("UPDATE CLIENTI SET INVIATODA='0' WHERE CODICE='0000001'");
    f.FrameClientiPagina1Edit1_1ButtonAggReteClick();
    ASSERT_EQ(f.ChiaveGriglia(), "0000001");
    f.FrameClientiPagina1Edit1_1ButtonPagina2Click();
    EXPECT_EQ(f.PaginaEsterna(), 1);
}

} // namespace
