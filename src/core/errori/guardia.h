#pragma once

// The one guard every slot, timer and event handler of the library's windows runs inside. Qt
// cannot carry an exception through its event loop: one that got there would end the host
// program. Inside the guard whatever a handler throws stops, is shown in Italian through the
// prompts and the window goes on; the transactions the handler had open roll back as their
// owners go out of scope, so nothing is left half written.
//
// Windows connect their signals with Collega (never with QObject::connect), defer calls with
// Differisci (never with QTimer::singleShot) and derive from TConGuardia<their Qt base>, which
// runs every event the window receives (keys, mouse, close, show, paint), those a list, a memo or
// a scroll area receives through its viewport, and every event it filters for its children
// inside the guard.
//
// The guard also knows whose handlers are running, so that no window goes under a command of
// its own. A window (or any widget made on TConGuardia) asked to close while a handler of its
// own, or of an object inside it, waits in an event loop started since (a command waiting on its
// prompt, and Esc or the program's end arriving in the prompt's loop) first closes the modal
// windows open inside it, as cancelled, so that the command gets its answer, and closes once
// the last such handler has returned; its deletion likewise waits for every handler inside it.
//
// A window whose close is accepted, which may have released what its handlers work on (its
// call: context, archives, data module), is marked closed (SegnaChiusa) until it is shown
// again: from then on nothing whose context lies inside it runs through the guard (a slot, a
// timer's, a deferred call, an event filter, an event of its own code: keys, mouse, wheel,
// context menu, shortcut, focus, paint, the pointer entering or leaving, a drag or a drop, on a
// widget or on a list's or a memo's viewport), however long its deletion waits; its deletion,
// its close, its showing and Qt's own upkeep of it still go through. A widget made on TConGuardia
// is marked so as its deletion begins, whether it was closed or not.

#include <QEvent>
#include <QFileDevice>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

class QAbstractScrollArea;
class QWidget;

namespace db {
class Error;
}

