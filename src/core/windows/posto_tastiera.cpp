#include "core/windows/posto_tastiera.h"

#include "core/errori/guardia.h"
#include "platform/ui/forwarding_prompts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <functional>

namespace core {

namespace {

// In sight on its page and open to the keyboard: shown as far as its window (which may not be
// shown yet), enabled, reached by Tab and not standing for another widget.
bool RaggiuntoDaTab(const QWidget* w)
{
    return w->isEnabled() && w->isVisibleTo(w->window()) && (w->focusPolicy() & Qt::TabFocus) &&
           !w->focusProxy();
}

// The first widget of `pagina` in Tab order that `adatto` accepts, or null.
QWidget* Primo(QWidget* pagina, const std::function<bool(QWidget*)>& adatto)
{
    if (!pagina)
        return nullptr;
    for (QWidget* w = pagina->nextInFocusChain(); w && w != pagina; w = w->nextInFocusChain())
        if (pagina->isAncestorOf(w) && RaggiuntoDaTab(w) && adatto(w))
            return w;
    return nullptr;
}

bool PrendeTestoDigitato(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return !e->isReadOnly();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        return !s->isReadOnly();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->isEditable();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        return !m->isReadOnly();
    if (auto* t = qobject_cast<QTextEdit*>(w))
        return !t->isReadOnly();
    return false;
}

// A control that takes a value: not a command button, and not a bare scroll area around the
// page's frames.
bool PrendeValore(QWidget* w)
{
    if (qobject_cast<QAbstractButton*>(w))
        return qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
    return !qobject_cast<QScrollArea*>(w);
}

// Whether `w` can be given the focus now: enabled, in sight as far as its window and not
// closed to the focus (a list passed by Tab still takes it).
bool PuoAvereIlFuoco(const QWidget* w)
{
    return w && w->isEnabled() && w->isVisibleTo(w->window()) && w->focusPolicy() != Qt::NoFocus;
}

// Moves the scroll bar `barra` of an area so that the span [inizio, fine] of its contents lies
// in the span [visibile, visibile + lato) the area shows, with a margin where there is room
// for one: a span longer than the view shows its start.
void Scorri(QScrollBar* barra, int inizio, int fine, int visibile, int lato)
{
    if (inizio >= visibile && fine < visibile + lato)
        return;
    const int margine = std::clamp((lato - (fine - inizio + 1)) / 2, 0, 50);
    if (fine - inizio + 1 > lato || inizio < visibile)
        barra->setValue(barra->value() + inizio - margine - visibile);
    else
        barra->setValue(barra->value() + fine + margine - (visibile + lato - 1));
}

// The scroll areas whose contents hold `campo`, the innermost first.
QList<QScrollArea*> AreeDi(const QWidget* campo)
{
    QList<QScrollArea*> aree;
    for (QWidget* p = campo->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p);
            area && area->widget() && area->widget()->isAncestorOf(campo))
            aree << area;
    return aree;
}

// Brings the whole of `campo` into the view of every scroll area that holds it, the innermost
// first (a line field's text cursor in sight is not enough: the user must see the field).
void MostraNelleAree(QWidget* campo)
{
    for (QScrollArea* area : AreeDi(campo)) {
        QWidget* contenuto = area->widget();
        const QRect r(campo->mapTo(contenuto, QPoint(0, 0)), campo->size());
        const QSize vista = area->viewport()->size();
        Scorri(area->horizontalScrollBar(), r.left(), r.right(), -contenuto->x(), vista.width());
        Scorri(area->verticalScrollBar(), r.top(), r.bottom(), -contenuto->y(), vista.height());
    }
}

// Keeps a field just given the focus in sight in the scroll areas that hold it until their
// layout has settled: a window not shown yet, or a frame just swapped in, lays its pages out
// later, and the layout moves the field after a scroll bar was set. The field is brought into
// sight again after the events already queued have run, once the areas are shown, and again
// as long as their contents keep being laid out (for a few rounds), while it keeps its window's
// focus. One watcher for each window, for the field given the focus last.
class TInVista : public TConGuardia<QObject>
{
public:
    explicit TInVista(QWidget* campo) : TConGuardia<QObject>(campo->window()), campo_(campo)
    {
        for (QObject* figlio : parent()->children())
            if (auto* altro = dynamic_cast<TInVista*>(figlio); altro && altro != this)
                altro->Chiudi();
        for (QScrollArea* area : AreeDi(campo)) {
            area->installEventFilter(this);
            area->widget()->installEventFilter(this);
            aree_ << area;
        }
        if (campo->isVisible())
            MostraNelleAree(campo);
        Pianifica();
    }
    ~TInVista() override
    {
        chiuso_ = true;
        Chiudi();
    }

protected:
    bool FiltroEventi(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Show:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            Pianifica();
            break;
        default:
            break;
        }
        return TConGuardia<QObject>::FiltroEventi(o, e);
    }

private:
    static constexpr int kGiri = 5;

