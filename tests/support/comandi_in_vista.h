#pragma once

// What the window tests of every window look at and press as a user: a button in sight by its
// name, whether a widget takes typed text and the text a field holds, a widget named for a
// message, whether a field is whole in sight, the window made the active one, a step of the user
// on it, and the wait for a window's work after a pause.

#include "support/pilota_dialoghi.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <initializer_list>

namespace test {

// The first button of `w` named one of `nomi` (in that order) that the user sees and may
// press; null when none is.
inline QPushButton* PulsanteInVista(QWidget& w, std::initializer_list<const char*> nomi)
{
    for (const char* nome : nomi)
        for (QPushButton* b : w.findChildren<QPushButton*>(QLatin1String(nome)))
            if (b->isVisible() && b->isEnabled())
                return b;
    return nullptr;
}

// Whether `w` takes typed text: a line field, a spin or date box, a memo or an editable combo
// box, open to typing.
inline bool PrendeTesto(const QWidget* w)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return !e->isReadOnly();
    if (const auto* b = qobject_cast<const QAbstractSpinBox*>(w))
        return !b->isReadOnly();
    if (const auto* c = qobject_cast<const QComboBox*>(w))
        return c->isEditable();
    if (const auto* m = qobject_cast<const QPlainTextEdit*>(w))
        return !m->isReadOnly();
    if (const auto* t = qobject_cast<const QTextEdit*>(w))
        return !t->isReadOnly();
    return false;
}

// The text a field holds (empty for a widget that holds none).
inline QString TestoDel(const QWidget* w)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (const auto* m = qobject_cast<const QPlainTextEdit*>(w))
        return m->toPlainText();
    if (const auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return s->text();
    return {};
}

// A widget as a message names it: its class and object name.
inline QString NomeWidget(const QWidget* w)
{
    if (!w)
        return QStringLiteral("nessuno");
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
}

// Where `campo` is out of the user's sight in `finestra`: the part of it outside the view of a
// scroll area that holds it, or outside the window, each said; empty when the whole of it is
// in sight.
inline QStringList FuoriVista(const QWidget* campo, const QWidget& finestra)
{
    QStringList fuori;
    const auto fuoriDa = [&](const QWidget* contenitore, const QString& come) {
        const QRect r(campo->mapTo(contenitore, QPoint(0, 0)), campo->size());
        if (!contenitore->rect().contains(r))
            fuori << QStringLiteral("%1 a (%2,%3) %4x%5 è fuori da %6 (%7x%8)")
                         .arg(NomeWidget(campo))
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height())
                         .arg(come)
                         .arg(contenitore->width())
                         .arg(contenitore->height());
    };
    for (const QWidget* p = campo->parentWidget(); p && p != &finestra; p = p->parentWidget())
        if (const auto* area = qobject_cast<const QScrollArea*>(p))
            fuoriDa(area->viewport(), QStringLiteral("la vista di ") + NomeWidget(area));
    fuoriDa(&finestra, QStringLiteral("la finestra"));
    return fuori;
}

// Lets the window's work after a pause run: every decoding of a code, every list filled when
// the typing or the scrolling stops (the window's one-shot timers) has run when this returns.
inline void AttendiCalma(QWidget* w)
{
    if (!w)
        return;
    const auto calma = [w] {
        for (const QTimer* t : w->findChildren<QTimer*>())
            if (t->isSingleShot() && t->isActive())
                return false;
        return true;
    };
    ASSERT_TRUE(PilotaDialoghi::Attendi(calma)) << "the window's timers never stop";
}

// Makes `w` the active window, as the user's click on it does, and lets the events that follow
// run.
inline void RendiAttiva(QWidget& w)
{
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
}

// The user's step on the window: a button pressed with the mouse, or a tab chosen (or, with
// neither, only the wait for a list).
struct Passo
{
    const char* pulsante = nullptr;
    const char* schede = nullptr; // a tab bar, and the tab
    int scheda = 0;
    // A list whose current row the step waits for (a list filled after a pause).
    const char* righe = nullptr;
};

inline void Esegui(QWidget& w, const Passo& p)
{
    if (p.righe) {
        auto* t = w.findChild<QTableView*>(QLatin1String(p.righe));
        ASSERT_NE(t, nullptr) << p.righe;
        ASSERT_TRUE(PilotaDialoghi::Attendi([t] { return t->currentIndex().row() >= 0; }, 5000))
            << p.righe << " shows no current row";
    }
    if (p.schede) {
        auto* bar = w.findChild<QTabBar*>(QLatin1String(p.schede));
        ASSERT_NE(bar, nullptr) << p.schede;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(p.scheda).center());
        return;
    }
    if (!p.pulsante)
        return;
    QPushButton* b = PulsanteInVista(w, {p.pulsante});
    ASSERT_NE(b, nullptr) << p.pulsante << " is not there to press";
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace test
