/*
 * Shows a local table's records through the shared data set interface without reordering the table
 * itself. Two lists of record numbers do the work: ordine_ holds the order, and vista_, rebuilt
 * from it by Rifai, holds the records the filter accepts. A row is a position in vista_, which
 * Record turns into a record number for reading. Sorting, filtering and refreshing run inside
 * CambiaRighe, so the views hear of the new rows.
 */
#include "core/datasets/data_set_tabella_locale.h"

#include <algorithm>
#include <numeric>

namespace core {

db::FieldType TipoArchivio(localtables::FieldType t)
{
    using localtables::FieldType;
    switch (t) {
    case FieldType::Alpha:
        return db::FieldType::String;
    case FieldType::Short:
        return db::FieldType::SmallInt;
    case FieldType::Long:
    case FieldType::AutoInc:
        return db::FieldType::Integer;
    // All three become Double; ApriRighe keeps the decimal count of a BCD field apart, in TCampo.
    case FieldType::Number:
    case FieldType::Currency:
    case FieldType::BCD:
        return db::FieldType::Double;
    case FieldType::Logical:
        return db::FieldType::Boolean;
    case FieldType::Date:
        return db::FieldType::Date;
    case FieldType::Time:
        return db::FieldType::Time;
    case FieldType::Timestamp:
        return db::FieldType::Timestamp;
    case FieldType::Memo:
    case FieldType::FmtMemo:
        return db::FieldType::Memo;
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::OLE:
    case FieldType::Bytes:
        return db::FieldType::Blob;
    }
    return db::FieldType::Unknown;
}

TDataSetTabellaLocale::TDataSetTabellaLocale(localtables::Table& tabella) : tab_(tabella) {}

TDataSetTabellaLocale::~TDataSetTabellaLocale()
{
    // Hooks go first, so closing runs no window or grid work on a set being destroyed. Chiudi has
    // to run here, while this class's ChiudiRighe can still be reached.
    BeforeClose.Svuota();
    Chiudi();
}

localtables::FieldType TDataSetTabellaLocale::TipoLocale(int campo) const
{
    return tab_.fields().at(campo).type;
}

int TDataSetTabellaLocale::Record(int riga) const
{
    return riga >= 0 && riga < NumeroRighe() ? vista_[static_cast<size_t>(riga)] : -1;
}

QVariant TDataSetTabellaLocale::ValoreIn(int riga, int colonna) const
{
    const int r = Record(riga);
    // The record count is checked too: the table belongs to the caller and may change while vista_
    // still holds older numbers.
    if (r < 0 || r >= tab_.recordCount() || colonna < 0 || colonna >= NumeroCampi())
        return {};
    return tab_.record(r).value(colonna);
}

void TDataSetTabellaLocale::ApriRighe()
{
    if (!tab_.isOpen()) {
        tab_.open(localtables::OpenMode::Shared);
        // Tells ChiudiRighe to close the table; one the caller had already opened stays open.
        apertaQui_ = true;
    }
    QVector<TCampo> campi;
    for (const localtables::Field& f : tab_.fields())
        campi << TCampo{f.name,    TipoArchivio(f.type),
                        QString(), f.type == localtables::FieldType::BCD ? f.decimals : -1,
                        QString(), QString()};
    ImpostaCampi(campi);
    ordine_.resize(static_cast<size_t>(tab_.recordCount()));
    std::iota(ordine_.begin(), ordine_.end(), 0);
    Rifai();
}

void TDataSetTabellaLocale::ChiudiRighe()
{
    ordine_.clear();
    vista_.clear();
    if (apertaQui_) {
        apertaQui_ = false;
        tab_.close();
    }
}

// With ordine_ 2, 0, 1 and a filter that refuses record 0, vista_ becomes 2, 1. Must run after
// each change of ordine_ or filtro_.
void TDataSetTabellaLocale::Rifai()
{
    vista_.clear();
    for (int r : ordine_) {
        if (!filtro_) {
            vista_.push_back(r);
            continue;
        }
        const localtables::Record& rec = tab_.record(r);
        if (filtro_(std::vector<QVariant>(rec.begin(), rec.end())))
            vista_.push_back(r);
    }
}

void TDataSetTabellaLocale::Ordina(const QStringList& campi, bool discendente)
{
    if (!Aperto())
        return;
    std::vector<int> indici;
    for (const QString& c : campi)
        if (const int i = IndiceCampo(c); i >= 0)
            indici.push_back(i);
    CambiaRighe([&] {
        // Sorts record numbers, not records. Being stable, it leaves equal records in their
        // previous order, also when descending.
        std::stable_sort(ordine_.begin(), ordine_.end(), [&](int a, int b) {
            for (int i : indici) {
                const int c = ConfrontaValori(tab_.record(a).value(i), tab_.record(b).value(i));
                if (c != 0)
                    return discendente ? c > 0 : c < 0;
            }
            return false;
        });
        Rifai();
    });
}

void TDataSetTabellaLocale::Filtra(Filtro accetta)
{
    CambiaRighe([&] {
        filtro_ = std::move(accetta);
        // A filter given while closed is kept, and ApriRighe applies it.
        if (Aperto())
            Rifai();
    });
}

void TDataSetTabellaLocale::SeguiOrdineTabella()
{
    if (!Aperto())
        return;
    CambiaRighe([&] {
        const QVector<int> ordine = tab_.ordered();
        ordine_.assign(ordine.cbegin(), ordine.cend());
        Rifai();
    });
}

int TDataSetTabellaLocale::Riga(int record) const
{
    const auto at = std::find(vista_.cbegin(), vista_.cend(), record);
    return at == vista_.cend() ? -1 : static_cast<int>(at - vista_.cbegin());
}

void TDataSetTabellaLocale::Aggiorna()
{
    if (!Aperto())
        return;
    CambiaRighe([&] {
        tab_.refresh();
        // The count may differ after the refresh, so the numbering restarts from file order: an
        // earlier sort is dropped, the filter stays.
        ordine_.resize(static_cast<size_t>(tab_.recordCount()));
        std::iota(ordine_.begin(), ordine_.end(), 0);
        Rifai();
    });
}

} // namespace core
