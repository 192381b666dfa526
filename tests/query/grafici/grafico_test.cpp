// The charts of a query answer: each kind and orientation drawn from its template key into an
// image, the rows the chart reads (positions before the labels in the answer's order), the
// four formulas, and the dialog over a real answer with its refusals.

#include "query/grafici/grafico_form.h"

#include "platform/ui/scripted_prompts.h"
#include "support/archivi.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPieSeries>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace query;
using Kind = ui::ScriptedPrompts::Shown;

namespace {

// Tests charting at two levels. The free functions are called directly: ModelloGrafico turns a
// kind and orientation into a template key, and CostruisciGrafico turns that key, the series and
// the formulas into a QChart. They are fed in-memory series such as the sample here, whose rows
// total 400 and 70. The GraficoRisposta tests start from an open database query instead, reading
// it through RigheGrafico and Serie or driving TGraficoForm by its handlers. There, messages are
// collected by the scripted prompts and the charted rows pass through a work table on disk.
TSerieGrafico DueSerie()
{
    TSerieGrafico s;
    s.Etichette = {"Gennaio", "Febbraio", "Marzo"};
    s.Nomi = {"IMPORTO", "SCONTO"};
    s.Valori = {{120, 80, 200}, {20, 10, 40}};
    return s;
}

// Pixels that are neither the background nor grey text and lines.
int PixelColorati(const QImage& img)
{
    // Saturation runs from 0 to 255 and is 0 for white, black and pure grey, so the threshold of
    // 80 also leaves out faintly tinted edge pixels.
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.saturation() > 80)
                ++n;
        }
    return n;
}

// One expected outcome: piuSerie picks the family of templates and tipo is the index inside it.
// The series type is the one for the horizontal orientation; the test derives the vertical one. A
// bar series holds every row as a bar set, so quante stays 1 for two rows, while lines, areas and
// pies need a series per row.
struct CasoGrafico
{
    bool piuSerie;
    int tipo;
    QAbstractSeries::SeriesType serie;
    int quante; // series in the chart
};

TEST(Grafici, OgniTipoEOrientamentoDisegnaIlSuoGrafico)
{
    using T = QAbstractSeries::SeriesType;
    const std::vector<CasoGrafico> casi{
        {false, 0, T::SeriesTypeHorizontalBar, 1},
        {false, 1, T::SeriesTypeHorizontalBar, 1},
        {false, 2, T::SeriesTypeLine, 1},
        {false, 3, T::SeriesTypeBar, 1},
        {false, 4, T::SeriesTypePie, 1},
        {true, 0, T::SeriesTypeHorizontalBar, 1},
        {true, 1, T::SeriesTypeHorizontalBar, 1},
        {true, 2, T::SeriesTypeHorizontalStackedBar, 1},
        {true, 3, T::SeriesTypeHorizontalStackedBar, 1},
        {true, 4, T::SeriesTypeHorizontalPercentBar, 1},
        {true, 5, T::SeriesTypeHorizontalPercentBar, 1},
        {true, 6, T::SeriesTypeLine, 2},
        {true, 7, T::SeriesTypeArea, 2},
        {true, 8, T::SeriesTypeBar, 1},
        {true, 9, T::SeriesTypePie, 2},
        {true, 10, T::SeriesTypePie, 2},
    };
    // Collects the distinct keys. The 16 cases in two orientations make 32 calls but must yield 27
    // names, so some calls have to share a template.
    QSet<QString> modelli;
    for (const CasoGrafico& c : casi)
        for (bool verticale : {false, true}) {
            const QString modello = ModelloGrafico(c.piuSerie, c.tipo, verticale);
            SCOPED_TRACE(modello.toStdString());
            modelli.insert(modello);
            TSerieGrafico s = DueSerie();
            // The one-series kinds get only IMPORTO. Name and values are removed together because
            // Nomi and Valori are matched by position.
            if (!c.piuSerie) {
                s.Nomi.removeLast();
                s.Valori.removeLast();
            }
            QChart* grafico =
                CostruisciGrafico(modello, s, FormuleGrafico("Incassi", "Mese", "Euro", ""));
            ASSERT_NE(grafico, nullptr);
            // The view takes ownership of the chart, so each pass frees its chart when the view
            // leaves scope.
            QChartView vista(grafico);
            vista.resize(550, 350);
            vista.show();
            ASSERT_EQ(grafico->series().size(), c.quante);
            // Starts from the horizontal type and changes it only for a key with a V in it.
            // QGr04B3.RPT, the vertical key of one-series type 3, has none, so SeriesTypeBar
            // stands as listed; a horizontal stacked case whose vertical key has a V must become
            // SeriesTypeStackedBar.
            QAbstractSeries::SeriesType atteso = c.serie;
            // Vertical bars stand on the x axis; the templates kept for both orientations
            // draw the same.
            if (verticale && modello.contains('V')) {
                if (atteso == T::SeriesTypeHorizontalBar)
                    atteso = T::SeriesTypeBar;
                else if (atteso == T::SeriesTypeHorizontalStackedBar)
                    atteso = T::SeriesTypeStackedBar;
                else if (atteso == T::SeriesTypeHorizontalPercentBar)
                    atteso = T::SeriesTypePercentBar;
            }
            EXPECT_EQ(grafico->series().first()->type(), atteso);
            // The title formula arrives wrapped in single quotes, as 'Incassi', and the chart must
            // show it without them.
            EXPECT_EQ(grafico->title(), "Incassi");
            const QImage img = vista.grab().toImage();
            // Lines are thin; bars and pies colour far more.
            EXPECT_GT(PixelColorati(img), 300);
        }
    // Every one of the 27 templates.
    EXPECT_EQ(modelli.size(), 27);
    EXPECT_EQ(ModelloGrafico(false, 3, true), "QGr04B3.RPT");
    EXPECT_EQ(ModelloGrafico(true, 10, true), "QGr21TP.RPT");
    // A key that belongs to no template gives null rather than an empty chart, so callers have to
    // check the result.
    EXPECT_EQ(CostruisciGrafico("QGr99.RPT", DueSerie(), {}), nullptr);
}

