// The documents window: its five series, the record cycle against a second operator, the
// search criteria, pick mode, a patient's quotes, the pre-invoice conversion and the
// professional's own number.

#include "fatture_di_prova.h"

#include "core/datasets/data_set.h"
#include "core/grid/qor_grid.h"
#include "core/windows/motore_record.h"
#include "documents/engine/serie.h"
#include "documents/windows/dati_documenti.h"
#include "platform/db/db.h"
#include "support/pilota_dialoghi.h"

#include <QApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace test {
namespace {

using core::TModalitaRecord;

// These texts are compared for full equality with the warnings the window showed, often as a list
// that must hold nothing else. A changed accent or comma, or one extra prompt, therefore fails the
// tests that use them.
const QString kInUso =
    QStringLiteral("Attenzione: il record corrente è già in uso da parte di un altro operatore");
const QString kCancellato =
    QStringLiteral("Il record selezionato è già stato cancellato da un altro utente");
const QString kContabilizzato =
    QStringLiteral("Il documento corrente è già stato contabilizzato: impossibile modificarlo");
const QString kConTesto = QStringLiteral("Il documento selezionato contiene un testo");

// The callback sets professional 0001 on all five windows, but only series 4 is expected to be
// filtered by it. The lists of series 0 to 3 must still hold their whole table.
TEST_F(Documenti, LeCinqueSerieSiApronoSulleLoroTabelleConLeLoroDidascalie)
{
    // One row per series. The title is given as a prefix, so "Gestione pre" can stop before the
    // words that differ from the other titles.
    struct Caso
    {
        int serie;
        const char* didascalia;
        const char* tabella;
        // The layout number the grid must report. The values do not follow the series order, so
        // they are spelled out rather than computed from the index.
        int griglia;
    };
    const Caso casi[] = {{0, "Gestione fatture - Utente: ", "FATTURE", 36},
                         {1, "Gestione pre", "PREFATT", 38},
                         {2, "Gestione fatture linea 2 - Utente: ", "FATTUR2", 40},
                         {3, "Gestione fatture linea 3 - Utente: ", "FATTUR3", 134},
                         {4, "Gestione fatture professionisti - Utente: ", "FTPROF", 42}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.serie);
        TFattureForm& f = apri(c.serie, [](TFattureForm& f) { f.ImpostaProfessionista("0001"); });
        EXPECT_TRUE(f.windowTitle().startsWith(QString::fromUtf8(c.didascalia)));
        EXPECT_TRUE(f.windowTitle().contains(QStringLiteral(" - Ditta: DEMO")));
        EXPECT_EQ(f.GridFatture->Situazione(), c.griglia);
        // The SQL lines are joined with a blank, so a line break between two words of the FROM
        // clause still gives the single space the expected text has.
        EXPECT_TRUE(f.QueryFatture->SQL.join(QLatin1Char(' '))
                        .contains(QStringLiteral("FROM %1 LEFT JOIN CLIENTI").arg(c.tabella)));
        // The expected count is read from the archive, not written as a constant, so the demo data
        // can grow without touching this test. For series 4 the same professional filter is added
        // to the count.
        EXPECT_EQ(
            f.QueryFatture->NumeroRighe(),
            valore(QStringLiteral("SELECT COUNT(*) FROM %1%2")
                       .arg(c.tabella, c.serie == 4
                                           ? QStringLiteral(" WHERE CODICEPROFESSIONISTA='0001'")
                                           : QString()))
                .toInt());
        EXPECT_EQ(f.FrameFattureEdit1_1->EditNFTProf->isVisible(), c.serie == 4);
    }
    EXPECT_TRUE(avvisi().isEmpty()) << avvisi().join(QLatin1Char('|')).toStdString();
}

// The decoded texts normally arrive through a timer. The first half forces them with
// DecodificaSubito so they can be read at once, and the second half checks the delayed path by
// looking at the pending timer.
TEST_F(Documenti, LaVistaMostraIlDocumentoCorrenteConImportiEDecodifiche)
{
    TFattureForm& f = apri(0);
    ASSERT_TRUE(f.Posiziona(id("FATTURE", "00002")));
    auto* v = f.FrameFattureEdit1_1;
    v->DecodificaSubito();
    EXPECT_EQ(v->EditCodiceCliente->text(), QStringLiteral("0000003"));
    EXPECT_FALSE(v->MemoRagSocCliente->toPlainText().isEmpty());
    EXPECT_FALSE(v->EditRagSocProfessionista->text().isEmpty());
    // Several rates: the third totals panel, money as money.
    EXPECT_TRUE(v->PanelTotali[2]->isVisibleTo(v));
    // isVisibleTo asks whether the panel would show if the frame did, so the answer does not
    // depend on the page or window being on screen.
    EXPECT_FALSE(v->PanelTotali[0]->isVisibleTo(v));
    // The amount is compared as displayed text: two decimals and a comma as separator.
    EXPECT_EQ(v->EditTotFattura2->text(), QStringLiteral("177,00"));
    // A code typed over empties its texts at once and decodes them after the pause.
    v->EditCodiceProfessionista->setText(QStringLiteral("ZZZ"));
    // No event loop runs between the change of code and these two checks. The old name must
    // therefore vanish inside the text change itself, so it is not left standing beside a code it
    // does not belong to, while the timer is still waiting.
    EXPECT_TRUE(v->EditRagSocProfessionista->text().isEmpty());
    EXPECT_TRUE(v->DecodificaProfessionista->Timer->isActive());
}

