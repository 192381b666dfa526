// The page "Invia richiami": the preview and its selection, the overlaps with the diary, and
// the three roads of a send against servers of the test's own on loopback (the SMS gateway
// and the acquisition page over HTTP, the batch file over FTP, the e-mails over SMTP): each
// send claimed and recorded at once, a second operator kept off the recalls being sent, large
// selections, and the failures halfway.

#include "core/datasets/data_set.h"
#include "core/errori/errore_utente.h"
#include "core/grid/qor_grid.h"
#include "core/ui/edit_data.h"
#include "numeri_di_prova.h"
#include "platform/os/transfer.h"
#include "platform/ui/ending.h"
#include "platform/ui/prompts.h"
#include "recalls/invio/dati_invio.h"
#include "recalls/invio/frame_invio.h"
#include "recalls/invio/invio_richiami.h"
#include "recalls/invio/nim_web.h"
#include "recalls/richiami/frame_richiami.h"
#include "richiami_di_prova.h"
#include "support/disco_pieno.h"
#include "support/ftp_di_prova.h"
#include "support/gateway_di_prova.h"
#include "support/pilota_dialoghi.h"
#include "support/smtp_di_prova.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QUrlQuery>

#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <qpa/qwindowsysteminterface.h>

namespace {

using recalls::TPaginaInvioRichiami;
using recalls::TRichiamiForm;

class InvioRichiami : public test::Richiami
{
protected:
    void SetUp() override
    {
        Richiami::SetUp();
        // Recalls of the demo stay out of the way: the previews filter on "ZETA".
        esegui(
            QStringLiteral("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('ZC3', 'ZETA CARLA');"));
    }
    void impostazione(const char* nome, const QString& valore, bool memo = false)
    {
        esegui(QStringLiteral("DELETE FROM TABX WHERE NOME='%1';"
                              "INSERT INTO TABX (CODICE, NOME, %3) VALUES "
                              "(GEN_ID(CODICETABXCOUNTER, 1), '%1', '%2');")
                   .arg(QString::fromUtf8(nome), valore,
                        memo ? QStringLiteral("MEMO") : QStringLiteral("TESTO")));
    }
    void gatewayPronto()
    {
        impostazione("TipoInvioSMS", QStringLiteral("HTTP"));
        impostazione("AuthKeySMS", QStringLiteral("chiave"));
        impostazione("AuthSecretSMS", QStringLiteral("segreto"));
        impostazione("NomeMittenteSMS", QStringLiteral("Studio Zeta"));
        impostazione("PrefissoSMS", QStringLiteral("+39"));
        impostazione("IndirizzoGatewaySMS", gateway.Indirizzo());
        impostazione("AttesaGatewaySMS", QStringLiteral("2"));
    }
    // A recall "DA SEGNALARE" of `cliente`, due on `data` (yyyy-mm-dd).
    void richiamo(int id, const char* cliente, const char* nome, const QString& cell,
                  const QString& testo, const char* data = "2030-06-15", const QString& email = {})
    {
        auto testoSql = [](const QString& v) {
            return v.isNull()
                       ? QStringLiteral("NULL")
                       : QLatin1Char('\'') + QString(v).replace('\'', "''") + QLatin1Char('\'');
        };
        esegui(QStringLiteral("INSERT INTO RICHIAMI (ID, DATACREAZIONE, DATARICHIAMO, TIPOINVIO, "
                              "CODICECLIENTE, NOMECLIENTE, STATUS, TESTOSUGGERITO, NUMCELL, "
                              "EMAIL) VALUES (%1, CURRENT_DATE, '%2', 'SMS', '%3', '%4', "
                              "'DA SEGNALARE', %5, %6, %7);")
                   .arg(id)
                   .arg(QLatin1String(data), QLatin1String(cliente), QLatin1String(nome),
                        testoSql(testo), testoSql(cell), testoSql(email)));
    }
    QString stato(int id)
    {
        return valore(QStringLiteral("SELECT STATUS FROM RICHIAMI WHERE ID=%1").arg(id));
    }
    QString stati(const QString& ids)
    {
        return valore(QStringLiteral("SELECT LIST(STATUS, '|') FROM (SELECT STATUS FROM RICHIAMI "
                                     "WHERE ID IN (%1) ORDER BY ID)")
                          .arg(ids));
    }

    // The recalls window on page 2, the preview on the ZETA recalls "DA SEGNALARE".
    TPaginaInvioRichiami& pagina(TRichiamiForm& f)
    {
        f.FrameRichiamiEdit1->ButtonInviaRichiami->click();
        f.FrameRichiamiInvia1->EditNomeCliente->setText(QStringLiteral("zeta"));
        f.FrameRichiamiInvia1->ButtonMostra->click();
        return *f.PaginaInvio;
    }
    // Every recall of the preview selected and sent, the send confirmed.
    void inviaTutti(TRichiamiForm& f)
    {
        f.FrameRichiamiInvia1->ButtonSelTutto->click();
        prompts->pushAnswer(ui::Answer::Yes);
        f.FrameRichiamiInvia1->ButtonInviaSMS->click();
    }
    // A recall of ZETA ANNA for each way a number is written (its text the number as
    // written), numbered from `primo` on, all sent at once; the page the send left.
    TPaginaInvioRichiami& inviaUnoPerScrittura(int primo)
    {
        for (const test::ScritturaNumero& n : test::kScrittureNumero)
            richiamo(primo++, "ZC1", "ZETA ANNA", QString::fromUtf8(n.scritto),
                     QString::fromUtf8(n.scritto));
        TRichiamiForm& f = apri();
        TPaginaInvioRichiami& p = pagina(f);
        inviaTutti(f);
        return p;
    }
    static int righe(TPaginaInvioRichiami& p)
    {
        core::TDataSetQuery* q = p.FrameRichiamiInvia1->QueryAnteprima;
        q->LeggiTutte();
        return q->NumeroRighe();
    }
    static QStringList riepilogo(TPaginaInvioRichiami& p)
    {
        return p.MemoRiepilogo->toPlainText().split(QLatin1Char('\n'));
    }

