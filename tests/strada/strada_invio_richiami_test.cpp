// The road of the recalls sent by SMS: from the card on the demo, a patient's recalls opened
// with "Manutenzione richiami", the page "Invia richiami" filtered by typing, the selection
// refused while a recall without a mobile number is in it, then the one recall with a number
// picked with a double click and sent to the gateway (a loopback server of the test's own,
// named in the settings), its summary read and the recall gone from the preview. Then the same
// page sends the patient's recalls by e-mail to a loopback SMTP server.

#include "host/archivi_demo.h"
#include "platform/db/script.h"
#include "platform/os/library.h"
#include "platform/os/paths.h"
#include "support/archivi.h"
#include "support/gateway_di_prova.h"
#include "support/pilota_dialoghi.h"
#include "support/smtp_di_prova.h"
#include "support/strada.h"
#include "support/strada_demo.h"

#include "api/velmo_api.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using test::Attiva;
using test::Digita;
using test::Fotografa;
using test::Premi;
using test::Trova;

// Both tests follow the same path. The settings go into TABX first, then the card is opened on the
// patient, and a step for the recalls window is queued on the PilotaDialoghi before the menu
// action that opens that window. The step runs while the action is being handled, presses the
// buttons as a user would and stores what it reads in locals of the test. Those locals, the
// messages collected by the pilot, the loopback server and the archive are compared once the
// action has returned, so the queueing must come before the trigger.
class StradaInvioRichiami : public test::StradaDemo
{
protected:
    QWidget* ApriScheda() { return ApriDalHost("ShowGestPresFormX", "GestPresForm"); }

    // The settings rows of the installation, as the settings window writes them.
    void Impostazioni(const QList<QPair<QString, QString>>& righe)
    {
        // Each setting is deleted by name before it is inserted, so a row already in the archive
        // is replaced and not doubled. The two-argument arg() fills both places of %1 in one pass,
        // and a text that itself holds "%1" is left as it is.
        for (const auto& [nome, testo] : righe) {
            db::runScript(*principale, QStringLiteral("DELETE FROM TABX WHERE NOME='%1';"
                                                      "INSERT INTO TABX (CODICE, NOME, TESTO) "
                                                      "VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
                                                      "'%1', '%2');")
                                           .arg(nome, testo));
        }
    }

    // The card of BIANCHI ANNA, her recalls opened with "Manutenzione richiami".
    QWidget* SchedaDiBianchi()
    {
        QWidget* scheda = ApriScheda();
        // A null return here or below reaches the caller's ASSERT_NE, which stops the test before
        // the card is used.
        if (!scheda)
            return nullptr;
        Digita(*Trova<QLineEdit>(*scheda, "Principale_Clienti_EditRicerca"), "BIANCHI", false);
        auto* pazienti = Trova<QTableView>(*scheda, "Principale_Clienti_Grid");
        // The grid is not assumed to be filled as soon as the name is typed: the row is awaited,
        // then looked up again for its index at the moment of the choice.
        if (!test::PilotaDialoghi::Attendi(
                [&] { return test::RigaCon(pazienti, {"BIANCHI ANNA"}) >= 0; }))
            return nullptr;
        test::ScegliRiga(pazienti, test::RigaCon(pazienti, {"BIANCHI ANNA"}));
        test::Pausa(300);
        return scheda;
    }

    // The action is found by its visible text among all those of the card and triggered directly,
    // with no need to open the menu. A missing item is a non-fatal failure: the test goes on, and
    // the step still queued fails its own check too.
    static void Manutenzione(QWidget* scheda)
    {
        for (QAction* a : scheda->findChildren<QAction*>())
            if (a->text() == QStringLiteral("Manutenzione richiami")) {
                a->trigger();
                return;
            }
        ADD_FAILURE() << "no \"Manutenzione richiami\" in the card";
    }
};

