#include "core/datasets/edit_tabella.h"

#include "platform/ui/prompts.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdint>

namespace core {

namespace {

bool uguali(const QVariant& a, const QVariant& b)
{
    return !a.isNull() && !b.isNull() && a.toString() == b.toString();
}

// Order of two values of a column: empty first, texts without case.
int confronta(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    const QPartialOrdering o = QVariant::compare(a, b);
    return o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Greater ? 1 : 0);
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
    BeforeClose = nullptr;
    try {
        cancel();
        close();
    } catch (...) {
    }
}

db::Transaction& TDataSetTabella::transaction() const
{
    db::Transaction* t = tr_ ? tr_ : db_->defaultTransaction();
    if (!t)
        throw db::Error(QStringLiteral("Nessuna transazione per la tabella ") + tabella_);
    return *t;
}

void TDataSetTabella::apri()
{
    righe_.clear();
    vista_.clear();
    db::Transaction& tr = transaction();
    db::requireKnownTable(*db_, tr, tabella_);
    db::Query q(*db_, tr);
    q.setSql(
        QStringList{QStringLiteral("SELECT * FROM ") + tabella_, QStringLiteral("ORDER BY 1")});
    q.open();
    impostaCampi(TDataSetQuery::CampiDi(q));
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

void TDataSetTabella::chiudi()
{
    righe_.clear();
    vista_.clear();
    buffer_.clear();
    cambiati_.clear();
    stato_ = Stato::Chiuso;
}

void TDataSetTabella::Rifai()
{
    vista_.clear();
    for (size_t r = 0; r < righe_.size(); ++r)
        if (!filtro_ || filtro_(righe_[r]))
            vista_.push_back(static_cast<int>(r));
}

QVariant TDataSetTabella::valore(int riga, int colonna) const
{
    if (riga < 0 || riga >= recordCount() || colonna < 0 || colonna >= fieldCount())
        return {};
    return righe_[static_cast<size_t>(vista_[static_cast<size_t>(riga)])]
                 [static_cast<size_t>(colonna)];
}

void TDataSetTabella::first()
{
    moveBy(0);
    TDataSet::first();
}

void TDataSetTabella::last()
{
    moveBy(0);
    if (recordCount() > 0)
        setRecNo(recordCount() - 1);
}

void TDataSetTabella::next()
{
    moveBy(1);
}

QVariant TDataSetTabella::bookmark() const
{
    return eof() ? QVariant() : valore(cur_, 0);
}

bool TDataSetTabella::gotoBookmark(const QVariant& segnalibro)
{
    return !segnalibro.isNull() && fieldCount() > 0 && locate(fieldName(0), segnalibro);
}

bool TDataSetTabella::locate(const QString& campo, const QVariant& valore)
{
    const int i = fieldIndex(campo);
    if (i < 0)
        return false;
    moveBy(0);
    for (int r = 0; r < recordCount(); ++r) {
        if (uguali(this->valore(r, i), valore))
            return setRecNo(r);
    }
    return false;
}

QVariant TDataSetTabella::value(int i) const
{
    if (stato_ == Stato::Modifica || stato_ == Stato::Inserimento)
        return buffer_.at(static_cast<size_t>(i));
    return eof() ? QVariant() : valore(cur_, i);
}

QVariant TDataSetTabella::value(const QString& nome) const
{
    const int i = fieldIndex(nome);
    if (i < 0)
        throw db::Error(QStringLiteral("Campo inesistente: ") + nome);
    return value(i);
}

void TDataSetTabella::setValue(const QString& nome, const QVariant& v)
{
    const int i = fieldIndex(nome);
    if (i < 0)
        throw db::Error(QStringLiteral("Campo inesistente: ") + nome);
    setValue(i, v);
}

void TDataSetTabella::setValue(int i, const QVariant& v)
{
    if (stato_ != Stato::Modifica && stato_ != Stato::Inserimento)
        throw db::Error(QStringLiteral("La tabella non è in modifica"));
    buffer_.at(static_cast<size_t>(i)) = v;
    cambiati_.at(static_cast<size_t>(i)) = true;
}

bool TDataSetTabella::edit()
{
    if (stato_ == Stato::Modifica || stato_ == Stato::Inserimento)
        return true;
    if (eof())
        return false;
    if (beforeEdit && !beforeEdit(*this))
        return false;
    buffer_ = Corrente();
    cambiati_.assign(static_cast<size_t>(fieldCount()), false);
    stato_ = Stato::Modifica;
    return true;
}

void TDataSetTabella::append()
{
    moveBy(0);
    buffer_.assign(static_cast<size_t>(fieldCount()), QVariant());
    cambiati_.assign(static_cast<size_t>(fieldCount()), false);
    stato_ = Stato::Inserimento;
}

void TDataSetTabella::post()
{
    if (stato_ != Stato::Modifica && stato_ != Stato::Inserimento)
        return;
    db::Query q(*db_, transaction());
    QStringList nomi, valori;
    for (int i = 0; i < fieldCount(); ++i) {
        if (cambiati_[static_cast<size_t>(i)]) {
            nomi << db::quotedIdentifier(fieldName(i));
            valori << QStringLiteral(":V%1").arg(i);
        }
    }
    if (stato_ == Stato::Modifica) {
        if (!nomi.isEmpty()) {
            QStringList sql{QStringLiteral("UPDATE ") + tabella_ + QStringLiteral(" SET")};
            for (int k = 0; k < nomi.size(); ++k)
                sql << nomi[k] + QLatin1Char('=') + valori[k] +
                           (k + 1 < nomi.size() ? QStringLiteral(",") : QString());
            sql << QStringLiteral("WHERE ") + db::quotedIdentifier(fieldName(0)) +
                       QStringLiteral("=:CHIAVE");
            q.setSql(sql);
            q.setValue(QStringLiteral("CHIAVE"), Corrente()[0]);
        }
    } else if (nomi.isEmpty()) {
        q.setSql(QStringLiteral("INSERT INTO ") + tabella_ + QStringLiteral(" DEFAULT VALUES"));
    } else {
        q.setSql(QStringList{
            QStringLiteral("INSERT INTO ") + tabella_,
            QStringLiteral("(") + nomi.join(QLatin1Char(',')) + QStringLiteral(")"),
            QStringLiteral("VALUES (") + valori.join(QLatin1Char(',')) + QStringLiteral(")")});
    }
    if (!q.sql().isEmpty()) {
        for (int i = 0; i < fieldCount(); ++i) {
            if (cambiati_[static_cast<size_t>(i)])
                q.setValue(QStringLiteral("V%1").arg(i), buffer_[static_cast<size_t>(i)]);
        }
        q.execute();
    }
    const Stato era = stato_;
    stato_ = Stato::Consultazione;
    if (era == Stato::Modifica) {
        Corrente() = std::move(buffer_);
        emit righeModificate(cur_, cur_);
    } else {
        // The new row shows at the end until the next reading puts it in its place.
        righe_.push_back(std::move(buffer_));
        vista_.push_back(static_cast<int>(righe_.size()) - 1);
        segnalaLette(recordCount() - 1, recordCount() - 1);
        cur_ = recordCount() - 1;
        segnalaCorrente();
    }
    buffer_.clear();
    cambiati_.clear();
}

void TDataSetTabella::cancel()
{
    if (stato_ == Stato::Modifica || stato_ == Stato::Inserimento) {
        buffer_.clear();
        cambiati_.clear();
        stato_ = Stato::Consultazione;
    }
}

void TDataSetTabella::moveBy(int n)
{
    post();
    if (n != 0 && recordCount() > 0) {
        const int riga = std::clamp(cur_ + n, 0, recordCount());
        if (riga < recordCount())
            setRecNo(riga);
        else if (cur_ != riga) {
            cur_ = riga; // past the last row
            segnalaCorrente();
        }
    }
}

void TDataSetTabella::remove()
{
    moveBy(0);
    if (eof())
        throw db::Error(QStringLiteral("Nessun record da cancellare"));
    db::Query q(*db_, transaction());
    q.setSql(QStringList{QStringLiteral("DELETE FROM ") + tabella_,
                         QStringLiteral("WHERE ") + db::quotedIdentifier(fieldName(0)) +
                             QStringLiteral("=:CHIAVE")});
    q.setValue(QStringLiteral("CHIAVE"), Corrente()[0]);
    q.execute();
    if (q.rowsAffected() == 0)
        throw db::Error(QStringLiteral("Record non trovato"));
    cambiaRighe(
        [&] {
            righe_.erase(righe_.begin() + vista_[static_cast<size_t>(cur_)]);
            Rifai();
        },
        true);
}

void TDataSetTabella::Ordina(const QStringList& campi, bool discendente)
{
    if (!isOpen())
        return;
    moveBy(0);
    std::vector<int> indici;
    for (const QString& c : campi)
        if (const int i = fieldIndex(c); i >= 0)
            indici.push_back(i);
    cambiaRighe([&] {
        std::stable_sort(righe_.begin(), righe_.end(),
                         [&](const std::vector<QVariant>& a, const std::vector<QVariant>& b) {
                             for (int i : indici) {
                                 const int c = confronta(a[static_cast<size_t>(i)],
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
    if (isOpen())
        moveBy(0);
    cambiaRighe([&] {
        filtro_ = std::move(accetta);
        Rifai();
    });
}

void TStatoSalva::Imposta(int tag, const QString& immagine)
{
    tag_ = tag;
    immagine_ = immagine;
    if (Cambiato)
        Cambiato();
}

} // namespace core