    bool AncoraAlCampo() const { return campo_ && campo_->window()->focusWidget() == campo_; }

    // Stops watching: the filters go now, the object after the event in course.
    void Chiudi()
    {
        for (const QPointer<QScrollArea>& a : std::as_const(aree_))
            if (a) {
                a->removeEventFilter(this);
                if (a->widget())
                    a->widget()->removeEventFilter(this);
            }
        aree_.clear();
        if (!chiuso_) {
            chiuso_ = true;
            deleteLater();
        }
    }

    // A layout moved the areas or their contents: the field is brought into sight once the
    // events queued by then have run.
    void Pianifica()
    {
        if (chiuso_)
            return;
        if (!AncoraAlCampo()) {
            Chiudi();
            return;
        }
        mosso_ = true;
        if (!campo_->isVisible() || pianificato_)
            return;
        pianificato_ = true;
        mosso_ = false;
        Differisci(0, this, [this] {
            pianificato_ = false;
            if (chiuso_ || !AncoraAlCampo()) {
                Chiudi();
                return;
            }
            MostraNelleAree(campo_);
            if (mosso_ && ++giri_ < kGiri)
                Pianifica();
            else
                Chiudi();
        });
    }

    QPointer<QWidget> campo_;
    QList<QPointer<QScrollArea>> aree_;
    bool pianificato_ = false;
    bool mosso_ = false;
    bool chiuso_ = false;
    int giri_ = 0;
};

// Gives `posto` the focus as Tab does: the text of a line field, a spin box or an editable combo
// box selected, so that typing replaces it. The toolkit selects it as the focus arrives for Tab;
// a window not active yet receives the focus later, for another reason, so the text is selected
// here too (a date box selects its first section for Tab, and a memo keeps its caret).
void FuocoComeTab(QWidget* posto)
{
    posto->setFocus(Qt::TabFocusReason);
    QLineEdit* riga = qobject_cast<QLineEdit*>(posto);
    if (auto* c = qobject_cast<QComboBox*>(posto); c && c->isEditable())
        riga = c->lineEdit();
    if (riga && riga->inputMask().isEmpty())
        riga->selectAll();
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(posto);
             s && !qobject_cast<QDateTimeEdit*>(posto))
        s->selectAll();
}

} // namespace

QWidget* PrimoCampoDiTesto(QWidget* pagina)
{
    return Primo(pagina, PrendeTestoDigitato);
}

QWidget* PrimoCampoDellaPagina(QWidget* pagina)
{
    return Primo(pagina, PrendeValore);
}

QAbstractItemView* ListaDellaPagina(QWidget* pagina)
{
    return qobject_cast<QAbstractItemView*>(
        Primo(pagina, [](QWidget* w) { return qobject_cast<QAbstractItemView*>(w) != nullptr; }));
}

