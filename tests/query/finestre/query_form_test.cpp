// The query window on the demo archive's clients, driven offscreen: fields picked with F3,
// conditions typed, the run, order and totals with a direction per key, a count and its
// total, the one-record view and the copy of the statement.

#include "query/finestre/query_form.h"

#include "core/ui/dialoghi_input.h"
#include "core/ui/edit_data.h"
#include "core/ui/info_elab_form.h"
#include "core/ui/mostra_memo_form.h"
#include "host/fine_programma.h"
#include "platform/ui/ending.h"
#include "platform/ui/scripted_prompts.h"
#include "query/finestre/apertura_query.h"
#include "query/finestre/dialoghi_campi.h"
#include "query/motore/motore_query.h"
#include "query/stampa/opzioni_stampa.h"
#include "query/stampa/stampa_query.h"
#include "support/anteprima_in_pdf.h"
#include "support/archivi.h"
#include "support/fine_richiesta.h"
#include "support/pdf.h"
#include "support/pilota_dialoghi.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

using namespace query;
using Kind = ui::ScriptedPrompts::Shown;

namespace {

void Tasto(QWidget* w, int tasto, Qt::KeyboardModifiers modificatori = Qt::NoModifier,
           const QString& testo = {})
{
    QKeyEvent giu(QEvent::KeyPress, tasto, modificatori, testo);
    QKeyEvent su(QEvent::KeyRelease, tasto, modificatori, testo);
    QApplication::sendEvent(w, &giu);
    QApplication::sendEvent(w, &su);
}

class QueryForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        archivio = test::createMainArchive(base.path("archivio.fdb"), true);
        form = std::make_unique<TIBLQueryForm>(*archivio, "CLIENTI", "", base.path("lavoro"),
                                               "DEMO", 1);
        form->resize(1000, 700);
        form->show();
    }

    int Riga(const QString& nome)
    {
        const TDefinizione& d = form->Definizione().Definizione();
        for (int i = 0; i < d.size(); ++i)
            if (d[i].Nome == nome)
                return i;
        return -1;
    }
    void Vai(const QString& nome)
    {
        form->DBGrid1->setCurrentIndex(
            form->Definizione().index(Riga(nome), TModelloDefinizione::ColCondizione));
    }
    void Scrivi(const QString& nome, const QString& condizione)
    {
        Vai(nome);
        form->Definizione().setData(form->DBGrid1->currentIndex(), condizione);
    }
    QStringList Colonna(const QString& nome)
    {
        core::TDataSet* r = form->Risposta();
        r->LeggiTutte();
        QStringList v;
        for (int i = 0; i < r->NumeroRighe(); ++i)
            v << r->ValoreIn(i, r->IndiceCampo(nome)).toString();
        return v;
    }

    test::BaseFolder base;
    std::unique_ptr<db::Database> archivio;
    ui::ScopedPrompts prompts;
    std::unique_ptr<TIBLQueryForm> form;
};

