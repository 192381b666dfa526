// Accepting a quote into the patient's services to perform, on a real company archive with
// two operators.

#include "documenti_di_prova.h"

#include "documents/engine/accettazione.h"

#include <algorithm>
#include <barrier>
#include <thread>

using namespace documents;

namespace {

// Each test gets a new fixture, so the counters restart and the counts over the whole archive see
// only its own rows. The helpers write straight into the tables; accetta runs the engine and
// daEseguire reads back what it left.
class AccettazioneTest : public ::testing::Test
{
protected:
    AccettazioneTest()
    {
        // These are the only services in P1's price list. A quote line with another code, such as
        // EST below, is skipped by the acceptance.
        for (const char* s : {"DEV", "OTT", "IGO"})
            a.inserisci(QStringLiteral("PRESTAZ"),
                        {{QStringLiteral("CODICEPROFESSIONISTA"), QStringLiteral("P1")},
                         {QStringLiteral("CODICEPRESTAZIONE"), QLatin1String(s)}});
    }

    // A quote of `paziente` by professional P1.
    qint64 preventivo(const QString& paziente, const QString& stato = {})
    {
        QVariantMap altre{{QStringLiteral("CODICECLIENTE"), paziente},
                          {QStringLiteral("CODICEPROFESSIONISTA"), QStringLiteral("P1")}};
        // Without a status the column is not written and stays NULL; the last count of
        // NothingIsWrittenForAQuoteThatCannotBeAccepted relies on it.
        if (!stato.isEmpty())
            altre.insert(QStringLiteral("STATODOCUMENTO"), stato);
        return a.testata(PreFatt(), test::Oggi(), QStringLiteral("%1").arg(++numero_), altre);
    }
    // A line: service, tooth (null: none), price, quantity, urgent.
    void linea(qint64 id, int n, const char* prestazione, const QVariant& dente, double prezzo,
               double quantita = 1, int urgente = 0)
    {
        a.inserisci(QStringLiteral("PRERIGH"),
                    {{QStringLiteral("IDFATTURA"), id},
                     {QStringLiteral("NRIGA"), n},
                     {QStringLiteral("CODICEPRESTAZIONE"), QLatin1String(prestazione)},
                     {QStringLiteral("DENTE"), dente},
                     {QStringLiteral("PREZZOUNITARIO"), prezzo},
                     {QStringLiteral("QUANTITA"), quantita},
                     {QStringLiteral("DESCRIZIONE"), QStringLiteral("Linea %1").arg(n)},
                     {QStringLiteral("LIVELLOTARIFFA"), QStringLiteral("1")},
                     {QStringLiteral("URGENTE"), urgente}});
    }
    // A service of the patient: cycle, date (null: to perform), price, quantity.
    void servizio(const QString& paziente, int ciclo, const QVariant& data, double prezzo,
                  double quantita = 1, const char* prestazione = "VIS", const QVariant& dente = {})
    {
        // The row gets no mother, visit or quote: those NULLs tell the services written here from
        // the ones an acceptance creates.
        a.inserisci(QStringLiteral("G_ESEGUITO"),
                    {{QStringLiteral("ID"), ++servizi_},
                     {QStringLiteral("CODICEPAZIENTE"), paziente},
                     {QStringLiteral("CICLODICURA"), ciclo},
                     {QStringLiteral("DATAPRESTAZIONE"), data},
                     {QStringLiteral("CODICEPRESTAZIONE"), QLatin1String(prestazione)},
                     {QStringLiteral("DENTE"), dente},
                     {QStringLiteral("PREZZOPRESTAZIONE"), prezzo},
                     {QStringLiteral("QUANTITA"), quantita}});
    }
    void rata(const QString& paziente, int ciclo, double pagato)
    {
        a.inserisci(QStringLiteral("G_RATE"), {{QStringLiteral("ID"), ++rate_},
                                               {QStringLiteral("CODICECLIENTE"), paziente},
                                               {QStringLiteral("CICLODICURA"), ciclo},
                                               {QStringLiteral("PAGATO"), pagato}});
    }
    // Runs the acceptance as the first operator. Refusals must leave the message empty too; the
    // check is an EXPECT, so the outcome still reaches the caller's own comparison.
    EsitoAccettazione accetta(qint64 id, bool soloUrgenti = false)
    {
        QString messaggio;
        const EsitoAccettazione e =
            AccettaPreventivo(a.ctx(), PreFatt(), QString::number(id), soloUrgenti, messaggio);
        EXPECT_TRUE(messaggio.isEmpty()) << messaggio.toStdString();
        return e;
    }
    // The patient's services to perform: service, tooth, quantity, price, cycle, visit.
    QStringList daEseguire(const QString& paziente)
    {
        // Each row comes back as one string, fields joined by '|' and NULL shown as '-'. Rows
        // without a quote sort first, then the quote's rows by ID, which fixes the order of the
        // expected lists.
        return a.righe(QStringLiteral("SELECT CODICEPRESTAZIONE, DENTE, QUANTITA, "
                                      "PREZZOPRESTAZIONE, CICLODICURA, NRSEDUTA FROM G_ESEGUITO "
                                      "WHERE CODICEPAZIENTE='%1' AND DATAPRESTAZIONE IS NULL "
                                      "ORDER BY CODICEPREVENTIVO NULLS FIRST, ID")
                           .arg(paziente));
    }

