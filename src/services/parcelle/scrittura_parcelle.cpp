/*
 * Turns an instalment into a stored fee note. Each of the three public writers composes the rows
 * it wants, from stock phrases and, for some balances, from the treatment cycle's services, then
 * hands them to Scrivi, which numbers the note and stores header and rows in one transaction.
 * Phrases, lines and fee notes are read and written through IBDatabase5, while services,
 * instalments and the numbering lock go through IBDatabase1. Amounts travel as whole cents and
 * become decimal text just before they are bound. DatiParcella goes in with the settings and comes
 * back with the identifier and number, which count only when the writer answers true.
 */
#include "services/parcelle/scrittura_parcelle.h"

#include "core/context/tabx_form.h"
#include "core/errori/guardia.h"
#include "core/text/date_utente.h"
#include "core/text/importi.h"
#include "core/text/layout_testo.h"
#include "core/text/stringhe.h"
#include "platform/db/db.h"
#include "platform/ui/prompts.h"
#include "services/parcelle/numerazione_parcelle.h"

#include <QDate>
#include <QVariant>

#include <optional>

namespace services {

namespace {

// The two consent values are tested separately: INFO1 is 1 for this one and 2 for anything else,
// an empty consent included, while the "TESSERA" text is added just for an exact "NonAcconsento".
const QString kAcconsento = QStringLiteral("Acconsento");
const QString kNonAcconsento = QStringLiteral("NonAcconsento");
// Also heads the failures of the numbering lock, of the number's assignment and of the commit;
// kTesto covers reading the phrases, composing the balance and storing the rows.
const QString kTestata =
    QStringLiteral("Errore interno: impossibile creare la testata fattura:\r");
const QString kTesto =
    QStringLiteral("Errore interno: impossibile comporre il testo della fattura:\r");
// How many times a writer numbers its fee note again when another program stored the same
// number meanwhile without waiting for the line.
constexpr int kTentativi = 5;

// One row of a fee note: a text, and an amount or a quantity when it has them.
struct Riga
{
    // Empty on the spacer rows, which are still stored and numbered, with no description.
    QString Testo;
    // An invalid QVariant in this or the next three fields means the row has no such value; zero
    // would be a real amount.
    QVariant Quantita;
    QVariant Prezzo;
    QVariant Importo;
    QVariant CodiceIva;
};

// An amount of cents as the exact decimal text the archive's NUMERIC columns take.
QString Decimale(qint64 centesimi)
{
    return core::TestoNumeroScambio(static_cast<double>(centesimi) / 100.0);
}

// A null amount counts as zero, so callers cannot tell a service without a price from one priced
// at zero.
qint64 CentesimiDi(const db::Field& f)
{
    return f.isNull() ? 0 : core::Centesimi(static_cast<long double>(f.asDouble()));
}

// Rows of plain text: no quantity, price, amount or VAT code.
QVector<Riga> Righe(const QStringList& testi)
{
    QVector<Riga> righe;
    for (const QString& t : testi)
        righe.append(Riga{t, {}, {}, {}, {}});
    return righe;
}

// One unit at the full price, so quantity times price agrees with the amount. Negative cents are
// accepted: the balance subtracts the advances this way.
Riga RigaImporto(const QString& testo, qint64 centesimi, int codiceIva)
{
    return Riga{testo, 1, Decimale(centesimi), Decimale(centesimi), codiceIva};
}

// The rows of a phrase end with an empty one, to set the next text apart.
void ChiudiConRigaVuota(QStringList& righe)
{
    // An empty list stays empty, and a phrase that already ends with an empty row gets no second
    // one.
    if (!righe.isEmpty() && !righe.last().isEmpty())
        righe.append(QString());
}

// The text of the stock phrase `titolo`; nullopt, after the warning, when it is missing or
// empty.
std::optional<QString> Frase(core::TTabXForm& ctx, const QString& titolo)
{
    db::Transaction t(ctx.IBDatabase5, db::TransactionOptions::readOnly());
    db::Query q(ctx.IBDatabase5, t);
    q.setSql(QStringList{QStringLiteral("SELECT MEMOFRASI FROM FRASI"),
                         QStringLiteral("WHERE TITOLO=:TITOLO")});
    q.setString(QStringLiteral("TITOLO"), titolo);
    q.open();
    // A missing phrase, a null text and an empty text all end in the same warning. If several rows
    // share the title, the first one fetched is used.
    const QString testo = q.eof() || q.field(0).isNull() ? QString() : q.field(0).asString();
    if (testo.isEmpty()) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: la frase \"%1\" non è configurata").arg(titolo));
        return std::nullopt;
    }
    return testo;
}

