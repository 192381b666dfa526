#pragma once

// The statements that book a therapy plan's rows into the diary's free slots (AGERIG) and free
// them again, without widgets. A slot and the row that names it are always written together,
// in one transaction: a slot is written only while it is still free (or, when freed, still
// the plan client's), and a row only while it names no other slot; a write that finds its
// slot or row otherwise changes nothing at all. Hours are the diary's "hh:mm".

#include "core/context/tabx_form.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <utility>

namespace clients {

// The client of a plan as the booking writes him into a slot.
struct TClienteAgenda
{
    QString codice;
    QString ragSoc;
    QString note;  // the slot's note, at most 40 characters
    QString note1; // the classifications, at most 40 characters
    QString tel;
};

// One row paired with one slot.
struct TPrenotazione
{
    int numeroRiga = 0;
    QString prestazione;
    QString professionista;
    QDate data;
    QString ora;
    QString stanza;
    qint64 idScheda = 0;
};

enum class EsitoPrenotazione {
    Fatta,
    NonDisponibile, // no such slot of the professional on that day, or no longer free
    ErroreSlot,     // the slot could not be written
    ErroreRiga,     // the row could not be written (or names a slot already): nothing written
};

enum class EsitoLiberazione {
    Liberata,   // the slot emptied, the row unlinked
    NonTrovata, // the slot no longer holds the plan's client: only the row unlinked
    Errore,     // nothing written; the message says why
};

class TDatiAppuntamenti
{
public:
    explicit TDatiAppuntamenti(core::TTabXForm& contesto) : ctx_(contesto) {}

    // The client of the plan with the slot's notes made as the settings say
    // ("OpzioneInfortunistica", "RiportaClass1InAge", "RiportaClass2InAge"); `tel` is the
    // caller's decoding of his telephones.
    TClienteAgenda ClientePiano(const QString& id, const QString& tel);
    // The plan's first and last day; both invalid when the plan is not there (or has none).
    std::pair<QDate, QDate> PeriodoPiano(const QString& id);
    // The professionals of the rows that can be booked (professional and service set, no
    // slot), in code order.
    QStringList ProfessionistiDaPrenotare(const QString& id);
    // The rows of one professional that can be booked: PRESTAZIONE, DESCRIZIONE (the personal
    // one, else the price list's), NUMERORIGA, DATA, ORA; by row number.
    QList<QVariantMap> RigheDaPrenotare(const QString& id, const QString& professionista);
    // The free slots of a professional from `inizio` to `fine`: GIORNO ("LUN" ...), DATA, ORA,
    // CODICESTANZA, IDSCHEDA; by date, time and room. A day sheet without slots gives one line
    // without time and room.
    QList<QVariantMap> SlotLiberi(const QString& professionista, const QDate& inizio,
                                  const QDate& fine);

    // Books `p` for `cliente` by operator `operatore`: the slot, then the row, committed
    // together or not at all. A failed statement is saved to Errore.sql.
    EsitoPrenotazione Prenota(const QString& id, const TPrenotazione& p,
                              const TClienteAgenda& cliente, int operatore);

    // Frees the slot of row `numeroRiga` of plan `id` (sheet, hour in any form the diary
    // reads, room) and unlinks the row, together. A slot that no longer holds the plan's
    // client `cliente` is left as it is. On Errore, `errore` holds the archive's message.
    EsitoLiberazione Libera(const QString& id, int numeroRiga, const QString& idScheda,
                            const QString& ora, const QString& stanza, const QString& cliente,
                            QString& errore);
    // The booked rows of the plan: all (opzione 2), of physiotherapy professionals (0) or of
    // the others (1, a professional missing from PROFAPP among them): NUMERORIGA,
    // AGE_IDSCHEDA, AGE_ORA, AGE_CODICESTANZA, by row number.
    QList<QVariantMap> RighePrenotate(const QString& id, int opzione);

private:
    core::TTabXForm& ctx_;
};

} // namespace clients
