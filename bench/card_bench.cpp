// The services card and the client lookup window over an archive of 100,000 clients, against
// the same windows over the demo archive of 3: the time from the call until the card has loaded
// the panels of the patient it stands on (the lookup window: until its list's first screen is
// painted), and the heap in use the open window adds. Each side is a whole demo
// installation (user archive, company archive, accounting archive) in its own base folder;
// the second has its clients filled up to 100,000. The sides alternate in one run; the figures
// are medians of the rounds. Beside them, both windows opened on the client halfway down the
// name order: both lists start at him. A round in which a message box appeared, or a list or the
// card's services panel showed other than the exact number of rows expected, is an error, not a
// figure.
#include "misure.h"

#include "api/kolfen_api.h"
#include "api/velmo_api.h"
#include "core/lookup/richiesta_qor.h"
#include "host/archivi_demo.h"
#include "platform/db/db.h"
#include "platform/os/library.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using bench::HeapInUso;
using bench::Mediana;

constexpr int kClienti = 100000;
constexpr int kRounds = 21;
// The rows a list reads at its opening, before the user scrolls.
constexpr int kPrimaLettura = 50;

// One demo installation: the host prepares it as on first use.
struct Installazione
{
    explicit Installazione(int clienti)
    {
        base = cartella.path() + QLatin1Char('/');
        Attiva();
        stato = host::PreparaArchiviDemo(base);
        for (const QString& e : stato.errori)
            std::fprintf(stderr, "archivi: %s\n", qPrintable(e));
        archivio = std::make_unique<db::Database>();
        archivio->setName(stato.archivioDitta);
        archivio->attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        if (clienti > 0)
            Riempi(clienti);
        // The host's window-table row the card writes its handle into.
        db::Transaction t(*stato.archivioUtentiAperto, db::TransactionOptions::main());
        db::Query q(*stato.archivioUtentiAperto, t);
        q.setSql(QStringLiteral(
            "INSERT INTO BRELOLOGFUNZ (IDFINESTRA, HANDLEFINESTRA) VALUES (99, 0)"));
        q.execute();
        t.commit();
    }

    // Clients up to `totale`, named so that their name order is not their code order; the
    // index statistics brought up to date, as a restored archive has them.
    void Riempi(int totale)
    {
        archivio->executeImmediate(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER; BEGIN "
                "SELECT COUNT(*) FROM CLIENTI INTO :I; "
                "WHILE (I < %1) DO BEGIN I = I + 1; "
                "INSERT INTO CLIENTI (CODICE, RAGSOC, COGNOME, NOME, CITTA, PROVINCIA) VALUES ("
                "LPAD(:I, 7, '0'), 'PAZIENTE ' || LPAD(MOD(:I * 7919, 100003), 6, '0') || ' ' || "
                ":I, "
                "'PAZIENTE', 'NUMERO ' || :I, 'ROMA', 'RM'); END END")
                .arg(totale));
        archivio->executeImmediate(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE N VARCHAR(63); BEGIN "
            "FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME='CLIENTI' "
            "INTO :N DO EXECUTE STATEMENT 'SET STATISTICS INDEX \"' || N || '\"'; END"));
    }

    int Clienti() const
    {
        db::Transaction t(*archivio, db::TransactionOptions::main());
        db::Query q(*archivio, t);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM CLIENTI"));
        q.open();
        return q.field(0).asInt();
    }
    // The client at place `n` (from 1) of the name order.
    QString ClienteAlPosto(int n) const
    {
        db::Transaction t(*archivio, db::TransactionOptions::main());
        db::Query q(*archivio, t);
        q.setSql(
            QStringLiteral("SELECT CODICE FROM CLIENTI ORDER BY RAGSOC, CODICE ROWS :N TO :N"));
        q.setInt(QStringLiteral("N"), n);
        q.open();
        return q.field(0).asString();
    }
    // The rows a list opened on place `n` of the name order shows first: the lookup's list is
    // read whole when it is short, and from that place on when it is long; the card's list
    // starts at that place whatever its length.
    int RigheSu(int n) const
    {
        const int tutti = Clienti();
        return tutti <= kPrimaLettura ? tutti : RigheDa(n);
    }
    int RigheDa(int n) const { return std::min(Clienti() - n + 1, kPrimaLettura); }
    // The services the card's panel shows for a patient: every one of his.
    int Servizi(const QString& paziente) const
    {
        db::Transaction t(*archivio, db::TransactionOptions::main());
        db::Query q(*archivio, t);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM G_ESEGUITO WHERE CODICEPAZIENTE=:P"));
        q.setString(QStringLiteral("P"), paziente);
        q.open();
        return q.field(0).asInt();
    }

    // The library sees this installation from now on.
    void Attiva() const { qputenv("VELMO_BASE", QDir::toNativeSeparators(base).toUtf8()); }

    QTemporaryDir cartella;
    QString base;
    host::StatoArchivi stato;
    // Kept attached, as the other operators of a clinic keep the archive open.
    std::unique_ptr<db::Database> archivio;
};