// The numbers the line gave in the year, as `t` sees them; `escluso` is left out.
QStringList NumeriDellAnno(db::Database& d, db::Transaction& t, const QString& linea, int anno,
                           qint64 escluso = 0)
{
    db::Query q(d, t);
    q.setSql(QStringList{
        QStringLiteral("SELECT NDOCUMENTO FROM FATTURE"), QStringLiteral("WHERE LINEA=:LINEA"),
        QStringLiteral("  AND DATADOCUMENTO>=:INIZIO"),
        QStringLiteral("  AND DATADOCUMENTO<:FINE"), QStringLiteral("  AND ID<>:ESCLUSO")});
    q.setString(QStringLiteral("LINEA"), linea);
    // The year is a half-open range, from 1 January up to but excluding the next 1 January, so a
    // date on 31 December counts even if it carries a time.
    q.setDate(QStringLiteral("INIZIO"), QDate(anno, 1, 1));
    q.setDate(QStringLiteral("FINE"), QDate(anno + 1, 1, 1));
    q.setInt(QStringLiteral("ESCLUSO"), escluso);
    QStringList numeri;
    // Documents without a number are skipped. The query sets no order, so callers must not rely on
    // the position of a number in the list.
    for (q.open(); !q.eof(); q.next())
        if (!q.field(0).isNull())
            numeri << q.field(0).asString();
    return numeri;
}

// A line that is not found gives a default-built TNumerazioneLinea instead of an error. It reads
// through the caller's transaction, the same one the number is then stored in.
TNumerazioneLinea LeggiLinea(db::Database& d, db::Transaction& t, const QString& linea)
{
    db::Query q(d, t);
    q.setSql(QStringList{QStringLiteral("SELECT NCIFRENUMDOC, ESTENSIONENUMERAZIONE FROM LINEE"),
                         QStringLiteral("WHERE NOME=:NOME")});
    q.setString(QStringLiteral("NOME"), linea);
    q.open();
    TNumerazioneLinea n;
    if (!q.eof()) {
        n.Cifre = CifreNumerazione(q.field(0).asVariant());
        n.Estensione = q.field(1).isNull() ? QString() : q.field(1).asString();
    }
    return n;
}

// Whether, among what the others have committed by now, no number of the line and year reaches
// `valore`: a program that numbered without holding the line may have stored ours meanwhile.
bool NumeroAncoraLibero(core::TTabXForm& ctx, const QString& linea, int anno, qint64 id,
                        qint64 valore)
{
    // A transaction of its own, begun at the moment of the check, so that it can see what was
    // committed after the writer's transaction read the numbers.
    db::Transaction t(ctx.IBDatabase5, db::TransactionOptions::readOnly());
    for (const QString& n : NumeriDellAnno(ctx.IBDatabase5, t, linea, anno, id)) {
        // Numbers without a leading value are ignored here. With `valore` 12, a stored 11 leaves
        // the number free, while a stored 12 or 13 makes the answer false.
        const std::optional<qint64> v = ValoreNumeroParcella(n);
        if (v && *v >= valore)
            return false;
    }
    return true;
}

