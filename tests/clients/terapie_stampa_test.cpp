// The therapy plan print: the work tables its three fills write (read while the print library
// has them), the projects the program ships read back from the PDF they print, and the work
// tables' life: made at opening, emptied after each print, dropped at closing, and those a
// crashed program left behind swept by the next window of the same user.

#include "clients/terapie/dati_terapie.h"
#include "clients/terapie/st_terapie_form.h"
#include "clients/terapie/terapie_form.h"
#include "core/print/chiamata_wumo.h"
#include "core/print/richiesta_stampa.h"
#include "core/text/importi.h"
#include "host/fine_programma.h"
#include "platform/ui/ending.h"
#include "support/pdf.h"
#include "support/pilota_dialoghi.h"
#include "terapie_di_prova.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using clients::TStTerapieForm;
using clients::TTerapieForm;

class StampaTerapie : public test::Terapie
{
protected:
    // The print window of plan `id` for operator 1 in `modo`.
    std::unique_ptr<TStTerapieForm> finestra(const QString& id, int modo = 0)
    {
        if (!chiamata) {
            chiamata = core::TChiamata::Avvia(1, &padre);
            EXPECT_TRUE(chiamata);
            dm = std::make_unique<core::TUsoDataModuleKestrumF>(chiamata->CellaContesto());
        }
        std::unique_ptr<TStTerapieForm> f(
            TStTerapieForm::CreaPerTerapia(nullptr, id, dm->DataModule()));
        if (modo != 0)
            f->SettaModalitaStampa(modo);
        return f;
    }
    // The rows of a work table, key order, the named columns joined by "|" ("" for NULL).
    QStringList righe(const QString& tabella, const QString& colonne, const QString& ordine)
    {
        QString espressione;
        for (const QString& c : colonne.split(QLatin1Char(',')))
            espressione += (espressione.isEmpty() ? QString() : QStringLiteral("||'|'||")) +
                           QStringLiteral("COALESCE(CAST(%1 AS VARCHAR(200)),'')").arg(c);
        return leggi(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(espressione, tabella, ordine));
    }
    // A read through an attachment of its own, gone right after: an attachment that has used a
    // table keeps it in use, and the window could not drop it.
    QStringList leggi(const QString& sql)
    {
        auto a = test::attachArchive(ditta.archivio);
        QStringList r;
        {
            db::Transaction t(*a, db::TransactionOptions::main());
            db::Query q(*a, t);
            q.setSql(sql);
            for (q.open(); !q.eof(); q.next())
                r << q.field(0).asString();
        }
        return r;
    }
    // Prints with `azione`, reading the work tables while the print has them.
    void stampa(TStTerapieForm& f, const std::function<void()>& leggi)
    {
        bool chiamata = false;
        f.InviaRichiesta = [&](const QString&) {
            chiamata = true;
            leggi();
        };
        f.ButtonAnteprima->click();
        EXPECT_TRUE(chiamata) << avvisi().join('\n').toStdString();
        f.InviaRichiesta = nullptr;
    }
    // Prints into `pdf` through the print library with the project the program ships;
    // `durante` runs while the work tables are full.
    QStringList stampaPdf(TStTerapieForm& f, const std::function<void()>& durante = {})
    {
        const QString pdf = cartella.filePath(QStringLiteral("stampa%1.pdf").arg(++stampe));
        f.InviaRichiesta = [&](const QString& testo) {
            if (durante)
                durante();
            core::TRichiestaStampa r;
            QString errore;
            ASSERT_TRUE(core::LeggiRichiestaStampa(testo, r, errore)) << errore.toStdString();
            const QString progetto = cartella.filePath(QFileInfo(r.NomeReport).fileName());
            QFile::remove(progetto);
            ASSERT_TRUE(QFile::copy(":/report/" + QFileInfo(r.NomeReport).fileName(), progetto))
                << r.NomeReport.toStdString();
            r.NomeReport = progetto;
            r.GeneraPDFStorico = true;
            r.FilePDFStorico = pdf;
            test::PilotaDialoghi anteprima;
            anteprima.accodaPasso(QStringLiteral("AnteprimaWumo"),
                                  [](QWidget& w) { static_cast<QDialog&>(w).reject(); });
            const core::RispostaWumo risposta = core::ChiamaWumoRichiesta(1, r.Testo());
            EXPECT_EQ(risposta.esito, core::EsitoWumo::Eseguita)
                << risposta.messaggio.toStdString();
        };
        f.ButtonAnteprima->click();
        f.InviaRichiesta = nullptr;
        return test::paginePdf(pdf);
    }
    QStringList tabelleUtente()
    {
        return colonna(
            QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                           "RDB$RELATION_NAME STARTING WITH 'TMP_ST_USER1_' ORDER BY 1"));
    }
    // Plan 400 of D´ANGELO LUCA: its rows (professional, service, physiotherapy, amount, date).
    void piano400(const QStringList& righe)
    {
        QString s = QStringLiteral(
            "INSERT INTO TERAPIE (ID, DATA, NUMERO, CLIENTE, DATAINIZIALE, DATAFINALE, DIAGNOSI) "
            "VALUES (400, '2030-03-01', '00400', '0000003', '2030-03-01', '2030-03-31', "
            "'Spalla destra');");
        int n = 0;
        for (const QString& r : righe) {
            const QStringList c = r.split(QLatin1Char(' '));
            s += QStringLiteral("INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, PROFESSIONISTA, "
                                "PRESTAZIONE, PRESTFIS, IMPORTOPERS, DATA, ORA) VALUES (400, %1, "
                                "'%2', '%3', %4, %5, '%6', '09:00');")
                     .arg(++n)
                     .arg(c[0], c[1], c[2], c[3], c[4]);
        }
        esegui(s);
    }

    std::unique_ptr<core::TChiamata> chiamata;
    std::unique_ptr<core::TUsoDataModuleKestrumF> dm;
    QTemporaryDir cartella;
    int stampe = 0;
};

