/*
 * Reads and writes RICHIAMI and the names a recall carries, as plain functions that know nothing
 * of widgets. Each read opens its own Lettura and closes its query before it returns, so no two
 * reads share a transaction. The two writes work differently: Inserisci collects names and ID
 * first and then writes, while Modifica takes the record's lock first and reads the state again
 * under it before it updates. DataRichiamo and AggiungiCriteriRichiami touch no database: one
 * computes a date, the other extends a statement that the caller will run.
 */
#include "recalls/richiami/dati_richiami.h"

#include "core/context/tabx_form.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/errori/guardia.h"
#include "core/locks/lettura.h"
#include "core/text/date_utente.h"
#include "core/text/stringhe.h"
#include "platform/db/db.h"

namespace recalls {

namespace {

using core::Lettura;

// Turns a key kept as text into the number bound to the ID column. " 42 " gives 42; "" or "12a"
// gives an invalid QVariant instead of 0, so a bad text is never taken for record 0.
QVariant Id(const QString& id)
{
    bool ok = false;
    const qint64 n = id.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

} // namespace

// Works on year and month apart from the day, so the day can be cut once the target month is
// known: 31/01/2024 plus 1 month gives 29/02/2024. An invalid date gives an invalid date.
QDate DataRichiamo(const QDate& data, int mesi)
{
    if (!data.isValid())
        return {};
    int anno = data.year();
    int mese = data.month() + mesi;
    // A loop and not a single step, since the months may span more than one year: November 2023
    // plus 14 is month 25, then 13, then 1, with the year at 2025.
    while (mese > 12) {
        mese -= 12;
        ++anno;
    }
    // The same for a negative count: February minus 3 is month -1, which becomes 11 of the year
    // before.
    while (mese < 1) {
        mese += 12;
        --anno;
    }
    // The length is asked of the first of the month, a day that every month has; the original day,
    // such as the 31st, might not exist there and would make the date invalid.
    const int giorni = QDate(anno, mese, 1).daysInMonth();
    return QDate(anno, mese, std::min(data.day(), giorni));
}

// An empty code answers at once without opening a transaction. Trovato tells a patient with empty
// columns from a code that has no row.
TClienteRichiamo TDatiRichiami::LeggiCliente(const QString& codice)
{
    TClienteRichiamo c;
    if (codice.isEmpty())
        return c;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    // COALESCE takes TELCEL only where CELLRICHIAMIEAVVISI is NULL. The result keeps the alias
    // TELCEL, the name by which it is read below.
    q.setSql(QStringList{QStringLiteral("SELECT RAGSOC,"),
                         QStringLiteral("COALESCE(CELLRICHIAMIEAVVISI,TELCEL) AS TELCEL,"),
                         QStringLiteral("TELAB,EMAIL FROM CLIENTI WHERE CODICE=:CODICE")});
    q.setValue(QStringLiteral("CODICE"), codice);
    q.open();
    if (!q.eof()) {
        c.Trovato = true;
        c.RagSoc = q.field(QStringLiteral("RAGSOC")).asString();
        c.Cellulare = q.field(QStringLiteral("TELCEL")).asString();
        c.Telefono = q.field(QStringLiteral("TELAB")).asString();
        c.Email = q.field(QStringLiteral("EMAIL")).asString();
    }
    q.close();
    return c;
}

// Answers in the same way as LeggiCliente: with Trovato false the texts stay empty.
TProfAppRichiamo TDatiRichiami::LeggiProfApp(const QString& codice)
{
    TProfAppRichiamo p;
    if (codice.isEmpty())
        return p;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringLiteral("SELECT DESCRIZIONE,CODICECOLLEGAMENTO FROM PROFAPP WHERE CODICE=:C"));
    q.setValue(QStringLiteral("C"), codice);
    q.open();
    if (!q.eof()) {
        p.Trovato = true;
        p.Descrizione = q.field(QStringLiteral("DESCRIZIONE")).asString();
        p.Collegamento = q.field(QStringLiteral("CODICECOLLEGAMENTO")).asString();
    }
    q.close();
    return p;
}

bool TDatiRichiami::LeggiPrestazione(const QString& servizio, const QString& professionista,
                                     QString& descrizione)
{
    // Cleared before any exit, so a false answer never leaves the caller's earlier text in place.
    // Inserisci ignores the answer and relies on this.
    descrizione.clear();
    if (servizio.isEmpty() || professionista.isEmpty())
        return false;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT DESCRIZIONE1 FROM PRESTAZ"),
                         QStringLiteral("WHERE (CODICEPRESTAZIONE=:S)"),
                         QStringLiteral("AND(CODICEPROFESSIONISTA=:P)")});
    q.setValue(QStringLiteral("S"), servizio);
    q.setValue(QStringLiteral("P"), professionista);
    q.open();
    const bool trovato = !q.eof();
    if (trovato)
        descrizione = q.field(0).asString();
    q.close();
    return trovato;
}

