#include "support/installazione_demo.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace test {

InstallazioneDemo::InstallazioneDemo()
{
    // One folder for each test program, named by its build: a rebuilt program makes its own
    // installation again, and programs run side by side never remove each other's.
    const QFileInfo programma(QCoreApplication::applicationFilePath());
    const QString radice =
        QStringLiteral(VELMO_TEST_USCITA "/installazione_demo/") + programma.fileName();
    QDir().mkpath(radice);
    cartella_ = radice + QStringLiteral("/%1-%2")
                             .arg(programma.lastModified().toMSecsSinceEpoch())
                             .arg(programma.size());
    const QString intera = cartella_ + QStringLiteral(".intera");
    if (QFileInfo::exists(intera))
        return;
    // Only a dead process's lock is stale: making the archives may take long.
    QLockFile blocco(radice + QStringLiteral("/.lock"));
    blocco.setStaleLockTime(0);
    if (!blocco.lock()) {
        errori_ = QStringLiteral("installazione bloccata: ") + radice;
        return;
    }
    if (QFileInfo::exists(intera))
        return;
    // What earlier builds left, or a making that was interrupted, goes.
    for (const QFileInfo& vecchia :
         QDir(radice).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
        if (vecchia.isDir())
            QDir(vecchia.filePath()).removeRecursively();
        else
            QFile::remove(vecchia.filePath());
    }
    QDir().mkpath(cartella_);
    host::StatoArchivi s = host::PreparaArchiviDemo(cartella_ + QLatin1Char('/'));
    errori_ = s.errori.join(QLatin1Char('\n'));
    s.archivioUtentiAperto.reset();
    QFile segno(intera);
    if (errori_.isEmpty() && !segno.open(QIODevice::WriteOnly))
        errori_ = QStringLiteral("installazione non segnata: ") + intera;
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

host::StatoArchivi PreparaDemo(const QString& cartellaBase)
{
    static const InstallazioneDemo installazione;
    QString errore;
    if (!installazione.Copia(cartellaBase, &errore)) {
        host::StatoArchivi s;
        s.errori << errore;
        return s;
    }
    return host::PreparaArchiviDemo(cartellaBase);
}

} // namespace test
