// The SMS operations: number cleaning, the texts from the templates, the settings read before a
// send, the judgement of the gateway's reply, and the send itself against a loopback gateway
// (the request, long replies, refusals, a gateway that never answers, the command log).

#include "core/datamodules/chiamata.h"
#include "core/errori/errore_utente.h"
#include "platform/db/script.h"
#include "platform/os/transfer.h"
#include "platform/ui/scripted_prompts.h"
#include "recalls/sms/sms.h"
#include "support/ditta.h"
#include "support/gateway_di_prova.h"

#include <QDir>
#include <QFile>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using namespace recalls;

// One number followed through both steps: as typed, after cleaning, and as the gateway receives
// it.
struct CasoNumero
{
    const char* scritto;
    // A leading + marks a number whose country code was recognised, whether it was typed as +, 00
    // or a bare 39. Without the +, the number counts as national.
    const char* pulito;
    const char* destinatario; // with the prefix 39
};

// The two functions form a chain, with the + as the signal between them. "0039 333-1234567" cleans
// to "+393331234567", so the recipient only loses the +. "3391234567" stays without a +, so 39
// goes in front and gives "393391234567".
TEST(NumeriSMS, CleaningKeepsTheDigitsAndNeverDoublesThePrefix)
{
    // The last four rows hold no usable digits: they clean to an empty string, and the recipient
    // is then the prefix alone. An empty number must therefore be caught before the recipient is
    // built, because a bare 39 raises no error here.
    const CasoNumero casi[] = {
        {"0333 1234567", "3331234567", "393331234567"},
        {"0039 333-1234567", "+393331234567", "393331234567"},
        {"+39 333 1234567", "+393331234567", "393331234567"},
        {"39 333 1234567", "+393331234567", "393331234567"},
        {"3391234567", "3391234567", "393391234567"},
        // A mobile beginning with 393 is not mistaken for a prefixed one.
        {"393 1234567", "3931234567", "393931234567"},
        // A foreign number keeps its own country, the configured prefix is not added.
        {"+41 79 123 45 67", "+41791234567", "41791234567"},
        {"0041 79 123 45 67", "+41791234567", "41791234567"},
        {"+44 7700 900123", "+447700900123", "447700900123"},
        {"+", "", "39"},
        {"00", "", "39"},
        {"0", "", "39"},
        {"", "", "39"},
    };
    for (const CasoNumero& c : casi) {
        const QString pulito = PuliziaNumeroCell(QString::fromUtf8(c.scritto));
        // PrintToString puts the text in quotes, so the row with the empty number can still be
        // recognised in a failure message.
        EXPECT_EQ(pulito, QString::fromUtf8(c.pulito)) << ::testing::PrintToString(c.scritto);
        // The recipient is built from the value the cleaning really returned, as in a send, and
        // not from the expected column.
        EXPECT_EQ(DestinatarioSMS(QStringLiteral("39"), pulito), QString::fromUtf8(c.destinatario))
            << ::testing::PrintToString(c.scritto);
    }
    // A + is removed from the configured prefix but a leading 00 is kept, unlike in a phone
    // number, where 00 is read as +.
    EXPECT_EQ(PuliziaPrefissoCell(QStringLiteral("+39")), QStringLiteral("39"));
    EXPECT_EQ(PuliziaPrefissoCell(QStringLiteral("0039")), QStringLiteral("0039"));
}

