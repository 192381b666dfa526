#include "core/context/posizioni_form.h"

#include "platform/db/db.h"
#include "platform/ui/geometry.h"
#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"
#include "support/entro_il_limite.h"

#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

using namespace core;

namespace {

class PosizioneTest : public ::testing::Test
{
protected:
    test::BaseFolder base;
    std::unique_ptr<db::Database> arch =
        test::createArchive(base.path("archivio.fdb"), {"principale.sql"});
    QString versione()
    {
        return test::scalar(*arch, "SELECT RDB$RECORD_VERSION FROM STOPOS1 "
                                   "WHERE CODICESITUAZIONE=6 AND CODICEUTENTE=1 "
                                   "AND CODICEPROGETTO=522");
    }
};

TEST_F(PosizioneTest, WritesOnlyWhatChangedAndRestoresIt)
{
    QWidget w;
    ui::setWindowRect(&w, {40, 50, 300, 200});
    SalvaPosizioneForm(&w, 1, 6, 522, *arch);
    EXPECT_EQ(test::scalar(*arch, "SELECT POSX || ',' || POSY || ',' || DIMX || ',' || DIMY "
                                  "FROM STOPOS1"),
              "40,50,300,200");
    arch->executeImmediate("UPDATE STOPOS1 SET INFO1 = 9");
    const QString v1 = versione();

    SalvaPosizioneForm(&w, 1, 6, 522, *arch);
    EXPECT_EQ(versione(), v1) << "unchanged: nothing written";

    ui::setWindowRect(&w, {41, 50, 300, 200});
    SalvaPosizioneForm(&w, 1, 6, 522, *arch);
    EXPECT_NE(versione(), v1);
    EXPECT_EQ(test::scalar(*arch, "SELECT POSX || ',' || INFO1 FROM STOPOS1"), "41,9");

    QWidget altro;
    ui::setWindowRect(&altro, {1, 2, 30, 40});
    RipristinaPosizioneForm(&altro, 1, 6, 522, *arch);
    const ui::WindowRect r = ui::windowRect(&altro);
    EXPECT_EQ(r.left, 41);
    EXPECT_EQ(r.width, 300);
    EXPECT_EQ(r.height, 200);

    RipristinaPosizioneForm(&altro, 2, 6, 522, *arch); // no row for user 2
    EXPECT_EQ(ui::windowRect(&altro).left, 41);
}

TEST_F(PosizioneTest, EachWindowUserAndModuleHasItsOwnRow)
{
    QWidget w;
    const int chiavi[][3] = {{1, 6, 522}, {2, 6, 522}, {1, 7, 522}, {1, 6, 523}};
    for (int i = 0; i < 4; ++i) {
        ui::setWindowRect(&w, {10 * (i + 1), 5, 300, 200});
        SalvaPosizioneForm(&w, chiavi[i][0], chiavi[i][1], chiavi[i][2], *arch);
    }
    // A change to one row leaves the others as they were.
    ui::setWindowRect(&w, {99, 5, 300, 200});
    SalvaPosizioneForm(&w, 2, 6, 522, *arch);
    EXPECT_EQ(test::scalar(*arch, "SELECT LIST(POSX, ',') FROM (SELECT POSX FROM STOPOS1 "
                                  "ORDER BY CODICEUTENTE, CODICESITUAZIONE, CODICEPROGETTO)"),
              "10,40,30,99");
    for (int i = 0; i < 4; ++i) {
        QWidget altro;
        RipristinaPosizioneForm(&altro, chiavi[i][0], chiavi[i][1], chiavi[i][2], *arch);
        EXPECT_EQ(ui::windowRect(&altro).left, i == 1 ? 99 : 10 * (i + 1)) << i;
    }
}

// Another attachment holds the window's row (a write of its own, not yet committed): the
// close's keeping of the place neither waits for it nor shows a box. The place is not kept this
// time, the log says so, and the holder's write is what stays once he commits. Another
// workstation of the user closing the same window at the same instant is one such holder: his
// first close adds the row while this one would add it too.
TEST_F(PosizioneTest, ARowAnotherHoldsIsNotWaitedForNorAskedAbout)
{
    struct Caso
    {
        const char* nome;
        const char* prima;  // the row before (empty: none)
        const char* altrui; // what the holder writes and keeps
    };
    const Caso casi[] = {
        {"la riga cambiata da un altro",
         "INSERT INTO STOPOS1 VALUES (6, 1, 522, 1, 2, 3, 4, 0, 0, 0)",
         "UPDATE STOPOS1 SET POSX=70, POSY=80, DIMX=90, DIMY=100"},
        {"la stessa finestra chiusa altrove nello stesso istante", "",
         "INSERT INTO STOPOS1 (CODICESITUAZIONE, CODICEUTENTE, CODICEPROGETTO, POSX, POSY, DIMX, "
         "DIMY) VALUES (6, 1, 522, 70, 80, 90, 100)"},
    };
    const QString log = base.path(QStringLiteral("user/Errori.log"));
    const QString riga = QStringLiteral("SELECT POSX || ',' || POSY || ',' || DIMX || ',' || DIMY "
                                        "FROM STOPOS1");
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        arch->executeImmediate("DELETE FROM STOPOS1");
        if (*c.prima)
            arch->executeImmediate(QString::fromLatin1(c.prima));
        QFile::remove(log);
        ui::ScopedPrompts prompts;
        const std::unique_ptr<db::Database> altro = test::attachArchive(base.path("archivio.fdb"));
        db::Transaction tiene(*altro, db::TransactionOptions::lock());
        db::Query q(*altro, tiene);
        q.setSql(QString::fromLatin1(c.altrui));
        q.execute();

        QWidget w;
        ui::setWindowRect(&w, {40, 50, 300, 200});
        test::EntroIlLimiteDi(std::chrono::seconds(30), "a place kept while another holds its row",
                              [&] { SalvaPosizioneForm(&w, 1, 6, 522, *arch); });
        EXPECT_TRUE(tiene.active());
        EXPECT_TRUE(prompts->shown.isEmpty()) << prompts->texts().join('|').toStdString();
        QFile registro(log);
        ASSERT_TRUE(registro.open(QIODevice::ReadOnly));
        EXPECT_TRUE(registro.readAll().contains(
            "Posizione della finestra 6 (progetto 522) non conservata"));

        tiene.commit();
        EXPECT_EQ(test::scalar(*arch, riga), "70,80,90,100");
        // Once the row is free, the next close keeps its own place.
        SalvaPosizioneForm(&w, 1, 6, 522, *arch);
        EXPECT_EQ(test::scalar(*arch, riga), "40,50,300,200");
    }
}

} // namespace
