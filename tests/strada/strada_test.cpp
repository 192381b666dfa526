// The user's road on the demo archives, as `make run` leaves them: the windows opened through
// the library's entries as the host opens them, worked with keys and mouse on a screen of
// 1366x768, each step checked on what the user sees and on what the archives hold. A picture
// of every window the road opens goes to the tests' output folder (strada/).

#include "api/velmo_api.h"
#include "host/archivi_demo.h"
#include "platform/os/library.h"
#include "platform/os/paths.h"
#include "support/archivi.h"
#include "support/entro_il_limite.h"
#include "support/installazione_demo.h"
#include "support/pilota_dialoghi.h"
#include "support/strada.h"
#include "support/strada_demo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QLockFile>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace {

using test::Attiva;
using test::Centesimi;
using test::Digita;
using test::Fotografa;
using test::Premi;
using test::ScegliScheda;
using test::Soldi;
using test::SuRossi;
using test::Trova;

using Strada = test::StradaDemo;

} // namespace

// The road of a typical request: the card opened by the host, a patient picked, a performed
// service added with its doctor and code and then a further visit of it, seen in its cycle,
// on the chart and in the totals; an instalment of the cycle, its fee note written into the
// accounting archive and opened in the documents library, then found in the holder's list of
// fee notes; the card closed by the user.
TEST_F(Strada, UnaPrestazioneEseguitaLaSuaRataLaParcellaELElenco)
{
    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    Fotografa(*scheda, "01_scheda_prestazioni");
    SuRossi(*scheda);
    ASSERT_FALSE(HasFailure());
    auto* grafica = Trova<QLabel>(*scheda, "Principale_Grafica_Image");
    const QImage graficaPrima = grafica->pixmap().toImage();
    auto* eseguito = Trova<QLineEdit>(*scheda, "Principale_EditTotaleEseguito");
    const qint64 eseguitoPrima = Centesimi(eseguito->text());
    EXPECT_GT(eseguitoPrima, 0) << eseguito->text().toStdString();

    // A filling on tooth 26 by doctor 1, performed today.
    Premi(Trova<QPushButton>(*scheda, "Principale_Eseguito_FrameEdit1/ButtonNuovo"));
    QWidget* voce = Trova<QWidget>(*scheda, "Principale_Eseguito_FrameEdit2");
    ASSERT_TRUE(voce && voce->isVisible());
    auto* dottore = Trova<QLineEdit>(*voce, "EditDottore");
    Digita(*dottore, "1");
    EXPECT_EQ(dottore->text(), "0001");
    auto* nomeDottore = Trova<QLabel>(*voce, "LabelDottore");
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return !nomeDottore->text().isEmpty(); }));
    EXPECT_EQ(nomeDottore->text(), "VERDI GIULIA");
    Digita(*Trova<QLineEdit>(*voce, "EditCodice"), "ott");
    EXPECT_EQ(Trova<QLineEdit>(*voce, "EditCodice")->text(), "OTT");
    EXPECT_EQ(Trova<QLineEdit>(*voce, "EditNomePrestazione")->text(), "Otturazione");
    EXPECT_EQ(Trova<QLineEdit>(*voce, "EditPrezzo")->text(), "90,00");
    EXPECT_EQ(Trova<QLineEdit>(*voce, "EditQta")->text(), "1");
    Digita(*Trova<QLineEdit>(*voce, "EditDente"), "26");
    Digita(*Trova<QLineEdit>(*voce, "EditData"), test::Digitato(giornoDemo));
    EXPECT_EQ(Trova<QLineEdit>(*voce, "EditData")->text(), test::Mostrato(giornoDemo));
    EXPECT_EQ(Trova<QLineEdit>(*voce, "EditCicloCura")->text(), "2");
    Fotografa(*scheda, "02_scheda_nuova_prestazione");
    Premi(Trova<QPushButton>(*voce, "ButtonMemorizza"));
    EXPECT_EQ(scatole.testi(), QStringList{});
    const QString id = Principale("SELECT MAX(ID) FROM G_ESEGUITO WHERE CODICEPAZIENTE='0000001' "
                                  "AND CODICEPRESTAZIONE='OTT' AND DENTE='26'");
    ASSERT_FALSE(id.isEmpty()) << "the service was not saved";
    // ROSSI's cycle 2 still has services to do: the filling joins it, at the price list's price.
    EXPECT_EQ(Principale("SELECT CODICEDOTTORE||'/'||CICLODICURA||'/'||PREZZOPRESTAZIONE||'/'||"
                         "QUANTITA||'/'||NRSEDUTA||'/'||(DATAPRESTAZIONE-" +
                         test::InSql(giornoDemo) + ") FROM G_ESEGUITO WHERE ID=" + id),
              "0001/2/90.00/1.00/1/0");
    auto* servizi = Trova<QTableView>(*scheda, "Principale_Eseguito_Grid");
    EXPECT_GE(test::RigaCon(servizi, {"OTT", "Otturazione", "26"}), 0)
        << test::Righe(servizi).join('\n').toStdString();
    EXPECT_EQ(Centesimi(eseguito->text()), eseguitoPrima + 9000) << eseguito->text().toStdString();
    EXPECT_NE(grafica->pixmap().toImage(), graficaPrima) << "the chart did not change";

    // A further visit of the filling: a copy at price 0 with the next visit number.
    Premi(Trova<QPushButton>(*scheda, "Principale_Eseguito_FrameEdit1/ButtonNuovaSeduta"));
    ASSERT_TRUE(voce->isVisible());
    EXPECT_EQ(Trova<QLineEdit>(*voce, "EditCodice")->text(), "OTT");
    EXPECT_EQ(Trova<QLineEdit>(*voce, "EditDottore")->text(), "0001");
    Digita(*Trova<QLineEdit>(*voce, "EditData"), test::Digitato(giornoDemo));
    Premi(Trova<QPushButton>(*voce, "ButtonMemorizza"));
    EXPECT_EQ(scatole.testi(), QStringList{});
    EXPECT_EQ(Principale("SELECT IDMADRE||'/'||NRSEDUTA||'/'||PREZZOPRESTAZIONE||'/'||"
                         "CODICEDOTTORE||'/'||CICLODICURA FROM G_ESEGUITO WHERE CODICEPAZIENTE="
                         "'0000001' AND CODICEPRESTAZIONE='OTT' AND NRSEDUTA=2 AND IDMADRE=" +
                         id),
              id + "/2/0.00/0001/2");
    EXPECT_EQ(Centesimi(eseguito->text()), eseguitoPrima + 9000);

    // The cycles: cycle 2 now holds the filling.
    const qint64 ciclo2 =
        Centesimi(Principale("SELECT SUM(PREZZOPRESTAZIONE*QUANTITA) FROM G_ESEGUITO WHERE "
                             "CODICEPAZIENTE='0000001' AND CICLODICURA=2 AND DATAPRESTAZIONE IS "
                             "NOT NULL")
                      .replace('.', ','));
    scatole.accodaPasso("VisCicliForm", [&](QWidget& w) {
        Attiva(w);
        Fotografa(w, "03_cicli_di_cura");
        auto* cicli = Trova<QTableView>(w, "GridCicli");
        EXPECT_EQ(test::RigaCon(cicli, {"2", Soldi(ciclo2)}), 0)
            << Soldi(ciclo2).toStdString() << "\n"
            << test::Righe(cicli).join('\n').toStdString();
        Premi(Trova<QPushButton>(w, "ButtonChiudi"));
    });
    Premi(Trova<QPushButton>(*scheda, "Principale_ButtonCicliCura"));
    EXPECT_EQ(scatole.passiRimasti(), 0);
    // A service of the demo still to do, performed today: Edit on its row, the date, saved.
    const int estrazione = test::RigaCon(servizi, {"EST", "Estrazione"});
    ASSERT_GE(estrazione, 0) << test::Righe(servizi).join('\n').toStdString();
    test::ScegliRiga(servizi, estrazione);
    Premi(Trova<QPushButton>(*scheda, "Principale_Eseguito_FrameEdit1/ButtonEdit"));
    ASSERT_TRUE(voce->isVisible());
    EXPECT_EQ(Trova<QLineEdit>(*voce, "EditCodice")->text(), "EST");
    Digita(*Trova<QLineEdit>(*voce, "EditData"), test::Digitato(giornoDemo));
    Premi(Trova<QPushButton>(*voce, "ButtonMemorizza"));
    EXPECT_EQ(scatole.testi(), QStringList{});
    EXPECT_EQ(Principale("SELECT (DATAPRESTAZIONE-" + test::InSql(giornoDemo) +
                         ")||'/'||CODICEDOTTORE FROM "
                         "G_ESEGUITO WHERE CODICEPAZIENTE='0000001' AND CODICEPRESTAZIONE='EST'"),
              "0/0001");
    EXPECT_EQ(Centesimi(eseguito->text()), eseguitoPrima + 9000 + 12000);

    ScegliScheda(Trova<QTabBar>(*scheda, "TabSetGestPres"), 3);
    Fotografa(*scheda, "04_scheda_grafica");
    ScegliScheda(Trova<QTabBar>(*scheda, "TabSetGestPres"), 0);

    // An instalment of the cycle, paid today, and its fee note.
    const QDate primaDellaRata = QDate::currentDate();
    ScegliScheda(Trova<QTabBar>(*scheda, "TabSetGestPres"), 2);
    EXPECT_EQ(Trova<QLineEdit>(*scheda, "Rate_EditCodice")->text(), "0000001");
    Premi(Trova<QPushButton>(*scheda, "Rate_FrameEdit1/ButtonNuovo"));
    QWidget* rata = Trova<QWidget>(*scheda, "Rate_FrameEdit2");
    ASSERT_TRUE(rata && rata->isVisible());
    EXPECT_EQ(Trova<QLineEdit>(*rata, "EditCicloDiCura")->text(), "2");
    Digita(*Trova<QLineEdit>(*rata, "EditPianoPagamento"), "90");
    Digita(*Trova<QLineEdit>(*rata, "EditPagato"), "90");
    Digita(*Trova<QLineEdit>(*rata, "EditPagamento"), "1");
    auto* pagamento = Trova<QLineEdit>(*rata, "EditDescrizionePagamento");
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return !pagamento->text().isEmpty(); }))
        << "the payment's description did not show";
    // "Motivo rata" proposes the reason the cycle calls for: a first payment is an advance.
    Premi(Trova<QPushButton>(*rata, "ButtonMovitoRata"));
    EXPECT_EQ(Trova<QComboBox>(*rata, "ComboMotivoRata")->currentText(), "ACCONTO");
    auto* consenso = Trova<QRadioButton>(*rata, "RadioAcconsento");
    QTest::mouseClick(consenso, Qt::LeftButton, Qt::NoModifier, QPoint(6, consenso->height() / 2));
    EXPECT_TRUE(consenso->isChecked());
    Fotografa(*scheda, "05_scheda_nuova_rata");
    Premi(Trova<QPushButton>(*rata, "ButtonMemorizza"));
    EXPECT_EQ(scatole.testi(), QStringList{});
    const QString idRata = Principale("SELECT MAX(ID) FROM G_RATE WHERE CODICECLIENTE='0000001'");
    EXPECT_EQ(Principale("SELECT CICLODICURA||'/'||PAGATO||'/'||MOTIVORATA||'/'||"
                         "CONSENSOTESSERA FROM G_RATE WHERE DATARATA " +
                         test::DaAdOggi(primaDellaRata) + " AND ID=" + idRata),
              "2/90.00/ACCONTO/Acconsento");
    auto* rate = Trova<QTableView>(*scheda, "Rate_Grid");

    const int fattureprima = Contabilita("SELECT COUNT(*) FROM FATTURE").toInt();
    scatole.accodaPasso("FatturaForm", [&](QWidget& w) {
        Fotografa(w, "06_parcella");
        Premi(Trova<QPushButton>(w, "ButtonChiudi"));
    });
    Premi(Trova<QPushButton>(*scheda, "Rate_FrameEdit1/ButtonEditaParcella"));
    EXPECT_EQ(scatole.passiRimasti(), 0) << "the fee note did not open in the documents library: "
                                         << scatole.testi().join('\n').toStdString() << " | "
                                         << scatole.finestre().join(' ').toStdString();
    EXPECT_EQ(Contabilita("SELECT COUNT(*) FROM FATTURE").toInt(), fattureprima + 1);
    const QString numero = Principale("SELECT NUMEROPARCELLA FROM G_RATE WHERE ID=" + idRata);
    const QString interno =
        Principale("SELECT CODICEINTERNOPARCELLA FROM G_RATE WHERE ID=" + idRata);
    ASSERT_FALSE(numero.isEmpty());
    EXPECT_EQ(Contabilita("SELECT NDOCUMENTO||'/'||CODICECLIENTE FROM FATTURE WHERE "
                          "DATADOCUMENTO " +
                          test::DaAdOggi(primaDellaRata) + " AND ID=" + interno),
              numero + "/0000001");
    // The fee note's number stands on the instalment's row.
    EXPECT_GE(test::RigaCon(rate, {numero}), 0) << test::Righe(rate).join('\n').toStdString();
    Fotografa(*scheda, "07_scheda_rate");

    // The holder's fee notes, standing on the new one.
    scatole.accodaPasso("ConsultaClienteForm", [&](QWidget& w) {
        Fotografa(w, "08_elenco_parcelle");
        auto* parcelle = Trova<QTableView>(w, "GridParcelle");
        EXPECT_GE(test::RigaCon(parcelle, {numero}), 0)
            << test::Righe(parcelle).join('\n').toStdString();
        EXPECT_TRUE(test::TestoRiga(parcelle, parcelle->currentIndex().row()).contains(numero));
        w.close();
    });
    Premi(Trova<QPushButton>(*scheda, "Rate_FrameEdit1/ButtonConsultaParcelle"));
    EXPECT_EQ(scatole.passiRimasti(), 0);

    ScegliScheda(Trova<QTabBar>(*scheda, "TabSetGestPres"), 0);
    EXPECT_EQ(scatole.testi(), QStringList{});
    Chiudi(scheda, Trova<QPushButton>(*scheda, "Principale_ButtonChiudi"));
}

