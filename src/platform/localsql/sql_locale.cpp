#include "platform/localsql/sql_locale.h"

#include "platform/os/paths.h"

#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace localsql {

using localtables::FieldType;
using localtables::Record;

namespace {

// --- the statement's tokens -----------------------------------------------------------------

enum class Kind { Word, Quoted, Literal, Other };

struct Token
{
    Kind kind;
    QString text; // as written, quotes included
};

QVector<Token> Tokens(const QString& sql)
{
    QVector<Token> t;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const qsizetype fine = qMin(n, j + 1);
            t.append({c == QLatin1Char('"') ? Kind::Quoted : Kind::Literal, sql.mid(i, fine - i)});
            i = fine;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_') ||
                             sql.at(j) == QLatin1Char('$')))
                ++j;
            t.append({Kind::Word, sql.mid(i, j - i)});
            i = j;
        } else {
            // A run of other characters, literal-free: blanks, operators, numbers, points.
            qsizetype j = i + 1;
            while (j < n && !sql.at(j).isLetter() && sql.at(j) != QLatin1Char('_') &&
                   sql.at(j) != QLatin1Char('\'') && sql.at(j) != QLatin1Char('"'))
                ++j;
            t.append({Kind::Other, sql.mid(i, j - i)});
            i = j;
        }
    }
    return t;
}

