#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

// Local tables: Paradox (.DB with its .PX primary index and .MB memo file) and dBase (.DBF)
// files in a folder, as the accounting program and the query tool keep them. Texts are
// UTF-8 inside the program and in the table's code page on disk.
//
// The files are shared with other programs, so they are treated with care:
//  - a table another program holds (Paradox lock files beside it, a record lock on the file,
//    another process of ours) is never written: the write is refused with a message that
//    names the table;
//  - a change to a Paradox table writes only the blocks it touches (with its header and the
//    index blocks that follow from them), after saving what those blocks held in an undo
//    file beside the table (kept while the table is open); whoever takes the table next puts
//    an interrupted change back.
//    Other changes rewrite the table's files beside the old ones and put them in place by
//    renaming. Either way a crash leaves the old table or the new one, never half of one;
//  - a damaged or foreign file is answered with a message, never read blindly.
namespace localtables {

enum class Format { Paradox, DBase };

enum class OpenMode { Shared, Exclusive };

enum class FieldType {
    Alpha,    // text of fixed maximum length (in bytes of the table's code page)
    Short,    // 16-bit integer
    Long,     // 32-bit integer
    AutoInc,  // 32-bit integer numbered by the table
    Number,   // floating point
    Currency, // floating point shown as money
    BCD,      // fixed decimals
    Logical,  // true / false
    Date,
    Time,
    Timestamp,
    Memo,    // long text (memo file)
    FmtMemo, // formatted long text (memo file)
    Blob,    // binary data (memo file)
    Graphic, // picture (memo file)
    OLE,     // OLE object (memo file)
    Bytes,   // fixed-length binary
};

struct Field
{
    QString name;
    FieldType type = FieldType::Alpha;
    int size = 0;     // Alpha: characters; memo kinds: bytes kept in the record; dBase widths
    int decimals = 0; // BCD and dBase numbers
};

// One value per field, in field order. A null QVariant is an empty field. Alpha and memo
// values are QString, integers int, Number/Currency/BCD double, Logical bool, Date QDate,
// Time QTime, Timestamp QDateTime, binary kinds QByteArray.
using Record = QVector<QVariant>;

// Every failure of the layer: `message()` is the Italian text for the user.
class Error : public std::runtime_error
{
public:
    enum class Kind {
        Missing, // the table does not exist
        Busy,    // another program or process holds the table
        Damaged, // not a readable table of its kind
        Refused, // the change cannot be made (bad value, key already present, ...)
        Io,      // the file system failed
    };
    Error(Kind kind, const QString& message);
    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

// The records of a table as one opening read them, kept after the table is closed (what is
// changed later, here or by others, is not in them). A Paradox table's values are read from
// the file's bytes one field at a time, as they are asked for: a reader that goes over a few
// fields of many records turns only those into values, and keeps none of them.
class Snapshot
{
public:
    struct Data;
    explicit Snapshot(std::unique_ptr<const Data> data);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    const QVector<Field>& fields() const;
    int codePage() const;
    int recordCount() const;
    // The value the table's record(index)[field] gives (null past the record's fields).
    QVariant value(int index, int field) const;
    // An Alpha field's text in UTF-8, written into `out` (a buffer kept from call to call):
    // the text value(index, field) gives, without making it. False when the field is empty.
    bool text(int index, int field, std::string& out) const;

private:
    std::unique_ptr<const Data> m_data;
};

// A table named by its folder and file name. A name without extension is a Paradox table
// (".DB"); ".DBF" names a dBase table. The object holds the records in memory while open
// (a Paradox table's records are turned into values when first read); every change is
// written through at once.
class Table
{
public:
    Table();
    Table(const QString& folder, const QString& name);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Folder and name can change only while the table is closed.
    void setFolder(const QString& folder);
    void setName(const QString& name);
    const QString& folder() const { return m_folder; }
    const QString& name() const { return m_name; }
    Format format() const;
    // The table file as found on disk (same name in any letter case), or as it would be made.
    QString path() const;

    bool exists() const;
    bool isOpen() const;
    bool isExclusive() const;

    // Opens the table, reading its records. Exclusive: no other program or process of ours
    // may have it open. Throws Error (Missing, Busy, Damaged).
    void open(OpenMode mode = OpenMode::Shared);
    void close();
    // Rereads the records from disk (another program may have changed the table).
    void refresh();

