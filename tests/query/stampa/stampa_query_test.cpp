// The query print's projects and text pages: the projects written byte for byte as the golden
// files hold them, read back by the print library and rendered to PDF; the text pages laid
// out in their local tables.

#include "core/print/st_qor_stampa.h"
#include "core/ui/info_elab_form.h"
#include "query/modello/definizione.h"
#include "query/stampa/opzioni_stampa.h"
#include "query/stampa/pagine_testo.h"
#include "query/stampa/progetto_lst.h"
#include "query/stampa/stampa_query.h"
#include "siblings/wumo/azioni.h"
#include "siblings/wumo/progetto.h"

#include "platform/ini/ini_file.h"
#include "platform/os/codepage.h"
#include "platform/ui/scripted_prompts.h"
#include "support/ambiente.h"
#include "support/cartelle_librerie.h"
#include "support/golden.h"
#include "support/pdf.h"
#include "support/pilota_dialoghi.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace query {
namespace {

// Gives the lines the form of a project file: Windows-1252 bytes with CR LF after every line, the
// last one included. The golden comparison is byte for byte, so a changed line end or encoding
// shows up too.
QByteArray Byte(const QStringList& righe)
{
    QByteArray b;
    for (const QString& r : righe)
        b += os::encodeWindows1252(r) + "\r\n";
    return b;
}

// Four shown fields of display widths 10, 40, 2 and 50, and a hidden one.
OpzioniProgetto Opzioni(bool orizzontale)
{
    OpzioniProgetto o;
    // Builds a field from the few values that differ between the five. Amounts get two decimals
    // and the other types none. The alias number can stay 1 because all the names used here are
    // valid identifiers and keep their own name.
    auto campo = [](const char* nome, int tipo, int larghezza, int gruppo, bool totale) {
        CampoStampa c;
        c.nome = QString::fromLatin1(nome);
        c.nomeReport = NomeReportCampo(c.nome, 1);
        c.tipo = tipo;
        c.larghezza = larghezza;
        c.decimali = tipo == TipoBCD ? 2 : 0;
        c.tipoRaggruppamento = gruppo;
        c.totaleAllaFine = totale;
        return c;
    };
    o.campi = {campo("RAGSOC", TipoStringa, 10, 0, false), campo("IMPORTO", TipoBCD, 40, 1, true),
               campo("QTA", TipoIntero, 2, 0, false), campo("NOTE", TipoMemo, 50, 0, false),
               campo("CODICE", TipoStringa, 8, 0, false)};
    // CODICE is hidden but stays in the grid's column list, so leaving it out of the print has to
    // come from its visibility and not from a missing index.
    o.campi[4].visibile = false;
    o.colonneGriglia = {0, 1, 2, 3, 4};
    o.orizzontale = orizzontale;
    return o;
}

// Makes a complete print out of the advanced project and a small document. The project passes
// through its encoded bytes before the library reads it, so the tests cover the text as it would
// stand in a file.
wumo::Stampa StampaAvanzata(const OpzioniProgetto& o)
{
    wumo::Stampa s;
    s.progetto = wumo::LeggiProgettoDaTesto(os::decodeText(Byte(RigheLstAvanzato(o))),
                                            QStringLiteral("QorTemp.lst"));
    wumo::Documento d;
    d.variabili = {{QStringLiteral("TITOLO"), QStringLiteral("Ditta: DEMO Tabella: CLIENTI")},
                   {QStringLiteral("NOTE"), QStringLiteral("Note di prova")},
                   {QStringLiteral("NUMERAPAGINE"), QStringLiteral("Si")}};
    // Beyond the fields come two working columns: TipoRiga separates detail records from the
    // totals record, and Totale.IMPORTO carries the sum up to that record.
    d.righe.colonne = {QStringLiteral("RAGSOC"),        QStringLiteral("IMPORTO"),
                       QStringLiteral("QTA"),           QStringLiteral("NOTE"),
                       QStringLiteral("CODICE"),        QStringLiteral("TipoRiga"),
                       QStringLiteral("Totale.IMPORTO")};
    // Numbers go in as plain text with a decimal point; the project's format turns 1234.5 into
    // 1.234,50. The total moves from 1234.5 to 1234.5 + 0.1 = 1234.6, and the totals record
    // repeats the last value.
    d.righe.righe << QStringList{"BIANCHI ANNA", "1234.5",   "3",     "nota lunga",
                                 "C1",           "DETTAGLI", "1234.5"}
                  << QStringList{"ROSSI MARIO", "0.1", "7", "", "C2", "DETTAGLI", "1234.6"}
                  << QStringList{"", "", "", "", "", "TOTALI", "1234.6"};
    s.dati.documenti << d;
    return s;
}

QStringList Pdf(const wumo::Stampa& s)
{
    // The folder and the file in it go away on return, so the pages are read before then and only
    // their text is handed back.
    QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("stampa.pdf"));
    wumo::ScriviPdf(s, file);
    return test::paginePdf(file);
}

// The words of a PDF with where they end on the page, in millimetres from the left edge.
struct Parola
{
    QString testo;
    double fineMm = 0;
};

// Like Pdf, but keeps the position of each word, so that a test can tell whether a column passes
// the list's edge. It needs the pdftotext program on the path.
QList<Parola> ParolePdf(const wumo::Stampa& s)
{
    QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("stampa.pdf"));
    wumo::ScriviPdf(s, file);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    // A failed wait marks the test but does not stop it: the list then comes back empty or short.
    // Callers therefore also look for words they expect, since a loop over no words would pass.
    EXPECT_TRUE(p.waitForFinished(60000));
    // The first group is the right edge and the second the word itself, taken as written in the
    // output, with no decoding of entities.
    static const QRegularExpression parola(
        QStringLiteral("<word xMin=\"[^\"]*\" yMin=\"[^\"]*\" xMax=\"([^\"]*)\"[^>]*>([^<]*)<"));
    QList<Parola> parole;
    const QString testo = QString::fromUtf8(p.readAllStandardOutput());
    for (auto m = parola.globalMatch(testo); m.hasNext();) {
        const auto r = m.next();
        // The tool measures in points, 72 to the inch: an xMax of 144 becomes 144 * 25.4 / 72 =
        // 50.8 mm.
        parole << Parola{r.captured(2), r.captured(1).toDouble() * 25.4 / 72};
    }
    return parole;
}

TEST(ProgettiStampaQuery, IlProgettoAvanzatoComeIlGoldenELettoDallaLibreriaDiStampa)
{
    const OpzioniProgetto o = Opzioni(false);
    const QByteArray scritto = Byte(RigheLstAvanzato(o));
    EXPECT_EQ(scritto, test::golden(QStringLiteral("query/avanzato_verticale.lst"), scritto));
    // 20000 + 80000 + 20000 + 100000 passes the portrait width: the fourth column is said.
    EXPECT_EQ(CampiFuoriPagina(o), QStringList{QStringLiteral("NOTE")});

    const wumo::Stampa st = StampaAvanzata(o);
    const QStringList pagine = Pdf(st);
    ASSERT_EQ(pagine.size(), 1);
    const QString p = pagine.first();
    // The expected texts cover the document variables, the column headings, a detail line, the
    // number format and the page counter. The source is UTF-8, hence the conversion for "n°".
    for (const char* atteso :
         {"Ditta: DEMO Tabella: CLIENTI", "Note di prova", "RAGSOC", "IMPORTO", "BIANCHI ANNA",
          "1.234,50", "0,10", "1.234,60", "Pagina n° 1"})
        EXPECT_TRUE(p.contains(QString::fromUtf8(atteso))) << atteso << "\n" << p.toStdString();
    // Both are in the data but must stay off the paper, each for its own reason: the note's column
    // does not fit the portrait page, and CODICE is hidden.
    EXPECT_FALSE(p.contains(QStringLiteral("nota lunga")));
    EXPECT_FALSE(p.contains(QStringLiteral("C1")));
    // The totals line prints once, after the details.
    EXPECT_EQ(p.count(QStringLiteral("1.234,60")), 1);
}

