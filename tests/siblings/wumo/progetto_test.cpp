// The print library's layout reader and expressions: the grid projects the core writes, and
// what a project written elsewhere may hold.

#include "siblings/wumo/espressione.h"
#include "siblings/wumo/progetto.h"
#include "siblings/wumo/sorgenti.h"

#include "core/print/progetto_griglia.h"
#include "platform/os/codepage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace wumo {
namespace {

const QList<core::TColonnaStampaGriglia> kColonne = {
    {QStringLiteral("CODICE"), QStringLiteral("Codice"), 100},
    {QStringLiteral("RAGSOC"), QStringLiteral("Ragione \"sociale\""), 300},
    {QStringLiteral("CITTA"), QStringLiteral("Città"), 400},
};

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
    EXPECT_EQ(larghezze, (QList<double>{26, 79, 90}));
    EXPECT_EQ(dati[1].testo.espressione.Nomi(), QStringList{QStringLiteral("RAGSOC")});
    EXPECT_TRUE(dati[0].testo.aCapo);
    EXPECT_FALSE(dati[2].testo.aCapo); // the forced last column is cut
    EXPECT_TRUE(dati[0].bordoSinistro && dati[0].bordoSotto);
    EXPECT_FALSE(dati[0].sfondo); // a background colour not filled
    EXPECT_DOUBLE_EQ(dati[0].testo.carattere.punti, 8);
    EXPECT_EQ(titoli[2].testo.allineamento, Allineamento::Centro);
    EXPECT_EQ(titoli[2].testo.espressione.Valuta({}), QStringLiteral("Città"));
    // A title typed with double quotes inside still prints as typed.
    EXPECT_EQ(titoli[1].testo.espressione.Valuta({}), QStringLiteral("Ragione \"sociale\""));

    ASSERT_EQ(p.testi.size(), 2);
    EXPECT_EQ(p.testi[0].righe.size(), 2);
    EXPECT_EQ(p.testi[0].righe[0].espressione.Valuta({}), QStringLiteral("Elenco"));
    EXPECT_EQ(p.testi[1].condizione, Condizione::Sempre);
    EXPECT_EQ(p.testi[1].righe[0].allineamento, Allineamento::Destra);
    EXPECT_EQ(p.testi[1].righe[0].espressione.Valuta({}, 2, 3), QStringLiteral("Pag. 2 di 3"));
}

TEST(ProgettoWumo, LeggeIlProgettoOrizzontaleSenzaNumeriDiPagina)
{
    const Progetto p = Griglia(QStringLiteral("ORIZZONTALE"), false, false);
    EXPECT_TRUE(p.orizzontale);
    EXPECT_DOUBLE_EQ(p.pagina.width(), 296.9);
    EXPECT_DOUBLE_EQ(p.pagina.height(), 210);
    ASSERT_TRUE(p.tabella);
    EXPECT_EQ(p.tabella->corpo[0].size(), 3);
    EXPECT_EQ(p.tabella->intestazione[0][0].testo.allineamento, Allineamento::Sinistra);
    EXPECT_EQ(p.testi[1].condizione, Condizione::Mai);
}

TEST(ProgettoWumo, PassaOltreCioCheNonConosce)
{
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
        ADD_FAILURE() << "letto un file che non c'è";
    } catch (const Errore& e) {
        EXPECT_TRUE(e.testo().startsWith(QStringLiteral("Impossibile leggere il progetto di "
                                                        "stampa \"") +
                                         QDir::toNativeSeparators(manca)))
            << e.testo().toStdString();
    }
    const QString altro = cartella.filePath(QStringLiteral("foto.lst"));
    QFile f(altro);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    f.close();
    try {
        LeggiProgetto(altro);
        ADD_FAILURE() << "letta un'immagine come progetto";
    } catch (const Errore& e) {
        EXPECT_EQ(e.testo(),
                  QStringLiteral("Il file \"foto.lst\" non è un progetto di stampa leggibile."));
    }
}

struct CasoEspressione
{
    const char* nome;
    QString testo;
    QString atteso;
};

class EspressioneWumo : public testing::TestWithParam<CasoEspressione>
{
};

TEST_P(EspressioneWumo, Valore)
{
    const auto nomi = [](const QString& n) -> std::optional<QString> {
        if (n.compare(QLatin1String("RAGSOC"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("ROSSI MARIO");
        return std::nullopt;
    };
    EXPECT_EQ(Espressione::Leggi(GetParam().testo).Valuta(nomi, 2, 3), GetParam().atteso);
}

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
        CasoEspressione{"funzione_sconosciuta", QStringLiteral("Date$(\"dd.mm.yyyy\")"),
                        QStringLiteral("Date$(\"dd.mm.yyyy\")")}),
    [](const testing::TestParamInfo<CasoEspressione>& i) { return std::string(i.param.nome); });

struct CasoSelect
{
    const char* nome;
    QString sql;
    bool accettata;
};

class SoloSelect : public testing::TestWithParam<CasoSelect>
{
};

TEST_P(SoloSelect, Testo)
{
    EXPECT_EQ(SoloUnaSelect(GetParam().sql), GetParam().accettata) << GetParam().sql.toStdString();
}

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

} // namespace
} // namespace wumo
