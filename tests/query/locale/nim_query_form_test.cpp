// The local query window offscreen, opened through the core's seam as the accounting lookups
// open it: the query road that brings a code back, the one-record road, and two windows at
// once on one work folder.

#include "query/locale/nim_query_form.h"

#include "query/finestre/dialoghi_avanzati.h"
#include "query/finestre/dialoghi_tabelle.h"

#include "core/grid/strumento_query_locale.h"
#include "platform/ui/scripted_prompts.h"
#include "query/finestre/query_form.h"
#include "query/locale/motore_locale.h"
#include "support/pilota_dialoghi.h"
#include "support/tabelle_locali_prova.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace query;

namespace {

class FinestraQueryLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dati.isValid() && lavoro.isValid());
        test::CreaClientiLocali(dati.path());
        test::CreaFattureLocali(dati.path());
        InstallaStrumentoQueryLocale();
    }
    core::TRichiestaQueryLocale Richiesta(const QString& tabella)
    {
        core::TRichiestaQueryLocale r;
        r.CartellaTabella = dati.path();
        r.Tabella = tabella;
        r.DirectoryLavoro = lavoro.path();
        r.Ditta = "DEMO2";
        r.AvvisoRitorno = "Attenzione: Mancano i campi chiave";
        return r;
    }
    QTemporaryDir dati, lavoro;
};

template <typename T> T* Figlio(QWidget& w, const char* nome)
{
    T* f = w.findChild<T*>(QString::fromLatin1(nome));
    EXPECT_NE(f, nullptr) << nome;
    return f;
}

TEST_F(FinestraQueryLocale, TheQueryRoadBringsBackTheCodeOfTheRowChosen)
{
    test::PilotaDialoghi pilota;
    // On the invoices there is no Codice: the lookup's warning, and the window stays open.
    pilota.accodaPasso("NimQueryForm", [](QWidget& w) {
        auto& f = static_cast<TNimQueryForm&>(w);
        EXPECT_EQ(f.windowTitle(), "Query - Ditta: DEMO2");
        EXPECT_TRUE(f.ButtonAggiungiT->isHidden());
        EXPECT_TRUE(f.ButtonElabAvanzate->isHidden());
        EXPECT_EQ(f.ButtonRitornaQuery->text(), "S&trutt.");
        f.ButtonEseguiInterrogazione->click();
        EXPECT_EQ(Figlio<QLabel>(w, "LabelNumeroRecord")->text(), "6");
        Figlio<QPushButton>(w, "ButtonRitorna")->click();
        EXPECT_TRUE(f.isVisible());
        f.ButtonChiudi2->click();
    });
    QString codice, errore;
    EXPECT_FALSE(core::ApriQueryLocale(Richiesta("FATTURE.DB"), codice, errore));
    EXPECT_EQ(pilota.testi(), QStringList{"Attenzione: Mancano i campi chiave"});

    pilota.accodaPasso("NimQueryForm", [](QWidget& w) {
        auto& f = static_cast<TNimQueryForm&>(w);
        // Only the clients outside Roma.
        auto& d = f.Definizione();
        for (int i = 0; i < d.rowCount(); ++i)
            if (d.Definizione()[i].Nome == "Citta")
                d.ImpostaCondizione(i, "(Citta <> 'Roma')");
        f.ButtonEseguiInterrogazione->click();
        EXPECT_EQ(f.TabRispTmp().rows.size(), 2);
        f.DBGrid2->setCurrentIndex(f.DBGrid2->model()->index(1, 0));
        Figlio<QPushButton>(w, "ButtonRitorna")->click();
    });
    EXPECT_TRUE(core::ApriQueryLocale(Richiesta("CLIENTI.DB"), codice, errore));
    EXPECT_EQ(codice, "00200");
    EXPECT_EQ(pilota.passiRimasti(), 0);
}

