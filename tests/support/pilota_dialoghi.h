#pragma once

// Answers the message boxes and input boxes that code outside the test program's reach (a
// loaded library with its own prompts) shows, as a user would, and records their texts.

#include <QMessageBox>
#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <optional>

namespace test {

class PilotaDialoghi
{
public:
    PilotaDialoghi();
    // Stops answering and closes (rejects) every box it drove that is still open.
    ~PilotaDialoghi();
    PilotaDialoghi(const PilotaDialoghi&) = delete;
    PilotaDialoghi& operator=(const PilotaDialoghi&) = delete;

    // The button the next question box is answered with. With none queued a box is answered
    // with No, else Cancel, else OK: the answers that change nothing.
    void accodaRisposta(QMessageBox::StandardButton risposta) { risposte_.enqueue(risposta); }
    // The value the next input box is confirmed with; nullopt cancels it.
    void accodaInput(std::optional<QString> valore) { input_.enqueue(std::move(valore)); }

    // The texts of the boxes answered so far (an input box's prompt), oldest first.
    QStringList testi() const { return testi_; }
    // The window titles of the same boxes ("Errore", "Attenzione", ...).
    QStringList titoli() const { return titoli_; }

private:
    void Guarda();

    QTimer timer_;
    QQueue<QMessageBox::StandardButton> risposte_;
    QQueue<std::optional<QString>> input_;
    QStringList testi_;
    QStringList titoli_;
    QVector<QPointer<QDialog>> guidati_;
};

} // namespace test
