#pragma once

// The layout model: what this library prints, read from a text project. Lengths are in
// millimetres; the project file holds thousandths of a millimetre.

#include "core/errori/errore_utente.h"
#include "siblings/wumo/espressione.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <stdexcept>

namespace wumo {

enum class Allineamento { Sinistra = 0, Centro = 1, Destra = 2 };

struct Carattere
{
    QString nome = QStringLiteral("Arial");
    double punti = 10;
    bool grassetto = false;
    bool corsivo = false;
    QColor colore{Qt::black}; // of the text; the frames stay black
};

// A condition on a value of the data: a field of the row (in a table's body) or a variable of
// the document, compared with a literal ("TIPORIGA=3", "TIPOPAGINA<>2"); numbers compare as
// numbers, anything else as text.
struct Confronto
{
    QString nome;
    QString valore;
    bool diverso = false;
};

// A line of a text object, or a cell of a table line.
struct Testo
{
    Espressione espressione;
    Allineamento allineamento = Allineamento::Sinistra;
    bool aCapo = true; // long texts wrap; otherwise they are cut at the edge
    Carattere carattere;
};

struct Cella
{
    double larghezza = 0; // mm
    // The condition of the line the cell belongs to (the same in each of its cells): a line
    // whose condition fails is not printed and takes no room.
    std::optional<Confronto> condizioneRiga;
    Testo testo;
    bool bordoSinistro = false, bordoSopra = false, bordoDestro = false, bordoSotto = false;
    std::optional<QColor> sfondo; // filled background
};

using RigaTabella = QList<Cella>;

// When an object prints: always, never, only on the first or the last page of a document.
enum class Condizione { Sempre, Mai, PrimaPagina, UltimaPagina, NonPrimaPagina, NonUltimaPagina };

struct OggettoTesto
{
    QString nome;
    QRectF area; // mm from the paper's top-left corner
    Condizione condizione = Condizione::Sempre;
    std::optional<Confronto> confronto; // on the document's variables
    QList<Testo> righe;
};

struct OggettoTabella
{
    QString nome;
    QRectF area;
    Condizione condizione = Condizione::Sempre;
    std::optional<Confronto> confronto;
    QList<RigaTabella> intestazione; // repeated at the top of each page
    QList<RigaTabella> corpo;        // once per data row
    QList<RigaTabella> piede;        // once after the last row of a document
    // A data row taller than the table's room: false cuts it at the page's edge (the rest is
    // lost, the print never loops), true lets it flow over the following pages, cut between
    // its text lines (project key RowsFlow=TRUE on the table object).
    bool righeFluenti = false;
};

struct Progetto
{
    QString file;
    QSizeF pagina{210, 297}; // as the paper lies
    bool orizzontale = false;
    QList<OggettoTesto> testi;
    std::optional<OggettoTabella> tabella;
    QStringList chiaviIgnorate; // keys read but not known, for the curious
};

// The comparison a Condition= text holds ("NAME=value", "NAME<>value", the value optionally
// in double quotes); nothing for any other text.
std::optional<Confronto> LeggiConfronto(const QString& testo);
// Whether the value satisfies the comparison.
bool Soddisfatto(const Confronto& c, const QString& valore);

// Reads a text project. Keys it does not know are passed over; a file it cannot open or in
// which it finds nothing to print throws core::ErroreUtente with a message naming the file.
Progetto LeggiProgetto(const QString& percorso);
// The same from the file's text; `nome` names it in messages.
Progetto LeggiProgettoDaTesto(const QString& testo, const QString& nome);

} // namespace wumo
