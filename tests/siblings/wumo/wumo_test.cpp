// The print library driven as its callers drive it: loaded by name, handed a request, a job
// file or a data set, its preview worked offscreen and its pages read back from PDF files.

#include "core/context/tabx_form.h"
#include "core/datasets/data_set.h"
#include "core/grid/qor_grid.h"
#include "core/grid/qor_grid_forms.h"
#include "core/print/chiamata_wumo.h"
#include "core/print/qor_grid_stampa.h"
#include "core/print/richiesta_stampa.h"
#include "core/print/st_qor_stampa.h"
#include "platform/db/db.h"
#include "platform/db/mem_table.h"
#include "platform/ui/scripted_prompts.h"
#include "support/ambiente.h"
#include "support/archivi.h"
#include "support/base_librerie.h"
#include "support/cartelle_librerie.h"
#include "support/fermata_a_meta.h"
#include "support/pdf.h"
#include "support/pilota_dialoghi.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace core {
namespace {

// The library's refusal word for word. Direct requests get it bare, while the grid's print shows
// it after a line of its own.
const QString kSiglaSelect = QStringLiteral("Attenzione: la stampa accetta solo un'istruzione "
                                            "SELECT. Il testo SQL ricevuto non è stato eseguito.");

// Works the library's preview once it opens: prints it to a PDF file (the preview's own
// print command) when given one, then closes it. The shared driver fails the test if the step
// leaves the preview open, and closes any other window.
class PilotaAnteprima
{
public:
    // Queues a single step that runs when a window named AnteprimaWumo opens, which happens inside
    // the library call under test. The object must therefore exist before that call. The path is
    // captured by value because the step runs after the constructor has returned.
    explicit PilotaAnteprima(QString pdf = {})
    {
        dialoghi_.accodaPasso(QStringLiteral("AnteprimaWumo"), [pdf](QWidget& w) {
            auto* d = qobject_cast<QPrintPreviewDialog*>(&w);
            ASSERT_NE(d, nullptr);
            if (!pdf.isEmpty()) {
                // The output is turned to a PDF file before print(), which sends the pages to the
                // printer the preview holds.
                d->printer()->setOutputFormat(QPrinter::PdfFormat);
                d->printer()->setOutputFileName(pdf);
                if (auto* anteprima = d->findChild<QPrintPreviewWidget*>())
                    anteprima->print();
            }
            // Closes the preview so that the library call waiting on it can return to the test.
            d->reject();
        });
    }
    // Counts the previews that were opened; a test that expects one compares with 1, which also
    // shows that the queued step had a window to work on.
    int aperte() const { return dialoghi_.finestre().count(QStringLiteral("AnteprimaWumo")); }

private:
    test::PilotaDialoghi dialoghi_;
};

// Gives each test a report folder inside the working directory of the base fixture, with a copy of
// the document layout in it. Tests that need the grid's layout write it with ProgettoGriglia(),
// and Clienti() tells whether a refused statement touched the table.
class WumoTest : public test::BaseLibrerie
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the paths below are built on what it prepares.
        BaseLibrerie::SetUp();
        // QFile::copy does not create folders, so the target folder has to be there before the
        // copy.
        QDir().mkpath(base.path(QStringLiteral("report")));
        documento = base.path(QStringLiteral("report/documento.lst"));
        QFile::copy(QStringLiteral(VELMO_TEST_DATA "/stampa/documento.lst"), documento);
    }

    // Writes the layout afresh at each call, replacing an earlier one, and returns its path for
    // the request. The file is closed when the function returns, before the library is asked to
    // read it.
    QString ProgettoGriglia()
    {
        TOpzioniProgettoGriglia o;
        o.Intestazione1 = QStringLiteral("Elenco clienti");
        o.NumeraPagine = true;
        const QString file = base.path(QStringLiteral("report/StQorGrid_prova.LST"));
        QFile f(file);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a string.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TestoProgettoGriglia(
            o, {{QStringLiteral("CODICE"), QStringLiteral("Codice"), 100},
                {QStringLiteral("RAGSOC"), QStringLiteral("Ragione sociale"), 300}}));
        return file;
    }

    int Clienti() { return test::scalar(*principale, "SELECT COUNT(*) FROM CLIENTI").toInt(); }

    QString documento;
};

