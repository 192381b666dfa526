// The recalls on the demo archives, opened as the host opens them: a patient's recalls looked
// up by name, a new recall typed field by field, the visit marked booked; then one SMS from
// the client register to a gateway of the test's own.

#include "clients/clienti/clienti_form.h"
#include "clients/clienti/frame_clienti_pagina1.h"
#include "core/grid/qor_grid.h"
#include "core/ui/edit_data.h"
#include "recalls/aperture_richiami.h"
#include "recalls/richiami/frame_richiami.h"
#include "recalls/richiami/richiami_form.h"
#include "recalls/sms/sms_singolo_form.h"
#include "support/gateway_di_prova.h"
#include "support/strada_demo.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using test::Digita;
using test::Fotografa;
using test::Premi;

using StradaRichiami = test::StradaDemo;

// Works on the forms directly, through their public frames and queries, and compares what they
// show with what SQL reads from the archive. Both tests take a host call, build a data module on
// its context and then a form on that module, an order that also makes the form go first on
// destruction. The recalls test carries one record's ID from creation through storing to the
// change of state. The SMS test prepares the gateway settings before opening the register, then
// follows one message from the window to the HTTP request and the log.
TEST_F(StradaRichiami, LaSegreteriaCercaScriveESegnaIRichiami)
{
    test::PilotaDialoghi scatole;
    auto chiamata = ChiamataDelHost();
    ASSERT_TRUE(chiamata);
    core::TUsoDataModuleKestrumF dm(chiamata->CellaContesto());
    // The form receives a pointer to `dm`, so it is declared after it and destroyed before it.
    std::unique_ptr<recalls::TRichiamiForm> f(
        recalls::TRichiamiForm::CreaConDataModule(nullptr, &dm));
    Mostra(*f);
    Fotografa(*f, "richiami_elenco");
    QStringList titoli;
    auto* m = f->GridRichiami->Modello();
    for (int i = 0; i < m->columnCount(); ++i)
        titoli << m->headerData(i, Qt::Horizontal).toString();
    // Looks for the titles anywhere in the header, so column order and additional columns do not
    // matter.
    EXPECT_TRUE(titoli.contains("Data richiamo")) << titoli.join('|').toStdString();
    EXPECT_TRUE(titoli.contains("Paziente")) << titoli.join('|').toStdString();

    // BIANCHI ANNA's recalls, by name.
    Premi(f->FrameRichiamiEdit1->ButtonRicerche);
    // Lower case and surname alone, against a stored "BIANCHI ANNA": the search must ignore case
    // and accept part of the name. The equal counts below catch both missing and extra rows.
    Digita(*f->FrameRichiamiRicerche->EditPaziente, "bianchi", false);
    QTest::keyClick(f->FrameRichiamiRicerche->EditPaziente, Qt::Key_Return);
    EXPECT_TRUE(f->SelezioneAttiva());
    EXPECT_EQ(
        f->QueryRichiami->NumeroRighe(),
        Principale("SELECT COUNT(*) FROM RICHIAMI WHERE NOMECLIENTE = 'BIANCHI ANNA'").toInt());
    Premi(f->FrameRichiamiRicerche->ButtonRitorna);
    EXPECT_EQ(f->Pagina(), 0);
    // Returning from the search page keeps the selection; this button is what drops it, and the
    // new recall starts from the full list.
    Premi(f->findChild<QPushButton*>("ButtonAnnullaSelez"));
    EXPECT_FALSE(f->SelezioneAttiva());

    // A recall for ROSSI MARIO with Dr Verdi's agenda profile, typed and stored: the names and
    // the mobile number come from the archives.
    Premi(f->FrameRichiamiEdit1->ButtonNuovo);
    auto* e = f->FrameRichiamiEdit2;
    // The ID is already assigned when the blank record opens, so it can be read before saving and
    // used to find the stored row.
    const QString id = e->EditID->text();
    // Eight digits without separators, day first: 15062030 becomes 15/06/2030.
    Digita(*e->EditDataRichiamo, "15062030");
    EXPECT_EQ(e->EditDataRichiamo->text(), "15/06/2030");
    Digita(*e->EditCodiceProfessionista, "A01");
    Digita(*e->EditCodicePrestazione, "VIS");
    Digita(*e->EditCodiceCliente, "0000001");
    Fotografa(*f, "richiami_nuovo");
    Premi(e->ButtonMemorizza);
    // Going back to consultation is the sign that the record was stored; the checks below would be
    // pointless without it, so the test stops here.
    ASSERT_EQ(f->Modalita(), core::TModalitaRecord::Consultazione)
        << scatole.testi().join('|').toStdString();
    EXPECT_EQ(f->ChiaveGriglia(), id);
    // In SQL a null operand makes the whole concatenation null. COALESCE keeps a missing mobile
    // number visible as an empty piece between two slashes instead of losing the entire string.
    EXPECT_EQ(Principale("SELECT NOMECLIENTE||'/'||NOMEPROFESSIONISTA||'/'||NOMEPRESTAZIONE||'/'||"
                         "COALESCE(NUMCELL,'')||'/'||STATUS FROM RICHIAMI WHERE ID=" +
                         id),
              "ROSSI MARIO/Dott.ssa Verdi/Visita/333 1234567/DA SEGNALARE");
    EXPECT_EQ(f->FrameRichiamiEdit1->EditDataRichiamo->text(), "15/06/2030");

    // The patient has booked: the state changed by hand.
    Premi(f->FrameRichiamiEdit1->ButtonEdit);
    // The same editing frame serves new and existing records, so `e` is still valid here.
    e->RadioStatus->findChild<QRadioButton*>("RadioStatus2")->click();
    Premi(e->ButtonMemorizza);
    EXPECT_EQ(Principale("SELECT STATUS FROM RICHIAMI WHERE ID=" + id), "VISITA PRENOTATA");
    EXPECT_EQ(scatole.testi(), QStringList{});
    EXPECT_TRUE(f->close());
}

