// The chart page of a document and the links of a document to the patient's records: a tooth
// found under the mouse, a service line added on a tooth or on none after the highest line
// number, the documents that take no line from the chart, the recommended services matched
// with an invoice (never offered on a quote, never written twice, an archive out of reach), and
// a therapy plan never linked to two invoices.

#include "fatture_di_prova.h"

#include "core/context/tabx_form.h"
#include "core/ui/mappa_denti.h"
#include "documents/engine/serie.h"
#include "documents/windows/ass_prestaz_cons_form.h"
#include "documents/windows/dati_grafica.h"
#include "documents/windows/dati_piani_terapie.h"
#include "documents/windows/fatture_piano_terapie_form.h"
#include "documents/windows/frame_fatture_grafica.h"
#include "support/nomi_casi.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>

namespace test {
namespace {

using documents::TFrameFattureGrafica;

// Common ground for the tests of the chart page: it writes documents straight into the archive,
// opens the page on them, turns a tooth number into a point to click, and reads the lines back as
// one compact string.
class Grafica : public Documenti
{
protected:
    // The base SetUp comes first because the statements below need its archive. The MATCHING
    // clauses update a row that is already there, so demo data with the same codes does not
    // produce duplicates. The price of 90 and the group CON return in the expected lines.
    void SetUp() override
    {
        Documenti::SetUp();
        esegui(QStringLiteral(
            "UPDATE OR INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, "
            "DESCRIZIONE1, PREZZOUNITARIO, GRUPPOPRESTAZIONE) VALUES ('0001', 'OTT', "
            "'Otturazione', 90, 'CON') MATCHING (CODICEPROFESSIONISTA, CODICEPRESTAZIONE);"
            "UPDATE OR INSERT INTO PRESTSTD (CODICEPRESTAZIONE, SIMBOLO) VALUES ('OTT', 'OC') "
            "MATCHING (CODICEPRESTAZIONE);"));
    }
    // A document of `serie` for ROSSI MARIO by professional 0001, with a line numbered each
    // of `righe`.
    QString documento(int serie, std::initializer_list<int> righe, const QString& tipo = "STD UNO",
                      const QString& numero = "00090")
    {
        // The series supplies the names of the generator, the header table and the lines table, so
        // the same code writes quotes and invoices. The id is drawn first because the lines need
        // it as their link to the header.
        const documents::Serie& s = *documents::serie(serie);
        const QString id =
            valore(QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(s.generatoreId));
        esegui(QStringLiteral("INSERT INTO %1 (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, "
                              "CODICEPROFESSIONISTA, CODICEPRESTAZIONE, TIPOFATT, TIPOIVA, "
                              "PUNTEGGIO) VALUES (%2, CURRENT_DATE, '%3', '0000001', '0001', "
                              "'OTT', '%4', 0, 0);")
                   .arg(s.testata, id, numero, tipo));
        // Line numbers are written as given, gaps included. The header's totals are not set here,
        // so a total found later was computed by the window.
        for (int n : righe)
            esegui(QStringLiteral("INSERT INTO %1 (IDFATTURA, NRIGA, QUANTITA, DESCRIZIONE, "
                                  "PREZZOUNITARIO, IMPORTO, CODICEPRESTAZIONE) VALUES (%2, %3, 1, "
                                  "'Otturazione', 90, 90, 'OTT');")
                       .arg(s.righe, id)
                       .arg(n));
        return id;
    }
    // The window of `serie` on its page "Grafica" for the document `id`.
    TFrameFattureGrafica& entra(int serie, const QString& id)
    {
        TFattureForm& f = apri(serie);
        // EXPECT is used because ASSERT contains a bare return, which does not compile in a
        // function that returns a value.
        EXPECT_TRUE(f.Posiziona(id));
        f.GraficaFatture->VaiAGrafica();
        EXPECT_EQ(f.Pagina(), documents::TGraficaFatture::kPagina);
        return *f.GraficaFatture->Frame;
    }
    // A point of the picture over `dente` (empty: a point between the teeth).
    static QPoint punto(TFrameFattureGrafica& g, const QString& dente)
    {
        // Looks for a point by trying every second pixel, row by row, until DenteInPunto names the
        // wanted tooth. This way the tests hold no coordinates and follow the size of the picture.
        // The centre stands for a point on no tooth. A tooth that is not found reports a failure
        // and gives point (0, 0).
        const int w = g.ImageGrafica->width(), h = g.ImageGrafica->height();
        if (dente.isEmpty())
            return {w / 2, h / 2};
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < w; x += 2)
                if (core::DenteInPunto(w, h, x, y) == dente)
                    return {x, y};
        ADD_FAILURE() << "no place for " << dente.toStdString();
        return {};
    }
    static void clicca(TFrameFattureGrafica& g, const QString& dente)
    {
        const QPoint p = punto(g, dente);
        // The mouse-down comes first because it brings the position, while the click handler takes
        // no coordinates.
        g.ImageGraficaMouseDown(p.x(), p.y());
        g.ImageGraficaClick();
    }
    QString righe(const QString& tabella, const QString& id)
    {
        return valore(QStringLiteral("SELECT LIST(NRIGA || ':' || COALESCE(DENTE,'-') || ':' || "
                                     "COALESCE(LIVELLOTARIFFA,'-'), '|') FROM (SELECT * FROM %1 "
                                     "WHERE IDFATTURA=%2 ORDER BY NRIGA)")
                          .arg(tabella, id));
    }
};

// The cases without a tooth come after those with one, so they also show that such a click clears
// the earlier selection. 57, 58 and 87 do have a place on the picture, but they must not count as
// selected.
TEST_F(Grafica, UnClicSelezionaIlDenteSottoIlPuntatoreEFuoriDaiDentiNessuno)
{
    TFrameFattureGrafica& g = entra(1, documento(1, {1}));
    // A picture that has not been laid out yet would have no room for the teeth, and every search
    // for a point would fail.
    ASSERT_GT(g.ImageGrafica->width(), 100);
    struct Caso
    {
        const char* punto;
        const char* selezionato;
    } casi[] = {{"11", "11"},
                {"36", "36"},
                {"48", "48"},
                {"55", "55"},
                {"84", "84"},
                // Beyond the sixth deciduous tooth, and between the arches: no tooth.
                {"57", ""},
                {"58", ""},
                {"87", ""},
                {"", ""}};
    for (const Caso& c : casi) {
        clicca(g, QLatin1String(c.punto));
        EXPECT_EQ(g.DenteSelezionato(), QLatin1String(c.selezionato)) << "at " << c.punto;
    }
}

// Adds one line on a tooth and one generic line to a body numbered 1 and 3. The new ones must take
// 4 and 5: the gap at 2 is not filled, because the number follows the highest one present.
TEST_F(Grafica, LaRigaAggiuntaSegueIlNumeroPiuAltoSulDenteOGenerica)
{
    // A body with a gap: lines 1 and 3.
    const QString id = documento(1, {1, 3});
    TFrameFattureGrafica& g = entra(1, id);
    EXPECT_TRUE(g.LabelSolaLettura->text().isEmpty());
    EXPECT_EQ(g.ComboLivelloTariffa->currentText(), QStringLiteral("1"));
    // The two lines written by the fixture have no tooth, so they are listed as generic.
    EXPECT_EQ(g.ListGeneriche->count(), 2);

    g.EditCodPrest->setText(QStringLiteral("OTT"));
    clicca(g, QStringLiteral("36"));
    prompts.pushAnswer(ui::Answer::Yes);
    g.ImageGraficaDblClick();
    EXPECT_TRUE(
        avvisi().contains(QStringLiteral("Assegnare la prestazione \"OTT\" sul dente 36 ?")))
        << avvisi().join('|').toStdString();
    // With the level emptied, the next line has to be stored with a null level, seen below as the
    // dash at the end of 5:-:-.
    g.ComboLivelloTariffa->setCurrentText(QString());
    prompts.pushAnswer(ui::Answer::Yes);
    g.ButtonGeneriche->click();
    // A click beyond the sixth deciduous tooth stores no tooth: the question is the generic
    // one, and No adds nothing.
    clicca(g, QStringLiteral("57"));
    g.ImageGraficaDblClick();
    EXPECT_EQ(avvisi().last(), QStringLiteral("Assegnare la prestazione generica \"OTT\"?"));

    EXPECT_EQ(righe("PRERIGH", id), QStringLiteral("1:-:-|3:-:-|4:36:1|5:-:-"));
    // Amount, group and description all come from the OTT row set up by the fixture: one unit at
    // 90.
    EXPECT_EQ(valore("SELECT IMPORTO || '/' || CODICEGRUPPO || '/' || DESCRIZIONE FROM PRERIGH "
                     "WHERE IDFATTURA=" +
                     id + " AND NRIGA=4"),
              QStringLiteral("90.00/CON/Otturazione"));
    // Four lines at 90 each make 360. The two lines that were there from the start are counted
    // too, so the total is worked out over the whole body, not just increased by what was added.
    EXPECT_EQ(valore("SELECT TOTALEIMPORTI FROM PREFATT WHERE ID=" + id),
              QStringLiteral("360.00"));
    ASSERT_EQ(g.ListRiepDenti->count(), 1);
    EXPECT_EQ(g.ListRiepDenti->item(0)->text(), QStringLiteral("36|OTT"));
    EXPECT_EQ(g.ListGeneriche->count(), 3);
    // The page keeps the document's lock after each line.
    EXPECT_TRUE(g.LabelSolaLettura->text().isEmpty());
}

// Each case gives one reason why a line cannot be added from the chart. A split document and an
// invoice open with an empty label and refuse only when the line is tried, while accounted and
// internal ones already show their state in the label.
TEST_F(Grafica, IDocumentiCheNonPrendonoRigheDallaMappa)
{
    struct Caso
    {
        const char* nome;
        int serie;
        const char* tipo;
        const char* punteggio;
        const char* dente; // empty: "Generiche"
        const char* etichetta;
        const char* avviso;
    } casi[] = {
        {"Ripartito", 1, "STD MOLTI", "0", "", "",
         "Attenzione: il documento è ripartito tra più professionisti: aggiungere la "
         "prestazione dal testo del documento"},
        {"Contabilizzato", 1, "STD UNO", "1", "", "DOCUMENTO GIA' CONTABILIZZATO",
         "Accesso in sola lettura"},
        {"Interno", 1, "INT UNO", "0", "", "DOCUMENTO INTERNO NON MODIFICABILE",
         "Accesso in sola lettura"},
        // Only the quotes' lines keep the tooth: an invoice takes no line on a tooth.
        {"FatturaSulDente", 0, "STD UNO", "0", "36", "",
         "Attenzione: le righe di questo documento non registrano il dente: usare il pulsante "
         "Generiche"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const documents::Serie& s = *documents::serie(c.serie);
        const QString id = documento(c.serie, {1}, QLatin1String(c.tipo));
        // The fixture writes this column as 0, so the accounted state has to be set afterwards,
        // but before the page opens and reads it.
        esegui(QStringLiteral("UPDATE %1 SET PUNTEGGIO='%2' WHERE ID=%3;")
                   .arg(s.testata, QLatin1String(c.punteggio), id));
        TFrameFattureGrafica& g = entra(c.serie, id);
        EXPECT_EQ(g.LabelSolaLettura->text(), QLatin1String(c.etichetta));
        g.EditCodPrest->setText(QStringLiteral("OTT"));
        prompts.clear();
        // Yes is queued although no question is expected. If one were asked by mistake, the line
        // would be added and the check on the line numbers would catch it.
        prompts.pushAnswer(ui::Answer::Yes);
        if (*c.dente) {
            clicca(g, QLatin1String(c.dente));
            g.ImageGraficaDblClick();
        } else {
            g.ButtonGeneriche->click();
        }
        EXPECT_EQ(avvisi().value(0), QString::fromUtf8(c.avviso));
        EXPECT_EQ(
            valore(
                QStringLiteral("SELECT LIST(NRIGA) FROM %1 WHERE IDFATTURA=%2").arg(s.righe, id)),
            QStringLiteral("1"));
        // Leaves the page in the window opened last, the one entra has just used, before the next
        // case opens another.
        operatori.back().finestra->GraficaFatture->ChiudiGrafica();
    }
}

// The first window takes the document on entering the page. The second can still look at it, but
// its label says it is occupied and its attempt to add a line must leave the body as it was.
TEST_F(Grafica, UnDocumentoTenutoDaAltriSiApreInSolaLettura)
{
    const QString id = documento(1, {1});
    TFrameFattureGrafica& primo = entra(1, id);
    EXPECT_TRUE(primo.LabelSolaLettura->text().isEmpty());
    TFrameFattureGrafica& secondo = entra(1, id);
    EXPECT_EQ(secondo.LabelSolaLettura->text(),
              QStringLiteral("DOCUMENTO OCCUPATO DA ALTRO UTENTE"));
    secondo.EditCodPrest->setText(QStringLiteral("OTT"));
    secondo.ButtonGeneriche->click();
    EXPECT_EQ(avvisi().last(), QStringLiteral("Accesso in sola lettura"));
    EXPECT_EQ(righe("PRERIGH", id), QStringLiteral("1:-:-"));
}

// Needs no archive or window: it feeds ElenchiGrafica a list of services and checks how they are
// divided.
TEST(ElenchiGrafica, SoloLePrestazioniStandardSuUnDenteOSuNessuno)
{
    // A service counts as standard when it has a symbol, so the flag simply decides whether one is
    // set.
    const auto servizio = [](const char* dente, const char* codice, bool standard) {
        core::TServizioMappa m;
        m.Dente = QLatin1String(dente);
        m.Codice = QLatin1String(codice);
        if (standard)
            m.Simbolo = QStringLiteral("OC");
        return m;
    };
    // OTT on 36 goes to the teeth and IGO without a tooth to the generic ones. OTT on 57, which is
    // no valid tooth, becomes generic as well. ORT on "II" appears in neither list, and neither do
    // VIS, which has no symbol, and the last service, which has no code.
    const documents::TElenchiGrafica e = documents::ElenchiGrafica(
        {servizio("36", "OTT", true), servizio("", "IGO", true), servizio("II", "ORT", true),
         servizio("57", "OTT", true), servizio("14", "VIS", false), servizio("14", "", true)});
    EXPECT_EQ(e.RiepDenti, QStringList{QStringLiteral("36|OTT")});
    EXPECT_EQ(e.Generiche, (QStringList{QStringLiteral("IGO"), QStringLiteral("OTT")}));
}

// Adds recommended services to the chart fixture. A recommendation names a doctor by a code of its
// own, and the PROFAPP row written here links A01 to professional 0001, who signs the test
// documents.
class Consigliate : public Grafica
{
protected:
    void SetUp() override
    {
        Grafica::SetUp();
        impostazione(QStringLiteral("AbilitaPrestazConsigliate"), QStringLiteral("1"));
        // Recommendations from the demo data would also be proposed and would upset the exact
        // counts and lists.
        esegui(QStringLiteral("DELETE FROM PRESTAZCONSIGLIATE;"));
        esegui(QStringLiteral("UPDATE OR INSERT INTO PROFAPP (CODICE, DESCRIZIONE, "
                              "CODICECOLLEGAMENTO) VALUES ('A01', 'Dott.ssa Verdi', '0001') "
                              "MATCHING (CODICE);"));
    }
    // An open recommendation of ROSSI MARIO for this company.
    QString consigliata(const QString& prestazione, const QString& medico)
    {
        const QString id =
            valore("SELECT GEN_ID(IDPRESTAZCONSIGLIATECOUNTER, 1) FROM RDB$DATABASE");
        // The execution date is left out, and a null there is what makes the recommendation open.
        esegui(QStringLiteral("INSERT INTO PRESTAZCONSIGLIATE (ID, CODICEPAZIENTE, "
                              "DITTADESTINAZIONE, CODICEPRESTAZCONSIGLIATA, "
                              "CODICEMEDICOCONSIGLIATO, NOMEMEDICOCONSIGLIATO) VALUES (%1, "
                              "'0000001', 'DEMO', '%2', '%3', 'Medico');")
                   .arg(id, prestazione, medico));
        return id;
    }
    // The caller owns the dialog. Being a local of the test, it is destroyed while the window it
    // was created on still exists.
    std::unique_ptr<documents::TAssPrestazConsForm> dialogo(int serie, const QString& id)
    {
        TFattureForm& f = apri(serie);
        return std::unique_ptr<documents::TAssPrestazConsForm>(
            documents::TAssPrestazConsForm::CreaConDataModule(&f, serie, id, f.Uso()));
    }
};

// Two recommendations for the same service differ only in the doctor. Only the one for A01 is
// proposed by itself, and the other can be matched by hand. Confirming writes both, and a second
// operator who had read them while still open must not write them again.
TEST_F(Consigliate, ProposteSoloSuPrestazioneEMedicoEScritteUnaVolta)
{
    const QString stesso = consigliata("OTT", "A01");
    const QString altroMedico = consigliata("OTT", "B02");
    const QString fattura = documento(0, {1});
    auto primo = dialogo(0, fattura);
    // Opened before the first one confirms, so it holds both recommendations as open. That stale
    // view is what the last part of the test relies on.
    auto secondo = dialogo(0, fattura);
    ASSERT_TRUE(primo->Connesso());
    ASSERT_TRUE(primo->DaProporre());
    ASSERT_EQ(primo->Associazioni().size(), 1);
    EXPECT_EQ(QString::number(primo->Associazioni().first().Id), stesso);
    EXPECT_EQ(primo->Associazioni().first().S, QStringLiteral("1"));
    // A proposed match stays; a match by hand to another doctor is allowed once.
    primo->ButtonDissociaClick();
    EXPECT_EQ(avvisi().last(), QStringLiteral("Attenzione: l'associazione corrente era già "
                                              "presente, non è possibile eliminarla"));
    // Rows count from 0, so this is the second recommendation, the one for B02.
    primo->MemConsigliate->VaiARiga(1);
    primo->ButtonAssociaClick();
    primo->MemConsigliate->VaiARiga(1);
    primo->ButtonAssociaClick();
    EXPECT_EQ(avvisi().last(), QStringLiteral("Questa associazione è già stata effettuata"));
    // The proposed match and the one made by hand; the repeated attempt added nothing.
    ASSERT_EQ(primo->Associazioni().size(), 2);

    primo->ButtonConfermaClick();
    EXPECT_EQ(primo->result(), QDialog::Accepted);
    // Both rows carry the invoice number, one unit at 90.00 and A01 as the doctor who did the
    // work, even though the second had been recommended for B02.
    EXPECT_EQ(valore("SELECT LIST(ID || ':' || NUMERORIFESECUZIONE || ':' || "
                     "TIPORIFESECUZIONE || ':' || CODICEMEDICOESECUZIONE || ':' || QUANTITA || "
                     "':' || VALORETOTALE, '|') FROM (SELECT * FROM PRESTAZCONSIGLIATE WHERE "
                     "DATARIFESECUZIONE = CURRENT_DATE ORDER BY ID)"),
              stesso + ":00090:FATTURA:A01:1:90.00|" + altroMedico + ":00090:FATTURA:A01:1:90.00");

    // The second operator read them open; his confirmation writes nothing over the first's
    // (a quantity the first corrected meanwhile stays).
    esegui("UPDATE PRESTAZCONSIGLIATE SET QUANTITA=7 WHERE ID=" + stesso + ";");
    secondo->ButtonConfermaClick();
    EXPECT_TRUE(avvisi().last().startsWith(
        QStringLiteral("Attenzione: altri operatori hanno già associato")));
    EXPECT_EQ(valore("SELECT QUANTITA FROM PRESTAZCONSIGLIATE WHERE ID=" + stesso),
              QStringLiteral("7"));
    EXPECT_FALSE(secondo->DaProporre());
}

// The quote has a line that matches the recommendation, so the silence is due to the kind of
// document and not to a lack of matches.
TEST_F(Consigliate, UnPreventivoNonLeOffreEUnArchivioIrraggiungibileAvvisaSoltanto)
{
    consigliata("OTT", "A01");
    const QString preventivo = documento(1, {1});
    TFattureForm& f = apri(1);
    documents::ControlloPrestazioniConsigliate(f, preventivo);
    EXPECT_TRUE(avvisi().isEmpty()) << avvisi().join('|').toStdString();

    impostazione(QStringLiteral("ArchivioPrestazConsigliate"),
                 QStringLiteral("/nessuna/cartella/consigliate.fdb"));
    // This invoice would match as well. With the archive out of reach, the check must end in a
    // warning and leave the recommendation open.
    const QString fattura = documento(0, {1});
    TFattureForm& g = apri(0);
    documents::ControlloPrestazioniConsigliate(g, fattura);
    EXPECT_EQ(avvisi().last(),
              QStringLiteral("Attenzione: l'archivio delle prestazioni consigliate non è "
                             "raggiungibile; le prestazioni consigliate non vengono proposte"));
    EXPECT_EQ(valore("SELECT COUNT(*) FROM PRESTAZCONSIGLIATE WHERE DATARIFESECUZIONE IS NOT "
                     "NULL"),
              QStringLiteral("0"));
}

// Adds therapy plans to the chart fixture, together with a direct look at the plan stored on an
// invoice.
class Piani : public Grafica
{
protected:
    // The tests use status 2 for a closed plan, which can be linked, and 1 for one that has been
    // reopened.
    QString piano(const QString& numero, int stato)
    {
        const QString id = valore("SELECT GEN_ID(IDTERAPIECOUNTER, 1) FROM RDB$DATABASE");
        esegui(QStringLiteral("INSERT INTO TERAPIE (ID, DATA, NUMERO, TITOLO, CLIENTE, STATUS) "
                              "VALUES (%1, CURRENT_DATE, '%2', 'Piano %2', '0000001', %3);")
                   .arg(id, numero)
                   .arg(stato));
        return id;
    }
    std::unique_ptr<documents::TFatturePianoTerapieForm> dialogo(const QString& id)
    {
        TFattureForm& f = apri(0);
        return std::unique_ptr<documents::TFatturePianoTerapieForm>(
            documents::TFatturePianoTerapieForm::CreaConDataModule(&f, id, f.Uso()));
    }
    QString collegato(const QString& fattura)
    {
        // A null link is turned into the word NULL, so an invoice without a plan cannot be
        // confused with a query that found no row.
        return valore("SELECT COALESCE(PIANOTERAPIE, 'NULL') FROM FATTURE WHERE ID=" + fattura);
    }
};

// The plan is already on the first invoice. The dialog still lists it for the second but refuses
// to link it, and the write function must refuse too, because two dialogs could both pass the
// first check.
TEST_F(Piani, UnPianoGiaCollegatoAdUnAltraFatturaNonSiCollegaDiNuovo)
{
    const QString chiuso = piano("T9001", 2);
    const QString prima = documento(0, {1}, "STD UNO", "00091");
    const QString seconda = documento(0, {1}, "STD UNO", "00092");
    esegui("UPDATE FATTURE SET PIANOTERAPIE=" + chiuso + " WHERE ID=" + prima + ";");

    auto w = dialogo(seconda);
    EXPECT_TRUE(w->Piano().isEmpty());
    // Makes sure the plan about to be tried is the linked one; on another row the refusal would
    // mean something else.
    ASSERT_EQ(w->PianoCorrente(), chiuso);
    w->ButtonAssociaClick();
    EXPECT_EQ(avvisi().last(),
              QStringLiteral("Attenzione: il piano terapia è già associato ad un'altra fattura"));
    EXPECT_TRUE(w->Piano().isEmpty());
    // Written past the dialog's check, the archive's condition still refuses it.
    QString messaggio;
    EXPECT_EQ(
        documents::ScriviPianoFattura(*operatori.back().finestra->DataModuleKestrumF()->Contesto(),
                                      seconda, chiuso, messaggio),
        documents::TEsitoPiano::GiaCollegato);
    EXPECT_EQ(collegato(seconda), QStringLiteral("NULL"));
    EXPECT_EQ(collegato(prima), chiuso);
}

// The invoice still points to a plan that is no longer closed. The dialog does not count it as the
// invoice's plan, so confirming would remove the link, and it must ask before doing so.
TEST_F(Piani, IlCollegamentoAUnPianoRiapertoSiTogliesoloSeConfermato)
{
    const QString riaperto = piano("T9002", 1);
    const QString fattura = documento(0, {1});
    esegui("UPDATE FATTURE SET PIANOTERAPIE=" + riaperto + " WHERE ID=" + fattura + ";");
    auto w = dialogo(fattura);
    EXPECT_TRUE(w->Piano().isEmpty());
    // No: nothing written, the dialog stays.
    w->ButtonConfermaClick();
    EXPECT_TRUE(avvisi().last().contains(QStringLiteral("non è più chiuso")));
    // The result is still 0, the value a dialog has before it is accepted.
    EXPECT_EQ(w->result(), 0);
    EXPECT_EQ(collegato(fattura), riaperto);
    // The same button again, this time with a Yes waiting: the link is removed and the dialog is
    // accepted.
    prompts.pushAnswer(ui::Answer::Yes);
    w->ButtonConfermaClick();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(collegato(fattura), QStringLiteral("NULL"));
}

} // namespace
} // namespace test
