#pragma once

#include "platform/localtables/local_table.h"

#include <QString>
#include <QVariant>

namespace core {

// Numbered copies of a local work table. The query tool works in a table of a shared folder
// (INTTMP.DB, R01.DB, ...); when another program or user holds it, it takes the next
// numbered copy (INTTMP01.DB, ...) instead.

// Takes a free copy of the table Tabella names. Stato is "Non Esiste" when the table is not
// there (Tabella unchanged, closed: the caller creates it), "Esiste Libera" when it is open
// exclusive and empty on its own name, "Esiste Occupata" when it was held: Tabella then moved
// along the numbered names to the first one it could open exclusive and empty (left open) or
// to the first one that does not exist (left closed for the caller to create).
void CercaTabellaLocaleLibera(localtables::Table& Tabella, QString& Stato);

// When Tabella is a numbered copy (its name differs from NomeBase) it is closed and deleted.
void EliminaCopiaTabellaLocale(localtables::Table& Tabella, const QString& NomeBase);

// The text a grid shows for a value of a local table: dates day first, decimals with a
// comma, as everywhere in the program.
QString TestoCampoLocale(const QVariant& Valore, localtables::FieldType Tipo);

// A record pointer over an open local table, as a data set moves over it: first, next, end.
class CursoreTabellaLocale
{
public:
    explicit CursoreTabellaLocale(localtables::Table& tabella) : m_tabella(tabella) {}

    localtables::Table& tabella() { return m_tabella; }
    int recordCount() const { return m_tabella.recordCount(); }
    void first();
    void next();
    bool eof() const;
    // The current record's position (0-based).
    int position() const { return m_position; }
    void moveTo(int position);
    QVariant value(int field) const;

private:
    localtables::Table& m_tabella;
    int m_position = 0;
    bool m_eof = false;
};

} // namespace core
