/*
 * Turns a query's rows into typed text and writes them through TFileCSVWrite, which builds a new
 * file and swaps it in at the close. ValoreCsvTipizzato chooses each value's form from the
 * column's type, not from the variant's. The query is read forwards only, from where it stands.
 */
#include "core/files/csv_tipizzato.h"

#include "core/files/file_csv.h"
#include "platform/db/db.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace core {

QString ValoreCsvTipizzato(const QVariant& valore, db::FieldType tipo)
{
    // A null gives a bare empty cell, while an empty text gives a quoted one.
    if (valore.isNull())
        return {};
    switch (tipo) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::BigInt:
        return QString::number(valore.toLongLong());
    // 1234.50 becomes 1234,5; the comma cannot split the cell, as columns are divided by ";".
    case db::FieldType::Float:
    case db::FieldType::Double:
    case db::FieldType::Numeric:
        // The shortest form that reads back as the same number, never in exponent form.
        return QString::number(valore.toDouble(), 'f', QLocale::FloatingPointShortest)
            .replace(QLatin1Char('.'), QLatin1Char(','));
    case db::FieldType::Date:
        return valore.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case db::FieldType::Time:
        return valore.toTime().toString(QStringLiteral("hh:mm:ss"));
    case db::FieldType::Timestamp:
        return valore.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        break;
    }
    // The text 5" tubo is written as "5"" tubo".
    QString t = valore.toString();
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

qint64 ScriviCsvTipizzato(db::Query& query, const TCsvTipizzato& opzioni)
{
    TFileCSVWrite csv;
    csv.NomeFile = opzioni.File;
    // Texts arrive quoted: a ";" inside the quotes stays what it is.
    csv.SostitutoSeparatore = QStringLiteral(";");
    csv.ApriFile(true);
    if (!opzioni.LineaIntervallo.isEmpty()) {
        csv.SvuotaRiga();
        csv.ImpostaCampo(0, opzioni.LineaIntervallo);
        csv.ScriviRiga();
    }
    const int n = query.fieldCount();
    csv.SvuotaRiga();
    for (int c = 0; c < n; ++c)
        csv.ImpostaCampo(c, query.fieldName(c));
    csv.ScriviRiga();
    qint64 scritti = 0;
    // A limit of 0 writes the header alone. With a limit of 2 the query is left on the third row.
    while (!query.eof() && (opzioni.Limite < 0 || scritti < opzioni.Limite)) {
        csv.SvuotaRiga();
        for (int c = 0; c < n; ++c) {
            const db::Field f = query.field(c);
            csv.ImpostaCampo(c, ValoreCsvTipizzato(f.asVariant(), f.type()));
        }
        csv.ScriviRiga();
        ++scritti;
        if (opzioni.Avanzamento)
            opzioni.Avanzamento(scritti);
        query.next();
    }
    // Closed explicitly because ChiudiFile throws when the swap fails, whereas the destructor
    // ignores it. An exception from the loop skips this, and the destructor then keeps the rows
    // written.
    csv.ChiudiFile();
    return scritti;
}

} // namespace core
