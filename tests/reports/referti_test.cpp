// The medical-report register against a real archive: codes that grow as numbers beside a
// second operator, reports written from an invoice and from a quote that share their ID, the
// checks of a save, the decoding and lookups of the codes, the search, and the print read back
// from its PDF.

#include "core/lookup/ricerca_qor.h"
#include "core/lookup/richiesta_qor.h"
#include "core/print/chiamata_wumo.h"
#include "core/print/richiesta_stampa.h"
#include "core/text/date_utente.h"
#include "core/ui/edit_data.h"
#include "host/fine_programma.h"
#include "platform/ui/ending.h"
#include "referti_di_prova.h"
#include "reports/dati_referti.h"
#include "reports/frame_referti.h"
#include "reports/st_referti_form.h"
#include "support/pdf.h"
#include "support/pilota_dialoghi.h"
#include "support/strada.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using reports::TRefertiForm;

// Drives the medical-report form through its own buttons and fields, then checks what the user
// sees and what stays in the archive. Its fixtures share one base that opens the form, runs
// queries and gathers the messages shown; those add up through a test, so an empty list at the end
// speaks for the whole run. A report starts with Nuovo or from a document, is filled in on the
// edit page and ends with Memorizza or Annulla. For the print, hooks set before the click catch
// the request while the work tables still exist, and steps for modal windows are queued before the
// click that opens them.
class Referti : public test::RegistroReferti, public testing::Test
{
protected:
    // A new report with its patient, saved; answers its code.
    QString nuovo(TRefertiForm& f, const QString& paziente = QStringLiteral("C1"))
    {
        // Nuovo gives the report its code and puts its row in the archive at once, so the code can
        // be read before the save. Nothing here checks that the save went through: callers see
        // that from the rows or the messages.
        f.FrameRefertiEdit1_1->ButtonNuovo->click();
        const QString codice = f.FrameRefertiEdit2_1->Campi.EditCodice->text();
        f.FrameRefertiEdit2_1->Campi.EditCodiceCliente->setText(paziente);
        f.FrameRefertiEdit2_1->ButtonMemorizza->click();
        return codice;
    }
    // Operator 2: a connection of its own to the archive.
    std::unique_ptr<db::Database> altro() { return test::attachArchive(ditta.archivio); }
};

// ---------------------------------------------------------------------------------------------
// Codes

TEST_F(Referti, CodiciDaUnoADodiciInFila)
{
    // Twelve reports go past 9, where number order and text order part: as text "9" is greater
    // than "10", so a highest code found that way would propose 10 a second time.
    TRefertiForm& f = apri();
    QStringList codici;
    for (int i = 0; i < 12; ++i)
        codici << nuovo(f);
    QStringList attesi;
    for (int i = 1; i <= 12; ++i)
        attesi << QString::number(i);
    EXPECT_EQ(codici, attesi) << avvisi().join('\n').toStdString();
    EXPECT_EQ(valore("SELECT COUNT(*) FROM REFERTI"), "12");
    // With codes 1 to 12 stored, the proposal is the highest plus one.
    EXPECT_EQ(f.NuovoCodiceReferti(), "13");
}

TEST_F(Referti, DueOperatoriNonPrendonoLoStessoCodice)
{
    TRefertiForm& f = apri();
    EXPECT_EQ(nuovo(f), "1");
    // Operator 2 is writing report 2 and has not committed it yet: the proposal still says 2.
    std::unique_ptr<db::Database> a = altro();
    // Stays open until the commit further down, so operator 2's row is pending during all of
    // operator 1's work. Query, transaction and connection are destroyed in the reverse of their
    // declaration, each before the one it uses.
    db::Transaction t(*a, db::TransactionOptions::main());
    db::Query q(*a, t);
    q.setSql(QStringLiteral("INSERT INTO REFERTI (CODICE) VALUES (2)"));
    q.execute();
    // An uncommitted row cannot be seen from the form's connection, which still finds 1 as the
    // highest code. The proposal is therefore no promise: the report made next gets 3, not 2.
    EXPECT_EQ(f.NuovoCodiceReferti(), "2");
    // Operator 1 gets 3, both by Nuovo and by a report written from a document.
    EXPECT_EQ(nuovo(f), "3") << avvisi().join('\n').toStdString();
    // The second argument is the document's series: 0 for an invoice, 1 for a quote.
    EXPECT_TRUE(test::Riuscita(f.GeneraRefertoDaFattura("501", 0), *prompts));
    // After writing a report from a document the grid stands on the new row, so its key is the
    // code just given.
    EXPECT_EQ(f.ChiaveGriglia(), "4");
    t.commit();
    // Once operator 2 commits, the four codes stand side by side with no clash and no gap.
    EXPECT_EQ(righe("SELECT CODICE FROM REFERTI ORDER BY CODICE"),
              (QStringList{"1", "2", "3", "4"}));
    EXPECT_TRUE(avvisi().isEmpty()) << avvisi().join('\n').toStdString();
}

// ---------------------------------------------------------------------------------------------
// A report from a document