// Runs inside the caller's transaction and does not commit; a db::Error goes up to the caller,
// which shows it.
void InserisciTestata(core::TTabXForm& ctx, db::Transaction& t, const DatiParcella& dati,
                      const TRataParcella& rata, qint64 id, const QString& numero,
                      const QDate& data, bool conImporti)
{
    // `colonne` and `valori` are matched by position: a column added to one needs its value at the
    // same place in the other, here and in the block for the amounts.
    QStringList colonne{QStringLiteral("ID"),
                        QStringLiteral("LINEA"),
                        QStringLiteral("DATADOCUMENTO"),
                        QStringLiteral("NDOCUMENTO"),
                        QStringLiteral("PAGATO"),
                        QStringLiteral("STAMPATO"),
                        QStringLiteral("REGISTRATO"),
                        QStringLiteral("SCARICATO"),
                        QStringLiteral("ACC"),
                        QStringLiteral("TIPODOCUMENTO"),
                        QStringLiteral("OPERATORE"),
                        QStringLiteral("CODICECLIENTE"),
                        QStringLiteral("CODICEBANCA"),
                        QStringLiteral("BANCA"),
                        QStringLiteral("CODICEBANCAABI"),
                        QStringLiteral("CODICESPORTELLOCAB"),
                        QStringLiteral("NCONTOCORRENTE"),
                        QStringLiteral("PAGAMENTO"),
                        QStringLiteral("CODIVA1"),
                        QStringLiteral("PERCIVA1"),
                        QStringLiteral("ESENZIONE1"),
                        QStringLiteral("INFO1")};
    const auto intero = [](const std::optional<int>& v) { return v ? QVariant(*v) : QVariant(); };
    QVariantList valori{id,
                        dati.Linea,
                        data,
                        numero,
                        0,
                        0,
                        0,
                        0,
                        0,
                        dati.TipoDocumento,
                        ctx.GetNumUser(),
                        rata.Intestatario,
                        intero(dati.CodiceBanca),
                        core::TestoONull(dati.Banca),
                        core::TestoONull(dati.CodiceBancaAbi),
                        core::TestoONull(dati.CodiceBancaCab),
                        core::TestoONull(dati.ContoCorrente),
                        intero(dati.Pagamento),
                        dati.CodiceIvaEsenzione,
                        0,
                        core::TestoONull(dati.DescrizioneEsenzione),
                        rata.Consenso == kAcconsento ? 1 : 2};
    // The free fee note skips this block, so its insert does not mention the amount columns at
    // all.
    if (conImporti) {
        const bool bollo = BolloDovuto(dati, rata.Pagato);
        colonne << QStringLiteral("ARTICOLO15A") << QStringLiteral("TOTALEMERCE")
                << QStringLiteral("NETTOMERCE") << QStringLiteral("IMPONIBILE1")
                << QStringLiteral("TOTALEIMPONIBILE") << QStringLiteral("TOTALEDOCUMENTO")
                << QStringLiteral("BOLLO");
        // The stamp is added to the document total but not to the taxable amounts. With 8000 cents
        // paid, a threshold of 7000 and a stamp of 200, the four amounts in between are 80,
        // ARTICOLO15A is 2 and TOTALEDOCUMENTO is 82.
        const QString pagato = Decimale(rata.Pagato);
        valori << (bollo ? QVariant(Decimale(dati.ValoreBollo)) : QVariant()) << pagato << pagato
               << pagato << pagato
               << Decimale(bollo ? rata.Pagato + dati.ValoreBollo : rata.Pagato)
               << (bollo ? QVariant(QStringLiteral("Bollo")) : QVariant());
    }
    // The parameters take the columns' names, so the SQL text is built from the fixed names above
    // and the values are only bound.
    QStringList parametri;
    for (const QString& c : colonne)
        parametri << QLatin1Char(':') + c;
    db::Query q(ctx.IBDatabase5, t);
    q.setSql(QStringList{QStringLiteral("INSERT INTO FATTURE (") +
                             colonne.join(QStringLiteral(", ")) + QLatin1Char(')'),
                         QStringLiteral("VALUES (") + parametri.join(QStringLiteral(", ")) +
                             QLatin1Char(')')});
    for (int i = 0; i < colonne.size(); ++i)
        q.setValue(colonne.at(i), valori.at(i));
    q.execute();
}

void InserisciRighe(core::TTabXForm& ctx, db::Transaction& t, qint64 id,
                    const QVector<Riga>& righe)
{
    // One statement is executed again for each row. Each pass sets all the parameters, the empty
    // ones too, so that no row depends on what the previous one left bound.
    db::Query q(ctx.IBDatabase5, t);
    q.setSql(QStringList{
        QStringLiteral("INSERT INTO RIGHE(CODICEFATTURA, NRIGA, DESCRIZIONE, QUANTITA, "
                       "PREZZOUNITARIO, IMPORTO, CODIVA)"),
        QStringLiteral("VALUES(:CODICEFATTURA, :NRIGA, :DESCRIZIONE, :QUANTITA, :PREZZOUNITARIO, "
                       ":IMPORTO, :CODIVA)")});
    int n = 0;
    for (const Riga& r : righe) {
        q.setInt(QStringLiteral("CODICEFATTURA"), id);
        // NRIGA starts at 1 and follows the order of the vector, which is therefore the order of
        // the rows in the fee note.
        q.setInt(QStringLiteral("NRIGA"), ++n);
        q.setValue(QStringLiteral("DESCRIZIONE"), r.Testo.isEmpty() ? QVariant() : r.Testo);
        q.setValue(QStringLiteral("QUANTITA"), r.Quantita);
        q.setValue(QStringLiteral("PREZZOUNITARIO"), r.Prezzo);
        q.setValue(QStringLiteral("IMPORTO"), r.Importo);
        q.setValue(QStringLiteral("CODIVA"), r.CodiceIva);
        q.execute();
    }
}

