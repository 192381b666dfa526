// Fetching 100,000 rows of ten columns through db::Query against a plain loop over the
// Firebird OO API on the same table, both turning every value into the same Qt value. Each
// side keeps its attachment and transaction for the whole run; the sides alternate, round
// after round, timed on the wall clock; the figure is the median of the rounds' ratios.
#include "lettura_grezza.h"
#include "misure.h"

#include "platform/db/db.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kRows = 100000;
constexpr int kRounds = 9;
const char* const kSelect =
    "SELECT ID, NOME, CITTA, IMPORTO, PESO, GIORNO, ISTANTE, CODICE, GRANDE, FLAG FROM B";

struct Archive
{
    QTemporaryDir dir;
    QString file;
    Archive()
    {
        file = dir.path() + QStringLiteral("/bench.fdb");
        db::Database d;
        d.setName(file);
        d.create(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        d.executeImmediate(QStringLiteral(
            "CREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), "
            "CITTA VARCHAR(30), IMPORTO NUMERIC(15,2), PESO DOUBLE PRECISION, GIORNO DATE, "
            "ISTANTE TIMESTAMP, CODICE CHAR(5), GRANDE BIGINT, FLAG SMALLINT)"));
        d.executeImmediate(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                "INSERT INTO B VALUES (:I, 'Cliente numero ' || :I, 'Città di prova', :I * 1.25, "
                ":I / 3.0, DATEADD(MOD(:I, 3000) DAY TO DATE '2020-01-01'), CURRENT_TIMESTAMP, "
                "'AB', :I * 1000, MOD(:I, 7)); I = I + 1; END END")
                .arg(kRows));
    }
};

Archive& archive()
{
    static Archive a;
    return a;
}

struct Sink
{
    qint64 n = 0;
    void take(qint64 v) { n += v; }
    void take(double v) { n += static_cast<qint64>(v); }
    void take(const QString& s) { n += s.size(); }
    void take(const QDate& d) { n += d.day(); }
    void take(const QDateTime& d) { n += d.time().second(); }
};

volatile qint64 gUsati = 0;

void Controlla(int rows, const char* side)
{
    if (rows != kRows) {
        std::fprintf(stderr, "ERRORE: %s ha letto %d righe invece di %d\n", side, rows, kRows);
        std::exit(1);
    }
}

// Seconds of one fetch of every row through the access layer.
double Strato(db::Database& d, db::Transaction& tr)
{
    QElapsedTimer t;
    t.start();
    Sink s;
    db::Query q(d, tr);
    q.setSql(QString::fromLatin1(kSelect));
    int rows = 0;
    for (q.open(); !q.eof(); q.next()) {
        s.take(q.field("ID").asInt64());
        s.take(q.field("NOME").asString());
        s.take(q.field("CITTA").asString());
        s.take(q.field("IMPORTO").asDouble());
        s.take(q.field("PESO").asDouble());
        s.take(q.field("GIORNO").asDate());
        s.take(q.field("ISTANTE").asDateTime());
        s.take(q.field("CODICE").asString());
        s.take(q.field("GRANDE").asInt64());
        s.take(q.field("FLAG").asInt64());
        ++rows;
    }
    const double secondi = t.nsecsElapsed() / 1e9;
    Controlla(rows, "lo strato");
    gUsati = gUsati + s.n; // the values are used
    return secondi;
}

// Seconds of one fetch of every row through the raw reader, statement prepared as the layer's
// is.
double Grezzo(bench::grezzo::Connessione& c, bench::grezzo::Transazione& tra)
{
    using namespace bench::grezzo;
    QElapsedTimer t;
    t.start();
    Sink s;
    int rows = 0;
    {
        Istruzione q(c, tra, QString::fromLatin1(kSelect));
        for (q.Apri(tra); q.Prossima(); ++rows) {
            if (!q.Nullo(0))
                s.take(q.LeggiIntero(0));
            if (!q.Nullo(1))
                s.take(q.LeggiTesto(1));
            if (!q.Nullo(2))
                s.take(q.LeggiTesto(2));
            if (!q.Nullo(3))
                s.take(q.LeggiDecimale(3));
            if (!q.Nullo(4))
                s.take(q.LeggiDecimale(4));
            if (!q.Nullo(5))
                s.take(q.LeggiData(5));
            if (!q.Nullo(6))
                s.take(q.LeggiIstante(6));
            if (!q.Nullo(7))
                s.take(q.LeggiTesto(7));
            if (!q.Nullo(8))
                s.take(q.LeggiIntero(8));
            if (!q.Nullo(9))
                s.take(q.LeggiIntero(9));
        }
    }
    const double secondi = t.nsecsElapsed() / 1e9;
    Controlla(rows, "il lato grezzo");
    gUsati = gUsati + s.n;
    return secondi;
}

} // namespace

int main()
{
    db::Database d;
    d.setName(archive().file);
    d.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    db::Transaction tr(d, db::TransactionOptions::main());
    // The raw side's attachment and transaction, of the same kind as the layer's.
    bench::grezzo::Connessione grezzo(archive().file);
    bench::grezzo::Transazione trGrezza(grezzo, bench::grezzo::Tipo::Scrittura);
    Strato(d, tr); // both sides read the table once before the rounds
    Grezzo(grezzo, trGrezza);
    std::vector<double> rapporti;
    for (int g = 0; g < kRounds; ++g) {
        double strato = 0;
        double raw = 0;
        if (g % 2 == 0) {
            raw = Grezzo(grezzo, trGrezza);
            strato = Strato(d, tr);
        } else {
            strato = Strato(d, tr);
            raw = Grezzo(grezzo, trGrezza);
        }
        rapporti.push_back(strato / raw);
        std::printf("giro %d: grezzo %.1f ms, db::Query %.1f ms, rapporto %.3f\n", g + 1,
                    raw * 1e3, strato * 1e3, strato / raw);
    }
    const double r = bench::Mediana(rapporti);
    std::printf("%d righe di dieci colonne, %d giri alternati, tempo reale, mediane\n", kRows,
                kRounds);
    // The goal the project holds for reading through its own query class.
    constexpr double kObiettivo = 1.3;
    std::printf("db::Query contro il ciclo grezzo dell'API OO: %.3f   obiettivo <= %.1f  %s\n", r,
                kObiettivo, r <= kObiettivo ? "raggiunto" : "NON raggiunto");
    return 0;
}
