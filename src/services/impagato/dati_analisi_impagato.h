#pragma once

// The unpaid-amount analysis: the clients whose performed services are worth more than what
// their instalments paid, largest difference first, and its copy into G_ANALISIIMPAGATO for
// the query tool.

#include <QString>
#include <QStringList>

namespace core {
class TTabXForm;
} // namespace core

namespace services {

// The analysis, one clause a line: CODICE, VALORETOT, PAGATOTOT, DIFF, RAGSOC.
QStringList IstruzioneAnalisiImpagato();

class TDatiAnalisiImpagato
{
public:
    explicit TDatiAnalisiImpagato(core::TTabXForm& contesto) : ctx_(contesto) {}

    // Replaces what G_ANALISIIMPAGATO holds with the analysis as the archive computes it now,
    // in one unit of work: the old rows go only when the new ones are in. The table is made
    // first when missing, as wide as the clients' columns. A name longer than the table's
    // column is cut to it. False with the message to show when anything failed.
    bool Riversa(QString& errore);

private:
    core::TTabXForm& ctx_;
};

} // namespace services
