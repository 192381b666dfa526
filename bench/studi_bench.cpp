// The sector-study computation over 10,000 fee notes of a demo installation, against the same
// statements run bare through the Firebird API in one transaction: prepared once, executed per
// fee note in the same order with the values the computation would bind, their rows read, the
// shares written, and nothing else (no checks, no messages, no progress). 2,500 patients with
// two cycles of three services each, every cycle paid by two fee notes, so each fee note finds
// an earlier one or writes its cycle's groups. Each round empties the three result tables and
// runs both sides, the order changing every round; the figures are medians. A round in which a
// message box appeared or a side wrote another number of shares is an error, not a figure.

#include "lettura_grezza.h"
#include "misure.h"

#include "core/datamodules/chiamata.h"
#include "host/archivi_demo.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_prompts.h"
#include "services/studi/dati_studi_settore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::Mediana;

constexpr int kRounds = 5;
// Keep this at four times kPazienti: two cycles of two fee notes for each patient. Another ratio
// changes how many notes find an earlier one and how many write their cycle's groups.
constexpr int kFatture = 10000;
constexpr int kPazienti = 2500;
// Every generated date must fall in this range, since main requires all kFatture notes to be
// processed. The latest is (9999 / 2500) * 60 + 49 = 229 days after 1 January, so 17 August.
const QDate kInizio(2024, 1, 1), kFine(2024, 12, 31);

// Services, instalments and fee notes: fee note i is for patient i mod 2,500, cycle 1 or 2,
// the first or the second of its cycle.
void Riempi(db::Database& principale, db::Database& contabile)
{
    // Writes 2,500 * 2 * 3 = 15,000 services. Each cycle is worth 50 + 250 + 70.5 = 370.50, and
    // NRSEDUTA is 1 throughout because the value and group queries filter on it.
    principale.executeImmediate(
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE P INTEGER = 0; DECLARE C INTEGER; DECLARE N INTEGER; BEGIN "
            "WHILE (P < %1) DO BEGIN C = 1; WHILE (C <= 2) DO BEGIN "
            "N = GEN_ID(ID_G_ESEGUITO_COUNTER, 1); INSERT INTO G_ESEGUITO (ID, CODICEPAZIENTE, "
            "CICLODICURA, DATAPRESTAZIONE, CODICEPRESTAZIONE, PREZZOPRESTAZIONE, QUANTITA, "
            "IDMADRE, "
            "NRSEDUTA) VALUES (:N, 'S' || LPAD(:P, 6, '0'), :C, '2024-01-01', 'VIS', 50, 1, :N, "
            "1); "
            "N = GEN_ID(ID_G_ESEGUITO_COUNTER, 1); INSERT INTO G_ESEGUITO (ID, CODICEPAZIENTE, "
            "CICLODICURA, DATAPRESTAZIONE, CODICEPRESTAZIONE, PREZZOPRESTAZIONE, QUANTITA, "
            "IDMADRE, "
            "NRSEDUTA) VALUES (:N, 'S' || LPAD(:P, 6, '0'), :C, '2024-01-01', 'DEV', 250, 1, :N, "
            "1); "
            "N = GEN_ID(ID_G_ESEGUITO_COUNTER, 1); INSERT INTO G_ESEGUITO (ID, CODICEPAZIENTE, "
            "CICLODICURA, DATAPRESTAZIONE, CODICEPRESTAZIONE, PREZZOPRESTAZIONE, QUANTITA, "
            "IDMADRE, "
            "NRSEDUTA) VALUES (:N, 'S' || LPAD(:P, 6, '0'), :C, '2024-01-01', 'IGO', 70.5, 1, :N, "
            "1); "
            "C = C + 1; END P = P + 1; END END")
            .arg(kPazienti));
    // One instalment per fee note, tied to it by CODICEINTERNOPARCELLA = 100000 + I, the ID given
    // to the note in FATTURE below. The division is an integer one: I = 2500 gives patient
    // S000000, cycle 2, and I = 5000 the same patient, cycle 1 again.
    principale.executeImmediate(
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
            "INSERT INTO G_RATE (ID, CODICECLIENTE, CICLODICURA, PAGATO, CODICEINTERNOPARCELLA, "
            "NUMEROPARCELLA) VALUES (GEN_ID(ID_G_RATE_COUNTER, 1), 'S' || LPAD(MOD(:I, %2), 6, "
            "'0'), "
            "MOD(:I / %2, 2) + 1, 152, 100000 + :I, LPAD(:I + 1, 5, '0')); I = I + 1; END END")
            .arg(kFatture)
            .arg(kPazienti));
    // Since 2,500 is a multiple of 50, the notes of one patient share the same day offset, and the
    // second note of a cycle falls exactly 120 days after the first: note 0 on 1 January, note
    // 5000 on 30 April. The later one therefore always has a strictly earlier one to count.
    contabile.executeImmediate(
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
            "INSERT INTO FATTURE (ID, LINEA, DATADOCUMENTO, NDOCUMENTO, TOTALEDOCUMENTO, "
            "ARTICOLO15A, CODICECLIENTE) VALUES (100000 + :I, 'FT', DATEADD(DAY, (:I / %2) * 60 + "
            "MOD(:I, 50), DATE '2024-01-01'), LPAD(:I + 1, 5, '0'), 152, 2, "
            "'S' || LPAD(MOD(:I, %2), 6, '0')); I = I + 1; END END")
            .arg(kFatture)
            .arg(kPazienti));
}

