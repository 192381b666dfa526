#pragma once

// A context object on real archives for the settings tests: a user archive with user 1
// ("mario", company "DITTA A") and a main archive attached to IBDatabase1, plus a second
// attachment of each for looking at what was committed.

#include "core/context/tabx_form.h"
#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"

#include <QDir>

namespace test {

class ContestoDiProva
{
public:
    explicit ContestoDiProva(quint8 modalita = 0)
    {
        QDir().mkpath(base.folder() + QStringLiteral("user"));
        utenti = createArchive(base.folder() + QStringLiteral("user/user.fdb"),
                               {QStringLiteral("utenti.sql")});
        utenti->executeImmediate(QStringLiteral(
            "INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA) VALUES (1, 'mario', 'DITTA A')"));
        principale = createArchive(base.folder() + QStringLiteral("archivio.fdb"),
                                   {QStringLiteral("principale.sql")});
        ctx = std::make_unique<core::TTabXForm>(nullptr, modalita);
        ctx->SetUserPerNum(1);
        ctx->IBDatabase1.setName(base.folder() + QStringLiteral("archivio.fdb"));
        ctx->IBDatabase1.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    }

    // First field of the first row, read in a fresh transaction of the second attachment.
    QString main(const QString& sql) { return scalar(*principale, sql); }
    QString user(const QString& sql) { return scalar(*utenti, sql); }

    BaseFolder base;
    ui::ScopedPrompts prompts;
    std::unique_ptr<db::Database> utenti;
    std::unique_ptr<db::Database> principale;
    std::unique_ptr<core::TTabXForm> ctx;
};

} // namespace test
