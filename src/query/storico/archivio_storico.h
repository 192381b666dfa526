#pragma once

// The history archive of the query tool: the stored definitions (STOINT, one row per
// definition row), the stored answer looks (STOASP, one row per answer column) and the
// catalogue of stored queries (STOQUER, read only), all tables of the archive the window works
// on. A key (Codice1, Codice2) names one stored item; a definition or look is exactly the set
// of its rows under one key. Every value is bound; every write is one transaction, so a key is
// replaced whole or left as it was.

#include "query/modello/definizione.h"

#include <QString>
#include <QStringList>
#include <QVector>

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

class TArchivioStorico
{
public:
    explicit TArchivioStorico(db::Database& archivio);

    db::Database& Archivio() const { return *db_; }

    // Whether the archive holds STOINT and STOASP.
    bool Disponibile() const;

    // The stored rows of the key in Numero order; empty when nothing is stored.
    TDefinizione RecuperaInterrogazione(const TChiaveStorico& chiave) const;
    // True when the stored definition differs from `definizione` (nothing stored counts as
    // different): row count, then Numero, Nome, Mostra and Condizione row by row.
    bool ControllaInterrogazioneSalvata(const TChiaveStorico& chiave,
                                        const TDefinizione& definizione) const;
    // Replaces the stored rows of the key by `definizione`, in one transaction: on any failure
    // (a name or condition longer than the store holds, a refused insert) the rows stored
    // before stay and `errore` says why.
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

    // The number of a new chained step, drawn from the archive's generator, so two users never
    // share one; a number a stored step already holds (written by an older program) is passed
    // over. False with the message when the generator cannot be read.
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
    bool Elimina(const QString& tabella, const TChiaveStorico& chiave, QString& errore) const;

    db::Database* db_;
};

// The generator of the chained steps' numbers.
inline const QString kGeneratorePassi = QStringLiteral("STOINTPASSICOUNTER");

// A key as a chain marker holds it: digits only, never a thousands separator.
QString TestoChiave(double chiave);
// A marker's key read back: the digits of the text (thousands separators an older program
// wrote are passed over); 0 when it holds none or anything else.
double LeggiChiave(const QString& testo);

} // namespace query