// The colour chosen for the print reaches the paper through the advanced project: details,
// headers and totals in red, the title (no font of its own) in black; the default prints black.
TEST(ProgettiStampaQuery, IlColoreDelFontStampatoDallaLibreria)
{
    // Red sits in the low byte: 0x0000FF is full red, not blue. Black is 0.
    for (const quint32 colore : {quint32{0x0000FF}, quint32{0}}) {
        OpzioniProgetto o = Opzioni(false);
        o.carattere.colore = colore;
        QTemporaryDir cartella;
        const QString file = cartella.filePath(QStringLiteral("stampa.pdf"));
        wumo::ScriviPdf(StampaAvanzata(o), file);
        const auto parole = test::inchiostroParole(file);
        for (const char* parola : {"BIANCHI", "RAGSOC", "IMPORTO", "1.234,60"}) {
            const test::Inchiostro i = parole.value(QLatin1String(parola));
            // Smoothed edges can leave a few dark points in red text, so some black is tolerated
            // as long as it is under a fifth of the red: with 100 red points up to 19 black ones.
            // For black text no red point is accepted.
            if (colore != 0)
                EXPECT_TRUE(i.rossi > 20 && i.neri * 5 < i.rossi)
                    << parola << ": rossi " << i.rossi << ", neri " << i.neri;
            else
                EXPECT_TRUE(i.neri > 20 && i.rossi == 0)
                    << parola << ": rossi " << i.rossi << ", neri " << i.neri;
        }
        const test::Inchiostro titolo = parole.value(QStringLiteral("Ditta:"));
        EXPECT_TRUE(titolo.neri > 20 && titolo.rossi == 0) << titolo.rossi << " " << titolo.neri;
    }
}

// The portrait page holds 182000: with 20000 + 80000 + 20000 before it, a column 31 characters
// wide reaches the width exactly and is left out, and named; one character narrower it prints.
TEST(ProgettiStampaQuery, UnaColonnaCheRaggiungeEsattamenteLaLarghezzaRestaFuoriEDetta)
{
    // Each character counts 2000, so 31 give 62000, and 120000 + 62000 = 182000 meets the limit.
    // With 30 the sum is 180000 and the column stays. The pair fixes the comparison as strict: a
    // column must end before the limit, not on it.
    for (const auto& [larghezza, fuori] : {std::pair{31, true}, std::pair{30, false}}) {
        SCOPED_TRACE(larghezza);
        OpzioniProgetto o = Opzioni(false);
        // The field is renamed because NOTE is also the name of a document variable, and a search
        // for it in the project text could find that instead of the column.
        o.campi[3].nome = o.campi[3].nomeReport = QStringLiteral("OSSERVAZIONI");
        o.campi[3].larghezza = larghezza;
        EXPECT_EQ(CampiFuoriPagina(o).contains("OSSERVAZIONI"), fuori);
        EXPECT_EQ(RigheLstAvanzato(o).join('\n').contains("OSSERVAZIONI"), !fuori);
        // Three places must agree on the same column: the list of those left out, the project that
        // omits it and the message to the user.
        EXPECT_EQ(AvvisoCampiFuoriPagina(o).contains("OSSERVAZIONI"), fuori);
    }
}

// A column left out whose total was asked: the message says that its total is not printed.
TEST(ProgettiStampaQuery, IlTotaleDiUnaColonnaFuoriPaginaEDetto)
{
    OpzioniProgetto o = Opzioni(false);
    // NOTE has no total asked, so the message stops after the list of columns.
    EXPECT_EQ(AvvisoCampiFuoriPagina(o),
              "Le colonne seguenti non entrano nella larghezza della pagina e non sono stampate: "
              "NOTE.");
    // The grid holds indexes, so swapping the fields also swaps their places on paper. The widths
    // now run 20000 + 100000 + 20000 = 140000, and the 80000 of IMPORTO passes the 182000 of the
    // page.
    std::swap(o.campi[1], o.campi[3]); // the totalled amount after the long note
    EXPECT_EQ(CampiFuoriPagina(o), QStringList{"IMPORTO"});
    EXPECT_EQ(AvvisoCampiFuoriPagina(o),
              "Le colonne seguenti non entrano nella larghezza della pagina e non sono stampate: "
              "IMPORTO.\nNon è stampato neppure il totale richiesto per: IMPORTO.");
}

TEST(ProgettiStampaQuery, InOrizzontaleTutteLeColonneEUnRecordSenzaTotali)
{
    OpzioniProgetto o = Opzioni(true);
    // The same four columns that pass the portrait width must all fit once the page is turned, so
    // the note missing from the portrait test is expected here.
    EXPECT_TRUE(CampiFuoriPagina(o).isEmpty());
    const QStringList pagine = Pdf(StampaAvanzata(o));
    ASSERT_EQ(pagine.size(), 1);
    EXPECT_TRUE(pagine.first().contains(QStringLiteral("nota lunga")));

    // The options are reused with two switches changed: the one-record view drops the [Columns1]
    // block, and without page numbers the counter's text must not appear anywhere in the project.
    o.unRecord = true;
    o.numeraPagine = false;
    const QStringList righe = RigheLstAvanzato(o);
    EXPECT_FALSE(righe.contains(QStringLiteral(" [Columns1]")));
    EXPECT_FALSE(righe.join('\n').contains(QStringLiteral("Pagina n°")));
    // Texts in the project stand between two U+00A8 characters, one byte each in Windows-1252. The
    // character is built from its code, so it cannot be mistaken for another mark in the source.
    EXPECT_TRUE(righe.contains(QStringLiteral("  ,OptimSpaces=TRUE,Text=") + QChar(0xA8) +
                               QStringLiteral("Titolo") + QChar(0xA8)));
}

