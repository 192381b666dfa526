// A 10,000-row list of six columns, as the grid prints it: read from the archive and laid
// out on PDF pages by the print library's renderer, against the raw fetch of the same rows
// through the Firebird API.
// The sides alternate, round after round, timed on the wall clock; the figures are medians:
// pages per second and the ratio of the print to the raw fetch.
// Then the query tool's whole print of an answer of 2,000 and of 20,000 rows: the job filled,
// handed over (written to its file and read back by the print library) and paginated. Its
// cost a row must not grow with the rows, and the hand-over is told against the fill.

#include "siblings/wumo/azioni.h"
#include "siblings/wumo/progetto.h"
#include "siblings/wumo/sorgenti.h"

#include "siblings/wumo/impaginazione.h"
#include "siblings/wumo/lavoro.h"

#include "core/print/progetto_griglia.h"
#include "core/print/st_qor_stampa.h"
#include "platform/db/db.h"
#include "platform/os/codepage.h"
#include "query/modello/definizione.h"
#include "query/stampa/progetto_lst.h"
#include "query/stampa/stampa_query.h"

#include "lettura_grezza.h"
#include "misure.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Both the fill of the archive and the row check in LetturaGrezza use this count, so the two
// cannot drift apart.
constexpr int kRighe = 10000;
constexpr int kGiri = 5;
// Both sides run this same statement, so their times differ by what is done with the rows and not
// by the rows asked for. The raw reader loops over exactly six fields, so a column added or
// removed here must be matched there and in the columns of Progetto.
const QString kSelect = QStringLiteral(
    "SELECT CODICE, RAGSOC, CITTA, TELEFONO, IMPORTO, GIORNO FROM ELENCO ORDER BY CODICE");

// The test archive lives in a temporary folder that is deleted together with this object. The
// connection used for the fill is local to the constructor; the timed sides open their own on the
// path kept in file.
struct Archivio
{
    QTemporaryDir cartella;
    QString file;
    Archivio()
    {
        file = cartella.filePath(QStringLiteral("stampa.fdb"));
        db::Database d;
        d.setName(file);
        d.create(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        d.executeImmediate(QStringLiteral(
            "CREATE TABLE ELENCO (CODICE VARCHAR(10) NOT NULL PRIMARY KEY, RAGSOC VARCHAR(60), "
            "CITTA VARCHAR(40), TELEFONO VARCHAR(20), IMPORTO NUMERIC(15,2), GIORNO DATE)"));
        // One block runs the whole loop on the server, instead of one call per row. Row I = 3001
        // gets code 0003001, amount 3751.25 and date 2020-01-02, since MOD(3001, 3000) is 1. The
        // zero padding makes the text order of the codes follow the numbers.
        d.executeImmediate(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                           "INSERT INTO ELENCO VALUES (LPAD(:I, 7, '0'), 'Cliente numero ' || :I, "
                           "'Città di prova', '06 1234' || :I, :I * 1.25, "
                           "DATEADD(MOD(:I, 3000) DAY TO DATE '2020-01-01')); I = I + 1; END END")
                .arg(kRighe));
    }
};

// The archive is built on the first call, not at program start, so a run that never asks for it
// pays nothing. Being static, it outlives the connections held in main, and its folder goes only
// after they are closed on a normal return.
Archivio& archivio()
{
    static Archivio a;
    return a;
}

// The layout is produced as project text and parsed back by the print library, so the benchmark
// prints from the same form a project file has. The first name of each column must match a field
// of kSelect.
wumo::Progetto Progetto()
{
    core::TOpzioniProgettoGriglia o;
    o.Intestazione1 = QStringLiteral("Elenco");
    o.NumeraPagine = true;
    o.ForzaUltimaColonna = true;
    o.Orientamento = QStringLiteral("ORIZZONTALE");
    const QList<core::TColonnaStampaGriglia> colonne = {
        {QStringLiteral("CODICE"), QStringLiteral("Codice"), 100},
        {QStringLiteral("RAGSOC"), QStringLiteral("Ragione sociale"), 300},
        {QStringLiteral("CITTA"), QStringLiteral("Città"), 200},
        {QStringLiteral("TELEFONO"), QStringLiteral("Telefono"), 150},
        {QStringLiteral("IMPORTO"), QStringLiteral("Importo"), 120},
        {QStringLiteral("GIORNO"), QStringLiteral("Data"), 120},
    };
    return wumo::LeggiProgettoDaTesto(os::decodeText(core::TestoProgettoGriglia(o, colonne)),
                                      QStringLiteral("bench.lst"));
}

