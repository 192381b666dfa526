// Fetching 100,000 rows of ten columns through db::Query against a plain loop over the
// Firebird OO API on the same table, both turning every value into the same Qt value. Each
// side keeps its attachment and transaction for the whole run; the sides alternate, round
// after round, timed on the wall clock; the figure is the median of the rounds' ratios.
#include "misure.h"

#include "platform/db/db.h"

#include <firebird/Interface.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Firebird;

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

template <typename T> T at(const unsigned char* buf, unsigned off)
{
    T v;
    std::memcpy(&v, buf + off, sizeof v);
    return v;
}

// The raw side's attachment and transaction, made once.
struct Grezzo
{
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st{master->getStatus()};
    IXpbBuilder* dpb = nullptr;
    IAttachment* att = nullptr;
    ITransaction* tra = nullptr;

    explicit Grezzo(const QString& file)
    {
        IUtil* util = master->getUtilInterface();
        dpb = util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&st, isc_dpb_password, "masterkey");
        dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
        const QByteArray name = file.toUtf8();
        att = master->getDispatcher()->attachDatabase(
            &st, name.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        tra = att->startTransaction(&st, 0, nullptr);
    }
    ~Grezzo()
    {
        tra->rollback(&st);
        att->detach(&st);
        dpb->dispose();
        st.dispose();
    }

    // Seconds of one fetch of every row, statement prepared as the layer's is.
    double Leggi()
    {
        QElapsedTimer t;
        t.start();
        Sink s;
        IStatement* stmt =
            att->prepare(&st, tra, 0, kSelect, 3, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* meta = stmt->getOutputMetadata(&st);
        std::vector<unsigned char> buf(meta->getMessageLength(&st));
        unsigned off[10], nul[10];
        for (unsigned i = 0; i < 10; ++i) {
            off[i] = meta->getOffset(&st, i);
            nul[i] = meta->getNullOffset(&st, i);
        }
        const unsigned codLen = meta->getLength(&st, 7);
        IResultSet* rs = stmt->openCursor(&st, tra, nullptr, nullptr, meta, 0);
        int rows = 0;
        const unsigned char* b = buf.data();
        auto notNull = [&](int i) { return at<short>(b, nul[i]) == 0; };
        auto varying = [&](int i) {
            return QString::fromUtf8(reinterpret_cast<const char*>(b + off[i] + 2),
                                     at<unsigned short>(b, off[i]));
        };
        while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) {
            if (notNull(0))
                s.take(static_cast<qint64>(at<int32_t>(b, off[0])));
            if (notNull(1))
                s.take(varying(1));
            if (notNull(2))
                s.take(varying(2));
            if (notNull(3))
                s.take(static_cast<double>(at<int64_t>(b, off[3])) / 100.0);
            if (notNull(4))
                s.take(at<double>(b, off[4]));
            if (notNull(5))
                s.take(QDate::fromJulianDay(at<ISC_DATE>(b, off[5]) + 2400001LL));
            if (notNull(6)) {
                const ISC_TIMESTAMP ts = at<ISC_TIMESTAMP>(b, off[6]);
                s.take(QDateTime(
                    QDate::fromJulianDay(ts.timestamp_date + 2400001LL),
                    QTime::fromMSecsSinceStartOfDay(static_cast<int>(ts.timestamp_time / 10))));
            }
            if (notNull(7)) {
                const char* c = reinterpret_cast<const char*>(b + off[7]);
                int len = static_cast<int>(codLen);
                while (len > 0 && c[len - 1] == ' ')
                    --len;
                s.take(QString::fromUtf8(c, len));
            }
            if (notNull(8))
                s.take(static_cast<qint64>(at<int64_t>(b, off[8])));
            if (notNull(9))
                s.take(static_cast<qint64>(at<short>(b, off[9])));
            ++rows;
        }
        rs->close(&st);
        meta->release();
        stmt->free(&st);
        const double secondi = t.nsecsElapsed() / 1e9;
        Controlla(rows, "il lato grezzo");
        gUsati = gUsati + s.n;
        return secondi;
    }
};

} // namespace

int main()
{
    db::Database d;
    d.setName(archive().file);
    d.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    db::Transaction tr(d, db::TransactionOptions::main());
    Grezzo grezzo(archive().file);
    Strato(d, tr); // both sides read the table once before the rounds
    grezzo.Leggi();
    std::vector<double> rapporti;
    for (int g = 0; g < kRounds; ++g) {
        double strato = 0;
        double raw = 0;
        if (g % 2 == 0) {
            raw = grezzo.Leggi();
            strato = Strato(d, tr);
        } else {
            strato = Strato(d, tr);
            raw = grezzo.Leggi();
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