TEST_F(Referti, DaUnaFatturaEDaUnPreventivoConLoStessoID)
{
    // Invoice 501 and quote 501 are two documents: the ID alone does not tell them apart, the
    // series does.
    TRefertiForm& f = apri();
    ASSERT_TRUE(test::Riuscita(f.GeneraRefertoDaFattura("501", 0), *prompts));
    ASSERT_TRUE(test::Riuscita(f.GeneraRefertoDaFattura("501", 1), *prompts));
    // A report carries the day it is written, not the date of its document (05/03/2024 for the
    // invoice, 10/04/2024 for the quote).
    const QString oggi = QDate::currentDate().toString("yyyy-MM-dd");
    // The quote has no professional (kept as the empty text) and so no price-list row.
    EXPECT_EQ(righe("SELECT CODICE, DATA, IDFATTURA, SERIEFATTURA, CODICEPAZIENTE, "
                    "CODICEPROFESSIONISTA, PRESTAZIONE FROM REFERTI ORDER BY CODICE"),
              (QStringList{"1|" + oggi + "|501||C1|P1|Visita fisiatrica",
                           "2|" + oggi + "|501|1|D´AMICO||"}));
    // Each shows its own document, never the other that shares its ID.
    const auto mostra = [&](const QString& codice) {
        EXPECT_TRUE(f.Posiziona(codice));
        // The decoded boxes normally follow after a pause; this fills them at once so that they
        // can be read on the next lines.
        f.FrameRefertiEdit1_1->Campi.DecodificaSubito();
        const reports::TCampiReferto& c = f.FrameRefertiEdit1_1->Campi;
        return c.StaticDataFattura->text() + " " + c.StaticNFattura->text();
    };
    EXPECT_EQ(mostra("1"), "05/03/2024 00007");
    EXPECT_EQ(mostra("2"), "10/04/2024 00042");
    // The quote's report is edited and saved as it is: its document is found in its series.
    f.FrameRefertiEdit1_1->ButtonEdit->click();
    f.FrameRefertiEdit2_1->Campi.DecodificaSubito();
    EXPECT_EQ(f.FrameRefertiEdit2_1->Campi.StaticNFattura->text(), "00042");
    // The invoice pick list does not stand on the invoice that shares the quote's ID.
    QStringList posizioni;
    // Stands in for the invoice pick list: it receives the ID to stand on and answers the chosen
    // one. An empty answer means no choice, and the field keeps its 501.
    f.ScegliFattura = [&](const QString& id) {
        posizioni << id;
        return QString();
    };
    f.FrameRefertiEdit2_1->ButtonCodiceFattura->click();
    // The page is on series 1, so the list of invoices gets an empty position instead of the
    // quote's 501.
    EXPECT_EQ(posizioni, QStringList{""});
    EXPECT_EQ(f.FrameRefertiEdit2_1->Campi.EditIDFattura->text(), "501");
    f.FrameRefertiEdit2_1->Campi.MemoTesto->setPlainText("Nulla da segnalare");
    f.FrameRefertiEdit2_1->ButtonMemorizza->click();
    // Going back to consultation is the sign that the save was accepted; a refused one leaves the
    // page open in its editing mode.
    EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Consultazione)
        << avvisi().join('\n').toStdString();
    EXPECT_EQ(valore("SELECT SERIEFATTURA || '|' || TESTO FROM REFERTI WHERE CODICE = 2"),
              "1|Nulla da segnalare");
    // Another ID typed there names an invoice.
    f.FrameRefertiEdit1_1->ButtonEdit->click();
    f.FrameRefertiEdit2_1->Campi.EditIDFattura->setText("501");
    // Setting the text the field already holds changes nothing, so the report still belongs to the
    // quote.
    EXPECT_EQ(f.FrameRefertiEdit2_1->Serie(), 1);
    // Passing through another value is what makes the ID an invoice's. Typing 501 back does not
    // bring series 1 back, and the trailing space makes the text differ from the first one.
    f.FrameRefertiEdit2_1->Campi.EditIDFattura->setText("50");
    f.FrameRefertiEdit2_1->Campi.EditIDFattura->setText("501 ");
    EXPECT_EQ(f.FrameRefertiEdit2_1->Serie(), 0);
    f.FrameRefertiEdit2_1->ButtonCodiceFattura->click();
    // On series 0 the list is told where to stand, and it gets the text as typed, space included.
    EXPECT_EQ(posizioni, (QStringList{"", "501 "}));
    f.FrameRefertiEdit2_1->ButtonAnnulla->click();
    // Searched by document, the invoice's report alone.
    f.FrameRefertiEdit1_1->ButtonRicerche->click();
    f.FrameRefertiRicerche1->EditIDFattura->setText("501");
    f.FrameRefertiRicerche1->ButtonAttivaSel->click();
    // Two reports hold 501 in IDFATTURA; the search takes the ID as an invoice's and leaves out
    // the one of series 1.
    EXPECT_EQ(f.QueryReferti->NumeroRighe(), 1);
    EXPECT_EQ(f.ChiaveGriglia(), "1");
    EXPECT_TRUE(avvisi().isEmpty()) << avvisi().join('\n').toStdString();
}

// Quotes and invoices count their IDs apart: the invoice picked from the list for a report
// written from a quote may have the quote's very ID, and is still the invoice.
TEST_F(Referti, LaFatturaSceltaDallElencoConLIDDelPreventivoEUnaFattura)
{
    TRefertiForm& f = apri();
    ASSERT_TRUE(test::Riuscita(f.GeneraRefertoDaFattura("501", 1), *prompts));
    f.ScegliFattura = [](const QString&) { return QStringLiteral("501"); };
    f.FrameRefertiEdit1_1->ButtonEdit->click();
    reports::TFrameRefertiEdit2& e = *f.FrameRefertiEdit2_1;
    e.Campi.DecodificaSubito();
    // The test means something only if the page starts on the quote, hence an ASSERT: with another
    // document shown, the checks below would prove nothing.
    ASSERT_EQ(e.Campi.StaticNFattura->text(), "00042");
    e.ButtonCodiceFattura->click();
    e.Campi.DecodificaSubito();
    // The field reads 501 before and after the choice, so a change of its text cannot carry the
    // news: picking from the list has to reset the series by itself, from 1 to 0.
    EXPECT_EQ(e.Serie(), 0);
    EXPECT_EQ(e.Campi.StaticDataFattura->text() + " " + e.Campi.StaticNFattura->text(),
              "05/03/2024 00007");
    e.ButtonMemorizza->click();
    EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Consultazione)
        << avvisi().join('\n').toStdString();
    // The series of an invoice may be stored as NULL or as 0; COALESCE accepts both.
    EXPECT_EQ(valore("SELECT IDFATTURA || '|' || COALESCE(SERIEFATTURA, 0) FROM REFERTI"),
              "501|0");
    // The consultation page decodes from the saved row, so this proves that the new series was
    // stored and not just held by the edit page.
    f.FrameRefertiEdit1_1->Campi.DecodificaSubito();
    EXPECT_EQ(f.FrameRefertiEdit1_1->Campi.StaticNFattura->text(), "00007");
    EXPECT_TRUE(avvisi().isEmpty()) << avvisi().join('\n').toStdString();
}

