// The query window in history mode on the demo archive: the base definition restored at the
// first showing only, the look of the answer kept and applied again, a chain of steps built,
// walked and trimmed by two users at once (and refused to a second instance of one of them),
// and the user's parameters.

#include "query/finestre/query_form.h"

#include "core/context/tabx_form.h"
#include "platform/db/database.h"
#include "platform/localtables/local_table.h"
#include "platform/ui/scripted_prompts.h"
#include "query/esporta/esporta_query.h"
#include "query/finestre/selezione_query.h"
#include "query/finestre/storico_finestra.h"
#include "query/finestre/storico_query.h"
#include "query/motore/motore_query.h"
#include "query/storico/catena.h"
#include "support/archivi.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace query;
using Kind = ui::ScriptedPrompts::Shown;

namespace {

void Tasto(QWidget* w, int tasto)
{
    QKeyEvent giu(QEvent::KeyPress, tasto, Qt::NoModifier);
    QKeyEvent su(QEvent::KeyRelease, tasto, Qt::NoModifier);
    QApplication::sendEvent(w, &giu);
    QApplication::sendEvent(w, &su);
}

class StoricoFinestra : public ::testing::Test
{
protected:
    void SetUp() override { archivio = test::createMainArchive(base.path("archivio.fdb"), true); }

    std::unique_ptr<TIBLQueryForm> Apri(db::Database& db, int utente)
    {
        auto f = std::make_unique<TIBLQueryForm>(db, "CLIENTI", "", base.path("lavoro"), "DEMO",
                                                 utente);
        ImpostaStoricoFinestra(*f, db, "CLIENTI", utente);
        EXPECT_TRUE(f->ArchivioStorico);
        f->resize(1000, 700);
        f->show();
        return f;
    }
    static int Riga(TIBLQueryForm& f, const QString& nome)
    {
        const TDefinizione& d = f.Definizione().Definizione();
        for (int i = 0; i < d.size(); ++i)
            if (d[i].Nome == nome)
                return i;
        return -1;
    }
    static void Scrivi(TIBLQueryForm& f, const QString& nome, const QString& condizione)
    {
        const QModelIndex i =
            f.Definizione().index(Riga(f, nome), TModelloDefinizione::ColCondizione);
        f.DBGrid1->setCurrentIndex(i);
        f.Definizione().setData(i, condizione);
    }
    static void Mostra(TIBLQueryForm& f, const QStringList& campi)
    {
        f.ButtonDeselezionaTutto->click();
        for (TRigaDefinizione& r : f.Definizione().Definizione())
            if (campi.contains(r.Nome))
                r.Mostra = RigaCampoMostrato;
        f.Definizione().Aggiornato();
    }
    static QStringList Righe(TIBLQueryForm& f)
    {
        QStringList r;
        for (const TRigaDefinizione& d : f.Definizione().Definizione())
            r << d.Nome + "/" + QString::number(d.Mostra) + "/" + d.Condizione;
        return r;
    }
    QString Conta(const QString& tabella)
    {
        return test::scalar(*archivio, "SELECT COUNT(*) FROM " + tabella);
    }

