/*
 * Runs one SQL statement with named parameters and exposes its output row. Setting the text drops
 * the old statement; prepare() turns the names into positions, has the engine prepare the text and
 * copies the column descriptions. open() and execute() then pack the stored values with
 * buildInput() and run the statement in the current transaction, preparing it first if necessary.
 * Fetched or returned values land in outBuf, and onRow and eof say whether a row is there. The
 * query is listed in its database for its whole life, and in a transaction only while it has a
 * cursor.
 */
#include "platform/db/query.h"

#include "platform/db/counters.h"
#include "platform/db/database.h"
#include "platform/db/detail/firebird.h"
#include "platform/db/detail/state.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"

#include <algorithm>

using namespace Firebird;

namespace db {

using detail::FieldInfo;
using detail::guarded;
using detail::Handle;
using detail::parseParams;

// Drops everything that depends on the prepared statement, with the result set first and the
// statement after it. paramNames and values are left alone, which is what lets them outlive the
// statement.
void Query::Impl::releaseAll()
{
    rs.reset();
    builtMeta.reset();
    builtSignature.clear();
    inMeta.reset();
    outMeta.reset();
    stmt.reset();
    fields.clear();
    fieldByName.clear();
    onRow = false;
    eof = true;
    isOpen = false;
}

// The database keeps a plain pointer to this object, so the destructor has to take it out again.
// The constructor with a transaction delegates here and is listed too.
Query::Query(Database& db) : db_(&db), d(std::make_unique<Impl>())
{
    db_->d->queries.push_back(this);
}

Query::Query(Database& db, Transaction& tr) : Query(db)
{
    tr_ = &tr;
}

Query::~Query()
{
    // With db_ null there is no list to leave and nothing is released through the engine here.
    if (db_) {
        close();
        releaseStatement();
        auto& v = db_->d->queries;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

void Query::setTransaction(Transaction& tr)
{
    // Passing the transaction already set leaves an open cursor untouched. A different one closes
    // the cursor but keeps the prepared statement.
    if (tr_ == &tr)
        return;
    close();
    tr_ = &tr;
}

Transaction& Query::transaction() const
{
    // A transaction set on the query wins over the database's default one.
    Transaction* t = tr_ ? tr_ : (db_ ? db_->defaultTransaction() : nullptr);
    if (!t)
        throw Error(QStringLiteral("Nessuna transazione assegnata alla query"));
    return *t;
}

void Query::setSql(const QStringList& lines)
{
    // The cursor and the statement go before the text changes, so neither can stand beside a text
    // it was not made from. Parameter values go too, even when the new lines equal the old ones.
    close();
    releaseStatement();
    sql_ = lines;
    d->paramNames.clear();
    d->values.clear();
}

void Query::setSql(const QString& text)
{
    setSql(text.split(QLatin1Char('\n')));
}

// Goes through setSql(), so each added line also forgets the parameter values: set them after the
// last line.
void Query::addSql(const QString& line)
{
    QStringList l = sql_;
    l << line;
    setSql(l);
}

void Query::clearSql()
{
    setSql(QStringList());
}

void Query::setParamCheck(bool on)
{
    if (on == paramCheck_)
        return;
    // The switch changes the text sent to the engine, so a statement prepared under the other
    // setting cannot be kept.
    close();
    releaseStatement();
    paramCheck_ = on;
    d->paramNames.clear();
    d->values.clear();
}

void Query::releaseStatement()
{
    // Done even without a statement, so the cursor flags are reset in either case.
    closeCursorOnly();
    if (!d->stmt)
        return;
    // Values survive a new prepare of the same text; the statement itself goes.
    d->releaseAll();
}

bool Query::prepared() const
{
    return static_cast<bool>(d->stmt);
}

void Query::prepare()
{
    if (d->stmt)
        return;
    if (!db_ || !db_->connected())
        throw Error(QStringLiteral("Database non connesso"));
    Transaction& tr = transaction();
    tr.ensureStarted();
    QStringList names;
    // With checking off, names stays empty and the test below empties the values as well.
    const QByteArray text = (paramCheck_ ? parseParams(sqlText(), names) : sqlText()).toUtf8();
    // Values given before the prepare are kept when the names match in number and order; otherwise
    // all of them start again as null.
    if (d->values.size() != static_cast<size_t>(names.size()) || d->paramNames != names) {
        d->paramNames = names;
        d->values.assign(names.size(), QVariant());
    }
    detail::countPrepare();
    // Everything is read before the statement is kept: a failure leaves none half-prepared.
    guarded([&](ThrowStatusWrapper& st) {
        // A length of 0 tells the engine that the text ends at its terminating zero.
        Handle<IStatement> stmt(db_->d->att->prepare(&st, tr.d->tra.get(), 0, text.constData(), 3,
                                                     IStatement::PREPARE_PREFETCH_METADATA));
        const unsigned type = stmt->getType(&st);
        Handle<IMessageMetadata> inMeta(stmt->getInputMetadata(&st));
        Handle<IMessageMetadata> outMeta(stmt->getOutputMetadata(&st));
        const unsigned count = outMeta->getCount(&st);
        std::vector<FieldInfo> fields(count);
        QHash<QString, int> byName;
        for (unsigned i = 0; i < count; ++i) {
            FieldInfo& f = fields[i];
            f.name = QString::fromUtf8(outMeta->getAlias(&st, i));
            f.source = QString::fromUtf8(outMeta->getField(&st, i));
            f.relation = QString::fromUtf8(outMeta->getRelation(&st, i));
            if (f.name.isEmpty())
                f.name = f.source;
            // The lowest bit of an engine type only says that the column may be null, so it is
            // masked off: 449 becomes 448, SQL_VARYING. Code that compares types relies on this.
            f.sqlType = outMeta->getType(&st, i) & ~1u;
            f.subType = outMeta->getSubType(&st, i);
            f.scale = outMeta->getScale(&st, i);
            f.length = outMeta->getLength(&st, i);
            // Both offsets count from the start of the output message, that is, of outBuf.
            f.offset = outMeta->getOffset(&st, i);
            f.nullOffset = outMeta->getNullOffset(&st, i);
            f.charset = outMeta->getCharSet(&st, i);
            const QString key = f.name.toUpper();
            // When two columns share a name the first one keeps it: for A.ID and B.ID, "ID" gives
            // index 0, and the second is reached by its index.
            if (!byName.contains(key))
                byName.insert(key, static_cast<int>(i));
        }
        d->outBuf.assign(outMeta->getMessageLength(&st), 0);
        d->stmtType = type;
        d->fields = std::move(fields);
        d->fieldByName = std::move(byName);
        d->inMeta = std::move(inMeta);
        d->outMeta = std::move(outMeta);
        // Set last, because prepared() and prepare() look at this member alone.
        d->stmt = std::move(stmt);
    });
}

bool Query::isPlainSelect()
{
    prepare();
    return d->stmtType == isc_info_sql_stmt_select;
}

int Query::paramCount()
{
    // Without a statement the names are parsed from the text on the spot, so counting them needs
    // no connection.
    if (!d->stmt) {
        QStringList names;
        parseParams(sqlText(), names);
        return names.size();
    }
    return d->paramNames.size();
}

bool Query::hasParam(const QString& name)
{
    QStringList names;
    parseParams(sqlText(), names);
    return names.contains(name.toUpper());
}

void Query::setValue(const QString& name, const QVariant& value)
{
    // Lets values be set before the statement is prepared: the names are parsed here, and
    // prepare() keeps the values if it finds the same list.
    if (d->paramNames.isEmpty() && !sql_.isEmpty()) {
        QStringList names;
        parseParams(sqlText(), names);
        d->paramNames = names;
        d->values.assign(names.size(), QVariant());
    }
    const QString key = name.toUpper();
    bool found = false;
    // The loop goes on after a match, so a name listed several times gets the value in each of its
    // positions.
    for (int i = 0; i < d->paramNames.size(); ++i) {
        if (d->paramNames[i] == key) {
            d->values[i] = value;
            found = true;
        }
    }
    if (!found)
        throw Error(QStringLiteral("Parametro %1 non trovato").arg(name));
}

void Query::setNull(const QString& name)
{
    setValue(name, QVariant());
}

void Query::clearParams()
{
    // The names stay, so the number of values still matches them.
    std::fill(d->values.begin(), d->values.end(), QVariant());
}

void Query::open()
{
    close();
    prepare();
    Transaction& tr = transaction();
    // prepare() returns early when a statement exists, so it cannot be relied on to have started
    // the transaction.
    tr.ensureStarted();
    IMessageMetadata* inMeta = nullptr;
    unsigned char* inBuf = nullptr;
    // The values are packed at every open, so a changed parameter takes effect without a new
    // prepare.
    d->buildInput(db_->d->att.get(), tr.d->tra.get(), inMeta, inBuf);
    detail::countStatement();
    d->rs.reset(d->cursorStatus.run([&](ThrowStatusWrapper& st) {
        return d->stmt->openCursor(&st, tr.d->tra.get(), inMeta, inBuf, d->outMeta.get(), 0);
    }));
    // Remembered apart from tr_, which is null when the default transaction is used, so that
    // closing leaves the list the cursor was entered in.
    d->cursorTr = &tr;
    tr.d->cursors.push_back(this);
    // Set before the first fetch: if that fails, next() closes the cursor and clears the flag
    // again.
    d->isOpen = true;
    next();
}

bool Query::isOpen() const
{
    return d->isOpen;
}

bool Query::eof() const
{
    return d->eof;
}

void Query::next()
{
    // Also the way past the single row of a RETURNING clause, which has no result set behind it.
    if (!d->rs) {
        d->eof = true;
        d->onRow = false;
        return;
    }
    int r = IStatus::RESULT_OK;
    try {
        r = d->cursorStatus.run(
            [&](ThrowStatusWrapper& st) { return d->rs->fetchNext(&st, d->outBuf.data()); });
    } catch (const Error&) {
        // A cursor whose fetch failed gives no further row (the engine answers any other fetch
        // with a synchronisation error): it is closed, and a reader sees its end.
        closeCursorOnly();
        throw;
    }
    // Reaching the end leaves the cursor open: isOpen() stays true until close().
    d->eof = r != IStatus::RESULT_OK;
    d->onRow = !d->eof;
}

void Query::closeCursorOnly()
{
    if (d->rs) {
        // Moved out first, so the query no longer holds the result set whatever the engine
        // answers. An Error from the close goes no further, and the destructor, which comes
        // through here, does not throw it.
        Handle<IResultSet> rs = std::move(d->rs);
        try {
            rs.end([&](IResultSet* r) {
                d->cursorStatus.run([&](ThrowStatusWrapper& st) { r->close(&st); });
            });
        } catch (const Error&) {
            // The cursor is gone either way; the holder gives the interface back.
        }
    }
    // Outside the test above, so the transaction's list loses this query even if opening never
    // produced a result set.
    if (d->cursorTr) {
        auto& v = d->cursorTr->d->cursors;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        d->cursorTr = nullptr;
    }
    d->isOpen = false;
    d->eof = true;
    d->onRow = false;
}

void Query::close()
{
    closeCursorOnly();
}

void Query::reopen()
{
    close();
    open();
}

void Query::execute()
{
    close();
    prepare();
    Transaction& tr = transaction();
    tr.ensureStarted();
    IMessageMetadata* inMeta = nullptr;
    unsigned char* inBuf = nullptr;
    d->buildInput(db_->d->att.get(), tr.d->tra.get(), inMeta, inBuf);
    const bool hasOutput = !d->fields.empty();
    detail::countStatement();
    guarded([&](ThrowStatusWrapper& st) {
        if (d->stmtType == isc_info_sql_stmt_select ||
            d->stmtType == isc_info_sql_stmt_select_for_upd) {
            // A select run for its effect: open and close the cursor.
            Handle<IResultSet> rs(
                d->stmt->openCursor(&st, tr.d->tra.get(), inMeta, inBuf, d->outMeta.get(), 0));
            rs.end([&](IResultSet* r) { r->close(&st); });
            rowsAffected_ = 0;
            return;
        }
        // Without output columns the engine gets no buffer; with them it writes the single row
        // straight into outBuf.
        d->stmt->execute(&st, tr.d->tra.get(), inMeta, inBuf,
                         hasOutput ? d->outMeta.get() : nullptr,
                         hasOutput ? d->outBuf.data() : nullptr);
        rowsAffected_ = static_cast<qint64>(d->stmt->getAffectedRecords(&st));
    });
    // A RETURNING row is already in outBuf, so its fields can be read without a fetch.
    d->onRow = hasOutput;
    d->eof = !hasOutput;
}

int Query::fieldCount() const
{
    return static_cast<int>(d->fields.size());
}

QString Query::fieldName(int i) const
{
    // at() throws std::out_of_range for a bad index, and for any index while nothing is prepared.
    return d->fields.at(static_cast<size_t>(i)).name;
}

QString Query::fieldRelation(int i) const
{
    return d->fields.at(static_cast<size_t>(i)).relation;
}

QString Query::plan()
{
    prepare();
    return guarded([&](ThrowStatusWrapper& st) {
        const char* p = d->stmt->getPlan(&st, false);
        // A statement for which the engine gives no plan yields an empty text.
        return p ? QString::fromUtf8(p).trimmed() : QString();
    });
}

QString Query::fieldSource(int i) const
{
    const FieldInfo& f = d->fields.at(static_cast<size_t>(i));
    // A column name is reported only together with its table, so a name the engine gives to an
    // expression is not taken for a real column.
    return f.relation.isEmpty() ? QString() : f.source;
}

int Query::fieldIndex(const QString& name) const
{
    // The map is filled by prepare() with upper-case keys; before that every name gives -1.
    return d->fieldByName.value(name.toUpper(), -1);
}

Field Query::field(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("Campo %1 non trovato").arg(name));
    return Field(this, i);
}

} // namespace db