// What the step before left behind (windows deleted later) is settled before the next
// measure starts, the same on both sides: a lookup that read 50,000 rows must not charge their
// release to the window measured after it.
void Quiete()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Watches for the first paint of the list (the viewport of the view named `vista`) and, for the
// card (`pannelli`), for the panels of the patient it stands on loaded after that; once it is
// done, takes the time and the heap and runs `dopo`. The card loads the panels a pause after the
// list stands on a patient, so that a user going down the list does not load each one passed:
// that pause is not the card's work, and once the list is painted the card's timer is made to
// fire at once. A message box would stop the run: it is counted, reported and closed.
class PrimaSchermata : public QObject
{
public:
    PrimaSchermata(const QString& vista, bool pannelli,
                   std::function<void(QAbstractItemView*)> dopo)
        : vista_(vista), pannelli_(pannelli), dopo_(std::move(dopo))
    {
        Quiete();
        qApp->installEventFilter(this);
        heap0_ = HeapInUso();
        t_.start();
    }
    ~PrimaSchermata() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show) {
            if (auto* m = qobject_cast<QMessageBox*>(o)) {
                std::fprintf(stderr, "messaggio: %s\n", qPrintable(m->text()));
                ++messaggi;
                QTimer::singleShot(0, m, [m] { m->done(QMessageBox::Ok); });
            }
            // The card's panels load when this timer fires, in the card's own handler, which
            // runs before this one.
            if (pannelli_ && !timer_ && o->objectName() == QStringLiteral("GestPresForm")) {
                timer_ = o->findChild<QTimer*>(QStringLiteral("Principale_Clienti_CodiceTimer"));
                if (timer_)
                    connect(timer_, &QTimer::timeout, this, [this] {
                        caricati_ = true;
                        if (lista_)
                            Fine();
                    });
            }
        }
        if (e->type() != QEvent::Paint || lista_ || !o->parent() ||
            o->parent()->objectName() != vista_)
            return false;
        auto* v = qobject_cast<QAbstractItemView*>(o->parent());
        if (!v || v->viewport() != o)
            return false;
        lista_ = v;
        if (!pannelli_ || caricati_)
            Fine();
        else if (timer_ && timer_->isActive())
            timer_->start(0);
        else
            Fine(); // no patient to load: the panel check reports it
        return false;
    }

    bool fatto = false;
    double secondi = 0;
    long heap = 0;
    int righe = 0;
    int servizi = -1; // rows of the card's services panel
    int messaggi = 0;

