/*
 * Attaches to a list or grid a child object that filters its key presses and keeps its current
 * cell on a column in sight. The filter decides whether Tab walks the cells or leaves the grid,
 * lets Ctrl+Tab out, and swallows letters that no cell of a record list takes. The child is found
 * again by its object name, which prevents a second installation and lets UsoDellaVista read the
 * use back from a property. The free functions hold the tests and moves the filter is built on,
 * and keep no state of their own.
 */
#include "core/ui/tastiera_griglie.h"

#include "core/errori/guardia.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPointer>
#include <QTableView>

namespace core {

namespace {

const QString kNome = QStringLiteral("TastieraGriglia");
const char* const kUso = "uso";

// A column squeezed to zero width counts as out of sight, just as a hidden one does.
bool ColonnaInVista(const QTableView& griglia, int colonna)
{
    return !griglia.isColumnHidden(colonna) && griglia.columnWidth(colonna) > 0;
}

// The keys and the current cell of one grid.
class TTastieraGriglia : public TConGuardia<QObject>
{
public:
    // The grid is the parent: it deletes this object with itself, and the search among its direct
    // children finds it.
    TTastieraGriglia(QAbstractItemView* griglia, UsoVista uso)
        : TConGuardia<QObject>(griglia), griglia_(griglia), uso_(uso)
    {
        setObjectName(kNome);
        // Read back by name, not by class: this code lives in more than one library.
        setProperty(kUso, static_cast<int>(uso));
        griglia->installEventFilter(this);
        Aggancia();
        if (auto* t = qobject_cast<QTableView*>(griglia))
            Collega(t->horizontalHeader(), &QHeaderView::sectionResized, this,
                    [this] { CellaInVistaCorrente(); });
    }

protected:
    // True stops the event here, false lets it go on to the grid. The selection model is checked
    // again at each of these events because a window may have set a new model since the last one.
    bool FiltroEventi(QObject* o, QEvent* e) override
    {
        if (o != griglia_)
            return false;
        switch (e->type()) {
        case QEvent::Show:
        case QEvent::FocusIn:
            Aggancia();
            CellaInVistaCorrente();
            return false;
        case QEvent::KeyPress:
            Aggancia();
            return Tasto(*static_cast<QKeyEvent*>(e));
        default:
            return false;
        }
    }

private:
    bool Tasto(QKeyEvent& k)
    {
        bool avanti = true;
        if (CtrlTab(k, avanti)) {
            LasciaGriglia(*griglia_, avanti);
            k.accept();
            return true;
        }
        // Shift is masked out so that Shift+Tab and capital letters pass the tests below; keypad
        // keys count as plain ones. Ctrl, Alt or Meta leaves `m` non-zero, and such keys go on to
        // the grid.
        const Qt::KeyboardModifiers m = k.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        if ((k.key() == Qt::Key_Tab || k.key() == Qt::Key_Backtab) && m == Qt::NoModifier) {
            // False hands Tab to the grid itself, which walks its cells.
            if (GrigliaScrivibile(*griglia_))
                return false;
            LasciaGriglia(*griglia_,
                          k.key() == Qt::Key_Tab && !(k.modifiers() & Qt::ShiftModifier));
            // Taken even when LasciaGriglia finds no other control, so that Tab does not move the
            // current cell.
            k.accept();
            return true;
        }
        // In a list of records a letter the current cell does not take would only move the row
        // to the next one starting with it; in a list to pick from that is what it is for.
        const QString testo = k.text();
        // isPrint lets through keys whose text is a control character, such as Enter or Esc; the
        // space is printable and needs its own test to get through.
        if (uso_ == UsoVista::Record && m == Qt::NoModifier && !testo.isEmpty() &&
            testo.at(0).isPrint() && !testo.at(0).isSpace() && !CellaPrendeTesto()) {
            k.accept();
            return true;
        }
        return false;
    }

    // Stricter than GrigliaScrivibile: the current cell itself must be editable and typing must
    // open its editor. A cell that opens on a double click alone does not take the letter.
    bool CellaPrendeTesto() const
    {
        const QModelIndex c = griglia_->currentIndex();
        return griglia_->isEnabled() &&
               (griglia_->editTriggers() & QAbstractItemView::AnyKeyPressed) && c.isValid() &&
               (c.flags() & Qt::ItemIsEditable);
    }

    // The current cell follows the grid's selection model, which a new model replaces.
    void Aggancia()
    {
        // `selezione_` is a QPointer, so it turns null when the old selection model is destroyed,
        // and a new one at the same address is still seen as new. The comparison also avoids
        // connecting twice to the same model.
        QItemSelectionModel* s = griglia_->selectionModel();
        if (s == selezione_)
            return;
        selezione_ = s;
        if (s)
            Collega(s, &QItemSelectionModel::currentChanged, this,
                    [this] { CellaInVistaCorrente(); });
    }

