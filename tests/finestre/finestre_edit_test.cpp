// Where the keyboard is as an edit starts, in every record window on the common laptop's
// screen of 1366x768: "Nuovo" and the edit command of each record page in sight give the focus
// to the field the table names for that window, the one the user must find the typing start in;
// that field lies whole inside the view of every scroll area that holds it and inside the
// window, and a filled field's text is selected, as Tab selects it, so that what the user types
// replaces it. What the user types goes where the user sees it, never into a field scrolled
// out of sight, onto a button or after the value the field already holds. A save a check
// refuses leaves the keyboard on the refused field, in sight.

#include "core/datamodules/chiamata.h"
#include "documents/windows/fatture_form.h"
#include "platform/ui/scripted_prompts.h"
#include "support/comandi_in_vista.h"
#include "support/finestre_ostili.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace test;

namespace {

// ROSSI's invoices, as the card opens them: the client fixed, the selection on, so that the
// selection's bar with "Annulla Selez." stands below the pages.
const FinestraDaProvare kFattureDiRossi{
    "FattureDiRossi", [](AmbienteOstile&, const std::function<void(QWidget&)>& lavora) {
        QObject padre;
        auto c = core::TChiamata::Avvia(1, &padre);
        ASSERT_TRUE(c);
        std::unique_ptr<documents::TFattureForm> f(
            documents::TFattureForm::CreaConSessione(nullptr, 0, c->CellaContesto()));
        f->ImpostaClienteDaVelmo(QStringLiteral("0000001"));
        f->AttivaSel();
        f->show();
        lavora(*f);
    }};

const FinestraDaProvare* Apritore(const std::string& nome)
{
    return nome == kFattureDiRossi.nome ? &kFattureDiRossi : FinestraDiNome(nome);
}

// The field each command's edit starts on (its object name), as the window shows it to the
// user: where the typing of a new row or of a change must begin. Null: the command starts no
// edit in that window.
struct Inizi
{
    const char* nuovo = nullptr;
    const char* edit = nullptr;
};

// Written from what each window shows: its form's first field, or the one field its use cannot
// do without. A window of the list not named here starts no edit.
const std::map<std::string, Inizi>& InizioDiOgniFinestra()
{
    static const std::map<std::string, Inizi> inizi{
        // The card's services performed: a row's date, then its code.
        {"SchedaServizi", {"EditData", "EditData"}},
        {"SchedaServiziCliente", {"EditData", "EditData"}},
        {"SchedaServiziCliente2", {"EditData", "EditData"}},
        {"SchedaServiziDiretta", {"EditData", "EditData"}},
        // The card's instalments: the instalment's date.
        {"SchedaServiziDirettaRate", {"EditDataRata", "EditDataRata"}},
        // The service codes: the group the code belongs to, the form's first field.
        {"CodificheServizi", {"EditGruppo", "EditGruppo"}},
        {"Catalogo", {"EditGruppo", "EditGruppo"}},
        // The register: the patient's name; its accounting page has no insert of its own.
        {"AnagraficaClienti", {"MemoRagSoc", "MemoRagSoc"}},
        {"AnagraficaDallaScheda", {"MemoRagSoc", "MemoRagSoc"}},
        {"AnagraficaClientiPagina2", {nullptr, "EditCodicePagamento"}},
        {"PianiTerapia", {"EditCliente", "EditCliente"}},
        // A document's header starts on its client; a quote in basic mode on the plan's length,
        // the one field its printing cannot do without. ROSSI's current quote is split between
        // two professionals: its edit is refused, with a word.
        {"Documenti0", {"EditCodiceCliente", "EditCodiceCliente"}},
        {"Documenti1", {"EditDurataPiano", "EditDurataPiano"}},
        {"Documenti2", {"EditCodiceCliente", "EditCodiceCliente"}},
        {"Documenti3", {"EditCodiceCliente", "EditCodiceCliente"}},
        {"Documenti4", {"EditCodiceCliente", "EditCodiceCliente"}},
        {"FattureDiRossi", {"EditCodiceCliente", "EditCodiceCliente"}},
        {"PreventiviDiRossi", {"EditDurataPiano", nullptr}},
        {"TimbriMultipli", {"EditTitolo", "EditTitolo"}},
        {"Frasi", {"EditTitolo", "EditTitolo"}},
        {"Referti", {"EditDataReferto", "EditDataReferto"}},
        {"Professionisti", {"EditTitolo", "EditTitolo"}},
        {"Richiami", {"EditDataRichiamo", "EditDataRichiamo"}},
        {"ProfiliAgenda", {"EditDescrizione", "EditDescrizione"}},
        // The colours: the colour itself, picked from its box ("Nuovo" refuses the code "ZQ1"
        // the case answers with: a colour's code is one character).
        {"Colori", {nullptr, "ComboDecodColore"}},
    };
    return inizi;
}

struct CasoEdit;
// What the user does in the edit "Edit" began, before the keyboard is looked at again.
using Poi =
    std::function<void(QWidget& finestra, const CasoEdit& caso, ui::ScriptedPrompts& prompts)>;

struct CasoEdit
{
    std::string nome;
    std::string finestra;
    Inizi inizi = {};
    // The page shown first: a tab of the bar `schede`, and the list whose current row the
    // edit works on.
    const char* schede = nullptr;
    int scheda = 0;
    const char* righe = nullptr;
    // A case of one step of the user, where `campo` is named: the row showing `riga` picked in
    // the window's list, the window hidden and made `altezza` high when one is named (the edit
    // then starts before it is shown again), only "Edit" pressed, then `poi`; the keyboard must
    // then be on `campo`, in sight, holding `testo` when one is named.
    const char* riga = nullptr;
    int altezza = 0;
    Poi poi = {};
    const char* campo = nullptr;
    const char* testo = nullptr;
};

void PrintTo(const CasoEdit& c, std::ostream* os)
{
    *os << c.nome;
}

// The field named `nome` of `w` the user sees, or null.
QWidget* CampoInVista(QWidget& w, const char* nome)
{
    for (QWidget* c : w.findChildren<QWidget*>(QLatin1String(nome)))
        if (c->isVisible())
            return c;
    return nullptr;
}

// Clicks the row of a list of `w` in sight that shows `testo` in one of its cells, as the user
// picks it.
void ScegliRiga(QWidget& w, const QString& testo)
{
    for (QTableView* t : w.findChildren<QTableView*>()) {
        if (!t->isVisible() || !t->model())
            continue;
        const QAbstractItemModel* m = t->model();
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->index(r, c).data().toString() == testo) {
                    const QModelIndex i = m->index(r, c);
                    t->scrollTo(i);
                    QTest::mouseClick(t->viewport(), Qt::LeftButton, {},
                                      t->visualRect(i).center());
                    ASSERT_TRUE(PilotaDialoghi::Attendi(
                        [t, r] { return t->currentIndex().row() == r; }, 5000))
                        << NomeWidget(t).toStdString() << " did not move to the row of "
                        << testo.toStdString();
                    return;
                }
    }
    FAIL() << "no list in sight shows " << testo.toStdString();
}

