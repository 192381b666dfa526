// The professionals' register against a real archive: the code proposal, the record cycle
// beside a second operator, the checks of a save, the price list stored whole and guarded for
// as long as its page is open, and the professional print read back from its PDF.

#include "core/datasets/data_set.h"
#include "core/grid/qor_grid.h"
#include "core/print/campi_profess.h"
#include "core/print/chiamata_wumo.h"
#include "core/print/richiesta_stampa.h"
#include "core/ui/edit_data.h"
#include "professionals/aperture_professionisti.h"
#include "professionals/dati_professionisti.h"
#include "professionals/frame_profess.h"
#include "professionals/frame_profess_prestaz.h"
#include "professionisti_di_prova.h"
#include "support/comandi_in_vista.h"
#include "support/pdf.h"
#include "support/pilota_dialoghi.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using professionals::TProfessForm;

// Joins the register's archive to the test framework. A new fixture is built for each test, so
// each starts from the same three price rows and no test sees what another stored.
class Professionisti : public test::RegistroProfessionisti, public testing::Test
{
protected:
    // Types into an edit field of the edit frame as the user leaves it.
    void scrivi(TProfessForm& f, const QString& colonna, const QString& testo)
    {
        // The field is looked up by its column name; an unknown column yields null and ends this
        // helper, not the test that called it. setText changes the text without keys or focus, so
        // tests that depend on those use digita instead.
        QLineEdit* e = f.FrameProfessEdit2->Campi.value(colonna);
        ASSERT_TRUE(e) << colonna.toStdString();
        e->setText(testo);
    }
    QStringList listino(const QString& codice = QStringLiteral("P1"))
    {
        // Read from the archive in code order, whereas the grid is ordered by group. Numbers
        // appear with their column's decimals, such as 20.00 for a price and 10.0000 for a
        // percentage.
        return righe(QStringLiteral("SELECT CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO, "
                                    "PERCENTUALE FROM PRESTAZ WHERE CODICEPROFESSIONISTA = '") +
                     codice + QStringLiteral("' ORDER BY CODICEPRESTAZIONE"));
    }
    // The register shown and active, as the user works it: the keys reach its fields.
    void attiva(QWidget* finestra)
    {
        // Shown only if hidden, so a window already in use is not shown a second time.
        if (!finestra->isVisible())
            finestra->show();
        test::RendiAttiva(*finestra);
    }
    // A price list field clicked into, its text typed over with the keyboard and left with Tab.
    void campoPrezzi(QLineEdit* e, const QString& testo)
    {
        // digita types the text and the Tab then moves the focus away, which makes the field hand
        // its text to the row.
        digita(e, testo);
        QTest::keyClick(e, Qt::Key_Tab);
    }
    // The same, the field not left.
    void digita(QLineEdit* e, const QString& testo)
    {
        // Keys reach a field only in the active window, and the click below must give this field
        // the focus before anything is typed.
        attiva(e->window());
        QTest::mouseClick(e, Qt::LeftButton);
        ASSERT_TRUE(e->hasFocus()) << e->objectName().toStdString();
        // End followed by Shift+Home selects the whole text wherever the click left the cursor, so
        // the typed keys replace it. In an empty field nothing is selected and the text is simply
        // entered.
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClick(e, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(e, testo);
    }
};

// ---------------------------------------------------------------------------------------------
// The code proposal

struct CasoCodice
{
    const char* nome;
    // The codes the register holds before a proposal is asked for.
    QStringList codici;
    const char* proposta;
    // The flag expected beside the proposal: true when codes exist but none of them is a number.
    bool problema;
};

void PrintTo(const CasoCodice& c, std::ostream* os)
{
    *os << c.nome;
}

// Has the same archive as the other tests but works on the data class alone, with no window
// opened.
class ProposteCodice : public test::RegistroProfessionisti,
                       public testing::TestWithParam<CasoCodice>
{
};

TEST_P(ProposteCodice, IlPiuAltoComeNumeroNellaSuaLarghezza)
{
    const CasoCodice& c = GetParam();
    // The fixture's own P1 would otherwise be among the codes, and the empty register could not be
    // tried.
    db::runScript(*archivio, QStringLiteral("DELETE FROM PROFESS;"));
    for (const QString& codice : c.codici)
        db::runScript(*archivio,
                      QStringLiteral("INSERT INTO PROFESS (CODICE) VALUES ('%1');").arg(codice));
    auto chiamata = core::TChiamata::Avvia(1, &padre);
    ASSERT_TRUE(chiamata);
    professionals::TDatiProfessionisti dati(*chiamata->Contesto());
    // Starts at false, so a true can have come only from ProponiCodice.
    bool problema = false;
    EXPECT_EQ(dati.ProponiCodice(problema), QLatin1String(c.proposta));
    EXPECT_EQ(problema, c.problema);
}

// The highest code is found as a number: 10 beats 9, though it sorts before it as text, and gives
// 11. The width is that of the widest numeric code: "05" is the highest beside "0003", yet the
// result has four digits, 0006. A number that outgrows its width lengthens the code, as 9999 does
// to 10000.
INSTANTIATE_TEST_SUITE_P(
    Casi, ProposteCodice,
    testing::Values(CasoCodice{"RegistroVuoto", {}, "0001", false},
                    CasoCodice{"Da0009", {"0009"}, "0010", false},
                    CasoCodice{"Da0099", {"0099"}, "0100", false},
                    CasoCodice{"Da9999", {"9999"}, "10000", false},
                    CasoCodice{"SoloLettere", {"ABC"}, "0001", true},
                    CasoCodice{"LettereAccantoAiNumeri", {"ABC", "0007"}, "0008", false},
                    CasoCodice{"NoveAccantoADieci", {"9", "10"}, "11", false},
                    CasoCodice{"ZeriDavantiPiuLarghi", {"05", "0003"}, "0006", false}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------------------------------------
// The record cycle

TEST_F(Professionisti, NuovoProfessionistaMemorizzatoComeScritto)
{
    TProfessForm& f = apri();
    // Queued before the click, because the button asks for the code at once; with an empty queue
    // the request would count as cancelled.
    prompts->pushInput(QStringLiteral("P2"));
    f.FrameProfessEdit1->ButtonNuovo->click();
    // Nothing below makes sense outside insertion mode, so the test stops here and prints what the
    // user was told.
    ASSERT_EQ(f.Modalita(), core::TModalitaRecord::Inserimento)
        << avvisi().join('\n').toStdString();
    // The row is in the archive as soon as the insertion begins, its ticks already at 0. Joining a
    // NULL would make the whole result NULL, so "00" proves that both ticks were set.
    EXPECT_EQ(valore("SELECT TRAGSOC || TTELFAX FROM PROFESS WHERE CODICE = 'P2'"), "00");
    scrivi(f, "RAGSOC", "D'ANGELO ANNA");
    scrivi(f, "PI", "12345670017");
    // One tick alone is set, so that TRAGSOC reading 1 and TTITOLO reading 0 shows each tick
    // reaching its own column.
    f.FrameProfessEdit2->Timbri.value("RAGSOC")->setChecked(true);
    f.FrameProfessEdit2->EditPercRitenuta->setText("20,5");
    f.FrameProfessEdit2->EditDataNascita->setText("10/04/1985");
    f.FrameProfessEdit2->ButtonMemorizza->click();
    EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Consultazione)
        << avvisi().join('\n').toStdString();
    // The apostrophe is stored as an acute accent, "20,5" as 20.50 and 10/04/1985 as 1985-04-10.
    // righe() gives an empty text for NULL, which is how the fields left blank appear here.
    EXPECT_EQ(righe("SELECT RAGSOC, TRAGSOC, TTITOLO, PI, TITOLO, CF, PERCRITENUTA, "
                    "PERCCONTRIBUTOPREV, CAST(DATANASCITA AS VARCHAR(10)) FROM PROFESS "
                    "WHERE CODICE = 'P2'"),
              QStringList{QString::fromUtf8("D\u00b4ANGELO ANNA|1|0|12345670017|||20.50||"
                                            "1985-04-10")});
    // After the save the grid stands on the new record and not on P1, where the window was opened.
    EXPECT_EQ(f.ChiaveGriglia(), "P2");
}

TEST_F(Professionisti, NuovoAnnullatoNonLasciaRighe)
{
    TProfessForm& f = apri();
    prompts->pushInput(QStringLiteral("P3"));
    f.FrameProfessEdit1->ButtonNuovo->click();
    // The row has to exist first, or finding none after the cancel would prove nothing. Cancelling
    // an insertion therefore deletes a row already stored.
    ASSERT_EQ(valore("SELECT COUNT(*) FROM PROFESS WHERE CODICE = 'P3'"), "1");
    f.FrameProfessEdit2->ButtonAnnulla->click();
    EXPECT_EQ(valore("SELECT COUNT(*) FROM PROFESS WHERE CODICE = 'P3'"), "0");
}

TEST_F(Professionisti, CodiciNuoviRifiutati)
{
    TProfessForm& f = apri();
    const QList<QPair<QString, QString>> casi{
        {"", "Specificare un codice"},
        {"12345678901",
         "Attenzione: il codice professionista non deve superare i 10 caratteri di lunghezza"},
        {"P1", "Attenzione: il codice inserito è già in uso per un altro professionista"}};
    for (const auto& [codice, messaggio] : casi) {
        // Forgets the previous code's message, so that the first notice read below belongs to this
        // code.
        prompts->clear();
        prompts->pushInput(codice);
        f.Nuovo();
        EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Consultazione);
        // value(0) gives an empty string when nothing was said, so a missing message shows up as a
        // mismatch instead of an index out of range.
        EXPECT_EQ(avvisi().value(0), messaggio) << ::testing::PrintToString(codice);
    }
    prompts->clear();
    // Ten characters are the longest code accepted; the refused one above has eleven.
    prompts->pushInput(QStringLiteral("1234567890"));
    f.Nuovo();
    EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Inserimento);
    // Ends the insertion, which takes the new row out again.
    f.Annulla();
}

