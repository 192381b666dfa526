// A clinic user's walk through a quote's header, at 1366x768: the services card opened by the
// host on a patient, his quotes opened from it, the latest quote edited, the professional
// looked up by name, the service typed and decoded after the pause, the 730 consent and the
// classification chosen, saved with the engine's text and totals.

#include "support/strada.h"
#include "support/strada_demo.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

using test::Digita;
using test::Fotografa;
using test::Premi;
using test::Trova;

using StradaTestata = test::StradaDemo;

TEST_F(StradaTestata, UnPreventivoDallaSchedaEditatoConRicercheDecodificheETotali)
{
    db::Database& utenti = *stato.archivioUtentiAperto;
    utenti.executeImmediate(
        QStringLiteral("INSERT INTO BRELOLOGFUNZ (IDFINESTRA, HANDLEFINESTRA) VALUES (1, 0)"));
    principale->executeImmediate(QStringLiteral(
        "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
        "'AbilitaConsenso730', '1')"));
    principale->executeImmediate(QStringLiteral(
        "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
        "'ClassFT1PreFatt', '1')"));
    // A patient whose latest quote (the one the window stands on) is a plain one.
    const QString riga = Principale(
        "SELECT FIRST 1 P.CODICECLIENTE || '|' || P.ID FROM PREFATT P WHERE P.TIPOFATT='STD UNO' "
        "AND P.CODICECLIENTE IS NOT NULL AND NOT EXISTS (SELECT 1 FROM PREFATT Q WHERE "
        "Q.CODICECLIENTE=P.CODICECLIENTE AND (Q.DATAFATTURA>P.DATAFATTURA OR "
        "(Q.DATAFATTURA=P.DATAFATTURA AND Q.NFATTURA>P.NFATTURA)))");
    const QString paziente = riga.section('|', 0, 0);
    const QString preventivo = riga.section('|', 1, 1);
    ASSERT_FALSE(preventivo.isEmpty());
    const QString nome = Principale("SELECT RAGSOC FROM CLIENTI WHERE CODICE='" + paziente + "'");
    // A quote without lines, so that the service's text is offered.
    principale->executeImmediate("DELETE FROM PRERIGH WHERE IDFATTURA=" + preventivo);
    principale->executeImmediate("UPDATE PREFATT SET GENERATAPRESTAZIONE=0, "
                                 "GENERATOTIMBROPROF=0, CODICEPRESTAZIONE=NULL WHERE ID=" +
                                 preventivo);

    test::PilotaDialoghi pilota;
    bool percorsa = false;
    pilota.accodaPasso(QStringLiteral("FattureForm"), [&](QWidget& f) {
        f.resize(1366, 768);
        test::Attiva(f);
        Fotografa(f, "testata_01_preventivi");
        Premi(Trova<QPushButton>(f, "FrameFattureEdit1_1/ButtonEdit"));
        QWidget* e = Trova<QWidget>(f, "FrameFattureEdit2_1");
        ASSERT_TRUE(e && e->isVisible());
        auto* cliente = Trova<QLineEdit>(*e, "EditCodiceCliente");
        EXPECT_EQ(cliente->text(), paziente);
        auto* ragSoc = Trova<QPlainTextEdit>(*e, "MemoRagSocCliente");
        EXPECT_TRUE(
            test::PilotaDialoghi::Attendi([&] { return !ragSoc->toPlainText().isEmpty(); }));
        EXPECT_EQ(ragSoc->toPlainText(), nome);

        // The professional looked up by name through the lookup library.
        pilota.accodaPasso(QStringLiteral("QorRicercheForm"), [](QWidget& r) {
            Digita(*Trova<QLineEdit>(r, "RicercaRAGSOC"), "NERI", false);
            test::Pausa(600);
            Premi(Trova<QPushButton>(r, "OK"));
        });
        Premi(Trova<QPushButton>(*e, "ButtonCodiceProfessionista"));
        auto* prof = Trova<QLineEdit>(*e, "EditCodiceProfessionista");
        EXPECT_EQ(prof->text(), "0002");
        auto* nomeProf = Trova<QPlainTextEdit>(*e, "MemoRagSocProfessionista");
        EXPECT_TRUE(
            test::PilotaDialoghi::Attendi([&] { return !nomeProf->toPlainText().isEmpty(); }));
        EXPECT_EQ(nomeProf->toPlainText(), "NERI PAOLO");

        // The service typed; its description follows the pause.
        Digita(*Trova<QLineEdit>(*e, "EditCodicePrestazione"), "VIS");
        auto* descrizione = Trova<QLineEdit>(*e, "EditDescrizione1");
        EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return !descrizione->text().isEmpty(); }));

        // The consent and the first classification.
        Premi(qobject_cast<QAbstractButton*>(
            Trova<QWidget>(*e, "RadioConsenso730")->findChildren<QAbstractButton*>().value(1)));
        pilota.accodaPasso(QStringLiteral("RClassFTForm"), [](QWidget& r) {
            Digita(*Trova<QLineEdit>(r, "EditRicerca"), "conv", false);
            test::Pausa(600);
            Premi(Trova<QPushButton>(r, "ButtonRitorna"));
        });
        Premi(Trova<QPushButton>(*e, "ButtonClassFT1"));
        Fotografa(f, "testata_02_preventivo_in_modifica");

        pilota.accodaRisposta(QMessageBox::Yes);
        Premi(Trova<QPushButton>(*e, "ButtonMemorizza"));
        EXPECT_FALSE(e->isVisible()) << pilota.testi().join('|').toStdString();
        Fotografa(f, "testata_03_preventivo_memorizzato");
        percorsa = true;
        Premi(Trova<QPushButton>(f, "FrameFattureEdit1_1/ButtonChiudi"));
    });
    // The card opened by the host without waiting, the patient found by his name.
    auto apri = reinterpret_cast<VelmoEntrataFinestraFn>(libreria.function("ShowGestPresFormX"));
    ASSERT_NE(apri, nullptr);
    const QWidgetList prima = QApplication::topLevelWidgets();
    EXPECT_EQ(apri(1, 1), 0);
    QWidget* scheda = test::FinestraNuova(prima, QStringLiteral("GestPresForm"));
    ASSERT_NE(scheda, nullptr);
    test::Attiva(*scheda);
    Digita(*Trova<QLineEdit>(*scheda, "Principale_Clienti_EditRicerca"), nome.left(5), false);
    auto* pazienti = Trova<QTableView>(*scheda, "Principale_Clienti_Grid");
    EXPECT_TRUE(
        test::PilotaDialoghi::Attendi([&] { return test::RigaCon(pazienti, {nome}) >= 0; }));
    test::ScegliRiga(pazienti, test::RigaCon(pazienti, {nome}));
    auto* codice = Trova<QLineEdit>(*scheda, "Principale_Clienti_EditCodice");
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return codice->text() == paziente; }))
        << codice->text().toStdString();
    test::Pausa(300); // the panels of the patient
    Premi(Trova<QPushButton>(*scheda, "Principale_ButtonPreventivi"));
    EXPECT_TRUE(percorsa) << pilota.finestre().join('|').toStdString() << " "
                          << pilota.testi().join('|').toStdString();
    EXPECT_EQ(Principale("SELECT CODICEPROFESSIONISTA||'/'||CODICEPRESTAZIONE||'/'||CONSENSO730||"
                         "'/'||CLASSFT1 FROM PREFATT WHERE ID=" +
                         preventivo),
              "0002/VIS/1/CONV");
    // The service's line written, the totals the engine's.
    EXPECT_GE(Principale("SELECT COUNT(*) FROM PRERIGH WHERE IDFATTURA=" + preventivo).toInt(), 1);
    EXPECT_EQ(Principale("SELECT CAST(TOTALEIMPORTI*100 AS INTEGER) FROM PREFATT WHERE ID=" +
                         preventivo),
              Principale("SELECT CAST(SUM(IMPORTO)*100 AS INTEGER) FROM PRERIGH WHERE IDFATTURA=" +
                         preventivo));
}

} // namespace
