#include "core/files/tabelle_locali.h"

#include "core/text/stringhe.h"
#include "core/text/testo_valore.h"

#include <QDateTime>
#include <QFileInfo>

namespace core {

namespace {

// Opens the table exclusive and empties it; false (closed) when it cannot have it: held by
// another program, or not a table it may empty.
bool PrendiEsclusivaVuota(localtables::Table& Tabella)
{
    try {
        Tabella.open(localtables::OpenMode::Exclusive);
        Tabella.empty();
        return true;
    } catch (const localtables::Error&) {
        Tabella.close();
        return false;
    }
}

// A name as the query tool compares them: upper case, ".DB" when it has no extension.
QString NomeNormalizzato(const QString& Nome)
{
    const QString n = Nome.trimmed().toUpper();
    return QFileInfo(n).suffix().isEmpty() ? n + QStringLiteral(".DB") : n;
}

} // namespace

void CercaTabellaLocaleLibera(localtables::Table& Tabella, QString& Stato)
{
    if (!Tabella.exists()) {
        Stato = QStringLiteral("Non Esiste");
        return;
    }
    if (PrendiEsclusivaVuota(Tabella)) {
        Stato = QStringLiteral("Esiste Libera");
        return;
    }
    Stato = QStringLiteral("Esiste Occupata");
    // Names only grow along the walk; the bound keeps a folder full of held copies from
    // keeping the caller forever.
    for (int passo = 0; passo < 10000; ++passo) {
        Tabella.close();
        Tabella.setName(ProssimoNomeTabellaLocale(Tabella.name()));
        if (!Tabella.exists() || PrendiEsclusivaVuota(Tabella)) {
            return;
        }
    }
}

void EliminaCopiaTabellaLocale(localtables::Table& Tabella, const QString& NomeBase)
{
    if (NomeNormalizzato(Tabella.name()) == NomeNormalizzato(NomeBase)) {
        return;
    }
    Tabella.close();
    if (!Tabella.exists()) {
        return;
    }
    try {
        Tabella.remove();
    } catch (const localtables::Error&) {
        // Someone took the copy in the meantime: it stays for them, and the next walk
        // reuses it once it is free.
    }
}

QString TestoCampoLocale(const QVariant& Valore, localtables::FieldType Tipo)
{
    using localtables::FieldType;
    if (Valore.isNull()) {
        return {};
    }
    switch (Tipo) {
    case FieldType::Date:
        return TestoValore(Valore, db::FieldType::Date);
    case FieldType::Time:
        return TestoValore(Valore, db::FieldType::Time);
    case FieldType::Timestamp:
        return TestoValore(Valore, db::FieldType::Timestamp);
    case FieldType::Number:
    case FieldType::Currency:
    case FieldType::BCD:
        return TestoValore(Valore, db::FieldType::Double);
    case FieldType::Logical:
        return Valore.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::OLE:
    case FieldType::Bytes:
        return {};
    default:
        return Valore.toString();
    }
}

void CursoreTabellaLocale::first()
{
    m_position = 0;
    m_eof = m_tabella.recordCount() == 0;
}

void CursoreTabellaLocale::next()
{
    if (m_position + 1 < m_tabella.recordCount()) {
        ++m_position;
    } else {
        m_eof = true; // stays on the last record, as a data set does
    }
}

bool CursoreTabellaLocale::eof() const
{
    return m_eof || m_tabella.recordCount() == 0;
}

void CursoreTabellaLocale::moveTo(int position)
{
    m_position = qBound(0, position, qMax(0, m_tabella.recordCount() - 1));
    m_eof = m_tabella.recordCount() == 0;
}

QVariant CursoreTabellaLocale::value(int field) const
{
    if (m_tabella.recordCount() == 0) {
        return {};
    }
    return m_tabella.record(m_position).value(field);
}

} // namespace core
