// A document's print: the page layout of both work-table layouts, read back from the PDF the
// print library writes with the projects the program ships; the printed mark after a print the
// library confirmed only; the copies and the request's text; the client checks; the PDF
// archive; the electronic invoice's progressive number drawn once.

#include "../windows/fatture_di_prova.h"

#include "core/datamodules/data_module_kestrumf.h"
#include "core/print/chiamata_wumo.h"
#include "core/print/richiesta_stampa.h"
#include "core/text/codice_fiscale.h"
#include "core/text/importi.h"
#include "documents/engine/serie.h"
#include "documents/stampa/archivio_pdf.h"
#include "documents/stampa/controlli_cliente.h"
#include "documents/stampa/dati_stampa_documenti.h"
#include "documents/windows/st_fatture_form.h"
#include "host/archivi_demo.h"
#include "host/fine_programma.h"
#include "platform/db/db.h"
#include "platform/db/script.h"
#include "platform/localtables/local_table.h"
#include "platform/ui/ending.h"
#include "support/ambiente.h"
#include "support/cartelle_librerie.h"
#include "support/pdf.h"
#include "support/pilota_dialoghi.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

namespace test {
namespace {

using documents::TStFattureForm;

// The filler is what the last page lacks. 25 lines at 10 a page need 3 pages, that is 30 rows, so
// 5 stay blank; 20 lines fill 2 pages exactly and must not open a third. Zero lines still give one
// page, with its 10 rows all blank.
TEST(ImpaginazioneDocumenti, LeRigheRiempionoLePagineFinoAllUltima)
{
    struct Caso
    {
        int righe, perPagina, pagine, riempimento;
    };
    for (const Caso& c :
         {Caso{25, 10, 3, 5}, Caso{20, 10, 2, 0}, Caso{0, 10, 1, 10}, Caso{1, 1, 1, 0}}) {
        const documents::TPagineFattura p = documents::PagineFattura(c.righe, c.perPagina);
        EXPECT_EQ(p.pagine, c.pagine) << c.righe;
        EXPECT_EQ(p.riempimento, c.riempimento) << c.righe;
    }
}

// The quote layout as "page.row:type" with the amounts of the subtotals.
QStringList Disposizione(const QList<documents::TRigaPreventivo>& righe)
{
    // The row types, as the cases below use them: 1 group heading, 2 blank under the heading, 3
    // line, 4 subtotal, 5 separator, 6 closing page, 7 amount outside the groups. Types 4 and 7
    // add "=" and their IMPORTO; the others end at the type, so "1.6:4=30.4" is a subtotal on row
    // 6 of page 1.
    QStringList r;
    for (const auto& x : righe)
        r << QStringLiteral("%1.%2:%3%4")
                 .arg(x.pagina)
                 .arg(x.riga)
                 .arg(x.tipo)
                 .arg(x.tipo == 4 || x.tipo == 7
                          ? QLatin1Char('=') + x.valori.value("IMPORTO").toString()
                          : QString());
    return r;
}

// The group's description is built from its code, and everything but group, amount and urgency is
// fixed, so that two cases can differ in the layout for those three reasons alone.
documents::TLineaPreventivo Linea(const char* gruppo, double importo, bool urgente = false)
{
    return {QString::fromLatin1(gruppo),
            QStringLiteral("Gruppo ") + QLatin1String(gruppo),
            1,
            QStringLiteral("riga"),
            importo,
            QString(),
            urgente};
}

TEST(ImpaginazioneDocumenti, IlPreventivoRaggruppaSpostaLeIntestazioniESommaInCentesimi)
{
    // Both are output arguments shared by the calls of this test. The last call must leave pagine
    // at 2 after one that closed on page 3, so a layout has to set the count, not add to it.
    int pagine = 0;
    qint64 urgenti = 0;
    // One group of three lines: heading, blank, lines, subtotal; the closing page after.
    EXPECT_EQ(Disposizione(documents::ImpaginaPreventivo(
                  {Linea("A", 10.1), Linea("A", 20.2, true), Linea("A", 0.1, true)}, 10, pagine,
                  urgenti)),
              QStringList({"1.1:1", "1.2:2", "1.3:3", "1.4:3", "1.5:3", "1.6:4=30.4", "2.1:6"}));
    EXPECT_EQ(pagine, 2);
    // The urgent total is in cents and leaves out the first line, which isn't urgent: 2020 + 10 =
    // 2030. The subtotal above takes all three, 1010 + 2020 + 10 = 3040, and comes out as exactly
    // 30.4, with no tail from adding doubles.
    EXPECT_EQ(urgenti, 2030);
    // A second group reaching row 6 keeps its heading there; at row 7 it moves page. A
    // separator follows a subtotal that leaves room.
    const QStringList a = Disposizione(
        documents::ImpaginaPreventivo({Linea("A", 1), Linea("B", 2)}, 10, pagine, urgenti));
    // Group A ends on row 4 and the separator takes row 5, so B's heading, blank, line and
    // subtotal go on rows 6 to 9 and still fit a page of 10. The closing page never shares a page
    // with the groups, even with row 10 free.
    EXPECT_EQ(a, QStringList({"1.1:1", "1.2:2", "1.3:3", "1.4:4=1", "1.5:5", "1.6:1", "1.7:2",
                              "1.8:3", "1.9:4=2", "2.1:6"}));
    // Two more lines in A push its subtotal to row 6 and the separator to row 7. The first six
    // entries are A's own rows, so mid(6, 3) starts at that separator and shows B's heading
    // opening page 2 instead of following on row 8.
    const QStringList b = Disposizione(documents::ImpaginaPreventivo(
        {Linea("A", 1), Linea("A", 1), Linea("A", 1), Linea("B", 2)}, 10, pagine, urgenti));
    EXPECT_EQ(b.mid(6, 3), QStringList({"1.7:5", "2.1:1", "2.2:2"}));
    // The amounts outside the groups follow them, a separator between, each on its row and
    // over the page when the page is full.
    EXPECT_EQ(
        Disposizione(documents::ImpaginaPreventivo(
            {Linea("A", 1)}, 10, pagine, urgenti,
            {{QStringLiteral("Sconto 10%"), -10}, {QStringLiteral("Imposta di bollo"), 200}})),
        QStringList(
            {"1.1:1", "1.2:2", "1.3:3", "1.4:4=1", "1.5:5", "1.6:7=-0.1", "1.7:7=2", "2.1:6"}));
    // The same amounts with 5 rows a page. The subtotal is on row 4 and the discount takes row 5
    // straight after it, without the separator of the wider page; the stamp duty then opens page 2
    // and the closing page becomes the third. The amounts go in as cents and come out in euros:
    // -10 gives -0.1, 200 gives 2.
    EXPECT_EQ(
        Disposizione(documents::ImpaginaPreventivo(
            {Linea("A", 1)}, 5, pagine, urgenti,
            {{QStringLiteral("Sconto 10%"), -10}, {QStringLiteral("Imposta di bollo"), 200}})),
        QStringList({"1.1:1", "1.2:2", "1.3:3", "1.4:4=1", "1.5:7=-0.1", "2.1:7=2", "3.1:6"}));
    // Without lines: an empty first page and the closing page.
    EXPECT_EQ(Disposizione(documents::ImpaginaPreventivo({}, 10, pagine, urgenti)),
              QStringList({"2.1:6"}));
    // The layout holds a single row, on page 2, but page 1 is counted although no row lies on it.
    // A caller must take the number of pages from here and not from the rows.
    EXPECT_EQ(pagine, 2);
}

// A blank line (the one the discount command puts before its line) opens no group: no
// heading, no "Totale gruppo 0,00". Among lines of its group it stays as a blank row.
TEST(ImpaginazioneDocumenti, UnaRigaVuotaNonFaUnGruppo)
{
    // A blank line is told by its flag, not by its empty fields: without vuota set, an empty line
    // would count as a line of the group with no code, as nota does below.
    documents::TLineaPreventivo vuota;
    vuota.vuota = true;
    // This line has no group code but isn't flagged as blank, so it makes a group without a name.
    // In the third case it gets no heading, takes the blank line before it as a row of its own
    // group, and closes with a subtotal of 0 and a separator before group A.
    documents::TLineaPreventivo nota = Linea("", 0);
    struct Caso
    {
        const char* nome;
        QList<documents::TLineaPreventivo> linee;
        QStringList attesa;
    } casi[] = {
        {"prima dei gruppi",
         {vuota, Linea("A", 1)},
         {"1.1:1", "1.2:2", "1.3:3", "1.4:4=1", "2.1:6"}},
        {"sola", {vuota, vuota}, {"2.1:6"}},
        {"con una riga senza gruppo",
         {vuota, nota, Linea("A", 1)},
         {"1.1:3", "1.2:3", "1.3:4=0", "1.4:5", "1.5:1", "1.6:2", "1.7:3", "1.8:4=1", "2.1:6"}},
    };
    for (const Caso& c : casi) {
        int pagine = 0;
        qint64 urgenti = 0;
        EXPECT_EQ(Disposizione(documents::ImpaginaPreventivo(c.linee, 10, pagine, urgenti)),
                  c.attesa)
            << c.nome;
    }
}

TEST(ImpaginazioneDocumenti, CittaECodiciDelCliente)
{
    // The province brings its brackets with it, so an empty one leaves none behind. An empty
    // postcode still leaves the space that follows it, and the expected text starts with that
    // space.
    EXPECT_EQ(documents::CittaCliente("20100", "MILANO", "MI"), "20100 MILANO (MI)");
    EXPECT_EQ(documents::CittaCliente("20100", "MILANO", ""), "20100 MILANO");
    EXPECT_EQ(documents::CittaCliente("", "MILANO", "MI"), " MILANO (MI)");
    EXPECT_EQ(documents::CodiciCliente("RSSMRA", "0123"), "RSSMRA\\0123");
    EXPECT_EQ(documents::CodiciCliente("", "0123"), "0123");
    EXPECT_EQ(documents::NomeFilePdf("00012"), "00012.pdf");
    // Slashes, backslashes and dots of a document number each become one underscore, and the
    // extension is added afterwards. The four characters between "A" and "x" give four
    // underscores, and ".." gives "__", so a number can't name another folder.
    EXPECT_EQ(documents::NomeFilePdf("12/A\\..\\x"), "12_A____x.pdf");
    EXPECT_EQ(documents::NomeFilePdf(".."), "__.pdf");
    // The result is the position in the list counted from 0, or -1 when the code isn't found. An
    // empty item ends the search, so RB2 after ";;" isn't reached, and the items aren't trimmed,
    // so "RB1 " doesn't match "RB1".
    EXPECT_EQ(documents::VoceRiBa("RB1;;RB2", "RB2"), -1);
    EXPECT_EQ(documents::VoceRiBa("RB1 ;RB2", "RB1"), -1);
    EXPECT_EQ(documents::VoceRiBa("RB0;RB1", "RB1"), 1);
    EXPECT_FALSE(documents::CodiceCedenteValido("../x"));
    EXPECT_TRUE(documents::CodiceCedenteValido("01234567897"));
}

// Gives each case its own program folder with the report projects and its own temporary folder,
// and puts ricevi in the place of the print library's sender. A case chooses what a print does by
// setting pdf, durante or risposta before it presses a button of the print window.
class StampaDocumenti : public Documenti
{
protected:
    void SetUp() override
    {
        Documenti::SetUp();
        // The offer of the recommended services before a print is another test's.
        esegui(QStringLiteral("DELETE FROM TABX WHERE NOME='AbilitaPrestazConsigliate';"));
        ASSERT_TRUE(bin.isValid() && temporanea.isValid());
        QDir().mkpath(bin.filePath("report"));
        // Files copied out of the Qt resources are read-only, so the copies are given write
        // permission, as the projects in an installed folder would have.
        for (const QString& n : QDir(":/report").entryList(QDir::Files)) {
            QFile::copy(":/report/" + n, bin.filePath("report/" + n));
            QFile::setPermissions(bin.filePath("report/" + n),
                                  QFile::ReadOwner | QFile::WriteOwner);
        }
        // The folders are set before a case opens its form, so the print window already finds its
        // projects and its temporary folder there.
        ditta.parametro(1, "DEMO", "Directory bin", bin.path() + "/");
        ditta.parametro(1, "DEMO", "Directory tabelle temporanee", temporanea.path() + "/");
        // The call returns the sender that was installed before, which TearDown needs. The new one
        // captures the fixture, so it must not outlive it.
        invio = documents::InstallaInvioStampaDocumenti(
            [this](const QString& testo) { return ricevi(testo); });
    }
    void TearDown() override
    {
        // Put back before the base class takes its part down: a sender left in place would call
        // into a fixture that no longer exists, and the next case would inherit it.
        documents::InstallaInvioStampaDocumenti(invio);
        Documenti::TearDown();
    }

