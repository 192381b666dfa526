#pragma once

// The text expressions of a layout's Text= keys: quoted texts, field and variable names,
// Page$(), Page() and TotalPages$(), Importo(name), a number written as money ("1.234,50"),
// Fstr$(name, "mask", 1), a number written by a mask ("---,---,--&.##": thousands dots, the
// decimals the mask shows), and str$(name or Page(), width, decimals), joined by "+".

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace wumo {

struct Termine
{
    enum class Tipo { Testo, Nome, Pagina, TotalePagine, Importo, Maschera, Numero };
    Tipo tipo = Tipo::Testo;
    QString testo;       // the literal, or the name (of Importo, Fstr$ and str$ too)
    bool pagina = false; // str$ and Fstr$ of Page() rather than of a name
    QString maschera;    // of Fstr$
    int larghezza = 0;   // of str$: the least width, blanks on the left
    int decimali = 0;    // of str$
};

class Espressione
{
public:
    Espressione() = default;
    // Reads an expression. A text that is not a well-formed expression is printed as it
    // stands, without its enclosing double quotes when it has them: a title typed with a
    // double quote inside still prints.
    static Espressione Leggi(const QString& testo);

    // The names of fields and variables the expression reads.
    QStringList Nomi() const;
    bool Vuota() const { return termini_.isEmpty(); }
    // True when the value depends on the page (numbers of pages).
    bool DipendeDallaPagina() const;
    const QList<Termine>& Termini() const { return termini_; }

    // A name's value, or nothing when the name is unknown (it then prints empty).
    using Risolutore = std::function<std::optional<QString>(const QString& nome)>;
    QString Valuta(const Risolutore& nomi, int pagina = 1, int totalePagine = 1) const;

    // A value as money: a number (decimal comma) with thousands dots and two decimals; an
    // empty value stays empty and a text that is no number prints as it is.
    static QString Importo(const QString& valore);
    // A value by a mask of Fstr$: the number with thousands dots when the mask has commas and
    // as many decimals as the mask has "#" or "&" after its point; an empty value or a text
    // that is no number prints as it is.
    static QString Maschera(const QString& valore, const QString& maschera);

private:
    QList<Termine> termini_;
};

} // namespace wumo
