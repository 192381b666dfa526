#pragma once

// What both query windows show of a definition: the grid's model of its rows, and the window
// of the copy-SQL command.

#include "core/errori/guardia.h"
#include "query/modello/definizione.h"

#include <QAbstractTableModel>
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace query {

// The definition as the window's grid shows it: Nome, "M" (the kind) and Condizione; only
// Condizione is typed, and only on field rows.
class TModelloDefinizione : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TModelloDefinizione(QObject* parent = nullptr);

    TDefinizione& Definizione() { return def_; }
    const TDefinizione& Definizione() const { return def_; }
    void Imposta(TDefinizione d);
    // Tells the views that the rows changed in place.
    void Aggiornato();
    // Writes the condition of row `riga` (refused, with the message, beyond what is stored).
    bool ImpostaCondizione(int riga, const QString& testo);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value,
                 int role = Qt::EditRole) override;

    enum Colonna { ColNome = 0, ColMostra = 1, ColCondizione = 2 };

private:
    TDefinizione def_;
};

// The engine's window of the copy-SQL command: the statement, apostrophes doubled, and "Ok",
// which puts it on the clipboard.
class TIBFQuerForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT

public:
    TIBFQuerForm(const QStringList& righe, QWidget* parent = nullptr);
    QPlainTextEdit* MemoPerClipboard;
    QPushButton* ButtonOk;
    void ButtonOkClick();
};

} // namespace query
