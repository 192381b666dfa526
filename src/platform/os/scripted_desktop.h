#pragma once

#include "platform/os/desktop.h"

#include <QVector>

namespace os {

// The desktop for tests: records every file opened and program started, starts nothing, and
// answers `answer` (true until a test says otherwise).
class ScriptedDesktop : public Desktop
{
public:
    struct Call
    {
        enum Kind { Open, Start };
        Kind kind;
        QString path; // the file or folder opened, or the program started
        QStringList arguments;

        bool operator==(const Call&) const = default;
    };

    QVector<Call> calls;
    bool answer = true;

    bool openPath(const QString& path) override
    {
        calls.append({Call::Open, path, {}});
        return answer;
    }
    bool startProgram(const QString& program, const QStringList& arguments) override
    {
        calls.append({Call::Start, program, arguments});
        return answer;
    }
};

// Installs a ScriptedDesktop for the scope and puts the previous desktop back at its end.
class ScopedDesktop
{
public:
    ScopedDesktop() : previous(Desktop::install(&scripted)) {}
    ~ScopedDesktop() { Desktop::install(previous); }
    ScopedDesktop(const ScopedDesktop&) = delete;
    ScopedDesktop& operator=(const ScopedDesktop&) = delete;

    ScriptedDesktop* operator->() { return &scripted; }
    ScriptedDesktop& operator*() { return scripted; }

private:
    ScriptedDesktop scripted;
    Desktop* previous;
};

} // namespace os