TEST_F(Professionisti, DueOperatoriSulloStessoCodiceNuovo)
{
    TProfessForm& f = apri();
    // The other operator is storing P7, not yet committed: the check cannot see it, the
    // insert meets it.
    auto altro = test::attachArchive(ditta.archivio);
    // Stays open across the whole attempt: P7 is then invisible to the register's check but
    // already blocks the same key at the insert.
    db::Transaction t(*altro, db::TransactionOptions::main());
    db::Query q(*altro, t);
    q.setSql(QStringLiteral("INSERT INTO PROFESS (CODICE) VALUES ('P7')"));
    q.execute();
    prompts->pushInput(QStringLiteral("P7"));
    f.Nuovo();
    EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Consultazione);
    // The conflict met at the insert is told in the same words as a code found by the check, and
    // it is the only notice.
    EXPECT_EQ(avvisi(), QStringList{QStringLiteral(
                            "Attenzione: il codice inserito è già in uso per un altro "
                            "professionista")});
    // Undone only after the attempt; rolled back earlier, it would have left P7 free and the
    // insertion would have gone through.
    t.rollback();
}

TEST_F(Professionisti, ModificaSottoBloccoFinoAlSalvataggio)
{
    TProfessForm& f = apri();
    // Has a call and a data module of its own, so its lock requests really compete with those of
    // the window.
    Altro altro = altroOperatore();
    f.FrameProfessEdit1->ButtonEdit->click();
    ASSERT_EQ(f.Modalita(), core::TModalitaRecord::Editazione);
    // Passing true asks for the lock, and false comes back because the window's edit holds it.
    EXPECT_FALSE(altro.dm->DataModule()->CheckLockProfess("P1", true));
    prompts->clear();
    // A save refused by a check keeps the edit and the lock.
    scrivi(f, "PI", "123");
    // "123" is no valid number, so the save stops at its check. The mode, the single notice and
    // the lock must all be as they were during the edit.
    f.FrameProfessEdit2->ButtonMemorizza->click();
    EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Editazione);
    EXPECT_EQ(avvisi().size(), 1);
    EXPECT_FALSE(altro.dm->DataModule()->CheckLockProfess("P1", true));
    // The emptied field passes the check that "123" failed, so the same edit can now be saved.
    scrivi(f, "PI", "");
    scrivi(f, "TELCEL", "333 1234567");
    f.FrameProfessEdit2->ButtonMemorizza->click();
    EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Consultazione);
    EXPECT_EQ(valore("SELECT TELCEL FROM PROFESS WHERE CODICE = 'P1'"), "333 1234567");
    // This call does more than look: it takes the lock the save has released. The other operator
    // now holds it, which the refused edit below relies on.
    EXPECT_TRUE(altro.dm->DataModule()->CheckLockProfess("P1", true));
    // Now the other operator holds it: the edit is refused.
    prompts->clear();
    f.FrameProfessEdit1->ButtonEdit->click();
    EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Consultazione);
    EXPECT_EQ(avvisi(), QStringList{QStringLiteral(
                            "Attenzione: il record corrente è già in uso da parte di un altro "
                            "operatore")});
    // An empty code with false gives the lock back.
    altro.dm->DataModule()->CheckLockProfess(QString(), false);
}

