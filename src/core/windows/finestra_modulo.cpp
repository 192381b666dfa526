#include "core/windows/finestra_modulo.h"

#include "core/context/posizioni_form.h"
#include "core/ui/adatta_schermo.h"
#include "core/ui/icona_finestra.h"
#include "core/ui/tastiera.h"
#include "core/windows/pagina_lista.h"
#include "core/windows/pagina_record.h"
#include "core/windows/posto_tastiera.h"
#include "platform/os/paths.h"
#include "platform/ui/ending.h"
#include "platform/ui/prompts.h"

#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>

namespace core {

TFinestraModulo::TFinestraModulo(QWidget* owner, TCellaDataModule* cellaDataModule, int situazione)
    : TConGuardia<QWidget>(owner, Qt::Window), CellaDataModule(cellaDataModule),
      CellaContesto(cellaDataModule && cellaDataModule->DataModule
                        ? cellaDataModule->DataModule->CellaContesto
                        : nullptr),
      SituazioneFinestra(situazione)
{
    setFont(QFont(QStringLiteral("Tahoma"), 10));
}

TFinestraModulo::TFinestraModulo(QWidget* owner, TCellaContesto* cellaContesto, int codiceProgetto,
                                 int situazione)
    : TConGuardia<QWidget>(owner, Qt::Window), CellaDataModule(nullptr),
      CellaContesto(cellaContesto), SituazioneFinestra(situazione), codiceProgetto_(codiceProgetto)
{
    setFont(QFont(QStringLiteral("Tahoma"), 10));
}

TFinestraModulo::~TFinestraModulo() = default;

int TFinestraModulo::CodiceProgetto() const
{
    if (codiceProgetto_ != 0)
        return codiceProgetto_;
    return DataModule() ? DataModule()->CodiceProgetto : 0;
}

void TFinestraModulo::PrendiChiamata(std::unique_ptr<TChiamata> chiamata)
{
    chiamata_ = std::move(chiamata);
    AperturaEsterna = true;
}

TDataModuleVelmo* TFinestraModulo::DataModule() const
{
    return CellaDataModule ? CellaDataModule->DataModule : nullptr;
}

TTabXForm* TFinestraModulo::Contesto() const
{
    return CellaContesto ? CellaContesto->Contesto : nullptr;
}

QString TFinestraModulo::Didascalia(const QString& titolo) const
{
    const TTabXForm* c = Contesto();
    return titolo + QStringLiteral(" - Ditta: ") + (c ? c->Ditta : QString()) +
           QStringLiteral(" - Utente: ") + (c ? c->NomeUtente : QString());
}

void TFinestraModulo::ImpostaViaDiRitorno(QWidget* pagina, QPushButton* pulsante)
{
    ImpostaViaDiRitorno(pagina, [b = QPointer<QPushButton>(pulsante)] {
        if (b && b->isVisible() && b->isEnabled())
            b->click();
    });
}

void TFinestraModulo::ImpostaViaDiRitorno(QWidget* pagina, std::function<void()> torna)
{
    vieDiRitorno_.append({pagina, std::move(torna)});
}

bool TFinestraModulo::PremiViaDiRitorno()
{
    for (const TViaDiRitorno& v : vieDiRitorno_) {
        if (!v.pagina || !v.pagina->isVisible())
            continue;
        v.torna();
        return true;
    }
    return false;
}

void TFinestraModulo::TastoEsc()
{
    if (!PremiViaDiRitorno())
        close();
}

void TFinestraModulo::CaricaIcona()
{
    core::ImpostaIconaVelmo(this);
}

void TFinestraModulo::Inizializzazione()
{
    CaricaIcona();
    TTabXForm* c = Contesto();
    if (!c || !c->IBDatabase1.connected())
        return;
    try {
        RipristinaPosizioneForm(this, c->GetNumUser(), SituazioneFinestra, CodiceProgetto(),
                                c->IBDatabase1);
    } catch (const db::Error&) {
        ui::prompts().error(TestoEccezione(std::current_exception()));
    }
}

namespace {

// The page of `finestra` that takes Esc: an edit in progress (the one in sight first), then
// the list page in sight. Each is made by the one base of its kind, so no window can leave
// one out.
bool EscSullaPagina(QWidget& finestra)
{
    const auto mia = [&finestra](const QWidget* w) { return w && w->window() == &finestra; };
    TPaginaRecord* inModifica = nullptr;
    bool inVista = false;
    for (TPaginaRecord* p : finestra.findChildren<TPaginaRecord*>()) {
        if (!mia(p->Notebook()) || p->Modalita() == TModalitaRecord::Consultazione)
            continue;
        if (p->Notebook()->isVisible()) {
            inModifica = p;
            inVista = true;
            break;
        }
        if (!inModifica)
            inModifica = p;
    }
    if (inModifica && inVista) {
        inModifica->PremiAnnulla();
        return true;
    }
    for (TPaginaLista* l : finestra.findChildren<TPaginaLista*>())
        if (mia(l) && l->isVisible()) {
            l->TastoEsc();
            return true;
        }
    if (inModifica) {
        inModifica->PremiAnnulla();
        return true;
    }
    return false;
}

} // namespace

QPushButton* TFinestraModulo::PulsantePredefinito() const
{
    const auto unoPerso = [this] {
        return std::any_of(predefiniti_.cbegin(), predefiniti_.cend(),
                           [](const QPointer<QPushButton>& b) { return b.isNull(); });
    };
    if (!predefinitiCercati_ || unoPerso()) {
        predefiniti_.clear();
        for (QPushButton* b : findChildren<QPushButton*>())
            if (b->isDefault())
                predefiniti_ << b;
        predefinitiCercati_ = true;
    }
    for (const QPointer<QPushButton>& b : std::as_const(predefiniti_))
        if (b->isDefault() && b->window() == this && b->isVisible())
            return b;
    return nullptr;
}

void TFinestraModulo::childEvent(QChildEvent* event)
{
    if (event->added() || event->removed())
        predefinitiCercati_ = false;
    TConGuardia<QWidget>::childEvent(event);
}

void TFinestraModulo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (!EscSullaPagina(*this))
            TastoEsc();
        return;
    }
    // Enter that no control took (a memo, a list's cell editor, a combo's open list, a search
    // frame take their own), in a window with a default button: that button, as in a dialog;
    // a button with the keyboard is the one Enter presses, as a dialog's is.
    const auto modificatori = event->modifiers() & ~Qt::KeypadModifier;
    if (TastoInvio(event) && modificatori == Qt::NoModifier) {
        if (QPushButton* predefinito = PulsantePredefinito()) {
            event->accept();
            auto* fuoco = qobject_cast<QPushButton*>(focusWidget());
            QPushButton* premuto =
                fuoco && fuoco->window() == this && fuoco->isVisible() ? fuoco : predefinito;
            if (premuto->isEnabled())
                premuto->click();
            return;
        }
    }
    TConGuardia<QWidget>::keyPressEvent(event);
}