// From the card to the client register: the patient's telephone changed and saved, the
// register closed, the card still on him.
TEST_F(Strada, DallaSchedaAllAnagraficaUnNuovoTelefono)
{
    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    SuRossi(*scheda);
    ASSERT_FALSE(HasFailure());
    scatole.accodaPasso("ClientiForm", [&](QWidget& w) {
        Attiva(w);
        Fotografa(w, "10_anagrafica_clienti");
        auto* vista = Trova<QWidget>(w, "FrameClientiPagina1Edit1_1");
        EXPECT_EQ(Trova<QLineEdit>(*vista, "EditCodice")->text(), "0000001");
        Premi(Trova<QPushButton>(*vista, "ButtonEdita"));
        auto* edit = Trova<QWidget>(w, "FrameClientiPagina1Edit2_1");
        ASSERT_TRUE(edit && edit->isVisible());
        Digita(*Trova<QLineEdit>(*edit, "EditTelefono"), "06 5551234");
        Fotografa(w, "11_anagrafica_clienti_modifica");
        Premi(Trova<QPushButton>(*edit, "ButtonMemorizza"));
        EXPECT_TRUE(vista->isVisible()) << "the register stayed in its edit";
        EXPECT_EQ(Principale("SELECT TELEFONO FROM CLIENTI WHERE CODICE='0000001'"), "06 5551234");
        auto* chiudi = Trova<QPushButton>(*vista, "ButtonChiudi");
        auto* ritorna = Trova<QPushButton>(*vista, "ButtonRitorna");
        Premi(ritorna && ritorna->isVisible() ? ritorna : chiudi);
    });
    Premi(Trova<QPushButton>(*scheda, "Principale_Clienti_ButtonEdita"));
    EXPECT_EQ(scatole.passiRimasti(), 0);
    EXPECT_EQ(scatole.testi(), QStringList{});
    EXPECT_EQ(Trova<QLineEdit>(*scheda, "Principale_Clienti_EditCodice")->text(), "0000001");
    Chiudi(scheda, Trova<QPushButton>(*scheda, "Principale_ButtonChiudi"));
}

