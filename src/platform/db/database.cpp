#include "platform/db/database.h"

#include "platform/db/detail/firebird.h"
#include "platform/db/detail/state.h"
#include "platform/db/error.h"
#include "platform/db/process_end.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <atomic>
#include <csignal>

using namespace Firebird;

namespace db {

using detail::guarded;
using detail::Handle;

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

Handle<IXpbBuilder> makeDpb(ThrowStatusWrapper& st, const QString& user, const QString& password)
{
    Handle<IXpbBuilder> dpb(detail::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0));
    if (!user.isEmpty())
        dpb->insertString(&st, isc_dpb_user_name, user.toUtf8().constData());
    if (!password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, password.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    return dpb;
}

// The engine takes SIGINT and SIGTERM for itself at its first call: its handler shuts the
// archives down and leaves the process running, and only chains to a handler the program had
// installed before. A library lives in someone else's process: whatever the program had
// (ending on the signal, or its own handler) is put back once the engine has made its move.
template <typename F> auto keepingProcessSignals(F&& f)
{
    static std::atomic<bool> done{false};
    if (done.load())
        return f();
    struct sigaction oldInt = {};
    struct sigaction oldTerm = {};
    ::sigaction(SIGINT, nullptr, &oldInt);
    ::sigaction(SIGTERM, nullptr, &oldTerm);
    auto restore = [&] {
        if (done.exchange(true))
            return;
        ::sigaction(SIGINT, &oldInt, nullptr);
        ::sigaction(SIGTERM, &oldTerm, nullptr);
    };
    try {
        auto r = f();
        restore();
        return r;
    } catch (...) {
        restore();
        throw;
    }
}

} // namespace

void Database::attach(const QString& user, const QString& password)
{
    open(user, password, nullptr);
}

void Database::attach(const QString& user, const QString& password, Writes writes)
{
    open(user, password, &writes);
}

void Database::open(const QString& user, const QString& password, const Writes* writes)
{
    detach();
    const QByteArray name = name_.toUtf8();
    d->att.reset(keepingProcessSignals([&] {
        return guarded([&](ThrowStatusWrapper& st) {
            Handle<IXpbBuilder> dpb = makeDpb(st, user, password);
            if (writes)
                dpb->insertInt(&st, isc_dpb_force_write, *writes == Writes::Forced ? 1 : 0);
            return detail::provider()->attachDatabase(
                &st, name.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        });
    }));
    detail::engineModulesMayHaveChanged();
}

void Database::create(const QString& user, const QString& password, int pageSize, Writes writes)
{
    detach();
    const QByteArray name = name_.toUtf8();
    d->att.reset(keepingProcessSignals([&] {
        return guarded([&](ThrowStatusWrapper& st) {
            Handle<IXpbBuilder> dpb = makeDpb(st, user, password);
            dpb->insertInt(&st, isc_dpb_page_size, pageSize);
            dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
            // A new database writes forced unless asked otherwise.
            if (writes == Writes::Buffered)
                dpb->insertInt(&st, isc_dpb_force_write, 0);
            return detail::provider()->createDatabase(
                &st, name.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        });
    }));
    detail::engineModulesMayHaveChanged();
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
    Handle<IAttachment> att = std::move(d->att);
    try {
        att.end([](IAttachment* a) { guarded([&](ThrowStatusWrapper& st) { a->detach(&st); }); });
    } catch (const Error&) {
        // The connection is gone either way; the holder gives the interface back.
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
    Handle<IAttachment> att = std::move(d->att);
    att.end(
        [](IAttachment* a) { guarded([&](ThrowStatusWrapper& st) { a->dropDatabase(&st); }); });
}

bool Database::connected() const
{
    return static_cast<bool>(d->att);
}

Writes Database::writes()
{
    Transaction t(*this, TransactionOptions::readOnly());
    Query q(*this, t);
    q.setSql(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE"));
    q.open();
    return q.field(0).asInt() != 0 ? Writes::Forced : Writes::Buffered;
}

void Database::executeImmediate(const QString& sql)
{
    Transaction t(*this, TransactionOptions::main());
    t.start();
    Query q(*this, t);
    q.setParamCheck(false);
    q.setSql(sql);
    q.execute();
    t.commit();
}

} // namespace db