TEST_F(QueryForm, PickTypeRunSortAndOneRecord)
{
    EXPECT_EQ(form->windowTitle(), "Query - Ditta: DEMO");
    EXPECT_EQ(Riga("CODICE"), 0);
    form->ButtonDeselezionaTutto->click();
    for (const char* campo : {"CODICE", "RAGSOC", "CITTA"}) {
        Vai(campo);
        Tasto(form->DBGrid1, Qt::Key_F3);
    }
    const TDefinizione& d = form->Definizione().Definizione();
    EXPECT_EQ(std::count_if(d.begin(), d.end(), [](auto& r) { return r.Mostra == 1; }), 3);

    // A typed apostrophe finds the stored accent.
    Scrivi("RAGSOC", "d'angelo");
    form->ButtonEseguiInterrogazione->click();
    ASSERT_TRUE(form->VistaRisposta()) << prompts->texts().join('|').toStdString();
    EXPECT_EQ(Colonna("CODICE"), QStringList{"0000003"});
    EXPECT_EQ(form->Risposta()->NumeroCampi(), 3);

    form->ButtonRitornaQuery->click();
    EXPECT_FALSE(form->VistaRisposta());
    Scrivi("RAGSOC", "");
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    EXPECT_EQ(Colonna("CODICE").size(), 3);

    // The city descending, then the code ascending: each key keeps its direction.
    ASSERT_TRUE(test::GuidaDialogo<TOrdETotForm>([&] { form->ButtonOrdina->click(); },
                                                 [](TOrdETotForm& o) {
                                                     auto sposta = [&](const QString& nome) {
                                                         auto v = o.ListDisponibili->findItems(
                                                             nome, Qt::MatchExactly);
                                                         o.ListDisponibili->setCurrentItem(v[0]);
                                                         o.Sposta(o.ListDisponibili);
                                                     };
                                                     // The direction chosen is the
                                                     // current key field's: the one
                                                     // just added.
                                                     sposta("CITTA");
                                                     o.RadioDecrescente->setChecked(true);
                                                     sposta("CODICE");
                                                     o.RadioCrescente->setChecked(true);
                                                     o.ButtonAggiorna->click();
                                                 }));
    const QStringList sql = form->Motore().RispostaQuery().SQL;
    EXPECT_EQ(sql.mid(sql.indexOf("ORDER BY")), QStringList({"ORDER BY", "3 DESCENDING, ", "1"}));
    EXPECT_EQ(Colonna("CITTA"), QStringList({"ROMA", "NAPOLI", "MILANO"}));
    EXPECT_EQ(form->Motore().CodiciRaggruppa[2], 10100);
    EXPECT_EQ(form->Motore().CodiciRaggruppa[0], 200);

    // Running the dialog again replaces the order rather than adding one.
    ASSERT_TRUE(test::GuidaDialogo<TOrdETotForm>([&] { form->ButtonOrdina->click(); },
                                                 [](TOrdETotForm& o) {
                                                     o.ListChiave->setCurrentRow(0);
                                                     o.Sposta(o.ListChiave);
                                                     o.ButtonAggiorna->click();
                                                 }));
    EXPECT_EQ(form->Motore().RispostaQuery().SQL.mid(sql.indexOf("ORDER BY")),
              QStringList({"ORDER BY", "1"}));
    // "Decrescente" chosen right after a key field is added is that field's direction.
    ASSERT_TRUE(test::GuidaDialogo<TOrdETotForm>(
        [&] { form->ButtonOrdina->click(); },
        [](TOrdETotForm& o) {
            o.ListDisponibili->setCurrentItem(
                o.ListDisponibili->findItems("CITTA", Qt::MatchExactly).value(0));
            o.Sposta(o.ListDisponibili);
            o.RadioDecrescente->click();
            o.ButtonAggiorna->click();
        }));
    EXPECT_EQ(form->Motore().RispostaQuery().SQL.mid(sql.indexOf("ORDER BY")),
              QStringList({"ORDER BY", "1, ", "3 DESCENDING"}));

    // One record: a row per shown field.
    form->DBGrid2->setCurrentIndex(form->DBGrid2->model()->index(1, 0));
    Tasto(form->DBGrid2, Qt::Key_F7);
    ASSERT_TRUE(form->UnRecordAttivo());
    EXPECT_EQ(form->DBGrid2->model()->rowCount(), 3);
    EXPECT_EQ(form->DBGrid2->model()->index(2, 1).data().toString(), "MILANO");
    EXPECT_FALSE(form->ButtonRitornaQuery->isVisible());
    Tasto(form->DBGrid2, Qt::Key_F7);
    EXPECT_FALSE(form->UnRecordAttivo());
    EXPECT_EQ(form->DBGrid2->model()->columnCount(), 3);
    // Back on the answer, the record's row is current and highlighted whole.
    EXPECT_EQ(form->DBGrid2->currentIndex().row(), 1);
    EXPECT_TRUE(form->DBGrid2->selectionModel()->isRowSelected(1, {}));

    form->ButtonNumeroRecord->click();
    EXPECT_EQ(prompts->texts(Kind::Information).last(), "Numero record presenti: 3");
}

