/*
 * Pins down how an INI reader and writer treats the bytes on disk: lookup, number parsing,
 * encodings, what a write preserves and when it must refuse. The usual path is that put() lays
 * down raw bytes, an ini::IniFile loads them at construction, a call is made, and bytes() fetches
 * the result undecoded. Order matters, since reads answer from the loaded content while a write
 * first takes up what is on disk now. Later tests make the write fail and check that the old file
 * stays as it was.
 */
#include "platform/ini/ini_file.h"
#include "support/disco_pieno.h"
#include "support/utente_comune.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Each test gets a folder of its own, removed with the fixture. dir must stay declared before
// path, whose initialiser uses it. The file itself does not exist until put() or a write creates
// it.
class IniFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("dati.ini"));

    // Replaces the whole content, since WriteOnly truncates. The file is closed on return, so the
    // bytes are on disk before an IniFile opens it. ASSERT_TRUE needs a function returning void,
    // so nothing is handed back.
    void put(const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Opened without the Text flag, so line ends come back untranslated. A file that is missing or
    // cannot be opened gives the same empty array as an empty one.
    QByteArray bytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(IniFileTest, ReadsWithWindowsRules)
{
    put("; intestazione\r\n"
        "[Generale]\r\n"
        "  Percorso = C:\\Dati\\Velmo  \r\n"
        "Formula=a=b;c\r\n"
        "Numero=42\r\n"
        "Esadecimale=0x1F\r\n"
        "Rotto=12abc\r\n"
        "Vuoto=\r\n"
        "Attivo=1\r\n"
        ";Commento=3\r\n"
        "[Stampa]\r\n"
        "Numero=7\r\n");
    ini::IniFile ini(path);

    struct Case
    {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"generale", "PERCORSO", "C:\\Dati\\Velmo"}, // any case; blanks and CR trimmed
        {"Generale", "Formula", "a=b;c"},            // to the end of the line
        {"Generale", "Vuoto", ""},
        {"Generale", "Commento", "<none>"}, // commented out
        {"Generale", "Manca", "<none>"},
        {"Manca", "Numero", "<none>"},
        {"STAMPA", "numero", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.readString(QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                                 QStringLiteral("<none>")),
                  QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(ini.readInteger(QStringLiteral("GENERALE"), QStringLiteral("numero")), 42);
    // The 0x prefix selects base 16: 0x1F is 16 + 15 = 31.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Generale"), QStringLiteral("Esadecimale")), 31);
    // A number must fill the whole value: 12abc gives the default, not 12. An empty value gives
    // the default too, although readString answers it with an empty string.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Generale"), QStringLiteral("Rotto"), -1), -1);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Generale"), QStringLiteral("Vuoto"), 5), 5);
    EXPECT_TRUE(ini.readBool(QStringLiteral("Generale"), QStringLiteral("Attivo")));
    EXPECT_TRUE(ini.readBool(QStringLiteral("Generale"), QStringLiteral("Manca"), true));

    // Names come back in file order and in the file's own spelling, whatever case the caller used.
    // The commented-out key is not listed.
    EXPECT_EQ(ini.sections(), QStringList({"Generale", "Stampa"}));
    EXPECT_EQ(
        ini.keys(QStringLiteral("generale")),
        QStringList({"Percorso", "Formula", "Numero", "Esadecimale", "Rotto", "Vuoto", "Attivo"}));
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("STAMPA")));
    EXPECT_TRUE(ini.valueExists(QStringLiteral("stampa"), QStringLiteral("NUMERO")));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("Stampa"), QStringLiteral("Percorso")));
}

TEST_F(IniFileTest, MissingFileReadsDefaultsAndFirstWriteCreatesIt)
{
    ini::IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("def")),
              QStringLiteral("def"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("A"), QStringLiteral("B"), 9), 9);
    EXPECT_TRUE(ini.sections().isEmpty());
    // Neither constructing the object nor reading through it may create the file.
    EXPECT_FALSE(QFile::exists(path));

    // Each write reaches the disk by itself; there is no separate save call. In the bytes below, ò
    // is the single byte F2 of Windows-1252, where UTF-8 would need two.
    ASSERT_TRUE(ini.writeString(QStringLiteral("Utente"), QStringLiteral("Nome"),
                                QStringLiteral("Niccolò")));
    ASSERT_TRUE(ini.writeInteger(QStringLiteral("Utente"), QStringLiteral("Livello"), 3));
    ASSERT_TRUE(ini.writeBool(QStringLiteral("Opzioni"), QStringLiteral("Attivo"), true));
    // A new file is written as the Windows peers write theirs.
    EXPECT_EQ(bytes(), QByteArray("[Utente]\r\nNome=Niccol\xF2\r\nLivello=3\r\n"
                                  "[Opzioni]\r\nAttivo=1\r\n"));

    ini::IniFile again(path);
    EXPECT_EQ(again.readString(QStringLiteral("utente"), QStringLiteral("nome")),
              QStringLiteral("Niccolò"));
}