// The one-record view in portrait: the name column and the value column at its widest (100
// characters, 200 mm alone) still print side by side, the values inside the list's edge, a
// long one over as many lines as it needs.
TEST(ProgettiStampaQuery, UnRecordInVerticaleStampaLaColonnaDeiValoriNellaPagina)
{
    OpzioniProgetto o;
    CampoStampa nome;
    nome.nome = nome.nomeReport = QStringLiteral("NomeCampo");
    nome.tipo = TipoStringa;
    nome.larghezza = 24;
    CampoStampa dato = nome;
    dato.nome = dato.nomeReport = QStringLiteral("Dato");
    dato.larghezza = 100;
    o.campi = {nome, dato};
    o.colonneGriglia = {0, 1};
    o.unRecord = true;
    EXPECT_TRUE(CampiFuoriPagina(o).isEmpty());
    // Taken at 2000 a character, the value column alone would be 200000, more than the portrait
    // page. The widths used in the list have to be reduced until the two together stay strictly
    // under the limit.
    EXPECT_LT(LarghezzaInElenco(o, 0) + LarghezzaInElenco(o, 1), LimiteLarghezza(false));

    wumo::Stampa s;
    s.progetto = wumo::LeggiProgettoDaTesto(os::decodeText(Byte(RigheLstAvanzato(o))),
                                            QStringLiteral("QorTemp.lst"));
    wumo::Documento d;
    d.variabili = {{QStringLiteral("TITOLO"), QStringLiteral("Scheda")},
                   {QStringLiteral("NOTE"), QString()}};
    d.righe.colonne = {QStringLiteral("NomeCampo"), QStringLiteral("Dato"),
                       QStringLiteral("TipoRiga")};
    // The second value is 7 + 139 + 7 = 153 characters long, more than the 100 of its column, so
    // it must go on over further lines. Its first and last words are unique and show whether
    // either end was lost.
    d.righe.righe << QStringList{"RAGSOC", "BIANCHI ANNA", "DETTAGLI"}
                  << QStringList{"NOTE",
                                 "inizio " + QStringList(20, QStringLiteral("parola")).join(' ') +
                                     " ultima",
                                 "DETTAGLI"};
    s.dati.documenti << d;
    // The print is examined by word position, because the plain text of the page would not show a
    // value running past the edge.
    const QList<Parola> parole = ParolePdf(s);
    const double bordo = 193.6; // the list's right edge in portrait
    QStringList viste;
    for (const Parola& p : parole) {
        viste << p.testo;
        // Half a millimetre is allowed for the measure of the last glyph.
        EXPECT_LE(p.fineMm, bordo + 0.5) << p.testo.toStdString();
    }
    // The position check says nothing of words that were cut away, so the short value and both
    // ends of the long one are looked for as well.
    for (const char* attesa : {"BIANCHI", "inizio", "ultima"})
        EXPECT_TRUE(viste.contains(QString::fromLatin1(attesa))) << attesa;
}

// The text pages' lines hold 136 characters: the simple project's font is made small enough
// for a whole line to fit the portrait list, its last word inside the edge.
TEST(ProgettiStampaQuery, LeRigheDiCentotrentaseiCaratteriStannoNellaPagina)
{
    // 129 letters, a blank and FINE! make 135 characters in one line. The last word is different
    // from the rest, so that its end can be found on the page.
    QStringList righe{QString(129, u'a') + QStringLiteral(" FINE!"), QStringLiteral("corta")};
    const CarattereStampa courier{QStringLiteral("Courier New"), 8};
    // The size depends on the longest line given: the long one brings 8 points down to something
    // from 4 to 7, while the short line alone keeps the chosen 8.
    const int punti = PuntiNellaRiga(courier, righe);
    EXPECT_LT(punti, 8);
    EXPECT_GE(punti, 4);
    EXPECT_EQ(PuntiNellaRiga(courier, {QStringLiteral("corta")}), 8);

    // The reduced size is then used for a real print, since the calculation alone would not prove
    // that the library lays the line out within the edge.
    CarattereStampa adattato = courier;
    adattato.punti = punti;
    wumo::Stampa s;
    s.progetto = wumo::LeggiProgettoDaTesto(os::decodeText(Byte(RigheLstStandard(adattato))),
                                            QStringLiteral("s.lst"));
    wumo::Documento d;
    d.righe.colonne = {QStringLiteral("Descrizione")};
    d.righe.righe << QStringList{righe[0]} << QStringList{righe[1]};
    s.dati.documenti << d;
    const double bordo = 196.7; // the simple list's right edge
    // Without this flag the loop would also pass if the word had been dropped or no words had been
    // read.
    bool fine = false;
    for (const Parola& p : ParolePdf(s)) {
        fine = fine || p.testo == u"FINE!";
        EXPECT_LE(p.fineMm, bordo) << p.testo.toStdString();
    }
    EXPECT_TRUE(fine);
}

// One expected print expression: the field's type, grouping code and decimals, the kind of row it
// is written for, and the text that must come out. The name becomes part of the test's name.
struct CasoEspressioneCampo
{
    const char* nome;
    int tipo;
    int gruppo;
    int decimali;
    const char* tipoRiga;
    const char* atteso;
};

// GoogleTest finds this function by the argument's namespace and uses it in its messages;
// otherwise it would show the structure as raw bytes.
void PrintTo(const CasoEspressioneCampo& c, std::ostream* os)
{
    *os << c.nome;
}

class EspressioneCampoQuery : public testing::TestWithParam<CasoEspressioneCampo>
{
};

TEST_P(EspressioneCampoQuery, Formattazione)
{
    const CasoEspressioneCampo& c = GetParam();
    CampoStampa f;
    f.nome = f.nomeReport = QStringLiteral("X");
    f.tipo = c.tipo;
    f.tipoRaggruppamento = c.gruppo;
    f.decimali = c.decimali;
    // The type and grouping choose the pattern and the row kind chooses the source: a TOTALI row
    // reads Totale.X and not X. For amounts 3 decimals give three places after the &, while 9
    // falls back to two. An integer without grouping and a text are printed plain, with no Fstr$
    // around them.
    EXPECT_EQ(FormattazioneCampoReportLSTAvanzato(f, QString::fromLatin1(c.tipoRiga)),
              QString::fromLatin1(c.atteso));
}

INSTANTIATE_TEST_SUITE_P(
    Casi, EspressioneCampoQuery,
    testing::Values(CasoEspressioneCampo{"float_0", TipoFloat, 0, 0, "DETTAGLI",
                                         "Fstr$(X,\"---,---,---,--&.######\",1)"},
                    CasoEspressioneCampo{"float_2_totale", TipoFloat, 2, 0, "TOTALI",
                                         "Fstr$(Totale.X,\"---,---,---,---\",1)"},
                    CasoEspressioneCampo{"bcd_3", TipoBCD, 0, 3, "DETTAGLI",
                                         "Fstr$(X,\"---,---,---,--&.###\",1)"},
                    CasoEspressioneCampo{"bcd_9", TipoBCD, 0, 9, "DETTAGLI",
                                         "Fstr$(X,\"---,---,---,--&.##\",1)"},
                    CasoEspressioneCampo{"intero_0", TipoIntero, 0, 0, "DETTAGLI", "X"},
                    CasoEspressioneCampo{"intero_1", TipoIntero, 1, 0, "DETTAGLI",
                                         "Fstr$(X,\"---,---,---,--&.##\",1)"},
                    CasoEspressioneCampo{"testo_1", TipoStringa, 1, 0, "DETTAGLI", "X"}),
    [](const testing::TestParamInfo<CasoEspressioneCampo>& i) {
        // GoogleTest wants unique names made of letters, digits and underscores, which is why the
        // cases are called float_0 and not "float 0".
        return std::string(i.param.nome);
    });

