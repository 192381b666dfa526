// The dialogs of one recall: the due date counted from the service, the checks of "Inserimento
// richiamo", the new recall made from a performed service (with the patient's mobile written
// back under the patient's lock), and the editing dialog against a send made meanwhile.

#include "core/ui/edit_data.h"
#include "recalls/aperture_richiami.h"
#include "recalls/richiami/dati_richiami.h"
#include "recalls/richiami/dialoghi_richiami.h"
#include "recalls/richiami/frame_richiami.h"
#include "richiami_di_prova.h"
#include "support/pilota_dialoghi.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using recalls::TInsRichiamoForm;
using recalls::TModRichiamoForm;
using test::Richiami;

// The whole text expected when 06 5551234 is entered, shared by the tests of the new-recall dialog
// and of the editing dialog, so both must give the same wording. The number is quoted as typed,
// blank included.
const char* const kFisso = "Il numero \"06 5551234\" non è un numero di cellulare: specificare "
                           "un cellulare per il richiamo via SMS (un numero che inizia con 0 è "
                           "un telefono fisso: un cellulare si scrive senza lo 0 iniziale)";

TEST(DataRichiamo, MonthsAreAddedAndTheDayCutToTheMonth)
{
    struct Caso
    {
        const char* data;
        int mesi;
        const char* attesa;
    };
    // The day is cut only when the target month is too short: 31 January plus one month gives 29
    // February in 2024 and 28 in 2023, while 31 October plus twelve stays on the 31st. Thirty
    // months are two years and six months, so 10/05/2024 becomes 10/11/2026.
    const Caso casi[] = {{"31/01/2024", 1, "29/02/2024"},  {"31/01/2023", 1, "28/02/2023"},
                         {"15/08/2024", 6, "15/02/2025"},  {"10/05/2024", 30, "10/11/2026"},
                         {"10/05/2024", 24, "10/05/2026"}, {"10/05/2024", 0, "10/05/2024"},
                         {"31/10/2024", 12, "31/10/2025"}};
    for (const Caso& c : casi)
        EXPECT_EQ(recalls::DataRichiamo(QDate::fromString(c.data, "dd/MM/yyyy"), c.mesi),
                  QDate::fromString(c.attesa, "dd/MM/yyyy"))
            << c.data << " + " << c.mesi;
    // An invalid date must stay invalid and not turn into some real due date.
    EXPECT_FALSE(recalls::DataRichiamo(QDate(), 1).isValid());
}

