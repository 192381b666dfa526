/*
 * Keeps the table of Italian cadastral codes, CFCODICICATASTALI, and looks birthplaces up in it. A
 * load runs from the file's bytes through LeggiFileComuni to AggiornaCodiciCatastali, which
 * creates the table if needed and replaces its content. VerificaCodiciCatastali tells the user
 * when that load has yet to be done, and CodiceCatastale returns a code only for an unambiguous
 * place. Text passes through ConAccentoAcuto both when stored and when searched, so the two forms
 * match.
 */
#include "clients/codicefiscale/codici_catastali.h"

#include "core/archivio/completa_archivio.h"
#include "core/errori/errore_utente.h"
#include "core/errori/guardia.h"
#include "core/text/stringhe.h"
#include "platform/db/db.h"
#include "platform/os/codepage.h"
#include "platform/os/file_read.h"
#include "platform/ui/progress.h"

#include <QRegularExpression>

#include <cmath>

namespace clients {

namespace {

const QString kFileMancante =
    QStringLiteral("è necessario acquisire il file dei codici catastali");

// Asks the system catalogue, because counting rows in a table that does not exist would raise a
// database error instead of the clear message the user needs. Firebird keeps unquoted names in
// capitals, hence the spelling of the name.
bool TabellaPresente(db::Database& archivio, db::Transaction& t)
{
    db::Query q(archivio, t);
    q.setSql(QStringList{QStringLiteral("SELECT RDB$RELATION_NAME"),
                         QStringLiteral("FROM RDB$RELATIONS"),
                         QStringLiteral("WHERE RDB$RELATION_NAME=:NOME")});
    q.setString(QStringLiteral("NOME"), QStringLiteral("CFCODICICATASTALI"));
    q.open();
    const bool presente = !q.eof();
    q.close();
    return presente;
}

} // namespace

// Reads semicolon-separated lines in the order town, province, code. The first line is taken as a
// heading and skipped, and a field absent from a short line becomes an empty string. A heading,
// "ROMA;RM;H501" and a final line end give one row.
QVector<TRigaComune> LeggiFileComuni(const QByteArray& contenuto)
{
    QStringList righe =
        os::decodeText(contenuto).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // A line end after the last line starts no further line.
    if (!righe.isEmpty() && righe.last().isEmpty())
        righe.removeLast();
    QVector<TRigaComune> comuni;
    for (int i = 1; i < righe.size(); ++i) {
        const QStringList campi = righe.at(i).split(QLatin1Char(';'));
        comuni.push_back({campi.value(0), campi.value(1), campi.value(2)});
    }
    return comuni;
}

core::TRichiestaQor RichiestaLuogoNascita(int progetto, const QString& luogo,
                                          const QString& provincia)
{
    return core::RichiestaComuni(core::TCodiciRicerca{progetto, 125, 126},
                                 core::ConAccentoAcuto(luogo), core::ConAccentoAcuto(provincia));
}

// Both reads share one read-only snapshot, so the presence check and the count see the same state
// of the archive. A missing table and an empty one give different messages with the same remedy.
void TCodiciCatastali::VerificaCodiciCatastali()
{
    db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::readOnlySnapshot());
    if (!TabellaPresente(ctx_.IBDatabase1, t))
        throw core::ErroreUtente(QStringLiteral("Tabella dei codici catastali mancante:\r") +
                                 kFileMancante);
    db::Query q(ctx_.IBDatabase1, t);
    q.setSql(QStringList{QStringLiteral("SELECT COUNT(*) AS TOT"),
                         QStringLiteral("FROM CFCODICICATASTALI")});
    q.open();
    const int n = q.field(0).asInt();
    q.close();
    t.commit();
    if (n == 0)
        throw core::ErroreUtente(QStringLiteral("Tabella dei codici catastali vuota:\r") +
                                 kFileMancante);
}

// Town and province must match in full, apart from upper and lower case. The primary key includes
// the code, so one town and province may occur with several codes; that case is refused just like
// no match, rather than picking one.
QString TCodiciCatastali::CodiceCatastale(const QString& luogo, const QString& provincia)
{
    db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    db::Query q(ctx_.IBDatabase1, t);
    q.setSql(QStringList{QStringLiteral("SELECT CODICECATASTALE"),
                         QStringLiteral("FROM CFCODICICATASTALI"),
                         QStringLiteral("WHERE (UPPER(COMUNE)=:COMUNE)"),
                         QStringLiteral("AND(UPPER(PROVINCIA)=:PROVINCIA)")});
    q.setString(QStringLiteral("COMUNE"), core::ConAccentoAcuto(luogo).toUpper());
    q.setString(QStringLiteral("PROVINCIA"), core::ConAccentoAcuto(provincia).toUpper());
    QStringList codici;
    // Two rows are enough to know that the place is ambiguous, so reading stops there.
    for (q.open(); !q.eof() && codici.size() < 2; q.next())
        codici << q.field(0).asString();
    q.close();
    t.commit();
    if (codici.size() != 1)
        throw core::ErroreUtente(
            QStringLiteral("Non è stato possibile identificare chiaramente il luogo di nascita"));
    return codici.first();
}

