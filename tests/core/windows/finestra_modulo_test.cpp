// The keys and the close every window of the library shares through its base: Enter presses a
// window's default button as a dialog's does, wherever no control takes Enter itself; and a
// close that asks about what is not saved asks about what the fields hold, text typed and not
// yet left included.

#include "core/ui/viste.h"
#include "core/ui/widget_nominati.h"
#include "core/windows/finestra_modulo.h"
#include "core/windows/posto_tastiera.h"
#include "platform/ui/scripted_prompts.h"
#include "support/comandi_in_vista.h"
#include "support/pilota_dialoghi.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// A window of the library as the host opens it, with no call: a field, a memo, a list typed
// into, a combo box, "Ok" its default button and "Annulla" beside it, each counting its presses.
class Finestra : public core::TFinestraModulo
{
public:
    Finestra() : core::TFinestraModulo(nullptr, static_cast<core::TCellaDataModule*>(nullptr), 0)
    {
        auto* l = new QVBoxLayout(this);
        campo = core::Disposto(l, core::Campo(QStringLiteral("EditCampo"), this));
        memo = core::Disposto(l, core::Memo(QStringLiteral("MemoNote"), this));
        lista = core::Disposto(l, core::Vista<QTableView>(this));
        auto* modello = new QStandardItemModel(2, 2, lista);
        lista->setModel(modello);
        lista->setEditTriggers(QAbstractItemView::EditKeyPressed);
        scelta = core::Disposto(l, core::Nominato(new QComboBox(this), QStringLiteral("Scelta")));
        scelta->addItems({QStringLiteral("uno"), QStringLiteral("due")});
        ok = core::Disposto(
            l, core::Pulsante(QStringLiteral("Ok"), QStringLiteral("ButtonOk"), this));
        ok->setDefault(true);
        annulla = core::Disposto(
            l, core::Pulsante(QStringLiteral("Annulla"), QStringLiteral("ButtonAnnulla"), this));
        core::Collega(ok, &QPushButton::clicked, this, [this] { ++premutiOk; });
        core::Collega(annulla, &QPushButton::clicked, this, [this] { ++premutiAnnulla; });
    }

    QLineEdit* campo;
    QPlainTextEdit* memo;
    QTableView* lista;
    QComboBox* scelta;
    QPushButton* ok;
    QPushButton* annulla;
    int premutiOk = 0;
    int premutiAnnulla = 0;
};

struct CasoInvio
{
    const char* nome;
    // Where the keyboard is when Enter comes, and anything else set before it.
    std::function<QWidget*(Finestra&)> prepara;
    Qt::Key tasto = Qt::Key_Return;
    Qt::KeyboardModifiers modificatori = Qt::NoModifier;
    int ok = 0;
    int annulla = 0;
    // What the control with the keyboard did with Enter itself, checked after it.
    std::function<void(Finestra&)> verifica = {};
};

void PrintTo(const CasoInvio& c, std::ostream* os)
{
    *os << c.nome;
}

class InvioDellaFinestra : public testing::TestWithParam<CasoInvio>
{
};

TEST_P(InvioDellaFinestra, PressesTheDefaultButtonWhereNoControlTakesIt)
{
    const CasoInvio& c = GetParam();
    Finestra f;
    f.show();
    test::RendiAttiva(f);
    QWidget* fuoco = c.prepara(f);
    ASSERT_NE(fuoco, nullptr);
    fuoco->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(test::PilotaDialoghi::Attendi([fuoco] { return fuoco->hasFocus(); }, 5000))
        << fuoco->objectName().toStdString() << " did not take the keyboard";
    QTest::keyClick(QApplication::focusWidget(), c.tasto, c.modificatori);
    EXPECT_EQ(f.premutiOk, c.ok) << "\"Ok\" pressed " << f.premutiOk << " times";
    EXPECT_EQ(f.premutiAnnulla, c.annulla)
        << "\"Annulla\" pressed " << f.premutiAnnulla << " times";
    if (c.verifica)
        c.verifica(f);
}

