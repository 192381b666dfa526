#pragma once

// The statements of the therapy plans (TERAPIE) and of their rows (RIGHTER), without widgets:
// the plan window and its row list show and collect, this class reads and writes. Every value
// is bound; texts typed by the user are stored with the apostrophe as the acute accent.

#include "core/context/tabx_form.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace clients {

// The columns of a therapy row as RIGHTER names them, in the list's order.
inline const QStringList kColonneRighe{
    QStringLiteral("NUMERORIGA"),  QStringLiteral("DATA"),
    QStringLiteral("ORA"),         QStringLiteral("PROFESSIONISTA"),
    QStringLiteral("PROFPERS"),    QStringLiteral("PRESTAZIONE"),
    QStringLiteral("DESCRPERS"),   QStringLiteral("PRESTFIS"),
    QStringLiteral("NOTE"),        QStringLiteral("PC"),
    QStringLiteral("IMPORTOPERS"), QStringLiteral("AGE_IDSCHEDA"),
    QStringLiteral("AGE_ORA"),     QStringLiteral("AGE_CODICESTANZA")};

// The diary slot a row occupies.
inline const QStringList kColonneDiario{QStringLiteral("AGE_IDSCHEDA"), QStringLiteral("AGE_ORA"),
                                        QStringLiteral("AGE_CODICESTANZA")};

// A row to write: the columns of kColonneRighe, plus where it came from.
struct TRigaTerapia
{
    QVariantMap valori;
    // The row number it was read with (0 for a row made in the list), and whether the list
    // itself changed its diary slot: a slot the list did not touch is written as the archive
    // holds it at the save, never as it was read.
    int origine = 0;
    bool diarioCambiato = false;
};

struct TTestataTerapia
{
    QDate data;
    QString numero;
    QString cliente;
    QString ragSoc;
};

class TDatiTerapie
{
public:
    explicit TDatiTerapie(core::TTabXForm& contesto) : ctx_(contesto) {}

    TTestataTerapia LeggiTestata(const QString& id);
    // The rows of the plan in their order, column -> value.
    QList<QVariantMap> LeggiRighe(const QString& id);
    // Writes the rows of plan `id` in `transazione` (the plan's lock transaction, which holds
    // the plan and its rows): the stored rows are replaced by `righe`, each keeping the diary
    // slot the archive holds for the row it came from unless the list changed it. Taken back
    // alone (savepoint) on failure, throwing db::Error; committed otherwise.
    void ScriviRighe(db::Transaction& transazione, const QString& id,
                     const QList<TRigaTerapia>& righe);

    // Sum of the rows: each its personal amount, else its service's price in the price list
    // of the professional's linked code, else 0.
    double TotalePiano(const QString& id);
    // Sum of the totals of the invoices linked to the plan.
    double TotaleFatturato(const QString& id);
    int FattureCollegate(const QString& id);
    int NumeroRighe(const QString& id);
    // RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, PI, CF, NUMEROASL, NUMEROLIBRETTOSANITARIO,
    // ESENZIONE of the client (empty when none).
    QVariantMap DatiCliente(const QString& codice);

    // PROFAPP: the professional's description and linked price-list code; false when none.
    bool AgganciaProfApp(const QString& codice, QString& descrizione, QString& collegato);
    // The service's descriptions: from the linked professional's price list, or from the
    // standard services when there is no linked code. False when none.
    bool AgganciaPrestaz(const QString& codice, const QString& collegato, QString& descrizione1,
                         QString& descrizione2);

private:
    core::TTabXForm& ctx_;
};

} // namespace clients
