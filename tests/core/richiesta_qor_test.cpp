/*
 * Checks the text of the search requests sent to a library and the use made of its answer.
 * Builders such as RichiestaClienti return a TRichiestaQor, whose Testo is compared with a golden
 * file or parsed again with Qt's XML reader. ApplicaRispostaQor covers the way back, spreading the
 * answer over the caller's strings. No search is run here.
 */
#include "core/richiesta_qor.h"
#include "richieste_golden.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct CasoGolden
{
    const char* file;
    // Kept as a function, so each request is built only when the loop reaches its case.
    std::function<TRichiestaQor()> richiesta;
};

TEST(RichiestaQor, RequestsMatchTheirGoldenFiles)
{
    const TCodiciRicerca clienti{511, 3, 4};
    const CasoGolden casi[] = {
        {"cliente_con_codice.xml", [&] { return RichiestaClienti(clienti, "00123"); }},
        {"cliente_senza_codice.xml", [&] { return RichiestaClienti(clienti, ""); }},
        {"professionista_modulo.xml", [] { return RichiestaProfessionistiModulo(522, "01"); }},
        {"prestazioni_professionista_12.xml",
         [] { return RichiestaPrestazioni({522, 14, 15}, "12", ""); }},
        {"prestazioni_senza_professionista.xml",
         [] { return RichiestaPrestazioni({522, 14, 15}, "", ""); }},
        {"prestazioni_decodifica_gruppo.xml",
         [] { return RichiestaPrestazioni({511, 30, 31}, "01", "OTT", true, true); }},
        {"professionisti_medicina_lavoro.xml",
         [] { return RichiestaProfessionisti({511, 40, 41}, "", true); }},
        {"comuni_roma.xml", [] { return RichiestaComuni({511, 50, 51}, "Roma", "RM"); }},
        {"pagamenti_modulo.xml", [] { return RichiestaPagamenti({522, 18, 19}, "RD30"); }},
    };
    for (const CasoGolden& c : casi)
        EXPECT_EQ(c.richiesta().Testo(), test::richiestaAttesa(c.file)) << c.file;
}

// Values come from edit fields and codes: whatever they hold, the library must read back
// exactly what was sent.
TEST(RichiestaQor, ValuesWithMarkupStayWellFormedAndReadBack)
{
    TRichiestaQor r = RichiestaClienti({511, 1, 2}, "A<B>&C\"D´E");
    // Needs a request with at least two search fields, as RichiestaClienti builds it.
    r.CampiRic[1].Etichetta = "&2. <Rag.> & Soc.";
    // Two values become one list, each between acute accents and parted by a comma: ´STD
    // MOLTI´,´STD UNO´.
    r.Filtro = TFiltroRicerca::Uguale("TIPO", {"STD MOLTI", "STD UNO"});
    const QString testo = r.Testo();
    EXPECT_FALSE(testo.contains('\n'));
    EXPECT_FALSE(testo.startsWith("<?xml"));

    QXmlStreamReader x(testo);
    QStringList letti;
    // readElementText also consumes the closing tag, so the loop goes on after the element. The
    // texts gather in document order: the two labels, the filter, then the value.
    while (!x.atEnd()) {
        if (x.readNext() == QXmlStreamReader::StartElement &&
            (x.name() == u"ValoreCampo" || x.name() == u"Etichetta" || x.name() == u"Query"))
            letti << x.readElementText();
    }
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    EXPECT_EQ(letti, (QStringList{"Codice", "&2. <Rag.> & Soc.", "´STD MOLTI´,´STD UNO´",
                                  "A<B>&C\"D´E"}));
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
    // With two fields, "Roma" alone empties the second one, while an empty answer leaves both as
    // they were. With one field, secondo is not passed and must keep "VV".
    const Caso casi[] = {
        {"Roma;RM", 2, true, "Roma", "RM"},
        {"", 2, false, "vecchio", "VV"},
        {"Roma", 2, true, "Roma", ""},
        {"", 1, false, "vecchio", "VV"},
        {"00123", 1, true, "00123", "VV"},
        {"A;B", 1, true, "A;B", "VV"}, // one return column: the answer is that value
    };
    for (const Caso& c : casi) {
        // Set again for each case, so that no answer is seen through the one before.
        QString primo = "vecchio", secondo = "VV";
        const QList<QString*> campi =
            c.campi == 2 ? QList<QString*>{&primo, &secondo} : QList<QString*>{&primo};
        EXPECT_EQ(ApplicaRispostaQor(c.risposta, campi), c.applicata) << c.risposta;
        EXPECT_EQ(primo, c.primo) << c.risposta;
        EXPECT_EQ(secondo, c.secondo) << c.risposta;
    }
}

} // namespace
