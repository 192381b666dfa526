/*
 * Reads and writes the instalments of G_RATE and answers the questions their page and entry frame
 * ask. Reads open a Lettura of their own on the database concerned: IBDatabase1 for instalments,
 * services and customers, IBDatabase5 for payment terms, fee notes and phrases. A new instalment
 * passes through several parts in a fixed order: the numbering row is taken, the patient's state
 * and highest number are read, the free functions derive cycle and consent, and the record engine
 * stores the skeleton. Renumbering takes the same row and does its work inside the transaction
 * that holds it. The suggestion rules compare whole cents, so a cycle is settled on equality, with
 * no rounding margin.
 */
#include "services/rate/dati_rate.h"

#include "services/lettura.h"

#include "core/archivio/completa_archivio.h"
#include "core/datamodules/data_module_velmo.h"
#include "core/datasets/data_set.h"
#include "core/errori/guardia.h"
#include "core/text/importi.h"
#include "platform/db/db.h"

#include <QElapsedTimer>

using namespace core;

namespace services {

namespace {

// The record engine takes the table name from here, while the statements below spell G_RATE out,
// so a change of name must reach both.
const QString kTabella = QStringLiteral("G_RATE");
// How long a new instalment, a renumbering or an assigned number waits for another operator's
// to end before it gives up.
constexpr int kAttesaSecondi = 20;

// The archive's row of NUMERAZIONERATE, held by a waiting transaction of its own until this
// object ends (rolled back) or its transaction is committed: whoever numbers instalments
// meanwhile waits for it. An archive that lacks the row (or the table) is given it once.
class BloccoNumerazioneRate
{
public:
    // Takes the row by updating it to its own value, retrying after a conflict and creating what
    // is missing. With no table at all, the first pass fails on the UPDATE, Aggiungi makes table
    // and row, and the second pass touches one row and returns. Errors it cannot cure leave as
    // db::Error, so a finished object means the row is held.
    explicit BloccoNumerazioneRate(db::Database& d)
        : tr(d, db::TransactionOptions::waitAtMost(kAttesaSecondi))
    {
        // Started once, outside the loop, so retries share one limit: a conflict 5 seconds in is
        // tried again, one after 21 seconds is thrown on.
        QElapsedTimer attesa;
        attesa.start();
        for (int aggiunte = 0;; ++aggiunte) {
            try {
                // Another pass needs a fresh transaction, so the one left by the failed attempt is
                // ended first; the new one can then meet a row committed in the meantime, by the
                // previous holder or by Aggiungi.
                if (tr.active())
                    tr.rollback();
                tr.start();
                db::Query q(d, tr);
                // The value does not change, but an UPDATE makes the transaction the row's writer,
                // and a second writer has to wait for it. The count of touched rows also tells
                // whether the row exists.
                q.setSql(
                    QStringLiteral("UPDATE NUMERAZIONERATE SET CHIAVE=CHIAVE WHERE CHIAVE=1"));
                q.execute();
                if (q.rowsAffected() > 0)
                    return;
            } catch (const db::Error& e) {
                // The holder before committed its change of the row: it is free now.
                if (e.isLockConflict() && attesa.elapsed() < kAttesaSecondi * 1000)
                    continue;
                // On the first pass the error may mean that the table is missing. If Aggiungi
                // finds it present, the cause lies elsewhere and the original error is rethrown;
                // the same holds on a later pass, which stops the loop from creating again and
                // again.
                if (aggiunte > 0 || !Aggiungi(d, true))
                    throw;
                continue;
            }
            // The UPDATE ran but touched nothing: the table is there without its row. The first
            // pass adds the row; a later one gives up.
            if (aggiunte > 0)
                throw db::Error(QStringLiteral("Numerazione delle rate non disponibile"));
            Aggiungi(d, false);
        }
    }
    ~BloccoNumerazioneRate()
    {
        // A destructor that lets an exception out ends the program, so a failed rollback is
        // swallowed here.
        try {
            if (tr.active())
                tr.rollback();
        } catch (const db::Error&) {
        }
    }
    // Open to the users of the lock: RegolarizzaNumeri runs its statements in it and commits it,
    // while NuovaRata leaves it to be rolled back.
    db::Transaction tr;

private:
    // Makes the table (when `tabella` and it is missing) and its one row; another operator
    // doing the same at once is no failure. False when nothing was missing.
    static bool Aggiungi(db::Database& d, bool tabella)
    {
        if (tabella) {
            const TEsitoCompletamento esito = CompletaArchivio(
                d, QStringLiteral("CREATE TABLE NUMERAZIONERATE (CHIAVE SMALLINT NOT NULL "
                                  "PRIMARY KEY)"));
            // The first failure reported by the completion becomes the error of the caller.
            if (!esito.completo())
                throw db::Error(esito.falliti.first().errore);
            // The table was already there, so the failed UPDATE had another cause; false makes the
            // constructor rethrow it.
            if (!esito.mancava())
                return false;
        }
        try {
            // The row is committed in a transaction of its own, so it outlives the rollback of
            // `tr` and other operators can see it.
            db::Transaction t(d, db::TransactionOptions::main());
            t.start();
            db::Query q(d, t);
            q.setSql(QStringLiteral("INSERT INTO NUMERAZIONERATE (CHIAVE) VALUES (1)"));
            q.execute();
            t.commit();
        } catch (const db::Error& e) {
            // A duplicate key or a conflict means that someone else is adding the same row; the
            // constructor's next pass will find out whether it is there.
            if (!e.isDuplicateKey() && !e.isLockConflict())
                throw;
        }
        return true;
    }
};

} // namespace

// With cycle 1 settled and cycles 2 and 3 open the answer is 2; with cycles 1 to 3 settled it is
// 4. If the instalments carry no cycle, both optionals are empty and the answer is 0 + 1 = 1.
int CicloPerNuovaRata(const TStatoRate& s)
{
    if (s.TotRate == 0)
        return 1;
    if (s.MinAperte)
        return *s.MinAperte;
    return s.MaxCiclo.value_or(0) + 1;
}

QString ConsensoPerNuovaRata(const TStatoRate& s)
{
    // A consent of blanks counts as none. The trimmed text serves the test alone: a consent that
    // is kept goes on exactly as stored.
    return s.Consenso.trimmed().isEmpty() ? kAcconsento : s.Consenso;
}

// Negative when the other instalments have collected more than the services cost: 50000 - 60000
// gives -10000.
qint64 ResiduoDaPianificare(const TTotaliCiclo& t)
{
    return t.Eseguito - t.Pagato;
}

// Takes cents and returns whole euros: services of 100050 and 30000 already collected leave 70050,
// which is proposed as 700.
qint64 PianoProposto(const TTotaliCiclo& t)
{
    // Integer division truncates toward zero, as the whole part of the amount.
    return ResiduoDaPianificare(t) / 100;
}

// `piano` is in cents, unlike the result of PianoProposto. With 100050 done and 30000 paid, 70050
// settles the cycle and 70000 does not; paying too much does not settle it either.
bool SaldaCiclo(const TTotaliCiclo& t, qint64 piano)
{
    return piano + t.Pagato == t.Eseguito;
}

TDatiRate::TDatiRate(TTabXForm& contesto, TDataModuleVelmo* dataModule)
    : ctx_(contesto), dm_(dataModule)
{
    motore_ = std::make_unique<TMotoreRecord>(
        ctx_, kTabella, QStringLiteral("ID"), [dm = dm_](const QString& id, bool blocca) {
            // With no data module nobody can take a row lock, so a request to lock (`blocca` true)
            // is answered false and a call with `blocca` false is answered true.
            return dm ? dm->CheckLockRate(id, blocca) : !blocca;
        });
}

TDatiRate::~TDatiRate() = default;

// Builds the statement from scratch on each call, so the same query can be turned to another
// patient.
void TDatiRate::PreparaQueryRate(TDataSetQuery& q, const QString& paziente) const
{
    q.SQL = QStringList{QStringLiteral("SELECT"), QStringLiteral("  *"), QStringLiteral("FROM"),
                        QStringLiteral("  G_RATE"), QStringLiteral("WHERE")};
    // In SQL a comparison with NULL is not true, so the empty patient needs IS NULL. That text no
    // longer names :PAZIENTE, and the parameter is removed with it.
    if (paziente.isEmpty()) {
        q.SQL << QStringLiteral("  CODICECLIENTE IS NULL");
        q.TogliParametro(QStringLiteral("PAZIENTE"));
    } else {
        q.SQL << QStringLiteral("  CODICECLIENTE=:PAZIENTE");
        q.ImpostaParametro(QStringLiteral("PAZIENTE"), paziente);
    }
}

// RDB$DATABASE holds a single row, so the statement yields one row even for a patient without
// instalments: the count is then 0 and the other columns are null.
TStatoRate TDatiRate::StatoRate(const QString& paziente)
{
    TStatoRate s;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    // A cycle is settled when one of its instalments is a "SALDO"; an instalment with no
    // cycle settles none (and cannot hide the open ones).
    q.setSql(QStringList{
        QStringLiteral("SELECT"),
        QStringLiteral("  (SELECT COUNT(*) FROM G_RATE A1 WHERE A1.CODICECLIENTE=:PAZIENTE)"),
        QStringLiteral("    AS TOT_RATE,"),
        QStringLiteral("  (SELECT MIN(A2.CICLODICURA) FROM G_RATE A2"),
        QStringLiteral("    WHERE A2.CODICECLIENTE=:PAZIENTE AND NOT EXISTS"),
        QStringLiteral("    (SELECT 1 FROM G_RATE A3 WHERE A3.CODICECLIENTE=:PAZIENTE"),
        QStringLiteral("      AND A3.MOTIVORATA='SALDO' AND A3.CICLODICURA=A2.CICLODICURA))"),
        QStringLiteral("    AS MIN_APERTE,"),
        QStringLiteral("  (SELECT MAX(A4.CICLODICURA) FROM G_RATE A4"),
        QStringLiteral("    WHERE A4.CODICECLIENTE=:PAZIENTE) AS MAX_CICLO,"),
        QStringLiteral("  (SELECT FIRST 1 A5.CONSENSOTESSERA FROM G_RATE A5"),
        QStringLiteral("    WHERE A5.CODICECLIENTE=:PAZIENTE ORDER BY A5.ID DESC)"),
        QStringLiteral("    AS CONSENSOTESSERA"), QStringLiteral("FROM"),
        QStringLiteral("  RDB$DATABASE")});
    q.setValue(QStringLiteral("PAZIENTE"), paziente);
    q.open();
    s.TotRate = q.field(QStringLiteral("TOT_RATE")).asInt();
    // Null when there are no instalments or no open cycle. It stays an empty optional, so that
    // CicloPerNuovaRata can tell "none" from a cycle numbered 0.
    if (const db::Field f = q.field(QStringLiteral("MIN_APERTE")); !f.isNull())
        s.MinAperte = f.asInt();
    if (const db::Field f = q.field(QStringLiteral("MAX_CICLO")); !f.isNull())
        s.MaxCiclo = f.asInt();
    s.Consenso = q.field(QStringLiteral("CONSENSOTESSERA")).asString();
    return s;
}

// The order matters: the state and the highest number must be read after the row is taken. If the
// highest is 3, the first operator stores 4, and the second, who waited, reads 4 and stores 5. A
// wait that fails leaves as db::Error, not as a TEsitoRecord.
TEsitoRecord TDatiRate::NuovaRata(const QString& paziente, const QString& intestatario,
                                  QString& id)
{
    // Held until the skeleton is committed: the next operator reads the number after it.
    BloccoNumerazioneRate blocco(ctx_.IBDatabase1);
    const TStatoRate stato = StatoRate(paziente);
    int numero = 0;
    {
        Lettura l(ctx_.IBDatabase1);
        db::Query q(ctx_.IBDatabase1, l.tr);
        // MAX skips rows without a number and is null for a patient with none, hence the 0 that
        // makes the first number 1. Gaps are not filled: 1, 2, 5 is followed by 6.
        q.setSql(QStringList{
            QStringLiteral("SELECT"), QStringLiteral("  COALESCE(MAX(NUMERORATA),0)+1"),
            QStringLiteral("FROM"), QStringLiteral("  G_RATE"), QStringLiteral("WHERE"),
            QStringLiteral("  CODICECLIENTE=:PAZIENTE")});
        q.setValue(QStringLiteral("PAZIENTE"), paziente);
        q.open();
        numero = q.field(0).asInt();
    }
    id = ctx_.ValoreGeneratore(QStringLiteral("ID_G_RATE_COUNTER"));
    // The result is computed before `blocco` is destroyed, so the engine has finished with the
    // skeleton when the numbering row is let go.
    return motore_->Nuovo(id, {{QStringLiteral("CODICECLIENTE"), paziente},
                               {QStringLiteral("DATARATA"), QDate::currentDate()},
                               {QStringLiteral("NUMERORATA"), numero},
                               {QStringLiteral("CICLODICURA"), CicloPerNuovaRata(stato)},
                               {QStringLiteral("INTESTATARIO"), intestatario},
                               {QStringLiteral("CONSENSOTESSERA"), ConsensoPerNuovaRata(stato)}});
}

// The instalment in hand is left out of the paid sum because SaldaCiclo adds its planned amount
// separately; counted here too, it would weigh twice.
TTotaliCiclo TDatiRate::TotaliCiclo(const QString& paziente, int ciclo, const QString& idRata)
{
    TTotaliCiclo t;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(
        QStringList{QStringLiteral("SELECT"),
                    QStringLiteral("  (SELECT COALESCE(SUM(E.QUANTITA*E.PREZZOPRESTAZIONE),0)"),
                    QStringLiteral("    FROM G_ESEGUITO E WHERE E.CODICEPAZIENTE=:PAZIENTE"),
                    QStringLiteral("    AND E.CICLODICURA=:CICLO) AS TOT_ESEGUITO,"),
                    QStringLiteral("  (SELECT SUM(COALESCE(R.PAGATO,0)) FROM G_RATE R"),
                    QStringLiteral("    WHERE R.CODICECLIENTE=:PAZIENTE AND R.CICLODICURA=:CICLO"),
                    QStringLiteral("    AND R.ID<>:ID) AS TOT_PAGATO"), QStringLiteral("FROM"),
                    QStringLiteral("  RDB$DATABASE")});
    q.setValue(QStringLiteral("PAZIENTE"), paziente);
    q.setInt(QStringLiteral("CICLO"), ciclo);
    // An empty key converts to 0, and the paid sum then leaves out the row with ID 0, if there is
    // one.
    q.setInt(QStringLiteral("ID"), idRata.trimmed().toLongLong());
    q.open();
    t.Eseguito = CentesimiDi(q.field(QStringLiteral("TOT_ESEGUITO")));
    t.Pagato = CentesimiDi(q.field(QStringLiteral("TOT_PAGATO")));
    return t;
}

QString TDatiRate::RagioneSociale(const QString& codice)
{
    if (codice.isEmpty())
        return {};
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT"), QStringLiteral("  RAGSOC"),
                         QStringLiteral("FROM"), QStringLiteral("  CLIENTI"),
                         QStringLiteral("WHERE"), QStringLiteral("  CODICE=:CODICE")});
    q.setValue(QStringLiteral("CODICE"), codice);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

