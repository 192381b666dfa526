#pragma once

// The query tool's engine over local tables (Paradox and dBase files): the same definitions as
// the archive's engine, their statements built by the same builder and run by the SQL over
// local tables. A side-by-side query runs each segment on its own, keeps every segment's
// answer as a numbered table (R01.DB, R02.DB ...) and joins them by the mode of its last lock
// row: stitched on the common fields keeping the keys of every segment ("con buchi"), only
// those of the first ("senza buchi"), or appended.
//
// Every window works in a work area of its own below the temporary folder (QUERY, or QUERY01,
// QUERY02 ... when another window holds it), so that no window ever overwrites the definition,
// the segment answers or the step answers of another.

#include "platform/localsql/sql_locale.h"
#include "query/motore/costruttore_istruzione.h"

#include <QLockFile>

#include <functional>
#include <memory>
#include <utility>

namespace query {

// The work area of one window: held by a lock file beside it for the window's life. A numbered
// area is removed when it is given back; the base one (QUERY) stays for the next window.
class TAreaLavoroLocale
{
public:
    // Takes the first free area below `cartellaTemporanea`.
    explicit TAreaLavoroLocale(const QString& cartellaTemporanea);
    ~TAreaLavoroLocale();
    TAreaLavoroLocale(const TAreaLavoroLocale&) = delete;
    TAreaLavoroLocale& operator=(const TAreaLavoroLocale&) = delete;

    // The area's folder ("<temporary folder>/QUERY" or "/QUERY01" ...).
    const QString& Cartella() const { return cartella_; }
    int Numero() const { return numero_; }
    QString CartellaDefinizione() const; // INTTMP
    QString CartellaSegmenti() const;    // RISPTMP/RISPTAB: R01.DB ... RTMP.DB
    QString CartellaPassi() const;       // RISPTMP/RISPSUCC: RSUCC00.DB ...
    QString CartellaUnRecord() const;    // RISPTMP/RECTMP
    QString CartellaAspetto() const;     // RISPTMP/ASPRTMP

private:
    QString cartella_;
    int numero_ = 0;
    std::unique_ptr<QLockFile> blocco_;
};

// The answer file of step n of a chain: RSUCC00.DB ... RSUCC09.DB, then RSUCC10.DB ...
QString NomeRispostaPasso(int passo);
// The answer of segment k (from 1): R01.DB ... R30.DB.
QString NomeRispostaSegmento(int segmento);

// The folder a folder text of a table row stands for: with ":" (or a leading "/") absolute,
// "##..." below the temporary folder, anything else below the data folder (empty: the data
// folder itself).
QString CartellaDaTestoLocale(const QString& testo, const QString& cartellaDati,
                              const QString& cartellaTemporanea);
// Where the answers of the linked stored queries are kept (<code>.DB).
QString CartellaQueryCollegate(const QString& cartellaTemporanea);

constexpr int kMassimoSegmenti = 30;

class TFunzQuerForm
{
public:
    // The starting table by its folder and file name; `cartellaDati` completes relative folder
    // texts (empty: the starting table's folder); the work area is the window's.
    TFunzQuerForm(QString cartellaTabella, QString tabella, QString cartellaDati,
                  const TAreaLavoroLocale& area, QString cartellaTemporanea);
    ~TFunzQuerForm();
    TFunzQuerForm(const TFunzQuerForm&) = delete;
    TFunzQuerForm& operator=(const TFunzQuerForm&) = delete;

    const QString& CartellaDati() const { return dati_; }
    const QString& TabellaPrincipale() const { return tabella_; }
    const QString& CartellaTabellaPrincipale() const { return cartellaTabella_; }
    const TAreaLavoroLocale& Area() const { return area_; }

    // The fields of a local table in their order (empty when it cannot be read).
    static QStringList CampiTabella(const QString& cartella, const QString& tabella);
    // The starting definition: one shown row per field of the starting table.
    TDefinizione RiempiTabIntTmp();
    TInfoCampo DeterminaTipoCampo(const QString& nome, const TDefinizione& definizione);
    // The fields read from the tables are read again (a step's answer file was replaced).
    void DimenticaTracciati() { campi_.clear(); }
    // A folder text of a table row as a folder: with ":" (or a leading "/") absolute, "##..."
    // below the temporary folder, anything else below the data folder.
    QString CartellaDaTesto(const QString& testo) const;
    // The folder and file of the table a table row reads: the cached answer of a linked stored
    // query for "XXXXXXXX.XXX", else the row's table in the folder its text gives.
    std::pair<QString, QString> TabellaDiRiga(const TRigaDefinizione& riga) const;