TEST_F(Referti, DocumentoInesistenteOIdNonNumerico)
{
    TRefertiForm& f = apri();
    // 999 is a proper number with no document behind it; the other two are not numbers. All three
    // must end in the same refusal.
    for (const char* id : {"999", "1 OR 1=1", "501'"}) {
        // Messages add up, so they are emptied for each ID: the comparison below expects exactly
        // one.
        prompts->shown.clear();
        EXPECT_FALSE(f.GeneraRefertoDaFattura(QString::fromLatin1(id), 0));
        EXPECT_EQ(avvisi(), QStringList{QStringLiteral("Impossibile trovare la fattura con ID ") +
                                        QString::fromLatin1(id)});
    }
    // A refused document leaves no half-made report behind.
    EXPECT_EQ(valore("SELECT COUNT(*) FROM REFERTI"), "0");
    // Typed into the identifier box, such a text decodes nothing.
    reports::TDatiReferti& d = f.Dati();
    EXPECT_TRUE(d.DecodificaDocumento("1 OR 1=1", 0).isEmpty());
    EXPECT_TRUE(d.DecodificaDocumento("501 OR 1=1", 0).isEmpty());
    // Spaces around a number are ignored, unlike other extra characters; the answer is the date
    // followed by the document number.
    EXPECT_EQ(d.DecodificaDocumento(" 501 ", 0), (QStringList{"05/03/2024", "00007"}));
}

// ---------------------------------------------------------------------------------------------
// The record cycle and the checks of a save

struct CasoSalvataggio
{
    // Becomes part of the test's name, which googletest allows to hold only letters, digits and
    // underscores.
    const char* nome;
    const char* data;
    // Kept as text, like the other fields, so that a case can type something that is not a number.
    const char* id;
    const char* paziente;
    const char* professionista;
    const char* avviso; // empty: saved
};

// googletest finds this through the argument's namespace, so it has to stay beside the struct.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const CasoSalvataggio& c, std::ostream* os)
{
    *os << c.nome;
}

// The same archive and form as the plain fixture, joined to the parameter support that TEST_P
// needs.
class ControlliSalvataggio : public test::RegistroReferti,
                             public testing::TestWithParam<CasoSalvataggio>
{
};

TEST_P(ControlliSalvataggio, AvvisoEPaginaDiModificaAperta)
{
    const CasoSalvataggio& c = GetParam();
    TRefertiForm& f = apri();
    f.FrameRefertiEdit1_1->ButtonNuovo->click();
    reports::TCampiReferto& campi = f.FrameRefertiEdit2_1->Campi;
    campi.EditDataReferto->setText(QString::fromUtf8(c.data));
    campi.EditIDFattura->setText(QString::fromUtf8(c.id));
    campi.EditCodiceCliente->setText(QString::fromUtf8(c.paziente));
    campi.EditCodiceProfessionista->setText(QString::fromUtf8(c.professionista));
    f.FrameRefertiEdit2_1->ButtonMemorizza->click();
    // A refused save gives its one warning and leaves the page in insertion, with the report still
    // to be finished.
    if (*c.avviso) {
        EXPECT_EQ(avvisi(), QStringList{QString::fromUtf8(c.avviso)});
        EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Inserimento);
        // The warning about the date also empties the date box, so the impossible date cannot be
        // saved by pressing Memorizza again.
        if (QString::fromUtf8(c.avviso).startsWith("Specificare")) {
            EXPECT_TRUE(campi.EditDataReferto->text().isEmpty());
        }
        // The row made by Nuovo is still there after the refusal; Annulla takes it away, which the
        // count of 0 confirms.
        f.FrameRefertiEdit2_1->ButtonAnnulla->click();
        EXPECT_EQ(valore("SELECT COUNT(*) FROM REFERTI"), "0");
    } else {
        EXPECT_TRUE(avvisi().isEmpty()) << avvisi().join('\n').toStdString();
        EXPECT_EQ(valore("SELECT COUNT(*) FROM REFERTI"), "1");
    }
}

// Each refused case has one wrong or missing field and the others valid or empty, so its warning
// can come from one check alone. The last case is accepted: D'AMICO typed with an apostrophe finds
// the client stored with an acute accent.
INSTANTIATE_TEST_SUITE_P(
    Referti, ControlliSalvataggio,
    testing::Values(CasoSalvataggio{"DataImpossibile", "31/02/2024", "", "C1", "",
                                    "Specificare una data valida per \"Data\""},
                    CasoSalvataggio{"FatturaInesistente", "", "999", "C1", "",
                                    "Attenzione: la fattura inserita è inesistente"},
                    CasoSalvataggio{"IdNonNumerico", "", "501 OR 1=1", "C1", "",
                                    "Attenzione: la fattura inserita è inesistente"},
                    CasoSalvataggio{"SenzaPaziente", "05/03/2024", "501", "", "",
                                    "Attenzione: è necessario inserire un paziente"},
                    CasoSalvataggio{"PazienteInesistente", "", "", "ZZ", "",
                                    "Attenzione: il cliente inserito è inesistente"},
                    CasoSalvataggio{"ProfessionistaInesistente", "", "", "C1", "ZZ",
                                    "Attenzione: impostato un codice professionista inesistente"},
                    CasoSalvataggio{"PazienteConApostrofo", "05/03/2024", "501", "D'AMICO", "P2",
                                    ""}),
    [](const testing::TestParamInfo<CasoSalvataggio>& i) { return std::string(i.param.nome); });