    // The request the print library would get: recorded, the work tables read while they are
    // full, and printed into a PDF when asked.
    core::RispostaWumo ricevi(const QString& testo)
    {
        // Recorded first and as it came, before the rewriting below, so that a case checks what
        // the window asked for and not what was printed for the test.
        richieste << testo;
        // Runs while the print window waits for its answer, the one moment when the work tables
        // are full. It comes before pdf is read.
        if (durante)
            durante();
        if (!pdf.isEmpty()) {
            core::TRichiestaStampa r;
            QString errore;
            EXPECT_TRUE(core::LeggiRichiestaStampa(testo, r, errore));
            // Whatever action was asked for, the real library is told to show a preview and write
            // its PDF to the case's own path. No printer is needed, and the pages can be read back
            // from the file.
            r.Azione = core::AzioneStampa::Anteprima;
            r.GeneraPDFStorico = true;
            r.FilePDFStorico = pdf;
            // The preview waits for a user, so its closing is queued before the library is called;
            // queued afterwards it would come too late, as the call returns when the preview is
            // gone.
            PilotaDialoghi anteprima;
            anteprima.accodaPasso(QStringLiteral("AnteprimaWumo"),
                                  [](QWidget& w) { static_cast<QDialog&>(w).reject(); });
            return core::ChiamaWumoRichiesta(1, r.Testo());
        }
        // Without pdf the library isn't called at all. A risposta left at its default counts as a
        // confirmed print: the case on the printed mark relies on it.
        return risposta;
    }
    // The rows of a work table in key order, the named columns joined by "|".
    QStringList righe(const QString& tabella, const QString& colonne, const QString& ordine)
    {
        // Each column is cast to text and a null becomes an empty string, because in SQL one null
        // operand would make the whole joined row null. "NPAGINA,NRIGA" on page 3, row 1 reads
        // "3|1".
        QString e;
        for (const QString& c : colonne.split(','))
            e += (e.isEmpty() ? QString() : QStringLiteral("||'|'||")) +
                 QStringLiteral("COALESCE(CAST(%1 AS VARCHAR(200)),'')").arg(c);
        auto a = attachArchive(ditta.archivio);
        QStringList r;
        // The reading has a transaction of its own, so it sees the work tables' rows only once the
        // print window has committed them, as the print library must too.
        db::Transaction t(*a, db::TransactionOptions::main());
        db::Query q(*a, t);
        // An order of "1" means the first column of the result, here the whole joined text. It
        // sorts as text, so "10|" would come before "2|"; for longer tables pass the column names,
        // as the 30 row case does.
        q.setSql(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(e, tabella, ordine));
        for (q.open(); !q.eof(); q.next())
            r << q.field(0).asString();
        return r;
    }
    // The caller owns the window although the form is its parent. Destroying it is what drops its
    // work tables, so a case that checks for that resets the pointer itself.
    std::unique_ptr<TStFattureForm> finestra(TFattureForm& f, const QString& id)
    {
        return std::unique_ptr<TStFattureForm>(
            TStFattureForm::CreaPerDocumento(&f, f.Serie(), id, f.DataModuleKestrumF()));
    }
    // `n` lines on the document, in place of its own.
    void linee(const QString& tabella, const QString& id, int n)
    {
        // Only the lines are replaced. The totals stored on the document stay as they were and no
        // longer agree with the lines, unless the case writes them too.
        esegui(QStringLiteral("DELETE FROM %1 WHERE IDFATTURA = %2;").arg(tabella, id));
        for (int i = 1; i <= n; ++i)
            esegui(QStringLiteral("INSERT INTO %1 (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, "
                                  "PREZZOUNITARIO, IMPORTO, ALIQUOTAIVA) VALUES (%2, %3, 1, "
                                  "'Riga %3', 10, 10, 22);")
                       .arg(tabella, id)
                       .arg(i));
    }

