#pragma once

// The local engine's answer (or the one-record rows) seen as a data set, so that the dialogs
// and the print the two query windows share read it as they read the archive's answer. The
// rows are the answer's own, read where they are: after the engine runs or orders again,
// Aggiorna reads the fields anew.

#include "core/datasets/data_set.h"
#include "platform/localsql/sql_locale.h"

namespace query {

class TDataSetRispostaLocale : public core::TDataSet
{
    Q_OBJECT

public:
    // The answer must outlive the data set.
    explicit TDataSetRispostaLocale(const localsql::Answer& risposta);
    ~TDataSetRispostaLocale() override;

    core::TipoDataSet Tipo() const override { return core::TipoDataSet::Query; }
    localtables::FieldType TipoLocale(int campo) const;
    // Opens the set on the answer as it is now (closing it first).
    void Aggiorna();

    int NumeroRighe() const override;
    QVariant ValoreIn(int riga, int colonna) const override;

    // A field of a local table as the archive's types name it: money as a number of two
    // decimals shown "1.234,50", fixed decimals as a scaled number.
    static core::TCampo Campo(const localsql::Column& c);
    using core::TDataSet::Campo;

protected:
    void ApriRighe() override;
    void ChiudiRighe() override {}

private:
    const localsql::Answer& r_;
};

} // namespace query
