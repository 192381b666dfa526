// The engine over local tables on small Paradox tables: definitions with joins, totals and
// year extraction; side-by-side segments merged in the three modes; the work areas of two
// windows on one temporary folder.

#include "query/locale/motore_locale.h"

#include "platform/ui/scripted_prompts.h"
#include "support/tabelle_locali_prova.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace query;

namespace {

TRigaDefinizione R(int mostra, const QString& nome, const QString& condizione = {})
{
    return {0, nome, mostra, condizione};
}

TDefinizione Numerata(TDefinizione d)
{
    for (int i = 0; i < d.size(); ++i)
        d[i].Numero = i + 1;
    return d;
}

QStringList Righe(const localsql::Answer& a)
{
    QStringList r;
    for (const auto& rec : a.rows) {
        QStringList c;
        for (const QVariant& v : rec)
            c << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2)
                                                  : v.toString());
        r << c.join(QLatin1Char('|'));
    }
    r.sort();
    return r;
}

QStringList Colonne(const localsql::Answer& a)
{
    QStringList c;
    for (const auto& col : a.columns)
        c << col.name;
    return c;
}

class MotoreLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dati.isValid() && temp.isValid());
        test::CreaClientiLocali(dati.path());
        test::CreaFattureLocali(dati.path());
        // A copy of the clients below the data folder and below the temporary folder.
        test::CreaClientiLocali(dati.filePath("ARCHIVI"), "ANAGRAFE");
        test::CreaClientiLocali(temp.filePath("ARCHIVI"), "ANAGRAFE");
    }
    std::unique_ptr<TFunzQuerForm> Motore(const QString& tabella = "FATTURE.DB")
    {
        return std::make_unique<TFunzQuerForm>(dati.path(), tabella, dati.path(), area,
                                               temp.path());
    }
    QTemporaryDir dati, temp;
    TAreaLavoroLocale area{temp.path()};
    ui::ScopedPrompts prompts;
};

struct Caso
{
    const char* nome;
    TDefinizione definizione;
    QStringList righe;
};

