// ROSSI MARIO's register opened from the card on the demo archives, at 1366x768: "Edita" starts
// the edit on the field the user sees the caret in, so that what the user types and stores
// with Alt+M lands in that field and nowhere out of sight.

#include "support/comandi_in_vista.h"
#include "support/strada.h"
#include "support/strada_demo.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using test::Attiva;
using test::Fotografa;
using test::Premi;
using test::Trova;

using StradaEditInVista = test::StradaDemo;

// Whether the whole of `campo` lies in the view of the scroll area `area`.
bool InVista(QWidget* campo, QScrollArea* area)
{
    const QRect r(campo->mapTo(area->viewport(), QPoint(0, 0)), campo->size());
    return area->viewport()->rect().contains(r);
}

TEST_F(StradaEditInVista, LaModificaDellAnagraficaIniziaSulCampoInVista)
{
    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    test::SuRossi(*scheda);
    ASSERT_FALSE(HasFailure());
    const QString ragSoc = Principale("SELECT RAGSOC FROM CLIENTI WHERE CODICE='0000001'");
    bool lavorata = false;
    scatole.accodaPasso("ClientiForm", [&](QWidget& w) {
        lavorata = true;
        Attiva(w);
        auto* vista = Trova<QWidget>(w, "FrameClientiPagina1Edit1_1");
        Premi(Trova<QPushButton>(*vista, "ButtonEdita"));
        auto* edit = Trova<QWidget>(w, "FrameClientiPagina1Edit2_1");
        ASSERT_TRUE(edit && edit->isVisible());
        auto* area = Trova<QScrollArea>(w, "ScrollEdit");
        QWidget* campo = nullptr;
        EXPECT_TRUE(test::PilotaDialoghi::Attendi(
            [&] {
                campo = QApplication::focusWidget();
                return campo && edit->isAncestorOf(campo) && InVista(campo, area);
            },
            5000))
            << test::NomeWidget(campo).toStdString();
        Fotografa(w, "anagrafica_clienti_edita_fuoco");
        ASSERT_NE(campo, nullptr);
        // The user types where the caret is, and stores.
        QTest::keyClicks(campo, QStringLiteral("06 999"));
        const QString mostrato = qobject_cast<QPlainTextEdit*>(campo)
                                     ? qobject_cast<QPlainTextEdit*>(campo)->toPlainText()
                                     : qobject_cast<QLineEdit*>(campo)->text();
        EXPECT_TRUE(mostrato.contains(QStringLiteral("06 999"))) << mostrato.toStdString();
        EXPECT_TRUE(InVista(campo, area)) << "the typed text went out of sight";
        // Opened from the card, the register closes with its "Annulla".
        Premi(Trova<QPushButton>(*edit, "ButtonAnnulla"));
    });
    Premi(Trova<QPushButton>(*scheda, "Principale_Clienti_ButtonEdita"));
    EXPECT_TRUE(lavorata);
    EXPECT_EQ(scatole.passiRimasti(), 0);
    // Cancelled: the name is as it was.
    EXPECT_EQ(Principale("SELECT RAGSOC FROM CLIENTI WHERE CODICE='0000001'"), ragSoc);
    Chiudi(scheda, Trova<QPushButton>(*scheda, "Principale_ButtonChiudi"));
}

} // namespace
