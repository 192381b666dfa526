// The windows a clinic opens every day, over an archive in which every table that refers to a
// client holds 100,000 rows (quotes, the documents of the other four series, performed
// services, instalments, diary slots, therapy plans, reports and recalls, and 100,000 clients)
// against one of 100 such rows (1,000 recalls and 1,000 clients):
// - "Preventivi" from the services card standing on ROSSI MARIO (his demo quotes on both sides):
//   from the click until the quotes grid is first painted, showing his quotes and no other;
// - the check the client register makes before deleting a client, on a client nothing refers
//   to (every table that may refer to a client is asked, and every one of them has grown);
// - the invoices list (the first series) until its grid is first painted;
// - the recalls window as the host opens it on every patient, from its data module until its
//   grid is first painted.
// Each side is a whole demo installation in its own base folder, with the call of its operator
// made once; the filled archives are made once and kept under the build folder. The sides
// alternate round after round, each going first in turn, and the figures are the medians of
// the rounds' ratios. A round in which a message box appeared, a window showed other than the
// rows expected, or the two sides' lists differed on their first screen, is an error, not a
// figure.
#include "installazione_demo.h"
#include "misure.h"

#include "clients/clienti/dati_clienti.h"
#include "core/datamodules/chiamata.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/grid/qor_grid.h"
#include "documents/windows/fatture_form.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_prompts.h"
#include "recalls/richiami/richiami_form.h"
#include "services/gest_pres_form.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using bench::Errore;
using bench::Mediana;
using bench::Serie;

constexpr int kRounds = 21;
// The client the card stands on, with his quotes of the demo on both sides.
const QString kRossi = QStringLiteral("0000001");
// A client nothing refers to: the deletion check asks every table.
const QString kSenzaDocumenti = QStringLiteral("0999999");
// The deletion check is a few milliseconds: each round times it this many times.
constexpr int kVerifiche = 20;

// The main archive filled up to `documenti` rows in every table that refers to a client
// (documents of the five series, performed services, instalments, diary slots, therapy plans,
// reports) and `richiami` recalls, all of as many further clients (1,000 at least), each of
// whom is the holder and the linked person of another; and the client nothing refers to. In
// one statement for each table; the index statistics then brought up to date, as a restored
// archive has them. The rows after the first `kPrimeRighe` are dated before every one of them
// and of the demo: the lists open on the same newest rows on both sides.
constexpr int kPrimeRighe = 100;

