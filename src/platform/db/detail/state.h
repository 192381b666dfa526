#pragma once

// Private to the db layer: what a Database, a Transaction and a Query hold of the client.

#include "platform/db/database.h"
#include "platform/db/detail/firebird.h"
#include "platform/db/detail/handle.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <firebird/Interface.h>

#include <QHash>

#include <utility>
#include <vector>

namespace db {

struct Database::Impl
{
    detail::Handle<Firebird::IAttachment> att;
    std::vector<Transaction*> transactions;
    std::vector<Query*> queries;
};

struct Transaction::Impl
{
    detail::Handle<Firebird::ITransaction> tra;
    std::vector<Query*> cursors; // queries with a cursor open in this transaction
};

namespace detail {

// Where one output column lies in the row buffer and how to read it.
struct FieldInfo
{
    QString name;
    QString relation; // table or view the column comes from; empty for an expression
    QString source;   // the column's own name in that relation
    unsigned sqlType = 0;
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned charset = 0;
};

// Replaces :NAME parameters by ? outside strings, quoted names and comments; `names` receives
// one upper-case name per position.
QString parseParams(const QString& sql, QStringList& names);

// A column's kind, and its value (not null) from its bytes as a row buffer holds them, read as
// Field reads them. Blobs, whose bytes are only an id to open in a transaction, give a null
// value here.
FieldType typeOf(const FieldInfo& f);
QVariant variantOf(const FieldInfo& f, const unsigned char* p);

} // namespace detail

struct Query::Impl
{
    detail::Handle<Firebird::IStatement> stmt;
    detail::Handle<Firebird::IMessageMetadata> inMeta;
    detail::Handle<Firebird::IMessageMetadata> outMeta;
    detail::Handle<Firebird::IResultSet> rs;
    // The status of the cursor's calls: made once for the query, not once a row.
    detail::KeptStatus cursorStatus;
    Transaction* cursorTr = nullptr;
    unsigned stmtType = 0;
    QStringList paramNames; // one per position, upper case
    std::vector<QVariant> values;
    std::vector<detail::FieldInfo> fields;
    QHash<QString, int> fieldByName; // upper-case name -> index
    std::vector<unsigned char> outBuf;
    bool onRow = false; // the buffer holds a row (cursor or RETURNING)
    bool eof = true;
    bool isOpen = false;

    // Input message of the last execution, reused while the kinds of values stay the same.
    detail::Handle<Firebird::IMessageMetadata> builtMeta;
    std::vector<std::pair<unsigned, unsigned>> builtSignature;
    std::vector<unsigned char> inBuf;

    ~Impl() { releaseAll(); }

    // Forgets the statement and everything read from it.
    void releaseAll();

    // Builds the input message from the parameter values (blobs are written in `tra`); both
    // null when the statement takes no parameter.
    void buildInput(Firebird::IAttachment* att, Firebird::ITransaction* tra,
                    Firebird::IMessageMetadata*& meta, unsigned char*& buffer);

    // How one parameter value travels in the input message.
    struct InputCell
    {
        unsigned type = 0;
        unsigned length = 0;
        int subType = 0;
        unsigned charset = 0;
        int scale = 0;
        QByteArray bytes; // texts and bytes, as they travel
        bool isNull = false;
    };
    // buildInput's steps: the type and bytes of the value at position `k`; the message layout
    // of the cells (the last one kept while their types and lengths stay the same); the value
    // written in its place of the message.
    InputCell describeInput(Firebird::ThrowStatusWrapper& st, unsigned k) const;
    void layoutInput(Firebird::ThrowStatusWrapper& st, const std::vector<InputCell>& cells);
    void writeInput(Firebird::ThrowStatusWrapper& st, Firebird::IAttachment* att,
                    Firebird::ITransaction* tra, unsigned k, const InputCell& cell);

    const detail::FieldInfo& info(int i) const { return fields[static_cast<size_t>(i)]; }
    const unsigned char* data(const detail::FieldInfo& f) const
    {
        return outBuf.data() + f.offset;
    }
};

} // namespace db
