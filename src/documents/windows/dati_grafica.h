#pragma once

// What the chart page of a document reads and writes: the document's lines as the chart draws
// them, the lists beside the chart, and one service line added on a tooth (or on none) together
// with the document's totals. Every value is bound; the windows run no SQL of their own.

#include "core/ui/mappa_denti.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace core {
class TTabXForm;
}

namespace documents {

struct Serie;

// The lines of the document as the chart draws them, in line order: every line performed (its
// symbols in aqua), a line without a standard service with no symbols. A lines table without
// the tooth column gives every line an empty tooth.
QVector<core::TServizioMappa> LeggiServiziGrafica(core::TTabXForm& ctx, const Serie& s,
                                                  const QString& id);

// The lists beside the chart: the services of the lines with a standard service and no tooth
// ("Generiche"), and "tooth|code" of those on a single tooth ("Riep. denti"). Quadrants and
// lines without a standard service are in neither.
struct TElenchiGrafica
{
    QStringList Generiche;
    QStringList RiepDenti;
};
TElenchiGrafica ElenchiGrafica(const QVector<core::TServizioMappa>& servizi);

// Whether the lines of the series keep the tooth (and the tariff level and group).
bool RigheConDente(core::TTabXForm& ctx, const Serie& s);

// A service line to add: the price-list row of the professional's service, the tooth (empty:
// none) and the tariff level (empty: none).
struct TNuovaRigaGrafica
{
    QString Codice;
    QString Descrizione;
    double Prezzo = 0;
    QString Gruppo;
    QString Dente;
    QString Livello;
};

enum class TEsitoRigaGrafica {
    Aggiunta, // the line and the totals committed together
    Totali,   // the totals could not be computed (`messaggio`): nothing written
    Errore,   // the archive refused (`messaggio`, in the user's words): nothing written, the
              // statement in Errore.sql
};

// Appends the line after the highest line number of the document (quantity 1, amount equal to
// the unit price) and recomputes the totals, as one unit on the shared transaction.
TEsitoRigaGrafica AggiungiRigaGrafica(core::TTabXForm& ctx, const Serie& s, const QString& id,
                                      const TNuovaRigaGrafica& riga, QString& messaggio);

} // namespace documents

namespace core {
class TDataSetQuery;
}

namespace documents {

// The service picker's lists: the service groups (one group, when typed), and the
// professional's services with their chart symbols, narrowed by the code, a text the
// description contains and the group.
void PreparaQueryGruppi(core::TDataSetQuery& query, const QString& gruppo);
void PreparaQueryPrestazioniGrafica(core::TDataSetQuery& query, const QString& professionista,
                                    const QString& codice, const QString& descrizione,
                                    const QString& gruppo);

} // namespace documents