// The settings: a choice changed and kept with Ok, found again when the window opens anew.
TEST_F(Strada, LeImpostazioniCambiateRestano)
{
    test::PilotaDialoghi scatole;
    QWidget* impostazioni = ApriDalHost("ShowImpoFormX", "ImpoForm");
    ASSERT_NE(impostazioni, nullptr);
    Fotografa(*impostazioni, "20_impostazioni");
    auto* linee = Trova<QComboBox>(*impostazioni, "ComboLineaFtBrelonaFB");
    EXPECT_TRUE(linee->isEnabled()) << "the accounting link of the demo is off";
    EXPECT_GT(linee->count(), 0);
    auto* riepilogo = Trova<QCheckBox>(*impostazioni, "CheckRiepilogoFT");
    const bool prima = riepilogo->isChecked();
    QTest::mouseClick(riepilogo, Qt::LeftButton, Qt::NoModifier,
                      QPoint(6, riepilogo->height() / 2));
    EXPECT_NE(riepilogo->isChecked(), prima);
    Chiudi(impostazioni, Trova<QPushButton>(*impostazioni, "ButtonOk"));
    EXPECT_EQ(Principale("SELECT TESTO FROM TABX WHERE NOME='RiepilogoFT'"), prima ? "0" : "1");

    impostazioni = ApriDalHost("ShowImpoFormX", "ImpoForm");
    ASSERT_NE(impostazioni, nullptr);
    EXPECT_NE(Trova<QCheckBox>(*impostazioni, "CheckRiepilogoFT")->isChecked(), prima);
    Chiudi(impostazioni, Trova<QPushButton>(*impostazioni, "ButtonCancel"));
    EXPECT_EQ(scatole.testi(), QStringList{});
}