void Riempi(db::Database& a, int documenti, int richiami)
{
    const int clienti = std::max(1000, documenti);
    const QString cliente = QStringLiteral("'B' || LPAD(1 + MOD(:I, %1), 6, '0')").arg(clienti);
    // A date among the newest for the first rows, and older than all of them afterwards.
    const QString data =
        QStringLiteral("DATEADD(DAY, IIF(:I <= %1, -MOD(:I, %1), -%1 - 1 - MOD(:I, 2000)), "
                       "CURRENT_DATE)")
            .arg(kPrimeRighe);
    a.executeImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
                       "WHILE (I < %1) DO BEGIN I = I + 1; "
                       "INSERT INTO CLIENTI (CODICE, RAGSOC, COGNOME, NOME, CITTA, PROVINCIA, "
                       "INTESTATARIO, PERSONACOLLEGATA) "
                       "VALUES ('B' || LPAD(:I, 6, '0'), 'PAZIENTE ' || :I, 'PAZIENTE', "
                       "'NUMERO ' || :I, 'ROMA', 'RM', %2, %2); END "
                       "INSERT INTO CLIENTI (CODICE, RAGSOC, COGNOME, NOME, CITTA, PROVINCIA) "
                       "VALUES ('%3', 'SENZA DOCUMENTI', 'SENZA', 'DOCUMENTI', 'ROMA', 'RM'); END")
            .arg(clienti)
            .arg(cliente, kSenzaDocumenti));
    // Each statement counts the rows there are and adds the missing ones after them.
    const auto riempi = [&a](const QString& tabella, int fino, const QString& riga) {
        a.executeImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER; BEGIN "
                                          "SELECT COUNT(*) FROM %1 INTO :I; "
                                          "WHILE (I < %2) DO BEGIN I = I + 1; %3; END END")
                               .arg(tabella)
                               .arg(fino)
                               .arg(riga));
    };
    for (const char* testata : {"PREFATT", "FATTURE", "FATTUR2", "FATTUR3", "FTPROF"})
        riempi(QLatin1String(testata), documenti,
               QStringLiteral(
                   "INSERT INTO %1 (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, "
                   "CODICEPROFESSIONISTA, CODICEPRESTAZIONE, TIPOFATT, TIPOIVA, TOTALEIMPORTI, "
                   "TOTALEFATTURA, FLAG2, FLAG3, PUNTEGGIO, OP1, PAGAMENTO, BOLLOVIRTUALE) "
                   "VALUES (GEN_ID(ID%1COUNTER, 1), %2, LPAD(:I, 5, '0') || 'B', %3, '0001', "
                   "'VIS', 'STD UNO', 0, 60, 60, 0, 0, 0, 1, 0, 0)")
                   .arg(QLatin1String(testata), data, cliente));
    riempi(QStringLiteral("G_ESEGUITO"), documenti,
           QStringLiteral("INSERT INTO G_ESEGUITO (ID, CODICEPAZIENTE, CICLODICURA, "
                          "DATAPRESTAZIONE, CODICEPRESTAZIONE, PREZZOPRESTAZIONE, QUANTITA) "
                          "VALUES (GEN_ID(ID_G_ESEGUITO_COUNTER, 1), %1, 1, %2, 'VIS', 60, 1)")
               .arg(cliente, data));
    riempi(QStringLiteral("G_RATE"), documenti,
           QStringLiteral("INSERT INTO G_RATE (ID, CODICECLIENTE, INTESTATARIO, DATARATA, "
                          "NUMERORATA, PIANOPAGAMENTO, PAGATO) VALUES (GEN_ID(ID_G_RATE_COUNTER, "
                          "1), %1, %1, %2, 1, 60, 0)")
               .arg(cliente, data));
    riempi(QStringLiteral("AGERIG"), documenti,
           QStringLiteral("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, CODICECLIENTE) "
                          "VALUES (1000000 + :I, '09:00', 'S1', %1, %2)")
               .arg(data, cliente));
    riempi(QStringLiteral("TERAPIE"), documenti,
           QStringLiteral("INSERT INTO TERAPIE (ID, DATA, NUMERO, TITOLO, CLIENTE, STATUS) "
                          "VALUES (GEN_ID(IDTERAPIECOUNTER, 1), %1, 'B' || LPAD(:I, 6, '0'), "
                          "'Piano', %2, 1)")
               .arg(data, cliente));
    riempi(QStringLiteral("REFERTI"), documenti,
           QStringLiteral("INSERT INTO REFERTI (CODICE, DATA, CODICEPAZIENTE, TESTO) VALUES "
                          "(1000000 + :I, %1, %2, 'Referto')")
               .arg(data, cliente));
    riempi(QStringLiteral("RICHIAMI"), richiami,
           QStringLiteral(
               "INSERT INTO RICHIAMI (ID, DATACREAZIONE, DATARICHIAMO, TIPOINVIO, "
               "CODICECLIENTE, NOMECLIENTE, CODICEPROFESSIONISTA, NOMEPROFESSIONISTA, "
               "CODICEPRESTAZIONE, NOMEPRESTAZIONE, STATUS, NUMCELL) VALUES "
               "(GEN_ID(IDRICHIAMICOUNTER, 1), DATEADD(DAY, -MOD(:I, 700) - 30, CURRENT_DATE), "
               "DATEADD(DAY, MOD(:I, 700) - 350, CURRENT_DATE), 'SMS', %1, "
               "'PAZIENTE ' || (1 + MOD(:I, %2)), 'A02', 'Dott. Neri', 'VIS', "
               "'Visita ortodontica', IIF(MOD(:I, 3) = 0, 'SEGNALATO', 'DA SEGNALARE'), "
               "'347 7654321')")
               .arg(cliente)
               .arg(clienti));
    bench::AggiornaStatistiche(
        a, QStringList{
               QStringLiteral("CLIENTI"), QStringLiteral("PREFATT"), QStringLiteral("FATTURE"),
               QStringLiteral("FATTUR2"), QStringLiteral("FATTUR3"), QStringLiteral("FTPROF"),
               QStringLiteral("G_ESEGUITO"), QStringLiteral("G_RATE"), QStringLiteral("AGERIG"),
               QStringLiteral("TERAPIE"), QStringLiteral("REFERTI"), QStringLiteral("RICHIAMI")});
}