// Decided on the number as written: the cleaning's dropped 0 must not turn a landline whose
// area code begins with 03 into a mobile.
TEST(NumeriSMS, ALandlineIsNeverTakenForAMobile)
{
    struct Caso
    {
        const char* scritto;
        bool cellulare;
    };
    // What follows the country code decides: "+39 06 5551234" is a landline because 06 comes after
    // 39. "0333 1234567" is refused here although the cleaning would turn it into a plausible
    // mobile, so this check has to see the number before it is cleaned. Foreign numbers pass when
    // long enough, while too few digits or a letter are refused.
    const Caso casi[] = {
        {"035 2345678", false},     {"0341 234567", false},
        {"030 1234567", false},     {"06 5551234", false},
        {"02 12345678", false},     {"+39 06 5551234", false},
        {"0039 06 5551234", false}, {"39 06 5551234", false},
        {"0333 1234567", false},    {"333 1234567", true},
        {"+39 333 1234567", true},  {"0039 333-1234567", true},
        {"39 333 1234567", true},   {"393 1234567", true},
        {"+41 79 123 45 67", true}, {"0041 79 123 45 67", true},
        {"+41 79", false},          {"333 1", false},
        {"333 123456x", false},     {"", false},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(NumeroCellulareSMS(QString::fromUtf8(c.scritto)), c.cellulare)
            << ::testing::PrintToString(c.scritto);
    // A number beginning with a single 0 is asked for again without it.
    EXPECT_EQ(AvvisoNonCellulare(QStringLiteral("0333 1234567")),
              QStringLiteral("Il numero \"0333 1234567\" non è un numero di cellulare: "
                             "specificare un cellulare per il richiamo via SMS (un numero che "
                             "inizia con 0 è un telefono fisso: un cellulare si scrive senza lo 0 "
                             "iniziale)"));
    // The hint about the leading 0 depends on the first character typed. This landline starts with
    // +, so it gets the short text.
    EXPECT_EQ(AvvisoNonCellulare(QStringLiteral("+39 06 5551234")),
              QStringLiteral("Il numero \"+39 06 5551234\" non è un numero di cellulare: "
                             "specificare un cellulare per il richiamo via SMS"));
}

// How an answer came: whole, or what stopped it.
enum class Arrivo { Intera, Troncata, Scaduta, Interrotta, Illeggibile, MaiPartita };

// A reply built by hand, with the verdict and the sentence it must lead to.
struct CasoRisposta
{
    const char* nome;
    // The HTTP status; 0 means that no status line was received.
    int stato;
    QByteArray corpo;
    TEsitoSMS esito;
    const char* frase; // as the single-SMS window says it
    // Rows that leave this out describe an answer received to its end.
    Arrivo arrivo = Arrivo::Intera;
};

// No network is used: each row fills a TRispostaSMS, LeggiRisposta gives the verdict and a
// message, and FraseEsito makes the user's sentence from the two.
TEST(RisposteSMS, TheReplyIsJudgedOnItsBodyItsStatusAndHowItCame)
{
    // The same event is judged differently according to the status. A wait that ran out gives
    // SenzaRisposta with status 0, NonRiconosciuto with 200 and Fallito with 503. In the refusals,
    // the gateway's own errorMsg is preferred to the bare "HTTP 400", and an id in the body does
    // not save a 401 or a 307.
    const CasoRisposta casi[] = {
        {"oggetto", 200, R"({"id":"7"})", TEsitoSMS::Inviato, "invio effettuato"},
        {"errore", 200, R"({"errorMsg":"Credito esaurito"})", TEsitoSMS::Fallito,
         "Invio fallito (\"Credito esaurito\")"},
        {"errore non testo", 400, R"({"errorMsg":12})", TEsitoSMS::Fallito,
         "Invio fallito (\"12\")"},
        {"non autorizzato", 401, R"({"id":"7"})", TEsitoSMS::Fallito,
         "Invio fallito (\"HTTP 401\")"},
        {"errore interno", 500, "Internal error", TEsitoSMS::Fallito,
         "Invio fallito (\"HTTP 500\")"},
        {"vettore", 200, "[]", TEsitoSMS::NonRiconosciuto, "Esito invio non riconosciuto"},
        {"parola", 200, "ok", TEsitoSMS::NonRiconosciuto, "Esito invio non riconosciuto"},
        // Only the answer to the request itself counts: a redirect is not a send.
        {"reindirizzamento", 302, "", TEsitoSMS::Fallito,
         "Invio fallito (\"HTTP 302 (reindirizzamento non seguito)\")"},
        {"reindirizzamento con oggetto", 307, R"({"id":"7"})", TEsitoSMS::Fallito,
         "Invio fallito (\"HTTP 307 (reindirizzamento non seguito)\")"},
        // An intermediary that got no answer from the gateway behind it.
        {"intermediario senza risposta", 504, "", TEsitoSMS::SenzaRisposta,
         "Il gateway non ha dato risposta (HTTP 504): verificare se l'SMS è stato inviato"},
        {"intermediario irraggiungibile", 502, "Bad Gateway", TEsitoSMS::SenzaRisposta,
         "Il gateway non ha dato risposta (HTTP 502): verificare se l'SMS è stato inviato"},
        // A request that never left failed; one left without answer is not known either way,
        // and the user reads what happened to it.
        {"gateway irraggiungibile", 0, "", TEsitoSMS::Fallito,
         "Invio fallito (\"impossibile raggiungere il gateway SMS\")", Arrivo::MaiPartita},
        {"nessuna risposta", 0, "", TEsitoSMS::SenzaRisposta,
         "Nessuna risposta dal gateway entro 5 secondi: verificare se l'SMS è stato inviato",
         Arrivo::Scaduta},
        {"chiusa senza risposta", 0, "", TEsitoSMS::SenzaRisposta,
         "Il gateway ha chiuso la connessione senza rispondere: verificare se l'SMS è stato "
         "inviato",
         Arrivo::Interrotta},
        {"non http", 0, "", TEsitoSMS::SenzaRisposta,
         "Il gateway ha risposto in modo non leggibile: verificare se l'SMS è stato inviato",
         Arrivo::Illeggibile},
        // A status line came: an answer that is not whole cannot be read, even when its start
        // looks right, and says why.
        {"troncata", 200, R"({"id":"7"})", TEsitoSMS::NonRiconosciuto,
         "Esito invio non riconosciuto (risposta del gateway oltre 64 kB, non letta): verificare "
         "se l'SMS è stato inviato",
         Arrivo::Troncata},
        {"corpo lento", 200, R"({"id":"7"})", TEsitoSMS::NonRiconosciuto,
         "Esito invio non riconosciuto (risposta del gateway non completata entro 5 secondi): "
         "verificare se l'SMS è stato inviato",
         Arrivo::Scaduta},
        {"corpo interrotto", 200, R"({"id":"7"})", TEsitoSMS::NonRiconosciuto,
         "Esito invio non riconosciuto (risposta del gateway interrotta prima della fine): "
         "verificare se l'SMS è stato inviato",
         Arrivo::Interrotta},
        // An error status stays a refusal however its body came.
        {"errore lento", 503, "", TEsitoSMS::Fallito, "Invio fallito (\"HTTP 503\")",
         Arrivo::Scaduta},
    };
    for (const CasoRisposta& c : casi) {
        TRispostaSMS r;
        r.Stato = c.stato;
        r.Corpo = c.corpo;
        // The seconds quoted in the sentences come from this field, hence "entro 5 secondi" in the
        // rows above.
        r.Attesa = 5;
        // A request that never left sets none of the flags below. In the other cases it left, and
        // exactly one of them is set.
        r.Partita = c.arrivo != Arrivo::MaiPartita;
        r.Completa = c.arrivo == Arrivo::Intera;
        r.Troncata = c.arrivo == Arrivo::Troncata;
        r.Scaduta = c.arrivo == Arrivo::Scaduta;
        r.Interrotta = c.arrivo == Arrivo::Interrotta;
        r.Illeggibile = c.arrivo == Arrivo::Illeggibile;
        QString messaggio;
        const TEsitoSMS e = LeggiRisposta(r, messaggio);
        EXPECT_EQ(e, c.esito) << c.nome;
        // The last argument asks for the wording of the single-SMS window, which starts most
        // sentences with a capital. "invio effettuato" stays in lower case even there.
        EXPECT_EQ(FraseEsito(e, messaggio, true), QString::fromUtf8(c.frase)) << c.nome;
    }
    EXPECT_EQ(FraseEsito(TEsitoSMS::Fallito, QStringLiteral("x"), false),
              QStringLiteral("invio fallito (\"x\")"));
}

// The demo company with operator 1's context, the gateway settings pointed at the loopback.
class InvioSMS : public ::testing::Test
{
protected:
    // The order matters: the archive is created and attached before the operator's call is
    // started, and the settings are written through the context that the call provides.
    void SetUp() override
    {
        ditta.creaArchivio();
        ditta.collegaArchivio();
        chiamata = core::TChiamata::Avvia(1, &padre);
        // A fatal failure here ends SetUp before the pointer is used, and googletest then skips
        // the test body.
        ASSERT_TRUE(chiamata);
        ctx = chiamata->Contesto();
        imposta("AuthKeySMS", "chiave");
        imposta("AuthSecretSMS", "segreto-42");
        // The sender is stored with an acute accent in place of the apostrophe. LeggiParametriSMS
        // turns it back, so the gateway receives "Studio D'Amico".
        imposta("NomeMittenteSMS", QStringLiteral("Studio D\u00B4Amico"));
        imposta("PrefissoSMS", "+39");
        // The slash at the end is deliberate: the request must still arrive at /rest/api/sms/send,
        // without a double slash.
        imposta("IndirizzoGatewaySMS", gateway.Indirizzo() + QStringLiteral("/"));
        // Two seconds keep the tests with a silent gateway short. The sentences that say "entro 2
        // secondi" depend on this value.
        imposta("AttesaGatewaySMS", "2");
        // An empty name gives the base folder itself, which is where log_sms.txt is looked for
        // when the log is on.
        imposta("PercorsoCurlSMS", ditta.base.path(QString()));
    }
    void imposta(const char* nome, const QString& valore)
    {
        // A failed ASSERT leaves only this helper: the test is marked as failed but its next lines
        // still run.
        ASSERT_TRUE(ctx->SettaValoreTabX(QString::fromUtf8(nome), valore));
    }
    // The settings are read again at each call, so an imposta between two sends affects the
    // second. EXPECT is used because ASSERT cannot be used in a function that returns a value.
    TParametriSMS parametri()
    {
        TParametriSMS p;
        QString errore;
        EXPECT_TRUE(LeggiParametriSMS(*ctx, p, errore)) << errore.toStdString();
        return p;
    }

    // Members are destroyed in reverse order, so the call goes before padre, which was passed to
    // it, and before the company whose archive it uses. Keep this order when adding members.
    test::Ditta ditta;
    ui::ScopedPrompts prompts;
    QObject padre;
    std::unique_ptr<core::TChiamata> chiamata;
    // Taken from chiamata and not deleted here.
    core::TTabXForm* ctx = nullptr;
    test::GatewayDiProva gateway;
};

// One setting at a time is spoiled while the others stay valid, so the error can only concern that
// one.
TEST_F(InvioSMS, TheSettingsAreCheckedInTheirOrder)
{
    struct Caso
    {
        const char* nome;
        QString valore;
        const char* errore;
    };
    // A prefix of "+" is not empty as stored, but nothing is left of it once cleaned, so it counts
    // as missing.
    const Caso casi[] = {
        {"AuthKeySMS", {}, "Manca la configurazione di Auth Key"},
        {"AuthSecretSMS", {}, "Manca la configurazione di Auth Secret"},
        {"NomeMittenteSMS", {}, "Manca la configurazione di Mittente"},
        {"PrefissoSMS", QStringLiteral("+"), "Manca la configurazione di Prefisso"},
    };
    for (const Caso& c : casi) {
        const QString prima = ctx->ValoreTabX(QString::fromUtf8(c.nome));
        imposta(c.nome, c.valore);
        TParametriSMS p;
        QString errore;
        EXPECT_FALSE(LeggiParametriSMS(*ctx, p, errore)) << c.nome;
        EXPECT_EQ(errore, QString::fromUtf8(c.errore));
        // Without putting the old value back, the next row could stop at this setting instead of
        // its own.
        imposta(c.nome, prima);
    }
    // The log's folder must exist when the log is on.
    imposta("AbilitaLogTxtSMS", "1");
    // This folder is never created.
    imposta("PercorsoCurlSMS", ditta.base.path(QStringLiteral("manca")));
    TParametriSMS p;
    QString errore;
    EXPECT_FALSE(LeggiParametriSMS(*ctx, p, errore));
    EXPECT_EQ(errore, QStringLiteral("Non trovato il percorso di \"curl.exe\""));
    // A missing address is not an error, unlike the settings above: the default one takes its
    // place. Nothing is sent in this test.
    imposta("IndirizzoGatewaySMS", QString());
    // With the log off, the same missing folder no longer matters and the reading succeeds.
    imposta("AbilitaLogTxtSMS", "0");
    ASSERT_TRUE(LeggiParametriSMS(*ctx, p, errore));
    EXPECT_EQ(p.Indirizzo, kIndirizzoGatewayPredefinito);
    EXPECT_EQ(p.Mittente, QStringLiteral("Studio D'Amico"));
    EXPECT_EQ(p.Prefisso, QStringLiteral("39"));
}

TEST_F(InvioSMS, TheRequestCarriesTheFormFieldsEncodedAndTheLogHidesTheSecret)
{
    imposta("AbilitaLogTxtSMS", "1");
    // These characters would damage a form body if sent as they are: & would end the field and %
    // would start an escape. The quotes and the accented letter must come back unchanged too.
    const QString testo = QStringLiteral("Gentile \"Rossi\" & figli: 50% di sconto, è così");
    const TRispostaSMS r =
        InvioSMSHttp(parametri(), PuliziaNumeroCell(QStringLiteral("0333 1234567")), testo);
    EXPECT_EQ(r.Stato, 200);
    QString m;
    EXPECT_EQ(LeggiRisposta(r, m), TEsitoSMS::Inviato);
    // An ASSERT, because the next line takes the first element.
    ASSERT_EQ(gateway.Richieste.size(), 1);
    const auto& q = gateway.Richieste[0];
    EXPECT_EQ(q.metodo, "POST");
    EXPECT_EQ(q.percorso, "/rest/api/sms/send");
    // HTTP Basic authentication: key and secret joined by a colon, then encoded in base64.
    EXPECT_EQ(q.autorizzazione, "Basic " + QByteArray("chiave:segreto-42").toBase64());
    const QUrlQuery campi(QString::fromUtf8(q.corpo));
    EXPECT_EQ(campi.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded),
              QStringLiteral("393331234567"));
    EXPECT_EQ(campi.queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded),
              QStringLiteral("Studio D'Amico"));
    // Everything after "text=" is decoded, so text has to stay the last field of the body.
    // fromPercentEncoding leaves a + as it is, so spaces must be sent as %20.
    EXPECT_EQ(QUrl::fromPercentEncoding(q.corpo.mid(q.corpo.indexOf("text=") + 5)), testo);

    QFile log(ditta.base.path(QStringLiteral("log_sms.txt")));
    // Opened without the Text flag, so the line ending checked below is the one really written.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray riga = log.readAll();
    EXPECT_FALSE(riga.contains("segreto-42"));
    // The mask has eight stars and the secret ten characters, so the log does not give away the
    // length either.
    EXPECT_TRUE(riga.contains("chiave:********"));
    EXPECT_TRUE(riga.contains("to=393331234567"));
    EXPECT_TRUE(riga.endsWith("\r\n"));
    EXPECT_TRUE(prompts->texts().isEmpty());
}

