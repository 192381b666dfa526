/*
 * Prints a grid through a project file that exists only around the print. InviaRichiesta drives
 * the work: ScriviProgetto reads the visible columns, has TestoProgettoGriglia lay them out and
 * writes the file, then Richiesta names the same file in the request sent to the library. The path
 * is worked out afresh at each use from DirectoryBin and NomeFile, so neither may change between
 * writing and deleting, or the file would be left behind. The other public fields must be filled
 * in before the print starts.
 */
#include "core/print/qor_grid_stampa.h"

#include "core/errori/errore_utente.h"
#include "core/errori/guardia.h"
#include "core/print/chiamata_wumo.h"
#include "platform/db/db.h"
#include "platform/os/atomic_file.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace core {

// The name is fixed at construction, so repeated prints from one object reuse the same file, each
// replacing the one before.
TQorGridStampa::TQorGridStampa()
    : NomeFile(QStringLiteral("StQorGrid_") +
               QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
               QStringLiteral(".LST"))
{
}

// Covers a project written by calling ScriviProgetto directly, which no InviaRichiesta cleans up.
TQorGridStampa::~TQorGridStampa()
{
    CancellaProgetto();
}

QString TQorGridStampa::PercorsoProgetto() const
{
    // The report subfolder applies only when DirectoryBin is set; otherwise the file lies directly
    // in the base folder.
    if (!DirectoryBin.isEmpty())
        return QDir(os::nativePath(DirectoryBin)).filePath(QStringLiteral("report/") + NomeFile);
    return QDir(os::baseFolder()).filePath(NomeFile);
}

void TQorGridStampa::CancellaProgetto()
{
    const QString percorso = PercorsoProgetto();
    if (QFile::exists(percorso))
        QFile::remove(percorso);
}

QList<TColonnaStampaGriglia> TQorGridStampa::ColonneVisibili() const
{
    QList<TColonnaStampaGriglia> colonne;
    // With no database the list is empty, and the project comes out with a table of no columns.
    if (!DatabaseStampa)
        return colonne;
    db::Transaction tr(*DatabaseStampa, db::TransactionOptions::readOnly());
    db::Query q(*DatabaseStampa, tr);
    q.setSql(QStringList{QStringLiteral("SELECT"), QStringLiteral("  NOMECAMPO,"),
                         QStringLiteral("  NOMECOLONNA,"), QStringLiteral("  LARGHEZZA"),
                         QStringLiteral("FROM"), QStringLiteral("  STOASP1"),
                         QStringLiteral("WHERE"), QStringLiteral("  CODICEPROGETTO=:PROGETTO"),
                         QStringLiteral("  AND"), QStringLiteral("  CODICESITUAZIONE=:SITUAZIONE"),
                         QStringLiteral("  AND"), QStringLiteral("  CODICEUTENTE=:UTENTE"),
                         QStringLiteral("  AND"), QStringLiteral("  VISIBILE=1"),
                         QStringLiteral("ORDER BY"), QStringLiteral("  POSIZIONE")});
    q.setInt(QStringLiteral("PROGETTO"), CodiceProgetto);
    // The sign is dropped: situation -8 reads the look stored under 8.
    q.setInt(QStringLiteral("SITUAZIONE"), std::abs(Situazione));
    q.setInt(QStringLiteral("UTENTE"), Utente);
    tr.start();
    for (q.open(); !q.eof(); q.next())
        colonne << TColonnaStampaGriglia{q.field(QStringLiteral("NOMECAMPO")).asString().trimmed(),
                                         q.field(QStringLiteral("NOMECOLONNA")).asString(),
                                         q.field(QStringLiteral("LARGHEZZA")).asInt()};
    q.close();
    // The transaction is read-only, so rolling back loses nothing; the query is closed first
    // because it runs inside it.
    tr.rollback();
    return colonne;
}

void TQorGridStampa::ScriviProgetto()
{
    // Done before the columns are read, so that a failure in a later step cannot leave an earlier
    // project at this path.
    CancellaProgetto();
    const QByteArray testo = TestoProgettoGriglia(Opzioni, ColonneVisibili());
    const QString percorso = PercorsoProgetto();
    // The project goes into the program's report folder, which an installation has: without
    // it nothing can be printed, and the user is told which folder is missing.
    const QString cartella = QFileInfo(percorso).absolutePath();
    if (!QFileInfo(cartella).isDir())
        throw ErroreUtente(QStringLiteral("Impossibile preparare la stampa: manca la cartella dei "
                                          "report \"%1\".\nCrearla o reinstallare il programma.")
                               .arg(QDir::toNativeSeparators(cartella)));
    QString motivo;
    if (!os::writeAtomically(percorso, testo, &motivo)) {
        // The system's own words are kept for support; the user reads why in Italian.
        RegistraDettaglioTecnico(
            QStringLiteral("Progetto di stampa %1: %2").arg(percorso, motivo));
        throw ErroreUtente(
            QStringLiteral("Impossibile scrivere il file \"%1\": la cartella non si "
                           "può scrivere o il disco è pieno")
                .arg(QDir::toNativeSeparators(percorso)));
    }
}

// Any `azione` other than 0 or 1 becomes Nessuna. The bound values travel beside the SQL, which
// still holds its parameter names.
TRichiestaStampa TQorGridStampa::Richiesta(int azione) const
{
    const AzioneStampa a = azione == 0   ? AzioneStampa::Anteprima
                           : azione == 1 ? AzioneStampa::EditaReport
                                         : AzioneStampa::Nessuna;
    TRichiestaStampa r = RichiestaStampaGriglia(TestoSQL, PercorsoProgetto(), NomeTabella, a);
    r.ParametriSQL = ParametriSQL;
    return r;
}

void TQorGridStampa::InviaRichiesta(int azione)
{
    // Declared before the project is written, so its destructor also runs when ScriviProgetto
    // throws. On the normal path it runs at the end of the function, once the library has returned
    // and no longer needs the file.
    struct Pulizia
    {
        TQorGridStampa& s;
        ~Pulizia() { s.CancellaProgetto(); }
    } pulizia{*this};
    ScriviProgetto();
    const RispostaWumo r = ChiamaWumoRichiesta(Utente, Richiesta(azione).Testo());
    if (r.esito == EsitoWumo::Errore)
        ui::prompts().error(QStringLiteral("Errore nell'accesso alla DLL Wumo:\n") + r.messaggio);
}

} // namespace core