void TFinestraModulo::setVisible(bool visible)
{
    // Shown again by its owner: its handlers run again.
    if (visible) {
        SegnaChiusa(this, false);
        predefinitiCercati_ = false;
    }
    AdattaAlPrimoIngresso(*this, visible, adattata_);
    TConGuardia<QWidget>::setVisible(visible);
}

void TFinestraModulo::closeEvent(QCloseEvent* event)
{
    // Closed already (its close waited, or the end closes every window): nothing of it runs.
    if (InFinestraChiusa(this)) {
        event->accept();
        emit chiusa();
        return;
    }
    // Accepted only at the end: a failure on the way (shown by the guard) leaves the window
    // open and whole.
    event->ignore();
    if (ui::endAnnounced())
        AbbandonaModifiche();
    // The window's question about what is not saved (or its refusal to close) is asked about
    // what the fields hold: text typed and not yet left ends its edit first, as a save ends it,
    // so that it reaches its row and counts as a change. A field that refuses its text has said
    // so, and the window stays open with the keyboard on it.
    QPointer<QWidget> campo;
    if (!ui::endAnnounced()) {
        QWidget* fuoco = QApplication::focusWidget();
        if (fuoco && fuoco->window() == this && TestoDigitato(fuoco)) {
            campo = fuoco;
            if (!ConcludiModifica(this))
                return;
        }
    }
    if (!PuoChiudere()) {
        // The end was asked while the refusal was being said (its close, arriving inside this
        // one, did nothing): the edit goes as it goes at the end, and the window closes.
        if (!ui::endAnnounced()) {
            // Staying open, the window gives the keyboard back to the field it took it from.
            if (campo && !focusWidget())
                RiportaAlCampo(campo);
            return;
        }
        AbbandonaModifiche();
        if (!PuoChiudere())
            return;
    }
    TTabXForm* c = Contesto();
    // The place is kept without waiting and without a word to the user: the window closes
    // all the same.
    if (c && c->IBDatabase1.connected())
        SalvaPosizioneForm(this, c->GetNumUser(), SituazioneFinestra, CodiceProgetto(),
                           c->IBDatabase1);
    AllaChiusura();
    if (AperturaEsterna) {
        CellaDataModule = nullptr;
        CellaContesto = nullptr;
        chiamata_.reset();
        setAttribute(Qt::WA_DeleteOnClose);
        for (QTimer* t : findChildren<QTimer*>())
            t->stop();
    }
    event->accept();
    emit chiusa();
    // Its timers, deferred calls and handlers run no more, however long its deletion waits
    // (a handler inside it still running): the call they work on may be gone.
    SegnaChiusa(this);
}

void MostraEAttendiChiusura(TFinestraModulo* finestra)
{
    finestra->setWindowModality(Qt::ApplicationModal);
    QEventLoop attesa;
    Collega(finestra, &TFinestraModulo::chiusa, &attesa, &QEventLoop::quit);
    finestra->show();
    attesa.exec();
}

} // namespace core
