/*
 * Builds and runs the SQL behind the services panel: it prepares the grid's statement for a
 * dataset opened elsewhere, answers small lookups, and hands new or changed rows to motore_. The
 * lookups run in a local Lettura that ends with the method or block, so no read transaction is
 * held between calls. A new service flows from StatoUltimoCiclo through CicloPerNuovaPrestazione
 * into the skeleton row. A mother row carries its own ID in IDMADRE and NRSEDUTA 1, while its
 * visits carry the mother's ID and higher numbers; the visit count, the duplicate check and the
 * update of the visits rest on that layout. Memorizza works on the row motore_ holds as
 * ChiaveCorrente, so a row must be open there first.
 */
#include "services/scheda/dati_eseguito.h"

#include "services/lettura.h"

#include "core/datamodules/data_module_velmo.h"
#include "core/datasets/data_set.h"
#include "core/text/importi.h"
#include "core/text/stringhe.h"
#include "platform/db/db.h"

#include <QRegularExpression>
#include <QThread>

using namespace core;

namespace services {

namespace {

// Names the table for motore_ alone: the statements below spell G_ESEGUITO out, so a change here
// does not reach them.
const QString kTabella = QStringLiteral("G_ESEGUITO");

} // namespace

// Decides from the figures alone, without reading the archive. With cycle 3, nothing performed
// today, nothing to do, 15000 cents of services and 15000 collected, the answer is 4; with 14000
// collected, or one service performed today, it stays 3.
int CicloPerNuovaPrestazione(const TStatoCiclo& s)
{
    // StatoUltimoCiclo reports a missing cycle as 0; a negative number is treated the same way, so
    // numbering starts from 1.
    if (s.Ciclo <= 0)
        return 1;
    // Eseguito != 0 keeps a cycle of free services open, since 0 <= 0 would otherwise pass as
    // paid. Eseguito sums undated services too, but DaEseguire == 0 means there are none left when
    // the amounts are compared.
    const bool saldato =
        s.EseguitiOggi == 0 && s.DaEseguire == 0 && s.Eseguito != 0 && s.Eseguito <= s.Pagato;
    return saldato ? s.Ciclo + 1 : s.Ciclo;
}

QString CompletaCodiceDottore(const QString& codice)
{
    return core::CompletaCodiceProfessionista(codice);
}

TDatiEseguito::TDatiEseguito(TTabXForm& contesto, TDataModuleVelmo* dataModule)
    : ctx_(contesto), dm_(dataModule)
{
    // The engine gets its row lock through this callback, which copies the data module pointer
    // rather than capturing the object. The module must therefore outlive motore_.
    motore_ = std::make_unique<TMotoreRecord>(
        ctx_, kTabella, QStringLiteral("ID"), [dm = dm_](const QString& id, bool blocca) {
            // Without a data module the answer is false when blocca is true and true when it is
            // false: a lock cannot be obtained, but a release does not fail.
            return dm ? dm->CheckLockEseguito(id, blocca) : !blocca;
        });
}

TDatiEseguito::~TDatiEseguito() = default;

// Rewrites the whole statement at each call and removes the parameters it does not use, so a
// dataset that served another patient or tooth keeps nothing of the old filter. It does not open
// the dataset.
void TDatiEseguito::PreparaQueryPrestazioni(TDataSetQuery& q, const QString& paziente,
                                            const QString& dente, bool soloCure) const
{
    // The LEFT JOIN keeps services whose code is not in PRESTSTD; they come with a null PUNTEGGIO.
    // An inner join would drop them from the grid.
    q.SQL =
        QStringList{QStringLiteral("SELECT"),
                    QStringLiteral("  G_ESEGUITO.*,"),
                    QStringLiteral("  PRESTSTD.PUNTEGGIO"),
                    QStringLiteral("FROM"),
                    QStringLiteral("  G_ESEGUITO"),
                    QStringLiteral("  LEFT JOIN PRESTSTD ON"),
                    QStringLiteral("  G_ESEGUITO.CODICEPRESTAZIONE=PRESTSTD.CODICEPRESTAZIONE"),
                    QStringLiteral("WHERE")};
    // With no patient the statement stays valid and keeps its columns, but tests for a null code
    // instead of comparing with an empty one.
    if (paziente.isEmpty()) {
        q.SQL << QStringLiteral("  G_ESEGUITO.CODICEPAZIENTE IS NULL");
        q.TogliParametro(QStringLiteral("PAZIENTE"));
    } else {
        q.SQL << QStringLiteral("  G_ESEGUITO.CODICEPAZIENTE=:PAZIENTE");
        q.ImpostaParametro(QStringLiteral("PAZIENTE"), paziente);
    }
    // An empty tooth means no filter on it, not a search for services without a tooth.
    if (!dente.isEmpty()) {
        q.SQL << QStringLiteral("  AND") << QStringLiteral("  G_ESEGUITO.DENTE=:DENTE");
        q.ImpostaParametro(QStringLiteral("DENTE"), dente);
    } else {
        q.TogliParametro(QStringLiteral("DENTE"));
    }
    // The parentheses matter: AND binds tighter than OR, so without them the flagged rows of other
    // patients would be listed too.
    if (soloCure)
        q.SQL << QStringLiteral("  AND") << QStringLiteral("  (")
              << QStringLiteral("     G_ESEGUITO.DATAPRESTAZIONE IS NULL")
              << QStringLiteral("     OR") << QStringLiteral("     G_ESEGUITO.SEGNALAZ=1")
              << QStringLiteral("  )");
}

// Asks for one undated row and looks whether the cursor has it, so the answer does not need a
// count of the patient's services. An empty code answers false without touching the archive.
bool TDatiEseguito::VerificaCureDaFare(const QString& paziente)
{
    if (paziente.isEmpty())
        return false;
    Lettura l(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT FIRST 1"), QStringLiteral("  1"),
                         QStringLiteral("FROM"), QStringLiteral("  G_ESEGUITO"),
                         QStringLiteral("WHERE"), QStringLiteral("  CODICEPAZIENTE=:PAZIENTE"),
                         QStringLiteral("  AND"), QStringLiteral("  DATAPRESTAZIONE IS NULL")});
    q.setValue(QStringLiteral("PAZIENTE"), paziente);
    q.open();
    return !q.eof();
}