// Counts of one table of an archive.
int Conta(db::Database& d, const QString& sql)
{
    db::Transaction t(d, db::TransactionOptions::readOnly());
    db::Query q(d, t);
    q.setSql(sql);
    q.open();
    const int n = q.field(0).asInt();
    q.close();
    t.commit();
    return n;
}

// The rows a list shows on its first screen, each as the texts of its columns.
QStringList PrimaSchermata(QAbstractItemView* v)
{
    QStringList righe;
    auto* t = qobject_cast<QTableView*>(v);
    const QAbstractItemModel* m = v->model();
    if (!t || !m)
        return righe;
    for (int r = 0; r < m->rowCount() && t->rowViewportPosition(r) < t->viewport()->height();
         ++r) {
        QStringList campi;
        for (int c = 0; c < m->columnCount(); ++c)
            campi << m->index(r, c).data().toString();
        righe << campi.join(QLatin1Char('|'));
    }
    return righe;
}

// Waits for the first paint of the list (the viewport of the view named `vista`), then, once
// that paint is done, takes the time and runs `dopo` on the view.
class PrimoDipinto : public QObject
{
public:
    PrimoDipinto(const QString& vista, std::function<void(QAbstractItemView*)> dopo)
        : vista_(vista), dopo_(std::move(dopo))
    {
        qApp->installEventFilter(this);
        t_.start();
    }
    ~PrimoDipinto() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (fatto || e->type() != QEvent::Paint || !o->parent() ||
            o->parent()->objectName() != vista_)
            return false;
        auto* v = qobject_cast<QAbstractItemView*>(o->parent());
        if (!v || v->viewport() != o)
            return false;
        fatto = true;
        QPointer<QAbstractItemView> vista(v);
        QTimer::singleShot(0, this, [this, vista] {
            secondi = t_.nsecsElapsed() / 1e9;
            if (vista) {
                righe = vista->model() ? vista->model()->rowCount() : -1;
                prime = PrimaSchermata(vista);
                dopo_(vista);
            }
        });
        return false;
    }

    bool fatto = false;
    double secondi = 0;
    int righe = -1;
    QStringList prime; // the first screen

private:
    QString vista_;
    std::function<void(QAbstractItemView*)> dopo_;
    QElapsedTimer t_;
};

// A window made and shown by `apri`, measured until its list named `vista` is first painted;
// the window is then closed and deleted. The rows the list holds land in `righe`, those of its
// first screen in `prime`.
double FinoAlPrimoDipinto(const QString& vista, const std::function<QWidget*()>& apri, int& righe,
                          QStringList& prime)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QEventLoop attesa;
    PrimoDipinto p(vista, [&](QAbstractItemView*) { attesa.quit(); });
    std::unique_ptr<QWidget> w(apri());
    if (p.secondi == 0)
        attesa.exec();
    righe = p.righe;
    prime = p.prime;
    w->close();
    w.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return p.secondi;
}

