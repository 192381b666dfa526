// The image viewer launcher against a real archive, with a stand-in viewer in the host's
// folder that records the arguments it was started with.

#include "core/errori/errore_utente.h"
#include "core/files/visualizzatore_immagini.h"
#include "support/archivi.h"

#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace core {
namespace {

class OstPhotoTest : public ::testing::Test
{
protected:
    void SetUp() override { a = test::createArchive(base.path("a.fdb"), {"principale.sql"}); }

    // A viewer that records its arguments, one a line, once `attesa` exists (at most ten
    // seconds), so the test decides when it ends.
    void Visualizzatore(bool eseguibile = true)
    {
        QFile f(core::PercorsoVisualizzatore());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ni=0\nwhile [ ! -e \"" + QFile::encodeName(base.path("attesa")) +
                "\" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
                "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                QFile::encodeName(base.path("argomenti.txt")) + "\"\n");
        f.close();
        if (eseguibile)
            f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    QStringList Argomenti() const
    {
        QFile f(base.path("argomenti.txt"));
        if (!f.open(QIODevice::ReadOnly))
            return {"<non avviato>"};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    QString Riga(qint64 id)
    {
        return test::scalar(*a, QStringLiteral("SELECT OPERATORE || '|' || COALESCE(CODICEITEM, "
                                               "'<null>') || '|' || IDFOTOSCELTA || '|' || "
                                               "IIF(DATAORA IS NULL, '-', 'ora') FROM "
                                               "OSTVIEWERCALL WHERE ID = %1")
                                    .arg(id));
    }

    test::BaseFolder base;
    std::unique_ptr<db::Database> a;
};

TEST_F(OstPhotoTest, TheViewerGetsTheCommittedCallAndTheWindowKeepsLiving)
{
    Visualizzatore();
    TOstPhotoDlg d;
    d.Database = a.get();
    d.Operatore = 7;
    d.Ditta = "Rossi & \"Figli\"; $(touch " + base.path("hacked") + ") 'srl'";
    d.CodiceItem = QStringLiteral("PZ'001");

    // While the viewer runs, the event loop turns and the call's row is already there for the
    // viewer to read: only then is the viewer let go.
    QString vista;
    QTimer guarda;
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        if (!vista.isEmpty())
            return;
        vista = test::scalar(*a, "SELECT MAX(ID) FROM OSTVIEWERCALL");
        if (!vista.isEmpty())
            QFile(base.path("attesa")).open(QIODevice::WriteOnly);
    });
    guarda.start(20);
    d.ApriVisualizzatore();

    ASSERT_GT(d.UltimaChiamata(), 0);
    EXPECT_EQ(vista, QString::number(d.UltimaChiamata()));
    EXPECT_EQ(Argomenti(),
              (QStringList{"Utente=7", "Ditta=" + d.Ditta,
                           QStringLiteral("OstViewerCall=%1").arg(d.UltimaChiamata())}));
    EXPECT_FALSE(QFile::exists(base.path("hacked")));
    EXPECT_EQ(Riga(d.UltimaChiamata()), "7|PZ'001|-1|ora");
}

TEST_F(OstPhotoTest, WithoutAViewerTheCallIsLoggedAndNothingElseHappens)
{
    TOstPhotoDlg d;
    d.Database = a.get();
    d.Operatore = 3;
    d.ApriVisualizzatore(); // no error
    EXPECT_EQ(Riga(d.UltimaChiamata()), "3|<null>|-1|ora");
    d.ApriVisualizzatore(); // the same object serves again
    EXPECT_EQ(test::scalar(*a, "SELECT COUNT(*) FROM OSTVIEWERCALL"), "2");
}

TEST_F(OstPhotoTest, FailuresCarryTheirMessages)
{
    Visualizzatore(false); // there, but it cannot be run
    TOstPhotoDlg d;
    d.Database = a.get();
    try {
        d.ApriVisualizzatore();
        ADD_FAILURE() << "no error";
    } catch (const ErroreUtente& e) {
        EXPECT_EQ(e.messaggio(), QStringLiteral("Errore indefinito durante l'esecuzione di %1")
                                     .arg(core::PercorsoVisualizzatore()));
    }
    EXPECT_EQ(Riga(d.UltimaChiamata()), "0|<null>|-1|ora");

    // An archive without the call table.
    auto senza = test::createArchive(base.path("b.fdb"), {"utenti.sql"});
    TOstPhotoDlg e;
    e.Database = senza.get();
    try {
        e.ApriVisualizzatore();
        ADD_FAILURE() << "no error";
    } catch (const ErroreUtente& err) {
        EXPECT_TRUE(err.messaggio().startsWith("Fallito inserimento record OSTVIEWERCALL\n"))
            << err.messaggio().toStdString();
        EXPECT_GT(err.messaggio().size(), 45);
    }
    EXPECT_FALSE(QFile::exists(base.path("argomenti.txt")));
}

} // namespace
} // namespace core
