// Documents numbered per second by twenty operators at once, each on its own attachment
// through the Firebird server, creating invoices through the engine (series lock, guard,
// committed number), against a raw baseline in the same run: twenty attachments inserting
// documents numbered from a counter row updated in the same transaction, straight through the
// Firebird OO API with none of the project's classes between. And the time of one
// creation in an archive with 50,000 documents of history against one with 1,000. Each side
// prepares its statements once per operator; the two sides (and the two archives) run in
// turn, the order changing every round; the figures are the medians of the ratios.
#include "documents/engine/documenti.h"

#include "core/context/tabx_form.h"
#include "host/archivi_demo.h"
#include "platform/db/db.h"
#include "platform/ui/prompts.h"

#include "lettura_grezza.h"
#include "misure.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kOperatori = 20;
constexpr int kPerOperatore = 25;
constexpr int kGiri = 5;

const QString kUtente = QStringLiteral("SYSDBA");
const QString kPassword = QStringLiteral("masterkey");

// Nothing is shown while measuring; a refusal is counted by the caller.
class PromptsMuti : public ui::Prompts
{
public:
    void error(const QString&) override {}
    void warning(const QString&) override {}
    void information(const QString&) override {}
    bool yesNo(const QString&, bool) override { return false; }
    ui::Answer yesNoCancel(const QString&) override { return ui::Answer::Cancel; }
    bool okCancel(const QString&, bool) override { return false; }
    bool input(const QString&, const QString&, QString&) override { return false; }
};

// The server runs as its own user: the archives live in a folder everyone may write, made
// for this run alone (two runs at once each have their own) and removed at its end.
QString CartellaServer()
{
    static QTemporaryDir cartella(QDir::tempPath() + QStringLiteral("/velmo-numerazione-XXXXXX"));
    static const bool aperta = QFile::setPermissions(
        cartella.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                             QFileDevice::ReadOther | QFileDevice::WriteOther |
                             QFileDevice::ExeOther | QFileDevice::ReadGroup |
                             QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    if (!cartella.isValid() || !aperta) {
        std::fprintf(stderr, "ERRORE: nessuna cartella per gli archivi in %s\n",
                     qPrintable(QDir::tempPath()));
        std::exit(1);
    }
    return cartella.path();
}

QString CreaArchivio(const QString& nome)
{
    const QString file = CartellaServer() + QLatin1Char('/') + nome;
    QFile::remove(file);
    db::Database d;
    d.setName(QStringLiteral("localhost:") + file);
    d.create(kUtente, kPassword);
    for (const QString& s : host::SchemiArchivio(QStringLiteral("principale")))
        db::runScript(d, host::TestoSchema(s));
    d.executeImmediate(
        QStringLiteral("CREATE TABLE GREZZI (ID INTEGER NOT NULL PRIMARY KEY, DATAFATTURA DATE, "
                       "NFATTURA VARCHAR(20))"));
    d.executeImmediate(QStringLiteral("CREATE TABLE CONTATORE (SERIE SMALLINT NOT NULL "
                                      "PRIMARY KEY, ULTIMO INTEGER)"));
    d.executeImmediate(QStringLiteral("INSERT INTO CONTATORE VALUES (0, 0)"));
    d.executeImmediate(QStringLiteral("CREATE GENERATOR GREZZICOUNTER"));
    d.detach();
    return QStringLiteral("localhost:") + file;
}

// `quanti` invoices of earlier years and a tenth of them of this year.
void Storia(const QString& archivio, int quanti)
{
    db::Database d;
    d.setName(archivio);
    d.attach(kUtente, kPassword);
    d.executeImmediate(
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
            "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA) VALUES (GEN_ID(IDFATTURECOUNTER, 1), "
            "DATEADD(-1 - MOD(:I, 10) YEAR TO CURRENT_DATE), LPAD(1 + :I / 10, 5, '0')); "
            "IF (MOD(:I, 10) = 0) THEN "
            "INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA) VALUES (GEN_ID(IDFATTURECOUNTER, 1), "
            "CURRENT_DATE, LPAD(1 + :I / 10, 5, '0')); "
            "I = I + 1; END END")
            .arg(quanti));
    d.detach();
}

