// A quote split among professionals on the demo archives: ROSSI MARIO's split quote opened
// from the services card, its body emptied with "Azzera tutto", the demo's template
// "Otturazione e visita ortodontica" applied with "Aggiungi Timbro", and the internal documents
// per professional listed in the documents window and shown by "Ripartizioni".

#include "support/pdf.h"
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

// README's fourth step on fresh demo archives, as typed there: a new quote of ROSSI MARIO with
// doctor 1's filling, the plan's length and check-ups, then "Aggiungi Timbro". Template 1 gives
// the filling to the same doctor again and is refused, naming the pair, with nothing written;
// template 2, the visit shared between the two professionals, is verified, returned and splits
// the quote between them. "Visualizza" prints the quote, a PDF file as the printer, with the
// stamps of both professionals on the paper.
TEST_F(StradaTimbri, UnNuovoPreventivoPrendeIlModelloCondiviso)
{
    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    test::SuRossi(*scheda);
    ASSERT_FALSE(HasFailure());

    const auto scegli = [&](const QString& titolo) {
        scatole.accodaPasso("TimbMulForm", [titolo](QWidget& w) {
            test::Attiva(w);
            auto* modelli = Trova<QTableView>(w, "GridTimbMul");
            const int r = test::RigaCon(modelli, {titolo});
            ASSERT_GE(r, 0) << test::Righe(modelli).join('\n').toStdString();
            test::ScegliRiga(modelli, r);
            Premi(Trova<QPushButton>(w, "FrameTimbMulEdit1_1/ButtonRitorna"));
        });
    };
    QString id;
    QStringList rifiuto, avvisi, righe;
    bool percorsa = false, anteprima = false;
    const QString carta = base.path("preventivo.pdf");
    scatole.accodaPasso("FattureForm", [&](QWidget& f) {
        f.resize(1366, 768);
        test::Attiva(f);
        // The new quote: the patient already in it, doctor and service typed, the service's
        // text and the doctor's stamp taken.
        Premi(Trova<QPushButton>(f, "FrameFattureEdit1_1/ButtonNuovo"));
        QWidget* e = Trova<QWidget>(f, "FrameFattureEdit2_1");
        ASSERT_TRUE(e && e->isVisible());
        id = Trova<QLineEdit>(*e, "EditID")->text();
        Digita(*Trova<QLineEdit>(*e, "EditCodiceProfessionista"), "1");
        Digita(*Trova<QLineEdit>(*e, "EditCodicePrestazione"), "OTT");
        Digita(*Trova<QLineEdit>(*e, "EditDurataPiano"), "12");
        Digita(*Trova<QLineEdit>(*e, "EditPeriodControlli"), "6");
        scatole.accodaRisposta(QMessageBox::Yes);
        Premi(Trova<QPushButton>(*e, "ButtonMemorizza"));
        ASSERT_FALSE(e->isVisible()) << scatole.testi().join('|').toStdString();
        avvisi = scatole.testi();

        Premi(Trova<QPushButton>(f, "FrameFattureEdit1_1/ButtonTesto"));
        QWidget* pagina = Trova<QWidget>(f, "PaginaTesto");
        ASSERT_TRUE(pagina && pagina->isVisible());
        QWidget* barra = Trova<QWidget>(*pagina, "FrameFattureTestoButton1");
        const int prima = scatole.testi().size();
        scegli("Otturazione e visita ortodontica");
        Premi(Trova<QPushButton>(*barra, "ButtonTimbro"));
        rifiuto = scatole.testi().mid(prima);
        scegli("Visita condivisa");
        Premi(Trova<QPushButton>(*barra, "ButtonTimbro"));
        Fotografa(f, "timbri_05_nuovo_preventivo");
        righe = test::Righe(Trova<QTableView>(*pagina, "GridTesto"));
        Premi(Trova<QPushButton>(*barra, "ButtonChiudi"));

        // The quote seen in its preview, then on paper: "Stampa Multiop." into a PDF file.
        scatole.accodaPasso("StFattureForm", [&](QWidget& s) {
            test::GuardaAnteprima(scatole, anteprima, "timbri_06_anteprima_nuovo_preventivo");
            Premi(Trova<QPushButton>(s, "ButtonAnteprima"));
            test::StampaInPdf(scatole, carta);
            Premi(Trova<QPushButton>(s, "ButtonStampaMultiOpz"));
            Premi(Trova<QPushButton>(s, "ButtonChiudi"));
        });
        Premi(Trova<QPushButton>(f, "FrameFattureEdit1_1/ButtonVisualizza"));
        percorsa = true;
        Premi(Trova<QPushButton>(f, "FrameFattureEdit1_1/ButtonChiudi"));
    });
    Premi(Trova<QPushButton>(*scheda, "Principale_ButtonPreventivi"));
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }))
        << scatole.finestre().join('|').toStdString();
    ASSERT_TRUE(percorsa) << scatole.testi().join('|').toStdString();

    // Saving the header asked only about the service's text and stamp.
    EXPECT_EQ(avvisi, QStringList{"Generare nel testo la descrizione della prestazione e il "
                                  "timbro?"});
    ASSERT_EQ(rifiuto.size(), 1) << rifiuto.join('|').toStdString();
    EXPECT_TRUE(rifiuto[0].contains("Il professionista 0001 VERDI GIULIA ha la prestazione OTT "
                                    "sia nella ripartizione del documento sia nel timbro"))
        << rifiuto[0].toStdString();
    // The second template took and the quote was printed, with no further box.
    EXPECT_EQ(scatole.testi().size(), avvisi.size() + rifiuto.size())
        << scatole.testi().join('|').toStdString();
    EXPECT_GE(test::RigaCon(Trova<QTableView>(*scheda, "Principale_Clienti_Grid"), {"ROSSI"}), 0);
    EXPECT_EQ(Principale("SELECT TIPOFATT||'/'||CAST(TOTALEIMPORTI*100 AS INTEGER) FROM PREFATT "
                         "WHERE ID=" +
                         id),
              "STD MOLTI/15000");
    EXPECT_EQ(Principale("SELECT LIST(CODICEPROFESSIONISTA||':'||CAST(TOTALEIMPORTI*100 AS "
                         "INTEGER), ' ') FROM (SELECT I.* FROM PREFATT I JOIN PREFATT P ON "
                         "I.DATAFATTURA=P.DATAFATTURA AND I.NFATTURA STARTING WITH P.NFATTURA || "
                         "'INT' WHERE P.ID=" +
                         id + " ORDER BY I.ID)"),
              "0001:9000 0001:3000 0002:3000")
        << righe.join('\n').toStdString();
    // The visit's line and the stamps opened by the shared services' heading.
    EXPECT_EQ(righe.filter("|VIS|").size(), 1) << righe.join('\n').toStdString();
    EXPECT_EQ(righe.filter("Prestazioni effettuate da:").size(), 1)
        << righe.join('\n').toStdString();
    EXPECT_EQ(
        Principale("SELECT DURATAPIANO || '/' || PERIODCONTROLLI FROM PREFATT WHERE ID=" + id),
        "12/6");
    EXPECT_TRUE(anteprima);
    // Both professionals' stamps on the printed quote.
    const QString stampato = test::paginePdf(carta).join('\n');
    for (const char* nome : {"VERDI GIULIA", "NERI PAOLO"})
        EXPECT_TRUE(stampato.contains(nome)) << nome << "\n" << stampato.toStdString();
}

} // namespace
