#pragma once

// The fixture of the tests that call a sibling library as its callers do: the base folder the
// library reads, with the user archive and DEMO's main archive (demo data) at
// <base>/archivio.fdb, which user 1's "Archivio Kestrum" names. Both archives stay attached
// for the test to read, and the engine's prompts are scripted.

#include "core/context/tabx_form.h"
#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"

#include <gtest/gtest.h>

#include <memory>

namespace test {

class BaseLibrerie : public ::testing::Test
{
protected:
    void SetUp() override
    {
        utenti = createUserArchive(base);
        principale = createMainArchive(base.path(QStringLiteral("archivio.fdb")), true);
        core::TTabXForm ctx(nullptr, 0);
        ctx.SetUserPerNum(1);
        ctx.ScriviParametroMarvito(QStringLiteral("DEMO"), QStringLiteral("Archivio Kestrum"),
                                   base.path(QStringLiteral("archivio.fdb")));
    }

    BaseFolder base;
    ui::ScopedPrompts prompts;
    std::unique_ptr<db::Database> utenti;
    std::unique_ptr<db::Database> principale;
};

} // namespace test
