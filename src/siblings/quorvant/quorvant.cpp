// libquorvant.so: the spreadsheet export library. It reads the answer of a query from the
// archive in a read-only transaction of its own, writes it as a typed CSV file beside the
// target and has LibreOffice build the workbook from it. Loaded by name for one call.

#include "api/quorvant_api.h"

#include "core/context/connessione_archivio.h"
#include "core/errori/errore_utente.h"
#include "core/files/csv_tipizzato.h"
#include "core/files/file_utils.h"
#include "core/files/soffice_convert_to.h"
#include "platform/db/db.h"
#include "platform/db/sql_text.h"
#include "platform/os/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtGlobal>

#include <exception>

namespace quorvant {

namespace {

// A null pointer becomes an empty string, so Esporta's checks treat a missing argument and an
// empty one alike. The bytes are read as UTF-8.
QString Testo(const char* c)
{
    return c ? QString::fromUtf8(c) : QString();
}

// Works in stages, and the code returned tells at which one it stopped. An early return leaves q,
// tr and archivio to their destructors, which run in reverse order of declaration: the query, then
// the transaction, then the connection.
int32_t Esporta(const char* sqlC, const char* databaseC, const char* cartellaC, const char* fileC,
                const char* modelloC, quint8 formato)
{
    const QString sql = Testo(sqlC).trimmed();
    const QString nome = Testo(databaseC);
    const QString file = Testo(fileC);
    if (sql.isEmpty() || nome.isEmpty() || file.isEmpty())
        return kQuorvantArgomenti;
    // Only a reading statement: the transaction is read-only, and a generator, which stands
    // outside transactions, is never moved from here.
    static const QRegularExpression lettura(QStringLiteral("^\\s*(SELECT|WITH)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (!lettura.match(sql).hasMatch() || db::callsGenerator(sql))
        return kQuorvantIstruzione;
    const QString destinazione = os::joinPath(Testo(cartellaC), file);
    // Only the presence of a template name counts here: it lowers the row limit by one and adds
    // the range line.
    const bool modello = !Testo(modelloC).isEmpty();

    db::Database archivio;
    archivio.setName(core::NomePerMotore(nome));
    try {
        archivio.attach(core::UtenteAmministratore(), core::PasswordAmministratore());
    } catch (const std::exception& e) {
        qWarning("Quorvant: archivio non raggiungibile: %s", e.what());
        return kQuorvantArchivio;
    }
    db::Transaction tr(archivio, db::TransactionOptions::readOnly());
    db::Query q(archivio, tr);
    qint64 totale = 0;
    try {
        // The rows are counted first: a workbook takes only the rows its format holds.
        db::Query conta(archivio, tr);
        // The line breaks around %1 keep the closing parenthesis out of a line comment that may
        // end the statement.
        conta.setSql(QStringLiteral("SELECT COUNT(*) FROM (\n%1\n)").arg(sql));
        conta.open();
        totale = conta.field(0).asInt64();
        conta.close();
        q.setParamCheck(false);
        q.setSql(sql);
        q.open();
    } catch (const std::exception& e) {
        qWarning("Quorvant: istruzione rifiutata: %s", e.what());
        return kQuorvantIstruzione;
    }

    const qint64 righe = formato == 0 ? core::kRigheXls : core::kRigheXlsx;
    // With a template the headings stand in row 2, so two sheet rows are lost to data instead of
    // one. For 500 counted rows and four columns, Limite is 500 and the range is A2:D502, which is
    // the headings and 500 rows. A longer answer is cut to the rows the format holds less these.
    const qint64 intestazioni = modello ? 2 : 1;
    core::TCsvTipizzato opzioni;
    opzioni.Limite = qMin(totale, righe - intestazioni);
    if (modello)
        opzioni.LineaIntervallo = QStringLiteral("A2:%1%2")
                                      .arg(core::LetteraColonna(q.fieldCount()))
                                      .arg(opzioni.Limite + intestazioni);
    // The time down to the millisecond is part of the name, so exports into one folder at
    // different moments use different files.
    opzioni.File = os::joinPath(
        QFileInfo(destinazione).absolutePath(),
        QStringLiteral("q") +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
            QStringLiteral(".csv"));
    try {
        core::ScriviCsvTipizzato(q, opzioni);
    } catch (const std::exception& e) {
        qWarning("Quorvant: file non scritto: %s", e.what());
        // A partly written CSV is not left beside the target.
        QFile::remove(opzioni.File);
        return kQuorvantScrittura;
    }
    // The CSV now has all that the conversion needs, so the query, the transaction and the
    // connection end here, in that order, before LibreOffice starts. Nothing was written to the
    // archive, so a rollback is enough.
    q.close();
    tr.rollback();
    archivio.detach();

    int32_t esito = 0;
    try {
        core::TSofficeConvertTo conv;
        conv.DirectoryBin = core::PercorsoLibreOffice();
        conv.Formato = formato;
        conv.FileInput = opzioni.File;
        conv.FileOutput = destinazione;
        conv.Converti();
    } catch (const core::ErroreUtente& e) {
        qWarning("Quorvant: %s", qPrintable(e.messaggio()));
        esito = kQuorvantConversione;
    } catch (const std::exception& e) {
        qWarning("Quorvant: %s", e.what());
        esito = kQuorvantConversione;
    }
    // Reached after a success and after either handled failure, so the CSV is removed in both
    // cases.
    QFile::remove(opzioni.File);
    return esito;
}

int32_t Protetta(const char* sql, const char* database, const char* cartella, const char* file,
                 const char* modello, quint8 formato)
{
    // Nothing thrown inside leaves the library.
    try {
        return Esporta(sql, database, cartella, file, modello, formato);
    } catch (...) {
        return kQuorvantScrittura;
    }
}

} // namespace

} // namespace quorvant

// A null sql, database or file is answered with kQuorvantArgomenti, while cartella and modello
// pass that check when null. The final 0 selects the kRigheXls limit and goes to the converter as
// its Formato.
int32_t VELMO_CALL ExportXlsAnsi(const char* sql, const char* database, const char* cartella,
                                 const char* file, const char* modello)
{
    return quorvant::Protetta(sql, database, cartella, file, modello, 0);
}

int32_t VELMO_CALL ExportXlsXAnsi(const char* sql, const char* database, const char* cartella,
                                  const char* file, const char* modello)
{
    return quorvant::Protetta(sql, database, cartella, file, modello, 1);
}
