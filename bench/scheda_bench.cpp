// A patient change on the services card with every panel the card fills reloaded, over an
// archive of 1,000,000 performed services against one of 1,000; each round moves the card from
// one patient to the other, both with 200 services in both archives. Each side is a whole demo
// installation in its own base folder with the card open on the patient; the reload runs on each
// side in turn (the order changing every round) and the figures are medians of the rounds. The
// filled main archives are made once by the generator below and kept under the build folder; later
// runs copy them. A round in which a message box appeared or the services grid did not show the
// new patient's 200 rows is an error, not a figure. The plans of the per-patient statements are
// printed last: each must go through an index.

#include "installazione_demo.h"
#include "misure.h"

#include "core/datamodules/chiamata.h"
#include "core/datasets/data_set.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_prompts.h"
#include "services/gest_pres_form.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::Mediana;

constexpr int kRounds = 21;
constexpr int kServiziPaziente = 200;
// The two patients the card moves between, round after round.
const QString kPazienti[2] = {QStringLiteral("0000001"), QStringLiteral("0000002")};

// The main archive filled up to `servizi` performed services: each patient's 200, the rest
// spread over 5,000 other patients at 200 each (or fewer), in one statement.
void Riempi(db::Database& a, int servizi)
{
    a.executeImmediate(QStringLiteral("DELETE FROM G_ESEGUITO"));
    a.executeImmediate(QStringLiteral("DELETE FROM G_RATE"));
    a.executeImmediate(
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE N INTEGER; BEGIN "
            "WHILE (I < %1) DO BEGIN N = GEN_ID(ID_G_ESEGUITO_COUNTER, 1); "
            "INSERT INTO G_ESEGUITO (ID, CODICEPAZIENTE, CICLODICURA, DATAPRESTAZIONE, "
            "CODICEPRESTAZIONE, NOMEPRESTAZIONE, DENTE, PREZZOPRESTAZIONE, QUANTITA, "
            "LIVELLOTARIFFA, CODICEDOTTORE, SEGNALAZ, IDMADRE, NRSEDUTA, VALUTA) VALUES (:N, "
            "IIF(:I < %2, '%3', IIF(:I < 2 * %2, '%4', 'B' || LPAD(MOD(:I, 5000), 6, '0'))), "
            "1 + MOD(:I, 4), "
            "IIF(MOD(:I, 10) = 0, NULL, DATEADD(DAY, -MOD(:I, 700), CURRENT_DATE)), "
            "IIF(MOD(:I, 3) = 0, 'VIS', 'OTT'), 'Servizio ' || :I, 11 + MOD(:I, 8), 50, 1, 'B', "
            "'01', 0, :N, 1, 1); I = I + 1; END END")
            .arg(servizi)
            .arg(kServiziPaziente)
            .arg(kPazienti[0], kPazienti[1]));
}

// One demo installation whose main archive holds `servizi` services: made as the host makes it
// on first use, with the main archive taken from the cache (made there the first time).
struct Installazione : bench::InstallazioneDemo
{
    explicit Installazione(int servizi)
    {
        ArchivioDittaDaCache(QStringLiteral(VELMO_BENCH_CACHE "/scheda_due_%1_%2.fdb")
                                 .arg(servizi)
                                 .arg(bench::FormaSchema(QStringLiteral(VELMO_SCHEMA_DIR))),
                             QStringLiteral("G_ESEGUITO"),
                             [servizi](db::Database& a) { Riempi(a, servizi); });
        chiamata = core::TChiamata::Avvia(1, qApp);
        if (!chiamata)
            return;
        scheda = std::make_unique<services::TGestPresForm>(nullptr, chiamata->CellaDataModule());
        scheda->show();
        scheda->PosizionaCliente(kPazienti[0]);
        scheda->Principale_Clienti_CodiceTimerTimer();
    }
    ~Installazione()
    {
        scheda.reset();
        chiamata.reset();
    }

    int Servizi() const
    {
        db::Transaction t(chiamata->Contesto()->IBDatabase1, db::TransactionOptions::readOnly());
        db::Query q(chiamata->Contesto()->IBDatabase1, t);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM G_ESEGUITO"));
        q.open();
        return q.field(0).asInt();
    }

    // The list moved to the other patient, then his panels loaded, as 200 ms after a move in
    // the list; only the loading is timed. False when the list did not reach him.
    bool CambiaPaziente(double& secondi)
    {
        paziente = 1 - paziente;
        if (!scheda->PosizionaCliente(kPazienti[paziente]))
            return false;
        QElapsedTimer t;
        t.start();
        scheda->Principale_Clienti_CodiceTimerTimer();
        core::TDataSetQuery* q = scheda->Principale_Eseguito_Query;
        q->LeggiTutte();
        secondi = t.nsecsElapsed() / 1e9;
        righe = q->NumeroRighe();
        return scheda->CodiceClienteCorrente() == kPazienti[paziente];
    }

