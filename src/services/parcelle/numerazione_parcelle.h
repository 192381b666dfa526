#pragma once

// The numbers of the fee notes written into the accounting archive: a line of the accounting
// program (LINEE) numbers its documents of each year from 1, with as many digits as the line
// says (4 to 12) and the line's extension after them ("0042/P").
//
// A fee-note number is a fiscal number: two operators never give the same one. Whoever
// numbers a line's fee notes of a year holds that line and year (a row of the main archive's
// NUMERAZIONEPARCELLE, taken by a waiting transaction) until its fee note is committed, so the
// next one reads it. The highest number of the year is read as a number, not as text: a number
// grown past its digits (10000 with 4) or written in another form ("42" beside "0041") still
// counts for what it is.

#include "platform/db/db.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace services {

// How a line numbers its documents.
struct TNumerazioneLinea
{
    int Cifre = 4;      // digits of the number, 4 to 12
    QString Estensione; // text after the number; empty when the line has none
};

// The digits of a line from its NCIFRENUMDOC (null or empty: 4), kept within 4 and 12.
int CifreNumerazione(const QVariant& ncifre);

// The number that follows `numeri`, the numbers the line gave in the year (empty ones are
// skipped): the highest of them plus one, padded with zeros to the line's digits, followed by
// the line's extension or, when it has none, by what followed the digits of that highest
// number ("0041-B" gives "0042-B"). Without numbers: 1, padded, and the extension. A number
// that does not begin with digits cannot be followed: nullopt, and `nonNumerico` is that
// number.
std::optional<QString> NumeroParcellaSeguente(const TNumerazioneLinea& linea,
                                              const QStringList& numeri,
                                              QString* nonNumerico = nullptr);

// The whole number at the start of a fee-note number (blanks before it ignored); nullopt when
// it does not begin with digits or has more than 18 of them.
std::optional<qint64> ValoreNumeroParcella(const QString& numero);

// The numbering of one line and year, held until this object ends: made on the main archive,
// it waits at most `secondi` for another operator's numbering of the same line and year, then
// throws db::Error. An archive without the numbering row (or table) is given it.
class TBloccoNumerazioneParcelle
{
public:
    TBloccoNumerazioneParcelle(db::Database& principale, const QString& linea, int anno,
                               int secondi = 20);
    ~TBloccoNumerazioneParcelle();
    TBloccoNumerazioneParcelle(const TBloccoNumerazioneParcelle&) = delete;
    TBloccoNumerazioneParcelle& operator=(const TBloccoNumerazioneParcelle&) = delete;

private:
    db::Transaction tr_;
};

} // namespace services
