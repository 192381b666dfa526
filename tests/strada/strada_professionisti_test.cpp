// The professionals' register on the demo archives, opened as the host opens it: a demo
// professional with a price list picked, his mobile number typed and stored, a price of his list
// typed and stored, the print asked for.

#include "core/grid/qor_grid.h"
#include "core/print/richiesta_stampa.h"
#include "professionals/frame_profess.h"
#include "professionals/frame_profess_prestaz.h"
#include "professionals/profess_form.h"
#include "support/strada_demo.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using professionals::TProfessForm;
using test::Digita;
using test::Fotografa;
using test::Premi;

using StradaProfessionisti = test::StradaDemo;

TEST_F(StradaProfessionisti, IlRegistroIlListinoELaStampa)
{
    test::PilotaDialoghi scatole;
    auto chiamata = ChiamataDelHost();
    ASSERT_TRUE(chiamata);
    std::unique_ptr<TProfessForm> f(
        TProfessForm::CreaConParametri(nullptr, chiamata->CellaContesto()));
    Mostra(*f);
    Fotografa(*f, "professionisti_registro");
    // The list and the fields read as a clinic reads them.
    auto* elenco = f->findChild<QTableView*>("GridProfess");
    QStringList titoli;
    for (int c = 0; c < 4; ++c)
        titoli << elenco->model()
                      ->headerData(elenco->horizontalHeader()->logicalIndex(c), Qt::Horizontal)
                      .toString();
    EXPECT_EQ(titoli, (QStringList{"Codice", "Ragione sociale", "Titolo", "Specialità"}));
    QStringList etichette;
    for (const QLabel* l : f->findChildren<QLabel*>())
        etichette << l->text();
    for (const QAbstractButton* b : f->findChildren<QAbstractButton*>())
        etichette << b->text();
    EXPECT_TRUE(etichette.contains("Città")) << etichette.join('|').toStdString();
    // No field lies over another: the birthplace and the birth date both show.
    const auto nessunoSopra = [&](const char* cornice) {
        QWidget* c = f->findChild<QWidget*>(cornice);
        ASSERT_TRUE(c && c->isVisible()) << cornice;
        const auto campi = c->findChildren<QLineEdit*>();
        for (const QLineEdit* a : campi)
            for (const QLineEdit* b : campi)
                if (a != b && a->isVisible() && b->isVisible() &&
                    a->parentWidget() == b->parentWidget()) {
                    EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                        << cornice << ": " << a->objectName().toStdString() << " over "
                        << b->objectName().toStdString();
                }
    };
    nessunoSopra("FrameProfessEdit1");

    // NERI PAOLO: a price list and no VAT number of his own.
    core::TDataSetQuery* q = f->QueryPrincipale();
    q->LeggiTutte();
    ASSERT_EQ(q->NumeroRighe(), 3);
    int neri = -1;
    for (int r = 0; r < q->NumeroRighe(); ++r) {
        q->VaiARiga(r);
        if (f->ChiaveGriglia() == "0002")
            neri = r;
    }
    ASSERT_GE(neri, 0);
    test::ScegliRiga(f->findChild<QTableView*>("GridProfess"), neri);
    ASSERT_EQ(f->ChiaveGriglia(), "0002");
    EXPECT_EQ(f->FrameProfessEdit1->Campi.value("RAGSOC")->text(), "NERI PAOLO");

    // The mobile number typed over the old one, Tab, stored.
    Premi(f->FrameProfessEdit1->ButtonEdit);
    ASSERT_EQ(f->Modalita(), core::TModalitaRecord::Editazione)
        << scatole.testi().join('\n').toStdString();
    nessunoSopra("FrameProfessEdit2");
    Digita(*f->FrameProfessEdit2->Campi.value("TELCEL"), "333 7654321");
    Premi(f->FrameProfessEdit2->ButtonMemorizza);
    ASSERT_EQ(f->Modalita(), core::TModalitaRecord::Consultazione)
        << scatole.testi().join('\n').toStdString();
    EXPECT_EQ(Principale("SELECT TELCEL FROM PROFESS WHERE CODICE = '0002'"), "333 7654321");
    EXPECT_EQ(f->FrameProfessEdit1->Campi.value("TELCEL")->text(), "333 7654321");

    // The price list: the current row's price typed with a point, Tab, stored, page closed.
    Premi(f->FrameProfessEdit1->ButtonPrestazioni);
    ASSERT_TRUE(f->PaginaPrestazioniAperta()) << scatole.testi().join('\n').toStdString();
    ASSERT_GT(f->TablePrestaz->NumeroRighe(), 0);
    EXPECT_EQ(f->GridPrestaz->Modello()->headerData(5, Qt::Horizontal).toString(), "Prezzo un.");
    Fotografa(*f, "professionisti_listino");
    const QString prestazione = f->FrameProfessPrestazEdit->EditCodicePrestazione->text();
    QLineEdit* prezzo = f->FrameProfessPrestazEdit->EditPrezzoUnitario;
    Digita(*prezzo, "1234.5", false);
    EXPECT_EQ(prezzo->text(), "1234,5");
    QTest::keyClick(prezzo, Qt::Key_Tab);
    EXPECT_EQ(f->GridPrestaz->Modello()
                  ->data(f->GridPrestaz->Modello()->index(f->TablePrestaz->RigaCorrente(), 5))
                  .toString(),
              "1.234,50");
    Premi(f->FrameProfessPrestazButton->ButtonMemorizza);
    EXPECT_FALSE(f->PrestazioniModificate()) << scatole.testi().join('\n').toStdString();
    EXPECT_EQ(Principale("SELECT PREZZOUNITARIO FROM PRESTAZ WHERE CODICEPROFESSIONISTA = "
                         "'0002' AND CODICEPRESTAZIONE = '" +
                         prestazione + "'"),
              "1234.50");
    Premi(f->FrameProfessPrestazButton->ButtonChiudi);
    EXPECT_FALSE(f->PaginaPrestazioniAperta());

    // The print: the request names the register's project and asks for a preview.
    QString richiesta;
    f->InviaRichiesta = [&](const QString& testo, QString&) {
        richiesta = testo;
        return true;
    };
    Premi(f->FrameProfessEdit1->ButtonStampa);
    core::TRichiestaStampa r;
    QString errore;
    ASSERT_TRUE(core::LeggiRichiestaStampa(richiesta, r, errore)) << errore.toStdString();
    EXPECT_TRUE(r.NomeReport.endsWith("PROFESS1.LST"));
    EXPECT_EQ(r.Azione, core::AzioneStampa::Anteprima);

    Premi(f->FrameProfessEdit1->ButtonChiudi);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(scatole.testi(), QStringList{});
}

} // namespace
