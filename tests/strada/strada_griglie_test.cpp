// Every grid of the windows a clinic user opens, read as the user reads it on the demo: no
// column captioned with its raw column name ("CODICECLIENTE"), no internal key shown as the
// first column, no grid left at the toolkit's column widths. The services card, the host's other
// windows, the client register, the therapy plans, the documents (list and lines), the stock
// phrases, the medical reports, the professionals (register, price list, agenda profiles, colour
// codes) and the recalls (list and send preview).

#include "clients/clienti/clienti_form.h"
#include "clients/terapie/terapie_form.h"
#include "core/grid/qor_grid.h"
#include "documents/windows/fatture_form.h"
#include "documents/windows/frasi_form.h"
#include "professionals/colori_form.h"
#include "professionals/frame_profess.h"
#include "professionals/prof_app_form.h"
#include "professionals/profess_form.h"
#include "recalls/invio/frame_invio.h"
#include "recalls/richiami/frame_richiami.h"
#include "recalls/richiami/richiami_form.h"
#include "reports/referti_form.h"
#include "support/strada_demo.h"

#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableView>

#include <memory>

namespace {

using test::Premi;
using test::Trova;

// What the user could not read in the grids of `finestra`: "window/grid: why", one a fault.
// A caption in the form of a column of the archive (capitals, digits and '_', four or more)
// is a raw column name; a first column captioned as a key ("ID", "IDFATTURA") is an internal
// key; a grid whose columns all keep the toolkit's width was given no look of its own. Grids
// that hold no column yet are left out; `lette` counts the grids read.
QStringList GriglieIlleggibili(QWidget& finestra, const QString& nome, int& lette)
{
    static const QRegularExpression grezzo(QStringLiteral("^[A-Z][A-Z0-9_]{3,}$"));
    static const QRegularExpression chiave(QStringLiteral("^ID([A-Z0-9_]*)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList difetti;
    for (QTableView* g : finestra.findChildren<QTableView*>()) {
        const QAbstractItemModel* m = g->model();
        if (!m || m->columnCount() == 0)
            continue;
        ++lette;
        const QString dove = nome + QLatin1Char('/') + g->objectName() + QStringLiteral(": ");
        const QHeaderView* h = g->horizontalHeader();
        bool prima = true;
        int mostrate = 0, nonDimensionate = 0;
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            if (g->isColumnHidden(c) || h->sectionSize(c) == 0)
                continue;
            const QString titolo = m->headerData(c, Qt::Horizontal).toString().trimmed();
            if (prima && chiave.match(titolo).hasMatch())
                difetti << dove + QStringLiteral("first column ") + titolo;
            else if (grezzo.match(titolo).hasMatch())
                difetti << dove + QStringLiteral("caption ") + titolo;
            prima = false;
            ++mostrate;
            if (h->sectionSize(c) == h->defaultSectionSize())
                ++nonDimensionate;
        }
        // Nobody sized them: every column the toolkit's width, cutting the long values.
        if (mostrate >= 2 && nonDimensionate == mostrate)
            difetti << dove + QStringLiteral("every column %1 px").arg(h->defaultSectionSize());
    }
    return difetti;
}

// The captions of the columns `g` shows, in the order the user sees them.
QStringList TitoliVisibili(const QTableView& g)
{
    QStringList titoli;
    const QHeaderView* h = g.horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!g.isColumnHidden(c) && h->sectionSize(c) > 0)
            titoli << g.model()->headerData(c, Qt::Horizontal).toString();
    }
    return titoli;
}

class StradaGriglie : public test::StradaDemo
{
protected:
    // The grids of `finestra` read once it is on the screen and its lists are loaded.
    void Leggi(QWidget& finestra, const QString& nome)
    {
        test::Pausa(300);
        difetti << GriglieIlleggibili(finestra, nome, lette);
    }
    // A window of the library the test made, shown, read and closed.
    template <class F> void LeggiFinestra(std::unique_ptr<F> f, const QString& nome)
    {
        ASSERT_TRUE(f);
        Mostra(*f);
        Leggi(*f, nome);
        f->close();
    }
    QStringList difetti;
    int lette = 0;
};

