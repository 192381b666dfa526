// The local query window offscreen, opened through the core's seam as the accounting lookups
// open it: the query road that brings a code back, the one-record road, and two windows at
// once on one work folder.

#include "query/locale/nim_query_form.h"

#include "query/finestre/dialoghi_avanzati.h"
#include "query/finestre/dialoghi_campi.h"
#include "query/finestre/dialoghi_tabelle.h"
#include "query/finestre/modello_definizione.h"
#include "query/grafici/grafico_form.h"
#include "query/stampa/opzioni_stampa.h"
#include "query/stampa/stampa_query.h"

#include "core/grid/strumento_query_locale.h"
#include "platform/ini/ini_file.h"
#include "platform/ui/scripted_prompts.h"
#include "query/finestre/query_form.h"
#include "query/locale/motore_locale.h"
#include "support/anteprima_in_pdf.h"
#include "support/entro_il_limite.h"
#include "support/pdf.h"
#include "support/pilota_dialoghi.h"
#include "support/tabelle_locali_prova.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace query;

namespace {

class FinestraQueryLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dati.isValid() && lavoro.isValid());
        test::CreaClientiLocali(dati.path());
        test::CreaFattureLocali(dati.path());
        InstallaStrumentoQueryLocale();
    }
    core::TRichiestaQueryLocale Richiesta(const QString& tabella)
    {
        core::TRichiestaQueryLocale r;
        r.CartellaTabella = dati.path();
        r.Tabella = tabella;
        r.DirectoryLavoro = lavoro.path();
        r.Ditta = "DEMO2";
        r.AvvisoRitorno = "Attenzione: Mancano i campi chiave";
        return r;
    }
    QTemporaryDir dati, lavoro;
};

template <typename T> T* Figlio(QWidget& w, const char* nome)
{
    T* f = w.findChild<T*>(QString::fromLatin1(nome));
    EXPECT_NE(f, nullptr) << nome;
    return f;
}

TEST_F(FinestraQueryLocale, TheQueryRoadBringsBackTheCodeOfTheRowChosen)
{
    test::PilotaDialoghi pilota;
    // On the invoices there is no Codice: the lookup's warning, and the window stays open.
    pilota.accodaPasso("NimQueryForm", [](QWidget& w) {
        auto& f = static_cast<TNimQueryForm&>(w);
        EXPECT_EQ(f.windowTitle(), "Query - Ditta: DEMO2");
        EXPECT_TRUE(f.ButtonAggiungiT->isHidden());
        EXPECT_TRUE(f.ButtonElabAvanzate->isHidden());
        EXPECT_EQ(f.ButtonRitornaQuery->text(), "S&trutt.");
        f.ButtonEseguiInterrogazione->click();
        EXPECT_EQ(Figlio<QLabel>(w, "LabelNumeroRecord")->text(), "6");
        Figlio<QPushButton>(w, "ButtonRitorna")->click();
        EXPECT_TRUE(f.isVisible());
        f.ButtonChiudi2->click();
    });
    QString codice, errore;
    EXPECT_FALSE(core::ApriQueryLocale(Richiesta("FATTURE.DB"), codice, errore));
    EXPECT_EQ(pilota.testi(), QStringList{"Attenzione: Mancano i campi chiave"});

    pilota.accodaPasso("NimQueryForm", [](QWidget& w) {
        auto& f = static_cast<TNimQueryForm&>(w);
        // Only the clients outside Roma.
        auto& d = f.Definizione();
        for (int i = 0; i < d.rowCount(); ++i)
            if (d.Definizione()[i].Nome == "Citta")
                d.ImpostaCondizione(i, "(Citta <> 'Roma')");
        f.ButtonEseguiInterrogazione->click();
        EXPECT_EQ(f.TabRispTmp().rows.size(), 2);
        f.DBGrid2->setCurrentIndex(f.DBGrid2->model()->index(1, 0));
        Figlio<QPushButton>(w, "ButtonRitorna")->click();
    });
    EXPECT_TRUE(core::ApriQueryLocale(Richiesta("CLIENTI.DB"), codice, errore));
    EXPECT_EQ(codice, "00200");
    EXPECT_EQ(pilota.passiRimasti(), 0);
}

