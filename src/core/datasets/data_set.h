#pragma once

// The data sets the windows show and the print library reads: a query over the archive that
// reads its rows on demand, a whole table held for editing, and an in-memory table. They share
// one face: SQL as a list of lines (for the query), BeforeOpen / AfterOpen / BeforeClose hooks
// to which the windows and the grid add their work, the fields with their origin
// (TABLE.COLUMN as the archive describes the statement), the rows read so far and a current
// row.

#include "core/text/testo_valore.h"
#include "platform/db/db.h"
#include "platform/db/mem_table.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

namespace core {

// Order of two values of a column, as the data sets sort their rows: empty first, texts
// without case, the rest by value. Negative, zero or positive.
int ConfrontaValori(const QVariant& a, const QVariant& b);

// Kind of a data set, numbered as the grid's TipoTabella numbers it.
enum class TipoDataSet { Query = 0, Tabella = 1, Memoria = 2 };

struct TCampo
{
    QString Nome; // as the statement or table names it
    db::FieldType Tipo = db::FieldType::Unknown;
    // "TABLE.COLUMN" of a column read straight from a table; empty for an expression, for an
    // in-memory table and where the archive's names are not plain identifiers.
    QString Origine;
    int Decimali = -1; // digits after the point of a scaled number
    // The number formats the window gives the field after the opening (FormattaNumero):
    // how it is shown ("" as the kind says) and how it is offered for editing.
    QString FormatoVisualizzazione;
    QString FormatoModifica;
};

class TDataSet;

// One hook of a data set (before the opening, after it, before the closing): the work the
// window, the grid and the pages bound to the set add to it. The work runs by its place (the
// window's own, then the grid's, then the window's work that needs the grid's done) and, within
// a place, in the order it was added; so nobody wraps anybody else's work, and whoever added a
// piece takes away that piece and nothing else.
class TEventoDataSet
{
public:
    using Lavoro = std::function<void(TDataSet&)>;
    enum class Posto : quint8 {
        Finestra = 0,    // the statement, its values, the fields' formats
        Griglia = 1,     // the grid's order and look
        DopoGriglia = 2, // what is written after the grid's order
    };

    // Adds `lavoro`; answers the handle Togli takes.
    int Aggiungi(Lavoro lavoro, Posto posto = Posto::Finestra);
    void Togli(int handle);
    // Everything taken away at once: only the set itself does it, as it goes.
    void Svuota() { voci_.clear(); }
    bool Vuoto() const { return voci_.empty(); }
    // Runs the work, by place and then in the order added. A piece added or taken away while
    // the work runs counts from the next run.
    void Esegui(TDataSet& ds) const;

private:
    struct Voce
    {
        int handle;
        Posto posto;
        Lavoro lavoro;
    };
    std::vector<Voce> voci_;
    int prossimo_ = 0;
};

class TDataSet : public QObject
{
    Q_OBJECT

public:
    ~TDataSet() override;

    virtual TipoDataSet Tipo() const = 0;
    // The archive the rows come from; none for an in-memory table.
    virtual db::Database* BaseDati() const { return nullptr; }

    // BeforeOpen, the opening, AfterOpen. An exception of the opening leaves the set closed.
    void Apri();
    // BeforeClose, then the rows are forgotten.
    void Chiudi();
    bool Aperto() const { return aperto_; }

    int NumeroCampi() const { return static_cast<int>(campi_.size()); }
    const TCampo& Campo(int i) const { return campi_.at(i); }
    const QVector<TCampo>& Campi() const { return campi_; }
    QString NomeCampo(int i) const { return campi_.at(i).Nome; }
    // Index of a field by name (case-insensitive), -1 when none.
    int IndiceCampo(const QString& nome) const;
    // Gives the open set's field `nome` its display and edit formats, until the next opening
    // (a window's AfterOpen handler calls it); an unknown field is passed over.
    void ImpostaFormati(const QString& nome, const QString& visualizzazione,
                        const QString& modifica);