// Works in two steps: the highest cycle number first, then the counts and sums of that cycle, with
// its number bound into the second statement.
TStatoCiclo TDatiEseguito::StatoUltimoCiclo(const QString& paziente)
{
    TStatoCiclo s;
    // One snapshot for both statements: the sums agree with the cycle they were read for.
    Lettura l(ctx_.IBDatabase1, db::TransactionOptions::readOnlySnapshot());
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT"),
                         QStringLiteral("  MAX(CICLODICURA) AS CICLODICURA"),
                         QStringLiteral("FROM"), QStringLiteral("  G_ESEGUITO"),
                         QStringLiteral("WHERE"), QStringLiteral("  CODICEPAZIENTE=:PAZIENTE")});
    q.setValue(QStringLiteral("PAZIENTE"), paziente);
    q.open();
    // MAX without GROUP BY gives one row even when nothing matches, so a patient without cycles
    // shows up as a null field rather than as an empty result.
    s.Ciclo = q.eof() || q.field(0).isNull() ? 0 : q.field(0).asInt();
    q.close();
    // The remaining figures stay at 0, which is enough for CicloPerNuovaPrestazione to answer 1.
    if (s.Ciclo <= 0)
        return s;
    // RDB$DATABASE holds a single row, so the four subselects come back together as one record.
    // "Today" is CURRENT_DATE, the database server's date and not the workstation's. Two services
    // at 50.00 by 2 and 30.00 by 1 make TOT_ESEGUITO 130.00, that is 13000 cents.
    q.setSql(QStringList{
        QStringLiteral("SELECT"),
        QStringLiteral("  (SELECT COUNT(*) FROM G_ESEGUITO A1 WHERE A1.CODICEPAZIENTE=:PAZIENTE"),
        QStringLiteral("    AND A1.CICLODICURA=:CICLO AND A1.DATAPRESTAZIONE=CURRENT_DATE)"),
        QStringLiteral("    AS ESEGUITO_OGGI,"),
        QStringLiteral("  (SELECT COUNT(*) FROM G_ESEGUITO A2 WHERE A2.CODICEPAZIENTE=:PAZIENTE"),
        QStringLiteral("    AND A2.CICLODICURA=:CICLO AND A2.DATAPRESTAZIONE IS NULL)"),
        QStringLiteral("    AS NON_ESEGUITE,"),
        QStringLiteral("  (SELECT SUM(A3.PREZZOPRESTAZIONE*A3.QUANTITA) FROM G_ESEGUITO A3"),
        QStringLiteral("    WHERE A3.CODICEPAZIENTE=:PAZIENTE AND A3.CICLODICURA=:CICLO)"),
        QStringLiteral("    AS TOT_ESEGUITO,"),
        QStringLiteral("  (SELECT SUM(A4.PAGATO) FROM G_RATE A4"),
        QStringLiteral("    WHERE A4.CODICECLIENTE=:PAZIENTE AND A4.CICLODICURA=:CICLO)"),
        QStringLiteral("    AS TOT_PAGATO"), QStringLiteral("FROM"),
        QStringLiteral("  RDB$DATABASE")});
    q.setValue(QStringLiteral("PAZIENTE"), paziente);
    q.setInt(QStringLiteral("CICLO"), s.Ciclo);
    q.open();
    s.EseguitiOggi = q.field(QStringLiteral("ESEGUITO_OGGI")).asInt();
    s.DaEseguire = q.field(QStringLiteral("NON_ESEGUITE")).asInt();
    s.Eseguito = CentesimiDi(q.field(QStringLiteral("TOT_ESEGUITO")));
    s.Pagato = CentesimiDi(q.field(QStringLiteral("TOT_PAGATO")));
    return s;
}

