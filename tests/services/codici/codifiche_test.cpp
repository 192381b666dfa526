// The record window's life cycle on a real archive with two operators, and the service-code
// catalogue built on it, driven without clicking.

#include "services/codici/codifiche_prestazioni_form.h"

#include "core/archivio/errore_sql.h"
#include "core/datamodules/chiamata.h"
#include "core/grid/qor_grid_forms.h"
#include "core/ui/dis_denti_form.h"
#include "core/ui/edit_data.h"
#include "core/ui/simbolo_form.h"
#include "platform/ui/ending.h"
#include "platform/ui/scripted_prompts.h"
#include "support/ambiente.h"
#include "support/ditta.h"
#include "support/figure.h"
#include "support/pilota_dialoghi.h"
#include "support/strumento_query_di_prova.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

using namespace core;
using services::TCodifichePrestazioniForm;
using services::TFrameCodifichePrestazioniEdit2;
using Esito = TEsitoRecord;

namespace {

// Lets the event loop run (timers fire) until `fatto` or `ms` have passed.
template <typename F> bool Attendi(F fatto, int ms)
{
    return test::PilotaDialoghi::Attendi(fatto, ms);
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
    // The window as the host opens it (it holds its call and is deleted on its close), shown and
    // made the active window; null, with a failure, where it is not.
    TCodifichePrestazioniForm* FinestraDelHost()
    {
        auto chiamata = Operatore();
        if (!chiamata)
            return nullptr;
        auto* f = new TCodifichePrestazioniForm(nullptr, chiamata->CellaDataModule());
        f->PrendiChiamata(std::move(chiamata));
        f->show();
        QApplication::setActiveWindow(f);
        if (!Attendi([f] { return QApplication::activeWindow() == f; }, 5000)) {
            ADD_FAILURE() << "the window never became the active one";
            return nullptr;
        }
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
    ASSERT_TRUE(f->QueryPrincipale()->Aperto());
    EXPECT_EQ(f->QueryPrincipale()->NumeroRighe(), codici);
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
    ASSERT_TRUE(test::Riuscita(f->Memorizzazione(), *prompts));
    EXPECT_EQ(Valore("SELECT PREZZOBASE || '|' || GRUPPOPRESTAZIONE || '|' || "
                     "CAST(DATAULTIMOAGGIORNAMENTO = CURRENT_DATE AS VARCHAR(5)) || '|' || "
                     "COALESCE(NUMEROOPERAZIONI, 'null') FROM G_PRESTAZ WHERE CODICE='ABCDE'"),
              "12.50|CO\u00B4|TRUE|null");
    EXPECT_EQ(f->ChiaveGriglia(), IdDi("ABCDE"));
    EXPECT_EQ(f->QueryPrincipale()->NumeroRighe(), codici + 1);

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
    EXPECT_EQ(f->QueryPrincipale()->NumeroRighe(), 1);
    r->EditNome->setText("nessuno");
    r->ButtonAttivaSel->click();
    EXPECT_EQ(f->QueryPrincipale()->NumeroRighe(), 0);
    prompts->clear();
    r->ButtonRitorna->click();
    EXPECT_EQ(prompts->texts(), QStringList{"Nessun record trovato"});
    EXPECT_EQ(f->Pagina(), 1);
    r->ButtonChiudi->click();
    EXPECT_FALSE(f->SelezioneAttiva());
    EXPECT_EQ(f->Pagina(), 0);
    EXPECT_EQ(f->QueryPrincipale()->NumeroRighe(), codici + 1);

    // Delete, after the confirmation.
    ASSERT_TRUE(f->Posiziona(IdDi("ABCDE")));
    prompts->pushAnswer(ui::Answer::Yes);
    f->Elimina();
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_PRESTAZ WHERE CODICE='ABCDE'"), "0");
    EXPECT_EQ(f->QueryPrincipale()->NumeroRighe(), codici);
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
    ASSERT_TRUE(test::Riuscita(fb->Memorizzazione(), *prompts));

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
    ASSERT_TRUE(test::Riuscita(fa->Memorizzazione(), *prompts));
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
    EXPECT_TRUE(e->StaticGruppo->text().isEmpty());
    // The pause's decoding done: an unknown group leaves the description empty.
    EXPECT_TRUE(Attendi([e] { return !e->TimerGruppo.isActive(); }, 10000));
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

// The components and handlers a user and the host reach by name, with their captions.
TEST_F(CodificheTest, TheDocumentedComponentsAreFoundByTheirNames)
{
    auto a = Operatore();
    auto f = Finestra(*a);
    const struct
    {
        const char* nome;
        const char* classe;
    } componenti[] = {
        {"QueryGPrestaz", "core::TDataSetQuery"},
        {"GridGPrestaz", "core::TQorGrid"},
        {"NotebookCodifichePrestazioni", "QStackedWidget"},
        {"NotebookEdit", "QStackedWidget"},
        {"Principale", "QWidget"},
        {"Ricerche", "QWidget"},
        {"Consultazione", "QWidget"},
        {"Inserimento", "QWidget"},
        {"PanelGridPrincipale", "QWidget"},
        {"PanelGridRicerche", "QWidget"},
        {"PanelSelezione", "QWidget"},
        {"EditSelezione", "core::TCampoTesto"},
        {"ButtonAnnullaSelez", "QPushButton"},
        {"FrameCodifichePrestazioniEdit1_1", "services::TFrameCodifichePrestazioniEdit1"},
        {"FrameCodifichePrestazioniEdit2_1", "services::TFrameCodifichePrestazioniEdit2"},
        {"FrameCodifichePrestazioniRicerche1", "services::TFrameCodifichePrestazioniRicerche"},
    };
    for (const auto& c : componenti) {
        QObject* o = f->findChild<QObject*>(QString::fromLatin1(c.nome));
        ASSERT_TRUE(o) << c.nome;
        EXPECT_STREQ(o->metaObject()->className(), c.classe) << c.nome;
    }
    const auto testo = [](QWidget* frame, const char* nome) {
        auto* b = frame->findChild<QPushButton*>(QString::fromLatin1(nome));
        return b ? b->text() : QStringLiteral("<nessuno>");
    };
    const struct
    {
        QWidget* frame;
        const char* pulsante;
        const char* didascalia;
    } pulsanti[] = {
        {f->FrameCodifichePrestazioniEdit1_1, "ButtonNuovo", "&Nuovo"},
        {f->FrameCodifichePrestazioniEdit1_1, "ButtonEdit", "Edit &X"},
        {f->FrameCodifichePrestazioniEdit1_1, "ButtonElimina", "&Elimina"},
        {f->FrameCodifichePrestazioniEdit1_1, "ButtonRicerche", "&Ricerche"},
        {f->FrameCodifichePrestazioniEdit1_1, "ButtonStampa", "&Stampa"},
        {f->FrameCodifichePrestazioniEdit1_1, "ButtonVisualizza", "&Visualizza"},
        {f->FrameCodifichePrestazioniEdit1_1, "ButtonChiudi", "Ch&iudi"},
        {f->FrameCodifichePrestazioniEdit2_1, "ButtonCodice", "&Codice"},
        {f->FrameCodifichePrestazioniEdit2_1, "ButtonGruppo", "&Gruppo"},
        {f->FrameCodifichePrestazioniEdit2_1, "ButtonSimbolo", "&Simbolo"},
        {f->FrameCodifichePrestazioniEdit2_1, "ButtonMemorizza", "&Memorizza"},
        {f->FrameCodifichePrestazioniEdit2_1, "ButtonAnnulla", "&Annulla"},
        {f->FrameCodifichePrestazioniRicerche1, "ButtonAttivaSel", "Attiva &Selez."},
        {f->FrameCodifichePrestazioniRicerche1, "ButtonAnnullaSel", "&Annulla Selez."},
        {f->FrameCodifichePrestazioniRicerche1, "ButtonRitorna", "&Ritorna"},
        {f->FrameCodifichePrestazioniRicerche1, "ButtonChiudi", "Ch&iudi"},
    };
    for (const auto& p : pulsanti)
        EXPECT_EQ(testo(p.frame, p.pulsante), QString::fromUtf8(p.didascalia)) << p.pulsante;

    // The caption buttons put the focus into their field.
    QApplication::setActiveWindow(f.get());
    f->FrameCodifichePrestazioniEdit1_1->ButtonRicerche->click();
    auto* r = f->FrameCodifichePrestazioniRicerche1;
    r->ButtonGruppo->click();
    EXPECT_TRUE(r->EditGruppo->hasFocus());
    r->ButtonDataUltimoAgg->click();
    EXPECT_TRUE(r->EditDataUltimoAgg->hasFocus());
    // Enter in a criterion field activates the selection.
    r->EditCodice->setText("OTT");
    QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(r->EditCodice, &invio);
    EXPECT_TRUE(f->SelezioneAttiva());
    EXPECT_EQ(f->QueryGPrestaz->NumeroRighe(), 1);
}

// Prices and times: the grid and the view show them as ",0.00" (thousands dots, two decimals),
// the entry frame offers them as "0.##" and what is typed is stored to the cent.
TEST_F(CodificheTest, AmountsAreShownWithThousandsAndTwoDecimalsAndEditedPlain)
{
    archivio->executeImmediate("UPDATE G_PRESTAZ SET PREZZO3 = NULL, TEMPOTOTPRESTAZ = 0.5 "
                               "WHERE CODICE = 'PON'");
    auto a = Operatore();
    auto f = Finestra(*a);
    ASSERT_TRUE(f->Posiziona(IdDi("PON")));
    TDataSetQuery* q = f->QueryGPrestaz;
    const auto cella = [&](const char* campo) {
        return f->GridGPrestaz->model()
            ->index(q->RigaCorrente(), q->IndiceCampo(QString::fromLatin1(campo)))
            .data()
            .toString();
    };
    auto* v = f->FrameCodifichePrestazioniEdit1_1;
    const struct
    {
        const char* campo;
        QLineEdit* vista;
        const char* testo;
    } casi[] = {
        {"PREZZOBASE", v->EditPrezzoBase, "1.500,00"},
        {"PREZZO1", v->EditPrezzo1, "1.450,00"},
        {"PREZZO3", v->EditPrezzo3, ""},
        {"TEMPOTOTPRESTAZPERS", v->EditTempoTotPers, "180,00"},
        {"TEMPOTOTPRESTAZ", v->EditTempoTotPrestaz, "0,50"},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(cella(c.campo), QString::fromUtf8(c.testo)) << c.campo;
        EXPECT_EQ(c.vista->text(), QString::fromUtf8(c.testo)) << c.campo;
    }
    EXPECT_EQ(cella("NUMEROSEDUTE"), "3"); // other numbers as their kind says

    f->Edita();
    auto* e = f->FrameCodifichePrestazioniEdit2_1;
    EXPECT_EQ(e->EditPrezzoBase->text(), "1500");
    EXPECT_EQ(e->EditTempoTotPrestaz->text(), "0,5");
    e->EditPrezzoBase->setText("1234,5");
    ASSERT_TRUE(f->Memorizzazione()) << prompts->texts().join('|').toStdString();
    EXPECT_EQ(Valore("SELECT PREZZOBASE || '|' || TEMPOTOTPRESTAZ FROM G_PRESTAZ "
                     "WHERE CODICE = 'PON'"),
              "1234.50|0.50");
    EXPECT_EQ(v->EditPrezzoBase->text(), "1.234,50");
    EXPECT_EQ(cella("PREZZOBASE"), "1.234,50");
}

// The group: chosen in the lookup window of the lookup library (positioned on the group the
// field holds), decoded after the pause, searched as a criterion; a stored value longer than
// what the entry frame lets the user type is shown and written back whole.
TEST_F(CodificheTest, TheGroupLookupTheGroupCriterionAndStoredValuesKeptWhole)
{
    auto a = Operatore();
    auto f = Finestra(*a);
    ASSERT_TRUE(f->Posiziona(IdDi("OTT")));
    f->Edita();
    auto* e = f->FrameCodifichePrestazioniEdit2_1;
    ASSERT_EQ(e->EditGruppo->text(), "CON");
    QString posizionato;
    {
        test::PilotaDialoghi pilota;
        pilota.accodaPasso("QorRicercheForm", [&](QWidget& w) {
            auto* t = w.findChild<QTableView*>();
            ASSERT_TRUE(t);
            posizionato = t->currentIndex().siblingAtColumn(0).data().toString();
            for (int r = 0; r < t->model()->rowCount(); ++r)
                if (t->model()->index(r, 0).data().toString() == "PRO")
                    t->setCurrentIndex(t->model()->index(r, 0));
            static_cast<QDialog&>(w).accept();
        });
        e->ButtonGruppo->click();
        EXPECT_EQ(pilota.passiRimasti(), 0);
    }
    EXPECT_EQ(posizionato, "CON");
    EXPECT_EQ(e->EditGruppo->text(), "PRO");
    EXPECT_TRUE(
        test::PilotaDialoghi::Attendi([e] { return !e->StaticGruppo->text().isEmpty(); }, 5000));
    EXPECT_EQ(e->StaticGruppo->text(), "Protesi");
    {
        // Closed without a choice: the group stays.
        test::PilotaDialoghi pilota;
        pilota.accodaPasso("QorRicercheForm",
                           [](QWidget& w) { static_cast<QDialog&>(w).reject(); });
        e->ButtonGruppo->click();
    }
    EXPECT_EQ(e->EditGruppo->text(), "PRO");
    ASSERT_TRUE(test::Riuscita(f->Memorizzazione(), *prompts));
    EXPECT_EQ(Valore("SELECT GRUPPOPRESTAZIONE FROM G_PRESTAZ WHERE CODICE = 'OTT'"), "PRO");

    // The group criterion, alone and with the name.
    const QString nelGruppo =
        Valore("SELECT COUNT(*) FROM G_PRESTAZ WHERE GRUPPOPRESTAZIONE = 'PRO'");
    ASSERT_GE(nelGruppo.toInt(), 2);
    f->Ricerche();
    auto* r = f->FrameCodifichePrestazioniRicerche1;
    r->EditGruppo->setText("PRO");
    r->ButtonAttivaSel->click();
    EXPECT_EQ(f->Selezione(), "GRUPPOPRESTAZIONE=PRO;");
    EXPECT_EQ(f->QueryGPrestaz->NumeroRighe(), nelGruppo.toInt());
    r->EditNome->setText("impi");
    r->ButtonAttivaSel->click();
    EXPECT_EQ(f->Selezione(), "UPPER(NOMEPRESTAZIONE) CONTAINING IMPI;GRUPPOPRESTAZIONE=PRO;");
    EXPECT_EQ(f->QueryGPrestaz->NumeroRighe(), 1);

    // A group typed with an apostrophe is looked for as stored, with the acute accent.
    archivio->executeImmediate("INSERT INTO GRPREST (CODICEGRUPPO, DESCRIZIONEGRUPPO) "
                               "VALUES ('CO\u00B4', 'Con accento')");
    archivio->executeImmediate(
        "UPDATE G_PRESTAZ SET GRUPPOPRESTAZIONE = 'CO\u00B4' WHERE CODICE = 'EST'");
    r->EditGruppo->setText("CO'");
    r->EditNome->clear();
    r->ButtonAttivaSel->click();
    EXPECT_EQ(f->QueryGPrestaz->NumeroRighe(), 1);
    EXPECT_EQ(f->Selezione(), "GRUPPOPRESTAZIONE=CO';");
    f->Edita();
    e->EditGruppo->setText("CO'");
    EXPECT_TRUE(
        test::PilotaDialoghi::Attendi([e] { return !e->StaticGruppo->text().isEmpty(); }, 5000));
    EXPECT_EQ(e->StaticGruppo->text(), "Con accento");
    f->Annulla();
    r->ButtonChiudi->click();

    // Values longer than the entry fields take (a host's own groups and names).
    const QString nome = QString(40, QLatin1Char('N'));
    archivio->executeImmediate("UPDATE G_PRESTAZ SET GRUPPOPRESTAZIONE = 'CONS', "
                               "NOMEPRESTAZIONE = '" +
                               nome + "' WHERE CODICE = 'IGO'");
    f->Aggiorna();
    ASSERT_TRUE(f->Posiziona(IdDi("IGO")));
    f->Edita();
    EXPECT_EQ(e->EditGruppo->text(), "CONS");
    EXPECT_EQ(e->EditNome->text(), nome);
    ASSERT_TRUE(test::Riuscita(f->Memorizzazione(), *prompts));
    EXPECT_EQ(Valore("SELECT GRUPPOPRESTAZIONE || '|' || NOMEPRESTAZIONE FROM G_PRESTAZ "
                     "WHERE CODICE = 'IGO'"),
              "CONS|" + nome);
    // A new code's fields take again only what the catalogue stores.
    prompts->pushInput("NUOVO");
    f->Nuovo();
    ASSERT_EQ(f->Modalita(), TModalitaRecord::Inserimento);
    EXPECT_EQ(e->EditGruppo->maxLength(), 3);
    EXPECT_EQ(e->EditNome->maxLength(), 35);
    f->Annulla();
}

// The record window's refusal hook at window level: a catalogue that refuses to delete a code
// the performed services use stops before the confirmation, and deletes once it is unused.
class CatalogoConFigli : public TCodifichePrestazioniForm
{
public:
    using TCodifichePrestazioniForm::TCodifichePrestazioniForm;

protected:
    bool RifiutaElimina(const QString& id) override
    {
        const QString codice = Motore()->Rileggi(id).value("CODICE").toString();
        if (Motore()->Conta("G_ESEGUITO", "CODICEPRESTAZIONE", codice) == 0)
            return false;
        ui::prompts().warning("Attenzione: codice usato dalle prestazioni eseguite");
        return true;
    }
};

TEST_F(CodificheTest, ADeleteRefusedWhileTheCodeIsUsedAsksNothingAndKeepsTheRow)
{
    ASSERT_GT(Valore("SELECT COUNT(*) FROM G_ESEGUITO WHERE CODICEPRESTAZIONE = 'OTT'").toInt(),
              0);
    auto a = Operatore();
    CatalogoConFigli f(nullptr, a->CellaDataModule());
    f.show();
    const int codici = f.QueryGPrestaz->NumeroRighe();
    ASSERT_TRUE(f.Posiziona(IdDi("OTT")));
    prompts->pushAnswer(ui::Answer::Yes);
    f.FrameCodifichePrestazioniEdit1_1->ButtonElimina->click();
    EXPECT_EQ(prompts->texts(),
              QStringList{"Attenzione: codice usato dalle prestazioni eseguite"});
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_PRESTAZ WHERE CODICE = 'OTT'"), "1");
    EXPECT_EQ(f.ChiaveGriglia(), IdDi("OTT"));
    // The refusal took no lock: another operator edits the row at once.
    auto b = Operatore();
    auto mb = Motore(*b);
    QVariantMap riga;
    EXPECT_EQ(mb->Edita(IdDi("OTT"), riga), Esito::Fatto);
    mb->Annulla();

    // Once unused it goes, after the confirmation.
    archivio->executeImmediate("DELETE FROM G_ESEGUITO WHERE CODICEPRESTAZIONE = 'OTT'");
    prompts->clear();
    prompts->pushAnswer(ui::Answer::Yes);
    f.FrameCodifichePrestazioniEdit1_1->ButtonElimina->click();
    EXPECT_EQ(prompts->texts(), QStringList{"Confermare l'eliminazione della codifica "
                                            "prestazione?"});
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_PRESTAZ WHERE CODICE = 'OTT'"), "0");
    EXPECT_EQ(f.QueryGPrestaz->NumeroRighe(), codici - 1);
}

// F5, F6 and F8 pressed on the grid reach its search, the end of the search and the query
// tool; pressed anywhere else in the window they do nothing. While the grid's own search runs
// the window leaves the statement to it.
TEST_F(CodificheTest, FKeysOnTheFocusedGridSearchUndoTheSearchAndOpenTheQueryTool)
{
    auto a = Operatore();
    auto f = Finestra(*a);
    QApplication::setActiveWindow(f.get());
    TQorGrid* g = f->GridGPrestaz;
    TDataSetQuery* q = f->QueryGPrestaz;
    const int codici = q->NumeroRighe();
    const int daRX = Valore("SELECT COUNT(*) FROM G_PRESTAZ WHERE CODICE >= 'RX'").toInt();
    ASSERT_LT(daRX, codici);
    g->setCurrentIndex(g->model()->index(0, q->IndiceCampo("CODICE")));
    const auto premi = [](QWidget* dove, int tasto) {
        QKeyEvent k(QEvent::KeyPress, tasto, Qt::NoModifier);
        QApplication::sendEvent(dove, &k);
    };
    QTemporaryDir cartella;
    const QString esitoQuery = cartella.filePath("query.txt");
    const test::StrumentoQueryDiProva strumento(esitoQuery);

    // Focus on a button of the view: nothing opens, nothing changes.
    QWidget* altrove = f->FrameCodifichePrestazioniEdit1_1->ButtonNuovo;
    altrove->setFocus();
    {
        test::PilotaDialoghi pilota;
        for (int tasto : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F8})
            premi(altrove, tasto);
        EXPECT_TRUE(pilota.finestre().isEmpty()) << pilota.finestre().join(',').toStdString();
    }
    EXPECT_FALSE(QFile::exists(esitoQuery));
    EXPECT_EQ(q->NumeroRighe(), codici);

    // F5 on the grid: its search, during which the window keeps out of the statement.
    g->setFocus();
    ASSERT_TRUE(g->hasFocus());
    bool ricercaInCorso = false;
    ASSERT_TRUE(test::GuidaDialogo<TRQorGridForm>([&] { premi(g, Qt::Key_F5); },
                                                  [&](TRQorGridForm& d) {
                                                      ricercaInCorso = f->RicercaGriglia();
                                                      d.EditTipoRicerca->setItemIndex(0);
                                                      d.EditStringa->setText("RX");
                                                      premi(d.EditStringa, Qt::Key_Return);
                                                  }));
    EXPECT_TRUE(ricercaInCorso);
    EXPECT_FALSE(f->RicercaGriglia());
    EXPECT_EQ(q->NumeroRighe(), daRX);
    // F6 on the grid: the whole list again.
    premi(g, Qt::Key_F6);
    EXPECT_EQ(q->NumeroRighe(), codici);
    // F8 on the grid: the query tool on the catalogue's table.
    premi(g, Qt::Key_F8);
    QFile letto(esitoQuery);
    ASSERT_TRUE(letto.open(QIODevice::ReadOnly));
    EXPECT_TRUE(letto.readAll().startsWith("G_PRESTAZ|"));
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join('|').toStdString();
}

// A window restricted to one parent code shows only its rows, under any selection; a row
// saved for another code leaves the restricted grid; names are checked before they reach SQL.
TEST_F(CodificheTest, ARestrictedWindowShowsOnlyTheRowsOfItsCode)
{
    auto a = Operatore();
    auto f = Finestra(*a);
    const int tutti = f->QueryGPrestaz->NumeroRighe();
    const int nelGruppo =
        Valore("SELECT COUNT(*) FROM G_PRESTAZ WHERE GRUPPOPRESTAZIONE = 'PRO'").toInt();
    ASSERT_GT(nelGruppo, 1);
    EXPECT_FALSE(f->Ristretta());
    f->Restringi("GRUPPOPRESTAZIONE", "PRO");
    EXPECT_TRUE(f->Ristretta());
    EXPECT_EQ(f->CodiceRestrizione().toString(), "PRO");
    EXPECT_EQ(f->QueryGPrestaz->NumeroRighe(), nelGruppo);

    f->Ricerche();
    auto* r = f->FrameCodifichePrestazioniRicerche1;
    r->EditNome->setText("impi");
    r->ButtonAttivaSel->click();
    EXPECT_EQ(f->QueryGPrestaz->NumeroRighe(), 1);
    r->EditNome->setText("otturazione"); // another group's name: nothing
    r->ButtonAttivaSel->click();
    EXPECT_EQ(f->QueryGPrestaz->NumeroRighe(), 0);
    r->ButtonChiudi->click();
    EXPECT_EQ(f->QueryGPrestaz->NumeroRighe(), nelGruppo);

    // A new code: saved in the restriction's group it shows, in another it leaves the grid.
    const struct
    {
        const char* codice;
        const char* gruppo;
        int righe;
    } nuovi[] = {{"NP1", "PRO", nelGruppo + 1}, {"NP2", "CON", nelGruppo + 1}};
    for (const auto& n : nuovi) {
        prompts->pushInput(n.codice);
        f->Nuovo();
        ASSERT_EQ(f->Modalita(), TModalitaRecord::Inserimento) << n.codice;
        f->FrameCodifichePrestazioniEdit2_1->EditGruppo->setText(n.gruppo);
        ASSERT_TRUE(f->Memorizzazione()) << n.codice;
        EXPECT_EQ(f->QueryGPrestaz->NumeroRighe(), n.righe) << n.codice;
    }
    EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_PRESTAZ").toInt(), tutti + 2);
    EXPECT_THROW(f->Restringi("GRUPPOPRESTAZIONE OR 1=1", "x"), db::Error);
    EXPECT_EQ(f->QueryGPrestaz->NumeroRighe(), nelGruppo + 1);
}

// The skeleton row of a new code that another operator holds cannot be removed: the error box
// names the row to delete by hand, the window goes back to browsing and the row stays.
TEST_F(CodificheTest, ASkeletonRowThatCannotBeRemovedIsNamedForTheUser)
{
    auto a = Operatore(), b = Operatore();
    auto f = Finestra(*a);
    prompts->pushInput("TIENI");
    f->Nuovo();
    ASSERT_EQ(f->Modalita(), TModalitaRecord::Inserimento);
    const QString id = f->FrameCodifichePrestazioniEdit2_1->EditID->text();
    ASSERT_TRUE(b->DataModule()->CheckLockGPrestaz(id, true));
    prompts->clear();
    f->FrameCodifichePrestazioniEdit2_1->ButtonAnnulla->click();
    const QStringList errori = prompts->texts(ui::ScriptedPrompts::Shown::Error);
    ASSERT_EQ(errori.size(), 1);
    EXPECT_TRUE(errori[0].startsWith("Errore interno:\r")) << errori[0].toStdString();
    EXPECT_TRUE(errori[0].endsWith("\r\rcancellare manualmente il record con ID " + id))
        << errori[0].toStdString();
    EXPECT_EQ(f->Modalita(), TModalitaRecord::Consultazione);
    b->DataModule()->CheckLockGPrestaz({}, false);
    EXPECT_EQ(Valore("SELECT CODICE FROM G_PRESTAZ WHERE ID = " + id), "TIENI");
}

// The picture a preview shows, and the one the chart draws for a symbol list.
QImage Figura(const QLabel* immagine)
{
    return immagine->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage Anteprima(const QString& simboli)
{
    QImage figura(121, 162, QImage::Format_RGB32);
    DisegnaAnteprimaSimboli(figura, simboli, 88, 50);
    return figura;
}

// "&Simbolo" of the entry frame, with the picker worked by `passo`.
void Simbolo(TFrameCodifichePrestazioniEdit2& e, const std::function<void(TSimboloForm&)>& passo)
{
    test::PilotaDialoghi pilota;
    pilota.accodaPasso(QStringLiteral("core::TSimboloForm"),
                       [&](QWidget& w) { passo(static_cast<TSimboloForm&>(w)); });
    e.ButtonSimbolo->click();
    EXPECT_EQ(pilota.passiRimasti(), 0) << "the picker never opened";
}

TEST_F(CodificheTest, ThePreviewDrawsTheCodesSymbolsAndThePickerAppendsToThem)
{
    auto a = Operatore();
    auto f = Finestra(*a);
    auto* v = f->FrameCodifichePrestazioniEdit1_1;
    // The view frame follows the current row: tooth 11 with its symbols, or bare.
    ASSERT_TRUE(f->Posiziona(IdDi("IMP")));
    EXPECT_EQ(v->EditSimbolo->text(), "IM,CF");
    EXPECT_TRUE(test::StessaFigura(Anteprima("IM,CF"), Figura(v->ImageSimbolo), "vista_IMP"));
    EXPECT_TRUE(test::FigureDiverse(Anteprima("IM,CF"), Anteprima(""), "IM_CF_e_nessuno"));
    ASSERT_TRUE(f->Posiziona(IdDi("VIS")));
    EXPECT_TRUE(test::StessaFigura(Anteprima(""), Figura(v->ImageSimbolo), "vista_VIS"));

    ASSERT_TRUE(f->Posiziona(IdDi("OTT")));
    f->Edita();
    ASSERT_EQ(f->Modalita(), TModalitaRecord::Editazione);
    auto* e = f->FrameCodifichePrestazioniEdit2_1;
    ASSERT_EQ(e->EditSimbolo->text(), "OC");
    EXPECT_TRUE(test::StessaFigura(Anteprima("OC"), Figura(e->ImageSimbolo), "modifica_OC"));

    // A confirmed choice goes after a comma, and the preview shows both symbols.
    prompts->pushAnswer(ui::Answer::Ok);
    Simbolo(*e, [](TSimboloForm& s) { s.Pulsante("CF")->click(); });
    EXPECT_EQ(e->EditSimbolo->text(), "OC,CF");
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::OkCancel),
              QStringList{"Confermi scelta di Corona fissa?"});
    EXPECT_TRUE(test::StessaFigura(Anteprima("OC,CF"), Figura(e->ImageSimbolo), "modifica_OC_CF"));

    // Annulla changes nothing; on an empty field the code stands alone.
    Simbolo(*e, [](TSimboloForm& s) { s.ButtonAnnulla->click(); });
    EXPECT_EQ(e->EditSimbolo->text(), "OC,CF");
    e->EditSimbolo->clear();
    prompts->pushAnswer(ui::Answer::Ok);
    Simbolo(*e, [](TSimboloForm& s) { s.Pulsante("CF")->click(); });
    EXPECT_EQ(e->EditSimbolo->text(), "CF");

    // A code that would not fit the field's 17 characters is not cut in half: the user is told.
    e->EditSimbolo->setText("OC,CF,CA,PE,TC,C1");
    prompts->clear();
    prompts->pushAnswer(ui::Answer::Ok);
    Simbolo(*e, [](TSimboloForm& s) { s.Pulsante("P1")->click(); });
    EXPECT_EQ(e->EditSimbolo->text(), "OC,CF,CA,PE,TC,C1");
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Warning),
              QStringList{"Attenzione: il campo Simbolo non può superare i 17 caratteri"});
    f->Annulla();
}