// F7 on a record, back, F7 on another: the one-record view holds the fields of the record F7
// was last pressed on, one row each, its code first and in sight, whatever records were viewed
// before; and "&Stampa" in the view prints that record alone.
TEST_F(QueryForm, TheOneRecordViewAndItsPrintHoldOnlyTheRecordF7WasPressedOn)
{
    QDir().mkpath(base.path("bin"));
    form = std::make_unique<TIBLQueryForm>(*archivio, "CLIENTI", base.path("bin"),
                                           base.path("lavoro"), "DEMO", 1);
    form->resize(1000, 700);
    form->show();
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick())
        << prompts->texts().join('|').toStdString();
    const QStringList codici = Colonna("CODICE");
    const QStringList ragsoc = Colonna("RAGSOC");
    ASSERT_GE(codici.size(), 3);
    core::TDataSet* risposta = form->Risposta();
    QStringList campi;
    for (int c = 0; c < risposta->NumeroCampi(); ++c)
        campi << risposta->NomeCampo(c);
    ASSERT_EQ(campi.value(0), "CODICE");

    QTableView* vista = form->DBGrid2;
    const auto colonna = [vista](int c) {
        QStringList v;
        for (int r = 0; r < vista->model()->rowCount(); ++r)
            v << vista->model()->index(r, c).data().toString();
        return v;
    };
    // The last record viewed stays in the view for the print.
    for (const int riga : {0, 2, 1, 2}) {
        SCOPED_TRACE(riga);
        if (form->UnRecordAttivo())
            Tasto(vista, Qt::Key_F7);
        ASSERT_FALSE(form->UnRecordAttivo());
        vista->setCurrentIndex(vista->model()->index(riga, 0));
        Tasto(vista, Qt::Key_F7);
        ASSERT_TRUE(form->UnRecordAttivo());
        // A row per field: the count said plainly, the names compared once it holds.
        const QStringList nomi = colonna(0);
        EXPECT_EQ(nomi.size(), campi.size())
            << "the view holds " << nomi.size() << " rows, expected " << campi.size()
            << " (one per field)";
        if (nomi.size() == campi.size()) {
            EXPECT_EQ(nomi, campi);
        }
        EXPECT_EQ(colonna(1).value(0), codici[riga]);
        EXPECT_EQ(colonna(1).value(campi.indexOf("RAGSOC")), ragsoc[riga]);
        EXPECT_TRUE(
            vista->viewport()->rect().intersects(vista->visualRect(vista->model()->index(0, 1))));
    }

    const QString pdf = base.path("unrecord.pdf");
    test::PilotaDialoghi pilota;
    pilota.accodaPasso("TitStForm", [](QWidget& w) {
        auto& d = static_cast<TTitStForm&>(w);
        d.RadioGroup1->button(0)->click();
        d.ButtonOk->click();
    });
    pilota.accodaPasso("OpzioniStampaLst",
                       [](QWidget& w) { static_cast<TOpzioniStampaLst&>(w).ButtonOk->click(); });
    test::AccodaAnteprimaInPdf(pilota, pdf);
    form->ButtonStampa->click();
    ASSERT_EQ(pilota.passiRimasti(), 0) << prompts->texts().join('|').toStdString();
    const QString letto = test::paginePdf(pdf).join('\n');
    // A record's print holds its code once, on the row of the field CODICE.
    static const QRegularExpression codice(QStringLiteral("\\bCODICE\\s+(\\S+)"));
    QStringList stampati;
    for (auto m = codice.globalMatch(letto); m.hasNext();)
        stampati << m.next().captured(1);
    EXPECT_EQ(stampati, QStringList{codici[2]}) << letto.toStdString();
}

// Sees the window that reads the rest of an answer when it shows; `ferma` presses its "Annulla"
// as soon as it can.
class OsservaLettura : public QObject
{
public:
    explicit OsservaLettura(bool ferma) : ferma_(ferma) { qApp->installEventFilter(this); }
    ~OsservaLettura() override { qApp->removeEventFilter(this); }
    QStringList testi;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && o->objectName() == "LetturaRisposta")
            if (auto* f = qobject_cast<core::TInfoElabForm*>(o)) {
                testi << f->Label1->text();
                if (ferma_)
                    QTimer::singleShot(0, f->ButtonAnnulla, &QPushButton::click);
            }
        return false;
    }