// Gathers the cycle, the default doctor, a key from the generator and the user number, then lets
// motore_ write the row. The key is stored in id before the write, so id is filled even when the
// outcome is an error.
TEsitoRecord TDatiEseguito::NuovaPrestazione(const QString& paziente, QString& id)
{
    const int ciclo = CicloPerNuovaPrestazione(StatoUltimoCiclo(paziente));
    const QString dottore = ctx_.ValoreTabX(QStringLiteral("DottoreDefaultBasic"));
    id = ctx_.ValoreGeneratore(QStringLiteral("ID_G_ESEGUITO_COUNTER"));
    const int utente = ctx_.GetNumUser();
    // IDMADRE is the row's own key and NRSEDUTA is 1: that makes it a mother row. ContaSedute
    // leaves it out by its ID and Memorizza by its visit number, so both values must stay as they
    // are. No date is given, so the service starts as still to perform.
    return motore_->Nuovo(id, {{QStringLiteral("CODICEPAZIENTE"), paziente},
                               {QStringLiteral("CICLODICURA"), ciclo},
                               {QStringLiteral("CODICEDOTTORE"), core::TestoONull(dottore)},
                               {QStringLiteral("IDMADRE"), id.toLongLong()},
                               {QStringLiteral("NRSEDUTA"), 1},
                               {QStringLiteral("OPERATORECREAZIONE"), utente},
                               {QStringLiteral("OPERATOREULTIMAMODIFICA"), utente},
                               {QStringLiteral("VALUTA"), 1},
                               {QStringLiteral("SEGNALAZ"), 0}});
}

