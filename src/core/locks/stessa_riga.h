#pragma once

// Whether a row read again is still the row an edit read: the proof a save gives before it
// writes where its lock was let go. Values read twice from an unchanged row are the same
// here even where QVariant says otherwise (a DOUBLE column holding NaN).

#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace core {

bool StessoValore(const QVariant& a, const QVariant& b);
// The same columns with the same values.
bool StessaRiga(const QVariantMap& a, const QVariantMap& b);
// The same rows (each a QVariantMap) in the same order.
bool StesseRighe(const QVariantList& a, const QVariantList& b);

} // namespace core
