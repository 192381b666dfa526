#pragma once

// The documents window on the demo company, for one or more operators (each with a call and
// a business data module of his own), and the reads of the archive the tests check.

#include "core/datamodules/chiamata.h"
#include "documents/windows/fatture_form.h"
#include "documents/windows/frame_fatture.h"
#include "platform/ui/scripted_prompts.h"
#include "support/ditta.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace test {

using documents::TFattureForm;

// Scripted prompts that run `primaDellaRisposta` when a question is asked, and
// `primaDellAvviso` when a warning is shown: what another operator does while this one is
// reading it.
class PromptsConIntervallo : public ui::ScriptedPrompts
{
public:
    std::function<void()> primaDellaRisposta;
    std::function<void()> primaDellAvviso;
    bool yesNo(const QString& text, bool warningIcon = false) override
    {
        if (primaDellaRisposta)
            std::exchange(primaDellaRisposta, nullptr)();
        return ScriptedPrompts::yesNo(text, warningIcon);
    }
    void warning(const QString& text) override
    {
        if (primaDellAvviso)
            std::exchange(primaDellAvviso, nullptr)();
        ScriptedPrompts::warning(text);
    }
};

class Documenti : public ::testing::Test
{
protected:
    struct Operatore
    {
        std::unique_ptr<core::TChiamata> chiamata;
        std::unique_ptr<core::TUsoDataModuleKestrumF> dm;
        std::unique_ptr<TFattureForm> finestra;
    };

    Documenti() : precedenti(ui::Prompts::install(&prompts)) {}
    ~Documenti() override { ui::Prompts::install(precedenti); }

    void SetUp() override
    {
        ditta.creaArchivio();
        ditta.collegaArchivio();
        archivio = test::attachArchive(ditta.archivio);
    }
    void TearDown() override
    {
        for (Operatore& o : operatori) {
            o.finestra.reset();
            o.dm.reset();
            o.chiamata.reset();
        }
    }

    TFattureForm& apri(int serie, const std::function<void(TFattureForm&)>& prima = {})
    {
        Operatore o;
        o.chiamata = core::TChiamata::Avvia(1, &padre);
        EXPECT_TRUE(o.chiamata);
        o.dm = std::make_unique<core::TUsoDataModuleKestrumF>(o.chiamata->CellaContesto());
        o.finestra.reset(TFattureForm::CreaConDataModule(nullptr, serie, o.dm.get()));
        if (prima)
            prima(*o.finestra);
        o.finestra->resize(1366, 768);
        o.finestra->show();
        operatori.push_back(std::move(o));
        return *operatori.back().finestra;
    }

    // The window of serie 1 as the patient's card opens it: on `cliente`'s documents only.
    TFattureForm& apriSulCliente(const QString& cliente)
    {
        return apri(1, [cliente](TFattureForm& f) {
            f.ImpostaClienteDaVelmo(cliente);
            f.AttivaSel();
        });
    }
    // How many documents of serie 1 `cliente` has.
    int documentiDel(const QString& cliente)
    {
        return valore(QStringLiteral("SELECT COUNT(*) FROM PREFATT WHERE CODICECLIENTE = '%1'")
                          .arg(cliente))
            .toInt();
    }

    void esegui(const QString& script) { test::eseguiScript(*archivio, script); }
    QString valore(const QString& sql) { return test::scalar(*archivio, sql); }
    void impostazione(const QString& nome, const QString& testo)
    {
        esegui(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                              "(GEN_ID(CODICETABXCOUNTER, 1), '%1', '%2');")
                   .arg(nome, testo));
    }
    // The ID of the header of `tabella` numbered `numero` this year.
    QString id(const QString& tabella, const QString& numero)
    {
        return valore(QStringLiteral("SELECT ID FROM %1 WHERE NFATTURA = '%2' AND "
                                     "EXTRACT(YEAR FROM DATAFATTURA) = EXTRACT(YEAR FROM "
                                     "CURRENT_DATE)")
                          .arg(tabella, numero));
    }
    QStringList avvisi() const { return prompts.texts(); }

    test::Ditta ditta;
    std::unique_ptr<db::Database> archivio;
    PromptsConIntervallo prompts;
    ui::Prompts* precedenti;
    QObject padre;
    std::vector<Operatore> operatori;
};

} // namespace test
