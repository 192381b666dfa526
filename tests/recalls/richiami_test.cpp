// The recalls window: the record cycle on RICHIAMI (skeleton row, checks of the entry frame in
// their order, the fields filled from the patient, two operators on one recall), the search
// page, and "Scheda paziente".

#include "core/ui/edit_data.h"
#include "recalls/richiami/dati_richiami.h"
#include "recalls/richiami/frame_richiami.h"
#include "richiami_di_prova.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using recalls::TFrameRichiamiEdit2;
using recalls::TRichiamiForm;
using test::Richiami;

// The refusal shown for both a blocked edit and a blocked delete, so the two paths are held to one
// wording.
const QString kInUso =
    QStringLiteral("Attenzione: il record corrente è già in uso da parte di un altro operatore");

// A new recall of ZC1 for the service RIC of profile ZR1, due on 15/06/2030.
void Compila(TFrameRichiamiEdit2* e)
{
    // Sets just the four fields a save needs for this patient. Send type, status and numbers are
    // left as the frame has them, so a test that wants another value sets it after this call, or
    // it would be overwritten here.
    e->EditDataRichiamo->setText(QStringLiteral("15/06/2030"));
    e->EditCodiceCliente->setText(QStringLiteral("ZC1"));
    // ZR1 is an agenda profile linked to the doctor ZZ, and RIC stands in the price list of ZZ, so
    // the pair is valid through that link.
    e->EditCodiceProfessionista->setText(QStringLiteral("ZR1"));
    e->EditCodicePrestazione->setText(QStringLiteral("RIC"));
}

TEST_F(Richiami, NewThenCancelLeavesNoRowAndTheWindowWillNotCloseInBetween)
{
    TRichiamiForm& f = apri();
    // Counted before the press, because the new row is inserted at once and not at the save.
    const QString prima = valore(QStringLiteral("SELECT COUNT(*) FROM RICHIAMI"));
    f.FrameRichiamiEdit1->ButtonNuovo->click();
    ASSERT_EQ(f.Modalita(), core::TModalitaRecord::Inserimento);
    // The key of the row just inserted. Reading the table with it shows the defaults already
    // stored while nothing has been typed.
    const QString id = f.FrameRichiamiEdit2->EditID->text();
    EXPECT_EQ(valore("SELECT STATUS || '|' || TIPOINVIO FROM RICHIAMI WHERE ID=" + id),
              QStringLiteral("DA SEGNALARE|SMS"));
    // QWidget::close() returns false when the window refuses the close event.
    EXPECT_FALSE(f.close());
    EXPECT_EQ(avvisi().value(0), QStringLiteral("Memorizzare o annullare le modifiche in corso "
                                                "prima di chiudere la finestra"));
    f.FrameRichiamiEdit2->ButtonAnnulla->click();
    EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Consultazione);
    // Cancelling an insertion has to delete the skeleton row, so the count returns to its starting
    // value.
    EXPECT_EQ(valore(QStringLiteral("SELECT COUNT(*) FROM RICHIAMI")), prima);
}

struct CasoControllo
{
    const char* nome;
    // Applied to a frame already filled with valid entries, so what it alters is the one reason
    // for a refusal.
    std::function<void(TFrameRichiamiEdit2*)> cambia;
    // The whole text of the single prompt expected, in UTF-8.
    const char* avviso;
};

