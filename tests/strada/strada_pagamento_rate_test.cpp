// The lookups on the company's accounting archive, on the demo archives as `make run` leaves
// them: the instalment's payment chosen from the payment terms and carried into its fee note,
// and each lookup the windows send to the accounting archive opening its list, with the
// archive opened in this process and through the local Firebird server. The lookup's place
// and column widths stay in the main archive; the accounting program's own settings table is
// never touched.

#include "core/context/tabx_form.h"
#include "core/lookup/ricerca_qor.h"
#include "core/lookup/richiesta_qor.h"
#include "support/archivi.h"
#include "support/pilota_dialoghi.h"
#include "support/strada.h"
#include "support/strada_demo.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using test::Digita;
using test::Premi;
using test::Trova;

using StradaPagamentoRate = test::StradaDemo;

const QString kFinestraRicerca = QStringLiteral("QorRicercheForm");

// Every row of the accounting program's settings table, to prove it unchanged.
const QString kTabXContabile = QStringLiteral(
    "SELECT LIST(CODICE || ':' || COALESCE(NOME, '-') || ':' || COALESCE(TESTO, '-') || ':' || "
    "COALESCE(UTENTE, -1), '|') FROM (SELECT * FROM TABX ORDER BY CODICE)");

// The card's instalment page on ROSSI MARIO, a new instalment of 90 paid today: "Pagamento"
// opens the accounting archive's payment terms, the second one is chosen; saved, then made
// into its fee note, which carries that payment.
TEST_F(StradaPagamentoRate, IlPagamentoSceltoDallElencoArrivaNellaRataENellaParcella)
{
    const QString tabxContabile = Contabilita(kTabXContabile);
    const QString codice =
        Contabilita("SELECT FIRST 1 SKIP 1 CODICE FROM PAGAMENT ORDER BY CODICE");
    const QString descrizione =
        Contabilita("SELECT DESCRIZIONE FROM PAGAMENT WHERE CODICE=" + codice);
    const int pagamenti = Contabilita("SELECT COUNT(*) FROM PAGAMENT").toInt();
    ASSERT_GE(pagamenti, 2);

    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    test::SuRossi(*scheda);
    ASSERT_FALSE(HasFailure());
    Premi(Trova<QPushButton>(*scheda, "Principale_ButtonRate"));
    Premi(Trova<QPushButton>(*scheda, "Rate_FrameEdit1/ButtonNuovo"));
    QWidget* rata = Trova<QWidget>(*scheda, "Rate_FrameEdit2");
    ASSERT_TRUE(rata && rata->isVisible());
    Digita(*Trova<QLineEdit>(*rata, "EditPianoPagamento"), "90");
    Digita(*Trova<QLineEdit>(*rata, "EditPagato"), "90");

    scatole.accodaPasso(kFinestraRicerca, [&](QWidget& w) {
        test::Attiva(w);
        test::Fotografa(w, "pagamento_rate_01_elenco_pagamenti");
        auto* griglia = Trova<QTableView>(w, "GrigliaQor");
        ASSERT_NE(griglia, nullptr);
        EXPECT_EQ(test::Righe(griglia).size(), pagamenti)
            << test::Righe(griglia).join('\n').toStdString();
        const int riga = test::RigaCon(griglia, {codice, descrizione});
        ASSERT_GE(riga, 0) << test::Righe(griglia).join('\n').toStdString();
        test::ScegliRiga(griglia, riga);
        Premi(Trova<QPushButton>(w, "OK"));
    });
    Premi(Trova<QPushButton>(*rata, "ButtonPagamento"));
    EXPECT_EQ(scatole.passiRimasti(), 0)
        << "the payment terms did not open: " << scatole.testi().join('\n').toStdString();
    EXPECT_EQ(scatole.testi(), QStringList{});
    EXPECT_EQ(Trova<QLineEdit>(*rata, "EditPagamento")->text(), codice);
    auto* nomePagamento = Trova<QLineEdit>(*rata, "EditDescrizionePagamento");
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] {
        return nomePagamento->text() == descrizione;
    })) << nomePagamento->text().toStdString();

    Premi(Trova<QPushButton>(*rata, "ButtonMovitoRata"));
    EXPECT_EQ(Trova<QComboBox>(*rata, "ComboMotivoRata")->currentText(), "ACCONTO");
    auto* consenso = Trova<QRadioButton>(*rata, "RadioAcconsento");
    QTest::mouseClick(consenso, Qt::LeftButton, Qt::NoModifier, QPoint(6, consenso->height() / 2));
    Premi(Trova<QPushButton>(*rata, "ButtonMemorizza"));
    EXPECT_EQ(scatole.testi(), QStringList{});
    const QString idRata = Principale("SELECT MAX(ID) FROM G_RATE WHERE CODICECLIENTE='0000001'");
    EXPECT_EQ(Principale("SELECT PAGAMENTO FROM G_RATE WHERE ID=" + idRata), codice);

    const int fatturePrima = Contabilita("SELECT COUNT(*) FROM FATTURE").toInt();
    scatole.accodaPasso("FatturaForm", [&](QWidget& w) {
        test::Fotografa(w, "pagamento_rate_02_parcella");
        Premi(Trova<QPushButton>(w, "ButtonChiudi"));
    });
    Premi(Trova<QPushButton>(*scheda, "Rate_FrameEdit1/ButtonEditaParcella"));
    EXPECT_EQ(scatole.passiRimasti(), 0) << scatole.testi().join('\n').toStdString();
    EXPECT_EQ(Contabilita("SELECT COUNT(*) FROM FATTURE").toInt(), fatturePrima + 1);
    const QString interno =
        Principale("SELECT CODICEINTERNOPARCELLA FROM G_RATE WHERE ID=" + idRata);
    ASSERT_FALSE(interno.isEmpty());
    EXPECT_EQ(Contabilita("SELECT PAGAMENTO FROM FATTURE WHERE ID=" + interno), codice);

    // The window's place and layout went where the main archive's lookups keep theirs.
    EXPECT_EQ(Principale("SELECT COUNT(*) FROM TABX WHERE NOME='LayoutQorGrid_PAGAMENT' AND "
                         "CODPROGETTO='522' AND CODSITUAZIONE='19' AND UTENTE=1"),
              "1");
    EXPECT_EQ(Principale("SELECT COUNT(*) FROM STOPOS1 WHERE CODICEUTENTE=1 AND "
                         "CODICEPROGETTO=522 AND CODICESITUAZIONE=18"),
              "1");
    EXPECT_EQ(Contabilita(kTabXContabile), tabxContabile);
    EXPECT_EQ(scatole.testi(), QStringList{});
    test::ScegliScheda(Trova<QTabBar>(*scheda, "TabSetGestPres"), 0);
    Chiudi(scheda, Trova<QPushButton>(*scheda, "Principale_ButtonChiudi"));
}

