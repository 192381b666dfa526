#pragma once

#include "platform/ui/prompts.h"

#include <QColor>
#include <QFont>
#include <QQueue>
#include <QVector>

#include <optional>

namespace ui {

// Prompts for tests: records every box shown and answers questions, input boxes, file, colour
// and font choices from queues. With its queue empty a question answers No (or Cancel), an
// input box and a choice Cancel, the answers that change nothing. An OK / Cancel question takes Ok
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
            OpenFolder,
            ChooseColor,
            ChooseFont
        };
        Kind kind;
        // The message, the prompt of an input box, the start of a file or folder choice, the
        // colour (its #rrggbb name) or font (QFont::toString) a choice begins on.
        QString text;
        QString caption; // input boxes, file and folder choices only
    };

    QVector<Shown> shown;

    void pushAnswer(Answer answer) { answers.enqueue(answer); }
    // nullopt answers Cancel.
    void pushInput(std::optional<QString> value) { inputs.enqueue(std::move(value)); }
    // The path a file (or folder) choice answers; the empty text answers Cancel.
    void pushFile(const QString& path) { files.enqueue(path); }
    // What the next colour or font choice answers; nullopt answers Cancel.
    void pushColor(std::optional<QColor> value) { colors.enqueue(std::move(value)); }
    void pushFont(std::optional<QFont> value) { fonts.enqueue(std::move(value)); }

    QStringList texts() const;
    QStringList texts(Shown::Kind kind) const;
    void clear();
    // Answers queued and never asked for.
    qsizetype pendingAnswers() const { return answers.size(); }
    qsizetype pendingInputs() const { return inputs.size(); }
    qsizetype pendingFiles() const { return files.size(); }
    qsizetype pendingColors() const { return colors.size(); }
    qsizetype pendingFonts() const { return fonts.size(); }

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

private:
    QQueue<Answer> answers;
    QQueue<std::optional<QString>> inputs;
    QQueue<QString> files;
    QQueue<std::optional<QColor>> colors;
    QQueue<std::optional<QFont>> fonts;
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
