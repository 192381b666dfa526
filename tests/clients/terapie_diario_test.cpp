// A therapy plan and the diary: rows made from the client's appointments, physiotherapy rows
// merged, rows booked into free slots (and a slot another operator takes meanwhile), and
// booked rows freed.

#include "clients/terapie/frame_terapie_liste_edit.h"
#include "clients/terapie/sel_data2_form.h"
#include "clients/terapie/terapie_app_form.h"
#include "clients/terapie/terapie_form.h"
#include "core/datasets/data_set.h"
#include "support/pilota_dialoghi.h"
#include "terapie_di_prova.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using clients::TTerapieFissaAppForm;
using clients::TTerapieForm;

// Drives the therapy list window and its dialogs as a user would, then reads the tables back by
// SQL. A booking has two sides that must agree, the AGERIG slot and the AGE_ columns of the
// RIGHTER row; `slot` and `slotRiga` turn each into one short string. A case takes its days from
// `schede`, changes data by SQL, opens the plan with `lista`, acts on buttons and current rows,
// and compares both sides. Questions and messages gather in the shared `prompts`, so a case clears
// it when `avvisi()` must show just the latest step.
class Diario : public test::Terapie
{
protected:
    // The physiotherapist A03's day sheets of the demo (Monday, Wednesday, Friday to come),
    // as 'yyyy-mm-dd'.
    QStringList schede()
    {
        // The cases index this list as first, second and third day, so the order by date is part
        // of the result.
        return colonna(QStringLiteral(
            "SELECT DATA FROM AGETEST WHERE CODICEPROFESSIONISTA = 'A03' ORDER BY DATA"));
    }
    QString idScheda(const QString& data, const QString& professionista = "A03")
    {
        // Date and professional are both needed: A01 has a sheet in the same table as A03.
        return valore(QStringLiteral("SELECT ID FROM AGETEST WHERE DATA = '%1' AND "
                                     "CODICEPROFESSIONISTA = '%2'")
                          .arg(data, professionista));
    }
    // Client, service and operator of a slot of A03, "-" for NULL.
    QString slot(const QString& data, const QString& ora)
    {
        // Each column has its own COALESCE because in SQL one NULL makes a whole concatenation
        // NULL. An emptied slot reads "- - -", and one with client and name but no service reads
        // "0000001 - ROSSI MARIO".
        return valore(QStringLiteral("SELECT COALESCE(CODICECLIENTE, '-') || ' ' || "
                                     "COALESCE(CODICEPRESTAZIONE, '-') || ' ' || "
                                     "COALESCE(COGNOMENOME, '-') FROM AGERIG WHERE IDSCHEDA = %1 "
                                     "AND ORA = '%2'")
                          .arg(idScheda(data), ora));
    }
    // The slot of a row of plan 1: "sheet hour room", or "-".
    QString slotRiga(int numero, const QString& id = "1")
    {
        // Here one COALESCE wraps the whole concatenation, so a NULL in any of the three columns
        // gives "-". That result means the link is incomplete, not that all three columns are
        // empty.
        return valore(QStringLiteral("SELECT COALESCE(AGE_IDSCHEDA || ' ' || AGE_ORA || ' ' || "
                                     "AGE_CODICESTANZA, '-') FROM RIGHTER WHERE IDTERAPIA = %1 "
                                     "AND NUMERORIGA = %2")
                          .arg(id)
                          .arg(numero));
    }
    TTerapieForm& lista(const QString& id = "1")
    {
        TTerapieForm& f = apri();
        // The plan must be current before the list page opens, because the list shows that plan's
        // rows.
        posiziona(f, id);
        f.VaiAllaListaTerapie();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a reference can't do.
        EXPECT_EQ(f.Pagina(), 2);
        return f;
    }
    // "Fissa appuntamenti" with `passo` working the pairing dialog.
    void fissa(TTerapieForm& f, const std::function<void(TTerapieFissaAppForm&)>& passo)
    {
        // A failed ASSERT leaves just this helper. The calling test goes on, so its later failures
        // may only follow from a dialog that did not open.
        ASSERT_TRUE(test::GuidaDialogo<TTerapieFissaAppForm>(
            [&] { f.FrameTerapieListeEdit1->ButtonFissaAppuntamenti->click(); }, passo));
    }
    // Moves `ds` to the row whose `campo` is `valore`.
    static void vaiA(core::TDataSet& ds, const QString& campo, const QVariant& valore)
    {
        // Both sides are compared as text, so the integer 5 finds its row whatever type the
        // dataset gives the field.
        for (int r = 0; r < ds.NumeroRighe(); ++r)
            if (ds.ValoreIn(r, ds.IndiceCampo(campo)).toString() == valore.toString()) {
                ds.VaiARiga(r);
                return;
            }
        // Without a match the current row stays where it was and the test is marked failed but not
        // stopped; a click that follows would act on that old row.
        ADD_FAILURE() << "no row with " << campo.toStdString() << " "
                      << valore.toString().toStdString();
    }
    static void vaiASlot(TTerapieFissaAppForm& d, const QString& data, const QString& ora)
    {
        core::TDataSet& s = *d.MemTabAppuntamenti;
        // A slot needs both keys, as the same hour is free on several days. The date is compared
        // in ISO form, the form `schede` returns.
        for (int r = 0; r < s.NumeroRighe(); ++r)
            if (s.ValoreIn(r, s.IndiceCampo("DATA")).toDate().toString(Qt::ISODate) == data &&
                s.ValoreIn(r, s.IndiceCampo("ORA")).toString() == ora) {
                s.VaiARiga(r);
                return;
            }
        ADD_FAILURE() << "no free slot " << data.toStdString() << " " << ora.toStdString();
    }
};