TEST_F(IniFileTest, WriteFailsWhenFolderIsMissing)
{
    // A write may create the file but not the folder it belongs in.
    ini::IniFile ini(dir.filePath(QStringLiteral("manca/dati.ini")));
    EXPECT_FALSE(ini.writeString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("1")));
    // A value that never reached the disk is not answered either.
    EXPECT_FALSE(ini.valueExists(QStringLiteral("A"), QStringLiteral("B")));
}

TEST_F(IniFileTest, WritesKeepOrderSpellingAndComments)
{
    put("; file di prova\r\n"
        "[Primo]\r\n"
        "Alfa = 1\r\n"
        "Beta=2\r\n"
        "\r\n"
        "; sezione seconda\r\n"
        "[Secondo]\r\n"
        "Gamma=3\r\n");
    ini::IniFile ini(path);

    // The match ignores case and the file's spelling stays: the line remains Alfa, not ALFA. It is
    // rewritten without the blanks round the equals sign, while untouched lines are kept byte for
    // byte.
    ASSERT_TRUE(ini.writeString(QStringLiteral("PRIMO"), QStringLiteral("ALFA"),
                                QStringLiteral("x=y; z")));
    // A new key goes right after the section's last key, before the blank line, so that blank and
    // the comment stay next to [Secondo].
    ASSERT_TRUE(
        ini.writeString(QStringLiteral("primo"), QStringLiteral("Delta"), QStringLiteral("4")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("Terzo"), QStringLiteral("Eta"),
                                QStringLiteral("riga\nspezzata")));
    // Gamma is the section's only key; its header must remain once the key is gone.
    ASSERT_TRUE(ini.deleteKey(QStringLiteral("secondo"), QStringLiteral("gamma")));
    EXPECT_EQ(bytes(), QByteArray("; file di prova\r\n"
                                  "[Primo]\r\n"
                                  "Alfa=x=y; z\r\n"
                                  "Beta=2\r\n"
                                  "Delta=4\r\n"
                                  "\r\n"
                                  "; sezione seconda\r\n"
                                  "[Secondo]\r\n"
                                  "[Terzo]\r\n"
                                  "Eta=riga spezzata\r\n"));
    EXPECT_EQ(ini.readString(QStringLiteral("Primo"), QStringLiteral("Alfa")),
              QStringLiteral("x=y; z"));

    // Erasing takes everything up to the next header, including the blank line and "; sezione
    // seconda". The comment above [Primo] lies outside the section and survives.
    ASSERT_TRUE(ini.eraseSection(QStringLiteral("PRIMO")));
    EXPECT_EQ(ini.sections(), QStringList({"Secondo", "Terzo"}));
    EXPECT_TRUE(bytes().startsWith("; file di prova\r\n[Secondo]\r\n"));
}

TEST_F(IniFileTest, WriteKeepsWhatAnotherProgramWrote)
{
    put("[A]\nUno=1\n");
    ini::IniFile ini(path);
    // The object loaded the file before Due was added. Writing back only its own copy would lose
    // that key, so the write has to start from the current disk content.
    put("[A]\nUno=1\nDue=2\n");
    ASSERT_TRUE(ini.writeString(QStringLiteral("A"), QStringLiteral("Tre"), QStringLiteral("3")));
    EXPECT_EQ(bytes(), QByteArray("[A]\nUno=1\nDue=2\nTre=3\n"));
}

