// The dental chart of a document and the recommended services on the demo archives, at
// 1366x768: BIANCHI ANNA's quote in the basic mode on its page "Grafica" (a service chosen in the
// picker, a double click on a tooth adds the line, drawn and listed); then ROSSI MARIO's invoice's
// print, which offers the services his doctors recommended, matched and confirmed before the
// print.

#include "core/ui/mappa_denti.h"
#include "documents/windows/fatture_form.h"
#include "support/strada.h"
#include "support/strada_demo.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using test::Fotografa;
using test::Premi;
using test::Trova;

using StradaGraficaDocumenti = test::StradaDemo;

// A point of the chart picture over `dente`.
QPoint SulDente(QWidget& immagine, const QString& dente)
{
    const int w = immagine.width(), h = immagine.height();
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2)
            if (core::DenteInPunto(w, h, x, y) == dente)
                return {x + 1, y + 1};
    return {};
}

TEST_F(StradaGraficaDocumenti, UnDenteDelPreventivoPrendeLaPrestazioneScelta)
{
    const QString preventivo =
        Principale("SELECT FIRST 1 ID FROM PREFATT WHERE CODICECLIENTE='0000002' AND "
                   "TIPOFATT='STD UNO' ORDER BY ID DESC");
    ASSERT_FALSE(preventivo.isEmpty());
    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    ASSERT_TRUE(test::ScegliPaziente(*scheda, "BIANCHI", "BIANCHI ANNA"));
    test::Pausa(300);

    QString scelta;
    QStringList denti;
    bool percorsa = false;
    scatole.accodaPasso("FattureForm", [&](QWidget& f) {
        f.resize(1366, 768);
        test::Attiva(f);
        auto* griglia = Trova<QTableView>(f, "GridFatture");
        ASSERT_GE(test::RigaCon(griglia, {preventivo}), 0);
        test::ScegliRiga(griglia, test::RigaCon(griglia, {preventivo}));
        Premi(Trova<QPushButton>(f, "FrameFattureEdit1_1/ButtonMappaDentale"));
        QWidget* pagina = Trova<QWidget>(f, "FrameFattureGrafica1");
        ASSERT_TRUE(pagina && pagina->isVisible());
        EXPECT_TRUE(Trova<QLabel>(*pagina, "LabelSolaLettura")->text().isEmpty());
        test::Pausa(200);
        Fotografa(f, "grafica_01_mappa");

        // The service chosen in the picker: the first of the professional's list.
        scatole.accodaPasso("RPrestazForm", [&](QWidget& p) {
            test::Pausa(300);
            Fotografa(p, "grafica_02_prestazioni");
            Premi(Trova<QPushButton>(p, "ButtonRitorna"));
        });
        Premi(Trova<QPushButton>(*pagina, "ButtonAssegnaPrest"));
        scelta = Trova<QLineEdit>(*pagina, "EditCodPrest")->text();
        ASSERT_FALSE(scelta.isEmpty());
        test::Pausa(300); // its description

        // A click on tooth 36 selects it, a double click adds the line once confirmed.
        QWidget* immagine = Trova<QWidget>(*pagina, "ImageGrafica");
        const QPoint p = SulDente(*immagine, QStringLiteral("36"));
        QTest::mouseClick(immagine, Qt::LeftButton, {}, p);
        scatole.accodaRisposta(QMessageBox::Yes);
        QTest::mouseDClick(immagine, Qt::LeftButton, {}, p);
        test::Pausa(200);
        Fotografa(f, "grafica_03_dente");
        auto* riepilogo = Trova<QListWidget>(*pagina, "ListRiepDenti");
        for (int i = 0; i < riepilogo->count(); ++i)
            denti << riepilogo->item(i)->text();
        percorsa = true;
        Premi(Trova<QPushButton>(*pagina, "ButtonMain"));
        Premi(Trova<QPushButton>(f, "FrameFattureEdit1_1/ButtonChiudi"));
    });
    Premi(Trova<QPushButton>(*scheda, "Principale_ButtonPreventivi"));
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }))
        << scatole.finestre().join('|').toStdString();
    EXPECT_TRUE(percorsa) << scatole.testi().join('|').toStdString();
    EXPECT_TRUE(
        scatole.testi().contains("Assegnare la prestazione \"" + scelta + "\" sul dente 36 ?"))
        << scatole.testi().join('|').toStdString();
    EXPECT_EQ(Principale("SELECT COUNT(*) FROM PRERIGH WHERE IDFATTURA=" + preventivo +
                         " AND DENTE='36' AND CODICEPRESTAZIONE='" + scelta + "'"),
              "1");
    // A standard service is drawn and listed on its tooth.
    if (Principale("SELECT COUNT(*) FROM PRESTSTD WHERE CODICEPRESTAZIONE='" + scelta + "'") ==
        "1") {
        EXPECT_TRUE(denti.contains("36|" + scelta)) << denti.join('|').toStdString();
    }
    EXPECT_EQ(Principale("SELECT CAST(TOTALEIMPORTI*100 AS INTEGER) FROM PREFATT WHERE ID=" +
                         preventivo),
              Principale("SELECT CAST(SUM(IMPORTO)*100 AS INTEGER) FROM PRERIGH WHERE IDFATTURA=" +
                         preventivo));
}

