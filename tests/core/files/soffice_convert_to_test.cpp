// The spreadsheet conversion: its checks and its command with a stand-in soffice that records
// what it is given, and a real conversion read back by LibreOffice itself where it is
// installed.

#include "core/errori/errore_utente.h"
#include "core/files/soffice_convert_to.h"
#include "support/ambiente.h"
#include "support/nomi_casi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace core {
namespace {

// Runs f and turns an ErroreUtente into its text, so a test can compare messages with EXPECT_EQ.
// When nothing is thrown it returns a marker instead of an empty string, so an expected error that
// never came shows up in the comparison. Exceptions of other types pass through.
QString Messaggio(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ErroreUtente& e) {
        return e.messaggio();
    }
    return QStringLiteral("<nessun errore>");
}

// A file that cannot be opened reads as "<assente>", which keeps it distinct from an existing but
// empty file.
QByteArray Leggi(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<assente>");
}

// Replaces whatever the file held. ASSERT_TRUE returns only from this helper: after a failed open
// the calling test is marked failed but goes on running.
void Scrivi(const QString& p, const QByteArray& testo, bool eseguibile = false)
{
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testo);
    f.close();
    if (eseguibile)
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

class SofficeTest : public ::testing::Test
{
public:
    // Public because the lambdas of CasoControllo call it from outside the class.
    QString Percorso(const char* nome) const { return dir.path() + '/' + QLatin1String(nome); }

protected:
    // "bin" is left empty, so a test that needs a program there must install one, and the output
    // file is named but not created.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(Percorso("bin")));
        ASSERT_TRUE(QDir().mkpath(Percorso("uscita")));
        Scrivi(Percorso("uscita/dati.csv"), "A;B\n1;2\n");
        c.DirectoryBin = Percorso("bin");
        c.FileInput = Percorso("uscita/dati.csv");
        c.FileOutput = Percorso("uscita/risposta.xls");
    }

    // A stand-in soffice that records its arguments, one a line, then runs `corpo`.
    void Sostituto(const QByteArray& corpo)
    {
        // The record is written before `corpo` runs, so it exists even when the body fails or
        // hangs. Quoting "$@" keeps an argument with spaces on one line, and ">" makes a second
        // run replace the first record.
        Scrivi(Percorso("bin/soffice"),
               "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                   QFile::encodeName(Percorso("chiamata.txt")) + "\"\n" + corpo,
               true);
    }
    QStringList Chiamata() const
    {
        // Skipping empty parts drops the piece after the last line break. With no record the list
        // holds just "<assente>", so tests that need proof that nothing ran look for the file
        // itself.
        return QString::fromUtf8(Leggi(Percorso("chiamata.txt"))).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    TSofficeConvertTo c;
};

TEST(LetteraColonna, GivesTheSpreadsheetLetters)
{
    // The letters count in base 26 without a zero digit: 26 is still "Z", 27 is 1*26+1, "AA", 52
    // is 1*26+26, "AZ", and 702 is 26*26+26, "ZZ", after which a third letter begins. Zero and
    // negative numbers give an empty text.
    const std::pair<int, const char*> casi[] = {{1, "A"},     {26, "Z"},  {27, "AA"},
                                                {52, "AZ"},   {53, "BA"}, {702, "ZZ"},
                                                {703, "AAA"}, {0, ""},    {-4, ""}};
    for (const auto& [numero, lettere] : casi)
        EXPECT_EQ(LetteraColonna(numero), QLatin1String(lettere)) << numero;
}

TEST_F(SofficeTest, TheCommandIsAnArgumentListWithTheFilterOptions)
{
    // No process runs here. The folder with a space must stay one list entry, with no quotes
    // added. In the filter options 59 and 34 are the character codes of ";" and the double quote.
    EXPECT_EQ(c.Argomenti(QStringLiteral("/out dir")),
              (QStringList{"--headless", "--convert-to", "xls:MS Excel 97",
                           "--infilter=Text - txt - csv (StarCalc):59,34,76,1,0,1040,true",
                           "--outdir", "/out dir", c.FileInput}));
    // Only some of the options may move: the null separator turns the first number from 59 to 0,
    // FirstLine the fourth from 1 to 2, and QuotedFieldAsText the last from true to false.
    c.Formato = 1;
    c.FieldSeparator = QChar(0);
    c.QuotedFieldAsText = false;
    c.FirstLine = 2;
    const QStringList a = c.Argomenti(QStringLiteral("/u"));
    EXPECT_EQ(a.mid(1, 3), (QStringList{"--convert-to", "xlsx:Calc MS Excel 2007 XML",
                                        "--infilter=Text - txt - csv (StarCalc):0,34,76,2,0,1040,"
                                        "false"}));
    c.Formato = 7; // no format of ours: no conversion asked
    EXPECT_FALSE(c.Argomenti(QStringLiteral("/u")).contains("--convert-to"));
}