    test::ArchivioDocumenti a;
    int numero_ = 0;
    qint64 servizi_ = 500;
    qint64 rate_ = 500;
};

// New services join the latest cycle or open the next. The next one opens when the latest is worth
// something and either it has performed services and is fully paid, or a service was performed
// today. A patient without services starts from 1.
TEST_F(AccettazioneTest, TheCycleFollowsTheLatestCyclesWorthPaymentsAndToday)
{
    const QDate ieri = test::Oggi().addDays(-1);
    struct Caso
    {
        const char* nome;
        std::function<void(const QString&)> storia;
        int ciclo;
    };
    const Caso casi[] = {
        {"no services yet", [](const QString&) {}, 1},
        {"latest cycle performed and paid to the cent",
         [&](const QString& p) {
             // Cycle 1 is unpaid but no longer counts. Cycle 2 is worth 3 x 33.33 = 99.99 and
             // receives 49.99 + 50 = 99.99, so the quote opens cycle 3.
             servizio(p, 1, ieri.addDays(-30), 10);
             servizio(p, 2, ieri, 33.33, 3);
             rata(p, 2, 49.99);
             rata(p, 2, 50);
         },
         3},
        {"latest cycle one cent short",
         [&](const QString& p) {
             // Worth 99.99 against 99.98 paid: a tolerance of one cent in the comparison would
             // wrongly open cycle 3.
             servizio(p, 2, ieri, 33.33, 3);
             rata(p, 2, 99.98);
         },
         2},
        {"unpaid, with a service performed today",
         [&](const QString& p) {
             servizio(p, 2, ieri, 100);
             servizio(p, 2, test::Oggi(), 20);
         },
         3},
        {"unpaid, nothing today", [&](const QString& p) { servizio(p, 2, ieri, 100); }, 2},
        {"latest cycle worth nothing, even with a service today",
         [&](const QString& p) { servizio(p, 4, test::Oggi(), 0); }, 4},
        {"paid up but nothing performed yet",
         [&](const QString& p) {
             // A null date makes the service a waiting one: 80 paid out of 80 does not close a
             // cycle where nothing was performed.
             servizio(p, 2, QVariant(QMetaType(QMetaType::QDate)), 80);
             rata(p, 2, 80);
         },
         2},
    };
    int n = 0;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // A patient for each case, because all the histories stay in the same archive.
        const QString paziente = QStringLiteral("PAZ%1").arg(++n);
        c.storia(paziente);
        const qint64 id = preventivo(paziente);
        // IGO matches no waiting service of these histories, so it becomes a new row naming the
        // quote. Growing an old row would leave the query below nothing to find.
        linea(id, 1, "IGO", {}, 70);
        ASSERT_EQ(accetta(id), EsitoAccettazione::Accettato);
        EXPECT_EQ(a.conta(QStringLiteral("SELECT CICLODICURA FROM G_ESEGUITO WHERE "
                                         "CODICEPREVENTIVO=%1")
                              .arg(id)),
                  c.ciclo);
    }
}