TEST_F(Referti, MemorizzatoComeScritto)
{
    TRefertiForm& f = apri();
    f.FrameRefertiEdit1_1->ButtonNuovo->click();
    reports::TCampiReferto& c = f.FrameRefertiEdit2_1->Campi;
    c.EditCodiceCliente->setText("D'AMICO");
    c.MemoTesto->setPlainText("L'esame: nessuna lesione");
    f.FrameRefertiEdit2_1->ButtonMemorizza->click();
    // Empty date, professional and service are NULL; apostrophes are kept as acute accents; a
    // colon is text.
    EXPECT_EQ(righe("SELECT CODICE, DATA, IDFATTURA, CODICEPAZIENTE, CODICEPROFESSIONISTA, "
                    "PRESTAZIONE, TESTO, SERIEFATTURA FROM REFERTI"),
              QStringList{"1|||D´AMICO|||L´esame: nessuna lesione|"});
    // The consultation page shows the text as stored, with the acute accent, and not as it was
    // typed.
    EXPECT_EQ(f.FrameRefertiEdit1_1->Campi.MemoTesto->toPlainText(), "L´esame: nessuna lesione");
}

TEST_F(Referti, AnnullaLasciaComEraEChiusuraRifiutataDuranteLaModifica)
{
    TRefertiForm& f = apri();
    f.FrameRefertiEdit1_1->ButtonNuovo->click();
    // Annulla on a new report removes the row that Nuovo had already put in the archive.
    f.FrameRefertiEdit2_1->ButtonAnnulla->click();
    EXPECT_EQ(valore("SELECT COUNT(*) FROM REFERTI"), "0");
    nuovo(f);
    f.FrameRefertiEdit1_1->ButtonEdit->click();
    f.FrameRefertiEdit2_1->Campi.MemoTesto->setPlainText("Da non tenere");
    // close() answers false when the form refuses to close; the edit goes on as it was.
    EXPECT_FALSE(f.close());
    EXPECT_EQ(avvisi(), QStringList{"Memorizzare o annullare le modifiche in corso prima di "
                                    "chiudere la finestra"});
    EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Editazione);
    // The lock is held by the edit, and released by Annulla.
    std::unique_ptr<db::Database> a = altro();
    // Tries to take the row from operator 2's connection. The update sets the code to itself, so
    // nothing changes even when it succeeds; a database error is read as the row being held by
    // someone else.
    const auto bloccabile = [&] {
        db::Transaction t(*a, db::TransactionOptions::lock());
        t.start();
        db::Query q(*a, t);
        q.setSql(QStringLiteral("UPDATE REFERTI SET CODICE = CODICE WHERE CODICE = 1"));
        try {
            q.execute();
        } catch (const db::Error&) {
            t.rollback();
            return false;
        }
        // Rolled back on both paths: otherwise the probe would keep the row for itself after the
        // first success.
        t.rollback();
        return true;
    };
    EXPECT_FALSE(bloccabile());
    f.FrameRefertiEdit2_1->ButtonAnnulla->click();
    EXPECT_TRUE(bloccabile());
    // One row with an empty text: the edit was dropped, while the report saved before it is still
    // there.
    EXPECT_EQ(righe("SELECT TESTO FROM REFERTI"), QStringList{""});
}

TEST_F(Referti, SalvataggioNonRiuscitoDiUnNuovoNonLoDaPerMemorizzato)
{
    TRefertiForm& f = apri();
    f.FrameRefertiEdit1_1->ButtonNuovo->click();
    f.FrameRefertiEdit2_1->Campi.EditCodiceCliente->setText("C1");
    f.FrameRefertiEdit2_1->Campi.MemoTesto->setPlainText("Primo tentativo");
    // Another operator removes the new row meanwhile: the save changes nothing and says so.
    altro()->executeImmediate(QStringLiteral("DELETE FROM REFERTI"));
    f.FrameRefertiEdit2_1->ButtonMemorizza->click();
    // An ASSERT, because first() on an empty list is not allowed.
    ASSERT_EQ(avvisi().size(), 1);
    EXPECT_TRUE(
        avvisi().first().startsWith("Errore interno: impossibile memorizzare le modifiche"))
        << avvisi().first().toStdString();
    // The form stays in insertion, so the typed fields are kept and the save can be tried again.
    EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Inserimento);
    EXPECT_EQ(valore("SELECT COUNT(*) FROM REFERTI"), "0");
    // The next save makes the row again with what the page holds.
    f.FrameRefertiEdit2_1->ButtonMemorizza->click();
    EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Consultazione);
    EXPECT_EQ(righe("SELECT CODICEPAZIENTE, TESTO FROM REFERTI"),
              QStringList{"C1|Primo tentativo"});
}

// ---------------------------------------------------------------------------------------------
// Decoding, lookups and the checks on leaving a field

