// Esc on the page the user works on, in every record window: during an edit it is that page's
// "Annulla" (nothing written, the window left as the button leaves it, its question asked the
// same), and on a page with nothing to cancel it is that page's close. Each case works a window
// twice, from its opening, with the keyboard's Esc and with the page's own button, and compares
// what the user then sees and was told.
//
// And where the keyboard is as a window opens and once a page is left: the window opens on its
// list (a pick list on its search page's first field that takes text); every way off a search
// page, every end of an edit, a list page's close or cancel, a lookup left with Esc, a command
// refused and a tab clicked leave the focus on the list, on the row it was on (never the
// first), and Down moves it one row; the card's tabs walked with the arrows keep it on the bar.

#include "core/datamodules/chiamata.h"
#include "core/windows/finestra_record.h"
#include "documents/windows/fatture_form.h"
#include "documents/windows/frasi_form.h"
#include "platform/ui/scripted_prompts.h"
#include "professionals/colori_form.h"
#include "professionals/prof_app_form.h"
#include "professionals/profess_form.h"
#include "recalls/richiami/richiami_form.h"
#include "reports/referti_form.h"
#include "services/codici/codifiche_prestazioni_form.h"
#include "services/gest_pres_form.h"
#include "support/archivi.h"
#include "support/comandi_in_vista.h"
#include "support/finestre_ostili.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

using namespace test;

namespace {

// The one button of `w` named `nome` (with `prefisso`, the first whose name starts with it: a
// command some windows name longer) that the user sees and may press; null when none is.
QPushButton* InVista(QWidget& w, const char* nome, bool prefisso = false)
{
    for (QPushButton* b : w.findChildren<QPushButton*>()) {
        const bool nominato = prefisso ? b->objectName().startsWith(QLatin1String(nome))
                                       : b->objectName() == QLatin1String(nome);
        if (nominato && b->isVisible() && b->isEnabled())
            return b;
    }
    return nullptr;
}

// The field named `nome` in sight and open to typing or, with no name, the first such field
// that takes free text: no mask, no validator, no combo or spin box.
QLineEdit* CampoLibero(QWidget& w, const char* nome)
{
    for (QLineEdit* e : w.findChildren<QLineEdit*>()) {
        if (nome && e->objectName() != QLatin1String(nome))
            continue;
        const QWidget* p = e->parentWidget();
        if (!e->isVisible() || !e->isEnabled() || e->isReadOnly() ||
            e->focusPolicy() == Qt::NoFocus)
            continue;
        if (nome ||
            (e->inputMask().isEmpty() && !e->validator() && !qobject_cast<const QComboBox*>(p) &&
             !qobject_cast<const QAbstractSpinBox*>(p)))
            return e;
    }
    return nullptr;
}

// The page `w` sits on: its ancestor that is a page of a notebook.
QWidget* PaginaDi(QWidget* w)
{
    while (w && w->parentWidget() && !qobject_cast<QStackedWidget*>(w->parentWidget()))
        w = w->parentWidget();
    return w;
}

// What the user sees of the window: whether it is open, the pages in sight, the rows of the
// lists in sight and their current row, the texts of the fields in sight.
QStringList Stato(QWidget* w)
{
    if (!w || !w->isVisible())
        return {QStringLiteral("chiusa")};
    QStringList s;
    for (QStackedWidget* n : w->findChildren<QStackedWidget*>())
        if (n->isVisible() && n->currentWidget())
            s << n->objectName() + QLatin1Char('=') + QString::number(n->currentIndex());
    for (QTableView* t : w->findChildren<QTableView*>()) {
        if (!t->isVisible() || !t->model())
            continue;
        const QAbstractItemModel* m = t->model();
        s << t->objectName() + QStringLiteral(" riga ") + QString::number(t->currentIndex().row());
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList celle;
            for (int c = 0; c < m->columnCount(); ++c)
                if (!t->isColumnHidden(c))
                    celle << m->index(r, c).data().toString();
            s << celle.join(QLatin1Char('|'));
        }
    }
    // Decoded descriptions ("Static...") are filled after a pause in typing.
    for (QLineEdit* e : w->findChildren<QLineEdit*>())
        if (e->isVisible() && !e->objectName().startsWith(QLatin1String("Static")))
            s << e->objectName() + QLatin1Char('=') + e->text();
    return s;
}

struct CasoEsc
{
    const char* nome;
    // The window's opener (FinestreDiOgniStanza's, or the case's own).
    const char* finestra;
    // The page reached and its edit started.
    std::vector<Passo> inizio;
    // The field typed into (null: the first in sight that takes free text); nothing is typed
    // when `digita` is false.
    const char* campo = nullptr;
    const char* testo = "ZQ";
    bool digita = true;
    // The field is left with Tab before Esc or the button (false: Esc comes while the typed
    // text is still in the field).
    bool lascia = true;
    // The page's "Memorizza" is pressed after the typing, and the user comes back to the field
    // typed into: what it holds is stored, nothing is left to cancel.
    bool memorizza = false;
    // The page's own button that Esc must stand for.
    const char* pulsante = "ButtonAnnulla";
    // The button asks whether to drop the changes: the user answers Yes.
    bool domanda = false;
    // A page with no button of its own: the step Esc must stand for instead (a tab chosen).
    Passo passo{};
};