// The one list of a professional's fields against the archive: each is a column of PROFESS,
// each text no wider than its column (the frames would let the user type what the archive
// refuses, the print's work table would cut nothing), each tick a column of its own.
TEST_F(Professionisti, LaListaDeiCampiStaNelleColonneDellArchivio)
{
    QHash<QString, QPair<int, int>> colonne; // name: type, characters
    // Names and lengths come from the database's own catalogue, so the list is compared with the
    // real table. The names are trimmed of their padding, and a column without a character length
    // counts as 0.
    for (const QString& r : righe("SELECT TRIM(R.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
                                  "COALESCE(F.RDB$CHARACTER_LENGTH, 0) FROM RDB$RELATION_FIELDS R "
                                  "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                                  "WHERE R.RDB$RELATION_NAME = 'PROFESS'"))
        colonne.insert(r.section('|', 0, 0),
                       {r.section('|', 1, 1).toInt(), r.section('|', 2).toInt()});
    // An empty answer would mean that the catalogue query found nothing, and the comparison would
    // have no ground.
    ASSERT_FALSE(colonne.isEmpty());
    for (const core::TCampoProfess& c : core::kCampiProfess) {
        const QString nome = QLatin1String(c.nome);
        ASSERT_TRUE(colonne.contains(nome)) << c.nome;
        // The two catalogue types that count as text here.
        const bool testo = colonne.value(nome).first == 37 || colonne.value(nome).first == 14;
        // An entry is described in one of two ways: text has a width above 0 and no type, a column
        // of another type has a type and a width of 0.
        EXPECT_EQ(c.caratteri > 0, testo) << c.nome;
        EXPECT_EQ(c.tipo == nullptr, testo) << c.nome;
        if (testo) {
            // The field may be narrower than its column but not wider, or the user could type text
            // the archive would not take.
            EXPECT_LE(c.caratteri, colonne.value(nome).second) << c.nome;
        }
        if (c.spunta) {
            EXPECT_TRUE(colonne.contains(QLatin1String(c.spunta))) << c.spunta;
        }
        // Caption and object name are either both present or both absent.
        EXPECT_EQ(c.didascalia == nullptr, c.oggetto == nullptr) << c.nome;
    }
}

// The columns are wider than the register's fields: a value longer than its field, stored by
// another program or an older layout, is shown whole by both frames and written back as it was
// when the user changes another field. What the user types is held to the field's width.
TEST_F(Professionisti, UnValorePiuLungoDelSuoCampoRestaIntero)
{
    // Every text column the frames show, filled to its size in the archive; the fiscal numbers
    // (checked at the save, so never longer) and the phone (as wide as its column) left out.
    QHash<QString, int> misure;
    for (const QString& r :
         righe("SELECT TRIM(R.RDB$FIELD_NAME), F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R "
               "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
               "WHERE R.RDB$RELATION_NAME = 'PROFESS' AND F.RDB$FIELD_TYPE = 37"))
        misure.insert(r.section('|', 0, 0), r.section('|', 1).toInt());
    QHash<QString, QString> lunghi;
    QStringList assegnazioni;
    for (const core::TCampoProfess& c : core::kCampiProfess) {
        // An entry without a caption is not shown by the frames, so there is no field to read it
        // from.
        if (!c.didascalia)
            continue;
        const QString colonna = QLatin1String(c.nome);
        if (c.spunta)
            assegnazioni << QLatin1String(c.spunta) + " = '1'";
        // A column no wider than its field has no room for a value too long for the field, so it
        // is left as it is.
        if (misure.value(colonna) <= c.caratteri || colonna == "PI" || colonna == "CF")
            continue;
        // The column's name, a dash and then x up to the exact column width. Starting each value
        // with its own name makes two exchanged fields show up as a difference.
        lunghi.insert(colonna, (colonna + "-").leftJustified(misure.value(colonna), 'x', true));
        assegnazioni << colonna + " = '" + lunghi.value(colonna) + "'";
    }
    // Pins how many columns are put to the test. If the fields or the archive change, this number
    // changes too and has to be updated knowingly, instead of the test quietly covering fewer
    // columns.
    ASSERT_EQ(lunghi.size(), 13);
    archivio->executeImmediate("UPDATE PROFESS SET " + assegnazioni.join(", ") +
                               " WHERE CODICE = 'P1'");
    // The columns compared before and after the save: the text ones without TELEFONO, which the
    // test changes itself, plus four that the text query does not bring.
    QStringList altreColonne = misure.keys();
    altreColonne.removeAll("TELEFONO");
    altreColonne << "NOTE"
                 << "DATANASCITA"
                 << "PERCRITENUTA"
                 << "PERCCONTRIBUTOPREV";
    const QString tutte =
        "SELECT " + altreColonne.join(", ") + " FROM PROFESS WHERE CODICE = 'P1'";
    const QStringList prima = righe(tutte);

    TProfessForm& f = apri();
    f.show();
    // A line edit given a maximum length cuts a longer text, so equality here shows that the frame
    // does not limit the values it loads.
    for (auto it = lunghi.cbegin(); it != lunghi.cend(); ++it)
        EXPECT_EQ(f.FrameProfessEdit1->Campi.value(it.key())->text(), it.value())
            << it.key().toStdString();
    f.FrameProfessEdit1->ButtonEdit->click();
    ASSERT_EQ(f.Modalita(), core::TModalitaRecord::Editazione);
    for (auto it = lunghi.cbegin(); it != lunghi.cend(); ++it)
        EXPECT_EQ(f.FrameProfessEdit2->Campi.value(it.key())->text(), it.value())
            << it.key().toStdString();
    // A single other field is changed, so the save goes through while the long values are merely
    // carried along.
    scrivi(f, "TELEFONO", "0521 123456");
    f.FrameProfessEdit2->ButtonMemorizza->click();
    ASSERT_EQ(f.Modalita(), core::TModalitaRecord::Consultazione)
        << avvisi().join('\n').toStdString();
    EXPECT_EQ(valore("SELECT TELEFONO FROM PROFESS WHERE CODICE = 'P1'"), "0521 123456");
    // The row is compared as a whole, so one value cut or emptied by the save is enough to fail.
    EXPECT_EQ(righe(tutte), prima);

    // Typed: a long value is edited within its length; typed over, the field's width holds.
    f.FrameProfessEdit1->ButtonEdit->click();
    QLineEdit* titolo = f.FrameProfessEdit2->Campi.value("TITOLO");
    titolo->setFocus();
    // Backspace frees one place: the "y" takes it and the "z" finds no room, so the text keeps the
    // length it was loaded with.
    QTest::keyClick(titolo, Qt::Key_End);
    QTest::keyClick(titolo, Qt::Key_Backspace);
    QTest::keyClicks(titolo, "yz");
    EXPECT_EQ(titolo->text(), lunghi.value("TITOLO").chopped(1) + "y");
    // The same at the front: one character is deleted and "T" takes its place. The cursor must
    // then stand after it, at 1; a field that set its text again would send the cursor to the end.
    QTest::keyClick(titolo, Qt::Key_Home);
    QTest::keyClick(titolo, Qt::Key_Delete);
    QTest::keyClicks(titolo, "T");
    EXPECT_EQ(titolo->cursorPosition(), 1);
    // Replacing the whole text brings back the field's own width: the eight characters of
    // "Dott.ssa" are held to the five of "Dott.".
    titolo->selectAll();
    QTest::keyClicks(titolo, "Dott.ssa");
    EXPECT_EQ(titolo->text(), "Dott.");
    f.FrameProfessEdit2->ButtonMemorizza->click();
    EXPECT_EQ(valore("SELECT TITOLO FROM PROFESS WHERE CODICE = 'P1'"), "Dott.");
}

struct CasoControllo
{
    const char* nome;
    // Chooses the field to fill, by the name of its column.
    const char* colonna;
    const char* testo;
    const char* messaggio; // empty: the save goes through
};

void PrintTo(const CasoControllo& c, std::ostream* os)
{
    *os << c.nome;
}

// Each case gets an archive of its own, so a save that goes through does not change where the next
// case starts.
class ControlliSalvataggio : public test::RegistroProfessionisti,
                             public testing::TestWithParam<CasoControllo>
{
};

TEST_P(ControlliSalvataggio, ControlliDellaPartitaIvaCodiceFiscaleDataEPercentuali)
{
    const CasoControllo& c = GetParam();
    TProfessForm& f = apri();
    f.FrameProfessEdit1->ButtonEdit->click();
    ASSERT_EQ(f.Modalita(), core::TModalitaRecord::Editazione);
    const QString colonna = QLatin1String(c.colonna);
    // The date and the two percentages have edits of their own and are reached directly; the
    // remaining columns are looked up in Campi.
    if (colonna == "DATANASCITA")
        f.FrameProfessEdit2->EditDataNascita->setText(c.testo);
    else if (colonna == "PERCRITENUTA")
        f.FrameProfessEdit2->EditPercRitenuta->setText(c.testo);
    else if (colonna == "PERCCONTRIBUTOPREV")
        f.FrameProfessEdit2->EditPercContributoPrev->setText(c.testo);
    else
        f.FrameProfessEdit2->Campi.value(colonna)->setText(c.testo);
    // Leaves in the record only what the save itself says.
    prompts->clear();
    f.FrameProfessEdit2->ButtonMemorizza->click();
    if (QLatin1String(c.messaggio).isEmpty()) {
        EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Consultazione)
            << avvisi().join('\n').toStdString();
    } else {
        // A refused save must leave the record in edit, so that the user can correct the field.
        EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Editazione);
        ASSERT_FALSE(avvisi().isEmpty());
        // Looks for a fragment within the first notice, so a case can name just the part of the
        // text it cares about.
        EXPECT_TRUE(avvisi().first().contains(QString::fromUtf8(c.messaggio)))
            << avvisi().first().toStdString();
        f.Annulla();
    }
}

