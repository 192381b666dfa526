#include "core/windows/pagina_record.h"

#include "core/errori/guardia.h"
#include "platform/ui/prompts.h"

#include <QAbstractItemView>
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
    collega(ButtonMemorizza, std::move(azioni.Memorizza));
    collega(ButtonAnnulla, std::move(azioni.Annulla));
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
    modalita_ = modalita;
    const bool consulta = modalita == TModalitaRecord::Consultazione;
    for (QWidget* w : std::as_const(Bloccati))
        if (w)
            w->setEnabled(consulta);
    notebook_->setCurrentIndex(consulta ? 0 : 1);
    if (consulta)
        abilita(AbilitaVista, vista_, true);
    else
        abilita(AbilitaEdit, edit_, true);
    for (QWidget* w : std::as_const(Bloccati))
        if (auto* v = qobject_cast<QAbstractItemView*>(w))
            v->viewport()->update();
    emit ModalitaCambiata(modalita);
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
