// The fiscal-code proposal: the split of a full name, the code's parts, the birthplace looked
// up in the municipality table, the table's load from its file, and the dialog on the
// register's edit page.

#include "clienti_di_prova.h"

#include "clients/codicefiscale/calcolo_cf.h"
#include "clients/codicefiscale/codici_catastali.h"
#include "clients/codicefiscale/proponi_cf_form.h"
#include "core/errori/errore_utente.h"
#include "core/lookup/ricerca_qor.h"
#include "core/text/codice_fiscale.h"
#include "core/ui/edit_data.h"
#include "support/pilota_dialoghi.h"
#include "support/richieste_golden.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace clients;

namespace {

// The last word is the name and everything before it the surname, so "DE LUCA ANNA MARIA" gives
// "DE LUCA ANNA" and "MARIA". A single word is all surname and leaves the name empty. A carriage
// return or a CR LF pair separates words just as a space does.
TEST(CalcoloCF, TheSplitOfAFullName)
{
    const struct
    {
        const char* nominativo;
        const char* cognome;
        const char* nome;
    } casi[] = {{"ROSSI MARIO", "ROSSI", "MARIO"},
                {"DE LUCA ANNA MARIA", "DE LUCA ANNA", "MARIA"},
                {"ROSSI", "ROSSI", ""},
                {"ROSSI\r\nMARIO", "ROSSI", "MARIO"},
                {"D´ANGELO\rLUCA", "D´ANGELO", "LUCA"}};
    for (const auto& c : casi) {
        QString cognome, nome;
        SuddividiNominativo(QString::fromUtf8(c.nominativo), cognome, nome);
        EXPECT_EQ(cognome, QString::fromUtf8(c.cognome)) << c.nominativo;
        EXPECT_EQ(nome, QString::fromUtf8(c.nome)) << c.nominativo;
    }
}

// Each text goes through both functions, since the rules differ only from four consonants up: the
// surname takes the first three, the name the first, third and fourth. GIANFRANCO has G N F R N C,
// hence GNF and GFR. With fewer, vowels fill in (MARIO: M, R, then A) and then X (FO: FOX).
// Spaces, apostrophes, accents used as apostrophes and hyphens are passed over, and lower case
// counts as upper.
TEST(CalcoloCF, TheCodesParts)
{
    const struct
    {
        const char* testo;
        const char* cognome;
        const char* nome;
    } casi[] = {{"ROSSI", "RSS", "RSS"},      {"FO", "FOX", "FOX"},
                {"GIANFRANCO", "GNF", "GFR"}, {"MARIO", "MRA", "MRA"},
                {"ANNA MARIA", "NNM", "NMR"}, {"D´ANGELO", "DNG", "DGL"},
                {"de luca", "DLC", "DLC"},    {"O'NEILL-SMITH", "NLL", "NLS"}};
    for (const auto& c : casi) {
        EXPECT_EQ(ParteCognomeCF(QString::fromUtf8(c.testo)), c.cognome) << c.testo;
        EXPECT_EQ(ParteNomeCF(QString::fromUtf8(c.testo)), c.nome) << c.testo;
    }
}

TEST(CalcoloCF, TheWholeCode)
{
    // ROSSI MARIO of the demo company, and the day of a woman.
    EXPECT_EQ(CalcolaCF("ROSSI", "MARIO", "M", QDate(1985, 12, 10), "H501"), "RSSMRA85T10H501O");
    // A woman's day is raised by 40, so the 5th becomes 45, while the same birth date for "M"
    // keeps 05 at offset 9. Only the first 15 characters are compared here; the sixteenth, the
    // check letter, is left to ControllaCodiceFiscale below.
    const QString donna = CalcolaCF("BIANCHI", "ANNA", "F", QDate(1990, 3, 5), "F205");
    EXPECT_EQ(donna.left(15), "BNCNNA90C45F205");
    EXPECT_EQ(CalcolaCF("BIANCHI", "ANNA", "M", QDate(1990, 3, 5), "F205").mid(9, 2), "05");
    QString messaggio;
    EXPECT_TRUE(core::ControllaCodiceFiscale(donna, true, messaggio)) << messaggio.toStdString();
    // Surname, name, year, month and day fill the first 11 characters: FOX, GFR, 01 for 2001, A
    // for January, 31. The year keeps its leading zero.
    EXPECT_EQ(CalcolaCF("FO", "GIANFRANCO", "M", QDate(2001, 1, 31), "F839").left(11),
              "FOXGFR01A31");
}

// Each month has its letter, in the order of the months; the code stays one the check accepts.
TEST(CalcoloCF, TheMonthLetterOfEveryMonth)
{
    // The letters are not consecutive: after E come H, L, M, P, R, S and T, so the letter can't be
    // computed from the month number. The table is indexed by month minus one; June, month 6,
    // reads H.
    const char lettere[] = {'A', 'B', 'C', 'D', 'E', 'H', 'L', 'M', 'P', 'R', 'S', 'T'};
    for (int mese = 1; mese <= 12; ++mese) {
        const QString codice = CalcolaCF("ROSSI", "MARIO", "M", QDate(1985, mese, 10), "H501");
        // Offset 6 skips the three surname and three name letters; the five characters from there
        // are the two year digits, the month letter and the day.
        EXPECT_EQ(codice.mid(6, 5), "85" + QString(QChar::fromLatin1(lettere[mese - 1])) + "10")
            << "mese " << mese;
        QString messaggio;
        EXPECT_TRUE(core::ControllaCodiceFiscale(codice, true, messaggio))
            << codice.toStdString() << ": " << messaggio.toStdString();
    }
}

TEST(CodiciCatastali, TheMunicipalityFileInItsForms)
{
    // Windows code page and every kind of line end give the same rows; the header is skipped,
    // a blank line is a row of empty fields, a line end after the last line adds none.
    const QByteArray righe[] = {
        "COD;PROV;COMUNE\r\nD704;FC;FORL\xCC\r\n\r\nA345;AQ;L'AQUILA\r\n",
        "COD;PROV;COMUNE\nD704;FC;FORL\xC3\x8C\n\nA345;AQ;L'AQUILA",
        "COD;PROV;COMUNE\rD704;FC;FORL\xCC\r\rA345;AQ;L'AQUILA\r",
    };
    // The accented capital is one byte, CC, in the first and third texts and the UTF-8 pair C3 8C
    // in the second, so the reader has to tell the two encodings apart to give the same name.
    for (const QByteArray& testo : righe) {
        const QVector<TRigaComune> c = LeggiFileComuni(testo);
        // Three rows are D704, the blank line and A345. The count would be higher if CR LF were
        // taken as two line ends, and lower if the doubled CR of the third text were taken as one.
        ASSERT_EQ(c.size(), 3) << testo.toStdString();
        EXPECT_EQ(c[0].CodiceCatastale, "D704");
        EXPECT_EQ(c[0].Provincia, "FC");
        EXPECT_EQ(c[0].Comune, "FORLÌ");
        EXPECT_TRUE(c[1].CodiceCatastale.isEmpty() && c[1].Comune.isEmpty());
        EXPECT_EQ(c[2].Comune, "L'AQUILA");
    }
    EXPECT_TRUE(LeggiFileComuni("COD;PROV;COMUNE\r\n").isEmpty());
}

// Keeps one call open for the whole test, because the table object works on that call's context.
// The call is declared last, so it is destroyed before its parent object and the register it was
// opened on.
class CodiciCatastaliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        chiamata = core::TChiamata::Avvia(1, &padre);
        // A fatal failure in SetUp keeps the test body from running, so Tabella can dereference
        // the call without checking it.
        ASSERT_TRUE(chiamata);
    }
    TCodiciCatastali Tabella() { return TCodiciCatastali(*chiamata->Contesto()); }
    // Writes the bytes as given, with no text mode that could alter the line ends under test. Each
    // call overwrites the same comuni.txt, so a path returned earlier then leads to the new
    // content. The local QFile closes on return, so the data is on disk before the caller loads
    // it.
    QString File(const QByteArray& testo)
    {
        const QString f = r.ditta.base.path("comuni.txt");
        QFile file(f);
        file.open(QIODevice::WriteOnly);
        file.write(testo);
        return f;
    }

    test::RegistroClienti r;
    QObject padre;
    std::unique_ptr<core::TChiamata> chiamata;
};

