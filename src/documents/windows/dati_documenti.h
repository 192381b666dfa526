#pragma once

// TDatiDocumenti: what the documents window reads of the archive and writes beside the fiscal
// engine: the list statement of a series with its criteria (every value bound), the small
// code tables shown as descriptions, the decoding of the codes shown beside their names, the
// header read afresh before an edit, the lines that keep a document from being deleted, and
// the agenda check of the close. The window runs no SQL of its own.

#include <QDate>
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace core {
class TDataSetQuery;
class TTabXForm;
} // namespace core
namespace db {
class Database;
class Transaction;
} // namespace db

namespace documents {

struct Serie;

// What the view frame reads of the settings once, and what the column list depends on.
struct TOpzioniVista
{
    bool rifIncasso = false;                         // AbilitaRifIncasso
    bool classificazione[3] = {false, false, false}; // ClassFT1..3 of the series
    bool basic = false;                              // series 1 in basic mode
    bool pianoTerapie = false;                       // series 0 with CollegamentoFtTerapie
};

// The select list, FROM and first condition of the documents of `serie`.
QStringList SQLSelectColonne(const Serie& serie, const TOpzioniVista& opzioni);

// The search criteria as typed.
struct TCriteriDocumenti
{
    // A criterion left out of a braced list is empty, and adds nothing.
    QString data{}, numero{}, codiceCliente{}, ragioneSociale{}, professionista{}, prestazione{};
    // The client the opener fixed: his documents only, by equality (codiceCliente unused).
    QString clienteFisso{};
};

// One condition line per filled criterion, each value bound by name (":CR_..."), and the
// readable summary. The text criteria are "contains" matches regardless of case in which the
// user's "%" and "_" stand for themselves; a typed apostrophe is looked for as the acute accent
// the archive stores. A date that is no date adds nothing. A fixed client is an equality.
void AggiungiCriteri(const QString& testata, const TCriteriDocumenti& criteri, QStringList& sql,
                     QHash<QString, QVariant>& valori, QString& sommario);

// The documents of one professional only (series 4, his own invoices): the condition line, his
// code bound by name, never written into the statement.
void AggiungiCriterioProfessionista(const QString& testata, const QString& professionista,
                                    QStringList& sql, QHash<QString, QVariant>& valori);

// The stock phrases' criteria (FRASI), as AggiungiCriteri: the code when it is a number, the
// title as a "contains" match regardless of case in which "%" and "_" stand for themselves,
// the text as CONTAINING. False when a code was typed that is no number (it adds nothing).
bool AggiungiCriteriFrasi(const QString& codice, const QString& titolo, const QString& frase,
                          QStringList& sql, QHash<QString, QVariant>& valori, QString& sommario);

// A "contains" pattern for LIKE ... ESCAPE '\' in which every character of `testo` is itself.
QString ModelloContiene(const QString& testo);

class TDatiDocumenti
{
public:
    TDatiDocumenti(core::TTabXForm& contesto, const Serie& serie);

    const Serie& serie() const { return serie_; }
    core::TTabXForm& contesto() const { return ctx_; }

    // Codes and descriptions of RIFINCASSI (by description) or CLASSFTn (by code), each list
    // beginning with an empty entry.
    QPair<QStringList, QStringList> RiferimentiIncasso();
    QPair<QStringList, QStringList> Classificazioni(int n);

    // The decoded texts (empty when the code is not found).
    QStringList DecodificaCliente(const QString& codice);        // RAGSOC..CF
    QStringList DecodificaProfessionista(const QString& codice); // RAGSOC,TITOLO,ISCROM,SPEC.
    QStringList DecodificaPrestazione(const QString& professionista, const QString& codice);

    // The context's shared transaction ended by rollback and started again: every write of the
    // system is already committed, so this only renews what it sees.
    void RinnovaTransazioneCondivisa();

    // The header as committed now (empty when gone).
    QVariantMap Testata(const QString& id);
    // How many lines the document has, as committed now.
    int Righe(const QString& id);
    // The lines of the document, in the delete's own transaction.
    int RigheNellaTransazione(const QString& id, db::Database& database,
                              db::Transaction& transazione);
    // The sum of the lines whose VAT rate is the header's first slot's (0 when none).
    double ImponibilePrimaAliquota(const QString& id);
    // The rows of the classification table `CLASSFTn` whose code or description holds
    // `testo` regardless of case (all rows for an empty text), by code.
    static void PreparaQueryClassificazioni(core::TDataSetQuery& query, int n,
                                            const QString& testo);
    // The ID of the client's latest quote (by date, then number), empty when none.
    QString UltimoPreventivo(const QString& cliente);

private:
    QPair<QStringList, QStringList> Elenco(const QString& tabella, const QString& ordine);
    QStringList Riga(const QStringList& sql, const QHash<QString, QVariant>& valori, int colonne);
    core::TTabXForm& ctx_;
    const Serie& serie_;
};

} // namespace documents
