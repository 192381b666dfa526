// The codes proposed for a new row, over an archive of 100,000 clients and 100,000 medical
// reports against one of 1,000 of each:
// - the client register's "Nuovo" (and the copy of a client from the other company): the code
//   the business data module proposes, the highest code read as a number plus one;
// - "&Genera referto" on an invoice of the demo: the report written under the next code.
// Each side is a whole demo installation in its own base folder, with the call of its operator
// made once; the filled archives are made once and kept under the build folder. The sides
// alternate round after round, each going first in turn, and the figures are the medians of
// the rounds' ratios. A round whose code is not the one the archive's highest code gives, or
// in which a message box appeared, is an error, not a figure.
#include "installazione_demo.h"
#include "misure.h"

#include "core/datamodules/chiamata.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_prompts.h"
#include "reports/dati_referti.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using bench::Errore;
using bench::Mediana;
using bench::Serie;

constexpr int kRounds = 15;
// One proposal is a millisecond or less: each round times this many.
constexpr int kProposte = 20;
// Reports written in each round of each side.
constexpr int kReferti = 5;

// The demo's clients and reports, and new ones after them up to `righe` each, in one statement
// for each table: the clients' codes of seven digits as the register makes them, the reports
// numbered on from the demo's, each of a client.
void Riempi(db::Database& a, int righe)
{
    bench::RiempiClienti(a, righe);
    a.executeImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER; BEGIN "
                       "SELECT MAX(CODICE) FROM REFERTI INTO :I; "
                       "WHILE (I < %1) DO BEGIN I = I + 1; "
                       "INSERT INTO REFERTI (CODICE, DATA, CODICEPAZIENTE, CODICEPROFESSIONISTA, "
                       "PRESTAZIONE, TESTO) VALUES (:I, DATEADD(DAY, -MOD(:I, 3000), "
                       "CURRENT_DATE), LPAD(1 + MOD(:I, %1), 7, '0'), '0002', 'Visita', "
                       "'Referto ' || :I); END END")
            .arg(righe));
    bench::AggiornaStatistiche(a, {QStringLiteral("CLIENTI"), QStringLiteral("REFERTI")});
}

QString Valore(db::Database& d, const QString& sql)
{
    db::Transaction t(d, db::TransactionOptions::readOnly());
    db::Query q(d, t);
    q.setSql(sql);
    q.open();
    const QString v = q.eof() ? QString() : q.field(0).asString();
    q.close();
    t.commit();
    return v;
}

struct Installazione : bench::InstallazioneDemo
{
    explicit Installazione(int righe)
    {
        ArchivioDittaDaCache(QStringLiteral(VELMO_BENCH_CACHE "/codici_%1_%2.fdb")
                                 .arg(righe)
                                 .arg(bench::FormaSchema(QStringLiteral(VELMO_SCHEMA_DIR))),
                             QStringLiteral("REFERTI"),
                             [righe](db::Database& a) { Riempi(a, righe); });
        chiamata = core::TChiamata::Avvia(1, qApp);
        if (!chiamata)
            return;
        db::Database& d = chiamata->Contesto()->IBDatabase1;
        clienti = Valore(d, QStringLiteral("SELECT COUNT(*) FROM CLIENTI")).toInt();
        referti = Valore(d, QStringLiteral("SELECT COUNT(*) FROM REFERTI")).toInt();
        fattura = Valore(d, QStringLiteral("SELECT MIN(ID) FROM FATTURE"));
        atteso = QStringLiteral("%1").arg(clienti + 1, 7, 10, QLatin1Char('0'));
        dm = std::make_unique<core::TUsoDataModuleKestrumF>(chiamata->CellaContesto());
    }
    ~Installazione()
    {
        dm.reset();
        chiamata.reset();
    }

