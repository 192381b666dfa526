// A 10,000-row list of six columns, as the grid prints it: read from the archive and laid
// out on PDF pages by the print library's renderer, against the raw fetch of the same rows.
// The pages per second are reported as a counter.

#include "siblings/wumo/azioni.h"
#include "siblings/wumo/progetto.h"
#include "siblings/wumo/sorgenti.h"

#include "core/print/progetto_griglia.h"
#include "platform/db/db.h"
#include "platform/os/codepage.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRighe = 10000;
const QString kSelect = QStringLiteral(
    "SELECT CODICE, RAGSOC, CITTA, TELEFONO, IMPORTO, GIORNO FROM ELENCO ORDER BY CODICE");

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
        d.executeImmediate(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                           "INSERT INTO ELENCO VALUES (LPAD(:I, 7, '0'), 'Cliente numero ' || :I, "
                           "'Città di prova', '06 1234' || :I, :I * 1.25, "
                           "DATEADD(MOD(:I, 3000) DAY TO DATE '2020-01-01')); I = I + 1; END END")
                .arg(kRighe));
    }
};

Archivio& archivio()
{
    static Archivio a;
    return a;
}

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

void BM_LetturaGrezza(benchmark::State& state)
{
    db::Database d;
    d.setName(archivio().file);
    d.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    for (auto _ : state) {
        db::Transaction tr(d);
        db::Query q(d, tr);
        q.setSql(kSelect);
        qint64 n = 0;
        for (q.open(); !q.eof(); q.next())
            for (int i = 0; i < 6; ++i)
                n += q.field(i).asString().size();
        benchmark::DoNotOptimize(n);
        tr.rollback();
    }
    state.SetItemsProcessed(state.iterations() * kRighe);
}
BENCHMARK(BM_LetturaGrezza)->Unit(benchmark::kMillisecond);

void BM_StampaPdf(benchmark::State& state)
{
    db::Database d;
    d.setName(archivio().file);
    d.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    QTemporaryDir cartella;
    wumo::Stampa s;
    s.progetto = Progetto();
    s.dati.titolo = QStringLiteral("Stampa ELENCO");
    qint64 pagine = 0;
    for (auto _ : state) {
        s.dati.documenti = {wumo::Documento{{}, wumo::TabellaDaSQL(d, kSelect)}};
        pagine += wumo::ScriviPdf(s, cartella.filePath(QStringLiteral("elenco.pdf")));
    }
    state.SetItemsProcessed(state.iterations() * kRighe);
    state.counters["pagine"] = static_cast<double>(pagine) / state.iterations();
    state.counters["pagine_al_secondo"] =
        benchmark::Counter(static_cast<double>(pagine), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StampaPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