// Copies the descriptive columns of the mother row, then loops over numbering and writing until
// the row goes in or a failure is final.
TEsitoRecord TDatiEseguito::NuovaSeduta(const QString& idMadre, QString& id)
{
    // Read again rather than taken from the grid, so the copy starts from the mother's current
    // values. An empty map means the row no longer exists.
    const QVariantMap madre = motore_->Rileggi(idMadre);
    if (madre.isEmpty())
        return TEsitoRecord::Cancellato;
    const int utente = ctx_.GetNumUser();
    // The date is deliberately absent from the copied columns: a visit of a service already
    // performed still has to be performed itself.
    QVariantMap valori;
    for (const char* c :
         {"CODICEPAZIENTE", "CODICEPRESTAZIONE", "DENTE", "QUANTITA", "NOMEPRESTAZIONE",
          "CICLODICURA", "LIVELLOTARIFFA", "CODICEDOTTORE", "VALUTA", "SEGNALAZ"})
        valori.insert(QLatin1String(c), madre.value(QLatin1String(c)));
    // Price 0 keeps the totals right, since they sum price times quantity over the rows of a
    // service: a mother at 100.00 with two visits still adds up to 100.00, not 300.00.
    valori.insert(QStringLiteral("PREZZOPRESTAZIONE"), 0);
    valori.insert(QStringLiteral("IDMADRE"), idMadre.toLongLong());
    valori.insert(QStringLiteral("OPERATORECREAZIONE"), utente);
    valori.insert(QStringLiteral("OPERATOREULTIMAMODIFICA"), utente);
    // The number after the last one committed; when another operator has just written (or
    // is writing) that number, the archive refuses it and the next one is tried.
    for (int tentativo = 0;; ++tentativo) {
        int ultima = 0;
        {
            // The inner block ends this read before the write below, and each attempt opens a new
            // one, so a number committed in the meantime is seen on the next turn.
            Lettura l(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
            db::Query q(ctx_.IBDatabase1, l.tr);
            q.setSql(QStringList{QStringLiteral("SELECT"),
                                 QStringLiteral("  COALESCE(MAX(NRSEDUTA),0)"),
                                 QStringLiteral("FROM"), QStringLiteral("  G_ESEGUITO"),
                                 QStringLiteral("WHERE"), QStringLiteral("  IDMADRE=:MADRE")});
            q.setInt(QStringLiteral("MADRE"), idMadre.toLongLong());
            q.open();
            ultima = q.field(0).asInt();
        }
        // With the mother at 1 and visits 2 and 3, MAX gives 3 and the new visit is 4. If another
        // operator's 4 gets there first, the next attempt reads 4 and tries 5.
        valori.insert(QStringLiteral("NRSEDUTA"), ultima + 1);
        // Each attempt draws a new key, so refused attempts leave gaps in the generator's values
        // and id holds the key of the last one.
        id = ctx_.ValoreGeneratore(QStringLiteral("ID_G_ESEGUITO_COUNTER"));
        const TEsitoRecord e = motore_->Nuovo(id, valori);
        // Just one outcome leads to another attempt: an error that motore_ reports as an occupied
        // key. Attempts run from 0 to 100, so at most 101 writes are tried before the error is
        // handed back.
        if (e != TEsitoRecord::Errore || !motore_->ErroreChiaveOccupata() || tentativo >= 100)
            return e;
        // Gives the other operator's transaction time to end. It blocks the calling thread, for up
        // to 100 pauses of 50 ms, or 5 seconds, in the worst case.
        QThread::msleep(50);
    }
}

// Excludes the mother by key, because her IDMADRE is her own ID and she would otherwise be counted
// as a visit. The single ID binding serves both conditions.
int TDatiEseguito::ContaSedute(const QString& id)
{
    Lettura l(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT"), QStringLiteral("  COUNT(*)"),
                         QStringLiteral("FROM"), QStringLiteral("  G_ESEGUITO"),
                         QStringLiteral("WHERE"), QStringLiteral("  IDMADRE=:ID"),
                         QStringLiteral("  AND"), QStringLiteral("  ID<>:ID")});
    q.setInt(QStringLiteral("ID"), id.toLongLong());
    q.open();
    return q.field(0).asInt();
}

