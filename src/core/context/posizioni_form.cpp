#include "core/context/posizioni_form.h"

#include "core/datasets/aggiornamento_sql.h"

#include "platform/db/db.h"
#include "platform/ui/geometry.h"

#include <QWidget>

namespace core {

namespace {

// The row of one window. The key's parameters are named apart from the columns, which the
// update statement binds under their own names.
const QStringList kChiave = {QStringLiteral("WHERE (CodiceSituazione=:CHIAVE_SITUAZIONE)"),
                             QStringLiteral("AND (CodiceUtente=:CHIAVE_UTENTE)"),
                             QStringLiteral("AND (CodiceProgetto=:CHIAVE_PROGETTO)")};

void LegaChiave(db::Query& q, int utente, int situazione, int progetto)
{
    q.setInt(QStringLiteral("CHIAVE_SITUAZIONE"), situazione);
    q.setInt(QStringLiteral("CHIAVE_UTENTE"), utente);
    q.setInt(QStringLiteral("CHIAVE_PROGETTO"), progetto);
}

void ApriPosizione(db::Query& q, int utente, int situazione, int progetto)
{
    q.setSql(QStringList{QStringLiteral("SELECT * FROM \"STOPOS1\"")} + kChiave);
    LegaChiave(q, utente, situazione, progetto);
    q.open();
}

} // namespace

void SalvaPosizioneForm(QWidget* form, int utente, int situazione, int progetto,
                        db::Database& database)
{
    db::Transaction tr(database, db::TransactionOptions::main());
    tr.start();
    db::Query q(database, tr);
    ApriPosizione(q, utente, situazione, progetto);

    const ui::WindowRect r = ui::windowRect(form);
    const int geometria[4] = {r.left, r.top, r.width, r.height};
    const char* const colonne[4] = {"PosX", "PosY", "DimX", "DimY"};
    bool daScrivere = q.eof();
    for (int i = 0; i < 4 && !daScrivere; ++i) {
        const db::Field f = q.field(QLatin1String(colonne[i]));
        daScrivere = f.isNull() || f.asInt() != geometria[i];
    }

    if (daScrivere) {
        TAggiornamentoSQL agg;
        db::Query w(database, tr);
        if (!q.eof()) {
            GeneraSQLAggiornamento(q, QStringLiteral("STOPOS1"), QStringLiteral("UPDATE"), agg);
            w.setSql(agg.ModifySQL + kChiave);
            // Every column keeps its value but the geometry.
            for (int i = 0; i < q.fieldCount(); ++i)
                w.setValue(q.fieldName(i), q.field(i).asVariant());
            LegaChiave(w, utente, situazione, progetto);
        } else {
            GeneraSQLAggiornamento(q, QStringLiteral("STOPOS1"), QStringLiteral("INSERT"), agg);
            w.setSql(agg.InsertSQL);
            for (int i = 0; i < q.fieldCount(); ++i)
                w.setNull(q.fieldName(i));
            w.setInt(QStringLiteral("CodiceProgetto"), progetto);
            w.setInt(QStringLiteral("CodiceSituazione"), situazione);
            w.setInt(QStringLiteral("CodiceUtente"), utente);
        }
        for (int i = 0; i < 4; ++i)
            w.setInt(QLatin1String(colonne[i]), geometria[i]);
        q.close();
        w.execute();
    }
    q.close();
    if (tr.active())
        tr.commit();
}

void RipristinaPosizioneForm(QWidget* control, int utente, int situazione, int progetto,
                             db::Database& database)
{
    db::Transaction tr(database, db::TransactionOptions::readOnly());
    tr.start();
    db::Query q(database, tr);
    ApriPosizione(q, utente, situazione, progetto);
    if (!q.eof()) {
        ui::setWindowRect(control, {q.field(QStringLiteral("PosX")).asInt(),
                                    q.field(QStringLiteral("PosY")).asInt(),
                                    q.field(QStringLiteral("DimX")).asInt(),
                                    q.field(QStringLiteral("DimY")).asInt()});
    }
    q.close();
    tr.rollback();
}

} // namespace core
