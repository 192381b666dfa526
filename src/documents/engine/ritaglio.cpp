#include "documents/engine/ritaglio.h"

#include "documents/engine/documenti.h"
#include "documents/engine/istruzione.h"

#include "core/context/tabx_form.h"
#include "core/lookup/copia_incolla.h"
#include "platform/db/db.h"
#include "platform/ui/prompts.h"

#include <QDate>

namespace documents {

namespace {

// A numbering that lost the race with another program's numbering is tried again this often
// before the paste is given up.
constexpr int kTentativiNumerazione = 3;

const QString kNonNumerato = QStringLiteral(
    "Attenzione: non è stato possibile numerare il documento incollato, che non è stato "
    "creato. Riprovare fra qualche istante.");

// The pasted rows were committed through the lookup library's own attachment; the shared
// transaction sees them once its snapshot is newer than that commit.
bool Visibile(core::TTabXForm& ctx, const Serie& s, qint64 id)
{
    if (!ctx.IBTransaction1.active())
        ctx.IBTransaction1.start();
    db::Query q(ctx.IBDatabase1, ctx.IBTransaction1);
    q.setSql(QStringList{QStringLiteral("SELECT COUNT(*)"),
                         QStringLiteral("FROM %1").arg(s.testata), QStringLiteral("WHERE"),
                         QStringLiteral("  ID=:ID")});
    q.setInt(QStringLiteral("ID"), id);
    q.open();
    return q.field(0).asInt() == 1;
}

void Togli(core::TTabXForm& ctx, const Serie& s, qint64 id)
{
    try {
        const QVariantMap chiave{{QStringLiteral("ID"), id}};
        Istruzione{{QStringLiteral("DELETE FROM %1").arg(s.righe), QStringLiteral("WHERE"),
                    QStringLiteral("  IDFATTURA=:ID")},
                   chiave}
            .esegui(ctx.IBDatabase1, ctx.IBTransaction1);
        Istruzione{{QStringLiteral("DELETE FROM %1").arg(s.testata), QStringLiteral("WHERE"),
                    QStringLiteral("  ID=:ID")},
                   chiave}
            .esegui(ctx.IBDatabase1, ctx.IBTransaction1);
        ctx.IBTransaction1.commitRetaining();
    } catch (const db::Error&) {
        if (ctx.IBTransaction1.active())
            ctx.IBTransaction1.rollbackRetaining();
    }
}

} // namespace

bool CopiaInRitaglio(core::TTabXForm& ctx, const Serie& s, const QString& id)
{
    return core::ChiamaCopiaE2(
        ctx.GetNumUser(), core::TestoCopiaDocumento(s.testata, s.righe, id, ctx.GetNumUser()));
}

bool IncollaDaRitaglio(core::TTabXForm& ctx, const Serie& s, QString& idNuovo)
{
    idNuovo.clear();
    // Pasted without a number, which the guarded numbering gives it right after.
    qint64 chiave = 0;
    if (!core::ChiamaIncollaE2(
            ctx.GetNumUser(),
            core::TestoIncollaDocumento(s.testata, s.generatoreId, QDate::currentDate()),
            chiave) ||
        chiave <= 0)
        return false;

    bool numerato = false;
    try {
        if (!Visibile(ctx, s, chiave)) {
            ctx.IBTransaction1.commit();
            if (!Visibile(ctx, s, chiave))
                throw db::Error(QStringLiteral("documento incollato non visibile"));
        }
        for (int i = 0; i < kTentativiNumerazione && !numerato; ++i)
            numerato = AssegnaNumeroDocumento(ctx, QString::number(chiave), s);
    } catch (const db::Error&) {
        numerato = false;
    }
    if (!numerato) {
        Togli(ctx, s, chiave);
        ui::prompts().error(kNonNumerato);
        return false;
    }
    idNuovo = QString::number(chiave);
    return true;
}

} // namespace documents
