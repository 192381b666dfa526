#pragma once

// The statements of the therapy plan print: the two per-user work tables the print library
// reads ("TMP_ST_USER<user>_<counter>_T" with one header row per page group, "..._R" with the
// rows), their creation, emptying and removal, the removal of the tables a print window left
// behind when its program ended without closing it, and the three fills of the tables from
// one plan. Every value is bound; the tables' text columns are as wide as the columns they
// copy. Without widgets: failures come back as db::Error, the failed statement saved to the
// user's Errore.sql.

#include "core/context/tabx_form.h"

#include <QString>

#include <memory>

namespace core {
class TSemaforiSituazioni;
}

namespace clients {

class TDatiStampaTerapie
{
public:
    // Takes the next counter of WUMOCOUNTER for the two names, and holds them for this object's
    // life (a named semaphore between operators): nobody else's sweep removes them meanwhile.
    explicit TDatiStampaTerapie(core::TTabXForm& contesto);
    ~TDatiStampaTerapie();

    QString Testate() const { return base_ + QStringLiteral("_T"); }
    QString Righe() const { return base_ + QStringLiteral("_R"); }

    // Drops the user's work tables that no live print window holds: those of a program that
    // ended without closing its window. Answers how many tables went; one that cannot be
    // dropped now is left for a later sweep.
    int SpazzaAbbandonate();

    bool Esiste(const QString& tabella);
    void Elimina(const QString& tabella);
    void CreaTestate();
    void CreaRighe();
    void Svuota(const QString& tabella);

    // Fill A: the plan's rows one by one, page 1: in mode 0 by row number, then `interspazio`
    // spacing rows, the summary of the services at list price and the grand total; in mode 1 by
    // date, the physiotherapy rows numbered apart. Committed whole, or nothing written.
    void PopolaA(const QString& id, int modo, int interspazio);
    // Fill B: page 1 the other rows, page 2 the physiotherapy rows, each with its totals.
    void PopolaB(const QString& id);
    // Fill C: one row per professional and service with the number of plan rows in it and
    // their amount (a row without amount at its list price). `parte` tells which statement
    // failed: "testata" or "righe".
    void PopolaC(const QString& id, QString& parte);

private:
    core::TTabXForm& ctx_;
    QString base_;
    std::unique_ptr<core::TSemaforiSituazioni> custode_;
};

} // namespace clients