TEST_F(WumoTest, LaRichiestaDellaGrigliaSiStampaDallAnteprima)
{
    const QString pdf = base.path(QStringLiteral("griglia.pdf"));
    const TRichiestaStampa r = RichiestaStampaGriglia(
        QStringLiteral("SELECT\n  CODICE,\n  RAGSOC\nFROM\n  CLIENTI\nWHERE\n  RAGSOC <> ''\n"
                       "ORDER BY\n  RAGSOC"),
        ProgettoGriglia(), QStringLiteral("CLIENTI"), AzioneStampa::Anteprima);
    // Created before the call, which comes back after the preview has been printed and closed by
    // the queued step.
    PilotaAnteprima pilota(pdf);
    const RispostaWumo risposta = ChiamaWumoRichiesta(1, r.Testo());
    EXPECT_EQ(risposta.esito, EsitoWumo::Eseguita) << risposta.messaggio.toStdString();
    EXPECT_EQ(pilota.aperte(), 1);
    const QStringList pagine = test::paginePdf(pdf);
    // Stops the test if there is no page, since the checks below index the first one.
    ASSERT_EQ(pagine.size(), 1);
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("Elenco clienti")));
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("Ragione sociale")));
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("Pag. 1 di 1")));
    const qsizetype bianchi = pagine[0].indexOf(QStringLiteral("BIANCHI ANNA"));
    const qsizetype rossi = pagine[0].indexOf(QStringLiteral("ROSSI MARIO"));
    // indexOf gives -1 for a missing name. Without this check the order check after it would pass
    // with BIANCHI absent, because any position found is greater than -1.
    EXPECT_GE(bianchi, 0);
    EXPECT_GT(rossi, bianchi); // in the query's order
}

TEST_F(WumoTest, UnTestoSqlCheNonEUnaSelectERifiutato)
{
    // The second text starts as a valid select, so looking at the first word alone would let the
    // DELETE through.
    for (const QString& sql : {QStringLiteral("DELETE FROM CLIENTI"),
                               QStringLiteral("SELECT * FROM CLIENTI; DELETE FROM CLIENTI")}) {
        const RispostaWumo r = ChiamaWumoRichiesta(
            1, RichiestaStampaGriglia(sql, ProgettoGriglia(), QStringLiteral("CLIENTI"),
                                      AzioneStampa::Anteprima)
                   .Testo());
        EXPECT_EQ(r.esito, EsitoWumo::Errore);
        EXPECT_EQ(r.messaggio, kSiglaSelect);
    }
    // A select that would write through a procedure meets a read-only transaction.
    EXPECT_EQ(Clienti(), 3);
}

// Generators stand outside every transaction: a print that stepped one would move the
// document numbering's counters and guards although it runs read-only.
TEST_F(WumoTest, UnaStampaNonMuoveIGeneratori)
{
    // A step of 0 reads the counter without moving it. The test runs this on its own connection
    // and not through the library, which refuses it even with that step.
    const QString prima =
        test::scalar(*principale, "SELECT GEN_ID(GENSUPPFATTURE, 0) FROM RDB$DATABASE");
    test::PilotaDialoghi dialoghi; // closes a preview that should never open
    for (const QString& sql :
         {QStringLiteral("SELECT GEN_ID(GENSUPPFATTURE, 1) AS CODICE FROM RDB$DATABASE"),
          QStringLiteral("SELECT NEXT VALUE FOR GENSUPPFATTURE AS CODICE FROM RDB$DATABASE")}) {
        const RispostaWumo r = ChiamaWumoRichiesta(
            1, RichiestaStampaGriglia(sql, ProgettoGriglia(), QStringLiteral("CLIENTI"),
                                      AzioneStampa::Anteprima)
                   .Testo());
        EXPECT_EQ(r.esito, EsitoWumo::Errore) << sql.toStdString();
        // A single word of the message is enough here; its full text is compared where the SQL
        // check is tested by itself.
        EXPECT_TRUE(r.messaggio.contains(QStringLiteral("generatori")))
            << r.messaggio.toStdString();
    }
    // Compared with the value read at the start, so the test does not depend on what the base
    // archive sets the counter to.
    EXPECT_EQ(test::scalar(*principale, "SELECT GEN_ID(GENSUPPFATTURE, 0) FROM RDB$DATABASE"),
              prima);
    EXPECT_TRUE(dialoghi.finestre().isEmpty());
}