TEST_F(StradaGriglie, OgniGrigliaHaTitoliItalianiESenzaChiaveInterna)
{
    test::PilotaDialoghi scatole;
    // The card on ROSSI MARIO, its services page and its instalments page.
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    test::SuRossi(*scheda);
    Leggi(*scheda, "scheda");
    auto* schede = Trova<QTabBar>(*scheda, "TabSetGestPres");
    for (int i = 1; i < schede->count(); ++i) {
        test::ScegliScheda(schede, i);
        Leggi(*scheda, "scheda " + schede->tabText(i));
    }
    test::ScegliScheda(schede, 0);
    scheda->close();
    test::Pausa(200);

    // The host's other windows.
    const std::pair<const char*, const char*> altre[] = {
        {"ShowCodPrestazFormX", "CodifichePrestazioniForm"},
        {"ShowImpoFormX", "ImpoForm"},
        {"ShowStudiSetFormX", "StudiSetForm"},
        {"ShowAnalisiImpagatoFormX", "AnalisiImpagatoForm"}};
    for (const auto& [entrata, nome] : altre) {
        QWidget* w = ApriDalHost(entrata, QString::fromLatin1(nome));
        ASSERT_NE(w, nullptr) << nome;
        Leggi(*w, QString::fromLatin1(nome));
        w->close();
        test::Pausa(200);
    }

    // The windows reached from the card and from the register, on the host's call.
    auto chiamata = ChiamataDelHost();
    ASSERT_TRUE(chiamata);
    core::TUsoDataModuleKestrumF dm(chiamata->CellaContesto());
    LeggiFinestra(std::unique_ptr<clients::TClientiForm>(
                      clients::TClientiForm::CreaConDataModule(nullptr, &dm)),
                  "anagrafica");
    LeggiFinestra(std::unique_ptr<clients::TTerapieForm>(
                      clients::TTerapieForm::CreaConDataModule(nullptr, &dm)),
                  "terapie");
    LeggiFinestra(std::unique_ptr<reports::TRefertiForm>(
                      reports::TRefertiForm::CreaConDataModule(nullptr, &dm)),
                  "referti");
    LeggiFinestra(std::unique_ptr<recalls::TRichiamiForm>(
                      recalls::TRichiamiForm::CreaConDataModule(nullptr, &dm)),
                  "richiami");
    // The recalls' send page: its preview reads as the recalls list, with the text to send.
    {
        std::unique_ptr<recalls::TRichiamiForm> f(
            recalls::TRichiamiForm::CreaConDataModule(nullptr, &dm));
        ASSERT_TRUE(f);
        Mostra(*f);
        const QStringList lista = TitoliVisibili(*f->GridRichiami);
        Premi(f->FrameRichiamiEdit1->ButtonInviaRichiami);
        Premi(f->FrameRichiamiInvia1->ButtonMostra);
        Leggi(*f, "richiami invio");
        EXPECT_EQ(TitoliVisibili(*f->PaginaInvio->GridAnteprima),
                  lista + QStringList{QStringLiteral("Testo suggerito")});
        f->close();
    }
    LeggiFinestra(std::unique_ptr<professionals::TProfAppForm>(
                      professionals::TProfAppForm::CreaConDataModule(nullptr, &dm)),
                  "profili agenda");
    LeggiFinestra(std::unique_ptr<professionals::TColoriForm>(
                      professionals::TColoriForm::CreaConDataModule(nullptr, &dm)),
                  "colori");
    LeggiFinestra(std::unique_ptr<documents::TFrasiForm>(
                      documents::TFrasiForm::CreaConDataModule(nullptr, &dm)),
                  "frasi");
    // The documents of each series, a quote's lines too.
    for (int serie : {0, 1}) {
        std::unique_ptr<documents::TFattureForm> f(
            documents::TFattureForm::CreaConDataModule(nullptr, serie, &dm));
        ASSERT_TRUE(f);
        Mostra(*f);
        const QString nome = QStringLiteral("documenti %1").arg(serie);
        Leggi(*f, nome);
        if (serie == 1) {
            Premi(Trova<QPushButton>(*f, "FrameFattureEdit1_1/ButtonTesto"));
            Leggi(*f, nome + " testo");
        }
        f->close();
    }
    // The professionals' register and a price list.
    {
        std::unique_ptr<professionals::TProfessForm> f(
            professionals::TProfessForm::CreaConParametri(nullptr, chiamata->CellaContesto()));
        ASSERT_TRUE(f);
        Mostra(*f);
        Leggi(*f, "professionisti");
        Premi(f->FrameProfessEdit1->ButtonPrestazioni);
        Leggi(*f, "professionisti listino");
        f->close();
    }

    EXPECT_GE(lette, 20);
    EXPECT_EQ(difetti, QStringList{}) << difetti.join('\n').toStdString();
    EXPECT_EQ(scatole.testi(), QStringList{}) << scatole.testi().join('|').toStdString();
}

} // namespace