TEST_F(FinestraQueryLocale, TheOneRecordRoadShowsTheLookupsRecord)
{
    {
        // A code with an apostrophe stays one value of the condition.
        localtables::Table t(dati.path(), "CLIENTI");
        t.open(localtables::OpenMode::Exclusive);
        t.append({QStringLiteral("D'AN"), QStringLiteral("Apostrofo"), QStringLiteral("Bari")});
    }
    const std::pair<QString, QString> casi[] = {{"00123", "Società Àlfa"}, {"D'AN", "Apostrofo"}};
    for (const auto& [codice, nome] : casi) {
        SCOPED_TRACE(codice.toStdString());
        test::PilotaDialoghi pilota;
        pilota.accodaPasso("NimQueryForm", [&](QWidget& w) {
            auto& f = static_cast<TNimQueryForm&>(w);
            QString doppio = codice;
            doppio.replace("'", "''");
            EXPECT_EQ(f.Definizione().Definizione()[0].Condizione, "(Codice = '" + doppio + "')");
            EXPECT_TRUE(f.UnRecordAttivo());
            EXPECT_FALSE(f.ButtonRitornaQuery->isEnabled());
            EXPECT_FALSE(f.ButtonElabAvanzate->isHidden()); // the data folder is set
            EXPECT_EQ(f.TabRispTmp().rows.size(), 1);
            const QAbstractItemModel* m = f.DBGridUnRecord->model();
            ASSERT_EQ(m->rowCount(), 3);
            EXPECT_EQ(m->index(1, 0).data().toString(), "Nome");
            EXPECT_EQ(m->index(1, 1).data().toString(), nome);
            f.ButtonChiudi2->click();
        });
        auto r = Richiesta("CLIENTI.DB");
        r.UnRecord = true;
        r.Codice = codice;
        r.CartellaDati = dati.path();
        QString ritornato, errore;
        EXPECT_FALSE(core::ApriQueryLocale(r, ritornato, errore));
        EXPECT_TRUE(errore.isEmpty());
        EXPECT_EQ(pilota.passiRimasti(), 0);
        EXPECT_EQ(pilota.testi(), QStringList{});
    }
    // The one-record rows were written in the window's work area.
    EXPECT_TRUE(QFileInfo::exists(lavoro.filePath("QUERY/RISPTMP/RECTMP/RECTMP.DB")));
}

TEST_F(FinestraQueryLocale, ASecondWindowWorksOnItsOwnCopies)
{
    TNimQueryForm primo(nullptr, dati.path(), "CLIENTI.DB", lavoro.path(), {}, "DEMO2");
    const QString inttmp = lavoro.filePath("QUERY/INTTMP/INTTMP.DB");
    ASSERT_TRUE(QFileInfo::exists(inttmp));
    const auto prima = QFileInfo(inttmp).lastModified();
    QString copia;
    {
        TNimQueryForm secondo(nullptr, dati.path(), "FATTURE.DB", lavoro.path(), {}, "DEMO2");
        copia = lavoro.filePath("QUERY01/INTTMP/INTTMP.DB");
        EXPECT_TRUE(QFileInfo::exists(copia));
        EXPECT_TRUE(secondo.ButtonEseguiInterrogazioneClick());
        EXPECT_EQ(secondo.TabRispTmp().rows.size(), 6);
    }
    // The first window's definition was never rewritten; the copy went with its window.
    EXPECT_EQ(QFileInfo(inttmp).lastModified(), prima);
    EXPECT_EQ(localsql::readTable(lavoro.filePath("QUERY/INTTMP"), "INTTMP").rows.size(), 3);
    EXPECT_FALSE(QFileInfo::exists(copia));
    EXPECT_TRUE(primo.ButtonEseguiInterrogazioneClick());
    EXPECT_EQ(primo.TabRispTmp().rows.size(), 3);
}

// The answer's font is chosen through the prompts: the script answers it, for the answer's two
// views.
TEST_F(FinestraQueryLocale, TheAnswersFontIsChosenThroughThePrompts)
{
    ui::ScopedPrompts prompts;
    // A chooser standing outside the script is closed unanswered.
    test::PilotaDialoghi pilota;
    TNimQueryForm f(nullptr, dati.path(), "FATTURE.DB", lavoro.path(), {}, "DEMO2");
    f.show();
    ASSERT_TRUE(f.ButtonEseguiInterrogazioneClick()) << prompts->texts().join('|').toStdString();
    prompts->pushFont(QFont(QStringLiteral("DejaVu Serif"), 17));
    f.ButtonFont->click();
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::ChooseFont).size(), 1)
        << pilota.finestre().join(',').toStdString();
    EXPECT_EQ(f.DBGrid2->font().pointSize(), 17);
    EXPECT_EQ(f.DBGridUnRecord->font().pointSize(), 17);
}