TEST_F(WumoTest, LaGrigliaMostraLErroreDellaLibreriaECancellaIlProgetto)
{
    // Here the grid's own print object makes the call: it writes the layout, passes the request to
    // the library, shows the answer and clears the layout away, also when the library refuses the
    // statement.
    TQorGridStampa s;
    s.Utente = 1;
    s.NomeTabella = QStringLiteral("CLIENTI");
    s.TestoSQL = QStringLiteral("UPDATE CLIENTI SET RAGSOC = 'X'");
    s.DirectoryBin = base.path();
    s.Anteprima();
    EXPECT_EQ(prompts->texts(ui::ScriptedPrompts::Shown::Error),
              QStringList{QStringLiteral("Errore nell'accesso alla DLL Wumo:\n") + kSiglaSelect});
    // The path is asked of the object itself, so the check follows whatever name it gave to the
    // layout.
    EXPECT_FALSE(QFile::exists(s.PercorsoProgetto()));
    EXPECT_EQ(test::scalar(*principale, "SELECT COUNT(*) FROM CLIENTI WHERE RAGSOC = 'X'"),
              QStringLiteral("0"));
}

// "Stampa" of a grid: the visible columns of the user's look, titled as the look titles them,
// over the rows of the grid's statement with the search that is running and the value it binds.
TEST_F(WumoTest, LaGrigliaStampaLeColonneDelSuoAspettoSulleRigheDellaSuaRicerca)
{
    TDataSetQuery q(*principale);
    TQorGrid g;
    bool ricerca = false;
    g.CodiceProgetto = 522;
    g.setSituazione(40);
    g.Utente = 1;
    g.NomeTabella = QStringLiteral("CLIENTI");
    // Runs at each opening of the query. Outside a search it sets the plain statement and loads
    // the look; during one it must leave the SQL alone, or it would overwrite the condition the
    // search has just added. The two search callbacks below switch the flag.
    q.BeforeOpen.Aggiungi([&](TDataSet&) {
        if (ricerca)
            return;
        q.SQL = QStringList{QStringLiteral("SELECT CLIENTI.CODICE, CLIENTI.RAGSOC, CLIENTI.CITTA"),
                            QStringLiteral("FROM CLIENTI")};
        g.SQLIniziale = q.SQL;
        g.CaricaAspetto();
    });
    g.SetSorgenteDati(&q);
    g.TabellaPiccola = true;
    g.DirectoryBin = base.path();
    g.OnInizioRicerca = [&] { ricerca = true; };
    g.OnFineRicerca = [&] { ricerca = false; };
    g.AbilitaTimerRic = false;
    q.Apri();
    // Widths, title and hidden column are set after the opening, because the handler above loads
    // the look while the query opens.
    g.setColumnWidth(0, 100);
    g.setColumnWidth(1, 300);
    g.Modello()->ImpostaTitolo(1, QStringLiteral("Paziente"));
    g.setColumnHidden(2, true);

    // The search on the name: "ross" contained, ignoring case.
    g.SelezionaColonna(1);
    // Queued before the search starts: the search waits in its dialog, and the timer fires from
    // that dialog's event loop to fill it in and accept it.
    QTimer::singleShot(0, [&] {
        TRQorGridForm* d = g.DialogoRicerca();
        ASSERT_NE(d, nullptr);
        d->EditTipoRicerca->setItemIndex(1);
        d->EditUpper->setChecked(true);
        d->EditStringa->setText(QStringLiteral("ross"));
        d->accept();
    });
    g.RicercaSuCampoCorrente();
    // One customer is left of the three in the archive, so the print below can be told apart from
    // one of the whole table.
    ASSERT_EQ(q.NumeroRighe(), 1);

    const QString pdf = base.path(QStringLiteral("griglia.pdf"));
    // The expectations inside the timer's function say nothing if it never runs; this flag proves
    // that it did.
    bool mostrata = false;
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TStQorGridForm*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        mostrata = true;
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Stampa CLIENTI"));
        f->EditIntestazione1->setText(QStringLiteral("Elenco pazienti"));
        f->CheckNumeraPagine->setChecked(true);
        // Needed before the click, which returns when the preview has been closed. It lasts until
        // the end of this function, so it can still be asked how many previews opened.
        PilotaAnteprima pilota(pdf);
        f->ButtonAnteprima->click();
        EXPECT_EQ(pilota.aperte(), 1);
        // Closing the options window lets StampaGriglia() return to the test.
        f->ButtonChiudi->click();
    });
    g.StampaGriglia();
    EXPECT_TRUE(mostrata);
    EXPECT_TRUE(prompts->shown.isEmpty());
    const QStringList pagine = test::paginePdf(pdf);
    ASSERT_EQ(pagine.size(), 1);
    // The first column has no title of its own and prints its field name, the second prints the
    // title the look gives it.
    for (const char* t : {"Elenco pazienti", "CODICE", "Paziente", "ROSSI MARIO", "Pag. 1 di 1"})
        EXPECT_TRUE(pagine[0].contains(QString::fromUtf8(t))) << t;
    // BIANCHI is missing because of the search, CITTA and ROMA because the third column is hidden.
    for (const char* t : {"BIANCHI", "CITTA", "ROMA"})
        EXPECT_FALSE(pagine[0].contains(QString::fromUtf8(t))) << t;
    // The project lived only while the library worked on it.
    EXPECT_TRUE(QDir(base.path(QStringLiteral("report")))
                    .entryList({QStringLiteral("StQorGrid_*")}, QDir::Files)
                    .isEmpty());
}

