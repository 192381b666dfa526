/*
 * Presents a localsql::Answer as a core data set without copying its rows: the object holds a
 * reference, so values come from the answer as it is at the moment of reading. Opening builds one
 * TCampo per column, and ValoreIn goes through the same conversion to choose the kind in which a
 * value is returned. The field list is built only at opening, so Aggiorna has to follow a change
 * of the answer's columns.
 */
#include "query/locale/risposta_locale.h"

#include "core/datasets/data_set_tabella_locale.h"

namespace query {

TDataSetRispostaLocale::TDataSetRispostaLocale(const localsql::Answer& risposta) : r_(risposta) {}

TDataSetRispostaLocale::~TDataSetRispostaLocale()
{
    // Done here because the overrides of this class are gone by the time a base destructor runs.
    BeforeClose.Svuota();
    Chiudi();
}

core::TCampo TDataSetRispostaLocale::Campo(const localsql::Column& c)
{
    using localtables::FieldType;
    core::TCampo f;
    f.Nome = c.name;
    f.Tipo = core::TipoArchivio(c.type);
    if (c.type == FieldType::Currency) {
        // Replaces the kind TipoArchivio gave; ValoreIn has no case for Numeric, so money comes
        // back as the record holds it.
        f.Tipo = db::FieldType::Numeric;
        f.Decimali = 2;
        f.FormatoVisualizzazione = QStringLiteral(",0.00");
        f.FormatoModifica = QStringLiteral("0.00");
    } else if (c.type == FieldType::BCD) {
        f.Tipo = db::FieldType::Numeric;
        f.Decimali = c.decimals;
    }
    return f;
}

localtables::FieldType TDataSetRispostaLocale::TipoLocale(int campo) const
{
    return r_.columns.at(campo).type;
}

void TDataSetRispostaLocale::Aggiorna()
{
    Chiudi();
    Apri();
}

void TDataSetRispostaLocale::ApriRighe()
{
    QVector<core::TCampo> campi;
    for (const localsql::Column& c : r_.columns)
        campi << Campo(c);
    ImpostaCampi(std::move(campi));
}

int TDataSetRispostaLocale::NumeroRighe() const
{
    return Aperto() ? static_cast<int>(r_.rows.size()) : 0;
}

QVariant TDataSetRispostaLocale::ValoreIn(int riga, int colonna) const
{
    if (!Aperto() || riga < 0 || riga >= r_.rows.size() || colonna < 0 ||
        colonna >= r_.columns.size())
        return {};
    const localtables::Record& rec = r_.rows[riga];
    // A record shorter than the column list reads as null in its missing cells.
    const QVariant v = colonna < rec.size() ? rec[colonna] : QVariant();
    if (v.isNull())
        return {};
    // Dates, times and numbers in their own kinds, whatever form the statement left them in.
    switch (Campo(r_.columns[colonna]).Tipo) {
    case db::FieldType::Date:
        return v.toDate();
    case db::FieldType::Time:
        return v.toTime();
    case db::FieldType::Timestamp:
        return v.toDateTime();
    case db::FieldType::Double:
        return v.toDouble();
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
        return v.toInt();
    case db::FieldType::Boolean:
        return v.toBool();
    default:
        return v;
    }
}

} // namespace query