// Calls AggiungiCriteri directly, without a window, and looks at its three outputs: the SQL
// conditions, the bound values and the summary shown to the user. The user's text has to travel as
// a parameter, with its wildcards escaped, while the summary keeps it as typed apart from the
// capitals.
TEST_F(Documenti, ICriteriSonoLegatiEIlTestoDellUtenteResta)
{
    // A null pointer in condizione or sommario means that output is not checked in this case. A
    // null parametro is stronger: it expects no condition and no value at all. An empty sommario
    // differs from a null one, since it requires the summary to be empty.
    struct Caso
    {
        documents::TCriteriDocumenti criteri;
        const char* condizione;
        const char* parametro;
        QVariant valore;
        const char* sommario;
    };
    // The criteria fields are filled in the order date, number, client code, name. "D'ANGELO" is
    // bound as %D´ANGELO% with an acute accent but summarised with the plain apostrophe. "5%"
    // becomes %5\%%, so the typed percent sign is a literal between two wildcards. "a_b" is raised
    // to capitals and its underscore escaped. 31/02/2024 is no real date and must add nothing.
    const Caso casi[] = {
        {{{}, {}, {}, QStringLiteral("D'ANGELO")},
         "AND(UPPER(CLIENTI.RAGSOC) LIKE :CR_RAGSOC ESCAPE '\\')",
         "CR_RAGSOC",
         QStringLiteral("%D´ANGELO%"),
         "UPPER(RAGSOC) LIKE %D'ANGELO%;"},
        {{{}, QStringLiteral("12")},
         "AND(UPPER(FATTURE.NFATTURA) LIKE :CR_NUMERO ESCAPE '\\')",
         "CR_NUMERO",
         QStringLiteral("%12%"),
         "UPPER(NFATTURA) LIKE %12%;"},
        {{{}, QStringLiteral("5%")}, nullptr, "CR_NUMERO", QStringLiteral("%5\\%%"), nullptr},
        {{{}, {}, QStringLiteral("a_b")},
         nullptr,
         "CR_CLIENTE",
         QStringLiteral("%A\\_B%"),
         "UPPER(CODICECLIENTE) LIKE %A_B%;"},
        {{QStringLiteral("3/2/2025")},
         "AND(FATTURE.DATAFATTURA=:CR_DATA)",
         "CR_DATA",
         QDate(2025, 2, 3),
         "DATAFATTURA=3/2/2025;"},
        {{QStringLiteral("31/02/2024")}, nullptr, nullptr, {}, ""},
    };
    for (const Caso& c : casi) {
        QStringList sql;
        QHash<QString, QVariant> valori;
        QString sommario;
        documents::AggiungiCriteri(QStringLiteral("FATTURE"), c.criteri, sql, valori, sommario);
        // value(0) returns an empty string when no condition was added, so a failing case is
        // reported as a mismatch instead of reading past the end of the list.
        if (c.condizione) {
            EXPECT_EQ(sql.value(0), QString::fromUtf8(c.condizione));
        }
        if (c.parametro)
            EXPECT_EQ(valori.value(QString::fromLatin1(c.parametro)), c.valore);
        else
            EXPECT_TRUE(sql.isEmpty() && valori.isEmpty());
        if (c.sommario) {
            EXPECT_EQ(sommario, QString::fromUtf8(c.sommario));
        }
    }
}

// The same escaping seen through the window: unescaped, the typed percent sign would turn the
// pattern into wildcards alone and match every number.
TEST_F(Documenti, UnPercentoCercatoNelNumeroNonTrovaTutto)
{
    TFattureForm& f = apri(0);
    // An empty list from the start would make the later check for an empty result pass without
    // proving anything.
    ASSERT_GT(f.QueryFatture->NumeroRighe(), 0);
    f.SettaPagina(1);
    f.FrameFattureRicerche1->EditNumero->setText(QStringLiteral("%"));
    f.FrameFattureRicerche1->ButtonAttivaSel->click();
    EXPECT_TRUE(f.QueryFatture->Vuoto());
    // The second search starts from the empty result of the first, so it also shows that a new
    // search replaces the previous criteria instead of narrowing them.
    f.FrameFattureRicerche1->EditNumero->setText(QStringLiteral("0003"));
    f.FrameFattureRicerche1->ButtonAttivaSel->click();
    // "00003" of last year and of this year, and this year's internal ones.
    EXPECT_EQ(f.QueryFatture->NumeroRighe(),
              valore("SELECT COUNT(*) FROM FATTURE WHERE NFATTURA LIKE '%0003%'").toInt());
    EXPECT_EQ(f.Selezione(), QStringLiteral("UPPER(NFATTURA) LIKE %0003%;"));
}

// Nuovo writes the header at once, so cancelling has to remove a row that is already in the table.
// That is allowed here because no later number has been taken.
TEST_F(Documenti, NuovoEAnnullaNonLascianoLaTestataQuandoENUltimoNumero)
{
    const QString prima = valore("SELECT COUNT(*) FROM FATTUR2");
    TFattureForm& f = apri(2);
    f.FrameFattureEdit1_1->ButtonNuovo->click();
    ASSERT_EQ(f.Modalita(), TModalitaRecord::Inserimento);
    const QString nuovo = f.Motore()->ChiaveCorrente;
    // The row is found by its key before anything was saved, and it already has its number.
    EXPECT_FALSE(valore("SELECT NFATTURA FROM FATTUR2 WHERE ID = " + nuovo).isEmpty());
    f.FrameFattureEdit2_1->ButtonAnnulla->click();
    EXPECT_EQ(f.Modalita(), TModalitaRecord::Consultazione);
    EXPECT_EQ(valore("SELECT COUNT(*) FROM FATTUR2"), prima);
    EXPECT_TRUE(avvisi().isEmpty()) << avvisi().join(QLatin1Char('|')).toStdString();
}