    QTemporaryDir bin, temporanea, uscita;
    QStringList richieste;
    // Called by ricevi during each print, when set; it stays set for later prints of the same
    // case.
    std::function<void()> durante;
    // Where ricevi has the real library write its PDF; while it is empty, nothing is printed and
    // risposta is the answer.
    QString pdf;
    core::RispostaWumo risposta;
    // The sender found by SetUp, kept to be put back by TearDown.
    documents::TInvioStampaDocumenti invio;
};

// The mail's PDF folder of the settings: an absolute one as it is, a relative one inside the
// temporary folder and never out of it.
TEST(PercorsoPdfMail, UnaCartellaRelativaNonEsceDallaTemporanea)
{
    // An empty expected path means the folder isn't accepted. The path is judged after its ".."
    // steps are resolved: "posta/../altro" ends in /tmp/velmo/altro and passes, while
    // "posta/../../etc" ends in /tmp/etc, outside, and gives nothing. The file name goes through
    // the same check, so "../../doc.pdf" under "posta" is refused too.
    const struct
    {
        const char* cartella;
        const char* file;
        const char* atteso;
    } casi[] = {
        {"", "doc.pdf", ""},
        {"/srv/posta", "doc.pdf", "/srv/posta/doc.pdf"},
        {"posta", "doc.pdf", "/tmp/velmo/posta/doc.pdf"},
        {"posta/../altro", "doc.pdf", "/tmp/velmo/altro/doc.pdf"},
        {"..", "doc.pdf", ""},
        {"posta/../../etc", "doc.pdf", ""},
        {"posta", "../../doc.pdf", ""},
    };
    for (const auto& c : casi)
        EXPECT_EQ(documents::PercorsoPdfMail(c.cartella, c.file, "/tmp/velmo"),
                  QString::fromLatin1(c.atteso))
            << c.cartella << " " << c.file;
}

TEST_F(StampaDocumenti, VenticinqueRigheADieciPerPaginaFannoTrePagineConIlClienteDellArchivio)
{
    TFattureForm& f = apri(0);
    const QString doc = id("FATTURE", "00002");
    linee("RIGHE", doc, 25);
    auto st = finestra(f, doc);
    EXPECT_TRUE(st->Report().endsWith("/report/Fatt2.LST"));
    st->EditRighePerPag->setValue(10);
    durante = [&] {
        // One header row for each page, all with the same client. The work table holds the name
        // with an acute accent in place of the apostrophe; on the paper, further down, it is an
        // apostrophe again.
        EXPECT_EQ(righe(st->TabellaTestate(), "NPAGINA,RAGSOCCLIENTE,TIPODOCUMENTO", "1"),
                  QStringList({"1|D´ANGELO LUCA|FATTURE", "2|D´ANGELO LUCA|FATTURE",
                               "3|D´ANGELO LUCA|FATTURE"}));
        const QStringList r =
            righe(st->TabellaRighe(), "NPAGINA,NRIGA,DESCRIZIONE", "NPAGINA,NRIGA");
        // 25 lines and 5 filler rows. The size is asserted before the rows are indexed; a failure
        // leaves this lambda only, and the print goes on.
        ASSERT_EQ(r.size(), 30);
        EXPECT_EQ(r[20], "3|1|Riga 21");
        EXPECT_EQ(r[24], "3|5|Riga 25");
        EXPECT_EQ(r[25], "3|6| ");
    };
    pdf = uscita.filePath("fattura.pdf");
    st->ButtonAnteprimaClick();
    const QStringList pagine = paginePdf(pdf);
    ASSERT_EQ(pagine.size(), 3) << avvisi().join('\n').toStdString();
    EXPECT_TRUE(pagine[0].contains("D'ANGELO LUCA"));
    EXPECT_TRUE(pagine[2].contains("Riga 25"));
    EXPECT_FALSE(pagine[2].contains("Riga 26"));
    // 25 lines of 10 would add up to 250: this amount comes from the totals stored on the
    // document, which linee didn't touch. The print doesn't work them out again from the lines.
    EXPECT_TRUE(pagine[2].contains("177,00"));
    // Emptied after the print, dropped when the window goes.
    EXPECT_TRUE(righe(st->TabellaRighe(), "NRIGA", "1").isEmpty());
    // The name belongs to the window, so it is copied before the reset that destroys it.
    const QString tabella = st->TabellaTestate();
    st.reset();
    EXPECT_EQ(
        valore("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '" + tabella + "'"),
        "0");
}

// The program asked to end (SIGTERM) while a document's print preview is shown: the windows
// close, the print's work tables go with the print window, and nobody is asked anything (a box
// would hold the archives until someone answered it).
TEST_F(StampaDocumenti, LaFineDelProgrammaDuranteLAnteprimaNonChiedeNullaEToglieLeTabelle)
{
    TFattureForm& f = apri(0);
    auto st = finestra(f, id("FATTURE", "00002"));
    // Shown here, unlike in the other cases, so that the check at the end that it is no longer
    // visible proves the ending closed it.
    st->show();
    const QString testate = st->TabellaTestate();
    // The ending lasts for the process: the next case starts without it.
    const auto dopo = qScopeGuard([] { ui::announceEnd(false); });
    // What the window said before the print (the electronic invoice it cannot make here).
    QStringList prima;
    // The request to end arrives inside the button's click, with the print still waiting for its
    // answer. The messages shown so far are kept, so the comparison below finds any box opened by
    // the ending itself.
    durante = [&] {
        prima = avvisi();
        host::TerminaSuRichiesta(*qApp);
    };
    testing::internal::CaptureStderr();
    st->ButtonAnteprimaClick();
    // In this case righe is the captured error output and hides the fixture's method of that name.
    const QString righe = QString::fromStdString(testing::internal::GetCapturedStderr());
    // The event loops the ending stopped may run again for the next case.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();

    EXPECT_EQ(richieste.size(), 1);
    EXPECT_EQ(avvisi(), prima);
    EXPECT_FALSE(righe.contains("Errore")) << righe.toStdString();
    EXPECT_FALSE(st->isVisible());
    EXPECT_FALSE(f.isVisible());
    // The pointer still holds the window here, so the tables were dropped by the closing and not
    // by the window's destruction.
    EXPECT_EQ(
        valore("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '" + testate + "'"),
        "0");
}

TEST_F(StampaDocumenti, IlPreventivoStampaIGruppiELIntestazioneCheNonStaPassaPagina)
{
    TFattureForm& f = apri(1);
    const QString doc = id("PREFATT", "00002");
    esegui("INSERT INTO GRPREST (CODICEGRUPPO, DESCRIZIONEGRUPPO) VALUES ('G1', 'Conservativa');"
           "INSERT INTO GRPREST (CODICEGRUPPO, DESCRIZIONEGRUPPO) VALUES ('G2', 'Ortodonzia');"
           "UPDATE PREFATT SET DURATAPIANO = 12, PERIODCONTROLLI = 6 WHERE ID = " +
           doc + ";");
    linee("PRERIGH", doc, 4);
    // The three lines of G1 with heading, blank and subtotal fill rows 1 to 6, and the separator
    // row 7. The heading of G2 then moves to page 2, as in the layout case with the same shape.
    esegui("UPDATE PRERIGH SET CODICEGRUPPO = 'G1', URGENTE = 1 WHERE IDFATTURA = " + doc +
           " AND NRIGA <= 3; UPDATE PRERIGH SET CODICEGRUPPO = 'G2' WHERE IDFATTURA = " + doc +
           " AND NRIGA = 4;");
    auto st = finestra(f, doc);
    ASSERT_TRUE(st->Preventivo());
    EXPECT_TRUE(st->Report().endsWith("/report/commt3.lst"));
    EXPECT_EQ(st->windowTitle(), "Stampa preventivo");
    st->EditRighePerPag->setValue(10);
    durante = [&] {
        // Each page has its header row, and TIPOPAGINA tells them apart: 0 for the first, 1 for
        // the one after, 2 for the closing page. The urgent total, three lines of 10, is repeated
        // on all of them, so the closing page can print it.
        EXPECT_EQ(righe(st->TabellaTestate(), "NPAGINA,TIPOPAGINA,TOTURGENTE", "1"),
                  QStringList({"1|0|30.00", "2|1|30.00", "3|2|30.00"}));
    };
    pdf = uscita.filePath("preventivo.pdf");
    st->ButtonAnteprimaClick();
    const QStringList pagine = paginePdf(pdf);
    ASSERT_EQ(pagine.size(), 3) << avvisi().join('\n').toStdString();
    EXPECT_TRUE(pagine[0].contains("Conservativa"));
    EXPECT_FALSE(pagine[0].contains("Ortodonzia"));
    EXPECT_TRUE(pagine[1].contains("Ortodonzia"));
    EXPECT_TRUE(pagine[2].contains("Firma per accettazione"));
    EXPECT_TRUE(pagine[2].contains("30,00"));
}

TEST_F(StampaDocumenti, IlPreventivoStampatoSiSommaAlTotaleConLoScontoEIlBollo)
{
    TFattureForm& f = apri(1);
    const QString doc = id("PREFATT", "00002");
    // Every service in a group; the discount as its command writes it, after a blank line.
    esegui("INSERT INTO GRPREST (CODICEGRUPPO, DESCRIZIONEGRUPPO) VALUES ('G1', 'Conservativa');"
           "INSERT INTO GRPREST (CODICEGRUPPO, DESCRIZIONEGRUPPO) VALUES ('G0', 'Visite');"
           "DELETE FROM PRERIGH WHERE IDFATTURA = " +
           doc +
           ";"
           "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, "
           "IMPORTO, CODICEPRESTAZIONE, CODICEGRUPPO) VALUES (" +
           doc +
           ", 1, 1, 'Visita', 50, 50, 'VIS', 'G0');"
           "INSERT INTO PRERIGH (IDFATTURA, NRIGA) VALUES (" +
           doc +
           ", 4);"
           "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, "
           "IMPORTO, CODICEPRESTAZIONE, CODICEGRUPPO) VALUES (" +
           doc +
           ", 2, 2, 'Otturazione', "
           "90, 180, 'OTT', 'G1');"
           "INSERT INTO PRERIGH (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, PREZZOUNITARIO, "
           "IMPORTO, CODICEPRESTAZIONE) VALUES (" +
           doc +
           ", 5, 1, 'Sconto 10%', -23, -23, "
           "'Sconto');"
           "UPDATE PREFATT SET DURATAPIANO = 12, PERIODCONTROLLI = 6, TOTALEIMPORTI = 207, "
           "FLAG1 = 2, TOTALEFATTURA = 209, IMPORTOIVA = NULL, IMPOSTA1 = NULL, IMPOSTA2 = NULL, "
           "IMPOSTA3 = NULL, SPESEAMMINISTRATIVE = NULL WHERE ID = " +
           doc + ";");
    // The stored figures agree by hand: 50 + 180 = 230 in groups, less the discount of 23 gives
    // 207, and the stamp duty of 2 kept in FLAG1 gives 209. The paper must show the same four
    // amounts and the same total.
    auto st = finestra(f, doc);
    ASSERT_TRUE(st->Preventivo());
    pdf = uscita.filePath("preventivo.pdf");
    st->ButtonAnteprimaClick();
    const QStringList pagine = paginePdf(pdf);
    ASSERT_FALSE(pagine.isEmpty()) << avvisi().join('\n').toStdString();
    // Every amount the paper shows outside the lines, as the reader adds them up.
    static const QRegularExpression cifra(QStringLiteral("^(.*\\S)\\s+(-?[0-9.]+,[0-9]{2})$"));
    QStringList voci;
    qint64 somma = 0;
    QString totale;
    for (const QString& riga : pagine.join('\n').split('\n')) {
        const QString r = riga.trimmed();
        // The total is taken aside before the amounts are matched, or it would be counted in the
        // sum it is compared with. 18 is the length of the label with its colon.
        if (r.startsWith("Totale preventivo:")) {
            totale = r.mid(18).trimmed();
            continue;
        }
        // The pattern splits a row into a name and the Italian amount at its very end, with two
        // decimals and perhaps a minus sign. Rows that don't end in an amount are skipped.
        const auto m = cifra.match(r);
        if (!m.hasMatch())
            continue;
        // The text read back from a PDF may have several spaces between words; they are reduced to
        // one before the name is compared.
        const QString nome = m.captured(1).simplified();
        if (nome != "Totale gruppo" && nome != "Sconto 10%" && nome != "Imposta di bollo")
            continue;
        voci << nome + " " + m.captured(2);
        // The thousands dots go first and then the comma becomes a point, so "1.234,50" is read as
        // 1234.50 and added as 123450 cents. In the other order the decimal point would be removed
        // too. The copy keeps the captured text whole.
        somma += core::Centesimi(QString(m.captured(2)).remove('.').replace(',', '.').toDouble());
    }
    EXPECT_EQ(voci, (QStringList{"Totale gruppo 50,00", "Totale gruppo 180,00",
                                 "Sconto 10% -23,00", "Imposta di bollo 2,00"}))
        << pagine.join("\n---\n").toStdString();
    EXPECT_EQ(totale, "209,00");
    // 5000 + 18000 - 2300 + 200 cents, the printed total to the cent.
    EXPECT_EQ(somma, 20900);
}

TEST_F(StampaDocumenti, StampatoSoloQuandoLaLibreriaHaStampato)
{
    // Two ways for the library to fail: a folder where it is missing, and one where it is present
    // but without its print function. Each has its own message below.
    const CartelleSenzaLibreria cartelle(QStringLiteral("libwumo.so"),
                                         QStringLiteral("libkolfen.so"));
    ASSERT_TRUE(cartelle.pronte());
    TFattureForm& f = apri(0);
    const QString doc = id("FATTURE", "00001");
    const QString stampato = "SELECT COALESCE(STAMPATO, 0) FROM FATTURE WHERE ID = " + doc;
    // With no sender installed, the requests go to the real library; the fixture's sender would
    // confirm them without looking for it.
    documents::InstallaInvioStampaDocumenti(nullptr);
    for (const QString& cartella : {cartelle.senzaLibreria(), cartelle.senzaFunzioni()}) {
        // Lasts for one turn of the loop. The step after the loop needs the working library again,
        // to get a refusal from the library itself.
        VariabileAmbiente librerie("VELMO_LIB_DIR", cartella.toUtf8());
        // Each print uses a new window that is gone at the end of the statement, so nothing is
        // carried over from one attempt to the next.
        finestra(f, doc)->ButtonStampaClick();
        EXPECT_EQ(valore(stampato), "0");
    }
    const QString tutti = avvisi().join('\n');
    EXPECT_TRUE(tutti.contains("Wumo non è disponibile")) << tutti.toStdString();
    EXPECT_TRUE(tutti.contains("non ha la funzione di stampa")) << tutti.toStdString();
    // The library refuses (its project is gone): its own reason is said.
    QFile::remove(bin.filePath("report/Fatt0.LST"));
    // This document prints with the Fatt0.LST project just removed. The message joins a fixed
    // first line with the library's reason, which names the file.
    finestra(f, doc)->ButtonStampaClick();
    EXPECT_EQ(valore(stampato), "0");
    EXPECT_TRUE(avvisi().last().startsWith("Errore nell'accesso alla DLL Wumo:\n"));
    EXPECT_TRUE(avvisi().last().contains("Fatt0.LST")) << avvisi().last().toStdString();
    // Report editing never marks; a print that went through does.
    documents::InstallaInvioStampaDocumenti([this](const QString& t) { return ricevi(t); });
    finestra(f, doc)->ButtonEditaClick();
    EXPECT_EQ(valore(stampato), "0");
    // The project is still missing, but with pdf empty the fixture's sender confirms without the
    // library. The mark therefore follows from the answer alone.
    finestra(f, doc)->ButtonStampaClick();
    EXPECT_EQ(valore(stampato), "1");
}

// The checks before a print write the stamp duty on a document still to account; one already
// in the accounting is printed as it stands.
TEST_F(StampaDocumenti, IControlliPrimaDellaStampaNonScrivonoUnDocumentoContabilizzato)
{
    esegui("DELETE FROM TABX WHERE NOME IN ('MinBollo', 'ValBollo');"
           "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
           "'MinBollo', '77,47');"
           "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
           "'ValBollo', '2,00');");
    // Two documents that ask for the stamp duty, one of them already in the accounting.
    const QString contabilizzato = id("FATTURE", "00001");
    const QString daContabilizzare = id("FATTURE", "00002");
    ASSERT_FALSE(daContabilizzare.isEmpty());
    // The two documents get the same data and differ in PUNTEGGIO alone, 1 for the one in the
    // accounting, so that field must explain any difference in the outcome. Their total of 100 is
    // over the MinBollo of 77,47, so the stamp duty is due on both.
    for (const auto& [doc, punteggio] : {std::pair{contabilizzato, 1}, {daContabilizzare, 0}})
        esegui(QStringLiteral("UPDATE FATTURE SET TIPOIVA = 0, TOTALEIMPORTI = 100, "
                              "TOTALEFATTURA = 100, FLAG1 = NULL, INIBIZIONEBOLLO = 0, "
                              "PUNTEGGIO = %1 WHERE ID = %2;")
                   .arg(punteggio)
                   .arg(doc));
    // The two fields a check could write, read together: "-|100.00" is a document without stamp
    // duty and with its total unchanged.
    const auto stato = [this](const QString& doc) {
        return valore("SELECT COALESCE(CAST(FLAG1 AS VARCHAR(20)), '-') || '|' || "
                      "CAST(TOTALEFATTURA AS VARCHAR(20)) FROM FATTURE WHERE ID = " +
                      doc);
    };
    TFattureForm& f = apri(0);
    QString scelto;
    ASSERT_TRUE(f.Posiziona(contabilizzato));
    // The check passes and still writes nothing: an accounted document may be printed, and the
    // missing stamp duty doesn't stop it.
    EXPECT_TRUE(documents::ControlliPrimaDiStampare(f, scelto))
        << avvisi().join('|').toStdString();
    EXPECT_EQ(stato(contabilizzato), "-|100.00");
    ASSERT_TRUE(f.Posiziona(daContabilizzare));
    EXPECT_TRUE(documents::ControlliPrimaDiStampare(f, scelto))
        << avvisi().join('|').toStdString();
    // The other gets its stamp, and the totals recomputed from its lines with it.
    EXPECT_TRUE(stato(daContabilizzare).startsWith("2.00|"))
        << stato(daContabilizzare).toStdString();
}

TEST_F(StampaDocumenti, LeCopieConfermateSiMandanoTutteIlPdfSoloConLaPrima)
{
    const QString base = uscita.filePath("archivio");
    QDir().mkpath(base);
    esegui("UPDATE PERCORSIBASE SET PERCORSO = '" + base + "' WHERE ID = 1;");
    impostazione("AbilitaGenPDFFatture", "1");
    impostazione("DirBasePDFFatture", "1");
    impostazione("MailPerConoscenza", "<copia>&amp;");
    TFattureForm& f = apri(0);
    ASSERT_TRUE(f.Posiziona(id("FATTURE", "00001")));
    // The answer to the confirmation box is queued before the click below, which doesn't return
    // until the box has been closed.
    PilotaDialoghi pilota;
    pilota.accodaPasso("ConfStFtForm", [](QWidget& w) {
        w.findChild<QSpinBox*>("SpinNCopie")->setValue(3);
        w.findChild<QPushButton*>("ButtonSi")->click();
    });
    f.FrameFattureEdit1_1->ButtonStampa->click();
    // Each copy is a request of its own, not one request with a number of copies. The number
    // chosen is also stored, as the next check shows.
    ASSERT_EQ(richieste.size(), 3) << avvisi().join('\n').toStdString();
    EXPECT_EQ(f.DataModuleKestrumF()->Contesto()->CaricaParametro("NCopieFatture"), "3");
    core::TRichiestaStampa prima, seconda;
    QString errore;
    ASSERT_TRUE(core::LeggiRichiestaStampa(richieste[0], prima, errore));
    ASSERT_TRUE(core::LeggiRichiestaStampa(richieste[1], seconda, errore));
    EXPECT_EQ(prima.Azione, core::AzioneStampa::Stampa);
    // The PDF is asked for with the first copy; the others carry neither the flag nor a path, or
    // each of them would write the same file again.
    EXPECT_TRUE(prima.GeneraPDFStorico);
    EXPECT_FALSE(seconda.GeneraPDFStorico);
    EXPECT_FALSE(seconda.FilePDFStorico.has_value());
    EXPECT_EQ(prima.TitoloStampa, "Stampa fattura");
    // Nothing was written at that path: no archive row points at a missing file.
    EXPECT_EQ(valore("SELECT COUNT(*) FROM DOCESTERNI"), "1");

    // A mail request: the copy address with "<" and "&" stays one value.
    auto st = finestra(f, id("FATTURE", "00001"));
    esegui("UPDATE CLIENTI SET EMAIL = 'rossi@example.it' WHERE CODICE = '0000001';");
    // The window is made again after the address is written, so that its request is built from the
    // client as it is now.
    st = finestra(f, id("FATTURE", "00001"));
    core::TRichiestaStampa mail;
    ASSERT_TRUE(core::LeggiRichiestaStampa(st->TestoRichiesta(core::AzioneStampa::MailConPDF),
                                           mail, errore));
    // The client's address comes first and the copy address follows after a semicolon. Written
    // into the request and read back, "&amp;" must return as those five characters: neither turned
    // into "&" nor escaped twice.
    EXPECT_EQ(mail.IndirizzoMail.value_or(""), "rossi@example.it;<copia>&amp;");
    EXPECT_EQ(mail.Azione, core::AzioneStampa::MailConPDF);
}

TEST_F(StampaDocumenti, LArchivioPdfStaNelleCartelleDatateERegistraDopoIlFile)
{
    const QString base = uscita.filePath("archivio");
    QDir().mkpath(base);
    esegui("UPDATE PERCORSIBASE SET PERCORSO = '" + base + "' WHERE ID = 1;");
    impostazione("AbilitaGenPDFFatture", "1");
    impostazione("DirBasePDFFatture", "1");
    const QString doc = id("FATTURE", "00001");
    // The date gives the three folders and the number the file name: 5 March 2024 and 00012 make
    // /2024/03/05/00012.pdf under the base folder.
    esegui("UPDATE FATTURE SET DATAFATTURA = '2024-03-05', NFATTURA = '00012' WHERE ID = " + doc +
           ";");
    TFattureForm& f = apri(0);
    core::TDataModuleKestrumF& dm = *f.DataModuleKestrumF();
    documents::TPdfStorico storico;
    // The call also creates the dated folder, because the print library will be given a path
    // inside it.
    ASSERT_TRUE(documents::PreparaPdfStorico(dm, documents::Fatture(), doc, storico));
    EXPECT_EQ(storico.percorso, base + "/2024/03/05/00012.pdf");
    EXPECT_TRUE(QFileInfo(base + "/2024/03/05").isDir());
    // A quote is never archived; a number with "/" stays in its dated folder.
    EXPECT_FALSE(
        documents::PreparaPdfStorico(dm, documents::PreFatt(), id("PREFATT", "00001"), storico));
    esegui("UPDATE FATTURE SET NFATTURA = '../12/B' WHERE ID = " + doc + ";");
    ASSERT_TRUE(documents::PreparaPdfStorico(dm, documents::Fatture(), doc, storico));
    // The two dots and each slash become underscores, so "../12/B" stays one file name in the same
    // folder.
    EXPECT_EQ(storico.percorso, base + "/2024/03/05/___12_B.pdf");
    esegui("UPDATE FATTURE SET NFATTURA = '00012' WHERE ID = " + doc + ";");

    // The print writes the file: then the rows, once.
    pdf = base + "/2024/03/05/00012.pdf";
    durante = [&] { pdf = base + "/2024/03/05/00012.pdf"; };
    // The window works out the archive path by itself, and the sender writes to the path in pdf.
    // The two must be the same, because the window registers the document once it finds the file
    // there.
    auto st = finestra(f, doc);
    st->ButtonAnteprimaClick();
    ASSERT_TRUE(QFileInfo::exists(base + "/2024/03/05/00012.pdf"));
    // The folder, with its final slash, and the file name are stored in separate fields; a second
    // row, checked next, ties the file to the document.
    EXPECT_EQ(valore("SELECT COUNT(*) FROM DOCESTERNI WHERE NOMEFILE = '00012.pdf' AND TIPO = 2 "
                     "AND PERCORSOPARZIALE = '" +
                     base + "/2024/03/05/'"),
              "1");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM DOCESTERNICOLL WHERE RIFCOLLEGAMENTO = '" + doc +
                     "' AND NRIGA = 1 AND TIPOCOLLEGAMENTO = 'Fatture'"),
              "1");
    // Printed again: the PDF is there, nothing more.
    richieste.clear();
    // Clearing the list first makes entry 0 the request of this second print. It no longer asks
    // for the archive PDF, since the file exists, and the count below shows that no second link is
    // written.
    st->ButtonAnteprimaClick();
    core::TRichiestaStampa r;
    QString errore;
    ASSERT_TRUE(core::LeggiRichiestaStampa(richieste.value(0), r, errore));
    EXPECT_FALSE(r.GeneraPDFStorico);
    EXPECT_EQ(valore("SELECT COUNT(*) FROM DOCESTERNICOLL WHERE RIFCOLLEGAMENTO = '" + doc + "'"),
              "1");
}

