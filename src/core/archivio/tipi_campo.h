#pragma once

// The kinds of the archive's fields, as the query tool, the grids and the look-ups group them.

#include "platform/db/field.h"
#include "platform/db/mem_table.h"

namespace core {

// Kind of a field as the query tool and the grids group them: 9 text, 3 small integer,
// 1 integer, 2 large integer, 4 floating point, 7 money/scaled, 5 date, 6 time, 8 date and
// time, 12 blob or memo, 0 anything else (Boolean included).
int ClassificaTipoCampo(db::FieldType tipo);
int ClassificaTipoCampo(db::MemTable::Type tipo);
// True for the kinds that hold a number (1, 2, 3, 4 and 7): right-aligned in grids, searched
// as numbers.
bool ClasseNumerica(int classe);
inline bool CampoNumerico(db::FieldType tipo)
{
    return ClasseNumerica(ClassificaTipoCampo(tipo));
}

} // namespace core
