#pragma once

// The statements of the client register, without widgets: the lists and decoders of the
// personal-data page, its checks on the archive, and the copy of a client into the accounting
// archive with the client's automatic ledger account. Every value is bound; table names that
// reach statement text come from this file only. Reads run in read-only transactions of their
// own, so they see what other operators have committed until then.

#include "core/context/tabx_form.h"
#include "core/grid/colonne_predefinite.h"
#include "core/lookup/richiesta_qor.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace clients {

class TDatiClienti
{
public:
    explicit TDatiClienti(core::TTabXForm& contesto) : ctx_(contesto) {}

    // A common setting of TABX (empty when absent).
    QString Impostazione(const QString& nome);
    // The descriptions of one of the page's lists (STATUS, MOTIVI, AZIONE, CLCLI1, CLCLI2,
    // INFORTUNISTICA), in order.
    QStringList Descrizioni(const QString& tabella);
    // The name of a person (PERSONE), of a client, the description and ISTAT code of a health
    // authority; false when the code is empty or not there. The code is a value: it is looked
    // for as typed, with the apostrophe stored as the acute accent.
    bool DecodificaPersona(const QString& codice, QString& ragsoc);
    bool DecodificaCliente(const QString& codice, QString& ragsoc);
    bool DecodificaAsl(const QString& codice, QString& descrizione, QString& istat);
    bool EsisteCliente(const QString& codice);
    // Other clients (not `escluso`) with the fiscal code.
    int AltriClientiConCodiceFiscale(const QString& cf, const QString& escluso);
    // The client's row as committed now (empty when gone).
    QVariantMap Cliente(const QString& codice);
    // The most characters a field of CLIENTI takes: `massimo`, or fewer when the archive's
    // column holds fewer.
    int LunghezzaCampo(const QString& colonna, int massimo);

    // The accounting archive. Relational: "StandardContabilita" "FB", on IBDatabase5.
    bool ContabilitaRelazionale() const;
    // "ModoContabScad" "1" in the relational archive's settings.
    bool ModoContabScad();
    // Whether the accounting archive's clients can be read; a warning names the failure.
    bool ClientiContabilitaApribili();

    // Copies the client's personal data into the accounting archive's customers (file-based
    // or relational as the company says). False after the warning naming the client.
    bool SincronizzaDatiContabili(const QString& codice);

    // The ledger account a new client gets: the master part and the client code made six
    // characters long (zeros on the left, or its last six).
    static QString CodiceContoAutomatico(const QString& mastro, const QString& codiceCliente);
    // Makes the account in the relational chart of accounts and records it on the client's
    // accounting row, both or neither. An account already present is assigned after a
    // warning; one that another client already has is never given to a second client: the
    // user is told and nothing is written. False when nothing was assigned.
    bool CreaContoAutomatico(const QString& codiceCliente);

    // ---- Deletion of a client

    // The client's row in the accounting archive (file-based or relational): whether there is
    // one, and its ledger account (empty when none).
    struct TClienteContabile
    {
        bool Presente = false;
        QString Conto;
    };
    TClienteContabile ClienteContabile(const QString& codice);
    // The movements of a ledger account; -1 when the chart of accounts does not have it. The
    // chart and the journal are the relational archive's in its relational mode
    // (`pianoRelazionale`), the accounting program's local tables otherwise, whichever form
    // holds the client's row.
    qint64 MovimentiConto(const QString& conto, bool pianoRelazionale);
    // What in the main archive still refers to the client (services, instalments as patient
    // or as holder, quotes, diary, therapy plans, recalls, documents, medical reports, other
    // clients naming it as holder or linked person): the warning naming the first, empty
    // when nothing does.
    QString RiferimentoCliente(const QString& codice);
    // The same, read in `t` (the client's delete, holding his row).
    QString RiferimentoCliente(const QString& codice, db::Database& d, db::Transaction& t);
    // Deletes the client's accounting row and then, when `conto` is not empty, that account
    // from the chart MovimentiConto reads: in the relational archive both in one transaction,
    // otherwise the client's record first (in the local tables found by its code). What failed
    // and why.
    enum class TEsitoEliminazione { Fatto, Cliente, Conto };
    TEsitoEliminazione EliminaClienteContabile(const QString& codice, const QString& conto,
                                               bool pianoRelazionale, QString& errore);

    // The personal data the fiscal-code proposal gives, written over the client's (NULL for
    // an empty value; the names with the apostrophe as the acute accent) in `blocco`, the
    // transaction that holds the client's lock, and committed with it: the row is written
    // under its lock, which ends with the write. db::Error when the client is gone or the
    // archive refuses the values (the lock is then still held).
    void AggiornaDatiAnagrafici(db::Transaction& blocco, const QString& codice,
                                const QVariantMap& valori);

private:
    core::TTabXForm& ctx_;
};

// The statement of a client list searched on one column ("CODICE" or "RAGSOC"): every client
// ordered by it, or with `testo` those whose column contains the text bound as :TESTO, in any
// letter case.
QStringList SqlClientiPer(const QString& colonna, bool testo);
// The columns a list of whole client rows shows until its user stores a look of his own.
core::TAspettoPredefinito AspettoListaClienti();

// Whether a fiscal code may be stored: empty, a valid fiscal code, or a valid VAT number.
// False with the check's message.
bool CodiceFiscaleAccettabile(const QString& cf, QString& messaggio);

// The lookup requests of the personal-data page, under the business data module's project:
// the persons who sent the client and the family doctors (positioned on the typed code even
// when empty), the health authorities, and the clients for the holder and the linked person
// (positioned only on a typed code). Typed codes travel with the apostrophe as the acute
// accent the archive stores.
core::TRichiestaQor RichiestaPersonaCliente(int progetto, const QString& testo);
core::TRichiestaQor RichiestaAslCliente(int progetto, const QString& testo);
core::TRichiestaQor RichiestaClienteCollegato(int progetto, const QString& testo);

} // namespace clients
