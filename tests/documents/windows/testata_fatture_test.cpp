// The header of a document on the edit page: the save's checks, the save through the engine as
// one unit, the internal documents that follow the main one's date and number, two operators
// on one date and number or on one header, the live totals, the previous 730 consent, and the
// two dialogs.

#include "fatture_di_prova.h"

#include "core/context/tabx_form.h"
#include "core/ui/edit_data.h"
#include "core/windows/motore_record.h"
#include "core/windows/pagina_record.h"
#include "documents/engine/serie.h"
#include "documents/engine/testata.h"
#include "documents/windows/cambio_data_num_doc_form.h"
#include "documents/windows/r_class_ft_form.h"
#include "support/pilota_dialoghi.h"
#include "support/scrittura_al_rilascio.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

namespace test {
namespace {

using core::TModalitaRecord;
using documents::TFrameFattureEdit2;

// A new document of `serie` on the edit page of a window of its own.
TFrameFattureEdit2& Nuovo(TFattureForm& f, int tipoIva = 0)
{
    // The new document has its row in the archive from this point, before the first save: tests
    // below read its key at once, count on the client column being still empty, and even lock the
    // row from another transaction. A caller that leaves the edit open leaves the window in
    // Inserimento.
    f.Nuovo(tipoIva);
    EXPECT_EQ(f.Modalita(), TModalitaRecord::Inserimento);
    return *f.FrameFattureEdit2_1;
}

// The date of this year's invoice "00002" (the demo's today, as the archive counts it) as the
// user reads it.
QString DataDel00002(const std::function<QString(const QString&)>& valore)
{
    // The cast gives the date as "2024-05-06", which Qt::ISODate can parse, and the result becomes
    // "06/05/2024". A text that doesn't parse makes an invalid QDate, whose toString is empty, so
    // callers can test the result with isEmpty. The 200-day limit keeps out an older invoice that
    // bears the same number.
    return QDate::fromString(valore(QStringLiteral("SELECT CAST(DATAFATTURA AS VARCHAR(10)) FROM "
                                                   "FATTURE WHERE NFATTURA = '00002' AND "
                                                   "DATAFATTURA > CURRENT_DATE - 200")),
                             Qt::ISODate)
        .toString(QStringLiteral("dd/MM/yyyy"));
}

// Runs a table of faulty headers through the same steps: new document, one fault prepared, save.
// The save must show exactly the expected message, stay in Inserimento, leave the client column of
// the row empty and put the focus on the offending field.
TEST_F(Documenti, LeVerificheDelSalvataggioFermanoConIlLoroMessaggioSenzaScrivere)
{
    const QString data00002 = DataDel00002([this](const QString& s) { return valore(s); });
    ASSERT_FALSE(data00002.isEmpty());
    struct Caso
    {
        const char* nome;
        // Chooses which set of fields the case fills: the cases with 0 use the T0 fields, those
        // with 1 the T1 fields. A case must prepare the fields that belong to its own value.
        int tipoIva;
        // A std::function rather than a plain pointer, because several cases capture locals of the
        // test, such as the client helper and the date of invoice "00002". Those captures are by
        // reference, so the table must not outlive the test body.
        std::function<void(TFrameFattureEdit2&)> prepara;
        QString messaggio;
        // A plain function pointer is enough here, as these lambdas capture nothing. A null value
        // means that the focus is not checked, which is how the duplicate number case uses it.
        QLineEdit* (*fuoco)(TFrameFattureEdit2&);
    };
    // Fills in an existing client. An empty client is itself refused, so a case about another
    // field needs this first, or the save would stop on the client's message instead of its own.
    const auto cliente = [](TFrameFattureEdit2& e) { e.EditCodiceCliente->setText("0000001"); };
    const Caso casi[] = {
        {"cliente vuoto", 0, [](TFrameFattureEdit2&) {},
         QStringLiteral("Attenzione: è necessario specificare un cliente"),
         [](TFrameFattureEdit2& e) { return e.EditCodiceCliente; }},
        {"cliente inesistente", 0,
         [](TFrameFattureEdit2& e) { e.EditCodiceCliente->setText("D'ANGELO"); },
         QStringLiteral("Attenzione: il cliente inserito è inesistente"),
         [](TFrameFattureEdit2& e) { return e.EditCodiceCliente; }},
        {"professionista inesistente", 0,
         [&](TFrameFattureEdit2& e) {
             cliente(e);
             e.EditCodiceProfessionista->setText("9999");
         },
         QStringLiteral("Attenzione: impostato un codice professionista inesistente"),
         [](TFrameFattureEdit2& e) { return e.EditCodiceProfessionista; }},
        {"prestazione inesistente", 0,
         [&](TFrameFattureEdit2& e) {
             cliente(e);
             // Client and professional both exist here, which leaves the service code as the one
             // wrong value in the header.
             e.EditCodiceProfessionista->setText("0001");
             e.EditCodicePrestazione->setText("ZZZ");
         },
         QStringLiteral("Attenzione: impostato un codice prestazione inesistente"),
         [](TFrameFattureEdit2& e) { return e.EditCodicePrestazione; }},
        {"bollo", 0,
         [&](TFrameFattureEdit2& e) {
             cliente(e);
             e.EditValBolloT0->setText("2x");
         },
         QStringLiteral("Specificare un numero valido per \"Bollo\""),
         [](TFrameFattureEdit2& e) { return e.EditValBolloT0; }},
        {"spese", 1,
         [&](TFrameFattureEdit2& e) {
             cliente(e);
             e.EditSpeseAmmT1->setText("1.2.3");
         },
         QStringLiteral("Specificare un numero valido per \"Spese amm.\""),
         [](TFrameFattureEdit2& e) { return e.EditSpeseAmmT1; }},
        {"% IVA", 1,
         [&](TFrameFattureEdit2& e) {
             cliente(e);
             e.EditAliquotaT1->setText("ventidue");
         },
         QStringLiteral("Specificare un numero valido per \"% IVA\""),
         [](TFrameFattureEdit2& e) { return e.EditAliquotaT1; }},
        {"numero di un altro documento della stessa data", 0,
         [&](TFrameFattureEdit2& e) {
             cliente(e);
             // The number is typed as "2" while the archive holds "00002", so the check has to
             // compare them without the leading zeros. The message repeats the number as it was
             // typed, not as it is stored.
             e.EditDataDocumento->setText(data00002);
             e.EditNDocumento->setText("2"); // that day's invoice is "00002"
         },
         QStringLiteral("Attenzione: esiste già un documento n° 2 in data ") + data00002, nullptr},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // The comparison of the warnings below is exact, so what earlier cases showed has to be
        // dropped before this one starts.
        prompts.clear();
        TFattureForm& f = apri(0);
        TFrameFattureEdit2& e = Nuovo(f, c.tipoIva);
        // Read before the click, while the window surely stands on the new document; the query
        // below needs this key to look at the right row.
        const QString id = f.Motore()->ChiaveCorrente;
        c.prepara(e);
        e.ButtonMemorizza->click();
        EXPECT_EQ(avvisi(), QStringList{c.messaggio});
        EXPECT_EQ(f.Modalita(), TModalitaRecord::Inserimento);
        // The row is there since the creation of the document, so the proof that nothing was saved
        // is its empty client, not a missing row.
        EXPECT_TRUE(valore("SELECT CODICECLIENTE FROM FATTURE WHERE ID = " + id).isEmpty());
        if (c.fuoco) {
            EXPECT_EQ(f.focusWidget(), c.fuoco(e));
        }
        // A refused stamp is also wiped from its field: after "2x" the user finds it empty. The
        // other number fields are not checked for this.
        if (QString(c.nome) == "bollo") {
            EXPECT_TRUE(e.EditValBolloT0->text().isEmpty());
        }
        // Ends the pending insertion before the next case opens a window of its own.
        e.ButtonAnnulla->click();
    }
}

// Checks payment 3 ("altro") with and without a proposed reference. With one, a save made while
// the combo is back on its first entry still stores the proposal; without one, the save stops with
// a message and the edit stays open.
TEST_F(Documenti, AltroSenzaRiferimentoPrendeLaPropostaOFermaSenzaDiEssa)
{
    TFattureForm& f = apri(0);
    TFrameFattureEdit2& e = Nuovo(f);
    const QString id = f.Motore()->ChiaveCorrente;
    e.EditCodiceCliente->setText("0000001");
    e.RadioPagamento->Scegli(3);
    // The handler is called directly after Scegli, so the reference is proposed here without a
    // real click on the radio group.
    e.RadioPagamentoClick();
    // No stamp: the reference proposed without one is chosen at once.
    EXPECT_EQ(e.ComboRifIncasso->currentText(), QStringLiteral("Pagamento con carta al POS"));
    // Undoes the proposal just made, so that the save itself has to supply the reference again.
    e.ComboRifIncasso->setCurrentIndex(0);
    e.ButtonMemorizza->click();
    EXPECT_TRUE(avvisi().isEmpty()) << avvisi().join('|').toStdString();
    // In SQL a concatenation with NULL is NULL, so this one comparison proves that both columns
    // were written. The reference is stored as "POS", not as the longer text shown in the combo.
    EXPECT_EQ(valore("SELECT RIFINCASSO || '|' || PAGAMENTO FROM FATTURE WHERE ID = " + id),
              QStringLiteral("POS|3"));

    // The setting is changed before the second window is opened, so that window works without the
    // proposal. The first window is not used again.
    esegui("UPDATE TABX SET TESTO = '' WHERE NOME = 'RifIncassoDefNoBollo';");
    TFattureForm& g = apri(0);
    TFrameFattureEdit2& h = Nuovo(g);
    h.EditCodiceCliente->setText("0000001");
    h.RadioPagamento->Scegli(3);
    h.RadioPagamentoClick();
    h.ButtonMemorizza->click();
    EXPECT_EQ(avvisi(), QStringList{QStringLiteral("Quando si imposta pagamento \"altro\" è "
                                                   "necessario indicare il riferimento per "
                                                   "incasso")});
    EXPECT_EQ(g.Modalita(), TModalitaRecord::Inserimento);
}

// Saves a new document in each of the five series and compares three places: the header row, the
// text lines and the totals shown on the first page. The series differ in their tables and in
// whether a stamp can be generated.
TEST_F(Documenti, IlSalvataggioScriveTestataTestiETotaliDelMotoreInOgniSerie)
{
    struct Caso
    {
        int serie;
        const char* testata;
        const char* righe;
        // Whether the series offers the professional's stamp. It decides both the wording of the
        // expected question and the least number of lines written: two with the stamp, one
        // without.
        bool timbro;
    };
    const Caso casi[] = {{0, "FATTURE", "RIGHE", true},
                         {1, "PREFATT", "PRERIGH", true},
                         {2, "FATTUR2", "RIGHE2", true},
                         {3, "FATTUR3", "RIGHE3", true},
                         {4, "FTPROF", "RFTPROF", false}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.serie);
        prompts.clear();
        // The professional is handed to the window itself. Series 4 depends on it: the test
        // doesn't type a professional there, yet the check below expects "0001" in the field for
        // every series.
        TFattureForm& f = apri(c.serie, [](TFattureForm& f) { f.ImpostaProfessionista("0001"); });
        TFrameFattureEdit2& e = Nuovo(f);
        const QString id = f.Motore()->ChiaveCorrente;
        e.EditCodiceCliente->setText("D'ANGELO"); // stored with the acute accent
        e.EditCodiceCliente->setText("0000003");
        if (c.serie != 4)
            e.EditCodiceProfessionista->setText("0001");
        EXPECT_EQ(e.EditCodiceProfessionista->text(), QStringLiteral("0001"));
        e.EditCodicePrestazione->setText("OTT");
        // The answer is queued before the click, since the question is asked while the save is
        // running. One Yes covers both the description of the service and the stamp, as they share
        // a single question.
        prompts.pushAnswer(ui::Answer::Yes);
        e.ButtonMemorizza->click();
        // An ASSERT, because the queries that follow make sense only on a saved document; its
        // failure ends the whole test, the remaining series included.
        ASSERT_EQ(f.Modalita(), TModalitaRecord::Consultazione)
            << avvisi().join('|').toStdString();
        // value(0) gives an empty string when no question was shown, so a missing question fails
        // the comparison instead of reading past the end of the list.
        EXPECT_EQ(prompts.texts(ui::ScriptedPrompts::Shown::YesNo).value(0),
                  c.timbro ? QStringLiteral("Generare nel testo la descrizione della prestazione "
                                            "e il timbro?")
                           : QStringLiteral("Generare nel testo la descrizione della "
                                            "prestazione?"));
        const QString t = QString::fromLatin1(c.testata);
        EXPECT_EQ(valore("SELECT CODICECLIENTE FROM " + t + " WHERE ID = " + id), "0000003");
        // The service's line (and the stamp's) written, the totals the engine's: 90 reaches
        // the stamp's minimum, so the stamp is on it.
        EXPECT_GE(valore(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDFATTURA = %2")
                             .arg(QLatin1String(c.righe), id))
                      .toInt(),
                  c.timbro ? 2 : 1);
        EXPECT_EQ(valore("SELECT CAST(TOTALEIMPORTI AS INTEGER) FROM " + t + " WHERE ID = " + id),
                  "90");
        // The total must be the amounts plus what is in FLAG1, the stamp duty. With a duty of 2
        // the check would read 92 - 90 - 2 = 0. COALESCE is needed because a NULL duty would make
        // the whole difference NULL.
        EXPECT_EQ(valore("SELECT CAST(TOTALEFATTURA - TOTALEIMPORTI - COALESCE(FLAG1, 0) AS "
                         "INTEGER) FROM " +
                         t + " WHERE ID = " + id),
                  "0");
        // The page shows what the engine wrote.
        EXPECT_EQ(f.FrameFattureEdit1_1->EditTotImporti0->text(), QStringLiteral("90,00"));
    }
}

// A professional typed as "1" must be stored as "0001". The absence of warnings matters as much as
// the stored value: a code that was not completed would be reported as nonexistent, like the
// "9999" of the table above.
TEST_F(Documenti, IlCodiceProfessionistaBreveSiCompletaComeNellaScheda)
{
    TFattureForm& f = apri(1);
    TFrameFattureEdit2& e = Nuovo(f);
    const QString id = f.Motore()->ChiaveCorrente;
    e.EditCodiceCliente->setText("0000001");
    e.EditCodiceProfessionista->setText("1");
    prompts.pushAnswer(ui::Answer::No); // no stamp in the text
    e.ButtonMemorizza->click();
    EXPECT_TRUE(prompts.texts(ui::ScriptedPrompts::Shown::Warning).isEmpty())
        << prompts.texts().join('|').toStdString();
    EXPECT_EQ(f.Modalita(), TModalitaRecord::Consultazione);
    EXPECT_EQ(valore("SELECT CODICEPROFESSIONISTA FROM PREFATT WHERE ID = " + id), "0001");
}

// A new quote (plain and with the plan's panel) starts on the client and Tab walks the header
// in its order: client, professional, service, the costs before the stamp, then the plan.
TEST_F(Documenti, UnPreventivoNuovoParteComeLaTestataDiceETabNeSegueLOrdine)
{
    for (const bool basic : {false, true}) {
        SCOPED_TRACE(basic ? "basic" : "standard");
        // The demo works in basic mode: each turn states its own.
        esegui(QStringLiteral("DELETE FROM TABX WHERE NOME = 'ModalitaOpBasic';"));
        // The old row is deleted first, so the value written here is the one setting of that name.
        // It has to be in place before the window is opened just below.
        impostazione(QStringLiteral("ModalitaOpBasic"),
                     basic ? QStringLiteral("1") : QStringLiteral("0"));
        TFattureForm& f = apri(1);
        f.activateWindow();
        // QApplication::focusWidget is null while no window of the application is active, so the
        // focus checks and the Tab keys below can't work until the window system has activated
        // this one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        TFrameFattureEdit2& e = Nuovo(f);
        // In basic mode the new quote starts on the plan's length; the tab order still
        // starts on the client.
        ASSERT_EQ(QApplication::focusWidget(),
                  basic ? static_cast<QWidget*>(e.EditDurataPiano) : e.EditCodiceCliente);
        // Puts both modes on the same starting point, since in basic mode the focus is on the
        // plan's length at this moment.
        e.EditCodiceCliente->setFocus();
        e.EditCodiceCliente->setText("0000001");
        e.EditCodiceProfessionista->setText("0001");
        // The path begins with the field that has the focus and gains one name per Tab: 4 presses
        // give the 5 names of the standard header, 8 give the 9 of basic mode. The count of
        // presses must change together with the expected list.
        QStringList percorso{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < (basic ? 8 : 4); ++i) {
            // The target is looked up again at every turn, because the previous Tab has moved the
            // focus; keeping the first widget would send the later keys to the wrong field.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            percorso << QApplication::focusWidget()->objectName();
        }
        QStringList atteso{"EditCodiceCliente", "EditCodiceProfessionista",
                           "EditCodicePrestazione", "EditSpeseAmmT0", "EditValBolloT0"};
        if (basic)
            atteso << "EditTotPrezzoBase"
                   << "ComboStatoDocumento"
                   << "EditDurataPiano"
                   << "EditPeriodControlli";
        EXPECT_EQ(percorso, atteso);
        e.ButtonAnnulla->click();
    }
}

// The due dates button, pressed during an edit, asks to save first. No leaves the edit open and
// the row without its client; Yes goes through the ordinary save, so the window ends in
// Consultazione with the client written.
TEST_F(Documenti, ScadenzeDallaPaginaDiModificaChiedeDiSalvarePrima)
{
    TFattureForm& f = apri(0);
    TFrameFattureEdit2& e = Nuovo(f);
    const QString id = f.Motore()->ChiaveCorrente;
    e.EditCodiceCliente->setText("0000001");
    const QString domanda = QStringLiteral("Attenzione: per passare alla scadenze è necessario "
                                           "salvare prima le modifiche. Procedere?");
    prompts.pushAnswer(ui::Answer::No);
    e.ButtonScadenze->click();
    EXPECT_EQ(prompts.texts(ui::ScriptedPrompts::Shown::YesNo), QStringList{domanda});
    EXPECT_EQ(f.Modalita(), TModalitaRecord::Inserimento);
    EXPECT_TRUE(valore("SELECT CODICECLIENTE FROM FATTURE WHERE ID = " + id).isEmpty());

    // Clears the first question and its outcome, so that value(0) below is the question of the
    // second click.
    prompts.clear();
    prompts.pushAnswer(ui::Answer::Yes);
    e.ButtonScadenze->click();
    EXPECT_EQ(prompts.texts(ui::ScriptedPrompts::Shown::YesNo).value(0), domanda);
    EXPECT_EQ(f.Modalita(), TModalitaRecord::Consultazione) << avvisi().join('|').toStdString();
    EXPECT_EQ(valore("SELECT CODICECLIENTE FROM FATTURE WHERE ID = " + id), "0000001");
}

// In the four series with a stamp, checks that the text uses the professional typed on the page,
// both on a first save and on a later edit that changes him. Taking him from the row as it was
// before the save would give no name in the first case and the old one in the second.
TEST_F(Documenti, IlTimbroDiUnaTestataNuovaELoStessoDelProfessionistaAppenaScritto)
{
    // Switches on heading, title and speciality for every professional, because both VERDI and
    // NERI are expected to show them in their stamps.
    esegui("UPDATE PROFESS SET TRAGSOC = '1', TTITOLO = '1', TSPECIALITA = '1';");
    // The stamp's first lines: the heading, the name with the title and the speciality.
    const QStringList verdi{"", "Prestazione effettuata da:", "Dott.ssa VERDI GIULIA",
                            "ODONTOIATRIA"};
    const QStringList neri{"", "Prestazione effettuata da:", "Dott. NERI PAOLO", "ORTODONZIA"};
    // Keeps the first four lines of a text joined by "|". The first of them is the empty line
    // before the heading; what the stamp adds after the speciality is not compared.
    const auto inizio = [](const QString& testo) { return testo.split('|').mid(0, 4).join('|'); };
    const char* const righe[] = {"RIGHE", "PRERIGH", "RIGHE2", "RIGHE3"};
    for (int serie = 0; serie < 4; ++serie) {
        SCOPED_TRACE(serie);
        // LIST skips NULLs, so without COALESCE an empty line would vanish and shift the others.
        // The inner ORDER BY supplies the line order. The arg call here fills %1 with the table
        // and leaves %2, which each later arg call fills with a document's key.
        const QString testo = QStringLiteral("SELECT LIST(COALESCE(DESCRIZIONE, ''), '|') FROM "
                                             "(SELECT DESCRIZIONE FROM %1 WHERE IDFATTURA = %2 "
                                             "ORDER BY NRIGA)")
                                  .arg(QLatin1String(righe[serie]));
        // A new document saved with its professional: the stamp is his.
        prompts.clear();
        TFattureForm& f = apri(serie);
        TFrameFattureEdit2& e = Nuovo(f);
        const QString id = f.Motore()->ChiaveCorrente;
        e.EditCodiceCliente->setText("0000003");
        e.EditCodiceProfessionista->setText("0001");
        prompts.pushAnswer(ui::Answer::Yes);
        e.ButtonMemorizza->click();
        ASSERT_EQ(f.Modalita(), TModalitaRecord::Consultazione)
            << avvisi().join('|').toStdString();
        EXPECT_EQ(prompts.texts(ui::ScriptedPrompts::Shown::YesNo),
                  QStringList{"Generare nel testo il timbro?"});
        EXPECT_EQ(inizio(valore(testo.arg(id))), verdi.join('|'));

        // Saved first without the stamp, then with another professional: the stamp is the
        // new professional's.
        prompts.clear();
        // The window is the same, so this reference is to the same edit page as the one above; it
        // now holds a second new document with a key of its own.
        TFrameFattureEdit2& g = Nuovo(f);
        const QString altro = f.Motore()->ChiaveCorrente;
        g.EditCodiceCliente->setText("0000003");
        g.EditCodiceProfessionista->setText("0001");
        prompts.pushAnswer(ui::Answer::No);
        g.ButtonMemorizza->click();
        ASSERT_EQ(f.Modalita(), TModalitaRecord::Consultazione)
            << avvisi().join('|').toStdString();
        // With No as the answer the document has no text at all, so the stamp found after the
        // second save can't be a leftover of the first.
        EXPECT_TRUE(valore(testo.arg(altro)).isEmpty());
        f.FrameFattureEdit1_1->ButtonEdit->click();
        ASSERT_EQ(f.Modalita(), TModalitaRecord::Editazione) << avvisi().join('|').toStdString();
        // The row still says "0001" when the save starts. The stamp must come from this field and
        // be the one of NERI.
        g.EditCodiceProfessionista->setText("0002");
        prompts.pushAnswer(ui::Answer::Yes);
        g.ButtonMemorizza->click();
        ASSERT_EQ(f.Modalita(), TModalitaRecord::Consultazione)
            << avvisi().join('|').toStdString();
        EXPECT_EQ(inizio(valore(testo.arg(altro))), neri.join('|'));
    }
}

// With the feature on and the professional in the list, the first save of a new document must
// announce the special communication and add it to the text. As in the stamp test, the
// professional is known from the page alone, since the row was never saved with him.
TEST_F(Documenti, LaComunicazioneSpecialeDelProfessionistaAppenaScrittoEntraNelTesto)
{
    // The stamp gives the new document a text for the communication to join.
    esegui("UPDATE PROFESS SET TRAGSOC = '1';");
    impostazione("AbilitaComSpe", "1");
    impostazione("ProfessionistiComSpe", "0001");
    esegui("INSERT INTO TABX (CODICE, NOME, MEMO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
           "'TestoComSpe', 'Lo studio resta chiuso ad agosto.');");
    const QString avviso = QStringLiteral("Attenzione: procedo all'integrazione di una "
                                          "comunicazione speciale nel testo del documento");
    const char* const righe[] = {"RIGHE", "PRERIGH", "RIGHE2", "RIGHE3"};
    for (int serie = 0; serie < 4; ++serie) {
        SCOPED_TRACE(serie);
        // A new document whose professional is one of the list, saved once.
        prompts.clear();
        // Opened after the settings are written, so the window can find them however early it
        // reads them.
        TFattureForm& f = apri(serie);
        TFrameFattureEdit2& e = Nuovo(f);
        const QString id = f.Motore()->ChiaveCorrente;
        e.EditCodiceCliente->setText("0000003");
        e.EditCodiceProfessionista->setText("0001");
        prompts.pushAnswer(ui::Answer::Yes);
        e.ButtonMemorizza->click();
        ASSERT_EQ(f.Modalita(), TModalitaRecord::Consultazione)
            << avvisi().join('|').toStdString();
        EXPECT_TRUE(prompts.texts(ui::ScriptedPrompts::Shown::Information).contains(avviso))
            << avvisi().join('|').toStdString();
        // An exact count: the communication must enter the text, and must not be added twice by
        // the steps of one save.
        EXPECT_EQ(valore(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDFATTURA = %2 AND "
                                        "DESCRIZIONE = 'Lo studio resta chiuso ad agosto.'")
                             .arg(QLatin1String(righe[serie]), id)),
                  "1");
    }
}

