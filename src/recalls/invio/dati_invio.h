#pragma once

// The statements of the page "Invia richiami", without widgets: the preview's statement from
// the filter, the checks made before a send, the search for overlaps with the diary and with
// other recalls, and the claim of a recall by the operator who sends it.
//
// A recall is claimed before it is sent: its state moves from "DA SEGNALARE" to "INVIO IN
// CORSO" (kStatoInInvio) and that is committed before anything leaves, so a second operator, or
// the next send after a program killed halfway, finds it under way and leaves it. The sender
// then holds the recall's row for the length of its send (an update of the row onto itself,
// uncommitted): while it lives nobody else can change the recall, and the row held is how
// another workstation tells a send still waiting for its outcome from one left behind. After
// the send the recall becomes "SEGNALATO" with the record of the send, or goes back to "DA
// SEGNALARE" when the send surely did not happen. A send whose outcome nobody knows (the other
// side took the request and its answer did not come whole, the program ended meanwhile) leaves
// it under way: only the user, who can ask the provider, says whether it was sent or is to be
// sent again (Risolvi), and only once no live sender holds it. Every value is bound; a
// selection of any size is read in slices.

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace core {
class TTabXForm;
}
namespace db {
class Transaction;
}

namespace recalls {

// The state of a recall whose send has started and whose outcome is not yet known.
inline const QString kStatoInInvio = QStringLiteral("INVIO IN CORSO");

// What the filter frame holds (the dates already read).
struct TFiltroInvio
{
    QDate Inizio, Fine;
    QString CodiceProfessionista, NomeProfessionista, CodicePrestazione, NomePrestazione,
        CodiceCliente, NomeCliente;
    QString Stato = QStringLiteral("DA SEGNALARE");
};

// The preview's statement and its values. The recalls to signal come with those whose send was
// left under way.
void SqlAnteprima(const TFiltroInvio& filtro, QStringList& sql, QHash<QString, QVariant>& valori);

// A row of the preview, as the overlap search reads it.
struct TRigaAnteprima
{
    QString Id, CodiceCliente, NomeCliente;
    QDate DataRichiamo;
};

// The IDs of the recalls the patient owns beside a send, what is missing.
enum class TMancanza { Cellulare, Testo, Email };

// Where a recall left under way stands.
enum class TInInvio {
    Libero,  // under way, and no live sender holds it: the user may choose
    Altrove, // a sender (another workstation, another window) holds it, waiting for its outcome
    Finito   // no longer under way
};

// Recalls held for their send (see above). Destroyed without Conferma or SenzaEsito, the
// claim is taken back.
class TPresaRichiamo
{
public:
    ~TPresaRichiamo();
    TPresaRichiamo(const TPresaRichiamo&) = delete;
    TPresaRichiamo& operator=(const TPresaRichiamo&) = delete;
    bool Presa() const { return presa_; }
    // Why it was not taken: "già inviato o non più da segnalare", "in invio da parte di un
    // altro operatore", "invio rimasto senza esito" (left under way by a send that ended) or
    // "indicato nel frattempo da un'altra postazione".
    QString Motivo() const { return motivo_; }
    // How many of the recalls held were found settled by someone else when the send ended
    // (their state left as it was).
    int RisoltiAltrove() const { return altrove_; }
    // Writes the LOGSMSINVIATI row of the send (an SMS), committed with what follows (Conferma,
    // Rilascia, SenzaEsito); throws db::Error.
    void ScriviLog(const QString& mittente, const QString& destinatario, const QString& testo,
                   const QString& esito);
    // The recalls sent: "SEGNALATO" with today's date and the text sent. Throws db::Error.
    void Conferma();
    // Not sent: back to "DA SEGNALARE" now. Never throws (a failure leaves them under way).
    void Rilascia();
    // Outcome unknown: the recalls stay under way. Throws db::Error (the log row).
    void SenzaEsito();

private:
    friend class TDatiInvio;
    explicit TPresaRichiamo(core::TTabXForm& contesto);
    // Puts one recall under way, committed at once, and holds it; true when taken.
    bool Aggiungi(const QString& id);
    // Ends the send of the recalls held: `sql` then the commit of the pending work.
    void Chiudi(const QStringList& sql);
    db::Transaction& Lavoro();
    core::TTabXForm& ctx_;
    std::unique_ptr<db::Transaction> tr_;
    QStringList presi_;
    bool presa_ = false;
    bool chiusa_ = false;
    QString motivo_;
    int altrove_ = 0;
};

// What the user chose for a recall left under way.
enum class TSceltaInInvio { Inviato, DaInviare };

class TDatiInvio
{
public:
    explicit TDatiInvio(core::TTabXForm& contesto) : ctx_(contesto) {}

    // How many of `ids` lack a mobile number (NULL), a text (NULL or empty) or an e-mail
    // address (NULL).
    int ContaSenza(const QStringList& ids, TMancanza mancanza);

    // The overlap search over the preview's rows between two days (both included): the
    // summary's lines, and the IDs of the rows with at least one hit in `selezione`.
    QStringList Sovrapposizioni(const QList<TRigaAnteprima>& righe, const QDate& inizio,
                                const QDate& fine, QStringList& selezione);

    // Claims one recall for its send (see above).
    std::unique_ptr<TPresaRichiamo> Prendi(const QString& id);

    // Claims all `ids` in one transaction for the batch file; `presi` tells the taken ones.
    std::unique_ptr<TPresaRichiamo> PrendiTutti(const QStringList& ids, QStringList& presi);

    // The LOGSMSINVIATI row of a send whose recall was not claimed for good (failed or
    // undetermined), in a transaction of its own. Throws db::Error.
    void ScriviLog(const QString& mittente, const QString& destinatario, const QString& testo,
                   const QString& esito);

    // Where the recall `id` stands, found without waiting (see TInInvio).
    TInInvio StatoInInvio(const QString& id);

    // A recall left under way: "SEGNALATO" (the user knows it arrived) or "DA SEGNALARE" (to
    // be sent again). Libero when done; Altrove, nothing changed, while a live sender holds it;
    // Finito when it was no longer under way. Throws db::Error.
    TInInvio Risolvi(const QString& id, TSceltaInInvio scelta);

    // The columns of one recall (empty when gone).
    QVariantMap Richiamo(const QString& id);

private:
    core::TTabXForm& ctx_;
};

// The slices a long list of IDs is bound in.
constexpr int kFettaId = 500;

} // namespace recalls
