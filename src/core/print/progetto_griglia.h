#pragma once

// The list project the grid print hands the print library: the grid's visible columns in
// their order and at their widths, under two heading lines, with page numbers on request.

#include <QByteArray>
#include <QList>
#include <QString>

namespace core {

// A printed column as the grid's stored look describes it.
struct TColonnaStampaGriglia
{
    QString NomeCampo;   // the data field
    QString NomeColonna; // the title
    int Larghezza = 0;   // screen pixels
};

struct TOpzioniProgettoGriglia
{
    QString Intestazione1;
    QString Intestazione2;
    int AllineamentoIntestazione = 0;                   // 0 left, 1 centre
    QString Orientamento = QStringLiteral("VERTICALE"); // or "ORIZZONTALE"
    int DimensioneFont = 10;
    bool NumeraPagine = false;
    bool TroncaTesti = false;
    bool ForzaUltimaColonna = false;
};

// Printable width in millimetres: portrait for "VERTICALE", landscape for anything else.
int LarghezzaStampabile(const QString& orientamento);
// A screen width in whole millimetres (a half goes to the even neighbour).
int PixelInMillimetri(int pixel);
// The widths in millimetres of the columns that print, in order: as many as fit the page,
// plus the first that does not when the last column is forced, which then fills the page. A
// first column wider than the page prints cut to the printable width.
QList<int> LarghezzeStampate(const QList<int>& pixel, const QString& orientamento,
                             bool forzaUltimaColonna);

// The project file's bytes: Windows code page, one key a line, lines ended by CR LF.
QByteArray TestoProgettoGriglia(const TOpzioniProgettoGriglia& opzioni,
                                const QList<TColonnaStampaGriglia>& colonne);

} // namespace core