// The header and the steps of the engine are saved as one unit. When the totals fail, the client
// already typed must not reach the row, and the same open edit must be able to save once the cause
// is gone.
TEST_F(Documenti, UnPassoDelMotoreCheFallisceLasciaLaTestataComEraEIlSecondoSalvataggioScrive)
{
    TFattureForm& f = apri(0);
    TFrameFattureEdit2& e = Nuovo(f, 2);
    const QString id = f.Motore()->ChiaveCorrente;
    // Another operator's lines with four rates: the totals cannot be made.
    for (int k = 1; k <= 4; ++k)
        esegui(QStringLiteral("INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, "
                              "PREZZOUNITARIO, IMPORTO, ALIQUOTAIVA) VALUES (%1, %2, 1, 'R', 10, "
                              "10, %3);")
                   .arg(id)
                   .arg(k)
                   .arg(k * 4));
    e.EditCodiceCliente->setText("0000002");
    e.ButtonMemorizza->click();
    // The refusal leaves the window in Inserimento with the typed values still on the page, which
    // is why the second click below needs no new input.
    EXPECT_EQ(f.Modalita(), TModalitaRecord::Inserimento);
    EXPECT_TRUE(avvisi().value(0).contains(QStringLiteral("superato il numero massimo di "
                                                          "aliquote")))
        << avvisi().join('|').toStdString();
    EXPECT_TRUE(valore("SELECT CODICECLIENTE FROM FATTURE WHERE ID = " + id).isEmpty());
    // The new document is still there: the next save writes it.
    esegui("DELETE FROM RIGHE WHERE IDFATTURA = " + id + " AND NRIGA > 2;");
    prompts.clear();
    e.ButtonMemorizza->click();
    EXPECT_EQ(f.Modalita(), TModalitaRecord::Consultazione) << avvisi().join('|').toStdString();
    EXPECT_EQ(valore("SELECT CODICECLIENTE FROM FATTURE WHERE ID = " + id), "0000002");
    EXPECT_EQ(valore("SELECT CAST(TOTALEFATTURA * 100 AS INTEGER) FROM FATTURE WHERE ID = " + id),
              "2120");
}

