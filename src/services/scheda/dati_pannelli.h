#pragma once

// The statements of the services card's side panels: the patient's diary appointments,
// recalls and instalments, his money totals, the summary of his treatment cycles and the
// change of a cycle's services, the services drawn on his chart, his latest quote and what the
// card print reads. Every value is bound; money comes back in cents.

#include "core/ui/mappa_denti.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

namespace core {
class TDataSetQuery;
class TTabXForm;
} // namespace core

namespace services {

// The four totals of a patient, over all his cycles, in cents.
struct TTotaliPaziente
{
    qint64 Prestazioni = 0; // price times quantity of every service
    qint64 Eseguito = 0;    // of the services performed
    qint64 Incassato = 0;   // what his instalments collected
    qint64 Saldo() const { return Eseguito - Incassato; }
};

// One service of a cycle, as the cycle change shows and rewrites it.
struct TRigaCiclo
{
    QDate Data;
    int Segnalazione = 0;
    QString Codice;
    QString Dente;
    double Quantita = 0;
    QString Nome;
    std::optional<int> Ciclo; // none: the row has no cycle
    int Id = 0;
};

// A service as the chart draws it (the core chart's service).
using TServizioGrafica = core::TServizioMappa;

// A row of the card print: a service or an instalment.
struct TServizioStampa
{
    QDate Data;
    QString Codice;
    QString Dente;
    double Quantita = 0;
    QString Nome;
    int Ciclo = 0;
    qint64 Prezzo = 0; // cents
    QString Note;
};
struct TRataStampa
{
    QDate Data;
    int Numero = 0;
    qint64 Piano = 0;  // cents
    qint64 Pagato = 0; // cents
    QString Motivo;
};

class TDatiPannelli
{
public:
    explicit TDatiPannelli(core::TTabXForm& contesto) : ctx_(contesto) {}

    // The grids' statements for `paziente` (none without a patient).
    static void PreparaQueryAgenda(core::TDataSetQuery& q, const QString& paziente);
    static void PreparaQueryRichiami(core::TDataSetQuery& q, const QString& paziente);
    static void PreparaQueryRate(core::TDataSetQuery& q, const QString& paziente);
    // Every cycle of the patient, latest first, with its totals; a cycle that has only
    // instalments or only services shows zeros for what it lacks, and the services and
    // instalments without a cycle are one row of their own.
    static void PreparaQueryCicli(core::TDataSetQuery& q, const QString& paziente);

    TTotaliPaziente Totali(const QString& paziente);

    // The services of one cycle (none: those without a cycle), flagged first, then by date and
    // code, both descending.
    QVector<TRigaCiclo> RigheCiclo(const QString& paziente, std::optional<int> ciclo);
    // Writes every row's cycle in one unit of work: all rows or none. A row another operator
    // holds stops it before anything is written; `errore` tells why it failed.
    bool ScriviCicli(const QVector<TRigaCiclo>& righe, QString& errore);

    QVector<TServizioGrafica> ServiziGrafica(const QString& paziente);

    // The ID of the patient's latest quote, if any.
    std::optional<int> UltimoPreventivo(const QString& paziente);

    // The card print: the patient's name, his cycles in order, the services and instalments.
    QString NominativoPaziente(const QString& paziente);
    QVector<int> CicliPaziente(const QString& paziente);
    // `quali`: 0 to perform, 1 performed, 2 all; `ciclo` none: every cycle.
    QVector<TServizioStampa> ServiziStampa(const QString& paziente, int quali,
                                           std::optional<int> ciclo);
    // `soloDaPagare`: the instalments nothing was paid on.
    QVector<TRataStampa> RateStampa(const QString& paziente, std::optional<int> ciclo,
                                    bool soloDaPagare);

private:
    core::TTabXForm& ctx_;
};

} // namespace services