// A run that would not end is stopped by Esc: the window stays open, says so, and runs again.
TEST_F(FinestraQueryLocale, EscStopsARunningQueryAndTheWindowStaysOpen)
{
    ui::ScopedPrompts prompts;
    TNimQueryForm f(nullptr, dati.path(), "FATTURE.DB", lavoro.path(), {}, "DEMO2");
    f.show();
    TDefinizione d = f.Definizione().Definizione();
    d[0].Condizione = "(Numero IN (WITH RECURSIVE FATTURE(N) AS (SELECT 1 UNION ALL "
                      "SELECT N + 1 FROM FATTURE) SELECT N FROM FATTURE))";
    f.Definizione().Imposta(d);
    bool occupata = false;
    QTimer::singleShot(300, &f, [&] {
        occupata = f.Occupata() && !f.DBGrid1->isEnabled();
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    // An Esc not heard would leave the run working: past half a minute the program fails.
    EXPECT_FALSE(test::EntroIlLimiteDi(std::chrono::seconds(30), "the run stopped by Esc",
                                       [&] { return f.ButtonEseguiInterrogazioneClick(); }));
    EXPECT_TRUE(occupata);
    EXPECT_EQ(prompts->texts(), QStringList{localsql::kMessaggioInterrotta});
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.Occupata());
    EXPECT_TRUE(f.DBGrid1->isEnabled());
    d[0].Condizione = "(Numero > 3)";
    f.Definizione().Imposta(d);
    EXPECT_TRUE(f.ButtonEseguiInterrogazioneClick());
    EXPECT_EQ(f.TabRispTmp().rows.size(), 3);
}

// Counts the paint events of a widget.
class ContaPitture : public QObject
{
public:
    explicit ContaPitture(QWidget* w) { w->installEventFilter(this); }
    int n = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++n;
        return false;
    }
};

// A run whose work lies in heavy function calls, rows without end of a few megabytes each
// (the engine takes few steps for them, so only its time bound would end it): the window paints
// while it works, and Esc ends it with its own message, leaving the window ready for the next
// run.
TEST_F(FinestraQueryLocale, EscEndsARunOfHeavyCallsBeforeItsTimeBound)
{
    ui::ScopedPrompts prompts;
    TNimQueryForm f(nullptr, dati.path(), "FATTURE.DB", lavoro.path(), {}, "DEMO2");
    f.show();
    TDefinizione d = f.Definizione().Definizione();
    d[0].Condizione = "(Numero IN (WITH RECURSIVE FATTURE(N) AS (SELECT 1 UNION ALL SELECT N + 1 "
                      "FROM FATTURE) SELECT N FROM FATTURE WHERE "
                      "length(replace(hex(zeroblob(1000000 + N)),'0','ab')) > 0))";
    f.Definizione().Imposta(d);
    ContaPitture pitture(&f);
    bool dipinta = false, finita = false;
    QTimer::singleShot(300, &f, [&] {
        const int prima = pitture.n;
        f.update();
        dipinta = QTest::qWaitFor([&] { return pitture.n > prima; }, 10000);
        QTest::keyClick(&f, Qt::Key_Escape);
        finita = QTest::qWaitFor([&] { return !f.Motore().SqlLocale().running(); }, 10000);
    });
    // An Esc not heard would leave the run working: past half a minute the program fails.
    EXPECT_FALSE(test::EntroIlLimiteDi(std::chrono::seconds(30), "the run stopped by Esc",
                                       [&] { return f.ButtonEseguiInterrogazioneClick(); }));
    EXPECT_TRUE(dipinta);
    EXPECT_TRUE(finita);
    EXPECT_EQ(prompts->texts(), QStringList{localsql::kMessaggioInterrotta});
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.DBGrid1->isEnabled());
    d[0].Condizione = "(Numero > 3)";
    f.Definizione().Imposta(d);
    EXPECT_TRUE(f.ButtonEseguiInterrogazioneClick());
    EXPECT_EQ(f.TabRispTmp().rows.size(), 3);
}

