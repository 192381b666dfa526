#include "core/ui/campo_testo.h"
#include "core/ui/edit_data.h"
#include "core/ui/widget_nominati.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A key pressed and released on `campo` as the platform hands it over: the key, the modifiers
// held and the text the key brings.
void Premi(QWidget& campo, int tasto, Qt::KeyboardModifiers modificatori, const QString& testo)
{
    QKeyEvent giu(QEvent::KeyPress, tasto, modificatori, testo);
    QApplication::sendEvent(&campo, &giu);
    QKeyEvent su(QEvent::KeyRelease, tasto, modificatori, testo);
    QApplication::sendEvent(&campo, &su);
}

// Every line field the windows share (the one core::Campo makes, the date field) takes no text
// from a key pressed with Alt, Ctrl or the system key; AltGr (reported by some platforms as
// Ctrl and Alt together) and Shift type as ever, and Ctrl's own commands still work.
TEST(Campo, UnTastoDiComandoNonScriveNelCampo)
{
    struct Caso
    {
        const char* descrizione;
        int tasto;
        Qt::KeyboardModifiers modificatori;
        const char* testo;
        bool scrive; // whether the key's text is typed after what the field held
    };
    const Caso casi[] = {
        {"Alt e una lettera", Qt::Key_M, Qt::AltModifier, "m", false},
        {"Alt, Maiuscolo e una lettera", Qt::Key_M, Qt::AltModifier | Qt::ShiftModifier, "M",
         false},
        {"Alt e una cifra", Qt::Key_3, Qt::AltModifier, "3", false},
        {"il tasto di sistema e una lettera", Qt::Key_M, Qt::MetaModifier, "m", false},
        {"Ctrl con un carattere stampabile", Qt::Key_M, Qt::ControlModifier, "m", false},
        {"AltGr come Ctrl e Alt insieme", Qt::Key_At, Qt::ControlModifier | Qt::AltModifier, "@",
         true},
        {"una cifra", Qt::Key_3, Qt::NoModifier, "3", true},
        {"Maiuscolo e una lettera", Qt::Key_M, Qt::ShiftModifier, "M", true},
        {"Ctrl+A seleziona tutto", Qt::Key_A, Qt::ControlModifier, "\x01", false},
    };
    QWidget finestra;
    const auto campi = {core::Campo(QStringLiteral("EditAss1"), &finestra),
                        static_cast<QLineEdit*>(new core::TEditData(&finestra))};
    for (QLineEdit* campo : campi) {
        for (const Caso& c : casi) {
            SCOPED_TRACE(std::string(campo->metaObject()->className()) + ": " + c.descrizione);
            campo->clear();
            Premi(*campo, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
            Premi(*campo, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
            const QString prima = campo->text(); // the date field adds its slash
            Premi(*campo, c.tasto, c.modificatori, QString::fromLatin1(c.testo));
            EXPECT_EQ(campo->text(), c.scrive ? prima + QString::fromLatin1(c.testo) : prima);
        }
        // Ctrl's commands are the field's: all selected, then typed over.
        campo->setText(QStringLiteral("1"));
        Premi(*campo, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
        Premi(*campo, Qt::Key_9, Qt::NoModifier, QStringLiteral("9"));
        EXPECT_EQ(campo->text(), QStringLiteral("9"));
    }
}

} // namespace