// One row paired by its planned time and one by hand go through the same OK; slot, plan row and
// visible list must then tell the same story.
TEST_F(Diario, BookingWritesTheSlotAndTheRowTogether)
{
    const QStringList giorni = schede();
    // Fatal, since the code below indexes days 0 to 2.
    ASSERT_EQ(giorni.size(), 3);
    // Row 4 is planned at 10:00 of the first day: it is paired by itself; row 5 by hand.
    esegui(QStringLiteral("UPDATE RIGHTER SET DATA = '%1', ORA = '10:00' WHERE IDTERAPIA = 1 "
                          "AND NUMERORIGA = 4;")
               .arg(giorni[0]));
    impostazione(QStringLiteral("RiportaClass1InAge"), QStringLiteral("1"));
    // The values carry padding and a line break to show how they reach the slot: "  INAIL  "
    // arrives trimmed in NOTE1, and CR and LF each become a space, hence the two spaces in "Spalla
    // destra".
    esegui(QStringLiteral("UPDATE CLIENTI SET CLASSIFICAZIONE1 = '  INAIL  ', NOTE = 'Spalla'"
                          "||ASCII_CHAR(13)||ASCII_CHAR(10)||'destra' WHERE CODICE = '0000003';"));
    TTerapieForm& f = lista();
    fissa(f, [&](TTerapieFissaAppForm& d) {
        EXPECT_EQ(d.ComboProfessionista->count(), 1);
        // Of the plan's five rows, 1 to 3 already hold 09:00 slots, which leaves 4 and 5 to pair.
        EXPECT_EQ(d.MemTabPrestazioni->NumeroRighe(), 2);
        // Four free slots on each of the three days.
        EXPECT_EQ(d.MemTabAppuntamenti->NumeroRighe(), 12);
        // Row 4 found its planned slot free on opening. It still counts in MemTabPrestazioni:
        // pairing a row does not take it out of that table.
        EXPECT_EQ(d.MemTabRiepilogo->NumeroRighe(), 1);
        vaiA(*d.MemTabPrestazioni, "NUMERORIGA", 5);
        vaiASlot(d, giorni[2], "11:00");
        // The button pairs the current rows of the two datasets, so both must be positioned before
        // the click.
        d.ButtonAssocia->click();
        EXPECT_EQ(d.MemTabRiepilogo->NumeroRighe(), 2);
        d.ButtonOk->click();
    });
    // Checked first, so that a refused row shows its own message before the comparisons below
    // fail.
    EXPECT_TRUE(avvisi().isEmpty()) << avvisi().join('\n').toStdString();
    // KIN and TEC come from the plan rows. The name has the acute accent ´ in place of the
    // apostrophe, as it is stored.
    EXPECT_EQ(slot(giorni[0], "10:00"), "0000003 KIN D´ANGELO LUCA");
    EXPECT_EQ(slot(giorni[2], "11:00"), "0000003 TEC D´ANGELO LUCA");
    EXPECT_EQ(valore(QStringLiteral("SELECT NOTE || '|' || NOTE1 || '|' || OPERATORE FROM "
                                    "AGERIG WHERE IDSCHEDA = %1 AND ORA = '10:00'")
                         .arg(idScheda(giorni[0]))),
              "Spalla  destra|INAIL|1");
    EXPECT_EQ(slotRiga(4), idScheda(giorni[0]) + " 10:00 3");
    EXPECT_EQ(slotRiga(5), idScheda(giorni[2]) + " 11:00 3");
    // Pairing by hand also moves the row's planned date and hour to those of the slot, so plan and
    // diary don't disagree.
    EXPECT_EQ(valore("SELECT DATA || ' ' || ORA FROM RIGHTER WHERE IDTERAPIA = 1 AND "
                     "NUMERORIGA = 5"),
              giorni[2] + " 11:00");
    // The list shows them, and the plan is held again.
    f.TableLista().VaiARiga(4);
    // Positions count from 0, so position 4 is plan row 5.
    EXPECT_EQ(f.TableLista().Valore(QStringLiteral("Age_Ora")).toString(), "11:00");
    EXPECT_TRUE(f.TerapieListe->Bloccata());
}