TEST_F(InvioSMS, RepliesAreReadWholeUpToTheirBoundAndCutPastIt)
{
    // The largest size is 61440 bytes, a little under the 64 kB bound.
    for (const int n : {2400, 4800, 60 * 1024}) {
        QByteArray corpo = R"({"id":")";
        // The opening is 7 bytes and the closing 2, so for 2400 the filler is 2391 bytes: 7 + 2391
        // + 2 = 2400.
        corpo += QByteArray(n - corpo.size() - 2, 'x');
        corpo += R"("})";
        ASSERT_EQ(corpo.size(), n);
        gateway.Risposta = corpo;
        const TRispostaSMS r = InvioSMSHttp(parametri(), QStringLiteral("3331234567"), "t");
        EXPECT_EQ(r.Corpo, corpo) << n;
        QString m;
        EXPECT_EQ(LeggiRisposta(r, m), TEsitoSMS::Inviato) << n;
    }
    // Five megabytes, and a body without end: the transfer stops at the bound, the answer
    // cannot be read, and nothing of the rest is kept.
    gateway.Risposta = R"({"id":")" + QByteArray(5 * 1024 * 1024, 'x') + R"("})";
    for (const bool senzaFine : {false, true}) {
        gateway.SenzaFine = senzaFine;
        const TRispostaSMS r = InvioSMSHttp(parametri(), QStringLiteral("3331234567"), "t");
        EXPECT_TRUE(r.Troncata) << senzaFine;
        // What arrived up to the bound is kept, and its size is exactly the bound.
        EXPECT_EQ(r.Corpo.size(), os::kMaxRicevuti) << senzaFine;
        QString m;
        EXPECT_EQ(LeggiRisposta(r, m), TEsitoSMS::NonRiconosciuto) << senzaFine;
        const QString log = TestoLogRisposta(r, FraseEsito(TEsitoSMS::NonRiconosciuto, m, false));
        // The log takes only the start of the reply, up to kPrefissoLog characters, plus a marker.
        // The marker is 23 characters long, so 30 leaves room for it and a little more.
        EXPECT_LE(log.size(), kPrefissoLog + 30) << senzaFine;
        EXPECT_TRUE(log.endsWith(QStringLiteral("[... risposta troncata]"))) << senzaFine;
    }
    // The mark of a send in progress must also be cleared after transfers that were cut short.
    EXPECT_FALSE(InvioInCorso());
}