private:
    bool ferma_;
};

// An answer longer than the grid's first read: 120 services priced 1,25 each, their price
// totalled at the end. Printed in each of the three layouts, the print holds every code once
// and ends on the total of every row, 150,00 (the 50 rows of a first read make 62,50); stopped
// while the rest of the answer is read, nothing is printed and no print dialog opens.
TEST_F(QueryForm, ThePrintHoldsEveryRowOfTheAnswerAndTheTotalOfEveryRow)
{
    archivio->executeImmediate(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 120) DO BEGIN "
        "INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE, GRUPPOPRESTAZIONE, "
        "PREZZOBASE) VALUES ('Q' || LPAD(:I, 3, '0'), 'Prova', 'QQQ', 1.25); I = I + 1; END END");
    QDir().mkpath(base.path("bin/Report"));
    QStringList codici;
    for (int i = 1; i <= 120; ++i)
        codici << QStringLiteral("Q%1").arg(i, 3, 10, QLatin1Char('0'));

    struct Caso
    {
        const char* nome;
        int tipo;
        bool ferma;
    };
    for (const Caso& caso : {Caso{"avanzata", 0, false}, Caso{"semplice", 1, false},
                             Caso{"veloce", 2, false}, Caso{"fermata", 0, true}}) {
        SCOPED_TRACE(caso.nome);
        form = std::make_unique<TIBLQueryForm>(*archivio, "PRESTSTD", base.path("bin"),
                                               base.path("lavoro"), "DEMO", 1);
        form->resize(1000, 700);
        form->show();
        form->ButtonDeselezionaTutto->click();
        for (const char* campo : {"CODICEPRESTAZIONE", "PREZZOBASE"}) {
            Vai(campo);
            Tasto(form->DBGrid1, Qt::Key_F3);
        }
        Scrivi("GRUPPOPRESTAZIONE", "(GRUPPOPRESTAZIONE='QQQ')");
        ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick())
            << prompts->texts().join('|').toStdString();
        core::TDataSet* risposta = form->Risposta();
        ASSERT_LT(risposta->NumeroRighe(), 120) << "the grid has read the whole answer already";
        const int prezzo = risposta->IndiceCampo("PREZZOBASE");
        ASSERT_GE(prezzo, 0);
        form->Motore().CodiciRaggruppa[prezzo] = 10; // totalled at the end

        const QString pdf = base.path(QStringLiteral("%1.pdf").arg(caso.nome));
        test::PilotaDialoghi pilota;
        OsservaLettura lettura(caso.ferma);
        if (caso.ferma) {
            prompts->pushAnswer(ui::Answer::Yes);
        } else {
            pilota.accodaPasso("TitStForm", [&](QWidget& w) {
                auto& d = static_cast<TTitStForm&>(w);
                d.RadioGroup1->button(caso.tipo)->click();
                d.ButtonOk->click();
            });
            if (caso.tipo != 2)
                pilota.accodaPasso("OpzioniStampaLst", [](QWidget& w) {
                    static_cast<TOpzioniStampaLst&>(w).ButtonOk->click();
                });
            test::AccodaAnteprimaInPdf(pilota, pdf);
        }
        form->ButtonStampa->click();
        if (caso.ferma) {
            EXPECT_EQ(lettura.testi, QStringList{"Lettura dei dati in corso..."});
            EXPECT_EQ(pilota.finestre(), QStringList()) << "a print window opened";
            EXPECT_FALSE(QFileInfo::exists(pdf));
            continue;
        }
        ASSERT_EQ(pilota.passiRimasti(), 0) << prompts->texts().join('|').toStdString();
        const QString letto = test::paginePdf(pdf).join('\n');
        static const QRegularExpression codice(QStringLiteral("\\bQ\\d{3}\\b"));
        QStringList stampati;
        for (auto m = codice.globalMatch(letto); m.hasNext();)
            stampati << m.next().captured(0);
        EXPECT_EQ(stampati, codici) << letto.toStdString();
        EXPECT_TRUE(letto.contains("150,00")) << letto.toStdString();
        EXPECT_FALSE(letto.contains("62,50")) << letto.toStdString();
    }
}

