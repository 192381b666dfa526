// The record window's life cycle on a real archive with two operators, and the service-code
// catalogue built on it, driven without clicking.

#include "services/codici/codifiche_prestazioni_form.h"

#include "core/datamodules/chiamata.h"
#include "core/datamodules/errore_sql.h"
#include "core/ui/edit_data.h"
#include "platform/ui/scripted_prompts.h"
#include "support/ditta.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace core;
using services::TCodifichePrestazioniForm;
using Esito = TEsitoRecord;

namespace {

// Lets the event loop run (timers fire) until `fatto` or `ms` have passed.
template <typename F> bool Attendi(F fatto, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!fatto() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return fatto();
}

const QString kCancellato =
    QStringLiteral("Il record selezionato è già stato cancellato da un altro utente");

class CodificheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ditta.creaArchivio();
        ditta.collegaArchivio();
        archivio = test::attachArchive(ditta.archivio);
    }
    // One operator: a call of its own (context, data module, attachment).
    std::unique_ptr<TChiamata> Operatore()
    {
        auto c = TChiamata::Avvia(1, &app);
        EXPECT_TRUE(c);
        return c;
    }
    std::unique_ptr<TMotoreRecord> Motore(TChiamata& c)
    {
        TDataModuleVelmo* dm = c.DataModule();
        return std::make_unique<TMotoreRecord>(
            *c.Contesto(), "G_PRESTAZ", "ID",
            [dm](const QString& id, bool b) { return dm->CheckLockGPrestaz(id, b); });
    }
    QString Valore(const QString& sql) { return test::scalar(*archivio, sql); }
    QString IdDi(const char* codice)
    {
        return Valore(QStringLiteral("SELECT ID FROM G_PRESTAZ WHERE CODICE='%1'")
                          .arg(QLatin1String(codice)));
    }
    std::unique_ptr<TCodifichePrestazioniForm> Finestra(TChiamata& c)
    {
        auto f = std::make_unique<TCodifichePrestazioniForm>(nullptr, c.CellaDataModule());
        f->show();
        return f;
    }

    test::Ditta ditta;
    std::unique_ptr<db::Database> archivio;
    QObject app;
    ui::ScopedPrompts prompts;
};

TEST_F(CodificheTest, TheLifeCycleWithTwoOperators)
{
    auto a = Operatore(), b = Operatore();
    auto ma = Motore(*a), mb = Motore(*b);
    const QString ott = IdDi("OTT");
    QVariantMap riga;

    // Nuovo then Annulla leaves nothing.
    ASSERT_EQ(ma->Nuovo("900", {{"CODICE", "NEW"}}), Esito::Fatto);
    EXPECT_EQ(ma->Modalita(), TModalitaRecord::Inserimento);
    EXPECT_EQ(Valore("SELECT CODICE FROM G_PRESTAZ WHERE ID=900"), "NEW");
    EXPECT_EQ(ma->Annulla(), Esito::Fatto);
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_PRESTAZ WHERE ID=900"), "0");
    EXPECT_EQ(ma->Modalita(), TModalitaRecord::Consultazione);

    // Edita on a row the other operator holds; once freed, it is taken.
    ASSERT_EQ(mb->Edita(ott, riga), Esito::Fatto);
    EXPECT_EQ(ma->Edita(ott, riga), Esito::Occupato);
    EXPECT_EQ(ma->ProvaElimina(ott), Esito::Occupato);
    ASSERT_EQ(mb->Memorizza({{"NOMEPRESTAZIONE", "Otturazione composita"}}), Esito::Fatto);

    // Edita after the other's committed change starts from it, not from an older read.
    ASSERT_EQ(ma->Edita(ott, riga), Esito::Fatto);
    EXPECT_EQ(riga.value("NOMEPRESTAZIONE").toString(), "Otturazione composita");
    EXPECT_EQ(ma->Annulla(), Esito::Fatto);
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_PRESTAZ WHERE ID=" + ott), "1"); // edit: kept

    // A row another operator deleted: the lock answers "taken" for it, the window does not.
    archivio->executeImmediate("DELETE FROM G_PRESTAZ WHERE CODICE='VIS'");
    const QString vis = "3";
    EXPECT_EQ(ma->Edita(vis, riga), Esito::Cancellato);
    EXPECT_EQ(ma->Modalita(), TModalitaRecord::Consultazione);
    EXPECT_EQ(ma->ProvaElimina(vis), Esito::Cancellato);
    EXPECT_EQ(ma->Elimina(vis), Esito::Cancellato);    // no row went: not a success
    EXPECT_TRUE(mb->Edita(ott, riga) == Esito::Fatto); // the failed edit freed nothing of b's
    mb->Annulla();

    // A row with children: counted on the archive.
    EXPECT_EQ(ma->Conta("G_ESEGUITO", "CODICEPRESTAZIONE", "OTT"),
              Valore("SELECT COUNT(*) FROM G_ESEGUITO WHERE CODICEPRESTAZIONE='OTT'").toInt());
    EXPECT_GT(ma->Conta("G_ESEGUITO", "CODICEPRESTAZIONE", "OTT"), 0);
    EXPECT_EQ(ma->Conta("G_PRESTAZ", "CODICE", "OTT", ott), 0);
    EXPECT_THROW(ma->Conta("G_PRESTAZ", "CODICE OR 1=1", "x"), db::Error);
}