TEST_F(InvioSMS, ARedirectIsAnsweredByItsOwnStatusAndNothingReachesTheOtherHost)
{
    // A second gateway, the target of the redirect, which must stay without requests.
    test::GatewayDiProva altro;
    // A client that follows a 302 may change the POST to a GET, while a 307 asks it to repeat the
    // POST with its body, which would hand the number and the text to the other host.
    for (const int stato : {302, 307}) {
        gateway.Stato = stato;
        gateway.Intestazioni =
            "Location: " + altro.Indirizzo().toUtf8() + "/rest/api/sms/send\r\n";
        const TRispostaSMS r = InvioSMSHttp(parametri(), QStringLiteral("3331234567"), "t");
        QString m;
        EXPECT_EQ(LeggiRisposta(r, m), TEsitoSMS::Fallito) << stato;
        EXPECT_EQ(m, QStringLiteral("HTTP %1 (reindirizzamento non seguito)").arg(stato));
        EXPECT_TRUE(TestoLogRisposta(r, FraseEsito(TEsitoSMS::Fallito, m, false))
                        .startsWith(QStringLiteral("HTTP %1").arg(stato)));
    }
    // One request for each status, with no second attempt.
    EXPECT_EQ(gateway.Richieste.size(), 2);
    EXPECT_TRUE(altro.Richieste.isEmpty());
}

