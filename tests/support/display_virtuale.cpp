#include "support/display_virtuale.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

namespace test {

namespace {

// A pause between two looks at what the display shows, while waiting for a state.
constexpr int kTraUnoSguardoELAltroMs = 50;

QProcessEnvironment AmbienteDelDisplay(const QString& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("DISPLAY"), display);
    return env;
}

void Arresta(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// The number `campo` of xwininfo's answer ("Absolute upper-left X:  12").
int Valore(const QString& testo, const QString& campo)
{
    const QRegularExpression r(QRegularExpression::escape(campo) +
                               QStringLiteral(":\\s*(-?\\d+)"));
    return r.match(testo).captured(1).toInt();
}

// The frame of the window once framed (its parent is no longer the root window and the
// manager has said the frame's size); empty until then.
QRect CorniceOra(const QString& display, const QString& finestra)
{
    const QString albero =
        SulDisplay(display, QStringLiteral("xwininfo"), {"-id", finestra, "-tree"});
    const QString genitore = QRegularExpression(QStringLiteral("Parent window id: ([^\\n]*)"))
                                 .match(albero)
                                 .captured(1);
    if (genitore.isEmpty() || genitore.contains(QLatin1String("(the root window)")))
        return {};
    const QRegularExpression bordi(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"));
    const QRegularExpressionMatch m = bordi.match(
        SulDisplay(display, QStringLiteral("xprop"), {"-id", finestra, "_NET_FRAME_EXTENTS"}));
    if (!m.hasMatch())
        return {};
    const int sinistra = m.captured(1).toInt(), destra = m.captured(2).toInt();
    const int sopra = m.captured(3).toInt(), sotto = m.captured(4).toInt();
    const QString info = SulDisplay(display, QStringLiteral("xwininfo"), {"-id", finestra});
    const QRect contenuto(Valore(info, QStringLiteral("Absolute upper-left X")),
                          Valore(info, QStringLiteral("Absolute upper-left Y")),
                          Valore(info, QStringLiteral("Width")),
                          Valore(info, QStringLiteral("Height")));
    if (contenuto.isEmpty())
        return {};
    return contenuto.adjusted(-sinistra, -sopra, destra, sotto);
}

} // namespace

DisplayVirtuale::DisplayVirtuale(std::mt19937& caso, const char* schermo)
    : caso_(caso), schermo_(QLatin1String(schermo))
{
    Avvia();
}

DisplayVirtuale::~DisplayVirtuale()
{
    Ferma();
}

void DisplayVirtuale::Avvia()
{
    nome_.clear();
    // What the server writes goes to a file: a pipe nobody reads would stop it once full.
    if (cartellaRegistri_.isValid())
        xvfb_.setStandardErrorFile(cartellaRegistri_.filePath(QStringLiteral("xvfb.log")),
                                   QIODevice::Append);
    for (int tentativo = 0; tentativo < 5 && nome_.isEmpty(); ++tentativo) {
        const int numero = std::uniform_int_distribution<int>(1000, 30000)(caso_);
        // The server writes its number on the given descriptor once it takes connections.
        xvfb_.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(numero), "-displayfd", "1",
                                             "-screen", "0", schermo_, "-nolisten", "tcp"});
        QByteArray pronto;
        while (!pronto.contains('\n') && xvfb_.waitForReadyRead(30000))
            pronto += xvfb_.readAllStandardOutput();
        if (pronto.trimmed() == QByteArray::number(numero))
            nome_ = QStringLiteral(":%1").arg(numero);
        else
            Ferma(); // the number was taken
    }
}

bool DisplayVirtuale::AvviaGestoreFinestre(int ms)
{
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        return false;
    // Three tries share the time: a server or manager that hangs is not waited on to the end.
    constexpr int kTentativi = 3;
    for (int tentativo = 0; tentativo < kTentativi; ++tentativo) {
        if (tentativo > 0) {
            Ferma();
            Avvia();
        }
        if (GestoreAlLavoro(ms / kTentativi))
            return true;
    }
    return false;
}

bool DisplayVirtuale::GestoreAlLavoro(int ms)
{
    if (!Pronto())
        return false;
    gestore_.setProcessEnvironment(AmbienteDelDisplay(nome_));
    if (cartellaRegistri_.isValid()) {
        const QString registro = cartellaRegistri_.filePath(QStringLiteral("openbox.log"));
        gestore_.setStandardOutputFile(registro, QIODevice::Append);
        gestore_.setStandardErrorFile(registro, QIODevice::Append);
    }
    gestore_.start(QStringLiteral("openbox"), {"--sm-disable"});
    if (!gestore_.waitForStarted())
        return false;
    // A manager that has taken the screen names its check window on the root window. A look
    // that gets no answer is given up after a while, so that a display that hangs does not
    // take the whole time of one look.
    constexpr int kSguardoMs = 5000;
    QElapsedTimer t;
    t.start();
    while (gestore_.state() == QProcess::Running && t.elapsed() < ms) {
        if (SulDisplay(nome_, QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"},
                       kSguardoMs)
                .contains(QLatin1String("window id")))
            return true;
        // The pause between two looks also learns whether the manager ended.
        gestore_.waitForFinished(kTraUnoSguardoELAltroMs);
    }
    return false;
}

