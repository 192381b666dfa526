/*
 * Keeps the one installed query tool and opens it only after the request, the tool's presence and
 * the caller's preparation have been checked, in that order.
 */
#include "core/grid/strumento_query.h"

namespace core {

namespace {

TStrumentoQuery& Strumento()
{
    static TStrumentoQuery s;
    return s;
}

} // namespace

TStrumentoQuery InstallaStrumentoQuery(TStrumentoQuery strumento)
{
    TStrumentoQuery prima = std::move(Strumento());
    Strumento() = std::move(strumento);
    return prima;
}

bool ApriQueryArchivio(const TRichiestaQuery& r, QString& errore)
{
    if (r.Tabella.trimmed().isEmpty() || !r.BaseDati) {
        errore = QStringLiteral("Attenzione: nessuna tabella su cui aprire lo strumento Query");
        return false;
    }
    // Calling a copy lets the installed tool be replaced while its window is open without
    // destroying the function being run.
    const TStrumentoQuery strumento = Strumento();
    if (!strumento) {
        errore = QStringLiteral("Attenzione: lo strumento Query non è installato");
        return false;
    }
    if (r.Prepara && !r.Prepara(errore))
        return false;
    strumento(r);
    return true;
}

} // namespace core
