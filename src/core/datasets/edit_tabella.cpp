/*
 * Holds a whole archive table in memory and writes edits back one row at a time. Opening reads the
 * rows into righe_, and vista_ lists the indexes of those the filter accepts. Modifica or Aggiungi
 * fills buffer_, ImpostaValore changes it and marks the field in cambiati_, and Registra turns the
 * marked fields into an UPDATE or INSERT. Moving, searching, sorting, filtering an open set and
 * deleting go through Sposta, which registers a pending edit first. The first column serves as the
 * key throughout.
 */
#include "core/datasets/edit_tabella.h"

#include "platform/ui/prompts.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdint>

namespace core {

namespace {

// Compares as text, so the number 5 matches the text "5". A null equals nothing, not even another
// null.
bool uguali(const QVariant& a, const QVariant& b)
{
    return !a.isNull() && !b.isNull() && a.toString() == b.toString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The data set

TDataSetTabella::TDataSetTabella(db::Database& database, const QString& tabella,
                                 db::Transaction* transazione)
    : db_(&database), tr_(transazione), tabella_(tabella)
{
}

TDataSetTabella::~TDataSetTabella()
{
    BeforeClose.Svuota();
    try {
        // A pending edit is dropped, not written. Exceptions stop here because one leaving a
        // destructor would end the program.
        Annulla();
        Chiudi();
    } catch (...) {
    }
}

db::Transaction& TDataSetTabella::Transazione() const
{
    // The caller's transaction wins over the database's default one; reads and writes both use the
    // one chosen here.
    db::Transaction* t = tr_ ? tr_ : db_->defaultTransaction();
    if (!t)
        throw db::Error(QStringLiteral("Nessuna transazione per la tabella ") + tabella_);
    return *t;
}

void TDataSetTabella::ApriRighe()
{
    righe_.clear();
    vista_.clear();
    db::Transaction& tr = Transazione();
    // Comes before the statement is built, because a table name cannot be bound as a parameter and
    // is joined into the SQL text as it stands.
    db::requireKnownTable(*db_, tr, tabella_);
    db::Query q(*db_, tr);
    q.setSql(
        QStringList{QStringLiteral("SELECT * FROM ") + tabella_, QStringLiteral("ORDER BY 1")});
    q.open();
    // The fields are taken from the statement while it is still open, origins included.
    ImpostaCampi(TDataSetQuery::CampiDi(q));
    for (; !q.eof(); q.next()) {
        std::vector<QVariant> r;
        for (int i = 0; i < q.fieldCount(); ++i)
            r.push_back(q.field(i).asVariant());
        righe_.push_back(std::move(r));
    }
    q.close();
    Rifai();
    stato_ = Stato::Consultazione;
}

void TDataSetTabella::ChiudiRighe()
{
    righe_.clear();
    vista_.clear();
    buffer_.clear();
    cambiati_.clear();
    stato_ = Stato::Chiuso;
}

// vista_ holds positions in righe_, so it must be rebuilt whenever rows are removed or reordered,
// or it would point at the wrong ones.
void TDataSetTabella::Rifai()
{
    vista_.clear();
    for (size_t r = 0; r < righe_.size(); ++r)
        if (!filtro_ || filtro_(righe_[r]))
            vista_.push_back(static_cast<int>(r));
}

QVariant TDataSetTabella::ValoreIn(int riga, int colonna) const
{
    if (riga < 0 || riga >= NumeroRighe() || colonna < 0 || colonna >= NumeroCampi())
        return {};
    return righe_[static_cast<size_t>(vista_[static_cast<size_t>(riga)])]
                 [static_cast<size_t>(colonna)];
}

void TDataSetTabella::Primo()
{
    Sposta(0);
    TDataSet::Primo();
}

void TDataSetTabella::Ultimo()
{
    // Registers first, since a new row adds to the count read below.
    Sposta(0);
    if (NumeroRighe() > 0)
        VaiARiga(NumeroRighe() - 1);
}

void TDataSetTabella::Prossimo()
{
    Sposta(1);
}

QVariant TDataSetTabella::Segnalibro() const
{
    // The bookmark is the key value, not a row number, so it still finds its row after a sort or a
    // new opening.
    return Fine() ? QVariant() : ValoreIn(cur_, 0);
}

bool TDataSetTabella::VaiASegnalibro(const QVariant& segnalibro)
{
    return !segnalibro.isNull() && NumeroCampi() > 0 && Trova(NomeCampo(0), segnalibro);
}

bool TDataSetTabella::Trova(const QString& campo, const QVariant& valore)
{
    const int i = IndiceCampo(campo);
    if (i < 0)
        return false;
    // Registers the pending edit so that the search sees its values. Rows hidden by the filter are
    // not searched.
    Sposta(0);
    for (int r = 0; r < NumeroRighe(); ++r) {
        if (uguali(this->ValoreIn(r, i), valore))
            return VaiARiga(r);
    }
    return false;
}

QVariant TDataSetTabella::Valore(int i) const
{
    // While editing, the caller reads back what it has set so far; in an insertion there is no
    // stored row to read yet.
    if (stato_ == Stato::Modifica || stato_ == Stato::Inserimento)
        return buffer_.at(static_cast<size_t>(i));
    return Fine() ? QVariant() : ValoreIn(cur_, i);
}

QVariant TDataSetTabella::Valore(const QString& nome) const
{
    const int i = IndiceCampo(nome);
    if (i < 0)
        throw db::Error(QStringLiteral("Campo inesistente: ") + nome);
    return Valore(i);
}

void TDataSetTabella::ImpostaValore(const QString& nome, const QVariant& v)
{
    const int i = IndiceCampo(nome);
    if (i < 0)
        throw db::Error(QStringLiteral("Campo inesistente: ") + nome);
    ImpostaValore(i, v);
}

void TDataSetTabella::ImpostaValore(int i, const QVariant& v)
{
    if (stato_ != Stato::Modifica && stato_ != Stato::Inserimento)
        throw db::Error(QStringLiteral("La tabella non è in modifica"));
    buffer_.at(static_cast<size_t>(i)) = v;
    cambiati_.at(static_cast<size_t>(i)) = true;
}

bool TDataSetTabella::Modifica()
{
    // A second call keeps the buffer, so values already set are not lost.
    if (stato_ == Stato::Modifica || stato_ == Stato::Inserimento)
        return true;
    if (Fine())
        return false;
    // The hook can refuse the edit, and does so before any state has changed.
    if (PrimaDiModificare && !PrimaDiModificare(*this))
        return false;
    buffer_ = Corrente();
    // Nothing is marked yet: a field enters the UPDATE only once ImpostaValore has touched it.
    cambiati_.assign(static_cast<size_t>(NumeroCampi()), false);
    stato_ = Stato::Modifica;
    return true;
}

void TDataSetTabella::Aggiungi()
{
    // Registers an edit still open before its buffer is overwritten.
    Sposta(0);
    buffer_.assign(static_cast<size_t>(NumeroCampi()), QVariant());
    cambiati_.assign(static_cast<size_t>(NumeroCampi()), false);
    stato_ = Stato::Inserimento;
}

void TDataSetTabella::Registra()
{
    if (stato_ != Stato::Modifica && stato_ != Stato::Inserimento)
        return;
    db::Query q(*db_, Transazione());
    QStringList nomi, valori;
    for (int i = 0; i < NumeroCampi(); ++i) {
        if (cambiati_[static_cast<size_t>(i)]) {
            nomi << db::quotedIdentifier(NomeCampo(i));
            // Parameters are named by field index, not field name: changing fields 1 and 3 gives
            // :V1 and :V3, which the binding loop below rebuilds the same way.
            valori << QStringLiteral(":V%1").arg(i);
        }
    }
    if (stato_ == Stato::Modifica) {
        if (!nomi.isEmpty()) {
            QStringList sql{QStringLiteral("UPDATE ") + tabella_ + QStringLiteral(" SET")};
            for (int k = 0; k < nomi.size(); ++k)
                sql << nomi[k] + QLatin1Char('=') + valori[k] +
                           (k + 1 < nomi.size() ? QStringLiteral(",") : QString());
            sql << QStringLiteral("WHERE ") + db::quotedIdentifier(NomeCampo(0)) +
                       QStringLiteral("=:CHIAVE");
            q.setSql(sql);
            // The key comes from the stored row, not from the buffer, so a row whose key was
            // edited is still found under its old value.
            q.setValue(QStringLiteral("CHIAVE"), Corrente()[0]);
        }
    } else if (nomi.isEmpty()) {
        // With no field set there is no column list to write, so the archive fills the row with
        // its defaults.
        q.setSql(QStringLiteral("INSERT INTO ") + tabella_ + QStringLiteral(" DEFAULT VALUES"));
    } else {
        q.setSql(QStringList{
            QStringLiteral("INSERT INTO ") + tabella_,
            QStringLiteral("(") + nomi.join(QLatin1Char(',')) + QStringLiteral(")"),
            QStringLiteral("VALUES (") + valori.join(QLatin1Char(',')) + QStringLiteral(")")});
    }
    // An edit that changed no field leaves the SQL empty: nothing is run and the set just returns
    // to browsing.
    if (!q.sql().isEmpty()) {
        for (int i = 0; i < NumeroCampi(); ++i) {
            if (cambiati_[static_cast<size_t>(i)])
                q.setValue(QStringLiteral("V%1").arg(i), buffer_[static_cast<size_t>(i)]);
        }
        // If this throws, state, buffer and marks are untouched, so the edit stays open to be
        // corrected or cancelled.
        q.execute();
    }
    const Stato era = stato_;
    // The state changes before the signals: a listener calling Valore must read the stored row,
    // not the buffer just moved away.
    stato_ = Stato::Consultazione;
    if (era == Stato::Modifica) {
        Corrente() = std::move(buffer_);
        emit RigheModificate(cur_, cur_);
    } else {
        // The new row shows at the end until the next reading puts it in its place.
        righe_.push_back(std::move(buffer_));
        // The new row is shown without asking the filter, which is next applied when Rifai runs.
        vista_.push_back(static_cast<int>(righe_.size()) - 1);
        SegnalaLette(NumeroRighe() - 1, NumeroRighe() - 1);
        cur_ = NumeroRighe() - 1;
        SegnalaCorrente();
    }
    buffer_.clear();
    cambiati_.clear();
}

void TDataSetTabella::Annulla()
{
    if (stato_ == Stato::Modifica || stato_ == Stato::Inserimento) {
        buffer_.clear();
        cambiati_.clear();
        stato_ = Stato::Consultazione;
    }
}

// Registers the pending edit, then moves by n; Sposta(0) only registers. The position may go one
// past the last row: with 5 rows, moving 1 from row 4 gives 5, while moving -10 stops at 0.
void TDataSetTabella::Sposta(int n)
{
    Registra();
    if (n != 0 && NumeroRighe() > 0) {
        const int riga = std::clamp(cur_ + n, 0, NumeroRighe());
        if (riga < NumeroRighe())
            VaiARiga(riga);
        else if (cur_ != riga) {
            cur_ = riga; // past the last row
            SegnalaCorrente();
        }
    }
}

void TDataSetTabella::Elimina()
{
    Sposta(0);
    if (Fine())
        throw db::Error(QStringLiteral("Nessun record da cancellare"));
    db::Query q(*db_, Transazione());
    q.setSql(QStringList{QStringLiteral("DELETE FROM ") + tabella_,
                         QStringLiteral("WHERE ") + db::quotedIdentifier(NomeCampo(0)) +
                             QStringLiteral("=:CHIAVE")});
    q.setValue(QStringLiteral("CHIAVE"), Corrente()[0]);
    q.execute();
    // Thrown before the rows in memory are touched, so the set keeps showing the record.
    if (q.rowsAffected() == 0)
        throw db::Error(QStringLiteral("Record non trovato"));
    CambiaRighe(
        [&] {
            // cur_ is a position in vista_, not in righe_. With vista_ 0, 2, 5 and cur_ 1, row 2
            // is erased and the old row 5 becomes 4, hence the rebuild.
            righe_.erase(righe_.begin() + vista_[static_cast<size_t>(cur_)]);
            Rifai();
        },
        true);
}

void TDataSetTabella::Ordina(const QStringList& campi, bool discendente)
{
    if (!Aperto())
        return;
    // Must precede the sort, because Registra finds the edited row by its present position.
    Sposta(0);
    std::vector<int> indici;
    for (const QString& c : campi)
        if (const int i = IndiceCampo(c); i >= 0)
            indici.push_back(i);
    CambiaRighe([&] {
        // Reorders the rows themselves. Names that match no field are skipped, and rows equal on
        // the given fields keep their earlier order.
        std::stable_sort(righe_.begin(), righe_.end(),
                         [&](const std::vector<QVariant>& a, const std::vector<QVariant>& b) {
                             for (int i : indici) {
                                 const int c = ConfrontaValori(a[static_cast<size_t>(i)],
                                                               b[static_cast<size_t>(i)]);
                                 if (c != 0)
                                     return discendente ? c > 0 : c < 0;
                             }
                             return false;
                         });
        Rifai();
    });
}

void TDataSetTabella::Filtra(Filtro accetta)
{
    // A closed set has no edit to register; its filter is kept for the next opening.
    if (Aperto())
        Sposta(0);
    CambiaRighe([&] {
        filtro_ = std::move(accetta);
        Rifai();
    });
}

void TStatoSalva::Imposta(int tag, const QString& immagine)
{
    tag_ = tag;
    immagine_ = immagine;
    // Called after both values are stored, so the listener reads the new ones, and also when they
    // have not changed.
    if (Cambiato)
        Cambiato();
}

} // namespace core