// The sector-study statistics: the demo's invoices of its last year poured into the statistics
// archive for the period typed.
TEST_F(Strada, LeStatisticheDegliStudiDiSettore)
{
    test::PilotaDialoghi scatole;
    QWidget* studi = ApriDalHost("ShowStudiSetFormX", "StudiSetForm");
    ASSERT_NE(studi, nullptr);
    Fotografa(*studi, "30_studi_settore");
    Digita(*Trova<QLineEdit>(*studi, "EditDataIniziale"), test::Digitato(giornoDemo.addYears(-1)));
    Digita(*Trova<QLineEdit>(*studi, "EditDataFinale"), test::Digitato(giornoDemo));
    auto* linea = Trova<QComboBox>(*studi, "ComboLinea");
    ASSERT_GT(linea->count(), 0);
    if (linea->currentIndex() < 0)
        linea->setCurrentIndex(0);
    scatole.accodaRisposta(QMessageBox::Yes);
    Premi(Trova<QAbstractButton>(*studi, "ButtonRiversaFatture"));
    ASSERT_FALSE(scatole.testi().isEmpty());
    EXPECT_EQ(scatole.testi().first(),
              "Procedere al riversamento delle fatture presenti nel periodo indicato?");
    EXPECT_TRUE(scatole.testi().last().startsWith("Elaborazione completata"))
        << scatole.testi().join('\n').toStdString();
    EXPECT_GT(Principale("SELECT COUNT(*) FROM G_STUDIT").toInt(), 0);
    Chiudi(studi, Trova<QAbstractButton>(*studi, "ButtonChiudi"));
}

