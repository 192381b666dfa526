// The local query tool's export on the second demo company (file-based accounting), at
// 1366x768: ROSSI MARIO's accounting page put in edit, the payment lookup's "Query" on
// PAGAMENT run, and its answer exported with "&Esporta" as a text file and as a workbook into
// a folder the user types; the files read back.

#include "core/files/soffice_convert_to.h"
#include "host/archivi_demo.h"
#include "platform/os/codepage.h"
#include "support/strada_demo.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>

namespace {

using test::Attiva;
using test::Digita;
using test::Fotografa;
using test::Premi;
using test::Trova;

using StradaQueryLocaleEsporta = test::StradaDemo;

TEST_F(StradaQueryLocaleEsporta, LaRispostaSuiPagamentiEsportataInTestoEInExcel)
{
    QString errore;
    ASSERT_TRUE(host::ScegliDitta(*stato.archivioUtentiAperto, 1, "2", &errore))
        << errore.toStdString();
    QTemporaryDir uscita;
    ASSERT_TRUE(uscita.isValid());
    const bool libreOffice = !core::PercorsoLibreOffice().isEmpty();
    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    test::SuRossi(*scheda);

    // The export dialog: the folder typed over the proposed one, the kind chosen, OK.
    const auto esporta = [&](const char* tipo, const QString& nome, const char* foto) {
        scatole.accodaPasso("QEsportaForm", [&, tipo, nome, foto](QWidget& d) {
            Attiva(d);
            EXPECT_EQ(d.windowTitle(), "Esporta - Ditta: DEMO2");
            Premi(Trova<QRadioButton>(d, tipo));
            Digita(*Trova<QLineEdit>(d, "EditDirectory"), uscita.path() + "/");
            if (!nome.isEmpty())
                Digita(*Trova<QLineEdit>(d, "EditNomeFile"), nome);
            Fotografa(d, foto);
            Premi(Trova<QPushButton>(d, "ButtonOk"));
        });
    };

    test::SceltaPagamentiDaRossi(scatole, *scheda, [&](QWidget& scelta) {
        Attiva(scelta);
        scatole.accodaPasso("NimQueryForm", [&](QWidget& q) {
            q.resize(1366, 768);
            Attiva(q);
            Premi(Trova<QPushButton>(q, "ButtonEseguiInterrogazione"));
            ASSERT_TRUE(Trova<QTableView>(q, "DBGrid2")->isVisible());
            esporta("RadioTesto", {}, "query_locale_esporta_testo");
            Premi(Trova<QPushButton>(q, "ButtonEsporta"));
            if (libreOffice) {
                esporta("RadioExcel", "PAGAMENT.XLS", "query_locale_esporta_excel");
                Premi(Trova<QPushButton>(q, "ButtonEsporta"));
            }
            Fotografa(q, "query_locale_esporta_risposta");
            Premi(Trova<QPushButton>(q, "ButtonChiudi2"));
        });
        Premi(Trova<QPushButton>(scelta, "ButtonQuery"));
        Premi(Trova<QPushButton>(scelta, "ButtonRitorna"));
    });
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }, 60000))
        << scatole.finestre().join(',').toStdString();

    QStringList fine{"EXPORT SU FILE TERMINATO !!!"};
    if (libreOffice)
        fine << "EXPORT SU FILE EXCEL TERMINATO !!!";
    EXPECT_TRUE(QString(scatole.testi().join('|')).contains(fine.join('|')))
        << scatole.testi().join('|').toStdString();

    // The text: the titles, then one line per payment, each value followed by ";".
    QFile testo(uscita.filePath("PAGAMENT.TXT"));
    ASSERT_TRUE(testo.open(QIODevice::ReadOnly));
    const QStringList righe = os::decodeWindows1252(testo.readAll()).split("\r\n");
    ASSERT_GT(righe.size(), 2);
    EXPECT_TRUE(righe.first().startsWith("Codice;")) << righe.first().toStdString();
    EXPECT_TRUE(righe.first().endsWith(";"));
    EXPECT_TRUE(righe.filter("Bonifico bancario 30 gg").size() == 1)
        << righe.join('\n').toStdString();
    if (libreOffice) {
        QFile foglio(uscita.filePath("PAGAMENT.XLS"));
        ASSERT_TRUE(foglio.open(QIODevice::ReadOnly));
        EXPECT_EQ(foglio.read(4), QByteArray("\xD0\xCF\x11\xE0"));
    }
    Chiudi(scheda, Trova<QPushButton>(*scheda, "Principale_ButtonChiudi"));
}

} // namespace
