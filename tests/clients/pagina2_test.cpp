// Page 2 of the client register in the three forms of the accounting archive: the client's
// row and the lookups local, the row and the lookups relational, the row relational with the
// lookups local.

#include "clienti_di_prova.h"

#include "clients/contabilita/conto_form.h"
#include "clients/contabilita/frame_clienti_pagina2.h"
#include "support/installazione_demo.h"
#include "support/pilota_dialoghi.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

using clients::TClientiForm;
using core::TModalitaRecord;

namespace {

// Polls until the field's text equals `testo` exactly and returns the result of that wait. Needed
// where a description arrives some time after the code changes; the 5000 limit leaves ample room
// beyond the 400 ms decoding delay.
bool Mostra(QLineEdit* campo, const QString& testo)
{
    return test::PilotaDialoghi::Attendi([&] { return campo->text() == testo; }, 5000);
}

// GoogleTest builds a new fixture for each test, so no rows or settings carry over through `r`. A
// test chooses its archive form and inserts its rows first, and only then calls `apriPagina2`,
// which opens the window on them.
class Pagina2Test : public ::testing::Test
{
protected:
    // The register open on ROSSI MARIO's page 2, every client in accounting.
    TClientiForm& apriPagina2(bool menuPrincipale)
    {
        // Written before `r.apri()`, so the setting is already in place when the window is
        // created.
        r.impostazione("ContTuttiCliFT", "1");
        TClientiForm& f = r.apri();
        // The checks here are EXPECT and not ASSERT because a fatal assertion needs a function
        // returning void, and this one returns the form.
        EXPECT_TRUE(f.Pagina2Utilizzabile());
        // The two relational tests pass true and attach the accounting connections through the
        // form; the local test passes false and goes straight to the page.
        if (menuPrincipale) {
            EXPECT_TRUE(f.AttivaCollegamentiContabilita());
        }
        // Two indexes are at work: the outer one goes to 1 for page 2, while the inner notebook
        // starts at 0, the view, and moves to 1 when editing begins.
        f.FrameClientiPagina1Edit1_1ButtonPagina2Click();
        EXPECT_EQ(f.PaginaEsterna(), 1);
        EXPECT_EQ(f.NotebookPagina2->currentIndex(), 0);
        return f;
    }