// COUNT(DISTINCT) skips nulls: instalments held by A, A and nobody give 1, so a missing holder
// does not count as a different one.
int TDatiRate::IntestatariDiversi(const QString& paziente)
{
    if (paziente.isEmpty())
        return 0;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT"),
                         QStringLiteral("  COUNT(DISTINCT INTESTATARIO) AS TOT"),
                         QStringLiteral("FROM"), QStringLiteral("  G_RATE"),
                         QStringLiteral("WHERE"), QStringLiteral("  CODICECLIENTE=:PAZIENTE")});
    q.setValue(QStringLiteral("PAZIENTE"), paziente);
    q.open();
    return q.field(0).asInt();
}

// Asks the connection at each call and keeps no copy, so the answer follows an archive that
// connects or drops while the page is open.
bool TDatiRate::ContabilitaCollegata() const
{
    return ctx_.IBDatabase5.connected();
}

QString TDatiRate::DescrizionePagamento(int codice)
{
    if (!ContabilitaCollegata())
        return {};
    Lettura l(ctx_.IBDatabase5);
    db::Query q(ctx_.IBDatabase5, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT"), QStringLiteral("  DESCRIZIONE"),
                         QStringLiteral("FROM"), QStringLiteral("  PAGAMENT"),
                         QStringLiteral("WHERE"), QStringLiteral("  CODICE=:CODICE")});
    q.setInt(QStringLiteral("CODICE"), codice);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

