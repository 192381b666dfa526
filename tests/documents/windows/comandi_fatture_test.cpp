// The documents window's commands: the popup's flags, payment, holder and 730 consent, the
// due dates through a fake due-dates library, and the acceptance of a quote, on the demo
// company.

#include "fatture_di_prova.h"

#include "core/datamodules/data_module_kestrumf.h"
#include "core/datasets/data_set.h"
#include "core/lookup/ricerca_qor.h"
#include "documents/windows/comandi_popup.h"
#include "documents/windows/dialoghi_comandi.h"
#include "support/ambiente.h"
#include "support/pilota_dialoghi.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>

namespace test {
namespace {

using documents::TComandiFatture;

// Adds to the shared window fixture the few reads these tests need. The expected values come from
// the archive by SQL, not from the window, so a command that changed just its own display would be
// caught.
class ComandiFatture : public Documenti
{
protected:
    // Looked up by object name in the given window, as each operator's window has its own set of
    // commands. The pointer is dereferenced unchecked, so the name must match a child of the form.
    TComandiFatture& comandi(TFattureForm& f)
    {
        return *f.findChild<TComandiFatture*>(QStringLiteral("ComandiFatture"));
    }
    // Column values of the quotes numbered `numeri` today, in that order.
    QString colonna(const char* col, const QStringList& numeri)
    {
        // NULL comes out as "-", which keeps an empty column apart from a stored 0. The values are
        // joined with a bar in the order asked: FLAG2 set on a quote and its two internal
        // documents but not on 00003 reads "1|1|1|0".
        QStringList v;
        for (const QString& n : numeri)
            v << valore(QStringLiteral("SELECT FIRST 1 COALESCE(CAST(%1 AS VARCHAR(20)), '-') "
                                       "FROM PREFATT WHERE NFATTURA='%2' ORDER BY DATAFATTURA "
                                       "DESC")
                            .arg(QLatin1String(col), n));
        return v.join(QLatin1Char('|'));
    }
    // The latest quote numbered `numero` (the demo's first one is dated last year).
    QString preventivo(const QString& numero)
    {
        // The ID is returned as text, the form in which Posiziona and the lock calls take it.
        return valore(QStringLiteral("SELECT FIRST 1 ID FROM PREFATT WHERE NFATTURA='%1' ORDER "
                                     "BY DATAFATTURA DESC")
                          .arg(numero));
    }
};

// The two flags differ in reach: FLAG2 spreads from the parent to its INT documents, FLAG3 stays
// on the parent. 00003 is the control that neither may touch.
TEST_F(ComandiFatture, TheWorkMedicineFlagReachesTheInternalDocumentsAndTheOthersTheDocument)
{
    // Another date's sub-document of the same number stays out.
    esegui("INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, TIPOFATT, FLAG2, FLAG3) VALUES "
           "(GEN_ID(IDPREFATTCOUNTER, 1), (SELECT MAX(DATAFATTURA) - 1 FROM PREFATT WHERE "
           "NFATTURA = '00002'), '00002INT01', 'INT UNO', 0, 0);");
    // Opened after the insert, so the extra row is already in the archive when the window loads.
    TFattureForm& f = apri(1);
    ASSERT_TRUE(f.Posiziona(preventivo("00002")));
    const QStringList numeri{"00002", "00002INT01", "00002INT02", "00003"};
    // Sorted oldest first, this picks the row inserted above, dated one day before the parent,
    // while colonna picks the newest row of the same number. The result is FLAG2 followed by
    // FLAG3, so "00" means both are untouched.
    const QString altraData = "SELECT FLAG2 || FLAG3 FROM PREFATT WHERE NFATTURA = '00002INT01' "
                              "ORDER BY DATAFATTURA ROWS 1";

    // The answer has to be queued before the trigger, because the question is asked and answered
    // inside that call.
    prompts.pushAnswer(ui::Answer::Yes);
    comandi(f).ogliSettaflagmedicinalavoro1->trigger();
    EXPECT_EQ(colonna("FLAG2", numeri), "1|1|1|0");
    prompts.pushAnswer(ui::Answer::Yes);
    comandi(f).ogliSettaflagsegnalazione1->trigger();
    EXPECT_EQ(colonna("FLAG3", numeri), "1|0|0|0");
    EXPECT_EQ(valore(altraData), "00");
    // The texts accumulate over both commands: a question, then a confirmation, for each.
    EXPECT_EQ(prompts.texts(),
              QStringList({"Mettere il Flag Medicina lavoro?", "Operazione effettuata",
                           "Mettere il Flag segnalazione?", "Operazione effettuata"}));
    // The list shows the change on the same document.
    EXPECT_EQ(f.ChiaveGriglia(), preventivo("00002"));
    EXPECT_TRUE(f.FrameFattureEdit1_1->CheckMedicinaLavoro->isChecked());

    // Cleared again on the same answer; an internal document is refused.
    prompts.pushAnswer(ui::Answer::Yes);
    // The same action works as a toggle: FLAG2 is 1 on the three documents now, so this run takes
    // them back to 0.
    comandi(f).ogliSettaflagmedicinalavoro1->trigger();
    EXPECT_EQ(colonna("FLAG2", numeri), "0|0|0|0");
    ASSERT_TRUE(f.Posiziona(preventivo("00002INT01")));
    comandi(f).ogliflagcontabilizzato1->trigger();
    EXPECT_EQ(prompts.texts().last(), "Attenzione: non è possibile modificare una fattura "
                                      "interna. Modificare la fattura madre");
}

// Two operators have the same series open. The second one's lock attempts show whether the first
// still holds the document.
TEST_F(ComandiFatture, NoToAToggleWritesNothingAndLeavesTheDocumentFree)
{
    TFattureForm& f = apri(1);
    // Opening a second window does not invalidate the first reference: the fixture's vector may
    // move its entries, but each window stays where it is behind a unique_ptr.
    TFattureForm& altro = apri(1);
    const QString documento = preventivo("00001");
    ASSERT_TRUE(f.Posiziona(documento));
    for (QAction* a : {comandi(f).ogliflagcontabilizzato1, comandi(f).ogliSettaflag1}) {
        SCOPED_TRACE(a->objectName().toStdString());
        a->trigger(); // answered No
        // Both columns are read after either toggle, so "00" also rules out one command writing
        // the other's column.
        EXPECT_EQ(colonna("PUNTEGGIO", {"00001"}) + colonna("BOLLOVIRTUALE", {"00001"}), "00");
        // Getting the lock proves that the refused toggle let it go. It is given back at once, or
        // the next toggle in the loop would stop at the lock before reaching its question.
        EXPECT_TRUE(altro.DataModuleKestrumF()->CheckLockPreFatt(documento, true));
        altro.DataModuleKestrumF()->CheckLockPreFatt(documento, false);
    }
    // Held by the other operator: the toggle stops at the lock.
    ASSERT_TRUE(altro.DataModuleKestrumF()->CheckLockPreFatt(documento, true));
    comandi(f).ogliflagcontabilizzato1->trigger();
    EXPECT_EQ(prompts.texts().last(),
              "Attenzione: il record corrente è già in uso da parte di un altro operatore");
}

// The client search is replaced by a function that records its request and returns a prepared
// code. An empty code stands for closing the search without choosing.
TEST_F(ComandiFatture, AClientChangeWithoutAChoiceWritesAndSaysNothing)
{
    QString risposta;
    QString richiesta;
    // Both strings are captured by reference: the test reads the request after the call and
    // changes the answer between the two runs.
    const auto precedente =
        core::InstallaChiamataRicerca([&](int, quintptr, const QString& r, core::TAvvisiKolfen) {
            richiesta = r;
            return risposta;
        });
    TFattureForm& f = apri(1);
    ASSERT_TRUE(f.Posiziona(preventivo("00002")));
    const QStringList numeri{"00002", "00002INT01", "00002INT02"};
    comandi(f).Cambiaclienteintestatariofattura1->trigger();
    // The request carries the client now on the document, 0000001, as the field's value.
    EXPECT_TRUE(richiesta.contains("<ValoreCampo>0000001</ValoreCampo>"));
    EXPECT_TRUE(richiesta.contains("<Nome>CF</Nome>"));
    EXPECT_EQ(colonna("CODICECLIENTE", numeri), "0000001|0000001|0000001");
    EXPECT_TRUE(avvisi().isEmpty());

    risposta = "0000003";
    comandi(f).Cambiaclienteintestatariofattura1->trigger();
    // The new holder is written on the parent and on both internal documents.
    EXPECT_EQ(colonna("CODICECLIENTE", numeri), "0000003|0000003|0000003");
    EXPECT_EQ(avvisi(), QStringList({"Cambio cliente effettuato"}));
    // The hook is global and its function refers to locals of this test, so the previous one goes
    // back before they disappear.
    core::InstallaChiamataRicerca(precedente);
}

// Each refusal is checked through its one message, and the replaced client editor records which
// codes got as far as being opened.
TEST_F(ComandiFatture, TheHolderChangesRefuseAccountedInternalAndUnheldDocuments)
{
    // PUNTEGGIO at 1 is what makes 00001 count as accounted. Both updates come before the window
    // opens, so its list already has them.
    esegui("UPDATE PREFATT SET PUNTEGGIO = 1 WHERE NFATTURA = '00001';");
    esegui("UPDATE PREFATT SET CODICECLIENTE = NULL WHERE NFATTURA = '00003';");
    QStringList aperti;
    bool esiste = false;
    // Returning false tells the command that the client does not exist, true that the record was
    // opened.
    const auto precedente = documents::InstallaEditaCliente(
        [&](QWidget*, const core::TUsoDataModuleKestrumF*, const QString& codice) {
            aperti << codice;
            return esiste;
        });
    TFattureForm& f = apri(1);
    TComandiFatture& c = comandi(f);
    struct Caso
    {
        const char* numero;
        QAction* comando;
        // The beginning of the expected message; the rest of the text is not compared.
        const char* avviso;
    };
    // The order matters at the end: the last case leaves the window on 00002, which the check
    // after the loop uses again.
    const Caso casi[] = {
        {"00001", c.Cambiatipopagamento1, "Il documento corrente è già stato contabilizzato"},
        {"00001", c.Cambiaclienteintestatariofattura1, "Il documento corrente è già stato"},
        {"00001", c.Editaanagraficaclienteintestatariofattura1, "Il documento corrente è già"},
        {"00002INT01", c.Cambiatipopagamento1,
         "Attenzione: non è possibile modificare una "
         "fattura interna"},
        {"00003", c.Editaanagraficaclienteintestatariofattura1,
         "Manca il codice cliente nel documento selezionato"},
        {"00002", c.Editaanagraficaclienteintestatariofattura1,
         "Attenzione: codice cliente inesistente"},
    };
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.comando->objectName().toStdString() + " " + k.numero);
        ASSERT_TRUE(f.Posiziona(preventivo(k.numero)));
        prompts.clear();
        k.comando->trigger();
        // An assertion that stops the test, since the next line takes the first message and needs
        // the list not to be empty.
        ASSERT_EQ(avvisi().size(), 1) << avvisi().join('|').toStdString();
        EXPECT_TRUE(avvisi().first().startsWith(QString::fromUtf8(k.avviso)));
    }
    // One code after six cases: accounted, internal and clientless documents are turned away
    // before the editor is called, and just 00002 reaches it.
    EXPECT_EQ(aperti, QStringList({"0000001"}));
    // A client that is there: its record opens and nothing is said.
    esiste = true;
    prompts.clear();
    // Same document, but the editor now reports success: a second code is recorded and no message
    // follows.
    c.Editaanagraficaclienteintestatariofattura1->trigger();
    EXPECT_EQ(aperti.size(), 2);
    EXPECT_TRUE(avvisi().isEmpty());
    documents::InstallaEditaCliente(precedente);
}