TEST_F(CodificheTest, AFailedSaveInInsertModeMakesTheRowAgainAndNothingIsFalselyStored)
{
    auto a = Operatore();
    auto ma = Motore(*a);
    ASSERT_EQ(ma->Nuovo("901", {{"CODICE", "ABC"}}), Esito::Fatto);
    // The code another row has: the unique key refuses the write.
    EXPECT_EQ(ma->Memorizza({{"CODICE", "OTT"}}), Esito::Errore);
    EXPECT_TRUE(ma->Errore().contains("UQ_G_PRESTAZ_CODICE")) << ma->Errore().toStdString();
    EXPECT_EQ(ma->Modalita(), TModalitaRecord::Inserimento);
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_PRESTAZ WHERE ID=901"), "0");
    // The failed statement is in the user's own folder, with its values.
    QFile errore(PercorsoErroreSql(1));
    ASSERT_TRUE(errore.open(QIODevice::ReadOnly));
    EXPECT_TRUE(errore.readAll().contains("UPDATE G_PRESTAZ SET"));
    EXPECT_FALSE(QFile::exists("Errore.sql"));
    // The next save makes the row again and writes it.
    EXPECT_EQ(ma->Memorizza({{"CODICE", "ABC"}, {"NOMEPRESTAZIONE", "Prova"}}), Esito::Fatto);
    EXPECT_EQ(Valore("SELECT CODICE || NOMEPRESTAZIONE FROM G_PRESTAZ WHERE ID=901"), "ABCProva");

    // A skeleton row removed by someone else: the save changes no row and says so.
    ASSERT_EQ(ma->Nuovo("902", {{"CODICE", "XY"}}), Esito::Fatto);
    archivio->executeImmediate("DELETE FROM G_PRESTAZ WHERE ID=902");
    EXPECT_EQ(ma->Memorizza({{"NOMEPRESTAZIONE", "Persa"}}), Esito::Errore);
    EXPECT_FALSE(ma->Errore().isEmpty());
    // After a failed save Annulla removes nothing more and ends without error.
    EXPECT_EQ(ma->Annulla(), Esito::Fatto);
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_PRESTAZ WHERE ID IN (902)"), "0");
}

