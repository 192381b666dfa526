// The side-by-side dialog of the local window on a locked query over the invoices with two
// linked tables: the segment it writes, a replacing table chosen by its file, the state kept
// on a second opening, and the written definition run by the engine.

#include "query/locale/affianca_query.h"

#include "query/locale/aggiungi_tabella.h"

#include "platform/ui/scripted_prompts.h"
#include "query/finestre/selezione_query.h"
#include "query/locale/motore_locale.h"
#include "query/locale/risposte_collegate.h"
#include "support/pilota_dialoghi.h"
#include "support/tabelle_locali_prova.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace query;

namespace {

TRigaDefinizione R(int numero, int mostra, const QString& nome, const QString& condizione = {})
{
    return {numero, nome, mostra, condizione};
}

// A locked query of one segment: invoices with their client, and the client again under
// ARCHIVI as a second linked table.
TDefinizione Bloccata()
{
    return {R(1, 1, "Cliente"),
            R(2, 0, "Importo", "(CALC (SUM(Importo)) AS TOTALE)"),
            R(3, 9, "CLIENTI.DB = A"),
            R(4, 8, "A.Codice", "Cliente"),
            R(5, 9, "ANAGRAFE.DB = B", "ARCHIVI\\"),
            R(6, 8, "B.Codice", "Cliente"),
            R(7, 1, "B.Citta"),
            R(8, 7, "QUERY BLOCCATA")};
}

class Affiancamento : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dati.isValid() && temp.isValid());
        test::CreaClientiLocali(dati.path());
        test::CreaFattureLocali(dati.path());
        test::CreaClientiLocali(dati.filePath("ARCHIVI"), "ANAGRAFE");
        test::CreaClientiLocali(dati.filePath("COPIE"), "ANAGRAFE");
    }
    std::unique_ptr<TAffiancQForm> Dialogo(TDefinizione& d, bool& affiancata)
    {
        return std::make_unique<TAffiancQForm>(d, affiancata, "DEMO2", temp.path(), dati.path(),
                                               dati.path(), "FATTURE.DB");
    }
    QTemporaryDir dati, temp;
    ui::ScopedPrompts prompts;
};

TEST_F(Affiancamento, AppendingWithoutReplacementCopiesTheFirstSegment)
{
    TDefinizione d = Bloccata();
    bool affiancata = false;
    auto f = Dialogo(d, affiancata);
    EXPECT_EQ(f->windowTitle(), "Elaborazione Affiancamento Query - Ditta: DEMO2");
    // No common field: refused, nothing written.
    f->ButtonAggiorna->click();
    EXPECT_EQ(prompts->texts(),
              QStringList{"Selezionare almeno un campo che sia comune per poter proseguire!"});
    EXPECT_EQ(d, Bloccata());

    f->DBGridCampi->setCurrentCell(0, 0); // Cliente
    f->CambiaSelezione();
    f->RadioGroupModo->button(2)->click(); // Appendi
    f->ButtonAggiorna->click();
    EXPECT_TRUE(affiancata);
    TDefinizione atteso = Bloccata();
    atteso[0].Mostra = RigaCampoComune;
    atteso << R(9, 9, "FATTURE.DB", "");
    for (TRigaDefinizione r : atteso.mid(0, 8)) {
        r.Numero = 9;
        atteso << r;
    }
    atteso.last().Condizione = "APPENDI";
    EXPECT_EQ(d, atteso);

    // Run by the engine: the two segments' totals one after the other.
    TAreaLavoroLocale area(temp.path());
    TFunzQuerForm m(dati.path(), "FATTURE.DB", dati.path(), area, temp.path());
    ASSERT_TRUE(m.EseguiInterrogazione(d, true)) << prompts->texts().join('\n').toStdString();
    EXPECT_EQ(m.Risposta().rows.size(), 6);

    // Taking the segment away gives the first segment back, its common field kept.
    EliminaUltimoSegmento(d);
    EXPECT_EQ(d, atteso.mid(0, 8));
}

