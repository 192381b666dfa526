// The print request: the text each kind of caller sends, and the same request read back.

#include "core/print/richiesta_stampa.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

#include <tuple>

namespace core {
namespace {

// The first check compares the whole text, so it fixes the order of the elements, the line breaks
// kept inside the SQL and the title, which is "Stampa " put before the table name given as third
// argument.
TEST(RichiestaStampa, LaRichiestaDellaGrigliaETestoFisso)
{
    const QString sql = QStringLiteral("SELECT\n  *\nFROM\n  CLIENTI\nORDER BY\n  RAGSOC");
    EXPECT_EQ(RichiestaStampaGriglia(sql, QStringLiteral("/opt/velmo/report/StQorGrid_1.LST"),
                                     QStringLiteral("CLIENTI"), AzioneStampa::Anteprima)
                  .Testo(),
              QStringLiteral("<QorForm><SQLStampa>SELECT\n  *\nFROM\n  CLIENTI\nORDER BY\n  "
                             "RAGSOC</SQLStampa><NomeReport>/opt/velmo/report/StQorGrid_1.LST"
                             "</NomeReport><TitoloStampa>Stampa CLIENTI</TitoloStampa>"
                             "<AnteprimaDiretta>1</AnteprimaDiretta></QorForm>"));
    // Only the last 60 characters are compared. The action element and the closing root take 52 of
    // them and the other 8 end the title's closing tag, so a change to the SQL or the report path
    // does not show here.
    EXPECT_EQ(RichiestaStampaGriglia(sql, QStringLiteral("p.LST"), QStringLiteral("X"),
                                     AzioneStampa::EditaReport)
                  .Testo()
                  .right(60),
              QStringLiteral("<TitoloStampa>Stampa X</TitoloStampa><EditaReportDiretto>1"
                             "</EditaReportDiretto></QorForm>")
                  .right(60));
    // Any other action value sends no action element.
    EXPECT_FALSE(RichiestaStampaGriglia(sql, QStringLiteral("p.LST"), QStringLiteral("X"),
                                        AzioneStampa::Stampa)
                     .Testo()
                     .contains(QStringLiteral("Diretta")));
}

// The fields that the window requests of these tests share; Documento and Mail add their own on
// top. SQLStampa is left unset, because the data is named by the two tables instead of a query. A
// field added here is also written by Mail, whose elements are checked for order further down.
TRichiestaStampa Finestra(AzioneStampa azione)
{
    TRichiestaStampa r;
    r.ParametroArchivio = QStringLiteral("Archivio Kestrum");
    r.NomeReport = QStringLiteral("C:\\Kestrum\\report\\Fattura.lst");
    r.TitoloStampa = QStringLiteral("Fattura n. 12/2020");
    r.PercorsoTemporaneo = QStringLiteral("C:\\Temp\\");
    r.NascondiOpzioniPrint = true;
    r.TabellaTestate = QStringLiteral("TMP_ST_USER1_3_T");
    r.TabellaRighe = QStringLiteral("TMP_ST_USER1_3_R");
    r.Azione = azione;
    return r;
}

struct CasoRichiesta
{
    const char* nome;
    TRichiestaStampa richiesta;
};

// gtest finds this overload by argument-dependent lookup and prints the case name when a test
// fails; without it the report would show the raw bytes of the structure.
void PrintTo(const CasoRichiesta& c, std::ostream* os)
{
    *os << c.nome;
}

class RichiestaStampaRiletta : public testing::TestWithParam<CasoRichiesta>
{
};

// Writes each request with Testo, reads it back and compares the two structures. A field lost on
// either side shows only if the case gives it a value other than its default, so a new field needs
// a case that sets it. The ASSERT stops the test before a request that was not read is compared.
TEST_P(RichiestaStampaRiletta, ComeEraStata)
{
    TRichiestaStampa letta;
    QString errore;
    ASSERT_TRUE(LeggiRichiestaStampa(GetParam().richiesta.Testo(), letta, errore))
        << errore.toStdString();
    EXPECT_EQ(letta, GetParam().richiesta);
}

TRichiestaStampa Documento()
{
    TRichiestaStampa r = Finestra(AzioneStampa::Stampa);
    r.GeneraPDFStorico = true;
    r.FilePDFStorico = QStringLiteral("C:\\Archivio\\Fattura_12_2020.pdf");
    return r;
}

TRichiestaStampa Mail()
{
    TRichiestaStampa r = Finestra(AzioneStampa::MailConPDF);
    // The angle brackets and the ampersand would break the XML if they were written as they are.
    r.OggettoMail = QStringLiteral("Fattura <12> & saldo");
    // An XML reader turns a bare CR LF into LF alone, so this body comes back unchanged only if
    // the CR is written as a character reference.
    r.CorpoMail = QStringLiteral("Gentile cliente,\r\nin allegato la fattura.\r\n");
    r.IndirizzoMail = QStringLiteral("rossi@example.org;studio@example.org");
    r.UsaApplicativoMailDiDefault = QStringLiteral("1");
    r.FileExport = QStringLiteral("C:\\Temp\\Fattura.pdf");
    r.TabXInizializzato = true;
    return r;
}

TRichiestaStampa Griglia()
{
    TRichiestaStampa r = RichiestaStampaGriglia(
        QStringLiteral("SELECT * FROM CLIENTI\nWHERE IMPORTO < :VALORE AND NOTE = 'a&b'"),
        QStringLiteral("/opt/report/StQorGrid_1.LST"), QStringLiteral("CLIENTI"),
        AzioneStampa::Anteprima);
    // One value for each kind a parameter can carry here: decimal, date, text with markup, integer
    // and null. The type has to travel with the value, or the date would come back as plain text.
    r.ParametriSQL = {{QStringLiteral("VALORE"), 12.5},
                      {QStringLiteral("DAL"), QDate(2020, 1, 31)},
                      {QStringLiteral("NOME"), QStringLiteral("D´Amico <&>")},
                      {QStringLiteral("CODICE"), 42},
                      {QStringLiteral("NULLO"), QVariant()}};
    return r;
}

// The cases together use the five actions named in this file. The last argument turns the case
// name into the test name, so names must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Casi, RichiestaStampaRiletta,
    testing::Values(CasoRichiesta{"griglia_con_valori", Griglia()},
                    CasoRichiesta{"anteprima", Finestra(AzioneStampa::Anteprima)},
                    CasoRichiesta{"documento_con_pdf_storico", Documento()},
                    CasoRichiesta{"stampa_piu_opzioni", Finestra(AzioneStampa::StampaMultiOpz)},
                    CasoRichiesta{"edita_report", Finestra(AzioneStampa::EditaReport)},
                    CasoRichiesta{"mail_con_pdf", Mail()}),
    [](const testing::TestParamInfo<CasoRichiesta>& i) { return std::string(i.param.nome); });

// Mail is used because it fills the most elements of the requests built here, the action element
// among them, which has to come last.
TEST(RichiestaStampa, GliElementiNellOrdineStabilito)
{
    const QString t = Mail().Testo();
    const QStringList ordine = {"ParametroArchivio",
                                "NomeReport",
                                "TitoloStampa",
                                "OggettoMail",
                                "CorpoMail",
                                "PercorsoTemporaneo",
                                "NascondiOpzioniPrint",
                                "TabellaTestate",
                                "TabellaRighe",
                                "IndirizzoMail",
                                "UsaApplicativoMailDiDefault",
                                "FileExport",
                                "TabXInizializzato",
                                "MailConPDFDiretta"};
    // Starting from -1 makes a missing first element fail too: indexOf answers -1, which is not
    // greater than -1. After a missing element prima is again -1, so the elements that follow are
    // not reported as well.
    qsizetype prima = -1;
    for (const QString& e : ordine) {
        // Both brackets are part of the search, so a closing tag, or a longer name that begins the
        // same way, is not taken for the element.
        const qsizetype qui = t.indexOf(QLatin1Char('<') + e + QLatin1Char('>'));
        EXPECT_GT(qui, prima) << e.toStdString();
        prima = qui;
    }
    EXPECT_TRUE(t.startsWith(QStringLiteral("<QorForm><ParametroArchivio>")));
    EXPECT_TRUE(t.contains(QStringLiteral("<OggettoMail>Fattura &lt;12&gt; &amp; saldo"
                                          "</OggettoMail>")));
    // The body keeps its line breaks.
    EXPECT_TRUE(t.contains(QStringLiteral("Gentile cliente,&#13;\nin allegato")));
}

// A request written by hand, values as they are: a bare "&" and "<" are taken for themselves.
TEST(RichiestaStampa, UnaRichiestaScrittaSenzaEscapeSiLeggeLostesso)
{
    TRichiestaStampa r;
    QString errore;
    // The spaces around the report name are dropped, an unknown element is skipped together with
    // its child, and an action element holding 0 does not choose its action: the one holding 1
    // does.
    ASSERT_TRUE(LeggiRichiestaStampa(
        QStringLiteral("<QorForm><SQLStampa>SELECT * FROM A WHERE X < 5 AND N = 'R&D'</SQLStampa>"
                       "<NomeReport> C:\\r.lst </NomeReport><TitoloStampa>T</TitoloStampa>"
                       "<Sconosciuto><a>1</a></Sconosciuto>"
                       "<StampaDiretta>0</StampaDiretta><EditaReportDiretto>1"
                       "</EditaReportDiretto></QorForm>"),
        r, errore))
        << errore.toStdString();
    EXPECT_EQ(r.SQLStampa, QStringLiteral("SELECT * FROM A WHERE X < 5 AND N = 'R&D'"));
    EXPECT_EQ(r.NomeReport, QStringLiteral("C:\\r.lst"));
    EXPECT_EQ(r.Azione, AzioneStampa::EditaReport);
    // Well-formed XML is not enough, the root has to be the expected one; text that is no XML is
    // refused as well.
    EXPECT_FALSE(LeggiRichiestaStampa(QStringLiteral("<Altro/>"), r, errore));
    EXPECT_FALSE(LeggiRichiestaStampa(QStringLiteral("non XML"), r, errore));
}

// A bound value is read as the request writes it, or the request is refused whole: a text
// that is no value of its kind never reaches the archive as some other value (a "nan" amount,
// a word read as year -4712).
TEST(RichiestaStampa, UnValoreCheNonEDelSuoTipoRifiutaLaRichiesta)
{
    // The value goes into the XML without escaping, so the values listed below must hold no
    // markup.
    const auto richiesta = [](const char* tipo, const char* valore) {
        return QStringLiteral("<QorForm><SQLStampa>SELECT 1 FROM RDB$DATABASE</SQLStampa>"
                              "<ParametriSQL><Parametro><Nome>P</Nome><Tipo>%1</Tipo><Valore>%2"
                              "</Valore></Parametro></ParametriSQL></QorForm>")
            .arg(QLatin1String(tipo), QString::fromUtf8(valore));
    };
    // Being a number is not enough. "1e10" is whole but is refused as an integer for its exponent,
    // "1.5e+20" is refused as a decimal although a double can hold it, and "1e400" is beyond the
    // range of a double. "2024-02-31" has the right form but is no day of the calendar.
    const std::pair<const char*, const char*> rifiutati[] = {
        {"Intero", "1e10"},      {"Intero", "12,5"},     {"Intero", ""},
        {"Decimale", "nan"},     {"Decimale", "inf"},    {"Decimale", "1e400"},
        {"Decimale", "1.5e+20"}, {"Decimale", "12,5"},   {"Data", "domani"},
        {"Data", "2024-02-31"},  {"Data", "31/01/2024"}, {"DataOra", "2024-03-05T25:99:00"},
        {"DataOra", "ieri"}};
    for (const auto& [tipo, valore] : rifiutati) {
        TRichiestaStampa r;
        QString errore;
        EXPECT_FALSE(LeggiRichiestaStampa(richiesta(tipo, valore), r, errore))
            << tipo << " " << valore;
        // The message is compared whole: it must name the parameter and quote the refused value
        // and its type as they were sent.
        EXPECT_EQ(errore, QStringLiteral("il valore \"%1\" del parametro P non è un valore di "
                                         "tipo %2")
                              .arg(QString::fromUtf8(valore), QLatin1String(tipo)));
    }
    // The accepted side of the same rules: 1.5e20 passes when written in plain digits, 29 February
    // exists in 2024, and the milliseconds of a time are kept.
    const std::tuple<const char*, const char*, QVariant> letti[] = {
        {"Intero", "-42", QVariant(qlonglong(-42))},
        {"Decimale", "150000000000000000000", QVariant(1.5e20)},
        {"Data", "2024-02-29", QVariant(QDate(2024, 2, 29))},
        {"DataOra", "2024-03-05T09:30:00.250",
         QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 0, 250)))}};
    for (const auto& [tipo, valore, atteso] : letti) {
        TRichiestaStampa r;
        QString errore;
        ASSERT_TRUE(LeggiRichiestaStampa(richiesta(tipo, valore), r, errore))
            << errore.toStdString();
        EXPECT_EQ(r.ParametriSQL.value(QStringLiteral("P")), atteso) << tipo;
    }
    // What the request writes it reads back, whatever the value.
    for (const QVariant& v : {QVariant(1.5e20), QVariant(1e-7), QVariant(-0.1)}) {
        // TestoParametro sets the type name and ValoreParametro needs it to read the text. Numbers
        // as large as 1.5e20 or as small as 1e-7 are usually printed with an exponent, a form
        // refused above for 1.5e+20, so the writer has to spell out the digits.
        QString tipo;
        const QString testo = TestoParametro(v, tipo);
        EXPECT_EQ(ValoreParametro(tipo, testo), v) << testo.toStdString();
    }
}

} // namespace
} // namespace core