TEST_F(StradaInvioRichiami, LaSegreteriaInviaUnRichiamoPerSMSDallaPaginaInviaRichiami)
{
    // The gateway must exist before the settings are written, since its address is one of them.
    test::GatewayDiProva gateway;
    db::runScript(*principale,
                  QStringLiteral("DELETE FROM TABX WHERE NOME IN ('AuthKeySMS','AuthSecretSMS',"
                                 "'IndirizzoGatewaySMS');"
                                 "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                                 "(GEN_ID(CODICETABXCOUNTER, 1), 'AuthKeySMS', 'studio');"
                                 "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                                 "(GEN_ID(CODICETABXCOUNTER, 1), 'AuthSecretSMS', 'segreto');"
                                 "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                                 "(GEN_ID(CODICETABXCOUNTER, 1), 'IndirizzoGatewaySMS', '") +
                      gateway.Indirizzo() + QStringLiteral("');"));

    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriScheda();
    ASSERT_NE(scheda, nullptr);
    ASSERT_TRUE(test::ScegliPaziente(*scheda, "BIANCHI", "BIANCHI ANNA"));
    test::Pausa(300);

    QStringList riepilogo;
    // The counts start at -1 because an ASSERT inside the step leaves only the lambda, not the
    // test. If the step never runs or stops before reading them, -1 cannot pass the checks on the
    // rows.
    int righePrima = -1, righeDopo = -1;
    scatole.accodaPasso("RichiamiForm", [&](QWidget& w) {
        Attiva(w);
        Premi(Trova<QPushButton>(w, "ButtonInviaRichiami"));
        auto* pagina = Trova<QWidget>(w, "PaginaInviaRichiami");
        ASSERT_TRUE(pagina && pagina->isVisible());
        // Typed in small letters although the patient is BIANCHI ANNA: the rows expected below
        // depend on the search finding her all the same.
        Digita(*Trova<QLineEdit>(*pagina, "FrameRichiamiInvia1/EditNomeCliente"), "bianchi");
        Premi(Trova<QPushButton>(*pagina, "ButtonMostra"));
        auto* anteprima = Trova<QTableView>(*pagina, "GridAnteprima");
        righePrima = anteprima->model()->rowCount();
        // All the recalls to signal: one has no mobile number, the send refuses.
        Premi(Trova<QPushButton>(*pagina, "ButtonSelTutto"));
        // No Yes is queued for this press: the send is expected to stop at its message, before
        // asking for confirmation.
        Premi(Trova<QPushButton>(*pagina, "ButtonInviaSMS"));
        // The selection is emptied so that the row picked next is the only one. With the recall
        // without a number still in it, the second send would be refused as well.
        Premi(Trova<QPushButton>(*pagina, "ButtonDeselTutto"));
        // The one with the number, picked with a double click.
        const int riga = test::RigaCon(anteprima, {"347 7654321"});
        ASSERT_GE(riga, 0) << test::Righe(anteprima).join('\n').toStdString();
        test::ScegliRiga(anteprima, riga);
        // visualRect gives viewport coordinates, so the double click goes to the viewport and not
        // to the table itself.
        const QRect cella = anteprima->visualRect(anteprima->model()->index(riga, 0));
        QTest::mouseDClick(anteprima->viewport(), Qt::LeftButton, {}, cella.center());
        Fotografa(w, "20_invia_richiami_selezione");
        // The answer has to be queued before the press, because the question opens while the press
        // is being handled.
        scatole.accodaRisposta(QMessageBox::Yes);
        Premi(Trova<QPushButton>(*pagina, "ButtonInviaSMS"));
        // The summary is split into lines so that the later check compares a whole line: "- Invii
        // riusciti: 10" would not pass for "- Invii riusciti: 1".
        riepilogo = Trova<QPlainTextEdit>(*pagina, "MemoRiepilogo")
                        ->toPlainText()
                        .split(QLatin1Char('\n'));
        righeDopo = anteprima->model()->rowCount();
        Fotografa(w, "21_invia_richiami_riepilogo");
        // The page and the window each have a ButtonChiudi, so the frame's name in the path tells
        // them apart.
        Premi(Trova<QPushButton>(*pagina, "FrameRichiamiInvia1/ButtonChiudi"));
        Premi(Trova<QPushButton>(w, "FrameRichiamiEdit1/ButtonChiudi"));
    });
    // The item of the patients' popup menu.
    QAction* manutenzione = nullptr;
    for (QAction* a : scheda->findChildren<QAction*>())
        if (a->text() == QStringLiteral("Manutenzione richiami"))
            manutenzione = a;
    ASSERT_NE(manutenzione, nullptr);
    // Taken before the send, so that a run crossing midnight still counts a recall dated on either
    // day.
    const QDate primaDellInvio = QDate::currentDate();
    manutenzione->trigger();
    EXPECT_EQ(scatole.passiRimasti(), 0);

    // The recall sent leaves the preview of the recalls to signal.
    EXPECT_GE(righePrima, 2);
    // Only the recall sent may go: with 2 rows before, 1 must remain, the one without a number.
    EXPECT_EQ(righeDopo, righePrima - 1);
    const QStringList testi = scatole.testi();
    EXPECT_TRUE(testi.contains(QStringLiteral(
        "Tra i richiami selezionati ce ne sono uno o più senza numero di cellulare. Non sarà "
        "possibile inviare i richiami")))
        << testi.join('\n').toStdString();
    EXPECT_TRUE(testi.contains(QStringLiteral("Confermare invio SMS?")));
    // The list is searched for a whole entry, so this text must match the window's message letter
    // for letter, spelling included.
    EXPECT_TRUE(testi.contains(QStringLiteral("Inivio effettuato")));
    // Exactly one request also shows that the refused press sent nothing. The ASSERT protects the
    // index 0 used next.
    ASSERT_EQ(gateway.Richieste.size(), 1);
    // The number shown as "347 7654321" must reach the gateway without its space and with 39 in
    // front.
    EXPECT_TRUE(gateway.Richieste[0].corpo.contains("to=393477654321"));
    EXPECT_TRUE(riepilogo.contains(QStringLiteral("- Invii riusciti: 1")))
        << riepilogo.join('\n').toStdString();
    EXPECT_EQ(Principale("SELECT COUNT(*) FROM RICHIAMI WHERE CODICECLIENTE='0000002' AND "
                         "TIPOINVIO='SMS' AND STATUS='SEGNALATO' AND DATAINVIO " +
                         test::DaAdOggi(primaDellInvio)),
              "1");
    Premi(Trova<QPushButton>(*scheda, "Principale_ButtonChiudi"));
}

TEST_F(StradaInvioRichiami, LaSegreteriaInviaIRichiamiDiUnaPazientePerEMail)
{
    // The server comes first because its port is written into the settings.
    test::SmtpDiProva smtp;
    Impostazioni({{QStringLiteral("Smtp"), QStringLiteral("127.0.0.1")},
                  {QStringLiteral("PortaSmtp"), QString::number(smtp.Porta())},
                  {QStringLiteral("NomeAccount"), QStringLiteral("studio")},
                  {QStringLiteral("Password"), QStringLiteral("segreta")},
                  {QStringLiteral("DescrAccount"), QStringLiteral("Studio Demo")},
                  {QStringLiteral("Indirizzo"), QStringLiteral("studio@example.it")},
                  {QStringLiteral("OggettoDefault"), QStringLiteral("Il suo richiamo")}});
    // The patient's address, as the card stores it on her recalls; each with its text.
    db::runScript(*principale,
                  QStringLiteral("UPDATE RICHIAMI SET EMAIL='anna.bianchi@example.it', "
                                 "TESTOSUGGERITO=COALESCE(NULLIF(TESTOSUGGERITO,''), "
                                 "'Gentile paziente, è tempo del suo richiamo') "
                                 "WHERE CODICECLIENTE='0000002';"));
    // The expected number is read from the archive, so the test follows the demo data instead of a
    // fixed count.
    const int daSegnalare = Principale("SELECT COUNT(*) FROM RICHIAMI WHERE "
                                       "CODICECLIENTE='0000002' AND STATUS='DA SEGNALARE'")
                                .toInt();
    // With no recall to send, the comparisons of counts below would hold as 0 against 0 and prove
    // nothing.
    ASSERT_GE(daSegnalare, 1);

    test::PilotaDialoghi scatole;
    QWidget* scheda = SchedaDiBianchi();
    ASSERT_NE(scheda, nullptr);
    QStringList riepilogo;
    int righePrima = -1, righeDopo = -1;
    scatole.accodaPasso("RichiamiForm", [&](QWidget& w) {
        Attiva(w);
        Premi(Trova<QPushButton>(w, "ButtonInviaRichiami"));
        auto* pagina = Trova<QWidget>(w, "PaginaInviaRichiami");
        ASSERT_TRUE(pagina && pagina->isVisible());
        Digita(*Trova<QLineEdit>(*pagina, "FrameRichiamiInvia1/EditNomeCliente"), "bianchi");
        Premi(Trova<QPushButton>(*pagina, "ButtonMostra"));
        auto* anteprima = Trova<QTableView>(*pagina, "GridAnteprima");
        righePrima = anteprima->model()->rowCount();
        // Here the whole selection can be sent, since the update above gave every recall of the
        // patient an address.
        Premi(Trova<QPushButton>(*pagina, "ButtonSelTutto"));
        scatole.accodaRisposta(QMessageBox::Yes);
        Premi(Trova<QPushButton>(*pagina, "ButtonInviaEMail"));
        riepilogo = Trova<QPlainTextEdit>(*pagina, "MemoRiepilogo")
                        ->toPlainText()
                        .split(QLatin1Char('\n'));
        righeDopo = anteprima->model()->rowCount();
        Fotografa(w, "22_invia_richiami_email");
        Premi(Trova<QPushButton>(*pagina, "FrameRichiamiInvia1/ButtonChiudi"));
        Premi(Trova<QPushButton>(w, "FrameRichiamiEdit1/ButtonChiudi"));
    });
    const QDate primaDellInvio = QDate::currentDate();
    Manutenzione(scheda);
    EXPECT_EQ(scatole.passiRimasti(), 0);

    const QStringList testi = scatole.testi();
    EXPECT_TRUE(testi.contains(QStringLiteral("Confermare invio e-mail?")))
        << testi.join('\n').toStdString();
    EXPECT_TRUE(testi.contains(QStringLiteral("Inivio effettuato")));
    // The preview must hold exactly the patient's recalls still to be signalled, which also checks
    // the filter by name.
    EXPECT_EQ(righePrima, daSegnalare);
    EXPECT_EQ(righeDopo, 0);
    // One message is expected for each recall, not one for the patient: 2 recalls make 2 messages
    // to the same address.
    ASSERT_EQ(smtp.Messaggi.size(), daSegnalare) << riepilogo.join('\n').toStdString();
    EXPECT_EQ(smtp.Messaggi[0].a, (QList<QByteArray>{"<anna.bianchi@example.it>"}));
    // The closing line break is part of the match, so a subject with anything added after it
    // fails.
    EXPECT_TRUE(smtp.Messaggi[0].dati.contains("Subject: Il suo richiamo\r\n"));
    // value(0) yields an empty entry when nobody logged in, so the check fails instead of reading
    // past the end.
    EXPECT_EQ(smtp.Accessi.value(0), "studio:segreta");
    // The date keeps out recalls signalled before this run, so the count can equal the number
    // found at the start.
    EXPECT_EQ(Principale("SELECT COUNT(*) FROM RICHIAMI WHERE CODICECLIENTE='0000002' AND "
                         "STATUS='SEGNALATO' AND DATAINVIO " +
                         test::DaAdOggi(primaDellInvio)),
              QString::number(daSegnalare));
    Premi(Trova<QPushButton>(*scheda, "Principale_ButtonChiudi"));
}

} // namespace