// The therapy plans reached from the card through the client register: D´ANGELO LUCA's plan,
// its two rows still to book given the physiotherapist's free slots, the diary's appointments
// taken into the list only once, and the plan printed to the preview.
TEST_F(Strada, IlPianoDiTerapiaPrenotatoEStampato)
{
    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    ASSERT_TRUE(test::ScegliPaziente(*scheda, "ANGELO", "ANGELO LUCA"));
    ASSERT_TRUE(test::PilotaDialoghi::Attendi([&] {
        return Trova<QLineEdit>(*scheda, "Principale_Clienti_EditCodice")->text() == "0000003";
    }));
    const QString piano = Principale("SELECT ID FROM TERAPIE WHERE NUMERO='00001'");
    const auto prenotate = [&] {
        return Principale("SELECT COUNT(*) FROM RIGHTER WHERE IDTERAPIA=" + piano +
                          " AND AGE_IDSCHEDA IS NOT NULL");
    };
    ASSERT_EQ(prenotate(), "3");

    scatole.accodaPasso("ClientiForm", [&](QWidget& registro) {
        Premi(Trova<QPushButton>(registro, "FrameClientiPagina1Edit1_1/ButtonTerapie"));
        Premi(Trova<QPushButton>(registro, "FrameClientiPagina1Edit1_1/ButtonChiudi"));
    });
    scatole.accodaPasso("TerapieForm", [&](QWidget& w) {
        Attiva(w);
        Fotografa(w, "40_terapie");
        auto* piani = Trova<QTableView>(w, "GridTerapie");
        EXPECT_GE(test::RigaCon(piani, {"00001"}), 0)
            << test::Righe(piani).join('\n').toStdString();
        Premi(Trova<QPushButton>(w, "FrameTerapieEdit1_1/ButtonListaTerapie"));
        auto* righe = Trova<QTableView>(w, "TerapieListe/GridListe");
        ASSERT_TRUE(righe && righe->isVisible());
        EXPECT_EQ(righe->model()->rowCount(), 5);
        Fotografa(w, "41_terapie_righe");

        // The rows to book, each paired with a free slot of the physiotherapist's diary.
        scatole.accodaPasso("TerapieFissaAppForm", [&](QWidget& d) {
            Attiva(d);
            auto* daFissare = Trova<QTableView>(d, "GridPrestazioni");
            auto* liberi = Trova<QTableView>(d, "GridAppuntamenti");
            EXPECT_EQ(daFissare->model()->rowCount(), 2);
            ASSERT_GE(liberi->model()->rowCount(), 2);
            for (int r = 0; r < 2; ++r) {
                test::ScegliRiga(daFissare, r);
                test::ScegliRiga(liberi, r);
                Premi(Trova<QPushButton>(d, "ButtonAssocia"));
            }
            Fotografa(d, "42_terapie_appuntamenti");
            Premi(Trova<QPushButton>(d, "ButtonOk"));
        });
        Premi(Trova<QPushButton>(w, "FrameTerapieListeEdit1/ButtonFissaAppuntamenti"));
        EXPECT_EQ(prenotate(), "5");
        EXPECT_EQ(Principale("SELECT COUNT(*) FROM AGERIG WHERE CODICECLIENTE='0000003'"), "5");

        // The diary's appointments are all in the list already: none is taken twice.
        scatole.accodaRisposta(QMessageBox::Yes);
        Premi(Trova<QPushButton>(w, "FrameTerapieListeEdit1/ButtonGeneraTerapie"));
        EXPECT_TRUE(scatole.testi().contains("Nessun nuovo appuntamento da riportare nella lista"))
            << scatole.testi().join('\n').toStdString();
        EXPECT_EQ(Principale("SELECT COUNT(*) FROM RIGHTER WHERE IDTERAPIA=" + piano), "5");
        Premi(Trova<QPushButton>(w, "FrameTerapieListeButton1/ButtonChiudi"));

        // The plan's print, in the print library's preview.
        scatole.accodaPasso("StTerapieForm", [&](QWidget& s) {
            Fotografa(s, "43_terapie_stampa");
            scatole.accodaPasso("AnteprimaWumo", [&](QWidget& a) {
                Fotografa(a, "44_terapie_anteprima");
                auto* pagine = a.findChild<QPrintPreviewWidget*>();
                ASSERT_NE(pagine, nullptr);
                EXPECT_GE(pagine->pageCount(), 1);
                // The preview's commands speak Italian, as Qt's own texts in the host do.
                QStringList comandi;
                for (QToolBar* barra : a.findChildren<QToolBar*>())
                    for (QAction* azione : barra->actions())
                        if (!azione->isSeparator() && !azione->text().isEmpty())
                            comandi << azione->text();
                for (const char* inglese :
                     {"Fit width", "Zoom in", "Portrait", "First page", "Page setup", "Print"})
                    EXPECT_FALSE(comandi.contains(QString::fromUtf8(inglese)))
                        << comandi.join(" | ").toStdString();
                EXPECT_TRUE(comandi.contains("Prima pagina")) << comandi.join(" | ").toStdString();
                a.close();
            });
            Premi(Trova<QPushButton>(s, "ButtonAnteprima"));
            EXPECT_EQ(scatole.passiRimasti(), 0) << "no preview";
            Premi(Trova<QPushButton>(s, "ButtonChiudi"));
        });
        Premi(Trova<QPushButton>(w, "FrameTerapieEdit1_1/ButtonVisualizza"));
        Premi(Trova<QPushButton>(w, "FrameTerapieEdit1_1/ButtonChiudi"));
    });
    Premi(Trova<QPushButton>(*scheda, "Principale_Clienti_ButtonEdita"));
    EXPECT_EQ(scatole.passiRimasti(), 0) << scatole.testi().join('\n').toStdString() << " | "
                                         << scatole.finestre().join(' ').toStdString();
    Chiudi(scheda, Trova<QPushButton>(*scheda, "Principale_ButtonChiudi"));
}

