#pragma once

// A loopback FTP server for the tests: the system's python with pyftpdlib (Debian's
// python3-pyftpdlib), serving a folder of the test's own to one user. Without the module the
// server is not there (Pronto() false) and the test says so and skips.

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace test {

class FtpDiProva
{
public:
    static constexpr const char* kUtente = "richiami";
    static constexpr const char* kPassword = "segreta-ftp";

    // `scrittura` false serves the folder read only: every upload is refused.
    explicit FtpDiProva(bool scrittura = true)
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"),
                                                              {QStringLiteral("/usr/bin")});
        if (python.isEmpty())
            return;
        QStringList argomenti{QStringLiteral("-m"), QStringLiteral("pyftpdlib"),
                              QStringLiteral("-i"), QStringLiteral("127.0.0.1"),
                              QStringLiteral("-p"), QStringLiteral("0"),
                              QStringLiteral("-d"), Cartella(),
                              QStringLiteral("-u"), QLatin1String(kUtente),
                              QStringLiteral("-P"), QLatin1String(kPassword)};
        if (scrittura)
            argomenti << QStringLiteral("-w");
        processo_.setProcessChannelMode(QProcess::MergedChannels);
        processo_.start(python, argomenti);
        if (!processo_.waitForStarted(5000))
            return;
        // pyftpdlib names its port when it starts listening.
        const QRegularExpression re(QStringLiteral("starting FTP server on [^:]+:(\\d+)"));
        QByteArray letto;
        while (porta_ == 0 && processo_.waitForReadyRead(5000)) {
            letto += processo_.readAll();
            const QRegularExpressionMatch m = re.match(QString::fromUtf8(letto));
            if (m.hasMatch())
                porta_ = m.captured(1).toInt();
        }
    }
    ~FtpDiProva()
    {
        if (processo_.state() != QProcess::NotRunning) {
            processo_.kill();
            processo_.waitForFinished(5000);
        }
    }

    bool Pronto() const { return porta_ != 0; }
    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(porta_); }
    QString Cartella() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QProcess processo_;
    int porta_ = 0;
};

} // namespace test
