// The local store of stored queries on real Paradox files: a definition saved whole or not at
// all (a write that fails leaves the rows stored before on disk), a key deleted with its look
// and the next step it names, the numbers of new steps, and the pack of a table.

#include "query/storico/deposito_locale.h"

#include "platform/localtables/local_table.h"
#include "platform/ui/scripted_prompts.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace query;

namespace {

class StoricoLocale : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dati.isValid()); }
    void TearDown() override { localtables::Table::setCommitObserver({}); }
    // A store read afresh from the files, as the next window finds it.
    TArchivioStorico Riaperto() const { return ApriStoricoLocale(dati.path()); }

    QTemporaryDir dati;
    ui::ScopedPrompts prompts;
};

const TChiaveStorico kBase{kCodice1SenzaAspetto, 2};
const TChiaveStorico kAltra{kCodice1Catalogo, 7};

TEST_F(StoricoLocale, ADefinitionIsSavedWholeOrNotAtAllOnDisk)
{
    const TArchivioStorico storico = ApriStoricoLocale(dati.path());
    EXPECT_TRUE(QFileInfo::exists(dati.filePath("NIMQSTO/STOINT/STOINT.DB")));
    EXPECT_TRUE(QFileInfo::exists(dati.filePath("NIMQSTO/STOASP/STOASP.DB")));
    EXPECT_TRUE(storico.RecuperaInterrogazione(kBase).isEmpty());

    const TDefinizione prima = {{1, "Codice", 1, "(Codice = '00123')"},
                                {2, "Nome", 0, {}},
                                {3, "QUERY SUCCESSIVA", RigaQueryCollegata, "4"}};
    const TDefinizione altra = {{1, "Numero", 1, {}}};
    QString errore;
    ASSERT_TRUE(storico.SalvaInterrogazione(kBase, prima, errore)) << errore.toStdString();
    ASSERT_TRUE(storico.SalvaInterrogazione(kAltra, altra, errore)) << errore.toStdString();
    EXPECT_EQ(Riaperto().RecuperaInterrogazione(kBase), prima);
    EXPECT_FALSE(Riaperto().ControllaInterrogazioneSalvata(kBase, prima));

    // Each write below fails: the rows of both keys stay as they were, on disk.
    const TDefinizione nuova = {{1, "Citta", 1, {}}, {2, "Nome", 1, {}}};
    TDefinizione doppia = nuova;
    doppia[1].Numero = 1; // two rows with one Numero
    TDefinizione lunga = nuova;
    lunga[0].Condizione = QString(300, 'x');
    EXPECT_FALSE(storico.SalvaInterrogazione(kBase, doppia, errore));
    EXPECT_FALSE(storico.SalvaInterrogazione(kBase, lunga, errore));
    EXPECT_TRUE(storico.ControllaInterrogazioneSalvata(kBase, lunga));
    // The rewrite fails once its new files are written, before they are put in place.
    localtables::Table::setCommitObserver([](localtables::Table::CommitStep s) {
        if (s == localtables::Table::CommitStep::FilesWritten)
            throw localtables::Error(localtables::Error::Kind::Io, "disco pieno");
    });
    errore.clear();
    EXPECT_FALSE(storico.SalvaInterrogazione(kBase, nuova, errore));
    EXPECT_TRUE(errore.contains("disco pieno")) << errore.toStdString();
    localtables::Table::setCommitObserver({});
    EXPECT_EQ(Riaperto().RecuperaInterrogazione(kBase), prima);
    EXPECT_EQ(Riaperto().RecuperaInterrogazione(kAltra), altra);

    // A good save replaces the key's rows and no other key's.
    ASSERT_TRUE(storico.SalvaInterrogazione(kBase, nuova, errore)) << errore.toStdString();
    EXPECT_EQ(Riaperto().RecuperaInterrogazione(kBase), nuova);
    EXPECT_EQ(Riaperto().RecuperaInterrogazione(kAltra), altra);
    localtables::Table t(dati.filePath("NIMQSTO/STOINT"), "STOINT");
    t.open();
    EXPECT_EQ(t.recordCount(), 3);
}

