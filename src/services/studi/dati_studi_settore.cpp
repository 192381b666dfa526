/*
 * Spreads the fee notes of one document line and period over the sector groups of the treatment
 * cycle they pay for, and stores the result in G_STUDIT (one header per fee note), G_STUDIGR (the
 * groups of a cycle with their totals) and G_STUDIR (the share of each group in a fee note).
 * Elabora reads the fee notes from the accounting archive and hands them one by one to
 * ElaboraFattura, which finds patient and cycle through the instalment, writes the header, has the
 * stored groups checked or created, and then writes the shares. The whole run shares one
 * transaction on the main archive and one set of prepared statements, reached through istruzioni_
 * only while Elabora is running. Amounts are whole cents throughout and become decimals only when
 * bound to a statement. DettagliSettore reads the stored shares back by period, and Azzera empties
 * the three tables so that a new run starts from nothing.
 */
#include "services/studi/dati_studi_settore.h"

#include "core/context/tabx_form.h"
#include "core/errori/guardia.h"
#include "core/text/date_utente.h"
#include "core/text/importi.h"
#include "platform/db/db.h"
#include "platform/ui/prompts.h"
#include "services/lettura.h"

#include <QRegularExpression>

using namespace core;

namespace services {

namespace {

const QChar kACapo = QLatin1Char('\n');

// Cents bound as an amount: the parameter's NUMERIC(15,2) receives the value to the cent.
QVariant Importo(qint64 centesimi)
{
    return QVariant(static_cast<double>(centesimi) / 100.0);
}

// "<numero> del <data>", as the messages name a fee note.
QString Riferimento(const TFatturaStudi& f)
{
    return f.Numero + QStringLiteral(" del ") + TestoData(f.Data);
}

QString SuggerimentoPaziente(const QString& paziente)
{
    return QStringLiteral("Eliminando i record nella tabella G_STUDIGR relativi al paziente cod. "
                          "%1 è probabile che si risolva il problema in quanto tali record "
                          "verranno riscritti con la prossima elaborazione.")
        .arg(paziente);
}

const QString kCorreggere = QStringLiteral("Correggere i dati e ripetere l'elaborazione.");

// The number's leading digits as a number (blanks before them ignored); none without digits.
std::optional<qint64> ParteNumerica(const QString& numero)
{
    // At most 18 digits are taken, so the conversion to a 64-bit integer cannot overflow. "12/A"
    // gives 12, "  7" gives 7, and "A12" gives none because the digits must come first.
    static const QRegularExpression kCifre(QStringLiteral("^\\s*(\\d{1,18})"));
    const auto m = kCifre.match(numero);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLongLong();
}

// Serves both GruppiOra and GruppiMemoria, so the two statements must keep the same parameter
// names and the same column order: sequence, sector group, total. The query is closed at the end
// because the same prepared statement is opened again for the next fee note.
QVector<TGruppoCiclo> LeggiGruppi(db::Query& q, const QString& paziente, int ciclo)
{
    q.setString(QStringLiteral("CODICEPAZIENTE"), paziente);
    q.setInt(QStringLiteral("CICLO"), ciclo);
    QVector<TGruppoCiclo> out;
    for (q.open(); !q.eof(); q.next())
        out.append({q.field(0).asInt(), q.field(1).asInt(), CentesimiDi(q.field(2))});
    q.close();
    return out;
}

} // namespace

// Tells whether a comes before b, on their own data and not on the order in which the run meets
// them. The year decides first; within one line the number decides, since numbers of different
// lines cannot be compared; across lines the date does. The identifier settles the ties, so two
// distinct fee notes are never both "not earlier" than each other.
bool FatturaPrecedente(const TFatturaStudi& a, const TFatturaStudi& b)
{
    if (a.Data.year() != b.Data.year())
        return a.Data.year() < b.Data.year();
    if (a.Linea == b.Linea) {
        // Numbers compare by value, so "9" comes before "10", which as text would be the other way
        // round. With equal leading digits, such as "12" and "12/A", or without digits in one of
        // them, the text comparison below decides.
        const auto na = ParteNumerica(a.Numero), nb = ParteNumerica(b.Numero);
        if (na && nb && *na != *nb)
            return *na < *nb;
        if (a.Numero != b.Numero)
            return a.Numero < b.Numero;
        return a.Id < b.Id;
    }
    if (a.Data != b.Data)
        return a.Data < b.Data;
    return a.Id < b.Id;
}

// Fills the groups in their order, as if all the cycle's fee notes were poured into them one after
// the other: precedenti tells how far they are already full, importo is what this fee note adds.
// With groups of 10000, 5000 and 3000 cents, 12000 paid earlier and 5000 now, the first group is
// closed, the second still lacks 3000 and takes it, and the third takes the other 2000.
QVector<TQuotaGruppo> RipartisciFattura(const QVector<TGruppoCiclo>& gruppi, qint64 precedenti,
                                        qint64 importo)
{
    QVector<TQuotaGruppo> quote;
    const int n = static_cast<int>(gruppi.size());
    if (n == 0)
        return quote;
    // The groups the earlier fee notes paid, in order.
    int i = 0;
    // After each step resto compares the earlier payments with the groups up to i: positive means
    // they go beyond group i, zero that they close it exactly, negative that group i still lacks
    // that much. With 12000 against 10000 and 5000 it goes from 2000 to -3000.
    qint64 resto = precedenti - gruppi[0].Valore;
    while (resto > 0 && i + 1 < n) {
        ++i;
        resto -= gruppi[i].Valore;
    }
    // The loop above leaves a positive remainder only when the groups have run out. A zero
    // remainder counts as "all paid" only on the last group; on an earlier one there is a next
    // group to move to, which is what makes the increment below stay within the list.
    if (resto > 0 || (resto == 0 && i + 1 == n)) {
        // Every group is paid already: what this fee note brings stays with the last one.
        quote.append({gruppi[n - 1].Sequenza, gruppi[n - 1].Gruppo, importo});
        return quote;
    }
    // A group paid to the cent is passed over, not paid again.
    qint64 aperto = 0;
    if (resto == 0)
        ++i;
    else
        aperto = -resto;
    // The body runs at least once, so even a fee note of zero leaves a row on the group it
    // reaches. It then goes on while more than 1000 cents are left and there are groups to fill.
    do {
        const TGruppoCiclo& g = gruppi[i];
        qint64 quota = 0;
        // Only the first group visited can be partly paid; for it the limit is the open part and
        // not the whole value. Clearing aperto sends the following groups to the other branch.
        if (aperto > 0) {
            quota = importo - aperto > 0 ? aperto : importo;
            importo -= aperto;
            aperto = 0;
        } else {
            // The share is the smaller of the group's value and what is left. When the group is
            // larger, importo drops to zero or below after the subtraction, and that ends the
            // loop.
            quota = importo - g.Valore > 0 ? g.Valore : importo;
            importo -= g.Valore;
        }
        quote.append({g.Sequenza, g.Gruppo, quota});
        ++i;
    } while (importo > 1000 && i < n);
    return quote;
}

// The run's statements, prepared once and executed with their values.
struct TDatiStudiSettore::Istruzioni
{
    // All the statements work on the main archive inside the run's transaction, so they see the
    // headers and groups written for earlier fee notes of the same run. FatturaId alone reads the
    // accounting archive, on its own snapshot.
    Istruzioni(db::Database& p, db::Transaction& tp, db::Database& c, db::Transaction& tc)
        : Fatto(p, tp), Rata(p, tp), ValoreCiclo(p, tp), Precedenti(p, tp), GruppiOra(p, tp),
          GruppiMemoria(p, tp), Testata(p, tp), Gruppo(p, tp), Quota(p, tp), TogliGruppi(p, tp),
          TogliTestata(p, tp), FatturaId(c, tc)
    {
        // A header already stored for a fee note marks it as done, which lets a period be run
        // again without writing its fee notes twice.
        Fatto.setSql(QStringList{"SELECT", "  COUNT(*) AS TOT", "FROM", "  G_STUDIT", "WHERE",
                                 "  IDDOCUMENTO=:IDDOCUMENTO"});
        // The instalment the fee note was made from, by the fee note's identifier.
        Rata.setSql(QStringList{"SELECT FIRST 1",
                                "  A.CODICECLIENTE,",
                                "  A.CICLODICURA,",
                                "  (",
                                "    SELECT",
                                "      COUNT(*)",
                                "    FROM",
                                "      G_ESEGUITO B",
                                "    WHERE",
                                "      B.CODICEPAZIENTE=A.CODICECLIENTE",
                                "      AND",
                                "      B.CICLODICURA=A.CICLODICURA",
                                "      AND",
                                "      B.NRSEDUTA=1",
                                "  ) ESEGUITO,",
                                "  (",
                                "    SELECT",
                                "      COUNT(*)",
                                "    FROM",
                                "      G_RATE C",
                                "    WHERE",
                                "      C.CODICEINTERNOPARCELLA=A.CODICEINTERNOPARCELLA",
                                "  ) AS RICORRENZE",
                                "FROM",
                                "  G_RATE A",
                                "WHERE",
                                "  A.CODICEINTERNOPARCELLA=:IDDOCUMENTO"});
        // Filters on the first session exactly as the ESEGUITO count in Rata does, so a cycle that
        // has passed that check has rows to sum here.
        ValoreCiclo.setSql(QStringList{"SELECT", "  SUM(PREZZOPRESTAZIONE*QUANTITA) AS TOT",
                                       "FROM", "  G_ESEGUITO", "WHERE",
                                       "  CODICEPAZIENTE=:CODICEPAZIENTE", "  AND",
                                       "  CICLODICURA=:CICLO", "  AND", "  NRSEDUTA=1"});
        // The cycle's other fee notes; which of them came earlier is told on their own data.
        Precedenti.setSql(QStringList{"SELECT DISTINCT", "  CODICEINTERNOPARCELLA", "FROM",
                                      "  G_RATE", "WHERE", "  CODICECLIENTE=:CODICEPAZIENTE",
                                      "  AND", "  CICLODICURA=:CICLO", "  AND",
                                      "  CODICEINTERNOPARCELLA<>:IDDOCUMENTO"});
        // Services without a group, or whose group has no order, are one group stored as 0.
        GruppiOra.setSql(QStringList{"SELECT",
                                     "  COALESCE(C.NUMEROSEQUENZA,0) AS NUMEROSEQUENZA,",
                                     "  COALESCE(C.GRUPPOSETTORE,0) AS GRUPPOSETTORE,",
                                     "  SUM(A.PREZZOPRESTAZIONE*A.QUANTITA) AS TOT_GRUPPO",
                                     "FROM",
                                     "  G_ESEGUITO A",
                                     "  LEFT JOIN PRESTSTD B ON",
                                     "  A.CODICEPRESTAZIONE=B.CODICEPRESTAZIONE",
                                     "  LEFT JOIN GRPREST C ON",
                                     "  B.GRUPPOPRESTAZIONE=C.CODICEGRUPPO",
                                     "WHERE",
                                     "  A.CODICEPRESTAZIONE IS NOT NULL",
                                     "  AND",
                                     "  A.CODICEPAZIENTE=:CODICEPAZIENTE",
                                     "  AND",
                                     "  A.CICLODICURA=:CICLO",
                                     "  AND",
                                     "  A.NRSEDUTA=1",
                                     "GROUP BY",
                                     "  1,",
                                     "  2",
                                     "ORDER BY",
                                     "  1,",
                                     "  2"});
        // Grouped and sorted by sequence and sector group like GruppiOra, because
        // ConfrontaGruppiSettoreCiclo compares the two lists position by position.
        GruppiMemoria.setSql(QStringList{
            "SELECT", "  NUMEROSEQUENZAGRUPPO,", "  CODICEGRUPPOSETT,",
            "  SUM(TOTALEGRUPPOSETT) AS TOTALEGRUPPOSETT", "FROM", "  G_STUDIGR", "WHERE",
            "  CODICEPAZIENTE=:CODICEPAZIENTE", "  AND", "  NUMEROCICLODICURA=:CICLO", "GROUP BY",
            "  NUMEROSEQUENZAGRUPPO,", "  CODICEGRUPPOSETT", "ORDER BY", "  NUMEROSEQUENZAGRUPPO,",
            "  CODICEGRUPPOSETT"});
        // The header's ID comes back from its own insert: another operator's run draws from
        // the same generator meanwhile.
        Testata.setSql(QStringList{"INSERT INTO G_STUDIT(",
                                   "ID,",
                                   "DATADOCUMENTO,",
                                   "NUMERODOCUMENTO,",
                                   "LINEADOCUMENTO,",
                                   "IDDOCUMENTO,",
                                   "CODICEPAZIENTE,",
                                   "NUMEROCICLODICURA,",
                                   "TOTALEDOCUMENTO,",
                                   "TOTALECICLODICURA,",
                                   "TOTALEDOCPRECEDENTI",
                                   ")",
                                   "VALUES(",
                                   "GEN_ID(G_ID_STUDIT_COUNTER,1),",
                                   ":DATADOCUMENTO,",
                                   ":NUMERODOCUMENTO,",
                                   ":LINEADOCUMENTO,",
                                   ":IDDOCUMENTO,",
                                   ":CODICEPAZIENTE,",
                                   ":NUMEROCICLODICURA,",
                                   ":TOTALEDOCUMENTO,",
                                   ":TOTALECICLODICURA,",
                                   ":TOTALEDOCPRECEDENTI",
                                   ")",
                                   "RETURNING",
                                   "  ID"});
        Gruppo.setSql(
            QStringList{"INSERT INTO G_STUDIGR(", "CODICEPAZIENTE,", "NUMEROCICLODICURA,",
                        "NUMEROSEQUENZAGRUPPO,", "CODICEGRUPPOSETT,", "TOTALEGRUPPOSETT", ")",
                        "VALUES(", ":CODICEPAZIENTE,", ":NUMEROCICLODICURA,",
                        ":NUMEROSEQUENZAGRUPPO,", ":CODICEGRUPPOSETT,", ":TOTALEGRUPPOSETT", ")"});
        Quota.setSql(QStringList{"INSERT INTO G_STUDIR(", "ID_STUDIT,", "NUMEROSEQUENZAGRUPPO,",
                                 "CODICEGRUPPOSETT,", "VALOREGRUPPONELDOC", ")", "VALUES(",
                                 ":ID_STUDIT,", ":NUMEROSEQUENZAGRUPPO,", ":CODICEGRUPPOSETT,",
                                 ":VALOREGRUPPONELDOC", ")"});
        // Only the cycle in question: the patient's other cycles keep their groups.
        TogliGruppi.setSql(QStringList{"DELETE FROM G_STUDIGR", "WHERE",
                                       "  CODICEPAZIENTE=:CODICEPAZIENTE", "  AND",
                                       "  NUMEROCICLODICURA=:CICLO"});
        TogliTestata.setSql(QStringList{"DELETE FROM G_STUDIT", "WHERE", "  ID=:ID"});
        FatturaId.setSql(QStringList{"SELECT", "  ID,", "  LINEA,", "  DATADOCUMENTO,",
                                     "  NDOCUMENTO,", "  TOTALEDOCUMENTO", "FROM", "  FATTURE",
                                     "WHERE", "  ID=:ID"});
        // A statement added to this structure must be added to this list as well, or it is not
        // prepared with the others.
        for (db::Query* q : {&Fatto, &Rata, &ValoreCiclo, &Precedenti, &GruppiOra, &GruppiMemoria,
                             &Testata, &Gruppo, &Quota, &TogliGruppi, &TogliTestata, &FatturaId})
            q->prepare();
    }

