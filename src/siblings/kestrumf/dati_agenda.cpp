/*
 * Builds the SQL text and the parameters of the day's appointments in three steps: a fixed SELECT,
 * an optional filter by professional and the ordering.
 */
#include "siblings/kestrumf/dati_agenda.h"

#include "core/datasets/data_set.h"

namespace kestrumf {

void PreparaQueryAgenda(core::TDataSetQuery& query, const QDate& giorno,
                        const QString& professionista)
{
    // ORA stays the first column because the window looks for the given hour in column 0. The
    // inner join gives no row for a day sheet without appointments.
    query.SQL = QStringList{QStringLiteral("SELECT"),
                            QStringLiteral("  AGERIG.ORA,"),
                            QStringLiteral("  AGETEST.CODICEPROFESSIONISTA,"),
                            QStringLiteral("  AGERIG.CODICECLIENTE,"),
                            QStringLiteral("  AGERIG.COGNOMENOME,"),
                            QStringLiteral("  AGERIG.CODICEPRESTAZIONE,"),
                            QStringLiteral("  AGERIG.NOTE"),
                            QStringLiteral("FROM"),
                            QStringLiteral("  AGETEST"),
                            QStringLiteral("  JOIN AGERIG ON AGERIG.IDSCHEDA=AGETEST.ID"),
                            QStringLiteral("WHERE"),
                            QStringLiteral("  AGETEST.DATA=:GIORNO")};
    // Parameters of an earlier use go first: a leftover PROFESSIONISTA would match nothing in a
    // text built without the filter.
    query.SvuotaParametri();
    query.ImpostaParametro(QStringLiteral("GIORNO"), giorno);
    if (!professionista.isEmpty()) {
        query.SQL << QStringLiteral("  AND")
                  << QStringLiteral("  AGETEST.CODICEPROFESSIONISTA=:PROFESSIONISTA");
        query.ImpostaParametro(QStringLiteral("PROFESSIONISTA"), professionista);
    }
    // Added last, because the filter above still extends the WHERE clause.
    query.SQL << QStringLiteral("ORDER BY") << QStringLiteral("  AGERIG.ORA,")
              << QStringLiteral("  AGETEST.CODICEPROFESSIONISTA");
}

} // namespace kestrumf
