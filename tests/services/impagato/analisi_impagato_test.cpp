// The unpaid-amount analysis on a real main archive: four clients, one per way of standing
// with his payments, the list read from the window's query and the copy from the table it
// fills, handed to a stand-in of the query tool.

#include "services/impagato/analisi_impagato_form.h"

#include "core/datamodules/chiamata.h"
#include "core/datasets/data_set.h"
#include "platform/ui/scripted_prompts.h"
#include "services/impagato/dati_analisi_impagato.h"
#include "support/ambiente.h"
#include "support/archivi.h"
#include "support/ditta.h"
#include "support/strumento_query_di_prova.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace services;

namespace {

const QString kNomeLungo = QString(90, QLatin1Char('N')) + QStringLiteral("ùltimo 100");

class AnalisiImpagato : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ditta.creaArchivio(false);
        ditta.collegaArchivio();
        archivio = test::attachArchive(ditta.archivio);
        ASSERT_EQ(kNomeLungo.size(), 100);
        Cliente("0000001", "PAGATO ESATTO");
        Cliente("0000002", "SENZA RATE");
        Cliente("0000003", kNomeLungo);
        Cliente("0000004", "SOLO DA ESEGUIRE");
        Servizio("0000001", "100", true);
        Rata("0000001", "60");
        Rata("0000001", "40");
        Servizio("0000002", "150", true);
        Servizio("0000002", "999", false); // still to perform: not counted
        Servizio("0000003", "300.50", true);
        Rata("0000003", "50.25");
        Servizio("0000004", "80", false);
        chiamata = core::TChiamata::Avvia(1, nullptr);
        ASSERT_TRUE(chiamata);
        form = std::make_unique<TAnalisiImpagatoForm>(nullptr, chiamata->CellaDataModule());
    }
    void TearDown() override
    {
        form.reset();
        chiamata.reset();
    }

    void Cliente(const QString& codice, const QString& nome)
    {
        db::Transaction t(*archivio, db::TransactionOptions::main());
        db::Query q(*archivio, t);
        q.setSql("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES (:C, :R)");
        q.setString("C", codice);
        q.setString("R", nome);
        q.execute();
        t.commit();
    }
    void Servizio(const QString& paziente, const QString& prezzo, bool eseguito)
    {
        archivio->executeImmediate(
            QStringLiteral("INSERT INTO G_ESEGUITO (ID, CODICEPAZIENTE, CICLODICURA, "
                           "DATAPRESTAZIONE, CODICEPRESTAZIONE, PREZZOPRESTAZIONE, QUANTITA, "
                           "NRSEDUTA) VALUES (GEN_ID(ID_G_ESEGUITO_COUNTER, 1), '%1', 1, %2, "
                           "'VIS', %3, 1, 1)")
                .arg(paziente, eseguito ? "'2024-01-10'" : "NULL", prezzo));
    }
    void Rata(const QString& paziente, const QString& pagato)
    {
        archivio->executeImmediate(
            QStringLiteral("INSERT INTO G_RATE (ID, CODICECLIENTE, CICLODICURA, PAGATO) VALUES "
                           "(GEN_ID(ID_G_RATE_COUNTER, 1), '%1', 1, %2)")
                .arg(paziente, pagato));
    }
    // The rows of a data set or a table as "<code> <value> <paid> <diff> <name length>".
    static QString Righe(core::TDataSet& d)
    {
        QStringList t;
        d.LeggiTutte();
        for (int r = 0; r < d.NumeroRighe(); ++r)
            t << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(d.ValoreIn(r, 0).toString())
                     .arg(d.ValoreIn(r, 1).toDouble())
                     .arg(d.ValoreIn(r, 2).toDouble())
                     .arg(d.ValoreIn(r, 3).toDouble())
                     .arg(d.ValoreIn(r, 4).toString().size());
        return t.join(QStringLiteral(", "));
    }
    QString Tabella()
    {
        core::TDataSetQuery q(*archivio);
        q.SQL = QStringList{"SELECT CODICE, VALORETOT, PAGATOTOT, DIFF, RAGSOC",
                            "FROM G_ANALISIIMPAGATO ORDER BY DIFF DESC"};
        q.Apri();
        return Righe(q);
    }

    test::Ditta ditta;
    std::unique_ptr<db::Database> archivio;
    std::unique_ptr<core::TChiamata> chiamata;
    std::unique_ptr<TAnalisiImpagatoForm> form;
    ui::ScopedPrompts prompts;
};