TEST_F(WumoTest, TabelleDiLavoroUnDocumentoPerTestataConIlPdfStorico)
{
    // The two work tables are tied by ID: each row of the first makes a document, and the rows of
    // the second with the same ID are its lines.
    principale->executeImmediate(QStringLiteral(
        "CREATE TABLE TMP_ST_USER1_1_T (ID INTEGER NOT NULL, PAZIENTE VARCHAR(40))"));
    principale->executeImmediate(QStringLiteral(
        "CREATE TABLE TMP_ST_USER1_1_R (ID INTEGER NOT NULL, PRESTAZIONE VARCHAR(40), "
        "IMPORTO NUMERIC(15,2))"));
    // The lines of document 1 are not next to each other (1, 2, 1), so they have to be gathered by
    // ID and not by their order in the table.
    for (const char* sql : {"INSERT INTO TMP_ST_USER1_1_T VALUES (1, 'ROSSI MARIO')",
                            "INSERT INTO TMP_ST_USER1_1_T VALUES (2, 'BIANCHI ANNA')",
                            "INSERT INTO TMP_ST_USER1_1_R VALUES (1, 'Visita di controllo', 80.5)",
                            "INSERT INTO TMP_ST_USER1_1_R VALUES (2, 'Ablazione tartaro', 60)",
                            "INSERT INTO TMP_ST_USER1_1_R VALUES (1, 'Otturazione', 120)"})
        principale->executeImmediate(QString::fromUtf8(sql));
    TRichiestaStampa r;
    r.ParametroArchivio = QStringLiteral("Archivio Kestrum");
    r.NomeReport = documento;
    r.TitoloStampa = QStringLiteral("Fattura");
    r.PercorsoTemporaneo = base.path();
    r.NascondiOpzioniPrint = true;
    r.TabellaTestate = QStringLiteral("TMP_ST_USER1_1_T");
    r.TabellaRighe = QStringLiteral("TMP_ST_USER1_1_R");
    r.Azione = AzioneStampa::Anteprima;
    // Asks for a PDF in addition to the preview. The driver below gets no path and just closes the
    // preview, so the pages checked come from this file.
    r.GeneraPDFStorico = true;
    r.FilePDFStorico = base.path(QStringLiteral("storico.pdf"));
    PilotaAnteprima pilota;
    const RispostaWumo risposta = ChiamaWumoRichiesta(1, r.Testo());
    EXPECT_EQ(risposta.esito, EsitoWumo::Eseguita) << risposta.messaggio.toStdString();
    EXPECT_EQ(pilota.aperte(), 1);
    const QStringList pagine = test::paginePdf(*r.FilePDFStorico);
    ASSERT_EQ(pagine.size(), 2);
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("Paziente: ROSSI MARIO")));
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("Visita di controllo")));
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("Otturazione")));
    // The amount went in as 80.5 and prints with the two decimals of its NUMERIC(15,2) column.
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("80,50")));
    EXPECT_FALSE(pagine[0].contains(QStringLiteral("Ablazione")));
    EXPECT_TRUE(pagine[1].contains(QStringLiteral("Paziente: BIANCHI ANNA")));
    EXPECT_TRUE(pagine[1].contains(QStringLiteral("Ablazione tartaro")));
    // Title, closing text and page count belong to the document: both pages say "Pag. 1 di 1"
    // although the file has two.
    for (const QString& p : pagine) {
        EXPECT_TRUE(p.contains(QStringLiteral("Fattura")));
        EXPECT_TRUE(p.contains(QStringLiteral("Fine documento")));
        EXPECT_TRUE(p.contains(QStringLiteral("Pag. 1 di 1")));
    }
}