// Numbers the fee note and stores its header and `righe` in one transaction of the accounting
// archive, holding the line's numbering of the year until it is committed.
bool Scrivi(core::TTabXForm& ctx, DatiParcella& dati, const TRataParcella& rata,
            const QVector<Riga>& righe, bool conImporti)
{
    // Read once, so that the lock's year, the numbers searched and the document's date agree even
    // if midnight passes during the operation.
    const QDate oggi = QDate::currentDate();
    // Declared outside the `try` and before each attempt's transaction: the lock outlives the
    // block that takes it, and is released on return, after the transaction has been committed or
    // dropped.
    std::optional<TBloccoNumerazioneParcelle> blocco;
    try {
        blocco.emplace(ctx.IBDatabase1, dati.Linea, oggi.year());
    } catch (const db::Error& e) {
        ui::prompts().error(kTestata + core::TestoErroreArchivio(e));
        return false;
    }
    // Each attempt starts over with a new transaction, a new identifier and a fresh reading of the
    // numbers, while the lock stays held across all of them.
    for (int tentativo = 0; tentativo < kTentativi; ++tentativo) {
        db::Transaction t(ctx.IBDatabase5, db::TransactionOptions::main());
        QString numero;
        qint64 valore = 0;
        try {
            t.start();
            db::Query g(ctx.IBDatabase5, t);
            g.setSql(
                QStringLiteral("SELECT GEN_ID(IDFATTURECOUNTER,1) AS VALORE FROM RDB$DATABASE"));
            g.open();
            // A generator is not taken back by a rollback, so abandoned attempts leave gaps in the
            // identifiers. The field is set before anything is stored: it refers to a fee note
            // only once the writer has answered true.
            dati.IdParcella = g.field(0).asInt64();
            g.close();
            const TNumerazioneLinea linea = LeggiLinea(ctx.IBDatabase5, t, dati.Linea);
            QString nonNumerico;
            // No answer means that a stored number of the line and year does not begin with a
            // figure; `nonNumerico` then receives it for the warning. Nothing has been written in
            // this attempt yet.
            const std::optional<QString> seguente = NumeroParcellaSeguente(
                linea, NumeriDellAnno(ctx.IBDatabase5, t, dati.Linea, oggi.year()), &nonNumerico);
            if (!seguente) {
                ui::prompts().warning(
                    QStringLiteral("Attenzione: il numero \"%1\" della linea %2 non inizia con "
                                   "un numero: impossibile numerare la parcella")
                        .arg(nonNumerico, dati.Linea));
                return false;
            }
            numero = *seguente;
            valore = ValoreNumeroParcella(numero).value_or(0);
            InserisciTestata(ctx, t, dati, rata, dati.IdParcella, numero, oggi, conImporti);
        } catch (const db::Error& e) {
            ui::prompts().error(kTestata + core::TestoErroreArchivio(e));
            return false;
        }
        // A separate `try`, so that a failure on the rows is reported as one of the text and not
        // of the header.
        try {
            InserisciRighe(ctx, t, dati.IdParcella, righe);
        } catch (const db::Error& e) {
            ui::prompts().error(kTesto + core::TestoErroreArchivio(e));
            return false;
        }
        try {
            // Checked after the inserts, as late as possible, to shorten the time in which another
            // program can store the same number. It comes before PrimaDiConfermare, so a number
            // given up here is not announced to the caller.
            if (!NumeroAncoraLibero(ctx, dati.Linea, oggi.year(), dati.IdParcella, valore)) {
                t.rollback();
                continue;
            }
            // Must stay between the inserts and the commit: the caller records the identifier and
            // number while the fee note can still be dropped. A db::Error thrown by it is caught
            // below, and the commit is not reached.
            if (dati.PrimaDiConfermare)
                dati.PrimaDiConfermare(dati.IdParcella, numero);
            t.commit();
        } catch (const db::Error& e) {
            ui::prompts().error(kTestata + core::TestoErroreArchivio(e));
            return false;
        }
        // Set after the commit, so a failed attempt leaves the caller's number as it was.
        dati.NumeroParcella = numero;
        return true;
    }
    // Reached when each attempt found its number taken and was rolled back; no fee note remains.
    ui::prompts().error(QStringLiteral("Errore interno durante l'assegnazione del numero della "
                                       "parcella. Ripetere l'operazione"));
    return false;
}

