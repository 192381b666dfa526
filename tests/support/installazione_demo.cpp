#include "support/installazione_demo.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace test {

namespace {

// The name of a build's installation made on `giorno`.
QString NomeDelGiorno(const QString& build, const QDate& giorno)
{
    return build + QLatin1Char('-') + giorno.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

InstallazioneDemo::InstallazioneDemo(const QString& radice)
{
    // One folder for each test program, an installation in it named by its build and its day:
    // a rebuilt program, or a case run on a later day, makes its own installation again, and
    // programs run side by side never remove each other's.
    const QFileInfo programma(QCoreApplication::applicationFilePath());
    const QString cartellaRadice =
        radice.isEmpty()
            ? QStringLiteral(VELMO_TEST_USCITA "/installazione_demo/") + programma.fileName()
            : QDir::cleanPath(radice);
    QDir().mkpath(cartellaRadice);
    const QString build = QStringLiteral("%1-%2")
                              .arg(programma.lastModified().toMSecsSinceEpoch())
                              .arg(programma.size());
    giorno_ = QDate::currentDate();
    cartella_ = cartellaRadice + QLatin1Char('/') + NomeDelGiorno(build, giorno_);
    if (QFileInfo::exists(cartella_ + QStringLiteral(".intera")))
        return;
    // Only a dead process's lock is stale: making the archives may take long.
    QLockFile blocco(cartellaRadice + QStringLiteral("/.lock"));
    blocco.setStaleLockTime(0);
    if (!blocco.lock()) {
        errori_ = QStringLiteral("installazione bloccata: ") + cartellaRadice;
        return;
    }
    for (;;) {
        const QString intera = cartella_ + QStringLiteral(".intera");
        if (QFileInfo::exists(intera))
            return;
        // What earlier builds or days left, or a making that was interrupted, goes; the day
        // before's whole installation stays for the processes that started on it.
        const QString ieri = NomeDelGiorno(build, giorno_.addDays(-1));
        const bool ieriIntera = QFileInfo::exists(cartellaRadice + QLatin1Char('/') + ieri +
                                                  QStringLiteral(".intera"));
        for (const QFileInfo& vecchia :
             QDir(cartellaRadice).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
            if (ieriIntera && (vecchia.fileName() == ieri ||
                               vecchia.fileName() == ieri + QStringLiteral(".intera")))
                continue;
            if (vecchia.isDir())
                QDir(vecchia.filePath()).removeRecursively();
            else
                QFile::remove(vecchia.filePath());
        }
        QDir().mkpath(cartella_);
        host::StatoArchivi s = host::PreparaArchiviDemo(cartella_ + QLatin1Char('/'));
        errori_ = s.errori.join(QLatin1Char('\n'));
        s.archivioUtentiAperto.reset();
        if (!errori_.isEmpty())
            return;
        // A making that ran past midnight left dates of two days: it is made again, for the
        // day that has begun.
        const QDate adesso = QDate::currentDate();
        if (adesso == giorno_) {
            QFile segno(intera);
            if (!segno.open(QIODevice::WriteOnly))
                errori_ = QStringLiteral("installazione non segnata: ") + intera;
            return;
        }
        giorno_ = adesso;
        cartella_ = cartellaRadice + QLatin1Char('/') + NomeDelGiorno(build, giorno_);
    }
}

bool InstallazioneDemo::Copia(const QString& cartella, QString* errore) const
{
    const auto fallita = [&](const QString& perche) {
        if (errore)
            *errore = perche;
        return false;
    };
    if (!errori_.isEmpty())
        return fallita(errori_);
    // Gone when a process of a later day made its own: a copy of nothing would let the host
    // make a demo of another day in its place.
    if (!QFileInfo::exists(cartella_ + QStringLiteral(".intera")))
        return fallita(QStringLiteral("installazione non più presente: ") + cartella_);
    const QString destinazione = QDir::cleanPath(cartella);
    QDir().mkpath(destinazione);
    QDirIterator it(cartella_, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString origine = it.next();
        const QString copia = destinazione + origine.mid(cartella_.size());
        if (it.fileInfo().isDir()) {
            QDir().mkpath(copia);
        } else {
            QFile::remove(copia);
            if (!QFile::copy(origine, copia))
                return fallita(QStringLiteral("copia non riuscita: ") + copia);
        }
    }
    return true;
}

const InstallazioneDemo& InstallazioneDelProgramma()
{
    static const InstallazioneDemo installazione;
    return installazione;
}

host::StatoArchivi PreparaDemo(const QString& cartellaBase)
{
    QString errore;
    if (!InstallazioneDelProgramma().Copia(cartellaBase, &errore)) {
        host::StatoArchivi s;
        s.errori << errore;
        return s;
    }
    return host::PreparaArchiviDemo(cartellaBase);
}

} // namespace test
