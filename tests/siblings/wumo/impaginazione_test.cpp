// The renderer, through the PDF output: what a reader of the file finds on its pages.

#include "siblings/wumo/azioni.h"
#include "siblings/wumo/progetto.h"

#include "core/print/progetto_griglia.h"
#include "platform/os/codepage.h"
#include "support/pdf.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace wumo {
namespace {

// The project goes the long way round: the options and columns become project text, which is
// decoded and parsed back, so a test using it covers the writer and the reader together. `forza`
// decides the fate of the third column in portrait, and `intestazione` lets a test put its own
// characters through that text.
Progetto ProgettoGriglia(bool forza, const QString& orientamento = QStringLiteral("VERTICALE"),
                         const QString& intestazione = QStringLiteral("Elenco clienti"))
{
    core::TOpzioniProgettoGriglia o;
    o.Intestazione1 = intestazione;
    o.Intestazione2 = QStringLiteral("Studio Bianchi");
    o.Orientamento = orientamento;
    o.ForzaUltimaColonna = forza;
    o.NumeraPagine = true;
    o.DimensioneFont = 10;
    // The first name of each column is one that Righe also gives its data; a name changed here
    // must change there too.
    const QList<core::TColonnaStampaGriglia> colonne = {
        {QStringLiteral("CODICE"), QStringLiteral("Codice"), 100},
        {QStringLiteral("RAGSOC"), QStringLiteral("Ragione sociale"), 300},
        {QStringLiteral("NOTE"), QStringLiteral("Annotazioni"), 400},
    };
    return LeggiProgettoDaTesto(os::decodeText(core::TestoProgettoGriglia(o, colonne)),
                                QStringLiteral("griglia.lst"));
}

// With n = 0 the loop does not run and the document keeps its columns but has no rows. `nota` is
// repeated in every row, so only the code and the name tell rows apart.
Documento Righe(int n, const QString& nota)
{
    Documento d;
    d.righe.colonne = {QStringLiteral("CODICE"), QStringLiteral("RAGSOC"), QStringLiteral("NOTE")};
    // Numbering starts at 1 and is padded to four digits: row 7 is C0007, row 150 is C0150. The
    // tests rebuild the same code to look for a row.
    for (int i = 1; i <= n; ++i)
        d.righe.righe << QStringList{QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')),
                                     QStringLiteral("CLIENTE NUMERO %1").arg(i), nota};
    return d;
}

// The pages are read back before the temporary folder is removed on return. There is one string
// for each page, so index k holds page k + 1.
QStringList Pdf(const Stampa& s)
{
    QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("stampa.pdf"));
    ScriviPdf(s, file);
    return test::paginePdf(file);
}

TEST(ImpaginazioneWumo, OgniRigaUnaVoltaETitoliSuOgniPagina)
{
    Stampa s;
    s.progetto = ProgettoGriglia(false);
    s.dati.titolo = QStringLiteral("Stampa CLIENTI");
    s.dati.documenti << Righe(150, QStringLiteral("nota"));
    const QStringList pagine = Pdf(s);
    ASSERT_GE(pagine.size(), 3);
    // The total is taken from the file itself, so the expected footer follows the real page count:
    // with four pages the first must say "Pag. 1 di 4".
    const int n = static_cast<int>(pagine.size());
    for (int k = 0; k < n; ++k) {
        EXPECT_TRUE(pagine[k].contains(QStringLiteral("Elenco clienti"))) << k;
        EXPECT_TRUE(pagine[k].contains(QStringLiteral("Ragione sociale"))) << k;
        EXPECT_TRUE(pagine[k].contains(QStringLiteral("Pag. %1 di %2").arg(k + 1).arg(n))) << k;
    }
    // Without the forced last column the third column does not fit in portrait.
    EXPECT_FALSE(pagine[0].contains(QStringLiteral("Annotazioni")));
    // The newline keeps the last word of a page from merging with the first of the next, which
    // would defeat the word boundaries below.
    const QString tutto = pagine.join(QLatin1Char('\n'));
    for (int i = 1; i <= 150; ++i) {
        const QString codice = QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0'));
        // A count of 0 would be a row lost at a page break, a count of 2 a row repeated after it.
        EXPECT_EQ(tutto.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(codice))), 1)
            << codice.toStdString();
    }
}

