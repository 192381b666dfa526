#pragma once

// A print job file as the core's job writer makes it: parameters, the action, constants,
// the definitions of header variables and row fields, and the headers with their rows.

#include "siblings/wumo/dati.h"

#include <QString>
#include <QStringList>

namespace wumo {

struct Lavoro
{
    QString report;
    bool etichette = false;
    QString directoryTemp;
    bool mostraPrintDialog = false;
    bool mostraProgressBar = false;
    QString titolo;
    // Mail
    QString indirizzo, oggetto, corpo;
    bool usaApplicativoMail = false;
    QStringList allegati;
    // File export
    QString tipoFile; // "PDF", "CSV", "XLS", "RTF"; empty when there is no file
    QString nomeFile;
    bool generaImplicitamente = false;
    bool mostraSubito = false;

    QString azione; // "Stampa", "Anteprima", ... as written
    DatiStampa dati;
};

// Reads a job file (the Windows code page, or UTF-8). Throws core::ErroreUtente with an Italian
// message naming the file when it cannot be read.
Lavoro LeggiLavoro(const QString& percorso);
Lavoro LeggiLavoroDaTesto(const QString& testo, const QString& nome);

} // namespace wumo