// Runs one insertion through a list of refusals and then saves it. The cases share the same
// skeleton row, so a refusal that wrote part of the entry would show up in it.
TEST_F(Richiami, TheEntryFrameChecksInItsOrderAndWritesNothingOnARefusal)
{
    // A patient whose number for recalls is a landline.
    esegui(QStringLiteral("INSERT INTO CLIENTI (CODICE, RAGSOC, CELLRICHIAMIEAVVISI) VALUES "
                          "('ZF1', 'ZETA FISSO', '06 5551234');"));
    // Expected twice: once for the number typed in the frame, once for the same number taken from
    // the record of ZF1 with the field left blank.
    const char* fisso = "Il numero \"06 5551234\" non è un numero di cellulare: specificare un "
                        "cellulare per il richiamo via SMS (un numero che inizia con 0 è un "
                        "telefono fisso: un cellulare si scrive senza lo 0 iniziale)";
    // The order shows where one change upsets a later check too. With no patient there is no
    // mobile to take from his record either, yet the missing patient is the one warning expected:
    // the checks stop at the first failure.
    const CasoControllo casi[] = {
        {"data vuota", [](auto* e) { e->EditDataRichiamo->clear(); },
         "Specificare la data richiamo"},
        {"data impossibile", [](auto* e) { e->EditDataRichiamo->setText("31/02/2024"); },
         "Specificare una data valida per \"Richiamo\""},
        {"senza paziente", [](auto* e) { e->EditCodiceCliente->clear(); },
         "Specificare il paziente"},
        {"paziente ignoto", [](auto* e) { e->EditCodiceCliente->setText("NESSUNO"); },
         "Attenzione: paziente non trovato."},
        {"senza medico", [](auto* e) { e->EditCodiceProfessionista->clear(); },
         "Specificare il medico"},
        {"medico ignoto", [](auto* e) { e->EditCodiceProfessionista->setText("X'"); },
         "Attenzione: medico non trovato."},
        {"senza prestazione", [](auto* e) { e->EditCodicePrestazione->clear(); },
         "Specificare la prestazione"},
        {"prestazione di altri", [](auto* e) { e->EditCodicePrestazione->setText("VIS"); },
         "Attenzione: prestazione non trovata."},
        {"sms senza cellulare", [](auto* e) { e->EditCodiceCliente->setText("ZC2"); },
         "Specificare un numero di cellulare."},
        {"sms a un fisso", [](auto* e) { e->EditCellulare->setText("06 5551234"); }, fisso},
        {"sms a un fisso in 03", [](auto* e) { e->EditCellulare->setText("0341 234567"); },
         "Il numero \"0341 234567\" non è un numero di cellulare: specificare un cellulare per "
         "il richiamo via SMS (un numero che inizia con 0 è un telefono fisso: un cellulare si "
         "scrive senza lo 0 iniziale)"},
        {"sms al fisso del paziente", [](auto* e) { e->EditCodiceCliente->setText("ZF1"); },
         fisso},
        {"mail senza indirizzo",
         [](auto* e) {
             e->EditCodiceCliente->setText("ZC2");
             // ZC2 has no mobile either, so with the default SMS this case would give the mobile
             // warning. The send type decides which contact is required: 1 is mail, 2 a phone
             // call, 3 a letter.
             e->RadioTipoInvio->Scegli(1);
         },
         "Specificare un indirizzo mail."},
        {"telefonata senza numero",
         [](auto* e) {
             e->EditCodiceCliente->setText("ZC2");
             e->RadioTipoInvio->Scegli(2);
         },
         "Specificare un numero di telefono."},
    };
    TRichiamiForm& f = apri();
    f.FrameRichiamiEdit1->ButtonNuovo->click();
    const QString id = f.FrameRichiamiEdit2->EditID->text();
    for (const CasoControllo& c : casi) {
        TFrameRichiamiEdit2* e = f.FrameRichiamiEdit2;
        // Brings the frame back to a blank insertion on the same row. Without it a value would
        // leak into the next case: the 0341 number typed in one would be judged in place of the
        // landline of ZF1 in the following one.
        e->SettaPerInserimento(id);
        Compila(e);
        c.cambia(e);
        // The comparison below is with the full list of prompts, so those of earlier cases must go
        // first.
        prompts->clear();
        e->ButtonMemorizza->click();
        EXPECT_EQ(avvisi(), QStringList{QString::fromUtf8(c.avviso)}) << c.nome;
        EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Inserimento) << c.nome;
        // The skeleton row has no patient code, which reads as "-". A code here would mean the
        // refused entry had reached the table.
        EXPECT_EQ(valore("SELECT COALESCE(CODICECLIENTE, '-') FROM RICHIAMI WHERE ID=" + id),
                  QStringLiteral("-"))
            << c.nome;
    }
    EXPECT_TRUE(f.FrameRichiamiEdit2->EditDataRichiamo->text().isEmpty() ||
                f.FrameRichiamiEdit2->EditDataRichiamo->text() == QLatin1String("15/06/2030"));
    // A letter needs no number at all.
    TFrameRichiamiEdit2* e = f.FrameRichiamiEdit2;
    // The last case left the send type on the phone call, so the frame is reset once more before
    // the save that must succeed.
    e->SettaPerInserimento(id);
    Compila(e);
    e->EditCodiceCliente->setText(QStringLiteral("ZC2"));
    e->RadioTipoInvio->Scegli(3);
    prompts->clear();
    e->ButtonMemorizza->click();
    EXPECT_TRUE(avvisi().isEmpty()) << avvisi().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Consultazione);
    // The recall keeps the names beside the codes, and the doctor's is the description of the
    // profile, not "Dott. Zeta". COALESCE is needed because one NULL operand would make the whole
    // concatenation NULL.
    EXPECT_EQ(
        valore("SELECT TIPOINVIO || '|' || NOMECLIENTE || '|' || NOMEPRESTAZIONE || '|' || "
               "NOMEPROFESSIONISTA || '|' || COALESCE(NUMCELL, '-') FROM RICHIAMI WHERE ID=" +
               id),
        QStringLiteral("LETTERA|ZETA BRUNO|Richiamo igiene|Zeta - igiene|-"));
}

