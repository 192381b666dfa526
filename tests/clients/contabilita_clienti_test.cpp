// The copy of a client into the accounting archive, relational and file-based, and the
// automatic ledger account of a new client.

#include "clienti_di_prova.h"

#include "core/ui/dialoghi_input.h"
#include "support/pilota_dialoghi.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using clients::TClientiForm;
using clients::TDatiClienti;

namespace {

// ROSSI MARIO with what the copy treats apart: an apostrophe (stored as the acute accent),
// a province and a telephone longer than the accounting program's, notes.
const char* const kCliente =
    "UPDATE CLIENTI SET INDIRIZZO='VIA DELL´ORTO 3', PROVINCIA='ROMA', "
    "TELEFONO='06 1234567 interno 1234', TELAB='06 7654321', TELFAX='06 111', "
    "NOTE='Paziente d´urgenza', PI='01234567897', PEC='mario@pec.it' WHERE CODICE='0000001'";

struct Colonna
{
    const char* relazionale;
    const char* valoreRelazionale;
    const char* locale; // nullptr: not kept by the local table
    const char* valoreLocale;
};

// Column by column: what each form of the accounting archive receives.
const Colonna kColonne[] = {
    {"CODICE", "0000001", "Codice", "0000001"},
    {"RAGSOC", "ROSSI MARIO", "RagSoc", "ROSSI MARIO"},
    {"PI", "01234567897", "Pi", "01234567897"},
    {"CF", "RSSMRA85T10H501O", "Cf", "RSSMRA85T10H501O"},
    {"INDIRIZZO", "VIA DELL´ORTO 3", "Indirizzo", "VIA DELL'ORTO 3"},
    {"CAP", "00183", "Cap", "00183"},
    {"CITTA", "ROMA", "Citta", "ROMA"},
    {"PROVINCIA", "RO", "Provincia", "ROMA"},
    {"TELEFONO1", "06 1234567 interno 1", "Telefono1", "06 1234567 interno 1234"},
    {"TELEFONO2", "06 7654321", "Telefono2", "06 7654321"},
    {"FAX", "06 111", "Fax", "06 111"},
    {"NOTE", "Paziente d´urgenza", "Note", "Paziente d'urgenza"},
    {"PFCOGNOME", "ROSSI", nullptr, nullptr},
    {"PFNOME", "MARIO", nullptr, nullptr},
    {"PFDATANASCITA", "1985-12-10", nullptr, nullptr},
    {"PFLUOGONASCITA", "ROMA", nullptr, nullptr},
    {"CODICEPAESE", "IT", nullptr, nullptr},
};

class ContabilitaClientiTest : public ::testing::Test
{
protected:
    // A new client through the register's own dialog and edit page.
    void NuovoCliente(TClientiForm& f, const QString& codice, const QString& ragsoc)
    {
        test::PilotaDialoghi pilota;
        pilota.accodaPasso("NimIn1Form", [&](QWidget& w) {
            auto& d = static_cast<core::TNimIn1Form&>(w);
            d.Edit1->setText(codice);
            d.OKBtn->click();
        });
        f.FrameClientiPagina1Edit1_1->ButtonNuovo->click();
        f.FrameClientiPagina1Edit2_1->MemoRagSoc->setPlainText(ragsoc);
        ASSERT_TRUE(f.Memorizzazione());
    }