TEST(ProgettiStampaQuery, UnNomeCheNonEIdentificatorePrendeUnAlias)
{
    // A plain identifier keeps its name and the number is ignored. Brackets or a leading digit
    // would not be readable as a variable in the project, so the field becomes Campo followed by
    // the number given: 3 makes Campo3. The numbers must differ between fields, or two aliases
    // would meet.
    EXPECT_EQ(NomeReportCampo(QStringLiteral("RAGSOC"), 1), QStringLiteral("RAGSOC"));
    EXPECT_EQ(NomeReportCampo(QStringLiteral("SUM(IMPORTO)"), 3), QStringLiteral("Campo3"));
    EXPECT_EQ(NomeReportCampo(QStringLiteral("2ANNO"), 4), QStringLiteral("Campo4"));
}

// --- text pages ---------------------------------------------------------------------------

TabellaTesto Tabella(int righe, int larghezzaNome = 20)
{
    // A table of three columns whose contents are worked out from the row number, so any number of
    // rows can be asked for. The width of the name is a parameter because the tests of the line's
    // limit push the other columns out with it.
    TabellaTesto t;
    t.colonne = {
        ColonnaTesto{QStringLiteral("RAGSOC"), TipoStringa, true, larghezzaNome, 0, false},
        ColonnaTesto{QStringLiteral("IMPORTO"), TipoBCD, true, 12, 1, true},
        ColonnaTesto{QStringLiteral("NOTE"), TipoMemo, true, 10, 0, false}};
    t.righe = righe;
    t.valore = [](int r, int c) -> QVariant {
        // Tenths have no exact binary form, so adding them up as doubles drifts; the pages must
        // still show a total right to the cent.
        if (c == 1)
            return 0.1 * (r + 1);
        // At 10 characters this text breaks into "uno due", "tre", "quattro" and "cinque sei",
        // four lines. The other records have an empty memo and take one line.
        if (c == 2)
            return r == 0 ? QStringLiteral("uno due tre quattro cinque sei") : QString();
        return QStringLiteral("CLIENTE %1").arg(r + 1);
    };
    t.testo = [&t](int r, int c) { return t.valore(r, c).toString(); };
    return t;
}

// Rebuilds the pages from the lines' table. Field 0 is the page, counted from 1, field 1 the
// line's place on it and field 3 the text. It checks the layout on the way, so the tests that call
// it cover the numbering too.
QList<QStringList> Pagine(TGenTabStForm& g)
{
    QList<QStringList> pagine;
    localtables::Table& righe = g.TabRigheT();
    for (int k = 0; k < righe.recordCount(); ++k) {
        const localtables::Record& r = righe.record(k);
        const int p = r.value(0).toInt();
        // Opens pages up to the one the record names. A page number that was skipped would leave
        // an empty page in the result, and the count or size checks would show it.
        while (pagine.size() < p)
            pagine << QStringList();
        // Lines must be numbered 1, 2, 3 without gaps or repeats within their page, in the order
        // in which they are stored.
        EXPECT_EQ(r.value(1).toInt(), pagine[p - 1].size() + 1);
        pagine[p - 1] << r.value(3).toString();
    }
    // The header table holds one record for each page, no more and no fewer.
    EXPECT_EQ(g.TabTestatT().recordCount(), pagine.size());
    return pagine;
}

// What is asked of the layout (records, lines per page, page numbers, memos in full) and what must
// come of it. The lines per page expected can be more than those asked, when the number asked is
// too small.
struct CasoPagine
{
    const char* nome;
    int righe;
    int righePerPagina;
    bool numera;
    bool memo;
    int pagine;
    int righePagina; // lines of every page
    // Counts records, not lines: a memo that goes on over four lines still counts as one.
    int datiPrimaPagina;
};

void PrintTo(const CasoPagine& c, std::ostream* os)
{
    *os << c.nome;
}

class PagineTestoQuery : public testing::TestWithParam<CasoPagine>
{
};

TEST_P(PagineTestoQuery, Impaginazione)
{
    const CasoPagine& c = GetParam();
    QTemporaryDir lavoro;
    TotaliColonne totali{};
    QStringList tagliati;
    // The folder is passed with its final slash. The totals and the names of shortened memos come
    // back through the last two arguments, which this test does not look at.
    auto g = CostruisciPagineTesto(Tabella(c.righe), lavoro.path() + u'/', c.righePerPagina,
                                   c.numera, c.memo, QStringLiteral("Titolo"),
                                   QStringLiteral("Note"), totali, tagliati);
    const QList<QStringList> pagine = Pagine(*g);
    // The checks below index the pages directly, so a wrong count has to end the test here.
    ASSERT_EQ(pagine.size(), c.pagine);
    for (int p = 0; p < pagine.size(); ++p) {
        // The last page is filled up to the same number of lines as the others. The numbered case
        // of fifty records has 7 left for its second page and still counts 50 lines.
        ASSERT_EQ(pagine[p].size(), c.righePagina) << p;
        EXPECT_EQ(pagine[p].mid(0, 2), QStringList({"Titolo", "Note"}));
        if (c.numera) {
            EXPECT_EQ(pagine[p].last(), QStringLiteral("Pagina N° %1").arg(p + 1));
            EXPECT_TRUE(pagine[p][pagine[p].size() - 2].startsWith(QStringLiteral("----")));
        }
    }
    int dati = 0;
    // Skips the five header lines and counts those that open with a client's name. The further
    // lines of a memo begin with a blank cell and are not counted, so the extended case gives 2
    // records and not 5 lines.
    for (const QString& r : pagine[0].mid(5))
        dati += r.startsWith(QStringLiteral("|CLIENTE")) ? 1 : 0;
    EXPECT_EQ(dati, c.datiPrimaPagina);
    if (c.memo) {
        // Its second line: blank cells for the other fields, the memo's piece in its own.
        const QString seconda =
            QStringLiteral("|%1|%2|tre       |").arg(QString(20, u' '), QString(12, u' '));
        EXPECT_EQ(pagine[0].value(6), seconda);
        EXPECT_EQ(pagine[0].value(8).right(12), QStringLiteral("|cinque sei|"));
    }
    // The totals line: 0,1 + 0,2 + ... in decimal, exact.
    const QString tutto = pagine.last().join('\n');
    // The expected sum is taken in binary and rounded to two places, which hides its small drift:
    // for 50 records 0.1 * 1275 gives 127,50. The totals stay under a thousand, so no separator
    // has to be added.
    double atteso = 0;
    for (int r = 1; r <= c.righe; ++r)
        atteso += 0.1 * r;
    const QString totale = QString::number(atteso, 'f', 2).replace('.', ',');
    EXPECT_TRUE(tutto.contains(totale)) << totale.toStdString() << "\n" << tutto.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Casi, PagineTestoQuery,
                         testing::Values(
                             // 5 header lines, 43 records, the dash line and the page number.
                             CasoPagine{"cinquanta_numerate", 50, 50, true, false, 2, 50, 43},
                             CasoPagine{"cinquanta_senza_numeri", 50, 50, false, false, 2, 50, 45},
                             // Three rows per page cannot hold header and footer: raised to 8 (5 +
                             // 2 + 1). Four records, the dash line and the totals line: six pages.
                             CasoPagine{"tre_righe_per_pagina", 4, 3, true, false, 6, 8, 1},
                             // The memo of the first record takes four lines of 10 characters.
                             CasoPagine{"memo_estesi", 2, 50, true, true, 1, 50, 2}),
                         [](const testing::TestParamInfo<CasoPagine>& i) {
                             return std::string(i.param.nome);
                         });