    db::Query Fatto, Rata, ValoreCiclo, Precedenti, GruppiOra, GruppiMemoria, Testata, Gruppo,
        Quota, TogliGruppi, TogliTestata, FatturaId;
    // Filled in by Elabora after construction; ElaboraFattura takes from it the line written in
    // the header and the tolerance on the total.
    TPeriodoStudi Periodo;
};

// Returns true when the run reached the last fee note and was committed, even if some patients
// were set aside on the way; FattureSaltate then tells how many fee notes were left out. Returns
// false when a fee note stopped the run, and nothing of it is kept. Database errors not handled in
// ElaboraFattura go on to the caller.
bool TDatiStudiSettore::Elabora(const TPeriodoStudi& periodo)
{
    // Both belong to a single run: a patient set aside last time is tried again this time.
    FattureSaltate = 0;
    PazientiSaltati.clear();
    db::Database& principale = ctx_.IBDatabase1;
    db::Database& contabile = ctx_.IBDatabase5;
    // A run is one unit of work of its own: begun now, it reads the services, instalments and
    // results as committed at this moment, and is committed after the last fee note or taken
    // back whole at any stop.
    db::Transaction tr(principale, db::TransactionOptions::main());
    tr.start();
    // The fee notes are read in one snapshot of the accounting archive.
    db::Transaction trContabile(contabile, db::TransactionOptions::readOnlySnapshot());
    trContabile.start();

    // The list is read in full before any fee note is worked on, which gives the progress callback
    // its total. Only the given line and period are read here; earlier fee notes of a cycle are
    // looked up later, whatever their period or line.
    QVector<TFatturaStudi> fatture;
    {
        db::Query q(contabile, trContabile);
        q.setSql(QStringList{"SELECT",
                             "  ID,",
                             "  DATADOCUMENTO,",
                             "  NDOCUMENTO,",
                             "  TOTALEDOCUMENTO,",
                             "  ARTICOLO15A",
                             "  ,CODICECLIENTE",
                             "FROM",
                             "  FATTURE",
                             "WHERE",
                             "  LINEA=:LINEA",
                             "  AND",
                             "  CODICECLIENTE IS NOT NULL",
                             "  AND",
                             "  DATADOCUMENTO>=:INIZIO",
                             "  AND",
                             "  DATADOCUMENTO<=:FINE",
                             "ORDER BY",
                             "  DATADOCUMENTO,",
                             "  NDOCUMENTO,",
                             "  ID"});
        q.setString(QStringLiteral("LINEA"), periodo.Linea);
        q.setDate(QStringLiteral("INIZIO"), periodo.Inizio);
        q.setDate(QStringLiteral("FINE"), periodo.Fine);
        for (q.open(); !q.eof(); q.next())
            fatture.append({q.field(0).asInt(), periodo.Linea, q.field(1).asDate(),
                            q.field(2).asString(), CentesimiDi(q.field(3)),
                            CentesimiDi(q.field(4)), q.field(5).asString()});
    }

    Istruzioni s(principale, tr, contabile, trContabile);
    s.Periodo = periodo;
    // The statements live on this function's stack, so the pointer has to be cleared on every way
    // out, exceptions included; left set, it would point to a destroyed object. While it is null
    // ConfrontaGruppiSettoreCiclo refuses to work.
    istruzioni_ = &s;
    const int n = static_cast<int>(fatture.size());
    bool completa = true;
    try {
        for (int k = 0; k < n && completa; ++k) {
            bool ripeti = false;
            // The same fee note is worked on again when ElaboraFattura asks for it, which happens
            // after the user agreed to delete the cycle's stored groups. The progress callback is
            // then called once more with the same position.
            do {
                ripeti = false;
                if (Avanzamento)
                    Avanzamento(k + 1, n, fatture[k]);
                completa = ElaboraFattura(s, fatture[k], ripeti);
            } while (completa && ripeti);
        }
    } catch (...) {
        istruzioni_ = nullptr;
        throw;
    }
    istruzioni_ = nullptr;
    if (!completa) {
        // Takes back the headers, groups and shares of the fee notes that had gone well too, so
        // after the data are corrected the run starts over for all of them.
        tr.rollback();
        return false;
    }
    tr.commit();
    return true;
}

// A false result stops the run and makes Elabora roll it back whole. True lets it go on, whether
// the fee note was written, was there already or was left out with its patient. ripeti is set only
// together with true and asks for another pass over the same fee note.
bool TDatiStudiSettore::ElaboraFattura(Istruzioni& s, const TFatturaStudi& f, bool& ripeti)
{
    ui::Prompts& p = ui::prompts();
    const QString rif = Riferimento(f);

    s.Fatto.setInt(QStringLiteral("IDDOCUMENTO"), f.Id);
    s.Fatto.open();
    // COUNT gives one row even when nothing matches, so the field can be read without testing for
    // the end.
    const bool fatto = s.Fatto.field(0).asInt() > 0;
    s.Fatto.close();
    if (fatto)
        return true;

    s.Rata.setInt(QStringLiteral("IDDOCUMENTO"), f.Id);
    s.Rata.open();
    const bool trovata = !s.Rata.eof();
    const QString paziente = trovata ? s.Rata.field(0).asString() : QString();
    // An instalment without a cycle is told apart from cycle 0 for the message alone. Its null
    // matches no service, so eseguito is 0 and the run stops at the check below; past that point
    // ciclo is a real number.
    const bool senzaCiclo = trovata && s.Rata.field(1).isNull();
    const int ciclo = trovata ? s.Rata.field(1).asInt() : 0;
    const int eseguito = trovata ? s.Rata.field(2).asInt() : 0;
    const int ricorrenze = trovata ? s.Rata.field(3).asInt() : 0;
    s.Rata.close();
    const QString finale = QStringLiteral("Impossibile proseguire. La testata della fattura negli "
                                          "studi settore verrà eliminata. ") +
                           kCorreggere;
    if (!trovata || paziente.trimmed().isEmpty()) {
        p.warning(QStringLiteral("Errore Grave: impossibile risalire al paziente della  fattura "
                                 "%1. La testata della fattura negli studi settore verrà "
                                 "eliminata. ")
                      .arg(rif) +
                  kCorreggere);
        return false;
    }
    if (eseguito == 0) {
        p.warning(QStringLiteral("Errore Grave: nella fattura %1 il ciclo di cura %2 non è stato "
                                 "trovato nei corrispondenti record della tabella Eseguito.")
                      .arg(rif, senzaCiclo ? QString() : QString::number(ciclo)) +
                  kACapo + finale);
        return false;
    }
    // A fee note found on several instalments could belong to different patients or cycles, and
    // Rata returns only one of them, so the run stops instead of choosing.
    if (ricorrenze > 1) {
        p.warning(QStringLiteral("Errore Grave: i riferimenti della fattura %1 sono stati trovati "
                                 "su più rate.")
                      .arg(rif) +
                  kACapo + finale);
        return false;
    }
    // The patient's remaining fee notes are only counted, so the question about the stored groups
    // is not asked again for each of them. The checks above come first and can still stop the run
    // on such a patient.
    if (PazientiSaltati.contains(paziente)) {
        ++FattureSaltate;
        return true;
    }

    // The value of the cycle is recorded in the header only; the shares are worked out from the
    // stored groups.
    s.ValoreCiclo.setString(QStringLiteral("CODICEPAZIENTE"), paziente);
    s.ValoreCiclo.setInt(QStringLiteral("CICLO"), ciclo);
    s.ValoreCiclo.open();
    const qint64 valoreCiclo = CentesimiDi(s.ValoreCiclo.field(0));
    s.ValoreCiclo.close();

    // The cycle's fee notes before this one, each by its own identifier.
    qint64 precedenti = 0;
    // The identifiers come from the main archive and the fee notes from the accounting one, over
    // two connections, so the list is collected first and each fee note is then looked up by its
    // identifier.
    QVector<int> altre;
    s.Precedenti.setString(QStringLiteral("CODICEPAZIENTE"), paziente);
    s.Precedenti.setInt(QStringLiteral("CICLO"), ciclo);
    s.Precedenti.setInt(QStringLiteral("IDDOCUMENTO"), f.Id);
    for (s.Precedenti.open(); !s.Precedenti.eof(); s.Precedenti.next())
        altre.append(s.Precedenti.field(0).asInt());
    s.Precedenti.close();
    for (int id : altre) {
        s.FatturaId.setInt(QStringLiteral("ID"), id);
        s.FatturaId.open();
        // An identifier on an instalment with no matching fee note in the accounting archive adds
        // nothing to the earlier total.
        if (!s.FatturaId.eof()) {
            // Carries just what FatturaPrecedente compares, plus the total to add; the last two
            // fields play no part here and stay empty.
            const TFatturaStudi altra{id,
                                      s.FatturaId.field(1).asString(),
                                      s.FatturaId.field(2).asDate(),
                                      s.FatturaId.field(3).asString(),
                                      CentesimiDi(s.FatturaId.field(4)),
                                      0,
                                      {}};
            if (FatturaPrecedente(altra, f))
                precedenti += altra.Totale;
        }
        s.FatturaId.close();
    }

    // The header is written before the groups are checked because the shares need its identifier.
    // If the check fails it has to be removed again, which is done further down.
    int idTestata = 0;
    try {
        s.Testata.setDate(QStringLiteral("DATADOCUMENTO"), f.Data);
        s.Testata.setString(QStringLiteral("NUMERODOCUMENTO"), f.Numero);
        s.Testata.setString(QStringLiteral("LINEADOCUMENTO"), s.Periodo.Linea);
        s.Testata.setInt(QStringLiteral("IDDOCUMENTO"), f.Id);
        s.Testata.setString(QStringLiteral("CODICEPAZIENTE"), paziente);
        s.Testata.setInt(QStringLiteral("NUMEROCICLODICURA"), ciclo);
        s.Testata.setValue(QStringLiteral("TOTALEDOCUMENTO"), Importo(f.Totale));
        s.Testata.setValue(QStringLiteral("TOTALECICLODICURA"), Importo(valoreCiclo));
        s.Testata.setValue(QStringLiteral("TOTALEDOCPRECEDENTI"), Importo(precedenti));
        s.Testata.execute();
        idTestata = s.Testata.field(0).asInt();
    } catch (const db::Error& e) {
        p.error(QStringLiteral("Errore interno durante l'elaborazione:") + kACapo +
                core::TestoErroreArchivio(e));
        return false;
    }

    QString controllo;
    // Besides comparing, this call stores the cycle's groups when there are none yet, so after a
    // true result GruppiMemoria returns what the shares are to be based on. On a mismatch Cancel
    // stops and undoes the run, Yes deletes the cycle's groups and repeats the fee note, and No
    // sets the patient aside.
    if (!ConfrontaGruppiSettoreCiclo(paziente, ciclo, f, controllo)) {
        const ui::Answer r = p.yesNoCancel(
            QStringLiteral("Attenzione: discrepanze nella tabella G_STUDIGR.") + kACapo +
            controllo + kACapo +
            QStringLiteral("Procedo all'eliminazione dei record errati in G_STUDIGR per "
                           "correggere il problema?") +
            kACapo +
            QStringLiteral("L'elaborazione proseguirà rielaborando l'attuale fattura in errore.") +
            kACapo +
            QStringLiteral("Rispondendo No le fatture del paziente cod. %1 non verranno "
                           "elaborate in questa esecuzione.")
                .arg(paziente));
        if (r == ui::Answer::Cancel)
            return false;
        if (r == ui::Answer::Yes) {
            try {
                s.TogliGruppi.setString(QStringLiteral("CODICEPAZIENTE"), paziente);
                s.TogliGruppi.setInt(QStringLiteral("CICLO"), ciclo);
                s.TogliGruppi.execute();
            } catch (const db::Error& e) {
                p.error(QStringLiteral("Errore interno durante l'eliminazione:") + kACapo +
                        core::TestoErroreArchivio(e));
            }
        }
        try {
            // The header goes away for Yes and No alike. Left in place it would make the Fatto
            // check take the fee note as done, both in the repeat that follows a Yes and in the
            // later run that a No counts on.
            s.TogliTestata.setInt(QStringLiteral("ID"), idTestata);
            s.TogliTestata.execute();
        } catch (const db::Error&) {
            p.error(QStringLiteral("Errore interno durante l'eliminazione del record in "
                                   "G_STUDIT relativo alla fattura ") +
                    rif);
        }
        if (r == ui::Answer::Yes) {
            // On the second pass the cycle has no stored groups, so they are written afresh from
            // the present services and the comparison has nothing left to object to.
            ripeti = true;
        } else {
            // The stored groups stay as they are: the patient's fee notes wait for another run.
            PazientiSaltati.insert(paziente);
            ++FattureSaltate;
        }
        return true;
    }

    // Read again after the check, so that groups stored a moment ago are included. The list is
    // empty when none of the cycle's first-session services has a service code.
    const QVector<TGruppoCiclo> memoria = LeggiGruppi(s.GruppiMemoria, paziente, ciclo);
    qint64 totaleGruppi = 0;
    for (const TGruppoCiclo& g : memoria)
        totaleGruppi += g.Valore;
    // The tolerance is in cents like the totals: with groups worth 10000 and a tolerance of 100, a
    // fee note of 10100 passes and one of 10101 stops the run. With no groups the total is 0, so
    // only a fee note within the tolerance gets past, and it is left with a header and no shares.
    if (f.Totale - s.Periodo.Tolleranza > totaleGruppi) {
        p.warning(QStringLiteral("Errore Grave: nella fattura %1 il totale pagato nella fattura "
                                 "supera il totale delle prestazioni eseguite")
                      .arg(rif) +
                  kACapo +
                  QStringLiteral("Impossibile proseguire. La testata della fattura negli studi "
                                 "settore e gli altri dati generati verranno eliminati. ") +
                  kCorreggere);
        return false;
    }

    // The amount spread is the fee note's total less its Articolo15 part. An error on one share
    // stops the run, so a fee note is not kept with only some of its shares.
    try {
        for (const TQuotaGruppo& q :
             RipartisciFattura(memoria, precedenti, f.Totale - f.Articolo15)) {
            s.Quota.setInt(QStringLiteral("ID_STUDIT"), idTestata);
            s.Quota.setInt(QStringLiteral("NUMEROSEQUENZAGRUPPO"), q.Sequenza);
            s.Quota.setInt(QStringLiteral("CODICEGRUPPOSETT"), q.Gruppo);
            s.Quota.setValue(QStringLiteral("VALOREGRUPPONELDOC"), Importo(q.Valore));
            s.Quota.execute();
        }
    } catch (const db::Error& e) {
        p.error(QStringLiteral("Errore interno durante l'elaborazione:") + kACapo +
                core::TestoErroreArchivio(e));
        return false;
    }
    return true;
}

// Compares the groups worked out from the services as they are now with those stored for the
// cycle, and stores them when there are none. False means a mismatch or a failed insert, explained
// in messaggio; outside a run it is false with an empty messaggio. It must be called with the fee
// note's cycle already established, since patient and cycle are used as given.
bool TDatiStudiSettore::ConfrontaGruppiSettoreCiclo(const QString& paziente, int ciclo,
                                                    const TFatturaStudi& fattura,
                                                    QString& messaggio)
{
    messaggio.clear();
    if (!istruzioni_)
        return false;
    Istruzioni& s = *istruzioni_;
    const QString rif = Riferimento(fattura);
    const QVector<TGruppoCiclo> ora = LeggiGruppi(s.GruppiOra, paziente, ciclo);
    const QVector<TGruppoCiclo> memoria = LeggiGruppi(s.GruppiMemoria, paziente, ciclo);

    // The first fee note of a cycle fixes its groups, and later ones, in this run or another, are
    // measured against them. Services added or repriced afterwards therefore show up as a
    // mismatch.
    if (memoria.isEmpty()) {
        try {
            for (const TGruppoCiclo& g : ora) {
                s.Gruppo.setString(QStringLiteral("CODICEPAZIENTE"), paziente);
                s.Gruppo.setInt(QStringLiteral("NUMEROCICLODICURA"), ciclo);
                s.Gruppo.setInt(QStringLiteral("NUMEROSEQUENZAGRUPPO"), g.Sequenza);
                s.Gruppo.setInt(QStringLiteral("CODICEGRUPPOSETT"), g.Gruppo);
                s.Gruppo.setValue(QStringLiteral("TOTALEGRUPPOSETT"), Importo(g.Valore));
                s.Gruppo.execute();
            }
        } catch (const db::Error& e) {
            messaggio = QStringLiteral("Errore interno durante il popolamento di StudiGr per la "
                                       "fattura ") +
                        rif + QLatin1Char('.') + kACapo + core::TestoErroreArchivio(e) + kACapo +
                        SuggerimentoPaziente(paziente);
            return false;
        }
        return true;
    }
    // With no current groups there is nothing to compare, and the stored ones are accepted as they
    // are.
    if (ora.isEmpty())
        return true;
    // Only the common length is compared here; a difference in length is reported after the loop.
    // A group missing from the middle of one list shifts the rest, so it is normally reported as a
    // sequence or group mismatch and not as a different number of records.
    const int n = static_cast<int>(std::min(ora.size(), memoria.size()));
    for (int i = 0; i < n; ++i) {
        if (ora[i].Sequenza != memoria[i].Sequenza || ora[i].Gruppo != memoria[i].Gruppo) {
            messaggio = QStringLiteral("Discrepanze in Terna Ciclo di Cura, N.Sequenza e Gruppo "
                                       "Settore tra memoria e disco per la fattura ") +
                        rif + QLatin1Char('.') + kACapo + SuggerimentoPaziente(paziente);
            return false;
        }
        // A difference of one cent is accepted: 10000 against 10001 passes, 10000 against 10002
        // does not.
        if (std::abs(ora[i].Valore - memoria[i].Valore) > 1) {
            messaggio = QStringLiteral("Discrepanze in Totale Gruppo tra memoria e disco per la "
                                       "fattura ") +
                        rif + QStringLiteral(". ") + SuggerimentoPaziente(paziente);
            return false;
        }
    }
    if (ora.size() != memoria.size()) {
        messaggio = QStringLiteral("Discrepanze in numero record tra memoria e disco per la "
                                   "fattura ") +
                    rif + QStringLiteral(". ") + SuggerimentoPaziente(paziente);
        return false;
    }
    return true;
}

// Gives one row per document date, number and sector group, with the shares summed, so the same
// sector group stored under two sequence numbers appears once. A header without shares has no row,
// while a share whose group is not in G_GRSETT keeps its row without a description.
QVector<TRigaDettaglioSettore>
TDatiStudiSettore::DettagliSettore(const QDate& inizio, const QDate& fine, const QString& linea)
{
    db::Database& d = ctx_.IBDatabase1;
    Lettura lettura(d);
    db::Query q(d, lettura.tr);
    q.setSql(QStringList{"SELECT",
                         "  A.DATADOCUMENTO,",
                         "  A.NUMERODOCUMENTO,",
                         "  B.CODICEGRUPPOSETT,",
                         "  C.DESCRIZIONE,",
                         "  SUM(B.VALOREGRUPPONELDOC) AS VALORE",
                         "FROM",
                         "  G_STUDIT A",
                         "  INNER JOIN G_STUDIR B ON",
                         "  A.ID=B.ID_STUDIT",
                         "  LEFT JOIN G_GRSETT C ON",
                         "  B.CODICEGRUPPOSETT=C.CODICE",
                         "WHERE",
                         "  A.DATADOCUMENTO>=:INIZIO",
                         "  AND",
                         "  A.DATADOCUMENTO<=:FINE",
                         "  AND",
                         "  A.LINEADOCUMENTO=:LINEA",
                         "GROUP BY",
                         "  A.DATADOCUMENTO,",
                         "  A.NUMERODOCUMENTO,",
                         "  B.CODICEGRUPPOSETT,",
                         "  C.DESCRIZIONE",
                         "ORDER BY",
                         "  A.DATADOCUMENTO,",
                         "  A.NUMERODOCUMENTO,",
                         "  B.CODICEGRUPPOSETT"});
    q.setDate(QStringLiteral("INIZIO"), inizio);
    q.setDate(QStringLiteral("FINE"), fine);
    q.setString(QStringLiteral("LINEA"), linea);
    QVector<TRigaDettaglioSettore> righe;
    for (q.open(); !q.eof(); q.next())
        righe.append({q.field(0).asDate(), q.field(1).asString(), q.field(2).asInt(),
                      q.field(3).asString(), CentesimiDi(q.field(4))});
    return righe;
}

// Deletes the results of every period and line, not of one run. With no headers left the next run
// treats each fee note as new and stores the groups afresh. errore is written only when the result
// is false.
bool TDatiStudiSettore::Azzera(QString& errore)
{
    try {
        // All three or none.
        db::Transaction tr(ctx_.IBDatabase1, db::TransactionOptions::main());
        db::Query q(ctx_.IBDatabase1, tr);
        for (const char* tabella : {"G_STUDIT", "G_STUDIR", "G_STUDIGR"}) {
            q.setSql(QStringLiteral("DELETE FROM ") + QLatin1String(tabella));
            q.execute();
        }
        // The commit is inside the try block, so its failure too is reported through errore.
        tr.commit();
        return true;
    } catch (const db::Error& e) {
        errore = core::TestoErroreArchivio(e);
        return false;
    }
}

} // namespace services