// A save refused by the engine's steps lets the document's lock go while it says why. Another
// operator who meanwhile edits the document through his own window and saves it keeps his
// change: this edit ends with the lost-lock message and the list shows his document. One who
// only opens it and cancels leaves this edit open, and its next save writes.
TEST_F(Documenti, UnAltroOperatoreCheSalvaDopoUnSalvataggioRifiutatoNonVieneSovrascritto)
{
    struct Caso
    {
        const char* nome;
        // What the second operator does while the warning is up: saves his own change, or opens
        // the document and cancels. It decides whether the first edit is lost or can go on.
        bool altroSalva;
        const char* cliente; // in the archive at the end
    };
    const Caso casi[] = {{"saved by the other operator", true, "0000003"},
                         {"only opened by the other operator", false, "0000001"}};
    // The two windows stand for the two operators and stay open through both cases; each case
    // works on a new document, so the second doesn't inherit anything from the first one's row.
    TFattureForm& f = apri(0);
    TFattureForm& altro = apri(0);
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        TFrameFattureEdit2& e = Nuovo(f, 2);
        const QString doc = f.Motore()->ChiaveCorrente;
        e.EditCodiceCliente->setText("0000002");
        e.ButtonMemorizza->click();
        ASSERT_EQ(f.Modalita(), TModalitaRecord::Consultazione)
            << avvisi().join('|').toStdString();
        // Lines with four rates: the totals cannot be made and the save is refused.
        for (int k = 1; k <= 4; ++k)
            esegui(QStringLiteral("INSERT INTO RIGHE (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, "
                                  "PREZZOUNITARIO, IMPORTO, ALIQUOTAIVA) VALUES (%1, %2, 1, 'R', "
                                  "10, 10, %3);")
                       .arg(doc)
                       .arg(k)
                       .arg(k * 4));
        // After the save the grid has to stand on this document before ButtonEdit is pressed, as
        // the edit opens the current one.
        ASSERT_TRUE(f.Posiziona(doc));
        f.FrameFattureEdit1_1->ButtonEdit->click();
        ASSERT_EQ(f.Modalita(), TModalitaRecord::Editazione);
        e.EditCodiceCliente->setText("0000001");
        prompts.clear();
        // The hook runs just before the warning is shown, when the refused save has already let
        // the lock go. It is expected to be empty after it has run, and the check after the click
        // uses this to tell that a warning really came.
        prompts.primaDellAvviso = [&] {
            esegui("DELETE FROM RIGHE WHERE IDFATTURA = " + doc + " AND NRIGA > 2;");
            altro.Riapri(doc);
            ASSERT_EQ(altro.ChiaveGriglia(), doc);
            altro.FrameFattureEdit1_1->ButtonEdit->click();
            ASSERT_EQ(altro.Modalita(), TModalitaRecord::Editazione);
            if (c.altroSalva) {
                altro.FrameFattureEdit2_1->EditCodiceCliente->setText("0000003");
                altro.FrameFattureEdit2_1->ButtonMemorizza->click();
            } else {
                altro.FrameFattureEdit2_1->ButtonAnnulla->click();
            }
            // An ASSERT inside this lambda leaves the lambda alone, not the test, so the click
            // that raised the warning still completes and the checks after it still run.
            ASSERT_EQ(altro.Modalita(), TModalitaRecord::Consultazione);
        };
        e.ButtonMemorizza->click();
        EXPECT_FALSE(prompts.primaDellAvviso) << "the save was not refused";
        EXPECT_TRUE(avvisi().value(0).contains(QStringLiteral("superato il numero massimo di "
                                                              "aliquote")))
            << avvisi().join('|').toStdString();
        // The first warning is in both cases the one about the rates. When the other operator has
        // saved, a second must follow and the edit closes; otherwise that first warning stays the
        // only one.
        if (c.altroSalva) {
            EXPECT_EQ(avvisi().value(1), core::TPaginaRecord::MessaggioBloccoPerso());
            EXPECT_EQ(f.Modalita(), TModalitaRecord::Consultazione);
            // Read again: the view shows the other operator's document.
            EXPECT_EQ(f.ChiaveGriglia(), doc);
            EXPECT_EQ(f.QueryFatture->Valore("CODICECLIENTE").toString(), "0000003");
        } else {
            EXPECT_EQ(avvisi().size(), 1) << avvisi().join('|').toStdString();
            ASSERT_EQ(f.Modalita(), TModalitaRecord::Editazione);
            // Still this operator's: the other one cannot take it.
            EXPECT_FALSE(altro.DataModuleKestrumF()->CheckLockFatture(doc, true));
            // Nothing is typed again: the edit still holds client "0000001", and with two rates
            // left the totals can now be made.
            e.ButtonMemorizza->click();
            EXPECT_EQ(f.Modalita(), TModalitaRecord::Consultazione)
                << avvisi().join('|').toStdString();
        }
        EXPECT_EQ(valore("SELECT CODICECLIENTE FROM FATTURE WHERE ID = " + doc), c.cliente);
    }
}