// A place counts as clear when name and province lead to one code. SAN MARCO in BB has one row and
// gives X002; in AA it has two, X001 and X003, and is refused. ROMA in MI matches nothing, and a
// name containing quotes is looked up as plain text, which no row has. These failures share one
// message.
TEST_F(CodiciCatastaliTest, TheBirthplaceIsFoundOnlyWhenItIsClear)
{
    r.esegui("INSERT INTO CFCODICICATASTALI VALUES ('SAN MARCO', 'AA', 'X001');"
             "INSERT INTO CFCODICICATASTALI VALUES ('SAN MARCO', 'BB', 'X002');"
             "INSERT INTO CFCODICICATASTALI VALUES ('SAN MARCO', 'AA', 'X003');");
    TCodiciCatastali t = Tabella();
    EXPECT_EQ(t.CodiceCatastale("roma", "rm"), "H501");
    EXPECT_EQ(t.CodiceCatastale("SAN MARCO", "BB"), "X002");
    for (const auto& [luogo, provincia] : {std::pair{"SAN MARCO", "AA"}, std::pair{"ROMA", "MI"},
                                           std::pair{"ROMA' OR '1'='1", "RM"}})
        EXPECT_THROW(
            {
                try {
                    t.CodiceCatastale(luogo, provincia);
                } catch (const core::ErroreUtente& e) {
                    EXPECT_EQ(e.messaggio(), "Non è stato possibile identificare chiaramente il "
                                             "luogo di nascita");
                    // Rethrown so that the enclosing EXPECT_THROW still sees the exception; the
                    // inner catch is there only to compare the message.
                    throw;
                }
            },
            core::ErroreUtente);
}

