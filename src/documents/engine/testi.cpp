// Text lines the engine writes into a document by itself: the service and its linked service,
// the professional's stamp, the special communication and the 730 consent sentence.
#include "documents/engine/documenti.h"

#include "core/text/importi.h"

#include "core/context/tabx_form.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/locks/transazioni_blocco.h"
#include "core/print/campi_profess.h"
#include "core/text/stringhe.h"

#include <QRegularExpression>

#include <algorithm>

#include <memory>

namespace documents {

namespace {

// Callers receive one of these fixed texts, one per kind of generated text, instead of the
// archive's own error. They are stored as UTF-8 and turned into a QString where they are reported.
const char* const kErrorePrestazione =
    "Errore interno durante l'aggiunta della prestazione nel testo della fattura";
const char* const kErroreCollegata =
    "Errore interno durante l'aggiunta della prestazione collegata nel testo della fattura";
const char* const kErroreTimbro = "Errore interno durante l'aggiunta del timbro professionista";
const char* const kErroreComSpe = "Errore interno durante l'aggiunta della comunicazione speciale";
const char* const kErroreConsenso = "Errore interno durante l'aggiunta della frase consenso 730";

// A stored text cut into document lines. Texts typed on this platform end their lines with a
// lone LF, which the wrap would not see as a break: it is made the CR LF the wrap knows.
QStringList Righe(QString testo)
{
    // The lookbehind leaves an existing CR LF alone, so that its LF does not gain a second CR:
    // "a\nb\r\nc" becomes "a\r\nb\r\nc".
    static const QRegularExpression lfSolo(QStringLiteral("(?<!\\r)\\n"));
    testo.replace(lfSolo, QStringLiteral("\r\n"));
    QStringList righe;
    core::TDataModuleKestrumF::SuddividiInRigheTesto(testo, righe);
    return righe;
}

// The line a text is recognised by in a document: its first line that holds something (an
// empty first line is stored as NULL and would never be found again).
QString RigaRiconoscibile(const QStringList& righe)
{
    // The line is returned untrimmed because RigaPresente compares the whole of DESCRIZIONE with
    // it.
    for (const QString& r : righe) {
        if (!r.trimmed().isEmpty())
            return r;
    }
    // Nothing but blank lines: callers take the empty answer as a text that cannot be recognised.
    return {};
}

// The first free line number of a document. What other operators and earlier writers
// committed is read in a short transaction of its own; the shared transaction adds the lines
// still pending in it, so that a number is never given twice even before a commit.
int PrimaRigaLibera(TTabXForm& ctx, const Serie& s, qint64 id)
{
    // MAX without grouping gives one row even for a document with no lines, so both reads below
    // take field 0 without testing for the end.
    const QStringList sql{QStringLiteral("SELECT MAX(NRIGA) AS MAX_NRIGA FROM ") + s.righe,
                          QStringLiteral("WHERE IDFATTURA=:ID")};
    int massimo = 0;
    {
        auto t = core::AvviaTransazioneNowait(ctx.IBDatabase1);
        db::Query q(ctx.IBDatabase1, *t);
        q.setSql(sql);
        q.setInt(QStringLiteral("ID"), id);
        q.open();
        massimo = q.field(0).asInt();
        q.close();
        t->commit();
    }
    // This second read sees the lines this program has inserted and not yet committed, such as the
    // principal service's lines when the linked service is about to be added.
    db::Query q(ctx.IBDatabase1, TransazionePrincipale(ctx));
    q.setSql(sql);
    q.setInt(QStringLiteral("ID"), id);
    q.open();
    // Neither read is enough alone: with lines up to 4 committed and 5 and 6 pending here, the
    // maximum is 6 and the next line is 7.
    massimo = std::max(massimo, q.field(0).asInt());
    q.close();
    return massimo > 0 ? massimo + 1 : 1;
}

// The document's key; false, with the family's message, when `id` is none.
bool ChiaveDocumento(const QString& id, qint64& chiave, const char* errore, QString& messaggio)
{
    if (IdDocumento(id, chiave))
        return true;
    messaggio = QString::fromUtf8(errore);
    return false;
}

// The first free line number; false, with the family's message, when it cannot be read.
bool RigaLibera(TTabXForm& ctx, const Serie& s, qint64 id, const char* errore, int& n,
                QString& messaggio)
{
    // Only archive errors become a message; anything else passes through to the caller. `n` is
    // assigned after both reads have succeeded, so a failure leaves it as it was.
    try {
        n = PrimaRigaLibera(ctx, s, id);
        return true;
    } catch (const db::Error&) {
        messaggio = QString::fromUtf8(errore);
        return false;
    }
}

// Whether the query, its values bound, finds a row.
bool TrovaRiga(db::Query& q)
{
    // The query is closed before returning, so the caller can give the same object another
    // statement.
    q.open();
    const bool trovata = !q.eof();
    q.close();
    return trovata;
}

// Whether the document holds a line reading `descrizione`, as `t` sees it.
bool RigaPresente(TTabXForm& ctx, db::Transaction& t, const Serie& s, qint64 id,
                  const QString& descrizione)
{
    // The comparison is on the entire description: a line that has since been edited no longer
    // counts as the generated one. FIRST 1 stops at the first match, since how many there are does
    // not matter.
    db::Query q(ctx.IBDatabase1, t);
    q.setSql(QStringList{QStringLiteral("SELECT FIRST 1 1 FROM ") + s.righe,
                         QStringLiteral("WHERE (IDFATTURA=:ID) AND (DESCRIZIONE=:DESCRIZIONE)")});
    q.setInt(QStringLiteral("ID"), id);
    q.setString(QStringLiteral("DESCRIZIONE"), descrizione);
    return TrovaRiga(q);
}

// A line that carries text only (or nothing: a blank line).
Istruzione RigaDiTesto(const Serie& s, qint64 id, int nriga, const QString& testo)
{
    // The statement is only prepared here, with its line number already fixed; ScriviRighe runs it
    // later. Columns not named, such as quantity and price, are left to the table.
    return {{QStringLiteral("INSERT INTO %1 (IDFATTURA,NRIGA,DESCRIZIONE)").arg(s.righe),
             QStringLiteral("VALUES(:IDFATTURA,:NRIGA,:DESCRIZIONE)")},
            {{QStringLiteral("IDFATTURA"), id},
             {QStringLiteral("NRIGA"), nriga},
             {QStringLiteral("DESCRIZIONE"), core::TestoONull(testo)}}};
}

// Writes the lines of one call as one unit: a refused line takes back the lines of this call
// and nothing else of the shared transaction. With `commit` the transaction is then committed
// (retaining) on success.
bool ScriviRighe(TTabXForm& ctx, const QList<Istruzione>& righe, bool commit, const char* errore,
                 QString& messaggio)
{
    // No lines is a success that leaves the transaction alone: even with `commit` set, work
    // pending in it is not committed from here.
    if (righe.isEmpty())
        return true;
    db::Transaction& t = TransazionePrincipale(ctx);
    // Points at the statement being run, inside the caller's list. It is declared outside the try
    // so that the handler can tell which line was refused.
    const Istruzione* corrente = nullptr;
    const auto scrivi = [&] {
        for (const Istruzione& i : righe) {
            corrente = &i;
            i.esegui(ctx.IBDatabase1, t);
        }
        // Cleared after the last line, so that an error raised later, by the commit or the
        // savepoint, is not recorded against an insert that succeeded.
        corrente = nullptr;
    };
    try {
        if (commit) {
            UnitaDiLavoro(ctx, scrivi);
        } else {
            // Without commit the lines remain pending in the shared transaction and the caller
            // decides their fate; a later search for a free line number still counts them.
            PuntoDiRitorno punto(ctx);
            scrivi();
            punto.conferma();
        }
        return true;
    } catch (const db::Error&) {
        // Null here means that no insert was running when the error came, so there is no statement
        // to save; the caller gets the message in either case.
        if (corrente)
            corrente->salvaErrore(ctx);
        messaggio = QString::fromUtf8(errore);
        return false;
    }
}

bool ScriviTesto(TTabXForm& ctx, const Serie& s, qint64 id, const QStringList& testo, bool commit,
                 const char* errore, QString& messaggio)
{
    int n = 1;
    if (!RigaLibera(ctx, s, id, errore, n, messaggio))
        return false;
    QList<Istruzione> righe;
    for (const QString& r : testo)
        righe << RigaDiTesto(s, id, n++, r);
    return ScriviRighe(ctx, righe, commit, errore, messaggio);
}

// Counted in the shared transaction, so lines added by an earlier step of the same save already
// make the document non-empty for the tests that call this.
qint64 ContaRighe(TTabXForm& ctx, const Serie& s, qint64 id)
{
    db::Query q(ctx.IBDatabase1, TransazionePrincipale(ctx));
    q.setSql(QStringList{QStringLiteral("SELECT COUNT(*) AS TOT_RIGHE FROM ") + s.righe,
                         QStringLiteral("WHERE IDFATTURA=:ID")});
    q.setInt(QStringLiteral("ID"), id);
    q.open();
    const qint64 n = q.field(0).asInt64();
    q.close();
    return n;
}

// Every CR LF, CR and LF as one blank.
QString SuUnaRiga(QString testo)
{
    // The pair goes first: handled after the single characters, "a\r\nb" would end up with two
    // blanks instead of one.
    testo.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    testo.replace(QLatin1Char('\r'), QLatin1Char(' '));
    testo.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return testo;
}

// The principal's price as its writer hands it on ("40.5"), or as a user types it ("40,5");
// false when it is neither.
bool LeggiPrezzo(const QString& testo, long double& valore)
{
    // The exchange form is tried first and the typed form only when that fails. `valore` is
    // assigned in either case and means something only when the answer is true.
    core::TNumeroDigitato n = core::LeggiNumeroScambio(testo.trimmed());
    if (!n.Valido)
        n = core::LeggiNumeroImpostazione(testo);
    valore = n.Valore;
    return n.Valido;
}

} // namespace

// ---- Service lines ----------------------------------------------------------------------------

bool ValutaGenTestoPrestaz(TTabXForm& ctx, const Serie& s, const QString& id)
{
    qint64 chiave = 0;
    // The key is filled by the first test and used by the second, so their order matters. A
    // document that already has lines is left alone, whatever its header says.
    if (!IdDocumento(id, chiave) || ContaRighe(ctx, s, chiave) > 0)
        return false;
    db::Query q(ctx.IBDatabase1, TransazionePrincipale(ctx));
    q.setSql(QStringList{QStringLiteral("SELECT CODICEPRESTAZIONE,GENERATAPRESTAZIONE FROM ") +
                             s.testata,
                         QStringLiteral("WHERE ID=:ID")});
    q.setInt(QStringLiteral("ID"), chiave);
    q.open();
    // Both conditions are needed along with the empty document: a service code to write, and a
    // flag still at 0. A document emptied of its lines after the flag was set is therefore not
    // filled again.
    const bool dovuto = !q.eof() && !q.field(0).asString().isEmpty() && q.field(1).asInt() == 0;
    q.close();
    return dovuto;
}

// Writes the principal service's line, its second description if it has one, then the linked
// service. These are two separate writes: with `commit` the principal's lines are committed before
// the linked ones begin, so a failure of the second write leaves the first in place. Without it,
// both stay pending and the caller can take them back together.
bool GeneraTestoPrestaz(TTabXForm& ctx, const Serie& s, const QString& id, bool commit,
                        QString& messaggio)
{
    messaggio.clear();
    qint64 chiave = 0;
    if (!ChiaveDocumento(id, chiave, kErrorePrestazione, messaggio))
        return false;
    db::Query q(ctx.IBDatabase1, TransazionePrincipale(ctx));
    q.setSql(QStringList{
        QStringLiteral("SELECT CODICEPRESTAZIONE,CODICEPROFESSIONISTA,COALESCE(PERCIVA,0) AS "
                       "ALIQUOTA FROM ") +
            s.testata,
        QStringLiteral("WHERE ID=:ID")});
    q.setInt(QStringLiteral("ID"), chiave);
    q.open();
    // A missing header is an error, while a service missing from PRESTAZ further down is not: the
    // line is then written with its code, no description and a price of 0.
    if (q.eof()) {
        messaggio = QString::fromUtf8(kErrorePrestazione);
        return false;
    }
    // The header's values are copied out before the same query object is given its next statement.
    const QString prestazione = q.field(0).asString();
    const QString professionista = q.field(1).asString();
    const long double aliquota = q.field(2).asDouble();
    q.close();

    q.setSql(QStringList{
        QStringLiteral("SELECT DESCRIZIONE1,DESCRIZIONE2,PREZZOUNITARIO,PERCENTUALE FROM PRESTAZ"),
        QStringLiteral("WHERE (CODICEPROFESSIONISTA=:CODICEPROFESSIONISTA) AND "
                       "(CODICEPRESTAZIONE=:CODICEPRESTAZIONE)")});
    q.setString(QStringLiteral("CODICEPROFESSIONISTA"), professionista);
    q.setString(QStringLiteral("CODICEPRESTAZIONE"), prestazione);
    q.open();
    QString descrizione1, descrizione2;
    double prezzo = 0, percentuale = 0;
    QString prezzoTesto; // the principal's price handed to the linked service; empty: none
    if (!q.eof()) {
        descrizione1 = q.field(0).asString();
        descrizione2 = q.field(1).asString();
        prezzo = q.field(2).asDouble();
        percentuale = q.field(3).asDouble();
        // A NULL price and a price of 0 differ here: the first hands no price to the linked
        // service, the second hands on a real zero from which a percentage can be taken.
        if (!q.field(2).isNull())
            prezzoTesto = core::TestoNumeroScambio(prezzo);
    }
    q.close();

    // The test found no line; the free number still comes from the document, so that a
    // caller that skipped the test appends instead of clashing with line 1.
    int n = 1;
    if (!RigaLibera(ctx, s, chiave, kErrorePrestazione, n, messaggio))
        return false;
    QList<Istruzione> righe;
    // The quantity is fixed at 1, so the same bound price serves as unit price and as amount. A
    // VAT rate of 0.009 or less, which includes a NULL one read as 0, is stored as NULL rather
    // than as a zero rate.
    righe << Istruzione{
        {QStringLiteral("INSERT INTO %1 (IDFATTURA,NRIGA,QUANTITA,DESCRIZIONE,PREZZOUNITARIO,"
                        "IMPORTO,CODICEPRESTAZIONE,PERCENTUALE,ALIQUOTAIVA)")
             .arg(s.righe),
         QStringLiteral("VALUES(:IDFATTURA,:NRIGA,1,:DESCRIZIONE,:PREZZO,:PREZZO,"
                        ":CODICEPRESTAZIONE,:PERCENTUALE,:ALIQUOTAIVA)")},
        {{QStringLiteral("IDFATTURA"), chiave},
         {QStringLiteral("NRIGA"), n},
         {QStringLiteral("DESCRIZIONE"), core::TestoONull(descrizione1)},
         {QStringLiteral("PREZZO"), prezzo},
         {QStringLiteral("CODICEPRESTAZIONE"), prestazione},
         {QStringLiteral("PERCENTUALE"), percentuale},
         {QStringLiteral("ALIQUOTAIVA"),
          aliquota > 0.009L ? QVariant(static_cast<double>(aliquota)) : QVariant()}}};
    // An empty second description adds no line at all, whereas RigaDiTesto would have written a
    // blank one.
    if (!descrizione2.isEmpty())
        righe << RigaDiTesto(s, chiave, n + 1, descrizione2);
    if (!ScriviRighe(ctx, righe, commit, kErrorePrestazione, messaggio))
        return false;
    if (ValutaGenTestoPrestazColl(ctx, professionista, prestazione))
        return GeneraTestoPrestazColl(ctx, s, id, professionista, prestazione, QStringLiteral("1"),
                                      prezzoTesto, commit, messaggio);
    return true;
}

bool ValutaGenTestoPrestazColl(TTabXForm& ctx, const QString& professionista,
                               const QString& prestazione)
{
    // Only the exact value "1" turns linked services on; with anything else the table of links is
    // not even read.
    if (ctx.ValoreTabX(QStringLiteral("AbGestPrestColl")) != QLatin1String("1"))
        return false;
    db::Query q(ctx.IBDatabase1, TransazionePrincipale(ctx));
    q.setSql(QStringList{QStringLiteral("SELECT 1 FROM PRCOLL"),
                         QStringLiteral("WHERE (CODICEPROFESSIONISTA=:CODICEPROFESSIONISTA) AND "
                                        "(CODICEPRESTPRINCIPALE=:CODICEPRESTAZIONE)")});
    q.setString(QStringLiteral("CODICEPROFESSIONISTA"), professionista);
    q.setString(QStringLiteral("CODICEPRESTAZIONE"), prestazione);
    return TrovaRiga(q);
}

// Adds a blank line, the linked service's priced line and the rest of its text. Its price is
// either the standard one or a percentage of the principal's, and `prezzo` matters only in the
// second case. The setting that enables linked services is not looked at here, so a caller that
// must respect it asks ValutaGenTestoPrestazColl first.
bool GeneraTestoPrestazColl(TTabXForm& ctx, const Serie& s, const QString& id,
                            const QString& professionista, const QString& prestazione,
                            const QString& quantita, const QString& prezzo, bool commit,
                            QString& messaggio)
{
    messaggio.clear();
    qint64 chiave = 0;
    if (!ChiaveDocumento(id, chiave, kErroreCollegata, messaggio))
        return false;
    // The outer join keeps a link whose service is missing from PRESTSTD: the service is still
    // added, with its standard price and description read from NULL columns.
    db::Query q(ctx.IBDatabase1, TransazionePrincipale(ctx));
    // One linked service per principal service: of several, the first in code order.
    q.setSql(QStringList{
        QStringLiteral("SELECT A.CODICEPRESTCOLLEGATA,A.PERCENTUALE,A.TESTOALTERNATIVO,"
                       "B.PREZZOBASE,B.DESCRIZIONEPRESTAZIONE"),
        QStringLiteral("FROM PRCOLL A LEFT JOIN PRESTSTD B ON "
                       "(A.CODICEPRESTCOLLEGATA=B.CODICEPRESTAZIONE)"),
        QStringLiteral("WHERE (A.CODICEPROFESSIONISTA=:CODICEPROFESSIONISTA) AND "
                       "(A.CODICEPRESTPRINCIPALE=:CODICEPRESTAZIONE)"),
        QStringLiteral("ORDER BY A.CODICEPRESTCOLLEGATA")});
    q.setString(QStringLiteral("CODICEPROFESSIONISTA"), professionista);
    q.setString(QStringLiteral("CODICEPRESTAZIONE"), prestazione);
    q.open();
    if (q.eof())
        return true; // nothing linked: nothing to add
    const QString collegata = q.field(0).asString();
    const long double percentuale = q.field(1).asDouble();
    // The text written on the link itself takes precedence; the standard description is used only
    // when that is empty.
    QString testo = q.field(2).asString();
    if (testo.isEmpty())
        testo = q.field(4).asString();
    long double unitario = q.field(3).asDouble();
    q.close();

    // With 30 per cent and a principal's price of "40,5" the unit price becomes 12.15 in place of
    // the standard one. With 0.01 per cent, or a price that cannot be read, the standard price
    // stays.
    long double principale = 0;
    // Percentages are kept to the cent: "more than 0.01" begins at 0.02.
    if (core::Centesimi(percentuale) > 1 && LeggiPrezzo(prezzo, principale))
        unitario = R2(principale * percentuale / 100);
    // Rounded before it is multiplied, so that the amount is worked out from the same unit price
    // that the line stores.
    unitario = R2(unitario);
    bool intero = false;
    // Only a whole number counts towards the amount: " 3 " at 12.15 gives 36.45, while "1,5" does
    // not convert and gives 0.
    const int pezzi = quantita.trimmed().toInt(&intero);
    const long double importo = R2((intero ? pezzi : 0) * unitario);
    // Line breaks typed in the text are removed first, so that the wrap alone decides where it is
    // cut. The first piece goes on the priced line and the others below it.
    const QStringList righeTesto = Righe(SuUnaRiga(testo));

    int n = 1;
    if (!RigaLibera(ctx, s, chiave, kErroreCollegata, n, messaggio))
        return false;
    QList<Istruzione> righe;
    // A line with only its document and number, which separates the linked service from what
    // precedes it.
    righe << Istruzione{{QStringLiteral("INSERT INTO %1 (IDFATTURA,NRIGA)").arg(s.righe),
                         QStringLiteral("VALUES(:IDFATTURA,:NRIGA)")},
                        {{QStringLiteral("IDFATTURA"), chiave}, {QStringLiteral("NRIGA"), n}}};
    righe << Istruzione{
        {QStringLiteral("INSERT INTO %1 (IDFATTURA,NRIGA,QUANTITA,DESCRIZIONE,PREZZOUNITARIO,"
                        "IMPORTO,CODICEPRESTAZIONE)")
             .arg(s.righe),
         QStringLiteral("VALUES(:IDFATTURA,:NRIGA,:QUANTITA,:DESCRIZIONE,:PREZZOUNITARIO,"
                        ":IMPORTO,:CODICEPRESTAZIONE)")},
        {{QStringLiteral("IDFATTURA"), chiave},
         {QStringLiteral("NRIGA"), n + 1},
         {QStringLiteral("QUANTITA"), quantita},
         {QStringLiteral("DESCRIZIONE"),
          righeTesto.isEmpty() ? QVariant() : core::TestoONull(righeTesto.first())},
         {QStringLiteral("PREZZOUNITARIO"), static_cast<double>(unitario)},
         {QStringLiteral("IMPORTO"), static_cast<double>(importo)},
         {QStringLiteral("CODICEPRESTAZIONE"), collegata}}};
    // Starts from the second piece because the first is already on the priced line. With n at 3,
    // the blank line is 3, the service 4 and the remaining pieces 5, 6 and so on.
    for (qsizetype k = 1; k < righeTesto.size(); ++k)
        righe << RigaDiTesto(s, chiave, n + 1 + static_cast<int>(k), righeTesto[k]);
    return ScriviRighe(ctx, righe, commit, kErroreCollegata, messaggio);
}

// ---- Professional's stamp ---------------------------------------------------------------------

bool ValutaGenTestoTimbro(TTabXForm& ctx, const Serie& s, const QString& id)
{
    qint64 chiave = 0;
    // Series 4 has the stamp switched off in its table row and is turned away before the archive
    // is read. As for the service text, a document that has lines gets nothing.
    if (!s.timbro || !IdDocumento(id, chiave) || ContaRighe(ctx, s, chiave) > 0)
        return false;
    db::Query q(ctx.IBDatabase1, TransazionePrincipale(ctx));
    q.setSql(QStringList{QStringLiteral("SELECT CODICEPROFESSIONISTA,GENERATOTIMBROPROF FROM ") +
                             s.testata,
                         QStringLiteral("WHERE ID=:ID")});
    q.setInt(QStringLiteral("ID"), chiave);
    q.open();
    if (q.eof())
        return false;
    const QString professionista = q.field(0).asString();
    const int generato = q.field(1).asInt();
    q.close();
    // Needs a professional on the header and a generation flag still at 0.
    if (professionista.isEmpty() || generato != 0)
        return false;
    q.setSql(QStringList{QStringLiteral("SELECT TRAGSOC,TTITOLO,TSPECIALITA FROM PROFESS"),
                         QStringLiteral("WHERE CODICE=:CODICE")});
    q.setString(QStringLiteral("CODICE"), professionista);
    q.open();
    bool dovuto = false;
    // One of the three flags set to "1" is enough. A professional missing from PROFESS skips the
    // loop and leaves the stamp not due. The other flags of the stamp, such as the one for the
    // address, do not count here, though RigheTimbro honours them.
    for (int k = 0; !q.eof() && k < 3; ++k)
        dovuto = dovuto || q.field(k).asString() == QLatin1String("1");
    q.close();
    return dovuto;
}

// Builds the stamp from a map of column names to texts, without touching the archive. The blank
// first line, the heading and the blank line before the address are there whatever the flags say,
// so the result has at least three lines.
QStringList RigheTimbro(const QVariantMap& p)
{
    // A column missing from the map reads as empty text, so an absent flag is off and an absent
    // datum is not shown.
    auto flag = [&](const char* nome) {
        return p.value(QString::fromLatin1(nome)).toString().trimmed() == QLatin1String("1");
    };
    auto dato = [&](const char* nome) { return p.value(QString::fromLatin1(nome)).toString(); };
    // A datum shows when its flag is set and it holds something.
    auto mostra = [&](const char* flagNome, const char* nome) {
        return flag(flagNome) && !dato(nome).isEmpty();
    };

    QStringList righe{QString(), QStringLiteral("Prestazione effettuata da:")};
    // Either flag brings in the name, so the title's flag alone gives title and name. The title
    // itself needs its own flag and a value.
    if (flag("TRAGSOC") || flag("TTITOLO")) {
        QString nome;
        if (mostra("TTITOLO", "TITOLO"))
            nome = dato("TITOLO") + QLatin1Char(' ');
        nome += dato("RAGSOC");
        // Breaks inside the stored name become blanks before wrapping, so that they do not cut the
        // name at odd places.
        nome = SuUnaRiga(nome);
        // Wrapped as every generated text; with the register's widths it takes two lines at
        // most, and any further line is written on its own rather than inside one line.
        if (!nome.isEmpty())
            righe << Righe(nome);
    }
    // Cut at 50 characters instead of wrapped, so the specialty takes exactly one line.
    if (mostra("TSPECIALITA", "SPECIALITA"))
        righe << dato("SPECIALITA").left(50);
    if (mostra("TISCROM", "ISCROM"))
        righe << QStringLiteral("Iscrizione all´Ordine dei Medici N°: ") + dato("ISCROM");
    if (mostra("TPI", "PI"))
        righe << QStringLiteral("Partita IVA ") + dato("PI");
    if (mostra("TCF", "CF")) {
        // Groups of 3, 3, 5 and 5 characters: "ABCDEF12G34H567I" is written "ABC DEF 12G34 H567I".
        const QString cf = dato("CF");
        // Four groups for a personal fiscal code; any other code is written as it is.
        const QString gruppi =
            cf.size() == 16
                ? QStringList{cf.mid(0, 3), cf.mid(3, 3), cf.mid(6, 5), cf.mid(11, 5)}.join(
                      QLatin1Char(' '))
                : cf;
        righe << QStringLiteral("Cod. Fisc. ") + gruppi;
    }
    righe << QString();
    if (mostra("TINDIRIZZO", "INDIRIZZO"))
        righe << dato("INDIRIZZO");
    // Postcode, town and province share one line, each under its own flag: "00100", "Roma" and
    // "RM" give "00100 Roma (RM)". When the flags are set but the data are empty, no line is
    // added.
    if (flag("TCAP") || flag("TCITTA") || flag("TPROVINCIA")) {
        QString localita;
        if (mostra("TCAP", "CAP"))
            localita = dato("CAP") + QLatin1Char(' ');
        if (mostra("TCITTA", "CITTA"))
            localita += dato("CITTA");
        if (mostra("TPROVINCIA", "PROVINCIA"))
            localita += QStringLiteral(" (") + dato("PROVINCIA") + QLatin1Char(')');
        if (!localita.isEmpty())
            righe << localita;
    }
    // The numbers, each on its own line after its caption.
    for (const core::TCampoProfess& t : core::kCampiProfess)
        if (t.etichetta && mostra(t.spunta, t.nome))
            righe << QString::fromUtf8(t.etichetta) + dato(t.nome);
    // Done last, over the finished list, so that captions and register data go through the same
    // conversion.
    for (QString& r : righe)
        r = core::ConAccentoAcuto(r);
    return righe;
}

// Appends the stamp without asking whether it is due: the flags, the line count and the check
// against a second stamp belong to ValutaGenTestoTimbro. A series without stamps is reported as an
// error, not passed over as a success.
bool GeneraTestoTimbro(TTabXForm& ctx, const Serie& s, const QString& id, bool commit,
                       QString& messaggio)
{
    messaggio.clear();
    qint64 chiave = 0;
    if (!s.timbro || !IdDocumento(id, chiave)) {
        messaggio = QString::fromUtf8(kErroreTimbro);
        return false;
    }
    // The order of these names ties the query to the map: field k of the result is stored under
    // name k, so the select list must be built from this same list, unfiltered.
    const QStringList nomi = core::ColonneTimbroProfess();
    QStringList colonne;
    for (const QString& c : nomi)
        colonne << QStringLiteral("B.") + c;
    QVariantMap professionista;
    {
        // Read where the save that calls this writes: a header just given its professional
        // and not yet committed stamps that professional.
        db::Query q(ctx.IBDatabase1, TransazionePrincipale(ctx));
        q.setSql(QStringList{QStringLiteral("SELECT ") + colonne.join(QLatin1Char(',')),
                             QStringLiteral("FROM %1 A LEFT JOIN PROFESS B ON "
                                            "(A.CODICEPROFESSIONISTA=B.CODICE)")
                                 .arg(s.testata),
                             QStringLiteral("WHERE (A.ID=:ID)")});
        q.setInt(QStringLiteral("ID"), chiave);
        q.open();
        // The join is an outer one, so no row means that the document is missing; a header whose
        // professional is not in PROFESS still gives a row.
        if (q.eof()) {
            messaggio = QString::fromUtf8(kErroreTimbro);
            return false;
        }
        for (int k = 0; k < q.fieldCount(); ++k)
            professionista.insert(nomi.at(k), q.field(k).asString());
        q.close();
    }
    return ScriviTesto(ctx, s, chiave, RigheTimbro(professionista), commit, kErroreTimbro,
                       messaggio);
}

// ---- Special communication --------------------------------------------------------------------

bool ProfessionistaInElenco(const QStringList& codici, const QString& elenco)
{
    // Semicolons, commas and blanks all separate, in any mixture: "12; 7,A3" is read as "12", "7"
    // and "A3". Whole codes are compared, so "1" does not match "12", and one matching code is
    // enough.
    static const QRegularExpression separatori(QStringLiteral("[;,\\s]+"));
    const QStringList ammessi = elenco.split(separatori, Qt::SkipEmptyParts);
    for (const QString& c : codici) {
        if (!c.trimmed().isEmpty() && ammessi.contains(c.trimmed()))
            return true;
    }
    return false;
}

bool ValutaGenTestoComSpe(TTabXForm& ctx, const Serie& s, const QString& id)
{
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        return false;
    if (ctx.ValoreTabX(QStringLiteral("AbilitaComSpe")) != QLatin1String("1"))
        return false;
    const QString elenco = ctx.ValoreTabX(QStringLiteral("ProfessionistiComSpe"));
    const QString testo = ctx.ValoreMTabX(QStringLiteral("TestoComSpe"));
    // The settings are tested before any query, so a disabled or unfilled communication costs no
    // read of the archive.
    if (elenco.isEmpty() || testo.isEmpty())
        return false;

    // The header as the save that calls this has written it, not yet committed.
    db::Transaction& t = TransazionePrincipale(ctx);
    db::Query q(ctx.IBDatabase1, t);
    q.setSql(QStringList{QStringLiteral("SELECT DATAFATTURA,NFATTURA,CODICEPROFESSIONISTA,"
                                        "TIPOFATT FROM ") +
                             s.testata,
                         QStringLiteral("WHERE ID=:ID")});
    q.setInt(QStringLiteral("ID"), chiave);
    q.open();
    if (q.eof())
        return false;
    const QDate data = q.field(0).asDate();
    const QString numero = q.field(1).asString();
    const QString tipo = q.field(3).asString();
    // A single-professional document brings its own code and a "STD MOLTI" one those of its
    // internal documents. Any other kind leaves the list empty and so gets no communication.
    QStringList codici;
    if (tipo == QLatin1String("STD UNO"))
        codici << q.field(2).asString();
    q.close();
    // An internal document has the same date and a number that starts with its parent's plus
    // "INT", as "00012INT01" does for "00012". An empty number is kept out because the prefix
    // would shrink to "INT" and no longer name a parent.
    if (tipo == QLatin1String("STD MOLTI") && !numero.isEmpty()) {
        q.setSql(
            QStringList{QStringLiteral("SELECT DISTINCT CODICEPROFESSIONISTA FROM ") + s.testata,
                        QStringLiteral("WHERE (DATAFATTURA=:DATAFATTURA) AND "
                                       "(NFATTURA STARTING WITH :PREFISSO)")});
        q.setDate(QStringLiteral("DATAFATTURA"), data);
        q.setString(QStringLiteral("PREFISSO"), numero + QStringLiteral("INT"));
        for (q.open(); !q.eof(); q.next())
            codici << q.field(0).asString();
        q.close();
    }
    if (codici.isEmpty() || !ProfessionistaInElenco(codici, elenco))
        return false;
    // For a series with this setting the communication is not allowed to be a document's only
    // text. Lines still pending in the shared transaction count as text.
    if (s.comSpeSoloConTesto) {
        q.setSql(QStringList{QStringLiteral("SELECT FIRST 1 1 FROM ") + s.righe,
                             QStringLiteral("WHERE IDFATTURA=:ID")});
        q.setInt(QStringLiteral("ID"), chiave);
        if (!TrovaRiga(q))
            return false;
    }
    // Cut with the same function GeneraTestoComSpe uses, so the line looked for has the form in
    // which it would have been written. If the setting's text changes, documents holding the old
    // wording are no longer recognised.
    const QString prima = RigaRiconoscibile(Righe(testo));
    if (prima.isEmpty())
        return false;
    return !RigaPresente(ctx, t, s, chiave, prima);
}

// Appends the text as the setting holds it at this moment, with no test for a copy already there;
// ValutaGenTestoComSpe makes that test and must come first. If the text yields no lines,
// ScriviRighe answers true with nothing written.
bool GeneraTestoComSpe(TTabXForm& ctx, const Serie& s, const QString& id, bool commit,
                       QString& messaggio)
{
    messaggio.clear();
    qint64 chiave = 0;
    if (!ChiaveDocumento(id, chiave, kErroreComSpe, messaggio))
        return false;
    return ScriviTesto(ctx, s, chiave, Righe(ctx.ValoreMTabX(QStringLiteral("TestoComSpe"))),
                       commit, kErroreComSpe, messaggio);
}

// ---- The 730 consent sentence -----------------------------------------------------------------

int DeterminaUltimoConsenso730(TTabXForm& ctx, const QString& cliente, const QString& escluso,
                               const Serie& s)
{
    // The answer -1 stands for no known consent, which also covers a client with no document that
    // records one; any other value is the stored one.
    if (cliente.isEmpty())
        return -1;
    qint64 fuori = 0;
    // An exclusion that is blank or not a valid ID is dropped, and the search then covers all the
    // client's documents in the series.
    const bool conEscluso = !escluso.trimmed().isEmpty() && IdDocumento(escluso, fuori);
    // A transaction of its own sees committed documents only: a consent still pending in the
    // shared transaction is not taken into account.
    db::Transaction t(ctx.IBDatabase1, db::TransactionOptions::readOnly());
    t.start();
    db::Query q(ctx.IBDatabase1, t);
    QStringList sql{
        QStringLiteral("SELECT FIRST 1 CONSENSO730 FROM ") + s.testata,
        QStringLiteral("WHERE (CODICECLIENTE=:CLIENTE) AND (CONSENSO730 IS NOT NULL)")};
    if (conEscluso)
        sql << QStringLiteral("AND (ID<>:ID)");
    // The latest date wins, then the number, then the ID, which settles ties. Headers with a NULL
    // consent are already filtered out, so a recent document without an answer does not hide an
    // older one that has it.
    sql << QStringLiteral("ORDER BY DATAFATTURA DESC,NFATTURA DESC,ID DESC");
    q.setSql(sql);
    q.setString(QStringLiteral("CLIENTE"), cliente);
    if (conEscluso)
        q.setInt(QStringLiteral("ID"), fuori);
    q.open();
    const int consenso = q.eof() ? -1 : q.field(0).asInt();
    q.close();
    t.commit();
    return consenso;
}

bool VerificaPresenzaTestoConsenso730(TTabXForm& ctx, const QString& id, const Serie& s)
{
    qint64 chiave = 0;
    // False has several meanings here: an invalid ID, a sentence that is blank in the settings, or
    // a sentence not found. It does not by itself promise that generating would add anything.
    if (!IdDocumento(id, chiave))
        return false;
    const QString prima =
        RigaRiconoscibile(Righe(ctx.ValoreMTabX(QStringLiteral("FraseConsenso730_0"))));
    if (prima.isEmpty())
        return false;
    // Looks in the shared transaction, so a sentence added earlier in the same save and not yet
    // committed is found.
    return RigaPresente(ctx, TransazionePrincipale(ctx), s, chiave, prima);
}

// Adds the sentence without checking whether it is already there; VerificaPresenzaTestoConsenso730
// answers that and is the caller's to ask. The sentence is tested before the ID, so when it is
// blank the answer is true even for an invalid document.
bool GeneraTestoConsenso730(TTabXForm& ctx, const QString& id, const Serie& s, bool commit,
                            QString& messaggio)
{
    messaggio.clear();
    const QStringList frase = Righe(ctx.ValoreMTabX(QStringLiteral("FraseConsenso730_0")));
    // A sentence of blank lines only would never be found again, and is no sentence.
    if (RigaRiconoscibile(frase).isEmpty())
        return true;
    qint64 chiave = 0;
    if (!ChiaveDocumento(id, chiave, kErroreConsenso, messaggio))
        return false;
    // The blank line put in front sets the sentence apart from the text above. It does not disturb
    // the later search, which looks for the sentence's first line with content.
    return ScriviTesto(ctx, s, chiave, QStringList{QString()} + frase, commit, kErroreConsenso,
                       messaggio);
}

} // namespace documents
