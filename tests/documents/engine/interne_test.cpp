#include "documenti_di_prova.h"

#include "platform/db/mem_table.h"

using namespace documents;

namespace {

QString Id(qint64 id)
{
    return QString::number(id);
}

// A company with three professionals and their prices for two services, and a main document
// numbered 00012 of the client C1 whose lines are given.
class Interne : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* p : {"P1", "P2", "P3"}) {
            a.inserisci("PROFESS", {{"CODICE", p}, {"RAGSOC", QString("Dott. %1").arg(p)}});
            for (const char* s : {"VIS", "IGI"}) {
                a.inserisci("PRESTAZ", {{"CODICEPROFESSIONISTA", p},
                                        {"CODICEPRESTAZIONE", s},
                                        {"DESCRIZIONE1", QString("%1 di %2").arg(s, p)}});
            }
        }
    }

    // A main document with service lines of the given amounts (VIS, IGI, VIS, ...), each at
    // its rate of `aliquoteRighe` or else at `aliquota`.
    qint64 principale(const QList<double>& importi, int tipoIva = 0, double aliquota = 0,
                      const Serie& s = Fatture(), const QList<double>& aliquoteRighe = {})
    {
        double totale = 0;
        for (double i : importi)
            totale += i;
        const qint64 id = a.testata(s, data, QString("00012"),
                                    {{"TIPOFATT", "STD UNO"},
                                     {"TIPOIVA", tipoIva},
                                     {"PERCIVA", aliquota},
                                     {"CODICECLIENTE", "C1"},
                                     {"CODICEPROFESSIONISTA", "P1"},
                                     {"PAGAMENTO", 2},
                                     {"TOTALEIMPORTI", totale}});
        int n = 0;
        for (double i : importi) {
            ++n;
            a.scrivi(QString("INSERT INTO %1 (IDFATTURA,NRIGA,QUANTITA,PREZZOUNITARIO,IMPORTO,"
                             "CODICEPRESTAZIONE,ALIQUOTAIVA) VALUES (%2,%3,1,%4,%4,'%5',%6)")
                         .arg(s.righe)
                         .arg(id)
                         .arg(n)
                         .arg(i)
                         .arg(n % 2 ? "VIS" : "IGI")
                         .arg(aliquoteRighe.value(n - 1, aliquota)));
        }
        return id;
    }

    // The sub-documents: number, kind, professional, service, amount, VAT, total, client.
    QStringList interne(const Serie& s = Fatture())
    {
        return a.righe(QString("SELECT NFATTURA,TIPOFATT,CODICEPROFESSIONISTA,CODICEPRESTAZIONE,"
                               "TOTALEIMPORTI,IMPORTOIVA,TOTALEFATTURA,CODICECLIENTE FROM %1 "
                               "WHERE NFATTURA LIKE '00012INT%' ORDER BY ID")
                           .arg(s.testata));
    }
    QString tipo(qint64 id, const Serie& s = Fatture())
    {
        return a.leggi(QString("SELECT TIPOFATT FROM %1 WHERE ID=%2").arg(s.testata).arg(id));
    }

    // Splits the document: its table, with the professionals of the rows changed as given.
    bool ripartisci(qint64 id, const QStringList& professionisti, bool chiedi = false,
                    const Serie& s = Fatture())
    {
        db::MemTable t;
        a.dm().ComponiRipartizioniFatt(Id(id), static_cast<quint8>(s.numero), t);
        for (int r = 0; r < professionisti.size() && r < t.rowCount(); ++r) {
            t.setRecNo(r);
            t.setValue("CodiceProfessionista", professionisti[r]);
        }
        while (t.rowCount() > professionisti.size()) {
            t.setRecNo(t.rowCount() - 1);
            t.remove();
        }
        return a.dm().GeneraFattureInterne(Id(id), static_cast<quint8>(s.numero), t, chiedi);
    }

    const QDate data = test::Oggi();
    test::ArchivioDocumenti a;
};

TEST_F(Interne, UnaSolaPrestazioneRestaOrdinaria)
{
    const qint64 id = principale({80});
    EXPECT_TRUE(a.dm().CheckFattureInterne(Id(id), 0));
    EXPECT_EQ(tipo(id), "STD UNO");
    EXPECT_TRUE(interne().isEmpty());
}