// The valid partita iva ends in its right check digit: 16 from the odd places and 17 from the
// doubled even ones make 33, so 7. The two personal codes differ only in their last letter, the
// check character. 31/02/1980 is well formed but is no day, and "4,5,1" has one comma too many.
INSTANTIATE_TEST_SUITE_P(
    Casi, ControlliSalvataggio,
    testing::Values(
        CasoControllo{"PartitaIvaValida", "PI", "12345670017", ""},
        CasoControllo{"PartitaIvaErrata", "PI", "01234567890", "partita"},
        CasoControllo{"CodiceFiscaleValido", "CF", "VRDGLI75A41H501V", ""},
        CasoControllo{"CodiceFiscaleCheEPartitaIva", "CF", "12345670017", ""},
        CasoControllo{"CodiceFiscaleErrato", "CF", "VRDGLI75A41H501X", "odice"},
        CasoControllo{"DataImpossibile", "DATANASCITA", "31/02/1980",
                      "Attenzione: specificare una data nascita valida"},
        CasoControllo{"RitenutaNonNumero", "PERCRITENUTA", "venti",
                      "Attenzione: specificare una percentuale ritenuta valida"},
        CasoControllo{"PrevidenzaNonNumero", "PERCCONTRIBUTOPREV", "4,5,1",
                      "Attenzione: specificare una percentuale contributo previdenziale valida"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Professionisti, CodiceFiscaleCheEPartitaIvaAvvisaUnaVolta)
{
    TProfessForm& f = apri();
    f.FrameProfessEdit1->ButtonEdit->click();
    scrivi(f, "CF", "12345670017");
    // The first attempt to leave the field warns and is held back; the second, with the same text,
    // goes through. The single notice below shows that the warning is not repeated.
    EXPECT_FALSE(f.FrameProfessEdit2->EditCfExit(true));
    EXPECT_TRUE(f.FrameProfessEdit2->EditCfExit(true));
    EXPECT_EQ(avvisi(), QStringList{QStringLiteral(
                            "Attenzione: il codice fiscale è una partita iva (tab per "
                            "proseguire)")});
    f.Annulla();
}

TEST_F(Professionisti, ProtocolloDiApertura)
{
    TProfessForm& f = apri(QString());
    // With a code that does not exist the call fails and the window stays in consultation.
    EXPECT_FALSE(f.SettaPerEditazione("NESSUNO"));
    EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Consultazione);
    Altro altro = altroOperatore();
    ASSERT_TRUE(altro.dm->DataModule()->CheckLockProfess("P1", true));
    // The result tells whether the professional was found, not whether the edit began: with the
    // lock held elsewhere it is true, yet the mode stays consultation.
    EXPECT_TRUE(f.SettaPerEditazione("P1"));
    EXPECT_EQ(f.Modalita(), core::TModalitaRecord::Consultazione);
    altro.dm->DataModule()->CheckLockProfess(QString(), false);
    // apri() replaces the call before the window. The old window was made on the old call's
    // context, so it has to be destroyed first.
    finestra.reset();

    TProfessForm& c = apri(QString());
    EXPECT_TRUE(c.SettaPerConsultazione("P1"));
    // Opened for consultation, the window offers none of the commands that change, print or lead
    // to the price list; closing is still possible.
    for (QPushButton* b : {c.FrameProfessEdit1->ButtonNuovo, c.FrameProfessEdit1->ButtonEdit,
                           c.FrameProfessEdit1->ButtonElimina, c.FrameProfessEdit1->ButtonStampa,
                           c.FrameProfessEdit1->ButtonPrestazioni})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(c.FrameProfessEdit1->ButtonChiudi->isEnabled());
}

// The view frame shows every field read-only, and Tab passes them by (keys typed after Tab
// would be lost in one); the edit frame's fields and the search bar's criteria are Tab stops,
// their read-only copies are not.
TEST_F(Professionisti, ICampiInSolaLetturaNonSiFermanoAlTab)
{
    TProfessForm& f = apri(QString());
    // The frame's line fields that break the rule: read-only and a Tab stop, or editable and
    // none.
    const auto fuoriRegola = [](QWidget* frame) {
        // Gathers the names instead of counting, so a failure says which fields break the rule.
        QStringList fuori;
        // The two flags must differ: both true is a read-only field that stops Tab, both false an
        // editable field that Tab skips.
        for (QLineEdit* e : frame->findChildren<QLineEdit*>())
            if (e->isReadOnly() == bool(e->focusPolicy() & Qt::TabFocus))
                fuori << e->objectName();
        return fuori;
    };
    // Guards the empty lists expected below, which a frame with no line fields in it would also
    // give.
    EXPECT_GE(f.FrameProfessEdit1->findChildren<QLineEdit*>().size(), 20);
    EXPECT_EQ(fuoriRegola(f.FrameProfessEdit1), QStringList{});
    EXPECT_EQ(fuoriRegola(f.FrameProfessRicerche), QStringList{});
    // The edit frame's fields are examined during a real edit, the state in which the user tabs
    // through them.
    f.FrameProfessEdit1->ButtonEdit->click();
    EXPECT_EQ(fuoriRegola(f.FrameProfessEdit2), QStringList{});
    f.FrameProfessEdit2->ButtonAnnulla->click();
}

TEST_F(Professionisti, DaUnaFinestraCheLoApreTornaSoloIlProfessionistaScelto)
{
    db::runScript(*archivio,
                  QStringLiteral("INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P2', 'ROSSI');"));
    // Needed for the call it starts, whose context the openings below use. The window itself is
    // dropped at once, leaving the pilot to meet the ones opened later.
    apri(QString());
    finestra.reset();
    test::PilotaDialoghi pilota;
    // Queues the step first and then opens the register, because the opening returns its code only
    // after the step has closed the window.
    auto apriDa = [&](const QString& codice, std::function<void(TProfessForm&)> passo) {
        pilota.accodaPasso(QStringLiteral("ProfessForm"),
                           [passo](QWidget& w) { passo(static_cast<TProfessForm&>(w)); });
        return professionals::ApriProfessionistaInModifica(nullptr, chiamata->CellaContesto(),
                                                           codice);
    };
    // Opened on P1 to change him, then cancelled: nobody was picked.
    EXPECT_EQ(apriDa(QStringLiteral("P1"),
                     [](TProfessForm& f) { f.FrameProfessEdit2->ButtonAnnulla->click(); }),
              QString());
    // Another row merely left current is no choice either.
    EXPECT_EQ(apriDa(QString(),
                     [](TProfessForm& f) {
                         // P2 becomes the current row, but the window is closed without "Ritorna",
                         // so the code returned is empty.
                         f.Posiziona(QStringLiteral("P2"));
                         f.close();
                     }),
              QString());
    // "Ritorna" on the search page picks the row.
    EXPECT_EQ(apriDa(QString(),
                     [](TProfessForm& f) {
                         f.FrameProfessEdit1->ButtonRicerche->click();
                         f.Posiziona(QStringLiteral("P2"));
                         // This click is what separates the case from the one before, where P2 was
                         // current as well; close() then lets the opening return the chosen code.
                         f.FrameProfessRicerche->ButtonRitorna->click();
                         f.close();
                     }),
              QStringLiteral("P2"));
}

TEST_F(Professionisti, ComandiSuUnaListaVuota)
{
    TProfessForm& f = apri(QString());
    f.FrameProfessEdit1->ButtonRicerche->click();
    // A code nobody has, so the search leaves the grid with no current record for the commands to
    // work on.
    f.FrameProfessRicerche->EditCodice->setText(QStringLiteral("NESSUNO"));
    f.FrameProfessRicerche->ButtonAttivaSelez->click();
    ASSERT_TRUE(f.ChiaveGriglia().isEmpty());
    prompts->clear();
    // Each command must stop at the notice; two identical texts, and nothing else, show that
    // neither went further.
    f.Edita();
    f.ProfiloAgenda();
    EXPECT_EQ(avvisi(),
              QStringList(2, QStringLiteral("Premere Nuovo per inserire un nuovo record")));
}

TEST_F(Professionisti, RicercaPerCodiceENome)
{
    TProfessForm& f = apri();
    f.FrameProfessEdit1->ButtonRicerche->click();
    // The apostrophe must be searched as text and not break the statement. The register holds
    // BIANCHI LUCA, which does not contain it, so the list comes back empty without an error.
    f.FrameProfessRicerche->EditRagSoc->setText("bianchi l'");
    f.FrameProfessRicerche->ButtonAttivaSelez->click();
    EXPECT_TRUE(f.QueryPrincipale()->Vuoto());
    f.FrameProfessRicerche->EditRagSoc->setText("bianchi");
    f.FrameProfessRicerche->ButtonAttivaSelez->click();
    ASSERT_EQ(f.QueryPrincipale()->NumeroRighe(), 1);
    EXPECT_EQ(f.ChiaveGriglia(), "P1");
    // The recorded selection shows how the match works: both sides in capitals and the typed text
    // anywhere in the name, which is why the lower-case "bianchi" finds P1.
    EXPECT_EQ(f.Selezione(), "UPPER(RAGSOC) LIKE %BIANCHI%;");
}

// ---------------------------------------------------------------------------------------------
// The price list

TEST_F(Professionisti, ListinoMemorizzatoERiletto)
{
    TProfessForm& f = apri();
    ASSERT_TRUE(f.VaiAPrestazioni());
    // An editable page means that this window holds the list.
    ASSERT_FALSE(f.PrestazioniSolaLettura());
    // Loaded by group, order key and code.
    QStringList ordine;
    for (int r = 0; r < f.TablePrestaz->NumeroRighe(); ++r)
        ordine << f.TablePrestaz->ValoreIn(r, 0).toString();
    // Z9 and M5 belong to group A with order keys 1 and 2, A1 to group B; order by code alone
    // would have put A1 first.
    EXPECT_EQ(ordine, (QStringList{"Z9", "M5", "A1"}));
    // The new row's code, asked for by NuovaRiga as soon as it is called.
    prompts->pushInput(QStringLiteral("B2"));
    f.NuovaRiga();
    ASSERT_EQ(f.FrameProfessPrestazEdit->EditCodicePrestazione->text(), "B2");
    campoPrezzi(f.FrameProfessPrestazEdit->EditDescrizione1, "Visita dell'esperto");
    campoPrezzi(f.FrameProfessPrestazEdit->EditPrezzoUnitario, "12,5");
    EXPECT_TRUE(f.PrestazioniModificate());
    ASSERT_TRUE(f.MemorizzazionePrestazioni()) << avvisi().join('\n').toStdString();
    // The new row is stored beside the three old ones, its apostrophe turned into an acute accent,
    // 12,5 stored as 12.50 and the percentage never typed left empty.
    EXPECT_EQ(listino(),
              (QStringList{"A1|Prima per codice|20.00|10.0000",
                           QString::fromUtf8("B2|Visita dell\u00b4esperto|12.50|"),
                           "M5|Di mezzo|30.00|20.0000", "Z9|Ultima per codice|10.00|0.0000"}));
    // COALESCE tells NULL from an empty text, which righe() and valore() might show alike: a
    // description never filled in is stored as NULL.
    EXPECT_EQ(valore("SELECT COALESCE(DESCRIZIONE2, 'NULL') FROM PRESTAZ WHERE "
                     "CODICEPROFESSIONISTA = 'P1' AND CODICEPRESTAZIONE = 'B2'"),
              "NULL");
    // Cleared and stored: nothing is left.
    prompts->pushAnswer(ui::Answer::Yes);
    f.AzzeraTutto();
    ASSERT_TRUE(test::Riuscita(f.MemorizzazionePrestazioni(), *prompts));
    // The list is stored whole, so storing an empty one deletes the rows that were in the archive.
    EXPECT_TRUE(listino().isEmpty());
    EXPECT_TRUE(f.ChiudiPrestazioni());
}

// The text typed in a field of the price list and never left is stored by the save's access
// key, on a row of the list and on a new one; nothing is left to ask about at the close.
TEST_F(Professionisti, ListinoDigitatoMemorizzatoConIlTastoDiAccesso)
{
    TProfessForm& f = apri();
    ASSERT_TRUE(f.VaiAPrestazioni());
    QLineEdit* descrizione = f.FrameProfessPrestazEdit->EditDescrizione1;
    // The page opens on the first row of the grid's order, Z9, which the statement further down
    // reads back.
    ASSERT_EQ(f.FrameProfessPrestazEdit->EditCodicePrestazione->text(), "Z9");
    // No Tab follows, so the text is still only in the field when the access key arrives, and the
    // save has to fetch it from there.
    digita(descrizione, QStringLiteral("Estrazione K"));
    QTest::keyClick(descrizione, Qt::Key_M, Qt::AltModifier);
    const QString z9 = QStringLiteral("SELECT DESCRIZIONE1 FROM PRESTAZ WHERE "
                                      "CODICEPROFESSIONISTA = 'P1' AND CODICEPRESTAZIONE = 'Z9'");
    // Asks the archive repeatedly, since the store may come after the key event has returned. On a
    // timeout the message shows what is stored and what the user was told.
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return valore(z9) == "Estrazione K"; }, 5000))
        << valore(z9).toStdString() << "; told: " << avvisi().join(" | ").toStdString();
    EXPECT_TRUE(avvisi().isEmpty()) << avvisi().join(" | ").toStdString();
    // A new row: its code asked, its description typed and saved at once.
    prompts->pushInput(QStringLiteral("EST"));
    // Sent to whatever has the focus after the save, as the user would press it without clicking
    // anywhere first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(test::PilotaDialoghi::Attendi(
        [&] { return f.FrameProfessPrestazEdit->EditCodicePrestazione->text() == "EST"; }, 5000))
        << "no new row; told: " << avvisi().join(" | ").toStdString();
    digita(descrizione, QStringLiteral("Estrazione NP"));
    QTest::keyClick(descrizione, Qt::Key_M, Qt::AltModifier);
    // NULL is turned into a word, so a failure can tell a row stored without its description from
    // a row not stored at all.
    const QString est =
        QStringLiteral("SELECT COALESCE(DESCRIZIONE1, 'NULL') FROM PRESTAZ WHERE "
                       "CODICEPROFESSIONISTA = 'P1' AND CODICEPRESTAZIONE = 'EST'");
    EXPECT_TRUE(
        test::PilotaDialoghi::Attendi([&] { return valore(est) == "Estrazione NP"; }, 5000))
        << valore(est).toStdString() << "; told: " << avvisi().join(" | ").toStdString();
    // Closing the page asks about changes when this is true, so it has to be false after a save by
    // key.
    EXPECT_FALSE(f.PrestazioniModificate());
}

