/*
 * Turns the rows of a definition into the lines of a SELECT. Costruisci walks the field rows for
 * the select list and the grouping columns, then has RigheTabelle add the FROM clause and
 * Condizioni supply the WHERE terms. Both of these consult RigheDiTabellaP, so a condition lands
 * either in a join or in the WHERE clause, not in both. A SUMNOGROUP item makes a second statement
 * from the same tables and conditions, run through the callback, and its result enters the main
 * statement as a plain number. The builder keeps nothing between calls except the table name and
 * the callbacks it was given.
 */
#include "query/motore/costruttore_istruzione.h"

#include "core/text/stringhe.h"
#include "platform/db/catalogue.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace query {

namespace {

// Alias of the starting table. Linked tables use one letter, so two letters cannot clash with
// them; but CampoQualificato looks for the point in second place, so a name already starting with
// "XX." must not be passed to it again.
const QString kAlias = QStringLiteral("XX");

// The rows of kind 0 or 1 that follow a "P" table's join pairs: their conditions go into the
// join instead of the WHERE clause.
QVector<bool> RigheDiTabellaP(const TDefinizione& d)
{
    // One flag per row of the definition, at the same index. With the rows table P, pair, pair,
    // field, field, table, the flags at 3 and 4 are set.
    QVector<bool> p(d.size(), false);
    for (int i = 0; i < d.size(); ++i) {
        if (!RigaTabella(d[i].Mostra) || d[i].Condizione != QLatin1String("P"))
            continue;
        int j = i + 1;
        while (j < d.size() && d[j].Mostra == RigaCollegamento)
            ++j;
        for (; j < d.size() &&
               (d[j].Mostra == RigaSoloCondizione || d[j].Mostra == RigaCampoMostrato);
             ++j)
            p[j] = true;
    }
    return p;
}

// Writes a number as an SQL literal: the C locale gives a decimal point whatever the user's
// settings, with at most six decimals. 12.500000 becomes 12.5.
QString NumeroConPunto(double v)
{
    QString s = QLocale::c().toString(v, 'f', 6);
    // The loop stops at the point itself, so the zeros of the whole part survive: 100.000000 is
    // cut to "100." and the next test removes the point.
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0'))))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

} // namespace

bool NomeCampoAmmesso(const QString& nome)
{
    // The length test asks for at least one character after the point. The letter is held to ASCII
    // because isLetter also accepts accented letters.
    if (nome.size() > 2 && nome.at(1) == QLatin1Char('.'))
        return nome.at(0).isLetter() && nome.at(0).unicode() < 128 &&
               db::isPlainIdentifier(nome.mid(2));
    return db::isPlainIdentifier(nome);
}

// Each callback may be empty: without `nota` every definition is refused, without `tipoDi` a field
// is searched as a text of 256 characters, without `somma` a SUMNOGROUP item comes out empty.
TCostruttoreIstruzione::TCostruttoreIstruzione(QString tabellaPrincipale, TTipoCampoDi tipoDi,
                                               TTabellaNota nota, TSommaSenzaGruppi somma)
    : tabella_(std::move(tabellaPrincipale)), tipoDi_(std::move(tipoDi)), nota_(std::move(nota)),
      somma_(std::move(somma))
{
}

QString TCostruttoreIstruzione::CampoQualificato(const QString& nome) const
{
    return nome.size() > 1 && nome.at(1) == QLatin1Char('.') ? nome
                                                             : kAlias + QLatin1Char('.') + nome;
}

// Builds the "contains this text" test, ignoring the case of the field. A memo is compared
// directly; any other field is first cast to characters, so that numbers and dates can be searched
// as text too.
QString TCostruttoreIstruzione::Contiene(const QString& nome, const QString& testo,
                                         bool memo) const
{
    const QString q = nome.contains(QLatin1Char('.')) ? nome : kAlias + QLatin1Char('.') + nome;
    const QString valore = ValoreContiene(testo);
    if (memo)
        return QStringLiteral("(UPPER(") + q + QStringLiteral(") LIKE ('%") + valore +
               QStringLiteral("%'))");
    // As long as the field, so that no row is too long for the comparison.
    const int lunghezza = std::max(256, tipoDi_ ? tipoDi_(nome).Lunghezza : 0);
    return QStringLiteral("(UPPER (CAST(") + q + QStringLiteral(" AS CHARACTER(") +
           QString::number(lunghezza) + QStringLiteral(")) ) LIKE UPPER('%") + valore +
           QStringLiteral("%'))");
}

QString TCostruttoreIstruzione::CondizioneSQL(const TRigaDefinizione& riga) const
{
    const QString& t = riga.Condizione;
    if (t.startsWith(QLatin1Char('('))) {
        // A typed condition stays as typed: only the row's own field is qualified (when the
        // text names no other table) and its dates turned month first.
        QString r = t;
        // A text with no point cannot name another table's column, so its field is taken as the
        // starting table's. Without the alias the name could be ambiguous once a linked table has
        // a column of the same name.
        if (!t.contains(QLatin1Char('.')) && !riga.Nome.contains(QLatin1Char('.'))) {
            // The word boundaries keep a longer name whole: with the field CODICE, "(CODICE > 5)"
            // becomes "(XX.CODICE > 5)" while CODICE_CLI is left alone. The name is escaped
            // because a character such as $ has a meaning in a pattern.
            const QRegularExpression parola(QStringLiteral("\\b") +
                                            QRegularExpression::escape(riga.Nome) +
                                            QStringLiteral("\\b"));
            r.replace(parola, kAlias + QLatin1Char('.') + riga.Nome);
        }
        return core::ConvertiDateInSQL(r);
    }
    const int tipo = tipoDi_ ? tipoDi_(riga.Nome).Tipo : TipoNessuno;
    return Contiene(riga.Nome, t, tipo == TipoMemo || tipo == TipoBlob);
}

// SET is a reserved word in SQL, so a column of that name must be quoted, and quoting makes its
// case count. SUM(Set) becomes SUM(XX."Set"); only the first occurrence is rewritten.
QString TCostruttoreIstruzione::RiscriviSet(const QString& item) const
{
    QString r = item;
    const qsizetype i = r.indexOf(QStringLiteral("(Set)"), 0, Qt::CaseInsensitive);
    if (i >= 0)
        r.replace(i, 5, QStringLiteral("(") + kAlias + QStringLiteral(".\"Set\")"));
    return r;
}

// Appends the FROM clause to `righe`, checking every table and join name before it enters the
// text. On failure `errore` is set and `righe` is untouched, since the lines are added only after
// the whole loop has passed.
bool TCostruttoreIstruzione::RigheTabelle(const TDefinizione& d, QStringList& righe,
                                          QString& errore) const
{
    if (!nota_ || !nota_(tabella_)) {
        errore =
            QStringLiteral("Attenzione: la tabella %1 non è presente nell'archivio").arg(tabella_);
        return false;
    }
    const QVector<bool> diP = RigheDiTabellaP(d);
    QStringList join;
    for (int i = 0; i < d.size(); ++i) {
        const TRigaDefinizione& t = d[i];
        if (!RigaTabella(t.Mostra))
            continue;
        // The last four characters must be " = " and the letter. In "CLIENTI = B", of 11
        // characters, the three from position 7 are the separator and the first seven are the
        // table name.
        if (t.Nome.size() < 5 || t.Nome.mid(t.Nome.size() - 4, 3) != QLatin1String(" = ")) {
            errore =
                QStringLiteral("Attenzione: riga di tabella collegata non valida: %1").arg(t.Nome);
            return false;
        }
        const bool p = t.Condizione == QLatin1String("P");
        // "P", "UNION" and an empty text are marks on the row; any other Condizione is a prefix
        // put straight before the table name, and the two together must be a known table.
        const bool senzaCartella =
            p || t.Condizione.isEmpty() || t.Condizione == QLatin1String("UNION");
        const QString nome = (senzaCartella ? QString() : t.Condizione) + t.Nome.chopped(4);
        if (!nota_(nome)) {
            errore =
                QStringLiteral("Attenzione: la tabella %1 non è presente nell'archivio").arg(nome);
            return false;
        }
        const QString alias = t.Nome.right(1);
        if (!alias.at(0).isLetter() || alias.at(0).unicode() > 127) {
            errore =
                QStringLiteral("Attenzione: riga di tabella collegata non valida: %1").arg(t.Nome);
            return false;
        }
        QStringList termini;
        int j = i + 1;
        // The pairs must stand directly under their table row: the first row of another kind ends
        // them. A pair B.CODICE and CLIENTE gives B.CODICE=XX.CLIENTE.
        for (; j < d.size() && d[j].Mostra == RigaCollegamento; ++j) {
            const TRigaDefinizione& c = d[j];
            if (!NomeCampoAmmesso(c.Nome) || !NomeCampoAmmesso(c.Condizione)) {
                errore = QStringLiteral("Attenzione: collegamento non valido: %1 = %2")
                             .arg(c.Nome, c.Condizione);
                return false;
            }
            termini << c.Nome + QLatin1Char('=') + CampoQualificato(c.Condizione);
        }
        // In the ON clause of a LEFT JOIN a condition only limits which linked rows match; in the
        // WHERE clause it would also drop the starting rows that have no match. `j` already stands
        // past the pairs.
        if (p) {
            for (; j < d.size() && diP[j]; ++j) {
                const TRigaDefinizione& f = d[j];
                if (f.Condizione.isEmpty() || Formula(f.Condizione))
                    continue;
                termini << (f.Condizione.startsWith(QLatin1Char('('))
                                ? f.Condizione
                                : Contiene(f.Nome, f.Condizione, false));
            }
        }
        join << (t.Mostra == RigaTabellaRightJoin ? QStringLiteral("RIGHT JOIN \"")
                                                  : QStringLiteral("LEFT JOIN \"")) +
                    nome + QStringLiteral("\" ") + t.Nome.right(2);
        join << QStringLiteral("ON ((") + termini.join(QStringLiteral(") AND (")) +
                    QStringLiteral("))");
    }
    // Each table has put two entries in `join`, the JOIN line and its ON line.
    const int tabelle = static_cast<int>(join.size() / 2);
    righe << QStringLiteral("FROM ");
    // Every join but the last is closed in parentheses, so the opening ones are one fewer than the
    // tables. Three tables give two opening ones here, closed after the first and the second ON
    // line; with no table or one, none is written.
    righe << QString(std::max(0, tabelle - 1), QLatin1Char('(')) + QLatin1Char('"') + tabella_ +
                 QStringLiteral("\" ") + kAlias + QLatin1Char(' ');
    for (int k = 0; k < tabelle; ++k) {
        righe << join[2 * k];
        righe << join[2 * k + 1] + (k + 1 < tabelle ? QStringLiteral(")") : QString());
    }
    return true;
}

// Collects the WHERE terms, unjoined and without outer parentheses. Formula rows are passed over
// here, and rows under a "P" table already have their conditions in the join.
QStringList TCostruttoreIstruzione::Condizioni(const TDefinizione& d, bool senzaSommeNoGroup) const
{
    const QVector<bool> diP = RigheDiTabellaP(d);
    QStringList c;
    for (int i = 0; i < d.size(); ++i) {
        const TRigaDefinizione& r = d[i];
        if (!RigaCampo(r.Mostra) || r.Condizione.isEmpty() || Formula(r.Condizione) || diP[i])
            continue;
        // The statement that computes a SUMNOGROUP must not contain a condition that itself calls
        // it, a word the archive does not know.
        if (senzaSommeNoGroup && r.Condizione.contains(QLatin1String("SUMNOGROUP")))
            continue;
        c << CondizioneSQL(r);
    }
    return c;
}

// Works out the sum over all the selected rows, without grouping. "SUMNOGROUP(IMPORTO) AS TOT"
// sends SELECT SUM(IMPORTO) AS TOT and, for a sum of 1250.5, returns "1250.5 AS TOT". The word is
// looked for in capitals; an item without it comes back unchanged.
QString TCostruttoreIstruzione::TrasformaSUMNOGROUP(const TDefinizione& d,
                                                    const QString& item) const
{
    const qsizetype inizio = item.indexOf(QLatin1String("SUMNOGROUP"));
    if (inizio < 0)
        return item;
    QString somma = item;
    somma.replace(inizio, 10, QStringLiteral("SUM"));
    QStringList righe{QStringLiteral("SELECT ") + RiscriviSet(somma)};
    // This message is dropped on purpose of the flow: Costruisci calls RigheTabelle again on the
    // same rows and reports the same error there.
    QString errore;
    if (!RigheTabelle(d, righe, errore))
        return {};
    const QStringList c = Condizioni(d, true);
    if (!c.isEmpty()) {
        righe << QStringLiteral("WHERE");
        for (int i = 0; i < c.size(); ++i)
            righe << QLatin1Char('(') + c[i] + QLatin1Char(')') +
                         (i + 1 < c.size() ? QStringLiteral(" and") : QString());
    }
    const std::optional<double> valore = somma_ ? somma_(righe) : std::nullopt;
    if (!valore)
        return {};
    // The call is cut from its name to the first closing parenthesis, or to the end of the item
    // when there is none. Positions refer to `item`, since `somma` is seven characters shorter.
    const qsizetype chiusa = item.indexOf(QLatin1Char(')'), inizio);
    QString r = item;
    r.replace(inizio, chiusa < 0 ? item.size() - inizio : chiusa - inizio + 1,
              NumeroConPunto(*valore));
    return r;
}

bool TCostruttoreIstruzione::Costruisci(const TDefinizione& d, TIstruzione& ist,
                                        QString& errore) const
{
    ist = TIstruzione();
    QStringList item, gruppo;
    int mostrati = 0;
    for (const TRigaDefinizione& r : d) {
        if (!RigaCampo(r.Mostra))
            continue;
        // Hidden field rows are checked as well, because their names still reach the statement
        // through the conditions.
        if (!NomeCampoAmmesso(r.Nome)) {
            errore = QStringLiteral("Attenzione: nome di campo non valido: %1").arg(r.Nome);
            return false;
        }
        // A shown field goes into both lists, so that when the statement is grouped each plain
        // column is also a grouping column, as SQL requires.
        if (RigaMostrata(r.Mostra)) {
            item << CampoQualificato(r.Nome);
            gruppo << CampoQualificato(r.Nome);
            ++mostrati;
        }
        QString formula = EstraiCalc(r.Condizione);
        if (!formula.isEmpty()) {
            // These functions are not SQL. Their items stay out of the select list and are handed
            // back for the engine to compute on the opened rows.
            if (ChiamaFunzione(formula, QStringLiteral("SOMMAPROG"))) {
                ist.ItemSommaProg << formula;
                continue;
            }
            if (ChiamaFunzione(formula, QStringLiteral("INTEROQOR"))) {
                ist.ItemIntero << formula;
                continue;
            }
            // The word is put in capitals first because TrasformaSUMNOGROUP searches with case. If
            // the sum fails the formula becomes empty and the item is left out below.
            if (formula.contains(QLatin1String("SUMNOGROUP"), Qt::CaseInsensitive))
                formula = TrasformaSUMNOGROUP(d, formula.replace(QStringLiteral("sumnogroup"),
                                                                 QStringLiteral("SUMNOGROUP"),
                                                                 Qt::CaseInsensitive));
        } else {
            formula = EstraiExtract(r.Condizione);
            if (!formula.isEmpty())
                ++mostrati;
        }
        if (formula.isEmpty())
            continue;
        formula = RiscriviSet(formula);
        // Tested on the final text, after a SUMNOGROUP call has become a number and so no longer
        // counts as an aggregate.
        if (TestGroupBy(formula))
            ist.Raggruppata = true;
        item << formula;
    }
    ist.Righe << QStringLiteral("SELECT");
    for (int i = 0; i < item.size(); ++i)
        ist.Righe << item[i] + (i + 1 < item.size() ? QStringLiteral(",") : QString());
    if (!RigheTabelle(d, ist.Righe, errore))
        return false;
    const QStringList c = Condizioni(d, false);
    if (!c.isEmpty()) {
        ist.Righe << QStringLiteral("WHERE ");
        // Each condition has its own parentheses, so an OR typed inside one does not spread over
        // the others.
        for (int i = 0; i < c.size(); ++i)
            ist.Righe << QLatin1Char('(') + c[i] +
                             (i + 1 < c.size() ? QStringLiteral(") and") : QStringLiteral(")"));
    }
    // With CITTA shown and a SUM beside it, the rows are grouped by XX.CITTA. With aggregates
    // alone there is no column to group by and the statement answers a single row.
    if (ist.Raggruppata && mostrati > 0 && !gruppo.isEmpty()) {
        ist.Righe << QStringLiteral("GROUP BY");
        for (int i = 0; i < gruppo.size(); ++i)
            ist.Righe << gruppo[i] + (i + 1 < gruppo.size() ? QStringLiteral(",") : QString());
    }
    return true;
}

QStringList TCostruttoreIstruzione::RaddoppiaApici(const QStringList& righe)
{
    QStringList r;
    // The loop takes each line by value because replace changes the string in place; the caller's
    // lines stay as they were.
    for (QString riga : righe)
        r << riga.replace(QLatin1Char('\''), QStringLiteral("''"));
    return r;
}

} // namespace query