TEST_F(Richiami, TheNewRecallDialogChecksMonthsDateAndMobile)
{
    struct Caso
    {
        const char* nome;
        int scelta; // radio index
        QString mesi, data, cellulare;
        const char* avviso; // empty: accepted
    };
    // Today and yesterday are taken from the clock, as the dialog compares with the current date;
    // fixed dates would make these cases fail as time passes.
    const QString oggi = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString ieri = QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    // Choice 5 uses the months box and 6 the date box; the others need neither. Only 01/01/1999 is
    // accepted among past dates. "333 1" gets the short message, without the hint about landlines,
    // because it does not begin with 0.
    const Caso casi[] = {
        {"sei mesi", 2, {}, {}, "3331234567", ""},
        {"mesi vuoti", 5, {}, {}, "3331234567", "Specificare un numero di mesi"},
        {"mesi non numero", 5, "tre", {}, "3331234567", "Specificare un numero di mesi valido"},
        {"mesi negativi", 5, "-2", {}, "3331234567", "Specificare un numero di mesi valido"},
        {"mesi 24", 5, "24", {}, "3331234567", ""},
        {"data vuota", 6, {}, {}, "3331234567", "Specificare una data"},
        {"data impossibile", 6, {}, "31/02/2030", "3331234567", "Specificare una data valida"},
        {"ieri",
         6,
         {},
         ieri,
         "3331234567",
         "La data richiamo non può essere precedente alla data odierna (ad eccezione di "
         "01/01/1999)"},
        {"oggi", 6, {}, oggi, "3331234567", ""},
        {"1999", 6, {}, "01/01/1999", "3331234567", ""},
        {"senza cellulare", 0, {}, {}, {}, "Specificare un numero di cellulare"},
        {"fisso", 0, {}, {}, "06 5551234", kFisso},
        {"fisso con prefisso in 03",
         0,
         {},
         {},
         "035 2345678",
         "Il numero \"035 2345678\" non è un numero di cellulare: specificare un cellulare per "
         "il richiamo via SMS (un numero che inizia con 0 è un telefono fisso: un cellulare si "
         "scrive senza lo 0 iniziale)"},
        {"cellulare troppo corto",
         0,
         {},
         {},
         "333 1",
         "Il numero \"333 1\" non è un numero di "
         "cellulare: specificare un cellulare per "
         "il richiamo via SMS"},
    };
    Operatore& o = operatore();
    for (const Caso& c : casi) {
        // Created without a parent, so the unique_ptr is the sole owner and each case starts from
        // a new dialog.
        std::unique_ptr<TInsRichiamoForm> d(
            TInsRichiamoForm::CreaConDataModule(nullptr, o.dm.get()));
        // A child widget counts as visible only when its window is shown; without this the
        // visibility checks on the two boxes would fail whatever the choice.
        d->show();
        EXPECT_FALSE(d->EditMesi->isVisible());
        EXPECT_FALSE(d->EditData->isVisible());
        // A click, and not setChecked, so that the choice goes the way a user's does.
        d->RadioMesi[c.scelta]->click();
        EXPECT_EQ(d->EditMesi->isVisible(), c.scelta == 5) << c.nome;
        EXPECT_EQ(d->EditData->isVisible(), c.scelta == 6) << c.nome;
        if (c.scelta == 6) {
            // Choosing a custom date fills in the special date at once, so pressing OK without
            // typing is already valid.
            EXPECT_EQ(d->EditData->text(), QStringLiteral("01/01/1999"));
        }
        d->EditMesi->setText(c.mesi);
        // Written after the click, which would otherwise put 01/01/1999 over it. The "data vuota"
        // case also depends on this: it empties the box that the click has filled.
        if (c.scelta == 6)
            d->EditData->setText(c.data);
        d->EditCellulare->setText(c.cellulare);
        // Leaves in the list only what this OK produces.
        prompts->clear();
        d->ButtonOk->click();
        const QString avviso = QString::fromUtf8(c.avviso);
        // The whole list is compared, so a second warning after the right one fails too, and an
        // accepted case must give none.
        EXPECT_EQ(avvisi(), avviso.isEmpty() ? QStringList() : QStringList{avviso}) << c.nome;
        EXPECT_EQ(d->result() == QDialog::Accepted, avviso.isEmpty()) << c.nome;
    }
}

// "Nuovo richiamo" on a service of ZZ performed on 31/01/2024 for `paziente`: the dialog is
// driven by `passo`, the recalls window that follows is closed at once.
class NuovoRichiamo : public Richiami
{
protected:
    // The default service date is the 31st of January in a leap year, so the due date also
    // exercises the cut to the month's length.
    bool nuovo(const QString& paziente, const QString& nome,
               std::function<void(TInsRichiamoForm&)> passo, QDate data = QDate(2024, 1, 31))
    {
        Operatore& o = operatore();
        // Both reactions are registered before the call, because the dialog is opened and closed
        // inside it. The cast holds because this step is queued under the name of that dialog
        // alone.
        pilota.accodaPasso(QStringLiteral("InsRichiamoForm"),
                           [passo](QWidget& w) { passo(static_cast<TInsRichiamoForm&>(w)); });
        pilota.perOgniAltra([this](QWidget& w) {
            // The key under the grid's cursor is read before the window closes, and it tells the
            // test which recall the window was opened on. Any window other than the dialog is
            // closed too, so none is left waiting for a user.
            if (auto* f = qobject_cast<recalls::TRichiamiForm*>(&w))
                idMostrato = f->ChiaveGriglia();
            w.close();
        });
        return recalls::NuovoRichiamoDaPrestazione(nullptr, *o.chiamata->Contesto(),
                                                   QStringLiteral("ZZ"), QStringLiteral("RIC"),
                                                   data, paziente, nome);
    }
    // Reads the recall with the highest ID, so it must be called before anything else adds one.
    // Several columns can be joined into one text, but in SQL a single NULL makes the whole joined
    // value NULL.
    QString ultimo(const QString& colonne)
    {
        return valore("SELECT " + colonne +
                      " FROM RICHIAMI WHERE ID=(SELECT MAX(ID) FROM RICHIAMI)");
    }
    test::PilotaDialoghi pilota;
    QString idMostrato;
};

