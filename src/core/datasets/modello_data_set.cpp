/*
 * Shows a data set to Qt views without copying its rows: it keeps the row and column counts
 * announced to them, plus captions, colours and alignments. The data set's signals drive it: the
 * pair around a change of rows becomes a model reset, rows read become an insertion, modified rows
 * a repaint. When a view calls fetchMore, the data set is asked to read, and the new rows come
 * back through the RigheLette handler, which raises the row count.
 */
#include "core/datasets/modello_data_set.h"

#include "core/archivio/tipi_campo.h"
#include "core/errori/guardia.h"

#include <algorithm>

namespace core {

TModelloDataSet::TModelloDataSet(QObject* parent) : QAbstractTableModel(parent) {}

void TModelloDataSet::ImpostaDataSet(TDataSet* ds)
{
    // The old connections are cut before the new set is taken, so the former one can no longer
    // reset or grow this model. A null set is allowed and leaves zero rows and columns.
    beginResetModel();
    for (auto* c : {&c1_, &c2_, &c3_, &c4_})
        disconnect(*c);
    ds_ = ds;
    if (ds_) {
        // RigheInCambio opens the reset and RigheCambiate closes it, so the two must come in
        // pairs. The counts are taken again just before the close, so views leaving the reset find
        // the new ones.
        c1_ = Collega(ds_, &TDataSet::RigheInCambio, this, [this] { beginResetModel(); });
        c2_ = Collega(ds_, &TDataSet::RigheCambiate, this, [this] {
            Ricomincia();
            endResetModel();
        });
        // The insertion starts at the rows already announced, not at the signal's first row. With
        // 100 announced and a last row of 199, rows 100 to 199 are inserted and the count becomes
        // 200; a last row of 80 is ignored.
        c3_ = Collega(ds_, &TDataSet::RigheLette, this, [this](int, int ultima) {
            if (ultima < righe_)
                return;
            beginInsertRows({}, righe_, ultima);
            righe_ = ultima + 1;
            endInsertRows();
        });
        // Rows not yet announced have no index to repaint: with 200 announced, a change of rows
        // 150 to 250 is cut to 150 to 199.
        c4_ = Collega(ds_, &TDataSet::RigheModificate, this, [this](int prima, int ultima) {
            if (prima < righe_ && colonne_ > 0)
                emit dataChanged(index(prima, 0),
                                 index(std::min(ultima, righe_ - 1), colonne_ - 1));
        });
    }
    Ricomincia();
    endResetModel();
}

// Must run inside a model reset, since it changes the counts without telling the views. Captions
// and colours set by index are dropped; default captions and alignments are kept by field name and
// so outlive the rows, as do the editable column indexes.
void TModelloDataSet::Ricomincia()
{
    ultimaLettura_.invalidate();
    const int campi = ds_ && ds_->Aperto() ? ds_->NumeroCampi() : 0;
    righe_ = ds_ && ds_->Aperto() ? ds_->NumeroRighe() : 0;
    titoli_ = QVector<QString>(campi);
    for (int i = 0; i < campi; ++i)
        titoli_[i] = predefiniti_.value(ds_->NomeCampo(i).toUpper());
    coloriColonna_ = QVector<QColor>(campi);
    coloriTitolo_ = QVector<QColor>(campi);
    colonne_ = campi;
}

void TModelloDataSet::ImpostaTitoloPredefinito(const QString& campo, const QString& titolo)
{
    predefiniti_.insert(campo.toUpper(), titolo);
    if (ds_) {
        const int i = ds_->IndiceCampo(campo);
        // A caption already in place wins; the new default then shows from the next reset, when
        // the captions are filled again.
        if (i >= 0 && i < titoli_.size() && titoli_[i].isEmpty())
            ImpostaTitolo(i, titolo);
    }
}

void TModelloDataSet::ImpostaAllineamento(const QString& campo, Qt::Alignment allineamento)
{
    allineamenti_.insert(campo.toUpper(), allineamento);
    if (ds_) {
        const int i = ds_->IndiceCampo(campo);
        if (i >= 0 && i < colonne_) {
            emit headerDataChanged(Qt::Horizontal, i, i);
            if (righe_ > 0)
                emit dataChanged(index(0, i), index(righe_ - 1, i), {Qt::TextAlignmentRole});
        }
    }
}

Qt::Alignment TModelloDataSet::Allineamento(int campo) const
{
    if (!ds_ || campo < 0 || campo >= colonne_)
        return Qt::AlignLeft | Qt::AlignVCenter;
    const auto it = allineamenti_.constFind(ds_->NomeCampo(campo).toUpper());
    if (it != allineamenti_.cend())
        return *it | Qt::AlignVCenter;
    return (CampoNumerico(ds_->Campo(campo).Tipo) ? Qt::AlignRight : Qt::AlignLeft) |
           Qt::AlignVCenter;
}

void TModelloDataSet::ImpostaTitolo(int campo, const QString& titolo)
{
    if (campo < 0 || campo >= titoli_.size())
        return;
    titoli_[campo] = titolo;
    emit headerDataChanged(Qt::Horizontal, campo, campo);
}

QString TModelloDataSet::Titolo(int campo) const
{
    if (campo < 0 || campo >= colonne_)
        return {};
    // The column's own caption comes first, then the default one, then the field name.
    if (!titoli_.value(campo).isEmpty() || !ds_)
        return titoli_.value(campo);
    // A look that gives no caption leaves the field's own.
    const QString predefinito = predefiniti_.value(ds_->NomeCampo(campo).toUpper());
    return predefinito.isEmpty() ? ds_->NomeCampo(campo) : predefinito;
}

void TModelloDataSet::ImpostaColoreColonna(int campo, const QColor& colore)
{
    if (campo < 0 || campo >= coloriColonna_.size())
        return;
    coloriColonna_[campo] = colore;
    // Without rows the last index would be row -1, so nothing is announced.
    if (righe_ > 0)
        emit dataChanged(index(0, campo), index(righe_ - 1, campo), {Qt::BackgroundRole});
}

QColor TModelloDataSet::ColoreColonna(int campo) const
{
    return coloriColonna_.value(campo);
}

void TModelloDataSet::ImpostaColoreTitolo(int campo, const QColor& colore)
{
    if (campo < 0 || campo >= coloriTitolo_.size())
        return;
    coloriTitolo_[campo] = colore;
    emit headerDataChanged(Qt::Horizontal, campo, campo);
}

QColor TModelloDataSet::ColoreTitolo(int campo) const
{
    return coloriTitolo_.value(campo);
}

void TModelloDataSet::AzzeraColoriTitoli()
{
    coloriTitolo_.fill(QColor());
    if (colonne_ > 0)
        emit headerDataChanged(Qt::Horizontal, 0, colonne_ - 1);
}

void TModelloDataSet::ImpostaModificabile(int campo, bool modificabile)
{
    if (modificabile)
        modificabili_.insert(campo);
    else
        modificabili_.remove(campo);
}

Qt::ItemFlags TModelloDataSet::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // An editable mark counts only while the set is an in-memory one; on another kind of set it
    // has no effect.
    if (index.isValid() && modificabili_.contains(index.column()) &&
        qobject_cast<TDataSetMemoria*>(ds_.data()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TModelloDataSet::setData(const QModelIndex& index, const QVariant& value, int role)
{
    auto* m = qobject_cast<TDataSetMemoria*>(ds_.data());
    if (!m || role != Qt::EditRole || !index.isValid() || index.row() >= righe_ ||
        !modificabili_.contains(index.column()))
        return false;
    db::MemTable& t = m->Tabella();
    // The table writes through its single cursor, so the cursor is moved to the edited row and
    // then put back before the views are told. Without the return, typing in a cell would also
    // change the table's current record.
    const int corrente = t.recNo();
    if (!t.setRecNo(index.row()))
        return false;
    t.setValue(index.column(), value);
    t.setRecNo(corrente);
    emit dataChanged(index, index);
    return true;
}

int TModelloDataSet::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : righe_;
}

int TModelloDataSet::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : colonne_;
}

QVariant TModelloDataSet::data(const QModelIndex& index, int role) const
{
    if (!ds_ || !index.isValid() || index.row() >= righe_ || index.column() >= colonne_)
        return {};
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // Only a null text falls back to the value: an empty text that is not null shows a blank
        // cell.
        if (TestoCella)
            if (QString testo = TestoCella(index.row(), c); !testo.isNull())
                return testo;
        return TestoValore(ds_->ValoreIn(index.row(), c), ds_->Campo(c));
    case Qt::EditRole:
        return ds_->ValoreIn(index.row(), c);
    case Qt::BackgroundRole:
        if (ColoreRiga)
            if (const QColor riga = ColoreRiga(index.row()); riga.isValid())
                return riga;
        return coloriColonna_[c].isValid() ? QVariant(coloriColonna_[c]) : QVariant();
    case Qt::ForegroundRole:
        if (ColoreRiga && ColoreRiga(index.row()).isValid())
            return QColor(Qt::black);
        return {};
    case Qt::TextAlignmentRole:
        return static_cast<int>(Allineamento(c));
    default:
        return {};
    }
}

