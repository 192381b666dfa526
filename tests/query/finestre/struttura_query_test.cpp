// The query window's structure commands on the demo archive, driven offscreen: a table
// linked through "Aggiungi tabella" and run, unlinked; the visible fields; the lock with and
// without a key through "Elab. a&vanzate", and what a locked query refuses; a UNION appended,
// run and removed; the menu's refusals.

#include "platform/ui/scripted_prompts.h"
#include "query/finestre/dialoghi_avanzati.h"
#include "query/finestre/dialoghi_tabelle.h"
#include "query/finestre/query_form.h"
#include "support/archivi.h"
#include "support/pilota_dialoghi.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <limits>

using namespace query;
using Kind = ui::ScriptedPrompts::Shown;

namespace {

// The press and the release are both delivered synchronously to the given widget, whatever has the
// focus, so the key's effect can be checked on the next line.
void Tasto(QWidget* w, int tasto)
{
    QKeyEvent giu(QEvent::KeyPress, tasto, Qt::NoModifier);
    QKeyEvent su(QEvent::KeyRelease, tasto, Qt::NoModifier);
    QApplication::sendEvent(w, &giu);
    QApplication::sendEvent(w, &su);
}

// Types `testo` into the list `lista` to pick the entry it begins, as one search however slowly
// the letters come (a new one, as after a pause).
void Cerca(QAbstractItemView* lista, const QString& testo)
{
    // The interval belongs to the whole application, not to this list. The guard puts the old
    // value back on leaving the function, so later searches are timed as before.
    const int intervallo = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(std::numeric_limits<int>::max());
    const auto ripristina =
        qScopeGuard([intervallo] { QApplication::setKeyboardInputInterval(intervallo); });
    // An empty search string makes Qt drop the letters gathered so far. With the interval at its
    // maximum no pause would do it, and a second call on the same list would search TOTALEFATTURA
    // and NFATTURA as one word.
    lista->keyboardSearch(QString());
    lista->setFocus();
    // Each letter travels as the text of a key press with no real key code, so the view takes it
    // as typed search text and not as a command key such as F3.
    for (const QChar lettera : testo) {
        QKeyEvent giu(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(lettera));
        QApplication::sendEvent(lista, &giu);
    }
}

// Returns the first row whose column 0 holds exactly `testo`, or -1. Each row up to the match must
// have an item in column 0, and a caller that reads the cell at once relies on the name being
// there.
int RigaTabella(QTableWidget* g, const QString& testo)
{
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 0)->text() == testo)
            return r;
    return -1;
}

