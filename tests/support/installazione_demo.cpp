#include "support/installazione_demo.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test {

namespace {

const QString kIntera = QStringLiteral(".intera");
const QString kUso = QStringLiteral(".uso");

// The folder that holds the installations of this test program, or `radice`.
QString CartellaRadice(const QString& radice)
{
    return radice.isEmpty() ? QStringLiteral(VELMO_TEST_USCITA "/installazione_demo/") +
                                  QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                            : QDir::cleanPath(radice);
}

// The name of this build's installation made on `giorno`: a rebuilt program makes its own.
QString NomeDelGiorno(const QDate& giorno)
{
    const QFileInfo programma(QCoreApplication::applicationFilePath());
    return QStringLiteral("%1-%2-%3")
        .arg(programma.lastModified().toMSecsSinceEpoch())
        .arg(programma.size())
        .arg(giorno.toString(QStringLiteral("yyyyMMdd")));
}

// A lock on an installation's use mark: shared for each process that uses the installation,
// exclusive, and only when nobody holds the shared one, for the process that removes it. Held
// while the object lives.
class Presa
{
public:
    Presa(const QString& segno, bool esclusiva)
    {
        const QByteArray nome = QFile::encodeName(segno);
        for (;;) {
            const int fd = ::open(nome.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0)
                return;
            int esito;
            do
                esito = ::flock(fd, esclusiva ? LOCK_EX | LOCK_NB : LOCK_SH);
            while (esito != 0 && errno == EINTR);
            // The remover takes the mark away while it holds it: a lock taken on the file it took
            // away holds nothing, and the one the name names now is taken instead.
            struct stat preso, nominato;
            if (esito == 0 && ::fstat(fd, &preso) == 0 &&
                ::stat(nome.constData(), &nominato) == 0 && preso.st_dev == nominato.st_dev &&
                preso.st_ino == nominato.st_ino) {
                fd_ = fd;
                return;
            }
            ::close(fd);
            if (esclusiva)
                return;
        }
    }
    ~Presa()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Presa(const Presa&) = delete;
    Presa& operator=(const Presa&) = delete;
    bool Tenuta() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Removes every installation under `radice` but `tenuta` that nobody uses; one in use stays
// for a later start. The mark of its use goes last, while still held: a process waiting for it
// then finds it gone and takes the one its name names afresh.
void SpazzaLeVecchie(const QString& radice, const QString& tenuta)
{
    QStringList vecchie;
    for (const QFileInfo& voce :
         QDir(radice).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
        QString nome = voce.fileName();
        for (const QString& suffisso : {kIntera, kUso})
            if (nome.endsWith(suffisso))
                nome.chop(suffisso.size());
        if (nome != tenuta && !vecchie.contains(nome))
            vecchie << nome;
    }
    for (const QString& nome : vecchie) {
        const QString cartella = radice + QLatin1Char('/') + nome;
        const Presa esclusiva(cartella + kUso, true);
        if (!esclusiva.Tenuta())
            continue;
        QFile::remove(cartella + kIntera);
        QDir(cartella).removeRecursively();
        QFile::remove(cartella + kUso);
    }
}

} // namespace

QString InstallazioneDemo::CartellaDelGiorno(const QDate& giorno, const QString& radice)
{
    return CartellaRadice(radice) + QLatin1Char('/') + NomeDelGiorno(giorno);
}

InstallazioneDemo::InstallazioneDemo(const QString& radice, std::function<QDate()> oggi)
{
    // One folder for each test program, an installation in it named by its build and its day:
    // a rebuilt program, or a case run on a later day, makes its own installation again, and
    // programs run side by side never remove an installation another uses.
    if (!oggi)
        oggi = [] { return QDate::currentDate(); };
    const QString cartellaRadice = CartellaRadice(radice);
    QDir().mkpath(cartellaRadice);
    // The installation of the day the clock reads now, in use from here on; true when whole.
    const auto usa = [&] {
        uso_.reset();
        giorno_ = oggi();
        cartella_ = CartellaDelGiorno(giorno_, cartellaRadice);
        const auto presa = std::make_shared<const Presa>(cartella_ + kUso, false);
        if (!presa->Tenuta())
            return false;
        uso_ = presa;
        return QFileInfo::exists(cartella_ + kIntera);
    };
    if (usa()) {
        SpazzaLeVecchie(cartellaRadice, NomeDelGiorno(giorno_));
        return;
    }
    // Given back while waiting: the day is read again once the lock is ours.
    uso_.reset();
    // Only a dead process's lock is stale: making the archives may take long.
    QLockFile blocco(cartellaRadice + QStringLiteral("/.lock"));
    blocco.setStaleLockTime(0);
    if (!blocco.lock()) {
        errori_ = QStringLiteral("installazione bloccata: ") + cartellaRadice;
        return;
    }
    for (;;) {
        // The day is read again after the wait: midnight may have passed meanwhile, and the
        // process that held the lock made the new day's installation, which others copy.
        if (usa()) {
            SpazzaLeVecchie(cartellaRadice, NomeDelGiorno(giorno_));
            return;
        }
        if (!uso_) {
            errori_ = QStringLiteral("installazione non utilizzabile: ") + cartella_ + kUso;
            return;
        }
        SpazzaLeVecchie(cartellaRadice, NomeDelGiorno(giorno_));
        // A making that was interrupted: nobody copies a folder without its mark.
        QDir(cartella_).removeRecursively();
        QDir().mkpath(cartella_);
        host::StatoArchivi s = host::PreparaArchiviDemo(cartella_ + QLatin1Char('/'));
        errori_ = s.errori.join(QLatin1Char('\n'));
        s.archivioUtentiAperto.reset();
        if (!errori_.isEmpty())
            return;
        // A making that ran past midnight left dates of two days: it is made again, for the
        // day that has begun.
        if (oggi() == giorno_) {
            const QString intera = cartella_ + kIntera;
            QFile segno(intera);
            if (!segno.open(QIODevice::WriteOnly))
                errori_ = QStringLiteral("installazione non segnata: ") + intera;
            return;
        }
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
    if (!QFileInfo::exists(cartella_ + kIntera))
        return fallita(QStringLiteral("installazione non più presente: ") + cartella_);
    const QString destinazione = QDir::cleanPath(cartella);
    QDir().mkpath(destinazione);
    QDirIterator it(cartella_, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    int copiati = 0;
    while (it.hasNext()) {
        const QString origine = it.next();
        const QString copia = destinazione + origine.mid(cartella_.size());
        if (it.fileInfo().isDir()) {
            QDir().mkpath(copia);
        } else {
            QFile::remove(copia);
            if (!QFile::copy(origine, copia))
                return fallita(QStringLiteral("copia non riuscita: ") + copia);
            ++copiati;
        }
    }
    // A copy of nothing would let the host make a demo of its own day in its place.
    if (copiati == 0)
        return fallita(QStringLiteral("copia vuota: nessun file nell'installazione ") + cartella_);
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
