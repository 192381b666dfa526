#pragma once

// The generic value search over a local table shown in the shared grid: the grid's columns
// in the order the user sees them, the table's record pointer moved through the grid's data
// set, the two labels and the data-aware memo control of the window.

#include "core/files/ricerca_dato_generico.h"

class QLabel;
class QPlainTextEdit;

namespace core {

class TDataSetTabellaLocale;
class TQorGrid;

class TVistaRicercaDatoGenerico : public RicercaDatoGenericoVista
{
public:
    // The grid must be bound to a TDataSetTabellaLocale. Labels and memo may be null.
    TVistaRicercaDatoGenerico(TQorGrid& griglia, QLabel* etichettaTotale, QLabel* etichettaRecord,
                              QPlainTextEdit* memo);

    int recordCount() override;
    void first() override;
    void next() override;
    bool eof() override;
    void disableControls() override;
    void enableControls() override;

    void focusGrid() override;
    int columnCount() override;
    bool columnVisible(int column) override;
    localtables::FieldType columnType(int column) override;
    QString columnText(int column) override;
    int selectedColumn() override;
    void selectColumn(int column) override;
    QStringList memoLines(int column) override;

    void setTotalLabel(const QString& text) override;
    void setRecordLabel(const QString& text) override;

private:
    // The field shown at the grid's visible position `column`.
    int Campo(int column) const;

    TQorGrid& griglia_;
    TDataSetTabellaLocale* ds_;
    QLabel* totale_;
    QLabel* record_;
    QPlainTextEdit* memo_;
};

// RicercaDatoGenerico as the register windows call it, with their grid, labels and memo.
// Without a local table bound to the grid it finds nothing and shows nothing.
bool RicercaDatoGenerico(TQorGrid& Griglia, QString& Testo, QLabel* EtichettaTotale,
                         QLabel* EtichettaRecord, QPlainTextEdit* Memo, const QString& Modo,
                         int& NumeroRecord, int& Colonna, bool CercaNeiMemo);

} // namespace core