// Option 3 is "Altro", which needs a collection reference. The dialog proposes the default that
// matches the document's stamp duty.
TEST_F(ComandiFatture, PaymentOtherTakesTheDefaultReferenceAndNeedsOne)
{
    // The demo enables the references: "POS" without stamp duty, "BON" with.
    TFattureForm& f = apri(1);
    struct Caso
    {
        const char* numero;
        int pagamento;
        const char* riferimento; // what the stored document holds afterwards
    };
    // 00001 has no stamp duty, 00002 has.
    const Caso casi[] = {{"00001", 3, "POS"}, {"00002", 3, "BON"}, {"00002", 0, "-"}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.numero) + " " + std::to_string(c.pagamento));
        ASSERT_TRUE(f.Posiziona(preventivo(c.numero)));
        // The first function opens the dialog and blocks in it; the second works on the dialog
        // while it is open and has to close it.
        GuidaDialogo<documents::TTipoPagForm>([&] { comandi(f).Cambiatipopagamento1->trigger(); },
                                              [&](documents::TTipoPagForm& d) {
                                                  d.RadioPagamento->Voci[c.pagamento]->click();
                                                  EXPECT_EQ(d.PanelRifIncasso->isVisible(),
                                                            c.pagamento == 3);
                                                  d.OKBtn->click();
                                              });
        // The position of the option clicked is also the number stored in PAGAMENTO.
        EXPECT_EQ(colonna("PAGAMENTO", {c.numero}), QString::number(c.pagamento));
        EXPECT_EQ(colonna("RIFINCASSO", {c.numero}), c.riferimento);
    }
    // "Altro" with nothing chosen is refused as the header's save refuses it (an operator
    // starting after the default was taken away).
    esegui("DELETE FROM TABX WHERE NOME = 'RifIncassoDefNoBollo';");
    // The loop left 00001 with payment 3 and "POS"; it is reset so that a reference already stored
    // cannot fill the box.
    esegui("UPDATE PREFATT SET RIFINCASSO = NULL, PAGAMENTO = 0 WHERE NFATTURA = '00001';");
    TFattureForm& g = apri(1);
    ASSERT_TRUE(g.Posiziona(preventivo("00001")));
    GuidaDialogo<documents::TTipoPagForm>([&] { comandi(g).Cambiatipopagamento1->trigger(); },
                                          [&](documents::TTipoPagForm& d) {
                                              d.RadioPagamento->Voci[3]->click();
                                              EXPECT_EQ(d.ComboRifIncasso->currentIndex(), -1);
                                              d.OKBtn->click();
                                              // The refused OK keeps the dialog open, so Cancel is
                                              // needed to end it.
                                              EXPECT_TRUE(d.isVisible());
                                              d.CancelBtn->click();
                                          });
    EXPECT_TRUE(avvisi().last().startsWith("Quando si imposta pagamento \"altro\""));
    EXPECT_EQ(colonna("PAGAMENTO", {"00001"}), "0");
}

