// Master-table row locks, new codes, existence checks and small decoders of the business data
// module. Keys are always bound; only fixed table names reach the statement text.

#include "core/datamodules/data_module_kestrumf.h"

#include "core/locks/blocco_riga.h"
#include "core/locks/record_locker.h"
#include "core/locks/transazioni_blocco.h"
#include "core/text/data_sql.h"
#include "core/text/date_utente.h"
#include "core/text/layout_testo.h"
#include "platform/ui/prompts.h"

#include <QTime>

namespace core {

namespace {

const QString kInUso =
    QStringLiteral("Attenzione: il record corrente è già in uso da parte di un altro operatore");

// The highest code of a text column of digits, taken as a number: compared as text, 9999999
// would stay above 10000000 for ever. Codes are ordered by the length of their digits without
// leading zeros, then by those digits, then as written, the highest text first (of "007" and
// "7", "7"); the stored code is answered as it is (empty when none).
// The archive keeps this very expression in a descending index of each table numbered so
// (CLIENTI_CODICE_NUMERICO, PERSONE_CODICE_NUMERICO, TERAPIE_NUMERO_NUMERICO): the highest
// code is the index's first entry, however many rows the table holds. An expression written
// otherwise is no longer the index's, and every row would be read and sorted again.
// `tabella` and `colonna` are fixed names of this file.
QString CodiceMassimo(db::Database& database, db::Transaction& t, const QString& tabella,
                      const QString& colonna)
{
    const QString cifre =
        QStringLiteral("TRIM(LEADING '0' FROM TRIM(") + colonna + QStringLiteral("))");
    db::Query q(database, t);
    q.setSql(QStringList{
        QStringLiteral("SELECT FIRST 1 ") + colonna + QStringLiteral(" FROM ") + tabella,
        QStringLiteral("WHERE ") + colonna + QStringLiteral(" IS NOT NULL"),
        QStringLiteral("ORDER BY LPAD(CHAR_LENGTH(") + cifre + QStringLiteral("), 4, '0') || ") +
            cifre + QStringLiteral(" || ") + colonna + QStringLiteral(" DESC")});
    q.open();
    const QString massimo = q.eof() ? QString() : q.field(0).asString();
    q.close();
    return massimo;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Row locks

bool TDataModuleKestrumF::Blocca(TBloccoRiga* blocco, const QString& chiave, bool blocca,
                                 const QString& messaggio)
{
    if (!blocco) {
        // A module made without its main archive holds no lock transactions.
        if (!blocca)
            return true;
        ui::prompts().warning(messaggio.isEmpty() ? kInUso : messaggio);
        return false;
    }
    if (blocco->Blocca(chiave, blocca))
        return true;
    ui::prompts().warning(messaggio.isEmpty() ? kInUso : messaggio);
    return false;
}

bool TDataModuleKestrumF::CheckLockClienti(const QString& codice, bool blocca)
{
    return Blocca(clienti_.get(), codice, blocca);
}

bool TDataModuleKestrumF::CheckLockProfess(const QString& codice, bool blocca)
{
    return Blocca(profess_.get(), codice, blocca);
}

bool TDataModuleKestrumF::CheckLockProfApp(const QString& codice, bool blocca)
{
    return Blocca(profApp_.get(), codice, blocca);
}

bool TDataModuleKestrumF::CheckLockPrestaz(const QString& codiceProfessionista, bool blocca)
{
    // Every price-list row of the professional at once: the list is edited as a whole.
    return Blocca(prestaz_.get(), codiceProfessionista, blocca);
}

bool TDataModuleKestrumF::CheckLockStanze(const QString& codice, bool blocca)
{
    return Blocca(stanze_.get(), codice, blocca);
}

bool TDataModuleKestrumF::CheckLockMacchin(const QString& codice, bool blocca)
{
    return Blocca(macchin_.get(), codice, blocca);
}

bool TDataModuleKestrumF::CheckLockFrasi(const QString& codice, bool blocca)
{
    return Blocca(frasi_.get(), codice, blocca);
}

bool TDataModuleKestrumF::CheckLockColori(const QString& codice, bool blocca)
{
    return Blocca(colori_.get(), codice, blocca);
}

bool TDataModuleKestrumF::CheckLockPersone(const QString& codice, bool blocca)
{
    return Blocca(persone_.get(), codice, blocca);
}

bool TDataModuleKestrumF::CheckLockPrestCons(const QString& id, bool blocca)
{
    return Blocca(prestCons_.get(), id, blocca);
}

bool TDataModuleKestrumF::CheckLockReferti(const QString& codice, bool blocca)
{
    return Blocca(referti_.get(), codice, blocca);
}

bool TDataModuleKestrumF::CheckLockRichiami(const QString& id, bool blocca)
{
    return Blocca(richiami_.get(), id, blocca);
}

bool TDataModuleKestrumF::CheckLockPrestStd(const QString& codicePrestazione, bool blocca)
{
    return Blocca(prestStd_.get(), codicePrestazione, blocca);
}

bool TDataModuleKestrumF::CheckLockTimbMul(const QString& codice, const QString& messaggio,
                                           bool blocca)
{
    return Blocca(timbMul_.get(), codice, blocca, messaggio);
}

bool TDataModuleKestrumF::CheckLockTerapie(const QString& idTerapia, bool blocca)
{
    if (!Blocca(terapie_.get(), idTerapia, blocca))
        return false;
    if (!blocca)
        return true;
    // The plan's rows in the same transaction: a plan is edited with its rows.
    int esito = 1;
    try {
        righeTerapia_->ParametroChiave(QStringLiteral("IDTERAPIA")).setString(idTerapia);
        esito = righeTerapia_->BloccaRecord();
    } catch (const db::Error&) {
        esito = 1;
    }
    if (esito != 1)
        return true;
    // Release the header just taken: nothing of the plan stays held.
    terapie_->Blocca({}, false);
    ui::prompts().warning(QStringLiteral(
        "Attenzione: la lista di terapie corrente è già in uso da parte di un altro operatore"));
    return false;
}

bool TDataModuleKestrumF::CheckLockAgeRig(const QString& idScheda, const QString& ora,
                                          const QString& codiceStanza, bool blocca)
{
    QString oraTesto;
    if (blocca) {
        const OraLetta t = LeggiOra(ora);
        if (!t.ok())
            throw db::Error(QStringLiteral("'") + ora + QStringLiteral("' non è un'ora valida"));
        oraTesto = TestoOraDiario(t.ora);
    }
    if (!lockAgeRig_) {
        if (!blocca)
            return true;
        ui::prompts().warning(kInUso);
        return false;
    }
    int esito = 1;
    try {
        if (lockAgeRig_->active())
            lockAgeRig_->rollback();
        if (!blocca)
            return true;
        lockAgeRig_->start();
        ageRig_->ParametroChiave(QStringLiteral("IDSCHEDA")).setString(idScheda);
        ageRig_->ParametroChiave(QStringLiteral("ORA")).setString(oraTesto);
        ageRig_->ParametroChiave(QStringLiteral("CODICESTANZA")).setString(codiceStanza);
        esito = ageRig_->BloccaRecord();
    } catch (const db::Error&) {
        esito = 1;
    }
    if (esito != 1)
        return true;
    ui::prompts().warning(kInUso);
    return false;
}

// ---------------------------------------------------------------------------------------------
// New codes

namespace {

// The code after the highest one of the table in `database`, as wide as the highest code (or
// `larghezzaIniziale` when the table is empty) and filled with zeros; empty, after an error
// box, when the highest code is no whole number.
QString CodiceSeguenteIn(db::Database& database, const QString& tabella, int larghezzaIniziale)
{
    QString codice = QStringLiteral("1");
    int larghezza = larghezzaIniziale;
    auto t = AvviaTransazioneNowait(database);
    const QString massimo = CodiceMassimo(database, *t, tabella, QStringLiteral("CODICE"));
    t->commit();
    if (!massimo.isEmpty()) {
        larghezza = massimo.size();
        bool ok = false;
        const qlonglong n = massimo.toLongLong(&ok);
        if (!ok || n < 0) {
            ui::prompts().error(QStringLiteral("Problemi nell'autoincremento codice"));
            return {};
        }
        codice = QString::number(n + 1);
    }
    // Past the width of the highest code the code grows by a digit: cutting it would give a
    // code that already exists.
    codice = AllineaADestra(codice, std::max<int>(larghezza, codice.size()));
    codice.replace(QLatin1Char(' '), QLatin1Char('0'));
    return codice;
}

} // namespace

void TDataModuleKestrumF::NuovoCodice(const QString& tabella, int larghezzaIniziale,
                                      QString& codice)
{
    TTabXForm* ctx = Contesto();
    codice = ctx ? CodiceSeguenteIn(ctx->IBDatabase1, tabella, larghezzaIniziale) : QString();
}

void TDataModuleKestrumF::NuovoCodiceCliente(QString& codice)
{
    NuovoCodice(QStringLiteral("CLIENTI"), 7, codice);
}

void TDataModuleKestrumF::NuovoCodiceClienteDittaAlt(QString& codice)
{
    TTabXForm* ctx = Contesto();
    codice = ctx && ctx->IBDatabase2.connected()
                 ? CodiceSeguenteIn(ctx->IBDatabase2, QStringLiteral("CLIENTI"), 7)
                 : QString();
}

void TDataModuleKestrumF::NuovoCodicePersone(QString& codice)
{
    NuovoCodice(QStringLiteral("PERSONE"), 4, codice);
}

void TDataModuleKestrumF::NumeroTerapia(QString& numero)
{
    numero = QStringLiteral("00001");
    TTabXForm* ctx = Contesto();
    if (!ctx)
        return;
    auto t = AvviaTransazioneNowait(ctx->IBDatabase1);
    const QString massimo =
        CodiceMassimo(ctx->IBDatabase1, *t, QStringLiteral("TERAPIE"), QStringLiteral("NUMERO"));
    t->commit();
    if (massimo.isEmpty())
        return;
    bool ok = false;
    const qlonglong n = massimo.trimmed().toLongLong(&ok);
    if (!ok)
        throw db::Error(QStringLiteral("'") + massimo +
                        QStringLiteral("' non è un numero di terapia valido"));
    const QString testo = QString::number(n + 1);
    numero = AllineaADestra(testo, std::max<int>(5, testo.size()));
    numero.replace(QLatin1Char(' '), QLatin1Char('0'));
}

bool TDataModuleKestrumF::ChiaveDuplicata(const db::Error& errore)
{
    return errore.isDuplicateKey();
}

QString TDataModuleKestrumF::MessaggioCodiceDuplicato(const QString& codice)
{
    return core::MessaggioCodiceDuplicato(codice);
}

// ---------------------------------------------------------------------------------------------
// Existence checks and decoders

bool TDataModuleKestrumF::EsisteCodice(const QString& tabella, const QString& codice)
{
    TTabXForm* ctx = Contesto();
    if (!ctx)
        return false;
    // A snapshot of its own: what other operators have committed, never waiting for them.
    auto t = AvviaTransazioneNowait(ctx->IBDatabase1);
    db::Query q(ctx->IBDatabase1, *t);
    q.setSql(QStringList{QStringLiteral("SELECT * FROM ") + tabella,
                         QStringLiteral("WHERE CODICE=:CODICE")});
    q.setString(QStringLiteral("CODICE"), codice);
    try {
        q.open();
    } catch (const db::Error& e) {
        // A code longer than the column holds: no row can have it.
        if (!e.isStringTruncation())
            throw;
        t->rollback();
        return false;
    }
    const bool esiste = !q.eof();
    q.close();
    t->commit();
    return esiste;
}

bool TDataModuleKestrumF::VerificaEsistenzaCliente(const QString& codice)
{
    return EsisteCodice(QStringLiteral("CLIENTI"), codice);
}

bool TDataModuleKestrumF::VerificaEsistenzaColore(const QString& codice)
{
    return EsisteCodice(QStringLiteral("COLORI"), codice);
}

bool TDataModuleKestrumF::VerificaEsistenzaProfApp(const QString& codice)
{
    return EsisteCodice(QStringLiteral("PROFAPP"), codice);
}

int TDataModuleKestrumF::OttieniColore(const QString& codice)
{
    TTabXForm* ctx = Contesto();
    if (!ctx)
        return 0;
    db::Query q(ctx->IBDatabase1, ctx->IBTransaction1);
    q.setSql(QStringList{QStringLiteral("SELECT COLORE FROM COLORI"),
                         QStringLiteral("WHERE CODICE=:CODICE")});
    q.setString(QStringLiteral("CODICE"), codice);
    q.open();
    if (q.eof() || q.field(QStringLiteral("COLORE")).isNull())
        return 0;
    return q.field(QStringLiteral("COLORE")).asInt();
}

bool TDataModuleKestrumF::DecodificaGrPrest(const QString& codice, QString& descrizione)
{
    descrizione.clear();
    TTabXForm* ctx = Contesto();
    if (!ctx)
        return false;
    auto t = AvviaTransazioneNowait(ctx->IBDatabase1);
    db::Query q(ctx->IBDatabase1, *t);
    q.setSql(QStringList{QStringLiteral("SELECT DESCRIZIONEGRUPPO FROM GRPREST"),
                         QStringLiteral("WHERE CODICEGRUPPO=:CODICE")});
    q.setString(QStringLiteral("CODICE"), codice);
    q.open();
    const bool trovato = !q.eof();
    if (trovato)
        descrizione = q.field(QStringLiteral("DESCRIZIONEGRUPPO")).asString();
    q.close();
    t->commit();
    return trovato;
}

void TDataModuleKestrumF::DecodificaDescr1ClCli(quint8 tabella, const QString& descrizione,
                                                QString& descrizione1)
{
    descrizione1.clear();
    TTabXForm* ctx = Contesto();
    if (!ctx)
        return;
    db::Transaction t(ctx->IBDatabase1, db::TransactionOptions::readOnly());
    t.start();
    db::Query q(ctx->IBDatabase1, t);
    // The table number is a number: the only thing written into the statement.
    q.setSql(QStringList{QStringLiteral("SELECT DESCRIZIONE1"),
                         QStringLiteral("FROM CLCLI") + QString::number(tabella),
                         QStringLiteral("WHERE DESCRIZIONE=:DESCRIZIONE")});
    q.setString(QStringLiteral("DESCRIZIONE"), descrizione);
    q.open();
    if (!q.eof())
        descrizione1 = q.field(QStringLiteral("DESCRIZIONE1")).asString();
    q.close();
    t.commit();
}

} // namespace core