// The counterpart of the previous case. Window a takes a number, window b takes the next one and
// saves, and only then does a cancel. Deleting a's header now would leave a hole before b's
// number, so it is kept with a warning.
TEST_F(Documenti, AnnullaDiUnNuovoGiaSeguitoDaUnAltroNumeroLoTieneSenzaBuchi)
{
    const QString prima = valore("SELECT COUNT(*) FROM FATTUR2");
    TFattureForm& a = apri(2);
    TFattureForm& b = apri(2);
    // The order matters: a has to press Nuovo before b, otherwise a would hold the last number and
    // its cancel could delete the row.
    a.FrameFattureEdit1_1->ButtonNuovo->click();
    const QString primo = a.Motore()->ChiaveCorrente;
    b.FrameFattureEdit1_1->ButtonNuovo->click();
    const QString secondo = b.Motore()->ChiaveCorrente;
    ASSERT_NE(primo, secondo);
    b.FrameFattureEdit2_1->EditCodiceCliente->setText(QStringLiteral("0000001"));
    b.FrameFattureEdit2_1->ButtonMemorizza->click();
    a.FrameFattureEdit2_1->ButtonAnnulla->click();
    EXPECT_EQ(a.Modalita(), TModalitaRecord::Consultazione);
    // Two more than before: b's saved document and the one a tried to cancel.
    EXPECT_EQ(valore("SELECT COUNT(*) FROM FATTUR2").toInt(), prima.toInt() + 2);
    EXPECT_TRUE(avvisi().value(0).contains(QStringLiteral("numerazione non può avere buchi")));
    // The kept document is in the list, where it can be seen and used.
    EXPECT_EQ(a.ChiaveGriglia(), primo)
        << a.QueryFatture->NumeroRighe() << " " << a.QueryFatture->SQL.join(' ').toStdString();
}

// A window opened on a client has a selection the user cannot lift. Both cancel buttons may clear
// what the user searched for, but the client's condition stays, its edit stays disabled, and a new
// document starts with that client's code.
TEST_F(Documenti, NuovoSulClienteFissoEDopoEntrambiAnnullaSelezLaSelezioneResta)
{
    TFattureForm& f = apriSulCliente(QStringLiteral("0000001"));
    const int delCliente = documentiDel(QStringLiteral("0000001"));
    EXPECT_EQ(f.QueryFatture->NumeroRighe(), delCliente);
    EXPECT_TRUE(f.FrameFattureEdit1_1->ButtonRitornaVelmo->isVisibleTo(&f));
    f.SettaPagina(1);
    f.FrameFattureRicerche1->ButtonAnnullaSel->click();
    EXPECT_TRUE(f.SelezioneAttiva());
    EXPECT_EQ(f.QueryFatture->NumeroRighe(), delCliente);
    // The button is found by its object name. findChild gives null when no child has that name,
    // and the click would then crash, so renaming the button means changing this line too.
    f.findChild<QPushButton*>(QStringLiteral("ButtonAnnullaSelez"))->click();
    EXPECT_TRUE(f.SelezioneAttiva());
    EXPECT_EQ(f.QueryFatture->NumeroRighe(), delCliente);
    EXPECT_FALSE(f.FrameFattureRicerche1->EditCodiceCliente->isEnabled());
    f.SettaPagina(0);
    f.FrameFattureEdit1_1->ButtonNuovo->click();
    EXPECT_EQ(f.FrameFattureEdit2_1->EditCodiceCliente->text(), QStringLiteral("0000001"));
    f.FrameFattureEdit2_1->ButtonMemorizza->click();
    EXPECT_EQ(f.QueryFatture->NumeroRighe(), delCliente + 1);
    // The prompts are not cleared between the two saves. Checking that none was shown here is what
    // lets the later count of one be put down to the save for the other client.
    EXPECT_TRUE(prompts.texts(ui::ScriptedPrompts::Shown::Information).isEmpty());

    // Saved for another client, it leaves the list with a word on where it went.
    f.FrameFattureEdit1_1->ButtonNuovo->click();
    f.FrameFattureEdit2_1->EditCodiceCliente->setText(QStringLiteral("0000003"));
    f.FrameFattureEdit2_1->ButtonMemorizza->click();
    EXPECT_EQ(f.Modalita(), TModalitaRecord::Consultazione) << avvisi().join('|').toStdString();
    // Still one more than at the start: the document saved for 0000003 exists but does not meet
    // the fixed client's condition.
    EXPECT_EQ(f.QueryFatture->NumeroRighe(), delCliente + 1);
    const QStringList informazioni = prompts.texts(ui::ScriptedPrompts::Shown::Information);
    // Stops the test here if there is no message, since the next lines index the list directly.
    ASSERT_EQ(informazioni.size(), 1);
    EXPECT_TRUE(informazioni[0].startsWith(QStringLiteral("Documento memorizzato per 0000003")))
        << informazioni[0].toStdString();
    EXPECT_TRUE(informazioni[0].endsWith(QStringLiteral(", non compare in questo elenco")));
}

