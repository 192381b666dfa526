#include "support/strada.h"

#include "support/pilota_dialoghi.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTabBar>
#include <QTableView>
#include <QTest>

namespace test {

namespace {

// The names of the widgets under `radice`, for a reader looking for the one that was missing.
QString NomiPresenti(QWidget& radice)
{
    QStringList nomi;
    for (QWidget* w : radice.findChildren<QWidget*>())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            nomi << w->objectName();
    nomi.removeDuplicates();
    return nomi.join(QLatin1Char(' '));
}

} // namespace

QWidget* TrovaWidget(QWidget& radice, const QString& percorso)
{
    QWidget* w = &radice;
    for (const QString& nome : percorso.split(QLatin1Char('/'))) {
        QWidget* dentro = w->findChild<QWidget*>(nome);
        if (!dentro) {
            ADD_FAILURE() << "no widget " << nome.toStdString() << " (of "
                          << percorso.toStdString() << ") in " << w->objectName().toStdString()
                          << "; there are: " << NomiPresenti(*w).toStdString();
            return nullptr;
        }
        w = dentro;
    }
    return w;
}

QWidget* FinestraNuova(const QWidgetList& prima, const QString& nome)
{
    QWidget* nuova = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!prima.contains(w) && w->isVisible() &&
            (w->objectName() == nome ||
             QString::fromLatin1(w->metaObject()->className()).endsWith(QLatin1Char('T') + nome)))
            nuova = w;
    if (!nuova)
        ADD_FAILURE() << "the window " << nome.toStdString() << " did not open";
    return nuova;
}

void Attiva(QWidget& finestra)
{
    finestra.activateWindow();
    finestra.raise();
    if (!QTest::qWaitForWindowActive(&finestra, 5000))
        ADD_FAILURE() << finestra.objectName().toStdString() << " never became active";
}

void Digita(QWidget& campo, const QString& testo, bool esci)
{
    EXPECT_TRUE(campo.isVisible() && campo.isEnabled())
        << campo.objectName().toStdString() << " cannot be typed into";
    // What the window does after the last key (a field left, a page shown) settles first; a
    // click into a window that is not the active one makes it active, as on a desktop.
    Pausa(30);
    if (!campo.window()->isActiveWindow())
        Attiva(*campo.window());
    QTest::mouseClick(&campo, Qt::LeftButton, Qt::NoModifier, QPoint(4, campo.height() / 2));
    Pausa(30);
    EXPECT_TRUE(campo.hasFocus()) << campo.objectName().toStdString()
                                  << " took no focus; it is on "
                                  << (QApplication::focusWidget()
                                          ? QApplication::focusWidget()->objectName().toStdString()
                                          : std::string("nothing"));
    if (auto* e = qobject_cast<QLineEdit*>(&campo))
        e->selectAll();
    QTest::keyClicks(&campo, testo);
    if (esci)
        QTest::keyClick(&campo, Qt::Key_Tab);
}

void Premi(QAbstractButton* pulsante)
{
    ASSERT_NE(pulsante, nullptr);
    ASSERT_TRUE(pulsante->isVisible() && pulsante->isEnabled())
        << pulsante->objectName().toStdString() << " cannot be pressed";
    QTest::mouseClick(pulsante, Qt::LeftButton, Qt::NoModifier, pulsante->rect().center());
}

