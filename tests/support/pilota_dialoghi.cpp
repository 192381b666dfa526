#include "support/pilota_dialoghi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEvent>
#include <QFontDialog>
#include <QInputDialog>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace test {

namespace {

// A deep copy: the text may be a literal of a library that is unloaded before it is read.
QString Copia(const QString& testo)
{
    return QString(testo.constData(), testo.size());
}

QString Nome(const QWidget& w)
{
    return w.objectName().isEmpty() ? Copia(QString::fromLatin1(w.metaObject()->className()))
                                    : Copia(w.objectName());
}

} // namespace

// Sees every window being shown. The window's own event loop starts after the show, so the
// window is handled from a queued call that runs inside that loop.
class PilotaDialoghi::Sentinella : public QObject
{
public:
    explicit Sentinella(PilotaDialoghi& pilota) : pilota_(pilota)
    {
        qApp->installEventFilter(this);
    }
    ~Sentinella() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow() && w->isModal())
                Accoda(w);
        }
        return false;
    }

private:
    // A window is handled once its showing has ended, as a user first meets it: the work its
    // show does (a first run that lets events through while it works) is over by then. Its
    // platform window becomes visible only after the show event has been handled. A show that
    // has not ended within the limit fails the test, and the window is handled as it is.
    void Accoda(QPointer<QWidget> p, QDeadlineTimer limite = QDeadlineTimer(30000))
    {
        QMetaObject::invokeMethod(
            this,
            [this, p, limite] {
                if (!p || !p->isVisible())
                    return;
                const bool mostrata = p->windowHandle() && p->windowHandle()->isVisible();
                if (!mostrata && !limite.hasExpired()) {
                    Accoda(p, limite);
                    return;
                }
                if (!mostrata)
                    ADD_FAILURE() << "the window " << Nome(*p).toStdString()
                                  << " was still being shown after 30 s";
                pilota_.Gestisci(p);
            },
            Qt::QueuedConnection);
    }

    PilotaDialoghi& pilota_;
};

PilotaDialoghi::PilotaDialoghi() : sentinella_(std::make_unique<Sentinella>(*this)) {}

PilotaDialoghi::~PilotaDialoghi()
{
    sentinella_.reset();
    for (const QPointer<QWidget>& w : guidati_) {
        if (w && w->isVisible())
            Chiudi(w);
    }
}

void PilotaDialoghi::accodaPasso(const QString& nome, std::function<void(QWidget&)> passo)
{
    passi_.enqueue({nome, std::move(passo)});
}

bool PilotaDialoghi::Attendi(const std::function<bool()>& fatto, int ms)
{
    QTimer sveglia;
    sveglia.setSingleShot(true);
    sveglia.start(ms);
    // What changes outside this thread's events (another process's rows, a file) is looked at
    // again every few milliseconds; the thread sleeps in between.
    QTimer guarda;
    guarda.start(10);
    while (!fatto() && sveglia.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return fatto();
}

void PilotaDialoghi::Chiudi(QWidget* w)
{
    if (auto* d = qobject_cast<QDialog*>(w))
        d->reject();
    else
        w->close();
}

void PilotaDialoghi::Gestisci(QWidget* w)
{
    if (!guidati_.contains(w))
        guidati_ << w;
    if (!passi_.isEmpty() && (w->objectName() == passi_.head().nome ||
                              w->inherits(passi_.head().nome.toLatin1().constData()))) {
        const Passo p = passi_.dequeue();
        finestre_ << Nome(*w);
        QPointer<QWidget> guardata(w);
        p.passo(*w);
        if (guardata && guardata->isVisible()) {
            ADD_FAILURE() << "the step left the window " << p.nome.toStdString() << " open";
            Chiudi(guardata);
        }
    } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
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
        testi_ << Copia(dialog->labelText());
        titoli_ << Copia(dialog->windowTitle());
        const std::optional<QString> valore = input_.isEmpty() ? std::nullopt : input_.dequeue();
        if (valore) {
            dialog->setTextValue(*valore);
            dialog->accept();
        }
        if (dialog->isVisible())
            dialog->reject();
    } else if (auto* colori = qobject_cast<QColorDialog*>(w)) {
        finestre_ << Nome(*w);
        if (const std::optional<QColor> c = colori_.isEmpty() ? std::nullopt : colori_.dequeue()) {
            colori->setCurrentColor(*c);
            colori->accept();
        }
        if (colori->isVisible())
            colori->reject();
    } else if (auto* caratteri = qobject_cast<QFontDialog*>(w)) {
        finestre_ << Nome(*w);
        if (const std::optional<QFont> f =
                caratteri_.isEmpty() ? std::nullopt : caratteri_.dequeue()) {
            caratteri->setCurrentFont(*f);
            caratteri->accept();
        }
        if (caratteri->isVisible())
            caratteri->reject();
    } else {
        // A window no step expected: worked by the catch-all step when there is one, then
        // closed, so the call that opened it returns, and named, so the test can tell.
        finestre_ << Nome(*w);
        QPointer<QWidget> guardata(w);
        if (altra_)
            altra_(*w);
        if (guardata && guardata->isVisible())
            Chiudi(guardata);
    }
}

::testing::AssertionResult Riuscita(bool esito, const QStringList& messaggi)
{
    ::testing::AssertionResult r =
        esito ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
    r << (esito ? "the action succeeded" : "the action failed");
    if (messaggi.isEmpty())
        return r << "; no message was shown";
    r << "; the user was shown:";
    for (const QString& m : messaggi)
        r << "\n  \"" << m.toStdString() << '"';
    return r;
}

::testing::AssertionResult Riuscita(bool esito, const ui::ScriptedPrompts& prompts)
{
    return Riuscita(esito, prompts.texts());
}

::testing::AssertionResult Riuscita(bool esito, const PilotaDialoghi& pilota)
{
    return Riuscita(esito, pilota.testi());
}

} // namespace test
