// What a save stores is what the user typed, whatever key started it, in every window with an
// edit: real keys type into the field that has the keyboard, the save comes from its access key
// with that field never left, and the row read back from the archive holds the text. The save
// ends the field's edit first, as a click on its button would: a field whose own check refuses
// the text says so in one box, and nothing is saved. And a save a check refuses on the card's
// instalment brings the refused field into sight, on the common laptop's screen of 1366x768.

#include "support/archivi.h"
#include "support/comandi_in_vista.h"
#include "support/finestre_ostili.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace test;

namespace {

// The field named `nome` in sight and open to typing.
QWidget* Campo(QWidget& w, const char* nome)
{
    for (QWidget* c : w.findChildren<QWidget*>(QLatin1String(nome)))
        if (c->isVisible() && c->isEnabled() && PrendeTesto(c))
            return c;
    return nullptr;
}

struct CasoMemorizza
{
    const char* nome;
    // The window's entry in the list of every window.
    const char* finestra;
    // The steps to the edit.
    std::vector<Passo> inizio;
    // The field clicked into before typing (null: the one the edit started on).
    const char* campo = nullptr;
    // Or a cell of a list's current row, under the caption `colonna`, opened with F2.
    const char* griglia = nullptr;
    const char* colonna = nullptr;
    // Typed with the keyboard into the field that has it, left in the field.
    const char* testo = "QZXW";
    // How many rows hold the typed text once stored ("%1" stands for it).
    const char* lettura = nullptr;
    // The access key of the save; none: a click on "Memorizza", which on the card's pages takes
    // no focus from the field.
    Qt::Key tasto = Qt::Key_M;
    // The field's own check refuses the text: this box, once, and nothing stored.
    const char* rifiuto = nullptr;
};

void PrintTo(const CasoMemorizza& c, std::ostream* os)
{
    *os << c.nome;
}

// Whatever is still in progress is dropped, so that the window closes.
void LasciaLaModifica(QWidget& w, PilotaDialoghi& pilota)
{
    for (int i = 0; i < 3; ++i)
        pilota.accodaRisposta(QMessageBox::Yes);
    if (QPushButton* annulla = PulsanteInVista(w, {"ButtonAnnulla"}))
        QTest::mouseClick(annulla, Qt::LeftButton);
    AttendiCalma(&w);
}

// Today's day of the month, as a date field takes it typed alone.
const char* GiornoDiOggi()
{
    static const QByteArray giorno = QByteArray::number(QDate::currentDate().day());
    return giorno.constData();
}

const Passo kEdita{"ButtonEdita"};
const Passo kEdit{"ButtonEdit"};

const std::vector<CasoMemorizza>& Casi()
{
    static const std::vector<CasoMemorizza> casi{
        // Record windows: the typing starts where the edit puts the keyboard.
        {.nome = "Anagrafica",
         .finestra = "AnagraficaClienti",
         .inizio = {kEdita},
         .lettura = "SELECT COUNT(*) FROM CLIENTI WHERE RAGSOC CONTAINING '%1'"},
        {.nome = "Professionisti",
         .finestra = "Professionisti",
         .inizio = {kEdit},
         .lettura = "SELECT COUNT(*) FROM PROFESS WHERE TITOLO CONTAINING '%1'"},
        {.nome = "Catalogo",
         .finestra = "Catalogo",
         .inizio = {kEdit},
         .campo = "EditNome",
         .lettura = "SELECT COUNT(*) FROM G_PRESTAZ WHERE NOMEPRESTAZIONE CONTAINING '%1'"},
        {.nome = "Richiami",
         .finestra = "Richiami",
         .inizio = {kEdit},
         .campo = "MemoTestoSuggerito",
         .lettura = "SELECT COUNT(*) FROM RICHIAMI WHERE TESTOSUGGERITO CONTAINING '%1'"},
        // The card's instalment, a record page of a window with pages of its own.
        {.nome = "Rate",
         .finestra = "SchedaServiziDiretta",
         .inizio = {{nullptr, "TabSetGestPres", 2}, {"ButtonEdit", nullptr, 0, "Rate_Grid"}},
         .campo = "EditNote",
         .lettura = "SELECT COUNT(*) FROM G_RATE WHERE NOTE CONTAINING '%1'",
         .tasto = Qt::Key_unknown},
        // List pages: fields that hand their text to the row as they are left.
        {.nome = "Prezzi",
         .finestra = "Professionisti",
         .inizio = {{"ButtonPrestazioni"}},
         .campo = "EditDescrizione1",
         .lettura = "SELECT COUNT(*) FROM PRESTAZ WHERE DESCRIZIONE1 CONTAINING '%1'"},
        {.nome = "ListaTerapie",
         .finestra = "PianiTerapia",
         .inizio = {{"ButtonListaTerapie"}},
         .campo = "EditNote",
         .lettura = "SELECT COUNT(*) FROM RIGHTER WHERE NOTE CONTAINING '%1'"},
        // A cell of a list typed into: its editor is the field with the keyboard.
        {.nome = "ListaTerapieCella",
         .finestra = "PianiTerapia",
         .inizio = {{"ButtonListaTerapie"}},
         .griglia = "GridListe",
         .colonna = "Note",
         .lettura = "SELECT COUNT(*) FROM RIGHTER WHERE NOTE CONTAINING '%1'"},
        {.nome = "TestoDocumento",
         .finestra = "Documenti0",
         .inizio = {{"ButtonTesto"}},
         .campo = "EditDescrizione",
         .lettura = "SELECT COUNT(*) FROM RIGHE WHERE DESCRIZIONE CONTAINING '%1'"},
        // The register's "Asl" checks its code as it is left: "abc" is no Asl. The check
        // speaks once, and the save stores nothing.
        {.nome = "AnagraficaAslInesistente",
         .finestra = "AnagraficaClienti",
         .inizio = {kEdita},
         .campo = "EditAsl",
         .testo = "abc",
         .rifiuto = "Attenzione: impostata asl inesistente"},
        // A command that saves the document before its own work ("&Testo") ends the field's
        // edit as the save does: the client code's own check refuses an unknown code, and
        // neither the save nor the command goes on.
        {.nome = "TestoDocumentoClienteInesistente",
         .finestra = "Documenti0",
         .inizio = {kEdit},
         .campo = "EditCodiceCliente",
         .tasto = Qt::Key_T,
         .rifiuto = "Attenzione: impostato un codice cliente inesistente"},
        // The therapy plan's "&Lista terapie" saves the plan first: a start date typed as its
        // day alone is completed to today's as the field is left, which the save alone would
        // read as no date.
        {.nome = "ListaTerapieDataInizioDelGiorno",
         .finestra = "PianiTerapia",
         .inizio = {kEdit},
         .campo = "EditDataInizio",
         .testo = GiornoDiOggi(),
         .lettura = "SELECT COUNT(*) FROM TERAPIE WHERE DATAINIZIALE = CURRENT_DATE AND "
                    "EXTRACT(DAY FROM CURRENT_DATE) = %1",
         .tasto = Qt::Key_L},
    };
    return casi;
}

class SalvataggioDelDigitato : public ::testing::TestWithParam<CasoMemorizza>
{
};

TEST_P(SalvataggioDelDigitato, StoresWhatTheFieldWithTheKeyboardHolds)
{
    const CasoMemorizza& caso = GetParam();
    const FinestraDaProvare* apri = FinestraDiNome(caso.finestra);
    ASSERT_NE(apri, nullptr) << caso.finestra;
    AmbienteOstile ambiente;
    // The boxes are the real ones, as the user sees them: a box that takes the keyboard from
    // the field is a field left.
    PilotaDialoghi pilota;
    ambiente.pilota = &pilota;
    const QString testo = QLatin1String(caso.testo);
    const auto righe = [&] {
        return caso.lettura
                   ? scalar(*ambiente.principale, QString::fromLatin1(caso.lettura).arg(testo))
                   : QString();
    };
    const QString prima = righe();
    bool lavorata = false;
    apri->apri(ambiente, [&](QWidget& w) {
        RendiAttiva(w);
        AttendiCalma(&w);
        for (const Passo& p : caso.inizio) {
            ASSERT_NO_FATAL_FAILURE(Esegui(w, p));
            AttendiCalma(&w);
        }
        ASSERT_TRUE(PulsanteInVista(w, {"ButtonMemorizza"}))
            << "no edit started; the user was told: "
            << pilota.testi().join(QStringLiteral(" | ")).toStdString();
        if (caso.campo) {
            QWidget* c = Campo(w, caso.campo);
            ASSERT_NE(c, nullptr) << "no field " << caso.campo << " open to typing";
            QTest::mouseClick(c, Qt::LeftButton);
            ASSERT_TRUE(PilotaDialoghi::Attendi([c] { return c->hasFocus(); }, 5000))
                << caso.campo << " did not take the keyboard";
        }
        if (caso.griglia) {
            auto* t = w.findChild<QTableView*>(QLatin1String(caso.griglia));
            ASSERT_TRUE(t && t->isVisible() && t->model()) << "no list " << caso.griglia;
            ASSERT_TRUE(
                PilotaDialoghi::Attendi([t] { return t->currentIndex().row() >= 0; }, 5000))
                << caso.griglia << " shows no current row";
            const QAbstractItemModel* m = t->model();
            int colonna = -1;
            for (int c = 0; c < m->columnCount() && colonna < 0; ++c)
                if (!t->isColumnHidden(c) &&
                    m->headerData(c, Qt::Horizontal).toString() == QLatin1String(caso.colonna))
                    colonna = c;
            ASSERT_GE(colonna, 0) << caso.griglia << " shows no column " << caso.colonna;
            const QModelIndex cella = m->index(t->currentIndex().row(), colonna);
            t->scrollTo(cella);
            QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(cella).center());
            QTest::keyClick(t, Qt::Key_F2);
            ASSERT_TRUE(PilotaDialoghi::Attendi(
                [t] {
                    QWidget* f = QApplication::focusWidget();
                    return f && t->viewport()->isAncestorOf(f);
                },
                5000))
                << "no editor opened on the cell " << caso.colonna;
        }
        // Held so that a field gone meanwhile (a cell's editor, deleted as its edit closes)
        // reads as a failure.
        const QPointer<QWidget> campo = QApplication::focusWidget();
        ASSERT_TRUE(campo && PrendeTesto(campo)) << NomeWidget(campo).toStdString();
        const std::string nomeCampo = NomeWidget(campo).toStdString();
        // The text typed over what the field holds.
        QTest::keyClick(campo, Qt::Key_End);
        QTest::keyClick(campo, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(campo, testo);
        ASSERT_TRUE(TestoDel(campo).contains(testo, Qt::CaseInsensitive))
            << nomeCampo << " holds " << TestoDel(campo).toStdString();
        const int mostrati = pilota.testi().size();
        if (caso.tasto != Qt::Key_unknown) {
            QTest::keyClick(campo, caso.tasto, Qt::AltModifier);
        } else {
            QPushButton* memorizza = PulsanteInVista(w, {"ButtonMemorizza"});
            ASSERT_NE(memorizza, nullptr);
            QTest::mouseClick(memorizza, Qt::LeftButton);
        }
        lavorata = true;
        if (!caso.rifiuto) {
            EXPECT_TRUE(PilotaDialoghi::Attendi([&] { return righe() != prima; }, 5000))
                << nomeCampo << " typed \"" << caso.testo << "\", saved with "
                << (caso.tasto != Qt::Key_unknown
                        ? "Alt+" + QKeySequence(caso.tasto).toString().toStdString()
                        : std::string("a click"))
                << ": no row holds it; the user was told: "
                << pilota.testi().mid(mostrati).join(QStringLiteral(" | ")).toStdString();
        } else {
            // The save is over once the box is said and the window is the user's again (as the
            // window manager gives it back), with the keyboard back on the refused field.
            ASSERT_TRUE(
                PilotaDialoghi::Attendi([&] { return pilota.testi().size() > mostrati; }, 5000))
                << "the refusal was never said";
            AttendiCalma(&w);
            w.activateWindow();
            QApplication::setActiveWindow(&w);
            ASSERT_TRUE(PilotaDialoghi::Attendi([&] { return campo && campo->hasFocus(); }, 5000))
                << "the refusal was never said, or the keyboard is not back on " << nomeCampo
                << ": the user was told "
                << pilota.testi().mid(mostrati).join(QStringLiteral(" | ")).toStdString()
                << "; the keyboard is on "
                << NomeWidget(QApplication::focusWidget()).toStdString();
            AttendiCalma(&w);
            EXPECT_EQ(pilota.testi().mid(mostrati), QStringList{QLatin1String(caso.rifiuto)});
            EXPECT_TRUE(PulsanteInVista(w, {"ButtonMemorizza"})) << "the edit was left";
        }
        LasciaLaModifica(w, pilota);
    });
    EXPECT_TRUE(lavorata) << caso.finestra << " never reached the typing";
    ambiente.pilota = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Finestre, SalvataggioDelDigitato, ::testing::ValuesIn(Casi()),
                         [](const auto& i) { return std::string(i.param.nome); });

// A save a check refuses on the card's instalment (a paid amount that is no amount), the refused
// field out of the page's view in a card made short:
// the check gives it the keyboard, and the page brings it into sight, as the record windows do.
TEST(SalvataggioRifiutatoDellaRata, BringsTheRefusedFieldIntoSight)
{
    AmbienteOstile ambiente;
    PilotaDialoghi pilota;
    ambiente.pilota = &pilota;
    bool lavorata = false;
    FinestraDiNome("SchedaServiziDiretta")->apri(ambiente, [&](QWidget& w) {
        RendiAttiva(w);
        AttendiCalma(&w);
        ASSERT_NO_FATAL_FAILURE(Esegui(w, {nullptr, "TabSetGestPres", 2}));
        AttendiCalma(&w);
        ASSERT_NO_FATAL_FAILURE(Esegui(w, {"ButtonEdit", nullptr, 0, "Rate_Grid"}));
        AttendiCalma(&w);
        auto* pagato = qobject_cast<QLineEdit*>(Campo(w, "EditPagato"));
        ASSERT_NE(pagato, nullptr) << "no paid amount open to typing";
        // No amount: the save's check refuses it.
        QTest::mouseClick(pagato, Qt::LeftButton);
        QTest::keyClick(pagato, Qt::Key_End);
        QTest::keyClick(pagato, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(pagato, QStringLiteral("abc"));
        ASSERT_EQ(pagato->text(), QStringLiteral("abc"));
        // The user scrolls the page away from the amount, and saves.
        QScrollArea* area = nullptr;
        for (QWidget* p = pagato->parentWidget(); p && !area; p = p->parentWidget())
            area = qobject_cast<QScrollArea*>(p);
        ASSERT_NE(area, nullptr) << "the instalment's frame scrolls in no area";
        // The card made as short as the user may make it: its pages scroll.
        w.resize(w.width(), 420);
        QScrollBar* barra = area->verticalScrollBar();
        ASSERT_TRUE(PilotaDialoghi::Attendi([barra] { return barra->maximum() > 0; }, 5000))
            << "the page is whole in sight in a card " << w.height() << " high";
        const auto inVista = [&] {
            const QRect r(pagato->mapTo(area->viewport(), QPoint(0, 0)), pagato->size());
            return area->viewport()->rect().contains(r);
        };
        barra->setValue(barra->maximum());
        if (inVista())
            barra->setValue(0);
        ASSERT_FALSE(inVista()) << "the amount stays in sight however the page is scrolled";
        QPushButton* memorizza = PulsanteInVista(w, {"ButtonMemorizza"});
        ASSERT_NE(memorizza, nullptr);
        QTest::mouseClick(memorizza, Qt::LeftButton);
        lavorata = true;
        ASSERT_TRUE(PilotaDialoghi::Attendi([&] { return !pilota.testi().isEmpty(); }, 5000))
            << "the amount was never refused";
        // The window is the user's again, as the window manager gives it back after the box.
        AttendiCalma(&w);
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(PilotaDialoghi::Attendi([&] { return pagato->hasFocus() && inVista(); }, 5000))
            << "the refused amount is "
            << (pagato->hasFocus() ? "" : "not given the keyboard and ")
            << "out of sight: the user was told " << pilota.testi().join(" | ").toStdString();
        LasciaLaModifica(w, pilota);
    });
    EXPECT_TRUE(lavorata);
    ambiente.pilota = nullptr;
}

} // namespace
