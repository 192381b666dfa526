#pragma once

// The demo company with the professionals' register open for operator 1, on a professional of
// the tests' own ("P1", with a price list of three rows and standard services with and without
// a fixed net amount), so that the tests do not depend on the demo's codes.

#include "core/datamodules/chiamata.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "platform/ui/scripted_prompts.h"
#include "professionals/profess_form.h"
#include "support/archivi.h"
#include "support/ditta.h"

namespace test {

class RegistroProfessionisti
{
public:
    RegistroProfessionisti()
    {
        ditta.creaArchivio();
        ditta.collegaArchivio();
        archivio = attachArchive(ditta.archivio);
        db::runScript(*archivio, QStringLiteral(R"(
INSERT INTO PROFESS (CODICE, RAGSOC, TITOLO, SPECIALITA) VALUES ('P1', 'BIANCHI LUCA', 'Dott.', 'FISIATRIA');
INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE, PREZZO1, PREZZO2, PREZZO3, PERCENTUALESTANDARD, ORD) VALUES ('FX1', 'Seduta a netto fisso', 40, 5, 30, 10, 1);
INSERT INTO PRESTSTD (CODICEPRESTAZIONE, DESCRIZIONEPRESTAZIONE, PREZZOBASE, PERCENTUALESTANDARD, ORD) VALUES ('LB1', 'Seduta libera', 70, 35, 2);
INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO, PERCENTUALE, GRUPPOPRESTAZIONE, ORD) VALUES ('P1', 'Z9', 'Ultima per codice', 10, 0, 'A', '1');
INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO, PERCENTUALE, GRUPPOPRESTAZIONE, ORD) VALUES ('P1', 'A1', 'Prima per codice', 20, 10, 'B', '1');
INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1, PREZZOUNITARIO, PERCENTUALE, GRUPPOPRESTAZIONE, ORD) VALUES ('P1', 'M5', 'Di mezzo', 30, 20, 'A', '2');
)"));
    }
    ~RegistroProfessionisti()
    {
        finestra.reset();
        dm.reset();
        chiamata.reset();
    }

    void impostazione(const QString& nome, const QString& valore)
    {
        test::scriviEntro(*archivio, QStringLiteral("TABX ") + nome, [&](db::Transaction& t) {
            db::Query d(*archivio, t);
            d.setSql(QStringLiteral("DELETE FROM TABX WHERE NOME = :N"));
            d.setString(QStringLiteral("N"), nome);
            d.execute();
            db::Query q(*archivio, t);
            q.setSql(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                                    "(GEN_ID(CODICETABXCOUNTER, 1), :N, :T)"));
            q.setString(QStringLiteral("N"), nome);
            q.setString(QStringLiteral("T"), valore);
            q.execute();
        });
    }
    QString valore(const QString& sql) { return scalar(*archivio, sql); }
    // The rows of a statement, its columns joined by "|" ("" for NULL).
    QStringList righe(const QString& sql)
    {
        QStringList r;
        db::Transaction t(*archivio, db::TransactionOptions::readOnly());
        db::Query q(*archivio, t);
        q.setSql(sql);
        for (q.open(); !q.eof(); q.next()) {
            QStringList c;
            for (int i = 0; i < q.fieldCount(); ++i)
                c << (q.field(i).isNull() ? QString() : q.field(i).asString());
            r << c.join(QLatin1Char('|'));
        }
        return r;
    }

    // Operator 1's call and the register on it, positioned on `codice` when given.
    professionals::TProfessForm& apri(const QString& codice = QStringLiteral("P1"))
    {
        chiamata = core::TChiamata::Avvia(1, &padre);
        EXPECT_TRUE(chiamata);
        finestra.reset(
            professionals::TProfessForm::CreaConParametri(nullptr, chiamata->CellaContesto()));
        if (!codice.isEmpty()) {
            EXPECT_TRUE(finestra->Posiziona(codice));
        }
        return *finestra;
    }
    // Another operator: a call of its own and a business data module on it.
    struct Altro
    {
        std::unique_ptr<core::TChiamata> chiamata;
        std::unique_ptr<core::TUsoDataModuleKestrumF> dm;
    };
    Altro altroOperatore()
    {
        Altro a;
        a.chiamata = core::TChiamata::Avvia(1, &padre);
        a.dm = std::make_unique<core::TUsoDataModuleKestrumF>(a.chiamata->CellaContesto());
        return a;
    }

    // What the user was told or asked, input boxes left out.
    QStringList avvisi()
    {
        QStringList r;
        for (const auto& s : prompts->shown)
            if (s.kind != ui::ScriptedPrompts::Shown::Input)
                r << s.text;
        return r;
    }

    Ditta ditta;
    std::unique_ptr<db::Database> archivio;
    ui::ScopedPrompts prompts;
    QObject padre;
    std::unique_ptr<core::TChiamata> chiamata;
    std::unique_ptr<core::TUsoDataModuleKestrumF> dm;
    std::unique_ptr<professionals::TProfessForm> finestra;
};

} // namespace test
