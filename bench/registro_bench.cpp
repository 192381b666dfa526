// The client register opened on the client halfway down its list, over an archive of 100,000
// clients against the demo archive of 3: the time from the window's making until it stands on
// him. Each side is a whole demo installation in its own base folder, with the call of its
// operator made once; the sides alternate round after round and the figure is the median of
// the rounds' ratios. A round in which a message box appeared, the register did not stand on
// the client or read the clients above him is an error, not a figure.
#include "installazione_demo.h"
#include "misure.h"

#include "clients/clienti/clienti_form.h"
#include "core/datamodules/chiamata.h"
#include "core/datasets/data_set.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_prompts.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::Mediana;

constexpr int kClienti = 100000;
constexpr int kRounds = 15;

struct Installazione : bench::InstallazioneDemo
{
    explicit Installazione(int clienti)
    {
        if (clienti > 0)
            ArchivioDittaDaCache(QStringLiteral(VELMO_BENCH_CACHE "/registro_%1_%2.fdb")
                                     .arg(clienti)
                                     .arg(bench::FormaSchema(QStringLiteral(VELMO_SCHEMA_DIR))),
                                 QStringLiteral("CLIENTI"),
                                 [clienti](db::Database& a) { bench::RiempiClienti(a, clienti); });
        db::Database a;
        a.setName(stato.archivioDitta);
        a.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        // The client halfway down the register's list (its order is the code's).
        db::Transaction t(a, db::TransactionOptions::readOnly());
        db::Query q(a, t);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM CLIENTI"));
        q.open();
        totale = q.field(0).asInt();
        q.close();
        q.setSql(QStringLiteral("SELECT CODICE FROM CLIENTI ORDER BY CODICE ROWS :N TO :N"));
        q.setInt(QStringLiteral("N"), totale / 2 + 1);
        q.open();
        codice = q.field(0).asString();
        q.close();
        t.commit();
        chiamata = core::TChiamata::Avvia(1, qApp);
    }

    // The register made, shown and set on the client; the seconds it took, and the rows it read
    // (negative when it does not stand on him).
    double Apri(int& righe)
    {
        Attiva();
        QElapsedTimer t;
        t.start();
        std::unique_ptr<clients::TClientiForm> f(
            clients::TClientiForm::CreaConParametri(nullptr, chiamata->CellaContesto()));
        f->show();
        const bool su = f->SettaPerConsultazione(codice) && f->ChiaveGriglia() == codice;
        const double s = t.nsecsElapsed() / 1e9;
        righe = su ? f->QueryPrincipale()->NumeroRighe() : -1;
        f->close();
        f.reset();
        QCoreApplication::processEvents();
        return s;
    }

    std::unique_ptr<core::TChiamata> chiamata;
    QString codice;
    int totale = 0;
};

} // namespace

int main(int argc, char** argv)
{
    bench::FinestreFuoriSchermo();
    QApplication app(argc, argv);
    ui::ScopedPrompts prompts;

    Installazione piccola(0);
    Installazione grande(kClienti);
    if (!piccola.chiamata || !grande.chiamata) {
        std::fprintf(stderr, "ERRORE: la chiamata non parte\n");
        return 1;
    }
    // A first opening of each: fonts, styles and the archives' pages are ready.
    for (Installazione* i : {&piccola, &grande}) {
        int righe = 0;
        i->Apri(righe);
    }
    prompts->clear();

    std::vector<double> rapporti, tempi[2];
    for (int giro = 0; giro < kRounds; ++giro) {
        const bool grandePrima = giro % 2 == 1;
        double s[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const int lato = (k == 0) == grandePrima ? 1 : 0;
            Installazione& i = lato ? grande : piccola;
            int righe = 0;
            s[lato] = i.Apri(righe);
            // Standing on him; among 100,000, without having read the half above him.
            if (righe < 0 || (lato == 1 && righe >= i.totale / 2) || !prompts->shown.isEmpty()) {
                std::fprintf(stderr, "ERRORE: %d clienti: righe lette %d (%s), messaggi: %s\n",
                             i.totale, righe, righe < 0 ? "non sta sul cliente" : "troppe",
                             qPrintable(prompts->texts().join(QLatin1Char('|'))));
                return 1;
            }
        }
        rapporti.push_back(s[1] / s[0]);
        tempi[0].push_back(s[0]);
        tempi[1].push_back(s[1]);
        std::printf("giro %d: %.4f s / %.4f s\n", giro + 1, s[1], s[0]);
    }
    const double r = Mediana(rapporti);
    std::printf("%d clienti contro %d, %d giri alternati, mediane\n", grande.totale,
                piccola.totale, kRounds);
    std::printf("  anagrafica clienti aperta sul cliente a metà elenco:  %.3f (%.4f s / %.4f s)   "
                "obiettivo <= 1.3  %s\n",
                r, Mediana(tempi[1]), Mediana(tempi[0]), r <= 1.3 ? "raggiunto" : "NON raggiunto");
    return 0;
}
