// The exports of the local query window on a small Paradox answer: the text file (delimited,
// fixed length, extended memos over several lines), the Paradox and dBase tables read back,
// the export dialog's rules and its folder picker driven as a user drives them.

#include "query/locale/nim_esporta.h"

#include "platform/ini/ini_file.h"
#include "platform/localtables/local_table.h"
#include "platform/os/codepage.h"
#include "platform/ui/scripted_prompts.h"
#include "support/pilota_dialoghi.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace query;

namespace {

// Drives the local window's exports from one two-row answer and reads back what they wrote. SetUp
// stores the rows in a real Paradox table, closes it and queries it into `risposta`, the input of
// the text and table tests; each test gets its own fixture and temporary folder, so no output
// reaches another test. Text files come back through Righe and are compared with lines padded by
// P, while exported tables are reopened as local tables. The dialog test leaves the answer aside:
// it clicks through the form, queuing each step of the folder picker before the click that opens
// it.
class EsportaLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        using localtables::Field;
        using localtables::FieldType;
        localtables::Table t(dir.path(), "NOTE");
        t.create({Field{"Codice", FieldType::Alpha, 5, 0}, Field{"Descr", FieldType::Alpha, 20, 0},
                  Field{"Importo", FieldType::Number, 0, 0},
                  Field{"Note", FieldType::Memo, 10, 0}},
                 1, 1252, true);
        // Two rows cover the awkward values: the first has a separator, quotes and a line break in
        // the memo, the second a null amount and a null memo.
        t.appendAll({{"00001", "Rossi; \"Mario\"", 1234.5, "prima riga\r\nseconda riga"},
                     {"00002", "Bianchi", QVariant(), QVariant()}});
        t.close();
        localsql::Database sql(dir.path());
        // The tests address records by position, so the order is fixed here.
        risposta = sql.query("SELECT * FROM \"NOTE.DB\" ORDER BY Codice");
    }

    // Requires the closing CRLF and removes it before splitting, otherwise the list would end with
    // an extra empty line. The checks do not stop the test: a file that cannot be opened yields a
    // single empty line, and the caller's comparison fails as well.
    static QStringList Righe(const QString& file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        QString testo = os::decodeWindows1252(f.readAll());
        EXPECT_TRUE(testo.endsWith("\r\n"));
        testo.chop(2);
        return testo.split("\r\n");
    }

    QTemporaryDir dir;
    localsql::Answer risposta;
    ui::ScopedPrompts prompts;
};

// Padded to the column's width, as a fixed-length file writes it.
QString P(const QString& v, int larghezza)
{
    // leftJustified pads but does not cut, so a value longer than the width would come back whole.
    return v.leftJustified(larghezza);
}