TEST_F(FinestraQueryLocale, VisibleFieldsReadTheLinkedTableInItsFolder)
{
    test::CreaClientiLocali(dati.filePath("ARCHIVI"), "ANAGRAFE");
    TNimQueryForm f(nullptr, dati.path(), "FATTURE.DB", lavoro.path(), {}, "DEMO2");
    f.CartellaBase = dati.path();
    f.show();
    ASSERT_FALSE(f.ButtonElabAvanzate->isHidden());
    TDefinizione d = f.Definizione().Definizione();
    d << TRigaDefinizione{5, "ANAGRAFE.DB = A", RigaTabellaCollegata, "ARCHIVI\\"}
      << TRigaDefinizione{6, "A.Codice", RigaCollegamento, "Cliente"};
    f.Definizione().Imposta(d);

    test::PilotaDialoghi pilota;
    pilota.accodaPasso("query::TElabAvanForm", [](QWidget& w) {
        static_cast<TElabAvanForm&>(w).ButtonCampiVisibili->click();
    });
    QStringList campi;
    pilota.accodaPasso("TCampiVisForm", [&](QWidget& w) {
        auto& v = static_cast<TIBCamVisForm&>(w);
        v.GrigliaTabelle->setCurrentCell(1, 0);
        QTest::keyClick(v.GrigliaTabelle, Qt::Key_F3);
        v.ButtonMostraCampiClick();
        for (int r = 0; r < v.GrigliaCampi->rowCount(); ++r)
            campi << v.GrigliaCampi->item(r, 0)->text();
        for (int r = 0; r < v.GrigliaCampi->rowCount(); ++r)
            if (v.GrigliaCampi->item(r, 0)->text() == "A.Nome") {
                v.GrigliaCampi->setCurrentCell(r, 0);
                QTest::keyClick(v.GrigliaCampi, Qt::Key_F3);
            }
        v.ButtonAggiorna->click();
    });
    f.ButtonElabAvanzate->click();
    EXPECT_EQ(pilota.passiRimasti(), 0);
    EXPECT_TRUE(campi.contains("A.Citta")) << campi.join(',').toStdString();
    bool nascosto = false;
    for (const TRigaDefinizione& r : f.Definizione().Definizione())
        nascosto = nascosto || (r.Nome == "A.Nome" && r.Mostra == RigaSoloCondizione);
    EXPECT_TRUE(nascosto);
    // The new row is read by the engine: the query still runs.
    EXPECT_TRUE(f.ButtonEseguiInterrogazioneClick());
}

// "E&limina tabella ": B joined through A keeps A in; B goes first, then A, each after the
// question, and the definition the engine reads follows; a locked query refuses at once.
TEST_F(FinestraQueryLocale, LinkedTablesAreUnlinkedLastJoinedFirst)
{
    test::CreaClientiLocali(dati.filePath("ARCHIVI"), "ANAGRAFE");
    ui::ScopedPrompts prompts;
    TNimQueryForm f(nullptr, dati.path(), "FATTURE.DB", lavoro.path(), {}, "DEMO2");
    f.CartellaBase = dati.path();
    f.show();
    ASSERT_FALSE(f.ButtonEliminaT->isHidden());
    const TDefinizione iniziale = f.Definizione().Definizione();
    TDefinizione d = iniziale;
    d << TRigaDefinizione{5, "CLIENTI.DB = A", RigaTabellaCollegata, ""}
      << TRigaDefinizione{6, "A.Codice", RigaCollegamento, "Cliente"}
      << TRigaDefinizione{7, "A.Nome", RigaCampoMostrato, ""}
      << TRigaDefinizione{8, "ANAGRAFE.DB = B", RigaTabellaCollegata, "ARCHIVI\\"}
      << TRigaDefinizione{9, "B.Codice", RigaCollegamento, "A.Codice"}
      << TRigaDefinizione{10, "B.Citta", RigaCampoMostrato, ""};
    f.Definizione().Imposta(d);

    const auto elimina = [&](const QString& nome) {
        return test::GuidaDialogo<TEliminaForm>([&] { f.ButtonEliminaT->click(); },
                                                [&](TEliminaForm& e) {
                                                    e.ComboTabelle->setCurrentText(nome);
                                                    e.ButtonOk->click();
                                                });
    };
    ASSERT_TRUE(elimina("CLIENTI.DB = A"));
    EXPECT_TRUE(prompts->texts().value(0).startsWith(
        "Cancellazione Impossibile: la tabella da eliminare"));
    EXPECT_EQ(f.Definizione().Definizione(), d);

    prompts->pushAnswer(ui::Answer::Ok);
    ASSERT_TRUE(elimina("ANAGRAFE.DB = B"));
    EXPECT_EQ(prompts->texts().last(), "Elimino la tabella e gli elementi ad essa collegata?");
    EXPECT_EQ(f.Definizione().Definizione(), d.mid(0, d.size() - 3));
    EXPECT_TRUE(f.ButtonEseguiInterrogazioneClick()) << prompts->texts().join('|').toStdString();
    f.ButtonRitornaQueryClick();
    prompts->pushAnswer(ui::Answer::Ok);
    ASSERT_TRUE(elimina("CLIENTI.DB = A"));
    EXPECT_EQ(f.Definizione().Definizione(), iniziale);

    d = iniziale;
    d << TRigaDefinizione{5, "QUERY BLOCCATA", RigaBlocco, ""};
    f.Definizione().Imposta(d);
    test::PilotaDialoghi nessuno;
    f.ButtonEliminaT->click();
    EXPECT_TRUE(nessuno.finestre().isEmpty());
    EXPECT_EQ(prompts->texts().last(),
              "Attenzione: operazione non possibile, la Query è bloccata!");
}