    // Makes the table with `fields`, the first `keyFields` of them its primary key, empty.
    // An existing table of the same name is replaced, when nobody else holds it. The table
    // stays closed, or open exclusive with `keepOpen` (nobody can slip in between). Texts
    // are stored in `codePage` (a Windows or DOS code page).
    void create(const QVector<Field>& fields, int keyFields = 0, int codePage = 1252,
                bool keepOpen = false);
    // Removes every record. Needs the table open.
    void empty();
    // Deletes the table with its index and memo files. The table must not be held by anyone
    // else; the object is closed first.
    void remove();

    const QVector<Field>& fields() const;
    int fieldIndex(const QString& name) const; // -1 when absent (letter case ignored)
    int keyFieldCount() const;
    // The code page of the table's texts, e.g. 1252; 0 when the file does not say.
    int codePage() const;

    int recordCount() const;
    const Record& record(int index) const;
    // The records as they are now, to be read after the table is closed.
    std::shared_ptr<const Snapshot> snapshot() const;
    // The record whose primary key fields equal `key` (as many values as given, at most the
    // key's length), or -1.
    int seek(const Record& key) const;

    // Orders. Besides its primary key's order a table is seen in the named orders its user
    // defines over some of its fields, as the accounting program's secondary indexes give
    // them ("Descrizione", "AbiCab"): the table's own secondary index files are not read. An
    // order is computed over the records in memory when a search first needs it and kept
    // until the records change; records with equal keys keep their table order.
    // `caseInsensitive` compares texts without regard to letter case. The definitions stay
    // with the object across closing and opening.
    void defineOrder(const QString& name, const QStringList& fields, bool caseInsensitive = false);
    // Selects the order the searches below use; an empty name is the primary key's. Refused
    // for a name not defined. Selecting changes no record.
    void selectOrder(const QString& name);
    const QString& selectedOrder() const { return m_order; }
    // The fields of the selected order (for the primary order, the key fields).
    QStringList orderFields() const;
    // Every record index in the selected order.
    QVector<int> ordered() const;
    // The nearest record: the first, in the selected order, whose fields equal `key` or follow
    // it (as many values as given, from the order's first field; a null value is the empty
    // one, which comes first). -1 when every record comes before the key. A value the field
    // cannot hold (a text for a number field) is refused.
    int findNearest(const Record& key) const;
    // The records whose fields, as many as each bound gives, lie between `low` and `high`
    // (both included; an empty bound leaves that side open), in the selected order.
    QVector<int> range(const Record& low, const Record& high) const;

    // Changes. Each one is checked and written through at once; on any failure the table on
    // disk and in memory is left as it was and Error is thrown.
    void append(const Record& record);
    void appendAll(const QVector<Record>& records);
    // Puts `records` in place of every record the table holds, in one rewrite: a crash
    // leaves the old records or the new ones, never a mix.
    void replaceAll(const QVector<Record>& records);
    void update(int index, const Record& record);
    void removeRecord(int index);

    // A test seam: called at each step of putting a rewritten table in place, and of a
    // change made in place (undo file made, at the first change of an opening; undo written,
    // first block written, all blocks written and synced, undo file let go: its header
    // cleared; and after each sync a change in place makes, of a file or of the folder: none
    // in a folder in memory, where a sync has nothing to write).
    enum class CommitStep {
        FilesWritten,
        Marked,
        FirstRenamed,
        AllRenamed,
        UndoWritten,
        FirstBlockWritten,
        BlocksWritten,
        UndoRemoved,
        UndoCreated,
        Synced
    };
    static void setCommitObserver(std::function<void(CommitStep)> observer);

    struct State;
    struct OrderCache;

private:
    void requireOpen() const;
    void writeRecords(QVector<Record> records);
    bool beginChange(const QString& shown);
    void endChange(bool shared);

    struct OrderDefinition
    {
        QStringList fields;
        bool caseInsensitive = false;
    };
    // The selected order's keys and records, computed when first needed.
    const OrderCache& orderCache() const;

    QString m_folder;
    QString m_name;
    std::unique_ptr<State> m_state;
    QHash<QString, OrderDefinition> m_orders; // by name in capitals
    QString m_order;
};

// Names a field type in Italian for messages ("alfanumerico", "memo", ...).
QString typeName(FieldType type);

} // namespace localtables
