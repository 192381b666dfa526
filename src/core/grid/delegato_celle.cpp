#include "core/grid/delegato_celle.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>

namespace core {

TDelegatoCelle::TDelegatoCelle(QObject* parent) : TDelegatoCampi(parent) {}

bool TDelegatoCelle::StileComune(const QStyle* stile)
{
    // A style sheet or a proxy may paint items its own way; the native styles of other
    // platforms do.
    if (stile->inherits("QStyleSheetStyle") || qobject_cast<const QProxyStyle*>(stile))
        return false;
    const QString nome = stile->name();
    return nome.compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0 ||
           nome.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
}

size_t TDelegatoCelle::HashChiave::operator()(const Chiave& k) const
{
    return qHashMulti(0, k.testo, k.larghezza, k.allineamento);
}

const QTextLayout& TDelegatoCelle::Disposto(const QString& testo, const QFont& font,
                                            const QTextOption& opzioni, int larghezza) const
{
    if (font != fontDisposti_) {
        disposti_.clear();
        fontDisposti_ = font;
    }
    Chiave chiave{testo, larghezza, static_cast<int>(opzioni.alignment())};
    if (const auto it = disposti_.find(chiave); it != disposti_.end())
        return *it->second;
    if (disposti_.size() >= kDisposti)
        disposti_.clear();
    auto disposto = std::make_unique<QTextLayout>(testo, font);
    disposto->setTextOption(opzioni);
    // The glyphs shaped to lay the line out are the ones drawn (by default the layout forgets
    // them and shapes the text again to draw it).
    disposto->setCacheEnabled(true);
    disposto->beginLayout();
    QTextLine riga = disposto->createLine();
    riga.setLineWidth(larghezza);
    riga.setPosition(QPointF(0, 0));
    disposto->endLayout();
    return *disposti_.emplace(std::move(chiave), std::move(disposto)).first->second;
}

void TDelegatoCelle::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    const QStyle* stile = widget ? widget->style() : QApplication::style();
    constexpr auto kAltro = QStyleOptionViewItem::HasCheckIndicator |
                            QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::WrapText;
    constexpr auto kStatiPropri =
        QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Editing;
    if (!StileComune(stile) || (opt.features & kAltro) || (opt.state & kStatiPropri) ||
        opt.textElideMode != Qt::ElideNone || opt.direction != Qt::LeftToRight ||
        opt.text.contains(QChar::LineSeparator)) {
        stile->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }

    painter->save();
    // The cell clips its text, within whatever clip the view set.
    painter->setClipRegion(painter->hasClipping() ? painter->clipRegion() & opt.rect
                                                  : QRegion(opt.rect));
    stile->proxy()->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    if (!opt.text.isEmpty()) {
        QPalette::ColorGroup gruppo =
            opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (gruppo == QPalette::Normal && !(opt.state & QStyle::State_Active))
            gruppo = QPalette::Inactive;
        painter->setPen(opt.palette.color(gruppo, QPalette::Text));

        // One line, its margins those of the focus frame, placed by the cell's alignment.
        const int margine =
            stile->proxy()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect spazio = opt.rect.adjusted(margine, 0, -margine, 0);
        QTextOption opzioni;
        opzioni.setWrapMode(QTextOption::ManualWrap);
        opzioni.setTextDirection(opt.direction);
        opzioni.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
        const QTextLayout& testo = Disposto(opt.text, opt.font, opzioni, spazio.width());
        const QRect posto = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                                testo.boundingRect().size().toSize(), spazio);
        // A line wholly above the cell (a cell lower than its font) is not drawn.
        if (testo.lineAt(0).height() + posto.top() > spazio.top())
            testo.draw(painter, QPointF(spazio.x(), posto.top()));
    }
    painter->restore();
}

} // namespace core
