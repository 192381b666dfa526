// The Copia and Incolla documents as their text comes out of the typed wrappers.

#include "core/lookup/copia_incolla.h"

#include <gtest/gtest.h>

namespace core {
namespace {

// Both texts are compared character by character, so the order of the elements is checked along
// with their values.
TEST(CopiaIncolla, TheDocumentsWindowsCopyAndPasteTexts)
{
    // The key 42 goes out as the value of ID, while the operator 3 is written twice, as OP1 and
    // OP2. STAMPATO and PUNTEGGIO are fixed at 0 whatever the source document held.
    const QString copia = TestoCopiaDocumento("PREFATT", "PRERIGH", "42", 3);
    // The date and time of the copy vary; everything after them is fixed.
    const qsizetype dopo = copia.indexOf("><TabellaMaster>");
    // indexOf gives -1 when the element is missing, and mid() with that start would return the
    // whole text and hide the cause.
    ASSERT_GT(dopo, 0);
    auto letta = NewCopia();
    ASSERT_TRUE(letta.Leggi(copia));
    EXPECT_EQ(letta.Root().Data(), QDate::currentDate().toString("dd/MM/yyyy"));
    // The time cannot be foreseen, so only its length is checked.
    EXPECT_EQ(letta.Root().Ora().size(), 8);
    EXPECT_EQ(copia.mid(dopo),
              "><TabellaMaster>PREFATT</TabellaMaster>"
              "<ChiavePrimaria><CampoChiave><Nome>ID</Nome><Valore>42</Valore></CampoChiave>"
              "</ChiavePrimaria>"
              "<CampiFissiM><CampoFissoM><Nome>STAMPATO</Nome><Valore>0</Valore></CampoFissoM>"
              "<CampoFissoM><Nome>PUNTEGGIO</Nome><Valore>0</Valore></CampoFissoM>"
              "<CampoFissoM><Nome>OP1</Nome><Valore>3</Valore></CampoFissoM>"
              "<CampoFissoM><Nome>OP2</Nome><Valore>3</Valore></CampoFissoM></CampiFissiM>"
              "<TabelleDettagli><TabellaDettagli><Nome>PRERIGH</Nome><CampiCollegamento>"
              "<CampoCollegamento><TabMaster>ID</TabMaster><TabDettagli>IDFATTURA</TabDettagli>"
              "</CampoCollegamento></CampiCollegamento></TabellaDettagli></TabelleDettagli>"
              "</Copia>");

    // The number is not proposed: the pasted document is numbered afterwards.
    EXPECT_EQ(TestoIncollaDocumento("PREFATT", "IDPREFATTCOUNTER", QDate(2026, 3, 9)),
              "<Incolla><TabellaMasterI>PREFATT</TabellaMasterI>"
              "<GeneratoreI>IDPREFATTCOUNTER</GeneratoreI><CampiPersI>"
              "<CampoPersI><CampoI>DATAFATTURA</CampoI><EtichettaI>Data</EtichettaI>"
              "<RiportoI>Costante=09/03/2026</RiportoI></CampoPersI></CampiPersI>"
              "<CampiUnivoci><CampoUnivoco>NFATTURA</CampoUnivoco></CampiUnivoci></Incolla>");
}

TEST(CopiaIncolla, ElementsComeWithTheirFirstUseAndValuesAreEscaped)
{
    // The setters work on the document through light wrappers: what is set on t or campo after Add
    // shows up in doc.Testo() without being put back.
    auto doc = NewCopia();
    TXMLCopiaType& c = doc.Root();
    // Reading an element that does not exist gives an empty text and must not create it; the
    // expected text below has no Ditta.
    EXPECT_EQ(c.Ditta(), "");
    // Data is an attribute, so its quotes must be escaped. In the element text that follows, "&"
    // and "<" are escaped while ">" stays as it is.
    c.SetData("1 \"gennaio\"");
    c.SetTabellaMaster("A & B <C>");
    TXMLTabellaDettagliType t = c.TabelleDettagli().Add();
    t.SetNome("RIGHE");
    t.CampiCollegamento().Add().SetTabMaster("ID");
    TXMLCampiDettagliType r1 = t.CampiDettagli().Add();
    r1.SetRiga(1);
    TXMLCampoDettagliType campo = r1.CampoDettagli().Add();
    campo.SetNome("DESCRIZIONE");
    campo.SetValore("è < 5");
    t.CampiFissi().Add().SetNome("X");
    // Added after CampiFissi, and it stays there: elements keep the order in which they were added
    // and are not grouped by name.
    t.CampiDettagli().Add().SetRiga(2);
    // No Ditta was set: no element; reading it made none either.
    EXPECT_EQ(
        doc.Testo(),
        "<Copia data=\"1 &quot;gennaio&quot;\"><TabellaMaster>A &amp; B &lt;C></TabellaMaster>"
        "<TabelleDettagli><TabellaDettagli><Nome>RIGHE</Nome><CampiCollegamento>"
        "<CampoCollegamento><TabMaster>ID</TabMaster></CampoCollegamento>"
        "</CampiCollegamento>"
        "<CampiDettagli><Riga>1</Riga><CampoDettagli><Nome>DESCRIZIONE</Nome>"
        "<Valore>è &lt; 5</Valore></CampoDettagli></CampiDettagli>"
        "<CampiFissi><CampoFisso><Nome>X</Nome></CampoFisso></CampiFissi>"
        "<CampiDettagli><Riga>2</Riga></CampiDettagli>"
        "</TabellaDettagli></TabelleDettagli></Copia>");
    // Counting and indexing go by name and pass over the CampiFissi between the two rows. Items
    // count from 0, so Item(1) is the row with Riga 2.
    EXPECT_EQ(t.CampiDettagli().Count(), 2);
    EXPECT_EQ(t.CampiDettagli().Item(1).Riga(), 2);

    // Read back from its text, the same document.
    auto letto = NewCopia();
    ASSERT_TRUE(letto.Leggi(doc.Testo()));
    EXPECT_EQ(letto.Root().TabellaMaster(), "A & B <C>");
    EXPECT_EQ(letto.Root().Data(), "1 \"gennaio\"");
    // Well-formed XML with another root is refused just like text that is not XML.
    EXPECT_FALSE(letto.Leggi("<Incolla/>"));
    EXPECT_FALSE(letto.Leggi("non XML"));

    auto incolla = NewIncolla();
    auto univoci = incolla.Root().CampiUnivoci();
    univoci.Add("NFATTURA");
    // Inserting at 0 puts ID before NFATTURA, which was added first.
    univoci.Insert(0, "ID");
    EXPECT_EQ(univoci.Count(), 2);
    EXPECT_EQ(univoci.Item(0), "ID");
    // Clearing removes the items but leaves their container, so the text still has an empty
    // CampiUnivoci.
    univoci.Clear();
    EXPECT_EQ(incolla.Testo(), "<Incolla><CampiUnivoci/></Incolla>");
}

} // namespace
} // namespace core
