/*
 * Keeps window rectangles in the table STOPOS1, looked up by situation, user and project.
 * SalvaPosizioneForm reads the stored row and writes only when the rectangle differs;
 * RipristinaPosizioneForm reads the same row and moves the window to it. Both go through
 * ApriPosizione, so they agree on the key.
 */
#include "core/context/posizioni_form.h"

#include "core/errori/conserva_senza_attesa.h"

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

// Bound by name, since the arguments come in another order than the conditions in kChiave. All
// three are plain integers: the compiler will not notice two of them swapped.
void LegaChiave(db::Query& q, int utente, int situazione, int progetto)
{
    q.setInt(QStringLiteral("CHIAVE_SITUAZIONE"), situazione);
    q.setInt(QStringLiteral("CHIAVE_UTENTE"), utente);
    q.setInt(QStringLiteral("CHIAVE_PROGETTO"), progetto);
}

// Leaves the query open; callers test eof() for a missing row and close it themselves.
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
    const ui::WindowRect r = ui::windowRect(form);
    const int geometria[4] = {r.left, r.top, r.width, r.height};
    // Same order as `geometria`: the loops below pair the two arrays by index.
    const char* const colonne[4] = {"PosX", "PosY", "DimX", "DimY"};
    const QString nonConservata =
        QStringLiteral("Posizione della finestra %1 (progetto %2) non conservata")
            .arg(situazione)
            .arg(progetto);
    // The lambda holds references to this function's locals, so it must not outlive the call. It
    // neither commits nor rolls back the transaction it is given.
    ConservaSenzaAttesa(database, nonConservata, [&](db::Transaction& tr) {
        db::Query q(database, tr);
        ApriPosizione(q, utente, situazione, progetto);
        bool daScrivere = q.eof();
        // Stops at the first difference: stored 100, 50, 800, 600 against 120, 50, 800, 600 is
        // settled at PosX. A null column counts as different.
        for (int i = 0; i < 4 && !daScrivere; ++i) {
            const db::Field f = q.field(QLatin1String(colonne[i]));
            daScrivere = f.isNull() || f.asInt() != geometria[i];
        }
        q.close();
        if (!daScrivere)
            return;
        // The geometry alone is written: the row's other columns keep their values.
        db::Query w(database, tr);
        w.setSql(QStringList{QStringLiteral("UPDATE \"STOPOS1\" SET PosX=:PosX, PosY=:PosY,"),
                             QStringLiteral("DimX=:DimX, DimY=:DimY")} +
                 kChiave);
        LegaChiave(w, utente, situazione, progetto);
        for (int i = 0; i < 4; ++i)
            w.setInt(QLatin1String(colonne[i]), geometria[i]);
        w.execute();
        // No row matched the key, so this is the window's first saving and the row is inserted.
        if (w.rowsAffected() == 0) {
            w.setSql(QStringList{
                QStringLiteral("INSERT INTO \"STOPOS1\" (CodiceSituazione, CodiceUtente,"),
                QStringLiteral("CodiceProgetto, PosX, PosY, DimX, DimY)"),
                QStringLiteral("VALUES (:CHIAVE_SITUAZIONE, :CHIAVE_UTENTE, :CHIAVE_PROGETTO,"),
                QStringLiteral(":PosX, :PosY, :DimX, :DimY)")});
            // The statement has been replaced, so key and geometry are bound again for it.
            LegaChiave(w, utente, situazione, progetto);
            for (int i = 0; i < 4; ++i)
                w.setInt(QLatin1String(colonne[i]), geometria[i]);
            w.execute();
        }
    });
}

void RipristinaPosizioneForm(QWidget* control, int utente, int situazione, int progetto,
                             db::Database& database)
{
    db::Transaction tr(database, db::TransactionOptions::readOnly());
    tr.start();
    db::Query q(database, tr);
    ApriPosizione(q, utente, situazione, progetto);
    // Without a stored row the window stays where it is.
    if (!q.eof()) {
        ui::setWindowRect(control, {q.field(QStringLiteral("PosX")).asInt(),
                                    q.field(QStringLiteral("PosY")).asInt(),
                                    q.field(QStringLiteral("DimX")).asInt(),
                                    q.field(QStringLiteral("DimY")).asInt()});
    }
    q.close();
    // Nothing was written, so a rollback is enough to end the transaction.
    tr.rollback();
}

} // namespace core