// The value axis shows amounts as money (1.500,00), never as the machine's plain numbers.
TEST(Grafici, LAsseDeiValoriMostraGliImportiComeDenaro)
{
    TSerieGrafico s;
    s.Etichette = {"Gennaio", "Febbraio"};
    s.Nomi = {"IMPORTO"};
    // 1500 is large enough to need the thousands separator, which is what tells the money format
    // from a plain number.
    s.Valori = {{1500, 250}};
    for (bool verticale : {false, true}) {
        QChart* grafico = CostruisciGrafico(ModelloGrafico(false, 3, verticale), s, {});
        ASSERT_NE(grafico, nullptr);
        QChartView vista(grafico);
        vista.resize(550, 350);
        vista.show();
        // Lets pending layout and paint events run before the labels are read off the scene.
        QApplication::processEvents();
        QStringList testi;
        for (QGraphicsItem* i : vista.scene()->items())
            if (auto* t = dynamic_cast<QGraphicsTextItem*>(i))
                testi << t->toPlainText();
        EXPECT_TRUE(testi.contains("1.500,00")) << testi.join('|').toStdString();
        // Joining with a bar marks where each label ends. The pattern wants a digit, a point and
        // exactly two digits before that end: 1500.00 matches, while 1.500,00 does not, since a
        // third digit follows 1.50.
        EXPECT_FALSE(testi.join('|').contains(QRegularExpression("\\d\\.\\d\\d(\\||$)")))
            << testi.join('|').toStdString();
    }
}

TEST(Grafici, LeTorteProporzionaliSonoGrandiQuantoIlLoroTotale)
{
    // Returns the relative size of each pie in series order. The cast is unchecked, so only pie
    // templates may be passed. No view adopts the chart here, hence the unique_ptr.
    const auto dimensioni = [](const QString& modello) {
        std::unique_ptr<QChart> c(CostruisciGrafico(modello, DueSerie(), {}));
        QVector<double> d;
        for (QAbstractSeries* s : c->series())
            d << static_cast<QPieSeries*>(s)->pieSize();
        return d;
    };
    const QVector<double> fisse = dimensioni("QGr20TF.RPT");
    const QVector<double> proporzionali = dimensioni("QGr21TP.RPT");
    EXPECT_DOUBLE_EQ(fisse[0], fisse[1]);
    // The area, not the diameter, follows the total: with 400 and 70 the second pie is
    // sqrt(70/400), about 0.418, times the size of the first.
    EXPECT_NEAR(proporzionali[1] / proporzionali[0], std::sqrt(70.0 / 400.0), 1e-9);
}

