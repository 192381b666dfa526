// The print library's layout reader and expressions (the grid projects the core writes, and
// what a project written elsewhere may hold), the checks of a print's SQL text, and what the
// library does with an exported file and the mail addresses it is given.

#include "siblings/wumo/azioni.h"
#include "siblings/wumo/espressione.h"
#include "siblings/wumo/lavoro.h"
#include "siblings/wumo/progetto.h"
#include "siblings/wumo/sorgenti.h"

#include "core/print/progetto_griglia.h"
#include "platform/os/codepage.h"
#include "support/disco_pieno.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace wumo {
namespace {

// The three columns behind every grid layout here. The inner double quotes of the second title and
// the accent in the third have to survive both the core's writer and the library's reader. The
// widths come back in millimetres in the portrait test: 100 gives 26 and 300 gives 79.
const QList<core::TColonnaStampaGriglia> kColonne = {
    {QStringLiteral("CODICE"), QStringLiteral("Codice"), 100},
    {QStringLiteral("RAGSOC"), QStringLiteral("Ragione \"sociale\""), 300},
    {QStringLiteral("CITTA"), QStringLiteral("Città"), 400},
};

// Takes the bytes the core writes for a grid, decodes them and hands the text straight to the
// library's reader, without a file in between; "griglia.lst" is just the name passed along. A
// change of format on either side therefore shows up in the tests that call this.
Progetto Griglia(const QString& orientamento, bool forza, bool numeri)
{
    core::TOpzioniProgettoGriglia o;
    o.Intestazione1 = QStringLiteral("Elenco");
    o.Intestazione2 = QStringLiteral("di prova");
    o.Orientamento = orientamento;
    o.ForzaUltimaColonna = forza;
    o.NumeraPagine = numeri;
    o.DimensioneFont = 8;
    return LeggiProgettoDaTesto(os::decodeText(core::TestoProgettoGriglia(o, kColonne)),
                                QStringLiteral("griglia.lst"));
}

TEST(ProgettoWumo, LeggeIlProgettoDellaGrigliaVerticale)
{
    const Progetto p = Griglia(QStringLiteral("VERTICALE"), true, true);
    EXPECT_FALSE(p.orizzontale);
    EXPECT_DOUBLE_EQ(p.pagina.width(), 210);
    EXPECT_DOUBLE_EQ(p.pagina.height(), 296.9);
    // The checks below dereference the table and index its rows and cells, so the presence and
    // size checks are ASSERTs: they end the test before an access that would crash the whole run.
    ASSERT_TRUE(p.tabella);
    EXPECT_EQ(p.tabella->area, QRectF(7.3, 21.2, 195, 257.6));
    ASSERT_EQ(p.tabella->corpo.size(), 1);
    ASSERT_EQ(p.tabella->intestazione.size(), 1);
    const RigaTabella& dati = p.tabella->corpo[0];
    const RigaTabella& titoli = p.tabella->intestazione[0];
    ASSERT_EQ(dati.size(), 3);
    ASSERT_EQ(titoli.size(), 3);
    QList<double> larghezze;
    for (const Cella& c : dati)
        larghezze << c.larghezza;
    // The last column was asked for at 400, more than the first two together, yet it gets 90: with
    // the last column forced it takes what is left of the table's width, 195 - 26 - 79.
    EXPECT_EQ(larghezze, (QList<double>{26, 79, 90}));
    EXPECT_EQ(dati[1].testo.espressione.Nomi(), QStringList{QStringLiteral("RAGSOC")});
    EXPECT_TRUE(dati[0].testo.aCapo);
    EXPECT_FALSE(dati[2].testo.aCapo); // the forced last column is cut
    EXPECT_TRUE(dati[0].bordoSinistro && dati[0].bordoSotto);
    EXPECT_FALSE(dati[0].sfondo); // a background colour not filled
    EXPECT_DOUBLE_EQ(dati[0].testo.carattere.punti, 8);
    EXPECT_EQ(titoli[2].testo.allineamento, Allineamento::Centro);
    // A title is a quoted literal, so an empty name lookup is enough to evaluate it; a title read
    // as a field name would come out empty.
    EXPECT_EQ(titoli[2].testo.espressione.Valuta({}), QStringLiteral("Città"));
    // A title typed with double quotes inside still prints as typed.
    EXPECT_EQ(titoli[1].testo.espressione.Valuta({}), QStringLiteral("Ragione \"sociale\""));

    ASSERT_EQ(p.testi.size(), 2);
    ASSERT_EQ(p.testi[0].righe.size(), 2);
    EXPECT_EQ(p.testi[0].righe[0].espressione.Valuta({}), QStringLiteral("Elenco"));
    EXPECT_EQ(p.testi[1].condizione, Condizione::Sempre);
    EXPECT_EQ(p.testi[1].righe[0].allineamento, Allineamento::Destra);
    // The second and third arguments are the current page and the page total, which replace the
    // page functions in the text: 2 and 3 give "Pag. 2 di 3".
    EXPECT_EQ(p.testi[1].righe[0].espressione.Valuta({}, 2, 3), QStringLiteral("Pag. 2 di 3"));
}

TEST(ProgettoWumo, LeggeIlProgettoOrizzontaleSenzaNumeriDiPagina)
{
    const Progetto p = Griglia(QStringLiteral("ORIZZONTALE"), false, false);
    EXPECT_TRUE(p.orizzontale);
    // Landscape swaps the two page sides of the portrait test, 210 by 296.9.
    EXPECT_DOUBLE_EQ(p.pagina.width(), 296.9);
    EXPECT_DOUBLE_EQ(p.pagina.height(), 210);
    ASSERT_TRUE(p.tabella);
    EXPECT_EQ(p.tabella->corpo[0].size(), 3);
    EXPECT_EQ(p.tabella->intestazione[0][0].testo.allineamento, Allineamento::Sinistra);
    // Switching page numbers off does not remove their text object: it is still the second one,
    // with a condition that keeps it from printing. Code that indexes the texts can count on the
    // same positions either way.
    EXPECT_EQ(p.testi[1].condizione, Condizione::Mai);
}

TEST(ProgettoWumo, PassaOltreCioCheNonConosce)
{
    // Mixes what the reader knows with what it must step over: a comment line, an unknown key, an
    // unknown object with a nested block of its own, and a line without an equals sign. The braces
    // of the unknown object have to be matched, or the [Object] after it would be lost. The last
    // block is not closed, so the end of the text has to end it too.
    const QString testo = QStringLiteral(
        "; a project written by hand\n"
        "[List description]\n FileVersion=6\n Units=SCM-Units\n Sconosciuta=1\n"
        "[Layout]\n xSize=210000\n ySize=297000\n Orientation=1\n"
        "[Picture]\n ObjectID=9\n{\n [Nested]\n Foo=bar\n}\n"
        "[Object]\n ObjectID=1\n Left=10000\n Top=10000\n Width=100000\n Height=20000\n"
        " Condition=LastPage()\n"
        "{\n [Line]\n Text=\"Totale: \"+TOTALE\n Bold=1\n [Line]\n Text=\"aperta\n"
        " righe senza uguale\n");
    const Progetto p = LeggiProgettoDaTesto(testo, QStringLiteral("a_mano.lst"));
    EXPECT_FALSE(p.tabella);
    ASSERT_EQ(p.testi.size(), 1);
    EXPECT_EQ(p.testi[0].condizione, Condizione::UltimaPagina);
    ASSERT_EQ(p.testi[0].righe.size(), 2);
    EXPECT_TRUE(p.testi[0].righe[0].carattere.grassetto);
    // An empty optional means that the name is unknown, which is different from a known name with
    // an empty value.
    const auto nomi = [](const QString& n) -> std::optional<QString> {
        if (n == u"TOTALE")
            return QStringLiteral("12,50");
        return std::nullopt;
    };
    EXPECT_EQ(p.testi[0].righe[0].espressione.Valuta(nomi), QStringLiteral("Totale: 12,50"));
    // An expression that does not parse prints as written.
    EXPECT_EQ(p.testi[0].righe[1].espressione.Valuta(nomi), QStringLiteral("\"aperta"));
}

TEST(ProgettoWumo, UnFileIlleggibileENominatoNelMessaggio)
{
    QTemporaryDir cartella;
    const QString manca = cartella.filePath(QStringLiteral("manca.lst"));
    try {
        LeggiProgetto(manca);
        // Reaching this line means that nothing was thrown; without it a reader that accepted the
        // file would let the test pass.
        ADD_FAILURE() << "letto un file che non c'è";
    } catch (const core::ErroreUtente& e) {
        // Just the start is compared, because the reason for the failure follows the path.
        EXPECT_TRUE(e.messaggio().startsWith(QStringLiteral("Impossibile leggere il progetto di "
                                                            "stampa \"") +
                                             QDir::toNativeSeparators(manca)))
            << e.messaggio().toStdString();
    }
    const QString altro = cartella.filePath(QStringLiteral("foto.lst"));
    QFile f(altro);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given because the data hold zero bytes: 8 of signature, 4 of length and 4 of
    // chunk name make 16, while a write that took them as a C string would stop after the first 8.
    f.write("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    f.close();
    try {
        LeggiProgetto(altro);
        ADD_FAILURE() << "letta un'immagine come progetto";
    } catch (const core::ErroreUtente& e) {
        // Unlike the message for a file that cannot be opened, this one gives the bare file name
        // without its folder.
        EXPECT_EQ(e.messaggio(),
                  QStringLiteral("Il file \"foto.lst\" non è un progetto di stampa leggibile."));
    }
}

struct CasoEspressione
{
    // Becomes the last part of the test's name, so it must be unique within the suite and hold
    // just letters, digits and underscores.
    const char* nome;
    QString testo;
    QString atteso;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; without it a failing case would be shown as a dump of its bytes.
void PrintTo(const CasoEspressione& c, std::ostream* os)
{
    *os << c.nome;
}

class EspressioneWumo : public testing::TestWithParam<CasoEspressione>
{
};

TEST_P(EspressioneWumo, Valore)
{
    const auto nomi = [](const QString& n) -> std::optional<QString> {
        if (n.compare(QLatin1String("RAGSOC"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("ROSSI MARIO");
        // Amounts as the job and the work tables write them.
        const std::pair<const char*, const char*> importi[] = {
            {"TOTALE", "1200"}, {"PREZZO", "120,5"}, {"SALDO", "-1234567,891"}, {"NOTA", ""}};
        for (const auto& [nome, valore] : importi)
            if (n.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
                return QString::fromLatin1(valore);
        // A name that is not listed prints as nothing, as the NOTE case expects; NOTA is listed
        // with an empty value and must stay empty through the amount functions as well.
        return std::nullopt;
    };
    EXPECT_EQ(Espressione::Leggi(GetParam().testo).Valuta(nomi, 2, 3), GetParam().atteso);
}

// Importo gives two decimals and dotted thousands: "-1234567,891" becomes "-1.234.567,89", while
// empty or non-numeric text passes unchanged. In Fstr$ the hash signs after the point set the
// decimals: none turns 120,5 into 121 (a half goes away from zero, not to the even 120), six turn
// 1200 into "1.200,000000". In str$ the second argument is the width, filled with blanks on the
// left, and the third the decimals: 120,5 in 8 places has three blanks before it. A call the
// parser does not accept makes the whole text print as written.
INSTANTIATE_TEST_SUITE_P(
    Casi, EspressioneWumo,
    testing::Values(
        CasoEspressione{"pagine", QStringLiteral("\"Pag. \"+Page$()+\" di \"+TotalPages$()"),
                        QStringLiteral("Pag. 2 di 3")},
        CasoEspressione{"campo", QStringLiteral("RAGSOC"), QStringLiteral("ROSSI MARIO")},
        CasoEspressione{"campo_sconosciuto", QStringLiteral("NOTE"), QString()},
        CasoEspressione{"testo_e_campo", QStringLiteral("\"Cliente: \" + RAGSOC"),
                        QStringLiteral("Cliente: ROSSI MARIO")},
        CasoEspressione{"virgolette_raddoppiate", QStringLiteral("\"a \"\"b\"\"\""),
                        QStringLiteral("a \"b\"")},
        CasoEspressione{"vuota", QString(), QString()},
        CasoEspressione{
            "importi",
            QStringLiteral("\"Totale: \"+Importo(TOTALE)+\" \"+importo ( PREZZO )+\" \"+"
                           "Importo(SALDO)+\"|\"+Importo(NOTA)+Importo(RAGSOC)"),
            QStringLiteral("Totale: 1.200,00 120,50 -1.234.567,89|ROSSI MARIO")},
        CasoEspressione{"importo_senza_nome", QStringLiteral("Importo()"),
                        QStringLiteral("Importo()")},
        CasoEspressione{"funzione_sconosciuta", QStringLiteral("Date$(\"dd.mm.yyyy\")"),
                        QStringLiteral("Date$(\"dd.mm.yyyy\")")},
        // The masks and the numbers of the list projects the query print writes.
        CasoEspressione{"maschere",
                        QStringLiteral("Fstr$(SALDO,\"---,---,---,--&.##\",1)+\"|\"+"
                                       "Fstr$(PREZZO,\"---,---,---,---\",1)+\"|\"+"
                                       "Fstr$(TOTALE,\"---,---,---,--&.######\",1)+\"|\"+"
                                       "Fstr$(NOTA,\"---,---,---,--&.##\",1)+\"|\"+"
                                       "Fstr$(RAGSOC,\"---,---,---,--&.##\",1)"),
                        QStringLiteral("-1.234.567,89|121|1.200,000000||ROSSI MARIO")},
        CasoEspressione{"numero_di_pagina",
                        QStringLiteral("\"Pagina n° \"+str$(Page(),2,0)+\"|\"+str$(PREZZO,8,1)"),
                        QStringLiteral("Pagina n°  2|   120,5")}),
    [](const testing::TestParamInfo<CasoEspressione>& i) { return std::string(i.param.nome); });

struct CasoSelect
{
    const char* nome;
    QString sql;
    bool accettata;
};

void PrintTo(const CasoSelect& c, std::ostream* os)
{
    *os << c.nome;
}

class SoloSelect : public testing::TestWithParam<CasoSelect>
{
};

TEST_P(SoloSelect, Testo)
{
    // The statement is added to the failure text because the case prints as its name alone.
    EXPECT_EQ(SoloUnaSelect(GetParam().sql), GetParam().accettata) << GetParam().sql.toStdString();
}

// The check has to understand SQL text and not just its first word: comments before SELECT are
// passed over, one closing semicolon is allowed, and a semicolon inside a literal separates
// nothing. A second statement, an unclosed literal and an empty text are refused.
INSTANTIATE_TEST_SUITE_P(
    Casi, SoloSelect,
    testing::Values(
        CasoSelect{"select", QStringLiteral("SELECT * FROM CLIENTI"), true},
        CasoSelect{"minuscolo_righe", QStringLiteral("select\n  CODICE\nfrom\n  CLIENTI;"), true},
        CasoSelect{"commenti", QStringLiteral("-- elenco\n/* tutti */ SELECT 1 FROM RDB$DATABASE"),
                   true},
        CasoSelect{"punto_e_virgola_nel_testo",
                   QStringLiteral("SELECT * FROM CLIENTI WHERE NOTE = ';DELETE'"), true},
        CasoSelect{"due_istruzioni", QStringLiteral("SELECT 1 FROM RDB$DATABASE; DELETE FROM X"),
                   false},
        CasoSelect{"delete", QStringLiteral("DELETE FROM CLIENTI"), false},
        CasoSelect{"update", QStringLiteral("UPDATE CLIENTI SET RAGSOC = 'X'"), false},
        CasoSelect{"execute_block",
                   QStringLiteral("EXECUTE BLOCK AS BEGIN DELETE FROM CLIENTI; END"), false},
        CasoSelect{"literal_aperto", QStringLiteral("SELECT 'x FROM CLIENTI"), false},
        CasoSelect{"vuoto", QString(), false}),
    [](const testing::TestParamInfo<CasoSelect>& i) { return std::string(i.param.nome); });

// Before any archive is opened, a print's text is refused when it could change the archive
// (a generator stepped outside every transaction) or bring the engine down in the host's
// process (a statement whose conditions chain tens of thousands of operators ends it on its
// stack; thousands of nested parentheses keep it parsing for minutes).
TEST(SqlStampa, SoloUnaSelectCheLeggeEntroIlimiti)
{
    const QString generatori = QStringLiteral(
        "Attenzione: la stampa non può usare i generatori dell'archivio (GEN_ID, NEXT VALUE FOR). "
        "Il testo SQL ricevuto non è stato eseguito.");
    const QString lunga = QStringLiteral(
        "Attenzione: il testo SQL della stampa supera la lunghezza massima di 16384 byte. Il "
        "testo SQL ricevuto non è stato eseguito.");
    const QString parentesi = QStringLiteral(
        "Attenzione: il testo SQL della stampa ha più di 64 parentesi annidate. Il testo SQL "
        "ricevuto non è stato eseguito.");
    const QString condizioni = QStringLiteral("SELECT * FROM CLIENTI WHERE ");
    // Joins n conditions of 12 characters with " AND ", 17n - 5 in all. With the 28 characters in
    // front, 500 conditions make 8523 bytes and pass the limit of 16384, while 50000 make about
    // 850000 and do not.
    const auto e = [](int n) {
        return QStringList(n, QStringLiteral("CODICE <> ''")).join(QStringLiteral(" AND "));
    };
    // Balanced parentheses, n deep around a single condition, so depth is the sole reason to
    // refuse the text.
    const auto annidate = [](int n) {
        return QStringLiteral("SELECT * FROM CLIENTI WHERE ") + QString(n, u'(') +
               QStringLiteral("CODICE = '1'") + QString(n, u')');
    };
    // An empty second value means that the text is accepted. A generator is refused even with step
    // 0, with comments or line breaks between the words, after a "--" comment ended by a bare
    // carriage return, and after a q'{...}' literal whose inner quote must not be taken for its
    // end. The same words inside a literal, a quoted name or a comment are harmless, and
    // GEN_IDENTITA shows that whole words are compared. Parentheses inside a literal do not count
    // towards the depth. The expected message spells out 64, so it changes together with
    // kParentesiMassime.
    const std::pair<QString, QString> casi[] = {
        {QStringLiteral("SELECT GEN_ID(IDFATTURECOUNTER, 1) FROM RDB$DATABASE"), generatori},
        {QStringLiteral("select gen_id /* passo */ (GENSUPPFATTURE,0) from rdb$database"),
         generatori},
        {QStringLiteral("SELECT NEXT\n  VALUE FOR IDFATTURECOUNTER FROM RDB$DATABASE"),
         generatori},
        {QStringLiteral("SELECT NEXT/**/VALUE--a\rFOR IDFATTURECOUNTER FROM RDB$DATABASE"),
         generatori},
        {QStringLiteral("SELECT q'{'}' AS T, GEN_ID(X, -5) FROM RDB$DATABASE"), generatori},
        {QStringLiteral("SELECT 'GEN_ID(X, 1)' AS T, \"NEXT VALUE FOR\" FROM RDB$DATABASE -- "
                        "GEN_ID(X, 1)"),
         QString()},
        {QStringLiteral("SELECT CODICE AS GEN_IDENTITA FROM CLIENTI"), QString()},
        {condizioni + e(50000), lunga},
        {condizioni + e(500), QString()},
        {annidate(kParentesiMassime + 1), parentesi},
        {annidate(kParentesiMassime), QString()},
        {QStringLiteral("SELECT * FROM CLIENTI WHERE NOTE = '") + QString(100, u'(') +
             QStringLiteral("'"),
         QString()},
        {QStringLiteral("DELETE FROM CLIENTI"), MessaggioSoloSelect()},
    };
    for (const auto& [sql, messaggio] : casi) {
        // Declared inside the loop so that a case which throws nothing compares as empty and
        // cannot inherit the previous message.
        QString rifiuto;
        try {
            ControllaSQLStampa(sql);
        } catch (const core::ErroreUtente& err) {
            rifiuto = err.messaggio();
        }
        // Cut to 120 characters, or a failure of the longest case would print hundreds of
        // thousands.
        EXPECT_EQ(rifiuto, messaggio) << sql.left(120).toStdString();
    }
}

// Projects and jobs that cannot be read as such are refused with a message naming them: a
// name that points at a device or a pipe (read without end, or waiting for ever), and a
// document nested beyond what the readers descend into.
TEST(ProgettoWumo, UnFileCheNonSiPuoLeggereERifiutato)
{
    QTemporaryDir dir;
    const QString tubo = dir.filePath(QStringLiteral("tubo.lst"));
    // A pipe nobody writes to: a plain blocking open for reading would wait on it, so a reader
    // that skips the file type check shows up as a test that hangs.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tubo).constData(), 0600), 0);
    const QString profondi = QStringLiteral(VELMO_TEST_DATA "/profondi/");
    const QString annidato = QStringLiteral("il documento ha più di 64 livelli annidati e non "
                                            "viene letto");
    const QString tronco = dir.filePath(QStringLiteral("tronco.xml"));
    {
        // The inner block closes the file, and so flushes it, before the reader opens it by name.
        QFile f(tronco);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<StampaQor>");
    }
    // A job whose element `blocco` holds `livelli` nested elements around a text, closed up
    // to `blocco` (the caller closes the rest).
    auto lavoro = [](const char* blocco, int livelli) {
        // The name may carry several elements: "Dati><Testata" opens both, since the outer angle
        // brackets are added here. The depth reached is one for the root, plus the elements named,
        // plus `livelli`.
        return QStringLiteral("<StampaQor><%1>").arg(QLatin1String(blocco)) +
               QStringLiteral("<a>").repeated(livelli) + QStringLiteral("testo") +
               QStringLiteral("</a>").repeated(livelli);
    };
    // The calls are wrapped in functions so that each runs inside the try below and not while the
    // table is built. The nested jobs sit right at the limit of 64: 1 + 1 + 63 and 1 + 5 + 59 make
    // 65 and are refused, 1 + 3 + 60 make 64 and are read.
    const std::pair<std::function<void()>, QString> casi[] = {
        // Cut short: the reader's own "Premature end of document." is not shown.
        {[&] { LeggiLavoro(tronco); },
         QStringLiteral("Il file di stampa \"%1\" non è leggibile (riga 1: il file è incompleto "
                        "o non è nel formato atteso).")
             .arg(QDir::toNativeSeparators(tronco))},
        {[&] { LeggiProgetto(tubo); },
         QStringLiteral("Impossibile leggere il progetto di stampa \"%1\": non è un file "
                        "ordinario")
             .arg(tubo)},
        {[&] { LeggiLavoro(QStringLiteral("/dev/zero")); },
         QStringLiteral("Impossibile leggere il file di stampa \"/dev/zero\": non è un file "
                        "ordinario")},
        {[&] { LeggiProgetto(profondi + QStringLiteral("progetto.lst")); },
         QStringLiteral("Il progetto di stampa \"%1progetto.lst\" non è leggibile: %2.")
             .arg(profondi, annidato)},
        {[&] { LeggiLavoro(profondi + QStringLiteral("lavoro.xml")); },
         QStringLiteral("Il file di stampa \"%1lavoro.xml\" non è leggibile: %2.")
             .arg(profondi, annidato)},
        // Deeper than the limit wherever it is: in what the reader passes over, in a row,
        // under a root that is not a job's; up to the limit the job is read.
        {[&] { LeggiLavoroDaTesto(lavoro("DefinizioneDati", 63), QStringLiteral("l.xml")); },
         QStringLiteral("Il file di stampa \"l.xml\" non è leggibile: %1.").arg(annidato)},
        {[&] {
             LeggiLavoroDaTesto(
                 lavoro("Dati><Testata><Righe><Riga><Nome", 59) +
                     QStringLiteral("</Nome></Riga></Righe></Testata></Dati></StampaQor>"),
                 QStringLiteral("l.xml"));
         },
         QStringLiteral("Il file di stampa \"l.xml\" non è leggibile: %1.").arg(annidato)},
        {[&] {
             // Nothing is closed here and the root is foreign, yet the depth is what gets
             // reported: the limit is met at the 65th element, before the end of the text.
             LeggiLavoroDaTesto(QStringLiteral("<Altro>") + QStringLiteral("<a>").repeated(64),
                                QStringLiteral("l.xml"));
         },
         QStringLiteral("Il file di stampa \"l.xml\" non è leggibile: %1.").arg(annidato)},
        {[&] {
             LeggiLavoroDaTesto(lavoro("Costanti><Costante><Valore", 60) +
                                    QStringLiteral("</Valore></Costante></Costanti></StampaQor>"),
                                QStringLiteral("l.xml"));
         },
         QString()},
    };
    for (const auto& [leggi, messaggio] : casi) {
        QString rifiuto;
        try {
            leggi();
        } catch (const core::ErroreUtente& e) {
            rifiuto = e.messaggio();
        }
        EXPECT_EQ(rifiuto, messaggio);
    }
}

// A CSV export that fails half way (a full disk) leaves the earlier export of the same name as
// it was.
TEST(AzioniWumo, UnaEsportazioneCsvFallitaLasciaIlFileDiPrima)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scheda.csv"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PRESTAZIONE;IMPORTO\r\nVisita;80\r\n");
    }
    DatiStampa dati;
    Documento d;
    d.righe.colonne = QStringList{QStringLiteral("PRESTAZIONE"), QStringLiteral("IMPORTO")};
    // Each row takes at least 28 bytes, so 200 of them exceed 5600 and cannot fit in the 2048
    // given to the full disk below.
    for (int i = 0; i < 200; ++i)
        d.righe.righe << QStringList{QStringLiteral("Seduta di igiene n. %1").arg(i),
                                     QStringLiteral("60,5")};
    dati.documenti << d;

    QString messaggio;
    {
        // Lives just for the write: the checks after the block read the folder under normal
        // conditions.
        const test::DiscoPieno disco(2048);
        try {
            ScriviCsv(dati, file);
        } catch (const core::ErroreUtente& e) {
            messaggio = e.messaggio();
        }
    }
    // In Italian to its end: the system's own words ("Unknown error") are not shown.
    EXPECT_TRUE(messaggio.startsWith(QStringLiteral("Errore di scrittura nel file ")))
        << messaggio.toStdString();
    EXPECT_TRUE(messaggio.endsWith(QStringLiteral("\nIl disco è pieno o non è più raggiungibile: "
                                                  "il file non è stato scritto.")))
        << messaggio.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("PRESTAZIONE;IMPORTO\r\nVisita;80\r\n"));
    // The exact list of files also catches a half-written temporary left beside the export.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"scheda.csv"});
}

// The archive's PDF of a print on a disk that fills up: no file under its name (the archive
// records only a file that is there), and the print is told why.
TEST(AzioniWumo, UnPdfCheIlDiscoNonContieneNonVieneLasciato)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("2026_0001.pdf"));
    Stampa s;
    s.progetto = Griglia(QStringLiteral("VERTICALE"), false, true);
    s.dati.titolo = QStringLiteral("Fattura");
    Documento d;
    // The layout has a CITTA column as well, which these data do not supply.
    d.righe.colonne = QStringList{QStringLiteral("CODICE"), QStringLiteral("RAGSOC")};
    d.righe.righe << QStringList{QStringLiteral("0001"), QStringLiteral("ROSSI MARIO")};
    s.dati.documenti << d;
    ScriviPdf(s, file);
    // The first, unhindered write measures the document: unless it is larger than 1024 bytes, the
    // limited write below would succeed and prove nothing.
    const qint64 intero = QFileInfo(file).size();
    ASSERT_GT(intero, 1024);
    // Removed so that a file found at the end can come from the failed write alone.
    ASSERT_TRUE(QFile::remove(file));

    QString messaggio;
    {
        const test::DiscoPieno disco(1024);
        try {
            ScriviPdf(s, file);
        } catch (const core::ErroreUtente& e) {
            messaggio = e.messaggio();
        }
    }
    EXPECT_EQ(messaggio, QStringLiteral("Impossibile creare il file PDF \"%1\": Il disco è pieno "
                                        "o non è più raggiungibile: il file non è stato scritto.")
                             .arg(QDir::toNativeSeparators(file)));
    EXPECT_FALSE(QFileInfo::exists(file));
    // The folder must be empty altogether, so a partial file under another name fails the test
    // too.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// Only plain addresses reach the mail program: it takes a "mailto:" text, or fields after a
// "?", as a message of its own, and an "attach" field there attaches any file of the machine.
TEST(AzioniWumo, SoloIndirizziSempliciVannoAlProgrammaDiPosta)
{
    // Blanks around an address are trimmed and the empty pieces between semicolons dropped, so
    // doubled or trailing separators do no harm.
    EXPECT_EQ(Indirizzi(QStringLiteral(" rossi@example.org;;m.bianchi-2@posta.studio.it ;")),
              (QStringList{QStringLiteral("rossi@example.org"),
                           QStringLiteral("m.bianchi-2@posta.studio.it")}));
    EXPECT_TRUE(Indirizzi(QString()).isEmpty());
    // Besides fields and prefixes the list covers a leading dash, which a mail program could take
    // for an option, display names, comma-separated lists, and domains that are missing, lack a
    // dot or hold other characters.
    for (const char* indirizzo :
         {"mailto:a@b.it?body=x&attach=/etc/shadow", "a@b.it?attach=/etc/shadow",
          "a@b.it&attach=/etc/shadow", "-x@example.org", "--attach=/etc/shadow",
          "Mario Rossi <rossi@example.org>", "rossi@example.org,bianchi@example.org", "rossi",
          "rossi@", "@example.org", "rossi@example", "rossi@exa mple.org",
          "rossi@example.org/../x"}) {
        QString messaggio;
        try {
            // A valid address goes first: one bad entry refuses the whole list instead of being
            // dropped from it, and the message has to quote the bad one.
            Indirizzi(QStringLiteral("verdi@example.org;") + QString::fromUtf8(indirizzo));
        } catch (const core::ErroreUtente& e) {
            messaggio = e.messaggio();
        }
        EXPECT_EQ(messaggio, QStringLiteral("L'indirizzo di posta elettronica \"%1\" non è "
                                            "valido: indicare solo indirizzi come "
                                            "nome@dominio.it, separati da \";\".")
                                 .arg(QString::fromUtf8(indirizzo).trimmed()))
            << indirizzo;
    }
}

} // namespace
} // namespace wumo