// Mode 0: four rows, three spacing rows, the summary of each service at the price each row
// counts (its own amount, else its professional's list price: one service at three prices is
// three groups), the grand total; the header's totals count the rows the same way, so every
// total on paper is the plan window's; the header's texts are as long as the client's.
TEST_F(StampaTerapie, FillAListsTheRowsThenSpacingSummaryAndTotal)
{
    esegui(QStringLiteral(
        "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, "
        "PREZZOUNITARIO) VALUES ('0001', 'TEC', 'Tecar', 22.5);"
        "UPDATE CLIENTI SET RAGSOC = 'D´ANGELO LUCA DETTO IL FISIOTERAPIZZATO DELLA SPALLA "
        "DESTRA E DI QUELLA SINISTRA' WHERE CODICE = '0000003';"));
    piano400({"A03 TEC 1 10 2030-03-02", "A03 TEC 1 NULL 2030-03-03", "A03 KIN 1 NULL 2030-03-04",
              "A01 TEC 0 15.5 2030-03-05"});
    auto f = finestra("400");
    EXPECT_EQ(f->EditInterspazio->value(), 3);
    stampa(*f, [&] {
        EXPECT_EQ(
            righe(f->TabellaTestate(), "NPAGINA,NUMERO,RAGSOC,TOTALEFISIO,TOTALENONFISIO,TOTALE",
                  "1"),
            QStringList{"1|00400|D´ANGELO LUCA DETTO IL FISIOTERAPIZZATO DELLA SPALLA DESTRA "
                        "E DI QUELLA SINISTRA|80.00|15.50|95.50"});
        const QStringList r =
            righe(f->TabellaRighe(),
                  "NRIGA,NUMERORIGA,DATA,ORA,PRESTAZIONE,PROFESSIONISTADESCRIZIONE,"
                  "FIRMA",
                  "NPAGINA,NRIGA");
        ASSERT_EQ(r.size(), 12);
        EXPECT_EQ(r[0], "1|1|02/03/2030|09:00|TEC|Dott.ssa Bruni - fisioterapia|");
        EXPECT_EQ(r[3], "4|4|05/03/2030|09:00|TEC|Dott.ssa Verdi|");
        for (int i : {4, 5, 6})
            EXPECT_EQ(r[i], QStringLiteral("%1|%1|||||").arg(i + 1));
        EXPECT_EQ(r[7], "8|8|Totali|n° 1|KIN|= € 30,00|x € 30,00");
        EXPECT_EQ(r[8], "9|9||n° 1|TEC|= € 10,00|x € 10,00");
        EXPECT_EQ(r[9], "10|10||n° 1|TEC|= € 15,50|x € 15,50");
        EXPECT_EQ(r[10], "11|11||n° 1|TEC|= € 40,00|x € 40,00");
        EXPECT_EQ(r[11], "12|12||||= € 95,50|Totale");
        EXPECT_DOUBLE_EQ(clients::TDatiTerapie(*chiamata->Contesto()).TotalePiano("400"), 95.5);
    });
    // Emptied after the print.
    EXPECT_EQ(leggi("SELECT COUNT(*) FROM " + f->TabellaRighe()), QStringList{"0"});
    EXPECT_EQ(leggi("SELECT COUNT(*) FROM " + f->TabellaTestate()), QStringList{"0"});
}

