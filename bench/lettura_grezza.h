#pragma once

// The raw side of the benchmarks: statements run straight through the Firebird OO API, with
// none of the project's own classes between. It holds to what a careful program does with the
// client: one attachment and one status for the whole run, each statement prepared once, its
// input and output messages described once and their buffers allocated once, the rows fetched
// into that one buffer. It compares like with like with the access layer: the same login and
// connection character set (UTF8, dialect 3), the same transaction kinds, texts decoded from
// UTF-8 with the blanks of a CHAR's padding dropped, dates and numbers read as the layer reads
// them. A value becomes a Qt value only when the caller asks for it.
//
// A failed call ends the program with the engine's message: a benchmark whose raw side fails
// has no figure to give.

#include <firebird/Interface.h>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace bench {

namespace grezzo {

using namespace Firebird;

template <typename T> T Carica(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T> void Scrivi(unsigned char* p, const T& v)
{
    std::memcpy(p, &v, sizeof v);
}

inline qint64 Potenza10(int n)
{
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// ISC_DATE counts days from 17 November 1858; ISC_TIME ten-thousandths of a second.
constexpr qint64 kGiornoGiuliano = 2400001;

inline QDate Data(ISC_DATE d)
{
    return QDate::fromJulianDay(d + kGiornoGiuliano);
}

inline QTime Ora(ISC_TIME t)
{
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10));
}

[[noreturn]] inline void Fallita(IStatus* status, const char* dove)
{
    char testo[2048];
    fb_get_master_interface()->getUtilInterface()->formatStatus(testo, sizeof testo, status);
    std::fprintf(stderr, "ERRORE nel lato grezzo (%s): %s\n", dove, testo);
    std::exit(1);
}

// Runs one or more client calls; a failure ends the program with the engine's message.
template <typename F> auto Chiama(const char* dove, F&& f)
{
    try {
        return f();
    } catch (const FbException& e) {
        Fallita(e.getStatus(), dove);
    }
}

// :NAME parameters become ?, outside quoted texts, quoted names and comments; `nomi` receives
// one upper-case name per position.
inline QByteArray Posizionali(const QString& sql, QStringList& nomi)
{
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto iniziaNome = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto nelNome = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n && sql[j] != c)
                ++j;
            out += sql.mid(i, j + 1 - i);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            const qsizetype fine = j < 0 ? n : j;
            out += sql.mid(i, fine - i);
            i = fine;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype fine = j < 0 ? n : j + 2;
            out += sql.mid(i, fine - i);
            i = fine;
        } else if (c == QLatin1Char(':') && i + 1 < n && iniziaNome(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && nelNome(sql[j]))
                ++j;
            nomi << sql.mid(i + 1, j - i - 1).toUpper();
            out += QLatin1Char('?');
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out.toUtf8();
}

// Where a column or a parameter lies in its message and how it reads.
struct Colonna
{
    unsigned tipo = 0;
    int scala = 0;
    unsigned lunghezza = 0;
    unsigned offset = 0;
    unsigned offsetNullo = 0;
    unsigned charset = 0;
};

constexpr unsigned kCharsetOctets = 1;

inline std::vector<Colonna> Descrivi(ThrowStatusWrapper& st, IMessageMetadata* meta)
{
    std::vector<Colonna> c(meta->getCount(&st));
    for (unsigned i = 0; i < c.size(); ++i) {
        c[i].tipo = meta->getType(&st, i) & ~1u;
        c[i].scala = meta->getScale(&st, i);
        c[i].lunghezza = meta->getLength(&st, i);
        c[i].offset = meta->getOffset(&st, i);
        c[i].offsetNullo = meta->getNullOffset(&st, i);
        c[i].charset = meta->getCharSet(&st, i);
    }
    return c;
}

inline qint64 InteroGrezzo(const Colonna& c, const unsigned char* p)
{
    switch (c.tipo) {
    case SQL_SHORT:
        return Carica<short>(p);
    case SQL_LONG:
        return Carica<int32_t>(p);
    case SQL_INT64:
        return Carica<int64_t>(p);
    default:
        return 0;
    }
}

// A value (not null) from its bytes, in the kinds the benchmarks read.
inline qint64 Intero(const Colonna& c, const unsigned char* p)
{
    if (c.tipo == SQL_DOUBLE)
        return static_cast<qint64>(Carica<double>(p));
    const qint64 v = InteroGrezzo(c, p);
    return c.scala >= 0 ? v * Potenza10(c.scala) : v / Potenza10(-c.scala);
}