// The archive's rows but the windows' places and the grids' looks, which a window's close keeps
// by design: equal before and after, nothing else was written.
QString RigheDellArchivio(db::Database& d)
{
    return test::righeDellArchivio(d, {QStringLiteral("STOPOS1"), QStringLiteral("STOASP1")});
}

// `velmo codici` closed while its own prompt waits (an Esc that reaches the list in the
// prompt's loop, as keys typed ahead do), with the prompts the user sees: the prompt answers as
// cancelled, the window outlives the "Nuovo" that asked and closes and goes once it has
// returned, and nothing is written.
TEST_F(CodificheTest, AWindowClosedUnderItsOwnPromptEndsItsCommandWritingNothing)
{
    const struct
    {
        const char* nome;
        // The code the prompt is answered with before the close, if any.
        std::optional<QString> codice;
        // The class of the prompt the window is closed under.
        const char* chiusaSotto;
    } casi[] = {
        {"under the code prompt", std::nullopt, "QInputDialog"},
        {"under the warning of a code in use", "OTT", "QMessageBox"},
    };
    ui::Prompts* scriptati = ui::Prompts::install(nullptr);
    const auto rimetti = qScopeGuard([scriptati] { ui::Prompts::install(scriptati); });
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        TCodifichePrestazioniForm* f = FinestraDelHost();
        ASSERT_TRUE(f);
        const QPointer<TCodifichePrestazioniForm> finestra(f);
        QWidget* lista = f->focusWidget();
        ASSERT_TRUE(lista);
        const QString prima = RigheDellArchivio(*archivio);

        test::PilotaDialoghi pilota;
        if (c.codice)
            pilota.accodaInput(c.codice);
        pilota.accodaPasso(QString::fromLatin1(c.chiusaSotto), [&](QWidget& prompt) {
            EXPECT_EQ(prompt.parentWidget(), finestra.data()) << "the prompt is not the window's";
            const QPointer<QWidget> aperto(&prompt);
            QCoreApplication::postEvent(
                lista, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            EXPECT_TRUE(Attendi([&] { return !aperto || !aperto->isVisible(); }, 5000))
                << "the prompt stayed open over the closing window";
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(finestra) << "the window went while its command waited on the prompt";
        });
        f->FrameCodifichePrestazioniEdit1_1->ButtonNuovo->click();
        EXPECT_EQ(pilota.passiRimasti(), 0) << "no " << c.chiusaSotto << " was shown";
        // The command has returned: the window closes and goes.
        EXPECT_FALSE(finestra && finestra->isVisible()) << "Esc did not close the window";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(finestra) << "the closed window was left";
        delete finestra.data();
        EXPECT_EQ(RigheDellArchivio(*archivio), prima);
    }
}