// The answer grid's keys: F3 hides the current column but never the last one shown, F4 shows
// every column again at its first width, F5 cycles the column's grouping of digits; "&Ord./Tot."
// keeps the widths the user gave the columns.
TEST_F(QueryForm, TheAnswerKeysHideRestoreAndGroupItsColumns)
{
    form->ButtonDeselezionaTutto->click();
    for (const char* campo : {"CODICE", "RAGSOC", "CITTA"}) {
        Vai(campo);
        Tasto(form->DBGrid1, Qt::Key_F3);
    }
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick())
        << prompts->texts().join('|').toStdString();
    QTableView& g = *form->DBGrid2;
    const int colonne = g.model()->columnCount();
    ASSERT_EQ(colonne, 3);
    QVector<int> prime;
    for (int c = 0; c < colonne; ++c)
        prime << g.columnWidth(c);

    for (int c = 0; c < colonne; ++c) {
        g.setCurrentIndex(g.model()->index(0, c));
        Tasto(&g, Qt::Key_F3);
    }
    for (int c = 0; c + 1 < colonne; ++c)
        EXPECT_TRUE(g.isColumnHidden(c)) << c;
    EXPECT_FALSE(g.isColumnHidden(colonne - 1));
    g.setColumnWidth(colonne - 1, prime[colonne - 1] + 50);
    Tasto(&g, Qt::Key_F4);
    for (int c = 0; c < colonne; ++c) {
        EXPECT_FALSE(g.isColumnHidden(c)) << c;
        EXPECT_EQ(g.columnWidth(c), prime[c]) << c;
    }

    g.setCurrentIndex(g.model()->index(0, 0));
    QList<int> tipi;
    for (int i = 0; i < 3; ++i) {
        Tasto(&g, Qt::Key_F5);
        tipi << form->Motore().CodiciRaggruppa.TipoRaggruppamento(0);
    }
    EXPECT_EQ(tipi, QList<int>({1, 2, 0}));

    g.setColumnWidth(1, prime[1] + 77);
    g.setColumnHidden(0, true);
    ASSERT_TRUE(test::GuidaDialogo<TOrdETotForm>(
        [&] { form->ButtonOrdina->click(); },
        [](TOrdETotForm& o) {
            o.ListDisponibili->setCurrentItem(
                o.ListDisponibili->findItems("CITTA", Qt::MatchExactly).value(0));
            o.Sposta(o.ListDisponibili);
            o.ButtonAggiorna->click();
        }));
    EXPECT_EQ(Colonna("CITTA"), QStringList({"MILANO", "NAPOLI", "ROMA"}));
    EXPECT_TRUE(g.isColumnHidden(0));
    EXPECT_EQ(g.columnWidth(1), prime[1] + 77);
}

// The answer's columns are as wide as the fields' display sizes, not their names: the print,
// which takes the widths the grid shows, prints a client's whole name.
TEST_F(QueryForm, AnswerColumnsTakeTheFieldsDisplaySize)
{
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick())
        << prompts->texts().join('|').toStdString();
    qsizetype piuLungo = 0;
    for (const QString& v : Colonna("RAGSOC"))
        piuLungo = std::max(piuLungo, v.size());
    ASSERT_GT(piuLungo, 8);
    const std::optional<TabellaStampa> t =
        TabellaDaGriglia(*form->DBGrid2, *form->Risposta(), form->Motore().CodiciRaggruppa, false);
    ASSERT_TRUE(t);
    const int ragsoc = form->Risposta()->IndiceCampo("RAGSOC");
    ASSERT_GE(ragsoc, 0);
    EXPECT_GE(t->campi[ragsoc].larghezza, piuLungo);
}