QString Unquoted(const Token& t)
{
    if (t.kind != Kind::Quoted)
        return t.text;
    QString s = t.text.mid(1, t.text.size() - 2);
    return s.replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

QString Quoted(const QString& name)
{
    QString s = name;
    return QLatin1Char('"') + s.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

bool Is(const Token& t, const char* word)
{
    return t.kind == Kind::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// A date literal as the tables keep dates: '12/31/2024' (month first, as the statement builder
// writes it) is '2024-12-31'.
QString DateLiteral(const QString& literal)
{
    static const QRegularExpression mdy(QStringLiteral("^'(\\d{1,2})/(\\d{1,2})/(\\d{4})'$"));
    const auto m = mdy.match(literal);
    if (!m.hasMatch())
        return literal;
    const QDate d(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    if (!d.isValid())
        return literal;
    return QLatin1Char('\'') + d.toString(Qt::ISODate) + QLatin1Char('\'');
}

// --- types as SQLite declares them ----------------------------------------------------------

// The declared type keeps the field's type and size, and gives SQLite the right affinity
// (a code "00123" of an alpha field stays a text).
QString Declared(const localtables::Field& f)
{
    switch (f.type) {
    case FieldType::Alpha:
        return QStringLiteral("TEXT_ALPHA_%1").arg(f.size);
    case FieldType::Short:
        return QStringLiteral("INT_SHORT");
    case FieldType::Long:
        return QStringLiteral("INT_LONG");
    case FieldType::AutoInc:
        return QStringLiteral("INT_AUTOINC");
    case FieldType::Number:
        return QStringLiteral("REAL_NUMBER");
    case FieldType::Currency:
        return QStringLiteral("REAL_CURRENCY");
    case FieldType::BCD:
        return QStringLiteral("REAL_BCD_%1").arg(f.decimals);
    case FieldType::Logical:
        return QStringLiteral("INT_LOGICAL");
    case FieldType::Date:
        return QStringLiteral("TEXT_DATE");
    case FieldType::Time:
        return QStringLiteral("TEXT_TIME");
    case FieldType::Timestamp:
        return QStringLiteral("TEXT_TIMESTAMP");
    case FieldType::Memo:
        return QStringLiteral("TEXT_MEMO_%1").arg(f.size);
    case FieldType::FmtMemo:
        return QStringLiteral("TEXT_FMTMEMO_%1").arg(f.size);
    case FieldType::Blob:
        return QStringLiteral("BLOB_BLOB_%1").arg(f.size);
    case FieldType::Graphic:
        return QStringLiteral("BLOB_GRAPHIC_%1").arg(f.size);
    case FieldType::OLE:
        return QStringLiteral("BLOB_OLE_%1").arg(f.size);
    case FieldType::Bytes:
        return QStringLiteral("BLOB_BYTES_%1").arg(f.size);
    }
    return QStringLiteral("TEXT");
}

bool FromDeclared(const char* declared, Column& c)
{
    if (!declared)
        return false;
    const QStringList p = QString::fromUtf8(declared).split(QLatin1Char('_'));
    if (p.size() < 2)
        return false;
    static const QHash<QString, FieldType> tipi{
        {QStringLiteral("ALPHA"), FieldType::Alpha},
        {QStringLiteral("SHORT"), FieldType::Short},
        {QStringLiteral("LONG"), FieldType::Long},
        {QStringLiteral("AUTOINC"), FieldType::AutoInc},
        {QStringLiteral("NUMBER"), FieldType::Number},
        {QStringLiteral("CURRENCY"), FieldType::Currency},
        {QStringLiteral("BCD"), FieldType::BCD},
        {QStringLiteral("LOGICAL"), FieldType::Logical},
        {QStringLiteral("DATE"), FieldType::Date},
        {QStringLiteral("TIME"), FieldType::Time},
        {QStringLiteral("TIMESTAMP"), FieldType::Timestamp},
        {QStringLiteral("MEMO"), FieldType::Memo},
        {QStringLiteral("FMTMEMO"), FieldType::FmtMemo},
        {QStringLiteral("BLOB"), FieldType::Blob},
        {QStringLiteral("GRAPHIC"), FieldType::Graphic},
        {QStringLiteral("OLE"), FieldType::OLE},
        {QStringLiteral("BYTES"), FieldType::Bytes}};
    const auto t = tipi.constFind(p[1]);
    if (t == tipi.constEnd())
        return false;
    c.type = t.value();
    c.known = true;
    const int numero = p.size() > 2 ? p[2].toInt() : 0;
    if (c.type == FieldType::BCD)
        c.decimals = numero;
    else
        c.size = numero;
    return true;
}

const QString kData = QStringLiteral("yyyy-MM-dd");
const QString kOra = QStringLiteral("HH:mm:ss");
const QString kDataOra = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A text in UTF-8, written into `out` (a buffer kept from value to value).
void InUtf8(QStringView s, std::string& out)
{
    const qsizetype n = s.size();
    out.resize(static_cast<size_t>(n) * 3);
    char* o = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *o++ = static_cast<char>(0xC0 | (c >> 6));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (!QChar::isSurrogate(c)) {
            *o++ = static_cast<char>(0xE0 | (c >> 12));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && s[i + 1].isLowSurrogate()) {
            const char32_t u = QChar::surrogateToUcs4(c, s[i + 1].unicode());
            ++i;
            *o++ = static_cast<char>(0xF0 | (u >> 18));
            *o++ = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            // A lone surrogate: written as Qt writes it.
            const QByteArray b = s.toUtf8();
            out.assign(b.constData(), static_cast<size_t>(b.size()));
            return;
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
}

// A value of a field as SQLite is given it: integers, reals, texts in UTF-8 (dates and times
// as ISO texts) and blobs. The buffers are reused from value to value.
struct Valore
{
    int tipo = SQLITE_NULL;
    qint64 intero = 0;
    double reale = 0;
    std::string testo;
    QByteArray blob;
};

// Year, month and day of a Julian day in the Gregorian calendar, as QDate gives them for the
// years after 0, without its general conversion.
void DaGiornoGiuliano(qint64 giuliano, int& anno, int& mese, int& giorno)
{
    const qint64 z = giuliano - 2440588 + 719468; // days from 1 March of year 0
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 giornoEra = z - era * 146097;
    const qint64 annoEra =
        (giornoEra - giornoEra / 1460 + giornoEra / 36524 - giornoEra / 146096) / 365;
    const qint64 giornoAnno = giornoEra - (365 * annoEra + annoEra / 4 - annoEra / 100);
    const qint64 m = (5 * giornoAnno + 2) / 153; // from March
    giorno = static_cast<int>(giornoAnno - (153 * m + 2) / 5 + 1);
    mese = static_cast<int>(m < 10 ? m + 3 : m - 9);
    anno = static_cast<int>(annoEra + era * 400 + (mese <= 2 ? 1 : 0));
}

void Converti(const QVariant& v, FieldType tipo, Valore& r)
{
    if (v.isNull() || !v.isValid()) {
        r.tipo = SQLITE_NULL;
        return;
    }
    switch (tipo) {
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
        r.tipo = SQLITE_INTEGER;
        r.intero = v.toLongLong();
        return;
    case FieldType::Logical:
        r.tipo = SQLITE_INTEGER;
        r.intero = v.toBool() ? 1 : 0;
        return;
    case FieldType::Number:
    case FieldType::Currency:
    case FieldType::BCD:
        r.tipo = SQLITE_FLOAT;
        r.reale = v.toDouble();
        return;
    case FieldType::Date: {
        r.tipo = SQLITE_TEXT;
        const QDate d = v.toDate();
        int anno = 0, mese = 0, giorno = 0;
        if (d.isValid())
            DaGiornoGiuliano(d.toJulianDay(), anno, mese, giorno);
        if (anno >= 1000 && anno <= 9999) {
            char b[10] = {static_cast<char>('0' + anno / 1000),
                          static_cast<char>('0' + anno / 100 % 10),
                          static_cast<char>('0' + anno / 10 % 10),
                          static_cast<char>('0' + anno % 10),
                          '-',
                          static_cast<char>('0' + mese / 10),
                          static_cast<char>('0' + mese % 10),
                          '-',
                          static_cast<char>('0' + giorno / 10),
                          static_cast<char>('0' + giorno % 10)};
            r.testo.assign(b, sizeof b);
        } else {
            InUtf8(d.toString(kData), r.testo);
        }
        return;
    }
    case FieldType::Time:
        r.tipo = SQLITE_TEXT;
        InUtf8(v.toTime().toString(kOra), r.testo);
        return;
    case FieldType::Timestamp:
        r.tipo = SQLITE_TEXT;
        InUtf8(v.toDateTime().toString(kDataOra), r.testo);
        return;
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::OLE:
    case FieldType::Bytes:
        r.tipo = SQLITE_BLOB;
        r.blob = v.toByteArray();
        return;
    default:
        r.tipo = SQLITE_TEXT;
        if (v.typeId() == QMetaType::QString)
            InUtf8(*static_cast<const QString*>(v.constData()), r.testo);
        else
            InUtf8(v.toString(), r.testo);
        return;
    }
}

void Bind(sqlite3_stmt* s, int i, const QVariant& v, FieldType tipo)
{
    Valore r;
    Converti(v, tipo, r);
    switch (r.tipo) {
    case SQLITE_INTEGER:
        sqlite3_bind_int64(s, i, r.intero);
        return;
    case SQLITE_FLOAT:
        sqlite3_bind_double(s, i, r.reale);
        return;
    case SQLITE_TEXT:
        sqlite3_bind_text(s, i, r.testo.data(), static_cast<int>(r.testo.size()),
                          SQLITE_TRANSIENT);
        return;
    case SQLITE_BLOB:
        sqlite3_bind_blob(s, i, r.blob.constData(), static_cast<int>(r.blob.size()),
                          SQLITE_TRANSIENT);
        return;
    default:
        sqlite3_bind_null(s, i);
    }
}

// A text given to SQLite with its closing zero when it holds no other: SQLite then copies the
// zero too, and need not grow its copy when a function reads it as a string.
void RisultatoTesto(sqlite3_context* c, const std::string& t)
{
    const bool senzaZeri = std::memchr(t.data(), 0, t.size()) == nullptr;
    sqlite3_result_text(c, t.c_str(), senzaZeri ? -1 : static_cast<int>(t.size()),
                        SQLITE_TRANSIENT);
}

void Restituisci(sqlite3_context* c, const Valore& r)
{
    switch (r.tipo) {
    case SQLITE_INTEGER:
        sqlite3_result_int64(c, r.intero);
        return;
    case SQLITE_FLOAT:
        sqlite3_result_double(c, r.reale);
        return;
    case SQLITE_TEXT:
        RisultatoTesto(c, r.testo);
        return;
    case SQLITE_BLOB:
        sqlite3_result_blob(c, r.blob.constData(), static_cast<int>(r.blob.size()),
                            SQLITE_TRANSIENT);
        return;
    default:
        sqlite3_result_null(c);
    }
}

// A parameter of a statement, by its own type.
void BindParameter(sqlite3_stmt* s, int i, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        Bind(s, i, v, FieldType::Long);
        return;
    case QMetaType::Bool:
        Bind(s, i, v, FieldType::Logical);
        return;
    case QMetaType::Double:
        Bind(s, i, v, FieldType::Number);
        return;
    case QMetaType::QDate:
        Bind(s, i, v, FieldType::Date);
        return;
    case QMetaType::QDateTime:
        Bind(s, i, v, FieldType::Timestamp);
        return;
    case QMetaType::QByteArray:
        Bind(s, i, v, FieldType::Blob);
        return;
    default:
        Bind(s, i, v, FieldType::Alpha);
    }
}

QString Testo(sqlite3_value* v)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return t ? QString::fromUtf8(t, sqlite3_value_bytes(v)) : QString();
}

void Restituisci(sqlite3_context* c, const QString& s)
{
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(c, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

// Upper or lower case of a UTF-8 text whose letters are all in the first 256 code points,
// where each one has a single letter of the other case in the same range; false for any
// other text (ß, µ, ÿ and the letters beyond that range change as Qt changes them).
bool CambiaLatino(const unsigned char* t, int n, bool maiuscole, std::string& out)
{
    out.resize(static_cast<size_t>(n));
    char* o = out.data();
    for (int i = 0; i < n; ++i) {
        const unsigned char b = t[i];
        if (b < 0x80) {
            if (maiuscole ? (b >= 'a' && b <= 'z') : (b >= 'A' && b <= 'Z'))
                *o++ = static_cast<char>(b ^ 0x20);
            else
                *o++ = static_cast<char>(b);
            continue;
        }
        if ((b != 0xC2 && b != 0xC3) || i + 1 >= n || (t[i + 1] & 0xC0) != 0x80)
            return false;
        const unsigned u = ((b & 0x1Fu) << 6) | (t[i + 1] & 0x3Fu);
        ++i;
        unsigned r = u;
        if (u == 0xB5 || u == 0xDF || u == 0xFF)
            return false;
        if (maiuscole && u >= 0xE0 && u != 0xF7)
            r = u - 0x20;
        else if (!maiuscole && u >= 0xC0 && u <= 0xDE && u != 0xD7)
            r = u + 0x20;
        *o++ = static_cast<char>(0xC0 | (r >> 6));
        *o++ = static_cast<char>(0x80 | (r & 0x3F));
    }
    return true;
}

void CambiaCaso(sqlite3_context* c, sqlite3_value* v, bool maiuscole)
{
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    thread_local std::string buffer;
    const unsigned char* t = sqlite3_value_text(v);
    if (t && CambiaLatino(t, sqlite3_value_bytes(v), maiuscole, buffer)) {
        RisultatoTesto(c, buffer);
        return;
    }
    const QString s = Testo(v);
    Restituisci(c, maiuscole ? s.toUpper() : s.toLower());
}

void Maiuscole(sqlite3_context* c, int, sqlite3_value** v)
{
    CambiaCaso(c, v[0], true);
}

void Minuscole(sqlite3_context* c, int, sqlite3_value** v)
{
    CambiaCaso(c, v[0], false);
}

// A part of a date kept as 'yyyy-MM-dd', named in capitals: the common case, read without
// the general parse. False for any other value or part.
bool ParteDiData(sqlite3_context* c, sqlite3_value* parte, sqlite3_value* valore)
{
    if (sqlite3_value_type(valore) != SQLITE_TEXT || sqlite3_value_type(parte) != SQLITE_TEXT)
        return false;
    const auto* t = sqlite3_value_text(valore);
    if (!t || sqlite3_value_bytes(valore) != 10 || t[4] != '-' || t[7] != '-')
        return false;
    int cifre[8];
    for (int i = 0, k = 0; i < 10; ++i) {
        if (i == 4 || i == 7)
            continue;
        if (t[i] < '0' || t[i] > '9')
            return false;
        cifre[k++] = t[i] - '0';
    }
    const int anno = cifre[0] * 1000 + cifre[1] * 100 + cifre[2] * 10 + cifre[3];
    const int mese = cifre[4] * 10 + cifre[5];
    const int giorno = cifre[6] * 10 + cifre[7];
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(parte));
    int r = 0;
    if (std::strcmp(p, "YEAR") == 0)
        r = anno;
    else if (std::strcmp(p, "MONTH") == 0)
        r = mese;
    else if (std::strcmp(p, "DAY") == 0)
        r = giorno;
    else
        return false;
    if (QDate::isValid(anno, mese, giorno))
        sqlite3_result_int(c, r);
    else
        sqlite3_result_null(c);
    return true;
}

// EXTRACT(part FROM value) over the ISO texts dates and times are kept as.
void Estrai(sqlite3_context* c, int, sqlite3_value** v)
{
    if (sqlite3_value_type(v[1]) == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    if (ParteDiData(c, v[0], v[1]))
        return;
    const QString parte = Testo(v[0]).toUpper();
    const QString valore = Testo(v[1]).trimmed();
    QDate d;
    QTime t;
    if (valore.size() >= 10 && valore.at(4) == QLatin1Char('-')) {
        d = QDate::fromString(valore.left(10), Qt::ISODate);
        if (valore.size() >= 19)
            t = QTime::fromString(valore.mid(11, 8), kOra);
    } else if (valore.size() >= 8 && valore.at(2) == QLatin1Char(':')) {
        t = QTime::fromString(valore.left(8), kOra);
    }
    int r = 0;
    if (parte == QLatin1String("YEAR") && d.isValid())
        r = d.year();
    else if (parte == QLatin1String("MONTH") && d.isValid())
        r = d.month();
    else if (parte == QLatin1String("DAY") && d.isValid())
        r = d.day();
    else if (parte == QLatin1String("WEEKDAY") && d.isValid())
        r = d.dayOfWeek() % 7;
    else if (parte == QLatin1String("YEARDAY") && d.isValid())
        r = d.dayOfYear() - 1;
    else if (parte == QLatin1String("HOUR") && t.isValid())
        r = t.hour();
    else if (parte == QLatin1String("MINUTE") && t.isValid())
        r = t.minute();
    else if (parte == QLatin1String("SECOND") && t.isValid())
        r = t.second();
    else {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_result_int(c, r);
}

// Whether a width or a precision of a printf format (its digits, or "*" taking the next
// argument) goes past `limite`; `argv` are the arguments after the format.
bool MisuraOltre(const unsigned char* f, int argc, sqlite3_value** argv, qint64 limite)
{
    int argomento = 0;
    qsizetype i = 0;
    while (f[i]) {
        if (f[i++] != '%')
            continue;
        if (f[i] == '%') {
            ++i;
            continue;
        }
        while (f[i] && std::strchr("-+ #!0,", f[i]))
            ++i;
        for (int parte = 0; parte < 2; ++parte) {
            if (parte == 1) {
                if (f[i] != '.')
                    break;
                ++i;
            }
            qint64 misura = 0;
            if (f[i] == '*') {
                ++i;
                if (argomento < argc) {
                    const qint64 v = sqlite3_value_int64(argv[argomento]);
                    misura = v == std::numeric_limits<qint64>::min() ? limite + 1 : qAbs(v);
                }
                ++argomento;
            } else {
                for (; f[i] >= '0' && f[i] <= '9'; ++i)
                    misura = qMin<qint64>(misura * 10 + (f[i] - '0'), limite + 1);
            }
            if (misura > limite)
                return true;
        }
        while (f[i] == 'l')
            ++i;
        if (!f[i])
            break;
        if (f[i++] != 'n')
            ++argomento;
    }
    return false;
}

} // namespace

// printf (and its other name, format) as the engine has it, with every width and precision
// within the bound of a value: the engine's own pads a "%c" to its precision one character
// at a time whatever the bound ('%.*c' with 900000000 works for seconds and cannot be
// stopped). A call within the bound runs the engine's own function on a connection of its
// own.
class Formattatore
{
public:
    Formattatore() = default;
    ~Formattatore()
    {
        for (sqlite3_stmt* s : istruzioni_)
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    Formattatore(const Formattatore&) = delete;
    Formattatore& operator=(const Formattatore&) = delete;

    static void Funzione(sqlite3_context* c, int argc, sqlite3_value** argv)
    {
        static_cast<Formattatore*>(sqlite3_user_data(c))->Chiama(c, argc, argv);
    }

private:
    void Chiama(sqlite3_context* c, int argc, sqlite3_value** argv)
    {
        if (argc >= 1) {
            const unsigned char* f = sqlite3_value_text(argv[0]);
            if (f && MisuraOltre(f, argc - 1, argv + 1, Database::kMisuraMassimaValore)) {
                sqlite3_result_error_toobig(c);
                return;
            }
        }
        sqlite3_stmt* s = Istruzione(argc);
        if (!s) {
            sqlite3_result_error_nomem(c);
            return;
        }
        for (int i = 0; i < argc; ++i)
            sqlite3_bind_value(s, i + 1, argv[i]);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW)
            sqlite3_result_value(c, sqlite3_column_value(s, 0));
        else if (rc == SQLITE_TOOBIG)
            sqlite3_result_error_toobig(c);
        else if (rc == SQLITE_NOMEM)
            sqlite3_result_error_nomem(c);
        else
            sqlite3_result_error(c, sqlite3_errmsg(db_), -1);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }

    // "SELECT printf(?, ...)" with `argc` arguments, prepared when first needed.
    sqlite3_stmt* Istruzione(int argc)
    {
        if (!db_) {
            if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                return nullptr;
            sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, Database::kMisuraMassimaValore);
        }
        if (argc < 0 || argc > 1000)
            return nullptr;
        if (istruzioni_.size() <= static_cast<size_t>(argc))
            istruzioni_.resize(static_cast<size_t>(argc) + 1, nullptr);
        sqlite3_stmt*& s = istruzioni_[static_cast<size_t>(argc)];
        if (!s) {
            std::string testo = "SELECT printf(";
            for (int i = 0; i < argc; ++i)
                testo += i == 0 ? "?" : ",?";
            testo += ")";
            if (sqlite3_prepare_v2(db_, testo.c_str(), -1, &s, nullptr) != SQLITE_OK)
                s = nullptr;
        }
        return s;
    }

    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> istruzioni_; // by the number of arguments
};

namespace {

void Formatta(sqlite3_context* c, int argc, sqlite3_value** argv)
{
    try {
        Formattatore::Funzione(c, argc, argv);
    } catch (...) {
        sqlite3_result_error_nomem(c); // nothing crosses the engine's frames
    }
}

} // namespace

// --- the tables as SQLite reads them --------------------------------------------------------

// A table read through the local-table layer, as the statements see it: SQLite reads its
// records where the layer holds them (nothing copied) and is given each value a statement
// reads, as it would have been written into a table of its own; the layer turns into a value
// only the field asked for, so a statement pays for the columns it uses alone. An equality
// on a column of texts or integers (a join's) is answered by a map of the column's values,
// made when first asked; SQLite checks the equality again on what the map gives.
struct Letta
{
    QVector<localtables::Field> campi;
    std::shared_ptr<const localtables::Snapshot> righe;
    int conta = 0;

    struct Mappa
    {
        bool fatta = false;
        QHash<QByteArray, QVector<int>> testi;
        QHash<qint64, QVector<int>> interi;
    };
    mutable std::vector<Mappa> mappe;

    // SQLITE_TEXT or SQLITE_INTEGER for a column whose values are mapped, else 0.
    int mappabile(int colonna) const
    {
        switch (campi[colonna].type) {
        case FieldType::Alpha:
        case FieldType::Memo:
        case FieldType::FmtMemo:
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::Timestamp:
            return SQLITE_TEXT;
        case FieldType::Short:
        case FieldType::Long:
        case FieldType::AutoInc:
        case FieldType::Logical:
            return SQLITE_INTEGER;
        default:
            return 0;
        }
    }

    void valore(int riga, int colonna, Valore& v) const
    {
        if (campi[colonna].type == FieldType::Alpha)
            v.tipo = righe->text(riga, colonna, v.testo) ? SQLITE_TEXT : SQLITE_NULL;
        else
            Converti(righe->value(riga, colonna), campi[colonna].type, v);
    }

    const Mappa& mappa(int colonna) const
    {
        if (mappe.empty())
            mappe.resize(static_cast<size_t>(campi.size()));
        Mappa& m = mappe[static_cast<size_t>(colonna)];
        if (m.fatta)
            return m;
        Valore v;
        for (int i = 0; i < conta; ++i) {
            valore(i, colonna, v);
            if (v.tipo == SQLITE_TEXT)
                m.testi[QByteArray(v.testo.data(), static_cast<qsizetype>(v.testo.size()))].append(
                    i);
            else if (v.tipo == SQLITE_INTEGER)
                m.interi[v.intero].append(i);
        }
        m.fatta = true;
        return m;
    }
};

namespace {

// The tables read, by the number their SQLite table is made with.
using Lette = QHash<int, std::shared_ptr<const Letta>>;

struct TabellaVirtuale : sqlite3_vtab
{
    std::shared_ptr<const Letta> letta;
};

struct Cursore : sqlite3_vtab_cursor
{
    const Letta* letta = nullptr;
    const QVector<int>* scelte = nullptr; // the rows a map gave, or null for every row
    qsizetype posizione = 0;
    qsizetype fine = 0;
    // The last value given, with its row and column: a statement that reads a column twice
    // for a row (in a grouping and in its answer) is given it again without converting it.
    Valore valore;
    int rigaValore = -1;
    int colonnaValore = -1;

    int riga() const { return scelte ? (*scelte)[posizione] : static_cast<int>(posizione); }
};

int Collega(sqlite3* db, void* registro, int argc, const char* const* argv, sqlite3_vtab** tab,
            char** errore)
{
    const auto& lette = *static_cast<const Lette*>(registro);
    const auto l = argc > 3 ? lette.constFind(QByteArray(argv[3]).toInt()) : lette.constEnd();
    if (l == lette.constEnd()) {
        *errore = sqlite3_mprintf("tabella locale non letta");
        return SQLITE_ERROR;
    }
    try {
        QStringList colonne;
        for (const auto& f : l.value()->campi)
            colonne << Quoted(f.name) + QLatin1Char(' ') + Declared(f);
        const QByteArray schema =
            (QStringLiteral("CREATE TABLE x(") + colonne.join(QLatin1Char(',')) + QLatin1Char(')'))
                .toUtf8();
        const int rc = sqlite3_declare_vtab(db, schema.constData());
        if (rc != SQLITE_OK)
            return rc;
        auto* t = new TabellaVirtuale{};
        t->letta = l.value();
        *tab = t;
        return SQLITE_OK;
    } catch (...) {
        return SQLITE_NOMEM;
    }
}

int Lascia(sqlite3_vtab* tab)
{
    delete static_cast<TabellaVirtuale*>(tab);
    return SQLITE_OK;
}

int Piano(sqlite3_vtab* tab, sqlite3_index_info* info)
{
    const Letta& l = *static_cast<TabellaVirtuale*>(tab)->letta;
    const double n = qMax(2.0, static_cast<double>(l.conta));
    info->idxNum = 0;
    info->estimatedCost = n;
    info->estimatedRows = static_cast<sqlite3_int64>(n);
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ || c.iColumn < 0 ||
            c.iColumn >= l.campi.size())
            continue;
        const int tipo = l.mappabile(c.iColumn);
        if (tipo == 0)
            continue;
        const char* confronto = sqlite3_vtab_collation(info, i);
        if (tipo == SQLITE_TEXT && confronto && sqlite3_stricmp(confronto, "BINARY") != 0)
            continue;
        info->aConstraintUsage[i].argvIndex = 1;
        info->aConstraintUsage[i].omit = 0;
        info->idxNum = c.iColumn + 1;
        info->estimatedCost = std::log2(n) + 1;
        info->estimatedRows = 1;
        break;
    }
    return SQLITE_OK;
}

int Apri(sqlite3_vtab* tab, sqlite3_vtab_cursor** cursore)
{
    auto* c = new (std::nothrow) Cursore{};
    if (!c)
        return SQLITE_NOMEM;
    c->letta = static_cast<TabellaVirtuale*>(tab)->letta.get();
    *cursore = c;
    return SQLITE_OK;
}

int Chiudi(sqlite3_vtab_cursor* cursore)
{
    delete static_cast<Cursore*>(cursore);
    return SQLITE_OK;
}

int Filtra(sqlite3_vtab_cursor* cursore, int piano, const char*, int argc, sqlite3_value** argv)
{
    auto* c = static_cast<Cursore*>(cursore);
    const Letta& l = *c->letta;
    c->scelte = nullptr;
    c->posizione = 0;
    c->fine = l.conta;
    if (piano <= 0 || argc != 1)
        return SQLITE_OK;
    const int colonna = piano - 1;
    const int tipo = l.mappabile(colonna);
    // A value of another kind compares by SQLite's conversions: every row is read.
    if (sqlite3_value_type(argv[0]) != tipo)
        return SQLITE_OK;
    static const QVector<int> nessuna;
    const Letta::Mappa* mappa = nullptr;
    try {
        mappa = &l.mappa(colonna);
    } catch (...) {
        return SQLITE_NOMEM;
    }
    const Letta::Mappa& m = *mappa;
    if (tipo == SQLITE_TEXT) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const auto i = m.testi.constFind(QByteArray::fromRawData(t, sqlite3_value_bytes(argv[0])));
        c->scelte = i == m.testi.constEnd() ? &nessuna : &i.value();
    } else {
        const auto i = m.interi.constFind(sqlite3_value_int64(argv[0]));
        c->scelte = i == m.interi.constEnd() ? &nessuna : &i.value();
    }
    c->fine = c->scelte->size();
    return SQLITE_OK;
}

int Avanti(sqlite3_vtab_cursor* cursore)
{
    ++static_cast<Cursore*>(cursore)->posizione;
    return SQLITE_OK;
}

int Finito(sqlite3_vtab_cursor* cursore)
{
    const auto* c = static_cast<Cursore*>(cursore);
    return c->posizione >= c->fine;
}

// No exception crosses SQLite: what the values' conversions and the maps could throw is
// memory running out, and SQLite is told so.
int Colonna(sqlite3_vtab_cursor* cursore, sqlite3_context* contesto, int colonna)
{
    auto* c = static_cast<Cursore*>(cursore);
    const int riga = c->riga();
    if (riga != c->rigaValore || colonna != c->colonnaValore) {
        c->rigaValore = -1;
        try {
            c->letta->valore(riga, colonna, c->valore);
        } catch (...) {
            return SQLITE_NOMEM;
        }
        c->rigaValore = riga;
        c->colonnaValore = colonna;
    }
    Restituisci(contesto, c->valore);
    return SQLITE_OK;
}

int NumeroRiga(sqlite3_vtab_cursor* cursore, sqlite3_int64* numero)
{
    *numero = static_cast<const Cursore*>(cursore)->riga() + 1;
    return SQLITE_OK;
}

sqlite3_module ModuloTabelle()
{
    sqlite3_module m{};
    m.xCreate = Collega;
    m.xConnect = Collega;
    m.xBestIndex = Piano;
    m.xDisconnect = Lascia;
    m.xDestroy = Lascia;
    m.xOpen = Apri;
    m.xClose = Chiudi;
    m.xFilter = Filtra;
    m.xNext = Avanti;
    m.xEof = Finito;
    m.xColumn = Colonna;
    m.xRowid = NumeroRiga;
    return m;
}

const sqlite3_module kModuloTabelle = ModuloTabelle();

const QString kMessaggio =
    QStringLiteral("Attenzione: l'interrogazione delle tabelle locali non è riuscita");

struct Statement
{
    sqlite3_stmt* s = nullptr;
    ~Statement() { sqlite3_finalize(s); }
};

// Whether the text from `resto` to `fine`, what follows a statement, is blank as SQLite reads
// it: its blanks (space, tab, line feed, form feed, carriage return), comments ("--" to the end
// of the line, "/*" to "*/" or to the end of the text) and ";". It is read here and never given
// to the engine, which applies some statements (a PRAGMA) as it prepares them: nothing of a
// refused text acts. A NUL ends SQLite's reading, so one anywhere in the text is not blank.
bool SoloSpazi(const char* resto, const char* fine)
{
    if (resto < fine && std::memchr(resto, 0, static_cast<size_t>(fine - resto)))
        return false;
    const char* p = resto;
    while (p < fine) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ';') {
            ++p;
        } else if (c == '-' && fine - p >= 2 && p[1] == '-') {
            while (p < fine && *p != '\n')
                ++p;
        } else if (c == '/' && fine - p >= 2 && p[1] == '*') {
            p += 2;
            while (p < fine && !(*p == '*' && fine - p >= 2 && p[1] == '/'))
                ++p;
            p = p < fine ? p + 2 : fine;
        } else {
            return false;
        }
    }
    return true;
}