// The demo's dates count from the day its installation was made: one made on an earlier day is
// made again, and its archives' "today" is the new day. What other days left goes, but an
// installation a process still uses (one started before midnight, copying yesterday's): that one
// goes on a later start, once nobody uses it.
TEST(InstallazioneDellaStrada, QuellaDiUnAltroGiornoERifatta)
{
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    const QDate primo = QDate::currentDate();
    const test::InstallazioneDemo fatta(radice.path());
    ASSERT_EQ(fatta.Errori(), "");
    ASSERT_TRUE(fatta.Giorno() >= primo && fatta.Giorno() <= QDate::currentDate())
        << fatta.Giorno().toString().toStdString();
    const auto delGiorno = [&](const QDate& giorno) {
        return test::InstallazioneDemo::CartellaDelGiorno(giorno, radice.path());
    };
    ASSERT_EQ(fatta.Cartella(), delGiorno(fatta.Giorno()));
    // The root as two earlier days left it: yesterday's whole installation, still used by a
    // process of that day, and one of three days ago.
    const QDate oggi = fatta.Giorno();
    const QString ieri = delGiorno(oggi.addDays(-1)), treGiorniFa = delGiorno(oggi.addDays(-3));
    ASSERT_TRUE(QDir().rename(fatta.Cartella(), ieri));
    ASSERT_TRUE(QFile::rename(fatta.Cartella() + ".intera", ieri + ".intera"));
    std::optional<test::InstallazioneDemo> diIeri;
    diIeri.emplace(radice.path(), [&] { return oggi.addDays(-1); });
    ASSERT_EQ(diIeri->Errori(), "");
    ASSERT_EQ(diIeri->Cartella(), ieri);
    ASSERT_TRUE(QDir().mkpath(treGiorniFa));
    ASSERT_TRUE(QFile(treGiorniFa + ".intera").open(QIODevice::WriteOnly));

    const test::InstallazioneDemo rifatta(radice.path());
    ASSERT_EQ(rifatta.Errori(), "");
    ASSERT_GE(rifatta.Giorno(), oggi);
    EXPECT_NE(rifatta.Cartella(), ieri);
    EXPECT_TRUE(QFileInfo::exists(rifatta.Cartella() + ".intera"));
    const auto ditta = test::attachArchive(rifatta.Cartella() + "/DEMO/archivio.fdb");
    EXPECT_EQ(test::scalar(*ditta, "SELECT COUNT(*) FROM PREFATT WHERE NFATTURA='00003' AND "
                                   "DATAFATTURA=" +
                                       test::InSql(rifatta.Giorno())),
              "1");
    EXPECT_FALSE(QFileInfo::exists(treGiorniFa));
    EXPECT_FALSE(QFileInfo::exists(treGiorniFa + ".intera"));
    QTemporaryDir copia;
    QString errore;
    EXPECT_TRUE(diIeri->Copia(copia.path(), &errore)) << errore.toStdString();
    EXPECT_TRUE(QFileInfo::exists(copia.path() + "/DEMO/archivio.fdb"));

    diIeri.reset();
    const test::InstallazioneDemo dopo(radice.path());
    ASSERT_EQ(dopo.Errori(), "");
    EXPECT_FALSE(QFileInfo::exists(ieri));
    EXPECT_FALSE(QFileInfo::exists(ieri + ".intera"));
    EXPECT_TRUE(QFileInfo::exists(rifatta.Cartella() + "/DEMO/archivio.fdb"));
}

