#pragma once

#include <QString>

#include <functional>

namespace core {

// How a caller of the lookup library reports a missing library or entry.
enum class TAvvisiKolfen {
    DataModule, // warnings "Attenzione: file ... mancante" / "... non trovata nel file ..."
    Silenzioso, // nothing
    Comuni,     // error boxes of the municipality search
};

// Loads the lookup library by name, calls its search with the request and unloads it.
// Answers the chosen row's return fields joined by ";", or empty (nothing chosen, library
// or entry missing, search failed). A failed search is told once, in an error box: the reason
// the archive could not be opened or failed the search as the library gives it, any other
// failure as "Errore nell'accesso alla DLL Kolfen" with the library's reason.
QString ChiamaRicercaQor(int utente, quintptr finestra, const QString& richiesta,
                         TAvvisiKolfen avvisi);

// What ChiamaRicercaQor does instead of calling the library, when installed: tests see each
// request there and give the answer.
using TChiamataRicerca = std::function<QString(int utente, quintptr finestra,
                                               const QString& richiesta, TAvvisiKolfen avvisi)>;
// Installs `chiamata` (an empty one puts the library call back) and answers the previous one.
TChiamataRicerca InstallaChiamataRicerca(TChiamataRicerca chiamata);

} // namespace core
