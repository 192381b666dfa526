#pragma once

// The writers of the fee notes made from an instalment: each stores a new fee note of the
// accounting archive (its header in FATTURE, its rows in RIGHE) for the instalment, numbered
// as its line numbers (numerazione_parcelle.h), and commits it whole or writes nothing:
// - GeneraParcellaAccontoSaldo: advances and balances, from the stock phrases "TESSERA",
//   "ACCONTO" and "SALDO" and, on a balance, the services of the treatment cycle;
// - GeneraParcellaDaFraseMotivo: the stock phrase whose title is the instalment's reason;
// - GeneraParcellaLibera: a header only, whose body the user writes in the documents library.
// Rows are texts of at most 50 characters (SpezzaTestoInRighe). Every value is bound; texts
// are stored as they are. A writer that answers false has shown why.

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace core {
class TTabXForm;
}

namespace services {

// The rows of a fee note hold this many characters.
inline constexpr int kLarghezzaRigaParcella = 50;

// The text cut into rows of at most 50 characters: at the line breaks (CR LF or CR; a line feed
// alone is no break and is dropped), and at the blank before a word that no longer fits; a word
// longer than a row goes on in the next. Empty rows stay (two breaks in a row, a break at the
// end). An empty text gives no rows.
QStringList SpezzaTestoInRighe(const QString& testo);

// What the fee note of an instalment is made with: the accounting archive's settings and the
// holder's bank, read before the writer is chosen, and the writer's two answers.
struct DatiParcella
{
    QString Linea;         // LINEE.NOME, as long as FATTURE.LINEA holds
    QString TipoDocumento; // as long as FATTURE.TIPODOCUMENTO holds
    std::optional<int> CodiceBanca;
    QString Banca; // the holder's DESCRIZIONEBANCA
    QString CodiceBancaAbi;
    QString CodiceBancaCab;
    QString ContoCorrente;
    std::optional<int> Pagamento;
    int CodiceIvaEsenzione = 0;
    QString DescrizioneEsenzione;
    qint64 MinimoBollo = 0;          // cents; 0: never a stamp
    qint64 ValoreBollo = 0;          // cents; 0: never a stamp
    bool RiepilogoAccontiFT = false; // the advance-and-balance mechanism
    bool RiepilogoFT = false;        // the balance lists the cycle's advance fee notes
    bool PrezziPrestazioni = true;   // the balance shows each service's price
    qint64 TotaleAcconti = 0;        // cents: what the cycle's advances collected

    // Called by the writer with the fee note's identifier and number once it is numbered and
    // written, just before it is committed; what it throws (db::Error) stops the writer, and
    // the fee note is not committed.
    std::function<void(qint64 idParcella, const QString& numero)> PrimaDiConfermare;

    // Set by the writer that stored the fee note.
    qint64 IdParcella = 0;
    QString NumeroParcella;
};

// The instalment the fee note is made from, and who makes it.
struct TRataParcella
{
    QString Intestatario;
    qint64 Pagato = 0; // cents
    QString Consenso;  // "Acconsento", "NonAcconsento"
    QString Motivo;
    int Ciclo = 0;
    QString Paziente; // the services card's current patient
    // The view frame's "Escludi riporto in ft delle prestaz. senza importo".
    bool EscludiPrestazioniSenzaImporto = true;
};

// Whether the fee note of `pagato` cents carries the stamp duty: value and threshold both set,
// and the amount at least the threshold.
bool BolloDovuto(const DatiParcella& dati, qint64 pagato);

bool GeneraParcellaAccontoSaldo(core::TTabXForm& ctx, DatiParcella& dati,
                                const TRataParcella& rata);
bool GeneraParcellaDaFraseMotivo(core::TTabXForm& ctx, DatiParcella& dati,
                                 const TRataParcella& rata);
bool GeneraParcellaLibera(core::TTabXForm& ctx, DatiParcella& dati, const TRataParcella& rata);

} // namespace services