// Queries IBDatabase5 without testing the connection: the caller asks ContabilitaCollegata()
// first, as the entry frame does. The same goes for ParcellaEsistente.
bool TDatiRate::PagamentoCodificato(int codice)
{
    Lettura l(ctx_.IBDatabase5);
    db::Query q(ctx_.IBDatabase5, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"),
                         QStringLiteral("FROM"), QStringLiteral("  PAGAMENT"),
                         QStringLiteral("WHERE"), QStringLiteral("  CODICE=:CODICE")});
    q.setInt(QStringLiteral("CODICE"), codice);
    q.open();
    return q.field(0).asInt() > 0;
}

bool TDatiRate::ParcellaEsistente(qint64 id)
{
    Lettura l(ctx_.IBDatabase5);
    db::Query q(ctx_.IBDatabase5, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"),
                         QStringLiteral("FROM"), QStringLiteral("  FATTURE"),
                         QStringLiteral("WHERE"), QStringLiteral("  ID=:ID")});
    q.setInt(QStringLiteral("ID"), id);
    q.open();
    return q.field(0).asInt() > 0;
}

QStringList TDatiRate::TitoliFrasi()
{
    QStringList titoli;
    if (!ContabilitaCollegata())
        return titoli;
    // Read when the card opens: an accounting archive without its phrases leaves the list
    // with "FT LIBERA" alone rather than keep the card shut.
    try {
        Lettura l(ctx_.IBDatabase5);
        db::Query q(ctx_.IBDatabase5, l.tr);
        q.setSql(QStringList{QStringLiteral("SELECT"), QStringLiteral("  TITOLO"),
                             QStringLiteral("FROM"), QStringLiteral("  FRASI"),
                             QStringLiteral("ORDER BY"), QStringLiteral("  TITOLO")});
        for (q.open(); !q.eof(); q.next())
            titoli << q.field(0).asString();
    } catch (const db::Error&) {
        // An error can come halfway through the rows; clearing keeps the answer to the whole list
        // or nothing.
        titoli.clear();
    }
    return titoli;
}

