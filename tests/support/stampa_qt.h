#pragma once

// How a failing check prints Qt's texts: the text itself, quoted, instead of the bytes of the
// object. Every test source sees these (the test programs include this file first), so one
// type prints the same way everywhere.

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& testo, std::ostream* os)
{
    *os << '"' << testo.toStdString() << '"';
}

inline void PrintTo(const QStringList& testi, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < testi.size(); ++i) {
        if (i > 0)
            *os << ", ";
        PrintTo(testi[i], os);
    }
    *os << '}';
}
