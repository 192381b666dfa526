#pragma once

// The look a grid has until its user stores one: the columns it shows, in their order, each
// with its caption, width and format, as the field definitions of a data-aware grid give
// them. A field of the list that the look does not name (identifiers, internal columns) is
// hidden. A look the user stored, read from the look table at every opening, is applied over
// this one and wins.

#include "core/text/date_utente.h"

#include <QString>
#include <QVector>

class QTableView;

namespace core {

// How a column writes its values.
enum class TFormatoColonna {
    Testo,    // as the value is, on the left
    Importo,  // money: thousands dots, two decimals ("1.234,50"), on the right
    Quantita, // a quantity: its decimals only when it has them ("1", "1,5"), on the right
    Numero,   // a whole number or code read as a number, on the right
    Data,     // the day only (dd/MM/yyyy), even from a date-and-time column
    Ora,      // hours and minutes
};

struct TColonnaPredefinita
{
    QString Campo;  // the field's name in the list (case ignored)
    QString Titolo; // the caption
    // The width, in characters of the grid's font, a value of the column needs; 0 sizes the
    // column on the values of the first rows. The caption always fits.
    int Caratteri = 0;
    TFormatoColonna Formato = TFormatoColonna::Testo;
};

using TAspettoPredefinito = QVector<TColonnaPredefinita>;

// The display format of a column's format ("" where the value's kind decides): a number
// format of FormattaNumero, or a date or time format.
inline QString FormatoVisualizzazioneDi(TFormatoColonna formato)
{
    switch (formato) {
    case TFormatoColonna::Importo:
        return QStringLiteral(",0.00");
    case TFormatoColonna::Quantita:
        return QStringLiteral("0.##");
    case TFormatoColonna::Data:
        return FormatoData();
    case TFormatoColonna::Ora:
        return QStringLiteral("HH:mm");
    default:
        return {};
    }
}

// Whether the column's values (and so its caption) stand on the right.
inline bool AllineatoADestra(TFormatoColonna formato)
{
    return formato == TFormatoColonna::Importo || formato == TFormatoColonna::Quantita ||
           formato == TFormatoColonna::Numero;
}

// The pixels a column of `vista` takes for its caption and for `caratteri` characters of
// the view's font (or for a value `valori` pixels wide, when that is more).
int LarghezzaPredefinita(const QTableView& vista, const QString& titolo, int caratteri,
                         int valori = 0);

} // namespace core
