// The professionals' profiles on the demo archives, from the register as the host opens it:
// NERI PAOLO's accounting profile made in the demo's accounting archive (supplier, accounts and
// their link, once), then his agenda profile with its linked professionals. On DEMO2, whose
// accounting lives in the accounting program's own file tables, the same profile lands there,
// and a new link takes its colour from the colours window opened as a picker.

#include "host/archivi_demo.h"
#include "platform/localtables/local_table.h"
#include "professionals/colori_form.h"
#include "professionals/prof_app_form.h"
#include "professionals/profess_form.h"
#include "support/strada_demo.h"

#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

using professionals::TProfessForm;
using test::Fotografa;
using test::Premi;
using test::Trova;

using StradaProfili = test::StradaDemo;

// The luminance of a colour as the eye weighs it (0 black, 1 white).
double Luminanza(const QColor& c)
{
    const auto lineare = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lineare(c.redF()) + 0.7152 * lineare(c.greenF()) + 0.0722 * lineare(c.blueF());
}

// How well the text of a field stands out of its background, as drawn on the screen: the
// contrast (1 to 21) between the field's commonest colour and the pixel farthest from it.
double ContrastoTesto(QWidget& campo)
{
    const QImage immagine = campo.grab().toImage();
    QHash<QRgb, int> conta;
    const QRect dentro = immagine.rect().adjusted(3, 3, -3, -3);
    for (int y = dentro.top(); y <= dentro.bottom(); ++y)
        for (int x = dentro.left(); x <= dentro.right(); ++x)
            ++conta[immagine.pixel(x, y)];
    QRgb sfondo = 0;
    for (auto it = conta.cbegin(); it != conta.cend(); ++it)
        if (it.value() > conta.value(sfondo))
            sfondo = it.key();
    const double ls = Luminanza(QColor(sfondo));
    double migliore = 1;
    for (auto it = conta.cbegin(); it != conta.cend(); ++it) {
        const double lt = Luminanza(QColor(it.key()));
        migliore = std::max(migliore, (std::max(ls, lt) + 0.05) / (std::min(ls, lt) + 0.05));
    }
    return migliore;
}

TEST_F(StradaProfili, IlProfiloContabileEQuelloDAgendaDalRegistro)
{
    test::PilotaDialoghi scatole;
    auto chiamata = ChiamataDelHost();
    ASSERT_TRUE(chiamata);
    std::unique_ptr<TProfessForm> f(
        TProfessForm::CreaConParametri(nullptr, chiamata->CellaContesto()));
    Mostra(*f);
    auto* griglia = Trova<QTableView>(*f, "GridProfess");
    ASSERT_TRUE(test::PilotaDialoghi::Attendi(
        [&] { return test::RigaCon(griglia, {"NERI PAOLO"}) >= 0; }));
    test::ScegliRiga(griglia, test::RigaCon(griglia, {"NERI PAOLO"}));
    ASSERT_EQ(f->ChiaveGriglia(), "0002");

    // The accounting profile: what will be made is shown, the medicine type chosen, Ok.
    const QString collegamenti =
        "SELECT COUNT(*) FROM CONTIPR WHERE CODICEPROFESSIONISTA = '0002'";
    for (int volta = 0; volta < 2; ++volta) {
        scatole.accodaPasso("AntPrForm", [&](QWidget& d) {
            Fotografa(d, volta == 0 ? "profili_contabile" : "profili_contabile_esistente");
            // Every filled field reads well on its colour, the existing ones (red, read-only
            // or disabled) included.
            QStringList campi;
            for (QLineEdit* e : d.findChildren<QLineEdit*>())
                if (e->isVisible() && !e->text().isEmpty()) {
                    campi << e->objectName();
                    EXPECT_GE(ContrastoTesto(*e), 4.5) << e->objectName().toStdString();
                }
            for (QComboBox* c : d.findChildren<QComboBox*>())
                if (c->isVisible() && !c->currentText().isEmpty()) {
                    campi << c->objectName();
                    EXPECT_GE(ContrastoTesto(*c), 4.5) << c->objectName().toStdString();
                }
            EXPECT_GE(campi.size(), volta == 0 ? 2 : 6) << campi.join('|').toStdString();
            auto* tipo = Trova<QComboBox>(d, "ComboTipoMed");
            if (tipo->isEnabled())
                tipo->setCurrentText("ML");
            Premi(Trova<QPushButton>(d, "ButtonOk"));
        });
        Premi(Trova<QPushButton>(*f, "ButtonProfiloContab"));
        EXPECT_EQ(scatole.passiRimasti(), 0) << scatole.testi().join('|').toStdString();
    }
    EXPECT_EQ(Principale(collegamenti), "1") << scatole.testi().join('|').toStdString();
    EXPECT_EQ(Contabilita("SELECT COUNT(*) FROM FORNITO WHERE RAGSOC = 'NERI PAOLO'"), "1");

    // The agenda profile: opened on his own, A02, and its linked professionals.
    bool agenda = false;
    scatole.accodaPasso("ProfAppForm", [&](QWidget& w) {
        auto& a = static_cast<professionals::TProfAppForm&>(w);
        a.resize(1366, 768);
        test::Attiva(a);
        EXPECT_EQ(a.ChiaveGriglia(), "A02");
        Fotografa(a, "profili_agenda");
        Premi(Trova<QPushButton>(a, "ButtonProfCollegati"));
        Fotografa(a, "profili_agenda_collegati");
        agenda = true;
        a.close();
    });
    Premi(Trova<QPushButton>(*f, "ButtonProfiloAgenda"));
    EXPECT_TRUE(agenda) << scatole.finestre().join('|').toStdString();
    EXPECT_EQ(scatole.testi(), QStringList{});
    Premi(Trova<QPushButton>(*f, "FrameProfessEdit1/ButtonChiudi"));
}