TEST_F(Interne, DuePrestazioniDiventanoDueInterne)
{
    const qint64 id = principale({80, 20});
    // The window holds the document: the split lets the lock go for its writes and takes it
    // again, so that another operator still cannot take it.
    a.archivi.apri(2);
    ASSERT_TRUE(a.dm().CheckLockFatture(Id(id), true));
    EXPECT_TRUE(a.dm().CheckFattureInterne(Id(id), 0));
    EXPECT_FALSE(a.archivi.b.dm->CheckLockFatture(Id(id), true));
    EXPECT_EQ(tipo(id), "STD MOLTI");
    EXPECT_EQ(interne(), (QStringList{"00012INT01|INT UNO|P1|VIS|80.00|-|80.00|C1",
                                      "00012INT02|INT UNO|P1|IGI|20.00|-|20.00|C1"}));
    EXPECT_EQ(a.righe("SELECT B.NRIGA,B.QUANTITA,B.IMPORTO,B.DESCRIZIONE FROM FATTURE A JOIN "
                      "RIGHE B ON B.IDFATTURA=A.ID WHERE A.NFATTURA='00012INT02'"),
              QStringList{"1|1.00|20.00|IGI di P1"});
    EXPECT_EQ(a.leggi("SELECT OP1||'|'||OP2||'|'||PAGAMENTO FROM FATTURE WHERE "
                      "NFATTURA='00012INT01'"),
              "1|1|2");
}

TEST_F(Interne, TabellaDaUnaPrincipaleSenzaTotale)
{
    const qint64 id = principale({80, 20});
    a.scrivi(QString("UPDATE FATTURE SET TOTALEIMPORTI=0 WHERE ID=%1").arg(id));
    db::MemTable t;
    a.dm().ComponiRipartizioniFatt(Id(id), 0, t);
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.valueAt(0, t.columnIndex("Percentuale")).toDouble(), 0.0);
    EXPECT_EQ(t.valueAt(1, t.columnIndex("Importo")).toDouble(), 20.0);
    EXPECT_EQ(t.valueAt(1, t.columnIndex("RagSoc")).toString(), "Dott. P1");
}

// Split among three professionals with one VAT rate: each sub-document's VAT is rounded to the
// cent and the cent left over goes to the one of the largest amount, so that the parts add up
// to the document's VAT.
TEST_F(Interne, TreProfessionistiIlCentesimoSullaMaggiore)
{
    const qint64 id = principale({10.01, 10.02, 10.01}, 1, 22);
    QString messaggio;
    ASSERT_TRUE(a.dm().CalcolaImportiTotaliFattura(Id(id), true, messaggio));
    a.rinfresca();
    a.prompts().pushAnswer(ui::Answer::Yes);
    EXPECT_TRUE(ripartisci(id, {"P1", "P2", "P3"}, true));
    EXPECT_EQ(a.prompts().texts(ui::ScriptedPrompts::Shown::YesNo),
              QStringList{"Genero le fatture interne ai professionisti inseriti nella "
                          "ripartizione?"});
    EXPECT_EQ(interne(), (QStringList{"00012INT01|INT UNO|P1|VIS|10.01|2.20|12.21|C1",
                                      "00012INT02|INT UNO|P2|IGI|10.02|2.21|12.23|C1",
                                      "00012INT03|INT UNO|P3|VIS|10.01|2.20|12.21|C1"}));
    EXPECT_EQ(a.leggi(QString("SELECT IMPORTOIVA FROM FATTURE WHERE ID=%1").arg(id)), "6.61");
    EXPECT_EQ(a.leggi("SELECT SUM(IMPORTOIVA) FROM FATTURE WHERE TIPOFATT='INT UNO'"), "6.61");
    // What was made is consistent: checking it asks nothing.
    a.prompts().clear();
    EXPECT_TRUE(a.dm().ControllaFattureInterne(Id(id), 0, true));
    EXPECT_TRUE(a.prompts().shown.isEmpty());
}

TEST(IvaInterne, CentesimoPerAliquota)
{
    // Two rates: each rate's parts add up to that rate's VAT; the cent goes to the largest.
    const QList<long double> iva = IvaInterne({10.01, 10.02, 10.01, 5.05}, {22, 22, 22, 10});
    ASSERT_EQ(iva.size(), 4);
    EXPECT_NEAR(static_cast<double>(iva[0]), 2.20, 1e-9);
    EXPECT_NEAR(static_cast<double>(iva[1]), 2.21, 1e-9); // 2.2044 rounds to 2.20, +0.01
    EXPECT_NEAR(static_cast<double>(iva[2]), 2.20, 1e-9);
    EXPECT_NEAR(static_cast<double>(iva[3]), 0.51, 1e-9);
    EXPECT_NEAR(static_cast<double>(iva[0] + iva[1] + iva[2]), 6.61, 1e-9); // 30.04 x 22%
}