// Two operators save one invoice's header in turns. Each time the one saving lets the
// document's lock go for his write, the other's change of the client is committed in that very
// instant; then the other edits and saves in his turn. Every write of the client, traced by
// the archive with the value it replaced, replaces the value its writer read.
TEST_F(Documenti, DueOperatoriCheSalvanoLaStessaTestataNonSovrascrivonoMaiIlCambioDellAltro)
{
    constexpr int kGiri = 6;
    // Does two jobs: it commits a prepared statement at the moment when the watched connection
    // lets its lock go, and it records the old and the new value of each write to the traced
    // column. The trace is set up before the document exists, so its first save is recorded as
    // well.
    ScritturaAlRilascio agguato(*archivio);
    agguato.traccia("FATTURE", "CODICECLIENTE");
    // Each turn uses three client codes: the saver's, the one written in the ambush and the one of
    // the other operator's edit. Six turns need 18, from 9000001 to 9000018. As every code is used
    // once, a traced value identifies its writer.
    for (int k = 1; k <= 3 * kGiri; ++k)
        esegui(QStringLiteral("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('%1', 'C%1');")
                   .arg(9000000 + k));
    TFattureForm& a = apri(0);
    TFattureForm& b = apri(0);
    TFrameFattureEdit2& nuovo = Nuovo(a);
    const QString doc = a.Motore()->ChiaveCorrente;
    nuovo.EditCodiceCliente->setText("0000001");
    nuovo.ButtonMemorizza->click();
    ASSERT_EQ(a.Modalita(), TModalitaRecord::Consultazione) << avvisi().join('|').toStdString();
    // The client each writer read before he wrote his.
    QHash<QString, QString> letto{{"0000001", ""}};
    int cliente = 9000000;
    // Reads the document again, opens the edit and notes which client was on the page before
    // replacing it with a fresh code. The new code is the key, so the final loop can find what its
    // writer had read. It doesn't save.
    const auto modifica = [&](TFattureForm& f) {
        f.Riapri(doc);
        EXPECT_EQ(f.ChiaveGriglia(), doc);
        f.FrameFattureEdit1_1->ButtonEdit->click();
        EXPECT_EQ(f.Modalita(), TModalitaRecord::Editazione);
        const QString suo = QString::number(++cliente);
        letto[suo] = f.FrameFattureEdit2_1->EditCodiceCliente->text();
        f.FrameFattureEdit2_1->EditCodiceCliente->setText(suo);
        return suo;
    };
    for (int giro = 0; giro < kGiri; ++giro) {
        SCOPED_TRACE(giro);
        // The windows swap roles at each turn, a saving first on the even ones and b on the odd
        // ones, so both meet the lost lock and both go on from the other's change.
        TFattureForm& chi = giro % 2 ? b : a;
        TFattureForm& altro = giro % 2 ? a : b;
        const QString suo = modifica(chi);
        const QString dellAltro = QString::number(++cliente);
        // The ambush lands while the saver's value is still unwritten, so it replaces the same
        // client that the saver had read. In the first turn that is "0000001", for both 9000001
        // and 9000002.
        letto[dellAltro] = letto[suo];
        // Armed after the edit is open and right before the save, so that the release it waits for
        // is the one made by this save and not an earlier one.
        agguato.arma(chi.Dati()->contesto().IBDatabase1,
                     QStringLiteral("UPDATE FATTURE SET CODICECLIENTE = '%1' WHERE ID = %2")
                         .arg(dellAltro, doc));
        prompts.clear();
        chi.FrameFattureEdit2_1->ButtonMemorizza->click();
        ASSERT_TRUE(agguato.scritta()) << "the other operator's change never landed";
        EXPECT_EQ(chi.Modalita(), TModalitaRecord::Consultazione);
        // The saver's own write must not land: his edit ends with this one message, and the row
        // keeps the other operator's client.
        EXPECT_EQ(avvisi(), QStringList{core::TPaginaRecord::MessaggioBloccoPerso()});
        // The other operator goes on from his change and saves.
        EXPECT_EQ(letto[modifica(altro)], dellAltro);
        altro.FrameFattureEdit2_1->ButtonMemorizza->click();
        EXPECT_EQ(altro.Modalita(), TModalitaRecord::Consultazione);
    }
    int persi = 0;
    // Each pair is the value replaced and the value written. A write that replaced something other
    // than what its writer had read has overwritten a change he didn't see. A code missing from
    // the map reads as empty and is reported too.
    for (const auto& [sostituito, scritto] : agguato.tracciate())
        if (sostituito != letto.value(scritto)) {
            ++persi;
            ADD_FAILURE() << "the write of " << scritto.toStdString() << " replaced "
                          << sostituito.toStdString() << ", its writer read "
                          << letto.value(scritto).toStdString();
        }
    EXPECT_EQ(persi, 0);
    // The first save, then two writes per turn: the ambush and the other operator's save, 1 + 2 *
    // 6 = 13. A fourteenth would mean that a save which lost its lock was written all the same, a
    // lower count that the trace missed some.
    EXPECT_EQ(agguato.tracciate().size(), 1 + 2 * kGiri);
}

