#pragma once

// What the match of recommended services with a document reads and writes: the connection to
// the recommendations' archive, the patient's open recommendations for this company, the
// services of the document and of its internal documents, the automatic matches, and the
// execution data written onto the matched recommendations. Every value is bound.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace db {
class Transaction;
}

namespace core {
class TDataModuleKestrumF;
class TTabXForm;
} // namespace core

namespace documents {

struct Serie;

// Connection 3 of the context on the recommendations' archive: the one the setting
// ArchivioPrestazConsigliate names, or the main archive when it names none, with the data
// module's lock transaction of recommended services started on it. False when it cannot be
// reached.
bool ConnettiArchivioConsigliate(core::TDataModuleKestrumF& dm, core::TTabXForm& ctx);

// An open recommendation of the patient.
struct TConsigliata
{
    qint64 Id = 0;
    QString Prestazione, NomeMedico, CodiceMedico, NomeInserimento;
};
// The patient's recommendations meant for the company `ditta` and still open, on connection 3.
QList<TConsigliata> LeggiConsigliate(core::TTabXForm& ctx, const QString& cliente,
                                     const QString& ditta);

// A service of the document (or of one of its internal documents) with the doctor of the agenda
// profile linked to its professional, its body lines' quantity and prices and the percentage of
// the professional's price list.
struct TServizioDocumento
{
    QString Prestazione, Medico, CodiceMedico;
    QVariant Quantita, Prezzo, Importo, Percentuale;
};
struct TDocumentoConsigliate
{
    bool trovato = false;
    QDate data;
    QString numero, cliente;
};
TDocumentoConsigliate LeggiDocumentoConsigliate(core::TTabXForm& ctx, const Serie& s,
                                                const QString& id);
QList<TServizioDocumento> LeggiServiziDocumento(core::TTabXForm& ctx, const Serie& s,
                                                const TDocumentoConsigliate& d);

// A recommendation matched with a service of the document.
struct TAssociazione
{
    qint64 Id = 0;
    QString PrestazConsigliata, MedicoConsigliato, MedicoInserimento, PrestazEsecuzione,
        MedicoEsecuzione, CodiceMedicoEsecuzione;
    QVariant Quantita, ValoreUnitario, ValoreTotale, Percentuale;
    QString S; // "1" proposed, "2" added by the user
};
TAssociazione Associa(const TConsigliata& c, const TServizioDocumento& s, const QString& origine);
// For each recommendation, the first service of the same code whose doctor is the recommended
// one ("1"); a recommendation gets at most one, a service may serve several.
QList<TAssociazione> AssociazioniAutomatiche(const QList<TConsigliata>& consigliate,
                                             const QList<TServizioDocumento>& servizi);

enum class TEsitoConferma {
    Confermate,
    Occupate, // one was matched meanwhile by another operator: nothing written
    Errore,   // the archive refused (`messaggio`): nothing written, the statement in Errore.sql
};
// Writes the execution data of the document onto every matched recommendation still open, all
// or none, on connection 3 in `t` (the data module's lock transaction of recommended services,
// started when the dialog opened), which is committed or rolled back retaining.
TEsitoConferma ConfermaAssociazioni(core::TTabXForm& ctx, db::Transaction& t,
                                    const TDocumentoConsigliate& d,
                                    const QList<TAssociazione>& associazioni, QString& messaggio);

} // namespace documents