// The answer grid's popup has one "Mostra campo " item per memo field; it shows the current
// row's whole text.
TEST_F(QueryForm, AMemoFieldIsShownWholeFromTheAnswersPopup)
{
    archivio->executeImmediate("UPDATE CLIENTI SET NOTE = 'prima riga\nseconda riga' "
                               "WHERE CODICE = '0000002'");
    Scrivi("CODICE", "(CODICE = '0000002')");
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick())
        << prompts->texts().join('|').toStdString();
    QStringList voci;
    for (QAction* a : form->PopupMostra->actions())
        voci << a->text();
    EXPECT_EQ(voci, QStringList{"Mostra campo NOTE"});
    QString titolo, testo;
    ASSERT_TRUE(test::GuidaDialogo<core::TMostraMemoForm>(
        [&] { form->PopupMostra->actions().value(0)->trigger(); },
        [&](core::TMostraMemoForm& m) {
            titolo = m.windowTitle();
            testo = m.Memo->toPlainText();
            m.reject();
        }));
    EXPECT_EQ(titolo, "Campo NOTE");
    EXPECT_EQ(testo, "prima riga\nseconda riga");
}

// The release of a key whose press reached another window (the grid's F8 that opened this one)
// is no command here: one key press, one command.
TEST_F(QueryForm, AKeyLetGoWithoutItsPressDoesNothing)
{
    Vai("CODICE");
    test::PilotaDialoghi pilota;
    QKeyEvent su(QEvent::KeyRelease, Qt::Key_F8, Qt::NoModifier);
    QApplication::sendEvent(form->DBGrid1, &su);
    EXPECT_TRUE(pilota.finestre().isEmpty()) << pilota.finestre().join(',').toStdString();
    Tasto(form->DBGrid1, Qt::Key_F8);
    EXPECT_EQ(pilota.finestre().size(), 1);
}

// A condition is typed in its cell's editor, which takes no letter from a key pressed with Alt
// (another command's access key): the condition stored is the one typed.
TEST_F(QueryForm, TheConditionCellTakesNoLetterFromAnAltKey)
{
    Vai("RAGSOC");
    const QModelIndex cella = form->DBGrid1->currentIndex();
    Tasto(form->DBGrid1, Qt::Key_F2);
    auto* editore = qobject_cast<QLineEdit*>(form->DBGrid1->indexWidget(cella));
    ASSERT_NE(editore, nullptr);
    Tasto(editore, Qt::Key_R, Qt::NoModifier, "r");
    Tasto(editore, Qt::Key_O, Qt::NoModifier, "o");
    Tasto(editore, Qt::Key_K, Qt::AltModifier, "k");
    Tasto(editore, Qt::Key_J, Qt::AltModifier, "j");
    EXPECT_EQ(editore->text(), "ro");
    // Enter hands the editor's text to the cell once the key is done with.
    Tasto(editore, Qt::Key_Return, Qt::NoModifier, "\r");
    const auto condizione = [this] {
        return form->Definizione().Definizione()[Riga("RAGSOC")].Condizione;
    };
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return !condizione().isEmpty(); }, 5000));
    EXPECT_EQ(condizione(), "ro");
}

TEST_F(QueryForm, CountTotalAndCopiedStatement)
{
    Vai("CODICE");
    ASSERT_TRUE(
        test::GuidaDialogo<TQRaggruppamentiForm>([&] { form->ButtonCount->click(); },
                                                 [](TQRaggruppamentiForm& g) {
                                                     EXPECT_EQ(g.EditCampoFuoco->text(), "CODICE");
                                                     EXPECT_EQ(g.EditNomeConteggi->text(), "TOT");
                                                     g.CheckBoxDeseleziona->setChecked(true);
                                                     g.ButtonOk->click();
                                                 }));
    EXPECT_EQ(form->Definizione().Definizione()[0].Condizione, "(CALC (COUNT(CODICE)) AS TOT)");
    Vai("PROVINCIA");
    Tasto(form->DBGrid1, Qt::Key_F3);
    Scrivi("CITTA", "(CITTA<>'TORINO')");
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick())
        << prompts->texts().join('|').toStdString();
    EXPECT_EQ(Colonna("TOT"), QStringList({"1", "1", "1"}));

    ASSERT_TRUE(test::GuidaDialogo<TSommaForm>([&] { form->ButtonSomma->click(); },
                                               [](TSommaForm& s) {
                                                   EXPECT_EQ(s.ListCampi->currentText(), "TOT");
                                                   s.ButtonCalcola->click();
                                                   s.ButtonOk->click();
                                               }));
    EXPECT_EQ(prompts->texts(Kind::Information).last(), "3,00");

    form->ButtonRitornaQuery->click();
    ASSERT_TRUE(test::GuidaDialogo<TIBFQuerForm>([&] { form->CopiaSqlnelclipboard1->trigger(); },
                                                 [](TIBFQuerForm& c) { c.ButtonOk->click(); }));
    const QString copiato = QApplication::clipboard()->text();
    EXPECT_TRUE(copiato.contains("((XX.CITTA<>''TORINO''))")) << copiato.toStdString();
    EXPECT_TRUE(copiato.startsWith("SELECT\n (COUNT(CODICE)) AS TOT,\nXX.PROVINCIA\n"))
        << copiato.toStdString();
    EXPECT_EQ(prompts->texts(Kind::Information).last(), "Script SQL copiato!");
}

