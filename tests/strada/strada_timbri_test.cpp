// A quote split among professionals on the demo archives: ROSSI MARIO's split quote opened
// from the services card, its body emptied with "Azzera tutto", the demo's template
// "Otturazione e visita ortodontica" applied with "Aggiungi Timbro", and the internal documents
// per professional listed in the documents window and shown by "Ripartizioni".

#include "support/strada.h"
#include "support/strada_demo.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>

namespace {

using test::Digita;
using test::Fotografa;
using test::Premi;
using test::Trova;

using StradaTimbri = test::StradaDemo;

TEST_F(StradaTimbri, TimbroMultiploERipartizioniDiUnPreventivo)
{
    const QString preventivo = Principale(
        "SELECT ID FROM PREFATT WHERE CODICECLIENTE='0000001' AND TIPOFATT='STD MOLTI'");
    ASSERT_FALSE(preventivo.isEmpty());
    const QString numero = Principale("SELECT NFATTURA FROM PREFATT WHERE ID=" + preventivo);

    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    ASSERT_TRUE(test::ScegliPaziente(*scheda, "ROSSI", "ROSSI MARIO"));
    test::Pausa(300);

    bool percorsa = false;
    QStringList interne, ripartizione;
    scatole.accodaPasso("FattureForm", [&](QWidget& f) {
        f.resize(1366, 768);
        test::Attiva(f);
        auto* lista = Trova<QTableView>(f, "GridFatture");
        ASSERT_NE(lista, nullptr);
        const int riga = test::RigaCon(lista, {numero + "|"});
        ASSERT_GE(riga, 0) << test::Righe(lista).join('\n').toStdString();
        test::ScegliRiga(lista, riga);
        Premi(Trova<QPushButton>(f, "FrameFattureEdit1_1/ButtonTesto"));
        QWidget* pagina = Trova<QWidget>(f, "PaginaTesto");
        ASSERT_TRUE(pagina && pagina->isVisible());
        QWidget* barra = Trova<QWidget>(*pagina, "FrameFattureTestoButton1");

        // The body emptied, its internal documents with it.
        scatole.accodaRisposta(QMessageBox::Yes);
        Premi(Trova<QPushButton>(*barra, "ButtonAzzera"));

        // The demo's template picked in its window and returned.
        scatole.accodaPasso("TimbMulForm", [](QWidget& w) {
            w.resize(1366, 768);
            test::Attiva(w);
            auto* modelli = Trova<QTableView>(w, "GridTimbMul");
            ASSERT_NE(modelli, nullptr);
            const int r = test::RigaCon(modelli, {"Otturazione e visita ortodontica"});
            ASSERT_GE(r, 0) << test::Righe(modelli).join('\n').toStdString();
            test::ScegliRiga(modelli, r);
            test::Pausa(500);
            Fotografa(w, "timbri_01_modelli");
            Premi(Trova<QPushButton>(w, "FrameTimbMulEdit1_1/ButtonVerifica"));
            Premi(Trova<QPushButton>(w, "FrameTimbMulEdit1_1/ButtonRitorna"));
        });
        Premi(Trova<QPushButton>(*barra, "ButtonTimbro"));
        Fotografa(f, "timbri_02_testo");
        Premi(Trova<QPushButton>(*barra, "ButtonChiudi"));
        test::Pausa(300);

        // The list shows the internal documents of each professional.
        for (const QString& r : test::Righe(lista))
            if (r.contains(numero + "INT"))
                interne << r;
        ASSERT_GE(test::RigaCon(lista, {numero + "|"}), 0);
        test::ScegliRiga(lista, test::RigaCon(lista, {numero + "|"}));
        scatole.accodaPasso("ProfRipForm", [&](QWidget& w) {
            test::Attiva(w);
            test::Pausa(300);
            ripartizione = test::Righe(Trova<QTableView>(w, "GridProfRip"));
            Fotografa(w, "timbri_03_ripartizione");
            Premi(Trova<QPushButton>(w, "ButtonCancel"));
        });
        Premi(Trova<QPushButton>(f, "FrameFattureEdit1_1/ButtonRipartizioni"));
        Fotografa(f, "timbri_04_interne");
        percorsa = true;
        Premi(Trova<QPushButton>(f, "FrameFattureEdit1_1/ButtonChiudi"));
    });
    Premi(Trova<QPushButton>(*scheda, "Principale_ButtonPreventivi"));
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }))
        << scatole.finestre().join('|').toStdString();
    EXPECT_TRUE(percorsa) << scatole.testi().join('|').toStdString();

    EXPECT_EQ(interne.size(), 2) << interne.join('\n').toStdString();
    ASSERT_EQ(ripartizione.size(), 2) << ripartizione.join('\n').toStdString();
    EXPECT_TRUE(ripartizione[0].contains("0001") && ripartizione[0].contains("90,00"))
        << ripartizione[0].toStdString();
    EXPECT_TRUE(ripartizione[1].contains("0002") && ripartizione[1].contains("60,00"))
        << ripartizione[1].toStdString();
    // The internal documents add up to the quote.
    EXPECT_EQ(Principale("SELECT CAST(SUM(TOTALEIMPORTI)*100 AS INTEGER) FROM PREFATT WHERE "
                         "NFATTURA STARTING WITH '" +
                         numero + "INT' AND CODICECLIENTE='0000001'"),
              Principale("SELECT CAST(TOTALEIMPORTI*100 AS INTEGER) FROM PREFATT WHERE ID=" +
                         preventivo));
    EXPECT_EQ(Principale("SELECT TIPOFATT FROM PREFATT WHERE ID=" + preventivo), "STD MOLTI");
}

} // namespace
