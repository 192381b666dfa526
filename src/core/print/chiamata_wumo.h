#pragma once

// Calls into the print library: loaded by name for the one call and unloaded afterwards,
// also when the print fails.

#include <QString>

namespace core {

struct TCellaContesto;

enum class EsitoWumo {
    Eseguita,
    LibreriaMancante,
    EntrataMancante,
    Errore, // the library could not print; messaggio says why
};

struct RispostaWumo
{
    EsitoWumo esito = EsitoWumo::Eseguita;
    QString messaggio;
    // An error of the print job: the library could not read the project the job names.
    bool progettoRifiutato = false;
};

// A print request (QorForm) for the given user.
RispostaWumo ChiamaWumoRichiesta(int utente, const QString& richiesta);
// The print request sent as the registers' print commands send it: true when the library
// printed; otherwise `messaggio` says why, in the words they show.
bool StampaRichiesta(int utente, const QString& richiesta, QString& messaggio);
// A print-job file.
RispostaWumo ChiamaWumoXML(const QString& percorso);
// A data set with the context's NomeReport and TitoloStampa; `entrata` is ShowWumo11FormD or
// ShowWumo11MemFormD.
RispostaWumo ChiamaWumoDati(const char* entrata, void* dati, TCellaContesto* cella);

} // namespace core
