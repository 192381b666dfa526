#pragma once

// The "&Esporta" command of the query window over the archive: the export dialog, then the
// road of the chosen kind; when anything goes wrong on the way, the older text road over the
// answer as the grid shows it.

#include "core/datasets/data_set.h"
#include "query/modello/definizione.h"

#include <QString>
#include <QVector>

#include <functional>

class QWidget;

namespace query {

struct TEsportazione
{
    QWidget* Finestra = nullptr;
    db::Database* Archivio = nullptr;
    core::TDataSet* Risposta = nullptr;
    const TCodiciRaggruppa* Codici = nullptr;
    QString Impostazioni; // marvito.ini
    QString Ditta;
    int Utente = 0;
    QString CartellaProgramma;
    QString NomeFile;                   // the default export name, or the starting table's
    QVector<int> Visibili;              // the answer's columns the grid shows
    std::function<void(bool)> Occupata; // marks the window busy while the text is written
    QString Separatore = QStringLiteral(";");
};

// The command: EsportaNuovo, and EsportaVecchio when it throws.
void ButtonEsportaClick(TEsportazione& e);
// The dialog and every export road; throws what it does not handle.
void EsportaNuovo(TEsportazione& e);
// The text road over the data set itself, after the dialog shown again.
void EsportaVecchio(TEsportazione& e);

} // namespace query
