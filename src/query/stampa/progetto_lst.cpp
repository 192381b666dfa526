/*
 * Builds the text of two list projects for the print library and saves them to disk.
 * RigheLstAvanzato makes a project with columns taken from the fields of the printed table,
 * RigheLstStandard one with a single text column. Both append to one QStringList through the
 * shared section helpers, so the order of the calls is the order of the sections in the file.
 * Positions and widths are thousandths of a millimetre, and columns are admitted by a running sum
 * of widths held against LimiteLarghezza. PuntiNellaRiga works out a font size for the simple
 * list, and ScriviProgettoLst turns the finished lines into bytes.
 */
#include "query/stampa/progetto_lst.h"

#include "core/errori/errore_utente.h"
#include "platform/os/atomic_file.h"
#include "platform/os/codepage.h"
#include "query/modello/definizione.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>
#include <utility>

namespace query {

namespace {

// This must stay the character that Descrizione declares as TextQuote.Start and TextQuote.End (168
// is 0xA8). In the Windows code page it takes one byte.
const QString kQ = QString(QChar(0x00A8)); // the projects' quote character

// Falls back to a fixed name when Qt gives no file name for the executable, so the CreatedByApp
// entry is not left blank.
QString Applicazione()
{
    const QString n = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return n.isEmpty() ? QStringLiteral("velmo") : n;
}

// Makes the Font entry of a list or of a single column. With `totali` the weight is 700 whatever
// the chosen font says, and the height and closing numbers change too. The leading blank belongs
// to the entry: it serves as the indent when the entry is a line of its own.
QString Font(const CarattereStampa& c, bool totali)
{
    // Red is the low byte: 33023 (255 + 256 * 128) gives (255,128,0). The font name is the last
    // argument filled in, so a "%" and digit inside it cannot be taken for a placeholder by a
    // later arg().
    const quint32 col = c.colore;
    return QStringLiteral(" Font={(%1,%2,%3),%4,%5,0,0,0,%6,%7,%8,%9,%10,%11}")
        .arg(col & 255)
        .arg((col >> 8) & 255)
        .arg((col >> 16) & 255)
        .arg(c.punti)
        .arg(totali ? QStringLiteral("-11") : QStringLiteral("-16"))
        .arg(totali || c.grassetto ? 700 : 400)
        .arg(c.corsivo ? 255 : 0)
        .arg(c.sottolineato ? 1 : 0)
        .arg(c.barrato ? 1 : 0)
        .arg(totali ? QStringLiteral("0,3,2,1,34") : QStringLiteral("0,0,0,0,0"))
        .arg(c.nome);
}

// Gives a piece of a column's line, put straight after its width. The leading comma is part of it,
// so a field that is not numeric adds nothing and leaves no stray separator.
QString Allineamento(const CampoStampa& c)
{
    return TipoNumerico(c.tipo) ? QStringLiteral(",Align=2") : QString();
}

// Ends in "Text=", so the quoted expression has to be appended right after it.
const QString kSpazio = QStringLiteral(",Space=(1000,500,1000,500),bRTF=FALSE,Text=");

// Opens the project and has to be called first. Apart from the application name the entries are
// constants, so they do not show when the project was really written.
void Descrizione(QStringList& r, bool semplice)
{
    r << QStringLiteral("[List description]") << QStringLiteral("[Description]");
    r << (semplice ? QStringLiteral(" Text=Stampa Query") : QStringLiteral(" Text=Report"));
    // The two TextQuote values announce the character held in kQ; with a different one there, the
    // quoted texts of the columns and objects would no longer match the declaration.
    r << QStringLiteral(" FileVersion=3") << QStringLiteral(" Units=SCM-Units")
      << QStringLiteral(" TextQuote.Start=168") << QStringLiteral(" TextQuote.End=168");
    if (semplice) {
        r << QStringLiteral(" Created=20/09/1999, 15:48:25")
          << QStringLiteral(" CreatedByApp=") + Applicazione() + QStringLiteral(" [1.00]")
          << QStringLiteral(" CreatedByDLL=CMBTL6.DLL [6.042]")
          << QStringLiteral(" CreatedByUser=ADMINISTRATOR on NIM6")
          << QStringLiteral(" LastModified=20/01/2000, 17:46:46")
          << QStringLiteral(" LastModifiedByApp=Talvex.EXE []")
          << QStringLiteral(" LastModifiedByDLL=CM32L6.DLL [6.042]")
          << QStringLiteral(" LastModifiedByUser=ADMINISTRATOR on NIM6");
    } else {
        r << QStringLiteral(" Created=08/09/1999, 08:59:15")
          << QStringLiteral(" CreatedByApp=") + Applicazione() + QStringLiteral(" [1.00]")
          << QStringLiteral(" CreatedByDLL=CMBTL6.DLL [6.042]")
          << QStringLiteral(" LastModified=09/09/1999, 10:37:37")
          << QStringLiteral(" LastModifiedByApp=") + Applicazione() + QStringLiteral(" []")
          << QStringLiteral(" LastModifiedByDLL=CMBTL6.DLL [6.042]");
    }
}

// Writes the paper size three times, for the page itself and for P1 and P2, always with the same
// numbers. `altezza` is the long side of the sheet in either orientation.
void Layout(QStringList& r, bool orizzontale, int altezza)
{
    // Landscape swaps the sides: with 296300 the page is 296300 by 210000, in portrait 210000 by
    // 296300.
    const int x = orizzontale ? altezza : 210000;
    const int y = orizzontale ? 210000 : altezza;
    // An empty prefix gives " xSize=", while "P1." gives " P1.xSize=".
    auto pagina = [&](const QString& prefisso) {
        r << QStringLiteral(" %1xSize=%2").arg(prefisso).arg(x)
          << QStringLiteral(" %1ySize=%2").arg(prefisso).arg(y);
    };
    r << QStringLiteral("[Layout]") << QStringLiteral(" P1.Template=")
      << QStringLiteral(" P2.Template=") << QStringLiteral(" xOffset=0")
      << QStringLiteral(" yOffset=0");
    pagina(QString());
    r << QStringLiteral(" P1.xOffset=0") << QStringLiteral(" P1.yOffset=0");
    pagina(QStringLiteral("P1."));
    r << QStringLiteral(" P2.xOffset=0") << QStringLiteral(" P2.yOffset=0");
    pagina(QStringLiteral("P2."));
    r << QStringLiteral(" xGrid=1000") << QStringLiteral(" yGrid=1000")
      << QStringLiteral(" GridShow=FALSE") << QStringLiteral(" GridSnap=FALSE")
      << QStringLiteral(" PhysicalPage=TRUE") << QStringLiteral(" P1.PhysicalPage=TRUE")
      << QStringLiteral(" P2.PhysicalPage=TRUE");
    // Has to agree with the swap of the sides above: 2 goes with the wide page, 1 with the tall
    // one.
    const int o = orizzontale ? 2 : 1;
    r << QStringLiteral(" Orientation=%1").arg(o) << QStringLiteral(" P1.Orientation=%1").arg(o)
      << QStringLiteral(" P2.Orientation=%1").arg(o);
    r << QStringLiteral(" EnhancedExpressions=TRUE")
      << QStringLiteral(" EnhancedOldExpressions=FALSE") << QStringLiteral(" Decimals=2")
      << QStringLiteral(" DefFont={(0,0,0),12,-16,0,0,0,400,0,0,0,0,0,0,0,0,Arial}");
}

// The number is plain on the left and padded to two digits on the right: " Sum3=@Sum03;F;". In the
// simple project the names change from 26 on, as in " Sum26=@Summe26;F;".
void Somme(QStringList& r, bool semplice)
{
    r << QStringLiteral("[UserSection]") << QStringLiteral("[SumVariables]");
    for (int n = 1; n <= 50; ++n)
        r << QStringLiteral(" Sum%1=@%2%3;F;")
                 .arg(n)
                 .arg(semplice && n >= 26 ? QStringLiteral("Summe") : QStringLiteral("Sum"))
                 .arg(n, 2, 10, QLatin1Char('0'));
}

// The identifiers follow the order of the table, from 0. The objects of both projects carry
// LayerID=0, so "Base", which has no condition, must remain the first entry.
void Livelli(QStringList& r)
{
    const struct
    {
        const char* nome;
        const char* condizione;
        const char* colore;
    } livelli[] = {{"Base", "", "(0,0,0)"},
                   {"First Page", "Page() = 1", "(0,128,64)"},
                   {"Following Pages", "Page() <> 1", "(0,0,255)"}};
    int id = 0;
    for (const auto& l : livelli) {
        r << QStringLiteral("[Layer]") << QStringLiteral(" Name=") + QLatin1String(l.nome)
          << QStringLiteral(" Condition=") + QLatin1String(l.condizione)
          << QStringLiteral(" WorkspaceColor=") + QLatin1String(l.colore)
          << QStringLiteral(" Visible=TRUE") << QStringLiteral(" LayerID=%1").arg(id++);
    }
}

// Two runs of fifty names under one numbering: User1 is @User01, User51 starts again at @Utente01
// and User100 is @Utente50.
void Variabili(QStringList& r)
{
    r << QStringLiteral("[UserVariables]");
    for (int n = 1; n <= 50; ++n)
        r << QStringLiteral(" User%1=@User%2").arg(n).arg(n, 2, 10, QLatin1Char('0'));
    for (int n = 51; n <= 100; ++n)
        r << QStringLiteral(" User%1=@Utente%2").arg(n).arg(n - 50, 2, 10, QLatin1Char('0'));
}

// `testo` is an expression, not plain text: a literal needs its own double quotes, while a bare
// word is read as a name. Since kQ does the outer quoting, double quotes inside need no escaping,
// but `testo` must not contain kQ itself.
void OggettoTesto(QStringList& r, const QString& rect, const QString& testo)
{
    r << QStringLiteral("[Object]") << QStringLiteral(" ObjectID=1")
      << QStringLiteral(" ObjectName=Testo") << QStringLiteral(" Identifier=")
      << QStringLiteral(" Rect=") + rect << QStringLiteral(" FgColor=(0,0,0)")
      << QStringLiteral(" BkColor=(255,255,255)") << QStringLiteral(" Locked=FALSE")
      << QStringLiteral(" UserLocked=FALSE") << QStringLiteral(" Condition=")
      << QStringLiteral(" LinkID=3") << QStringLiteral(" LinkToID=0")
      << QStringLiteral(" LinkMode=32") << QStringLiteral(" LinkTest=-15880")
      << QStringLiteral(" LayerID=0") << QStringLiteral(" GroupID=0")
      << QStringLiteral(" bWYSIWYGDialog=TRUE") << QStringLiteral(" bPageWrap=FALSE")
      << QStringLiteral(" [Lines]") << QStringLiteral("  {")
      << QStringLiteral("  ,OptimSpaces=TRUE,Text=") + kQ + testo + kQ << QStringLiteral("  }");
}

// Ends a column list whose "  {" the caller has already written; the last line here is the
// matching brace. An empty `condizione` leaves LCondition blank. The number of frames comes from
// the caller and is not derived from the columns written.
void ChiusuraElenco(QStringList& r, int cornici, const QString& condizione)
{
    for (int k = 0; k < cornici; ++k)
        r << QStringLiteral("  Frame%1=,Show=TRUE,Width=0,SpaceOut=0").arg(k);
    r << QStringLiteral("  LFont=default") << QStringLiteral("  LCondition=") + condizione
      << QStringLiteral("  IgnoreEmpty=1") << QStringLiteral("  }");
}

} // namespace

// Only ASCII letters count, so "Importo_1" is kept, while "Data nascita" in position 3 becomes
// "Campo3", as does a name with an accented letter there. The project's expressions and the
// print's data must both use this result, or the expressions would refer to unknown names.
QString NomeReportCampo(const QString& nome, int posizione)
{
    static const QRegularExpression identificatore(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identificatore.match(nome).hasMatch() ? nome : QStringLiteral("Campo%1").arg(posizione);
}

// A width of 2 or less, zero included, takes a fixed 20000. From 3 up it is 2000 per character: 3
// gives 6000 and 10 gives 20000.
int LarghezzaColonna(const CampoStampa& c)
{
    return c.larghezza <= 2 ? 20000 : c.larghezza * 2000;
}

// These are the inner widths of the list's Rect in RigheLstAvanzato: 269400 - 11600 in landscape
// and 193600 - 11600 in portrait. Change them together.
int LimiteLarghezza(bool orizzontale)
{
    return orizzontale ? 257800 : 182000;
}

bool CampoTotalizzabile(const CampoStampa& c)
{
    return c.totaleAllaFine && TipoNumerico(c.tipo);
}

// Only index 1 of the one-record view can be narrowed. Callers must take widths from here rather
// than from LarghezzaColonna, so that the sums and the written columns agree.
int LarghezzaInElenco(const OpzioniProgetto& o, int indice)
{
    const int w = LarghezzaColonna(o.campi.at(indice));
    if (!o.unRecord || indice != 1)
        return w;
    int prima = 0;
    for (int k = 0; k < indice; ++k)
        if (o.campi.at(k).visibile)
            prima += LarghezzaColonna(o.campi.at(k));
    // Whole millimetres, and the running sum stays below the limit.
    const int resta = (LimiteLarghezza(o.orizzontale) - prima - 1) / 1000 * 1000;
    // In portrait, with a name column of 60000, the rest is 121999 cut to 121000. A value column
    // of 200000 becomes 121000 and the sum is 181000. Without the 1 taken off it would be 122000,
    // the sum would equal the limit and the column would be dropped. With less than 20000 left the
    // width is not touched.
    return resta >= 20000 ? std::min(w, resta) : w;
}

QStringList CampiFuoriPagina(const OpzioniProgetto& o)
{
    QStringList fuori;
    int somma = 0;
    const int limite = LimiteLarghezza(o.orizzontale);
    for (int k = 0; k < o.campi.size(); ++k) {
        if (!o.campi[k].visibile)
            continue;
        // The sum also grows with a column that does not fit, so the later shown ones are out as
        // well. In portrait, of ten columns of 20000 the ninth ends at 180000 and fits, the tenth
        // reaches 200000 and does not. Reaching the limit exactly counts as not fitting.
        somma += LarghezzaInElenco(o, k);
        if (somma >= limite)
            fuori << o.campi[k].nome;
    }
    return fuori;
}

QString AvvisoCampiFuoriPagina(const OpzioniProgetto& o)
{
    const QStringList fuori = CampiFuoriPagina(o);
    if (fuori.isEmpty())
        return {};
    QString avviso =
        QStringLiteral("Le colonne seguenti non entrano nella larghezza della pagina e "
                       "non sono stampate: ") +
        fuori.join(QStringLiteral(", ")) + u'.';
    // Lost totals are mentioned in a second line of the message, and just for fields that
    // CampoTotalizzabile accepts: a total asked on a text field is not reported.
    QStringList totali;
    for (const CampoStampa& c : o.campi)
        if (CampoTotalizzabile(c) && fuori.contains(c.nome))
            totali << c.nome;
    if (!totali.isEmpty())
        avviso += QStringLiteral("\nNon è stampato neppure il totale richiesto per: ") +
                  totali.join(QStringLiteral(", ")) + u'.';
    return avviso;
}

namespace {

// The visible columns among `indici` that the page holds, each with its width in the list: a
// column with which the running sum of the widths reaches the limit is left out.
QList<std::pair<int, int>> ColonneNellaPagina(const OpzioniProgetto& o, const QList<int>& indici)
{
    QList<std::pair<int, int>> colonne;
    const int limite = LimiteLarghezza(o.orizzontale);
    int somma = 0;
    for (const int k : indici) {
        if (!o.campi.at(k).visibile)
            continue;
        const int w = LarghezzaInElenco(o, k);
        // Added before the test and never taken back, as in CampiFuoriPagina: a narrow column
        // after one that does not fit cannot slip into the space left.
        somma += w;
        if (somma < limite)
            colonne.append({k, w});
    }
    return colonne;
}

} // namespace

// Picks the number mask from the field type, the grouping type and, for BCD, the scale. An
// ungrouped BCD field "Importo" with 3 decimals gives Fstr$(Importo,"---,---,---,--&.###",1).
QString FormattazioneCampoReportLSTAvanzato(const CampoStampa& c, const QString& tipo)
{
    // Built on the report name, since the result is an expression. A kind other than "TOTALI" is
    // treated as a detail value.
    const QString n = tipo == u"TOTALI" ? QStringLiteral("Totale.") + c.nomeReport : c.nomeReport;
    auto maschera = [&](const QString& m) {
        return QStringLiteral("Fstr$(%1,\"%2\",1)").arg(n, m);
    };
    const QString decimali2 = QStringLiteral("---,---,---,--&.##");
    const QString intero = QStringLiteral("---,---,---,---");
    // A grouping type above 2 prints as type 1: two decimals.
    const int g = c.tipoRaggruppamento;
    // In the masked types, grouping 0 keeps the field's own format, 2 takes the mask without
    // decimals and other values the one with two. Types outside these cases print the bare name
    // whatever their grouping.
    switch (c.tipo) {
    case TipoFloat:
        if (g == 0)
            return maschera(QStringLiteral("---,---,---,--&.######"));
        return maschera(g == 2 ? intero : decimali2);
    case TipoBCD:
        // A scale outside 1 to 6, 0 included, falls back to the mask with two places.
        if (g == 0)
            return c.decimali >= 1 && c.decimali <= 6
                       ? maschera(QStringLiteral("---,---,---,--&.") + QString(c.decimali, u'#'))
                       : maschera(decimali2);
        return maschera(g == 2 ? intero : decimali2);
    case TipoIntero:
    case TipoValuta:
    case TipoIntero16:
        // Ungrouped integers and currency values go out as the bare name, without a mask.
        if (g == 0)
            return n;
        return maschera(g == 2 ? intero : decimali2);
    default:
        return n;
    }
}

// Puts the sections together in a fixed order: description, layout, sums and layers, then the list
// object with its nested column lists, the text objects and finally the variables. Each nested
// list opens a brace that must be closed before the next begins.
QStringList RigheLstAvanzato(const OpzioniProgetto& o)
{
    QStringList r;
    Descrizione(r, false);
    Layout(r, o.orizzontale, 296300);
    Somme(r, false);
    Livelli(r);
    // The horizontal edges of Rect fix the value of LimiteLarghezza. The list's Font entry uses
    // the chosen weight; the totals columns carry a font of their own.
    r << QStringLiteral("[Object]") << QStringLiteral(" ObjectID=6")
      << QStringLiteral(" ObjectName=Elenco") << QStringLiteral(" Identifier=")
      << (o.orizzontale ? QStringLiteral(" Rect=(11600,27400,269400,193600)")
                        : QStringLiteral(" Rect=(11600,27400,193600,269400)"))
      << QStringLiteral(" FgColor=(0,0,0)") << QStringLiteral(" BkColor=(255,255,128)")
      << QStringLiteral(" Locked=FALSE") << QStringLiteral(" UserLocked=FALSE")
      << QStringLiteral(" Condition=") << QStringLiteral(" LinkID=4")
      << QStringLiteral(" LinkToID=0") << QStringLiteral(" LinkMode=32")
      << QStringLiteral(" LinkTest=-1948") << QStringLiteral(" LayerID=0")
      << QStringLiteral(" GroupID=0") << Font(o.carattere, false)
      << QStringLiteral(" bFooterOnBottom=FALSE") << QStringLiteral(" bFillBottom=FALSE")
      << QStringLiteral(" bTransparent=TRUE") << QStringLiteral(" [ColumnsX]")
      << QStringLiteral("  {") << QStringLiteral("  bStripes=FALSE")
      << QStringLiteral("  StripesRaster=2") << QStringLiteral("  StripesRasterColor=(255,255,0)")
      << QStringLiteral("  bWrapAllowed=FALSE") << QStringLiteral("  }");

    QList<int> tutte(o.campi.size());
    // Fills in 0, 1, 2 and so on, so the detail and totals lists walk the table in field order.
    std::iota(tutte.begin(), tutte.end(), 0);
    const int cornici = static_cast<int>(o.colonneGriglia.size());
    bool totali = false;
    for (const CampoStampa& c : o.campi)
        totali = totali || (c.visibile && c.totaleAllaFine);

    r << QStringLiteral(" [Columns]") << QStringLiteral("  {");
    for (const auto& [k, w] : ColonneNellaPagina(o, tutte)) {
        const CampoStampa& c = o.campi[k];
        // Memos printed in full, and the one-record view's values, narrowed to the page,
        // run over as many lines as they need.
        const bool adatta = (o.memoEstesi && (c.tipo == TipoMemo || c.tipo == TipoBlob)) ||
                            w < LarghezzaColonna(c);
        // A width below LarghezzaColonna can only come from the narrowing in LarghezzaInElenco,
        // which is how the one-record value column is recognised for Fit=1. The plus signs bind
        // before <<, so all the pieces form a single line of the project.
        r << QStringLiteral("  ,Width=%1").arg(w) + Allineamento(c) +
                 (adatta ? QStringLiteral(",Separator=TRUE,Fit=1,SepWidth=0,Expression=TRUE")
                         : QStringLiteral(",Separator=TRUE,SepWidth=0,Expression=TRUE")) +
                 kSpazio + kQ +
                 FormattazioneCampoReportLSTAvanzato(c, QStringLiteral("DETTAGLI")) + kQ;
    }
    // The condition ties this list to the records whose TipoRiga is 'DETTAGLI'; the totals list
    // below has the same structure for 'TOTALI'.
    ChiusuraElenco(r, cornici, QStringLiteral("TipoRiga='DETTAGLI'"));

    if (!o.unRecord) {
        r << QStringLiteral(" [Columns1]") << QStringLiteral("  {");
        // Same indexes and widths as the detail list, so each total stands under its own column.
        for (const auto& [k, w] : ColonneNellaPagina(o, tutte)) {
            const CampoStampa& c = o.campi[k];
            // A column without a total still gets an entry, printing one blank. Leaving it out
            // would shift the totals after it to the left.
            const QString testo =
                totali && c.totaleAllaFine
                    ? FormattazioneCampoReportLSTAvanzato(c, QStringLiteral("TOTALI"))
                    : QStringLiteral("\" \"");
            r << QStringLiteral("  ,Width=%1").arg(w) + Allineamento(c) +
                     QStringLiteral(",Separator=TRUE,SepWidth=0,Expression=TRUE,") +
                     Font(o.carattere, true) + kSpazio + kQ + testo + kQ;
        }
        ChiusuraElenco(r, cornici, QStringLiteral("TipoRiga='TOTALI'"));
    }

    r << QStringLiteral(" [HeaderColumns]") << QStringLiteral("  {");
    // A hidden column has no column in the list: its header neither.
    for (const auto& [k, w] : ColonneNellaPagina(o, o.colonneGriglia)) {
        const CampoStampa& c = o.campi.at(k);
        // The heading is a literal between double quotes, so a double quote in the field name
        // would end it early and is turned into an apostrophe. The answer's own name is used here,
        // not the report name, because it is shown and not evaluated.
        r << QStringLiteral("  ,Width=%1").arg(w) +
                 QStringLiteral(",Separator=TRUE,SepWidth=0,Expression=TRUE") + kSpazio + kQ +
                 u'"' + QString(c.nome).replace(u'"', u'\'') + u'"' + kQ;
    }
    for (int k = 0; k < cornici; ++k)
        if (o.campi.at(o.colonneGriglia.at(k)).visibile)
            r << QStringLiteral("  Frame%1=,Show=TRUE,Width=0,SpaceOut=0").arg(k);
    r << QStringLiteral("  LFont=default") << QStringLiteral("  LCondition=")
      << QStringLiteral("  IgnoreEmpty=1") << QStringLiteral("  }");
    r << QStringLiteral(" [GroupColumnsX]") << QStringLiteral("  {")
      << QStringLiteral("  DataLineMustFollow=TRUE") << QStringLiteral("  }");

    // The number sits under the list: its top edge is 276700 against the list's bottom at 269400
    // in portrait, and 196700 against 193600 in landscape.
    if (o.numeraPagine)
        OggettoTesto(r,
                     o.orizzontale ? QStringLiteral("(242500,196700,269400,204100)")
                                   : QStringLiteral("(161600,276700,188500,284100)"),
                     QStringLiteral("\"Pagina n° \"+str$(Page(),2,0)"));
    // Titolo and Note are passed without double quotes, as names whose values come with the print.
    // Both end above the list, which starts at 27400.
    OggettoTesto(r, QStringLiteral("(12200,7900,194400,13400)"), QStringLiteral("Titolo"));
    OggettoTesto(r, QStringLiteral("(12200,17000,194400,25400)"), QStringLiteral("Note"));
    Variabili(r);
    return r;
}

// The page is portrait whatever the table's options say, and the list has one column printing
// Descrizione, with no totals or header list.
QStringList RigheLstStandard(const CarattereStampa& carattere)
{
    QStringList r;
    Descrizione(r, true);
    Layout(r, false, 296900);
    Somme(r, true);
    Livelli(r);
    // The left and right edges, 12000 and 196700, are repeated in PuntiNellaRiga; moving them here
    // means changing them there.
    r << QStringLiteral("[Object]") << QStringLiteral(" ObjectID=6")
      << QStringLiteral(" ObjectName=Elenco") << QStringLiteral(" Identifier=")
      << QStringLiteral(" Rect=(12000,6000,196700,276700)")
      << QStringLiteral(" FgColor=(255,255,255)") << QStringLiteral(" BkColor=(255,255,255)")
      << QStringLiteral(" Locked=FALSE") << QStringLiteral(" UserLocked=FALSE")
      << QStringLiteral(" Condition=") << QStringLiteral(" LinkID=14")
      << QStringLiteral(" LinkToID=0") << QStringLiteral(" LinkMode=32")
      << QStringLiteral(" LinkTest=-26860") << QStringLiteral(" LayerID=0")
      << QStringLiteral(" GroupID=0") << Font(carattere, false)
      << QStringLiteral(" bFooterOnBottom=FALSE") << QStringLiteral(" bFillBottom=FALSE")
      << QStringLiteral(" bTransparent=TRUE") << QStringLiteral(" [ColumnsX]")
      << QStringLiteral("  {") << QStringLiteral("  bStripes=FALSE")
      << QStringLiteral("  StripesRaster=1")
      << QStringLiteral("  StripesRasterColor=(192,192,192)")
      << QStringLiteral("  bWrapAllowed=FALSE") << QStringLiteral("  }");
    r << QStringLiteral(" [Columns]") << QStringLiteral("  {")
      << QStringLiteral("  ,Width=269000,Separator=TRUE,SepWidth=0,Expression=TRUE") + kSpazio +
             kQ + QStringLiteral("Descrizione") + kQ;
    ChiusuraElenco(r, 4, QString());
    r << QStringLiteral(" [GroupColumnsX]") << QStringLiteral("  {")
      << QStringLiteral("  DataLineMustFollow=TRUE") << QStringLiteral("  }");
    Variabili(r);
    return r;
}

// Measures the widest line once at 100 points and scales down in proportion, instead of trying one
// size after another. If that line is 100000 units long at 1200 per inch, a point takes about
// 21.17 mm of width; 183.5 * 0.97 / 21.17 is about 8.4, so the answer is 8 when the chosen size is
// at least that.
int PuntiNellaRiga(const CarattereStampa& carattere, const QStringList& righe)
{
    // The list's inner width: its rectangle less the cell's margins, with a little room for
    // the printer's own rounding of glyph widths.
    constexpr double kLarghezzaMm = (196700 - 12000) / 1000.0 - 1.2;
    constexpr double kMargine = 0.97;
    constexpr int kRisoluzione = 1200;
    // The PDF writer is there for its font metrics at a known resolution, independent of the
    // screen; nothing is drawn on it. The buffer is declared first so that it outlives the writer
    // using it.
    QBuffer nulla;
    nulla.open(QIODevice::WriteOnly);
    QPdfWriter dispositivo(&nulla);
    dispositivo.setResolution(kRisoluzione);
    QFont f(carattere.nome);
    // A large size keeps the rounding of glyph widths small in proportion. Bold and italic are set
    // because they change the widths.
    f.setPointSizeF(100);
    f.setBold(carattere.grassetto);
    f.setItalic(carattere.corsivo);
    const QFontMetricsF m(f, &dispositivo);
    double massima = 0;
    for (const QString& r : righe)
        massima = std::max(massima, m.horizontalAdvance(r));
    // With no lines, or lines without width, there is nothing to fit: the chosen size is returned
    // and the division below by a zero width is avoided.
    if (massima <= 0)
        return carattere.punti;
    const double mmPerPunto = massima / kRisoluzione * 25.4 / 100;
    // The cast rounds down, since rounding up could push the widest line past the edge.
    const int punti = static_cast<int>(kLarghezzaMm * kMargine / mmPerPunto);
    // The inner max keeps the upper bound from falling below 1, which std::clamp does not allow; a
    // chosen size of 0 therefore gives 1.
    return std::clamp(punti, 1, std::max(1, carattere.punti));
}

// Builds the whole text in memory before the file is touched. Failures reach the caller as
// exceptions carrying a message for the user.
void ScriviProgettoLst(const QString& file, const QStringList& righe)
{
    const QString cartella = QFileInfo(file).absolutePath();
    // mkdir makes just the last folder of the path, so a missing parent ends in the exception. The
    // isDir test comes first because mkdir may report failure for a folder that already exists.
    if (!QFileInfo(cartella).isDir() && !QDir().mkdir(cartella))
        throw core::ErroreUtente(QStringLiteral("Impossibile creare la cartella \"%1\".")
                                     .arg(QDir::toNativeSeparators(cartella)));
    QByteArray testo;
    // Each line gets its CR LF here, the last one too, so the lines passed in must not carry their
    // own. Encoding turns kQ into the single byte 168 that the project declares.
    for (const QString& r : righe)
        testo += os::encodeWindows1252(r) + "\r\n";
    QString motivo;
    if (!os::writeAtomically(file, testo, &motivo))
        throw core::ErroreUtente(QStringLiteral("Impossibile scrivere il report \"%1\".")
                                     .arg(QDir::toNativeSeparators(file)));
}

} // namespace query
