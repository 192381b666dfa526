#include "core/errori/guardia.h"

#include "core/errori/errore_utente.h"
#include "platform/db/error.h"
#include "platform/os/paths.h"
#include "platform/ui/ending.h"
#include "platform/ui/event_pump.h"
#include "platform/ui/prompts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

namespace core {

void RegistraDettaglioTecnico(const QString& testo)
{
    static std::mutex m;
    const std::lock_guard<std::mutex> tenuto(m);
    const QString cartella = os::baseFolder() + QStringLiteral("user");
    if (!QDir().mkpath(cartella))
        return;
    QFile f(cartella + QStringLiteral("/Errori.log"));
    // A log grown past a megabyte starts again: support needs the latest failures.
    const QIODevice::OpenMode modo =
        f.exists() && f.size() > 1024 * 1024 ? QIODevice::WriteOnly : QIODevice::Append;
    if (!f.open(modo | QIODevice::Text))
        return;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write((QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + testo +
             QLatin1Char('\n'))
                .toUtf8());
}

void AvvisaImpostazioniNonSalvate(const QString& nome)
{
    ui::prompts().warning(
        QStringLiteral("Attenzione: impossibile salvare le impostazioni nel file %1\nIl disco è "
                       "pieno o non è più raggiungibile, oppure il file non è scrivibile: il file "
                       "resta come era.")
            .arg(QDir::toNativeSeparators(nome)));
}

QString MotivoErroreFile(const QString& nome, const QFileDevice& f, bool scrittura)
{
    RegistraDettaglioTecnico(nome + QStringLiteral(": ") + f.errorString());
    if (f.error() == QFileDevice::PermissionsError)
        return QStringLiteral("Non si hanno i permessi per scrivere il file o la sua cartella.");
    if (scrittura || f.error() == QFileDevice::ResourceError)
        return QStringLiteral("Il disco è pieno o non è più raggiungibile: il file non è stato "
                              "scritto.");
    return QStringLiteral("La cartella del file non esiste o non è accessibile.");
}

QString TestoErroreArchivio(const db::Error& e)
{
    // A failure the system itself raised as a database error carries its own Italian text.
    if (e.status().empty())
        return e.text();
    RegistraDettaglioTecnico(e.text());
    // The archive's own rules speak the owner's language.
    if (const QString regola = e.ruleMessage(); !regola.isEmpty())
        return QStringLiteral("L'archivio ha rifiutato l'operazione: ") + regola;
    // A value the archive's own check refuses: the check is named, for whoever wrote it.
    static const QRegularExpression kVincolo(QStringLiteral("CHECK constraint \"?(\\w+)\"? on"));
    if (const QRegularExpressionMatch m = kVincolo.match(e.text()); m.hasMatch())
        return QStringLiteral("Un valore non rispetta la regola %1 dell'archivio.")
            .arg(m.captured(1));
    if (e.isLockConflict())
        return QStringLiteral("I dati sono in uso da parte di un altro operatore: riprovare più "
                              "tardi.");
    if (e.isDiskFull())
        return QStringLiteral("Il disco dell'archivio è pieno: liberare spazio e riprovare.");
    if (e.isStringTruncation())
        return QStringLiteral("Un testo è più lungo di quanto l'archivio possa contenere.");
    if (e.isDuplicateKey())
        return QStringLiteral("Un valore che deve essere unico è già presente in archivio.");
    if (e.isMalformedValue())
        return QStringLiteral("Un valore non è nella forma che l'archivio accetta.");
    if (e.isRefusedStatement())
        return QStringLiteral("L'archivio ha rifiutato l'istruzione richiesta.");
    if (e.isNotAnArchive() || e.isMissingFile() || e.isInUse())
        return QStringLiteral("L'archivio non è leggibile o non è raggiungibile.");
    return QStringLiteral("L'archivio ha segnalato un errore; i dettagli sono registrati per "
                          "l'assistenza.");
}

QString TestoEccezione(const std::exception_ptr& eccezione)
{
    try {
        std::rethrow_exception(eccezione);
    } catch (const db::Error& e) {
        if (e.isLockConflict())
            return QStringLiteral("Attenzione: i dati sono in uso da parte di un altro "
                                  "operatore.\nNulla è stato salvato: riprovare più tardi.");
        if (e.isStringTruncation())
            return QStringLiteral("Attenzione: un testo è più lungo di quanto l'archivio possa "
                                  "contenere.\nNulla è stato salvato.");
        return QStringLiteral("Errore nell'accesso all'archivio") + QLatin1Char('\n') +
               TestoErroreArchivio(e);
    } catch (const ErroreUtente& e) {
        return e.messaggio();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Memoria insufficiente: l'operazione non è stata completata.");
    } catch (const std::exception& e) {
        // The system's own errors carry Italian texts; the heading says what happened anyway.
        return QStringLiteral("Operazione non riuscita:") + QLatin1Char('\n') +
               QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Operazione non riuscita per un errore imprevisto.");
}

bool Guardia(const std::function<void()>& comando, const std::function<void()>& primaDelMessaggio)
{
    std::exception_ptr eccezione;
    try {
        comando();
        return true;
    } catch (...) {
        eccezione = std::current_exception();
    }
    // Out of the handler: what follows may open windows and run their event loops.
    try {
        if (primaDelMessaggio)
            primaDelMessaggio();
    } catch (...) {
    }
    try {
        ui::prompts().error(TestoEccezione(eccezione));
    } catch (...) {
    }
    return false;
}

namespace {

// The windows marked closed on this thread; usually none, so the guard's entries look no
// further.
thread_local std::vector<QPointer<QObject>> finestreChiuse;

} // namespace

void SegnaChiusa(QObject* finestra, bool chiusa)
{
    std::erase_if(finestreChiuse,
                  [finestra](const QPointer<QObject>& f) { return !f || f.data() == finestra; });
    if (chiusa && finestra)
        finestreChiuse.emplace_back(finestra);
}

bool InFinestraChiusa(const QObject* oggetto)
{
    if (finestreChiuse.empty())
        return false;
    for (const QObject* o = oggetto; o; o = o->parent())
        for (const QPointer<QObject>& f : finestreChiuse)
            if (f.data() == o)
                return true;
    return false;
}

namespace detail {

bool EventoDelGestore(const QEvent* e)
{
    if (e->isInputEvent())
        return true;
    switch (e->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::FocusAboutToChange:
    case QEvent::Paint:
    case QEvent::Shortcut:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

namespace {

// The objects whose handlers are running on this thread, innermost last, each with the level
// of the event loop it started in; the objects whose close or deletion waits for them.
struct TGestore
{
    QPointer<QObject> oggetto;
    int livello;
};
struct TChiusura
{
    QPointer<QObject> oggetto;
    std::function<void()> chiudi;
};
thread_local std::vector<TGestore> inCorso;
thread_local std::vector<TChiusura> daChiudere;
thread_local std::vector<QPointer<QObject>> daEliminare;

// Every library of the process links its own copy of this guard: a command of one library that
// pumps events for its progress (the print library's pagination) must learn of a close that
// another copy keeps for a command it runs. The closes kept, counted by every copy as it keeps
// and lets them go, are plain data on the application object, which all the copies share and
// which holds nothing of a library that is unloaded after its call.
constexpr char kChiusureRinviate[] = "velmo_chiusure_rinviate";

void ContaChiusure(int quante)
{
    if (quante == 0)
        return;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty(kChiusureRinviate,
                         std::max(0, app->property(kChiusureRinviate).toInt() + quante));
}

bool ChiusureRinviateAltrove()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->property(kChiusureRinviate).toInt() > 0;
}

int LivelloDelCiclo()
{
    return QThread::currentThread()->loopLevel();
}

// Whether a handler of `oggetto`, or of an object inside it, runs; with `inAttesa`, one that
// waits in an event loop started since.
bool GestoreDentro(const QObject* oggetto, bool inAttesa)
{
    const int livello = LivelloDelCiclo();
    return std::any_of(inCorso.begin(), inCorso.end(), [&](const TGestore& g) {
        if (inAttesa && g.livello >= livello)
            return false;
        for (const QObject* o = g.oggetto.data(); o; o = o->parent())
            if (o == oggetto)
                return true;
        return false;
    });
}

} // namespace

TGestoreInCorso::TGestoreInCorso(const QObject* oggetto)
{
    inCorso.push_back({const_cast<QObject*>(oggetto), LivelloDelCiclo()});
}

TGestoreInCorso::~TGestoreInCorso()
{
    inCorso.pop_back();
    if (daChiudere.empty() && daEliminare.empty())
        return;
    // The objects with no handler left inside them, taken off the lists before anything runs
    // (a close runs handlers of its own): closed, then deleted as deleteLater deletes, once the
    // event being handled is over.
    std::vector<TChiusura> chiusure;
    for (auto it = daChiudere.begin(); it != daChiudere.end();) {
        if (it->oggetto && GestoreDentro(it->oggetto.data(), false)) {
            ++it;
            continue;
        }
        chiusure.push_back(std::move(*it));
        it = daChiudere.erase(it);
    }
    ContaChiusure(-static_cast<int>(chiusure.size()));
    std::vector<QPointer<QObject>> eliminazioni;
    for (auto it = daEliminare.begin(); it != daEliminare.end();) {
        if (*it && GestoreDentro(it->data(), false)) {
            ++it;
            continue;
        }
        eliminazioni.push_back(*it);
        it = daEliminare.erase(it);
    }
    for (const TChiusura& c : chiusure)
        if (c.oggetto)
            c.chiudi();
    for (const QPointer<QObject>& o : eliminazioni)
        if (o)
            QCoreApplication::postEvent(o.data(), new QDeferredDeleteEvent());
}

bool EliminazioneRinviata(QObject* oggetto)
{
    if (!GestoreDentro(oggetto, false))
        return false;
    if (std::find(daEliminare.begin(), daEliminare.end(), oggetto) == daEliminare.end())
        daEliminare.emplace_back(oggetto);
    return true;
}

bool ComandoInAttesa(const QObject* oggetto)
{
    return GestoreDentro(oggetto, true);
}

bool ChiusuraInAttesa()
{
    return std::any_of(daChiudere.begin(), daChiudere.end(), [](const TChiusura& c) {
        return c.oggetto && GestoreDentro(c.oggetto.data(), false);
    });
}

void RinviaChiusura(QObject* oggetto, std::function<void()> chiudi)
{
    if (std::none_of(daChiudere.begin(), daChiudere.end(),
                     [oggetto](const TChiusura& c) { return c.oggetto == oggetto; })) {
        daChiudere.push_back({oggetto, std::move(chiudi)});
        ContaChiusure(1);
    }
}

namespace {

// Whether a command that lets events run stops at its step: a close waits for a command, here or
// in another library's copy of the guard, or the program's end was asked.
bool ComandoDaFermare()
{
    // The program's end is marked on the application object too: a step of any library stops.
    return ChiusuraInAttesa() || ChiusureRinviateAltrove() || ui::endAnnounced();
}

} // namespace

} // namespace detail

namespace {

// While a command pumps events, the input of the windows other than `ascolta`: dropped, so that
// no key or click reaches a window under its running command. Only what the pump's own loop
// delivers is looked at: a question asked from the progress window runs a loop of its own and
// hears its input, its modality keeping the rest away.
class TSoloInputDi : public TConGuardia<QObject>
{
public:
    TSoloInputDi(const QObject* ascolta, int livello) : ascolta_(ascolta), livello_(livello)
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool FiltroEventi(QObject* o, QEvent* e) override
    {
        // Qt hands input to a native window first, which passes it on to its widget: the widget
        // is the one looked at.
        const bool input = e->isInputEvent() || e->type() == QEvent::Shortcut;
        if (!input || o->isWindowType() || QThread::currentThread()->loopLevel() != livello_)
            return false;
        for (const QObject* p = o; p; p = p->parent())
            if (p == ascolta_)
                return false;
        // A key claimed by the widget is no shortcut of its window's.
        if (e->type() == QEvent::ShortcutOverride)
            e->accept();
        return true;
    }

private:
    const QObject* ascolta_;
    int livello_;
};

} // namespace

// The step answers for every library of the process alike: a close kept by another library's
// copy of the guard, or the program's end, stops a command of this one too.
bool PompaEventi(const QObject* ascolta)
{
    {
        const TSoloInputDi soloInput(ascolta, QThread::currentThread()->loopLevel() + 1);
        ui::deliverPendingEvents(true);
    }
    return !detail::ComandoDaFermare();
}

} // namespace core