// The warning depends on the document being printed and on a consent already being there. Whether
// or not it appears, the change is written.
TEST_F(ComandiFatture, ConsentOfAPrintedDocumentWarnsBeforeTheChange)
{
    impostazione("AbilitaConsenso730", "1");
    TFattureForm& f = apri(1);
    EXPECT_TRUE(comandi(f).Cambiaconsenso7301->isVisible());
    struct Caso
    {
        int stampato;
        // Text rather than a number, because it goes unquoted into the UPDATE and one case needs
        // NULL.
        const char* vecchio;
        int nuovo;
        int righeAvviso; // 0: no warning
    };
    // From 2 to 1 on a printed document the warning has three lines, from 0 to 2 it has two. An
    // unprinted document, or one whose consent was NULL, gets none.
    const Caso casi[] = {{1, "2", 1, 3}, {1, "0", 2, 2}, {0, "2", 1, 0}, {1, "NULL", 1, 0}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.vecchio) + " -> " + std::to_string(c.nuovo));
        // The prefix match also resets the internal documents, which the previous case changed
        // along with the parent.
        esegui(QStringLiteral("UPDATE PREFATT SET STAMPATO = %1, CONSENSO730 = %2 WHERE "
                              "NFATTURA STARTING WITH '00002';")
                   .arg(c.stampato)
                   .arg(QLatin1String(c.vecchio)));
        // The rows were changed behind the window's back, so it must reload before the command
        // looks at them.
        f.Aggiorna();
        ASSERT_TRUE(f.Posiziona(preventivo("00002")));
        prompts.clear();
        GuidaDialogo<documents::TConsenso730Form>(
            [&] { comandi(f).Cambiaconsenso7301->trigger(); },
            [&](documents::TConsenso730Form& d) {
                d.RadioConsenso730->Voci[c.nuovo]->click();
                d.OKBtn->click();
            });
        const QStringList testi = avvisi();
        // The confirmation comes in each case; a warning, when due, is the text before it.
        ASSERT_EQ(testi.size(), c.righeAvviso ? 2 : 1);
        if (c.righeAvviso) {
            EXPECT_EQ(testi.first().split('\n').size(), c.righeAvviso);
        }
        EXPECT_EQ(testi.last(), "Cambio consenso 730 effettuato");
        const QString n = QString::number(c.nuovo);
        EXPECT_EQ(colonna("CONSENSO730", {"00002", "00002INT01", "00002INT02"}),
                  n + '|' + n + '|' + n);
    }
}