TEST(Grafici, LeFormuleDelTitoloEDegliAssi)
{
    // An empty title falls back to a fixed text with a trailing blank, and an empty axis to a
    // quoted blank without its prefix. The prefix appears only on axes that have a text.
    EXPECT_EQ(FormuleGrafico("", "", "", ""),
              QStringList({"'Senza titolo '", "' '", "' '", "' '"}));
    EXPECT_EQ(FormuleGrafico("Incassi", "Mese", "Euro", "Voce"),
              QStringList({"'Incassi'", "'Asse X: Mese'", "'Asse Y: Euro'", "'Asse Z: Voce'"}));
}

class GraficoRisposta : public ::testing::Test
{
protected:
    void SetUp() override
    {
        archivio = test::createArchive(base.path("archivio.fdb"));
        archivio->executeImmediate(
            "CREATE TABLE VENDITE (NUMERO INTEGER, VOCE VARCHAR(30), IMPORTO NUMERIC(15,2), "
            "SCONTO DOUBLE PRECISION)");
        // Labels run against the numbers: row 1 is Voce 150 and row 150 is Voce 1. An answer
        // ordered by NUMERO therefore never looks sorted by label, which lets the tests tell the
        // two orders apart.
        archivio->executeImmediate(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 150) DO BEGIN "
            "INSERT INTO VENDITE VALUES (:I, 'Voce ' || (151 - :I), :I * 10, :I); I = I + 1; "
            "END END");
        risposta = std::make_unique<core::TDataSetQuery>(*archivio);
    }
    void Apri(const QString& sql)
    {
        risposta->SQL = QStringList{sql};
        risposta->Apri();
    }

    // Declaration order matters: members are destroyed in reverse, so the query goes before the
    // database it reads, and the database before the folder holding its file.
    test::BaseFolder base;
    std::unique_ptr<db::Database> archivio;
    std::unique_ptr<core::TDataSetQuery> risposta;
    ui::ScopedPrompts prompts;
};

TEST_F(GraficoRisposta, OriginalePremetteLaPosizioneConLeCifreCheServono)
{
    struct Caso
    {
        int righe;
        QString prima, ultima;
    };
    for (const Caso& c :
         {Caso{150, "001.Voce 150", "150.Voce 1"}, Caso{50, "01.Voce 150", "50.Voce 101"}}) {
        // The second pass needs the previous answer closed before new SQL is set; on the first
        // pass nothing has been opened yet.
        risposta->Chiudi();
        Apri(
            QString("SELECT VOCE, IMPORTO, SCONTO FROM VENDITE WHERE NUMERO <= %1 ORDER BY NUMERO")
                .arg(c.righe));
        // The position is padded to the width of the row count, three digits for 150 rows and two
        // for 50. Without the zeros, sorting as text would put 10 before 2 and break the answer's
        // order.
        const QVector<TRigaGrafico> righe =
            RigheGrafico(*risposta, "VOCE", {"IMPORTO"}, TOrdineGrafico::Originale);
        ASSERT_EQ(righe.size(), c.righe);
        EXPECT_EQ(righe.first().Descrizione1, c.prima);
        EXPECT_EQ(righe.last().Descrizione1, c.ultima);
        // Ordered on the label, the chart keeps the answer's order.
        EXPECT_EQ(Serie(righe).Etichette.first(), c.prima);
        EXPECT_EQ(Serie(righe).Etichette.last(), c.ultima);
    }
    // "Ordina": the labels as they are, the chart ordered on them.
    const QVector<TRigaGrafico> ordinate =
        RigheGrafico(*risposta, "VOCE", {"IMPORTO", "SCONTO"}, TOrdineGrafico::Ordina);
    // The 50-row answer is still open, and two value fields give 50 rows each, one field after the
    // other: 0 to 49 are IMPORTO, 50 to 99 SCONTO.
    ASSERT_EQ(ordinate.size(), 100);
    EXPECT_EQ(ordinate.at(50).Descrizione2, "SCONTO");
    EXPECT_EQ(Serie(ordinate).Etichette.first(), "Voce 101");
}

