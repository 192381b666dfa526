// The stand-in host on the services card, each time under a virtual display of its own that is
// stopped at a random moment: while the archives are being made, while the card opens, while
// its patient list reloads as a search is typed. Each time the host must end within the
// deadline, and its archives must be free for another program: this one opens each of them.
// And the display kept, the card closed by the user: the host's end is its own, with code 0.
#include "host/archivi_demo.h"

#include "platform/os/file_busy.h"
#include "support/ambiente.h"
#include "support/archivi.h"
#include "support/display_virtuale.h"
#include "support/installazione_demo.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

namespace {

// What the host is given to end once its display has stopped: a deadline, not a measure.
constexpr int kFineEntroMs = 10000;

using test::DisplayVirtuale;
using test::HostSulDisplay;

// Every archive of the folder, once the host has ended: no process holds it, and this program
// opens it in its own engine and reads it. A half-made archive (`.parziale`) is thrown away at
// the next start: it needs only to be free.
void ArchiviLiberi(const QString& cartella)
{
    QDirIterator it(cartella, {"*.fdb", "*.parziale"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(os::fileLockHolders(file), QStringList{});
        if (!file.endsWith(QLatin1String(".fdb")))
            continue;
        try {
            auto d = test::attachArchive(file);
            EXPECT_EQ(test::scalar(*d, "SELECT COUNT(*) FROM RDB$DATABASE"), "1");
        } catch (const db::Error& e) {
            ADD_FAILURE() << "the archive does not open: " << e.text().toStdString();
        }
    }
}

// One round: the host started on `cartella` under a display of its own, `finoAlMomento`
// waiting for the moment to stop it, then the host's end and the archives.
void Giro(std::mt19937& caso, const QString& cartella,
          const std::function<void(HostSulDisplay&, const QString& display)>& finoAlMomento)
{
    DisplayVirtuale display(caso);
    ASSERT_TRUE(display.Pronto()) << "Xvfb did not start (scripts/bootstrap installs it)";
    HostSulDisplay host(cartella, display.Nome());
    finoAlMomento(host, display.Nome());
    display.Ferma();
    if (!host.Terminato(kFineEntroMs)) {
        ADD_FAILURE() << "the host is still running " << kFineEntroMs
                      << " ms after its display stopped\n"
                      << host.Uscita().toStdString() << host.Pile().toStdString();
        host.Uccidi();
    }
    ArchiviLiberi(cartella);
}

// A pause of a random length in [da, a] milliseconds.
void Pausa(std::mt19937& caso, int da, int a)
{
    QThread::msleep(std::uniform_int_distribution<int>(da, a)(caso));
}

// The random moments, told in the output so that a failing sequence can be looked at again.
std::mt19937 Caso()
{
    const unsigned seme = std::random_device{}();
    std::printf("seme dei momenti: %u\n", seme);
    return std::mt19937(seme);
}

// Each round is a case of its own, so that the rounds run side by side.
class GiroFineSenzaDisplay : public ::testing::TestWithParam<int>
{
};
class GiroCreazione : public ::testing::TestWithParam<int>
{
};

std::string NomeGiro(const ::testing::TestParamInfo<int>& giro)
{
    return "giro" + std::to_string(giro.param);
}

// While the host makes the archives of a new installation, a busy program that does not touch
// its display: the end comes all the same, and what was made is free.
TEST_P(GiroCreazione, DuranteLaCreazioneDegliArchivi)
{
    test::BaseFolder base;
    std::mt19937 caso = Caso();
    const QString cartella = base.path(QStringLiteral("giro"));
    QDir().mkpath(cartella);
    Giro(caso, cartella, [&](HostSulDisplay& host, const QString&) {
        // The first archive is begun at once; the making takes some seconds.
        QElapsedTimer t;
        t.start();
        while (host.InCorso() && t.elapsed() < 60000 &&
               !QFile::exists(cartella + "/user/user.fdb.parziale") &&
               !QFile::exists(cartella + "/user/user.fdb"))
            QThread::msleep(20);
        Pausa(caso, 0, 3000);
    });
    // An interrupted making leaves nothing in the way of the next start.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMO_BASE"), cartella);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELMO_BIN_DIR "/velmo"), {"--solo-stato"});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString()
                               << p.readAllStandardError().toStdString();
}

// From the start of the program to the card's first list: the archives looked at, the
// context made, the window built and shown.
TEST_P(GiroFineSenzaDisplay, DuranteLAperturaDellaScheda)
{
    test::BaseFolder base;
    const QString cartella = base.path(QStringLiteral("giro"));
    QString errore;
    ASSERT_TRUE(test::InstallazioneDemo().Copia(cartella, &errore)) << errore.toStdString();
    std::mt19937 caso = Caso();
    Giro(caso, cartella, [&](HostSulDisplay&, const QString&) { Pausa(caso, 0, 2500); });
}

// The card open, a search typed into it: each pause in the typing closes the patient list
// (its look saved in the archive) and reads it again.
TEST_P(GiroFineSenzaDisplay, DuranteIlRicaricamentoDellaGriglia)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is missing (scripts/bootstrap installs it)";
    test::BaseFolder base;
    const QString cartella = base.path(QStringLiteral("giro"));
    QString errore;
    ASSERT_TRUE(test::InstallazioneDemo().Copia(cartella, &errore)) << errore.toStdString();
    std::mt19937 caso = Caso();
    QProcess digita;
    Giro(caso, cartella, [&](HostSulDisplay& host, const QString& display) {
        ASSERT_TRUE(host.AttendiFinestra(60000)) << host.Uscita().toStdString();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        // The search field is at the card's top left; with no window manager the window
        // is given the keyboard directly.
        const QString comandi =
            QStringLiteral("w=$(xdotool search --sync --onlyvisible --name "
                           "'Gestione prestazioni' | head -1) && xdotool windowfocus --sync "
                           "$w mousemove --window $w 200 20 click 1 && xdotool type --delay "
                           "230 'ROSSI BIANCHI VERDI NERI'");
        digita.setProcessEnvironment(env);
        digita.start(QStringLiteral("sh"), {"-c", comandi});
        Pausa(caso, 300, 3500);
    });
    digita.waitForFinished(10000);
}

// Five rounds while the archives are made, eight while the card opens and eight while its
// list reloads, each at moments of its own.
INSTANTIATE_TEST_SUITE_P(FineSenzaDisplay, GiroCreazione, ::testing::Range(0, 5), NomeGiro);
INSTANTIATE_TEST_SUITE_P(FineSenzaDisplay, GiroFineSenzaDisplay, ::testing::Range(0, 8), NomeGiro);

// The card closed by the user with a burst of Esc (the presses after the first that close it
// reach no window of the host), on the services command and on the card opened on a patient,
// and once more with the burst typed while a new instalment is saved: the host ends with 0, the
// instalment written once, the archives free. Its end is made slow once Qt has closed the
// display connection itself, as on a machine busy with other work: that is no display lost.
struct ChiusuraDellaScheda
{
    const char* nome;
    QStringList argomenti;
    // xdotool's commands before the burst, on the card $w (a screen of 1366x768, where the card
    // stands at the top left filling it): the first patient of the list is BIANCHI ANNA.
    const char* prima;
    // The instalments BIANCHI ANNA has once the host has ended, beyond those she had.
    int rateNuove;
};

void PrintTo(const ChiusuraDellaScheda& c, std::ostream* os)
{
    *os << c.nome;
}

class FineDopoLaChiusura : public ::testing::TestWithParam<ChiusuraDellaScheda>
{
};

TEST_P(FineDopoLaChiusura, EsceConZeroAncheSeLaFineELenta)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is missing (scripts/bootstrap installs it)";
    test::BaseFolder base;
    const QString cartella = base.path(QStringLiteral("giro"));
    QString errore;
    ASSERT_TRUE(test::InstallazioneDemo().Copia(cartella, &errore)) << errore.toStdString();
    const QString archivio = cartella + QStringLiteral("/DEMO/archivio.fdb");
    const QString rateBianchi =
        QStringLiteral("SELECT COUNT(*) FROM G_RATE WHERE CODICECLIENTE='0000002'");
    const int rate = test::scalar(*test::attachArchive(archivio), rateBianchi).toInt();
    std::mt19937 caso = Caso();
    DisplayVirtuale display(caso, "1366x768x24");
    ASSERT_TRUE(display.Pronto()) << "Xvfb did not start (scripts/bootstrap installs it)";
    HostSulDisplay host(
        cartella, display.Nome(), GetParam().argomenti,
        {QStringLiteral("LD_PRELOAD=" VELMO_FINE_LENTA), QStringLiteral("FINE_LENTA_MS=2000")});
    QProcess tasti;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.Nome());
    tasti.setProcessEnvironment(env);
    tasti.start(QStringLiteral("sh"),
                {"-c", QStringLiteral("w=$(xdotool search --sync --onlyvisible --name 'Gestione "
                                      "prestazioni' | head -1) && xdotool windowfocus --sync $w "
                                      "%1 key --repeat 50 --delay 10 Escape")
                           .arg(QLatin1String(GetParam().prima))});
    ASSERT_TRUE(tasti.waitForFinished(120000)) << host.Uscita().toStdString();
    ASSERT_TRUE(host.Terminato(60000)) << host.Uscita().toStdString();
    EXPECT_EQ(host.ComeTerminato(), QProcess::NormalExit);
    EXPECT_EQ(host.CodiceUscita(), 0) << host.Uscita().toStdString();
    ArchiviLiberi(cartella);
    EXPECT_EQ(test::scalar(*test::attachArchive(archivio), rateBianchi).toInt(),
              rate + GetParam().rateNuove);
}