// Every kind of number is totalled at the end, integers whole and the others with their two
// decimals: a 64-bit integer (a COUNT, a generated key) among them.
TEST(PagineTestoQuery, OgniTipoDiNumeroHaIlSuoTotaleInFondo)
{
    struct Caso
    {
        int tipo;
        qint64 primo;
        const char* totale;
    };
    // Three consecutive values add up to three times the first plus 3, so 100 gives 303. The
    // starting values strain the narrower types: 60000 does not fit a signed 16-bit number, and
    // 5000000000 does not fit 32 bits at all.
    for (const Caso& c :
         {Caso{TipoIntero16, 100, "303"}, Caso{TipoIntero, 100000, "300.003"},
          Caso{TipoWord, 60000, "180.003"}, Caso{TipoIntero64, 5000000000LL, "15.000.000.003"},
          Caso{TipoBCD, 100, "303,00"}, Caso{TipoValuta, 100, "303,00"}}) {
        TabellaTesto t;
        t.colonne = {ColonnaTesto{QStringLiteral("RAGSOC"), TipoStringa, true, 20, 0, false},
                     ColonnaTesto{QStringLiteral("NUMERO"), c.tipo, true, 16, 0, true}};
        t.righe = 3;
        // The value arrives as a 64-bit integer whatever the column's type, so the format of the
        // total follows from the declared type and not from what the variant holds.
        t.valore = [&c](int r, int col) -> QVariant {
            return col == 1 ? QVariant(c.primo + r) : QVariant(QStringLiteral("CLIENTE"));
        };
        t.testo = [&t](int r, int col) { return t.valore(r, col).toString(); };
        QTemporaryDir lavoro;
        TotaliColonne totali{};
        QStringList tagliati;
        auto g = CostruisciPagineTesto(t, lavoro.path() + u'/', 50, false, false,
                                       QStringLiteral("T"), QString(), totali, tagliati);
        const QStringList ultima = Pagine(*g).last();
        // The totals line has the columns of the details: an empty name cell, then the figure
        // pushed right within 16 characters. Comparing the whole line also catches a total put in
        // the wrong column.
        const QString atteso = QStringLiteral("|%1|%2|").arg(
            QString(20, u' '), QString::fromLatin1(c.totale).rightJustified(16));
        EXPECT_TRUE(ultima.contains(atteso)) << c.tipo << "\n" << ultima.join(u'\n').toStdString();
    }
}

TEST(PagineTestoQuery, LeRigheStannoNeiCentotrentaseiCaratteri)
{
    // "|" + 20 + "|" + 12 + "|" + 10 + "|": 46 characters; wider names push the others out.
    EXPECT_TRUE(ColonneFuoriRiga(Tabella(1).colonne).isEmpty());
    // With a name of 112 the line would take 1 + 112 + 1 + 12 + 1 + 10 + 1 = 138 characters, so
    // the last column goes and 127 remain. In the next case 1 + 134 + 1 = 136 already fills the
    // line with the name alone.
    EXPECT_EQ(ColonneFuoriRiga(Tabella(1, 112).colonne), QStringList{QStringLiteral("NOTE")});
    EXPECT_EQ(ColonneFuoriRiga(Tabella(1, 134).colonne),
              QStringList({QStringLiteral("IMPORTO"), QStringLiteral("NOTE")}));
    // 60 lets all three columns in and 120 drops the note. At 135 and 200 the first column alone
    // passes the line, with 137 and 202 characters, and has to be cut short.
    for (const int larghezza : {60, 120, 135, 200}) {
        QTemporaryDir lavoro;
        TotaliColonne totali{};
        QStringList tagliati;
        auto g = CostruisciPagineTesto(Tabella(3, larghezza), lavoro.path() + u'/', 50, true,
                                       false, QStringLiteral("T"), QString(), totali, tagliati);
        for (const QStringList& p : Pagine(*g))
            for (const QString& r : p.mid(3)) {
                EXPECT_LE(r.size(), TGenTabStForm::kLarghezzaRiga) << larghezza;
                if (r.startsWith(u'|')) {
                    // Even a cut line must keep its closing bar. Lines of dashes and the page
                    // number do not start with a bar and are held only to the length.
                    EXPECT_TRUE(r.endsWith(u'|')) << larghezza << " " << r.toStdString();
                }
            }
    }
}

TEST(PagineTestoQuery, UnMemoLungoEDettoTagliato)
{
    TabellaTesto t = Tabella(1);
    // The table's values are replaced by a memo of 6000 characters and an "A" in the other
    // columns. The page texts must then stop at 5000 and report the column in the last argument.
    t.valore = [](int, int c) -> QVariant {
        return c == 2 ? QVariant(QString(6000, u'x')) : QVariant(QStringLiteral("A"));
    };
    t.testo = [&t](int r, int c) { return t.valore(r, c).toString(); };
    QTemporaryDir lavoro;
    TotaliColonne totali{};
    QStringList tagliati;
    auto g = CostruisciPagineTesto(t, lavoro.path() + u'/', 50, true, true, QString(), QString(),
                                   totali, tagliati);
    EXPECT_EQ(tagliati, QStringList{QStringLiteral("NOTE")});
    // 5,000 characters in pieces of 10: 500 lines over the pages, none lost.
    int pezzi = 0;
    // Each full piece fills its cell, so a line counts at most once. The total is taken over all
    // the pages because 500 lines do not fit one page of 50.
    for (const QStringList& p : Pagine(*g))
        for (const QString& r : p)
            pezzi += r.contains(QStringLiteral("xxxxxxxxxx")) ? 1 : 0;
    EXPECT_EQ(pezzi, 500);
}

// Follows the simple print from end to end: the records are laid out in pages, each page becomes a
// document of the print, and the PDF must break where the pages did.
TEST(ProgettiStampaQuery, IlProgettoSempliceStampaLePagineDiTesto)
{
    const QByteArray scritto =
        Byte(RigheLstStandard(CarattereStampa{QStringLiteral("Courier New"), 8}));
    EXPECT_EQ(scritto, test::golden(QStringLiteral("query/semplice.lst"), scritto));

    QTemporaryDir lavoro;
    TotaliColonne totali{};
    QStringList tagliati;
    auto g =
        CostruisciPagineTesto(Tabella(50), lavoro.path() + u'/', 50, true, false,
                              QStringLiteral("Titolo"), QStringLiteral("Note"), totali, tagliati);
    wumo::Stampa s;
    s.progetto = wumo::LeggiProgettoDaTesto(os::decodeText(scritto), QStringLiteral("s.lst"));
    const QList<QStringList> pagine = Pagine(*g);
    for (int p = 0; p < pagine.size(); ++p) {
        wumo::Documento d;
        // Every page has its own document, so the number is a variable that changes with it.
        d.variabili.insert(QStringLiteral("NUMEROPAGINA"), QString::number(p + 1));
        d.righe.colonne = {QStringLiteral("Descrizione")};
        for (const QString& r : pagine[p])
            d.righe.righe << QStringList{r};
        s.dati.documenti << d;
    }
    const QStringList pdf = Pdf(s);
    // Two documents must give two sheets: a page that overflowed onto another sheet would raise
    // the count.
    ASSERT_EQ(pdf.size(), 2);
    // With 50 lines, less 5 of header and 2 of footer, the first page ends at record 43. Looking
    // for 44 on it as well shows that the break falls exactly there.
    EXPECT_TRUE(pdf[0].contains(QStringLiteral("CLIENTE 43")));
    EXPECT_FALSE(pdf[0].contains(QStringLiteral("CLIENTE 44")));
    EXPECT_TRUE(pdf[1].contains(QStringLiteral("CLIENTE 50")));
    EXPECT_TRUE(pdf[1].contains(QStringLiteral("Pagina N° 2")));
}

