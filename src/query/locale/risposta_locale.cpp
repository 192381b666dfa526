#include "query/locale/risposta_locale.h"

namespace query {

TDataSetRispostaLocale::TDataSetRispostaLocale(const localsql::Answer& risposta) : r_(risposta) {}

TDataSetRispostaLocale::~TDataSetRispostaLocale()
{
    BeforeClose.Svuota();
    Chiudi();
}

core::TCampo TDataSetRispostaLocale::Campo(const localsql::Column& c)
{
    using localtables::FieldType;
    core::TCampo f;
    f.Nome = c.name;
    switch (c.type) {
    case FieldType::Alpha:
        f.Tipo = db::FieldType::String;
        break;
    case FieldType::Short:
        f.Tipo = db::FieldType::SmallInt;
        break;
    case FieldType::Long:
    case FieldType::AutoInc:
        f.Tipo = db::FieldType::Integer;
        break;
    case FieldType::Number:
        f.Tipo = db::FieldType::Double;
        break;
    case FieldType::Currency:
        f.Tipo = db::FieldType::Numeric;
        f.Decimali = 2;
        f.FormatoVisualizzazione = QStringLiteral(",0.00");
        f.FormatoModifica = QStringLiteral("0.00");
        break;
    case FieldType::BCD:
        f.Tipo = db::FieldType::Numeric;
        f.Decimali = c.decimals;
        break;
    case FieldType::Logical:
        f.Tipo = db::FieldType::Boolean;
        break;
    case FieldType::Date:
        f.Tipo = db::FieldType::Date;
        break;
    case FieldType::Time:
        f.Tipo = db::FieldType::Time;
        break;
    case FieldType::Timestamp:
        f.Tipo = db::FieldType::Timestamp;
        break;
    case FieldType::Memo:
    case FieldType::FmtMemo:
        f.Tipo = db::FieldType::Memo;
        break;
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::OLE:
    case FieldType::Bytes:
        f.Tipo = db::FieldType::Blob;
        break;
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
        colonna >= r_.rows[riga].size())
        return {};
    return r_.rows[riga][colonna];
}

} // namespace query