    test::GatewayDiProva gateway;
};

TEST_F(InvioRichiami, ThePreviewFiltersAndOnlyRecallsToSignalAreSelected)
{
    richiamo(900001, "ZC1", "ZETA ANNA", QStringLiteral("3471112223"), QStringLiteral("Ciao"));
    richiamo(900002, "ZC2", "ZETA BRUNO", QStringLiteral("3471112224"), QStringLiteral("Ciao"),
             "2031-01-10");
    richiamo(900003, "ZC3", "ZETA CARLA", QStringLiteral("3471112225"), QStringLiteral("Ciao"));
    esegui(QStringLiteral("UPDATE RICHIAMI SET STATUS='SEGNALATO' WHERE ID=900003;"));
    TRichiamiForm& f = apri();
    TPaginaInvioRichiami& p = pagina(f);
    EXPECT_EQ(righe(p), 2);

    // The due-date range and an apostrophe typed in a name (stored as the acute accent).
    f.FrameRichiamiInvia1->EditFine->setText(QStringLiteral("31/12/2030"));
    f.FrameRichiamiInvia1->ButtonMostra->click();
    EXPECT_EQ(righe(p), 1);
    f.FrameRichiamiInvia1->EditFine->setText(QStringLiteral("31/02/2030"));
    f.FrameRichiamiInvia1->ButtonMostra->click();
    EXPECT_EQ(avvisi().value(0), QStringLiteral("Impostare una data fine valida"));
    f.FrameRichiamiInvia1->EditFine->clear();

    f.FrameRichiamiInvia1->RadioStatus->Scegli(1);
    f.FrameRichiamiInvia1->ButtonMostra->click();
    ASSERT_EQ(righe(p), 1);
    prompts->clear();
    f.FrameRichiamiInvia1->ButtonSelTutto->click();
    EXPECT_EQ(avvisi().value(0), QStringLiteral("Nessnu richiamo selezionabile"));
    EXPECT_TRUE(p.Selezione().isEmpty());
    p.GridAnteprima->setCurrentIndex(p.GridAnteprima->model()->index(0, 0));
    p.SelezionaCorrente();
    EXPECT_EQ(
        avvisi().value(1),
        QStringLiteral("E' possibile selezionare solo richiami con status \"DA SEGNALARE\""));

    f.FrameRichiamiInvia1->RadioStatus->Scegli(0);
    f.FrameRichiamiInvia1->ButtonMostra->click();
    f.FrameRichiamiInvia1->ButtonSelTutto->click();
    EXPECT_EQ(p.Selezione().size(), 2);
    // A second double click takes the recall out again, painted on the window's colour.
    p.GridAnteprima->setCurrentIndex(p.GridAnteprima->model()->index(0, 0));
    const QModelIndex cella = p.GridAnteprima->model()->index(0, 0);
    const QVariant selezionata = cella.data(Qt::BackgroundRole);
    p.SelezionaCorrente();
    EXPECT_EQ(p.Selezione().size(), 1);
    EXPECT_NE(cella.data(Qt::BackgroundRole), selezionata);
    f.FrameRichiamiInvia1->ButtonDeselTutto->click();
    EXPECT_TRUE(p.Selezione().isEmpty());
    prompts->clear();
    f.FrameRichiamiInvia1->ButtonDeselTutto->click();
    EXPECT_EQ(avvisi().value(0), QStringLiteral("Nessun richiamo selezionato"));
}

TEST_F(InvioRichiami, OverlapsWithTheDiaryAndOtherRecallsSelectTheirRows)
{
    richiamo(900011, "ZC1", "ZETA ANNA", QStringLiteral("3471112223"), QStringLiteral("Ciao"),
             "2030-06-15");
    richiamo(900012, "ZC1", "ZETA ANNA", QStringLiteral("3471112223"), QStringLiteral("Ciao"),
             "2030-06-20");
    richiamo(900013, "ZC2", "ZETA BRUNO", QStringLiteral("3471112224"), QStringLiteral("Ciao"));
    richiamo(900014, "ZC3", "ZETA CARLA", QStringLiteral("3471112225"), QStringLiteral("Ciao"));
    esegui(QStringLiteral(
        "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (990001, '2030-06-10', "
        "'ZR1');"
        "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, CODICECLIENTE, COGNOMENOME, "
        "CODICEPRESTAZIONE) VALUES (990001, '09:00', 'S1', 'ZC2', 'ZETA BRUNO', 'RIC');"
        "INSERT INTO AGETEST (ID, DATA, CODICEPROFESSIONISTA) VALUES (990002, '2030-08-10', "
        "'ZR1');"
        "INSERT INTO AGERIG (IDSCHEDA, ORA, CODICESTANZA, CODICECLIENTE, COGNOMENOME, "
        "CODICEPRESTAZIONE) VALUES (990002, '09:00', 'S1', 'ZC3', 'ZETA CARLA', 'RIC');"));
    TRichiamiForm& f = apri();
    TPaginaInvioRichiami& p = pagina(f);
    recalls::TFrameRichiamiInvia* fr = f.FrameRichiamiInvia1;

    struct Caso
    {
        const char* inizio;
        const char* fine;
        const char* avviso;
    };
    const Caso rifiuti[] = {
        {"", "30/06/2030", "Impostare la data inizio sovrapposizione"},
        {"32/06/2030", "30/06/2030", "Impostare una data inizio sovrapposizione valida"},
        {"01/06/2030", "", "Impostare la data fine sovrapposizione"},
        {"01/06/2030", "x", "Impostare una data fine sovrapposizione valida"},
        {"30/06/2030", "01/06/2030", "Impostare un periodo sovrapposizione valido"},
    };
    for (const Caso& c : rifiuti) {
        prompts->clear();
        fr->EditInizioSovrapp->setText(QLatin1String(c.inizio));
        fr->EditFineSovrapp->setText(QLatin1String(c.fine));
        fr->ButtonTrovaSovrapposizioni->click();
        EXPECT_EQ(avvisi().value(0), QString::fromUtf8(c.avviso))
            << ::testing::PrintToString(c.inizio) << ' ' << ::testing::PrintToString(c.fine);
    }

    fr->EditInizioSovrapp->setText(QStringLiteral("01/06/2030"));
    fr->EditFineSovrapp->setText(QStringLiteral("30/06/2030"));
    fr->ButtonTrovaSovrapposizioni->click();
    QStringList sel = p.Selezione();
    sel.sort();
    EXPECT_EQ(sel, (QStringList{"900011", "900012", "900013"}));
    const QString memo = p.MemoRiepilogo->toPlainText();
    EXPECT_TRUE(memo.contains(QStringLiteral("Trovato app.to paziente cod.: ZC2, nome: ZETA "
                                             "BRUNO, prestaz.: RIC, data: 10/06/2030")))
        << memo.toStdString();
    EXPECT_TRUE(memo.contains(QStringLiteral("Trovato richiamo multiplo paziente cod.: ZC1, nome: "
                                             "ZETA ANNA, date: 15/06/2030, 20/06/2030")))
        << memo.toStdString();
    EXPECT_FALSE(memo.contains(QStringLiteral("ZC3")));

    // A period where nobody has anything: nothing selected, nothing written.
    fr->EditInizioSovrapp->setText(QStringLiteral("01/01/2035"));
    fr->EditFineSovrapp->setText(QStringLiteral("31/01/2035"));
    fr->ButtonTrovaSovrapposizioni->click();
    EXPECT_TRUE(p.Selezione().isEmpty());
    EXPECT_TRUE(p.MemoRiepilogo->toPlainText().isEmpty());
}

TEST_F(InvioRichiami, TheGatewayRoadCountsRecordsAndMarksEachRecallOnItsOwn)
{
    gatewayPronto();
    richiamo(900021, "ZC1", "ZETA ANNA", QStringLiteral("+39 347 1112223"),
             QStringLiteral("Ciao Anna, l´igiene"));
    richiamo(900022, "ZC2", "ZETA BRUNO", QStringLiteral("3471112224"), QStringLiteral("Ciao"));
    richiamo(900023, "ZC3", "ZETA CARLA", QStringLiteral("3471112225"), QStringLiteral("Ciao"));
    gateway.Risposte = {R"({"id":"1"})", R"({"errorMsg":"Credito esaurito"})", ""};
    TRichiamiForm& f = apri();
    TPaginaInvioRichiami& p = pagina(f);
    inviaTutti(f);

    ASSERT_EQ(gateway.Richieste.size(), 3);
    EXPECT_TRUE(gateway.Richieste[0].corpo.contains("to=393471112223"));
    EXPECT_TRUE(gateway.Richieste[0].corpo.contains("l%27igiene"))
        << gateway.Richieste[0].corpo.toStdString();
    const QStringList r = riepilogo(p);
    EXPECT_TRUE(r.contains(QStringLiteral("- Invii riusciti: 1")));
    EXPECT_TRUE(r.contains(QStringLiteral("- Invii falliti: 1")));
    EXPECT_TRUE(r.contains(QStringLiteral("- Invii dall'esito non definito: 1")));
    EXPECT_TRUE(r.contains(QStringLiteral("> Richiamo di ZETA BRUNO per il 15/06/2030: invio "
                                          "fallito (\"Credito esaurito\")")))
        << r.join('\n').toStdString();
    // The empty answer came from a gateway that took the request: left under way.
    EXPECT_EQ(stati("900021,900022,900023"),
              QStringLiteral("SEGNALATO|DA SEGNALARE|INVIO IN CORSO"));
    EXPECT_EQ(valore("SELECT TESTOINVIATO FROM RICHIAMI WHERE ID=900021"),
              QStringLiteral("Ciao Anna, l´igiene"));
    EXPECT_EQ(valore("SELECT COUNT(*) FROM LOGSMSINVIATI WHERE PROCEDURA='SMSMULTI' AND "
                     "DESTINATARIO<>'320 1112223'"),
              QStringLiteral("3"));
    EXPECT_EQ(valore("SELECT DESTINATARIO || '|' || ESITO FROM LOGSMSINVIATI WHERE "
                     "ESITO LIKE '%Credito%'"),
              QStringLiteral("3471112224|{\"errorMsg\":\"Credito esaurito\"}"));
    EXPECT_TRUE(avvisi().contains(QStringLiteral("Inivio effettuato")));
    // The preview is rebuilt: the recall sent has left it, the others stay.
    EXPECT_EQ(righe(p), 2);
    EXPECT_TRUE(p.Selezione().isEmpty());
}

// The program's end asked while the send waits on the gateway: the batch goes on to its end,
// each recall marked as its answer says, none left under way, and the window stands until the
// send has returned, then closes.
TEST_F(InvioRichiami, TheEndDuringTheSendClosesTheWindowOnceItsBatchIsMarked)
{
    gatewayPronto();
    richiamo(900061, "ZC1", "ZETA ANNA", QStringLiteral("3471112223"), QStringLiteral("Ciao"));
    richiamo(900062, "ZC2", "ZETA BRUNO", QStringLiteral("3471112224"), QStringLiteral("Ciao"));
    richiamo(900063, "ZC3", "ZETA CARLA", QStringLiteral("3471112225"), QStringLiteral("Ciao"));
    TRichiamiForm& f = apri();
    pagina(f);
    QList<bool> inVista;
    gateway.AllaRichiesta = [&](const test::GatewayDiProva::Richiesta&) {
        inVista << f.isVisible();
        if (inVista.size() == 1) {
            ui::announceEnd();
            f.close();
        }
    };
    const auto dopo = qScopeGuard([] { ui::announceEnd(false); });
    inviaTutti(f);
    EXPECT_EQ(inVista, (QList<bool>{true, true, true}));
    EXPECT_EQ(stati("900061,900062,900063"), QStringLiteral("SEGNALATO|SEGNALATO|SEGNALATO"));
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return !f.isVisible(); }))
        << "the window stayed open once its send had returned";
}

TEST_F(InvioRichiami, NothingIsSentToAnEmptyNumberAndNothingSentSaysNoSuccess)
{
    gatewayPronto();
    richiamo(900031, "ZC1", "ZETA ANNA", QStringLiteral(""), QStringLiteral("Ciao"));
    richiamo(900032, "ZC2", "ZETA BRUNO", QStringLiteral("06 5551234"), QStringLiteral("Ciao"));
    TRichiamiForm& f = apri();
    TPaginaInvioRichiami& p = pagina(f);
    inviaTutti(f);
    EXPECT_TRUE(gateway.Richieste.isEmpty());
    EXPECT_FALSE(avvisi().contains(QStringLiteral("Inivio effettuato")));
    EXPECT_TRUE(riepilogo(p).contains(QStringLiteral(
        "> Richiamo di ZETA ANNA per il 15/06/2030: numero di cellulare mancante, non inviato")));
    EXPECT_TRUE(riepilogo(p).contains(
        QStringLiteral("> Richiamo di ZETA BRUNO per il 15/06/2030: il numero \"06 5551234\" non "
                       "è un cellulare, non inviato")))
        << riepilogo(p).join('\n').toStdString();
    EXPECT_EQ(stati("900031,900032"), QStringLiteral("DA SEGNALARE|DA SEGNALARE"));

    // A NULL number or text stops the whole send before anything goes.
    esegui(QStringLiteral("UPDATE RICHIAMI SET NUMCELL=NULL WHERE ID=900031;"));
    f.FrameRichiamiInvia1->ButtonSelTutto->click();
    prompts->clear();
    f.FrameRichiamiInvia1->ButtonInviaSMS->click();
    EXPECT_EQ(avvisi().value(0),
              QStringLiteral("Tra i richiami selezionati ce ne sono uno o più senza numero di "
                             "cellulare. Non sarà possibile inviare i richiami"));
}

