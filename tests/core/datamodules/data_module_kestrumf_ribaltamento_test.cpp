/*
 * Checks the transfer of a client between the main archive and the alternative company's, in both
 * directions. It has two steps: a verification that looks for the same person in the target and
 * asks for confirmation, then a copy that stores the client under a new code of the target. The
 * copy does not rely on the verification, as it reads the source again and finds a free code by
 * itself. The tests fill either archive through separate connections, queue the answers to the
 * questions, and compare windows, columns and codes.
 */
#include "core/datamodules/data_module_kestrumf.h"
#include "core/locks/transazioni_blocco.h"
#include "support/kestrumf_di_prova.h"
#include "support/nomi_casi.h"

#include <gtest/gtest.h>

using namespace core;
using Shown = ui::ScriptedPrompts::Shown;

namespace {

// The company's main archive and the alternative company's, with one operator connected to
// both.
class DueDitte
{
public:
    DueDitte()
    {
        // This connection belongs to the test and serves to fill and read the alternative archive.
        // The operator gets a second one to the same file through IBDatabase2, as the methods
        // under test expect.
        alt = test::createMainArchive(op.base.path("alternativa.fdb"));
        // A plain pointer to an object owned by op, valid as long as the fixture is.
        dm = op.apri(1).dm.get();
        TTabXForm& ctx = *op.a.ctx;
        ctx.IBDatabase2.setName(op.base.path("alternativa.fdb"));
        ctx.IBDatabase2.attach("SYSDBA", "masterkey");
        op.prompts->clear();
    }

    void eseguiAlt(const QString& sql) { db::runScript(*alt, sql); }
    QString inAlt(const QString& sql) { return test::scalar(*alt, sql); }

