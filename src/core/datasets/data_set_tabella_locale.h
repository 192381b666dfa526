#pragma once

// A local table (Paradox or dBase file) seen as a data set of the table kind, so that the
// shared grid shows it, sorts it and filters it as it does an archive table. The records are
// those the table object holds; sorting and filtering change only the order and the rows the
// data set shows, never the file.

#include "core/datasets/data_set.h"

#include "platform/localtables/local_table.h"

#include <vector>

namespace core {

// The archive's kind of a local table's field, as the data sets describe it.
db::FieldType TipoArchivio(localtables::FieldType t);

class TDataSetTabellaLocale : public TDataSet
{
    Q_OBJECT

public:
    // The table is the caller's and must outlive the data set; opening opens it shared when
    // it is closed (and closing then closes it again).
    explicit TDataSetTabellaLocale(localtables::Table& tabella);
    ~TDataSetTabellaLocale() override;

    TipoDataSet Tipo() const override { return TipoDataSet::Tabella; }
    localtables::Table& Tabella() const { return tab_; }
    // The field's kind as the file describes it.
    localtables::FieldType TipoLocale(int campo) const;
    // The table record shown at row `riga`, -1 when none.
    int Record(int riga) const;

    int NumeroRighe() const override { return static_cast<int>(vista_.size()); }
    QVariant ValoreIn(int riga, int colonna) const override;

    // Texts are compared without case.
    void Ordina(const QStringList& campi, bool discendente) override;
    void Filtra(Filtro accetta) override;
    bool Filtrato() const override { return static_cast<bool>(filtro_); }
    // Reads the records again from disk (another program may have changed the table).
    void Aggiorna();
    // Shows the records in the order the table has selected (its primary key or a named
    // order), as a table shows them when its index changes; the filter stays.
    void SeguiOrdineTabella();
    // The row that shows table record `record`, -1 when none does.
    int Riga(int record) const;

protected:
    void ApriRighe() override;
    void ChiudiRighe() override;

private:
    void Rifai();
    localtables::Table& tab_;
    bool apertaQui_ = false;
    std::vector<int> ordine_; // table records in the data set's order
    std::vector<int> vista_;  // those the filter accepts
    Filtro filtro_;
};

} // namespace core
