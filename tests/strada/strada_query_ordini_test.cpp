// The query tool's order and totals on the demo archives. F8 on the card's patients: three
// fields picked, the answer ordered by name from the last, the query and its look kept in the
// history; F8 again brings the order back. F8 on a second grid, ROSSI MARIO's quotes in the
// documents window: four fields picked, ordered by the total from the highest with the total
// summed, drawn as bars; a query on the quotes' whole table is not kept, as the history holds
// names of at most 27 characters, and the user is told; its look is kept, and F8 again runs the
// starting query, whose answer takes none of that look's order.

#include "support/strada_demo.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using test::Digita;
using test::Fotografa;
using test::Premi;
using test::Trova;

using StradaQueryOrdini = test::StradaDemo;

// The column of the answer captioned `nome` (case ignored); -1 when none is.
int Colonna(const QAbstractItemModel* m, const QString& nome)
{
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString().compare(nome, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// The values of the answer's column `nome` as shown, in their order.
QStringList Valori(QTableView* risposta, const QString& nome)
{
    const QAbstractItemModel* m = risposta->model();
    const int c = Colonna(m, nome);
    QStringList t;
    for (int r = 0; c >= 0 && r < m->rowCount(); ++r)
        t << m->index(r, c).data().toString();
    return t;
}

// The fields of the query's definition picked with F3, all others left out.
void ScegliCampi(QWidget& q, const QStringList& campi)
{
    auto* definizione = Trova<QTableView>(q, "DBGrid1");
    QAbstractItemModel* m = definizione->model();
    Premi(Trova<QPushButton>(q, "ButtonDeselezionaTutto"));
    definizione->setFocus();
    for (const QString& campo : campi) {
        int riga = -1;
        for (int r = 0; r < m->rowCount() && riga < 0; ++r)
            if (m->index(r, 0).data().toString() == campo)
                riga = r;
        ASSERT_GE(riga, 0) << campo.toStdString();
        definizione->setCurrentIndex(m->index(riga, 0));
        QTest::keyClick(definizione, Qt::Key_F3);
    }
}

// The answer run; its grid.
QTableView* Esegui(QWidget& q)
{
    q.resize(1366, 768);
    test::Attiva(q);
    Premi(Trova<QPushButton>(q, "ButtonEseguiInterrogazione"));
    auto* risposta = Trova<QTableView>(q, "DBGrid2");
    EXPECT_TRUE(risposta->isVisible());
    return risposta;
}

// A double click on the item of `lista` naming `nome`, as the user moves it to the other list.
void Sposta(QListWidget* lista, const QString& nome)
{
    QListWidgetItem* voce = nullptr;
    for (int i = 0; i < lista->count() && !voce; ++i)
        if (lista->item(i)->text().startsWith(nome, Qt::CaseInsensitive))
            voce = lista->item(i);
    ASSERT_NE(voce, nullptr) << nome.toStdString();
    const QPoint punto = lista->visualItemRect(voce).center();
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, punto);
    QTest::mouseDClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, punto);
}

QStringList Voci(QListWidget* lista)
{
    QStringList v;
    for (int i = 0; i < lista->count(); ++i)
        v << lista->item(i)->text();
    return v;
}