// Prices are looked up by doctor and code together, so the same code can cost differently from one
// doctor to another. Prezzo stays a QVariant, not converted to cents here.
std::optional<TDatiEseguito::TVoceListino> TDatiEseguito::VoceListino(const QString& dottore,
                                                                      const QString& codice)
{
    Lettura l(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT"), QStringLiteral("  DESCRIZIONE1,"),
                         QStringLiteral("  PREZZOUNITARIO"), QStringLiteral("FROM"),
                         QStringLiteral("  PRESTAZ"), QStringLiteral("WHERE"),
                         QStringLiteral("  CODICEPROFESSIONISTA=:DOTTORE"),
                         QStringLiteral("  AND"), QStringLiteral("  CODICEPRESTAZIONE=:CODICE")});
    q.setValue(QStringLiteral("DOTTORE"), dottore);
    q.setValue(QStringLiteral("CODICE"), codice);
    q.open();
    if (q.eof())
        return std::nullopt;
    return TVoceListino{q.field(0).asString(), q.field(1).asVariant()};
}

// Counts the matching rows outside the service itself; the filters are put together first because
// the date condition has two forms.
bool TDatiEseguito::Duplicato(const QString& paziente, const QDate& data, const QString& codice,
                              const QString& dente, const QString& idRiga, const QString& idMadre)
{
    Lettura l(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    db::Query q(ctx_.IBDatabase1, l.tr);
    QStringList sql{QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"),
                    QStringLiteral("FROM"),   QStringLiteral("  G_ESEGUITO"),
                    QStringLiteral("WHERE"),  QStringLiteral("  CODICEPAZIENTE=:PAZIENTE"),
                    QStringLiteral("  AND")};
    // In SQL "= NULL" is not true for any row, so an undated service needs IS NULL to find other
    // undated ones. That form has no :DATA, which is why the binding further down is conditional.
    sql << (data.isValid() ? QStringLiteral("  DATAPRESTAZIONE=:DATA")
                           : QStringLiteral("  DATAPRESTAZIONE IS NULL"));
    // The rows of the same service (its mother row and visits) may share date, code and
    // tooth; a row that names no mother counts as a service of its own.
    sql << QStringLiteral("  AND") << QStringLiteral("  CODICEPRESTAZIONE=:CODICE")
        << QStringLiteral("  AND") << QStringLiteral("  COALESCE(DENTE,'')=:DENTE")
        << QStringLiteral("  AND") << QStringLiteral("  ID<>:ID") << QStringLiteral("  AND")
        << QStringLiteral("  (IDMADRE IS NULL OR IDMADRE<>:MADRE)");
    // IDMADRE IS NULL has to be spelled out, because a null compared with <> gives unknown and the
    // row would slip through the check. COALESCE does the same job for a null tooth.
    q.setSql(sql);
    q.setValue(QStringLiteral("PAZIENTE"), paziente);
    if (data.isValid())
        q.setDate(QStringLiteral("DATA"), data);
    q.setValue(QStringLiteral("CODICE"), codice);
    q.setValue(QStringLiteral("DENTE"), dente);
    // Text that is not a number, such as the empty key of a row not yet written, converts to 0
    // here and in the mother's binding below.
    q.setInt(QStringLiteral("ID"), idRiga.toLongLong());
    q.setInt(QStringLiteral("MADRE"), idMadre.toLongLong());
    q.open();
    return q.field(0).asInt() > 0;
}

QString TDatiEseguito::NomeDottore(const QString& codice)
{
    if (codice.isEmpty())
        return {};
    Lettura l(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT"), QStringLiteral("  RAGSOC"),
                         QStringLiteral("FROM"), QStringLiteral("  PROFESS"),
                         QStringLiteral("WHERE"), QStringLiteral("  CODICE=:CODICE")});
    q.setValue(QStringLiteral("CODICE"), codice);
    q.open();
    if (q.eof())
        return {};
    QString nome = q.field(0).asString();
    // The pair goes first so that it becomes one blank: "A\r\nB" gives "A B", while replacing the
    // single characters first would leave two blanks.
    nome.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    nome.replace(QLatin1Char('\r'), QLatin1Char(' '));
    nome.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return nome;
}

