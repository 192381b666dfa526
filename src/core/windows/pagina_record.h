#pragma once

// TPaginaRecord: one record page, wherever it stands (alone in a record window, or as one of
// the pages or panels of a larger window): the view frame and the edit frame in a notebook of
// two pages, the mode, the statement engine of the page's table (TMotoreRecord, when the page
// has one) and the standard buttons of the two frames, found by their names and wired once:
//
//   view frame: "ButtonNuovo", "ButtonEdita" (or "ButtonEdit"), "ButtonElimina";
//   edit frame: "ButtonMemorizza", "ButtonAnnulla".
//
// How an owner uses it:
//  1. Make it with the notebook's parent and name, hand it the frames (Monta), then the
//     engine (ImpostaMotore) when the page keeps one table's rows.
//  2. Give the steps of the buttons (Collega): each click runs the owner's step inside the
//     guard; a step left empty leaves its button as the owner wires it.
//  3. Give the frames' enabling (AbilitaVista, AbilitaEdit: each empty, the frame's own
//     setEnabled), the field the typing starts in (CampoIniziale, when not the edit frame's
//     first that takes text) and the widgets that only work in browse mode (Bloccati: the
//     page's grid, the owner's tab set).
//  4. Change mode with SettaggioInterfaccia, and after a refused save call
//     SalvataggioRifiutato(): when the engine could not keep the row's lock, the edit is over
//     and the owner shows the row again; else the refused field is brought into sight.
//
// With an engine the mode is the engine's (the cycle's steps change it) and the page shows
// it; without one, the page keeps it.
//
// The frames' line fields keep their widths for typing only: a stored value longer than its
// field (a column wider than the layout's field) is shown whole by both frames and, unless the
// user changes it, written back as it was. In the edit frame typing is held to the width: a
// longer value loaded into a field may be edited within its own length, and once the user's
// text fits the width (shortened, emptied or typed over) the width holds again.

#include "core/windows/motore_record.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QPushButton;
class QStackedWidget;
class QWidget;

namespace core {

class TPaginaRecord : public QObject
{
    Q_OBJECT

public:
    // The notebook is made in `padre`, named `nomeNotebook`; the owner places it.
    TPaginaRecord(QWidget* padre, const QString& nomeNotebook);

    // The frames: the view frame is inner page 0, the edit frame page 1. With `nomiPagine`
    // each frame sits in a page of its own named "Consultazione" and "Inserimento".
    void Monta(QWidget* vista, QWidget* edit, bool nomiPagine = false);
    QStackedWidget* Notebook() const { return notebook_; }
    QWidget* Vista() const { return vista_; }
    QWidget* Edit() const { return edit_; }

    // The standard buttons the frames hold (null where a frame has none).
    QPushButton* ButtonNuovo = nullptr;
    QPushButton* ButtonEdita = nullptr;
    QPushButton* ButtonElimina = nullptr;
    QPushButton* ButtonMemorizza = nullptr;
    QPushButton* ButtonAnnulla = nullptr;

    struct TAzioni
    {
        std::function<void()> Nuovo, Edita, Elimina, Memorizza, Annulla;
    };
    // Wires the standard buttons to the owner's steps, once. The save's step runs once the
    // field with the keyboard has ended its edit, as a click on "Memorizza" ends it
    // (ConcludiModifica): not at all when that field refused what it holds.
    void Collega(TAzioni azioni);
    // The page's "Annulla" as the user presses it (Esc during an edit, the program ending):
    // the edit frame's button, and PassoAnnulla where the button is missing or off.
    void PremiAnnulla();
    // The cancel step without the button: Collega's Annulla unless the owner sets one.
    std::function<void()> PassoAnnulla;

    // Not owned: the engine lives with the data class of the page's table.
    void ImpostaMotore(TMotoreRecord* motore) { motore_ = motore; }
    TMotoreRecord* Motore() const { return motore_; }
    // The mode of the cycle: the engine's, when the page has one; else the one shown.
    TModalitaRecord Modalita() const { return motore_ ? motore_->Modalita() : modalita_; }
    // The mode whose frame is shown.
    TModalitaRecord ModalitaMostrata() const { return modalita_; }

    std::function<void(bool)> AbilitaVista;
    std::function<void(bool)> AbilitaEdit;
    // The field of the edit frame the typing starts in (empty, or null: the frame's first
    // field that takes text).
    std::function<QWidget*()> CampoIniziale;
    // Gives the keyboard to the edit frame's starting field and brings it into sight
    // (core/windows/posto_tastiera.h); answers the field, null when none took it.
    QWidget* FuocoSullEdit();
    // Enabled only in browse mode.
    QList<QPointer<QWidget>> Bloccati;

    // Shows the frame of `modalita` and enables its controls; the widgets in Bloccati follow.
    // When an edit starts the keyboard goes to the edit frame's starting field
    // (FuocoSullEdit); when it ends, the first list among them takes the focus, on its
    // current row.
    void SettaggioInterfaccia(TModalitaRecord modalita);
    // After a refused save: when the engine has ended the edit (the row's lock could not be
    // taken again: another operator holds it or changed the row, or the row is gone), the page
    // returns to browse and says why; true then.
    bool ChiusaDopoRifiuto();
    // The one step after a refused save, whoever owns the page: when the engine has ended the
    // edit (ChiusaDopoRifiuto), `riapri` shows the row as it now is; else the edit goes on
    // and the field its check gave the keyboard to is brought into sight, wherever the scroll
    // areas around it stood (PortaInVista). Answers false, the save's answer.
    bool SalvataggioRifiutato(const std::function<void()>& riapri);
    // Ends the edit of the field with the keyboard on the page as a click on "Memorizza" does
    // (ConcludiModifica, posto_tastiera.h); false when the field refused what it holds.
    bool ConcludiModifica();

    static const QString& MessaggioBloccoPerso();

signals:
    void ModalitaCambiata(core::TModalitaRecord modalita);

private:
    // The frames' line fields: whole values shown (browse) or typing held to the widths.
    void Larghezze(bool trattieni);
    QStackedWidget* notebook_;
    QWidget* vista_ = nullptr;
    QWidget* edit_ = nullptr;
    TMotoreRecord* motore_ = nullptr;
    TModalitaRecord modalita_ = TModalitaRecord::Consultazione;
    bool collegata_ = false;
};

} // namespace core