// Where the first statement of `testo` ends: past the first ";" that SQLite reads as the end of
// one (not in a literal, a quoted name or a comment), or at the end of the text.
qsizetype FinePrimaIstruzione(const QByteArray& testo)
{
    for (qsizetype i = testo.indexOf(';'); i >= 0; i = testo.indexOf(';', i + 1))
        if (sqlite3_complete(testo.left(i + 1).constData()))
            return i + 1;
    return testo.size();
}

} // namespace

// One statement as it runs on a thread of its own, watched from the calling one. `motivo` is
// the first reason it was stopped for (null while none).
struct Corsa
{
    std::mutex mutex;
    std::condition_variable finita;
    bool fine = false; // under `mutex`
    std::atomic<const QString*> motivo{nullptr};
    qint64 passi = 0;
    qint64 limite = 0;
    qint64 misuraMassima = 0; // bytes of the answer

    void Ferma(const QString* perche)
    {
        const QString* nessuno = nullptr;
        motivo.compare_exchange_strong(nessuno, perche);
    }

    // The engine's progress calls, on the statement's thread: its steps counted.
    static constexpr int kPassiPerChiamata = 10000;
    static int Chiamata(void* dati)
    {
        auto* c = static_cast<Corsa*>(dati);
        c->passi += kPassiPerChiamata;
        if (c->passi <= c->limite)
            return 0;
        c->Ferma(&kMessaggioTroppoLavoro);
        return 1;
    }
};

