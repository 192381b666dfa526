#include "core/windows/pagina_record.h"

#include "core/windows/posto_tastiera.h"

#include "core/errori/guardia.h"
#include "core/ui/memo_limitato.h"
#include "platform/ui/prompts.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace core {

namespace {

QPushButton* Trova(QWidget* frame, std::initializer_list<const char*> nomi)
{
    if (!frame)
        return nullptr;
    for (const char* nome : nomi)
        if (auto* b = frame->findChild<QPushButton*>(QLatin1String(nome)))
            return b;
    return nullptr;
}

// A line field's width is the maximum length its frame gave it; the page moves the maximum
// around it and remembers what it set, so that a width the frame sets again later is seen.
constexpr int kSenzaLimite = 32767; // QLineEdit's own default: no width
constexpr const char* kLarghezza = "LarghezzaCampo";
constexpr const char* kImpostata = "LarghezzaImpostata";
constexpr const char* kSeguita = "LarghezzaSeguita";

bool CampoDiTesto(const QLineEdit* e)
{
    // The line fields inside combo and spin boxes belong to those, and a mask is a width.
    const QWidget* p = e->parentWidget();
    return e->inputMask().isEmpty() && !qobject_cast<const QComboBox*>(p) &&
           !qobject_cast<const QAbstractSpinBox*>(p);
}

int Larghezza(QLineEdit* e)
{
    const QVariant impostata = e->property(kImpostata);
    if (!impostata.isValid() || impostata.toInt() != e->maxLength())
        e->setProperty(kLarghezza, e->maxLength());
    return e->property(kLarghezza).toInt();
}

void Imposta(QLineEdit* e, int massimo)
{
    if (e->maxLength() != massimo) {
        // A new maximum sets the text again: the cursor and the modified flag stay as they were.
        const int cursore = e->cursorPosition();
        const bool modificato = e->isModified();
        e->setMaxLength(massimo);
        e->setCursorPosition(cursore);
        e->setModified(modificato);
    }
    e->setProperty(kImpostata, massimo);
}

// Typing stays within the width; a longer text already there is kept whole and may be edited
// within its own length.
void Trattieni(QLineEdit* e)
{
    const int larghezza = Larghezza(e);
    if (larghezza < kSenzaLimite)
        Imposta(e, std::max(larghezza, static_cast<int>(e->text().size())));
}

// Once the user's text fits the width (shortened, emptied, typed over), the width holds.
void Adatta(QLineEdit* e)
{
    const int larghezza = Larghezza(e);
    if (larghezza < kSenzaLimite && e->text().size() <= larghezza)
        Imposta(e, larghezza);
}

// Whatever is set into the field next is shown whole.
void Libera(QLineEdit* e)
{
    if (Larghezza(e) < kSenzaLimite)
        Imposta(e, kSenzaLimite);
}

} // namespace

TPaginaRecord::TPaginaRecord(QWidget* padre, const QString& nomeNotebook)
    : QObject(padre), notebook_(new QStackedWidget(padre))
{
    notebook_->setObjectName(nomeNotebook);
}

const QString& TPaginaRecord::MessaggioBloccoPerso()
{
    static const QString testo = QStringLiteral(
        "Le modifiche non sono state memorizzate e il record non è più riservato a questa "
        "modifica: è in uso da parte di un altro operatore o è stato cancellato. La modifica "
        "viene chiusa");
    return testo;
}

void TPaginaRecord::Monta(QWidget* vista, QWidget* edit, bool nomiPagine)
{
    vista_ = vista;
    edit_ = edit;
    const auto pagina = [this, nomiPagine](QWidget* frame, const QString& nome) {
        if (!nomiPagine) {
            notebook_->addWidget(frame);
            return;
        }
        auto* p = new QWidget(notebook_);
        p->setObjectName(nome);
        auto* l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(frame);
        notebook_->addWidget(p);
    };
    pagina(vista, QStringLiteral("Consultazione"));
    pagina(edit, QStringLiteral("Inserimento"));
    ButtonNuovo = Trova(vista, {"ButtonNuovo"});
    ButtonEdita = Trova(vista, {"ButtonEdita", "ButtonEdit"});
    ButtonElimina = Trova(vista, {"ButtonElimina"});
    ButtonMemorizza = Trova(edit, {"ButtonMemorizza"});
    ButtonAnnulla = Trova(edit, {"ButtonAnnulla"});
    notebook_->setCurrentIndex(0);
    Larghezze(false);
}