TEST_F(IniFileTest, DecodesUtf8AndFallsBackToWindows1252)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QString expected;
    };
    // In the last case E9 is followed by a blank, which is not valid UTF-8, so the text is read as
    // Windows-1252: 80 gives € and 96 gives the en dash U+2013. The byte order mark must be
    // dropped, or the first line would not begin with a bracket.
    const Case cases[] = {
        {"utf8", QByteArray("[S]\r\nK=perch\xC3\xA9 \xE2\x82\xAC\r\n"),
         QStringLiteral("perché €")},
        {"utf8 bom", QByteArray("\xEF\xBB\xBF[S]\nK=citt\xC3\xA0\n"), QStringLiteral("città")},
        {"cp1252", QByteArray("[S]\r\nK=perch\xE9 \x80 \x96\r\n"),
         QStringLiteral("perché € \u2013")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.bytes);
        ini::IniFile ini(path);
        EXPECT_EQ(ini.readString(QStringLiteral("s"), QStringLiteral("k")), c.expected);
    }
}

// Windows peers read these files too: a write gives a file back in the encoding and with the
// line ends it was read with.
TEST_F(IniFileTest, WriteKeepsEncodingAndLineEnds)
{
    struct Case
    {
        const char* name;
        QByteArray before;
        QByteArray after;
    };
    // Plain ASCII reads the same in both encodings, so a file without a mark gets Windows-1252
    // bytes; a UTF-8 mark alone is enough to keep UTF-8. The UTF-16 arrays need explicit lengths
    // because zero bytes would end them early: 2 for the mark plus 10 units of 2 bytes make 22,
    // and 11 more units make 44. The literal is split before "1" because \01 would be read as one
    // octal escape.
    const Case cases[] = {
        {"cp1252 crlf", QByteArray("[S]\r\nK=perch\xE9\r\n"),
         QByteArray("[S]\r\nK=perch\xE9\r\nN=citt\xE0 \x80\r\n")},
        {"ascii lf", QByteArray("[S]\nK=1\n"), QByteArray("[S]\nK=1\nN=citt\xE0 \x80\n")},
        {"utf8 lf", QByteArray("[S]\nK=perch\xC3\xA9\n"),
         QByteArray("[S]\nK=perch\xC3\xA9\nN=citt\xC3\xA0 \xE2\x82\xAC\n")},
        {"utf8 bom crlf", QByteArray("\xEF\xBB\xBF[S]\r\nK=1\r\n"),
         QByteArray("\xEF\xBB\xBF[S]\r\nK=1\r\nN=citt\xC3\xA0 \xE2\x82\xAC\r\n")},
        {"utf16 crlf",
         QByteArray("\xFF\xFE[\0S\0]\0\r\0\n\0K\0=\0"
                    "1\0\r\0\n\0",
                    22),
         QByteArray("\xFF\xFE[\0S\0]\0\r\0\n\0K\0=\0"
                    "1\0\r\0\n\0N\0=\0"
                    "c\0i\0t\0t\0\xE0\0 \0\xAC\x20\r\0\n\0",
                    44)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.before);
        ini::IniFile ini(path);
        ASSERT_TRUE(
            ini.writeString(QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("città €")));
        EXPECT_EQ(bytes(), c.after);
        // A new object has to decode the value from disk, so a copy held in memory by the writer
        // cannot hide a wrong encoding.
        EXPECT_EQ(ini::IniFile(path).readString(QStringLiteral("S"), QStringLiteral("N")),
                  QStringLiteral("città €"));
    }

    // What the code page cannot hold is written as the peers' own writes write it.
    put("[S]\r\n");
    // U+0142 has no place in Windows-1252 and becomes one question mark; the write still reports
    // success.
    ASSERT_TRUE(ini::IniFile(path).writeString(QStringLiteral("S"), QStringLiteral("N"),
                                               QStringLiteral("a\u0142b")));
    EXPECT_EQ(bytes(), QByteArray("[S]\r\nN=a?b\r\n"));
}

