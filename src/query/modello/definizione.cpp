/*
 * Reads and writes the condition texts that a query definition keeps in its rows. Some functions
 * sort row and field kinds by their codes; others recognise CALC and EXTRACT formulas and take out
 * their item, names and arguments, while the Testo functions build formulas in the form those
 * patterns accept. Typed values pass through Leggi, which checks them against the field's kind,
 * and then Confronta and Scritto serve to compare them and put them into SQL text.
 * TCodiciRaggruppa keeps a column's ordering and grouping in the decimal digits of one number.
 */
#include "query/modello/definizione.h"

#include "core/text/date_utente.h"
#include "core/text/importi.h"
#include "core/text/stringhe.h"

#include <QRegularExpression>

namespace query {

namespace {

// One opening parenthesis may come before CALC. The parenthesis after it is only looked ahead at,
// not consumed, so that EstraiCalc starts counting levels from it.
const QRegularExpression& FormaCalc()
{
    static const QRegularExpression r(QStringLiteral("^\\s*\\(?\\s*CALC(?=\\s*\\()"),
                                      QRegularExpression::CaseInsensitiveOption);
    return r;
}

const QRegularExpression& FormaExtract()
{
    static const QRegularExpression r(QStringLiteral("^\\s*\\(?\\s*EXTRACT\\s*\\("),
                                      QRegularExpression::CaseInsensitiveOption);
    return r;
}

QString TraApici(const QString& valore)
{
    return QLatin1Char('\'') + valore + QLatin1Char('\'');
}

} // namespace

// A row that only carries a condition counts as a field too, though RigaMostrata does not count it
// as shown.
bool RigaCampo(int mostra)
{
    return mostra == RigaSoloCondizione || RigaMostrata(mostra);
}

bool RigaMostrata(int mostra)
{
    return mostra == RigaCampoMostrato || mostra == RigaCampoMostratoVariante ||
           mostra == RigaCampoComune;
}

bool RigaTabella(int mostra)
{
    return mostra == RigaTabellaCollegata || mostra == RigaTabellaRightJoin;
}

// Relies on the last row having the highest number: rows 1, 2, 5 give 6.
int GeneraNumero(const TDefinizione& definizione)
{
    return definizione.isEmpty() ? 1 : definizione.last().Numero + 1;
}

// Appends one shown row without a condition per field. Numbers start at 1 whatever the definition
// already holds, so they are unique only when it comes in empty.
void RiempiTabIntTmp(TDefinizione& definizione, const QStringList& campi)
{
    int numero = 1;
    for (const QString& c : campi)
        definizione.append({numero++, c, RigaCampoMostrato, QString()});
}

// Collects text until a parenthesis closes that was not opened after CALC. In "(CALC (SUM(X)) AS
// TOT)" the level goes 1, 2, 1, 0 and the last parenthesis takes it to -1, so the item is "
// (SUM(X)) AS TOT", alias included. Empty when the condition is no CALC.
QString EstraiCalc(const QString& condizione)
{
    const QRegularExpressionMatch m = FormaCalc().match(condizione);
    if (!m.hasMatch())
        return {};
    QString item;
    int livello = 0;
    // No more than 255 characters after CALC are looked at.
    const QString resto = condizione.mid(m.capturedEnd(), 255);
    for (QChar c : resto) {
        if (c == QLatin1Char('('))
            ++livello;
        else if (c == QLatin1Char(')') && --livello < 0)
            break;
        item += c;
    }
    // The item as written, from the blank after CALC on.
    return item;
}

// Unlike a CALC, the whole condition is the item, outer parenthesis included, and it comes back in
// upper case.
QString EstraiExtract(const QString& condizione)
{
    return FormaExtract().match(condizione).hasMatch() ? condizione.toUpper() : QString();
}

bool Formula(const QString& condizione)
{
    return FormaCalc().match(condizione).hasMatch() || FormaExtract().match(condizione).hasMatch();
}

QString ItemFormula(const QString& condizione)
{
    const QString calc = EstraiCalc(condizione);
    return calc.isEmpty() ? EstraiExtract(condizione) : calc;
}

// True when an aggregate function is called anywhere in the formula. The word boundary keeps a
// longer name out: "SUM (X)" matches, "MYSUM(X)" does not.
bool TestGroupBy(const QString& formula)
{
    static const QRegularExpression r(QStringLiteral("\\b(SUM|COUNT|MIN|MAX|AVG)\\s*\\("),
                                      QRegularExpression::CaseInsensitiveOption);
    return r.match(formula).hasMatch();
}

bool ChiamaFunzione(const QString& formula, const QString& nome)
{
    // The name is escaped so that its characters are matched literally, not as a pattern.
    const QRegularExpression r(QStringLiteral("\\b") + QRegularExpression::escape(nome) +
                                   QStringLiteral("\\s*\\("),
                               QRegularExpression::CaseInsensitiveOption);
    return r.match(formula).hasMatch();
}

// Moves only the first character on and keeps the rest: "A." gives "B.", and an empty alias starts
// the series.
QString IncrementaIdentificatore(const QString& alias)
{
    if (alias.isEmpty())
        return QStringLiteral("A.");
    return QChar(alias.at(0).unicode() + 1) + alias.mid(1);
}

QString EliminaSpazzi(const QString& testo)
{
    QString s = testo;
    s.remove(QLatin1Char(' '));
    return s;
}

// Takes what follows the first AS up to the next closing parenthesis, without blanks: " (SUM(X))
// AS TOT" gives "TOT". Without an AS the placeholder name is returned.
QString EstraiNomeCampoSommaProg(const QString& item)
{
    static const QRegularExpression as(QStringLiteral("\\bAS\\s+"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = as.match(item);
    if (!m.hasMatch())
        return QStringLiteral("XXXXXX");
    QString nome = item.mid(m.capturedEnd());
    const qsizetype fine = nome.indexOf(QLatin1Char(')'));
    if (fine >= 0)
        nome.truncate(fine);
    return EliminaSpazzi(nome);
}

namespace {

// The arguments of the procedural call `nome` in `item`, without blanks.
QString Argomenti(const QString& item, const QString& nome)
{
    // The item is compared in upper case, so nome has to be passed in upper case.
    const qsizetype inizio = item.toUpper().indexOf(nome);
    if (inizio < 0)
        return {};
    const qsizetype aperta = item.indexOf(QLatin1Char('('), inizio + nome.size());
    if (aperta < 0)
        return {};
    const qsizetype chiusa = item.indexOf(QLatin1Char(')'), aperta + 1);
    // The first closing parenthesis ends the arguments; when there is none, the rest of the item
    // is taken.
    return EliminaSpazzi(item.mid(aperta + 1, chiusa < 0 ? -1 : chiusa - aperta - 1));
}

} // namespace

// Splits at the first comma: "SOMMAPROG(IMP, DATA)" gives campo "IMP" and ordine "DATA". Later
// commas stay in ordine, which is empty when there is a single argument; campo is never left
// empty.
void EstraiNomeCampoDaSommare(const QString& item, QString& campo, QString& ordine)
{
    const QString argomenti = Argomenti(item, QStringLiteral("SOMMAPROG"));
    const qsizetype virgola = argomenti.indexOf(QLatin1Char(','));
    campo = virgola < 0 ? argomenti : argomenti.left(virgola);
    ordine = virgola < 0 ? QString() : argomenti.mid(virgola + 1);
    if (campo.isEmpty())
        campo = QStringLiteral("XXXXXX");
}

QString EstraiNomeCampoDaCalcolareIntero(const QString& item)
{
    const QString campo = Argomenti(item, QStringLiteral("INTEROQOR"));
    return campo.isEmpty() ? QStringLiteral("XXXXXX") : campo;
}

// Reads the code back from a linked file name: "0007.DB" is cut to "0007", stripped to "7" and
// read as 7. Text that is no number gives 0, and so does "0000".
int CodiceQueryCollegata(const QString& condizione)
{
    QString codice = condizione.left(4);
    for (int i = 0; i < 4 && codice.startsWith(QLatin1Char('0')); ++i)
        codice.remove(0, 1);
    return codice.toInt();
}

// Pads the code to five digits so that each has a fixed place: descending flag, two digits of
// order position, totals flag, grouping type. 10312 is descending, position 3, with totals, type
// 2; 200 becomes "00200", ascending at position 2.
QString CifreRaggruppa(int codice)
{
    return (QStringLiteral("00000") + QString::number(codice)).right(5);
}

int EstraiPosizioneOrdinamento(int codice)
{
    return CifreRaggruppa(codice).mid(1, 2).toInt();
}

int TCodiciRaggruppa::TipoRaggruppamento(int posizione) const
{
    return CifreRaggruppa(codici_.at(posizione)).mid(4, 1).toInt();
}

// Changes only the last digit and leaves ordering and totals alone: 10310 with "2" becomes 10312.
// Empty text or a first character that is no digit changes nothing.
void TCodiciRaggruppa::AggTipoRaggruppamento(int posizione, const QString& cifra)
{
    if (cifra.isEmpty() || !cifra.at(0).isDigit())
        return;
    QString s = CifreRaggruppa(codici_.at(posizione));
    s[4] = cifra.at(0);
    codici_.at(posizione) = s.toInt();
}

bool TCodiciRaggruppa::ControlloSuTotali(int posizione) const
{
    return CifreRaggruppa(codici_.at(posizione)).at(3) == QLatin1Char('1');
}

int TCodiciRaggruppa::PosizioneOrdinamento(int posizione) const
{
    return EstraiPosizioneOrdinamento(codici_.at(posizione));
}

bool TCodiciRaggruppa::Discendente(int posizione) const
{
    return CifreRaggruppa(codici_.at(posizione)).at(0) == QLatin1Char('1');
}

bool TipoDataOData(int tipo)
{
    return tipo == TipoData || tipo == TipoDataOra;
}

bool TipoNumeroSenzaApici(int tipo)
{
    return tipo == TipoIntero16 || tipo == TipoIntero || tipo == TipoWord || tipo == TipoFloat;
}

bool TipoMemoOBlob(int tipo)
{
    return tipo == TipoBlob || tipo == TipoMemo || tipo == TipoGrafico;
}

// Wider than TipoNumeroSenzaApici: currency, BCD and 64-bit integers are checked and compared as
// numbers, yet Scritto puts them in quotes.
bool TipoNumerico(int tipo)
{
    return TipoNumeroSenzaApici(tipo) || tipo == TipoValuta || tipo == TipoBCD ||
           tipo == TipoIntero64;
}

bool TipoNumeroIntero(int tipo)
{
    return tipo == TipoIntero16 || tipo == TipoIntero || tipo == TipoWord || tipo == TipoIntero64;
}

namespace {

// A typed value read for the field's kind.
struct ValoreLetto
{
    QString scritto;
    // Leggi fills only the member that suits the kind, plus scritto, so a value must be compared
    // under the kind it was read with.
    double numero = 0;
    QDate data;
    QString testo;
};

bool Leggi(int tipo, const QString& digitato, ValoreLetto& v, QString& errore)
{
    const QString t = digitato.trimmed();
    if (TipoDataOData(tipo)) {
        const core::DataLetta d = core::LeggiData(t);
        if (!d.ok()) {
            errore = core::MessaggioData(t, d.esito);
            return false;
        }
        v.data = d.data;
        v.scritto = core::TestoData(d.data);
        return true;
    }
    if (TipoNumerico(tipo)) {
        const core::TNumeroDigitato n = core::LeggiNumeroDigitato(t);
        if (!n.Valido) {
            errore = n.Errore;
            return false;
        }
        // The trip through qint64 drops the fraction: 3 comes back equal and passes, 3.5 comes
        // back as 3 and is refused.
        if (TipoNumeroIntero(tipo) &&
            n.Valore != static_cast<double>(static_cast<qint64>(n.Valore))) {
            errore = QStringLiteral("Attenzione: il campo accetta solo numeri interi");
            return false;
        }
        v.numero = n.Valore;
        // Only digits, a sign and the decimal comma are left: the point is what SQL reads.
        v.scritto = EliminaSpazzi(t).replace(QLatin1Char(','), QLatin1Char('.'));
        return true;
    }
    // Text keeps its outer blanks, while dates and numbers are trimmed. The accent conversion
    // comes before the value can reach TraApici, which adds the quotes without doubling
    // apostrophes.
    v.testo = core::ConAccentoAcuto(digitato);
    v.scritto = v.testo;
    return true;
}

// Compares by value, not by written form: as numbers 9 comes before 10, as text after it. Fields
// with date and time are compared by the date alone.
int Confronta(int tipo, const ValoreLetto& a, const ValoreLetto& b)
{
    if (TipoDataOData(tipo))
        return a.data < b.data ? -1 : (b.data < a.data ? 1 : 0);
    if (TipoNumerico(tipo))
        return a.numero < b.numero ? -1 : (b.numero < a.numero ? 1 : 0);
    return QString::compare(a.testo, b.testo, Qt::CaseSensitive);
}

QString Scritto(int tipo, const ValoreLetto& v)
{
    return TipoNumeroSenzaApici(tipo) ? v.scritto : TraApici(v.scritto);
}

} // namespace

// Gives the form EstraiCalc reads: "SUM(X)" with the name "TOT" becomes "(CALC (SUM(X)) AS TOT)".
// The alias stays inside the outer parenthesis, so it remains part of the item.
QString TestoFormula(const QString& formula, const QString& nomeRisposta)
{
    QString t = QStringLiteral("(CALC (") + formula + QLatin1Char(')');
    if (!nomeRisposta.isEmpty())
        t += QStringLiteral(" AS ") + nomeRisposta;
    return t + QLatin1Char(')');
}

QString TestoConteggio(const QString& campo, const QString& nome)
{
    return QStringLiteral("(CALC (COUNT(") + campo + QStringLiteral(")) AS ") + nome +
           QLatin1Char(')');
}

QString TestoSomma(const QString& campo, const QString& nome)
{
    return QStringLiteral("(CALC (SUM(") + campo + QStringLiteral(")) AS ") + nome +
           QLatin1Char(')');
}

// The mixed case makes no difference to the formula functions here, whose patterns ignore case.
QString TestoSommaRaggruppamento(const QString& campo, const QString& titolo)
{
    return QStringLiteral("(Calc (Sum(") + campo + QStringLiteral(")) as ") + titolo +
           QLatin1Char(')');
}

// The alias stands outside the parentheses, as in "(EXTRACT (YEAR from D)) AS ANNO"; EstraiExtract
// keeps it because it returns the whole condition.
QString TestoEstrazione(bool anno, const QString& campo, const QString& nome)
{
    return (anno ? QStringLiteral("(EXTRACT (YEAR from ")
                 : QStringLiteral("(EXTRACT (MONTH from ")) +
           campo + QStringLiteral(")) AS ") + nome;
}

QString CondizioneDaEditor(const QString& testo)
{
    QString t = testo;
    // The pair goes first, so that one line break becomes one blank and not two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

// Gives the bare value without quotes, even for text and dates; on failure scritto stays as it
// was.
bool ValoreCondizione(int tipo, const QString& digitato, QString& scritto, QString& errore)
{
    ValoreLetto v;
    if (!Leggi(tipo, digitato, v, errore))
        return false;
    scritto = v.scritto;
    return true;
}

// Either end may be blank, and with both blank the result is true with an empty condition. For a
// whole-number field X from 1 to 10 it gives "(X>=1)AND(X<=10)". On failure the condition is left
// empty.
bool CondizioneRange(const QString& campo, int tipo, const QString& da, const QString& a,
                     QString& condizione, QString& errore)
{
    condizione.clear();
    const bool conDa = !da.trimmed().isEmpty(), conA = !a.trimmed().isEmpty();
    ValoreLetto vda, va;
    if ((conDa && !Leggi(tipo, da, vda, errore)) || (conA && !Leggi(tipo, a, va, errore)))
        return false;
    // Equal ends are accepted; only a start beyond the end is refused.
    if (conDa && conA && Confronta(tipo, vda, va) > 0) {
        errore = QStringLiteral("Impostare correttamente i valori del range");
        return false;
    }
    // Both halves are built at once, but the one for a blank end was never read and is not used
    // below.
    const QString minimo =
        QLatin1Char('(') + campo + QStringLiteral(">=") + Scritto(tipo, vda) + QLatin1Char(')');
    const QString massimo =
        QLatin1Char('(') + campo + QStringLiteral("<=") + Scritto(tipo, va) + QLatin1Char(')');
    if (conDa && conA)
        condizione = minimo + QStringLiteral("AND") + massimo;
    else if (conDa)
        condizione = minimo;
    else if (conA)
        condizione = massimo;
    return true;
}

bool CondizioneValore(const QString& campo, int tipo, const QString& valore, QString& condizione,
                      QString& errore)
{
    ValoreLetto v;
    if (!Leggi(tipo, valore, v, errore))
        return false;
    condizione = QLatin1Char('(') + campo + QLatin1Char('=') + Scritto(tipo, v) + QLatin1Char(')');
    return true;
}

// Text that is too long is refused whole, not cut, and the row keeps its former condition. Exactly
// kLunghezzaCondizione characters still fit.
bool ImpostaCondizione(TRigaDefinizione& riga, const QString& testo, QString& errore)
{
    if (testo.size() > kLunghezzaCondizione) {
        errore = QStringLiteral("Attenzione: la condizione supera i %1 caratteri ammessi (%2). "
                                "Accorciarla: non è stata registrata.")
                     .arg(kLunghezzaCondizione)
                     .arg(testo.size());
        return false;
    }
    riga.Condizione = testo;
    return true;
}

QString ValoreContiene(const QString& testo)
{
    // After the stored convention no apostrophe is left; doubling is what SQL reads for one.
    return core::ConAccentoAcuto(testo).replace(QLatin1Char('\''), QStringLiteral("''"));
}

} // namespace query
