/*
 * Runs the three methods that connect the further archives and checks what each leaves behind.
 * Each case stores its settings in TABX, opens one operator, installs a connector that records the
 * paths asked for, and calls one connection method. The recorded attempts, the progress window,
 * the database state, the settings stored afterwards and the report shown are then compared with
 * the case. A last test runs without the recording connector, on real folders, and checks that a
 * failed retry creates no file and moves no path.
 */
#include "core/context/connessione_archivio.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "support/installa.h"
#include "support/kestrumf_di_prova.h"
#include "support/nomi_casi.h"

#include <QFile>
#include <gtest/gtest.h>

#include <map>

using namespace core;

namespace {

// One connection attempt with its starting settings and expected outcome. The settings are name
// and text pairs that become TABX rows, so a name left out of the list has no row at all.
struct CasoArchivi
{
    const char* titolo;
    // Also the index into kChiavi and into the two local arrays of the test, so all three must
    // keep this order.
    int archivio; // 0 alternative company, 1 recommended services, 2 imaging
    std::vector<std::pair<const char*, const char*>> impostazioni;
    // Paths that the recording connector can open. A path tried but not listed here is expected to
    // fail and to lead to the next unit.
    std::vector<const char*> raggiungibili;
    // Paths in the order they must be tried. The comparison is element by element, so an extra,
    // missing or swapped attempt fails the case.
    QStringList tentati;
    bool connesso;
    std::vector<std::pair<const char*, const char*>> dopo; // settings afterwards
    QString resoconto;                                     // empty: none shown
};

void PrintTo(const CasoArchivi& c, std::ostream* os)
{
    *os << c.titolo;
}

const char* kChiavi[] = {"ArchivioAlt", "ArchivioPrestazConsigliate", "ArchivioFuji"};
// The report lines follow this heading directly: the heading ends with a carriage return, the
// lines are parted by one, and the last line has none.
const QString kTesta = QStringLiteral(
    "Reimpostazione dei seguenti percorsi sulla base della prima unità disco alternativa:\r");

class ArchiviUlteriori : public ::testing::TestWithParam<CasoArchivi>
{
};

TEST_P(ArchiviUlteriori, RetryOnTheAlternativeUnitAndMoveTheEnabledPaths)
{
    const CasoArchivi& c = GetParam();
    test::DueOperatori op;
    // Only the file is wanted here. It is detached at once, and the connection under test opens it
    // later through the recording connector.
    auto archivio = test::createArchive(op.base.path("ulteriore.fdb"));
    archivio->detach();
    int codice = 1000;
    // The first arg fills %1 with the number, then the two-string arg fills %2 and %3 in a single
    // pass, so a percent sign inside a path could not be taken for a place marker.
    for (const auto& [k, v] : c.impostazioni)
        op.esegui(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (%1, '%2', '%3');")
                      .arg(codice++)
                      .arg(QString::fromUtf8(k), QString::fromUtf8(v)));
    test::Operatore& o = op.apri(1);
    TTabXForm& ctx = *o.ctx;
    // The window puts the configured path into MemTabX before connecting.
    const QString chiave = QString::fromUtf8(kChiavi[c.archivio]);
    ctx.Inserisci("MRV", chiave, {}, ctx.ValoreTabX(chiave), {}, {}, {}, {}, "1");

    test::ConnettoreRegistra reg;
    // Each reachable name leads to the same local file, so a path such as Y:\dati\alt.fdb really
    // connects although no such drive exists on the machine running the test.
    for (const char* n : c.raggiungibili)
        reg.raggiungibili[QString::fromUtf8(n)] = op.base.path("ulteriore.fdb");
    // It is given the address of reg, which is declared first and therefore destroyed last.
    test::ConnettoreInstallato connettore(&reg);
    test::RichiestaServerInstallata nessuno;
    test::AvanzamentoRegistrato avanzamento;
    // Anything shown while the operator was being opened is dropped, so the report checked below
    // can only come from the connection.
    op.prompts->clear();
    const bool esito = c.archivio == 0   ? o.dm->ConnettiArchivioAlt()
                       : c.archivio == 1 ? o.dm->ConnettiArchiviPrestazConsigliate()
                                         : o.dm->ConnettiArchiviFuji();

    EXPECT_EQ(reg.aperti, c.tentati) << c.titolo;
    // One progress window for the whole connection, a line for each attempt.
    const char* const nomi[] = {"archivio ditta alternativa", "archivio prestazioni consigliate",
                                "archivio Fuji"};
    EXPECT_EQ(avanzamento.aperti, 1) << c.titolo;
    EXPECT_EQ(avanzamento.chiusi, 1) << c.titolo;
    // One text for each attempt: the case with three units gives three paths and so three texts.
    EXPECT_EQ(avanzamento.testi.size(), reg.aperti.size()) << c.titolo;
    // value(0) gives an empty string when no text was recorded, so a silent connection fails the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(avanzamento.testi.value(0),
              QStringLiteral("Connessione all'") + QString::fromUtf8(nomi[c.archivio]))
        << c.titolo;
    EXPECT_EQ(esito, c.connesso) << c.titolo;
    db::Database* connessioni[] = {&ctx.IBDatabase2, &ctx.IBDatabase3, &ctx.IBDatabase4};
    EXPECT_EQ(connessioni[c.archivio]->connected(), c.connesso) << c.titolo;
    for (const auto& [k, v] : c.dopo) {
        EXPECT_EQ(op.main(QStringLiteral("SELECT TESTO FROM TABX WHERE NOME='%1'")
                              .arg(QString::fromUtf8(k))),
                  QString::fromUtf8(v))
            << c.titolo << " " << k;
    }
    // Other information windows are left out of the comparison. Just one report is expected when
    // paths were moved, and none when the first attempt worked or every attempt failed.
    const QStringList info = op.prompts->texts(ui::ScriptedPrompts::Shown::Information)
                                 .filter(QStringLiteral("Reimpostazione"));
    EXPECT_EQ(info, c.resoconto.isEmpty() ? QStringList{} : QStringList{kTesta + c.resoconto})
        << c.titolo;
    // After a success MemTabX must hold the path that answered, not the one first configured: in
    // the first case Y:\dati\alt.fdb, not X:\dati\alt.fdb. The list is checked before last(),
    // which must not be called on an empty list.
    if (c.connesso) {
        ASSERT_FALSE(reg.aperti.isEmpty()) << c.titolo;
        EXPECT_EQ(ctx.GetV(chiave), reg.aperti.last()) << c.titolo;
    }
}

