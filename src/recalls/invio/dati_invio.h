#pragma once

// The statements of the page "Invia richiami", without widgets: the preview's statement from
// the filter, the checks made before a send, the search for overlaps with the diary and with
// other recalls, and the claim of a recall by the operator who sends it.
//
// A recall is claimed before it is sent: its state moves from "DA SEGNALARE" to "SEGNALATO"
// in a transaction of the sender's own that does not wait, so a second operator sending the
// same recall meanwhile finds it held (or already sent) and leaves it; the claim is committed
// with the record of the send right after it, or taken back when the send did not happen.
// Every value is bound; a selection of any size is read in slices.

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

// What the filter frame holds (the dates already read).
struct TFiltroInvio
{
    QDate Inizio, Fine;
    QString CodiceProfessionista, NomeProfessionista, CodicePrestazione, NomePrestazione,
        CodiceCliente, NomeCliente;
    QString Stato = QStringLiteral("DA SEGNALARE");
};

// The preview's statement and its values.
void SqlAnteprima(const TFiltroInvio& filtro, QStringList& sql, QHash<QString, QVariant>& valori);

// A row of the preview, as the overlap search reads it.
struct TRigaAnteprima
{
    QString Id, CodiceCliente, NomeCliente;
    QDate DataRichiamo;
};

// The IDs of the recalls the patient owns beside a send, what is missing.
enum class TMancanza { Cellulare, Testo, Email };

// A recall held for its send (see above). Destroyed without Conferma, the claim is taken back.
class TPresaRichiamo
{
public:
    ~TPresaRichiamo();
    TPresaRichiamo(const TPresaRichiamo&) = delete;
    TPresaRichiamo& operator=(const TPresaRichiamo&) = delete;
    bool Presa() const { return presa_; }
    // Why it was not taken: "già inviato" or "in invio da parte di un altro operatore".
    QString Motivo() const { return motivo_; }
    // Writes the LOGSMSINVIATI row in the claim's transaction (an SMS); throws db::Error.
    void ScriviLog(const QString& mittente, const QString& destinatario, const QString& testo,
                   const QString& esito);
    // Commits the claim (and the log row with it). Throws db::Error.
    void Conferma();
    // Takes the claim back now.
    void Rilascia();

private:
    friend class TDatiInvio;
    explicit TPresaRichiamo(core::TTabXForm& contesto);
    // The conditional update of one recall in the claim's transaction; true when taken.
    bool Aggiungi(const QString& id);
    core::TTabXForm& ctx_;
    std::unique_ptr<db::Transaction> tr_;
    bool presa_ = false;
    QString motivo_;
};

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

    // The columns of one recall (empty when gone).
    QVariantMap Richiamo(const QString& id);

private:
    core::TTabXForm& ctx_;
};

// The slices a long list of IDs is bound in.
constexpr int kFettaId = 500;

} // namespace recalls
