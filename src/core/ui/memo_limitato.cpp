#include "core/ui/memo_limitato.h"

#include "core/errori/guardia.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace core {

void LimitaMemo(QPlainTextEdit& memo, int massimo)
{
    if (massimo <= 0)
        return;
    QPlainTextEdit* m = &memo;
    Collega(m, &QPlainTextEdit::textChanged, m, [m, massimo] {
        // The document counts one character more than its text: the last paragraph's end.
        const auto lunghezza = [m] { return m->document()->characterCount() - 1; };
        const int eccesso = lunghezza() - massimo;
        if (eccesso <= 0)
            return;
        // What was just typed or pasted ends at the cursor: it loses its own tail.
        QTextCursor c = m->textCursor();
        const int fine = c.position();
        c.setPosition(std::max(0, fine - eccesso));
        c.setPosition(fine, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        if (lunghezza() > massimo) {
            QTextCursor coda(m->document());
            coda.setPosition(massimo);
            coda.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            coda.removeSelectedText();
        }
        m->setTextCursor(c);
    });
}

} // namespace core