// Another operator books a slot, or holds it in the diary, between the dialog's reading and
// the booking: his appointment stays, and the row is reported, not booked.
TEST_F(Diario, ASlotTakenMeanwhileIsNeverOverwritten)
{
    const QStringList giorni = schede();
    TTerapieForm& f = lista();
    // Declared outside the dialog step so that the transaction, and the lock it holds, is still
    // alive when OK books.
    std::unique_ptr<db::Transaction> diario;
    fissa(f, [&](TTerapieFissaAppForm& d) {
        vaiA(*d.MemTabPrestazioni, "NUMERORIGA", 4);
        vaiASlot(d, giorni[0], "09:30");
        d.ButtonAssocia->click();
        vaiA(*d.MemTabPrestazioni, "NUMERORIGA", 5);
        vaiASlot(d, giorni[0], "10:00");
        d.ButtonAssocia->click();
        // First kind of conflict: the slot already paired in the dialog gets another client before
        // OK.
        esegui(QStringLiteral("UPDATE AGERIG SET CODICECLIENTE = '0000001', COGNOMENOME = "
                              "'ROSSI MARIO' WHERE IDSCHEDA = %1 AND ORA = '09:30';")
                   .arg(idScheda(giorni[0])));
        diario = std::make_unique<db::Transaction>(*archivio, db::TransactionOptions::main());
        diario->start();
        db::Query q(*archivio, *diario);
        // Second kind: setting NOTE1 to itself changes no data, but the uncommitted update keeps
        // the record locked against other transactions until the rollback.
        q.setSql(QStringLiteral("UPDATE AGERIG SET NOTE1 = NOTE1 WHERE IDSCHEDA = %1 AND "
                                "ORA = '10:00'")
                     .arg(idScheda(giorni[0])));
        q.execute();
        // OK runs with the lock still held, so the conflict has to end as a reported row and not
        // as a wait or an error.
        d.ButtonOk->click();
    });
    diario->rollback();
    const QString giorno = QDate::fromString(giorni[0], Qt::ISODate).toString("dd/MM/yyyy");
    // Both rows share one message, with lines parted by "\r". A slot booked by someone and one
    // merely locked get the same wording.
    EXPECT_EQ(avvisi(),
              QStringList{"Attenzione.\r\rper le seguenti righe non è stato possibile fissare "
                          "l'appuntamento\r\rRiga 4 : appuntamento alle ore 09:30 del " +
                          giorno +
                          " (stanza 3) non trovato o non più disponibile\rRiga 5 : appuntamento "
                          "alle ore 10:00 del " +
                          giorno + " (stanza 3) non trovato o non più disponibile"});
    // The service is "-" because the other operator's update set client and name only; a partial
    // overwrite by row 4 would show KIN here.
    EXPECT_EQ(slot(giorni[0], "09:30"), "0000001 - ROSSI MARIO");
    EXPECT_EQ(slot(giorni[0], "10:00"), "- - -");
    EXPECT_EQ(slotRiga(4), "-");
    EXPECT_EQ(slotRiga(5), "-");
}

