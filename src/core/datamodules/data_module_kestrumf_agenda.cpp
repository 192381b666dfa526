// The diary of the business data module: day sheets made from a professional's base week,
// single slots, the numbering of the appointments and the history of a slot's changes.
//
// A sheet is generated in a write transaction of its own, committed when the sheet and all
// its slots are in: a generation that stops (an hour outside the standard day, a failed
// write) leaves the earlier sheets whole and nothing of the sheet it stopped on. The archive
// holds one sheet per professional and date (a unique index), so two operators generating the
// same day cannot both add one: the second finds the first one's sheet, or is told to wait.

#include "core/context/transazione_condivisa.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/datamodules/istruzione.h"
#include "core/errori/guardia.h"

#include "core/archivio/errore_sql.h"
#include "core/locks/transazioni_blocco.h"
#include "core/text/data_sql.h"
#include "core/text/date_utente.h"
#include "platform/ui/progress.h"
#include "platform/ui/prompts.h"

#include <QDateTime>

#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace core {

namespace {

// Indexed by QDate::dayOfWeek() - 1, Qt counting Monday as 1 and Sunday as 7: a Wednesday gives
// index 2, "MER". The order must stay Monday first. The same codes are looked for in the caller's
// list of days and matched against GIORNO in SETTB, so a changed spelling here would find no base
// week.
const char* const kGiorni[7] = {"LUN", "MAR", "MER", "GIO", "VEN", "SAB", "DOM"};

// A setting that cannot be read comes back as an empty string, the same as one left blank. Callers
// therefore need a meaning for empty: no limit for the standard day, "08:00" for the first hour
// offered, no numbering for AppNum.
QString impostazione(TTabXForm& ctx, const char* nome)
{
    try {
        return ctx.ValoreTabX(QString::fromLatin1(nome));
    } catch (const db::Error&) {
        return {};
    }
}

QString messaggioOraNonValida(const QString& ora)
{
    return QStringLiteral("Attenzione: \"") + ora +
           QStringLiteral("\" non è un orario valido (scrivere ore e minuti, per esempio 09:30)");
}

// The hour as stored, or nothing after a warning.
std::optional<QString> oraDiario(const QString& ora)
{
    // Reading and rewriting the hour gives it the one spelling the diary uses as part of a slot's
    // key. Callers must go on with the returned text and not with what the operator typed.
    const OraLetta t = LeggiOra(ora);
    if (!t.ok()) {
        ui::prompts().warning(messaggioOraNonValida(ora));
        return std::nullopt;
    }
    return TestoOraDiario(t.ora);
}

// The standard day: an hour before OraInizioDefault or after OraFineDefault is refused with a
// warning. A setting that is empty, or that is no time, sets no limit.
bool nellOrarioStandard(TTabXForm& ctx, const QString& oraData)
{
    // The hour is expected to be readable already: InserisciRecordAgeRig has passed it through
    // oraDiario, and the generation hands over text made by TestoOraDiario.
    const QTime ora = LeggiOra(oraData).ora;
    const OraLetta inizio = LeggiOra(impostazione(ctx, "OraInizioDefault"));
    const OraLetta fine = LeggiOra(impostazione(ctx, "OraFineDefault"));
    bool entro = true;
    // Both limits belong to the standard day. With 08:00 and 19:00 set, slots at 08:00 and 19:00
    // pass, while 07:45 and 19:15 are refused. Each limit works alone, so setting only one leaves
    // the other side open.
    if (inizio.ok() && inizio.ora > ora)
        entro = false;
    if (fine.ok() && fine.ora < ora)
        entro = false;
    if (!entro)
        ui::prompts().warning(QStringLiteral("Attenzione: l'orario ") + oraData +
                              QStringLiteral(" non è ") +
                              QStringLiteral("pervisto nell'orario standard"));
    return entro;
}

// A slot is identified by sheet, hour and room together, so the same hour may appear twice on a
// sheet in different rooms. The hour is bound as text: pass it in the form TestoOraDiario gives,
// the one inserted slots carry, or an existing slot can be missed.
bool esisteSlot(db::Database& d, db::Transaction& t, const QString& idScheda, const QString& ora,
                const QString& stanza)
{
    db::Query q(d, t);
    q.setSql(QStringList{
        QStringLiteral("SELECT 1 FROM AGERIG"), QStringLiteral("WHERE (IDSCHEDA=:IDSCHEDA)"),
        QStringLiteral("AND(ORA=:ORA)"), QStringLiteral("AND(CODICESTANZA=:CODICESTANZA)")});
    q.setString(QStringLiteral("IDSCHEDA"), idScheda);
    q.setString(QStringLiteral("ORA"), ora);
    q.setString(QStringLiteral("CODICESTANZA"), stanza);
    q.open();
    return !q.eof();
}

// Builds the statement without running it, so that a caller can run it in its own transaction and
// still have the text and values at hand for the error log. It serves both the single insertion
// and the generation; an empty colour is stored as NULL.
Istruzione inserimentoSlot(const QString& idScheda, const QString& ora, const QString& stanza,
                           const QVariant& data, const QString& colore)
{
    return {{QStringLiteral("INSERT INTO AGERIG (IDSCHEDA,ORA,CODICESTANZA,DATA,COLORE)"),
             QStringLiteral("VALUES(:IDSCHEDA,:ORA,:CODICESTANZA,:DATA,:COLORE)")},
            {{QStringLiteral("IDSCHEDA"), idScheda},
             {QStringLiteral("ORA"), ora},
             {QStringLiteral("CODICESTANZA"), stanza},
             {QStringLiteral("DATA"), data},
             {QStringLiteral("COLORE"), colore.isEmpty() ? QVariant() : QVariant(colore)}}};
}

const QString kErroreInserimentoSlot =
    QStringLiteral("Errore interno durante l'inserimento del nuovo record in AGERIG");

// One row of the base week waiting to become a slot. The rows are collected in memory first, so
// the read of SETTB is finished before the sheet's write transaction begins.
struct SlotBase
{
    // Already in the diary's form, since esegui() compares and inserts it as it stands.
    QString ora;
    QString stanza;
    QString colore;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Slots

bool TDataModuleKestrumF::VerificaEsistenzaRecordAgeRig(const QString& idScheda,
                                                        const QString& ora,
                                                        const QString& codiceStanza)
{
    TTabXForm* ctx = Contesto();
    if (!ctx)
        return false;
    // LeggiOra is called directly, not through oraDiario, so an unreadable hour gives false with
    // no message. False therefore means "not found or not checked": it also covers the case of no
    // context.
    const OraLetta t = LeggiOra(ora);
    if (!t.ok())
        return false;
    // The check runs in a transaction of its own, apart from the context's IBTransaction1. The
    // answer holds for the moment of the reading only; another operator may add the slot right
    // after it.
    auto tr = AvviaTransazioneNowait(ctx->IBDatabase1);
    const bool c =
        esisteSlot(ctx->IBDatabase1, *tr, idScheda, TestoOraDiario(t.ora), codiceStanza);
    tr->commit();
    return c;
}

// Adds one slot to an existing sheet. The checks go from the hour's form to the sheet's existence
// to the standard day, and a refusal at any of them returns false after telling the user, with
// nothing written. Without a context it returns false silently.
bool TDataModuleKestrumF::InserisciRecordAgeRig(const QString& idScheda, const QString& ora,
                                                const QString& codiceStanza, const QString& colore)
{
    TTabXForm* ctx = Contesto();
    if (!ctx)
        return false;
    const std::optional<QString> oraSlot = oraDiario(ora);
    if (!oraSlot)
        return false;
    db::Database& d = ctx->IBDatabase1;
    db::Transaction& t = ctx->IBTransaction1;
    QVariant data;
    try {
        db::Query q(d, t);
        q.setSql(QStringList{QStringLiteral("SELECT DATA FROM AGETEST"),
                             QStringLiteral("WHERE ID=:ID")});
        q.setString(QStringLiteral("ID"), idScheda);
        q.open();
        // The sheet may have been deleted since the operator opened it. Stopping here avoids a
        // slot that belongs to no sheet, and without the sheet there would be no date to give it.
        if (q.eof()) {
            ui::prompts().warning(QStringLiteral("Attenzione: la scheda ") + idScheda +
                                  QStringLiteral(" non esiste più: riga non inserita"));
            return false;
        }
        // The slot repeats its sheet's date in its own DATA column. Taking it from the sheet, not
        // from the caller, keeps the two equal.
        data = q.field(QStringLiteral("DATA")).asVariant();
    } catch (const db::Error& e) {
        ui::prompts().error(kErroreInserimentoSlot + QStringLiteral("\r\n") +
                            core::TestoErroreArchivio(e));
        return false;
    }
    if (!nellOrarioStandard(*ctx, ora))
        return false;
    // Built before the try block so that the handler can still pass its text and values to the SQL
    // error log.
    const Istruzione ins = inserimentoSlot(idScheda, *oraSlot, codiceStanza, data, colore);
    try {
        UnitaDiLavoro(d, t, [&] { ins.esegui(d, t); });
    } catch (const db::Error&) {
        // The statement and its values go to the log, while the user sees only the general
        // message. A slot that already exists gets no special treatment here, unlike in the
        // generation, where a taken key counts as done.
        SalvaErroreSql(ctx->GetNumUser(), ins.sql, ins.valori);
        ui::prompts().error(kErroreInserimentoSlot);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Sheets

namespace {

// One sheet of the generation, written whole in its own transaction.
class GenerazioneScheda
{
public:
    GenerazioneScheda(TTabXForm& ctx, const QDate& data, const QString& professionista,
                      const QVariant& tempo)
        : ctx_(ctx), d_(ctx.IBDatabase1), data_(data), professionista_(professionista),
          tempo_(tempo)
    {
    }

    // Finds or makes the sheet and adds the missing slots; commits only when all are in.
    bool esegui(const std::vector<SlotBase>& orari)
    {
        // The steps must keep this order: transaction, sheet, slots, commit. The slots need the
        // sheet's ID, and a single commit at the end is what makes the sheet whole or absent.
        // Failures reported by false and those thrown as db::Error both end in annulla().
        try {
            avvia();
            QString id;
            if (!trovaOCreaScheda(id))
                return annulla();
            for (const SlotBase& s : orari) {
                // Slots already on the sheet are left as they are, so generating the same day
                // again only fills gaps: with 09:00 present and 09:00 and 09:30 in the base week,
                // only 09:30 is added. Because this test comes before the standard-day check, an
                // existing slot outside those hours does not stop the generation.
                if (esisteSlot(d_, *t_, id, s.ora, s.stanza))
                    continue;
                // One base hour outside the standard day gives up the whole sheet, including slots
                // inserted earlier in this loop, since nothing has been committed yet.
                if (!nellOrarioStandard(ctx_, s.ora))
                    return annulla();
                // The final true accepts a key that is already taken: the slot may have been added
                // between the check above and this insertion, and the loop then simply goes on.
                if (!inserisci(inserimentoSlot(id, s.ora, s.stanza, data_, s.colore),
                               kErroreInserimentoSlot, true))
                    return annulla();
            }
            t_->commit();
            return true;
        } catch (const db::Error& e) {
            ui::prompts().error(QStringLiteral("Errore interno: aggiornamento interrotto\r\n") +
                                core::TestoErroreArchivio(e));
            return annulla();
        }
    }

private:
    // Replaces the transaction held in t_, so an earlier one must have been ended before the call.
    // trovaOCreaScheda does this with a rollback before starting again.
    void avvia()
    {
        t_ = std::make_unique<db::Transaction>(d_, db::TransactionOptions::lock());
        t_->start();
    }

    // Returns false in every case so that callers can end with "return annulla()". It also copes
    // with a transaction that was not created, or that is no longer active, because esegui() calls
    // it from its handler whatever step failed.
    bool annulla()
    {
        try {
            if (t_ && t_->active())
                t_->rollback();
        } catch (const db::Error&) {
            // Ending the attachment's transaction fails only with the attachment itself, and
            // then nothing of it was committed either.
        }
        return false;
    }

    // Gives the ID of this professional's sheet for the date, or an empty string when the current
    // transaction sees none. It is called again after avvia() because the answer depends on when
    // that transaction started.
    QString leggiScheda()
    {
        db::Query q(d_, *t_);
        q.setSql(QStringList{QStringLiteral("SELECT ID"), QStringLiteral("FROM AGETEST"),
                             QStringLiteral("WHERE (DATA=:DATA)"),
                             QStringLiteral("AND(CODICEPROFESSIONISTA=:PROFESSIONISTA)")});
        q.setDate(QStringLiteral("DATA"), data_);
        q.setString(QStringLiteral("PROFESSIONISTA"), professionista_);
        q.open();
        return q.eof() ? QString() : q.field(QStringLiteral("ID")).asString();
    }

    // A statement of the sheet; a key another operator's work already holds is `occupata`.
    bool inserisci(const Istruzione& ins, const QString& errore, bool chiaveOccupataVa,
                   bool* occupata = nullptr)
    {
        // There are three outcomes. A written row gives true; a taken or locked key gives true or
        // false according to chiaveOccupataVa, without a message; other errors are logged, shown
        // with `errore` and give false.
        try {
            ins.esegui(d_, *t_);
            return true;
        } catch (const db::Error& e) {
            if (TDataModuleKestrumF::ChiaveDuplicata(e) || e.isLockConflict()) {
                // Lets the caller tell a conflict from a real error, as both return false. After a
                // conflict the caller still has to inform the user; after an error the message has
                // already been shown.
                if (occupata)
                    *occupata = true;
                // A slot another operator has just added is what this one would have been.
                if (chiaveOccupataVa)
                    return true;
                return false;
            }
            SalvaErroreSql(ctx_.GetNumUser(), ins.sql, ins.valori);
            ui::prompts().error(errore);
            return false;
        }
    }

    // On success `id` names a sheet visible to the transaction now in t_, which may not be the one
    // avvia() first opened. Nothing else may have been written before this call, because the
    // conflict path rolls the first transaction back.
    bool trovaOCreaScheda(QString& id)
    {
        id = leggiScheda();
        if (!id.isEmpty())
            return true;
        // The new number stays in `nuovo` until the insertion succeeds. If another operator's
        // sheet is found instead, `id` receives that sheet's ID and the slots are attached to it.
        const QString nuovo = ctx_.ValoreGeneratore(QStringLiteral("IDAGETESTCOUNTER"));
        const Istruzione ins{
            {QStringLiteral("INSERT INTO AGETEST (ID,DATA,CODICEPROFESSIONISTA,"),
             QStringLiteral("TIPOTEMPO) VALUES(:ID,:DATA,:PROFESSIONISTA,:TIPOTEMPO)")},
            {{QStringLiteral("ID"), nuovo},
             {QStringLiteral("DATA"), data_},
             {QStringLiteral("PROFESSIONISTA"), professionista_},
             {QStringLiteral("TIPOTEMPO"), tempo_}}};
        // Stays false when the insertion fails for a reason other than a conflict. In that case
        // the error has already been shown and there is no point in looking for another operator's
        // sheet.
        bool occupata = false;
        if (inserisci(ins, QStringLiteral("Errore interno: aggiornamento interrotto"), false,
                      &occupata)) {
            id = nuovo;
            return true;
        }
        if (!occupata)
            return false;
        // Another operator made this sheet meanwhile: once committed, it is the sheet to fill.
        t_->rollback();
        // A fresh transaction is needed because the first reads the archive as it stood when it
        // began, and would go on missing a sheet committed later.
        avvia();
        id = leggiScheda();
        if (!id.isEmpty())
            return true;
        // The key was refused, yet the sheet still cannot be seen: the other operator's
        // transaction has not been committed. Waiting is left to the user, and there is no further
        // attempt here.
        ui::prompts().warning(
            QStringLiteral("Attenzione: un altro operatore sta generando la scheda del ") +
            TestoData(data_) + QStringLiteral(" del professionista ") + professionista_ +
            QStringLiteral(". Riprovare al termine della sua generazione."));
        return false;
    }

    // The context and its database are held by reference, so the object must not outlive them.
    // GeneraSchede makes a temporary one for each sheet and drops it as soon as esegui() returns.
    TTabXForm& ctx_;
    db::Database& d_;
    QDate data_;
    QString professionista_;
    QVariant tempo_;
    // A pointer, because avvia() may have to put a second transaction in place of the first. It is
    // null until the first avvia().
    std::unique_ptr<db::Transaction> t_;
};

} // namespace

// Takes the dates one by one: reads the base week for the weekday, asks for a single hour if there
// is none, then hands the slots to GenerazioneScheda. The first failure or refusal ends the run
// and returns false, but sheets of earlier dates are already committed and stay. Numbering follows
// only after a run without failures.
bool TDataModuleKestrumF::GeneraSchede(const QString& giorni, const QString& professionista,
                                       const QDate& primo, const QDate& ultimo,
                                       const QString& didascalia, bool saltaSenzaBase)
{
    TTabXForm* ctx = Contesto();
    if (!ctx)
        return false;
    bool esito = true;
    std::unique_ptr<ui::Progress> info = ui::showProgress();
    info->setTitle(QStringLiteral("Generazione schede in corso..."));
    info->setText(didascalia);
    info->setPosition(0);

    db::Database& d = ctx->IBDatabase1;
    try {
        // TIPOTEMPO for the new sheets. It stays 0 when the professional has no row in PROFAPP or
        // has a NULL TEMPO there. It is read once, since it is the same for all the dates.
        QVariant tempo = 0;
        {
            db::Transaction t(d, db::TransactionOptions::readOnly());
            db::Query q(d, t);
            q.setSql(QStringList{QStringLiteral("SELECT TEMPO"), QStringLiteral("FROM PROFAPP"),
                                 QStringLiteral("WHERE CODICE=:CODICE")});
            q.setString(QStringLiteral("CODICE"), professionista);
            q.open();
            if (!q.eof() && !q.field(QStringLiteral("TEMPO")).isNull())
                tempo = q.field(QStringLiteral("TEMPO")).asInt();
        }

        // The distance between the dates, which is one less than the number of days handled. From
        // Monday to Sunday it is 6, so the seventh day would give 117 and is held at 100; for a
        // single day it is 0, and the test below avoids the division.
        const qint64 giorniTotali = primo.daysTo(ultimo);
        qint64 fatti = 0;
        for (QDate data = primo; esito && data <= ultimo; data = data.addDays(1)) {
            ++fatti;
            info->setPosition(giorniTotali <= 0
                                  ? 100
                                  : static_cast<int>(std::min<qint64>(
                                        100, std::llround(fatti * 100.0 / giorniTotali))));
            const QString giorno = QString::fromLatin1(kGiorni[data.dayOfWeek() - 1]);
            // A plain substring search: "LUNMER" and "LUN,MER" both select Monday and Wednesday,
            // with or without a separator. Days left out still move the progress bar, because
            // `fatti` has been counted above.
            if (!giorni.contains(giorno))
                continue;

            std::vector<SlotBase> orari;
            {
                // This reading has its own short transaction, closed before questions are put to
                // the operator, so no transaction stays open while the program waits for an
                // answer.
                db::Transaction t(d, db::TransactionOptions::readOnly());
                db::Query q(d, t);
                q.setSql(QStringList{
                    QStringLiteral("SELECT ORA,CODICESTANZA,COLORE"), QStringLiteral("FROM SETTB"),
                    QStringLiteral("WHERE (CODICEPROFESSIONISTA=:PROFESSIONISTA)"),
                    QStringLiteral("AND(GIORNO=:GIORNO)"),
                    QStringLiteral("ORDER BY ORA,CODICESTANZA")});
                q.setString(QStringLiteral("PROFESSIONISTA"), professionista);
                q.setString(QStringLiteral("GIORNO"), giorno);
                for (q.open(); !q.eof(); q.next()) {
                    const QString ora = q.field(QStringLiteral("ORA")).asString();
                    const OraLetta tOra = LeggiOra(ora);
                    // An unreadable hour in the base week stops the generation at this date
                    // instead of being skipped, so a sheet is not produced with a slot silently
                    // missing. The break leaves only the reading loop; the test of `esito` after
                    // the block leaves the loop over the dates.
                    if (!tOra.ok()) {
                        ui::prompts().warning(messaggioOraNonValida(ora));
                        esito = false;
                        break;
                    }
                    orari.push_back({TestoOraDiario(tOra.ora),
                                     q.field(QStringLiteral("CODICESTANZA")).asString(),
                                     q.field(QStringLiteral("COLORE")).asString()});
                }
                q.close();
                t.commit();
            }
            if (!esito)
                break;

            // No base hours for this weekday. With saltaSenzaBase the date is passed over in
            // silence; otherwise the operator may start the sheet with a single slot.
            if (orari.empty()) {
                if (saltaSenzaBase)
                    continue;
                // The hour goes into the input box as the initial value and comes back in the same
                // variable as the operator left it, hence the check by oraDiario afterwards.
                QString ora = impostazione(*ctx, "OraInizioDefault");
                if (ora.isEmpty())
                    ora = QStringLiteral("08:00");
                // Answering no, or leaving the input without confirming, ends the whole generation
                // and not just this date. The second prompt appears only after a yes, because of
                // the short-circuit evaluation.
                if (!ui::prompts().yesNo(
                        QStringLiteral("Attenzione: nella settimana base del professionista non "
                                       "sono presenti orari nel giorno selezionato; Genero una "
                                       "sola riga nell'orario impostato?"),
                        true) ||
                    !ui::prompts().input(QStringLiteral("Inserimento orario iniziale"),
                                         QStringLiteral("Inserisci orario primo app.:"), ora)) {
                    esito = false;
                    break;
                }
                const std::optional<QString> oraSlot = oraDiario(ora);
                if (!oraSlot) {
                    esito = false;
                    break;
                }
                // The slot made by hand goes to room "0" with no colour. Its hour is still checked
                // against the standard day in esegui(), like those of the base week.
                orari.push_back({*oraSlot, QStringLiteral("0"), {}});
            }
            esito = GenerazioneScheda(*ctx, data, professionista, tempo).esegui(orari);
        }
    } catch (const db::Error& e) {
        ui::prompts().error(QStringLiteral("Errore interno: aggiornamento interrotto\r\n") +
                            core::TestoErroreArchivio(e));
        esito = false;
    }
    // Releases this progress window before the numbering, which opens one of its own.
    info.reset();

    // The empty sheet ID selects by date alone, so the numbering covers the sheets of all
    // professionals between the two dates, not only those generated here.
    if (esito && impostazione(*ctx, "AppNum") == QLatin1String("1")) {
        QString messaggio;
        if (!RinumeraAppuntamenti({}, messaggio, primo, ultimo)) {
            ui::prompts().warning(messaggio);
            esito = false;
        }
    }
    return esito;
}

// ---------------------------------------------------------------------------------------------
// Numbering

bool TDataModuleKestrumF::RinumeraAppuntamenti(const QString& idScheda, QString& messaggio,
                                               const QDate& primo, const QDate& ultimo)
{
    // The text also collects the failed slots later on, and its being empty at the end is the sign
    // of success, so it must start empty.
    messaggio.clear();
    TTabXForm* ctx = Contesto();
    if (!ctx)
        return false;
    std::unique_ptr<ui::Progress> info;
    db::Database& d = ctx->IBDatabase1;
    // One snapshot for the reading and the numbering: what is numbered is what was read.
    db::Transaction t(d, db::TransactionOptions::lock());
    const QString condizione = idScheda.isEmpty()
                                   ? QStringLiteral("WHERE (DATA>=:PRIMO) AND (DATA<=:ULTIMO)")
                                   : QStringLiteral("WHERE ID=:ID");
    // Binds the parameters that the chosen condition contains. Both queries pick their condition
    // by the same test on idScheda, and the three places must change together.
    auto vincola = [&](db::Query& q) {
        if (idScheda.isEmpty()) {
            q.setDate(QStringLiteral("PRIMO"), primo);
            q.setDate(QStringLiteral("ULTIMO"), ultimo);
        } else {
            q.setString(QStringLiteral("ID"), idScheda);
        }
    };
    // Sheet, hour and room are the key for the update. The date, already turned into text, and the
    // professional serve only to name a slot that could not be numbered.
    struct Slot
    {
        QString scheda, ora, stanza, data, professionista;
    };
    std::vector<Slot> orari;
    qint64 totale = 0;
    try {
        t.start();
        {
            db::Query q(d, t);
            q.setSql(QStringList{QStringLiteral("SELECT COUNT(*) AS TOT"),
                                 QStringLiteral("FROM AGETEST"), condizione});
            vincola(q);
            q.open();
            totale = q.field(QStringLiteral("TOT")).asInt64();
        }
        // Having no sheets is a failure with its own message, whereas sheets without slots succeed
        // with nothing to number. Leaving here also ensures that `totale` is not zero when the
        // progress bar divides by it.
        if (totale == 0) {
            t.rollback();
            messaggio = QStringLiteral("Nessuna scheda trovata");
            return false;
        }
        db::Query q(d, t);
        // The two IS NOT NULL conditions drop the sheets without slots that the LEFT JOIN would
        // bring in. The order by sheet is essential: the numbering restarts when the ID changes,
        // so rows of one sheet must be adjacent. Within a sheet, slots at the same hour follow
        // their room.
        q.setSql(QStringList{
            QStringLiteral("SELECT A.ID,B.ORA,B.CODICESTANZA,A.DATA,"),
            QStringLiteral("A.CODICEPROFESSIONISTA"),
            QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"),
            QStringLiteral("(A.ID=B.IDSCHEDA)"),
            idScheda.isEmpty() ? QStringLiteral("WHERE (A.DATA>=:PRIMO) AND (A.DATA<=:ULTIMO)")
                               : QStringLiteral("WHERE (A.ID=:ID)"),
            QStringLiteral("AND(B.ORA IS NOT NULL)AND(B.CODICESTANZA IS NOT NULL)"),
            QStringLiteral("ORDER BY A.ID,B.ORA,B.CODICESTANZA")});
        vincola(q);
        // All the rows are copied into memory before the first update, so no cursor on AGERIG is
        // being read while its rows change.
        for (q.open(); !q.eof(); q.next())
            orari.push_back({q.field(QStringLiteral("ID")).asString(),
                             q.field(QStringLiteral("ORA")).asString(),
                             q.field(QStringLiteral("CODICESTANZA")).asString(),
                             TestoData(q.field(QStringLiteral("DATA")).asDate()),
                             q.field(QStringLiteral("CODICEPROFESSIONISTA")).asString()});
    } catch (const db::Error& e) {
        if (t.active())
            t.rollback();
        messaggio =
            QStringLiteral("Errore interno durante la numerazione degli appuntamenti\r\n") +
            core::TestoErroreArchivio(e);
        return false;
    }

    info = ui::showProgress();
    info->setTitle(QStringLiteral("Numerazione appuntamenti in corso..."));
    info->setPosition(0);
    // One query serves all the updates, with only its parameters changing at each turn. It uses
    // the transaction that did the reading.
    db::Query u(d, t);
    u.setSql(
        QStringList{QStringLiteral("UPDATE AGERIG SET"), QStringLiteral("PROGRESSIVO=:NUMERO"),
                    QStringLiteral("WHERE (IDSCHEDA=:IDSCHEDA)"), QStringLiteral("AND(ORA=:ORA)"),
                    QStringLiteral("AND(CODICESTANZA=:CODICESTANZA)")});
    QString precedente;
    qint64 schede = 0;
    int numero = 0;
    for (const Slot& s : orari) {
        // The count of sheets recognises the first row, when there is no previous ID to compare.
        // With slots at 09:00 room 1, 09:00 room 2 and 09:30 room 1 on one sheet, the numbers are
        // 1, 2 and 3; the first slot of the next sheet gets 1 again.
        if (schede == 0 || s.scheda != precedente) {
            ++schede;
            // `totale` includes sheets without slots, which do not appear among the rows, so the
            // bar can stop below 100: of 4 sheets with only 3 holding slots, the last position is
            // 75.
            info->setPosition(
                static_cast<int>(std::min<qint64>(100, std::llround(schede * 100.0 / totale))));
            numero = 1;
            precedente = s.scheda;
        } else {
            ++numero;
        }
        // The handler is inside the loop so that one refused slot does not end the numbering. Its
        // number is not given to the next one: if the second of three fails, the others get 1 and
        // 3.
        try {
            u.setInt(QStringLiteral("NUMERO"), numero);
            u.setString(QStringLiteral("IDSCHEDA"), s.scheda);
            u.setString(QStringLiteral("ORA"), s.ora);
            u.setString(QStringLiteral("CODICESTANZA"), s.stanza);
            u.execute();
        } catch (const db::Error&) {
            // Most often a slot another operator is changing right now: the others are
            // numbered all the same, and this one is named in the answer.
            messaggio += QStringLiteral("- Data: ") + s.data + QStringLiteral(", profess.: ") +
                         s.professionista + QStringLiteral(", ora: ") + s.ora + QLatin1Char('\r');
        }
    }
    try {
        // The numbers written so far become permanent together here. If the commit fails, none of
        // them is stored, so the error text replaces the list of single slots.
        t.commit();
    } catch (const db::Error& e) {
        messaggio =
            QStringLiteral("Errore interno durante la numerazione degli appuntamenti\r\n") +
            core::TestoErroreArchivio(e);
        return false;
    }
    // Reached after a successful commit: the numbers written are kept, and false only signals that
    // the listed slots are without their new one.
    if (!messaggio.isEmpty()) {
        messaggio = QStringLiteral("Attenzione: non è stato possibile numerare i seguenti "
                                   "appuntamenti:\r") +
                    messaggio;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// History

namespace {

const QString kErroreStorico =
    QStringLiteral("Errore interno durante la storicizzazione delle modifiche\r\n\r\n");

// The position is the operation code received by the history methods, and the text is what STOAGE
// stores. Assegnazioni compares the stored text with "NUOVO" and writes "CAMBIO ORA" itself, so
// these words must agree with the ones there.
const char* const kOperazioni[4] = {"NUOVO", "EDITA", "ELIMINA", "CAMBIO ORA"};

// The diary's slot of `ora` for a write to the history; none without a context, for an unknown
// operation (said to the user) or for a time that is no slot.
std::optional<QString> SlotPerStorico(TTabXForm* ctx, quint8 operazione, const QString& ora)
{
    if (!ctx)
        return std::nullopt;
    // Keeps the code within kOperazioni, which is indexed without another check. The type is
    // unsigned, so the upper bound is enough.
    if (operazione > 3) {
        ui::prompts().error(kErroreStorico + QStringLiteral("Tipo di operazione sconosciuto: ") +
                            QString::number(operazione));
        return std::nullopt;
    }
    return oraDiario(ora);
}

// A write to the history that failed: its statement to the SQL error log, the reason to the
// user.
void ErroreStorico(TTabXForm& ctx, const Istruzione& istruzione, const db::Error& e)
{
    // The statement is empty when the failure came before it was built, for instance while drawing
    // the ID or reading the rows. There is then nothing to log and only the user is told.
    if (!istruzione.sql.isEmpty())
        SalvaErroreSql(ctx.GetNumUser(), istruzione.sql, istruzione.valori);
    ui::prompts().error(kErroreStorico + core::TestoErroreArchivio(e));
}

} // namespace

// Copies the slot, as the diary holds it now, into a new history row. The copy has to be made
// while the slot still has this hour and room: for a deletion it must come first, because
// afterwards the SELECT would find no row to copy.
bool TDataModuleKestrumF::RiversaRecordInStorico(const QString& idScheda, const QString& ora,
                                                 const QString& codiceStanza, quint8 operazione,
                                                 QString& idStorico)
{
    TTabXForm* ctx = Contesto();
    const std::optional<QString> oraSlot = SlotPerStorico(ctx, operazione, ora);
    if (!oraSlot)
        return false;
    Istruzione ins;
    try {
        // The ID goes back to the caller, who passes it to AggiornaRecordInStorico to complete
        // this same row.
        idStorico = ctx->ValoreGeneratore(QStringLiteral("IDSTOAGECOUNTER"));
        // Date and time come from one reading of the clock, so that they cannot fall on either
        // side of midnight.
        const QDateTime adesso = QDateTime::currentDateTime();
        // The values pass from AGERIG to STOAGE inside the database, by position: the INSERT
        // columns and the SELECT list must keep the same order. The conditions on B turn the LEFT
        // JOIN into an inner one, so a sheet without this slot yields no row. The CASTs give a
        // type to parameters that stand alone in the select list.
        ins = Istruzione{
            {QStringLiteral("INSERT INTO STOAGE("),
             QStringLiteral("ID,"),
             QStringLiteral("DATAMODIFICA,"),
             QStringLiteral("ORAMODIFICA,"),
             QStringLiteral("OPERAZIONE,"),
             QStringLiteral("DATA,"),
             QStringLiteral("CODICEPROFESSIONISTA,"),
             QStringLiteral("ORA,"),
             QStringLiteral("CODICESTANZA,"),
             QStringLiteral("COLORE,"),
             QStringLiteral("CODICEPRESTAZIONE,"),
             QStringLiteral("CODICECLIENTE,"),
             QStringLiteral("CODICECOLLEGAMENTO,"),
             QStringLiteral("TIPOPRESTAZIONE,"),
             QStringLiteral("NOTE,"),
             QStringLiteral("OPERATORE,"),
             QStringLiteral("DATAULTIMAMODIFICA,"),
             QStringLiteral("COGNOMENOME,"),
             QStringLiteral("TEL)"),
             QStringLiteral("SELECT"),
             QStringLiteral("CAST(:ID AS INTEGER) AS ID,"),
             QStringLiteral("CAST(:DATAMODIFICA AS DATE) AS DATAMODIFICA,"),
             QStringLiteral("CAST(:ORAMODIFICA AS VARCHAR(5)) AS ORAMODIFICA,"),
             QStringLiteral("CAST(:OPERAZIONE AS VARCHAR(20)) AS OPERAZIONE,"),
             QStringLiteral("A.DATA,"),
             QStringLiteral("A.CODICEPROFESSIONISTA,"),
             QStringLiteral("B.ORA,"),
             QStringLiteral("B.CODICESTANZA,"),
             QStringLiteral("B.COLORE,"),
             QStringLiteral("B.CODICEPRESTAZIONE,"),
             QStringLiteral("B.CODICECLIENTE,"),
             QStringLiteral("B.CODICECOLLEGAMENTO,"),
             QStringLiteral("B.TIPOPRESTAZIONE,"),
             QStringLiteral("B.NOTE,"),
             QStringLiteral("CAST(:OPERATORE AS INTEGER) AS OPERATORE,"),
             QStringLiteral("B.DATAULTIMAMODIFICA,"),
             QStringLiteral("B.COGNOMENOME,"),
             QStringLiteral("B.TEL"),
             QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"),
             QStringLiteral("(A.ID=B.IDSCHEDA)"),
             QStringLiteral("WHERE (A.ID=:IDSCHEDA)"),
             QStringLiteral("AND(B.ORA=:ORA)"),
             QStringLiteral("AND(B.CODICESTANZA=:CODICESTANZA)")},
            {{QStringLiteral("ID"), idStorico},
             {QStringLiteral("DATAMODIFICA"), adesso.date()},
             {QStringLiteral("ORAMODIFICA"), adesso.time().toString(QStringLiteral("hh:mm"))},
             {QStringLiteral("OPERAZIONE"), QString::fromLatin1(kOperazioni[operazione])},
             {QStringLiteral("OPERATORE"), ctx->GetNumUser()},
             {QStringLiteral("IDSCHEDA"), idScheda},
             {QStringLiteral("ORA"), *oraSlot},
             {QStringLiteral("CODICESTANZA"), codiceStanza}}};
        UnitaDiLavoro(*ctx, [&] { ins.esegui(ctx->IBDatabase1, ctx->IBTransaction1); });
    } catch (const db::Error& e) {
        ErroreStorico(*ctx, ins, e);
        return false;
    }
    return true;
}

namespace {

// A slot or a history row for the history's update: column -> value, as text for the
// comparisons and as read for the writing. Empty when there is no row.
struct ValoreStorico
{
    // What the comparisons use. An empty text counts as no value, and is written to the history as
    // NULL.
    QString testo;
    QVariant dato;
};
using RigaStorico = std::map<QString, ValoreStorico>;
using AssegnazioniStorico = std::vector<std::pair<QString, QVariant>>;

// Reads the current row without moving the query on, which LeggiRigaPrecedente relies on. The
// query must select all the columns listed here. ORA is among them only to find out whether the
// hour changed: it is not one of the columns written back.
RigaStorico LeggiRigaStorico(db::Query& q)
{
    static const QStringList colonne{QStringLiteral("CODICEPRESTAZIONE"),
                                     QStringLiteral("CODICECLIENTE"),
                                     QStringLiteral("CODICECOLLEGAMENTO"),
                                     QStringLiteral("TIPOPRESTAZIONE"),
                                     QStringLiteral("NOTE"),
                                     QStringLiteral("DATAULTIMAMODIFICA"),
                                     QStringLiteral("COGNOMENOME"),
                                     QStringLiteral("TEL"),
                                     QStringLiteral("ORA")};
    RigaStorico r;
    // No row gives an empty map, and Assegnazioni then treats each column as empty. Comparing a
    // slot with a missing history row thus makes every filled column count as changed.
    if (q.eof())
        return r;
    for (const QString& c : colonne) {
        const db::Field f = q.field(c);
        r[c] = {f.asString(), f.isNull() ? QVariant() : f.asVariant()};
    }
    return r;
}

// The slot as the diary holds it now.
RigaStorico LeggiSlotPerStorico(db::Database& d, db::Transaction& t, const QString& idScheda,
                                const QString& oraSlot, const QString& codiceStanza)
{
    db::Query q(d, t);
    q.setSql(QStringList{
        QStringLiteral("SELECT A.DATA,A.CODICEPROFESSIONISTA,B.ORA,B.COLORE,"),
        QStringLiteral("B.CODICEPRESTAZIONE,B.CODICECLIENTE,B.CODICECOLLEGAMENTO,"),
        QStringLiteral("B.TIPOPRESTAZIONE,B.NOTE,B.DATAULTIMAMODIFICA,B.COGNOMENOME,"),
        QStringLiteral("B.TEL"), QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON"),
        QStringLiteral("(A.ID=B.IDSCHEDA)"), QStringLiteral("WHERE (A.ID=:IDSCHEDA)"),
        QStringLiteral("AND(B.ORA=:ORA)"), QStringLiteral("AND(B.CODICESTANZA=:CODICESTANZA)")});
    q.setString(QStringLiteral("IDSCHEDA"), idScheda);
    q.setString(QStringLiteral("ORA"), oraSlot);
    q.setString(QStringLiteral("CODICESTANZA"), codiceStanza);
    q.open();
    return LeggiRigaStorico(q);
}

// The history row as it was written before the change, and its operation.
RigaStorico LeggiRigaPrecedente(db::Database& d, db::Transaction& t, const QString& idStorico,
                                QString& operazioneStorico)
{
    db::Query q(d, t);
    q.setSql(QStringList{QStringLiteral("SELECT OPERAZIONE,DATA,CODICEPROFESSIONISTA,ORA,"),
                         QStringLiteral("CODICEPRESTAZIONE,CODICECLIENTE,CODICECOLLEGAMENTO,"),
                         QStringLiteral("TIPOPRESTAZIONE,NOTE,DATAULTIMAMODIFICA,COGNOMENOME,TEL"),
                         QStringLiteral("FROM STOAGE"), QStringLiteral("WHERE (ID=:ID)")});
    q.setString(QStringLiteral("ID"), idStorico);
    q.open();
    RigaStorico prima = LeggiRigaStorico(q);
    // The query still stands on the row just read. Without a row the operation keeps the value the
    // caller gave it, an empty string in AggiornaRecordInStorico.
    if (!q.eof())
        operazioneStorico = q.field(QStringLiteral("OPERAZIONE")).asString();
    return prima;
}

// What the history row records of operation `operazione` (0 new, 1 change, 2 delete, 3 hour
// change): the slot's values, or only those that changed since `prima`.
AssegnazioniStorico Assegnazioni(const RigaStorico& slot, const RigaStorico& prima,
                                 quint8 operazione, const QString& operazioneStorico)
{
    // A missing column reads as empty text, so an absent row and an empty field compare as equal.
    auto testo = [](const RigaStorico& r, const QString& c) {
        const auto it = r.find(c);
        return it == r.end() ? QString() : it->second.testo;
    };
    auto attuale = [&](const QString& c) { return testo(slot, c); };
    auto cambiato = [&](const QString& c) { return testo(slot, c) != testo(prima, c); };
    // The value written for a column: the slot's current one, NULL when it has none.
    auto corrente = [&](const QString& c) {
        const auto it = slot.find(c);
        return it == slot.end() || it->second.testo.isEmpty() ? QVariant() : it->second.dato;
    };
    // An unchanged column becomes NULL, leaving in the history only what is different. If the
    // client goes from 12 to 15 and the service stays 3, CODICECLIENTE is written as 15 and
    // CODICEPRESTAZIONE as NULL.
    auto seCambiato = [&](const QString& c) { return cambiato(c) ? corrente(c) : QVariant(); };

    AssegnazioniStorico assegna;
    const QStringList codici{QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("CODICECLIENTE"),
                             QStringLiteral("CODICECOLLEGAMENTO"),
                             QStringLiteral("TIPOPRESTAZIONE")};
    const QStringList altri{QStringLiteral("DATAULTIMAMODIFICA"), QStringLiteral("COGNOMENOME"),
                            QStringLiteral("TEL")};
    const QString note = QStringLiteral("NOTE");
    // Records the slot's values in full. With regolaNote, a slot with no service, note, client or
    // name gets a fixed sentence in NOTE, so that the row does not look blank; other columns, such
    // as the telephone number, do not count for this test.
    auto comeNuovo = [&](bool regolaNote) {
        for (const QString& c : codici)
            assegna.emplace_back(c, corrente(c));
        const bool vuoto = attuale(QStringLiteral("CODICEPRESTAZIONE")).isEmpty() &&
                           attuale(note).isEmpty() &&
                           attuale(QStringLiteral("CODICECLIENTE")).isEmpty() &&
                           attuale(QStringLiteral("COGNOMENOME")).isEmpty();
        assegna.emplace_back(note,
                             regolaNote && vuoto
                                 ? QVariant(QStringLiteral("OPERAZIONE CON NESSUN INSERIMENTO"))
                                 : corrente(note));
        for (const QString& c : altri)
            assegna.emplace_back(c, corrente(c));
    };
    // Records only the differences from the history row. An empty senzaCambiamenti turns off the
    // sentence about no change, which the third case below needs because it puts its own text in
    // NOTE.
    auto comeModifica = [&](const QString& senzaCambiamenti) {
        for (const QString& c : codici)
            assegna.emplace_back(c, seCambiato(c));
        const bool nessuno = !cambiato(QStringLiteral("CODICEPRESTAZIONE")) &&
                             !cambiato(QStringLiteral("CODICECLIENTE")) &&
                             !cambiato(QStringLiteral("COGNOMENOME"));
        assegna.emplace_back(note, nessuno && !senzaCambiamenti.isEmpty()
                                       ? QVariant(senzaCambiamenti)
                                       : seCambiato(note));
        for (const QString& c : altri)
            assegna.emplace_back(c, seCambiato(c));
    };
    // The code is between 0 and 3 here, SlotPerStorico having refused the others, so there is no
    // default branch.
    switch (operazione) {
    case 0:
        comeNuovo(true);
        break;
    case 1:
        comeModifica(QStringLiteral("OPERAZIONE CON NESSUN CAMBIAMENTO"));
        break;
    // Nothing is assigned for a deletion: the row keeps the values RiversaRecordInStorico copied
    // while the slot existed, and the update changes only the operator.
    case 2:
        break;
    case 3:
        assegna.emplace_back(QStringLiteral("OPERAZIONE"), QStringLiteral("CAMBIO ORA"));
        // This test comes before the one on the hour: a row recorded as "NUOVO" receives the
        // slot's full values whether or not the hour differs, and its operation becomes "CAMBIO
        // ORA".
        if (operazioneStorico == QLatin1String("NUOVO")) {
            comeNuovo(false);
        } else if (cambiato(QStringLiteral("ORA"))) {
            comeModifica(QStringLiteral("OPERAZIONE CON NESSUN CAMBIAMENTO"));
        } else {
            comeModifica({});
            // comeModifica has already added an entry for NOTE, so its value is replaced in place.
            // A second entry would name the column twice in the UPDATE, which SQL does not accept.
            for (auto& [c, v] : assegna) {
                if (c == note)
                    v = QStringLiteral("CAMBIO ORA NON EFFETTUATO");
            }
        }
        break;
    }
    return assegna;
}

// The UPDATE of the history row with those values and the operator.
Istruzione AggiornamentoStorico(const AssegnazioniStorico& assegna, int operatore,
                                const QString& idStorico)
{
    // OPERATORE comes last and without a comma, which closes the list properly even when there are
    // no assignments: a deletion gives "UPDATE STOAGE SET OPERATORE=:OPERATORE WHERE (ID=:ID)".
    // Column names come from the fixed lists in Assegnazioni, while the values travel as
    // parameters.
    Istruzione upd;
    upd.sql << QStringLiteral("UPDATE STOAGE SET");
    for (const auto& [c, v] : assegna) {
        upd.sql << c + QStringLiteral("=:") + c + QLatin1Char(',');
        upd.valori[c] = v;
    }
    upd.sql << QStringLiteral("OPERATORE=:OPERATORE") << QStringLiteral("WHERE (ID=:ID)");
    upd.valori[QStringLiteral("OPERATORE")] = operatore;
    upd.valori[QStringLiteral("ID")] = idStorico;
    return upd;
}

} // namespace

// Completes the row made by RiversaRecordInStorico, whose ID is idStorico. It belongs after the
// change to the diary, because it compares the slot as it is now with the copy taken before. For a
// change of hour, `ora` must be the new hour: it is compared with the old one kept in the history
// row.
bool TDataModuleKestrumF::AggiornaRecordInStorico(const QString& idScheda, const QString& ora,
                                                  const QString& codiceStanza, quint8 operazione,
                                                  const QString& idStorico)
{
    TTabXForm* ctx = Contesto();
    const std::optional<QString> oraSlot = SlotPerStorico(ctx, operazione, ora);
    if (!oraSlot)
        return false;
    db::Database& d = ctx->IBDatabase1;
    db::Transaction& t = ctx->IBTransaction1;
    // Declared outside the try block so that the handler can log it; it is still empty if one of
    // the two readings fails.
    Istruzione upd;
    try {
        const RigaStorico slot = LeggiSlotPerStorico(d, t, idScheda, *oraSlot, codiceStanza);
        QString operazioneStorico;
        // The old history row has to be read before the update, which overwrites the very values
        // the comparison needs.
        const RigaStorico prima = LeggiRigaPrecedente(d, t, idStorico, operazioneStorico);
        upd = AggiornamentoStorico(Assegnazioni(slot, prima, operazione, operazioneStorico),
                                   ctx->GetNumUser(), idStorico);
        UnitaDiLavoro(d, t, [&] { upd.esegui(d, t); });
    } catch (const db::Error& e) {
        ErroreStorico(*ctx, upd, e);
        return false;
    }
    return true;
}

} // namespace core