// Whatever way the user leaves the search page of a patient's quotes, or cancels its
// selection, the list keeps that patient's quotes and the document it was on.
TEST_F(Documenti, IPreventiviDelPazienteRestanoSuoiESulDocumentoInOgniUscitaDalleRicerche)
{
    // Runs every way out of the search page from every row of the patient's list. The row counts
    // because a window that reloads and lands on the first record would pass if only the first
    // were tried.
    TFattureForm& f = apriSulCliente(QStringLiteral("0000001"));
    const int delCliente = documentiDel(QStringLiteral("0000001"));
    // With a single quote, staying on the document would prove nothing. The next check plays the
    // same part for the filter: if all quotes were this patient's, losing the selection would not
    // change the count.
    ASSERT_GT(delCliente, 1);
    ASSERT_LT(delCliente, valore("SELECT COUNT(*) FROM PREFATT").toInt());
    // The user's window: a pressed button takes the focus.
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    auto* r = f.FrameFattureRicerche1;
    auto* barra = f.findChild<QPushButton*>(QStringLiteral("ButtonAnnullaSelez"));
    // The action is a std::function because the lambdas capture different things and so have
    // different types, yet must sit in one array.
    struct Uscita
    {
        const char* nome;
        std::function<void()> premi;
    };
    // Esc is sent to the window itself. The other three are real mouse clicks, which move the
    // focus as a user's would; a plain click() would not.
    const Uscita uscite[] = {
        {"Esc", [&f] { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"Chiudi", [r] { QTest::mouseClick(r->ButtonChiudi, Qt::LeftButton); }},
        {"Annulla Selez.", [r] { QTest::mouseClick(r->ButtonAnnullaSel, Qt::LeftButton); }},
        {"Annulla Selez. della barra", [barra] { QTest::mouseClick(barra, Qt::LeftButton); }},
    };
    for (int riga = 0; riga < delCliente; ++riga) {
        for (const Uscita& u : uscite) {
            SCOPED_TRACE(std::string(u.nome) + " from row " + std::to_string(riga));
            // Each round begins again from page 0 and a chosen row, so one exit cannot hand its
            // state on to the next. With three quotes the two loops make twelve rounds.
            f.SettaPagina(0);
            ASSERT_TRUE(f.QueryFatture->VaiARiga(riga));
            // The key is read before the search page opens, and it is the value compared after
            // leaving. A row number alone could stay the same while the record under it changed.
            const QString documento = f.ChiaveGriglia();
            QTest::mouseClick(f.FrameFattureEdit1_1->ButtonRicerche, Qt::LeftButton);
            ASSERT_EQ(f.Pagina(), 1);
            u.premi();
            EXPECT_EQ(f.QueryFatture->NumeroRighe(), delCliente);
            EXPECT_EQ(f.Selezione(), QStringLiteral("CODICECLIENTE=0000001;"));
            EXPECT_EQ(f.ChiaveGriglia(), documento);
            // Esc must leave the search page without closing the window.
            EXPECT_TRUE(f.isVisible());
        }
    }
    EXPECT_TRUE(avvisi().isEmpty()) << avvisi().join(QLatin1Char('|')).toStdString();
}

// The headings are compared as one ordered list, so a column that moves, appears or disappears
// fails the test just like a wrong label.
TEST_F(Documenti, LaListaDeiPreventiviMostraLeSueColonneInItalianoENascondeLeInterne)
{
    TFattureForm& f = apri(1);
    core::TQorGrid& g = *f.GridFatture;
    core::TDataSet& d = *f.QueryFatture;
    QStringList visibili;
    // v is the position on screen, and logicalIndex turns it into the model's column. Walking the
    // screen positions collects the headings in the order the user sees, with hidden columns
    // skipped.
    for (int v = 0; v < d.NumeroCampi(); ++v) {
        const int c = g.horizontalHeader()->logicalIndex(v);
        if (!g.isColumnHidden(c))
            visibili << g.model()->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(visibili, (QStringList{"Data", "Numero", "Cliente", "Ragione sociale", "Profess.",
                                     "Prestaz.", "Tot. Importi", "Bollo", "Tot. Fattura", "Stato",
                                     "Durata piano", "Controlli", "Tipo fatt.", "Stampato"}));
    const int ragSoc = d.IndiceCampo(QStringLiteral("RAGSOC"));
    // The field index is used below as the grid's column number, so a field that was not found has
    // to stop the test here.
    ASSERT_GE(ragSoc, 0);
    // The least width is measured with the grid's own font, so the check holds on machines with
    // different fonts. The column must fit both its heading and a name of ordinary length.
    const QFontMetrics m = g.fontMetrics();
    EXPECT_GE(g.columnWidth(ragSoc), m.horizontalAdvance(QStringLiteral("Ragione sociale")));
    EXPECT_GE(g.columnWidth(ragSoc), m.horizontalAdvance(QStringLiteral("ROSSI MARIO ROSSI")));
}

// The first seven characters of '00000010' are 0000001, so a search inside the codes would also
// bring in the other client's quote. The fixed client has to be matched whole, while a code typed
// by the user keeps the looser search.
TEST_F(Documenti, IlClienteFissatoDaVelmoTieneSoloISuoiDocumentiNonQuelliCheNeContengonoIlCodice)
{
    // Another client whose code contains the patient's.
    esegui("INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, TIPOFATT, TIPOIVA, CODICECLIENTE) "
           "VALUES (GEN_ID(IDPREFATTCOUNTER, 1), CURRENT_DATE, '90010', 'STD UNO', 0, "
           "'00000010');");
    TFattureForm& f = apriSulCliente(QStringLiteral("0000001"));
    const int delCliente = documentiDel(QStringLiteral("0000001"));
    ASSERT_GT(delCliente, 0);
    EXPECT_EQ(f.QueryFatture->NumeroRighe(), delCliente);
    EXPECT_EQ(f.Selezione(), QStringLiteral("CODICECLIENTE=0000001;"));
    // A code the user types is still looked for inside the codes.
    TFattureForm& g = apri(1);
    g.SettaPagina(1);
    g.FrameFattureRicerche1->EditCodiceCliente->setText(QStringLiteral("0000001"));
    g.FrameFattureRicerche1->ButtonAttivaSel->click();
    // One more than the patient's own documents: the row inserted above for 00000010.
    EXPECT_EQ(g.QueryFatture->NumeroRighe(), delCliente + 1);
}

// The list is read while the document can still be edited, then the row is changed behind it. The
// refusal can therefore come only from reading the document again when Edit is pressed, not from
// the values in the grid.
TEST_F(Documenti, EditDecideIRifiutiSulDocumentoRilettoSottoIlBlocco)
{
    struct Caso
    {
        const char* modifica;
        QString avviso;
    };
    // The second case has two reasons for a refusal, accounted and split. One warning is expected,
    // the accounted one, which fixes the order in which the reasons are tested.
    const Caso casi[] = {
        {"PUNTEGGIO = 1", kContabilizzato},
        {"PUNTEGGIO = 1, TIPOFATT = 'STD MOLTI'", kContabilizzato},
        {"TIPOFATT = 'STD MOLTI'",
         QStringLiteral("Attenzione: non è possibile modificare una fattura con delle interne "
                        "collegate. Azzerare prima il testo")},
        {"TIPOFATT = 'INT UNO'",
         QStringLiteral("Attenzione: non è possibile modificare una fattura interna. Modificare "
                        "la fattura madre")},
    };
    const QString doc = id("FATTURE", "00001");
    TFattureForm& f = apri(0);
    TFattureForm& altro = apri(0);
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.modifica);
        // The previous case left its change in the row, so it is first brought back to an editable
        // state. Riapri then makes the window read that state before the new change is written.
        esegui(QStringLiteral("UPDATE FATTURE SET PUNTEGGIO = 0, TIPOFATT = 'STD UNO' WHERE "
                              "ID = %1;")
                   .arg(doc));
        f.Riapri(doc);
        ASSERT_EQ(f.ChiaveGriglia(), doc);
        // Accounted (or split) after the list was read.
        esegui(QStringLiteral("UPDATE FATTURE SET %1 WHERE ID = %2;")
                   .arg(QString::fromUtf8(c.modifica), doc));
        // Clearing here means the exact comparison below sees only the warnings of this case.
        prompts.clear();
        f.FrameFattureEdit1_1->ButtonEdit->click();
        EXPECT_EQ(avvisi(), QStringList{c.avviso});
        EXPECT_EQ(f.Modalita(), TModalitaRecord::Consultazione);
        // The lock went with the refusal.
        EXPECT_TRUE(altro.DataModuleKestrumF()->CheckLockFatture(doc, true));
        // The check above was made by asking for the lock on behalf of the second window. It is
        // handed back here, or the next case would find the document in use instead of giving its
        // own refusal.
        altro.DataModuleKestrumF()->CheckLockFatture(QString(), false);
    }
}

