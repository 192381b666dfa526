#pragma once

#include "platform/ui/prompts.h"

namespace ui {

// The prompts the user sees: Qt message boxes and input boxes with Italian buttons, modal
// over the active window.
class QtPrompts : public Prompts
{
public:
    void error(const QString& text) override;
    void warning(const QString& text) override;
    void information(const QString& text) override;
    bool yesNo(const QString& text, bool warningIcon = false) override;
    Answer yesNoCancel(const QString& text) override;
    bool okCancel(const QString& text, bool warningIcon = false) override;
    bool input(const QString& caption, const QString& prompt, QString& value) override;
    QString openFile(const QString& caption, const QString& start,
                     const QString& filter = {}) override;
    QString saveFile(const QString& caption, const QString& start,
                     const QString& filter = {}) override;
    QString openFolder(const QString& caption, const QString& start) override;
    bool chooseColor(QColor& value) override;
    bool chooseFont(QFont& value) override;
};

} // namespace ui