// Each test gets its own folder, archive and window, so locks, links and UNION segments made by
// one test never reach the next. The helpers read the window's live state, drive its menu, and
// fail the test if an expected dialog did not come up.
class StrutturaQuery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        archivio = test::createMainArchive(base.path("archivio.fdb"), true);
        form = std::make_unique<TIBLQueryForm>(*archivio, "CLIENTI", "", base.path("lavoro"),
                                               "DEMO", 1);
        form->resize(1000, 700);
        form->show();
    }

    // A reference to the window's own rows, so it shows what the last command did. Tests that edit
    // rows work on a copy and give it back through Imposta.
    const TDefinizione& Def() { return form->Definizione().Definizione(); }
    // Puts each row in one comparable text, name/Mostra/condition: a shown NFATTURA of table A
    // with no condition reads "A.NFATTURA/1/".
    QStringList Righe()
    {
        QStringList n;
        for (const TRigaDefinizione& r : Def())
            n << r.Nome + "/" + QString::number(r.Mostra) + "/" + r.Condizione;
        return n;
    }
    // Needs an answer, so the query must have been run first. LeggiTutte comes before NumeroRighe
    // because the loop's bound has to count the rows after the full read.
    QStringList Colonna(const QString& nome)
    {
        core::TDataSet* r = form->Risposta();
        r->LeggiTutte();
        QStringList v;
        for (int i = 0; i < r->NumeroRighe(); ++i)
            v << r->ValoreIn(i, r->IndiceCampo(nome)).toString();
        return v;
    }
    // The advanced operations' menu answered with `pulsante`.
    void Menu(QPushButton* TElabAvanForm::*pulsante)
    {
        test::PilotaDialoghi pilota;
        // The step is queued before the click because the menu opens and is answered inside that
        // click. The class name decides which dialog the step is for, and that is what makes the
        // static_cast valid.
        pilota.accodaPasso("query::TElabAvanForm", [&](QWidget& w) {
            auto& menu = static_cast<TElabAvanForm&>(w);
            (menu.*pulsante)->click();
            // A refusal leaves the menu open: the user closes it.
            if (menu.isVisible())
                menu.ButtonChiudi->click();
        });
        form->ButtonElabAvanzate->click();
        // Without this check, a menu that never opened would leave the step unused and the test
        // would go on as if the button had been pressed.
        EXPECT_EQ(pilota.passiRimasti(), 0);
    }
    // The lock dialog through the menu.
    void Blocco(const std::function<void(TBloccaQForm&)>& passo)
    {
        test::PilotaDialoghi pilota;
        // Two steps in the order the dialogs appear: the menu, then the lock dialog. `passo` must
        // end by closing the dialog, as the callers do with ButtonOk. Where the menu is expected
        // to refuse the lock, use Menu instead, which closes the menu left open.
        pilota.accodaPasso("query::TElabAvanForm", [](QWidget& w) {
            static_cast<TElabAvanForm&>(w).ButtonBloccaQuery->click();
        });
        pilota.accodaPasso("query::TBloccaQForm",
                           [&](QWidget& w) { passo(static_cast<TBloccaQForm&>(w)); });
        form->ButtonElabAvanzate->click();
        EXPECT_EQ(pilota.passiRimasti(), 0);
    }

    // The order of these members matters: they are destroyed from last to first, so the window
    // goes before the database it was built on, and the database before the folder holding its
    // file.
    test::BaseFolder base;
    std::unique_ptr<db::Database> archivio;
    ui::ScopedPrompts prompts;
    std::unique_ptr<TIBLQueryForm> form;
};