TEST_F(Professionisti, IlPrezzoUnitarioSiVedeESiLeggeComeImporto)
{
    // A price above a thousand with cents, so that the dot and the comma both appear in the field.
    db::runScript(*archivio, QStringLiteral("UPDATE PRESTAZ SET PREZZOUNITARIO = 1234.5 WHERE "
                                            "CODICEPROFESSIONISTA = 'P1' AND "
                                            "CODICEPRESTAZIONE = 'Z9';"));
    TProfessForm& f = apri();
    ASSERT_TRUE(f.VaiAPrestazioni());
    ASSERT_EQ(f.FrameProfessPrestazEdit->EditCodicePrestazione->text(), "Z9");
    QLineEdit* prezzo = f.FrameProfessPrestazEdit->EditPrezzoUnitario;
    EXPECT_EQ(prezzo->text(), "1.234,50");
    // Entered and left as shown: the same price, nothing changed.
    attiva(&f);
    // Passing through must not count as a change: the text shown has a thousands dot, and reading
    // it back as typed input would alter or refuse the price.
    QTest::mouseClick(prezzo, Qt::LeftButton);
    QTest::keyClick(prezzo, Qt::Key_Tab);
    EXPECT_FALSE(f.PrestazioniModificate());
    EXPECT_TRUE(avvisi().isEmpty());
    // Typed with a thousands dot, which the field turns into a second comma: refused, saying
    // what to type; the row keeps its price.
    campoPrezzi(prezzo, "2.000,00");
    ASSERT_EQ(avvisi().size(), 1);
    EXPECT_TRUE(avvisi().first().startsWith(
        QStringLiteral("Attenzione: il prezzo unitario inserito non è valido\n")));
    // After the refusal the field shows the row's price again, not the rejected text, and the row
    // is still unmodified.
    EXPECT_EQ(prezzo->text(), "1.234,50");
    EXPECT_FALSE(f.PrestazioniModificate());
    // The same amount without separators is accepted and stored as 2000.00.
    campoPrezzi(prezzo, "2000");
    ASSERT_TRUE(f.MemorizzazionePrestazioni());
    EXPECT_EQ(valore("SELECT PREZZOUNITARIO FROM PRESTAZ WHERE CODICEPROFESSIONISTA = 'P1' AND "
                     "CODICEPRESTAZIONE = 'Z9'"),
              "2000.00");
}

TEST_F(Professionisti, DueOperatoriSulloStessoListino)
{
    TProfessForm& f = apri();
    ASSERT_TRUE(f.VaiAPrestazioni());
    Altro altro = altroOperatore();
    // Declared after altro, whose data module it uses, so it is destroyed before it when the test
    // ends.
    std::unique_ptr<TProfessForm> secondo(
        TProfessForm::CreaConDataModule(nullptr, altro.dm.get()));
    ASSERT_TRUE(secondo->Posiziona("P1"));
    prompts->clear();
    ASSERT_TRUE(secondo->VaiAPrestazioni());
    // The first window holds the list, so the second opens it all the same but only to read, with
    // its save disabled and one notice to say so.
    EXPECT_TRUE(secondo->PrestazioniSolaLettura());
    EXPECT_FALSE(secondo->FrameProfessPrestazButton->ButtonMemorizza->isEnabled());
    EXPECT_EQ(avvisi().size(), 1);
    // Stored while the other operator's page is open read-only; and the list stays guarded
    // after the store.
    prompts->pushAnswer(ui::Answer::Yes);
    // Takes out the current row, so the archive goes from three rows to two once stored.
    f.EliminaRiga();
    ASSERT_TRUE(test::Riuscita(f.MemorizzazionePrestazioni(), *prompts));
    EXPECT_EQ(listino().size(), 2);
    // Both locks are asked for, on the professional and on the price list, and both are refused:
    // storing must not release what the open page holds.
    EXPECT_FALSE(altro.dm->DataModule()->CheckLockProfess("P1", true));
    EXPECT_FALSE(altro.dm->DataModule()->CheckLockPrestaz("P1", true));
    // The read-only page closes first and must not free the list, which the first window still has
    // open.
    EXPECT_TRUE(secondo->ChiudiPrestazioni());
    EXPECT_TRUE(f.ChiudiPrestazioni());
    // Once closed, the list is free again and opens editable.
    prompts->clear();
    // The same window that was read-only before now gets the list, so the state is decided at each
    // opening and not once for the window.
    ASSERT_TRUE(secondo->VaiAPrestazioni());
    EXPECT_FALSE(secondo->PrestazioniSolaLettura());
    EXPECT_TRUE(secondo->FrameProfessPrestazButton->ButtonMemorizza->isEnabled());
    EXPECT_TRUE(secondo->ChiudiPrestazioni());
}

