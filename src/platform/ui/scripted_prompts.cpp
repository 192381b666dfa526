#include "platform/ui/scripted_prompts.h"

namespace ui {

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
    if (inputs.isEmpty())
        return false;
    const std::optional<QString> answer = inputs.dequeue();
    if (!answer)
        return false;
    value = *answer;
    return true;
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
    shown.append({Shown::ChooseColor, value.name(), {}});
    const std::optional<QColor> answer = colors.isEmpty() ? std::nullopt : colors.dequeue();
    if (!answer)
        return false;
    value = *answer;
    return true;
}

bool ScriptedPrompts::chooseFont(QFont& value)
{
    shown.append({Shown::ChooseFont, value.toString(), {}});
    const std::optional<QFont> answer = fonts.isEmpty() ? std::nullopt : fonts.dequeue();
    if (!answer)
        return false;
    value = *answer;
    return true;
}

} // namespace ui
