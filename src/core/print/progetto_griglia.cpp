/*
 * Builds the text of a list project from a grid's columns and print options. TestoProgettoGriglia
 * first asks LarghezzeStampate which columns fit and how wide they print, then writes the sections
 * in order through a Righe, which collects the lines and encodes them at the end. Column widths
 * are reckoned in whole millimetres and written in thousandths, the measure of the page and of the
 * objects as well. Orientation selects the page size, the positions and the printable width
 * together, so these figures have to change together.
 */
#include "core/print/progetto_griglia.h"

#include "platform/os/codepage.h"

#include <QStringList>

#include <cmath>

namespace core {

namespace {

constexpr double kPixelPerMillimetro = 3.7795;

// An exact comparison, case included: "verticale" or an empty text gives landscape.
bool Verticale(const QString& orientamento)
{
    return orientamento == u"VERTICALE";
}

// The lines of the project, ended by CR LF when joined.
class Righe
{
public:
    Righe& operator<<(const QString& riga)
    {
        righe_ << riga;
        return *this;
    }
    // A key of a top-level section.
    void Chiave(const QString& chiave, const QString& valore)
    {
        righe_ << QLatin1Char(' ') + chiave + QLatin1Char('=') + valore;
    }
    void Chiave(const QString& chiave, int valore) { Chiave(chiave, QString::number(valore)); }
    // A line inside the table object, indented by tabs.
    void Tab(int livello, const QString& riga) { righe_ << QString(livello, u'\t') + riga; }