// "Dettaglio rate", then on the instalments' page "Nuovo" and "Memorizza" (a new instalment
// as proposed: today, the next number, the patient's cycle).
constexpr const char* kNuovaRataMemorizzata =
    "mousemove --window $w 535 682 click 1 mousemove --window $w 1284 54 click 1 "
    "mousemove --window $w 1304 54 click 1";

INSTANTIATE_TEST_SUITE_P(
    FineSenzaDisplay, FineDopoLaChiusura,
    ::testing::Values(
        ChiusuraDellaScheda{"servizi", {QStringLiteral("servizi")}, "", 0},
        ChiusuraDellaScheda{
            "cliente", {QStringLiteral("cliente"), QStringLiteral("0000001")}, "", 0},
        ChiusuraDellaScheda{
            "salvataggio_rata", {QStringLiteral("servizi")}, kNuovaRataMemorizzata, 1}),
    [](const ::testing::TestParamInfo<ChiusuraDellaScheda>& c) {
        return std::string(c.param.nome);
    });

// With no display at all (no X11 or Wayland session, no platform named) a window cannot open:
// the host says so in Italian and ends with an error code of its own, before it makes any
// archive, instead of the toolkit's abort. The archives' state needs no display.
TEST(FineSenzaDisplay, SenzaNessunDisplayLoDiceInItalianoEdEsceConUnErrore)
{
    test::BaseFolder base;
    QProcessEnvironment env = test::AmbienteSenzaDisplay();
    env.insert(QStringLiteral("VELMO_BASE"), base.path());
    for (const char* finestra : {"servizi", "terapie"}) {
        SCOPED_TRACE(finestra);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VELMO_BIN_DIR "/velmo"), {QLatin1String(finestra)});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 3);
        const QString errore = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(errore.startsWith("velmo: per aprire le finestre serve un display grafico"))
            << errore.toStdString();
        EXPECT_FALSE(errore.contains("Reinstalling")) << errore.toStdString();
        EXPECT_FALSE(QFile::exists(base.path("user/user.fdb")));
    }
    QProcess stato;
    stato.setProcessEnvironment(env);
    stato.start(QStringLiteral(VELMO_BIN_DIR "/velmo"), {"--solo-stato"});
    ASSERT_TRUE(stato.waitForFinished(120000));
    EXPECT_EQ(stato.exitCode(), 0) << stato.readAllStandardError().toStdString();
}

} // namespace
