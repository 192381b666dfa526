// The agenda colour codes on the demo archives, opened on the host's call: a new code typed
// with its colour chosen by name from the keyboard, the list showing it by name in its own
// colour, the colour changed and the code deleted; the archive read after each step.

#include "professionals/colori_form.h"
#include "support/strada_demo.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

using test::Digita;
using test::Fotografa;
using test::Premi;
using test::Trova;

using StradaColori = test::StradaDemo;

// The cell of the grid's column captioned `titolo` on the row whose code is `codice`, as shown.
QModelIndex Cella(QTableView* griglia, const QString& codice, const QString& titolo)
{
    const QAbstractItemModel* m = griglia->model();
    int colonna = -1, colonnaCodice = -1;
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString t = m->headerData(c, Qt::Horizontal).toString();
        if (t == titolo)
            colonna = c;
        if (t == QLatin1String("Codice"))
            colonnaCodice = c;
    }
    for (int r = 0; r < m->rowCount() && colonna >= 0 && colonnaCodice >= 0; ++r)
        if (m->index(r, colonnaCodice).data().toString().trimmed() == codice)
            return m->index(r, colonna);
    return {};
}

TEST_F(StradaColori, UnCodiceColoreScrittoVistoPerNomeCambiatoEdEliminato)
{
    test::PilotaDialoghi scatole;
    auto chiamata = ChiamataDelHost();
    ASSERT_TRUE(chiamata);
    core::TUsoDataModuleKestrumF dm(chiamata->CellaContesto());
    std::unique_ptr<professionals::TColoriForm> f(
        professionals::TColoriForm::CreaConDataModule(nullptr, &dm));
    Mostra(*f);
    auto* griglia = Trova<QTableView>(*f, "GridColori");
    auto* vista = Trova<QWidget>(*f, "FrameColoriEdit1");
    auto* edit = Trova<QWidget>(*f, "FrameColoriEdit2");
    const QString riga = "SELECT COALESCE(COLORE, '') || '|' || COALESCE(DESCRIZIONE, '') FROM "
                         "COLORI WHERE CODICE = 'Z'";

    // A new code, its colour picked by typing the name's first letters.
    scatole.accodaInput(QStringLiteral("Z"));
    Premi(Trova<QPushButton>(*vista, "ButtonNuovo"));
    ASSERT_TRUE(edit->isVisible()) << scatole.testi().join('|').toStdString();
    auto* colore = Trova<QComboBox>(*edit, "ComboDecodColore");
    colore->setFocus();
    QTest::keyClicks(colore, "Gia");
    EXPECT_EQ(colore->currentText(), "Giallo");
    Digita(*Trova<QLineEdit>(*edit, "EditDescrizione"), "Igiene orale");
    Premi(Trova<QPushButton>(*edit, "ButtonMemorizza"));
    EXPECT_EQ(Principale(riga), "65535|Igiene orale") << scatole.testi().join('|').toStdString();

    // The list shows the colour by its name, in the colour itself.
    const QModelIndex cella = Cella(griglia, "Z", "Colore");
    ASSERT_TRUE(cella.isValid());
    EXPECT_EQ(cella.data().toString(), "Giallo");
    EXPECT_EQ(cella.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
    EXPECT_EQ(Trova<QLineEdit>(*vista, "EditNomeColore")->text(), "Giallo");
    Fotografa(*f, "colori_elenco");

    // Changed to another colour.
    Premi(Trova<QPushButton>(*vista, "ButtonEdit"));
    ASSERT_TRUE(edit->isVisible());
    colore->setFocus();
    QTest::keyClick(colore, Qt::Key_Up);
    QTest::keyClick(colore, Qt::Key_Up);
    EXPECT_EQ(colore->currentText(), "Acqua");
    Premi(Trova<QPushButton>(*edit, "ButtonMemorizza"));
    EXPECT_EQ(Principale(riga), "16776960|Igiene orale");
    EXPECT_EQ(Cella(griglia, "Z", "Colore").data().toString(), "Acqua");

    // Deleted, after the question.
    test::ScegliRiga(griglia, Cella(griglia, "Z", "Colore").row());
    scatole.accodaRisposta(QMessageBox::Yes);
    Premi(Trova<QPushButton>(*vista, "ButtonElimina"));
    EXPECT_EQ(Principale("SELECT COUNT(*) FROM COLORI WHERE CODICE = 'Z'"), "0");
    EXPECT_FALSE(Cella(griglia, "Z", "Colore").isValid());
    EXPECT_EQ(scatole.testi(),
              (QStringList{"Inserisci codice", "Eliminare il record selezionato?"}));
}

} // namespace
