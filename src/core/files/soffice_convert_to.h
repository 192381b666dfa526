#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace core {

// Turns a delimited text file into a spreadsheet (.xls or .xlsx) through LibreOffice's soffice,
// run without a window. One object serves one conversion: set the fields, call Converti once.
//
// soffice is taken from DirectoryBin when that folder holds one, else from the PATH. It runs
// with a profile folder of its own, so an office the user has open does not take the call,
// and writes into a folder of its own, from which the result is copied under its final name:
// nothing beside the output is touched. A conversion that does not end within TempoMassimo
// seconds is stopped.
class TSofficeConvertTo
{
public:
    TSofficeConvertTo();

    // Checks the fields, converts and puts the result at FileOutput with the extension of its
    // format. Every failure throws ErroreUtente with the message for the user; a conversion that
    // writes no file is a failure.
    void Converti();

    QString DirectoryBin; // LibreOffice's program folder, with or without a final slash
    quint8 Formato = 0;   // 0 xls, 1 xlsx
    QChar FieldSeparator = QLatin1Char(';');
    QChar TextDelimiter = QLatin1Char('"');
    int FirstLine = 1; // first line of the input to import
    bool QuotedFieldAsText = true;
    // Column formats of the import, "1/2/2/1" (column from 1, then 1 standard or 2 text, ...);
    // empty: every column as its values read.
    QString FormatiColonne;
    QString FileInput;
    QString FileOutput;
    int BufferSize = 4096;    // kept for callers that set it: the runner drains whole outputs
    qint16 CharacterSet = 76; // LibreOffice's number of the input's character set (76: UTF-8)
    // The language the input's numbers and dates are written in (its decimal comma), as
    // LibreOffice numbers languages: 1040 Italian. Stated, never the machine's own, so that
    // "120,5" is a number cell on every machine.
    int Lingua = kLinguaItaliana;
    static constexpr int kLinguaItaliana = 1040;
    int TempoMassimo = 600; // seconds

    // Where the spreadsheet was written (FileOutput with its format's extension), after
    // Converti.
    QString FileRisultato() const { return risultato_; }

    // The soffice command's arguments after the program, for the given output folder; the
    // paths in it are absolute, so no file name reads as an option.
    QStringList Argomenti(const QString& cartellaUscita) const;

private:
    void ControllaParametri() const;
    void EseguiConversione();

    QString risultato_;
};

// The folder of LibreOffice's soffice found among the installed programs (the PATH), with a
// final slash, or empty when LibreOffice is not installed.
QString PercorsoLibreOffice();

// Spreadsheet column letters of a column number from 1: 1 A, 26 Z, 27 AA, 703 AAA; 0 or less
// gives the empty text.
QString LetteraColonna(int Numero);

} // namespace core
