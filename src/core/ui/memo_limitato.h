#pragma once

class QPlainTextEdit;

namespace core {

// A memo that takes at most `massimo` characters, its width, as a line field's maximum length
// does: what is typed or pasted beyond it is dropped where it was put. A `massimo` of 0 or
// less leaves the memo free.
void LimitaMemo(QPlainTextEdit& memo, int massimo);

// The width LimitaMemo gave the memo; 0 when it has none.
int LarghezzaMemo(const QPlainTextEdit& memo);

// What the memo takes from now on, its width staying as it is: `limite` characters, or no
// limit with 0. A text already longer is left whole; only what is put into it is held.
void LimiteMemo(QPlainTextEdit& memo, int limite);

} // namespace core