// One operator in Edit holds the document, and the other must be stopped both from editing and
// from deleting it. Once the first cancels, the same delete has to succeed, which shows that the
// hold was the only obstacle.
TEST_F(Documenti, UnAltroOperatoreCheTieneIlDocumentoFermaEditEdElimina)
{
    // The test works on its own document, without lines, so that nothing but the other operator
    // can stand in the way of the delete.
    esegui("INSERT INTO FATTUR3 (ID, DATAFATTURA, NFATTURA, TIPOFATT, TIPOIVA) VALUES "
           "(GEN_ID(IDFATTUR3COUNTER, 1), CURRENT_DATE, '90001', 'STD UNO', 0);");
    const QString doc = id("FATTUR3", "90001");
    TFattureForm& f = apri(3);
    TFattureForm& altro = apri(3);
    ASSERT_TRUE(f.Posiziona(doc));
    ASSERT_TRUE(altro.Posiziona(doc));
    altro.FrameFattureEdit1_1->ButtonEdit->click();
    ASSERT_EQ(altro.Modalita(), TModalitaRecord::Editazione);
    f.FrameFattureEdit1_1->ButtonEdit->click();
    f.FrameFattureEdit1_1->ButtonElimina->click();
    // Exactly two warnings, so the delete was refused before its confirmation question was put.
    EXPECT_EQ(avvisi(), (QStringList{kInUso, kInUso}));
    EXPECT_EQ(f.Modalita(), TModalitaRecord::Consultazione);
    // Released: the delete goes through, and the list keeps its place.
    altro.FrameFattureEdit2_1->ButtonAnnulla->click();
    prompts.clear();
    // The answer must be queued before the click, because the question is put and answered while
    // the click is being handled.
    prompts.pushAnswer(ui::Answer::Yes);
    f.FrameFattureEdit1_1->ButtonElimina->click();
    EXPECT_TRUE(avvisi().value(0).startsWith(QStringLiteral("Eliminare")));
    EXPECT_TRUE(valore("SELECT COUNT(*) FROM FATTUR3 WHERE ID = " + doc) == QLatin1String("0"));
}

