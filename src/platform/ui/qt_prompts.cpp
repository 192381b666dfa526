#include "platform/ui/qt_prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

QString programName()
{
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Velmo") : name;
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

int show(QMessageBox::Icon icon, const QString& title, const QString& text,
         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, QApplication::activeWindow());
    box.setDefaultButton(defaultButton);
    italianButtons(box);
    return box.exec();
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
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption.isEmpty() ? programName() : caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Annulla"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

QString QtPrompts::openFile(const QString& caption, const QString& start, const QString& filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, start, filter);
}

QString QtPrompts::saveFile(const QString& caption, const QString& start, const QString& filter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, start, filter);
}

QString QtPrompts::openFolder(const QString& caption, const QString& start)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, start);
}

} // namespace ui