TEST(ImpaginazioneWumo, TestiLunghiVannoACapoOppureSonoTagliati)
{
    // FINE is the last word, so it is found only when the text was printed to its end.
    const QString nota = QStringLiteral("prima seconda terza quarta quinta sesta settima ottava "
                                        "nona decima undicesima dodicesima tredicesima FINE");
    Stampa aCapo;
    aCapo.progetto = ProgettoGriglia(false, QStringLiteral("ORIZZONTALE"));
    aCapo.dati.documenti << Righe(1, nota);
    const QString a = Pdf(aCapo).join(QLatin1Char('\n'));
    EXPECT_TRUE(a.contains(QStringLiteral("Annotazioni")));
    EXPECT_TRUE(a.contains(QStringLiteral("FINE"))); // wrapped onto further lines

    // The forced last column in portrait is 90 mm wide and cuts its text.
    Stampa taglio;
    taglio.progetto = ProgettoGriglia(true);
    taglio.dati.documenti << Righe(1, nota);
    const QString t = Pdf(taglio).join(QLatin1Char('\n'));
    EXPECT_TRUE(t.contains(QStringLiteral("Annotazioni")));
    // The start of the text must be there, or the missing FINE could come from an empty cell
    // instead of a cut one.
    EXPECT_TRUE(t.contains(QStringLiteral("prima seconda")));
    EXPECT_FALSE(t.contains(QStringLiteral("FINE")));
}

TEST(ImpaginazioneWumo, UnDocumentoSenzaRigheHaUnaPaginaConITitoli)
{
    Stampa s;
    s.progetto = ProgettoGriglia(true);
    s.dati.documenti << Righe(0, {});
    const QStringList pagine = Pdf(s);
    ASSERT_EQ(pagine.size(), 1);
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("Annotazioni")));
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("Pag. 1 di 1")));
}

// The archive stores the acute accent where the user typed an apostrophe: the page shows the
// apostrophe, in the rows and in the project's own texts.
TEST(ImpaginazioneWumo, LAccentoAcutoArchiviatoSiStampaComeApostrofo)
{
    Stampa s;
    s.progetto =
        ProgettoGriglia(true, QStringLiteral("VERTICALE"), QStringLiteral("Studio D´Amico"));
    Documento d = Righe(1, QStringLiteral("all´ordine"));
    // Righe makes up the name itself, so it is overwritten here, in column 1 of the only row; the
    // note passes through Righe unchanged.
    d.righe.righe[0][1] = QStringLiteral("D´ANGELO LUCA");
    s.dati.documenti << d;
    const QString pagina = Pdf(s).join(QLatin1Char('\n'));
    EXPECT_TRUE(pagina.contains(QStringLiteral("D'ANGELO LUCA"))) << pagina.toStdString();
    EXPECT_TRUE(pagina.contains(QStringLiteral("all'ordine")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("Studio D'Amico")));
    EXPECT_FALSE(pagina.contains(QChar(0x00B4)));
}

// A row taller than the table's room: cut at the page's edge, or, for a table that lets its
// rows flow, over the following pages between its text lines, each line printed once.
TEST(ImpaginazioneWumo, UnaRigaPiuAltaDellaPaginaTagliataOppureSulleSeguenti)
{
    // Distinct words from w0001 to w3000 let each be counted by itself. Joined by spaces they make
    // 17999 characters, far more than a table 180 mm wide and 250 mm high can show.
    QStringList parole;
    for (int i = 1; i <= 3000; ++i)
        parole << QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0'));
    for (const bool fluisce : {false, true}) {
        // Built by hand and not parsed, so that righeFluenti is the only difference between the
        // two rounds.
        Progetto p;
        p.pagina = QSizeF(210, 297);
        OggettoTabella t;
        t.area = QRectF(15, 20, 180, 250);
        t.righeFluenti = fluisce;
        Cella c;
        c.larghezza = 180;
        c.testo.espressione = Espressione::Leggi(QStringLiteral("TESTO"));
        t.corpo << RigaTabella{c};
        p.tabella = t;
        Stampa s;
        s.progetto = p;
        Documento d;
        d.righe.colonne = {QStringLiteral("TESTO")};
        // The short rows on either side show that the tall one neither displaces what precedes it
        // nor swallows what follows.
        d.righe.righe << QStringList{QStringLiteral("breve")} << QStringList{parole.join(u' ')}
                      << QStringList{QStringLiteral("dopo")};
        s.dati.documenti << d;
        const QStringList pagine = Pdf(s);
        const QString tutto = pagine.join(u'\n');
        ASSERT_GE(pagine.size(), 2) << fluisce;
        EXPECT_TRUE(pagine.first().contains(QStringLiteral("breve")));
        EXPECT_TRUE(pagine.last().contains(QStringLiteral("dopo")));
        if (!fluisce) {
            EXPECT_FALSE(tutto.contains(QStringLiteral("w3000")));
            continue;
        }
        EXPECT_GE(pagine.size(), 3);
        for (const QString& w : parole)
            EXPECT_EQ(tutto.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(w))), 1)
                << w.toStdString();
        // "dopo" is on this page too, so the next row starts where the tall one ends.
        EXPECT_TRUE(pagine.last().contains(QStringLiteral("w3000")));
    }
}

