// A base folder copied to another place and used there, as a practice copies its `demo` folder:
// started on the copy, the host brings the stored paths into the copy, so that a recall edited
// through `velmo richiami` is saved in the copy's archive and the first base stays as it was; with
// the first base gone the copy still works.

#include "host/comandi.h"
#include "platform/ini/ini_file.h"
#include "recalls/richiami/frame_richiami.h"
#include "recalls/richiami/richiami_form.h"
#include "support/ambiente.h"
#include "support/strada_demo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRadioButton>

namespace {

using test::Premi;

using StradaBaseCopiata = test::StradaDemo;

// `velmo --solo-stato` on `cartella`, with no display, as a user prepares a base: its output.
QString StatoDellaBase(const QString& cartella, int* codice)
{
    *codice = -1; // until velmo has ended
    QProcess p;
    QProcessEnvironment env = test::AmbienteSenzaDisplay();
    env.remove(QStringLiteral("VELMO_BASE"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELMO_BIN_DIR "/velmo"), {"--base", cartella, "--solo-stato"});
    if (!p.waitForFinished(120000))
        return QStringLiteral("velmo non ha finito");
    *codice = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// The demo installation copied to `cartella` and started there once, as a practice's first base.
void PrimaBase(const QString& cartella)
{
    QString errore;
    ASSERT_TRUE(test::InstallazioneDemo().Copia(cartella, &errore)) << errore.toStdString();
    int codice = -1;
    const QString stato = StatoDellaBase(cartella, &codice);
    ASSERT_EQ(codice, 0) << stato.toStdString();
}

TEST_F(StradaBaseCopiata, UnaModificaNellaCopiaVaNellArchivioDellaCopia)
{
    const QString base1 = base.path("base1");
    const QString base5 = base.path("base5");
    ASSERT_NO_FATAL_FAILURE(PrimaBase(base1));
    int codice = -1;

    // cp -a base1 base5, then the host on the copy.
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {"-a", base1, base5}), 0);
    const QString stato5 = StatoDellaBase(base5, &codice);
    EXPECT_EQ(codice, 0) << stato5.toStdString();
    EXPECT_TRUE(stato5.contains("Archivio della ditta DEMO: " + base5 + "/DEMO/archivio.fdb"))
        << stato5.toStdString();
    EXPECT_TRUE(stato5.contains("Percorsi: i percorsi registrati nella cartella base indicavano " +
                                base1 + "/: ora indicano questa cartella base"))
        << stato5.toStdString();

    // A recall marked booked in `velmo richiami` on the copy.
    const QString archivio1 = base1 + "/DEMO/archivio.fdb";
    const QString archivio5 = base5 + "/DEMO/archivio.fdb";
    const QString richiamo =
        test::scalar(*test::attachArchive(archivio5),
                     "SELECT ID FROM RICHIAMI WHERE CODICEPRESTAZIONE='DEV' AND "
                     "CODICECLIENTE='0000002'");
    ASSERT_FALSE(richiamo.isEmpty());
    const auto stato = [&](const QString& archivio) {
        return test::scalar(*test::attachArchive(archivio),
                            "SELECT STATUS FROM RICHIAMI WHERE ID=" + richiamo);
    };
    ASSERT_EQ(stato(archivio5), "DA SEGNALARE");
    test::VariabileAmbiente sullaCopia("VELMO_BASE", base5.toUtf8());
    const auto apriRichiami = [&](const std::function<void(recalls::TRichiamiForm&)>& passi) {
        test::PilotaDialoghi scatole;
        bool aperta = false;
        scatole.accodaPasso("RichiamiForm", [&](QWidget& w) {
            aperta = true;
            auto& f = dynamic_cast<recalls::TRichiamiForm&>(w);
            f.resize(1366, 768);
            test::Attiva(f);
            passi(f);
            f.close();
        });
        EXPECT_EQ(host::ApriRichiami(1), 0) << scatole.testi().join('|').toStdString();
        EXPECT_TRUE(aperta) << scatole.testi().join('|').toStdString();
        EXPECT_EQ(scatole.testi(), QStringList{});
    };
    {
        host::StatoArchivi s = host::PreparaArchiviDemo(os::baseFolder());
        ASSERT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
    }
    apriRichiami([&](recalls::TRichiamiForm& f) {
        auto* lista = f.GridRichiami;
        const int riga = test::RigaCon(lista, {"Devitalizzazione"});
        ASSERT_GE(riga, 0) << test::Righe(lista).join('\n').toStdString();
        test::ScegliRiga(lista, riga);
        ASSERT_EQ(f.ChiaveGriglia(), richiamo);
        Premi(f.FrameRichiamiEdit1->ButtonEdit);
        f.FrameRichiamiEdit2->RadioStatus->findChild<QRadioButton*>("RadioStatus2")->click();
        Premi(f.FrameRichiamiEdit2->ButtonMemorizza);
        EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Consultazione);
    });
    EXPECT_EQ(stato(archivio5), "VISITA PRENOTATA");
    EXPECT_EQ(stato(archivio1), "DA SEGNALARE");

    // The first base gone: the copy opens its recalls as before.
    ASSERT_TRUE(QDir(base1).removeRecursively());
    {
        host::StatoArchivi s = host::PreparaArchiviDemo(os::baseFolder());
        ASSERT_TRUE(s.errori.isEmpty()) << s.errori.join('\n').toStdString();
    }
    apriRichiami([&](recalls::TRichiamiForm& f) {
        EXPECT_GE(test::RigaCon(f.GridRichiami, {"Devitalizzazione"}), 0)
            << test::Righe(f.GridRichiami).join('\n').toStdString();
    });
}