TEST_F(EsportaLocale, TheTextFileOfTheAnswer)
{
    // Importo groups as an amount with decimals: formatted, not aligned to the right.
    TCodiciRaggruppa codici;
    codici[2] = 1;
    struct Caso
    {
        const char* nome;
        bool fissa;
        bool memo;
        // With extended memos the Note width of 10 decides the pieces: "prima riga" is exactly 10
        // characters and stays whole, "seconda riga" is 12 and breaks at the space. The first
        // record therefore takes three lines.
        QStringList righe;
    };
    // Widths: Codice 6 (its title), Descr 20, Importo 18, Note 10.
    const Caso casi[] = {
        {"delimited: every value followed by the separator, a ';' or a quote enclosed",
         false,
         false,
         {"Codice;Descr;Importo;Note;", "00001;\"Rossi; \"\"Mario\"\"\";1.234,50;(MEMO);",
          "00002;Bianchi;;(MEMO);"}},
        {"extended memos: a record takes a line per piece of its memo",
         false,
         true,
         {"Codice;Descr;Importo;Note;", "00001;\"Rossi; \"\"Mario\"\"\";1.234,50;prima riga;",
          ";;;seconda;", ";;;riga;", "00002;Bianchi;;;"}},
        {"fixed length: every value padded, the following memo lines too",
         true,
         true,
         {P("Codice", 6) + "|" + P("Descr", 20) + "|" + P("Importo", 18) + "|" + P("Note", 10) +
              "|",
          P("00001", 6) + "|" + P("Rossi; \"Mario\"", 20) + "|" + P("1.234,50", 18) + "|" +
              P("prima riga", 10) + "|",
          P("", 6) + "|" + P("", 20) + "|" + P("", 18) + "|" + P("seconda", 10) + "|",
          P("", 6) + "|" + P("", 20) + "|" + P("", 18) + "|" + P("riga", 10) + "|",
          P("00002", 6) + "|" + P("Bianchi", 20) + "|" + P("", 18) + "|" + P("", 10) + "|"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        TOpzioniTesto o;
        o.Separatore = QLatin1Char(c.fissa ? '|' : ';');
        o.LunghezzaFissa = c.fissa;
        o.MemoEstesi = c.memo;
        // The cases share one file name, so an export that appended to the earlier file would show
        // the previous case's lines too.
        const QString file = dir.filePath("NOTE.TXT");
        // The result counts records, not lines: it is 2 even where extended memos make five lines
        // with the titles.
        EXPECT_EQ(EsportaTestoLocale(risposta, {0, 1, 2, 3}, &codici, file, o), 2);
        EXPECT_EQ(Righe(file), c.righe);
    }
    // A column the grid hides is left out.
    EsportaTestoLocale(risposta, {0, 2}, nullptr, dir.filePath("DUE.TXT"), {});
    // Without grouping codes the amount is written plainly, "1234,5", where the cases above expect
    // "1.234,50".
    EXPECT_EQ(Righe(dir.filePath("DUE.TXT")),
              (QStringList{"Codice;Importo;", "00001;1234,5;", "00002;;"}));
}

TEST_F(EsportaLocale, ParadoxAndDbaseTablesKeepTheAnswersFields)
{
    // A dBase table holds no memo: the memo is a text there, cut where it is longer.
    localsql::Answer lunga = risposta;
    // Longer than the 254 characters a dBase text keeps here, while the first record's memo fits
    // in both formats.
    lunga.rows[1][3] = QString(300, 'x');
    const struct
    {
        const char* nome;
        localtables::FieldType memo;
        // Values expected to be cut. It is compared with the export's result and also selects the
        // memo length expected below, 254 or 300.
        int tagliati;
    } casi[] = {{"EXPORT.DB", localtables::FieldType::Memo, 0},
                {"EXPORT.DBF", localtables::FieldType::Alpha, 1}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // Made anew over an older table of that name.
        EsportaTabellaRisposta(risposta, dir.filePath("USCITA"), c.nome);
        EXPECT_EQ(EsportaTabellaRisposta(lunga, dir.filePath("USCITA"), c.nome), c.tagliati);
        localtables::Table t(dir.filePath("USCITA"), c.nome);
        t.open();
        // Stops the test here on a wrong count, since the checks below index records and fields
        // directly.
        ASSERT_EQ(t.recordCount(), 2);
        ASSERT_EQ(t.fields().size(), 4);
        // Compared in capitals, so the check does not depend on the case in which each format
        // returns its names.
        EXPECT_EQ(t.fields().at(1).name.toUpper(), "DESCR");
        EXPECT_EQ(t.fields().at(1).size, 20);
        EXPECT_EQ(t.fields().at(3).type, c.memo);
        EXPECT_EQ(t.record(0).at(1).toString(), "Rossi; \"Mario\"");
        EXPECT_DOUBLE_EQ(t.record(0).at(2).toDouble(), 1234.5);
        EXPECT_EQ(t.record(0).at(3).toString(), "prima riga\r\nseconda riga");
        // A missing amount must come back as null, not as zero.
        EXPECT_TRUE(t.record(1).at(2).isNull());
        EXPECT_EQ(t.record(1).at(3).toString().size(), c.tagliati ? 254 : 300);
        t.close();
    }
}

TEST_F(EsportaLocale, TheDialogProposesANamePerKindAndPicksTheFolderInItsPicker)
{
    EXPECT_EQ(NomeFileEsportazioneLocale("PAGAMENT.DB"), "PAGAMENT.TXT");
    EXPECT_EQ(NomeFileEsportazioneLocale("pagament.dbf"), "PAGAMENT.TXT");

    QDir(dir.path()).mkpath("lavoro/uscite");
    const QString ini = dir.filePath("marvito.ini");
    QString separatore = ";", nome = "PAGAMENT.TXT";
    // OK writes the chosen path and separator back into these two variables, so they are declared
    // before the form and outlive it.
    TQEsportaForm d(ini, "DEMO2", dir.filePath("lavoro"), separatore, nome);
    EXPECT_EQ(d.windowTitle(), "Esporta - Ditta: DEMO2");
    EXPECT_TRUE(d.RadioTesto->isChecked());
    EXPECT_FALSE(d.CheckMemoEstesi->isChecked()); // "No" when the settings say nothing

    // Text is already selected when the form opens, so it comes last: each setChecked is then a
    // real change, and the loop ends on the kind the fixed-length check needs.
    const std::pair<QRadioButton*, QString> proposte[] = {{d.RadioParadox, "EXPORT.DB"},
                                                          {d.RadioDBF, "EXPORT.DBF"},
                                                          {d.RadioExcel, "EXPORT.DBF"},
                                                          {d.RadioTesto, "PAGAMENT.TXT"}};
    for (const auto& [radio, proposta] : proposte) {
        radio->setChecked(true);
        EXPECT_EQ(d.EditNomeFile->text(), proposta);
        // isHidden tells an explicit hide even though the test never shows the form; isVisible
        // would be false for every field.
        EXPECT_EQ(d.EditSeparatore->isHidden(), radio != d.RadioTesto);
        EXPECT_EQ(d.CheckMemoEstesi->isHidden(), radio != d.RadioTesto);
    }
    d.CheckLunghezzaFissa->setChecked(true);
    EXPECT_EQ(d.EditSeparatore->text(), "|");
    d.CheckLunghezzaFissa->setChecked(false);
    EXPECT_EQ(d.EditSeparatore->text(), ";");

    // The picker: a folder entered and confirmed; then one entered and cancelled; then one
    // entered and the window closed, which counts as confirmed.
    test::PilotaDialoghi pilota;
    // Queued before the click, because the picker opens and closes within it and the folder is
    // read right after.
    pilota.accodaPasso("NimGDirForm", [&](QWidget& w) {
        auto& g = static_cast<TNimGDirForm&>(w);
        EXPECT_EQ(g.windowTitle(), "Selezione directory file export - Ditta: DEMO2");
        EXPECT_EQ(g.LabelDirectory->text(), QDir::cleanPath(dir.filePath("lavoro")));
        const auto voci = g.DirectoryListBox1->findItems("uscite", Qt::MatchExactly);
        ASSERT_EQ(voci.size(), 1);
        emit g.DirectoryListBox1->itemActivated(voci.first());
        EXPECT_EQ(g.LabelDirectory->text(), QDir::cleanPath(dir.filePath("lavoro/uscite")));
        g.ButtonOk->click();
    });
    d.ButtonSelezPercorso->click();
    // The picker's label has no final slash but the field does, so OK can join folder and file
    // name directly.
    EXPECT_EQ(d.EditDirectory->text(), dir.filePath("lavoro/uscite") + "/");
    pilota.accodaPasso("NimGDirForm", [](QWidget& w) {
        auto& g = static_cast<TNimGDirForm&>(w);
        emit g.DirectoryListBox1->itemActivated(g.DirectoryListBox1->item(0)); // ".."
        g.ButtonAnnulla->click();
    });
    d.ButtonSelezPercorso->click();
    EXPECT_EQ(d.EditDirectory->text(), dir.filePath("lavoro/uscite") + "/");
    pilota.accodaPasso("NimGDirForm", [](QWidget& w) {
        auto& g = static_cast<TNimGDirForm&>(w);
        emit g.DirectoryListBox1->itemActivated(g.DirectoryListBox1->item(0));
        g.close();
    });
    d.ButtonSelezPercorso->click();
    // One level above "uscite" shows that the cancelled move was not kept: starting from "lavoro",
    // ".." would have led to the temporary folder itself.
    EXPECT_EQ(d.EditDirectory->text(), dir.filePath("lavoro") + "/");
    EXPECT_EQ(pilota.passiRimasti(), 0);

    // OK: the kind, folder + name and the separator written back, the memo choice saved.
    d.RadioDBF->setChecked(true);
    // The box is hidden for a dBase export, yet OK still saves its state.
    d.CheckMemoEstesi->setChecked(true);
    d.ButtonOk->click();
    EXPECT_EQ(d.Tipo, "DBF");
    EXPECT_EQ(nome, dir.filePath("lavoro") + "/EXPORT.DBF");
    EXPECT_EQ(separatore, ";");
    EXPECT_EQ(ini::IniFile(ini).readString("DEMO2", "StampaMemoEstesi", ""), "Si");
    QString s2 = ";", n2 = "X.TXT";
    // A second form on the same settings file and section, with variables of its own, must start
    // from the saved choice.
    TQEsportaForm di_nuovo(ini, "DEMO2", dir.path(), s2, n2);
    EXPECT_TRUE(di_nuovo.CheckMemoEstesi->isChecked());
}

} // namespace