// The lengths of the texts read end up in this volatile, which keeps the compiler from treating
// the reads as unused work and dropping them.
volatile qint64 gUsati = 0;

// Seconds of one raw fetch of the rows through the Firebird API, every value read as text, in
// a transaction of the kind the print reads in.
double LetturaGrezza(bench::grezzo::Connessione& c)
{
    using namespace bench::grezzo;
    // The clock starts before the transaction does, so opening and ending it count as part of the
    // fetch.
    QElapsedTimer t;
    t.start();
    Transazione tr(c, Tipo::Istantanea);
    qint64 n = 0;
    int righe = 0;
    {
        // The inner block ends the life of the statement before the transaction it belongs to is
        // rolled back.
        Istruzione q(c, tr, kSelect);
        for (q.Apri(tr); q.Prossima(); ++righe)
            for (int i = 0; i < 6; ++i)
                n += q.LeggiTesto(i).size();
    }
    // The transaction only read, so rolling it back discards nothing.
    tr.Annulla();
    const double secondi = t.nsecsElapsed() / 1e9;
    gUsati = gUsati + n;
    // A short or long fetch would make the ratio meaningless, so the run stops with status 1. The
    // check stands after the clock was read and costs the figure nothing.
    if (righe != kRighe) {
        std::fprintf(stderr, "ERRORE: lette %d righe invece di %d\n", righe, kRighe);
        std::exit(1);
    }
    return secondi;
}

// Seconds of one print of the rows to PDF; `pagine` gets the pages made.
double StampaPdf(db::Database& d, const wumo::Progetto& progetto, const QString& file, int* pagine)
{
    // The time covers copying the project, running the query, building the table and writing the
    // PDF file.
    QElapsedTimer t;
    t.start();
    wumo::Stampa s;
    s.progetto = progetto;
    s.dati.titolo = QStringLiteral("Stampa ELENCO");
    s.dati.documenti = {wumo::Documento{{}, wumo::TabellaDaSQL(d, kSelect)}};
    *pagine = wumo::ScriviPdf(s, file);
    const double secondi = t.nsecsElapsed() / 1e9;
    if (*pagine <= 0) {
        std::fprintf(stderr, "ERRORE: la stampa non ha fatto pagine\n");
        std::exit(1);
    }
    return secondi;
}

// An answer of six fields as the query tool prints it, one of them totalled at the end.
query::TabellaStampa TabellaQuery(int righe)
{
    // The table holds no cells: it carries the field list, a row count and two functions that
    // compute a cell when asked. Producing the values is therefore part of the print time, at a
    // cost that does not depend on how many rows there are.
    query::TabellaStampa t;
    auto campo = [&t](const char* nome, int tipo, int larghezza, bool totale) {
        query::CampoStampa c;
        c.nome = c.nomeReport = QString::fromLatin1(nome);
        c.tipo = tipo;
        c.larghezza = larghezza;
        c.decimali = tipo == query::TipoBCD ? 2 : 0;
        c.totaleAllaFine = totale;
        // The size is taken before the field is appended, so it is that field's own index: 0 for
        // CODICE, 5 for SEDUTE. Swapping these two lines would shift each index by one.
        t.colonneGriglia << static_cast<int>(t.campi.size());
        t.campi << c;
    };
    campo("CODICE", query::TipoStringa, 8, false);
    campo("RAGSOC", query::TipoStringa, 30, false);
    campo("CITTA", query::TipoStringa, 20, false);
    campo("TELEFONO", query::TipoStringa, 12, false);
    campo("IMPORTO", query::TipoBCD, 12, true);
    campo("SEDUTE", query::TipoIntero, 6, false);
    t.righe = righe;
    // For row 45 the six texts are 0000045, Cliente numero 45 s.r.l., Città di prova, 06 123445,
    // 56.25 and 5.
    t.testo = [](int r, int c) {
        switch (c) {
        case 0:
            return QStringLiteral("%1").arg(r, 7, 10, QLatin1Char('0'));
        case 1:
            return QStringLiteral("Cliente numero %1 s.r.l.").arg(r);
        case 2:
            return QStringLiteral("Città di prova");
        case 3:
            return QStringLiteral("06 1234%1").arg(r);
        case 4:
            return QString::number(r * 1.25, 'f', 2);
        default:
            return QString::number(r % 40);
        }
    };
    // The table is captured by copy because t is a local about to be returned, and a reference
    // would dangle. The copy is taken here, so testo must already be set: moved above that
    // assignment, this function would hold an empty one and fail on the text columns. Amounts and
    // counts are given as numbers, the other columns as their text.
    t.valore = [t](int r, int c) {
        return c == 4 ? QVariant(r * 1.25) : c == 5 ? QVariant(r % 40) : QVariant(t.testo(r, c));
    };
    return t;
}