TEST_F(WumoTest, UnaTabellaDiLavoroCheNonCeERifiutata)
{
    TRichiestaStampa r;
    r.NomeReport = documento;
    // CLIENTI exists, but the name is looked up as a whole: text added after it makes it a table
    // that is not there instead of becoming part of a statement.
    r.TabellaTestate = QStringLiteral("CLIENTI WHERE 1=1");
    r.Azione = AzioneStampa::Anteprima;
    const RispostaWumo risposta = ChiamaWumoRichiesta(1, r.Testo());
    EXPECT_EQ(risposta.esito, EsitoWumo::Errore);
    EXPECT_EQ(risposta.messaggio, QStringLiteral("La tabella di stampa \"CLIENTI WHERE 1=1\" non "
                                                 "esiste nell'archivio."));
}

// Fills a job with one header and one row. The fields are declared first, because the header and
// the row are then filled by looking those names up. The texts hold characters that need care on
// the way: an angle bracket, an ampersand, the euro sign, accents, and an acute accent used as an
// apostrophe. The pointer returned is the job passed in, which the caller still owns.
TStQorStampa* Lavoro(TStQorStampa& s, const QString& report)
{
    s.Parametri.Report = report;
    s.Parametri.TitoloStampa = QStringLiteral("Scheda paziente");
    s.Costanti.AggiungiTesto(QStringLiteral("STUDIO"), 40, QStringLiteral("Studio D´Amico"));
    s.Variabili.AggiungiTipoDato(QStringLiteral("PAZIENTE"), ftString, 40);
    s.Campi.AggiungiTipoDato(QStringLiteral("PRESTAZIONE"), ftString, 40);
    s.Campi.AggiungiTipoDato(QStringLiteral("IMPORTO"), ftBCD, 2);
    TStQorTestata* t = s.AggiungiTestata();
    t->Variabili.CercaDato(QStringLiteral("PAZIENTE"))->ImpostaTesto(QStringLiteral("Niccolò"));
    TStQorRiga* r = t->Righe.AggiungiRiga();
    r->CercaDato(QStringLiteral("PRESTAZIONE"))
        ->ImpostaTesto(QStringLiteral("Prezzo < 5 € & più"));
    r->CercaDato(QStringLiteral("IMPORTO"))->ImpostaDecimale(4.5);
    return &s;
}

TEST_F(WumoTest, IlLavoroSiEsportaInPdfEInCsvEIlFileNonResta)
{
    QTemporaryDir lavori;
    const QString pdf = base.path(QStringLiteral("scheda.pdf"));
    const QString csv = base.path(QStringLiteral("scheda.csv"));
    // The same job goes out twice, as type 1 to the PDF and as type 3 to the CSV file, with a new
    // job object each time.
    for (const auto& [tipo, file] : {std::pair{uint8_t(1), pdf}, std::pair{uint8_t(3), csv}}) {
        TStQorStampa s;
        Lavoro(s, documento);
        // A folder of its own for the job file passed to the library, so that the check after the
        // export sees at once whether it was left behind.
        s.Parametri.DirectoryTemp = lavori.path();
        s.Azione = 7;
        s.Parametri.File.Tipo = tipo;
        s.Parametri.File.Nome = file;
        s.Parametri.File.GeneraImplicitamente = true;
        EXPECT_NO_THROW(s.Esegui());
        EXPECT_TRUE(QDir(lavori.path()).entryList(QDir::Files).isEmpty());
    }
    const QStringList pagine = test::paginePdf(pdf);
    ASSERT_EQ(pagine.size(), 1);
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("Scheda paziente")));
    // The constant was set with an acute accent, "D´Amico", and prints with a plain apostrophe.
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("Paziente: Niccolò (Studio D'Amico)")));
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("Prezzo < 5 € & più")));
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("4,5")));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The heading line carries the field names and the lines end in CR LF. The amount keeps its
    // decimal comma, which the semicolon between fields leaves unambiguous.
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("PRESTAZIONE;IMPORTO\r\nPrezzo < 5 € & più;4,5\r\n"));
}