TEST_F(FinestraQueryLocale, TheOneRecordRoadShowsTheLookupsRecord)
{
    {
        // A code with an apostrophe stays one value of the condition.
        localtables::Table t(dati.path(), "CLIENTI");
        t.open(localtables::OpenMode::Exclusive);
        t.append({QStringLiteral("D'AN"), QStringLiteral("Apostrofo"), QStringLiteral("Bari")});
    }
    const std::pair<QString, QString> casi[] = {{"00123", "Società Àlfa"}, {"D'AN", "Apostrofo"}};
    for (const auto& [codice, nome] : casi) {
        SCOPED_TRACE(codice.toStdString());
        test::PilotaDialoghi pilota;
        pilota.accodaPasso("NimQueryForm", [&](QWidget& w) {
            auto& f = static_cast<TNimQueryForm&>(w);
            QString doppio = codice;
            doppio.replace("'", "''");
            EXPECT_EQ(f.Definizione().Definizione()[0].Condizione, "(Codice = '" + doppio + "')");
            EXPECT_TRUE(f.UnRecordAttivo());
            EXPECT_FALSE(f.ButtonRitornaQuery->isEnabled());
            EXPECT_FALSE(f.ButtonElabAvanzate->isHidden()); // the data folder is set
            EXPECT_EQ(f.TabRispTmp().rows.size(), 1);
            const QAbstractItemModel* m = f.DBGridUnRecord->model();
            ASSERT_EQ(m->rowCount(), 3);
            EXPECT_EQ(m->index(1, 0).data().toString(), "Nome");
            EXPECT_EQ(m->index(1, 1).data().toString(), nome);
            f.ButtonChiudi2->click();
        });
        auto r = Richiesta("CLIENTI.DB");
        r.UnRecord = true;
        r.Codice = codice;
        r.CartellaDati = dati.path();
        QString ritornato, errore;
        EXPECT_FALSE(core::ApriQueryLocale(r, ritornato, errore));
        EXPECT_TRUE(errore.isEmpty());
        EXPECT_EQ(pilota.passiRimasti(), 0);
        EXPECT_EQ(pilota.testi(), QStringList{});
    }
    // The one-record rows were written in the window's work area.
    EXPECT_TRUE(QFileInfo::exists(lavoro.filePath("QUERY/RISPTMP/RECTMP/RECTMP.DB")));
}

TEST_F(FinestraQueryLocale, ASecondWindowWorksOnItsOwnCopies)
{
    TNimQueryForm primo(nullptr, dati.path(), "CLIENTI.DB", lavoro.path(), {}, "DEMO2");
    const QString inttmp = lavoro.filePath("QUERY/INTTMP/INTTMP.DB");
    ASSERT_TRUE(QFileInfo::exists(inttmp));
    const auto prima = QFileInfo(inttmp).lastModified();
    QString copia;
    {
        TNimQueryForm secondo(nullptr, dati.path(), "FATTURE.DB", lavoro.path(), {}, "DEMO2");
        copia = lavoro.filePath("QUERY01/INTTMP/INTTMP.DB");
        EXPECT_TRUE(QFileInfo::exists(copia));
        EXPECT_TRUE(secondo.ButtonEseguiInterrogazioneClick());
        EXPECT_EQ(secondo.TabRispTmp().rows.size(), 6);
    }
    // The first window's definition was never rewritten; the copy went with its window.
    EXPECT_EQ(QFileInfo(inttmp).lastModified(), prima);
    EXPECT_EQ(localsql::readTable(lavoro.filePath("QUERY/INTTMP"), "INTTMP").rows.size(), 3);
    EXPECT_FALSE(QFileInfo::exists(copia));
    EXPECT_TRUE(primo.ButtonEseguiInterrogazioneClick());
    EXPECT_EQ(primo.TabRispTmp().rows.size(), 3);
}

TEST_F(FinestraQueryLocale, VisibleFieldsReadTheLinkedTableInItsFolder)
{
    test::CreaClientiLocali(dati.filePath("ARCHIVI"), "ANAGRAFE");
    TNimQueryForm f(nullptr, dati.path(), "FATTURE.DB", lavoro.path(), {}, "DEMO2");
    f.CartellaBase = dati.path();
    f.show();
    ASSERT_FALSE(f.ButtonElabAvanzate->isHidden());
    TDefinizione d = f.Definizione().Definizione();
    d << TRigaDefinizione{5, "ANAGRAFE.DB = A", RigaTabellaCollegata, "ARCHIVI\\"}
      << TRigaDefinizione{6, "A.Codice", RigaCollegamento, "Cliente"};
    f.Definizione().Imposta(d);

    test::PilotaDialoghi pilota;
    pilota.accodaPasso("query::TElabAvanForm", [](QWidget& w) {
        static_cast<TElabAvanForm&>(w).ButtonCampiVisibili->click();
    });
    QStringList campi;
    pilota.accodaPasso("TCampiVisForm", [&](QWidget& w) {
        auto& v = static_cast<TIBCamVisForm&>(w);
        v.GrigliaTabelle->setCurrentCell(1, 0);
        QTest::keyClick(v.GrigliaTabelle, Qt::Key_F3);
        v.ButtonMostraCampiClick();
        for (int r = 0; r < v.GrigliaCampi->rowCount(); ++r)
            campi << v.GrigliaCampi->item(r, 0)->text();
        for (int r = 0; r < v.GrigliaCampi->rowCount(); ++r)
            if (v.GrigliaCampi->item(r, 0)->text() == "A.Nome") {
                v.GrigliaCampi->setCurrentCell(r, 0);
                QTest::keyClick(v.GrigliaCampi, Qt::Key_F3);
            }
        v.ButtonAggiorna->click();
    });
    f.ButtonElabAvanzateClick();
    EXPECT_EQ(pilota.passiRimasti(), 0);
    EXPECT_TRUE(campi.contains("A.Citta")) << campi.join(',').toStdString();
    bool nascosto = false;
    for (const TRigaDefinizione& r : f.Definizione().Definizione())
        nascosto = nascosto || (r.Nome == "A.Nome" && r.Mostra == RigaSoloCondizione);
    EXPECT_TRUE(nascosto);
    // The new row is read by the engine: the query still runs.
    EXPECT_TRUE(f.ButtonEseguiInterrogazioneClick());
}

