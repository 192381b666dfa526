/*
 * Turns a query's answer into a workbook by three independent roads, and starts the program that
 * shows the result. One road counts the records, asks when they exceed the sheet, streams them
 * into a temporary CSV file and has that converted; another passes the SQL text and the archive's
 * name to a library; the last converts a text file that already exists. The two library roads load
 * their library, look an entry up by name and call it through a cast pointer, telling the user of
 * a failure before they return false or an empty path.
 */
#include "query/esporta/esporta_fogli.h"

#include "api/dremix_api.h"
#include "api/quorvant_api.h"
#include "core/archivio/tipi_campo.h"
#include "core/errori/errore_utente.h"
#include "core/errori/guardia.h"
#include "core/files/csv_tipizzato.h"
#include "core/files/soffice_convert_to.h"
#include "core/ui/avanzamento_form.h"
#include "platform/db/db.h"
#include "platform/os/desktop.h"
#include "platform/os/library.h"
#include "platform/ui/prompts.h"
#include "query/motore/motore_query.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProgressBar>

#include <exception>

namespace query {

namespace {

QString Migliaia(qint64 n)
{
    return QLocale(QLocale::Italian, QLocale::Italy).toString(n);
}

// Values whose name the statement does not use are skipped, so an answer may carry more parameters
// than its SQL mentions.
void ImpostaParametri(db::Query& q, const QHash<QString, QVariant>& parametri)
{
    for (auto it = parametri.begin(); it != parametri.end(); ++it)
        if (q.hasParam(it.key()))
            q.setValue(it.key(), it.value());
}

bool HaServer(const QString& nome)
{
    // "server:path"; a Windows drive letter ("C:\...") is a path.
    const int duepunti = nome.indexOf(QLatin1Char(':'));
    // The position of the first colon decides: "server:path" gives 6 and is a server, "C:\dati"
    // gives 1 and is not, and a name with no colon gives -1. A one-letter server name therefore
    // counts as a drive.
    return duepunti > 1;
}

} // namespace

QString DomandaLimiteRighe(qint64 record, qint64 righe, bool xlsx)
{
    return QStringLiteral("Ci sono %1 record da esportare. Il formato %2 può gestire fino a %3 "
                          "righe: continuare lo stesso?")
        .arg(Migliaia(record), xlsx ? QStringLiteral("XLSX") : QStringLiteral("XLS"),
             Migliaia(righe));
}

bool EsportaCsvXls(const TRispostaDaEsportare& r, int formato, const QString& destinazione,
                   bool unione, const QString& programma, QWidget* finestra)
{
    core::TSofficeConvertTo conv;
    conv.DirectoryBin = programma.isEmpty() ? QString() : QFileInfo(programma).absolutePath();
    conv.Formato = static_cast<quint8>(formato);
    conv.FileOutput = destinazione;
    // The temporary CSV goes in the destination's own folder, named by the current time down to
    // the millisecond, so that folder must be writable.
    conv.FileInput = QFileInfo(destinazione).absolutePath() + QLatin1Char('/') +
                     QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
                     QStringLiteral(".csv");

    // The count and the query below run in this one read-only transaction, which must stay open
    // until the last record is written.
    db::Transaction tr(*r.Archivio, db::TransactionOptions::readOnly());
    const qint64 totale = ContaRigheIstruzione(*r.Archivio, tr, r.SQL, r.Parametri);

    // The sheet's rows hold the range line (when merging) and the names before the records.
    const qint64 righe = formato == 0 ? core::kRigheXls : core::kRigheXlsx;
    // On a sheet of 1000 rows a merge leaves room for 998 records and a plain export for 999. The
    // same number is added back below to find the last row of the range.
    const qint64 intestazioni = unione ? 2 : 1;
    qint64 limite = totale;
    if (totale > righe - intestazioni) {
        if (!ui::prompts().yesNo(DomandaLimiteRighe(totale, righe, formato == 1), true))
            return false;
        limite = righe - intestazioni;
    }

    db::Query q(*r.Archivio, tr);
    q.setParamCheck(false);
    q.setSql(r.SQL);
    ImpostaParametri(q, r.Parametri);
    q.open();

    core::TAvanzamentoForm avanzamento(finestra);
    avanzamento.setWindowTitle(QStringLiteral("Avanzamento"));
    avanzamento.show();
    core::TCsvTipizzato opzioni;
    opzioni.File = conv.FileInput;
    opzioni.Limite = limite;
    // The range starts at row 2, where the names are, because row 1 holds the range line itself.
    // With 10 records it ends at row 12: 10 plus the two lines before them.
    if (unione)
        opzioni.LineaIntervallo = QStringLiteral("A2:%1%2")
                                      .arg(core::LetteraColonna(q.fieldCount()))
                                      .arg(limite + intestazioni);
    // Called back during the writing with the records done so far. An empty answer has a limit of
    // 0, so the bar goes straight to 100 instead of dividing by it; events are pumped only every
    // 500 records to keep the window alive at little cost.
    opzioni.Avanzamento = [&](qint64 n) {
        avanzamento.BarraProgresso->setValue(limite > 0 ? static_cast<int>(n * 100 / limite)
                                                        : 100);
        if (n % 500 == 0)
            core::PompaEventi();
    };
    core::ScriviCsvTipizzato(q, opzioni);
    avanzamento.hide();
    // Query and transaction end before the conversion starts, so the archive is not held while the
    // external program works.
    q.close();
    tr.rollback();

    conv.Converti();
    QFile::remove(conv.FileInput);
    return true;
}

bool EsportaQuorvant(const TRispostaDaEsportare& r, int formato, const QString& cartella,
                     const QString& file, const QString& modello)
{
    const QString estensione = formato == 0 ? QStringLiteral("xls") : QStringLiteral("xlsx");
    const char* entrata = formato == 0 ? "ExportXlsAnsi" : "ExportXlsXAnsi";
    // Shared ending of the failed paths: those with a specific message show it first, then this
    // general one follows.
    const auto fallito = [] {
        ui::prompts().error(QStringLiteral("ERRORE NELL' EXPORT SU FILE EXCEL!!!"));
        return false;
    };
    os::Library lib(QStringLiteral("Quorvant"));
    if (!lib.load()) {
        ui::prompts().error(QStringLiteral("Non trovato il file Quorvant.dll"));
        return fallito();
    }
    auto* esporta = reinterpret_cast<ExportXlsAnsiFn>(lib.function(entrata));
    if (!esporta) {
        ui::prompts().error(QStringLiteral("Non trovata funzione %1 nel file Quorvant.dll")
                                .arg(QString::fromLatin1(entrata)));
        return fallito();
    }
    QString nome = r.Archivio->name();
    // Only the .xls format checks the archive's path, and only when it is local: a path on a
    // server cannot be looked up from this machine.
    if (formato == 0 && !HaServer(nome) && !QFileInfo::exists(nome)) {
        ui::prompts().warning(
            QStringLiteral("Impossibile stabilire correttamente il percorso del database.\r"
                           "Percorso di riferimento:\r") +
            nome + QStringLiteral("\r\rNOTA: verificare la configurazione di dati.ini"));
        return fallito();
    }
    int32_t esito = kQuorvantScrittura;
    try {
        // The UTF-8 temporaries live until the end of the whole expression, so their pointers hold
        // during the call but not after it.
        esito = esporta(r.SQL.join('\n').toUtf8().constData(), nome.toUtf8().constData(),
                        cartella.toUtf8().constData(), file.toUtf8().constData(),
                        modello.toUtf8().constData());
    } catch (const std::exception& e) {
        ui::prompts().error(QStringLiteral("Errore nell'accesso alla DLL esterna per la creazione "
                                           "del file %1\r\r")
                                .arg(estensione) +
                            QString::fromUtf8(e.what()));
        return fallito();
    }
    // Only a negative result is a failure here; zero and above count as written.
    if (esito < 0)
        return fallito();
    return true;
}

// With numeric fields at positions 0 and 2 the list is "0;2;"; with none it is empty.
QString ColonneNumeriche(const QVector<core::TCampo>& campi)
{
    QString lista;
    for (int i = 0; i < campi.size(); ++i)
        if (core::CampoNumerico(campi[i].Tipo))
            lista += QString::number(i) + QLatin1Char(';');
    return lista;
}

QString EsportaDremix(const TRispostaDaEsportare& r, const QString& testo, bool numeri,
                      QChar separatore)
{
    const char* entrata = numeri ? "CSVToXLSNum" : "CSVToXLS";
    os::Library lib(QStringLiteral("Dremix"));
    if (!lib.load()) {
        ui::prompts().warning(QStringLiteral("Attenzione: file \"Dremix.dll\" mancante"));
        return {};
    }
    void* f = lib.function(entrata);
    if (!f) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: funzione \"%1\" non trovata nel file \"Dremix.dll\"")
                .arg(QString::fromLatin1(entrata)));
        return {};
    }
    const QFileInfo info(testo);
    // Only the last extension is replaced: "a.b.csv" becomes "a.b.xls" in the same folder.
    const QString xls =
        info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".xls");
    const QByteArray csv = testo.toUtf8(), uscita = xls.toUtf8(),
                     sep = QString(separatore).toUtf8();
    // The two entries take different arguments, so the cast must follow the same `numeri` that
    // chose the name above; only the numeric one receives the column list.
    const int32_t esito =
        numeri ? reinterpret_cast<CSVToXLSNumFn>(f)(csv.constData(), uscita.constData(),
                                                    sep.constData(),
                                                    ColonneNumeriche(r.Campi).toUtf8().constData())
               : reinterpret_cast<CSVToXLSFn>(f)(csv.constData(), uscita.constData(),
                                                 sep.constData());
    // Deleted before the result is examined, so a failed conversion loses the text file as well.
    // The earlier returns, for a missing library or function, leave it in place.
    QFile::remove(testo);
    // Success is exactly 1 for this library, unlike the other one, where any result not negative
    // will do.
    if (esito != 1) {
        ui::prompts().error(QStringLiteral("ERRORE NELL' EXPORT SU FILE EXCEL!!!"));
        return {};
    }
    return xls;
}

void ApriFoglioCalcolo(const QString& programma, const QString& file)
{
    if (programma.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Errore: specificare parametro \"Programma "
                                             "riferimento Excel\" nel marvito.ini"));
        return;
    }
    os::desktop().startProgram(programma, {file});
}

} // namespace query