TEST_F(Professionisti, ListinoVuotoProtettoAnchEsso)
{
    // With no rows there is nothing in the list itself that a lock could be put on, yet the second
    // operator must still be kept out.
    db::runScript(*archivio,
                  QStringLiteral("DELETE FROM PRESTAZ WHERE CODICEPROFESSIONISTA = 'P1';"));
    TProfessForm& f = apri();
    ASSERT_TRUE(f.VaiAPrestazioni());
    Altro altro = altroOperatore();
    std::unique_ptr<TProfessForm> secondo(
        TProfessForm::CreaConDataModule(nullptr, altro.dm.get()));
    ASSERT_TRUE(secondo->Posiziona("P1"));
    ASSERT_TRUE(secondo->VaiAPrestazioni());
    // Were this page editable, two operators could each fill the empty list and store it whole
    // over the other's.
    EXPECT_TRUE(secondo->PrestazioniSolaLettura());
}

TEST_F(Professionisti, PrezziFissiDallaPrestazioneStandard)
{
    impostazione("PrezziFissi", "1");
    TProfessForm& f = apri();
    ASSERT_TRUE(f.VaiAPrestazioni());
    // Replaces the window in which the user would choose a standard service, so the command runs
    // with no dialog.
    f.ScegliPrestazioneStd = [] { return QStringLiteral("FX1"); };
    f.NuovaRigaStd();
    // FX1 has no base price, so PREZZO1 gives 40. Its net is fixed at 30, and (40 - 30) / 40 gives
    // 25 instead of the standard 10.
    EXPECT_EQ(f.FrameProfessPrestazEdit->EditPrezzoUnitario->text(), "40,00");
    EXPECT_EQ(f.FrameProfessPrestazEdit->EditPercentuale->text(), "25");
    // A price from 40 to 60 keeps the net of 30 while typing: 50; storing keeps PREZZO3.
    campoPrezzi(f.FrameProfessPrestazEdit->EditPrezzoUnitario, "60");
    // With the net kept at 30, the new price gives (60 - 30) / 60, which is 50.
    EXPECT_EQ(f.FrameProfessPrestazEdit->EditPercentuale->text(), "50");
    // A percentage typed against the fixed net does not last: the stored value is 50.0000 again,
    // the one that leaves 30 out of 60.
    campoPrezzi(f.FrameProfessPrestazEdit->EditPercentuale, "40");
    ASSERT_TRUE(test::Riuscita(f.MemorizzazionePrestazioni(), *prompts));
    EXPECT_EQ(valore("SELECT PERCENTUALE FROM PRESTAZ WHERE CODICEPROFESSIONISTA = 'P1' AND "
                     "CODICEPRESTAZIONE = 'FX1'"),
              "50.0000");
    // Already listed: said, nothing added.
    prompts->clear();
    // The choice still returns FX1, which the list now holds.
    f.NuovaRigaStd();
    EXPECT_EQ(avvisi(), QStringList{"Attenzione: la prestazione \"FX1\" è già presente"});
    // A group: only what is not listed yet, in code order.
    f.ScegliGruppo = [](const auto&) { return QSet<QString>{"FX1", "LB1"}; };
    f.RiportoGruppoPrestStd();
    EXPECT_EQ(f.TablePrestaz->NumeroRighe(), 5);
    // The added row becomes the current one, with the base price of 70 from its standard service.
    EXPECT_EQ(f.FrameProfessPrestazEdit->EditCodicePrestazione->text(), "LB1");
    EXPECT_EQ(f.FrameProfessPrestazEdit->EditPrezzoUnitario->text(), "70,00");
    EXPECT_TRUE(f.PrestazioniModificate());
}

TEST_F(Professionisti, FiltroPoiMemorizzazione)
{
    TProfessForm& f = apri();
    ASSERT_TRUE(f.VaiAPrestazioni());
    f.FrameProfessPrestazEdit->EditFiltro->setText("mezzo");
    // The signal is raised directly, as pressing Enter in the filter field would do.
    emit f.FrameProfessPrestazEdit->EditFiltro->returnPressed();
    ASSERT_TRUE(f.IsFiltroAttivo());
    // "mezzo" is found in the description "Di mezzo" alone, so M5 is the row left.
    ASSERT_EQ(f.TablePrestaz->NumeroRighe(), 1);
    // Deleting works within the filter and keeps it.
    prompts->pushAnswer(ui::Answer::Yes);
    f.EliminaRiga();
    EXPECT_TRUE(f.IsFiltroAttivo());
    // No row is visible now, but Z9 and A1 are still in the list behind the filter.
    EXPECT_EQ(f.TablePrestaz->NumeroRighe(), 0);
    // The store asks before clearing the filter; No stores nothing.
    prompts->clear();
    // With no answer queued the question counts as answered No, so the store gives up.
    EXPECT_FALSE(f.MemorizzazionePrestazioni());
    EXPECT_EQ(avvisi(), QStringList{"Per memorizzare verrà annullato il filtro: proseguire?"});
    // M5 is still in the archive: deleting a row acts on the list in memory until the list is
    // stored.
    EXPECT_EQ(listino().size(), 3);
    prompts->pushAnswer(ui::Answer::Yes);
    ASSERT_TRUE(test::Riuscita(f.MemorizzazionePrestazioni(), *prompts));
    EXPECT_FALSE(f.IsFiltroAttivo());
    // The store must write the list and not the filtered view. Written as filtered, with no row
    // visible, it would have deleted Z9 and A1 too.
    EXPECT_EQ(listino(), (QStringList{"A1|Prima per codice|20.00|10.0000",
                                      "Z9|Ultima per codice|10.00|0.0000"}));
}

TEST_F(Professionisti, ChiusuraConListinoModificatoChiede)
{
    TProfessForm& f = apri();
    f.show();
    ASSERT_TRUE(f.VaiAPrestazioni());
    campoPrezzi(f.FrameProfessPrestazEdit->EditDescrizione1, "Cambiata");
    // Cancel keeps the window open with its changes, which is what lets the second close ask
    // again.
    prompts->pushAnswer(ui::Answer::Cancel);
    EXPECT_FALSE(f.close());
    prompts->pushAnswer(ui::Answer::Yes);
    EXPECT_TRUE(f.close());
    EXPECT_EQ(valore("SELECT DESCRIZIONE1 FROM PRESTAZ WHERE CODICEPROFESSIONISTA = 'P1' AND "
                     "CODICEPRESTAZIONE = 'Z9'"),
              "Cambiata");
    // The window object still exists at this point, so it is the closing, and not the destruction,
    // that must have released the lock.
    Altro altro = altroOperatore();
    EXPECT_TRUE(altro.dm->DataModule()->CheckLockProfess("P1", true));
}

// A description typed into a row and never left, with no other change, then the window's
// close (as its title bar closes it): the question comes all the same. "Sì" stores the text,
// "No" closes storing nothing, "Annulla" keeps the window open, the text in its field and the
// keyboard on it.
TEST_F(Professionisti, ChiusuraConIlTestoDigitatoChiede)
{
    struct Caso
    {
        const char* nome;
        ui::Answer risposta;
        bool chiusa;
        // The description of Z9 expected in the archive after the close has been tried.
        const char* memorizzata;
    };
    const QString z9 = QStringLiteral("SELECT DESCRIZIONE1 FROM PRESTAZ WHERE "
                                      "CODICEPROFESSIONISTA = 'P1' AND CODICEPRESTAZIONE = 'Z9'");
    const QString domanda = QStringLiteral("Le prestazioni del professionista sono state "
                                           "modificate: memorizzarle prima di chiudere?");
    // The case that stores comes last, because the two before it expect to find the original
    // description.
    for (const Caso& c : {Caso{"Annulla", ui::Answer::Cancel, false, "Ultima per codice"},
                          Caso{"No", ui::Answer::No, true, "Ultima per codice"},
                          Caso{"Si", ui::Answer::Yes, true, "Digitata"}}) {
        SCOPED_TRACE(c.nome);
        // The window goes before the call it was made on; apri() would replace them in the
        // opposite order.
        finestra.reset();
        chiamata.reset();
        TProfessForm& f = apri();
        attiva(&f);
        ASSERT_TRUE(f.VaiAPrestazioni());
        ASSERT_EQ(f.FrameProfessPrestazEdit->EditCodicePrestazione->text(), "Z9");
        QLineEdit* descrizione = f.FrameProfessPrestazEdit->EditDescrizione1;
        // Typed and not left, so the row does not have the text yet when the close must notice it.
        digita(descrizione, QStringLiteral("Digitata"));
        prompts->clear();
        prompts->pushAnswer(c.risposta);
        EXPECT_EQ(f.close(), c.chiusa);
        // Exactly one notice: the question is asked once and nothing else is said.
        EXPECT_EQ(avvisi(), QStringList{domanda});
        EXPECT_EQ(valore(z9), c.memorizzata);
        if (!c.chiusa) {
            // Cancelling must not cost the user anything: the text is still in the field and
            // typing can go on from there.
            EXPECT_EQ(descrizione->text(), "Digitata");
            EXPECT_EQ(f.focusWidget(), descrizione)
                << "the keyboard is on " << test::NomeWidget(f.focusWidget()).toStdString();
            // Leaves without storing, so the next case finds the description unchanged.
            prompts->pushAnswer(ui::Answer::No);
            EXPECT_TRUE(f.close());
        }
    }
}