// A relative input named like an option reaches soffice as a path: every path it is given
// is absolute, so none reads as an option.
TEST_F(SofficeTest, NoFileNameReadsAsAnOption)
{
    Sostituto("exit 0\n");
    Scrivi(Percorso("uscita/-h.csv"), "A;B\n");
    // The current folder belongs to the whole process, so it is put back before the first
    // assertion that could end the test and leave later tests in a deleted folder.
    const QString prima = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Percorso("uscita")));
    c.FileInput = QStringLiteral("-h.csv");
    c.FileOutput = QStringLiteral("--help.xls");
    Messaggio([&] { c.Converti(); });
    QDir::setCurrent(prima);
    const QStringList chiamata = Chiamata();
    ASSERT_FALSE(chiamata.isEmpty());
    EXPECT_EQ(chiamata.last(), Percorso("uscita/-h.csv"));
    EXPECT_FALSE(chiamata.contains(QStringLiteral("-h.csv")));
}

// One failed check: `prepara` spoils a single setting after SetUp has filled them all in. The
// expected text is a function because it may contain the temporary folder's path, which is known
// only once the fixture exists.
struct CasoControllo
{
    const char* nome;
    std::function<void(SofficeTest&, TSofficeConvertTo&)> prepara;
    std::function<QString(SofficeTest&)> messaggio;
};

// GoogleTest finds this overload by argument type and prints the case's name instead of the bytes
// of the struct.
void PrintTo(const CasoControllo& c, std::ostream* os)
{
    *os << c.nome;
}

class SofficeControlli : public SofficeTest, public ::testing::WithParamInterface<CasoControllo>
{
};

TEST_P(SofficeControlli, StopBeforeRunningAnything)
{
    Sostituto("exit 0\n");
    GetParam().prepara(*this, c);
    EXPECT_EQ(Messaggio([&] { c.Converti(); }), GetParam().messaggio(*this));
    EXPECT_FALSE(QFile::exists(Percorso("chiamata.txt"))) << "the converter was run";
}

// Decodes as UTF-8, which the accented letters in the expected messages need; QLatin1String would
// split each of them into two characters.
QString Testo(const char* t)
{
    return QString::fromUtf8(t);
}

// The last lambda names each test after its case, as in
// "Casi/SofficeControlli.StopBeforeRunningAnything/InputVuoto". GoogleTest requires these names to
// be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Casi, SofficeControlli,
    ::testing::Values(
        CasoControllo{"CartellaVuota", [](auto&, auto& c) { c.DirectoryBin.clear(); },
                      [](auto&) {
                          QString m = Testo("Directory bin LibreOffice non specificata");
                          // The second line of the message depends on the machine, so the
                          // expectation asks the same function and holds with or without
                          // LibreOffice installed.
                          if (PercorsoLibreOffice().isEmpty())
                              m += Testo("\nLibreOffice non risulta installato su questo "
                                         "computer.");
                          return m;
                      }},
        CasoControllo{"CartellaMancante",
                      [](auto& t, auto& c) { c.DirectoryBin = t.Percorso("manca"); },
                      [](auto& t) {
                          return Testo("Directory bin LibreOffice \"%1\" non trovata")
                              .arg(t.Percorso("manca"));
                      }},
        CasoControllo{"InputVuoto", [](auto&, auto& c) { c.FileInput.clear(); },
                      [](auto&) { return Testo("File Input non specificato"); }},
        CasoControllo{
            "InputMancante", [](auto& t, auto& c) { c.FileInput = t.Percorso("manca.csv"); },
            [](auto& t) {
                return Testo("File Input \"%1\" non trovato").arg(t.Percorso("manca.csv"));
            }},
        CasoControllo{"OutputVuoto", [](auto&, auto& c) { c.FileOutput.clear(); },
                      [](auto&) { return Testo("File Output non specificato"); }},
        CasoControllo{"DelimitatoreNullo", [](auto&, auto& c) { c.TextDelimiter = QChar(0); },
                      [](auto&) { return Testo("Text Delimiter non specificato"); }},
        CasoControllo{"CartellaDiUscitaMancante",
                      [](auto& t, auto& c) { c.FileOutput = t.Percorso("manca/r.xls"); },
                      [](auto& t) {
                          // The message names the missing folder, not the file: for "manca/r.xls"
                          // it shows the path ending in "manca".
                          return Testo("Cartella di destinazione \"%1\" non trovata")
                              .arg(t.Percorso("manca"));
                      }}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(SofficeTest, AnOutputHeldByAnotherProgramIsNamedAndNothingRuns)
{
    Sostituto("exit 0\n");
    for (const char* nome : {"uscita/risposta.xls", "uscita/risposta.txt"}) {
        // The output as named, or the name the result will really get.
        Scrivi(Percorso("uscita/risposta.xls"), "foglio aperto");
        c.FileOutput = Percorso(nome);
        // A flock lock belongs to the open file description, so this one counts against other
        // opens of the file even within the same process, and a shared lock is enough to refuse an
        // exclusive one.
        const int fd =
            ::open(QFile::encodeName(Percorso("uscita/risposta.xls")).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_SH), 0);
        // The lock must last through the whole call. Closing the descriptor right after releases
        // it, so the next round can rewrite the file and lock it afresh.
        const QString m = Messaggio([&] { c.Converti(); });
        ::close(fd);
        EXPECT_TRUE(m.startsWith("File ") && m.endsWith(" aperto in un'altra sessione") &&
                    m.contains("risposta"))
            << m.toStdString();
        EXPECT_FALSE(QFile::exists(Percorso("chiamata.txt")));
        EXPECT_EQ(Leggi(Percorso("uscita/risposta.xls")), QByteArray("foglio aperto"));
    }
}

