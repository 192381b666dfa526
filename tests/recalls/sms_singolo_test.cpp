// The single-SMS window: the number shown as written, a landline refused before anything
// leaves and a mobile sent as it was read, the 160-character counter and typing limit, the checks
// of "&Invia" in their order, the send to a loopback gateway with its log row, and a second press
// while the gateway has not answered.

#include "core/text/stringhe.h"
#include "numeri_di_prova.h"
#include "recalls/sms/sms.h"
#include "recalls/sms/sms_singolo_form.h"
#include "richiami_di_prova.h"
#include "support/gateway_di_prova.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using recalls::TSMSSingoloForm;

class SMSSingolo : public test::Richiami
{
protected:
    TSMSSingoloForm& apri(const QString& numero, const QString& testo = {})
    {
        Operatore& o = operatore();
        finestra.reset(TSMSSingoloForm::CreaConTesto(nullptr, o.dm.get(), numero, testo));
        finestra->show();
        return *finestra;
    }
    void impostazione(const char* nome, const QString& valore)
    {
        esegui(QStringLiteral("DELETE FROM TABX WHERE NOME='%1';"
                              "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                              "(GEN_ID(CODICETABXCOUNTER, 1), '%1', '%2');")
                   .arg(QString::fromUtf8(nome), valore));
    }
    void gatewayPronto()
    {
        impostazione("AuthKeySMS", QStringLiteral("chiave"));
        impostazione("AuthSecretSMS", QStringLiteral("segreto"));
        impostazione("IndirizzoGatewaySMS", gateway.Indirizzo());
        impostazione("AttesaGatewaySMS", QStringLiteral("1"));
    }
    static void Digita(QWidget* w, int tasto, const QString& testo)
    {
        QKeyEvent e(QEvent::KeyPress, tasto, Qt::NoModifier, testo);
        QApplication::sendEvent(w, &e);
    }
    void TearDown() override
    {
        finestra.reset();
        Richiami::TearDown();
    }
    std::unique_ptr<TSMSSingoloForm> finestra;
    test::GatewayDiProva gateway;
};

TEST_F(SMSSingolo, TheCounterAndTheTypingLimit)
{
    TSMSSingoloForm& f = apri(QStringLiteral("333 1234567"));
    EXPECT_EQ(f.EditNumero->text(), QStringLiteral("333 1234567"));
    EXPECT_EQ(f.LabelContatore->text(), QStringLiteral("(160 car.)"));
    f.MemoTesto->setFocus();
    f.MemoTesto->setPlainText(QString(159, QLatin1Char('a')));
    f.MemoTesto->moveCursor(QTextCursor::End);
    Digita(f.MemoTesto, Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(f.MemoTesto->toPlainText().size(), 160);
    Digita(f.MemoTesto, Qt::Key_C, QStringLiteral("c"));
    EXPECT_EQ(f.MemoTesto->toPlainText().size(), 160);
    EXPECT_EQ(f.LabelContatore->text(), QStringLiteral("(0 car.)"));
    Digita(f.MemoTesto, Qt::Key_Backspace, QString(QChar(8)));
    EXPECT_EQ(f.LabelContatore->text(), QStringLiteral("(1 car.)"));
    // A line break counts two.
    f.MemoTesto->setPlainText(QStringLiteral("a\nb"));
    EXPECT_EQ(f.LabelContatore->text(), QStringLiteral("(156 car.)"));
    // A pasted text beyond the limit: the counter goes negative, typing is not blocked, and
    // the send refuses it.
    f.MemoTesto->setPlainText(QString(170, QLatin1Char('x')));
    EXPECT_EQ(f.LabelContatore->text(), QStringLiteral("(-10 car.)"));
    f.MemoTesto->moveCursor(QTextCursor::End);
    Digita(f.MemoTesto, Qt::Key_Y, QStringLiteral("y"));
    EXPECT_EQ(f.MemoTesto->toPlainText().size(), 171);
    f.ButtonInvia->click();
    EXPECT_EQ(avvisi(), QStringList{QStringLiteral("Il testo da inviare supera i 160 caratteri")});
}

// The number is judged as written, as the recalls judge theirs: the cleaning for the gateway
// drops a leading 0, and a landline would then go to whoever holds the mobile it looks like
// ("035 2345678" as 39352345678). A landline gets the warning and nothing reaches the gateway;
// a mobile, however written, goes to the number it was judged to be.
TEST_F(SMSSingolo, ALandlineGetsTheWarningAndAMobileGoesAsItWasRead)
{
    gatewayPronto();
    struct Caso
    {
        QString numero;
        QByteArray destinatario; // empty: refused
    };
    QList<Caso> casi = {
        {QStringLiteral("02 12345678"), {}},
        {QStringLiteral("02.1234.5678"), {}},
        {QStringLiteral("+39 02 12345678"), {}},
        {QStringLiteral("0039 02.12345678"), {}},
        {QStringLiteral("06 5551234"), {}},
        {QStringLiteral("06.555.1234"), {}},
        {QStringLiteral("+39 06 5551234"), {}},
        {QStringLiteral("+39.06.5551234"), {}},
        {QStringLiteral("0039 06 5551234"), {}},
        // A mobile written with a 0 before it cannot be told from an area code of 03.
        {QStringLiteral("0333 1234567"), {}},
        {QStringLiteral("333 1234567"), "393331234567"},
        {QStringLiteral("+39 347.111.2223"), "393471112223"},
        {QStringLiteral("0039 333 1234567"), "393331234567"},
    };
    // The area codes 030 to 039, each written another way.
    const char* const vesti[] = {"%1 2345678", "+39 %1 2345678", "0039 %1.234.5678", "%1.2345678"};
    for (int d = 0; d <= 9; ++d)
        casi.append({QString::fromLatin1(vesti[d % 4]).arg(QStringLiteral("03%1").arg(d)), {}});
    for (const test::ScritturaNumero& n : test::kScrittureNumero)
        casi.append({QString::fromUtf8(n.scritto), QByteArray(n.destinatario)});
    QStringList inviati;
    for (const Caso& c : casi) {
        const std::string nome = c.numero.toStdString();
        TSMSSingoloForm& f = apri(c.numero, QStringLiteral("Ciao"));
        EXPECT_EQ(f.EditNumero->text(), c.numero) << nome;
        const int prima = gateway.Richieste.size();
        prompts->clear();
        prompts->pushAnswer(ui::Answer::Yes);
        f.ButtonInvia->click();
        if (c.destinatario.isEmpty()) {
            EXPECT_EQ(avvisi(), QStringList{recalls::AvvisoNonCellulare(c.numero)}) << nome;
            EXPECT_EQ(gateway.Richieste.size(), prima) << nome;
        } else {
            EXPECT_EQ(avvisi().value(0), QStringLiteral("Inviare SMS?")) << nome;
            ASSERT_EQ(gateway.Richieste.size(), prima + 1) << nome;
            EXPECT_TRUE(gateway.Richieste.last().corpo.contains("to=" + c.destinatario + "&"))
                << nome << " " << gateway.Richieste.last().corpo.toStdString();
            inviati << c.numero;
        }
    }
    // Only the mobiles were logged, each as written.
    EXPECT_EQ(valore(QStringLiteral("SELECT LIST(DESTINATARIO, '|') FROM (SELECT DESTINATARIO "
                                    "FROM LOGSMSINVIATI WHERE PROCEDURA='SMSSINGOLO' AND "
                                    "TESTO='Ciao' ORDER BY ID)")),
              inviati.join(QLatin1Char('|')));

    // A landline typed over the number offered is refused alike.
    TSMSSingoloForm& f = apri(QStringLiteral("333 1234567"), QStringLiteral("Ciao"));
    f.EditNumero->clear();
    f.EditNumero->setFocus();
    QTest::keyClicks(f.EditNumero, QStringLiteral("035 2345678"));
    prompts->clear();
    prompts->pushAnswer(ui::Answer::Yes);
    f.ButtonInvia->click();
    EXPECT_EQ(avvisi(), QStringList{recalls::AvvisoNonCellulare(QStringLiteral("035 2345678"))});
    EXPECT_EQ(gateway.Richieste.size(), inviati.size());
}

TEST_F(SMSSingolo, TheChecksComeInTheirOrderBeforeAnythingIsSent)
{
    struct Caso
    {
        const char* nome;
        QString numero, testo, tipo;
        const char* avviso;
    };
    const Caso casi[] = {
        {"senza numero",
         {},
         QStringLiteral("Ciao"),
         QStringLiteral("HTTP"),
         "Inserire il numero del destinatario"},
        // The number is judged before the text and the send type.
        {"fisso",
         QStringLiteral("035 2345678"),
         {},
         QStringLiteral("FTP"),
         "Il numero \"035 2345678\" non è un numero di cellulare: specificare un cellulare per "
         "il richiamo via SMS (un numero che inizia con 0 è un telefono fisso: un cellulare si "
         "scrive senza lo 0 iniziale)"},
        {"senza testo",
         QStringLiteral("333 1234567"),
         {},
         QStringLiteral("HTTP"),
         "Inserire il testo da inviare"},
        // The send type is checked before the gateway's settings (the key is still missing).
        {"tipo ftp", QStringLiteral("333 1234567"), QStringLiteral("Ciao"), QStringLiteral("FTP"),
         "Attenzione: l'unico tipo invio consentito è \"tramite http diretto\" (vedi sezione "
         "di configurazione)"},
        {"senza chiave", QStringLiteral("333 1234567"), QStringLiteral("Ciao"),
         QStringLiteral("HTTP"), "Manca la configurazione di Auth Key"},
    };
    for (const Caso& c : casi) {
        impostazione("TipoInvioSMS", c.tipo);
        TSMSSingoloForm& f = apri(c.numero, c.testo);
        prompts->clear();
        f.ButtonInvia->click();
        EXPECT_EQ(avvisi(), QStringList{QString::fromUtf8(c.avviso)}) << c.nome;
    }
    EXPECT_TRUE(gateway.Richieste.isEmpty());
}

TEST_F(SMSSingolo, ARefusedSendIsShownAndLoggedWithTheGatewaysMessage)
{
    gatewayPronto();
    gateway.Risposta = R"({"errorMsg":"Credito esaurito"})";
    TSMSSingoloForm& f = apri(QStringLiteral("+39 333 1234567"), QStringLiteral("Un'altra volta"));
    prompts->pushAnswer(ui::Answer::Yes);
    f.ButtonInvia->click();
    ASSERT_EQ(gateway.Richieste.size(), 1);
    EXPECT_TRUE(gateway.Richieste[0].corpo.contains("to=393331234567&"));
    const QString frase = QStringLiteral("Invio fallito (\"Credito esaurito\")");
    EXPECT_EQ(avvisi(), (QStringList{QStringLiteral("Inviare SMS?"), frase}));
    EXPECT_EQ(valore(QStringLiteral("SELECT PROCEDURA || '|' || DESTINATARIO || '|' || TESTO || "
                                    "'|' || ESITO FROM LOGSMSINVIATI WHERE ID=(SELECT MAX(ID) "
                                    "FROM LOGSMSINVIATI)")),
              QStringLiteral("SMSSINGOLO|+39 333 1234567|Un\u00B4altra volta|") + frase);
    // The window stays open with its fields as they were.
    EXPECT_EQ(f.EditNumero->text(), QStringLiteral("+39 333 1234567"));
}

TEST_F(SMSSingolo, APressWhileTheGatewayIsSilentSendsNothingMore)
{
    gatewayPronto();
    gateway.Muto = true;
    TSMSSingoloForm& f = apri(QStringLiteral("3331234567"), QStringLiteral("Ciao"));
    prompts->pushAnswer(ui::Answer::Yes);
    prompts->pushAnswer(ui::Answer::Yes);
    bool disabilitato = false;
    QTimer::singleShot(300, &f, [&] {
        disabilitato = !f.ButtonInvia->isEnabled();
        f.ButtonInvia->click();
    });
    f.ButtonInvia->click();
    EXPECT_TRUE(disabilitato);
    EXPECT_EQ(gateway.Richieste.size(), 1);
    EXPECT_TRUE(f.ButtonInvia->isEnabled());
    const QString frase = QStringLiteral(
        "Nessuna risposta dal gateway entro 1 secondo: verificare se l'SMS è stato inviato");
    EXPECT_EQ(avvisi().value(1), frase);
    EXPECT_EQ(valore(QStringLiteral("SELECT COUNT(*) FROM LOGSMSINVIATI WHERE ESITO='%1'")
                         .arg(core::ConAccentoAcuto(frase))),
              QStringLiteral("1"));
}

TEST_F(SMSSingolo, AGatewayThatCannotBeReachedIsAFailedSendThatSaysSo)
{
    gatewayPronto();
    impostazione("IndirizzoGatewaySMS", QStringLiteral("http://127.0.0.1:1"));
    TSMSSingoloForm& f = apri(QStringLiteral("3331234567"), QStringLiteral("Ciao"));
    prompts->pushAnswer(ui::Answer::Yes);
    f.ButtonInvia->click();
    const QString frase =
        QStringLiteral("Invio fallito (\"impossibile raggiungere il gateway SMS\")");
    EXPECT_EQ(avvisi().value(1), frase);
    EXPECT_EQ(valore(QStringLiteral("SELECT ESITO FROM LOGSMSINVIATI WHERE ID=(SELECT MAX(ID) "
                                    "FROM LOGSMSINVIATI)")),
              frase);
}

} // namespace