// The form is created directly and not run as a dialog, so its pairs can be inspected between one
// click and the next.
TEST_F(Diario, PairingGivesASlotOnceAndRefusesWhatIsPairedAlready)
{
    const QStringList giorni = schede();
    // Rows 4 and 5 both planned at 10:00 of the first day.
    esegui(QStringLiteral("UPDATE RIGHTER SET DATA = '%1', ORA = '10:00' WHERE IDTERAPIA = 1 "
                          "AND NUMERORIGA IN (4, 5);")
               .arg(giorni[0]));
    TTerapieForm& f = lista();
    std::unique_ptr<TTerapieFissaAppForm> d(
        TTerapieFissaAppForm::CreaPerTerapia(&f, QStringLiteral("1"), f.DataModuleKestrumF()));
    // Two rows want one slot: row 4 gets it and row 5 stays unpaired. Fatal, because the next line
    // reads element 0.
    ASSERT_EQ(d->Prenotazioni().size(), 1);
    EXPECT_EQ(d->Prenotazioni()[0].numeroRiga, 4);
    // Row 5 onto row 4's slot, row 4 onto another one.
    vaiA(*d->MemTabPrestazioni, "NUMERORIGA", 5);
    vaiASlot(*d, giorni[0], "10:00");
    // Row 5 is free and the slot is not, so this refusal can only be about the slot.
    d->ButtonAssocia->click();
    vaiA(*d->MemTabPrestazioni, "NUMERORIGA", 4);
    vaiASlot(*d, giorni[0], "10:30");
    // Now 10:30 is free and row 4 is not, so this refusal can only be about the row.
    d->ButtonAssocia->click();
    // A paired slot double-clicked gives its row back.
    vaiASlot(*d, giorni[0], "10:00");
    // Undoing the pair gives no message: the two texts expected below are those of the refusals.
    d->GridAppuntamentiDblClick();
    EXPECT_EQ(avvisi(), (QStringList{"Questo appuntamento è già associato",
                                     "Questa riga prestazione è già associata"}));
    EXPECT_TRUE(d->Prenotazioni().isEmpty());
    EXPECT_EQ(d->MemTabRiepilogo->NumeroRighe(), 0);
}

TEST_F(Diario, FreeingOneRowEmptiesItsSlotOrSaysItFoundNone)
{
    const QStringList giorni = schede();
    TTerapieForm& f = lista();
    core::TTabellaLista& t = f.TableLista();
    t.VaiARiga(0);
    // The answer is queued before the click, because the question comes up while the click is
    // being handled.
    prompts->pushAnswer(ui::Answer::Yes);
    f.ButtonLiberaApp->click();
    EXPECT_EQ(avvisi(),
              QStringList{"Liberare l'appuntamento corrente?"} << "Appuntamento liberato");
    EXPECT_EQ(slot(giorni[0], "09:00"), "- - -");
    // A count of 1 proves two things: note and operator are cleared too, and the slot record
    // itself is kept, ready for another booking.
    EXPECT_EQ(valore(QStringLiteral("SELECT COUNT(*) FROM AGERIG WHERE IDSCHEDA = %1 AND ORA = "
                                    "'09:00' AND NOTE IS NULL AND OPERATORE IS NULL")
                         .arg(idScheda(giorni[0]))),
              "1");
    EXPECT_EQ(slotRiga(1), "-");
    EXPECT_TRUE(t.Valore(QStringLiteral("Age_IDScheda")).isNull());
    // The freeing is already stored and the list in memory follows it, so no change is left
    // waiting to be saved.
    EXPECT_FALSE(f.TerapieListe->Flag.Modificata);

    // Row 2's slot now holds another patient (the diary moved D´ANGELO LUCA): it stays his.
    esegui(QStringLiteral("UPDATE AGERIG SET CODICECLIENTE = '0000001', COGNOMENOME = "
                          "'ROSSI MARIO' WHERE IDSCHEDA = %1 AND ORA = '09:00';")
               .arg(idScheda(giorni[1])));
    prompts->clear();
    t.VaiARiga(1);
    prompts->pushAnswer(ui::Answer::Yes);
    f.ButtonLiberaApp->click();
    // Element 0 is the question and element 1 the outcome, which the next line reads.
    ASSERT_EQ(avvisi().size(), 2);
    EXPECT_TRUE(avvisi()[1].startsWith("Attenzione: l'appuntamento non era più presente"));
    EXPECT_EQ(slot(giorni[1], "09:00"), "0000001 MAS ROSSI MARIO");
    // The row loses its link even though the slot was left alone, so it no longer points at
    // another patient's appointment.
    EXPECT_EQ(slotRiga(2), "-");

    // A row without a slot.
    prompts->clear();
    // Row 2 is still current and has just lost its link. No answer is queued, since the refusal
    // comes without a question.
    f.ButtonLiberaApp->click();
    EXPECT_EQ(avvisi(), QStringList{"La riga selezionata non è collegata ad appuntamenti"});
}

