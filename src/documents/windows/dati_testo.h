#pragma once

// What the body page of a document reads and writes: the header shown above the lines, the
// lines themselves, and their save as one unit with the document's totals; the price list,
// standard services, linked services, professionals and stock phrases its commands fill lines
// from. Every value is bound; the windows run no SQL of their own.

#include <QList>
#include <QString>
#include <QVariantMap>

namespace core {
class TTabXForm;
}

namespace documents {

struct Serie;

// The header above the lines.
struct TTestataTesto
{
    bool trovata = false;
    QString data, numero, cliente, ragSoc, tipoIva, professionista, tipoFatt, punteggio;
};

// One body line as the page holds it: numbers as numbers (null when empty), texts as typed.
// The keys are the line table's column names.
using TRigaTesto = QVariantMap;

// The columns of a body line in the order they are written; the basic-mode ones last.
extern const QStringList kColonneTesto;
extern const QStringList kColonneTestoBasic;

// The header as committed now (its own short transaction).
TTestataTesto LeggiTestataTesto(core::TTabXForm& ctx, const Serie& s, const QString& id);
// The lines of the document in line order, as committed now.
QList<TRigaTesto> LeggiRigheTesto(core::TTabXForm& ctx, const Serie& s, const QString& id,
                                  bool basic);
// Deletes every line of the document, inserts `righe` numbered as they come, and recomputes
// the totals through the fiscal engine: committed together on the shared transaction, or
// nothing of it (the previous lines and totals stay). False after an error box.
bool ScriviRigheTesto(core::TTabXForm& ctx, const Serie& s, const QString& id,
                      const QList<TRigaTesto>& righe, bool basic);

// PRESTAZ row of the professional's service (empty when none).
QVariantMap LeggiPrestazioneListino(core::TTabXForm& ctx, const QString& professionista,
                                    const QString& codice);
// PRESTSTD row of a standard service (empty when none).
QVariantMap LeggiPrestazioneStandard(core::TTabXForm& ctx, const QString& codice);
// The first PRCOLL row linking `principale` for the professional (empty when none).
QVariantMap LeggiPrestazioneCollegata(core::TTabXForm& ctx, const QString& professionista,
                                      const QString& principale);
// The PROFESS row (empty when none).
QVariantMap LeggiProfessionistaTimbro(core::TTabXForm& ctx, const QString& codice);
// MEMOFRASI of a stock phrase (empty when none).
QString LeggiTestoFrase(core::TTabXForm& ctx, const QString& codice);

} // namespace documents