INSTANTIATE_TEST_SUITE_P(
    Finestra, InvioDellaFinestra,
    testing::Values(
        CasoInvio{
            .nome = "Campo", .prepara = [](Finestra& f) -> QWidget* { return f.campo; }, .ok = 1},
        CasoInvio{.nome = "CampoInvioDelTastierino",
                  .prepara = [](Finestra& f) -> QWidget* { return f.campo; },
                  .tasto = Qt::Key_Enter,
                  .modificatori = Qt::KeypadModifier,
                  .ok = 1},
        CasoInvio{.nome = "ElencoChiuso",
                  .prepara = [](Finestra& f) -> QWidget* { return f.scelta; },
                  .ok = 1},
        // Enter with the combo box's list open picks the highlighted item and closes the list;
        // the window's default button is not pressed.
        CasoInvio{.nome = "ElencoAperto",
                  .prepara = [](Finestra& f) -> QWidget* {
                      f.scelta->setFocus();
                      f.scelta->showPopup();
                      QAbstractItemView* elenco = f.scelta->view();
                      if (!test::PilotaDialoghi::Attendi(
                              [elenco] { return elenco->isVisible() && elenco->hasFocus(); },
                              5000))
                          return nullptr;
                      QTest::keyClick(elenco, Qt::Key_Down);
                      return elenco;
                  },
                  .verifica =
                      [](Finestra& f) {
                          EXPECT_FALSE(f.scelta->view()->isVisible()) << "the list stayed open";
                          EXPECT_EQ(f.scelta->currentText(), QStringLiteral("due"));
                      }},
        // Enter with Ctrl or Shift is no dialog's Enter either.
        CasoInvio{.nome = "CtrlInvio",
                  .prepara = [](Finestra& f) -> QWidget* { return f.campo; },
                  .modificatori = Qt::ControlModifier},
        // The button with the keyboard is the one Enter presses, as in a dialog.
        CasoInvio{.nome = "AltroPulsante",
                  .prepara = [](Finestra& f) -> QWidget* { return f.annulla; },
                  .annulla = 1},
        CasoInvio{.nome = "PredefinitoDisattivato",
                  .prepara = [](Finestra& f) -> QWidget* {
                      f.ok->setEnabled(false);
                      return f.campo;
                  }},
        // A memo takes Enter as a new line.
        CasoInvio{
            .nome = "Memo",
            .prepara = [](Finestra& f) -> QWidget* {
                f.memo->setPlainText(QStringLiteral("riga"));
                f.memo->moveCursor(QTextCursor::End);
                return f.memo;
            },
            .verifica =
                [](Finestra& f) { EXPECT_EQ(f.memo->toPlainText(), QStringLiteral("riga\n")); }},
        // A cell's editor takes Enter as the end of its edit, its text handed to the cell.
        CasoInvio{.nome = "CellaInModifica",
                  .prepara = [](Finestra& f) -> QWidget* {
                      f.lista->setFocus();
                      f.lista->setCurrentIndex(f.lista->model()->index(0, 0));
                      QTest::keyClick(f.lista, Qt::Key_F2);
                      QWidget* editor = QApplication::focusWidget();
                      if (editor && f.lista->isAncestorOf(editor))
                          QTest::keyClicks(editor, QStringLiteral("cella"));
                      return editor && f.lista->isAncestorOf(editor) ? editor : nullptr;
                  },
                  .verifica =
                      [](Finestra& f) {
                          const QModelIndex cella = f.lista->model()->index(0, 0);
                          EXPECT_TRUE(test::PilotaDialoghi::Attendi(
                              [&] { return cella.data().toString() == QStringLiteral("cella"); },
                              5000))
                              << "the cell holds " << cella.data().toString().toStdString();
                      }}),
    [](const auto& i) { return std::string(i.param.nome); });

// A window with no default button lets Enter go by: nothing is pressed.
TEST(InvioDellaFinestra, AWindowWithNoDefaultButtonPressesNothing)
{
    Finestra f;
    f.ok->setDefault(false);
    f.show();
    test::RendiAttiva(f);
    f.campo->setFocus();
    QTest::keyClick(f.campo, Qt::Key_Return);
    EXPECT_EQ(f.premutiOk + f.premutiAnnulla, 0);
}