void PrintTo(const CasoEsc& c, std::ostream* os)
{
    *os << c.nome;
}

const Passo kEdita{"ButtonEdit"};

const std::vector<CasoEsc>& Casi()
{
    static const std::vector<CasoEsc> casi{
        {"AnagraficaPagina1", "AnagraficaClienti", {{"ButtonEdita"}}},
        {"AnagraficaPagina2", "AnagraficaClientiPagina2", {{"ButtonEdita"}}},
        {"Rate",
         "SchedaServiziDiretta",
         {{nullptr, "TabSetGestPres", 2}, {"ButtonEdit", nullptr, 0, "Rate_Grid"}}},
        {"Catalogo", "Catalogo", {kEdita}, "EditNome"},
        {"PianoTerapia", "PianiTerapia", {kEdita}},
        {.nome = "ListaTerapie",
         .finestra = "PianiTerapia",
         .inizio = {{"ButtonListaTerapie"}, {"ButtonNuova"}},
         .domanda = true},
        // Another client: a code that does not exist warns as the field is left.
        {"TestataDocumento", "Documenti0", {kEdita}, "EditCodiceCliente", "0000002"},
        {.nome = "TestoDocumento",
         .finestra = "Documenti0",
         .inizio = {{"ButtonTesto"}},
         .campo = "EditDescrizione",
         .domanda = true},
        // Nothing to cancel: the page's close, back to the documents' list.
        {.nome = "TestoDocumentoSenzaModifiche",
         .finestra = "Documenti0",
         .inizio = {{"ButtonTesto"}},
         .digita = false,
         .pulsante = "ButtonChiudi"},
        {"Referti", "Referti", {kEdita}},
        {"Professionisti", "Professionisti", {kEdita}},
        {"Richiami", "Richiami", {kEdita}},
        // A list page with a value typed and not yet left: Esc takes it back as "Annulla"
        // does, and stores nothing. The price's point, typed last, is turned into the decimal
        // comma as it is typed.
        {.nome = "PrezziDigitatoNonLasciato",
         .finestra = "Professionisti",
         .inizio = {{"ButtonPrestazioni"}},
         .campo = "EditPrezzoUnitario",
         .testo = "777.",
         .lascia = false,
         .domanda = true},
        {.nome = "ListaTerapieDigitataNonLasciata",
         .finestra = "PianiTerapia",
         .inizio = {{"ButtonListaTerapie"}},
         .campo = "EditNote",
         .lascia = false,
         .domanda = true},
        {.nome = "TestoDocumentoDigitatoNonLasciato",
         .finestra = "Documenti0",
         .inizio = {{"ButtonTesto"}},
         .campo = "EditDescrizione",
         .lascia = false,
         .domanda = true},
        // Text typed in the filter feeds no row, and a save leaves nothing to cancel: the
        // page's close at the first Esc.
        {.nome = "PrezziFiltroDigitato",
         .finestra = "Professionisti",
         .inizio = {{"ButtonPrestazioni"}},
         .campo = "EditFiltro",
         .lascia = false,
         .pulsante = "ButtonChiudi"},
        {.nome = "ListaTerapieDopoMemorizza",
         .finestra = "PianiTerapia",
         .inizio = {{"ButtonListaTerapie"}},
         .campo = "EditNote",
         .memorizza = true,
         .pulsante = "ButtonChiudi"},
        // Nothing to cancel on a page with its own way back: that way, the window stays.
        {.nome = "RicercheDelPaziente",
         .finestra = "PreventiviDiRossi",
         .inizio = {{"ButtonRicerche"}},
         .digita = false,
         .pulsante = "ButtonChiudi"},
        {.nome = "RateSenzaModifiche",
         .finestra = "SchedaServiziDiretta",
         .inizio = {{nullptr, "TabSetGestPres", 2}, {nullptr, nullptr, 0, "Rate_Grid"}},
         .digita = false,
         .pulsante = "ButtonTornaAScheda"},
        // The card's pages with no controls go back to its first page, as the tab does.
        {.nome = "DettaglioPrestazioni",
         .finestra = "SchedaServiziDiretta",
         .inizio = {{nullptr, "TabSetGestPres", 1}},
         .digita = false,
         .pulsante = nullptr,
         .passo = {nullptr, "TabSetGestPres", 0}},
        {.nome = "RappresentazioneGrafica",
         .finestra = "SchedaServiziDiretta",
         .inizio = {{nullptr, "TabSetGestPres", 3}},
         .digita = false,
         .pulsante = nullptr,
         .passo = {nullptr, "TabSetGestPres", 0}},
        {.nome = "MappaDentaleSenzaModifiche",
         .finestra = "Documenti1",
         .inizio = {{"ButtonMappaDentale"}},
         .digita = false,
         .pulsante = "ButtonMain"},
        {.nome = "AnagraficaPagina2SenzaModifiche",
         .finestra = "AnagraficaClientiPagina2",
         .inizio = {},
         .digita = false,
         .pulsante = "ButtonChiudi"},
    };
    return casi;
}

class EscSullaPagina : public ::testing::TestWithParam<CasoEsc>
{
protected:
    struct Esito
    {
        QStringList inModifica, dopo, messaggi;
        QString fuoco; // the field with the focus after Esc or the button
    };