QWidget* FuocoSullaPagina(TGenerePagina genere, QWidget* pagina, QWidget* nominato)
{
    QWidget* posto = nullptr;
    switch (genere) {
    case TGenerePagina::Lista:
        posto = nominato ? nominato : ListaDellaPagina(pagina);
        break;
    case TGenerePagina::Ricerca:
        posto = PrimoCampoDiTesto(pagina);
        break;
    case TGenerePagina::Edit:
        // The field the window names, else the first that takes text, else the first of all
        // (a page of check boxes and options only).
        posto = PuoAvereIlFuoco(nominato) ? nominato : PrimoCampoDiTesto(pagina);
        if (!posto)
            posto = PrimoCampoDellaPagina(pagina);
        break;
    }
    // A list in sight and enabled takes the focus even where Tab passes it by.
    if (!PuoAvereIlFuoco(posto))
        return nullptr;
    if (genere == TGenerePagina::Edit)
        FuocoComeTab(posto);
    else
        posto->setFocus(Qt::OtherFocusReason);
    PortaInVista(posto);
    return posto;
}

void PortaInVista(QWidget* campo)
{
    if (campo && !AreeDi(campo).isEmpty())
        new TInVista(campo);
}

namespace {

// The boxes shown while it lives, counted on their way to the prompts in use.
class TAvvisiContati : public ui::ForwardingPrompts
{
public:
    TAvvisiContati()
        : ui::ForwardingPrompts(ui::Prompts::current()), prima_(ui::Prompts::install(this))
    {
    }
    ~TAvvisiContati() override { ui::Prompts::install(prima_); }
    TAvvisiContati(const TAvvisiContati&) = delete;
    TAvvisiContati& operator=(const TAvvisiContati&) = delete;

    int Mostrati() const { return mostrati_; }

protected:
    void passing() override { ++mostrati_; }

private:
    ui::Prompts* prima_;
    int mostrati_ = 0;
};

} // namespace

bool ConcludiModifica(QWidget* ambito, QWidget* pulsante)
{
    QWidget* fuoco = QApplication::focusWidget();
    if (!fuoco || !ambito || (fuoco != ambito && !ambito->isAncestorOf(fuoco)))
        return true;
    // A button or a list with no cell open holds no edit.
    if (qobject_cast<QAbstractButton*>(fuoco) || qobject_cast<QAbstractItemView*>(fuoco))
        return true;
    const QPointer<QWidget> campo(fuoco);
    const bool clic = pulsante && pulsante->isVisible() && pulsante->isEnabled() &&
                      (pulsante->focusPolicy() & Qt::ClickFocus) &&
                      pulsante->window() == fuoco->window();
    int avvisi = 0;
    {
        const TAvvisiContati contati;
        if (clic)
            pulsante->setFocus(Qt::MouseFocusReason);
        else
            fuoco->clearFocus();
        avvisi = contati.Mostrati();
    }
    if (avvisi == 0 && !(campo && campo->hasFocus()))
        return true;
    // Refused: the keyboard goes back to the field at once (a check that hands it back later
    // finds it there), in sight, unless the check gave it to another place of its own.
    QWidget* ora = QApplication::focusWidget();
    if (campo && campo->isVisible() && (!ora || ora == campo || (clic && ora == pulsante)))
        RiportaAlCampo(campo);
    return false;
}

void RiportaAlCampo(QWidget* campo)
{
    if (!campo || !campo->isEnabled() || !campo->isVisibleTo(campo->window()))
        return;
    campo->setFocus(Qt::OtherFocusReason);
    PortaInVista(campo);
}

bool TestoDigitato(const QWidget* w)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return !e->isReadOnly() && e->isModified();
    if (const auto* c = qobject_cast<const QComboBox*>(w))
        return c->isEditable() && c->lineEdit() && c->lineEdit()->isModified();
    if (const auto* m = qobject_cast<const QPlainTextEdit*>(w))
        return !m->isReadOnly() && m->document()->isModified();
    return false;
}

void AvvisoSulCampo(QWidget* campo, const QString& testo)
{
    const QPointer<QWidget> rifiutato(campo);
    ui::prompts().warning(testo);
    RiportaAlCampo(rifiutato);
}

void AvvisoSulCampoInUscita(QWidget* campo, const QString& testo)
{
    const QPointer<QWidget> rifiutato(campo);
    ui::prompts().warning(testo);
    if (QWidget* c = rifiutato.data())
        Differisci(0, c, [c] { RiportaAlCampo(c); });
}

} // namespace core