// "E&limina tabella ": B joined through A keeps A in; B goes first, then A, each after the
// question, and the definition the engine reads follows; a locked query refuses at once.
TEST_F(FinestraQueryLocale, LinkedTablesAreUnlinkedLastJoinedFirst)
{
    test::CreaClientiLocali(dati.filePath("ARCHIVI"), "ANAGRAFE");
    ui::ScopedPrompts prompts;
    TNimQueryForm f(nullptr, dati.path(), "FATTURE.DB", lavoro.path(), {}, "DEMO2");
    f.CartellaBase = dati.path();
    f.show();
    ASSERT_FALSE(f.ButtonEliminaT->isHidden());
    const TDefinizione iniziale = f.Definizione().Definizione();
    TDefinizione d = iniziale;
    d << TRigaDefinizione{5, "CLIENTI.DB = A", RigaTabellaCollegata, ""}
      << TRigaDefinizione{6, "A.Codice", RigaCollegamento, "Cliente"}
      << TRigaDefinizione{7, "A.Nome", RigaCampoMostrato, ""}
      << TRigaDefinizione{8, "ANAGRAFE.DB = B", RigaTabellaCollegata, "ARCHIVI\\"}
      << TRigaDefinizione{9, "B.Codice", RigaCollegamento, "A.Codice"}
      << TRigaDefinizione{10, "B.Citta", RigaCampoMostrato, ""};
    f.Definizione().Imposta(d);

    const auto elimina = [&](const QString& nome) {
        return test::GuidaDialogo<TEliminaForm>([&] { f.ButtonEliminaT->click(); },
                                                [&](TEliminaForm& e) {
                                                    e.ComboTabelle->setCurrentText(nome);
                                                    e.ButtonOk->click();
                                                });
    };
    ASSERT_TRUE(elimina("CLIENTI.DB = A"));
    EXPECT_TRUE(prompts->texts().value(0).startsWith(
        "Cancellazione Impossibile: la tabella da eliminare"));
    EXPECT_EQ(f.Definizione().Definizione(), d);

    prompts->pushAnswer(ui::Answer::Ok);
    ASSERT_TRUE(elimina("ANAGRAFE.DB = B"));
    EXPECT_EQ(prompts->texts().last(), "Elimino la tabella e gli elementi ad essa collegata?");
    EXPECT_EQ(f.Definizione().Definizione(), d.mid(0, d.size() - 3));
    EXPECT_TRUE(f.ButtonEseguiInterrogazioneClick()) << prompts->texts().join('|').toStdString();
    f.ButtonRitornaQueryClick();
    prompts->pushAnswer(ui::Answer::Ok);
    ASSERT_TRUE(elimina("CLIENTI.DB = A"));
    EXPECT_EQ(f.Definizione().Definizione(), iniziale);

    d = iniziale;
    d << TRigaDefinizione{5, "QUERY BLOCCATA", RigaBlocco, ""};
    f.Definizione().Imposta(d);
    test::PilotaDialoghi nessuno;
    f.ButtonEliminaT->click();
    EXPECT_TRUE(nessuno.finestre().isEmpty());
    EXPECT_EQ(prompts->texts().last(),
              "Attenzione: operazione non possibile, la Query è bloccata!");
}

} // namespace