    test::BaseFolder base;
    std::unique_ptr<db::Database> archivio;
    ui::ScopedPrompts prompts;
};

TEST_F(StoricoFinestra, TheBaseIsRestoredAtTheFirstShowingOnlyAndKeptOnClosing)
{
    auto f = Apri(*archivio, 3);
    Mostra(*f, {"CODICE", "CITTA"});
    Scrivi(*f, "CITTA", "ROMA");
    // Closing asks to keep the changed definition.
    prompts->pushAnswer(ui::Answer::Ok);
    f->ButtonChiudi->click();
    EXPECT_EQ(prompts->texts(Kind::OkCancel).last(), "Aggiornare lo storico interrogazioni?");
    const QStringList salvata = Righe(*f);
    f.reset();

    f = Apri(*archivio, 3);
    EXPECT_EQ(Righe(*f), salvata);
    // Showing the window again (as after a dialog) never undoes what the user typed.
    Scrivi(*f, "CITTA", "MILANO");
    f->hide();
    f->show();
    EXPECT_EQ(f->Definizione().Definizione()[Riga(*f, "CITTA")].Condizione, "MILANO");
    // Another user's window on the same table has its own base.
    auto altro = Apri(*archivio, 4);
    EXPECT_EQ(altro->Definizione().Definizione()[Riga(*altro, "CITTA")].Mostra, 1);
}

TEST_F(StoricoFinestra, TheLookOfTheAnswerIsKeptAndAppliedAgain)
{
    auto f = Apri(*archivio, 3);
    // DATIINCOMPLETI holds one character: its column is narrower than the header's own minimum.
    Mostra(*f, {"CODICE", "RAGSOC", "CITTA", "DATIINCOMPLETI"});
    // The look the window gives the answer by itself, where none is kept: nothing is asked.
    ASSERT_TRUE(f->ButtonEseguiInterrogazioneClick()) << prompts->texts().join('|').toStdString();
    f->ButtonRitornaQuery->click();
    EXPECT_TRUE(prompts->texts(Kind::OkCancel).isEmpty())
        << prompts->texts().join('|').toStdString();
    ASSERT_TRUE(f->ButtonEseguiInterrogazioneClick()) << prompts->texts().join('|').toStdString();
    f->DBGrid2->setColumnHidden(1, true);
    f->DBGrid2->setColumnWidth(2, 20 * f->DBGrid2->fontMetrics().averageCharWidth() + 12);
    prompts->pushAnswer(ui::Answer::Ok);
    f->ButtonRitornaQuery->click();
    EXPECT_EQ(prompts->texts(Kind::OkCancel).last(), "Aggiornare lo storico aspetto?");
    ASSERT_TRUE(f->ButtonEseguiInterrogazioneClick());
    EXPECT_TRUE(f->DBGrid2->isColumnHidden(1));
    EXPECT_FALSE(f->DBGrid2->isColumnHidden(0));
    // Back again with nothing changed: nothing is asked.
    const auto domande = prompts->texts(Kind::OkCancel).size();
    f->ButtonRitornaQuery->click();
    EXPECT_EQ(prompts->texts(Kind::OkCancel).size(), domande);
}

// A look kept for an answer whose query was not kept: its order/total codes name positions of
// that answer, so another answer never takes them (nor the order dialog, the print or the
// totals); the answer it fits is ordered by them again.
TEST_F(StoricoFinestra, AStoredOrderIsTakenOnlyByTheAnswerItsLookFits)
{
    auto f = Apri(*archivio, 3);
    QString errore;
    ASSERT_TRUE(f->Storico().Archivio().SalvaAspetto(
        f->ChiaveStorico,
        {{0, "CODICE", 8, 1, 0, 0}, {1, "RAGSOC", 20, 1, 1, 0}, {2, "CITTA", 20, 1, 2, 10100}},
        errore))
        << errore.toStdString();
    f.reset();

    f = Apri(*archivio, 3);
    const auto codici = [&f] {
        QList<int> c;
        for (int p = 0; p < TCodiciRaggruppa::kCampi; ++p)
            if (f->Motore().CodiciRaggruppa[p] != 0)
                c << p << f->Motore().CodiciRaggruppa[p];
        return c;
    };
    // The starting definition's answer: the look does not fit it.
    ASSERT_TRUE(f->ButtonEseguiInterrogazioneClick()) << prompts->texts().join('|').toStdString();
    ASSERT_NE(f->Risposta()->NumeroCampi(), 3);
    EXPECT_EQ(codici(), QList<int>{});
    // The order the user gives in this session stays over another run.
    f->Motore().CodiciRaggruppa[1] = 100;
    prompts->pushAnswer(ui::Answer::Cancel);
    f->ButtonRitornaQuery->click();
    ASSERT_TRUE(f->ButtonEseguiInterrogazioneClick());
    EXPECT_EQ(codici(), (QList<int>{1, 100}));
    prompts->pushAnswer(ui::Answer::Cancel);
    f->ButtonRitornaQuery->click();

    // The answer the look fits takes its codes and its order.
    Mostra(*f, {"CODICE", "RAGSOC", "CITTA"});
    ASSERT_TRUE(f->ButtonEseguiInterrogazioneClick()) << prompts->texts().join('|').toStdString();
    EXPECT_EQ(codici(), (QList<int>{2, 10100}));
    const QAbstractItemModel* m = f->DBGrid2->model();
    QStringList citta;
    for (int r = 0; r < m->rowCount(); ++r)
        citta << m->index(r, 2).data().toString();
    ASSERT_GE(citta.size(), 2);
    QStringList attese = citta;
    std::sort(attese.begin(), attese.end(), std::greater<>());
    EXPECT_EQ(citta, attese);
}

// A stored column narrower than its name shows the name cut to the width; the window that shows
// only the answer offers to keep its look when it closes, never while it is busy.
TEST_F(StoricoFinestra, NarrowTitlesAreCutAndTheAnswerOnlyWindowKeepsItsLookOnClosing)
{
    auto f = Apri(*archivio, 3);
    Mostra(*f, {"CODICE", "RAGSOC", "CITTA"});
    ASSERT_TRUE(f->ButtonEseguiInterrogazioneClick()) << prompts->texts().join('|').toStdString();
    f->DBGrid2->setColumnWidth(1, 3 * f->DBGrid2->fontMetrics().averageCharWidth() + 12);
    prompts->pushAnswer(ui::Answer::Ok);
    f->ButtonRitornaQuery->click();
    ASSERT_TRUE(f->ButtonEseguiInterrogazioneClick());
    const QAbstractItemModel* m = f->DBGrid2->model();
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "RAG");
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "CITTA");
    f.reset();

    auto solo = Apri(*archivio, 3);
    solo->SoloRisposta = true;
    Mostra(*solo, {"CODICE", "RAGSOC", "CITTA"});
    ASSERT_TRUE(solo->ButtonEseguiInterrogazioneClick());
    EXPECT_TRUE(solo->ButtonRitornaQuery->isHidden());
    EXPECT_TRUE(solo->ButtonChiudi2->isVisible());
    solo->DBGrid2->setColumnHidden(2, true);
    // Busy: the answer's commands wait and closing is refused.
    SegnaOccupata(*solo, true);
    EXPECT_FALSE(solo->ButtonChiudi2->isEnabled());
    solo->ButtonChiudiClick();
    EXPECT_TRUE(solo->isVisible());
    SegnaOccupata(*solo, false);
    const auto domande = prompts->texts(Kind::OkCancel).size();
    prompts->pushAnswer(ui::Answer::Ok);
    solo->ButtonChiudi2->click();
    ASSERT_EQ(prompts->texts(Kind::OkCancel).size(), domande + 1);
    EXPECT_EQ(prompts->texts(Kind::OkCancel).last(), "Aggiornare lo storico aspetto?");
    EXPECT_FALSE(solo->isVisible());
    const TAspetto salvato = solo->Storico().Archivio().RecuperaAspetto(solo->ChiaveStorico);
    ASSERT_EQ(salvato.size(), 3);
    EXPECT_EQ(salvato[2].NomeCampo, "CITTA");
    EXPECT_EQ(salvato[2].Vis, 0);
    EXPECT_EQ(salvato[1].Dim, 3);
}