// However a recall's number is written, the gateway gets the number it was judged to be; a
// number refused leaves nothing and its recall stays to be sent.
TEST_F(InvioRichiami, EachRecallGoesToTheNumberItWasJudgedToBe)
{
    gatewayPronto();
    const int primo = 900201;
    TPaginaInvioRichiami& p = inviaUnoPerScrittura(primo);

    // Each request named by its text, the number as written.
    QMap<QString, QString> destinatari;
    for (const test::GatewayDiProva::Richiesta& q : gateway.Richieste) {
        const QUrlQuery campi(QString::fromUtf8(q.corpo));
        destinatari.insert(campi.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded),
                           campi.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded));
    }
    int rifiutati = 0;
    int id = primo;
    for (const test::ScritturaNumero& n : test::kScrittureNumero) {
        const QString scritto = QString::fromUtf8(n.scritto);
        const bool parte = *n.destinatario != '\0';
        rifiutati += parte ? 0 : 1;
        EXPECT_EQ(destinatari.value(scritto), QString::fromUtf8(n.destinatario)) << n.scritto;
        EXPECT_EQ(stato(id++),
                  parte ? QStringLiteral("SEGNALATO") : QStringLiteral("DA SEGNALARE"))
            << n.scritto;
    }
    EXPECT_EQ(gateway.Richieste.size(),
              static_cast<qsizetype>(std::size(test::kScrittureNumero)) - rifiutati);
    EXPECT_TRUE(riepilogo(p).contains(QStringLiteral("- Richiami non inviati: %1").arg(rifiutati)))
        << riepilogo(p).join('\n').toStdString();
}

TEST_F(InvioRichiami, TwoOperatorsSendingAtOnceNeverMessageOnePatientTwice)
{
    gatewayPronto();
    richiamo(900041, "ZC1", "ZETA ANNA", QStringLiteral("3471112223"), QStringLiteral("Ciao"));
    richiamo(900042, "ZC2", "ZETA BRUNO", QStringLiteral("3471112224"), QStringLiteral("Ciao"));
    TRichiamiForm& primo = apri();
    TRichiamiForm& secondo = apri();
    TPaginaInvioRichiami& p1 = pagina(primo);
    TPaginaInvioRichiami& p2 = pagina(secondo);
    primo.FrameRichiamiInvia1->ButtonSelTutto->click();
    secondo.FrameRichiamiInvia1->ButtonSelTutto->click();
    prompts->pushAnswer(ui::Answer::Yes);
    prompts->pushAnswer(ui::Answer::Yes);
    // While the first operator's SMS to Anna is on its way, the second one tries to take
    // that recall.
    bool provato = false;
    gateway.AllaRichiesta = [&](const test::GatewayDiProva::Richiesta& r) {
        if (provato || !r.corpo.contains("3471112223"))
            return;
        provato = true;
        recalls::TDatiInvio dati(*secondo.Contesto());
        auto presa = dati.Prendi(QStringLiteral("900041"));
        EXPECT_FALSE(presa->Presa());
        EXPECT_EQ(presa->Motivo(), QStringLiteral("in invio da parte di un altro operatore"));
    };
    primo.FrameRichiamiInvia1->ButtonInviaSMS->click();
    EXPECT_TRUE(provato);
    EXPECT_EQ(gateway.Richieste.size(), 2);
    // The second operator's preview is stale: both recalls are already sent.
    secondo.FrameRichiamiInvia1->ButtonInviaSMS->click();
    EXPECT_EQ(gateway.Richieste.size(), 2);
    const QStringList r = riepilogo(p2);
    EXPECT_TRUE(r.contains(QStringLiteral("> Richiamo di ZETA ANNA per il 15/06/2030: non inviato "
                                          "(già inviato o non più da segnalare)")))
        << r.join('\n').toStdString();
    EXPECT_EQ(valore("SELECT COUNT(*) FROM LOGSMSINVIATI WHERE PROCEDURA='SMSMULTI' AND "
                     "DESTINATARIO<>'320 1112223'"),
              QStringLiteral("2"));
    EXPECT_TRUE(riepilogo(p1).contains(QStringLiteral("- Invii riusciti: 2")));
}

// Two workstations on one archive. While the first waits for the gateway, the second finds
// the recall under way: its choice is not offered (a "Sì" would record as sent a send that
// then fails, a "No" would post it twice), a notice says the recall is being sent elsewhere,
// and the first settles it by its own outcome. Once no sender holds it, the choice is offered.
TEST_F(InvioRichiami, ARecallStillBeingSentElsewhereIsNotOfferedToTheChoice)
{
    gatewayPronto();
    gateway.Risposta = R"({"errorMsg":"Credito esaurito"})";
    richiamo(900171, "ZC1", "ZETA ANNA", QStringLiteral("3471112223"), QStringLiteral("Ciao"));
    TRichiamiForm& primo = apri();
    TRichiamiForm& secondo = apri();
    pagina(primo);
    TPaginaInvioRichiami& p2 = pagina(secondo);
    primo.FrameRichiamiInvia1->ButtonSelTutto->click();
    QVector<ui::ScriptedPrompts::Shown> visti;
    QString statoDurante;
    qsizetype nonChieste = -1;
    gateway.AllaRichiesta = [&](const test::GatewayDiProva::Richiesta&) {
        secondo.FrameRichiamiInvia1->ButtonMostra->click();
        ASSERT_EQ(righe(p2), 1);
        p2.GridAnteprima->setCurrentIndex(p2.GridAnteprima->model()->index(0, 0));
        const qsizetype prima = prompts->shown.size();
        for (const ui::Answer a : {ui::Answer::Yes, ui::Answer::No}) {
            prompts->pushAnswer(a);
            p2.SelezionaCorrente();
        }
        visti = prompts->shown.mid(prima);
        nonChieste = prompts->pendingAnswers();
        prompts->clear();
        statoDurante = stato(900171);
    };
    prompts->pushAnswer(ui::Answer::Yes);
    primo.FrameRichiamiInvia1->ButtonInviaSMS->click();

    ASSERT_EQ(visti.size(), 2);
    for (const ui::ScriptedPrompts::Shown& v : visti) {
        EXPECT_EQ(v.kind, ui::ScriptedPrompts::Shown::Warning);
        EXPECT_EQ(v.text,
                  QStringLiteral("Il richiamo di ZETA ANNA per il 15/06/2030 è in invio da "
                                 "un'altra postazione, che ne attende ancora l'esito: "
                                 "attendere la fine di quell'invio."));
    }
    EXPECT_EQ(nonChieste, 2);
    EXPECT_EQ(statoDurante, QStringLiteral("INVIO IN CORSO"));
    EXPECT_TRUE(p2.Selezione().isEmpty());
    // The gateway refused it: back to be sent, posted once.
    EXPECT_EQ(stato(900171), QStringLiteral("DA SEGNALARE"));
    EXPECT_EQ(gateway.Richieste.size(), 1);

    // A recall left under way by a send that ended is offered to the choice.
    esegui(QStringLiteral("UPDATE RICHIAMI SET STATUS='INVIO IN CORSO' WHERE ID=900171;"));
    secondo.FrameRichiamiInvia1->ButtonMostra->click();
    p2.GridAnteprima->setCurrentIndex(p2.GridAnteprima->model()->index(0, 0));
    prompts->clear();
    prompts->pushAnswer(ui::Answer::No);
    p2.SelezionaCorrente();
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::YesNoCancel).size(), 1);
    EXPECT_EQ(p2.Selezione(), QStringList{QStringLiteral("900171")});
    EXPECT_EQ(stato(900171), QStringLiteral("DA SEGNALARE"));
}

TEST_F(InvioRichiami, WhileASendRunsTheButtonsAreOffAndTheWindowStaysOpen)
{
    gatewayPronto();
    gateway.Muto = true;
    richiamo(900051, "ZC1", "ZETA ANNA", QStringLiteral("3471112223"), QStringLiteral("Ciao"));
    TRichiamiForm& f = apri();
    TPaginaInvioRichiami& p = pagina(f);
    f.FrameRichiamiInvia1->ButtonSelTutto->click();
    prompts->pushAnswer(ui::Answer::Yes);
    bool chiusa = true, abilitato = true, inCorso = false;
    QTimer::singleShot(200, [&] {
        inCorso = p.InvioInCorso();
        abilitato = f.FrameRichiamiInvia1->ButtonInviaSMS->isEnabled();
        chiusa = f.close();
    });
    f.FrameRichiamiInvia1->ButtonInviaSMS->click();
    EXPECT_TRUE(inCorso);
    EXPECT_FALSE(abilitato);
    EXPECT_FALSE(chiusa);
    EXPECT_TRUE(avvisi().contains(QStringLiteral(
        "Attendere la fine dell'invio dei richiami prima di chiudere la finestra")));
    EXPECT_TRUE(f.FrameRichiamiInvia1->ButtonInviaSMS->isEnabled());
    // No answer within the wait: undetermined, logged, and left under way.
    EXPECT_TRUE(riepilogo(p).contains(QStringLiteral("- Invii dall'esito non definito: 1")));
    EXPECT_EQ(stato(900051), QStringLiteral("INVIO IN CORSO"));
}

