/*
 * Hands each box to target_ and gives its answer back unchanged, after a call to the passing()
 * hook, so a derived class acts before the target is asked. The target is the one given at
 * construction, not Prompts::current(), so a forwarder can itself be installed without calling
 * itself.
 */
#include "platform/ui/forwarding_prompts.h"

namespace ui {

void ForwardingPrompts::error(const QString& text)
{
    passing();
    target_.error(text);
}

void ForwardingPrompts::warning(const QString& text)
{
    passing();
    target_.warning(text);
}

void ForwardingPrompts::information(const QString& text)
{
    passing();
    target_.information(text);
}

bool ForwardingPrompts::yesNo(const QString& text, bool warningIcon)
{
    passing();
    return target_.yesNo(text, warningIcon);
}

Answer ForwardingPrompts::yesNoCancel(const QString& text)
{
    passing();
    return target_.yesNoCancel(text);
}

bool ForwardingPrompts::okCancel(const QString& text, bool warningIcon)
{
    passing();
    return target_.okCancel(text, warningIcon);
}

// `value` goes on by reference, so whatever the target writes in it reaches the caller directly.
bool ForwardingPrompts::input(const QString& caption, const QString& prompt, QString& value)
{
    passing();
    return target_.input(caption, prompt, value);
}

// Needed although Prompts has a default: that one answers an empty name, and the target would not
// be asked.
QString ForwardingPrompts::openFile(const QString& caption, const QString& start,
                                    const QString& filter)
{
    passing();
    return target_.openFile(caption, start, filter);
}

QString ForwardingPrompts::saveFile(const QString& caption, const QString& start,
                                    const QString& filter)
{
    passing();
    return target_.saveFile(caption, start, filter);
}

QString ForwardingPrompts::openFolder(const QString& caption, const QString& start)
{
    passing();
    return target_.openFolder(caption, start);
}

bool ForwardingPrompts::chooseColor(QColor& value)
{
    passing();
    return target_.chooseColor(value);
}

bool ForwardingPrompts::chooseFont(QFont& value)
{
    passing();
    return target_.chooseFont(value);
}

} // namespace ui