// A job of 400 rows with its progress window, stopped by the user at the first step past half
// (the pages being painted): the preview never opens, the printer (a PDF file chosen in the
// print dialog) gets no job, and the call answers as for any print the user cancels.
TEST_F(WumoTest, UnaStampaFermataAMetaNonMostraENonMandaNulla)
{
    // The two ways a print can reach the user: 3 opens the preview, 5 goes through the print
    // dialog.
    for (const uint8_t azione : {uint8_t(3), uint8_t(5)}) {
        SCOPED_TRACE(azione == 3 ? "anteprima" : "stampante");
        QTemporaryDir lavori;
        const QString pdf = base.path(QStringLiteral("stampante.pdf"));
        TStQorStampa s;
        Lavoro(s, documento);
        // Starts from 1 because the job already holds the row added by Lavoro(): 1 + 399 makes
        // 400.
        for (int i = 1; i < 400; ++i)
            s.TestataCorrente()
                ->Righe.AggiungiRiga()
                ->CercaDato(QStringLiteral("PRESTAZIONE"))
                ->ImpostaTesto(QStringLiteral("Prestazione %1").arg(i));
        s.Parametri.DirectoryTemp = lavori.path();
        s.Parametri.MostraProgressBar = true;
        s.Azione = azione;
        test::PilotaDialoghi dialoghi;
        if (azione == 5)
            dialoghi.accodaPasso(QStringLiteral("StampaWumo"), [&pdf](QWidget& d) {
                // Turns the chosen printer into a PDF file, so a job that did go out would leave a
                // file the test can look for.
                QPrinter* p = static_cast<QPrintDialog&>(d).printer();
                p->setOutputFormat(QPrinter::PdfFormat);
                p->setOutputFileName(pdf);
                static_cast<QDialog&>(d).done(QDialog::Accepted);
            });
        // Declared after the dialog driver it refers to, so it is destroyed first. When it presses
        // stop it queues the answer to the question that follows.
        test::FermataAMeta fermata([&dialoghi] {
            dialoghi.accodaRisposta(QMessageBox::Yes); // "Annullare l'elaborazione?"
        });
        EXPECT_NO_THROW(s.Esegui());
        // Shows that the stop was really pressed; a print that failed for another reason would
        // also leave no preview and no file.
        EXPECT_TRUE(fermata.cliccato) << dialoghi.finestre().join(',').toStdString();
        EXPECT_EQ(dialoghi.testi(), QStringList{QStringLiteral("Annullare l'elaborazione?")});
        EXPECT_FALSE(dialoghi.finestre().contains(QStringLiteral("AnteprimaWumo")))
            << dialoghi.finestre().join(',').toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
        // A step still queued would mean that the print dialog never appeared, and the missing PDF
        // would then prove nothing.
        EXPECT_EQ(dialoghi.passiRimasti(), 0);
    }
}

TEST_F(WumoTest, UnaEsportazioneNonDisponibileLoDice)
{
    TStQorStampa s;
    Lavoro(s, documento);
    s.Azione = 7;
    // The type between the PDF and CSV ones used above; the refusal names it as XLS.
    s.Parametri.File.Tipo = 2;
    s.Parametri.File.Nome = base.path(QStringLiteral("scheda.xls"));
    s.Parametri.File.GeneraImplicitamente = true;
    try {
        s.Esegui();
        ADD_FAILURE() << "esportato in un formato che non c'è";
    } catch (const ErroreUtente& e) {
        EXPECT_EQ(e.messaggio(),
                  QStringLiteral("L'esportazione nel formato XLS non è disponibile."));
    }
    // The refusal must not leave an empty file under the requested name.
    EXPECT_FALSE(QFile::exists(s.Parametri.File.Nome));
}

TEST_F(WumoTest, UnDataSetSiStampaColReportEIlTitoloDelContesto)
{
    TTabXForm ctx(nullptr, 0);
    ctx.SetUserPerNum(1);
    ctx.Inserisci(QStringLiteral("MRV"), QStringLiteral("TitoloStampa"), {}, {}, {}, {}, {}, {},
                  QStringLiteral("1"));
    ctx.Inserisci(QStringLiteral("MRV"), QStringLiteral("NomeReport"), {}, {}, {}, {}, {}, {},
                  QStringLiteral("1"));
    db::MemTable dati;
    dati.addColumn(QStringLiteral("PRESTAZIONE"), db::MemTable::Type::String, 40);
    dati.addColumn(QStringLiteral("IMPORTO"), db::MemTable::Type::Double);
    dati.open();
    for (int i = 1; i <= 3; ++i) {
        dati.append();
        dati.setValue(QStringLiteral("PRESTAZIONE"), QStringLiteral("Seduta %1").arg(i));
        // The third row gets 10.25 * 3 = 30.75, which the page shows with a decimal comma.
        dati.setValue(QStringLiteral("IMPORTO"), 10.25 * i);
    }
    // Goes back to the first record after the appends: the print has to pass over all three rows,
    // and the check after it shows that the position was put back.
    dati.setRecNo(1);
    const QString pdf = base.path(QStringLiteral("dataset.pdf"));
    PilotaAnteprima pilota(pdf);
    ctx.LanciaStampaConDll(QStringLiteral("Sedute del ciclo"), documento, dati);
    EXPECT_EQ(pilota.aperte(), 1);
    EXPECT_TRUE(prompts->shown.isEmpty());
    EXPECT_EQ(dati.recNo(), 1); // the caller's table stays where it was
    const QStringList pagine = test::paginePdf(pdf);
    ASSERT_EQ(pagine.size(), 1);
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("Sedute del ciclo")));
    // The first and the last row are enough to show that the table was read from end to end,
    // wherever its cursor stood.
    for (const char* t : {"Seduta 1", "Seduta 3", "30,75"})
        EXPECT_TRUE(pagine[0].contains(QString::fromUtf8(t))) << t;
}