// The balance's own rows: the cycle's services, its total, its advance fee notes and what the
// advances collected.
QVector<Riga> RigheSaldo(core::TTabXForm& ctx, const DatiParcella& dati, const TRataParcella& rata)
{
    QVector<Riga> righe;
    // One snapshot serves both queries on this archive, so the services and the list of advances
    // belong to the same moment.
    db::Transaction t(ctx.IBDatabase1, db::TransactionOptions::readOnlySnapshot());
    db::Query q(ctx.IBDatabase1, t);
    q.setSql(QStringList{
        QStringLiteral(
            "SELECT NOMEPRESTAZIONE, PREZZOPRESTAZIONE, QUANTITA, DENTE FROM G_ESEGUITO"),
        QStringLiteral("WHERE CODICEPAZIENTE=:PAZIENTE AND CICLODICURA=:CICLO")});
    // In SQL a null price does not satisfy the comparison, so services without a price are left
    // out together with those at zero.
    if (rata.EscludiPrestazioniSenzaImporto)
        q.addSql(QStringLiteral("  AND PREZZOPRESTAZIONE>0"));
    q.addSql(QStringLiteral("ORDER BY DATAPRESTAZIONE"));
    q.setString(QStringLiteral("PAZIENTE"), rata.Paziente);
    q.setInt(QStringLiteral("CICLO"), rata.Ciclo);
    q.open();
    // The blank row separates the services from the phrase before them. It depends on the query
    // finding something, not on what the loop below then keeps.
    if (!q.eof())
        righe.append(Riga{});
    qint64 totale = 0;
    for (; !q.eof(); q.next()) {
        QString nome = q.field(0).isNull() ? QString() : q.field(0).asString();
        const qint64 prezzo = CentesimiDi(q.field(1));
        const double quantita = q.field(2).isNull() ? 0.0 : q.field(2).asDouble();
        // Skipped before the sum, so these entries count neither in the rows nor in the total:
        // names that start with a dot, whatever their price, and appointments, in any letter case,
        // when priced at zero.
        if (nome.startsWith(QLatin1Char('.')) ||
            (nome.contains(QStringLiteral("APPUNTAMENTO"), Qt::CaseInsensitive) && prezzo == 0))
            continue;
        // The amount of the row, with the quantity as the row shows it.
        const qint64 importo = core::Centesimi(static_cast<long double>(prezzo) *
                                               static_cast<long double>(quantita) / 100.0L);
        // Adds amounts already brought to whole cents, so the total equals the sum of the single
        // amounts: 2500 cents at quantity 1.5 make 37.50, that is 3750. A null quantity counts as
        // 0 and adds nothing.
        totale += importo;
        // When the name holds a plus sign, everything up to its first blank is dropped: "A+B
        // Corona" becomes "Corona". Without a blank the name stays whole.
        if (nome.contains(QLatin1Char('+'))) {
            const qsizetype blank = nome.indexOf(QLatin1Char(' '));
            if (blank >= 0)
                nome = nome.mid(blank + 1);
        }
        const QString dente = q.field(3).isNull() ? QString() : q.field(3).asString().trimmed();
        // The tooth, when present, goes before the name, as in "36 Corona". The quantity passes
        // through hundredths to keep two decimals: 1.5 becomes 150 and then 1.5 again. A null
        // quantity stays blank instead of showing 0.
        Riga r{dente.isEmpty() ? nome : dente + QLatin1Char(' ') + nome,
               q.field(2).isNull() ? QVariant() : QVariant(Decimale(core::Centesimi(quantita))),
               {},
               {},
               {}};
        // Without this setting the rows show name and quantity alone, and the amount appears once,
        // in the total row added after the loop.
        if (dati.PrezziPrestazioni) {
            r.Prezzo = Decimale(prezzo);
            r.Importo = Decimale(importo);
            r.CodiceIva = dati.CodiceIvaEsenzione;
        }
        righe.append(r);
    }
    q.close();
    // Added just when the services show no prices; otherwise their rows already carry the same
    // amounts and a total row would count them twice.
    if (!dati.PrezziPrestazioni) {
        righe.append(Riga{});
        righe.append(RigaImporto(QStringLiteral("TOTALE IMPORTO CICLO DI CURA"), totale,
                                 dati.CodiceIvaEsenzione));
    }
    if (dati.RiepilogoFT) {
        // Takes the advances that already refer to a fee note; those without one are not listed.
        // The identifiers are collected first, because the fee notes themselves are in the other
        // archive.
        q.setSql(QStringList{
            QStringLiteral("SELECT A1.CODICEINTERNOPARCELLA FROM G_RATE A1"),
            QStringLiteral("WHERE A1.CODICECLIENTE=:PAZIENTE AND A1.CICLODICURA=:CICLO"),
            QStringLiteral(
                "  AND A1.MOTIVORATA='ACCONTO' AND A1.CODICEINTERNOPARCELLA IS NOT NULL"),
            QStringLiteral("ORDER BY A1.NUMERORATA")});
        q.setString(QStringLiteral("PAZIENTE"), rata.Paziente);
        q.setInt(QStringLiteral("CICLO"), rata.Ciclo);
        QVector<qint64> acconti;
        for (q.open(); !q.eof(); q.next())
            acconti << q.field(0).asInt64();
        q.close();
        // The heading is written only if there is an advance to list under it.
        if (!acconti.isEmpty()) {
            righe.append(Riga{});
            righe.append(Riga{QStringLiteral("RIEPILOGO FATTURE ACCONTO:"), {}, {}, {}, {}});
            db::Transaction tc(ctx.IBDatabase5, db::TransactionOptions::readOnly());
            db::Query f(ctx.IBDatabase5, tc);
            f.setSql(QStringLiteral("SELECT DATADOCUMENTO, NDOCUMENTO, TOTALEIMPONIBILE FROM "
                                    "FATTURE WHERE ID=:ID"));
            for (const qint64 id : acconti) {
                f.setInt(QStringLiteral("ID"), id);
                f.open();
                // An instalment may refer to a fee note that is not found in the archive: it is
                // passed over without a row or an error.
                if (!f.eof()) {
                    const QString riga =
                        QStringLiteral("FT N. ") + f.field(1).asString() +
                        QStringLiteral(" del ") + core::TestoData(f.field(0).asDate()) +
                        QStringLiteral(" E.") +
                        core::FormattaNumero(static_cast<double>(CentesimiDi(f.field(2))) / 100.0,
                                             QStringLiteral("###,###,##0.00"));
                    // A number as long as its column would not fit one row.
                    righe += Righe(SpezzaTestoInRighe(riga));
                }
                f.close();
            }
        }
    }
    // The advances are subtracted as a negative row: services for 100000 cents and advances of
    // 30000 leave 70000 over the amount rows. The header does not use this sum: its amounts come
    // from what the instalment paid.
    if (dati.TotaleAcconti > 0) {
        righe.append(Riga{});
        righe.append(RigaImporto(QStringLiteral("TOTALE ACCONTI GIA\u00B4 PAGATI"),
                                 -dati.TotaleAcconti, dati.CodiceIvaEsenzione));
    }
    return righe;
}

} // namespace

