#include "platform/ui/prompts.h"

#include "platform/ui/qt_prompts.h"

namespace ui {

namespace {

Prompts* promptsInstallati = nullptr;

Prompts& qtPrompts()
{
    static QtPrompts instance;
    return instance;
}

} // namespace

QString Prompts::openFile(const QString&, const QString&, const QString&)
{
    return {};
}

QString Prompts::saveFile(const QString&, const QString&, const QString&)
{
    return {};
}

Prompts& Prompts::current()
{
    return promptsInstallati ? *promptsInstallati : qtPrompts();
}

Prompts* Prompts::install(Prompts* prompts)
{
    Prompts* previous = promptsInstallati;
    promptsInstallati = prompts;
    return previous;
}

} // namespace ui