QString TDatiRichiami::ProfAppDelDottore(const QString& dottore)
{
    if (dottore.isEmpty())
        return {};
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    // More than one profile may be linked to a doctor; the order makes the choice repeatable, the
    // first code winning.
    q.setSql(
        QStringLiteral("SELECT CODICE FROM PROFAPP WHERE CODICECOLLEGAMENTO=:D ORDER BY CODICE"));
    q.setValue(QStringLiteral("D"), dottore);
    q.open();
    const QString codice = q.eof() ? QString() : q.field(0).asString();
    q.close();
    return codice;
}

// An empty answer covers both an empty code and a doctor without a row; callers cannot tell the
// two apart.
QString TDatiRichiami::NomeDottore(const QString& dottore)
{
    if (dottore.isEmpty())
        return {};
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringLiteral("SELECT RAGSOC FROM PROFESS WHERE CODICE=:D"));
    q.setValue(QStringLiteral("D"), dottore);
    q.open();
    const QString nome = q.eof() ? QString() : q.field(0).asString();
    q.close();
    return nome;
}

// Returns the whole row by column name, or an empty map when the ID has no row. TModRichiamoForm
// keeps this map and gives it back to Modifica as `letto`, so STATUS must stay among the columns
// read.
QVariantMap TDatiRichiami::LeggiRichiamo(const QString& id)
{
    QVariantMap riga;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringLiteral("SELECT * FROM RICHIAMI WHERE ID=:ID"));
    q.setValue(QStringLiteral("ID"), Id(id));
    q.open();
    if (!q.eof())
        for (int i = 0; i < q.fieldCount(); ++i)
            riga.insert(q.field(i).name(), q.field(i).asVariant());
    q.close();
    return riga;
}

QString TDatiRichiami::Inserisci(core::TDataModuleKestrumF& dm, const TNuovoRichiamo& r,
                                 bool& clienteOccupato, QString* erroreCliente)
{
    clienteOccupato = false;
    if (erroreCliente)
        erroreCliente->clear();
    // The names and the ID are obtained before the patient's lock is asked for, so the lock is not
    // held while these reads run.
    QString servizio;
    LeggiPrestazione(r.CodicePrestazione, r.CodiceDottore, servizio);
    const QString nomeDottore = NomeDottore(r.CodiceDottore);
    const QString id = ctx_.ValoreGeneratore(QStringLiteral("IDRICHIAMICOUNTER"));
    // Without an ID nothing has been locked or written yet, so throwing here needs no rollback.
    if (id.isEmpty())
        throw db::Error(QStringLiteral("Generatore IDRICHIAMICOUNTER non disponibile"));

    // The patient's row held from its lock to the commit; without the mobile to write back the
    // recall goes alone, in a write of its own.
    db::Transaction propria(ctx_.IBDatabase1, db::TransactionOptions::lock());
    // Both statements go through `t`, which is either the recall's own transaction or the one that
    // holds the patient's lock. Further down, `t != &propria` is therefore the sign that the
    // patient is locked and may be updated.
    db::Transaction* t = &propria;
    if (r.AggiornaCellulare && !r.Cellulare.isEmpty()) {
        if (dm.CheckLockClienti(r.CodiceCliente, true))
            t = dm.TransactionLockClienti();
        else
            clienteOccupato = true;
    }
    try {
        t->ensureStarted();
        if (t != &propria) {
            db::Query u(ctx_.IBDatabase1, *t);
            u.setSql(QStringList{QStringLiteral("UPDATE CLIENTI SET"),
                                 QStringLiteral("CELLRICHIAMIEAVVISI=:CELL"),
                                 QStringLiteral("WHERE"), QStringLiteral("  CODICE=:CODICE")});
            u.setValue(QStringLiteral("CELL"), core::ConAccentoAcuto(r.Cellulare));
            u.setValue(QStringLiteral("CODICE"), r.CodiceCliente);
            // A patient that cannot take the number still gets the recall: the failed
            // statement alone is undone.
            try {
                u.execute();
            } catch (const db::Error& e) {
                if (erroreCliente)
                    *erroreCliente = core::TestoErroreArchivio(e);
            }
        }
        db::Query q(ctx_.IBDatabase1, *t);
        // TIPOINVIO is fixed to 'SMS', the value that makes TModRichiamoForm check the mobile
        // number when the recall is edited later. CURRENT_DATE is the day by the database server's
        // clock, not the workstation's.
        q.setSql(QStringList{
            QStringLiteral("INSERT INTO RICHIAMI("),
            QStringLiteral("ID,DATACREAZIONE,DATARICHIAMO,TIPOINVIO,CODICECLIENTE,NOMECLIENTE,"),
            QStringLiteral("CODICEPROFESSIONISTA,NOMEPROFESSIONISTA,CODICEPRESTAZIONE,"),
            QStringLiteral("NOMEPRESTAZIONE,STATUS,TESTOSUGGERITO,NUMCELL)"),
            QStringLiteral("VALUES("),
            QStringLiteral(":ID,CURRENT_DATE,:DATARICHIAMO,'SMS',:CODICECLIENTE,:NOMECLIENTE,"),
            QStringLiteral(":CODICEPROFESSIONISTA,:NOMEPROFESSIONISTA,:CODICEPRESTAZIONE,"),
            QStringLiteral(":NOMEPRESTAZIONE,'DA SEGNALARE',:TESTOSUGGERITO,:NUMCELL)")});
        q.setValue(QStringLiteral("ID"), Id(id));
        q.setValue(QStringLiteral("DATARICHIAMO"), r.DataRichiamo);
        q.setValue(QStringLiteral("CODICECLIENTE"), r.CodiceCliente);
        q.setValue(QStringLiteral("NOMECLIENTE"), core::TestoONull(r.NomeCliente));
        q.setValue(QStringLiteral("CODICEPROFESSIONISTA"), r.CodiceProfApp);
        q.setValue(QStringLiteral("NOMEPROFESSIONISTA"), core::TestoONull(nomeDottore));
        q.setValue(QStringLiteral("CODICEPRESTAZIONE"), r.CodicePrestazione);
        q.setValue(QStringLiteral("NOMEPRESTAZIONE"), core::TestoONull(servizio));
        q.setValue(QStringLiteral("TESTOSUGGERITO"), core::TestoDaMemorizzare(r.Testo));
        q.setValue(QStringLiteral("NUMCELL"), core::TestoONull(r.Cellulare));
        q.execute();
        // One commit stores the patient's number and the recall together. It stands inside the try
        // so that a failing commit is also rolled back.
        t->commit();
    } catch (const db::Error&) {
        // The failure may have come when the transaction was not open, or was open no longer; only
        // an active one is rolled back. The error then goes on to the caller, which gets no ID.
        if (t->active())
            t->rollback();
        throw;
    }
    return id;
}