// --- the options dialog and the print road ------------------------------------------------

TEST(OpzioniStampaQuery, LeggeLeImpostazioniEScriveSoloConOk)
{
    QTemporaryDir cartella;
    const QString ini = cartella.filePath(QStringLiteral("marvito.ini"));
    {
        ini::IniFile f(ini);
        f.writeString(QStringLiteral("DEMO"), QStringLiteral("TipoStampa"), QStringLiteral("1"));
        // A number of rows that is not a number is put in the edit box as it stands, so the user
        // can see and correct it. Reading the settings must not fail on it.
        f.writeString(QStringLiteral("DEMO"), QStringLiteral("RigheStampaQuery"),
                      QStringLiteral("abc"));
        f.writeString(QStringLiteral("DEMO"), QStringLiteral("StampaMemoEstesi"),
                      QStringLiteral("Si"));
    }
    QString titolo = QStringLiteral("Ditta: DEMO"), note;
    bool numera = true;
    {
        // The first dialog is moved through all its choices and then cancelled, to show that
        // trying them out writes nothing.
        TTitStForm d(nullptr, titolo, numera, QStringLiteral("DEMO"), note, ini, cartella.path());
        EXPECT_EQ(d.TipoReport(), 1);
        EXPECT_EQ(d.EditRighe->text(), QStringLiteral("abc"));
        EXPECT_TRUE(d.CheckStampaMemoEstesi->isChecked());
        EXPECT_TRUE(d.ButtonEditReport->isHidden());
        EXPECT_EQ(d.FontDialog1.family(), QStringLiteral("Courier New"));
        // The type chosen also governs the other controls: type 2 fills in a report name by
        // itself, and type 0 brings back the edit button and hides the rows per page, which
        // concern the text pages.
        d.RadioGroup1->button(2)->click();
        EXPECT_EQ(d.EditNomeReport->text(), QStringLiteral("TEXT"));
        d.RadioGroup1->button(0)->click();
        EXPECT_FALSE(d.ButtonEditReport->isHidden());
        EXPECT_TRUE(d.EditRighe->isHidden());
        // A project outside the report folder is refused and changes nothing.
        ui::ScopedPrompts prompts;
        // The file box is answered in advance with a path that does not lie in the report folder
        // given to the dialog, so the name must stay empty.
        prompts->pushFile(QStringLiteral("/tmp/x.lst"));
        d.ButtonSfoglia->click();
        EXPECT_TRUE(d.EditNomeReport->text().isEmpty());
        EXPECT_TRUE(prompts->texts(ui::ScriptedPrompts::Shown::Information)
                        .value(0)
                        .startsWith(QStringLiteral(
                            "Attenzione: Sono ammessi report presenti nella directory ")));
        d.ButtonCancel->click();
        EXPECT_EQ(d.Esito, 2);
    }
    // The radio buttons were on 0 when the dialog was cancelled, yet the file still says 1.
    EXPECT_EQ(ini::IniFile(ini).readString(QStringLiteral("DEMO"), QStringLiteral("TipoStampa")),
              QStringLiteral("1"));
    {
        // Title, page numbers and notes are the caller's own variables, and the notes and the page
        // switch must come back changed after Ok. The changes are made through the controls, as a
        // user would make them.
        TTitStForm d(nullptr, titolo, numera, QStringLiteral("DEMO"), note, ini, cartella.path());
        d.RadioGroup1->button(0)->click();
        d.EditNote->setText(QStringLiteral("Note mie"));
        d.CheckNumeraPagine->setChecked(false);
        d.ButtonOk->click();
        EXPECT_EQ(d.Esito, 1);
    }
    EXPECT_EQ(note, QStringLiteral("Note mie"));
    EXPECT_FALSE(numera);
    // The settings are opened again, so what is compared was really written to the file.
    const ini::IniFile f(ini);
    EXPECT_EQ(f.readString(QStringLiteral("DEMO"), QStringLiteral("TipoStampa")),
              QStringLiteral("0"));
    EXPECT_EQ(f.readString(QStringLiteral("DEMO"), QStringLiteral("NoteStampaDefault")),
              QStringLiteral("Note mie"));
}

// The print road with a report name: a missing advanced project asks before printing the
// standard one; a missing simple one is said.
TEST(OpzioniStampaQuery, UnReportNominatoCheNonCEAvanzatoOSemplice)
{
    QTemporaryDir cartella;
    const QString ini = cartella.filePath(QStringLiteral("marvito.ini"));
    TabellaStampa t;
    CampoStampa c;
    c.nome = c.nomeReport = QStringLiteral("RAGSOC");
    c.tipo = TipoStringa;
    t.campi << c;
    t.colonneGriglia << 0;
    t.righe = 1;
    t.valore = [](int, int) { return QVariant(QStringLiteral("BIANCHI ANNA")); };
    t.testo = [](int, int) { return QStringLiteral("BIANCHI ANNA"); };
    for (const int tipo : {0, 1}) {
        ui::ScopedPrompts prompts;
        test::PilotaDialoghi pilota;
        // The step is queued before the print starts, because the dialog opens and closes inside
        // ButtonStampaClick and that call does not return until it has been answered.
        pilota.accodaPasso(QStringLiteral("TitStForm"), [tipo](QWidget& w) {
            auto& d = static_cast<TTitStForm&>(w);
            d.RadioGroup1->button(tipo)->click();
            d.EditNomeReport->setText(QStringLiteral("MANCA"));
            d.ButtonOk->click();
        });
        TStampaQuery s(nullptr, QStringLiteral("DEMO"), cartella.path() + u'/',
                       cartella.path() + u'/');
        s.FileImpostazioni = ini;
        // No to the question: nothing is printed.
        prompts->pushAnswer(ui::Answer::No);
        s.ButtonStampaClick(t, QStringLiteral("CLIENTI"));
        const QString manca = QDir::toNativeSeparators(s.FileReport(QStringLiteral("MANCA")));
        // The whole list is compared, so a second message, or a question where a statement
        // belongs, would fail as well.
        EXPECT_EQ(prompts->texts(),
                  QStringList{tipo == 0 ? QStringLiteral("Report di tipo LST non trovato. Stampo "
                                                         "con tracciati standard?")
                                        : QStringLiteral("Attenzione: file ") + manca +
                                              QStringLiteral(" non trovato, impossibile "
                                                             "continuare")});
        // An empty name gives the path at which the print writes its own standard project. That
        // file being absent shows that the print stopped before preparing anything.
        EXPECT_FALSE(QFile::exists(s.FileReport(QString())));
    }
}

