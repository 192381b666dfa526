#pragma once

#include "core/errori/guardia.h"

#include "core/datamodules/chiamata.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <QtGlobal>

#include <functional>
#include <memory>

class QPushButton;

namespace core {

class TFinestraModulo;

// The heap cell holding a window opened by the host; the window frees it when destroyed.
struct TCellaFinestra
{
    TFinestraModulo* Finestra = nullptr;
};

// What the windows the host opens share: they borrow the opener's data module (and through it
// the context object), restore their position when they open and save it when they close
// (project 522 and their own situation code), and, when opened by the host without waiting,
// free the data module, the context object and themselves on close.
class TFinestraModulo : public core::TConGuardia<QWidget>
{
    Q_OBJECT

public:
    TFinestraModulo(QWidget* owner, TCellaDataModule* cellaDataModule, int situazione);
    // A window working on a business data module of its own kind (the registers): the context
    // comes from its cell and the position is kept under `codiceProgetto`.
    TFinestraModulo(QWidget* owner, TCellaContesto* cellaContesto, int codiceProgetto,
                    int situazione);
    ~TFinestraModulo() override;

    TCellaDataModule* CellaDataModule;
    TCellaContesto* CellaContesto;
    std::unique_ptr<TCellaFinestra> CellaFinestra;
    // Opened by the host without waiting: the window holds the call's objects (PrendiChiamata)
    // and ends them when it closes.
    bool AperturaEsterna = false;
    void PrendiChiamata(std::unique_ptr<TChiamata> chiamata);
    // Made with a data module of its own (the openers always lend theirs).
    bool PossiedeDataModule = false;
    const int SituazioneFinestra;

    TDataModuleVelmo* DataModule() const;
    // The project the window's position and grid layouts are kept under.
    int CodiceProgetto() const;
    TTabXForm* Contesto() const;
    // "<titolo> - Ditta: <ditta> - Utente: <nome>"
    QString Didascalia(const QString& titolo) const;
    // A page of the window with a way back of its own (a tab's "Torna a scheda", a page's
    // "Main"): Esc with nothing to cancel there presses `pulsante`, and while that cannot be
    // pressed does nothing, instead of closing the window.
    void ImpostaViaDiRitorno(QWidget* pagina, QPushButton* pulsante);
    // The same for a page with no button of its own: Esc there runs `torna`.
    void ImpostaViaDiRitorno(QWidget* pagina, std::function<void()> torna);

signals:
    // The window has closed (after its position was saved).
    void chiusa();

protected:
    // Loads the icon and restores the saved position; the windows call it at the end of their
    // own initialisation.
    void Inizializzazione();
    // Loads "Grafica/VELMO1.ICO" of the base folder as the window icon when that file exists.
    void CaricaIcona();
    // A window may refuse to close (it then shows why), or ask first about what is not saved.
    // It is asked once the field with the keyboard has ended its edit (ConcludiModifica), so
    // that text typed and not yet left counts as a change.
    virtual bool PuoChiudere() { return true; }
    // The program is ending (ui::endAnnounced) and nobody is there to answer: every edit in
    // progress is dropped as its cancel drops it (a new row's skeleton removed, a row's lock
    // given back, lines changed in memory forgotten), writing nothing, so that the window closes.
    // Runs before PuoChiudere, and again when the end was asked while PuoChiudere refused.
    virtual void AbbandonaModifiche() {}
    // What a window stores when it closes, before the call's objects go.
    virtual void AllaChiusura() {}
    void closeEvent(QCloseEvent* event) override;
    // Esc that no field and no page took (see keyPressEvent): what the window does with it
    // (the way back of the page in sight, else the window's close, unless a window leaves a
    // page of its own first).
    virtual void TastoEsc();
    // Esc on a page in sight that has a way back of its own (ImpostaViaDiRitorno): presses it
    // when it can be pressed. False when no such page is in sight.
    bool PremiViaDiRitorno();
    // Esc reaches the page the user works on before the window: an edit in progress on a
    // record page (TPaginaRecord) is cancelled as that page's "Annulla" cancels it, the one in
    // sight first; an open list page (TPaginaLista) takes back its changes as its "Annulla"
    // does or, with none, is left as its "Chiudi" leaves it. Then TastoEsc.
    // Enter (either key) that no control took presses the window's default button
    // (QPushButton::setDefault), as a dialog's Enter does, or the button with the keyboard;
    // a window with no default button lets it go by.
    void keyPressEvent(QKeyEvent* event) override;
    // The window's own default button in sight, or null. The window's default buttons are
    // looked for once, among all its widgets, and again only when its children change, when it
    // is shown again or when one of those found is gone (ChildAdded, ChildRemoved, Show): an
    // Enter does not walk every widget of a large window. A button made default later, deep
    // inside a window already shown, is found once the window's own children change.
    QPushButton* PulsantePredefinito() const;
    void childEvent(QChildEvent* event) override;

public:
    // The first show fits the window to the screen it opens on, before the window system
    // places it: its frame then stands where the place kept says, title bar on the screen
    // (core::AdattaAlPrimoIngresso).
    void setVisible(bool visible) override;

private:
    struct TViaDiRitorno
    {
        QPointer<QWidget> pagina;
        std::function<void()> torna;
    };
    QList<TViaDiRitorno> vieDiRitorno_;
    bool adattata_ = false;
    // The default buttons of the window, in the order of its widgets, and whether they were
    // looked for since its children last changed.
    mutable QList<QPointer<QPushButton>> predefiniti_;
    mutable bool predefinitiCercati_ = false;
    std::unique_ptr<TChiamata> chiamata_;
    int codiceProgetto_ = 0;
};

// Opens a window of class `Finestra` as the host's entries open one without waiting: the call's
// objects for `utente`, the window written into the host's window table under `idFinestra`,
// and the window holding the call until it closes. Nothing opens when the call cannot start
// (the data module has said why).
template <typename Finestra> void ApriSenzaAttesa(int utente, qint64 idFinestra, QObject* owner)
{
    std::unique_ptr<TChiamata> c = TChiamata::Avvia(utente, owner);
    if (!c)
        return;
    auto* f = new Finestra(nullptr, c->CellaDataModule());
    f->CellaFinestra = std::make_unique<TCellaFinestra>(TCellaFinestra{f});
    c->Contesto()->ScritturaHandleDiApertura(idFinestra, static_cast<qint64>(f->winId()));
    f->PrendiChiamata(std::move(c));
    f->show();
}

// Shows `finestra` modal to the whole application and returns when it has closed.
void MostraEAttendiChiusura(TFinestraModulo* finestra);

} // namespace core