// "Libera tutte fisioterapie" leaves the visits booked: the rows of a professional missing
// from PROFAPP count as visits.
TEST_F(Diario, FreeingAllByKind)
{
    const QStringList giorni = schede();
    const QString a01 = valore("SELECT ID FROM AGETEST WHERE CODICEPROFESSIONISTA = 'A01'");
    // Row 6 copies sheet, hour and room from the slot itself, so its link matches. 'ZZZ' is the
    // professional without a PROFAPP entry.
    esegui(QStringLiteral("UPDATE AGERIG SET CODICECLIENTE = '0000003', COGNOMENOME = 'X' "
                          "WHERE IDSCHEDA = %1 AND ORA = '09:00';"
                          "INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, PROFESSIONISTA, "
                          "AGE_IDSCHEDA, AGE_ORA, AGE_CODICESTANZA) SELECT 1, 6, 'ZZZ', IDSCHEDA, "
                          "ORA, CODICESTANZA FROM AGERIG WHERE IDSCHEDA = %1 AND ORA = '09:00';")
               .arg(a01));
    TTerapieForm& f = lista();
    const auto liberaTutti = [&](int opzione) {
        ASSERT_TRUE(test::GuidaDialogo<clients::TTerapieLiberaAppForm>(
            [&] { f.ButtonLiberaTuttiApp->click(); },
            [&](clients::TTerapieLiberaAppForm& d) {
                // The dialog opens on Radio2, so each run must choose: 0 takes the physiotherapy
                // rows, 1 the kind that includes row 6.
                EXPECT_TRUE(d.Radio2->isChecked());
                (opzione == 0 ? d.Radio0 : d.Radio1)->setChecked(true);
                d.ButtonOk->click();
            }));
    };
    liberaTutti(0);
    EXPECT_EQ(avvisi(), QStringList{"Appuntamenti liberati"});
    for (int r : {1, 2, 3})
        EXPECT_EQ(slotRiga(r), "-") << r;
    for (const QString& g : giorni)
        EXPECT_EQ(slot(g, "09:00"), "- - -") << g.toStdString();
    EXPECT_NE(slotRiga(6), "-");
    prompts->clear();
    // A second run finds no physiotherapy row linked. Row 6 still is, so the message has to speak
    // of this kind alone.
    liberaTutti(0);
    EXPECT_EQ(avvisi(), QStringList{"Nessun appuntamento di tipo fisioterapia collegato alle "
                                    "righe del ciclo di cura"});
    prompts->clear();
    liberaTutti(1);
    EXPECT_EQ(avvisi(), QStringList{"Appuntamenti liberati"});
    EXPECT_EQ(slotRiga(6), "-");
    EXPECT_EQ(valore(QStringLiteral("SELECT COALESCE(CODICECLIENTE, '-') FROM AGERIG WHERE "
                                    "IDSCHEDA = %1 AND ORA = '09:00'")
                         .arg(a01)),
              "-");
    // The list shows the rows as stored, under the plan's lock.
    EXPECT_TRUE(f.TableLista().ValoreIn(5, f.TableLista().IndiceCampo("Age_IDScheda")).isNull());
    EXPECT_TRUE(f.TerapieListe->Bloccata());
}

