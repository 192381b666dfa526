#pragma once

#include "core/errori/guardia.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QPolygon>
#include <QWidget>

#include <functional>
#include <memory>

class QPrinter;

namespace core {

// Where the dental chart's print surface goes: the printer it is sized for and printed on.
// By default the system's default printer (none when there is no such printer).
using TStampanteMappa = std::function<std::unique_ptr<QPrinter>()>;
// Puts another in place (tests print to a PDF file) and answers the one that was there.
TStampanteMappa InstallaStampanteMappa(TStampanteMappa stampante);

// How FloodFill finds the area to fill from its starting point.
enum class TFillStyle {
    Bordo,     // every pixel reachable without crossing the given border colour
    Superficie // every reachable pixel of the given surface colour
};

// A drawing surface for the dental chart. Mode 0 draws on the caller's picture; mode 1 on a
// white picture of its own, half the printer's page a side (in printer pixels), shown in the
// form and printed on one page titled "Stampa mappa dentale" when the form is destroyed.
//
// Drawing is pixel-exact, without smoothing, with the conventions of the chart's painter:
// rectangles and ellipses cover X1..X2-1 and Y1..Y2-1, LineTo leaves the end point unpainted,
// TextOut puts the text's top left corner at (X, Y) on the brush's background.
class TQorImageForm : public TConGuardia<QWidget>
{
public:
    // Modo 0 needs Immagine (the caller's picture, which stays the caller's); other modes
    // than 0 and 1 are taken as 1.
    TQorImageForm(QWidget* Owner, QImage* Immagine, int Modo);
    ~TQorImageForm() override;

    void SetPen(const QPen& Pen);
    void SetFont(const QFont& Font, const QColor& Colore = Qt::black);
    void SetBrush(const QBrush& Brush);
    const QPen& Pen1() const { return pen_; }
    const QFont& Font1() const { return font_; }
    const QBrush& Brush() const { return brush_; }
    const QColor& ColoreFont1() const { return coloreFont_; }

    int TextWidth(const QString& Testo) const;
    int TextHeight(const QString& Testo) const;
    void TextOut(int X, int Y, const QString& Testo);
    // An invalid colour outside the picture.
    QColor GetPixelColor(int X, int Y) const;
    void SetPixelColor(int X, int Y, const QColor& Colore);
    // Fills with the brush's colour.
    void FloodFill(int X, int Y, const QColor& Colore, TFillStyle Stile);
    void Polygon(const QPolygon& Punti);
    void Ellipse(int X1, int Y1, int X2, int Y2);
    void LineTo(int X, int Y);
    void MoveTo(int X, int Y);
    void Rectangle(int X1, int Y1, int X2, int Y2);

    int Modo() const { return modo_; }
    // The printer's page in printer pixels (mode 1; A4 at 600 dots per inch when there is no
    // printer); empty in mode 0.
    QSize PaginaStampante() const { return pagina_; }
    // The picture drawn on: the caller's in mode 0, the form's own (Image1) in mode 1.
    const QImage& Immagine() const { return *tela(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage* tela() const { return modo_ == 0 ? immagine_ : const_cast<QImage*>(&Image1); }
    void Stampa();

    QImage Image1;
    QImage* immagine_;
    int modo_;
    QPen pen_;
    QFont font_;
    QColor coloreFont_ = Qt::black;
    QBrush brush_ = QBrush(Qt::white);
    QPoint posizione_;
    QSize pagina_;
    std::unique_ptr<QPrinter> stampante_;
};

} // namespace core