// Around midnight, on the test's clock: a process of New Year's Eve waits for the installation's
// lock while one of New Year's Day makes that day's installation, and another process copies it.
// Once it has waited, the first reads the day again and uses that installation: it neither
// removes it nor makes it again, and every copy holds what was made.
TEST(InstallazioneDellaStrada, QuellaDelNuovoGiornoRestaAChiLaCopia)
{
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    const QDate vigilia(2026, 12, 31), capodanno = vigilia.addDays(1);
    std::atomic<qint64> giorno = vigilia.toJulianDay();
    std::atomic<bool> letto = false;
    const auto orologio = [&] {
        letto = true;
        return QDate::fromJulianDay(giorno);
    };
    // The lock as the process making New Year's Day's installation holds it.
    QLockFile blocco(radice.path() + "/.lock");
    ASSERT_TRUE(blocco.lock());
    std::optional<test::InstallazioneDemo> inAttesa;
    std::thread attesa([&] { inAttesa.emplace(radice.path(), orologio); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return letto.load(); }, 10000));

    giorno = capodanno.toJulianDay();
    const QString nuova = test::InstallazioneDemo::CartellaDelGiorno(capodanno, radice.path());
    QDir().mkpath(nuova + "/DEMO");
    QFile archivio(nuova + "/DEMO/archivio.fdb");
    EXPECT_TRUE(archivio.open(QIODevice::WriteOnly) && archivio.write("di capodanno") == 12 &&
                archivio.flush());
    archivio.close();
    EXPECT_TRUE(QFile(nuova + ".intera").open(QIODevice::WriteOnly));
    const test::InstallazioneDemo copiatrice(radice.path(), [&] { return capodanno; });
    blocco.unlock();
    {
        const test::EntroIlLimite limite(std::chrono::seconds(240), "the waiting installation");
        attesa.join();
    }

    ASSERT_TRUE(inAttesa);
    ASSERT_EQ(inAttesa->Errori(), "");
    EXPECT_EQ(inAttesa->Giorno(), capodanno);
    EXPECT_EQ(inAttesa->Cartella(), nuova);
    for (const test::InstallazioneDemo& chi : {std::cref(copiatrice), std::cref(*inAttesa)}) {
        QTemporaryDir copia;
        QString errore;
        EXPECT_TRUE(chi.Copia(copia.path(), &errore)) << errore.toStdString();
        QFile copiato(copia.path() + "/DEMO/archivio.fdb");
        EXPECT_TRUE(copiato.open(QIODevice::ReadOnly));
        EXPECT_EQ(copiato.read(64), "di capodanno");
    }
}