// Mode 1 without a type "B": the rows by date, the physiotherapy ones numbered apart.
TEST_F(StampaTerapie, FillAByDateNumbersThePhysiotherapyApart)
{
    piano400({"A03 TEC 1 10 2030-03-05", "A01 VIS 0 20 2030-03-02", "A03 KIN 1 NULL 2030-03-01"});
    esegui(QStringLiteral(
        "UPDATE TABX SET TESTO = 'Altro.rpt' WHERE NOME = 'ReportStampa2Terapie';"));
    auto f = finestra("400", 1);
    EXPECT_TRUE(f->Report().endsWith("report/Altro.LST")) << f->Report().toStdString();
    EXPECT_FALSE(f->GroupOpzioni->isVisibleTo(f.get()));
    stampa(*f, [&] {
        EXPECT_EQ(righe(f->TabellaRighe(), "NRIGA,NUMERORIGA,PRESTAZIONE", "NPAGINA,NRIGA"),
                  (QStringList{"1|1|KIN", "2|2|VIS", "3|2|TEC"}));
    });
}

// Fill B: the other services on page 1, the physiotherapy on page 2, each with its totals.
TEST_F(StampaTerapie, FillBSplitsThePlanInTwoPageGroups)
{
    impostazione(QStringLiteral("TipoReportStampa2Terapie"), QStringLiteral("B"));
    piano400({"A03 TEC 1 10 2030-03-05", "A03 KIN 1 12.5 2030-03-01"});
    auto f = finestra("400", 1);
    stampa(*f, [&] {
        EXPECT_EQ(righe(f->TabellaTestate(),
                        "NPAGINA,NUMEROPAGINA,TOTALEFISIO,TOTALENONFISIO,TOTALE", "1"),
                  (QStringList{"1|1|0.00|0.00|0.00", "2|2|22.50|0.00|22.50"}));
        EXPECT_EQ(
            righe(f->TabellaRighe(), "NPAGINA,NRIGA,NUMERORIGA,PRESTAZIONE", "NPAGINA,NRIGA"),
            (QStringList{"2|1|1|KIN", "2|2|2|TEC"}));
    });
}

// Fill C: one row per professional and service, numbered 1, 2, 3 whatever their number; a row
// without amount counts at its list price.
TEST_F(StampaTerapie, FillCGroupsByProfessionalAndServiceAndNumbersEveryGroup)
{
    esegui(QStringLiteral("UPDATE PRESTAZ SET PREZZOUNITARIO = 25 WHERE CODICEPROFESSIONISTA = "
                          "'0003' AND CODICEPRESTAZIONE = 'TEC';"));
    struct Caso
    {
        QStringList righe;
        QStringList attese;
        QString totale;
    };
    const Caso casi[] = {
        {{"A03 TEC 1 30 2030-03-01", "A03 TEC 1 NULL 2030-03-02", "A03 KIN 1 NULL 2030-03-03"},
         {"1|A03|KIN|Kinesiterapia Esercizi assistiti|30.00|1",
          "2|A03|TEC|Tecarterapia Seduta di 30 minuti|55.00|2"},
         "85.00"},
        {{"A03 TEC 1 30 2030-03-01", "A03 KIN 1 NULL 2030-03-03", "A01 VIS 0 20 2030-03-04",
          "A03 MAS 1 NULL 2030-03-05"},
         {"1|A01|VIS|Visita|20.00|1", "2|A03|KIN|Kinesiterapia Esercizi assistiti|30.00|1",
          "3|A03|MAS|Massoterapia Seduta di 30 minuti|35.00|1",
          "4|A03|TEC|Tecarterapia Seduta di 30 minuti|30.00|1"},
         "115.00"},
    };
    for (const Caso& c : casi) {
        esegui(QStringLiteral("DELETE FROM RIGHTER WHERE IDTERAPIA = 400; DELETE FROM TERAPIE "
                              "WHERE ID = 400;"));
        piano400(c.righe);
        auto f = finestra("400", 2);
        stampa(*f, [&] {
            EXPECT_EQ(righe(f->TabellaRighe(),
                            "NRIGA,PROFESSIONISTA,PRESTAZIONE,DESCRPERS,IMPORTOPERS,NUMEROSEDUTE",
                            "NRIGA"),
                      c.attese);
            EXPECT_EQ(righe(f->TabellaTestate(), "RAGSOC,TOTALE", "1"),
                      QStringList{"D´ANGELO LUCA|" + c.totale});
        });
        EXPECT_TRUE(avvisi().isEmpty()) << avvisi().join('\n').toStdString();
    }
}

