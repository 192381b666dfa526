#include "core/locks/stessa_riga.h"

#include <cmath>

namespace core {

namespace {

bool NaN(const QVariant& v)
{
    const int tipo = v.metaType().id();
    return (tipo == QMetaType::Double || tipo == QMetaType::Float) && std::isnan(v.toDouble());
}

} // namespace

bool StessoValore(const QVariant& a, const QVariant& b)
{
    // NaN is unequal to itself, yet a column that held it and still holds it has not changed.
    if (NaN(a) || NaN(b))
        return NaN(a) && NaN(b);
    return a == b;
}

bool StessaRiga(const QVariantMap& a, const QVariantMap& b)
{
    if (a.size() != b.size())
        return false;
    for (auto i = a.cbegin(), j = b.cbegin(); i != a.cend(); ++i, ++j)
        if (i.key() != j.key() || !StessoValore(i.value(), j.value()))
            return false;
    return true;
}

bool StesseRighe(const QVariantList& a, const QVariantList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!StessaRiga(a[i].toMap(), b[i].toMap()))
            return false;
    return true;
}

} // namespace core
