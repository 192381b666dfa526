#pragma once

// What the client register keeps in the accounting program's archive, without widgets: the
// client's accounting row (payment, banks, collection expenses, legal nature, ledger account)
// in either form of the archive, the decoding and checking of its codes, and the chart of
// accounts (PCONTI) where the client's ledger account is made.
//
// The accounting archive is relational (the context's IBDatabase5, company parameter
// "StandardContabilita" "FB") or file-based (Paradox tables under the folder of the company
// parameter "ContabDir"). Every value reaches a statement bound, and a typed code is checked
// against the kind of the column that receives it first: a text where the archive keeps a
// number is refused with a message, never sent. Table and column names written into statement
// text come from this file and are checked against the archive's catalogue.

#include "core/context/tabx_form.h"
#include "platform/localtables/local_table.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace clients {

// ---------------------------------------------------------------------------------------------
// Where the file-based archive's tables are.

// The folder of a table of the file-based accounting archive: "ContabDir" followed by the
// sub-folder ("CLIENTI", "INITAB/PAGAMENT", "PCONTI").
QString CartellaContabile(const core::TTabXForm& ctx, const QString& sottocartella);

// The lookup tables of the accounting page, by their relational name (PAGAMENT, BANCHE,
// SPESEIN, NATGIU, PCONTI): folder and file of the file-based form.
struct TTabellaContabile
{
    QString nome;         // relational name
    QString cartella;     // sub-folder of "ContabDir"
    QString file;         // Paradox table
    QString avvisoAperta; // the error box when it does not open
};
const TTabellaContabile& TabellaContabile(const QString& nome);

// Opens a file-based table of the accounting archive (shared). On failure the error box of
// the table (or the given text) is shown and false answered; the table stays closed.
bool ApriTabellaContabile(const core::TTabXForm& ctx, localtables::Table& tabella,
                          const QString& nome, const QString& avviso = {});

// ---------------------------------------------------------------------------------------------
// Codes typed by the user.

// A typed code as a value of a field that holds numbers (`numerico`) or texts: a number field
// takes only a whole number. False when the text cannot be such a value.
bool ValoreCodice(const QString& testo, bool numerico, QVariant& valore);

// The record of a file-based table whose primary key (Codice) is the typed code, -1 when none
// is, or when the key field cannot hold the code (a text where it keeps numbers).
int CercaCodice(localtables::Table& tabella, const QString& codice);
// Looks a code up in a file-based table by its primary key (Codice): on success `campo` (in:
// a field name) becomes that field's value as text and the table stands on the row found;
// otherwise it becomes empty. A code the key field cannot hold is not found.
bool DecodificaTabBDE(QString& campo, localtables::Table& tabella, const QString& codice);

// ---------------------------------------------------------------------------------------------
// The client's accounting row.

// Its columns, relational names, in the order they are written.
const QStringList& ColonneRigaContabile();

class TDatiContabili
{
public:
    explicit TDatiContabili(core::TTabXForm& contesto) : ctx_(contesto) {}

    // "StandardContabilita" is "FB".
    bool Relazionale() const;

    // The client's accounting row (relational column names -> texts), empty when the client
    // has none. File-based: CLIENTI.DB under "ContabDir"; relational: CLIENTI of IBDatabase5.
    QVariantMap RigaCliente(const QString& codiceCliente);
    // Writes the row's columns (ColonneRigaContabile, texts as typed; empty is no value). Each
    // code is checked against its column first; the bank description is stored with the
    // apostrophe as the acute accent in the relational archive. Throws core::ErroreUtente with
    // the reason when a value does not fit or the client's row is not there any more; archive
    // and table failures go through as db::Error or localtables::Error.
    void ScriviRigaCliente(const QString& codiceCliente, const QVariantMap& valori);