// The register's "Asl", a number: "abc" typed into it and "Memorizza" pressed with the frames'
// view scrolled back to their top, where the user starts. The save is refused, and the
// keyboard goes back to "Asl", which the user must see.
void SalvataggioRifiutatoSullAsl(QWidget& w, const CasoEdit&, ui::ScriptedPrompts& prompts)
{
    auto* asl = qobject_cast<QLineEdit*>(CampoInVista(w, "EditAsl"));
    ASSERT_TRUE(asl) << "the register's edit shows no field EditAsl";
    QTest::keyClicks(asl, QStringLiteral("abc"));
    AttendiCalma(&w);
    auto* area = w.findChild<QScrollArea*>(QStringLiteral("ScrollEdit"));
    ASSERT_TRUE(area) << "the register has no scroll area ScrollEdit";
    area->verticalScrollBar()->setValue(0);
    QPushButton* memorizza = PulsanteInVista(w, {"ButtonMemorizza"});
    ASSERT_TRUE(memorizza) << "no ButtonMemorizza in sight";
    QTest::mouseClick(memorizza, Qt::LeftButton);
    EXPECT_TRUE(
        prompts.texts().contains(QStringLiteral("Specificare un numero valido per \"Asl\"")))
        << "the warnings shown: " << prompts.texts().join(QStringLiteral(" | ")).toStdString();
}

