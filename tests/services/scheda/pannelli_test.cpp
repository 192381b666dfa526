// The services card's side panels on the demo archive: the cycle summary and the cycle change,
// the dental chart (hit tests, bridges, legend), the totals, the patient's picture, the host's
// agenda and the card print, with the card shown offscreen.

#include "services/gest_pres_form.h"
#include "services/scheda/cicli_form.h"
#include "services/scheda/dati_pannelli.h"
#include "services/scheda/grafica_scheda.h"
#include "services/scheda/immagine_paziente.h"
#include "services/scheda/st_sche_pa_form.h"

#include "core/datamodules/chiamata.h"
#include "core/datamodules/data_module_velmo.h"
#include "core/datasets/data_set.h"
#include "core/grid/qor_grid.h"
#include "core/print/st_qor_stampa.h"
#include "core/text/importi.h"
#include "platform/os/scripted_desktop.h"
#include "platform/ui/scripted_prompts.h"
#include "support/ambiente.h"
#include "support/cartelle_librerie.h"
#include "support/ditta.h"
#include "support/figure.h"
#include "support/pdf.h"
#include "support/pilota_dialoghi.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <deque>

#include <gtest/gtest.h>

using namespace core;
using services::TGestPresForm;

namespace {

class PannelliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ditta.creaArchivio();
        ditta.collegaArchivio();
        archivio = test::attachArchive(ditta.archivio);
    }
    void TearDown() override
    {
        finestre.clear();
        chiamate.clear();
    }
    std::unique_ptr<TChiamata>& Operatore()
    {
        chiamate.push_back(TChiamata::Avvia(1, &app));
        EXPECT_TRUE(chiamate.back());
        return chiamate.back();
    }
    TGestPresForm* Scheda(const QString& paziente)
    {
        auto& c = Operatore();
        finestre.push_back(std::make_unique<TGestPresForm>(nullptr, c->CellaDataModule()));
        TGestPresForm* f = finestre.back().get();
        f->show();
        EXPECT_TRUE(f->PosizionaCliente(paziente)) << paziente.toStdString();
        f->Principale_Clienti_CodiceTimerTimer();
        prompts->clear();
        return f;
    }
    QString Valore(const QString& sql) { return test::scalar(*archivio, sql); }
    // A total of the archive, in the card's format.
    QString Importo(const QString& sql)
    {
        return FormattaNumero(Valore(sql).toDouble(), QStringLiteral(",0.00"));
    }

    test::Ditta ditta;
    std::unique_ptr<db::Database> archivio;
    QObject app;
    ui::ScopedPrompts prompts;
    // A deque: the operators handed out stay where they are when another one is added.
    std::deque<std::unique_ptr<TChiamata>> chiamate;
    std::vector<std::unique_ptr<TGestPresForm>> finestre;
};

// ---- cycles --------------------------------------------------------------------------------

// Every cycle, latest first: one with instalments only lists zero services, and the services
// and instalments without a cycle are counted in a row of their own, not left out.
TEST_F(PannelliTest, TheCycleSummaryListsInstalmentOnlyAndEmptyCycles)
{
    archivio->executeImmediate(
        "INSERT INTO G_RATE (ID, CODICECLIENTE, CICLODICURA, NUMERORATA, PIANOPAGAMENTO, PAGATO) "
        "VALUES (9001, '0000001', 7, 1, 100, 40.10)");
    archivio->executeImmediate(
        "INSERT INTO G_ESEGUITO (ID, CODICEPAZIENTE, CICLODICURA, DATAPRESTAZIONE, "
        "CODICEPRESTAZIONE, PREZZOPRESTAZIONE, QUANTITA, IDMADRE, NRSEDUTA, VALUTA, SEGNALAZ) "
        "VALUES (9002, '0000001', NULL, CURRENT_DATE, 'VIS', 12.34, 2, 9002, 1, 1, 0)");
    // An instalment without a cycle: what it collected belongs to the same row.
    archivio->executeImmediate(
        "INSERT INTO G_RATE (ID, CODICECLIENTE, CICLODICURA, NUMERORATA, PIANOPAGAMENTO, PAGATO) "
        "VALUES (9003, '0000001', NULL, 9, 30, 25.50)");
    auto& c = Operatore();
    services::TVisCicliForm f(nullptr, c->DataModule(), QStringLiteral("0000001"));
    TDataSetQuery* q = f.QueryCicli;
    ASSERT_TRUE(q && q->Aperto());
    q->LeggiTutte();
    QStringList cicli;
    for (int r = 0; r < q->NumeroRighe(); ++r)
        cicli << q->ValoreIn(r, 0).toString();
    EXPECT_EQ(cicli, (QStringList{"7", "2", "1", ""}));
    auto importo = [q](int riga, const char* campo) {
        return Centesimi(q->ValoreIn(riga, q->IndiceCampo(QLatin1String(campo))).toDouble());
    };
    EXPECT_EQ(importo(0, "TOT_PRESTAZIONI"), 0);
    EXPECT_EQ(importo(0, "TOT_INCASSATO"), 4010);
    EXPECT_EQ(importo(0, "SALDO_ESEGUITO_INCASSATO"), -4010);
    EXPECT_EQ(importo(3, "TOT_ESEGUITO"), 2468);
    EXPECT_EQ(importo(3, "TOT_INCASSATO"), 2550);
    EXPECT_EQ(importo(3, "SALDO_ESEGUITO_INCASSATO"), -82);
    for (int r : {1, 2})
        EXPECT_EQ(importo(r, "TOT_PRESTAZIONI"),
                  Centesimi(Valore(QStringLiteral("SELECT SUM(PREZZOPRESTAZIONE*QUANTITA) FROM "
                                                  "G_ESEGUITO WHERE CODICEPAZIENTE='0000001' AND "
                                                  "CICLODICURA=%1")
                                       .arg(cicli[r]))
                                .toDouble()));
    EXPECT_EQ(f.GridCicli->model()->headerData(4, Qt::Horizontal).toString(),
              "Saldo Eseguito-Incassato");
}