TEST_F(NuovoRichiamo, AMobileTypedForAPatientWithoutOneIsStoredInBoth)
{
    // A template with all three placeholders, so that the text shown further down proves that
    // patient, service and professional are each replaced.
    esegui(QStringLiteral("UPDATE TABX SET MEMO='RAGSOC: NOMEVISITA con NOMEPROFESSIONISTA' "
                          "WHERE NOME='TestoRichiamiSMS';"));
    // Set from inside the dialog step. It starts false, so the check after the call also fails if
    // the step never ran.
    bool modificabile = false;
    const bool scritto =
        nuovo(QStringLiteral("ZC2"), QStringLiteral("ZETA BRUNO"), [&](TInsRichiamoForm& d) {
            modificabile = !d.EditCellulare->isReadOnly();
            EXPECT_EQ(d.LabelMedico->text(), QStringLiteral("ZR1"));
            EXPECT_EQ(d.MemoTesto->toPlainText(),
                      QStringLiteral("ZETA BRUNO: Richiamo igiene con ZR1"));
            d.EditCellulare->setText(QStringLiteral("333 9998887"));
            // No choice of months is made: the one already selected takes 31/01/2024 to
            // 29/02/2024, the date expected in the row below.
            d.ButtonOk->click();
        });
    ASSERT_TRUE(test::Riuscita(scritto, *prompts));
    EXPECT_TRUE(modificabile);
    EXPECT_EQ(
        ultimo("DATARICHIAMO || '|' || CODICEPROFESSIONISTA || '|' || NOMEPROFESSIONISTA "
               "|| '|' || NOMEPRESTAZIONE || '|' || NUMCELL || '|' || STATUS"),
        QStringLiteral("2024-02-29|ZR1|Dott. Zeta|Richiamo igiene|333 9998887|DA SEGNALARE"));
    // The same number must also reach the patient's own row, with its blank as typed.
    EXPECT_EQ(valore(QStringLiteral("SELECT CELLRICHIAMIEAVVISI FROM CLIENTI WHERE CODICE='ZC2'")),
              QStringLiteral("333 9998887"));
    // The window that follows the dialog must stand on the recall just made.
    EXPECT_EQ(idMostrato, ultimo(QStringLiteral("ID")));
}

TEST_F(NuovoRichiamo, APatientWithAMobileKeepsHisRowAndACustomDateIsTheDueDate)
{
    // Gives 1 if the column is NULL for this patient and 0 if it is filled. Comparing it before
    // and after shows that the recall did not fill it.
    const QString prima = valore(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE "
                                                "CELLRICHIAMIEAVVISI IS NULL AND CODICE='ZC1'"));
    const bool scritto =
        nuovo(QStringLiteral("ZC1"), QStringLiteral("ZETA ANNA"), [](TInsRichiamoForm& d) {
            // A patient who already has a mobile gets it shown but not editable, so it cannot be
            // changed by way of a recall.
            EXPECT_TRUE(d.EditCellulare->isReadOnly());
            EXPECT_EQ(d.EditCellulare->text(), QStringLiteral("347 1112223"));
            // Picks the custom date and leaves the preset 01/01/1999. It must be stored as it is,
            // although it comes before the service itself.
            d.RadioMesi[6]->click();
            d.ButtonOk->click();
        });
    ASSERT_TRUE(test::Riuscita(scritto, *prompts));
    EXPECT_EQ(ultimo("DATARICHIAMO || '|' || NUMCELL"), QStringLiteral("1999-01-01|347 1112223"));
    EXPECT_EQ(valore(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE "
                                    "CELLRICHIAMIEAVVISI IS NULL AND CODICE='ZC1'")),
              prima);
}