    // What the user sees after Esc or the button, but the fields that had the focus in either
    // road: they show their values in the form for typing.
    static QStringList Confronto(const Esito& e, const Esito& altro)
    {
        QStringList s = e.dopo;
        s.removeIf([&](const QString& r) {
            return (!e.fuoco.isEmpty() && r.startsWith(e.fuoco + QLatin1Char('='))) ||
                   (!altro.fuoco.isEmpty() && r.startsWith(altro.fuoco + QLatin1Char('=')));
        });
        return s;
    }

    // Opens the window, starts the edit and types, then presses Esc (or the page's button);
    // checks that nothing reached the archives.
    Esito Lavora(bool esc)
    {
        const CasoEsc& caso = GetParam();
        const FinestraDaProvare* apri = FinestraDiNome(caso.finestra);
        Esito e;
        if (!apri) {
            ADD_FAILURE() << "no window " << caso.finestra;
            return e;
        }
        ui::ScopedPrompts prompts;
        PilotaDialoghi pilota;
        ambiente_.pilota = &pilota;
        if (caso.domanda) {
            prompts->pushAnswer(ui::Answer::Yes);
            pilota.accodaRisposta(QMessageBox::Yes);
        }
        bool lavorata = false;
        apri->apri(ambiente_, [&](QWidget& w) {
            QPointer<QWidget> finestra(&w);
            RendiAttiva(w);
            const QString prima = ambiente_.Impronta();
            for (const Passo& p : caso.inizio) {
                Esegui(w, p);
                QApplication::processEvents();
            }
            if (caso.digita) {
                // A field of the page whose "Annulla" is in sight.
                QPushButton* annulla = InVista(w, "ButtonAnnulla");
                ASSERT_NE(annulla, nullptr) << "no edit in progress";
                QLineEdit* campo = CampoLibero(*PaginaDi(annulla), caso.campo);
                ASSERT_NE(campo, nullptr) << "no field to type into";
                // Typed over what the field holds, and the field left with Tab as a user
                // does: its own check runs before Esc or the button.
                campo->setFocus();
                campo->selectAll();
                // The second road of a case that stores finds the first road's text stored: it
                // types another, so that it too has a change to store.
                const QString testo =
                    QLatin1String(caso.testo) + QLatin1String(caso.memorizza && !esc ? "W" : "");
                QTest::keyClicks(campo, testo);
                ASSERT_TRUE(campo->text().startsWith(QLatin1Char(caso.testo[0])))
                    << campo->objectName().toStdString();
                if (caso.lascia)
                    QTest::keyClick(campo, Qt::Key_Tab);
                QApplication::processEvents();
                if (caso.memorizza) {
                    Esegui(w, {"ButtonMemorizza"});
                    QApplication::processEvents();
                    campo->setFocus();
                }
            }
            AttendiCalma(&w);
            e.inModifica = Stato(&w);
            if (esc) {
                QWidget* fuoco = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
                QTest::keyClick(fuoco, Qt::Key_Escape);
            } else {
                Esegui(w, caso.pulsante ? Passo{caso.pulsante} : caso.passo);
            }
            QApplication::processEvents();
            // Both roads are compared once the window has shown all it shows after a pause.
            AttendiCalma(finestra.data());
            e.dopo = Stato(finestra.data());
            if (auto* fuoco = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
                e.fuoco = fuoco->objectName();
            // "Annulla" writes nothing (a page's close may save what its page holds).
            if (QLatin1String(caso.pulsante) == QLatin1String("ButtonAnnulla")) {
                EXPECT_EQ(ambiente_.Impronta(), prima) << (esc ? "Esc" : "the button");
            }
            lavorata = true;
        });
        EXPECT_TRUE(lavorata);
        e.messaggi = prompts->texts() + pilota.testi();
        ambiente_.pilota = nullptr;
        return e;
    }

    AmbienteOstile ambiente_;
};

TEST_P(EscSullaPagina, EscIsThePagesOwnButton)
{
    const Esito conEsc = Lavora(true);
    const Esito conPulsante = Lavora(false);
    ASSERT_FALSE(conEsc.inModifica.isEmpty());
    // Esc ended what the page was doing, as its button does.
    EXPECT_NE(conEsc.dopo, conEsc.inModifica) << conEsc.messaggi.join('|').toStdString();
    EXPECT_EQ(Confronto(conEsc, conPulsante), Confronto(conPulsante, conEsc));
    EXPECT_EQ(conEsc.messaggi, conPulsante.messaggi);
    // The window stays open: only its page was left.
    EXPECT_NE(conEsc.dopo, QStringList{QStringLiteral("chiusa")});
}

INSTANTIATE_TEST_SUITE_P(Finestre, EscSullaPagina, ::testing::ValuesIn(Casi()),
                         [](const auto& i) { return std::string(i.param.nome); });

// Esc in the card's patient search with text typed in it takes the search back: the whole list
// as before it, on the patient it stood on, the card open and nothing asked; a second Esc is the
// page's, the card's close.
TEST(EscNellaRicercaDelPaziente, TakesTheSearchBackThenIsThePages)
{
    AmbienteOstile ambiente;
    ui::ScopedPrompts prompts;
    PilotaDialoghi pilota;
    ambiente.pilota = &pilota;
    bool lavorata = false;
    FinestraDiNome("SchedaServiziDiretta")->apri(ambiente, [&](QWidget& w) {
        QPointer<QWidget> finestra(&w);
        RendiAttiva(w);
        // Another patient than the list's first and than the search's.
        auto* lista = w.findChild<QTableView*>(QStringLiteral("Principale_Clienti_Grid"));
        ASSERT_NE(lista, nullptr);
        ASSERT_TRUE(PilotaDialoghi::Attendi([lista] { return lista->model()->rowCount() > 2; }))
            << "too few patients";
        const QModelIndex altro = lista->model()->index(1, 0);
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {},
                          lista->visualRect(altro).center());
        ASSERT_EQ(lista->currentIndex().row(), 1);
        AttendiCalma(&w);
        const QStringList prima = Stato(&w);
        // The card's own warnings as it opens are not Esc's.
        const QStringList mostrati = prompts->texts() + pilota.testi();

        auto* ricerca = w.findChild<QLineEdit*>(QStringLiteral("Principale_Clienti_EditRicerca"));
        ASSERT_NE(ricerca, nullptr);
        ricerca->setFocus();
        QTest::keyClicks(ricerca, QStringLiteral("ROSS"));
        AttendiCalma(&w);
        ASSERT_NE(Stato(&w), prima) << "the search changed nothing";

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        AttendiCalma(finestra.data());
        EXPECT_EQ(Stato(finestra.data()), prima);
        ASSERT_TRUE(finestra && finestra->isVisible()) << "the first Esc closed the card";
        EXPECT_EQ(QApplication::focusWidget(), ricerca);

        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w,
                        Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(Stato(finestra.data()), QStringList{QStringLiteral("chiusa")});
        EXPECT_EQ(prompts->texts() + pilota.testi(), mostrati);
        lavorata = true;
    });
    EXPECT_TRUE(lavorata);
    ambiente.pilota = nullptr;
}

