/*
 * Keeps the fixed table of the five document series, hands out pointers and references into it,
 * and builds the SQL text that sorts document numbers. The series byte is itself the index into
 * the table, so the lookup by byte and the named accessors depend on the order of the rows. The
 * sorting expression combines year, counter class and number, so that plain text comparison
 * follows the counters.
 */
#include "documents/engine/serie.h"

namespace documents {

// A counter past 99999 is written without leading zeros and longer than five digits: its
// length ranks it above every five-digit counter.
QString ClasseNumero(const QString& colonna)
{
    // The longest counter is tested first because the closing % accepts whatever follows:
    // "123456/A" also fits the five-digit pattern and would be ranked '5' if that came earlier,
    // while here it gets '6'.
    return QStringLiteral("CASE WHEN %1 SIMILAR TO '[1-9][0-9]{8}%' THEN '9'"
                          " WHEN %1 SIMILAR TO '[1-9][0-9]{7}%' THEN '8'"
                          " WHEN %1 SIMILAR TO '[1-9][0-9]{6}%' THEN '7'"
                          " WHEN %1 SIMILAR TO '[1-9][0-9]{5}%' THEN '6'"
                          " WHEN %1 SIMILAR TO '[0-9]{5}%' THEN '5' ELSE '0' END")
        .arg(colonna);
}

namespace {

// A row's position must equal its first field, since the row is fetched by position.
const Serie kSerie[] = {
    {0,
     QStringLiteral("FATTURE"),
     QStringLiteral("RIGHE"),
     QStringLiteral("IDFATTURECOUNTER"),
     QStringLiteral("GENSUPPFATTURE"),
     {},
     false,
     false,
     false,
     true,
     true},
    {1,
     QStringLiteral("PREFATT"),
     QStringLiteral("PRERIGH"),
     QStringLiteral("IDPREFATTCOUNTER"),
     QStringLiteral("GENSUPPPREFATT"),
     {},
     false,
     false,
     false,
     true,
     false},
    {2, QStringLiteral("FATTUR2"), QStringLiteral("RIGHE2"), QStringLiteral("IDFATTUR2COUNTER"),
     QStringLiteral("GENSUPPFATTUR2"), QStringLiteral("EstFatt2"), false, true, true, true, false},
    {3, QStringLiteral("FATTUR3"), QStringLiteral("RIGHE3"), QStringLiteral("IDFATTUR3COUNTER"),
     QStringLiteral("GENSUPPFATTUR3"), QStringLiteral("EstFatt3"), false, true, false, true,
     false},
    {4,
     QStringLiteral("FTPROF"),
     QStringLiteral("RFTPROF"),
     QStringLiteral("IDFTPROFCOUNTER"),
     QStringLiteral("GENSUPPFTPROF"),
     {},
     true,
     false,
     false,
     false,
     false},
};

} // namespace

const Serie* serie(int numero)
{
    return numero >= 0 && numero <= 4 ? &kSerie[numero] : nullptr;
}

const Serie& Fatture()
{
    return kSerie[0];
}
const Serie& PreFatt()
{
    return kSerie[1];
}
const Serie& Fattur2()
{
    return kSerie[2];
}
const Serie& Fattur3()
{
    return kSerie[3];
}
const Serie& FtProf()
{
    return kSerie[4];
}

QString ChiaveNumerazione()
{
    // For 2026, "99999" gives "2026599999" and "100000" gives "20266100000": without the class
    // digit the longer counter would sort first.
    return QStringLiteral("EXTRACT(YEAR FROM DATAFATTURA) || ") +
           ClasseNumero(QStringLiteral("NFATTURA")) + QStringLiteral(" || NFATTURA");
}

QString PrefissoAnno(int anno)
{
    return QString::number(anno);
}

} // namespace documents