void PremiDaTastiera(QAbstractButton* pulsante)
{
    ASSERT_NE(pulsante, nullptr);
    ASSERT_TRUE(pulsante->isVisible() && pulsante->isEnabled())
        << pulsante->objectName().toStdString() << " cannot be pressed";
    const std::string nome = pulsante->objectName().toStdString();
    QWidget* finestra = pulsante->window();
    if (!finestra->isActiveWindow())
        Attiva(*finestra);
    // What the window does after the last key, or on showing, settles first: keys sent before
    // it has may find no shortcut ready.
    Pausa(30);
    // Pressed is what counts: the command it starts may open a window and close this one.
    bool premuto = false;
    QObject guardia;
    QObject::connect(pulsante, &QAbstractButton::clicked, &guardia, [&] { premuto = true; });
    const QKeySequence lettera = QKeySequence::mnemonic(pulsante->text());
    if (!lettera.isEmpty()) {
        QWidget* fuoco = QApplication::focusWidget();
        QTest::keySequence(fuoco && fuoco->window() == finestra ? fuoco : finestra, lettera);
    } else {
        for (int i = 0; i < 300 && QApplication::focusWidget() != pulsante; ++i) {
            QWidget* fuoco = QApplication::focusWidget();
            // Tab walks a list's cells round and round: the user leaves it with Ctrl+Tab.
            const auto* lista = qobject_cast<const QAbstractItemView*>(fuoco);
            QTest::keyClick(fuoco && fuoco->window() == finestra ? fuoco : finestra, Qt::Key_Tab,
                            lista && lista->tabKeyNavigation() ? Qt::ControlModifier
                                                               : Qt::NoModifier);
        }
        ASSERT_EQ(QApplication::focusWidget(), pulsante) << nome << " is never reached with Tab";
        QTest::keyClick(pulsante, Qt::Key_Space);
    }
    // Alt and a letter press the button as a short animation: its click comes a moment later.
    EXPECT_TRUE(PilotaDialoghi::Attendi([&] { return premuto; }))
        << nome << " was not pressed by " << lettera.toString().toStdString();
}

void ScegliScheda(QTabBar* schede, int indice)
{
    ASSERT_NE(schede, nullptr);
    ASSERT_TRUE(schede->isEnabled() && schede->isTabEnabled(indice))
        << schede->objectName().toStdString() << " " << indice;
    QTest::mouseClick(schede, Qt::LeftButton, Qt::NoModifier, schede->tabRect(indice).center());
}

QString TestoRiga(QTableView* griglia, int riga)
{
    QStringList celle;
    const QAbstractItemModel* m = griglia->model();
    for (int c = 0; m && c < m->columnCount(); ++c)
        if (!griglia->isColumnHidden(c))
            celle << m->index(riga, c).data(Qt::DisplayRole).toString();
    return celle.join(QLatin1Char('|'));
}

QStringList Righe(QTableView* griglia)
{
    QStringList righe;
    if (!griglia || !griglia->model())
        return righe;
    for (int r = 0; r < griglia->model()->rowCount(); ++r)
        righe << TestoRiga(griglia, r);
    return righe;
}

int RigaCon(QTableView* griglia, const QStringList& testi)
{
    const QStringList righe = Righe(griglia);
    for (int r = 0; r < righe.size(); ++r) {
        bool tutti = true;
        for (const QString& t : testi)
            tutti = tutti && righe[r].contains(t);
        if (tutti)
            return r;
    }
    return -1;
}

void ScegliRiga(QTableView* griglia, int riga)
{
    ASSERT_NE(griglia, nullptr);
    ASSERT_GE(riga, 0);
    int colonna = 0;
    while (colonna < griglia->model()->columnCount() && griglia->isColumnHidden(colonna))
        ++colonna;
    const QModelIndex i = griglia->model()->index(riga, colonna);
    griglia->scrollTo(i);
    const QRect cella = griglia->visualRect(i);
    QTest::mouseClick(griglia->viewport(), Qt::LeftButton, Qt::NoModifier, cella.center());
}

void Pausa(int ms)
{
    // The thread sleeps between events: a pause takes no processor from the cases beside it.
    PilotaDialoghi::Attendi([] { return false; }, ms);
}

QString Fotografa(QWidget& finestra, const QString& nome)
{
    Pausa(50);
    const QString cartella = QStringLiteral(VELMO_TEST_USCITA "/strada");
    QDir().mkpath(cartella);
    const QString file = cartella + QLatin1Char('/') + nome + QStringLiteral(".png");
    // The whole screen, the window where it stands on it; a platform that cannot take the
    // screen gives the window itself, cut to the screen's size.
    QScreen* schermo = finestra.screen();
    QPixmap foto = schermo ? schermo->grabWindow(0) : QPixmap();
    if (foto.isNull()) {
        const QSize area = schermo ? schermo->size() : QSize(1366, 768);
        foto = finestra.grab().copy(QRect(QPoint(0, 0), area));
    }
    EXPECT_TRUE(foto.save(file)) << file.toStdString();
    return file;
}

} // namespace test