// The definition grid's keys act on the current row; a locked query keeps its fields as they
// are (F3 and the whole-definition buttons refused) while brackets and names still go in.
TEST_F(FinestraQueryLocale, TheDefinitionKeysAndWhatALockedQueryRefuses)
{
    ui::ScopedPrompts prompts;
    TNimQueryForm f(nullptr, dati.path(), "FATTURE.DB", lavoro.path(), {}, "DEMO2");
    f.show();
    TModelloDefinizione& m = f.Definizione();
    const auto riga = [&] { return m.Definizione()[0]; };
    f.DBGrid1->setCurrentIndex(m.index(0, TModelloDefinizione::ColCondizione));
    ASSERT_EQ(riga().Mostra, RigaCampoMostrato);
    QTest::keyClick(f.DBGrid1, Qt::Key_F3);
    EXPECT_EQ(riga().Mostra, RigaSoloCondizione);
    QTest::keyClick(f.DBGrid1, Qt::Key_F5);
    EXPECT_EQ(riga().Condizione, riga().Nome);
    f.ButtonSelezionaTutto->click();
    EXPECT_EQ(riga().Mostra, RigaCampoMostrato);

    TDefinizione d = m.Definizione();
    d << TRigaDefinizione{static_cast<int>(d.size()) + 1, "QUERY BLOCCATA", RigaBlocco, ""};
    m.Imposta(d);
    f.DBGrid1->setCurrentIndex(m.index(0, TModelloDefinizione::ColCondizione));
    QTest::keyClick(f.DBGrid1, Qt::Key_F3);
    f.ButtonDeselezionaTutto->click();
    f.ButtonSelezionaTutto->click();
    EXPECT_EQ(m.Definizione(), d);
    EXPECT_EQ(prompts->texts(),
              QStringList(2, "Attenzione: operazione non possibile, la Query è bloccata!"));
    QTest::keyClick(f.DBGrid1, Qt::Key_F5);
    EXPECT_EQ(riga().Condizione, riga().Nome + riga().Nome);
}

// The answer's values in column `campo`, row by row, as the grid shows them.
QStringList Colonna(const TNimQueryForm& f, const QString& campo)
{
    const QAbstractItemModel* m = f.DBGrid2->model();
    int c = 0;
    while (c < m->columnCount() && m->headerData(c, Qt::Horizontal).toString() != campo)
        ++c;
    QStringList valori;
    for (int r = 0; r < m->rowCount(); ++r)
        valori << m->index(r, c).data().toString();
    return valori;
}

// "&Ord./Tot.": the key fields moved into the key, each with its direction; none empties it.
void Ordina(TNimQueryForm& f, const QList<std::pair<QString, bool>>& chiave)
{
    test::PilotaDialoghi pilota;
    pilota.accodaPasso("TOrdETotForm", [&](QWidget& w) {
        auto& d = static_cast<TOrdETotForm&>(w);
        while (d.ListChiave->count() > 0) {
            d.ListChiave->setCurrentRow(0);
            d.Sposta(d.ListChiave);
        }
        // Each field added, then its direction: the added field is the one the buttons set.
        for (const auto& [nome, discendente] : chiave) {
            d.ListDisponibili->setCurrentItem(
                d.ListDisponibili->findItems(nome, Qt::MatchExactly).value(0));
            d.Sposta(d.ListDisponibili);
            d.RadioDecrescente->setChecked(discendente);
            d.RadioCrescente->setChecked(!discendente);
        }
        d.ButtonAggiorna->click();
    });
    f.ButtonOrdina->click();
    EXPECT_EQ(pilota.passiRimasti(), 0);
}