// What one operator does for each document, prepared on its attachment before the start.
using Creazione = std::function<bool()>;
using Preparazione = std::function<Creazione(core::TTabXForm&)>;

// Twenty threads, each with its own attachment, each making `quanti` documents; answers the
// documents kept per second (refused ones are counted in `rifiutati`, not as documents).
double Giro(const QString& archivio, int quanti, const Preparazione& prepara,
            std::atomic<int>& rifiutati)
{
    std::atomic<int> pronti{0};
    std::atomic<bool> via{false};
    std::vector<std::thread> operatori;
    for (int n = 1; n <= kOperatori; ++n) {
        operatori.emplace_back([&, n] {
            core::TTabXForm ctx(nullptr, 3);
            ctx.NumeroUtente = n;
            ctx.IBDatabase1.setName(archivio);
            ctx.IBDatabase1.attach(kUtente, kPassword);
            const Creazione crea = prepara(ctx);
            ++pronti;
            while (!via)
                std::this_thread::yield();
            for (int k = 0; k < quanti; ++k) {
                if (!crea())
                    ++rifiutati;
            }
        });
    }
    while (pronti < kOperatori)
        std::this_thread::yield();
    const int giaRifiutati = rifiutati;
    QElapsedTimer t;
    t.start();
    via = true;
    for (std::thread& o : operatori)
        o.join();
    return (kOperatori * quanti - (rifiutati - giaRifiutati)) / (t.nsecsElapsed() / 1e9);
}

bool CreaConMotore(core::TTabXForm& ctx)
{
    QString id;
    return documents::Inserisci(ctx, documents::Fatture(), id, 0, QDate::currentDate());
}

Creazione PreparaMotore(core::TTabXForm& ctx)
{
    CreaConMotore(ctx); // the engine prepares its statements at its first document
    return [&ctx] { return CreaConMotore(ctx); };
}