    // Asked every few hundredths of a second while a statement runs (it works on a thread of
    // its own): true stops it (the user is told it was stopped). Every statement also ends
    // past the local engine's bounds of work, time and size, the user told which.
    void ImpostaInterruzione(std::function<bool()> ferma)
    {
        sql_.setInterruption(std::move(ferma));
    }
    localsql::Database& SqlLocale() { return sql_; }

    // Runs the definition (its segments merged when `segmentato`); on failure the user is told
    // and false comes back. In copy-SQL mode the statement goes to MemoPerClipboard instead.
    bool EseguiInterrogazione(const TDefinizione& definizione, bool segmentato);
    // Builds and runs the statement of the rows of `segmento` over the given main table.
    bool Interroga(const TDefinizione& segmento, const QString& cartellaTabella,
                   const QString& tabella, QString& errore);
    // The starting table whole as the answer ("SELECT *" over it); on failure the user is told
    // and false comes back.
    bool ApriTabellaIntera();
    // Reruns the last statement ordered by `ordine` (the lines after ORDER BY; empty: none).
    bool Riordina(const QStringList& ordine);
    // The lines after ORDER BY for the key the order/total codes hold: the answer's fields by
    // their place in the key, each with its direction, every line but the last ending in ", ".
    // A field goes as the last statement's select list writes it (a bare name could belong to
    // two of the tables); a named formula, and any field of an answer whose statement does not
    // list them one a line (the merged answer of side-by-side segments), by the answer's name.
    QStringList RigheOrdinamento() const;
    // The procedural functions over the open answer: the running totals of the SOMMAPROG items
    // (in the order the last item's list gives) into SUMPROG.DB, the integer parts of the
    // INTEROQOR items into INTERO.DB, each below the work area's RISPTMP; the answer is then
    // that table. False, with the message in `errore`, when an item names no field of the
    // answer or the table cannot be written.
    bool EseguiSommaProg(const QStringList& items, QString& errore);
    bool EseguiIntero(const QStringList& items, QString& errore);

    const localsql::Answer& Risposta() const { return risposta_; }
    // The last statement run.
    const QStringList& UltimaIstruzione() const { return istruzione_; }

    // --- side-by-side merges ----------------------------------------------------------------
    // Copies the answer into the first free name R01.DB, R02.DB ... of the folder; its number
    // (0 when all thirty are taken).
    int CreaRisposteMultiple(const QString& cartellaSegmenti);
    // A name is common when a kind 6 row of the first segment carries it (alias left out).
    static bool CampoComune(const QString& nome, const TDefinizione& definizione);
    bool CuciTabelleSenzaBuchi(int segmenti, const TDefinizione& definizione,
                               const QString& cartellaSegmenti);
    // Starts from RTMP.DB (the merge without holes) and adds every key of every segment.
    // Segments whose fields differ from R01's are refused with a message.
    bool CuciTabelleConBuchi(int segmenti, const TDefinizione& definizione,
                             const QString& cartellaSegmenti);
    // The primary index of RTMP on its common fields; false, and no index, when two rows share
    // a key (a merge without holes repeats a key of R01 for every partner it found).
    bool CreaIndiceTabellaRisposta(const QString& cartellaSegmenti,
                                   const TDefinizione& definizione);
    bool AppendiTabelleCompatibili(int segmenti, const QString& cartellaSegmenti);
    bool AppendiTabelle(int segmenti, const QString& cartellaSegmenti);
    // Whether two tables have the same fields (names and types); a field of another size asks.
    static bool ConfrontaTracciati(const QString& cartella1, const QString& tabella1,
                                   const QString& cartella2, const QString& tabella2);

    bool SoloTestoSQL = false;
    QStringList MemoPerClipboard;
    bool OrdinamentoApplicato = false;
    TCodiciRaggruppa CodiciRaggruppa;
    int PassoCorrente = 0;

private:
    TCostruttoreIstruzione Costruttore(const QString& identificativo, const TDefinizione& d);
    const QVector<localtables::Field>& CampiDi(const QString& cartella, const QString& tabella);
    // The name of a table in a statement: relative to the data folder when it lies there.
    QString Identificativo(const QString& cartella, const QString& tabella) const;
    bool Esegui(const QStringList& righe, QString& errore);
    QStringList CampiComuniDi(const localsql::Answer& a, const TDefinizione& d) const;
    // The answer with one float column per name, filled by `calcola` (the answer, the index of
    // the first new column), written as `tabella` in `cartella` and read back as the answer.
    bool Rielabora(const QStringList& nomi,
                   const std::function<void(localsql::Answer&, int)>& calcola,
                   const QString& cartella, const QString& tabella, QString& errore);

    QString cartellaTabella_, tabella_, dati_, temporanea_;
    const TAreaLavoroLocale& area_;
    localsql::Database sql_;
    localsql::Answer risposta_;
    QStringList istruzione_;
    QHash<QString, QVector<localtables::Field>> campi_;
};

} // namespace query
