// The print job: its file against the golden files in tests/data/stampa, the escaping of its
// texts, and what Esegui leaves behind when the print library is missing.

#include "core/print/st_qor_stampa.h"

#include "platform/os/codepage.h"
#include "support/ambiente.h"
#include "support/archivi.h"
#include "support/cartelle_librerie.h"

#include "support/golden.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace core {
namespace {

QByteArray Golden(const QString& nome, const QByteArray& attuale)
{
    return test::golden(QStringLiteral("stampa/") + nome, attuale);
}

QByteArray FileDelLavoro(TStQorStampa& s)
{
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath(QStringLiteral("lavoro.xml"));
    s.SalvaSuFile(percorso);
    QFile f(percorso);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

TEST(StQorStampa, UnaCostanteSenzaDefinizioniNeTestate)
{
    TStQorStampa s;
    s.Parametri.Report = QStringLiteral("C:\\Programmi\\report\\scheda.lst");
    s.Parametri.Modalita = 1;
    s.Azione = 1;
    s.Costanti.AggiungiTesto(QStringLiteral("Studio"), 30, QStringLiteral("Studio D´Amico"));
    const QByteArray atteso = Golden(QStringLiteral("lavoro_costante.xml"), FileDelLavoro(s));
    EXPECT_EQ(FileDelLavoro(s), atteso);
    // The blocks that are always written stand empty; "Lista" and the window action.
    EXPECT_TRUE(atteso.contains("   <DefinizioneDati>\r\n   </DefinizioneDati>\r\n"));
    EXPECT_TRUE(atteso.contains("   <Dati>\r\n   </Dati>\r\n"));
    EXPECT_TRUE(atteso.contains("<Modalita>Lista</Modalita>"));
    EXPECT_TRUE(atteso.contains("<Azione>MostraFinestraWumo</Azione>"));
    EXPECT_TRUE(atteso.contains("<Valore>Studio D'Amico</Valore>"));
}

// Every part of the job: mail with attachments, file export, constants of each kind,
// header variables and row fields, two headers (the second without rows).
TEST(StQorStampa, LavoroCompleto)
{
    TStQorStampa s;
    TStQorParametri& p = s.Parametri;
    p.Report = QStringLiteral("/opt/velmo/report/scheda.lst");
    p.Modalita = 2;
    p.DirectoryTemp = QStringLiteral("/tmp/stampe");
    p.MostraPrintDialog = true;
    p.MostraProgressBar = true;
    p.TitoloStampa = QStringLiteral("Scheda paziente");
    p.Mail.Indirizzo = QStringLiteral("rossi@example.org");
    p.Mail.Oggetto = QStringLiteral("Scheda");
    p.Mail.Corpo = QStringLiteral("Buongiorno,\r\nin allegato la scheda.");
    p.Mail.UsaApplicativoMailDefault = true;
    p.Mail.Allegati = {QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/b.pdf")};
    p.File.Tipo = 3;
    p.File.Nome = QStringLiteral("/tmp/scheda.csv");
    p.File.GeneraImplicitamente = true;
    s.Azione = 7;
    s.Costanti.AggiungiTesto(QStringLiteral("Studio"), 40, QStringLiteral("Studio \"Rossi\""));
    s.Costanti.AggiungiIntero(QStringLiteral("Anno"), 2020);
    s.Costanti.AggiungiData(QStringLiteral("Oggi"), QDate(2020, 12, 31));
    s.Variabili.AggiungiTipoDato(QStringLiteral("Paziente"), ftString, 60);
    s.Variabili.AggiungiTipoDato(QStringLiteral("Nascita"), ftDate, 0);
    s.Variabili.AggiungiTipoDato(QStringLiteral("Note"), ftMemo, 0);
    s.Campi.AggiungiTipoDato(QStringLiteral("Prestazione"), ftString, 20);
    s.Campi.AggiungiTipoDato(QStringLiteral("Importo"), ftBCD, 2);
    s.Campi.AggiungiTipoDato(QStringLiteral("Sedute"), ftSmallint, 0);

    TStQorTestata* t = s.AggiungiTestata();
    t->Variabili.CercaDato(QStringLiteral("Paziente"))->ImpostaTesto(QStringLiteral("Bianchi à"));
    t->Variabili.CercaDato(QStringLiteral("Nascita"))->ImpostaData(QDate(1970, 1, 2));
    for (double importo : {80.5, 1200.0}) {
        TStQorRiga* r = t->Righe.AggiungiRiga();
        r->CercaDato(QStringLiteral("Prestazione"))->ImpostaTesto(QStringLiteral("Visita <1>"));
        r->CercaDato(QStringLiteral("Importo"))->ImpostaDecimale(importo);
        r->CercaDato(QStringLiteral("Sedute"))->ImpostaIntero(2);
    }
    s.AggiungiTestata()
        ->Variabili.CercaDato(QStringLiteral("Note"))
        ->ImpostaTesto(QStringLiteral("riga uno\nriga\tdue"));

    const QByteArray testo = FileDelLavoro(s);
    EXPECT_EQ(testo, Golden(QStringLiteral("lavoro_completo.xml"), testo));
    EXPECT_EQ(s.TestataCorrente(), nullptr); // writing walked past the last header
    EXPECT_EQ(s.NumeroTestate(), 2);
}

TEST(StQorStampa, VariabileDataNullaOImpostata)
{
    TStQorStampa s;
    s.Variabili.AggiungiTipoDato(QStringLiteral("DataVisita"), ftDate, 0);
    s.AggiungiTestata();
    // The job's lines, as the print library reads them (plain ASCII here).
    const auto righe = [&s] {
        QByteArray testo;
        s.ScriviXML(testo);
        return QString::fromLatin1(testo).split(QStringLiteral("\r\n"));
    };
    EXPECT_TRUE(righe().contains(QStringLiteral("            <DataVisita></DataVisita>")));
    s.AggiungiTestata()
        ->Variabili.CercaDato(QStringLiteral("DataVisita"))
        ->ImpostaData(QDate(2020, 12, 31));
    EXPECT_TRUE(
        righe().contains(QStringLiteral("            <DataVisita>31/12/2020</DataVisita>")));
}

TEST(StQorStampa, ImpostaTestoTagliaAllaDimensioneTranneMemo)
{
    TStQorDato testo(TStQorTipoDato{QStringLiteral("T"), ftString, 4});
    testo.ImpostaTesto(QStringLiteral("ABCDEF"));
    EXPECT_EQ(testo.Testo, QStringLiteral("ABCD"));
    EXPECT_FALSE(testo.Nullo);
    TStQorDato memo(TStQorTipoDato{QStringLiteral("M"), ftMemo, 4});
    memo.ImpostaTesto(QStringLiteral("ABCDEF"));
    EXPECT_EQ(memo.Testo, QStringLiteral("ABCDEF"));
    TStQorDato vuoto(TStQorTipoDato{QStringLiteral("Z"), ftString, 0});
    vuoto.ImpostaTesto(QStringLiteral("ABC"));
    EXPECT_EQ(vuoto.Testo, QString());
}

TEST(StQorStampa, RigaCorrenteEPrimaQuandoNessunaLoE)
{
    TStQorListaTipiDati campi;
    campi.AggiungiTipoDato(QStringLiteral("A"), ftInteger, 0);
    TStQorRighe righe(campi);
    EXPECT_EQ(righe.RigaCorrente(), nullptr);
    TStQorRiga* prima = righe.AggiungiRiga();
    righe.AggiungiRiga();
    righe.Cursore = -1;
    EXPECT_EQ(righe.RigaCorrente(), prima);
    EXPECT_EQ(prima->CercaDato(QStringLiteral("a")), nullptr); // names are case-sensitive
}

struct CasoCodifica
{
    const char* nome;
    QString testo;
    QString atteso;
};

void PrintTo(const CasoCodifica& c, std::ostream* os)
{
    *os << c.nome;
}

class CodificaXML : public testing::TestWithParam<CasoCodifica>
{
};

TEST_P(CodificaXML, Testo)
{
    EXPECT_EQ(CodificaTestoXML(GetParam().testo), GetParam().atteso);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, CodificaXML,
    testing::Values(
        CasoCodifica{"prezzo", QStringLiteral("Prezzo < 5 € & più"),
                     QStringLiteral("Prezzo &#60; 5 &#128; &#38; pi&#249;")},
        CasoCodifica{"tabulazione", QStringLiteral("a\tb"), QStringLiteral("a?b")},
        CasoCodifica{"a_capo", QStringLiteral("uno\r\ndue\rtre\nquattro"),
                     QStringLiteral("uno due tre quattro")},
        CasoCodifica{"accento_acuto", QStringLiteral("D´Amico"), QStringLiteral("D'Amico")},
        CasoCodifica{"virgolette_e_segni", QStringLiteral("\"x\" $ ` ~ > !"),
                     QStringLiteral("&#34;x&#34; &#36; &#96; &#126; &#62; !")},
        CasoCodifica{"segni_ammessi", QStringLiteral(",.-;:_\\/()[]=!?^*+@#|%{}'"),
                     QStringLiteral(",.-;:_\\/()[]=!?^*+@#|%{}'")},
        // Of the code page's upper half only the table's characters are written as codes.
        CasoCodifica{"pagina_codici", QStringLiteral("Š™Ÿ¡£¥«°ÿ"),
                     QStringLiteral("&#138;&#153;&#159;&#161;&#163;&#165;&#171;&#176;?")},
        CasoCodifica{"fuori_tabella", QStringLiteral("‚ƒ„…†‡ˆ‰‹Ž¤¬\u00A0\u00AD®¯"),
                     QStringLiteral("?????????&#142;??????")},
        CasoCodifica{"fuori_pagina_codici", QStringLiteral("Ω✓"), QStringLiteral("??")}),
    [](const testing::TestParamInfo<CasoCodifica>& i) { return std::string(i.param.nome); });

TEST(CodificaXML, TabellaDi108CaratteriEsattamente)
{
    // Every code of the code page: kept, written as a code, or "?".
    int codici = 0;
    for (int b = 1; b < 256; ++b) {
        const QString c = os::decodeWindows1252(QByteArray(1, static_cast<char>(b)));
        if (CodificaTestoXML(c) == QStringLiteral("&#%1;").arg(b))
            ++codici;
    }
    // 33 and 39 are in the table but kept as they are; 180, the acute accent, is an
    // apostrophe by then.
    EXPECT_EQ(codici, 108 - 3);
}

TEST(NomeFileFatturaElettronica, CinqueCifreAlmeno)
{
    EXPECT_EQ(NomeFileFatturaElettronica(QStringLiteral("01234567890"), 7),
              QStringLiteral("IT01234567890_00007Qor.xml"));
    EXPECT_EQ(NomeFileFatturaElettronica(QStringLiteral("01234567890"), 123456),
              QStringLiteral("IT01234567890_123456Qor.xml"));
    EXPECT_EQ(NomeFileFatturaElettronica(QStringLiteral("X"), -12),
              QStringLiteral("ITX_-00012Qor.xml"));
}

// The job file may hold patient data: whatever happens to the print, it is not left behind.
TEST(StQorStampa, SenzaLibreriaONellaFunzioneIlFileNonResta)
{
    const test::CartelleSenzaLibreria cartelle(QStringLiteral("libwumo.so"),
                                               QStringLiteral("libkolfen.so"));
    ASSERT_TRUE(cartelle.pronte());
    QTemporaryDir lavori;
    struct Caso
    {
        QString cartella;
        QString messaggio;
    };
    for (const Caso& c :
         {Caso{cartelle.senzaLibreria(), QStringLiteral("Wumo.dll non trovata")},
          Caso{cartelle.senzaFunzioni(),
               QStringLiteral("Funzione \"ShowWumo11XMLFormD\" non trovata in Wumo.dll")}}) {
        TStQorStampa s;
        s.Parametri.Report = lavori.filePath(QStringLiteral("scheda.lst"));
        s.Costanti.AggiungiTesto(QStringLiteral("Paziente"), 40, QStringLiteral("Rossi Mario"));
        QString messaggio;
        try {
            test::VariabileAmbiente librerie("VELMO_LIB_DIR", c.cartella.toUtf8());
            s.Esegui();
        } catch (const ErroreUtente& e) {
            messaggio = e.messaggio();
        }
        EXPECT_EQ(messaggio, c.messaggio);
        EXPECT_TRUE(QDir(lavori.path()).entryList(QDir::Files).isEmpty());
    }
}

// A job of `righe` rows of the same size, written in a folder of its own for a report that is
// not there: were the print library reached, it would refuse the project.
void LavoroDiRighe(TStQorStampa& s, const QTemporaryDir& lavori, int righe)
{
    s.Parametri.Report = lavori.filePath(QStringLiteral("manca.lst"));
    s.Parametri.DirectoryTemp = lavori.path();
    s.Campi.AggiungiTipoDato(QStringLiteral("Paziente"), ftString, 60);
    s.Campi.AggiungiTipoDato(QStringLiteral("Sedute"), ftInteger, 0);
    TStQorTestata* t = s.AggiungiTestata();
    for (int r = 0; r < righe; ++r) {
        TStQorRiga* riga = t->Righe.AggiungiRiga();
        riga->CercaDato(QStringLiteral("Paziente"))
            ->ImpostaTesto(
                QStringLiteral("Paziente numero %1 (città)").arg(r, 5, 10, QLatin1Char('0')));
        riga->CercaDato(QStringLiteral("Sedute"))->ImpostaIntero(10000 + r);
    }
}

// A job larger than the writer's limit is refused as its text passes the limit, long before
// its last row, with the size the whole job would have and the limit; no file is written
// and the print library is not reached.
TEST(StQorStampa, UnLavoroOltreIlLimiteEDettoPrestoConLaSuaDimensione)
{
    constexpr int kRighe = 2000;
    QTemporaryDir lavori;
    TStQorStampa s;
    LavoroDiRighe(s, lavori, kRighe);
    QByteArray intero;
    ASSERT_TRUE(s.ScriviXML(intero));
    const qint64 kb = (intero.size() + 1023) / 1024;
    ASSERT_GT(kb, 4 * 64);
    s.MassimoByte = 64 * 1024;
    int ultima = 0;
    QString messaggio;
    try {
        s.Esegui([&](int fatte, int) {
            ultima = fatte;
            return true;
        });
    } catch (const ErroreProgettoStampa&) {
        ADD_FAILURE() << "la libreria di stampa è stata raggiunta";
    } catch (const ErroreUtente& e) {
        messaggio = e.messaggio();
    }
    const QRegularExpression atteso(QStringLiteral(
        "^La stampa richiesta è troppo grande: circa (\\d+) KB, oltre i 64 KB "
        "che la stampa può ricevere\\. Ridurre le righe o i campi da stampare\\.$"));
    const QRegularExpressionMatch m = atteso.match(messaggio);
    ASSERT_TRUE(m.hasMatch()) << messaggio.toStdString();
    EXPECT_NEAR(m.captured(1).toLongLong(), kb, 2) << messaggio.toStdString();
    EXPECT_LT(ultima, kRighe / 2);
    EXPECT_TRUE(QDir(lavori.path()).entryList(QDir::Files).isEmpty());
}

// A step answering false stops the write: no file is left, the print library is not reached
// and the caller learns that nothing was printed. The steps count the rows of every header.
TEST(StQorStampa, FermatoMentreScriveNonLasciaFileENonStampa)
{
    QTemporaryDir lavori;
    TStQorStampa s;
    LavoroDiRighe(s, lavori, 1500);
    TStQorTestata* seconda = s.AggiungiTestata();
    for (int r = 0; r < 500; ++r)
        seconda->Righe.AggiungiRiga()->CercaDato(QStringLiteral("Sedute"))->ImpostaIntero(r);
    QList<int> totali;
    int ultima = 0;
    bool stampato = true;
    EXPECT_NO_THROW(stampato = s.Esegui([&](int fatte, int totale) {
        totali << totale;
        ultima = fatte;
        return fatte < 1700;
    }));
    EXPECT_FALSE(stampato);
    EXPECT_EQ(ultima, 1700);
    EXPECT_EQ(totali.count(2000), totali.size());
    EXPECT_TRUE(QDir(lavori.path()).entryList(QDir::Files).isEmpty());
}

TEST(StQorStampa, CartellaDelFileDaDirectoryTempOppureDalReport)
{
    QTemporaryDir temp;
    TStQorStampa s;
    s.Parametri.Report = QStringLiteral("/opt/velmo/report/scheda.lst");
    EXPECT_TRUE(s.PercorsoFile().startsWith(QStringLiteral("/opt/velmo/report/")));
    s.Parametri.DirectoryTemp = temp.path();
    EXPECT_TRUE(s.PercorsoFile().startsWith(temp.path() + QLatin1Char('/')));
    EXPECT_TRUE(s.PercorsoFile().endsWith(QStringLiteral(".xml")));
    s.Parametri.DirectoryTemp = temp.filePath(QStringLiteral("manca"));
    EXPECT_TRUE(s.PercorsoFile().startsWith(QStringLiteral("/opt/velmo/report/")));
}

// The job file holds patients' data: readable and writable by its user alone, whatever the
// process's file mask, also when it replaces a file that others could read.
TEST(StQorStampa, IlFileDelLavoroEDelSoloUtente)
{
    const test::MascheraFile aperta(0);
    QTemporaryDir cartella;
    const QString esistente = cartella.filePath(QStringLiteral("esistente.xml"));
    {
        QFile f(esistente);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("vecchio");
    }
    ASSERT_TRUE(QFile::setPermissions(esistente, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadGroup |
                                                     QFileDevice::ReadOther));
    for (const QString& percorso : {cartella.filePath(QStringLiteral("nuovo.xml")), esistente}) {
        SCOPED_TRACE(percorso.toStdString());
        TStQorStampa s;
        s.Costanti.AggiungiTesto(QStringLiteral("Paziente"), 40, QStringLiteral("Rossi Mario"));
        s.SalvaSuFile(percorso);
        EXPECT_EQ(QFileInfo(percorso).permissions() &
                      ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile f(percorso);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains("Rossi Mario"));
    }
}

} // namespace
} // namespace core