TEST_F(CodiciCatastaliTest, ALoadThatFailsKeepsTheOldTableWhole)
{
    TCodiciCatastali t = Tabella();
    // The fourth line's code is longer than the column: nothing of the file stays.
    EXPECT_THROW(t.AggiornaCodiciCatastaliDaFile(File("COD;PROV;COMUNE\r\nA001;AA;UNO\r\n"
                                                      "A002;AA;DUE\r\nTROPPOLUNGO;AA;TRE\r\n")),
                 core::ErroreUtente);
    // The four rows are those the archive started with. A001 and A002 come before the line that
    // fails, so a load that kept its good lines, or had already emptied the table, would change
    // this count.
    EXPECT_EQ(r.valore("SELECT COUNT(*) FROM CFCODICICATASTALI"), "4");
    EXPECT_EQ(r.valore("SELECT CODICECATASTALE FROM CFCODICICATASTALI WHERE COMUNE='ROMA'"),
              "H501");

    // A good file replaces the rows; a repeated line leaves one row, an apostrophe is stored
    // as the acute accent.
    EXPECT_EQ(t.AggiornaCodiciCatastaliDaFile(
                  File("COD;PROV;COMUNE\r\nA345;AQ;L'AQUILA\r\nA345;AQ;L'AQUILA\r\nH501;RM;ROMA")),
              2);
    // The search must convert the apostrophe as the load does: the name is typed here with a plain
    // one, yet it finds the row stored with the acute accent.
    EXPECT_EQ(t.CodiceCatastale("L'AQUILA", "AQ"), "A345");
    EXPECT_EQ(r.valore("SELECT COUNT(*) FROM CFCODICICATASTALI WHERE COMUNE='L´AQUILA'"), "1");

    // The header alone empties the table, which then says so.
    EXPECT_EQ(t.AggiornaCodiciCatastaliDaFile(File("COD;PROV;COMUNE\r\n")), 0);
    EXPECT_THROW(t.VerificaCodiciCatastali(), core::ErroreUtente);
    EXPECT_THROW(t.AggiornaCodiciCatastaliDaFile(r.ditta.base.path("manca.txt")),
                 core::ErroreUtente);
}

