#pragma once

// The statements of the services card's services panel (G_ESEGUITO): the grid's statement with
// its filters, the to-do check, the choice of the treatment cycle of a new service, the new
// service and the new visit, the checks and the write of the entry frame, the reads of the
// price list, the doctor's name and the current patient. The card shows their answers and runs
// no statement itself; every value here is bound.
//
// The panel's edit cycle is the record window's (TMotoreRecord): skeleton row, edit under the
// row lock of the module data module from the row as committed, save, cancel, delete.

#include "core/windows/motore_record.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace core {
class TDataModuleVelmo;
class TDataSetQuery;
} // namespace core

namespace services {

// What the cycle rule reads of a patient's latest treatment cycle.
struct TStatoCiclo
{
    int Ciclo = 0;        // the latest cycle number (0 when the patient has none)
    int EseguitiOggi = 0; // its services performed today
    int DaEseguire = 0;   // its services still to perform
    qint64 Eseguito = 0;  // cents: price times quantity of its services
    qint64 Pagato = 0;    // cents: what its instalments have collected
};

// The cycle a new service joins: the latest, or the next one when the latest is settled
// (nothing performed today, nothing left to do, a value performed and paid in full). A
// patient with no cycle starts with 1.
int CicloPerNuovaPrestazione(const TStatoCiclo& stato);

// Rewrites a doctor code typed as a short whole number with four digits ("7" -> "0007");
// anything else is left as typed.
QString CompletaCodiceDottore(const QString& codice);

class TDatiEseguito
{
public:
    TDatiEseguito(core::TTabXForm& contesto, core::TDataModuleVelmo* dataModule);
    ~TDatiEseguito();

    core::TMotoreRecord& Motore() { return *motore_; }

    // The grid's statement into `query`: the patient's services (none without a patient),
    // only those on `dente` when given, only those to do or flagged with `soloCure`.
    void PreparaQueryPrestazioni(core::TDataSetQuery& query, const QString& paziente,
                                 const QString& dente, bool soloCure) const;

    // The patient has services still to perform.
    bool VerificaCureDaFare(const QString& paziente);
    // The state of the patient's latest cycle, as committed now.
    TStatoCiclo StatoUltimoCiclo(const QString& paziente);

    // A new service of `paziente` in the cycle the rule chooses, with the default doctor:
    // the skeleton row committed and the panel in insert mode. `id` is its key.
    core::TEsitoRecord NuovaPrestazione(const QString& paziente, QString& id);
    // A new visit of the service whose mother row is `idMadre`: a copy of the mother row at
    // price 0, still to perform, numbered after the mother's last visit. Two operators adding
    // a visit at once get different numbers (the archive keeps the numbers of a service
    // unique, and a number just taken by another operator is taken again). Cancellato when
    // the mother row is gone.
    core::TEsitoRecord NuovaSeduta(const QString& idMadre, QString& id);
    // The further visits (NRSEDUTA > 1) of the mother row `id`.
    int ContaSedute(const QString& id);

    // The doctor's price list: name and price of `codice`; nothing when it has no such code.
    struct TVoceListino
    {
        QString Nome;
        QVariant Prezzo;
    };
    std::optional<TVoceListino> VoceListino(const QString& dottore, const QString& codice);
    // Another service of the patient (not of the same service's mother row and visits) has
    // the same date (or none, like this one), code and tooth.
    bool Duplicato(const QString& paziente, const QDate& data, const QString& codice,
                   const QString& dente, const QString& idRiga, const QString& idMadre);
    // The professional's name, carriage returns and line feeds as blanks (empty when none).
    QString NomeDottore(const QString& codice);
    // The patient's row of CLIENTI (empty when none).
    QVariantMap Paziente(const QString& codice);

    // Writes the entry frame's `valori` into the row being entered or edited; a mother row
    // (`madre`) carries its code, tooth, name, cycle and flag to its visits in the same
    // transaction.
    core::TEsitoRecord Memorizza(const QVariantMap& valori, bool madre);

private:
    core::TTabXForm& ctx_;
    core::TDataModuleVelmo* dm_;
    std::unique_ptr<core::TMotoreRecord> motore_;
};

} // namespace services
