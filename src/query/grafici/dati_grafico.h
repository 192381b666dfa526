#pragma once

// What a chart of a query answer is made of: the rows of the work table (x label, series
// name, value), the chart kinds with the template name each kind and orientation is kept
// under, and the four texts of the title and the axes.

#include "core/datasets/data_set.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace query {

struct TRigaGrafico
{
    QString Descrizione1; // x label (20 characters at most)
    QString Descrizione2; // series: the value field's name
    double Valore = 0;
};

enum class TOrdineGrafico { Ordina, Originale };

// The rows of the chart: for the value field, then each extra field in its order, one row per
// answer record. With Originale each label begins with the record's position (2, 3 or 4
// digits, as many as the answer's size needs) and ".", so that ordering on the label keeps the
// answer's order.
QVector<TRigaGrafico> RigheGrafico(core::TDataSet& ds, const QString& campoDescrizione,
                                   const QStringList& campiValori, TOrdineGrafico ordine);

// The kinds of the one-series group and of the several-series group, as the dialog lists
// them.
const QStringList& TipiUnaSerie();
const QStringList& TipiPiuSerie();
// The template name a kind is kept under ("QGr01N.RPT"); empty for an unknown kind.
QString ModelloGrafico(bool piuSerie, int tipo, bool verticale);

// The four formulas the chart reads, as text formulas: Titolo, DescrizioneX, DescrizioneY,
// DescrizioneZ.
QStringList FormuleGrafico(const QString& titolo, const QString& asseX, const QString& asseY,
                           const QString& asseZ);
// A formula's text without its quotes.
QString TestoFormula(const QString& formula);

// The labels in the order the chart shows them (ordered on the label) and, per series in the
// order it first appears, its values summed per label.
struct TSerieGrafico
{
    QStringList Etichette;
    QStringList Nomi;
    QVector<QVector<double>> Valori; // [serie][etichetta]
};
TSerieGrafico Serie(const QVector<TRigaGrafico>& righe);

} // namespace query
