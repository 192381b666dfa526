#include "core/context/posizioni_form.h"

#include "platform/db/db.h"
#include "platform/ui/geometry.h"
#include "support/archivi.h"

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

} // namespace
