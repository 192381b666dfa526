#pragma once

// The statements of the therapy plans (TERAPIE) and of their rows (RIGHTER), without widgets:
// the plan window and its row list show and collect, this class reads and writes. Every value
// is bound; texts typed by the user are stored with the apostrophe as the acute accent.

#include "core/context/tabx_form.h"

#include <QDate>
#include <QHash>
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
    QDate dataIniziale;
    QDate dataFinale;
    QString soloEseguito;
};

// An appointment of the client in the diary, as the generation of rows reads it: DATA, ORA,
// CODICEPRESTAZIONE, TIPOPRESTAZIONE, CODICEPROFESSIONISTA, DESCRPREST (the short description
// of the service in the professional's price list, else its first description), PREZZOUNITARIO,
// DESCRPROF, IDSCHEDA, CODICESTANZA.
using TAppuntamentoDiario = QVariantMap;

// What a merge of physiotherapy rows leaves: the number the kept row had in the archive.
struct TSintesi
{
    int tenuta = 0;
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

    // The client's appointments of the diary from `inizio` to `fine`, with the physiotherapy
    // professionals (PROFAPP.FISIOTERAPIA '1') or with all the others (a professional missing
    // from PROFAPP among them); with `soloEseguito` only the slots whose note carries "*V1".
    // Ordered by date, time and service.
    QList<TAppuntamentoDiario> AppuntamentiCliente(const QString& cliente, bool fisioterapia,
                                                   bool soloEseguito, const QDate& inizio,
                                                   const QDate& fine);

    // Physiotherapy rows (PRESTFIS 1) of the professional on `data`, in `transazione`.
    int ContaFisioterapie(db::Transaction& transazione, const QString& id, const QDate& data,
                          const QString& professionista);
    // Merges them into the row `tenuta`: no service, no diary slot, the group name and the sum
    // of their amounts (none when none has one); the others are deleted. Written in
    // `transazione` (the plan's lock transaction) and committed keeping it; taken back alone
    // and db::Error on failure (its statement saved to Errore.sql).
    void SintetizzaGiorno(db::Transaction& transazione, const QString& id, const QDate& data,
                          const QString& professionista, int tenuta, const QString& gruppo);
    // Dates from `inizio` to `fine` on which the professional has more than one physiotherapy
    // row.
    int GiorniDaSintetizzare(db::Transaction& transazione, const QString& id,
                             const QString& professionista, const QDate& inizio,
                             const QDate& fine);
    // On each of those dates the row with the lowest number is kept, given the template's
    // texts and amount, without service or slot; the other rows of that date are deleted.
    // Written and committed as SintetizzaGiorno.
    void SintetizzaIntervallo(db::Transaction& transazione, const QString& id,
                              const QString& professionista, const QDate& inizio,
                              const QDate& fine, const QVariant& profPers,
                              const QVariant& descrPers, const QVariant& importo);

private:
    core::TTabXForm& ctx_;
};

// The plans' search criteria, each value bound by name (":CR_..."), and the readable summary
// that replaces `sommario`: the date when it is one, the number as a "contains" match
// regardless of case, the ID when it is a whole number.
void AggiungiCriteriTerapie(const QString& data, const QString& numero, const QString& id,
                            QStringList& sql, QHash<QString, QVariant>& valori, QString& sommario);

} // namespace clients
