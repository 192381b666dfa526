/*
 * Holds a plain-text memo to a maximum length by trimming it after each change. Width and limit
 * are kept as dynamic properties of the memo, so the handler connected by LimitaMemo reads the
 * current limit each time and LimiteMemo can move it without connecting again.
 */
#include "core/ui/memo_limitato.h"

#include "core/errori/guardia.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariant>

#include <algorithm>

namespace core {

namespace {

constexpr const char* kLarghezza = "LarghezzaMemo";
constexpr const char* kLimite = "LimiteMemo";

} // namespace

int LarghezzaMemo(const QPlainTextEdit& memo)
{
    return memo.property(kLarghezza).toInt();
}

void LimiteMemo(QPlainTextEdit& memo, int limite)
{
    memo.setProperty(kLimite, std::max(0, limite));
}

void LimitaMemo(QPlainTextEdit& memo, int massimo)
{
    if (massimo <= 0)
        return;
    memo.setProperty(kLarghezza, massimo);
    memo.setProperty(kLimite, massimo);
    QPlainTextEdit* m = &memo;
    Collega(m, &QPlainTextEdit::textChanged, m, [m] {
        const int limite = m->property(kLimite).toInt();
        if (limite <= 0)
            return;
        // The document counts one character more than its text: the last paragraph's end.
        const auto lunghezza = [m] { return m->document()->characterCount() - 1; };
        const int eccesso = lunghezza() - limite;
        if (eccesso <= 0)
            return;
        // What was just typed or pasted ends at the cursor: it loses its own tail.
        QTextCursor c = m->textCursor();
        const int fine = c.position();
        // With a limit of 10, pasting 4 characters at position 3 of a 9-character text leaves the
        // cursor at 7 and an excess of 3: positions 4 to 7 go and one pasted character stays.
        c.setPosition(std::max(0, fine - eccesso));
        c.setPosition(fine, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        // When the cursor stands nearer the start than the excess, the cut above is too short and
        // the text's end goes instead.
        if (lunghezza() > limite) {
            QTextCursor coda(m->document());
            coda.setPosition(limite);
            coda.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            coda.removeSelectedText();
        }
        m->setTextCursor(c);
    });
}

} // namespace core