// The suppliers of the file-based accounting called `nome`.
int FornitoriDi(const QString& cartella, const QString& nome)
{
    localtables::Table fornito(cartella + QStringLiteral("FORNITO"), QStringLiteral("FORNITO.DB"));
    fornito.open();
    int n = 0;
    for (int r = 0; r < fornito.recordCount(); ++r)
        if (fornito.record(r).at(fornito.fieldIndex(QStringLiteral("RagSoc"))).toString() == nome)
            ++n;
    return n;
}

TEST_F(StradaProfili, SuDemo2IlProfiloContabileNelleTabelleLocaliEIlColoreDalSelettore)
{
    QString errore;
    ASSERT_TRUE(host::ScegliDitta(*stato.archivioUtentiAperto, 1, "DEMO2", &errore))
        << errore.toStdString();
    const QString cartella = stato.cartellaContabile2;
    ASSERT_EQ(FornitoriDi(cartella, "NERI PAOLO"), 0);

    test::PilotaDialoghi scatole;
    auto chiamata = ChiamataDelHost();
    ASSERT_TRUE(chiamata);
    std::unique_ptr<TProfessForm> f(
        TProfessForm::CreaConParametri(nullptr, chiamata->CellaContesto()));
    Mostra(*f);
    auto* griglia = Trova<QTableView>(*f, "GridProfess");
    ASSERT_TRUE(test::PilotaDialoghi::Attendi(
        [&] { return test::RigaCon(griglia, {"NERI PAOLO"}) >= 0; }));
    test::ScegliRiga(griglia, test::RigaCon(griglia, {"NERI PAOLO"}));
    const QString professionista = f->ChiaveGriglia();

    // The accounting profile, twice: the second run finds everything made.
    for (int volta = 0; volta < 2; ++volta) {
        scatole.accodaPasso("AntPrForm", [&](QWidget& d) {
            Fotografa(d, volta == 0 ? "profili_contabile_demo2" : "profili_contabile_demo2_2");
            auto* tipo = Trova<QComboBox>(d, "ComboTipoMed");
            if (tipo->isEnabled())
                tipo->setCurrentText("ML");
            Premi(Trova<QPushButton>(d, "ButtonOk"));
        });
        Premi(Trova<QPushButton>(*f, "ButtonProfiloContab"));
        EXPECT_EQ(scatole.passiRimasti(), 0) << scatole.testi().join('|').toStdString();
    }
    EXPECT_EQ(FornitoriDi(cartella, "NERI PAOLO"), 1) << scatole.testi().join('|').toStdString();
    EXPECT_EQ(Principale("SELECT COUNT(*) FROM CONTIPR WHERE CODICEPROFESSIONISTA = '" +
                         professionista + "'"),
              "0")
        << "the link belongs to DEMO2's archive, not DEMO's";

    // The agenda profile's links: a new one, its colour picked in the colours window.
    QString colore, nelCampo;
    scatole.accodaPasso("ProfAppForm", [&](QWidget& w) {
        auto& a = static_cast<professionals::TProfAppForm&>(w);
        a.resize(1366, 768);
        test::Attiva(a);
        Premi(Trova<QPushButton>(a, "ButtonProfCollegati"));
        Premi(a.FrameProfColEdit1->ButtonNuovo);
        scatole.accodaPasso("ColoriForm", [&](QWidget& c) {
            auto& colori = static_cast<professionals::TColoriForm&>(c);
            test::Attiva(colori);
            auto* elenco = colori.Griglia();
            ASSERT_GE(elenco->model()->rowCount(), 2);
            test::ScegliRiga(elenco, 1);
            colore = colori.ChiaveGriglia();
            Fotografa(colori, "profili_colore_scelto");
            Premi(colori.FrameColoriRicerche->ButtonRitorna);
        });
        Premi(a.FrameProfColEdit2->ButtonColore);
        nelCampo = a.FrameProfColEdit2->EditColore->text();
        Premi(a.FrameProfColEdit2->ButtonAnnulla);
        a.close();
    });
    Premi(Trova<QPushButton>(*f, "ButtonProfiloAgenda"));
    EXPECT_EQ(scatole.passiRimasti(), 0) << scatole.finestre().join('|').toStdString();
    EXPECT_FALSE(colore.isEmpty());
    EXPECT_EQ(nelCampo, colore);
    EXPECT_EQ(scatole.testi(), QStringList{});
    Premi(Trova<QPushButton>(*f, "FrameProfessEdit1/ButtonChiudi"));
}

} // namespace
