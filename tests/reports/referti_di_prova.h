#pragma once

// A company without demo data holding what the reports need: two patients (one whose code
// holds an apostrophe, stored with the acute accent), two professionals (one with a
// speciality, one with a title only), a price-list row, and an invoice and a quote that share
// the ID 501 (the invoice of the first patient with the first professional and a service of
// his price list; the quote of the second patient without a professional). The register is
// opened for operator 1 on a business data module of the test's own, as the documents window
// lends its own.

#include "core/datamodules/chiamata.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "platform/ui/scripted_prompts.h"
#include "reports/referti_form.h"
#include "support/archivi.h"
#include "support/ditta.h"

#include <gtest/gtest.h>

namespace test {

class RegistroReferti
{
public:
    RegistroReferti()
    {
        ditta.creaArchivio(false);
        ditta.collegaArchivio();
        archivio = attachArchive(ditta.archivio);
        db::runScript(*archivio, QString::fromUtf8(R"(
INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, PI, CF) VALUES ('C1', 'VERDI ANNA', 'Via Roma 1', '20100', 'MILANO', 'MI', '01234567890', 'VRDNNA80A41F205X');
INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('D´AMICO', 'D´AMICO PIERO');
INSERT INTO PROFESS (CODICE, RAGSOC, TITOLO, SPECIALITA, ISCROM) VALUES ('P1', 'BIANCHI LUCA', 'Dott.', 'FISIATRIA', '1234');
INSERT INTO PROFESS (CODICE, RAGSOC, TITOLO) VALUES ('P2', 'NERI ELENA', 'Dr.');
INSERT INTO PROFESS (CODICE, RAGSOC) VALUES ('P3', 'ROSSI CARLO');
INSERT INTO PRESTAZ (CODICEPROFESSIONISTA, CODICEPRESTAZIONE, DESCRIZIONE1) VALUES ('P1', 'VIS', 'Visita fisiatrica');
INSERT INTO FATTURE (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPROFESSIONISTA, CODICEPRESTAZIONE) VALUES (501, '2024-03-05', '00007', 'C1', 'P1', 'VIS');
INSERT INTO PREFATT (ID, DATAFATTURA, NFATTURA, CODICECLIENTE, CODICEPRESTAZIONE) VALUES (501, '2024-04-10', '00042', 'D´AMICO', 'VIS');
)"));
    }
    ~RegistroReferti()
    {
        finestra.reset();
        uso.reset();
        chiamata.reset();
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

    // The same read through an attachment of its own, gone before the answer: the print's
    // work tables are dropped by their window, which another attachment that read them would
    // keep from doing.
    QStringList righeAltrove(const QString& sql)
    {
        std::unique_ptr<db::Database> altro = attachArchive(ditta.archivio);
        QStringList r;
        {
            db::Transaction t(*altro, db::TransactionOptions::readOnly());
            db::Query q(*altro, t);
            q.setSql(sql);
            for (q.open(); !q.eof(); q.next()) {
                QStringList c;
                for (int i = 0; i < q.fieldCount(); ++i)
                    c << (q.field(i).isNull() ? QString() : q.field(i).asString());
                r << c.join(QLatin1Char('|'));
            }
            q.close();
            t.commit();
        }
        return r;
    }

    // Operator 1's register on a data module lent as the documents window lends its own.
    reports::TRefertiForm& apri()
    {
        chiamata = core::TChiamata::Avvia(1, &padre);
        EXPECT_TRUE(chiamata);
        uso = std::make_unique<core::TUsoDataModuleKestrumF>(chiamata->CellaContesto());
        finestra.reset(reports::TRefertiForm::CreaConDataModule(nullptr, uso.get()));
        return *finestra;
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
    std::unique_ptr<core::TUsoDataModuleKestrumF> uso;
    std::unique_ptr<reports::TRefertiForm> finestra;
};

} // namespace test
