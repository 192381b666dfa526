#pragma once

#include <QChar>
#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <memory>

namespace core {

// A delimited text file. The caller sets NomeFile before opening it.
class TFileCSV
{
public:
    TFileCSV();
    virtual ~TFileCSV();
    TFileCSV(const TFileCSV&) = delete;
    TFileCSV& operator=(const TFileCSV&) = delete;

    // Closes the file when one is open. A file written anew takes the place of the old one
    // only here, once complete (ErroreUtente when that fails).
    virtual void ChiudiFile();

    QString NomeFile;
    QChar Separatore = QLatin1Char(';');

protected:
    std::unique_ptr<QFileDevice> Flusso;
    QStringList Valori; // the row being built
};

// Writes rows of values joined by Separatore and ended by CR LF, as UTF-8. Values are written as
// they are, not quoted: a separator inside a value becomes SostitutoSeparatore and a line break
// SostitutoACapo, so every row stays one line with the same columns. Failures to create, open
// or write the file throw ErroreUtente. A row that cannot be written (a full disk) ends the
// writing and leaves the file as it was before ApriFile: a new file is dropped and the old one
// kept, rows appended are taken off again.
//
// Use: set NomeFile; ApriFile(true); per row SvuotaRiga, ImpostaCampo..., ScriviRiga;
// ChiudiFile.
class TFileCSVWrite : public TFileCSV
{
public:
    TFileCSVWrite();

    // Creates the file when Sovrascrivi is true or the file does not exist: the rows are written
    // beside it and replace an existing file when it is closed (ChiudiFile or destruction), so
    // an export cut short by a kill leaves the old file whole. Otherwise rows are appended
    // after its last byte. NumeroRighe restarts from 0.
    void ApriFile(bool Sovrascrivi);
    // Puts the cleaned value into column Indice (from 0) of the current row, adding empty
    // columns before it when needed. A negative index is ignored.
    void ImpostaCampo(int Indice, const QString& Valore);
    void SvuotaRiga();
    // Writes the current row and counts it; the row stays as it is for the caller to empty.
    void ScriviRiga();

    int NumeroRighe = 0;
    QString SostitutoSeparatore = QStringLiteral(",");
    QString SostitutoACapo = QStringLiteral(" ");

private:
    // Drops what this opening wrote, after a failed write.
    void Abbandona();

    qint64 dimensioneIniziale_ = 0; // the appended file's size when it was opened
};

} // namespace core