TEST_F(Professionisti, ComandiSulListino)
{
    TProfessForm& f = apri();
    ASSERT_TRUE(f.VaiAPrestazioni());
    // Codes differing only in case are different; the current code is refused.
    prompts->pushInput(QStringLiteral("z9"));
    f.NuovaRiga();
    EXPECT_EQ(f.TablePrestaz->NumeroRighe(), 4);
    prompts->clear();
    // The current row is now z9 itself; giving a row the code it already has is refused like a
    // code used by another.
    prompts->pushInput(QStringLiteral("z9"));
    f.CambioCodice();
    EXPECT_EQ(avvisi(), QStringList{"Attenzione: il codice inserito è già in uso"});
    prompts->clear();
    // Too long for a code: it is refused with one notice and the list stays at four rows.
    prompts->pushInput(QStringLiteral("CODICETROPPOLUNGO"));
    f.NuovaRiga();
    EXPECT_EQ(f.TablePrestaz->NumeroRighe(), 4);
    EXPECT_EQ(avvisi().size(), 1);
    // The net cost gives the percentage.
    f.TablePrestaz->VaiARiga(1);
    prompts->clear();
    prompts->pushInput(QStringLiteral("24"));
    f.CostoNetto();
    EXPECT_EQ(f.FrameProfessPrestazEdit->EditPercentuale->text(), "20");
    // Cancel reloads.
    prompts->pushAnswer(ui::Answer::Yes);
    f.AnnullaPrestazioni();
    EXPECT_FALSE(f.PrestazioniModificate());
    EXPECT_EQ(f.TablePrestaz->NumeroRighe(), 3);
}

TEST_F(Professionisti, ComandiSuUnListinoVuotoAvvisanoSenzaChiedere)
{
    TProfessForm& f = apri();
    ASSERT_TRUE(f.VaiAPrestazioni());
    prompts->pushAnswer(ui::Answer::Yes);
    // Empties the list in memory alone; the rows in the archive are still there, which is why the
    // list counts as modified at the end.
    f.AzzeraTutto();
    ASSERT_EQ(f.TablePrestaz->NumeroRighe(), 0);
    prompts->clear();
    professionals::TFrameProfessPrestazButton* b = f.FrameProfessPrestazButton;
    professionals::TFrameProfessPrestazEdit* e = f.FrameProfessPrestazEdit;
    // Each of these commands needs a current row. With none, it must say so before asking for a
    // confirmation or a value, and the exact list of four notices leaves no room for a question.
    for (QPushButton* p :
         {b->ButtonElimina, b->ButtonAzzera, e->ButtonCodice, e->ButtonPercentuale})
        p->click();
    EXPECT_EQ(avvisi(), QStringList(4, QStringLiteral("Nessuna prestazione presente")));
    EXPECT_TRUE(f.PrestazioniModificate());
}

// The column of the price list's grid, its rows' values joined by "|".
QString colonnaListino(TProfessForm& f, const char* colonna)
{
    QStringList v;
    // Reads the list the grid shows and not the archive, so changes not yet stored are seen. Four
    // rows with a value in the first alone read "X|||".
    const int c = f.TablePrestaz->IndiceCampo(QLatin1String(colonna));
    for (int r = 0; r < f.TablePrestaz->NumeroRighe(); ++r)
        v << f.TablePrestaz->ValoreIn(r, c).toString();
    return v.join(QLatin1Char('|'));
}

TEST_F(Professionisti, F3CopiaIlTipoSpesaDellaRigaSopraVersoIlBasso)
{
    // Gives a type to the first row and adds a fourth, so there is a run of three empty rows to
    // fill.
    db::runScript(*archivio,
                  QStringLiteral("UPDATE PRESTAZ SET TIPOSPESA = 'X' WHERE CODICEPRESTAZIONE = "
                                 "'Z9';"
                                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, "
                                 "DESCRIZIONE1, PREZZOUNITARIO, GRUPPOPRESTAZIONE, ORD) VALUES "
                                 "('P1', 'B2', 'Seconda', 15, 'B', '1');"));
    TProfessForm& f = apri();
    f.resize(1366, 768);
    f.show();
    ASSERT_TRUE(f.VaiAPrestazioni());
    // In group order: Z9 and M5 of group A, A1 and B2 of group B.
    ASSERT_EQ(colonnaListino(f, "CODICEPRESTAZIONE"), "Z9|M5|A1|B2");
    core::TQorGrid* g = f.GridPrestaz;
    const int tipo = f.TablePrestaz->IndiceCampo(QStringLiteral("TIPOSPESA"));
    // Puts the grid on one cell and presses F3 there, the key acting on the current cell.
    const auto f3Su = [&](int riga, int colonna) {
        g->setFocus();
        g->setCurrentIndex(g->model()->index(riga, colonna));
        QTest::keyClick(g, Qt::Key_F3);
    };
    // Outside the expense type's column F3 does nothing.
    f3Su(1, f.TablePrestaz->IndiceCampo(QStringLiteral("DESCRIZIONE1")));
    EXPECT_EQ(colonnaListino(f, "TIPOSPESA"), "X|||");
    EXPECT_TRUE(avvisi().isEmpty());
    // Row 2 looks at row 1, which has no type yet: the copy takes the row directly above and does
    // not search further up for Z9's.
    f3Su(2, tipo);
    EXPECT_EQ(avvisi(), QStringList{"Tipo spesa mancante nella riga sopra"});
    EXPECT_EQ(colonnaListino(f, "TIPOSPESA"), "X|||");
    // Repeated F3 fills the run of rows downwards, then stops on a row that has its type.
    prompts->clear();
    // F3 fills row 1 from row 0 and moves down by itself, so the two presses that follow, with no
    // cell chosen in between, fill rows 2 and 3.
    f3Su(1, tipo);
    QTest::keyClick(g, Qt::Key_F3);
    QTest::keyClick(g, Qt::Key_F3);
    EXPECT_EQ(colonnaListino(f, "TIPOSPESA"), "X|X|X|X");
    // The last row has no row below it, so the third press fills it and stays there.
    EXPECT_EQ(f.TablePrestaz->RigaCorrente(), 3);
    EXPECT_TRUE(avvisi().isEmpty()) << avvisi().join('\n').toStdString();
    // The fourth press finds the type just written and must leave it alone, saying why.
    QTest::keyClick(g, Qt::Key_F3);
    EXPECT_EQ(avvisi(), QStringList{"Tipo spesa già assegnata per questa prestazione"});
    ASSERT_TRUE(test::Riuscita(f.MemorizzazionePrestazioni(), *prompts));
    // The types are read from the archive, showing that values copied by key are stored like typed
    // ones.
    EXPECT_EQ(righe("SELECT TIPOSPESA FROM PRESTAZ WHERE CODICEPROFESSIONISTA = 'P1' ORDER BY "
                    "CODICEPRESTAZIONE"),
              (QStringList{"X", "X", "X", "X"}));
}