TEST_F(Referti, CodiciDecodificatiDopoUnaPausa)
{
    TRefertiForm& f = apri();
    f.show();
    f.FrameRefertiEdit1_1->ButtonNuovo->click();
    reports::TCampiReferto& c = f.FrameRefertiEdit2_1->Campi;
    // The wait starts again at each change. "C" is replaced at 200 and the box is checked 200
    // later, still empty; at 200 + 400 = 600 after the last change it must be filled. A new delay
    // has to fall between these two values.
    c.EditCodiceCliente->setText("C");
    test::Pausa(200);
    c.EditCodiceCliente->setText("C1");
    test::Pausa(200);
    // Typed again within the pause: nothing yet.
    EXPECT_TRUE(c.StaticRagSocC->text().isEmpty());
    test::Pausa(400);
    EXPECT_EQ(QStringList({c.StaticRagSocC->text(), c.StaticIndirizzoC->text(),
                           c.StaticCapC->text(), c.StaticCittaC->text(), c.StaticProvC->text(),
                           c.StaticPIC->text(), c.StaticCFC->text()}),
              QStringList({"VERDI ANNA", "Via Roma 1", "20100", "MILANO", "MI", "01234567890",
                           "VRDNNA80A41F205X"}));
    // An apostrophe is sought as the acute accent; an emptied field empties its boxes.
    c.EditCodiceCliente->setText("D'AMICO");
    c.EditCodiceProfessionista->setText("P1");
    c.DecodificaSubito();
    EXPECT_EQ(c.StaticRagSocC->text(), "D´AMICO PIERO");
    EXPECT_EQ(QStringList({c.StaticTitoloP->text(), c.StaticIscrOMP->text(),
                           c.StaticRagSocP->text(), c.StaticSpecialitaP->text()}),
              QStringList({"Dott.", "1234", "BIANCHI LUCA", "FISIATRIA"}));
    c.EditCodiceCliente->clear();
    // Read straight after clear(), with no pause and no DecodificaSubito: an emptied code clears
    // its boxes at once.
    EXPECT_TRUE(c.StaticRagSocC->text().isEmpty());
    f.FrameRefertiEdit2_1->ButtonAnnulla->click();
}

TEST_F(Referti, RichiesteDiRicercaEControlliInUscita)
{
    TRefertiForm& f = apri();
    f.FrameRefertiEdit1_1->ButtonNuovo->click();
    QStringList richieste;
    // Empty at first, so the first two clicks act as lists closed without a choice.
    QString risposta;
    // Replaces the call that opens the lists and keeps the earlier one to put back.
    const core::TChiamataRicerca prima = core::InstallaChiamataRicerca(
        [&](int, quintptr, const QString& richiesta, core::TAvvisiKolfen) {
            richieste << richiesta;
            return risposta;
        });
    reports::TFrameRefertiEdit2& e = *f.FrameRefertiEdit2_1;
    e.ButtonCodiceCliente->click();
    e.ButtonCodiceProfessionista->click();
    e.Campi.EditCodiceCliente->setText("D'AMICO");
    // From here both lists answer P2, whichever table they were asked for.
    risposta = "P2";
    e.ButtonCodiceProfessionista->click();
    e.ButtonCodiceCliente->click();
    // Put back before the first ASSERT: an early return would otherwise leave installed a function
    // that refers to this test's local variables.
    core::InstallaChiamataRicerca(prima);
    // The requests follow the clicks: 0 clients and 1 professionals with empty fields, 2
    // professionals, 3 clients with D'AMICO in the field.
    ASSERT_EQ(richieste.size(), 4);
    core::TRichiestaQor r;
    QString errore;
    // The client's list is told where to stand only when there is a code; the professionals'
    // always.
    ASSERT_TRUE(core::LeggiRichiestaQor(richieste[0], r, errore)) << errore.toStdString();
    EXPECT_EQ(r.NomeTabella, "CLIENTI");
    EXPECT_TRUE(r.PosizionaCampo.isEmpty());
    ASSERT_TRUE(core::LeggiRichiestaQor(richieste[1], r, errore));
    EXPECT_EQ(r.NomeTabella, "PROFESS");
    EXPECT_EQ(r.SituazioneForm, 61);
    EXPECT_EQ(r.SituazioneQorGrid, 62);
    EXPECT_EQ(r.PosizionaCampo, (QList<core::TCampoPosizione>{{"CODICE", ""}}));
    ASSERT_TRUE(core::LeggiRichiestaQor(richieste[3], r, errore));
    // The position is sent with the acute accent, the form in which the code is stored.
    EXPECT_EQ(r.PosizionaCampo, (QList<core::TCampoPosizione>{{"CODICE", "D´AMICO"}}));
    // The chosen code went into the field.
    EXPECT_EQ(e.Campi.EditCodiceProfessionista->text(), "P2");
    // The answer is written in the field as it comes: P2 is a professional's code and still lands
    // in the client's field.
    EXPECT_EQ(e.Campi.EditCodiceCliente->text(), "P2");

    e.Campi.EditCodiceCliente->setText("ZZ");
    // Leaving a field with an unknown code answers false and gives one warning, worded differently
    // from the one of the save. A known code, as P1 below, answers true and adds no message.
    EXPECT_FALSE(e.EditCodiceClienteExit());
    e.Campi.EditIDFattura->setText("777");
    EXPECT_FALSE(e.EditIDFatturaExit());
    e.Campi.EditCodiceProfessionista->setText("P1");
    EXPECT_TRUE(e.EditCodiceProfessionistaExit());
    EXPECT_EQ(avvisi(), (QStringList{"Attenzione: impostato un codice cliente inesistente",
                                     "Attenzione: impostata una fattura inesistente"}));
    e.ButtonAnnulla->click();
}

TEST_F(Referti, ConsultazioneSenzaPazienteOProfessionista)
{
    TRefertiForm& f = apri();
    // The register is still empty, so there is no report whose client could be shown.
    f.FrameRefertiEdit1_1->ButtonConsultaCliente->click();
    // A report written from this quote has a patient but no professional, which is what the second
    // message needs.
    ASSERT_TRUE(test::Riuscita(f.GeneraRefertoDaFattura("501", 1), *prompts));
    f.FrameRefertiEdit1_1->ButtonConsultaProfessionista->click();
    EXPECT_EQ(avvisi(), (QStringList{"Nessun record selezionato",
                                     "Nessun professionista specificato. Per inserire un "
                                     "professionista premere Edit"}));
}

// ---------------------------------------------------------------------------------------------
// The search