// The real boxes in place of the scripted ones for the scope, answered by the dialog driver.
struct BoxVeri
{
    ui::Prompts* scritte = ui::Prompts::install(nullptr);
    test::PilotaDialoghi pilota;
    ~BoxVeri() { ui::Prompts::install(scritte); }
};

// What the window system hands over while a send waits on the gateway (the window's close from
// its frame or Alt+F4, a key typed), queued as it queues them; the boxes are the real ones.
class InvioConLeFinestre : public InvioRichiami
{
protected:
    void SetUp() override
    {
        InvioRichiami::SetUp();
        gatewayPronto();
        richiamo(900071, "ZC1", "ZETA ANNA", QStringLiteral("3471112223"), QStringLiteral("Ciao"));
        richiamo(900072, "ZC2", "ZETA BRUNO", QStringLiteral("3471112224"),
                 QStringLiteral("Ciao"));
    }
    // Both recalls sent, the send confirmed; `durante` runs as the gateway reads the first
    // request. Then whatever the window system still holds is handed over.
    void invia(TRichiamiForm& f, const std::function<void()>& durante)
    {
        gateway.AllaRichiesta = [this, durante](const test::GatewayDiProva::Richiesta&) {
            if (gateway.Richieste.size() == 1)
                durante();
        };
        f.FrameRichiamiInvia1->ButtonSelTutto->click();
        pilota.accodaRisposta(QMessageBox::Yes);
        f.FrameRichiamiInvia1->ButtonInviaSMS->click();
        QWindowSystemInterface::flushWindowSystemEvents();
    }
    // The rows of the send log of the two recalls, one per request the gateway was sent.
    QString righeLog()
    {
        return valore("SELECT LIST(DESTINATARIO, '|') FROM (SELECT DESTINATARIO FROM "
                      "LOGSMSINVIATI WHERE DESTINATARIO IN ('3471112223', '3471112224') "
                      "ORDER BY DESTINATARIO)");
    }

    BoxVeri box;
    test::PilotaDialoghi& pilota = box.pilota;
};

// How the batch ends: on its final box, or without it.
struct CasoInvioConLeFinestre
{
    const char* nome;
    QList<QByteArray> risposte; // the gateway's, in turn
    const char* stati;
    const char* esiti; // the summary's line
    bool avvisoFinale; // "Inivio effettuato"
};
void PrintTo(const CasoInvioConLeFinestre& c, std::ostream* os)
{
    *os << c.nome;
}

class InvioConLeFinestreFinoAllaFine : public InvioConLeFinestre,
                                       public ::testing::WithParamInterface<CasoInvioConLeFinestre>
{
protected:
    // The boxes the driver answered: the confirmation, `durante`'s, and the final one.
    QStringList boxAttesi(const QStringList& durante)
    {
        QStringList attesi{QStringLiteral("Confermare invio SMS?")};
        attesi << durante;
        if (GetParam().avvisoFinale)
            attesi << QStringLiteral("Inivio effettuato");
        return attesi;
    }
    // Each recall sent once and marked as its answer says, the summary in the window.
    void batchFinito(TPaginaInvioRichiami& p)
    {
        EXPECT_TRUE(riepilogo(p).contains(QString::fromUtf8(GetParam().esiti)))
            << riepilogo(p).join('\n').toStdString();
        EXPECT_EQ(gateway.Richieste.size(), 2);
        EXPECT_EQ(righeLog(), QStringLiteral("3471112223|3471112224"));
        EXPECT_EQ(stati("900071,900072"), QString::fromUtf8(GetParam().stati));
    }
};

// The user closes the window from its frame during the first request: the close is refused at
// once with its word, once, and is gone; the batch goes on, and the window stays with its
// summary.
TEST_P(InvioConLeFinestreFinoAllaFine, ACloseFromTheFrameIsRefusedWithItsWordAndNotLost)
{
    gateway.Risposte = GetParam().risposte;
    TRichiamiForm& f = apri();
    TPaginaInvioRichiami& p = pagina(f);
    invia(f, [&] {
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            f.windowHandle());
    });

    EXPECT_EQ(pilota.testi(),
              boxAttesi({QStringLiteral("Attendere la fine dell'invio dei richiami prima di "
                                        "chiudere la finestra")}));
    EXPECT_TRUE(f.isVisible()) << "the close asked during the send closed the window after it";
    batchFinito(p);
}

// Keys typed into the window while the send waits (a letter and Return, in the filter's field
// that has the focus) are heard by nothing: neither the box the send ends with, which the
// user is still to read, nor the window once the batch is over.
TEST_P(InvioConLeFinestreFinoAllaFine, KeysTypedDuringTheSendAnswerNothingAfterIt)
{
    gateway.Risposte = GetParam().risposte;
    TRichiamiForm& f = apri();
    TPaginaInvioRichiami& p = pagina(f);
    QLineEdit* campo = f.FrameRichiamiInvia1->EditNomeCliente;
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    campo->setFocus();
    invia(f, [&] {
        for (const auto& [tasto, testo] :
             {std::pair{Qt::Key_X, QStringLiteral("x")}, std::pair{Qt::Key_Return, QString()}})
            for (const QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
                QWindowSystemInterface::handleKeyEvent<
                    QWindowSystemInterface::AsynchronousDelivery>(f.windowHandle(), t, tasto,
                                                                  Qt::NoModifier, testo);
    });

    EXPECT_EQ(pilota.testi(), boxAttesi({}));
    EXPECT_EQ(campo->text(), QStringLiteral("zeta"));
    batchFinito(p);
}

INSTANTIATE_TEST_SUITE_P(
    InvioRichiami, InvioConLeFinestreFinoAllaFine,
    ::testing::Values(CasoInvioConLeFinestre{"EndingOnItsBox",
                                             {R"({"id":"1"})", R"({"id":"2"})"},
                                             "SEGNALATO|SEGNALATO",
                                             "- Invii riusciti: 2",
                                             true},
                      CasoInvioConLeFinestre{"EndingWithoutABox",
                                             {R"({"errorMsg":"Credito esaurito"})",
                                              R"({"errorMsg":"Credito esaurito"})"},
                                             "DA SEGNALARE|DA SEGNALARE",
                                             "- Invii falliti: 2",
                                             false}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(InvioRichiami, ARecallLeftUnderWayIsSentAgainOnlyByTheUsersChoice)
{
    gatewayPronto();
    gateway.Muto = true;
    richiamo(900131, "ZC1", "ZETA ANNA", QStringLiteral("3471112223"), QStringLiteral("Ciao"));
    TRichiamiForm& f = apri();
    TPaginaInvioRichiami& p = pagina(f);
    inviaTutti(f);
    // The gateway took the request and never answered: the patient may have the message.
    ASSERT_EQ(gateway.Richieste.size(), 1);
    EXPECT_EQ(stato(900131), QStringLiteral("INVIO IN CORSO"));
    EXPECT_TRUE(riepilogo(p).contains(
        QStringLiteral("> Richiamo di ZETA ANNA per il 15/06/2030: nessuna risposta dal gateway "
                       "entro 2 secondi: verificare se l'SMS è stato inviato")))
        << riepilogo(p).join('\n').toStdString();
    EXPECT_EQ(valore("SELECT ESITO FROM LOGSMSINVIATI WHERE ID=(SELECT MAX(ID) FROM "
                     "LOGSMSINVIATI)"),
              QStringLiteral("nessuna risposta dal gateway entro 2 secondi: verificare se "
                             "l\u00B4SMS è stato inviato"));

    // The preview still shows it, but nothing selects or sends it by itself.
    gateway.Muto = false;
    ASSERT_EQ(righe(p), 1);
    prompts->clear();
    f.FrameRichiamiInvia1->ButtonSelTutto->click();
    EXPECT_TRUE(p.Selezione().isEmpty());
    EXPECT_EQ(avvisi().value(0), QStringLiteral("Nessnu richiamo selezionabile"));
    f.FrameRichiamiInvia1->ButtonInviaSMS->click();
    EXPECT_EQ(gateway.Richieste.size(), 1);
    // Nor does a click the user cancels, nor another operator's send.
    prompts->pushAnswer(ui::Answer::Cancel);
    p.SelezionaCorrente();
    EXPECT_TRUE(p.Selezione().isEmpty());
    EXPECT_FALSE(recalls::TDatiInvio(*f.Contesto()).Prendi(QStringLiteral("900131"))->Presa());
    EXPECT_EQ(stato(900131), QStringLiteral("INVIO IN CORSO"));

    // The user chooses to send it again.
    prompts->pushAnswer(ui::Answer::No);
    p.SelezionaCorrente();
    EXPECT_EQ(p.Selezione(), QStringList{QStringLiteral("900131")});
    EXPECT_EQ(stato(900131), QStringLiteral("DA SEGNALARE"));
    prompts->pushAnswer(ui::Answer::Yes);
    f.FrameRichiamiInvia1->ButtonInviaSMS->click();
    EXPECT_EQ(gateway.Richieste.size(), 2);
    EXPECT_EQ(stato(900131), QStringLiteral("SEGNALATO"));

    // Or knows from the gateway that it arrived: marked sent, nothing posted.
    esegui(QStringLiteral("UPDATE RICHIAMI SET STATUS='INVIO IN CORSO', DATAINVIO=NULL WHERE "
                          "ID=900131;"));
    f.FrameRichiamiInvia1->ButtonMostra->click();
    prompts->pushAnswer(ui::Answer::Yes);
    p.SelezionaCorrente();
    EXPECT_TRUE(p.Selezione().isEmpty());
    EXPECT_EQ(valore("SELECT STATUS || '|' || CASE WHEN DATAINVIO=CURRENT_DATE THEN 'oggi' "
                     "ELSE 'no' END FROM RICHIAMI WHERE ID=900131"),
              QStringLiteral("SEGNALATO|oggi"));
    EXPECT_EQ(gateway.Richieste.size(), 2);
}

TEST_F(InvioRichiami, ASentRecallWhoseStateCannotBeWrittenIsNeverPutBackToBeSentAgain)
{
    gatewayPronto();
    richiamo(900141, "ZC1", "ZETA ANNA", QStringLiteral("3471112223"), QStringLiteral("Ciao"));
    archivio->executeImmediate(QStringLiteral("CREATE EXCEPTION RICHIAMO_FERMO 'fermo'"));
    archivio->executeImmediate(
        QStringLiteral("CREATE TRIGGER RICHIAMO_NON_SEGNALATO FOR RICHIAMI BEFORE UPDATE AS "
                       "BEGIN IF (NEW.STATUS = 'SEGNALATO') THEN EXCEPTION RICHIAMO_FERMO; END"));
    TRichiamiForm& f = apri();
    TPaginaInvioRichiami& p = pagina(f);
    inviaTutti(f);
    EXPECT_EQ(gateway.Richieste.size(), 1);
    EXPECT_TRUE(riepilogo(p).join('\n').contains(
        QStringLiteral("Errore interno durante l'aggiornamento del richiamo ID 900141:")));
    EXPECT_EQ(stato(900141), QStringLiteral("INVIO IN CORSO"));
}

TEST_F(InvioRichiami, ARedirectOrAGatewayThatIsDownIsAFailedSendThatSaysSo)
{
    gatewayPronto();
    test::GatewayDiProva altro;
    gateway.Stato = 307;
    gateway.Risposta.clear();
    gateway.Intestazioni = "Location: " + altro.Indirizzo().toUtf8() + "/rest/api/sms/send\r\n";
    richiamo(900111, "ZC1", "ZETA ANNA", QStringLiteral("3471112223"), QStringLiteral("Ciao"));
    TRichiamiForm& f = apri();
    TPaginaInvioRichiami& p = pagina(f);
    inviaTutti(f);
    EXPECT_TRUE(altro.Richieste.isEmpty());
    QStringList r = riepilogo(p);
    EXPECT_TRUE(r.contains(QStringLiteral("> Richiamo di ZETA ANNA per il 15/06/2030: invio "
                                          "fallito (\"HTTP 307 (reindirizzamento non "
                                          "seguito)\")")))
        << r.join('\n').toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral("- Invii falliti: 1")));
    EXPECT_EQ(stato(900111), QStringLiteral("DA SEGNALARE"));
    EXPECT_EQ(valore("SELECT ESITO FROM LOGSMSINVIATI WHERE ID=(SELECT MAX(ID) FROM "
                     "LOGSMSINVIATI)"),
              QStringLiteral("HTTP 307"));

    // Nobody at the gateway's address: the request never left.
    impostazione("IndirizzoGatewaySMS", QStringLiteral("http://127.0.0.1:1"));
    TRichiamiForm& g = apri();
    TPaginaInvioRichiami& q = pagina(g);
    inviaTutti(g);
    r = riepilogo(q);
    EXPECT_TRUE(r.contains(QStringLiteral("> Richiamo di ZETA ANNA per il 15/06/2030: invio "
                                          "fallito (\"impossibile raggiungere il gateway "
                                          "SMS\")")))
        << r.join('\n').toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral("- Invii falliti: 1")));
    EXPECT_EQ(stato(900111), QStringLiteral("DA SEGNALARE"));
}

