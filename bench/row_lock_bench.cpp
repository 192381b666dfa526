// The row lock (lock a row, then release it) through TBloccoRiga against the same update in a
// raw no-wait transaction over the Firebird OO API; and reading one setting by name from a
// TABX of 2,000 settings through the context object against the same query, raw. Each pair
// runs in a fixed odd count of alternating turns and reports the median ratio of the turns.
#include "core/context/tabx_form.h"
#include "core/locks/blocco_riga.h"
#include "platform/db/db.h"

#include <firebird/Interface.h>

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace core;

using namespace Firebird;

namespace {

constexpr int kClienti = 1000;
constexpr int kSettaggi = 2000;

struct Archive
{
    QTemporaryDir dir;
    QString file;
    Archive()
    {
        file = dir.path() + QStringLiteral("/lock.fdb");
        db::Database d;
        d.setName(file);
        d.create(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        QFile f(QStringLiteral(":/schema/principale.sql"));
        f.open(QIODevice::ReadOnly);
        db::runScript(d, QString::fromUtf8(f.readAll()));
        d.executeImmediate(QStringLiteral(
            "CREATE TABLE BENCH_RIGHE (CODICE INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40))"));
        d.executeImmediate(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                "INSERT INTO BENCH_RIGHE VALUES (:I, 'Cliente ' || :I); I = I + 1; END END")
                .arg(kClienti));
        // General settings, and a user's own row for every tenth one.
        d.executeImmediate(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
                "'Parametro ' || :I, 'Valore ' || :I); "
                "IF (MOD(:I, 10) = 0) THEN INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES "
                "(GEN_ID(CODICETABXCOUNTER, 1), 'Parametro ' || :I, 'Mio ' || :I, 1); "
                "I = I + 1; END END")
                .arg(kSettaggi));
    }
};

Archive& archive()
{
    static Archive a;
    return a;
}

// Write system calls of this process so far: unlike time, a figure the disk's mood does not
// change from one run to the next.
qint64 scrittureSincrone()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& riga : io.readAll().split('\n')) {
        if (riga.startsWith("syscw:"))
            return riga.mid(6).trimmed().toLongLong();
    }
    return 0;
}

// One attachment through the OO API with a statement prepared once, run in a transaction of
// its own each time: the least any layer can do for the same work.
struct Grezzo
{
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st{master->getStatus()};
    IXpbBuilder* dpb = nullptr;
    IAttachment* att = nullptr;
    IStatement* stmt = nullptr;
    IMessageMetadata* in = nullptr;
    std::vector<unsigned char> buf;
    const unsigned char tpb[3] = {isc_tpb_version3, isc_tpb_concurrency, isc_tpb_nowait};

    explicit Grezzo(const char* sql)
    {
        IUtil* util = master->getUtilInterface();
        dpb = util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&st, isc_dpb_password, "masterkey");
        dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
        const QByteArray name = archive().file.toUtf8();
        att = master->getDispatcher()->attachDatabase(
            &st, name.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        ITransaction* tra = att->startTransaction(&st, sizeof tpb, tpb);
        stmt = att->prepare(&st, tra, 0, sql, 3, IStatement::PREPARE_PREFETCH_METADATA);
        tra->rollback(&st);
        in = stmt->getInputMetadata(&st);
        buf.resize(in->getMessageLength(&st));
    }
    ~Grezzo()
    {
        in->release();
        stmt->free(&st);
        att->detach(&st);
        dpb->dispose();
        st.dispose();
    }

    void intero(int32_t v)
    {
        std::memcpy(buf.data() + in->getOffset(&st, 0), &v, sizeof v);
        const short notNull = 0;
        std::memcpy(buf.data() + in->getNullOffset(&st, 0), &notNull, sizeof notNull);
    }
    void testo(const QByteArray& v)
    {
        const unsigned off = in->getOffset(&st, 0);
        const auto len = static_cast<uint16_t>(v.size());
        std::memcpy(buf.data() + off, &len, sizeof len);
        std::memcpy(buf.data() + off + sizeof len, v.constData(), v.size());
        const short notNull = 0;
        std::memcpy(buf.data() + in->getNullOffset(&st, 0), &notNull, sizeof notNull);
    }
};

double mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double gRapportoBlocco = 0;
double gRapportoTabX = 0;

