#pragma once

#include "core/text/date_utente.h"

#include <QDate>
#include <QString>

namespace core {

// The library's own number and date formats. Every entry function sets them on every call and
// never restores them; they govern the library's text conversions, never the process locale.
struct TFormatiLibreria
{
    QChar SeparatoreDecimale = QLatin1Char(',');
    QChar SeparatoreMigliaia = QLatin1Char('.');
    QString FormatoDataBreve = FormatoData();
};

TFormatiLibreria& FormatiLibreria();
// What the entry functions do first: decimal ",", thousands ".", short date "dd/MM/yyyy".
void ImpostaFormatiLibreria();

QString FloatToStr(double valore);
QString DateToStr(const QDate& data);
// A date in the short date format; day and month may have one digit, a two-digit year is
// expanded (50 or more gives 19xx). Invalid QDate when the text is not a date.
QDate StrToDate(const QString& testo);

} // namespace core