TEST_F(CodificheTest, TheCatalogueOpensOnTheDemoCodesAndAddsEditsSearchesAndDeletes)
{
    const int codici = Valore("SELECT COUNT(*) FROM G_PRESTAZ").toInt();
    ASSERT_GT(codici, 0);
    auto a = Operatore();
    auto f = Finestra(*a);
    EXPECT_EQ(f->objectName(), "CodifichePrestazioniForm");
    EXPECT_TRUE(f->windowTitle().startsWith("Codifica Prestazioni - Ditta: "));
    ASSERT_TRUE(f->QueryPrincipale()->isOpen());
    EXPECT_EQ(f->QueryPrincipale()->recordCount(), codici);
    EXPECT_FALSE(f->FrameCodifichePrestazioniEdit1_1->EditCodice->text().isEmpty());

    // Nuovo asks a code until it is usable: 6 characters, empty, taken, then 5.
    prompts->pushInput("ABCDEF");
    prompts->pushInput("");
    prompts->pushInput("OTT");
    prompts->pushInput("ABCDE");
    f->Nuovo();
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Warning),
              (QStringList{"Attenzione: il codice non può superare i 5 caratteri",
                           "Attenzione: il codice non può essere vuoto",
                           "Attenzione: codice \"OTT\" già usato"}));
    ASSERT_EQ(f->Modalita(), TModalitaRecord::Inserimento);
    auto* e = f->FrameCodifichePrestazioniEdit2_1;
    EXPECT_EQ(e->EditCodice->text(), "ABCDE");

    // Closing is refused while inserting: no half row left behind.
    prompts->clear();
    EXPECT_FALSE(f->close());
    EXPECT_EQ(prompts->texts().size(), 1);

    // A price with a point is refused; with the comma it is stored as typed.
    e->EditNome->setText("Sbiancamento");
    e->EditPrezzoBase->setText("12.50");
    prompts->clear();
    EXPECT_FALSE(f->Memorizzazione());
    EXPECT_EQ(prompts->texts(),
              QStringList{"Inserire un valore numerico valido per \"Prezzo base\""});
    e->EditPrezzoBase->setText("12,50");
    e->EditGruppo->setText("CO'");
    ASSERT_TRUE(f->Memorizzazione());
    EXPECT_EQ(Valore("SELECT PREZZOBASE || '|' || GRUPPOPRESTAZIONE || '|' || "
                     "CAST(DATAULTIMOAGGIORNAMENTO = CURRENT_DATE AS VARCHAR(5)) || '|' || "
                     "COALESCE(NUMEROOPERAZIONI, 'null') FROM G_PRESTAZ WHERE CODICE='ABCDE'"),
              "12.50|CO\u00B4|TRUE|null");
    EXPECT_EQ(f->ChiaveGriglia(), IdDi("ABCDE"));
    EXPECT_EQ(f->QueryPrincipale()->recordCount(), codici + 1);

    // Edit: counts and times not editable here go back as they were stored, whatever is shown.
    archivio->executeImmediate("UPDATE G_PRESTAZ SET NUMEROOPERAZIONI='7', "
                               "TEMPOTOTPRESTAZ=1234.5 WHERE CODICE='ABCDE'");
    f->Edita();
    ASSERT_EQ(f->Modalita(), TModalitaRecord::Editazione);
    EXPECT_EQ(e->EditNOperazioni->text(), "7");
    e->EditNOperazioni->setText("garbage");
    e->EditTempoTotPrestaz->setText("1,2");
    prompts->clear();
    ASSERT_TRUE(f->Memorizzazione()) << prompts->texts().join('|').toStdString();
    EXPECT_EQ(Valore("SELECT NUMEROOPERAZIONI || '|' || TEMPOTOTPRESTAZ FROM G_PRESTAZ "
                     "WHERE CODICE='ABCDE'"),
              "7|1234.50");

    // Search on the whole 5-character code; a date that is no date is left out.
    f->Ricerche();
    auto* r = f->FrameCodifichePrestazioniRicerche1;
    EXPECT_EQ(f->Pagina(), 1);
    r->EditCodice->setText("ABCDE");
    r->EditDataUltimoAgg->setText("31/02/2024");
    r->ButtonAttivaSel->click();
    EXPECT_TRUE(f->SelezioneAttiva());
    EXPECT_EQ(f->Selezione(), "CODICE=ABCDE;");
    EXPECT_EQ(f->QueryPrincipale()->recordCount(), 1);
    r->EditNome->setText("nessuno");
    r->ButtonAttivaSel->click();
    EXPECT_EQ(f->QueryPrincipale()->recordCount(), 0);
    prompts->clear();
    r->ButtonRitorna->click();
    EXPECT_EQ(prompts->texts(), QStringList{"Nessun record trovato"});
    EXPECT_EQ(f->Pagina(), 1);
    r->ButtonChiudi->click();
    EXPECT_FALSE(f->SelezioneAttiva());
    EXPECT_EQ(f->Pagina(), 0);
    EXPECT_EQ(f->QueryPrincipale()->recordCount(), codici + 1);

    // Delete, after the confirmation.
    ASSERT_TRUE(f->Posiziona(IdDi("ABCDE")));
    prompts->pushAnswer(ui::Answer::Yes);
    f->Elimina();
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_PRESTAZ WHERE CODICE='ABCDE'"), "0");
    EXPECT_EQ(f->QueryPrincipale()->recordCount(), codici);
    EXPECT_TRUE(f->close());
}

