#pragma once

// What the simple table windows edit: the rows of one table held in memory in key order, a
// current row, an edit or insert buffer written back with bound values, and the save state
// that tells whether there are unsaved changes (the window's save button shows it). The rows
// are a data set of the table kind, so the shared grid shows, sorts and filters them.

#include "core/datasets/data_set.h"
#include "platform/db/db.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace core {

class TDataSetTabella : public TDataSet
{
    Q_OBJECT

public:
    enum class Stato { Chiuso, Consultazione, Modifica, Inserimento };

    // Works in the database's default transaction unless another is given. The table must be
    // a plain name the archive has (checked at open); its first column is its key.
    TDataSetTabella(db::Database& database, const QString& tabella,
                    db::Transaction* transazione = nullptr);
    ~TDataSetTabella() override;

    TipoDataSet Tipo() const override { return TipoDataSet::Tabella; }
    db::Database* BaseDati() const override { return db_; }
    db::Database& Archivio() const { return *db_; }
    db::Transaction& Transazione() const;
    const QString& NomeTabella() const { return tabella_; }

    Stato StatoAttuale() const { return Aperto() ? stato_ : Stato::Chiuso; }

    int NumeroRighe() const override { return static_cast<int>(vista_.size()); }
    QVariant ValoreIn(int riga, int colonna) const override;

    // Moving posts a pending change first, as every move of the set does.
    void Primo();
    void Ultimo();
    void Prossimo();

    // The key of the current row (null when there is none); going back to it finds the row
    // with that key after a fresh read.
    QVariant Segnalibro() const;
    bool VaiASegnalibro(const QVariant& segnalibro);
    // The first row whose field, read as text, equals the text of the value.
    bool Trova(const QString& campo, const QVariant& valore);

    // The edit or insert buffer while editing, the current row otherwise.
    QVariant Valore(int i) const override;
    // Throws db::Error for a field the table does not have.
    QVariant Valore(const QString& nome) const;
    // Only in edit or insert state.
    void ImpostaValore(const QString& nome, const QVariant& v);
    void ImpostaValore(int i, const QVariant& v);

    // Starts editing the current row; false (still browsing) when the before-edit check
    // refuses or there is no row.
    bool Modifica();
    // A new empty row at the end, in insert state.
    void Aggiungi();
    // Writes the pending change (UPDATE or INSERT, values bound); a failure leaves it pending.
    void Registra();
    void Annulla();
    // Posts a pending change, then moves by n rows.
    void Sposta(int n);
    // Deletes the current row from the table; throws db::Error when no row was deleted.
    void Elimina();

    // Texts are compared without case; a pending change is posted first.
    void Ordina(const QStringList& campi, bool discendente) override;
    void Filtra(Filtro accetta) override;
    bool Filtrato() const override { return static_cast<bool>(filtro_); }

    // Called before an edit starts; false stops it.
    std::function<bool(TDataSetTabella&)> PrimaDiModificare;

protected:
    void ApriRighe() override;
    void ChiudiRighe() override;
    void PrimaDiSpostarsi() override { Registra(); }

private:
    // The rows the filter accepts, in the rows' order.
    void Rifai();
    std::vector<QVariant>& Corrente() { return righe_[static_cast<size_t>(vista_[cur_])]; }

    db::Database* db_;
    db::Transaction* tr_;
    QString tabella_;
    std::vector<std::vector<QVariant>> righe_;
    std::vector<int> vista_;
    Filtro filtro_;
    std::vector<QVariant> buffer_;
    std::vector<bool> cambiati_;
    Stato stato_ = Stato::Chiuso;
};

// The save state of a table window: Tag 0 with the green picture when everything is saved,
// Tag 1 with the red one while changes are pending. The edit cycle of the context object
// sets it; the window shows it (TPulsanteSalva), told through `Cambiato`.
class TStatoSalva
{
public:
    int Tag() const { return tag_; }
    // The picture file of the state (PercorsoVerde or PercorsoRosso of the context).
    const QString& Immagine() const { return immagine_; }
    void Imposta(int tag, const QString& immagine);

    std::function<void()> Cambiato;

private:
    int tag_ = 0;
    QString immagine_;
};

} // namespace core