void TPaginaRecord::Larghezze(bool trattieni)
{
    const auto campi = [](QWidget* frame) {
        QList<QLineEdit*> l;
        if (frame)
            for (QLineEdit* e : frame->findChildren<QLineEdit*>())
                if (CampoDiTesto(e))
                    l << e;
        return l;
    };
    // The view frame only shows: its fields never cut what they are given.
    for (QLineEdit* e : campi(vista_))
        if (e->isReadOnly())
            Libera(e);
    for (QLineEdit* e : campi(edit_)) {
        if (!e->property(kSeguita).toBool()) {
            e->setProperty(kSeguita, true);
            core::Collega(e, &QLineEdit::textEdited, this, [this, e] {
                if (modalita_ != TModalitaRecord::Consultazione)
                    Adatta(e);
            });
        }
        if (trattieni)
            Trattieni(e);
        else
            Libera(e);
    }
    // The memos given a width (LimitaMemo) follow the same rule: whole when filled, typing held
    // to the width or to the longer text loaded, the width again once the text fits it.
    if (!edit_)
        return;
    for (QPlainTextEdit* m : edit_->findChildren<QPlainTextEdit*>()) {
        const int larghezza = LarghezzaMemo(*m);
        if (larghezza <= 0)
            continue;
        if (!m->property(kSeguita).toBool()) {
            m->setProperty(kSeguita, true);
            core::Collega(m, &QPlainTextEdit::textChanged, this, [this, m, larghezza] {
                if (modalita_ != TModalitaRecord::Consultazione &&
                    m->toPlainText().size() <= larghezza)
                    LimiteMemo(*m, larghezza);
            });
        }
        LimiteMemo(*m,
                   trattieni ? std::max(larghezza, static_cast<int>(m->toPlainText().size())) : 0);
    }
}

void TPaginaRecord::Collega(TAzioni azioni)
{
    // Once: a second wiring would run every step twice.
    if (collegata_)
        return;
    collegata_ = true;
    const auto collega = [this](QPushButton* b, std::function<void()> passo) {
        if (b && passo)
            core::Collega(b, &QPushButton::clicked, this, [passo = std::move(passo)] { passo(); });
    };
    collega(ButtonNuovo, std::move(azioni.Nuovo));
    collega(ButtonEdita, std::move(azioni.Edita));
    collega(ButtonElimina, std::move(azioni.Elimina));
    if (azioni.Memorizza)
        collega(ButtonMemorizza, [this, passo = std::move(azioni.Memorizza)] {
            if (ConcludiModifica())
                passo();
        });
    if (!PassoAnnulla)
        PassoAnnulla = azioni.Annulla;
    collega(ButtonAnnulla, std::move(azioni.Annulla));
}

void TPaginaRecord::PremiAnnulla()
{
    if (ButtonAnnulla && ButtonAnnulla->isEnabled())
        ButtonAnnulla->click();
    else if (PassoAnnulla)
        PassoAnnulla();
}

void TPaginaRecord::SettaggioInterfaccia(TModalitaRecord modalita)
{
    const auto abilita = [](const std::function<void(bool)>& f, QWidget* frame, bool si) {
        if (f)
            f(si);
        else if (frame)
            frame->setEnabled(si);
    };
    abilita(AbilitaVista, vista_, false);
    abilita(AbilitaEdit, edit_, false);
    const bool consulta = modalita == TModalitaRecord::Consultazione;
    const bool finita = consulta && modalita_ != TModalitaRecord::Consultazione;
    modalita_ = modalita;
    // The edit frame is filled in browse mode, before it is shown: nothing is cut then.
    Larghezze(!consulta);
    for (QWidget* w : std::as_const(Bloccati))
        if (w)
            w->setEnabled(consulta);
    notebook_->setCurrentIndex(consulta ? 0 : 1);
    if (consulta) {
        abilita(AbilitaVista, vista_, true);
    } else {
        abilita(AbilitaEdit, edit_, true);
        FuocoSullEdit();
    }
    for (QWidget* w : std::as_const(Bloccati))
        if (auto* v = qobject_cast<QAbstractItemView*>(w))
            v->viewport()->update();
    // An edit that ends gives the keyboard back to the page's list, on its row: the frame it
    // was typed in is off, and the toolkit would pass the focus to whatever follows it.
    if (finita)
        for (QWidget* w : std::as_const(Bloccati))
            if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
                FuocoSullaPagina(TGenerePagina::Lista, v->parentWidget(), v);
                break;
            }
    emit ModalitaCambiata(modalita);
}

QWidget* TPaginaRecord::FuocoSullEdit()
{
    return FuocoSullaPagina(TGenerePagina::Edit, notebook_->currentWidget(),
                            CampoIniziale ? CampoIniziale() : nullptr);
}

bool TPaginaRecord::ConcludiModifica()
{
    return core::ConcludiModifica(notebook_, ButtonMemorizza);
}

bool TPaginaRecord::SalvataggioRifiutato(const std::function<void()>& riapri)
{
    if (ChiusaDopoRifiuto()) {
        if (riapri)
            riapri();
    } else {
        PortaInVista(notebook_->window()->focusWidget());
    }
    return false;
}

bool TPaginaRecord::ChiusaDopoRifiuto()
{
    if (modalita_ == TModalitaRecord::Consultazione || !motore_ ||
        motore_->Modalita() != TModalitaRecord::Consultazione)
        return false;
    SettaggioInterfaccia(TModalitaRecord::Consultazione);
    ui::prompts().warning(MessaggioBloccoPerso());
    return true;
}

} // namespace core