// Needed before each side, not just once: with rows left over, the second side would find every
// cycle's groups already stored, skip writing them, and double the count of shares.
void Svuota(db::Database& principale)
{
    for (const char* t : {"G_STUDIT", "G_STUDIR", "G_STUDIGR"})
        principale.executeImmediate(QStringLiteral("DELETE FROM ") + QLatin1String(t));
}

// The same statements, bare: run through the Firebird API on attachments of their own,
// prepared once, run per fee note in one transaction.
double Nudo(bench::grezzo::Connessione& principale, bench::grezzo::Connessione& contabile)
{
    using bench::grezzo::Istruzione;
    using bench::grezzo::Tipo;
    using bench::grezzo::Transazione;
    // The clock covers opening the transactions, preparing the statements and the final commit,
    // not just the loop over the fee notes.
    QElapsedTimer t;
    t.start();
    Transazione tr(principale, Tipo::Scrittura);
    // The accounting archive is only read here; all rows are written through tr in the main
    // archive.
    Transazione tc(contabile, Tipo::Istantanea);
    // Amounts are held as whole cents, so sums and differences are exact; NULL counts as 0.
    // Rounding matters because a double can land just below the cent: 1.15 * 100 gives 114.999...,
    // which truncation would turn into 114.
    const auto cent = [](const Istruzione& q, int i) {
        return q.Nullo(i) ? 0 : qRound64(q.LeggiDecimale(i) * 100.0);
    };
    struct Fattura
    {
        int id;
        QDate data;
        QString numero, cliente;
        qint64 totale, art15;
    };
    std::vector<Fattura> elenco;
    {
        // The list is read in full and its statement released before the loop begins. The order by
        // date matters: the first note of a cycle must come before the second, as it is the one
        // that stores the groups.
        Istruzione fatture(
            contabile, tc,
            QStringLiteral(
                "SELECT ID, DATADOCUMENTO, NDOCUMENTO, TOTALEDOCUMENTO, ARTICOLO15A, "
                "CODICECLIENTE FROM FATTURE WHERE LINEA=:LINEA AND CODICECLIENTE IS NOT NULL AND "
                "DATADOCUMENTO>=:INIZIO AND DATADOCUMENTO<=:FINE ORDER BY DATADOCUMENTO, "
                "NDOCUMENTO, ID"));
        fatture.Testo("LINEA", QStringLiteral("FT"));
        fatture.Data("INIZIO", kInizio);
        fatture.Data("FINE", kFine);
        for (fatture.Apri(tc); fatture.Prossima();)
            elenco.push_back({static_cast<int>(fatture.LeggiIntero(0)), fatture.LeggiData(1),
                              fatture.LeggiTesto(2), fatture.LeggiTesto(5), cent(fatture, 3),
                              cent(fatture, 4)});
    }
    Istruzione fatturaId(
        contabile, tc,
        QStringLiteral("SELECT ID, LINEA, DATADOCUMENTO, NDOCUMENTO, TOTALEDOCUMENTO FROM FATTURE "
                       "WHERE ID=:ID"));
    // Run for its cost alone: the count is fetched but not looked at, because the result tables
    // start empty and each note comes up once.
    Istruzione fatto(
        principale, tr,
        QStringLiteral("SELECT COUNT(*) FROM G_STUDIT WHERE IDDOCUMENTO=:IDDOCUMENTO"));
    // Only the first two columns, patient and cycle, are used below; the two counts are still
    // worked out by the server and so belong to the measured time.
    Istruzione rata(
        principale, tr,
        QStringLiteral(
            "SELECT FIRST 1 A.CODICECLIENTE, A.CICLODICURA, (SELECT COUNT(*) FROM G_ESEGUITO B "
            "WHERE B.CODICEPAZIENTE=A.CODICECLIENTE AND B.CICLODICURA=A.CICLODICURA AND "
            "B.NRSEDUTA=1) ESEGUITO, (SELECT COUNT(*) FROM G_RATE C WHERE "
            "C.CODICEINTERNOPARCELLA=A.CODICEINTERNOPARCELLA) AS RICORRENZE FROM G_RATE A WHERE "
            "A.CODICEINTERNOPARCELLA=:IDDOCUMENTO"));
    Istruzione valore(
        principale, tr,
        QStringLiteral("SELECT SUM(PREZZOPRESTAZIONE*QUANTITA) FROM G_ESEGUITO WHERE "
                       "CODICEPAZIENTE=:CODICEPAZIENTE AND CICLODICURA=:CICLO AND NRSEDUTA=1"));
    Istruzione precedenti(
        principale, tr,
        QStringLiteral("SELECT DISTINCT CODICEINTERNOPARCELLA FROM G_RATE WHERE "
                       "CODICECLIENTE=:CODICEPAZIENTE AND CICLODICURA=:CICLO AND "
                       "CODICEINTERNOPARCELLA<>:IDDOCUMENTO"));
    // The left joins keep services that have no catalogue entry or no group: COALESCE gathers them
    // under sequence 0, group 0 instead of losing their value.
    Istruzione ora(
        principale, tr,
        QStringLiteral(
            "SELECT COALESCE(C.NUMEROSEQUENZA,0), COALESCE(C.GRUPPOSETTORE,0), "
            "SUM(A.PREZZOPRESTAZIONE*A.QUANTITA) FROM G_ESEGUITO A LEFT JOIN PRESTSTD B ON "
            "A.CODICEPRESTAZIONE=B.CODICEPRESTAZIONE LEFT JOIN GRPREST C ON "
            "B.GRUPPOPRESTAZIONE=C.CODICEGRUPPO WHERE A.CODICEPRESTAZIONE IS NOT NULL AND "
            "A.CODICEPAZIENTE=:CODICEPAZIENTE AND A.CICLODICURA=:CICLO AND A.NRSEDUTA=1 "
            "GROUP BY 1, 2 ORDER BY 1, 2"));
    // Has the same three columns and the same parameter names as the query above, so that the
    // gruppi helper can run either.
    Istruzione memoria(
        principale, tr,
        QStringLiteral(
            "SELECT NUMEROSEQUENZAGRUPPO, CODICEGRUPPOSETT, SUM(TOTALEGRUPPOSETT) FROM G_STUDIGR "
            "WHERE CODICEPAZIENTE=:CODICEPAZIENTE AND NUMEROCICLODICURA=:CICLO GROUP BY "
            "NUMEROSEQUENZAGRUPPO, CODICEGRUPPOSETT ORDER BY NUMEROSEQUENZAGRUPPO, "
            "CODICEGRUPPOSETT"));
    Istruzione testata(
        principale, tr,
        QStringLiteral(
            "INSERT INTO G_STUDIT(ID, DATADOCUMENTO, NUMERODOCUMENTO, LINEADOCUMENTO, "
            "IDDOCUMENTO, CODICEPAZIENTE, NUMEROCICLODICURA, TOTALEDOCUMENTO, "
            "TOTALECICLODICURA, TOTALEDOCPRECEDENTI) VALUES(GEN_ID(G_ID_STUDIT_COUNTER,1), "
            ":DATADOCUMENTO, :NUMERODOCUMENTO, :LINEADOCUMENTO, :IDDOCUMENTO, :CODICEPAZIENTE, "
            ":NUMEROCICLODICURA, :TOTALEDOCUMENTO, :TOTALECICLODICURA, :TOTALEDOCPRECEDENTI) "
            "RETURNING ID"));
    Istruzione gruppo(
        principale, tr,
        QStringLiteral(
            "INSERT INTO G_STUDIGR(CODICEPAZIENTE, NUMEROCICLODICURA, NUMEROSEQUENZAGRUPPO, "
            "CODICEGRUPPOSETT, TOTALEGRUPPOSETT) VALUES(:CODICEPAZIENTE, :NUMEROCICLODICURA, "
            ":NUMEROSEQUENZAGRUPPO, :CODICEGRUPPOSETT, :TOTALEGRUPPOSETT)"));
    Istruzione quota(
        principale, tr,
        QStringLiteral("INSERT INTO G_STUDIR(ID_STUDIT, NUMEROSEQUENZAGRUPPO, CODICEGRUPPOSETT, "
                       "VALOREGRUPPONELDOC) VALUES(:ID_STUDIT, :NUMEROSEQUENZAGRUPPO, "
                       ":CODICEGRUPPOSETT, :VALOREGRUPPONELDOC)"));

    // Runs ora or memoria for one patient and cycle and returns sequence, group and value in
    // cents. An empty result from memoria means that the cycle has no stored groups yet. The
    // cursor must be closed before returning, since memoria is opened twice for the same fee note.
    const auto gruppi = [&](Istruzione& q, const QString& p, int c) {
        q.Testo("CODICEPAZIENTE", p);
        q.Intero("CICLO", c);
        QVector<services::TGruppoCiclo> g;
        for (q.Apri(tr); q.Prossima();)
            g.append({static_cast<int>(q.LeggiIntero(0)), static_cast<int>(q.LeggiIntero(1)),
                      cent(q, 2)});
        q.Chiudi();
        return g;
    };
    for (const Fattura& f : elenco) {
        fatto.Intero("IDDOCUMENTO", f.id);
        fatto.Apri(tr);
        fatto.Prossima();
        fatto.Chiudi();
        rata.Intero("IDDOCUMENTO", f.id);
        rata.Apri(tr);
        // The row is taken without a check: Riempi gives every fee note exactly one instalment.
        rata.Prossima();
        const QString paziente = rata.LeggiTesto(0);
        const int ciclo = static_cast<int>(rata.LeggiIntero(1));
        rata.Chiudi();
        valore.Testo("CODICEPAZIENTE", paziente);
        valore.Intero("CICLO", ciclo);
        valore.Apri(tr);
        valore.Prossima();
        const qint64 valoreCiclo = cent(valore, 0);
        valore.Chiudi();
        precedenti.Testo("CODICEPAZIENTE", paziente);
        precedenti.Intero("CICLO", ciclo);
        precedenti.Intero("IDDOCUMENTO", f.id);
        std::vector<int> altre;
        // Gives the other notes of the cycle, whatever their date; the date is in the other
        // archive, so it takes a lookup by ID for each of them.
        for (precedenti.Apri(tr); precedenti.Prossima();)
            altre.push_back(static_cast<int>(precedenti.LeggiIntero(0)));
        precedenti.Chiudi();
        qint64 prec = 0;
        for (int id : altre) {
            fatturaId.Intero("ID", id);
            fatturaId.Apri(tc);
            // Strictly earlier notes only: one of the same day or later adds nothing. For note
            // 5000 the other is note 0, so prec becomes 15200; for note 0 the other is note 5000,
            // and prec stays 0.
            if (fatturaId.Prossima() && fatturaId.LeggiData(2) < f.data)
                prec += cent(fatturaId, 4);
            fatturaId.Chiudi();
        }
        testata.Data("DATADOCUMENTO", f.data);
        testata.Testo("NUMERODOCUMENTO", f.numero);
        testata.Testo("LINEADOCUMENTO", QStringLiteral("FT"));
        testata.Intero("IDDOCUMENTO", f.id);
        testata.Testo("CODICEPAZIENTE", paziente);
        testata.Intero("NUMEROCICLODICURA", ciclo);
        testata.Decimale("TOTALEDOCUMENTO", f.totale / 100.0);
        testata.Decimale("TOTALECICLODICURA", valoreCiclo / 100.0);
        testata.Decimale("TOTALEDOCPRECEDENTI", prec / 100.0);
        testata.Esegui(tr);
        // The ID comes from the RETURNING clause and ties the share rows written below to this
        // header.
        const auto idTestata = testata.LeggiIntero(0);
        // Read for every fee note, even when the groups are already stored and the result goes
        // unused; moving it inside the condition would take work off this side.
        const auto attuali = gruppi(ora, paziente, ciclo);
        // True for the first note of each cycle, so for 5,000 of the 10,000; the second note works
        // from the groups stored by the first.
        if (gruppi(memoria, paziente, ciclo).isEmpty()) {
            for (const auto& g : attuali) {
                gruppo.Testo("CODICEPAZIENTE", paziente);
                gruppo.Intero("NUMEROCICLODICURA", ciclo);
                gruppo.Intero("NUMEROSEQUENZAGRUPPO", g.Sequenza);
                gruppo.Intero("CODICEGRUPPOSETT", g.Gruppo);
                gruppo.Decimale("TOTALEGRUPPOSETT", g.Valore / 100.0);
                gruppo.Esegui(tr);
            }
        }
        // Read again because the groups may have just been inserted; tr sees its own uncommitted
        // rows, so the first note gets them too.
        const auto memorizzati = gruppi(memoria, paziente, ciclo);
        // The split is the service's own function, not a copy of its arithmetic. The amount to
        // share leaves out ARTICOLO15A: 15200 - 200 = 15000 cents.
        for (const auto& q : services::RipartisciFattura(memorizzati, prec, f.totale - f.art15)) {
            quota.Intero("ID_STUDIT", idTestata);
            quota.Intero("NUMEROSEQUENZAGRUPPO", q.Sequenza);
            quota.Intero("CODICEGRUPPOSETT", q.Gruppo);
            quota.Decimale("VALOREGRUPPONELDOC", q.Valore / 100.0);
            quota.Esegui(tr);
        }
    }
    // Committed inside the clock. It is also what lets main count the shares, as that query runs
    // on another attachment.
    tr.Conferma();
    tc.Conferma();
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A value
    // already set in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::ScopedPrompts prompts;

    // Declared before the session and the bare connections, so it is destroyed after them: the
    // archives are closed by the time the folder is removed.
    QTemporaryDir cartella;
    const QString base = cartella.path() + QLatin1Char('/');
    qputenv("VELMO_BASE", QDir::toNativeSeparators(base).toUtf8());
    const host::StatoArchivi stato = host::PreparaArchiviDemo(base);
    // Errors here are only printed; whether the run can go on is decided by the connection check
    // below.
    for (const QString& e : stato.errori)
        std::fprintf(stderr, "archivi: %s\n", qPrintable(e));
    std::unique_ptr<core::TChiamata> chiamata = core::TChiamata::Avvia(1, qApp);
    if (!chiamata || !chiamata->DataModule()->CheckCollegamentoContabilita()) {
        std::fprintf(stderr, "ERRORE: gli archivi non si sono aperti: %s\n",
                     qPrintable(prompts->texts().join(QLatin1Char('|'))));
        return 1;
    }
    core::TTabXForm& ctx = *chiamata->Contesto();
    std::fprintf(stderr, "preparo %d parcelle...\n", kFatture);
    // Filled once and outside any clock; the rounds change only the three result tables, so every
    // run reads the same data.
    Riempi(ctx.IBDatabase1, ctx.IBDatabase5);
    // The bare side's own attachments to the same two archives, made once.
    bench::grezzo::Connessione grezzaPrincipale(ctx.IBDatabase1.name());
    bench::grezzo::Connessione grezzaContabile(ctx.IBDatabase5.name());

    // Opens a new transaction at each call, so it sees what the side just run has committed.
    const auto contaQuote = [&ctx] {
        db::Transaction t(ctx.IBDatabase1, db::TransactionOptions::readOnly());
        db::Query q(ctx.IBDatabase1, t);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM G_STUDIR"));
        q.open();
        return q.field(0).asInt();
    };

    // In tempi, as in s below, index 0 is the computation and index 1 the bare statements.
    std::vector<double> rapporti, tempi[2];
    // -1 means not known yet: the first run sets the number, and every later run of either side
    // must match it.
    int quoteAttese = -1;
    for (int giro = 0; giro < kRounds; ++giro) {
        const bool nudoPrima = giro % 2 == 1;
        double s[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            // In round 0 nudoPrima is false, so k = 0 gives side 0 and k = 1 side 1; in round 1 it
            // is true and the two swap. Over five rounds the computation goes first three times.
            const int lato = (k == 0) == nudoPrima ? 1 : 0;
            Svuota(ctx.IBDatabase1);
            if (lato == 0) {
                QElapsedTimer t;
                t.start();
                // Built after the clock starts, since the bare side's time includes its
                // preparation too.
                services::TDatiStudiSettore dati(ctx);
                int ultimo = 0;
                dati.Avanzamento = [&ultimo](int k, int, const services::TFatturaStudi&) {
                    ultimo = k;
                };
                // The dates and the line must stay the same as those Nudo binds, or the two sides
                // would work on different fee notes.
                const bool ok = dati.Elabora({kInizio, kFine, QStringLiteral("FT"), 0});
                s[0] = t.nsecsElapsed() / 1e9;
                // A true result is not enough: the last progress call must also have reported all
                // 10,000 notes.
                if (!ok || ultimo != kFatture) {
                    std::fprintf(stderr, "ERRORE: la computazione si è fermata a %d: %s\n", ultimo,
                                 qPrintable(prompts->texts().join(QLatin1Char('|'))));
                    return 1;
                }
            } else {
                s[1] = Nudo(grezzaPrincipale, grezzaContabile);
            }
            const int n = contaQuote();
            if (quoteAttese < 0)
                quoteAttese = n;
            // The list of messages is not emptied between runs, so a box shown at any point since
            // prompts was created stops the benchmark here.
            if (n != quoteAttese || !prompts->shown.isEmpty()) {
                std::fprintf(stderr, "ERRORE: %d quote invece di %d; messaggi: %s\n", n,
                             quoteAttese, qPrintable(prompts->texts().join(QLatin1Char('|'))));
                return 1;
            }
        }
        // The ratio is taken within a round, so a load that slows both sides alike largely cancels
        // out.
        rapporti.push_back(s[0] / s[1]);
        tempi[0].push_back(s[0]);
        tempi[1].push_back(s[1]);
        std::printf("giro %d: %.3f s / %.3f s\n", giro + 1, s[0], s[1]);
    }
    // The median of the rounds' ratios, not the ratio of the two median times printed beside it,
    // so dividing those can give a slightly different figure.
    const double r = Mediana(rapporti);
    std::printf("%d parcelle (%d quote), %d giri alternati, mediane\n", kFatture, quoteAttese,
                kRounds);
    std::printf(
        "  calcolo degli studi di settore contro le sue istruzioni nude:  %.3f (%.3f s / %.3f s)"
        "   obiettivo <= 1.5  %s\n",
        r, Mediana(tempi[0]), Mediana(tempi[1]), r <= 1.5 ? "raggiunto" : "NON raggiunto");
    // A missed goal is only printed; the exit code is 1 just for errors.
    return 0;
}
