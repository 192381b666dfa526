#pragma once

// Mobile numbers as people write them, each with what must leave for it once judged: the
// "to" field the gateway gets with the prefix 39, and the contact the batch file carries
// under that prefix. Whatever the spelling, the number that leaves is the number judged: a
// separator before the country's "00" never glues the prefix to it, and a foreign number
// never gets 39 before its own country.

namespace test {

struct ScritturaNumero
{
    const char* scritto;
    const char* destinatario; // the gateway's "to"; empty: refused, nothing leaves
    const char* contatto;     // in the batch file; empty: left out of it
};

inline constexpr ScritturaNumero kScrittureNumero[] = {
    {"3331234567", "393331234567", "3331234567"},
    {"333-1234567", "393331234567", "3331234567"},
    {"+39 333 1234567", "393331234567", "3331234567"},
    {"0039 333 1234567", "393331234567", "3331234567"},
    {"39 333 1234567", "393331234567", "3331234567"},
    {"(0039) 333 1234567", "393331234567", "3331234567"},
    {"-0039 333 1234567", "393331234567", "3331234567"},
    {".0039.333.1234567", "393331234567", "3331234567"},
    {"0 039 333 1234567", "393331234567", "3331234567"},
    {"(+39) 333.123.4567", "393331234567", "3331234567"},
    // A mobile beginning with 393 is its own number, not one written with the prefix.
    {"393 1234567", "393931234567", "3931234567"},
    // Another country is its own: sent as it is, kept out of the file's one prefix.
    {"(0041) 79 123 45 67", "41791234567", ""},
    {"+41 79 123 45 67", "41791234567", ""},
    // The "(0)" after another country is the trunk digit a caller from abroad leaves out;
    // after Italy's it is the number's own 0, and the number a landline.
    {"+44 (0)7911 123456", "447911123456", ""},
    {"0033(0) 6 12 34 56 78", "33612345678", ""},
    {"+353 (0)87 123 4567", "353871234567", ""},
    {"00353(0)87 123 4567", "353871234567", ""},
    {"+39 (0)35 2345678", "", ""},
    {"0333 1234567", "", ""},
    {"(035) 2345678", "", ""},
    {"(0039) 06 5551234", "", ""},
    {"333 1234567 ufficio", "", ""},
};

} // namespace test
