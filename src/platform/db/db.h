#pragma once

// Firebird access layer: one attachment (Database), any number of transactions on it, queries
// with their SQL held as lines and every value bound as a parameter. Callers include this
// header; only the .cpp files of this folder see the Firebird headers.

#include "platform/db/catalogue.h"
#include "platform/db/counters.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/row_store.h"
#include "platform/db/script.h"
#include "platform/db/transaction.h"
