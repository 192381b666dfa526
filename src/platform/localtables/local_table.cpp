#include "platform/localtables/local_table.h"

#include "platform/localtables/table_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <fcntl.h>
#include <numeric>
#include <strings.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/vfs.h>
#include <unistd.h>

// How a change reaches the disk. The new files are written into a staging folder beside
// the table (".NAME.DB.velmo-<pid>-<n>") and read back; a COMMIT file in it then lists the
// renames and removals that put them in place, and the renames follow (companion files
// first, the table file last). Whoever finds a staging folder with its COMMIT file while
// holding the table finishes the renames; without one the folder is thrown away. Readers
// that cannot take the table for that read through the list instead, so every reader sees
// the old table or the new one.
//
// Who holds a table: every process of ours takes an open-file-description lock on the table
// file (read lock when shared, write lock when exclusive or while writing). Paradox programs
// leave lock files beside the table (NAME.LCK, PARADOX.LCK): while one is there the table is
// not written.

namespace localtables {

Error::Error(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message)
{
}

QString typeName(FieldType type)
{
    switch (type) {
    case FieldType::Alpha:
        return QStringLiteral("alfanumerico");
    case FieldType::Short:
        return QStringLiteral("intero corto");
    case FieldType::Long:
        return QStringLiteral("intero");
    case FieldType::AutoInc:
        return QStringLiteral("contatore");
    case FieldType::Number:
        return QStringLiteral("numerico");
    case FieldType::Currency:
        return QStringLiteral("valuta");
    case FieldType::BCD:
        return QStringLiteral("BCD");
    case FieldType::Logical:
        return QStringLiteral("logico");
    case FieldType::Date:
        return QStringLiteral("data");
    case FieldType::Time:
        return QStringLiteral("ora");
    case FieldType::Timestamp:
        return QStringLiteral("data e ora");
    case FieldType::Memo:
        return QStringLiteral("memo");
    case FieldType::FmtMemo:
        return QStringLiteral("memo formattato");
    case FieldType::Blob:
        return QStringLiteral("binario");
    case FieldType::Graphic:
        return QStringLiteral("immagine");
    case FieldType::OLE:
        return QStringLiteral("OLE");
    case FieldType::Bytes:
        return QStringLiteral("byte");
    }
    return {};
}

namespace {

using detail::FileSet;
using detail::TableData;

std::function<void(Table::CommitStep)>& commitObserver()
{
    static std::function<void(Table::CommitStep)> observer;
    return observer;
}

void observe(Table::CommitStep step)
{
    if (commitObserver()) {
        commitObserver()(step);
    }
}

Error busy(const QString& shown)
{
    return Error(Error::Kind::Busy,
                 QStringLiteral("Attenzione: la tabella %1 è in uso da un altro programma: "
                                "non è possibile modificarla.")
                     .arg(shown));
}

Error ioError(const QString& shown, const QString& what)
{
    return Error(Error::Kind::Io,
                 QStringLiteral("Errore nella scrittura della tabella %1: %2").arg(shown, what));
}

QString errnoText()
{
    return QString::fromLocal8Bit(strerror(errno));
}

// The name of an existing entry of `dir` equal to `name` in any letter case; empty if none.
QString findCaseless(const QString& dir, const QString& name)
{
    if (QFileInfo::exists(QDir(dir).filePath(name))) {
        return name;
    }
    const QStringList entries =
        QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0) {
            return e;
        }
    }
    return {};
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool lockFd(int fd, short type)
{
    struct flock fl
    {
    };
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

void fsyncPath(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

bool renamePath(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Files that belong to a table beside its data file: index, memo, validity checks,
// secondary indexes, and for dBase its memo and index files.
bool isFamilyExtension(const QString& ext)
{
    static const QRegularExpression re(
        QStringLiteral("^(PX|MB|VAL|TV|FAM|X[0-9A-F]{2}|Y[0-9A-F]{2}|XG[0-9A-F]|YG[0-9A-F]|"
                       "DBT|MDX|NDX|CPG)$"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(ext).hasMatch();
}

bool isSecondaryIndexExtension(const QString& ext)
{
    static const QRegularExpression re(
        QStringLiteral("^(X[0-9A-F]{2}|Y[0-9A-F]{2}|XG[0-9A-F]|YG[0-9A-F])$"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(ext).hasMatch();
}

QStringList familyFiles(const QString& folder, const QString& tableFile)
{
    const QString base = QFileInfo(tableFile).completeBaseName();
    QStringList out;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        const QFileInfo fi(e);
        if (fi.completeBaseName().compare(base, Qt::CaseInsensitive) == 0 &&
            isFamilyExtension(fi.suffix())) {
            out.append(e);
        }
    }
    return out;
}

// A companion file name in the letter case of the table file's extension.
QString companionName(const QString& tableFile, const QString& upperExt)
{
    const QFileInfo fi(tableFile);
    const bool lower = fi.suffix() == fi.suffix().toLower() && !fi.suffix().isEmpty();
    return fi.completeBaseName() + QLatin1Char('.') + (lower ? upperExt.toLower() : upperExt);
}

// --- staging folders -------------------------------------------------------------------

struct Commit
{
    bool create = false;
    QStringList renames;  // names moved from the staging folder into the table's folder
    QStringList removals; // names removed from the table's folder
};

QStringList stagingFolders(const QString& folder, const QString& tableFile)
{
    const QString prefix = QLatin1Char('.') + tableFile + QStringLiteral(".velmo-");
    QStringList out;
    const QStringList entries =
        QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        if (e.startsWith(prefix, Qt::CaseInsensitive)) {
            out.append(QDir(folder).filePath(e));
        }
    }
    return out;
}

bool readCommit(const QString& staging, Commit* commit)
{
    QFile f(QDir(staging).filePath(QStringLiteral("COMMIT")));
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    bool complete = false;
    for (const QString& line : lines) {
        if (line == QLatin1String("create")) {
            commit->create = true;
        } else if (line.startsWith(QLatin1String("R "))) {
            commit->renames.append(line.mid(2));
        } else if (line.startsWith(QLatin1String("D "))) {
            commit->removals.append(line.mid(2));
        } else if (line == QLatin1String("end")) {
            complete = true;
        }
    }
    return complete;
}

// A commit of a new table counts only once its data file has been linked into place.
bool commitValid(const QString& folder, const QString& staging, const Commit& commit,
                 const QString& tableFile)
{
    if (!commit.create) {
        return true;
    }
    struct stat a
    {
    };
    struct stat b
    {
    };
    return ::stat(QFile::encodeName(QDir(staging).filePath(tableFile)).constData(), &a) == 0 &&
           ::stat(QFile::encodeName(QDir(folder).filePath(tableFile)).constData(), &b) == 0 &&
           sameFile(a, b);
}

void undoInterrupted(const QString& folder, const QString& tableFile);

// Finishes or throws away what an interrupted writer left. Only with the table held.
void recover(const QString& folder, const QString& tableFile)
{
    undoInterrupted(folder, tableFile);
    for (const QString& staging : stagingFolders(folder, tableFile)) {
        Commit commit;
        if (readCommit(staging, &commit) && commitValid(folder, staging, commit, tableFile)) {
            for (const QString& name : commit.renames) {
                const QString from = QDir(staging).filePath(name);
                if (QFileInfo::exists(from)) {
                    renamePath(from, QDir(folder).filePath(name));
                }
            }
            for (const QString& name : commit.removals) {
                QFile::remove(QDir(folder).filePath(name));
            }
            fsyncPath(folder);
        }
        QDir(staging).removeRecursively();
    }
}

// Where to read `name` from without touching the files: a committed staging folder's copy
// when it is still there.
QString readPath(const QString& folder, const QString& tableFile, const QString& name)
{
    for (const QString& staging : stagingFolders(folder, tableFile)) {
        Commit commit;
        if (readCommit(staging, &commit) && commitValid(folder, staging, commit, tableFile) &&
            commit.renames.contains(name)) {
            const QString staged = QDir(staging).filePath(name);
            if (QFileInfo::exists(staged)) {
                return staged;
            }
        }
    }
    return QDir(folder).filePath(name);
}

void writeCommit(const QString& staging, const Commit& commit, const QString& shown)
{
    QString text;
    if (commit.create) {
        text += QStringLiteral("create\n");
    }
    for (const QString& n : commit.renames) {
        text += QStringLiteral("R ") + n + QLatin1Char('\n');
    }
    for (const QString& n : commit.removals) {
        text += QStringLiteral("D ") + n + QLatin1Char('\n');
    }
    text += QStringLiteral("end\n");
    const QString tmp = QDir(staging).filePath(QStringLiteral("COMMIT.tmp"));
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.flush() ||
        fsync(f.handle()) != 0) {
        throw ioError(shown, f.errorString());
    }
    f.close();
    if (!renamePath(tmp, QDir(staging).filePath(QStringLiteral("COMMIT")))) {
        throw ioError(shown, errnoText());
    }
    fsyncPath(staging);
}

// --- changes made in place ---------------------------------------------------------------
//
// Before the blocks of a change are overwritten, what they held is saved in an undo file
// beside the table (".NAME.DB.velmo-undo"), with the files' lengths before and after and
// every block the change writes, and the undo file is synced. Then the blocks are written
// and each file synced once, and the undo file's header is cleared without a sync. The undo
// file is made (and its folder entry synced) at the first change of an opening, kept open
// for the changes that follow, each written over the one before with its own length in the
// header, and removed when the table is closed. Whoever takes the table next and finds a
// whole undo file looks at the table: when every block the change wrote is there, the
// change was whole (only the clearing of the header was lost) and stays; else the old bytes
// go back (and the files' old lengths): the change never happened. Old bytes go back only
// over sectors (in memory, bytes) that hold the old or the new bytes: a table another
// program changed since is left as that program left it. An undo file cut short, or with
// its header cleared, was being written when its writer died, before any block was
// touched, or describes a change that was finished: it is thrown away.
//
// Of each block only the bytes that differ from what the file holds are written and kept in
// the undo file (a record count, a block's length, the record itself), not the whole block.
// In a folder in memory nothing is synced at all: a kill leaves what was written in the
// files, and a power loss takes the whole folder.

QString undoPath(const QString& folder, const QString& tableFile)
{
    return QDir(folder).filePath(QLatin1Char('.') + tableFile + QStringLiteral(".velmo-undo"));
}

// Undo files of the first kind hold only the old bytes: a change they describe is always put
// back. Those of the second kind tell whether the change was finished; the third kind is the
// second with its length after the header, since the file is written over change after
// change and may hold the tail of a longer one.
constexpr char kUndoMagic1[] = "VELMO-UNDO 1\n";
constexpr char kUndoMagic2[] = "VELMO-UNDO 2\n";
constexpr char kUndoMagic[] = "VELMO-UNDO 3\n";
constexpr char kUndoEnd[] = "FINE";

quint64 fnv1a(const char* p, qsizetype n)
{
    quint64 h = 1469598103934665603ull;
    for (qsizetype i = 0; i < n; ++i) {
        h ^= static_cast<uchar>(p[i]);
        h *= 1099511628211ull;
    }
    return h;
}

// A checksum taken eight bytes at a time, the same on every machine: what the undo file and
// the blocks it names are checked with.
quint64 checksum(const char* p, qsizetype n)
{
    quint64 h = 0x9E3779B97F4A7C15ull ^ static_cast<quint64>(n);
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w = 0;
        memcpy(&w, p + i, sizeof w);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    for (; i < n; ++i) {
        h = (h ^ static_cast<uchar>(p[i])) * 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 31;
    }
    return h;
}

// The third kind's checksum: the same mixing in four lanes that run side by side, and the
// tail as above.
quint64 checksumLanes(const char* p, qsizetype n)
{
    quint64 h[4] = {0x9E3779B97F4A7C15ull ^ static_cast<quint64>(n), 0xC2B2AE3D27D4EB4Full,
                    0x165667B19E3779F9ull, 0x27D4EB2F165667C5ull};
    qsizetype i = 0;
    for (; i + 32 <= n; i += 32) {
        for (int j = 0; j < 4; ++j) {
            quint64 w = 0;
            memcpy(&w, p + i + 8 * j, sizeof w);
            h[j] = (h[j] ^ w) * 0xFF51AFD7ED558CCDull;
            h[j] ^= h[j] >> 29;
        }
    }
    const auto rotate = [](quint64 x, int r) { return (x << r) | (x >> (64 - r)); };
    return h[0] ^ rotate(h[1], 17) ^ rotate(h[2], 31) ^ rotate(h[3], 47) ^ checksum(p + i, n - i);
}

struct UndoRegion
{
    qint64 offset = 0;
    QByteArray bytes;
};

// A block the change writes, and where.
struct WrittenRegion
{
    qint64 offset = 0;
    QByteArray bytes;
};

struct UndoFile
{
    QString name;
    qint64 size = 0;
    QVector<UndoRegion> regions;
    // Second kind only: the length after the change and the blocks it writes.
    bool knowsAfter = false;
    qint64 sizeAfter = 0;
    QVector<WrittenRegion> written;
};

// The undo file's files, or false when it is not whole.
bool readUndo(const QString& path, QVector<UndoFile>* files)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray all = f.readAll();
    qsizetype magic = sizeof kUndoMagic - 1;
    const qsizetype tail = sizeof(quint64) + sizeof kUndoEnd - 1;
    const bool third = all.startsWith(kUndoMagic);
    const bool second = third || all.startsWith(kUndoMagic2);
    if (third) {
        qint64 length = 0;
        if (all.size() < magic + qsizetype(sizeof length)) {
            return false;
        }
        memcpy(&length, all.constData() + magic, sizeof length);
        magic += sizeof length;
        if (length < magic + tail || length > all.size()) {
            return false;
        }
        all.truncate(length);
    }
    if (all.size() < magic + tail || !(second || all.startsWith(kUndoMagic1)) ||
        !all.endsWith(kUndoEnd)) {
        return false;
    }
    quint64 sum = 0;
    memcpy(&sum, all.constData() + all.size() - tail, sizeof sum);
    const qsizetype body = all.size() - tail;
    if (sum != (third    ? checksumLanes(all.constData(), body)
                : second ? checksum(all.constData(), body)
                         : fnv1a(all.constData(), body))) {
        return false;
    }
    qsizetype at = magic;
    const qsizetype end = all.size() - tail;
    const auto take = [&](void* to, qsizetype n) {
        if (n < 0 || at + n > end) {
            return false;
        }
        memcpy(to, all.constData() + at, static_cast<size_t>(n));
        at += n;
        return true;
    };
    qint32 count = 0;
    if (!take(&count, sizeof count)) {
        return false;
    }
    for (qint32 i = 0; i < count; ++i) {
        UndoFile u;
        qint32 nameLength = 0;
        qint32 regions = 0;
        if (!take(&nameLength, sizeof nameLength) || nameLength < 0 || at + nameLength > end) {
            return false;
        }
        u.name = QString::fromUtf8(all.constData() + at, nameLength);
        at += nameLength;
        if (!take(&u.size, sizeof u.size) || !take(&regions, sizeof regions)) {
            return false;
        }
        for (qint32 r = 0; r < regions; ++r) {
            UndoRegion region;
            qint32 length = 0;
            if (!take(&region.offset, sizeof region.offset) || !take(&length, sizeof length) ||
                length < 0 || at + length > end) {
                return false;
            }
            region.bytes = all.mid(at, length);
            at += length;
            u.regions.append(region);
        }
        if (second) {
            qint32 written = 0;
            if (!take(&u.sizeAfter, sizeof u.sizeAfter) || !take(&written, sizeof written)) {
                return false;
            }
            u.knowsAfter = true;
            for (qint32 r = 0; r < written; ++r) {
                WrittenRegion w;
                qint32 length = 0;
                if (!take(&w.offset, sizeof w.offset) || !take(&length, sizeof length) ||
                    w.offset < 0 || length < 0 || at + length > end) {
                    return false;
                }
                w.bytes = all.mid(at, length);
                at += length;
                u.written.append(w);
            }
        }
        if (u.name.contains(QLatin1Char('/')) || u.name.startsWith(QLatin1Char('.'))) {
            return false;
        }
        files->append(u);
    }
    return at == end;
}

// Whether the change an undo file describes reached every block of the table's files: then
// only the undo file's removal was lost, and the table is the new one.
bool changeFinished(const QString& folder, const QVector<UndoFile>& files)
{
    for (const UndoFile& u : files) {
        if (!u.knowsAfter) {
            return false;
        }
        const int fd = ::open(QFile::encodeName(QDir(folder).filePath(u.name)).constData(),
                              O_RDONLY | O_CLOEXEC);
        struct stat st
        {
        };
        bool same = fd >= 0 && fstat(fd, &st) == 0 && st.st_size == u.sizeAfter;
        QByteArray bytes;
        for (const WrittenRegion& w : u.written) {
            if (!same) {
                break;
            }
            bytes.resize(w.bytes.size());
            same = pread(fd, bytes.data(), static_cast<size_t>(bytes.size()), w.offset) ==
                       bytes.size() &&
                   bytes == w.bytes;
        }
        if (fd >= 0) {
            ::close(fd);
        }
        if (!same) {
            return false;
        }
    }
    return true;
}

// Whether a file system of this type (statfs's f_type) keeps its files in memory.
bool memoryFileSystem(unsigned long type)
{
    return type == 0x01021994 || type == 0x858458F6; // tmpfs, ramfs
}

// Whether the folder is in memory, where an interrupted change is not cut at a disk's
// sectors: the one a kill stopped may have reached any byte.
bool folderInMemory(const QString& folder)
{
    struct statfs fs
    {
    };
    if (statfs(QFile::encodeName(folder).constData(), &fs) != 0) {
        return false;
    }
    return memoryFileSystem(static_cast<unsigned long>(fs.f_type));
}

// Whether every sector the change was writing holds its old bytes or its new ones (in a
// folder in memory, every byte): the table is as the interrupted change left it, and nobody
// else has written it since. Sectors are the disk's, counted from the file's start: a region
// need not begin on one.
bool onlyOursChanged(const QString& folder, const QVector<UndoFile>& files)
{
    constexpr qint64 kSector = 512;
    bool memoryKnown = false;
    bool memory = false;
    for (const UndoFile& u : files) {
        if (!u.knowsAfter) {
            continue; // the first kind knows only the old bytes
        }
        const int fd = ::open(QFile::encodeName(QDir(folder).filePath(u.name)).constData(),
                              O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        bool ours = true;
        for (const UndoRegion& r : u.regions) {
            QByteArray now(r.bytes.size(), '\0');
            const ssize_t got = pread(fd, now.data(), static_cast<size_t>(now.size()), r.offset);
            QByteArray meant;
            for (const WrittenRegion& w : u.written) {
                if (w.offset == r.offset) {
                    meant = w.bytes;
                }
            }
            for (qint64 at = 0; ours && at < qMax<qint64>(got, 0);) {
                const qint64 n = qMin(kSector - (r.offset + at) % kSector, got - at);
                const QByteArrayView sector(now.constData() + at, n);
                const bool known = meant.size() >= at + n;
                ours = sector == QByteArrayView(r.bytes.constData() + at, n) ||
                       (known && sector == QByteArrayView(meant.constData() + at, n));
                if (!ours && known) {
                    if (!memoryKnown) {
                        memory = folderInMemory(folder);
                        memoryKnown = true;
                    }
                    ours = memory;
                    for (qint64 b = at; ours && b < at + n; ++b) {
                        ours = now[b] == r.bytes[b] || now[b] == meant[b];
                    }
                }
                at += n;
            }
        }
        ::close(fd);
        if (!ours) {
            return false;
        }
    }
    return true;
}

// Puts back what an interrupted change overwrote, or keeps a change that was finished. Only
// with the table held.
void undoInterrupted(const QString& folder, const QString& tableFile)
{
    const QString path = undoPath(folder, tableFile);
    if (!QFileInfo::exists(path)) {
        return;
    }
    QVector<UndoFile> files;
    if (readUndo(path, &files) && !changeFinished(folder, files) &&
        onlyOursChanged(folder, files)) {
        for (const UndoFile& u : files) {
            const QString file = QDir(folder).filePath(u.name);
            const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            for (const UndoRegion& r : u.regions) {
                (void)!pwrite(fd, r.bytes.constData(), static_cast<size_t>(r.bytes.size()),
                              r.offset);
            }
            (void)!ftruncate(fd, u.size);
            fsync(fd);
            ::close(fd);
        }
    }
    QFile::remove(path);
    fsyncPath(folder);
}

// The data file as it was before an interrupted change, for a reader that may not put the
// change back itself; empty when no change was interrupted (or the change was finished).
QByteArray bytesBeforeUndo(const QString& folder, const QString& tableFile)
{
    const QString path = undoPath(folder, tableFile);
    QVector<UndoFile> files;
    if (!QFileInfo::exists(path) || !readUndo(path, &files) || changeFinished(folder, files) ||
        !onlyOursChanged(folder, files)) {
        return {};
    }
    for (const UndoFile& u : files) {
        if (u.name != tableFile) {
            continue;
        }
        QFile f(QDir(folder).filePath(tableFile));
        if (!f.open(QIODevice::ReadOnly)) {
            return {};
        }
        QByteArray bytes = f.readAll();
        for (const UndoRegion& r : u.regions) {
            if (r.offset + r.bytes.size() > bytes.size()) {
                bytes.resize(r.offset + r.bytes.size());
            }
            memcpy(bytes.data() + r.offset, r.bytes.constData(),
                   static_cast<size_t>(r.bytes.size()));
        }
        bytes.truncate(u.size);
        return bytes;
    }
    return {};
}

bool writeAll(int fd, const QByteArray& bytes, qint64 offset)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pwrite(fd, bytes.constData() + done,
                                 static_cast<size_t>(bytes.size() - done), offset + done);
        if (n <= 0) {
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

// What an opened table keeps between its changes, so that a change opens, looks up and
// closes nothing: the descriptors of its index, its folder and its undo file, and whether
// its folder's entries are known unchanged since they were last looked at.
struct Kept
{
    int indexFd = -1;
    int folderFd = -1;
    int undoFd = -1;
    QByteArray undoNative;
    QByteArray undoBuffer; // the undo of a change is made here and written
    int watchFd = -1;      // inotify on the folder: entries made, removed or renamed
    bool watchTried = false;
    bool seen = false;   // the folder looked at, and no entry changed since
    bool memory = false; // the folder is in memory: a sync has nothing to write
    // The names of the files a change writes, as the undo file states them, by their number.
    QString names[2];
    QByteArray utf8Names[2];

    Kept() = default;
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;
    ~Kept()
    {
        for (int fd : {indexFd, folderFd, undoFd, watchFd}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    // The index's descriptor is given up: whoever calls this may be about to change or
    // replace the files some other way.
    void closeIndex()
    {
        if (indexFd >= 0) {
            ::close(indexFd);
            indexFd = -1;
        }
    }
    // The undo file is given up: its writer put back what it could, and the next change makes
    // a new one.
    void dropUndo()
    {
        if (undoFd >= 0) {
            ::close(undoFd);
            undoFd = -1;
        }
    }
    const QByteArray& utf8Name(int file, const QString& name)
    {
        if (names[file] != name) {
            names[file] = name;
            utf8Names[file] = name.toUtf8();
        }
        return utf8Names[file];
    }
};

namespace {

Error changedElsewhere(const QString& shown)
{
    return Error(Error::Kind::Refused,
                 QStringLiteral("Attenzione: la tabella %1 è stata modificata da un altro "
                                "programma: riaprirla e ripetere l'operazione.")
                     .arg(shown));
}

// A file's written bytes made durable. In memory there is nothing to write them to: a kill
// leaves them in the files as they are, and a power loss takes the whole folder.
bool syncData(const Kept& k, int fd)
{
    if (k.memory) {
        return true;
    }
    const bool ok = fdatasync(fd) == 0;
    observe(Table::CommitStep::Synced);
    return ok;
}

// Syncs the folder's entries through the descriptor kept for it.
bool syncFolder(Kept& k, const QString& folder)
{
    if (k.memory) {
        return true;
    }
    if (k.folderFd < 0) {
        k.folderFd =
            ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    const bool ok = k.folderFd >= 0 && fsync(k.folderFd) == 0;
    observe(Table::CommitStep::Synced);
    return ok;
}

// Makes the undo file of this opening, at its first change. One left by an earlier writer
// is dealt with first; when it held a change that it put back, the table is no longer what
// was read and the change is refused.
void openUndo(Kept& k, const QString& folder, const QString& tableFile, const QString& shown)
{
    const QString path = undoPath(folder, tableFile);
    const QByteArray native = QFile::encodeName(path);
    if (::access(native.constData(), F_OK) == 0) {
        QVector<UndoFile> files;
        const bool pending = readUndo(path, &files) && !changeFinished(folder, files);
        undoInterrupted(folder, tableFile);
        if (pending) {
            throw changedElsewhere(shown);
        }
    }
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw ioError(shown, errnoText());
    }
    if (!syncFolder(k, folder)) {
        const QString why = errnoText();
        ::close(fd);
        ::unlink(native.constData());
        throw ioError(shown, why);
    }
    k.undoFd = fd;
    k.undoNative = native;
    observe(Table::CommitStep::UndoCreated);
}

// Comparing the bytes a change writes with those it replaces: 16 at a time, where the
// machine can.
#if defined(__SSE2__)
// A bit for each of the 16 bytes at `a` and `b` that are the same.
inline unsigned sameBytes(const char* a, const char* b)
{
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
}
#else
inline unsigned sameBytes(const char* a, const char* b)
{
    unsigned mask = 0;
    for (int i = 0; i < 16; ++i) {
        mask |= a[i] == b[i] ? 1u << i : 0u;
    }
    return mask;
}
#endif

// Where `a` and `b` first differ (`n` when they do not), and where their last difference
// ends (0 when they do not).
// Long stretches that stay are passed over by the C library's comparison, a run at a time.
constexpr qint64 kSameRun = 256;

qint64 firstDifference(const char* a, const char* b, qint64 n)
{
    qint64 i = 0;
    while (i + kSameRun <= n && memcmp(a + i, b + i, kSameRun) == 0) {
        i += kSameRun;
    }
    while (i + 64 <= n &&
           (sameBytes(a + i, b + i) & sameBytes(a + i + 16, b + i + 16) &
            sameBytes(a + i + 32, b + i + 32) & sameBytes(a + i + 48, b + i + 48)) == 0xFFFF) {
        i += 64;
    }
    for (; i + 16 <= n; i += 16) {
        const unsigned differ = ~sameBytes(a + i, b + i) & 0xFFFF;
        if (differ != 0) {
            return i + __builtin_ctz(differ);
        }
    }
    while (i < n && a[i] == b[i]) {
        ++i;
    }
    return i;
}

qint64 lastDifferenceEnd(const char* a, const char* b, qint64 n)
{
    qint64 i = n;
    while (i >= kSameRun && memcmp(a + i - kSameRun, b + i - kSameRun, kSameRun) == 0) {
        i -= kSameRun;
    }
    while (i >= 64 &&
           (sameBytes(a + i - 64, b + i - 64) & sameBytes(a + i - 48, b + i - 48) &
            sameBytes(a + i - 32, b + i - 32) & sameBytes(a + i - 16, b + i - 16)) == 0xFFFF) {
        i -= 64;
    }
    for (; i >= 16; i -= 16) {
        const unsigned differ = ~sameBytes(a + i - 16, b + i - 16) & 0xFFFF;
        if (differ != 0) {
            return i - 16 + (31 - __builtin_clz(differ)) + 1;
        }
    }
    while (i > 0 && a[i - 1] == b[i - 1]) {
        --i;
    }
    return i;
}

// The files a change in place writes, by the number its writes give them (0: the data file,
// 1: the index): their descriptors, open for writing, their names and their lengths.
struct ChangeFiles
{
    int count = 0;
    int fds[2] = {-1, -1};
    const QString* names[2] = {nullptr, nullptr};
    qint64 sizes[2] = {0, 0};

    void add(int fd, const QString& name, qint64 size)
    {
        fds[count] = fd;
        names[count] = &name;
        sizes[count] = size;
        ++count;
    }
};

// The parts of a change that alter the files: a few, kept without an allocation.
using ChangedParts = QVarLengthArray<detail::BlockWrite, 8>;

// Whether the kernel syncs a write with it in the same call (RWF_DSYNC); told by the first
// write that asks.
std::atomic<bool> dsyncWrites{true};

// Writes `writes` in their order, those that follow each other in one file in one call. On
// disk, the one call that writes a file is also its sync, and `synced` tells so for each
// file (the data file, the index).
bool writeBlocks(const Kept& k, const int fds[2], const ChangedParts& writes, bool synced[2])
{
    bool firstDone = false;
    constexpr int kMax = 64;
    iovec parts[kMax];
    int calls[2] = {0, 0};
    for (qsizetype i = 0; i < writes.size(); ++i) {
        const detail::BlockWrite& w = writes[i];
        const detail::BlockWrite* before = i > 0 ? &writes[i - 1] : nullptr;
        if (before == nullptr || before->file != w.file ||
            before->offset + before->bytes.size() != w.offset) {
            ++calls[w.file];
        }
    }
    for (qsizetype i = 0; i < writes.size();) {
        const detail::BlockWrite& w = writes[i];
        qint64 end = w.offset;
        qsizetype j = i;
        int n = 0;
        while (j < writes.size() && n < kMax && writes[j].file == w.file &&
               writes[j].offset == end) {
            parts[n++] = {const_cast<char*>(writes[j].bytes.constData()),
                          static_cast<size_t>(writes[j].bytes.size())};
            end += writes[j].bytes.size();
            ++j;
        }
        const bool dsync = !k.memory && calls[w.file] == 1 && n < kMax && dsyncWrites;
        qint64 done = dsync ? pwritev2(fds[w.file], parts, n, w.offset, RWF_DSYNC) : -1;
        if (dsync && done < 0 && (errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS)) {
            dsyncWrites = false;
        }
        if (!dsync || (done < 0 && !dsyncWrites)) {
            done = pwritev(fds[w.file], parts, n, w.offset);
        } else if (done == end - w.offset) {
            synced[w.file] = true;
            observe(Table::CommitStep::Synced);
        }
        if (done < end - w.offset) {
            // Written in part (or not at all): the rest one piece at a time.
            done = qMax<qint64>(done, 0);
            for (qsizetype p = i; p < j; ++p) {
                const QByteArray& bytes = writes[p].bytes;
                if (done < bytes.size() &&
                    !writeAll(fds[w.file], bytes.mid(done), writes[p].offset + done)) {
                    return false;
                }
                done = qMax<qint64>(done - bytes.size(), 0);
            }
        }
        if (!firstDone) {
            observe(Table::CommitStep::FirstBlockWritten);
            firstDone = true;
        }
        i = j;
    }
    return true;
}

// The parts of `writes` that change the files: each stretch of blocks that follow each other
// in one file cut to the bytes from its first difference from what the file holds to its
// last, and what lies past the file's end written whole: the stretch stays one write (on
// disk a file written in one call is synced by it). `held` keeps the bytes the parts point
// into that `writes` does not hold.
void changedParts(const ChangeFiles& files, const QVector<detail::BlockWrite>& writes,
                  std::vector<QByteArray>& held, ChangedParts* out, const QString& shown)
{
    const int* const fds = files.fds;
    const qint64* const sizes = files.sizes;
    ChangedParts& parts = *out;
    for (qsizetype i = 0; i < writes.size();) {
        const int file = writes[i].file;
        const qint64 offset = writes[i].offset;
        qint64 end = offset + writes[i].bytes.size();
        qsizetype j = i + 1;
        while (j < writes.size() && writes[j].file == file && writes[j].offset == end) {
            end += writes[j].bytes.size();
            ++j;
        }
        const qint64 length = end - offset;
        const qint64 keep = qBound<qint64>(0, sizes[file] - offset, length);
        const char* after = writes[i].bytes.constData();
        const char* before =
            writes[i].before.size() >= keep ? writes[i].before.constData() : nullptr;
        if (j > i + 1) {
            QByteArray a;
            QByteArray b;
            a.reserve(length);
            b.reserve(keep);
            bool known = true;
            for (qsizetype p = i; p < j; ++p) {
                const detail::BlockWrite& w = writes[p];
                const qint64 kept = qBound<qint64>(0, sizes[file] - w.offset, w.bytes.size());
                a += w.bytes;
                known = known && w.before.size() >= kept;
                if (known) {
                    b.append(w.before.constData(), kept);
                }
            }
            held.push_back(a);
            after = held.back().constData();
            before = nullptr;
            if (known) {
                held.push_back(b);
                before = held.back().constData();
            }
        }
        if (before == nullptr && keep > 0) {
            QByteArray b(keep, '\0');
            if (pread(fds[file], b.data(), static_cast<size_t>(keep), offset) != keep) {
                throw ioError(shown, QStringLiteral("lettura non riuscita"));
            }
            held.push_back(b);
            before = held.back().constData();
        }
        const auto add = [&](qint64 from, qint64 to) {
            detail::BlockWrite part;
            part.file = file;
            part.offset = offset + from;
            part.bytes = QByteArray::fromRawData(after + from, to - from);
            if (from < keep) {
                part.before = QByteArray::fromRawData(before + from, qMin(to, keep) - from);
            }
            parts.append(part);
        };
        // Only between the bytes the planner knows unchanged, when it knows (a write alone).
        const qint64 front = j == i + 1 ? qMin(writes[i].sameFront, keep) : 0;
        const qint64 limit = j == i + 1 ? qMax(front, keep - writes[i].sameBack) : keep;
        qint64 lo = front + firstDifference(after + front, before + front, limit - front);
        lo = lo < limit ? lo : keep;
        const qint64 hi = lo < keep ? lastDifferenceEnd(after, before, limit) : lo;
        if (keep < length) {
            add(lo, length); // joined to the new bytes: one call still
        } else if (lo < hi) {
            add(lo, hi);
        }
        i = j;
    }
}

// Makes the writes of a change in place: undo file, blocks, syncs. `fds` are the files the
// writes name by number (the data file, the index), open for writing, `names` their names
// and `sizes` their lengths; the descriptors stay the caller's. Only the bytes that change
// are written and kept in the undo file.
void commitInPlace(Kept& k, const QString& folder, const QString& tableFile,
                   const ChangeFiles& files, const QVector<detail::BlockWrite>& writes,
                   const QString& shown)
{
    constexpr qsizetype kMagic = sizeof kUndoMagic - 1;
    constexpr qsizetype kEnd = sizeof kUndoEnd - 1;
    const int* const fds = files.fds;
    const qint64* const sizes = files.sizes;
    std::vector<QByteArray> held;
    ChangedParts parts;
    changedParts(files, writes, held, &parts, shown);
    if (parts.isEmpty()) {
        return; // the files hold the change already (a record written with its own values)
    }

    const QByteArray* utf8[2] = {nullptr, nullptr};
    qint64 length = kMagic + 8 + 4 + 8 + kEnd;
    for (int i = 0; i < files.count; ++i) {
        utf8[i] = &k.utf8Name(i, *files.names[i]);
        length += 4 + utf8[i]->size() + 8 + 4 + 8 + 4;
    }
    for (const detail::BlockWrite& w : parts) {
        length += 12 + w.bytes.size() + (w.offset < sizes[w.file] ? 12 + w.before.size() : 0);
    }

    if (k.undoFd < 0) {
        openUndo(k, folder, tableFile, shown);
    }
    k.undoBuffer.resize(length);
    char* const undo = k.undoBuffer.data();
    char* at = undo + kMagic + 8;
    const auto put = [&at](const auto& v) {
        memcpy(at, &v, sizeof v);
        at += sizeof v;
    };
    put(static_cast<qint32>(files.count));
    for (int i = 0; i < files.count; ++i) {
        const qint64 size = sizes[i];
        put(static_cast<qint32>(utf8[i]->size()));
        memcpy(at, utf8[i]->constData(), static_cast<size_t>(utf8[i]->size()));
        at += utf8[i]->size();
        put(size);
        qint32 regions = 0;
        qint32 written = 0;
        qint64 sizeAfter = size;
        for (const detail::BlockWrite& w : parts) {
            if (w.file == i) {
                sizeAfter = qMax(sizeAfter, w.offset + w.bytes.size());
                regions += w.offset < size ? 1 : 0;
                ++written;
            }
        }
        put(regions);
        for (const detail::BlockWrite& w : parts) {
            if (w.file == i && w.offset < size) {
                put(w.offset);
                put(static_cast<qint32>(w.before.size()));
                memcpy(at, w.before.constData(), static_cast<size_t>(w.before.size()));
                at += w.before.size();
            }
        }
        put(sizeAfter);
        put(written);
        for (const detail::BlockWrite& w : parts) {
            if (w.file == i) {
                put(w.offset);
                put(static_cast<qint32>(w.bytes.size()));
                memcpy(at, w.bytes.constData(), static_cast<size_t>(w.bytes.size()));
                at += w.bytes.size();
            }
        }
    }
    memcpy(undo, kUndoMagic, kMagic);
    memcpy(undo + kMagic, &length, sizeof length);
    put(checksumLanes(undo, at - undo));
    memcpy(at, kUndoEnd, kEnd);

    bool ok =
        writeAll(k.undoFd, QByteArray::fromRawData(undo, length), 0) && syncData(k, k.undoFd);
    if (!ok) {
        // No block was touched: the undo file, whole or not, is thrown away.
        const QString why = errnoText();
        k.dropUndo();
        ::unlink(k.undoNative.constData());
        throw ioError(shown, why);
    }
    observe(Table::CommitStep::UndoWritten);

    bool touched[2] = {false, false};
    for (const detail::BlockWrite& w : parts) {
        touched[w.file] = true;
    }
    bool synced[2] = {false, false};
    ok = writeBlocks(k, fds, parts, synced);
    for (int i = 0; i < files.count; ++i) {
        ok = ok && (synced[i] || !touched[i] || syncData(k, fds[i]));
    }
    if (!ok) {
        // What was written is put back at once; failing that, by the next holder.
        const QString why = errnoText();
        k.dropUndo();
        undoInterrupted(folder, tableFile);
        throw ioError(shown, why);
    }
    observe(Table::CommitStep::BlocksWritten);
    // The change is whole on disk: should the clearing be lost, the next holder finds every
    // block written and keeps the change.
    static const QByteArray cleared(kMagic, '\0');
    (void)writeAll(k.undoFd, cleared, 0);
    observe(Table::CommitStep::UndoRemoved);
}

// --- values -----------------------------------------------------------------------------

int compareValues(const QVariant& a, const QVariant& b, const Field& f, int codePage)
{
    if (a.isNull() || b.isNull()) {
        return int(!a.isNull()) - int(!b.isNull());
    }
    switch (f.type) {
    case FieldType::Alpha:
    case FieldType::Memo:
    case FieldType::FmtMemo: {
        QByteArray x;
        QByteArray y;
        detail::encodeText(a.toString(), codePage, &x);
        detail::encodeText(b.toString(), codePage, &y);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc: {
        const int x = a.toInt();
        const int y = b.toInt();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case FieldType::Date: {
        const qint64 x = a.toDate().toJulianDay();
        const qint64 y = b.toDate().toJulianDay();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case FieldType::Time: {
        const int x = a.toTime().msecsSinceStartOfDay();
        const int y = b.toTime().msecsSinceStartOfDay();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case FieldType::Timestamp: {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case FieldType::Logical:
        return int(a.toBool()) - int(b.toBool());
    case FieldType::Number:
    case FieldType::Currency:
    case FieldType::BCD: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    default: {
        const QByteArray x = a.toByteArray();
        const QByteArray y = b.toByteArray();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    }
}

// A value as bytes that sort the way the values do: records are sorted and searched on these,
// without converting texts at every comparison. A null value sorts first; a text ends with a
// zero byte, so a shorter text sorts before a longer one that begins with it.
void appendKeyValue(QByteArray& out, const QVariant& v, FieldType type, int codePage,
                    bool caseInsensitive)
{
    const auto bigEndian = [&out](quint64 x, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) {
            out.append(static_cast<char>((x >> (8 * i)) & 0xFF));
        }
    };
    if (v.isNull()) {
        out.append('\0');
        return;
    }
    out.append('\1');
    switch (type) {
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
        bigEndian(static_cast<quint32>(v.toInt()) ^ 0x80000000u, 4);
        break;
    case FieldType::Date:
        bigEndian(static_cast<quint64>(v.toDate().toJulianDay()) ^ (1ull << 63), 8);
        break;
    case FieldType::Time:
        bigEndian(static_cast<quint32>(v.toTime().msecsSinceStartOfDay()), 4);
        break;
    case FieldType::Timestamp:
        bigEndian(static_cast<quint64>(v.toDateTime().toMSecsSinceEpoch()) ^ (1ull << 63), 8);
        break;
    case FieldType::Logical:
        out.append(v.toBool() ? '\1' : '\0');
        break;
    case FieldType::Number:
    case FieldType::Currency:
    case FieldType::BCD: {
        const double x = v.toDouble();
        quint64 bits = 0;
        memcpy(&bits, &x, sizeof bits);
        bigEndian((bits & (1ull << 63)) ? ~bits : bits | (1ull << 63), 8);
        break;
    }
    case FieldType::Alpha:
    case FieldType::Memo:
    case FieldType::FmtMemo: {
        QByteArray bytes;
        detail::encodeText(caseInsensitive ? v.toString().toUpper() : v.toString(), codePage,
                           &bytes);
        out.append(bytes);
        out.append('\0');
        break;
    }
    default:
        out.append(v.toByteArray());
        out.append('\0');
        break;
    }
}

// The key fields of a record as bytes that sort the way the values do.
QByteArray keyBytes(const Record& r, const TableData& d)
{
    QByteArray out;
    for (int i = 0; i < d.keyFields; ++i) {
        appendKeyValue(out, r[i], d.fields[i].type, d.codePage, false);
    }
    return out;
}

// A key against a search key of as many fields or fewer: equal when it begins with it.
int comparePrefix(const QByteArray& key, const QByteArray& wanted)
{
    const int n = static_cast<int>(qMin(key.size(), wanted.size()));
    const int c = memcmp(key.constData(), wanted.constData(), static_cast<size_t>(n));
    if (c != 0) {
        return c;
    }
    return key.size() >= wanted.size() ? 0 : -1;
}

// The first of the sorted keys equal to or after the search key.
int lowerKey(const std::vector<QByteArray>& keys, const QByteArray& wanted)
{
    const auto at = std::lower_bound(
        keys.begin(), keys.end(), wanted,
        [](const QByteArray& k, const QByteArray& w) { return comparePrefix(k, w) < 0; });
    return static_cast<int>(at - keys.begin());
}

// The first of the sorted keys after the search key.
int upperKey(const std::vector<QByteArray>& keys, const QByteArray& wanted)
{
    const auto at = std::upper_bound(
        keys.begin(), keys.end(), wanted,
        [](const QByteArray& w, const QByteArray& k) { return comparePrefix(k, w) > 0; });
    return static_cast<int>(at - keys.begin());
}

// The value in the kind the field holds, or Refused.
QVariant coerce(const QVariant& v, const Field& f, const QString& shown)
{
    if (v.isNull() || !v.isValid()) {
        return {};
    }
    const auto bad = [&]() {
        return Error(Error::Kind::Refused,
                     QStringLiteral("Attenzione: valore non valido per il campo %1 (%2) della "
                                    "tabella %3.")
                         .arg(f.name, typeName(f.type), shown));
    };
    bool ok = true;
    switch (f.type) {
    case FieldType::Alpha:
    case FieldType::Memo:
    case FieldType::FmtMemo: {
        const QString s = v.toString();
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc: {
        const int n = v.toInt(&ok);
        if (!ok) {
            throw bad();
        }
        return n;
    }
    case FieldType::Number:
    case FieldType::Currency:
    case FieldType::BCD: {
        const double d = v.toDouble(&ok);
        if (!ok) {
            throw bad();
        }
        return d;
    }
    case FieldType::Logical:
        return v.toBool();
    case FieldType::Date: {
        QDate d = v.toDate();
        if (!d.isValid() && v.typeId() == QMetaType::QString) {
            d = QDate::fromString(v.toString(), QStringLiteral("dd/MM/yyyy"));
        }
        if (!d.isValid()) {
            throw bad();
        }
        return d;
    }
    case FieldType::Time: {
        const QTime t = v.toTime();
        if (!t.isValid()) {
            throw bad();
        }
        return t;
    }
    case FieldType::Timestamp: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid()) {
            throw bad();
        }
        return QDateTime(dt.date(), dt.time(), Qt::UTC);
    }
    default: {
        const QByteArray b = v.toByteArray();
        return b.isEmpty() ? QVariant() : QVariant(b);
    }
    }
}

} // namespace

// --- the table ------------------------------------------------------------------------------

// An order of the records: the key of each in that order, and which record it is.
struct Table::OrderCache
{
    QVector<int> fields;
    bool caseInsensitive = false;
    std::vector<QByteArray> keys;
    QVector<int> records;
};

struct Table::State
{
    int fd = -1;
    OpenMode mode = OpenMode::Shared;
    bool readOnly = false;
    FileSet files;
    QString shown; // the table file's path, as messages name it
    TableData data;
    Kept kept;
    // The orders computed over the records as they are now (the primary one under ""),
    // forgotten at every change.
    QHash<QString, std::shared_ptr<OrderCache>> orders;
    // The primary index file as the last change in place left it (empty: read it again), and
    // whether it is known to be the index the blocks give.
    QByteArray indexImage;
    bool indexChecked = false;
    // Data blocks as the file holds them, read or written by the changes of this opening.
    detail::KnownBlocks known;
    // The writes of the change being made, kept between changes for their room only.
    QVector<detail::BlockWrite> writes;
    struct stat id
    {
    };

    ~State()
    {
        // The undo file goes with the opening that made it, unless another process of ours
        // has the table open too (it may be writing the same file).
        if (kept.undoFd >= 0 && (mode == OpenMode::Exclusive || lockFd(fd, F_WRLCK))) {
            ::unlink(kept.undoNative.constData());
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

void Table::setCommitObserver(std::function<void(CommitStep)> observer)
{
    commitObserver() = std::move(observer);
}

Table::Table() = default;

Table::Table(const QString& folder, const QString& name) : m_folder(folder), m_name(name) {}

Table::~Table() = default;

void Table::setFolder(const QString& folder)
{
    close();
    m_folder = folder;
}

void Table::setName(const QString& name)
{
    close();
    m_name = name;
}

namespace {

QString tableFileOf(const QString& name)
{
    return QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".DB") : name;
}

Format formatOfName(const QString& name)
{
    return QFileInfo(name).suffix().compare(QLatin1String("DBF"), Qt::CaseInsensitive) == 0
               ? Format::DBase
               : Format::Paradox;
}

void checkName(const QString& folder, const QString& name)
{
    const bool bad = name.isEmpty() || name.contains(QLatin1Char('/')) ||
                     name.contains(QLatin1Char('\\')) || name == QLatin1String(".") ||
                     name == QLatin1String("..") || name.startsWith(QLatin1Char('.'));
    if (bad || folder.isEmpty()) {
        throw Error(Error::Kind::Refused,
                    QStringLiteral("Attenzione: nome di tabella non valido: %1").arg(name));
    }
}

// The files of the table as they stand in `folder` (letter case as found).
FileSet filesOf(const QString& folder, const QString& name)
{
    FileSet s;
    const QString wanted = tableFileOf(name);
    s.table = findCaseless(folder, wanted);
    const QString table = s.table.isEmpty() ? wanted : s.table;
    if (formatOfName(name) == Format::Paradox) {
        s.index = findCaseless(folder, companionName(table, QStringLiteral("PX")));
        s.memo = findCaseless(folder, companionName(table, QStringLiteral("MB")));
    }
    return s;
}

// What lies beside a table in its folder, seen in one pass over the folder's entries.
struct Beside
{
    bool peerLock = false;       // a Paradox program's lock file: NAME.LCK or PARADOX.LCK
    bool secondaryIndex = false; // a secondary index of the table
};

Beside besideTable(const QString& folder, const QString& tableFile)
{
    Beside out;
    const QString base = QFileInfo(tableFile).completeBaseName();
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr) {
        return out;
    }
    while (const dirent* e = readdir(dir)) {
        if (e->d_type == DT_DIR || e->d_name[0] == '.') {
            continue;
        }
        const char* dot = strrchr(e->d_name, '.');
        if (dot == nullptr) {
            continue;
        }
        // Cheap checks on the bytes first: most entries are other tables' files.
        const qsizetype stem = dot - e->d_name;
        const bool paradox = stem == 7 && strcasecmp(e->d_name, "PARADOX.LCK") == 0;
        if (!paradox && QFile::encodeName(base).size() != stem) {
            continue;
        }
        const QString name = QFile::decodeName(e->d_name);
        const QFileInfo fi(name);
        if (paradox) {
            out.peerLock = out.peerLock || e->d_type != DT_DIR;
        } else if (fi.completeBaseName().compare(base, Qt::CaseInsensitive) == 0) {
            if (fi.suffix().compare(QLatin1String("LCK"), Qt::CaseInsensitive) == 0) {
                out.peerLock = true;
            } else if (isSecondaryIndexExtension(fi.suffix())) {
                out.secondaryIndex = true;
            }
        }
    }
    closedir(dir);
    return out;
}

bool peerLockFiles(const QString& folder, const QString& tableFile)
{
    return besideTable(folder, tableFile).peerLock;
}

// A watch on the entries of a folder on a local disk, read without waiting; -1 on a file
// system that may be changed from another machine, whose changes no watch reports. `memory`
// tells whether the folder is in memory.
int watchFolder(const QString& folder, bool* memory)
{
    struct statfs fs
    {
    };
    const QByteArray native = QFile::encodeName(folder);
    if (statfs(native.constData(), &fs) != 0) {
        return -1;
    }
    // Only a local file system reports every change of its entries to the watch.
    const auto type = static_cast<unsigned long>(fs.f_type);
    const bool localDisk = type == 0xEF53 ||     // ext2, ext3, ext4
                           type == 0x58465342 || // xfs
                           type == 0x9123683E || // btrfs
                           type == 0xF2F52010;   // f2fs
    if (memoryFileSystem(type)) {
        *memory = true;
    } else if (!localDisk) {
        return -1;
    }
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    if (inotify_add_watch(fd, native.constData(),
                          IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                              IN_MOVE_SELF | IN_ONLYDIR) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The opening's one attempt at a watch on its folder, which also tells whether the folder
// is in memory, where nothing is synced.
void startWatch(Kept& k, const QString& folder)
{
    k.watchTried = true;
    k.watchFd = watchFolder(folder, &k.memory);
}

TableData load(const QString& folder, const FileSet& files, Format format, const QString& shown)
{
    const QString db = readPath(folder, files.table, files.table);
    if (format == Format::DBase) {
        return detail::readDBase(db, shown);
    }
    const QString memoName =
        files.memo.isEmpty() ? companionName(files.table, QStringLiteral("MB")) : files.memo;
    const QByteArray before = bytesBeforeUndo(folder, files.table);
    if (!before.isEmpty()) {
        return detail::readParadoxBytes(before, readPath(folder, files.table, memoName), shown);
    }
    return detail::readParadox(db, readPath(folder, files.table, memoName), shown);
}

std::atomic<int> stagingCounter{0};

// Writes `data` as the table's new files and puts them in place; answers the new table
// file, open and write-locked. `old` are the files being replaced (table empty: a new table
// is made, and it fails with Busy when someone made it meanwhile).
int commitTable(const QString& folder, const QString& tableFile, const FileSet& old,
                const QStringList& extraRemovals, const TableData& data, const QString& shown,
                TableData* written)
{
    const bool create = old.table.isEmpty();
    FileSet next;
    next.table = create ? tableFile : old.table;
    if (data.format == Format::Paradox) {
        if (data.keyFields > 0) {
            next.index =
                old.index.isEmpty() ? companionName(next.table, QStringLiteral("PX")) : old.index;
        }
        if (detail::needsMemoFile(data.fields)) {
            next.memo =
                old.memo.isEmpty() ? companionName(next.table, QStringLiteral("MB")) : old.memo;
        }
    }
    const QString staging = QDir(folder).filePath(
        QStringLiteral(".%1.velmo-%2-%3").arg(tableFile).arg(getpid()).arg(++stagingCounter));
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging)) {
        throw ioError(shown, QStringLiteral("impossibile scrivere nella cartella della tabella"));
    }
    int fd = -1;
    try {
        const auto at = [&](const QString& n) {
            return n.isEmpty() ? n : QDir(staging).filePath(n);
        };
        if (data.format == Format::Paradox) {
            detail::writeParadox(data, at(next.table), at(next.index), at(next.memo), next.table,
                                 shown);
        } else {
            detail::writeDBase(data, at(next.table), shown);
        }
        // The new files must read back as what was meant, or nothing is put in place.
        *written = data.format == Format::Paradox
                       ? detail::readParadox(at(next.table), at(next.memo), shown)
                       : detail::readDBase(at(next.table), shown);
        detail::decodeAll(*written);
        bool same = written->records.size() == data.records.size() &&
                    written->fields.size() == data.fields.size();
        for (int r = 0; same && r < data.records.size(); ++r) {
            for (int i = 0; same && i < data.fields.size(); ++i) {
                QVariant meant = data.records[r].value(i);
                if (data.format == Format::DBase && data.fields[i].type == FieldType::Alpha &&
                    !meant.isNull()) {
                    // dBase pads texts with blanks: trailing ones do not come back.
                    QString text = meant.toString();
                    while (text.endsWith(QLatin1Char(' '))) {
                        text.chop(1);
                    }
                    meant = text;
                }
                same = detail::canonical(meant, written->fields[i]) ==
                       detail::canonical(written->records[r].value(i), written->fields[i]);
            }
        }
        if (!same) {
            throw ioError(shown, QStringLiteral("la tabella scritta non si rilegge uguale: "
                                                "la tabella non è stata modificata"));
        }
        fd = ::open(QFile::encodeName(at(next.table)).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0 || !lockFd(fd, F_WRLCK)) {
            throw ioError(shown, errnoText());
        }
        observe(Table::CommitStep::FilesWritten);

        Commit commit;
        commit.create = create;
        for (const QString& n : {next.index, next.memo}) {
            if (!n.isEmpty()) {
                commit.renames.append(n);
            }
        }
        commit.renames.append(next.table);
        for (const QString& n : {old.index, old.memo}) {
            if (!n.isEmpty() && !commit.renames.contains(n)) {
                commit.removals.append(n);
            }
        }
        for (const QString& n : extraRemovals) {
            if (!commit.renames.contains(n) && !commit.removals.contains(n)) {
                commit.removals.append(n);
            }
        }
        fsyncPath(staging);
        writeCommit(staging, commit, shown);
        observe(Table::CommitStep::Marked);

        const QString target = QDir(folder).filePath(next.table);
        if (create) {
            // Claims the name: fails when another program made the table meanwhile.
            if (::link(QFile::encodeName(at(next.table)).constData(),
                       QFile::encodeName(target).constData()) != 0) {
                const bool exists = errno == EEXIST;
                throw exists ? busy(shown) : ioError(shown, errnoText());
            }
            observe(Table::CommitStep::FirstRenamed);
        }
        bool first = !create;
        for (const QString& n : commit.renames) {
            if (create && n == next.table) {
                continue;
            }
            if (!renamePath(at(n), QDir(folder).filePath(n))) {
                throw ioError(shown, errnoText());
            }
            if (first) {
                observe(Table::CommitStep::FirstRenamed);
                first = false;
            }
        }
        for (const QString& n : commit.removals) {
            QFile::remove(QDir(folder).filePath(n));
        }
        fsyncPath(folder);
        observe(Table::CommitStep::AllRenamed);
        QDir(staging).removeRecursively();
    } catch (...) {
        if (fd >= 0) {
            ::close(fd);
        }
        // Before the COMMIT file the old table is untouched; after it, only a failed
        // rename can get here, and the next holder finishes the list.
        if (!QFileInfo::exists(QDir(staging).filePath(QStringLiteral("COMMIT")))) {
            QDir(staging).removeRecursively();
        }
        throw;
    }
    return fd;
}

} // namespace

Format Table::format() const
{
    return formatOfName(m_name);
}

QString Table::path() const
{
    const QString wanted = tableFileOf(m_name);
    const QString found = m_folder.isEmpty() ? QString() : findCaseless(m_folder, wanted);
    return QDir(m_folder).filePath(found.isEmpty() ? wanted : found);
}

bool Table::exists() const
{
    if (m_folder.isEmpty() || m_name.isEmpty()) {
        return false;
    }
    return !findCaseless(m_folder, tableFileOf(m_name)).isEmpty();
}

bool Table::isOpen() const
{
    return m_state != nullptr;
}

bool Table::isExclusive() const
{
    return m_state != nullptr && m_state->mode == OpenMode::Exclusive;
}

void Table::open(OpenMode mode)
{
    close();
    checkName(m_folder, m_name);
    const QString shown = QDir::toNativeSeparators(path());
    for (int attempt = 0; attempt < 50; ++attempt) {
        auto state = std::make_unique<State>();
        state->mode = mode;
        state->files = filesOf(m_folder, m_name);
        if (state->files.table.isEmpty()) {
            throw Error(Error::Kind::Missing,
                        QStringLiteral("Attenzione: la tabella %1 non esiste.").arg(shown));
        }
        const QString file = QDir(m_folder).filePath(state->files.table);
        const QByteArray native = QFile::encodeName(file);
        state->fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
        if (state->fd < 0 && (errno == EACCES || errno == EROFS)) {
            state->fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
            state->readOnly = true;
        }
        if (state->fd < 0) {
            if (errno == ENOENT) {
                continue; // replaced under us: look again
            }
            throw Error(Error::Kind::Io, QStringLiteral("Errore: impossibile aprire la tabella "
                                                        "%1.\n%2")
                                             .arg(shown, errnoText()));
        }
        struct stat opened
        {
        };
        if (fstat(state->fd, &opened) == 0 && !S_ISREG(opened.st_mode)) {
            // A device or a pipe under a table's name would be read without end.
            throw Error(Error::Kind::Damaged,
                        QStringLiteral("Attenzione: la tabella %1 non è un file.").arg(shown));
        }
        if (mode == OpenMode::Exclusive && state->readOnly) {
            throw Error(Error::Kind::Refused,
                        QStringLiteral("Attenzione: la tabella %1 è in sola lettura.").arg(shown));
        }
        // An exclusive opening looks at the folder anyway: with the watch set before the
        // look, the first change need not look again unless the watch reports an entry.
        bool folderSeen = false;
        if (mode == OpenMode::Exclusive) {
            Kept& k = state->kept;
            startWatch(k, m_folder);
            const Beside beside = besideTable(m_folder, state->files.table);
            if (beside.peerLock) {
                throw Error(Error::Kind::Busy,
                            QStringLiteral("Attenzione: la tabella %1 è in uso da un altro "
                                           "programma.")
                                .arg(shown));
            }
            folderSeen = k.watchFd >= 0 && !beside.secondaryIndex;
        }
        if (!lockFd(state->fd, mode == OpenMode::Exclusive ? F_WRLCK : F_RDLCK)) {
            throw Error(Error::Kind::Busy,
                        QStringLiteral("Attenzione: la tabella %1 è in uso da un altro "
                                       "programma.")
                            .arg(shown));
        }
        struct stat byPath
        {
        };
        if (fstat(state->fd, &state->id) != 0 || ::stat(native.constData(), &byPath) != 0 ||
            !sameFile(state->id, byPath)) {
            continue; // replaced between open and lock
        }
        if (!stagingFolders(m_folder, state->files.table).isEmpty() ||
            QFileInfo::exists(undoPath(m_folder, state->files.table))) {
            const bool held =
                mode == OpenMode::Exclusive || (!state->readOnly && lockFd(state->fd, F_WRLCK));
            if (held) {
                recover(m_folder, state->files.table);
                continue; // the table file may be a new one now
            }
        }
        state->data = load(m_folder, state->files, format(), shown);
        state->shown = QDir::toNativeSeparators(file);
        state->kept.seen = folderSeen;
        m_state = std::move(state);
        return;
    }
    throw Error(
        Error::Kind::Busy,
        QStringLiteral("Attenzione: la tabella %1 è in uso da un altro programma.").arg(shown));
}

void Table::close()
{
    m_state.reset();
}

void Table::refresh()
{
    requireOpen();
    struct stat byPath
    {
    };
    const QString file = QDir(m_folder).filePath(m_state->files.table);
    if (::stat(QFile::encodeName(file).constData(), &byPath) == 0 &&
        sameFile(byPath, m_state->id)) {
        m_state->data = load(m_folder, m_state->files, format(), QDir::toNativeSeparators(file));
        m_state->indexImage.clear();
        m_state->known.clear();
        m_state->kept.closeIndex();
        m_state->orders.clear();
        fstat(m_state->fd, &m_state->id);
        return;
    }
    const OpenMode mode = m_state->mode;
    open(mode);
}

void Table::requireOpen() const
{
    if (m_state == nullptr) {
        throw Error(Error::Kind::Refused, QStringLiteral("Attenzione: la tabella %1 non è aperta.")
                                              .arg(QDir::toNativeSeparators(path())));
    }
}

const QVector<Field>& Table::fields() const
{
    requireOpen();
    return m_state->data.fields;
}

int Table::fieldIndex(const QString& name) const
{
    const QVector<Field>& f = fields();
    for (int i = 0; i < f.size(); ++i) {
        if (f[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

int Table::keyFieldCount() const
{
    requireOpen();
    return m_state->data.keyFields;
}

int Table::codePage() const
{
    requireOpen();
    return m_state->data.codePage;
}

int Table::recordCount() const
{
    requireOpen();
    return static_cast<int>(m_state->data.records.size());
}

const Record& Table::record(int index) const
{
    requireOpen();
    if (index < 0 || index >= m_state->data.records.size()) {
        throw Error(Error::Kind::Refused,
                    QStringLiteral("Attenzione: record %1 inesistente nella tabella %2.")
                        .arg(index + 1)
                        .arg(QDir::toNativeSeparators(path())));
    }
    return detail::recordAt(m_state->data, index);
}

struct Snapshot::Data
{
    TableData table;
    QVector<int> offsets; // of each field in a record not yet decoded, then the record's size
};

Snapshot::Snapshot(std::unique_ptr<const Data> data) : m_data(std::move(data)) {}

Snapshot::~Snapshot() = default;

const QVector<Field>& Snapshot::fields() const
{
    return m_data->table.fields;
}

int Snapshot::codePage() const
{
    return m_data->table.codePage;
}

int Snapshot::recordCount() const
{
    return static_cast<int>(m_data->table.records.size());
}

QVariant Snapshot::value(int index, int field) const
{
    const TableData& d = m_data->table;
    if (field < 0 || field >= d.fields.size()) {
        return {};
    }
    if (!d.rawAt.isEmpty() && d.rawAt[index] >= 0) {
        const QVector<int>& o = m_data->offsets;
        return detail::decodeParadoxField(d, d.image.constData() + d.rawAt[index], field, o[field],
                                          o[field + 1] - o[field]);
    }
    return d.records[index].value(field);
}

bool Snapshot::text(int index, int field, std::string& out) const
{
    const TableData& d = m_data->table;
    if (field < 0 || field >= d.fields.size()) {
        return false;
    }
    if (!d.rawAt.isEmpty() && d.rawAt[index] >= 0 && d.fields[field].type == FieldType::Alpha) {
        const QVector<int>& o = m_data->offsets;
        return detail::decodeParadoxText(d.image.constData() + d.rawAt[index] + o[field],
                                         o[field + 1] - o[field], d.codePage, out);
    }
    const QVariant v = d.records[index].value(field);
    if (v.isNull()) {
        return false;
    }
    const QByteArray b = v.toString().toUtf8();
    out.assign(b.constData(), static_cast<size_t>(b.size()));
    return true;
}

std::shared_ptr<const Snapshot> Table::snapshot() const
{
    requireOpen();
    // The table's data is shared, not copied: what a later change or decoding does to the
    // table's own copy leaves this one as it is.
    auto data = std::make_unique<Snapshot::Data>();
    data->table = m_state->data;
    if (!data->table.rawAt.isEmpty()) {
        data->offsets = detail::fieldOffsets(data->table);
    }
    return std::make_shared<const Snapshot>(std::move(data));
}

namespace {

// The primary order read off the key bytes the data file holds, kept in memory in record
// order: a search is a binary search over them, with no order to build. Only for records
// laid out in key order and key fields whose bytes sort as their values do.
bool keyBytesInOrder(const TableData& d)
{
    if (d.format != Format::Paradox || d.keyFields == 0 || !d.layout.keysSorted ||
        d.layout.keyLength <= 0 ||
        d.layout.keys.size() != qsizetype(d.records.size()) * d.layout.keyLength) {
        return false;
    }
    for (int i = 0; i < d.keyFields; ++i) {
        switch (d.fields[i].type) {
        case FieldType::Alpha:
        case FieldType::Short:
        case FieldType::Long:
        case FieldType::AutoInc:
        case FieldType::Date:
        case FieldType::Number:
        case FieldType::Currency:
            break;
        default:
            return false;
        }
    }
    return true;
}

// The first `values.size()` key fields as the data file would hold them; false when they
// cannot be held there (a text too long for its field), and the order in memory answers.
bool storedKey(const TableData& d, const Record& values, QByteArray* out)
{
    Record r(d.fields.size());
    int length = 0;
    for (int i = 0; i < values.size(); ++i) {
        r[i] = values[i];
        const Field& f = d.fields[i];
        length += f.type == FieldType::Alpha                                       ? f.size
                  : f.type == FieldType::Short                                     ? 2
                  : (f.type == FieldType::Number || f.type == FieldType::Currency) ? 8
                                                                                   : 4;
    }
    try {
        *out = detail::encodeParadox(d, {r}, QString()).first().left(length);
    } catch (const Error&) {
        return false;
    }
    return true;
}

// The first record whose key begins at or after `wanted` (`after`: after every key that
// begins with it).
int storedBound(const TableData& d, const QByteArray& wanted, bool after)
{
    const int length = d.layout.keyLength;
    const char* keys = d.layout.keys.constData();
    int low = 0;
    int high = static_cast<int>(d.records.size());
    while (low < high) {
        const int mid = low + (high - low) / 2;
        const int c = memcmp(keys + qsizetype(mid) * length, wanted.constData(),
                             static_cast<size_t>(wanted.size()));
        if (c < 0 || (after && c == 0)) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

// The search values in the kinds of the first key fields (refused when a field cannot hold
// one).
Record keyValues(const Record& key, const TableData& d, int n, const QString& shown)
{
    Record out;
    for (int i = 0; i < n; ++i) {
        out.append(coerce(key[i], d.fields[i], shown));
    }
    return out;
}

} // namespace

int Table::seek(const Record& key) const
{
    requireOpen();
    const TableData& d = m_state->data;
    const int n = static_cast<int>(qMin(key.size(), qsizetype(qMax(d.keyFields, 1))));
    QByteArray stored;
    if (keyBytesInOrder(d) && storedKey(d, keyValues(key, d, n, QString()), &stored)) {
        const int at = storedBound(d, stored, false);
        return at < d.records.size() &&
                       memcmp(d.layout.keys.constData() + qsizetype(at) * d.layout.keyLength,
                              stored.constData(), static_cast<size_t>(stored.size())) == 0
                   ? at
                   : -1;
    }
    if (d.keyFields > 0 && m_state->orders.contains(QString())) {
        // The primary order is at hand: the nearest record is the one when its key is equal.
        const OrderCache& o = *m_state->orders.value(QString());
        QByteArray wanted;
        for (int i = 0; i < n; ++i) {
            appendKeyValue(wanted, coerce(key[i], d.fields[i], QString()), d.fields[i].type,
                           d.codePage, false);
        }
        const int at = lowerKey(o.keys, wanted);
        return at < static_cast<int>(o.keys.size()) && comparePrefix(o.keys[at], wanted) == 0
                   ? o.records[at]
                   : -1;
    }
    QVector<QVariant> wanted;
    for (int i = 0; i < n; ++i) {
        wanted.append(coerce(key[i], d.fields[i], QString()));
    }
    for (int r = 0; r < d.records.size(); ++r) {
        bool match = true;
        for (int i = 0; match && i < n; ++i) {
            const QVariant& want = wanted[i];
            const QVariant& have = detail::recordAt(d, r).value(i);
            match = d.fields[i].type == FieldType::Alpha
                        ? have.isNull() == want.isNull() && have.toString() == want.toString()
                        : compareValues(have, want, d.fields[i], d.codePage) == 0;
        }
        if (match) {
            return r;
        }
    }
    return -1;
}

void Table::defineOrder(const QString& name, const QStringList& fields, bool caseInsensitive)
{
    m_orders.insert(name.toUpper(), {fields, caseInsensitive});
    if (m_state != nullptr) {
        m_state->orders.remove(name.toUpper());
    }
}

void Table::selectOrder(const QString& name)
{
    if (!name.isEmpty() && !m_orders.contains(name.toUpper())) {
        throw Error(Error::Kind::Refused,
                    QStringLiteral("Attenzione: la tabella %1 non ha l'ordinamento %2.")
                        .arg(QDir::toNativeSeparators(path()), name));
    }
    m_order = name;
}

QStringList Table::orderFields() const
{
    QStringList out;
    for (int i : orderCache().fields) {
        out.append(fields()[i].name);
    }
    return out;
}

const Table::OrderCache& Table::orderCache() const
{
    requireOpen();
    const QString name = m_order.toUpper();
    if (const auto found = m_state->orders.constFind(name); found != m_state->orders.cend()) {
        return **found;
    }
    const TableData& d = m_state->data;
    const QString shown = QDir::toNativeSeparators(path());
    auto o = std::make_shared<OrderCache>();
    if (name.isEmpty()) {
        if (d.keyFields == 0) {
            throw Error(Error::Kind::Refused,
                        QStringLiteral("Attenzione: la tabella %1 non ha una chiave primaria.")
                            .arg(shown));
        }
        for (int i = 0; i < d.keyFields; ++i) {
            o->fields.append(i);
        }
    } else {
        const OrderDefinition& def = m_orders.value(name);
        o->caseInsensitive = def.caseInsensitive;
        for (const QString& f : def.fields) {
            const int i = fieldIndex(f);
            if (i < 0) {
                throw Error(
                    Error::Kind::Refused,
                    QStringLiteral("Attenzione: la tabella %1 non ha il campo %2.").arg(shown, f));
            }
            o->fields.append(i);
        }
    }
    const int count = static_cast<int>(d.records.size());
    std::vector<QByteArray> keys(static_cast<size_t>(count));
    std::vector<int> order(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r) {
        QByteArray& k = keys[static_cast<size_t>(r)];
        for (int i : o->fields) {
            appendKeyValue(k, detail::recordAt(d, r).value(i), d.fields[i].type, d.codePage,
                           o->caseInsensitive);
        }
        order[static_cast<size_t>(r)] = r;
    }
    // Records read in key order (as every table written here is) need no sorting.
    const bool sorted = std::is_sorted(keys.begin(), keys.end());
    if (!sorted) {
        std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
            return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
        });
    }
    o->keys.reserve(static_cast<size_t>(count));
    o->records.reserve(count);
    for (int r : order) {
        o->keys.push_back(sorted ? std::move(keys[static_cast<size_t>(r)])
                                 : keys[static_cast<size_t>(r)]);
        o->records.append(r);
    }
    m_state->orders.insert(name, o);
    return *o;
}

QVector<int> Table::ordered() const
{
    requireOpen();
    if (m_order.isEmpty() && keyBytesInOrder(m_state->data)) {
        QVector<int> all(m_state->data.records.size());
        std::iota(all.begin(), all.end(), 0);
        return all;
    }
    return orderCache().records;
}

namespace {

// The search key: the given values in the kinds of the order's fields.
QByteArray searchKey(const Record& key, const QVector<int>& fields, const TableData& d,
                     bool caseInsensitive, const QString& shown)
{
    QByteArray out;
    for (int i = 0; i < qMin(key.size(), fields.size()); ++i) {
        const Field& f = d.fields[fields[i]];
        appendKeyValue(out, coerce(key[i], f, shown), f.type, d.codePage, caseInsensitive);
    }
    return out;
}

} // namespace

int Table::findNearest(const Record& key) const
{
    requireOpen();
    const TableData& d = m_state->data;
    QByteArray stored;
    if (m_order.isEmpty() && keyBytesInOrder(d) &&
        storedKey(d,
                  keyValues(key, d, static_cast<int>(qMin(key.size(), qsizetype(d.keyFields))),
                            QDir::toNativeSeparators(path())),
                  &stored)) {
        const int at = storedBound(d, stored, false);
        return at < d.records.size() ? at : -1;
    }
    const OrderCache& o = orderCache();
    const QByteArray wanted = searchKey(key, o.fields, m_state->data, o.caseInsensitive,
                                        QDir::toNativeSeparators(path()));
    const int at = lowerKey(o.keys, wanted);
    return at < o.records.size() ? o.records[at] : -1;
}

QVector<int> Table::range(const Record& low, const Record& high) const
{
    requireOpen();
    const QString shown = QDir::toNativeSeparators(path());
    const TableData& d = m_state->data;
    if (m_order.isEmpty() && keyBytesInOrder(d)) {
        const auto values = [&](const Record& bound) {
            return keyValues(bound, d,
                             static_cast<int>(qMin(bound.size(), qsizetype(d.keyFields))), shown);
        };
        QByteArray from;
        QByteArray to;
        if ((low.isEmpty() || storedKey(d, values(low), &from)) &&
            (high.isEmpty() || storedKey(d, values(high), &to))) {
            const int first = low.isEmpty() ? 0 : storedBound(d, from, false);
            const int last =
                high.isEmpty() ? static_cast<int>(d.records.size()) : storedBound(d, to, true);
            QVector<int> out;
            if (first < last) {
                out.resize(last - first);
                std::iota(out.begin(), out.end(), first);
            }
            return out;
        }
    }
    const OrderCache& o = orderCache();
    const int from = low.isEmpty()
                         ? 0
                         : lowerKey(o.keys, searchKey(low, o.fields, d, o.caseInsensitive, shown));
    const int to = high.isEmpty()
                       ? static_cast<int>(o.records.size())
                       : upperKey(o.keys, searchKey(high, o.fields, d, o.caseInsensitive, shown));
    return from < to ? o.records.mid(from, to - from) : QVector<int>();
}

void Table::create(const QVector<Field>& fields, int keyFields, int codePage, bool keepOpen)
{
    close();
    checkName(m_folder, m_name);
    const QString tableFile = tableFileOf(m_name);
    const QString shown = QDir::toNativeSeparators(path());
    const auto refuse = [&](const QString& why) {
        return Error(
            Error::Kind::Refused,
            QStringLiteral("Attenzione: impossibile creare la tabella %1: %2").arg(shown, why));
    };
    if (fields.isEmpty()) {
        throw refuse(QStringLiteral("nessun campo."));
    }
    if (keyFields < 0 || keyFields > fields.size()) {
        throw refuse(QStringLiteral("chiave non valida."));
    }
    QStringList names;
    for (const Field& f : fields) {
        if (f.name.trimmed().isEmpty() || names.contains(f.name, Qt::CaseInsensitive)) {
            throw refuse(QStringLiteral("nome di campo mancante o ripetuto (%1).").arg(f.name));
        }
        names.append(f.name);
        const bool memo = f.type == FieldType::Memo || f.type == FieldType::FmtMemo ||
                          f.type == FieldType::Blob || f.type == FieldType::Graphic ||
                          f.type == FieldType::OLE;
        if ((f.type == FieldType::Alpha && (f.size < 1 || f.size > 255)) ||
            (memo && (f.size < 1 || f.size > 240)) ||
            (f.type == FieldType::Bytes && (f.size < 1 || f.size > 255)) ||
            (f.type == FieldType::BCD && (f.decimals < 0 || f.decimals > 32))) {
            throw refuse(QStringLiteral("dimensione non valida per il campo %1.").arg(f.name));
        }
    }
    TableData data;
    data.format = format();
    data.fields = fields;
    if (data.format == Format::DBase) {
        // dBase numbers have a width and fixed decimals; given none they get room enough.
        for (Field& f : data.fields) {
            const bool number = f.type == FieldType::Number || f.type == FieldType::Currency ||
                                f.type == FieldType::BCD;
            if (number && f.size == 0) {
                f.size = 20;
                f.decimals = f.decimals > 0 ? f.decimals : (f.type == FieldType::Number ? 4 : 2);
            } else if ((f.type == FieldType::Short || f.type == FieldType::Long) && f.size == 0) {
                f.size = f.type == FieldType::Short ? 6 : 9;
            }
        }
    }
    data.keyFields = data.format == Format::Paradox ? keyFields : 0;
    data.codePage = codePage;
    QString why;
    if (!detail::canWrite(data, shown, &why)) {
        throw Error(Error::Kind::Refused, why);
    }

    // Replacing an existing table takes it first, like any other change.
    State held;
    held.files = filesOf(m_folder, m_name);
    QStringList extra;
    if (!held.files.table.isEmpty()) {
        const QString file = QDir(m_folder).filePath(held.files.table);
        held.fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
        if (held.fd < 0 || peerLockFiles(m_folder, held.files.table) ||
            !lockFd(held.fd, F_WRLCK)) {
            throw busy(shown);
        }
        recover(m_folder, held.files.table);
        held.files = filesOf(m_folder, m_name);
        for (const QString& n : familyFiles(m_folder, held.files.table)) {
            extra.append(n); // secondary indexes and checks of the old layout go with it
        }
    }
    TableData written;
    auto state = std::make_unique<State>();
    state->fd = commitTable(m_folder, held.files.table.isEmpty() ? tableFile : held.files.table,
                            held.files, extra, data, shown, &written);
    if (!keepOpen) {
        return; // state's destructor closes the new file
    }
    state->mode = OpenMode::Exclusive;
    state->files = filesOf(m_folder, m_name);
    state->shown = QDir::toNativeSeparators(QDir(m_folder).filePath(state->files.table));
    state->data = written;
    fstat(state->fd, &state->id);
    m_state = std::move(state);
}

void Table::remove()
{
    close();
    checkName(m_folder, m_name);
    const QString shown = QDir::toNativeSeparators(path());
    const FileSet files = filesOf(m_folder, m_name);
    if (files.table.isEmpty()) {
        return;
    }
    const QString file = QDir(m_folder).filePath(files.table);
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || peerLockFiles(m_folder, files.table) || !lockFd(fd, F_WRLCK)) {
        if (fd >= 0) {
            ::close(fd);
        }
        throw busy(shown);
    }
    recover(m_folder, files.table);
    // The data file goes first: from then on the table does not exist for anybody.
    const bool ok = QFile::remove(file);
    for (const QString& n : familyFiles(m_folder, files.table)) {
        QFile::remove(QDir(m_folder).filePath(n));
    }
    ::close(fd);
    if (!ok) {
        throw ioError(shown, QStringLiteral("impossibile cancellare il file"));
    }
    fsyncPath(m_folder);
}

void Table::empty()
{
    writeRecords({});
}

void Table::append(const Record& record)
{
    appendAll({record});
}

namespace {

Record normalise(const Record& in, const TableData& d, const QString& shown)
{
    if (in.size() > d.fields.size()) {
        throw Error(Error::Kind::Refused,
                    QStringLiteral("Attenzione: troppi valori per la tabella %1.").arg(shown));
    }
    Record out;
    for (int i = 0; i < d.fields.size(); ++i) {
        out.append(coerce(in.value(i), d.fields[i], shown));
    }
    return out;
}

Error keyTaken(const QString& shown)
{
    return Error(Error::Kind::Refused,
                 QStringLiteral("Attenzione: nella tabella %1 esiste già un record con la stessa "
                                "chiave.")
                     .arg(shown));
}

} // namespace

namespace {

// The first of `count` fixed-width keys that is not below `key`.
int lowerBound(const QByteArray& keys, int count, const char* key, int length)
{
    int low = 0;
    int high = count;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (memcmp(keys.constData() + qsizetype(mid) * length, key, static_cast<size_t>(length)) <
            0) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

bool keyAt(const QByteArray& keys, int count, int at, const QByteArray& raw, int length)
{
    return at < count && memcmp(keys.constData() + qsizetype(at) * length, raw.constData(),
                                static_cast<size_t>(length)) == 0;
}

// Whether a change to this table can be tried in place.
bool inPlaceTable(const Table::State& s)
{
    return s.data.format == Format::Paradox && s.data.layout.inPlace && !s.data.records.isEmpty();
}

// Makes `edits` in place; false when the table is to be rewritten whole instead (nothing has
// been written then). Needs the table taken for writing.
bool changeInPlace(Table::State& s, const QString& folder,
                   const QVector<detail::RecordEdit>& edits, int autoInc, const QString& shown)
{
    Kept& k = s.kept;
    const auto closeIndex = [&k]() { k.closeIndex(); };
    if (s.data.keyFields > 0) {
        if (s.files.index.isEmpty()) {
            return false;
        }
        if (k.indexFd < 0) {
            k.indexFd = ::open(QFile::encodeName(QDir(folder).filePath(s.files.index)).constData(),
                               O_RDWR | O_CLOEXEC);
            if (k.indexFd < 0) {
                return false;
            }
            s.indexImage.clear();
        }
        if (s.indexImage.isEmpty()) {
            // The index as it stands, read once: from then on the image is kept as written.
            struct stat st
            {
            };
            if (fstat(k.indexFd, &st) != 0) {
                closeIndex();
                return false;
            }
            s.indexImage.resize(st.st_size);
            if (pread(k.indexFd, s.indexImage.data(), static_cast<size_t>(st.st_size), 0) !=
                st.st_size) {
                closeIndex();
                s.indexImage.clear();
                return false;
            }
            // Checked here against the blocks as read, without making the index again.
            s.indexChecked = detail::indexMatches(s.indexImage, s.data.layout);
        }
    }
    // The table's own layout is planned into the one after the change, and put back when
    // the change is not made.
    detail::LayoutUndo undo;
    QVector<detail::BlockWrite>& writes = s.writes;
    struct Emptied
    {
        QVector<detail::BlockWrite>& writes;
        ~Emptied() { writes.clear(); } // the room stays for the next change
    } emptied{writes};
    if (!detail::planParadox(s.data, autoInc, s.fd, s.indexImage, s.indexChecked, edits, &writes,
                             &undo, &s.known)) {
        closeIndex();
        s.indexImage.clear();
        s.known.clear();
        return false;
    }
    // The lengths as they stand: the data file's was checked when the change began, the
    // index file is its image.
    ChangeFiles files;
    files.add(s.fd, s.files.table, s.id.st_size);
    if (s.data.keyFields > 0) {
        files.add(k.indexFd, s.files.index, s.indexImage.size());
    }
    try {
        commitInPlace(k, folder, s.files.table, files, writes, shown);
    } catch (...) {
        undo.revert(&s.data.layout);
        closeIndex();
        s.indexImage.clear();
        s.known.clear();
        throw;
    }
    const detail::ParadoxLayout& next = s.data.layout;
    // The blocks the change is done with: one of each file is kept as room for the next.
    QByteArray done[2];
    for (detail::BlockWrite& w : writes) {
        if (w.file == 0 && w.offset >= next.headerSize) {
            QByteArray& known =
                s.known[static_cast<quint16>((w.offset - next.headerSize) / next.blockSize + 1)];
            done[0] = std::exchange(known, w.bytes);
        }
    }
    // The kept index takes the index's writes: it is then the file as they left it.
    for (detail::BlockWrite& w : writes) {
        if (w.file == 1) {
            if (w.offset + w.bytes.size() > s.indexImage.size()) {
                s.indexImage.resize(w.offset + w.bytes.size());
            }
            memcpy(s.indexImage.data() + w.offset, w.bytes.constData(),
                   static_cast<size_t>(w.bytes.size()));
            done[1] = std::move(w.bytes);
        }
    }
    s.indexChecked = !s.indexImage.isEmpty();
    if (s.mode == OpenMode::Exclusive && k.watchFd >= 0) {
        // Held alone and watched: the next change looks at the file only when the folder
        // changes (see beginChange), and then by its length; its time is ours.
        for (const detail::BlockWrite& w : writes) {
            if (w.file == 0) {
                s.id.st_size = qMax<qint64>(s.id.st_size, w.offset + w.bytes.size());
            }
        }
        s.id.st_mtim.tv_nsec = -1;
    } else {
        fstat(s.fd, &s.id);
    }
    writes.clear();
    for (int file = 0; file < 2; ++file) {
        if (done[file].isDetached()) {
            s.known.spare[file] = std::move(done[file]);
        }
    }
    return true;
}

} // namespace

bool Table::beginChange(const QString& shown)
{
    State& s = *m_state;
    Kept& k = s.kept;
    // The folder is looked at again only when its entries may have changed: on a local file
    // system a watch on it tells (set before the look, so nothing made after it goes
    // unseen); elsewhere, where another machine's changes are not reported, at every change.
    if (k.watchFd >= 0) {
        char events[4096];
        ssize_t n = 0;
        while ((n = ::read(k.watchFd, events, sizeof events)) > 0) {
            k.seen = false;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            k.seen = false;
        }
    } else if (!k.watchTried) {
        startWatch(k, m_folder);
    }
    const bool look = !k.seen;
    if (look) {
        const Beside beside = besideTable(m_folder, s.files.table);
        if (beside.peerLock) {
            throw busy(shown);
        }
        if (s.data.format == Format::Paradox && beside.secondaryIndex) {
            throw Error(Error::Kind::Refused,
                        QStringLiteral("Attenzione: la tabella %1 ha indici secondari che "
                                       "questo programma non sa aggiornare: la tabella non "
                                       "è stata modificata.")
                            .arg(shown));
        }
    }
    QString why;
    if (!detail::canWrite(s.data, shown, &why)) {
        throw Error(Error::Kind::Refused, why);
    }
    if (s.readOnly) {
        throw Error(Error::Kind::Refused,
                    QStringLiteral("Attenzione: la tabella %1 è in sola lettura.").arg(shown));
    }
    const bool shared = s.mode == OpenMode::Shared;
    if (shared && !lockFd(s.fd, F_WRLCK)) {
        throw busy(shown);
    }
    // The table is still the file that was read, as it was read: by its name when the folder
    // may have changed, else through its descriptor. Held alone with its folder watched and
    // unchanged, nobody can have written it since our last change: no process of ours can
    // take it, and another program announces itself with lock files beside it, which the
    // watch reports.
    if (!look && s.mode == OpenMode::Exclusive && k.watchFd >= 0) {
        return shared;
    }
    struct stat now
    {
    };
    const bool found =
        look ? ::stat(QFile::encodeName(QDir(m_folder).filePath(s.files.table)).constData(),
                      &now) == 0
             : fstat(s.fd, &now) == 0;
    // A time of -1: not looked at after our last change (see changeInPlace).
    const bool timeKnown = s.id.st_mtim.tv_nsec >= 0;
    if (!found || !sameFile(now, s.id) || now.st_size != s.id.st_size ||
        (timeKnown && (now.st_mtim.tv_sec != s.id.st_mtim.tv_sec ||
                       now.st_mtim.tv_nsec != s.id.st_mtim.tv_nsec))) {
        endChange(shared);
        throw changedElsewhere(shown);
    }
    s.id = now;
    k.seen = look ? k.watchFd >= 0 : k.seen;
    return shared;
}

void Table::endChange(bool shared)
{
    if (shared) {
        lockFd(m_state->fd, F_RDLCK);
    }
}

void Table::appendAll(const QVector<Record>& records)
{
    requireOpen();
    const TableData& d = m_state->data;
    const QString& shown = m_state->shown;
    // A batch as large as the table is written whole: the table comes out compact.
    if (inPlaceTable(*m_state) && !records.isEmpty() && records.size() <= d.records.size()) {
        int autoInc = d.layout.autoInc;
        QVector<Record> rows;
        rows.reserve(records.size());
        for (const Record& in : records) {
            Record r = normalise(in, d, shown);
            for (int i = 0; i < d.fields.size(); ++i) {
                if (d.fields[i].type == FieldType::AutoInc) {
                    if (r[i].isNull()) {
                        r[i] = ++autoInc;
                    } else {
                        autoInc = qMax(autoInc, r[i].toInt());
                    }
                }
            }
            rows.append(r);
        }
        const QVector<QByteArray> raws = detail::encodeParadox(d, rows, shown);
        const int length = d.layout.keyLength;
        QVector<detail::RecordEdit> edits;
        edits.reserve(raws.size());
        {
            // The keys with the batch's records put in so far: a copy only for a batch of
            // more than one, gone before the change edits the table's own.
            QByteArray grown = length > 0 && raws.size() > 1 ? d.layout.keys : QByteArray();
            const QByteArray& keys = raws.size() > 1 ? grown : d.layout.keys;
            int count = static_cast<int>(d.records.size());
            for (const QByteArray& raw : raws) {
                int at = count;
                if (length > 0) {
                    at = lowerBound(keys, count, raw.constData(), length);
                    if (keyAt(keys, count, at, raw, length)) {
                        throw keyTaken(shown);
                    }
                    if (raws.size() > 1) {
                        grown.insert(qsizetype(at) * length, raw.constData(), length);
                    }
                }
                edits.append({at, false, true, raw});
                ++count;
            }
        }
        const bool shared = beginChange(shown);
        bool done = false;
        try {
            done = changeInPlace(*m_state, m_folder, edits, autoInc, shown);
        } catch (...) {
            endChange(shared);
            throw;
        }
        endChange(shared);
        if (done) {
            TableData& data = m_state->data;
            for (int i = 0; i < edits.size(); ++i) {
                data.records.insert(edits[i].position, detail::decodeParadox(d, raws[i], shown));
                if (!data.rawAt.isEmpty()) {
                    data.rawAt.insert(edits[i].position, -1);
                }
            }
            m_state->orders.clear();
            return;
        }
    }
    detail::decodeAll(m_state->data);
    QVector<Record> all = d.records.toVector();
    QSet<QByteArray> keys;
    int autoInc = 0;
    for (const Record& r : all) {
        if (d.keyFields > 0) {
            keys.insert(keyBytes(r, d));
        }
        for (int i = 0; i < d.fields.size(); ++i) {
            if (d.fields[i].type == FieldType::AutoInc && !r[i].isNull()) {
                autoInc = qMax(autoInc, r[i].toInt());
            }
        }
    }
    for (const Record& in : records) {
        Record r = normalise(in, d, shown);
        for (int i = 0; i < d.fields.size(); ++i) {
            if (d.fields[i].type == FieldType::AutoInc && r[i].isNull()) {
                r[i] = ++autoInc;
            }
        }
        if (d.keyFields > 0) {
            const QByteArray key = keyBytes(r, d);
            if (keys.contains(key)) {
                throw keyTaken(shown);
            }
            keys.insert(key);
        }
        all.append(r);
    }
    writeRecords(all);
}

void Table::replaceAll(const QVector<Record>& records)
{
    requireOpen();
    const TableData& d = m_state->data;
    const QString& shown = m_state->shown;
    QVector<Record> all;
    all.reserve(records.size());
    QSet<QByteArray> keys;
    int autoInc = 0;
    for (const Record& in : records) {
        Record r = normalise(in, d, shown);
        for (int i = 0; i < d.fields.size(); ++i) {
            if (d.fields[i].type == FieldType::AutoInc && !r[i].isNull()) {
                autoInc = qMax(autoInc, r[i].toInt());
            }
        }
        all.append(r);
    }
    for (Record& r : all) {
        for (int i = 0; i < d.fields.size(); ++i) {
            if (d.fields[i].type == FieldType::AutoInc && r[i].isNull()) {
                r[i] = ++autoInc;
            }
        }
        if (d.keyFields > 0) {
            const QByteArray key = keyBytes(r, d);
            if (keys.contains(key)) {
                throw keyTaken(shown);
            }
            keys.insert(key);
        }
    }
    writeRecords(all);
}

void Table::update(int index, const Record& record)
{
    requireOpen();
    const TableData& d = m_state->data;
    const QString& shown = m_state->shown;
    this->record(index); // range check
    const Record r = normalise(record, d, shown);
    if (inPlaceTable(*m_state)) {
        const QByteArray raw = detail::encodeParadox(d, {r}, shown).first();
        const int length = d.layout.keyLength;
        const int count = static_cast<int>(d.records.size());
        QVector<detail::RecordEdit> edits;
        int at = index;
        if (length > 0 && !keyAt(d.layout.keys, count, index, raw, length)) {
            // A new key: the record moves to its place in the key order, counted without
            // the record itself (the keys are not copied for that).
            const QByteArray& keys = d.layout.keys;
            const int found = lowerBound(keys, count, raw.constData(), length);
            if (keyAt(keys, count, found, raw, length)) {
                throw keyTaken(shown); // the record's own key is not the new one
            }
            at = found > index ? found - 1 : found;
        }
        if (at == index) {
            edits.append({index, true, true, raw});
        } else {
            edits.append({index, true, false, {}});
            edits.append({at, false, true, raw});
        }
        int autoInc = d.layout.autoInc;
        for (int i = 0; i < d.fields.size(); ++i) {
            if (d.fields[i].type == FieldType::AutoInc && !r[i].isNull()) {
                autoInc = qMax(autoInc, r[i].toInt());
            }
        }
        const bool shared = beginChange(shown);
        bool done = false;
        try {
            done = changeInPlace(*m_state, m_folder, edits, autoInc, shown);
        } catch (...) {
            endChange(shared);
            throw;
        }
        endChange(shared);
        if (done) {
            TableData& data = m_state->data;
            detail::Pieces<Record>& all = data.records;
            const Record written = detail::decodeParadox(d, raw, shown);
            if (at == index) {
                all[index] = written;
            } else {
                all.removeAt(index);
                all.insert(at, written);
            }
            if (!data.rawAt.isEmpty()) {
                data.rawAt.removeAt(index);
                data.rawAt.insert(at, -1);
            }
            m_state->orders.clear();
            return;
        }
    }
    detail::decodeAll(m_state->data);
    QVector<Record> all = d.records.toVector();
    if (d.keyFields > 0) {
        const QByteArray key = keyBytes(r, d);
        for (int i = 0; i < all.size(); ++i) {
            if (i != index && keyBytes(all[i], d) == key) {
                throw keyTaken(shown);
            }
        }
    }
    all[index] = r;
    writeRecords(all);
}

void Table::removeRecord(int index)
{
    requireOpen();
    record(index); // range check
    if (inPlaceTable(*m_state)) {
        const QString shown = m_state->shown;
        const bool shared = beginChange(shown);
        bool done = false;
        try {
            done = changeInPlace(*m_state, m_folder, {{index, true, false, {}}},
                                 m_state->data.layout.autoInc, shown);
        } catch (...) {
            endChange(shared);
            throw;
        }
        endChange(shared);
        if (done) {
            m_state->data.records.removeAt(index);
            if (!m_state->data.rawAt.isEmpty()) {
                m_state->data.rawAt.removeAt(index);
            }
            m_state->orders.clear();
            return;
        }
    }
    detail::decodeAll(m_state->data);
    QVector<Record> all = m_state->data.records.toVector();
    all.removeAt(index);
    writeRecords(all);
}

void Table::writeRecords(QVector<Record> records)
{
    requireOpen();
    State& s = *m_state;
    const QString file = QDir(m_folder).filePath(s.files.table);
    const QString shown = QDir::toNativeSeparators(file);
    const bool shared = beginChange(shown);
    try {
        TableData next = s.data;
        if (next.keyFields > 0) {
            QVector<QPair<QByteArray, int>> order;
            order.reserve(records.size());
            for (int i = 0; i < records.size(); ++i) {
                order.append({keyBytes(records[i], next), i});
            }
            std::stable_sort(order.begin(), order.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            QVector<Record> sorted;
            sorted.reserve(records.size());
            for (const auto& o : order) {
                sorted.append(records[o.second]);
            }
            records = sorted;
        }
        next.records = records;
        next.rawAt.clear();
        next.image.clear();
        TableData written;
        const int fd = commitTable(m_folder, s.files.table, s.files, {}, next, shown, &written);
        if (shared) {
            lockFd(fd, F_RDLCK);
        }
        ::close(s.fd);
        s.fd = fd;
        fstat(fd, &s.id);
        s.files = filesOf(m_folder, m_name);
        written.fileVersion = s.data.fileVersion;
        written.blockSizeKb = s.data.blockSizeKb;
        s.data = written;
        s.orders.clear();
        s.indexImage.clear();
        s.known.clear();
        s.kept.closeIndex();
    } catch (...) {
        endChange(shared);
        throw;
    }
}

} // namespace localtables
