/*
 * Keeps the one installed query tool for local tables and runs a copy of it, handing back the code
 * it returns.
 */
#include "core/grid/strumento_query_locale.h"

namespace core {

namespace {

TStrumentoQueryLocale& Strumento()
{
    // Built on the first call, so a tool can be installed even during another file's static
    // initialisation.
    static TStrumentoQueryLocale s;
    return s;
}

} // namespace

TStrumentoQueryLocale InstallaStrumentoQueryLocale(TStrumentoQueryLocale strumento)
{
    TStrumentoQueryLocale prima = std::move(Strumento());
    Strumento() = std::move(strumento);
    return prima;
}

bool ApriQueryLocale(const TRichiestaQueryLocale& r, QString& codice, QString& errore)
{
    codice.clear();
    errore.clear();
    const TStrumentoQueryLocale strumento = Strumento();
    if (!strumento) {
        errore = QStringLiteral("Attenzione: lo strumento Query non è installato");
        return false;
    }
    return strumento(r, codice);
}

} // namespace core
