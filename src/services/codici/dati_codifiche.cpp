/*
 * Turns the filled search fields into SQL conditions, their bound values and a readable summary,
 * built side by side so that the three stay in step. Conditions and values are added to what the
 * caller already holds, while the summary starts afresh; with no field filled, the first two are
 * left as they were.
 */
#include "services/codici/dati_codifiche.h"

#include "core/text/date_utente.h"
#include "core/text/stringhe.h"

namespace services {

void AggiungiCriteriCodifiche(const QString& codice, const QString& nome, const QString& gruppo,
                              const QString& data, QStringList& sql,
                              QHash<QString, QVariant>& valori, QString& sommario)
{
    sommario.clear();
    if (!codice.isEmpty()) {
        sql << QStringLiteral("AND(CODICE = :CR_CODICE)");
        valori.insert(QStringLiteral("CR_CODICE"), codice);
        sommario += QStringLiteral("CODICE=") + codice + QLatin1Char(';');
    }
    if (!nome.isEmpty()) {
        sql << QStringLiteral("AND(UPPER(NOMEPRESTAZIONE) CONTAINING :CR_NOME)");
        // The bound name has its accents converted and is then put in upper case, to meet the
        // UPPER() side of the condition; the summary keeps it without the accent conversion.
        valori.insert(QStringLiteral("CR_NOME"), core::ConAccentoAcuto(nome).toUpper());
        sommario += QStringLiteral("UPPER(NOMEPRESTAZIONE) CONTAINING ") + nome.toUpper() +
                    QLatin1Char(';');
    }
    if (!gruppo.isEmpty()) {
        sql << QStringLiteral("AND(GRUPPOPRESTAZIONE = :CR_GRUPPO)");
        valori.insert(QStringLiteral("CR_GRUPPO"), core::ConAccentoAcuto(gruppo));
        sommario += QStringLiteral("GRUPPOPRESTAZIONE=") + gruppo + QLatin1Char(';');
    }
    // A date that is not a real date adds nothing.
    const QString testoData = data.trimmed();
    const core::DataLetta letta = core::LeggiData(testoData);
    if (letta.ok()) {
        sql << QStringLiteral("AND(DATAULTIMOAGGIORNAMENTO = :CR_DATA)");
        valori.insert(QStringLiteral("CR_DATA"), letta.data);
        sommario += QStringLiteral("DATAULTIMOAGGIORNAMENTO=") + testoData + QLatin1Char(';');
    }
}

} // namespace services