// The first half deletes the row behind a list that still shows it, and the second tries to delete
// an invoice that has lines. Neither reaches the confirmation question: the exact lists of
// warnings would contain it.
TEST_F(Documenti, EliminaDiUnDocumentoGiaCancellatoODiUnoConTesto)
{
    esegui("INSERT INTO FATTUR3 (ID, DATAFATTURA, NFATTURA, TIPOFATT, TIPOIVA) VALUES "
           "(GEN_ID(IDFATTUR3COUNTER, 1), CURRENT_DATE, '90001', 'STD UNO', 0);");
    const QString doc = id("FATTUR3", "90001");
    TFattureForm& f = apri(3);
    ASSERT_TRUE(f.Posiziona(doc));
    esegui("DELETE FROM FATTUR3 WHERE ID = " + doc + ";");
    f.FrameFattureEdit1_1->ButtonElimina->click();
    f.FrameFattureEdit1_1->ButtonEdit->click();
    EXPECT_EQ(avvisi(), (QStringList{kCancellato, kCancellato}));

    // A demo invoice with its lines.
    TFattureForm& g = apri(0);
    ASSERT_TRUE(g.Posiziona(id("FATTURE", "00001")));
    prompts.clear();
    g.FrameFattureEdit1_1->ButtonElimina->click();
    EXPECT_EQ(avvisi(), QStringList{kConTesto});
}

// Having no lines when Elimina is pressed is not enough. The check has to hold after the user says
// yes as well, or the line written in the meantime would be left without its header.
TEST_F(Documenti, EliminaNonLasciaOrfaneLeRigheAggiunteDaUnAltroOperatoreNelFrattempo)
{
    esegui("INSERT INTO FATTUR3 (ID, DATAFATTURA, NFATTURA, TIPOFATT, TIPOIVA) VALUES "
           "(GEN_ID(IDFATTUR3COUNTER, 1), CURRENT_DATE, '90001', 'STD UNO', 0);");
    const QString doc = id("FATTUR3", "90001");
    TFattureForm& f = apri(3);
    ASSERT_TRUE(f.Posiziona(doc));
    // While the confirmation is read, another operator writes the document's first line.
    prompts.primaDellaRisposta = [&] {
        esegui("INSERT INTO RIGHE3 (IDFATTURA, NRIGA, DESCRIZIONE) VALUES (" + doc +
               ", 1, 'Visita');");
    };
    prompts.pushAnswer(ui::Answer::Yes);
    f.FrameFattureEdit1_1->ButtonElimina->click();
    // The confirmation question was recorded first, so the refusal is the last text, not the only
    // one.
    EXPECT_EQ(avvisi().last(), kConTesto);
    EXPECT_EQ(valore("SELECT COUNT(*) FROM FATTUR3 WHERE ID = " + doc), QStringLiteral("1"));
    EXPECT_EQ(valore("SELECT COUNT(*) FROM RIGHE3 WHERE IDFATTURA = " + doc), QStringLiteral("1"));
}

// Aggiorna must do more than run the list's query again: it has to renew the transaction the
// window shares with its other queries, or those would go on seeing the older state of the
// archive.
TEST_F(Documenti, AggiornaRinnovaLaTransazioneCondivisaERestaSullaRiga)
{
    esegui("INSERT INTO FATTUR3 (ID, DATAFATTURA, NFATTURA, TIPOFATT, TIPOIVA) VALUES "
           "(GEN_ID(IDFATTUR3COUNTER, 1), CURRENT_DATE, '90001', 'STD UNO', 0);");
    const QString doc = id("FATTUR3", "90001");
    TFattureForm& f = apri(3);
    ASSERT_TRUE(f.Posiziona(doc));
    core::TTabXForm& ctx = f.Dati()->contesto();
    // The shared transaction must be running before 90002 is inserted. Started afterwards, it
    // would see that document at once and the test would prove nothing.
    if (!ctx.IBTransaction1.active())
        ctx.IBTransaction1.start();
    // A new query is opened on each call, but in the shared transaction. What changes between two
    // calls is therefore what that transaction can see, not a result kept from before.
    const auto vistiNellaCondivisa = [&] {
        db::Query q(ctx.IBDatabase1, ctx.IBTransaction1);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM FATTUR3 WHERE NFATTURA = '90002'"));
        q.open();
        return q.field(0).asInt();
    };
    EXPECT_EQ(vistiNellaCondivisa(), 0);
    // Another operator's document, committed after the shared transaction began.
    esegui("INSERT INTO FATTUR3 (ID, DATAFATTURA, NFATTURA, TIPOFATT, TIPOIVA) VALUES "
           "(GEN_ID(IDFATTUR3COUNTER, 1), CURRENT_DATE, '90002', 'STD UNO', 0);");
    // Still zero although 90002 is already in the archive. This is what makes the one counted
    // after Aggiorna a proof of the renewal.
    EXPECT_EQ(vistiNellaCondivisa(), 0);

    f.FrameFattureEdit1_1->ButtonAggiorna->click();
    EXPECT_EQ(vistiNellaCondivisa(), 1);
    EXPECT_EQ(f.ChiaveGriglia(), doc);
    EXPECT_TRUE(f.Posiziona(id("FATTUR3", "90002")));
    EXPECT_TRUE(avvisi().isEmpty()) << avvisi().join('\n').toStdString();
}