// The chart's window answers Esc while the dialog that showed it waits, modal, for the user;
// the dialog stays, and a chart still open when it goes stays too.
TEST_F(GraficoRisposta, EscChiudeLaFinestraDelGraficoMentreIlDialogoAttende)
{
    Apri("SELECT VOCE, IMPORTO FROM VENDITE WHERE NUMERO <= 5");
    // QPointer turns null when its widget is deleted, so the checks can tell a destroyed window
    // from a hidden or surviving one.
    QPointer<QWidget> chiusa, aperta;
    {
        TGraficoForm f(nullptr, "DEMO", base.path("lavoro"), *risposta);
        // exec() blocks, so the steps are queued beforehand and run inside its event loop, while
        // the dialog is really modal. The closing reject() is what lets exec() return.
        QTimer::singleShot(0, &f, [&] {
            f.EditDescrizione1->setCurrentIndex(f.EditDescrizione1->findText("VOCE"));
            f.EditDescrizione1Change();
            f.EditValore->setCurrentIndex(f.EditValore->findText("IMPORTO"));
            f.EditValoreChange();
            f.TipoUna[0]->setChecked(true);
            ASSERT_FALSE(f.ButtonVisualizzaClick().isEmpty());
            chiusa = f.UltimaAnteprima();
            ASSERT_TRUE(chiusa && chiusa->windowHandle());
            // The key goes to the native window rather than the widget, so it is subject to modal
            // blocking as a real key press would be.
            QTest::keyClick(chiusa->windowHandle(), Qt::Key_Escape);
            QApplication::processEvents();
            EXPECT_TRUE(!chiusa || !chiusa->isVisible());
            EXPECT_TRUE(f.isVisible());
            ASSERT_FALSE(f.ButtonVisualizzaClick().isEmpty());
            aperta = f.UltimaAnteprima();
            f.reject();
        });
        f.exec();
    }
    ASSERT_TRUE(aperta);
    EXPECT_TRUE(aperta->isVisible());
    // The surviving window no longer has a dialog behind it, so the test has to free it.
    delete aperta.data();
}

TEST_F(GraficoRisposta, IlDialogoRifiutaEPoiMostraIlGrafico)
{
    // Nothing to put on the y axis but the label field itself.
    Apri("SELECT NUMERO FROM VENDITE");
    {
        TGraficoForm f(nullptr, "DEMO", base.path("lavoro"), *risposta);
        f.show();
        f.EditDescrizione1->setCurrentIndex(0);
        f.EditDescrizione1Change();
        EXPECT_EQ(f.EditValore->count(), 0);
        f.TipoUna[0]->setChecked(true);
        EXPECT_TRUE(f.ButtonVisualizzaClick().isEmpty());
        EXPECT_EQ(prompts->texts(Kind::Information),
                  QStringList{"Dati non sufficienti per la creazione del grafico!\rVerificare e "
                              "correggere"});
    }
    risposta->Chiudi();
    Apri("SELECT VOCE, IMPORTO, SCONTO, NUMERO FROM VENDITE WHERE NUMERO <= 5");
    TGraficoForm f(nullptr, "DEMO", base.path("lavoro"), *risposta);
    f.show();
    prompts->clear();
    f.ButtonCampiValoriAggiuntiviClick();
    EXPECT_EQ(prompts->texts(Kind::Information),
              QStringList{"Impostare prima i Campi relativi alle coordinate X e Y"});
    f.EditDescrizione1->setCurrentIndex(f.EditDescrizione1->findText("VOCE"));
    f.EditDescrizione1Change();
    EXPECT_EQ(f.EditAsseX->text(), "VOCE");
    f.EditValore->setCurrentIndex(f.EditValore->findText("IMPORTO"));
    f.EditValoreChange();
    EXPECT_EQ(f.EditAsseY->text(), "IMPORTO");
    f.TipoUna[4]->setChecked(true);

    // Extra value fields: the one-series group is given up for the several-series one.
    f.ButtonCampiValoriAggiuntiviClick();
    EXPECT_TRUE(f.ListaCandidati->isVisible());
    EXPECT_FALSE(f.ButtonVisualizza->isVisible());
    // Of the four fields in the answer, VOCE and IMPORTO are already taken by the axes, leaving
    // SCONTO and NUMERO in that order.
    ASSERT_EQ(f.ListaCandidati->count(), 2);
    f.ListaCandidati->item(0)->setSelected(true);
    f.ButtonOKClick();
    EXPECT_EQ(f.ListaCampiAggiunti->item(0)->text(), "SCONTO");
    EXPECT_FALSE(f.RadioGroupTipo->isEnabled());
    EXPECT_FALSE(f.TipoUna[4]->isChecked());
    EXPECT_TRUE(f.RadioGroupTipoXYZ->isEnabled());
    prompts->clear();
    EXPECT_TRUE(f.ButtonVisualizzaClick().isEmpty());
    EXPECT_EQ(prompts->texts(Kind::Information),
              QStringList{"Selezionare il tipo grafico da visualizzare!"});

    f.TipoPiu[2]->setChecked(true);
    f.RadioVerticale->setChecked(true);
    EXPECT_EQ(f.ButtonVisualizzaClick(), "QGr13VP.RPT");
    QWidget* anteprima = f.UltimaAnteprima();
    ASSERT_NE(anteprima, nullptr);
    EXPECT_EQ(anteprima->windowTitle(), "STAMPA GRAFICO");
    auto* vista = anteprima->findChild<QChartView*>("VistaGrafico");
    ASSERT_NE(vista, nullptr);
    EXPECT_EQ(vista->chart()->title(), "Senza titolo");
    // Both value fields share a single stacked series, as two bar sets.
    EXPECT_EQ(static_cast<QAbstractBarSeries*>(vista->chart()->series().first())->count(), 2);
    anteprima->close();

    // The chart was read from its work table: 5 records of each of the two series.
    const QString cartella = base.path("lavoro") + "/QUERY/RISPTMP/GRAFTMP";
    localtables::Table grafTmp;
    grafTmp.setFolder(cartella);
    grafTmp.setName("GRAFTMP.DB");
    grafTmp.open();
    ASSERT_EQ(grafTmp.recordCount(), 10);
    EXPECT_EQ(grafTmp.record(0).value(1).toString(), "IMPORTO");
    EXPECT_EQ(grafTmp.record(9).value(1).toString(), "SCONTO");
    // Rows are stored series by series, so record 9 is the SCONTO of the fifth sale, which equals
    // its NUMERO, 5.
    EXPECT_DOUBLE_EQ(grafTmp.record(9).value(2).toDouble(), 5);
    grafTmp.close();

    // A new label field takes the extra fields away again.
    f.EditDescrizione1->setCurrentIndex(f.EditDescrizione1->findText("NUMERO"));
    f.EditDescrizione1Change();
    EXPECT_EQ(f.ListaCampiAggiunti->count(), 0);
    EXPECT_TRUE(f.RadioGroupTipo->isEnabled());
}