// A copy whose main archive, or whose dati.ini, is a link to the first base's own: the host
// leaves that store naming the first base (written through, the link would change it), and the
// state says the stored paths name the copy but for those said below, then that one, below.
TEST_F(StradaBaseCopiata, UnCollegamentoAllaPrimaBaseEDettoSottoLaRigaDeiPercorsi)
{
    const QString base1 = base.path("base1");
    ASSERT_NO_FATAL_FAILURE(PrimaBase(base1));
    // The company's dati.ini names its folder, as a practice's does.
    ASSERT_TRUE(ini::IniFile(base1 + "/DEMO/dati.ini")
                    .writeString("CONFIG", "Cartella", base1 + "/DEMO/"));
    const QString reale = QFileInfo(base1).canonicalFilePath();
    const struct
    {
        const char* file;
        const char* come;
    } collegati[] = {{"DEMO/archivio.fdb", "l'archivio"}, {"DEMO/dati.ini", "il file"}};
    for (const auto& c : collegati) {
        SCOPED_TRACE(c.file);
        const QString copia = base.path(QStringLiteral("copia_%1").arg(&c - collegati));
        ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {"-a", base1, copia}), 0);
        ASSERT_TRUE(QFile::remove(copia + "/" + c.file));
        ASSERT_TRUE(QFile::link(base1 + "/" + c.file, copia + "/" + c.file));
        int codice = -1;
        const QString stato = StatoDellaBase(copia, &codice);
        EXPECT_EQ(codice, 0) << stato.toStdString();
        const QString percorsi =
            "Percorsi: i percorsi registrati nella cartella base indicavano " + base1 +
            "/: ora indicano questa cartella base, tranne quelli " + "detti qui sotto\n";
        const QString rimasto = "Percorsi: " + QString::fromUtf8(c.come) + " " + copia + "/" +
                                c.file + " è un collegamento a " + reale + "/" + c.file +
                                ", fuori da questa cartella base: i suoi percorsi restano come "
                                "sono\n";
        EXPECT_TRUE(stato.contains(percorsi)) << stato.toStdString();
        EXPECT_TRUE(stato.contains(rimasto)) << stato.toStdString();
        EXPECT_LT(stato.indexOf(percorsi), stato.indexOf(rimasto)) << stato.toStdString();
    }
}

// A base copied inside the one it came from, whose first start stops at a setting of the second
// company that its new path makes too long for its column: the state names that store in
// Italian and does not say the paths now name the copy. Shortened, the next start brings the
// rest, and what the stopped one had already brought (the first company's setting) is kept.
TEST_F(StradaBaseCopiata, UnAvvioFermatoAMetaLoDiceERiprendeSenzaRiscrivere)
{
    const QString base1 = base.path("base1");
    ASSERT_NO_FATAL_FAILURE(PrimaBase(base1));
    int codice = -1;
    const auto imposta = [](const QString& archivio, const QString& testo) {
        db::runScript(*test::attachArchive(archivio),
                      QStringLiteral("UPDATE OR INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                                     "(9001, 'DirBasePDFFatture', '%1') MATCHING (CODICE);")
                          .arg(testo));
    };
    const auto impostato = [](const QString& archivio) {
        return test::scalar(*test::attachArchive(archivio),
                            "SELECT TESTO FROM TABX WHERE CODICE=9001");
    };
    imposta(base1 + "/DEMO/archivio.fdb", base1 + "/pdf");
    // 250 characters, 262 in the copy: the column holds 255.
    imposta(base1 + "/DEMO2/archivio.fdb", base1 + "/" + QString(249 - base1.size(), 'x'));

    // cp -a base1 base1/copia/base1
    const QString copia = base1 + "/copia/base1";
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {"-a", base1, base.path("fuori")}), 0);
    ASSERT_TRUE(QDir().mkpath(base1 + "/copia"));
    ASSERT_TRUE(QDir().rename(base.path("fuori"), copia));

    QString stato = StatoDellaBase(copia, &codice);
    EXPECT_EQ(codice, 1) << stato.toStdString();
    EXPECT_TRUE(stato.contains("Errore: i percorsi delle impostazioni dell'archivio " + copia +
                               "/DEMO2/archivio.fdb non sono stati portati tutti in questa "
                               "cartella base (indicavano " +
                               base1 + "/): Un testo è più lungo"))
        << stato.toStdString();
    EXPECT_TRUE(stato.contains("Percorsi: i percorsi registrati nella cartella base indicavano " +
                               base1 + "/: non sono stati portati tutti"))
        << stato.toStdString();
    EXPECT_FALSE(stato.contains("ora indicano")) << stato.toStdString();
    EXPECT_FALSE(stato.contains("truncation")) << stato.toStdString();
    EXPECT_EQ(impostato(copia + "/DEMO/archivio.fdb"), copia + "/pdf");

    imposta(copia + "/DEMO2/archivio.fdb", base1 + "/corto");
    stato = StatoDellaBase(copia, &codice);
    EXPECT_EQ(codice, 0) << stato.toStdString();
    EXPECT_TRUE(stato.contains("Percorsi: i percorsi registrati nella cartella base indicavano " +
                               base1 + "/: ora indicano questa cartella base\n"))
        << stato.toStdString();
    EXPECT_EQ(impostato(copia + "/DEMO/archivio.fdb"), copia + "/pdf");
    EXPECT_EQ(impostato(copia + "/DEMO2/archivio.fdb"), copia + "/corto");
    EXPECT_EQ(impostato(base1 + "/DEMO/archivio.fdb"), base1 + "/pdf");
}

} // namespace
