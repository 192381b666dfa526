#pragma once

// Lists longer than the view and longer than one read: the demo holds a handful of rows in
// most tables, too few to scroll a list or to make it read on as the user moves down.

#include "platform/db/db.h"

#include <QStringList>

namespace test {

// Copies the rows of every table of `archivio` holding from two to `almeno` - 1 rows until it
// holds at least `almeno`, each copy with its keys made new (a number moved past the highest,
// a text given a suffix) and its other values as the row it copies, so that it shows in the
// same lists (the same patient, day, document). A table of one row (a company's settings),
// the tables of the system's settings (parameters, the grids' looks and places, stored
// queries, the series' numbering) and the tables whose copies the archive refuses are left as
// they are. Answers the tables that grew.
QStringList RigheInPiu(db::Database& archivio, int almeno);

} // namespace test
