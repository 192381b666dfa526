// The structural changes of a definition: letters of linked tables and their removal, the
// rebuild of the visible fields, the lock's key and row, the UNION segments.

#include "query/modello/operazioni.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace query;

namespace {

TDefinizione Righe(std::initializer_list<std::tuple<const char*, int, const char*>> righe)
{
    TDefinizione d;
    for (const auto& [nome, mostra, condizione] : righe)
        d.append(
            {GeneraNumero(d), QString::fromUtf8(nome), mostra, QString::fromUtf8(condizione)});
    return d;
}

QStringList Nomi(const TDefinizione& d)
{
    QStringList n;
    for (const TRigaDefinizione& r : d)
        n << r.Nome + "/" + QString::number(r.Mostra) + "/" + r.Condizione;
    return n;
}

void NumeriDaUno(const TDefinizione& d)
{
    for (int i = 0; i < d.size(); ++i)
        EXPECT_EQ(d[i].Numero, i + 1) << d[i].Nome.toStdString();
}

// Letters come from the highest one in use, whatever the last row is (here a chain marker);
// the join mode gives the kind and Condizione; a table that another joins through stays.
TEST(TabelleCollegate, LettersFollowTheHighestInUseAndUnlinkingKeepsJoinedTables)
{
    TDefinizione d = Righe({{"CODICE", 1, ""}, {"RAGSOC", 0, ""}, {"QUERY SUCCESSIVA", 4, "3"}});
    QString errore;
    ASSERT_TRUE(AggiungiTabellaCollegata(d, "FATTURE", ModoJoin::Left,
                                         {{"CODICE", "CODICECLIENTE"}}, {"ID", "DATAFATTURA"},
                                         errore));
    ASSERT_TRUE(AggiungiTabellaCollegata(d, "PROFESS", ModoJoin::LeftCondizioniPrima,
                                         {{"A.CODICEPROFESSIONISTA", "CODICE"}}, {"RAGSOC"},
                                         errore));
    ASSERT_TRUE(AggiungiTabellaCollegata(d, "CLCLI1", ModoJoin::RightConBuchi,
                                         {{"B.CODICE", "DESCRIZIONE"}}, {"DESCRIZIONE1"}, errore));
    EXPECT_EQ(
        Nomi(d).mid(3),
        QStringList({"FATTURE = A/9/", "A.CODICECLIENTE/8/CODICE", "A.ID/1/", "A.DATAFATTURA/1/",
                     "PROFESS = B/9/P", "B.CODICE/8/A.CODICEPROFESSIONISTA", "B.RAGSOC/1/",
                     "CLCLI1 = C/3/", "C.DESCRIZIONE/8/B.CODICE", "C.DESCRIZIONE1/1/"}));
    NumeriDaUno(d);

    // Only a table linked in the mode Left is already there for a second link.
    EXPECT_TRUE(TabellaGiaCollegata(d, "FATTURE"));
    EXPECT_FALSE(TabellaGiaCollegata(d, "PROFESS"));
    EXPECT_FALSE(TabellaGiaCollegata(d, "CLCLI1"));

    // The RIGHT JOIN table can be unlinked too.
    EXPECT_EQ(TabelleEliminabili(d), QStringList({"FATTURE = A", "PROFESS = B", "CLCLI1 = C"}));
    EXPECT_TRUE(TabellaConCollegamenti(d, "PROFESS = B"));
    const TDefinizione prima = d;
    EXPECT_FALSE(EliminaTabellaCollegata(d, "PROFESS = B", errore));
    EXPECT_EQ(d, prima);
    EXPECT_TRUE(errore.startsWith("Cancellazione Impossibile"));
    ASSERT_TRUE(EliminaTabellaCollegata(d, "CLCLI1 = C", errore));
    ASSERT_TRUE(EliminaTabellaCollegata(d, "PROFESS = B", errore));
    EXPECT_EQ(Nomi(d).size(), 7);
    NumeriDaUno(d);

    // With A left after the marker, the next table is B again: no letter is ever shared.
    ASSERT_TRUE(AggiungiTabellaCollegata(d, "PERSONE", ModoJoin::Left, {{"CODICE", "CODICE"}},
                                         {"NOME"}, errore));
    EXPECT_EQ(d[7].Nome, "PERSONE = B");
}

TEST(TabelleCollegate, RefusalsLeaveTheDefinitionAsItWas)
{
    const TDefinizione base = Righe({{"CODICE", 1, ""}, {"Y.X", 1, ""}});
    struct Caso
    {
        QString tabella;
        QVector<TCollegamento> coppie;
        QStringList campi;
        const char* messaggio;
    };
    const QString lungo(kLunghezzaNome, QLatin1Char('T'));
    const Caso casi[] = {
        {"FATTURE", {}, {"ID"}, "Si prega di creare almeno un collegamento!!"},
        {"FATTURE", {{"CODICE", "ID"}}, {}, "Si prega di scegliere almeno un campo"},
        {lungo.left(kLunghezzaNome - 3), {{"CODICE", "ID"}}, {"ID"}, "il nome TTT"},
        {"FATTURE", {{"CODICE", "ID"}}, {lungo.left(kLunghezzaNome - 1)}, "il nome del campo"},
        {"FATTURE", {{"CODICE", lungo}}, {"ID"}, "il nome del campo"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.messaggio);
        TDefinizione d = base;
        QString errore;
        EXPECT_FALSE(
            AggiungiTabellaCollegata(d, c.tabella, ModoJoin::Left, c.coppie, c.campi, errore));
        EXPECT_TRUE(errore.contains(c.messaggio)) << errore.toStdString();
        EXPECT_EQ(d, base);
    }
    // The longest names that fit are taken whole.
    TDefinizione d = base;
    QString errore;
    EXPECT_TRUE(AggiungiTabellaCollegata(d, lungo.left(kLunghezzaNome - 4), ModoJoin::Left,
                                         {{"CODICE", "ID"}}, {lungo.left(kLunghezzaNome - 2)},
                                         errore));
    // Z is the last letter.
    TDefinizione z = Righe({{"CODICE", 1, ""}, {"Z.X", 1, ""}});
    EXPECT_EQ(LetteraNuovaTabella(z), "");
    EXPECT_FALSE(AggiungiTabellaCollegata(z, "FATTURE", ModoJoin::Left, {{"CODICE", "ID"}}, {"ID"},
                                          errore));
    EXPECT_EQ(LetteraNuovaTabella(base), "Z");
    EXPECT_EQ(LetteraNuovaTabella(Righe({{"CODICE", 1, ""}})), "A");
}

// A chosen block is rebuilt in the table's field order; a field keeps all its shown and
// conditioned rows; the RIGHT JOIN table and its rows stay; a block not chosen stays whole.
TEST(CampiVisibili, RebuildKeepsConditionsRightJoinTablesAndUnchosenBlocks)
{
    const TDefinizione d = Righe({
        {"CITTA", 0, "(CITTA='ROMA')"},
        {"CODICE", 1, ""},
        {"RAGSOC", 0, ""},
        {"CITTA", 0, "OR (CITTA='MILANO')"},
        {"CLCLI1 = A", 3, ""},
        {"A.DESCRIZIONE", 8, "CODICE"},
        {"A.DESCRIZIONE1", 1, ""},
        {"FATTURE = B", 9, ""},
        {"B.CODICECLIENTE", 8, "CODICE"},
        {"B.ID", 0, ""},
        {"B.TOTALEFATTURA", 1, ""},
    });
    QVector<TTabellaVisibile> tabelle = TabelleCampiVisibili(d, "CLIENTI");
    ASSERT_EQ(tabelle.size(), 2);
    EXPECT_EQ(tabelle[1].Nome, "FATTURE");
    EXPECT_EQ(tabelle[1].Lettera, "B");
    tabelle[0].Selezione = 1;
    const auto campiDi = [](const QString& t) {
        return t == "CLIENTI" ? QStringList{"CODICE", "RAGSOC", "CITTA", "NOTE"}
                              : QStringList{"ID", "CODICECLIENTE", "TOTALEFATTURA"};
    };
    QVector<TCampoVisibile> campi = ElencoCampiVisibili(d, tabelle, campiDi);
    QStringList elenco;
    for (const TCampoVisibile& c : campi)
        elenco << c.Nome + "/" + QString::number(c.Selezione);
    EXPECT_EQ(elenco, QStringList({"CLIENTI/9", "CODICE/2", "RAGSOC/1", "CITTA/2", "NOTE/0"}));
    campi[2].Selezione = CampoSenzaRiga;
    campi[4].Selezione = CampoNascosto;

    const TDefinizione nuova = RicostruisciCampiVisibili(d, tabelle, campi);
    EXPECT_EQ(Nomi(nuova),
              QStringList({"CODICE/1/", "CITTA/0/(CITTA='ROMA')", "CITTA/0/OR (CITTA='MILANO')",
                           "NOTE/0/", "CLCLI1 = A/3/", "A.DESCRIZIONE/8/CODICE",
                           "A.DESCRIZIONE1/1/", "FATTURE = B/9/", "B.CODICECLIENTE/8/CODICE",
                           "B.ID/0/", "B.TOTALEFATTURA/1/"}));
    NumeriDaUno(nuova);

    // The linked table chosen with every field at 0: its hidden rows go, its shown row and
    // join row stay; the starting block, not chosen, is copied as it was.
    tabelle[0].Selezione = 0;
    tabelle[1].Selezione = 1;
    campi = ElencoCampiVisibili(d, tabelle, campiDi);
    elenco.clear();
    for (const TCampoVisibile& c : campi)
        elenco << c.Nome + "/" + QString::number(c.Selezione);
    // The join row's field is offered like any other: the join row is not its row.
    EXPECT_EQ(elenco,
              QStringList({"FATTURE = B/9", "B.ID/1", "B.CODICECLIENTE/0", "B.TOTALEFATTURA/2"}));
    for (TCampoVisibile& c : campi)
        if (c.Selezione == CampoNascosto)
            c.Selezione = CampoSenzaRiga;
    const TDefinizione seconda = RicostruisciCampiVisibili(d, tabelle, campi);
    EXPECT_EQ(Nomi(seconda).mid(0, 7), Nomi(d).mid(0, 7));
    EXPECT_EQ(Nomi(seconda).mid(7),
              QStringList({"FATTURE = B/9/", "B.CODICECLIENTE/8/CODICE", "B.TOTALEFATTURA/1/"}));
    NumeriDaUno(seconda);
}

TEST(BloccoQuery, KeysAreCheckedAndTheirStoredFormsNeverMeet)
{
    const std::pair<const char*, const char*> rifiutate[] = {
        {"", "Inserire una chiave"},
        {"abc", "La chiave inserita deve essere composta da sei caratteri!"},
        {"aaaaaaa", "La chiave inserita deve essere composta da sei caratteri!"},
        {"zzzzzz", "Impossibile inserire una chiave con tutti i caratteri uguali!"},
        {"abc\xe2\x82\xac"
         "de",
         "solo lettere"},
    };
    for (const auto& [chiave, messaggio] : rifiutate) {
        QString errore;
        EXPECT_FALSE(ChiaveAmmessa(QString::fromUtf8(chiave), errore))
            << ::testing::PrintToString(chiave);
        EXPECT_TRUE(errore.contains(QString::fromUtf8(messaggio))) << errore.toStdString();
    }
    QString errore;
    EXPECT_TRUE(ChiaveAmmessa("zzzzza", errore));

    // Six numbers 0-255 joined by blanks; the same key the same form; keys one character or
    // one bit apart, and keys that masked bits would fold together, all apart.
    const QRegularExpression forma(
        "^(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)( (25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)){5}$");
    QSet<QString> viste;
    const QStringList chiavi{"abcdef", "abcdeg", "bbcdef", "abcdff", "ABCDEF",
                             "abcdeF", "fedcba", "a1b2c3", "a1b2c2", "`abcde"};
    for (const QString& c : chiavi) {
        const QString f = CriptaChiave(c);
        EXPECT_TRUE(forma.match(f).hasMatch()) << f.toStdString();
        EXPECT_FALSE(f.contains(c));
        EXPECT_EQ(f, CriptaChiave(c));
        viste.insert(f);
    }
    EXPECT_EQ(viste.size(), chiavi.size());
    // The installation's own key makes other forms; without it the forms stored so far hold.
    const QString predefinita = CriptaChiave("abcdef");
    qputenv("VELMO_CHIAVE_BLOCCO_QUERY", "chiave-dello-studio");
    EXPECT_NE(CriptaChiave("abcdef"), predefinita);
    qunsetenv("VELMO_CHIAVE_BLOCCO_QUERY");
    EXPECT_EQ(CriptaChiave("abcdef"), predefinita);
}

// The stored form is the first six bytes of the key's HMAC-SHA-256 with the installation's lock
// key: fixed, so that every stored lock keeps opening, and no permutation that runs backwards.
TEST(BloccoQuery, TheStoredFormIsTheKeyedHashCutToSixBytes)
{
    EXPECT_EQ(CriptaChiave("abcdef"), "25 24 136 202 125 123");
    EXPECT_EQ(CriptaChiave("velmo1"), "86 8 77 223 240 228");
    EXPECT_NE(CriptaChiaveVecchia("velmo1"), CriptaChiave("velmo1"));
}

// The lock row is found wherever it stands, even before a chain marker; removals take every
// lock row of their kind.
TEST(BloccoQuery, RowsAreSetChangedAndTakenAway)
{
    TDefinizione d = Righe({{"CODICE", 1, ""}});
    MettiBlocco(d, QString());
    d.append({GeneraNumero(d), "QUERY SUCCESSIVA", RigaQueryCollegata, "2"});
    EXPECT_EQ(RigaBloccoIn(d), 1);
    ASSERT_TRUE(TrasformaBlocco(d, CriptaChiave("abcdef")));
    EXPECT_EQ(d[1].Condizione, CriptaChiave("abcdef"));
    EXPECT_EQ(d[1].Nome, "QUERY BLOCCATA");
    TogliBlocco(d, true);
    EXPECT_EQ(Nomi(d), QStringList({"CODICE/1/", "QUERY SUCCESSIVA/4/2"}));
    NumeriDaUno(d);
    EXPECT_FALSE(TrasformaBlocco(d, QString()));
}

TEST(UnioneQuery, SegmentsAreAppendedAndRemovedBackToThePlainQuery)
{
    TDefinizione d =
        Righe({{"A", 1, ""}, {"B", 1, "(B>1)"}, {"C", 0, ""}, {"QUERY BLOCCATA", 7, ""}});
    const TDefinizione iniziale = d;
    QString errore;
    ASSERT_TRUE(AggiungiUnione(d, "CLIENTI", errore));
    EXPECT_EQ(Nomi(d),
              QStringList({"A/6/", "B/6/(B>1)", "C/0/", "QUERY BLOCCATA/7/", "CLIENTI/9/UNION",
                           "A/1/", "B/1/(B>1)", "C/0/", "QUERY BLOCCATA/7/UNION"}));
    NumeriDaUno(d);
    ASSERT_TRUE(AggiungiUnione(d, "CLIENTI", errore));
    EXPECT_EQ(d.size(), 14);
    d.append({GeneraNumero(d), "QUERY SUCCESSIVA", RigaQueryCollegata, "4"});

    EXPECT_TRUE(EliminaUltimaUnione(d)); // one segment is left
    ASSERT_EQ(d.size(), 10);
    EXPECT_EQ(d.last().Nome, "QUERY SUCCESSIVA");
    EXPECT_FALSE(EliminaUltimaUnione(d));
    d.removeLast();
    EXPECT_EQ(d, iniziale);

    // A definition with a next step takes no segment: the chain would no longer run.
    TDefinizione catena =
        Righe({{"A", 1, ""}, {"QUERY BLOCCATA", 7, ""}, {"QUERY SUCCESSIVA", 4, "2"}});
    const TDefinizione primaDellaCatena = catena;
    EXPECT_FALSE(AggiungiUnione(catena, "CLIENTI", errore));
    EXPECT_EQ(errore, kUnioneSuQueryConcatenata);
    EXPECT_EQ(catena, primaDellaCatena);

    TDefinizione nascosti = Righe({{"A", 0, ""}, {"QUERY BLOCCATA", 7, ""}});
    EXPECT_FALSE(AggiungiUnione(nascosti, "CLIENTI", errore));
    EXPECT_EQ(errore, "Selezionare almeno un campo da visualizzare!");
    EXPECT_EQ(nascosti.size(), 2);
}

} // namespace
