#pragma once

// The statements of the recalls (RICHIAMI) outside the record cycle of their window, without
// widgets: the reads of the patient, agenda profile and service a recall names, the new recall
// made from a performed service, and the change of the four columns the editing dialog shows.
// Every value is bound.

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace core {
class TTabXForm;
class TDataModuleKestrumF;
} // namespace core

namespace recalls {

struct TClienteRichiamo
{
    bool Trovato = false;
    QString RagSoc, Cellulare, Telefono, Email; // Cellulare: CELLRICHIAMIEAVVISI, else TELCEL
};

struct TProfAppRichiamo
{
    bool Trovato = false;
    QString Descrizione, Collegamento; // the linked professional (CODICECOLLEGAMENTO)
};

// A new recall proposed from a performed service.
struct TNuovoRichiamo
{
    QString CodiceCliente, NomeCliente;
    QString CodiceDottore; // PROFESS code of the service's doctor
    QString CodiceProfApp; // agenda profile linked to the doctor (may be empty)
    QString CodicePrestazione;
    QDate DataRichiamo;
    QString Testo;                  // as typed (stored with the acute accent)
    QString Cellulare;              // as typed
    bool AggiornaCellulare = false; // also the patient's CELLRICHIAMIEAVVISI
};

class TDatiRichiami
{
public:
    explicit TDatiRichiami(core::TTabXForm& contesto) : ctx_(contesto) {}

    // Each read is made in a fresh read-only transaction (what is committed now).
    TClienteRichiamo LeggiCliente(const QString& codice);
    TProfAppRichiamo LeggiProfApp(const QString& codice);
    // DESCRIZIONE1 of the service in the professional's price list; false when not found or a
    // code is empty.
    bool LeggiPrestazione(const QString& servizio, const QString& professionista,
                          QString& descrizione);
    // The agenda profile linked to a doctor (empty when none) and the doctor's name.
    QString ProfAppDelDottore(const QString& dottore);
    QString NomeDottore(const QString& dottore);
    QVariantMap LeggiRichiamo(const QString& id);

    // Stores the new recall (and, when asked, the patient's mobile under the patient's lock)
    // in one unit of work; answers the new ID. A refused lock on the patient leaves the patient
    // as it was and still stores the recall (`clienteOccupato` tells), and so does a write of
    // the mobile that fails (`erroreCliente` says why, in the user's words). Throws db::Error
    // when the recall cannot be stored.
    QString Inserisci(core::TDataModuleKestrumF& dm, const TNuovoRichiamo& r,
                      bool& clienteOccupato, QString* erroreCliente = nullptr);

    // The editing dialog's save: DATARICHIAMO, STATUS, NUMCELL and TESTOSUGGERITO of the recall,
    // written under its lock. `letto` is the row as the dialog read it: a state changed by
    // someone else meanwhile (a recall sent) is never overwritten; when the user changed the
    // state too, the save is refused. False on any failure, with `errore` (empty when the lock
    // was refused: the data module has warned).
    bool Modifica(core::TDataModuleKestrumF& dm, const QString& id, const QVariantMap& letto,
                  const QVariantMap& nuovi, QString& errore);

private:
    core::TTabXForm& ctx_;
};

// The due date: `mesi` months after `data`, the day cut to the month's length.
QDate DataRichiamo(const QDate& data, int mesi);

// The recalls' search criteria as typed.
struct TCriteriRichiami
{
    QString dataCreazione, dataRichiamo, dataInvio, paziente, codicePaziente, professionista,
        prestazione, idLancio, titoloLancio;
};

// One condition line per filled criterion, each value bound by name (":CR_1", ":CR_2", ...),
// and the readable summary that replaces `sommario`: the dates when they are dates, the names
// and the titles as "contains" matches regardless of case, the codes as typed.
void AggiungiCriteriRichiami(const TCriteriRichiami& criteri, QStringList& sql,
                             QHash<QString, QVariant>& valori, QString& sommario);

} // namespace recalls