struct Installazione : bench::InstallazioneDemo
{
    Installazione(int documenti, int richiami)
    {
        ArchivioDittaDaCache(QStringLiteral(VELMO_BENCH_CACHE "/finestre_tutte_%1_%2_%3.fdb")
                                 .arg(documenti)
                                 .arg(richiami)
                                 .arg(bench::FormaSchema(QStringLiteral(VELMO_SCHEMA_DIR))),
                             QStringLiteral("PREFATT"), [documenti, richiami](db::Database& a) {
                                 Riempi(a, documenti, richiami);
                             });
        chiamata = core::TChiamata::Avvia(1, qApp);
        if (!chiamata)
            return;
        db::Database& d = chiamata->Contesto()->IBDatabase1;
        preventivi = Conta(d, QStringLiteral("SELECT COUNT(*) FROM PREFATT"));
        fatture = Conta(d, QStringLiteral("SELECT COUNT(*) FROM FATTURE"));
        this->richiami = Conta(d, QStringLiteral("SELECT COUNT(*) FROM RICHIAMI"));
        preventiviRossi = Conta(
            d,
            QStringLiteral("SELECT COUNT(*) FROM PREFATT WHERE CODICECLIENTE='%1'").arg(kRossi));
        scheda = std::make_unique<services::TGestPresForm>(nullptr, chiamata->CellaDataModule());
        scheda->show();
        scheda->PosizionaCliente(kRossi);
        scheda->Principale_Clienti_CodiceTimerTimer();
    }
    ~Installazione()
    {
        scheda.reset();
        chiamata.reset();
    }

    // "Preventivi" clicked on the card standing on ROSSI: the window is modal, and closed as
    // soon as its grid is first painted.
    double Preventivi(int& righe)
    {
        Attiva();
        PrimoDipinto p(QStringLiteral("GridFatture"),
                       [](QAbstractItemView* v) { v->window()->close(); });
        scheda->Principale_ButtonPreventivi->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        righe = scheda->CodiceClienteCorrente() == kRossi ? p.righe : -1;
        return p.secondi;
    }

    // The check before a client's deletion, `kVerifiche` times; false when it found a
    // reference where there is none.
    double Verifica(bool& libero)
    {
        clients::TDatiClienti dati(*chiamata->Contesto());
        QElapsedTimer t;
        t.start();
        libero = true;
        for (int k = 0; k < kVerifiche; ++k)
            libero = dati.RiferimentoCliente(kSenzaDocumenti).isEmpty() && libero;
        return t.nsecsElapsed() / 1e9;
    }

    double Fatture(int& righe, QStringList& prime)
    {
        Attiva();
        return FinoAlPrimoDipinto(
            QStringLiteral("GridFatture"),
            [this]() -> QWidget* {
                auto* f = documents::TFattureForm::CreaConSessione(nullptr, 0,
                                                                   chiamata->CellaContesto());
                f->show();
                return f;
            },
            righe, prime);
    }

    // As the host's "richiami" opens it: its own hold on the data module, then the window.
    double Richiami(int& righe, QStringList& prime)
    {
        Attiva();
        std::unique_ptr<core::TUsoDataModuleKestrumF> dm;
        const double s = FinoAlPrimoDipinto(
            QStringLiteral("GridRichiami"),
            [this, &dm]() -> QWidget* {
                dm = std::make_unique<core::TUsoDataModuleKestrumF>(chiamata->CellaContesto());
                auto* f = recalls::TRichiamiForm::CreaConDataModule(nullptr, dm.get());
                f->show();
                return f;
            },
            righe, prime);
        dm.reset();
        return s;
    }

    std::unique_ptr<core::TChiamata> chiamata;
    std::unique_ptr<services::TGestPresForm> scheda;
    int preventivi = 0, fatture = 0, richiami = 0, preventiviRossi = 0;
};

} // namespace

