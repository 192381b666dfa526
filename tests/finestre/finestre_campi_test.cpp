// Every line field and memo of every window keeps the fields' rules, however its window made
// it: it is core/ui's, a key pressed with Alt, Ctrl or the system key types nothing into it (the
// user who pressed a command's access key finds no letter in the field, saved), and a read-only
// field or memo is no Tab stop (keys typed after Tab would be lost in it). The editor a list of
// the window opens in a cell the user may type into keeps the same rules.

#include "platform/ui/scripted_prompts.h"
#include "support/finestre_ostili.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace test;

namespace {

// The fields Qt makes inside its own widgets: an editable combo box's line, a spin box's or a
// date box's line, the editor a list opens in a cell. No window makes them.
bool DiQt(const QWidget* campo, const QWidget& finestra)
{
    for (const QWidget* w = campo->parentWidget(); w && w != &finestra; w = w->parentWidget())
        if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
            qobject_cast<const QAbstractItemView*>(w))
            return true;
    return false;
}

QString Testo(const QWidget* campo)
{
    if (auto* e = qobject_cast<const QLineEdit*>(campo))
        return e->text();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(campo))
        return m->toPlainText();
    return static_cast<const QTextEdit*>(campo)->toPlainText();
}

bool SolaLettura(const QWidget* campo)
{
    if (auto* e = qobject_cast<const QLineEdit*>(campo))
        return e->isReadOnly();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(campo))
        return m->isReadOnly();
    return static_cast<const QTextEdit*>(campo)->isReadOnly();
}

bool CampoDiTesto(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

// The rules `campo`, named `nome`, breaks, added to `fuori`.
void Regole(QWidget* campo, const QString& nome, QStringList& fuori)
{
    // core/ui's field keeps the rules in every state, disabled or hidden. By name: the
    // windows of the loaded library have the library's own copy of the classes.
    if (!campo->inherits("core::TCampoTesto") && !campo->inherits("core::TMemoTesto"))
        fuori << nome + QStringLiteral(": non è un campo di core/ui");
    if (SolaLettura(campo)) {
        if (campo->focusPolicy() & Qt::TabFocus)
            fuori << nome + QStringLiteral(": in sola lettura, si ferma al Tab");
        return;
    }
    // A disabled field takes no key to be tried with; being core/ui's, it refuses them once
    // enabled.
    if (!campo->isEnabled())
        return;
    const QString prima = Testo(campo);
    for (const Qt::KeyboardModifier comando :
         {Qt::AltModifier, Qt::ControlModifier, Qt::MetaModifier}) {
        QKeyEvent giu(QEvent::KeyPress, Qt::Key_K, comando, QStringLiteral("k"));
        QApplication::sendEvent(campo, &giu);
        QKeyEvent su(QEvent::KeyRelease, Qt::Key_K, comando, QStringLiteral("k"));
        QApplication::sendEvent(campo, &su);
    }
    if (Testo(campo) != prima)
        fuori << nome + QStringLiteral(": Alt, Ctrl o il tasto di sistema e K scrivono \"") +
                     Testo(campo) + QStringLiteral("\"");
}

// A list as a failure names it: its own name, else the named widget it sits in.
QString NomeDellaLista(const QAbstractItemView* lista)
{
    if (!lista->objectName().isEmpty())
        return lista->objectName();
    for (const QWidget* w = lista->parentWidget(); w; w = w->parentWidget())
        if (!w->objectName().isEmpty())
            return QStringLiteral("lista senza nome in ") + w->objectName();
    return QStringLiteral("lista senza nome");
}

// A column as a failure names it: its number and the field its header shows.
QString NomeDellaColonna(const QAbstractItemModel* m, int colonna)
{
    const QString intestazione = m->headerData(colonna, Qt::Horizontal).toString();
    return intestazione.isEmpty()
               ? QStringLiteral("colonna %1").arg(colonna)
               : QStringLiteral("colonna %1 \"%2\"").arg(colonna).arg(intestazione);
}

// The window's fields that break a rule, each with the rule.
QStringList CampiFuoriRegola(QWidget& finestra)
{
    QStringList fuori;
    for (QWidget* campo : finestra.findChildren<QWidget*>()) {
        if (!CampoDiTesto(campo) || DiQt(campo, finestra))
            continue;
        Regole(campo,
               QStringLiteral("%1 (%2)").arg(campo->objectName(),
                                             QLatin1String(campo->metaObject()->className())),
               fuori);
    }
    // The editor each list opens in a cell the user may type into, one per column: made by the
    // list's delegate as the list makes it, given the cell's value, and never handed back. The
    // lists of every page count, those not yet shown included.
    for (QAbstractItemView* lista : finestra.findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* m = lista->model();
        if (!m || DiQt(lista, finestra) ||
            lista->editTriggers() == QAbstractItemView::NoEditTriggers)
            continue;
        const auto giudica = [&](QAbstractItemDelegate* d, const QModelIndex& cella,
                                 const QString& colonna) {
            const std::unique_ptr<QWidget> editore(
                d->createEditor(lista->viewport(), QStyleOptionViewItem(), cella));
            if (!editore || !CampoDiTesto(editore.get()))
                return;
            d->setEditorData(editore.get(), cella);
            Regole(editore.get(),
                   QStringLiteral("%1, %2, editore della cella (%3)")
                       .arg(NomeDellaLista(lista), colonna,
                            QLatin1String(editore->metaObject()->className())),
                   fuori);
        };
        for (int c = 0; c < m->columnCount(); ++c) {
            for (int r = 0; r < m->rowCount(); ++r) {
                const QModelIndex cella = m->index(r, c);
                if (!(m->flags(cella) & Qt::ItemIsEditable))
                    continue;
                giudica(lista->itemDelegateForIndex(cella), cella, NomeDellaColonna(m, c));
                break;
            }
        }
        // A list closed or still empty (a page's list before its rows are read) has no cell to
        // ask: its delegate meets a text cell as the first row will bring it. The items of Qt's
        // own lists and trees are not typed into unless the window makes them so: while they
        // hold none, there is nothing to type into.
        if (m->rowCount() == 0 && !qobject_cast<const QListWidget*>(lista) &&
            !qobject_cast<const QTreeWidget*>(lista)) {
            QStandardItemModel prova(1, 1);
            prova.setData(prova.index(0, 0), QStringLiteral("testo"));
            giudica(lista->itemDelegate(), prova.index(0, 0), QStringLiteral("senza righe"));
        }
    }
    fuori.sort();
    return fuori;
}

class CampiDelleFinestre : public ::testing::TestWithParam<FinestraDaProvare>
{
};

TEST_P(CampiDelleFinestre, NoFieldTakesTextFromACommandKeyNorStopsTabWhenReadOnly)
{
    const FinestraDaProvare& f = GetParam();
    ui::ScopedPrompts prompts;
    AmbienteOstile ambiente;
    PilotaDialoghi pilota;
    ambiente.pilota = &pilota;

    bool vista = false;
    f.apri(ambiente, [&](QWidget& w) {
        vista = true;
        QApplication::processEvents();
        EXPECT_EQ(CampiFuoriRegola(w), QStringList{});
    });
    EXPECT_TRUE(vista);
}

INSTANTIATE_TEST_SUITE_P(Finestre, CampiDelleFinestre, ::testing::ValuesIn(FinestreDiOgniStanza()),
                         [](const auto& i) { return std::string(i.param.nome); });

} // namespace