// In the first case X: fails and Y: answers. The recommended services move from Z: to Y: as they
// are enabled, whatever their old drive; the imaging path is already on Y:, so the report omits
// it. The archive being connected moves even without its enabling setting and is reported first.
// With a mount prefix, /mnt/nas1/fuji/f.fdb becomes /media/nas2/fuji/f.fdb: the first two folders
// are replaced, the drive letter setting is not tried, and a path with a drive letter stays as it
// is.
INSTANTIATE_TEST_SUITE_P(
    Casi, ArchiviUlteriori,
    ::testing::Values(
        CasoArchivi{"seconda unità",
                    0,
                    {{"ArchivioAlt", "X:\\dati\\alt.fdb"},
                     {"UnitaDiscoAlt1", "Y"},
                     {"AbilitaPrestazConsigliate", "1"},
                     {"ArchivioPrestazConsigliate", "Z:\\pc\\cons.fdb"},
                     {"AbilitaFuji", "1"},
                     {"ArchivioFuji", "Y:\\fuji\\f.fdb"}},
                    {"Y:\\dati\\alt.fdb"},
                    {"X:\\dati\\alt.fdb", "Y:\\dati\\alt.fdb"},
                    true,
                    {{"ArchivioAlt", "Y:\\dati\\alt.fdb"},
                     {"ArchivioPrestazConsigliate", "Y:\\pc\\cons.fdb"},
                     {"ArchivioFuji", "Y:\\fuji\\f.fdb"}},
                    "- Archivio ditta alternativa\r- Archivio prestazioni consigliate"},
        CasoArchivi{"archivi non abilitati restano",
                    1,
                    {{"ArchivioPrestazConsigliate", "X:\\pc\\cons.fdb"},
                     {"UnitaDiscoAlt1", "Y"},
                     {"ArchivioAlt", "X:\\dati\\alt.fdb"},
                     {"AbilitaFuji", "1"},
                     {"ArchivioFuji", "X:\\fuji\\f.fdb"}},
                    {"Y:\\pc\\cons.fdb"},
                    {"X:\\pc\\cons.fdb", "Y:\\pc\\cons.fdb"},
                    true,
                    {{"ArchivioPrestazConsigliate", "Y:\\pc\\cons.fdb"},
                     {"ArchivioAlt", "X:\\dati\\alt.fdb"},
                     {"ArchivioFuji", "Y:\\fuji\\f.fdb"}},
                    "- Archivio prestazioni consigliate\r- Archivio Fuji"},
        CasoArchivi{"primo tentativo riuscito",
                    0,
                    {{"ArchivioAlt", "X:\\dati\\alt.fdb"}, {"UnitaDiscoAlt1", "Y"}},
                    {"X:\\dati\\alt.fdb"},
                    {"X:\\dati\\alt.fdb"},
                    true,
                    {{"ArchivioAlt", "X:\\dati\\alt.fdb"}},
                    {}},
        CasoArchivi{"nessuna unità alternativa",
                    2,
                    {{"ArchivioFuji", "X:\\fuji\\f.fdb"}},
                    {},
                    {"X:\\fuji\\f.fdb"},
                    false,
                    {{"ArchivioFuji", "X:\\fuji\\f.fdb"}},
                    {}},
        CasoArchivi{"terza unità",
                    0,
                    {{"ArchivioAlt", "X:\\dati\\alt.fdb"},
                     {"UnitaDiscoAlt1", "Y"},
                     {"UnitaDiscoAlt2", "W"}},
                    {"W:\\dati\\alt.fdb"},
                    {"X:\\dati\\alt.fdb", "Y:\\dati\\alt.fdb", "W:\\dati\\alt.fdb"},
                    true,
                    {{"ArchivioAlt", "W:\\dati\\alt.fdb"}},
                    "- Archivio ditta alternativa"},
        CasoArchivi{"tutti i tentativi falliti",
                    0,
                    {{"ArchivioAlt", "X:\\dati\\alt.fdb"},
                     {"UnitaDiscoAlt1", "Y"},
                     {"UnitaDiscoAlt2", "W"}},
                    {},
                    {"X:\\dati\\alt.fdb", "Y:\\dati\\alt.fdb", "W:\\dati\\alt.fdb"},
                    false,
                    {{"ArchivioAlt", "X:\\dati\\alt.fdb"}},
                    {}},
        CasoArchivi{"prefisso di montaggio",
                    2,
                    {{"ArchivioFuji", "/mnt/nas1/fuji/f.fdb"},
                     {"MontaggioDiscoAlt1", "/media/nas2"},
                     {"UnitaDiscoAlt1", "Y"},
                     {"AbilitaArchiviAlt", "1"},
                     {"ArchivioAlt", "/mnt/nas1/dati/alt.fdb"},
                     {"AbilitaPrestazConsigliate", "1"},
                     {"ArchivioPrestazConsigliate", "X:\\pc\\cons.fdb"}},
                    {"/media/nas2/fuji/f.fdb"},
                    {"/mnt/nas1/fuji/f.fdb", "/media/nas2/fuji/f.fdb"},
                    true,
                    {{"ArchivioFuji", "/media/nas2/fuji/f.fdb"},
                     {"ArchivioAlt", "/media/nas2/dati/alt.fdb"},
                     {"ArchivioPrestazConsigliate", "X:\\pc\\cons.fdb"}},
                    "- Archivio Fuji\r- Archivio ditta alternativa"}),
    test::PerTitolo());

