// Road test: a receptionist at 1366x768 on the demo company goes through the recalls as the
// practice does: looks up a patient's recalls, writes a new recall by keyboard, marks a visit
// booked, and sends one SMS from the client register to the (loopback) gateway.

#include "clients/clienti/clienti_form.h"
#include "clients/clienti/frame_clienti_pagina1.h"
#include "core/ui/edit_data.h"
#include "recalls/aperture_richiami.h"
#include "recalls/richiami/frame_richiami.h"
#include "recalls/sms/sms_singolo_form.h"
#include "richiami_di_prova.h"
#include "support/gateway_di_prova.h"
#include "support/pilota_dialoghi.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using test::Richiami;

// The window the user works in; its focus widget takes the keys.
QWidget* g_finestra = nullptr;

// Keys as the keyboard gives them to the widget that has the focus.
void Tasto(int tasto, const QString& testo = {})
{
    QWidget* w = g_finestra ? g_finestra->focusWidget() : nullptr;
    ASSERT_NE(w, nullptr);
    QKeyEvent p(QEvent::KeyPress, tasto, Qt::NoModifier, testo);
    QApplication::sendEvent(w, &p);
    QKeyEvent r(QEvent::KeyRelease, tasto, Qt::NoModifier, testo);
    QApplication::sendEvent(w, &r);
}
void Scrivi(const QString& testo)
{
    for (const QChar c : testo)
        Tasto(c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A, QString(c));
}

TEST_F(Richiami, StradaLaSegreteriaGestisceIRichiamiEInviaUnSMS)
{
    recalls::TRichiamiForm& f = apri();
    g_finestra = &f;
    // The list speaks Italian.
    auto* m = f.GridRichiami->Modello();
    QStringList titoli;
    for (int i = 0; i < m->columnCount(); ++i)
        titoli << m->headerData(i, Qt::Horizontal).toString();
    EXPECT_TRUE(titoli.contains(QStringLiteral("Data richiamo")));
    EXPECT_TRUE(titoli.contains(QStringLiteral("Paziente")));

    // The recalls of one patient, by name.
    f.FrameRichiamiEdit1->ButtonRicerche->click();
    f.FrameRichiamiRicerche->EditPaziente->setFocus();
    Scrivi(QStringLiteral("bianchi"));
    Tasto(Qt::Key_Return);
    EXPECT_TRUE(f.SelezioneAttiva());
    EXPECT_EQ(f.Selezione(), QStringLiteral("UPPER(NOMECLIENTE) LIKE %BIANCHI%;"));
    EXPECT_GT(f.QueryRichiami->NumeroRighe(), 0);
    f.FrameRichiamiRicerche->ButtonRitorna->click();
    EXPECT_EQ(f.Pagina(), 0);
    // The panel under the pages shows the selection and takes it away.
    f.findChild<QPushButton*>(QStringLiteral("ButtonAnnullaSelez"))->click();
    EXPECT_FALSE(f.SelezioneAttiva());

    // A new recall typed field by field.
    f.FrameRichiamiEdit1->ButtonNuovo->click();
    auto* e = f.FrameRichiamiEdit2;
    const QString id = e->EditID->text();
    e->EditDataRichiamo->setFocus();
    Scrivi(QStringLiteral("15/06/2030"));
    Tasto(Qt::Key_Tab);
    EXPECT_EQ(f.focusWidget(), e->EditCodiceProfessionista);
    Scrivi(QStringLiteral("ZR1"));
    Tasto(Qt::Key_Tab);
    Scrivi(QStringLiteral("RIC"));
    Tasto(Qt::Key_Tab);
    Scrivi(QStringLiteral("ZC1"));
    e->EditNomePrestazione->setText(QStringLiteral("Richiamo igiene"));
    e->EditNomeCliente->setText(QStringLiteral("ZETA ANNA"));
    e->ButtonCompAuto->click();
    EXPECT_TRUE(e->MemoTestoSuggerito->toPlainText().contains(QStringLiteral("ZETA ANNA")));
    e->ButtonMemorizza->click();
    ASSERT_EQ(f.Modalita(), core::TModalitaRecord::Consultazione)
        << avvisi().join('|').toStdString();
    EXPECT_EQ(f.ChiaveGriglia(), id);
    EXPECT_EQ(f.FrameRichiamiEdit1->EditNomeCliente->text(), QStringLiteral("ZETA ANNA"));
    EXPECT_EQ(f.FrameRichiamiEdit1->EditDataRichiamo->text(), QStringLiteral("15/06/2030"));

    // The patient has booked: the state changes by hand.
    f.FrameRichiamiEdit1->ButtonEdit->click();
    e->RadioStatus->findChild<QRadioButton*>(QStringLiteral("RadioStatus2"))->click();
    e->ButtonMemorizza->click();
    EXPECT_EQ(valore("SELECT STATUS FROM RICHIAMI WHERE ID=" + id),
              QStringLiteral("VISITA PRENOTATA"));
    EXPECT_TRUE(f.close());

    // One SMS from the client register, through the gateway.
    test::GatewayDiProva gateway;
    esegui(QStringLiteral("DELETE FROM TABX WHERE NOME IN ('AuthKeySMS','AuthSecretSMS',"
                          "'IndirizzoGatewaySMS');"
                          "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                          "(GEN_ID(CODICETABXCOUNTER, 1), 'AuthKeySMS', 'studio');"
                          "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                          "(GEN_ID(CODICETABXCOUNTER, 1), 'AuthSecretSMS', 'segreto');"
                          "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                          "(GEN_ID(CODICETABXCOUNTER, 1), 'IndirizzoGatewaySMS', '") +
           gateway.Indirizzo() + QStringLiteral("');"));
    clients::ImpostaAperturaSMS(&recalls::ApriSMSSingolo);
    Operatore& o = operatore();
    std::unique_ptr<clients::TClientiForm> registro(
        clients::TClientiForm::CreaConDataModule(nullptr, o.dm.get()));
    registro->resize(1366, 768);
    registro->show();
    ASSERT_TRUE(registro->SettaPerConsultazione(QStringLiteral("ZC1")));
    test::PilotaDialoghi pilota;
    QString numero;
    pilota.accodaPasso(QStringLiteral("SMSSingoloForm"), [&](QWidget& w) {
        auto& s = static_cast<recalls::TSMSSingoloForm&>(w);
        g_finestra = &s;
        numero = s.EditNumero->text();
        s.MemoTesto->setFocus();
        s.MemoTesto->moveCursor(QTextCursor::End);
        Scrivi(QStringLiteral("A presto"));
        prompts->pushAnswer(ui::Answer::Yes);
        s.ButtonInvia->click();
        s.ButtonChiudi->click();
    });
    registro->FrameClientiPagina1Edit1_1->ButtonSMS->click();
    EXPECT_EQ(pilota.passiRimasti(), 0);
    EXPECT_EQ(numero, QStringLiteral("3471112223"));
    ASSERT_EQ(gateway.Richieste.size(), 1);
    EXPECT_TRUE(gateway.Richieste[0].corpo.contains("to=393471112223"));
    EXPECT_TRUE(avvisi().contains(QStringLiteral("invio effettuato")));
    EXPECT_TRUE(valore(QStringLiteral("SELECT TESTO FROM LOGSMSINVIATI WHERE ID=(SELECT MAX(ID) "
                                      "FROM LOGSMSINVIATI)"))
                    .endsWith(QStringLiteral("A presto")));
    clients::ImpostaAperturaSMS({});
    g_finestra = nullptr;
}

} // namespace