TEST_F(Referti, CriteriDiRicercaESommario)
{
    TRefertiForm& f = apri();
    reports::TFrameRefertiRicerche& r = *f.FrameRefertiRicerche1;
    struct Caso
    {
        QStringList campi; // codice, data, id, paziente, professionista
        QStringList righe;
        QString sommario;
    };
    // A criterion that cannot be read is left out without a message: "12a", 31 February and "1 OR
    // 1=1" add neither a condition nor a piece of summary. The last case shows that the good
    // criteria beside them still count.
    const QList<Caso> casi{
        {{"12a", "", "", "", ""}, {}, ""},
        {{"12", "05/03/2024", "", "", ""},
         {"AND(CODICE=:CR_CODICE)", "AND(DATA=:CR_DATA)"},
         "CODICE=12;DATA=05/03/2024;"},
        {{"", "31/02/2024", "1 OR 1=1", "D'AMICO", "P1"},
         {"AND(CODICEPAZIENTE=:CR_CODICEPAZIENTE)",
          "AND(CODICEPROFESSIONISTA=:CR_CODICEPROFESSIONISTA)"},
         "CODICEPAZIENTE=D'AMICO;CODICEPROFESSIONISTA=P1;"},
    };
    for (const Caso& c : casi) {
        // The order must match that of campi in the cases. All five fields are set each time, so
        // nothing is left over from the case before.
        QList<QLineEdit*> campi{r.EditCodice, r.EditDataReferto, r.EditIDFattura,
                                r.EditCodicePaziente, r.EditCodiceProfess};
        for (int i = 0; i < campi.size(); ++i)
            campi[i]->setText(c.campi[i]);
        QStringList sql;
        QHash<QString, QVariant> valori;
        QString sommario;
        // Fills three things together: the SQL conditions with named parameters, the values for
        // those parameters and the summary shown to the user.
        r.AggiungiSQLCriteriDiRicerca(sql, valori, sommario, true);
        EXPECT_EQ(sql, c.righe) << c.campi.join(',').toStdString();
        EXPECT_EQ(sommario, c.sommario);
        if (valori.contains("CR_DATA")) {
            EXPECT_EQ(valori.value("CR_DATA").toDate(), QDate(2024, 3, 5));
        }
        // The value sought has the acute accent, while the summary keeps the apostrophe as typed.
        if (valori.contains("CR_CODICEPAZIENTE")) {
            EXPECT_EQ(valori.value("CR_CODICEPAZIENTE").toString(), "D´AMICO");
        }
    }
}

