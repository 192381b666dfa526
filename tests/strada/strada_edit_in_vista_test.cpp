// ROSSI MARIO's register opened from the card on the demo archives, at 1366x768: "Edita", and a
// new patient from the card, start on a field the user sees the caret in, so that what the
// user types lands in that field and nowhere out of sight.

#include "support/comandi_in_vista.h"
#include "support/strada.h"
#include "support/strada_demo.h"

#include <QApplication>
#include <QDialog>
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

// The field of the register's edit frame that has the keyboard, once it is whole in the view
// of the frames' scroll area (null, and the test failed, when it never is).
QWidget* CampoConIlFuoco(QWidget& registro)
{
    auto* edit = Trova<QWidget>(registro, "FrameClientiPagina1Edit2_1");
    auto* area = Trova<QScrollArea>(registro, "ScrollEdit");
    if (!edit || !area)
        return nullptr;
    QWidget* campo = nullptr;
    const bool inVista = test::PilotaDialoghi::Attendi(
        [&] {
            campo = QApplication::focusWidget();
            return campo && edit->isAncestorOf(campo) && InVista(campo, area);
        },
        5000);
    EXPECT_TRUE(inVista) << test::NomeWidget(campo).toStdString();
    EXPECT_TRUE(test::PrendeTesto(campo)) << test::NomeWidget(campo).toStdString();
    return inVista ? campo : nullptr;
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
        QWidget* campo = CampoConIlFuoco(w);
        Fotografa(w, "anagrafica_clienti_edita_fuoco");
        if (!campo) {
            // Opened from the card, the register closes with its "Annulla".
            Premi(Trova<QPushButton>(*edit, "ButtonAnnulla"));
            return;
        }
        // The user types where the caret is: the text shows in that field, in sight.
        QTest::keyClicks(campo, QStringLiteral("06 999"));
        const QString mostrato = qobject_cast<QPlainTextEdit*>(campo)
                                     ? qobject_cast<QPlainTextEdit*>(campo)->toPlainText()
                                     : qobject_cast<QLineEdit*>(campo)->text();
        EXPECT_TRUE(mostrato.contains(QStringLiteral("06 999"))) << mostrato.toStdString();
        EXPECT_TRUE(InVista(campo, Trova<QScrollArea>(w, "ScrollEdit")))
            << "the typed text went out of sight";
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

// "Nuovo Paz." on the card: the register opens already in its insert, the new code confirmed
// before it is shown; it shows with the keyboard on its first field, in sight.
TEST_F(StradaEditInVista, UnNuovoPazienteDallaSchedaIniziaSulCampoInVista)
{
    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    const QString clienti = Principale("SELECT COUNT(*) FROM CLIENTI");
    // The code the register proposes for the new patient, confirmed.
    scatole.accodaPasso("NimIn1Form", [](QWidget& d) { static_cast<QDialog&>(d).accept(); });
    bool lavorata = false;
    scatole.accodaPasso("ClientiForm", [&](QWidget& w) {
        lavorata = true;
        Attiva(w);
        auto* edit = Trova<QWidget>(w, "FrameClientiPagina1Edit2_1");
        ASSERT_TRUE(edit && edit->isVisible()) << "the register is not in its insert";
        CampoConIlFuoco(w);
        Fotografa(w, "anagrafica_clienti_nuovo_fuoco");
        // Opened from the card, the register closes with its "Annulla".
        Premi(Trova<QPushButton>(*edit, "ButtonAnnulla"));
    });
    Premi(Trova<QPushButton>(*scheda, "Principale_Clienti_ButtonNuovo"));
    EXPECT_TRUE(lavorata);
    EXPECT_EQ(scatole.passiRimasti(), 0) << scatole.finestre().join(',').toStdString();
    EXPECT_EQ(Principale("SELECT COUNT(*) FROM CLIENTI"), clienti);
    Chiudi(scheda, Trova<QPushButton>(*scheda, "Principale_ButtonChiudi"));
}

} // namespace