    // Rows read so far, in the set's order. A query reads more on demand: this count is what a
    // view means (what is in sight, where the current row may move); whatever means the whole
    // answer counts with NumeroRigheTutte.
    virtual int NumeroRighe() const = 0;
    virtual bool AltreDaLeggere() const { return false; }
    // Reads up to `quante` further rows; answers how many came.
    virtual int LeggiAltre(int quante)
    {
        Q_UNUSED(quante);
        return 0;
    }
    // Every row of the answer, the rows still to come read first: a print, a total, a count
    // shown, a choice of every row, a send or a copy counts here.
    int NumeroRigheTutte();
    // Reads the rows still to come. `continua`, when given, is told the rows read so far after
    // each read and stops the read by answering false: the rows read stay, and the answer is
    // false. True once the set holds its whole answer.
    using Continua = std::function<bool(int letti)>;
    bool LeggiTutte(const Continua& continua = {});
    // A value of any row read so far (null past the end).
    virtual QVariant ValoreIn(int riga, int colonna) const = 0;

    // The current row: -1 when there is none. Moving past the rows read fetches more.
    int RigaCorrente() const { return cur_; }
    bool VaiARiga(int riga);
    void Primo();
    void Prossimo();
    bool Fine() const;
    bool Vuoto() const { return NumeroRighe() == 0 && !AltreDaLeggere(); }
    virtual QVariant Valore(int colonna) const { return ValoreIn(cur_, colonna); }
    QVariant Valore(const QString& nome) const { return Valore(IndiceCampo(nome)); }
    // The current row, each field under its name in capitals; empty when the set is closed or
    // has no current row.
    QVariantMap RigaComeMappa() const;

    // Sets that hold their rows (a table, an in-memory table) order and filter them here; a
    // query orders and filters in its SQL, and these do nothing.
    using Filtro = std::function<bool(const std::vector<QVariant>&)>;
    virtual void Ordina(const QStringList& campi, bool discendente)
    {
        Q_UNUSED(campi);
        Q_UNUSED(discendente);
    }
    // Keeps only the rows the predicate accepts (it reads values by field index); an empty
    // one shows every row.
    virtual void Filtra(Filtro accetta) { Q_UNUSED(accetta); }
    virtual bool Filtrato() const { return false; }

    // While disabled (calls nest), moving the current row is not told to the views, which
    // follow the set again, at its current row, when the last enabling call comes: a routine
    // that walks the rows does not drag the grid along.
    void DisabilitaControlli() { ++controlliDisabilitati_; }
    void AbilitaControlli();
    bool ControlliDisabilitati() const { return controlliDisabilitati_ > 0; }

    // The hooks; a grid bound to the set adds its own work at its place.
    TEventoDataSet BeforeOpen;
    TEventoDataSet AfterOpen;
    TEventoDataSet BeforeClose;

signals:
    // Rows [prima, ultima] now hold other values (an edit written back).
    void RigheModificate(int prima, int ultima);
    // Around every change that replaces the rows (open, close, sort, filter).
    void RigheInCambio();
    void RigheCambiate();
    // Rows [prima, ultima] have just been read and appended.
    void RigheLette(int prima, int ultima);
    void CorrenteCambiata(int riga);

protected:
    TDataSet() = default;
    virtual void ApriRighe() = 0;
    virtual void ChiudiRighe() = 0;
    void ImpostaCampi(QVector<TCampo> campi);
    // Replaces the rows inside the two notifications; the current row goes to the first, or
    // stays where the change left it (within the rows) with `mantieniCorrente`.
    void CambiaRighe(const std::function<void()>& cambio, bool mantieniCorrente = false);
    // Called before the current row moves elsewhere.
    virtual void PrimaDiSpostarsi() {}
    void SegnalaLette(int prima, int ultima);
    void SegnalaCorrente();
    int cur_ = -1;

private:
    bool aperto_ = false;
    int controlliDisabilitati_ = 0;
    QVector<TCampo> campi_;
    QHash<QString, int> perNome_;
};

// A query over an archive: its SQL as lines, its values bound by name and kept until they are
// set again (the statement text changes freely around them), rows read on demand.
class TDataSetQuery : public TDataSet
{
    Q_OBJECT

public:
    // Reads in `transazione`. Without one the set has its own read-only read-committed
    // transaction, started at opening and ended at closing, so that every opening sees what
    // the other operators have committed and nothing is held in between.
    explicit TDataSetQuery(db::Database& database, db::Transaction* transazione = nullptr);
    ~TDataSetQuery() override;