TEST_F(StrutturaQuery, LinkedTableRunsAndIsUnlinked)
{
    // With every field deselected, the answer will hold only what this test adds, which is why
    // exactly three fields can be expected after the run.
    form->ButtonDeselezionaTutto->click();
    test::PilotaDialoghi pilota;
    pilota.accodaPasso("query::TIBAggForm", [&](QWidget& w) {
        auto& a = static_cast<TIBAggForm&>(w);
        EXPECT_EQ(a.windowTitle(), "Aggiungi tabella - Ditta: DEMO");
        EXPECT_FALSE(a.PanelJoin->isVisible());
        a.ButtonRiporta->click(); // nothing chosen yet
        // This click opens the table list while the present step is still running. The
        // TListTabForm step queued below answers it, and only then does the click return with the
        // table loaded.
        a.ButtonTabella->click();
        ASSERT_TRUE(a.Caricata());
        EXPECT_TRUE(a.PanelJoin->isVisible());
        a.ButtonRiporta->click(); // no pair
        a.ComboCampiPrincipale->setCurrentText("CODICE");
        a.ComboCampiCollegata->setCurrentText("CODICECLIENTE");
        a.ButtonAggiungiColl->click();
        a.ButtonAggiungiColl->click(); // the same pair twice stays one
        EXPECT_EQ(a.GrigliaCollegamenti->rowCount(), 1);
        a.ButtonRiporta->click(); // no field
        // The fields are picked as the table is, by typing their first letters.
        a.GrigliaCampi->setCurrentCell(0, 0);
        // The fields are marked in the opposite order to the one expected in the definition below,
        // so the check also shows that the order of marking does not decide the order of the rows.
        for (const char* campo : {"TOTALEFATTURA", "NFATTURA"}) {
            Cerca(a.GrigliaCampi, QString::fromLatin1(campo));
            // F3 acts on the current row, so the search must have stopped on the exact field
            // before the key is sent.
            EXPECT_EQ(a.GrigliaCampi->currentRow(), RigaTabella(a.GrigliaCampi, campo));
            Tasto(a.GrigliaCampi, Qt::Key_F3);
        }
        a.ButtonRiporta->click();
    });
    pilota.accodaPasso("query::TListTabForm", [](QWidget& w) {
        auto& l = static_cast<TListTabForm&>(w);
        // RDB$RELATIONS is one of Firebird's own system tables, which the list must not offer for
        // linking.
        EXPECT_TRUE(l.Lista->findItems("RDB$RELATIONS", Qt::MatchExactly).isEmpty());
        // The table is picked by typing its first letters, as in any list to pick from.
        Cerca(l.Lista, QStringLiteral("FATTURE"));
        ASSERT_NE(l.Lista->currentItem(), nullptr);
        EXPECT_EQ(l.Lista->currentItem()->text(), "FATTURE");
        l.ButtonApri->click();
    });
    form->ButtonAggiungiT->click();
    ASSERT_EQ(pilota.passiRimasti(), 0);
    // The whole list is compared, so it also proves that the repeated pair and the last,
    // successful ButtonRiporta gave no warning.
    EXPECT_EQ(prompts->texts(Kind::Warning),
              QStringList({"Si prega di scegliere una tabella da collegare!!",
                           "Si prega di creare almeno un collegamento!!",
                           "Si prega di scegliere almeno un campo da visualizzare!!"}));
    // The link adds four rows at the end: the table with its alias (9), the join field whose
    // condition names the main table's field (8), and the two shown fields (1).
    EXPECT_EQ(Righe().mid(Righe().indexOf("FATTURE = A/9/")),
              QStringList({"FATTURE = A/9/", "A.CODICECLIENTE/8/CODICE", "A.NFATTURA/1/",
                           "A.TOTALEFATTURA/1/"}));

    // Run: each invoice with its client's code.
    form->DBGrid1->setCurrentIndex(form->Definizione().index(0, 0));
    Tasto(form->DBGrid1, Qt::Key_F3); // CODICE shown
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick())
        << prompts->texts().join('|').toStdString();
    // CODICE plus the two invoice fields. The join row A.CODICECLIENTE takes part in the link but
    // is not a column of the answer.
    EXPECT_EQ(form->Risposta()->NumeroCampi(), 3);
    EXPECT_GE(Colonna("NFATTURA").size(), 3);
    form->ButtonRitornaQuery->click();

    // Unlinked, after the question.
    const int prima = static_cast<int>(Def().size());
    // The answer is queued before the dialog is driven, because the question is asked while
    // ButtonOk is being clicked.
    prompts->pushAnswer(ui::Answer::Ok);
    ASSERT_TRUE(test::GuidaDialogo<TEliminaForm>([&] { form->ButtonEliminaT->click(); },
                                                 [](TEliminaForm& e) {
                                                     EXPECT_EQ(e.ComboTabelle->currentText(),
                                                               "FATTURE = A");
                                                     e.ButtonOk->click();
                                                 }));
    EXPECT_EQ(prompts->texts().last(), "Elimino la tabella e gli elementi ad essa collegata?");
    // The same four rows go again: the table, the join and the two fields.
    EXPECT_EQ(static_cast<int>(Def().size()), prima - 4);
}

