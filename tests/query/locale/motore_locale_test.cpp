// The engine over local tables on small Paradox tables: definitions with joins, totals and
// year extraction; side-by-side segments merged in the three modes; the work areas of two
// windows on one temporary folder.

#include "query/locale/motore_locale.h"

#include "platform/ui/scripted_prompts.h"
#include "support/entro_il_limite.h"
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
    // A condition that ends the statement and writes another after it is refused whole, not
    // run as its first part.
    prompts->clear();
    EXPECT_FALSE(m->EseguiInterrogazione(
        Numerata({R(1, "Numero", "(Numero > 3)); DELETE FROM FATTURE; --")}), false));
    EXPECT_EQ(prompts->texts(), QStringList{localsql::kMessaggioPiuIstruzioni});
    // The copy of the statement names the subfolder's table below the data folder as written.
    m->SoloTestoSQL = true;
    ASSERT_TRUE(
        m->EseguiInterrogazione(Numerata({R(1, "Numero"), R(9, "ANAGRAFE.DB = A", "ARCHIVI\\"),
                                          R(8, "A.Codice", "Cliente")}),
                                false));
    EXPECT_TRUE(m->MemoPerClipboard.contains("LEFT JOIN \"ARCHIVI/ANAGRAFE.DB\"  A"))
        << m->MemoPerClipboard.join('\n').toStdString();
    EXPECT_FALSE(m->MemoPerClipboard.join('\n').contains(dati.path()));
}

// A typed condition that never ends on its own: a recursive WITH counting without end (named
// as the table, so that its name reads as one), and a join of a table with itself ten times.
const QString kSenzaFine = QStringLiteral(
    "(Numero IN (WITH RECURSIVE FATTURE(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM FATTURE) "
    "SELECT N FROM FATTURE))");
const QString kProdotto = QStringLiteral(
    "(Numero IN (SELECT COUNT(*) FROM FATTURE A, FATTURE B, FATTURE C, FATTURE D, FATTURE E, "
    "FATTURE F, FATTURE G, FATTURE H, FATTURE I, FATTURE J, FATTURE K))");

// A run its bound or the user stops: one whose stop is not heard would never return, so past
// half a minute (far above every bound the cases set) the program fails at once.
bool EseguitaEntroIlLimite(TFunzQuerForm& m, const TDefinizione& d)
{
    return test::EntroIlLimiteDi(std::chrono::seconds(30), "a run that had to be stopped",
                                 [&] { return m.EseguiInterrogazione(d, false); });
}