TEST_F(Affiancamento, ASecondLinkedTableReplacedByOneOfTheSameLayout)
{
    TDefinizione d = Bloccata();
    bool affiancata = false;
    auto f = Dialogo(d, affiancata);
    ASSERT_EQ(f->DBGridTabelle->rowCount(), 3);
    EXPECT_EQ(f->DBGridTabelle->item(0, 2)->text(), "");
    f->DBGridTabelle->setCurrentCell(2, 0);
    // The same table, then one of another layout, are refused; then the copy is taken.
    prompts->pushFile(dati.filePath("ARCHIVI/ANAGRAFE.DB"));
    f->ScegliTabellaSostituente();
    prompts->pushFile(dati.filePath("FATTURE.DB"));
    f->ScegliTabellaSostituente();
    prompts->pushFile(dati.filePath("COPIE/ANAGRAFE.DB"));
    f->ScegliTabellaSostituente();
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Warning),
              (QStringList{"Attenzione: La tabella selezionata è la stessa tabella presente "
                           "nella query",
                           "Impossibile operare: la tabella selezionata non e compatibile con "
                           "la tabella da sostituire"}));
    f->DBGridCampi->setCurrentCell(0, 0);
    f->CambiaSelezione();
    f->RadioGroupModo->button(1)->click(); // Cuci senza buchi
    f->ButtonAggiorna->click();
    ASSERT_EQ(d.size(), 17);
    EXPECT_EQ(d[11].Nome, "CLIENTI.DB = A");
    EXPECT_EQ(d[13].Nome, "ANAGRAFE.DB = B");
    EXPECT_EQ(d[13].Condizione, "COPIE/");
    EXPECT_EQ(d[16].Condizione, "AFFIANCA SENZA BUCHI");

    // A second opening: the mode is the one chosen and neither it nor the fields can change.
    auto g = Dialogo(d, affiancata);
    EXPECT_TRUE(g->RadioGroupModo->button(1)->isChecked());
    EXPECT_FALSE(g->RadioGroupModo->button(0)->isEnabled());
    EXPECT_FALSE(g->DBGridCampi->isEnabled());
    EXPECT_EQ(g->DBGridCampi->item(0, 1)->text(), "1");

    TAreaLavoroLocale area(temp.path());
    TFunzQuerForm m(dati.path(), "FATTURE.DB", dati.path(), area, temp.path());
    ASSERT_TRUE(m.EseguiInterrogazione(d, true)) << prompts->texts().join('\n').toStdString();
    QStringList colonne;
    for (const auto& c : m.Risposta().columns)
        colonne << c.name;
    EXPECT_EQ(colonne, (QStringList{"Cliente", "TOTALE", "Citta", "A_TOTALE", "A_Citta"}));
    EXPECT_EQ(m.Risposta().rows.size(), 3); // the keys of the first segment, once each
}

TEST(RispostaCollegata, TheCodeOnFourDigitsNamesTheAnswerFile)
{
    const std::pair<int, QString> casi[] = {{7, "0007.DB"}, {42, "0042.DB"}, {1234, "1234.DB"},
                                            {0, ""},        {-3, ""},        {10000, ""}};
    for (const auto& [codice, nome] : casi)
        EXPECT_EQ(NomeRispostaCollegata(codice), nome) << codice;
}