// An edit whose header another operator changed while the lock went for the save ends with
// the lost-lock message and writes nothing of its own (neither the header, nor the engine's
// totals and stamp duty that a new stamp asks for), whichever column he changed; the window
// reads the header again and the document is free.
TEST_F(Documenti, UnaModificaDellaTestataCambiataDaUnAltroOperatoreFinisceSenzaScrivere)
{
    struct Caso
    {
        const char* nome;
        // The second column is one that the edit doesn't touch. It shows that the save notices a
        // change anywhere in the row, not just in the fields it is about to write.
        const char* colonna;
        const char* valore; // written by the other operator
    };
    const Caso casi[] = {{"a column the edit writes", "CODICECLIENTE", "0000003"},
                         {"a column the edit does not write", "STAMPATO", "1"}};
    ScritturaAlRilascio agguato(*archivio);
    TFattureForm& f = apri(0);
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        TFrameFattureEdit2& e = Nuovo(f, 1);
        const QString doc = f.Motore()->ChiaveCorrente;
        e.EditCodiceCliente->setText("0000002");
        e.ButtonMemorizza->click();
        ASSERT_EQ(f.Modalita(), TModalitaRecord::Consultazione)
            << avvisi().join('|').toStdString();
        const QStringList colonne{"CODICECLIENTE", "FLAG1",    "TOTALEIMPORTI",
                                  "TOTALEFATTURA", "STAMPATO", "PAGAMENTO"};
        // Takes a picture of the columns as text, with "-" in place of NULL, so that two pictures
        // compare position by position and an empty value stays distinct from a NULL one.
        const auto leggi = [&] {
            QStringList v;
            for (const QString& colonna : colonne)
                v << valore("SELECT COALESCE(CAST(" + colonna +
                            " AS VARCHAR(20)), '-') FROM "
                            "FATTURE WHERE ID = " +
                            doc);
            return v;
        };
        ASSERT_TRUE(f.Posiziona(doc));
        f.FrameFattureEdit1_1->ButtonEdit->click();
        ASSERT_EQ(f.Modalita(), TModalitaRecord::Editazione);
        e.EditCodiceCliente->setText("0000001");
        // The stamp and the payment are changed along with the client so that a partial save would
        // show: they reach FLAG1, the totals and PAGAMENTO, which are all in the picture.
        e.EditValBolloT1->setText("2,00");
        e.RadioPagamento->Scegli(1);
        agguato.arma(f.Dati()->contesto().IBDatabase1,
                     QStringLiteral("UPDATE FATTURE SET %1 = '%2' WHERE ID = %3")
                         .arg(c.colonna, c.valore, doc));
        // Taken before the click, when the armed statement has not yet run. The expected picture
        // is the old row with the other operator's one column replaced, so a trace of this edit in
        // the remaining five would fail the comparison.
        QStringList atteso = leggi();
        atteso[colonne.indexOf(c.colonna)] = c.valore;
        prompts.clear();
        e.ButtonMemorizza->click();
        ASSERT_TRUE(agguato.scritta()) << "the other operator's change never landed";
        EXPECT_EQ(avvisi(), QStringList{core::TPaginaRecord::MessaggioBloccoPerso()});
        EXPECT_EQ(f.Modalita(), TModalitaRecord::Consultazione);
        // Only his change is there.
        EXPECT_EQ(leggi(), atteso);
        EXPECT_EQ(f.ChiaveGriglia(), doc);
        EXPECT_EQ(f.QueryFatture->Valore(c.colonna).toString(), c.valore);
        // The document is free: another operator takes it at once.
        db::Transaction blocco(*archivio, db::TransactionOptions::lock());
        // Setting the ID to itself changes no data but claims the row as a real edit would. It
        // must go through at once, which shows that the ended edit holds no lock on the header;
        // the rollback gives the row back.
        db::Query q(*archivio, blocco);
        q.setSql("UPDATE FATTURE SET ID = ID WHERE ID = " + doc);
        EXPECT_NO_THROW(q.execute());
        blocco.rollback();
    }
}