TEST_F(Interne, UgualiNonChiedeENonScrive)
{
    const qint64 id = principale({80, 20});
    ASSERT_TRUE(ripartisci(id, {"P1", "P2"}));
    const QString prima =
        a.righe("SELECT ID FROM FATTURE WHERE TIPOFATT='INT UNO' ORDER BY ID").join(',');
    a.prompts().clear();
    EXPECT_TRUE(ripartisci(id, {"P1", "P2"}, true));
    EXPECT_TRUE(a.prompts().shown.isEmpty());
    EXPECT_EQ(a.righe("SELECT ID FROM FATTURE WHERE TIPOFATT='INT UNO' ORDER BY ID").join(','),
              prima);
}

struct CasoAliquote
{
    const char* nome;
    int tipoIva;
    double percIva;        // the main's single rate
    QStringList dopo;      // the sub-documents after the split P1, P2
    QStringList aliquote;  // their PERCIVA
    QStringList scambiate; // after the split P2, P1
};

std::ostream& operator<<(std::ostream& o, const CasoAliquote& c)
{
    return o << c.nome;
}

class InterneAliquote : public Interne, public ::testing::WithParamInterface<CasoAliquote>
{
};

// A main of 100 at 22% and 50 at 10%, split between P1 and P2. Split again unchanged, with or
// without the question, it asks nothing and writes nothing; split again with the rows'
// professionals swapped, each part keeps its rate and VAT.
TEST_P(InterneAliquote, RipartizioneUgualeNonScriveERigenerataTieneAliquotaEIva)
{
    const CasoAliquote& c = GetParam();
    const qint64 id = principale({100, 50}, c.tipoIva, c.percIva, Fatture(), {22, 10});
    QString messaggio;
    ASSERT_TRUE(a.dm().CalcolaImportiTotaliFattura(Id(id), true, messaggio));
    a.rinfresca();
    ASSERT_TRUE(ripartisci(id, {"P1", "P2"}));
    EXPECT_EQ(interne(), c.dopo);
    const QString perciva = "SELECT PERCIVA FROM FATTURE WHERE TIPOFATT='INT UNO' ORDER BY ID";
    EXPECT_EQ(a.righe(perciva), c.aliquote);

    const QString ids = "SELECT ID FROM FATTURE WHERE TIPOFATT='INT UNO' ORDER BY ID";
    const QStringList prima = a.righe(ids);
    a.prompts().clear();
    EXPECT_TRUE(ripartisci(id, {"P1", "P2"}, true));
    EXPECT_TRUE(ripartisci(id, {"P1", "P2"}, false));
    EXPECT_TRUE(a.prompts().shown.isEmpty()) << a.prompts().texts().join('\n').toStdString();
    EXPECT_EQ(a.righe(ids), prima);
    EXPECT_EQ(interne(), c.dopo);
    // What stands is consistent with the main.
    EXPECT_TRUE(a.dm().CheckFattureInterne(Id(id), 0));
    EXPECT_TRUE(a.prompts().shown.isEmpty()) << a.prompts().texts().join('\n').toStdString();

    EXPECT_TRUE(ripartisci(id, {"P2", "P1"}));
    EXPECT_EQ(interne(), c.scambiate);
    EXPECT_EQ(a.righe(perciva), c.aliquote);
}