TEST_F(StrutturaQuery, VisibleFieldsDialogRebuildsTheStartingTable)
{
    form->ButtonDeselezionaTutto->click();
    TDefinizione d = Def();
    d.removeIf([](const TRigaDefinizione& r) { return r.Nome != "CODICE" && r.Nome != "CITTA"; });
    // Row 1 is CITTA because only two rows are left and CODICE comes first in the starting
    // definition.
    d[1].Condizione = "(CITTA='ROMA')";
    // Removing rows leaves gaps in Numero, so the rest are numbered again from 1. CITTA becomes 2,
    // the number the dialog must show beside it below.
    for (int i = 0; i < d.size(); ++i)
        d[i].Numero = i + 1;
    form->Definizione().Imposta(d);

    test::PilotaDialoghi pilota;
    pilota.accodaPasso("query::TElabAvanForm", [](QWidget& w) {
        static_cast<TElabAvanForm&>(w).ButtonCampiVisibili->click();
    });
    pilota.accodaPasso("query::TIBCamVisForm", [&](QWidget& w) {
        auto& v = static_cast<TIBCamVisForm&>(w);
        v.ButtonMostraCampi->click(); // no table chosen
        EXPECT_EQ(prompts->texts().last(), "Selezionare almeno una tabella per proseguire");
        v.GrigliaTabelle->setCurrentCell(0, 0);
        Tasto(v.GrigliaTabelle, Qt::Key_F3);
        v.ButtonMostraCampi->click();
        EXPECT_TRUE(v.GrigliaCampi->isVisible());
        EXPECT_FALSE(v.GrigliaTabelle->isEnabled());
        // The first row of the field grid carries the name of the table; its fields are looked up
        // by name, not by a fixed row.
        EXPECT_EQ(v.GrigliaCampi->item(0, 0)->text(), "CLIENTI");
        EXPECT_EQ(v.GrigliaCampi->item(RigaTabella(v.GrigliaCampi, "CITTA"), 1)->text(), "2");
        // F3 does not move a field in use; RAGSOC gets a hidden row.
        v.GrigliaCampi->setCurrentCell(RigaTabella(v.GrigliaCampi, "CITTA"), 0);
        Tasto(v.GrigliaCampi, Qt::Key_F3);
        v.GrigliaCampi->setCurrentCell(RigaTabella(v.GrigliaCampi, "RAGSOC"), 0);
        Tasto(v.GrigliaCampi, Qt::Key_F3);
        v.ButtonAggiorna->click();
    });
    form->ButtonElabAvanzate->click();
    ASSERT_EQ(pilota.passiRimasti(), 0);
    // RAGSOC lands between the two existing rows and not at the end, with Mostra 0, while CITTA
    // keeps its place after it and its condition.
    EXPECT_EQ(Righe(), QStringList({"CODICE/0/", "RAGSOC/0/", "CITTA/0/(CITTA='ROMA')"}));
}

