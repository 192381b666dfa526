// The two spreadsheet libraries each turning a small answer into a workbook through
// LibreOffice: one .xlsx from the answer's SQL, one .xls from the text file. Conversions are
// slow, so they stand in a test program of their own with a long time limit.

#include "query/esporta/esporta_fogli.h"
#include "query/esporta/esporta_testo.h"

#include "core/files/soffice_convert_to.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace query;

namespace {

class ConversioneFogli : public ::testing::Test
{
protected:
    void SetUp() override
    {
        archivio = test::createArchive(base.path("archivio.fdb"));
        archivio->executeImmediate("CREATE TABLE PROVA (CODICE INTEGER NOT NULL, "
                                   "NOME VARCHAR(40), IMPORTO NUMERIC(15,2), DATA DATE)");
        archivio->executeImmediate(
            "INSERT INTO PROVA VALUES (1, 'Rossi; \"Mario\"', 1234.5, '2026-03-01')");
        archivio->executeImmediate("INSERT INTO PROVA VALUES (2, 'Bianchi', NULL, NULL)");
    }

    qint64 Scrivi(const QString& file, const TOpzioniTesto& o)
    {
        return ScriviTestoQuery(*archivio, {"SELECT CODICE, NOME, IMPORTO, DATA FROM PROVA"}, {},
                                file, o, nullptr);
    }

    TRispostaDaEsportare Risposta(const QStringList& sql)
    {
        TRispostaDaEsportare r;
        r.Archivio = archivio.get();
        r.SQL = sql;
        db::Transaction tr(*archivio, db::TransactionOptions::readOnly());
        r.Campi = core::TDataSetQuery::CampiDi(*archivio, tr, sql);
        return r;
    }

    test::BaseFolder base;
    std::unique_ptr<db::Database> archivio;
    ui::ScopedPrompts prompts;
};

// The cells of each workbook's first sheet as LibreOffice writes them back to CSV in English,
// text cells quoted: a number cell reads 1234.5, a text cell "1234,5". The converters run under
// an English machine locale, where an Italian decimal comma read as the machine reads it is
// text. One LibreOffice run reads every workbook.
QList<QStringList> CelleRilette(const QStringList& fogli, const QString& cartella)
{
    QProcess p;
    p.start(QStringLiteral("soffice"),
            QStringList{"-env:UserInstallation=file://" + cartella + "/profilo-lettura",
                        "--headless", "--convert-to",
                        "csv:Text - txt - csv (StarCalc):59,34,76,1,,1033,true,true,false",
                        "--outdir", cartella + "/letti"} +
                fogli);
    EXPECT_TRUE(p.waitForFinished(240000));
    QList<QStringList> lette;
    for (const QString& foglio : fogli) {
        QFile f(cartella + "/letti/" + QFileInfo(foglio).completeBaseName() + ".csv");
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        QStringList celle;
        for (const QByteArray& riga : f.readAll().split('\n'))
            for (const QByteArray& cella : riga.trimmed().split(';'))
                celle << QString::fromUtf8(cella);
        lette << celle;
    }
    return lette;
}

class LocaleInglese
{
public:
    LocaleInglese() : prima_(qgetenv("LC_ALL")) { qputenv("LC_ALL", "en_US.UTF-8"); }
    ~LocaleInglese() { qputenv("LC_ALL", prima_); }

private:
    QByteArray prima_;
};

// Each library's workbook is made by its own LibreOffice run, as a user's export is; both are
// read back by one more.
TEST_F(ConversioneFogli, LeDueLibrerieDelFoglio)
{
    if (core::PercorsoLibreOffice().isEmpty())
        GTEST_SKIP() << "LibreOffice non installato";
    const LocaleInglese inglese;
    const TRispostaDaEsportare r =
        Risposta({"SELECT CODICE, NOME, IMPORTO, DATA FROM PROVA ORDER BY CODICE"});
    // An .xlsx workbook from the answer's SQL, read-only.
    ASSERT_TRUE(EsportaQuorvant(r, 1, base.folder(), "lib.xlsx", {}))
        << prompts->texts().join('|').toStdString();
    QFile xlsx(base.path("lib.xlsx"));
    ASSERT_TRUE(xlsx.open(QIODevice::ReadOnly));
    EXPECT_EQ(xlsx.read(2), "PK");
    EXPECT_TRUE(QDir(base.path()).entryList({"*.csv"}).isEmpty());
    xlsx.close();

    // The text file as UTF-8 into .xls, numbers where the list says.
    TOpzioniTesto o;
    o.Utf8 = true;
    const QString testo = base.path("testo.csv");
    Scrivi(testo, o);
    EXPECT_EQ(ColonneNumeriche(r.Campi), "0;2;");
    const QString xls = EsportaDremix(r, testo, true);
    ASSERT_EQ(xls, base.path("testo.xls")) << prompts->texts().join('|').toStdString();
    QFile f(xls);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(4), QByteArray("\xD0\xCF\x11\xE0"));
    EXPECT_FALSE(QFile::exists(testo));
    f.close();

    const QList<QStringList> lette =
        CelleRilette({base.path("lib.xlsx"), xls}, base.path("rilettura"));
    ASSERT_EQ(lette.size(), 2);
    // The amount with decimals is a number cell, as the whole code is.
    EXPECT_TRUE(lette[0].contains("1234.5")) << lette[0].join('|').toStdString();
    EXPECT_TRUE(lette[0].contains("1")) << lette[0].join('|').toStdString();
    EXPECT_TRUE(lette[1].contains("1234.5")) << lette[1].join('|').toStdString();
}

} // namespace
