/*
 * Records a viewing request as a row of OSTVIEWERCALL, then starts the external viewer and passes
 * it the row's ID as an argument. The row is the hand-over between the two programs, so a failed
 * insert stops the call before anything is launched. The transaction and the insert query stay in
 * the object and serve later calls too.
 */
#include "core/files/visualizzatore_immagini.h"

#include "core/errori/errore_utente.h"
#include "core/errori/guardia.h"
#include "core/files/file_utils.h"
#include "core/locks/transazioni_blocco.h"
#include "platform/db/db.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"

#include <QDir>

namespace core {

TOstPhotoDlg::TOstPhotoDlg() = default;
TOstPhotoDlg::~TOstPhotoDlg() = default;

QString PercorsoVisualizzatore()
{
    return os::joinPath(os::baseFolder(), QStringLiteral("OstScanViewer"));
}

void TOstPhotoDlg::ApriVisualizzatore()
{
    if (!Database)
        throw ErroreUtente(QStringLiteral("Fallito inserimento record OSTVIEWERCALL\n"
                                          "Archivio principale non collegato."));
    // The query is bound to this transaction, so the two are created together on the first call
    // and reused afterwards.
    if (!transazione_) {
        transazione_ = NuovaTransazioneNowait(*Database);
        inserimento_ = std::make_unique<db::Query>(*Database, *transazione_);
        inserimento_->setSql(QStringList{
            QStringLiteral("INSERT INTO OSTVIEWERCALL("), QStringLiteral("  ID,"),
            QStringLiteral("  DATAORA,"), QStringLiteral("  OPERATORE,"),
            QStringLiteral("  CODICEITEM,"), QStringLiteral("  IDFOTOSCELTA"), QStringLiteral(")"),
            QStringLiteral("VALUES("), QStringLiteral("  GEN_ID(ID_OSTVIEWERCALL_COUNTER,1),"),
            QStringLiteral("  CURRENT_TIMESTAMP,"), QStringLiteral("  :OPERATORE,"),
            QStringLiteral("  :CODICEITEM,"), QStringLiteral("  -1"), QStringLiteral(")"),
            QStringLiteral("RETURNING"), QStringLiteral("  ID")});
    }

    // The row is committed before the viewer starts: the viewer reads it by its ID.
    ultima_ = 0;
    try {
        if (!transazione_->active())
            transazione_->start();
        inserimento_->setInt(QStringLiteral("OPERATORE"), Operatore);
        // An empty code is stored as NULL, not as an empty text.
        if (CodiceItem.isEmpty())
            inserimento_->setNull(QStringLiteral("CODICEITEM"));
        else
            inserimento_->setString(QStringLiteral("CODICEITEM"), CodiceItem);
        inserimento_->execute();
        // RETURNING hands back the ID drawn from the generator. Generators are not rolled back, so
        // a failed call can leave a gap in the IDs.
        ultima_ = inserimento_->field(QStringLiteral("ID")).asInt64();
        transazione_->commit();
    } catch (const db::Error& e) {
        // The start itself may have failed, leaving nothing to roll back. Once the transaction is
        // inactive, the next call can start it again.
        if (transazione_->active())
            transazione_->rollback();
        throw ErroreUtente(QStringLiteral("Fallito inserimento record OSTVIEWERCALL\n") +
                           core::TestoErroreArchivio(e));
    }

    const QString visualizzatore = PercorsoVisualizzatore();
    // Without the viewer program the call ends quietly, and the committed row stays in the table.
    if (!TFile::Esiste(visualizzatore))
        return;
    // Each value is one argument of its own: a company name with blanks or quotes stays whole
    // and is never read as part of a command.
    const QStringList argomenti{QStringLiteral("Utente=%1").arg(Operatore),
                                QStringLiteral("Ditta=") + Ditta,
                                QStringLiteral("OstViewerCall=%1").arg(ultima_)};
    const os::ProcessResult esito = os::runAndWait(visualizzatore, argomenti);
    // Only a failed start is reported; the viewer's exit code is not looked at.
    if (!esito.started)
        throw ErroreUtente(QStringLiteral("Errore indefinito durante l'esecuzione di %1")
                               .arg(QDir::toNativeSeparators(visualizzatore)));
}

} // namespace core