private:
    void Fine()
    {
        if (fatto)
            return;
        fatto = true;
        QAbstractItemView* v = lista_;
        // Right after the event being delivered.
        QTimer::singleShot(0, this, [this, v] {
            secondi = t_.nsecsElapsed() / 1e9;
            heap = HeapInUso() - heap0_;
            righe = v->model() ? v->model()->rowCount() : -1;
            if (pannelli_)
                if (auto* p = v->window()->findChild<QAbstractItemView*>(
                        QStringLiteral("Principale_Eseguito_Grid"));
                    p && p->model() && caricati_)
                    servizi = p->model()->rowCount();
            dopo_(v);
        });
    }

    QString vista_;
    bool pannelli_;
    std::function<void(QAbstractItemView*)> dopo_;
    QElapsedTimer t_;
    long heap0_ = 0;
    QPointer<QTimer> timer_;
    QPointer<QAbstractItemView> lista_;
    bool caricati_ = false;
};

struct Misura
{
    double secondi = 0;
    long heap = 0;
    int righe = 0;
    int servizi = -1;
    int messaggi = 0;
};

// A measure taken with a message shown, or with other than the exact rows expected in the list
// (and in the card's services panel, `servizi` >= 0), is an error.
void Controlla(const Misura& m, const char* cosa, int righe, int servizi = -1)
{
    if (m.messaggi > 0 || m.secondi <= 0 || m.righe != righe || m.servizi != servizi) {
        std::fprintf(stderr,
                     "ERRORE: %s: %d messaggi, %d righe invece di %d, %d servizi invece di %d\n",
                     cosa, m.messaggi, m.righe, righe, m.servizi, servizi);
        std::exit(1);
    }
}

// The services card as the host opens it: the exported entry, then the host's event loop
// until the patient's panels are loaded; the window is closed again.
Misura Scheda(VelmoEntrataFinestraFn entrata)
{
    QEventLoop attesa;
    bool finito = false;
    PrimaSchermata p(QStringLiteral("Principale_Clienti_Grid"), true, [&](QAbstractItemView*) {
        finito = true;
        attesa.quit();
    });
    entrata(1, 99);
    if (!finito)
        attesa.exec();
    Misura m{p.secondi, p.heap, p.righe, p.servizi, p.messaggi};
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QStringLiteral("GestPresForm"))
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return m;
}

// The card opened on one client (modal): the call returns when the window, closed right after
// his panels are loaded, is gone.
Misura SchedaSuCliente(VelmoEntrataClienteFn entrata, const QByteArray& codice)
{
    PrimaSchermata p(QStringLiteral("Principale_Clienti_Grid"), true,
                     [](QAbstractItemView* v) { v->window()->close(); });
    entrata(1, codice.constData());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return {p.secondi, p.heap, p.righe, p.servizi, p.messaggi};
}

// The client lookup as the module's data module asks it: the call returns when the window,
// closed right after its first screen, is gone.
Misura Ricerca(ShowQorRicercheFormYFn entrata, const QByteArray& richiesta)
{
    PrimaSchermata p(QStringLiteral("GrigliaQor"), false, [](QAbstractItemView* v) {
        if (auto* d = qobject_cast<QDialog*>(v->window()))
            d->reject();
    });
    std::vector<char16_t> risposta(kKolfenCapacitaRisposta);
    if (entrata(1, 0, richiesta.constData(), risposta.data(), kKolfenCapacitaRisposta) != 0)
        std::fprintf(stderr, "ERRORE: la chiamata della finestra di ricerca non è riuscita\n");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return {p.secondi, p.heap, p.righe, -1, p.messaggi};
}

} // namespace

