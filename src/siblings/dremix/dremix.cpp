// libdremix.so: turns a delimited text file into an .xls workbook through LibreOffice, every
// column as text or the numeric columns the caller names as numbers. Loaded by name for one
// call.

#include "api/dremix_api.h"

#include "core/errori/errore_utente.h"
#include "core/files/soffice_convert_to.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QtGlobal>

#include <exception>

namespace dremix {

namespace {

QString Testo(const char* c)
{
    return c ? QString::fromUtf8(c) : QString();
}

// The columns of the file's first line; a separator inside double quotes separates nothing.
int ColonneDelFile(const QString& file, QChar separatore)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QString riga =
        QString::fromUtf8(f.readLine()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    int colonne = 1;
    bool virgolette = false;
    for (QChar c : riga) {
        if (c == QLatin1Char('"'))
            virgolette = !virgolette;
        else if (c == separatore && !virgolette)
            ++colonne;
    }
    return colonne;
}

int32_t Converti(const char* csvC, const char* xlsC, const char* separatoreC,
                 const char* numericheC, bool numeriche)
{
    const QString csv = Testo(csvC);
    const QString xls = Testo(xlsC);
    const QString separatore = Testo(separatoreC);
    if (csv.isEmpty() || xls.isEmpty() || separatore.size() != 1 || !QFileInfo::exists(csv))
        return 0;
    QSet<int> numero;
    if (numeriche)
        for (const QString& p : Testo(numericheC).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int n = p.trimmed().toInt(&ok);
            if (!ok || n < 0)
                return 0;
            numero.insert(n);
        }
    // One format per column, "1/2/2/1": 1 read as the value says, 2 kept as text.
    QStringList formati;
    const int colonne = ColonneDelFile(csv, separatore.at(0));
    for (int c = 0; c < colonne; ++c)
        formati << QString::number(c + 1)
                << (numero.contains(c) ? QStringLiteral("1") : QStringLiteral("2"));
    core::TSofficeConvertTo conv;
    conv.DirectoryBin = core::PercorsoLibreOffice();
    conv.Formato = 0;
    conv.FieldSeparator = separatore.at(0);
    conv.FormatiColonne = formati.join(QLatin1Char('/'));
    conv.FileInput = csv;
    conv.FileOutput = xls;
    try {
        conv.Converti();
    } catch (const core::ErroreUtente& e) {
        qWarning("Dremix: %s", qPrintable(e.messaggio()));
        return 0;
    }
    return QFileInfo::exists(conv.FileRisultato()) ? 1 : 0;
}

int32_t Protetta(const char* csv, const char* xls, const char* separatore, const char* numeriche,
                 bool conNumeri)
{
    try {
        return Converti(csv, xls, separatore, numeriche, conNumeri);
    } catch (...) {
        return 0;
    }
}

} // namespace

} // namespace dremix

int32_t VELMO_CALL CSVToXLS(const char* csv, const char* xls, const char* separatore)
{
    return dremix::Protetta(csv, xls, separatore, nullptr, false);
}

int32_t VELMO_CALL CSVToXLSNum(const char* csv, const char* xls, const char* separatore,
                               const char* colonneNumeriche)
{
    return dremix::Protetta(csv, xls, separatore, colonneNumeriche, true);
}