    // Relational lookups of the accounting page. The table is one of PAGAMENT, BANCHE, SPESEIN,
    // NATGIU, PCONTI; a code that is empty, or that the table's CODICE cannot hold, has no
    // description and does not exist.
    QString Descrizione(const QString& tabella, const QString& codice);
    bool Esiste(const QString& tabella, const QString& codice);
    // Whether the table's CODICE holds numbers.
    bool CodiceNumerico(const QString& tabella);
    // A bank: DESCRIZIONE, AGENZIA, CODICEBANCAABI, CODICESPORTELLOCAB, NSNUMCONTOCORRENTE.
    std::optional<QVariantMap> Banca(const QString& codice);
    // The collection expenses in the order of the archive: code and description.
    QList<std::pair<QString, QString>> SpeseIncasso();

    // The client's name in the main archive.
    QString RagSocCliente(const QString& codiceCliente);

    // The chart of accounts of the relational archive.
    // The accounting archive's setting of that name (TESTO of its TABX), empty when none.
    QString ValoreParTabXContab(const QString& nome);
    // The client's name in the accounting archive's customers.
    QString RagSocClienteContabile(const QString& codiceCliente);
    // An account's row (column -> value), none when missing.
    std::optional<QVariantMap> Conto(const QString& codice);
    bool EsisteConto(const QString& codice);
    // The description and the date of the last change of an account, in a transaction of its
    // own. Throws core::ErroreUtente when the account is not there any more.
    void AggiornaConto(const QString& codice, const QString& descrizione);
    // A new client's account (11 characters: master, account, sub-account), type 3, nature
    // "PA", in a transaction of its own. When another operator has just made the same account
    // core::ErroreUtente says so.
    void InserisciConto(const QString& codice, const QString& descrizione);

private:
    core::TTabXForm& ctx_;
};

// ---------------------------------------------------------------------------------------------
// Ledger-account codes: master (2 characters), account (3), sub-account (6).

inline constexpr int kLunghezzaMastroConto = 5;
inline constexpr int kLunghezzaSottoconto = 6;
inline constexpr int kLunghezzaCodiceConto = 11;

// The parts of a typed code: each up to its width, ending early at the end, a blank or a "."
// (one blank or "." after a part is passed over); what follows the last part is ignored.
QStringList PartiCodiceConto(const QString& codice, const QVector<int>& larghezze);
// A part padded as codes are stored: a number gets zeros in front up to the width, any other
// text "_" after it up to the width; an empty part stays empty.
QString CompletaParte(QString parte, int larghezza);

// The file-based chart of accounts (PCONTI.DB under "ContabDir" PCONTI), open: the typed code
// becomes the stored one and the description of that account when it exists as a sub-account;
// the first level missing from the chart shows as asterisks.
void NormContoSuTabella(localtables::Table& pconti, QString& codice, QString& descrizione);
// The code of six levels 2, 2, 2, 3, 3, 3, without any lookup.
void NormContoEuro(QString& codice);

// The fields of the file-based chart's row for an account made or changed here (Paradox
// names): Codice, Mastro, Conto, SottoConto, Descrizione, Natura, Tipo 3,
// DataUltimoAggiornamento today and the six progressive amounts 0.
localtables::Record RecordNuovoConto(const localtables::Table& pconti, const QString& codice,
                                     const QString& sottoconto, const QString& descrizione,
                                     const QString& natura);
// Appends the record; when the table refuses because the account is there after all (another
// operator made it since the table was read) core::ErroreUtente says so and the table is read
// again.
void AggiungiConto(localtables::Table& pconti, const localtables::Record& record);
// Sets a field of a record by its name (letter case ignored); absent fields are left alone.
void ImpostaCampo(const localtables::Table& t, localtables::Record& r, const QString& campo,
                  const QVariant& valore);
// A field of a record by its name as text, empty when absent or empty.
QString TestoCampo(const localtables::Table& t, const localtables::Record& r,
                   const QString& campo);

// The Paradox chart's mirror of an account made or changed in the relational one: the
// description and date of an existing account, or the new account. False, after the error box
// "Errore durante la connessione all'archivio dei conti", when PCONTI does not open.
bool AllineaContoParadox(const core::TTabXForm& ctx, const QString& codice,
                         const QString& descrizione);

} // namespace clients