QStringList SpezzaTestoInRighe(const QString& testo)
{
    QStringList righe;
    // Without this exit the loop would run once and give one empty row.
    if (testo.isEmpty())
        return righe;
    // One kind of line break: CR LF.
    QString t = testo;
    // For example CR LF, a lone LF and a lone CR in "a CRLF b LF c CR d" end as "a CRLF bc CRLF
    // d". The last replacement must follow the removal, which would otherwise delete the line
    // feeds it adds.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    t.remove(QLatin1Char('\n'));
    t.replace(QLatin1Char('\r'), QStringLiteral("\r\n"));
    // A row that reaches the end of the text answers past it; a break at the very end leaves
    // one more, empty row.
    int p = 0;
    // The comparison includes the size itself: when a break ends the text, `p` stops exactly there
    // and one more pass adds the empty row. The loop ends because each call moves `p` forward.
    while (p <= t.size()) {
        QString riga;
        p += core::SpezzaRigaTestoFine(t, riga, p, kLarghezzaRigaParcella);
        righe << riga;
    }
    return righe;
}

// The amount compared excludes the stamp itself. With a threshold of 7000 cents, 6999 carries no
// stamp and 7000 does.
bool BolloDovuto(const DatiParcella& dati, qint64 pagato)
{
    return dati.ValoreBollo != 0 && dati.MinimoBollo != 0 && pagato >= dati.MinimoBollo;
}

