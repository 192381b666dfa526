/*
 * Checks the invoicing of an agenda appointment from start to finish: which series the document
 * lands in, when an existing one is reused, which date it gets, how the appointment's note is
 * marked and what a failure leaves behind. The usual path is to commit a diary and settings
 * through the second attachment, install scripted dialogs, run the invoicing as operator 1 and
 * read the committed rows back. Settings, yes/no answers and dialogs must be in place before the
 * call, because it runs to its end without returning to the test. Tests that need a trigger in the
 * archive create it before the operator is opened.
 */
#include "documenti_di_prova.h"

#include "documents/engine/dialoghi_fatturazione.h"
#include "support/nomi_casi.h"

#include <gtest/gtest.h>

#include <optional>

using namespace documents;
using Shown = ui::ScriptedPrompts::Shown;

namespace {

// The answers of the invoicing's two dialogs, and what they were asked.
class DialoghiDiProva : public DialoghiFatturazione
{
public:
    // Cancel is the default, so in a test that expects no choice an unexpected dialog also makes
    // the invoicing fail instead of passing unnoticed.
    QString scelta = kRispostaAnnulla;
    std::optional<QString> data; // nullopt: Cancel
    // One entry per request, in order. The tests compare whole lists, so a question asked twice
    // shows up as well as one that is missing.
    QStringList etichette, ultimeDate;

