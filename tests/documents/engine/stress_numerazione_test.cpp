#include "documents/engine/documenti.h"

#include "core/context/tabx_form.h"
#include "platform/ui/prompts.h"
#include "support/archivi.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>

#include <atomic>
#include <thread>

namespace {

// Prompts that several operator threads may reach at once: they only count what was shown.
class PromptsContati : public ui::Prompts
{
public:
    void error(const QString& t) override { annota(t); }
    void warning(const QString& t) override { annota(t); }
    void information(const QString& t) override { annota(t); }
    bool yesNo(const QString& t, bool) override { return annota(t), false; }
    ui::Answer yesNoCancel(const QString& t) override { return annota(t), ui::Answer::Cancel; }
    bool okCancel(const QString& t, bool) override { return annota(t), false; }
    bool input(const QString&, const QString& t, QString&) override { return annota(t), false; }

    QStringList mostrati()
    {
        QMutexLocker l(&m_);
        return testi_;
    }

private:
    void annota(const QString& t)
    {
        QMutexLocker l(&m_);
        testi_ << t;
    }
    QMutex m_;
    QStringList testi_;
};

// Twenty operators, each on an attachment of its own through the server and a thread of its
// own, create a hundred invoices each at the same time: the year's numbers come out exactly
// 00001 to 02000, each once, every header numbered, no creation refused.
TEST(StressNumerazione, VentiOperatoriNumeranoSenzaBuchiNeDoppioni)
{
    constexpr int kOperatori = 20;
    constexpr int kDocumenti = 100;
    QString perche;
    ASSERT_TRUE(test::serverAvailable(&perche)) << perche.toStdString();
    const QString file = test::serverFolder() +
                         QStringLiteral("/stress_%1.fdb").arg(QCoreApplication::applicationPid());
    QFile::remove(file);
    // A test archive (without forced writes: the run measures the numbering, not the disk),
    // handed to the server, which runs as a user of its own.
    test::createMainArchive(file)->detach();
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                    QFileDevice::ReadOther | QFileDevice::WriteOther);
    auto archivio = test::attachArchive(QStringLiteral("localhost:") + file);

    PromptsContati prompts;
    ui::Prompts* precedenti = ui::Prompts::install(&prompts);
    std::atomic<int> rifiutate{0};
    std::vector<std::thread> operatori;
    for (int n = 1; n <= kOperatori; ++n) {
        operatori.emplace_back([&, n] {
            core::TTabXForm ctx(nullptr, 3);
            ctx.NumeroUtente = n;
            ctx.IBDatabase1.setName(archivio->name());
            ctx.IBDatabase1.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
            for (int k = 0; k < kDocumenti; ++k) {
                QString id;
                if (!documents::Inserisci(ctx, documents::Fatture(), id, 0, QDate::currentDate()))
                    ++rifiutate;
            }
        });
    }
    for (std::thread& t : operatori)
        t.join();
    ui::Prompts::install(precedenti);

    EXPECT_EQ(rifiutate.load(), 0) << prompts.mostrati().join("\n").toStdString();
    const int totale = kOperatori * kDocumenti;
    EXPECT_EQ(test::scalar(*archivio, "SELECT COUNT(*) FROM FATTURE").toInt(), totale);
    EXPECT_EQ(test::scalar(*archivio, "SELECT COUNT(*) FROM FATTURE WHERE NFATTURA IS NULL"
                                      " OR CHAR_LENGTH(NFATTURA) <> 5")
                  .toInt(),
              0);
    EXPECT_EQ(test::scalar(*archivio, "SELECT COUNT(DISTINCT NFATTURA) FROM FATTURE").toInt(),
              totale);
    EXPECT_EQ(test::scalar(*archivio, "SELECT MIN(NFATTURA) || '-' || MAX(NFATTURA) FROM FATTURE"),
              QStringLiteral("00001-%1").arg(totale, 5, 10, QLatin1Char('0')));
    archivio->drop();
}

} // namespace