TEST_F(StoricoLocale, DeletingAStepGivesTheNextOneAndStepsAreNumberedFromOne)
{
    const TArchivioStorico storico = ApriStoricoLocale(dati.path());
    double passo = 0;
    QString errore;
    ASSERT_TRUE(storico.NuovaChiavePasso(passo, errore));
    EXPECT_EQ(passo, 1);

    const TAspetto aspetto = {{0, "Codice", 8, 1, 0, 0}, {1, "Nome", 30, 0, 1, 10100}};
    ASSERT_TRUE(storico.SalvaInterrogazione(
        {kCodice1Passo, 1}, {{1, "QUERY PRECEDENTE", 4, "2"}, {2, "QUERY SUCCESSIVA", 4, "5"}},
        errore));
    ASSERT_TRUE(storico.SalvaAspetto({kCodice1Passo, 1}, aspetto, errore));
    ASSERT_TRUE(storico.SalvaInterrogazione({kCodice1Passo, 5}, {{1, "Codice", 1, {}}}, errore));
    ASSERT_TRUE(storico.SalvaAspetto(kBase, aspetto, errore));
    EXPECT_EQ(Riaperto().RecuperaAspetto({kCodice1Passo, 1}), aspetto);
    ASSERT_TRUE(storico.NuovaChiavePasso(passo, errore));
    EXPECT_EQ(passo, 6);

    // The step's last row names the next one; a step that ends otherwise names none.
    double successiva = -1;
    ASSERT_TRUE(storico.EliminaDaStorico({kCodice1Passo, 1}, successiva, errore));
    EXPECT_EQ(successiva, 5);
    ASSERT_TRUE(storico.EliminaDaStorico({kCodice1Passo, 5}, successiva, errore));
    EXPECT_EQ(successiva, 0);
    ASSERT_TRUE(storico.EliminaDaStorico({kCodice1Passo, 9}, successiva, errore));
    EXPECT_EQ(successiva, 0);
    const TArchivioStorico letto = Riaperto();
    EXPECT_TRUE(letto.RecuperaInterrogazione({kCodice1Passo, 1}).isEmpty());
    EXPECT_TRUE(letto.RecuperaAspetto({kCodice1Passo, 1}).isEmpty());
    EXPECT_TRUE(letto.RecuperaInterrogazione({kCodice1Passo, 5}).isEmpty());
    EXPECT_EQ(letto.RecuperaAspetto(kBase), aspetto);
}

TEST_F(StoricoLocale, APackKeepsTheRecordsAndTellsWhyItCannot)
{
    const TArchivioStorico storico = ApriStoricoLocale(dati.path());
    QString errore;
    ASSERT_TRUE(storico.SalvaInterrogazione(kBase, {{1, "Codice", 1, {}}}, errore));
    const QString cartella = dati.filePath("NIMQSTO/STOINT");
    EXPECT_TRUE(CompattaTabella(cartella, "STOINT.DB"));
    EXPECT_EQ(storico.RecuperaInterrogazione(kBase).size(), 1);
    EXPECT_TRUE(prompts->texts().isEmpty());

    // Another window holding the table keeps it from being packed.
    localtables::Table occupata(cartella, "STOINT");
    occupata.open(localtables::OpenMode::Exclusive);
    EXPECT_FALSE(CompattaTabella(cartella, "STOINT.DB"));
    occupata.close();
    QFile(cartella + "/SENZAPUNTO").open(QIODevice::WriteOnly);
    EXPECT_FALSE(CompattaTabella(cartella, "SENZAPUNTO"));
    EXPECT_FALSE(CompattaTabella(cartella, "MANCA.DB"));
    EXPECT_FALSE(CompattaTabella("", "STOINT.DB"));
    EXPECT_EQ(prompts->texts(),
              QStringList({"TABELLA: STOINT.DB ERRORE in fase di compattazione!",
                           "TABELLA: SENZAPUNTO ERRORE in fase di compattazione!",
                           "La Tabella: " + cartella +
                               "/MANCA.DB non esiste: Impossibile "
                               "compattarla!",
                           "Impossibile procedere: nome o percorso Tabella non valido"}));

    // A failure's words follow its code after two blanks; the code picks the class.
    try {
        Chk(10253, "tabella in uso  ");
        FAIL();
    } catch (const EPack_NeedExclAccess& e) {
        EXPECT_EQ(e.Testo(), "Table Pack Error: 10253.  tabella in uso  ");
    }
    EXPECT_NO_THROW(Chk(0));
}

} // namespace
