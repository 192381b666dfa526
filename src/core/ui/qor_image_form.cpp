/*
 * Offers drawing with a current pen, brush, font and position on a QImage, without smoothing, so
 * that the flood fill meets exact colours. In mode 0 it draws on the caller's picture; in the
 * other mode it makes its own of half the printer page, shows it when painted and prints it from
 * the destructor. Drawing calls go through tela() and do nothing on a null picture. The printer is
 * obtained in the constructor and kept, so the page measured is the page printed.
 */
#include "core/ui/qor_image_form.h"

#include "platform/ui/prompts.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <vector>

namespace core {

namespace {

const QString kTitoloStampa = QStringLiteral("Stampa mappa dentale");

std::unique_ptr<QPrinter> StampantePredefinita()
{
    const QPrinterInfo predefinita = QPrinterInfo::defaultPrinter();
    if (predefinita.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPrinterName(predefinita.printerName());
    return printer;
}

TStampanteMappa& StampanteInstallata()
{
    // Built at the first call, so it is ready whatever the order in which other static objects
    // start.
    static TStampanteMappa stampante = &StampantePredefinita;
    return stampante;
}

// The page in printer pixels; A4 at 600 dots per inch when there is no printer.
QSize Pagina(QPrinter* printer)
{
    if (!printer)
        return QSize(4961, 7016);
    printer->setFullPage(true);
    // From the paper's millimetres: a page size in whole points would lose pixels (an A4 page
    // at 600 dots per inch is 4961 pixels wide, not 4958).
    const QSizeF mm = printer->pageLayout().fullRect(QPageLayout::Millimeter).size();
    const double dpi = printer->resolution();
    // A4 at 600 dots per inch: 210 mm give 4960.6, rounded to 4961, and 297 mm give 7015.7,
    // rounded to 7016.
    return QSize(qRound(mm.width() * dpi / 25.4), qRound(mm.height() * dpi / 25.4));
}

// A painter without smoothing: every pixel is either the pen's, the brush's or untouched.
class Pittore : public QPainter
{
public:
    Pittore(QImage* tela, const QPen& pen, const QBrush& brush) : QPainter(tela)
    {
        setRenderHint(QPainter::Antialiasing, false);
        setRenderHint(QPainter::TextAntialiasing, false);
        setPen(pen);
        setBrush(brush);
    }
};

} // namespace

// Returns the maker in force until now, so that the caller can put it back later. An empty one
// brings the default printer back.
TStampanteMappa InstallaStampanteMappa(TStampanteMappa stampante)
{
    TStampanteMappa prima = std::move(StampanteInstallata());
    StampanteInstallata() = stampante ? std::move(stampante) : &StampantePredefinita;
    return prima;
}

TQorImageForm::TQorImageForm(QWidget* Owner, QImage* Immagine, int Modo)
    : TConGuardia<QWidget>(Owner), immagine_(Immagine), modo_(Modo == 0 ? 0 : 1)
{
    setObjectName(QStringLiteral("QorImageForm"));
    // The widening replaces the caller's own picture, not a copy: an indexed one comes back as
    // ARGB32. This object keeps only the pointer, so the picture must outlive it.
    if (modo_ == 0) {
        // The painter draws on 32-bit pictures; palette pictures are widened first.
        if (immagine_ && !immagine_->isNull() && immagine_->format() != QImage::Format_RGB32 &&
            immagine_->format() != QImage::Format_ARGB32 &&
            immagine_->format() != QImage::Format_ARGB32_Premultiplied)
            *immagine_ = immagine_->convertToFormat(QImage::Format_ARGB32);
        if (!immagine_)
            immagine_ = &Image1; // nothing to draw on: the operations do nothing
        return;
    }
    stampante_ = StampanteInstallata()();
    pagina_ = Pagina(stampante_.get());
    // Whole-number halves: a page of 4961 x 7016 gives a surface of 2480 x 3508.
    const QSize meta(pagina_.width() / 2, pagina_.height() / 2);
    Image1 = QImage(meta, QImage::Format_RGB32);
    Image1.fill(Qt::white);
    resize(meta);
    QPalette tavolozza = palette();
    tavolozza.setColor(QPalette::Window, Qt::white);
    setPalette(tavolozza);
    setAutoFillBackground(true);
}

TQorImageForm::~TQorImageForm()
{
    if (modo_ == 1)
        Stampa();
}

void TQorImageForm::Stampa()
{
    if (!stampante_) {
        ui::Prompts::current().error(
            QStringLiteral("Nessuna stampante predefinita: impossibile stampare la mappa "
                           "dentale."));
        return;
    }
    stampante_->setDocName(kTitoloStampa);
    QPainter p;
    if (!p.begin(stampante_.get())) {
        ui::Prompts::current().error(
            QStringLiteral("Impossibile stampare la mappa dentale sulla stampante \"%1\".")
                .arg(stampante_->printerName()));
        return;
    }
    // The surface is half the page a side: on paper it fills the page, keeping its shape.
    const QRect pagina = p.viewport();
    // A surface of 2480 x 3508 on a 4961 x 7016 page becomes 4960 x 7016: the height decides and
    // one column stays blank.
    const QSize misura = Image1.size().scaled(pagina.size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(QPoint(0, 0), misura), Image1);
    p.end();
}

void TQorImageForm::paintEvent(QPaintEvent*)
{
    if (modo_ == 1) {
        QPainter p(this);
        p.drawImage(0, 0, Image1);
    }
}

void TQorImageForm::SetPen(const QPen& Pen)
{
    pen_ = Pen;
}

void TQorImageForm::SetFont(const QFont& Font, const QColor& Colore)
{
    font_ = Font;
    coloreFont_ = Colore;
}

void TQorImageForm::SetBrush(const QBrush& Brush)
{
    brush_ = Brush;
}

int TQorImageForm::TextWidth(const QString& Testo) const
{
    // Measured for the picture rather than the screen, whose resolution may differ.
    return QFontMetrics(font_, tela()).horizontalAdvance(Testo);
}

int TQorImageForm::TextHeight(const QString& Testo) const
{
    // The height is the font's, the same for an empty text as for a tall one.
    Q_UNUSED(Testo);
    return QFontMetrics(font_, tela()).height();
}

void TQorImageForm::TextOut(int X, int Y, const QString& Testo)
{
    if (tela()->isNull())
        return;
    const QRect area(X, Y, TextWidth(Testo), TextHeight(Testo));
    Pittore p(tela(), QPen(coloreFont_), Qt::NoBrush);
    // The painter's hint alone leaves the glyphs smoothed; the font must ask for it too.
    QFont font = font_;
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    // The brush is the text's background; without one the picture shows through between the
    // letters.
    if (brush_.style() != Qt::NoBrush)
        p.fillRect(area, brush_);
    p.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Testo);
    // The position moves to the text's right end, so a following LineTo starts there.
    posizione_ = QPoint(X + area.width(), Y);
}

QColor TQorImageForm::GetPixelColor(int X, int Y) const
{
    // Outside the picture the answer is an invalid colour, which LineTo relies on to know there is
    // nothing to restore.
    if (!tela()->valid(X, Y))
        return {};
    return tela()->pixelColor(X, Y);
}

void TQorImageForm::SetPixelColor(int X, int Y, const QColor& Colore)
{
    if (tela()->valid(X, Y))
        tela()->setPixelColor(X, Y, Colore);
}

// Fills by horizontal runs with a stack of its own, so a large area cannot exhaust the call stack.
// The colour laid down is the brush's, even when its style is NoBrush; Colore only marks where the
// area ends or what it is made of.
void TQorImageForm::FloodFill(int X, int Y, const QColor& Colore, TFillStyle Stile)
{
    QImage& img = *tela();
    if (!img.valid(X, Y))
        return;
    // Alpha is masked off on both sides, so pixels match by red, green and blue alone.
    const QRgb confine = Colore.rgb() & RGB_MASK;
    const QRgb riempi = brush_.color().rgb() & RGB_MASK;
    auto daRiempire = [&](int x, int y) {
        const QRgb c = img.pixel(x, y) & RGB_MASK;
        // With Bordo the area is whatever is not the border colour; otherwise it is the connected
        // pixels of that very colour.
        return Stile == TFillStyle::Bordo ? c != confine : c == confine;
    };
    if (!daRiempire(X, Y))
        return;
    // Filling with the colour that marks the area would never end; a mask keeps track.
    std::vector<bool> visto(static_cast<std::size_t>(img.width()) * img.height());
    auto indice = [&](int x, int y) { return static_cast<std::size_t>(y) * img.width() + x; };
    std::vector<QPoint> pila{QPoint(X, Y)};
    while (!pila.empty()) {
        const QPoint q = pila.back();
        pila.pop_back();
        int x = q.x();
        const int y = q.y();
        // A seed may have been filled by another run since it was pushed, so it is tested again
        // here.
        if (visto[indice(x, y)] || !daRiempire(x, y))
            continue;
        // Moves back to the left end of the run, so that the loop below covers it whole in one
        // pass to the right.
        while (x > 0 && !visto[indice(x - 1, y)] && daRiempire(x - 1, y))
            --x;
        bool sopra = false, sotto = false;
        for (; x < img.width() && !visto[indice(x, y)] && daRiempire(x, y); ++x) {
            visto[indice(x, y)] = true;
            img.setPixel(x, y, riempi | 0xff000000u);
            for (const int dy : {-1, 1}) {
                const int ny = y + dy;
                bool& aperto = dy < 0 ? sopra : sotto;
                if (ny < 0 || ny >= img.height())
                    continue;
                const bool candidato = !visto[indice(x, ny)] && daRiempire(x, ny);
                // One seed per stretch is enough: if the row above can be filled at x 3, 4, 5 and
                // 8, only 3 and 8 are pushed. A seed for each pixel would give the same picture
                // with a far larger stack.
                if (candidato && !aperto)
                    pila.emplace_back(x, ny);
                aperto = candidato;
            }
        }
    }
}

void TQorImageForm::Polygon(const QPolygon& Punti)
{
    if (tela()->isNull() || Punti.isEmpty())
        return;
    Pittore p(tela(), pen_, brush_);
    p.drawPolygon(Punti);
}

void TQorImageForm::Ellipse(int X1, int Y1, int X2, int Y2)
{
    if (tela()->isNull())
        return;
    Pittore p(tela(), pen_, brush_);
    // A thin outline is drawn one pixel right of and below the box the painter is given.
    const int bordo = pen_.style() != Qt::NoPen && pen_.width() <= 1 ? 1 : 0;
    // The second corner is left out: from 0 to 10 the box covers pixels 0 to 9. With a thin pen
    // the painter gets a box one pixel smaller, and the outline still ends at 9.
    const QRect r = QRect(QPoint(X1, Y1), QPoint(X2 - 1, Y2 - 1)).normalized();
    p.drawEllipse(r.adjusted(0, 0, -bordo, -bordo));
}

void TQorImageForm::Rectangle(int X1, int Y1, int X2, int Y2)
{
    if (tela()->isNull())
        return;
    const QRect r = QRect(QPoint(X1, Y1), QPoint(X2 - 1, Y2 - 1)).normalized();
    Pittore p(tela(), Qt::NoPen, Qt::NoBrush);
    if (brush_.style() != Qt::NoBrush)
        p.fillRect(r, brush_);
    if (pen_.style() != Qt::NoPen) {
        // The outline is drawn inside the rectangle, as wide as the pen.
        const int w = std::max(1, pen_.width());
        const QBrush b(pen_.color());
        // The outline is four filled bands, so its pixels are exact. From 0 to 10 with a pen of 2,
        // the top band takes rows 0 and 1 and the bottom one rows 8 and 9.
        p.fillRect(QRect(r.left(), r.top(), r.width(), std::min(w, r.height())), b);
        p.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), std::min(w, r.height())), b);
        p.fillRect(QRect(r.left(), r.top(), std::min(w, r.width()), r.height()), b);
        p.fillRect(QRect(r.right() - w + 1, r.top(), std::min(w, r.width()), r.height()), b);
    }
}

void TQorImageForm::MoveTo(int X, int Y)
{
    posizione_ = QPoint(X, Y);
}

void TQorImageForm::LineTo(int X, int Y)
{
    const QPoint fine(X, Y);
    if (!tela()->isNull() && fine != posizione_) {
        const bool sottile = pen_.width() <= 1;
        // Kept before drawing, since the line covers the end point too. From (0, 0) to (5, 0) a
        // thin pen leaves pixels 0 to 4 drawn.
        const QColor prima = GetPixelColor(X, Y);
        {
            // The block ends the painter before the saved pixel is written back to the same
            // picture.
            Pittore p(tela(), pen_, Qt::NoBrush);
            p.drawLine(posizione_, fine);
        }
        // The end point belongs to the next segment, not to this one.
        if (sottile && prima.isValid())
            SetPixelColor(X, Y, prima);
    }
    // The position moves even when nothing was drawn, so the next segment starts at the right
    // point.
    posizione_ = fine;
}

} // namespace core