// A gateway that answered "200" and then sent a body too long, without end, or too slowly
// took the request: the recall stays under way, the summary says what happened, the log keeps
// the answer's start, the window paints meanwhile, and the next send does not post it again.
TEST_F(InvioRichiami, AnAnswerCutOrTooSlowAfterItsStatusLeavesTheRecallUnderWay)
{
    gatewayPronto();
    richiamo(900121, "ZC1", "ZETA ANNA", QStringLiteral("3471112223"), QStringLiteral("Ciao"));
    struct Caso
    {
        const char* nome;
        bool senzaFine, lento;
        const char* perche;
    };
    const Caso casi[] = {
        {"enorme", false, false, "risposta del gateway oltre 64 kB, non letta"},
        {"senza fine", true, false, "risposta del gateway oltre 64 kB, non letta"},
        {"corpo lento", false, true, "risposta del gateway non completata entro 2 secondi"},
    };
    gateway.Risposta = R"({"id":")" + QByteArray(5 * 1024 * 1024, 'x') + R"("})";
    gateway.Grezza = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                     "40\r\n\r\n{\"id\":\"xxx";
    gateway.GrezzaAperta = true;
    TRichiamiForm& f = apri();
    TPaginaInvioRichiami& p = pagina(f);
    for (const Caso& c : casi) {
        esegui(QStringLiteral("UPDATE RICHIAMI SET STATUS='DA SEGNALARE' WHERE ID=900121;"));
        f.FrameRichiamiInvia1->ButtonMostra->click();
        gateway.SenzaFine = c.senzaFine;
        gateway.RispostaGrezza = c.lento;
        const int prima = gateway.Richieste.size();
        int battiti = 0;
        QTimer orologio;
        QObject::connect(&orologio, &QTimer::timeout, [&] { ++battiti; });
        orologio.start(10);
        inviaTutti(f);
        orologio.stop();
        EXPECT_GT(battiti, 0) << c.nome;
        EXPECT_EQ(gateway.Richieste.size(), prima + 1) << c.nome;
        EXPECT_TRUE(riepilogo(p).contains(
            QStringLiteral("> Richiamo di ZETA ANNA per il 15/06/2030: Esito invio non "
                           "riconosciuto (") +
            QString::fromUtf8(c.perche) +
            QStringLiteral("): verificare se l'SMS è stato inviato")))
            << c.nome << "\n"
            << riepilogo(p).join('\n').toStdString();
        const QString esito = valore("SELECT ESITO FROM LOGSMSINVIATI WHERE ID=(SELECT MAX(ID) "
                                     "FROM LOGSMSINVIATI)");
        EXPECT_LE(esito.size(), recalls::kPrefissoLog + 30) << c.nome;
        EXPECT_TRUE(esito.startsWith(QStringLiteral("{\"id\":\"xxx"))) << c.nome;
        EXPECT_EQ(stato(900121), QStringLiteral("INVIO IN CORSO")) << c.nome;
        // The next send finds nothing to post.
        prompts->clear();
        f.FrameRichiamiInvia1->ButtonSelTutto->click();
        EXPECT_EQ(avvisi().value(0), QStringLiteral("Nessnu richiamo selezionabile")) << c.nome;
        f.FrameRichiamiInvia1->ButtonInviaSMS->click();
        EXPECT_EQ(gateway.Richieste.size(), prima + 1) << c.nome;
    }
    // The endless answer was not read past its bound.
    EXPECT_LT(gateway.ScrittiSenzaFine, 64 * 1024 * 1024);
}

// The half of the next test that is killed: run by it in a process of its own, with the
// gateway's address in VELMO_PROVA_GATEWAY. Not a case of its own (disabled): alone it would
// only wait for a kill that never comes.
TEST_F(InvioRichiami, DISABLED_InvioDaInterrompere)
{
    const QByteArray indirizzo = qgetenv("VELMO_PROVA_GATEWAY");
    if (indirizzo.isEmpty())
        GTEST_SKIP() << "run by TheRecordsOfASendKilledHalfwayStay";
    gatewayPronto();
    impostazione("IndirizzoGatewaySMS", QString::fromUtf8(indirizzo));
    impostazione("AttesaGatewaySMS", QStringLiteral("60"));
    richiamo(900101, "ZC1", "ZETA ANNA", QStringLiteral("3471112223"), QStringLiteral("Ciao"));
    richiamo(900102, "ZC2", "ZETA BRUNO", QStringLiteral("3471112224"), QStringLiteral("Ciao"));
    richiamo(900103, "ZC3", "ZETA CARLA", QStringLiteral("3471112225"), QStringLiteral("Ciao"));
    TRichiamiForm& f = apri();
    pagina(f);
    f.FrameRichiamiInvia1->ButtonSelTutto->click();
    archivio.reset();
    std::printf("ARCHIVIO=%s\nBASE=%s\n", qPrintable(ditta.archivio),
                qPrintable(ditta.base.path()));
    std::fflush(stdout);
    prompts->pushAnswer(ui::Answer::Yes);
    f.FrameRichiamiInvia1->ButtonInviaSMS->click();
}

