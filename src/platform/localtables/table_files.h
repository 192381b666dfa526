#pragma once

// Inside the local-table room: the readers and writers of each file format and the code page
// conversions. Nothing outside src/platform/localtables includes this header.

#include "platform/localtables/local_table.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVarLengthArray>
#include <QVector>

#include <algorithm>
#include <string>
#include <vector>

namespace localtables::detail {

// Where a Paradox table's records sit in its data file, as read: what a change needs to
// rewrite only the blocks it touches. Only for tables laid out the way the writer here lays
// them out (a sound block chain, records in key order, no memo fields); `inPlace` is false
// otherwise, and such a table is written whole.
struct ParadoxLayout
{
    bool inPlace = false;
    int headerSize = 0;
    int blockSize = 0; // bytes
    int recordSize = 0;
    int keyLength = 0;       // bytes of the key fields at the start of each record
    int fileBlocks = 0;      // blocks in the file, chained or not
    int autoInc = 0;         // the highest number an autoincrement field has given
    QVector<quint16> blocks; // the data blocks in chain order
    QVector<int> counts;     // records in each of them
    QByteArray keys;         // the key bytes of every record, in file order
    bool keysSorted = false; // each record's key bytes above those of the one before
    // The key bytes of each block's first record, in chain order, as read: taken while the
    // keys are at hand, for the check of the index at the first change; empty once a change
    // has been planned (or when a block is empty).
    QByteArray firstKeys;
    QByteArray header; // the first bytes of the file, up to the field descriptions
};

// A long run of values kept in pieces of at most a couple of thousand, so that putting one in
// or taking one out moves the rest of its piece, not every value after it: a record put in
// the middle of a table of 100,000 costs what it costs in one of 1,000. Copies share the
// pieces; a change copies only the piece it touches.
template <typename T> class Pieces
{
public:
    Pieces() = default;
    Pieces(const QVector<T>& all) { assign(all); }

    Pieces& operator=(const QVector<T>& all)
    {
        assign(all);
        return *this;
    }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    const T& operator[](qsizetype i) const
    {
        const qsizetype p = pieceOf(i);
        return m_pieces[static_cast<size_t>(p)].at(i - m_starts[static_cast<size_t>(p)]);
    }
    T& operator[](qsizetype i)
    {
        const qsizetype p = pieceOf(i);
        return m_pieces[static_cast<size_t>(p)][i - m_starts[static_cast<size_t>(p)]];
    }

    void append(const T& v)
    {
        if (m_pieces.empty() || m_pieces.back().size() >= kPiece) {
            m_pieces.emplace_back();
            m_pieces.back().reserve(kPiece);
            m_starts.push_back(m_size);
        }
        m_pieces.back().append(v);
        ++m_size;
    }

    void insert(qsizetype i, const T& v)
    {
        if (i == m_size) {
            append(v);
            return;
        }
        const qsizetype p = pieceOf(i);
        QVector<T>& piece = m_pieces[static_cast<size_t>(p)];
        piece.insert(i - m_starts[static_cast<size_t>(p)], v);
        ++m_size;
        if (piece.size() >= 2 * kPiece) {
            // Split in two halves: the pieces stay short wherever the records go.
            QVector<T> upper = piece.mid(kPiece);
            piece.resize(kPiece);
            m_pieces.insert(m_pieces.begin() + p + 1, std::move(upper));
            m_starts.insert(m_starts.begin() + p + 1, 0);
        }
        restart(p + 1);
    }

    void removeAt(qsizetype i)
    {
        const qsizetype p = pieceOf(i);
        QVector<T>& piece = m_pieces[static_cast<size_t>(p)];
        piece.removeAt(i - m_starts[static_cast<size_t>(p)]);
        --m_size;
        if (piece.isEmpty()) {
            m_pieces.erase(m_pieces.begin() + p);
            m_starts.erase(m_starts.begin() + p);
        }
        restart(p);
    }

    void clear()
    {
        m_pieces.clear();
        m_starts.clear();
        m_size = 0;
    }

    // `n` values, each a default one.
    void fill(qsizetype n)
    {
        clear();
        for (qsizetype from = 0; from < n; from += kPiece) {
            m_pieces.emplace_back(qMin(kPiece, n - from));
            m_starts.push_back(from);
        }
        m_size = n;
    }

    QVector<T> toVector() const
    {
        QVector<T> all;
        all.reserve(m_size);
        for (const QVector<T>& piece : m_pieces) {
            all.append(piece);
        }
        return all;
    }

    class const_iterator
    {
    public:
        const_iterator(const Pieces* of, size_t piece) : m_of(of), m_piece(piece) { skip(); }
        const T& operator*() const { return m_of->m_pieces[m_piece].at(m_at); }
        const_iterator& operator++()
        {
            ++m_at;
            skip();
            return *this;
        }
        bool operator!=(const const_iterator& o) const
        {
            return m_piece != o.m_piece || m_at != o.m_at;
        }

    private:
        void skip()
        {
            while (m_piece < m_of->m_pieces.size() && m_at >= m_of->m_pieces[m_piece].size()) {
                ++m_piece;
                m_at = 0;
            }
        }
        const Pieces* m_of;
        size_t m_piece;
        qsizetype m_at = 0;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_pieces.size()); }

private:
    static constexpr qsizetype kPiece = 1024;