namespace {

// The answer's rows as the statement gives them, and what its values tell of the types of the
// columns that are expressions.
struct Lettura
{
    QVector<bool> interi, reali, testi;
    QVector<int> lunghezza;
    qint64 byte = 0; // of memory the rows read hold

    // What the answer holds in memory: each row its record in the answer's list and the block
    // of its values (with the allocator's share), each cell its value whatever it holds (a
    // number, a date or nothing), each text its characters and each blob its bytes in a block
    // of their own.
    static constexpr qint64 kBlocco = 32;
    static constexpr qint64 kPerRiga = sizeof(Record) + kBlocco;
    static constexpr qint64 kPerCella = sizeof(QVariant);

    explicit Lettura(int n) : interi(n, true), reali(n, true), testi(n, true), lunghezza(n, 0) {}

    // A column typed by its values whose values are all kept as texts: they are mixed (texts
    // and numbers), or blobs.
    bool mista(int i) const { return !reali[i] && !testi[i]; }

    // The bytes a cell holds besides its value.
    static qint64 Fuori(const QVariant& v)
    {
        if (v.typeId() == QMetaType::QString)
            return kBlocco + static_cast<const QString*>(v.constData())->size() * qint64(2);
        if (v.typeId() == QMetaType::QByteArray)
            return kBlocco + static_cast<const QByteArray*>(v.constData())->size();
        return 0;
    }

