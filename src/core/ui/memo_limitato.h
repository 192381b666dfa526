#pragma once

class QPlainTextEdit;

namespace core {

// A memo that takes at most `massimo` characters, as a line field's maximum length does: what
// is typed or pasted beyond it is dropped where it was put, and a longer text set into it is
// cut at the end. A `massimo` of 0 or less leaves the memo free.
void LimitaMemo(QPlainTextEdit& memo, int massimo);

} // namespace core