// Rows from the client's appointments: physiotherapy or the other visits, only the performed
// ones when the plan asks, and nothing twice.
TEST_F(Diario, GenerationTakesTheClientsAppointmentsOnce)
{
    const QStringList giorni = schede();
    const QString a01 = valore("SELECT ID FROM AGETEST WHERE CODICEPROFESSIONISTA = 'A01'");
    // Three new appointments of the plan's client: a 10:00 massage whose note carries '*V1', a
    // 10:30 one with a service that has no description or price, and a visit on A01's sheet. With
    // SOLOESEGUITO at 1 only the first is taken.
    esegui(QStringLiteral(
               "UPDATE AGERIG SET CODICECLIENTE = '0000003', CODICEPRESTAZIONE = 'MAS', NOTE = "
               "'fatto *V1' WHERE IDSCHEDA = %1 AND ORA = '10:00';"
               "UPDATE AGERIG SET CODICECLIENTE = '0000003', CODICEPRESTAZIONE = 'XXX' "
               "WHERE IDSCHEDA = %1 AND ORA = '10:30';"
               "UPDATE AGERIG SET CODICECLIENTE = '0000003', CODICEPRESTAZIONE = 'VIS' "
               "WHERE IDSCHEDA = %2 AND ORA = '09:00';"
               "UPDATE TERAPIE SET SOLOESEGUITO = 1 WHERE ID = 1;")
               .arg(idScheda(giorni[1]), a01));
    TTerapieForm& f = lista();
    const auto genera = [&](bool terapie) {
        prompts->pushAnswer(ui::Answer::Yes);
        (terapie ? f.FrameTerapieListeEdit1->ButtonGeneraTerapie
                 : f.FrameTerapieListeEdit1->ButtonGeneraVisite)
            ->click();
    };
    // Only the performed physiotherapy: the 10:00 massage.
    genera(true);
    EXPECT_EQ(colonna("SELECT NUMERORIGA || ' ' || ORA || ' ' || PRESTAZIONE || ' ' || "
                      "DESCRPERS || ' ' || IMPORTOPERS || ' ' || PRESTFIS || ' ' || "
                      "AGE_ORA FROM RIGHTER WHERE IDTERAPIA = 1 AND NUMERORIGA > 5"),
              QStringList{"6 10:00 MAS Massaggio 35.00 1 10:00"});
    // Every one: the 09:00 rows are already in the list, the 10:00 one now too.
    f.FrameTerapieListeButton1->ButtonChiudi->click();
    // The option changes while the list is closed; the list is then reopened before generating
    // again.
    esegui(QStringLiteral("UPDATE TERAPIE SET SOLOESEGUITO = 0 WHERE ID = 1;"));
    f.VaiAllaListaTerapie();
    genera(true);
    // The repeated run must add nothing. The first run added row 7, so the single "Nessun nuovo
    // appuntamento" counted at the end belongs to this one.
    genera(true);
    EXPECT_EQ(colonna("SELECT NUMERORIGA || ' ' || ORA || ' ' || PRESTAZIONE || ' ' || "
                      "COALESCE(DESCRPERS, '-') || ' ' || COALESCE(IMPORTOPERS, '-') FROM "
                      "RIGHTER WHERE IDTERAPIA = 1 AND NUMERORIGA > 5 ORDER BY NUMERORIGA"),
              (QStringList{"6 10:00 MAS Massaggio 35.00", "7 10:30 XXX - -"}));
    // The visits: the first professional's.
    genera(false);
    // New rows continue the numbering after 7, and PRESTFIS 0 marks this one as not physiotherapy.
    EXPECT_EQ(valore("SELECT PRESTAZIONE || ' ' || PROFESSIONISTA || ' ' || PRESTFIS FROM "
                     "RIGHTER WHERE IDTERAPIA = 1 AND NUMERORIGA = 8"),
              "VIS A01 0");
    EXPECT_EQ(avvisi().filter("Nessun nuovo appuntamento").size(), 1);
}