bool TDatiRate::MotiviEstesi()
{
    // The comparison is exact and case-sensitive: another spelling, or no setting, gives the basic
    // reasons.
    return Impostazione(QStringLiteral("SetMotivoRate")) == QStringLiteral("ESTESO");
}

QString TDatiRate::Impostazione(const QString& nome)
{
    return ctx_.ValoreTabX(nome);
}

int TDatiRate::NumeroUtente() const
{
    return ctx_.GetNumUser();
}

// Latest by document date; between two notes of the same date the higher NDOCUMENTO wins. A row
// with a null ID gives 0, just like no row.
qint64 TDatiRate::UltimaParcella(const QString& intestatario, const QString& linea,
                                 const QString& tipo)
{
    Lettura l(ctx_.IBDatabase5);
    db::Query q(ctx_.IBDatabase5, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT FIRST 1"), QStringLiteral("  ID"),
                         QStringLiteral("FROM"), QStringLiteral("  FATTURE"),
                         QStringLiteral("WHERE"), QStringLiteral("  CODICECLIENTE=:INTESTATARIO"),
                         QStringLiteral("  AND"), QStringLiteral("  LINEA=:LINEA"),
                         QStringLiteral("  AND"), QStringLiteral("  TIPODOCUMENTO=:TIPO"),
                         QStringLiteral("ORDER BY"),
                         QStringLiteral("  DATADOCUMENTO DESC, NDOCUMENTO DESC")});
    q.setValue(QStringLiteral("INTESTATARIO"), intestatario);
    q.setValue(QStringLiteral("LINEA"), linea);
    q.setValue(QStringLiteral("TIPO"), tipo);
    q.open();
    return q.eof() || q.field(0).isNull() ? 0 : q.field(0).asInt64();
}