TEST_F(NuovoRichiamo, ALockedPatientStillGetsTheRecallAndAServiceWithoutDateGetsNone)
{
    // Another operator holds the patient.
    Operatore& altro = operatore();
    // The lock is taken through this operator's own data module, while nuovo() asks for an
    // operator again, so the write to the patient's row meets a lock held by someone else.
    ASSERT_TRUE(altro.dm->DataModule()->CheckLockClienti(QStringLiteral("ZC2"), true));
    const bool scritto =
        nuovo(QStringLiteral("ZC2"), QStringLiteral("ZETA BRUNO"), [](TInsRichiamoForm& d) {
            d.EditCellulare->setText(QStringLiteral("333 1234567"));
            d.ButtonOk->click();
        });
    ASSERT_TRUE(test::Riuscita(scritto, *prompts));
    EXPECT_EQ(ultimo(QStringLiteral("NUMCELL")), QStringLiteral("333 1234567"));
    // The dash stands for NULL: the number went into the recall but the locked patient's row was
    // left alone, and the user is told so by the warning checked next.
    EXPECT_EQ(valore(QStringLiteral("SELECT COALESCE(CELLRICHIAMIEAVVISI, '-') FROM CLIENTI "
                                    "WHERE CODICE='ZC2'")),
              QStringLiteral("-"));
    EXPECT_TRUE(avvisi().contains(QStringLiteral(
        "Attenzione: il record corrente è già in uso da parte di un altro operatore")));
    const QString quanti = valore(QStringLiteral("SELECT COUNT(*) FROM RICHIAMI"));
    prompts->clear();
    // Called directly, with no dialog step queued: without a service date there is nothing to
    // count from, so it must end with false and one warning, and the number of recalls must not
    // change.
    EXPECT_FALSE(recalls::NuovoRichiamoDaPrestazione(
        nullptr, *altro.chiamata->Contesto(), QStringLiteral("ZZ"), QStringLiteral("RIC"), QDate(),
        QStringLiteral("ZC2"), QStringLiteral("ZETA BRUNO")));
    EXPECT_EQ(avvisi().size(), 1);
    EXPECT_EQ(valore(QStringLiteral("SELECT COUNT(*) FROM RICHIAMI")), quanti);
}

TEST_F(NuovoRichiamo, APatientsLandlineIsNeitherTakenNorSentAndAFailedWriteBackStillMakesTheRecall)
{
    esegui(QStringLiteral("INSERT INTO CLIENTI (CODICE, RAGSOC, CELLRICHIAMIEAVVISI) VALUES "
                          "('ZF1', 'ZETA FISSO', '06 5551234');"));
    // The patient's row refuses the number written back.
    archivio->executeImmediate(QStringLiteral("CREATE EXCEPTION CLIENTE_FERMO 'fermo'"));
    // IS DISTINCT FROM also sees a change from or to NULL, which a plain comparison would miss.
    // Updates that leave this column alone still pass, so just the write-back fails.
    archivio->executeImmediate(QStringLiteral(
        "CREATE TRIGGER CLIENTE_NON_SI_TOCCA FOR CLIENTI BEFORE UPDATE AS BEGIN "
        "IF (NEW.CELLRICHIAMIEAVVISI IS DISTINCT FROM OLD.CELLRICHIAMIEAVVISI) THEN "
        "EXCEPTION CLIENTE_FERMO; END"));
    QStringList visti;
    const bool scritto =
        nuovo(QStringLiteral("ZF1"), QStringLiteral("ZETA FISSO"), [&](TInsRichiamoForm& d) {
            // The landline is shown for the user to replace, never taken as it is.
            EXPECT_FALSE(d.EditCellulare->isReadOnly());
            EXPECT_EQ(d.EditCellulare->text(), QStringLiteral("06 5551234"));
            d.ButtonOk->click();
            // Copied between the two clicks, so it holds just what the first OK produced. That OK
            // must leave the dialog open for the number to be corrected.
            visti = avvisi();
            EXPECT_NE(d.result(), QDialog::Accepted);
            d.EditCellulare->setText(QStringLiteral("333 7654321"));
            d.ButtonOk->click();
        });
    ASSERT_TRUE(test::Riuscita(scritto, *prompts));
    EXPECT_EQ(visti, QStringList{QString::fromUtf8(kFisso)});
    // The recall is kept with the corrected number although the patient's row refused it: a failed
    // write-back is reported but does not undo the recall.
    EXPECT_EQ(ultimo(QStringLiteral("CODICECLIENTE || '|' || NUMCELL")),
              QStringLiteral("ZF1|333 7654321"));
    // Only the beginning is compared, because the database's own error text follows it.
    EXPECT_TRUE(avvisi().last().startsWith(
        QStringLiteral("Impossibile aggiornare il cliente con il cellulare impostato:\r")))
        << avvisi().join('|').toStdString();
    // The old landline is still there, so nothing of the refused update remained.
    EXPECT_EQ(valore(QStringLiteral("SELECT CELLRICHIAMIEAVVISI FROM CLIENTI WHERE CODICE='ZF1'")),
              QStringLiteral("06 5551234"));
}

