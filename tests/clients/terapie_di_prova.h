#pragma once

// The therapy plan window on the demo company for one or more operators, and what the therapy
// tests set up around it: plans, settings, reads of the archive.

#include "clients/terapie/terapie_form.h"
#include "core/datamodules/chiamata.h"
#include "platform/ui/scripted_prompts.h"
#include "support/ditta.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace test {

using clients::TTerapieForm;

// The plan's lock refused: its header is held by the operator on the plan.
inline const QString kInUso =
    QStringLiteral("Attenzione: il record corrente è già in uso da parte di un altro operatore");

// A key pressed on `w`, as the keyboard delivers it.
inline void Tasto(QWidget* w, int tasto, Qt::KeyboardModifiers modificatori = Qt::NoModifier)
{
    QKeyEvent premuto(QEvent::KeyPress, tasto, modificatori);
    QApplication::sendEvent(w, &premuto);
    QKeyEvent rilasciato(QEvent::KeyRelease, tasto, modificatori);
    QApplication::sendEvent(w, &rilasciato);
}

// The demo company (D´ANGELO LUCA's plan 1: rows 1 to 3 booked into the diary, 4 and 5 not)
// with operator 1's call; each operator opens the plan window on a business data module of
// his own.
class Terapie : public ::testing::Test
{
protected:
    struct Operatore
    {
        std::unique_ptr<core::TChiamata> chiamata;
        std::unique_ptr<core::TUsoDataModuleKestrumF> dm;
        std::unique_ptr<TTerapieForm> finestra;
    };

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

    TTerapieForm& apri(const QString& cliente = {})
    {
        Operatore o;
        o.chiamata = core::TChiamata::Avvia(1, &padre);
        EXPECT_TRUE(o.chiamata);
        o.dm = std::make_unique<core::TUsoDataModuleKestrumF>(o.chiamata->CellaContesto());
        o.finestra.reset(TTerapieForm::CreaConDataModule(nullptr, o.dm.get()));
        if (!cliente.isEmpty())
            o.finestra->SettaPerConsEstCli(cliente);
        o.finestra->show();
        operatori.push_back(std::move(o));
        return *operatori.back().finestra;
    }
    // The window's grid on plan `id`.
    void posiziona(TTerapieForm& f, const QString& id) { ASSERT_TRUE(f.Posiziona(id)); }

    void esegui(const QString& script) { test::eseguiScript(*archivio, script); }
    QString valore(const QString& sql) { return test::scalar(*archivio, sql); }
    QStringList colonna(const QString& sql)
    {
        QStringList r;
        db::Transaction t(*archivio, db::TransactionOptions::main());
        db::Query q(*archivio, t);
        q.setSql(sql);
        for (q.open(); !q.eof(); q.next())
            r << q.field(0).asString();
        return r;
    }
    void impostazione(const QString& nome, const QString& testo)
    {
        esegui(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                              "(GEN_ID(CODICETABXCOUNTER, 1), '%1', '%2');")
                   .arg(nome, testo));
    }
    // A plan of ROSSI MARIO with rows numbered `numeri` (their notes "R<number>").
    QString piano(int id, const QList<int>& numeri)
    {
        QString s = QStringLiteral("INSERT INTO TERAPIE (ID, DATA, NUMERO, CLIENTE) VALUES "
                                   "(%1, CURRENT_DATE, '%2', '0000001');")
                        .arg(id)
                        .arg(QString::number(id).rightJustified(5, QLatin1Char('0')));
        for (int n : numeri)
            s += QStringLiteral("INSERT INTO RIGHTER (IDTERAPIA, NUMERORIGA, NOTE) "
                                "VALUES (%1, %2, 'R%2');")
                     .arg(id)
                     .arg(n);
        esegui(s);
        return QString::number(id);
    }
    QStringList numeriLista(TTerapieForm& f)
    {
        core::TTabellaLista& t = f.TableLista();
        QStringList r;
        for (int i = 0; i < t.NumeroRighe(); ++i)
            r << t.ValoreIn(i, t.IndiceCampo(QStringLiteral("NumeroRiga"))).toString() +
                     QLatin1Char(':') +
                     t.ValoreIn(i, t.IndiceCampo(QStringLiteral("Note"))).toString();
        return r;
    }
    QStringList avvisi() { return prompts->texts(); }

    test::Ditta ditta;
    std::unique_ptr<db::Database> archivio;
    ui::ScopedPrompts prompts;
    QObject padre;
    std::vector<Operatore> operatori;
};

} // namespace test
