#pragma once

// What the archive window's history and the local window's share: the chain hints, the look of
// an answer grid as the store keeps it and put back on the grid, and the questions that keep a
// changed definition or look.

#include "query/storico/archivio_storico.h"

#include <QString>

#include <functional>

class QLabel;
class QTableView;
class QWidget;

namespace query {

inline const QString kSoloStorico =
    QStringLiteral("Operazione possibile solo in modalità Archivio Storico");
inline const QString kAggiornaStorico = QStringLiteral("Aggiornare lo storico interrogazioni?");

// The hints "F11 Prec." and "F12 Succ." (LabelF11, LabelF12), hidden, put on the window's right
// panel above its last `sotto` items.
void AggiungiSuggerimentiF11F12(QWidget* pannello, int sotto, QLabel*& f11, QLabel*& f12);

// Lets the answer grid take every width a look gives a column, down to one character with its
// margin: the header's own minimum (the widest glyph of its font) would widen a column of one
// or two characters, and the look read back would no longer be the one given or kept.
void AmmettiColonneStrette(QTableView& griglia);
// The look of the answer in `griglia` as the store keeps it: one row per column in the order
// shown (no more than the codes hold), its width in characters, whether it shows, and the
// order/total code of its place; `nomi` are the answer's fields by column.
TAspetto AspettoGriglia(const QTableView& griglia, const QStringList& nomi,
                        const TCodiciRaggruppa& codici);
// A stored look put on `griglia` in the order of its places: each column's width, whether it
// shows and its place. `indice` finds a field's column (-1: none); `titolo`, when given, takes
// the column and its title cut to a width narrower than the field's name.
void ApplicaAspettoGriglia(QTableView& griglia, const TAspetto& aspetto,
                           const std::function<int(const QString&)>& indice,
                           const std::function<void(int, const QString&)>& titolo = {});

// Stores `definizione` under the key; false, the user told why, when the store refused it.
bool SalvaDefinizioneSuStorico(const TArchivioStorico& storico, const TChiaveStorico& chiave,
                               const TDefinizione& definizione);
// A changed definition at the window's close: with a next step, offers the check of the new
// answer against it (`valida`) or the save without the check; else offers the save. True
// when the window may close.
bool OffriDefinizioneModificata(const TArchivioStorico& storico, const TChiaveStorico& chiave,
                                const TDefinizione& definizione,
                                const std::function<bool()>& valida);
// The step as edited (`corrente`, stored under `chiave`), whose new answer has the fields
// `campi`, against the step after it: kept as it is, kept with the next step rewritten on the
// new fields, or refused when the next step shows or names a field that is gone (the user may
// have the stored rows put back through `ripristina`). False when the step may not go on.
bool ValidaNuovaRisposta(const TArchivioStorico& storico, const TChiaveStorico& chiave,
                         const TDefinizione& corrente, const QStringList& campi,
                         const std::function<void(const TDefinizione&)>& ripristina);
// Offers to keep `aspetto` under the key when it differs from the stored look; `base` says it
// is the look the answer takes by itself, not worth keeping where none is kept yet.
void OffriAspettoSuStorico(const TArchivioStorico& storico, const TChiaveStorico& chiave,
                           const TAspetto& aspetto, bool base);

} // namespace query