// A list project as the query print writes it, its table font in `colore`, "{(r,g,b),...}":
// rows, header and totals, with a text line that names a font of its own and one that does not.
Stampa ProgettoColorato(const QString& colore)
{
    // The table's font serves the ROSSI and CODICE cells, which name none; TOTALE and TITOLO name
    // their own, and NOTA has none at all. LCondition picks the detail or the totals line by the
    // row's TipoRiga.
    QString testo = QStringLiteral(
        "[Object]\n ObjectID=6\n ObjectName=Elenco\n Rect=(12000,30000,190000,200000)\n"
        " Font={%1,12,-16,0,0,0,400,0,0,0,0,0,0,0,0,Arial}\n"
        " [Columns]\n  {\n  ,Width=60000,Expression=TRUE,Text=#NOME#\n"
        "  LCondition=TipoRiga='DETTAGLI'\n  }\n"
        " [Columns1]\n  {\n  ,Width=60000,Expression=TRUE,"
        "Font={%1,12,-11,0,0,0,700,0,0,0,0,0,0,0,0,Arial},Text=#\"TOTALE\"#\n"
        "  LCondition=TipoRiga='TOTALI'\n  }\n"
        " [HeaderColumns]\n  {\n  ,Width=60000,Expression=TRUE,Text=#\"CODICE\"#\n  }\n"
        "[Object]\n ObjectID=1\n Rect=(12000,8000,190000,14000)\n [Lines]\n  {\n"
        "  ,Font={%1,12,-16,0,0,0,400,0,0,0,0,0,0,0,0,Arial},Text=#\"TITOLO\"#\n  }\n"
        "[Object]\n ObjectID=1\n Rect=(12000,16000,190000,22000)\n [Lines]\n  {\n"
        "  ,Text=#\"NOTA\"#\n  }\n");
    // One call fills all three fonts, since arg replaces every occurrence of %1.
    testo = testo.arg(colore);
    // The # signs stand in for the character 0xA8 around each text expression; a colour holding a
    // # would be altered too.
    testo.replace(u'#', QChar(0xA8));
    Stampa s;
    s.progetto = LeggiProgettoDaTesto(testo, QStringLiteral("colori.lst"));
    Documento d;
    d.righe.colonne = {QStringLiteral("NOME"), QStringLiteral("TipoRiga")};
    // One row for each LCondition. The totals row needs no name because its text is the constant
    // "TOTALE".
    d.righe.righe << QStringList{QStringLiteral("ROSSI"), QStringLiteral("DETTAGLI")}
                  << QStringList{QString(), QStringLiteral("TOTALI")};
    s.dati.documenti << d;
    return s;
}

// Same path as Pdf, but the result is keyed by single word, so a heading such as "Elenco clienti"
// is looked up as "Elenco".
QHash<QString, test::Inchiostro> Inchiostro(const Stampa& s)
{
    QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("stampa.pdf"));
    ScriviPdf(s, file);
    return test::inchiostroParole(file);
}

::testing::AssertionResult Rossa(const test::Inchiostro& i)
{
    // Some black is tolerated, less than a fifth of the red: with 100 red, 19 black passes (95 <
    // 100) and 20 does not. The minimum of 20 turns away a word with hardly any ink.
    if (i.rossi > 20 && i.neri * 5 < i.rossi)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rossi " << i.rossi << ", neri " << i.neri;
}

::testing::AssertionResult Nera(const test::Inchiostro& i)
{
    // No tolerance here: a single red count fails the word.
    if (i.neri > 20 && i.rossi == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rossi " << i.rossi << ", neri " << i.neri;
}

// The colour of a font reaches the paper in every part that names it; a line without a font,
// a font in black, a colour out of range and a project with no fonts at all print black.
TEST(ImpaginazioneWumo, IlColoreDelFontSullaCarta)
{
    const auto rosso = Inchiostro(ProgettoColorato(QStringLiteral("(255,0,0)")));
    for (const char* parola : {"ROSSI", "CODICE", "TOTALE", "TITOLO"})
        EXPECT_TRUE(Rossa(rosso.value(QLatin1String(parola)))) << parola;
    // Same file as the red words, so this shows that the colour does not leak into a line without
    // a font.
    EXPECT_TRUE(Nera(rosso.value(QStringLiteral("NOTA"))));

    // In turn a valid black, a component above 255, and an empty string that leaves the font's
    // first field blank.
    for (const char* colore : {"(0,0,0)", "(300,0,0)", ""}) {
        const auto nero = Inchiostro(ProgettoColorato(QLatin1String(colore)));
        for (const char* parola : {"ROSSI", "CODICE", "TOTALE", "TITOLO", "NOTA"})
            EXPECT_TRUE(Nera(nero.value(QLatin1String(parola)))) << colore << " " << parola;
    }

    Stampa griglia;
    griglia.progetto = ProgettoGriglia(false);
    griglia.dati.documenti << Righe(3, QStringLiteral("nota"));
    const auto g = Inchiostro(griglia);
    for (const char* parola : {"Elenco", "Codice", "C0001", "CLIENTE"})
        EXPECT_TRUE(Nera(g.value(QLatin1String(parola)))) << parola;
}

} // namespace
} // namespace wumo