TEST_F(IniFileTest, ReadsUtf16WithByteOrderMark)
{
    const QString testo = QStringLiteral("[CONFIG]\r\nNome Server=srv\r\nAlias=arch\u00ECvio\r\n");
    for (const bool le : {true, false}) {
        SCOPED_TRACE(le ? "little endian" : "big endian");
        QByteArray b = le ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        // Units are split by hand so that the bytes do not depend on the host's own order: ì is
        // 00EC, stored as EC 00 in little endian and 00 EC in big endian.
        for (const QChar c : testo) {
            const char lo = static_cast<char>(c.unicode() & 0xFF);
            const char hi = static_cast<char>(c.unicode() >> 8);
            b += le ? lo : hi;
            b += le ? hi : lo;
        }
        put(b);
        ini::IniFile ini(path);
        EXPECT_EQ(ini.readString(QStringLiteral("config"), QStringLiteral("nome server")),
                  QStringLiteral("srv"));
        EXPECT_EQ(ini.readString(QStringLiteral("CONFIG"), QStringLiteral("Alias")),
                  QStringLiteral("archìvio"));
    }
}

// Names are written without escaping: one that would open a section of its own or end its
// key early is refused, and the file stays as it was.
TEST_F(IniFileTest, NamesThatWouldChangeTheStructureAreRefused)
{
    put("[DITTA]\r\nA=1\r\n");
    struct Case
    {
        const char* name;
        QString section;
        QString key;
    };
    // Written as it stands, "DITTA]\r\n[CONFIG" between brackets would become two headers, [DITTA]
    // and [CONFIG]. A key of blanks counts as empty.
    const Case cases[] = {
        {"section closing early", QStringLiteral("DITTA]\r\n[CONFIG"), QStringLiteral("K")},
        {"section with line break", QStringLiteral("DI\nTTA"), QStringLiteral("K")},
        {"empty section", QString(), QStringLiteral("K")},
        {"key with equals", QStringLiteral("DITTA"), QStringLiteral("Nome=Server")},
        {"key with line break", QStringLiteral("DITTA"), QStringLiteral("K\r\n[CONFIG]")},
        {"key opening a section", QStringLiteral("DITTA"), QStringLiteral("[CONFIG]")},
        {"key as comment", QStringLiteral("DITTA"), QStringLiteral(";K")},
        {"empty key", QStringLiteral("DITTA"), QStringLiteral("  ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ini::IniFile ini(path);
        EXPECT_FALSE(ini.writeString(c.section, c.key, QStringLiteral("x")));
        EXPECT_EQ(bytes(), QByteArray("[DITTA]\r\nA=1\r\n"));
    }
    // A value's line breaks become blanks: it stays one line.
    ini::IniFile ini(path);
    // With the breaks kept, [CONFIG] would stand on its own line and sections() would list it as a
    // second section.
    ASSERT_TRUE(ini.writeString(QStringLiteral("DITTA"), QStringLiteral("B"),
                                QStringLiteral("x\r\n[CONFIG]\r\nAlias=y")));
    EXPECT_EQ(ini.sections(), QStringList{QStringLiteral("DITTA")});
}

TEST_F(IniFileTest, UnwritableFolderLeavesTheFileWhole)
{
    put("[A]\r\nK=1\r\n");
    ini::IniFile ini(path);
    // Only the folder stands in the way: every user may write the file itself, so a write
    // made in place would get through; no user may write the folder.
    const auto tutti = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Search permission has to stay: without it the file could not be reached by its path, and a
    // refusal would say nothing about the missing write permission.
    const auto cerca = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(path, tutti | QFileDevice::WriteOwner |
                                                QFileDevice::WriteGroup |
                                                QFileDevice::WriteOther));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), tutti | cerca));
    // The folder needs its write permission back before the fixture removes it, as deleting the
    // file inside requires it. The guard runs on every way out, including a failed ASSERT and the
    // skip.
    const auto ripristina = qScopeGuard([this] {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
    });

    // The writer is an ordinary user: this process, or a child of the superuser's that has
    // become one.
    ASSERT_EQ(test::ComeUtenteComune([this] { return QFile(path).open(QIODevice::ReadWrite); }),
              true)
        << "the writer cannot reach the file itself";
    // Probes whether the permissions hold, by making a new file beside the real one. NewOnly fails
    // if the name exists, and the probe is removed so that the folder stays as it was.
    const auto creaAccanto = test::ComeUtenteComune([this] {
        QFile accanto(dir.filePath(QStringLiteral("accanto")));
        const bool creato = accanto.open(QIODevice::NewOnly);
        if (creato)
            accanto.remove();
        return creato;
    });
    ASSERT_TRUE(creaAccanto.has_value());
    // Where permissions do not stop an ordinary user's writes either -- a process allowed to
    // override them without being the superuser, a file system that keeps none -- neither the
    // superuser nor a plain user can make the folder unwritable: there is nothing to show.
    if (*creaAccanto)
        GTEST_SKIP() << "the folder's permissions do not stop an ordinary user's writes";

    // Both checks belong in the same call: if it runs in a child process, what the write did to
    // ini in memory is lost to this one, and only the result comes back.
    const auto rifiutataEDimenticata = test::ComeUtenteComune([&ini] {
        return !ini.writeString(QStringLiteral("A"), QStringLiteral("N"), QStringLiteral("2")) &&
               !ini.valueExists(QStringLiteral("A"), QStringLiteral("N"));
    });
    EXPECT_EQ(rifiutataEDimenticata, true)
        << "the write was reported done, or its value kept in memory";
    EXPECT_EQ(bytes(), QByteArray("[A]\r\nK=1\r\n"));
}

