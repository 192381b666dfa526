#pragma once

#include <QString>

namespace documents {

// One of the five document series: which tables, generators and settings its documents use
// and how its numbers follow each other. Every operation of the engine takes a series and
// works the same for all five; what differs between them is written here and nowhere else.
struct Serie
{
    int numero;                   // the series byte, 0 to 4
    QString testata;              // header table
    QString righe;                // lines table
    QString generatoreId;         // header IDs
    QString guardia;              // guard generator of the numbering
    QString impostazioneSuffisso; // setting holding the suffix of the numbers; empty: none
    bool numeroProfessionista;    // a number of its own per professional (NFTPROF)
    bool bolloSuImponibili;       // stamp duty also on several-rate documents
    bool medicinaLavoro;          // occupational-medicine flag set at creation by a setting
    bool timbro;                  // the professional's stamp can be generated into the text
    bool comSpeSoloConTesto;      // the special communication joins an existing text only
};

// The series of a byte; nullptr for a byte outside 0 to 4.
const Serie* serie(int numero);
const Serie& Fatture(); // 0: invoices
const Serie& PreFatt(); // 1: pre-invoices (quotes)
const Serie& Fattur2(); // 2: invoices of line 2
const Serie& Fattur3(); // 3: invoices of line 3
const Serie& FtProf();  // 4: invoices in a professional's name

// The numbers of one series and year in the order they follow each other, as an expression
// of the header row: the year of its date, a digit telling how long the number's counter is,
// and the number. The archive indexes the same expression, descending, so the highest number
// of a year is one index step away however long the history; NULL for a header without a
// number.
QString ChiaveNumerazione();
// The digit that ranks a number by the length of its counter, as an expression of `colonna`:
// '5' for a five-digit counter, '6' to '9' for one that has outgrown five digits (written
// without leading zeros), '0' for a number that does not begin with a counter.
QString ClasseNumero(const QString& colonna);
// The start every key of a year has ("2026").
QString PrefissoAnno(int anno);

} // namespace documents