// A new document's header held by another operator's pending write when it is saved: nothing
// is written and the user reads that the data are in use, not an internal error; the edit
// stays, and once the other operator is done the next save writes.
TEST_F(Documenti, UnaTestataNuovaTenutaDaUnAltroOperatoreNonSiSalvaEDiceCheEInUso)
{
    TFattureForm& f = apri(0);
    TFrameFattureEdit2& e = Nuovo(f);
    const QString doc = f.Motore()->ChiaveCorrente;
    e.EditCodiceCliente->setText("0000002");
    {
        // The other operator's transaction stays open during the click, with an update that
        // changes nothing but holds the row. It is rolled back before the checks and before the
        // second save, which then finds the row free.
        db::Transaction altro(*archivio, db::TransactionOptions::lock());
        db::Query q(*archivio, altro);
        q.setSql("UPDATE FATTURE SET ID = ID WHERE ID = " + doc);
        q.execute();
        e.ButtonMemorizza->click();
        altro.rollback();
    }
    // The whole list is compared, so a database error shown beside this message would fail the
    // test.
    EXPECT_EQ(avvisi(), QStringList{QStringLiteral("I dati sono in uso da parte di un altro "
                                                   "operatore: riprovare più tardi.")});
    EXPECT_EQ(f.Modalita(), TModalitaRecord::Inserimento);
    EXPECT_TRUE(valore("SELECT CODICECLIENTE FROM FATTURE WHERE ID = " + doc).isEmpty());
    prompts.clear();
    e.ButtonMemorizza->click();
    EXPECT_EQ(f.Modalita(), TModalitaRecord::Consultazione) << avvisi().join('|').toStdString();
    EXPECT_EQ(valore("SELECT CODICECLIENTE FROM FATTURE WHERE ID = " + doc), "0000002");
}

// Moves a main document to a new date and number and checks that its internal documents follow,
// keeping their suffix: "00012INT01" becomes "00015INT01". Other documents of the same day act as
// decoys and must stay as they are.
TEST_F(Documenti, LeInterneSeguonoDataENumeroDellaPrincipaleEAltroNo)
{
    TFattureForm& f = apri(0);
    core::TTabXForm& ctx = f.Dati()->contesto();
    const QString giorno = QStringLiteral("'2024-03-15'");
    // Inserts a bare header on the common day and returns its key. GEN_ID with step 0 reads the
    // generator without moving it, so it gives the key just drawn, as long as nothing else draws
    // one in between.
    const auto testata = [&](const QString& numero, const QString& tipo) {
        esegui(QStringLiteral("INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, TIPOFATT, TIPOIVA) "
                              "VALUES (GEN_ID(IDFATTURECOUNTER, 1), %1, '%2', '%3', 0);")
                   .arg(giorno, numero, tipo));
        return valore("SELECT GEN_ID(IDFATTURECOUNTER, 0) FROM RDB$DATABASE");
    };
    const QString principale = testata("00012", "STD MOLTI");
    testata("00012INT01", "INT UNO");
    testata("00012INT02", "INT UNO");
    testata("1", "STD MOLTI");
    testata("1INT01", "INT UNO");
    // A number made of LIKE wildcards. Used as a pattern, "_" would match the X of "1X%INT01",
    // which has to keep its number when "1_%" is changed to "7".
    const QString strano = testata("1_%", "STD MOLTI");
    testata("1_%INT01", "INT UNO");
    testata("1X%INT01", "INT UNO");

    documents::TTestataDaScrivere t;
    t.id = principale;
    t.data = QDate(2024, 4, 2);
    t.numero = QStringLiteral("00015");
    // The new date and number are given twice: here as the columns to write, above as the values
    // that the save reasons with. The two must agree, and both are changed again for the second
    // call.
    t.colonne = {{QStringLiteral("DATAFATTURA"), t.data}, {QStringLiteral("NFATTURA"), t.numero}};
    // Asks for the internal documents to be moved too. They are looked up by the old date and
    // number below, because by then the main header may already bear the new ones.
    t.rinumeraInterne = true;
    t.vecchiaData = QDate(2024, 3, 15);
    t.vecchioNumero = QStringLiteral("00012");
    t.segnalazione = 1;
    QString messaggio;
    ASSERT_EQ(documents::MemorizzaTestata(ctx, documents::Fatture(), t, {}, messaggio),
              documents::EsitoTestata::Fatto)
        << messaggio.toStdString();
    EXPECT_EQ(valore("SELECT NFATTURA FROM FATTURE WHERE ID = " + principale), "00015");
    // The final "@1" is FLAG3, which takes the value of segnalazione. The filter on "0001" would
    // also show a document left at "00012INT01", so one that didn't follow can't go unnoticed.
    EXPECT_EQ(valore("SELECT LIST(NFATTURA || '@' || DATAFATTURA || '@' || FLAG3, ' ') FROM "
                     "(SELECT * FROM FATTURE WHERE TIPOFATT = 'INT UNO' AND NFATTURA STARTING "
                     "WITH '0001' ORDER BY NFATTURA)"),
              QStringLiteral("00015INT01@2024-04-02@1 00015INT02@2024-04-02@1"));
    // "1INT01" has the same day as the documents moved, but belongs to number "1"; its date and
    // number must be the ones it was inserted with.
    EXPECT_EQ(valore("SELECT COUNT(*) FROM FATTURE WHERE NFATTURA = '1INT01' AND DATAFATTURA = "
                     "'2024-03-15'"),
              "1");

    // A number holding "_" and "%" renumbers its own internal documents only.
    t.id = strano;
    // The structure is used again with its old and new dates unchanged: the headers of this second
    // group still stand on the 15th of March, so vecchiaData is right for them too.
    t.numero = QStringLiteral("7");
    t.colonne = {{QStringLiteral("DATAFATTURA"), t.data}, {QStringLiteral("NFATTURA"), t.numero}};
    t.vecchioNumero = QStringLiteral("1_%");
    ASSERT_EQ(documents::MemorizzaTestata(ctx, documents::Fatture(), t, {}, messaggio),
              documents::EsitoTestata::Fatto);
    EXPECT_EQ(valore("SELECT COUNT(*) FROM FATTURE WHERE NFATTURA = '7INT01'"), "1");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM FATTURE WHERE NFATTURA IN ('1X%INT01', '1INT01')"),
              "2");
}

