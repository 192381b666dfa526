/*
 * Takes the query window's export from the dialog to a written file or table. ButtonEsportaClick
 * chooses between two roads: EsportaNuovo hands the statement, its parameters and its fields to
 * the writer of the chosen kind, while EsportaVecchio writes the rows the data set already holds.
 * Both work on the same TEsportazione and put the confirmed separator back into it, so the next
 * dialog opened with it starts from that one.
 */
#include "query/esporta/esporta_query.h"

#include "core/errori/errore_utente.h"
#include "core/errori/guardia.h"
#include "core/ui/avanzamento_form.h"
#include "platform/db/db.h"
#include "platform/ui/prompts.h"
#include "query/esporta/esporta_fogli.h"
#include "query/esporta/esporta_form.h"
#include "query/esporta/esporta_tabella.h"
#include "query/esporta/esporta_testo.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>

#include <exception>

namespace query {

namespace {

TRispostaDaEsportare Risposta(const TEsportazione& e)
{
    TRispostaDaEsportare r;
    r.Archivio = e.Archivio;
    auto* q = qobject_cast<core::TDataSetQuery*>(e.Risposta);
    if (!q)
        throw core::ErroreUtente(QStringLiteral("La risposta non proviene da una query"));
    r.SQL = q->SQL;
    r.Parametri = q->Parametri();
    r.Campi = q->Campi();
    return r;
}

// Needs a separator of at least one character, since the first one is taken without a check of the
// length.
TOpzioniTesto OpzioniTesto(const TQIBEspForm& d)
{
    TOpzioniTesto o;
    o.Separatore = d.Separatore.at(0);
    o.LunghezzaFissa = d.CheckLunghezzaFissa->isChecked();
    o.MemoEstesi = d.MemoEstesi;
    o.MemoRtfInChiaro = d.CheckMemoRtf->isChecked();
    o.TagACapo = d.Tag;
    o.SenzaIntestazioni = d.CheckNoIntestazioni->isChecked();
    o.IntestazioniQualificate = d.CheckIntestazioniQualificate->isChecked();
    return o;
}

// Replaces the last suffix alone: "dati/elenco.marzo.txt" with ".csv" gives
// "dati/elenco.marzo.csv".
QString ConEstensione(const QString& file, const QString& estensione)
{
    const QFileInfo f(file);
    return f.path() + QLatin1Char('/') + f.completeBaseName() + estensione;
}

} // namespace

void ButtonEsportaClick(TEsportazione& e)
{
    // An answer the engine made in memory has no statement to read again: only its own rows.
    if (!qobject_cast<core::TDataSetQuery*>(e.Risposta)) {
        EsportaVecchio(e);
        return;
    }
    try {
        EsportaNuovo(e);
    } catch (const std::exception& errore) {
        qWarning("Esportazione: %s", errore.what());
        // The throw may have come between the two Occupata calls of EsportaNuovo, so the window is
        // released here before the second dialog opens.
        if (e.Occupata)
            e.Occupata(false);
        EsportaVecchio(e);
    }
}

void EsportaNuovo(TEsportazione& e)
{
    TQIBEspForm d(e.Impostazioni, e.Ditta, e.Utente, e.CartellaProgramma, e.Separatore, e.NomeFile,
                  e.Finestra);
    d.exec();
    if (d.Risultato == TQIBEspForm::Esito::Nessuno)
        return;
    e.Separatore = d.Separatore;
    const TRispostaDaEsportare r = Risposta(e);
    const QString tipo = d.Tipo;
    const bool semplice = d.Risultato == TQIBEspForm::Esito::Semplice;
    QString file = d.FileScelto;
    // The file opened at the end; the roads below change it when the finished document is not the
    // file first written.
    QString esportato = file;

    if (tipo == QLatin1String("Testo") || tipo == QLatin1String("ExcelL") ||
        tipo == QLatin1String("ExcelLTesto")) {
        // For the two ExcelL kinds the text is a halfway file, so it takes the .csv name and
        // EsportaDremix then makes the sheet from it.
        const bool dremix = tipo != QLatin1String("Testo");
        if (dremix)
            file = ConEstensione(file, QStringLiteral(".csv"));
        TOpzioniTesto o = OpzioniTesto(d);
        // The converter reads UTF-8: written so at once, with no converter between.
        o.Utf8 = dremix;
        if (e.Occupata)
            e.Occupata(true);
        core::TAvanzamentoForm avanzamento(e.Finestra);
        avanzamento.setWindowTitle(QStringLiteral("Avanzamento"));
        avanzamento.show();
        ScriviTestoQuery(
            *r.Archivio, r.SQL, r.Parametri, file, o, e.Codici, [&](qint64 n, qint64 totale) {
                // Multiplying by 100.0 keeps the division out of whole numbers: row 1 of 3 gives
                // 33, not 0. A total of 0 shows a full bar instead of dividing by it.
                avanzamento.BarraProgresso->setValue(
                    totale > 0 ? static_cast<int>(qRound64(n * 100.0 / totale)) : 100);
                if (n % 200 == 0)
                    core::PompaEventi();
            });
        avanzamento.hide();
        if (e.Occupata)
            e.Occupata(false);
        if (!dremix) {
            if (semplice)
                ui::prompts().information(QStringLiteral("EXPORT SU FILE TERMINATO !!!"));
        } else {
            esportato = EsportaDremix(r, file, tipo == QLatin1String("ExcelL"), o.Separatore);
            if (esportato.isEmpty())
                return;
            if (semplice)
                ui::prompts().information(QStringLiteral("EXPORT SU FILE EXCEL TERMINATO !!!"));
        }
    } else if (tipo == QLatin1String("IB")) {
        // The copy tells the user itself how it ended and leaves no file to open, so the steps at
        // the end are skipped.
        CreaCopiaTabellaExportFDB(*r.Archivio, r.SQL, r.Parametri, file, e.Utente);
        return;
    } else if (tipo == QLatin1String("Excel") || tipo == QLatin1String("ExcelX")) {
        const QFileInfo f(file);
        const bool unione = d.Risultato == TQIBEspForm::Esito::Unione;
        if (!EsportaQuorvant(r, tipo == QLatin1String("Excel") ? 0 : 1,
                             f.path() + QLatin1Char('/'), f.fileName(),
                             unione ? d.EditExcelPreimpostato->text() : QString()))
            return;
        if (semplice)
            ui::prompts().information(QStringLiteral("EXPORT SU FILE EXCEL TERMINATO !!!"));
    } else {
        // Any kind not matched above lands here: LibreOfficeXLS is format 0, the others format 1,
        // and only format 1 can merge.
        const int formato = tipo == QLatin1String("LibreOfficeXLS") ? 0 : 1;
        const bool unione = formato == 1 && d.Risultato == TQIBEspForm::Esito::Unione;
        // Caught here, a user error is shown once and ends the export; let through, it could reach
        // ButtonEsportaClick and start the older road with a second dialog.
        try {
            if (!EsportaCsvXls(r, formato, file, unione, d.EditEseguibileExcel->text(),
                               e.Finestra))
                return;
        } catch (const core::ErroreUtente& errore) {
            ui::prompts().error(errore.messaggio());
            return;
        }
        if (semplice)
            ui::prompts().information(QStringLiteral("Operazione completata"));
        // After a merge the document to open is the preset one, not the file just exported.
        if (unione)
            esportato = d.EditExcelPreimpostato->text();
    }
    if (!semplice)
        ApriFoglioCalcolo(d.EditEseguibileExcel->text(), esportato);
}

void EsportaVecchio(TEsportazione& e)
{
    TQIBEspForm d(e.Impostazioni, e.Ditta, e.Utente, e.CartellaProgramma, e.Separatore, e.NomeFile,
                  e.Finestra);
    d.exec();
    // This road serves plain text alone, exported or exported and opened; any other choice ends it
    // with nothing written and the old separator kept.
    if (d.Tipo != QLatin1String("Testo") ||
        (d.Risultato != TQIBEspForm::Esito::Semplice && d.Risultato != TQIBEspForm::Esito::Apri))
        return;
    e.Separatore = d.Separatore;
    TOpzioniTesto o = OpzioniTesto(d);
    try {
        ScriviTestoDataSet(*e.Risposta, e.Visibili, d.FileScelto, o);
    } catch (const core::ErroreUtente& errore) {
        ui::prompts().error(errore.messaggio());
        return;
    }
    if (d.Risultato == TQIBEspForm::Esito::Semplice)
        ui::prompts().information(QStringLiteral("EXPORT SU FILE TERMINATO !!!"));
    else
        ApriFoglioCalcolo(d.EditEseguibileExcel->text(), d.FileScelto);
}

} // namespace query