// Order and totals reopen the answer ordered by the fields named; a field of the main table
// that a linked table also has is named with its table, so the order is not ambiguous.
TEST_F(FinestraQueryLocale, TheAnswerIsOrderedByItsFieldNames)
{
    ui::ScopedPrompts prompts;
    TNimQueryForm f(nullptr, dati.path(), "FATTURE.DB", lavoro.path(), {}, "DEMO2");
    f.show();
    ASSERT_TRUE(f.ButtonEseguiInterrogazioneClick());
    Ordina(f, {{"Cliente", false}, {"Importo", true}});
    EXPECT_EQ(Colonna(f, "Numero"), QStringList({"2", "1", "4", "3", "5", "6"}));
    EXPECT_TRUE(f.Motore().OrdinamentoApplicato);
    // An empty key gives the answer back in the table's order.
    Ordina(f, {});
    EXPECT_EQ(Colonna(f, "Numero"), QStringList({"1", "2", "3", "4", "5", "6"}));
    EXPECT_FALSE(f.Motore().OrdinamentoApplicato);

    test::CreaClientiLocali(dati.filePath("ARCHIVI"), "ANAGRAFE");
    TNimQueryForm g(nullptr, dati.path(), "CLIENTI.DB", lavoro.path(), {}, "DEMO2");
    g.CartellaBase = dati.path();
    g.show();
    TDefinizione d = g.Definizione().Definizione();
    d << TRigaDefinizione{4, "ANAGRAFE.DB = B", RigaTabellaCollegata, "ARCHIVI\\"}
      << TRigaDefinizione{5, "B.Codice", RigaCollegamento, "Codice"}
      << TRigaDefinizione{6, "B.Nome", RigaCampoMostrato, ""};
    g.Definizione().Imposta(d);
    ASSERT_TRUE(g.ButtonEseguiInterrogazioneClick()) << prompts->texts().join('|').toStdString();
    Ordina(g, {{"Citta", true}});
    EXPECT_EQ(Colonna(g, "Codice"), QStringList({"00300", "00200", "00123"}))
        << prompts->texts().join('|').toStdString();
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join('|').toStdString();
}

// The answer grid's keys: F3 hides the current column but never the last one shown, F4 shows
// every column again at its first width, F5 cycles the column's grouping of digits as the grid
// shows it; "&Ord./Tot." keeps the widths the user gave the columns.
TEST_F(FinestraQueryLocale, TheAnswerKeysHideRestoreAndGroupItsColumns)
{
    TNimQueryForm f(nullptr, dati.path(), "FATTURE.DB", lavoro.path(), {}, "DEMO2");
    f.show();
    ASSERT_TRUE(f.ButtonEseguiInterrogazioneClick());
    QTableView& g = *f.DBGrid2;
    const int colonne = g.model()->columnCount();
    ASSERT_EQ(colonne, 4);
    QVector<int> prime;
    for (int c = 0; c < colonne; ++c)
        prime << g.columnWidth(c);

    for (int c = 0; c < colonne; ++c) {
        g.setCurrentIndex(g.model()->index(0, c));
        QTest::keyClick(&g, Qt::Key_F3);
    }
    for (int c = 0; c + 1 < colonne; ++c)
        EXPECT_TRUE(g.isColumnHidden(c)) << c;
    EXPECT_FALSE(g.isColumnHidden(colonne - 1));
    g.setColumnWidth(colonne - 1, prime[colonne - 1] + 50);
    QTest::keyClick(&g, Qt::Key_F4);
    for (int c = 0; c < colonne; ++c) {
        EXPECT_FALSE(g.isColumnHidden(c)) << c;
        EXPECT_EQ(g.columnWidth(c), prime[c]) << c;
    }

    // Importo, 100.5 on the first row.
    const int importo = 3;
    g.setCurrentIndex(g.model()->index(0, importo));
    QStringList visti{g.model()->index(0, importo).data().toString()};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&g, Qt::Key_F5);
        visti << g.model()->index(0, importo).data().toString();
    }
    // With decimals, then whole, then as at first.
    EXPECT_EQ(visti[1], "100,50");
    EXPECT_FALSE(visti[2].contains(',')) << visti[2].toStdString();
    EXPECT_NE(visti[2], visti[1]);
    EXPECT_EQ(visti[3], visti[0]);

    g.setColumnWidth(1, prime[1] + 77);
    g.setColumnHidden(0, true);
    Ordina(f, {{"Cliente", true}});
    EXPECT_EQ(Colonna(f, "Cliente").value(0), "00999");
    EXPECT_TRUE(g.isColumnHidden(0));
    EXPECT_EQ(g.columnWidth(1), prime[1] + 77);
}

