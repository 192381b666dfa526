#pragma once

// The demo company with its client register open for operator 1, and what the register's
// tests set up around it: settings, a second operator, the accounting archive in its two
// forms (the accounting program's relational archive, or its local tables).

#include "clients/clienti/clienti_form.h"
#include "clients/clienti/dati_clienti.h"
#include "clients/clienti/frame_clienti_pagina1.h"
#include "core/datamodules/chiamata.h"
#include "host/archivi_demo.h"
#include "platform/localtables/local_table.h"
#include "platform/ui/scripted_prompts.h"
#include "support/ditta.h"

#include <QDir>

namespace test {

class RegistroClienti
{
public:
    RegistroClienti()
    {
        ditta.creaArchivio();
        ditta.collegaArchivio();
        archivio = attachArchive(ditta.archivio);
    }
    ~RegistroClienti()
    {
        finestra.reset();
        chiamata.reset();
    }

    void impostazione(const QString& nome, const QString& valore)
    {
        test::scriviEntro(*archivio, QStringLiteral("TABX ") + nome, [&](db::Transaction& t) {
            // One row per setting: a value the demo already holds is replaced.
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
    void esegui(const QString& script) { test::eseguiScript(*archivio, script); }
    QString valore(const QString& sql) { return scalar(*archivio, sql); }

    // The accounting program's relational archive beside the company, linked as "FB".
    void contabilitaRelazionale()
    {
        fileContabile = ditta.base.path(QStringLiteral("contabilita.fdb"));
        contabile =
            createArchive(fileContabile, host::SchemiArchivio(QStringLiteral("contabilita")));
        ditta.parametro(1, "DEMO", "Attiva contabilità", "Si");
        ditta.parametro(1, "DEMO", "Standard Contabilità", "FB");
        ditta.parametro(1, "DEMO", "Archivio Brelona FB", fileContabile);
        ditta.parametro(1, "DEMO", "Directory contabilità", ditta.base.path());
    }
    // The same in its relational mode ("ModoContabScad" "1"): the chart of accounts, the
    // journal and the lookups are the relational archive's too.
    void contabilitaModoRelazionale()
    {
        contabilitaRelazionale();
        contabile->executeImmediate(
            "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1, 'ModoContabScad', '1')");
    }
    QString contabilita(const QString& sql) { return scalar(*contabile, sql); }

    // The accounting program's local tables: CLIENTI.DB under <base>/contabilita/CLIENTI.
    void contabilitaLocale()
    {
        cartellaContabile = ditta.base.path(QStringLiteral("contabilita"));
        QDir().mkpath(cartellaContabile + QStringLiteral("/CLIENTI"));
        using localtables::FieldType;
        localtables::Table t(cartellaContabile + QStringLiteral("/CLIENTI"),
                             QStringLiteral("CLIENTI.DB"));
        t.create({{"Codice", FieldType::Alpha, 20},
                  {"RagSoc", FieldType::Alpha, 120},
                  {"Pi", FieldType::Alpha, 20},
                  {"Cf", FieldType::Alpha, 20},
                  {"Indirizzo", FieldType::Alpha, 120},
                  {"Cap", FieldType::Alpha, 10},
                  {"Citta", FieldType::Alpha, 60},
                  {"Provincia", FieldType::Alpha, 5},
                  {"Telefono1", FieldType::Alpha, 30},
                  {"Telefono2", FieldType::Alpha, 30},
                  {"Fax", FieldType::Alpha, 30},
                  {"Note", FieldType::Memo, 10},
                  {"CodicePagamento", FieldType::Long},
                  {"Conto", FieldType::Alpha, 20}},
                 1);
        tabelleContabiliLocali(cartellaContabile);
        ditta.parametro(1, "DEMO", "Attiva contabilità", "Si");
        ditta.parametro(1, "DEMO", "Standard Contabilità", "PX");
        ditta.parametro(1, "DEMO", "Directory contabilità", cartellaContabile + QLatin1Char('/'));
    }
    // The lookup tables of the accounting page among the local tables under `cartella`: the
    // payment terms 1, 5 and 7, a bank, the collection expenses, the legal natures and the
    // chart of accounts.
    void tabelleContabiliLocali(const QString& cartella)
    {
        using localtables::FieldType;
        const auto tabella = [&](const QString& dir, const QString& nome,
                                 const QVector<localtables::Field>& campi,
                                 const QVector<localtables::Record>& righe) {
            QDir().mkpath(cartella + QLatin1Char('/') + dir);
            localtables::Table t(cartella + QLatin1Char('/') + dir, nome);
            t.create(campi, 1, 1252, true);
            t.appendAll(righe);
        };
        const QVector<localtables::Field> codici{{"Codice", FieldType::Alpha, 10},
                                                 {"Descrizione", FieldType::Alpha, 60}};
        tabella("INITAB/PAGAMENT", "PAGAMENT.DB",
                {{"Codice", FieldType::Long}, {"Descrizione", FieldType::Alpha, 60}},
                {{1, QStringLiteral("Rimessa diretta")},
                 {5, QStringLiteral("Carta")},
                 {7, QStringLiteral("Bonifico locale")}});
        tabella(
            "INITAB/BANCHE", "BANCHE.DB",
            {{"Codice", FieldType::Long},
             {"Descrizione", FieldType::Alpha, 60},
             {"Agenzia", FieldType::Alpha, 60},
             {"CodiceBancaABI", FieldType::Alpha, 10},
             {"CodiceSportelloCAB", FieldType::Alpha, 10},
             {"NSNumContoCorrente", FieldType::Alpha, 30},
             {"Conto", FieldType::Alpha, 20}},
            {{1, QStringLiteral("Banca Demo"), QStringLiteral("Sede"), QStringLiteral("03069"),
              QStringLiteral("00001"), QStringLiteral("1234"), QStringLiteral("18001000001")}});
        tabella("INITAB/SPESEIN", "SPESEIN.DB", codici,
                {{QStringLiteral("RB"), QStringLiteral("Ricevuta bancaria")}});
        tabella("INITAB/NATGIU", "NATGIU.DB", codici,
                {{QStringLiteral("PF"), QStringLiteral("Persona fisica")}});
        tabella("PCONTI", "PCONTI.DB",
                {{"Codice", FieldType::Alpha, 20},
                 {"Descrizione", FieldType::Alpha, 60},
                 {"Tipo", FieldType::Short}},
                {{QStringLiteral("05"), QStringLiteral("CREDITI"), 1},
                 {QStringLiteral("05001"), QStringLiteral("CLIENTI"), 2},
                 {QStringLiteral("05001000001"), QStringLiteral("ROSSI MARIO"), 3}});
    }

    // The local customer of `codice` (field -> value); empty when absent.
    QVariantMap clienteLocale(const QString& codice)
    {
        localtables::Table t(cartellaContabile + QStringLiteral("/CLIENTI"),
                             QStringLiteral("CLIENTI.DB"));
        t.open();
        QVariantMap r;
        for (int i = 0; i < t.recordCount(); ++i)
            if (t.record(i).value(0).toString() == codice)
                for (int f = 0; f < t.fields().size(); ++f)
                    r.insert(t.fields().at(f).name, t.record(i).value(f));
        return r;
    }

    // Operator 1's call and the register on it (its own business data module).
    clients::TClientiForm& apri()
    {
        chiamata = core::TChiamata::Avvia(1, &padre);
        EXPECT_TRUE(chiamata);
        finestra.reset(
            clients::TClientiForm::CreaConParametri(nullptr, chiamata->CellaContesto()));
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

    QStringList avvisi() { return prompts->texts(); }

    Ditta ditta;
    std::unique_ptr<db::Database> archivio, contabile;
    QString fileContabile, cartellaContabile;
    ui::ScopedPrompts prompts;
    QObject padre;
    std::unique_ptr<core::TChiamata> chiamata;
    std::unique_ptr<clients::TClientiForm> finestra;
};

} // namespace test
