#pragma once

// The dental chart: teeth in the two-digit notation (quadrant 1 to 4 permanent, 5 to 8
// deciduous teeth; position from the midline), each drawn as its crown seen from the biting
// side (three circles cut by four spokes) with its roots, its number, on paper a legend of its
// services, and the chart symbols of those services. The services card, the catalogue's
// previews and the documents' chart pages all draw through TDisDentiForm.

#include "core/errori/guardia.h"

#include <QColor>
#include <QImage>
#include <QLoggingCategory>
#include <QString>
#include <QVector>
#include <QWidget>

namespace core {

class TDataSet;
class TQorImageForm;

// Where drawing failures that stop no window are written down (a preview left blank).
Q_DECLARE_LOGGING_CATEGORY(lcMappaDentale)

// A chart symbol: its code, as the SIMBOLO lists hold it, and its name, as the picker shows it.
struct TSimboloMappa
{
    QString Codice;
    QString Nome;
};

// The 24 chart symbols, in the picker's order (three rows of eight).
const QVector<TSimboloMappa>& SimboliMappa();
// The name of a symbol code (upper or lower case); empty for a code that is none of them.
QString NomeSimboloMappa(const QString& Codice);

// Where one tooth lies on the chart.
struct TCoordinateDente
{
    int Q = 0;     // quadrant digit
    int P = 0;     // position digit
    double XC = 0; // crown centre
    double YC = 0;
    double DH = 1; // +1 left half of the chart, -1 right half
    double DV = 1; // +1 upper teeth (roots upwards), -1 lower teeth
};

// Draws teeth on the caller's picture (mode 0, at the picture's size) or, for the printer
// (mode 1), on a page-sized picture of its own that is printed when the renderer is freed.
// A window that is never shown: create it, call DisegnaDenti once per tooth or group of teeth,
// free it. Pen, font and brush changes stay on the surface from one call to the next.
class TDisDentiForm : public TConGuardia<QWidget>
{
public:
    // Modo 0 draws on Immagine (which stays the caller's); any other mode is the printer's.
    TDisDentiForm(QWidget* Owner, QImage* Immagine, int Modo);
    // Frees the drawing surface, which prints the chart in mode 1.
    ~TDisDentiForm() override;

    // Elenco: comma-separated items, each a tooth code of two characters, optionally followed
    // by one separator character and a second tooth (the bridges' far end), or a quadrant
    // "I" to "IV" (which draws nothing); an empty item ends the list. Codici: the modifiers
    // "SE" (selected: yellow outline and number), "MA" (outline in button face), "OL" (symbols
    // green) and the chart symbols, in any order and case. Legenda: rows "dente", "prest",
    // "q", needed on paper (mode 1) with numbers, symbols and layout 0 or 1.
    // A tooth code that is not a whole number, more than 255 items or codes, or a legend
    // that is needed and missing raise ErroreUtente; what was drawn before stays.
    void DisegnaDenti(const QString& Elenco, const QString& Codici, const QColor& ColoreSimboli,
                      int L, int D, int Disposizione, bool Centrato, bool Numeri,
                      TDataSet* Legenda = nullptr);

    // The place of one tooth on an area of W x H pixels (raises ErroreUtente when the code is
    // not a whole number).
    static TCoordinateDente CalcolaCoordinateDente(double H, double W, int L, int D,
                                                   int Disposizione, const QString& Dente,
                                                   bool Centrato);
    // The code when it names a tooth (11-18, 21-28, 31-38, 41-48, 51-56, 61-66, 71-76,
    // 81-86) or a quadrant ("I" to "IV"); otherwise empty.
    static QString DecodificaDenteStandard(const QString& Codice);
    // Whether two teeth are on the same arch (upper: quadrants 1, 2 and 5, 6; lower: 3, 4 and
    // 7, 8), from their first characters only.
    static bool DentiSuStessaArcata(const QString& A, const QString& B);
    // The N-th comma-separated item (from 1; 0 and beyond the last give empty), without blanks.
    static QString VoceElenco(const QString& Elenco, int N);
    // The text without any blank (inside ones too).
    static QString EliminaSpaziInizialiFinali(const QString& Testo);
    // Moves a selected tooth over the chart with an arrow key (37 left, 38 up, 39 right, 40
    // down); answers whether the code changed (the new code is written back).
    static bool SpostaDenteSelezionato(QString& Dente, int Tasto);

    // The area the chart is drawn in: the picture's size, or a ninth of the printer's page.
    QSize AreaDisegno() const;
    TQorImageForm& Superficie() { return *superficie_; }
    int Modo() const { return modo_; }

private:
    void DisegnaCorona(const TCoordinateDente& c, double R);
    void DisegnaRadici(const TCoordinateDente& c, double R, int L);
    void DisegnaNumero(const TCoordinateDente& c, double R, const QString& Dente, bool Legenda,
                       TDataSet* Dati);
    void DisegnaSimbolo(const QString& Codice, const TCoordinateDente& c, double R, int L, int D,
                        const QColor& Colore, const QString& SecondoDente, int Disposizione,
                        bool Centrato);
    void Riempi(double X, double Y);
    void Linea(double X1, double Y1, double X2, double Y2);
    void Rettangolo(double X1, double Y1, double X2, double Y2);
    void Triangolo(double X1, double Y1, double X2, double Y2, double X3, double Y3);
    void ColorePenna(const QColor& c);
    void SpessorePenna(int w);
    void ColorePennello(const QColor& c);
    void StilePennello(Qt::BrushStyle s);

    TQorImageForm* superficie_;
    QImage* immagine_;
    int modo_;
};

// The symbol preview of the catalogue and of the pickers: the picture filled with button
// face, tooth 11 drawn near its middle with the symbols of Simboli on it in red. A failure is
// written to lcMappaDentale and leaves the picture filled; answers whether it was drawn.
bool DisegnaAnteprimaSimboli(QImage& Immagine, const QString& Simboli, int L, int D);

} // namespace core