// A landline of an area code beginning with 03 (Bergamo, Lecco) looks like a mobile once its 0
// is dropped: the card offers it to be replaced, never as the recall's mobile.
TEST_F(NuovoRichiamo, ALandlineOfAnAreaBeginningWith03IsOfferedToBeReplaced)
{
    esegui(QStringLiteral("INSERT INTO CLIENTI (CODICE, RAGSOC, CELLRICHIAMIEAVVISI) VALUES "
                          "('ZF3', 'ZETA LECCO', '0341 234567');"));
    QStringList visti;
    const bool scritto =
        nuovo(QStringLiteral("ZF3"), QStringLiteral("ZETA LECCO"), [&](TInsRichiamoForm& d) {
            EXPECT_FALSE(d.EditCellulare->isReadOnly());
            EXPECT_EQ(d.EditCellulare->text(), QStringLiteral("0341 234567"));
            d.ButtonOk->click();
            visti = avvisi();
            EXPECT_NE(d.result(), QDialog::Accepted);
            // The same leading digits without the 0 are a valid mobile, so the zero alone makes
            // the difference: 0341 234567 is refused and 341 2345678 is stored.
            d.EditCellulare->setText(QStringLiteral("341 2345678"));
            d.ButtonOk->click();
        });
    ASSERT_TRUE(test::Riuscita(scritto, *prompts));
    // Must stop the test when it fails, since the next line reads the first element.
    ASSERT_EQ(visti.size(), 1);
    EXPECT_TRUE(visti[0].startsWith(QStringLiteral("Il numero \"0341 234567\" non è un numero di "
                                                   "cellulare")))
        << visti[0].toStdString();
    EXPECT_EQ(ultimo(QStringLiteral("CODICECLIENTE || '|' || NUMCELL")),
              QStringLiteral("ZF3|341 2345678"));
}

TEST_F(Richiami, TheEditingDialogRefusesALandlineForAnSMSAndKeepsASendUnderWay)
{
    Operatore& o = operatore();
    const QString id =
        valore(QStringLiteral("SELECT MIN(ID) FROM RICHIAMI WHERE STATUS='DA SEGNALARE' AND "
                              "TIPOINVIO='SMS'"));
    // MIN over no rows gives NULL, which arrives as empty text; going on would leave the
    // statements below without an ID.
    ASSERT_FALSE(id.isEmpty());
    // Set before the dialog is created, so that the dialog loads the recall with its send already
    // under way.
    esegui("UPDATE RICHIAMI SET STATUS='INVIO IN CORSO' WHERE ID=" + id + ";");
    std::unique_ptr<TModRichiamoForm> d(
        TModRichiamoForm::CreaPerRichiamo(nullptr, o.dm.get(), id.toLongLong()));
    d->show();
    const QString prima = valore("SELECT NUMCELL FROM RICHIAMI WHERE ID=" + id);
    d->EditCellulare->setText(QStringLiteral("06 5551234"));
    d->ButtonOk->click();
    EXPECT_EQ(avvisi(), QStringList{QString::fromUtf8(kFisso)});
    EXPECT_NE(d->result(), QDialog::Accepted);
    // A refused OK must write nothing, not even the fields that were valid.
    EXPECT_EQ(valore("SELECT NUMCELL FROM RICHIAMI WHERE ID=" + id), prima);
    // A change of the text alone leaves the send's state as it is.
    d->EditCellulare->setText(QStringLiteral("3331234567"));
    d->MemoTesto->setPlainText(QStringLiteral("Testo corretto"));
    prompts->clear();
    d->ButtonOk->click();
    EXPECT_EQ(d->result(), QDialog::Accepted) << avvisi().join('|').toStdString();
    // The new number is stored, while the state stays INVIO IN CORSO and is not reset by the save.
    EXPECT_EQ(valore("SELECT STATUS || '|' || NUMCELL FROM RICHIAMI WHERE ID=" + id),
              QStringLiteral("INVIO IN CORSO|3331234567"));
}

