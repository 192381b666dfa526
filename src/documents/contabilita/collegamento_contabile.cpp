// Small services of the link with the accounting program: which chart of accounts the company
// keeps, the accounting program's own settings, and the folders of the electronic invoices.

#include "documents/contabilita/contabilita.h"

#include "core/context/tabx_form.h"
#include "platform/localtables/local_table.h"
#include "platform/os/paths.h"

#include <QDir>

namespace documents {

namespace {

// The file-based chart of accounts can be opened for reading.
bool PianoDeiContiLocaleApribile(const QString& contabDir)
{
    QString cartella = contabDir;
    // Either separator at the end is accepted, so "C:\CONTAB" and "C:\CONTAB\" both lead to
    // "C:\CONTAB\PCONTI".
    if (!cartella.endsWith(QLatin1Char('\\')) && !cartella.endsWith(QLatin1Char('/')))
        cartella += QLatin1Char('\\');
    cartella += QStringLiteral("PCONTI");
    localtables::Table pconti(os::nativePath(cartella), QStringLiteral("PCONTI.DB"));
    if (!pconti.exists())
        return false;
    try {
        // Opened shared, and closed at once because only the success of the opening matters.
        pconti.open(localtables::OpenMode::Shared);
        pconti.close();
        return true;
    } catch (const localtables::Error&) {
        // A table error becomes a plain "no", so the caller answers 3 instead of failing.
        return false;
    }
}

} // namespace

// Settings are tested from the cheapest: the accounting database is queried only for the "FB"
// standard, and the disk is touched only once the mirrored mode is on. TDataModuleKestrumF keeps
// the answer after the first success.
quint8 CalcolaStatoContabScad(TTabXForm& ctx)
{
    const QString standard = ctx.GetV(QStringLiteral("StandardContabilita"));
    if (standard.isEmpty() || standard == QLatin1String("PX"))
        return 1;
    if (standard != QLatin1String("FB"))
        return 0;

    db::Query q(ctx.IBDatabase5, ctx.IBTransaction5);
    q.setSql(QStringList{QStringLiteral("SELECT"), QStringLiteral("  TESTO"),
                         QStringLiteral("FROM"), QStringLiteral("  TABX"), QStringLiteral("WHERE"),
                         QStringLiteral("  NOME='ModoContabScad'")});
    q.open();
    // A missing setting reads as empty text and so counts as mode off, giving 1 below.
    const QString modo = q.eof() ? QString() : q.field(0).asString();
    q.close();
    if (modo != QLatin1String("1"))
        return 1;

    const QString contabDir = ctx.GetV(QStringLiteral("ContabDir"));
    if (contabDir.isEmpty())
        return 3;
    // The mirror needs a file-based chart that opens; otherwise the relational one stands alone.
    return PianoDeiContiLocaleApribile(contabDir) ? 2 : 3;
}

QString ValoreTabXBrelona(TTabXForm& ctx, const QString& nome, bool perUtente)
{
    db::Query q(ctx.IBDatabase5, ctx.IBTransaction5);
    QStringList sql{QStringLiteral("SELECT TESTO FROM TABX"),
                    QStringLiteral("WHERE (NOME=:NOME)")};
    // The condition and its parameter depend on the same flag: UTENTE can be bound only when the
    // statement names it.
    if (perUtente)
        sql << QStringLiteral("AND(UTENTE=:UTENTE)");
    q.setSql(sql);
    q.setString(QStringLiteral("NOME"), nome);
    if (perUtente)
        q.setInt(QStringLiteral("UTENTE"), ctx.GetNumUser());
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

// With 5 March 2024, "C:\FTE" gives "C:\FTE\2024\03\" and "/srv/fte" gives "/srv/fte/2024/03/". A
// base that mixes both separators, or has none, gets backslashes.
QString ComponiPercorsoFTE(const QString& cartellaBase, const QDate& data)
{
    // A path of this machine keeps its slashes; a stored Windows path its backslashes.
    const bool locale =
        cartellaBase.contains(QLatin1Char('/')) && !cartellaBase.contains(QLatin1Char('\\'));
    const QChar separatore = locale ? QLatin1Char('/') : QLatin1Char('\\');
    QString percorso = cartellaBase;
    if (!percorso.endsWith(QLatin1Char('\\')) && !percorso.endsWith(QLatin1Char('/')))
        percorso += separatore;
    // Year first, because mkdir creates a single level and the month folder needs its parent.
    for (const QString& parte :
         {data.toString(QStringLiteral("yyyy")), data.toString(QStringLiteral("MM"))}) {
        percorso += parte + separatore;
        // The native form serves only the disk calls; the returned path keeps the base folder's
        // style.
        const QString cartella = os::nativePath(percorso);
        if (!QDir(cartella).exists())
            QDir().mkdir(cartella);
    }
    return percorso;
}

} // namespace documents