const QString kAnalisi = QStringLiteral("0000003 300.5 50.25 250.25 100, 0000002 150 0 150 10");

// Only clients who paid less than they had performed are listed, largest difference first: a
// client without instalments has paid 0; the services still to perform do not count. Elabora
// pressed again gives the same list.
TEST_F(AnalisiImpagato, ListsTheClientsWhoPaidLessThanWasPerformed)
{
    form->ButtonRiversaClick();
    EXPECT_EQ(prompts->texts(), QStringList{"Eseguire prima un'interrogazione"});
    for (int volta = 0; volta < 2; ++volta) {
        form->ButtonElaboraClick();
        EXPECT_EQ(Righe(*form->QueryInt), kAnalisi);
    }
    EXPECT_EQ(form->QueryInt->Campo(3).FormatoVisualizzazione, ",0.00");

    archivio->executeImmediate("UPDATE G_ESEGUITO SET DATAPRESTAZIONE = NULL");
    form->ButtonElaboraClick();
    EXPECT_EQ(Righe(*form->QueryInt), "");
    prompts->clear();
    form->ButtonRiversaClick();
    EXPECT_EQ(prompts->texts(), QStringList{"Nessun dato mostrato in interrogazione"});
}

// The copy replaces the table's rows and hands the table to the query tool; a table made by an
// older program with a narrower name column gets the names cut to it.
TEST_F(AnalisiImpagato, TheCopyFillsTheTableForTheQueryTool)
{
    QTemporaryDir cartella;
    const QString esito = cartella.path() + "/esito.txt";
    const test::StrumentoQueryDiProva strumento(esito);

    archivio->executeImmediate("DROP TABLE G_ANALISIIMPAGATO");
    archivio->executeImmediate("CREATE TABLE G_ANALISIIMPAGATO(CODICE VARCHAR(10) NOT NULL "
                               "PRIMARY KEY, VALORETOT DECIMAL(15,2), PAGATOTOT DECIMAL(15,2), "
                               "DIFF DECIMAL(15,2), RAGSOC VARCHAR(64))");
    archivio->executeImmediate(
        "INSERT INTO G_ANALISIIMPAGATO VALUES ('VECCHIO', 1, 0, 1, 'DI UN ALTRO GIORNO')");
    form->ButtonElaboraClick();
    form->ButtonRiversaClick();
    EXPECT_EQ(prompts->texts(), QStringList{});
    EXPECT_EQ(Tabella(), QString(kAnalisi).replace(" 100,", " 64,"));
    QFile f(esito);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("G_ANALISIIMPAGATO|"));
}

TEST_F(AnalisiImpagato, AMissingTableIsMadeAsWideAsTheClients)
{
    archivio->executeImmediate("DROP TABLE G_ANALISIIMPAGATO");
    QString errore;
    ASSERT_TRUE(TDatiAnalisiImpagato(*chiamata->Contesto()).Riversa(errore))
        << errore.toStdString();
    EXPECT_EQ(Tabella(), kAnalisi);
    EXPECT_EQ(test::scalar(*archivio, "SELECT RAGSOC FROM G_ANALISIIMPAGATO WHERE CODICE = "
                                      "'0000003'"),
              kNomeLungo);
}

// The old rows go only with the new ones in: a copy the table refuses leaves it as it was.
TEST_F(AnalisiImpagato, ACopyThatFailsKeepsTheLastOne)
{
    QString errore;
    ASSERT_TRUE(TDatiAnalisiImpagato(*chiamata->Contesto()).Riversa(errore));
    archivio->executeImmediate(
        "ALTER TABLE G_ANALISIIMPAGATO ADD CONSTRAINT DIFF_PICCOLA CHECK (DIFF < 200)");
    EXPECT_FALSE(TDatiAnalisiImpagato(*chiamata->Contesto()).Riversa(errore));
    EXPECT_TRUE(errore.startsWith("Errore interno durante il riversamento dati nella tabella "
                                  "G_ANALISIIMPAGATO:\n"))
        << errore.toStdString();
    EXPECT_EQ(Tabella(), kAnalisi);
}

} // namespace
