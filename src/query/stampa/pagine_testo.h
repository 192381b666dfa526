#pragma once

// The text pages of the simple query prints: the printed table laid out as fixed-width lines
// with column bars, a header repeated on every page, an optional footer with the page number
// and a totals line, stored page by page in the local work tables TESTATT (pages) and RIGHET
// (lines) under the work folder.

#include "platform/localtables/local_table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>

namespace query {

// The rows per page of a setting: 50 when the text is not a whole number.
int RighePerPaginaDa(const QString& testo);

class TGenTabStForm
{
public:
    static constexpr int kLarghezzaRiga = 136; // characters a line of RIGHET holds

    // Prepares and empties the two tables (a numbered copy of each when the base table is held
    // by someone else) and starts page 1 with its header. Rows per page below what a page
    // needs (header, footer and one line) are raised to it. localtables::Error when a table
    // cannot be made or opened.
    TGenTabStForm(const QString& cartella, int righePerPagina, bool numeraPagine,
                  const QStringList& intestazione);
    ~TGenTabStForm();
    TGenTabStForm(const TGenTabStForm&) = delete;
    TGenTabStForm& operator=(const TGenTabStForm&) = delete;

    void AggiungiRiga(const QString& testo);
    void AggiungiPagina();
    void TerminaUltimaPagina();

    int RighePerPagina() const { return righePerPagina_; }
    int PaginaCorrente() const { return pagina_; }
    localtables::Table& TabTestatT() { return testate_; }
    localtables::Table& TabRigheT() { return righe_; }

private:
    void Prepara(localtables::Table& t, const QVector<localtables::Field>& campi, int chiave);

    localtables::Table testate_, righe_;
    int righePerPagina_;
    bool numeraPagine_;
    QStringList intestazione_;
    int pagina_ = 0;
    int riga_ = 0;
};

// One field of the printed table for the text lines.
struct ColonnaTesto
{
    QString nome;
    int tipo = 0; // CodiceTipoCampo
    bool visibile = true;
    int larghezza = 10; // cell width: display width, at least the name's length
    int tipoRaggruppamento = 0;
    bool totaleAllaFine = false;
};

// What the lines are built from: the fields and, for each record, a value per field.
struct TabellaTesto
{
    QList<ColonnaTesto> colonne;
    int righe = 0;
    std::function<QVariant(int riga, int colonna)> valore;
    std::function<QString(int riga, int colonna)> testo; // as the grid shows it
};

// The shown columns that do not fit whole in a line of 136 characters: cut or left out.
QStringList ColonneFuoriRiga(const QList<ColonnaTesto>& colonne);

// Adds a cell and its bar while the line stays within the 136 characters RIGHET holds; the
// cell that would pass them is cut to fit, and nothing is added to a full line.
void AggiungiCella(QString& riga, const QString& cella);

// The column totals by field position, in millionths: sums of decimal values stay exact.
using TotaliColonne = std::array<qint64, 256>;

// Builds the text lines of the table into a new builder (the header lines made from `titolo`
// and `note`), summing the column totals. Memo texts longer than 5,000 characters print
// their first 5,000; `tagliati` gets those fields' names.
std::unique_ptr<TGenTabStForm> CostruisciPagineTesto(const TabellaTesto& t,
                                                     const QString& cartella, int righePerPagina,
                                                     bool numeraPagine, bool memoEstesi,
                                                     const QString& titolo, const QString& note,
                                                     TotaliColonne& totali, QStringList& tagliati);

} // namespace query