// F5 on the table the query reads: the stored queries are offered, one whose answer has another
// layout is refused, and the answer of query 7 replaces the table in the new segment, which the
// engine then reads from the linked answers' folder.
TEST_F(Affiancamento, TheStartingTableIsReplacedByAStoredQuerysAnswer)
{
    const QString catalogo = dati.filePath("NIMQSTO/STOQUER");
    ASSERT_TRUE(QDir().mkpath(catalogo));
    {
        using localtables::FieldType;
        localtables::Table t(catalogo, "STOQUER.DB");
        t.create({{"Codice", FieldType::Number},
                  {"Titolo", FieldType::Alpha, 60},
                  {"Tabella", FieldType::Alpha, 30},
                  {"Percorso", FieldType::Alpha, 120}},
                 0, 1252, true);
        t.append({7.0, "Fatture 2023", "FATTURE", ""});
        t.append({8.0, "Clienti", "CLIENTI", ""});
        t.close();
    }
    const QString collegate = temp.filePath("QUERY/RISPTMP/QCOLLEG");
    test::CreaFattureLocali(collegate, "0007");
    test::CreaClientiLocali(collegate, "0008");

    TDefinizione d = Bloccata();
    bool affiancata = false;
    // Without the query's own key there is no F5.
    auto senza = Dialogo(d, affiancata);
    EXPECT_TRUE(senza->LabelF5->isHidden());
    senza->DBGridTabelle->setCurrentCell(0, 0);
    test::PilotaDialoghi nessuno;
    QTest::keyClick(senza->DBGridTabelle, Qt::Key_F5);
    EXPECT_TRUE(nessuno.finestre().isEmpty());

    auto f = Dialogo(d, affiancata);
    f->ImpostaCodiceQuery(3);
    EXPECT_FALSE(f->LabelF5->isHidden());
    f->DBGridTabelle->setCurrentCell(0, 0);
    for (const int riga : {1, 0}) // Clienti, then Fatture 2023
        ASSERT_TRUE(
            test::GuidaDialogo<TRQueryForm>([&] { QTest::keyClick(f->DBGridTabelle, Qt::Key_F5); },
                                            [riga](TRQueryForm& p) {
                                                p.Griglia->setCurrentCell(riga, 0);
                                                p.ButtonRitorna->click();
                                            }));
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Warning),
              QStringList{"Attenzione le tabelle da affiancare non sono compatibili"});
    EXPECT_EQ(f->DBGridTabelle->item(0, 0)->text(), "XXXXXXXX.XXX");
    EXPECT_EQ(f->DBGridTabelle->item(0, 2)->text(), "0007 Fatture 2023");

    f->DBGridCampi->setCurrentCell(0, 0);
    f->CambiaSelezione();
    f->RadioGroupModo->button(2)->click(); // Appendi
    f->ButtonAggiorna->click();
    ASSERT_EQ(d.size(), 17);
    EXPECT_EQ(d[8], R(9, 9, "XXXXXXXX.XXX", "0007 Fatture 2023"));

    TAreaLavoroLocale area(temp.path());
    TFunzQuerForm m(dati.path(), "FATTURE.DB", dati.path(), area, temp.path());
    ASSERT_TRUE(m.EseguiInterrogazione(d, true)) << prompts->texts().join('\n').toStdString();
    EXPECT_EQ(m.Risposta().rows.size(), 6);
}

// "Aggiungi tabella" of the local window: a Paradox file of a subfolder linked by a pair, one
// field carried over; the starting table and a table already linked are refused.
TEST_F(Affiancamento, ALinkedTableIsChosenAsAFile)
{
    TDefinizione d = {R(1, 1, "Numero"), R(2, 1, "Cliente"), R(3, 9, "CLIENTI.DB = A"),
                      R(4, 8, "A.Codice", "Cliente")};
    TAggiungiForm f("DEMO2", dati.path(), dati.path(), "FATTURE.DB", d);
    prompts->pushFile(dati.filePath("FATTURE.DB"));
    f.ButtonTabellaClick();
    prompts->pushFile(dati.filePath("CLIENTI.DB"));
    f.ButtonTabellaClick();
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Warning),
              (QStringList{"Tabella gia presente nella Query come tabella principale!",
                           "Tabella gia presente nella Query!"}));
    EXPECT_FALSE(f.Caricata());

    prompts->pushFile(dati.filePath("ARCHIVI/ANAGRAFE.DB"));
    f.ButtonTabellaClick();
    ASSERT_TRUE(f.Caricata());
    EXPECT_EQ(f.EditCartella->text(), "ARCHIVI/");
    f.ComboCampiPrincipale->setCurrentText("Cliente");
    f.ComboCampiCollegata->setCurrentText("Codice");
    f.ButtonAggiungiCollClick();
    for (int r = 0; r < f.GrigliaCampi->rowCount(); ++r)
        if (f.GrigliaCampi->item(r, 0)->text() == "Citta") {
            f.GrigliaCampi->setCurrentCell(r, 0);
            f.CambiaCampo();
        }
    f.ButtonRiportaClick();
    ASSERT_EQ(f.Esito, 1) << prompts->texts().join('\n').toStdString();
    ASSERT_EQ(f.Definizione.size(), 7);
    EXPECT_EQ(f.Definizione[4].Nome, "ANAGRAFE.DB = B");
    EXPECT_EQ(f.Definizione[4].Condizione, "ARCHIVI/");
    EXPECT_EQ(f.Definizione[6].Nome, "B.Citta");

    TAreaLavoroLocale area(temp.path());
    TFunzQuerForm m(dati.path(), "FATTURE.DB", dati.path(), area, temp.path());
    ASSERT_TRUE(m.EseguiInterrogazione(f.Definizione, false));
    EXPECT_EQ(m.Risposta().rows[0], (localtables::Record{1, "00123", "Città"}));
}

} // namespace