// The answer's font is chosen through the prompts, as every other question: the script answers
// it. The toolkit's own chooser, open when the program is asked to end, closes as cancelled and
// the window after it, the answer's font as it was.
TEST_F(QueryForm, TheAnswersFontIsChosenThroughThePrompts)
{
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick())
        << prompts->texts().join('|').toStdString();
    // A chooser standing outside the script is closed unanswered.
    test::PilotaDialoghi pilota;
    prompts->pushFont(QFont(QStringLiteral("DejaVu Serif"), 17));
    form->ButtonFont->click();
    EXPECT_EQ(prompts->texts(Kind::ChooseFont).size(), 1);
    EXPECT_EQ(form->DBGrid2->font().pointSize(), 17) << pilota.finestre().join(',').toStdString();

    ui::Prompts* scritte = ui::Prompts::install(nullptr); // the toolkit's windows
    const auto rimetti = qScopeGuard([scritte] {
        ui::Prompts::install(scritte);
        test::RitiraLaFine();
    });
    bool chiusa = false;
    pilota.accodaPasso("QFontDialog", [&](QWidget& scelta) {
        QPointer<QWidget> aperta(&scelta);
        host::TerminaSuRichiesta(*qApp);
        chiusa = !aperta || aperta->isHidden();
    });
    form->ButtonFont->click();
    EXPECT_EQ(pilota.passiRimasti(), 0) << pilota.finestre().join(',').toStdString();
    EXPECT_TRUE(chiusa);
    EXPECT_EQ(form->DBGrid2->font().pointSize(), 17);
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return !form->isVisible(); }, 5000));
}

// The field dialogs write their texts into the current row: a range on a date field, a value
// on a text field, a formula and a three-line condition.
TEST_F(QueryForm, FieldDialogsWriteTheCurrentRow)
{
    Vai("DATANASCITA");
    ASSERT_TRUE(test::GuidaDialogo<TRangeForm>([&] { Tasto(form->DBGrid1, Qt::Key_F6); },
                                               [](TRangeForm& r) {
                                                   EXPECT_EQ(r.Tipo, "Data");
                                                   r.EditData1->setText("1/1/1980");
                                                   r.EditData2->setText("31/12/1990");
                                                   r.ButtonOk->click();
                                               }));
    EXPECT_EQ(form->Definizione().Definizione()[Riga("DATANASCITA")].Condizione,
              "(DATANASCITA>='01/01/1980')AND(DATANASCITA<='31/12/1990')");

    Vai("CITTA");
    test::PilotaDialoghi pilota;
    pilota.accodaPasso("core::TNimIn1Form", [](QWidget& w) {
        static_cast<core::TNimIn1Form&>(w).Edit1->setText("L'Aquila");
        static_cast<QDialog&>(w).accept();
    });
    Tasto(form->DBGrid1, Qt::Key_F10);
    EXPECT_EQ(form->Definizione().Definizione()[Riga("CITTA")].Condizione, "(CITTA='L´Aquila')");

    Vai("NOME");
    ASSERT_TRUE(test::GuidaDialogo<TFormuleForm>([&] { Tasto(form->DBGrid1, Qt::Key_F7); },
                                                 [](TFormuleForm& f) {
                                                     f.ButtonAggiungiCampo->click();
                                                     f.EditFormula->setText(f.EditFormula->text() +
                                                                            "||'!'");
                                                     f.ButtonOk->click();
                                                 }));
    EXPECT_EQ(form->Definizione().Definizione()[Riga("NOME")].Condizione, "(CALC (NOME||'!'))");

    Vai("COGNOME");
    ASSERT_TRUE(test::GuidaDialogo<TEditCondForm>([&] { Tasto(form->DBGrid1, Qt::Key_F9); },
                                                  [](TEditCondForm& e) {
                                                      e.Memo->setPlainText(
                                                          "(COGNOME='ROSSI'\nOR\nCOGNOME="
                                                          "'BIANCHI')");
                                                      e.ButtonOk->click();
                                                  }));
    EXPECT_EQ(form->Definizione().Definizione()[Riga("COGNOME")].Condizione,
              "(COGNOME='ROSSI' OR COGNOME='BIANCHI')");
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick())
        << prompts->texts().join('|').toStdString();
    EXPECT_EQ(Colonna("CODICE"), QStringList{});
}