TEST(InvioInterrotto, TheRecordsOfASendKilledHalfwayStay)
{
    test::GatewayDiProva gateway;
    gateway.MutoDalla = 3; // the third SMS never gets its answer: the program is killed then
    QProcess figlio;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMO_PROVA_GATEWAY"), gateway.Indirizzo());
    figlio.setProcessEnvironment(env);
    figlio.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=InvioRichiami.DISABLED_InvioDaInterrompere"),
                  QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(figlio.waitForStarted());
    const bool arrivate = QTest::qWaitFor([&] { return gateway.Richieste.size() == 3; }, 120000);
    figlio.kill();
    figlio.waitForFinished();
    const QString uscita = QString::fromUtf8(figlio.readAllStandardOutput());
    ASSERT_TRUE(arrivate) << uscita.toStdString();
    const QRegularExpressionMatch a =
        QRegularExpression(QStringLiteral("ARCHIVIO=(.*)\n")).match(uscita);
    const QRegularExpressionMatch b =
        QRegularExpression(QStringLiteral("BASE=(.*)\n")).match(uscita);
    ASSERT_TRUE(a.hasMatch() && b.hasMatch()) << uscita.toStdString();
    {
        std::unique_ptr<db::Database> archivio = test::attachArchive(a.captured(1));
        EXPECT_EQ(test::scalar(*archivio,
                               "SELECT LIST(STATUS, '|') FROM (SELECT STATUS FROM "
                               "RICHIAMI WHERE ID IN (900101,900102,900103) ORDER BY ID)"),
                  QStringLiteral("SEGNALATO|SEGNALATO|INVIO IN CORSO"));
        EXPECT_EQ(test::scalar(*archivio,
                               "SELECT LIST(DESTINATARIO, '|') FROM (SELECT DESTINATARIO "
                               "FROM LOGSMSINVIATI WHERE PROCEDURA='SMSMULTI' AND "
                               "DESTINATARIO<>'320 1112223' ORDER BY ID)"),
                  QStringLiteral("3471112223|3471112224"));
    }
    QDir(b.captured(1)).removeRecursively();
}

class InvioFile : public InvioRichiami
{
protected:
    void ftpPronto(test::FtpDiProva& ftp)
    {
        impostazione("TipoInvioSMS", QString());
        impostazione("DirectoryEsportazioneSMS", locale.path(), true);
        impostazione("MittenteSMS", QStringLiteral("Studio & Zeta"));
        impostazione("OggettoSMS", QStringLiteral("Richiamo"));
        impostazione("PrefissoSMS", QStringLiteral("+39"));
        impostazione("UserFTP", QLatin1String(test::FtpDiProva::kUtente));
        impostazione("PwdFTP", QLatin1String(test::FtpDiProva::kPassword));
        impostazione("HostFTP", ftp.Host());
        impostazione("PassivoFTP", QStringLiteral("1"));
        impostazione("DestinazFileSMS", QStringLiteral("entrata"), true);
        impostazione("AcqFileSMS", gateway.Indirizzo().mid(7) + QStringLiteral("/acquisisci.php"),
                     true);
        QDir(ftp.Cartella()).mkdir(QStringLiteral("entrata"));
    }
    QTemporaryDir locale;
};

TEST_F(InvioFile, TheBatchFileIsEscapedUploadedAndAcquiredBeforeTheRecallsAreMarked)
{
    test::FtpDiProva ftp;
    if (!ftp.Pronto())
        GTEST_SKIP() << "python3 with pyftpdlib (python3-pyftpdlib) is not installed";
    ftpPronto(ftp);
    richiamo(900061, "ZC1", "ZETA ANNA", QStringLiteral("3471112223"),
             QStringLiteral("Sconto < 10% & più"));
    richiamo(900062, "ZC2", "ZETA BRUNO", QStringLiteral("3471112224"), QStringLiteral("Ciao"));
    TRichiamiForm& f = apri();
    TPaginaInvioRichiami& p = pagina(f);
    inviaTutti(f);

    QFile caricato(ftp.Cartella() + QStringLiteral("/entrata/lista.xml"));
    ASSERT_TRUE(caricato.open(QIODevice::ReadOnly)) << avvisi().join('\n').toStdString();
    const QByteArray x = caricato.readAll();
    EXPECT_TRUE(x.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<lista>\r\n"));
    EXPECT_TRUE(x.contains("<testo>Sconto &lt; 10% &amp; pi\xF9</testo>")) << x.toStdString();
    EXPECT_TRUE(x.contains("from=\"Studio &amp; Zeta\""));
    EXPECT_EQ(x.count("<messaggio "), 2);
    ASSERT_EQ(gateway.Richieste.size(), 1);
    EXPECT_EQ(gateway.Richieste[0].metodo, "GET");
    EXPECT_EQ(gateway.Richieste[0].percorso, "/acquisisci.php");
    EXPECT_EQ(stati("900061,900062"), QStringLiteral("SEGNALATO|SEGNALATO"));
    EXPECT_TRUE(avvisi().contains(QStringLiteral("Inivio effettuato")));
    const QString stato = p.MemoStato->toPlainText();
    EXPECT_TRUE(stato.contains(QStringLiteral("PASS ********")));
    EXPECT_FALSE(stato.contains(QLatin1String(test::FtpDiProva::kPassword)));
    EXPECT_TRUE(stato.contains(QStringLiteral("Trasferimento lista.xml effettuato")));
}

// The window closed from its frame while the acquisition request waits (queued as the window
// system queues it): refused at once with its word, once; the batch ends as it would have, the
// file uploaded and acquired once, the recalls marked, and the window stays with its lines.
TEST_F(InvioFile, ACloseFromTheFrameDuringTheBatchIsRefusedWithItsWordAndNotLost)
{
    test::FtpDiProva ftp;
    if (!ftp.Pronto())
        GTEST_SKIP() << "python3 with pyftpdlib (python3-pyftpdlib) is not installed";
    ftpPronto(ftp);
    richiamo(900081, "ZC1", "ZETA ANNA", QStringLiteral("3471112223"), QStringLiteral("Ciao"));
    richiamo(900082, "ZC2", "ZETA BRUNO", QStringLiteral("3471112224"), QStringLiteral("Ciao"));
    TRichiamiForm& f = apri();
    TPaginaInvioRichiami& p = pagina(f);
    BoxVeri box;
    gateway.AllaRichiesta = [&](const test::GatewayDiProva::Richiesta&) {
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            f.windowHandle());
    };
    f.FrameRichiamiInvia1->ButtonSelTutto->click();
    box.pilota.accodaRisposta(QMessageBox::Yes);
    f.FrameRichiamiInvia1->ButtonInviaSMS->click();
    QWindowSystemInterface::flushWindowSystemEvents();

    EXPECT_EQ(box.pilota.testi(),
              (QStringList{QStringLiteral("Confermare invio SMS?"),
                           QStringLiteral("Attendere la fine dell'invio dei richiami prima di "
                                          "chiudere la finestra"),
                           QStringLiteral("Inivio effettuato")}));
    EXPECT_TRUE(f.isVisible()) << "the close asked during the batch closed the window after it";
    EXPECT_EQ(gateway.Richieste.size(), 1);
    EXPECT_EQ(stati("900081,900082"), QStringLiteral("SEGNALATO|SEGNALATO"));
    EXPECT_TRUE(riepilogo(p).contains(QStringLiteral(
        "> Richiamo di ZETA BRUNO per il 15/06/2030: inviato nel file dei richiami")))
        << riepilogo(p).join('\n').toStdString();
    EXPECT_TRUE(
        p.MemoStato->toPlainText().contains(QStringLiteral("Trasferimento lista.xml effettuato")));
}

// The file carries each mobile as it was judged, without the country its prefix puts before
// it; a number of another country cannot be written under that prefix and stays out, with a
// refused one, its recall still to be sent.
TEST_F(InvioFile, EachContactIsTheMobileItWasJudgedToBe)
{
    test::FtpDiProva ftp;
    if (!ftp.Pronto())
        GTEST_SKIP() << "python3 with pyftpdlib (python3-pyftpdlib) is not installed";
    ftpPronto(ftp);
    const int primo = 900301;
    TPaginaInvioRichiami& p = inviaUnoPerScrittura(primo);

    QFile caricato(ftp.Cartella() + QStringLiteral("/entrata/lista.xml"));
    ASSERT_TRUE(caricato.open(QIODevice::ReadOnly)) << avvisi().join('\n').toStdString();
    // Each message named by its text, the number as written.
    QMap<QByteArray, QByteArray> contatti;
    const QRegularExpression messaggio(
        QStringLiteral("<testo>(.*)</testo>\r\n<contatti prefisso=\"\\+39\" suffisso=\"\">\r\n"
                       "<contatto nome=\"ZETA ANNA\">(.*)</contatto>"));
    const QString x = QString::fromLatin1(caricato.readAll());
    for (auto m = messaggio.globalMatch(x); m.hasNext();) {
        const QRegularExpressionMatch t = m.next();
        contatti.insert(t.captured(1).toLatin1(), t.captured(2).toLatin1());
    }
    EXPECT_EQ(contatti.size(), x.count(QStringLiteral("<messaggio ")));
    int id = primo;
    for (const test::ScritturaNumero& n : test::kScrittureNumero) {
        const bool scritto = *n.contatto != '\0';
        EXPECT_EQ(contatti.value(n.scritto), QByteArray(n.contatto)) << n.scritto;
        EXPECT_EQ(stato(id++),
                  scritto ? QStringLiteral("SEGNALATO") : QStringLiteral("DA SEGNALARE"))
            << n.scritto;
    }
    EXPECT_TRUE(riepilogo(p).contains(
        QStringLiteral("> Richiamo di ZETA ANNA per il 15/06/2030: il numero \"(0041) 79 123 45 "
                       "67\" è di un altro paese: il file dei richiami porta solo cellulari "
                       "italiani, non inviato")))
        << riepilogo(p).join('\n').toStdString();
}