TEST_F(StrutturaQuery, LockWithAndWithoutKeyAndWhatALockedQueryRefuses)
{
    // A simple lock.
    Blocco([](TBloccaQForm& b) {
        // The keyed lock is offered only once the simple one is on, so the two buttons must be
        // pressed in this order on an unlocked query.
        EXPECT_FALSE(b.ButtonBloccoConChiave->isVisible());
        b.ButtonQueryBloccata->click();
        EXPECT_TRUE(b.ButtonBloccoConChiave->isVisible());
        b.ButtonOk->click();
    });
    ASSERT_TRUE(form->Bloccata());
    // The lock is itself a row of the definition, the last one here, with Mostra 7. An empty
    // condition means no key; a keyed lock keeps its encoded key there.
    EXPECT_EQ(Righe().last(), "QUERY BLOCCATA/7/");
    const QStringList bloccata = Righe();
    // Cleared so that the messages counted below come from the refused commands alone.
    prompts->clear();
    form->ButtonSelezionaTutto->click();
    form->ButtonAggiungiT->click();
    form->DBGrid1->setCurrentIndex(form->Definizione().index(0, 2));
    Tasto(form->DBGrid1, Qt::Key_F3);
    Menu(&TElabAvanForm::ButtonCampiVisibili);
    // Four commands were tried but three messages are expected, so a refusal is not always
    // announced. The unchanged rows checked next are the proof that none of the four had an
    // effect.
    EXPECT_EQ(prompts->texts(),
              QStringList(3, "Attenzione: operazione non possibile, la Query è bloccata!"));
    EXPECT_EQ(Righe(), bloccata);
    // A locked query still runs.
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick())
        << prompts->texts().join('|').toStdString();
    form->ButtonRitornaQuery->click();

    // Simple to keyed, without pressing "Accetta chiave"; six equal characters are refused.
    Blocco([](TBloccaQForm& b) {
        EXPECT_EQ(b.ModoTrovato(), "Semplice");
        b.ButtonBloccoConChiave->click();
        // Once the key is chosen the simple lock cannot be switched off under it. To remove a
        // keyed lock, the key button has to be released first.
        EXPECT_FALSE(b.ButtonQueryBloccata->isEnabled());
        b.EditChiave->setText("xxxxxx");
        b.ButtonAccettaChiave->click();
        b.ButtonOk->click();
    });
    EXPECT_EQ(Righe(), bloccata);
    // The first message comes from ButtonAccettaChiave, the second from ButtonOk, which refuses to
    // go on with that key. The rows stay as they were, so the simple lock is still in force.
    EXPECT_EQ(prompts->texts().mid(prompts->texts().size() - 2),
              QStringList({"Impossibile inserire una chiave con tutti i caratteri uguali!",
                           "Impossibile proseguire: Chiave non valida"}));
    Blocco([](TBloccaQForm& b) {
        b.ButtonBloccoConChiave->click();
        b.EditChiave->setText("velmo1");
        b.ButtonOk->click();
    });
    // ButtonOk alone takes a valid new key. The row holds the result of CriptaChiave, so the test
    // compares with that function and not with a fixed text.
    EXPECT_EQ(Def().last().Condizione, CriptaChiave("velmo1"));

    // The keyed lock stays until the right key is accepted.
    Blocco([](TBloccaQForm& b) {
        EXPECT_EQ(b.ModoTrovato(), "ConChiave");
        // Until the right key is accepted the lock cannot be taken off, and pressing OK after a
        // wrong one leaves the stored condition as it was.
        EXPECT_FALSE(b.ButtonBloccoConChiave->isEnabled());
        b.EditChiave->setText("velmo2");
        b.ButtonAccettaChiave->click();
        EXPECT_FALSE(b.ChiaveAccettata());
        b.ButtonOk->click();
    });
    EXPECT_EQ(prompts->texts().last(), "Chiave Errata");
    EXPECT_EQ(Def().last().Condizione, CriptaChiave("velmo1"));
    // Accepted, unchecked twice: the lock is gone.
    Blocco([](TBloccaQForm& b) {
        b.EditChiave->setText("velmo1");
        b.ButtonAccettaChiave->click();
        ASSERT_TRUE(b.ChiaveAccettata());
        b.ButtonBloccoConChiave->click();
        b.ButtonQueryBloccata->click();
        b.ButtonOk->click();
    });
    EXPECT_FALSE(form->Bloccata());
    // Righe starts each text with the row's name, and "QUERY BLOCCATA" is 14 characters long, so
    // this compares the name whatever Mostra and the condition are.
    EXPECT_NE(Righe().last().left(14), "QUERY BLOCCATA");
}

