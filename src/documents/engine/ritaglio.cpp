#include "documents/engine/ritaglio.h"

#include "documents/engine/documenti.h"
#include "documents/engine/numerazione_interna.h"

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

void RendiVisibile(core::TTabXForm& ctx, const Serie& s, qint64 id)
{
    if (Visibile(ctx, s, id))
        return;
    ctx.IBTransaction1.commit();
    if (!Visibile(ctx, s, id))
        throw db::Error(QStringLiteral("documento incollato non visibile"));
}

// Takes a pasted document off again; false when it stays.
bool Togli(core::TTabXForm& ctx, const Serie& s, qint64 id)
{
    try {
        RendiVisibile(ctx, s, id);
        const QVariantMap chiave{{QStringLiteral("ID"), id}};
        UnitaDiLavoro(ctx, [&] {
            Istruzione{{QStringLiteral("DELETE FROM %1").arg(s.righe), QStringLiteral("WHERE"),
                        QStringLiteral("  IDFATTURA=:ID")},
                       chiave}
                .esegui(ctx.IBDatabase1, ctx.IBTransaction1);
            Istruzione{{QStringLiteral("DELETE FROM %1").arg(s.testata), QStringLiteral("WHERE"),
                        QStringLiteral("  ID=:ID")},
                       chiave}
                .esegui(ctx.IBDatabase1, ctx.IBTransaction1);
        });
        return true;
    } catch (const db::Error&) {
        return false;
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
    QString erroreLibreria;
    bool senzaLibreria = false;
    qint64 chiave = 0;
    bool incollato = false;
    try {
        for (int i = 0; i < kTentativiNumerazione && !incollato; ++i) {
            // The series is held from taking the number until the paste is committed with
            // it: header, lines and number become visible at once, so however the program
            // ends, there is either no pasted document or a numbered one, and no operator of
            // this system can take the number meanwhile.
            BloccoNumerazione blocco(ctx, s);
            const QDate oggi = QDate::currentDate();
            const NumeroScritto scritto = ProssimoNumero(ctx, s, oggi);
            const QString documento =
                core::TestoIncollaDocumento(s.testata, s.generatoreId, oggi, scritto.numero);
            if (!core::ChiamaIncollaE2(ctx.GetNumUser(), documento, chiave, &erroreLibreria) ||
                chiave <= 0) {
                senzaLibreria = erroreLibreria.isEmpty();
                break; // nothing was pasted
            }
            incollato = true;
            // A program that numbers without the lock took a ticket meanwhile and may hold
            // the same number: the pasted document goes, and the paste is tried again.
            if (!GuardiaIntatta(ctx, s, scritto))
                incollato = !Togli(ctx, s, chiave);
        }
        if (incollato)
            RendiVisibile(ctx, s, chiave);
    } catch (const db::Error&) {
        // The series could not be taken (nothing was pasted), or the pasted document, which
        // has its number, could not be looked at again.
    }
    if (incollato) {
        idNuovo = QString::number(chiave);
        return true;
    }
    if (!erroreLibreria.isEmpty())
        ui::prompts().error(erroreLibreria);
    else if (!senzaLibreria)
        ui::prompts().error(kNonNumerato);
    return false;
}

} // namespace documents
