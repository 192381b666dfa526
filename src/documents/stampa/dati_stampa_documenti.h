#pragma once

// The statements of a document's print: the two print work tables in the layout the document
// prints with (the invoice layout of every series, or the quote layout of series 1 in basic
// mode; names, life and sweep are the print room's, core::TTabelleStampa), their filling page
// by page, and the printed mark. Every value is bound, so a stored apostrophe or a text longer
// than the layout's column never blocks a print; amounts are summed in cents. Without widgets:
// failures come back as db::Error, the failed statement saved to the user's Errore.sql.

#include "core/context/tabx_form.h"
#include "core/datamodules/tabelle_stampa.h"
#include "documents/engine/serie.h"

#include <QString>

#include <memory>

namespace documents {

// The layout of a page break: how many pages N lines take at M rows per page (at least one),
// and how many blank rows fill the last.
struct TPagineFattura
{
    int pagine = 1;
    int riempimento = 0;
};
TPagineFattura PagineFattura(int righe, int righePerPagina);

// A row of the quote layout, before it is written.
struct TRigaPreventivo
{
    int pagina = 1;
    int riga = 1;
    // 1 heading, 2 blank under it, 3 line, 4 subtotal, 5 separator, 6 closing, 7 an amount
    // of the total outside the groups (a discount, the stamp duty, ...)
    int tipo = 0;
    QVariantMap valori; // QUANTITA, DESCRIZIONE, IMPORTO, DENTE, URGENTE
};
// A line of a quote as read: its group and values.
struct TLineaPreventivo
{
    QString gruppo;
    QString descrizioneGruppo;
    QVariant quantita, descrizione, importo, dente;
    bool urgente = false;
    // Neither service, nor description, nor quantity, nor amount: a spacer, such as the one
    // the discount command puts before its line.
    bool vuota = false;
};
// An amount the quote's total holds besides its service groups, printed on a row of its own.
struct TVocePreventivo
{
    QString descrizione;
    qint64 centesimi = 0;
};
// Lays a quote's lines (ordered by group) out in pages of `righePerPagina` rows: headings,
// subtotals and separators per group, then the amounts outside the groups (`voci`), each on
// its row, then the closing page. Blank lines make no group: a group made only of them is
// left off the paper. `pagine` is the number of pages and `urgenti` the cents of
// the urgent lines.
QList<TRigaPreventivo> ImpaginaPreventivo(const QList<TLineaPreventivo>& linee, int righePerPagina,
                                          int& pagine, qint64& urgenti,
                                          const QList<TVocePreventivo>& voci = {});

class TDatiStampaDocumenti
{
public:
    // Reserves the pair of names for this object's life (and sweeps the user's tables no live
    // window holds). db::Error when no counter can be drawn.
    TDatiStampaDocumenti(core::TTabXForm& contesto, const Serie& serie, const QString& id,
                         bool preventivo);

    core::TTabelleStampa& Tabelle() { return tabelle_; }
    QString Testate() const { return tabelle_.Testate(); }
    QString Righe() const { return tabelle_.Righe(); }
    bool Preventivo() const { return preventivo_; }

    // Both tables in the layout in use; after a failure neither exists and `fallita` says
    // which statement failed.
    void CreaTabelle(core::ParteStampa& fallita);
    // The invoice layout: one header row per page and the lines `righePerPagina` to a page,
    // the last one filled with blank rows. Committed whole, or nothing written.
    void PopolaFattura(int righePerPagina, bool datiDitta);
    // The quote layout: the lines by service group, subtotals, urgent total and closing page.
    void PopolaPreventivo(int righePerPagina);

private:
    core::TTabXForm& ctx_;
    const Serie& serie_;
    QString id_;
    bool preventivo_;
    core::TTabelleStampa tabelle_;
};

// The client's CITTA of the invoice layout: postcode, then " " and the town when there is
// one, then " (" province ")" when there is one; empty stays empty.
QString CittaCliente(const QString& cap, const QString& citta, const QString& provincia);
// Fiscal code and VAT number: both joined by "\", or the one there is.
QString CodiciCliente(const QString& cf, const QString& pi);

// Marks the document printed (STAMPATO = 1) in the context's main transaction, committed.
// db::Error when the write failed or touched no row.
void SettaStampato(core::TTabXForm& contesto, const Serie& serie, const QString& id);

// What the print window reads of the document, each in a read-only transaction of its own:
// its VAT type as stored ("" when there is no such document), its client's e-mail, whether
// it is already in the accounting (PUNTEGGIO 1: then nothing of it is written; an unreadable
// header counts as not), and for a professional's invoice the copies his notes ask for
// ("<NCOPIEFT 2"), -1 when they ask none.
QString TipoIvaDocumento(core::TTabXForm& contesto, const Serie& serie, const QString& id);
QString EmailClienteDocumento(core::TTabXForm& contesto, const Serie& serie, const QString& id);
bool DocumentoContabilizzato(core::TTabXForm& contesto, const Serie& serie, const QString& id);
int CopieDalleNoteProfessionista(core::TTabXForm& contesto, const QString& id);

} // namespace documents
