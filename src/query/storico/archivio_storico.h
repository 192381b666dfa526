#pragma once

// The history archive of the query tool: the stored definitions (STOINT, one row per
// definition row), the stored answer looks (STOASP, one row per answer column) and the
// catalogue of stored queries (STOQUER, read only). A key (Codice1, Codice2) names one stored
// item; a definition or look is exactly the set of its rows under one key, and it is replaced
// whole or left as it was. The rows live in one of two places behind the same operations: the
// tables of the archive the window works on (every value bound, every write one transaction),
// or the Paradox files of the local store below a data folder (every write one rewrite).

#include "query/modello/definizione.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

namespace core {
class TDataSetQuery;
}

namespace db {
class Database;
}

namespace query {

// What the first part of a key says.
enum : int {
    kCodice1Catalogo = 0,        // a query of the catalogue, Codice2 its code
    kCodice1SenzaAspetto = 1000, // a definition whose look is never kept
    kCodice1Passo = 2000,        // a step of a chained query, Codice2 its number
    // The base definition the window keeps per user and starting table: 3000 + the user's
    // number, Codice2 the table's number in the archive's catalogue.
    kCodice1Finestra = 3000,
};

struct TChiaveStorico
{
    int Codice1 = 0;
    double Codice2 = 0;
    bool operator==(const TChiaveStorico&) const = default;
};

// What the stored columns hold: a longer Nome or Condizione is refused, never cut.
constexpr int kLunghezzaNomeStorico = 27;
constexpr int kLunghezzaCondizioneStorico = 255;

// One column of a stored look.
struct TRigaAspetto
{
    int NCampo = 0;
    QString NomeCampo;
    int Dim = 0;
    int Vis = 1;
    int Pos = 0;
    int Raggruppa = 0;
    bool operator==(const TRigaAspetto&) const = default;
};
using TAspetto = QVector<TRigaAspetto>;

// A row of the catalogue.
struct TQueryCatalogo
{
    int Codice = 0;
    QString Titolo;
    QString Tabella;
    QString Percorso;
};

// The two tables of the store and the columns that follow the key (Codice1, Codice2) in each:
// the third is the row's place in its key, the rows of a key are read in its order.
enum class TTabellaStorico { Interrogazioni, Aspetti };
QString NomeTabellaStorico(TTabellaStorico tabella);
const QStringList& ColonneStorico(TTabellaStorico tabella);
using TRigheStorico = QVector<QVariantList>;

// Where the store keeps its rows. Reads throw the place's own error (db::Error,
// localtables::Error); writes answer false with the place's words in `errore`.
class TDepositoStorico
{
public:
    virtual ~TDepositoStorico() = default;
    virtual bool Disponibile() const = 0;
    // The rows of the key, in the order of their third column: the values of the columns
    // ColonneStorico names.
    virtual TRigheStorico Leggi(TTabellaStorico tabella, const TChiaveStorico& chiave) const = 0;
    // Puts `righe` in place of the rows of the key, whole or not at all (none: the key's rows
    // are deleted).
    virtual bool Sostituisci(TTabellaStorico tabella, const TChiaveStorico& chiave,
                             const TRigheStorico& righe, QString& errore) const = 0;
    virtual bool NuovaChiavePasso(double& chiave, QString& errore) const = 0;
    virtual bool LeggiCatalogo(int codice, TQueryCatalogo& query, QString& errore) const = 0;
    virtual QVector<TQueryCatalogo> Catalogo(QString& errore) const = 0;
    // The archive of a store kept in one; null for the local store.
    virtual db::Database* Archivio() const { return nullptr; }
};

class TArchivioStorico
{
public:
    // The store in the tables of `archivio`.
    explicit TArchivioStorico(db::Database& archivio);
    explicit TArchivioStorico(std::shared_ptr<const TDepositoStorico> deposito);

    // The archive of a store kept in one (the chains' step tables live there too); a local
    // store has none and refuses the call.
    db::Database& Archivio() const;
    const TDepositoStorico& Deposito() const { return *deposito_; }

    // Whether the store holds STOINT and STOASP.
    bool Disponibile() const;

    // The stored rows of the key in Numero order; empty when nothing is stored.
    TDefinizione RecuperaInterrogazione(const TChiaveStorico& chiave) const;
    // True when the stored definition differs from `definizione` (nothing stored counts as
    // different): row count, then Numero, Nome, Mostra and Condizione row by row.
    bool ControllaInterrogazioneSalvata(const TChiaveStorico& chiave,
                                        const TDefinizione& definizione) const;
    // Replaces the stored rows of the key by `definizione`, whole: on any failure (a name or
    // condition longer than the store holds, a refused write) the rows stored before stay and
    // `errore` says why.
    bool SalvaInterrogazione(const TChiaveStorico& chiave, const TDefinizione& definizione,
                             QString& errore) const;
    bool EliminaInterrogazione(const TChiaveStorico& chiave, QString& errore) const;

    TAspetto RecuperaAspetto(const TChiaveStorico& chiave) const;
    // True when the stored look differs from `aspetto`: nothing stored differs; the rows of
    // `aspetto` beyond the stored ones are compared with the last stored row.
    bool ControllaAspettoSalvato(const TChiaveStorico& chiave, const TAspetto& aspetto) const;
    bool SalvaAspetto(const TChiaveStorico& chiave, const TAspetto& aspetto,
                      QString& errore) const;
    bool EliminaAspetto(const TChiaveStorico& chiave, QString& errore) const;

    // Deletes the look and the definition of the key; `successiva` is the key of the next
    // chained step its last row names (0 when none or nothing was stored). False with the
    // message when a delete failed.
    bool EliminaDaStorico(const TChiaveStorico& chiave, double& successiva, QString& errore) const;

    // The number of a new chained step, one no stored step holds. False with the message when
    // it cannot be drawn.
    bool NuovaChiavePasso(double& chiave, QString& errore) const;

    // The catalogue's row of `codice`; false when there is none or the table is missing.
    bool LeggiCatalogo(int codice, TQueryCatalogo& query, QString& errore) const;
    QVector<TQueryCatalogo> Catalogo(QString& errore) const;

    // A prepared statement keeps the tables it reads in use: before a chained step's table is
    // dropped, the answer `risposta` lets go of its statement by running one that reads no
    // table of the archive. A refusal is only logged: the drop then says what holds it.
    void LiberaRisposta(core::TDataSetQuery& risposta) const;

    // The base key of the window on `tabella` for `utente`; Codice2 0 when the archive has no
    // such table.
    TChiaveStorico ChiaveFinestra(const QString& tabella, int utente) const;

private:
    std::shared_ptr<const TDepositoStorico> deposito_;
};

// The generator of the chained steps' numbers.
inline const QString kGeneratorePassi = QStringLiteral("STOINTPASSICOUNTER");

// A key as a chain marker holds it: digits only, never a thousands separator.
QString TestoChiave(double chiave);
// A marker's key read back: the digits of the text (thousands separators an older program
// wrote are passed over); 0 when it holds none or anything else.
double LeggiChiave(const QString& testo);

} // namespace query