// ---- Where the keyboard is once a page is left ----------------------------------------------

// The user's way off a page: a button pressed with the mouse (the first in sight whose name
// starts with `pulsante`), or a key.
struct ViaDiUscita
{
    const char* nome;
    const char* pulsante = nullptr;
    int tasto = 0;
    Qt::KeyboardModifiers modificatori = Qt::NoModifier;
    // A tab chosen with the mouse: the tab bar, and the tab.
    const char* schede = nullptr;
    int scheda = 0;
};

struct CasoFuoco
{
    std::string nome;
    const char* finestra;
    // The page reached (the search page, an edit started) from the list on its row.
    std::vector<Passo> inizio;
    ViaDiUscita via;
    // The list the keyboard goes back to; null: the record window's grid.
    const char* lista = nullptr;
    // A modal window the last step opens, which the user leaves with Esc (the way back is
    // then its close).
    const char* dialogo = nullptr;
    // The row the user stands on (not the first: a row kept is told from a row reset).
    int riga = 1;
    // The question the way back asks is answered Yes.
    bool domanda = false;
    // The way back reads the list's rows again (its cancel): the row is not compared.
    bool ricarica = false;
    // The demo's accounting archive is there (a fee note is written into it).
    bool contabilita = false;
};

void PrintTo(const CasoFuoco& c, std::ostream* os)
{
    *os << c.nome;
}

// The record windows with a search page, and the button that starts an edit in each (none
// where the list's rows open to no edit: ROSSI's quotes are accepted ones).
struct FinestraConRicerche
{
    const char* finestra;
    const char* edita;
    // The row whose edit starts (the quotes' second row is split among professionals and the
    // next two are its parts: they refuse their edit).
    int rigaEdit = 1;
};

const FinestraConRicerche kConRicerche[]{
    {"PianiTerapia", "ButtonEdit"},   {"Catalogo", "ButtonEdit"},
    {"Professionisti", "ButtonEdit"}, {"ProfiliAgenda", "ButtonEdit"},
    {"Colori", "ButtonEdit"},         {"Richiami", "ButtonEdit"},
    {"Referti", "ButtonEdit"},        {"Documenti0", "ButtonEdit"},
    {"Documenti1", "ButtonEdit", 4},  {"Documenti2", "ButtonEdit"},
    {"Documenti3", "ButtonEdit"},     {"Documenti4", "ButtonEdit"},
    {"PreventiviDiRossi", nullptr},   {"TimbriMultipli", "ButtonEdit"},
    {"Frasi", "ButtonEdit"},
};

const ViaDiUscita kViaRitorna{"Ritorna", "ButtonRitorna"};
const ViaDiUscita kViaChiudi{"Chiudi", "ButtonChiudi"};
const ViaDiUscita kViaAnnullaSelez{"AnnullaSelez", "ButtonAnnullaSel"};
const ViaDiUscita kViaEsc{"Esc", nullptr, Qt::Key_Escape};
const ViaDiUscita kViaAltR{"AltR", nullptr, Qt::Key_R, Qt::AltModifier};
const ViaDiUscita kViaAltI{"AltI", nullptr, Qt::Key_I, Qt::AltModifier};
const ViaDiUscita kViaMemorizza{"Memorizza", "ButtonMemorizza"};
const ViaDiUscita kViaAnnulla{"Annulla", "ButtonAnnulla"};
// The step itself leads back: a dialog closed, a command refused.
const ViaDiUscita kViaDelPasso{"DelPasso"};