// A grid of clients and amounts with a total asked on the amount. Row r holds 10.5 * (r + 1), so
// three rows give 10.5, 21 and 31.5. The number of rows is a parameter because the preview tests
// want both short and long prints.
TabellaStampa TabellaImporti(int righe)
{
    TabellaStampa t;
    CampoStampa nome, importo;
    nome.nome = nome.nomeReport = QStringLiteral("RAGSOC");
    nome.tipo = TipoStringa;
    importo.nome = importo.nomeReport = QStringLiteral("IMPORTO");
    importo.tipo = TipoBCD;
    importo.decimali = 2;
    importo.totaleAllaFine = true;
    t.campi << nome << importo;
    t.colonneGriglia << 0 << 1;
    t.righe = righe;
    t.valore = [](int r, int c) {
        return c == 0 ? QVariant(QStringLiteral("CLIENTE %1").arg(r)) : QVariant(10.5 * (r + 1));
    };
    t.testo = [](int r, int c) {
        return c == 0 ? QStringLiteral("CLIENTE %1").arg(r) : QString::number(10.5 * (r + 1));
    };
    return t;
}

// Keeps the order in which the fields were declared, so the comparisons also fix the order in
// which the designer sees them.
QStringList NomiCampi(const core::TStQorStampa& s)
{
    QStringList n;
    for (const core::TStQorTipoDato& t : s.Campi.Tipi())
        n << t.Nome;
    return n;
}

// The designer is offered what the print hands over, with one sample record whose totals are
// the field's own text; after a text-page print it is offered the single line "Riga di prova".
TEST(OpzioniStampaQuery, IlDisegnatoreRiceveICampiOLaRigaDiProva)
{
    const TabellaStampa t = TabellaImporti(3);
    TStampaQuery s(nullptr, QStringLiteral("DEMO"), QString(), QString());
    {
        core::TStQorStampa lavoro;
        ASSERT_TRUE(s.DefinisciReportAvanzato(t, lavoro, true));
        // The table's own fields come first, then the row kind, then a total for each field that
        // asked for one; RAGSOC did not.
        EXPECT_EQ(NomiCampi(lavoro),
                  QStringList({"RAGSOC", "IMPORTO", "TipoRiga", "Totale.IMPORTO"}));
        const auto& righe = lavoro.TestataCorrente()->Righe.Righe();
        ASSERT_EQ(righe.size(), 1u);
        // The sample is the first of the three records, so its total is 10.50 and not the 63 that
        // the three amounts add up to.
        EXPECT_EQ(righe[0]->CercaDato("Totale.IMPORTO")->Testo, "10.50");
    }
    // Set by hand in place of a real print of text pages. The same table is passed again, so the
    // different fields come from this value alone.
    s.TipoUltimaStampa = 1;
    core::TStQorStampa lavoro;
    ASSERT_TRUE(s.DefinisciReportAvanzato(t, lavoro, true));
    EXPECT_EQ(NomiCampi(lavoro), QStringList{"Descrizione"});
    const auto& righe = lavoro.TestataCorrente()->Righe.Righe();
    ASSERT_EQ(righe.size(), 1u);
    EXPECT_EQ(righe[0]->CercaDato("Descrizione")->Testo, "Riga di prova");
}

// What keeps the print from reaching the preview is told as it is: the print library missing
// in its own words, a project the library cannot read as a report that does not suit the
// query (with the hint on the totals in the Firebird window only).
TEST(OpzioniStampaQuery, UnaStampaCheNonArrivaAllAnteprimaDiceIlPerche)
{
    const test::CartelleSenzaLibreria cartelle(QStringLiteral("libwumo.so"),
                                               QStringLiteral("libkolfen.so"));
    ASSERT_TRUE(cartelle.pronte());
    // The folder in use is read before any case changes the variable, since the second and third
    // cases need the real library.
    const QString librerie = QString::fromUtf8(qgetenv("VELMO_LIB_DIR"));
    struct Caso
    {
        QString librerie;
        bool locale;
        QString messaggio; // %1: the project
    };
    const QString rifiutato = QStringLiteral("Attenzione: il file %1 non è un report valido per "
                                             "questa query");
    for (const Caso& caso :
         {Caso{cartelle.senzaLibreria(), false, QStringLiteral("Wumo.dll non trovata")},
          Caso{librerie, false,
               rifiutato + QStringLiteral("\r\nSugg.: controllare i campi con totali alla fine.")},
          Caso{librerie, true, rifiutato}}) {
        SCOPED_TRACE(caso.messaggio.toStdString());
        QTemporaryDir cartella;
        // The project is written inside this folder further down, and QFile does not create
        // missing folders.
        ASSERT_TRUE(QDir(cartella.path()).mkpath(QStringLiteral("Report")));
        ui::ScopedPrompts prompts;
        test::PilotaDialoghi pilota;
        pilota.accodaPasso(QStringLiteral("TitStForm"), [](QWidget& w) {
            auto& d = static_cast<TTitStForm&>(w);
            d.RadioGroup1->button(0)->click();
            d.EditNomeReport->setText(QStringLiteral("ROTTO"));
            d.ButtonOk->click();
        });
        pilota.accodaPasso(QStringLiteral("OpzioniStampaLst"), [](QWidget& w) {
            auto& o = static_cast<TOpzioniStampaLst&>(w);
            o.CheckAvanzamento->setChecked(false);
            o.ButtonOk->click();
        });
        // Any window not foreseen by the steps above counts as the preview. Dialogs among them are
        // closed at once, or the print would wait for the user for ever.
        bool anteprima = false;
        pilota.perOgniAltra([&](QWidget& w) {
            anteprima = true;
            if (auto* a = qobject_cast<QDialog*>(&w))
                a->reject();
        });
        TStampaQuery s(nullptr, QStringLiteral("DEMO"), cartella.path() + u'/',
                       cartella.path() + u'/');
        s.FileImpostazioni = cartella.filePath(QStringLiteral("marvito.ini"));
        s.FinestraLocale = caso.locale;
        const QString progetto = s.FileReport(QStringLiteral("ROTTO"));
        {
            // The block closes the file before the print begins, so its content is on disk when
            // the library reads it. The text has no structure of a project, which is what the
            // library must refuse.
            QFile f(progetto);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("questo non è un progetto di stampa\r\n");
        }
        {
            // The variable object lives for this one print, so the folder without the library does
            // not stay in force for what follows.
            test::VariabileAmbiente variabile("VELMO_LIB_DIR", caso.librerie.toUtf8());
            s.ButtonStampaClick(TabellaImporti(400), QStringLiteral("CLIENTI"));
        }
        // The message for the missing library has no %1, and QString::arg then leaves it as it is,
        // so one expression serves the three cases.
        EXPECT_EQ(prompts->texts(),
                  QStringList{caso.messaggio.arg(QDir::toNativeSeparators(progetto))});
        EXPECT_FALSE(anteprima) << pilota.finestre().join(',').toStdString();
    }
}

