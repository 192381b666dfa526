#pragma once

// The fee notes of the accounting archive as the documents library reads and writes them: a
// header of FATTURE with its rows of RIGHE. A fee note is edited under its own lock: the
// editor holds the header's row in a no-wait transaction of its own from the moment it opens,
// and its save or deletion is written in that same transaction, so two editors never write
// one fee note over the other. A write the archive refuses takes that transaction back, lock
// included: the edit goes on only through Riprendi, which proves the fee note unchanged.
// Every value is bound. An amount no amount column holds (13 digits before the comma, as a
// typed amount) is refused before anything is written or let go, the lock still held.

#include "platform/db/db.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <memory>
#include <optional>

namespace core {
class TDataSetQuery;
}

namespace tesk {

// The most an amount column of the fee notes (NUMERIC(15,2)) holds, in cents: 13 digits before
// the comma, as many as a typed amount may have.
inline constexpr qint64 ImportoMassimo = 999'999'999'999'999;

// One row: a text and, for an amount row, its quantity and unit price (amounts in cents,
// quantities in hundredths).
struct TRigaFattura
{
    QString Descrizione;
    std::optional<qint64> Quantita;
    std::optional<qint64> Prezzo;

    // Quantity (1 when none is given) times the price; none without a price, and none when
    // the product lies beyond ImportoMassimo (FuoriMisura).
    std::optional<qint64> Importo() const;
    // A price whose product with the quantity no amount column holds.
    bool FuoriMisura() const;
};

struct TFattura
{
    qint64 Id = 0;
    QString Linea;
    QString TipoDocumento;
    QString Numero;
    QDate Data;
    QString Cliente;
    QString RagioneSociale; // the holder's name in the accounting archive
    std::optional<int> Pagamento;
    QString Banca;
    std::optional<int> CodiceIva; // the exemption code of the amounts
    QString Esenzione;
    qint64 Bollo = 0; // stamp duty, cents
    bool Registrata = false;
    QVector<TRigaFattura> Righe;

    // Why an amount of the fee note (a row's, the amounts' sum, the document's total) cannot
    // be written, in the user's words, for the first that lies beyond ImportoMassimo; empty
    // when every one fits.
    QString ImportiFuoriMisura() const;
    // The amounts' sum and the document's total (that sum and the stamp), in cents; none
    // when they, or a row's amount, lie beyond ImportoMassimo.
    std::optional<qint64> Imponibile() const;
    std::optional<qint64> TotaleDocumento() const;
};

class TDatiFatture
{
public:
    explicit TDatiFatture(db::Database& contabilita);
    ~TDatiFatture();

    // The fee note as committed now (while it is locked, as it stands under the lock); nullopt
    // when it is not there.
    std::optional<TFattura> Leggi(qint64 id);
    // The list of the holder's fee notes of the line and document type, latest first: ID,
    // number, date and total, into `elenco`.
    static void PreparaElenco(core::TDataSetQuery& elenco, const QString& cliente,
                              const QString& linea, const QString& tipo);

    // Takes the fee note for editing; false when another editor holds it (or it is gone).
    // What the lock holds (the header and its rows, every column) is kept for Riprendi.
    bool Blocca(qint64 id);
    // Takes the lock again after a refused save or deletion let it go, only on the fee note
    // the edit read: false, with nothing held, when another editor holds it, it is gone or it
    // is no longer what the lock held (another operator saved it in between). A lock the
    // refusal never let go is kept as it is: true.
    bool Riprendi(qint64 id);
    // Writes the header's editable fields, its totals and its rows, in place of the rows it
    // had, and commits; the lock ends. An amount beyond ImportoMassimo is refused first
    // (core::ErroreUtente with ImportiFuoriMisura), with nothing written and the lock held.
    // Any other failure (the archive's refusal, db::Error) ends the lock, with everything
    // taken back. The edit goes on only after Riprendi.
    void Memorizza(const TFattura& fattura);
    // Deletes the fee note with its rows and commits; false when it was no longer there.
    // Any failure ends the lock, as Memorizza.
    bool Elimina(qint64 id);
    void Rilascia();

    db::Database& Archivio() { return db_; }

private:
    std::optional<TFattura> Leggi(db::Transaction& t, qint64 id);
    // The header and its rows as `t` sees them, every column; empty when the fee note is gone.
    QVariantList Impronta(db::Transaction& t, qint64 id);
    // Any write in the lock's transaction: refused at once once the lock has gone.
    void Bloccata() const;

    db::Database& db_;
    db::Transaction blocco_;
    // What the lock held when it was taken.
    QVariantList impronta_;
};

} // namespace tesk
