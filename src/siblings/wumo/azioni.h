#pragma once

// What the library does with a print: preview, printer, PDF and CSV files, mail, and
// opening a project in the desktop's editor.

#include "siblings/wumo/dati.h"
#include "siblings/wumo/progetto.h"

#include <QString>
#include <QStringList>

namespace wumo {

struct Stampa
{
    Progetto progetto;
    DatiStampa dati;
    bool progresso = false; // a progress window with cancel on long prints
};

// Each throws core::ErroreUtente with the message for the user when it cannot be done. A print the
// user cancels is not an error.
void MostraAnteprima(const Stampa& s);
// Straight to the default printer, or through the print dialog (printer, copies, range).
void StampaSuStampante(const Stampa& s, bool conDialogo);
// Answers the pages written (0 when the user cancelled: no file is then left).
int ScriviPdf(const Stampa& s, const QString& file);
// The rows of every document, under a line of their field names, through the CSV writer.
void ScriviCsv(const DatiStampa& dati, const QString& file);

// Opens the project in the desktop's program for its kind of file and waits for the user to
// say the editing is over (the caller may delete the file afterwards).
void ApriProgetto(const QString& progetto);

struct Mail
{
    QStringList indirizzi; // from "a;b"
    QString oggetto;
    QString corpo;
    QStringList allegati;
};
// Hands the message to the desktop's mail program when `applicativo` is set and one is
// there; otherwise tells the user where the PDF is.
void InviaMail(const Mail& m, const QString& pdf, bool applicativo);
QStringList Indirizzi(const QString& testo);

// A file export of a job: "PDF" or "CSV"; other kinds are refused with a message.
void Esporta(const Stampa& s, const QString& tipo, const QString& file, bool chiediNome,
             bool mostra);

} // namespace wumo