// Rows 2, 4 and 7 of one physiotherapist on one day, 10 + 10 + 15: merged into row 4.
TEST_F(Diario, SynthesisOfADayMergesIntoTheCurrentRowAndRenumbers)
{
    piano(300, {});
    // Row numbers of the two days are interleaved: 2, 4, 7 on 4 March and 1, 3, 5, 6 on 5 March.
    // Merging one day therefore leaves gaps that renumbering has to close.
    esegui(QStringLiteral(
        "UPDATE TERAPIE SET CLIENTE = '0000003' WHERE ID = 300;"
        "INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, DATA, PROFESSIONISTA, PRESTAZIONE, "
        "PRESTFIS, IMPORTOPERS) SELECT 300, N, '2030-03-04', 'A03', 'TEC', 1, I FROM ("
        "SELECT 2 N, 10 I FROM RDB$DATABASE UNION ALL SELECT 4, 10 FROM RDB$DATABASE "
        "UNION ALL SELECT 7, 15 FROM RDB$DATABASE);"
        "INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, DATA, PROFESSIONISTA, PRESTFIS) SELECT "
        "300, N, '2030-03-05', 'A03', 1 FROM (SELECT 1 N FROM RDB$DATABASE UNION ALL SELECT "
        "3 FROM RDB$DATABASE UNION ALL SELECT 5 FROM RDB$DATABASE UNION ALL SELECT 6 FROM "
        "RDB$DATABASE);"));
    TTerapieForm& f = lista("300");
    core::TTabellaLista& t = f.TableLista();
    // Position 3 is row 4, the one that receives the merge.
    t.VaiARiga(3);
    prompts->pushInput(QStringLiteral("Sedute dell'anca"));
    f.Sintesifisioterapia1Click();
    EXPECT_EQ(avvisi(),
              (QStringList{"indicare il nome del raggruppamento:", "Sintesi effettuata"}));
    // The stored row still has number 4: the merge is written at once, the new numbers only with
    // the list. Its service is cleared, and the typed apostrophe is stored as ´.
    EXPECT_EQ(colonna("SELECT NUMERORIGA || ' ' || DESCRPERS || ' ' || IMPORTOPERS || ' ' || "
                      "COALESCE(PRESTAZIONE, '-') FROM RIGHTER WHERE IDTERAPIA = 300 AND DATA = "
                      "'2030-03-04'"),
              QStringList{"4 Sedute dell´anca 35.00 -"});
    EXPECT_EQ(t.NumeroRighe(), 5);
    // Rows 1, 3, 4, 5, 6 remain and become 1 to 5 in memory, so the current row 4 now reads 3.
    EXPECT_EQ(t.Valore(QStringLiteral("NumeroRiga")).toInt(), 3);
    EXPECT_EQ(t.Valore(QStringLiteral("ImportoPers")).toDouble(), 35.0);
    // The new numbers are not stored yet; the save that follows writes them.
    EXPECT_TRUE(f.TerapieListe->Flag.Modificata);
    ASSERT_TRUE(test::Riuscita(f.MemorizzazioneLista(), *prompts));
    EXPECT_EQ(valore("SELECT LIST(NUMERORIGA) FROM (SELECT NUMERORIGA FROM RIGHTER WHERE "
                     "IDTERAPIA = 300 ORDER BY NUMERORIGA)"),
              "1,2,3,4,5");

    // The day of the rows without amounts: merged without one.
    prompts->clear();
    t.VaiARiga(0);
    prompts->pushInput(QStringLiteral("Senza importi"));
    f.Sintesifisioterapia1Click();
    // Without any amount to add, the sum stays NULL and does not become 0, which would read as a
    // price.
    EXPECT_EQ(valore("SELECT COUNT(*) FROM RIGHTER WHERE IDTERAPIA = 300 AND DESCRPERS = "
                     "'Senza importi' AND IMPORTOPERS IS NULL"),
              "1");
    // Now each day has one row: nothing left to merge, on one day or over the range.
    prompts->clear();
    // No name is queued: with a single row on the day, the refusal comes before the name is asked.
    f.Sintesifisioterapia1Click();
    ASSERT_TRUE(test::Riuscita(f.MemorizzazioneLista(), *prompts));
    ASSERT_TRUE(test::GuidaDialogo<clients::TSelData2Form>(
        [&] { f.Sintesifisioterapiedalal1Click(); },
        [](clients::TSelData2Form& d) {
            d.EditGiornoInizio->setDate(QDate(2030, 3, 1));
            d.EditGiornoFine->setDate(QDate(2030, 3, 31));
            d.ButtonOk->click();
        }));
    EXPECT_EQ(avvisi(), (QStringList{"Nella data indicata non ci sono prestazioni di "
                                     "fisioterapia da sintetizzare per il professionista A03",
                                     "nel range selezionato non ci sono prestazioni di "
                                     "fisioterapia da sintetizzare per il professionista A03"}));
}

