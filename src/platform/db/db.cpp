#include "platform/db/db.h"

#include <firebird/Interface.h>

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Firebird;

namespace db {

namespace {

constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUtf8 = 4;
constexpr int kMaxVarying = 32765;
// ISC_DATE counts days from 17 November 1858, the day before Julian day 2400001.
constexpr qint64 kIscDateJulianOffset = 2400001;
constexpr unsigned kIscTimeTicksPerSecond = 10000;

IMaster* master()
{
    static IMaster* m = fb_get_master_interface();
    return m;
}

IProvider* provider()
{
    static IProvider* p = master()->getDispatcher();
    return p;
}

IUtil* util()
{
    static IUtil* u = master()->getUtilInterface();
    return u;
}

// The codes of a status vector: every argument kept as it is but strings, whose pointers die
// with the status.
std::vector<intptr_t> codesOf(const intptr_t* v)
{
    std::vector<intptr_t> out;
    while (v && *v != isc_arg_end) {
        const intptr_t kind = v[0];
        out.push_back(kind);
        if (kind == isc_arg_cstring) {
            out.push_back(0);
            out.push_back(0);
            v += 3;
            continue;
        }
        const bool isText = kind == isc_arg_string || kind == isc_arg_interpreted ||
                            kind == isc_arg_sql_state;
        out.push_back(isText ? 0 : v[1]);
        v += 2;
    }
    out.push_back(isc_arg_end);
    return out;
}

Error toError(IStatus* status)
{
    char buf[2048];
    util()->formatStatus(buf, sizeof buf, status);
    return Error(QString::fromUtf8(buf).trimmed(), codesOf(status->getErrors()));
}

// Runs a Firebird call, turning its exception into db::Error.
template <typename F>
auto guarded(F&& f) -> decltype(f(std::declval<ThrowStatusWrapper&>()))
{
    ThrowStatusWrapper status(master()->getStatus());
    try {
        if constexpr (std::is_void_v<decltype(f(status))>) {
            f(status);
            status.dispose();
        } else {
            auto r = f(status);
            status.dispose();
            return r;
        }
    } catch (const FbException& e) {
        Error err = toError(e.getStatus());
        status.dispose();
        throw err;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Error

Error::Error(const QString& text, std::vector<intptr_t> status)
    : std::runtime_error(text.toStdString()), text_(text), status_(std::move(status))
{
}

bool Error::hasCode(intptr_t code) const
{
    for (size_t i = 0; i + 1 < status_.size(); i += 2) {
        if (status_[i] == isc_arg_cstring) {
            ++i;
            continue;
        }
        if (status_[i] == isc_arg_gds && status_[i + 1] == code)
            return true;
    }
    return false;
}

bool Error::isLockConflict() const
{
    return hasCode(isc_lock_conflict) || hasCode(isc_update_conflict) ||
           hasCode(isc_deadlock) || hasCode(isc_concurrent_transaction);
}

// ---------------------------------------------------------------------------------------------
// Database

struct Database::Impl
{
    IAttachment* att = nullptr;
    std::vector<Transaction*> transactions;
    std::vector<Query*> queries;
};

Database::Database() : d(std::make_unique<Impl>()) {}

Database::~Database()
{
    try {
        detach();
    } catch (...) {
    }
    for (Transaction* t : d->transactions)
        t->db_ = nullptr;
    for (Query* q : d->queries)
        q->db_ = nullptr;
}

namespace {

IXpbBuilder* makeDpb(ThrowStatusWrapper& st, const QString& user, const QString& password)
{
    IXpbBuilder* dpb = util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    if (!user.isEmpty())
        dpb->insertString(&st, isc_dpb_user_name, user.toUtf8().constData());
    if (!password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, password.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    return dpb;
}

} // namespace

void Database::attach(const QString& user, const QString& password)
{
    detach();
    const QByteArray name = name_.toUtf8();
    d->att = guarded([&](ThrowStatusWrapper& st) {
        IXpbBuilder* dpb = makeDpb(st, user, password);
        IAttachment* a = nullptr;
        try {
            a = provider()->attachDatabase(&st, name.constData(), dpb->getBufferLength(&st),
                                           dpb->getBuffer(&st));
        } catch (...) {
            dpb->dispose();
            throw;
        }
        dpb->dispose();
        return a;
    });
}

void Database::create(const QString& user, const QString& password, int pageSize)
{
    detach();
    const QByteArray name = name_.toUtf8();
    d->att = guarded([&](ThrowStatusWrapper& st) {
        IXpbBuilder* dpb = makeDpb(st, user, password);
        IAttachment* a = nullptr;
        try {
            dpb->insertInt(&st, isc_dpb_page_size, pageSize);
            dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
            a = provider()->createDatabase(&st, name.constData(), dpb->getBufferLength(&st),
                                           dpb->getBuffer(&st));
        } catch (...) {
            dpb->dispose();
            throw;
        }
        dpb->dispose();
        return a;
    });
}

void Database::detach()
{
    if (!d->att)
        return;
    for (Query* q : d->queries)
        q->releaseStatement();
    for (Transaction* t : d->transactions) {
        if (t->active()) {
            try {
                t->rollback();
            } catch (const Error&) {
            }
        }
    }
    IAttachment* att = d->att;
    d->att = nullptr;
    try {
        guarded([&](ThrowStatusWrapper& st) { att->detach(&st); });
    } catch (const Error&) {
        // The connection is gone either way; the interface must still be released.
        att->release();
    }
}

void Database::drop()
{
    if (!d->att)
        return;
    for (Query* q : d->queries)
        q->releaseStatement();
    for (Transaction* t : d->transactions) {
        if (t->active())
            t->rollback();
    }
    IAttachment* att = d->att;
    d->att = nullptr;
    guarded([&](ThrowStatusWrapper& st) { att->dropDatabase(&st); });
}

bool Database::connected() const
{
    return d->att != nullptr;
}

void Database::executeImmediate(const QString& sql)
{
    Transaction t(*this);
    t.start();
    Query q(*this, t);
    q.setParamCheck(false);
    q.setSql(sql);
    q.execute();
    t.commit();
}

// ---------------------------------------------------------------------------------------------
// Transaction

struct Transaction::Impl
{
    ITransaction* tra = nullptr;
    std::vector<Query*> cursors; // queries with a cursor open in this transaction
};

std::vector<unsigned char> TransactionOptions::items() const
{
    std::vector<unsigned char> out;
    switch (isolation) {
    case Isolation::Concurrency:
        out.push_back(TpbConcurrency);
        break;
    case Isolation::Consistency:
        out.push_back(TpbConsistency);
        break;
    case Isolation::ReadCommitted:
        out.push_back(TpbReadCommitted);
        out.push_back(TpbRecVersion);
        break;
    }
    out.push_back(wait ? TpbWait : TpbNowait);
    out.push_back(readOnly ? TpbRead : TpbWrite);
    return out;
}

Transaction::Transaction(Database& db) : db_(&db), d(std::make_unique<Impl>())
{
    db_->d->transactions.push_back(this);
}

Transaction::Transaction(Database& db, const TransactionOptions& options) : Transaction(db)
{
    setOptions(options);
}

Transaction::~Transaction()
{
    if (db_) {
        if (active()) {
            try {
                rollback();
            } catch (const Error&) {
            }
        }
        auto& v = db_->d->transactions;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

void Transaction::setDatabase(Database& db)
{
    if (&db == db_)
        return;
    if (active())
        rollback();
    if (db_) {
        auto& v = db_->d->transactions;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    db_ = &db;
    db_->d->transactions.push_back(this);
}

QStringList Transaction::params() const
{
    static const char* const names[] = {
        "",           "consistency",  "concurrency",   "shared",        "protected",
        "exclusive",  "wait",         "nowait",        "read",          "write",
        "lock_read",  "lock_write",   "verb_time",     "commit_time",   "ignore_limbo",
        "read_committed", "autocommit", "rec_version", "no_rec_version", "restart_requests",
        "no_auto_undo"};
    QStringList out;
    for (unsigned char i : items_) {
        if (i >= 1 && i <= 20)
            out << QStringLiteral("isc_tpb_") + QLatin1String(names[i]);
    }
    return out;
}

void Transaction::start()
{
    if (!db_ || !db_->connected())
        throw Error(QStringLiteral("Database non connesso"));
    if (active())
        throw Error(QStringLiteral("Transazione già attiva"));
    std::vector<unsigned char> tpb;
    if (!items_.empty()) {
        tpb.push_back(isc_tpb_version3);
        tpb.insert(tpb.end(), items_.begin(), items_.end());
    }
    d->tra = guarded([&](ThrowStatusWrapper& st) {
        return db_->d->att->startTransaction(&st, static_cast<unsigned>(tpb.size()),
                                            tpb.empty() ? nullptr : tpb.data());
    });
}

bool Transaction::active() const
{
    return d->tra != nullptr;
}

void Transaction::ensureStarted()
{
    if (!active())
        start();
}

void Transaction::closeCursors()
{
    auto cursors = d->cursors;
    for (Query* q : cursors)
        q->closeCursorOnly();
    d->cursors.clear();
}

void Transaction::commit()
{
    if (!active())
        throw Error(QStringLiteral("Transazione non attiva"));
    closeCursors();
    guarded([&](ThrowStatusWrapper& st) { d->tra->commit(&st); });
    d->tra = nullptr;
}

void Transaction::rollback()
{
    if (!active())
        throw Error(QStringLiteral("Transazione non attiva"));
    closeCursors();
    ITransaction* t = d->tra;
    d->tra = nullptr;
    try {
        guarded([&](ThrowStatusWrapper& st) { t->rollback(&st); });
    } catch (const Error&) {
        t->release();
        throw;
    }
}

void Transaction::commitRetaining()
{
    if (!active())
        throw Error(QStringLiteral("Transazione non attiva"));
    guarded([&](ThrowStatusWrapper& st) { d->tra->commitRetaining(&st); });
}

void Transaction::rollbackRetaining()
{
    if (!active())
        throw Error(QStringLiteral("Transazione non attiva"));
    guarded([&](ThrowStatusWrapper& st) { d->tra->rollbackRetaining(&st); });
}

// ---------------------------------------------------------------------------------------------
// Query

namespace {

struct FieldInfo
{
    QString name;
    unsigned sqlType = 0;
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned charset = 0;
};

// Replaces :NAME parameters by ? outside strings, quoted names and comments.
QString parseParams(const QString& sql, QStringList& names)
{
    QString out;
    out.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    auto isNameStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isNameChar = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            int j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql[i + 1])) {
            int j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            names << sql.mid(i + 1, j - i - 1).toUpper();
            out += QLatin1Char('?');
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace

struct Query::Impl
{
    IStatement* stmt = nullptr;
    IMessageMetadata* inMeta = nullptr;
    IMessageMetadata* outMeta = nullptr;
    IResultSet* rs = nullptr;
    Transaction* cursorTr = nullptr;
    unsigned stmtType = 0;
    QStringList paramNames; // one per position, upper case
    std::vector<QVariant> values;
    std::vector<FieldInfo> fields;
    QHash<QString, int> fieldByName; // upper-case name -> index
    std::vector<unsigned char> outBuf;
    bool onRow = false; // the buffer holds a row (cursor or RETURNING)
    bool eof = true;
    bool isOpen = false;

    // Input message of the last execution, reused while the kinds of values stay the same.
    IMessageMetadata* builtMeta = nullptr;
    std::vector<std::pair<unsigned, unsigned>> builtSignature;
    std::vector<unsigned char> inBuf;

    ~Impl() { releaseAll(); }

    void releaseAll()
    {
        if (rs) {
            rs->release();
            rs = nullptr;
        }
        if (builtMeta) {
            builtMeta->release();
            builtMeta = nullptr;
        }
        builtSignature.clear();
        if (inMeta) {
            inMeta->release();
            inMeta = nullptr;
        }
        if (outMeta) {
            outMeta->release();
            outMeta = nullptr;
        }
        if (stmt) {
            stmt->release();
            stmt = nullptr;
        }
        fields.clear();
        fieldByName.clear();
        onRow = false;
        eof = true;
        isOpen = false;
    }
};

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
    if (db_) {
        close();
        releaseStatement();
        auto& v = db_->d->queries;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

void Query::setTransaction(Transaction& tr)
{
    if (tr_ == &tr)
        return;
    close();
    tr_ = &tr;
}

Transaction& Query::transaction() const
{
    Transaction* t = tr_ ? tr_ : (db_ ? db_->defaultTransaction() : nullptr);
    if (!t)
        throw Error(QStringLiteral("Nessuna transazione assegnata alla query"));
    return *t;
}

void Query::setSql(const QStringList& lines)
{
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
    close();
    releaseStatement();
    paramCheck_ = on;
    d->paramNames.clear();
    d->values.clear();
}

void Query::releaseStatement()
{
    closeCursorOnly();
    if (!d->stmt)
        return;
    // Values survive a new prepare of the same text; the statement itself goes.
    d->releaseAll();
}

bool Query::prepared() const
{
    return d->stmt != nullptr;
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
    const QByteArray text =
        (paramCheck_ ? parseParams(sqlText(), names) : sqlText()).toUtf8();
    if (d->values.size() != static_cast<size_t>(names.size()) || d->paramNames != names) {
        d->paramNames = names;
        d->values.assign(names.size(), QVariant());
    }
    guarded([&](ThrowStatusWrapper& st) {
        d->stmt = db_->d->att->prepare(&st, tr.d->tra, 0, text.constData(), 3,
                                      IStatement::PREPARE_PREFETCH_METADATA);
        d->stmtType = d->stmt->getType(&st);
        d->inMeta = d->stmt->getInputMetadata(&st);
        d->outMeta = d->stmt->getOutputMetadata(&st);
        const unsigned count = d->outMeta->getCount(&st);
        d->fields.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            FieldInfo& f = d->fields[i];
            f.name = QString::fromUtf8(d->outMeta->getAlias(&st, i));
            if (f.name.isEmpty())
                f.name = QString::fromUtf8(d->outMeta->getField(&st, i));
            f.sqlType = d->outMeta->getType(&st, i) & ~1u;
            f.subType = d->outMeta->getSubType(&st, i);
            f.scale = d->outMeta->getScale(&st, i);
            f.length = d->outMeta->getLength(&st, i);
            f.offset = d->outMeta->getOffset(&st, i);
            f.nullOffset = d->outMeta->getNullOffset(&st, i);
            f.charset = d->outMeta->getCharSet(&st, i);
            const QString key = f.name.toUpper();
            if (!d->fieldByName.contains(key))
                d->fieldByName.insert(key, static_cast<int>(i));
        }
        d->outBuf.assign(d->outMeta->getMessageLength(&st), 0);
    });
}

int Query::paramCount()
{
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
    if (d->paramNames.isEmpty() && !sql_.isEmpty()) {
        QStringList names;
        parseParams(sqlText(), names);
        d->paramNames = names;
        d->values.assign(names.size(), QVariant());
    }
    const QString key = name.toUpper();
    bool found = false;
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
    std::fill(d->values.begin(), d->values.end(), QVariant());
}

namespace {

ISC_DATE encodeDate(const QDate& date)
{
    return static_cast<ISC_DATE>(date.toJulianDay() - kIscDateJulianOffset);
}

ISC_TIME encodeTime(const QTime& t)
{
    return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * (kIscTimeTicksPerSecond / 1000);
}

void writeBlob(IAttachment* att, ITransaction* tra, ISC_QUAD* id, const QByteArray& data)
{
    guarded([&](ThrowStatusWrapper& st) {
        IBlob* blob = att->createBlob(&st, tra, id, 0, nullptr);
        try {
            int pos = 0;
            while (pos < data.size()) {
                const int chunk = std::min<int>(data.size() - pos, 32768);
                blob->putSegment(&st, chunk, data.constData() + pos);
                pos += chunk;
            }
            blob->close(&st);
        } catch (...) {
            blob->release();
            throw;
        }
    });
}

} // namespace

// Builds the input message from the parameter values: each value travels in its own type and
// the server converts it to the declared one, as it converts literals.
static void buildInput(Query::Impl& d, IAttachment* att, ITransaction* tra,
                       IMessageMetadata*& meta, unsigned char*& buffer)
{
    const size_t n = d.values.size();
    if (n == 0) {
        meta = nullptr;
        buffer = nullptr;
        return;
    }
    struct Slot
    {
        unsigned type;
        unsigned length;
        int subType;
        unsigned charset;
        int scale;
        QByteArray bytes;
        bool isNull;
    };
    std::vector<Slot> cells(n);
    guarded([&](ThrowStatusWrapper& st) {
        for (size_t i = 0; i < n; ++i) {
            const QVariant& v = d.values[i];
            const unsigned declared = d.inMeta->getType(&st, static_cast<unsigned>(i)) & ~1u;
            Slot& s = cells[i];
            s.isNull = v.isNull();
            s.subType = 0;
            s.charset = 0;
            s.scale = 0;
            if (s.isNull) {
                s.type = declared;
                s.length = d.inMeta->getLength(&st, static_cast<unsigned>(i));
                s.subType = d.inMeta->getSubType(&st, static_cast<unsigned>(i));
                s.charset = d.inMeta->getCharSet(&st, static_cast<unsigned>(i));
                s.scale = d.inMeta->getScale(&st, static_cast<unsigned>(i));
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::Bool:
                if (declared == SQL_BOOLEAN) {
                    s.type = SQL_BOOLEAN;
                    s.length = 1;
                } else {
                    s.type = SQL_INT64;
                    s.length = 8;
                }
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
                s.type = SQL_INT64;
                s.length = 8;
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                s.type = SQL_DOUBLE;
                s.length = 8;
                break;
            case QMetaType::QDate:
                s.type = SQL_TYPE_DATE;
                s.length = 4;
                break;
            case QMetaType::QTime:
                s.type = SQL_TYPE_TIME;
                s.length = 4;
                break;
            case QMetaType::QDateTime:
                s.type = SQL_TIMESTAMP;
                s.length = 8;
                break;
            case QMetaType::QByteArray:
                s.bytes = v.toByteArray();
                if (declared == SQL_BLOB) {
                    s.type = SQL_BLOB;
                    s.length = 8;
                    s.subType = d.inMeta->getSubType(&st, static_cast<unsigned>(i));
                } else {
                    s.type = SQL_VARYING;
                    s.charset = kCharsetOctets;
                    s.length = static_cast<unsigned>(std::max<qsizetype>(1, s.bytes.size()));
                }
                break;
            default:
                s.bytes = v.toString().toUtf8();
                if (declared == SQL_BLOB) {
                    s.type = SQL_BLOB;
                    s.length = 8;
                    s.subType = d.inMeta->getSubType(&st, static_cast<unsigned>(i));
                    s.charset = d.inMeta->getCharSet(&st, static_cast<unsigned>(i));
                } else {
                    if (s.bytes.size() > kMaxVarying)
                        throw Error(QStringLiteral("Testo troppo lungo per il parametro %1")
                                        .arg(d.paramNames[static_cast<int>(i)]));
                    s.type = SQL_VARYING;
                    s.charset = kCharsetUtf8;
                    s.length = static_cast<unsigned>(std::max<qsizetype>(1, s.bytes.size()));
                }
                break;
            }
        }

        std::vector<std::pair<unsigned, unsigned>> sig(n);
        for (size_t i = 0; i < n; ++i)
            sig[i] = {cells[i].type | (cells[i].charset << 16), cells[i].length};
        if (!d.builtMeta || sig != d.builtSignature) {
            IMetadataBuilder* b = d.inMeta->getBuilder(&st);
            try {
                for (size_t i = 0; i < n; ++i) {
                    const unsigned k = static_cast<unsigned>(i);
                    b->setType(&st, k, cells[i].type | 1u);
                    b->setSubType(&st, k, cells[i].subType);
                    b->setLength(&st, k, cells[i].length);
                    b->setCharSet(&st, k, cells[i].charset);
                    b->setScale(&st, k, cells[i].scale);
                }
                IMessageMetadata* m = b->getMetadata(&st);
                if (d.builtMeta)
                    d.builtMeta->release();
                d.builtMeta = m;
                d.builtSignature = sig;
            } catch (...) {
                b->release();
                throw;
            }
            b->release();
            d.inBuf.assign(d.builtMeta->getMessageLength(&st), 0);
        }
        meta = d.builtMeta;
        unsigned char* buf = d.inBuf.data();
        for (size_t i = 0; i < n; ++i) {
            const unsigned k = static_cast<unsigned>(i);
            const Slot& s = cells[i];
            const unsigned off = meta->getOffset(&st, k);
            auto* nul = reinterpret_cast<short*>(buf + meta->getNullOffset(&st, k));
            *nul = s.isNull ? -1 : 0;
            if (s.isNull)
                continue;
            unsigned char* p = buf + off;
            const QVariant& v = d.values[i];
            switch (s.type) {
            case SQL_BOOLEAN:
                *p = v.toBool() ? 1 : 0;
                break;
            case SQL_INT64: {
                const qint64 x = v.typeId() == QMetaType::Bool ? (v.toBool() ? 1 : 0)
                                                               : v.toLongLong();
                std::memcpy(p, &x, 8);
                break;
            }
            case SQL_DOUBLE: {
                const double x = v.toDouble();
                std::memcpy(p, &x, 8);
                break;
            }
            case SQL_TYPE_DATE: {
                const ISC_DATE x = encodeDate(v.toDate());
                std::memcpy(p, &x, 4);
                break;
            }
            case SQL_TYPE_TIME: {
                const ISC_TIME x = encodeTime(v.toTime());
                std::memcpy(p, &x, 4);
                break;
            }
            case SQL_TIMESTAMP: {
                const QDateTime dt = v.toDateTime();
                ISC_TIMESTAMP x;
                x.timestamp_date = encodeDate(dt.date());
                x.timestamp_time = encodeTime(dt.time());
                std::memcpy(p, &x, 8);
                break;
            }
            case SQL_BLOB: {
                ISC_QUAD id;
                writeBlob(att, tra, &id, s.bytes);
                std::memcpy(p, &id, sizeof id);
                break;
            }
            case SQL_VARYING: {
                const unsigned short len = static_cast<unsigned short>(s.bytes.size());
                std::memcpy(p, &len, 2);
                std::memcpy(p + 2, s.bytes.constData(), len);
                break;
            }
            default:
                break;
            }
        }
        buffer = buf;
    });
}

void Query::open()
{
    close();
    prepare();
    Transaction& tr = transaction();
    tr.ensureStarted();
    IMessageMetadata* inMeta = nullptr;
    unsigned char* inBuf = nullptr;
    buildInput(*d, db_->d->att, tr.d->tra, inMeta, inBuf);
    guarded([&](ThrowStatusWrapper& st) {
        d->rs = d->stmt->openCursor(&st, tr.d->tra, inMeta, inBuf, d->outMeta, 0);
    });
    d->cursorTr = &tr;
    tr.d->cursors.push_back(this);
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
    if (!d->rs) {
        d->eof = true;
        d->onRow = false;
        return;
    }
    const int r = guarded([&](ThrowStatusWrapper& st) {
        return d->rs->fetchNext(&st, d->outBuf.data());
    });
    d->eof = r != IStatus::RESULT_OK;
    d->onRow = !d->eof;
}

void Query::closeCursorOnly()
{
    if (d->rs) {
        IResultSet* rs = d->rs;
        d->rs = nullptr;
        try {
            guarded([&](ThrowStatusWrapper& st) { rs->close(&st); });
        } catch (const Error&) {
            rs->release();
        }
    }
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
    buildInput(*d, db_->d->att, tr.d->tra, inMeta, inBuf);
    const bool hasOutput = !d->fields.empty();
    guarded([&](ThrowStatusWrapper& st) {
        if (d->stmtType == isc_info_sql_stmt_select ||
            d->stmtType == isc_info_sql_stmt_select_for_upd) {
            // A select run for its effect: open and close the cursor.
            IResultSet* rs = d->stmt->openCursor(&st, tr.d->tra, inMeta, inBuf, d->outMeta, 0);
            rs->close(&st);
            rowsAffected_ = 0;
            return;
        }
        d->stmt->execute(&st, tr.d->tra, inMeta, inBuf, hasOutput ? d->outMeta : nullptr,
                         hasOutput ? d->outBuf.data() : nullptr);
        rowsAffected_ = static_cast<qint64>(d->stmt->getAffectedRecords(&st));
    });
    d->onRow = hasOutput;
    d->eof = !hasOutput;
}

int Query::fieldCount() const
{
    return static_cast<int>(d->fields.size());
}

QString Query::fieldName(int i) const
{
    return d->fields.at(static_cast<size_t>(i)).name;
}

int Query::fieldIndex(const QString& name) const
{
    return d->fieldByName.value(name.toUpper(), -1);
}

Field Query::field(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("Campo %1 non trovato").arg(name));
    return Field(this, i);
}

// ---------------------------------------------------------------------------------------------
// Field

namespace {

const FieldInfo& info(const Query* q, int i)
{
    return q->impl()->fields[static_cast<size_t>(i)];
}

const unsigned char* dataOf(const Query* q, const FieldInfo& f)
{
    return q->impl()->outBuf.data() + f.offset;
}

template <typename T>
T load(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

qint64 pow10(int n)
{
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

qint64 rawInteger(const FieldInfo& f, const unsigned char* p)
{
    switch (f.sqlType) {
    case SQL_SHORT:
        return load<short>(p);
    case SQL_LONG:
        return load<int32_t>(p);
    case SQL_INT64:
        return load<int64_t>(p);
    default:
        return 0;
    }
}

QDate decodeDate(ISC_DATE d)
{
    return QDate::fromJulianDay(static_cast<qint64>(d) + kIscDateJulianOffset);
}

QTime decodeTime(ISC_TIME t)
{
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / (kIscTimeTicksPerSecond / 1000)));
}

} // namespace

bool Field::isNull() const
{
    const Query::Impl* d = q_->impl();
    if (!d->onRow)
        return true;
    const FieldInfo& f = d->fields[static_cast<size_t>(i_)];
    return f.sqlType == SQL_NULL || load<short>(d->outBuf.data() + f.nullOffset) != 0;
}

QString Field::name() const
{
    return info(q_, i_).name;
}

FieldType Field::type() const
{
    const FieldInfo& f = info(q_, i_);
    switch (f.sqlType) {
    case SQL_TEXT:
    case SQL_VARYING:
        return FieldType::String;
    case SQL_SHORT:
        return f.scale ? FieldType::Numeric : FieldType::SmallInt;
    case SQL_LONG:
        return f.scale ? FieldType::Numeric : FieldType::Integer;
    case SQL_INT64:
        return f.scale ? FieldType::Numeric : FieldType::BigInt;
    case SQL_FLOAT:
        return FieldType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldType::Double;
    case SQL_TYPE_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
        return FieldType::Time;
    case SQL_TIMESTAMP:
        return FieldType::Timestamp;
    case SQL_BLOB:
        return f.subType == 1 ? FieldType::Memo : FieldType::Blob;
    case SQL_BOOLEAN:
        return FieldType::Boolean;
    default:
        return FieldType::Unknown;
    }
}

int Field::scale() const
{
    return info(q_, i_).scale;
}

QByteArray Field::asBytes() const
{
    if (isNull())
        return {};
    const FieldInfo& f = info(q_, i_);
    const unsigned char* p = dataOf(q_, f);
    switch (f.sqlType) {
    case SQL_VARYING: {
        const unsigned short len = load<unsigned short>(p);
        return QByteArray(reinterpret_cast<const char*>(p + 2), len);
    }
    case SQL_TEXT:
        return QByteArray(reinterpret_cast<const char*>(p), static_cast<int>(f.length));
    case SQL_BLOB: {
        ISC_QUAD id = load<ISC_QUAD>(p);
        const Query::Impl* d = q_->impl();
        Transaction& tr = q_->transaction();
        QByteArray out;
        guarded([&](ThrowStatusWrapper& st) {
            IBlob* blob = q_->database().impl()->att->openBlob(&st, tr.impl()->tra, &id, 0,
                                                                nullptr);
            try {
                char buf[16384];
                for (;;) {
                    unsigned got = 0;
                    const int r = blob->getSegment(&st, sizeof buf, buf, &got);
                    if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
                        out.append(buf, static_cast<int>(got));
                    else
                        break;
                }
                blob->close(&st);
            } catch (...) {
                blob->release();
                throw;
            }
        });
        (void)d;
        return out;
    }
    default:
        return asString().toUtf8();
    }
}

QString Field::asString() const
{
    if (isNull())
        return {};
    const FieldInfo& f = info(q_, i_);
    const unsigned char* p = dataOf(q_, f);
    switch (f.sqlType) {
    case SQL_VARYING: {
        const unsigned short len = load<unsigned short>(p);
        const char* s = reinterpret_cast<const char*>(p + 2);
        return f.charset == kCharsetOctets ? QString::fromLatin1(s, len)
                                           : QString::fromUtf8(s, len);
    }
    case SQL_TEXT: {
        // CHAR columns come padded with blanks to their byte length: the padding is not data.
        const char* s = reinterpret_cast<const char*>(p);
        int len = static_cast<int>(f.length);
        if (f.charset != kCharsetOctets) {
            while (len > 0 && s[len - 1] == ' ')
                --len;
            return QString::fromUtf8(s, len);
        }
        return QString::fromLatin1(s, len);
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const qint64 raw = rawInteger(f, p);
        if (f.scale >= 0)
            return QString::number(raw * pow10(f.scale));
        const qint64 div = pow10(-f.scale);
        const qint64 whole = raw / div;
        const qint64 frac = raw % div;
        QString s = QString::number(std::abs(whole));
        if (raw < 0)
            s.prepend(QLatin1Char('-'));
        return s + QLatin1Char('.') +
               QStringLiteral("%1").arg(std::abs(frac), -f.scale, 10, QLatin1Char('0'));
    }
    case SQL_FLOAT:
        return QString::number(static_cast<double>(load<float>(p)), 'g', 7);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QString::number(load<double>(p), 'g', 15);
    case SQL_TYPE_DATE:
        return asDate().toString(Qt::ISODate);
    case SQL_TYPE_TIME:
        return asTime().toString(QStringLiteral("HH:mm:ss"));
    case SQL_TIMESTAMP:
        return asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case SQL_BOOLEAN:
        return *p ? QStringLiteral("true") : QStringLiteral("false");
    case SQL_BLOB: {
        // Texts bound into binary blobs travel as UTF-8: read them back the same way, and
        // fall back to one byte a character for data that is not UTF-8.
        const QByteArray b = asBytes();
        if (f.subType == 1)
            return QString::fromUtf8(b);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString s = utf8.decode(b);
        return utf8.hasError() ? QString::fromLatin1(b) : s;
    }
    default:
        return {};
    }
}

qint64 Field::asInt64() const
{
    if (isNull())
        return 0;
    const FieldInfo& f = info(q_, i_);
    const unsigned char* p = dataOf(q_, f);
    switch (f.sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const qint64 raw = rawInteger(f, p);
        if (f.scale == 0)
            return raw;
        if (f.scale > 0)
            return raw * pow10(f.scale);
        return static_cast<qint64>(std::llround(static_cast<double>(raw) /
                                                static_cast<double>(pow10(-f.scale))));
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return static_cast<qint64>(std::llround(asDouble()));
    case SQL_BOOLEAN:
        return *p ? 1 : 0;
    default: {
        bool ok = false;
        const QString s = asString().trimmed();
        qint64 v = s.toLongLong(&ok);
        if (!ok)
            v = static_cast<qint64>(std::llround(s.toDouble(&ok)));
        return ok ? v : 0;
    }
    }
}

int Field::asInt() const
{
    return static_cast<int>(asInt64());
}

double Field::asDouble() const
{
    if (isNull())
        return 0.0;
    const FieldInfo& f = info(q_, i_);
    const unsigned char* p = dataOf(q_, f);
    switch (f.sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const qint64 raw = rawInteger(f, p);
        if (f.scale >= 0)
            return static_cast<double>(raw * pow10(f.scale));
        return static_cast<double>(raw) / static_cast<double>(pow10(-f.scale));
    }
    case SQL_FLOAT:
        return load<float>(p);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return load<double>(p);
    case SQL_BOOLEAN:
        return *p ? 1.0 : 0.0;
    default:
        return asString().trimmed().toDouble();
    }
}

bool Field::asBool() const
{
    if (isNull())
        return false;
    const FieldInfo& f = info(q_, i_);
    if (f.sqlType == SQL_BOOLEAN)
        return *dataOf(q_, f) != 0;
    return asInt64() != 0;
}

QDate Field::asDate() const
{
    if (isNull())
        return {};
    const FieldInfo& f = info(q_, i_);
    const unsigned char* p = dataOf(q_, f);
    switch (f.sqlType) {
    case SQL_TYPE_DATE:
        return decodeDate(load<ISC_DATE>(p));
    case SQL_TIMESTAMP:
        return decodeDate(load<ISC_TIMESTAMP>(p).timestamp_date);
    default:
        return QDate::fromString(asString().left(10), Qt::ISODate);
    }
}

QTime Field::asTime() const
{
    if (isNull())
        return {};
    const FieldInfo& f = info(q_, i_);
    const unsigned char* p = dataOf(q_, f);
    switch (f.sqlType) {
    case SQL_TYPE_TIME:
        return decodeTime(load<ISC_TIME>(p));
    case SQL_TIMESTAMP:
        return decodeTime(load<ISC_TIMESTAMP>(p).timestamp_time);
    default:
        return {};
    }
}

QDateTime Field::asDateTime() const
{
    if (isNull())
        return {};
    const FieldInfo& f = info(q_, i_);
    const unsigned char* p = dataOf(q_, f);
    switch (f.sqlType) {
    case SQL_TIMESTAMP: {
        const ISC_TIMESTAMP ts = load<ISC_TIMESTAMP>(p);
        return QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
    }
    case SQL_TYPE_DATE:
        return QDateTime(asDate(), QTime(0, 0));
    default:
        return {};
    }
}

QVariant Field::asVariant() const
{
    if (isNull())
        return {};
    switch (type()) {
    case FieldType::String:
    case FieldType::Memo:
        return asString();
    case FieldType::SmallInt:
    case FieldType::Integer:
        return asInt();
    case FieldType::BigInt:
        return asInt64();
    case FieldType::Float:
    case FieldType::Double:
    case FieldType::Numeric:
        return asDouble();
    case FieldType::Date:
        return asDate();
    case FieldType::Time:
        return asTime();
    case FieldType::Timestamp:
        return asDateTime();
    case FieldType::Blob:
        return asBytes();
    case FieldType::Boolean:
        return asBool();
    default:
        return asString();
    }
}

// ---------------------------------------------------------------------------------------------
// Scripts and catalogue

QStringList splitScript(const QString& script)
{
    QStringList out;
    QString term = QStringLiteral(";");
    QString current;
    const int n = script.size();
    int i = 0;
    auto flush = [&]() {
        const QString s = current.trimmed();
        if (!s.isEmpty())
            out << s;
        current.clear();
    };
    while (i < n) {
        const QChar c = script[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n && script[j] != c)
                ++j;
            current += script.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            int j = script.indexOf(QLatin1Char('\n'), i);
            i = j < 0 ? n : j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            int j = script.indexOf(QStringLiteral("*/"), i + 2);
            i = j < 0 ? n : j + 2;
            continue;
        }
        if (script.mid(i, term.size()) == term) {
            const QString s = current.trimmed();
            if (s.startsWith(QStringLiteral("SET TERM "), Qt::CaseInsensitive)) {
                term = s.mid(9).trimmed();
                current.clear();
            } else {
                flush();
            }
            i += term.size() == 0 ? 1 : static_cast<int>(term.size());
            continue;
        }
        // SET TERM's own terminator is the old one: handled above. A SET TERM that ends with
        // the new terminator (SET TERM ; ^) is recognised the same way.
        current += c;
        ++i;
    }
    flush();
    return out;
}

void runScript(Database& db, const QString& script)
{
    Transaction tr(db);
    bool lastWasDdl = false;
    for (const QString& stmt : splitScript(script)) {
        const QString head = stmt.section(QLatin1Char(' '), 0, 0).toUpper();
        const bool ddl = head == QLatin1String("CREATE") || head == QLatin1String("ALTER") ||
                         head == QLatin1String("DROP") || head == QLatin1String("RECREATE") ||
                         head == QLatin1String("DECLARE");
        if (tr.active() && lastWasDdl && !ddl)
            tr.commit();
        tr.ensureStarted();
        Query q(db, tr);
        q.setParamCheck(false);
        q.setSql(stmt);
        q.execute();
        lastWasDdl = ddl;
    }
    if (tr.active())
        tr.commit();
}

bool isPlainIdentifier(const QString& name)
{
    if (name.isEmpty() || name.size() > 63)
        return false;
    if (!name[0].isLetter() || name[0].unicode() > 127)
        return false;
    for (QChar c : name) {
        if (c.unicode() > 127)
            return false;
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')))
            return false;
    }
    return true;
}

namespace {

bool catalogueHas(Database& db, Transaction& tr, const char* table, const char* column,
                  const QString& name)
{
    tr.ensureStarted();
    Query q(db, tr);
    q.setSql(QStringList{QStringLiteral("SELECT COUNT(*) AS TOT FROM %1").arg(table),
                         QStringLiteral("WHERE %1 = :NOME").arg(column)});
    q.setValue(QStringLiteral("NOME"), name);
    q.open();
    return q.field(0).asInt64() > 0;
}

} // namespace

bool tableExists(Database& db, Transaction& tr, const QString& name)
{
    return catalogueHas(db, tr, "RDB$RELATIONS", "RDB$RELATION_NAME", name);
}

bool generatorExists(Database& db, Transaction& tr, const QString& name)
{
    return catalogueHas(db, tr, "RDB$GENERATORS", "RDB$GENERATOR_NAME", name);
}

bool isKnownTable(Database& db, Transaction& tr, const QString& name)
{
    return isPlainIdentifier(name) && tableExists(db, tr, name.toUpper());
}

bool isKnownGenerator(Database& db, Transaction& tr, const QString& name)
{
    return isPlainIdentifier(name) && generatorExists(db, tr, name.toUpper());
}

bool isKnownColumn(Database& db, Transaction& tr, const QString& table, const QString& column)
{
    if (!isPlainIdentifier(table) || !isPlainIdentifier(column))
        return false;
    tr.ensureStarted();
    Query q(db, tr);
    q.setSql(QStringList{QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS"),
                         QStringLiteral("WHERE RDB$RELATION_NAME = :TABELLA"),
                         QStringLiteral("AND RDB$FIELD_NAME = :COLONNA")});
    q.setValue(QStringLiteral("TABELLA"), table.toUpper());
    q.setValue(QStringLiteral("COLONNA"), column.toUpper());
    q.open();
    return q.field(0).asInt64() > 0;
}

} // namespace db