// A lookup the windows send to the accounting archive, as they build it.
struct CasoContabile
{
    const char* tabella;
    std::function<core::TRichiestaQor(const QString& corrente)> richiesta;
    const char* corrente; // the code the list is opened on, and then chosen
    friend void PrintTo(const CasoContabile& c, std::ostream* os) { *os << c.tabella; }
};

const CasoContabile kCasiContabili[] = {
    {"PAGAMENT",
     [](const QString& c) {
         return core::RichiestaPagamenti({522, 18, 19}, c);
     },
     "2"},
    {"BANCHE",
     [](const QString& c) {
         return core::RichiestaBanche({511, 60, 61}, c);
     },
     "2"},
    {"NATGIU",
     [](const QString& c) {
         return core::RichiestaNatureGiuridiche({511, 62, 63}, c);
     },
     "SRL"},
};

// Each lookup on the accounting archive opens its whole list, standing on the current code, and
// answers the chosen one; its grid's layout is kept in the main archive under its codes; the
// accounting program's settings table stays as it was.
void ApreOgniElencoContabile(const std::function<QString(const QString&)>& contabilita,
                             const std::function<QString(const QString&)>& principale)
{
    const QString tabxContabile = contabilita(kTabXContabile);
    for (const CasoContabile& c : kCasiContabili) {
        SCOPED_TRACE(c.tabella);
        const QString tabella = QString::fromLatin1(c.tabella);
        const QString codici = contabilita("SELECT LIST(CODICE, '|') FROM (SELECT CODICE FROM " +
                                           tabella + " ORDER BY CODICE)");
        ASSERT_FALSE(codici.isEmpty());
        const QString corrente = QString::fromLatin1(c.corrente);
        const core::TRichiestaQor r = c.richiesta(corrente);
        test::PilotaDialoghi scatole;
        scatole.accodaPasso(kFinestraRicerca, [&](QWidget& w) {
            auto* griglia = Trova<QTableView>(w, "GrigliaQor");
            ASSERT_NE(griglia, nullptr);
            QStringList mostrati;
            for (const QString& riga : test::Righe(griglia))
                mostrati << riga.section('|', 0, 0);
            mostrati.sort();
            QStringList attesi = codici.split('|');
            attesi.sort();
            EXPECT_EQ(mostrati, attesi);
            EXPECT_EQ(griglia->currentIndex().siblingAtColumn(0).data().toString(), corrente);
            Premi(Trova<QPushButton>(w, "OK"));
        });
        EXPECT_EQ(core::ChiamaRicercaQor(1, 0, r.Testo(), core::TAvvisiKolfen::DataModule),
                  corrente);
        EXPECT_EQ(scatole.passiRimasti(), 0) << scatole.testi().join('\n').toStdString();
        EXPECT_TRUE(scatole.testi().isEmpty()) << scatole.testi().join('\n').toStdString();
        EXPECT_EQ(
            principale(QStringLiteral("SELECT COUNT(*) FROM TABX WHERE NOME='LayoutQorGrid_%1' "
                                      "AND CODPROGETTO='%2' AND CODSITUAZIONE='%3' AND "
                                      "UTENTE=1")
                           .arg(tabella)
                           .arg(r.CodiceProgetto)
                           .arg(r.SituazioneQorGrid)),
            "1");
    }
    EXPECT_EQ(contabilita(kTabXContabile), tabxContabile);
}