// In pick mode the window opens on the search page, and its outcome is read from RisultatoModale.
TEST_F(Documenti, InModalitaRicercaRitornaRestituisceLaRigaScelta)
{
    const QString doc = id("FATTURE", "00002");
    TFattureForm& f = apri(0, [&](TFattureForm& f) { f.SettaPerRicerca(doc); });
    EXPECT_EQ(f.Pagina(), 1);
    f.FrameFattureRicerche1->ButtonRitorna->click();
    EXPECT_EQ(f.RisultatoModale, TFattureForm::TRisultato::Ok);
    EXPECT_FALSE(f.isVisible());
    // The chosen row has to stay readable after the window is hidden, since that is where the
    // caller takes the key from.
    EXPECT_EQ(f.QueryFatture->Valore(QStringLiteral("ID")).toString(), doc);

    // An empty list keeps the window open.
    TFattureForm& g = apri(0, [](TFattureForm& f) { f.SettaPerRicerca({}); });
    // A number no document has empties the list, so Ritorna has no row to give back. It must then
    // warn and leave the window open, and Chiudi still ends it as cancelled.
    g.FrameFattureRicerche1->EditNumero->setText(QStringLiteral("NESSUNO"));
    g.FrameFattureRicerche1->ButtonAttivaSel->click();
    g.FrameFattureRicerche1->ButtonRitorna->click();
    EXPECT_EQ(avvisi(), QStringList{QStringLiteral("Nessun record trovato")});
    EXPECT_TRUE(g.isVisible());
    g.FrameFattureRicerche1->ButtonChiudi->click();
    EXPECT_EQ(g.RisultatoModale, TFattureForm::TRisultato::Annulla);
}

// Without a professional the window of series 4 shows an empty list and refuses to create a
// document. The second window repeats the same click with a professional set, and the new header
// must carry that code from the moment it is created.
TEST_F(Documenti, SenzaProfessionistaLeSueFattureNonSiCreano)
{
    const QString prima = valore("SELECT COUNT(*) FROM FTPROF");
    TFattureForm& f = apri(4);
    EXPECT_TRUE(f.QueryFatture->Vuoto());
    f.FrameFattureEdit1_1->ButtonNuovo->click();
    EXPECT_EQ(f.Modalita(), TModalitaRecord::Consultazione);
    EXPECT_TRUE(avvisi().value(0).contains(QStringLiteral("nessun professionista")));
    EXPECT_EQ(valore("SELECT COUNT(*) FROM FTPROF"), prima);

    TFattureForm& g = apri(4, [](TFattureForm& f) { f.ImpostaProfessionista("0001"); });
    g.FrameFattureEdit1_1->ButtonNuovo->click();
    // Outside insertion ChiaveCorrente would not be the key of a new document, and the query below
    // would check another row.
    ASSERT_EQ(g.Modalita(), TModalitaRecord::Inserimento);
    EXPECT_EQ(
        valore("SELECT CODICEPROFESSIONISTA FROM FTPROF WHERE ID = " + g.Motore()->ChiaveCorrente),
        QStringLiteral("0001"));
}

// ---- Pre-invoice conversion ------------------------------------------------------------------

TEST_F(Documenti, UnaPrefatturaRiportataNonSiRiportaUnaSecondaVolta)
{
    const QString pre = id("PREFATT", "00001");
    TFattureForm& f = apri(0);
    PilotaDialoghi pilota;
    // Answers the dialog as a user would: the No option first, then OK, which closes it with that
    // choice.
    const auto tieni = [](QWidget& w) {
        w.findChild<QRadioButton*>(QStringLiteral("RadioNo"))->setChecked(true);
        w.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    };
    // Only one step is queued for two conversions. The second must be refused before it reaches
    // the dialog, and passiRimasti at the end confirms that the first used the step up.
    pilota.accodaPasso(QStringLiteral("ElPreFtForm"), tieni);
    f.RiversaPreFattura(pre);
    EXPECT_EQ(valore("SELECT COUNT(*) FROM FATTURE WHERE IDPREFT = " + pre), QStringLiteral("1"));
    EXPECT_EQ(f.QueryFatture->Valore(QStringLiteral("IDPREFT")).toString(), pre);
    // Counted after the first conversion, so the comparison below tells whether the second one
    // added an invoice.
    const QString numeri = valore("SELECT COUNT(*) FROM FATTURE");
    f.RiversaPreFattura(pre);
    EXPECT_TRUE(avvisi().value(0).startsWith(
        QStringLiteral("Attenzione: la prefattura è già stata riportata nella fattura n° ")));
    EXPECT_EQ(valore("SELECT COUNT(*) FROM FATTURE"), numeri);
    EXPECT_EQ(pilota.passiRimasti(), 0);
}

