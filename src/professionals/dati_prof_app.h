#pragma once

// What the agenda profiles (PROFAPP), their links (PROFCOL) and the colour codes (COLORI) read
// and write beyond the record cycle of their windows, without widgets. Every value is bound.
// The checks that guard a link or a delete read what every operator has committed; the
// archive's own key settles two operators making the same link at once.

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace core {
class TDataSetQuery;
class TTabXForm;
} // namespace core
namespace db {
class Database;
class Transaction;
} // namespace db

namespace professionals {

class TDatiProfApp
{
public:
    explicit TDatiProfApp(core::TTabXForm& contesto) : ctx_(contesto) {}

    // The classifications (C1PAPP) in order.
    QStringList Classificazioni();
    // DESCRIZIONE of an agenda profile, empty when none.
    QString DescrizioneProfApp(const QString& codice);
    // TITOLO, RAGSOC, ISCROM, SPECIALITA of a register professional; empty when none.
    QVariantMap Professionista(const QString& codice);
    // The agenda profile whose link code is the register professional's, empty when none.
    QString ProfAppDiProfessionista(const QString& codiceProfess);

    // Why an agenda profile cannot be deleted (checked in the delete's transaction): its base
    // week, its own links, the links of other profiles to it; empty when nothing holds it.
    static QString RiferimentiProfApp(const QString& codice, db::Database& database,
                                      db::Transaction& transazione);
    // The same, read in a read-only transaction of its own.
    static QString RiferimentiProfApp(const QString& codice, db::Database& database);
    // Why a colour code cannot be deleted: the links that use it.
    static QString RiferimentiColore(const QString& codice, db::Database& database,
                                     db::Transaction& transazione);

    // Sets the links grid's query to the links of `codice` (not opened).
    static void PreparaQueryCollegamenti(core::TDataSetQuery& query, const QString& codice);
    // A link's existence, as committed now.
    bool EsisteCollegamento(const QString& codice, const QString& colore,
                            const QString& collegato);
    int ContaCollegamenti(const QString& codice);
    // Writes the link; core::ErroreUtente with the user's words when it is there already
    // (another operator made it meanwhile) or the archive refuses it (the statement then
    // goes to Errore.sql).
    void InserisciCollegamento(const QString& codice, const QString& colore,
                               const QString& collegato, const QVariant& tempoOffset);
    // Deletes one link (false: it was gone already) or every link of the profile.
    bool EliminaCollegamento(const QString& codice, const QString& colore,
                             const QString& collegato);
    int AzzeraCollegamenti(const QString& codice);

private:
    core::TTabXForm& ctx_;
};

// The search criteria of a register whose criteria are all "contains" matches regardless of
// case (the professionals, the agenda profiles): for each column whose typed text is not empty
// a condition line, its value bound by name (":CR_" and the column), and the readable summary
// that replaces `sommario`.
void AggiungiCriteriContiene(const QList<QPair<QString, QString>>& colonneTesti, QStringList& sql,
                             QHash<QString, QVariant>& valori, QString& sommario);

// The colour codes' search criteria, as above: the code as typed, the colour's number when one
// is chosen (its name for the summary), the description as a "contains" match.
void AggiungiCriteriColori(const QString& codice, std::optional<int> colore,
                           const QString& nomeColore, const QString& descrizione, QStringList& sql,
                           QHash<QString, QVariant>& valori, QString& sommario);

} // namespace professionals