TEST_F(InvioSMS, ARefusalOrASilentGatewayIsNeverASend)
{
    gateway.Stato = 500;
    gateway.Risposta = "errore";
    QString m;
    EXPECT_EQ(LeggiRisposta(InvioSMSHttp(parametri(), QStringLiteral("3331234567"), "t"), m),
              TEsitoSMS::Fallito);
    // Status 500 is still set, but a silent gateway sends nothing, so the verdict comes from the
    // expired wait and not from the status.
    gateway.Muto = true;
    const TRispostaSMS r = InvioSMSHttp(parametri(), QStringLiteral("3331234567"), "t");
    // The network error is kept in the reply itself, apart from the message that LeggiRisposta
    // prepares for the user.
    EXPECT_FALSE(r.ErroreRete.isEmpty());
    EXPECT_EQ(LeggiRisposta(r, m), TEsitoSMS::SenzaRisposta);
    EXPECT_EQ(FraseEsito(TEsitoSMS::SenzaRisposta, m, false),
              QStringLiteral("nessuna risposta dal gateway entro 2 secondi: verificare se l'SMS "
                             "è stato inviato"));
    // A gateway that is not there: the request never left, a failure that says so.
    imposta("IndirizzoGatewaySMS", QStringLiteral("http://127.0.0.1:1"));
    EXPECT_EQ(LeggiRisposta(InvioSMSHttp(parametri(), QStringLiteral("3331234567"), "t"), m),
              TEsitoSMS::Fallito);
    EXPECT_EQ(m, QStringLiteral("impossibile raggiungere il gateway SMS"));
    EXPECT_FALSE(InvioInCorso());
}