// A making that runs past midnight, on the test's clock: New Year's Eve while the installation
// is looked for, New Year's Day once the making has written its archives. Dates of two days
// are copied by nobody: the installation is made again for the new day, and only that one is
// marked whole.
TEST(InstallazioneDellaStrada, UnaFattaOltreLaMezzanotteERifattaPerIlNuovoGiorno)
{
    QTemporaryDir radice;
    ASSERT_TRUE(radice.isValid());
    const QDate vigilia(2026, 12, 31), capodanno = vigilia.addDays(1);
    const auto delGiorno = [&](const QDate& giorno) {
        return test::InstallazioneDemo::CartellaDelGiorno(giorno, radice.path());
    };
    // Midnight passes once New Year's Eve's making has its main archive, and stays passed.
    bool passata = false;
    const auto orologio = [&] {
        passata = passata || QFileInfo::exists(delGiorno(vigilia) + "/DEMO/archivio.fdb");
        return passata ? capodanno : vigilia;
    };

    const test::InstallazioneDemo fatta(radice.path(), orologio);
    ASSERT_EQ(fatta.Errori(), "");
    EXPECT_EQ(fatta.Giorno(), capodanno);
    EXPECT_EQ(fatta.Cartella(), delGiorno(capodanno));
    EXPECT_TRUE(QFileInfo::exists(delGiorno(capodanno) + ".intera"));
    EXPECT_FALSE(QFileInfo::exists(delGiorno(vigilia) + ".intera"));
    QTemporaryDir copia;
    QString errore;
    EXPECT_TRUE(fatta.Copia(copia.path(), &errore)) << errore.toStdString();
    EXPECT_TRUE(QFileInfo::exists(copia.path() + "/DEMO/archivio.fdb"));
}

// A copy that finds no file to copy fails and says so: the folder of a whole installation
// emptied or gone.
TEST(InstallazioneDellaStrada, UnaCopiaSenzaFileFallisce)
{
    const QDate giorno(2027, 3, 1);
    for (const bool cartellaPresente : {true, false}) {
        SCOPED_TRACE(cartellaPresente ? "empty folder" : "no folder");
        QTemporaryDir radice, copia;
        ASSERT_TRUE(radice.isValid() && copia.isValid());
        const QString cartella = test::InstallazioneDemo::CartellaDelGiorno(giorno, radice.path());
        if (cartellaPresente) {
            ASSERT_TRUE(QDir().mkpath(cartella + "/DEMO"));
        }
        ASSERT_TRUE(QFile(cartella + ".intera").open(QIODevice::WriteOnly));
        const test::InstallazioneDemo vuota(radice.path(), [&] { return giorno; });
        ASSERT_EQ(vuota.Errori(), "");
        QString errore;
        EXPECT_FALSE(vuota.Copia(copia.path(), &errore));
        EXPECT_EQ(errore, "copia vuota: nessun file nell'installazione " + cartella);
    }
}
