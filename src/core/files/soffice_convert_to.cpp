/*
 * Converts a delimited text file to a spreadsheet by running soffice as a separate process. The
 * fields are checked first, then the program is located, a temporary folder is set up for the
 * profile and the result, and the command is run with a time limit. Success is judged by the exit
 * code and by the expected file being there, and only then is it copied to its destination. Two
 * helpers give the installed program's folder and turn column numbers into letters.
 */
#include "core/files/soffice_convert_to.h"

#include "core/errori/errore_utente.h"
#include "core/files/file_utils.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

namespace core {

namespace {

const QString kSoffice = QStringLiteral("soffice");

QString Estensione(quint8 formato)
{
    return formato == 1 ? QStringLiteral("xlsx") : QStringLiteral("xls");
}

QString Nativo(const QString& percorso)
{
    return QDir::toNativeSeparators(os::nativePath(percorso));
}

} // namespace

TSofficeConvertTo::TSofficeConvertTo() : DirectoryBin(PercorsoLibreOffice()) {}

QStringList TSofficeConvertTo::Argomenti(const QString& cartellaUscita) const
{
    QStringList a{QStringLiteral("--headless")};
    if (Formato == 0)
        a << QStringLiteral("--convert-to") << QStringLiteral("xls:MS Excel 97");
    else if (Formato == 1)
        a << QStringLiteral("--convert-to") << QStringLiteral("xlsx:Calc MS Excel 2007 XML");
    // The separator and the delimiter go in as decimal character codes, not as characters. The
    // default fields give 59,34,76,1,0,1040,true: 59 for the semicolon, 34 for the double quote,
    // then character set, first line, column formats, language and the quoted-as-text flag.
    a << QStringLiteral("--infilter=Text - txt - csv (StarCalc):%1,%2,%3,%4,%5,%6,%7")
             .arg(FieldSeparator.unicode())
             .arg(TextDelimiter.unicode())
             .arg(CharacterSet)
             .arg(FirstLine)
             .arg(FormatiColonne.isEmpty() ? QStringLiteral("0") : FormatiColonne)
             .arg(Lingua)
             .arg(QuotedFieldAsText ? QStringLiteral("true") : QStringLiteral("false"));
    // Both paths absolute: a relative name such as "-h.csv" would read as an option.
    a << QStringLiteral("--outdir") << QFileInfo(cartellaUscita).absoluteFilePath()
      << QFileInfo(os::nativePath(FileInput)).absoluteFilePath();
    return a;
}

void TSofficeConvertTo::ControllaParametri() const
{
    if (DirectoryBin.isEmpty()) {
        QString m = QStringLiteral("Directory bin LibreOffice non specificata");
        // The constructor fills DirectoryBin from the same lookup. Repeating it here tells a
        // computer without LibreOffice from a field that the caller left or made empty.
        if (PercorsoLibreOffice().isEmpty())
            m += QStringLiteral("\nLibreOffice non risulta installato su questo computer.");
        throw ErroreUtente(m);
    }
    if (!TDirectory::Esiste(DirectoryBin))
        throw ErroreUtente(
            QStringLiteral("Directory bin LibreOffice \"%1\" non trovata").arg(DirectoryBin));
    if (FileInput.isEmpty())
        throw ErroreUtente(QStringLiteral("File Input non specificato"));
    if (!TFile::Esiste(FileInput))
        throw ErroreUtente(QStringLiteral("File Input \"%1\" non trovato").arg(FileInput));
    if (TFile::InUso(FileInput))
        throw ErroreUtente(QStringLiteral("File %1 aperto in un'altra sessione").arg(FileInput));
    if (FileOutput.isEmpty())
        throw ErroreUtente(QStringLiteral("File Output non specificato"));
    // This tests the name as given; EseguiConversione repeats the test on the name with the final
    // extension, which may be a different file. An output that does not exist yet passes.
    if (TFile::InUso(FileOutput))
        throw ErroreUtente(QStringLiteral("File %1 aperto in un'altra sessione").arg(FileOutput));
    if (QuotedFieldAsText && TextDelimiter.isNull())
        throw ErroreUtente(QStringLiteral("Text Delimiter non specificato"));
}

void TSofficeConvertTo::Converti()
{
    ControllaParametri();
    EseguiConversione();
}

void TSofficeConvertTo::EseguiConversione()
{
    // completeBaseName drops only the last extension: with Formato 0, "vendite.nord.csv" becomes
    // "vendite.nord.xls".
    const QFileInfo uscita(os::nativePath(FileOutput));
    // The result always carries its format's extension, whatever FileOutput ends with.
    const QString destinazione = os::joinPath(
        uscita.absolutePath(), uscita.completeBaseName() + QLatin1Char('.') + Estensione(Formato));
    if (!QFileInfo(uscita.absolutePath()).isDir())
        throw ErroreUtente(QStringLiteral("Cartella di destinazione \"%1\" non trovata")
                               .arg(QDir::toNativeSeparators(uscita.absolutePath())));
    if (TFile::InUso(destinazione))
        throw ErroreUtente(QStringLiteral("File %1 aperto in un'altra sessione")
                               .arg(QDir::toNativeSeparators(destinazione)));

    QString programma = os::executableIn(os::nativePath(DirectoryBin), kSoffice);
    if (programma.isEmpty())
        programma = os::executableOnPath(kSoffice);
    if (programma.isEmpty())
        throw ErroreUtente(
            QStringLiteral("LibreOffice non trovato: il programma soffice non è nella "
                           "cartella \"%1\" né fra i programmi installati. Installare "
                           "LibreOffice per esportare in formato Excel.")
                .arg(Nativo(DirectoryBin)));

    // The folder and its contents are deleted when lavoro goes out of scope, on a throw as well,
    // so the result must be copied out before this method ends.
    QTemporaryDir lavoro(QDir::tempPath() + QStringLiteral("/velmo-soffice-XXXXXX"));
    const QString profilo = lavoro.filePath(QStringLiteral("profilo"));
    const QString risultati = lavoro.filePath(QStringLiteral("risultato"));
    if (!lavoro.isValid() || !QDir().mkpath(profilo) || !QDir().mkpath(risultati))
        throw ErroreUtente(QStringLiteral("Impossibile creare la cartella temporanea per la "
                                          "conversione con LibreOffice."));

    // soffice expects the profile folder as a file URL, not as a plain path.
    QStringList argomenti{QStringLiteral("-env:UserInstallation=") +
                          QUrl::fromLocalFile(profilo).toString()};
    argomenti << Argomenti(risultati);
    os::ProcessOptions opzioni;
    // Seconds become milliseconds, 600 giving 600000; zero or a negative value is passed on as 0.
    opzioni.timeoutMs = TempoMassimo > 0 ? TempoMassimo * 1000 : 0;
    const os::ProcessResult esito = os::runAndWait(programma, argomenti, opzioni);
    if (!esito.started)
        throw ErroreUtente(QStringLiteral("CreateProcess Error"));
    if (esito.timedOut)
        throw ErroreUtente(
            QStringLiteral("La conversione con LibreOffice non è terminata entro %1 "
                           "secondi ed è stata interrotta: il file \"%2\" non è stato "
                           "creato.")
                .arg(TempoMassimo)
                .arg(QDir::toNativeSeparators(destinazione)));

    // soffice names its result after the input, so "dati.csv" is looked for as "dati.xls" in the
    // results folder. The name in FileOutput comes in only with the copy below.
    const QString scritto =
        os::joinPath(risultati, QFileInfo(os::nativePath(FileInput)).completeBaseName() +
                                    QLatin1Char('.') + Estensione(Formato));
    const QString errori = QString::fromLocal8Bit(esito.standardError).trimmed();
    // LibreOffice also writes warnings there when it succeeds; they matter only when no
    // spreadsheet came out of it.
    if (!QFileInfo(scritto).isFile() || esito.exitCode != 0) {
        if (!errori.isEmpty())
            throw ErroreUtente(errori);
        throw ErroreUtente(QStringLiteral("La conversione con LibreOffice non ha prodotto il file "
                                          "\"%1\".")
                               .arg(QDir::toNativeSeparators(destinazione)));
    }
    // Copia puts only a complete file in place, so an earlier output survives a failure here or in
    // the steps above.
    if (!TFile::Copia(scritto, destinazione))
        throw ErroreUtente(QStringLiteral("Impossibile scrivere il file \"%1\".")
                               .arg(QDir::toNativeSeparators(destinazione)));
    // Set last: after a throw FileRisultato still gives what it gave before the call.
    risultato_ = destinazione;
}

QString PercorsoLibreOffice()
{
    const QString programma = os::executableOnPath(kSoffice);
    return programma.isEmpty() ? QString()
                               : QFileInfo(programma).absolutePath() + QLatin1Char('/');
}

QString LetteraColonna(int Numero)
{
    QString lettere;
    while (Numero > 0) {
        // Letters come out from the right, and as there is no zero digit, 1 is taken off first at
        // each step. For 28, 27 % 26 is 1, giving B, and 27 / 26 is 1, giving A: "AB". Likewise 52
        // gives "AZ".
        lettere.prepend(QChar(QLatin1Char('A').unicode() + (Numero - 1) % 26));
        Numero = (Numero - 1) / 26;
    }
    return lettere;
}

} // namespace core