// The consent copy is handed to the engine as a follow-up step rather than run here, and an empty
// step is passed when there is nothing to copy. The flag is reset first, so it speaks of the
// latest save alone.
TEsitoRecord TDatiRate::Memorizza(const QVariantMap& valori, const QString& paziente,
                                  const QString& consensoDaCopiare)
{
    erroreConsenso_ = false;
    TMotoreRecord::Seguito seguito;
    if (!consensoDaCopiare.isEmpty()) {
        // The key is copied now, so the step does not depend on what the engine's current key is
        // when it runs. The row itself is excluded from the copy because it gets its consent
        // through `valori`.
        const QString id = motore_->ChiaveCorrente;
        seguito = [this, id, paziente, consensoDaCopiare](db::Database& d, db::Transaction& t) {
            try {
                db::Query q(d, t);
                q.setSql(QStringList{
                    QStringLiteral("UPDATE G_RATE SET"),
                    QStringLiteral("  CONSENSOTESSERA=:CONSENSO"), QStringLiteral("WHERE"),
                    QStringLiteral("  CODICECLIENTE=:PAZIENTE"), QStringLiteral("  AND"),
                    QStringLiteral("  CODICEINTERNOPARCELLA IS NULL"), QStringLiteral("  AND"),
                    QStringLiteral("  ID<>:ID")});
                q.setValue(QStringLiteral("CONSENSO"), consensoDaCopiare);
                q.setValue(QStringLiteral("PAZIENTE"), paziente);
                q.setInt(QStringLiteral("ID"), id.toLongLong());
                q.execute();
            } catch (const db::Error&) {
                // The flag is set before the error goes on to the engine, since the entry frame
                // picks its message by it.
                erroreConsenso_ = true;
                throw;
            }
        };
    }
    return motore_->Memorizza(valori, seguito);
}