// A retry on another unit only ever reaches an archive that is there: where the other unit
// has the folder but no archive, nothing is created, the connection stays closed and the
// company-wide paths keep pointing where they did.
TEST(ArchiviUlterioriReali, ARetryNeverCreatesAnArchive)
{
    test::DueOperatori op;
    const QString prima = op.base.path("nas1/dati/alt.fdb");
    const QString altra = op.base.path("nas2/dati/alt.fdb");
    // Both folders exist and neither holds alt.fdb, so a connection that created a missing
    // database would succeed here and be noticed.
    QDir().mkpath(op.base.path("nas1/dati"));
    QDir().mkpath(op.base.path("nas2/dati"));
    // The imaging archive is enabled and sits under nas1 too. It would be moved along with the
    // other if the retry were taken for a success, which makes the later check on its path
    // meaningful.
    op.esegui(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1000, "
                             "'ArchivioAlt', '%1');"
                             "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1001, "
                             "'MontaggioDiscoAlt1', '%2');"
                             "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1002, "
                             "'AbilitaFuji', '1');"
                             "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1003, "
                             "'ArchivioFuji', '%3');")
                  .arg(prima, op.base.path("nas2"), op.base.path("nas1/fuji/f.fdb")));
    test::Operatore& o = op.apri(1);
    // Stands in for the window, which puts the path into MemTabX before it asks for the
    // connection.
    o.ctx->Inserisci("MRV", "ArchivioAlt", {}, prima, {}, {}, {}, {}, "1");
    {
        test::RichiestaServerInstallata nessuno;
        o.dm->ConnettiArchivioAlt();
    }

    EXPECT_FALSE(QFile::exists(prima));
    EXPECT_FALSE(QFile::exists(altra));
    EXPECT_FALSE(o.ctx->IBDatabase2.connected());
    EXPECT_EQ(op.main("SELECT TESTO FROM TABX WHERE NOME='ArchivioAlt'"), prima);
    EXPECT_EQ(op.main("SELECT TESTO FROM TABX WHERE NOME='ArchivioFuji'"),
              op.base.path("nas1/fuji/f.fdb"));
    EXPECT_TRUE(op.prompts->texts(ui::ScriptedPrompts::Shown::Information)
                    .filter(QStringLiteral("Reimpostazione"))
                    .isEmpty());
}

} // namespace
