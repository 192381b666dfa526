#pragma once

#include <QString>
#include <QStringList>

class QColor;
class QFont;
class QWidget;

namespace ui {

// Answer of a question box. Ok answers an OK / Cancel question (Yes is taken for it too).
enum class Answer { Yes, No, Cancel, Ok };

// Every message box, question and input box of the system goes through the installed
// Prompts. The program installs QtPrompts; tests install ScriptedPrompts, which records
// every text shown and answers from a queue.
class Prompts
{
public:
    virtual ~Prompts() = default;

    virtual void error(const QString& text) = 0;
    virtual void warning(const QString& text) = 0;
    virtual void information(const QString& text) = 0;
    // Yes / No question; true on Yes. `warningIcon` picks the warning look over the question one.
    virtual bool yesNo(const QString& text, bool warningIcon = false) = 0;
    virtual Answer yesNoCancel(const QString& text) = 0;
    // OK / Cancel question (a step the user confirms or drops, rather than a choice between
    // two ways); true on OK. Escape and the window's close button are Cancel.
    // Prompts without a box of their own for it ask the Yes / No question instead.
    virtual bool okCancel(const QString& text, bool warningIcon = false)
    {
        return yesNo(text, warningIcon);
    }
    // Input box: shows caption, prompt and the current value; true and the new value on OK.
    virtual bool input(const QString& caption, const QString& prompt, QString& value) = 0;
    // File choice: the path of an existing file to open, or of a file to save to; the empty
    // text when the user cancels. `start` is the file (or folder) the choice begins on,
    // `filter` the kinds offered as Qt writes them ("PDF (*.pdf)"). Prompts without a window
    // of their own for it answer as a cancelled choice.
    virtual QString openFile(const QString& caption, const QString& start,
                             const QString& filter = {});
    virtual QString saveFile(const QString& caption, const QString& start,
                             const QString& filter = {});
    // Folder choice: the path of an existing folder, `start` the one it begins on; the empty
    // text when the user cancels (and from prompts without a window of their own for it).
    virtual QString openFolder(const QString& caption, const QString& start);
    // Colour and font choices: true and the choice in `value` (the one the choice begins on)
    // on OK; false, `value` as it was, when the user cancels (and from prompts without a window
    // of their own for it).
    virtual bool chooseColor(QColor& value);
    virtual bool chooseFont(QFont& value);

    // The installed prompts (QtPrompts until something else is installed).
    static Prompts& current();
    // Installs `prompts` (not owned; nullptr restores QtPrompts) and answers the previous one.
    static Prompts* install(Prompts* prompts);
};

// Shortcut for Prompts::current().
inline Prompts& prompts()
{
    return Prompts::current();
}

} // namespace ui