TEST_F(CodificheTest, TheCatalogueBetweenTwoOperators)
{
    auto a = Operatore(), b = Operatore();
    auto fa = Finestra(*a), fb = Finestra(*b);
    const QString ott = IdDi("OTT");
    ASSERT_TRUE(fa->Posiziona(ott));
    ASSERT_TRUE(fb->Posiziona(ott));

    // b edits the row a's grid shows: a cannot edit or delete it meanwhile.
    fb->Edita();
    ASSERT_EQ(fb->Modalita(), TModalitaRecord::Editazione);
    fa->Edita();
    fa->Elimina();
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Warning),
              (QStringList{fa->Messaggi.Occupato, fa->Messaggi.OccupatoElimina}));
    fb->FrameCodifichePrestazioniEdit2_1->EditNome->setText("Nome di b");
    ASSERT_TRUE(fb->Memorizzazione());

    // a's grid still shows the old name; its edit starts from b's.
    fa->Edita();
    ASSERT_EQ(fa->Modalita(), TModalitaRecord::Editazione);
    EXPECT_EQ(fa->FrameCodifichePrestazioniEdit2_1->EditNome->text(), "Nome di b");
    fa->Annulla();

    // Both make the same new code: the second save explains the clash.
    prompts->clear();
    prompts->pushInput("DUP");
    fa->Nuovo();
    prompts->pushInput("DUP2");
    fb->Nuovo();
    ASSERT_TRUE(fa->Memorizzazione());
    fb->FrameCodifichePrestazioniEdit2_1->EditCodice->setText("DUP");
    EXPECT_FALSE(fb->Memorizzazione());
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Warning),
              QStringList{"Attenzione: il codice inserito è già stato usato"});
    prompts->clear();
    fb->Annulla();
    EXPECT_EQ(fb->Modalita(), TModalitaRecord::Consultazione);
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_PRESTAZ WHERE CODICE STARTING 'DUP'"), "1");

    // A row b deleted: a's edit and delete say so.
    ASSERT_TRUE(fa->Posiziona(ott));
    archivio->executeImmediate("DELETE FROM G_ESEGUITO");
    archivio->executeImmediate("DELETE FROM G_PRESTAZ WHERE CODICE='OTT'");
    prompts->clear();
    fa->Edita();
    fa->Elimina();
    EXPECT_EQ(prompts->texts(), (QStringList{kCancellato, kCancellato}));
    EXPECT_EQ(fa->Modalita(), TModalitaRecord::Consultazione);
}

TEST_F(CodificheTest, TheGroupIsDecodedAfterThePauseAndFKeysNeedTheGridFocused)
{
    archivio->executeImmediate(
        "INSERT INTO GRPREST (CODICEGRUPPO, DESCRIZIONEGRUPPO) VALUES ('ORT', 'Ortodonzia')");
    auto a = Operatore();
    auto f = Finestra(*a);
    prompts->pushInput("GRP");
    f->Nuovo();
    auto* e = f->FrameCodifichePrestazioniEdit2_1;
    e->EditGruppo->setText("ORT");
    EXPECT_TRUE(e->StaticGruppo->text().isEmpty());
    EXPECT_TRUE(Attendi([e] { return !e->StaticGruppo->text().isEmpty(); }, 5000));
    EXPECT_EQ(e->StaticGruppo->text(), "Ortodonzia");
    e->EditGruppo->setText("NONE");
    Attendi([] { return false; }, 400);
    EXPECT_TRUE(e->StaticGruppo->text().isEmpty());
    f->Annulla();

    // F9 halves the current column's width only while the grid has the focus.
    TQorGrid* g = f->Griglia();
    QApplication::setActiveWindow(f.get());
    g->setCurrentIndex(g->model()->index(0, 1));
    const int larghezza = g->columnWidth(1);
    f->FrameCodifichePrestazioniEdit1_1->ButtonNuovo->setFocus();
    QKeyEvent f9(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
    QApplication::sendEvent(f.get(), &f9);
    EXPECT_EQ(g->columnWidth(1), larghezza);
    g->setFocus();
    ASSERT_TRUE(g->hasFocus());
    QApplication::sendEvent(f.get(), &f9);
    EXPECT_EQ(g->columnWidth(1), larghezza / 2);
}

} // namespace