int main(int argc, char** argv)
{
    bench::FinestreFuoriSchermo();
    QApplication app(argc, argv);
    ui::ScopedPrompts prompts;

    Installazione piccola(100, 1000);
    Installazione grande(100000, 100000);
    if (!piccola.scheda || !grande.scheda)
        Errore(QStringLiteral("la chiamata non parte"));
    if (piccola.preventiviRossi != grande.preventiviRossi || piccola.preventiviRossi == 0)
        Errore(QStringLiteral("ROSSI non ha gli stessi preventivi nei due archivi"));
    Installazione* lati[2] = {&piccola, &grande};

    // A first opening of each window on each side: fonts, styles and the archives' pages are
    // ready. And the check does find a reference where there is one.
    for (Installazione* i : lati) {
        int righe = 0;
        bool libero = false;
        QStringList prime;
        i->Preventivi(righe);
        i->Verifica(libero);
        i->Fatture(righe, prime);
        i->Richiami(righe, prime);
        if (clients::TDatiClienti(*i->chiamata->Contesto()).RiferimentoCliente(kRossi).isEmpty())
            Errore(QStringLiteral("la verifica non trova i documenti di ROSSI"));
    }
    if (!prompts->shown.isEmpty())
        Errore(QStringLiteral("messaggi all'apertura: ") +
               prompts->texts().join(QLatin1Char('|')));

    Serie preventivi, verifica, fatture, richiami;
    int schermataFatture = 0, schermataRichiami = 0;
    for (int giro = 0; giro < kRounds; ++giro) {
        const bool grandePrima = giro % 2 == 1;
        double p[2], v[2], f[2], r[2];
        QStringList primeFatture[2], primeRichiami[2];
        for (int k = 0; k < 2; ++k) {
            const int lato = (k == 0) == grandePrima ? 1 : 0;
            Installazione& i = *lati[lato];
            int righePreventivi = 0, righeFatture = 0, righeRichiami = 0;
            bool libero = false;
            p[lato] = i.Preventivi(righePreventivi);
            v[lato] = i.Verifica(libero);
            f[lato] = i.Fatture(righeFatture, primeFatture[lato]);
            r[lato] = i.Richiami(righeRichiami, primeRichiami[lato]);
            if (righePreventivi != i.preventiviRossi || !libero || righeFatture <= 0 ||
                righeRichiami <= 0 || !prompts->shown.isEmpty())
                Errore(QStringLiteral("%1 documenti: preventivi di ROSSI %2 invece di %3, "
                                      "verifica %4, righe delle fatture %5, dei richiami %6; "
                                      "messaggi: %7")
                           .arg(i.preventivi)
                           .arg(righePreventivi)
                           .arg(i.preventiviRossi)
                           .arg(libero ? QStringLiteral("giusta")
                                       : QStringLiteral("con un riferimento inesistente"))
                           .arg(righeFatture)
                           .arg(righeRichiami)
                           .arg(prompts->texts().join(QLatin1Char('|'))));
        }
        // Both sides open on the same newest rows: the same work, and none of them lost.
        for (const QStringList* prime : {primeFatture, primeRichiami})
            if (prime[0].isEmpty() || prime[0] != prime[1])
                Errore(
                    QStringLiteral("%1 mostra righe diverse: %2 righe\n  %3\ncontro %4 righe\n  "
                                   "%5")
                        .arg(prime == primeFatture ? QStringLiteral("l'elenco delle fatture")
                                                   : QStringLiteral("la finestra dei richiami"))
                        .arg(prime[0].size())
                        .arg(prime[0].join(QStringLiteral("\n  ")))
                        .arg(prime[1].size())
                        .arg(prime[1].join(QStringLiteral("\n  "))));
        schermataFatture = primeFatture[0].size();
        schermataRichiami = primeRichiami[0].size();
        preventivi.Aggiungi(p);
        verifica.Aggiungi(v);
        fatture.Aggiungi(f);
        richiami.Aggiungi(r);
        std::printf("giro %d: preventivi %.4f / %.4f s, verifica %.4f / %.4f s, fatture %.4f / "
                    "%.4f s, richiami %.4f / %.4f s\n",
                    giro + 1, p[1], p[0], v[1], v[0], f[1], f[0], r[1], r[0]);
    }
    std::printf("%d preventivi, %d fatture, %d richiami contro %d, %d, %d; %d giri alternati, "
                "mediane\n",
                grande.preventivi, grande.fatture, grande.richiami, piccola.preventivi,
                piccola.fatture, piccola.richiami, kRounds);
    std::printf("le stesse righe nei due archivi alla prima schermata: %d fatture, %d richiami\n",
                schermataFatture, schermataRichiami);
    preventivi.Stampa("\"Preventivi\" dalla scheda su ROSSI, griglia dipinta:");
    verifica.Stampa("verifica prima di eliminare un cliente:");
    fatture.Stampa("elenco delle fatture (serie 0), griglia dipinta:");
    richiami.Stampa("finestra dei richiami, griglia dipinta:");
    return 0;
}
