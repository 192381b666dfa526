#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace core {

// Dates and times as users type and see them: day/month/year with the full year, the 24-hour
// clock. Every window, list, message and printed value writes them through here, and every
// date or time typed by a user (or handed over as the user writes it) is read through here.

// "05/03/2024"; the empty text for no date.
QString TestoData(const QDate& data);
// "05/03/2024 09:30:00"; the empty text for no date.
QString TestoDataOra(const QDateTime& dataOra);
// "09:30:00"; the empty text for no time.
QString TestoOra(const QTime& ora);
// The pattern of TestoData, for the settings that hand it on ("dd/MM/yyyy").
QString FormatoData();

// What became of a typed text.
enum class EsitoLettura {
    Letta,
    Vuota,           // nothing but blanks
    NonRiconosciuta, // not written as a date (or time) at all: "domani", "5-3-2024"
    Impossibile      // written as one, but no such day (or hour): "31/02/2024", "25:99"
};

struct DataLetta
{
    QDate data; // valid only when Letta
    EsitoLettura esito = EsitoLettura::Vuota;
    bool ok() const { return esito == EsitoLettura::Letta; }
};

struct OraLetta
{
    QTime ora; // valid only when Letta
    EsitoLettura esito = EsitoLettura::Vuota;
    bool ok() const { return esito == EsitoLettura::Letta; }
};

// Day/month/year separated by "/", blanks around ignored: "5/3/2024", "05/03/2024", and a
// two-digit year "05/03/24" (00-49 are 2000-2049, 50-99 are 1950-1999, as the date fields
// complete them).
DataLetta LeggiData(const QString& testo);
// Hours and minutes, seconds optional, separated by ":" or ".": "9:30", "09:30", "9:30:00",
// "9.30".
OraLetta LeggiOra(const QString& testo);

// The warning for a text that is no date (or time): "Attenzione: "31/02/2024" non è una data
// valida". An empty text is named as missing.
QString MessaggioData(const QString& testo, EsitoLettura esito);
QString MessaggioOra(const QString& testo, EsitoLettura esito);

} // namespace core