// Each way a gateway that took the request fails to give a readable answer is told as it
// happened: only a wait that ran out says "entro N secondi".
TEST_F(InvioSMS, AnAnswerThatCameButCannotBeReadSaysWhatHappened)
{
    struct Caso
    {
        const char* nome;
        // The exact bytes the gateway writes, status line included.
        QByteArray grezza;
        // Whether the connection stays open after those bytes.
        bool aperta;
        TEsitoSMS esito;
        const char* frase;
    };
    // The header promises 40 bytes but only 6 follow, so the client still expects 34.
    const QByteArray mezza = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                             "Content-Length: 40\r\n\r\n{\"id\":";
    // The last two rows send the same bytes. With the connection closed, the answer is interrupted
    // at once; with it open, the client waits until its 2 seconds run out.
    const Caso casi[] = {
        {"chiusa senza risposta", "", false, TEsitoSMS::SenzaRisposta,
         "il gateway ha chiuso la connessione senza rispondere: verificare se l'SMS è stato "
         "inviato"},
        {"non http", "ciao\r\n\r\n", false, TEsitoSMS::SenzaRisposta,
         "il gateway ha risposto in modo non leggibile: verificare se l'SMS è stato inviato"},
        {"corpo interrotto", mezza, false, TEsitoSMS::NonRiconosciuto,
         "Esito invio non riconosciuto (risposta del gateway interrotta prima della fine): "
         "verificare se l'SMS è stato inviato"},
        {"corpo lento", mezza, true, TEsitoSMS::NonRiconosciuto,
         "Esito invio non riconosciuto (risposta del gateway non completata entro 2 secondi): "
         "verificare se l'SMS è stato inviato"},
    };
    gateway.RispostaGrezza = true;
    for (const Caso& c : casi) {
        gateway.Grezza = c.grezza;
        gateway.GrezzaAperta = c.aperta;
        const TRispostaSMS r = InvioSMSHttp(parametri(), QStringLiteral("3331234567"), "t");
        // The request left even if nothing came back. This is what separates an unknown outcome
        // from a failed send.
        EXPECT_TRUE(r.Partita) << c.nome;
        QString m;
        const TEsitoSMS e = LeggiRisposta(r, m);
        EXPECT_EQ(e, c.esito) << c.nome << " " << r.ErroreRete.toStdString();
        EXPECT_EQ(FraseEsito(e, m, false), QString::fromUtf8(c.frase)) << c.nome;
    }
    // Four rows, four requests: a connection closed without an answer is not tried again, since a
    // repeat could deliver the SMS twice.
    EXPECT_EQ(gateway.Richieste.size(), 4);
}

