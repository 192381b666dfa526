#include "core/ui/campo_testo.h"
#include "core/ui/edit_data.h"
#include "core/ui/widget_nominati.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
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

// The text a field holds, a line field's or a memo's.
QString Testo(const QWidget& campo)
{
    if (auto* e = qobject_cast<const QLineEdit*>(&campo))
        return e->text();
    return static_cast<const QPlainTextEdit&>(campo).toPlainText();
}

// Every line field and memo the windows share (the ones core::Campo and core::Memo make, the
// date field, the editor a list opens in a text cell) takes no text from a key pressed with Alt,
// Ctrl or the system key; AltGr (reported by some platforms as Ctrl and Alt together) and Shift
// type as ever, and Ctrl's own commands still work.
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
    // A list's cells: a text, and a number, which keeps Qt's spin box.
    QStandardItemModel celle(1, 2);
    celle.setData(celle.index(0, 0), QStringLiteral("testo"));
    celle.setData(celle.index(0, 1), 7);
    core::TDelegatoCampi delegato;
    const auto editore = [&](int colonna) {
        return delegato.createEditor(&finestra, QStyleOptionViewItem(), celle.index(0, colonna));
    };
    EXPECT_TRUE(qobject_cast<QSpinBox*>(editore(1)));
    const auto campi = {static_cast<QWidget*>(core::Campo(QStringLiteral("EditAss1"), &finestra)),
                        static_cast<QWidget*>(new core::TEditData(&finestra)),
                        static_cast<QWidget*>(core::Memo(QStringLiteral("MemoNote"), &finestra)),
                        static_cast<QWidget*>(new core::TMemoTesto(&finestra)), editore(0)};
    const auto imposta = [](QWidget* campo, const QString& testo) {
        if (auto* e = qobject_cast<QLineEdit*>(campo))
            e->setText(testo);
        else
            static_cast<QPlainTextEdit*>(campo)->setPlainText(testo);
    };
    for (QWidget* campo : campi) {
        for (const Caso& c : casi) {
            SCOPED_TRACE(std::string(campo->metaObject()->className()) + ": " + c.descrizione);
            imposta(campo, QString());
            Premi(*campo, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
            Premi(*campo, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
            const QString prima = Testo(*campo); // the date field adds its slash
            Premi(*campo, c.tasto, c.modificatori, QString::fromLatin1(c.testo));
            EXPECT_EQ(Testo(*campo), c.scrive ? prima + QString::fromLatin1(c.testo) : prima);
        }
        // Ctrl's commands are the field's: all selected, then typed over.
        SCOPED_TRACE(campo->metaObject()->className());
        imposta(campo, QStringLiteral("1"));
        Premi(*campo, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
        Premi(*campo, Qt::Key_9, Qt::NoModifier, QStringLiteral("9"));
        EXPECT_EQ(Testo(*campo), QStringLiteral("9"));
    }
}

// A read-only line field or memo is no Tab stop, however it was made read-only and however
// often: the maker's read-only field, a field made read-only after it was made, one made editable
// again (its Tab stop back), one the window keeps from the focus altogether (it stays so).
TEST(Campo, InSolaLetturaNonSiFermaAlTab)
{
    QWidget finestra;
    struct Caso
    {
        const char* descrizione;
        QWidget* campo;
        bool solaLettura;
        Qt::FocusPolicy attesa;
    };
    auto* riletto = core::Campo(QStringLiteral("EditRiletto"), &finestra);
    riletto->setReadOnly(true);
    riletto->setReadOnly(false);
    auto* dopo = new core::TCampoTesto(&finestra);
    dopo->setReadOnly(true);
    auto* data = new core::TEditData(&finestra);
    data->setReadOnly(true);
    auto* statico = core::Statico(QStringLiteral("EditStatico"), &finestra);
    statico->setReadOnly(false);
    auto* memoDopo = new core::TMemoTesto(&finestra);
    memoDopo->setReadOnly(true);
    auto* memoRiletto =
        core::Memo(QStringLiteral("MemoRiletto"), &finestra, {.solaLettura = true});
    memoRiletto->setReadOnly(false);
    auto* memoSenzaFuoco = core::Memo(QStringLiteral("MemoSenzaFuoco"), &finestra,
                                      {.solaLettura = true, .senzaFuoco = true});
    memoSenzaFuoco->setReadOnly(false);
    const Caso casi[] = {
        {"fatto in sola lettura",
         core::Campo(QStringLiteral("EditSolo"), &finestra, {.solaLettura = true}), true,
         Qt::ClickFocus},
        {"messo in sola lettura dopo", dopo, true, Qt::ClickFocus},
        {"il campo data in sola lettura", data, true, Qt::ClickFocus},
        {"di nuovo scrivibile", riletto, false, Qt::StrongFocus},
        {"senza fuoco, poi scrivibile", statico, false, Qt::NoFocus},
        {"scrivibile", core::Campo(QStringLiteral("EditScrivibile"), &finestra), false,
         Qt::StrongFocus},
        {"il memo fatto in sola lettura",
         core::Memo(QStringLiteral("MemoSolo"), &finestra, {.solaLettura = true}), true,
         Qt::ClickFocus},
        {"il memo messo in sola lettura dopo", memoDopo, true, Qt::ClickFocus},
        {"il memo di nuovo scrivibile", memoRiletto, false, Qt::StrongFocus},
        {"il memo senza fuoco, poi scrivibile", memoSenzaFuoco, false, Qt::NoFocus},
        {"il memo scrivibile", core::Memo(QStringLiteral("MemoScrivibile"), &finestra), false,
         Qt::StrongFocus},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.descrizione);
        EXPECT_EQ(c.campo->property("readOnly").toBool(), c.solaLettura);
        EXPECT_EQ(c.campo->focusPolicy(), c.attesa);
    }
}

} // namespace
