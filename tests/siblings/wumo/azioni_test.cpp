// What the print library does with a print's files and addresses, without an archive.

#include "siblings/wumo/azioni.h"

#include "support/disco_pieno.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace wumo {
namespace {

// A CSV export that fails half way (a full disk) leaves the earlier export of the same name as
// it was.
TEST(AzioniWumo, UnaEsportazioneCsvFallitaLasciaIlFileDiPrima)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scheda.csv"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PRESTAZIONE;IMPORTO\r\nVisita;80\r\n");
    }
    DatiStampa dati;
    Documento d;
    d.righe.colonne = QStringList{QStringLiteral("PRESTAZIONE"), QStringLiteral("IMPORTO")};
    for (int i = 0; i < 200; ++i)
        d.righe.righe << QStringList{QStringLiteral("Seduta di igiene n. %1").arg(i),
                                     QStringLiteral("60,5")};
    dati.documenti << d;

    QString messaggio;
    {
        const test::DiscoPieno disco(2048);
        try {
            ScriviCsv(dati, file);
        } catch (const Errore& e) {
            messaggio = e.testo();
        }
    }
    EXPECT_TRUE(messaggio.startsWith(QStringLiteral("Errore di scrittura nel file ")))
        << messaggio.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("PRESTAZIONE;IMPORTO\r\nVisita;80\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"scheda.csv"});
}

// Only plain addresses reach the mail program: it takes a "mailto:" text, or fields after a
// "?", as a message of its own, and an "attach" field there attaches any file of the machine.
TEST(AzioniWumo, SoloIndirizziSempliciVannoAlProgrammaDiPosta)
{
    EXPECT_EQ(Indirizzi(QStringLiteral(" rossi@example.org;;m.bianchi-2@posta.studio.it ;")),
              (QStringList{QStringLiteral("rossi@example.org"),
                           QStringLiteral("m.bianchi-2@posta.studio.it")}));
    EXPECT_TRUE(Indirizzi(QString()).isEmpty());
    for (const char* indirizzo :
         {"mailto:a@b.it?body=x&attach=/etc/shadow", "a@b.it?attach=/etc/shadow",
          "a@b.it&attach=/etc/shadow", "-x@example.org", "--attach=/etc/shadow",
          "Mario Rossi <rossi@example.org>", "rossi@example.org,bianchi@example.org", "rossi",
          "rossi@", "@example.org", "rossi@example", "rossi@exa mple.org",
          "rossi@example.org/../x"}) {
        QString messaggio;
        try {
            Indirizzi(QStringLiteral("verdi@example.org;") + QString::fromUtf8(indirizzo));
        } catch (const Errore& e) {
            messaggio = e.testo();
        }
        EXPECT_EQ(messaggio, QStringLiteral("L'indirizzo di posta elettronica \"%1\" non è "
                                            "valido: indicare solo indirizzi come "
                                            "nome@dominio.it, separati da \";\".")
                                 .arg(QString::fromUtf8(indirizzo).trimmed()))
            << indirizzo;
    }
}

// A project to edit that is a device is not handed to the desktop's program, which would read
// it without end.
TEST(AzioniWumo, UnProgettoCheNonEUnFileNonSiApre)
{
    QString messaggio;
    try {
        ApriProgetto(QStringLiteral("/dev/zero"));
    } catch (const Errore& e) {
        messaggio = e.testo();
    }
    EXPECT_EQ(messaggio, QStringLiteral("Impossibile aprire il progetto di stampa \"/dev/zero\": "
                                        "non è un file ordinario"));
}

} // namespace
} // namespace wumo
