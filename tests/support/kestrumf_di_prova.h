#pragma once

// Two operators on one company: each a context object of its own (users 1 and 2 of the user
// archive), with its own attachment to the main archive and to the recommended-services
// archive, and its own business data module.

#include "core/datamodules/data_module_kestrumf.h"
#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"
#include "support/ditta.h"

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
        ditta.creaArchivio(false);
        principale = attachArchive(ditta.archivio);
        consigliate = createArchive(base.path(QStringLiteral("consigliate.fdb")),
                                    {QStringLiteral("principale_prestazconsigliate.sql")});
        ditta.collegaArchivio();
        ditta.parametro(2, "ALTRA", "Archivio Kestrum", ditta.archivio);
    }

    // A user's company parameter in the user archive.
    void parametro(const char* utente, const char* nomeDitta, const char* nome, const QString& v)
    {
        ditta.parametro(QString::fromUtf8(utente).toInt(), QString::fromUtf8(nomeDitta),
                        QString::fromUtf8(nome), v);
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

    void esegui(const QString& script) { test::eseguiScript(*principale, script); }
    QString main(const QString& sql) { return scalar(*principale, sql); }

    Ditta ditta;
    BaseFolder& base = ditta.base;
    std::unique_ptr<db::Database>& utenti = ditta.utenti;
    ui::ScopedPrompts prompts;
    std::unique_ptr<db::Database> principale, consigliate;
    Operatore a, b;
};

} // namespace test