namespace core {

// The Italian text the user is shown for an exception: the message of the system's own
// errors, TestoErroreArchivio for a database error.
QString TestoEccezione(const std::exception_ptr& eccezione);

// The Italian sentence for a failure of the archive: its known causes (another operator holding
// the data, a text too long, a value already present, a value of the wrong form, a statement
// the archive refuses, a file that is no archive, a full disk) in the user's words, any other
// as a failure of the archive. The engine's own words never reach the sentence: they are kept
// for support by RegistraDettaglioTecnico.
QString TestoErroreArchivio(const db::Error& errore);

// Why the file `nome` could not be opened (`scrittura` false) or written, in the user's words:
// permissions, a full or unreachable disk, a folder that is not there. The system's own text
// ("Unknown error", "File too large") goes to RegistraDettaglioTecnico.
QString MotivoErroreFile(const QString& nome, const QFileDevice& file, bool scrittura);

// Tells the user that settings could not be saved in the file `nome` (an INI file whose write
// failed: a full or unreachable disk, a file not writable); the file keeps what it held.
void AvvisaImpostazioniNonSalvate(const QString& nome);

// Keeps an engine's or a library's own words for support, never shown: appended, with the
// time, to "Errori.log" in the user folder of the base folder (readable by its owner only).
void RegistraDettaglioTecnico(const QString& testo);

// Runs `comando`; whatever it throws stops here and is shown as an error through the prompts.
// `primaDelMessaggio`, when given, runs after a failure and before the message (a window puts
// its state back there). Answers whether the command ran to its end.
bool Guardia(const std::function<void()>& comando,
             const std::function<void()>& primaDelMessaggio = {});

// The one way a command lets the events waiting run while it works (a progress window brought up
// to date, its "Annulla", the program's end): a loop of its own, which the guard counts as a
// wait of the command just as it counts a question's loop, so the close and the deletion of the
// window whose command pumps wait until the command returns. Meanwhile input reaches only
// `ascolta` and what lies inside it (the progress window, or the window whose own Esc stops the
// work; with none, no window at all), and the questions asked from there; the windows beneath
// hear nothing. Answers false once a close waits for the running command (the user's or the
// program's end): the command stops there as on its "Annulla", and opens nothing more.
bool PompaEventi(const QObject* ascolta = nullptr);

// Marks `finestra` closed (`chiusa` false takes the mark away, as the window is shown again).
void SegnaChiusa(QObject* finestra, bool chiusa = true);
// Whether `oggetto` is, or lies inside, a window marked closed.
bool InFinestraChiusa(const QObject* oggetto);

namespace detail {

// A handler of `oggetto` (an event of its own or filtered by it, a slot or a deferred call it is
// the context of) running for the life of this object.
class TGestoreInCorso
{
public:
    explicit TGestoreInCorso(const QObject* oggetto);
    ~TGestoreInCorso();
    TGestoreInCorso(const TGestoreInCorso&) = delete;
    TGestoreInCorso& operator=(const TGestoreInCorso&) = delete;
};

// Whether `oggetto`'s deletion waits, because a handler of its own or of an object inside it
// runs: it is then deleted (deferred again) as the last of those handlers returns.
bool EliminazioneRinviata(QObject* oggetto);
// Whether a handler of `oggetto`'s own, or of an object inside it, waits in an event loop
// started since (on a question, or letting events run through PompaEventi).
bool ComandoInAttesa(const QObject* oggetto);
// Keeps `oggetto`'s close for later, a command of its own waiting (ComandoInAttesa): `chiudi`
// runs as the last handler inside it returns.
void RinviaChiusura(QObject* oggetto, std::function<void()> chiudi);
// Whether the close of a window waits for a handler running now (see RinviaChiusura).
bool ChiusuraInAttesa();
// Whether `e` runs code of its receiver's own rather than keep Qt's state of it: what a closed
// window receives is delivered only when it does not.
bool EventoDelGestore(const QEvent* e);

template <typename F, typename Tupla, typename Indici> struct InvocabileCon;
template <typename F, typename Tupla, std::size_t... I>
struct InvocabileCon<F, Tupla, std::index_sequence<I...>>
    : std::is_invocable<F&, std::tuple_element_t<I, Tupla>...>
{
};

// Calls `f` with as many of the signal's arguments as it takes, the first ones, as Qt does
// with a slot that takes fewer arguments than its signal.
template <std::size_t N, typename F, typename Tupla> void ChiamaConIPrimi(F& f, Tupla& argomenti)
{
    if constexpr (InvocabileCon<F, Tupla, std::make_index_sequence<N>>::value) {
        [&]<std::size_t... I>(std::index_sequence<I...>)
        {
            std::invoke(f, std::get<I>(argomenti)...);
        }
        (std::make_index_sequence<N>{});
    } else {
        static_assert(N > 0, "the slot takes none of the signal's arguments");
        if constexpr (N > 0)
            ChiamaConIPrimi<N - 1>(f, argomenti);
    }
}

} // namespace detail

// QObject::connect with the slot run inside the guard. `contesto` ends the connection when it
// is destroyed, as with QObject::connect.
template <typename Segnale, typename Slot>
QMetaObject::Connection Collega(const typename QtPrivate::FunctionPointer<Segnale>::Object* da,
                                Segnale segnale, const QObject* contesto, Slot slot,
                                Qt::ConnectionType tipo = Qt::AutoConnection)
{
    if constexpr (std::is_member_function_pointer_v<Slot>) {
        using Classe = typename QtPrivate::FunctionPointer<Slot>::Object;
        auto* ricevente = const_cast<Classe*>(static_cast<const Classe*>(contesto));
        auto chiamata = [ricevente, slot](auto&&... a)
            -> decltype(std::invoke(slot, ricevente, std::forward<decltype(a)>(a)...)) {
            return std::invoke(slot, ricevente, std::forward<decltype(a)>(a)...);
        };
        return Collega(da, segnale, contesto, std::move(chiamata), tipo);
    } else {
        return QObject::connect(
            da, segnale, contesto,
            [slot = std::move(slot), contesto](auto&&... a) mutable {
                if (InFinestraChiusa(contesto))
                    return;
                const detail::TGestoreInCorso inCorso(contesto);
                auto argomenti = std::forward_as_tuple(a...);
                Guardia([&] { detail::ChiamaConIPrimi<sizeof...(a)>(slot, argomenti); });
            },
            tipo);
    }
}

// QTimer::singleShot with the slot run inside the guard: a call left to the event loop (a
// focus given after the current event, a deferred refresh) after `ms` milliseconds. Nothing
// runs when `contesto` is destroyed first, nor once it lies inside a window marked closed.
template <typename Slot> void Differisci(int ms, const QObject* contesto, Slot slot)
{
    QTimer::singleShot(ms, contesto, [slot = std::move(slot), contesto]() mutable {
        if (InFinestraChiusa(contesto))
            return;
        const detail::TGestoreInCorso inCorso(contesto);
        Guardia([&] { slot(); });
    });
}

namespace detail {

// A scroll area's viewport (a list's rows, a memo's text, the frames of a page) hands its mouse,
// wheel, paint, drag and menu events to the area's viewportEvent, never to its event(): the
// guard takes them there as it takes the area's own.
template <typename Base> class TAreaConGuardia : public Base
{
public:
    using Base::Base;

protected:
    bool viewportEvent(QEvent* e) final
    {
        if (EventoDelGestore(e) && InFinestraChiusa(this))
            return false;
        const TGestoreInCorso inCorso(this);
        bool gestito = false;
        Guardia([&] { gestito = Base::viewportEvent(e); });
        return gestito;
    }
};

template <typename Base>
using BaseConGuardia =
    std::conditional_t<std::is_base_of_v<QAbstractScrollArea, Base>, TAreaConGuardia<Base>, Base>;

} // namespace detail

// A window or widget of the library, or any object of it that filters events (a delegate for
// its editors, a helper watching a list): every event it receives, and every event it filters
// for another object, is handled inside the guard (a scroll area's viewport's too). The entry
// points are final, so no handler of a derived window can run outside the guard: a window that
// filters events for its children overrides FiltroEventi instead of eventFilter.
template <typename Base> class TConGuardia : public detail::BaseConGuardia<Base>
{
    using Sotto = detail::BaseConGuardia<Base>;

public:
    using Sotto::Sotto;
    // Its own part and that of the classes made on it are gone from here on, while Qt's part
    // still closes it, hides it and moves the focus out of it (a window deleted open, or deleted
    // with its owner): nothing inside it runs through the guard on the way out.
    ~TConGuardia() override { SegnaChiusa(this); }

    bool event(QEvent* e) final
    {
        if (e->type() == QEvent::DeferredDelete && detail::EliminazioneRinviata(this))
            return true;
        if constexpr (std::is_base_of_v<QWidget, Base>) {
            if (e->type() == QEvent::Close && detail::ComandoInAttesa(this)) {
                e->ignore();
                // Refused by the window itself, which said why: nothing is kept for later.
                if (ChiusuraRifiutataNelComando())
                    return true;
                detail::RinviaChiusura(this, [this] { this->close(); });
                // The command waiting on a question of this window is answered: cancelled.
                const auto figli = this->template findChildren<QWidget*>();
                for (auto f = figli.rbegin(); f != figli.rend(); ++f)
                    if ((*f)->isWindow() && (*f)->isModal() && (*f)->isVisible())
                        (*f)->close();
                return true;
            }
        }
        if (detail::EventoDelGestore(e) && InFinestraChiusa(this))
            return false;
        const detail::TGestoreInCorso inCorso(this);
        bool gestito = false;
        Guardia([&] { gestito = Base::event(e); });
        return gestito;
    }
    bool eventFilter(QObject* o, QEvent* e) final
    {
        if (InFinestraChiusa(this))
            return false;
        const detail::TGestoreInCorso inCorso(this);
        bool filtrato = false;
        Guardia([&] { filtrato = FiltroEventi(o, e); });
        return filtrato;
    }

protected:
    virtual bool FiltroEventi(QObject* o, QEvent* e) { return Base::eventFilter(o, e); }
    // Asked, inside the guard, when the window's close comes while a command of its own waits:
    // true when the window refuses that close and has said why (a recalls send the user must
    // let end), so that the close is dropped rather than kept for the command's return. Never
    // true for the program's end.
    virtual bool RifiutaChiusuraNelComando() { return false; }

private:
    bool ChiusuraRifiutataNelComando()
    {
        const detail::TGestoreInCorso inCorso(this);
        bool rifiutata = false;
        Guardia([&] { rifiutata = RifiutaChiusuraNelComando(); });
        return rifiutata;
    }
};

} // namespace core