TEST_F(CodiciCatastaliTest, AMissingTableIsMadeByTheLoad)
{
    // Dropped once the call is open: opening the archive gives it back its missing tables.
    chiamata.reset();
    chiamata = core::TChiamata::Avvia(1, &padre);
    r.esegui("DROP TABLE CFCODICICATASTALI");
    TCodiciCatastali t = Tabella();
    try {
        t.VerificaCodiciCatastali();
        // Reached only if the check returns without throwing. It records the failure but does not
        // stop the test, so the load below still runs.
        ADD_FAILURE() << "a missing table passed";
    } catch (const core::ErroreUtente& e) {
        EXPECT_EQ(e.messaggio(), "Tabella dei codici catastali mancante:\rè necessario "
                                 "acquisire il file dei codici catastali");
    }
    // The first line is skipped whatever it contains, here just "X", so one row is loaded and
    // counted. The load creates the table itself, with no need to reopen the archive.
    EXPECT_EQ(t.AggiornaCodiciCatastaliDaFile(File("X\nH501;RM;ROMA\n")), 1);
    EXPECT_NO_THROW(t.VerificaCodiciCatastali());
}

TEST(RichiesteClienti, TheLookupRequestsOfThePage)
{
    const struct
    {
        const char* file;
        QString testo;
    } casi[] = {
        {"persona_cliente.xml", RichiestaPersonaCliente(511, "M'01").Testo()},
        {"persona_cliente_vuota.xml", RichiestaPersonaCliente(511, "").Testo()},
        {"asl_cliente.xml", RichiestaAslCliente(511, "120201").Testo()},
        {"cliente_collegato.xml", RichiestaClienteCollegato(511, "0000003").Testo()},
        {"cliente_collegato_vuoto.xml", RichiestaClienteCollegato(511, "").Testo()},
        {"luogo_nascita.xml", RichiestaLuogoNascita(511, "L'AQUILA", "AQ").Testo()},
        {"luogo_nascita_senza_provincia.xml", RichiestaLuogoNascita(511, "ROMA", "").Testo()},
    };
    // The whole request text is compared with its stored file, so a change of spacing or order
    // fails too. An empty code or province has a file of its own, and the values with an
    // apostrophe fix how it is written in the request.
    for (const auto& c : casi)
        EXPECT_EQ(c.testo, test::richiestaAttesa(QString::fromLatin1(c.file))) << c.file;
}

// The lookups hand the library the page's request and take its answer: the birthplace both
// fields, a code its field; nothing chosen changes nothing.
TEST(Ricerche, TheAnswersOfTheLookupLibrary)
{
    test::RegistroClienti r;
    QStringList richieste;
    // One answer for each click, taken in order: a place and province parted by a semicolon, an
    // empty answer for nothing chosen, then a code. Another lookup in this test needs another
    // entry, since takeFirst must not be called on an empty list.
    QStringList risposte{"MILANO;MI", "", "M02"};
    // The replacement holds references to the two local lists, so the previous function, kept in
    // prima, is put back before the test ends.
    auto prima = core::InstallaChiamataRicerca(
        [&](int, quintptr, const QString& richiesta, core::TAvvisiKolfen) {
            richieste << richiesta;
            return risposte.takeFirst();
        });
    TClientiForm& f = r.apri();
    ASSERT_TRUE(f.SettaPerEditazione("0000001"));
    auto* e = f.FrameClientiPagina1Edit2_1;
    TProponiCFForm d(nullptr, f.DataModuleKestrumF());
    d.EditLuogoNascita->setText("L'AQUILA");
    d.EditProvincia->setText("AQ");
    d.ButtonLuogoNascita->click();
    EXPECT_EQ(richieste.value(0), test::richiestaAttesa("luogo_nascita.xml"));
    EXPECT_EQ(d.EditLuogoNascita->text(), "MILANO");
    EXPECT_EQ(d.EditProvincia->text(), "MI");
    e->EditInviatoDa->setText("M01");
    e->ButtonInviatoDa->click();
    EXPECT_EQ(e->EditInviatoDa->text(), "M01");
    e->ButtonInviatoDa->click();
    EXPECT_EQ(e->EditInviatoDa->text(), "M02");
    // The lookup with the empty answer was asked as well: the field kept M01 because of the
    // answer, not because the click did nothing.
    EXPECT_EQ(richieste.size(), 3);
    core::InstallaChiamataRicerca(prima);
    f.FrameClientiPagina1Edit2_1ButtonAnnullaClick();
}