TEST_F(Documenti, DueOperatoriNonRiportanoInsiemeLaStessaPrefattura)
{
    const QString pre = id("PREFATT", "00001");
    // GEN_ID with a step of 0 reads the generator without advancing it. Generators are not undone
    // by a rollback, so finding the same value at the end proves that the refused conversion never
    // drew an id.
    const QString prossimo = valore("SELECT GEN_ID(IDFATTURECOUNTER, 0) FROM RDB$DATABASE");
    TFattureForm& f = apri(0);
    // The other operator is half way through the same conversion: the pre-invoice is his.
    db::Transaction altro(*archivio, db::TransactionOptions::lock());
    db::Query presa(*archivio, altro);
    // Setting ID to itself changes no data, but the row stays locked by this transaction until the
    // rollback. That is enough to play the operator who got there first.
    presa.setSql(QStringLiteral("UPDATE PREFATT SET ID = ID WHERE ID = ") + pre);
    presa.execute();
    f.RiversaPreFattura(pre);
    altro.rollback();
    EXPECT_EQ(avvisi(),
              QStringList{QStringLiteral("Attenzione: la prefattura è in corso di "
                                         "riversamento da parte di un altro operatore")});
    EXPECT_EQ(valore("SELECT COUNT(*) FROM FATTURE WHERE IDPREFT = " + pre), QStringLiteral("0"));
    EXPECT_EQ(valore("SELECT GEN_ID(IDFATTURECOUNTER, 0) FROM RDB$DATABASE"), prossimo);
}

// ---- The professional's own number -----------------------------------------------------------

TEST_F(Documenti, IlNumeroDelProfessionistaRaggiungeLeInterneENonSiRipete)
{
    const QString doc = id("FTPROF", "00001");
    // Two rows are added. 00001INT01 is an internal document of invoice 00001, with the same date
    // and number but for professional 0002. 00009 belongs to professional 0001 and already uses
    // 00007, the number the third case tries to take.
    esegui("INSERT INTO FTPROF (ID, DATAFATTURA, NFATTURA, NFTPROF, CODICEPROFESSIONISTA, "
           "TIPOFATT, TIPOIVA) SELECT GEN_ID(IDFTPROFCOUNTER, 1), DATAFATTURA, "
           "'00001INT01', NFTPROF, '0002', 'INT UNO', 0 FROM FTPROF WHERE ID = " +
           doc +
           ";"
           "INSERT INTO FTPROF (ID, DATAFATTURA, NFATTURA, NFTPROF, CODICEPROFESSIONISTA, "
           "TIPOFATT, TIPOIVA) VALUES (GEN_ID(IDFTPROFCOUNTER, 1), CURRENT_DATE, '00009', "
           "'00007', '0001', 'STD UNO', 0);");
    TFattureForm& f = apri(4, [](TFattureForm& f) { f.ImpostaProfessionista("0001"); });
    ASSERT_TRUE(f.Posiziona(doc));
    struct Caso
    {
        // No value stands for an input box that was cancelled, which is different from an empty
        // text.
        std::optional<QString> numero;
        bool risposta;
        const char* nftprof;
        const char* avviso;
    };
    // The cases share one document and run in this order: the first three must leave 00001 in
    // place, and only the last writes. Entering the number it already has returns false without a
    // warning, while 00007 is refused with one.
    const Caso casi[] = {
        {std::nullopt, false, "00001", nullptr},
        {QStringLiteral("00001"), false, "00001", nullptr},
        {QStringLiteral("00007"), false, "00001", "Attenzione: il numero 00007 è già stato"},
        {QStringLiteral("00008"), true, "00008", nullptr},
    };
    for (const Caso& c : casi) {
        prompts.clear();
        prompts.pushInput(c.numero);
        EXPECT_EQ(f.GestisciNFTProf(), c.risposta);
        // LIST(DISTINCT) gives a single number only when the invoice and its internal document
        // agree. Had 00008 reached just one of them, both numbers would come back. The condition
        // on ID leaves out older documents whose number also begins with 00001.
        EXPECT_EQ(valore("SELECT LIST(DISTINCT NFTPROF) FROM FTPROF WHERE NFATTURA STARTING "
                         "WITH '00001' AND ID >= " +
                         doc),
                  QString::fromUtf8(c.nftprof));
        const QStringList testi = avvisi().mid(1); // the input box's prompt comes first
        if (c.avviso)
            EXPECT_TRUE(testi.value(0).startsWith(QString::fromUtf8(c.avviso)));
        else
            EXPECT_TRUE(testi.isEmpty()) << testi.join(QLatin1Char('|')).toStdString();
    }
}

// When another transaction holds the row, the new number cannot be written. The user must get an
// error, the caller must get false, and the old number must remain.
TEST_F(Documenti, IlNumeroDelProfessionistaNonScrittoRispondeFalso)
{
    const QString doc = id("FTPROF", "00001");
    TFattureForm& f = apri(4, [](TFattureForm& f) { f.ImpostaProfessionista("0001"); });
    ASSERT_TRUE(f.Posiziona(doc));
    db::Transaction altro(*archivio, db::TransactionOptions::lock());
    db::Query presa(*archivio, altro);
    presa.setSql(QStringLiteral("UPDATE FTPROF SET ID = ID WHERE ID = ") + doc);
    presa.execute();
    prompts.pushInput(QStringLiteral("00005"));
    EXPECT_FALSE(f.GestisciNFTProf());
    // The lock is released before the final read, so that read sees the row without the other
    // transaction in the way.
    altro.rollback();
    EXPECT_EQ(prompts.texts(ui::ScriptedPrompts::Shown::Error),
              QStringList{QStringLiteral("Attenzione: non è stato possibile cambiare N. Ft. "
                                         "Prof. nei documenti interni collegati")});
    EXPECT_EQ(valore("SELECT NFTPROF FROM FTPROF WHERE ID = " + doc), QStringLiteral("00001"));
}

} // namespace
} // namespace test
