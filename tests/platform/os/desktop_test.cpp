#include "platform/os/scripted_desktop.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

// The real desktop starts the program with its arguments one by one: blanks, quotes and shell
// syntax reach it as they were written, and the call does not wait for it.
TEST(Desktop, StartProgramPassesEveryArgumentWholeAndLeavesItRunning)
{
    QTemporaryDir dir;
    const QString registro = dir.filePath(QStringLiteral("argomenti.txt"));
    const QString via = dir.filePath(QStringLiteral("via"));
    const QString programma = dir.filePath(QStringLiteral("programma est"));
    QFile script(programma);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // It waits for the test to let it go, so the call can only have returned without it.
    script.write(QStringLiteral("#!/bin/sh\nwhile [ ! -e '%2' ]; do sleep 0.05; done\n"
                                "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.tmp'\n"
                                "mv '%1.tmp' '%1'\n")
                     .arg(registro, via)
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QStringList argomenti{QStringLiteral("Ditta=Studio Rossi & C."),
                                QStringLiteral("$(touch %1/preso)").arg(dir.path()),
                                QStringLiteral("'; ls"), QStringLiteral("ultimo")};
    ASSERT_TRUE(os::desktop().startProgram(programma, argomenti));
    EXPECT_FALSE(QFile::exists(registro));
    QFile(via).open(QIODevice::WriteOnly);
    QElapsedTimer attesa;
    attesa.start();
    while (!QFile::exists(registro) && attesa.elapsed() < 10000)
        QThread::msleep(20);
    QFile f(registro);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              argomenti);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("preso"))));

    EXPECT_FALSE(os::desktop().startProgram(dir.filePath(QStringLiteral("manca")), {}));
    EXPECT_FALSE(os::desktop().startProgram(QString(), {}));
    // Nothing is opened that is not there.
    EXPECT_FALSE(os::desktop().openPath(dir.filePath(QStringLiteral("manca.pdf"))));
    EXPECT_FALSE(os::desktop().openPath(QString()));
}

TEST(ScriptedDesktop, RecordsTheCallsAndTheScopePutsTheDesktopBack)
{
    os::Desktop* prima = &os::desktop();
    {
        os::ScopedDesktop desktop;
        EXPECT_EQ(&os::desktop(), &*desktop);
        EXPECT_TRUE(os::desktop().openPath(QStringLiteral("/tmp/cartella")));
        desktop->answer = false;
        EXPECT_FALSE(os::desktop().startProgram(QStringLiteral("/opt/rx/rx"), {"a b", "c"}));
        using Call = os::ScriptedDesktop::Call;
        EXPECT_EQ(desktop->calls,
                  (QVector<Call>{{Call::Open, QStringLiteral("/tmp/cartella"), {}},
                                 {Call::Start, QStringLiteral("/opt/rx/rx"), {"a b", "c"}}}));
    }
    EXPECT_EQ(&os::desktop(), prima);
}
