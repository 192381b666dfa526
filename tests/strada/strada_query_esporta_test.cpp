// The query tool's answer leaves the window: F8 on the card's patient list, the patients
// counted by town, the answer exported as fixed-length text and as CSV into a folder the user
// types, then the chart dialog: the town on the x axis, the count on the y axis, a pie shown.

#include "support/strada_demo.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using test::Digita;
using test::Fotografa;
using test::Premi;
using test::Trova;

using StradaQueryEsporta = test::StradaDemo;

int RigaDefinizione(QAbstractItemModel* m, const QString& nome)
{
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == nome)
            return r;
    return -1;
}

QStringList Righe(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString t = QString::fromLatin1(f.readAll());
    t.chop(2);
    return t.split("\r\n");
}

TEST_F(StradaQueryEsporta, IPazientiPerCittaEsportatiEInGrafico)
{
    QTemporaryDir cartella;
    const QString programma = cartella.filePath("calc");
    QFile(programma).open(QIODevice::WriteOnly);

    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    auto* pazienti = Trova<QTableView>(*scheda, "Principale_Clienti_Grid");
    pazienti->setFocus();

    QStringList visto;
    scatole.accodaPasso("query::TIBLQueryForm", [&](QWidget& q) {
        q.resize(1366, 768);
        test::Attiva(q);
        auto* definizione = Trova<QTableView>(q, "DBGrid1");
        QAbstractItemModel* m = definizione->model();
        // The count of the codes, every other field left out, then the town picked with F3.
        definizione->setFocus();
        definizione->setCurrentIndex(m->index(RigaDefinizione(m, "CODICE"), 2));
        scatole.accodaPasso("query::TQRaggruppamentiForm", [&](QWidget& g) {
            Premi(Trova<QCheckBox>(g, "CheckBoxDeseleziona"));
            Premi(Trova<QPushButton>(g, "ButtonOk"));
        });
        Premi(Trova<QPushButton>(q, "ButtonCount"));
        definizione->setFocus();
        definizione->setCurrentIndex(m->index(RigaDefinizione(m, "CITTA"), 2));
        QTest::keyClick(definizione, Qt::Key_F3);
        Premi(Trova<QPushButton>(q, "ButtonEseguiInterrogazione"));
        auto* risposta = Trova<QTableView>(q, "DBGrid2");
        ASSERT_TRUE(risposta->isVisible()) << scatole.testi().join('|').toStdString();
        visto << QString::number(risposta->model()->columnCount());

        // Fixed-length text, the folder and the spreadsheet program typed in.
        scatole.accodaPasso("query::TQIBEspForm", [&](QWidget& d) {
            visto << d.windowTitle();
            Digita(*Trova<QLineEdit>(d, "EditNomeFile"), "citta.txt");
            Digita(*Trova<QLineEdit>(d, "EditDirectory"), cartella.path() + "/");
            Digita(*Trova<QLineEdit>(d, "EditEseguibileExcel"), programma);
            Premi(Trova<QCheckBox>(d, "CheckLunghezzaFissa"));
            visto << Trova<QLineEdit>(d, "EditSeparatore")->text();
            Fotografa(d, "query_esporta");
            Premi(Trova<QPushButton>(d, "ButtonEsportaSemplice"));
        });
        Premi(Trova<QPushButton>(q, "ButtonEsporta"));
        // The CSV under the name proposed, the separator as it comes.
        scatole.accodaPasso("query::TQIBEspForm", [&](QWidget& d) {
            visto << Trova<QLineEdit>(d, "EditNomeFile")->text();
            Digita(*Trova<QLineEdit>(d, "EditDirectory"), cartella.path() + "/");
            Premi(Trova<QPushButton>(d, "ButtonEsportaSemplice"));
        });
        Premi(Trova<QPushButton>(q, "ButtonEsporta"));

        // The chart: town and count, a pie.
        scatole.accodaPasso("query::TGraficoForm", [&](QWidget& g) {
            auto* x = Trova<QComboBox>(g, "EditDescrizione1");
            x->setFocus();
            QTest::keyClick(x, Qt::Key_Down);
            x->setCurrentIndex(x->findText("CITTA"));
            emit x->activated(x->currentIndex());
            auto* y = Trova<QComboBox>(g, "EditValore");
            y->setCurrentIndex(y->findText("TOT"));
            emit y->activated(y->currentIndex());
            // A click on the round of the radio button.
            auto* torta = Trova<QRadioButton>(g, "TipoUna4");
            QTest::mouseClick(torta, Qt::LeftButton, Qt::NoModifier,
                              QPoint(8, torta->height() / 2));
            ASSERT_TRUE(torta->isChecked());
            Digita(*Trova<QLineEdit>(g, "EditTitolo"), "Pazienti per comune");
            Premi(Trova<QPushButton>(g, "ButtonVisualizza"));
            QWidget* anteprima = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "AnteprimaGrafico" && w->isVisible())
                    anteprima = w;
            ASSERT_NE(anteprima, nullptr) << scatole.testi().join('|').toStdString();
            visto << anteprima->windowTitle();
            Fotografa(*anteprima, "query_grafico");
            anteprima->close();
            Premi(Trova<QPushButton>(g, "ButtonChiudi"));
        });
        Premi(Trova<QPushButton>(q, "ButtonGrafico"));
        Premi(Trova<QPushButton>(q, "ButtonRitornaQuery"));
        Premi(Trova<QPushButton>(q, "ButtonChiudi"));
    });
    QTest::keyClick(pazienti, Qt::Key_F8);
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }))
        << scatole.finestre().join(',').toStdString();
    EXPECT_EQ(visto,
              QStringList({"2", "Esporta - Ditta: DEMO", "|", "CLIENTI.CSV", "STAMPA GRAFICO"}))
        << scatole.testi().join('|').toStdString();
    EXPECT_EQ(scatole.testi().count("EXPORT SU FILE TERMINATO !!!"), 2)
        << scatole.testi().join('|').toStdString();

    // Both files hold the towns and their counts, one line per town after the titles.
    const QStringList fisso = Righe(cartella.filePath("citta.txt"));
    const QStringList csv = Righe(cartella.filePath("CLIENTI.CSV"));
    ASSERT_GE(fisso.size(), 2);
    ASSERT_EQ(fisso.size(), csv.size());
    EXPECT_TRUE(csv.first() == "TOT;CITTA" || csv.first() == "CITTA;TOT")
        << csv.first().toStdString();
    for (const QString& r : fisso)
        EXPECT_EQ(r.size(), fisso.first().size()) << r.toStdString();
}

} // namespace