// The duplicate check must hold even when two saves overlap. B's steps call A's save, so A commits
// while B is still unfinished; B must then find the duplicate, write nothing and keep its old
// number "00002".
TEST_F(Documenti, DueOperatoriNonDannoInsiemeLaStessaDataELoStessoNumero)
{
    TFattureForm& a = apri(0);
    TFattureForm& b = apri(0);
    core::TTabXForm& ctxA = a.Dati()->contesto();
    core::TTabXForm& ctxB = b.Dati()->contesto();
    const QString primo = id("FATTURE", "00001");
    const QString secondo = id("FATTURE", "00002");
    // Builds the same date for two different headers. As the rows differ, the row locks alone
    // can't stop the second save: the clash is in the values.
    const auto testata = [](const QString& id, const QString& numero) {
        documents::TTestataDaScrivere t;
        t.id = id;
        t.data = QDate(2024, 5, 6);
        t.numero = numero;
        t.colonne = {{QStringLiteral("DATAFATTURA"), t.data},
                     {QStringLiteral("NFATTURA"), t.numero}};
        return t;
    };
    QString messaggioA, messaggioB;
    // Given a value here because it is assigned only inside B's steps; if they were not run, the
    // check below would still read a defined value.
    documents::EsitoTestata esitoA{};
    // B has written his header and is finishing his steps when A saves the same date and
    // number ("00077" and "77" are the same number).
    const auto esitoB = documents::MemorizzaTestata(
        ctxB, documents::Fatture(), testata(secondo, "77"),
        [&](QString&) {
            esitoA = documents::MemorizzaTestata(ctxA, documents::Fatture(),
                                                 testata(primo, "00077"), {}, messaggioA);
            // Reports the extra steps as done, so B's refusal comes from the duplicate and not
            // from its own steps.
            return true;
        },
        messaggioB);
    EXPECT_EQ(esitoA, documents::EsitoTestata::Fatto) << messaggioA.toStdString();
    EXPECT_EQ(esitoB, documents::EsitoTestata::Duplicato);
    // The number in the message is the one B asked for, "77", although the document it collides
    // with was saved as "00077".
    EXPECT_EQ(messaggioB, QStringLiteral("Attenzione: esiste già un documento n° 77 in data "
                                         "06/05/2024"));
    EXPECT_EQ(valore("SELECT NFATTURA FROM FATTURE WHERE ID = " + secondo), "00002");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM FATTURE WHERE DATAFATTURA = '2024-05-06'"), "1");
}

