/*
 * Compares two pictures pixel by pixel, once both are brought to RGB32 and read under RGB_MASK, so
 * that the storage format and the alpha byte are not compared. One comparison wants equality and
 * gathers the count, the bounding rectangle, the zones and the first differing pixel for its
 * message; the other stops at the first difference it meets. Pictures are written only when an
 * assertion fails, into a folder named after the running test.
 */
#include "support/figure.h"

#include <QDir>
#include <QMap>
#include <QRect>

namespace test {

namespace {

QString Colore(QRgb c)
{
    // The mask drops the alpha byte and the padding keeps six digits: 0xff00800a becomes #00800a.
    return QStringLiteral("#%1").arg(c & RGB_MASK, 6, 16, QLatin1Char('0'));
}

// Saved under the test's output folder; the path, or why it could not be written.
QString Salva(const QImage& figura, const QString& nome)
{
    const QString file = CartellaUscita() + QLatin1Char('/') + nome + QStringLiteral(".png");
    return figura.save(file, "PNG") ? file : QStringLiteral("(non salvata: ") + file + ')';
}

} // namespace

QString CartellaUscita()
{
    const ::testing::TestInfo* prova = ::testing::UnitTest::GetInstance()->current_test_info();
    QString nome = prova ? QString::fromUtf8(prova->test_suite_name()) + QLatin1Char('.') +
                               QString::fromUtf8(prova->name())
                         : QStringLiteral("fuori_da_una_prova");
    // A parameterised test has slashes in its names, which would nest folders: Serie/Suite.Prova/0
    // becomes Serie_Suite.Prova_0.
    nome.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString cartella = QStringLiteral(VELMO_TEST_USCITA "/") + nome;
    QDir().mkpath(cartella);
    return cartella;
}

::testing::AssertionResult StessaFigura(const QImage& attesa, const QImage& ottenuta,
                                        const QString& nome, const NomeZona& zona)
{
    const QImage a = attesa.convertToFormat(QImage::Format_RGB32);
    const QImage o = ottenuta.convertToFormat(QImage::Format_RGB32);
    // Kept as a function so that the two files are written only on the failing paths.
    const auto salvate = [&] {
        return QStringLiteral("le figure sono %1 e %2")
            .arg(Salva(a, nome + QStringLiteral("_attesa")),
                 Salva(o, nome + QStringLiteral("_ottenuta")));
    };
    // The loops below use the same x and y in both pictures, so the sizes must agree first.
    if (a.size() != o.size())
        return ::testing::AssertionFailure()
               << nome.toStdString() << ": attesa " << a.width() << 'x' << a.height()
               << ", ottenuta " << o.width() << 'x' << o.height() << "; "
               << salvate().toStdString();
    qint64 diversi = 0;
    QRect area;
    QPoint primo;
    QMap<QString, qint64> zone;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* ro = reinterpret_cast<const QRgb*>(o.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if ((ra[x] & RGB_MASK) == (ro[x] & RGB_MASK))
                continue;
            if (diversi++ == 0)
                primo = QPoint(x, y);
            // An empty QRect united with a pixel gives that pixel, and right() and bottom() are
            // inclusive: one difference at (5, 3) reads x 5..5, y 3..3.
            area |= QRect(x, y, 1, 1);
            if (zona) {
                const QString z = zona(QPoint(x, y));
                if (!z.isEmpty())
                    ++zone[z];
            }
        }
    }
    // Two empty pictures also end here, having no pixel to differ.
    if (diversi == 0)
        return ::testing::AssertionSuccess();
    auto esito = ::testing::AssertionFailure();
    esito << nome.toStdString() << ": " << diversi << " pixel diversi su "
          << qint64(a.width()) * a.height() << ", in x " << area.left() << ".." << area.right()
          << ", y " << area.top() << ".." << area.bottom();
    if (!zone.isEmpty()) {
        QStringList nomi;
        // QMap walks its keys in order, so the zones are listed by name and not by count.
        for (auto it = zone.cbegin(); it != zone.cend(); ++it)
            nomi << QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value());
        esito << ", su " << nomi.join(QStringLiteral(", ")).toStdString();
    }
    esito << "; il primo in (" << primo.x() << ", " << primo.y() << "): atteso "
          << Colore(a.pixel(primo)).toStdString() << ", ottenuto "
          << Colore(o.pixel(primo)).toStdString() << "; " << salvate().toStdString();
    return esito;
}

::testing::AssertionResult FigureDiverse(const QImage& una, const QImage& altra,
                                         const QString& nome)
{
    const QImage a = una.convertToFormat(QImage::Format_RGB32);
    const QImage b = altra.convertToFormat(QImage::Format_RGB32);
    // A different size already counts as a difference.
    if (a.size() != b.size())
        return ::testing::AssertionSuccess();
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & RGB_MASK) != (b.pixel(x, y) & RGB_MASK))
                return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << nome.toStdString() << ": le due figure (" << a.width() << 'x' << a.height()
           << ") sono uguali pixel per pixel; la figura è " << Salva(a, nome).toStdString();
}

} // namespace test