    test::RegistroClienti r;
};

TEST_F(ContabilitaClientiTest, TheRelationalCopyColumnByColumn)
{
    r.contabilitaRelazionale();
    r.esegui(kCliente);
    TClientiForm& f = r.apri();
    ASSERT_TRUE(f.SettaPerConsultazione("0000001"));
    ASSERT_TRUE(f.SincronizzaDatiContabili()) << r.avvisi().join(" | ").toStdString();
    for (const Colonna& c : kColonne) {
        SCOPED_TRACE(c.relazionale);
        EXPECT_EQ(r.contabilita(QStringLiteral("SELECT %1 FROM CLIENTI WHERE CODICE='0000001'")
                                    .arg(QLatin1String(c.relazionale))),
                  QString::fromUtf8(c.valoreRelazionale));
    }
    // A second copy rewrites the same row; the accounting page's own fields stay.
    r.contabile->executeImmediate("UPDATE CLIENTI SET CODICEPAGAMENTO=3 WHERE CODICE='0000001'");
    r.esegui("UPDATE CLIENTI SET CITTA='TIVOLI' WHERE CODICE='0000001'");
    ASSERT_TRUE(f.SincronizzaDatiContabili());
    EXPECT_EQ(r.contabilita("SELECT COUNT(*) || CITTA || CODICEPAGAMENTO FROM CLIENTI GROUP BY "
                            "CITTA, CODICEPAGAMENTO"),
              "1TIVOLI3");
    EXPECT_TRUE(r.avvisi().isEmpty()) << r.avvisi().join(" | ").toStdString();
}

// The register copies the personal data only: the short description and the e-invoicing
// addresses stay as the accounting program holds them, whatever the clinic has (the address
// filled here, the recipient code empty).
TEST_F(ContabilitaClientiTest, TheRelationalCopyLeavesTheAccountingProgramsOwnColumns)
{
    r.contabilitaRelazionale();
    r.esegui(kCliente);
    r.contabile->executeImmediate(
        "INSERT INTO CLIENTI (CODICE, RAGSOC, DESCRIZIONESINTETICA, PEC_PERFATTURAELETTRONICA, "
        "SDI_PERFATTURAELETTRONICA) VALUES ('0000001', 'ROSSI', 'ROSSI M. (contab.)', "
        "'rossi@pec.contabile.it', 'KRRH6B9')");
    TClientiForm& f = r.apri();
    ASSERT_TRUE(f.SettaPerConsultazione("0000001"));
    ASSERT_TRUE(f.SincronizzaDatiContabili()) << r.avvisi().join(" | ").toStdString();
    EXPECT_EQ(r.contabilita("SELECT RAGSOC || '|' || DESCRIZIONESINTETICA || '|' || "
                            "PEC_PERFATTURAELETTRONICA || '|' || SDI_PERFATTURAELETTRONICA "
                            "FROM CLIENTI WHERE CODICE='0000001'"),
              "ROSSI MARIO|ROSSI M. (contab.)|rossi@pec.contabile.it|KRRH6B9");
    // A new customer gets none of them from the copy.
    r.contabile->executeImmediate("DELETE FROM CLIENTI");
    ASSERT_TRUE(f.SincronizzaDatiContabili());
    EXPECT_EQ(r.contabilita("SELECT COALESCE(DESCRIZIONESINTETICA, '-') || "
                            "COALESCE(PEC_PERFATTURAELETTRONICA, '-') || "
                            "COALESCE(SDI_PERFATTURAELETTRONICA, '-') FROM CLIENTI"),
              "---");
}

TEST_F(ContabilitaClientiTest, TheFileBasedCopyColumnByColumn)
{
    r.contabilitaLocale();
    r.esegui(kCliente);
    TClientiForm& f = r.apri();
    ASSERT_TRUE(f.SettaPerConsultazione("0000001"));
    ASSERT_TRUE(f.SincronizzaDatiContabili());
    const QVariantMap locale = r.clienteLocale("0000001");
    for (const Colonna& c : kColonne) {
        if (!c.locale)
            continue;
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(locale.value(QLatin1String(c.locale)).toString(),
                  QString::fromUtf8(c.valoreLocale));
    }
    // The payment terms of the accounting page stay as they were.
    {
        localtables::Table t(r.cartellaContabile + "/CLIENTI", "CLIENTI.DB");
        t.open();
        localtables::Record rec = t.record(0);
        rec[t.fieldIndex("CodicePagamento")] = 4;
        t.update(0, rec);
    }
    r.esegui("UPDATE CLIENTI SET CITTA='TIVOLI' WHERE CODICE='0000001'");
    ASSERT_TRUE(f.SincronizzaDatiContabili());
    EXPECT_EQ(r.clienteLocale("0000001").value("Citta").toString(), "TIVOLI");
    EXPECT_EQ(r.clienteLocale("0000001").value("CodicePagamento").toInt(), 4);
}

TEST_F(ContabilitaClientiTest, AFailedCopyIsNamedAndAnswersFalse)
{
    r.contabilitaLocale();
    TClientiForm& f = r.apri();
    ASSERT_TRUE(f.SettaPerConsultazione("0000001"));
    QFile::remove(r.cartellaContabile + "/CLIENTI/CLIENTI.DB");
    EXPECT_FALSE(f.SincronizzaDatiContabili());
    ASSERT_EQ(r.avvisi().size(), 1);
    EXPECT_TRUE(r.avvisi().first().startsWith(
        "Errore interno durante l'aggiornamento dei dati del cliente 0000001 nell'anagrafica "
        "della contabilità:\r"))
        << r.avvisi().first().toStdString();
}

TEST_F(ContabilitaClientiTest, TheAccountCodeOfAClient)
{
    const struct
    {
        const char* mastro;
        const char* cliente;
        const char* conto;
    } casi[] = {{"05001", "123", "05001000123"},
                {"05001", "12345678", "05001345678"},
                {"05001", "654321", "05001654321"},
                {"0500", "7", "0500000007"}};
    for (const auto& c : casi)
        EXPECT_EQ(TDatiClienti::CodiceContoAutomatico(c.mastro, c.cliente), c.conto) << c.cliente;
}

// Clients 10000001 and 20000001 end in the same six characters: the second never gets the
// first one's account.
TEST_F(ContabilitaClientiTest, TwoClientsNeverShareALedgerAccount)
{
    r.contabilitaRelazionale();
    r.impostazione("CreaContoAuto", "1");
    r.impostazione("MastroContoAuto", "05001");
    TClientiForm& f = r.apri();
    NuovoCliente(f, "10000001", "DE' MEDICI LORENZO DETTO IL MAGNIFICO SIGNORE");
    EXPECT_EQ(r.contabilita("SELECT MASTRO || '|' || CONTO || '|' || SOTTOCONTO || '|' || "
                            "DESCRIZIONE || '|' || NATURA || TIPO FROM PCONTI WHERE "
                            "CODICE='05001000001'"),
              "05|001|000001|DE´ MEDICI LORENZO DETTO IL|PA3");
    EXPECT_EQ(r.contabilita("SELECT CONTO FROM CLIENTI WHERE CODICE='10000001'"), "05001000001");
    EXPECT_TRUE(r.avvisi().isEmpty()) << r.avvisi().join(" | ").toStdString();

    NuovoCliente(f, "20000001", "ALTRO CLIENTE");
    EXPECT_EQ(r.avvisi(),
              QStringList{"Attenzione: il conto 05001000001 è già abbinato al cliente 10000001 "
                          "in contabilità: al cliente corrente non è stato abbinato alcun conto"});
    EXPECT_EQ(r.contabilita("SELECT COALESCE(CONTO, 'nessuno') FROM CLIENTI WHERE "
                            "CODICE='20000001'"),
              "nessuno");
    EXPECT_EQ(r.contabilita("SELECT COUNT(*) FROM PCONTI"), "1");

    // An account nobody has is given to the new client after the warning; an empty name
    // gives no description.
    r.contabile->executeImmediate(
        "INSERT INTO PCONTI (CODICE, MASTRO, CONTO, SOTTOCONTO) VALUES ('05001000123', '05', "
        "'001', '000123')");
    r.prompts->clear();
    NuovoCliente(f, "123", "");
    EXPECT_EQ(r.avvisi(),
              QStringList{"Esiste già un conto abbinato al codice del cliente corrente"});
    EXPECT_EQ(r.contabilita("SELECT CONTO FROM CLIENTI WHERE CODICE='123'"), "05001000123");
    NuovoCliente(f, "124", "");
    EXPECT_EQ(r.contabilita("SELECT COALESCE(DESCRIZIONE, 'NULL') FROM PCONTI WHERE "
                            "CODICE='05001000124'"),
              "NULL");

    // A save in edit mode never makes an account.
    r.contabile->executeImmediate("DELETE FROM PCONTI WHERE CODICE='05001000124'");
    ASSERT_TRUE(f.SettaPerEditazione("124"));
    ASSERT_TRUE(test::Riuscita(f.Memorizzazione(), *r.prompts));
    EXPECT_EQ(r.contabilita("SELECT COUNT(*) FROM PCONTI WHERE CODICE='05001000124'"), "0");
}

TEST_F(ContabilitaClientiTest, WithTheRelationalArchivePageTwoWantsTheMainMenu)
{
    r.contabilitaRelazionale();
    r.impostazione("ContTuttiCliFT", "1");
    TClientiForm& f = r.apri();
    ASSERT_TRUE(f.Pagina2Utilizzabile());
    f.FrameClientiPagina1Edit1_1ButtonPagina2Click();
    EXPECT_EQ(r.avvisi(), QStringList{"Questa sezione è utilizzabile solo se si accede "
                                      "all'anagrafica clienti dal menu principale"});
    // Saving page 1 still copies the client (every client is in accounting).
    ASSERT_TRUE(f.SettaPerEditazione("0000003"));
    ASSERT_TRUE(test::Riuscita(f.Memorizzazione(), *r.prompts));
    EXPECT_EQ(r.contabilita("SELECT RAGSOC FROM CLIENTI WHERE CODICE='0000003'"), "D´ANGELO LUCA");
}

} // namespace
