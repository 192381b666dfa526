#ifndef VELMO_API_QUORVANT_API_H
#define VELMO_API_QUORVANT_API_H

/* The C entries of the spreadsheet export library (libquorvant.so), as its callers use them. */

#include <stdint.h>

#include "api/export.h"

/* Runs `sql` (one SELECT, UTF-8, zero-terminated) read-only on the archive `database` and writes
 * its answer as a workbook at `cartella` + `file`: ExportXlsAnsi an .xls workbook, ExportXlsXAnsi
 * an .xlsx one. The first sheet row holds the field names, one row per record follows; a
 * workbook holds the rows its format takes and no more. With a `modello` (a template workbook
 * the caller opens afterwards) the sheet begins with the range of the data, "A2:" + last column
 * + last row, for the template's macros. Answers 0 when the workbook was written, a negative
 * number otherwise (kQuorvantArgomenti, kQuorvantArchivio, kQuorvantIstruzione,
 * kQuorvantScrittura, kQuorvantConversione). */
VELMO_EXPORT int32_t VELMO_CALL ExportXlsAnsi(const char* sql, const char* database,
                                              const char* cartella, const char* file,
                                              const char* modello);
VELMO_EXPORT int32_t VELMO_CALL ExportXlsXAnsi(const char* sql, const char* database,
                                               const char* cartella, const char* file,
                                               const char* modello);
typedef int32_t(VELMO_CALL* ExportXlsAnsiFn)(const char* sql, const char* database,
                                             const char* cartella, const char* file,
                                             const char* modello);

enum {
    kQuorvantArgomenti = -1,
    kQuorvantArchivio = -2,
    kQuorvantIstruzione = -3,
    kQuorvantScrittura = -4,
    kQuorvantConversione = -5
};

#endif