    // A cell of a column kept as texts becomes its text as it is read, counted as such, and
    // the column is as wide as its longest text.
    void InTesto(QVariant& v, int i)
    {
        if (v.isNull())
            return;
        if (v.typeId() != QMetaType::QString) {
            byte -= Fuori(v);
            v = v.toString();
            byte += Fuori(v);
        }
        lunghezza[i] = qMax(lunghezza[i], static_cast<int>(v.toString().size()));
    }

    // Steps the statement to its end; its last result code.
    int Leggi(sqlite3_stmt* st, Answer& a, Corsa& corsa)
    {
        const int n = static_cast<int>(a.columns.size());
        // Checked as each row begins and as each text or blob is read: a row of many large
        // values stops within the bound too.
        const auto oltre = [this, &corsa] {
            if (byte <= corsa.misuraMassima)
                return false;
            corsa.Ferma(&kMessaggioRispostaTroppoGrande);
            return true;
        };
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            byte += kPerRiga + n * kPerCella;
            if (oltre())
                return SQLITE_INTERRUPT;
            Record r(n);
            for (int i = 0; i < n; ++i) {
                const Column& c = a.columns[i];
                const int tipo = sqlite3_column_type(st, i);
                if (tipo == SQLITE_NULL)
                    continue;
                bool mistaGia = false;
                if (!c.known) {
                    mistaGia = mista(i);
                    interi[i] = interi[i] && tipo == SQLITE_INTEGER;
                    reali[i] = reali[i] && (tipo == SQLITE_INTEGER || tipo == SQLITE_FLOAT);
                    testi[i] = testi[i] && tipo == SQLITE_TEXT;
                    // Now kept as texts: so are the column's cells read before.
                    if (!mistaGia && mista(i)) {
                        for (Record& prima : a.rows) {
                            InTesto(prima[i], i);
                            if (oltre())
                                return SQLITE_INTERRUPT;
                        }
                    }
                }
                const bool inTesto = !c.known && mista(i);
                if (tipo == SQLITE_BLOB || tipo == SQLITE_TEXT) {
                    // Its size before the copy is made (a blob kept as a text counts as one).
                    const qint64 misura = sqlite3_column_bytes(st, i);
                    byte +=
                        kBlocco + (tipo == SQLITE_TEXT || inTesto ? misura * qint64(2) : misura);
                    if (oltre())
                        return SQLITE_INTERRUPT;
                }
                if (tipo == SQLITE_INTEGER) {
                    const qint64 v = sqlite3_column_int64(st, i);
                    if (c.known && c.type == FieldType::Logical)
                        r[i] = v != 0;
                    else if (c.known &&
                             (c.type == FieldType::Number || c.type == FieldType::Currency ||
                              c.type == FieldType::BCD))
                        r[i] = static_cast<double>(v);
                    else if (v >= std::numeric_limits<int>::min() &&
                             v <= std::numeric_limits<int>::max())
                        r[i] = static_cast<int>(v);
                    else
                        r[i] = v;
                } else if (tipo == SQLITE_FLOAT) {
                    r[i] = sqlite3_column_double(st, i);
                } else if (tipo == SQLITE_BLOB) {
                    const auto* b = static_cast<const char*>(sqlite3_column_blob(st, i));
                    const int misura = sqlite3_column_bytes(st, i);
                    // Kept as a text, it is made one here: its bytes were counted as one.
                    r[i] = inTesto ? QVariant(QString::fromUtf8(b, misura))
                                   : QVariant(QByteArray(b, misura));
                } else {
                    const QString s = QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                        sqlite3_column_bytes(st, i));
                    lunghezza[i] = qMax(lunghezza[i], static_cast<int>(s.size()));
                    if (c.known && c.type == FieldType::Date)
                        r[i] = QDate::fromString(s, kData);
                    else if (c.known && c.type == FieldType::Time)
                        r[i] = QTime::fromString(s, kOra);
                    else if (c.known && c.type == FieldType::Timestamp)
                        r[i] = QDateTime::fromString(s, kDataOra);
                    else
                        r[i] = s;
                    continue;
                }
                if (inTesto)
                    InTesto(r[i], i);
            }
            a.rows.append(std::move(r));
        }
        return rc;
    }

    // The types of the columns that are expressions, read from their values.
    void Tipi(Answer& a)
    {
        for (int i = 0; i < a.columns.size(); ++i) {
            Column& c = a.columns[i];
            if (c.known)
                continue;
            if (interi[i]) {
                c.type = FieldType::Long;
                for (Record& r : a.rows)
                    if (r[i].typeId() == QMetaType::LongLong)
                        c.type = FieldType::Number;
            } else if (reali[i]) {
                c.type = FieldType::Number;
                for (Record& r : a.rows)
                    if (!r[i].isNull())
                        r[i] = r[i].toDouble();
            } else {
                // Texts, or mixed values made texts as they were read.
                c.type = lunghezza[i] > 255 ? FieldType::Memo : FieldType::Alpha;
                c.size = c.type == FieldType::Memo ? 10 : qMax(1, lunghezza[i]);
            }
        }
    }
};

} // namespace