// The row lock through TBloccoRiga against the same statement through the raw API. The two
// sides run in turns of a few operations, so that whatever the disk does at a moment falls on
// both; the figure is the median of the turns' ratios (layer / raw), with the write calls per
// operation of each side.
void BM_BloccoRigaControGrezzo(benchmark::State& state)
{
    constexpr int kTurno = 20;
    db::Database d;
    d.setName(archive().file);
    d.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    TBloccoRiga blocco(d, QStringLiteral("BENCH_RIGHE"), QStringLiteral("CODICE"));
    Grezzo grezzo("UPDATE BENCH_RIGHE SET CODICE=CODICE WHERE CODICE=?");
    std::vector<double> rapporti;
    qint64 scrittureStrato = 0, scrittureGrezze = 0, operazioni = 0;
    int k = 0;
    using Orologio = std::chrono::steady_clock;
    int turno = 0;
    for (auto _ : state) {
        // Which side goes first alternates from turn to turn.
        const auto latoGrezzo = [&] {
            const auto t0 = Orologio::now();
            const qint64 w0 = scrittureSincrone();
            for (int i = 0; i < kTurno; ++i) {
                const int32_t codice = k++ % kClienti + 1;
                grezzo.intero(codice);
                ITransaction* t = grezzo.att->startTransaction(&grezzo.st, 3, grezzo.tpb);
                grezzo.stmt->execute(&grezzo.st, t, grezzo.in, grezzo.buf.data(), nullptr,
                                     nullptr);
                t->rollback(&grezzo.st);
            }
            scrittureGrezze += scrittureSincrone() - w0;
            return std::chrono::duration<double>(Orologio::now() - t0).count();
        };
        const auto latoStrato = [&] {
            const auto t0 = Orologio::now();
            const qint64 w0 = scrittureSincrone();
            for (int i = 0; i < kTurno; ++i) {
                const int codice = k++ % kClienti + 1;
                if (!blocco.Blocca(codice, true) || !blocco.Blocca(codice, false))
                    state.SkipWithError("lock failed");
            }
            scrittureStrato += scrittureSincrone() - w0;
            return std::chrono::duration<double>(Orologio::now() - t0).count();
        };
        double raw = 0;
        double strato = 0;
        if (turno++ % 2 == 0) {
            raw = latoGrezzo();
            strato = latoStrato();
        } else {
            strato = latoStrato();
            raw = latoGrezzo();
        }
        if (raw > 0)
            rapporti.push_back(strato / raw);
        operazioni += kTurno;
    }
    gRapportoBlocco = mediana(rapporti);
    state.counters["rapporto_mediano"] = gRapportoBlocco;
    if (operazioni > 0) {
        state.counters["scritture_per_op_strato"] =
            static_cast<double>(scrittureStrato) / static_cast<double>(operazioni);
        state.counters["scritture_per_op_grezzo"] =
            static_cast<double>(scrittureGrezze) / static_cast<double>(operazioni);
    }
    state.SetItemsProcessed(2 * operazioni);
}

// One setting read by name from a TABX of 2,000 settings, through the context object against
// the same query prepared once through the raw API, in turns as above.
void BM_ValoreTabXControGrezzo(benchmark::State& state)
{
    constexpr int kTurno = 50;
    TTabXForm ctx(nullptr, 3);
    ctx.NumeroUtente = 1;
    ctx.IBDatabase1.setName(archive().file);
    ctx.IBDatabase1.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    Grezzo grezzo("SELECT TESTO FROM TABX WHERE (NOME=?)");
    IMessageMetadata* out = grezzo.stmt->getOutputMetadata(&grezzo.st);
    std::vector<unsigned char> riga(out->getMessageLength(&grezzo.st));
    QStringList nomi;
    QList<QByteArray> nomiUtf8;
    for (int i = 1; i <= kSettaggi; ++i) {
        nomi << QStringLiteral("Parametro %1").arg(i);
        nomiUtf8 << nomi.last().toUtf8();
    }
    ITransaction* lettura = grezzo.att->startTransaction(&grezzo.st, 3, grezzo.tpb);
    std::vector<double> rapporti;
    int k = 0;
    using Orologio = std::chrono::steady_clock;
    int turno = 0;
    for (auto _ : state) {
        const int inizio = k;
        const auto latoGrezzo = [&] {
            k = inizio;
            const auto t0 = Orologio::now();
            for (int i = 0; i < kTurno; ++i) {
                grezzo.testo(nomiUtf8[k++ % kSettaggi]);
                IResultSet* rs = grezzo.stmt->openCursor(&grezzo.st, lettura, grezzo.in,
                                                         grezzo.buf.data(), out, 0);
                if (rs->fetchNext(&grezzo.st, riga.data()) != IStatus::RESULT_OK)
                    state.SkipWithError("setting not found");
                rs->close(&grezzo.st);
            }
            return std::chrono::duration<double>(Orologio::now() - t0).count();
        };
        const auto latoStrato = [&] {
            k = inizio;
            const auto t0 = Orologio::now();
            for (int i = 0; i < kTurno; ++i) {
                const QString v = ctx.ValoreTabX(nomi[k++ % kSettaggi], false);
                if (v.isEmpty())
                    state.SkipWithError("setting not found");
            }
            return std::chrono::duration<double>(Orologio::now() - t0).count();
        };
        double raw = 0;
        double strato = 0;
        if (turno++ % 2 == 0) {
            raw = latoGrezzo();
            strato = latoStrato();
        } else {
            strato = latoStrato();
            raw = latoGrezzo();
        }
        if (raw > 0)
            rapporti.push_back(strato / raw);
    }
    lettura->rollback(&grezzo.st);
    out->release();
    gRapportoTabX = mediana(rapporti);
    state.counters["rapporto_mediano"] = gRapportoTabX;
}

} // namespace

// A fixed odd count of turns, the same on a quiet machine as on a loaded one: the median is
// then one turn's ratio, not the upper of two middle ones, and how many turns a minimum time
// allows does not decide it.
BENCHMARK(BM_BloccoRigaControGrezzo)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(21);
BENCHMARK(BM_ValoreTabXControGrezzo)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(101);
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("blocco di riga, strato contro grezzo (mediana dei turni): %.3f   obiettivo <= "
                "1.3  %s\n",
                gRapportoBlocco, gRapportoBlocco <= 1.3 ? "raggiunto" : "NON raggiunto");
    std::printf("ValoreTabX contro la stessa lettura grezza: %.3f   nessun obiettivo fissato\n",
                gRapportoTabX);
    return 0;
}
