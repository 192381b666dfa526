/*
 * Runs the edit cycle of a table window: rows are posted, committed and read again through one
 * data set, with a bookmark, its validity flag and a save state carried from call to call. Tag 1
 * in the state means work is still unsaved, tag 0 that nothing is pending. ChiudiTransazione posts
 * and commits, AggiornaTabella rolls back and reopens, so a commit has to come before a refresh.
 * The new-key routines differ in where the number comes from and share one answer to a duplicate
 * key. The rest creates, sets and checks generators and calls entries of libraries loaded at run
 * time.
 */
#include "core/context/tabx_form.h"

#include "api/export.h"
#include "core/archivio/catalogo.h"
#include "core/datasets/edit_tabella.h"
#include "core/print/chiamata_wumo.h"
#include "platform/os/library.h"
#include "platform/ui/prompts.h"

#include <QRegularExpression>

#include <cstdint>

// The context object's edit cycle over a table data set (the simple table windows and their
// save button), its generators, and its calls into sibling libraries.

namespace core {

QString MessaggioCodiceDuplicato(const QString& codice)
{
    return QStringLiteral("Attenzione: il codice ") + codice +
           QStringLiteral(" è già stato registrato, probabilmente da un altro operatore.\r\n"
                          "Il record non è stato salvato: assegnare un nuovo codice e "
                          "riprovare.");
}

// ---------------------------------------------------------------------------------------------
// The edit cycle

namespace {

// Tag 0 is what makes Annulla, Chiudi and AggiornamentoDaPulsante skip their questions.
void verde(TTabXForm& ctx, TStatoSalva& s)
{
    s.Imposta(0, ctx.PercorsoVerde);
}

// With tag 1 those three ask the user before work is kept or dropped.
void rosso(TTabXForm& ctx, TStatoSalva& s)
{
    s.Imposta(1, ctx.PercorsoRosso);
}

// Uncommitted work is lost here. An idle transaction is just started, so the caller gets an active
// one either way.
void riavvia(db::Transaction& t)
{
    if (t.active())
        t.rollback();
    t.start();
}

} // namespace

// The data set is reopened after the restart, so its rows are read inside the new transaction.
// Whatever was not committed is rolled back on the way: a caller that wants to keep it commits
// first. The bookmark is used only when `vai` is true, which is why callers pass the validity flag
// that travels with it.
void TTabXForm::AggiornaTabella(TDataSetTabella& ds, QVariant& segnalibro, bool vai)
{
    ds.Chiudi();
    riavvia(ds.Transazione());
    ds.Apri();
    if (vai)
        ds.VaiASegnalibro(segnalibro);
}

namespace {

// Writes the pending change. A key another operator stored meanwhile is explained as on the
// new-key paths: the row is not stored, the data set goes back to browsing the fresh rows and
// the answer is false.
bool scriviInSospeso(TTabXForm& ctx, TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                     TStatoSalva& stato)
{
    try {
        // A move by zero rows keeps the cursor in place but makes the data set post its pending
        // edit; this is where a taken key is refused.
        ds.Sposta(0);
        return true;
    } catch (const db::Error& e) {
        if (!e.isDuplicateKey())
            throw;
        // Read before Annulla, which discards the refused row together with its key.
        const QString chiave = ds.Valore(0).toString();
        ds.Annulla();
        ui::prompts().warning(MessaggioCodiceDuplicato(chiave));
        ctx.AggiornaTabella(ds, segnalibro, valido);
        verde(ctx, stato);
        return false;
    }
}

} // namespace

// With the data set open, the pending edit is posted, the position remembered and the transaction
// committed; with it closed, there is just the commit. After a refused key it returns early:
// scriviInSospeso has then already rolled back, reopened the table and set the state to green, and
// `valido` keeps its old value.
void TTabXForm::ChiudiTransazione(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                                  TStatoSalva& stato)
{
    db::Transaction& t = ds.Transazione();
    if (ds.Aperto()) {
        if (!scriviInSospeso(*this, ds, segnalibro, valido, stato))
            return;
        // Taken after the post, so that it marks the row as stored, new rows included.
        segnalibro = ds.Segnalibro();
        if (t.active())
            t.commit();
        valido = true;
    } else {
        if (t.active())
            t.commit();
        // A closed data set has no current row, so the next refresh must not use the old bookmark.
        valido = false;
    }
    verde(*this, stato);
}

// The commit comes first because the refresh rolls back whatever is still active. A database error
// other than a duplicate key leaves before the refresh, with the data set as it was.
void TTabXForm::ChiudiTransEAggiorna(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                                     TStatoSalva& stato)
{
    ChiudiTransazione(ds, segnalibro, valido, stato);
    AggiornaTabella(ds, segnalibro, valido);
}

namespace {

// A new key can meet a row another operator stored meanwhile (or a generator left behind the
// stored keys): the user is told so in plain words and the new row is dropped.
template <typename F>
void conChiaveNuova(TTabXForm& ctx, TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                    F&& passi)
{
    try {
        passi();
    } catch (const db::Error& e) {
        if (!e.isDuplicateKey())
            throw;
        // Field 0 holds the refused key only while the data set is inserting. When the row was
        // sent by plain SQL, field 0 belongs to whatever row the cursor is on, so it is not quoted
        // to the user.
        const QString chiave = ds.StatoAttuale() == TDataSetTabella::Stato::Inserimento
                                   ? ds.Valore(0).toString()
                                   : QString();
        ds.Annulla();
        ui::prompts().warning(MessaggioCodiceDuplicato(chiave));
        ctx.AggiornaTabella(ds, segnalibro, valido);
    }
}

// A new row whose key follows `n`, written at once.
void nuovaRigaScritta(TTabXForm& ctx, TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                      TStatoSalva& stato, qint64 n)
{
    // A duplicate met while posting is already answered by scriviInSospeso inside the closing
    // call; this wrapper answers one raised by the other steps, such as the commit.
    conChiaveNuova(ctx, ds, segnalibro, valido, [&] {
        ds.Aggiungi();
        // With 41 as the key found by the caller, the new row gets 42.
        ds.ImpostaValore(0, n + 1);
        ctx.ChiudiTransEAggiorna(ds, segnalibro, valido, stato);
    });
}

} // namespace

// The number follows the key of the last row as the data set orders them, so it is the highest one
// only if the data set is sorted by its first field.
void TTabXForm::NuovoIntSuLast(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                               TStatoSalva& stato)
{
    // Pending work is stored and the rows read again first, so that the last row is looked up
    // among current data.
    ChiudiTransEAggiorna(ds, segnalibro, valido, stato);
    ds.Ultimo();
    const qint64 n = ds.Valore(0).toLongLong();
    nuovaRigaScritta(*this, ds, segnalibro, valido, stato, n);
}

// Asks the database for the highest key, so the result does not depend on how the data set is
// sorted.
void TTabXForm::NuovoIntSuMax(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                              TStatoSalva& stato, const QString& tabella)
{
    ChiudiTransEAggiorna(ds, segnalibro, valido, stato);
    db::Transaction& t = ds.Transazione();
    // A table name cannot be a bound parameter and goes into the SQL text, so it is checked before
    // the statement is built.
    db::requireKnownTable(ds.Archivio(), t, tabella);
    db::Query q(ds.Archivio(), t);
    q.setSql(QStringLiteral("SELECT MAX(") + db::quotedIdentifier(ds.NomeCampo(0)) +
             QStringLiteral(") FROM ") + tabella);
    q.open();
    // MAX over an empty table is NULL: it counts as 0 and the first row gets key 1.
    const qint64 n = q.field(0).isNull() ? 0 : q.field(0).asInt64();
    // Closed before the insertion, which commits and restarts the transaction this query runs in.
    q.close();
    nuovaRigaScritta(*this, ds, segnalibro, valido, stato, n);
}

// Unlike the two routines above, it uses the number as drawn, without adding 1, and stops after
// the post: the row is not committed until the user saves, hence the red state at the end.
void TTabXForm::NuovoIntSuGeneratore(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                                     TStatoSalva& stato, const QString& nomeGeneratore)
{
    ChiudiTransEAggiorna(ds, segnalibro, valido, stato);
    // Firebird generators stand outside transactions, so a number drawn for a row that is later
    // cancelled is not given back.
    const qint64 n = ValoreGeneratoreConPasso(nomeGeneratore, ds.Archivio(), 1);
    conChiaveNuova(*this, ds, segnalibro, valido, [&] {
        ds.Aggiungi();
        ds.ImpostaValore(0, n);
        ds.Sposta(0);
        rosso(*this, stato);
    });
}

// Inserts by SQL a row with nothing but its key, so the table must accept nulls or have defaults
// in its other columns. The row is committed at once and then read through the refreshed data set.
void TTabXForm::NuovoIntSuGenSQL(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                                 TStatoSalva& stato, const QString& tabella,
                                 const QString& nomeGeneratore)
{
    // Counts only if the pending row is refused: the refresh then ignores the old bookmark.
    // Otherwise ChiudiTransazione sets the flag itself.
    valido = false;
    ChiudiTransEAggiorna(ds, segnalibro, valido, stato);
    const qint64 n = ValoreGeneratoreConPasso(nomeGeneratore, ds.Archivio(), 1);
    db::Transaction& t = ds.Transazione();
    db::requireKnownTable(ds.Archivio(), t, tabella);
    conChiaveNuova(*this, ds, segnalibro, valido, [&] {
        db::Query q(ds.Archivio(), t);
        q.setSql(QStringList{QStringLiteral("INSERT INTO ") + tabella + QStringLiteral("(") +
                                 db::quotedIdentifier(ds.NomeCampo(0)) + QStringLiteral(")"),
                             QStringLiteral("VALUES (:N)")});
        q.setInt(QStringLiteral("N"), n);
        q.execute();
        valido = false;
        ChiudiTransEAggiorna(ds, segnalibro, valido, stato);
        // The bookmark taken while closing is that of the row the cursor was on, not of the
        // inserted one; the cursor is moved to the first row instead.
        ds.Primo();
    });
}

// The question is asked only in the red state. The refresh does the undoing: its rollback also
// takes back rows already posted but not committed, such as those of NuovoIntSuGeneratore.
void TTabXForm::Annulla(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                        TStatoSalva& stato)
{
    if (stato.Tag() != 1 ||
        !ui::prompts().yesNo(QStringLiteral("Conferma l'annullamento delle modifiche apportate?")))
        return;
    verde(*this, stato);
    AggiornaTabella(ds, segnalibro, valido);
}

bool TTabXForm::Elimina(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                        TStatoSalva& stato)
{
    // Bookmark and key are both taken before the refresh, which closes the data set and may leave
    // the cursor on another row.
    QVariant ricordato = ds.Segnalibro();
    const QString chiave = ds.Aperto() ? ds.Valore(0).toString() : QString();
    AggiornaTabella(ds, ricordato, valido);
    if (ds.Vuoto()) {
        ui::prompts().information(QStringLiteral("La tabella è vuota"));
        return false;
    }
    if (!ui::prompts().yesNo(QStringLiteral("Conferma la cacellazione del record?")))
        return false;
    // The row is searched again by key in the fresh data, so the deletion cannot hit a neighbour
    // when the original is gone.
    if (!ds.Trova(ds.NomeCampo(0), chiave)) {
        ui::prompts().warning(QStringLiteral("Questo record è già stato cancellato da un altro "
                                             "utente in un'altra sessione di lavoro"));
        return false;
    }
    try {
        ds.Elimina();
    } catch (const db::Error&) {
        ui::prompts().warning(QStringLiteral("Impossibile cancellare questo record, altri "
                                             "utenti stanno lavorando su questo record."));
        return false;
    }
    ChiudiTransazione(ds, segnalibro, valido, stato);
    AggiornaTabella(ds, ricordato, valido);
    return true;
}

void TTabXForm::Azzera(TDataSetTabella& ds, QVariant& segnalibro, bool& valido, TStatoSalva& stato,
                       const QString& tabella)
{
    if (!ui::prompts().yesNo(QStringLiteral("Confermare l'azzeramento della tabella?")))
        return;
    try {
        // Drops unsaved edits first; the closing call below would otherwise post them into the
        // emptied table.
        AggiornaTabella(ds, segnalibro, valido);
        db::Transaction& t = ds.Transazione();
        db::requireKnownTable(ds.Archivio(), t, tabella);
        db::Query q(ds.Archivio(), t);
        q.setSql(QStringLiteral("DELETE FROM ") + tabella);
        q.execute();
        ChiudiTransEAggiorna(ds, segnalibro, valido, stato);
    } catch (const db::Error&) {
        ui::prompts().information(QStringLiteral("Impossibile azzerare la tabella!"));
    }
}

// Only a refusal does work here: the edit is cancelled and the transaction rolled back and started
// again.
void TTabXForm::Chiudi(TDataSetTabella& ds, TStatoSalva& stato)
{
    if (stato.Tag() != 1 || ui::prompts().yesNo(QStringLiteral("Salvare le modifiche apportate?")))
        return;
    db::Transaction* t = ds.Archivio().defaultTransaction();
    if (t && t->active()) {
        ds.Annulla();
        riavvia(*t);
    }
}

// Every path that is not refused ends in the same commit and refresh; what differs is whether the
// pending edit is posted or dropped before it.
void TTabXForm::AggiornamentoDaPulsante(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                                        TStatoSalva& stato)
{
    if (stato.Tag() == 1) {
        if (ui::prompts().yesNo(QStringLiteral(
                "Attenzione: sono state fatte delle modifiche che non sono state ancora "
                "salvate. Prima di aggiornare la griglia si desidera salvare gli "
                "aggiornamenti?"))) {
            // After a refused key the table has already been refreshed, so nothing is left to do.
            if (!scriviInSospeso(*this, ds, segnalibro, valido, stato))
                return;
            verde(*this, stato);
        } else {
            // The unwanted edit has to go now, since the closing call below would post and commit
            // it.
            ds.Annulla();
            if (db::Transaction* t = ds.Archivio().defaultTransaction())
                riavvia(*t);
        }
    }
    ChiudiTransEAggiorna(ds, segnalibro, valido, stato);
}

// Takes the row's lock before the user starts typing, by an update that changes no value. The lock
// lasts until the transaction ends, so the save, the cancel or the refresh releases it. A false
// answer means the edit must not begin.
bool TTabXForm::EventoBeforeEditDataSet(TDataSetTabella& ds, TStatoSalva& stato,
                                        const QString& tabella)
{
    try {
        db::Transaction* t = ds.Archivio().defaultTransaction();
        // Caught below, so a missing transaction is answered like a busy record.
        if (!t)
            throw db::Error(QStringLiteral("Nessuna transazione"));
        db::requireKnownTable(ds.Archivio(), *t, tabella);
        const QString k = db::quotedIdentifier(ds.NomeCampo(0));
        db::Query q(ds.Archivio(), *t);
        // For a key field CODICE this sets CODICE to itself where CODICE equals the current key:
        // no data changes, yet the server treats the row as written by this transaction.
        q.setSql(QStringList{QStringLiteral("UPDATE ") + tabella,
                             QStringLiteral("SET ") + k + QLatin1Char('=') + k,
                             QStringLiteral("WHERE ") + k + QStringLiteral("=:CHIAVE")});
        q.setValue(QStringLiteral("CHIAVE"), ds.Valore(0));
        q.execute();
    } catch (const db::Error&) {
        ui::prompts().warning(QStringLiteral(
            "Attenzione: altri utenti stanno lavorando su questo record. Provare ad aggiornare "
            "la griglia. Nel caso in cui questo messaggio riapparisse, provare ad editare il "
            "record in un secondo momento."));
        return false;
    }
    rosso(*this, stato);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Generators

QString TTabXForm::ValoreGeneratore(const QString& nome)
{
    // Each call advances the generator by one, even if the caller then ignores the number.
    return QString::number(ValoreGeneratoreConPasso(nome, IBDatabase1, 1));
}

bool TTabXForm::CreaGeneratore(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                               TStatoSalva& stato, const QString& nome)
{
    try {
        db::requirePlainIdentifier(nome);
        db::Query q(ds.Archivio(), ds.Transazione());
        q.setSql(QStringLiteral("CREATE GENERATOR ") + nome);
        q.execute();
        // The new generator becomes visible to other transactions with this commit, which also
        // stores any edit pending in the data set.
        ChiudiTransEAggiorna(ds, segnalibro, valido, stato);
        return true;
    } catch (const db::Error&) {
        return false;
    }
}

// True needs both steps to succeed: the statement and the closing commit.
bool TTabXForm::SetGeneratore(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                              TStatoSalva& stato, const QString& nome, qint64 valore)
{
    bool fatto = false;
    try {
        db::requirePlainIdentifier(nome);
        db::Query q(ds.Archivio(), ds.Transazione());
        // For a generator G and the value 100 the text is SET GENERATOR G TO 100, and the next
        // draw by one gives 101.
        q.setSql(QStringLiteral("SET GENERATOR %1 TO %2").arg(nome).arg(valore));
        q.execute();
        fatto = true;
    } catch (const db::Error&) {
    }
    // Runs even if the statement failed, so the data set is committed and refreshed in both cases.
    try {
        ChiudiTransEAggiorna(ds, segnalibro, valido, stato);
    } catch (const db::Error&) {
        fatto = false;
    }
    return fatto;
}

bool TTabXForm::CheckGeneratore(TDataSetTabella& ds, const QString& nome)
{
    db::Transaction& t = ds.Transazione();
    t.ensureStarted();
    // Names created without quotes, as CreaGeneratore does, are stored in capitals, hence the
    // conversion before the search.
    return db::generatorExists(ds.Archivio(), t, nome.toUpper());
}

// ---------------------------------------------------------------------------------------------
// Sibling libraries

namespace {

// A library name as the system gives it ("Wumo", "Vendu.dll"), reduced to the bare name;
// empty when it names a folder or a path, which would reach outside the libraries' folder.
QString nomeLibreria(QString nome)
{
    // "Vendu.DLL" becomes "Vendu". A name with a slash, a dot or a blank left in it fails the
    // pattern below and comes back empty, as does ".dll" alone.
    if (nome.endsWith(QStringLiteral(".dll"), Qt::CaseInsensitive))
        nome.chop(4);
    static const QRegularExpression semplice(QStringLiteral("^[A-Za-z0-9_]+$"));
    return semplice.match(nome).hasMatch() ? nome : QString();
}

using EntrataIntera = void(VELMO_CALL*)(int32_t argomento);
// The print library's data-set entries take the data (a db::Query for ShowWumo11FormD, a
// db::MemTable for ShowWumo11MemFormD) and the cell of the context, from whose MemTabX they
// read TitoloStampa and NomeReport. A missing library or entry stays silent.
void stampaConDll(TTabXForm& ctx, const QString& titolo, const QString& report, void* dati,
                  const char* entrata)
{
    // Both values must be in the context before the call, because the library reads them from
    // there.
    ctx.SetV(QStringLiteral("TitoloStampa"), titolo);
    ctx.SetV(QStringLiteral("NomeReport"), report);
    // A local cell: its address is good until this function returns, so the library must not keep
    // it.
    TCellaContesto cella{&ctx};
    const RispostaWumo r = ChiamaWumoDati(entrata, dati, &cella);
    if (r.esito != EsitoWumo::Errore)
        return;
    // The library's reason follows, so that the user learns what to mend.
    QString testo = QStringLiteral("Errore nell'accesso alla DLL Wumo delle stampe");
    if (!r.messaggio.isEmpty())
        testo += QLatin1Char('\n') + r.messaggio;
    ui::prompts().error(testo);
}

} // namespace

// An unusable name, a library that does not load and an entry that is not found all end without a
// message.
void TTabXForm::AvviaFunzXDll(const QString& libreria, const QString& funzione, int argomento)
{
    const QString nome = nomeLibreria(libreria);
    if (nome.isEmpty() || funzione.isEmpty())
        return;
    // Loaded libraries stay loaded: what the entry opened may live on after it returns.
    static std::vector<std::unique_ptr<os::Library>> caricate;
    auto lib = std::make_unique<os::Library>(nome);
    if (!lib->load())
        return;
    // Nothing checks the signature: the entry must use the VELMO_CALL convention and take one
    // 32-bit integer.
    auto fn = reinterpret_cast<EntrataIntera>(lib->function(funzione.toUtf8().constData()));
    // Stored before the call, so the library stays loaded whatever the entry does. Moving the
    // pointer does not move the library object, and `fn` remains good.
    caricate.push_back(std::move(lib));
    if (fn)
        fn(argomento);
}

// The data travel as an untyped pointer, so the entry name is what tells the library their type:
// this one must go with a db::Query.
void TTabXForm::LanciaStampaConDll(const QString& titolo, const QString& report, db::Query& dati)
{
    stampaConDll(*this, titolo, report, &dati, "ShowWumo11FormD");
}

// The entry for a db::MemTable; exchanging the two names would make the library read the wrong
// type.
void TTabXForm::LanciaStampaConDll(const QString& titolo, const QString& report,
                                   db::MemTable& dati)
{
    stampaConDll(*this, titolo, report, &dati, "ShowWumo11MemFormD");
}

} // namespace core
