#include "support/pilota_dialoghi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>

namespace test {

namespace {

// A deep copy: the text may be a literal of a library that is unloaded before it is read.
QString Copia(const QString& testo)
{
    return QString(testo.constData(), testo.size());
}

} // namespace

PilotaDialoghi::PilotaDialoghi()
{
    // The boxes run their own event loops: the timer fires inside them.
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Guarda(); });
    timer_.start();
}

PilotaDialoghi::~PilotaDialoghi()
{
    timer_.stop();
    for (const QPointer<QDialog>& d : guidati_) {
        if (d && d->isVisible())
            d->reject();
    }
}

void PilotaDialoghi::Guarda()
{
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible())
        return;
    for (const QPointer<QDialog>& d : guidati_) {
        // A box already answered that has not closed yet: closed now.
        if (d == w) {
            d->reject();
            return;
        }
    }
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        guidati_ << box;
        testi_ << Copia(box->text());
        titoli_ << Copia(box->windowTitle());
        QAbstractButton* b = nullptr;
        if (!risposte_.isEmpty())
            b = box->button(risposte_.dequeue());
        for (auto scelta : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok}) {
            if (!b)
                b = box->button(scelta);
        }
        if (b)
            b->click();
        if (box->isVisible())
            box->reject();
    } else if (auto* dialog = qobject_cast<QInputDialog*>(w)) {
        guidati_ << dialog;
        testi_ << Copia(dialog->labelText());
        titoli_ << Copia(dialog->windowTitle());
        const std::optional<QString> valore = input_.isEmpty() ? std::nullopt : input_.dequeue();
        if (valore) {
            dialog->setTextValue(*valore);
            dialog->accept();
        }
        if (dialog->isVisible())
            dialog->reject();
    }
}

} // namespace test
