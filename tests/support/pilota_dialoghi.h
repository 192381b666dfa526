#pragma once

// Answers the modal windows that code outside the test program's reach (a loaded library with
// its own prompts and windows) shows, as a user would, and records their texts. It wakes up
// when a modal window is shown, never by polling.

#include "platform/ui/scripted_prompts.h"

#include <QColor>
#include <QFont>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

namespace test {

class PilotaDialoghi
{
public:
    PilotaDialoghi();
    // Stops answering and closes (rejects) every window it drove that is still open.
    ~PilotaDialoghi();
    PilotaDialoghi(const PilotaDialoghi&) = delete;
    PilotaDialoghi& operator=(const PilotaDialoghi&) = delete;

    // The button the next question box is answered with. With none queued a box is answered
    // with No, else Cancel, else OK: the answers that change nothing.
    void accodaRisposta(QMessageBox::StandardButton risposta) { risposte_.enqueue(risposta); }
    // The value the next input box is confirmed with; nullopt cancels it.
    void accodaInput(std::optional<QString> valore) { input_.enqueue(std::move(valore)); }
    // The colour or font the next colour or font chooser is confirmed with; nullopt (or none
    // queued) cancels it.
    void accodaColore(std::optional<QColor> valore) { colori_.enqueue(std::move(valore)); }
    void accodaCarattere(std::optional<QFont> valore) { caratteri_.enqueue(std::move(valore)); }
    // What the test does with the next modal window whose object name or class (the library's
    // copy of a class included) is `nome`. A step that leaves its window open fails the test
    // and the window is closed, so the call that opened it returns.
    void accodaPasso(const QString& nome, std::function<void(QWidget&)> passo);

    // What the test does with a modal window no queued step expects (instead of closing it at
    // once): a window the step leaves open is then closed, without failing the test.
    void perOgniAltra(std::function<void(QWidget&)> passo) { altra_ = std::move(passo); }

    // The texts of the boxes answered so far (an input box's prompt), oldest first.
    QStringList testi() const { return testi_; }
    // The window titles of the same boxes ("Errore", "Attenzione", ...).
    QStringList titoli() const { return titoli_; }
    // The names of the windows other than boxes that were shown, whether a step drove them,
    // they were answered as choosers or, unexpected, they were closed at once.
    QStringList finestre() const { return finestre_; }
    // Steps queued that no window has taken.
    int passiRimasti() const { return passi_.size(); }

    // Lets events through until `fatto` holds or `ms` pass; answers whether it holds. The
    // thread sleeps between events, and looks at `fatto` at least every 10 ms.
    static bool Attendi(const std::function<bool()>& fatto, int ms = 10000);

private:
    struct Passo
    {
        QString nome;
        std::function<void(QWidget&)> passo;
    };
    class Sentinella;

    void Gestisci(QWidget* w);
    void Chiudi(QWidget* w);

    std::unique_ptr<Sentinella> sentinella_;
    QQueue<QMessageBox::StandardButton> risposte_;
    QQueue<std::optional<QString>> input_;
    QQueue<std::optional<QColor>> colori_;
    QQueue<std::optional<QFont>> caratteri_;
    QQueue<Passo> passi_;
    std::function<void(QWidget&)> altra_;
    QStringList testi_;
    QStringList titoli_;
    QStringList finestre_;
    QVector<QPointer<QWidget>> guidati_;
};

// A window action that answers whether it worked, checked with what the user was shown:
// `EXPECT_TRUE(test::Riuscita(f.GeneraRefertoDaFattura("501", 0), *prompts))` fails naming
// every message the boxes showed (or that none was shown) instead of "Actual: false". The same
// holds the other way round, for an action expected to refuse.
::testing::AssertionResult Riuscita(bool esito, const QStringList& messaggi);
::testing::AssertionResult Riuscita(bool esito, const ui::ScriptedPrompts& prompts);
::testing::AssertionResult Riuscita(bool esito, const PilotaDialoghi& pilota);

// Runs `apri`, which must show a modal dialog of class T, and lets `passo` work that dialog
// as soon as it is shown. When `apri` returns without the dialog having opened, the test
// fails at once, naming the windows shown instead, and nothing is left waiting for a later
// window; another modal window is closed, and so is the dialog when the step leaves it open,
// so the call always returns. For dialogs opened one inside another, queue one step each on
// one PilotaDialoghi and check passiRimasti() afterwards.
template <class T>
bool GuidaDialogo(const std::function<void()>& apri, const std::function<void(T&)>& passo)
{
    const QString classe = QString::fromLatin1(T::staticMetaObject.className());
    PilotaDialoghi pilota;
    pilota.accodaPasso(classe, [&passo](QWidget& w) { passo(static_cast<T&>(w)); });
    apri();
    if (pilota.passiRimasti() == 0)
        return true;
    ADD_FAILURE() << "the dialog " << classe.toStdString() << " never opened"
                  << (pilota.finestre().isEmpty()
                          ? std::string()
                          : "; shown instead: " + pilota.finestre().join(", ").toStdString());
    return false;
}

} // namespace test