void DisplayVirtuale::Ferma()
{
    Arresta(gestore_);
    Arresta(xvfb_);
}

QString DisplayVirtuale::Registri() const
{
    QString testo;
    for (const char* nome : {"xvfb.log", "openbox.log"}) {
        QFile f(cartellaRegistri_.filePath(QLatin1String(nome)));
        if (f.open(QIODevice::ReadOnly))
            testo += QStringLiteral("== %1\n%2\n")
                         .arg(QLatin1String(nome), QString::fromLocal8Bit(f.readAll()));
    }
    return testo;
}

HostSulDisplay::HostSulDisplay(const QString& cartella, const QString& display,
                               const QStringList& argomenti, const QStringList& ambiente)
{
    QProcessEnvironment env = AmbienteDelDisplay(display);
    env.insert(QStringLiteral("VELMO_BASE"), cartella);
    for (const QString& v : ambiente)
        env.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
    p_.setProcessEnvironment(env);
    p_.start(QStringLiteral(VELMO_BIN_DIR "/velmo"), argomenti);
    p_.waitForStarted();
}

HostSulDisplay::~HostSulDisplay()
{
    if (p_.state() != QProcess::NotRunning) {
        p_.kill();
        p_.waitForFinished(10000);
    }
}

bool HostSulDisplay::AttendiFinestra(int ms, const QString& nome)
{
    const QByteArray riga = "Finestra aperta: " + nome.toUtf8();
    QElapsedTimer t;
    t.start();
    while (!uscita_.contains(riga) && InCorso() && t.elapsed() < ms) {
        p_.waitForReadyRead(100);
        uscita_ += p_.readAllStandardOutput();
    }
    return uscita_.contains(riga);
}

QString HostSulDisplay::Pile() const
{
    if (QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty())
        return {};
    QProcess gdb;
    gdb.start(QStringLiteral("gdb"),
              {"-batch", "-p", QString::number(p_.processId()), "-ex", "thread apply all bt 30"});
    gdb.waitForFinished(60000);
    return QString::fromUtf8(gdb.readAllStandardOutput());
}

void HostSulDisplay::Uccidi()
{
    p_.kill();
    p_.waitForFinished(10000);
}

QString HostSulDisplay::Uscita()
{
    uscita_ += p_.readAllStandardOutput();
    return QString::fromUtf8(uscita_ + p_.readAllStandardError());
}

QString SulDisplay(const QString& display, const QString& programma, const QStringList& argomenti,
                   int ms)
{
    QProcess p;
    p.setProcessEnvironment(AmbienteDelDisplay(display));
    p.start(programma, argomenti);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished(5000);
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString FinestraSulDisplay(const QString& display, const QString& titolo, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        const QString trovate = SulDisplay(display, QStringLiteral("xdotool"),
                                           {"search", "--onlyvisible", "--name", titolo});
        if (!trovate.trimmed().isEmpty())
            return trovate.section(QLatin1Char('\n'), 0, 0).trimmed();
        QThread::msleep(kTraUnoSguardoELAltroMs);
    }
    return {};
}

QRect CorniceSulDisplay(const QString& display, const QString& finestra, int ms)
{
    // The frame is read until two looks in a row find it framed at the same place: a window
    // the manager is still placing is not measured on its way.
    QElapsedTimer t;
    t.start();
    QRect prima;
    while (t.elapsed() < ms) {
        const QRect ora = CorniceOra(display, finestra);
        if (!ora.isEmpty() && ora == prima)
            return ora;
        prima = ora;
        QThread::msleep(kTraUnoSguardoELAltroMs);
    }
    return {};
}

bool FinestraSparita(const QString& display, const QString& titolo, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        // xdotool answers 1 when it finds no window: the output is then empty.
        if (SulDisplay(display, QStringLiteral("xdotool"),
                       {"search", "--onlyvisible", "--name", titolo})
                .trimmed()
                .isEmpty())
            return true;
        QThread::msleep(kTraUnoSguardoELAltroMs);
    }
    return false;
}

} // namespace test