    QString SceltaDocumento(const QString& etichetta) override
    {
        etichette << etichetta;
        return scelta;
    }
    // The request is recorded even when the answer is Cancel. On Cancel the result is false and d
    // is left as the caller passed it.
    bool DataDocumento(const QString& ultimaData, QString& d) override
    {
        ultimeDate << ultimaData;
        if (!data)
            return false;
        d = *data;
        return true;
    }
};

// Puts the given dialogs in place for the life of the object and then hands back the ones Installa
// returned. It does not own the dialogs: declare it after them, so that it is destroyed first and
// the installed pointer does not outlive its object. Nested installations unwind in reverse order.
class DialoghiInstallati
{
public:
    explicit DialoghiInstallati(DialoghiFatturazione* d)
        : prima_(DialoghiFatturazione::Installa(d))
    {
    }
    ~DialoghiInstallati() { DialoghiFatturazione::Installa(prima_); }

private:
    DialoghiFatturazione* prima_;
};

// The day so many days from today (negative for the past), in the text form the dialogs receive
// and return.
QString giorno(int giorni)
{
    return test::Oggi().addDays(giorni).toString("dd/MM/yyyy");
}

// A diary: agenda professional A01 invoiced by 01 (general series), A02 by 02 (his own
// series, the marker written in small letters); client 0000001; the appointment of sheet 1
// at 09:00 in room 1.
struct Diario
{
    // The constructor does all the work and the object keeps nothing. Sheet 1, 09:00 and room 1
    // are fixed because fattura() asks for exactly that appointment. A null note or client is
    // stored as NULL, which is how the test without a client gets its appointment.
    explicit Diario(test::ArchivioDocumenti& a, int giorni = 0, const char* profApp = "A01",
                    const QVariant& note = QVariant(), const QVariant& cliente = "0000001")
    {
        a.inserisci("CLIENTI", {{"CODICE", "0000001"}, {"RAGSOC", "ROSSI MARIO"}});
        a.inserisci("PROFESS", {{"CODICE", "01"}, {"RAGSOC", "VERDI GIULIA"}});
        a.inserisci("PROFESS", {{"CODICE", "02"},
                                {"RAGSOC", "NERI PAOLO"},
                                {"NOTE", "note <fattura emessa dal professionista>"}});
        a.inserisci("PROFAPP", {{"CODICE", "A01"}, {"CODICECOLLEGAMENTO", "01"}});
        a.inserisci("PROFAPP", {{"CODICE", "A02"}, {"CODICECOLLEGAMENTO", "02"}});
        // Both professionals sell the same service at the same price, so a case can switch series
        // without touching anything else. 1234.5 is also the amount that the note cases expect
        // back as 1.234,50.
        for (const char* p : {"01", "02"})
            a.inserisci("PRESTAZ", {{"CODICEPROFESSIONISTA", p},
                                    {"CODICEPRESTAZIONE", "OTT"},
                                    {"DESCRIZIONE1", "Otturazione"},
                                    {"PREZZOUNITARIO", 1234.5}});
        // The date is held by the sheet, not by the appointment row, so shifting it by giorni is
        // enough to make an appointment of another day.
        a.inserisci("AGETEST", {{"ID", 1},
                                {"DATA", test::Oggi().addDays(giorni)},
                                {"CODICEPROFESSIONISTA", profApp}});
        a.inserisci("AGERIG", {{"IDSCHEDA", 1},
                               {"ORA", "09:00"},
                               {"CODICESTANZA", "1"},
                               {"CODICECLIENTE", cliente},
                               {"CODICEPRESTAZIONE", "OTT"},
                               {"NOTE", note}});
    }
};

// The result of one call with its two output arguments. They start false and empty, so any other
// value a test finds here was written by the call.
struct Esito
{
    bool risultato = false;
    bool serieProfessionista = false;
    QString id;
};

Esito fattura(test::ArchivioDocumenti& a, const QString& professionista = {}, bool ciclo = false)
{
    Esito e;
    // The hour is passed as 9:00 while the diary holds 09:00, so a successful case also shows that
    // the two forms lead to the same appointment.
    e.risultato = a.dm().FatturaAppuntamentoAgenda("1", "9:00", "1", professionista, ciclo,
                                                   e.serieProfessionista, e.id);
    return e;
}

// Needs no condition because a diary has a single appointment row. NULL reads as "-", which tells
// an untouched empty note from one that holds only the mark "++".
QString nota(test::ArchivioDocumenti& a)
{
    return a.leggi("SELECT COALESCE(CAST(NOTE AS VARCHAR(200)), '-') FROM AGERIG");
}

// The service OTT of professional 01 brings the linked service CTR: the invoice gets two
// service lines and is split into internal sub-documents.
void PrestazioneCollegata(test::ArchivioDocumenti& a)
{
    // Run this after a diary for A01: the link is stored for professional 01 alone. CTR has no
    // price among the professional's own services, so its description and its price of 35 are
    // given in PRESTSTD.
    a.impostazione("AbGestPrestColl", "1");
    a.inserisci("PRESTSTD", {{"CODICEPRESTAZIONE", "CTR"},
                             {"DESCRIZIONEPRESTAZIONE", "Controllo"},
                             {"PREZZOBASE", 35}});
    a.inserisci("PRCOLL", {{"CODICEPROFESSIONISTA", "01"},
                           {"CODICEPRESTPRINCIPALE", "OTT"},
                           {"CODICEPRESTCOLLEGATA", "CTR"}});
}

TEST(FatturaAppuntamento, SeriesZeroTodayCreatesTheDocumentAndMarksTheNote)
{
    test::ArchivioDocumenti a;
    Diario d(a, 0, "A01", "prima visita");
    DialoghiDiProva dialoghi;
    DialoghiInstallati installati(&dialoghi);
    const Esito e = fattura(a);
    ASSERT_TRUE(e.risultato) << a.prompts().texts().join('\n').toStdString();
    EXPECT_FALSE(e.serieProfessionista);
    EXPECT_EQ(a.leggi("SELECT CODICECLIENTE || '|' || CODICEPROFESSIONISTA || '|' || "
                      "CODICEPRESTAZIONE || '|' || DATAFATTURA FROM FATTURE WHERE ID=" +
                      e.id),
              "0000001|01|OTT|" + test::Oggi().toString("yyyy-MM-dd"));
    EXPECT_GT(a.conta("SELECT COUNT(*) FROM RIGHE WHERE IDFATTURA=" + e.id), 0);
    // The mark is appended to what the note already said, with no space between.
    EXPECT_EQ(nota(a), "prima visita++");
    EXPECT_TRUE(dialoghi.etichette.isEmpty());
    EXPECT_TRUE(dialoghi.ultimeDate.isEmpty());
    EXPECT_TRUE(a.prompts().shown.isEmpty()) << a.prompts().texts().join('\n').toStdString();
}

TEST(FatturaAppuntamento, TheProfessionalsOwnSeriesWhenHisNotesSaySo)
{
    test::ArchivioDocumenti a;
    Diario d(a, 0, "A02");
    DialoghiDiProva dialoghi;
    DialoghiInstallati installati(&dialoghi);
    const Esito e = fattura(a);
    ASSERT_TRUE(e.risultato) << a.prompts().texts().join('\n').toStdString();
    EXPECT_TRUE(e.serieProfessionista);
    EXPECT_EQ(a.leggi("SELECT CODICECLIENTE || '|' || CODICEPROFESSIONISTA FROM FTPROF WHERE ID=" +
                      e.id),
              "0000001|02");
    // The two series live in separate tables, so the general one must stay empty.
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM FATTURE"), 0);
    EXPECT_EQ(nota(a), "++");
}

// Each case starts with one document of the same client and day, so documenti is 1 when that one
// is reused or the user cancels, and 2 when a new one is made.
struct CasoStessoGiorno
{
    const char* titolo;
    const char* profApp;
    const char* professionistaEsistente; // of the document already there
    const char* scelta;
    bool esito;
    bool chiesto;  // the dialog was shown
    int documenti; // documents of the series afterwards
};

void PrintTo(const CasoStessoGiorno& c, std::ostream* os)
{
    *os << c.titolo;
}

class StessoGiorno : public ::testing::TestWithParam<CasoStessoGiorno>
{
};

TEST_P(StessoGiorno, ASameDayDocumentIsOfferedForReuse)
{
    const CasoStessoGiorno& c = GetParam();
    test::ArchivioDocumenti a;
    Diario d(a, 0, c.profApp);
    // The series follows from the agenda professional, and both the existing document and the
    // final count must use it. The string_view compares the characters; comparing the two pointers
    // would not.
    const Serie& s = std::string_view(c.profApp) == "A02" ? FtProf() : Fatture();
    const qint64 esistente = a.testata(
        s, test::Oggi(), "00001",
        {{"CODICECLIENTE", "0000001"}, {"CODICEPROFESSIONISTA", c.professionistaEsistente}});
    DialoghiDiProva dialoghi;
    dialoghi.scelta = QString::fromUtf8(c.scelta);
    DialoghiInstallati installati(&dialoghi);
    const Esito e = fattura(a);
    EXPECT_EQ(e.risultato, c.esito);
    EXPECT_EQ(dialoghi.etichette,
              c.chiesto ? QStringList{"0000001 in data " + giorno(0)} : QStringList{});
    // The id of the existing document comes back with CARICA and also with ANNULLA, where the
    // result is false. A caller must therefore go by the result and not by a filled id.
    if (c.chiesto && std::string_view(c.scelta) != "NUOVA") {
        EXPECT_EQ(e.id, QString::number(esistente));
    }
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM " + s.testata), c.documenti);
    // Only a new document marks the note.
    EXPECT_EQ(nota(a), e.risultato && c.documenti == 2 ? "++" : "-");
}

// In the general series the document of professional 09 is offered although the appointment
// belongs to 01. In the professionals' series a document of 09 is not offered to 02: the ANNULLA
// set up there goes unused and a second document appears.
INSTANTIATE_TEST_SUITE_P(
    Casi, StessoGiorno,
    ::testing::Values(CasoStessoGiorno{"carica", "A01", "09", "CARICA", true, true, 1},
                      CasoStessoGiorno{"annulla", "A01", "01", "ANNULLA", false, true, 1},
                      CasoStessoGiorno{"nuova", "A01", "01", "NUOVA", true, true, 2},
                      CasoStessoGiorno{"serie 0 ignora il professionista", "A01", "09", "ANNULLA",
                                       false, true, 1},
                      CasoStessoGiorno{"serie 4 solo dello stesso professionista", "A02", "09",
                                       "ANNULLA", true, false, 2},
                      CasoStessoGiorno{"serie 4 stesso professionista", "A02", "02", "CARICA",
                                       true, true, 1}),
    test::PerTitolo());

struct CasoData
{
    const char* titolo;
    int giornoAppuntamento;    // days from today
    int giornoUltimo;          // the last document of the series, days from today; 99 none
    std::optional<int> data;   // the date dialog's answer, days from today; nullopt Cancel
    std::vector<bool> domande; // answers to "data diversa"
    bool esito;
    // Read only when esito is true; the refused cases just hold 0 here.
    int giornoDocumento; // date of the new document
    bool chiestaData;
    int domandeFatte;
};

void PrintTo(const CasoData& c, std::ostream* os)
{
    *os << c.titolo;
}

class DataDocumento : public ::testing::TestWithParam<CasoData>
{
};

TEST_P(DataDocumento, NeverBeforeTheLastDocumentAndAskedWhenNotToday)
{
    const CasoData& c = GetParam();
    test::ArchivioDocumenti a;
    Diario d(a, c.giornoAppuntamento);
    // The earlier document belongs to another client, so the date limit is shown to hold for the
    // whole series and the offer to reuse a same-day document stays out of these cases.
    if (c.giornoUltimo != 99)
        a.testata(Fatture(), test::Oggi().addDays(c.giornoUltimo), "00001",
                  {{"CODICECLIENTE", "0000009"}});
    DialoghiDiProva dialoghi;
    if (c.data)
        dialoghi.data = giorno(*c.data);
    DialoghiInstallati installati(&dialoghi);
    // Queued in the order in which the questions will come. The count of questions is checked
    // separately below, so an answer that was not needed is noticed too.
    for (bool r : c.domande)
        a.prompts().pushAnswer(r ? ui::Answer::Yes : ui::Answer::No);
    const Esito e = fattura(a);
    EXPECT_EQ(e.risultato, c.esito);
    EXPECT_EQ(dialoghi.ultimeDate,
              c.chiestaData ? QStringList{giorno(c.giornoUltimo)} : QStringList{});
    EXPECT_EQ(a.prompts().texts(Shown::YesNo).size(), c.domandeFatte);
    // A refusal must add nothing: the count stays at 1 with the earlier document, or at 0 in a
    // series that was empty.
    if (c.esito)
        EXPECT_EQ(a.leggi("SELECT DATAFATTURA FROM FATTURE WHERE ID=" + e.id),
                  test::Oggi().addDays(c.giornoDocumento).toString("yyyy-MM-dd"));
    else
        EXPECT_EQ(a.conta("SELECT COUNT(*) FROM FATTURE"), c.giornoUltimo == 99 ? 0 : 1);
}

// With the appointment at -3 and the last document at -1, the date dialog opens showing yesterday.
// Answering 0 gives today and no further question, while answering -1 is accepted but still needs
// one confirmation because it is not today. In an empty series there is no lower limit, so -3
// needs only the confirmation.
INSTANTIATE_TEST_SUITE_P(
    Casi, DataDocumento,
    ::testing::Values(
        CasoData{"oggi nessuna domanda", 0, -5, std::nullopt, {}, true, 0, false, 0},
        CasoData{"ieri confermato", -1, -5, std::nullopt, {true}, true, -1, false, 1},
        CasoData{"ieri rifiutato", -1, -5, std::nullopt, {false}, false, 0, false, 1},
        CasoData{"prima dell ultimo nuova data oggi", -3, -1, 0, {}, true, 0, true, 0},
        CasoData{"prima dell ultimo nuova data ieri", -3, -1, -1, {true}, true, -1, true, 1},
        CasoData{"prima dell ultimo annullato", -3, -1, std::nullopt, {}, false, 0, true, 0},
        CasoData{
            "serie vuota nessuna data chiesta", -3, 99, std::nullopt, {true}, true, -3, false, 1}),
    test::PerTitolo());

struct CasoNota
{
    const char* titolo;
    const char* nota;
    std::vector<std::pair<const char*, const char*>> impostazioni;
    const char* dopo;
};

void PrintTo(const CasoNota& c, std::ostream* os)
{
    *os << c.titolo;
}

class NotaAppuntamento : public ::testing::TestWithParam<CasoNota>
{
};

TEST_P(NotaAppuntamento, MarkedOnceWithTheTotalWhenAsked)
{
    const CasoNota& c = GetParam();
    test::ArchivioDocumenti a;
    Diario d(a, 0, "A01", QString::fromUtf8(c.nota));
    for (const auto& [k, v] : c.impostazioni)
        a.impostazione(k, v);
    DialoghiDiProva dialoghi;
    DialoghiInstallati installati(&dialoghi);
    const Esito e = fattura(a);
    ASSERT_TRUE(e.risultato) << a.prompts().texts().join('\n').toStdString();
    EXPECT_EQ(nota(a), QString::fromUtf8(c.dopo));
    // Holds for the already marked note too: the mark does not stop the appointment from being
    // invoiced again.
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM FATTURE"), 1);
}

// With the first setting at 2, one "==" and one "@@" are taken out before the mark is added, so
// "==@@==" leaves "==" and ends as "==++". A note that already has its mark gets neither a second
// one nor the amount.
INSTANTIATE_TEST_SUITE_P(
    Casi, NotaAppuntamento,
    ::testing::Values(CasoNota{"segni tolti", "a==b@@c", {{"PersonalizzazioneF7", "2"}}, "abc++"},
                      CasoNota{"segni lasciati", "a==b@@c", {}, "a==b@@c++"},
                      CasoNota{"solo il primo", "==@@==", {{"PersonalizzazioneF7", "2"}}, "==++"},
                      CasoNota{"importo", "x", {{"RiportaImportoFattAge", "1"}}, "x++(1.234,50)"},
                      CasoNota{"gia fatturato", "x++", {{"RiportaImportoFattAge", "1"}}, "x++"}),
    test::PerTitolo());

TEST(FatturaAppuntamento, NoTextMarkerKeepsTheExtraLineOnly)
{
    test::ArchivioDocumenti a;
    Diario d(a, 0, "A01", "<no testo>");
    a.impostazione("RigaPersAge", "Grazie per la visita");
    DialoghiDiProva dialoghi;
    DialoghiInstallati installati(&dialoghi);
    const Esito e = fattura(a);
    ASSERT_TRUE(e.risultato) << a.prompts().texts().join('\n').toStdString();
    EXPECT_EQ(a.testo(Fatture(), e.id.toLongLong()),
              (QStringList{"1|-", "2|Grazie per la visita"}));
}

TEST(FatturaAppuntamento, TheExtraLineFollowsTheTextAndKeepsToItsProfessional)
{
    test::ArchivioDocumenti a;
    a.impostazione("RigaPersAge", "Agenda");
    a.impostazione("RigaPersCiclo", "Ciclo");
    // The header must name its professional, since the restriction set further down is compared
    // with it. No diary or dialogs are needed, as the two methods are called directly on the
    // document.
    const qint64 id =
        a.testata(Fatture(), test::Oggi(), "00001", {{"CODICEPROFESSIONISTA", "01"}});
    for (int n = 1; n <= 3; ++n)
        a.riga(Fatture(), id, n, 10.0, {}, QString::number(n));
    QString messaggio;
    const QString s = QString::number(id);
    ASSERT_TRUE(a.dm().ValutaAggiuntaRigaPersAgeFatture(s, true, messaggio));
    // Each call adds two lines after the last one, a blank and then the text: three lines become
    // five here, and the second call brings them to seven.
    EXPECT_EQ(a.testo(Fatture(), id), (QStringList{"1|1", "2|2", "3|3", "4|-", "5|Agenda"}));
    ASSERT_TRUE(a.dm().ValutaAggiuntaRigaPersCicloFatture(s, true, messaggio));
    EXPECT_EQ(a.testo(Fatture(), id).mid(5), (QStringList{"6|-", "7|Ciclo"}));

    // The document belongs to 01, so from here on the agenda line no longer applies to it. The
    // call still returns true with no message: true means that nothing went wrong, not that a line
    // was added.
    a.impostazione("ProfessRigaPersAge", "02");
    EXPECT_TRUE(a.dm().ValutaAggiuntaRigaPersAgeFatture(s, true, messaggio));
    EXPECT_EQ(a.testo(Fatture(), id).size(), 7);
    EXPECT_EQ(messaggio, "");
}

TEST(FatturaAppuntamento, NoClientNoDocument)
{
    test::ArchivioDocumenti a;
    Diario d(a, 0, "A01", QVariant(), QVariant());
    const Esito e = fattura(a);
    EXPECT_FALSE(e.risultato);
    EXPECT_EQ(a.prompts().texts(Shown::Warning), QStringList{"Manca il codice paziente"});
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM FATTURE"), 0);
}

TEST(FatturaAppuntamento, TheLastConsentGoesIntoTheNewDocument)
{
    test::ArchivioDocumenti a;
    Diario d(a, 0);
    a.impostazione("AbilitaConsenso730", "1");
    // Thirty days back, this document is neither a same-day one to reuse nor a limit on today's
    // date, so it serves only as the source of the consent.
    a.testata(Fatture(), test::Oggi().addDays(-30), "00001",
              {{"CODICECLIENTE", "0000001"}, {"CONSENSO730", 2}});
    DialoghiDiProva dialoghi;
    DialoghiInstallati installati(&dialoghi);
    const Esito e = fattura(a);
    ASSERT_TRUE(e.risultato) << a.prompts().texts().join('\n').toStdString();
    EXPECT_EQ(a.leggi("SELECT CONSENSO730 FROM FATTURE WHERE ID=" + e.id), "2");
}

TEST(FatturaAppuntamento, AFailureAfterCreationLeavesNoHalfBuiltDocument)
{
    // Not opened yet, because the trigger has to be created before the operator's attachment
    // exists.
    test::ArchivioDocumenti a(false);
    // The archive refuses the marking of the note, the very last step.
    a.archivi.esegui("CREATE EXCEPTION NOTA_RIFIUTATA 'nota rifiutata';"
                     "SET TERM ^;"
                     "CREATE TRIGGER AGERIG_NOTA FOR AGERIG BEFORE UPDATE AS BEGIN "
                     "IF (NEW.NOTE IS DISTINCT FROM OLD.NOTE) THEN EXCEPTION NOTA_RIFIUTATA; "
                     "END^"
                     "SET TERM ;^");
    a.apri();
    Diario d(a, 0, "A01", "visita");
    a.impostazione("RigaPersAge", "Grazie");
    DialoghiDiProva dialoghi;
    DialoghiInstallati installati(&dialoghi);
    const Esito e = fattura(a);
    EXPECT_FALSE(e.risultato);
    // The refusal comes after the header and the lines were written, so empty tables show that
    // they were taken back and not merely left unfinished.
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM FATTURE"), 0);
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM RIGHE"), 0);
    EXPECT_EQ(nota(a), "visita");
    EXPECT_EQ(a.prompts().texts(Shown::Warning),
              QStringList{"Errore interno durante la fatturazione dell'appuntamento.\r\r"
                          "Il documento non è stato generato."});
    // The next document takes the number that was given back.
    DialoghiInstallati ancora(&dialoghi);
    a.archivi.esegui("DROP TRIGGER AGERIG_NOTA;");
    // Ends the operator's transaction if one is still open, so that the second attempt starts in a
    // new one, after the trigger is gone.
    a.rinfresca();
    const Esito f = fattura(a);
    ASSERT_TRUE(f.risultato) << a.prompts().texts().join('\n').toStdString();
    // The failed attempt had already taken a number. Finding 00001 on the only document shows that
    // the number was not used up.
    EXPECT_EQ(a.leggi("SELECT NFATTURA FROM FATTURE"), "00001");
}

// With a linked service the invoice is split into sub-documents, whose writes hold the invoice
// for a moment: a failure after the split still takes back everything, the sub-documents too.
TEST(FatturaAppuntamento, AFailureAfterTheSplitLeavesNothingBehind)
{
    test::ArchivioDocumenti a(false);
    // SET TERM is needed because the trigger's body contains semicolons of its own. IS DISTINCT
    // FROM treats two NULLs as equal, so the trigger refuses only updates that really change the
    // note and lets others on the row pass.
    a.archivi.esegui("CREATE EXCEPTION NOTA_RIFIUTATA 'nota rifiutata';"
                     "SET TERM ^;"
                     "CREATE TRIGGER AGERIG_NOTA FOR AGERIG BEFORE UPDATE AS BEGIN "
                     "IF (NEW.NOTE IS DISTINCT FROM OLD.NOTE) THEN EXCEPTION NOTA_RIFIUTATA; "
                     "END^"
                     "SET TERM ;^");
    a.apri();
    Diario d(a, 0, "A01", "visita");
    PrestazioneCollegata(a);
    DialoghiDiProva dialoghi;
    DialoghiInstallati installati(&dialoghi);
    const Esito e = fattura(a);
    EXPECT_FALSE(e.risultato);
    EXPECT_EQ(a.prompts().texts(Shown::Warning),
              QStringList{"Errore interno durante la fatturazione dell'appuntamento.\r\r"
                          "Il documento non è stato generato."});
    // The sub-documents are rows of this same table, so a single count covers them and the invoice
    // they came from.
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM FATTURE"), 0);
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM RIGHE"), 0);
    EXPECT_EQ(nota(a), "visita");
}

// A finished invoicing holds no lock: another operator can take the new invoice at once, and
// the document the operator's window was holding stays held.
TEST(FatturaAppuntamento, AFinishedInvoicingLeavesNoLockBehind)
{
    test::ArchivioDocumenti a;
    Diario d(a, 0, "A01", "visita");
    PrestazioneCollegata(a);
    // Ten days old and without a client, so it raises no question during the invoicing; it is
    // there only to be held by operator 1.
    const qint64 aperto = a.testata(Fatture(), test::Oggi().addDays(-10), "00001");
    a.archivi.apri(2);
    ASSERT_TRUE(a.dm().CheckLockFatture(QString::number(aperto), true));
    DialoghiDiProva dialoghi;
    DialoghiInstallati installati(&dialoghi);
    const Esito e = fattura(a);
    ASSERT_TRUE(e.risultato) << a.prompts().texts().join('\n').toStdString();
    // Two service lines, OTT and CTR, give two sub-documents, and the invoice itself changes kind.
    // Without this the test could pass without the split ever having touched the locks.
    ASSERT_EQ(a.conta("SELECT COUNT(*) FROM FATTURE WHERE TIPOFATT='INT UNO'"), 2);
    EXPECT_EQ(a.leggi("SELECT TIPOFATT FROM FATTURE WHERE ID=" + e.id), "STD MOLTI");
    EXPECT_TRUE(a.archivi.b.dm->CheckLockFatture(e.id, true))
        << a.prompts().texts().join('\n').toStdString();
    // Operator 2 is still refused, so the invoicing released its own lock without dropping the one
    // operator 1 had before it.
    EXPECT_FALSE(a.archivi.b.dm->CheckLockFatture(QString::number(aperto), true));
}

} // namespace