// The baseline, straight through the Firebird OO API on an attachment of its own with the
// access layer's login: its two statements prepared once, each document in a read-committed
// transaction that waits at most 20 seconds for a lock, as the engine's. A document kept by it:
// when the holder before commits its change of the counter, the waiting update is refused with
// a conflict and the document is tried again in a new transaction, as the engine does with its
// series' row; only kept documents are counted.
class Grezzo
{
public:
    explicit Grezzo(const QString& archivio) : c_(archivio)
    {
        using namespace bench::grezzo;
        Chiama("prepare", [&] {
            Firebird::ITransaction* t = Inizia();
            contatore_ = c_.att->prepare(&c_.st, t, 0,
                                         "UPDATE CONTATORE SET ULTIMO = ULTIMO + 1 WHERE "
                                         "SERIE = 0 RETURNING ULTIMO",
                                         3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
            documento_ = c_.att->prepare(&c_.st, t, 0,
                                         "INSERT INTO GREZZI (ID, DATAFATTURA, NFATTURA) VALUES "
                                         "(GEN_ID(GREZZICOUNTER, 1), CURRENT_DATE, ?)",
                                         3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
            t->commit(&c_.st);
            uscitaContatore_ = contatore_->getOutputMetadata(&c_.st);
            ultimo_ = Descrivi(c_.st, uscitaContatore_).front();
            riga_.assign(uscitaContatore_->getMessageLength(&c_.st), 0);
            ingressoDocumento_ = documento_->getInputMetadata(&c_.st);
            numero_ = Descrivi(c_.st, ingressoDocumento_).front();
            parametro_.assign(ingressoDocumento_->getMessageLength(&c_.st), 0);
        });
    }
    ~Grezzo()
    {
        bench::grezzo::Chiama("free", [&] {
            uscitaContatore_->release();
            ingressoDocumento_->release();
            contatore_->free(&c_.st);
            documento_->free(&c_.st);
        });
    }
    Grezzo(const Grezzo&) = delete;
    Grezzo& operator=(const Grezzo&) = delete;

    bool Crea()
    {
        using namespace bench::grezzo;
        for (;;) {
            Firebird::ITransaction* t = nullptr;
            try {
                t = Inizia();
                contatore_->execute(&c_.st, t, nullptr, nullptr, uscitaContatore_, riga_.data());
                // A change of the counter that came back without its row took no number:
                // tried again, as a conflict is.
                if (Carica<short>(riga_.data() + ultimo_.offsetNullo) != 0) {
                    t->rollback(&c_.st);
                    continue;
                }
                const QByteArray n =
                    QByteArray::number(Intero(ultimo_, riga_.data() + ultimo_.offset))
                        .rightJustified(5, '0');
                Scrivi(parametro_.data() + numero_.offset, static_cast<unsigned short>(n.size()));
                std::memcpy(parametro_.data() + numero_.offset + 2, n.constData(),
                            static_cast<size_t>(n.size()));
                Scrivi<short>(parametro_.data() + numero_.offsetNullo, 0);
                documento_->execute(&c_.st, t, ingressoDocumento_, parametro_.data(), nullptr,
                                    nullptr);
                t->commit(&c_.st);
                return true;
            } catch (const Firebird::FbException& e) {
                const bool conflitto = Conflitto(e.getStatus());
                if (t)
                    try {
                        t->rollback(&c_.st);
                    } catch (const Firebird::FbException&) {
                    }
                if (!conflitto)
                    return false;
            }
        }
    }

private:
    Firebird::ITransaction* Inizia()
    {
        const unsigned char tpb[] = {isc_tpb_version3,
                                     isc_tpb_read_committed,
                                     isc_tpb_rec_version,
                                     isc_tpb_wait,
                                     isc_tpb_write,
                                     isc_tpb_lock_timeout,
                                     4,
                                     20,
                                     0,
                                     0,
                                     0};
        return c_.att->startTransaction(&c_.st, sizeof tpb, tpb);
    }
    // The refusals a waiting update meets when the row it waited for was changed.
    static bool Conflitto(Firebird::IStatus* stato)
    {
        const ISC_STATUS* s = stato->getErrors();
        for (; *s != isc_arg_end; s += 2) {
            if (*s == isc_arg_gds && (s[1] == isc_lock_conflict || s[1] == isc_update_conflict ||
                                      s[1] == isc_deadlock || s[1] == isc_concurrent_transaction))
                return true;
            if (*s == isc_arg_cstring)
                ++s;
        }
        return false;
    }

    bench::grezzo::Connessione c_;
    Firebird::IStatement* contatore_ = nullptr;
    Firebird::IStatement* documento_ = nullptr;
    Firebird::IMessageMetadata* uscitaContatore_ = nullptr;
    Firebird::IMessageMetadata* ingressoDocumento_ = nullptr;
    bench::grezzo::Colonna ultimo_, numero_;
    std::vector<unsigned char> riga_, parametro_;
};

Creazione PreparaGrezzo(core::TTabXForm& ctx)
{
    auto g = std::make_shared<Grezzo>(ctx.IBDatabase1.name());
    g->Crea(); // as the engine's side, one document before the start
    return [g] { return g->Crea(); };
}

// Seconds of one creation by one operator, averaged over `quanti`.
double UnaCreazione(const QString& archivio, int quanti)
{
    core::TTabXForm ctx(nullptr, 3);
    ctx.NumeroUtente = 1;
    ctx.IBDatabase1.setName(archivio);
    ctx.IBDatabase1.attach(kUtente, kPassword);
    CreaConMotore(ctx); // prepares the attachment's caches
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < quanti; ++k)
        CreaConMotore(ctx);
    return t.nsecsElapsed() / 1e9 / quanti;
}

// The numbers of this year's documents in `tabella` are 1..n, with no gap and no repeat (the
// leading digits of each number: a suffix after them is the series'). Else says what is wrong.
bool NumeriInFila(const QString& archivio, const QString& tabella)
{
    db::Database d;
    d.setName(archivio);
    d.attach(kUtente, kPassword);
    std::vector<long> numeri;
    {
        db::Transaction t(d, db::TransactionOptions::readOnly());
        db::Query q(d, t);
        q.setSql(QStringLiteral("SELECT NFATTURA FROM %1 WHERE EXTRACT(YEAR FROM DATAFATTURA) = "
                                "EXTRACT(YEAR FROM CURRENT_DATE)")
                     .arg(tabella));
        q.open();
        for (; !q.eof(); q.next()) {
            const QString n = q.field(0).asString();
            qsizetype cifre = 0;
            while (cifre < n.size() && n[cifre].isDigit())
                ++cifre;
            numeri.push_back(cifre > 0 ? n.left(cifre).toLong() : -1);
        }
        t.commit();
    }
    d.detach();
    std::sort(numeri.begin(), numeri.end());
    for (std::size_t i = 0; i < numeri.size(); ++i) {
        if (numeri[i] != static_cast<long>(i) + 1) {
            std::fprintf(stderr,
                         "ERRORE: in %s (%s) i numeri dell'anno non vanno da 1 a %zu: al posto "
                         "%zu c'è %ld\n",
                         qPrintable(tabella), qPrintable(archivio), numeri.size(), i + 1,
                         numeri[i]);
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PromptsMuti muti;
    ui::Prompts::install(&muti);

    const QString archivio = CreaArchivio(QStringLiteral("bench_numerazione.fdb"));
    std::atomic<int> rifiutati{0}, rifiutatiGrezzi{0};
    std::vector<double> rapporti;
    for (int g = 0; g < kGiri; ++g) {
        double grezzi = 0;
        double motore = 0;
        if (g % 2 == 0) {
            grezzi = Giro(archivio, kPerOperatore, PreparaGrezzo, rifiutatiGrezzi);
            motore = Giro(archivio, kPerOperatore, PreparaMotore, rifiutati);
        } else {
            motore = Giro(archivio, kPerOperatore, PreparaMotore, rifiutati);
            grezzi = Giro(archivio, kPerOperatore, PreparaGrezzo, rifiutatiGrezzi);
        }
        // A side that numbers fast by leaving gaps or giving a number twice is no measure.
        if (!NumeriInFila(archivio, QStringLiteral("FATTURE")) ||
            !NumeriInFila(archivio, QStringLiteral("GREZZI")))
            return 1;
        rapporti.push_back(grezzi / motore);
        std::printf("giro %d: grezzo %.0f doc/s, motore %.0f doc/s, rapporto %.2f\n", g + 1,
                    grezzi, motore, grezzi / motore);
    }
    std::printf("rifiutati: motore %d, grezzi %d\n", rifiutati.load(), rifiutatiGrezzi.load());

    const QString piccolo = CreaArchivio(QStringLiteral("bench_storia_1000.fdb"));
    const QString grande = CreaArchivio(QStringLiteral("bench_storia_50000.fdb"));
    Storia(piccolo, 1000);
    Storia(grande, 50000);
    std::vector<double> storia;
    for (int g = 0; g < kGiri; ++g) {
        double s1 = 0;
        double s2 = 0;
        if (g % 2 == 0) {
            s1 = UnaCreazione(piccolo, 50);
            s2 = UnaCreazione(grande, 50);
        } else {
            s2 = UnaCreazione(grande, 50);
            s1 = UnaCreazione(piccolo, 50);
        }
        if (!NumeriInFila(piccolo, QStringLiteral("FATTURE")) ||
            !NumeriInFila(grande, QStringLiteral("FATTURE")))
            return 1;
        storia.push_back(s2 / s1);
        std::printf("giro %d: 1.000 documenti %.3f ms, 50.000 documenti %.3f ms, rapporto %.2f\n",
                    g + 1, s1 * 1e3, s2 * 1e3, s2 / s1);
    }
    const double rOperatori = bench::Mediana(rapporti);
    const double rStoria = bench::Mediana(storia);
    for (const QString& a : {archivio, piccolo, grande}) {
        db::Database d;
        d.setName(a);
        d.attach(kUtente, kPassword);
        d.drop();
    }
    std::printf("%d giri alternati, mediane dei rapporti\n", kGiri);
    std::printf("20 operatori, documenti al secondo grezzo/motore: %.2f   obiettivo <= 3  %s\n",
                rOperatori, rOperatori <= 3 ? "raggiunto" : "NON raggiunto");
    std::printf("una creazione, 50.000 documenti contro 1.000: %.2f   obiettivo <= 1.3  %s\n",
                rStoria, rStoria <= 1.3 ? "raggiunto" : "NON raggiunto");
    return 0;
}