// `velmo codici` asked to end on a row with a group, while the pause before the group's
// description runs: the window closes releasing its call, and the pause running out before the
// window goes decodes nothing through the call gone, and nothing fails.
TEST_F(CodificheTest, AGroupsPauseRunningOutAfterTheWindowClosedDecodesNothing)
{
    auto chiamata = Operatore();
    ASSERT_TRUE(chiamata);
    auto* f = new TCodifichePrestazioniForm(nullptr, chiamata->CellaDataModule());
    f->PrendiChiamata(std::move(chiamata));
    const QPointer<TCodifichePrestazioniForm> finestra(f);
    f->show();
    auto* v = f->FrameCodifichePrestazioniEdit1_1;
    // From a row of another group onto one of the group "CON".
    ASSERT_TRUE(f->Posiziona(Valore("SELECT FIRST 1 ID FROM G_PRESTAZ "
                                    "WHERE GRUPPOPRESTAZIONE IS DISTINCT FROM 'CON'")));
    ASSERT_TRUE(Attendi([v] { return !v->TimerGruppo.isActive(); }, 5000));
    ASSERT_TRUE(f->Posiziona(IdDi("OTT")));
    ASSERT_EQ(v->EditGruppo->text(), "CON");
    ASSERT_TRUE(v->TimerGruppo.isActive()) << "the row's group started no pause";
    ASSERT_TRUE(v->StaticGruppo->text().isEmpty());

    ui::announceEnd();
    const auto ripresa = qScopeGuard([] { ui::announceEnd(false); });
    // Closed by a command of its own that goes on with the loop running: the window's deletion
    // waits for it, past the pause.
    bool comandoFinito = false;
    Differisci(0, f, [&] {
        ASSERT_TRUE(f->close());
        QTimer dopoLaPausa;
        dopoLaPausa.setSingleShot(true);
        dopoLaPausa.start(v->TimerGruppo.interval() + 50);
        EXPECT_TRUE(Attendi([&] { return !dopoLaPausa.isActive(); }, 5000));
        ASSERT_TRUE(finestra) << "the window went under its own command";
        EXPECT_EQ(v->StaticGruppo->text(), "");
        comandoFinito = true;
    });
    ASSERT_TRUE(Attendi([&] { return comandoFinito; }, 10000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(finestra) << "the closed window was left";
}

// `velmo codici`, "Nuovo", a code in use: the window is closed under the warning, so its close
// waits for the command; the code prompt comes back and a free code starts the new row, so the
// close, come due, is refused. The end asked then, under the refusal or after it, drops the new
// row as "Annulla" drops it and the window closes: no half-made row is left.
TEST_F(CodificheTest, TheEndDropsTheNewRowBegunWhileTheWindowsCloseWaited)
{
    const struct
    {
        const char* nome;
        // The end is asked while the refusal of the close is on screen.
        bool sottoIlRifiuto;
    } casi[] = {
        {"the end asked under the refusal", true},
        {"the end asked after the refusal", false},
    };
    ui::Prompts* scriptati = ui::Prompts::install(nullptr);
    const auto rimetti = qScopeGuard([scriptati] {
        ui::Prompts::install(scriptati);
        ui::announceEnd(false);
    });
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        ui::announceEnd(false);
        TCodifichePrestazioniForm* f = FinestraDelHost();
        ASSERT_TRUE(f);
        const QPointer<TCodifichePrestazioniForm> finestra(f);
        QWidget* lista = f->focusWidget();
        ASSERT_TRUE(lista);

        QStringList visti;
        test::PilotaDialoghi pilota;
        pilota.accodaInput(QStringLiteral("OTT"));
        pilota.accodaPasso("QMessageBox", [&](QWidget& avviso) {
            const QPointer<QWidget> aperto(&avviso);
            QCoreApplication::postEvent(
                lista, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            EXPECT_TRUE(Attendi([&] { return !aperto || !aperto->isVisible(); }, 5000));
        });
        pilota.accodaInput(QStringLiteral("QQ9"));
        pilota.accodaPasso("QMessageBox", [&](QWidget& rifiuto) {
            visti << static_cast<QMessageBox&>(rifiuto).text();
            if (!c.sottoIlRifiuto) {
                rifiuto.close();
                return;
            }
            // As the host ends: the end said, then every window closed, this box too.
            ui::announceEnd();
            QApplication::closeAllWindows();
        });
        f->FrameCodifichePrestazioniEdit1_1->ButtonNuovo->click();
        EXPECT_EQ(pilota.passiRimasti(), 0);
        ASSERT_EQ(visti.size(), 1);
        EXPECT_TRUE(visti[0].startsWith("Memorizzare o annullare le modifiche in corso"))
            << visti[0].toStdString();
        if (!c.sottoIlRifiuto) {
            EXPECT_TRUE(finestra && finestra->isVisible());
            ui::announceEnd();
            QApplication::closeAllWindows();
        }
        EXPECT_FALSE(finestra && finestra->isVisible()) << "the end left the window open";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(finestra) << "the closed window was left";
        delete finestra.data();
        EXPECT_EQ(Valore("SELECT COUNT(*) FROM G_PRESTAZ WHERE CODICE = 'QQ9'"), "0");
    }
}

} // namespace