TEST_F(AccettazioneTest, AWaitingServiceOnTheSameToothGrowsByOneAndOthersAreNewFirstVisits)
{
    const QVariant senzaData(QMetaType(QMetaType::QDate));
    servizio("ROSSI", 1, senzaData, 250, 1, "DEV", "36");
    servizio("ROSSI", 1, senzaData, 70, 2, "IGO");
    // Another patient's row without a mother stays as it is.
    servizio("BIANCHI", 1, senzaData, 90, 1, "OTT");
    const qint64 id = preventivo("ROSSI");
    // The waiting DEV on tooth 36 goes from 1 to 2 and keeps its price of 250: the line's quantity
    // 3 and price 260 do not count, and the next line adds nothing more.
    linea(id, 1, "DEV", "36", 260, 3);
    linea(id, 2, "DEV", "36", 260, 1); // the same service and tooth again: still one more
    linea(id, 3, "DEV", "37", 240, 1);
    linea(id, 4, "IGO", {}, 75, 1); // both without tooth: they match
    // No OTT waits for this patient, so the new row keeps the line's full quantity. The waiting
    // OTT of BIANCHI must not be taken for a match.
    linea(id, 5, "OTT", "11", 90, 2);
    linea(id, 6, "OTT", "11", 95, 1);  // another price: a row of its own
    linea(id, 7, "EST", "48", 120, 1); // not in the professional's price list

    ASSERT_EQ(accetta(id), EsitoAccettazione::Accettato);
    // The grown rows come first and still have no visit; IGO went from 2 to 3 at its old price.
    // EST is absent, yet the quote is accepted because other lines could be taken.
    EXPECT_EQ(daEseguire("ROSSI"), QStringList({"DEV|36|2.00|250.00|1|-", "IGO|-|3.00|70.00|1|-",
                                                "DEV|37|1.00|240.00|1|1", "OTT|11|2.00|90.00|1|1",
                                                "OTT|11|1.00|95.00|1|1"}));
    EXPECT_EQ(
        a.leggi(QStringLiteral("SELECT PREFATT.STATODOCUMENTO FROM PREFATT WHERE ID=%1").arg(id)),
        "ACCETTATO");
    // Each new row is its own first visit and names the quote; nothing else was touched.
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM G_ESEGUITO WHERE CODICEPREVENTIVO=%1 "
                                     "AND IDMADRE=ID AND NRSEDUTA=1 AND OPERATORECREAZIONE=1")
                          .arg(id)),
              3);
    // These are the three rows written by servizio: growing one does not give it a mother.
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM G_ESEGUITO WHERE IDMADRE IS NULL"), 3);
}

// With nothing waiting, lines of equal service, tooth and price become one row with their
// quantities summed, while a different tooth or price makes another row. This differs from a
// waiting service, which grows by one only.
TEST_F(AccettazioneTest, TheNewServicesAreWorthWhatTheQuoteAsksToTheCent)
{
    struct Linea
    {
        const char* prestazione;
        QVariant dente;
        double prezzo;
        double quantita;
    };
    struct Caso
    {
        const char* nome;
        QList<Linea> linee;
        QStringList righe; // service, tooth, quantity, price of the new rows
        const char* totale;
    };
    const Caso casi[] = {
        {"one tooth at two prices",
         {{"OTT", "36", 90, 1}, {"OTT", "36", 50, 1}},
         {"OTT|36|1.00|90.00", "OTT|36|1.00|50.00"},
         "140.00"},
        {"the same price adds up its quantities",
         {{"OTT", "11", 90, 2}, {"DEV", "11", 40, 1}, {"OTT", "11", 90, 1}},
         {"OTT|11|3.00|90.00", "DEV|11|1.00|40.00"},
         "310.00"},
        {"without tooth at two prices",
         {{"IGO", {}, 33.33, 3}, {"IGO", {}, 33.34, 1}},
         {"IGO|-|3.00|33.33", "IGO|-|1.00|33.34"},
         "133.33"},
        {"another tooth is another row",
         {{"DEV", "36", 250, 1}, {"DEV", "37", 250, 1}},
         {"DEV|36|1.00|250.00", "DEV|37|1.00|250.00"},
         "500.00"},
    };
    int n = 0;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const QString paziente = QStringLiteral("P%1").arg(++n);
        const qint64 id = preventivo(paziente);
        int riga = 0;
        for (const Linea& l : c.linee)
            linea(id, ++riga, l.prestazione, l.dente, l.prezzo, l.quantita);
        ASSERT_EQ(accetta(id), EsitoAccettazione::Accettato);
        // New rows follow the first line of each group: OTT on tooth 11 precedes DEV although a
        // later line still adds to it, 2 + 1 = 3.
        EXPECT_EQ(a.righe(QStringLiteral("SELECT CODICEPRESTAZIONE, DENTE, QUANTITA, "
                                         "PREZZOPRESTAZIONE FROM G_ESEGUITO WHERE "
                                         "CODICEPREVENTIVO=%1 ORDER BY ID")
                              .arg(id)),
                  c.righe);
        // The cast gives text with two decimals, so the match is exact. 3 x 33.33 + 33.34 =
        // 133.33, while a single row of 4 at 33.33 would give 133.32.
        EXPECT_EQ(
            a.leggi(QStringLiteral("SELECT CAST(SUM(PREZZOPRESTAZIONE*QUANTITA) AS "
                                   "NUMERIC(15,2)) FROM G_ESEGUITO WHERE CODICEPREVENTIVO=%1")
                        .arg(id)),
            c.totale);
    }
}