TRataNumerata TDatiRate::RataNumerata(const QString& id)
{
    TRataNumerata r;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT"),
                         QStringLiteral("  CODICECLIENTE, NUMERORATA, DATARATA"),
                         QStringLiteral("FROM"), QStringLiteral("  G_RATE"),
                         QStringLiteral("WHERE"), QStringLiteral("  ID=:ID")});
    q.setInt(QStringLiteral("ID"), id.trimmed().toLongLong());
    q.open();
    if (q.eof())
        return r;
    r.Trovata = true;
    r.Paziente = q.field(0).asString();
    // A row without a number gives empty text, which keeps it apart from a number 0.
    r.Numero = q.field(1).isNull() ? QString() : QString::number(q.field(1).asInt());
    r.Data = q.field(2).isNull() ? QDate() : q.field(2).asDate();
    return r;
}

// An invalid date stands for a row without one, which is what RataNumerata returns for a null
// DATARATA. The statement then has no :DATA, so the parameter must not be set.
int TDatiRate::ContaNumeroNellaData(const QString& paziente, const QDate& data, int numero)
{
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    QStringList sql{QStringLiteral("SELECT"),
                    QStringLiteral("  COUNT(*) AS TOT"),
                    QStringLiteral("FROM"),
                    QStringLiteral("  G_RATE"),
                    QStringLiteral("WHERE"),
                    QStringLiteral("  CODICECLIENTE=:PAZIENTE"),
                    QStringLiteral("  AND"),
                    data.isValid() ? QStringLiteral("  DATARATA=:DATA")
                                   : QStringLiteral("  DATARATA IS NULL"),
                    QStringLiteral("  AND"),
                    QStringLiteral("  NUMERORATA=:NUMERO")};
    q.setSql(sql);
    q.setValue(QStringLiteral("PAZIENTE"), paziente);
    if (data.isValid())
        q.setDate(QStringLiteral("DATA"), data);
    q.setInt(QStringLiteral("NUMERO"), numero);
    q.open();
    return q.field(0).asInt();
}

