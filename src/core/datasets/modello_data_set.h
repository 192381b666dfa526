#pragma once

// The rows of a data set as a Qt table model. Nothing is copied: the model reads the data
// set's rows, and asks a query for more only when a view scrolls towards the last row read.

#include "core/datasets/data_set.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QSet>

#include <functional>

namespace core {

class TModelloDataSet : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TModelloDataSet(QObject* parent = nullptr);

    void ImpostaDataSet(TDataSet* ds);
    TDataSet* DataSet() const { return ds_; }

    // The caption a field shows whenever no look gives it one (by field name).
    void ImpostaTitoloPredefinito(const QString& campo, const QString& titolo);
    // Where a field's values and caption stand (by field name); without one a number stands
    // on the right and anything else on the left.
    void ImpostaAllineamento(const QString& campo, Qt::Alignment allineamento);
    Qt::Alignment Allineamento(int campo) const;

    // Title captions and colours by field index, until the rows are replaced; an empty caption
    // shows the field's name, an invalid colour the view's own.
    void ImpostaTitolo(int campo, const QString& titolo);
    QString Titolo(int campo) const;
    void ImpostaColoreColonna(int campo, const QColor& colore);
    QColor ColoreColonna(int campo) const;
    void ImpostaColoreTitolo(int campo, const QColor& colore);
    QColor ColoreTitolo(int campo) const;
    void AzzeraColoriTitoli();
    // A field of an in-memory table the user may change in the grid: what is typed is written
    // into the table's row, converted to the field's kind.
    void ImpostaModificabile(int campo, bool modificabile);
    // The background of a whole row (its text then black), over the column colours; an
    // invalid colour leaves the row as it is.
    std::function<QColor(int riga)> ColoreRiga;
    // The text a cell shows in place of its value's own (a code shown by its name); a null
    // text leaves the value's.
    std::function<QString(int riga, int campo)> TestoCella;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value,
                 int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

private:
    // A call of fetchMore this soon after the last one ends follows it (milliseconds), and
    // then reads on for so long.
    static constexpr int kDiSeguito = 500;
    static constexpr int kLetturaContinua = 200;
    void Ricomincia();
    QPointer<TDataSet> ds_;
    int righe_ = 0;   // rows announced to the views
    int colonne_ = 0; // columns announced to the views
    QHash<QString, QString> predefiniti_;
    QHash<QString, Qt::Alignment> allineamenti_;
    QVector<QString> titoli_;
    QVector<QColor> coloriColonna_;
    QVector<QColor> coloriTitolo_;
    QSet<int> modificabili_;
    QMetaObject::Connection c1_, c2_, c3_, c4_;
    QElapsedTimer ultimaLettura_; // since the last fetchMore ended
};

} // namespace core