// Compares three states: the one the dialog read, the one stored now and the one the user wants.
// With A read and B stored, a user who left A saves the other three columns and B stays; a user
// who chose C is refused.
bool TDatiRichiami::Modifica(core::TDataModuleKestrumF& dm, const QString& id,
                             const QVariantMap& letto, const QVariantMap& nuovi, QString& errore)
{
    errore.clear();
    // A refused lock has warned by itself: no further message.
    if (!dm.CheckLockRichiami(id, true))
        return false;
    db::Transaction* t = dm.TransactionLockRichiami();
    try {
        // From here each exit must commit or roll back, because this transaction holds the lock on
        // the recall.
        t->ensureStarted();
        db::Query s(ctx_.IBDatabase1, *t);
        s.setSql(QStringLiteral("SELECT STATUS FROM RICHIAMI WHERE ID=:ID"));
        s.setValue(QStringLiteral("ID"), Id(id));
        s.open();
        if (s.eof()) {
            s.close();
            t->rollback();
            errore =
                QStringLiteral("Il record selezionato è già stato cancellato da un altro utente");
            return false;
        }
        const QString ora = s.field(0).asString();
        s.close();
        const QString primo = letto.value(QStringLiteral("STATUS")).toString();
        const QString voluto = nuovi.value(QStringLiteral("STATUS")).toString();
        // `ora` is read under the lock, so it cannot change between this comparison and the
        // update.
        const bool cambiatoAltrove = ora != primo;
        // The wanted state is compared with the one first read, not with the present one: a user
        // who picked the very state that someone else has set meanwhile is refused too.
        if (cambiatoAltrove && voluto != primo) {
            t->rollback();
            errore = QStringLiteral("Lo stato del richiamo è stato cambiato da un altro operatore "
                                    "(ora \"") +
                     ora + QStringLiteral("\"): riaprire il richiamo per modificarlo");
            return false;
        }
        QStringList sql{
            QStringLiteral("UPDATE RICHIAMI SET"), QStringLiteral("DATARICHIAMO=:DATARICHIAMO,"),
            QStringLiteral("NUMCELL=:NUMCELL,"), QStringLiteral("TESTOSUGGERITO=:TESTOSUGGERITO")};
        // The :STATUS parameter exists only when this line runs; the binding below repeats the
        // same condition and the two must change together.
        if (!cambiatoAltrove)
            sql << QStringLiteral(",STATUS=:STATUS");
        sql << QStringLiteral("WHERE ID=:ID");
        db::Query u(ctx_.IBDatabase1, *t);
        u.setSql(sql);
        u.setValue(QStringLiteral("DATARICHIAMO"), nuovi.value(QStringLiteral("DATARICHIAMO")));
        u.setValue(QStringLiteral("NUMCELL"), nuovi.value(QStringLiteral("NUMCELL")));
        u.setValue(QStringLiteral("TESTOSUGGERITO"),
                   nuovi.value(QStringLiteral("TESTOSUGGERITO")));
        if (!cambiatoAltrove)
            u.setValue(QStringLiteral("STATUS"), voluto);
        u.setValue(QStringLiteral("ID"), Id(id));
        u.execute();
        // Thrown inside the try on purpose: the catch below rolls back and turns it into `errore`,
        // like a failure of the database itself.
        if (u.rowsAffected() != 1)
            throw db::Error(QStringLiteral("Il richiamo %1 non è più nell'archivio").arg(id));
        t->commit();
    } catch (const db::Error& e) {
        // Unlike Inserisci, a database error does not leave this method: it becomes text for the
        // dialog, which stays open.
        if (t->active())
            t->rollback();
        errore = core::TestoErroreArchivio(e);
        return false;
    }
    return true;
}