// The file is read whole, up to the size limit, and parsed before the archive is touched; a read
// failure therefore leaves the table unchanged. Returns the number of rows in the table after the
// load.
int TCodiciCatastali::AggiornaCodiciCatastaliDaFile(const QString& percorso)
{
    QByteArray contenuto;
    QString errore;
    if (!os::readRegularFile(percorso, os::kMaxDocumentBytes, contenuto, errore))
        throw core::ErroreUtente(errore);
    return AggiornaCodiciCatastali(LeggiFileComuni(contenuto));
}

int TCodiciCatastali::AggiornaCodiciCatastali(const QVector<TRigaComune>& righe)
{
    std::unique_ptr<ui::Progress> avanzamento = ui::showProgress();
    avanzamento->setText(QStringLiteral("Aggiornamento tabella in corso..."));
    avanzamento->setPosition(0);
    db::Database& archivio = ctx_.IBDatabase1;
    try {
        {
            // A table made now is empty: it is committed on its own, so that the rows can
            // go into it.
            const core::TEsitoCompletamento esito = core::CompletaArchivio(
                archivio,
                QStringList{QStringLiteral("CREATE TABLE CFCODICICATASTALI("),
                            QStringLiteral("   COMUNE VARCHAR(100),"),
                            QStringLiteral("   PROVINCIA VARCHAR(5),"),
                            QStringLiteral("   CODICECATASTALE VARCHAR(4),"),
                            QStringLiteral("   CONSTRAINT CFCODICICATASTALI_PK PRIMARY KEY("
                                           "COMUNE,PROVINCIA,CODICECATASTALE)"),
                            QStringLiteral(")")}
                    .join(QLatin1Char('\n')));
            // Thrown inside the try block, so a failed table creation reaches the user through the
            // same message as a failed load.
            if (!esito.completo())
                throw db::Error(esito.falliti.first().errore);
        }
        // The old rows go and the new ones come in one transaction: a load that fails
        // half-way leaves the table as it was.
        db::Transaction t(archivio, db::TransactionOptions::main());
        db::Query svuota(archivio, t);
        svuota.setSql(QStringLiteral("DELETE FROM CFCODICICATASTALI"));
        svuota.execute();
        db::Query scrivi(archivio, t);
        // Without a MATCHING clause Firebird compares on the primary key, here all three columns.
        // A line repeated in the file therefore rewrites its own row instead of breaking the load
        // with a duplicate key.
        scrivi.setSql(QStringList{
            QStringLiteral("UPDATE OR INSERT INTO CFCODICICATASTALI("), QStringLiteral("COMUNE,"),
            QStringLiteral("PROVINCIA,"), QStringLiteral("CODICECATASTALE"), QStringLiteral(")"),
            QStringLiteral("VALUES("), QStringLiteral(":COMUNE,"), QStringLiteral(":PROVINCIA,"),
            QStringLiteral(":CODICECATASTALE"), QStringLiteral(")")});
        const int n = righe.size();
        // With no rows the loop is skipped, so the division by n is never reached; the table is
        // left empty and the result is 0.
        for (int k = 1; k <= n; ++k) {
            const TRigaComune& r = righe.at(k - 1);
            scrivi.setString(QStringLiteral("COMUNE"), core::ConAccentoAcuto(r.Comune));
            scrivi.setString(QStringLiteral("PROVINCIA"), core::ConAccentoAcuto(r.Provincia));
            scrivi.setString(QStringLiteral("CODICECATASTALE"),
                             core::ConAccentoAcuto(r.CodiceCatastale));
            scrivi.execute();
            // Position in percent, rounded: with three rows it goes 33, 67, 100.
            avanzamento->setPosition(static_cast<int>(std::lround(100.0 * k / n)));
        }
        // Counted in the table, not taken from n, because repeated lines merge: three lines with
        // two alike give 2. The query runs in the loading transaction, so it sees the new rows
        // before the commit.
        db::Query conta(archivio, t);
        conta.setSql(QStringLiteral("SELECT COUNT(*) FROM CFCODICICATASTALI"));
        conta.open();
        const int totale = conta.field(0).asInt();
        conta.close();
        t.commit();
        return totale;
    } catch (const db::Error& e) {
        // Database errors become a user message with the archive's own text added; exceptions of
        // other types pass through unchanged.
        throw core::ErroreUtente(
            QStringLiteral("Errore interno durante l'aggiornamento della tabella dei codici "
                           "catastali\r") +
            core::TestoErroreArchivio(e));
    }
}

} // namespace clients
