#pragma once

// The statements of the services card's instalments page (G_RATE): the page's list, the
// treatment cycle, number and consent of a new instalment, the checks and the write of the
// entry frame with the consent copied to the patient's other instalments, the suggestions of
// the entry frame, the look-ups beside the codes, the holder's latest fee note in the
// accounting archive, and the renumbering of a patient's instalments. The page and its
// frames show the answers and run no statement themselves; every value here is bound.
//
// The page's edit cycle is the record window's (TMotoreRecord): skeleton row, edit under the
// row lock of the module data module from the row as committed, save, cancel, delete.
//
// A new instalment takes the patient's highest number plus one. Two operators adding
// instalments at once must not both read the same highest number: the number is read and the
// skeleton committed while the archive's row of NUMERAZIONERATE is held by a waiting
// transaction, so new instalments (and the renumbering, which takes the same row) follow
// one another.

#include "core/windows/motore_record.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace core {
class TDataModuleVelmo;
class TDataSetQuery;
} // namespace core

namespace services {

// The stored values of the health-card consent.
inline const QString kAcconsento = QStringLiteral("Acconsento");
inline const QString kNonAcconsento = QStringLiteral("NonAcconsento");
inline const QString kDaDecidere = QStringLiteral("DaDecidere");

// What the rules of a new instalment read of the patient's instalments.
struct TStatoRate
{
    int TotRate = 0;              // how many instalments the patient has
    std::optional<int> MinAperte; // the lowest cycle with no "SALDO" instalment
    std::optional<int> MaxCiclo;  // the highest cycle
    QString Consenso;             // the consent of the most recently created instalment
};

// The cycle of a new instalment: 1 for the patient's first, else the lowest cycle not settled
// yet, else (every cycle settled) the one after the highest.
int CicloPerNuovaRata(const TStatoRate& stato);
// The consent of a new instalment: the latest instalment's, "Acconsento" when it has none.
QString ConsensoPerNuovaRata(const TStatoRate& stato);

// What the suggestions of the entry frame read of one cycle of the patient, in cents.
struct TTotaliCiclo
{
    qint64 Eseguito = 0; // price times quantity of the cycle's services
    qint64 Pagato = 0;   // what the cycle's other instalments have collected
};

// What is left to plan of the cycle, in cents, and the whole part of it the plan field is
// given (truncated toward zero).
qint64 ResiduoDaPianificare(const TTotaliCiclo& totali);
qint64 PianoProposto(const TTotaliCiclo& totali);
// Whether an instalment of `piano` cents settles the cycle exactly.
bool SaldaCiclo(const TTotaliCiclo& totali, qint64 piano);

// One instalment as the renumbering dialog reads it.
struct TRataNumerata
{
    bool Trovata = false;
    QString Paziente;
    QString Numero; // as text: empty when the row has none
    QDate Data;
};

class TDatiRate
{
public:
    TDatiRate(core::TTabXForm& contesto, core::TDataModuleVelmo* dataModule);
    ~TDatiRate();

    core::TMotoreRecord& Motore() { return *motore_; }

    // The list's statement into `query`: the patient's instalments (none without a patient).
    void PreparaQueryRate(core::TDataSetQuery& query, const QString& paziente) const;

    // The patient's instalments as the rules of a new one read them, as committed now.
    TStatoRate StatoRate(const QString& paziente);
    // A new instalment of `paziente` for `intestatario`: cycle and consent by the rules, the
    // number after the patient's highest, today's date; the skeleton committed and the page in
    // insert mode. `id` is its key.
    core::TEsitoRecord NuovaRata(const QString& paziente, const QString& intestatario,
                                 QString& id);

    // The cycle's services and what its other instalments (all but `idRata`) have paid.
    TTotaliCiclo TotaliCiclo(const QString& paziente, int ciclo, const QString& idRata);

    // The holder's name (empty when none).
    QString RagioneSociale(const QString& codice);
    // How many holders the patient's instalments have between them.
    int IntestatariDiversi(const QString& paziente);
    // Whether the accounting archive is connected now.
    bool ContabilitaCollegata() const;
    // The payment terms' description (empty when none or no accounting archive).
    QString DescrizionePagamento(int codice);
    // Whether the payment terms exist in the accounting archive.
    bool PagamentoCodificato(int codice);
    // Whether the fee note exists in the accounting archive.
    bool ParcellaEsistente(qint64 id);
    // The titles of the accounting archive's stock phrases, in order (none when not connected).
    QStringList TitoliFrasi();
    // The reasons offered: the common setting "SetMotivoRate" is "ESTESO" (the stock phrases).
    bool MotiviEstesi();
    // The common setting `nome` of TABX.
    QString Impostazione(const QString& nome);
    int NumeroUtente() const;
    // The ID of the holder's latest fee note of `linea` and `tipo` (0 when none).
    qint64 UltimaParcella(const QString& intestatario, const QString& linea, const QString& tipo);

    // Writes the entry frame's `valori` into the instalment being entered or edited. A decided
    // consent (`consensoDaCopiare` not empty) is also written, in the same transaction, into
    // the patient's other instalments not invoiced yet. When the copy is what failed,
    // ErroreConsenso() is true.
    core::TEsitoRecord Memorizza(const QVariantMap& valori, const QString& paziente,
                                 const QString& consensoDaCopiare);
    bool ErroreConsenso() const { return erroreConsenso_; }

    // ---- renumbering ----------------------------------------------------------------------
    TRataNumerata RataNumerata(const QString& id);
    // How many of the patient's instalments of `data` carry `numero`.
    int ContaNumeroNellaData(const QString& paziente, const QDate& data, int numero);
    // Gives the instalment its number: Cancellato when it is no longer in the archive.
    core::TEsitoRecord AssegnaNumero(const QString& id, int numero);
    // Numbers all the patient's instalments 1, 2, 3, ... by date (then by their old number,
    // then by their key), all of them or none. The failure's text goes to `errore`.
    bool RegolarizzaNumeri(const QString& paziente, QString& errore);

private:
    core::TTabXForm& ctx_;
    core::TDataModuleVelmo* dm_;
    std::unique_ptr<core::TMotoreRecord> motore_;
    bool erroreConsenso_ = false;
};

} // namespace services
