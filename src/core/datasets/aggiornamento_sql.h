#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Query;
} // namespace db

namespace core {

// The modify and insert statements of an update object.
struct TAggiornamentoSQL
{
    QStringList ModifySQL;
    QStringList InsertSQL;
};

// Builds the modify ("UPDATE") or insert ("INSERT") statement of `aggiornamento` over the
// fields of the query's SQL, for table `tabella`: every field a parameter of its own name.
// Any other kind changes nothing.
void GeneraSQLAggiornamento(db::Query& query, const QString& tabella, const QString& tipo,
                            TAggiornamentoSQL& aggiornamento);

} // namespace core