inline double Decimale(const Colonna& c, const unsigned char* p)
{
    switch (c.tipo) {
    case SQL_FLOAT:
        return Carica<float>(p);
    case SQL_DOUBLE:
        return Carica<double>(p);
    default: {
        const auto v = static_cast<double>(InteroGrezzo(c, p));
        return c.scala >= 0 ? v * static_cast<double>(Potenza10(c.scala))
                            : v / static_cast<double>(Potenza10(-c.scala));
    }
    }
}

inline QString Testo(const Colonna& c, const unsigned char* p)
{
    switch (c.tipo) {
    case SQL_VARYING: {
        const auto s = reinterpret_cast<const char*>(p + 2);
        const int n = Carica<unsigned short>(p);
        return c.charset == kCharsetOctets ? QString::fromLatin1(s, n) : QString::fromUtf8(s, n);
    }
    case SQL_TEXT: {
        const auto s = reinterpret_cast<const char*>(p);
        int n = static_cast<int>(c.lunghezza);
        if (c.charset == kCharsetOctets)
            return QString::fromLatin1(s, n);
        while (n > 0 && s[n - 1] == ' ')
            --n;
        return QString::fromUtf8(s, n);
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const qint64 v = InteroGrezzo(c, p);
        if (c.scala >= 0)
            return QString::number(v * Potenza10(c.scala));
        const qint64 div = Potenza10(-c.scala);
        QString s = QString::number(std::abs(v / div));
        if (v < 0)
            s.prepend(QLatin1Char('-'));
        return s + QLatin1Char('.') +
               QStringLiteral("%1").arg(std::abs(v % div), -c.scala, 10, QLatin1Char('0'));
    }
    case SQL_FLOAT:
        return QString::number(static_cast<double>(Carica<float>(p)), 'g', 7);
    case SQL_DOUBLE:
        return QString::number(Carica<double>(p), 'g', 15);
    case SQL_TYPE_DATE:
        return Data(Carica<ISC_DATE>(p)).toString(Qt::ISODate);
    case SQL_TYPE_TIME:
        return Ora(Carica<ISC_TIME>(p)).toString(QStringLiteral("HH:mm:ss"));
    case SQL_TIMESTAMP: {
        const auto t = Carica<ISC_TIMESTAMP>(p);
        return QDateTime(Data(t.timestamp_date), Ora(t.timestamp_time))
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default:
        return {};
    }
}

// The transaction kinds the project reads and writes in, with the same parameter items.
enum class Tipo {
    Lettura,    // read committed, record versions, wait, read only
    Istantanea, // concurrency, wait, read only
    Scrittura,  // concurrency, wait, read-write
};

class Connessione;

class Transazione
{
public:
    Transazione(Connessione& c, Tipo tipo);
    ~Transazione()
    {
        if (tra_)
            Annulla();
    }
    Transazione(const Transazione&) = delete;
    Transazione& operator=(const Transazione&) = delete;

    void Conferma();
    void Annulla();
    ITransaction* get() const { return tra_; }

private:
    Connessione& c_;
    ITransaction* tra_ = nullptr;
};

// One attachment, with the login and connection character set of the access layer. A plain
// path opens the file through the embedded engine, "server:path" through a server.
class Connessione
{
public:
    explicit Connessione(const QString& archivio)
    {
        Chiama("attach", [&] {
            IXpbBuilder* dpb =
                master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
            dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
            dpb->insertString(&st, isc_dpb_password, "masterkey");
            dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
            dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
            const QByteArray nome = archivio.toUtf8();
            att = provider->attachDatabase(&st, nome.constData(), dpb->getBufferLength(&st),
                                           dpb->getBuffer(&st));
            dpb->dispose();
        });
    }
    ~Connessione()
    {
        Chiama("detach", [&] { att->detach(&st); });
        provider->release();
        stato->dispose();
    }
    Connessione(const Connessione&) = delete;
    Connessione& operator=(const Connessione&) = delete;

    IMaster* master = fb_get_master_interface();
    IProvider* provider = master->getDispatcher();
    IStatus* stato = master->getStatus();
    ThrowStatusWrapper st{stato};
    IAttachment* att = nullptr;
};

inline Transazione::Transazione(Connessione& c, Tipo tipo) : c_(c)
{
    std::vector<unsigned char> tpb{isc_tpb_version3};
    switch (tipo) {
    case Tipo::Lettura:
        tpb.insert(tpb.end(),
                   {isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait, isc_tpb_read});
        break;
    case Tipo::Istantanea:
        tpb.insert(tpb.end(), {isc_tpb_concurrency, isc_tpb_wait, isc_tpb_read});
        break;
    case Tipo::Scrittura:
        tpb.insert(tpb.end(), {isc_tpb_concurrency, isc_tpb_wait, isc_tpb_write});
        break;
    }
    tra_ = Chiama("start", [&] {
        return c_.att->startTransaction(&c_.st, static_cast<unsigned>(tpb.size()), tpb.data());
    });
}

inline void Transazione::Conferma()
{
    Chiama("commit", [&] { tra_->commit(&c_.st); });
    tra_ = nullptr;
}

inline void Transazione::Annulla()
{
    Chiama("rollback", [&] { tra_->rollback(&c_.st); });
    tra_ = nullptr;
}

// One statement prepared once. Parameters are written by name straight into the input message
// the statement describes (a text longer than its parameter is an error of the benchmark);
// columns are read by position from the one output buffer.
class Istruzione
{
public:
    Istruzione(Connessione& c, Transazione& t, const QString& sql) : c_(c)
    {
        const QByteArray testo = Posizionali(sql, nomi_);
        Chiama("prepare", [&] {
            stmt_ = c_.att->prepare(&c_.st, t.get(), 0, testo.constData(), 3,
                                    IStatement::PREPARE_PREFETCH_METADATA);
            tipo_ = stmt_->getType(&c_.st);
            inMeta_ = stmt_->getInputMetadata(&c_.st);
            outMeta_ = stmt_->getOutputMetadata(&c_.st);
            parametri_ = Descrivi(c_.st, inMeta_);
            colonne_ = Descrivi(c_.st, outMeta_);
            in_.assign(inMeta_->getMessageLength(&c_.st), 0);
            out_.assign(outMeta_->getMessageLength(&c_.st), 0);
        });
        for (const Colonna& p : parametri_)
            Scrivi<short>(in_.data() + p.offsetNullo, -1);
    }
    Istruzione(Connessione& c, Transazione& t, const QStringList& righe)
        : Istruzione(c, t, righe.join(QLatin1Char('\n')))
    {
    }
    ~Istruzione()
    {
        Chiudi();
        inMeta_->release();
        outMeta_->release();
        Chiama("free", [&] { stmt_->free(&c_.st); });
    }
    Istruzione(const Istruzione&) = delete;
    Istruzione& operator=(const Istruzione&) = delete;

    // ---- parameters, each position of the name
    void Intero(const char* nome, qint64 v)
    {
        Ogni(nome, [&](const Colonna& p, unsigned char* b) { ScriviNumero(p, b, v, double(v)); });
    }
    void Decimale(const char* nome, double v)
    {
        Ogni(nome, [&](const Colonna& p, unsigned char* b) {
            ScriviNumero(p, b, static_cast<qint64>(v), v);
        });
    }
    void Testo(const char* nome, const QString& v)
    {
        const QByteArray u = v.toUtf8();
        Ogni(nome, [&](const Colonna& p, unsigned char* b) { ScriviTesto(p, b, u); });
    }
    void Data(const char* nome, const QDate& v)
    {
        Ogni(nome, [&](const Colonna& p, unsigned char* b) {
            if (p.tipo == SQL_TIMESTAMP)
                Scrivi(b,
                       ISC_TIMESTAMP{static_cast<ISC_DATE>(v.toJulianDay() - kGiornoGiuliano), 0});
            else
                Scrivi(b, static_cast<ISC_DATE>(v.toJulianDay() - kGiornoGiuliano));
        });
    }
    // A value of any of the kinds above, by its Qt type.
    void Valore(const QString& nome, const QVariant& v)
    {
        const QByteArray n = nome.toUpper().toUtf8();
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Short:
            Intero(n.constData(), v.toLongLong());
            break;
        case QMetaType::Double:
            Decimale(n.constData(), v.toDouble());
            break;
        case QMetaType::QDate:
            Data(n.constData(), v.toDate());
            break;
        default:
            if (v.isNull())
                Ogni(
                    n.constData(), [](const Colonna&, unsigned char*) {}, true);
            else
                Testo(n.constData(), v.toString());
        }
    }

    // ---- running
    void Apri(Transazione& t)
    {
        Chiudi();
        rs_ = Chiama("open", [&] {
            return stmt_->openCursor(&c_.st, t.get(), inMeta_, in_.data(), outMeta_, 0);
        });
    }
    // The next row into the output buffer; false past the last.
    bool Prossima()
    {
        return Chiama("fetch",
                      [&] { return rs_->fetchNext(&c_.st, out_.data()) == IStatus::RESULT_OK; });
    }
    void Chiudi()
    {
        if (!rs_)
            return;
        Chiama("close", [&] { rs_->close(&c_.st); });
        rs_ = nullptr;
    }
    // A statement run for its effect; the output of a RETURNING lands in the output buffer.
    void Esegui(Transazione& t)
    {
        Chiama("execute", [&] {
            if (tipo_ == isc_info_sql_stmt_select) {
                Apri(t);
                Chiudi();
                return;
            }
            stmt_->execute(&c_.st, t.get(), inMeta_, in_.data(),
                           colonne_.empty() ? nullptr : outMeta_,
                           colonne_.empty() ? nullptr : out_.data());
        });
    }

    // ---- the row in the output buffer
    int Colonne() const { return static_cast<int>(colonne_.size()); }
    const Colonna& Descrizione(int i) const { return colonne_[static_cast<size_t>(i)]; }
    const unsigned char* Buffer() const { return out_.data(); }
    bool Nullo(int i) const
    {
        return Carica<short>(out_.data() + colonne_[static_cast<size_t>(i)].offsetNullo) != 0;
    }
    const unsigned char* Dato(int i) const
    {
        return out_.data() + colonne_[static_cast<size_t>(i)].offset;
    }
    qint64 LeggiIntero(int i) const
    {
        return Nullo(i) ? 0 : grezzo::Intero(Descrizione(i), Dato(i));
    }
    double LeggiDecimale(int i) const
    {
        return Nullo(i) ? 0 : grezzo::Decimale(Descrizione(i), Dato(i));
    }
    QString LeggiTesto(int i) const
    {
        return Nullo(i) ? QString() : grezzo::Testo(Descrizione(i), Dato(i));
    }
    QDate LeggiData(int i) const
    {
        if (Nullo(i))
            return {};
        const Colonna& c = Descrizione(i);
        return grezzo::Data(c.tipo == SQL_TIMESTAMP ? Carica<ISC_TIMESTAMP>(Dato(i)).timestamp_date
                                                    : Carica<ISC_DATE>(Dato(i)));
    }
    QDateTime LeggiIstante(int i) const
    {
        if (Nullo(i))
            return {};
        const auto t = Carica<ISC_TIMESTAMP>(Dato(i));
        return QDateTime(grezzo::Data(t.timestamp_date), grezzo::Ora(t.timestamp_time));
    }

private:
    template <typename F> void Ogni(const char* nome, F&& scrivi, bool nullo = false)
    {
        bool trovato = false;
        for (int k = 0; k < nomi_.size(); ++k) {
            if (nomi_[k] != QLatin1StringView(nome))
                continue;
            const Colonna& p = parametri_[static_cast<size_t>(k)];
            Scrivi<short>(in_.data() + p.offsetNullo, nullo ? -1 : 0);
            if (!nullo)
                scrivi(p, in_.data() + p.offset);
            trovato = true;
        }
        if (!trovato) {
            std::fprintf(stderr, "ERRORE nel lato grezzo: parametro %s assente\n", nome);
            std::exit(1);
        }
    }
    static void ScriviNumero(const Colonna& p, unsigned char* b, qint64 intero, double v)
    {
        switch (p.tipo) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            const qint64 x = p.scala < 0 ? qRound64(v * static_cast<double>(Potenza10(-p.scala)))
                                         : intero / Potenza10(p.scala);
            if (p.tipo == SQL_SHORT)
                Scrivi(b, static_cast<short>(x));
            else if (p.tipo == SQL_LONG)
                Scrivi(b, static_cast<int32_t>(x));
            else
                Scrivi(b, static_cast<int64_t>(x));
            break;
        }
        case SQL_FLOAT:
            Scrivi(b, static_cast<float>(v));
            break;
        case SQL_DOUBLE:
            Scrivi(b, v);
            break;
        default:
            std::fprintf(stderr, "ERRORE nel lato grezzo: un numero in un parametro di tipo %u\n",
                         p.tipo);
            std::exit(1);
        }
    }
    static void ScriviTesto(const Colonna& p, unsigned char* b, const QByteArray& u)
    {
        const auto n = static_cast<unsigned>(u.size());
        if (n > p.lunghezza || (p.tipo != SQL_VARYING && p.tipo != SQL_TEXT)) {
            std::fprintf(stderr,
                         "ERRORE nel lato grezzo: il testo \"%s\" non entra nel "
                         "parametro\n",
                         u.constData());
            std::exit(1);
        }
        if (p.tipo == SQL_VARYING) {
            Scrivi(b, static_cast<unsigned short>(n));
            std::memcpy(b + 2, u.constData(), n);
        } else {
            std::memcpy(b, u.constData(), n);
            std::memset(b + n, ' ', p.lunghezza - n);
        }
    }

    Connessione& c_;
    IStatement* stmt_ = nullptr;
    IMessageMetadata* inMeta_ = nullptr;
    IMessageMetadata* outMeta_ = nullptr;
    IResultSet* rs_ = nullptr;
    unsigned tipo_ = 0;
    QStringList nomi_;
    std::vector<Colonna> parametri_, colonne_;
    std::vector<unsigned char> in_, out_;
};

