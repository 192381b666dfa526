// The body page of the documents window: loading, numbering, the line amount, the save of
// lines and totals as one unit, the read-only page that writes nothing, the lock lost after a
// save, and the line commands (percentage discount, net cost, discounted price, stock phrases,
// linked services, a professional's stamp); the stock phrases' register.

#include "fatture_di_prova.h"

#include "core/datamodules/data_module_kestrumf.h"
#include "documents/windows/comandi_testo.h"
#include "documents/windows/frame_fatture_testo.h"
#include "documents/windows/frasi_form.h"
#include "support/pilota_dialoghi.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

namespace test {
namespace {

using documents::TFrameFattureTestoEdit;
using documents::TTestoFatture;

// Fixture with two ways to look at one document: `cella` and `righe` read the page's lines in
// memory, `archiviate` and `testata` read what the database holds. Comparing the two shows what a
// save wrote, and a snapshot of the second taken beforehand shows that a refused save or a
// read-only page wrote nothing.
class Testo : public Documenti
{
protected:
    // The window of `serie` on its page "Testo" for the document `id`.
    TTestoFatture& entra(int serie, const QString& id)
    {
        // Every call opens a further window, so a test that calls this or `apri` twice on the same
        // id gets two operators competing for it.
        TFattureForm& f = apri(serie);
        // A failed search is reported but does not stop the test: the ASSERT macros need a
        // function returning void, and this one returns a reference.
        EXPECT_TRUE(f.Posiziona(id));
        f.TestoFatture->VaiAlTesto();
        return *f.TestoFatture;
    }
    static QString cella(TTestoFatture& t, int riga, const char* campo)
    {
        // The value goes through the edit frame's own formatter, so expectations are in its
        // notation: a decimal comma and no padding, "81,9" or "0", where the archive helpers give
        // "14.82".
        const core::TTabellaLista& l = t.Pagina->TableLista;
        return TFrameFattureTestoEdit::TestoValore(
            QLatin1String(campo), l.ValoreIn(riga, l.IndiceCampo(QLatin1String(campo))));
    }
    // The lines as "number:description" in their order.
    static QStringList righe(TTestoFatture& t)
    {
        QStringList r;
        for (int i = 0; i < t.Pagina->TableLista.NumeroRighe(); ++i)
            r << cella(t, i, "NRiga") + QLatin1Char(':') + cella(t, i, "Descrizione");
        return r;
    }
    static void scrivi(QLineEdit* e, const QString& testo)
    {
        // `setText` does not emit `editingFinished`, so the signal is sent by hand; without it the
        // frame would not learn that the field was left with a new value.
        e->setText(testo);
        emit e->editingFinished();
    }
    // A line typed into the row editor.
    static void riga(TTestoFatture& t, const QString& descrizione, const QString& quantita = {},
                     const QString& prezzo = {})
    {
        // Writes into whichever line is current. An argument left empty means the field is not
        // touched, not that it is cleared. The quantity goes before the price because a price on a
        // line without a quantity raises a warning.
        TFrameFattureTestoEdit* e = t.FrameFattureTestoEdit1;
        scrivi(e->EditDescrizione, descrizione);
        if (!quantita.isEmpty())
            scrivi(e->EditQuantita, quantita);
        if (!prezzo.isEmpty())
            scrivi(e->EditPrezzoUnitario, prezzo);
    }
    // The lines of the document in the archive, "number:description:amount".
    QStringList archiviate(const QString& tabella, const QString& id)
    {
        // The COALESCEs keep a line with a NULL description or amount in the list: concatenating
        // NULL gives NULL, which LIST skips. The inner query fixes the order before the lines are
        // joined. A document without lines gives an empty list, and a description must not contain
        // '|', which is the separator.
        return valore(QStringLiteral("SELECT LIST(NRIGA || ':' || COALESCE(DESCRIZIONE,'') || "
                                     "':' || COALESCE(IMPORTO,''), '|') FROM (SELECT * FROM %1 "
                                     "WHERE IDFATTURA=%2 ORDER BY NRIGA)")
                          .arg(tabella, id))
            .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    }
    QString testata(const QString& tabella, const QString& id)
    {
        // Joined into one string so that a single comparison covers both totals, the flag and the
        // type. The totals have no COALESCE: a NULL in either makes the whole result NULL.
        return valore(QStringLiteral("SELECT TOTALEIMPORTI || '/' || TOTALEFATTURA || '/' || "
                                     "COALESCE(FLAG1,'') || '/' || COALESCE(TIPOFATT,'') FROM %1 "
                                     "WHERE ID=%2")
                          .arg(tabella, id));
    }
    // A document of this year's invoices with no line, professional 0001.
    QString documentoVuoto()
    {
        // The id comes from the table's generator, so the function can be called repeatedly in one
        // test. The number '00090' is the same for each document made here, so they are told apart
        // by id.
        const QString id = valore(QStringLiteral("SELECT GEN_ID(IDFATTURECOUNTER, 1) FROM "
                                                 "RDB$DATABASE"));
        esegui(QStringLiteral("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, "
                              "CODICEPROFESSIONISTA, TIPOFATT, TIPOIVA, PUNTEGGIO) VALUES (%1, "
                              "CURRENT_DATE, '00090', '0000001', '0001', 'STD UNO', 0, 0);")
                   .arg(id));
        return id;
    }
};

TEST_F(Testo, LeRigheSiNumeranoSenzaBuchiEDIlPrezzoPerLaQuantitaDaLImporto)
{
    const QString id = documentoVuoto();
    TTestoFatture& t = entra(0, id);
    // 2 is the index of the body page; closing the body goes back to page 0.
    ASSERT_EQ(operatori.back().finestra->Pagina(), 2);
    EXPECT_TRUE(t.FrameFattureTestoEdit1->LabelSolaLettura->text().isEmpty());
    // A document without lines opens on line 1.
    EXPECT_EQ(righe(t), QStringList{QStringLiteral("1:")});
    // The first description goes into the blank line the page opened with, so "Nuovo" is needed
    // for B and C but not for A.
    riga(t, QStringLiteral("A"));
    for (const char* d : {"B", "C"}) {
        t.FrameFattureTestoButton1->ButtonNuovo->click();
        riga(t, QString::fromLatin1(d));
    }
    // Inserting with the first line current puts the new one ahead of it: A, B, C move from 1-3 to
    // 2-4 and N takes number 1.
    t.Pagina->TableLista.VaiARiga(0);
    t.FrameFattureTestoButton1->ButtonInserisci->click();
    riga(t, QStringLiteral("N"));
    EXPECT_EQ(righe(t), (QStringList{"1:N", "2:A", "3:B", "4:C"}));
    prompts.pushAnswer(ui::Answer::Yes);
    t.Pagina->TableLista.VaiARiga(1);
    t.FrameFattureTestoButton1->ButtonElimina->click();
    EXPECT_EQ(righe(t), (QStringList{"1:N", "2:B", "3:C"}));
    // The grid's own keys neither add nor drop a line.
    t.Pagina->GridListe->setFocus();
    // The last row is where Down could append a line, and Ctrl+Delete could remove the current
    // one; the count of 3 rules out both.
    t.Pagina->TableLista.VaiARiga(2);
    QTest::keyClick(t.Pagina->GridListe, Qt::Key_Down);
    QTest::keyClick(t.Pagina->GridListe, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(t.Pagina->TableLista.NumeroRighe(), 3);

    // 3 x 12,35 whatever amount is typed; the quantity keeps its decimals.
    TFrameFattureTestoEdit* e = t.FrameFattureTestoEdit1;
    t.Pagina->TableLista.VaiARiga(0);
    e->ImpostaProfessionista(QStringLiteral("0001"));
    // Gives the line a service, which replaces the description "N" with "Otturazione". An amount
    // on a line with no service would be set to zero.
    e->RiportaPrestazione(QStringLiteral("OTT"));
    scrivi(e->EditQuantita, QStringLiteral("3"));
    scrivi(e->EditPrezzoUnitario, QStringLiteral("12.35"));
    EXPECT_EQ(e->EditPrezzoUnitario->text(), QStringLiteral("12,35"));
    // The amount is derived, so the typed 99 gives way to 3 x 12,35 = 37,05. With the quantity
    // changed to 1,2 it becomes 14,82.
    scrivi(e->EditImporto, QStringLiteral("99"));
    EXPECT_EQ(e->EditImporto->text(), QStringLiteral("37,05"));
    scrivi(e->EditQuantita, QStringLiteral("1,2"));
    EXPECT_EQ(e->EditImporto->text(), QStringLiteral("14,82"));
    // A price without a quantity is pointed out.
    t.Pagina->TableLista.VaiARiga(1);
    scrivi(e->EditPrezzoUnitario, QStringLiteral("5"));
    EXPECT_TRUE(avvisi().last().contains(QStringLiteral("quantità")));

    ASSERT_TRUE(test::Riuscita(t.MemorizzazioneTesto(), prompts));
    // B had a price typed without a quantity and is stored with amount 0.00, while C was given no
    // figures and its amount stays NULL, shown here as empty.
    EXPECT_EQ(archiviate("RIGHE", id), (QStringList{"1:Otturazione:14.82", "2:B:0.00", "3:C:"}));
    EXPECT_EQ(valore("SELECT QUANTITA FROM RIGHE WHERE IDFATTURA=" + id + " AND NRIGA=1"),
              QStringLiteral("1.20"));
    // Only the two totals are compared; the flag and type that follow in the string do not matter
    // here. The document's total equals the sum of its lines, 14.82.
    EXPECT_TRUE(testata("FATTURE", id).startsWith(QStringLiteral("14.82/14.82/")));
}

// Money reads as money: "1.234,50" in the fields of a line not being typed into, the text to
// type over ("1234,5") in the one the cursor is in, and a refusal that says what to type.
TEST_F(Testo, GliImportiDellaRigaSiLeggonoComeDenaroESiScrivonoSenzaPuntiDellaMigliaia)
{
    const QString id = documentoVuoto();
    TTestoFatture& t = entra(0, id);
    TFrameFattureTestoEdit* e = t.FrameFattureTestoEdit1;
    e->window()->activateWindow();
    // A widget has keyboard focus only in an active window, so the checks on `hasFocus` and the
    // formatting that depends on focus need this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(e->window()));
    e->ImpostaProfessionista(QStringLiteral("0001"));
    e->RiportaPrestazione(QStringLiteral("OTT"));
    scrivi(e->EditQuantita, QStringLiteral("1"));
    scrivi(e->EditPrezzoUnitario, QStringLiteral("1234,5"));
    EXPECT_EQ(e->EditPrezzoUnitario->text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(e->EditImporto->text(), QStringLiteral("1.234,50"));

    // Tab from the description into the price offers it to be typed over.
    e->EditDescrizione->setFocus(Qt::TabFocusReason);
    QTest::keyClick(e->EditDescrizione, Qt::Key_Tab);
    ASSERT_TRUE(e->EditPrezzoUnitario->hasFocus());
    // Gaining focus changes the notation: the thousands point and the padding zero go, so
    // "1.234,50" becomes "1234,5".
    EXPECT_EQ(e->EditPrezzoUnitario->text(), QStringLiteral("1234,5"));
    // The keys replace the old price instead of being added to it, which shows that entering the
    // field selected its text. The point typed here is taken as the decimal separator.
    QTest::keyClicks(e->EditPrezzoUnitario, QStringLiteral("2500.25"));
    QTest::keyClick(e->EditPrezzoUnitario, Qt::Key_Tab);
    EXPECT_EQ(e->EditPrezzoUnitario->text(), QStringLiteral("2.500,25"));
    // The second Tab moved the cursor into the amount, so it shows the form for typing, "2500,25",
    // while the price just left is already back to "2.500,25". The next Tab does the same for the
    // amount.
    EXPECT_EQ(e->EditImporto->text(), QStringLiteral("2500,25"));
    QTest::keyClick(e->EditImporto, Qt::Key_Tab);
    EXPECT_EQ(e->EditImporto->text(), QStringLiteral("2.500,25"));
    // Passing through a field without typing changes nothing.
    EXPECT_EQ(t.Pagina->TableLista.Valore(QStringLiteral("PrezzoUnitario")).toDouble(), 2500.25);

    // Not a number: the refusal says what is expected and the price stays.
    e->EditPrezzoUnitario->setFocus(Qt::TabFocusReason);
    // The number at the start is not accepted on its own: "90 euro" is refused as a whole and the
    // field returns to the last good price, 2.500,25.
    QTest::keyClicks(e->EditPrezzoUnitario, QStringLiteral("90 euro"));
    QTest::keyClick(e->EditPrezzoUnitario, Qt::Key_Tab);
    ASSERT_FALSE(avvisi().isEmpty());
    EXPECT_TRUE(avvisi().last().contains(QStringLiteral("non è un numero valido")));
    EXPECT_EQ(e->EditPrezzoUnitario->text(), QStringLiteral("2.500,25"));

    ASSERT_TRUE(t.MemorizzazioneTesto());
    EXPECT_EQ(archiviate("RIGHE", id), QStringList{QStringLiteral("1:Otturazione:2500.25")});
}

TEST_F(Testo, UnImportoSenzaPrestazioneSiAzzeraEUnInsertRifiutatoLasciaTuttoComEra)
{
    const QString id = documentoVuoto();
    TTestoFatture& t = entra(0, id);
    // A line with 1 x 5 but no service code. The check runs when the line is left, here by adding
    // another, and clears the unit price as well as the amount, since the price would otherwise
    // produce the amount again.
    riga(t, QStringLiteral("Senza codice"), QStringLiteral("1"), QStringLiteral("5"));
    t.FrameFattureTestoButton1->ButtonNuovo->click();
    EXPECT_TRUE(avvisi().contains(
        QStringLiteral("Attenzione: ad ogni importo deve risultare associata una prestazione")));
    EXPECT_EQ(cella(t, 0, "Importo"), QStringLiteral("0"));
    EXPECT_EQ(cella(t, 0, "PrezzoUnitario"), QStringLiteral("0"));
    riga(t, QStringLiteral("Prima"));
    // This first save gives the archive a known content, so that the refused one below has
    // something it could damage.
    ASSERT_TRUE(test::Riuscita(t.MemorizzazioneTesto(), prompts));
    const QStringList prima = archiviate("RIGHE", id);
    const QString totali = testata("FATTURE", id);

    // The archive refuses the second line: the delete and the first insert go back too.
    esegui(QStringLiteral("ALTER TABLE RIGHE ADD CONSTRAINT CK_PROVA CHECK (DESCRIZIONE IS "
                          "NULL OR DESCRIZIONE <> 'RIFIUTATA');"));
    // The first line is changed to a service the archive would accept. If the save were not a
    // single transaction, "Igiene orale" would be found there after the failure on the second
    // line.
    t.Pagina->TableLista.VaiARiga(0);
    t.FrameFattureTestoEdit1->ImpostaProfessionista(QStringLiteral("0001"));
    t.FrameFattureTestoEdit1->RiportaPrestazione(QStringLiteral("IGO"));
    t.Pagina->TableLista.VaiARiga(1);
    riga(t, QStringLiteral("RIFIUTATA"));
    EXPECT_FALSE(t.MemorizzazioneTesto());
    EXPECT_EQ(avvisi().last(), QStringLiteral("Errore interno durante il salvataggio del testo"));
    EXPECT_EQ(archiviate("RIGHE", id), prima);
    EXPECT_EQ(testata("FATTURE", id), totali);
    // The lines stay in memory, still to be saved, and the page keeps its document.
    EXPECT_EQ(cella(t, 0, "Descrizione"), QStringLiteral("Igiene orale"));
    EXPECT_TRUE(t.Modificato());
    EXPECT_TRUE(t.Pagina->Bloccata());
    EXPECT_FALSE(t.Pagina->SolaLettura());
}

TEST_F(Testo, UnaPaginaInSolaLetturaNonScriveNullaNeppureUscendo)
{
    // Linked services on: an editable page would add a line when left.
    impostazione(QStringLiteral("AbGestPrestColl"), QStringLiteral("1"));
    esegui(
        QStringLiteral("INSERT INTO PRCOLL (CODICEPROFESSIONISTA, CODICEPRESTPRINCIPALE, "
                       "CODICEPRESTCOLLEGATA, PERCENTUALE) VALUES ('0001', 'IGO', 'OTT', 30);"));
    // `this->` is required: inside its own initializer the plain name would already mean the local
    // variable, not the fixture's method.
    const QString id = this->id("FATTURE", "00001");
    struct Caso
    {
        const char* nome;
        std::function<void()> prepara;
        const char* banner;
    };
    // Each `prepara` runs after the window has found the document and before its body is entered.
    // The page therefore has to check the state at the moment of entry; what the list had read
    // earlier is out of date.
    const Caso casi[] = {
        {"contabilizzato dopo la lettura della lista",
         [&] { esegui("UPDATE FATTURE SET PUNTEGGIO=1 WHERE ID=" + id + ";"); },
         "DOCUMENTO GIA' CONTABILIZZATO"},
        {"interno", [&] { esegui("UPDATE FATTURE SET TIPOFATT='INT UNO' WHERE ID=" + id + ";"); },
         "DOCUMENTO INTERNO NON MODIFICABILE"},
        {"tenuto da un altro operatore",
         [&] {
             // A second window enters first and takes the lock, so the window under test finds the
             // document occupied.
             TTestoFatture& altro = entra(0, id);
             EXPECT_TRUE(altro.Pagina->Bloccata());
         },
         "TESTO OCCUPATO DA UN ALTRO UTENTE"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // The changes made by the previous case remain in the database, so the document is made
        // editable again before each turn.
        esegui("UPDATE FATTURE SET PUNTEGGIO=0, TIPOFATT='STD UNO' WHERE ID=" + id + ";");
        TFattureForm& f = apri(0);
        ASSERT_TRUE(f.Posiziona(id));
        c.prepara();
        // The snapshots come after `prepara`, because a case may change the type, which is part of
        // `testata`. What is compared is then only the effect of entering and leaving.
        const QStringList righePrima = archiviate("RIGHE", id);
        const QString testataPrima = testata("FATTURE", id);
        f.TestoFatture->VaiAlTesto();
        TTestoFatture& t = *f.TestoFatture;
        EXPECT_EQ(t.FrameFattureTestoEdit1->LabelSolaLettura->text(), QLatin1String(c.banner));
        EXPECT_TRUE(t.Pagina->SolaLettura());
        EXPECT_FALSE(t.FrameFattureTestoButton1->ButtonMemorizza->isEnabled());
        EXPECT_TRUE(t.FrameFattureTestoButton1->ButtonChiudi->isEnabled());
        // The discount is refused, leaving writes nothing.
        t.InserisciScontoPercentuale();
        EXPECT_TRUE(t.Chiudi());
        EXPECT_EQ(f.Pagina(), 0);
        EXPECT_EQ(archiviate("RIGHE", id), righePrima);
        EXPECT_EQ(testata("FATTURE", id), testataPrima);
        // Drops this turn's operators, the competing one included, before the next turn opens its
        // own. `f` and `t` must not be used after this.
        operatori.clear();
    }
}

TEST_F(Testo, UnBloccoPersoDopoIlRilascioRendeLaPaginaDiSolaLettura)
{
    const QString id = this->id("FATTURE", "00001");
    TTestoFatture& t = entra(0, id);
    const QStringList prima = archiviate("RIGHE", id);
    // An unsaved change that must not reach the archive once the lock has gone to someone else.
    riga(t, QStringLiteral("Cambiata"));
    // Another operator takes the document the moment the save lets it go.
    TFattureForm& altro = apri(0);
    TFrameFattureTestoEdit* e = t.FrameFattureTestoEdit1;
    // The original callback is copied before it is replaced, so the wrapper can still do the real
    // locking through it.
    const auto rilascia = e->Blocca;
    e->Blocca = [&](const QString& chiave, bool prendi) {
        // The real release has to come first: the other operator can take the lock only once it is
        // free. Doing it inside the callback puts the takeover before any later step of the save.
        const bool r = rilascia(chiave, prendi);
        if (!prendi) {
            EXPECT_TRUE(altro.DataModuleKestrumF()->CheckLockFatture(id, true));
        }
        return r;
    };
    EXPECT_FALSE(t.MemorizzazioneTesto());
    // Nothing written over the other operator's document, and the page no longer editable.
    EXPECT_EQ(archiviate("RIGHE", id), prima);
    EXPECT_TRUE(t.Pagina->SolaLettura());
    EXPECT_EQ(e->LabelSolaLettura->text(), QStringLiteral("TESTO OCCUPATO DA UN ALTRO UTENTE"));
    EXPECT_FALSE(t.FrameFattureTestoButton1->ButtonMemorizza->isEnabled());
}

TEST_F(Testo, LoScontoPercentualeSiRipartisceSulleAliquoteERifiutaUnTotaleZero)
{
    // An empty `righe` means the document is used with the lines it already has. An empty part in
    // `sconti` or `imponibili` stands for a value that is not set.
    struct Caso
    {
        const char* nome;
        QString id;
        std::function<void(TTestoFatture&)> righe;
        QStringList sconti; // "amount/percentage/rate" of the discount lines
        QString imponibili; // TOTALEIMPORTI/IMPONIBILE1/IMPONIBILE2 afterwards
    };
    const QString vuoto = documentoVuoto();
    // First case: 10% of 200 is 20, leaving 180, and the discount carries 25, the mean of 50 and
    // nothing over two equal amounts. Second case: 5 on a base of 50 at rate 10 and 10 on a base
    // of 100 at rate 22, leaving 45 and 90, which add up to 135.
    const Caso casi[] = {
        {"due righe da 100, una al 50 %",
         vuoto,
         [](TTestoFatture& t) {
             TFrameFattureTestoEdit* e = t.FrameFattureTestoEdit1;
             e->ImpostaProfessionista(QStringLiteral("0001"));
             for (const char* perc : {"50", ""}) {
                 // Adds a line only when the last one is in use: the first turn fills the blank
                 // line of the empty document, the second needs a new one.
                 if (t.Pagina->TableLista.NumeroRighe() == 0 ||
                     !cella(t, t.Pagina->TableLista.NumeroRighe() - 1, "Descrizione").isEmpty())
                     t.FrameFattureTestoButton1->ButtonNuovo->click();
                 e->RiportaPrestazione(QStringLiteral("OTT"));
                 scrivi(e->EditPrezzoUnitario, QStringLiteral("100"));
                 // The percentage is set directly on the table instead of through the editor, so
                 // the table's write protection is lifted for this one value and put back at once.
                 t.Pagina->TableLista.ProteggiSolaLettura(false);
                 t.Pagina->TableLista.Imposta(QStringLiteral("Percentuale"),
                                              *perc ? QVariant(50.0) : QVariant());
                 t.Pagina->TableLista.ProteggiSolaLettura(true);
             }
         },
         {QStringLiteral("-20/25/")},
         QStringLiteral("180.00//")},
        {"due aliquote",
         this->id("FATTURE", "00002"),
         {},
         {QStringLiteral("-5/0/10"), QStringLiteral("-10/0/22")},
         QStringLiteral("135.00/90.00/45.00")},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        TTestoFatture& t = entra(0, c.id);
        if (c.righe)
            c.righe(t);
        const int prima = t.Pagina->TableLista.NumeroRighe();
        // Two answers for one command: "dieci" is refused with a warning and the question is asked
        // again, then "10" is accepted.
        prompts.pushInput(QStringLiteral("dieci"));
        prompts.pushInput(QStringLiteral("10"));
        t.InserisciScontoPercentuale();
        EXPECT_TRUE(
            avvisi().contains(QStringLiteral("Attenzione: inserire una percentuale valida")));
        // The command adds one blank separating line and then one discount line per rate: the
        // first case goes from 2 lines to 4.
        ASSERT_EQ(t.Pagina->TableLista.NumeroRighe(), prima + 1 + c.sconti.size());
        EXPECT_TRUE(cella(t, prima, "Descrizione").isEmpty());
        for (int k = 0; k < c.sconti.size(); ++k) {
            // Skips the existing lines and the blank separator, which sits at index `prima`.
            const int r = prima + 1 + k;
            EXPECT_EQ(cella(t, r, "CodicePrestazione"), QStringLiteral("Sconto"));
            EXPECT_EQ(cella(t, r, "Descrizione"), QStringLiteral("Sconto 10%"));
            EXPECT_EQ(cella(t, r, "Quantita"), QStringLiteral("1"));
            EXPECT_EQ(cella(t, r, "Importo") + '/' + cella(t, r, "Percentuale") + '/' +
                          cella(t, r, "AliquotaIva"),
                      c.sconti.at(k));
        }
        EXPECT_EQ(valore("SELECT TOTALEIMPORTI || '/' || COALESCE(IMPONIBILE1,'') || '/' || "
                         "COALESCE(IMPONIBILE2,'') FROM FATTURE WHERE ID=" +
                         c.id),
                  c.imponibili);
        // Saved, and still to be saved again with the internal documents when left.
        EXPECT_TRUE(t.Modificato());
        operatori.clear();
    }
    // A body whose amounts total 0 has nothing to discount.
    TTestoFatture& z = entra(0, documentoVuoto());
    riga(z, QStringLiteral("Solo testo"));
    prompts.pushInput(QStringLiteral("10"));
    z.InserisciScontoPercentuale();
    EXPECT_TRUE(avvisi().last().contains(QStringLiteral("totale degli importi")));
    // The refusal comes before any change: not even the separating line has been added.
    EXPECT_EQ(z.Pagina->TableLista.NumeroRighe(), 1);
}

TEST_F(Testo, CostiNettiEPrezzoScontatoSiCalcolanoAlCentesimo)
{
    // The net cost is the base less the percentage, 80 - 25% = 60, and the inverse is (80 - 70) /
    // 80 = 12,5%. With a base of 0 that division has no meaning, so the function returns false.
    // The comparisons are exact, so 45,50 less 10% must come out as the very double written 40.95.
    EXPECT_EQ(documents::CostoNetto(80, 25), 60.0);
    double perc = 0;
    ASSERT_TRUE(documents::PercentualeDaCosto(80, 70, perc));
    EXPECT_EQ(perc, 12.5);
    EXPECT_FALSE(documents::PercentualeDaCosto(0, 70, perc));
    EXPECT_EQ(documents::PrezzoScontato(45.50, 10), 40.95);

    impostazione(QStringLiteral("PrezziFissi"), QStringLiteral("1"));
    const QString id = documentoVuoto();
    TTestoFatture& t = entra(0, id);
    TFrameFattureTestoEdit* e = t.FrameFattureTestoEdit1;
    e->ImpostaProfessionista(QStringLiteral("0001"));
    e->RiportaPrestazione(QStringLiteral("IGO"));
    scrivi(e->EditQuantita, QStringLiteral("2"));
    scrivi(e->EditPrezzoUnitario, QStringLiteral("45,50"));
    PilotaDialoghi pilota;
    // The step is queued before the click that opens the dialog, because the dialog has to be
    // filled in and closed while that call is still running.
    pilota.accodaPasso(QStringLiteral("InsSconForm"), [](QWidget& w) {
        auto* f = static_cast<documents::TInsSconForm*>(&w);
        EXPECT_EQ(f->EditPrezzoCorrente->text(), QStringLiteral("45,5"));
        f->EditPercSconto->setText(QStringLiteral("10"));
        emit f->EditPercSconto->editingFinished();
        EXPECT_EQ(f->EditImportoScontato->text(), QStringLiteral("40,95"));
        f->ButtonOk->click();
    });
    e->ButtonPrezzoUnitarioClick();
    // The discounted price replaces the unit price, and the amount follows from it: 2 x 40,95 =
    // 81,9.
    EXPECT_EQ(cella(t, 0, "PrezzoUnitario"), QStringLiteral("40,95"));
    EXPECT_EQ(cella(t, 0, "Importo"), QStringLiteral("81,9"));

    // With fixed prices the percentage goes through the net cost, here of a base of 80.
    scrivi(e->EditPrezzoUnitario, QStringLiteral("80"));
    pilota.accodaPasso(QStringLiteral("CostiNetForm"), [](QWidget& w) {
        auto* f = static_cast<documents::TCostiNetForm*>(&w);
        f->EditPercentuale->clear();
        // Typed key by key, with no `editingFinished`: the two fields must update each other
        // during typing. 25% of 80 gives 60, then a cost of 70 gives back 12,5%.
        QTest::keyClicks(f->EditPercentuale, QStringLiteral("25"));
        EXPECT_EQ(f->EditCostoNetto->text(), QStringLiteral("60"));
        f->EditCostoNetto->clear();
        QTest::keyClicks(f->EditCostoNetto, QStringLiteral("70"));
        EXPECT_EQ(f->EditPercentuale->text(), QStringLiteral("12,5"));
        f->ButtonOk->click();
    });
    e->ButtonPercentualeClick();
    EXPECT_EQ(cella(t, 0, "Percentuale"), QStringLiteral("12,5"));
    // The percentage leaves the amount alone: it is still 2 x 80.
    EXPECT_EQ(cella(t, 0, "Importo"), QStringLiteral("160"));
    // Both dialogs really opened; a step left over would mean that its checks were not run.
    EXPECT_EQ(pilota.passiRimasti(), 0);
}

TEST_F(Testo, IComandiDiRigaSenzaRigheChiedonoPrimaUnaRigaENonApronoNulla)
{
    TTestoFatture& t = entra(0, documentoVuoto());
    // An empty document opens with a blank line, so that one has to be deleted to reach a page
    // with no lines.
    prompts.pushAnswer(ui::Answer::Yes);
    t.FrameFattureTestoButton1->ButtonElimina->click();
    ASSERT_EQ(t.Pagina->TableLista.NumeroRighe(), 0);
    // Clears what the deletion left behind, so that the list of warnings below holds exactly one
    // for each of the three buttons.
    prompts.clear();
    TFrameFattureTestoEdit* e = t.FrameFattureTestoEdit1;
    e->ImpostaProfessionista(QStringLiteral("0001"));
    // No step is queued: the object is here to record the windows that open, and its list must
    // stay empty.
    PilotaDialoghi pilota;
    e->ButtonCodicePrestazioneClick();
    e->ButtonPercentualeClick();
    e->ButtonPrezzoUnitarioClick();
    EXPECT_EQ(avvisi(), QStringList(3, QStringLiteral("Inserire prima una riga")));
    EXPECT_TRUE(pilota.finestre().isEmpty());
    EXPECT_EQ(t.Pagina->TableLista.NumeroRighe(), 0);
}

TEST_F(Testo, UnaFraseDiTreRigheEntraDopoLaRigaCorrente)
{
    // The phrase is stored as one text with CR LF between its parts; each part becomes a line of
    // the document.
    esegui(QStringLiteral("INSERT INTO FRASI (CODICE, TITOLO, MEMOFRASI) VALUES (9, 'TRE', "
                          "'uno' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'due' || ASCII_CHAR(13) "
                          "|| ASCII_CHAR(10) || 'tre');"));
    struct Caso
    {
        int righe, corrente;
        QStringList attese;
    };
    const Caso casi[] = {
        {5, 1, {"1:a", "2:b", "3:uno", "4:due", "5:tre", "6:c", "7:d", "8:e"}},
        {5, 4, {"1:a", "2:b", "3:c", "4:d", "5:e", "6:uno", "7:due", "8:tre"}},
        {1, 0, {"1:uno", "2:due", "3:tre", "4:a"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.corrente);
        TTestoFatture& t = entra(0, documentoVuoto());
        for (int i = 0; i < c.righe; ++i) {
            // The first letter goes into the blank line the page opens with; the others need a
            // line of their own.
            if (i > 0)
                t.FrameFattureTestoButton1->ButtonNuovo->click();
            riga(t, QString(QChar('a' + i)));
        }
        t.Pagina->TableLista.VaiARiga(c.corrente);
        // The way of adding is worked out from the number of lines and the current row, so both
        // must describe the page as it is at this moment.
        t.FrameFattureTestoEdit1->RiportaFrase(
            QStringLiteral("9"), documents::TTestoFatture::ModoAggiunta(c.righe, c.corrente));
        EXPECT_EQ(righe(t), c.attese);
        operatori.clear();
    }
}

TEST_F(Testo, LePrestazioniCollegateSiAggiungonoUnaVoltaSola)
{
    impostazione(QStringLiteral("AbGestPrestColl"), QStringLiteral("1"));
    // Links OTT to IGO at 30% for professional '0001', the one `documentoVuoto` gives the
    // document.
    esegui(
        QStringLiteral("INSERT INTO PRCOLL (CODICEPROFESSIONISTA, CODICEPRESTPRINCIPALE, "
                       "CODICEPRESTCOLLEGATA, PERCENTUALE) VALUES ('0001', 'IGO', 'OTT', 30);"));
    const QString id = documentoVuoto();
    TTestoFatture& t = entra(0, id);
    TFrameFattureTestoEdit* e = t.FrameFattureTestoEdit1;
    e->RiportaPrestazione(QStringLiteral("IGO"));
    scrivi(e->EditQuantita, QStringLiteral("2"));
    scrivi(e->EditPrezzoUnitario, QStringLiteral("200"));
    t.FrameFattureTestoButton1->ButtonNuovo->click();
    riga(t, QStringLiteral("Nota"));
    // Scanned from the first line, whichever is current.
    ASSERT_TRUE(e->CheckPrestazioniCollegate(id));
    // The linked service goes right after its principal with a blank line on either side, so
    // "Nota" moves from 2 to 5. Its price is 30% of 200 = 60, and with the principal's quantity of
    // 2 the amount is 120.
    EXPECT_EQ(righe(t), (QStringList{"1:Igiene orale", "2:", "3:Otturazione", "4:", "5:Nota"}));
    EXPECT_EQ(cella(t, 2, "CodicePrestazione"), QStringLiteral("OTT"));
    EXPECT_EQ(cella(t, 2, "PrezzoUnitario"), QStringLiteral("60"));
    EXPECT_EQ(cella(t, 2, "Importo"), QStringLiteral("120"));
    EXPECT_EQ(avvisi().last(), QStringLiteral("Attenzione: alla prestazione IGO risulta collegata "
                                              "la prestazione OTT che comporta un ulteriore "
                                              "adddebito di 120 euro."));
    // The second scan finds OTT already there and adds nothing. This matters because leaving an
    // editable page scans again.
    ASSERT_TRUE(e->CheckPrestazioniCollegate(id));
    EXPECT_EQ(t.Pagina->TableLista.NumeroRighe(), 5);
    // Left, the page saves the lines with the linked one.
    EXPECT_TRUE(t.Chiudi());
    EXPECT_EQ(archiviate("RIGHE", id).size(), 5);
}

TEST_F(Testo, IlTimbroScriveICodiciComeSonoSenzaLeggereOltre)
{
    // The keys starting with T are switches: 1 prints the item of the same name, 0 leaves it out.
    QVariantMap p{{"TTITOLO", 1},
                  {"TITOLO", QStringLiteral("Prof.")},
                  {"TRAGSOC", 1},
                  {"RAGSOC", QStringLiteral("BIANCHI MARIA ANTONIETTA DELLE ROSE DI MONTAGNA")},
                  {"TPI", 1},
                  {"PI", QStringLiteral("12345678901")},
                  {"TCF", 1},
                  {"CF", QStringLiteral("BNCMRA80A01F205X")}};
    QStringList r = documents::RigheTimbroProfess(p);
    // Stops the test if lines are missing, since reading past the end of the list with `at` would
    // abort the whole program.
    ASSERT_GE(r.size(), 5);
    // The name breaks between words: "ROSE" would bring the first line from 36 to 41 characters.
    // The rest is indented by six blanks, the width of "Prof. ".
    EXPECT_EQ(r.at(0), QStringLiteral("Prof. BIANCHI MARIA ANTONIETTA DELLE"));
    EXPECT_EQ(r.at(1), QStringLiteral("      ROSE DI MONTAGNA"));
    // A blank follows each digit, the last one included. The tax code is split into groups of 3,
    // 3, 5 and 5 characters.
    EXPECT_EQ(r.at(2), QStringLiteral("Partita IVA 1 2 3 4 5 6 7 8 9 0 1 "));
    EXPECT_EQ(r.at(3), QStringLiteral("Cod. Fisc. BNC MRA 80A01 F205X"));
    EXPECT_EQ(r.at(4), QString());
    // Codes shorter than usual are printed as far as they go: "BNCMR" fills one group and part of
    // the second. Without the name the title stands alone, and the lines after it move up by one.
    p["PI"] = QStringLiteral("123");
    p["CF"] = QStringLiteral("BNCMR");
    p["TRAGSOC"] = 0;
    r = documents::RigheTimbroProfess(p);
    EXPECT_EQ(r.at(0), QStringLiteral("Prof. "));
    EXPECT_EQ(r.at(1), QStringLiteral("Partita IVA 1 2 3 "));
    EXPECT_EQ(r.at(2), QStringLiteral("Cod. Fisc. BNC MR"));
}

TEST_F(Testo, DodiciFrasiDiFilaHannoDodiciCodici)
{
    // The table is emptied so that numbering starts from 1.
    esegui(QStringLiteral("DELETE FROM FRASI;"));
    TFattureForm& f = apri(0);
    std::unique_ptr<documents::TFrasiForm> w(
        documents::TFrasiForm::CreaConDataModule(nullptr, f.Uso()));
    w->show();
    // Twelve goes past 9, where comparing codes as text would put "9" after "10" and hand out 10
    // twice.
    for (int i = 1; i <= 12; ++i) {
        w->FrameFrasiEdit1_1->ButtonNuovo->click();
        EXPECT_EQ(w->FrameFrasiEdit2_1->EditCodice->text(), QString::number(i));
        w->FrameFrasiEdit2_1->EditTitolo->setText(QStringLiteral("L'%1").arg(i));
        w->FrameFrasiEdit2_1->MemoFrase->setPlainText(QStringLiteral("Frase n. %1").arg(i));
        w->FrameFrasiEdit2_1->ButtonMemorizza->click();
    }
    EXPECT_EQ(valore("SELECT COUNT(DISTINCT CODICE) || '/' || MAX(CODICE) FROM FRASI"),
              QStringLiteral("12/12"));
    // The apostrophe typed in the title is stored as an acute accent.
    EXPECT_EQ(valore("SELECT TITOLO FROM FRASI WHERE CODICE=10"), QStringLiteral("L´10"));
    // In pick mode "Ritorna" gives the current phrase.
    std::unique_ptr<documents::TFrasiForm> s(
        documents::TFrasiForm::CreaConDataModule(nullptr, f.Uso()));
    s->SettaPerRicerca();
    s->show();
    // The search has to match the stored title: "l'11" is typed in lower case with a plain
    // apostrophe and still finds "L´11".
    s->FrameFrasiRicerche1->EditTitolo->setText(QStringLiteral("l'11"));
    s->FrameFrasiRicerche1->ButtonAttivaSel->click();
    ASSERT_EQ(s->QueryFrasi->NumeroRighe(), 1);
    s->FrameFrasiRicerche1->ButtonRitorna->click();
    EXPECT_EQ(s->RisultatoModale, documents::TFrasiForm::TRisultato::Ok);
    EXPECT_EQ(s->CodiceScelto(), QStringLiteral("11"));
}

// The phrase is typed as the other memos of the program are: Tab goes on to the next control
// and types nothing into the phrase (Ctrl+Tab still types a tab).
TEST_F(Testo, IlTabNellaFrasePassaOltreSenzaScrivere)
{
    TFattureForm& f = apri(0);
    std::unique_ptr<documents::TFrasiForm> w(
        documents::TFrasiForm::CreaConDataModule(nullptr, f.Uso()));
    w->show();
    // Without an active window the memo could not get the focus, and both focus checks below would
    // say nothing about Tab.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->FrameFrasiEdit1_1->ButtonNuovo->click();
    QPlainTextEdit* frase = w->FrameFrasiEdit2_1->MemoFrase;
    frase->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(frase->hasFocus());
    QTest::keyClicks(frase, QStringLiteral("Uno"));
    QTest::keyClick(frase, Qt::Key_Tab);
    EXPECT_EQ(frase->toPlainText(), QStringLiteral("Uno"));
    EXPECT_FALSE(frase->hasFocus());
}

} // namespace
} // namespace test