// The lines added begin with AND, so `sql` must already hold a WHERE with a condition. `sommario`
// is replaced, while `sql` and `valori` are only added to; the numbering starts from 1 at each
// call, so a second call on the same statement would repeat the names CR_1, CR_2.
void AggiungiCriteriRichiami(const TCriteriRichiami& criteri, QStringList& sql,
                             QHash<QString, QVariant>& valori, QString& sommario)
{
    sommario.clear();
    int n = 0;
    // A text that is empty or not a date adds neither condition nor summary and uses up no number.
    // If the due date 01/01/1999 is the only criterion, the line is AND(DATARICHIAMO=:CR_1) and
    // the summary "DATARICHIAMO=01/01/1999;".
    const auto data = [&](const QString& testoDigitato, const char* colonna) {
        const QString testo = testoDigitato.trimmed();
        const core::DataLetta d = core::LeggiData(testo);
        if (!d.ok())
            return;
        // The column names come from the literals in the calls below and can be joined into the
        // text; what the user typed goes only into the bound value.
        const QString p = QStringLiteral("CR_%1").arg(++n);
        sql << QStringLiteral("AND(%1=:%2)").arg(QLatin1String(colonna), p);
        valori.insert(p, d.data);
        sommario += QLatin1String(colonna) + QLatin1Char('=') + testo + QLatin1Char(';');
    };
    // "ros" is bound as "%ROS%" and compared with the column in capitals. The bound value also
    // passes through ConAccentoAcuto, while the summary keeps the accents as typed.
    const auto contiene = [&](const QString& testo, const char* colonna) {
        if (testo.isEmpty())
            return;
        const QString p = QStringLiteral("CR_%1").arg(++n);
        sql << QStringLiteral("AND(UPPER(%1) LIKE :%2)").arg(QLatin1String(colonna), p);
        valori.insert(p, QLatin1Char('%') + core::ConAccentoAcuto(testo.toUpper()) +
                             QLatin1Char('%'));
        // The typed text is joined after arg() has run, so a "%1" inside it is not taken for a
        // placeholder.
        sommario += QStringLiteral("UPPER(%1) LIKE %").arg(QLatin1String(colonna)) +
                    testo.toUpper() + QStringLiteral("%;");
    };
    // No trimming and no change of case: a code matches only when it is typed exactly as stored.
    const auto uguale = [&](const QString& testo, const char* colonna) {
        if (testo.isEmpty())
            return;
        const QString p = QStringLiteral("CR_%1").arg(++n);
        sql << QStringLiteral("AND(%1=:%2)").arg(QLatin1String(colonna), p);
        valori.insert(p, testo);
        sommario += QLatin1String(colonna) + QLatin1Char('=') + testo + QLatin1Char(';');
    };
    // The order of these calls fixes both the parameter numbers and the order of the summary.
    data(criteri.dataCreazione, "DATACREAZIONE");
    data(criteri.dataRichiamo, "DATARICHIAMO");
    data(criteri.dataInvio, "DATAINVIO");
    contiene(criteri.paziente, "NOMECLIENTE");
    uguale(criteri.codicePaziente, "CODICECLIENTE");
    contiene(criteri.professionista, "NOMEPROFESSIONISTA");
    contiene(criteri.prestazione, "NOMEPRESTAZIONE");
    uguale(criteri.idLancio, "IDLANCIO");
    contiene(criteri.titoloLancio, "TITOLOLANCIO");
}

} // namespace recalls