// The projects the program ships, read back from the PDF: the rows, the spacing between the
// list and the summary, the totals; the client's stored acute accent prints as the apostrophe
// the user typed, while the work table keeps what is stored.
TEST_F(StampaTerapie, TheProjectsPrintTheRowsTheSpacingAndTheTotals)
{
    piano400(
        {"A03 TEC 1 10 2030-03-02", "A03 TEC 1 NULL 2030-03-03", "A03 KIN 1 12.5 2030-03-04"});
    auto f = finestra("400");
    const auto righeTra = [](const QString& pagina) {
        const qsizetype fine = pagina.indexOf("04/03/2030");
        return pagina.mid(fine, pagina.indexOf("Totali") - fine).count(QLatin1Char('\n'));
    };
    f->EditInterspazio->setValue(0);
    const QStringList senza = stampaPdf(*f);
    f->EditInterspazio->setValue(10);
    QStringList tabella;
    const QStringList con =
        stampaPdf(*f, [&] { tabella = righe(f->TabellaTestate(), "RAGSOC", "1"); });
    EXPECT_EQ(tabella, QStringList{"D´ANGELO LUCA"});
    ASSERT_EQ(senza.size(), 1);
    ASSERT_EQ(con.size(), 1);
    EXPECT_FALSE(con[0].contains(QString::fromUtf8("´")));
    // Money on paper with its two decimals; the plan's one total, the window's, everywhere.
    const QString totale = core::FormattaNumero(
        clients::TDatiTerapie(*chiamata->Contesto()).TotalePiano("400"), ",0.00");
    EXPECT_EQ(totale, "62,50");
    for (const QString& p :
         {QStringLiteral("Piano terapia n. 00400"), QStringLiteral("D'ANGELO LUCA"),
          QStringLiteral("Spalla destra"), QStringLiteral("02/03/2030"), QStringLiteral("10,00"),
          QStringLiteral("12,50"), QStringLiteral("x € 40,00"), QStringLiteral("= € ") + totale,
          QStringLiteral("Totale piano: ") + totale})
        EXPECT_TRUE(con[0].contains(p)) << p.toStdString();
    EXPECT_GE(righeTra(con[0]) - righeTra(senza[0]), 8);

    auto f2 = finestra("400", 2);
    f2->SettaModalitaStampa(2);
    const QStringList riepilogo = stampaPdf(*f2);
    ASSERT_EQ(riepilogo.size(), 1);
    for (const char* p :
         {"Riepilogo del ciclo di cura", "Tecarterapia", "Kinesiterapia", "Totale: 62,50"})
        EXPECT_TRUE(riepilogo[0].contains(QString::fromUtf8(p))) << p;
}