TEST_F(StampaDocumenti, IlControlloDelClienteNeiSuoiStati)
{
    TFattureForm& f = apri(0);
    core::TTabXForm& ctx = *f.DataModuleKestrumF()->Contesto();
    // Setting 1: a VAT number alone passes; a client that is not there does not.
    esegui("UPDATE CLIENTI SET CF = NULL, PI = '01234567897' WHERE CODICE = '0000001';");
    EXPECT_TRUE(documents::VerificaCFPICliente(ctx, "0000001"));
    EXPECT_FALSE(documents::VerificaCFPICliente(ctx, "9999999"));
    esegui("UPDATE CLIENTI SET PI = NULL WHERE CODICE = '0000001';");
    EXPECT_FALSE(documents::VerificaCFPICliente(ctx, "0000001"));

    QString partitaIva;
    // The last digit of an Italian VAT number is a check digit worked out from the other ten, so
    // trying 0 to 9 finds the one the program accepts. The number then replaces the one written in
    // the cases.
    for (int d = 0; d < 10 && partitaIva.isEmpty(); ++d) {
        QString messaggio;
        if (core::ControllaPartitaIva(QStringLiteral("0123456001") + QString::number(d),
                                      messaggio))
            partitaIva = QStringLiteral("0123456001") + QString::number(d);
    }
    ASSERT_FALSE(partitaIva.isEmpty());
    struct Caso
    {
        const char* aggiornamento;
        int esito;
        const char* riga;
    };
    // The outcomes are 0 complete, 2 wrong or missing data, 1 no nation code; 3, for a client not
    // found, is checked after the loop. Italy, also written 'ita', needs a five digit postcode,
    // while a German client may lack province and fiscal code but not the postcode. The order
    // matters: the dialog below starts from what the last case leaves.
    const Caso casi[] = {
        {"SIGLANAZIONE='ita', CAP='00123', PROVINCIA='RM', CF='01234567897'", 0, "Cap: \"00123\""},
        {"SIGLANAZIONE='ita', CAP='0012', PROVINCIA='RM', CF='01234567897'", 2,
         "Cap: \"0012\" ERRATO (deve essere di 5 cifre)"},
        {"SIGLANAZIONE='DE', CAP='10115', PROVINCIA=NULL, CF=NULL", 0, "Cod. Fisc.: \"\""},
        {"SIGLANAZIONE='DE', CAP=NULL, PROVINCIA=NULL, CF=NULL", 2, "Cap: MANCANTE"},
        {"SIGLANAZIONE=NULL, CAP='10115', PROVINCIA=NULL, CF=NULL", 1, "Sigla nazione: MANCANTE"},
    };
    for (const Caso& c : casi) {
        esegui(QStringLiteral("UPDATE CLIENTI SET RAGSOC='ROSSI MARIO', CITTA='ROMA', "
                              "INDIRIZZO='VIA ROMA 1', %1 WHERE CODICE = '0000001';")
                   .arg(QString::fromLatin1(c.aggiornamento).replace("01234567897", partitaIva)));
        // A new checker for each case, so that the lines searched below are those of this client
        // state and not of an earlier one.
        documents::TVerificatore v(nullptr, &ctx.IBDatabase1);
        EXPECT_EQ(v.VerificaCliente("0000001"), c.esito)
            << c.aggiornamento << v.Righe().join('|').toStdString();
        EXPECT_TRUE(v.Righe().contains(QString::fromUtf8(c.riga)))
            << v.Righe().join('|').toStdString();
    }
    documents::TVerificatore v(nullptr, &ctx.IBDatabase1);
    EXPECT_EQ(v.VerificaCliente("9999999"), 3);

    // The dialog: state 1 writes the nation code under the client's lock, and the Italian rules
    // then find the fiscal code missing.
    documents::TControlloDatiCompletiCliForm d(&f, f.DataModuleKestrumF());
    d.CodiceCliente = "0000001";
    EXPECT_FALSE(d.EseguiControllo());
    EXPECT_EQ(d.Stato(), 1);
    EXPECT_EQ(d.LabelAzione->text(), "Assegna sigla nazione IT:");
    // The correction succeeds but the result is still false, because the check is repeated after
    // it: with the nation set to IT, the data that passed for no nation is now incomplete. The
    // state moves to 2, and the action offered becomes editing the client.
    EXPECT_FALSE(d.EseguiCorrezione());
    EXPECT_EQ(valore("SELECT SIGLANAZIONE FROM CLIENTI WHERE CODICE = '0000001'"), "IT");
    EXPECT_EQ(d.Stato(), 2);
    EXPECT_EQ(d.LabelAzione->text(), "Edita cliente:");
}

