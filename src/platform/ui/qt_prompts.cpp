#include "platform/ui/qt_prompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

namespace ui {

namespace {

QString programName()
{
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Velmo") : name;
}

// Watches the windows a prompt's dialog stands over: one hidden by the program (closed, not
// minimised) rejects the dialog.
class ClosedWithItsWindows : public QObject
{
public:
    explicit ClosedWithItsWindows(QDialog* dialog) : dialog_(dialog)
    {
        for (QWidget* w = dialog->parentWidget(); w; w = w->parentWidget()) {
            w = w->window();
            w->installEventFilter(this);
            windows_ << w;
        }
    }
    ~ClosedWithItsWindows() override
    {
        for (const QPointer<QWidget>& w : windows_)
            if (w)
                w->removeEventFilter(this);
    }
    ClosedWithItsWindows(const ClosedWithItsWindows&) = delete;
    ClosedWithItsWindows& operator=(const ClosedWithItsWindows&) = delete;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && !event->spontaneous() && dialog_ &&
            dialog_->isVisible())
            dialog_->reject();
        return false;
    }

private:
    QPointer<QDialog> dialog_;
    QList<QPointer<QWidget>> windows_;
};

// A prompt's dialog, made on the heap over the active window (`over()`). A prompt is the answer
// a window's command waits for, so it lives no longer than that window: closing the window (or
// a window below it) closes the prompt as cancelled, and a window deleted meanwhile takes the
// dialog along, which the prompt then answers as cancelled rather than free a dialog already
// gone. The dialog still there at the end of the prompt is deleted there.
template <class Dialog> class Held
{
public:
    explicit Held(Dialog* dialog) : dialog_(dialog) {}
    ~Held() { delete dialog_.data(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    Dialog* operator->() const { return dialog_.data(); }
    Dialog& operator*() const { return *dialog_; }

    // The dialog's own answer; QDialog::Rejected when a window under it closed or went.
    int exec()
    {
        const ClosedWithItsWindows watch(dialog_.data());
        const int answer = dialog_->exec();
        return dialog_ ? answer : int(QDialog::Rejected);
    }
    // Whether the dialog was accepted (and so is still there to read).
    bool accepted() { return exec() == QDialog::Accepted; }

private:
    QPointer<Dialog> dialog_;
};

// The window a prompt stands over: the active one; while none is (a prompt has just closed and
// the window system has not given the activation back yet), the one the last prompt stood over,
// if it is still shown, so that a command's next question stands over its window too.
QWidget* over()
{
    static QPointer<QWidget> last;
    if (QWidget* active = QApplication::activeWindow())
        last = active;
    return last && last->isVisible() ? last.data() : nullptr;
}

void italianButtons(QMessageBox& box)
{
    struct Caption
    {
        QMessageBox::StandardButton button;
        const char* text;
    };
    static const Caption captions[] = {
        {QMessageBox::Yes, "Sì"},
        {QMessageBox::No, "No"},
        {QMessageBox::Cancel, "Annulla"},
        {QMessageBox::Ok, "OK"},
    };
    for (const Caption& c : captions) {
        if (QAbstractButton* b = box.button(c.button))
            b->setText(QString::fromUtf8(c.text));
    }
}

// The button the box was closed with; none (QMessageBox::NoButton) when it was closed with its
// window.
int show(QMessageBox::Icon icon, const QString& title, const QString& text,
         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    Held<QMessageBox> box(new QMessageBox(icon, title, text, buttons, over()));
    box->setDefaultButton(defaultButton);
    italianButtons(*box);
    return box.exec();
}

QString chosenFile(Held<QFileDialog>& dialog)
{
    if (!dialog.accepted())
        return {};
    const QUrl chosen = dialog->selectedUrls().value(0);
    return chosen.isLocalFile() || chosen.isEmpty() ? chosen.toLocalFile() : chosen.toString();
}

} // namespace
void QtPrompts::error(const QString& text)
{
    show(QMessageBox::Critical, QStringLiteral("Errore"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtPrompts::warning(const QString& text)
{
    show(QMessageBox::Warning, QStringLiteral("Attenzione"), text, QMessageBox::Ok,
         QMessageBox::Ok);
}

void QtPrompts::information(const QString& text)
{
    show(QMessageBox::Information, QStringLiteral("Informazione"), text, QMessageBox::Ok,
         QMessageBox::Ok);
}

bool QtPrompts::yesNo(const QString& text, bool warningIcon)
{
    const int answer = warningIcon ? show(QMessageBox::Warning, QStringLiteral("Attenzione"), text,
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
                                   : show(QMessageBox::Question, QStringLiteral("Conferma"), text,
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    return answer == QMessageBox::Yes;
}

Answer QtPrompts::yesNoCancel(const QString& text)
{
    switch (show(QMessageBox::Question, QStringLiteral("Conferma"), text,
                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

bool QtPrompts::okCancel(const QString& text, bool warningIcon)
{
    const int answer = warningIcon ? show(QMessageBox::Warning, QStringLiteral("Attenzione"), text,
                                          QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
                                   : show(QMessageBox::Question, QStringLiteral("Conferma"), text,
                                          QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    return answer == QMessageBox::Ok;
}

bool QtPrompts::input(const QString& caption, const QString& prompt, QString& value)
{
    Held<QInputDialog> dialog(new QInputDialog(over()));
    dialog->setWindowTitle(caption.isEmpty() ? programName() : caption);
    dialog->setLabelText(prompt);
    dialog->setTextValue(value);
    dialog->setOkButtonText(QStringLiteral("OK"));
    dialog->setCancelButtonText(QStringLiteral("Annulla"));
    if (!dialog.accepted())
        return false;
    value = dialog->textValue();
    return true;
}

// The file dialogs of QFileDialog's own choosers, made as they make theirs.
QString QtPrompts::openFile(const QString& caption, const QString& start, const QString& filter)
{
    Held<QFileDialog> dialog(new QFileDialog(over(), caption, start, filter));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setSupportedSchemes({QStringLiteral("file")});
    return chosenFile(dialog);
}

QString QtPrompts::saveFile(const QString& caption, const QString& start, const QString& filter)
{
    Held<QFileDialog> dialog(new QFileDialog(over(), caption, start, filter));
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setSupportedSchemes({QStringLiteral("file")});
    return chosenFile(dialog);
}

QString QtPrompts::openFolder(const QString& caption, const QString& start)
{
    Held<QFileDialog> dialog(new QFileDialog(over(), caption, start));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setSupportedSchemes({QStringLiteral("file")});
    return chosenFile(dialog);
}

// The toolkit's own choosers, made as its static functions make them.
bool QtPrompts::chooseColor(QColor& value)
{
    Held<QColorDialog> dialog(new QColorDialog(value, over()));
    if (!dialog.accepted() || !dialog->selectedColor().isValid())
        return false;
    value = dialog->selectedColor();
    return true;
}

bool QtPrompts::chooseFont(QFont& value)
{
    Held<QFontDialog> dialog(new QFontDialog(value, over()));
    if (!dialog.accepted())
        return false;
    value = dialog->selectedFont();
    return true;
}

} // namespace ui
