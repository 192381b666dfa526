#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace ui {

// The progress window of a long job, shown for as long as the object lives. Code that runs
// jobs reaches it only through this seam: the libraries install their own window at their
// entries, tests install a recording one, and with nothing installed a job shows nothing.
class Progress
{
public:
    virtual ~Progress() = default;
    // What is being done now, shown at once (pending paint events run).
    virtual void setText(const QString& text) = 0;
    // The job's name, on the line above the text.
    virtual void setTitle(const QString&) {}
    // How far the job has gone, 0 to 100, on a bar shown from the first call.
    virtual void setPosition(int) {}
};

using ProgressMaker = std::function<std::unique_ptr<Progress>()>;

// A new progress window from the installed maker (one that shows nothing when none is).
std::unique_ptr<Progress> showProgress();
// Installs `maker` (an empty one shows nothing) and answers the previous one.
ProgressMaker installProgress(ProgressMaker maker);

} // namespace ui
