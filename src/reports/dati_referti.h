#pragma once

// What the medical-report windows read and write beyond the record cycle of REFERTI: a new
// report made from a document of any series, the descriptions shown beside a report's codes,
// the existence checks of its document, and the report print's work tables. Without widgets:
// failures come back as db::Error (a failed write saved to the user's Errore.sql first).
// Every value is bound.
//
// A report remembers the series of the document it came from (SERIEFATTURA, NULL for an
// invoice as the host writes it): document IDs of different series overlap, so the ID alone
// would show a quote's report with the invoice that shares its number. An archive whose
// REFERTI lacks the column knows invoices only.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace core {
class TTabXForm;
class TTabelleStampa;
} // namespace core

namespace reports {

// A document ID as typed: a whole number, or nothing (letters, blanks inside, "1 OR 1=1").
std::optional<qint64> IdDocumento(const QString& testo);

class TDatiReferti
{
public:
    explicit TDatiReferti(core::TTabXForm& contesto);

    // REFERTI keeps the series of the report's document.
    bool ConSerie();

    // The code a new report is proposed: the highest as a number, plus one ("1" when none).
    QString NuovoCodiceReferti();

    // A new report from the document `id` of `serie`: its patient and professional, the
    // description of the professional's price-list row for the header's service, today's
    // date. Stored under a new code even when another operator stores one at the same moment;
    // answers the code, or empty when the document is not there. db::Error when the write
    // failed.
    QString GeneraDaDocumento(const QString& id, int serie);

    // Date (dd/MM/yyyy) and number of the document `id` of `serie`; empty when the text is no
    // whole number or there is no such document.
    QStringList DecodificaDocumento(const QString& id, int serie);
    bool EsisteDocumento(const QString& id, int serie);
    // RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, PI, CF of a client (the code as typed: its
    // apostrophes are looked for as acute accents); empty when none.
    QStringList DecodificaCliente(const QString& codice);
    // TITOLO, ISCROM, RAGSOC, SPECIALITA of a professional; empty when none.
    QStringList DecodificaProfessionista(const QString& codice);
    // RAGSOC of a professional alone.
    QString RagSocProfessionista(const QString& codice);

    // The report print's work tables: made empty, filled with one report (one header row,
    // one row), emptied. Each throws db::Error; CreaTabelle leaves neither table behind.
    void CreaTabelle(core::TTabelleStampa& tabelle, bool& righeFallite);
    void PopolaTabelle(core::TTabelleStampa& tabelle, const QString& codice);

private:
    QVariantMap Riga(const QStringList& sql, const QVariantMap& valori);
    core::TTabXForm& ctx_;
    std::optional<bool> conSerie_;
};

// The reports' search criteria as typed.
struct TCriteriReferti
{
    QString codice, data, idFattura, codicePaziente, codiceProfessionista;
};

// One condition line per criterion that holds a value of its kind, each value bound by name
// (":CR_..."), added to `sommario`'s readable summary: the code and the document's ID when
// they are numbers, the date when it is one, the patient's and the professional's codes as
// typed. `conSerie`: the archive tells the document's series, and the ID names an invoice.
void AggiungiCriteriReferti(const TCriteriReferti& criteri, bool conSerie, QStringList& sql,
                            QHash<QString, QVariant>& valori, QString& sommario);

} // namespace reports