// The proposal on the edit page of the standard layout: the surname and name it does not
// show feed the dialog, and its answer comes back into the fields.
TEST(ProponiCF, FromTheEditPage)
{
    test::RegistroClienti r;
    // With no code on record, the one the dialog shows when it opens must have been computed from
    // the client's other data.
    r.esegui("UPDATE CLIENTI SET CF=NULL WHERE CODICE='0000001'");
    TClientiForm& f = r.apri();
    ASSERT_TRUE(f.SettaPerEditazione("0000001"));
    auto* e = f.FrameClientiPagina1Edit2_1;
    EXPECT_TRUE(test::GuidaDialogo<TProponiCFForm>([&] { e->ButtonProponiCF->click(); },
                                                   [](TProponiCFForm& d) {
                                                       EXPECT_EQ(d.EditCognome->text(), "ROSSI");
                                                       EXPECT_EQ(d.EditNome->text(), "MARIO");
                                                       EXPECT_EQ(d.EditCF->text(),
                                                                 "RSSMRA85T10H501O");
                                                       // Moving the birth year from 1985 to 1986 changes
                                                       // the two year digits and also the final check
                                                       // letter, from O to P. ButtonCF computes the code
                                                       // again before Ok hands it to the page.
                                                       d.EditDataNascita->setText("10/12/1986");
                                                       d.ButtonCF->click();
                                                       d.ButtonOk->click();
                                                   }));
    EXPECT_EQ(e->EditCf->text(), "RSSMRA86T10H501P");
    EXPECT_EQ(e->EditDataNascita->text(), "10/12/1986");
    // The dialog only fills the page's fields; the row in CLIENTI is read after this save.
    ASSERT_TRUE(test::Riuscita(f.Memorizzazione(), *r.prompts));
    EXPECT_EQ(r.valore("SELECT CF FROM CLIENTI WHERE CODICE='0000001'"), "RSSMRA86T10H501P");
}

TEST(ProponiCF, TheDialogsChecksAndItsPartialSave)
{
    test::RegistroClienti r;
    QObject padre;
    auto c = core::TChiamata::Avvia(1, &padre);
    core::TUsoDataModuleKestrumF dm(c->CellaContesto());
    TProponiCFForm d(nullptr, dm.DataModule());
    d.MemoRagSoc->setPlainText("ROSSI MARIO");
    d.ButtonProponiCognomeNome->click();
    EXPECT_EQ(d.EditCognome->text(), "ROSSI");
    EXPECT_EQ(d.EditNome->text(), "MARIO");
    // The steps build on each other: each fills in what the previous warning asked for and leaves
    // the next check to fail, so their order must follow that of the dialog's checks. 30/02/1985
    // is present but is no calendar date; Milano with RM is complete but matches no municipality.
    const struct
    {
        std::function<void()> prepara;
        QString avviso;
    } passi[] = {
        {[] {}, "Attenzione: Manca il sesso"},
        {[&] { d.ComboSesso->setCurrentText("F"); }, "Attenzione: Manca la data nascita"},
        {[&] { d.EditDataNascita->setText("30/02/1985"); },
         "Attenzione: Data di nascita non valida"},
        {[&] { d.EditDataNascita->setText("05/03/1985"); },
         "Attenzione: Manca il luogo di nascita"},
        {[&] { d.EditLuogoNascita->setText("Milano"); },
         "Attenzione: Manca la provincia di nascita"},
        {[&] { d.EditProvincia->setText("RM"); },
         "Non è stato possibile identificare chiaramente il luogo di nascita"},
    };
    for (const auto& p : passi) {
        // Emptied before each click, so the comparison shows that the click gave exactly one
        // warning and stopped at the first problem.
        r.prompts->clear();
        p.prepara();
        d.ButtonCF->click();
        EXPECT_EQ(r.avvisi(), QStringList{p.avviso});
    }
    d.EditProvincia->setText("mi");
    r.prompts->clear();
    d.ButtonOk->click(); // no code yet
    EXPECT_EQ(r.avvisi(), QStringList{"Attenzione: manca il codice fiscale"});
    EXPECT_EQ(d.result(), 0);
    d.ButtonCF->click();
    // The 5th of March 1985 for a woman gives 85, C and 45, and Milano in "mi" gives F205,
    // whatever the case typed. The check letter is left out of the comparison.
    EXPECT_EQ(d.EditCF->text().left(15), "RSSMRA85C45F205");
    // "Salva parziale" takes the fields as they are, an empty code too.
    d.EditCF->clear();
    d.ButtonSalvaParziale->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

} // namespace
