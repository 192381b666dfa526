#pragma once

// The statements of "Edita parcella" (parcella_da_rata.h): the instalment as committed, the
// totals of a balance's cycle, the accounting archive's settings, the holder's bank, a fee
// note as the documents library left it, the instalment's lock with the write of its
// references under it, and the fee note in progress of an instalment. Every value is bound;
// the operation itself runs no statement.
//
// The instalment's references and the fee note live in two archives, and no transaction spans
// both. The main archive therefore learns of a fee note before the accounting archive commits
// it: the writer notes the fee note it is about to commit in PARCELLEINCORSO (the instalment,
// the fee note's identifier and number), commits that row, then commits the fee note; the row
// goes once the instalment refers to the fee note. Whatever stops the program in between, the
// next "Edita parcella" of the instalment finds the row, and the fee note either is in the
// accounting archive (and is linked instead of a second one being numbered) or never was (and
// the row is forgotten). Only the holder of the instalment's lock writes or reads the row.

#include "services/parcelle/scrittura_parcelle.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace core {
class TDataModuleVelmo;
class TTabXForm;
} // namespace core

namespace services {

// The instalment as committed.
struct TRataCommittata
{
    bool Trovata = false;
    QString Paziente;
    QString Intestatario;
    QString Consenso;
    QString Motivo;
    qint64 Pagato = 0; // cents
    qint64 Piano = 0;  // cents
    std::optional<int> Pagamento;
    int Ciclo = 0;
    qint64 IdParcella = 0;
    QString NumeroParcella;
    QDate Data;
};

// What a balance's check reads of its cycle, in cents.
struct TTotaliCicloSaldo
{
    qint64 Acconti = 0;  // what the cycle's advances collected
    qint64 Eseguito = 0; // price times quantity of the cycle's services
    qint64 Piano = 0;    // the cycle's payment plan
};

// A fee note of the accounting archive as committed now.
struct TParcellaContabile
{
    bool Trovata = false;
    QString Numero;
    QString Linea;
    QString TipoDocumento;
    QString Intestatario;
    QDate Data;
    qint64 Totale = 0; // cents
    std::optional<int> Pagamento;
};

// The fee note an instalment was being given when the operation last stopped.
struct TParcellaInCorso
{
    qint64 IdParcella = 0;
    QString Numero;
};

class TDatiParcellaDaRata
{
public:
    TDatiParcellaDaRata(core::TTabXForm& ctx, core::TDataModuleVelmo& dm);
    // Lets the instalment go when the operation ends, whatever it came to.
    ~TDatiParcellaDaRata();
    TDatiParcellaDaRata(const TDatiParcellaDaRata&) = delete;
    TDatiParcellaDaRata& operator=(const TDatiParcellaDaRata&) = delete;

    // Takes the instalment's row lock (the data module's lock of G_RATE), held until
    // ScriviRiferimenti or the end of this object; false when another operator holds it.
    bool Blocca(const QString& idRata);
    // Whether the lock is still held.
    bool Bloccata() const { return bloccata_; }

    TRataCommittata Rata(const QString& idRata);
    TTotaliCicloSaldo TotaliSaldo(const QString& paziente, int ciclo);
    // How many of the cycle's services make a fee-note row longer than 50 characters (its
    // tooth, a blank and its name, or its name alone); with `soloConImporto` only those with a
    // price.
    int RigheTroppoLunghe(const QString& paziente, int ciclo, bool soloConImporto);

    // ---- The accounting archive
    // A setting of the accounting archive (empty when none).
    QString ImpostazioneContabile(const QString& nome);
    // An amount setting in cents, written with the decimal comma; 0 when missing or no number.
    qint64 ImportoContabile(const QString& nome);
    // The short description of a VAT code (empty when none).
    QString DescrizioneIva(int codice);
    // The holder's bank and payment terms; false when he is not in the accounting archive.
    bool Intestatario(const QString& codice, DatiParcella& dati, std::optional<int>& pagamento);
    TParcellaContabile Parcella(qint64 id);

    // ---- The fee note in progress (see above)
    std::optional<TParcellaInCorso> ParcellaInCorso(const QString& idRata);
    // Notes, and commits, the fee note about to be committed for the instalment.
    void AnnotaParcellaInCorso(const QString& idRata, qint64 idParcella, const QString& numero);
    void DimenticaParcellaInCorso(const QString& idRata);

    // Writes the fee note's number and identifier (NULL for none) and the further
    // `valori` (column -> value) into the instalment through its lock's transaction, and
    // commits it: the last write of the operation, which lets the instalment go. db::Error when
    // the lock was lost or the instalment changed no row.
    void ScriviRiferimenti(const QString& idRata, const QString& numero, qint64 idParcella,
                           const QVariantMap& valori = {});

private:
    core::TTabXForm& ctx_;
    core::TDataModuleVelmo& dm_;
    bool bloccata_ = false;
};

} // namespace services
