#pragma once

// The query tool's engine over the archive: it turns a definition into its statement, runs it
// in a read-only transaction of its own (so that typed conditions never write), splits a
// segmented definition and joins the segments with UNION, and evaluates the procedural
// functions (SUMNOGROUP by a statement of its own; SOMMAPROG and INTEROQOR over the answer's
// rows, kept in the Paradox work tables SUMPROG and INTERO and shown from memory).

#include "core/datasets/data_set.h"
#include "query/motore/costruttore_istruzione.h"

#include <QHash>

#include <memory>

namespace query {

class TMotoreQuery
{
public:
    // `archivio` is the window's own connection; `cartellaLavoro` the root of the local work
    // tables.
    TMotoreQuery(db::Database& archivio, QString tabellaPrincipale, int utente,
                 QString cartellaLavoro);
    ~TMotoreQuery();
    TMotoreQuery(const TMotoreQuery&) = delete;
    TMotoreQuery& operator=(const TMotoreQuery&) = delete;

    const QString& TabellaPrincipale() const { return tabella_; }
    // A chained step runs on the table the step before left: its columns are read anew.
    void ImpostaTabellaPrincipale(const QString& tabella);

    // The columns of an archive table in their order, read without fetching a row; empty for
    // a table the archive does not have.
    QStringList CampiTabella(const QString& tabella);
    // The archive's own tables (no views, no system tables), sorted by name.
    QStringList TabelleArchivio();
    // The starting definition: one shown row per field of the starting table.
    TDefinizione DefinizioneIniziale();
    // The kind of a definition field (TipoNessuno when unknown).
    TInfoCampo DeterminaTipoCampo(const QString& nome, const TDefinizione& definizione);
    // How many characters an answer field shows: a text its column's declared length, the
    // other kinds their usual display sizes.
    int DimensioneVisualizzazione(const core::TCampo& campo);

    // Runs the definition (its segments joined with UNION when `segmentato`); on failure the
    // user is told and false comes back. In copy-SQL mode the statement goes to
    // MemoPerClipboard instead.
    bool EseguiInterrogazione(const TDefinizione& definizione, bool segmentato);
    // Builds and opens the statement of rows `primo` to `ultimo` (positions from 1).
    bool Interroga(int primo, int ultimo, const TDefinizione& definizione);

    // The answer: the archive query, or the rows the procedural functions made.
    core::TDataSet* Risposta() const;
    core::TDataSetQuery& RispostaQuery() const { return *query_; }
    // Reopens the answer query with `ordine` (the lines after ORDER BY; empty: none), taking
    // away the order appended before. False, the user told, when the archive refuses it.
    bool Riordina(const QStringList& ordine);

    bool SoloTestoSQL = false;
    QStringList MemoPerClipboard;
    bool OrdinamentoApplicato = false;
    TCodiciRaggruppa CodiciRaggruppa;
    int PassoCorrente = 0;

    // Where SUMPROG and INTERO are kept.
    QString CartellaSommaProg() const;
    QString CartellaIntero() const;

private:
    TCostruttoreIstruzione Costruttore(const TDefinizione& definizione);
    const QHash<QString, TInfoCampo>& CampiDi(const QString& tabella);
    bool TabellaNota(const QString& tabella);
    std::optional<double> SommaSenzaGruppi(const QStringList& righe);
    bool Apri(const QStringList& righe, QString& errore);
    bool EseguiSommaProg(const QStringList& items);
    bool EseguiIntero(const QStringList& items);
    // Copies the open answer into memory with one float column per name, and into the local
    // work table `nome` under `cartella`.
    bool Rielabora(const QStringList& colonne,
                   const std::function<void(db::MemTable&, int primaNuova)>& calcola,
                   const QString& cartella, const QString& nome);

    db::Database* db_;
    QString tabella_;
    int utente_;
    QString lavoro_;
    std::unique_ptr<core::TDataSetQuery> query_;
    std::unique_ptr<core::TDataSetMemoria> memoria_;
    bool inMemoria_ = false;
    QString ultimoErrore_;
    QHash<QString, QHash<QString, TInfoCampo>> campi_;
    QHash<QString, QStringList> ordineCampi_;
    QHash<QString, bool> tabelle_;
};

// The rows the statement `sql` answers, counted by the archive in one COUNT over it, inside
// the caller's transaction, with the statement's parameters bound. Throws db::Error when the
// archive refuses it.
qint64 ContaRigheIstruzione(db::Database& archivio, db::Transaction& transazione,
                            const QStringList& sql, const QHash<QString, QVariant>& parametri);

// The kind code of an archive field kind.
int CodiceTipo(db::FieldType tipo);

// Whether the statement may run in the tool: one statement, no generator call (generators
// stand outside transactions, so even a read-only run would move them), within the sizes the
// engine takes. False with the message otherwise.
bool IstruzioneAmmessa(const QString& testo, QString& errore);

} // namespace query