// A disk that fills up during the write: the file keeps every key it had, the caller is told,
// and the value is not kept in memory either.
TEST_F(IniFileTest, AFullDiskLeavesTheFileWholeAndTheWriteFails)
{
    // The 200 lines and the header come to 5592 bytes, between the two bounds asserted below: more
    // than the 4096 given to DiscoPieno, yet small enough to be buffered whole.
    QByteArray prima = "[Generale]\r\n";
    for (int i = 0; i < 200; ++i)
        prima +=
            "Chiave" + QByteArray::number(i) + "=valore numero " + QByteArray::number(i) + "\r\n";
    ASSERT_GT(prima.size(), 4096);
    ASSERT_LT(prima.size(), 16384); // within the write buffer: the failure shows only at the end
    put(prima);
    ini::IniFile ini(path);
    // Declared outside the block so that the result outlives disco, which is gone before the
    // checks read the files again. It starts as true, so only the write itself can turn it false.
    bool scritto = true;
    {
        const test::DiscoPieno disco(4096);
        scritto = ini.writeString(QStringLiteral("Generale"), QStringLiteral("Nuova"),
                                  QStringLiteral("1"));
    }
    EXPECT_FALSE(scritto);
    EXPECT_EQ(bytes(), prima);
    EXPECT_FALSE(ini.valueExists(QStringLiteral("Generale"), QStringLiteral("Nuova")));
    // Chiave199 is the last line, the first to go if the file had been cut short.
    EXPECT_EQ(
        ini::IniFile(path).readString(QStringLiteral("Generale"), QStringLiteral("Chiave199")),
        QStringLiteral("valore numero 199"));
    // A partial copy left beside the file would show up in this list.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"dati.ini"});
}

TEST_F(IniFileTest, ReloadSeesChangesOnDisk)
{
    put("[A]\nK=1\n");
    ini::IniFile ini(path);
    put("[A]\nK=2\n");
    // The object still answers from what it loaded; only reload() picks up the 2.
    EXPECT_EQ(ini.readInteger(QStringLiteral("A"), QStringLiteral("K")), 1);
    ini.reload();
    EXPECT_EQ(ini.readInteger(QStringLiteral("A"), QStringLiteral("K")), 2);
}

// An INI name that points at something that is no file of settings: it is not read (a pipe
// would wait for ever, a device would never end) and not replaced by a write.
TEST_F(IniFileTest, WhatIsNoFileIsNeitherReadNorReplaced)
{
    // Opening a pipe for reading blocks while it has no writer, so an object that tried would hang
    // the test here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    {
        ini::IniFile ini(path);
        EXPECT_TRUE(ini.sections().isEmpty());
        EXPECT_FALSE(
            ini.writeString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("1")));
        EXPECT_FALSE(ini.valueExists(QStringLiteral("A"), QStringLiteral("K")));
    }
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Replacing the pipe through a rename would have left a regular file under this name.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    const QString zeri = dir.filePath(QStringLiteral("zeri.ini"));
    // The name is now a link, so the kind of its target has to be checked, not just that of the
    // entry in the folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zeri));
    ini::IniFile dispositivo(zeri);
    EXPECT_TRUE(dispositivo.sections().isEmpty());
    EXPECT_FALSE(
        dispositivo.writeString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("1")));
    // If a regular file had taken the link's place, symLinkTarget would be empty.
    EXPECT_EQ(QFileInfo(zeri).symLinkTarget(), QStringLiteral("/dev/zero"));
}

} // namespace
