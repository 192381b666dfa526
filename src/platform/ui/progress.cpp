/*
 * Keeps one maker of progress windows for this module and falls back to a silent object, so that
 * callers of showProgress() need no null check.
 */
#include "platform/ui/progress.h"

namespace ui {

namespace {

class SilentProgress : public Progress
{
public:
    void setText(const QString&) override {}
};

ProgressMaker& installed()
{
    static ProgressMaker maker;
    return maker;
}

} // namespace

std::unique_ptr<Progress> showProgress()
{
    const ProgressMaker& maker = installed();
    std::unique_ptr<Progress> p = maker ? maker() : nullptr;
    // Covers both an empty maker and a maker that answers null.
    return p ? std::move(p) : std::make_unique<SilentProgress>();
}

ProgressMaker installProgress(ProgressMaker maker)
{
    ProgressMaker previous = std::move(installed());
    installed() = std::move(maker);
    return previous;
}

} // namespace ui