TEST_F(StoricoFinestra, TwoUsersChainThreeStepsEachWithTheirOwnKeysAndTables)
{
    auto seconda = test::attachArchive(base.path("archivio.fdb"));
    auto a = Apri(*archivio, 3);
    auto b = Apri(*seconda, 4);
    for (TIBLQueryForm* f : {a.get(), b.get()})
        Mostra(*f, {"CODICE", "RAGSOC", "CITTA"});

    // Forward twice each, in turns; the first step of each user keeps the patients of Rome.
    QList<double> chiavi;
    for (int giro = 0; giro < 2; ++giro)
        for (TIBLQueryForm* f : {a.get(), b.get()}) {
            f->Storico().Comando("PassaSuccessiva");
            ASSERT_EQ(f->Passo(), giro + 1) << prompts->texts().join('|').toStdString();
            chiavi << f->Storico().ChiavePasso();
            EXPECT_EQ(Righe(*f).mid(1), QStringList({"CODICE/1/", "RAGSOC/1/", "CITTA/1/"}));
            if (giro == 0)
                Scrivi(*f, "CITTA", "ROMA");
        }
    EXPECT_EQ(QSet<double>(chiavi.begin(), chiavi.end()).size(), 4);
    EXPECT_EQ(Conta("TMP_RSUCC0003_0000"), "3");
    EXPECT_EQ(Conta("TMP_RSUCC0003_0001"), "1");
    EXPECT_EQ(Conta("TMP_RSUCC0004_0001"), "1");
    EXPECT_TRUE(a->Storico().EtichettaF11->isVisibleTo(a.get()));
    ASSERT_TRUE(a->ButtonEseguiInterrogazioneClick());
    EXPECT_EQ(a->Risposta()->NumeroRighe(), 1);
    a->ButtonRitornaQuery->click();

    // The same user in a second instance is refused the chain.
    auto terza = test::attachArchive(base.path("archivio.fdb"));
    auto c = Apri(*terza, 3);
    c->Storico().Comando("PassaSuccessiva");
    EXPECT_EQ(c->Passo(), 0);
    EXPECT_TRUE(prompts->texts(Kind::Warning)
                    .last()
                    .startsWith("ATTENZIONE: SI STA PROVANDO AD OPERARE CON LE QUERY SUCCESSIVE"));
    c.reset();

    // Back to the base with F11, forward again with F12 onto the stored step.
    Tasto(a->DBGrid1, Qt::Key_F11);
    Tasto(a->DBGrid1, Qt::Key_F11);
    ASSERT_EQ(a->Passo(), 0);
    EXPECT_EQ(Righe(*a).last(), "QUERY SUCCESSIVA/4/" + TestoChiave(chiavi[0]));
    EXPECT_TRUE(a->Storico().EtichettaF12->isVisibleTo(a.get()));
    Tasto(a->DBGrid1, Qt::Key_F12);
    ASSERT_EQ(a->Passo(), 1);
    EXPECT_EQ(a->Definizione().Definizione()[Riga(*a, "CITTA")].Condizione, "ROMA");

    // Only the last step can go; removing it takes its marker away from the step before.
    prompts->pushAnswer(ui::Answer::Ok);
    a->Storico().Comando("EliminaSuccessiva");
    EXPECT_EQ(prompts->texts(Kind::Warning).last(),
              "Attenzione: Si può eliminare soltanto l'ultima query successiva!");
    Tasto(a->DBGrid1, Qt::Key_F12);
    ASSERT_EQ(a->Passo(), 2);
    QString errore;
    ASSERT_TRUE(TArchivioStorico(*archivio).SalvaAspetto({kCodice1Passo, chiavi[2]},
                                                         {{0, "CODICE", 8, 1, 0, 0}}, errore))
        << errore.toStdString();
    prompts->pushAnswer(ui::Answer::Ok);
    a->Storico().Comando("EliminaSuccessiva");
    ASSERT_EQ(a->Passo(), 1);
    EXPECT_NE(a->Definizione().Definizione().last().Mostra, RigaQueryCollegata);
    // The step goes with its look.
    EXPECT_TRUE(
        TArchivioStorico(*archivio).RecuperaInterrogazione({kCodice1Passo, chiavi[2]}).isEmpty());
    EXPECT_TRUE(TArchivioStorico(*archivio).RecuperaAspetto({kCodice1Passo, chiavi[2]}).isEmpty());
    // The other user's chain is untouched.
    EXPECT_FALSE(
        TArchivioStorico(*archivio).RecuperaInterrogazione({kCodice1Passo, chiavi[3]}).isEmpty());
    // Closing in a step goes back one step.
    a->ButtonChiudi->click();
    EXPECT_EQ(a->Passo(), 0);
    EXPECT_TRUE(a->isVisible());
}

