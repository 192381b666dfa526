#include "core/files/file_csv.h"

#include "core/errori/errore_utente.h"
#include "core/errori/guardia.h"
#include "platform/os/atomic_file.h"
#include "platform/os/paths.h"

#include <QFile>
#include <QFileInfo>

namespace core {

TFileCSV::TFileCSV() = default;

TFileCSV::~TFileCSV()
{
    // Not virtual dispatch here: a derived class is already gone. What was written is kept,
    // as when the file is closed.
    if (auto* nuovo = dynamic_cast<os::AtomicFile*>(Flusso.get()))
        nuovo->commit();
    else if (Flusso)
        Flusso->close();
}

void TFileCSV::ChiudiFile()
{
    if (!Flusso)
        return;
    std::unique_ptr<QFileDevice> f = std::move(Flusso);
    if (auto* nuovo = dynamic_cast<os::AtomicFile*>(f.get())) {
        if (!nuovo->commit())
            throw ErroreUtente(QStringLiteral("Errore di scrittura nel file ") + NomeFile + '\n' +
                               MotivoErroreFile(NomeFile, *nuovo, true));
        return;
    }
    f->close();
}

TFileCSVWrite::TFileCSVWrite() = default;

void TFileCSVWrite::ApriFile(bool Sovrascrivi)
{
    ChiudiFile();
    const QString percorso = os::nativePath(NomeFile);
    if (Sovrascrivi || !QFileInfo::exists(percorso)) {
        // Written beside the old file and swapped in when complete.
        auto nuovo = std::make_unique<os::AtomicFile>(percorso);
        if (!nuovo->open())
            throw ErroreUtente(QStringLiteral("Impossibile creare il file ") + NomeFile + '\n' +
                               MotivoErroreFile(NomeFile, *nuovo, false));
        Flusso = std::move(nuovo);
        NumeroRighe = 0;
        return;
    }
    auto file = std::make_unique<QFile>(percorso);
    // Unbuffered: a failed write shows at the row that failed, not later at the close.
    if (!file->open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
        throw ErroreUtente(QStringLiteral("Impossibile aprire il file ") + NomeFile + '\n' +
                           MotivoErroreFile(NomeFile, *file, false));
    dimensioneIniziale_ = file->size();
    Flusso = std::move(file);
    NumeroRighe = 0;
}

void TFileCSVWrite::Abbandona()
{
    std::unique_ptr<QFileDevice> f = std::move(Flusso);
    if (auto* nuovo = dynamic_cast<os::AtomicFile*>(f.get())) {
        nuovo->cancelWriting(); // the old file stays; the new one is never put in its place
        return;
    }
    f->resize(dimensioneIniziale_);
    f->close();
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
        throw ErroreUtente(QStringLiteral("Il file ") + NomeFile +
                           QStringLiteral(" non è aperto"));
    const QByteArray riga = (Valori.join(Separatore) + QStringLiteral("\r\n")).toUtf8();
    // Each row reaches the disk at once, so a failed write shows at the row that failed.
    if (Flusso->write(riga) != riga.size() || !Flusso->flush()) {
        const QString motivo = MotivoErroreFile(NomeFile, *Flusso, true);
        Abbandona();
        throw ErroreUtente(QStringLiteral("Errore di scrittura nel file ") + NomeFile + '\n' +
                           motivo);
    }
    ++NumeroRighe;
}

} // namespace core