INSTANTIATE_TEST_SUITE_P(
    TipiIva, InterneAliquote,
    ::testing::Values(CasoAliquote{"PiuAliquote",
                                   2,
                                   0,
                                   {"00012INT01|INT UNO|P1|VIS|100.00|22.00|122.00|C1",
                                    "00012INT02|INT UNO|P2|IGI|50.00|5.00|55.00|C1"},
                                   {"22.00", "10.00"},
                                   {"00012INT01|INT UNO|P2|VIS|100.00|22.00|122.00|C1",
                                    "00012INT02|INT UNO|P1|IGI|50.00|5.00|55.00|C1"}},
                      CasoAliquote{"UnaAliquota",
                                   1,
                                   22,
                                   {"00012INT01|INT UNO|P1|VIS|100.00|22.00|122.00|C1",
                                    "00012INT02|INT UNO|P2|IGI|50.00|11.00|61.00|C1"},
                                   {"22.00", "22.00"},
                                   {"00012INT01|INT UNO|P2|VIS|100.00|22.00|122.00|C1",
                                    "00012INT02|INT UNO|P1|IGI|50.00|11.00|61.00|C1"}},
                      CasoAliquote{"Esente",
                                   0,
                                   0,
                                   {"00012INT01|INT UNO|P1|VIS|100.00|-|100.00|C1",
                                    "00012INT02|INT UNO|P2|IGI|50.00|-|50.00|C1"},
                                   {"22.00", "10.00"},
                                   {"00012INT01|INT UNO|P2|VIS|100.00|-|100.00|C1",
                                    "00012INT02|INT UNO|P1|IGI|50.00|-|50.00|C1"}}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Interne, RispostaNoNonScrive)
{
    const qint64 id = principale({80, 20});
    ASSERT_TRUE(ripartisci(id, {"P1", "P2"}));
    a.prompts().pushAnswer(ui::Answer::No);
    EXPECT_TRUE(ripartisci(id, {"P3", "P2"}, true));
    EXPECT_EQ(a.prompts().texts(ui::ScriptedPrompts::Shown::YesNo),
              QStringList{"Aggiorno le fatture interne ai professionisti inseriti nella "
                          "ripartizione?"});
    EXPECT_EQ(interne().first().section('|', 2, 2), "P1");
}

// A row given to another professional, or a row taken away, is a change: the sub-documents
// are made again.
TEST_F(Interne, ProfessionistaCambiatoOTolto)
{
    const qint64 id = principale({50, 30, 20});
    ASSERT_TRUE(ripartisci(id, {"P1", "P2", "P3"}));
    EXPECT_TRUE(ripartisci(id, {"P1", "P3", "P3"}));
    EXPECT_EQ(interne().at(1).section('|', 2, 2), "P3");
    EXPECT_TRUE(ripartisci(id, {"P1", "P3"}));
    EXPECT_EQ(interne(), (QStringList{"00012INT01|INT UNO|P1|VIS|50.00|-|50.00|C1",
                                      "00012INT02|INT UNO|P3|IGI|30.00|-|30.00|C1"}));
    EXPECT_EQ(tipo(id), "STD MOLTI");
    // Nothing left to split: the document is an ordinary one again.
    EXPECT_TRUE(ripartisci(id, {}));
    EXPECT_TRUE(interne().isEmpty());
    EXPECT_EQ(tipo(id), "STD UNO");
}

// A regeneration refused half way leaves everything as it was: the old sub-documents, the
// main document's kind and the window's other pending work.
TEST(InterneRifiutate, RigenerazioneFallitaNonPerdeNulla)
{
    test::ArchivioDocumenti a(false);
    a.archivi.esegui("ALTER TABLE FATTURE ADD CONSTRAINT SENZA_TERZA CHECK "
                     "(NFATTURA IS DISTINCT FROM '00012INT03');");
    a.apri();
    const qint64 id = a.testata(Fatture(), test::Oggi(), QString("00012"),
                                {{"TIPOFATT", "STD UNO"},
                                 {"TIPOIVA", 0},
                                 {"CODICEPROFESSIONISTA", "P1"},
                                 {"TOTALEIMPORTI", 100}});
    for (int n = 1; n <= 3; ++n) {
        a.scrivi(QString("INSERT INTO RIGHE (IDFATTURA,NRIGA,QUANTITA,PREZZOUNITARIO,IMPORTO,"
                         "CODICEPRESTAZIONE) VALUES (%1,%2,1,%3,%3,'S%2')")
                     .arg(id)
                     .arg(n)
                     .arg(n == 1 ? 50 : 25));
    }
    db::MemTable t;
    a.dm().ComponiRipartizioniFatt(Id(id), 0, t);
    t.setRecNo(2);
    t.remove();
    ASSERT_TRUE(a.dm().GeneraFattureInterne(Id(id), 0, t, false));
    const QStringList prima = a.righe("SELECT ID,NFATTURA FROM FATTURE WHERE TIPOFATT='INT UNO' "
                                      "ORDER BY ID");

    const qint64 altro = a.testata(Fatture(), test::Oggi(), QString("00013"));
    db::Query q(a.ctx().IBDatabase1, a.ctx().IBTransaction1);
    q.setSql(QString("UPDATE FATTURE SET FLAG3=1 WHERE ID=%1").arg(altro));
    q.execute();

    a.dm().ComponiRipartizioniFatt(Id(id), 0, t); // two rows, from the sub-documents
    t.append();
    t.setValue("CodiceProfessionista", "P2");
    t.setValue("CodicePrestazione", "S3");
    t.setValue("Importo", 25);
    EXPECT_FALSE(a.dm().GeneraFattureInterne(Id(id), 0, t, false));
    EXPECT_EQ(a.prompts().texts(ui::ScriptedPrompts::Shown::Error),
              QStringList{"Errore interno durante l'inserimento delle interne"});
    EXPECT_EQ(a.righe("SELECT ID,NFATTURA FROM FATTURE WHERE TIPOFATT='INT UNO' ORDER BY ID"),
              prima);
    q.setSql(QString("SELECT A.TIPOFATT, B.FLAG3 FROM FATTURE A, FATTURE B WHERE A.ID=%1 AND "
                     "B.ID=%2")
                 .arg(id)
                 .arg(altro));
    q.open();
    EXPECT_EQ(q.field(0).asString(), "STD MOLTI");
    EXPECT_EQ(q.field(1).asInt(), 1);
    q.close();

    // The same when the consistency check regenerates: the main has a line the sub-documents
    // lack, the answer is Yes, the third sub-document is refused.
    a.prompts().clear();
    a.prompts().pushAnswer(ui::Answer::Yes);
    EXPECT_FALSE(a.dm().ControllaFattureInterne(Id(id), 0, true));
    EXPECT_EQ(a.prompts().texts(ui::ScriptedPrompts::Shown::YesNo),
              QStringList{"Attenzione: sono state rilevate delle difformità nelle fatture "
                          "interne collegate.\r\nAzzerare le interne e rigenerarle?"});
    EXPECT_EQ(a.righe("SELECT ID,NFATTURA FROM FATTURE WHERE TIPOFATT='INT UNO' ORDER BY ID"),
              prima);
    EXPECT_EQ(a.leggi(QString("SELECT TIPOFATT FROM FATTURE WHERE ID=%1").arg(id)), "STD MOLTI");
}

struct CasoControllo
{
    const char* nome;
    QVariantMap principale;           // header values of the main
    std::vector<QVariantMap> interne; // header values of the sub-documents (with their line)
    bool coerente;
};

std::ostream& operator<<(std::ostream& o, const CasoControllo& c)
{
    return o << c.nome;
}

const CasoControllo kControlli[] = {
    {"TotaliConIvaCoerenti",
     {{"TOTALEIMPORTI", 100}, {"CODICEPROFESSIONISTA", "P1"}},
     {{{"TOTALEFATTURA", 61}, {"IMPORTOIVA", 11}, {"CODICEPROFESSIONISTA", "P1"}, {"IMP", 50}},
      {{"TOTALEFATTURA", 61}, {"IMPORTOIVA", 11}, {"CODICEPROFESSIONISTA", "P2"}, {"IMP", 50}}},
     true},
    {"TotaliUgualiAllaPrincipale",
     {{"TOTALEIMPORTI", 100}},
     {{{"TOTALEFATTURA", 50}, {"IMP", 50}}, {{"TOTALEFATTURA", 50}, {"IMP", 50}}},
     true},
    {"TotaliDueCentesimiDiversi",
     {{"TOTALEIMPORTI", 100}},
     {{{"TOTALEFATTURA", 50}, {"IMP", 50}}, {{"TOTALEFATTURA", 50.02}, {"IMP", 50}}},
     false},
    {"PrincipaleConProfessionistaInternaSenza",
     {{"TOTALEIMPORTI", 100}, {"CODICEPROFESSIONISTA", "P1"}},
     {{{"TOTALEFATTURA", 50}, {"IMP", 50}, {"CODICEPROFESSIONISTA", "P1"}},
      {{"TOTALEFATTURA", 50}, {"IMP", 50}}},
     false},
    {"SommePerPrestazioneDiverse",
     {{"TOTALEIMPORTI", 100}},
     {{{"TOTALEFATTURA", 60}, {"IMP", 60}}, {{"TOTALEFATTURA", 40}, {"IMP", 50}}},
     false},
};

class ControlloTest : public ::testing::TestWithParam<CasoControllo>
{
protected:
    test::ArchivioDocumenti a;
};

// The main has two VIS lines of 50; each sub-document one VIS line of its IMP.
TEST_P(ControlloTest, CoerenzaConLaPrincipale)
{
    const CasoControllo& c = GetParam();
    QVariantMap testata = c.principale;
    testata.insert("TIPOFATT", "STD MOLTI");
    testata.insert("PUNTEGGIO", 1); // accounted: an inconsistency is only reported
    const qint64 id = a.testata(Fatture(), test::Oggi(), QString("00012"), testata);
    for (int n = 1; n <= 2; ++n) {
        a.scrivi(QString("INSERT INTO RIGHE (IDFATTURA,NRIGA,IMPORTO,CODICEPRESTAZIONE) VALUES "
                         "(%1,%2,50,'VIS')")
                     .arg(id)
                     .arg(n));
    }
    int k = 0;
    for (QVariantMap interna : c.interne) {
        const QVariant importo = interna.take("IMP");
        interna.insert("TIPOFATT", "INT UNO");
        const qint64 sub =
            a.testata(Fatture(), test::Oggi(), QString("00012INT0%1").arg(++k), interna);
        a.scrivi(QString("INSERT INTO RIGHE (IDFATTURA,NRIGA,IMPORTO,CODICEPRESTAZIONE) VALUES "
                         "(%1,1,%2,'VIS')")
                     .arg(sub)
                     .arg(importo.toDouble()));
    }
    EXPECT_TRUE(a.dm().ControllaFattureInterne(Id(id), 0, true));
    if (c.coerente) {
        EXPECT_TRUE(a.prompts().shown.isEmpty());
    } else {
        EXPECT_EQ(a.prompts().texts(ui::ScriptedPrompts::Shown::Warning),
                  QStringList{"Attenzione: fattura già contabilizzata. Ripristinare la fattura "
                              "com'era al momento della contabilizzazione"});
    }
    EXPECT_EQ(a.conta("SELECT COUNT(*) FROM FATTURE WHERE TIPOFATT='INT UNO'"), 2);
}

INSTANTIATE_TEST_SUITE_P(Casi, ControlloTest, ::testing::ValuesIn(kControlli),
                         [](const auto& i) { return std::string(i.param.nome); });

// Found inconsistent and confirmed: the sub-documents are made again from the main's own
// lines, all for its professional, in every series.
TEST_F(Interne, DifformitaRigenerateDalleRigheDellaPrincipale)
{
    for (const Serie* s : {&PreFatt(), &FtProf()}) {
        SCOPED_TRACE(s->testata.toStdString());
        const qint64 id = principale({80, 20}, 0, 0, *s);
        ASSERT_TRUE(ripartisci(id, {"P2", "P3"}, false, *s));
        // The split holds the document afterwards, as its window does; the user's changes to
        // the lines come after the window lets it go.
        a.dm().CheckLockFatture(QString(), false);
        a.scrivi(QString("UPDATE %1 SET IMPORTO=30, PREZZOUNITARIO=30 WHERE IDFATTURA=%2 AND "
                         "NRIGA=2")
                     .arg(s->righe)
                     .arg(id));
        a.scrivi(QString("UPDATE %1 SET TOTALEIMPORTI=110 WHERE ID=%2").arg(s->testata).arg(id));
        a.prompts().clear();
        a.prompts().pushAnswer(ui::Answer::Yes);
        EXPECT_TRUE(a.dm().CheckFattureInterne(Id(id), static_cast<quint8>(s->numero)));
        EXPECT_EQ(interne(*s), (QStringList{"00012INT01|INT UNO|P1|VIS|80.00|-|80.00|C1",
                                            "00012INT02|INT UNO|P1|IGI|30.00|-|30.00|C1"}));
        EXPECT_EQ(tipo(id, *s), "STD MOLTI");
    }
}

TEST_F(Interne, InternaLasciataStareEdEliminazione)
{
    const qint64 id = principale({80, 20});
    ASSERT_TRUE(ripartisci(id, {"P1", "P2"}));
    const QStringList ids = a.righe("SELECT ID FROM FATTURE WHERE TIPOFATT='INT UNO' ORDER BY ID")
                                .join(',')
                                .split(',');
    ASSERT_EQ(ids.size(), 2);
    EXPECT_TRUE(a.dm().CheckFattureInterne(ids.first(), 0));
    EXPECT_TRUE(a.prompts().shown.isEmpty());
    EXPECT_TRUE(a.dm().EliminaFattureInterne(ids, 0));
    EXPECT_TRUE(interne().isEmpty());
    EXPECT_EQ(
        a.conta(QString("SELECT COUNT(*) FROM RIGHE WHERE IDFATTURA IN (%1)").arg(ids.join(','))),
        0);
}

} // namespace
