/*
 * Checks the search request in both directions: the builders' objects are written as XML and
 * compared with stored texts, and the reader turns XML back into equal objects. Writing is strict,
 * one line with everything escaped, while reading accepts looser text written by hand but refuses
 * a request that lacks a table, search fields or return fields. The remaining tests cover the
 * helpers around it: splitting the filter's values, decoding the bytes of a request, and spreading
 * the answer over the caller's fields.
 */
#include "core/lookup/richiesta_qor.h"
#include "support/richieste_golden.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <functional>

using namespace core;

namespace {

struct CasoGolden
{
    const char* file;
    // A call put off until the loop runs it, so builders with different parameters fit in one
    // table.
    std::function<TRichiestaQor()> richiesta;
};

TEST(RichiestaQor, RequestsMatchTheirGoldenFiles)
{
    const TCodiciRicerca clienti{511, 3, 4};
    // Several builders appear twice, with and without a code or with an optional flag set, because
    // these choices change the text that is written.
    const CasoGolden casi[] = {
        {"cliente_con_codice.xml", [&] { return RichiestaClienti(clienti, "00123"); }},
        {"cliente_senza_codice.xml", [&] { return RichiestaClienti(clienti, ""); }},
        {"professionista_modulo.xml", [] { return RichiestaProfessionistiModulo(522, "01"); }},
        {"prestazioni_professionista_12.xml",
         [] {
             return RichiestaPrestazioni({522, 14, 15}, "12", "");
         }},
        {"prestazioni_senza_professionista.xml",
         [] {
             return RichiestaPrestazioni({522, 14, 15}, "", "");
         }},
        {"prestazioni_decodifica_gruppo.xml",
         [] {
             return RichiestaPrestazioni({511, 30, 31}, "01", "OTT", true, true);
         }},
        {"professionisti_medicina_lavoro.xml",
         [] {
             return RichiestaProfessionisti({511, 40, 41}, "", true);
         }},
        {"comuni_roma.xml",
         [] {
             return RichiestaComuni({511, 50, 51}, "Roma", "RM");
         }},
        {"pagamenti_modulo.xml",
         [] {
             return RichiestaPagamenti({522, 18, 19}, "RD30");
         }},
        {"persone.xml",
         [] {
             return RichiestaPersone({511, 60, 61}, "0042");
         }},
        {"asl.xml",
         [] {
             return RichiestaAsl({511, 62, 63}, "");
         }},
        {"professionisti_agenda.xml",
         [] {
             return RichiestaProfessionistiAgenda({511, 64, 65}, "A1");
         }},
        {"prestazioni_standard.xml",
         [] {
             return RichiestaPrestazioniStandard({511, 66, 67}, "VIS");
         }},
        {"prestazioni_standard_prezzi.xml",
         [] {
             return RichiestaPrestazioniStandard({511, 68, 69}, "", true);
         }},
        {"prefatture.xml",
         [] {
             return RichiestaPreFatture({511, 70, 71}, "");
         }},
        {"banche.xml",
         [] {
             return RichiestaBanche({511, 72, 73}, "B01");
         }},
        {"nature_giuridiche.xml",
         [] {
             return RichiestaNatureGiuridiche({511, 74, 75}, "");
         }},
    };
    for (const CasoGolden& c : casi) {
        const TRichiestaQor scritta = c.richiesta();
        // The same stored text serves as the expected output and then as the reader's input, which
        // ties both directions to one form.
        const QString golden = test::richiestaAttesa(c.file);
        EXPECT_EQ(scritta.Testo(), golden) << c.file;

        // What the library reads back is what was built, and writes the same text again.
        TRichiestaQor letta;
        QString errore;
        // Fatal, because after a failed read the comparisons below would only add noise to the
        // reported reason.
        ASSERT_TRUE(LeggiRichiestaQor(golden, letta, errore)) << c.file << errore.toStdString();
        EXPECT_EQ(letta, scritta) << c.file;
        // Equal objects are not enough: this also fails if writing depends on something the
        // comparison leaves out.
        EXPECT_EQ(letta.Testo(), golden) << c.file;
    }
}

// Values come from edit fields and codes: whatever they hold, the library must read back
// exactly what was sent.
TEST(RichiestaQor, ValuesWithMarkupStayWellFormedAndReadBack)
{
    // The value holds markup characters and also the accent that delimits filter values, which has
    // no special meaning outside the filter.
    TRichiestaQor r = RichiestaClienti({511, 1, 2}, "A<B>&C\"D´E");
    r.CampiRic[1].Etichetta = "&2. <Rag.> & Soc.";
    // The two values end up in a single Query text, each between accents and separated by a comma.
    r.Filtro = TFiltroRicerca::Uguale("TIPO", {"STD MOLTI", "STD UNO"});
    const QString testo = r.Testo();
    // The request has to be one line with no XML declaration in front.
    EXPECT_FALSE(testo.contains('\n'));
    EXPECT_FALSE(testo.startsWith("<?xml"));

    // Qt's own parser is used here rather than LeggiRichiestaQor, so a mistake shared by the
    // writer and the reader cannot cancel itself out.
    QXmlStreamReader x(testo);
    QStringList letti;
    while (!x.atEnd()) {
        // readElementText consumes the element up to its end tag, so the loop goes on with what
        // follows. The texts are collected in document order: the labels, the filter's query, then
        // the positioning value.
        if (x.readNext() == QXmlStreamReader::StartElement &&
            (x.name() == u"ValoreCampo" || x.name() == u"Etichetta" || x.name() == u"Query"))
            letti << x.readElementText();
    }
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    EXPECT_EQ(letti, (QStringList{"Codice", "&2. <Rag.> & Soc.", "´STD MOLTI´,´STD UNO´",
                                  "A<B>&C\"D´E"}));
}

// The same request as above, now read by the project's reader and compared as a whole object, so
// fields not listed in the previous test count too.
TEST(RichiestaQor, ValuesWithMarkupReadBackThroughTheReader)
{
    TRichiestaQor r = RichiestaClienti({511, 1, 2}, "A<B>&C\"D´E");
    r.CampiRic[1].Etichetta = "&2. <Rag.> & Soc.";
    r.Filtro = TFiltroRicerca::Uguale("TIPO", {"STD MOLTI", "STD UNO"});
    TRichiestaQor letta;
    QString errore;
    ASSERT_TRUE(LeggiRichiestaQor(r.Testo(), letta, errore)) << errore.toStdString();
    EXPECT_EQ(letta, r);
}

// Callers other than this system write the request by hand: the reader takes the children in
// any order, skips what it does not know, trims names (never values) and takes a bare "&" or
// "<" inside a value for itself.
TEST(RichiestaQor, TheReaderToleratesHandWrittenRequests)
{
    // Elements come in an unusual order, with unknown ones at several levels and blanks around
    // names and values, so each check below covers one liberty a caller may take.
    const QString testo = QStringLiteral(
        "<QorForm><Ignoto><X>1</X></Ignoto>"
        "<CampiRitorno><CampoRitorno> CODICE </CampoRitorno><Altro/></CampiRitorno>"
        "<PosizionaCampo><Campo><NomeCampo>RAGSOC</NomeCampo>"
        "<ValoreCampo>ROSSI & <5 FIGLI</ValoreCampo></Campo></PosizionaCampo>"
        "<CampiRic><Strano/><CampoRic><Etichetta> &1. Codice</Etichetta><Nome> CODICE</Nome>"
        "<Decodifica><CampoDec>DESCR</CampoDec><TabellaCol>T2</TabellaCol></Decodifica>"
        "</CampoRic></CampiRic>"
        "<SituazioneQorGrid> 9 </SituazioneQorGrid><NomeTabella>CLIENTI</NomeTabella>"
        "<CodiceProgetto>x</CodiceProgetto>"
        "<Filtro><CampoFiltro> TIPO </CampoFiltro><ValoreContenuto> a </ValoreContenuto>"
        "<Query>´A´,´B´</Query></Filtro></QorForm>");
    TRichiestaQor r;
    QString errore;
    ASSERT_TRUE(LeggiRichiestaQor(testo, r, errore)) << errore.toStdString();
    EXPECT_EQ(r.NomeTabella, "CLIENTI");
    EXPECT_EQ(r.ParametroArchivio, ""); // not named: no archive is assumed
    // Blanks around a number do not spoil it, while a text that is no number, like the "x" of
    // CodiceProgetto, gives 0 without failing the read.
    EXPECT_EQ(r.SituazioneQorGrid, 9);
    EXPECT_EQ(r.CodiceProgetto, 0);
    // Fatal, as the lines below index the list; the unknown element beside CampoRic must not count
    // as a field.
    ASSERT_EQ(r.CampiRic.size(), 1);
    EXPECT_EQ(r.CampiRic[0].Nome, "CODICE");
    // The label keeps its leading blank, unlike the name next to it.
    EXPECT_EQ(r.CampiRic[0].Etichetta, " &1. Codice");
    ASSERT_TRUE(r.CampiRic[0].Decodifica);
    EXPECT_EQ(r.CampiRic[0].Decodifica->TabellaCol, "T2");
    EXPECT_EQ(r.CampiRic[0].Decodifica->CampoDec, "DESCR");
    EXPECT_EQ(r.CampiRitorno, QStringList{"CODICE"});
    ASSERT_EQ(r.PosizionaCampo.size(), 1);
    // The bare "&" and "<" are kept as characters of the value, and the elements after it are
    // still read.
    EXPECT_EQ(r.PosizionaCampo[0].ValoreCampo, "ROSSI & <5 FIGLI");
    ASSERT_TRUE(r.Filtro);
    EXPECT_EQ(r.Filtro->CampoFiltro, "TIPO");
    EXPECT_EQ(r.Filtro->Valori, (QStringList{"A", "B"}));
    EXPECT_EQ(r.Filtro->ValoreContenuto, " a "); // both conditions kept
}

TEST(RichiestaQor, TheReaderRefusesWhatIsNotARequest)
{
    // Valid pieces that the cases combine, each time leaving out or spoiling one, so the refusal
    // can only come from that piece.
    const QString campi = "<CampiRic><CampoRic><Nome>C</Nome></CampoRic></CampiRic>";
    const QString ritorno = "<CampiRitorno><CampoRitorno>C</CampoRitorno></CampiRitorno>";
    const QString tabella = "<NomeTabella>T</NomeTabella>";
    const struct
    {
        QString testo;
        // The reader's own reasons are compared word for word; for the XML parser's reasons it is
        // enough that some message is given. A NomeTabella holding only a blank counts as missing.
        const char* errore; // empty: any reason of the XML reader
    } casi[] = {
        {"", ""},
        {"non xml", ""},
        {"<Altro/>", "manca QorForm"},
        {"<QorForm>" + tabella + campi + ritorno, ""}, // not closed
        {"<QorForm><NomeTabella> </NomeTabella>" + campi + ritorno + "</QorForm>",
         "manca NomeTabella"},
        {"<QorForm>" + tabella + ritorno + "</QorForm>", "mancano i campi di ricerca"},
        {"<QorForm>" + tabella + campi + "</QorForm>", "mancano i campi di ritorno"},
        {"<QorForm>" + tabella + campi + ritorno + "<Filtro><Query>´1´</Query></Filtro></QorForm>",
         "manca CampoFiltro"},
    };
    for (const auto& c : casi) {
        TRichiestaQor r;
        QString errore;
        EXPECT_FALSE(LeggiRichiestaQor(c.testo, r, errore)) << c.testo.toStdString();
        EXPECT_FALSE(errore.isEmpty()) << c.testo.toStdString();
        // Looks at the first character: an empty expected text ends there and skips the exact
        // comparison.
        if (*c.errore) {
            EXPECT_EQ(errore, c.errore) << c.testo.toStdString();
        }
    }
}

TEST(RichiestaQor, TheFilterValuesAreTheTextsBetweenAccentPairs)
{
    // Text between two pairs is ignored, but a comma inside a pair belongs to the value: "´A, B´ ,
    // ´C´" gives "A, B" and "C". One lone accent gives no value at all, whereas a text without
    // accents is taken whole, so the empty text gives one empty value.
    const struct
    {
        const char* query;
        QStringList valori;
    } casi[] = {
        {"´01´", {"01"}},  {"´01´,´02´", {"01", "02"}},
        {"´´", {""}},      {"´A, B´ , ´C´", {"A, B", "C"}},
        {"´A´,´B", {"A"}},                   // an accent left open closes nothing
        {"´A", {}},        {" 01 ", {"01"}}, // no accents: the whole text is one value
        {"", {""}},
    };
    for (const auto& c : casi)
        EXPECT_EQ(TFiltroRicerca::ValoriQuery(QString::fromUtf8(c.query)), c.valori) << c.query;
}

TEST(RichiestaQor, RequestBytesAreUtf8OrElseTheWindowsCodePage)
{
    // The literals are split after the escape because A is a hexadecimal digit and would otherwise
    // be read as part of it. C2 B4 is the accent in UTF-8.
    EXPECT_EQ(TestoRichiesta("D\xC2\xB4"
                             "ANGELO"),
              QStringLiteral("D\u00B4ANGELO"));
    // B4 alone is not valid UTF-8, so the whole text is decoded with the code page, and E8 becomes
    // "è".
    EXPECT_EQ(TestoRichiesta("D\xB4"
                             "ANGELO \xE8"),
              QStringLiteral("D\u00B4ANGELO \u00E8"));
    // 0x92 is the right quote of the Windows code page, not a control character.
    EXPECT_EQ(TestoRichiesta("D\x92"
                             "ANGELO \x80"),
              QStringLiteral("D\u2019ANGELO \u20AC"));
    // A null pointer is accepted and gives an empty text.
    EXPECT_EQ(TestoRichiesta(nullptr), QString());
}

TEST(RichiestaQor, AnswerFillsTheFieldsAndAnEmptyOneChangesNothing)
{
    struct Caso
    {
        const char* risposta;
        int campi;
        bool applicata;
        const char* primo;
        const char* secondo;
    };
    // With two fields the answer is split at the semicolon, and a part that is missing empties its
    // field: "Roma" leaves the second one blank. An empty answer returns false and keeps both old
    // values.
    const Caso casi[] = {
        {"Roma;RM", 2, true, "Roma", "RM"},
        {"", 2, false, "vecchio", "VV"},
        {"Roma", 2, true, "Roma", ""},
        {"", 1, false, "vecchio", "VV"},
        {"00123", 1, true, "00123", "VV"},
        {"A;B", 1, true, "A;B", "VV"}, // one return column: the answer is that value
    };
    for (const Caso& c : casi) {
        QString primo = "vecchio", secondo = "VV";
        // With one field, secondo is not passed at all, so its old value must survive in each of
        // those cases.
        const QList<QString*> campi =
            c.campi == 2 ? QList<QString*>{&primo, &secondo} : QList<QString*>{&primo};
        EXPECT_EQ(ApplicaRispostaQor(c.risposta, campi), c.applicata) << c.risposta;
        EXPECT_EQ(primo, c.primo) << c.risposta;
        EXPECT_EQ(secondo, c.secondo) << c.risposta;
    }
}

} // namespace
