/*
 * Runs the command-line PDF tools as child processes and turns their output into page texts or
 * per-word ink counts. The ink count joins two separate runs over page one: a drawn image supplies
 * the pixels, a list of word boxes says where to look. A tool that cannot start, exits with an
 * error or takes over 60 seconds gives an empty result.
 */
#include "support/pdf.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

namespace test {

QStringList paginePdf(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    // Text "a\fb\f" splits into "a", "b" and "", and only that last piece is dropped, so blank
    // pages in the middle keep their place.
    QStringList pagine = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    // pdftotext ends the last page with a form feed too.
    if (!pagine.isEmpty() && pagine.last().trimmed().isEmpty())
        pagine.removeLast();
    return pagine;
}

QHash<QString, Inchiostro> inchiostroParole(const QString& file)
{
    constexpr int kDpi = 150;
    QTemporaryDir cartella;
    const QString base = cartella.filePath(QStringLiteral("pagina"));
    QProcess disegno;
    // With -singlefile the image is named exactly base plus ".png", with no page number, which the
    // load below relies on.
    disegno.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                   QStringLiteral("1"), QStringLiteral("-r"), QString::number(kDpi),
                   QStringLiteral("-png"), QStringLiteral("-singlefile"), file, base});
    if (!disegno.waitForFinished(60000) || disegno.exitCode() != 0)
        return {};
    const QImage pagina =
        QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    if (pagina.isNull())
        return {};

    QProcess testo;
    testo.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                 QStringLiteral("1"), QStringLiteral("-bbox"), file, QStringLiteral("-")});
    if (!testo.waitForFinished(60000) || testo.exitCode() != 0)
        return {};
    static const QRegularExpression parola(
        QStringLiteral("<word xMin=\"([^\"]*)\" yMin=\"([^\"]*)\" xMax=\"([^\"]*)\" "
                       "yMax=\"([^\"]*)\">([^<]*)<"));
    QHash<QString, Inchiostro> parole;
    const QString xml = QString::fromUtf8(testo.readAllStandardOutput());
    // At 150 dpi a box edge at 72 points falls on pixel 150.
    const double scala = kDpi / 72.0; // the boxes are in points
    for (auto m = parola.globalMatch(xml); m.hasNext();) {
        const auto r = m.next();
        // The entry is created at zero on first sight, so a word without counted pixels is still
        // listed. The key is the raw XML text, with entities such as &amp; left undecoded.
        Inchiostro& i = parole[r.captured(5)];
        // Edges are clamped to the image because the loops include both ends; a box wholly outside
        // leaves an empty range.
        const int x0 = std::max(0, static_cast<int>(r.captured(1).toDouble() * scala));
        const int y0 = std::max(0, static_cast<int>(r.captured(2).toDouble() * scala));
        const int x1 =
            std::min(pagina.width() - 1, static_cast<int>(r.captured(3).toDouble() * scala));
        const int y1 =
            std::min(pagina.height() - 1, static_cast<int>(r.captured(4).toDouble() * scala));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const QRgb c = pagina.pixel(x, y);
                const int rosso = qRed(c), verde = qGreen(c), blu = qBlue(c);
                // Grey (100,100,100) counts as black, (160,160,160) as neither, and (100,60,60) as
                // neither because its channels differ by 40.
                if (rosso > 150 && verde < 100 && blu < 100)
                    ++i.rossi;
                else if (rosso < 110 && verde < 110 && blu < 110 &&
                         std::max({rosso, verde, blu}) - std::min({rosso, verde, blu}) < 30)
                    ++i.neri;
            }
    }
    return parole;
}

} // namespace test