    // Declared before alt, so alt is destroyed first and its connection closes before op, under
    // whose base path its file lies.
    test::DueOperatori op;
    std::unique_ptr<db::Database> alt;
    TDataModuleKestrumF* dm = nullptr;
};

// Wording used when no titles are configured. With TitoloCliAlt and TitoloCliCorr in TABX, the
// words alternativi and correnti give way to the two titles.
const QString kConferma = QStringLiteral(
    "Confermare il ribaltamento del paziente selezionato dagli archivi alternativi agli "
    "archivi correnti?");
const QString kDoppio = QStringLiteral(
    "Attenzione: il paziente che si vuole ribaltare risulta già presente negli archivi "
    "correnti. Effettuare comunque il ribaltamento?");

// Client data are written as SQL values, quotes and NULL included, and pasted into the INSERT
// after the code. Their order must match the columns RAGSOC, DATANASCITA, CITTA.
struct CasoVerifica
{
    const char* titolo;
    const char* sorgente; // the patient in the alternative archive: RAGSOC, DATANASCITA, CITTA
    // Several clients may be given, parted by #. An empty text means an empty archive.
    const char* presenti; // clients of the main archive, same columns
    // Both the answer queued for the question and the result expected from the verification.
    bool risposta;
    QStringList domande; // questions asked
};

void PrintTo(const CasoVerifica& c, std::ostream* os)
{
    *os << c.titolo;
}

class Verifica : public ::testing::TestWithParam<CasoVerifica>
{
};

TEST_P(Verifica, ADuplicateIsConfirmedByTheWarningAnyOtherPatientByTheQuestion)
{
    const CasoVerifica& c = GetParam();
    DueDitte dd;
    dd.eseguiAlt(QStringLiteral("INSERT INTO CLIENTI (CODICE, RAGSOC, DATANASCITA, CITTA) "
                                "VALUES ('0000009', %1);")
                     .arg(QString::fromUtf8(c.sorgente)));
    int n = 1;
    // Clients are numbered from 1 in seven digits, so the first is 0000001. Empty parts are
    // skipped, so an empty text inserts nothing and n stays at 1.
    for (const QString& riga : QString::fromUtf8(c.presenti).split('#', Qt::SkipEmptyParts))
        dd.op.esegui(QStringLiteral("INSERT INTO CLIENTI (CODICE, RAGSOC, DATANASCITA, CITTA) "
                                    "VALUES ('%1', %2);")
                         .arg(n++, 7, 10, QLatin1Char('0'))
                         .arg(riga));
    dd.op.prompts->pushAnswer(c.risposta ? ui::Answer::Yes : ui::Answer::No);
    // The operator has the last word: even a patient already present may be transferred if the
    // answer is yes, and a new one is stopped by a no.
    EXPECT_EQ(dd.dm->VerificaRibaltabilitaPazienteDaDittaAlt("0000009"), c.risposta);
    EXPECT_EQ(dd.op.prompts->texts(Shown::YesNo), c.domande);
    // The verification itself writes nothing. n has moved one past the last client inserted, so n
    // - 1 is the number there was before.
    EXPECT_EQ(dd.op.main("SELECT COUNT(*) FROM CLIENTI"), QString::number(n - 1));
}

// With a birth date in the source, name and date decide: ROSSI LUCA of 1970 is not the one of
// 1971, although both live in ROMA. Without it, name and city decide, whatever date the stored
// client has, so the same 1971 client now counts as a duplicate. When the source lacks the name,
// or both date and city, there is nothing to compare and the plain question is asked, even if the
// target holds a row with the same gaps.
INSTANTIATE_TEST_SUITE_P(Casi, Verifica,
                         ::testing::Values(CasoVerifica{"stesso nome e data di nascita",
                                                        "'D´AMICO ANNA', '1980-05-01', 'ROMA'",
                                                        "'D´AMICO ANNA', '1980-05-01', 'MILANO'",
                                                        true,
                                                        {kDoppio}},
                                           CasoVerifica{"doppione rifiutato",
                                                        "'D´AMICO ANNA', '1980-05-01', 'ROMA'",
                                                        "'D´AMICO ANNA', '1980-05-01', NULL",
                                                        false,
                                                        {kDoppio}},
                                           CasoVerifica{"con la data la citta non conta",
                                                        "'ROSSI LUCA', '1970-01-01', 'ROMA'",
                                                        "'ROSSI LUCA', '1971-01-01', 'ROMA'",
                                                        true,
                                                        {kConferma}},
                                           CasoVerifica{"senza data nome e citta",
                                                        "'ROSSI LUCA', NULL, 'ROMA'",
                                                        "'ROSSI LUCA', '1971-01-01', 'ROMA'",
                                                        true,
                                                        {kDoppio}},
                                           CasoVerifica{"senza data citta diversa",
                                                        "'ROSSI LUCA', NULL, 'ROMA'",
                                                        "'ROSSI LUCA', NULL, 'RIETI'",
                                                        false,
                                                        {kConferma}},
                                           CasoVerifica{"senza data e citta solo conferma",
                                                        "'ROSSI LUCA', NULL, NULL",
                                                        "'ROSSI LUCA', NULL, NULL",
                                                        true,
                                                        {kConferma}},
                                           CasoVerifica{"senza nome solo conferma",
                                                        "NULL, '1980-05-01', 'ROMA'",
                                                        "NULL, '1980-05-01', 'ROMA'",
                                                        true,
                                                        {kConferma}},
                                           CasoVerifica{"archivio corrente vuoto",
                                                        "'ROSSI LUCA', '1970-01-01', NULL",
                                                        "",
                                                        true,
                                                        {kConferma}}),
                         test::PerTitolo());

TEST(Verifica, TheTitlesNameTheArchivesBothWays)
{
    DueDitte dd;
    // Neither archive gives a birth date, so the equal name and city make ROSSI a duplicate in
    // both directions.
    dd.op.esegui("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1, 'TitoloCliCorr', 'DI ROMA');"
                 "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (2, 'TitoloCliAlt', 'DI RIETI');"
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA) VALUES ('0000001', 'ROSSI', 'R');");
    // Settings are read in the operator's shared transaction: as after a refresh.
    dd.op.a.ctx->IBTransaction1.commit();
    dd.eseguiAlt("INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA) VALUES ('0000001', 'ROSSI', 'R');");
    // One answer for each of the two verifications that follow, taken in order.
    dd.op.prompts->pushAnswer(ui::Answer::Yes);
    dd.op.prompts->pushAnswer(ui::Answer::Yes);
    EXPECT_TRUE(dd.dm->VerificaRibaltabilitaPazienteDaDittaAlt("0000001"));
    EXPECT_TRUE(dd.dm->VerificaRibaltabilitaPazienteSuDittaAlt("0000001"));
    // The title named is that of the archive being written to: the current one for the first call,
    // the alternative one for the second.
    EXPECT_EQ(dd.op.prompts->texts(Shown::YesNo),
              (QStringList{"Attenzione: il paziente che si vuole ribaltare risulta già presente "
                           "negli archivi DI ROMA. Effettuare comunque il ribaltamento?",
                           "Attenzione: il paziente che si vuole ribaltare risulta già presente "
                           "negli archivi DI RIETI. Effettuare comunque il ribaltamento?"}));
    dd.op.prompts->clear();
    // With both registers empty there is no duplicate, so the plain question appears and names
    // source first and target second. It is asked even though the patient is gone, since the
    // verification leaves a missing source to the copy. No answer is queued this time, and the
    // result is a refusal.
    dd.op.esegui("DELETE FROM CLIENTI;");
    dd.eseguiAlt("DELETE FROM CLIENTI;");
    EXPECT_FALSE(dd.dm->VerificaRibaltabilitaPazienteSuDittaAlt("0000001"));
    EXPECT_EQ(dd.op.prompts->texts(Shown::YesNo),
              QStringList{"Confermare il ribaltamento del paziente selezionato dagli archivi "
                          "DI ROMA agli archivi DI RIETI?"})
        << dd.op.prompts->texts().join('\n').toStdString();
}

// Every column the copy writes, with an apostrophe wherever a text can hold one.
const char* kPaziente =
    "INSERT INTO CLIENTI (CODICE, RAGSOC, PI, CF, INDIRIZZO, CAP, CITTA, PROVINCIA, TELEFONO, "
    "PAGAMENTO, BANCA, TELAB, TELUFF, TELCEL, TELFAX, CELLRICHIAMIEAVVISI, NOTE, INVIATODA, "
    "MEDICOCURANTE, DATANASCITA, LUOGONASCITA, DATIINCOMPLETI, STATUS, DATARICHIAMO, "
    "MOTIVORICHIAMO, AZIONERICHIAMO, CLASSIFICAZIONE1, CLASSIFICAZIONE2, "
    "NUMEROLIBRETTOSANITARIO, NUMEROASL, CODICEREGIONALEMEDICO, ESENZIONE, SESSO, EMAIL, "
    "CONSENSO1RICHIAMI, CONSENSO2AVVISOVISITE, CONSENSO3VARIE, COGNOME, NOME, SIGLANAZIONE, "
    "PROVINCIADINASCITA, PEC, CODICEDESTINATARIO) VALUES ('0000042', 'D''ARCO MARIA', "
    "'P''I', 'C''F', 'VIA DELL''ORTO 1', '0''1', 'SANT''ELIA', 'F''R', '06''1', 'P''A', "
    "'B''A', '06''2', '06''3', '3''4', '06''5', '3''6', 'ALLERGICA ALL''IODIO', 'DOTT. "
    "D''URSO', 'DR. DE'' ROSSI', '1950-06-15', 'L''AQUILA', NULL, 'S''T', '2026-09-01', "
    "'CONTROLLO D''ANNO', 'TELEFONARE ALL''UFFICIO', 'C''1', 'C''2', 'N''L', 'A''SL', 'R''M', "
    "'E''S', 'F', 'MARIA.D''ARCO@POSTA.IT', 'Acconsento', 'NonAcconsento', 'DaDecidere', "
    "'D''ARCO', 'MARIA', 'I''T', 'A''Q', 'D''ARCO@PEC.IT', 'ABC''1234');";

// A column of a client row of `db`, "-" for NULL.
QString colonna(db::Database& db, const char* codice, const char* nome)
{
    // The cast lets dates and numbers be compared as text, so a birth date reads 1950-06-15. The
    // dash keeps NULL apart from an empty string, which matters to the tests on empty values.
    return test::scalar(db, QStringLiteral("SELECT COALESCE(CAST(%1 AS VARCHAR(200)), '-') FROM "
                                           "CLIENTI WHERE CODICE='%2'")
                                .arg(QString::fromLatin1(nome), QString::fromLatin1(codice)));
}

// What kPaziente must look like after the copy. An apostrophe arrives as an acute accent in most
// texts, while NUMEROASL, SIGLANAZIONE, PROVINCIADINASCITA, PEC and CODICEDESTINATARIO keep it
// unchanged. DATIINCOMPLETI was NULL and arrives as 0. The last six entries, from COGNOME on, are
// written only when the target is the main archive.
const std::vector<std::pair<const char*, const char*>> kCopiati = {
    {"RAGSOC", "D´ARCO MARIA"},
    {"PI", "P´I"},
    {"CF", "C´F"},
    {"INDIRIZZO", "VIA DELL´ORTO 1"},
    {"CAP", "0´1"},
    {"CITTA", "SANT´ELIA"},
    {"PROVINCIA", "F´R"},
    {"TELEFONO", "06´1"},
    {"PAGAMENTO", "P´A"},
    {"BANCA", "B´A"},
    {"TELAB", "06´2"},
    {"TELUFF", "06´3"},
    {"TELCEL", "3´4"},
    {"TELFAX", "06´5"},
    {"CELLRICHIAMIEAVVISI", "3´6"},
    {"NOTE", "ALLERGICA ALL´IODIO"},
    {"INVIATODA", "DOTT. D´URSO"},
    {"MEDICOCURANTE", "DR. DE´ ROSSI"},
    {"DATANASCITA", "1950-06-15"},
    {"LUOGONASCITA", "L´AQUILA"},
    {"DATIINCOMPLETI", "0"},
    {"STATUS", "S´T"},
    {"DATARICHIAMO", "2026-09-01"},
    {"MOTIVORICHIAMO", "CONTROLLO D´ANNO"},
    {"AZIONERICHIAMO", "TELEFONARE ALL´UFFICIO"},
    {"CLASSIFICAZIONE1", "C´1"},
    {"CLASSIFICAZIONE2", "C´2"},
    {"NUMEROLIBRETTOSANITARIO", "N´L"},
    {"NUMEROASL", "A'SL"},
    {"CODICEREGIONALEMEDICO", "R´M"},
    {"ESENZIONE", "E´S"},
    {"SESSO", "F"},
    {"EMAIL", "MARIA.D´ARCO@POSTA.IT"},
    {"CONSENSO1RICHIAMI", "Acconsento"},
    {"CONSENSO2AVVISOVISITE", "NonAcconsento"},
    {"CONSENSO3VARIE", "DaDecidere"},
    {"COGNOME", "D´ARCO"},
    {"NOME", "MARIA"},
    {"SIGLANAZIONE", "I'T"},
    {"PROVINCIADINASCITA", "A'Q"},
    {"PEC", "D'ARCO@PEC.IT"},
    {"CODICEDESTINATARIO", "ABC'1234"},
};

TEST(Ribaltamento, IntoTheMainArchiveEveryColumnWholeUnderTheNextCode)
{
    DueDitte dd;
    dd.eseguiAlt(QString::fromUtf8(kPaziente));
    // The new code comes from the target's register, not from the source. The highest here is
    // 0000041, so the copy gets 0000042, which only by coincidence is also its code in the other
    // archive.
    dd.op.esegui("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0000041', 'ROSSI');");
    QString nuovo = "da sostituire";
    ASSERT_TRUE(dd.dm->RibaltamentoPazienteDaDittaAlt("0000042", nuovo));
    EXPECT_EQ(nuovo, "0000042");
    for (const auto& [nome, atteso] : kCopiati)
        EXPECT_EQ(colonna(*dd.op.principale, "0000042", nome), QString::fromUtf8(atteso)) << nome;
    EXPECT_TRUE(dd.op.prompts->shown.isEmpty());
    // The source is left as it was.
    EXPECT_EQ(colonna(*dd.alt, "0000042", "RAGSOC"), "D'ARCO MARIA");
}

TEST(Ribaltamento, IntoTheAlternativeArchiveTheFirstThirtySevenColumns)
{
    DueDitte dd;
    dd.op.esegui(QString::fromUtf8(kPaziente));
    // The width follows the target too: its highest code has five digits, so the copy becomes
    // 01235 although the source code has seven.
    dd.eseguiAlt("INSERT INTO CLIENTI (CODICE) VALUES ('01234');");
    QString nuovo;
    ASSERT_TRUE(dd.dm->RibaltamentoPazienteSuDittaAlt("0000042", nuovo));
    EXPECT_EQ(nuovo, "01235");
    for (const auto& [nome, atteso] : kCopiati) {
        // The six columns left out in this direction. The names are plain character pointers, so
        // they are wrapped in string_view to compare their text and not their addresses. The 36
        // other entries and the code make up the thirty-seven columns.
        const bool scritta =
            std::string_view(nome) != "COGNOME" && std::string_view(nome) != "NOME" &&
            std::string_view(nome) != "SIGLANAZIONE" &&
            std::string_view(nome) != "PROVINCIADINASCITA" && std::string_view(nome) != "PEC" &&
            std::string_view(nome) != "CODICEDESTINATARIO";
        EXPECT_EQ(colonna(*dd.alt, "01235", nome),
                  scritta ? QString::fromUtf8(atteso) : QStringLiteral("-"))
            << nome;
    }
}

TEST(Ribaltamento, EmptyValuesArriveAsNullAndIncompleteDataAsZeroOrOne)
{
    DueDitte dd;
    // The first client has empty strings where a value could be and 1 as its flag. The second has
    // a flag that is neither 0 nor 1.
    dd.eseguiAlt("INSERT INTO CLIENTI (CODICE, RAGSOC, NOTE, PEC, DATIINCOMPLETI) "
                 "VALUES ('1', '', '', '', '1');"
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, DATIINCOMPLETI) VALUES ('2', 'B', 'X');");
    QString nuovo;
    ASSERT_TRUE(dd.dm->RibaltamentoPazienteDaDittaAlt("1", nuovo));
    EXPECT_EQ(nuovo, "0000001"); // an empty register starts at seven digits
    // The dash proves a real NULL. An empty string would come back empty and fail, whether the
    // source column held one or, like DATANASCITA, was never filled.
    for (const char* c : {"RAGSOC", "NOTE", "PEC", "DATANASCITA", "SESSO"})
        EXPECT_EQ(colonna(*dd.op.principale, "0000001", c), "-") << c;
    EXPECT_EQ(colonna(*dd.op.principale, "0000001", "DATIINCOMPLETI"), "1");
    ASSERT_TRUE(dd.dm->RibaltamentoPazienteDaDittaAlt("2", nuovo));
    EXPECT_EQ(nuovo, "0000002");
    // Only 1 stays 1. Another text such as X becomes 0, just as a NULL does.
    EXPECT_EQ(colonna(*dd.op.principale, "0000002", "DATIINCOMPLETI"), "0");
}

TEST(Ribaltamento, ACodeTakenMeanwhileIsNeverOverwritten)
{
    DueDitte dd;
    dd.eseguiAlt(QString::fromUtf8(kPaziente));
    // The highest committed code is 0000007, so the copy will first be offered 0000008.
    dd.op.esegui("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0000007', 'ROSSI');");

    // Another operator is storing the code this copy will be proposed, and the one after.
    auto altra = AvviaTransazioneNowait(*dd.op.principale);
    db::Query q(*dd.op.principale, *altra);
    // Not committed, so the proposal cannot see these two rows, yet the unique key already refuses
    // their codes to anyone else.
    q.setSql("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0000008', 'VERDI')");
    q.execute();
    q.setSql("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0000009', 'NERI')");
    q.execute();

    QString nuovo;
    // The copy has to go past a refused code by itself: 0000008 clashes, 0000009 clashes, 0000010
    // is stored.
    ASSERT_TRUE(dd.dm->RibaltamentoPazienteDaDittaAlt("0000042", nuovo));
    EXPECT_EQ(nuovo, "0000010");
    // The other operator can still commit, because the copy neither took nor changed the two
    // codes.
    altra->commit();
    EXPECT_EQ(colonna(*dd.op.principale, "0000008", "RAGSOC"), "VERDI");
    EXPECT_EQ(colonna(*dd.op.principale, "0000009", "RAGSOC"), "NERI");
    EXPECT_EQ(colonna(*dd.op.principale, "0000010", "RAGSOC"), "D´ARCO MARIA");
    // The clashes are settled without a word to the operator, who only sees the final code.
    EXPECT_TRUE(dd.op.prompts->shown.isEmpty());
}

TEST(Ribaltamento, AVanishedSourceOrAMissingArchiveWritesNothing)
{
    DueDitte dd;
    dd.eseguiAlt(QString::fromUtf8(kPaziente));
    dd.op.prompts->pushAnswer(ui::Answer::Yes);
    // Confirms that the patient was there and accepted, so the failure below comes from what
    // happened after the question.
    ASSERT_TRUE(dd.dm->VerificaRibaltabilitaPazienteDaDittaAlt("0000042"));
    // Between the test and the copy another operator deletes the patient.
    dd.eseguiAlt("DELETE FROM CLIENTI;");
    QString nuovo;
    // The copy reads the source anew and finds nothing. It has to say so, return false and leave
    // the new code empty, so a caller cannot go on with a client that was never stored.
    EXPECT_FALSE(dd.dm->RibaltamentoPazienteDaDittaAlt("0000042", nuovo));
    EXPECT_EQ(nuovo, "");
    EXPECT_EQ(dd.op.prompts->texts(Shown::Warning),
              QStringList{"Attenzione: il paziente 0000042 non è più presente negli archivi "
                          "alternativi: nessun ribaltamento effettuato"});
    EXPECT_EQ(dd.op.main("SELECT COUNT(*) FROM CLIENTI"), "0");

    // Without the alternative archive neither the test nor the copy goes on.
    dd.op.prompts->clear();
    // Closes the operator's connection only. The test's own one stays open, so the file is still
    // there and just the link is missing.
    dd.op.a.ctx->IBDatabase2.detach();
    EXPECT_FALSE(dd.dm->VerificaRibaltabilitaPazienteDaDittaAlt("0000042"));
    EXPECT_FALSE(dd.dm->RibaltamentoPazienteSuDittaAlt("0000042", nuovo));
    // One warning from each of the two calls. The verification stops before its question, as there
    // is nothing to confirm.
    EXPECT_EQ(dd.op.prompts->texts(Shown::Warning).size(), 2);
    EXPECT_TRUE(dd.op.prompts->texts(Shown::YesNo).isEmpty());
}

} // namespace
