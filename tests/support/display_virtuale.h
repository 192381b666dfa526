#pragma once

// A virtual display (Xvfb) of a case's own, with a window manager on it when the case needs the
// frames a real desktop gives, and the stand-in host started on it. What stands on the display
// is read and worked with the X tools (xdotool, xprop, xwininfo) that scripts/bootstrap installs.

#include <QByteArray>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <random>

namespace test {

// A virtual display (Xvfb) of its own. Its number is drawn from a wide range, so that no other
// display takes it soon after it stops: a host still starting would reach that one instead.
class DisplayVirtuale
{
public:
    explicit DisplayVirtuale(std::mt19937& caso, const char* schermo = "1920x1080x24");
    ~DisplayVirtuale();

    bool Pronto() const { return !nome_.isEmpty(); }
    const QString& Nome() const { return nome_; }

    // Starts a window manager (openbox) on the display; true once it manages the screen, false
    // when it is missing or did not within `ms`. It stops with the display. A server or manager
    // that does not answer is left for a fresh display of another number, with its own manager,
    // so `Nome()` is read after this.
    bool AvviaGestoreFinestre(int ms);

    // The server goes, and its clients' connections with it (the window manager first).
    void Ferma();

    // What the server and the window manager wrote, for a case that fails on the display.
    QString Registri() const;

private:
    void Avvia();
    bool GestoreAlLavoro(int ms);

    std::mt19937& caso_;
    QString schermo_;
    QTemporaryDir cartellaRegistri_;
    QProcess xvfb_;
    QProcess gestore_;
    QString nome_;
};

// `velmo servizi` (or the command `argomenti`) on the archives of `cartella` (VELMO_BASE), on
// `display`, with the variables `ambiente` ("NOME=valore") added to its environment.
class HostSulDisplay
{
public:
    HostSulDisplay(const QString& cartella, const QString& display,
                   const QStringList& argomenti = {QStringLiteral("servizi")},
                   const QStringList& ambiente = {});
    ~HostSulDisplay();

    bool InCorso() const { return p_.state() != QProcess::NotRunning; }

    // Until the window `nome` is announced ("Finestra aperta: <nome>"), or the host ended, or
    // `ms` passed.
    bool AttendiFinestra(int ms, const QString& nome = QStringLiteral("servizi"));

    bool Terminato(int ms) { return !InCorso() || p_.waitForFinished(ms); }
    // Once it has ended: how.
    QProcess::ExitStatus ComeTerminato() const { return p_.exitStatus(); }
    int CodiceUscita() const { return p_.exitCode(); }

    // What a host that does not end is doing: every thread's stack, when gdb is there.
    QString Pile() const;

    void Uccidi();
    // Asks it to end, as the system does (SIGTERM).
    void ChiediFine() { p_.terminate(); }

    QString Uscita();

private:
    QProcess p_;
    QByteArray uscita_;
};

// What `programma` writes on its output, run on `display`; empty when it did not end within
// `ms` (it is then stopped) or ended with an error.
QString SulDisplay(const QString& display, const QString& programma, const QStringList& argomenti,
                   int ms = 30000);

// The first visible window on `display` whose title contains `titolo`, once it is there
// (within `ms`); empty when none came.
QString FinestraSulDisplay(const QString& display, const QString& titolo, int ms);

// Where the frame of the window `finestra` stands on the screen, title bar and borders included,
// once the window manager has framed it (within `ms`); an empty rectangle when it did not.
QRect CorniceSulDisplay(const QString& display, const QString& finestra, int ms);

// Whether no visible window whose title contains `titolo` is left on `display` within `ms`.
bool FinestraSparita(const QString& display, const QString& titolo, int ms);

} // namespace test
