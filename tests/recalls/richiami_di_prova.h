#pragma once

// The recalls on the demo company, on fixtures of their own: the doctor ZZ with the agenda
// profile ZR1 and the service RIC in his price list, the patient ZC1 with a mobile number, a
// landline and an e-mail, the patient ZC2 with none. Each operator opens the recalls window on
// a business data module of his own.

#include "core/datamodules/chiamata.h"
#include "platform/ui/scripted_prompts.h"
#include "recalls/richiami/richiami_form.h"
#include "support/ditta.h"

#include <deque>
#include <gtest/gtest.h>

namespace test {

class Richiami : public ::testing::Test
{
protected:
    struct Operatore
    {
        std::unique_ptr<core::TChiamata> chiamata;
        std::unique_ptr<core::TUsoDataModuleKestrumF> dm;
        std::unique_ptr<recalls::TRichiamiForm> finestra;
    };

    void SetUp() override
    {
        ditta.creaArchivio();
        ditta.collegaArchivio();
        archivio = test::attachArchive(ditta.archivio);
        esegui(QStringLiteral(
            "INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('ZZ', 'Dott. Zeta');"
            "INSERT INTO PROFAPP (CODICE, DESCRIZIONE, CODICECOLLEGAMENTO) "
            "VALUES ('ZR1', 'Zeta - igiene', 'ZZ');"
            "INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) "
            "VALUES ('ZZ', 'RIC', 'Richiamo igiene');"
            "INSERT INTO CLIENTI (CODICE, RAGSOC, TELCEL, TELAB, EMAIL) "
            "VALUES ('ZC1', 'ZETA ANNA', '347 1112223', '06 5550000', 'anna@example.it');"
            "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('ZC2', 'ZETA BRUNO');"));
    }
    void TearDown() override
    {
        for (Operatore& o : operatori) {
            o.finestra.reset();
            o.dm.reset();
            o.chiamata.reset();
        }
    }

    Operatore& operatore()
    {
        Operatore o;
        o.chiamata = core::TChiamata::Avvia(1, &padre);
        EXPECT_TRUE(o.chiamata);
        o.dm = std::make_unique<core::TUsoDataModuleKestrumF>(o.chiamata->CellaContesto());
        operatori.push_back(std::move(o));
        return operatori.back();
    }
    recalls::TRichiamiForm& apri()
    {
        Operatore& o = operatore();
        o.finestra.reset(recalls::TRichiamiForm::CreaConDataModule(nullptr, o.dm.get()));
        o.finestra->resize(1366, 768);
        o.finestra->show();
        return *o.finestra;
    }

    void esegui(const QString& script) { test::eseguiScript(*archivio, script); }
    QString valore(const QString& sql) { return test::scalar(*archivio, sql); }
    QStringList avvisi() { return prompts->texts(); }

    test::Ditta ditta;
    std::unique_ptr<db::Database> archivio;
    ui::ScopedPrompts prompts;
    QObject padre;
    // A deque: the operators handed out stay where they are when another one is added.
    std::deque<Operatore> operatori;
};

} // namespace test
