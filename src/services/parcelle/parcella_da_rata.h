#pragma once

// "Edita parcella" of the instalments page: the selected instalment becomes a fee note of the
// accounting archive, written by one of the writers (scrittura_parcelle.h), opened in the
// documents library's editor, and read again when the editor closes, its number, identifier
// and, on request, its date and amounts written back into the instalment. An instalment that
// already refers to a fee note reopens it.
//
// The instalment is held (its row lock) from the first check to the last write, and read again
// as committed once held: two operators never make two fee notes of one instalment. The
// reference to a new fee note is written into the instalment as soon as the writer has
// committed it, before the editor opens: when the library is missing or fails, the next
// attempt reopens that fee note instead of writing a second one with a second number.

#include <QString>

class QWidget;

namespace core {
class TDataModuleVelmo;
class TTabXForm;
} // namespace core

namespace services {

// What the operation is given of the page: the instalment's key, the card's patient and the
// view frame's "Escludi riporto in ft delle prestaz. senza importo".
struct TRichiestaParcella
{
    QString IdRata;
    QString Paziente;
    bool EscludiPrestazioniSenzaImporto = true;
};

class TParcellaDaRata
{
public:
    // `finestra` owns the client window made to copy a missing holder into the accounting
    // archive.
    TParcellaDaRata(core::TTabXForm& ctx, core::TDataModuleVelmo& dm, QWidget* finestra);

    // The whole operation; every refusal and failure is shown here. Answers whether the
    // instalment was written (the page's list is then read again).
    bool Esegui(const TRichiestaParcella& richiesta);

private:
    core::TTabXForm& ctx_;
    core::TDataModuleVelmo& dm_;
    QWidget* finestra_;
};

} // namespace services
