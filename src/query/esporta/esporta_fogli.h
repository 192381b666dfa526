#pragma once

// The spreadsheet roads of an answer's export: a typed CSV file converted by LibreOffice, the
// export library that writes the workbook from the answer's SQL, the conversion library that
// turns the text file into a workbook, and the opening of the result in the user's
// spreadsheet program.

#include "core/datasets/data_set.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

namespace query {

// What the export reads: the answer's archive, statement and bound values.
struct TRispostaDaEsportare
{
    db::Database* Archivio = nullptr;
    QStringList SQL;
    QHash<QString, QVariant> Parametri;
    QVector<core::TCampo> Campi;
};

// The question asked when an answer holds more records than a sheet takes; `righe` is the
// format's row count.
QString DomandaLimiteRighe(qint64 record, qint64 righe, bool xlsx);

// The LibreOffice road: format 0 .xls, 1 .xlsx; `unione` writes the range line a template's
// macros read. The records a sheet takes are its rows less the lines before the first record.
// False when the user stopped at the row-limit question; a failed conversion throws
// ErroreUtente (the typed CSV file then stays).
bool EsportaCsvXls(const TRispostaDaEsportare& r, int formato, const QString& destinazione,
                   bool unione, const QString& programma, QWidget* finestra = nullptr);

// The export library's road ("Excel" 0, "ExcelX" 1); the user is told of failures. True when
// the workbook was written.
bool EsportaQuorvant(const TRispostaDaEsportare& r, int formato, const QString& cartella,
                     const QString& file, const QString& modello);

// The conversion library's road over the UTF-8 text file `testo` (its values separated by
// `separatore`): the workbook beside it,
// with its extension ".xls"; the text file is deleted afterwards. Answers the workbook's
// path, or empty (the user told) when it failed.
QString EsportaDremix(const TRispostaDaEsportare& r, const QString& testo, bool numeri,
                      QChar separatore = QLatin1Char(';'));

// The numeric columns of the answer (positions from 0, each followed by ";").
QString ColonneNumeriche(const QVector<core::TCampo>& campi);

// Opens `file` in the spreadsheet program `programma`; warns when no program is set.
void ApriFoglioCalcolo(const QString& programma, const QString& file);

} // namespace query