// The window's buttons change after an Enter: the default button goes and another is made in a
// panel of its own, then a window with none is given one. Enter presses the default button the
// window has at that moment, never one that is gone, and a default button hidden with its
// panel is passed by until the panel shows again.
TEST(InvioDellaFinestra, PressesTheDefaultButtonTheWindowHasAfterItsButtonsChange)
{
    Finestra f;
    f.show();
    test::RendiAttiva(f);
    f.campo->setFocus();
    QTest::keyClick(f.campo, Qt::Key_Return);
    ASSERT_EQ(f.premutiOk, 1);

    delete f.ok;
    f.ok = nullptr;
    auto* pannello = core::Disposto(static_cast<QVBoxLayout*>(f.layout()), new QWidget(&f));
    auto* salva = core::Disposto(
        new QVBoxLayout(pannello),
        core::Pulsante(QStringLiteral("Salva"), QStringLiteral("ButtonSalva"), pannello));
    salva->setDefault(true);
    int premutiSalva = 0;
    core::Collega(salva, &QPushButton::clicked, &f, [&premutiSalva] { ++premutiSalva; });
    pannello->show();
    QTest::keyClick(f.campo, Qt::Key_Return);
    EXPECT_EQ(premutiSalva, 1);

    pannello->hide();
    QTest::keyClick(f.campo, Qt::Key_Return);
    EXPECT_EQ(premutiSalva, 1) << "a hidden default button was pressed";
    pannello->show();
    QTest::keyClick(f.campo, Qt::Key_Return);
    EXPECT_EQ(premutiSalva, 2);
    EXPECT_EQ(f.premutiAnnulla, 0);

    // A window with no default button, then given one.
    Finestra g;
    g.ok->setDefault(false);
    g.show();
    test::RendiAttiva(g);
    g.campo->setFocus();
    QTest::keyClick(g.campo, Qt::Key_Return);
    EXPECT_EQ(g.premutiOk, 0);
    auto* conferma = core::Disposto(
        static_cast<QVBoxLayout*>(g.layout()),
        core::Pulsante(QStringLiteral("Conferma"), QStringLiteral("ButtonConferma"), &g));
    conferma->setDefault(true);
    int premutiConferma = 0;
    core::Collega(conferma, &QPushButton::clicked, &g, [&premutiConferma] { ++premutiConferma; });
    conferma->show();
    QTest::keyClick(g.campo, Qt::Key_Return);
    EXPECT_EQ(premutiConferma, 1);
    EXPECT_EQ(g.premutiOk + g.premutiAnnulla, 0);
}

// A window that asks, at its close, about a change its fields hand on only as they are left
// (the way record pages and list pages take their fields' text): the line field and the
// editable combo box as their edit ends, the memo as it loses the keyboard.
class FinestraCheChiede : public Finestra
{
public:
    FinestraCheChiede()
    {
        scelta->setEditable(true);
        scelta->clearEditText();
        core::Collega(campo, &QLineEdit::editingFinished, this,
                      [this] { Lasciato(campo, campo->text()); });
        core::Collega(scelta->lineEdit(), &QLineEdit::editingFinished, this,
                      [this] { Lasciato(scelta, scelta->currentText()); });
        memo->installEventFilter(this);
    }
    QString riga;    // what the fields handed on
    QString salvato; // what "Sì" stored
    int domande = 0;

protected:
    bool FiltroEventi(QObject* o, QEvent* e) override
    {
        if (o == memo && e->type() == QEvent::FocusOut)
            Lasciato(memo, memo->toPlainText());
        return Finestra::FiltroEventi(o, e);
    }

    bool PuoChiudere() override
    {
        if (riga.isEmpty())
            return true;
        ++domande;
        switch (ui::prompts().yesNoCancel(QStringLiteral("Memorizzare prima di chiudere?"))) {
        case ui::Answer::Yes:
            salvato = riga;
            return true;
        case ui::Answer::No:
            return true;
        default:
            return false;
        }
    }

private:
    // The field's check as it is left, then its text handed on.
    void Lasciato(QWidget* w, const QString& testo)
    {
        if (testo == QStringLiteral("rifiutato")) {
            core::AvvisoSulCampo(w, QStringLiteral("Valore rifiutato"));
            return;
        }
        riga = testo;
    }
};

