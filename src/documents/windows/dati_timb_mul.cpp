/*
 * Loads, checks, edits and applies the templates kept in TIMBMUL. ApplicaTimbro carries the main
 * path: it reads a document's header and lines, has ComponiPianoTimbro work out the new body and
 * split rows in memory, then writes the body and, where the plan asks for them, the internal
 * documents. VerificaTimbro is not part of that path, so it belongs before it. Shares and amounts
 * are compared as whole hundredths through Centesimi2, and figures meant for a column pass through
 * ArrotondaColonna. The TIMBMUL writes share Scrivi; AzzeraTestoDocumento runs its own savepoint
 * because its steps span several tables.
 */
#include "documents/windows/dati_timb_mul.h"

#include "core/context/tabx_form.h"
#include "core/context/transazione_condivisa.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/datamodules/istruzione.h"
#include "core/errori/guardia.h"
#include "core/text/stringhe.h"
#include "documents/engine/documenti.h"
#include "documents/engine/serie.h"
#include "documents/windows/comandi_testo.h"
#include "platform/db/db.h"
#include "platform/db/mem_table.h"
#include "platform/ui/prompts.h"

#include <cfenv>
#include <cmath>

namespace documents {

namespace {

// Compared with TIPOFATT after trimming. AzzeraTestoDocumento writes 'STD UNO' out in its UPDATE,
// so a change of the value has to be made in both places.
const QString kStdUno = QStringLiteral("STD UNO");
const QString kStdMolti = QStringLiteral("STD MOLTI");

// Neither this nor Prima catches anything: an error raised by the read goes on to the caller,
// without the box that Scrivi shows for writes.
QList<QVariantMap> Leggi(core::TTabXForm& ctx, const QStringList& sql, const QVariantMap& valori)
{
    return core::Istruzione{sql, valori}.righe(ctx.IBDatabase1);
}

QVariantMap Prima(core::TTabXForm& ctx, const QStringList& sql, const QVariantMap& valori)
{
    return core::Istruzione{sql, valori}.primaRiga(ctx.IBDatabase1);
}

// A template code is a whole number; anything else names no template.
bool CodiceTimbro(const QString& testo, qint64& codice)
{
    // On failure toLongLong leaves 0 in `codice`, and 0 is also the code of a real row (see
    // CreaTimbro0). Callers must therefore go by the returned flag and not by the number: "12"
    // gives 12 and true, "" or "1a" gives 0 and false.
    bool ok = false;
    codice = testo.trimmed().toLongLong(&ok);
    return ok;
}

// Null and 0 become the same here. Code that must tell them apart, such as RigheRipartizione and
// AssegnaResto, tests the variant itself.
double Numero(const QVariant& v)
{
    return v.isNull() || !v.isValid() ? 0.0 : v.toDouble();
}

// Rounds to `decimali` decimals, halves to the even digit.
double ArrotondaPari(double valore, int decimali)
{
    const double scala = std::pow(10.0, decimali);
    // nearbyint follows the thread's current rounding mode, so the mode is set for the two calls
    // below and put back before returning; otherwise later arithmetic elsewhere in the thread
    // would change with it.
    const int modo = std::fegetround();
    std::fesetround(FE_TONEAREST);
    // The scaled value is first taken to the nearest millionth, so that 0,125 stored as
    // 0,12499999... still counts as the half it is.
    const double scalato = std::nearbyint(valore * scala * 1e6) / 1e6;
    // Halves go to the even neighbour: with two decimals 0,125 is scaled to 12,5 and gives 0,12,
    // while 0,375 is scaled to 37,5 and gives 0,38.
    const double r = std::nearbyint(scalato);
    std::fesetround(modo);
    return r / scala;
}

// Runs the statements as one unit in the shared transaction; false after the error box, with
// the failed statement in "Errore.sql".
bool Scrivi(core::TTabXForm& ctx, const QList<core::Istruzione>& istruzioni, const QString& errore)
{
    // Declared outside the try so that the handler can still see which statement was running.
    core::Istruzione corrente;
    try {
        core::UnitaDiLavoro(ctx, [&] {
            for (const core::Istruzione& i : istruzioni) {
                // Copied before it runs: if esegui throws, this is the statement that salvaErrore
                // records.
                corrente = i;
                i.esegui(ctx.IBDatabase1, core::TransazionePrincipale(ctx));
            }
        });
        return true;
    } catch (const db::Error&) {
        corrente.salvaErrore(ctx);
    }
    ui::prompts().error(errore);
    return false;
}

// The columns of a template after its code and title, in the order they are written.
QStringList ColonneTimbro()
{
    // The one list of these columns: SvuotaTimbro0 clears them and ScriviTimbro writes them
    // through it. DaRiga spells the same names itself, so a column added here must be added there
    // too. The names go straight into the SQL text, which is possible because they are built from
    // fixed words and loop counters.
    QStringList c;
    for (int k = 1; k <= 3; ++k)
        c << QStringLiteral("MEDICO%1").arg(k) << QStringLiteral("TIMBRO%1").arg(k);
    // For slot 1 this gives PRESTAZIONE1, QTP1, PERCP1M1, PERCP1M2, PERCP1M3, PREZZOP1, PERCIVAP1:
    // seven columns a slot, 49 in all after the six above.
    for (int n = 1; n <= 7; ++n) {
        c << QStringLiteral("PRESTAZIONE%1").arg(n) << QStringLiteral("QTP%1").arg(n);
        for (int k = 1; k <= 3; ++k)
            c << QStringLiteral("PERCP%1M%2").arg(n).arg(k);
        c << QStringLiteral("PREZZOP%1").arg(n) << QStringLiteral("PERCIVAP%1").arg(n);
    }
    return c;
}

} // namespace

// Makes doubles comparable: 33,33 becomes 3333 and a whole share of 100 becomes 10000, whatever
// the last binary digits are. Halves go away from zero, unlike ArrotondaPari: 0,125 gives 13 here
// but 0,12 through ArrotondaColonna. Values bound for a column are therefore rounded there first
// and turned into cents afterwards.
qint64 Centesimi2(double valore)
{
    return static_cast<qint64>(std::llround(valore * 100.0));
}

// The two steps are not the same as one: 0,12504 becomes 0,1250 and then 0,12, where rounding
// straight to two decimals would give 0,13. Amounts compared with each other must all take this
// same route.
double ArrotondaColonna(double valore)
{
    return ArrotondaPari(ArrotondaPari(valore, 4), 2);
}

// ---- The template ----------------------------------------------------------------------------

TTimbroMultiplo TTimbroMultiplo::DaRiga(const QVariantMap& riga)
{
    // A key missing from the row reads as empty text or 0, so an empty row, as Prima gives when
    // nothing matches, yields an empty template and no error.
    const auto testo = [&](const QString& c) { return riga.value(c).toString().trimmed(); };
    const auto numero = [&](const QString& c) { return Numero(riga.value(c)); };
    TTimbroMultiplo t;
    t.codice = testo(QStringLiteral("CODICE"));
    // The title alone keeps its outer spaces; the codes are trimmed because they are later
    // compared for equality.
    t.titolo = riga.value(QStringLiteral("TITOLO")).toString();
    for (int k = 0; k < 3; ++k) {
        t.medici[k] = testo(QStringLiteral("MEDICO%1").arg(k + 1));
        // Columns count from 1, the arrays from 0. A null flag reads as 0 and so as off, which is
        // how a row cleared by SvuotaTimbro0 comes back.
        t.timbri[k] = numero(QStringLiteral("TIMBRO%1").arg(k + 1)) > 0;
    }
    for (int n = 0; n < 7; ++n) {
        TServizioTimbro& s = t.servizi[n];
        s.prestazione = testo(QStringLiteral("PRESTAZIONE%1").arg(n + 1));
        s.quantita = numero(QStringLiteral("QTP%1").arg(n + 1));
        for (int k = 0; k < 3; ++k)
            s.quote[k] = numero(QStringLiteral("PERCP%1M%2").arg(n + 1).arg(k + 1));
        s.prezzo = numero(QStringLiteral("PREZZOP%1").arg(n + 1));
        s.iva = numero(QStringLiteral("PERCIVAP%1").arg(n + 1));
    }
    return t;
}

// Counts filled slots, not different people: the same code in two slots counts twice, and so makes
// VerificaTimbro and ComponiPianoTimbro treat the template as one with several professionals.
int TTimbroMultiplo::NumeroMedici() const
{
    int c = 0;
    for (const QString& m : medici)
        c += m.isEmpty() ? 0 : 1;
    return c;
}

// `n` must be from 0 to 6, as it is not checked. The result is empty when the service is split,
// and also when the professional holding all of it has the TIMBRO flag off; ComponiPianoTimbro
// then adds no closing lines for that slot.
QString TTimbroMultiplo::MedicoTimbro(int n) const
{
    QString medico;
    for (int k = 0; k < 3; ++k)
        if (Centesimi2(servizi[n].quote[k]) == 10000 && timbri[k])
            medico = medici[k];
    return medico;
}

// True only when there is at least one service and each one present has a share of 100,00. A
// single service split 50/50 makes it false for the whole template, which moves the professionals'
// lines from after the services to one block at the end. The TIMBRO flags play no part.
bool TTimbroMultiplo::TimbriPerServizio() const
{
    bool presente = false;
    for (const TServizioTimbro& s : servizi) {
        if (!s.Presente())
            continue;
        presente = true;
        bool intera = false;
        for (double q : s.quote)
            intera = intera || Centesimi2(q) == 10000;
        if (!intera)
            return false;
    }
    return presente;
}

// Returns the message of the first rule broken, or an empty string when all hold. Nothing is shown
// or written here. The order matters: the sums are taken after the range test, and the price list
// is asked about a share only once that share is known to have both a professional and a service.
QString
VerificaTimbro(const TTimbroMultiplo& t, const TTestataTimbro& testata,
               const std::function<bool(const QString&, const QString&)>& esistePrestazione)
{
    // Professionals.
    const int medici = t.NumeroMedici();
    if (medici == 0)
        return QStringLiteral("Nessun medico inserito");
    // With a single professional in a document that is not STD MOLTI, that professional must be
    // the document's own; in the other cases any professional may appear.
    const bool multiplo = medici > 1 || testata.tipoFatt == kStdMolti;
    if (!multiplo)
        for (int k = 0; k < 3; ++k)
            if (!t.medici[k].isEmpty() && t.medici[k] != testata.professionista)
                return QStringLiteral("Attenzione: il medico (%1) inserito deve corrispondere al "
                                      "professionista principale della fattura")
                    .arg(k + 1);
    // Every share is a part of its service: none negative, none above the whole, none a
    // fraction of a hundredth.
    for (int n = 0; n < 7; ++n)
        for (int k = 0; k < 3; ++k) {
            // Measured in ten-thousandths, to see below the hundredth: 0,01 is 100 and 100 is
            // 1000000, while 0,005 is 50 and is refused. Exactly 0 is accepted, as it means no
            // share.
            const qint64 q = std::llround(t.servizi[n].quote[k] * 10000.0);
            if (q < 0 || (q > 0 && q < 100) || q > 1000000)
                return QStringLiteral("Attenzione: la percentuale \"% M%1\" (riga %2) deve "
                                      "essere compresa fra 0,01 e 100")
                    .arg(k + 1)
                    .arg(n + 1);
        }
    // Every share names its professional and its service.
    for (const TServizioTimbro& s : t.servizi)
        for (int k = 0; k < 3; ++k)
            if (Centesimi2(s.quote[k]) > 1 && (!s.Presente() || t.medici[k].isEmpty()))
                return QStringLiteral("Attenzione: le percentuali inserite devono avere un "
                                      "riferimento a medico e prestazione");
    // Each service shared whole: in hundredths, 100,00 exactly or three thirds of 33,33.
    for (const TServizioTimbro& s : t.servizi) {
        if (!s.Presente())
            continue;
        // 50 + 50 gives 10000 and passes, and so does 33,33 + 33,33 + 33,34. Three times 33,33
        // gives 9999 and passes only through `terzi`; 33,33 + 33,33 + 33,32 gives 9998 and is
        // refused.
        qint64 somma = 0;
        bool terzi = true;
        for (double q : s.quote) {
            somma += Centesimi2(q);
            terzi = terzi && Centesimi2(q) == 3333;
        }
        if (somma != 10000 && !terzi)
            return QStringLiteral("Attenzione: inserimento percentuali errato");
    }
    // Each share's professional offers the service.
    for (const TServizioTimbro& s : t.servizi)
        for (int k = 0; k < 3; ++k)
            if (Centesimi2(s.quote[k]) > 1 &&
                !(esistePrestazione && esistePrestazione(t.medici[k], s.prestazione)))
                return QStringLiteral("Attenzione: Prestazione %1 collegata al professionista %2 "
                                      "non trovata")
                    .arg(s.prestazione, t.medici[k]);
    // At most three VAT rates.
    QList<qint64> aliquote;
    for (const TServizioTimbro& s : t.servizi) {
        if (!s.Presente())
            continue;
        // Compared in hundredths, so that two doubles for the same rate count once. With three
        // rates listed, a fourth different one is refused, while a repeat of any of the three is
        // still accepted. Rate 0 counts as one of them.
        const qint64 a = Centesimi2(s.iva);
        if (!aliquote.contains(a)) {
            if (aliquote.size() == 3)
                return QStringLiteral("Attenzione: troppe aliquote in gioco");
            aliquote << a;
        }
    }
    // A document without several rates takes rate 0 only.
    if (testata.tipoIva == QLatin1String("0") || testata.tipoIva == QLatin1String("1"))
        for (qint64 a : aliquote)
            if (a != 0)
                return QStringLiteral("Attenzione: Errore di compatibilità tra il Tipo Iva del "
                                      "documento e le aliquote inserite");
    // A quantity for every service.
    for (const TServizioTimbro& s : t.servizi)
        if (s.Presente() && Centesimi2(s.quantita) < 1)
            return QStringLiteral(
                "Attenzione: ad ogni prestazione inserita bisogna associare una quantità");
    // A service repeated goes to different professionals.
    for (int n = 0; n < 7; ++n)
        for (int m = n + 1; m < 7; ++m) {
            // The same service in two slots passes when the first slot gives it wholly to M1 and
            // the second wholly to M2. It fails as soon as one professional has a share in both,
            // since that would make two split rows for the same pair, which RipartizioneRipetuta
            // and ControlloValidita refuse.
            const TServizioTimbro& a = t.servizi[n];
            const TServizioTimbro& b = t.servizi[m];
            if (!a.Presente() || a.prestazione != b.prestazione)
                continue;
            for (int k = 0; k < 3; ++k)
                if (Centesimi2(a.quote[k]) > 1 && Centesimi2(b.quote[k]) > 1)
                    return QStringLiteral("Attenzione: errore di assegnazione percentuali a "
                                          "prestazioni inserite piu volte");
        }
    return {};
}

// ---- Split rows ------------------------------------------------------------------------------

QList<TRigaRipartizione> RigheRipartizione(const db::MemTable& t)
{
    // Reads by column index and leaves the table's current record where it is.
    QList<TRigaRipartizione> righe;
    const auto c = [&](const char* n) { return t.columnIndex(QLatin1String(n)); };
    const int cProf = c("CodiceProfessionista"), cRag = c("RagSoc"), cPerc = c("Percentuale"),
              cImp = c("Importo"), cPrest = c("CodicePrestazione"),
              cPercPrest = c("PercentualePrestazione"), cIva = c("AliquotaIva"),
              cRiga = c("NRiga");
    // Without professional, amount or service a row means nothing, so the result is an empty list.
    // The other columns may be missing and then give empty text, 0 or "no percentage".
    if (cProf < 0 || cImp < 0 || cPrest < 0)
        return righe;
    for (int r = 0; r < t.rowCount(); ++r) {
        TRigaRipartizione x;
        x.professionista = t.valueAt(r, cProf).toString().trimmed();
        x.ragSoc = cRag < 0 ? QString() : t.valueAt(r, cRag).toString();
        x.prestazione = t.valueAt(r, cPrest).toString().trimmed();
        const QVariant perc = cPerc < 0 ? QVariant() : t.valueAt(r, cPerc);
        // Keeps a null percentage apart from a percentage of 0, so that AggiungiRipartizioni can
        // leave the column unset again.
        x.conPercentuale = !perc.isNull() && perc.isValid();
        x.percentuale = Numero(perc);
        const QVariant imp = t.valueAt(r, cImp);
        x.conImporto = !imp.isNull() && imp.isValid();
        x.importo = Numero(imp);
        x.percentualePrestazione = cPercPrest < 0 ? 0 : Numero(t.valueAt(r, cPercPrest));
        x.aliquotaIva = cIva < 0 ? 0 : Numero(t.valueAt(r, cIva));
        x.nRiga = cRiga < 0 ? 0 : t.valueAt(r, cRiga).toInt();
        righe << x;
    }
    return righe;
}

// Appends to whatever the table already holds and does not look for pairs that are already there;
// ApplicaTimbro runs RipartizioneRipetuta on both lists before it comes here.
void AggiungiRipartizioni(db::MemTable& t, const QList<TRigaRipartizione>& righe)
{
    for (const TRigaRipartizione& r : righe) {
        t.append();
        t.setValue(QStringLiteral("CodiceProfessionista"), r.professionista);
        // Rows made by ComponiPianoTimbro carry neither a name nor a percentage, so both columns
        // stay unset for them instead of receiving "" and 0.
        if (!r.ragSoc.isEmpty())
            t.setValue(QStringLiteral("RagSoc"), r.ragSoc);
        if (r.conPercentuale)
            t.setValue(QStringLiteral("Percentuale"), ArrotondaColonna(r.percentuale));
        t.setValue(QStringLiteral("Importo"), ArrotondaColonna(r.importo));
        t.setValue(QStringLiteral("CodicePrestazione"), r.prestazione);
        t.setValue(QStringLiteral("PercentualePrestazione"),
                   ArrotondaColonna(r.percentualePrestazione));
        t.setValue(QStringLiteral("AliquotaIva"), ArrotondaColonna(r.aliquotaIva));
        t.setValue(QStringLiteral("NRiga"), r.nRiga);
    }
}

// Finds the first row whose professional and service have been met before, in list order; nullopt
// when every pair is different.
std::optional<TRigaRipartizione> RipartizioneRipetuta(const QList<TRigaRipartizione>& righe)
{
    QHash<QString, TRigaRipartizione> viste;
    for (const TRigaRipartizione& r : righe) {
        // Upper case makes the match ignore case. The null character keeps the two codes apart:
        // without it "A" with "BC" and "AB" with "C" would share the key "ABC".
        const QString chiave = r.professionista.toUpper() + QChar(0) + r.prestazione.toUpper();
        const auto prima = viste.constFind(chiave);
        if (prima == viste.cend()) {
            viste.insert(chiave, r);
            continue;
        }
        // The earlier row is returned, as a copy so that its name can be filled in from the later
        // one. Template rows have no name, so the message can still show one when either row of
        // the pair has it.
        TRigaRipartizione ripetuta = *prima;
        if (ripetuta.ragSoc.trimmed().isEmpty())
            ripetuta.ragSoc = r.ragSoc;
        return ripetuta;
    }
    return std::nullopt;
}

// An empty list means the split is valid. A missing main professional or a wrong total ends the
// check at once with that single message; the rows are looked at only when both are in order.
QStringList ControlloValidita(const QList<TRigaRipartizione>& righe,
                              const TTestataRipartizione& testata)
{
    QStringList avvisi;
    // A document without a professional skips this test, since there is nobody to look for.
    if (!testata.professionista.isEmpty()) {
        bool presente = false;
        for (const TRigaRipartizione& r : righe)
            presente = presente || r.professionista == testata.professionista;
        if (!presente)
            return {QStringLiteral("Attenzione: il professionista inserito nella fattura "
                                   "principale:\n") +
                    testata.professionista + QLatin1Char(' ') + testata.ragSoc +
                    QStringLiteral("\nnon compare nella ripartizione dell'importo della "
                                   "fattura.\nPer poter continuare, è necessario inserirlo.")};
    }
    // The split's total against the document's, in cents.
    qint64 totale = 0;
    for (const TRigaRipartizione& r : righe)
        totale += Centesimi2(r.importo);
    // One cent of difference is let through: 100,00 against 99,99 passes, against 99,98 does not.
    // The comparison is in whole cents, so summing many rows adds no binary error.
    if (std::llabs(Centesimi2(testata.totaleImporti) - totale) > 1)
        return {QStringLiteral("Attenzione:\nIl totale importi non è stato ripartito "
                               "correttamente.\nPer poter continuare, è necessario correggere "
                               "gli importi da ripartire")};
    // Once set, complete rows are skipped but incomplete ones still add their message. So that
    // message may appear several times, while the one about repeated pairs appears at most once
    // and only if no earlier row failed.
    bool fallito = false;
    for (int i = 0; i < righe.size(); ++i) {
        const TRigaRipartizione& r = righe[i];
        if (r.professionista.isEmpty() || r.prestazione.isEmpty()) {
            avvisi << QStringLiteral("Attenzione: Ogni riga deve avere un professionista ed una "
                                     "prestazione da ripartire");
            fallito = true;
            continue;
        }
        if (fallito)
            continue;
        // Looks back only. The rows before this one are all complete here, because an incomplete
        // one would have set `fallito`.
        for (int j = 0; j < i; ++j)
            if (righe[j].professionista == r.professionista &&
                righe[j].prestazione == r.prestazione) {
                avvisi << QStringLiteral("Attenzione: uno stesso medico non può avere ripartita "
                                         "più volte la stessa prestazione");
                fallito = true;
                break;
            }
    }
    return avvisi;
}

// Makes the amounts add up to `totaleImporti` by correcting the last row that has one. With 100,00
// split as 33,33 three times the sum is 9999, the rest is 1 cent, and the last row becomes 33,34.
// The rest may be negative, and then it is taken off.
void AssegnaResto(db::MemTable& t, double totaleImporti)
{
    const int cImp = t.columnIndex(QStringLiteral("Importo"));
    if (cImp < 0)
        return;
    qint64 somma = 0;
    int ultima = -1;
    for (int r = 0; r < t.rowCount(); ++r) {
        const QVariant v = t.valueAt(r, cImp);
        // A row without an amount is neither counted nor chosen to take the rest, so a null stays
        // null.
        if (v.isNull() || !v.isValid())
            continue;
        somma += Centesimi2(Numero(v));
        ultima = r;
    }
    const qint64 resto = Centesimi2(totaleImporti) - somma;
    if (ultima < 0 || resto == 0)
        return;
    // setValue writes to the current record, so the table is moved to the chosen row and then back
    // to where the caller had it.
    const int corrente = t.recNo();
    t.setRecNo(ultima);
    t.setValue(cImp,
               static_cast<double>(Centesimi2(Numero(t.valueAt(ultima, cImp))) + resto) / 100.0);
    t.setRecNo(corrente);
}

// ---- A template applied to a body ------------------------------------------------------------

TPianoTimbro ComponiPianoTimbro(const TTimbroMultiplo& t, const QList<TRigaTesto>& righe,
                                const QString& tipoFatt, const QString& tipoIva,
                                const TFontiTimbro& fonti)
{
    // Works in memory only: whatever it needs from the archive comes through `fonti`, and the
    // caller's lines are copied, not changed. The template's lines go after the existing ones.
    TPianoTimbro p;
    p.righe = righe;
    const auto testo = [](const TRigaTesto& r, const char* c) {
        return r.value(QLatin1String(c)).toString().trimmed();
    };
    // A line without CODICEPRESTAZIONE is plain text. Texts are cut at 50 characters here, as is
    // the service line's own description below.
    const auto descrittiva = [&](const QString& descrizione) {
        TRigaTesto r;
        r.insert(QStringLiteral("DESCRIZIONE"), descrizione.left(50));
        p.righe << r;
    };
    // Either source may be left unset: the professional's lines are then left out, and `prestaz`
    // below answers with an empty row.
    const auto timbro = [&](const QString& medico) {
        if (fonti.timbro)
            for (const QString& r : fonti.timbro(medico))
                descrittiva(r);
    };
    const auto prestaz = [&](const QString& medico, const QString& prestazione) {
        return fonti.prestazione ? fonti.prestazione(medico, prestazione) : QVariantMap();
    };

    // Services already in the body and those of the template together. The total decides further
    // down whether an STD UNO document needs internal documents.
    int servizi = 0;
    for (const TRigaTesto& r : righe)
        servizi += testo(r, "CODICEPRESTAZIONE").isEmpty() ? 0 : 1;
    for (const TServizioTimbro& s : t.servizi)
        servizi += s.Presente() ? 1 : 0;
    const bool perServizio = t.TimbriPerServizio();

    // True while an earlier slot of the same professional is waiting for its closing lines; it
    // selects the plural heading.
    bool gruppo = false;
    for (int n = 0; n < 7; ++n) {
        const TServizioTimbro& s = t.servizi[n];
        if (!s.Presente())
            continue;
        // Sets a service apart from the text before it. No blank line is added straight after
        // another service line, but an empty body does start with one.
        if (p.righe.isEmpty() || testo(p.righe.last(), "CODICEPRESTAZIONE").isEmpty())
            descrittiva(QString());
        double percentuale = 0;
        QString descrizione1, descrizione2;
        bool intera = false;
        for (double q : s.quote)
            intera = intera || Centesimi2(q) == 10000;
        // Given wholly to one professional, the service takes percentage and descriptions from
        // that professional's price list row. Without such a row the line is still written, with
        // percentage 0 and no description.
        if (intera) {
            for (int k = 0; k < 3; ++k) {
                if (Centesimi2(s.quote[k]) != 10000)
                    continue;
                const QVariantMap r = prestaz(t.medici[k], s.prestazione);
                if (r.isEmpty())
                    continue;
                percentuale = Numero(r.value(QStringLiteral("PERCENTUALE")));
                descrizione1 = r.value(QStringLiteral("DESCRIZIONE1")).toString();
                descrizione2 = r.value(QStringLiteral("DESCRIZIONE2")).toString();
            }
        } else {
            // A split service gets the percentages weighted by share: 60 of a professional at 20
            // and 40 of one at 10 give 12 + 4 = 16. A professional without a price list row adds
            // 0. The descriptions come from the first professional whose DESCRIZIONE1 is not
            // empty.
            double somma = 0;
            for (int k = 0; k < 3; ++k) {
                if (Centesimi2(s.quote[k]) < 1)
                    continue;
                const QVariantMap r = prestaz(t.medici[k], s.prestazione);
                if (!r.isEmpty() && descrizione1.isEmpty()) {
                    descrizione1 = r.value(QStringLiteral("DESCRIZIONE1")).toString();
                    descrizione2 = r.value(QStringLiteral("DESCRIZIONE2")).toString();
                }
                somma += s.quote[k] * Numero(r.value(QStringLiteral("PERCENTUALE"))) / 100.0;
            }
            percentuale = ArrotondaPari(somma, 2);
        }
        // A quantity of 0,01 or less counts as 1. Larger ones are taken to a whole number, halves
        // to the even one: 2,5 becomes 2 and 3,5 becomes 4.
        const double quantita = Centesimi2(s.quantita) > 1 ? ArrotondaPari(s.quantita, 0) : 1.0;
        TRigaTesto riga;
        riga.insert(QStringLiteral("CODICEPRESTAZIONE"), s.prestazione);
        riga.insert(QStringLiteral("PERCENTUALE"), ArrotondaColonna(percentuale));
        riga.insert(QStringLiteral("QUANTITA"), quantita);
        riga.insert(QStringLiteral("DESCRIZIONE"), descrizione1.left(50));
        // The price is rounded first; the amount is what the line shows, quantity times it.
        const double prezzo = ArrotondaColonna(s.prezzo);
        riga.insert(QStringLiteral("PREZZOUNITARIO"), prezzo);
        // The rate is put on the line only for documents with TIPOIVA 2; on others the line has no
        // ALIQUOTAIVA key at all.
        if (tipoIva == QLatin1String("2"))
            riga.insert(QStringLiteral("ALIQUOTAIVA"), ArrotondaColonna(s.iva));
        riga.insert(QStringLiteral("IMPORTO"), ArrotondaColonna(quantita * prezzo));
        p.righe << riga;
        if (!descrizione2.isEmpty())
            descrittiva(descrizione2);
        // With slots 1 and 2 given to A and slot 3 to B, slot 1 only sets `gruppo`, slot 2 closes
        // A's group under the plural heading, and slot 3 closes B's under the singular one.
        const QString medico = t.MedicoTimbro(n);
        if (perServizio && !medico.isEmpty()) {
            // The next slot decides, present or not: an empty slot closes the group.
            if (n == 6 || t.MedicoTimbro(n + 1) != medico) {
                descrittiva(QString());
                descrittiva(gruppo ? QStringLiteral("Prestazioni effettuate da: ")
                                   : QStringLiteral("Prestazione effettuata da: "));
                timbro(medico);
                gruppo = false;
            } else {
                gruppo = true;
            }
        }
    }
    // At least one service is split, or there is none, so one block at the end names the
    // professionals whose flag is on, in slot order.
    if (!perServizio) {
        descrittiva(QString());
        descrittiva(QStringLiteral("Prestazioni effettuate da: "));
        for (int k = 0; k < 3; ++k)
            if (!t.medici[k].isEmpty() && t.timbri[k])
                timbro(t.medici[k]);
    }
    // Done last, over old and new lines together, so the numbers run from 1 without gaps. The
    // split rows below refer to these numbers.
    for (int i = 0; i < p.righe.size(); ++i)
        p.righe[i].insert(QStringLiteral("NRIGA"), i + 1);

    // STD MOLTI needs internal documents in every case; STD UNO only with more than one
    // professional or more than one service. With any other type `ripartizioni` stays empty and
    // ApplicaTimbro stops after the body.
    p.interne =
        tipoFatt == kStdMolti || (tipoFatt == kStdUno && (t.NumeroMedici() > 1 || servizi > 1));
    if (!p.interne)
        return p;
    // The template's split rows. Each service's amount, the quantity and the unit price its
    // line holds, is shared in cents among its professionals, the last of them taking what the
    // rounding (and a share too small for a row of its own) left, so that the internal
    // documents add up to the line.
    QList<std::array<double, 3>> importi(7, std::array<double, 3>{});
    // The NRIGA of each slot's line, counted from 1; 0 where the slot has none.
    QList<int> numeri(7, 0);
    for (int n = 0; n < 7; ++n) {
        const TServizioTimbro& s = t.servizi[n];
        double prezzo = 0, quantita = 0;
        for (int i = 0; i < p.righe.size(); ++i)
            if (testo(p.righe[i], "CODICEPRESTAZIONE") == s.prestazione && s.Presente()) {
                // Later matches overwrite earlier ones. The template's lines come after the old
                // body, so its own line wins over an older one for the same service.
                prezzo = Numero(p.righe[i].value(QStringLiteral("PREZZOUNITARIO")));
                quantita = Numero(p.righe[i].value(QStringLiteral("QUANTITA")));
                numeri[n] = i + 1;
            }
        // Computed exactly as IMPORTO above, from the rounded price and quantity, so that the
        // shares are measured against the amount the line really shows.
        const qint64 riga = Centesimi2(ArrotondaColonna(quantita * prezzo));
        qint64 quote = 0, dato = 0;
        int ultimo = -1;
        for (int k = 0; k < 3; ++k) {
            quote += Centesimi2(s.quote[k]);
            // A share of 0,01 gets no row, but it has already been added to `quote`, so the sum
            // still reaches 10000 and its amount goes to the last professional.
            if (Centesimi2(s.quote[k]) <= 1)
                continue;
            const qint64 c = Centesimi2(ArrotondaColonna(quantita * s.quote[k] * prezzo / 100));
            importi[n][k] = static_cast<double>(c) / 100.0;
            dato += c;
            ultimo = k;
        }
        const bool terzi = Centesimi2(s.quote[0]) == 3333 && Centesimi2(s.quote[1]) == 3333 &&
                           Centesimi2(s.quote[2]) == 3333;
        // A line of 0,05 shared 50/50 gives 0,02 twice, halves going to the even cent; the missing
        // cent makes the last one 0,03. Three shares of 33,33 on 100,00 give 99,99, and the last
        // becomes 33,34. Shares that do not make a whole are left as computed, since the gap is
        // then no rounding.
        if (ultimo >= 0 && (quote == 10000 || terzi))
            importi[n][ultimo] += static_cast<double>(riga - dato) / 100.0;
    }
    // Rows come out by professional and then by slot. ApplicaTimbro sorts the table again before
    // using it.
    for (int k = 0; k < 3; ++k)
        for (int n = 0; n < 7; ++n) {
            const TServizioTimbro& s = t.servizi[n];
            if (Centesimi2(s.quote[k]) <= 1)
                continue;
            TRigaRipartizione r;
            r.professionista = t.medici[k];
            r.prestazione = s.prestazione;
            // Rounded once more because adding the rest to a double may leave a tail beyond the
            // cents.
            r.importo = ArrotondaColonna(importi[n][k]);
            r.conImporto = true;
            // The professional's own percentage from the price list, not the weighted one written
            // on the body line.
            r.percentualePrestazione =
                Numero(prestaz(t.medici[k], s.prestazione).value(QStringLiteral("PERCENTUALE")));
            r.aliquotaIva = s.iva;
            r.nRiga = numeri[n];
            p.ripartizioni << r;
        }
    return p;
}

// ---- Reads -----------------------------------------------------------------------------------

TTimbroMultiplo LeggiTimbro(core::TTabXForm& ctx, const QString& codice)
{
    // A code that is not a number and a code not in the table give the same empty template; use
    // EsisteTimbro to ask whether a row is there.
    qint64 c = 0;
    if (!CodiceTimbro(codice, c))
        return {};
    return TTimbroMultiplo::DaRiga(Prima(
        ctx, {QStringLiteral("SELECT * FROM TIMBMUL"), QStringLiteral("WHERE CODICE=:CODICE")},
        {{QStringLiteral("CODICE"), c}}));
}

bool EsisteTimbro(core::TTabXForm& ctx, const QString& codice)
{
    qint64 c = 0;
    // The order of the operands matters: the first one fills `c`, which the query then binds, and
    // a code that is not a number stops before any query.
    return CodiceTimbro(codice, c) && !Prima(ctx,
                                             {QStringLiteral("SELECT CODICE FROM TIMBMUL"),
                                              QStringLiteral("WHERE CODICE=:CODICE")},
                                             {{QStringLiteral("CODICE"), c}})
                                           .isEmpty();
}

TTestataTimbro LeggiTestataTimbro(core::TTabXForm& ctx, const Serie& s, const QString& id)
{
    TTestataTimbro t;
    qint64 chiave = 0;
    // An id that IdDocumento refuses gives the same result as a document not found: `trovata`
    // stays false and the fields stay empty.
    if (!IdDocumento(id, chiave))
        return t;
    // The table name comes from the Serie and is joined into the text, as SQL cannot bind a name;
    // the id is bound.
    const QVariantMap r =
        Prima(ctx,
              {QStringLiteral("SELECT TIPOFATT,CODICEPROFESSIONISTA,TIPOIVA"),
               QStringLiteral("FROM ") + s.testata, QStringLiteral("WHERE ID=:ID")},
              {{QStringLiteral("ID"), chiave}});
    t.trovata = !r.isEmpty();
    t.tipoFatt = r.value(QStringLiteral("TIPOFATT")).toString().trimmed();
    t.professionista = r.value(QStringLiteral("CODICEPROFESSIONISTA")).toString().trimmed();
    t.tipoIva = r.value(QStringLiteral("TIPOIVA")).toString().trimmed();
    return t;
}

TTestataRipartizione LeggiTestataRipartizione(core::TTabXForm& ctx, const Serie& s,
                                              const QString& id)
{
    TTestataRipartizione t;
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        return t;
    // The LEFT JOIN keeps the header when its professional has no PROFESS row; only the name is
    // then empty. Nothing in the result marks a document not found: it has empty texts and a total
    // of 0.
    const QVariantMap r = Prima(
        ctx,
        {QStringLiteral("SELECT A.CODICEPROFESSIONISTA,B.RAGSOC,A.TOTALEIMPORTI"),
         QStringLiteral("FROM ") + s.testata + QStringLiteral(" A LEFT JOIN PROFESS B ON"),
         QStringLiteral("(A.CODICEPROFESSIONISTA=B.CODICE)"), QStringLiteral("WHERE A.ID=:ID")},
        {{QStringLiteral("ID"), chiave}});
    t.professionista = r.value(QStringLiteral("CODICEPROFESSIONISTA")).toString().trimmed();
    t.ragSoc = r.value(QStringLiteral("RAGSOC")).toString();
    t.totaleImporti = Numero(r.value(QStringLiteral("TOTALEIMPORTI")));
    return t;
}

QString RagSocProfessionista(core::TTabXForm& ctx, const QString& codice)
{
    return Prima(ctx,
                 {QStringLiteral("SELECT RAGSOC FROM PROFESS"),
                  QStringLiteral("WHERE CODICE=:CODICE")},
                 {{QStringLiteral("CODICE"), codice}})
        .value(QStringLiteral("RAGSOC"))
        .toString();
}

bool EsistePrestazioneStd(core::TTabXForm& ctx, const QString& codice)
{
    return !LeggiPrestazioneStandard(ctx, codice).isEmpty();
}

TFontiTimbro FontiDaArchivio(core::TTabXForm& ctx)
{
    // Both functions hold `ctx` by reference, so the result must not be used after the context is
    // gone. Each call reads the archive again, as nothing is kept between calls.
    TFontiTimbro f;
    f.prestazione = [&ctx](const QString& professionista, const QString& prestazione) {
        // An empty code answers with no row and spares the query.
        if (professionista.isEmpty())
            return QVariantMap();
        return LeggiPrestazioneListino(ctx, professionista, prestazione);
    };
    f.timbro = [&ctx](const QString& professionista) {
        const QVariantMap p = LeggiProfessionistaTimbro(ctx, professionista);
        return p.isEmpty() ? QStringList() : RigheTimbroProfess(p);
    };
    return f;
}

// ---- Writes ----------------------------------------------------------------------------------

bool SvuotaTimbro0(core::TTabXForm& ctx)
{
    // Clears every column but CODICE and TITOLO, so row 0 keeps its title. Scrivi does not look at
    // how many rows were touched: the result is true even when row 0 does not exist.
    QStringList insiemi;
    for (const QString& c : ColonneTimbro())
        insiemi << c + QStringLiteral("=NULL");
    return Scrivi(ctx,
                  {{{QStringLiteral("UPDATE TIMBMUL SET ") + insiemi.join(QLatin1Char(',')),
                     QStringLiteral("WHERE CODICE=0")},
                    {}}},
                  QStringLiteral("Errore interno durante l'azzeramento del timbro 0"));
}

bool CreaTimbro0(core::TTabXForm& ctx)
{
    // The TIMBRO flags are left out of the insert here, unlike InserisciTimbro, which sets them to
    // 0; DaRiga reads a null flag as off as well.
    return Scrivi(ctx,
                  {{{QStringLiteral("INSERT INTO TIMBMUL(CODICE,TITOLO) VALUES(0,:TITOLO)")},
                    {{QStringLiteral("TITOLO"), QStringLiteral("Temporaneo personalizzato")}}}},
                  QStringLiteral("Errore interno durante l'inserimento del record"));
}

bool InserisciTimbro(core::TTabXForm& ctx, const QString& codice)
{
    // A code that is not a number returns false without a box, unlike a failed statement, for
    // which Scrivi shows one. EliminaTimbro and ScriviTimbro behave the same way.
    qint64 c = 0;
    if (!CodiceTimbro(codice, c))
        return false;
    return Scrivi(ctx,
                  {{{QStringLiteral("INSERT INTO TIMBMUL (CODICE,TIMBRO1,TIMBRO2,TIMBRO3)"),
                     QStringLiteral("VALUES(:CODICE,0,0,0)")},
                    {{QStringLiteral("CODICE"), c}}}},
                  QStringLiteral("Errore interno: impossibile inserire un nuovo record"));
}

bool EliminaTimbro(core::TTabXForm& ctx, const QString& codice, const QString& errore)
{
    qint64 c = 0;
    if (!CodiceTimbro(codice, c))
        return false;
    // The caller supplies the error text. Deleting a code that is not in the table raises no error
    // and so returns true.
    return Scrivi(
        ctx,
        {{{QStringLiteral("DELETE FROM TIMBMUL"), QStringLiteral("WHERE CODICE=:CODICE")},
          {{QStringLiteral("CODICE"), c}}}},
        errore);
}

QStringList ColonneTimbroScritte()
{
    // CODICE is left out because it is the key: ScriviTimbro uses it only to find the row.
    return QStringList{QStringLiteral("TITOLO")} + ColonneTimbro();
}

bool ScriviTimbro(core::TTabXForm& ctx, const QString& codice, const QVariantMap& colonne)
{
    qint64 c = 0;
    if (!CodiceTimbro(codice, c))
        return false;
    // The whole row is written each time. A column missing from `colonne` gets the same invalid
    // QVariant as an empty text, so the map must also hold the columns that are meant to stay as
    // they are.
    QVariantMap valori{{QStringLiteral("CODICE"), c}};
    QStringList insiemi;
    for (const QString& col : ColonneTimbroScritte()) {
        QVariant v = colonne.value(col);
        // Only texts are treated: an empty one loses its value, the others go through
        // ConAccentoAcuto. AggiungiCriteriTimbMul passes the title it searches for through the
        // same function, so the two must stay alike. Numbers are bound as they come.
        if (v.typeId() == QMetaType::QString)
            v = v.toString().isEmpty() ? QVariant()
                                       : QVariant(core::ConAccentoAcuto(v.toString()));
        valori.insert(col, v);
        insiemi << col + QStringLiteral("=:") + col;
    }
    return Scrivi(ctx,
                  {{{QStringLiteral("UPDATE TIMBMUL SET"), insiemi.join(QLatin1Char(',')),
                     QStringLiteral("WHERE CODICE=:CODICE")},
                    valori}},
                  QStringLiteral("Errore interno: impossibile memorizzare le modifiche"));
}

bool ApplicaTimbro(core::TDataModuleKestrumF& dm, const Serie& s, const QString& id,
                   const TTimbroMultiplo& t, bool basic)
{
    core::TTabXForm* ctx = dm.Contesto();
    if (!ctx)
        return false;
    const TTestataTesto testata = LeggiTestataTesto(*ctx, s, id);
    if (!testata.trovata)
        return false;
    // Kept whole, because these lines are also the way back if the internal documents cannot be
    // made.
    const QList<TRigaTesto> prima = LeggiRigheTesto(*ctx, s, id, basic);
    const TPianoTimbro piano =
        ComponiPianoTimbro(t, prima, testata.tipoFatt, testata.tipoIva, FontiDaArchivio(*ctx));
    db::MemTable ripartizioni;
    if (piano.interne) {
        // The table is filled before anything is written, so a pair present both in the document's
        // split and in the template stops the work while the document is still untouched.
        dm.ComponiRipartizioniFatt(id, static_cast<quint8>(s.numero), ripartizioni);
        // Nothing is written: the template's lines without their internal documents would
        // not add up to the document. The user learns which pair to mend.
        if (const auto r =
                RipartizioneRipetuta(RigheRipartizione(ripartizioni) + piano.ripartizioni)) {
            const QString nome = r->ragSoc.trimmed();
            ui::prompts().error(
                QStringLiteral("Problemi con l'aggiornamento automatico delle fatture interne\n"
                               "Il professionista ") +
                r->professionista + (nome.isEmpty() ? QString() : QLatin1Char(' ') + nome) +
                QStringLiteral(" ha la prestazione ") + r->prestazione +
                QStringLiteral(" sia nella ripartizione del documento sia nel timbro: "
                               "correggere il timbro o la ripartizione"));
            return false;
        }
    }
    if (db::Transaction* blocco = dm.TransactionLockFatture())
        CheckLock(s, *blocco, QString(), false);
    // This commits the body on its own, and when it fails it has already shown its box and kept
    // the old lines. From here on a failure can no longer be undone by a rollback.
    if (!ScriviRigheTesto(*ctx, s, id, piano.righe, basic))
        return false;
    if (!piano.interne)
        return true;
    // Added only now, after the check for repeated pairs and the writing of the body; the line
    // numbers in these rows are those of the body just stored.
    AggiungiRipartizioni(ripartizioni, piano.ripartizioni);
    ripartizioni.sort({QStringLiteral("NRiga"), QStringLiteral("CodiceProfessionista")}, {}, true);
    if (dm.GeneraFattureInterne(id, static_cast<quint8>(s.numero), ripartizioni, false))
        return true;
    // The internal documents stayed as they were: so does the body.
    if (db::Transaction* blocco = dm.TransactionLockFatture())
        CheckLock(s, *blocco, QString(), false);
    // A second full write of the old lines, which also recomputes the totals. The result is false
    // whatever this write returns, since the template was not applied.
    ScriviRigheTesto(*ctx, s, id, prima, basic);
    return false;
}

bool AzzeraTestoDocumento(core::TTabXForm& ctx, const Serie& s, const QString& id)
{
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        return false;
    const QVariantMap testata =
        Prima(ctx,
              {QStringLiteral("SELECT TIPOFATT,DATAFATTURA,NFATTURA"),
               QStringLiteral("FROM ") + s.testata, QStringLiteral("WHERE ID=:ID")},
              {{QStringLiteral("ID"), chiave}});
    if (testata.isEmpty())
        return false;
    // Only an STD MOLTI document has its internal documents looked up and removed and its type
    // turned to STD UNO; for the others just the lines and totals change.
    const bool molti = testata.value(QStringLiteral("TIPOFATT")).toString().trimmed() == kStdMolti;
    // Listed before anything is changed. They are the documents of the same series and date whose
    // number starts with this one's followed by INT: for number 12, those starting with 12INT.
    QStringList interne;
    if (molti)
        for (const QVariantMap& r :
             Leggi(ctx,
                   {QStringLiteral("SELECT ID"), QStringLiteral("FROM ") + s.testata,
                    QStringLiteral("WHERE (DATAFATTURA=:DATA)"),
                    QStringLiteral("AND(NFATTURA STARTING WITH :PREFISSO)"),
                    QStringLiteral("ORDER BY ID")},
                   {{QStringLiteral("DATA"), testata.value(QStringLiteral("DATAFATTURA"))},
                    {QStringLiteral("PREFISSO"),
                     testata.value(QStringLiteral("NFATTURA")).toString().trimmed() +
                         QStringLiteral("INT")}}))
            interne << r.value(QStringLiteral("ID")).toString();

    // The lines, the header and the totals are written under a savepoint and left pending;
    // the engine's removal of the internal documents then commits them with its own work, or,
    // when it fails, they are taken back: all of it happens, or none.
    core::PuntoDiRitorno punto(ctx);
    // Holds the statement being run, for the handler below; it is outside the try for the same
    // reason as in Scrivi.
    core::Istruzione corrente;
    try {
        db::Database& d = ctx.IBDatabase1;
        db::Transaction& t = core::TransazionePrincipale(ctx);
        corrente = {
            {QStringLiteral("DELETE FROM ") + s.righe, QStringLiteral("WHERE IDFATTURA=:ID")},
            {{QStringLiteral("ID"), chiave}}};
        corrente.esegui(d, t);
        if (molti) {
            corrente = {
                {QStringLiteral("UPDATE ") + s.testata + QStringLiteral(" SET"),
                 QStringLiteral("TIPOFATT='STD UNO',"), QStringLiteral("OP2=:OP2"),
                 QStringLiteral("WHERE ID=:ID")},
                {{QStringLiteral("OP2"), ctx.GetNumUser()}, {QStringLiteral("ID"), chiave}}};
            // The header was read a moment ago, so any count but one means it is no longer there.
            // The throw sends this through the same handler as a failed statement.
            if (corrente.esegui(d, t) != 1)
                throw db::Error(QStringLiteral("header not updated"));
        }
        // Emptied so that an error raised by the engine is not recorded against the header's
        // UPDATE; the handler saves a statement only when there is one.
        corrente = {};
        QString messaggio;
        if (!CalcolaImportiTotali(ctx, s, id, false, messaggio)) {
            // The lines are already deleted at this point, though still pending, so leaving
            // without this call would not bring them back on purpose. No box is shown on this
            // path.
            punto.annulla();
            return false;
        }
    } catch (const db::Error&) {
        if (!corrente.sql.isEmpty())
            corrente.salvaErrore(ctx);
        // Taken back before the box opens, so that no half-done work is pending while the user
        // reads the message.
        punto.annulla();
        ui::prompts().error(
            QStringLiteral("Errore interno durante il settaggio della fattura principale"));
        return false;
    }
    // With an empty list the engine is not called at all, and the commit below is then the one
    // that stores the lines and totals.
    if (!interne.isEmpty() && !EliminaFattureInterne(ctx, s, interne)) {
        punto.annulla();
        return false;
    }
    punto.conferma();
    // Commits what is pending but keeps the shared transaction open for the code that goes on
    // using it.
    core::TransazionePrincipale(ctx).commitRetaining();
    return true;
}

void AggiungiCriteriTimbMul(const QString& codice, const QString& titolo, QStringList& sql,
                            QHash<QString, QVariant>& valori, QString& sommario)
{
    // Each condition starts with AND, so `sql` must already hold a WHERE with something before it.
    // A code that is not a number adds no condition, and the search is then not limited by code.
    bool ok = false;
    const qint64 n = codice.toLongLong(&ok);
    if (!codice.isEmpty() && ok) {
        sql << QStringLiteral("AND(CODICE=:CR_CODICE)");
        valori.insert(QStringLiteral("CR_CODICE"), n);
        sommario += QStringLiteral("CODICE=") + codice + QLatin1Char(';');
    }
    // The typed title reaches the SQL only as a bound value. `sommario` receives it as text: code
    // 12 with title abc gives CODICE=12;UPPER(TITOLO) LIKE %ABC%;
    if (!titolo.isEmpty()) {
        sql << QStringLiteral("AND(UPPER(TITOLO) CONTAINING :CR_TITOLO)");
        valori.insert(QStringLiteral("CR_TITOLO"), core::ConAccentoAcuto(titolo).toUpper());
        sommario +=
            QStringLiteral("UPPER(TITOLO) LIKE %") + titolo.toUpper() + QStringLiteral("%;");
    }
}

} // namespace documents
