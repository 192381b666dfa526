// The one list of every window: those of finestre_da_provare.cpp, then the record windows of
// every room opened through their classes, on the user's company: the card opened directly, the
// catalogue, reports, professionals, recalls, the diary profiles, colours and stock phrases
// other windows open, the invoices as a pick list and ROSSI's quotes.

#include "core/datamodules/chiamata.h"
#include "documents/windows/fatture_form.h"
#include "documents/windows/frasi_form.h"
#include "professionals/colori_form.h"
#include "professionals/prof_app_form.h"
#include "professionals/profess_form.h"
#include "recalls/richiami/richiami_form.h"
#include "reports/referti_form.h"
#include "services/codici/codifiche_prestazioni_form.h"
#include "services/gest_pres_form.h"
#include "support/archivi.h"
#include "support/comandi_in_vista.h"
#include "support/finestre_ostili.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace test {

// finestre_da_provare.cpp: the first part of the list, read only here.
const std::vector<FinestraDaProvare>& FinestreDelleEntrateEDeiDialoghi();

namespace {

// A window of the room the case names, opened on the user's company through its class.
template <class Crea> FinestraDaProvare Propria(const char* nome, Crea crea)
{
    return {nome, [crea](AmbienteOstile&, const std::function<void(QWidget&)>& lavora) {
                QObject padre;
                auto c = core::TChiamata::Avvia(1, &padre);
                ASSERT_TRUE(c);
                core::TUsoDataModuleKestrumF dm(c->CellaContesto());
                std::unique_ptr<QWidget> f(crea(*c, dm));
                ASSERT_TRUE(f);
                f->show();
                lavora(*f);
            }};
}

// Presses the button `nome` of `w` that the user sees.
void PremiIlPulsante(QWidget& w, const char* nome)
{
    QPushButton* b = nullptr;
    for (QPushButton* p : w.findChildren<QPushButton*>(QLatin1String(nome)))
        if (p->isVisible() && p->isEnabled())
            b = p;
    ASSERT_NE(b, nullptr) << nome << " is not there to press";
    QTest::mouseClick(b, Qt::LeftButton);
}

// Patients ANTONELLI 01 to 37 (codes 000000001 to 000000037), where the archive does not hold
// them yet: with the demo's three, 40 patients, these before the others by name and by code.
void PazientiAntonelli(db::Database& d)
{
    if (scalar(d, QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE CODICE = '000000037'")) !=
        QLatin1String("0"))
        return;
    for (int n = 1; n <= 37; ++n)
        d.executeImmediate(
            QStringLiteral("INSERT INTO CLIENTI (CODICE, RAGSOC, COGNOME, NOME, CITTA) VALUES "
                           "('0000000%1', 'ANTONELLI %1', 'ANTONELLI', '%1', 'ROMA')")
                .arg(n, 2, 10, QLatin1Char('0')));
}

} // namespace

const std::vector<FinestraDaProvare>& FinestreDiOgniStanza()
{
    static const std::vector<FinestraDaProvare> tutte = [] {
        std::vector<FinestraDaProvare> f = FinestreDelleEntrateEDeiDialoghi();
        f.push_back(Propria("SchedaServiziDiretta", [](core::TChiamata& c, auto&) {
            return static_cast<QWidget*>(
                new services::TGestPresForm(nullptr, c.CellaDataModule()));
        }));
        f.push_back(Propria("Catalogo", [](core::TChiamata& c, auto&) {
            return static_cast<QWidget*>(
                new services::TCodifichePrestazioniForm(nullptr, c.CellaDataModule()));
        }));
        f.push_back(Propria("Referti", [](core::TChiamata&, core::TUsoDataModuleKestrumF& dm) {
            return static_cast<QWidget*>(reports::TRefertiForm::CreaConDataModule(nullptr, &dm));
        }));
        f.push_back(
            Propria("Professionisti", [](core::TChiamata&, core::TUsoDataModuleKestrumF& dm) {
                return static_cast<QWidget*>(
                    professionals::TProfessForm::CreaConDataModule(nullptr, &dm));
            }));
        f.push_back(Propria("Richiami", [](core::TChiamata&, core::TUsoDataModuleKestrumF& dm) {
            return static_cast<QWidget*>(recalls::TRichiamiForm::CreaConDataModule(nullptr, &dm));
        }));
        // The record windows other windows open: the professionals' diary profiles, the colours
        // and the stock phrases.
        f.push_back(
            Propria("ProfiliAgenda", [](core::TChiamata&, core::TUsoDataModuleKestrumF& dm) {
                return static_cast<QWidget*>(
                    professionals::TProfAppForm::CreaConDataModule(nullptr, &dm));
            }));
        f.push_back(Propria("Colori", [](core::TChiamata&, core::TUsoDataModuleKestrumF& dm) {
            return static_cast<QWidget*>(
                professionals::TColoriForm::CreaConDataModule(nullptr, &dm));
        }));
        f.push_back(Propria("Frasi", [](core::TChiamata&, core::TUsoDataModuleKestrumF& dm) {
            return static_cast<QWidget*>(documents::TFrasiForm::CreaConDataModule(nullptr, &dm));
        }));
        // The invoices as a report's "&Fattura" opens them: a pick list on its search page.
        f.push_back(
            Propria("FattureDaScegliere", [](core::TChiamata&, core::TUsoDataModuleKestrumF& dm) {
                auto* d = documents::TFattureForm::CreaConDataModule(nullptr, 0, &dm);
                d->SettaPerRicerca(QString());
                return static_cast<QWidget*>(d);
            }));
        // ROSSI's quotes, as the card's "Preventivi" opens them: the client fixed, the selection
        // on.
        f.push_back(Propria("PreventiviDiRossi", [](core::TChiamata& c, auto&) {
            auto* d = documents::TFattureForm::CreaConSessione(nullptr, 1, c.CellaContesto());
            d->ImpostaClienteDaVelmo(QStringLiteral("0000001"));
            d->AttivaSel();
            return static_cast<QWidget*>(d);
        }));
        // The client register as the card's "Anagraf. Paz." opens it, on the 22nd of 40
        // patients by name: a row past the register's list in sight.
        f.push_back({"AnagraficaDallaScheda",
                     [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                         PazientiAntonelli(*a.principale);
                         QObject padre;
                         auto c = core::TChiamata::Avvia(1, &padre);
                         ASSERT_TRUE(c);
                         auto scheda = std::make_unique<services::TGestPresForm>(
                             nullptr, c->CellaDataModule());
                         scheda->show();
                         // ANTONELLI 22, the 22nd patient by name and by code, found with the
                         // card's search.
                         auto* ricerca = scheda->findChild<QLineEdit*>(
                             QStringLiteral("Principale_Clienti_EditRicerca"));
                         auto* codice = scheda->findChild<QLineEdit*>(
                             QStringLiteral("Principale_Clienti_EditCodice"));
                         ASSERT_TRUE(ricerca && codice);
                         ricerca->setFocus(Qt::OtherFocusReason);
                         QTest::keyClicks(ricerca, QStringLiteral("ANTONELLI 22"));
                         ASSERT_TRUE(PilotaDialoghi::Attendi([codice] {
                             return codice->text() == QLatin1String("000000022");
                         })) << "the card stands on "
                             << codice->text().toStdString();
                         AttendiCalma(scheda.get());
                         EXPECT_TRUE(LavoraLaFinestraAperta(
                             a, QStringLiteral("clients::TClientiForm"), lavora,
                             [&] { PremiIlPulsante(*scheda, "Principale_Clienti_ButtonEdita"); }))
                             << "the register never opened";
                     }});
        // The picker of a group of standard services, from a professional's prices.
        f.push_back(
            {"GruppoPrestazioniStandard",
             [](AmbienteOstile& a, const std::function<void(QWidget&)>& lavora) {
                 QObject padre;
                 auto c = core::TChiamata::Avvia(1, &padre);
                 ASSERT_TRUE(c);
                 core::TUsoDataModuleKestrumF dm(c->CellaContesto());
                 std::unique_ptr<professionals::TProfessForm> p(
                     professionals::TProfessForm::CreaConDataModule(nullptr, &dm));
                 ASSERT_TRUE(p);
                 p->show();
                 PremiIlPulsante(*p, "ButtonPrestazioni");
                 ASSERT_TRUE(p->PaginaPrestazioniAperta());
                 EXPECT_TRUE(LavoraLaFinestraAperta(a, QStringLiteral("RipGrPrForm"), lavora, [&] {
                     PremiIlPulsante(*p, "ButtonRiportoGruppo");
                 })) << "the picker never opened";
             },
             false});
        return f;
    }();
    return tutte;
}

const FinestraDaProvare* FinestraDiNome(const std::string& nome)
{
    for (const FinestraDaProvare& f : FinestreDiOgniStanza())
        if (nome == f.nome)
            return &f;
    return nullptr;
}

} // namespace test
