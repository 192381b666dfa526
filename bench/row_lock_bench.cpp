// The row lock (lock a row, then release it) through TBloccoRiga against the same update in a
// raw no-wait transaction over the Firebird OO API; and reading one setting by name from a
// TABX of 2,000 settings through the context object.
#include "core/context/tabx_form.h"
#include "core/locks/blocco_riga.h"
#include "platform/db/db.h"

#include <firebird/Interface.h>

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>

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
        d.executeImmediate(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
            "INSERT INTO BENCH_RIGHE VALUES (:I, 'Cliente ' || :I); I = I + 1; END END")
                               .arg(kClienti));
        // General settings, and a user's own row for every tenth one.
        d.executeImmediate(QStringLiteral(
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

void BM_BloccoRiga(benchmark::State& state)
{
    db::Database d;
    d.setName(archive().file);
    d.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    TBloccoRiga blocco(d, QStringLiteral("BENCH_RIGHE"), QStringLiteral("CODICE"));
    int k = 0;
    for (auto _ : state) {
        const int codice = k++ % kClienti + 1;
        if (!blocco.Blocca(codice, true) || !blocco.Blocca(codice, false))
            state.SkipWithError("lock failed");
    }
}

void BM_RawNowait(benchmark::State& state)
{
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IUtil* util = master->getUtilInterface();
    IXpbBuilder* dpb = util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&st, isc_dpb_password, "masterkey");
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    const QByteArray name = archive().file.toUtf8();
    IAttachment* att = master->getDispatcher()->attachDatabase(
        &st, name.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_concurrency, isc_tpb_nowait};
    ITransaction* tra = att->startTransaction(&st, sizeof tpb, tpb);
    IStatement* stmt = att->prepare(&st, tra, 0,
                                    "UPDATE BENCH_RIGHE SET CODICE=CODICE WHERE CODICE=?", 3,
                                    IStatement::PREPARE_PREFETCH_METADATA);
    tra->rollback(&st);
    IMessageMetadata* in = stmt->getInputMetadata(&st);
    std::vector<unsigned char> buf(in->getMessageLength(&st));
    const unsigned off = in->getOffset(&st, 0), nul = in->getNullOffset(&st, 0);
    int k = 0;
    for (auto _ : state) {
        const int32_t codice = k++ % kClienti + 1;
        std::memcpy(buf.data() + off, &codice, sizeof codice);
        const short notNull = 0;
        std::memcpy(buf.data() + nul, &notNull, sizeof notNull);
        ITransaction* t = att->startTransaction(&st, sizeof tpb, tpb);
        stmt->execute(&st, t, in, buf.data(), nullptr, nullptr);
        if (stmt->getAffectedRecords(&st) != 1)
            state.SkipWithError("row not updated");
        t->rollback(&st);
    }
    in->release();
    stmt->free(&st);
    att->detach(&st);
    dpb->dispose();
    st.dispose();
}

void BM_ValoreTabX(benchmark::State& state)
{
    const bool perUtente = state.range(0) != 0;
    TTabXForm ctx(nullptr, 3);
    ctx.NumeroUtente = 1;
    ctx.IBDatabase1.setName(archive().file);
    ctx.IBDatabase1.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    QStringList nomi;
    for (int i = 1; i <= kSettaggi; ++i)
        nomi << QStringLiteral("Parametro %1").arg(i);
    int k = 0;
    for (auto _ : state) {
        const QString v = ctx.ValoreTabX(nomi[k++ % kSettaggi], perUtente);
        if (!perUtente && v.isEmpty())
            state.SkipWithError("setting not found");
        benchmark::DoNotOptimize(v.size());
    }
}

} // namespace

BENCHMARK(BM_RawNowait)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_BloccoRiga)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_ValoreTabX)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK_MAIN();
