/*
 * Exercises the parameter table a TTabXForm keeps in memory, in mode 3 so that no user archive is
 * needed. Inserisci keys a row by type, name and user together, while GetV, SetV, GetM and SetM go
 * by the name alone.
 */
#include "core/context/tabx_form.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace core;

namespace {

TEST(TabXFormMemTabX, InserisciUpsertsByTypeNameAndUser)
{
    TTabXForm ctx(nullptr, 3);
    ctx.Inserisci("MRV", "Archivio", "1", "C:\\a.fdb", "31/12/2024", "m", "1", "2", "");
    ctx.Inserisci("TBX", "Archivio", "", "dell'utente", "", "", "", "", "7");
    ctx.Inserisci("MRV", "Archivio", "", "C:\\b.fdb", "", "", "", "", "");
    ctx.Inserisci("TBX", "Archivio", "9", "ancora", "1/2/2025", "", "", "", "7");
    // Four calls leave two rows: the third repeats the key MRV, Archivio, no user, and the fourth
    // repeats TBX, Archivio, 7.
    ASSERT_EQ(ctx.MemTabX.rowCount(), 2);

    // Reads by name take the first row of that name, whatever its type.
    EXPECT_EQ(ctx.GetV("Archivio"), "C:\\b.fdb");
    // Also moves the current row, which the value calls below read.
    ASSERT_TRUE(ctx.MemTabX.locate({"Nome"}, {"Archivio"}));
    // The update rewrites the values: empty texts clear numbers and dates.
    EXPECT_TRUE(ctx.MemTabX.value("Numero").isNull());
    EXPECT_TRUE(ctx.MemTabX.value("Data").isNull());
    EXPECT_TRUE(ctx.MemTabX.value("Livello1").isNull());

    ASSERT_TRUE(ctx.MemTabX.locate({"Tipo", "Utente"}, {"TBX", "7"}));
    EXPECT_EQ(ctx.MemTabX.value("Numero").toLongLong(), 9);
    // The text 1/2/2025 is read day first, giving 1 February.
    EXPECT_EQ(ctx.MemTabX.value("Data").toDate(), QDate(2025, 2, 1));
    EXPECT_EQ(ctx.MemTabX.text("Testo"), "ancora");
}

TEST(TabXFormMemTabX, SetAndGetByName)
{
    TTabXForm ctx(nullptr, 3);
    ctx.Inserisci("MRV", "BinDir", "", "x", "", "memo", "", "", "");
    EXPECT_TRUE(ctx.SetV("BinDir", "l'y"));
    EXPECT_TRUE(ctx.SetM("BinDir", "nuovo"));
    EXPECT_EQ(ctx.GetV("BinDir"), "l'y"); // the in-memory set keeps apostrophes
    EXPECT_EQ(ctx.GetM("BinDir"), "nuovo");

    EXPECT_FALSE(ctx.SetV("bindir", "z")); // names are case-sensitive
    EXPECT_FALSE(ctx.SetM("Manca", "z"));
    EXPECT_EQ(ctx.GetV("Manca"), "");
    EXPECT_EQ(ctx.MemTabX.rowCount(), 1);
}

} // namespace

TEST(TabXFormMemTabX, ALongPathIsKeptWhole)
{
    TTabXForm ctx(nullptr, 3);
    // 224 characters in all: 11 before the run of letters and 13 after it.
    const QString percorso = "/srv/studi/" + QString(200, 'a') + "/archivio.fdb";
    ctx.Inserisci("MRV", "Archivio", "", percorso, "", "", "", "", "1");
    EXPECT_EQ(ctx.GetV("Archivio"), percorso);
}