TEST_F(StradaRichiami, UnSMSDalRegistroDeiClienti)
{
    // Created first because its address goes into the settings below; it keeps the requests it
    // receives in `Richieste`.
    test::GatewayDiProva gateway;
    principale->executeImmediate("UPDATE TABX SET TESTO='" + gateway.Indirizzo() +
                                 "' WHERE NOME='IndirizzoGatewaySMS'");
    // An UPDATE that matches no row changes nothing, so the address is inserted when the demo has
    // no such setting.
    if (Principale("SELECT COUNT(*) FROM TABX WHERE NOME='IndirizzoGatewaySMS'") == "0")
        principale->executeImmediate("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                                     "(GEN_ID(CODICETABXCOUNTER, 1), 'IndirizzoGatewaySMS', '" +
                                     gateway.Indirizzo() + "')");
    // Deleting before inserting leaves one row for each name, whether or not the demo already had
    // it.
    for (const char* nome : {"AuthKeySMS", "AuthSecretSMS"})
        principale->executeImmediate(
            QStringLiteral("DELETE FROM TABX WHERE NOME='%1';").arg(nome));
    principale->executeImmediate("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                                 "(GEN_ID(CODICETABXCOUNTER, 1), 'AuthKeySMS', 'studio')");
    principale->executeImmediate("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                                 "(GEN_ID(CODICETABXCOUNTER, 1), 'AuthSecretSMS', 'segreto')");

    test::PilotaDialoghi scatole;
    auto chiamata = ChiamataDelHost();
    ASSERT_TRUE(chiamata);
    // The register opens the SMS window through this hook, so it must be set before "ButtonSMS" is
    // pressed.
    clients::ImpostaAperturaSMS(&recalls::ApriSMSSingolo);
    core::TUsoDataModuleKestrumF dm(chiamata->CellaContesto());
    std::unique_ptr<clients::TClientiForm> registro(
        clients::TClientiForm::CreaConDataModule(nullptr, &dm));
    Mostra(*registro);
    ASSERT_TRUE(registro->SettaPerConsultazione("0000001"));
    QString numero;
    scatole.accodaPasso("SMSSingoloForm", [&](QWidget& w) {
        auto& s = static_cast<recalls::TSMSSingoloForm&>(w);
        s.resize(1366, 768);
        numero = s.EditNumero->text();
        Fotografa(s, "richiami_sms_singolo");
        s.MemoTesto->setFocus();
        // The memo may already hold text: typing at its end keeps that text, and the log is
        // therefore checked with endsWith.
        s.MemoTesto->moveCursor(QTextCursor::End);
        QTest::keyClicks(s.MemoTesto, "A presto");
        scatole.accodaRisposta(QMessageBox::Yes);
        Premi(s.ButtonInvia);
        Premi(s.ButtonChiudi);
    });
    Premi(registro->FrameClientiPagina1Edit1_1->ButtonSMS);
    EXPECT_EQ(scatole.passiRimasti(), 0);
    EXPECT_EQ(numero, "333 1234567");
    // Stops the test unless exactly one request arrived, which also makes index 0 valid below.
    ASSERT_EQ(gateway.Richieste.size(), 1) << scatole.testi().join('|').toStdString();
    // The number shown as "333 1234567" travels without its space and with 39 in front:
    // 393331234567.
    EXPECT_TRUE(gateway.Richieste[0].corpo.contains("to=393331234567"));
    EXPECT_TRUE(scatole.testi().join('|').contains("invio effettuato"))
        << scatole.testi().join('|').toStdString();
    EXPECT_TRUE(Principale("SELECT TESTO FROM LOGSMSINVIATI WHERE ID=(SELECT MAX(ID) FROM "
                           "LOGSMSINVIATI)")
                    .endsWith("A presto"));
    // The hook is set through a free function, not on the form, so it is emptied here to avoid
    // carrying over into later tests.
    clients::ImpostaAperturaSMS({});
}

} // namespace
