#pragma once

// Small Paradox tables for the tests of the SQL over local tables and of the local query
// window: a register of clients keyed by an alpha code (accented names, a code with leading
// zeros), and their invoices with dates across two years.

#include "platform/localtables/local_table.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>

namespace test {

inline void CreaClientiLocali(const QString& cartella,
                              const QString& nome = QStringLiteral("CLIENTI"))
{
    using localtables::Field;
    using localtables::FieldType;
    QDir().mkpath(cartella);
    localtables::Table t(cartella, nome);
    t.create({Field{QStringLiteral("Codice"), FieldType::Alpha, 5, 0},
              Field{QStringLiteral("Nome"), FieldType::Alpha, 30, 0},
              Field{QStringLiteral("Citta"), FieldType::Alpha, 20, 0}},
             1, 1252, true);
    t.appendAll(
        {{QStringLiteral("00123"), QStringLiteral("Società Àlfa"), QStringLiteral("Città")},
         {QStringLiteral("00200"), QStringLiteral("Beta srl"), QStringLiteral("Forlì")},
         {QStringLiteral("00300"), QStringLiteral("Gamma spa"), QStringLiteral("Roma")}});
}

// Invoices 1..6: client 00123 has three (two in 2024), 00200 two, 00999 (no client) one.
inline void CreaFattureLocali(const QString& cartella,
                              const QString& nome = QStringLiteral("FATTURE"))
{
    using localtables::Field;
    using localtables::FieldType;
    QDir().mkpath(cartella);
    localtables::Table t(cartella, nome);
    t.create({Field{QStringLiteral("Numero"), FieldType::Long, 0, 0},
              Field{QStringLiteral("Cliente"), FieldType::Alpha, 5, 0},
              Field{QStringLiteral("Data"), FieldType::Date, 0, 0},
              Field{QStringLiteral("Importo"), FieldType::Number, 0, 0}},
             1, 1252, true);
    t.appendAll({{1, QStringLiteral("00123"), QDate(2024, 1, 15), 100.5},
                 {2, QStringLiteral("00123"), QDate(2024, 2, 3), 200.0},
                 {3, QStringLiteral("00200"), QDate(2024, 2, 20), 50.25},
                 {4, QStringLiteral("00123"), QDate(2023, 12, 31), 10.0},
                 {5, QStringLiteral("00200"), QDate(2023, 11, 2), 5.0},
                 {6, QStringLiteral("00999"), QDate(2024, 3, 1), 1.0}});
}

} // namespace test

namespace test {

// Notes of three clients: a memo of 300 characters with line breaks, a short one and none;
// a cost in money and a rate with fixed decimals.
inline void CreaNoteLocali(const QString& cartella, const QString& nome = QStringLiteral("NOTE"))
{
    using localtables::Field;
    using localtables::FieldType;
    QDir().mkpath(cartella);
    localtables::Table t(cartella, nome);
    t.create({Field{QStringLiteral("Codice"), FieldType::Alpha, 5, 0},
              Field{QStringLiteral("Testo"), FieldType::Memo, 10, 0},
              Field{QStringLiteral("Costo"), FieldType::Currency, 0, 0},
              Field{QStringLiteral("Aliquota"), FieldType::BCD, 0, 2}},
             1, 1252, true);
    QString lungo;
    for (int i = 0; i < 40; ++i)
        lungo += QStringLiteral("parola%1").arg(i, 2, 10, QLatin1Char('0')) +
                 (i % 10 == 9 ? QStringLiteral("\r\n") : QStringLiteral(" "));
    lungo = lungo.left(300);
    t.appendAll({{QStringLiteral("00123"), lungo, 1234.5, 22.0},
                 {QStringLiteral("00200"), QStringLiteral("breve"), 10.0, 10.0},
                 {QStringLiteral("00300"), QVariant(), 0.5, 4.0}});
}

} // namespace test

namespace test {

// Every file below `cartella` with its bytes: what a run left of the local tables there.
inline QMap<QString, QByteArray> FileDellaCartella(const QString& cartella)
{
    QMap<QString, QByteArray> r;
    QDirIterator i(cartella, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (i.hasNext()) {
        QFile f(i.next());
        r.insert(f.fileName(), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
    }
    return r;
}

} // namespace test
