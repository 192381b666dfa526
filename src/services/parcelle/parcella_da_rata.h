#pragma once

// "Edita parcella" of the instalments page: the selected instalment becomes a fee note of the
// accounting archive, written by one of the writers (scrittura_parcelle.h), opened in the
// documents library's editor, and read again when the editor closes, its number, identifier
// and, on request, its date and amounts written back into the instalment. An instalment that
// already refers to a fee note reopens it.
//
// The instalment is held (its row lock) from the first check to the last write, and read again
// as committed once held: two operators never make two fee notes of one instalment, and the
// instalment's references are written through the lock's own transaction, whose commit lets
// the instalment go. A new fee note is noted in the main archive before the accounting archive
// commits it (dati_parcella_da_rata.h): when the program stops before the instalment refers to
// it, or the documents library is missing or fails, the next attempt links that fee note
// instead of numbering a second one.

#include <QString>

#include <functional>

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

// The points between the operation's writes: the new fee note noted in the main archive (not
// yet committed in the accounting archive), the fee note committed, the instalment referring
// to it (the note not yet removed).
enum class TPassoParcella { ParcellaAnnotata, ParcellaConfermata, RataCollegata };
// Called at each of those points (none when empty): the tests stop the program there.
void OsservaPassiParcella(std::function<void(TPassoParcella)> osservatore);

class TParcellaDaRata
{
public:
    TParcellaDaRata(core::TTabXForm& ctx, core::TDataModuleVelmo& dm);

    // The whole operation; every refusal and failure is shown here. Answers whether the
    // instalment was written (the page's list is then read again).
    bool Esegui(const TRichiestaParcella& richiesta);

private:
    core::TTabXForm& ctx_;
    core::TDataModuleVelmo& dm_;
};

} // namespace services
