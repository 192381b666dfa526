/*
 * Adds, deletes, writes and sorts the rows of an in-memory table. Changes to the set or order of
 * rows go through CambiaRighe, with cur_ set inside the callback; a cell write borrows the table's
 * cursor, puts it back and announces only its row.
 */
#include "core/datasets/tabella_lista.h"

namespace core {

void TTabellaLista::ImpostaSolaLettura(const QStringList& campi)
{
    soloLettura_.clear();
    for (const QString& c : campi)
        soloLettura_.insert(c.trimmed().toUpper());
}

bool TTabellaLista::CampoSolaLettura(const QString& campo) const
{
    return soloLettura_.contains(campo.trimmed().toUpper());
}

bool TTabellaLista::Aggiungi()
{
    if (!Aperto())
        Apri();
    // Posted while the old row is still current, so pending edits do not land in the appended one.
    PostaModifiche();
    if (PrimaDiInserire && !PrimaDiInserire())
        return false;
    CambiaRighe(
        [this] {
            Tabella().append();
            cur_ = Tabella().recNo();
        },
        true);
    return true;
}

bool TTabellaLista::Elimina()
{
    if (Fine())
        return false;
    if (PrimaDiEliminare && !PrimaDiEliminare())
        return false;
    CambiaRighe(
        [this] {
            Tabella().setRecNo(cur_);
            Tabella().remove();
            cur_ = Tabella().recNo();
        },
        true);
    return true;
}

bool TTabellaLista::Imposta(int riga, const QString& campo, const QVariant& valore)
{
    const int c = Tabella().columnIndex(campo);
    if (riga < 0 || riga >= NumeroRighe() || c < 0)
        return false;
    if (protetti_ && CampoSolaLettura(campo))
        return false;
    db::MemTable& t = Tabella();
    const int corrente = t.recNo();
    t.setRecNo(riga);
    const QVariant prima = t.value(c);
    t.setValue(c, valore);
    // The value is read back after the write, so one that converts to what was already there
    // counts as unchanged and calls no handler. The null test tells a null from an empty value
    // that compares equal.
    const bool cambiato = prima != t.value(c) || prima.isNull() != t.value(c).isNull();
    t.setRecNo(corrente);
    if (!cambiato)
        return true;
    emit RigheModificate(riga, riga);
    if (DopoModifica)
        DopoModifica();
    return true;
}

void TTabellaLista::OrdinaPer(const QString& campo)
{
    // Read before the sort, because afterwards the same position may hold another row.
    const QVariant corrente = Valore(campo);
    const int c = Tabella().columnIndex(campo);
    CambiaRighe(
        [&] {
            Tabella().sort({campo});
            for (int r = 0; r < NumeroRighe(); ++r)
                if (!corrente.isNull() && ValoreIn(r, c) == corrente)
                    cur_ = r;
        },
        true);
}

} // namespace core