// The user types "7" where the edit started.
void DigitaSette(QWidget& w, const CasoEdit&, ui::ScriptedPrompts&)
{
    QWidget* fuoco = w.focusWidget();
    ASSERT_TRUE(fuoco) << "no widget has the focus";
    QTest::keyClicks(fuoco, QStringLiteral("7"));
}

std::vector<CasoEdit> Casi()
{
    std::vector<CasoEdit> c;
    const auto inizi = [](const std::string& finestra) {
        const auto i = InizioDiOgniFinestra().find(finestra);
        return i == InizioDiOgniFinestra().end() ? Inizi{} : i->second;
    };
    for (const FinestraDaProvare& f : FinestreDiOgniStanza())
        c.push_back({.nome = f.nome, .finestra = f.nome, .inizi = inizi(f.nome)});
    c.push_back({.nome = kFattureDiRossi.nome,
                 .finestra = kFattureDiRossi.nome,
                 .inizi = inizi(kFattureDiRossi.nome)});
    // The card's instalments, a record page on a tab of their own.
    c.push_back({.nome = "SchedaServiziDirettaRate",
                 .finestra = "SchedaServiziDiretta",
                 .inizi = inizi("SchedaServiziDirettaRate"),
                 .schede = "TabSetGestPres",
                 .scheda = 2,
                 .righe = "Rate_Grid"});
    // A refused save's field: in sight, wherever the frames' view stood.
    c.push_back({.nome = "AnagraficaClientiSalvataggioRifiutato",
                 .finestra = "AnagraficaClienti",
                 .poi = SalvataggioRifiutatoSullAsl,
                 .campo = "EditAsl"});
    // The typed value replaces the field's text: ROSSI's basic quote holds "12" months of plan,
    // and the "7" typed at the start of its edit makes it "7".
    c.push_back({.nome = "PreventiviDiRossiDurataDigitata",
                 .finestra = "PreventiviDiRossi",
                 .riga = "00004",
                 .poi = DigitaSette,
                 .campo = "EditDurataPiano",
                 .testo = "7"});
    // A scroll area is scrolled again once laid out: the same quote's edit begun while its
    // window is hidden and made short, its plan's length beyond the frames' view once the
    // window is laid out; shown, the field is in sight.
    c.push_back({.nome = "PreventiviDiRossiEditPrimaDiMostrarsi",
                 .finestra = "PreventiviDiRossi",
                 .riga = "00004",
                 .altezza = 420,
                 .campo = "EditDurataPiano"});
    return c;
}

// A record page's commands that start an edit, as the record page finds them by name.
struct Comando
{
    const char* nome;
    std::initializer_list<const char*> pulsanti;
    const char* Inizi::*campo;
};

const Comando kNuovo{"Nuovo", {"ButtonNuovo", "ButtonNuova"}, &Inizi::nuovo};
const Comando kEdit{"Edit", {"ButtonEdita", "ButtonEdit"}, &Inizi::edit};

// Whether an edit is in progress on a page in sight: its "Memorizza" or "Annulla" is there.
bool InModifica(QWidget& w)
{
    return PulsanteInVista(w, {"ButtonMemorizza", "ButtonAnnulla"}) != nullptr;
}

