#include "core/errori/guardia.h"

#include "core/errori/errore_utente.h"
#include "platform/db/error.h"
#include "platform/ui/prompts.h"

#include <new>

namespace core {

QString TestoEccezione(const std::exception_ptr& eccezione)
{
    try {
        std::rethrow_exception(eccezione);
    } catch (const db::Error& e) {
        if (e.isLockConflict())
            return QStringLiteral("Attenzione: i dati sono in uso da parte di un altro "
                                  "operatore.\nNulla è stato salvato: riprovare più tardi.");
        if (e.isStringTruncation())
            return QStringLiteral("Attenzione: un testo è più lungo di quanto l'archivio possa "
                                  "contenere.\nNulla è stato salvato.");
        // The database's own words follow the library's, as for every failed statement.
        return QStringLiteral("Errore nell'accesso all'archivio") + QLatin1Char('\n') + e.text();
    } catch (const ErroreUtente& e) {
        return e.messaggio();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Memoria insufficiente: l'operazione non è stata completata.");
    } catch (const std::exception& e) {
        // The system's own errors carry Italian texts; the heading says what happened anyway.
        return QStringLiteral("Operazione non riuscita:") + QLatin1Char('\n') +
               QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Operazione non riuscita per un errore imprevisto.");
}

bool Guardia(const std::function<void()>& comando, const std::function<void()>& primaDelMessaggio)
{
    std::exception_ptr eccezione;
    try {
        comando();
        return true;
    } catch (...) {
        eccezione = std::current_exception();
    }
    // Out of the handler: what follows may open windows and run their event loops.
    try {
        if (primaDelMessaggio)
            primaDelMessaggio();
    } catch (...) {
    }
    try {
        ui::prompts().error(TestoEccezione(eccezione));
    } catch (...) {
    }
    return false;
}

} // namespace core