int Answer::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Error::Error(const QString& message, const QString& detail, bool stopped)
    : std::runtime_error((message + QStringLiteral(": ") + detail).toStdString()),
      m_message(message), m_detail(detail), m_fermata(stopped)
{
}

struct Database::Impl
{
    sqlite3* db = nullptr;
    struct Caricata
    {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        int numero = 0; // in `lette`
    };
    QHash<QString, Caricata> tables; // by the statement's name in capitals
    Lette lette;
    int ultima = 0;
    Formattatore formattatore;
    std::mutex guardia;     // over `corsa`
    Corsa* corsa = nullptr; // the statement running, while one runs

    // Stops the running statement, if any, for `motivo` (its first reason is kept).
    void ferma(const QString* motivo)
    {
        const std::lock_guard<std::mutex> l(guardia);
        if (!corsa)
            return;
        corsa->Ferma(motivo);
        sqlite3_interrupt(db);
    }

    // While the engine runs statements of its own (its settings, a table's loading): the
    // statements of a query, the user's, may only read.
    bool propria = false;

    void exec(const QString& sql)
    {
        char* e = nullptr;
        propria = true;
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &e);
        propria = false;
        if (rc != SQLITE_OK) {
            const QString d = QString::fromUtf8(e ? e : "");
            sqlite3_free(e);
            throw Error(kMessaggio, d);
        }
    }
    QString lastError() const { return QString::fromUtf8(sqlite3_errmsg(db)); }
};