TEST_F(MotoreLocale, DefinitionsRunOverParadoxTables)
{
    const Caso casi[] = {
        {"a linked table joined on its pair, a typed condition",
         {R(1, "Numero", "(Numero > 3)"), R(9, "CLIENTI.DB = A"), R(8, "A.Codice", "Cliente"),
          R(1, "A.Nome")},
         {"4|Società Àlfa", "5|Beta srl", "6|"}},
        {"a total groups by the shown field",
         {R(1, "Cliente"), R(0, "Importo", "(CALC (SUM(Importo)) AS TOTALE)")},
         {"00123|310.50", "00200|55.25", "00999|1.00"}},
        {"the year extracted, and compared in a condition",
         {R(1, "Numero"), R(0, "Data", TestoEstrazione(true, "Data", "ANNO")),
          R(0, "Importo", "(2023 = EXTRACT(YEAR FROM Data))")},
         {"4|2023", "5|2023"}},
        {"a date typed day first",
         {R(1, "Numero"), R(0, "Data", "(Data >= '01/02/2024')")},
         {"2", "3", "6"}},
        {"a linked table of a subfolder of the data folder",
         {R(1, "Numero", "(Numero = 1)"), R(9, "ANAGRAFE.DB = A", "ARCHIVI\\"),
          R(8, "A.Codice", "Cliente"), R(1, "A.Citta")},
         {"1|Città"}},
        {"a linked table below the temporary folder",
         {R(1, "Numero", "(Numero = 3)"), R(9, "ANAGRAFE.DB = A", "##ARCHIVI\\"),
          R(8, "A.Codice", "Cliente"), R(1, "A.Citta")},
         {"3|Forlì"}},
        {"a text searched whatever its accents' case",
         {R(1, "Numero"), R(9, "CLIENTI.DB = A"), R(8, "A.Codice", "Cliente"),
          R(0, "A.Nome", "SOCIETÀ")},
         {"1", "2", "4"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        auto m = Motore();
        ASSERT_TRUE(m->EseguiInterrogazione(Numerata(c.definizione), false))
            << prompts->texts().join('\n').toStdString();
        EXPECT_EQ(Righe(m->Risposta()), c.righe);
    }
    EXPECT_TRUE(prompts->texts().isEmpty());
}

TEST_F(MotoreLocale, AFailingDefinitionIsToldAndTheCopyShowsTheStatement)
{
    auto m = Motore();
    EXPECT_FALSE(m->EseguiInterrogazione(Numerata({R(1, "Numero", "(Numero >>> 3)")}), false));
    EXPECT_EQ(
        prompts->texts(),
        QStringList{"Si prega di verificare la sintassi delle condizioni o dei collegamenti"});
    // The copy of the statement names the subfolder's table below the data folder as written.
    m->SoloTestoSQL = true;
    ASSERT_TRUE(
        m->EseguiInterrogazione(Numerata({R(1, "Numero"), R(9, "ANAGRAFE.DB = A", "ARCHIVI\\"),
                                          R(8, "A.Codice", "Cliente")}),
                                false));
    EXPECT_TRUE(m->MemoPerClipboard.contains("LEFT JOIN \"ARCHIVI/ANAGRAFE.DB\" A"))
        << m->MemoPerClipboard.join('\n').toStdString();
    EXPECT_FALSE(m->MemoPerClipboard.join('\n').contains(dati.path()));
}

// Two segments of totals by client: invoices 1-3 and, from the second table, invoices 4-6.
TDefinizione Affiancata(const QString& modo, const QString& secondaTabella = "FATTURE.DB",
                        bool terzo = false)
{
    TDefinizione d = {R(6, "Cliente"),
                      R(0, "Importo", "(CALC (SUM(Importo)) AS TOTALE)"),
                      R(0, "Numero", "(Numero <= 3)"),
                      R(7, "QUERY BLOCCATA"),
                      R(9, secondaTabella),
                      R(6, "Cliente"),
                      R(0, "Importo", "(CALC (SUM(Importo)) AS TOTALE)"),
                      R(0, "Numero", "(Numero >= 4)"),
                      R(7, "QUERY BLOCCATA", modo)};
    if (terzo)
        d << R(9, "FATTURE.DB") << R(6, "Cliente")
          << R(0, "Importo", "(CALC (COUNT(Importo)) AS TOTALE)") << R(7, "QUERY BLOCCATA", modo);
    return Numerata(d);
}

TEST_F(MotoreLocale, SegmentsAreMergedByTheModeOfTheLastLockRow)
{
    struct Merge
    {
        const char* nome;
        TDefinizione definizione;
        QStringList colonne;
        QStringList righe;
    };
    const Merge casi[] = {
        {"with holes: a key of the second segment only shows, the first's columns empty",
         Affiancata("AFFIANCA CON BUCHI"),
         {"Cliente", "TOTALE", "A_TOTALE"},
         {"00123|300.50|10.00", "00200|50.25|5.00", "00999||1.00"}},
        {"without holes: only the first segment's keys",
         Affiancata("AFFIANCA SENZA BUCHI"),
         {"Cliente", "TOTALE", "A_TOTALE"},
         {"00123|300.50|10.00", "00200|50.25|5.00"}},
        {"three segments: aliases A and B",
         Affiancata("AFFIANCA SENZA BUCHI", "FATTURE.DB", true),
         {"Cliente", "TOTALE", "A_TOTALE", "B_TOTALE"},
         {"00123|300.50|10.00|3", "00200|50.25|5.00|2"}},
        {"appended",
         Affiancata("APPENDI"),
         {"Cliente", "TOTALE"},
         {"00123|10.00", "00123|300.50", "00200|5.00", "00200|50.25", "00999|1.00"}},
    };
    for (const Merge& c : casi) {
        SCOPED_TRACE(c.nome);
        // A segment answer left by an earlier run is not taken for one of this run.
        localsql::writeTable(localsql::readTable(dati.path(), "CLIENTI"), area.CartellaSegmenti(),
                             "R05");
        auto m = Motore();
        ASSERT_TRUE(m->EseguiInterrogazione(c.definizione, true))
            << prompts->texts().join('\n').toStdString();
        EXPECT_EQ(Colonne(m->Risposta()), c.colonne);
        EXPECT_EQ(Righe(m->Risposta()), c.righe);
        EXPECT_FALSE(QFileInfo::exists(area.CartellaSegmenti() + "/R05.DB"));
    }
    EXPECT_TRUE(prompts->texts().isEmpty());
}

TEST_F(MotoreLocale, MergesRefuseWhatTheyCannotHold)
{
    // The second segment reads the clients: other fields, other types.
    TDefinizione d = Affiancata("APPENDI", "CLIENTI.DB");
    d[5] = R(6, "Codice");
    d[6] = R(1, "Nome");
    d[7] = R(0, "Codice", "(Codice <> '00300')");
    auto m = Motore();
    EXPECT_FALSE(m->EseguiInterrogazione(d, true));
    d.last().Condizione = "AFFIANCA CON BUCHI";
    EXPECT_FALSE(m->EseguiInterrogazione(d, true));
    EXPECT_EQ(prompts->texts(),
              (QStringList{"Attenzione: Le tabelle di Risposta non sono compatibili per essere "
                           "appese!",
                           "Attenzione: Le tabelle di Risposta non hanno gli stessi campi nello "
                           "stesso ordine: impossibile affiancarle con buchi!"}));

    // A merge without holes that repeats a key of the first segment: RTMP gets no unique index
    // on the common field, and the merge with holes still completes it.
    d = Affiancata("AFFIANCA CON BUCHI");
    d[1] = R(1, "Importo"); // one row per invoice: client 00123 twice in the first segment
    d[6] = R(1, "Importo");
    prompts->clear();
    ASSERT_TRUE(m->EseguiInterrogazione(d, true)) << prompts->texts().join('\n').toStdString();
    EXPECT_FALSE(m->CreaIndiceTabellaRisposta(area.CartellaSegmenti(), d));
    localtables::Table rtmp(area.CartellaSegmenti(), "RTMP");
    rtmp.open();
    EXPECT_EQ(rtmp.keyFieldCount(), 0);
    EXPECT_EQ(Righe(m->Risposta()), (QStringList{"00123|100.50|10.00", "00123|200.00|10.00",
                                                 "00200|50.25|5.00", "00999||1.00"}));
}

TEST_F(MotoreLocale, TwoWindowsOnOneFolderWorkApart)
{
    // `area` holds QUERY: a second window takes QUERY01, and gives it back when it closes.
    EXPECT_EQ(QFileInfo(area.Cartella()).fileName(), "QUERY");
    auto seconda = std::make_unique<TAreaLavoroLocale>(temp.path());
    EXPECT_EQ(QFileInfo(seconda->Cartella()).fileName(), "QUERY01");

    auto primo = Motore();
    TFunzQuerForm secondo(dati.path(), "FATTURE.DB", dati.path(), *seconda, temp.path());
    ASSERT_TRUE(primo->EseguiInterrogazione(Affiancata("APPENDI"), true));
    ASSERT_TRUE(secondo.EseguiInterrogazione(Affiancata("AFFIANCA SENZA BUCHI"), true));
    // Each window's merge table is its own.
    EXPECT_EQ(localsql::readTable(area.CartellaSegmenti(), "RTMP").rows.size(), 5);
    EXPECT_EQ(localsql::readTable(seconda->CartellaSegmenti(), "R02").rows.size(), 3);

    const QString cartella = seconda->Cartella();
    seconda.reset();
    EXPECT_FALSE(QFileInfo::exists(cartella));
    EXPECT_TRUE(QFileInfo::exists(area.CartellaSegmenti() + "/RTMP.DB"));
    TAreaLavoroLocale terza(temp.path());
    EXPECT_EQ(QFileInfo(terza.Cartella()).fileName(), "QUERY01");
}

} // namespace
