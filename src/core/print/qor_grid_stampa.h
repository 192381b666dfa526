#pragma once

// The grid's print: writes the list project of the grid's visible columns, hands the print
// library a request with the grid's SQL, and deletes the project when the library returns.

#include "core/print/progetto_griglia.h"
#include "core/print/richiesta_stampa.h"

#include <QHash>
#include <QString>
#include <QVariant>

namespace db {
class Database;
}

namespace core {

class TQorGridStampa
{
public:
    TQorGridStampa();
    ~TQorGridStampa(); // deletes the project when it is still there
    TQorGridStampa(const TQorGridStampa&) = delete;
    TQorGridStampa& operator=(const TQorGridStampa&) = delete;

    QString NomeFile; // "StQorGrid_" + the time to the millisecond + ".LST"
    int CodiceProgetto = 0;
    int Situazione = 0;
    int Utente = 0;
    QString NomeTabella;
    QString TestoSQL;
    // Values the grid's SQL binds (its search), sent with it.
    QHash<QString, QVariant> ParametriSQL;
    QString DirectoryBin;
    db::Database* DatabaseStampa = nullptr; // where the grid's stored look lies
    TOpzioniProgettoGriglia Opzioni;

    void Anteprima() { InviaRichiesta(0); }
    void EditaReport() { InviaRichiesta(1); }
    // 0 preview, 1 the project in the editor: writes the project, sends the request,
    // deletes the project whatever happens. A library error shows "Errore nell'accesso alla
    // DLL Wumo:" and its reason; a missing library or entry is silent.
    void InviaRichiesta(int azione);

    // The visible columns of the user's stored look, in their order.
    QList<TColonnaStampaGriglia> ColonneVisibili() const;
    // Writes the project; an error of the file system or of the archive is thrown.
    void ScriviProgetto();
    void CancellaProgetto();
    QString PercorsoProgetto() const;
    // The request InviaRichiesta sends.
    TRichiestaStampa Richiesta(int azione) const;
};

} // namespace core
