/*
 * Turns a field value into the text users read, choosing the format by the field's kind. The
 * overload without a kind maps the value's own Qt type to one and calls the first, so both share
 * one set of formats; there a double has no decimal count and goes through Decimale.
 */
#include "core/text/testo_valore.h"

#include "core/text/date_utente.h"

namespace core {

namespace {

QString ConVirgola(QString s)
{
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString Decimale(double d)
{
    return ConVirgola(QString::number(d, 'g', 15));
}

} // namespace

QString TestoValore(const QVariant& v, db::FieldType tipo, int decimali)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (tipo) {
    case db::FieldType::Date:
        return TestoData(v.toDate());
    case db::FieldType::Timestamp:
        return TestoDataOra(v.toDateTime());
    case db::FieldType::Time:
        return TestoOra(v.toTime());
    case db::FieldType::Numeric:
        if (decimali >= 0)
            return ConVirgola(QString::number(v.toDouble(), 'f', decimali));
        // Without a scale the number is written like a Double: 1234.50 gives "1234,5", while a
        // scale of two gives "1234,50".
        [[fallthrough]];
    case db::FieldType::Float:
    case db::FieldType::Double:
        return Decimale(v.toDouble());
    default:
        return v.toString();
    }
}

QString TestoValore(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return TestoValore(v, db::FieldType::Double);
    case QMetaType::QDate:
        return TestoValore(v, db::FieldType::Date);
    case QMetaType::QDateTime:
        return TestoValore(v, db::FieldType::Timestamp);
    case QMetaType::QTime:
        return TestoValore(v, db::FieldType::Time);
    default:
        return v.toString();
    }
}

} // namespace core