    test::RegistroClienti r;
};

TEST_F(Pagina2Test, LocaleLeggeDecodificaEScrive)
{
    r.contabilitaLocale();
    TClientiForm& f = apriPagina2(false);
    auto* vista = f.FrameClientiPagina2Edit1_1;
    auto* edit = f.FrameClientiPagina2Edit2_1;
    const QString codice = vista->EditCodice->text();
    // The code is the key for reading the saved row back, so the test stops here if the view shows
    // no client.
    ASSERT_FALSE(codice.isEmpty());

    vista->ButtonEdita->click();
    EXPECT_EQ(f.ModalitaPagina2(), TModalitaRecord::Editazione);
    EXPECT_EQ(f.NotebookPagina2->currentIndex(), 1);
    // A code that is no number where the table keeps numbers: refused, the page stays.
    edit->EditCodicePagamento->setText(QStringLiteral("5x"));
    edit->ButtonMemorizza->click();
    EXPECT_TRUE(r.avvisi().last().contains("deve essere un numero intero"));
    EXPECT_EQ(f.ModalitaPagina2(), TModalitaRecord::Editazione);
    // Nor does the window close meanwhile.
    f.close();
    EXPECT_TRUE(f.isVisible() || f.ModalitaPagina2() == TModalitaRecord::Editazione);

    edit->EditCodicePagamento->setText(QStringLiteral("5"));
    // Waits for the decoding of code 5 before saving.
    EXPECT_TRUE(Mostra(edit->StaticPagamento, QStringLiteral("Carta")));
    edit->EditConto->setText(QStringLiteral("05001000001"));
    edit->ButtonMemorizza->click();
    EXPECT_EQ(f.ModalitaPagina2(), TModalitaRecord::Consultazione);
    EXPECT_EQ(r.clienteLocale(codice).value("CodicePagamento").toInt(), 5);
    EXPECT_EQ(r.clienteLocale(codice).value("Conto").toString(), "05001000001");
    // The view shows the saved row decoded at once.
    EXPECT_EQ(vista->StaticPagamento->text(), QStringLiteral("Carta"));

    // A payment code that does not exist is refused on leaving the field.
    vista->ButtonEdita->click();
    edit->EditCodicePagamento->setText(QStringLiteral("3"));
    // Setting the text from code does not move the focus, so the exit handler is called directly.
    // It checks the code at once, without the delay, and empties the field after the warning.
    edit->EditCodicePagamentoExit();
    EXPECT_EQ(r.avvisi().last(), "Attenzione: impostato codice pagamento inesistente");
    EXPECT_TRUE(edit->EditCodicePagamento->text().isEmpty());
    edit->ButtonAnnulla->click();
    EXPECT_EQ(f.ModalitaPagina2(), TModalitaRecord::Consultazione);
    f.FrameClientiPagina2Edit1_1ButtonChiudiClick();
    EXPECT_EQ(f.PaginaEsterna(), 0);
}

TEST_F(Pagina2Test, RelazionaleConICodiciLegatiAlTipoDellaColonna)
{
    r.contabilitaRelazionale();
    // The lookup rows go in before the window opens. Payment 12, expense RB and bank 3 are the
    // codes the rest of the test types or selects.
    db::runScript(*r.contabile,
                  "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1, 'ModoContabScad', '1');"
                  "INSERT INTO PAGAMENT (CODICE, DESCRIZIONE) VALUES (12, 'Bonifico');"
                  "INSERT INTO SPESEIN (CODICE, DESCRIZIONE) VALUES ('RB', 'Ricevuta');"
                  "INSERT INTO BANCHE (CODICE, DESCRIZIONE, AGENZIA, CODICEBANCAABI, "
                  "CODICESPORTELLOCAB, NSNUMCONTOCORRENTE) VALUES (3, 'Banca Demo', 'Sede', "
                  "'03069', '00001', '1234');");
    TClientiForm& f = apriPagina2(true);
    auto* edit = f.FrameClientiPagina2Edit2_1;
    const QString codice = f.FrameClientiPagina2Edit1_1->EditCodice->text();
    f.FrameClientiPagina2Edit1_1->ButtonEdita->click();
    // One entry comes ahead of the inserted RB, which is why index 1 is selected further down to
    // store RB.
    EXPECT_EQ(edit->ComboSpeseIncasso->count(), 2);

    // Decoded 400 ms after the last change; a code that is no number finds nothing and
    // breaks no statement.
    edit->EditCodicePagamento->setText(QStringLiteral("1"));
    // Code 1 is replaced by 12 straight away, as when typing two digits; the description that must
    // appear is the one for 12.
    edit->EditCodicePagamento->setText(QStringLiteral("12"));
    EXPECT_TRUE(Mostra(edit->StaticPagamento, QStringLiteral("Bonifico")));
    // Both texts start with the existing code 12, so a lookup that kept only the leading digits
    // would wrongly find Bonifico.
    for (const char* sbagliato : {"12'", "12 OR 1=1"}) {
        edit->EditCodicePagamento->setText(QString::fromLatin1(sbagliato));
        edit->EditCodicePagamentoExit();
        EXPECT_EQ(r.avvisi().last(), "Attenzione: impostato codice pagamento inesistente");
    }
    // The bank fills only the bank fields still empty, the branch after " Ag. ".
    edit->EditCodiceSportelloCAB->setText(QStringLiteral("99999"));
    // Bank 3 carries the branch code 00001, but 99999 was entered before the exit handler runs and
    // so stays. The empty fields take 03069 and 1234 from the bank's row.
    edit->EditCodiceBanca->setText(QStringLiteral("3"));
    edit->EditCodiceBancaExit();
    EXPECT_EQ(edit->EditDescrizioneBanca->text(), QStringLiteral("Banca Demo Ag. Sede"));
    EXPECT_EQ(edit->EditCodiceBancaABI->text(), QStringLiteral("03069"));
    EXPECT_EQ(edit->EditCodiceSportelloCAB->text(), QStringLiteral("99999"));
    EXPECT_EQ(edit->EditNContoCorrente->text(), QStringLiteral("1234"));

    // The payment code is entered again because the refused texts do not leave a valid one to
    // save.
    edit->EditCodicePagamento->setText(QStringLiteral("12"));
    edit->EditDescrizioneBanca->setText(QStringLiteral("Banca dell'Orto"));
    edit->ComboSpeseIncasso->setCurrentIndex(1);
    edit->ButtonMemorizza->click();
    EXPECT_EQ(f.ModalitaPagina2(), TModalitaRecord::Consultazione);
    // Joins five columns into one string. In SQL a NULL operand makes the whole concatenation
    // NULL, hence the COALESCE; it also shows that the field left blank is stored as NULL and not
    // as an empty string. The apostrophe typed in the bank's description is stored as ´.
    EXPECT_EQ(r.contabilita("SELECT CODICEPAGAMENTO || '|' || CODICEBANCA || '|' || "
                            "DESCRIZIONEBANCA || '|' || SPESEINCASSO || '|' || "
                            "COALESCE(NATURAGIURIDICA, 'NULL') FROM CLIENTI WHERE CODICE='" +
                            codice + "'"),
              QStringLiteral("12|3|Banca dell´Orto|RB|NULL"));
    EXPECT_TRUE(Mostra(f.FrameClientiPagina2Edit1_1->StaticPagamento, "Bonifico"));
    EXPECT_EQ(f.FrameClientiPagina2Edit1_1->EditSpeseIncasso->text(), QStringLiteral("RB"));
}

TEST_F(Pagina2Test, RelazionaleConLeTabelleLocali)
{
    r.contabilitaRelazionale();
    // The local lookup tables are put in the company's folder before the window opens.
    r.tabelleContabiliLocali(r.ditta.base.path());
    TClientiForm& f = apriPagina2(true);
    auto* edit = f.FrameClientiPagina2Edit2_1;
    const QString codice = f.FrameClientiPagina2Edit1_1->EditCodice->text();
    f.FrameClientiPagina2Edit1_1->ButtonEdita->click();
    edit->EditCodicePagamento->setText(QStringLiteral("7"));
    // This test inserts no relational payment 7, so the description has to come from the local
    // table, while the save below goes to the relational CLIENTI.
    EXPECT_TRUE(Mostra(edit->StaticPagamento, QStringLiteral("Bonifico locale")));
    edit->ButtonMemorizza->click();
    EXPECT_EQ(f.ModalitaPagina2(), TModalitaRecord::Consultazione);
    EXPECT_EQ(r.contabilita("SELECT CODICEPAGAMENTO FROM CLIENTI WHERE CODICE='" + codice + "'"),
              QStringLiteral("7"));
    EXPECT_EQ(f.FrameClientiPagina2Edit1_1->StaticPagamento->text(),
              QStringLiteral("Bonifico locale"));
}

// The second demo company keeps its accounting in local tables: its register shows a client's
// accounting page, the user changes the payment terms and makes the client's ledger account.
TEST(Pagina2Demo, LaSecondaDittaDimostrativa)
{
    // Locals are destroyed in reverse order: the form goes before the call whose context it uses,
    // and the folder holding the archives goes last.
    test::BaseFolder base;
    const host::StatoArchivi s = test::PreparaDemo(base.folder());
    ASSERT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
    QString errore;
    // Company 2 is chosen for operator 1 before that operator's call starts, so the call and the
    // form built on it find the choice made.
    ASSERT_TRUE(host::ScegliDitta(*s.archivioUtentiAperto, 1, "2", &errore));
    ui::ScopedPrompts prompts;
    test::PilotaDialoghi pilota;
    QObject padre;
    auto chiamata = core::TChiamata::Avvia(1, &padre);
    ASSERT_TRUE(chiamata);
    std::unique_ptr<TClientiForm> f(
        TClientiForm::CreaConParametri(nullptr, chiamata->CellaContesto()));
    ASSERT_TRUE(f->Pagina2Utilizzabile());
    ASSERT_TRUE(f->SettaPerConsultazione("0000002"));
    f->FrameClientiPagina1Edit1_1ButtonPagina2Click();
    ASSERT_EQ(f->PaginaEsterna(), 1) << prompts->texts().join('\n').toStdString();
    auto* vista = f->FrameClientiPagina2Edit1_1;
    auto* edit = f->FrameClientiPagina2Edit2_1;
    EXPECT_EQ(vista->EditCodice->text(), QStringLiteral("0000002"));

    vista->ButtonEdita->click();
    edit->EditCodicePagamento->setText(QStringLiteral("2"));
    edit->ComboSpeseIncasso->setCurrentIndex(2);
    // Queued before the click on `ButtonConto`, because the new account is expected in the field
    // as soon as that click returns. The cast relies on the name ContoForm belonging to a
    // `TContoForm`.
    pilota.accodaPasso(QStringLiteral("ContoForm"), [](QWidget& w) {
        auto& conto = static_cast<clients::TContoForm&>(w);
        EXPECT_EQ(conto.EditSottoConto->text(), QStringLiteral("000002"));
        conto.ComboMastroConto->setCurrentIndex(1);
        conto.ButtonOk->click();
    });
    prompts->pushAnswer(ui::Answer::Yes); // "Creo un nuovo conto ...?"
    edit->ButtonConto->click();
    // The account is 05001 followed by the sub-account 000002 seen in the dialog.
    EXPECT_EQ(edit->EditConto->text(), QStringLiteral("05001000002"));
    edit->ButtonMemorizza->click();
    EXPECT_EQ(f->ModalitaPagina2(), TModalitaRecord::Consultazione)
        << prompts->texts().join('\n').toStdString();
    EXPECT_EQ(vista->StaticPagamento->text(), QStringLiteral("Bonifico bancario 30 gg"));
    EXPECT_EQ(vista->StaticSpeseIncasso->text(), QStringLiteral("Spese ricevuta bancaria"));
    EXPECT_FALSE(vista->StaticConto->text().isEmpty());
    // Reads the client's row from the table on disk, independently of what the form displays.
    localtables::Table clienti(s.cartellaContabile2 + "CLIENTI", "CLIENTI.DB");
    clienti.open();
    // `seek` gives a row number, negative when the key is not found; the fatal check keeps such a
    // value from reaching `record`.
    const int r = clienti.seek({QStringLiteral("0000002")});
    ASSERT_GE(r, 0);
    EXPECT_EQ(clienti.record(r).at(clienti.fieldIndex("Conto")).toString(), "05001000002");
    EXPECT_EQ(clienti.record(r).at(clienti.fieldIndex("SpeseIncasso")).toString(), "RB");
}

} // namespace