TEST_F(StampaDocumenti, LaRiBaSenzaScadenzeAvvisaEUnaTabellaIlleggibileNonFermaLaStampa)
{
    const QString contab = uscita.filePath("contab") + "/";
    ditta.parametro(1, "DEMO", "Attiva contabilità", "Si");
    ditta.parametro(1, "DEMO", "Standard Contabilità", "PX");
    ditta.parametro(1, "DEMO", "Directory contabilità", contab);
    esegui("UPDATE CLIENTI SET INVIATODA = 0 WHERE CODICE = '0000001';");
    using localtables::Field;
    using localtables::FieldType;
    QDir().mkpath(contab + "CLIENTI");
    localtables::Table clienti(contab + "CLIENTI", "CLIENTI.DB");
    clienti.create(
        {Field{"Codice", FieldType::Alpha, 7}, Field{"CodicePagamento", FieldType::Alpha, 6}}, 1);
    clienti.open();
    // The client pays with RB2, the code looked for in the two lists written further down.
    clienti.append({QStringLiteral("0000001"), QStringLiteral("RB2")});
    clienti.close();
    TFattureForm& f = apri(0);
    core::TTabXForm& ctx = *f.DataModuleKestrumF()->Contesto();
    const QDate data(2024, 3, 5);
    // No code list yet: said, and the print goes on.
    documents::ControlloScadenzeRiba(ctx, "0000001", data, "00012");
    // With the list missing, the check must give one warning that names the table and then return;
    // an exception here would stop the print.
    ASSERT_EQ(avvisi().size(), 1);
    EXPECT_TRUE(avvisi()[0].contains("IMPSTAT")) << avvisi()[0].toStdString();
    QDir().mkpath(contab + "INITAB/IMPSTAT");
    localtables::Table impstat(contab + "INITAB/IMPSTAT", "IMPSTAT.DB");
    impstat.create({Field{"CodiciPagRiBa", FieldType::Alpha, 40},
                    Field{"CodiciPagRiBa2", FieldType::Alpha, 40}});
    impstat.open();
    // RB2 stands in both lists, but in the first it follows an empty item and isn't reached. The
    // warning expected below therefore depends on the second list being searched too.
    impstat.append({QStringLiteral("RB1;;RB2"), QStringLiteral("RB0;RB2")});
    impstat.close();
    QDir().mkpath(contab + "SCADCLI");
    localtables::Table scad(contab + "SCADCLI", "SCADCLI.DB");
    scad.create({Field{"DataDocumento", FieldType::Date},
                 Field{"NumeroDocumento", FieldType::Alpha, 20},
                 Field{"CodiceCliente", FieldType::Alpha, 7}, Field{"Rata", FieldType::Short}},
                4);
    // The earlier warning is cleared, so the exact comparison below sees the messages of this call
    // alone. The due dates table exists by now but has no rows.
    prompts.clear();
    documents::ControlloScadenzeRiba(ctx, "0000001", data, "00012");
    EXPECT_EQ(avvisi(),
              QStringList{"Attenzione: Non sono state generate le scadenze del documento"});
    scad.open();
    // A first instalment with the same date, number and client is enough for the check to find the
    // due dates and stay silent.
    scad.append({data, QStringLiteral("00012"), QStringLiteral("0000001"), 1});
    scad.close();
    prompts.clear();
    documents::ControlloScadenzeRiba(ctx, "0000001", data, "00012");
    EXPECT_TRUE(avvisi().isEmpty()) << avvisi().join('|').toStdString();
}

