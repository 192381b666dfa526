#pragma once

// How a failing check prints Qt's values: the text itself, quoted, the date, the rectangle, the
// colour, instead of the bytes of the object or one character at a time. Every test source
// sees these (the test programs include this file first), so one type prints the same way
// everywhere. A string literal compared with a text prints as the text it holds, not as the
// address it sits at; a widget (any object of Qt's) as its class and name.

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QLatin1String>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>
#include <QVariant>

#include <gtest/gtest-printers.h>

#include <ostream>
#include <type_traits>

inline void PrintTo(const QString& testo, std::ostream* os)
{
    *os << '"' << testo.toStdString() << '"';
}

inline void PrintTo(QStringView testo, std::ostream* os)
{
    PrintTo(testo.toString(), os);
}

inline void PrintTo(QLatin1String testo, std::ostream* os)
{
    PrintTo(QString(testo), os);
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

// Bytes as a literal: printable ASCII as it is, the rest escaped.
inline void PrintTo(const QByteArray& byte, std::ostream* os)
{
    *os << '"';
    for (const char c : byte) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            *os << '\\' << c;
        else if (u >= 0x20 && u < 0x7f)
            *os << c;
        else
            *os << "\\x"
                << "0123456789abcdef"[u >> 4] << "0123456789abcdef"[u & 15];
    }
    *os << '"';
}

inline void PrintTo(const QDate& data, std::ostream* os)
{
    *os << (data.isValid() ? data.toString(Qt::ISODate).toStdString() : "<data non valida>");
}

inline void PrintTo(const QTime& ora, std::ostream* os)
{
    *os << (ora.isValid() ? ora.toString(Qt::ISODateWithMs).toStdString() : "<ora non valida>");
}

inline void PrintTo(const QDateTime& momento, std::ostream* os)
{
    *os << (momento.isValid() ? momento.toString(Qt::ISODateWithMs).toStdString()
                              : "<momento non valido>");
}

inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << '(' << p.x() << ", " << p.y() << ')';
}

inline void PrintTo(const QSize& s, std::ostream* os)
{
    *os << s.width() << 'x' << s.height();
}

inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.width() << 'x' << r.height() << " at (" << r.x() << ", " << r.y() << ')';
}

inline void PrintTo(const QColor& c, std::ostream* os)
{
    *os << (c.isValid() ? c.name(QColor::HexArgb).toStdString() : "<colore non valido>");
}

// A picture by its size and format; which pixels differ is for test::StessaFigura to say.
inline void PrintTo(const QImage& figura, std::ostream* os)
{
    if (figura.isNull()) {
        *os << "<figura vuota>";
        return;
    }
    *os << "figura " << figura.width() << 'x' << figura.height() << ", formato "
        << static_cast<int>(figura.format()) << ", chiave " << figura.cacheKey();
}

// The type and the value as text: QVariant(int, 3), QVariant(QString, "tre").
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    *os << "QVariant(";
    if (!v.isValid()) {
        *os << "non valido)";
        return;
    }
    *os << v.typeName() << ", ";
    if (v.isNull())
        *os << "null";
    else if (v.metaType().id() == QMetaType::QString)
        PrintTo(v.toString(), os);
    else if (v.metaType().id() == QMetaType::QByteArray)
        PrintTo(v.toByteArray(), os);
    else if (v.metaType().id() == QMetaType::QStringList)
        PrintTo(v.toStringList(), os);
    else if (v.canConvert<QString>())
        *os << v.toString().toStdString();
    else
        *os << "?";
    *os << ')';
}

template <typename T>
concept OggettoQt = std::is_base_of_v<QObject, std::remove_cv_t<T>>;

// A pointer to an object of Qt's (a widget, a window, a data set) as what it points at: its
// class and name (`QPushButton "ButtonNuovo"`), the one it sits in when it has no name of its
// own (`QLineEdit senza nome in TFrame "FrameClienti"`), then its address, so that two objects
// of one name still differ; a null one as "nessuno". `EXPECT_EQ(QApplication::focusWidget(),
// lista)` names both widgets. Chosen over the framework's printer of any pointer for every
// class derived from QObject. The object must still be there: one that may have gone is held,
// and compared, as a QPointer.
template <OggettoQt T> void PrintTo(T* oggetto, std::ostream* os)
{
    if (!oggetto) {
        *os << "nessuno";
        return;
    }
    const auto nome = [os](const QObject& o) {
        *os << o.metaObject()->className();
        if (!o.objectName().isEmpty())
            *os << " \"" << o.objectName().toStdString() << '"';
    };
    nome(*oggetto);
    if (oggetto->objectName().isEmpty()) {
        *os << " senza nome";
        if (const QObject* padre = oggetto->parent()) {
            *os << " in ";
            nome(*padre);
        }
    }
    *os << " (" << static_cast<const void*>(oggetto) << ')';
}

template <OggettoQt T> void PrintTo(const QPointer<T>& oggetto, std::ostream* os)
{
    PrintTo(oggetto.data(), os);
}

// A string literal (or a char pointer) compared with a text prints as the text it holds: the
// framework would otherwise print its address, as it does for any pointer beside a type that is
// not its own string.
namespace testing::internal {

#define VELMO_LETTERALE_COME_TESTO(Carattere, Altro)                                              \
    template <> class FormatForComparison<Carattere*, Altro>                                      \
    {                                                                                             \
    public:                                                                                       \
        static ::std::string Format(Carattere* valore)                                            \
        {                                                                                         \
            return valore ? ::testing::PrintToString(QString::fromUtf8(valore))                   \
                          : ::std::string("NULL");                                                \
        }                                                                                         \
    };
#define VELMO_LETTERALE16_COME_TESTO(Carattere, Altro)                                            \
    template <> class FormatForComparison<Carattere*, Altro>                                      \
    {                                                                                             \
    public:                                                                                       \
        static ::std::string Format(Carattere* valore)                                            \
        {                                                                                         \
            return valore ? ::testing::PrintToString(QString::fromUtf16(valore))                  \
                          : ::std::string("NULL");                                                \
        }                                                                                         \
    };

VELMO_LETTERALE_COME_TESTO(char, QString)
VELMO_LETTERALE_COME_TESTO(const char, QString)
VELMO_LETTERALE_COME_TESTO(char, QByteArray)
VELMO_LETTERALE_COME_TESTO(const char, QByteArray)
VELMO_LETTERALE_COME_TESTO(char, QLatin1String)
VELMO_LETTERALE_COME_TESTO(const char, QLatin1String)
VELMO_LETTERALE_COME_TESTO(char, QVariant)
VELMO_LETTERALE_COME_TESTO(const char, QVariant)
VELMO_LETTERALE16_COME_TESTO(char16_t, QString)
VELMO_LETTERALE16_COME_TESTO(const char16_t, QString)

#undef VELMO_LETTERALE_COME_TESTO
#undef VELMO_LETTERALE16_COME_TESTO

} // namespace testing::internal