// The mail program gets its arguments one by one: nothing in them reaches a shell.
TEST_F(WumoTest, MailConPdfAlProgrammaDiPostaConUnaListaDiArgomenti)
{
    const QString registro = base.path(QStringLiteral("argomenti.txt"));
    const QString programma = base.path(QStringLiteral("bin/xdg-email"));
    QDir().mkpath(base.path(QStringLiteral("bin")));
    QFile script(programma);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Takes the place of the mail program and writes each argument on a line of its own. It writes
    // to a temporary name and renames it at the end, so once the file appears under its final name
    // it is complete.
    script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                                "'%1.tmp'\nmv '%1.tmp' '%1'\n")
                     .arg(registro)
                     .toUtf8());
    script.close();
    // Made executable after it is closed, since Linux refuses to run a file that is still open for
    // writing.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The script's folder goes in front of the existing PATH: it is found before an installed
    // xdg-email, and the commands it uses can still be found.
    const test::VariabileAmbiente path("PATH", base.path(QStringLiteral("bin")).toUtf8() + ":" +
                                                   qgetenv("PATH"));

    TRichiestaStampa r;
    r.ParametroArchivio = QStringLiteral("Archivio Kestrum");
    r.NomeReport = documento;
    r.TitoloStampa = QStringLiteral("Fattura");
    // Semicolon, dollar sign, tilde and the backquotes of the body would all be acted on by a
    // shell. They have to arrive unchanged, as does the blank in the file name.
    r.OggettoMail = QStringLiteral("Fattura n. 1; $(rm -rf ~)");
    r.CorpoMail = QStringLiteral("Gentile cliente,\nin allegato `la fattura`.");
    r.PercorsoTemporaneo = base.path();
    r.NascondiOpzioniPrint = true;
    r.IndirizzoMail = QStringLiteral("rossi@example.org; bianchi@example.org");
    r.UsaApplicativoMailDiDefault = QStringLiteral("1");
    r.FileExport = base.path(QStringLiteral("fattura 1.pdf"));
    r.TabXInizializzato = true;
    r.Azione = AzioneStampa::MailConPDF;
    const RispostaWumo risposta = ChiamaWumoRichiesta(1, r.Testo());
    EXPECT_EQ(risposta.esito, EsitoWumo::Eseguita) << risposta.messaggio.toStdString();
    EXPECT_EQ(test::paginePdf(*r.FileExport).size(), 1);
    QElapsedTimer attesa;
    attesa.start();
    // The mail program may still be running when the call returns, so its output is awaited for up
    // to ten seconds.
    while (!QFile::exists(registro) && attesa.elapsed() < 10000)
        QThread::msleep(20);
    QFile f(registro);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The line break in the body makes it two entries here although it is one argument. Skipping
    // empty parts drops the piece after the last line break. The two addresses come last, as
    // separate arguments without the blank that stood between them.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), *r.OggettoMail,
                           QStringLiteral("--body"), QStringLiteral("Gentile cliente,"),
                           QStringLiteral("in allegato `la fattura`."), QStringLiteral("--attach"),
                           *r.FileExport, QStringLiteral("rossi@example.org"),
                           QStringLiteral("bianchi@example.org")}));
}