// Only the fields and their grid order enter the project, never the row count, so one project
// serves tables of different length. The lines are joined as Windows-1252 bytes with CRLF and then
// decoded, as the text of a project file would be.
wumo::Progetto ProgettoQuery(const query::TabellaStampa& t)
{
    query::OpzioniProgetto o;
    o.campi = t.campi;
    o.colonneGriglia = t.colonneGriglia;
    QByteArray testo;
    for (const QString& r : query::RigheLstAvanzato(o))
        testo += os::encodeWindows1252(r) + "\r\n";
    return wumo::LeggiProgettoDaTesto(os::decodeText(testo), QStringLiteral("QorTemp.lst"));
}

// Seconds of each stage of one query print.
struct TempiQuery
{
    double riempimento = 0, consegna = 0, impaginazione = 0;
    double Totale() const { return riempimento + consegna + impaginazione; }
};

// One clock is restarted after each stage, so the three times follow one another without
// overlapping. The pages are made from the job read back from the file, not from the one filled in
// memory, so the hand-over is really exercised.
TempiQuery StampaQuery(const query::TabellaStampa& t, const wumo::Progetto& progetto,
                       const QTemporaryDir& cartella)
{
    TempiQuery tempi;
    QElapsedTimer orologio;
    orologio.start();
    query::TStampaQuery stampa(nullptr, QStringLiteral("DEMO"), QString(), QString());
    core::TStQorStampa lavoro;
    if (!stampa.DefinisciReportAvanzato(t, lavoro, false))
        bench::Errore(QStringLiteral("il lavoro di stampa non è stato riempito"));
    tempi.riempimento = orologio.nsecsElapsed() / 1e9;
    orologio.restart();
    const QString file = cartella.filePath(QStringLiteral("lavoro.xml"));
    lavoro.SalvaSuFile(file);
    const wumo::Lavoro letto = wumo::LeggiLavoro(file);
    // Removing the file falls inside the hand-over time.
    QFile::remove(file);
    tempi.consegna = orologio.nsecsElapsed() / 1e9;
    orologio.restart();
    QPdfWriter pdf(cartella.filePath(QStringLiteral("query.pdf")));
    wumo::Impaginatore impaginatore(progetto, letto.dati);
    if (!impaginatore.Impagina(pdf) || impaginatore.Pagine().isEmpty())
        bench::Errore(QStringLiteral("la stampa della query non ha fatto pagine"));
    tempi.impaginazione = orologio.nsecsElapsed() / 1e9;
    // The job must carry one row more than the table, 2,001 for 2,000. With no document at all,
    // value(0) gives an empty one, so the count fails here instead of an index going out of range.
    if (letto.dati.documenti.value(0).righe.righe.size() != t.righe + 1)
        bench::Errore(QStringLiteral("la libreria di stampa non ha letto tutte le righe"));
    return tempi;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is built, so this must come first.
    // With the offscreen one the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // "stampa_bench query N": one query print of N rows alone, for a profiler.
    if (argc == 3 && std::strcmp(argv[1], "query") == 0) {
        // This path returns before archivio() is called, so a profile holds no database work. The
        // single print has no warm-up run before it.
        const query::TabellaStampa t = TabellaQuery(std::atoi(argv[2]));
        QTemporaryDir cartella;
        const TempiQuery tempi = StampaQuery(t, ProgettoQuery(t), cartella);
        std::printf("stampa query di %d righe: riempimento %.0f ms, consegna %.0f ms, "
                    "impaginazione %.0f ms\n",
                    t.righe, tempi.riempimento * 1e3, tempi.consegna * 1e3,
                    tempi.impaginazione * 1e3);
        return 0;
    }
    db::Database d;
    // This first call creates and fills the archive, before either connection opens it.
    d.setName(archivio().file);
    d.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    bench::grezzo::Connessione connessioneGrezza(archivio().file);
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath(QStringLiteral("elenco.pdf"));
    // The project is parsed once, outside the clocks, so its parsing weighs on no round.
    const wumo::Progetto progetto = Progetto();
    int pagine = 0;
    LetturaGrezza(connessioneGrezza); // both sides once before the rounds
    StampaPdf(d, progetto, pdf, &pagine);
    std::vector<double> rapporti, alSecondo;
    for (int g = 0; g < kGiri; ++g) {
        double grezza = 0;
        double stampa = 0;
        if (g % 2 == 0) {
            grezza = LetturaGrezza(connessioneGrezza);
            stampa = StampaPdf(d, progetto, pdf, &pagine);
        } else {
            stampa = StampaPdf(d, progetto, pdf, &pagine);
            grezza = LetturaGrezza(connessioneGrezza);
        }
        // The ratio is taken within the round, so a slow spell of the machine that lasts the whole
        // round weighs on both terms.
        rapporti.push_back(stampa / grezza);
        alSecondo.push_back(pagine / stampa);
        std::printf("giro %d: lettura grezza %.1f ms, stampa PDF %.0f ms (%d pagine), "
                    "rapporto %.1f\n",
                    g + 1, grezza * 1e3, stampa * 1e3, pagine, stampa / grezza);
    }
    std::printf("%d righe di sei colonne, %d giri alternati, tempo reale, mediane\n", kRighe,
                kGiri);
    std::printf("pagine al secondo (tempo reale): %.1f   nessun obiettivo fissato\n",
                bench::Mediana(alSecondo));
    std::printf("stampa PDF contro la lettura grezza: %.1f   nessun obiettivo fissato\n",
                bench::Mediana(rapporti));

    // The query print: the two sizes in turn, the order changing every round.
    constexpr int kPoche = 2000;
    constexpr int kMolte = 20000;
    const query::TabellaStampa poche = TabellaQuery(kPoche);
    const query::TabellaStampa molte = TabellaQuery(kMolte);
    const wumo::Progetto progettoQuery = ProgettoQuery(molte);
    StampaQuery(poche, progettoQuery, cartella); // each size once before the rounds
    StampaQuery(molte, progettoQuery, cartella);
    std::vector<double> perRiga, consegnaSuRiempimento, totali[2], consegne[2];
    for (int g = 0; g < kGiri; ++g) {
        TempiQuery t[2];
        for (int k = 0; k < 2; ++k) {
            // Round 0 runs the small table and then the large one, round 1 the reverse. Results
            // are stored by size and not by running order, so t[0] is the small table in every
            // round.
            const int lato = (g + k) % 2;
            t[lato] = StampaQuery(lato == 0 ? poche : molte, progettoQuery, cartella);
        }
        // This compares seconds per row. If 2,000 rows take 0.1 s and 20,000 take 1 s, both cost
        // 50 microseconds a row and the ratio is 1; at 1.2 s for the large table it is 1.2, the
        // limit. Fixed costs are spread over more rows on the large side and pull the ratio down.
        perRiga.push_back((t[1].Totale() / kMolte) / (t[0].Totale() / kPoche));
        consegnaSuRiempimento.push_back(t[1].consegna / t[1].riempimento);
        for (int k = 0; k < 2; ++k) {
            totali[k].push_back(t[k].Totale());
            consegne[k].push_back(t[k].consegna);
        }
        std::printf("giro %d: stampa query di %d righe %.0f ms (riempimento %.0f, consegna %.0f, "
                    "impaginazione %.0f), di %d righe %.0f ms (riempimento %.0f, consegna %.0f, "
                    "impaginazione %.0f)\n",
                    g + 1, kPoche, t[0].Totale() * 1e3, t[0].riempimento * 1e3,
                    t[0].consegna * 1e3, t[0].impaginazione * 1e3, kMolte, t[1].Totale() * 1e3,
                    t[1].riempimento * 1e3, t[1].consegna * 1e3, t[1].impaginazione * 1e3);
    }
    // This is the median of the rounds' ratios, which need not equal the ratio of the median times
    // printed next.
    const double rapportoRiga = bench::Mediana(perRiga);
    std::printf("stampa query (riempimento, consegna, impaginazione), mediane: %d righe %.0f ms "
                "(consegna %.0f ms), %d righe %.0f ms (consegna %.0f ms)\n",
                kPoche, bench::Mediana(totali[0]) * 1e3, bench::Mediana(consegne[0]) * 1e3, kMolte,
                bench::Mediana(totali[1]) * 1e3, bench::Mediana(consegne[1]) * 1e3);
    std::printf("stampa query, consegna contro riempimento a %d righe: %.2f   nessun obiettivo "
                "fissato\n",
                kMolte, bench::Mediana(consegnaSuRiempimento));
    // A missed goal is only reported in the text: the exit status stays 0.
    std::printf("stampa query, costo a riga %d contro %d righe: %.3f   obiettivo <= 1.2  %s\n",
                kMolte, kPoche, rapportoRiga, rapportoRiga <= 1.2 ? "raggiunto" : "NON raggiunto");
    return 0;
}
