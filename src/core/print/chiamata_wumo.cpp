/*
 * Carries one call into the print library and turns its outcome into a RispostaWumo. Each
 * ChiamaWumo function encodes its argument, names an entry and supplies a lambda that casts the
 * bare address to that entry's signature, while Chiama does the loading, the lookup and the
 * reading of the error. StampaRichiesta sits on top and turns the outcome into the words shown to
 * the user.
 */
#include "core/print/chiamata_wumo.h"

#include "api/wumo_api.h"
#include "platform/os/library.h"

#include <QFile>

#include <functional>

namespace core {

namespace {

// `entrata` and the cast inside `chiamata` must agree: the address arrives as void*, so the
// compiler cannot check the pair.
RispostaWumo Chiama(const char* entrata, const std::function<int32_t(void*)>& chiamata)
{
    os::Library lib(QStringLiteral("Wumo"));
    if (!lib.load())
        return {EsitoWumo::LibreriaMancante, {}};
    void* fn = lib.function(entrata);
    if (!fn)
        return {EsitoWumo::EntrataMancante, {}};
    const int32_t risposta = chiamata(fn);
    if (risposta == 0)
        return {};
    RispostaWumo r{EsitoWumo::Errore, {}, risposta == kWumoProgettoRifiutato};
    // Asked while `lib` is still in scope, because the text comes from the library itself. Without
    // this entry the outcome is still Errore, with an empty messaggio.
    if (auto errore = reinterpret_cast<WumoUltimoErroreFn>(lib.function("WumoUltimoErrore"))) {
        char16_t testo[kWumoCapacitaErrore] = {};
        errore(testo, kWumoCapacitaErrore);
        r.messaggio = QString::fromUtf16(testo);
    }
    return r;
}

} // namespace

RispostaWumo ChiamaWumoRichiesta(int utente, const QString& richiesta)
{
    // A named local, so that the pointer the lambda hands over lives until the library returns.
    const QByteArray testo = richiesta.toUtf8();
    return Chiama("ShowWumo11UniFormD", [&](void* fn) {
        return reinterpret_cast<ShowWumo11UniFormDFn>(fn)(utente, 0, testo.constData());
    });
}

RispostaWumo ChiamaWumoXML(const QString& percorso)
{
    const QByteArray nome = QFile::encodeName(percorso);
    return Chiama("ShowWumo11XMLFormD", [&](void* fn) {
        return reinterpret_cast<ShowWumo11XMLFormDFn>(fn)(nome.constData());
    });
}

RispostaWumo ChiamaWumoDati(const char* entrata, void* dati, TCellaContesto* cella)
{
    return Chiama(entrata,
                  [&](void* fn) { return reinterpret_cast<ShowWumo11DatiFn>(fn)(dati, cella); });
}

bool StampaRichiesta(int utente, const QString& richiesta, QString& messaggio)
{
    const RispostaWumo risposta = ChiamaWumoRichiesta(utente, richiesta);
    switch (risposta.esito) {
    case EsitoWumo::Eseguita:
        return true;
    case EsitoWumo::LibreriaMancante:
        messaggio =
            QStringLiteral("Attenzione: libreria di stampa Wumo non trovata: stampa non eseguita");
        break;
    case EsitoWumo::EntrataMancante:
        messaggio = QStringLiteral("Attenzione: la libreria di stampa Wumo non offre la "
                                   "stampa richiesta: stampa non eseguita");
        break;
    case EsitoWumo::Errore:
        messaggio = QStringLiteral("Errore nell'accesso alla DLL Wumo\n") + risposta.messaggio;
        break;
    }
    return false;
}

} // namespace core