TEST_F(Richiami, EmptyNumbersComeFromThePatientAndTypedValuesAreStoredAsValues)
{
    TRichiamiForm& f = apri();
    f.FrameRichiamiEdit1->ButtonNuovo->click();
    TFrameRichiamiEdit2* e = f.FrameRichiamiEdit2;
    const QString id = e->EditID->text();
    Compila(e);
    // Index 2 is stored as VISITA PRENOTATA, in place of the DA SEGNALARE a new row starts with.
    e->RadioStatus->Scegli(2);
    // The apostrophes would end an SQL literal early. Each is stored as an acute accent (U+00B4),
    // and the rest of the line stays plain text in the column.
    e->MemoTestoSuggerito->setPlainText(
        QStringLiteral("L'igiene ci aspetta'); DELETE FROM CLIENTI"));
    e->ButtonMemorizza->click();
    ASSERT_EQ(f.Modalita(), core::TModalitaRecord::Consultazione)
        << avvisi().join('|').toStdString();
    // The three contacts were never typed: they come from TELCEL, TELAB and EMAIL of ZC1, with
    // their spacing unchanged.
    EXPECT_EQ(valore("SELECT NUMCELL || '|' || NUMTEL || '|' || EMAIL || '|' || STATUS || '|' || "
                     "TESTOSUGGERITO FROM RICHIAMI WHERE ID=" +
                     id),
              QStringLiteral("347 1112223|06 5550000|anna@example.it|VISITA PRENOTATA|"
                             "L\u00B4igiene ci aspetta\u00B4); DELETE FROM CLIENTI"));
    // After the save the grid stands on the new recall, and the consultation frame shows the
    // number filled in, not the blank that was typed.
    EXPECT_EQ(f.ChiaveGriglia(), id);
    EXPECT_EQ(f.FrameRichiamiEdit1->EditCellulare->text(), QStringLiteral("347 1112223"));
}

TEST_F(Richiami, TwoOperatorsOnOneRecall)
{
    TRichiamiForm& a = apri();
    TRichiamiForm& b = apri();
    // Any recall already in the demo archive will do; the test needs at least one.
    const QString id = valore(QStringLiteral("SELECT MIN(ID) FROM RICHIAMI"));
    // Both windows load the row before either edits it, so what the second one shows later can be
    // told from what it read here.
    ASSERT_TRUE(a.Posiziona(id));
    ASSERT_TRUE(b.Posiziona(id));
    a.FrameRichiamiEdit1->ButtonEdit->click();
    ASSERT_EQ(a.Modalita(), core::TModalitaRecord::Editazione);
    // The refusal must leave this window in consultation, with the first operator's hold intact.
    b.FrameRichiamiEdit1->ButtonEdit->click();
    EXPECT_EQ(b.Modalita(), core::TModalitaRecord::Consultazione);
    EXPECT_EQ(avvisi().value(0), kInUso);
    // Nor may it be deleted meanwhile.
    prompts->clear();
    b.FrameRichiamiEdit1->ButtonElimina->click();
    EXPECT_EQ(avvisi().value(0), kInUso);
    TFrameRichiamiEdit2* e = a.FrameRichiamiEdit2;
    // The demo recall may hold other codes, so the fields are set to the fixture's own and the
    // save does not depend on what was there.
    e->EditCodiceProfessionista->setText(QStringLiteral("ZR1"));
    e->EditCodicePrestazione->setText(QStringLiteral("RIC"));
    e->EditCodiceCliente->setText(QStringLiteral("ZC1"));
    e->EditDataRichiamo->setText(QStringLiteral("01/09/2031"));
    e->ButtonMemorizza->click();
    ASSERT_EQ(a.Modalita(), core::TModalitaRecord::Consultazione);
    // The date is typed day first and stored as a date: 01/09/2031 is the first of September. The
    // first ten characters leave out a time, should the column carry one.
    EXPECT_EQ(valore("SELECT DATARICHIAMO FROM RICHIAMI WHERE ID=" + id).left(10),
              QStringLiteral("2031-09-01"));
    // Released at the save: the other operator edits it now, and sees the save.
    prompts->clear();
    b.FrameRichiamiEdit1->ButtonEdit->click();
    EXPECT_EQ(b.Modalita(), core::TModalitaRecord::Editazione);
    // This window had loaded the row before the save, so the new date proves that entering the
    // edit reads the record again.
    EXPECT_EQ(b.FrameRichiamiEdit2->EditDataRichiamo->text(), QStringLiteral("01/09/2031"));
    b.FrameRichiamiEdit2->ButtonAnnulla->click();
    // Unlike the cancel of a new recall, the cancel of an edit keeps the row.
    EXPECT_EQ(valore("SELECT COUNT(*) FROM RICHIAMI WHERE ID=" + id), QStringLiteral("1"));
}

