// SQL over local tables: a statement over a Paradox table of 100,000 records, run by the layer
// (the table read through the local-table layer and queried by SQLite where the layer holds
// its records), against the leanest reader of the same answer: the same snapshot of the table
// the layer reads, turning into values only the fields the statement reads (the description of
// every record; the type, the date and the amount of the records it keeps), grouped by hand.
// Both sides give the same groups with the same totals. The sides run alternately, round after
// round, each going first in turn, and the figure is the median ratio. Both clocks start before
// the table is opened. Each side runs once untimed right before its clock: what the other side
// left in the caches and the heap then weighs on neither, and the figure does not depend on which
// side ran before. Goal: at or below 3.
#include "platform/localsql/sql_locale.h"

#include "misure.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QPair>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using localtables::Field;
using localtables::FieldType;
using localtables::Record;
using localtables::Table;

namespace {

constexpr int kRecord = 100000;
constexpr int kGiri = 11;

void Crea(const QString& cartella)
{
    Table t(cartella, QStringLiteral("PAGAMENT"));
    t.create({{QStringLiteral("Codice"), FieldType::Long, 0, 0},
              {QStringLiteral("Descrizione"), FieldType::Alpha, 40, 0},
              {QStringLiteral("Tipo"), FieldType::Alpha, 2, 0},
              {QStringLiteral("Importo"), FieldType::Number, 0, 0},
              {QStringLiteral("Data"), FieldType::Date, 0, 0}},
             1, 1252, true);
    QVector<Record> blocco;
    for (int i = 0; i < kRecord; ++i) {
        blocco.append({i + 1, QStringLiteral("Pagamento %1 città").arg(i + 1),
                       QStringLiteral("T%1").arg(i % 7), (i % 1000) * 1.25,
                       QDate(2020, 1, 1).addDays(i % 1500)});
        if (blocco.size() == 10000) {
            t.appendAll(blocco);
            blocco.clear();
        }
    }
    t.close();
}

double Secondi(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// Totals by type and year.
using Gruppi = QHash<QPair<QString, int>, double>;

// The layer: a new database each round, so the table is read every time.
double ConSql(const QString& cartella, Gruppi& gruppi)
{
    QElapsedTimer e;
    e.start();
    localsql::Database db(cartella);
    const localsql::Answer a = db.query(QStringLiteral(
        "SELECT XX.Tipo, EXTRACT(YEAR FROM XX.Data), SUM(XX.Importo) FROM \"PAGAMENT\" XX "
        "WHERE UPPER(XX.Descrizione) LIKE '%CITTÀ%' GROUP BY 1, 2"));
    gruppi.clear();
    for (const Record& r : a.rows)
        gruppi.insert({r[0].toString(), r[1].toInt()}, r[2].toDouble());
    return Secondi(e);
}

// The snapshot of the table the layer reads, only the fields the statement reads turned into
// values.
double SoloTabelle(const QString& cartella, Gruppi& gruppi)
{
    QElapsedTimer e;
    e.start();
    Table t(cartella, QStringLiteral("PAGAMENT"));
    t.open();
    const auto righe = t.snapshot();
    t.close();
    gruppi.clear();
    const QString cercata = QStringLiteral("CITTÀ");
    for (int i = 0; i < righe->recordCount(); ++i) {
        if (!righe->value(i, 1).toString().toUpper().contains(cercata))
            continue;
        gruppi[{righe->value(i, 2).toString(), righe->value(i, 4).toDate().year()}] +=
            righe->value(i, 3).toDouble();
    }
    return Secondi(e);
}

bool Uguali(const Gruppi& a, const Gruppi& b)
{
    if (a.size() != b.size())
        return false;
    for (auto i = a.constBegin(); i != a.constEnd(); ++i)
        if (!b.contains(i.key()) || qAbs(b.value(i.key()) - i.value()) > 0.001)
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QElapsedTimer e;
    e.start();
    Crea(dir.path());
    std::printf("tabella di %d record preparata in %.1f s\n", kRecord, Secondi(e));
    std::vector<double> rapporti, tempiSql, tempiTabelle;
    for (int g = 0; g < kGiri; ++g) {
        // The sides take turns at going first.
        Gruppi a, b;
        double tabelle = 0, sql = 0;
        const auto latoTabelle = [&] {
            SoloTabelle(dir.path(), a);
            tabelle = SoloTabelle(dir.path(), a);
        };
        const auto latoSql = [&] {
            ConSql(dir.path(), b);
            sql = ConSql(dir.path(), b);
        };
        if (g % 2 == 0) {
            latoTabelle();
            latoSql();
        } else {
            latoSql();
            latoTabelle();
        }
        if (a.isEmpty() || !Uguali(a, b)) {
            std::fprintf(stderr, "ERRORE: gruppi diversi (%lld / %lld)\n",
                         static_cast<long long>(a.size()), static_cast<long long>(b.size()));
            return 1;
        }
        rapporti.push_back(sql / tabelle);
        tempiSql.push_back(sql);
        tempiTabelle.push_back(tabelle);
        std::printf("giro %d: sql %.1f ms, tabelle %.1f ms\n", g + 1, sql * 1000, tabelle * 1000);
    }
    const double r = bench::Mediana(rapporti);
    std::printf("mediane: sql %.1f ms, tabelle %.1f ms\n", bench::Mediana(tempiSql) * 1000,
                bench::Mediana(tempiTabelle) * 1000);
    std::printf("%-62s %8.2f   obiettivo <= 3  %s\n",
                "interrogazione SQL / lettura dei soli campi dell'istruzione", r,
                r <= 3 ? "raggiunto" : "NON raggiunto");
    return 0;
}