// Every way off every search page, and every end of an edit, in every record window; the
// card's instalment and service edits; and the close of a list page.
const std::vector<CasoFuoco>& CasiFuoco()
{
    static const std::vector<CasoFuoco> casi = [] {
        std::vector<CasoFuoco> c;
        const auto aggiungi = [&c](const char* finestra, const std::vector<Passo>& inizio,
                                   const char* pagina, const ViaDiUscita& via,
                                   const char* lista = nullptr) {
            c.push_back({std::string(finestra) + pagina + via.nome, finestra, inizio, via, lista});
        };
        for (const FinestraConRicerche& f : kConRicerche) {
            for (const ViaDiUscita& via :
                 {kViaRitorna, kViaChiudi, kViaAnnullaSelez, kViaEsc, kViaAltR, kViaAltI})
                aggiungi(f.finestra, {{"ButtonRicerche"}}, "Ricerche", via);
            if (f.edita)
                for (const ViaDiUscita& via : {kViaMemorizza, kViaAnnulla, kViaEsc}) {
                    aggiungi(f.finestra, {{f.edita}}, "Edit", via);
                    c.back().riga = f.rigaEdit;
                }
        }
        for (const ViaDiUscita& via : {kViaMemorizza, kViaAnnulla, kViaEsc}) {
            aggiungi("AnagraficaClienti", {{"ButtonEdita"}}, "Edit", via);
            aggiungi("SchedaServiziDiretta",
                     {{nullptr, nullptr, 0, "Principale_Eseguito_Grid"}, {"ButtonEdit"}},
                     "Prestazione", via, "Principale_Eseguito_Grid");
            aggiungi("SchedaServiziDiretta",
                     {{nullptr, "TabSetGestPres", 2},
                      {nullptr, nullptr, 0, "Rate_Grid"},
                      {"ButtonEdit"}},
                     "Rata", via, "Rate_Grid");
        }
        // The card's tabs: the page chosen, or left with Esc, gives the keyboard to its list.
        const Passo schedaRate{nullptr, "TabSetGestPres", 2};
        const Passo schedaPrincipale{nullptr, "TabSetGestPres", 0};
        for (const ViaDiUscita& via :
             {ViaDiUscita{.nome = "Principale", .schede = "TabSetGestPres", .scheda = 0}, kViaEsc})
            aggiungi("SchedaServiziDiretta", {schedaRate}, "Schede", via,
                     "Principale_Clienti_Grid");
        aggiungi("SchedaServiziDiretta",
                 {schedaRate, {nullptr, nullptr, 0, "Rate_Grid"}, schedaPrincipale}, "Schede",
                 {.nome = "Rate", .schede = "TabSetGestPres", .scheda = 2}, "Rate_Grid");
        // A list page of the row's detail rows, closed with nothing changed: the window's list
        // is shown again.
        for (const ViaDiUscita& via : {kViaChiudi, kViaEsc}) {
            aggiungi("PianiTerapia", {{"ButtonListaTerapie"}}, "Lista", via);
            aggiungi("Documenti0", {{"ButtonTesto"}}, "Testo", via);
            aggiungi("Professionisti", {{"ButtonPrestazioni"}}, "Prezzi", via);
            // The register's accounting page (the window opens on it: its close comes first).
            aggiungi("AnagraficaClientiPagina2", {{"ButtonChiudi"}, {"ButtonPagina2"}}, "Pagina2",
                     via);
        }
        // The register's search is a lookup window: left with Esc, back to the list.
        c.push_back({"AnagraficaClientiRicercheEsc",
                     "AnagraficaClienti",
                     {{"ButtonRicerche"}},
                     kViaDelPasso,
                     nullptr,
                     "QorRicercheForm"});
        // The fee-note editor an instalment opens, closed with Esc: back to the instalments.
        c.push_back({.nome = "SchedaServiziDirettaEditaParcella",
                     .finestra = "SchedaServiziDiretta",
                     .inizio = {{nullptr, "TabSetGestPres", 2},
                                {nullptr, nullptr, 0, "Rate_Grid"},
                                {"ButtonEditaParcella"}},
                     .via = kViaDelPasso,
                     .lista = "Rate_Grid",
                     .dialogo = "FatturaForm",
                     .contabilita = true});
        // An accepted quote refuses its edit: the list keeps the keyboard.
        aggiungi("PreventiviDiRossi", {{"ButtonEdit"}}, "EditRifiutato", kViaDelPasso);
        // A list page's changes taken back: its list, read again, has the keyboard.
        c.push_back({.nome = "PianiTerapiaListaAnnullaSi",
                     .finestra = "PianiTerapia",
                     .inizio = {{"ButtonListaTerapie"}, {"ButtonNuova"}},
                     .via = kViaAnnulla,
                     .lista = "GridListe",
                     .domanda = true,
                     .ricarica = true});
        return c;
    }();
    return casi;
}