// Changes one row by key in a waiting transaction; a failed statement is rolled back before its
// error goes on to the caller.
TEsitoRecord TDatiRate::AssegnaNumero(const QString& id, int numero)
{
    db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::waitAtMost(kAttesaSecondi));
    t.start();
    db::Query q(ctx_.IBDatabase1, t);
    q.setSql(QStringList{QStringLiteral("UPDATE G_RATE SET"),
                         QStringLiteral("  NUMERORATA=:NUMERORATA"), QStringLiteral("WHERE"),
                         QStringLiteral("  ID=:ID")});
    q.setInt(QStringLiteral("NUMERORATA"), numero);
    q.setInt(QStringLiteral("ID"), id.trimmed().toLongLong());
    try {
        q.execute();
    } catch (const db::Error&) {
        t.rollback();
        throw;
    }
    if (q.rowsAffected() != 1) {
        t.rollback();
        return TEsitoRecord::Cancellato;
    }
    t.commit();
    return TEsitoRecord::Fatto;
}

bool TDatiRate::RegolarizzaNumeri(const QString& paziente, QString& errore)
{
    // The lock is taken inside the try, so a wait that runs out is also reported through `errore`.
    // On an error `blocco` is destroyed before the handler runs, which rolls back the numbers
    // given so far.
    try {
        // The numbering row keeps new instalments out until the sequence is committed.
        BloccoNumerazioneRate blocco(ctx_.IBDatabase1);
        QList<qint64> righe;
        {
            // The keys are gathered first and the query closed, so the updates do not change the
            // column a running read is ordered by.
            db::Query q(ctx_.IBDatabase1, blocco.tr);
            q.setSql(QStringList{
                QStringLiteral("SELECT"), QStringLiteral("  ID"), QStringLiteral("FROM"),
                QStringLiteral("  G_RATE"), QStringLiteral("WHERE"),
                QStringLiteral("  CODICECLIENTE=:PAZIENTE"), QStringLiteral("ORDER BY"),
                QStringLiteral("  DATARATA, NUMERORATA, ID")});
            q.setValue(QStringLiteral("PAZIENTE"), paziente);
            for (q.open(); !q.eof(); q.next())
                righe << q.field(0).asInt64();
        }
        db::Query u(ctx_.IBDatabase1, blocco.tr);
        u.setSql(QStringLiteral("UPDATE G_RATE SET NUMERORATA=:NUMERORATA WHERE ID=:ID"));
        int numero = 0;
        for (const qint64 id : righe) {
            // The counter moves on only after a row was touched. For keys 7, 9 and 12 with 9 just
            // deleted, 7 takes 1, the update of 9 touches nothing, and 12 takes 2.
            u.setInt(QStringLiteral("NUMERORATA"), numero + 1);
            u.setInt(QStringLiteral("ID"), id);
            u.execute();
            // A row deleted meanwhile takes no number.
            if (u.rowsAffected() > 0)
                ++numero;
        }
        // Commits the numbers and the touched numbering row together; an operator waiting on that
        // row may get a conflict, which the constructor above answers with another try.
        blocco.tr.commit();
        return true;
    } catch (const db::Error& e) {
        errore = core::TestoErroreArchivio(e);
        return false;
    }
}

} // namespace services
