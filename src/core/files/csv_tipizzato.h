#pragma once

// The typed CSV file from which LibreOffice builds a spreadsheet: UTF-8, ";" between values,
// the field names first, then one line per row. Numbers and dates are written bare in the
// forms the spreadsheet reads as numbers and dates; every other value is quoted (its quotes
// doubled), so a ";" or a quote inside a text never moves the columns.

#include <QString>
#include <QVariant>

#include <functional>

namespace db {
class Query;
enum class FieldType;
} // namespace db

namespace core {

// Row limits of the spreadsheet formats, header lines included: an .xls sheet has 65536 rows,
// an .xlsx sheet 1048576.
inline constexpr qint64 kRigheXls = 65536;
inline constexpr qint64 kRigheXlsx = 1048576;

// One value as the typed CSV file writes it.
QString ValoreCsvTipizzato(const QVariant& valore, db::FieldType tipo);

struct TCsvTipizzato
{
    QString File;
    // Records to write at most (-1: all).
    qint64 Limite = -1;
    // The range line written first when merging with a template ("A2:E12"); empty: none.
    QString LineaIntervallo;
    // Called after each record with the records written so far.
    std::function<void(qint64)> Avanzamento;
};

// Writes the open query's rows (from its current row on) into the file; answers the records
// written. Failures to write throw ErroreUtente.
qint64 ScriviCsvTipizzato(db::Query& query, const TCsvTipizzato& opzioni);

} // namespace core
