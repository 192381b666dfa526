/*
 * Chooses which prompts answer a question now: the ending ones once the end is announced, else the
 * installed ones, else Qt's own. The choice is made afresh at each call of Prompts::current(), so
 * an announced end overrides whatever is installed without removing it, and taking the mark away
 * brings it back.
 */
#include "platform/ui/prompts.h"

#include "platform/ui/ending.h"
#include "platform/ui/qt_prompts.h"

#include <QCoreApplication>
#include <QVariant>

#include <cstdio>

namespace ui {

namespace {

Prompts* promptsInstallati = nullptr;

Prompts& qtPrompts()
{
    static QtPrompts instance;
    return instance;
}

// The application object's property that marks the end; without one, this module's own mark.
constexpr char kFineAnnunciata[] = "velmo_fine_annunciata";
bool fineSenzaApplicazione = false;

// The prompts of a program that is ending: each text becomes one line of the error output.
class EndingPrompts : public Prompts
{
public:
    void error(const QString& text) override { line(text); }
    void warning(const QString& text) override { line(text); }
    void information(const QString& text) override { line(text); }
    bool yesNo(const QString& text, bool) override
    {
        line(text);
        return false;
    }
    Answer yesNoCancel(const QString& text) override
    {
        line(text);
        return Answer::No;
    }
    bool okCancel(const QString& text, bool) override
    {
        line(text);
        return false;
    }
    // The caption stands for the question when there is one, and the caller's value is left
    // untouched.
    bool input(const QString& caption, const QString& prompt, QString&) override
    {
        line(caption.isEmpty() ? prompt : caption);
        return false;
    }

private:
    static void line(QString text)
    {
        // The pair goes first: "a\r\nb" becomes "a b", where replacing each character alone would
        // leave two spaces.
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        std::fprintf(stderr, "velmo: in chiusura: %s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
    }
};

Prompts& endingPrompts()
{
    static EndingPrompts instance;
    return instance;
}

} // namespace

// The default for prompts that don't offer this box. EndingPrompts relies on it and on the four
// below, so file, folder, colour and font questions are declined without a line on the error
// output.
QString Prompts::openFile(const QString&, const QString&, const QString&)
{
    return {};
}

QString Prompts::saveFile(const QString&, const QString&, const QString&)
{
    return {};
}

QString Prompts::openFolder(const QString&, const QString&)
{
    return {};
}

bool Prompts::chooseColor(QColor&)
{
    return false;
}

bool Prompts::chooseFont(QFont&)
{
    return false;
}

Prompts& Prompts::current()
{
    if (endAnnounced())
        return endingPrompts();
    return promptsInstallati ? *promptsInstallati : qtPrompts();
}

// Only the pointer is kept: `prompts` must outlive its installation. Passing the answer back
// restores the earlier state, null meaning Qt's prompts.
Prompts* Prompts::install(Prompts* prompts)
{
    Prompts* previous = promptsInstallati;
    promptsInstallati = prompts;
    return previous;
}

void announceEnd(bool ending)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty(kFineAnnunciata, ending);
    // Set as well when the application exists, so that this module still knows of the end once
    // that object is gone.
    fineSenzaApplicazione = ending;
}

bool endAnnounced()
{
    if (const QCoreApplication* app = QCoreApplication::instance())
        return app->property(kFineAnnunciata).toBool();
    // Reached only while no application object exists; otherwise its property decides, and one
    // never set reads as false.
    return fineSenzaApplicazione;
}

} // namespace ui
