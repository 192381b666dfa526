#ifndef VELMO_API_DREMIX_API_H
#define VELMO_API_DREMIX_API_H

/* The C entries of the text-to-spreadsheet library (libdremix.so), as its callers use them. */

#include <stdint.h>

#include "api/export.h"

/* Turns the delimited UTF-8 text file `csv` (values separated by the first character of
 * `separatore`, texts holding it enclosed in double quotes) into the .xls workbook `xls`.
 * CSVToXLS keeps every column as text; CSVToXLSNum reads as numbers the columns that
 * `colonneNumeriche` lists (positions from 0, each followed by ";", as "0;3;") and keeps the
 * others as text. Answers 1 when the workbook was written, 0 otherwise. */
VELMO_EXPORT int32_t VELMO_CALL CSVToXLS(const char* csv, const char* xls, const char* separatore);
VELMO_EXPORT int32_t VELMO_CALL CSVToXLSNum(const char* csv, const char* xls,
                                            const char* separatore, const char* colonneNumeriche);
typedef int32_t(VELMO_CALL* CSVToXLSFn)(const char* csv, const char* xls, const char* separatore);
typedef int32_t(VELMO_CALL* CSVToXLSNumFn)(const char* csv, const char* xls,
                                           const char* separatore, const char* colonneNumeriche);

#endif