// Opened with no work folder and a settings file that names none, the window works in a folder
// of the system's temporary folder; a work folder given is the window's.
TEST(AperturaQuery, WithoutAWorkFolderTheWindowNeverWorksInAWindowsPath)
{
    test::BaseFolder base;
    auto archivio = test::createMainArchive(base.path("archivio.fdb"), true);
    InstallaStrumentoQuery();
    core::TRichiestaQuery r;
    r.Tabella = "CLIENTI";
    r.BaseDati = archivio.get();
    r.Sezione = "DEMO";
    r.FileImpostazioni = base.path("marvito.ini");
    QStringList cartelle;
    for (const QString& lavoro : {QString(), base.path("temporanee")}) {
        r.DirectoryLavoro = lavoro;
        test::PilotaDialoghi pilota;
        pilota.accodaPasso("TIBLQueryForm", [&cartelle](QWidget& w) {
            cartelle << static_cast<TIBLQueryForm&>(w).CartellaLavoro();
            static_cast<QDialog&>(w).reject();
        });
        QString errore;
        ASSERT_TRUE(core::ApriQueryArchivio(r, errore)) << errore.toStdString();
        EXPECT_EQ(pilota.passiRimasti(), 0);
    }
    EXPECT_EQ(cartelle, (QStringList{CartellaLavoroPredefinita(), base.path("temporanee")}));
    EXPECT_FALSE(cartelle.join('|').contains("WINDOWS", Qt::CaseInsensitive));
}

// At the window's own size the answer's commands all lie inside it with their captions whole,
// the answer-only and the one-record views' "&Chiudi" too; the window keeps its width.
TEST_F(QueryForm, TheAnswersCommandsFitTheWindowAtItsOwnSize)
{
    enum Vista { Risposta, SoloRisposta, UnRecord };
    for (const Vista vista : {Risposta, SoloRisposta, UnRecord}) {
        SCOPED_TRACE(vista);
        auto f = std::make_unique<TIBLQueryForm>(*archivio, "CLIENTI", "", base.path("lavoro"),
                                                 "DEMO", 0);
        f->SoloRisposta = vista == SoloRisposta;
        f->show();
        ASSERT_TRUE(f->ButtonEseguiInterrogazioneClick());
        if (vista == UnRecord)
            f->MostraUnRecord();
        QApplication::processEvents();
        EXPECT_EQ(f->width(), 640);
        EXPECT_EQ(f->ButtonChiudi2->isVisible(), vista != Risposta);
        for (QPushButton* b : f->PanelAlto->findChildren<QPushButton*>()) {
            if (!b->isVisible())
                continue;
            const QRect dove(b->mapTo(f.get(), QPoint(0, 0)), b->size());
            EXPECT_TRUE(f->rect().contains(dove)) << b->text().toStdString();
            QStyleOptionButton opzioni;
            opzioni.initFrom(b);
            opzioni.text = b->text();
            const int spazio =
                b->style()->subElementRect(QStyle::SE_PushButtonContents, &opzioni, b).width();
            EXPECT_GE(spazio, b->fontMetrics().horizontalAdvance(b->text().remove('&')))
                << b->text().toStdString();
        }
    }
}

} // namespace
