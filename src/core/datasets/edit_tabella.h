#pragma once

// What the simple table windows edit: the rows of one table held in memory in key order, a
// current row, an edit or insert buffer written back with bound values, and the save state
// that tells whether there are unsaved changes (the window's save button shows it).

#include "platform/db/db.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace core {

class TDataSetTabella
{
public:
    enum class Stato { Chiuso, Consultazione, Modifica, Inserimento };

    // Works in the database's default transaction unless another is given. The table must be
    // a plain name the archive has (checked at open); its first column is its key.
    TDataSetTabella(db::Database& database, const QString& tabella,
                    db::Transaction* transazione = nullptr);

    db::Database& database() const { return *db_; }
    db::Transaction& transaction() const;
    const QString& tabella() const { return tabella_; }

    void open();
    // Forgets the rows and any pending change.
    void close();
    bool isOpen() const { return stato_ != Stato::Chiuso; }
    Stato state() const { return stato_; }

    int recordCount() const { return static_cast<int>(righe_.size()); }
    bool isEmpty() const { return righe_.empty(); }
    int recNo() const { return cur_; }
    void first();
    void last();
    void next();
    bool eof() const { return cur_ < 0 || cur_ >= recordCount(); }

    // The key of the current row (null when there is none); going back to it finds the row
    // with that key after a fresh read.
    QVariant bookmark() const;
    bool gotoBookmark(const QVariant& segnalibro);
    // The first row whose field, read as text, equals the text of the value.
    bool locate(const QString& campo, const QVariant& valore);

    int fieldCount() const { return static_cast<int>(campi_.size()); }
    QString fieldName(int i) const { return campi_.at(i); }
    int fieldIndex(const QString& nome) const;
    QVariant value(int i) const;
    QVariant value(const QString& nome) const;
    // Only in edit or insert state.
    void setValue(const QString& nome, const QVariant& v);
    void setValue(int i, const QVariant& v);

    // Starts editing the current row; false (still browsing) when the before-edit check
    // refuses or there is no row.
    bool edit();
    // A new empty row at the end, in insert state.
    void append();
    // Writes the pending change (UPDATE or INSERT, values bound); a failure leaves it pending.
    void post();
    void cancel();
    // Posts a pending change, then moves by n rows.
    void moveBy(int n);
    // Deletes the current row from the table; throws db::Error when no row was deleted.
    void remove();

    // Called before an edit starts; false stops it.
    std::function<bool(TDataSetTabella&)> beforeEdit;

private:
    db::Database* db_;
    db::Transaction* tr_;
    QString tabella_;
    QStringList campi_;
    std::vector<std::vector<QVariant>> righe_;
    std::vector<QVariant> buffer_;
    std::vector<bool> cambiati_;
    int cur_ = -1;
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