// The range merge copies the template row's texts and amount onto one row of each day that
// has more than one.
TEST_F(Diario, SynthesisOverARangeCopiesTheTemplate)
{
    piano(310, {});
    // Row 1 is the template. 2 and 9 March have two rows each and must shrink to one; 3 March has
    // one and must stay as it is.
    esegui(QStringLiteral(
        "INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, DATA, PROFESSIONISTA, PRESTAZIONE, "
        "PRESTFIS, DESCRPERS, PROFPERS, IMPORTOPERS) VALUES (310, 1, '2030-03-01', 'A03', NULL, "
        "1, 'Ciclo tecar', 'Bruni', 80);"
        "INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, DATA, PROFESSIONISTA, PRESTAZIONE, "
        "PRESTFIS, IMPORTOPERS) SELECT 310, N, D, 'A03', 'TEC', 1, 40 FROM ("
        "SELECT 2 N, DATE '2030-03-02' D FROM RDB$DATABASE UNION ALL SELECT 3, DATE "
        "'2030-03-02' FROM RDB$DATABASE UNION ALL SELECT 4, DATE '2030-03-03' FROM "
        "RDB$DATABASE UNION ALL SELECT 5, DATE '2030-03-09' FROM RDB$DATABASE UNION ALL SELECT "
        "6, DATE '2030-03-09' FROM RDB$DATABASE);"));
    TTerapieForm& f = lista("310");
    f.TableLista().VaiARiga(0);
    ASSERT_TRUE(test::GuidaDialogo<clients::TSelData2Form>(
        [&] { f.Sintesifisioterapiedalal1Click(); },
        [](clients::TSelData2Form& d) {
            // The range starts by default on the current row's date, here the template's.
            EXPECT_EQ(d.EditGiornoInizio->date(), QDate(2030, 3, 1));
            // The end day belongs to the range: the two rows of 9 March are merged as well.
            d.EditGiornoFine->setDate(QDate(2030, 3, 9));
            d.ButtonOk->click();
        }));
    EXPECT_EQ(avvisi(), QStringList{"Sintesi effettuata"});
    // The lowest number of each merged day survives, 2 of 2 and 3, 5 of 5 and 6. Row 4 keeps its
    // 40.00 and no texts, and the stored numbers keep their gap.
    EXPECT_EQ(colonna("SELECT NUMERORIGA || ' ' || DATA || ' ' || COALESCE(DESCRPERS, '-') || ' '"
                      " || COALESCE(PROFPERS, '-') || ' ' || IMPORTOPERS FROM RIGHTER WHERE "
                      "IDTERAPIA = 310 ORDER BY NUMERORIGA"),
              (QStringList{"1 2030-03-01 Ciclo tecar Bruni 80.00",
                           "2 2030-03-02 Ciclo tecar Bruni 80.00", "4 2030-03-03 - - 40.00",
                           "5 2030-03-09 Ciclo tecar Bruni 80.00"}));
    EXPECT_EQ(f.TableLista().NumeroRighe(), 4);
    // After the merge the list is back on the template row.
    EXPECT_EQ(f.TableLista().Valore(QStringLiteral("NumeroRiga")).toInt(), 1);
}

} // namespace