TEST_F(Documenti, ITotaliInAnteprimaArrotondatiAlCentesimo)
{
    TFattureForm& f = apri(0);
    TFrameFattureEdit2& e = Nuovo(f, 1);
    // The total of the lines is set by hand, so the preview is computed on a known amount without
    // writing lines to the archive.
    e.Ricordati.totaleImporti = 100;
    e.EditSpeseAmmT1->setText("2");
    e.EditAliquotaT1->setText("22");
    e.EditValBolloT1->setText("2");
    e.TotaliT1(false);
    // The costs are taxed with the lines and the stamp is not: (100 + 2) * 22% = 22.44, and 102 +
    // 22.44 + 2 = 126.44.
    EXPECT_EQ(e.EditImportoIVAT1->text(), QStringLiteral("22,44"));
    EXPECT_EQ(e.EditTotaleFatturaT1->text(), QStringLiteral("126,44"));
    // Leaving the stamp changes the total only; what is not a number counts as 0.
    e.EditValBolloT1->setText("x");
    e.EditImportoIVAT1->setText("0");
    // With true the VAT field is left alone, here still "0", yet the total counts the real tax:
    // 102 + 22.44 + 0 = 124.44. The tax is therefore worked out again from the rate, not read from
    // the field.
    e.TotaliT1(true);
    EXPECT_EQ(e.EditImportoIVAT1->text(), QStringLiteral("0"));
    EXPECT_EQ(e.EditTotaleFatturaT1->text(), QStringLiteral("124,44"));

    e.EditTipoIva->setText("2");
    // The first taxable amount comes from this remembered value, while the second is read from its
    // field below.
    e.Ricordati.imponibile1 = 100;
    e.EditSpeseAmmT2->setText("0");
    e.EditAliquota[0]->setText("22");
    e.EditImponibile[1]->setText("50,00");
    e.EditAliquota[1]->setText("10");
    e.EditValBolloT2->setText("2");
    e.TotaliT2();
    EXPECT_EQ(e.EditImposta[0]->text(), QStringLiteral("22,00"));
    // Two rates and the stamp: 100 + 22.00 for the first, 50 + 5.00 for the second, plus 2 gives
    // 179.00. The costs are 0 here.
    EXPECT_EQ(e.EditTotaleFatturaT2->text(), QStringLiteral("179,00"));
    EXPECT_TRUE(e.PanelT2->isVisibleTo(&e));
    EXPECT_FALSE(e.PanelT1->isVisibleTo(&e));
    // A typed point is the decimal comma.
    e.EditValBolloT2->setFocus();
    e.EditValBolloT2->clear();
    // The event carries both the key and its text, as a real key press does, so the field can
    // recognise the point by either before putting a comma in its place.
    QKeyEvent punto(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."));
    QApplication::sendEvent(e.EditValBolloT2, &punto);
    EXPECT_EQ(e.EditValBolloT2->text(), QStringLiteral(","));
}

TEST_F(Documenti, IlConsensoDelDocumentoPrecedenteSuggeritoEScelto)
{
    impostazione("AbilitaConsenso730", "1");
    esegui("UPDATE FATTURE SET CONSENSO730 = 2 WHERE NFATTURA = '00001' AND CODICECLIENTE = "
           "'0000001' AND EXTRACT(YEAR FROM DATAFATTURA) = EXTRACT(YEAR FROM CURRENT_DATE);");
    TFattureForm& f = apri(0);
    TFrameFattureEdit2& e = Nuovo(f);
    EXPECT_TRUE(e.RadioConsenso730->isVisibleTo(&e));
    e.EditCodiceCliente->setText("0000001");
    // Typing a client doesn't look him up at once but starts a timer. DecodificaSubito does the
    // work without the wait, which keeps the test independent of the clock.
    EXPECT_TRUE(e.TimerCliente->isActive());
    e.DecodificaSubito();
    EXPECT_EQ(e.LabelAvvisoConsenso730->text(),
              QStringLiteral("Tipo consenso fattura prec.: NON ACCONSENTO"));
    // Index 2 is the value stored in the earlier invoice, so the index in the radio group and the
    // number in CONSENSO730 are the same.
    EXPECT_EQ(e.RadioConsenso730->IndiceScelto(), 2);
    // A choice already made stays; only the hint follows the client.
    e.RadioConsenso730->Scegli(1);
    e.EditCodiceCliente->setText("ZZZ");
    EXPECT_TRUE(e.LabelAvvisoConsenso730->text().isEmpty());
    e.EditCodiceCliente->setText("0000001");
    // The earlier consent is 2 again for this client, but the user has chosen 1 in the meantime,
    // so decoding must refresh the client's name and leave the choice alone.
    e.DecodificaSubito();
    EXPECT_EQ(e.RadioConsenso730->IndiceScelto(), 1);
    EXPECT_FALSE(e.MemoRagSocCliente->toPlainText().isEmpty());
}

TEST_F(Documenti, IlDialogoDataNumeroControllaERestaApertoSulDuplicato)
{
    TFattureForm& f = apri(0);
    TFrameFattureEdit2& e = Nuovo(f);
    const QString numero = e.EditNDocumento->text();
    const QString kOggi = DataDel00002([this](const QString& s) { return valore(s); });
    PilotaDialoghi pilota;
    QStringList visti;
    // The step is queued before the click that opens the dialog, because it has to act while the
    // dialog is open. The captured locals live in the test body, which outlasts the step.
    pilota.accodaPasso(QStringLiteral("CambioDataNumDocForm"), [&](QWidget& w) {
        auto& d = static_cast<documents::TCambioDataNumDocForm&>(w);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Cambio data e numero documento"));
        EXPECT_EQ(d.EditNumeroDoc->text(), numero);
        // Four refused entries, in the order of the warnings expected below: no date, a day that
        // doesn't exist, no number, and a number already used on that date. After each of them the
        // dialog must still be open.
        const std::pair<QString, QString> voci[] = {{QString(), QStringLiteral("5")},
                                                    {QStringLiteral("31/02/2024"), "5"},
                                                    {kOggi, QString()},
                                                    {kOggi, QStringLiteral("00002")}};
        for (const auto& [data, numeroDoc] : voci) {
            d.EditDataDoc->setText(data);
            d.EditNumeroDoc->setText(numeroDoc);
            d.ButtonOk->click();
            EXPECT_TRUE(d.isVisible());
        }
        // The date is still the valid one of the last refused entry, so changing the number is
        // enough for OK to be accepted.
        d.EditNumeroDoc->setText(QStringLiteral("00099"));
        d.ButtonOk->click();
    });
    e.ButtonDataDocumento->click();
    EXPECT_EQ(avvisi(), (QStringList{QStringLiteral("Inserire una data"),
                                     QStringLiteral("Inserire una data valida"),
                                     QStringLiteral("Inserire un numero"),
                                     QStringLiteral("Attenzione: esiste già un documento n° 00002 "
                                                    "in data ") +
                                         kOggi}));
    EXPECT_EQ(e.EditNDocumento->text(), QStringLiteral("00099"));
    // Cancel leaves the frame as it is.
    pilota.accodaPasso(QStringLiteral("CambioDataNumDocForm"), [](QWidget& w) {
        auto& d = static_cast<documents::TCambioDataNumDocForm&>(w);
        d.EditNumeroDoc->setText(QStringLiteral("123"));
        d.ButtonCancel->click();
    });
    e.ButtonDataDocumento->click();
    EXPECT_EQ(e.EditNDocumento->text(), QStringLiteral("00099"));
}

// The search may return only a row that is really in its list. With no match the return button
// leaves the dialog open; with a match that the combo doesn't know, the combo stays without a
// selection.
TEST_F(Documenti, LaRicercaDiUnaClassificazioneSceglieSoloUnaRigaEsistente)
{
    TFattureForm& f = apri(0);
    // A row added after the window opened, and without an ID.
    esegui("INSERT INTO CLASSFT1 (ID, CODICE, DESCRIZIONE) VALUES (NULL, 'SENZAID', "
           "'Dell´ospedale');");
    TFrameFattureEdit2& e = Nuovo(f);
    EXPECT_EQ(e.ButtonClassFT[0]->text(), QStringLiteral("Paziente"));
    EXPECT_FALSE(e.ButtonClassFT[2]->isVisibleTo(&e));
    PilotaDialoghi pilota;
    pilota.accodaPasso(QStringLiteral("RClassFTForm"), [](QWidget& w) {
        auto& d = static_cast<documents::TRClassFTForm&>(w);
        EXPECT_EQ(d.QueryClass->NumeroRighe(), 3); // a row without ID is listed too
        // A change of the text closes the query until the timer runs. The test calls the timer's
        // handler itself, so the search happens at once and not after the delay.
        d.EditRicerca->setText(QStringLiteral("nessuna"));
        EXPECT_FALSE(d.QueryClass->Aperto()); // empty while typing
        d.TimerRicercaTimer();
        EXPECT_EQ(d.QueryClass->NumeroRighe(), 0);
        d.ButtonRitorna->click();
        EXPECT_TRUE(d.isVisible());
        // The plain apostrophe must find "Dell´ospedale", stored with an acute accent, and the
        // lower case "d" must match the capital one.
        d.EditRicerca->setText(QStringLiteral("dell'"));
        d.TimerRicercaTimer();
        EXPECT_EQ(d.QueryClass->NumeroRighe(), 1);
        d.ButtonRitorna->click();
    });
    e.ButtonClassFT[0]->click();
    EXPECT_EQ(e.ComboClassFT[0]->currentIndex(), -1); // not loaded when the window opened
    pilota.accodaPasso(QStringLiteral("RClassFTForm"), [](QWidget& w) {
        auto& d = static_cast<documents::TRClassFTForm&>(w);
        d.EditRicerca->setText(QStringLiteral("conv"));
        d.TimerRicercaTimer();
        d.ButtonRitorna->click();
    });
    e.ButtonClassFT[0]->click();
    EXPECT_TRUE(e.ComboClassFT[0]->currentText().startsWith(QStringLiteral("CONV")));
    const QString id = f.Motore()->ChiaveCorrente;
    e.EditCodiceCliente->setText("0000001");
    e.ButtonMemorizza->click();
    // The classification is saved by its code. The "-" stands for a NULL second classification, so
    // the check also shows that the choice went into the first column alone.
    EXPECT_EQ(valore("SELECT COALESCE(CLASSFT1, '-') || COALESCE(CLASSFT2, '-') FROM FATTURE "
                     "WHERE ID = " +
                     id),
              QStringLiteral("CONV-"));
}

} // namespace
} // namespace test