// Such a statement ends at the bound of work with the message, and the engine runs the next
// one; asked to stop, it stops at once with its own message.
TEST_F(MotoreLocale, AStatementThatWouldNotEndIsStoppedWithAMessage)
{
    auto m = Motore();
    // The bound of steps is what ends these: one a slow machine reaches far inside the guard's
    // half minute, as the engine's own bound of two hundred million steps may not be.
    m->SqlLocale().setTimeLimit(600'000);
    m->SqlLocale().setWorkLimit(2'000'000);
    for (const QString& condizione : {kSenzaFine, kProdotto}) {
        SCOPED_TRACE(condizione.toStdString());
        prompts->clear();
        EXPECT_FALSE(EseguitaEntroIlLimite(*m, Numerata({R(1, "Numero", condizione)})));
        EXPECT_EQ(prompts->texts(), QStringList{localsql::kMessaggioTroppoLavoro});
    }
    prompts->clear();
    ASSERT_TRUE(m->EseguiInterrogazione(Numerata({R(1, "Numero", "(Numero > 3)")}), false));
    EXPECT_EQ(m->Risposta().rows.size(), 3);

    // The user's stop comes first, however fast the steps run.
    m->SqlLocale().setWorkLimit(localsql::Database::kPassiMassimi);
    int domande = 0;
    m->ImpostaInterruzione([&domande] { return ++domande >= 2; });
    EXPECT_FALSE(EseguitaEntroIlLimite(*m, Numerata({R(1, "Numero", kSenzaFine)})));
    EXPECT_EQ(prompts->texts(), QStringList{localsql::kMessaggioInterrotta});
    EXPECT_EQ(domande, 2);
}

// Typed conditions, each within the field's 255 characters, whose work lies in a few heavy
// function calls (few steps of the engine), and ones that would never end. Each ends within
// its bound (here a second, and two million steps) saying why, leaves the local tables as they
// were, and the next definition runs as usual.
TEST_F(MotoreLocale, EveryTypedConditionEndsWithinItsBoundAndSaysWhy)
{
    struct Caso
    {
        const char* nome;
        QString condizione;
        QString messaggio;
    };
    const QString valore = localsql::kMessaggioValoreTroppoGrande;
    const QString tempo = localsql::kMessaggioTempoScaduto;
    const QString lavoro = localsql::kMessaggioTroppoLavoro;
    // N rows of a recursive WITH named as the table, each working on a value of `per`.
    const auto righe = [](const char* n, const char* per) {
        return QStringLiteral("(Numero IN (WITH RECURSIVE FATTURE(NUMERO) AS (SELECT 1 UNION ALL "
                              "SELECT NUMERO + 1 FROM FATTURE%1) SELECT NUMERO FROM FATTURE "
                              "WHERE %2 > 0))")
            .arg(QString::fromLatin1(n), QString::fromLatin1(per));
    };
    const Caso casi[] = {
        {"a printf padding a character to 900 million",
         "(length(printf('%.*c', 900000000, 'x')) < 0)", valore},
        {"a blob of 900 million random bytes", "(length(randomblob(900000000)) < 0)", valore},
        {"a blob of 300 million bytes turned into hex and grown",
         "(length(replace(hex(zeroblob(300000000)),'0','ab')) > 0)", valore},
        {"60 rows of a blob of 40 million bytes in hex",
         righe(" WHERE NUMERO < 60", "length(hex(zeroblob(40000000+NUMERO)))"), valore},
        {"1,000 such rows",
         righe(" WHERE NUMERO < 1000", "length(hex(zeroblob(40000000+NUMERO)))"), valore},
        {"rows without end of a few megabytes each, within the bound of a value",
         righe("", "length(replace(hex(zeroblob(1000000+NUMERO)),'0','ab'))"), tempo},
        {"a recursive WITH without end", kSenzaFine, lavoro},
        {"a three-way cross join of a hundred thousand rows",
         "(Numero IN (WITH RECURSIVE FATTURE(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM FATTURE "
         "WHERE N < 100000) SELECT COUNT(*) FROM FATTURE A, FATTURE B, FATTURE C))",
         lavoro},
    };
    auto m = Motore();
    m->SqlLocale().setWorkLimit(2'000'000);
    const auto tabelle = test::FileDellaCartella(dati.path());
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ASSERT_LE(c.condizione.size(), 255);
        // The time is bounded only where it is what ends the run: a slow machine takes longer
        // over the steps of the others, never reaching their bound first.
        m->SqlLocale().setTimeLimit(c.messaggio == tempo ? 1000 : 600'000);
        prompts->clear();
        EXPECT_FALSE(EseguitaEntroIlLimite(*m, Numerata({R(1, "Numero", c.condizione)})));
        EXPECT_EQ(prompts->texts(), QStringList{c.messaggio});
        EXPECT_TRUE(test::FileDellaCartella(dati.path()) == tabelle);
        prompts->clear();
        ASSERT_TRUE(m->EseguiInterrogazione(Numerata({R(1, "Numero", "(Numero > 3)")}), false))
            << prompts->texts().join('\n').toStdString();
        EXPECT_EQ(Righe(m->Risposta()), (QStringList{"4", "5", "6"}));
    }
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

// Two layouts compared field by field: a field of the same name and another type makes them
// incompatible at once; another size asks, and Cancel makes them incompatible.
TEST_F(MotoreLocale, LayoutsOfTheSameNamesAndAnotherTypeOrSizeAreIncompatible)
{
    using localtables::Field;
    using localtables::FieldType;
    const auto tabella = [this](const char* nome, Field secondo) {
        localtables::Table t(temp.path(), QString::fromLatin1(nome));
        t.create({Field{"Codice", FieldType::Alpha, 5, 0}, secondo}, 1, 1252, true);
    };
    tabella("BASE", Field{"Importo", FieldType::Number, 0, 0});
    tabella("ALTROTIPO", Field{"Importo", FieldType::Alpha, 10, 0});
    tabella("STESSO", Field{"Importo", FieldType::Number, 0, 0});
    tabella("TESTO", Field{"Importo", FieldType::Alpha, 12, 0});
    tabella("DATA", Field{"Importo", FieldType::Date, 0, 0});
    const QString t = temp.path();
    EXPECT_TRUE(TFunzQuerForm::ConfrontaTracciati(t, "BASE", t, "STESSO"));
    EXPECT_FALSE(TFunzQuerForm::ConfrontaTracciati(t, "BASE", t, "ALTROTIPO"));
    EXPECT_FALSE(TFunzQuerForm::ConfrontaTracciati(t, "BASE", t, "DATA"));
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join('|').toStdString();

    const QString domanda = "Attenzione: il campo: Importo compare con lunghezze differenti; "
                            "proseguo?";
    prompts->pushAnswer(ui::Answer::Cancel);
    EXPECT_FALSE(TFunzQuerForm::ConfrontaTracciati(t, "ALTROTIPO", t, "TESTO"));
    prompts->pushAnswer(ui::Answer::Ok);
    EXPECT_TRUE(TFunzQuerForm::ConfrontaTracciati(t, "ALTROTIPO", t, "TESTO"));
    EXPECT_EQ(prompts->texts(), QStringList(2, domanda));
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

// Movements whose amounts are 10, 5, 7 in date order, stored in another order, and two more
// (-2.5 and 7.9) for the integer parts.
void CreaMovimenti(const QString& cartella)
{
    using localtables::Field;
    using localtables::FieldType;
    localtables::Table t(cartella, "MOVIMENT");
    t.create({Field{"Numero", FieldType::Long, 0, 0}, Field{"Data", FieldType::Date, 0, 0},
              Field{"Importo", FieldType::Number, 0, 0}},
             1, 1252, true);
    t.appendAll({{1, QDate(2024, 3, 1), 7.0},
                 {2, QDate(2024, 1, 1), 10.0},
                 {3, QDate(2024, 2, 1), 5.0},
                 {4, QDate(2024, 4, 1), -2.5},
                 {5, QDate(2024, 5, 1), 7.9}});
}

QStringList Colonna(const localsql::Answer& a, const QString& nome)
{
    QStringList c;
    const int i = a.columnIndex(nome);
    for (const auto& r : a.rows)
        c << (i < 0 || r.value(i).isNull() ? QString() : QString::number(r.value(i).toDouble()));
    return c;
}

TEST_F(MotoreLocale, ProceduralFunctionsFillTheirWorkTablesAndTheAnswerShowsThem)
{
    CreaMovimenti(dati.path());
    struct Procedurale
    {
        const char* nome;
        TDefinizione definizione;
        QString colonna;
        QStringList valori;
        QStringList messaggi;
        QString tabella;
    };
    const Procedurale casi[] = {
        {"running totals in date order",
         {R(1, "Numero", "(Numero <= 3)"), R(1, "Importo"),
          R(0, "Data", "(CALC (SOMMAPROG( Importo , Data )) AS PROGR)")},
         "PROGR",
         {"10", "15", "22"},
         {},
         "SUMPROG/SUMPROG.DB"},
        {"an order list the statement cannot take: told, totals in the answer's own order",
         {R(1, "Numero", "(Numero <= 3)"), R(1, "Importo"),
          R(0, "Data", "(CALC (SOMMAPROG(Importo,Nessuno)) AS PROGR)")},
         "PROGR",
         {"7", "17", "22"},
         {"Errore impostazioni campi ordinamento! Verificare e correggere"},
         "SUMPROG/SUMPROG.DB"},
        {"integer parts truncated toward zero",
         {R(1, "Numero", "(Numero >= 4)"), R(1, "Importo"),
          R(0, "Data", "(CALC (INTEROQOR(Importo)) AS PARTE)")},
         "PARTE",
         {"-2", "7"},
         {},
         "INTERO/INTERO.DB"},
    };
    for (const Procedurale& c : casi) {
        SCOPED_TRACE(c.nome);
        prompts->clear();
        auto m = Motore("MOVIMENT.DB");
        ASSERT_TRUE(m->EseguiInterrogazione(Numerata(c.definizione), false))
            << prompts->texts().join('\n').toStdString();
        EXPECT_EQ(prompts->texts(), c.messaggi);
        EXPECT_EQ(Colonna(m->Risposta(), c.colonna), c.valori);
        // The answer is the work table in the window's own area, so a reordering reads it.
        const QString tabella = area.Cartella() + "/RISPTMP/" + c.tabella;
        EXPECT_TRUE(QFileInfo::exists(tabella));
        EXPECT_EQ(m->UltimaIstruzione(), (QStringList{"SELECT *", "FROM \"" + tabella + "\""}));
        ASSERT_TRUE(m->Riordina({"Numero DESC"}));
        EXPECT_EQ(Colonna(m->Risposta(), c.colonna).size(), c.valori.size());
    }
    // An item over a field the answer does not show stops the run with its message.
    prompts->clear();
    auto m = Motore("MOVIMENT.DB");
    EXPECT_FALSE(m->EseguiInterrogazione(
        Numerata({R(1, "Numero"), R(0, "Data", "(CALC (SOMMAPROG(Importo,Data)) AS PROGR)")}),
        false));
    EXPECT_EQ(prompts->texts(), QStringList{"Attenzione: il campo Importo da sommare non è tra i "
                                            "campi mostrati dalla query"});
}

} // namespace

// The lines of "&Ord./Tot." follow the key's places, each field with its own direction: a
// field as the select list writes it (a linked table's with its table), a named total and the
// fields of a merged answer by the answer's name; the answer reordered by them.
TEST_F(MotoreLocale, TheOrderLinesNameTheFieldsAsTheStatementDoes)
{
    struct Ordine
    {
        const char* nome;
        TDefinizione definizione;
        bool segmentato;
        QList<std::pair<int, int>> codici; // answer column, its code (descending, place)
        QStringList righe;
        QString colonna;
        QStringList valori;
    };
    const Ordine casi[] = {
        {"a linked table's field before a field of the main table",
         Numerata({R(1, "Numero"), R(9, "CLIENTI.DB = A"), R(8, "A.Codice", "Cliente"),
                   R(1, "A.Codice")}),
         false,
         {{1, 10100}, {0, 200}},
         {"A.Codice DESC, ", "XX.Numero"},
         "Numero",
         {"3", "5", "1", "2", "4", "6"}},
        {"a named total",
         Numerata({R(1, "Cliente"), R(0, "Importo", "(CALC (SUM(Importo)) AS TOTALE)")}),
         false,
         {{1, 100}},
         {"\"TOTALE\""},
         "TOTALE",
         {"1", "55.25", "310.5"}},
        {"a merged answer",
         Affiancata("AFFIANCA SENZA BUCHI"),
         true,
         {{2, 10100}},
         {"\"A_TOTALE\" DESC"},
         "A_TOTALE",
         {"10", "5"}},
    };
    for (const Ordine& c : casi) {
        SCOPED_TRACE(c.nome);
        auto m = Motore();
        ASSERT_TRUE(m->EseguiInterrogazione(c.definizione, c.segmentato))
            << prompts->texts().join('\n').toStdString();
        for (const auto& [colonna, codice] : c.codici)
            m->CodiciRaggruppa[colonna] = codice;
        const QStringList righe = m->RigheOrdinamento();
        EXPECT_EQ(righe, c.righe) << m->UltimaIstruzione().join('\n').toStdString();
        ASSERT_TRUE(m->Riordina(righe)) << prompts->texts().join('\n').toStdString();
        EXPECT_EQ(Colonna(m->Risposta(), c.colonna), c.valori);
    }
    EXPECT_TRUE(prompts->texts().isEmpty());
}