// The windows whose list the demo archives give a single row, and its table: the fixture adds
// a second row (a copy of the first, or of every row), so that a row kept can be told from the
// first row. The column a unique index holds takes a value of its own.
struct SecondaRiga
{
    const char* finestra;
    const char* tabella;
    const char* unica = nullptr;
    // Every row is copied (the list shows some of them: the current patient's).
    bool tutte = false;
};

const SecondaRiga kSecondeRighe[]{
    {"PianiTerapia", "TERAPIE", "NUMERO"},
    {"Documenti2", "FATTUR2", "NFATTURA"},
    {"Documenti3", "FATTUR3", "NFATTURA"},
    {"Documenti4", "FTPROF", "NFATTURA"},
    {"SchedaServiziDiretta", "G_RATE", nullptr, true},
};

void AggiungiSecondaRiga(db::Database& d, const SecondaRiga& r)
{
    const QString tabella = QString::fromLatin1(r.tabella);
    const QStringList colonne =
        scalar(d, QStringLiteral("SELECT LIST(TRIM(RF.RDB$FIELD_NAME), ',') FROM "
                                 "RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
                                 "RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = '%1' AND "
                                 "F.RDB$COMPUTED_BLR IS NULL")
                      .arg(tabella))
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    ASSERT_FALSE(colonne.isEmpty()) << r.tabella;
    QStringList valori;
    for (const QString& c : colonne) {
        if (c == QLatin1String("ID"))
            valori << QStringLiteral("(SELECT MAX(ID) FROM %1) + ID").arg(tabella);
        else if (r.unica && c == QLatin1String(r.unica))
            valori << QStringLiteral("(SELECT MAX(ID) FROM %1) + ID + 1000").arg(tabella);
        else
            valori << c;
    }
    d.executeImmediate(
        QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 ")
            .arg(tabella, colonne.join(QLatin1Char(',')), valori.join(QLatin1Char(','))) +
        (r.tutte ? QString()
                 : QStringLiteral("WHERE ID = (SELECT MIN(ID) FROM %1)").arg(tabella)));
    ASSERT_GE(scalar(d, QStringLiteral("SELECT COUNT(*) FROM ") + tabella).toInt(), 2)
        << r.tabella;
}

QString Nome(const QWidget* w)
{
    if (!w)
        return QStringLiteral("nessuno");
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
}

class FuocoDopoLaPagina : public ::testing::TestWithParam<CasoFuoco>
{
protected:
    AmbienteOstile ambiente_;
};