TEST_F(InvioSMS, AnUnwritableLogWarnsAndTheSendGoesOn)
{
    imposta("AbilitaLogTxtSMS", "1");
    // A folder where the file should be: no operator may write it, whatever his rights.
    ASSERT_TRUE(QDir().mkpath(ditta.base.path(QStringLiteral("log_sms.txt"))));
    // Two sends show that the warning is given each time, not just once.
    for (int i = 0; i < 2; ++i)
        InvioSMSHttp(parametri(), QStringLiteral("3331234567"), "t");
    EXPECT_EQ(gateway.Richieste.size(), 2);
    ASSERT_EQ(prompts->texts().size(), 2);
    EXPECT_TRUE(prompts->texts()[0].contains(QStringLiteral("L'invio non verrà interrotto")));
}

TEST_F(InvioSMS, TextsComeFromTheTemplatesAndTheLogRowIsBound)
{
    // RAGSOC appears twice, to check that each occurrence is replaced.
    ASSERT_TRUE(ctx->SettaValoreMTabX(
        QStringLiteral("TestoRichiamiSMS"),
        QStringLiteral("RAGSOC: NOMEVISITA con NOMEPROFESSIONISTA, RAGSOC")));
    // The recall text keeps the acute accent as it is, whereas ComponiTestoSMS below turns the one
    // in its template into an apostrophe.
    EXPECT_EQ(ComponiTestoRichiami(*ctx, QStringLiteral("Igiene"), QStringLiteral("A02"),
                                   QStringLiteral("D\u00B4ANGELO")),
              QStringLiteral("D\u00B4ANGELO: Igiene con A02, D\u00B4ANGELO"));
    ASSERT_TRUE(ctx->SettaValoreMTabX(
        QStringLiteral("TestoSMS"),
        QStringLiteral("RAGSOC, l\u00B4appuntamento del DATAAPPUNTAMENTO alle ORAAPPUNTAMENTO")));
    // The time is normalised as well: "9.30" becomes "09:30".
    EXPECT_EQ(ComponiTestoSMS(*ctx, QStringLiteral("05/03/2024"), QStringLiteral("9.30"),
                              QStringLiteral("ROSSI")),
              QStringLiteral("ROSSI, l'appuntamento del 05/03/2024 alle 09:30"));
    // A time that cannot exist stops the text with an error for the user instead of ending up in
    // the message.
    EXPECT_THROW(ComponiTestoSMS(*ctx, {}, QStringLiteral("25:99"), {}), core::ErroreUtente);
    ASSERT_TRUE(ctx->SettaValoreMTabX(QStringLiteral("TestoRichiamiSMS"), QString()));
    // An empty template gives an empty text, without an exception.
    EXPECT_TRUE(ComponiTestoRichiami(*ctx, QStringLiteral("x"), {}, {}).isEmpty());

    // Whatever the number holds, it is a value, not statement text.
    const QString numero = QStringLiteral("333'); DELETE FROM CLIENTI; --");
    ScriviLogSMS(*ctx, QStringLiteral("SMSSINGOLO"), QStringLiteral("Studio D'Amico"), numero,
                 QStringLiteral("l'ultimo"), QStringLiteral("invio effettuato"));
    // The row is read through another attachment, which sees only committed data, so this also
    // proves that ScriviLogSMS commits.
    auto a = test::attachArchive(ditta.archivio);
    EXPECT_EQ(test::scalar(*a, QStringLiteral("SELECT DESTINATARIO FROM LOGSMSINVIATI WHERE "
                                              "ID=(SELECT MAX(ID) FROM LOGSMSINVIATI)")),
              numero);
    // The sender was passed with an apostrophe and is stored with the acute accent, the reverse of
    // what LeggiParametriSMS does.
    EXPECT_EQ(test::scalar(*a, QStringLiteral("SELECT MITTENTE||'|'||PROCEDURA FROM LOGSMSINVIATI "
                                              "WHERE ID=(SELECT MAX(ID) FROM LOGSMSINVIATI)")),
              QStringLiteral("Studio D\u00B4Amico|SMSSINGOLO"));
    // The demo patients are still there, so the text in the number was not run as a statement.
    EXPECT_NE(test::scalar(*a, QStringLiteral("SELECT COUNT(*) FROM CLIENTI")),
              QStringLiteral("0"));
}

} // namespace