    // The per-patient statements and their plans.
    void Piani() const
    {
        db::Database& d = chiamata->Contesto()->IBDatabase1;
        db::Transaction t(d, db::TransactionOptions::readOnly());
        const QStringList righeGriglia = scheda->Principale_Eseguito_Query->SQL;
        const QStringList statements[] = {
            righeGriglia,
            scheda->Principale_Agenda_Query->SQL,
            scheda->Principale_Richiami_Query->SQL,
            scheda->Principale_Rate_Query->SQL,
            {QStringLiteral("SELECT (SELECT COALESCE(SUM(PREZZOPRESTAZIONE*QUANTITA),0) FROM "
                            "G_ESEGUITO WHERE CODICEPAZIENTE=:PAZIENTE AND DATAPRESTAZIONE IS "
                            "NOT NULL), (SELECT SUM(COALESCE(PAGATO,0)) FROM G_RATE WHERE "
                            "CODICECLIENTE=:PAZIENTE) FROM RDB$DATABASE")},
            {QStringLiteral("SELECT G_ESEGUITO.DENTE, (SELECT FIRST 1 P.SIMBOLO FROM PRESTSTD P "
                            "WHERE P.CODICEPRESTAZIONE=G_ESEGUITO.CODICEPRESTAZIONE) FROM "
                            "G_ESEGUITO WHERE G_ESEGUITO.CODICEPAZIENTE=:PAZIENTE")},
            {QStringLiteral("SELECT FIRST 1 1 FROM G_ESEGUITO WHERE CODICEPAZIENTE=:PAZIENTE "
                            "AND DATAPRESTAZIONE IS NULL")},
            {QStringLiteral("SELECT * FROM CLIENTI WHERE CODICE=:PAZIENTE")},
            {QStringLiteral("SELECT MAX(CICLODICURA) FROM G_ESEGUITO WHERE "
                            "CODICEPAZIENTE=:PAZIENTE")},
        };
        for (const QStringList& s : statements) {
            db::Query q(d, t);
            q.setSql(s);
            q.prepare();
            std::printf("  %s\n", qPrintable(q.plan().simplified()));
        }
    }

    std::unique_ptr<core::TChiamata> chiamata;
    std::unique_ptr<services::TGestPresForm> scheda;
    int righe = 0;
    int paziente = 0; // the one the card stands on
};

} // namespace

int main(int argc, char** argv)
{
    bench::FinestreFuoriSchermo();
    QApplication app(argc, argv);
    // Every box the card would show is recorded: one is an error of the run.
    ui::ScopedPrompts prompts;

    Installazione piccola(1000);
    Installazione grande(1000000);
    if (!piccola.scheda || !grande.scheda) {
        std::fprintf(stderr, "ERRORE: la scheda non si è aperta\n");
        return 1;
    }
    const int servizi[2] = {piccola.Servizi(), grande.Servizi()};
    prompts->clear();

    std::vector<double> rapporti, tempi[2];
    for (int giro = 0; giro < kRounds; ++giro) {
        const bool grandePrima = giro % 2 == 1;
        double s[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const int lato = (k == 0) == grandePrima ? 1 : 0;
            Installazione& i = lato ? grande : piccola;
            const bool giunto = i.CambiaPaziente(s[lato]);
            if (!giunto || i.righe != kServiziPaziente || !prompts->shown.isEmpty()) {
                std::fprintf(
                    stderr, "ERRORE: paziente %s%s, %d righe invece di %d; messaggi: %s\n",
                    qPrintable(kPazienti[i.paziente]), giunto ? "" : " non raggiunto", i.righe,
                    kServiziPaziente, qPrintable(prompts->texts().join(QLatin1Char('|'))));
                return 1;
            }
        }
        rapporti.push_back(s[1] / s[0]);
        tempi[0].push_back(s[0]);
        tempi[1].push_back(s[1]);
        std::printf("giro %d: %.4f s / %.4f s\n", giro + 1, s[1], s[0]);
    }
    std::printf("piani delle istruzioni per paziente (1.000.000 prestazioni):\n");
    grande.Piani();
    const double r = Mediana(rapporti);
    std::printf("%d prestazioni contro %d, %d giri alternati, mediane\n", servizi[1], servizi[0],
                kRounds);
    std::printf("  cambio di paziente, ogni pannello ricaricato:  %.3f (%.4f s / %.4f s)   "
                "obiettivo <= 1.3  "
                "%s\n",
                r, Mediana(tempi[1]), Mediana(tempi[0]), r <= 1.3 ? "raggiunto" : "NON raggiunto");
    return 0;
}
