#pragma once

// A query of the query tool is kept as a definition, never as SQL: an ordered list of small
// rows naming the starting table's fields, the linked tables and their join pairs, the
// conditions, the formulas, the chain markers and the lock. The window edits the rows, the
// engine reads them and writes the statement. Everything here is plain text work, without
// archive or widgets.

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

namespace query {

// The kind of a row (its Mostra).
enum TipoRigaDefinizione : int {
    RigaSoloCondizione = 0,        // field not shown; its condition filters
    RigaCampoMostrato = 1,         // shown field
    RigaTabellaRightJoin = 3,      // linked table, RIGHT JOIN
    RigaQueryCollegata = 4,        // chain marker
    RigaCampoMostratoVariante = 5, // read as a shown field
    RigaCampoComune = 6,           // shown common field of side-by-side segments
    RigaBlocco = 7,                // lock row; ends a segment
    RigaCollegamento = 8,          // join pair of the table row above
    RigaTabellaCollegata = 9,      // linked table, LEFT JOIN, or a segment's head row
};

struct TRigaDefinizione
{
    int Numero = 0;
    QString Nome;
    int Mostra = RigaCampoMostrato;
    QString Condizione;
    bool operator==(const TRigaDefinizione&) const = default;
};
using TDefinizione = QVector<TRigaDefinizione>;

// What the stored definitions hold: a longer condition is refused, never cut.
constexpr int kLunghezzaNome = 40;
constexpr int kLunghezzaCondizione = 255;

bool RigaCampo(int mostra);    // 0, 1, 5, 6
bool RigaMostrata(int mostra); // 1, 5, 6
bool RigaTabella(int mostra);  // 9, 3

// The next Numero of a definition: the last row's + 1, 1 for an empty one.
int GeneraNumero(const TDefinizione& definizione);
// Appends one shown row per field of the starting table, in the table's order.
void RiempiTabIntTmp(TDefinizione& definizione, const QStringList& campi);

// --- formulas -------------------------------------------------------------------------------

// The CALC item of a condition: the text after the word CALC of a formula written as the
// windows write it ("(CALC (", "(Calc (" ...) up to the parenthesis that closes it; empty for
// any other text, so a value that merely holds the letters (calcio) stays a value.
QString EstraiCalc(const QString& condizione);
// The EXTRACT item: the whole text in capitals when it is a year or month extraction
// ("(EXTRACT (" ...), else empty.
QString EstraiExtract(const QString& condizione);
// Whether the text is a formula (a CALC or EXTRACT item) rather than a condition.
bool Formula(const QString& condizione);
// The formula item of a row: its CALC item, else its EXTRACT item.
QString ItemFormula(const QString& condizione);
// Whether the formula aggregates: SUM, COUNT, MIN, MAX or AVG called as functions, as whole
// words (a field MINUTI is not MIN).
bool TestGroupBy(const QString& formula);
// Whether the formula calls the procedural function `nome` (SOMMAPROG, INTEROQOR,
// SUMNOGROUP) as a whole word.
bool ChiamaFunzione(const QString& formula, const QString& nome);

// The next alias of a linked table: "" gives "A.", "C." gives "D.".
QString IncrementaIdentificatore(const QString& alias);

QString EliminaSpazzi(const QString& testo);
// The answer name of a SOMMAPROG or INTEROQOR item: the text after "AS " up to ")" or the
// end, without blanks; "XXXXXX" without "AS ".
QString EstraiNomeCampoSommaProg(const QString& item);
// The field a SOMMAPROG item sums and its order list (commas kept), without blanks.
void EstraiNomeCampoDaSommare(const QString& item, QString& campo, QString& ordine);
QString EstraiNomeCampoDaCalcolareIntero(const QString& item);

// The stored query a linked-query row's Condizione names (its first four characters).
int CodiceQueryCollegata(const QString& condizione);

// --- order and totals -----------------------------------------------------------------------

// The five digits of an order/total code: the value padded with zeros, the last five kept.
QString CifreRaggruppa(int codice);
int EstraiPosizioneOrdinamento(int codice);

// The codes of the answer fields by position: descending flag, place in the sort key,
// totalled flag, grouping type. Each key field keeps its own direction.
class TCodiciRaggruppa
{
public:
    static constexpr int kCampi = 256;
    TCodiciRaggruppa() { codici_.fill(0); }
    int& operator[](int posizione) { return codici_.at(posizione); }
    int operator[](int posizione) const { return codici_.at(posizione); }
    void Azzera() { codici_.fill(0); }
    int TipoRaggruppamento(int posizione) const;
    void AggTipoRaggruppamento(int posizione, const QString& cifra);
    bool ControlloSuTotali(int posizione) const;
    int PosizioneOrdinamento(int posizione) const;
    bool Discendente(int posizione) const;

private:
    std::array<int, kCampi> codici_;
};

// --- the texts the window writes into a row -------------------------------------------------

// Field type codes as the field dialogs and the statement builder read them.
enum CodiceTipoCampo : int {
    TipoNessuno = 0,
    TipoStringa = 1,
    TipoIntero16 = 2,
    TipoIntero = 3,
    TipoWord = 4,
    TipoLogico = 5,
    TipoFloat = 6,
    TipoValuta = 7,
    TipoBCD = 8,
    TipoData = 9,
    TipoOra = 10,
    TipoDataOra = 11,
    TipoBlob = 15,
    TipoMemo = 16,
    TipoGrafico = 17,
    TipoIntero64 = 25,
};
bool TipoDataOData(int tipo);        // date, date and time
bool TipoNumeroSenzaApici(int tipo); // small integer, integer, word, float
bool TipoNumerico(int tipo);         // every kind of number, currency and 64-bit integer too
bool TipoNumeroIntero(int tipo);     // small integer, integer, word, 64-bit integer
bool TipoMemoOBlob(int tipo);

QString TestoFormula(const QString& formula, const QString& nomeRisposta);
QString TestoConteggio(const QString& campo, const QString& nome);
QString TestoSomma(const QString& campo, const QString& nome);
QString TestoSommaRaggruppamento(const QString& campo, const QString& titolo);
QString TestoEstrazione(bool anno, const QString& campo, const QString& nome);
// The condition editor's text: line breaks become blanks, so words on two lines stay apart.
QString CondizioneDaEditor(const QString& testo);

// A value typed into the range or value dialog, checked for the field's kind and written as
// the condition holds it: a number with a decimal point, a date as dd/mm/yyyy, a text with the
// apostrophe turned into the acute accent as stored texts hold it. False with the message when
// the value does not read as the field's kind.
bool ValoreCondizione(int tipo, const QString& digitato, QString& scritto, QString& errore);
// The range condition on `campo` between the typed bounds (either may be empty). Numbers are
// compared as numbers and dates as dates: bounds in the wrong order are refused. False with
// the message when a bound does not read or the order is wrong; an empty `condizione` when
// neither bound is given.
bool CondizioneRange(const QString& campo, int tipo, const QString& da, const QString& a,
                     QString& condizione, QString& errore);
// The equality condition of the value dialog.
bool CondizioneValore(const QString& campo, int tipo, const QString& valore, QString& condizione,
                      QString& errore);
// Writes `testo` into the row's Condizione; a text longer than a stored condition holds is
// refused with the message.
bool ImpostaCondizione(TRigaDefinizione& riga, const QString& testo, QString& errore);

// The contains-text value of a condition as it goes between the apostrophes of its LIKE: the
// typed apostrophe becomes the acute accent stored texts hold, and no apostrophe is left that
// could end the literal.
QString ValoreContiene(const QString& testo);

} // namespace query
