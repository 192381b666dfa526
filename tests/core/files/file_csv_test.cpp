/*
 * Pins down the bytes that TFileCSVWrite puts on disk, and what becomes of the target when an
 * export replaces it, adds to it or breaks off. A row is filled by column index and written with
 * ScriviRiga, between ApriFile and ChiudiFile. An overwriting export takes the target's name only
 * when it is closed, so the tests read the content after the close, except where the old file must
 * still be there.
 */
#include "core/files/file_csv.h"

#include "core/errori/errore_utente.h"
#include "support/disco_pieno.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace core;

namespace {

class FileCSVTest : public ::testing::Test
{
protected:
    void SetUp() override { csv.NomeFile = tmp.path() + QStringLiteral("/risposta.csv"); }

    // The marker keeps a file that cannot be opened apart from an empty one, which gives no bytes.
    QByteArray contenuto() const
    {
        QFile f(tmp.path() + QStringLiteral("/risposta.csv"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<assente>");
    }

    // The row is emptied first, so that a short row cannot carry columns left by a longer one
    // before it.
    void riga(std::initializer_list<const char*> valori)
    {
        csv.SvuotaRiga();
        int i = 0;
        for (const char* v : valori)
            csv.ImpostaCampo(i++, QString::fromUtf8(v));
        csv.ScriviRiga();
    }

    // Declared before csv and so destroyed after it: a file still open is closed while its folder
    // exists.
    QTemporaryDir tmp;
    TFileCSVWrite csv;
};

TEST_F(FileCSVTest, RowsJoinedBySeparatorEndedByCrLf)
{
    csv.ApriFile(true);
    riga({"CODICE", "DESCRIZIONE", "IMPORTO"});
    riga({"001", "Visita di controllo", "50,00"});
    // Empty fields still count: three of them give two separators, and the row is not dropped.
    riga({"", "", ""});
    csv.ChiudiFile();
    EXPECT_EQ(contenuto(), QByteArray("CODICE;DESCRIZIONE;IMPORTO\r\n"
                                      "001;Visita di controllo;50,00\r\n"
                                      ";;\r\n"));
    EXPECT_EQ(csv.NumeroRighe, 3);
}

TEST_F(FileCSVTest, ValuesAreCleanedNotQuoted)
{
    struct Caso
    {
        const char* valore;
        const char* scritto;
    };
    // CR LF is one break and gives one space, so two pairs give two. LF CR is not a pair: it
    // counts as two breaks and gives two spaces as well.
    const Caso casi[] = {
        {"a;b", "a,b"},         {"x\r\ny", "x y"},  {"x\ny", "x y"},        {"x\ry", "x y"},
        {"x\r\n\r\ny", "x  y"}, {"x\n\ry", "x  y"}, {"\"tra\"", "\"tra\""}, {"città è", "città è"},
    };
    for (const auto& c : casi) {
        // Overwriting on each pass leaves only the row of the current case to compare.
        csv.ApriFile(true);
        riga({c.valore});
        csv.ChiudiFile();
        EXPECT_EQ(contenuto(), QByteArray(c.scritto) + "\r\n") << c.valore;
    }
}

TEST_F(FileCSVTest, ColumnsBeforeTheIndexAreAddedEmpty)
{
    // The row is not emptied by hand here, so it must be empty after opening: column 3 alone puts
    // three empty columns before it, hence ;;;a,b.
    csv.ApriFile(true);
    csv.ImpostaCampo(3, QStringLiteral("a;b"));
    csv.ScriviRiga();
    // A later column, then an earlier one overwritten.
    csv.SvuotaRiga();
    csv.ImpostaCampo(1, QStringLiteral("B"));
    csv.ImpostaCampo(0, QStringLiteral("A"));
    csv.ImpostaCampo(1, QStringLiteral("C"));
    // A negative index is dropped and leaves the row as it is.
    csv.ImpostaCampo(-1, QStringLiteral("ignorato"));
    csv.ScriviRiga();
    csv.ChiudiFile();
    EXPECT_EQ(contenuto(), QByteArray(";;;a,b\r\nA;C\r\n"));
}

TEST_F(FileCSVTest, OtherSeparatorAndSubstitutes)
{
    // With a tab as separator the semicolon is ordinary text, so x;y is kept, while the tab inside
    // a value becomes the substitute.
    csv.Separatore = QLatin1Char('\t');
    csv.SostitutoSeparatore = QStringLiteral(" ");
    csv.SostitutoACapo = QStringLiteral(" / ");
    csv.ApriFile(true);
    riga({"a\tb", "riga 1\r\nriga 2", "x;y"});
    csv.ChiudiFile();
    EXPECT_EQ(contenuto(), QByteArray("a b\triga 1 / riga 2\tx;y\r\n"));
}

TEST_F(FileCSVTest, AppendOrOverwrite)
{
    csv.ApriFile(true);
    riga({"prima"});
    csv.ChiudiFile();

    csv.ApriFile(false);
    // The count starts again at each opening, even when the file already holds rows.
    EXPECT_EQ(csv.NumeroRighe, 0);
    riga({"dopo"});
    csv.ChiudiFile();
    EXPECT_EQ(contenuto(), QByteArray("prima\r\ndopo\r\n"));

    // An overwriting export closed without rows still replaces the old file, with an empty one.
    csv.ApriFile(true);
    csv.ChiudiFile();
    EXPECT_EQ(contenuto(), QByteArray());

    // Appending to a file that is not there creates it.
    QFile::remove(csv.NomeFile);
    csv.ApriFile(false);
    riga({"nuovo"});
    csv.ChiudiFile();
    EXPECT_EQ(contenuto(), QByteArray("nuovo\r\n"));
}

// A new export of the same file is written beside it: until it is complete (a kill in the
// middle never completes it) the old file is there whole.
TEST_F(FileCSVTest, ReExportingKeepsTheOldFileUntilTheNewIsComplete)
{
    csv.ApriFile(true);
    riga({"vecchio", "intero"});
    csv.ChiudiFile();

    csv.ApriFile(true);
    riga({"nuovo"});
    EXPECT_EQ(contenuto(), QByteArray("vecchio;intero\r\n"));
    csv.ChiudiFile();
    EXPECT_EQ(contenuto(), QByteArray("nuovo\r\n"));
    // Nothing written beside the target is left once the export is closed.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"risposta.csv"});
}

// A write that fails half way (a full disk) ends the export and leaves the file as it was
// before it: a re-export keeps the old file, an append takes its rows off again.
TEST_F(FileCSVTest, AFailedWriteLeavesTheFileAsItWas)
{
    const QByteArray vecchio = "vecchio;intero\r\n";
    const QString lunga = QStringLiteral("x").repeated(100);
    // The old file is built again on each pass, before the limit is in force.
    for (const bool sovrascrivi : {true, false}) {
        csv.ApriFile(true);
        riga({"vecchio", "intero"});
        csv.ChiudiFile();

        QString messaggio;
        {
            // A row takes 102 bytes, 100 and CR LF, so the loop would write 10200, well past the
            // 4096 given here. The block ends the limit before the file is read back.
            const test::DiscoPieno disco(4096);
            csv.ApriFile(sovrascrivi);
            try {
                for (int i = 0; i < 100; ++i) {
                    csv.SvuotaRiga();
                    csv.ImpostaCampo(0, lunga);
                    csv.ScriviRiga();
                }
            } catch (const ErroreUtente& e) {
                messaggio = e.messaggio();
            }
        }
        // The system's own words ("File too large", "Unknown error") are not shown.
        EXPECT_EQ(messaggio, QStringLiteral("Errore di scrittura nel file ") + csv.NomeFile +
                                 QStringLiteral("\nIl disco è pieno o non è più raggiungibile: il "
                                                "file non è stato scritto."))
            << sovrascrivi;
        // Rows were accepted before the failure, so the check of the old content covers rows taken
        // back and not just an opening that failed.
        EXPECT_GT(csv.NumeroRighe, 0) << "the disk was full before any row";
        csv.ChiudiFile(); // nothing left to close
        EXPECT_EQ(contenuto(), vecchio) << sovrascrivi;
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"risposta.csv"});
    }
}

TEST_F(FileCSVTest, FailuresRaiseTheTextToShow)
{
    csv.NomeFile = tmp.path() + QStringLiteral("/manca/risposta.csv");
    try {
        csv.ApriFile(true);
        FAIL() << "no error";
    } catch (const ErroreUtente& e) {
        EXPECT_EQ(e.messaggio(), QStringLiteral("Impossibile creare il file ") + csv.NomeFile +
                                     QStringLiteral("\nLa cartella del file non esiste o non è "
                                                    "accessibile."));
    }
    // Writing without an open file is an error, not a crash.
    EXPECT_THROW(csv.ScriviRiga(), ErroreUtente);
}

TEST_F(FileCSVTest, DestructionClosesTheFile)
{
    {
        // There is no ChiudiFile here: leaving the block has to complete the export, or the new
        // file would not be found under its name.
        TFileCSVWrite locale;
        locale.NomeFile = csv.NomeFile;
        locale.ApriFile(true);
        locale.ImpostaCampo(0, QStringLiteral("x"));
        locale.ScriviRiga();
    }
    EXPECT_EQ(contenuto(), QByteArray("x\r\n"));
}

} // namespace
