#include "platform/ini/ini_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("dati.ini"));

    void put(const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray bytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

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
        {"Generale", "Commento", "<none>"},          // commented out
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
    EXPECT_EQ(ini.readInteger(QStringLiteral("Generale"), QStringLiteral("Esadecimale")), 31);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Generale"), QStringLiteral("Rotto"), -1), -1);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Generale"), QStringLiteral("Vuoto"), 5), 5);
    EXPECT_TRUE(ini.readBool(QStringLiteral("Generale"), QStringLiteral("Attivo")));
    EXPECT_TRUE(ini.readBool(QStringLiteral("Generale"), QStringLiteral("Manca"), true));

    EXPECT_EQ(ini.sections(), QStringList({"Generale", "Stampa"}));
    EXPECT_EQ(ini.keys(QStringLiteral("generale")),
              QStringList({"Percorso", "Formula", "Numero", "Esadecimale", "Rotto", "Vuoto",
                           "Attivo"}));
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
    EXPECT_FALSE(QFile::exists(path));

    ASSERT_TRUE(ini.writeString(QStringLiteral("Utente"), QStringLiteral("Nome"),
                                QStringLiteral("Niccolò")));
    ASSERT_TRUE(ini.writeInteger(QStringLiteral("Utente"), QStringLiteral("Livello"), 3));
    ASSERT_TRUE(ini.writeBool(QStringLiteral("Opzioni"), QStringLiteral("Attivo"), true));
    EXPECT_EQ(bytes(), QByteArray("[Utente]\nNome=Niccol\xC3\xB2\nLivello=3\n"
                                  "[Opzioni]\nAttivo=1\n"));

    ini::IniFile again(path);
    EXPECT_EQ(again.readString(QStringLiteral("utente"), QStringLiteral("nome")),
              QStringLiteral("Niccolò"));
}

TEST_F(IniFileTest, WriteFailsWhenFolderIsMissing)
{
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

    ASSERT_TRUE(ini.writeString(QStringLiteral("PRIMO"), QStringLiteral("ALFA"),
                                QStringLiteral("x=y; z")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("primo"), QStringLiteral("Delta"),
                                QStringLiteral("4")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("Terzo"), QStringLiteral("Eta"),
                                QStringLiteral("riga\nspezzata")));
    ASSERT_TRUE(ini.deleteKey(QStringLiteral("secondo"), QStringLiteral("gamma")));
    EXPECT_EQ(bytes(), QByteArray("; file di prova\n"
                                  "[Primo]\n"
                                  "Alfa=x=y; z\n"
                                  "Beta=2\n"
                                  "Delta=4\n"
                                  "\n"
                                  "; sezione seconda\n"
                                  "[Secondo]\n"
                                  "[Terzo]\n"
                                  "Eta=riga spezzata\n"));
    EXPECT_EQ(ini.readString(QStringLiteral("Primo"), QStringLiteral("Alfa")),
              QStringLiteral("x=y; z"));

    ASSERT_TRUE(ini.eraseSection(QStringLiteral("PRIMO")));
    EXPECT_EQ(ini.sections(), QStringList({"Secondo", "Terzo"}));
    EXPECT_TRUE(bytes().startsWith("; file di prova\n[Secondo]\n"));
}

TEST_F(IniFileTest, WriteKeepsWhatAnotherProgramWrote)
{
    put("[A]\nUno=1\n");
    ini::IniFile ini(path);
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

    // A file read as Windows-1252 is written back as UTF-8.
    ini::IniFile ini(path);
    ASSERT_TRUE(ini.writeString(QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("1")));
    EXPECT_EQ(bytes(), QByteArray("[S]\nK=perch\xC3\xA9 \xE2\x82\xAC \xE2\x80\x93\nN=1\n"));
}

TEST_F(IniFileTest, ReloadSeesChangesOnDisk)
{
    put("[A]\nK=1\n");
    ini::IniFile ini(path);
    put("[A]\nK=2\n");
    EXPECT_EQ(ini.readInteger(QStringLiteral("A"), QStringLiteral("K")), 1);
    ini.reload();
    EXPECT_EQ(ini.readInteger(QStringLiteral("A"), QStringLiteral("K")), 2);
}