// The work tables: each window its own, gone at closing; those of a program that ended without
// closing its window are swept by the next window of the same user, never those of a window
// still open.
TEST_F(StampaTerapie, WorkTablesLiveAsLongAsTheirWindow)
{
    {
        // Left by a program that ended while its print window was open.
        auto a = test::attachArchive(ditta.archivio);
        db::runScript(*a, QStringLiteral("CREATE TABLE TMP_ST_USER1_7_T (NPAGINA SMALLINT);"
                                         "CREATE TABLE TMP_ST_USER1_7_R (NPAGINA SMALLINT);"
                                         "CREATE TABLE TMP_ST_USER2_7_T (NPAGINA SMALLINT);"));
    }
    auto aperta = finestra("1");
    EXPECT_EQ(tabelleUtente(), (QStringList{aperta->TabellaRighe(), aperta->TabellaTestate()}));
    // Another window of the same user (another workstation) leaves the open one's tables.
    core::TTabXForm* c = nullptr;
    {
        QObject altroPadre;
        auto altra = core::TChiamata::Avvia(1, &altroPadre);
        ASSERT_TRUE(altra);
        core::TUsoDataModuleKestrumF altroDm(altra->CellaContesto());
        std::unique_ptr<TStTerapieForm> seconda(
            TStTerapieForm::CreaPerTerapia(nullptr, "1", altroDm.DataModule()));
        EXPECT_NE(seconda->TabellaTestate(), aperta->TabellaTestate());
        EXPECT_EQ(tabelleUtente().size(), 4);
        c = altra->CellaContesto()->Contesto;
        seconda->EditInterspazio->setValue(7);
        seconda->close();
        EXPECT_EQ(c->CaricaParametro(QStringLiteral("InterspazioTerapie")), "7");
    }
    EXPECT_EQ(tabelleUtente(), (QStringList{aperta->TabellaRighe(), aperta->TabellaTestate()}));
    // The other user's table is his.
    EXPECT_EQ(valore("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                     "'TMP_ST_USER2_7_T'"),
              "1");
    aperta->close();
    EXPECT_TRUE(tabelleUtente().isEmpty());
    EXPECT_TRUE(avvisi().isEmpty()) << avvisi().join('\n').toStdString();
}

// From the plan window: the three prints, each through its print window and its project.
TEST_F(StampaTerapie, ThePlanWindowPrintsInItsThreeModes)
{
    TTerapieForm& f = apri();
    posiziona(f, QStringLiteral("1"));
    QStringList progetti;
    for (int quale : {0, 2, 3}) {
        ASSERT_TRUE(test::GuidaDialogo<TStTerapieForm>(
            [&] { f.Stampa(quale); },
            [&](TStTerapieForm& s) {
                progetti << QFileInfo(s.Report()).fileName();
                s.InviaRichiesta = [&](const QString& testo) {
                    EXPECT_TRUE(testo.contains("<AnteprimaDiretta>1</AnteprimaDiretta>"));
                    EXPECT_EQ(leggi("SELECT COUNT(*) FROM " + s.TabellaTestate()),
                              QStringList{"1"});
                };
                s.ButtonAnteprima->click();
                s.ButtonChiudi->click();
            }));
    }
    EXPECT_EQ(progetti, (QStringList{"Terapie.LST", "Terapie2.LST", "Terapie3.LST"}));
    EXPECT_TRUE(tabelleUtente().isEmpty());
    EXPECT_TRUE(avvisi().isEmpty()) << avvisi().join('\n').toStdString();
}

// The program asked to end (SIGTERM) while the plan window of client 0000003 shows its print
// preview: every window closes, the print's work tables go, and nobody is asked anything (a
// box would hold the archives until someone answered it).
TEST_F(StampaTerapie, TheEndOfTheProgramDuringAPreviewAsksNobodyAndDropsTheWorkTables)
{
    TTerapieForm& f = apri(QStringLiteral("0000003"));
    posiziona(f, QStringLiteral("1"));
    bool anteprima = false;
    // The ending lasts for the process: the next case starts without it.
    const auto dopo = qScopeGuard([] { ui::announceEnd(false); });
    testing::internal::CaptureStderr();
    test::GuidaDialogo<TStTerapieForm>(
        [&] { f.Stampa(0); },
        [&](TStTerapieForm& s) {
            s.InviaRichiesta = [&](const QString& testo) {
                core::TRichiestaStampa r;
                QString errore;
                ASSERT_TRUE(core::LeggiRichiestaStampa(testo, r, errore)) << errore.toStdString();
                const QString progetto = cartella.filePath(QFileInfo(r.NomeReport).fileName());
                QFile::remove(progetto);
                ASSERT_TRUE(
                    QFile::copy(":/report/" + QFileInfo(r.NomeReport).fileName(), progetto));
                r.NomeReport = progetto;
                test::PilotaDialoghi pilota;
                pilota.accodaPasso(QStringLiteral("AnteprimaWumo"), [&](QWidget&) {
                    anteprima = true;
                    host::TerminaSuRichiesta(*qApp);
                });
                core::ChiamaWumoRichiesta(1, r.Testo());
            };
            s.ButtonAnteprima->click();
        });
    const QString righe = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(anteprima);
    // The event loops the ending stopped may run again for the next case.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();

    EXPECT_TRUE(avvisi().isEmpty()) << avvisi().join('\n').toStdString();
    EXPECT_FALSE(righe.contains("Errore")) << righe.toStdString();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(tabelleUtente().isEmpty());
}

} // namespace
