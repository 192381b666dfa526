#pragma once

// What the professionals' register reads and writes beyond its own record cycle: the code
// proposed for a new professional, the price list of one professional (read whole, stored
// whole), the standard services and expense types it draws from, and the professional print's
// work tables. Without widgets: failures come back as db::Error, a failed write saved to the
// user's Errore.sql first. Every value is bound.

#include "professionals/prezzi_professionisti.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace core {
class TTabXForm;
}

namespace professionals {

// The columns of a price list row, in the grid's order.
const QStringList& ColonnePrezzi();

class TDatiProfessionisti
{
public:
    explicit TDatiProfessionisti(core::TTabXForm& contesto);

    // The code proposed for a new professional: the highest code made of digits, read as a
    // number, plus one, in the width of the widest such code ("0009" -> "0010", "9" beside
    // "10" -> "11", "9999" -> "10000"). `problema` is set when the register holds codes but
    // none made of digits: the proposal is then "0001".
    QString ProponiCodice(bool& problema);

    // RAGSOC, TITOLO, SPECIALITA, ISCROM of a professional (empty when he is gone).
    QVariantMap Intestazione(const QString& codice);
    // The professional's price list ordered by group, order key and code.
    QList<QVariantMap> CaricaPrestazioni(const QString& codice);
    // Replaces the professional's price list with `righe` in one transaction: the old rows and
    // the new ones are never both missing nor both present for another operator. Texts keep
    // the acute accent for a typed apostrophe; empty texts are stored as NULL.
    void MemorizzaPrestazioni(const QString& codice, const QList<QVariantMap>& righe);

    std::optional<TPrestazioneStd> PrestazioneStd(const QString& codice);
    QList<TPrestazioneStd> PrestazioniStd();
    // The expense types (code, description) in code order.
    QList<QPair<QString, QString>> TipiSpesa();
    // The width of a column of the archive (0 when it is no text column).
    int Larghezza(const QString& tabella, const QString& colonna);
    // The TABX setting PrezziFissi is "1".
    bool PrezziFissi();

    // The professional print: the work tables made, filled with the professional and his price
    // list (rows numbered in code order), handed to `invia` with their names, and dropped on
    // every path. Answers false (with the message for the user) when a step failed, the print
    // itself included (`invia` answers false with its message).
    using Invio =
        std::function<bool(const QString& testate, const QString& righe, QString& messaggio)>;
    bool Stampa(const QString& codice, const Invio& invia, QString& messaggio);

private:
    core::TTabXForm& ctx_;
};

} // namespace professionals