TEST_F(StrutturaQuery, UnionIsAppendedRunAndRemoved)
{
    // A UNION can only be added to a locked query, so this first try, on an unlocked one, must be
    // refused.
    prompts->clear();
    Menu(&TElabAvanForm::ButtonAggiungiAffiancata);
    EXPECT_EQ(prompts->texts().last(),
              "Attenzione: operazione non possibile, la Query deve essere bloccata!");
    form->ButtonDeselezionaTutto->click();
    TDefinizione d = Def();
    for (TRigaDefinizione& r : d)
        if (r.Nome == "CODICE" || r.Nome == "CITTA")
            r.Mostra = RigaCampoMostrato;
        else if (r.Nome == "RAGSOC")
            r.Condizione = "(RAGSOC LIKE 'ROSSI%')";
    form->Definizione().Imposta(d);
    Blocco([](TBloccaQForm& b) {
        b.ButtonQueryBloccata->click();
        b.ButtonOk->click();
    });
    ASSERT_TRUE(form->Bloccata());
    Menu(&TElabAvanForm::ButtonAggiungiAffiancata);
    ASSERT_TRUE(form->Affiancata());
    // The lock row divides the definition: the first segment lies before it, the added one after
    // it. The added segment opens with a row naming the main table and closes with the last row,
    // both with the condition UNION.
    const int lock = RigaBloccoIn(Def());
    EXPECT_EQ(Def()[lock + 1].Nome, "CLIENTI");
    EXPECT_EQ(Def()[lock + 1].Condizione, "UNION");
    EXPECT_EQ(Def().last().Condizione, "UNION");
    // The second segment asks for Milan instead.
    d = Def();
    // Starting after the lock changes RAGSOC in the second segment only. The first still asks for
    // ROSSI, so each segment brings one client: one from Rome, one from Milan.
    for (int i = lock + 1; i < d.size(); ++i)
        if (d[i].Nome == "RAGSOC")
            d[i].Condizione = "(RAGSOC LIKE 'BIANCHI%')";
    form->Definizione().Imposta(d);
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick())
        << prompts->texts().join('|').toStdString();
    QStringList citta = Colonna("CITTA");
    // SQL promises no row order for a UNION, so the cities are sorted before the comparison.
    citta.sort();
    EXPECT_EQ(citta, QStringList({"MILANO", "ROMA"}));
    form->ButtonRitornaQuery->click();

    // A segmented query cannot be locked again.
    Menu(&TElabAvanForm::ButtonBloccaQuery);
    EXPECT_EQ(prompts->texts().last(),
              "Attenzione: operazione non possibile, la Query è affiancata!");

    prompts->pushAnswer(ui::Answer::Ok);
    Menu(&TElabAvanForm::ButtonTogliAffiancata);
    EXPECT_FALSE(form->Affiancata());
    EXPECT_TRUE(form->Bloccata());
    // The lock being the last row again shows that the whole added segment went, while the lock
    // the UNION needed has stayed.
    EXPECT_EQ(RigaBloccoIn(Def()), static_cast<int>(Def().size()) - 1);
    for (const TRigaDefinizione& r : Def())
        EXPECT_NE(r.Mostra, RigaCampoComune);
}