TEST_F(StampaDocumenti, DueStampeDellaStessaFatturaPrendonoUnSoloProgressivo)
{
    const QString fte = uscita.filePath("fte");
    QDir().mkpath(fte);
    const QString file = uscita.filePath("contabilita.fdb");
    // The progressive number is drawn from the accounting archive, a separate database. Its
    // generator is set to 56, so the first draw gives 57 and a second one would give 58.
    auto contabile = createArchive(file, host::SchemiArchivio(QStringLiteral("contabilita")));
    db::runScript(*contabile,
                  "SET GENERATOR PROGRESSIVOFTELETTRONICACOUNTER TO 56;"
                  "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1, 'FTE_Percorso', '" +
                      fte +
                      "');"
                      "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (2, 'FTE_CFCedente', "
                      "'01234567897');");
    esegui("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (GEN_ID(CODICETABXCOUNTER, 1), "
           "'FTE_GenFTElettronica', '1', 1);");
    const QString doc = id("FATTURE", "00001");
    TFattureForm& uno = apri(0);
    TFattureForm& due = apri(0);
    // The two forms stand for two workstations: each has its own data module, and both connect to
    // the same accounting file and so share one generator.
    for (TFattureForm* f : {&uno, &due}) {
        core::TTabXForm& ctx = *f->DataModuleKestrumF()->Contesto();
        ctx.IBDatabase5.setName(file);
        ctx.IBDatabase5.attach(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    }
    // The second workstation stores its number while the first is between its read and its
    // own draw: the first keeps the stored one.
    documents::ImpostaOsservatoreProgressivo([&] {
        // The observer removes itself before starting the second generation; left in place, that
        // generation would call it again and never reach its end.
        documents::ImpostaOsservatoreProgressivo(nullptr);
        documents::GeneraFTElettronica(*due.DataModuleKestrumF(), documents::Fatture(), doc);
    });
    documents::GeneraFTElettronica(*uno.DataModuleKestrumF(), documents::Fatture(), doc);
    documents::ImpostaOsservatoreProgressivo(nullptr);
    // 57 is the number the second workstation stored in the middle of the first one's work. A 58
    // here would mean that the first had overwritten it, leaving one invoice with two numbers.
    EXPECT_EQ(valore("SELECT PROGRESSIVOFTELETTRONICA FROM FATTURE WHERE ID = " + doc), "57");
    EXPECT_TRUE(avvisi().isEmpty()) << avvisi().join('|').toStdString();
    // Printed again: the number stays.
    documents::GeneraFTElettronica(*uno.DataModuleKestrumF(), documents::Fatture(), doc);
    EXPECT_EQ(valore("SELECT PROGRESSIVOFTELETTRONICA FROM FATTURE WHERE ID = " + doc), "57");
    const QString anno =
        valore("SELECT EXTRACT(YEAR FROM DATAFATTURA) FROM FATTURE WHERE ID = " + doc);
    // The electronic invoices are kept in a folder for each year of the document's date, created
    // by the generation under the path set in FTE_Percorso.
    EXPECT_TRUE(QFileInfo(fte + "/" + anno).isDir());
}

} // namespace
} // namespace test