// Builds advance and balance alike from the consent text, if due, followed by the phrase for the
// reason; any reason other than "ACCONTO" is treated as a balance. Nothing is written until
// Scrivi, so an earlier exit leaves no trace in the archive.
bool GeneraParcellaAccontoSaldo(core::TTabXForm& ctx, DatiParcella& dati,
                                const TRataParcella& rata)
{
    QStringList frasi[3];
    const QString titoli[3] = {QStringLiteral("TESSERA"), QStringLiteral("ACCONTO"),
                               QStringLiteral("SALDO")};
    try {
        // All three phrases are required, even those this fee note will not use: an advance is
        // refused when "SALDO" is not configured.
        for (int i = 0; i < 3; ++i) {
            const std::optional<QString> f = Frase(ctx, titoli[i]);
            if (!f)
                return false;
            frasi[i] = SpezzaTestoInRighe(*f);
        }
    } catch (const db::Error& e) {
        ui::prompts().error(kTesto + core::TestoErroreArchivio(e));
        return false;
    }
    // Only the consent text gets a closing blank row, since the phrase for the reason follows it.
    ChiudiConRigaVuota(frasi[0]);

    QVector<Riga> righe;
    if (rata.Consenso == kNonAcconsento)
        righe += Righe(frasi[0]);
    const bool acconto = rata.Motivo == QStringLiteral("ACCONTO");
    // The phrase's first row carries the amount paid, except on a balance with RiepilogoAccontiFT,
    // where the phrase stays plain text and the amounts come from the rows of RigheSaldo. Giving
    // it an amount there too would count the payment twice.
    QVector<Riga> frase = Righe(acconto ? frasi[1] : frasi[2]);
    if (!frase.isEmpty() && (acconto || !dati.RiepilogoAccontiFT))
        frase[0] = RigaImporto(frase[0].Testo, rata.Pagato, dati.CodiceIvaEsenzione);
    righe += frase;
    if (!acconto && dati.RiepilogoAccontiFT) {
        try {
            righe += RigheSaldo(ctx, dati, rata);
        } catch (const db::Error& e) {
            ui::prompts().error(kTesto + core::TestoErroreArchivio(e));
            return false;
        }
    }
    return Scrivi(ctx, dati, rata, righe, true);
}

// The instalment's reason is used as it stands as the phrase's title, so a reason with no phrase
// of that title stops the writer with the warning from Frase.
bool GeneraParcellaDaFraseMotivo(core::TTabXForm& ctx, DatiParcella& dati,
                                 const TRataParcella& rata)
{
    std::optional<QString> f;
    try {
        f = Frase(ctx, rata.Motivo);
    } catch (const db::Error& e) {
        ui::prompts().error(kTesto + core::TestoErroreArchivio(e));
        return false;
    }
    if (!f)
        return false;
    QStringList testi = SpezzaTestoInRighe(*f);
    ChiudiConRigaVuota(testi);
    QVector<Riga> righe = Righe(testi);
    // The first row of the phrase takes the whole amount paid; the others remain text.
    if (!righe.isEmpty())
        righe[0] = RigaImporto(righe[0].Testo, rata.Pagato, dati.CodiceIvaEsenzione);
    return Scrivi(ctx, dati, rata, righe, true);
}

// Stores no rows and no amounts, and so computes no stamp, but the note is numbered, locked and
// announced through PrimaDiConfermare like the others.
bool GeneraParcellaLibera(core::TTabXForm& ctx, DatiParcella& dati, const TRataParcella& rata)
{
    return Scrivi(ctx, dati, rata, {}, false);
}

} // namespace services