    // The new client's code, `kProposte` times; false when one is not the expected code.
    double NuovoCliente(bool& giusto)
    {
        Attiva();
        QElapsedTimer t;
        t.start();
        giusto = true;
        for (int k = 0; k < kProposte; ++k) {
            QString codice;
            dm->DataModule()->NuovoCodiceCliente(codice);
            giusto = giusto && codice == atteso;
        }
        return t.nsecsElapsed() / 1e9;
    }

    // `kReferti` reports generated from the invoice; false when one does not take the code
    // after the highest.
    double GeneraReferti(bool& giusto)
    {
        Attiva();
        reports::TDatiReferti dati(*chiamata->Contesto());
        QElapsedTimer t;
        t.start();
        giusto = true;
        for (int k = 0; k < kReferti; ++k) {
            const QString codice = dati.GeneraDaDocumento(fattura, 0);
            giusto = giusto && codice == QString::number(++referti);
        }
        return t.nsecsElapsed() / 1e9;
    }

    std::unique_ptr<core::TChiamata> chiamata;
    std::unique_ptr<core::TUsoDataModuleKestrumF> dm;
    int clienti = 0, referti = 0;
    QString fattura, atteso;
};

} // namespace

int main(int argc, char** argv)
{
    bench::FinestreFuoriSchermo();
    QApplication app(argc, argv);
    ui::ScopedPrompts prompts;

    Installazione piccola(1000);
    Installazione grande(100000);
    if (!piccola.chiamata || !grande.chiamata)
        Errore(QStringLiteral("la chiamata non parte"));
    if (piccola.fattura.isEmpty() || grande.fattura.isEmpty())
        Errore(QStringLiteral("nessuna fattura da cui generare i referti"));
    Installazione* lati[2] = {&piccola, &grande};

    // A first proposal and report on each side: the archives' pages are ready.
    for (Installazione* i : lati) {
        bool giusto = false;
        i->NuovoCliente(giusto);
        if (!giusto)
            Errore(QStringLiteral("%1 clienti: codice proposto diverso da %2")
                       .arg(i->clienti)
                       .arg(i->atteso));
        i->GeneraReferti(giusto);
        if (!giusto)
            Errore(
                QStringLiteral("%1 referti: codice del referto non consecutivo").arg(i->referti));
    }
    if (!prompts->shown.isEmpty())
        Errore(QStringLiteral("messaggi: ") + prompts->texts().join(QLatin1Char('|')));

    Serie clienti, referti;
    for (int giro = 0; giro < kRounds; ++giro) {
        const bool grandePrima = giro % 2 == 1;
        double c[2], r[2];
        for (int k = 0; k < 2; ++k) {
            const int lato = (k == 0) == grandePrima ? 1 : 0;
            Installazione& i = *lati[lato];
            bool codiceGiusto = false, refertoGiusto = false;
            c[lato] = i.NuovoCliente(codiceGiusto);
            r[lato] = i.GeneraReferti(refertoGiusto);
            if (!codiceGiusto || !refertoGiusto || !prompts->shown.isEmpty())
                Errore(QStringLiteral("%1 clienti: codice %2, referti %3; messaggi: %4")
                           .arg(i.clienti)
                           .arg(codiceGiusto ? QStringLiteral("giusto")
                                             : QStringLiteral("diverso da ") + i.atteso)
                           .arg(refertoGiusto ? QStringLiteral("consecutivi")
                                              : QStringLiteral("non consecutivi"))
                           .arg(prompts->texts().join(QLatin1Char('|'))));
        }
        clienti.Aggiungi(c);
        referti.Aggiungi(r);
        std::printf("giro %d: nuovo cliente %.4f / %.4f s, referti %.4f / %.4f s\n", giro + 1,
                    c[1], c[0], r[1], r[0]);
    }
    std::printf("%d clienti e %d referti contro %d e %d; %d giri alternati, mediane\n",
                grande.clienti, grande.referti, piccola.clienti, piccola.referti, kRounds);
    clienti.Stampa("codice proposto a un nuovo cliente (\"Nuovo\"):");
    referti.Stampa("\"&Genera referto\" da una fattura:");
    return 0;
}