int main(int argc, char** argv)
{
    bench::FinestreFuoriSchermo();
    // The libraries are loaded by name from the build's bin/, as the host loads them.
    if (!qEnvironmentVariableIsSet("VELMO_LIB_DIR"))
        qputenv("VELMO_LIB_DIR", VELMO_BENCH_BIN_DIR);
    QApplication app(argc, argv);

    Installazione piccola(0);
    Installazione grande(kClienti);

    // Both libraries stay loaded for the whole run: what is timed is the windows, not the
    // loader (the lookup call loads its library again, which only counts a reference).
    os::Library velmo(QStringLiteral("Velmo"));
    os::Library kolfen(QStringLiteral("Kolfen"));
    if (!velmo.load() || !kolfen.load()) {
        std::fprintf(stderr, "ERRORE: librerie non trovate in %s\n",
                     qPrintable(os::Library::folder()));
        return 1;
    }
    auto scheda = reinterpret_cast<VelmoEntrataFinestraFn>(velmo.function("ShowGestPresFormX"));
    auto ricerca =
        reinterpret_cast<ShowQorRicercheFormYFn>(kolfen.function("ShowQorRicercheFormY"));
    const QByteArray richiesta = core::RichiestaClienti({522, 8, 9}, QString()).Testo().toUtf8();
    auto schedaCliente =
        reinterpret_cast<VelmoEntrataClienteFn>(velmo.function("ShowGestPresCliFormX"));
    // Opened on a client (the lookup from a client field that holds a code, the card from the
    // host's client): the list stands on that client, halfway down the name order.
    QByteArray suCliente[2], codice[2];
    // The exact rows each window shows, by side: the lists (the card's and the lookup's opened
    // plainly, both opened on the client) and the card's services of the patient it stands on
    // (the first of the name order, or the client it was opened on).
    int lista[2], listaSuCliente[2], schedaSuCliente[2], servizi[2], serviziSuCliente[2];
    for (int lato : {0, 1}) {
        const Installazione& i = lato ? grande : piccola;
        const int meta = i.Clienti() / 2 + 1;
        codice[lato] = i.ClienteAlPosto(meta).toUtf8();
        suCliente[lato] =
            core::RichiestaClienti({522, 8, 9}, QString::fromUtf8(codice[lato])).Testo().toUtf8();
        lista[lato] = i.RigheSu(1);
        listaSuCliente[lato] = i.RigheSu(meta);
        schedaSuCliente[lato] = i.RigheDa(meta);
        servizi[lato] = i.Servizi(i.ClienteAlPosto(1));
        serviziSuCliente[lato] = i.Servizi(QString::fromUtf8(codice[lato]));
    }

    // A first opening of each, on each side: fonts, styles and the archives' pages are ready.
    for (const Installazione* i : {&piccola, &grande}) {
        i->Attiva();
        Scheda(scheda);
        Ricerca(ricerca, richiesta);
    }

    std::vector<double> tempoScheda, heapScheda, tempoRicerca, heapRicerca;
    std::vector<double> tempi[4]; // card 3, card 100,000, lookup 3, lookup 100,000
    std::vector<double> tempoSuCliente, tempiSuCliente[2];
    std::vector<double> tempoSchedaCliente, tempiSchedaCliente[2];
    Misura ultime[4];
    for (int giro = 0; giro < kRounds; ++giro) {
        // Which side goes first alternates from round to round.
        const bool grandePrima = giro % 2 == 1;
        Misura s[2], r[2], c[2], sc[2]; // [0] 3 clients, [1] 100,000
        for (int k = 0; k < 2; ++k) {
            const int lato = (k == 0) == grandePrima ? 1 : 0;
            (lato == 1 ? grande : piccola).Attiva();
            s[lato] = Scheda(scheda);
            r[lato] = Ricerca(ricerca, richiesta);
            c[lato] = Ricerca(ricerca, suCliente[lato]);
            sc[lato] = SchedaSuCliente(schedaCliente, codice[lato]);
        }
        for (int lato : {0, 1}) {
            Controlla(s[lato], "scheda dei servizi", lista[lato], servizi[lato]);
            Controlla(r[lato], "finestra di ricerca", lista[lato]);
            Controlla(c[lato], "ricerca aperta su un cliente", listaSuCliente[lato]);
            Controlla(sc[lato], "scheda aperta su un cliente", schedaSuCliente[lato],
                      serviziSuCliente[lato]);
        }
        tempoSchedaCliente.push_back(sc[1].secondi / sc[0].secondi);
        tempiSchedaCliente[0].push_back(sc[0].secondi);
        tempiSchedaCliente[1].push_back(sc[1].secondi);
        tempoSuCliente.push_back(c[1].secondi / c[0].secondi);
        tempiSuCliente[0].push_back(c[0].secondi);
        tempiSuCliente[1].push_back(c[1].secondi);
        tempoScheda.push_back(s[1].secondi / s[0].secondi);
        heapScheda.push_back(static_cast<double>(s[1].heap) / std::max(1L, s[0].heap));
        tempoRicerca.push_back(r[1].secondi / r[0].secondi);
        heapRicerca.push_back(static_cast<double>(r[1].heap) / std::max(1L, r[0].heap));
        std::printf("giro %d: scheda %.3f s / %.3f s, %.1f / %.1f MiB; su un cliente %.3f s / "
                    "%.3f s; "
                    "ricerca %.3f s / %.3f s, %.1f / %.1f MiB\n",
                    giro + 1, s[1].secondi, s[0].secondi, s[1].heap / 1048576.0,
                    s[0].heap / 1048576.0, sc[1].secondi, sc[0].secondi, r[1].secondi,
                    r[0].secondi, r[1].heap / 1048576.0, r[0].heap / 1048576.0);
        tempi[0].push_back(s[0].secondi);
        tempi[1].push_back(s[1].secondi);
        tempi[2].push_back(r[0].secondi);
        tempi[3].push_back(r[1].secondi);
        ultime[0] = s[0];
        ultime[1] = s[1];
        ultime[2] = r[0];
        ultime[3] = r[1];
    }

    std::printf("%d clienti contro 3, %d giri alternati, mediane dei rapporti\n", kClienti,
                kRounds);
    // One figure a line: the ratio, the two sides' own figures, and its goal.
    const auto riga = [](const char* cosa, double r, const QString& dettaglio, double obiettivo) {
        std::printf("  %-52s %.3f (%s)   ", cosa, r, qPrintable(dettaglio));
        if (obiettivo > 0)
            std::printf("obiettivo <= %.2f  %s\n", obiettivo,
                        r <= obiettivo ? "raggiunto" : "NON raggiunto");
        else
            std::printf("nessun obiettivo fissato\n");
    };
    const auto mib = [](long heap) { return QString::number(heap / 1048576.0, 'f', 1); };
    const auto secondi = [](double s) { return QString::number(s, 'f', 3); };
    riga("scheda dei servizi, memoria che aggiunge:", Mediana(heapScheda),
         QStringLiteral("%1 MiB / %2 MiB").arg(mib(ultime[1].heap), mib(ultime[0].heap)), 0);
    riga("finestra di ricerca, memoria che aggiunge:", Mediana(heapRicerca),
         QStringLiteral("%1 MiB / %2 MiB").arg(mib(ultime[3].heap), mib(ultime[2].heap)), 0);
    std::printf("  aperte sul cliente a metà dell'ordine per nome:\n");
    riga(
        "  scheda dei servizi (la lista parte da lui):", Mediana(tempoSchedaCliente),
        QStringLiteral("%1 s / %2 s")
            .arg(secondi(Mediana(tempiSchedaCliente[1])), secondi(Mediana(tempiSchedaCliente[0]))),
        1.3);
    riga("  finestra di ricerca (la lista parte da lui):", Mediana(tempoSuCliente),
         QStringLiteral("%1 s / %2 s")
             .arg(secondi(Mediana(tempiSuCliente[1])), secondi(Mediana(tempiSuCliente[0]))),
         1.3);
    riga("scheda dei servizi, pannelli del paziente caricati:", Mediana(tempoScheda),
         QStringLiteral("%1 s / %2 s, righe lette %3 / %4")
             .arg(secondi(Mediana(tempi[1])), secondi(Mediana(tempi[0])))
             .arg(ultime[1].righe)
             .arg(ultime[0].righe),
         1.3);
    riga("finestra di ricerca, prima schermata dipinta:", Mediana(tempoRicerca),
         QStringLiteral("%1 s / %2 s, righe lette %3 / %4")
             .arg(secondi(Mediana(tempi[3])), secondi(Mediana(tempi[2])))
             .arg(ultime[3].righe)
             .arg(ultime[2].righe),
         1.3);
    return 0;
}