TEST_F(SofficeTest, TheResultTakesTheFormatsExtensionAndNothingElseIsTouched)
{
    // The stand-in writes its input where it was told to, under the input's name, as soffice
    // does.
    Scrivi(Percorso("bin/soffice"),
           "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
               QFile::encodeName(Percorso("chiamata.txt")) +
               "\"\nwhile [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=\"$2\"; shift; done\n"
               "base=$(basename \"$1\" .csv)\ncp \"$1\" \"$out/$base.xlsx\"\n",
           true);
    // This sheet has the very name the converter gives its own result. It survives only if the
    // converter is sent to a folder other than the one of the input and output.
    Scrivi(Percorso("uscita/dati.xlsx"), "un foglio che c'era già");
    c.Formato = 1;
    c.FileOutput = Percorso("uscita/risposta.txt");
    c.Converti();
    EXPECT_EQ(c.FileRisultato(), Percorso("uscita/risposta.xlsx"));
    EXPECT_EQ(Leggi(Percorso("uscita/risposta.xlsx")), QByteArray("A;B\n1;2\n"));
    EXPECT_FALSE(QFile::exists(Percorso("uscita/risposta.txt")));
    EXPECT_EQ(Leggi(Percorso("uscita/dati.xlsx")), QByteArray("un foglio che c'era già"));
    const QStringList chiamata = Chiamata();
    ASSERT_FALSE(chiamata.isEmpty());
    // A profile of its own, so an office the user has open does not take the call.
    EXPECT_TRUE(chiamata.first().startsWith("-env:UserInstallation=file:///"))
        << chiamata.first().toStdString();
    EXPECT_EQ(chiamata.last(), c.FileInput);
}

TEST_F(SofficeTest, AConverterThatFailsOrHangsIsReported)
{
    // The exit code is 0, so the failure has to be recognised without it, and what the program
    // wrote to its error stream becomes the message.
    Sostituto("echo 'Error: source file could not be loaded' >&2\nexit 0\n");
    EXPECT_EQ(Messaggio([&] { c.Converti(); }), Testo("Error: source file could not be loaded"));

    // With no file and no error text, a general message names the expected output.
    Sostituto("exit 0\n");
    EXPECT_EQ(Messaggio([&] { c.Converti(); }),
              Testo("La conversione con LibreOffice non ha prodotto il file \"%1\".")
                  .arg(Percorso("uscita/risposta.xls")));

    // It and whatever it started are stopped at the time limit.
    Sostituto("sleep 60 &\nsleep 60\n");
    // The limit is in seconds. Both sleeps last far longer, so the call can return this early only
    // by giving up on the program.
    c.TempoMassimo = 1;
    EXPECT_EQ(Messaggio([&] { c.Converti(); }),
              Testo("La conversione con LibreOffice non è terminata entro 1 secondi ed è stata "
                    "interrotta: il file \"%1\" non è stato creato.")
                  .arg(Percorso("uscita/risposta.xls")));
    EXPECT_FALSE(QFile::exists(Percorso("uscita/risposta.xls")));
}