TEST_F(StoricoFinestra, UserParametersAreSavedAndLoadedPerUser)
{
    auto utenti = test::createUserArchive(base);
    TIBLQueryForm mario(*archivio, "CLIENTI", "", base.path("lavoro"), "DEMO", 1);
    EXPECT_EQ(mario.CaricaParametro("Programma riferimento Excel"), "");
    mario.SalvaParametro("Programma riferimento Excel", "C:\\Office\\excel.exe");
    TIBLQueryForm ancora(*archivio, "CLIENTI", "", base.path("lavoro"), "DEMO", 1);
    EXPECT_EQ(ancora.CaricaParametro("Programma riferimento Excel"), "C:\\Office\\excel.exe");
    TIBLQueryForm luigi(*archivio, "CLIENTI", "", base.path("lavoro"), "DEMO", 2);
    EXPECT_EQ(luigi.CaricaParametro("Programma riferimento Excel"), "");
}

TEST(SelezioneQuery, ThePickerRefusesTheQueryBeingEditedAndTakesAnother)
{
    test::BaseFolder base;
    ui::ScopedPrompts prompts;
    const QString cartella = base.path("dati/NIMQSTO/STOQUER");
    ASSERT_TRUE(QDir().mkpath(cartella));
    {
        using localtables::FieldType;
        localtables::Table t(cartella, "STOQUER.DB");
        t.create({{"Codice", FieldType::Number},
                  {"Titolo", FieldType::Alpha, 60},
                  {"Tabella", FieldType::Alpha, 30},
                  {"Percorso", FieldType::Alpha, 120}},
                 0, 1252, true);
        t.append({1.0, "Pazienti di Roma", "CLIENTI", "ARCHIVI"});
        t.append({2.0, "Listino", "PRESTAZ", "C:\\DATI"});
        t.close();
    }
    TRQueryForm p(1, base.path("dati"), "DEMO");
    EXPECT_EQ(p.windowTitle(), "Selezione Query che generano risposte da collegare - Ditta: DEMO");
    ASSERT_EQ(p.Griglia->rowCount(), 2);
    p.ButtonRitorna->click();
    EXPECT_EQ(prompts->texts(Kind::Warning).value(0),
              "Attenzione: non è possibile collegare la query di partenza");
    EXPECT_EQ(p.Esito, 2);
    p.ButtonUltimo->click();
    p.ButtonRitorna->click();
    EXPECT_EQ(p.Esito, 1);
    EXPECT_EQ(p.Codice, 2);
    EXPECT_EQ(p.Tabella, "PRESTAZ");
    EXPECT_EQ(p.Percorso, "C:\\DATI");

    TRQueryForm q(2, base.path("dati"), "DEMO");
    q.ButtonRitorna->click();
    EXPECT_EQ(q.Codice, 1);
    EXPECT_EQ(q.Percorso, base.path("dati") + "/ARCHIVI");
    TRQueryForm r(2, base.path("dati"), "DEMO");
    r.ButtonChiudi->click();
    EXPECT_EQ(r.Esito, 2);
    EXPECT_EQ(r.Codice, 0);
}

} // namespace
