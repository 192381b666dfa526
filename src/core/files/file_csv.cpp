#include "core/files/file_csv.h"

#include "core/files/errore_io.h"
#include "platform/os/paths.h"

#include <QFileInfo>

namespace core {

TFileCSV::TFileCSV() = default;

TFileCSV::~TFileCSV()
{
    // Not virtual dispatch here: a derived class is already gone.
    if (Flusso)
        Flusso->close();
}

void TFileCSV::ChiudiFile()
{
    if (!Flusso)
        return;
    Flusso->close();
    Flusso.reset();
}

TFileCSVWrite::TFileCSVWrite() = default;

void TFileCSVWrite::ApriFile(bool Sovrascrivi)
{
    ChiudiFile();
    const QString percorso = os::nativePath(NomeFile);
    auto file = std::make_unique<QFile>(percorso);
    // Unbuffered: a failed write shows at the row that failed, not later at the close.
    if (Sovrascrivi || !QFileInfo::exists(percorso)) {
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            throw ErroreIO(QStringLiteral("Impossibile creare il file ") + NomeFile + '\n' +
                           file->errorString());
    } else {
        if (!file->open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
            throw ErroreIO(QStringLiteral("Impossibile aprire il file ") + NomeFile + '\n' +
                           file->errorString());
    }
    Flusso = std::move(file);
    NumeroRighe = 0;
}

void TFileCSVWrite::ImpostaCampo(int Indice, const QString& Valore)
{
    if (Indice < 0)
        return;
    QString v = Valore;
    v.replace(Separatore, SostitutoSeparatore);
    v.replace(QLatin1String("\r\n"), SostitutoACapo);
    v.replace(QLatin1Char('\n'), SostitutoACapo);
    v.replace(QLatin1Char('\r'), SostitutoACapo);
    while (Valori.size() < Indice + 1)
        Valori.append(QString());
    Valori[Indice] = v;
}

void TFileCSVWrite::SvuotaRiga()
{
    Valori.clear();
}

void TFileCSVWrite::ScriviRiga()
{
    if (!Flusso)
        throw ErroreIO(QStringLiteral("Il file ") + NomeFile + QStringLiteral(" non è aperto"));
    const QByteArray riga = (Valori.join(Separatore) + QStringLiteral("\r\n")).toUtf8();
    if (Flusso->write(riga) != riga.size())
        throw ErroreIO(QStringLiteral("Errore di scrittura nel file ") + NomeFile + '\n' +
                       Flusso->errorString());
    ++NumeroRighe;
}

} // namespace core
