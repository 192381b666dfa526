#pragma once

#include "platform/localtables/local_table.h"

#include <QString>
#include <QStringList>

namespace core {

// What the generic value search needs of its window: the local table's record pointer and
// data-aware controls, the grid's columns over it, the two labels and the memo control.
class RicercaDatoGenericoVista
{
public:
    virtual ~RicercaDatoGenericoVista() = default;

    // The table.
    virtual int recordCount() = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() = 0;
    virtual void disableControls() = 0;
    virtual void enableControls() = 0;

    // The grid, its columns in order over the current record.
    virtual void focusGrid() = 0;
    virtual int columnCount() = 0;
    virtual bool columnVisible(int column) = 0;
    virtual localtables::FieldType columnType(int column) = 0;
    virtual QString columnText(int column) = 0;
    virtual int selectedColumn() = 0;
    virtual void selectColumn(int column) = 0;

    // The memo control bound to the column's field (both scroll bars on): its lines.
    virtual QStringList memoLines(int column) = 0;

    // The labels, repainted at once.
    virtual void setTotalLabel(const QString& text) = 0;
    virtual void setRecordLabel(const QString& text) = 0;
};

// Looks for Testo anywhere in the records of the table shown in the grid. Modo "INIZIALE"
// asks for the text and starts from the first record; "SUCCESSIVA" goes on after the grid's
// selected column of the current record. Testo, NumeroRecord and Colonna are kept by the
// window between calls. True on a match: the table stays on its record and the grid selects
// its column. Without one the message Testo + " non trovato" is shown.
bool RicercaDatoGenerico(RicercaDatoGenericoVista& Vista, QString& Testo, const QString& Modo,
                         int& NumeroRecord, int& Colonna, bool CercaNeiMemo);

} // namespace core