// Text typed and not yet left, then the close (as the title bar closes): the field ends its
// edit first, whatever field it is (a line field, a memo, an editable combo box), so the
// question comes and "Sì" stores the text; "No" closes storing nothing; "Annulla" keeps the
// window open with the keyboard back on the field; a text the field refuses is said by the
// field alone, and the window stays open asking nothing.
TEST(ChiusuraDellaFinestra, TheQuestionSeesTheTextTypedAndNotYetLeft)
{
    struct Caso
    {
        const char* nome;
        // The field typed into, and what it holds.
        QWidget* (*campo)(FinestraCheChiede&);
        QString (*testoDelCampo)(FinestraCheChiede&);
        const char* testo;
        ui::Answer risposta;
        bool chiusa;
        int domande;
        const char* salvato;
        const char* avviso;
    };
    const auto campo = [](FinestraCheChiede& f) -> QWidget* { return f.campo; };
    const auto testoCampo = [](FinestraCheChiede& f) { return f.campo->text(); };
    const auto memo = [](FinestraCheChiede& f) -> QWidget* { return f.memo; };
    const auto testoMemo = [](FinestraCheChiede& f) { return f.memo->toPlainText(); };
    const auto scelta = [](FinestraCheChiede& f) -> QWidget* { return f.scelta; };
    const auto testoScelta = [](FinestraCheChiede& f) { return f.scelta->currentText(); };
    for (const Caso& c : {
             Caso{"Si", campo, testoCampo, "digitato", ui::Answer::Yes, true, 1, "digitato",
                  nullptr},
             Caso{"No", campo, testoCampo, "digitato", ui::Answer::No, true, 1, "", nullptr},
             Caso{"Annulla", campo, testoCampo, "digitato", ui::Answer::Cancel, false, 1, "",
                  nullptr},
             Caso{"Rifiutato", campo, testoCampo, "rifiutato", ui::Answer::Yes, false, 0, "",
                  "Valore rifiutato"},
             Caso{"MemoSi", memo, testoMemo, "digitato", ui::Answer::Yes, true, 1, "digitato",
                  nullptr},
             Caso{"MemoAnnulla", memo, testoMemo, "digitato", ui::Answer::Cancel, false, 1, "",
                  nullptr},
             Caso{"ComboSi", scelta, testoScelta, "digitato", ui::Answer::Yes, true, 1, "digitato",
                  nullptr},
             Caso{"ComboRifiutato", scelta, testoScelta, "rifiutato", ui::Answer::Yes, false, 0,
                  "", "Valore rifiutato"},
         }) {
        SCOPED_TRACE(c.nome);
        ui::ScopedPrompts prompts;
        prompts->pushAnswer(c.risposta);
        FinestraCheChiede f;
        f.show();
        test::RendiAttiva(f);
        QWidget* digitato = c.campo(f);
        digitato->setFocus();
        ASSERT_TRUE(test::PilotaDialoghi::Attendi([&] { return digitato->hasFocus(); }, 5000));
        QTest::keyClicks(QApplication::focusWidget(), QLatin1String(c.testo));
        ASSERT_EQ(c.testoDelCampo(f), QLatin1String(c.testo));
        EXPECT_EQ(f.close(), c.chiusa);
        EXPECT_EQ(f.domande, c.domande) << "the question was asked " << f.domande << " times";
        EXPECT_EQ(f.salvato, QLatin1String(c.salvato));
        EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Warning),
                  c.avviso ? QStringList{QLatin1String(c.avviso)} : QStringList{});
        if (!c.chiusa) {
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(c.testoDelCampo(f), QLatin1String(c.testo));
            EXPECT_EQ(f.focusWidget(), digitato) << "the keyboard was not given back to the field";
        }
    }
}

} // namespace