QVariant TModelloDataSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < colonne_) {
        if (role == Qt::DisplayRole)
            return Titolo(section);
        if (role == Qt::BackgroundRole && coloriTitolo_[section].isValid())
            return coloriTitolo_[section];
        // A caption stands where its column's values stand.
        if (role == Qt::TextAlignmentRole)
            return static_cast<int>(Allineamento(section));
        if (role == Qt::BackgroundRole || role == Qt::DisplayRole)
            return {};
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool TModelloDataSet::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && ds_ && ds_->Aperto() && ds_->AltreDaLeggere();
}

void TModelloDataSet::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // A screen at first, then batches that grow with what was read, up to a few thousand rows:
    // few notifications for a long scroll, no long pause for a short one. A view that asks again
    // right after the last batch (the user drags the scroll bar to the end) reads on for a
    // moment more each time: the screen it paints between two batches costs as much as a few
    // thousand rows read, and painting it after every batch would cost more than the rows.
    const bool diSeguito = ultimaLettura_.isValid() && ultimaLettura_.elapsed() < kDiSeguito;
    QElapsedTimer lettura;
    lettura.start();
    // Asked for by the view while it scrolls or paints, from Qt's own handlers: a read the
    // archive refuses is shown and the rows read so far stay.
    Guardia([&] {
        // The RigheLette handler raises righe_ during the loop, so each batch is sized on the rows
        // announced by then: 0 rows ask for 100, 800 for 800, 9000 for 5000. One batch is read in
        // any case; more follow only for a close repeat, until the time is up or nothing is left.
        do
            ds_->LeggiAltre(std::clamp(righe_, 100, 5000));
        while (diSeguito && lettura.elapsed() < kLetturaContinua && canFetchMore(parent));
    });
    // Started after the guard returns, so neither the reading time nor an error box left open
    // counts towards the pause before the next call.
    ultimaLettura_.start();
}

} // namespace core