// Rows kept as the archive sent them, packed one after the other in large blocks: the null
// flags of the row, then each value that is not null (a variable text, or a CHAR's text
// without its padding, as its length and bytes; the rest in its width). Nothing is converted.
// A reader that made every value a Qt value as it fetched would cost about three times the
// fetch itself (a timestamp alone asks for the local time zone each time it is made), and
// would measure that instead of the archive. A blob keeps only its id, which means nothing once
// the transaction ends: the lists these benchmarks read have no blob column.
class Righe
{
public:
    void Aggiungi(const Istruzione& s)
    {
        const int n = s.Colonne();
        const size_t flag = static_cast<size_t>((n + 7) / 8);
        size_t totale = flag;
        for (int i = 0; i < n; ++i)
            if (!s.Nullo(i))
                totale += Misura(s.Descrizione(i), s.Dato(i));
        unsigned char* r = Prendi(totale);
        std::memset(r, 0, flag);
        unsigned char* p = r + flag;
        for (int i = 0; i < n; ++i) {
            if (s.Nullo(i)) {
                r[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
                continue;
            }
            const Colonna& c = s.Descrizione(i);
            const size_t m = Misura(c, s.Dato(i));
            if (c.tipo == SQL_TEXT) {
                Scrivi(p, static_cast<unsigned short>(m - 2));
                std::memcpy(p + 2, s.Dato(i), m - 2);
            } else {
                std::memcpy(p, s.Dato(i), m);
            }
            p += m;
        }
        righe_.push_back(r);
    }
    int Conta() const { return static_cast<int>(righe_.size()); }

private:
    static size_t Misura(const Colonna& c, const unsigned char* p)
    {
        switch (c.tipo) {
        case SQL_VARYING:
            return 2u + Carica<unsigned short>(p);
        case SQL_TEXT: {
            size_t n = c.lunghezza;
            if (c.charset != kCharsetOctets)
                while (n > 0 && p[n - 1] == ' ')
                    --n;
            return 2 + n;
        }
        default:
            return c.lunghezza;
        }
    }
    unsigned char* Prendi(size_t n)
    {
        if (blocchi_.empty() || usati_ + n > misura_) {
            misura_ = std::max(n, blocchi_.empty() ? size_t{4096}
                                                   : std::min(misura_ * 2, size_t{1} << 20));
            blocchi_.emplace_back(new unsigned char[misura_]);
            usati_ = 0;
        }
        unsigned char* p = blocchi_.back().get() + usati_;
        usati_ += n;
        return p;
    }

    std::vector<std::unique_ptr<unsigned char[]>> blocchi_;
    size_t misura_ = 0, usati_ = 0;
    std::vector<const unsigned char*> righe_;
};

} // namespace grezzo

} // namespace bench