// Records what the print's progress window says when it shows; `annulla` presses its
// "Annulla" as soon as it can.
class OsservaAvanzamento : public QObject
{
public:
    explicit OsservaAvanzamento(bool annulla) : annulla_(annulla)
    {
        // A filter on the application sees the events of windows that do not exist yet, which is
        // needed because the progress window is created inside the print.
        qApp->installEventFilter(this);
    }
    // Taken off before the object goes, so no event reaches an observer that is being destroyed.
    ~OsservaAvanzamento() override { qApp->removeEventFilter(this); }
    QStringList testi;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Recognised by object name and then by class, so other windows shown during the print do
        // not add to the texts. Each showing adds two lines, so the exact comparison in the test
        // also means the window was shown once.
        if (e->type() == QEvent::Show && o->objectName() == "AvanzamentoStampaQuery")
            if (auto* f = qobject_cast<core::TInfoElabForm*>(o)) {
                testi << f->Label1->text() << f->Label2->text();
                // The click waits for the event loop to turn again. Pressed right here, it would
                // come while the window is still being shown.
                if (annulla_)
                    QTimer::singleShot(0, f->ButtonAnnulla, &QPushButton::click);
            }
        // The event goes on to its window; this object only looks on.
        return false;
    }

private:
    bool annulla_;
};

// With progress asked for in the print's options, the window says what the print does: the
// advanced list prepares its records, the simple one prints its text pages; stopped, nothing
// reaches the preview.
TEST(OpzioniStampaQuery, LAvanzamentoDiceCosaFaLaStampaEFermatoNonStampaNulla)
{
    struct Caso
    {
        int tipo;
        const char* testo;
        bool annulla;
    };
    for (const Caso& caso : {Caso{0, "Preparazione alla stampa in corso...", false},
                             Caso{1, "Stampa in corso...", false},
                             Caso{0, "Preparazione alla stampa in corso...", true}}) {
        SCOPED_TRACE(caso.testo);
        QTemporaryDir cartella;
        ui::ScopedPrompts prompts;
        test::PilotaDialoghi pilota;
        pilota.accodaPasso(QStringLiteral("TitStForm"), [&](QWidget& w) {
            auto& d = static_cast<TTitStForm&>(w);
            d.RadioGroup1->button(caso.tipo)->click();
            d.ButtonOk->click();
        });
        pilota.accodaPasso(QStringLiteral("OpzioniStampaLst"), [](QWidget& w) {
            auto& o = static_cast<TOpzioniStampaLst&>(w);
            o.CheckAvanzamento->setChecked(true);
            o.ButtonOk->click();
        });
        bool anteprima = false;
        pilota.perOgniAltra([&](QWidget& w) {
            // The progress window passes through here too, so only the preview's own name counts.
            anteprima = anteprima || w.objectName() == "AnteprimaWumo";
            // Without this the preview would stay open and the print would not return.
            if (auto* a = qobject_cast<QPrintPreviewDialog*>(&w))
                a->reject();
        });
        // Made before the print, so that it is already watching when the window opens, and new in
        // each round, so that the texts do not pile up.
        OsservaAvanzamento osserva(caso.annulla);
        // Stopping the print asks for confirmation, and Yes is queued for it. The other cases ask
        // nothing, so nothing is queued.
        if (caso.annulla)
            prompts->pushAnswer(ui::Answer::Yes);
        TStampaQuery s(nullptr, QStringLiteral("DEMO"), cartella.path() + u'/',
                       cartella.path() + u'/');
        s.FileImpostazioni = cartella.filePath(QStringLiteral("marvito.ini"));
        s.ButtonStampaClick(TabellaImporti(3), QStringLiteral("CLIENTI"));
        EXPECT_EQ(osserva.testi, QStringList({"Stampa in corso...", caso.testo}));
        // The preview must come when the print ran to its end and must not come when it was
        // stopped; the windows seen are listed if this fails.
        EXPECT_EQ(anteprima, !caso.annulla) << pilota.finestre().join(',').toStdString();
    }
}

// The font the user chose in the dialog, with its colour, is the advanced project's; the print
// options asked before the print, cancelled, print nothing and leave the mark cleared.
TEST(OpzioniStampaQuery, IlColoreDelFontNelProgettoEIlRinuncioAlleOpzioni)
{
    QTemporaryDir cartella;
    TabellaStampa t;
    CampoStampa c;
    c.nome = c.nomeReport = QStringLiteral("RAGSOC");
    c.tipo = TipoStringa;
    t.campi << c;
    t.colonneGriglia << 0;
    t.righe = 1;
    t.valore = [](int, int) { return QVariant(QStringLiteral("BIANCHI ANNA")); };
    t.testo = [](int, int) { return QStringLiteral("BIANCHI ANNA"); };
    ui::ScopedPrompts prompts;
    test::PilotaDialoghi pilota;
    QStringList visti;
    pilota.accodaPasso(QStringLiteral("TitStForm"), [&](QWidget& w) {
        auto& d = static_cast<TTitStForm&>(w);
        d.RadioGroup1->button(0)->click();
        // This click opens the font dialog, whose step runs before the click returns. The font is
        // therefore already chosen when Ok is pressed on the next line.
        d.ButtonFont->click();
        d.ButtonOk->click();
    });
    pilota.accodaPasso(QStringLiteral("FontStampaForm"), [&](QWidget& w) {
        auto& f = static_cast<TFontStampaForm&>(w);
        f.ComboColore->setCurrentIndex(f.ComboColore->findText(QStringLiteral("Rosso")));
        f.ButtonOk->click();
    });
    pilota.accodaPasso(QStringLiteral("OpzioniStampaLst"), [&](QWidget& w) {
        // The title is noted to prove that the options were really asked: a print that stopped
        // earlier would also leave nothing printed.
        visti << w.windowTitle();
        static_cast<TOpzioniStampaLst&>(w).ButtonCancel->click();
    });
    TStampaQuery s(nullptr, QStringLiteral("DEMO"), cartella.path() + u'/',
                   cartella.path() + u'/');
    s.FileImpostazioni = cartella.filePath(QStringLiteral("marvito.ini"));
    s.ButtonStampaClick(t, QStringLiteral("CLIENTI"));
    EXPECT_EQ(visti, QStringList{QStringLiteral("Configurazione parametri di stampa")});
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join('|').toStdString();
    // Cancelling is no error: there is no message, and the mark of a prepared print is not left
    // set for a later one.
    EXPECT_FALSE(s.Preparato);
    // The standard project is written before the options are asked, so it can be read here even
    // though the print was given up.
    QFile progetto(s.FileReport(QString()));
    ASSERT_TRUE(progetto.open(QIODevice::ReadOnly));
    const QString testo = os::decodeWindows1252(progetto.readAll());
    // The colour is written as red, green and blue, so Rosso must read (255,0,0). The pattern
    // starts with a line break and a blank, so it meets a Font entry that opens its line and not
    // one inside a field's properties.
    EXPECT_TRUE(
        testo.contains(QRegularExpression(QStringLiteral("\n Font=\\{\\(255,0,0\\),\\d+,-16,"))))
        << testo.toStdString();
    // The totals line keeps the same colour, in bold.
    EXPECT_TRUE(testo.contains(
        QRegularExpression(QStringLiteral("Font=\\{\\(255,0,0\\),\\d+,-11,0,0,0,700,"))));
}

} // namespace
} // namespace query
