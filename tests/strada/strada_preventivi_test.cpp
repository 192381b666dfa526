// The user's road of a quote: from the services card of a patient to the patient's quotes,
// one of them accepted with "Ritorna", and its services found "to perform" in the card.

#include "api/velmo_api.h"
#include "host/archivi_demo.h"
#include "platform/os/library.h"
#include "platform/os/paths.h"
#include "support/archivi.h"
#include "support/pilota_dialoghi.h"
#include "support/strada.h"
#include "support/strada_demo.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using test::Attiva;
using test::Digita;
using test::Fotografa;
using test::Premi;
using test::Trova;

// Walks one quote through three windows: the services card, the patient's documents and the
// acceptance dialog. Each dialog's step is queued on the PilotaDialoghi before the click that
// leads to it, and runs while that click is still being handled, so the checks after the click see
// the finished road. The quote's ID, read from PREFATT beforehand, ties the result in the database
// to the row picked on screen.
class StradaPreventivi : public test::StradaDemo
{
protected:
    QWidget* ApriScheda() { return ApriDalHost("ShowGestPresFormX", "GestPresForm"); }
};

TEST_F(StradaPreventivi, IlPreventivoAccettatoDallaSchedaEDaEseguire)
{
    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriScheda();
    ASSERT_NE(scheda, nullptr);
    ASSERT_TRUE(test::ScegliPaziente(*scheda, "D", "ANGELO LUCA"));
    auto* codice = Trova<QLineEdit>(*scheda, "Principale_Clienti_EditCodice");
    // The patient's code reaches the card after the choice, so it is waited for; the same code
    // selects the services counted at the end.
    ASSERT_TRUE(test::PilotaDialoghi::Attendi([&] { return codice->text() == "0000003"; }));
    test::Pausa(300);
    const QString preventivo = Principale("SELECT ID FROM PREFATT WHERE NFATTURA='00003' AND "
                                          "DATAFATTURA=" +
                                          test::InSql(giornoDemo));
    // An empty ID would leave the later queries ending in a bare "=", so the test stops here.
    ASSERT_FALSE(preventivo.isEmpty());

    // A QPointer turns null if the window is destroyed, so the check after the click never reads a
    // dangling pointer.
    QPointer<QWidget> documenti;
    scatole.accodaPasso("FattureForm", [&](QWidget& w) {
        documenti = &w;
        Attiva(w);
        auto* griglia = Trova<QTableView>(w, "GridFatture");
        // The bars tie the match to a whole cell: 00003 inside a longer number does not count.
        const int riga = test::RigaCon(griglia, {"|00003|"});
        ASSERT_GE(riga, 0) << test::Righe(griglia).join('\n').toStdString();
        test::ScegliRiga(griglia, riga);
        auto* vista = Trova<QWidget>(w, "FrameFattureEdit1_1");
        EXPECT_EQ(Trova<QLineEdit>(*vista, "EditNumero")->text(), "00003");
        Fotografa(w, "60_preventivi_del_paziente");
        auto* ritorna = Trova<QPushButton>(*vista, "ButtonRitornaVelmo");
        ASSERT_TRUE(ritorna && ritorna->isVisible());
        Premi(ritorna);
    });
    // Queued now because "Ritorna" is pressed inside the previous step, before control comes back
    // to the test body.
    scatole.accodaPasso("RitornaPrevVelmoForm", [&](QWidget& d) {
        Attiva(d);
        Fotografa(d, "61_accetta_preventivo");
        EXPECT_TRUE(Trova<QRadioButton>(d, "RadioTipoScelta_0")->isChecked());
        // The user moves to "solo urgenti" and back to "tutte" with the arrow keys.
        QWidget* scelta = Trova<QRadioButton>(d, "RadioTipoScelta_0");
        scelta->setFocus();
        QTest::keyClick(scelta, Qt::Key_Down);
        EXPECT_TRUE(Trova<QRadioButton>(d, "RadioTipoScelta_1")->isChecked());
        // The Down key moved the focus along with the choice, so Up goes to whichever button holds
        // it now, not to the first one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        EXPECT_TRUE(Trova<QRadioButton>(d, "RadioTipoScelta_0")->isChecked());
        Premi(Trova<QPushButton>(d, "OKBtn"));
    });
    Premi(Trova<QPushButton>(*scheda, "Principale_ButtonPreventivi"));
    EXPECT_EQ(scatole.passiRimasti(), 0);
    EXPECT_EQ(scatole.testi(), QStringList{});
    EXPECT_TRUE(documenti.isNull() || !documenti->isVisible()) << "the documents stayed open";

    // The four lines of the quote (a plan with its duration and checks) are services to perform,
    // and the quote is accepted.
    EXPECT_EQ(Principale("SELECT COUNT(*) FROM G_ESEGUITO WHERE CODICEPAZIENTE='0000003' AND "
                         "DATAPRESTAZIONE IS NULL AND IDMADRE=ID AND CODICEPREVENTIVO=" +
                         preventivo),
              "4");
    EXPECT_EQ(Principale("SELECT STATODOCUMENTO FROM PREFATT WHERE ID=" + preventivo),
              "ACCETTATO");
    auto* servizi = Trova<QTableView>(*scheda, "Principale_Eseguito_Grid");
    // The grid may refill after the dialogs close, so the row is polled for instead of read once.
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] {
        return test::RigaCon(servizi, {"Ponte in ceramica"}) >= 0;
    })) << test::Righe(servizi).join('\n').toStdString();
    Fotografa(*scheda, "62_scheda_dopo_il_preventivo");
}

} // namespace
