#pragma once

// How the grid paints its cells: as the style paints a view item, with the text laid out once.
// The style lays a cell's text out five times over (three sizes, a cut and the drawing), which
// makes a screen of a long list cost as much as thousands of rows read. A plain cell (text and
// background, neither selected nor current nor edited) is painted here with one layout and
// the very rect, clip, colours and place the style would give it; any other cell, and every
// cell of a style that paints view items its own way, is left to the style.

#include "core/ui/campo_testo.h"

#include <QFont>
#include <QTextLayout>

#include <memory>
#include <unordered_map>

namespace core {

class TDelegatoCelle : public TDelegatoCampi
{
public:
    explicit TDelegatoCelle(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    // The line laid out for `testo` in a space `larghezza` wide: the one kept, or a new one.
    const QTextLayout& Disposto(const QString& testo, const QFont& font,
                                const QTextOption& opzioni, int larghezza) const;

    // The lines laid out for the cells painted lately, with their glyphs, by text, width and
    // alignment, in the font of fontDisposti_: a screen painted again, and a value its column
    // repeats row after row, are drawn without shaping their text anew. All are forgotten when
    // the font changes or when kDisposti are kept.
    struct Chiave
    {
        QString testo;
        int larghezza;
        int allineamento;
        bool operator==(const Chiave&) const = default;
    };
    struct HashChiave
    {
        size_t operator()(const Chiave& k) const;
    };
    static constexpr size_t kDisposti = 1024;
    mutable std::unordered_map<Chiave, std::unique_ptr<QTextLayout>, HashChiave> disposti_;
    mutable QFont fontDisposti_;

    // Whether `stile` paints a view item as the common style does (the plain Fusion and Windows
    // styles).
    static bool StileComune(const QStyle* stile);
};

} // namespace core