TEST_F(StradaQueryOrdini, OrdineETotaliConservatiRipresiEDisegnatiDaUnaSecondaGriglia)
{
    test::PilotaDialoghi scatole;
    QWidget* scheda = ApriDalHost("ShowGestPresFormX", "GestPresForm");
    ASSERT_NE(scheda, nullptr);
    test::SuRossi(*scheda);
    ASSERT_FALSE(HasFailure());
    auto* pazienti = Trova<QTableView>(*scheda, "Principale_Clienti_Grid");

    // The patients by name from the last; the look and the query kept.
    QStringList nomi, ripresi, chiave;
    scatole.accodaPasso("query::TIBLQueryForm", [&](QWidget& q) {
        q.resize(1366, 768);
        test::Attiva(q);
        ScegliCampi(q, {"CODICE", "RAGSOC", "CITTA"});
        QTableView* risposta = Esegui(q);
        scatole.accodaPasso("TOrdETotForm", [&](QWidget& d) {
            test::Attiva(d);
            Premi(Trova<QRadioButton>(d, "RadioDecrescente"));
            Sposta(Trova<QListWidget>(d, "ListDisponibili"), "RAGSOC");
            Premi(Trova<QPushButton>(d, "ButtonAggiorna"));
        });
        Premi(Trova<QPushButton>(q, "ButtonOrdina"));
        nomi = Valori(risposta, "RAGSOC");
        scatole.accodaRisposta(QMessageBox::Ok); // the look kept
        Premi(Trova<QPushButton>(q, "ButtonRitornaQuery"));
        scatole.accodaRisposta(QMessageBox::Ok); // the query kept
        Premi(Trova<QPushButton>(q, "ButtonChiudi"));
    });
    pazienti->setFocus();
    QTest::keyClick(pazienti, Qt::Key_F8);
    ASSERT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }))
        << scatole.finestre().join(',').toStdString();
    scatole.accodaPasso("query::TIBLQueryForm", [&](QWidget& q) {
        QTableView* risposta = Esegui(q);
        ripresi = Valori(risposta, "RAGSOC");
        scatole.accodaPasso("TOrdETotForm", [&](QWidget& d) {
            chiave = Voci(Trova<QListWidget>(d, "ListChiave"));
            Premi(Trova<QPushButton>(d, "ButtonChiudi"));
        });
        Premi(Trova<QPushButton>(q, "ButtonOrdina"));
        Fotografa(q, "query_ordini_ripresa");
        Premi(Trova<QPushButton>(q, "ButtonRitornaQuery"));
        Premi(Trova<QPushButton>(q, "ButtonChiudi"));
    });
    pazienti->setFocus();
    QTest::keyClick(pazienti, Qt::Key_F8);
    ASSERT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }))
        << scatole.finestre().join(',').toStdString();
    ASSERT_GE(nomi.size(), 3) << scatole.testi().join('|').toStdString();
    QStringList attesi = nomi;
    std::sort(attesi.begin(), attesi.end(), std::greater<>());
    EXPECT_EQ(nomi, attesi);
    EXPECT_EQ(ripresi, nomi) << scatole.testi().join('|').toStdString();
    EXPECT_EQ(chiave, QStringList{"RAGSOC (decrescente)"});
    EXPECT_GE(
        Principale("SELECT COUNT(*) FROM STOASP WHERE NOMECAMPO = 'RAGSOC' AND RAGGRUPPA <> 0 "
                   "AND CODICE1 <> 0")
            .toInt(),
        1);

    // The quotes by total from the highest, the total summed, drawn as bars.
    QList<qint64> totali;
    QStringList sommati, visto, chiaveSenzaStorico{"?"};
    bool aperta = false;
    scatole.accodaPasso("FattureForm", [&](QWidget& f) {
        f.resize(1366, 768);
        test::Attiva(f);
        auto* documenti = Trova<QTableView>(f, "GridFatture");
        scatole.accodaPasso("query::TIBLQueryForm", [&](QWidget& q) {
            q.resize(1366, 768);
            test::Attiva(q);
            ScegliCampi(q, {"NFATTURA", "DATAFATTURA", "CODICECLIENTE", "TOTALEFATTURA"});
            QTableView* risposta = Esegui(q);
            scatole.accodaPasso("TOrdETotForm", [&](QWidget& d) {
                test::Attiva(d);
                Premi(Trova<QRadioButton>(d, "RadioDecrescente"));
                Sposta(Trova<QListWidget>(d, "ListDisponibili"), "TOTALEFATTURA");
                Sposta(Trova<QListWidget>(d, "ListNumerici"), "TOTALEFATTURA");
                sommati = Voci(Trova<QListWidget>(d, "ListTotali"));
                Fotografa(d, "query_ordini_ordina");
                Premi(Trova<QPushButton>(d, "ButtonAggiorna"));
            });
            Premi(Trova<QPushButton>(q, "ButtonOrdina"));
            for (const QString& t : Valori(risposta, "TOTALEFATTURA"))
                totali << test::Centesimi(t);
            Fotografa(q, "query_ordini_risposta");
            scatole.accodaPasso("query::TGraficoForm", [&](QWidget& g) {
                auto* x = Trova<QComboBox>(g, "EditDescrizione1");
                x->setCurrentIndex(x->findText("NFATTURA"));
                emit x->activated(x->currentIndex());
                auto* y = Trova<QComboBox>(g, "EditValore");
                y->setCurrentIndex(y->findText("TOTALEFATTURA"));
                emit y->activated(y->currentIndex());
                auto* barre = Trova<QRadioButton>(g, "TipoUna3");
                QTest::mouseClick(barre, Qt::LeftButton, Qt::NoModifier,
                                  QPoint(8, barre->height() / 2));
                EXPECT_TRUE(barre->isChecked());
                Digita(*Trova<QLineEdit>(g, "EditTitolo"), "Preventivi di Rossi");
                Premi(Trova<QPushButton>(g, "ButtonVisualizza"));
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == "AnteprimaGrafico" && w->isVisible()) {
                        visto << w->windowTitle();
                        Fotografa(*w, "query_ordini_grafico");
                        w->close();
                    }
                Premi(Trova<QPushButton>(g, "ButtonChiudi"));
            });
            Premi(Trova<QPushButton>(q, "ButtonGrafico"));
            scatole.accodaRisposta(QMessageBox::Ok); // the look kept
            Premi(Trova<QPushButton>(q, "ButtonRitornaQuery"));
            scatole.accodaRisposta(QMessageBox::Ok); // the query: refused, and said why
            Premi(Trova<QPushButton>(q, "ButtonChiudi"));
            // The window stays for the user to decide; closed without keeping the query.
            aperta = q.isVisible();
            scatole.accodaRisposta(QMessageBox::Cancel);
            if (q.isVisible())
                Premi(Trova<QPushButton>(q, "ButtonChiudi"));
        });
        documenti->setFocus();
        QTest::keyClick(documenti, Qt::Key_F8);
        EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }))
            << scatole.finestre().join(',').toStdString();
        // F8 again: the starting query's answer is not the one the kept look was made for, so
        // it takes none of that look's order.
        scatole.accodaPasso("query::TIBLQueryForm", [&](QWidget& q) {
            Esegui(q);
            scatole.accodaPasso("TOrdETotForm", [&](QWidget& d) {
                chiaveSenzaStorico = Voci(Trova<QListWidget>(d, "ListChiave"));
                Premi(Trova<QPushButton>(d, "ButtonChiudi"));
            });
            Premi(Trova<QPushButton>(q, "ButtonOrdina"));
            Premi(Trova<QPushButton>(q, "ButtonRitornaQuery"));
            Premi(Trova<QPushButton>(q, "ButtonChiudi"));
        });
        documenti->setFocus();
        QTest::keyClick(documenti, Qt::Key_F8);
        EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }))
            << scatole.finestre().join(',').toStdString();
        Premi(Trova<QPushButton>(f, "FrameFattureEdit1_1/ButtonChiudi"));
    });
    Premi(Trova<QPushButton>(*scheda, "Principale_ButtonPreventivi"));
    EXPECT_TRUE(test::PilotaDialoghi::Attendi([&] { return scatole.passiRimasti() == 0; }))
        << scatole.finestre().join(',').toStdString();

    ASSERT_GE(totali.size(), 2) << scatole.testi().join('|').toStdString();
    QList<qint64> atteso = totali;
    std::sort(atteso.begin(), atteso.end(), std::greater<>());
    EXPECT_EQ(totali, atteso);
    ASSERT_EQ(sommati.size(), 1);
    EXPECT_TRUE(sommati[0].startsWith("TOTALEFATTURA")) << sommati[0].toStdString();
    EXPECT_EQ(visto, QStringList{"STAMPA GRAFICO"});
    EXPECT_TRUE(aperta);
    EXPECT_EQ(chiaveSenzaStorico, QStringList{});
    EXPECT_TRUE(scatole.testi().join('|').contains("supera i 27 caratteri"))
        << scatole.testi().join('|').toStdString();
    Premi(Trova<QPushButton>(*scheda, "Principale_ButtonChiudi"));
}

} // namespace