TEST_F(SofficeTest, WithoutLibreOfficeTheMessageSaysSo)
{
    QString m;
    {
        // The "bin" folder exists but is empty, so the check on the folder passes and the search
        // for the program is what fails. PATH points to the same folder, which hides any soffice
        // installed on the machine.
        const test::VariabileAmbiente path("PATH", QFile::encodeName(Percorso("bin")));
        m = Messaggio([&] { c.Converti(); });
    }
    EXPECT_EQ(m, Testo("LibreOffice non trovato: il programma soffice non è nella cartella \"%1\" "
                       "né fra i programmi installati. Installare LibreOffice per esportare in "
                       "formato Excel.")
                     .arg(Percorso("bin")));
}

// A CSV with what a spreadsheet import gets wrong most easily: accented letters, separators
// and line breaks inside quoted fields, doubled quotes.
const QByteArray kCsv = "Nome;Città;Nota\n"
                        "\"Perché\";\"Forlì; centro\";\"prima riga\nseconda riga\"\n"
                        "Niccolò;\"dice \"\"sì\"\"\";costa 5 €\n";

// The cells of a CSV text: ";" between cells, fields between double quotes may hold ";",
// line breaks and doubled quotes.
std::vector<QStringList> Celle(const QByteArray& csv)
{
    // Starts with one empty row because cells are appended to the last row.
    std::vector<QStringList> righe(1);
    QString cella;
    bool virgolette = false;
    const QString t = QString::fromUtf8(csv);
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar ch = t[i];
        // Between quotes, separators and line breaks are plain text. Two quotes in a row give one
        // and skip the second, so the field "dice ""sì""" reads as dice "sì": of the three closing
        // quotes, the first two make one character and the third ends the field.
        if (virgolette) {
            if (ch == '"' && i + 1 < t.size() && t[i + 1] == '"')
                cella += t[++i];
            else if (ch == '"')
                virgolette = false;
            else
                cella += ch;
        } else if (ch == '"') {
            virgolette = true;
        } else if (ch == ';') {
            righe.back() << cella;
            cella.clear();
        } else if (ch == '\n') {
            righe.back() << cella;
            cella.clear();
            righe.emplace_back();
        } else if (ch != '\r') {
            // A carriage return outside quotes is dropped, so files with either kind of line
            // ending give the same rows.
            cella += ch;
        }
    }
    // A final line break has already opened a new row, which is removed here if nothing followed.
    // Without one the last cell is still pending: "a;" gives two cells, the second empty. An empty
    // text gives no rows.
    if (!cella.isEmpty() || !righe.back().isEmpty())
        righe.back() << cella;
    else
        righe.pop_back();
    return righe;
}

// Both formats made by the conversion, each in its own LibreOffice run as a user's export is;
// then both read back by one more LibreOffice run, which converts any number of files at once.
TEST_F(SofficeTest, RealLibreOfficeMakesSpreadsheetsThatReadBackToTheSameCells)
{
    if (PercorsoLibreOffice().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed on this machine";
    Scrivi(Percorso("uscita/dati.csv"), kCsv);
    QStringList fogli;
    for (const quint8 formato : {quint8{0}, quint8{1}}) {
        const QString estensione = formato == 0 ? QStringLiteral("xls") : QStringLiteral("xlsx");
        SCOPED_TRACE(estensione.toStdString());
        // A fresh object, because the fixture's `c` points to the empty "bin" folder.
        TSofficeConvertTo r;
        r.Formato = formato;
        r.FileInput = Percorso("uscita/dati.csv");
        // The ".dat" must give way to the format's extension: risposta-xls.dat becomes
        // risposta-xls.xls. The format is also part of the base name, or the two CSV files read
        // back into one folder would overwrite each other.
        r.FileOutput = Percorso("uscita/risposta-") + estensione + QStringLiteral(".dat");
        r.Converti();
        ASSERT_EQ(r.FileRisultato(), Percorso("uscita/risposta-") + estensione + '.' + estensione);
        ASSERT_TRUE(QFileInfo(r.FileRisultato()).size() > 0);
        fogli << r.FileRisultato();
    }

    // Read back by LibreOffice itself, into CSV of the same separators.
    QDir().mkpath(Percorso("letti"));
    QProcess p;
    p.start(QStringLiteral("soffice"),
            QStringList{"-env:UserInstallation=file://" + Percorso("profilo-lettura"),
                        "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):59,34,76,1",
                        "--outdir", Percorso("letti")} +
                fogli);
    // Also false when soffice could not be started, so the test stops here instead of comparing
    // missing files.
    ASSERT_TRUE(p.waitForFinished(240000));
    // Compares cells, not bytes, since LibreOffice may quote fields differently from the source
    // text.
    for (const char* letto : {"letti/risposta-xls.csv", "letti/risposta-xlsx.csv"})
        EXPECT_EQ(Celle(Leggi(Percorso(letto))), Celle(kCsv)) << letto;
}

} // namespace
} // namespace core