TEST_F(StradaPagamentoRate, OgniRicercaSullArchivioContabileApreIlSuoElenco)
{
    ApreOgniElencoContabile([&](const QString& sql) { return Contabilita(sql); },
                            [&](const QString& sql) { return Principale(sql); });
}

// The same with the accounting archive reached through the local Firebird server.
TEST_F(StradaPagamentoRate, OgniRicercaSullArchivioContabileApreIlSuoElencoDalServer)
{
    QString perche;
    ASSERT_TRUE(test::serverAvailable(&perche)) << perche.toStdString();
    const QString cartella =
        test::serverFolder() +
        QStringLiteral("/ricerche_contabili_%1").arg(QCoreApplication::applicationPid());
    QDir(cartella).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(cartella));
    const QString file = cartella + QStringLiteral("/contabilita.fdb");
    contabilita.reset();
    ASSERT_TRUE(QFile::copy(stato.archivioContabile, file));
    // The server runs as its own user.
    const auto tutti = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    QFile::setPermissions(cartella, tutti | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                        QFileDevice::ExeOther);
    QFile::setPermissions(file, tutti);
    const QString sulServer = QStringLiteral("localhost:") + file;
    {
        core::TTabXForm ctx(nullptr, 0);
        ctx.SetUserPerNum(1);
        ctx.ScriviParametroMarvito(QStringLiteral("DEMO"), QStringLiteral("Archivio Brelona FB"),
                                   sulServer);
    }
    {
        std::unique_ptr<db::Database> server = test::attachArchive(sulServer);
        ASSERT_TRUE(server && server->connected());
        ApreOgniElencoContabile([&](const QString& sql) { return test::scalar(*server, sql); },
                                [&](const QString& sql) { return Principale(sql); });
    }
    QDir(cartella).removeRecursively();
}

} // namespace