// An address that is not a plain one is refused before anything is written or handed over.
TEST_F(WumoTest, MailConUnIndirizzoCheNonESempliceERifiutata)
{
    const QString registro = base.path(QStringLiteral("argomenti.txt"));
    QDir().mkpath(base.path(QStringLiteral("bin")));
    QFile script(base.path(QStringLiteral("bin/xdg-email")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Here the mere presence of the file would be the failure, so the script writes it directly
    // without the rename.
    script.write(
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n").arg(registro).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const test::VariabileAmbiente path("PATH", base.path(QStringLiteral("bin")).toUtf8() + ":" +
                                                   qgetenv("PATH"));
    const QString indirizzo = QStringLiteral("mailto:a@b.it?body=x&attach=/etc/shadow");

    TRichiestaStampa r;
    r.NomeReport = documento;
    // A valid address comes first: the message must be refused as a whole and not sent to the
    // remaining one.
    r.IndirizzoMail = QStringLiteral("rossi@example.org;") + indirizzo;
    r.UsaApplicativoMailDiDefault = QStringLiteral("1");
    r.FileExport = base.path(QStringLiteral("fattura.pdf"));
    r.Azione = AzioneStampa::MailConPDF;
    const RispostaWumo risposta = ChiamaWumoRichiesta(1, r.Testo());
    EXPECT_EQ(risposta.esito, EsitoWumo::Errore);
    EXPECT_EQ(risposta.messaggio,
              QStringLiteral("L'indirizzo di posta elettronica \"%1\" non è valido: indicare "
                             "solo indirizzi come nome@dominio.it, separati da \";\".")
                  .arg(indirizzo));
    // The address check has to come before the export, or the PDF would already be on the disk.
    EXPECT_FALSE(QFile::exists(*r.FileExport));
    // A program started by mistake would run in its own process and write a little later; without
    // the pause the check below could pass too early.
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(registro));
}

TEST_F(WumoTest, MailSenzaProgrammaDiPostaDiceDoveIlPdf)
{
    TRichiestaStampa r;
    r.NomeReport = documento;
    r.TitoloStampa = QStringLiteral("Fattura");
    r.IndirizzoMail = QStringLiteral("rossi@example.org");
    r.UsaApplicativoMailDiDefault = QStringLiteral("0");
    r.FileExport = base.path(QStringLiteral("fattura.pdf"));
    r.Azione = AzioneStampa::MailConPDF;
    // Answers the message box that tells where the PDF is, and keeps its text for the checks;
    // without it the call would wait for a user.
    test::PilotaDialoghi dialoghi;
    // Having no mail program to call is not an error: the PDF exists and the call counts as
    // carried out.
    EXPECT_EQ(ChiamaWumoRichiesta(1, r.Testo()).esito, EsitoWumo::Eseguita);
    EXPECT_TRUE(QFile::exists(*r.FileExport));
    ASSERT_EQ(dialoghi.testi().size(), 1);
    EXPECT_TRUE(dialoghi.testi()[0].startsWith(QStringLiteral("Il documento PDF è stato creato "
                                                              "in:\n") +
                                               QDir::toNativeSeparators(*r.FileExport)));
}

// Each caller without the library, or with a library that lacks its entry.
TEST_F(WumoTest, SenzaLibreriaOSenzaFunzioneIChiamantiSiComportanoComeDetto)
{
    const test::CartelleSenzaLibreria cartelle(QStringLiteral("libwumo.so"),
                                               QStringLiteral("libkolfen.so"));
    // If the two folders could not be prepared, the silence checked below would say nothing about
    // the callers.
    ASSERT_TRUE(cartelle.pronte());
    for (const QString& cartella : {cartelle.senzaLibreria(), cartelle.senzaFunzioni()}) {
        // Set anew for each folder, so the callers first meet a missing library and then one
        // without the function they ask for.
        test::VariabileAmbiente librerie("VELMO_LIB_DIR", cartella.toUtf8());
        // The grid print is silent and leaves no project behind.
        TQorGridStampa griglia;
        griglia.TestoSQL = QStringLiteral("SELECT * FROM CLIENTI");
        griglia.DirectoryBin = base.path();
        griglia.Anteprima();
        EXPECT_FALSE(QFile::exists(griglia.PercorsoProgetto()));
        // So is the data-set print.
        TTabXForm ctx(nullptr, 0);
        db::MemTable dati;
        ctx.LanciaStampaConDll(QStringLiteral("Titolo"), documento, dati);
    }
    // Checked once after both rounds: neither caller may have shown a message in either of them.
    EXPECT_TRUE(prompts->shown.isEmpty());
}

} // namespace
} // namespace core