    // The join puts CR LF only between lines, so the one that ends the last line is added here.
    QByteArray Testo() const
    {
        return os::encodeWindows1252(righe_.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }

private:
    QStringList righe_;
};

QString Virgolette(const QString& s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

struct Cella
{
    int larghezza; // mm
    bool aCapo;
    int allineamento;
    QString testo;
};

// Writes one table row, used for both the data and the titles. Columns= and the [Column] blocks
// come from the same list, so the count announced matches the blocks that follow. A width of 26 mm
// is written as Width=26000.
void Colonne(Righe& r, int dimensioneFont, const QList<Cella>& celle)
{
    r.Tab(2, QStringLiteral("[Line]"));
    r.Tab(2, QStringLiteral("Columns=%1").arg(celle.size()));
    r.Tab(2, QStringLiteral("{"));
    for (const Cella& c : celle) {
        r.Tab(3, QStringLiteral("[Column]"));
        r.Tab(3, QStringLiteral("Width=%1").arg(c.larghezza * 1000));
        r.Tab(3, QStringLiteral("Height=10000"));
        r.Tab(3, QStringLiteral("FrameLeft=1"));
        r.Tab(3, QStringLiteral("FrameTop=1"));
        r.Tab(3, QStringLiteral("FrameRight=1"));
        r.Tab(3, QStringLiteral("FrameBottom=1"));
        r.Tab(3, QStringLiteral("BackgroundColor=RGB(224,224,224)"));
        r.Tab(3, QStringLiteral("BackgroundFilled=0"));
        r.Tab(3, QStringLiteral("LineWrap=%1").arg(c.aCapo ? 1 : 0));
        r.Tab(3, QStringLiteral("Font=Arial"));
        r.Tab(3, QStringLiteral("Size=%1").arg(dimensioneFont));
        r.Tab(3, QStringLiteral("Align=%1").arg(c.allineamento));
        r.Tab(3, QStringLiteral("Text=") + c.testo);
    }
    r.Tab(2, QStringLiteral("}"));
}

// The size is fixed at 12: DimensioneFont governs the table's cells only.
void RigaTesto(Righe& r, int allineamento, bool aCapo, const QString& testo)
{
    r << QStringLiteral(" [Line]");
    r.Chiave(QStringLiteral("Font"), QStringLiteral("Arial"));
    r.Chiave(QStringLiteral("Size"), 12);
    r.Chiave(QStringLiteral("Align"), allineamento);
    r.Chiave(QStringLiteral("LineWrap"), aCapo ? 1 : 0);
    r.Chiave(QStringLiteral("Text"), testo);
}

// Opens an object without closing it: the caller goes on with the keys of its own kind, if it has
// some, and then the block in braces. Measures are in thousandths of a millimetre, and
// `condizione` is written as a key, so an object with False is still in the project.
void Oggetto(Righe& r, int id, const QString& nome, int link, int sinistra, int alto,
             int larghezza, int altezza, int linkTest, bool condizione)
{
    r << QStringLiteral("[Object]");
    r.Chiave(QStringLiteral("ObjectID"), id);
    r.Chiave(QStringLiteral("ObjectName"), nome);
    r.Chiave(QStringLiteral("LinkID"), link);
    r.Chiave(QStringLiteral("Left"), sinistra);
    r.Chiave(QStringLiteral("Top"), alto);
    r.Chiave(QStringLiteral("Width"), larghezza);
    r.Chiave(QStringLiteral("Height"), altezza);
    r.Chiave(QStringLiteral("LinkTest"), linkTest);
    r.Chiave(QStringLiteral("Condition"),
             condizione ? QStringLiteral("True") : QStringLiteral("False"));
}

} // namespace

int LarghezzaStampabile(const QString& orientamento)
{
    return Verticale(orientamento) ? 195 : 282;
}

// For example 100 pixels / 3.7795 = 26.46, which gives 26 mm.
int PixelInMillimetri(int pixel)
{
    // The default rounding mode rounds a half to the even neighbour.
    return static_cast<int>(std::nearbyint(pixel / kPixelPerMillimetro));
}

// Portrait example with three columns of 300 pixels, 79 mm each: two take 158 of the 195 mm and
// the third would reach 237. Unforced, the result is 79, 79; forced, the third is kept and cut to
// 195 - 158 = 37.
QList<int> LarghezzeStampate(const QList<int>& pixel, const QString& orientamento,
                             bool forzaUltimaColonna)
{
    const int pagina = LarghezzaStampabile(orientamento);
    QList<int> mm;
    int usato = 0;
    // Tells an empty result caused by a column too wide from one caused by having no columns: only
    // the first gets a substitute width.
    bool fuori = false;
    for (int p : pixel) {
        const int w = PixelInMillimetri(p);
        // A column that ends exactly at the page's edge still fits. The first that does not ends
        // the loop, even if a narrower one follows, so the result matches the leading columns
        // index by index.
        if (usato + w <= pagina) {
            mm << w;
            usato += w;
            continue;
        }
        fuori = true;
        if (forzaUltimaColonna)
            mm << w;
        break;
    }
    // This also widens a last column that did fit: two of 26 mm in portrait become 26 and 169.
    if (forzaUltimaColonna && !mm.isEmpty()) {
        int prima = 0;
        for (qsizetype k = 0; k + 1 < mm.size(); ++k)
            prima += mm[k];
        mm.last() = pagina - prima; // the last column fills the page
    } else if (mm.isEmpty() && fuori) {
        // A first column wider than the page would leave a table with no columns at all.
        mm << pagina;
    }
    return mm;
}

QByteArray TestoProgettoGriglia(const TOpzioniProgettoGriglia& o,
                                const QList<TColonnaStampaGriglia>& colonne)
{
    const bool verticale = Verticale(o.Orientamento);
    QList<int> pixel;
    for (const TColonnaStampaGriglia& c : colonne)
        pixel << c.Larghezza;
    const QList<int> larghezze = LarghezzeStampate(pixel, o.Orientamento, o.ForzaUltimaColonna);
    // Counts the columns that print, which may be fewer than `colonne`; k == n - 1 below is
    // therefore the last printed one, and colonne[k] is the column larghezze[k] belongs to.
    const qsizetype n = larghezze.size();
    // The last column of a forced fit is cut rather than wrapped.
    const auto aCapo = [&](qsizetype k) {
        return !(o.TroncaTesti || (o.ForzaUltimaColonna && k == n - 1));
    };

    Righe r;
    r << QStringLiteral("[List description]");
    r.Chiave(QStringLiteral("FileVersion"), 6);
    r.Chiave(QStringLiteral("Units"), QStringLiteral("SCM-Units"));
    r.Chiave(QStringLiteral("LCID"), 16);
    r.Chiave(QStringLiteral("Project"), QStringLiteral("List"));
    r << QStringLiteral("[Description]");
    r.Chiave(QStringLiteral("Text"), QStringLiteral("Stampa griglia"));
    r << QStringLiteral("[Layout]");
    r.Chiave(QStringLiteral("xSize"), verticale ? 210000 : 296900);
    r.Chiave(QStringLiteral("ySize"), verticale ? 296900 : 210000);
    r.Chiave(QStringLiteral("PaperFormat"), 9);
    r.Chiave(QStringLiteral("Orientation"), verticale ? 1 : 2);
    r.Chiave(QStringLiteral("Copies"), 1);
    r.Chiave(QStringLiteral("GridX"), 1000);
    r.Chiave(QStringLiteral("GridY"), 1000);
    r.Chiave(QStringLiteral("SnapToGrid"), 0);

    // The table has to hold the widths computed above: 195 mm is exactly 195000 in portrait, and
    // 282 mm is 282000 of the 282600 in landscape.
    Oggetto(r, 6, QStringLiteral("Table"), 3, 7300, 21200, verticale ? 195000 : 282600,
            verticale ? 257600 : 173200, verticale ? -27934 : -17025, true);
    r.Chiave(QStringLiteral("Frame"), 0);
    r.Chiave(QStringLiteral("ZebraPattern"), 0);
    r << QStringLiteral("{");
    QList<Cella> dati;
    QList<Cella> titoli;
    for (qsizetype k = 0; k < n; ++k) {
        const int w = larghezze[k];
        // The data row carries the bare field name and the title row a quoted text. Both take the
        // same width and wrapping, so each title stands over its data.
        dati << Cella{w, aCapo(k), 0, colonne[k].NomeCampo};
        titoli << Cella{w, aCapo(k), verticale ? 1 : 0, Virgolette(colonne[k].NomeColonna)};
    }
    r.Tab(1, QStringLiteral("[Body]"));
    r.Tab(1, QStringLiteral("{"));
    Colonne(r, o.DimensioneFont, dati);
    r.Tab(1, QStringLiteral("}"));
    r.Tab(1, QStringLiteral("[Header]"));
    r.Tab(1, QStringLiteral("{"));
    Colonne(r, o.DimensioneFont, titoli);
    r.Tab(1, QStringLiteral("}"));
    for (const char* vuota : {"[Footer]", "[Group]"}) {
        r.Tab(1, QLatin1String(vuota));
        r.Tab(1, QStringLiteral("{"));
        r.Tab(1, QStringLiteral("}"));
    }
    r << QStringLiteral("}");

    Oggetto(r, 1, QStringLiteral("Text"), 5, 7400, 7700, verticale ? 194900 : 282500, 10400,
            verticale ? -13081 : -21085, true);
    r << QStringLiteral("{");
    // Both heading lines are written even when empty, and they wrap unless TroncaTesti is set;
    // forcing the last column does not affect them.
    RigaTesto(r, o.AllineamentoIntestazione, !o.TroncaTesti, Virgolette(o.Intestazione1));
    RigaTesto(r, o.AllineamentoIntestazione, !o.TroncaTesti, Virgolette(o.Intestazione2));
    r << QStringLiteral("}");

    // Written whether or not pages are numbered: NumeraPagine only sets its Condition.
    Oggetto(r, 1, QStringLiteral("Text"), 16, verticale ? 125300 : 213300,
            verticale ? 282500 : 197500, 76500, 6000, verticale ? -29119 : -19101, o.NumeraPagine);
    r << QStringLiteral("{");
    // An expression that brings its own quotes round the fixed words. Passed through Virgolette,
    // the page functions would end up inside a quoted text.
    RigaTesto(r, 2, true, QStringLiteral("\"Pag. \"+Page$()+\" di \"+TotalPages$()"));
    r << QStringLiteral("}");

    r << QStringLiteral("[UserVariables]");
    r << QStringLiteral("[Parameters]");
    r << QStringLiteral("{");
    r << QStringLiteral("}");
    return r.Testo();
}

} // namespace core