// "So&mma" and "&Grafico" read the local answer: money adds up to the cent, the chart is drawn.
TEST_F(FinestraQueryLocale, TheSumAndTheChartReadTheLocalAnswer)
{
    TNimQueryForm f(nullptr, dati.path(), "FATTURE.DB", lavoro.path(), {}, "DEMO2");
    f.show();
    ASSERT_TRUE(f.ButtonEseguiInterrogazioneClick());
    test::PilotaDialoghi pilota;
    QString somma;
    pilota.accodaPasso("TSommaForm", [&](QWidget& w) {
        auto& d = static_cast<TSommaForm&>(w);
        d.ListCampi->setCurrentText("Importo");
        somma = d.Somma();
        d.ButtonOk->click();
    });
    f.ButtonSomma->click();
    EXPECT_EQ(somma, "366,75");

    QImage immagine;
    QString modello;
    pilota.accodaPasso("GraficoForm", [&](QWidget& w) {
        auto& g = static_cast<TGraficoForm&>(w);
        g.EditDescrizione1->setCurrentIndex(g.EditDescrizione1->findText("Cliente"));
        g.EditDescrizione1Change();
        EXPECT_EQ(g.EditValore->findText("Cliente"), -1);
        g.EditValore->setCurrentIndex(g.EditValore->findText("Importo"));
        g.EditValoreChange();
        g.TipoUna[0]->setChecked(true);
        modello = g.ButtonVisualizzaClick();
        if (QWidget* a = g.UltimaAnteprima()) {
            immagine = a->grab().toImage();
            a->close();
        }
        g.ButtonChiudi->click();
    });
    f.ButtonGrafico->click();
    EXPECT_EQ(pilota.passiRimasti(), 0);
    EXPECT_EQ(modello, "QGr01N.RPT");
    ASSERT_FALSE(immagine.isNull());
    // Something is drawn: the picture is not of one colour.
    QSet<QRgb> colori;
    for (int y = 0; y < immagine.height(); y += 7)
        for (int x = 0; x < immagine.width(); x += 7)
            colori.insert(immagine.pixel(x, y));
    EXPECT_GT(colori.size(), 2);
}

// The one-record rows of a memo of 300 characters with line breaks: whole, in pieces of at
// most 100 characters, only when the settings say "Si"; else one row, cut, breaks as blanks.
TEST_F(FinestraQueryLocale, TheMemoIsSplitOnlyWhenTheSettingsSaySo)
{
    test::CreaNoteLocali(dati.path());
    const QString testo = localsql::readTable(dati.path(), "NOTE").rows[0][1].toString();
    ASSERT_EQ(testo.size(), 300);
    ASSERT_TRUE(testo.contains("\r\n"));
    QString unaRiga = testo.left(100);
    unaRiga.replace('\r', ' ').replace('\n', ' ');
    const QString ini = lavoro.filePath("marvito.ini");
    for (const char* valore : {"Si", "No", ""}) {
        SCOPED_TRACE(valore);
        QFile::remove(ini);
        if (*valore)
            ini::IniFile(ini).writeString("DEMO2", "StampaMemoEstesi", valore);
        TNimQueryForm f(nullptr, dati.path(), "NOTE.DB", lavoro.path(), {}, "DEMO2");
        f.FileImpostazioni = ini;
        f.show();
        ASSERT_TRUE(f.ButtonEseguiInterrogazioneClick());
        f.DBGrid2->setCurrentIndex(f.DBGrid2->model()->index(0, 0));
        QTest::keyClick(f.DBGrid2, Qt::Key_F7);
        ASSERT_TRUE(f.UnRecordAttivo());
        const QAbstractItemModel* m = f.DBGridUnRecord->model();
        QStringList pezzi;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == "Testo")
                pezzi << m->index(r, 1).data().toString();
        if (QByteArray(valore) == "Si") {
            ASSERT_GE(pezzi.size(), 3);
            for (const QString& p : pezzi)
                EXPECT_LE(p.size(), 100) << p.toStdString();
            // Broken at blanks and breaks: every word whole, in its order.
            EXPECT_EQ(pezzi.join(' ').simplified(), testo.simplified());
        } else {
            EXPECT_EQ(pezzi, QStringList{unaRiga});
        }
        // Money shows as money in the one-record rows too.
        EXPECT_EQ(m->index(m->rowCount() - 2, 1).data().toString(), "1.234,50");
    }
}