TEST_F(InvioFile, AnFtpFailureAfterTheConnectionMarksNothingAndSaysSo)
{
    test::FtpDiProva ftp(false);
    if (!ftp.Pronto())
        GTEST_SKIP() << "python3 with pyftpdlib (python3-pyftpdlib) is not installed";
    ftpPronto(ftp);
    impostazione("PassivoFTP", QString()); // the data connection made by the server
    richiamo(900071, "ZC1", "ZETA ANNA", QStringLiteral("3471112223"), QStringLiteral("Ciao"));
    TRichiamiForm& f = apri();
    pagina(f);
    inviaTutti(f);
    EXPECT_EQ(stato(900071), QStringLiteral("DA SEGNALARE"));
    EXPECT_TRUE(gateway.Richieste.isEmpty());
    ASSERT_FALSE(avvisi().isEmpty());
    // The server's and the library's words stay out of the box.
    EXPECT_EQ(avvisi().last(),
              QStringLiteral("Errore durante il trasferimento del file dei richiami: il file non "
                             "è stato caricato sul server FTP.\n\nI richiami non sono stati "
                             "segnalati."));
    EXPECT_FALSE(avvisi().contains(QStringLiteral("Inivio effettuato")));

    // The upload goes, the acquisition page is not there: still nothing marked.
    test::FtpDiProva scrivibile;
    ftpPronto(scrivibile);
    gateway.Stato = 404;
    TRichiamiForm& g = apri();
    pagina(g);
    inviaTutti(g);
    EXPECT_EQ(stato(900071), QStringLiteral("DA SEGNALARE"));
    EXPECT_EQ(avvisi().last(),
              QStringLiteral("Errore durante la richiesta di acquisizione del file dei richiami: "
                             "il server ha risposto con l'errore HTTP 404.\n\nI richiami non "
                             "sono stati segnalati."));

    // The acquisition page sends elsewhere: the request is not carried there, nothing marked.
    test::GatewayDiProva altro;
    gateway.Stato = 302;
    gateway.Intestazioni = "Location: " + altro.Indirizzo().toUtf8() + "/acquisisci.php\r\n";
    TRichiamiForm& h = apri();
    pagina(h);
    inviaTutti(h);
    EXPECT_TRUE(altro.Richieste.isEmpty());
    EXPECT_EQ(stato(900071), QStringLiteral("DA SEGNALARE"));
    EXPECT_TRUE(avvisi().last().contains(QStringLiteral("reindirizzamento (HTTP 302)")))
        << avvisi().join('\n').toStdString();
}

// The file uploaded and the acquisition request taken by the server, whose answer then does
// not come whole: the server may have taken the recalls in, so they stay under way, the box
// says what to check, and the next send neither uploads nor acquires them again.
TEST_F(InvioFile, AnAcquisitionRequestTheServerTookKeepsTheRecallsUnderWay)
{
    test::FtpDiProva ftp;
    if (!ftp.Pronto())
        GTEST_SKIP() << "python3 with pyftpdlib (python3-pyftpdlib) is not installed";
    ftpPronto(ftp);
    richiamo(900151, "ZC1", "ZETA ANNA", QStringLiteral("3471112223"), QStringLiteral("Ciao"));
    richiamo(900152, "ZC2", "ZETA BRUNO", QStringLiteral("3471112224"), QStringLiteral("Ciao"));
    struct Caso
    {
        const char* nome;
        QByteArray grezza;
        const char* motivo;
    };
    const Caso casi[] = {
        {"chiusa senza risposta", "", "il server ha chiuso la connessione prima di rispondere"},
        {"non http", "ciao\r\n\r\n", "la risposta del server non è leggibile"},
        // A 2xx status the server sent before cutting its answer short: it took the request.
        {"200 interrotta", "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\nOK",
         "il server ha interrotto la risposta prima della fine"},
    };
    gateway.RispostaGrezza = true;
    const QString caricato = ftp.Cartella() + QStringLiteral("/entrata/lista.xml");
    for (const Caso& c : casi) {
        esegui(QStringLiteral("UPDATE RICHIAMI SET STATUS='DA SEGNALARE' WHERE ID IN "
                              "(900151, 900152);"));
        gateway.Grezza = c.grezza;
        gateway.Richieste.clear();
        TRichiamiForm& f = apri();
        TPaginaInvioRichiami& p = pagina(f);
        f.FrameRichiamiInvia1->ButtonSelTutto->click();
        prompts->clear();
        prompts->pushAnswer(ui::Answer::Yes);
        f.FrameRichiamiInvia1->ButtonInviaSMS->click();
        ASSERT_TRUE(QFile::exists(caricato)) << c.nome;
        EXPECT_EQ(gateway.Richieste.size(), 1) << c.nome;
        EXPECT_EQ(stati("900151,900152"), QStringLiteral("INVIO IN CORSO|INVIO IN CORSO"))
            << c.nome;
        ASSERT_FALSE(avvisi().isEmpty()) << c.nome;
        EXPECT_EQ(avvisi().last(),
                  QStringLiteral("Errore durante la richiesta di acquisizione del file dei "
                                 "richiami: ") +
                      QString::fromUtf8(c.motivo) +
                      QStringLiteral(".\n\nIl server potrebbe aver acquisito il file: i richiami "
                                     "restano \"INVIO IN CORSO\". Verificare se il fornitore ha "
                                     "ricevuto il file dei richiami, poi indicarlo con un doppio "
                                     "click su ciascun richiamo nell'anteprima."))
            << c.nome;
        EXPECT_FALSE(avvisi().contains(QStringLiteral("Inivio effettuato"))) << c.nome;
        // The preview shows them under way; nothing selects or sends them by itself.
        EXPECT_EQ(righe(p), 2) << c.nome;
        QFile::remove(caricato);
        prompts->clear();
        f.FrameRichiamiInvia1->ButtonSelTutto->click();
        EXPECT_EQ(avvisi().value(0), QStringLiteral("Nessnu richiamo selezionabile")) << c.nome;
        f.FrameRichiamiInvia1->ButtonInviaSMS->click();
        EXPECT_FALSE(QFile::exists(caricato)) << c.nome;
        EXPECT_EQ(gateway.Richieste.size(), 1) << c.nome;
    }
}

TEST_F(InvioFile, TwoThousandSelectedRecallsGoInOneFile)
{
    test::FtpDiProva ftp;
    if (!ftp.Pronto())
        GTEST_SKIP() << "python3 with pyftpdlib (python3-pyftpdlib) is not installed";
    ftpPronto(ftp);
    {
        db::Transaction t(*archivio, db::TransactionOptions::main());
        t.start();
        db::Query q(*archivio, t);
        q.setSql(QStringLiteral(
            "INSERT INTO RICHIAMI (ID, DATACREAZIONE, DATARICHIAMO, TIPOINVIO, CODICECLIENTE, "
            "NOMECLIENTE, STATUS, TESTOSUGGERITO, NUMCELL) VALUES (:ID, CURRENT_DATE, "
            "'2030-06-15', 'SMS', 'ZC1', 'ZETA ANNA', 'DA SEGNALARE', 'Ciao', '3471112223')"));
        for (int i = 0; i < 2000; ++i) {
            q.setValue(QStringLiteral("ID"), 910000 + i);
            q.execute();
        }
        t.commit();
    }
    TRichiamiForm& f = apri();
    TPaginaInvioRichiami& p = pagina(f);
    f.FrameRichiamiInvia1->ButtonSelTutto->click();
    ASSERT_EQ(p.Selezione().size(), 2000);
    prompts->pushAnswer(ui::Answer::Yes);
    f.FrameRichiamiInvia1->ButtonInviaSMS->click();
    EXPECT_EQ(valore("SELECT COUNT(*) FROM RICHIAMI WHERE ID >= 910000 AND STATUS='SEGNALATO'"),
              QStringLiteral("2000"))
        << avvisi().join('\n').toStdString();
    QFile caricato(ftp.Cartella() + QStringLiteral("/entrata/lista.xml"));
    ASSERT_TRUE(caricato.open(QIODevice::ReadOnly));
    EXPECT_EQ(caricato.readAll().count("<messaggio "), 2000);

    // The checks before a send read the whole selection too.
    recalls::TDatiInvio dati(*f.Contesto());
    QStringList ids;
    for (int i = 0; i < 2000; ++i)
        ids << QString::number(910000 + i);
    esegui(QStringLiteral("UPDATE RICHIAMI SET NUMCELL=NULL WHERE ID=911999;"));
    EXPECT_EQ(dati.ContaSenza(ids, recalls::TMancanza::Cellulare), 1);
}

