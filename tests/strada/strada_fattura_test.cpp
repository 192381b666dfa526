// An invoice on the demo archives, reached as the clinic reaches it: ROSSI MARIO's medical
// report edited, its "&Fattura" opening the invoices as a pick list, his invoice found by its
// number and taken into the report; then "&Fattura" again and Esc on the search page: the
// invoices' list, where that invoice is previewed and printed to a PDF file, with the PDF
// archive on (as the administrator turns it on): the preview's PDF kept in the dated folder and
// recorded once, linked to the invoice. Leaving the invoices from their list or from an edit
// page picks nothing: the report keeps its invoice.

#include "documents/windows/fatture_form.h"
#include "reports/referti_form.h"
#include "support/strada_demo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using test::Digita;
using test::Fotografa;
using test::Premi;
using test::Trova;

using StradaFattura = test::StradaDemo;

// The first bytes of a PDF file, and whether it holds at least one page.
bool UnPdfConPagine(const QString& percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray b = f.readAll();
    return b.startsWith("%PDF-") && b.contains("/Type /Page");
}

TEST_F(StradaFattura, LaFatturaDalRefertoVistaStampataInPdfEArchiviata)
{
    // ROSSI MARIO's invoice of this year's first day, and his report with no invoice yet.
    const QString fattura = Principale("SELECT ID FROM FATTURE WHERE CODICECLIENTE = '0000001' "
                                       "AND NFATTURA = '00001' AND EXTRACT(YEAR FROM "
                                       "DATAFATTURA) = " +
                                       QString::number(giornoDemo.year()));
    ASSERT_FALSE(fattura.isEmpty());
    ASSERT_EQ(Principale("SELECT COALESCE(IDFATTURA, '') FROM REFERTI WHERE CODICE = 2"), "");
    // The PDF archive of invoices, turned on by the administrator on a folder of this machine.
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    const QString base = QDir::toNativeSeparators(cartella.path());
    principale->executeImmediate("UPDATE PERCORSIBASE SET PERCORSO = '" + base + "' WHERE ID = 1");
    for (const char* impostazione : {"AbilitaGenPDFFatture", "DirBasePDFFatture"})
        principale->executeImmediate(
            QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                           "(GEN_ID(CODICETABXCOUNTER, 1), '%1', '1')")
                .arg(QLatin1String(impostazione)));

    test::PilotaDialoghi scatole;
    auto chiamata = ChiamataDelHost();
    ASSERT_TRUE(chiamata);
    core::TUsoDataModuleKestrumF dm(chiamata->CellaContesto());

    // The report edited; "&Fattura" opens the invoices to pick from.
    const QString stampata = cartella.filePath("stampata.pdf");
    bool anteprima = false, stampa = false;
    {
        std::unique_ptr<reports::TRefertiForm> r(
            reports::TRefertiForm::CreaConDataModule(nullptr, &dm));
        Mostra(*r);
        auto* referti = Trova<QTableView>(*r, "GridReferti");
        const int riga = test::RigaCon(referti, {"Visita ortodontica"});
        ASSERT_GE(riga, 0) << test::Righe(referti).join('\n').toStdString();
        test::ScegliRiga(referti, riga);
        Premi(Trova<QPushButton>(*r, "FrameRefertiEdit1_1/ButtonEdit"));
        QWidget* edit = Trova<QWidget>(*r, "FrameRefertiEdit2_1");
        ASSERT_TRUE(edit && edit->isVisible()) << scatole.testi().join('|').toStdString();
        auto* idFattura = Trova<QLineEdit>(*edit, "EditIDFattura");
        bool scelta = false;
        scatole.accodaPasso("FattureForm", [&](QWidget& f) {
            f.resize(1366, 768);
            test::Attiva(f);
            QWidget* ricerche = Trova<QWidget>(f, "FrameFattureRicerche1");
            ASSERT_TRUE(ricerche && ricerche->isVisible());
            auto* cliente = Trova<QLineEdit>(*ricerche, "EditCodiceCliente");
            Digita(*cliente, "0000001", false);
            QTest::keyClick(cliente, Qt::Key_Return);
            auto* elenco = Trova<QTableView>(f, "GridFatture");
            const int suaRiga = test::RigaCon(elenco, {"00001", "70,00"});
            ASSERT_GE(suaRiga, 0) << test::Righe(elenco).join('\n').toStdString();
            test::ScegliRiga(elenco, suaRiga);
            Fotografa(f, "fattura_01_scelta_dal_referto");
            scelta = true;
            Premi(Trova<QPushButton>(*ricerche, "ButtonRitorna"));
        });
        Premi(Trova<QPushButton>(*edit, "ButtonCodiceFattura"));
        ASSERT_TRUE(scelta) << scatole.finestre().join('|').toStdString();
        EXPECT_EQ(idFattura->text(), fattura);

        // "&Fattura" again, and Esc on the search page: the invoices' list, where the invoice
        // is previewed and printed into a PDF file; the window closed from its list picks
        // nothing, and the report keeps its invoice.
        bool elenco = false;
        scatole.accodaPasso("FattureForm", [&](QWidget& f) {
            f.resize(1366, 768);
            test::Attiva(f);
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &f,
                            Qt::Key_Escape);
            QWidget* vista = Trova<QWidget>(f, "FrameFattureEdit1_1");
            ASSERT_TRUE(vista && vista->isVisible()) << "Esc leaves the search page";
            auto* griglia = Trova<QTableView>(f, "GridFatture");
            const int suaRiga = test::RigaCon(griglia, {"00001", "ROSSI MARIO", "70,00"});
            ASSERT_GE(suaRiga, 0) << test::Righe(griglia).join('\n').toStdString();
            test::ScegliRiga(griglia, suaRiga);
            ASSERT_EQ(Trova<QLineEdit>(*vista, "EditID")->text(), fattura);
            Fotografa(f, "fattura_02_elenco_dal_referto");
            scatole.accodaPasso("StFattureForm", [&](QWidget& s) {
                Fotografa(s, "fattura_03_finestra_di_stampa");
                test::GuardaAnteprima(scatole, anteprima, "fattura_04_anteprima");
                Premi(Trova<QPushButton>(s, "ButtonAnteprima"));
                // Printed through the print dialog, the user choosing a PDF file as the
                // printer.
                test::StampaInPdf(scatole, stampata, &stampa);
                Premi(Trova<QPushButton>(s, "ButtonStampaMultiOpz"));
                Premi(Trova<QPushButton>(s, "ButtonChiudi"));
            });
            Premi(Trova<QPushButton>(*vista, "ButtonVisualizza"));
            elenco = true;
            Premi(Trova<QPushButton>(*vista, "ButtonChiudi"));
        });
        Premi(Trova<QPushButton>(*edit, "ButtonCodiceFattura"));
        ASSERT_TRUE(elenco) << scatole.finestre().join('|').toStdString();
        EXPECT_EQ(scatole.passiRimasti(), 0) << scatole.finestre().join('|').toStdString();
        EXPECT_EQ(idFattura->text(), fattura);

        // Through Esc again into an invoice's edit page, left with Esc: the window closes
        // and the report still has its invoice.
        bool modifica = false;
        scatole.accodaPasso("FattureForm", [&](QWidget& f) {
            f.resize(1366, 768);
            test::Attiva(f);
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &f,
                            Qt::Key_Escape);
            auto* griglia = Trova<QTableView>(f, "GridFatture");
            test::ScegliRiga(griglia, test::RigaCon(griglia, {"00001", "ROSSI MARIO"}));
            Premi(Trova<QPushButton>(f, "FrameFattureEdit1_1/ButtonEdit"));
            QWidget* pagina = Trova<QWidget>(f, "FrameFattureEdit2_1");
            ASSERT_TRUE(pagina && pagina->isVisible()) << scatole.testi().join('|').toStdString();
            modifica = true;
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &f,
                            Qt::Key_Escape);
        });
        Premi(Trova<QPushButton>(*edit, "ButtonCodiceFattura"));
        ASSERT_TRUE(modifica) << scatole.finestre().join('|').toStdString();
        EXPECT_EQ(idFattura->text(), fattura);
        Premi(Trova<QPushButton>(*edit, "ButtonMemorizza"));
        EXPECT_EQ(Principale("SELECT IDFATTURA FROM REFERTI WHERE CODICE = 2"), fattura)
            << scatole.testi().join('|').toStdString();
        r->close();
    }
    EXPECT_TRUE(anteprima);
    EXPECT_TRUE(stampa);
    EXPECT_TRUE(UnPdfConPagine(stampata));

    // The preview's PDF under the invoice's date, recorded once and linked to the invoice.
    const QDate data = QDate::fromString(
        Principale("SELECT CAST(DATAFATTURA AS VARCHAR(10)) FROM FATTURE WHERE ID = " + fattura),
        Qt::ISODate);
    const QString archiviato =
        cartella.filePath(data.toString(QStringLiteral("yyyy/MM/dd")) + "/00001.pdf");
    EXPECT_TRUE(UnPdfConPagine(archiviato)) << archiviato.toStdString();
    EXPECT_EQ(Principale("SELECT COUNT(*) FROM DOCESTERNI D JOIN DOCESTERNICOLL C ON "
                         "C.IDDOCESTERNO = D.ID WHERE C.TIPOCOLLEGAMENTO = 'Fatture' AND "
                         "C.RIFCOLLEGAMENTO = '" +
                         fattura + "' AND D.NOMEFILE = '00001.pdf' AND D.TIPO = 2"),
              "1");
    EXPECT_TRUE(scatole.testi().isEmpty()) << scatole.testi().join('|').toStdString();
}

} // namespace