TEST_F(Professionisti, IlCostoNettoSegueLaRigaDopoLaPausa)
{
    impostazione("PrezziFissi", "1");
    // A standard service with a fixed net amount and one without, at the same price.
    db::runScript(*archivio,
                  QStringLiteral("INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, "
                                 "DESCRIZIONE1, PREZZOUNITARIO, PERCENTUALE, GRUPPOPRESTAZIONE, "
                                 "ORD) VALUES ('P1', 'FX1', 'Fissa', 40, 25, 'B', '1');"
                                 "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, "
                                 "DESCRIZIONE1, PREZZOUNITARIO, PERCENTUALE, GRUPPOPRESTAZIONE, "
                                 "ORD) VALUES ('P1', 'LB1', 'Libera', 40, 25, 'B', '1');"));
    TProfessForm& f = apri();
    f.resize(1366, 768);
    f.show();
    ASSERT_TRUE(f.VaiAPrestazioni());
    professionals::TFrameProfessPrestazEdit* e = f.FrameProfessPrestazEdit;
    // Moves by code, so the test does not depend on where the new rows fall in the grid. A missing
    // code ends this helper, not the test.
    const auto vaiA = [&](const QString& codice) {
        const QStringList codici = colonnaListino(f, "CODICEPRESTAZIONE").split(QLatin1Char('|'));
        ASSERT_TRUE(codici.contains(codice));
        f.TablePrestaz->VaiARiga(static_cast<int>(codici.indexOf(codice)));
    };
    // isHidden() tells whether the button itself was hidden, which does not depend on its parents
    // being on the screen.
    const auto mostrato = [&] { return !e->ButtonCostoNetto->isHidden(); };
    // Runs the event loop until the timer stops, which is when the net cost is worked out; reading
    // it earlier would catch the pause.
    const auto dopoLaPausa = [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !e->TimerPercentuale->isActive(); }));
    };

    vaiA("FX1");
    EXPECT_FALSE(mostrato());
    dopoLaPausa();
    EXPECT_TRUE(mostrato());
    EXPECT_FALSE(e->EditCostoNetto->isHidden());
    // 40 less 25 per cent is 30.
    EXPECT_EQ(e->EditCostoNetto->text(), "30");
    // The next row has the same price: the net cost of the previous one is not left shown.
    vaiA("LB1");
    EXPECT_FALSE(mostrato());
    // The text is emptied as well as hidden, so an old amount cannot reappear with the field.
    EXPECT_TRUE(e->EditCostoNetto->text().isEmpty());
    dopoLaPausa();
    // LB1 has no fixed net amount, so the pause ends with nothing to show.
    EXPECT_FALSE(mostrato());
    vaiA("FX1");
    dopoLaPausa();
    EXPECT_TRUE(mostrato());
    // Typing the price or the score hides it at once; the pause shows the new net cost.
    e->EditPrezzoUnitario->setFocus();
    // Selected first, so that "80" replaces the price instead of being added to it.
    e->EditPrezzoUnitario->selectAll();
    QTest::keyClicks(e->EditPrezzoUnitario, "80");
    EXPECT_FALSE(mostrato());
    dopoLaPausa();
    EXPECT_TRUE(mostrato());
    // 80 less 25 per cent is 60, so the amount was worked out again from the price just typed.
    EXPECT_EQ(e->EditCostoNetto->text(), "60");
    e->EditPunteggio->setFocus();
    QTest::keyClicks(e->EditPunteggio, "5");
    EXPECT_FALSE(mostrato());
    dopoLaPausa();
    EXPECT_TRUE(mostrato());
}

// ---------------------------------------------------------------------------------------------
// The print

TEST_F(Professionisti, StampaLettaDalPdfConLeRigheNumerateInOrdineDiCodice)
{
    // A price above a thousand, so that the thousands dot can be looked for in the printed text.
    db::runScript(*archivio, QStringLiteral("UPDATE PRESTAZ SET PREZZOUNITARIO = 1200 WHERE "
                                            "CODICEPROFESSIONISTA = 'P1' AND "
                                            "CODICEPRESTAZIONE = 'A1';"));
    TProfessForm& f = apri();
    QTemporaryDir cartella;
    const QString pdf = cartella.filePath("professionista.pdf");
    QStringList tabelle;
    QString inviata;
    // Takes the place of sending the request. It runs inside Stampa(), while the work tables
    // exist, turns the output to a temporary folder and carries out the print itself; its true
    // tells Stampa() that the print succeeded.
    f.InviaRichiesta = [&](const QString& testo, QString&) {
        inviata = testo;
        core::TRichiestaStampa r;
        QString errore;
        EXPECT_TRUE(core::LeggiRichiestaStampa(testo, r, errore)) << errore.toStdString();
        // The names are kept so that the tables can be looked for once the print is over.
        tabelle << *r.TabellaTestate << *r.TabellaRighe;
        // The report project is copied out of the program's resources under the name the request
        // gave, and the request is pointed at the copy.
        const QString progetto = cartella.filePath(QFileInfo(r.NomeReport).fileName());
        EXPECT_TRUE(QFile::copy(":/report/PROFESS1.LST", progetto));
        r.NomeReport = progetto;
        r.GeneraPDFStorico = true;
        r.FilePDFStorico = pdf;
        // The print opens a preview and waits on it, so the step that closes it is queued before
        // the print starts.
        test::PilotaDialoghi anteprima;
        anteprima.accodaPasso(QStringLiteral("AnteprimaWumo"),
                              [](QWidget& w) { static_cast<QDialog&>(w).reject(); });
        // Testo() writes the request out again, now with the changed report and PDF paths.
        const core::RispostaWumo risposta = core::ChiamaWumoRichiesta(1, r.Testo());
        EXPECT_EQ(risposta.esito, core::EsitoWumo::Eseguita) << risposta.messaggio.toStdString();
        return true;
    };
    f.Stampa();
    // Two names prove that the request was really sent; without them the checks on the tables at
    // the end would look for nothing.
    ASSERT_EQ(tabelle.size(), 2) << avvisi().join('\n').toStdString();
    // Examines the text as the register sent it, before the paths were changed for the test.
    EXPECT_TRUE(inviata.contains("<TitoloStampa>Stampa professionista</TitoloStampa>"));
    EXPECT_TRUE(inviata.contains("<AnteprimaDiretta>1</AnteprimaDiretta>"));
    const QString testo = test::paginePdf(pdf).join('\n');
    EXPECT_TRUE(testo.contains("BIANCHI LUCA")) << testo.toStdString();
    // The row number, a gap of any width and the code. The rows are numbered in code order, A1, M5
    // and Z9, unlike the grid, which begins with Z9.
    const qsizetype a1 = testo.indexOf(QRegularExpression("1\\s+A1"));
    const qsizetype m5 = testo.indexOf(QRegularExpression("2\\s+M5"));
    const qsizetype z9 = testo.indexOf(QRegularExpression("3\\s+Z9"));
    // A missing text gives -1. As the first must be 0 or more and each later one greater than the
    // one before, this checks presence and order together.
    EXPECT_TRUE(a1 >= 0 && m5 > a1 && z9 > m5) << testo.toStdString();
    // Prices as money: thousands dots and two decimals.
    EXPECT_TRUE(testo.contains(QRegularExpression("Prima per codice\\s+1\\.200,00\\b")))
        << testo.toStdString();
    EXPECT_TRUE(testo.contains(QRegularExpression("Di mezzo\\s+30,00\\b"))) << testo.toStdString();
    // Gone after the run, whatever its outcome.
    for (const QString& t : tabelle)
        EXPECT_EQ(
            valore("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '" + t + "'"),
            "0");
    // The first work table has a generator named after it with "_C" added, which must be dropped
    // along with the table.
    EXPECT_EQ(valore("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = '" +
                     tabelle.first() + "_C'"),
              "0");
}

TEST_F(Professionisti, StampaNonRiuscitaDettaETabelleEliminate)
{
    TProfessForm& f = apri();
    QString testate;
    // Stands for a print that cannot start: false with a message. The request is read first, to
    // know that tables were prepared for it.
    f.InviaRichiesta = [&](const QString& testo, QString& messaggio) {
        core::TRichiestaStampa r;
        QString errore;
        core::LeggiRichiestaStampa(testo, r, errore);
        testate = *r.TabellaTestate;
        messaggio = QStringLiteral("Attenzione: libreria di stampa Wumo non trovata: stampa non "
                                   "eseguita");
        return false;
    };
    f.FrameProfessEdit1->CheckBoxEditRep->setChecked(true);
    f.Stampa();
    // The message filled in by the failed call reaches the user as it is, with nothing added.
    EXPECT_EQ(avvisi(),
              QStringList{"Attenzione: libreria di stampa Wumo non trovata: stampa non eseguita"});
    // Looks by the prefix of operator 1's work tables, so a table left under another name with
    // that prefix is found too. STARTING WITH takes the underscores literally, where LIKE would
    // let them match other characters.
    EXPECT_EQ(valore("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH "
                     "'TMP_ST_USER1_'"),
              "0");
    // A name was received, so the count of 0 above means that tables were removed and not that
    // none was ever asked for.
    EXPECT_FALSE(testate.isEmpty());
}

} // namespace