TEST_F(AccettazioneTest, NothingIsWrittenForAQuoteThatCannotBeAccepted)
{
    // The line is in the price list but not urgent, so asking for the urgent lines alone leaves
    // nothing to accept.
    const qint64 senzaUrgenti = preventivo("VERDI");
    linea(senzaUrgenti, 1, "DEV", "36", 250);
    const qint64 fuoriListino = preventivo("VERDI");
    // Urgent but outside the price list, and tried without the urgent filter: the price list alone
    // explains the outcome.
    linea(fuoriListino, 1, "EST", "36", 120, 1, 1);
    const qint64 rifiutato = preventivo("VERDI", "RIFIUTATO");
    linea(rifiutato, 1, "DEV", "36", 250);
    const qint64 accettato = preventivo("VERDI", "ACCETTATO");
    linea(accettato, 1, "DEV", "36", 250);
    struct Caso
    {
        qint64 id;
        bool soloUrgenti;
        EsitoAccettazione esito;
    };
    const Caso casi[] = {{senzaUrgenti, true, EsitoAccettazione::SenzaDati},
                         {fuoriListino, false, EsitoAccettazione::SenzaDati},
                         {rifiutato, false, EsitoAccettazione::Rifiutato},
                         {accettato, false, EsitoAccettazione::GiaAccettato},
                         {99999, false, EsitoAccettazione::Cancellato}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(accetta(c.id, c.soloUrgenti), c.esito);
    }
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM G_ESEGUITO"), 0);
    // The two are the statuses given at the start; the quotes that end in SenzaDati keep their
    // NULL.
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM PREFATT WHERE STATODOCUMENTO IS NOT NULL"), 2);
}

TEST_F(AccettazioneTest, OnlyTheUrgentLinesWhenAskedSo)
{
    const qint64 id = preventivo("NERI");
    linea(id, 1, "DEV", "36", 250, 1, 1);
    linea(id, 2, "IGO", {}, 70, 1, 0);
    // Leaving the IGO line behind does not make the acceptance partial: the quote counts as
    // accepted all the same.
    ASSERT_EQ(accetta(id, true), EsitoAccettazione::Accettato);
    EXPECT_EQ(daEseguire("NERI"), QStringList({"DEV|36|1.00|250.00|1|1"}));
}

TEST_F(AccettazioneTest, AQuoteIsAcceptedOnceWhoeverTriesAndWhenever)
{
    a.archivi.apri(2);
    const qint64 id = preventivo("GIALLI");
    linea(id, 1, "DEV", "36", 250);
    const QString chiave = QString::number(id);

    // Another operator holding the quote stops the acceptance before anything is written.
    ASSERT_TRUE(a.archivi.b.dm->CheckLockPreFatt(chiave, true));
    EXPECT_EQ(accetta(id), EsitoAccettazione::Occupato);
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM G_ESEGUITO"), 0);
    // With this lock still held the first operator could only get Occupato again, and the race
    // below would prove nothing.
    a.archivi.b.dm->CheckLockPreFatt(chiave, false);

    // Two operators at once: one acceptance, one set of services.
    EsitoAccettazione esiti[2];
    // Holds each thread until the other arrives, so that the two acceptances overlap as much as
    // possible.
    std::barrier via(2);
    // Each thread has its own context, message and result; the key is shared but only read. The
    // results are read after both joins, so they need no lock.
    const auto prova = [&](core::TTabXForm& ctx, EsitoAccettazione& esito) {
        QString messaggio;
        via.arrive_and_wait();
        esito = AccettaPreventivo(ctx, PreFatt(), chiave, false, messaggio);
    };
    std::thread ta(prova, std::ref(a.ctx()), std::ref(esiti[0]));
    std::thread tb(prova, std::ref(*a.archivi.b.ctx), std::ref(esiti[1]));
    ta.join();
    tb.join();
    // Which operator wins is left open, and so is the loser's outcome: Occupato while the winner
    // holds the quote, GiaAccettato once it has finished.
    EXPECT_EQ(std::count(std::begin(esiti), std::end(esiti), EsitoAccettazione::Accettato), 1);
    for (EsitoAccettazione e : esiti)
        EXPECT_TRUE(e == EsitoAccettazione::Accettato || e == EsitoAccettazione::GiaAccettato ||
                    e == EsitoAccettazione::Occupato);
    EXPECT_EQ(daEseguire("GIALLI"), QStringList({"DEV|36|1.00|250.00|1|1"}));

    // And again later.
    EXPECT_EQ(accetta(id), EsitoAccettazione::GiaAccettato);
    // A repeated acceptance would find DEV on tooth 36 waiting and raise it to 2.00; the quantity
    // of 1.00 shows that it did not.
    EXPECT_EQ(daEseguire("GIALLI"), QStringList({"DEV|36|1.00|250.00|1|1"}));
}

} // namespace
