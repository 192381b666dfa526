/*
 * Splits the rows of the documents into pages measured on a given device, then paints those pages.
 * Impagina records for a page its range of rows and any cut inside the first or last one; Disegna
 * replays that record with the same height functions, so measuring and drawing must stay in step.
 * Lengths are millimetres in the layout and become device pixels through mm_. Impagina sets the
 * device, the scale, the font cache and the page list that the other methods read, so it has to
 * run first; Stampa does both steps and carries progress and cancelling through them.
 */
#include "siblings/wumo/impaginazione.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>
#include <QTextOption>

#include <map>
#include <memory>
#include <tuple>

namespace wumo {

namespace {

constexpr double kMargineX = 0.6; // mm between a cell's frame and its text
constexpr double kMargineY = 0.3;
constexpr double kBordo = 0.2; // frame line width, mm
// Rows laid out between two calls of the progress callback, and so also how long a cancel can wait
// during the layout.
constexpr int kPassoAvanzamento = 200;

} // namespace

// A font and its measures on the device.
struct Metrica
{
    QFont font;
    QFontMetricsF fm;
};

// Fonts measured on the device, made once per kind.
class Caratteri
{
public:
    const Metrica& Di(const Carattere& c, QPaintDevice* d)
    {
        // Colour is not part of the key because it does not change the measures; the drawing code
        // sets it on the pen. The reference returned lasts until Impagina replaces the cache.
        const auto chiave = std::make_tuple(c.nome, c.punti, c.grassetto, c.corsivo);
        auto it = cache_.find(chiave);
        if (it == cache_.end()) {
            QFont f(c.nome);
            f.setPointSizeF(c.punti);
            f.setBold(c.grassetto);
            f.setItalic(c.corsivo);
            it = cache_.emplace(chiave, std::make_unique<Metrica>(Metrica{f, QFontMetricsF(f, d)}))
                     .first;
        }
        return *it->second;
    }

private:
    std::map<std::tuple<QString, double, bool, bool>, std::unique_ptr<Metrica>> cache_;
};

namespace {

Qt::Alignment Allinea(Allineamento a)
{
    switch (a) {
    case Allineamento::Centro:
        return Qt::AlignHCenter;
    case Allineamento::Destra:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

QTextOption Opzione(const Testo& t)
{
    QTextOption o(Allinea(t.allineamento) | Qt::AlignTop);
    // A word wider than the cell is broken inside rather than left to run over the edge.
    o.setWrapMode(t.aCapo ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return o;
}

// A text cut at the edge prints on one line.
QString UnaRiga(const QString& s)
{
    if (!s.contains(u'\n') && !s.contains(u'\r'))
        return s;
    QString r = s;
    // The pair goes first, so a CR LF becomes one blank and not two.
    r.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    r.replace(u'\r', u' ');
    r.replace(u'\n', u' ');
    return r;
}

// The last-page tests need the final totale, which Impagina fills in after a document is fully
// split, so they hold at drawing time and not during the layout.
bool Visibile(Condizione c, const Pagina& p)
{
    switch (c) {
    case Condizione::Mai:
        return false;
    case Condizione::PrimaPagina:
        return p.numero == 1;
    case Condizione::UltimaPagina:
        return p.numero == p.totale;
    case Condizione::NonPrimaPagina:
        return p.numero != 1;
    case Condizione::NonUltimaPagina:
        return p.numero != p.totale;
    default:
        return true;
    }
}

} // namespace

Impaginatore::Impaginatore(const Progetto& progetto, const DatiStampa& dati)
    : progetto_(progetto), dati_(dati), caratteri_(std::make_unique<Caratteri>())
{
}

Impaginatore::~Impaginatore() = default;

// With indice at 0 or more a column of that row wins over a variable of the same name; -1 means no
// row, as for headers, footers and free texts. A row shorter than its column list gives an empty
// value and does not fall back to the variable.
QString Impaginatore::Valore(const Testo& t, const Documento& d, int indice,
                             const Pagina& pagina) const
{
    // Every text reaches the page through here, measured and drawn alike. The archive stores
    // the acute accent (U+00B4) where the user typed an apostrophe: the page shows the
    // apostrophe. The data, and the work tables, keep what is stored.
    QString s = t.espressione.Valuta(
        [&](const QString& nome) -> std::optional<QString> {
            if (indice >= 0) {
                const int c = d.righe.Colonna(nome);
                if (c >= 0) {
                    const QStringList& riga = d.righe.righe[indice];
                    return c < riga.size() ? riga[c] : QString();
                }
            }
            return dati_.Variabile(d, nome);
        },
        pagina.numero, pagina.totale);
    s.replace(QChar(0x00B4), QLatin1Char('\''));
    return s;
}

namespace {

// The text set in a width as a layout of lines, each placed at its top (device pixels).
// Answers the height of the lines.
double ImpostaRighe(QTextLayout& l, const QString& s, const Testo& t, double larghezza)
{
    QString testo = s;
    testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // QTextLayout breaks lines at this separator and not at a newline character.
    testo.replace(u'\n', QChar::LineSeparator);
    l.setText(testo);
    l.setTextOption(Opzione(t));
    l.beginLayout();
    double h = 0;
    while (true) {
        QTextLine riga = l.createLine();
        if (!riga.isValid())
            break;
        riga.setLineWidth(larghezza);
        riga.setPosition(QPointF(0, h));
        h += riga.height();
    }
    l.endLayout();
    return h;
}

// Height in device pixels of a text set in a width, wrapping as the text says.
double AltezzaTesto(const QString& s, const Testo& t, const Metrica& m, double larghezza,
                    QPaintDevice* d)
{
    // An empty text still takes one line, so a row of empty cells keeps its height.
    if (!t.aCapo || s.isEmpty())
        return m.fm.height();
    // Shortcut for the common text that fits on one line, which spares building a layout.
    if (!s.contains(u'\n') && m.fm.horizontalAdvance(s) <= larghezza)
        return m.fm.height();
    QTextLayout l(QString(), m.font, d);
    return std::max(ImpostaRighe(l, s, t, larghezza), m.fm.height());
}

} // namespace

// The tallest cell decides the height, in millimetres with the margin above and below. Cells are
// measured with a default Pagina, since the real page numbers are not known until the layout is
// done.
double Impaginatore::AltezzaRiga(const RigaTabella& riga, const Documento& d, int indice) const
{
    Caratteri& cache = *caratteri_;
    double massima = 0;
    const Pagina nessuna;
    for (const Cella& c : riga) {
        const Metrica& m = cache.Di(c.testo.carattere, dispositivo_);
        // The floor of one pixel keeps a cell narrower than its two margins from giving a zero or
        // negative width.
        const double larghezza = std::max(1.0, (c.larghezza - 2 * kMargineX) * mm_);
        const QString s = Valore(c.testo, d, indice, nessuna);
        massima = std::max(massima, AltezzaTesto(s, c.testo, m, larghezza, dispositivo_));
    }
    return massima / mm_ + 2 * kMargineY;
}

double Impaginatore::AltezzaRighe(const QList<RigaTabella>& righe, const Documento& d,
                                  int indice) const
{
    double h = 0;
    for (const RigaTabella& r : righe)
        if (RigaVisibile(r, d, indice))
            h += AltezzaRiga(r, d, indice);
    return h;
}

// Finds how far a row can be printed when it starts at da and has spazio millimetres left; both da
// and the answer count from the top of the whole row. An answer equal to da means that nothing
// more fits. With table lines of 5 and 40 mm, text lines of 4 mm, da 0 and spazio 20, the first
// line fits whole and the text ends at 9.3, 13.3, 17.3 and 21.3, so the cut is 17.3.
double Impaginatore::Taglio(const Documento& d, int indice, double da, double spazio) const
{
    // The cut candidates of one table line: the ends of the text lines of its tallest cell.
    Caratteri& cache = *caratteri_;
    const Pagina nessuna;
    double migliore = da;
    double base = 0;
    const double limite = da + spazio + 1e-6;
    for (const RigaTabella& r : progetto_.tabella->corpo) {
        if (!RigaVisibile(r, d, indice))
            continue;
        const double hl = AltezzaRiga(r, d, indice);
        if (base + hl <= limite) {
            // For table lines already printed before da, the sum stays below da and the maximum
            // leaves the answer unchanged.
            migliore = std::max(migliore, base + hl);
            base += hl;
            continue;
        }
        const Cella* alta = nullptr;
        double massima = -1;
        for (const Cella& c : r) {
            const Metrica& m = cache.Di(c.testo.carattere, dispositivo_);
            const double larghezza = std::max(1.0, (c.larghezza - 2 * kMargineX) * mm_);
            const double hc = AltezzaTesto(Valore(c.testo, d, indice, nessuna), c.testo, m,
                                           larghezza, dispositivo_);
            if (hc > massima) {
                massima = hc;
                alta = &c;
            }
        }
        // A tallest cell that does not wrap offers no inner cut, so the answer stays at the end of
        // the last table line that fitted.
        if (alta && alta->testo.aCapo) {
            const Metrica& m = cache.Di(alta->testo.carattere, dispositivo_);
            QTextLayout l(QString(), m.font, dispositivo_);
            ImpostaRighe(l, Valore(alta->testo, d, indice, nessuna), alta->testo,
                         std::max(1.0, (alta->larghezza - 2 * kMargineX) * mm_));
            for (int k = 0; k < l.lineCount(); ++k) {
                const QTextLine t = l.lineAt(k);
                const double fine = base + kMargineY + (t.y() + t.height()) / mm_;
                if (fine > limite)
                    break;
                if (fine > migliore)
                    migliore = fine;
            }
        }
        // Nothing below a table line that does not fit can be on this page, so the search ends
        // here.
        break;
    }
    return migliore;
}

// No comparison passes. A name found neither in the row nor among the variables is compared as an
// empty text.
bool Impaginatore::Passa(const std::optional<Confronto>& c, const Documento& d, int indice) const
{
    if (!c)
        return true;
    if (indice >= 0) {
        const int k = d.righe.Colonna(c->nome);
        if (k >= 0) {
            const QStringList& riga = d.righe.righe[indice];
            return Soddisfatto(*c, k < riga.size() ? riga[k] : QString());
        }
    }
    return Soddisfatto(*c, dati_.Variabile(d, c->nome).value_or(QString()));
}

// The condition is read from the first cell and governs the whole table line. Measuring, cutting
// and drawing all ask here, so a hidden line takes no space in any of them.
bool Impaginatore::RigaVisibile(const RigaTabella& r, const Documento& d, int indice) const
{
    return r.isEmpty() || Passa(r.first().condizioneRiga, d, indice);
}

bool Impaginatore::Impagina(QPaintDevice& dispositivo, const Avanzamento& avanzamento)
{
    // The pointer is kept for measuring during Disegna, so the device must outlive the drawing
    // that follows.
    dispositivo_ = &dispositivo;
    // Device pixels per millimetre: 600 dpi gives about 23.6. The vertical resolution serves for
    // widths as well.
    mm_ = dispositivo.logicalDpiY() / 25.4;
    caratteri_ = std::make_unique<Caratteri>(); // measured again for this device
    pagine_.clear();
    const int totaleRighe = dati_.NumeroRighe();
    int fatte = 0;
    for (int di = 0; di < dati_.documenti.size(); ++di) {
        const Documento& d = dati_.documenti[di];
        const qsizetype inizio = pagine_.size();
        Pagina p;
        p.documento = di;
        const std::optional<OggettoTabella>& t = progetto_.tabella;
        // Without a table body the document gets a single page, whatever rows it has.
        if (!t || t->corpo.isEmpty()) {
            p.piede = true;
            pagine_ << p;
        } else {
            const double spazio = t->area.height();
            // The table header is drawn again on the pages that follow, so its height is taken off
            // at the start of each page.
            const double testata = AltezzaRighe(t->intestazione, d, -1);
            double usato = testata;
            const int righe = d.righe.righe.size();
            for (int i = 0; i < righe; ++i) {
                const double h = AltezzaRighe(t->corpo, d, i);
                // A row flows when it could not fit even on a page of its own below the header; a
                // shorter one moves whole to the next page.
                const bool fluisce = t->righeFluenti && h > spazio - testata;
                if (usato + h > spazio && p.righe > 0 && !fluisce) {
                    pagine_ << p;
                    // The new page starts at row i with no rows yet; its total of 1 is a
                    // placeholder until the document ends.
                    p = Pagina{di, p.numero + 1, 1, i, 0, false};
                    usato = testata;
                }
                if (fluisce) {
                    // Starts where the page has room and goes on over the next pages, cut
                    // between text lines; every page takes at least a line, or what fits.
                    double da = 0;
                    // With a table 100 mm high, a 10 mm header and a 250 mm row starting at 70,
                    // the room is 30 and the cut may fall at 28. The next pages have 90 mm each
                    // and may cut at 116 and 204; the last 46 mm leave usato at 56, where the next
                    // row starts.
                    while (true) {
                        const double room = spazio - usato;
                        double a = Taglio(d, i, da, room);
                        // No text line fits, but the page already holds earlier rows: it is closed
                        // and the same part is tried again on a fresh page.
                        if (a <= da && p.righe > 0 && p.primaRiga + p.righe - 1 < i) {
                            pagine_ << p;
                            p = Pagina{di, p.numero + 1, 1, i, 0, false};
                            p.daPrima = da;
                            usato = testata;
                            continue;
                        }
                        // On a page with no earlier row, a part with no usable cut takes the room
                        // there is, or the whole rest when there is none. This makes da advance,
                        // and without it the loop would not end.
                        if (a <= da)
                            a = room > 0 ? da + room : h;
                        // A continuation page is created with this row already counted, so the row
                        // is added just where it begins.
                        if (p.primaRiga + p.righe - 1 < i || p.righe == 0)
                            ++p.righe;
                        // The small tolerance absorbs rounding in the summed heights, which could
                        // otherwise leave a sliver for one more page.
                        if (a >= h - 1e-6) {
                            usato += h - da;
                            break;
                        }
                        // The same cut ends this page and starts the next one, so no text line is
                        // lost or printed twice.
                        p.finoUltima = a;
                        pagine_ << p;
                        p = Pagina{di, p.numero + 1, 1, i, 1, false};
                        p.daPrima = a;
                        usato = testata;
                        da = a;
                    }
                    // Layout counts as the first half of the progress, hence the doubled total;
                    // Stampa reports the second half.
                    if (avanzamento && ++fatte % kPassoAvanzamento == 0 &&
                        !avanzamento(fatte, totaleRighe * 2))
                        return false;
                    continue;
                }
                if (p.righe == 0 && usato + h > spazio) {
                    // A row taller than the page: what fits is printed, the rest is cut.
                    p.righe = 1;
                    pagine_ << p;
                    p = Pagina{di, p.numero + 1, 1, i + 1, 0, false};
                    usato = testata;
                    continue;
                }
                usato += h;
                ++p.righe;
                if (avanzamento && ++fatte % kPassoAvanzamento == 0 &&
                    !avanzamento(fatte, totaleRighe * 2))
                    return false;
            }
            // A footer that does not fit under the last rows moves to a page of its own. That page
            // starts past the last row with a count of zero, so Disegna draws no row on it.
            const double piede = AltezzaRighe(t->piede, d, -1);
            if (p.righe > 0 && usato + piede > spazio && !t->piede.isEmpty()) {
                pagine_ << p;
                p = Pagina{di, p.numero + 1, 1, righe, 0, false};
            }
            p.piede = true;
            // The last page of a document whose rows ended exactly at a page break has
            // nothing but the footer: it is kept only when there is a footer to print.
            if (p.righe > 0 || !t->piede.isEmpty() || pagine_.size() == inizio)
                pagine_ << p;
            else
                pagine_.last().piede = true;
        }
        // Totals are counted per document, so a page reads 2 of 3 within its own document even
        // when the job holds several.
        const int totale = static_cast<int>(pagine_.size() - inizio);
        for (qsizetype k = inizio; k < pagine_.size(); ++k)
            pagine_[k].totale = totale;
    }
    return true;
}

// Draws one table line at y and answers the height used, which the caller adds to y; a hidden line
// or one with no room answers 0. The range from da to fino is in millimetres from the top of this
// line, and a negative fino means down to its end.
double Impaginatore::DisegnaRiga(QPainter& p, const RigaTabella& riga, const Documento& d,
                                 int indice, double y, double limite, const Pagina& pagina,
                                 double da, double fino) const
{
    const OggettoTabella& t = *progetto_.tabella;
    if (!RigaVisibile(riga, d, indice))
        return 0;
    const double intera = AltezzaRiga(riga, d, indice);
    // A part of a row that flows over pages: the text lines between da and fino.
    const bool parte = da > 0 || (fino >= 0 && fino < intera);
    const double piena = (fino >= 0 ? std::min(fino, intera) : intera) - da;
    // Whatever passes the bottom of the table is cut here, which is how a row too tall for a page
    // gets trimmed.
    const double h = std::min(piena, limite - y);
    if (h <= 0)
        return 0;
    const bool rigaTagliata = h < piena;
    Caratteri& cache = *caratteri_;
    const double destra = t.area.right();
    double x = t.area.left();
    // One pen for texts and frames: a text ignores its width and takes its font's colour,
    // the frames are black.
    QPen penna(Qt::black);
    penna.setWidthF(kBordo * mm_);
    p.setPen(penna);
    // The pen is set again just when the colour changes, as neighbouring cells often share one.
    const auto colora = [&](const QColor& colore) {
        if (penna.color() != colore) {
            penna.setColor(colore);
            p.setPen(penna);
        }
    };
    for (const Cella& c : riga) {
        if (x >= destra)
            break;
        const double w = std::min(c.larghezza, destra - x); // never past the table's edge
        const QRectF cella(x * mm_, y * mm_, w * mm_, h * mm_);
        if (c.sfondo)
            p.fillRect(cella, *c.sfondo);
        const Metrica& m = cache.Di(c.testo.carattere, dispositivo_);
        QString s = Valore(c.testo, d, indice, pagina);
        if (!s.isEmpty()) {
            const QRectF area = cella.adjusted(kMargineX * mm_, kMargineY * mm_, -kMargineX * mm_,
                                               -kMargineY * mm_);
            if (!c.testo.aCapo)
                s = UnaRiga(s);
            else
                s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            // Only a text that may overflow its cell is clipped: clipping costs.
            const bool clip = rigaTagliata || w < c.larghezza ||
                              (!c.testo.aCapo && m.fm.horizontalAdvance(s) > area.width());
            if (p.font() != m.font)
                p.setFont(m.font);
            colora(c.testo.carattere.colore);
            if (parte) {
                // Only the lines that lie wholly in the part reach the page.
                QTextLayout l(QString(), m.font, dispositivo_);
                ImpostaRighe(l, s, c.testo, area.width());
                // Cuts include the top margin while the layout's lines start at 0, so the margin
                // is taken off. The half pixel on both sides keeps rounding from dropping a line
                // that ends or starts exactly at the cut.
                const double inizio = (da - kMargineY) * mm_ - 0.5;
                const double fine = ((fino >= 0 ? fino : intera) - kMargineY) * mm_ + 0.5;
                // Moves the layout up by the part already printed, so the first line after a cut
                // lands at the top of the cell.
                const QPointF origine(area.left(), (y + kMargineY - da) * mm_);
                for (int k = 0; k < l.lineCount(); ++k) {
                    const QTextLine riga = l.lineAt(k);
                    if (riga.y() >= inizio && riga.y() + riga.height() <= fine)
                        riga.draw(&p, origine);
                }
            } else {
                if (clip) {
                    p.save();
                    p.setClipRect(cella);
                }
                p.drawText(area, s, Opzione(c.testo));
                if (clip)
                    p.restore();
            }
        }
        // The text may have left its own colour on the pen, and frames are black.
        if (c.bordoSinistro || c.bordoDestro || c.bordoSopra || c.bordoSotto)
            colora(Qt::black);
        if (c.bordoSinistro)
            p.drawLine(cella.topLeft(), cella.bottomLeft());
        if (c.bordoDestro)
            p.drawLine(cella.topRight(), cella.bottomRight());
        if (c.bordoSopra)
            p.drawLine(cella.topLeft(), cella.topRight());
        if (c.bordoSotto)
            p.drawLine(cella.bottomLeft(), cella.bottomRight());
        // Advances by the full width even when the cell was narrowed, so x passes the edge and the
        // next cell ends the loop.
        x += c.larghezza;
    }
    return h;
}

// Paints one page recorded by Impagina: first the free texts, then the table with its header, the
// page's rows and, on the page marked for it, the footer. Conditions on texts and on the table see
// variables and constants, not rows.
void Impaginatore::Disegna(QPainter& p, const Pagina& pagina) const
{
    const Documento& d = dati_.documenti[pagina.documento];
    Caratteri& cache = *caratteri_;
    for (const OggettoTesto& o : progetto_.testi) {
        if (!Visibile(o.condizione, pagina) || !Passa(o.confronto, d, -1))
            continue;
        const QRectF area(o.area.left() * mm_, o.area.top() * mm_, o.area.width() * mm_,
                          o.area.height() * mm_);
        p.save();
        // The texts of one object are stacked downwards, and what passes its area is cut off.
        p.setClipRect(area);
        double y = area.top();
        for (const Testo& t : o.righe) {
            const Metrica& m = cache.Di(t.carattere, dispositivo_);
            QString s = Valore(t, d, -1, pagina);
            if (!t.aCapo)
                s = UnaRiga(s);
            const double h = AltezzaTesto(s, t, m, area.width(), dispositivo_);
            p.setFont(m.font);
            p.setPen(t.carattere.colore);
            p.drawText(QRectF(area.left(), y, area.width(), h), s, Opzione(t));
            y += h;
        }
        p.restore();
    }

    if (!progetto_.tabella || !Visibile(progetto_.tabella->condizione, pagina) ||
        !Passa(progetto_.tabella->confronto, d, -1))
        return;
    const OggettoTabella& t = *progetto_.tabella;
    const double limite = t.area.bottom();
    double y = t.area.top();
    for (const RigaTabella& r : t.intestazione)
        y += DisegnaRiga(p, r, d, -1, y, limite, pagina);
    // A page with no rows puts ultima before primaRiga, and the loop does not run.
    const int ultima = pagina.primaRiga + pagina.righe - 1;
    for (int i = pagina.primaRiga; i <= ultima; ++i) {
        // One row can be both first and last on a page, in the middle of a long flow, and then has
        // both limits.
        const double da = i == pagina.primaRiga ? pagina.daPrima : 0;
        const double fino = i == ultima ? pagina.finoUltima : -1;
        if (da <= 0 && fino < 0) {
            for (const RigaTabella& r : t.corpo)
                y += DisegnaRiga(p, r, d, i, y, limite, pagina);
            continue;
        }
        // A row that flows over pages: each of its lines drawn for the part on this page.
        double base = 0;
        for (const RigaTabella& r : t.corpo) {
            if (!RigaVisibile(r, d, i))
                continue;
            const double hl = AltezzaRiga(r, d, i);
            // Turns the limits of the whole row into limits of this table line. With lines of 5
            // and 40 mm and a page part from 17.3 to 37.3, the first gets 17.3 to 5 and is
            // skipped; the second, with base 5, gets 12.3 to 32.3 and prints 20 mm.
            const double a = std::max(0.0, da - base);
            const double b = fino < 0 ? hl : std::min(hl, fino - base);
            if (b > a)
                y += DisegnaRiga(p, r, d, i, y, limite, pagina, a, b < hl ? b : -1);
            base += hl;
        }
    }
    if (pagina.piede)
        for (const RigaTabella& r : t.piede)
            y += DisegnaRiga(p, r, d, -1, y, limite, pagina);
}

// Answers false when the callback stops the job or when the painter cannot start on the device.
// The page range counts over the whole job, not within a document, and 0 leaves that end open.
bool Impaginatore::Stampa(QPagedPaintDevice& dispositivo, int daPagina, int aPagina,
                          const Avanzamento& avanzamento)
{
    if (!Impagina(dispositivo, avanzamento))
        return false;
    QPainter p;
    if (!p.begin(&dispositivo))
        return false;
    // A job already going to a real printer cannot be taken back whole (the spooler keeps what
    // was drawn), so once its pages are being drawn it is finished, as an export finishes its
    // file: a stop reaches it up to the layout. A preview's pages are only pictures its caller
    // does not show, and a file its caller removes: those stop at once.
    const auto* stampante = dynamic_cast<const QPrinter*>(&dispositivo);
    const bool ritirabile = !stampante || stampante->outputFormat() != QPrinter::NativeFormat ||
                            stampante->paintEngine()->type() == QPaintEngine::Picture;
    const int n = static_cast<int>(pagine_.size());
    // At least 1, so that the progress total is not zero when the documents have no rows.
    const int righe = std::max(1, dati_.NumeroRighe());
    // With 5 pages, a request for 2 to 9 prints 2 to 5.
    const int da = daPagina > 0 ? std::min(daPagina, n) : 1;
    const int a = aPagina > 0 ? std::min(aPagina, n) : n;
    for (int k = da; k <= a; ++k) {
        // The painter opens the first page itself; a call before it would put out a blank sheet.
        if (k > da)
            dispositivo.newPage();
        Disegna(p, pagine_[k - 1]);
        // With 300 rows and 4 pages the first page reports 375 of 600 and the last 600. The
        // callback is asked before ritirabile is tested, so progress keeps moving even when its
        // answer cannot stop the job.
        if (avanzamento && !avanzamento(righe + (k - da + 1) * righe / (a - da + 1), 2 * righe) &&
            ritirabile) {
            p.end();
            return false;
        }
    }
    p.end();
    return true;
}

} // namespace wumo
