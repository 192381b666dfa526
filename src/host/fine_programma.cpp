#include "host/fine_programma.h"

#include "platform/ui/prompts.h"

#include <QApplication>

#include <cstdio>

namespace host {

namespace {

// The prompts of a program that is ending: each text becomes one line of the error output.
class PromptsDellaFine : public ui::Prompts
{
public:
    void error(const QString& text) override { Riga(text); }
    void warning(const QString& text) override { Riga(text); }
    void information(const QString& text) override { Riga(text); }
    bool yesNo(const QString& text, bool) override
    {
        Riga(text);
        return false;
    }
    ui::Answer yesNoCancel(const QString& text) override
    {
        Riga(text);
        return ui::Answer::No;
    }
    bool okCancel(const QString& text, bool) override
    {
        Riga(text);
        return false;
    }
    bool input(const QString& caption, const QString&, QString&) override
    {
        Riga(caption);
        return false;
    }

private:
    static void Riga(QString testo)
    {
        testo.replace(QLatin1String("\r\n"), QLatin1String(" "));
        testo.replace(QLatin1Char('\n'), QLatin1Char(' '));
        testo.replace(QLatin1Char('\r'), QLatin1Char(' '));
        std::fprintf(stderr, "velmo: in chiusura: %s\n", testo.toLocal8Bit().constData());
        std::fflush(stderr);
    }
};

} // namespace

void TerminaSuRichiesta(QCoreApplication& app)
{
    static PromptsDellaFine prompts;
    ui::Prompts::install(&prompts);
    if (qobject_cast<QApplication*>(&app))
        QApplication::closeAllWindows();
    app.quit();
}

} // namespace host