TEST_P(FuocoDopoLaPagina, TheListHasTheFocusOnItsRowAndDownMovesOne)
{
    const CasoFuoco& caso = GetParam();
    const FinestraDaProvare* apri = FinestraDiNome(caso.finestra);
    ASSERT_NE(apri, nullptr) << caso.finestra;
    for (const SecondaRiga& r : kSecondeRighe) {
        if (QLatin1String(r.finestra) == QLatin1String(caso.finestra)) {
            ASSERT_NO_FATAL_FAILURE(AggiungiSecondaRiga(*ambiente_.principale, r));
        }
    }
    if (caso.contabilita) {
        ambiente_.CreaContabilita();
        Ditta& d = ambiente_.ditta;
        d.parametro(1, "DEMO", "Attiva contabilità", "Si");
        d.parametro(1, "DEMO", "Directory contabilità", d.base.path("DEMO/contabilita") + "/");
        d.parametro(1, "DEMO", "Standard Contabilità", "FB");
    }
    ui::ScopedPrompts prompts;
    PilotaDialoghi pilota;
    ambiente_.pilota = &pilota;
    if (caso.domanda)
        prompts->pushAnswer(ui::Answer::Yes);
    bool lavorata = false;
    apri->apri(ambiente_, [&](QWidget& w) {
        RendiAttiva(w);
        // The steps to the list's page; the last one, from the list, comes after its row.
        for (size_t i = 0; i + 1 < caso.inizio.size(); ++i) {
            Esegui(w, caso.inizio[i]);
            QApplication::processEvents();
        }
        QTableView* lista = nullptr;
        if (caso.lista)
            lista = w.findChild<QTableView*>(QLatin1String(caso.lista));
        else if (auto* r = qobject_cast<core::TFinestraRecord*>(&w))
            lista = r->Griglia();
        ASSERT_NE(lista, nullptr) << "no list";
        // A row other than the first: a row kept can be told from a row gone back to the first.
        ASSERT_TRUE(PilotaDialoghi::Attendi(
            [lista, &caso] {
                return lista->isVisible() && lista->model() &&
                       lista->model()->rowCount() > caso.riga;
            },
            5000))
            << "the list shows no row " << caso.riga;
        // The user stands on that row with the mouse.
        int colonna = 0;
        while (colonna < lista->model()->columnCount() - 1 && lista->isColumnHidden(colonna))
            ++colonna;
        const QModelIndex cliccata = lista->model()->index(caso.riga, colonna);
        lista->scrollTo(cliccata);
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {},
                          lista->visualRect(cliccata).center());
        ASSERT_TRUE(PilotaDialoghi::Attendi(
            [lista, &caso] { return lista->currentIndex().row() == caso.riga; }, 5000));
        // The window the step opens, left with Esc as the user leaves it.
        if (caso.dialogo)
            pilota.accodaPasso(QLatin1String(caso.dialogo), [](QWidget& d) {
                QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Escape);
            });
        Esegui(w, caso.inizio.back());
        QApplication::processEvents();
        AttendiCalma(&w);
        const int riga = lista->currentIndex().row();
        if (caso.dialogo) {
            EXPECT_EQ(pilota.passiRimasti(), 0)
                << caso.dialogo << " never opened; "
                << (prompts->texts() + pilota.testi()).join(QLatin1Char('|')).toStdString();
        } else if (caso.inizio.back().pulsante &&
                   QLatin1String(caso.inizio.back().pulsante) == QLatin1String("ButtonRicerche")) {
            // The search form puts the focus in its first field that takes the criteria typed.
            QWidget* fuoco = QApplication::focusWidget();
            QWidget* ricerche = w.findChild<QWidget*>(QStringLiteral("Ricerche"));
            EXPECT_TRUE(fuoco && ricerche && ricerche->isAncestorOf(fuoco) && PrendeTesto(fuoco))
                << "the focus is on " << Nome(fuoco).toStdString();
        }
        if (caso.via.schede) {
            Esegui(w, {nullptr, caso.via.schede, caso.via.scheda});
        } else if (caso.via.pulsante) {
            QPushButton* b = InVista(w, caso.via.pulsante, true);
            ASSERT_NE(b, nullptr)
                << caso.via.pulsante << " is not there to press; "
                << (prompts->texts() + pilota.testi()).join(QLatin1Char('|')).toStdString();
            QTest::mouseClick(b, Qt::LeftButton);
        } else if (caso.via.tasto) {
            QWidget* fuoco = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
            QTest::keyClick(fuoco, static_cast<Qt::Key>(caso.via.tasto), caso.via.modificatori);
        }
        QApplication::processEvents();
        AttendiCalma(&w);
        ASSERT_TRUE(w.isVisible()) << "the window closed";
        // A dialog closed gives its window back the activation, as the window manager does.
        if (!QApplication::activeWindow()) {
            w.activateWindow();
            QApplication::setActiveWindow(&w);
        }
        // A button pressed with Alt and its letter is clicked a moment later.
        PilotaDialoghi::Attendi([lista] { return QApplication::focusWidget() == lista; }, 5000);
        AttendiCalma(&w);
        EXPECT_EQ(Nome(QApplication::focusWidget()), Nome(lista))
            << (prompts->texts() + pilota.testi()).join(QLatin1Char('|')).toStdString();
        const int ora = lista->currentIndex().row();
        if (!caso.ricarica) {
            EXPECT_EQ(ora, riga);
        }
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w,
                        Qt::Key_Down);
        // On the next row, where the list has one (a list of one row keeps it).
        const int dopo = std::min(ora + 1, lista->model()->rowCount() - 1);
        EXPECT_TRUE(PilotaDialoghi::Attendi(
            [lista, dopo] { return lista->currentIndex().row() == dopo; }, 5000))
            << "Down left the list on row " << lista->currentIndex().row() << ", from " << ora;
        lavorata = true;
    });
    EXPECT_TRUE(lavorata);
    ambiente_.pilota = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Finestre, FuocoDopoLaPagina, ::testing::ValuesIn(CasiFuoco()),
                         [](const auto& i) { return i.param.nome; });

// ---- Where the keyboard is as a window opens -------------------------------------------------

// A window as it opens: the field that has the keyboard (null: the record window's list, on
// its row, or, on a window that opens on its search page, the page's first field that takes
// text).
struct CasoApertura
{
    const char* finestra;
    const char* campo = nullptr;
};

void PrintTo(const CasoApertura& c, std::ostream* os)
{
    *os << c.finestra;
}

std::vector<CasoApertura> CasiApertura()
{
    std::vector<CasoApertura> c;
    for (const FinestraConRicerche& f : kConRicerche)
        c.push_back({f.finestra});
    c.push_back({"AnagraficaClienti"});
    c.push_back({"FattureDaScegliere"});
    // The card starts from the search of a patient.
    c.push_back({"SchedaServiziDiretta", "Principale_Clienti_EditRicerca"});
    return c;
}

class FuocoAllApertura : public ::testing::TestWithParam<CasoApertura>
{
protected:
    AmbienteOstile ambiente_;
};

