/*
 * Sends synthetic key events to real line edits and checks two keyboard helpers, one that turns
 * Enter into the press of a button, one that turns a typed point into a comma. The first is
 * reached through an event filter set on the box, the second is attached to the box directly. Both
 * tests run a table of cases on widgets built afresh for each row, so no text, cursor or click
 * count carries over.
 */
#include "core/ui/tastiera.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A criteria box whose frame filters its keys through the search frames' Enter.
class FiltroInvio : public QObject
{
public:
    explicit FiltroInvio(QPushButton* pulsante) : pulsante_(pulsante) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The result decides whether the box sees the event: true stops it here, false lets it
        // through, as "c" needs to reach the text.
        return core::InvioPremePulsante(e, pulsante_);
    }

private:
    QPushButton* pulsante_;
};

} // namespace

TEST(Tastiera, InvioPremeIlPulsanteSoloSeAbilitato)
{
    struct Caso
    {
        Qt::Key tasto;
        bool abilitato;
        int clicAttesi;
        const char* testoAtteso; // what the box holds after "ab" and the key
    };
    const Caso casi[] = {
        {Qt::Key_Return, true, 1, "ab"},
        {Qt::Key_Enter, true, 1, "ab"},
        {Qt::Key_Return, false, 0, "ab"},
        {Qt::Key_C, true, 0, "abc"},
    };
    for (const Caso& c : casi) {
        QWidget finestra;
        auto* box = new QLineEdit(&finestra);
        auto* pulsante = new QPushButton(&finestra);
        pulsante->setEnabled(c.abilitato);
        int clic = 0;
        QObject::connect(pulsante, &QPushButton::clicked, [&clic] { ++clic; });
        FiltroInvio filtro(pulsante);
        box->installEventFilter(&filtro);
        QTest::keyClicks(box, QStringLiteral("ab"));
        QTest::keyClick(box, c.tasto);
        // An exact count, since a key click sends both a press and a release through the filter
        // and only one click may come of them.
        EXPECT_EQ(clic, c.clicAttesi) << c.tasto;
        EXPECT_EQ(box->text(), QLatin1String(c.testoAtteso)) << c.tasto;
    }
}

TEST(Tastiera, IlPuntoDigitatoDiventaLaVirgolaSenzaSpostareIlCursore)
{
    struct Caso
    {
        const char* prima;
        int cursore;
        const char* digitato;
        const char* atteso;
        int cursoreAtteso;
    };
    const Caso casi[] = {
        {"", 0, "12.5", "12,5", 4},
        {"1250", 2, ".", "12,50", 3},
        {"12,5", 4, "0", "12,50", 5},
    };
    for (const Caso& c : casi) {
        QLineEdit box;
        box.setText(QLatin1String(c.prima));
        core::VirgolaDecimale(&box);
        // Placed after setText, which moves the cursor to the end: "1250" with the cursor at 2
        // takes "." as "12,50", cursor at 3.
        box.setCursorPosition(c.cursore);
        QTest::keyClicks(&box, QLatin1String(c.digitato));
        EXPECT_EQ(box.text(), QLatin1String(c.atteso)) << ::testing::PrintToString(c.digitato);
        EXPECT_EQ(box.cursorPosition(), c.cursoreAtteso) << ::testing::PrintToString(c.digitato);
    }
    // A text set by the program keeps its point: only what the user types is changed.
    QLineEdit box;
    core::VirgolaDecimale(&box);
    box.setText(QStringLiteral("1.5"));
    EXPECT_EQ(box.text(), QStringLiteral("1.5"));
}
