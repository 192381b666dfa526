/*
 * Reduces the field types of queries and of memory tables to one set of kind numbers, so that
 * ClasseNumerica can judge a field of either origin by its number alone.
 */
#include "core/archivio/tipi_campo.h"

namespace core {

int ClassificaTipoCampo(db::FieldType tipo)
{
    using F = db::FieldType;
    switch (tipo) {
    case F::String:
        return 9;
    case F::SmallInt:
        return 3;
    case F::Integer:
        return 1;
    case F::BigInt:
        return 2;
    case F::Float:
    case F::Double:
        return 4;
    case F::Numeric:
        return 7;
    case F::Date:
        return 5;
    case F::Time:
        return 6;
    case F::Timestamp:
        return 8;
    case F::Blob:
    case F::Memo:
        return 12;
    case F::Boolean:
    case F::Unknown:
        break;
    }
    // Reached by the types that break out of the switch, and by a type added to the enum without a
    // case here.
    return 0;
}

int ClassificaTipoCampo(db::MemTable::Type tipo)
{
    using T = db::MemTable::Type;
    switch (tipo) {
    case T::String:
        return 9;
    case T::SmallInt:
        return 3;
    case T::AutoInc:
    case T::Integer:
        return 1;
    case T::BigInt:
        return 2;
    case T::Double:
        return 4;
    case T::Date:
        return 5;
    case T::DateTime:
        return 8;
    case T::Memo:
        return 12;
    case T::Boolean:
        break;
    }
    return 0;
}

// A Numeric field is kind 7 and passes; a Date is 5 and does not, nor does 0 or an unlisted
// number.
bool ClasseNumerica(int classe)
{
    switch (classe) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 7:
        return true;
    default:
        return false;
    }
}

} // namespace core