// "&Stampa" on the local answer through the print library: the preview printed to PDF holds
// the title, money as money and the fixed decimals as text.
TEST_F(FinestraQueryLocale, ThePrintOfTheLocalAnswerReachesThePaper)
{
    test::CreaNoteLocali(dati.path());
    QTemporaryDir bin;
    ui::ScopedPrompts prompts;
    TNimQueryForm f(nullptr, dati.path(), "NOTE.DB", lavoro.path(), bin.path(), "DEMO2");
    f.FileImpostazioni = lavoro.filePath("marvito.ini");
    f.show();
    ASSERT_TRUE(f.ButtonEseguiInterrogazioneClick());
    // The memo left out of the print: F3 on its column.
    f.DBGrid2->setCurrentIndex(f.DBGrid2->model()->index(0, 1));
    QTest::keyClick(f.DBGrid2, Qt::Key_F3);
    ASSERT_TRUE(f.DBGrid2->isColumnHidden(1));

    const QString pdf = lavoro.filePath("risposta.pdf");
    test::PilotaDialoghi pilota;
    pilota.accodaPasso("TitStForm", [](QWidget& w) {
        auto& d = static_cast<TTitStForm&>(w);
        EXPECT_TRUE(d.EditTitolo->text().startsWith("Ditta: DEMO2 Tabella: NOTE.DB  Data: "));
        d.RadioGroup1->button(0)->click();
        d.ButtonOk->click();
    });
    // The print's own options before the preview.
    pilota.accodaPasso("OpzioniStampaLst",
                       [](QWidget& w) { static_cast<TOpzioniStampaLst&>(w).ButtonOk->click(); });
    test::AccodaAnteprimaInPdf(pilota, pdf);
    f.ButtonStampa->click();
    EXPECT_EQ(pilota.passiRimasti(), 0) << prompts->texts().join('|').toStdString();
    const QString letto = test::paginePdf(pdf).join('\n');
    EXPECT_TRUE(letto.contains("Ditta: DEMO2 Tabella: NOTE.DB")) << letto.toStdString();
    EXPECT_TRUE(letto.contains("1.234,50")) << letto.toStdString();
    EXPECT_TRUE(letto.contains("22,00")) << letto.toStdString();
    EXPECT_FALSE(letto.contains("parola00")) << letto.toStdString();
    // The project went to the bin folder's Report folder.
    EXPECT_TRUE(QFileInfo::exists(bin.filePath("Report/QorTemp.lst")));
}

// Print-and-close: after the run at activation the print road opens, and the timer's first
// tick closes the window.
TEST_F(FinestraQueryLocale, PrintAndCloseClosesTheWindowAfterThePrint)
{
    TNimQueryForm f(nullptr, dati.path(), "FATTURE.DB", lavoro.path(), {}, "DEMO2");
    f.FileImpostazioni = lavoro.filePath("marvito.ini");
    f.EseguiSubito = true;
    f.StampaEChiudi = true;
    bool scattato = false;
    QObject::connect(f.Timer1, &QTimer::timeout, [&] { scattato = true; });
    f.show();
    test::PilotaDialoghi pilota;
    int righe = -1;
    pilota.accodaPasso("TitStForm", [&](QWidget& w) {
        righe = f.TabRispTmp().rows.size();
        static_cast<TTitStForm&>(w).ButtonCancel->click();
    });
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return !f.isVisible(); }));
    EXPECT_EQ(pilota.passiRimasti(), 0);
    EXPECT_EQ(righe, 6);
    EXPECT_TRUE(scattato);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(FinestraQueryLocale, AnswerOnlyModeShowsTheWholeTableAtActivation)
{
    TNimQueryForm f(nullptr, dati.path(), "FATTURE.DB", lavoro.path(), {}, "DEMO2");
    f.SoloRisposta = true;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_EQ(f.TabRispTmp().rows.size(), 6);
    EXPECT_EQ(f.Motore().UltimaIstruzione(), QStringList({"SELECT *", "FROM FATTURE"}));
    EXPECT_EQ(f.LabelNumeroRecord->text(), "6");
    EXPECT_TRUE(f.DBGrid2->isVisible());
    EXPECT_TRUE(f.PanelBasso->isVisible());
    EXPECT_FALSE(f.PanelDestro->isVisible());
    EXPECT_FALSE(f.ButtonRitornaQuery->isVisible());
    EXPECT_TRUE(f.ButtonChiudi2->isVisible());
}

} // namespace
