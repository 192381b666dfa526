#pragma once

// Two operators on one company: each a context object of its own (users 1 and 2 of the user
// archive), with its own attachment to the main archive and to the recommended-services
// archive, and its own business data module.

#include "core/datamodules/data_module_kestrumf.h"
#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"

#include <QDir>

namespace test {

struct Operatore
{
    std::unique_ptr<core::TTabXForm> ctx;
    core::TCellaContesto cella;
    std::unique_ptr<core::TDataModuleKestrumF> dm;
};

class DueOperatori
{
public:
    DueOperatori()
    {
        utenti = createUserArchive(base);
        principale = createMainArchive(base.path(QStringLiteral("archivio.fdb")));
        consigliate = createArchive(base.path(QStringLiteral("consigliate.fdb")),
                                    {QStringLiteral("prestazconsigliate.sql")});
        for (const auto& [utente, ditta] : {std::pair{"1", "DEMO"}, std::pair{"2", "ALTRA"}})
            parametro(utente, ditta, "Archivio Kestrum", base.path("archivio.fdb"));
    }

    // A user's company parameter in the user archive.
    void parametro(const char* utente, const char* ditta, const char* nome, const QString& v)
    {
        db::Transaction t(*utenti);
        db::Query q(*utenti, t);
        q.setSql(QStringLiteral("INSERT INTO TABMARVITO (UTENTE, INTESTAZIONE, PARAMETRO, VALORE)"
                                " VALUES (:U, :I, :P, :V)"));
        q.setString(QStringLiteral("U"), QString::fromUtf8(utente));
        q.setString(QStringLiteral("I"), QString::fromUtf8(ditta));
        q.setString(QStringLiteral("P"), QString::fromUtf8(nome));
        q.setString(QStringLiteral("V"), v);
        q.execute();
        t.commit();
    }

    // Makes operator n (1 or 2): context, recommended-services connection, data module.
    Operatore& apri(int n)
    {
        Operatore& o = n == 1 ? a : b;
        o.ctx = std::make_unique<core::TTabXForm>(nullptr, 0);
        o.ctx->SetUserPerNum(n);
        o.ctx->IBDatabase3.setName(base.path(QStringLiteral("consigliate.fdb")));
        o.ctx->IBDatabase3.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        o.cella.Contesto = o.ctx.get();
        o.dm = std::make_unique<core::TDataModuleKestrumF>(nullptr, &o.cella);
        return o;
    }

    void esegui(const QString& script) { db::runScript(*principale, script); }
    QString main(const QString& sql) { return scalar(*principale, sql); }

    BaseFolder base;
    ui::ScopedPrompts prompts;
    std::unique_ptr<db::Database> utenti, principale, consigliate;
    Operatore a, b;
};

} // namespace test