// What is wrong with where the keyboard is in `w`: nothing when the field with the focus is the
// one named `atteso`, takes text, the user sees the whole of it and, filled, its whole text is
// selected if it is a line field and none of it if it is a memo, whose lines a typed letter
// must not replace (unless `selezione` is off: a field the user has typed in).
QStringList Difetti(QWidget& w, const char* atteso, bool selezione = true)
{
    QWidget* fuoco = w.focusWidget();
    if (!fuoco)
        return {QStringLiteral("nessun controllo ha il fuoco (atteso %1)").arg(atteso)};
    const QString nome = NomeWidget(fuoco);
    QStringList d;
    if (fuoco->objectName() != QLatin1String(atteso))
        d << QStringLiteral("il fuoco è su %1, non su %2").arg(nome, atteso);
    // A list of choices the window names as its first field takes the keys too: typed
    // letters pick its item.
    if (!PrendeTesto(fuoco) && !qobject_cast<QComboBox*>(fuoco))
        d << nome + QStringLiteral(" non prende testo");
    if (!fuoco->isVisible())
        d << nome + QStringLiteral(" non è in vista");
    QLineEdit* riga = qobject_cast<QLineEdit*>(fuoco);
    if (auto* c = qobject_cast<QComboBox*>(fuoco))
        riga = c->lineEdit();
    if (selezione && riga && !riga->text().isEmpty() && riga->selectedText() != riga->text())
        d << QStringLiteral("%1 contiene \"%2\" e ne ha selezionato \"%3\": ciò che si digita "
                            "non lo sostituisce")
                 .arg(nome, riga->text(), riga->selectedText());
    if (auto* memo = qobject_cast<QPlainTextEdit*>(fuoco);
        selezione && memo && memo->textCursor().hasSelection())
        d << QStringLiteral("%1 contiene \"%2\" e ne ha selezionato \"%3\": una lettera digitata "
                            "lo sostituisce")
                 .arg(nome, memo->toPlainText(), memo->textCursor().selectedText());
    d << test::FuoriVista(fuoco, w);
    return d;
}

class FuocoAllInizioDellEdit : public ::testing::TestWithParam<CasoEdit>
{
};

