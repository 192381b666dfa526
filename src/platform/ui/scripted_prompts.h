#pragma once

#include "platform/ui/prompts.h"

#include <QQueue>
#include <QVector>

#include <optional>

namespace ui {

// Prompts for tests: records every box shown and answers questions, input boxes and file
// choices from queues. With its queue empty a question answers No (or Cancel), an input box
// and a file choice Cancel, the answers that change nothing. An OK / Cancel question takes Ok
// or Yes as OK.
class ScriptedPrompts : public Prompts
{
public:
    struct Shown
    {
        enum Kind {
            Error,
            Warning,
            Information,
            YesNo,
            YesNoCancel,
            OkCancel,
            Input,
            OpenFile,
            SaveFile,
            OpenFolder
        };
        Kind kind;
        // The message, the prompt of an input box, the start of a file or folder choice.
        QString text;
        QString caption; // input boxes, file and folder choices only
    };

    QVector<Shown> shown;

    void pushAnswer(Answer answer) { answers.enqueue(answer); }
    // nullopt answers Cancel.
    void pushInput(std::optional<QString> value) { inputs.enqueue(std::move(value)); }
    // The path a file (or folder) choice answers; the empty text answers Cancel.
    void pushFile(const QString& path) { files.enqueue(path); }

    QStringList texts() const;
    QStringList texts(Shown::Kind kind) const;
    void clear();
    // Answers queued and never asked for.
    qsizetype pendingAnswers() const { return answers.size(); }
    qsizetype pendingInputs() const { return inputs.size(); }
    qsizetype pendingFiles() const { return files.size(); }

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

private:
    QQueue<Answer> answers;
    QQueue<std::optional<QString>> inputs;
    QQueue<QString> files;
};

// Installs a ScriptedPrompts for the scope and puts the previous prompts back at its end.
class ScopedPrompts
{
public:
    ScopedPrompts() : previous(Prompts::install(&scripted)) {}
    ~ScopedPrompts() { Prompts::install(previous); }
    ScopedPrompts(const ScopedPrompts&) = delete;
    ScopedPrompts& operator=(const ScopedPrompts&) = delete;

    ScriptedPrompts* operator->() { return &scripted; }
    ScriptedPrompts& operator*() { return scripted; }

private:
    ScriptedPrompts scripted;
    Prompts* previous;
};

} // namespace ui