TEST_P(FuocoAllApertura, TheKeyboardIsWhereTheUserTypesNext)
{
    const CasoApertura& caso = GetParam();
    const FinestraDaProvare* apri = FinestraDiNome(caso.finestra);
    ASSERT_NE(apri, nullptr) << caso.finestra;
    ui::ScopedPrompts prompts;
    PilotaDialoghi pilota;
    ambiente_.pilota = &pilota;
    bool lavorata = false;
    apri->apri(ambiente_, [&](QWidget& w) {
        RendiAttiva(w);
        AttendiCalma(&w);
        if (caso.campo) {
            auto* campo = w.findChild<QWidget*>(QLatin1String(caso.campo));
            ASSERT_NE(campo, nullptr) << caso.campo;
            EXPECT_EQ(Nome(QApplication::focusWidget()), Nome(campo));
            EXPECT_TRUE(PrendeTesto(campo));
            lavorata = true;
            return;
        }
        auto* r = qobject_cast<core::TFinestraRecord*>(&w);
        ASSERT_TRUE(r && r->Griglia()) << "not a record window";
        if (r->Pagina() == 1) {
            // A pick list opens on its search page: the criteria are typed at once.
            QWidget* fuoco = QApplication::focusWidget();
            QWidget* ricerche = w.findChild<QWidget*>(QStringLiteral("Ricerche"));
            EXPECT_TRUE(fuoco && ricerche && ricerche->isAncestorOf(fuoco) && PrendeTesto(fuoco))
                << "the focus is on " << Nome(fuoco).toStdString();
            lavorata = true;
            return;
        }
        QTableView* lista = r->Griglia();
        ASSERT_TRUE(PilotaDialoghi::Attendi([lista] { return lista->model()->rowCount() >= 1; }))
            << "the list shows no row";
        EXPECT_EQ(Nome(QApplication::focusWidget()), Nome(lista));
        // Down, the first key, moves the list from its row to the next.
        const int riga = lista->currentIndex().row();
        ASSERT_GE(riga, 0) << "the list has no current row";
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w,
                        Qt::Key_Down);
        const int dopo = std::min(riga + 1, lista->model()->rowCount() - 1);
        EXPECT_TRUE(PilotaDialoghi::Attendi(
            [lista, dopo] { return lista->currentIndex().row() == dopo; }, 5000))
            << "Down left the list on row " << lista->currentIndex().row() << ", from " << riga;
        lavorata = true;
    });
    EXPECT_TRUE(lavorata);
    ambiente_.pilota = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Finestre, FuocoAllApertura, ::testing::ValuesIn(CasiApertura()),
                         [](const auto& i) { return std::string(i.param.finestra); });

// The card's tab bar walked with the arrows: every tab is reached and the keyboard stays on
// the bar; Esc then goes back to the first page, the keyboard on the patients' list.
TEST(SchedeDellaScheda, ArrowsWalkTheTabsOnTheBarAndEscGoesBackToTheList)
{
    AmbienteOstile ambiente;
    ui::ScopedPrompts prompts;
    PilotaDialoghi pilota;
    ambiente.pilota = &pilota;
    bool lavorata = false;
    FinestraDiNome("SchedaServiziDiretta")->apri(ambiente, [&](QWidget& w) {
        RendiAttiva(w);
        auto* barra = w.findChild<QTabBar*>(QStringLiteral("TabSetGestPres"));
        ASSERT_NE(barra, nullptr);
        // The bar reached by Tab, as a keyboard user reaches it.
        barra->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), barra);
        for (int scheda = 1; scheda < barra->count(); ++scheda) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            QApplication::processEvents();
            EXPECT_EQ(barra->currentIndex(), scheda);
            EXPECT_EQ(Nome(QApplication::focusWidget()), Nome(barra))
                << "at " << barra->tabText(scheda).toStdString();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(barra->currentIndex(), 0);
        EXPECT_EQ(Nome(QApplication::focusWidget()),
                  Nome(w.findChild<QTableView*>(QStringLiteral("Principale_Clienti_Grid"))));
        lavorata = true;
    });
    EXPECT_TRUE(lavorata);
    ambiente.pilota = nullptr;
}

} // namespace

// The invoices as a pick list: a date typed in the search page's focused field and Enter show
// the list of the invoices from that date, those before it left out.
TEST(FattureDaScegliere, ACriterionAndEnterNarrowTheList)
{
    AmbienteOstile ambiente;
    ui::ScopedPrompts prompts;
    PilotaDialoghi pilota;
    ambiente.pilota = &pilota;
    bool lavorata = false;
    FinestraDiNome("FattureDaScegliere")->apri(ambiente, [&](QWidget& w) {
        RendiAttiva(w);
        AttendiCalma(&w);
        auto* r = qobject_cast<core::TFinestraRecord*>(&w);
        ASSERT_TRUE(r && r->Griglia());
        QTableView* lista = r->Griglia();
        const int tutte = lista->model()->rowCount();
        QWidget* campo = QApplication::focusWidget();
        ASSERT_TRUE(PrendeTesto(campo)) << Nome(campo).toStdString();
        QTest::keyClicks(campo, QStringLiteral("01/01/2026"));
        QTest::keyClick(campo, Qt::Key_Return);
        const auto date = [lista] {
            QList<QDate> d;
            for (int i = 0; i < lista->model()->rowCount(); ++i)
                d << QDate::fromString(lista->model()->index(i, 1).data().toString(),
                                       QStringLiteral("dd/MM/yyyy"));
            return d;
        };
        EXPECT_TRUE(PilotaDialoghi::Attendi(
            [&] {
                return lista->isVisible() && lista->model()->rowCount() >= 1 &&
                       lista->model()->rowCount() < tutte;
            },
            5000))
            << "the list shows " << lista->model()->rowCount() << " of " << tutte;
        const QList<QDate> mostrate = date();
        EXPECT_TRUE(mostrate.contains(QDate(2026, 1, 1)));
        for (const QDate& d : mostrate)
            EXPECT_GE(d, QDate(2026, 1, 1));
        lavorata = true;
    });
    EXPECT_TRUE(lavorata);
}
