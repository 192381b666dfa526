#pragma once

// A whole demo installation for the benchmarks that open the program's windows: made in a
// base folder of its own as the host makes it on first use, its main archive then filled to
// the size the benchmark measures. A large filling is made once and kept under the build
// folder, keyed by the schema's form; later runs copy it.

#include "host/archivi_demo.h"
#include "platform/db/db.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace bench {

// The form of the archives the schema in `cartellaSchema` makes: a kept archive of another
// form is made again.
inline QString FormaSchema(const QString& cartellaSchema)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    const QDir d(cartellaSchema);
    for (const QString& f : d.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(d.filePath(f));
        if (file.open(QIODevice::ReadOnly))
            h.addData(file.readAll());
    }
    return QString::fromLatin1(h.result().toHex().left(12));
}

// The statistics of every index of `tabelle` brought up to date, as a restored archive has them.
inline void AggiornaStatistiche(db::Database& a, const QStringList& tabelle)
{
    a.executeImmediate(
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE N VARCHAR(63); BEGIN "
            "FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME IN ('%1') "
            "INTO :N DO EXECUTE STATEMENT 'SET STATISTICS INDEX \"' || N || '\"'; END")
            .arg(tabelle.join(QStringLiteral("', '"))));
}

// The demo's clients and new ones after them up to `clienti`, in one statement: codes of seven
// digits as the register makes them.
inline void RiempiClienti(db::Database& a, int clienti)
{
    a.executeImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER; BEGIN "
                       "SELECT COUNT(*) FROM CLIENTI INTO :I; "
                       "WHILE (I < %1) DO BEGIN I = I + 1; "
                       "INSERT INTO CLIENTI (CODICE, RAGSOC, COGNOME, NOME, CITTA, PROVINCIA) "
                       "VALUES (LPAD(:I, 7, '0'), 'PAZIENTE ' || :I, 'PAZIENTE', 'NUMERO ' || "
                       ":I, 'ROMA', 'RM'); END END")
            .arg(clienti));
}

// Fills an archive at load speed: forced writes off and the table's own indexes (not those of
// its constraints) switched off while `riempi` runs, then built again in one pass each, their
// statistics brought up to date as a restored archive has them, and forced writes back on as
// every live archive has them.
inline void RiempiInBlocco(const QString& archivio, const QString& tabella,
                           const std::function<void(db::Database&)>& riempi)
{
    const QString indici = QStringLiteral(
        "EXECUTE BLOCK AS DECLARE N VARCHAR(63); BEGIN "
        "FOR SELECT TRIM(I.RDB$INDEX_NAME) FROM RDB$INDICES I WHERE I.RDB$RELATION_NAME='%1' "
        "AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS C WHERE "
        "C.RDB$INDEX_NAME=I.RDB$INDEX_NAME) INTO :N DO "
        "EXECUTE STATEMENT 'ALTER INDEX \"' || N || '\" %2'; END");
    {
        db::Database a;
        a.setName(archivio);
        a.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), db::Writes::Buffered);
        a.executeImmediate(indici.arg(tabella, QStringLiteral("INACTIVE")));
        riempi(a);
        a.executeImmediate(indici.arg(tabella, QStringLiteral("ACTIVE")));
        AggiornaStatistiche(a, {tabella});
    }
    db::Database a;
    a.setName(archivio);
    a.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), db::Writes::Forced);
}

struct InstallazioneDemo
{
    InstallazioneDemo()
    {
        base = cartella.path() + QLatin1Char('/');
        Attiva();
        stato = host::PreparaArchiviDemo(base);
        for (const QString& e : stato.errori)
            std::fprintf(stderr, "archivi: %s\n", qPrintable(e));
    }

    // The host reads its base folder from the environment: the installation a window is
    // opened on is made the current one first.
    void Attiva() const { qputenv("VELMO_BASE", QDir::toNativeSeparators(base).toUtf8()); }

    // The main archive as `riempi` leaves it (see RiempiInBlocco), made in `cache` the first
    // time and copied from there afterwards.
    void ArchivioDittaDaCache(const QString& cache, const QString& tabella,
                              const std::function<void(db::Database&)>& riempi) const
    {
        if (!QFile::exists(cache)) {
            std::fprintf(stderr, "preparo %s (una volta sola)...\n", qPrintable(cache));
            RiempiInBlocco(stato.archivioDitta, tabella, riempi);
            QDir().mkpath(QFileInfo(cache).path());
            QFile::remove(cache + QStringLiteral(".parziale"));
            QFile::copy(stato.archivioDitta, cache + QStringLiteral(".parziale"));
            QFile::rename(cache + QStringLiteral(".parziale"), cache);
            return;
        }
        QFile::remove(stato.archivioDitta);
        QFile::copy(cache, stato.archivioDitta);
        QFile(stato.archivioDitta)
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    QTemporaryDir cartella;
    QString base;
    host::StatoArchivi stato;
};

} // namespace bench
