// Where a window comes back, under a real window manager (openbox on a virtual display of the
// case's own): the place a window keeps as it closes is its frame's top-left corner, and the
// window manager frames a window only once it is shown, so only here can a window be seen
// opening with its contents, not its frame, at the place kept (the frame a title bar higher at
// every opening). Each window is opened and closed three times by the host, with a kept row that
// gives a size below the window's minimum (one written by another program, or by an earlier
// version with a smaller window, 0x0, NULL), on screens narrower or lower than the window; and
// the grids' search dialog (F5) is opened and closed five times in one run.
#include "platform/db/db.h"
#include "support/archivi.h"
#include "support/display_virtuale.h"
#include "support/installazione_demo.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>

namespace {

using test::DisplayVirtuale;
using test::FinestraSulDisplay;
using test::HostSulDisplay;

// Limits for what the display shows: a window that opens, a frame that stands still.
constexpr int kAperturaMs = 90000;
constexpr int kCorniceMs = 30000;

bool StrumentiPresenti()
{
    for (const char* s : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo"})
        if (QStandardPaths::findExecutable(QLatin1String(s)).isEmpty())
            return false;
    return true;
}

// A window's kept row in the company archive: its key and what the case writes into it.
struct PostoTenuto
{
    const char* nome;
    const char* schermo; // Xvfb's screen, "LxAxP"
    QStringList argomenti;
    const char* annuncio; // the host's "Finestra aperta: <annuncio>"
    const char* titolo;   // what the window's title contains
    int progetto;
    int situazione;
    QPoint posto;
    std::optional<QSize> dimensione; // none: NULL in the row
};

void PrintTo(const PostoTenuto& p, std::ostream* os)
{
    *os << p.nome;
}

QString Archivio(const QString& cartella)
{
    return cartella + QStringLiteral("/DEMO/archivio.fdb");
}

// Writes the window's row (user 1, the host's) as another program would have left it.
void ScriviPosto(const QString& archivio, const PostoTenuto& p)
{
    auto d = test::attachArchive(archivio);
    db::Transaction tr(*d, db::TransactionOptions::main());
    tr.start();
    db::Query q(*d, tr);
    q.setSql(QStringList{
        QStringLiteral("UPDATE OR INSERT INTO STOPOS1 (CodiceSituazione, CodiceUtente,"),
        QStringLiteral("CodiceProgetto, PosX, PosY, DimX, DimY)"),
        QStringLiteral("VALUES (:SITUAZIONE, 1, :PROGETTO, :X, :Y, :L, :A)"),
        QStringLiteral("MATCHING (CodiceSituazione, CodiceUtente, CodiceProgetto)")});
    q.setInt(QStringLiteral("SITUAZIONE"), p.situazione);
    q.setInt(QStringLiteral("PROGETTO"), p.progetto);
    q.setInt(QStringLiteral("X"), p.posto.x());
    q.setInt(QStringLiteral("Y"), p.posto.y());
    if (p.dimensione) {
        q.setInt(QStringLiteral("L"), p.dimensione->width());
        q.setInt(QStringLiteral("A"), p.dimensione->height());
    } else {
        q.setNull(QStringLiteral("L"));
        q.setNull(QStringLiteral("A"));
    }
    q.execute();
    tr.commit();
}

// The place the row keeps now, "x,y".
QString PostoNellaRiga(const QString& archivio, const PostoTenuto& p)
{
    auto d = test::attachArchive(archivio);
    return test::scalar(*d, QStringLiteral("SELECT PosX || ',' || PosY FROM STOPOS1 WHERE "
                                           "CodiceUtente=1 AND CodiceProgetto=%1 AND "
                                           "CodiceSituazione=%2")
                                .arg(p.progetto)
                                .arg(p.situazione));
}

QString Testo(const QPoint& p)
{
    return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
}

// How far further in than needed a frame may stand: before the window manager has drawn a
// window's frame nobody knows it, so a window is given the room common window systems draw, a
// few pixels more than openbox's (6).
constexpr int kOltreLaCornice = 8;

// Where the frame belongs on one axis, from `tenuto` on it, `lato` long on a screen `schermo`
// long: a frame longer than the screen at its near edge (the title bar, the left border on
// it); any other within the screen, at the place kept or moved in only as far as it takes to
// stand within.
void SullAsse(const char* asse, int posto, int lato, int tenuto, int schermo)
{
    SCOPED_TRACE(asse);
    if (lato > schermo) {
        EXPECT_EQ(posto, 0);
        return;
    }
    EXPECT_GE(posto, 0);
    EXPECT_LE(posto + lato, schermo);
    if (tenuto >= 0) {
        EXPECT_LE(posto, tenuto);
        EXPECT_GE(posto, std::min(tenuto, schermo - lato) - kOltreLaCornice);
    }
}

void AlPostoTenuto(const QRect& cornice, const QPoint& tenuto, const QSize& schermo)
{
    SCOPED_TRACE(QStringLiteral("frame %1,%2 %3x%4")
                     .arg(cornice.x())
                     .arg(cornice.y())
                     .arg(cornice.width())
                     .arg(cornice.height())
                     .toStdString());
    SullAsse("x", cornice.x(), cornice.width(), tenuto.x(), schermo.width());
    SullAsse("y", cornice.y(), cornice.height(), tenuto.y(), schermo.height());
}

QSize Schermo(const char* schermo)
{
    const QStringList p = QString::fromLatin1(schermo).split(QLatin1Char('x'));
    return {p.value(0).toInt(), p.value(1).toInt()};
}

std::mt19937 NumeriDelDisplay()
{
    return std::mt19937(std::random_device{}());
}

class PostoDellaFinestra : public ::testing::TestWithParam<PostoTenuto>
{
};

// Three openings: each frame stands at the place kept (brought on the screen), its title bar on
// the screen, the same every time, and the close keeps that very place.
TEST_P(PostoDellaFinestra, TornaDoveEraConLaBarraDelTitoloSulloSchermo)
{
    ASSERT_TRUE(StrumentiPresenti()) << "scripts/bootstrap installs the display tools";
    const PostoTenuto& caso = GetParam();
    test::BaseFolder base;
    const QString cartella = base.path(QStringLiteral("posto"));
    QString errore;
    ASSERT_TRUE(test::InstallazioneDemo().Copia(cartella, &errore)) << errore.toStdString();
    ScriviPosto(Archivio(cartella), caso);
    std::mt19937 numeri = NumeriDelDisplay();
    DisplayVirtuale display(numeri, caso.schermo);
    ASSERT_TRUE(display.Pronto());
    ASSERT_TRUE(display.AvviaGestoreFinestre(kAperturaMs)) << display.Registri().toStdString();
    const QSize schermo = Schermo(caso.schermo);
    std::optional<QPoint> prima;
    for (int volta = 1; volta <= 3; ++volta) {
        SCOPED_TRACE("apertura " + std::to_string(volta));
        HostSulDisplay host(cartella, display.Nome(), caso.argomenti);
        ASSERT_TRUE(host.AttendiFinestra(kAperturaMs, QLatin1String(caso.annuncio)))
            << host.Uscita().toStdString();
        const QString finestra =
            FinestraSulDisplay(display.Nome(), QLatin1String(caso.titolo), kCorniceMs);
        ASSERT_FALSE(finestra.isEmpty());
        const QRect cornice = test::CorniceSulDisplay(display.Nome(), finestra, kCorniceMs);
        ASSERT_FALSE(cornice.isEmpty());
        // The first opening from the row written, the others to the pixel where it stood.
        if (prima) {
            EXPECT_EQ(cornice.topLeft(), *prima);
        } else {
            AlPostoTenuto(cornice, caso.posto, schermo);
            prima = cornice.topLeft();
        }
        // The user closes it as any window, through the window manager.
        test::SulDisplay(display.Nome(), QStringLiteral("xdotool"),
                         {"windowactivate", "--sync", finestra, "key", "alt+F4"});
        ASSERT_TRUE(host.Terminato(kAperturaMs)) << host.Uscita().toStdString();
        EXPECT_EQ(host.CodiceUscita(), 0) << host.Uscita().toStdString();
        EXPECT_EQ(PostoNellaRiga(Archivio(cartella), caso), Testo(cornice.topLeft()));
    }
}

INSTANTIATE_TEST_SUITE_P(SottoUnGestoreDiFinestre, PostoDellaFinestra,
                         ::testing::Values(
                             // Wider than the screen, kept with a size below its minimum.
                             PostoTenuto{"professionisti_1024x768",
                                         "1024x768x24",
                                         {QStringLiteral("professionisti")},
                                         "professionisti",
                                         "Gestione professionisti",
                                         511,
                                         56,
                                         {100, 100},
                                         QSize(400, 300)},
                             PostoTenuto{"terapie_1024x768",
                                         "1024x768x24",
                                         {QStringLiteral("terapie"), QStringLiteral("0000003")},
                                         "terapie",
                                         "Gestione terapie",
                                         511,
                                         84,
                                         {100, 100},
                                         QSize(400, 300)},
                             // A size never kept (NULL), on a screen lower than the window.
                             PostoTenuto{"terapie_1024x600",
                                         "1024x600x24",
                                         {QStringLiteral("terapie"), QStringLiteral("0000003")},
                                         "terapie",
                                         "Gestione terapie",
                                         511,
                                         84,
                                         {100, 100},
                                         std::nullopt},
                             // Narrower than the screen, kept near its corner at 0x0.
                             PostoTenuto{"scheda_1366x768",
                                         "1366x768x24",
                                         {QStringLiteral("servizi")},
                                         "servizi",
                                         "Gestione prestazioni",
                                         522,
                                         1,
                                         {10, 5},
                                         QSize(0, 0)}),
                         [](const ::testing::TestParamInfo<PostoTenuto>& p) {
                             return std::string(p.param.nome);
                         });

// The search dialog of a grid (F5), closed with Esc and opened again five times: it comes back
// where it stood, its title bar on the screen.
TEST(SottoUnGestoreDiFinestre, LaRicercaDellaGrigliaTornaDoveEra)
{
    ASSERT_TRUE(StrumentiPresenti()) << "scripts/bootstrap installs the display tools";
    test::BaseFolder base;
    const QString cartella = base.path(QStringLiteral("ricerca"));
    QString errore;
    ASSERT_TRUE(test::InstallazioneDemo().Copia(cartella, &errore)) << errore.toStdString();
    std::mt19937 numeri = NumeriDelDisplay();
    DisplayVirtuale display(numeri, "1366x768x24");
    ASSERT_TRUE(display.Pronto());
    ASSERT_TRUE(display.AvviaGestoreFinestre(kAperturaMs)) << display.Registri().toStdString();
    HostSulDisplay host(cartella, display.Nome(), {QStringLiteral("codici")});
    ASSERT_TRUE(host.AttendiFinestra(kAperturaMs, QStringLiteral("codici")))
        << host.Uscita().toStdString();
    const QString finestra =
        FinestraSulDisplay(display.Nome(), QStringLiteral("Codifica Prestazioni"), kCorniceMs);
    ASSERT_FALSE(finestra.isEmpty());
    ASSERT_FALSE(test::CorniceSulDisplay(display.Nome(), finestra, kCorniceMs).isEmpty());
    std::optional<QPoint> prima;
    for (int volta = 1; volta <= 5; ++volta) {
        SCOPED_TRACE("apertura " + std::to_string(volta));
        test::SulDisplay(display.Nome(), QStringLiteral("xdotool"),
                         {"windowactivate", "--sync", finestra, "key", "F5"});
        const QString dialogo =
            FinestraSulDisplay(display.Nome(), QStringLiteral("Ricerca su"), kCorniceMs);
        ASSERT_FALSE(dialogo.isEmpty()) << host.Uscita().toStdString();
        const QRect cornice = test::CorniceSulDisplay(display.Nome(), dialogo, kCorniceMs);
        ASSERT_FALSE(cornice.isEmpty());
        EXPECT_GE(cornice.top(), 0);
        EXPECT_GE(cornice.left(), 0);
        if (prima)
            EXPECT_EQ(cornice.topLeft(), *prima);
        else
            prima = cornice.topLeft();
        test::SulDisplay(display.Nome(), QStringLiteral("xdotool"),
                         {"windowactivate", "--sync", dialogo, "key", "Escape"});
        ASSERT_TRUE(
            test::FinestraSparita(display.Nome(), QStringLiteral("Ricerca su"), kCorniceMs));
    }
}

} // namespace