namespace {

// What a query may ask of the engine: read tables (a recursive WITH too) and call functions.
// Anything else (a PRAGMA, a change of a table or of the schema, ATTACH, a transaction) is
// refused as the statement is prepared, before it can act, and so is a step that would do it
// while the statement runs (VACUUM INTO attaches its file then).
int Autorizza(void* dati, int azione, const char*, const char*, const char*, const char*)
{
    if (static_cast<const Database::Impl*>(dati)->propria)
        return SQLITE_OK;
    switch (azione) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

} // namespace

Database::Database(QString baseFolder) : m_base(std::move(baseFolder)), m_impl(new Impl)
{
    if (sqlite3_open_v2(":memory:", &m_impl->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        throw Error(kMessaggio, QStringLiteral("sqlite3_open"));
    // No single value grows past a few megabytes: a function call over one (a printf's width,
    // a blob made or turned into hex) is then short, and the statement soon reaches a point
    // where it can be stopped.
    sqlite3_limit(m_impl->db, SQLITE_LIMIT_LENGTH, kMisuraMassimaValore);
    // The sorts of GROUP BY, ORDER BY and DISTINCT are kept in one buffer in memory up to
    // 64 MiB (past that they go to a temporary file, as before): with the default 2 MiB a
    // grouping over a table of a hundred thousand records went through a file.
    m_impl->exec(QStringLiteral(
        "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-65536"));
    sqlite3_set_authorizer(m_impl->db, Autorizza, m_impl.get());
    if (sqlite3_create_module_v2(m_impl->db, "velmo_tabella_locale", &kModuloTabelle,
                                 &m_impl->lette, nullptr) != SQLITE_OK)
        throw Error(kMessaggio, m_impl->lastError());
    const int testo = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(m_impl->db, "UPPER", 1, testo, nullptr, Maiuscole, nullptr, nullptr);
    sqlite3_create_function(m_impl->db, "LOWER", 1, testo, nullptr, Minuscole, nullptr, nullptr);
    for (const char* nome : {"printf", "format"})
        sqlite3_create_function(m_impl->db, nome, -1, testo, &m_impl->formattatore, Formatta,
                                nullptr, nullptr);
    sqlite3_create_function(m_impl->db, "VELMO_EXTRACT", 2, testo, nullptr, Estrai, nullptr,
                            nullptr);
}

Database::~Database()
{
    sqlite3_close(m_impl->db);
}

QString Database::translate(const QString& sql)
{
    const QVector<Token> t = Tokens(sql);
    QString r;
    for (int i = 0; i < t.size(); ++i) {
        const Token& k = t[i];
        if (k.kind == Kind::Literal) {
            r += DateLiteral(k.text);
            continue;
        }
        // EXTRACT ( part FROM x ) -> VELMO_EXTRACT('part', x)
        if (Is(k, "EXTRACT")) {
            const int j = i + 1;
            if (j + 3 < t.size() && t[j].kind == Kind::Other &&
                t[j].text.trimmed() == QLatin1String("(") && t[j + 1].kind == Kind::Word &&
                t[j + 2].kind == Kind::Other && t[j + 2].text.trimmed().isEmpty() &&
                Is(t[j + 3], "FROM")) {
                r += QStringLiteral("VELMO_EXTRACT('") + t[j + 1].text.toUpper() +
                     QStringLiteral("', ");
                i = j + 3;
                continue;
            }
        }
        // CAST(x AS CHARACTER(n)) keeps the text: SQLite's CAST AS TEXT.
        if (Is(k, "AS") && i + 2 < t.size() &&
            (Is(t[i + 2], "CHARACTER") || Is(t[i + 2], "CHAR") || Is(t[i + 2], "VARCHAR")) &&
            t[i + 1].text.trimmed().isEmpty()) {
            static const QRegularExpression misura(QStringLiteral("^\\s*\\(\\s*\\d+\\s*\\)"));
            if (i + 3 < t.size() && t[i + 3].kind == Kind::Other) {
                const auto m = misura.match(t[i + 3].text);
                if (m.hasMatch()) {
                    r += QStringLiteral("AS TEXT") + t[i + 3].text.mid(m.capturedLength());
                    i += 3;
                    continue;
                }
            }
        }
        r += k.text;
    }
    return r;
}

QStringList Database::tablesNamed(const QString& sql)
{
    QVector<Token> t;
    for (const Token& k : Tokens(translate(sql)))
        if (!(k.kind == Kind::Other && k.text.trimmed().isEmpty()))
            t.append(k);
    QStringList r;
    const auto aggiungi = [&r](const QString& nome) {
        for (const QString& n : r)
            if (n.compare(nome, Qt::CaseInsensitive) == 0)
                return;
        r << nome;
    };
    for (int i = 0; i < t.size(); ++i) {
        if (!Is(t[i], "FROM") && !Is(t[i], "JOIN"))
            continue;
        int j = i + 1;
        for (;;) {
            while (j < t.size() && t[j].kind == Kind::Other &&
                   t[j].text.trimmed().startsWith(QLatin1Char('(')) &&
                   t[j].text.trimmed().count(QLatin1Char('(')) == t[j].text.trimmed().size())
                ++j;
            if (j >= t.size() || Is(t[j], "SELECT") ||
                (t[j].kind != Kind::Word && t[j].kind != Kind::Quoted))
                break;
            aggiungi(Unquoted(t[j]));
            ++j;
            // An alias, then possibly a comma and the next table.
            if (j < t.size() && Is(t[j], "AS"))
                ++j;
            if (j < t.size() && (t[j].kind == Kind::Word || t[j].kind == Kind::Quoted) &&
                !Is(t[j], "LEFT") && !Is(t[j], "RIGHT") && !Is(t[j], "INNER") &&
                !Is(t[j], "JOIN") && !Is(t[j], "WHERE") && !Is(t[j], "ON") && !Is(t[j], "GROUP") &&
                !Is(t[j], "ORDER") && !Is(t[j], "FULL") && !Is(t[j], "UNION") &&
                !Is(t[j], "HAVING") && !Is(t[j], "OUTER"))
                ++j;
            if (j < t.size() && t[j].kind == Kind::Other &&
                t[j].text.trimmed() == QLatin1String(",")) {
                ++j;
                continue;
            }
            break;
        }
    }
    return r;
}

QString Database::tablePath(const QString& nome) const
{
    QString p = os::nativePath(nome);
    if (QDir::isRelativePath(p))
        p = os::joinPath(m_base, p);
    const QFileInfo f(p);
    localtables::Table t(f.absolutePath(), f.fileName());
    return t.path();
}

void Database::load(const QString& nome)
{
    const QString percorso = tablePath(nome);
    const QFileInfo fi(percorso);
    const QString chiave = nome.toUpper();
    auto& cache = m_impl->tables;
    const auto c = cache.constFind(chiave);
    if (c != cache.constEnd() && c->path == percorso && c->modified == fi.lastModified() &&
        c->size == fi.size())
        return;
    localtables::Table tabella(fi.absolutePath(), fi.fileName());
    if (!tabella.exists())
        throw Error(QStringLiteral("Attenzione: la tabella %1 non è presente").arg(nome),
                    percorso);
    try {
        tabella.open(localtables::OpenMode::Shared);
    } catch (const localtables::Error& e) {
        throw Error(e.message(), percorso);
    }
    // The records as the layer holds them: the table itself is let go (others may change it),
    // a change on disk is read again by the next statement.
    auto letta = std::make_shared<Letta>();
    letta->campi = tabella.fields();
    letta->righe = tabella.snapshot();
    letta->conta = letta->righe->recordCount();
    tabella.close();
    const int numero = ++m_impl->ultima;
    const int prima = c != cache.constEnd() ? c->numero : 0;
    m_impl->lette.insert(numero, std::move(letta));
    try {
        m_impl->exec(QStringLiteral("DROP TABLE IF EXISTS ") + Quoted(nome));
        m_impl->exec(QStringLiteral("CREATE VIRTUAL TABLE ") + Quoted(nome) +
                     QStringLiteral(" USING velmo_tabella_locale(%1)").arg(numero));
    } catch (const Error&) {
        m_impl->lette.remove(numero);
        throw;
    }
    m_impl->lette.remove(prima);
    cache.insert(chiave, {percorso, fi.lastModified(), fi.size(), numero});
}

namespace {

// The engine's own memory while statements run: the values of a row it computes, its sorts.
// SQLite counts it for the whole process and bounds it only there, so the bound is set while
// the first statement runs (what the engine held then, plus `margine` bytes, or a lower bound
// found set) and the bounds found are put back when the last one ends. Past it the engine's
// allocations fail and the statement ends with SQLITE_NOMEM.
class LimiteMemoria
{
public:
    explicit LimiteMemoria(qint64 margine)
    {
        const std::lock_guard<std::mutex> l(mutex());
        Stato& s = stato();
        if (s.attive++ > 0)
            return;
        s.duro = sqlite3_hard_heap_limit64(-1);
        s.morbido = sqlite3_soft_heap_limit64(-1);
        qint64 limite = sqlite3_memory_used() + margine;
        if (s.duro > 0)
            limite = qMin(limite, s.duro);
        sqlite3_hard_heap_limit64(limite);
    }
    ~LimiteMemoria()
    {
        const std::lock_guard<std::mutex> l(mutex());
        Stato& s = stato();
        if (--s.attive > 0)
            return;
        // The hard bound first: setting it lowers the soft one.
        sqlite3_hard_heap_limit64(s.duro);
        sqlite3_soft_heap_limit64(s.morbido);
    }
    LimiteMemoria(const LimiteMemoria&) = delete;
    LimiteMemoria& operator=(const LimiteMemoria&) = delete;

private:
    struct Stato
    {
        int attive = 0;
        qint64 duro = 0;
        qint64 morbido = 0;
    };
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static Stato& stato()
    {
        static Stato s;
        return s;
    }
};

// Watches a running statement from the thread that called query(): past `tempo` milliseconds
// it is stopped; between waits the interruption is asked whether to stop it.
void Sorveglia(Database::Impl& impl, Corsa& corsa, int tempo,
               const std::function<bool()>& interruzione)
{
    constexpr qint64 kMillisecondiTraDomande = 40;
    QElapsedTimer orologio;
    orologio.start();
    std::unique_lock<std::mutex> l(corsa.mutex);
    while (!corsa.fine) {
        const bool fermata = corsa.motivo.load() != nullptr;
        const qint64 resto = tempo - orologio.elapsed();
        if (!fermata && resto <= 0) {
            l.unlock();
            impl.ferma(&kMessaggioTempoScaduto);
            l.lock();
            continue;
        }
        const qint64 attesa =
            fermata ? kMillisecondiTraDomande : qBound<qint64>(1, resto, kMillisecondiTraDomande);
        if (corsa.finita.wait_for(l, std::chrono::milliseconds(attesa),
                                  [&corsa] { return corsa.fine; }))
            break;
        if (fermata || !interruzione || orologio.elapsed() >= tempo)
            continue;
        l.unlock();
        bool ferma = false;
        try {
            ferma = interruzione();
        } catch (...) {
            ferma = true; // nothing the caller's code throws is let loose here
        }
        if (ferma)
            impl.ferma(&kMessaggioInterrotta);
        l.lock();
    }
}

} // namespace

void Database::interrupt()
{
    m_impl->ferma(&kMessaggioInterrotta);
}

bool Database::running() const
{
    const std::lock_guard<std::mutex> l(m_impl->guardia);
    if (!m_impl->corsa)
        return false;
    const std::lock_guard<std::mutex> c(m_impl->corsa->mutex);
    return !m_impl->corsa->fine;
}

Answer Database::query(const QString& sql, const QVariantList& parameters)
{
    if (m_impl->corsa)
        throw Error(kMessaggio, QStringLiteral("un'altra istruzione è in corso"));
    // A text of more than one statement is refused whole, before a table is read: what follows
    // the first one is never dropped without a word.
    const QByteArray testo = translate(sql).toUtf8();
    const char* const fineTesto = testo.constData() + testo.size();
    // The log gets where, not what: the text may hold what the user typed in a condition.
    const auto rifiuta = [&testo](const char* resto) {
        return Error(kMessaggioPiuIstruzioni,
                     QStringLiteral("altro testo dopo la prima istruzione, dal byte %1 di %2")
                         .arg(resto - testo.constData())
                         .arg(testo.size()));
    };
    const char* const dopoPrima = testo.constData() + FinePrimaIstruzione(testo);
    if (!SoloSpazi(dopoPrima, fineTesto))
        throw rifiuta(dopoPrima);
    for (const QString& t : tablesNamed(sql))
        load(t);
    Statement st;
    const char* resto = nullptr;
    if (sqlite3_prepare_v2(m_impl->db, testo.constData(), -1, &st.s, &resto) != SQLITE_OK)
        throw Error(sqlite3_errcode(m_impl->db) == SQLITE_TOOBIG ? kMessaggioValoreTroppoGrande
                                                                 : kMessaggio,
                    m_impl->lastError(), sqlite3_errcode(m_impl->db) == SQLITE_TOOBIG);
    // What SQLite itself left after the statement it prepared.
    if (!resto || !SoloSpazi(resto, fineTesto))
        throw rifiuta(resto ? resto : testo.constData());
    if (sqlite3_bind_parameter_count(st.s) != parameters.size())
        throw Error(kMessaggio, QStringLiteral("parametri: %1 attesi, %2 dati")
                                    .arg(sqlite3_bind_parameter_count(st.s))
                                    .arg(parameters.size()));
    for (int i = 0; i < parameters.size(); ++i)
        BindParameter(st.s, i + 1, parameters[i]);
    Answer a;
    const int n = sqlite3_column_count(st.s);
    for (int i = 0; i < n; ++i) {
        Column c;
        c.name = QString::fromUtf8(sqlite3_column_name(st.s, i));
        FromDeclared(sqlite3_column_decltype(st.s, i), c);
        a.columns << c;
    }

    // The statement steps on a thread of its own; this one keeps its time, asks the
    // interruption between waits and stops it (the engine's interruption, safe from any
    // thread) when either says so.
    Corsa corsa;
    corsa.limite = m_limite;
    corsa.misuraMassima = m_risposta;
    Lettura lettura(n);
    int rc = SQLITE_OK;
    std::exception_ptr eccezione;
    sqlite3_progress_handler(m_impl->db, Corsa::kPassiPerChiamata, &Corsa::Chiamata, &corsa);
    {
        const std::lock_guard<std::mutex> l(m_impl->guardia);
        m_impl->corsa = &corsa;
    }
    const auto fine = qScopeGuard([this] {
        {
            const std::lock_guard<std::mutex> l(m_impl->guardia);
            m_impl->corsa = nullptr;
        }
        sqlite3_progress_handler(m_impl->db, 0, nullptr, nullptr);
    });
    const LimiteMemoria memoria(m_risposta);
    std::thread lavoro;
    try {
        lavoro = std::thread([&] {
            try {
                rc = lettura.Leggi(st.s, a, corsa);
            } catch (...) {
                eccezione = std::current_exception();
            }
            const std::lock_guard<std::mutex> l(corsa.mutex);
            corsa.fine = true;
            corsa.finita.notify_all();
        });
    } catch (const std::system_error& e) {
        throw Error(kMessaggio, QString::fromLocal8Bit(e.what()));
    }
    {
        // Let go only once the statement's thread has ended (stopped, if the watch failed).
        const auto attesa = qScopeGuard([this, &lavoro, &corsa] {
            bool finita = false;
            {
                const std::lock_guard<std::mutex> l(corsa.mutex);
                finita = corsa.fine;
            }
            if (!finita)
                m_impl->ferma(&kMessaggioInterrotta);
            lavoro.join();
        });
        Sorveglia(*m_impl, corsa, m_tempo, m_interruzione);
    }

    if (eccezione)
        std::rethrow_exception(eccezione);
    const QString* motivo = corsa.motivo.load();
    if (rc == SQLITE_TOOBIG)
        throw Error(kMessaggioValoreTroppoGrande, m_impl->lastError(), true);
    if (rc == SQLITE_NOMEM)
        throw Error(kMessaggioRispostaTroppoGrande, m_impl->lastError(), true);
    if (rc == SQLITE_INTERRUPT && motivo)
        throw Error(*motivo, m_impl->lastError(), true);
    if (rc != SQLITE_DONE)
        throw Error(kMessaggio, m_impl->lastError());
    lettura.Tipi(a);
    return a;
}

void writeTable(const Answer& answer, const QString& folder, const QString& name, int keyFields)
{
    QDir().mkpath(folder);
    QVector<localtables::Field> campi;
    QSet<QString> usati;
    for (const Column& c : answer.columns) {
        QString n;
        for (const QChar ch : c.name)
            n += (ch.isLetterOrNumber() && ch.unicode() < 128) || ch == QLatin1Char('_')
                     ? ch
                     : QLatin1Char('_');
        if (n.isEmpty() || n.at(0).isDigit())
            n.prepend(QLatin1Char('C'));
        n = n.left(25);
        QString unico = n;
        for (int k = 2; usati.contains(unico.toUpper()); ++k) {
            const QString s = QString::number(k);
            unico = n.left(25 - static_cast<int>(s.size())) + s;
        }
        usati.insert(unico.toUpper());
        localtables::Field f{unico, c.type, c.size, c.decimals};
        if (f.type == FieldType::AutoInc)
            f.type = FieldType::Long;
        if (f.type == FieldType::Alpha)
            f.size = qBound(1, f.size, 255);
        if ((f.type == FieldType::Memo || f.type == FieldType::FmtMemo ||
             f.type == FieldType::Blob || f.type == FieldType::Graphic ||
             f.type == FieldType::OLE) &&
            f.size <= 0)
            f.size = 10;
        campi << f;
    }
    localtables::Table t(folder, name);
    t.create(campi, keyFields, 1252, true);
    QVector<Record> righe;
    righe.reserve(answer.rows.size());
    for (const Record& r : answer.rows) {
        Record n = r;
        for (int i = 0; i < campi.size() && i < n.size(); ++i) {
            if (n[i].isNull())
                continue;
            switch (campi[i].type) {
            case FieldType::Short:
            case FieldType::Long:
                n[i] = n[i].toInt();
                break;
            case FieldType::Number:
            case FieldType::Currency:
            case FieldType::BCD:
                n[i] = n[i].toDouble();
                break;
            case FieldType::Alpha:
            case FieldType::Memo:
            case FieldType::FmtMemo:
                n[i] = n[i].toString();
                break;
            default:
                break;
            }
        }
        righe.append(std::move(n));
    }
    t.appendAll(righe);
    t.close();
}

Answer readTable(const QString& folder, const QString& name)
{
    localtables::Table t(folder, name);
    t.open(localtables::OpenMode::Shared);
    Answer a;
    for (const auto& f : t.fields())
        a.columns << Column{f.name, f.type, f.size, f.decimals, true};
    a.rows.reserve(t.recordCount());
    for (int i = 0; i < t.recordCount(); ++i)
        a.rows << t.record(i);
    return a;
}

} // namespace localsql
