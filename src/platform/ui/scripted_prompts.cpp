/*
 * Records a box and answers it at once from a queue, so no window opens and nothing waits for a
 * user. A method that asks something first appends to shown, then takes the head of the queue for
 * its kind of answer. The three question methods share one queue and the file and folder choices
 * another, so answers must be pushed in the order the boxes come up. An empty queue gives the
 * answer of a user who backs out.
 */
#include "platform/ui/scripted_prompts.h"

namespace ui {

namespace {

// The next queued answer of an input box or a choice: false (Cancel) with the queue empty or on
// nullopt, else `value` takes the answer.
template <typename T> bool TakeAnswer(QQueue<std::optional<T>>& queue, T& value)
{
    // A queued nullopt is dequeued too: it cancels one box, and the next box gets the answer
    // behind it.
    const std::optional<T> answer = queue.isEmpty() ? std::nullopt : queue.dequeue();
    if (!answer)
        return false;
    value = *answer;
    return true;
}

} // namespace

QStringList ScriptedPrompts::texts() const
{
    QStringList out;
    for (const Shown& s : shown)
        out << s.text;
    return out;
}

QStringList ScriptedPrompts::texts(Shown::Kind kind) const
{
    QStringList out;
    for (const Shown& s : shown) {
        if (s.kind == kind)
            out << s.text;
    }
    return out;
}

// Drops unused answers along with the record, so that none is left over to answer a later box.
void ScriptedPrompts::clear()
{
    shown.clear();
    answers.clear();
    inputs.clear();
    files.clear();
    colors.clear();
    fonts.clear();
}

void ScriptedPrompts::error(const QString& text)
{
    shown.append({Shown::Error, text, {}});
}

void ScriptedPrompts::warning(const QString& text)
{
    shown.append({Shown::Warning, text, {}});
}

void ScriptedPrompts::information(const QString& text)
{
    shown.append({Shown::Information, text, {}});
}

// A queued Cancel or Ok is used up as well and counts as false.
bool ScriptedPrompts::yesNo(const QString& text, bool)
{
    shown.append({Shown::YesNo, text, {}});
    return !answers.isEmpty() && answers.dequeue() == Answer::Yes;
}

Answer ScriptedPrompts::yesNoCancel(const QString& text)
{
    shown.append({Shown::YesNoCancel, text, {}});
    return answers.isEmpty() ? Answer::Cancel : answers.dequeue();
}

bool ScriptedPrompts::okCancel(const QString& text, bool)
{
    shown.append({Shown::OkCancel, text, {}});
    if (answers.isEmpty())
        return false;
    const Answer answer = answers.dequeue();
    return answer == Answer::Ok || answer == Answer::Yes;
}

bool ScriptedPrompts::input(const QString& caption, const QString& prompt, QString& value)
{
    shown.append({Shown::Input, prompt, caption});
    return TakeAnswer(inputs, value);
}

QString ScriptedPrompts::openFile(const QString& caption, const QString& start, const QString&)
{
    shown.append({Shown::OpenFile, start, caption});
    return files.isEmpty() ? QString() : files.dequeue();
}

QString ScriptedPrompts::saveFile(const QString& caption, const QString& start, const QString&)
{
    shown.append({Shown::SaveFile, start, caption});
    return files.isEmpty() ? QString() : files.dequeue();
}

QString ScriptedPrompts::openFolder(const QString& caption, const QString& start)
{
    shown.append({Shown::OpenFolder, start, caption});
    return files.isEmpty() ? QString() : files.dequeue();
}

bool ScriptedPrompts::chooseColor(QColor& value)
{
    // Recorded before TakeAnswer can overwrite value, so the text is the starting colour; name()
    // leaves out its alpha.
    shown.append({Shown::ChooseColor, value.name(), {}});
    return TakeAnswer(colors, value);
}

bool ScriptedPrompts::chooseFont(QFont& value)
{
    shown.append({Shown::ChooseFont, value.toString(), {}});
    return TakeAnswer(fonts, value);
}

} // namespace ui