// The cycle change writes every row or none: a row another operator holds stops it before
// anything is written, and a cycle of 0 or none is refused (the row would leave every total).
TEST_F(PannelliTest, TheCycleChangeIsAllOrNothing)
{
    const QString quanti =
        Valore("SELECT COUNT(*) FROM G_ESEGUITO WHERE CODICEPAZIENTE='0000001' AND CICLODICURA=2");
    ASSERT_GT(quanti.toInt(), 1);
    auto& c = Operatore();
    services::TModCicliForm f(nullptr, c->DataModule(), QStringLiteral("0000001"), 2);
    TDataSetMemoria* t = f.TabCicli;
    ASSERT_EQ(t->NumeroRighe(), quanti.toInt());
    QAbstractItemModel* m = f.GridCicli->model();
    EXPECT_TRUE(m->flags(m->index(0, 6)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(m->index(0, 2)) & Qt::ItemIsEditable);
    auto cicliScritti = [&] {
        return Valore("SELECT COUNT(*) FROM G_ESEGUITO WHERE CODICEPAZIENTE='0000001' AND "
                      "CICLODICURA=5");
    };

    for (const QVariant& vuoto : {QVariant(0), QVariant(QString())}) {
        for (int r = 0; r < t->NumeroRighe(); ++r)
            EXPECT_TRUE(m->setData(m->index(r, 6), 5));
        EXPECT_TRUE(m->setData(m->index(t->NumeroRighe() - 1, 6), vuoto));
        f.ButtonOkClick();
        EXPECT_EQ(prompts->texts().size(), 1);
        EXPECT_EQ(cicliScritti(), "0");
        prompts->clear();
    }

    // The last row is held by another operator: nothing is written.
    EXPECT_TRUE(m->setData(m->index(t->NumeroRighe() - 1, 6), 5));
    auto& altro = Operatore();
    const QString tenuta = t->ValoreIn(t->NumeroRighe() - 1, 7).toString();
    ASSERT_TRUE(altro->DataModule()->CheckLockEseguito(tenuta, true));
    f.ButtonOkClick();
    ASSERT_EQ(prompts->texts().size(), 1);
    EXPECT_TRUE(
        prompts->texts().first().startsWith("Errore interno durante il salvataggio dei dati:\n"));
    EXPECT_EQ(cicliScritti(), "0");
    EXPECT_EQ(f.result(), 0);
    // Released: every row.
    altro->DataModule()->CheckLockEseguito(tenuta, false);
    prompts->clear();
    f.ButtonOkClick();
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join('|').toStdString();
    EXPECT_EQ(cicliScritti(), quanti);
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

// ---- chart ---------------------------------------------------------------------------------

// Where each tooth of a 349 x 260 chart is hit: every point is on one tooth or none; the
// middle of the chart is between the arches; the deciduous quadrants have boxes for positions
// 7 and 8, such as 57, which name no tooth.
TEST(GraficaScheda, TheHitBoxesCoverEveryToothAndLeaveTheMiddleEmpty)
{
    const int w = 349, h = 260;
    QSet<QString> trovati;
    for (int x = 0; x < w; x += 2)
        for (int y = 0; y < h; y += 2)
            if (const QString d = services::DenteInPunto(w, h, x, y); !d.isEmpty())
                trovati.insert(d);
    QSet<QString> attesi;
    for (int q = 1; q <= 8; ++q)
        for (int p = 1; p <= 8; ++p)
            attesi.insert(QString::number(q * 10 + p));
    EXPECT_EQ(trovati, attesi);
    const struct
    {
        int x, y;
        const char* dente;
    } casi[] = {{w / 2, h / 2, ""}, {0, 0, ""}, {w - 1, h - 1, ""}};
    for (const auto& c : casi)
        EXPECT_EQ(services::DenteInPunto(w, h, c.x, c.y), QLatin1String(c.dente))
            << c.x << "," << c.y;
}

QImage Grafica(const QVector<services::TServizioGrafica>& servizi, const QString& sel = {})
{
    QImage i(349, 260, QImage::Format_RGB32);
    services::DisegnaGraficaScheda(i, servizi, sel);
    return i;
}

services::TServizioGrafica Servizio(const char* dente, const char* simbolo, const char* nome,
                                    double q = 1)
{
    return {QString::fromUtf8(dente),  QStringLiteral("PON"), QString::fromUtf8(nome), q, false,
            QString::fromUtf8(simbolo)};
}

// A bridge on 13 named "+15" reaches 15; named "+35" (the other arch) it stays on 13 as a plain
// symbol; a quadrant draws nothing; the legend sums the quantities of a code on a tooth.
TEST(GraficaScheda, BridgesQuadrantsAndTheLegend)
{
    // A difference is named by the teeth of the card's chart it lies on.
    const auto dente = [](const QPoint& p) {
        const QString d = services::DenteInPunto(349, 260, p.x(), p.y());
        return d.isEmpty() ? d : QStringLiteral("dente ") + d;
    };
    const auto uguali = [&](const QImage& ottenuta, const QImage& attesa, const char* nome) {
        return test::StessaFigura(attesa, ottenuta, QLatin1String(nome), dente);
    };
    const QImage nulla = Grafica({});
    const QImage solo13 = Grafica({Servizio("13", "PF", "Ponte")});
    EXPECT_TRUE(test::FigureDiverse(solo13, nulla, "ponte_su_13"));
    EXPECT_TRUE(uguali(Grafica({Servizio("13", "PF", "+35 ponte")}), solo13, "altra_arcata"));
    EXPECT_TRUE(
        test::FigureDiverse(Grafica({Servizio("13", "PF", "+15 ponte")}), solo13, "fino_a_15"));
    EXPECT_TRUE(uguali(Grafica({Servizio("II", "CA", "Quadrante")}), nulla, "quadrante"));
    // No standard service: nothing drawn.
    services::TServizioGrafica senza = Servizio("21", "", "Senza");
    senza.Simbolo.reset();
    EXPECT_TRUE(uguali(Grafica({senza}), nulla, "senza_standard"));
    // Selected: the tooth's outline changes.
    EXPECT_TRUE(test::FigureDiverse(Grafica({}, "36"), nulla, "selezionato_36"));
    EXPECT_TRUE(uguali(Grafica({}, "57"), nulla, "selezionato_57"));

    const QVector<services::TVoceLegenda> legenda =
        services::LegendaGrafica({Servizio("16", "CA", "a", 1), Servizio("16", "CA", "b", 2),
                                  Servizio("II", "CA", "c", 1)});
    ASSERT_EQ(legenda.size(), 2);
    EXPECT_EQ(legenda[0].Dente, "16");
    EXPECT_EQ(legenda[0].q, 3);
    EXPECT_EQ(legenda[1].Dente, "II");
}

// A click between teeth clears the selection, and the double-click there the restriction; a
// double-click on a tooth shows only its services, on 57 none.
TEST_F(PannelliTest, ClicksOnTheChartSelectAndFilter)
{
    TGestPresForm* f = Scheda("0000001");
    services::TImmagineGrafica* g = f->Principale_Grafica_Image;
    const int w = g->width(), h = g->height();
    ASSERT_GT(w, 50);
    // The middle of each box, found by the hit test itself.
    auto punto = [&](const QString& dente) {
        long sx = 0, sy = 0, n = 0;
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (services::DenteInPunto(w, h, x, y) == dente)
                    sx += x, sy += y, ++n;
        return QPoint(n ? int(sx / n) : -1, n ? int(sy / n) : -1);
    };
    const QString dente = Valore("SELECT FIRST 1 DENTE FROM G_ESEGUITO WHERE "
                                 "CODICEPAZIENTE='0000001' AND CHAR_LENGTH(DENTE)=2");
    ASSERT_FALSE(dente.isEmpty());
    const struct
    {
        QPoint p;
        QString selezionato;
        QString righe;
    } casi[] = {
        {punto(dente), dente,
         Valore("SELECT COUNT(*) FROM G_ESEGUITO WHERE CODICEPAZIENTE='0000001' AND DENTE='" +
                dente + "'")},
        {punto("57"), "57", "0"},
        {QPoint(w / 2, h / 2), "",
         Valore("SELECT COUNT(*) FROM G_ESEGUITO WHERE CODICEPAZIENTE='0000001'")},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.selezionato.toStdString());
        emit g->premuto(c.p.x(), c.p.y());
        emit g->cliccato();
        EXPECT_EQ(f->DenteSelezionato, c.selezionato);
        emit g->doppioClick();
        EXPECT_EQ(f->DenteFiltro, c.selezionato);
        f->Principale_Eseguito_Query->LeggiTutte();
        EXPECT_EQ(QString::number(f->Principale_Eseguito_Query->NumeroRighe()), c.righe);
    }
}

// ---- totals ----------------------------------------------------------------------------------

// Every cycle counts; a service still to do adds to the services but not to what was
// performed; a patient without instalments collected "0,00", his balance what was performed.
TEST_F(PannelliTest, TheTotalsCoverEveryCycleInCents)
{
    archivio->executeImmediate(
        "INSERT INTO G_ESEGUITO (ID, CODICEPAZIENTE, CICLODICURA, CODICEPRESTAZIONE, "
        "PREZZOPRESTAZIONE, QUANTITA, IDMADRE, NRSEDUTA, VALUTA, SEGNALAZ) VALUES "
        "(9003, '0000003', 1, 'VIS', 10, 2, 9003, 1, 1, 0)");
    for (const char* paziente : {"0000001", "0000003"}) {
        SCOPED_TRACE(paziente);
        TGestPresForm* f = Scheda(QLatin1String(paziente));
        const QString p = QLatin1String(paziente);
        const QString eseguito =
            Importo("SELECT COALESCE(SUM(PREZZOPRESTAZIONE*QUANTITA),0) FROM G_ESEGUITO WHERE "
                    "CODICEPAZIENTE='" +
                    p + "' AND DATAPRESTAZIONE IS NOT NULL");
        const QString incassato =
            Importo("SELECT COALESCE(SUM(PAGATO),0) FROM G_RATE WHERE CODICECLIENTE='" + p + "'");
        EXPECT_EQ(f->Principale_Totali[0]->text(),
                  Importo("SELECT SUM(PREZZOPRESTAZIONE*QUANTITA) FROM G_ESEGUITO WHERE "
                          "CODICEPAZIENTE='" +
                          p + "'"));
        EXPECT_EQ(f->Principale_Totali[1]->text(), eseguito);
        EXPECT_EQ(f->Principale_Totali[2]->text(), incassato);
        EXPECT_EQ(f->Principale_Totali[3]->text(),
                  Importo("SELECT (SELECT COALESCE(SUM(PREZZOPRESTAZIONE*QUANTITA),0) FROM "
                          "G_ESEGUITO WHERE CODICEPAZIENTE='" +
                          p +
                          "' AND DATAPRESTAZIONE IS NOT NULL) - (SELECT COALESCE(SUM(PAGATO),0) "
                          "FROM G_RATE WHERE CODICECLIENTE='" +
                          p + "') FROM RDB$DATABASE"));
    }
    EXPECT_EQ(finestre.back()->Principale_Totali[2]->text(), "0,00");
    EXPECT_EQ(finestre.back()->Principale_Totali[0]->text(),
              Importo("SELECT 20 + COALESCE(SUM(PREZZOPRESTAZIONE*QUANTITA),0) FROM G_ESEGUITO "
                      "WHERE CODICEPAZIENTE='0000003' AND ID<>9003"));
}

// Amounts that binary floating point cannot hold (1,15 is 1,1499..., 0,29 is 0,2899...; 0,1 +
// 0,2 is not 0,3): each total is exact to the cent, on the data side and on the card.
TEST_F(PannelliTest, TheTotalsAreExactToTheCentForAmountsBinaryCannotHold)
{
    const struct
    {
        const char* nome;
        QStringList servizi; // price, quantity, performed (1) or not (0)
        QStringList pagati;
        services::TTotaliPaziente atteso;
        QStringList testi; // services, performed, collected, balance
    } casi[] = {
        {"1,15 e 0,29",
         {"1.15, 1, 1"},
         {"0.29"},
         {115, 115, 29},
         {"1,15", "1,15", "0,29", "0,86"}},
        {"0,1 + 0,2",
         {"0.10, 1, 1", "0.20, 1, 1", "1.13, 1, 0"},
         {"0.10", "0.20"},
         {143, 30, 30},
         {"1,43", "0,30", "0,30", "0,00"}},
        {"0,29 per tre",
         {"0.29, 3, 1", "0.57, 1, 1"},
         {"1.15"},
         {144, 144, 115},
         {"1,44", "1,44", "1,15", "0,29"}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        archivio->executeImmediate("DELETE FROM G_ESEGUITO WHERE CODICEPAZIENTE='0000003'");
        archivio->executeImmediate("DELETE FROM G_RATE WHERE CODICECLIENTE='0000003'");
        int id = 9100;
        for (const QString& servizio : c.servizi) {
            const QStringList v = servizio.split(", ");
            archivio->executeImmediate(
                QStringLiteral("INSERT INTO G_ESEGUITO (ID, CODICEPAZIENTE, CICLODICURA, "
                               "DATAPRESTAZIONE, CODICEPRESTAZIONE, PREZZOPRESTAZIONE, QUANTITA, "
                               "IDMADRE, NRSEDUTA, VALUTA, SEGNALAZ) VALUES (%1, '0000003', 1, "
                               "%2, 'VIS', %3, %4, %1, 1, 1, 0)")
                    .arg(++id)
                    .arg(v[2] == "1" ? "CURRENT_DATE" : "NULL", v[0], v[1]));
        }
        for (const QString& pagato : c.pagati)
            archivio->executeImmediate(
                QStringLiteral("INSERT INTO G_RATE (ID, CODICECLIENTE, CICLODICURA, NUMERORATA, "
                               "PIANOPAGAMENTO, PAGATO) VALUES (%1, '0000003', 1, %1, %2, %2)")
                    .arg(++id)
                    .arg(pagato));
        TGestPresForm* f = Scheda("0000003");
        services::TDatiPannelli dati(*chiamate.back()->Contesto());
        const services::TTotaliPaziente t = dati.Totali("0000003");
        EXPECT_EQ(t.Prestazioni, c.atteso.Prestazioni);
        EXPECT_EQ(t.Eseguito, c.atteso.Eseguito);
        EXPECT_EQ(t.Incassato, c.atteso.Incassato);
        QStringList testi;
        for (QLineEdit* totale : f->Principale_Totali)
            testi << totale->text();
        EXPECT_EQ(testi, c.testi);
    }
}

// ---- picture -------------------------------------------------------------------------------

// The master picture is the first name holding "master" in name order, whatever the case; a
// name that could lead out of the picture folder names no folder, and "Immagini" then neither
// creates nor opens anything.
TEST_F(PannelliTest, TheMasterPictureAndAHostilePatientName)
{
    QTemporaryDir base;
    const QString cartella = base.path() + "/ROSSI MARIO/";
    QDir().mkpath(cartella);
    for (const char* n : {"foto.jpg", "Master_2.jpg", "master_1.jpg"}) {
        QFile f(cartella + QLatin1String(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(services::FileMasterPaziente(base.path(), "ROSSI MARIO"), cartella + "master_1.jpg");
    EXPECT_TRUE(services::FileMasterPaziente(base.path(), "BIANCHI ANNA").isEmpty());
    for (const char* nome : {"..", "../fuori", "A/B", "A\\B", "C:", "..\\x"})
        EXPECT_TRUE(services::CartellaImmaginiPaziente(base.path(), QLatin1String(nome)).isEmpty())
            << nome;

    // The card: "Immagini" creates the patient's folder (one level) and opens it.
    ditta.parametro(1, "DEMO", "PercorsoImmagini", base.path());
    os::ScopedDesktop desktop;
    TGestPresForm* f = Scheda("0000002");
    f->Principale_Clienti_ButtonImmagine->click();
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join('|').toStdString();
    ASSERT_EQ(desktop->calls.size(), 1);
    EXPECT_EQ(desktop->calls[0].path, base.path() + "/BIANCHI ANNA/");
    EXPECT_TRUE(QFileInfo(base.path() + "/BIANCHI ANNA").isDir());

    archivio->executeImmediate("UPDATE CLIENTI SET RAGSOC='../../FUORI' WHERE CODICE='0000003'");
    f = Scheda("0000003");
    f->Principale_Clienti_ButtonImmagine->click();
    f->Principale_Clienti_ImageDblClick();
    EXPECT_EQ(prompts->texts().size(), 2);
    EXPECT_EQ(desktop->calls.size(), 1);
    EXPECT_EQ(QDir(base.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"BIANCHI ANNA", "ROSSI MARIO"}));
    EXPECT_FALSE(QFileInfo(QFileInfo(base.path()).dir().filePath("FUORI")).exists());
}

// A patient without a name: both picture commands say so and neither opens nor creates a thing.
TEST_F(PannelliTest, ThePictureCommandsWantAPatientWithAName)
{
    QTemporaryDir base;
    ditta.parametro(1, "DEMO", "PercorsoImmagini", base.path());
    os::ScopedDesktop desktop;
    archivio->executeImmediate("UPDATE CLIENTI SET RAGSOC='  ' WHERE CODICE='0000003'");
    TGestPresForm* f = Scheda("0000003");
    f->Principale_Clienti_ButtonImmagine->click();
    f->Principale_Clienti_ImageDblClick();
    EXPECT_EQ(prompts->texts(),
              QStringList(2, "Il paziente selezionato non ha il nominativo inserito"));
    EXPECT_EQ(desktop->calls.size(), 0u);
    EXPECT_TRUE(QDir(base.path()).isEmpty());
}

// The QR code of the patient's code, the switch that changes only what is shown, and "No RX",
// which hides picture and code for every patient and stays the user's choice.
TEST_F(PannelliTest, TheQrCodeTheSwitchAndNoRx)
{
    TGestPresForm* f = Scheda("0000001");
    auto mostrata = [f] { return !f->Principale_Clienti_Image->pixmap().isNull(); };
    EXPECT_FALSE(mostrata()); // no picture folder: nothing
    f->Principale_Clienti_RadioQR->click();
    EXPECT_EQ(f->TipoImmagine, 1);
    EXPECT_TRUE(mostrata());
    EXPECT_EQ(f->Principale_Clienti_ButtonSwitchImage->text(), "Image");
    f->Principale_Clienti_ButtonSwitchImage->click();
    EXPECT_EQ(f->TipoImmagine, 0);
    EXPECT_FALSE(mostrata());
    EXPECT_TRUE(f->Principale_Clienti_RadioQR->isChecked());
    f->Principale_Clienti_ButtonSwitchImage->click();
    f->Principale_Clienti_ButtonAbilitaRX->click();
    EXPECT_EQ(f->Principale_Clienti_ButtonAbilitaRX->text(), "Si RX");
    EXPECT_FALSE(mostrata());
    // A new card of the same user starts with the display off.
    TGestPresForm* g = Scheda("0000002");
    EXPECT_FALSE(g->RXAbilitato);
    EXPECT_EQ(g->Principale_Clienti_ButtonAbilitaRX->text(), "Si RX");
    g->Principale_Clienti_ButtonAbilitaRX->click();
    EXPECT_TRUE(g->RXAbilitato);
}

// "Programma Est." starts the configured program with no argument at all, and refuses when it
// is not set or not there.
TEST_F(PannelliTest, TheExternalProgramStartsWithNoArgument)
{
    QTemporaryDir cartella;
    const QString programma = cartella.path() + "/visore";
    {
        QFile f(programma);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    os::ScopedDesktop desktop;
    const struct
    {
        QString valore;
        const char* avviso;
    } casi[] = {{QString(), "Manca l'impostazione del file eseguibile del programma"},
                {programma + "-manca",
                 "Il file eseguibile impostato per il programma non è stato trovato"},
                {programma, nullptr}};
    for (const auto& c : casi) {
        SCOPED_TRACE(::testing::PrintToString(c.valore));
        archivio->executeImmediate("DELETE FROM TABX WHERE NOME='ExeRX'");
        if (!c.valore.isEmpty())
            archivio->executeImmediate(
                "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                "((SELECT COALESCE(MAX(CODICE),0)+1 FROM TABX), 'ExeRX', '" +
                c.valore + "')");
        TGestPresForm* f = Scheda("0000001");
        f->Principale_Clienti_ButtonProgrammaRX->click();
        if (c.avviso) {
            EXPECT_EQ(prompts->texts(), QStringList{QString::fromUtf8(c.avviso)});
            EXPECT_TRUE(desktop->calls.isEmpty());
        } else {
            EXPECT_TRUE(prompts->texts().isEmpty());
            ASSERT_EQ(desktop->calls.size(), 1);
            EXPECT_EQ(desktop->calls[0], (os::ScriptedDesktop::Call{
                                             os::ScriptedDesktop::Call::Start, programma, {}}));
        }
    }
}

// ---- agenda --------------------------------------------------------------------------------

// The agenda's appointments are read again once the agenda closes, whatever happened in it,
// and also when the agenda library is missing.
TEST_F(PannelliTest, TheAgendaIsReadAgainAfterTheAgendaCall)
{
    TGestPresForm* f = Scheda("0000002");
    TDataSetQuery* q = f->Principale_Agenda_Query;
    ASSERT_TRUE(q->Aperto());
    q->LeggiTutte();
    const int prima = q->NumeroRighe();
    auto aggiungi = [this](int id) {
        archivio->executeImmediate(
            QStringLiteral("INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA, TIPOTEMPO) "
                           "VALUES (%1, CURRENT_DATE + 300, 'X%1', 15)")
                .arg(id));
        archivio->executeImmediate(
            QStringLiteral("INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, DATA, "
                           "CODICECLIENTE) VALUES (%1, '09:00', 'S1', CURRENT_DATE + 300, "
                           "'0000002')")
                .arg(id));
    };
    {
        test::PilotaDialoghi pilota;
        pilota.accodaPasso("AgendaForm", [&](QWidget& w) {
            aggiungi(9101);
            static_cast<QDialog&>(w).accept();
        });
        f->Principale_ButtonAgenda->click();
        EXPECT_EQ(pilota.passiRimasti(), 0);
    }
    q->LeggiTutte();
    EXPECT_EQ(q->NumeroRighe(), prima + 1);

    test::CartelleSenzaLibreria cartelle("libkestrumf.so", "libkolfen.so");
    ASSERT_TRUE(cartelle.pronte());
    for (const QString& dir : {cartelle.senzaLibreria(), cartelle.senzaFunzioni()}) {
        const test::VariabileAmbiente lib("VELMO_LIB_DIR", dir.toUtf8());
        aggiungi(dir == cartelle.senzaLibreria() ? 9102 : 9103);
        prompts->clear();
        f->Principale_ApriAgenda({}, {}, {});
        ASSERT_EQ(prompts->texts().size(), 1);
        EXPECT_TRUE(prompts->texts()[0].startsWith("Attenzione: "))
            << prompts->texts()[0].toStdString();
        EXPECT_TRUE(prompts->texts()[0].contains("libkestrumf.so"));
    }
    q->LeggiTutte();
    EXPECT_EQ(q->NumeroRighe(), prima + 3);
    // On one client the button closes the card.
    f->ModalitaCliente = true;
    f->Principale_ButtonAgenda->click();
    EXPECT_FALSE(f->isVisible());
}

// ---- card print ----------------------------------------------------------------------------

QVector<services::TServizioStampa> Servizi(int n)
{
    QVector<services::TServizioStampa> v;
    for (int i = 0; i < n; ++i)
        v << services::TServizioStampa{QDate(2024, 1, 1 + i % 28),
                                       "VIS",
                                       "11",
                                       1.5,
                                       QStringLiteral("Visita %1").arg(i + 1),
                                       1,
                                       1000,
                                       {}};
    return v;
}

// Pages of 43 lines after the headings row: 43 services fill one, the 44th opens another;
// with prices, 39 services leave room for the three totals, 40 send them to a new page
// without a headings row; the rows show the decimal quantity the totals use, and money has
// its two decimals and thousands dots. Read back from the PDF.
TEST_F(PannelliTest, TheCardPrintIsPagedAt43Lines)
{
    QTemporaryDir cartella;
    // The project the program ships, as the host writes it into the report folder.
    const QString progetto = cartella.path() + "/STSCHEPA.LST";
    ASSERT_TRUE(QFile::copy(":/report/STSCHEPA.LST", progetto));
    const struct
    {
        int servizi;
        bool prezzi;
        int pagine;
    } casi[] = {{43, false, 1}, {44, false, 2}, {39, true, 1}, {40, true, 2}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.servizi);
        core::TStQorStampa s;
        services::TSceltaStampaScheda scelta;
        scelta.Prestazioni = 2;
        scelta.Prezzi = c.prezzi;
        services::CompilaStampaScheda(s, scelta, "0000001", "ROSSI MARIO", Servizi(c.servizi), {});
        ASSERT_EQ(s.NumeroTestate(), c.pagine);
        s.Parametri.Report = progetto;
        s.Parametri.DirectoryTemp = cartella.path();
        s.Azione = 7;
        s.Parametri.File.Tipo = 1;
        s.Parametri.File.Nome = cartella.path() + QStringLiteral("/scheda%1.pdf").arg(c.servizi);
        s.Parametri.File.GeneraImplicitamente = true;
        ASSERT_NO_THROW(s.Esegui());
        const QStringList pagine = test::paginePdf(s.Parametri.File.Nome);
        ASSERT_EQ(pagine.size(), c.pagine);
        EXPECT_TRUE(pagine.first().contains("ROSSI MARIO"));
        EXPECT_TRUE(pagine.last().contains(QStringLiteral("Visita %1").arg(c.servizi)) ||
                    c.prezzi);
        EXPECT_TRUE(pagine.first().contains(QRegularExpression("\\b1,5\\s+Visita 1\\b")))
            << pagine.first().left(600).toStdString();
        if (c.prezzi) {
            EXPECT_TRUE(pagine.first().contains(QRegularExpression("Visita 1\\s+1\\s+10,00\\b")))
                << pagine.first().left(600).toStdString();
            // 1.5 x 10,00 each, to the cent, as money.
            const QString totale = FormattaNumero(c.servizi * 15.0, QStringLiteral(",0.00"));
            EXPECT_TRUE(pagine.last().contains(QRegularExpression(
                "Totale Generale:\\s+" + QRegularExpression::escape(totale) + "\\s")))
                << totale.toStdString() << pagine.last().right(300).toStdString();
        } else {
            EXPECT_FALSE(pagine.last().contains("Totale"));
        }
    }
}

// Instalments only: no services page, the first instalment opens the page with its headings;
// to perform with instalments: the balance is what was paid, with a minus sign.
TEST(StampaScheda, InstalmentsAndTheBalance)
{
    services::TSceltaStampaScheda scelta;
    scelta.Rate = 2;
    const QVector<services::TRataStampa> rate{{QDate(2024, 2, 1), 1, 50000, 20000, "Acconto"},
                                              {QDate(2024, 3, 1), 2, 50000, 0, "Saldo"}};
    core::TStQorStampa s;
    services::CompilaStampaScheda(s, scelta, "0000001", "ROSSI MARIO", {}, rate);
    ASSERT_EQ(s.NumeroTestate(), 1);
    const auto& righe = s.TestataCorrente()->Righe.Righe();
    QList<int> tipi;
    for (const auto& r : righe)
        tipi << r->Dati().front()->Intero;
    EXPECT_EQ(tipi, (QList<int>{5, 6, 6, 7, 8, 8}));
    auto* saldo = righe.back().get();
    EXPECT_EQ(saldo->CercaDato("RiepilogoTesto")->Testo, "Saldo (Eseguito-Pagato):");
    EXPECT_DOUBLE_EQ(saldo->CercaDato("RiepilogoImporto1")->Decimale, -200.0);
}

// "Stampa" with a patient without cycles: the single-cycle choice is disabled, and the print
// covers every cycle.
TEST_F(PannelliTest, ThePrintWindowWithoutCyclesOffersOnlyAllCycles)
{
    archivio->executeImmediate("DELETE FROM G_ESEGUITO WHERE CODICEPAZIENTE='0000003'");
    auto& c = Operatore();
    services::TStSchePaForm f(nullptr, "0000003", c->DataModule());
    EXPECT_EQ(f.ComboCicloDiCura->count(), 0);
    EXPECT_FALSE(f.RadioCicliDiCura[0]->isEnabled());
    EXPECT_TRUE(f.RadioCicliDiCura[1]->isChecked());
    EXPECT_FALSE(f.Scelta().Ciclo.has_value());
    f.ButtonStampaClick();
    EXPECT_EQ(prompts->texts(), QStringList{"Nessun dato da stampare"});

    services::TStSchePaForm g(nullptr, "0000001", c->DataModule());
    EXPECT_GT(g.ComboCicloDiCura->count(), 0);
    EXPECT_EQ(
        g.Scelta().Ciclo,
        Valore("SELECT MAX(CICLODICURA) FROM G_ESEGUITO WHERE CODICEPAZIENTE='0000001'").toInt());
}

} // namespace
