// Local tables: what a change costs against the size of the table and against one sync of the
// same disk, and reading and searching a table through the layer against pxlib itself, both
// sides timed from the table's opening. Single appends against a batch of the same records,
// on disk and on a folder in memory, are printed without a goal.
// Every change is synced to disk as the layer always does; the sides run alternately, round
// after round, on copies of the same files, and the figures are medians. A plain program:
// the sides alternate and the goals are ratios.
#include "platform/localtables/local_table.h"

#include "misure.h"

extern "C" {
#include <paradox.h>
}

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using localtables::Field;
using localtables::FieldType;
using localtables::OpenMode;
using localtables::Record;
using localtables::Table;

namespace {

constexpr int kGiri = 9;

// A register of clients as the accounting program keeps it: keyed by code.
QVector<Field> Campi()
{
    return {{QStringLiteral("CODICE"), FieldType::Long, 0, 0},
            {QStringLiteral("RAGSOC"), FieldType::Alpha, 40, 0},
            {QStringLiteral("CITTA"), FieldType::Alpha, 30, 0},
            {QStringLiteral("SALDO"), FieldType::Number, 0, 0},
            {QStringLiteral("DATAINS"), FieldType::Date, 0, 0}};
}

Record Cliente(int codice, const QString& nome = {})
{
    return {codice, nome.isEmpty() ? QStringLiteral("Cliente %1").arg(codice) : nome,
            QStringLiteral("Città %1").arg(codice % 97), codice * 1.5,
            QDate(2020, 1, 1).addDays(codice % 2000)};
}

// A table of `quanti` clients with codes 2, 4, 6, ... made through the layer: the first
// thousand in one write, the rest in batches of a thousand (each as large as the table at
// most, so written in place).
void Crea(const QString& cartella, int quanti)
{
    QDir().mkpath(cartella);
    Table t(cartella, QStringLiteral("CLIENTI"));
    t.create(Campi(), 1, 1252, true);
    for (int da = 0; da < quanti; da += 1000) {
        QVector<Record> blocco;
        for (int i = da; i < qMin(quanti, da + 1000); ++i) {
            blocco.append(Cliente(2 * (i + 1)));
        }
        t.appendAll(blocco);
    }
}

// The copy is synced before any clock starts: else the first sync of a change would write
// the whole copy out, and the first change would be timed with the copy's work.
void Copia(const QString& da, const QString& a)
{
    QDir(a).removeRecursively();
    QDir().mkpath(a);
    for (const QString& f : QDir(da).entryList(QDir::Files)) {
        QFile::copy(QDir(da).filePath(f), QDir(a).filePath(f));
        const int fd = ::open(QFile::encodeName(QDir(a).filePath(f)).constData(), O_RDONLY);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    const int cartella = ::open(QFile::encodeName(a).constData(), O_RDONLY | O_DIRECTORY);
    if (cartella >= 0) {
        ::fsync(cartella);
        ::close(cartella);
    }
}

double Secondi(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// Each a mean over kOperazioni changes of the kind, in seconds.
struct Cambio
{
    double append = 0;      // a new client at the end of the code order
    double appendMezzo = 0; // a new client between two codes
    double update = 0;      // a name changed
    double primoCambio = 0; // the first change after opening, with what it prepares
};

// Changes of each kind timed per round: one alone is too short for a loaded machine's clock.
constexpr int kOperazioni = 20;

// One round on a fresh copy (made by the caller): the table opened, then each kind of change
// timed by itself.
Cambio Cambi(const QString& copia, int quanti)
{
    Cambio c;
    Table t(copia, QStringLiteral("CLIENTI"));
    t.open(OpenMode::Exclusive);
    if (t.recordCount() != quanti) {
        std::fprintf(stderr, "ERRORE: %d record invece di %d\n", t.recordCount(), quanti);
        std::exit(1);
    }
    QElapsedTimer e;
    e.start();
    t.append(Cliente(2 * quanti + 2));
    c.primoCambio = Secondi(e);
    e.restart();
    for (int k = 0; k < kOperazioni; ++k) {
        t.append(Cliente(2 * quanti + 4 + 2 * k));
    }
    c.append = Secondi(e) / kOperazioni;
    e.restart();
    for (int k = 0; k < kOperazioni; ++k) {
        t.append(Cliente(quanti + 1 + 2 * k)); // odd: between two present codes
    }
    c.appendMezzo = Secondi(e) / kOperazioni;
    std::vector<int> posti;
    for (int k = 0; k < kOperazioni; ++k) {
        posti.push_back(t.seek({quanti + 2 * k}));
    }
    e.restart();
    for (int k = 0; k < kOperazioni; ++k) {
        t.update(posti[k], Cliente(quanti + 2 * k, QStringLiteral("Cambiato")));
    }
    c.update = Secondi(e) / kOperazioni;
    if (t.recordCount() != quanti + 1 + 2 * kOperazioni ||
        t.record(t.seek({quanti}))[1].toString() != QStringLiteral("Cambiato") ||
        t.record(t.seek({quanti + 2 * (kOperazioni - 1)}))[1].toString() !=
            QStringLiteral("Cambiato")) {
        std::fprintf(stderr, "ERRORE: la tabella non contiene ciò che è stato scritto\n");
        std::exit(1);
    }
    return c;
}

// 1,000 clients appended one call each, against the same clients in one call.
double Singoli(const QString& modello, const QString& copia, int dopo)
{
    Copia(modello, copia);
    Table t(copia, QStringLiteral("CLIENTI"));
    t.open(OpenMode::Exclusive);
    // The records made before the clock starts, as the batch's are: both sides time the
    // writing alone.
    QVector<Record> righe;
    for (int i = 0; i < 1000; ++i) {
        righe.append(Cliente(dopo + 2 * (i + 1)));
    }
    QElapsedTimer e;
    e.start();
    for (const Record& r : righe) {
        t.append(r);
    }
    const double s = Secondi(e);
    if (t.recordCount() != 2000) {
        std::fprintf(stderr, "ERRORE: %d record invece di 2000\n", t.recordCount());
        std::exit(1);
    }
    return s;
}

double Blocco(const QString& modello, const QString& copia, int dopo)
{
    Copia(modello, copia);
    Table t(copia, QStringLiteral("CLIENTI"));
    t.open(OpenMode::Exclusive);
    QVector<Record> righe;
    for (int i = 0; i < 1000; ++i) {
        righe.append(Cliente(dopo + 2 * (i + 1)));
    }
    QElapsedTimer e;
    e.start();
    t.appendAll(righe);
    const double s = Secondi(e);
    if (t.recordCount() != 2000) {
        std::fprintf(stderr, "ERRORE: %d record invece di 2000\n", t.recordCount());
        std::exit(1);
    }
    return s;
}

// The table read through the layer: opened, every record turned into values.
double LetturaStrato(const QString& cartella, int quanti)
{
    QElapsedTimer e;
    e.start();
    Table t(cartella, QStringLiteral("CLIENTI"));
    t.open(OpenMode::Shared);
    double somma = 0;
    for (int i = 0; i < t.recordCount(); ++i) {
        somma += t.record(i)[3].toDouble();
    }
    const double s = Secondi(e);
    if (t.recordCount() != quanti || somma <= 0) {
        std::fprintf(stderr, "ERRORE: lettura di %d record invece di %d\n", t.recordCount(),
                     quanti);
        std::exit(1);
    }
    return s;
}

// The same read through pxlib directly: every record, every field decoded.
double LetturaPxlib(const QString& cartella, int quanti)
{
    QElapsedTimer e;
    e.start();
    pxdoc_t* doc = PX_new();
    const QByteArray file =
        QFile::encodeName(QDir(cartella).filePath(QStringLiteral("CLIENTI.DB")));
    if (PX_open_file(doc, file.constData()) != 0) {
        std::fprintf(stderr, "ERRORE: pxlib non apre la tabella\n");
        std::exit(1);
    }
    std::vector<char> buffer(static_cast<size_t>(PX_get_recordsize(doc)));
    const int n = PX_get_num_records(doc);
    double somma = 0;
    for (int r = 0; r < n; ++r) {
        char* p = PX_get_record(doc, r, buffer.data());
        if (p == nullptr) {
            std::fprintf(stderr, "ERRORE: pxlib non legge il record %d\n", r);
            std::exit(1);
        }
        long codice = 0;
        long data = 0;
        double saldo = 0;
        char* nome = nullptr;
        char* citta = nullptr;
        PX_get_data_long(doc, p, 4, &codice);
        PX_get_data_alpha(doc, p + 4, 40, &nome);
        PX_get_data_alpha(doc, p + 44, 30, &citta);
        PX_get_data_double(doc, p + 74, 8, &saldo);
        PX_get_data_long(doc, p + 82, 4, &data);
        const QString a = QString::fromLatin1(nome);
        const QString b = QString::fromLatin1(citta);
        doc->free(doc, nome);
        doc->free(doc, citta);
        somma += saldo + a.size() * 0 + b.size() * 0;
    }
    PX_delete(doc);
    const double s = Secondi(e);
    if (n != quanti || somma <= 0) {
        std::fprintf(stderr, "ERRORE: pxlib legge %d record invece di %d\n", n, quanti);
        std::exit(1);
    }
    return s;
}

// A search as the accounting pick forms make it, each side timed from the opening of the
// table (the layer reads and orders its records there, pxlib reads and sorts in the search):
// the nearest record to a key and the records of a range from it, every field of each turned
// into a value. By code (the primary key) and by name (an order over a field without index,
// letter case ignored).
struct Ricerca
{
    int codiceVicino = 0; // the code of the nearest record
    int righe = 0;        // records in the range
    double somma = 0;     // of their balances: both sides must read the same records
};

constexpr int kDaCodice = 77777; // odd: between two present codes
constexpr int kACodice = 79777;  // a thousand codes after it
const char* const kDaNome = "CLIENTE 5";
const char* const kANome = "CLIENTE 50999";

void LeggiRecord(const Record& r, Ricerca& esito)
{
    QString testo;
    for (const QVariant& v : r) {
        if (v.typeId() == QMetaType::QString) {
            testo = v.toString();
        }
    }
    esito.somma += r[3].toDouble() + testo.size() * 0;
    ++esito.righe;
}

double RicercaStrato(const QString& cartella, bool perNome, Ricerca& esito)
{
    QElapsedTimer e;
    e.start();
    Table t(cartella, QStringLiteral("CLIENTI"));
    t.open(OpenMode::Shared);
    t.defineOrder(QStringLiteral("RagSoc"), {QStringLiteral("RAGSOC")}, true);
    t.selectOrder(perNome ? QStringLiteral("RagSoc") : QString());
    const Record da = perNome ? Record{QString::fromLatin1(kDaNome)} : Record{kDaCodice};
    const Record a = perNome ? Record{QString::fromLatin1(kANome)} : Record{kACodice};
    const int vicino = t.findNearest(da);
    esito.codiceVicino = vicino < 0 ? -1 : t.record(vicino)[0].toInt();
    for (int r : t.range(da, a)) {
        LeggiRecord(t.record(r), esito);
    }
    return Secondi(e);
}

// pxlib has the records and no order but the file's: by code it looks the key up by halves
// over the records, by name it reads every record and keeps, in name order, those of the
// range.
Record RecordPxlib(pxdoc_t* doc, char* p)
{
    long codice = 0;
    long data = 0;
    double saldo = 0;
    char* nome = nullptr;
    char* citta = nullptr;
    PX_get_data_long(doc, p, 4, &codice);
    PX_get_data_alpha(doc, p + 4, 40, &nome);
    PX_get_data_alpha(doc, p + 44, 30, &citta);
    PX_get_data_double(doc, p + 74, 8, &saldo);
    PX_get_data_long(doc, p + 82, 4, &data);
    Record r{static_cast<int>(codice), QString::fromLatin1(nome), QString::fromLatin1(citta),
             saldo, QDate::fromJulianDay(data + 1721425)};
    doc->free(doc, nome);
    doc->free(doc, citta);
    return r;
}

double RicercaPxlib(const QString& cartella, bool perNome, Ricerca& esito)
{
    QElapsedTimer e;
    e.start();
    pxdoc_t* doc = PX_new();
    const QByteArray file =
        QFile::encodeName(QDir(cartella).filePath(QStringLiteral("CLIENTI.DB")));
    if (PX_open_file(doc, file.constData()) != 0) {
        std::fprintf(stderr, "ERRORE: pxlib non apre la tabella\n");
        std::exit(1);
    }
    std::vector<char> buffer(static_cast<size_t>(PX_get_recordsize(doc)));
    const int n = PX_get_num_records(doc);
    const auto leggi = [&](int i) {
        char* p = PX_get_record(doc, i, buffer.data());
        if (p == nullptr) {
            std::fprintf(stderr, "ERRORE: pxlib non legge il record %d\n", i);
            std::exit(1);
        }
        return RecordPxlib(doc, p);
    };
    if (!perNome) {
        int basso = 0;
        int alto = n;
        while (basso < alto) {
            const int m = basso + (alto - basso) / 2;
            if (leggi(m)[0].toInt() < kDaCodice) {
                basso = m + 1;
            } else {
                alto = m;
            }
        }
        esito.codiceVicino = basso < n ? leggi(basso)[0].toInt() : -1;
        for (int i = basso; i < n; ++i) {
            const Record r = leggi(i);
            if (r[0].toInt() > kACodice) {
                break;
            }
            LeggiRecord(r, esito);
        }
    } else {
        const QString da = QString::fromLatin1(kDaNome);
        const QString a = QString::fromLatin1(kANome);
        std::vector<std::pair<QString, Record>> scelti;
        for (int i = 0; i < n; ++i) {
            Record r = leggi(i);
            const QString nome = r[1].toString().toUpper();
            if (nome >= da && nome <= a) {
                scelti.emplace_back(nome, std::move(r));
            }
        }
        std::stable_sort(scelti.begin(), scelti.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        esito.codiceVicino = scelti.empty() ? -1 : scelti.front().second[0].toInt();
        for (const auto& s : scelti) {
            LeggiRecord(s.second, esito);
        }
    }
    PX_delete(doc);
    return Secondi(e);
}

// One sync of a small change of a file in `cartella`, as a durable write ends: the median of
// kGiri, in seconds.
double UnaSincronizzazione(const QString& cartella)
{
    const QByteArray nome = QFile::encodeName(QDir(cartella).filePath(QStringLiteral("sync")));
    const int fd = ::open(nome.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "ERRORE: file di prova non creato in %s\n", nome.constData());
        std::exit(1);
    }
    std::vector<double> tempi;
    char blocco[2048] = {};
    for (int g = 0; g < kGiri; ++g) {
        blocco[0] = static_cast<char>(g);
        if (::pwrite(fd, blocco, sizeof blocco, 0) != static_cast<ssize_t>(sizeof blocco)) {
            std::fprintf(stderr, "ERRORE: scrittura di prova non riuscita\n");
            std::exit(1);
        }
        QElapsedTimer e;
        e.start();
        ::fdatasync(fd);
        tempi.push_back(Secondi(e));
    }
    ::close(fd);
    QFile::remove(QString::fromLocal8Bit(nome));
    return bench::Mediana(tempi);
}

void Riga(const char* cosa, double valore, const char* obiettivo, bool ok)
{
    std::printf("%-62s %8.2f   obiettivo %s  %s\n", cosa, valore, obiettivo,
                ok ? "raggiunto" : "NON raggiunto");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString piccola = dir.filePath(QStringLiteral("1000"));
    const QString grande = dir.filePath(QStringLiteral("100000"));
    QElapsedTimer e;
    e.start();
    Crea(piccola, 1000);
    Crea(grande, 100000);
    std::printf("tabelle preparate in %.1f s\n", Secondi(e));

    std::vector<double> append, appendMezzo, update, primo, appendSync;
    for (int g = 0; g < kGiri; ++g) {
        // The order of the sizes alternates from round to round.
        const bool primaPiccola = g % 2 == 0;
        // Both copies are made before either side is timed: the disk's work after copying a
        // table (8 MB for the large one) falls on whichever side comes first, in turn, not
        // always on the large table's own first change.
        const QString copiaPiccola = dir.filePath(QStringLiteral("copia-1000"));
        const QString copiaGrande = dir.filePath(QStringLiteral("copia-100000"));
        Copia(piccola, copiaPiccola);
        Copia(grande, copiaGrande);
        Cambio p;
        Cambio q;
        if (primaPiccola) {
            p = Cambi(copiaPiccola, 1000);
            q = Cambi(copiaGrande, 100000);
        } else {
            q = Cambi(copiaGrande, 100000);
            p = Cambi(copiaPiccola, 1000);
        }
        append.push_back(q.append / p.append);
        appendMezzo.push_back(q.appendMezzo / p.appendMezzo);
        update.push_back(q.update / p.update);
        primo.push_back(q.primoCambio / p.primoCambio);
        // One durable append of the small table against one sync of the same disk, measured
        // beside it.
        appendSync.push_back(p.append / UnaSincronizzazione(dir.path()));
        std::printf("giro %d: append %.2f/%.2f ms, in mezzo %.2f/%.2f ms, update %.2f/%.2f ms, "
                    "primo cambio %.2f/%.2f ms (1.000/100.000)\n",
                    g + 1, p.append * 1e3, q.append * 1e3, p.appendMezzo * 1e3,
                    q.appendMezzo * 1e3, p.update * 1e3, q.update * 1e3, p.primoCambio * 1e3,
                    q.primoCambio * 1e3);
    }

    std::vector<double> singoliBlocco, singoli, blocchi;
    for (int g = 0; g < 3; ++g) {
        double s = 0;
        double b = 0;
        if (g % 2 == 0) {
            s = Singoli(piccola, dir.filePath(QStringLiteral("copia")), 2000);
            b = Blocco(piccola, dir.filePath(QStringLiteral("copia")), 2000);
        } else {
            b = Blocco(piccola, dir.filePath(QStringLiteral("copia")), 2000);
            s = Singoli(piccola, dir.filePath(QStringLiteral("copia")), 2000);
        }
        singoli.push_back(s);
        blocchi.push_back(b);
        singoliBlocco.push_back(s / b);
        std::printf("giro %d: 1.000 append singoli %.3f s, un blocco di 1.000 %.3f s\n", g + 1, s,
                    b);
    }

    // The same on a folder in memory, where a sync costs nothing: what is left is the work of
    // the layer itself.
    std::vector<double> memoriaSingoliBlocco, memoriaSingolo, memoriaRecordBlocco;
    QTemporaryDir memoria(QStringLiteral("/dev/shm/velmo-bench-XXXXXX"));
    if (!memoria.isValid()) {
        std::fprintf(stderr, "ERRORE: nessuna cartella in memoria (/dev/shm)\n");
        return 1;
    }
    const QString m = memoria.filePath(QStringLiteral("1000"));
    Copia(piccola, m);
    for (int g = 0; g < 5; ++g) {
        double s = 0;
        double b = 0;
        if (g % 2 == 0) {
            s = Singoli(m, memoria.filePath(QStringLiteral("copia")), 2000);
            b = Blocco(m, memoria.filePath(QStringLiteral("copia")), 2000);
        } else {
            b = Blocco(m, memoria.filePath(QStringLiteral("copia")), 2000);
            s = Singoli(m, memoria.filePath(QStringLiteral("copia")), 2000);
        }
        memoriaSingoliBlocco.push_back(s / b);
        memoriaSingolo.push_back(s / 1000);
        memoriaRecordBlocco.push_back(b / 1000);
        std::printf("giro %d in memoria: 1.000 append singoli %.3f s, un blocco di 1.000 %.3f s\n",
                    g + 1, s, b);
    }

    std::vector<double> lettura;
    for (int g = 0; g < 5; ++g) {
        double strato = 0;
        double px = 0;
        if (g % 2 == 0) {
            strato = LetturaStrato(grande, 100000);
            px = LetturaPxlib(grande, 100000);
        } else {
            px = LetturaPxlib(grande, 100000);
            strato = LetturaStrato(grande, 100000);
        }
        lettura.push_back(strato / px);
        std::printf("giro %d: lettura di 100.000 record, strato %.3f s, pxlib %.3f s\n", g + 1,
                    strato, px);
    }

    // Searches: the two sides alternate, each on its own opening of the table.
    std::vector<double> perCodice, perNome;
    for (int g = 0; g < kGiri; ++g) {
        for (const bool nome : {false, true}) {
            Ricerca a;
            Ricerca b;
            double strato = 0;
            double px = 0;
            if (g % 2 == 0) {
                strato = RicercaStrato(grande, nome, a);
                px = RicercaPxlib(grande, nome, b);
            } else {
                px = RicercaPxlib(grande, nome, b);
                strato = RicercaStrato(grande, nome, a);
            }
            if (a.codiceVicino != b.codiceVicino || a.righe != b.righe || a.somma != b.somma ||
                a.righe == 0) {
                std::fprintf(stderr,
                             "ERRORE: ricerca per %s: strato %d (%d record), pxlib %d (%d "
                             "record)\n",
                             nome ? "nome" : "codice", a.codiceVicino, a.righe, b.codiceVicino,
                             b.righe);
                std::exit(1);
            }
            (nome ? perNome : perCodice).push_back(strato / px);
            std::printf("giro %d: ricerca per %s e %d record dell'intervallo, strato %.2f ms, "
                        "pxlib %.2f ms\n",
                        g + 1, nome ? "nome" : "codice", a.righe, strato * 1e3, px * 1e3);
        }
    }

    const double rAppend = bench::Mediana(append);
    const double rUpdate = bench::Mediana(update);
    const double rSingoli = bench::Mediana(singoliBlocco);
    const double rLettura = bench::Mediana(lettura);
    const double rMezzo = bench::Mediana(appendMezzo);
    const double rPrimo = bench::Mediana(primo);
    const double rSync = bench::Mediana(appendSync);
    const double rMemoria = bench::Mediana(memoriaSingoliBlocco);
    std::printf("\nsenza obiettivo: su disco (ogni cambio sincronizzato) 1.000 append singoli "
                "contro un blocco %.2f, append singolo %.2f ms, blocco di 1.000 %.3f s\n",
                rSingoli, bench::Mediana(singoli) / 1000 * 1e3, bench::Mediana(blocchi));
    Riga("un append, 100.000 record contro 1.000", rAppend, "<= 1.5", rAppend <= 1.5);
    Riga("un append in mezzo alle chiavi, 100.000 record contro 1.000", rMezzo, "<= 1.5",
         rMezzo <= 1.5);
    Riga("un update, 100.000 record contro 1.000", rUpdate, "<= 1.5", rUpdate <= 1.5);
    Riga("il primo cambio dopo l'apertura, 100.000 record contro 1.000", rPrimo, "<= 1.5",
         rPrimo <= 1.5);
    Riga("un append durevole contro un fdatasync dello stesso disco", rSync, "<= 6", rSync <= 6);
    std::printf("senza obiettivo: in memoria 1.000 append singoli contro un blocco %.2f, append "
                "singolo %.1f µs, un record del blocco %.1f µs\n",
                rMemoria, bench::Mediana(memoriaSingolo) * 1e6,
                bench::Mediana(memoriaRecordBlocco) * 1e6);
    Riga("lettura di 100.000 record, strato contro pxlib", rLettura, "<= 1.3", rLettura <= 1.3);
    const double rCodice = bench::Mediana(perCodice);
    const double rNome = bench::Mediana(perNome);
    Riga("ricerca e intervallo per codice su 100.000, strato contro pxlib", rCodice, "<= 1.5",
         rCodice <= 1.5);
    Riga("ricerca e intervallo per nome su 100.000, strato contro pxlib", rNome, "<= 1.5",
         rNome <= 1.5);
    return 0;
}