// A work table held by someone else: the chart takes a numbered copy, which goes with the
// dialog; the base table is left as its holder has it.
TEST_F(GraficoRisposta, UnaTabellaDiLavoroOccupataPassaAUnaCopia)
{
    Apri("SELECT VOCE, IMPORTO FROM VENDITE WHERE NUMERO <= 3");
    const QString cartella = base.path("lavoro") + "/QUERY/RISPTMP/GRAFTMP";
    QString copia;
    {
        // A first dialog runs only to leave a GRAFTMP.DB with three records on disk, which can
        // then be locked.
        TGraficoForm prima(nullptr, "DEMO", base.path("lavoro"), *risposta);
        prima.EditDescrizione1->setCurrentIndex(prima.EditDescrizione1->findText("VOCE"));
        prima.EditDescrizione1Change();
        prima.EditValore->setCurrentIndex(0);
        prima.EditValoreChange();
        prima.TipoUna[0]->setChecked(true);
        ASSERT_EQ(prima.ButtonVisualizzaClick(), "QGr01N.RPT");
        prima.UltimaAnteprima()->close();
    }
    localtables::Table tenuta;
    tenuta.setFolder(cartella);
    tenuta.setName("GRAFTMP.DB");
    tenuta.open(localtables::OpenMode::Exclusive);
    {
        TGraficoForm f(nullptr, "DEMO", base.path("lavoro"), *risposta);
        f.EditDescrizione1->setCurrentIndex(f.EditDescrizione1->findText("VOCE"));
        f.EditDescrizione1Change();
        f.EditValore->setCurrentIndex(0);
        f.EditValoreChange();
        f.TipoUna[0]->setChecked(true);
        ASSERT_EQ(f.ButtonVisualizzaClick(), "QGr01N.RPT");
        // The name must be read while the dialog lives, because its end removes the copy; the
        // later check on the file relies on it.
        copia = f.TabGrafTmp().name();
        EXPECT_NE(copia.toUpper(), "GRAFTMP.DB");
        EXPECT_TRUE(QFile::exists(cartella + "/" + copia));
        auto* vista = f.UltimaAnteprima()->findChild<QChartView*>("VistaGrafico");
        ASSERT_NE(vista, nullptr);
        EXPECT_EQ(static_cast<QAbstractBarSeries*>(vista->chart()->series().first())
                      ->barSets()
                      .first()
                      ->count(),
                  3);
        f.UltimaAnteprima()->close();
    }
    EXPECT_FALSE(QFile::exists(cartella + "/" + copia));
    EXPECT_EQ(tenuta.recordCount(), 3);
}

} // namespace