    void assign(const QVector<T>& all)
    {
        clear();
        for (qsizetype from = 0; from < all.size(); from += kPiece) {
            m_pieces.push_back(all.mid(from, kPiece));
            m_starts.push_back(from);
        }
        m_size = all.size();
    }

    // The piece that holds value `i`.
    qsizetype pieceOf(qsizetype i) const
    {
        const auto after = std::upper_bound(m_starts.cbegin(), m_starts.cend(), i);
        return (after - m_starts.cbegin()) - 1;
    }

    // The starts of the pieces from `p` on, counted again.
    void restart(qsizetype p)
    {
        qsizetype at = p > 0 ? m_starts[static_cast<size_t>(p - 1)] +
                                   m_pieces[static_cast<size_t>(p - 1)].size()
                             : 0;
        for (size_t k = static_cast<size_t>(p); k < m_pieces.size(); ++k) {
            m_starts[k] = at;
            at += m_pieces[k].size();
        }
    }

    std::vector<QVector<T>> m_pieces;
    std::vector<qsizetype> m_starts; // of each piece, in values before it
    qsizetype m_size = 0;
};

// Everything a table holds, as read from or to be written to its files.
struct TableData
{
    Format format = Format::Paradox;
    QVector<Field> fields;
    int keyFields = 0;
    int codePage = 0;    // as the file states it; 0 when it does not
    int fileVersion = 0; // Paradox header version (70 = 7.0)
    int blockSizeKb = 0; // Paradox data block size
    bool encrypted = false;
    Pieces<Record> records;
    ParadoxLayout layout; // Paradox tables only
    // Records not yet turned into values (Paradox tables without memo fields): the data
    // file's bytes as read, and where in them each record sits, or -1 once it is in `records`
    // (empty: every record is). A record is decoded when first read.
    QByteArray image;
    Pieces<qint64> rawAt;
};

// The record at `index`, decoded from the file's bytes when first asked for.
const Record& recordAt(const TableData& data, int index);
// Every record decoded: for the work that needs them all.
void decodeAll(TableData& data);

// One change to a Paradox table made in place, in the table's order: `remove` drops the
// record at `position`, `insert` puts `raw` there, both replace it.
struct RecordEdit
{
    int position = 0;
    bool remove = false;
    bool insert = false;
    QByteArray raw;
};

// Bytes to put at an offset of one of the table's files (0: the data file, 1: the index).
struct BlockWrite
{
    int file = 0;
    qint64 offset = 0;
    QByteArray bytes;
    QByteArray before; // what the file holds there now, when known (empty past its end)
    // Bytes at the start and at the end of `bytes` known to be those of `before`, when the
    // planner knows which it changed (0: none known).
    qint64 sameFront = 0;
    qint64 sameBack = 0;
};

// Data blocks as the file holds them, by number: read once by a change and kept up to date
// by the changes that follow, so that a change reads nothing it already knows.
struct KnownBlocks : QHash<quint16, QByteArray>
{
    // Room for the next change's copy of a block, by file (0: the data file, 1: the index):
    // a block a change is done with, kept rather than given back and asked for again. Taken
    // only when nothing else holds it and it has the size wanted.
    QByteArray spare[2];

    // The spare of `file` when it has `size` bytes, else a new array of that size.
    QByteArray room(int file, qsizetype size)
    {
        QByteArray r = std::move(spare[file]);
        spare[file] = QByteArray();
        if (r.size() != size || !r.isDetached()) {
            r = QByteArray(size, Qt::Uninitialized);
        }
        return r;
    }
};

// Records as the data file holds them, and back. The values come back as a read would give
// them. Throws Error(Refused) for values the fields cannot hold.
QVector<QByteArray> encodeParadox(const TableData& data, const QVector<Record>& records,
                                  const QString& shown);
