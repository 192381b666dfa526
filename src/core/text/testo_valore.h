#pragma once

#include "platform/db/field.h"

#include <QString>
#include <QVariant>

namespace core {

// The text a value shows wherever users read it (grids, look-up lists, printed lists, copies
// to the clipboard): NULL as the empty text, dates day/month/year, times hh:mm:ss, decimals
// with a comma and at most fifteen significant digits, a scaled number with its `decimali`
// decimals when they are given (>= 0).
QString TestoValore(const QVariant& v, db::FieldType tipo, int decimali = -1);
// The same, the kind taken from the value itself (values of in-memory tables).
QString TestoValore(const QVariant& v);

} // namespace core