TEST_F(Richiami, TheEditingDialogNeverPutsBackARecallSentMeanwhile)
{
    Operatore& o = operatore();
    const QString id =
        valore(QStringLiteral("SELECT MIN(ID) FROM RICHIAMI WHERE STATUS='DA SEGNALARE'"));
    std::unique_ptr<TModRichiamoForm> d(
        TModRichiamoForm::CreaPerRichiamo(nullptr, o.dm.get(), id.toLongLong()));
    d->show();
    // What the dialog has loaded is now out of date as soon as the row changes underneath; the
    // rest of the test turns on this.
    EXPECT_EQ(d->RadioStatus->Valore(), QStringLiteral("DA SEGNALARE"));
    d->MemoTesto->clear();
    d->ButtonOk->click();
    EXPECT_EQ(avvisi(), QStringList{QStringLiteral("Testo obbligatorio")});
    // Sent by another operator while the dialog is open.
    esegui("UPDATE RICHIAMI SET STATUS='SEGNALATO', DATAINVIO=CURRENT_DATE WHERE ID=" + id + ";");
    // The apostrophe would end a text literal if it were put into the statement unescaped, so
    // reading it back whole also checks how the text is written.
    d->MemoTesto->setPlainText(QStringLiteral("Testo nuovo, con l'apostrofo"));
    d->EditDataRichiamo->setText(QStringLiteral("02/03/2031"));
    prompts->clear();
    d->ButtonOk->click();
    // The save goes through because the user left the state alone: the edited text and date are
    // written, and the SEGNALATO set meanwhile survives although the dialog still shows the older
    // state.
    EXPECT_EQ(d->result(), QDialog::Accepted) << avvisi().join('|').toStdString();
    // COALESCE keeps an empty send date from making the whole joined text NULL. section() then
    // drops that fourth part, as it is the day of the run and cannot be a fixed expectation.
    EXPECT_EQ(valore("SELECT STATUS || '|' || TESTOSUGGERITO || '|' || DATARICHIAMO || '|' || "
                     "COALESCE(DATAINVIO, '-') FROM RICHIAMI WHERE ID=" +
                     id)
                  .section('|', 0, 2),
              QStringLiteral("SEGNALATO|Testo nuovo, con l'apostrofo|2031-03-02"));
    // A state changed by the user as well is refused, never written over the send.
    std::unique_ptr<TModRichiamoForm> d2(
        TModRichiamoForm::CreaPerRichiamo(nullptr, o.dm.get(), id.toLongLong()));
    esegui("UPDATE RICHIAMI SET STATUS='VISITA EFFETTUATA' WHERE ID=" + id + ";");
    // Now both sides have touched the state: the row was changed after the dialog loaded it, and
    // the user picks another one here. Neither can win silently, so the OK must be refused with a
    // single warning and the row must keep VISITA EFFETTUATA.
    d2->RadioStatus->Scegli(0);
    prompts->clear();
    d2->ButtonOk->click();
    EXPECT_NE(d2->result(), QDialog::Accepted);
    EXPECT_EQ(avvisi().size(), 1);
    EXPECT_EQ(valore("SELECT STATUS FROM RICHIAMI WHERE ID=" + id),
              QStringLiteral("VISITA EFFETTUATA"));
}

} // namespace