// The menu is built directly from four state values, with no archive or query window. Each case
// names either the command expected in Comando or the end of the refusal message, and leaves the
// other empty.
TEST(ElabAvanForm, EachButtonRefusesWhatTheStateForbids)
{
    ui::ScopedPrompts prompts;
    struct Caso
    {
        int passo;
        bool successiva, affiancata, bloccata;
        // A pointer to member lets the table name a button before the menu that owns it exists;
        // each case then applies it to its own fresh menu.
        QPushButton* TElabAvanForm::*pulsante;
        const char* comando;
        const char* messaggio;
    };
    // With `successiva` true, `passo` tells the base from a later step: at 0 there is nothing
    // before it and it cannot be deleted, while at 2 deletion is allowed unless the query is
    // locked.
    const Caso casi[] = {
        {0, false, false, true, &TElabAvanForm::ButtonCampiVisibili, "", "la Query è bloccata!"},
        {1, true, false, false, &TElabAvanForm::ButtonCampiVisibili, "", "la Query è successiva!"},
        {0, false, false, false, &TElabAvanForm::ButtonCampiVisibili, "CampiVisibili", ""},
        {0, false, true, true, &TElabAvanForm::ButtonBloccaQuery, "", "la Query è affiancata!"},
        {0, false, false, false, &TElabAvanForm::ButtonTogliAffiancata, "",
         "la Query deve avere almeno un affiancamento!"},
        {0, false, false, false, &TElabAvanForm::ButtonPassaPrecedente, "",
         "la Query non è successiva!"},
        {0, true, false, false, &TElabAvanForm::ButtonPassaPrecedente, "",
         "nessuna query precedente!"},
        {0, false, false, false, &TElabAvanForm::ButtonPassaSuccessiva, "PassaSuccessiva", ""},
        {0, true, false, false, &TElabAvanForm::ButtonEliminaSuccessiva, "", "query iniziale!"},
        {2, true, false, true, &TElabAvanForm::ButtonEliminaSuccessiva, "", "query bloccata!"},
        {2, true, false, false, &TElabAvanForm::ButtonEliminaSuccessiva, "EliminaSuccessiva", ""},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.comando + std::string("/") + c.messaggio);
        TElabAvanForm menu(c.passo, c.successiva, c.affiancata, c.bloccata, "DEMO");
        // A value no button sets. A refusal must leave Comando empty, so finding "X" afterwards
        // would mean the click had not touched it.
        menu.Comando = "X";
        menu.show();
        prompts->clear();
        (menu.*c.pulsante)->click();
        EXPECT_EQ(menu.Comando, c.comando);
        // A refusal keeps the menu open for another choice, while an accepted command closes it.
        // The menu was shown first, otherwise it would be hidden in both cases.
        EXPECT_EQ(menu.isVisible(), *c.comando == 0);
        if (*c.messaggio)
            EXPECT_EQ(
                prompts->texts(),
                QStringList{QString("Attenzione: operazione non possibile, ") + c.messaggio});
        else
            EXPECT_TRUE(prompts->texts().isEmpty());
    }
}

// A lock stored in the earlier form opens with its key once; kept at OK, it is written again in
// today's form, and a wrong key still opens nothing.
TEST(BloccoQueryForma, ALockOfTheEarlierFormIsRewrittenInTodaysForm)
{
    ui::ScopedPrompts prompts;
    TDefinizione d{{1, "CODICE", 1, ""}, {2, "QUERY BLOCCATA", RigaBlocco, ""}};
    d[1].Condizione = CriptaChiaveVecchia("velmo1");
    bool bloccata = true;
    {
        // The dialog works on the definition passed to it, so the result is read from `d` after
        // the block has destroyed the dialog.
        TBloccaQForm b(bloccata, "DEMO", d);
        b.EditChiave->setText("velmo2");
        b.ButtonAccettaChiave->click();
        EXPECT_FALSE(b.ChiaveAccettata());
        b.ButtonOk->click();
    }
    // A wrong key followed by OK must not convert the lock either: the stored text is still the
    // earlier form.
    EXPECT_EQ(d[1].Condizione, CriptaChiaveVecchia("velmo1"));
    {
        TBloccaQForm b(bloccata, "DEMO", d);
        b.EditChiave->setText("velmo1");
        b.ButtonAccettaChiave->click();
        ASSERT_TRUE(b.ChiaveAccettata()) << prompts->texts().join('|').toStdString();
        b.ButtonOk->click();
    }
    // Accepting the key and pressing OK rewrites the condition with CriptaChiave, and the query
    // stays locked.
    EXPECT_EQ(d[1].Condizione, CriptaChiave("velmo1"));
    EXPECT_TRUE(bloccata);
    {
        // A new dialog on the rewritten row shows that the same key opens today's form too. OK is
        // not pressed, since only the acceptance matters here.
        TBloccaQForm b(bloccata, "DEMO", d);
        b.EditChiave->setText("velmo1");
        b.ButtonAccettaChiave->click();
        EXPECT_TRUE(b.ChiaveAccettata());
    }
}

} // namespace