// A test library stands in for the real one and writes its call to a file, which shows the entry
// point chosen for series 3 and the arguments passed.
TEST_F(ComandiFatture, TheDueDatesLibraryGetsTheSeriesEntryAndTheDocument)
{
    esegui("INSERT INTO FATTUR3 (ID, DATAFATTURA, NFATTURA, TIPOFATT) VALUES "
           "(GEN_ID(IDFATTUR3COUNTER, 1), CURRENT_DATE, '00001/C', 'STD UNO');");
    TFattureForm& f = apri(3);
    TFattureForm& altro = apri(3);
    const QString documento = valore("SELECT ID FROM FATTUR3 WHERE NFATTURA = '00001/C'");
    ASSERT_TRUE(f.Posiziona(documento));
    QTemporaryDir cartella;
    const QString esito = cartella.filePath("vendu.txt");
    {
        // Both variables must be set before the command runs: one says where libraries are looked
        // for, the other where the test library writes.
        VariabileAmbiente librerie("VELMO_LIB_DIR", QByteArray(VELMO_LIBRERIE_DI_PROVA));
        VariabileAmbiente file("VENDU_ESITO", esito.toUtf8());
        comandi(f).GestioneScadenze();
    }
    QFile letto(esito);
    ASSERT_TRUE(letto.open(QIODevice::ReadOnly));
    // The whole file is compared, so a second call would show as an extra line.
    EXPECT_EQ(QString::fromUtf8(letto.readAll()), "ShowScadPagFT3Form 1 1 " + documento + "\n");
    EXPECT_TRUE(avvisi().isEmpty());
    // Released when the library's window closed.
    EXPECT_TRUE(altro.DataModuleKestrumF()->CheckLockFattur3(documento, true));
    // Given back so that the first window can take the lock again below.
    altro.DataModuleKestrumF()->CheckLockFattur3(documento, false);

    // Without the library: said, and the document stays held until the window's next lock
    // or release.
    {
        // The temporary folder holds just the text file written above, so no library is found
        // there.
        VariabileAmbiente librerie("VELMO_LIB_DIR", cartella.path().toUtf8());
        comandi(f).GestioneScadenze();
    }
    EXPECT_EQ(avvisi(), QStringList({"DLL Vendu non trovata"}));
    // The other operator is refused, which shows that the first window still has the document.
    EXPECT_FALSE(altro.DataModuleKestrumF()->CheckLockFattur3(documento, true));
}