Record decodeParadox(const TableData& data, const QByteArray& raw, const QString& shown);
Record decodeParadox(const TableData& data, const char* raw, const QString& shown);
// Where each field of a Paradox record starts in its bytes, and past the last one its size.
QVector<int> fieldOffsets(const TableData& data);
// One field of a record (`raw` the record's bytes), decoded alone: the value decodeParadox
// gives for it.
QVariant decodeParadoxField(const TableData& data, const char* raw, int field, int offset,
                            int length);
// An Alpha field's text in UTF-8 (`raw` the field's bytes), written into `out`; false when
// the field is empty.
bool decodeParadoxText(const char* raw, int length, int codePage, std::string& out);

// What planning a change did to the table's own layout, step by step, so that it can be put
// back as it was when the change is not made: planning edits the layout in place rather than
// a copy of it, whose keys alone are as large as the table.
class LayoutUndo
{
public:
    // Remembers what planning changes as a whole: the header and the counters.
    void begin(const ParadoxLayout& l);
    void keyInserted(int position);
    void keyRemoved(int position, QByteArray old);
    void keyReplaced(int position, QByteArray old);
    void countSet(int block, int old);
    void blockInserted(int at);
    // Puts `l` back as it was at begin(); nothing is left to put back then.
    void revert(ParadoxLayout* l);
    void clear();

private:
    enum class Kind : quint8 { KeyInserted, KeyRemoved, KeyReplaced, CountSet, BlockInserted };
    struct Step
    {
        Kind kind;
        int at;
        int old;
        QByteArray bytes;
    };
    bool m_begun = false;
    int m_fileBlocks = 0;
    int m_autoInc = 0;
    QByteArray m_header;
    QByteArray m_firstKeys;
    QVarLengthArray<Step, 4> m_steps;
};

// Plans `edits` in place, given the data file open as `fd` and the primary index as it
// stands (`index`, empty for a table without key; `indexChecked` when it is known to be the
// index the writer here makes for the blocks, as checked by indexMatches or left by an
// earlier change planned here). `data.layout` is edited into the layout after the change, with
// `autoInc` as the highest number given; `undo` puts it back. `writes` are the data and index
// bytes that make the change, the index's only for its blocks that differ. False when the
// change cannot be made in place: the layout is as it was then, nothing is to be written and
// the table is to be rewritten whole.
// `known` (optional) gives blocks as the file holds them and is given the blocks read.
bool planParadox(TableData& data, int autoInc, int fd, const QByteArray& index, bool indexChecked,
                 const QVector<RecordEdit>& edits, QVector<BlockWrite>* writes, LayoutUndo* undo,
                 KnownBlocks* known = nullptr);

// Whether `index` is, byte for byte, the primary index the writer here makes for the blocks
// of `layout`: checked once, by the first change of an opening that reads the index, so
// that the change need not make a second index to compare.
bool indexMatches(const QByteArray& index, const ParadoxLayout& layout);

// The file names that make up one table, relative to its folder.
struct FileSet
{
    QString table; // .DB or .DBF
    QString index; // .PX (Paradox keyed tables)
    QString memo;  // .MB (Paradox tables with memo fields)
};

// Readers throw Error(Damaged) for a file that is not a readable table of their kind;
// `shown` names the table in messages.
TableData readParadox(const QString& dbPath, const QString& mbPath, const QString& shown);
// The same from the data file's bytes (a table seen as it was before an interrupted change).
TableData readParadoxBytes(const QByteArray& db, const QString& mbPath, const QString& shown);
TableData readDBase(const QString& dbfPath, const QString& shown);

// Writers make new files at the given paths (empty index / memo path: none is made). They
// throw Error(Refused) for values the format cannot hold and Error(Io) when writing fails.
void writeParadox(const TableData& data, const QString& dbPath, const QString& pxPath,
                  const QString& mbPath, const QString& tableName, const QString& shown);
void writeDBase(const TableData& data, const QString& dbfPath, const QString& shown);

// Whether a writer can rewrite a table of this layout faithfully; the reason otherwise.
bool canWrite(const TableData& data, const QString& shown, QString* why);

bool needsMemoFile(const QVector<Field>& fields);

// Code page conversions (0 is taken as 1252, the Windows code page the tables come from).
QString decodeText(const QByteArray& bytes, int codePage);
// The same text in UTF-8, written into `out`.
void decodeTextUtf8(const char* bytes, qsizetype size, int codePage, std::string& out);
// False when a character has no place in the code page.
bool encodeText(const QString& text, int codePage, QByteArray* bytes);

// Values compared the way they come back from the files (for the read-back check).
QString canonical(const QVariant& value, const Field& field);

} // namespace localtables::detail
