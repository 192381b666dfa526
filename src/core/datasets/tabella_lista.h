#pragma once

// TTabellaLista: the in-memory table of a record's detail rows while its list page is open.
// Rows are added and removed only by the list's own operations: an insertion or a deletion
// asks the window's handler first (PrimaDiInserire, PrimaDiEliminare), which lets it through
// only while the window's matching flag is set, so a grid's own keys never add or drop a row.
// Every value written into a row is told to DopoModifica (the window marks the list changed).
// Fields named read only take values only from the list code (SoloLettura off around it).

#include "core/datasets/data_set.h"

#include <QSet>

#include <functional>

namespace core {

// The three flags of a list page: the window owns them and lends them, by reference, to its
// list frame.
struct TFlagLista
{
    bool Inserimento = false;  // rows may be appended now
    bool Eliminazione = false; // rows may be deleted now
    bool Modificata = false;   // the rows differ from the stored ones
};

// Sets a flag for the life of the object and clears it again.
class TConFlag
{
public:
    explicit TConFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~TConFlag() { flag_ = false; }
    TConFlag(const TConFlag&) = delete;
    TConFlag& operator=(const TConFlag&) = delete;

private:
    bool& flag_;
};

class TTabellaLista : public TDataSetMemoria
{
    Q_OBJECT

public:
    TTabellaLista() = default;

    // The window's handlers: an insertion or deletion is abandoned, silently, when its handler
    // answers false; DopoModifica follows every value written into a row.
    std::function<bool()> PrimaDiInserire;
    std::function<bool()> PrimaDiEliminare;
    std::function<void()> DopoModifica;
    // Writes the pending edits of the controls bound to the current row (before the row moves,
    // before a save, before rows are added).
    std::function<void()> Posta;

    // The fields the user never edits (row number, diary slot).
    void ImpostaSolaLettura(const QStringList& campi);
    bool CampoSolaLettura(const QString& campo) const;
    // While false, read-only fields take values too (the list code writing them).
    void ProteggiSolaLettura(bool proteggi) { protetti_ = proteggi; }

    // Appends a row and makes it current; false when the window refused the insertion.
    bool Aggiungi();
    // Deletes the current row; false when there is none or the window refused the deletion.
    bool Elimina();
    // Writes a value into row `riga`; false for a read-only field while protected.
    bool Imposta(int riga, const QString& campo, const QVariant& valore);
    bool Imposta(const QString& campo, const QVariant& valore)
    {
        return Imposta(RigaCorrente(), campo, valore);
    }
    // Orders the rows by `campo` (ascending), keeping the current row where it moves.
    void OrdinaPer(const QString& campo);
    void PostaModifiche()
    {
        if (Posta)
            Posta();
    }

protected:
    void PrimaDiSpostarsi() override { PostaModifiche(); }

private:
    QSet<QString> soloLettura_;
    bool protetti_ = true;
};

} // namespace core