// The batch file and the downloaded contacts on a disk that cannot take them whole: the
// previous file stays as it was and the failure is told, never a file cut short.
TEST(FileDellInvio, ABatchFileOrContactsTheDiskCannotTakeLeaveThePreviousFile)
{
    QTemporaryDir dir;
    const QByteArray prima = "<lista>di prima</lista>\r\n";
    auto scriviPrima = [&](const QString& nome) {
        QFile f(dir.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(prima);
    };
    auto contenuto = [&](const QString& nome) {
        QFile f(dir.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    const QByteArray grande(20000, 'x');

    scriviPrima(QStringLiteral("lista.xml"));
    QString errore;
    {
        const test::DiscoPieno disco(4096);
        try {
            recalls::ScriviListaXml(dir.filePath(QStringLiteral("lista.xml")), grande);
        } catch (const core::ErroreUtente& e) {
            errore = e.messaggio();
        }
    }
    EXPECT_TRUE(errore.startsWith(QStringLiteral("Impossibile scrivere il file \"")))
        << errore.toStdString();
    EXPECT_TRUE(contenuto(QStringLiteral("lista.xml")) == prima)
        << contenuto(QStringLiteral("lista.xml")).size() << " bytes";

    test::GatewayDiProva web;
    web.Risposta = grande;
    scriviPrima(QStringLiteral("contatti.txt"));
    recalls::TNimWebForm nim;
    nim.Imposta({}, {}, web.Indirizzo().mid(7), {}, true);
    bool scaricato = true;
    {
        const test::DiscoPieno disco(4096);
        scaricato = nim.ScaricaPhp(dir.filePath(QStringLiteral("contatti.txt")),
                                   QStringLiteral("/contatti.php"), nullptr);
    }
    EXPECT_FALSE(scaricato);
    EXPECT_EQ(web.Richieste.size(), 1);
    EXPECT_TRUE(contenuto(QStringLiteral("contatti.txt")) == prima)
        << contenuto(QStringLiteral("contatti.txt")).size() << " bytes";
    // With room on the disk the download is written whole.
    EXPECT_TRUE(nim.ScaricaPhp(dir.filePath(QStringLiteral("contatti.txt")),
                               QStringLiteral("/contatti.php"), nullptr));
    EXPECT_TRUE(contenuto(QStringLiteral("contatti.txt")) == grande);
}

class InvioEmail : public InvioRichiami
{
protected:
    void smtpPronto()
    {
        impostazione("Smtp", QStringLiteral("127.0.0.1"));
        impostazione("PortaSmtp", QString::number(smtp.Porta()));
        impostazione("NomeAccount", QStringLiteral("studio"));
        impostazione("Password", QStringLiteral("segreta-smtp"));
        impostazione("DescrAccount", QStringLiteral("Studio Zeta"));
        impostazione("Indirizzo", QStringLiteral("studio@example.it"));
        impostazione("OggettoDefault", QStringLiteral("Il suo richiamo"));
    }
    test::SmtpDiProva smtp;
};

TEST_F(InvioEmail, EachMessageIsCommittedAtOnceAndTheFirstFailureStops)
{
    smtpPronto();
    smtp.RifiutaMessaggio = 2;
    richiamo(900081, "ZC1", "ZETA ANNA", QStringLiteral("3471112223"),
             QStringLiteral("Gentile Anna, l´igiene"), "2030-06-15",
             QStringLiteral("anna@example.it, anna2@example.it"));
    richiamo(900082, "ZC2", "ZETA BRUNO", {}, QStringLiteral("Ciao"), "2030-06-16",
             QStringLiteral("bruno@example.it"));
    richiamo(900083, "ZC3", "ZETA CARLA", {}, QStringLiteral("Ciao"), "2030-06-17",
             QStringLiteral("carla@example.it"));
    TRichiamiForm& f = apri();
    pagina(f);
    f.FrameRichiamiInvia1->ButtonSelTutto->click();
    prompts->pushAnswer(ui::Answer::Yes);
    f.FrameRichiamiInvia1->ButtonInviaEMail->click();

    ASSERT_EQ(smtp.Messaggi.size(), 1)
        << smtp.Comandi.join('|').toStdString() << avvisi().join('\n').toStdString();
    const test::SmtpDiProva::Messaggio& m = smtp.Messaggi[0];
    EXPECT_EQ(m.da, "<studio@example.it>");
    EXPECT_EQ(m.a, (QList<QByteArray>{"<anna@example.it>", "<anna2@example.it>"}));
    EXPECT_TRUE(m.dati.contains("Subject: Il suo richiamo\r\n"));
    EXPECT_TRUE(m.dati.contains("From: Studio Zeta <studio@example.it>\r\n"));
    const QByteArray corpo = m.dati.mid(m.dati.indexOf("\r\n\r\n") + 4);
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(corpo)),
              QStringLiteral("Gentile Anna, l'igiene"));
    EXPECT_EQ(smtp.Accessi.value(0), "studio:segreta-smtp");
    // The first stays sent for good, seen by any other connection; the rest still to send.
    EXPECT_EQ(stati("900081,900082,900083"),
              QStringLiteral("SEGNALATO|DA SEGNALARE|DA SEGNALARE"));
    EXPECT_TRUE(avvisi().contains(
        QStringLiteral("Attenzione: Errore durante l'invio dell'e-mail per il richiamo 900082")));
    EXPECT_FALSE(avvisi().contains(QStringLiteral("Inivio effettuato")));
}

// The server took the second message after DATA and hung up without its reply: that patient
// may have the e-mail, so the recall stays under way, the box says what to check, and the next
// send mails only the recall that surely did not go.
TEST_F(InvioEmail, AMessageTakenWithoutItsReplyKeepsItsRecallUnderWay)
{
    smtpPronto();
    smtp.TaceDopoMessaggio = 2;
    richiamo(900161, "ZC1", "ZETA ANNA", {}, QStringLiteral("Ciao"), "2030-06-15",
             QStringLiteral("anna@example.it"));
    richiamo(900162, "ZC2", "ZETA BRUNO", {}, QStringLiteral("Ciao"), "2030-06-16",
             QStringLiteral("bruno@example.it"));
    richiamo(900163, "ZC3", "ZETA CARLA", {}, QStringLiteral("Ciao"), "2030-06-17",
             QStringLiteral("carla@example.it"));
    TRichiamiForm& f = apri();
    TPaginaInvioRichiami& p = pagina(f);
    f.FrameRichiamiInvia1->ButtonSelTutto->click();
    prompts->pushAnswer(ui::Answer::Yes);
    f.FrameRichiamiInvia1->ButtonInviaEMail->click();
    EXPECT_EQ(stati("900161,900162,900163"),
              QStringLiteral("SEGNALATO|INVIO IN CORSO|DA SEGNALARE"))
        << avvisi().join('\n').toStdString();
    EXPECT_TRUE(avvisi().contains(QStringLiteral(
        "Attenzione: Errore durante l'invio dell'e-mail per il richiamo 900162: il server di "
        "posta ha ricevuto il messaggio ma non ne ha confermato l'invio.\n\nIl richiamo resta "
        "\"INVIO IN CORSO\". Verificare se il fornitore ha ricevuto l'e-mail, poi indicarlo con "
        "un doppio click sul richiamo nell'anteprima.")))
        << avvisi().join('\n').toStdString();

    // The next send: Carla only.
    f.FrameRichiamiInvia1->ButtonSelTutto->click();
    EXPECT_EQ(p.Selezione(), QStringList{QStringLiteral("900163")});
    prompts->pushAnswer(ui::Answer::Yes);
    f.FrameRichiamiInvia1->ButtonInviaEMail->click();
    QList<QByteArray> destinatari;
    for (const test::SmtpDiProva::Messaggio& m : smtp.Messaggi)
        destinatari << m.a;
    EXPECT_EQ(destinatari, (QList<QByteArray>{"<anna@example.it>", "<bruno@example.it>",
                                              "<carla@example.it>"}));
    EXPECT_EQ(stati("900161,900162,900163"), QStringLiteral("SEGNALATO|INVIO IN CORSO|SEGNALATO"));
}

// libcurl waits for the answer to the end of a message and to the goodbye without coming back
// to its caller: the sender's thread still goes on with its events meanwhile, so a server that
// answers from them (here the test's own) is answered at once instead of at the time-out.
TEST(TrasferimentoSmtp, TheSendersThreadKeepsItsEventsWhileAnAnswerIsAwaited)
{
    test::SmtpDiProva smtp(test::SmtpDiProva::Filo::DelTest);
    QStringList righe;
    {
        os::Transfer t(recalls::AttesaInvio);
        t.setCredentials(QStringLiteral("studio"), QStringLiteral("segreta"));
        t.setTimeouts(5, 20);
        t.setLog([&righe](const QString& r) { righe << r; });
        const QString url = QStringLiteral("smtp://127.0.0.1:%1").arg(smtp.Porta());
        for (const QString& a :
             {QStringLiteral("anna@example.it"), QStringLiteral("bruno@example.it")}) {
            const os::TransferResult r =
                t.smtpSend(url, QStringLiteral("studio@example.it"), {a},
                           os::plainTextMail(QStringLiteral("studio@example.it"), {a},
                                             QStringLiteral("Richiamo"), QStringLiteral("Ciao")));
            EXPECT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_FALSE(r.timedOut);
        }
    }
    ASSERT_EQ(smtp.Messaggi.size(), 2);
    EXPECT_EQ(smtp.Messaggi[1].a, QList<QByteArray>{"<bruno@example.it>"});
    EXPECT_TRUE(righe.contains(QStringLiteral("DATA")));
    // The kept connection said goodbye when the transfer ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return smtp.Comandi.contains("QUIT"); }));
}

TEST_F(InvioEmail, AServerThatCannotBeReachedOrAMissingAddressStopsBeforeSending)
{
    richiamo(900091, "ZC1", "ZETA ANNA", {}, QStringLiteral("Ciao"), "2030-06-15",
             QStringLiteral("anna@example.it"));
    // A port nobody listens on.
    QTcpServer chiuso;
    chiuso.listen(QHostAddress::LocalHost);
    const int porta = chiuso.serverPort();
    chiuso.close();
    impostazione("Smtp", QStringLiteral("127.0.0.1"));
    impostazione("PortaSmtp", QString::number(porta));
    TRichiamiForm& f = apri();
    pagina(f);
    f.FrameRichiamiInvia1->ButtonSelTutto->click();
    f.FrameRichiamiInvia1->ButtonInviaEMail->click();
    EXPECT_EQ(avvisi().value(0),
              QStringLiteral("Attenzione: Impossibile connettersi al server SMTP 127.0.0.1"));

    esegui(QStringLiteral("UPDATE RICHIAMI SET EMAIL=NULL WHERE ID=900091;"));
    prompts->clear();
    f.FrameRichiamiInvia1->ButtonInviaEMail->click();
    EXPECT_EQ(avvisi().value(0),
              QStringLiteral("Tra i richiami selezionati ce ne sono uno o più senza indirizzo "
                             "mail. Non sarà possibile inviare i richiami"));
    EXPECT_EQ(stato(900091), QStringLiteral("DA SEGNALARE"));
}

} // namespace
