#pragma once

// The link with the accounting program: the copy of printed invoices into its archive, the
// flavour of its chart of accounts, its settings and the folders of the electronic invoices.
// The accounting archive is reached through the context's accounting connection
// (IBDatabase5), which must be connected by whoever calls these.

#include "core/errori/errore_utente.h"
#include "documents/engine/serie.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <stdexcept>

namespace core {
class TTabXForm;
}
namespace db {
class Transaction;
}

namespace documents {

using core::TTabXForm;

// How long a transfer waits for another one that holds the same customer (another workstation
// copying the same invoice, or the accounting program editing the customer).
constexpr int kAttesaRiversamentoSecondi = 20;

// Copies the invoice `id` of series 0 or 2 into the accounting archive: its holder into the
// customers, its header and its lines. True when copied, or when the accounting program has
// already made its electronic invoice and the user does not ask for copies again. Every
// failure throws: core::ErroreUtente with the message to show, or db::Error when a read of
// the archives fails. The accounting archive gets the whole copy or nothing, and one copy of
// an invoice however many workstations copy it at once.
bool RiversaInBrelona(TTabXForm& ctx, const Serie& s, const QString& id);

// The accounting program's customer row of a client: one mapping for every copy of a client
// into the accounting archive (the invoice transfer's holder, the client register's copy).
// `cliente` holds the main archive's CLIENTI row by column name (ColonneClienteContabile at
// least). Texts keep the acute accent the main archive stores in place of an apostrophe; the
// province is cut to its two letters and the first telephone to the 20 characters the
// accounting program keeps.
QStringList ColonneClienteContabile();
QVariantMap ClienteContabile(const QVariantMap& cliente);
// The two copies of a client into the relational archive, each writing its own columns: the
// client register's copy of the personal data, and the invoice transfer's copy of the holder.
enum class TCopiaCliente { Anagrafica, Riversamento };
// The accounting columns a copy writes, the code first. Anagrafica: CODICE, RAGSOC, PI, CF,
// INDIRIZZO, CAP, CITTA, PROVINCIA, TELEFONO1, TELEFONO2, FAX, NOTE, PFCOGNOME, PFNOME,
// PFDATANASCITA, PFLUOGONASCITA, CODICEPAESE. Riversamento: CODICE, RAGSOC,
// DESCRIZIONESINTETICA, INDIRIZZO, CAP, CITTA, PROVINCIA, PI, CF, PFCOGNOME, PFNOME,
// PFDATANASCITA, PFLUOGONASCITA, CODICEPAESE, PEC_PERFATTURAELETTRONICA,
// SDI_PERFATTURAELETTRONICA.
QStringList ColonneCopiaCliente(TCopiaCliente copia);
// Writes the copy's columns into the relational archive (IBDatabase5), matched on the code, in
// `scrittura`; every other column of the accounting row stays as the accounting program holds
// it. The short description and the e-invoicing addresses are the accounting program's as much
// as ours: an empty one of ours never overwrites what it holds. db::Error on failure.
void ScriviClienteContabile(TTabXForm& ctx, db::Transaction& scrittura, const QVariantMap& cliente,
                            TCopiaCliente copia);
// The same row in the file-based archive: CLIENTI.DB in the folder CLIENTI of the accounting
// folder, found by its code and changed, or added. There the accounting program keeps
// apostrophes, so the acute accent of the names, addresses, telephones and notes becomes one
// again. Only the copied fields change; payment terms, bank and account stay as they are.
// localtables::Error on failure (the table missing, held by another program, a refused value).
void ScriviClienteContabileLocale(const QString& cartellaContabile, const QVariantMap& cliente);

// Test seam: called inside the transfer's write transaction once the holder is written (the
// customer row is then held until the transfer ends).
void ImpostaOsservatoreRiversamento(std::function<void()> osservatore);

// The flavour of the chart of accounts: 0 standard not recognised, 1 file-based tables only,
// 2 relational chart mirrored into the file-based one, 3 relational chart only. Throws
// db::Error when the accounting settings cannot be read.
quint8 CalcolaStatoContabScad(TTabXForm& ctx);

// A setting of the accounting program's own TABX (for the current user only with
// `perUtente`); empty when there is none. Database errors are thrown.
QString ValoreTabXBrelona(TTabXForm& ctx, const QString& nome, bool perUtente);

// The folder of a document's electronic invoice: the base folder, the year and the month of
// the document date, each ending with a separator; the year and month folders are created
// when missing (a failure shows later, when the file is written). The base folder's own
// separator style is kept: backslashes for a stored Windows path, "/" for a path of this
// machine.
QString ComponiPercorsoFTE(const QString& cartellaBase, const QDate& data);

} // namespace documents
