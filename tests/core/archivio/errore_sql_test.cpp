// Where a failed write leaves its statement, and who may read it.

#include "core/archivio/errore_sql.h"

#include "support/ambiente.h"
#include "support/archivi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace core;

// The statement comes with its values, patients' data among them: the file and its folder are
// the user's alone whatever the process's file mask, also when the file was there before and
// others could read it; the new statement replaces the old one whole.
TEST(ErroreSql, IlFileDellIstruzioneEDelSoloUtente)
{
    test::BaseFolder base;
    const test::MascheraFile aperta(0);
    const QString percorso = PercorsoErroreSql(3);
    EXPECT_EQ(percorso, base.folder() + "user/3/Errore.sql");
    const auto soloUtente = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto utente = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    for (const bool cera : {false, true}) {
        SCOPED_TRACE(cera ? "over a file others could read" : "a new file");
        if (cera) {
            QFile vecchio(percorso);
            ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
            vecchio.write("SELECT 'vecchio' FROM RDB$DATABASE\n-- :ALTRO = 1\n");
            vecchio.close();
            ASSERT_TRUE(QFile::setPermissions(percorso, soloUtente | QFileDevice::ReadGroup |
                                                            QFileDevice::ReadOther));
        }
        SalvaErroreSql(3,
                       {QStringLiteral("INSERT INTO CLIENTI (COGNOMENOME,NATOIL)"),
                        QStringLiteral("VALUES (:NOME,:NATO)")},
                       {{QStringLiteral("NOME"), QStringLiteral("ROSSI MARIO")},
                        {QStringLiteral("NATO"), QVariant()}});
        EXPECT_EQ(QFileInfo(percorso).permissions() & ~utente, soloUtente);
        EXPECT_EQ(QFileInfo(QFileInfo(percorso).absolutePath()).permissions() & ~utente,
                  soloUtente | QFileDevice::ExeOwner);
        QFile f(percorso);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(f.readAll()),
                  "INSERT INTO CLIENTI (COGNOMENOME,NATOIL)\nVALUES (:NOME,:NATO)\n"
                  "-- :NATO = NULL\n-- :NOME = ROSSI MARIO\n");
    }
}
