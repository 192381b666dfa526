#pragma once

// What the service-code catalogue (G_PRESTAZ) asks of its archive beyond the record cycle of
// its window, without widgets: the search page's criteria. Every value is bound.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace services {

// One condition line per filled criterion, each value bound by name (":CR_..."), and the
// readable summary that replaces `sommario`: the code and the group as typed, the name as
// CONTAINING regardless of case, the date of the last update when it is a date.
void AggiungiCriteriCodifiche(const QString& codice, const QString& nome, const QString& gruppo,
                              const QString& data, QStringList& sql,
                              QHash<QString, QVariant>& valori, QString& sommario);

} // namespace services