    TipoDataSet Tipo() const override { return TipoDataSet::Query; }
    db::Database* BaseDati() const override { return db_; }
    db::Transaction& Transazione() const;

    QStringList SQL;
    // When set, a text the archive does not prepare as one plain SELECT is refused (db::Error)
    // before it runs: a set that only reads never runs a statement that writes.
    bool SoloSelect = false;

    void ImpostaParametro(const QString& nome, const QVariant& valore);
    void TogliParametro(const QString& nome);
    void SvuotaParametri() { param_.clear(); }
    const QHash<QString, QVariant>& Parametri() const { return param_; }

    int NumeroRighe() const override { return righe_.rowCount(); }
    bool AltreDaLeggere() const override;
    int LeggiAltre(int quante) override;
    QVariant ValoreIn(int riga, int colonna) const override;

    // Prepares `sql` (not run) and answers the fields it would give, with their origins.
    static QVector<TCampo> CampiDi(db::Database& database, db::Transaction& transazione,
                                   const QStringList& sql);
    // The fields of a prepared statement, with their origins.
    static QVector<TCampo> CampiDi(const db::Query& query);

protected:
    void ApriRighe() override;
    void ChiudiRighe() override;

private:
    static constexpr int kPrimaLettura = 50;
    void Leggi(int quante);
    db::Database* db_;
    db::Transaction* tr_;
    std::unique_ptr<db::Transaction> propria_;
    std::unique_ptr<db::Query> q_;
    QHash<QString, QVariant> param_;
    // The rows as the archive sent them; a value is converted when it is read (a grid reads
    // only the rows it paints).
    db::RowStore righe_;
};

// An in-memory table seen as a data set. Sorting and filtering act on the table and are seen
// at once.
class TDataSetMemoria : public TDataSet
{
    Q_OBJECT

public:
    TDataSetMemoria() = default;

    TipoDataSet Tipo() const override { return TipoDataSet::Memoria; }
    db::MemTable& Tabella() { return tab_; }
    const db::MemTable& Tabella() const { return tab_; }

    int NumeroRighe() const override { return tab_.isOpen() ? tab_.rowCount() : 0; }
    QVariant ValoreIn(int riga, int colonna) const override { return tab_.valueAt(riga, colonna); }

    // Texts are compared without case.
    void Ordina(const QStringList& campi, bool discendente) override;
    void Filtra(Filtro accetta) override;
    bool Filtrato() const override { return filtrato_; }
    // Tells the views that the rows were changed through Tabella().
    void Aggiornato();
    // Forgets every row and leaves the set open on its fields: a window that fills the table
    // anew starts here, since closing and opening again keep the rows (windows fill the table
    // before they open it).
    void Svuota();

protected:
    void ApriRighe() override;
    void ChiudiRighe() override;

private:
    db::MemTable tab_;
    bool filtrato_ = false;
};

// The value of a field as a grid shows it (core::TestoValore); a number of a field with a
// display format is written in it.
QString TestoValore(const QVariant& v, const TCampo& campo);

// Upper case of the letters a to z only; accented letters stay as they are.
QString MaiuscoleAZ(const QString& s);

} // namespace core
