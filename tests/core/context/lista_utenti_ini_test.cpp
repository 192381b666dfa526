/*
 * Checks that CaricaListaUtentiIni replaces the caller's list with the section names of
 * NOMIDIT/UTENTI.INI, looked up under the folder that VELMO_BASE names for the length of each
 * test.
 */
#include "core/context/lista_utenti_ini.h"
#include "support/ambiente.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace core;

namespace {

class ListaUtentiIniTest : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
    // Must stay below tmp: members are built in declaration order and this initialiser already
    // calls tmp.path().
    test::VariabileAmbiente base{"VELMO_BASE", tmp.path().toUtf8()};
};

TEST_F(ListaUtentiIniTest, OneUserASectionInFileOrder)
{
    ASSERT_TRUE(QDir().mkpath(tmp.path() + QStringLiteral("/NOMIDIT")));
    QFile f(tmp.path() + QStringLiteral("/NOMIDIT/UTENTI.INI"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[ROSSI]\r\nPassword=x\r\n[Bianchi Lucia]\r\nLivello=1\r\n[ADMIN]\r\n");
    f.close();

    QStringList lista{QStringLiteral("vecchio")};
    CaricaListaUtentiIni(lista);
    EXPECT_EQ(lista, QStringList({"ROSSI", "Bianchi Lucia", "ADMIN"}));
}

TEST_F(ListaUtentiIniTest, NoFileNoUsers)
{
    QStringList lista{QStringLiteral("vecchio")};
    CaricaListaUtentiIni(lista);
    EXPECT_TRUE(lista.isEmpty());
}

} // namespace