// The cases share one archive and run in sequence: the last can find the quote accepted because an
// earlier one accepted it.
TEST_F(ComandiFatture, RitornaAcceptsTheQuoteOnceAndClosesTheWindow)
{
    const QString quota = preventivo("00003");
    const QString servizi = "SELECT COUNT(*) FROM G_ESEGUITO WHERE CODICEPAZIENTE = '0000003'";
    const int prima = valore(servizi).toInt();
    struct Caso
    {
        int scelta; // -1: Cancel
        bool chiusa;
        int nuovi;
    };
    // Cancel and choice 2 leave the window open and add nothing, 3 closes it without new services,
    // 1 closes it and adds two. Choice 0 comes last, to meet a quote already accepted.
    const Caso casi[] = {{-1, false, 0}, {2, false, 0}, {3, true, 0}, {1, true, 2}, {0, false, 0}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.scelta);
        // A new window for each case, since some choices close the one they were made in.
        TFattureForm& f = apriSulCliente(QStringLiteral("0000003"));
        ASSERT_TRUE(f.Posiziona(quota));
        prompts.clear();
        // Counted again in each case, so the difference belongs to this choice alone.
        const int gia = valore(servizi).toInt();
        GuidaDialogo<documents::TRitornaPrevVelmoForm>(
            [&] { f.FrameFattureEdit1_1->ButtonRitornaVelmo->click(); },
            [&](documents::TRitornaPrevVelmoForm& d) {
                EXPECT_EQ(d.RadioTipoScelta->ItemIndex(), 0);
                if (c.scelta < 0) {
                    d.CancelBtn->click();
                    return;
                }
                d.RadioTipoScelta->Voci[c.scelta]->click();
                d.OKBtn->click();
            });
        EXPECT_EQ(f.isVisible(), !c.chiusa);
        EXPECT_EQ(valore(servizi).toInt() - gia, c.nuovi);
        if (c.scelta == 0) // the quote is accepted already (by the urgent lines)
            EXPECT_EQ(avvisi(), QStringList({"Attenzione: il preventivo risulta già accettato"}));
        else
            EXPECT_TRUE(avvisi().isEmpty()) << avvisi().join('|').toStdString();
    }
    // The total over the five cases is still 2, all from choice 1.
    EXPECT_EQ(valore(servizi).toInt() - prima, 2);
    EXPECT_EQ(valore("SELECT STATODOCUMENTO FROM PREFATT WHERE ID = " + quota), "ACCETTATO");
}

} // namespace
} // namespace test
