#pragma once

// How a failing check prints the project's own result types: the value's name
// ("core::TEsitoRecord::Occupato") instead of the bytes of the object. Every test source sees
// these (the test programs include this file first, after stampa_qt.h).
//
// The record cycle's outcomes and the other enumerations of core have their names here; any
// other scoped enumeration of the project's namespaces prints as its type and number
// ("clients::TClientiForm::TRisultato(2)"), never as bytes.

#include <QtGlobal>

#include <concepts>
#include <ostream>
#include <type_traits>
#include <typeinfo>

namespace test::stampa {

// The enumeration's type as the source names it, and the value as a number.
void ScriviEnumerazione(const std::type_info& tipo, long long valore, std::ostream* os);

template <typename E>
concept EnumerazioneConAmbito = std::is_enum_v<E> && !std::is_convertible_v<E, int>;

template <EnumerazioneConAmbito E> void PrintTo(const E& valore, std::ostream* os)
{
    ScriviEnumerazione(typeid(E),
                       static_cast<long long>(static_cast<std::underlying_type_t<E>>(valore)), os);
}

} // namespace test::stampa

// The project's namespaces: a failing check looks for a printer in the value's own namespace.
namespace core {
using test::stampa::PrintTo;
} // namespace core
namespace clients {
using test::stampa::PrintTo;
} // namespace clients
namespace services {
using test::stampa::PrintTo;
} // namespace services
namespace documents {
using test::stampa::PrintTo;
} // namespace documents
namespace wumo {
using test::stampa::PrintTo;
} // namespace wumo
namespace kolfen {
using test::stampa::PrintTo;
} // namespace kolfen
namespace tesk {
using test::stampa::PrintTo;
} // namespace tesk
namespace kestrumf {
using test::stampa::PrintTo;
} // namespace kestrumf
namespace host {
using test::stampa::PrintTo;
} // namespace host
namespace db {
using test::stampa::PrintTo;
} // namespace db
namespace ini {
using test::stampa::PrintTo;
} // namespace ini
namespace os {
using test::stampa::PrintTo;
} // namespace os
namespace ui {
using test::stampa::PrintTo;
} // namespace ui
namespace localtables {
using test::stampa::PrintTo;
} // namespace localtables

// Core's enumerations by the names of their values.
namespace core {
enum class TEsitoRecord;
enum class TModalitaRecord : quint8;
enum class TEsitoApertura;
enum class EsitoWumo;
enum class AzioneStampa;
enum class TAvvisiKolfen;
enum class EsitoLettura;
enum class TipoDataSet;
void PrintTo(TEsitoRecord valore, std::ostream* os);
void PrintTo(TModalitaRecord valore, std::ostream* os);
void PrintTo(TEsitoApertura valore, std::ostream* os);
void PrintTo(EsitoWumo valore, std::ostream* os);
void PrintTo(AzioneStampa valore, std::ostream* os);
void PrintTo(TAvvisiKolfen valore, std::ostream* os);
void PrintTo(EsitoLettura valore, std::ostream* os);
void PrintTo(TipoDataSet valore, std::ostream* os);
} // namespace core