TEST_F(Referti, SelezioneAttivaRitornaEAnnullata)
{
    TRefertiForm& f = apri();
    // Three reports: 1 for C1 from the invoice, 2 for D´AMICO from the quote, 3 for D´AMICO made
    // by hand. The search by patient must find 2 and 3.
    ASSERT_TRUE(test::Riuscita(f.GeneraRefertoDaFattura("501", 0), *prompts));
    ASSERT_TRUE(test::Riuscita(f.GeneraRefertoDaFattura("501", 1), *prompts));
    nuovo(f, "D'AMICO");
    reports::TFrameRefertiRicerche& r = *f.FrameRefertiRicerche1;
    f.FrameRefertiEdit1_1->ButtonRicerche->click();
    r.EditCodicePaziente->setText("D'AMICO");
    // Enter in a criterion runs the search.
    r.EditCodicePaziente->setFocus();
    // The signal is emitted directly, so the test does not depend on the window receiving a key
    // press.
    emit r.EditCodicePaziente->returnPressed();
    EXPECT_TRUE(f.SelezioneAttiva());
    EXPECT_EQ(f.QueryReferti->NumeroRighe(), 2);
    EXPECT_EQ(f.Selezione(), "CODICEPAZIENTE=D'AMICO;");
    f.Posiziona("3");
    // Ritorna goes back to the first page and keeps the selection; Chiudi, below, drops it and
    // empties the criteria.
    r.ButtonRitorna->click();
    EXPECT_EQ(f.Pagina(), 0);
    EXPECT_TRUE(f.SelezioneAttiva());
    // Cancelled from the bar: the whole list, standing on the same report.
    f.FrameRefertiEdit1_1->ButtonRicerche->click();
    r.ButtonChiudi->click();
    EXPECT_FALSE(f.SelezioneAttiva());
    EXPECT_EQ(f.Pagina(), 0);
    EXPECT_EQ(f.QueryReferti->NumeroRighe(), 3);
    // Report 3 was current within the selection of two rows and is still current in the full list
    // of three.
    EXPECT_EQ(f.ChiaveGriglia(), "3");
    EXPECT_TRUE(r.EditCodicePaziente->text().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The print

struct CasoIntestazione
{
    const char* nome;
    const char* professionista; // of the report
    const char* citta;          // CittaDitta
    const char* attesa;         // CITTA|NOMINATIVOCLIENTE|NOMINATIVOPROFESS|DATA
};

void PrintTo(const CasoIntestazione& c, std::ostream* os)
{
    *os << c.nome;
}

// A fixture of its own, so that each heading is tried on a new archive with a single report.
class IntestazioneStampa : public test::RegistroReferti,
                           public testing::TestWithParam<CasoIntestazione>
{
};

TEST_P(IntestazioneStampa, IlProfessionistaComeSiFirma)
{
    const CasoIntestazione& c = GetParam();
    // The report is written straight into the archive because a save from the form would refuse
    // P9, a professional that does not exist.
    db::runScript(*archivio,
                  QString::fromUtf8("INSERT INTO REFERTI (CODICE, DATA, CODICEPAZIENTE, "
                                    "CODICEPROFESSIONISTA, TESTO) VALUES (7, '2024-03-05', 'C1', "
                                    "'%1', 'Testo: con i due punti');"
                                    "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                                    "(GEN_ID(CODICETABXCOUNTER, 1), 'CittaDitta', '%2');")
                      .arg(QString::fromUtf8(c.professionista), QString::fromUtf8(c.citta)));
    TRefertiForm& f = apri();
    ASSERT_TRUE(f.Posiziona("7"));
    QStringList testate, corpo, tabelle;
    // Called with the print form before the print starts. The table names are noted here because
    // the form is gone when the last checks run.
    f.PreparaStampa = [&](reports::TStRefertiForm& s) {
        tabelle << s.TabellaTestate() << s.TabellaRighe();
        s.InviaRichiesta = [&](const QString& richiesta, QString&) {
            EXPECT_TRUE(richiesta.contains("<StampaDiretta>1</StampaDiretta>"));
            EXPECT_TRUE(richiesta.contains("<TitoloStampa>Stampa referto</TitoloStampa>"));
            // The work tables can be read only while the request is being handled: by the time the
            // click returns they have been dropped.
            testate = righeAltrove(
                "SELECT NPAGINA, CITTA, NOMINATIVOCLIENTE, NOMINATIVOPROFESS, DATA FROM " +
                s.TabellaTestate());
            corpo =
                righeAltrove("SELECT NPAGINA, NRIGA, PRESTAZIONE, TESTO FROM " + s.TabellaRighe());
            // Tells the print form that the request was carried out; nothing goes to a printer.
            return true;
        };
    };
    // The answer is queued first, because the click asks its question and returns only when the
    // print is over.
    prompts->pushAnswer(ui::Answer::Yes);
    f.FrameRefertiEdit1_1->ButtonStampa->click();
    EXPECT_EQ(avvisi(), QStringList{"Stampare il referto?"});
    EXPECT_EQ(testate, QStringList{"1|" + QString::fromUtf8(c.attesa)});
    EXPECT_EQ(corpo, QStringList{"1|1||Testo: con i due punti"});
    // Two names also prove that the hook ran exactly once.
    ASSERT_EQ(tabelle.size(), 2);
    // RDB$RELATIONS is Firebird's own list of tables: a count of 0 means the table itself is gone,
    // not just emptied.
    for (const QString& t : tabelle)
        EXPECT_EQ(
            valore("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '" + t + "'"),
            "0");
}

// The heading takes the speciality when there is one: P1 prints FISIATRIA although it has a title
// and a name. P2 gives title and name, P3 the name alone, and the unknown P9 leaves the place
// empty without stopping the print.
INSTANTIATE_TEST_SUITE_P(
    Referti, IntestazioneStampa,
    testing::Values(
        CasoIntestazione{"Specialita", "P1", "Milano", "Milano|VERDI ANNA|FISIATRIA|2024-03-05"},
        CasoIntestazione{"TitoloENome", "P2", "", "|VERDI ANNA|Dr. NERI ELENA|2024-03-05"},
        CasoIntestazione{"SoloNome", "P3", "", "|VERDI ANNA|ROSSI CARLO|2024-03-05"},
        CasoIntestazione{"ProfessionistaInesistente", "P9", "Pavia",
                         "Pavia|VERDI ANNA||2024-03-05"}),
    [](const testing::TestParamInfo<CasoIntestazione>& i) { return std::string(i.param.nome); });

// The program asked to end (SIGTERM) while a report's print preview is shown: the print
// window closes, its work tables go with it, and nobody is asked anything (a box would hold
// the archives until someone answered it).
TEST_F(Referti, LaFineDelProgrammaDuranteLAnteprimaNonChiedeNullaEToglieLeTabelle)
{
    db::runScript(*archivio, "INSERT INTO REFERTI (CODICE, DATA, CODICEPAZIENTE, "
                             "CODICEPROFESSIONISTA, TESTO) VALUES (7, '2024-03-05', 'C1', 'P1', "
                             "'Testo');");
    TRefertiForm& f = apri();
    ASSERT_TRUE(f.Posiziona("7"));
    // The ending lasts for the process: the next case starts without it.
    const auto dopo = qScopeGuard([] { ui::announceEnd(false); });
    QStringList tabelle;
    bool anteprima = false;
    f.PreparaStampa = [&](reports::TStRefertiForm& s) {
        tabelle << s.TabellaTestate() << s.TabellaRighe();
        s.InviaRichiesta = [&](const QString&, QString&) {
            anteprima = true;
            // The ending is asked for from inside the request, while the print window is still
            // open and waiting for its answer.
            host::TerminaSuRichiesta(*qApp);
            return true;
        };
    };
    test::PilotaDialoghi pilota;
    // Queued before the click on ButtonVisualizza, which does not return until the print window
    // has closed.
    pilota.accodaPasso(QStringLiteral("StRefertiForm"), [](QWidget& w) {
        static_cast<reports::TStRefertiForm&>(w).ButtonAnteprima->click();
    });
    // Standard error is kept so that the checks below can look for "Errore" in it. googletest
    // allows one such capture at a time, so it is closed right after the click.
    testing::internal::CaptureStderr();
    f.FrameRefertiEdit1_1->ButtonVisualizza->click();
    const QString righe = QString::fromStdString(testing::internal::GetCapturedStderr());
    // The event loops the ending stopped may run again for the next case.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    // A quit() called before the loop starts would have no effect; the zero timer fires once
    // exec() is running and ends it at once.
    QCoreApplication::exec();

    EXPECT_TRUE(anteprima);
    EXPECT_TRUE(avvisi().isEmpty()) << avvisi().join('\n').toStdString();
    // Besides the recorded messages, no dialog may have come up on screen either.
    EXPECT_TRUE(pilota.testi().isEmpty()) << pilota.testi().join('\n').toStdString();
    EXPECT_FALSE(righe.contains("Errore")) << righe.toStdString();
    ASSERT_EQ(tabelle.size(), 2);
    for (const QString& t : tabelle)
        EXPECT_EQ(
            valore("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '" + t + "'"),
            "0");
}

TEST_F(Referti, UnRefertoDiCentomilaCaratteriStampatoERiletto)
{
    // The opening is 47 characters and the repeated sentence 35 with its space: 2855 whole
    // sentences reach 99972, and the last one is cut after 28 characters to make 100000.
    QString testo = QStringLiteral("Inizio del referto: l´arcata superiore è sana. ");
    while (testo.size() < 100000)
        testo += QStringLiteral("Controllo periodico senza rilievi. ");
    testo.truncate(100000);
    {
        // Committed within its own block, before the form is opened, so that the form finds the
        // report in its list.
        db::Transaction t(*archivio, db::TransactionOptions::main());
        db::Query q(*archivio, t);
        q.setSql(QStringLiteral("INSERT INTO REFERTI (CODICE, DATA, CODICEPAZIENTE, "
                                "CODICEPROFESSIONISTA, PRESTAZIONE, TESTO) VALUES "
                                "(1, '2024-03-05', 'D´AMICO', 'P1', 'Visita dell´anca', :T)"));
        q.setString("T", testo);
        q.execute();
        t.commit();
    }
    TRefertiForm& f = apri();
    // The folder and what it holds are deleted when the test ends, so the PDF must be read before
    // that.
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath("referto.pdf");
    QString testate, righeTabella;
    int lunghezza = 0;
    bool stampato = false;
    test::PilotaDialoghi pilota;
    f.PreparaStampa = [&](reports::TStRefertiForm& s) {
        testate = s.TabellaTestate();
        righeTabella = s.TabellaRighe();
        // Here the request is really carried out, after pointing it to a copy of the layout in the
        // temporary folder and asking for a PDF to be kept.
        s.InviaRichiesta = [&](const QString& richiesta, QString&) {
            // CHAR_LENGTH counts characters and not bytes; accented letters take more than one
            // byte in UTF-8, so a byte count would not give 100000.
            lunghezza =
                righeAltrove("SELECT CHAR_LENGTH(TESTO) FROM " + righeTabella).value(0).toInt();
            core::TRichiestaStampa r;
            QString errore;
            EXPECT_TRUE(core::LeggiRichiestaStampa(richiesta, r, errore)) << errore.toStdString();
            EXPECT_TRUE(richiesta.contains("<AnteprimaDiretta>1</AnteprimaDiretta>"));
            const QString progetto = cartella.filePath(QFileInfo(r.NomeReport).fileName());
            EXPECT_EQ(QFileInfo(r.NomeReport).fileName(), "Referti1.LST");
            // QFile::copy does not overwrite an existing file, so an earlier copy has to go first.
            QFile::remove(progetto);
            EXPECT_TRUE(QFile::copy(":/report/Referti1.LST", progetto));
            r.NomeReport = progetto;
            r.GeneraPDFStorico = true;
            r.FilePDFStorico = pdf;
            // The changed request is turned back into text and goes through the same entry point
            // as any other; the call returns after the preview has been closed.
            const core::RispostaWumo risposta = core::ChiamaWumoRichiesta(1, r.Testo());
            EXPECT_EQ(risposta.esito, core::EsitoWumo::Eseguita)
                << risposta.messaggio.toStdString();
            stampato = true;
            return true;
        };
    };
    pilota.accodaPasso(QStringLiteral("StRefertiForm"), [&](QWidget& w) {
        auto& s = static_cast<reports::TStRefertiForm&>(w);
        s.ButtonMailConPdf->click();
        // Queued from within the first step and before ButtonAnteprima is clicked, since that
        // click stays in the preview until something closes it.
        pilota.accodaPasso(QStringLiteral("AnteprimaWumo"),
                           [](QWidget& a) { static_cast<QDialog&>(a).reject(); });
        s.ButtonAnteprima->click();
        // Emptied after the command, there until the window goes.
        EXPECT_EQ(righeAltrove("SELECT COUNT(*) FROM " + righeTabella), QStringList{"0"});
        // Ends the print window, and with it the click on ButtonVisualizza that opened it.
        s.ButtonChiudi->click();
    });
    f.FrameRefertiEdit1_1->ButtonVisualizza->click();
    EXPECT_TRUE(stampato) << avvisi().join('\n').toStdString();
    EXPECT_EQ(lunghezza, 100000);
    const QStringList pagine = test::paginePdf(pdf);
    const QString letto = pagine.join('\n');
    // The text flows over the pages, each page carrying its part of it and nothing twice;
    // its end is on the last page.
    ASSERT_GT(pagine.size(), 2);
    const QString frase = QStringLiteral("Controllo periodico senza rilievi.");
    // simplified() turns line breaks and runs of spaces into single spaces, so a sentence that
    // wraps on the page is still found.
    for (qsizetype k = 0; k < pagine.size(); ++k)
        EXPECT_TRUE(pagine[k].simplified().contains(frase)) << "pagina " << k + 1;
    EXPECT_TRUE(pagine.last().simplified().contains(testo.right(40).simplified()));
    const qsizetype attese = testo.count(frase), lette = letto.simplified().count(frase);
    // More sentences than the 2855 of the text would mean that a part was printed twice.
    EXPECT_LE(lette, attese);
    // A sentence split between two pages may not be found whole, so up to one per page may be
    // missing: with 40 pages, at least 2815 of the 2855 must be read.
    EXPECT_GE(lette, attese - pagine.size());
    // The acute accent reaches the paper as an apostrophe.
    EXPECT_TRUE(letto.contains("Inizio del referto: l'arcata superiore"))
        << letto.left(500).toStdString();
    EXPECT_TRUE(letto.contains("Visita dell'anca"));
    EXPECT_TRUE(letto.contains("D'AMICO PIERO"));
    EXPECT_TRUE(letto.contains("FISIATRIA"));
    // Without the company's city the date stands alone; the speciality is not called a name.
    EXPECT_TRUE(letto.contains("05/03/2024"));
    EXPECT_FALSE(letto.contains(", 05/03/2024"));
    EXPECT_FALSE(letto.contains("Professionista: FISIATRIA"));
    for (const QString& t : {testate, righeTabella})
        EXPECT_EQ(
            valore("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '" + t + "'"),
            "0");
}

} // namespace
