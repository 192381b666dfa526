#pragma once

#include "platform/ui/prompts.h"

namespace ui {

// Prompts that pass every box on to other prompts and answer what those answer. A class that
// watches the boxes on their way derives from it and overrides `passing`: a box added to Prompts
// is passed on, and watched, here in one place.
class ForwardingPrompts : public Prompts
{
public:
    // `target` (not owned) must outlive this.
    explicit ForwardingPrompts(Prompts& target) : target_(target) {}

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

protected:
    // Called once for every box, before it is passed on.
    virtual void passing() {}

private:
    Prompts& target_;
};

} // namespace ui
