/*
 * Turns core's enumeration values into readable text for failing checks. Each PrintTo overload
 * picks the value's name in a switch and passes it to Scrivi, which writes type and name, or hands
 * over to ScriviEnumerazione for type and number when no name was found. The overloads are plain
 * functions, so they win over the header's PrintTo template, which would print the number alone.
 */
#include "support/stampa_velmo.h"

#include "core/context/connessione_archivio.h"
#include "core/datasets/data_set.h"
#include "core/lookup/ricerca_qor.h"
#include "core/print/chiamata_wumo.h"
#include "core/print/richiesta_stampa.h"
#include "core/text/date_utente.h"
#include "core/windows/motore_record.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace test::stampa {

// Given a null buffer, __cxa_demangle allocates the text with malloc, hence the unique_ptr that
// releases it with std::free. When demangling fails the result is null and the raw type name is
// written instead, so there is always some text before the number.
void ScriviEnumerazione(const std::type_info& tipo, long long valore, std::ostream* os)
{
    int stato = 0;
    const std::unique_ptr<char, decltype(&std::free)> nome(
        abi::__cxa_demangle(tipo.name(), nullptr, nullptr, &stato), &std::free);
    *os << (nome ? nome.get() : tipo.name()) << '(' << valore << ')';
}

} // namespace test::stampa

namespace core {

namespace {

// "core::<tipo>::<valore>", or the number when the value has no name here.
template <typename E> void Scrivi(std::ostream* os, const char* tipo, E valore, const char* nome)
{
    // Both branches give a qualified type: here the prefix is written by hand, below it comes from
    // demangling. An EsitoWumo holding an unnamed 9 prints as "core::EsitoWumo(9)".
    if (nome)
        *os << "core::" << tipo << "::" << nome;
    else
        test::stampa::ScriviEnumerazione(typeid(E), static_cast<long long>(valore), os);
}

} // namespace

// Each switch names every value: a value added to an enumeration is a warning here until it
// has its name.
void PrintTo(TEsitoRecord v, std::ostream* os)
{
    // Stays null when v matches no case, as a number cast to the type can. A default label would
    // silence the compiler's warning about a missing value.
    const char* n = nullptr;
    switch (v) {
    case TEsitoRecord::Fatto:
        n = "Fatto";
        break;
    case TEsitoRecord::Occupato:
        n = "Occupato";
        break;
    case TEsitoRecord::Cancellato:
        n = "Cancellato";
        break;
    case TEsitoRecord::Errore:
        n = "Errore";
        break;
    case TEsitoRecord::Rifiutato:
        n = "Rifiutato";
        break;
    }
    Scrivi(os, "TEsitoRecord", v, n);
}

// The header declares this enumeration ahead with quint8 beneath it; that must agree with the real
// definition or this source does not compile. Scrivi widens the value to long long, so an unnamed
// one prints as a number and not as a character.
void PrintTo(TModalitaRecord v, std::ostream* os)
{
    const char* n = nullptr;
    switch (v) {
    case TModalitaRecord::Consultazione:
        n = "Consultazione";
        break;
    case TModalitaRecord::Inserimento:
        n = "Inserimento";
        break;
    case TModalitaRecord::Editazione:
        n = "Editazione";
        break;
    }
    Scrivi(os, "TModalitaRecord", v, n);
}

void PrintTo(TEsitoApertura v, std::ostream* os)
{
    const char* n = nullptr;
    switch (v) {
    case TEsitoApertura::Aperto:
        n = "Aperto";
        break;
    case TEsitoApertura::Mancante:
        n = "Mancante";
        break;
    case TEsitoApertura::InUso:
        n = "InUso";
        break;
    case TEsitoApertura::Fallito:
        n = "Fallito";
        break;
    }
    Scrivi(os, "TEsitoApertura", v, n);
}

void PrintTo(EsitoWumo v, std::ostream* os)
{
    const char* n = nullptr;
    switch (v) {
    case EsitoWumo::Eseguita:
        n = "Eseguita";
        break;
    case EsitoWumo::LibreriaMancante:
        n = "LibreriaMancante";
        break;
    case EsitoWumo::EntrataMancante:
        n = "EntrataMancante";
        break;
    case EsitoWumo::Errore:
        n = "Errore";
        break;
    }
    // The type's name tells equal value names apart: Errore belongs to TEsitoRecord too.
    Scrivi(os, "EsitoWumo", v, n);
}

void PrintTo(AzioneStampa v, std::ostream* os)
{
    const char* n = nullptr;
    switch (v) {
    case AzioneStampa::Nessuna:
        n = "Nessuna";
        break;
    case AzioneStampa::Anteprima:
        n = "Anteprima";
        break;
    case AzioneStampa::Stampa:
        n = "Stampa";
        break;
    case AzioneStampa::StampaMultiOpz:
        n = "StampaMultiOpz";
        break;
    case AzioneStampa::EditaReport:
        n = "EditaReport";
        break;
    case AzioneStampa::MailConPDF:
        n = "MailConPDF";
        break;
    }
    // The type's name is a plain string the compiler does not check: renaming the enumeration
    // means changing it here as well.
    Scrivi(os, "AzioneStampa", v, n);
}

void PrintTo(TAvvisiKolfen v, std::ostream* os)
{
    const char* n = nullptr;
    switch (v) {
    case TAvvisiKolfen::DataModule:
        n = "DataModule";
        break;
    case TAvvisiKolfen::Silenzioso:
        n = "Silenzioso";
        break;
    case TAvvisiKolfen::Comuni:
        n = "Comuni";
        break;
    }
    Scrivi(os, "TAvvisiKolfen", v, n);
}

void PrintTo(EsitoLettura v, std::ostream* os)
{
    const char* n = nullptr;
    switch (v) {
    case EsitoLettura::Letta:
        n = "Letta";
        break;
    case EsitoLettura::Vuota:
        n = "Vuota";
        break;
    case EsitoLettura::NonRiconosciuta:
        n = "NonRiconosciuta";
        break;
    case EsitoLettura::Impossibile:
        n = "Impossibile";
        break;
    }
    Scrivi(os, "EsitoLettura", v, n);
}

// A further enumeration needs its overload declared in the header too; otherwise the tests pick
// the template and print its number.
void PrintTo(TipoDataSet v, std::ostream* os)
{
    const char* n = nullptr;
    switch (v) {
    case TipoDataSet::Query:
        n = "Query";
        break;
    case TipoDataSet::Tabella:
        n = "Tabella";
        break;
    case TipoDataSet::Memoria:
        n = "Memoria";
        break;
    }
    Scrivi(os, "TipoDataSet", v, n);
}

} // namespace core