TEST_P(FuocoAllInizioDellEdit, IsOnTheWindowsStartingFieldInSight)
{
    const CasoEdit& caso = GetParam();
    const FinestraDaProvare* apri = Apritore(caso.finestra);
    ASSERT_TRUE(apri) << "no window named " << caso.finestra << " in the list of every window";
    AmbienteOstile ambiente;
    std::vector<const Comando*> comandi{&kNuovo, &kEdit};
    if (caso.campo)
        comandi = {&kEdit};
    for (const Comando* comando : comandi) {
        SCOPED_TRACE(comando->nome);
        const char* atteso = caso.campo ? caso.campo : caso.inizi.*(comando->campo);
        ui::ScopedPrompts prompts;
        PilotaDialoghi pilota;
        ambiente.pilota = &pilota;
        // What a command asks before it starts is answered as a user who goes on: the code a
        // new row is given, the dialog that proposes one confirmed.
        prompts->pushInput(QStringLiteral("ZQ1"));
        pilota.accodaInput(QStringLiteral("ZQ1"));
        pilota.perOgniAltra([](QWidget& d) {
            if (auto* dialogo = qobject_cast<QDialog*>(&d))
                dialogo->accept();
        });
        bool vista = false;
        apri->apri(ambiente, [&](QWidget& w) {
            vista = true;
            const auto attiva = [&w] {
                RendiAttiva(w);
                AttendiCalma(&w);
            };
            attiva();
            if (caso.schede) {
                auto* bar = w.findChild<QTabBar*>(QLatin1String(caso.schede));
                ASSERT_TRUE(bar) << "no tab bar " << caso.schede;
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(caso.scheda).center());
            }
            if (caso.righe) {
                auto* t = w.findChild<QTableView*>(QLatin1String(caso.righe));
                ASSERT_TRUE(t) << "no list " << caso.righe;
                ASSERT_TRUE(
                    PilotaDialoghi::Attendi([t] { return t->currentIndex().row() >= 0; }, 5000))
                    << caso.righe << " shows no current row";
            }
            if (caso.riga) {
                ScegliRiga(w, QLatin1String(caso.riga));
                ASSERT_FALSE(HasFatalFailure());
                AttendiCalma(&w);
            }
            QPushButton* pulsante = PulsanteInVista(w, comando->pulsanti);
            // A window with no record page in sight (a dialog, a pick list on its search page,
            // the register's second page with no insert of its own) has no such edit to start.
            if (!pulsante) {
                EXPECT_FALSE(atteso) << "no " << comando->nome << " command in sight: the edit "
                                     << "the table starts on " << atteso << " cannot start";
                return;
            }
            // The edit frame takes the view frame's place: the command pressed is gone or off.
            const QPointer<QPushButton> premuto(pulsante);
            if (caso.altezza) {
                // The edit starts in a window not shown, which then shows at the new height.
                w.hide();
                w.resize(w.width(), caso.altezza);
                pulsante->click();
                w.show();
                attiva();
            } else {
                QTest::mouseClick(pulsante, Qt::LeftButton);
            }
            const auto iniziata = [&w, &premuto] {
                return InModifica(w) && !(premuto && premuto->isVisible() && premuto->isEnabled());
            };
            if (!PilotaDialoghi::Attendi(iniziata, 5000)) {
                // A command that starts no edit says why, or opens a window of its own.
                EXPECT_FALSE(prompts->texts().isEmpty() && pilota.testi().isEmpty() &&
                             pilota.finestre().isEmpty())
                    << "no edit started, and nothing said why";
                EXPECT_FALSE(atteso) << "no edit started, where the table starts one on " << atteso
                                     << "; the user was told: "
                                     << (prompts->texts() + pilota.testi())
                                            .join(QStringLiteral(" | "))
                                            .toStdString()
                                     << "; windows opened: "
                                     << pilota.finestre().join(QStringLiteral(", ")).toStdString();
                return;
            }
            AttendiCalma(&w);
            if (caso.poi) {
                caso.poi(w, caso, *prompts);
                AttendiCalma(&w);
            }
            if (!atteso) {
                ADD_FAILURE() << comando->nome << " started an edit on "
                              << NomeWidget(w.focusWidget()).toStdString()
                              << ", and the table names no field the edit starts on here";
                atteso = "";
            }
            // A field the user has typed in keeps no selection.
            const bool selezione = !caso.poi;
            PilotaDialoghi::Attendi([&] { return Difetti(w, atteso, selezione).isEmpty(); }, 5000);
            EXPECT_EQ(Difetti(w, atteso, selezione), QStringList{});
            if (caso.testo) {
                EXPECT_EQ(TestoDel(w.focusWidget()), QLatin1String(caso.testo))
                    << "in " << NomeWidget(w.focusWidget()).toStdString();
            }
            // The edit is dropped, so that the window closes: a question about the changes is
            // answered Yes.
            prompts->pushAnswer(ui::Answer::Yes);
            pilota.accodaRisposta(QMessageBox::Yes);
            if (QPushButton* annulla = PulsanteInVista(w, {"ButtonAnnulla"}))
                QTest::mouseClick(annulla, Qt::LeftButton);
        });
        EXPECT_TRUE(vista) << caso.finestra << " never opened";
        ambiente.pilota = nullptr;
    }
}

INSTANTIATE_TEST_SUITE_P(Finestre, FuocoAllInizioDellEdit, ::testing::ValuesIn(Casi()),
                         [](const auto& i) { return i.param.nome; });

} // namespace