    // Moving the cell emits currentChanged, which calls this method again; the second call stops
    // at the ColonnaInVista test because the new cell is in sight. With column 0 hidden and
    // columns 1 and 2 shown in that order, a current cell (3, 0) becomes (3, 1).
    void CellaInVistaCorrente()
    {
        auto* t = qobject_cast<QTableView*>(griglia_);
        if (!t || !t->selectionModel())
            return;
        const QModelIndex c = t->currentIndex();
        if (!c.isValid() || ColonnaInVista(*t, c.column()))
            return;
        const QModelIndex n = CellaInVista(*t, c.row(), c.column());
        if (!n.isValid() || n == c)
            return;
        // A single selection follows the cell; a wider one stays as the user made it.
        QItemSelectionModel::SelectionFlags come = QItemSelectionModel::NoUpdate;
        if (t->selectionMode() == QAbstractItemView::SingleSelection &&
            t->selectionModel()->isSelected(c)) {
            come = QItemSelectionModel::ClearAndSelect;
            if (t->selectionBehavior() == QAbstractItemView::SelectRows)
                come |= QItemSelectionModel::Rows;
        }
        t->selectionModel()->setCurrentIndex(n, come);
    }

    QAbstractItemView* griglia_;
    const UsoVista uso_;
    QPointer<QItemSelectionModel> selezione_;
};

} // namespace

void InstallaTastieraGriglia(QAbstractItemView* griglia, UsoVista uso)
{
    // Direct children only, so that the rule of a list nested deeper in the grid is not taken for
    // the grid's own.
    if (!griglia || griglia->findChild<QObject*>(kNome, Qt::FindDirectChildrenOnly))
        return;
    new TTastieraGriglia(griglia, uso);
}

std::optional<UsoVista> UsoDellaVista(const QAbstractItemView& griglia)
{
    const auto* regola = griglia.findChild<QObject*>(kNome, Qt::FindDirectChildrenOnly);
    if (!regola)
        return std::nullopt;
    return static_cast<UsoVista>(regola->property(kUso).toInt());
}

bool GrigliaScrivibile(const QAbstractItemView& griglia)
{
    const QAbstractItemModel* m = griglia.model();
    if (!m || !griglia.isEnabled() || griglia.editTriggers() == QAbstractItemView::NoEditTriggers)
        return false;
    const QModelIndex radice = griglia.rootIndex();
    if (m->rowCount(radice) == 0)
        return false;
    // One row answers for the grid: with row 5 current, an editable cell in row 2 does not count.
    // Views that are not tables have no column test, so their columns all count as in sight.
    const int riga = griglia.currentIndex().isValid() ? griglia.currentIndex().row() : 0;
    const auto* t = qobject_cast<const QTableView*>(&griglia);
    for (int c = 0; c < m->columnCount(radice); ++c)
        if ((!t || ColonnaInVista(*t, c)) &&
            (m->flags(m->index(riga, c, radice)) & Qt::ItemIsEditable))
            return true;
    return false;
}

bool LasciaGriglia(QAbstractItemView& griglia, bool avanti)
{
    QWidget* finestra = griglia.window();
    QWidget* w = &griglia;
    for (;;) {
        // The focus chain is a ring, so the walk ends when it comes back to the grid.
        w = avanti ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == &griglia)
            return false;
        // Passes over the grid's own children, such as headers and open editors, and widgets that
        // hand their focus to a proxy. isVisibleTo asks whether the widget would show with its
        // window, so the walk also works before the window is on screen.
        if (griglia.isAncestorOf(w) || w->window() != finestra || w->focusProxy() ||
            !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(finestra))
            continue;
        w->setFocus(avanti ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
}

// `avanti` is written only when the answer is true. Backwards may come as Key_Backtab or as
// Key_Tab with Shift; both clear it.
bool CtrlTab(const QKeyEvent& tasto, bool& avanti)
{
    const Qt::KeyboardModifiers m = tasto.modifiers() & ~Qt::KeypadModifier;
    if ((tasto.key() != Qt::Key_Tab && tasto.key() != Qt::Key_Backtab) ||
        !(m & Qt::ControlModifier) || (m & (Qt::AltModifier | Qt::MetaModifier)))
        return false;
    avanti = tasto.key() == Qt::Key_Tab && !(m & Qt::ShiftModifier);
    return true;
}

QModelIndex CellaInVista(const QTableView& griglia, int riga, int colonna)
{
    // A row out of range gives an invalid index, while a column out of range, such as -1, falls
    // through to the search below.
    const QAbstractItemModel* m = griglia.model();
    if (!m || riga < 0 || riga >= m->rowCount(griglia.rootIndex()))
        return {};
    if (colonna >= 0 && colonna < m->columnCount(griglia.rootIndex()) &&
        ColonnaInVista(griglia, colonna))
        return m->index(riga, colonna, griglia.rootIndex());
    const QHeaderView* h = griglia.horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        // Walks the columns as shown, not as the model numbers them: with the order 2, 0, 1 and
        // column 2 hidden, the answer is column 0.
        const int c = h->logicalIndex(v);
        if (ColonnaInVista(griglia, c))
            return m->index(riga, c, griglia.rootIndex());
    }
    return {};
}

} // namespace core