TEST_F(StradaGraficaDocumenti, LaStampaDellaFatturaOffreLePrestazioniConsigliate)
{
    // ROSSI's invoice 00003 of this year is split between VERDI (OTT) and NERI (VIS), the two
    // services his doctors recommended.
    const QString aperte = "SELECT COUNT(*) FROM PRESTAZCONSIGLIATE WHERE "
                           "CODICEPAZIENTE='0000001' AND NUMERORIFESECUZIONE IS NULL";
    ASSERT_EQ(Principale(aperte), "2");
    auto chiamata = ChiamataDelHost();
    ASSERT_TRUE(chiamata);
    std::unique_ptr<documents::TFattureForm> f(
        documents::TFattureForm::CreaConSessione(nullptr, 0, chiamata->CellaContesto()));
    Mostra(*f);
    auto* griglia = Trova<QTableView>(*f, "GridFatture");
    ASSERT_TRUE(test::PilotaDialoghi::Attendi([&] {
        return test::RigaCon(griglia, {"00003", "0000001"}) >= 0;
    })) << test::Righe(griglia).join('\n').toStdString();
    test::ScegliRiga(griglia, test::RigaCon(griglia, {"00003", "0000001"}));

    test::PilotaDialoghi scatole;
    QStringList associazioni;
    scatole.accodaPasso("AssPrestazConsForm", [&](QWidget& w) {
        w.resize(1100, 640);
        test::Attiva(w);
        test::Pausa(200);
        Fotografa(w, "grafica_04_consigliate");
        associazioni = test::Righe(Trova<QTableView>(w, "GridAssociazioni"));
        Premi(Trova<QPushButton>(w, "ButtonConferma"));
    });
    // The print itself is not this road's: the windows after the offer are closed.
    scatole.perOgniAltra([](QWidget& w) { Fotografa(w, "grafica_05_" + w.objectName()); });
    Premi(Trova<QPushButton>(*f, "FrameFattureEdit1_1/ButtonStampa"));
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }))
        << scatole.finestre().join('|').toStdString() << scatole.testi().join('|').toStdString();
    EXPECT_EQ(associazioni.size(), 2) << associazioni.join('\n').toStdString();
    EXPECT_EQ(Principale(aperte), "0");
    EXPECT_EQ(Principale("SELECT LIST(CODICEPRESTAZESECUZIONE || ':' || CODICEMEDICOESECUZIONE "
                         "|| ':' || NUMERORIFESECUZIONE, '|') FROM (SELECT * FROM "
                         "PRESTAZCONSIGLIATE WHERE CODICEPAZIENTE='0000001' AND "
                         "NUMERORIFESECUZIONE='00003' AND DATARIFESECUZIONE=" +
                         test::InSql(giornoDemo) + " ORDER BY ID)"),
              "OTT:A01:00003|VIS:A02:00003")
        << scatole.testi().join('|').toStdString();
}

} // namespace
