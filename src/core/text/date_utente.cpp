/*
 * Converts dates and times between Qt values and the text users type and see. Reading takes two
 * steps: a regular expression decides whether the text has the right shape, then QDate or QTime
 * decides whether such a value exists, and each failure has its own outcome. The message functions
 * take that outcome with the typed text and word the warning.
 */
#include "core/text/date_utente.h"

#include <QRegularExpression>

namespace core {

QString FormatoData()
{
    return QStringLiteral("dd/MM/yyyy");
}

QString TestoData(const QDate& data)
{
    return data.isValid() ? data.toString(FormatoData()) : QString();
}

QString TestoDataOra(const QDateTime& dataOra)
{
    return dataOra.isValid() ? dataOra.toString(FormatoData() + QStringLiteral(" hh:mm:ss"))
                             : QString();
}

QString TestoOra(const QTime& ora)
{
    return ora.isValid() ? ora.toString(QStringLiteral("hh:mm:ss")) : QString();
}

DataLetta LeggiData(const QString& testo)
{
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return {};
    static const QRegularExpression forma(
        QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4}|[0-9]{2})$"));
    const QRegularExpressionMatch m = forma.match(t);
    if (!m.hasMatch())
        return {{}, EsitoLettura::NonRiconosciuta};
    // Only a year typed with two characters is completed: 49 gives 2049 and 50 gives 1950, while
    // 0024 stays the year 24.
    int anno = m.captured(3).toInt();
    if (m.capturedLength(3) == 2)
        anno += anno < 50 ? 2000 : 1900;
    const QDate d(anno, m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return {{}, EsitoLettura::Impossibile};
    return {d, EsitoLettura::Letta};
}

OraLetta LeggiOra(const QString& testo)
{
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return {};
    // The back reference demands the same separator twice, so 9.30.15 is read and 9:30.15 is not
    // recognised.
    static const QRegularExpression forma(
        QStringLiteral("^([0-9]{1,2})([:.])([0-9]{1,2})(?:\\2([0-9]{1,2}))?$"));
    const QRegularExpressionMatch m = forma.match(t);
    if (!m.hasMatch())
        return {{}, EsitoLettura::NonRiconosciuta};
    // Group 4 is empty for 9:30, which then means second 0.
    const int secondi = m.capturedLength(4) > 0 ? m.captured(4).toInt() : 0;
    const QTime ora(m.captured(1).toInt(), m.captured(3).toInt(), secondi);
    if (!ora.isValid())
        return {{}, EsitoLettura::Impossibile};
    return {ora, EsitoLettura::Letta};
}

namespace {

// `una` is the thing with its indefinite article ("una data"), `la` with the definite one.
QString Messaggio(const QString& testo, EsitoLettura esito, const QString& una, const QString& la)
{
    // NonRiconosciuta and Impossibile share the second wording; Letta would get it too, so call
    // this only after a failed reading.
    if (esito == EsitoLettura::Vuota)
        return QStringLiteral("Attenzione: manca ") + la;
    return QStringLiteral("Attenzione: \"") + testo.trimmed() + QStringLiteral("\" non è ") + una +
           QStringLiteral(" valida");
}

} // namespace

QString MessaggioData(const QString& testo, EsitoLettura esito)
{
    return Messaggio(testo, esito, QStringLiteral("una data"), QStringLiteral("la data"));
}

QString MessaggioOra(const QString& testo, EsitoLettura esito)
{
    return Messaggio(testo, esito, QStringLiteral("un'ora"), QStringLiteral("l'ora"));
}

} // namespace core