// Turns the row into a map keyed by column name. A column added to CLIENTI arrives without a
// change here, and an empty map stands both for an empty code and for a code not found.
QVariantMap TDatiEseguito::Paziente(const QString& codice)
{
    QVariantMap riga;
    if (codice.isEmpty())
        return riga;
    Lettura l(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT"), QStringLiteral("  *"), QStringLiteral("FROM"),
                         QStringLiteral("  CLIENTI"), QStringLiteral("WHERE"),
                         QStringLiteral("  CODICE=:CODICE")});
    q.setValue(QStringLiteral("CODICE"), codice);
    q.open();
    if (!q.eof())
        for (int i = 0; i < q.fieldCount(); ++i)
            riga.insert(q.fieldName(i), q.field(i).asVariant());
    return riga;
}

// Adds the current user to a copy of the values and, for a mother row, prepares the update of her
// visits for motore_ to run with the save. Without madre, seguito stays empty and the row is
// written alone.
TEsitoRecord TDatiEseguito::Memorizza(const QVariantMap& scritti, bool madre)
{
    QVariantMap valori = scritti;
    valori.insert(QStringLiteral("OPERATOREULTIMAMODIFICA"), ctx_.GetNumUser());
    TMotoreRecord::Seguito seguito;
    if (madre) {
        // The key is copied into the lambda now, so the update does not depend on what
        // ChiaveCorrente holds when it runs.
        const QString id = motore_->ChiaveCorrente;
        seguito = [id, valori, this](db::Database& d, db::Transaction& t) {
            db::Query q(d, t);
            // NRSEDUTA>1 spares the mother, whose IDMADRE is also this ID. Date, quantity, price
            // and doctor are not carried over, so a visit keeps its own.
            q.setSql(QStringList{
                QStringLiteral("UPDATE G_ESEGUITO SET"),
                QStringLiteral("  CODICEPRESTAZIONE=:CODICE,"), QStringLiteral("  DENTE=:DENTE,"),
                QStringLiteral("  NOMEPRESTAZIONE=:NOME,"),
                QStringLiteral("  CICLODICURA=:CICLO,"), QStringLiteral("  SEGNALAZ=:SEGNALAZ,"),
                QStringLiteral("  OPERATOREULTIMAMODIFICA=:UTENTE"), QStringLiteral("WHERE"),
                QStringLiteral("  IDMADRE=:ID"), QStringLiteral("  AND"),
                QStringLiteral("  NRSEDUTA>1")});
            // value() returns an invalid QVariant for a missing column, and the update sets these
            // five columns regardless. A map passed for a mother row must hold them all, or the
            // visits lose what they had.
            q.setValue(QStringLiteral("CODICE"),
                       valori.value(QStringLiteral("CODICEPRESTAZIONE")));
            q.setValue(QStringLiteral("DENTE"), valori.value(QStringLiteral("DENTE")));
            q.setValue(QStringLiteral("NOME"), valori.value(QStringLiteral("NOMEPRESTAZIONE")));
            q.setValue(QStringLiteral("CICLO"), valori.value(QStringLiteral("CICLODICURA")));
            q.setValue(QStringLiteral("SEGNALAZ"), valori.value(QStringLiteral("SEGNALAZ")));
            q.setInt(QStringLiteral("UTENTE"), ctx_.GetNumUser());
            q.setInt(QStringLiteral("ID"), id.toLongLong());
            q.execute();
        };
    }
    return motore_->Memorizza(valori, seguito);
}

} // namespace services
