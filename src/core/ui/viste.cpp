/*
 * Decides what a list selects, scrolls to and reads ahead when the user presses keys, clicks, or
 * brings it into focus or view. TVista calls these functions from its overrides: the selection
 * rule receives the toolkit's answer and may replace it, and the reading of more rows runs before
 * the toolkit moves the cell. They keep no state between calls; the search flag comes in as an
 * argument.
 */
#include "core/ui/viste.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTableView>

#include <algorithm>

namespace core::vista {

namespace {

// The wait cursor, for as long as it lives.
class CursoreDiAttesa
{
public:
    CursoreDiAttesa() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursoreDiAttesa() { QApplication::restoreOverrideCursor(); }
    // Each set must be matched by one restore, as Qt stacks override cursors; a copy would restore
    // twice.
    CursoreDiAttesa(const CursoreDiAttesa&) = delete;
    CursoreDiAttesa& operator=(const CursoreDiAttesa&) = delete;
};

// Widens a selection to the whole row or column. NoUpdate has no bits set, so combined with
// ClearAndSelect it leaves the single cell.
QItemSelectionModel::SelectionFlags Righe(const QAbstractItemView& v)
{
    switch (v.selectionBehavior()) {
    case QAbstractItemView::SelectRows:
        return QItemSelectionModel::Rows;
    case QAbstractItemView::SelectColumns:
        return QItemSelectionModel::Columns;
    default:
        return QItemSelectionModel::NoUpdate;
    }
}

bool SceltaMultipla(const QAbstractItemView& v)
{
    return v.selectionMode() == QAbstractItemView::MultiSelection ||
           v.selectionMode() == QAbstractItemView::ExtendedSelection ||
           v.selectionMode() == QAbstractItemView::ContiguousSelection;
}

// Reads more rows while `ancora` asks for them and the model gives some.
template <typename F> void LeggiMentre(QAbstractItemModel& m, const QModelIndex& radice, F ancora)
{
    while (m.canFetchMore(radice) && ancora()) {
        const int prima = m.rowCount(radice);
        m.fetchMore(radice);
        // A model may go on offering rows and yet add none; without this stop the loop would not
        // end.
        if (m.rowCount(radice) <= prima)
            return;
    }
}

} // namespace

QItemSelectionModel::SelectionFlags
ComandoSelezione(const QAbstractItemView& v, const QModelIndex& indice, const QEvent* evento,
                 bool cercando, QItemSelectionModel::SelectionFlags delToolkit)
{
    // Tested before the missing event, since a search can change the current entry with no event
    // passed.
    if (cercando && SceltaMultipla(v))
        return QItemSelectionModel::NoUpdate;
    if (!evento)
        return delToolkit;
    switch (evento->type()) {
    case QEvent::KeyPress:
        if (v.selectionMode() == QAbstractItemView::SingleSelection)
            return QItemSelectionModel::ClearAndSelect | Righe(v);
        return delToolkit;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (!indice.isValid())
            return QItemSelectionModel::NoUpdate;
        // The toolkit reads a press with Ctrl on the highlighted row as taking the highlight
        // off: the commands would then act on a row the user no longer sees chosen.
        if (v.selectionMode() == QAbstractItemView::SingleSelection)
            return QItemSelectionModel::ClearAndSelect | Righe(v);
        return delToolkit;
    case QEvent::MouseButtonRelease:
        return indice.isValid() ? delToolkit : QItemSelectionModel::NoUpdate;
    default:
        return delToolkit;
    }
}

void SelezionaCorrenteAlFuoco(QAbstractItemView& v)
{
    QItemSelectionModel* s = v.selectionModel();
    const QModelIndex c = v.currentIndex();
    if (!s || !c.isValid() || v.selectionMode() != QAbstractItemView::SingleSelection ||
        s->hasSelection())
        return;
    // select() leaves the current cell alone, so no currentChanged is emitted.
    s->select(c, QItemSelectionModel::ClearAndSelect | Righe(v));
}

void CorrenteInVista(QAbstractItemView& v)
{
    const QModelIndex c = v.currentIndex();
    // A hidden list is skipped here; TVista calls again when it is shown.
    if (c.isValid() && v.isVisible())
        v.scrollTo(c, QAbstractItemView::EnsureVisible);
}

void LeggiPerIlMovimento(QAbstractItemView& v, Movimento movimento,
                         Qt::KeyboardModifiers modificatori)
{
    QAbstractItemModel* m = v.model();
    const QModelIndex radice = v.rootIndex();
    if (!m || !m->canFetchMore(radice))
        return;
    const bool tabella = qobject_cast<QTableView*>(&v) != nullptr;
    // In a table, End without Ctrl stays on the row, so nothing needs reading.
    if (movimento == Movimento::Fine && (!tabella || (modificatori & Qt::ControlModifier))) {
        const CursoreDiAttesa attesa;
        LeggiMentre(*m, radice, [] { return true; });
        return;
    }
    if (movimento != Movimento::PaginaGiu)
        return;
    // A page of rows as high as the current one, past it.
    const QModelIndex c = v.currentIndex();
    // At least 1, to avoid dividing by zero when there is no current cell or its rectangle is
    // empty. With row 10 current, rows 20 pixels high and a viewport of 400, `ultima` is 10 + 20 +
    // 1 = 31, and reading goes on until the model has 32 rows or gives no more.
    const int altezza = std::max(1, c.isValid() ? v.visualRect(c).height() : 0);
    const int ultima = (c.isValid() ? c.row() : 0) + v.viewport()->height() / altezza + 1;
    LeggiMentre(*m, radice, [&] { return m->rowCount(radice) <= ultima; });
}

} // namespace core::vista