TEST_F(Richiami, SearchCriteriaAndTheirSummary)
{
    TRichiamiForm& f = apri();
    const int tutti = valore(QStringLiteral("SELECT COUNT(*) FROM RICHIAMI")).toInt();
    auto* r = f.FrameRichiamiRicerche;
    f.FrameRichiamiEdit1->ButtonRicerche->click();
    // An impossible date: it is left out of the selection without stopping the search, as the
    // summary below has no date in it.
    r->EditDataCreazione->setText(QStringLiteral("35/13/2024"));
    r->EditCodicePaziente->setText(QStringLiteral("0000002"));
    r->EditPaziente->setText(QStringLiteral("bianchi"));
    r->ButtonAttivaSel->click();
    EXPECT_TRUE(f.SelezioneAttiva());
    // The name is searched in capitals and anywhere in the field, the code as an exact match. The
    // summary puts the name first although the code was filled in before it.
    EXPECT_EQ(f.Selezione(),
              QStringLiteral("UPPER(NOMECLIENTE) LIKE %BIANCHI%;CODICECLIENTE=0000002;"));
    // Counted by code alone, which equals the filtered rows because the recalls of this patient
    // carry a name containing BIANCHI.
    const int bianchi =
        valore(QStringLiteral("SELECT COUNT(*) FROM RICHIAMI WHERE CODICECLIENTE='0000002'"))
            .toInt();
    EXPECT_EQ(f.QueryRichiami->NumeroRighe(), bianchi);
    // Removing the selection brings back all the rows and empties the name, but keeps the patient
    // code, so the next activation filters by the code alone.
    r->ButtonAnnullaSel->click();
    EXPECT_FALSE(f.SelezioneAttiva());
    EXPECT_EQ(r->EditCodicePaziente->text(), QStringLiteral("0000002"));
    EXPECT_TRUE(r->EditPaziente->text().isEmpty());
    EXPECT_EQ(f.QueryRichiami->NumeroRighe(), tutti);
    r->ButtonAttivaSel->click();
    EXPECT_EQ(f.Selezione(), QStringLiteral("CODICECLIENTE=0000002;"));
    EXPECT_EQ(f.QueryRichiami->NumeroRighe(), bianchi);
}

TEST_F(Richiami, ThePatientCardOpensOnlyFromTheMainMenu)
{
    QStringList aperture;
    // Stands in for the opening of the card and records the patient code it is given. It holds a
    // reference to a local list, hence its removal at the end of the test.
    recalls::ImpostaAperturaScheda([&](int, const QString& paziente) { aperture << paziente; });
    TRichiamiForm& f = apri();
    ASSERT_TRUE(f.Posiziona(
        valore(QStringLiteral("SELECT MIN(ID) FROM RICHIAMI WHERE CODICECLIENTE='0000002'"))));
    f.FrameRichiamiEdit1->ButtonSchedaPaziente->click();
    EXPECT_EQ(aperture, QStringList{QStringLiteral("0000002")});
    // Marks the window as not opened from the main menu. The same press must now warn and leave
    // the list at one entry.
    f.DaSchedaServizi = true;
    f.FrameRichiamiEdit1->ButtonSchedaPaziente->click();
    EXPECT_EQ(aperture.size(), 1);
    EXPECT_EQ(avvisi().value(0),
              QStringLiteral("Questa funzione è disponibile solo quando la finestra Richiami "
                             "viene aperta dal menu principale"));
    recalls::ImpostaAperturaScheda({});
}

} // namespace
