/*
 * Serves the client register's reads and writes on two archives: the main one (IBDatabase1) and
 * the accounting one, which is either the relational IBDatabase5 or local tables under
 * "ContabDir", as the "StandardContabilita" setting says. Simple lookups go through Leggi on a
 * short transaction of their own; relational writes open their own transaction too, except
 * AggiornaDatiAnagrafici, which works in the caller's. A client must be stored in the main archive
 * before SincronizzaDatiContabili can copy it, and the copy must exist before CreaContoAutomatico
 * can link an account to it. For a deletion, ClienteContabile, MovimentiConto and
 * RiferimentoCliente supply the facts and EliminaClienteContabile removes the accounting side. The
 * free functions at the end build the list's SQL and columns, the fiscal-code check and the search
 * requests.
 */
#include "clients/clienti/dati_clienti.h"

#include "core/errori/guardia.h"
#include "core/text/codice_fiscale.h"
#include "core/text/layout_testo.h"
#include "core/text/stringhe.h"
#include "documents/contabilita/contabilita.h"
#include "platform/db/db.h"
#include "platform/localtables/local_table.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

#include <QSet>

namespace clients {

namespace {

// A first column read on its own read-only transaction.
QStringList Leggi(db::Database& archivio, const QStringList& sql, const QVariantMap& valori = {})
{
    db::Transaction t(archivio, db::TransactionOptions::readOnly());
    // Declared after the transaction, so it is destroyed before it, also when an exception leaves
    // the function.
    db::Query q(archivio, t);
    q.setSql(sql);
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        q.setValue(it.key(), it.value());
    // Each row becomes one string, its fields joined by the control character U+001F. With a
    // single column the string is the plain value; with more, the caller splits it with section(),
    // as DecodificaAsl does. An empty list means that no row was found.
    QStringList righe;
    for (q.open(); !q.eof(); q.next()) {
        QStringList campi;
        for (int i = 0; i < q.fieldCount(); ++i)
            campi << q.field(i).asString();
        righe << campi.join(QChar(0x1F));
    }
    q.close();
    t.commit();
    return righe;
}

// Shared by both forms of accounting archive, so that a failed copy reads the same to the user
// whichever one refused it.
QString MessaggioCopia(const QString& codice, const QString& errore)
{
    return QStringLiteral("Errore interno durante l'aggiornamento dei dati del cliente ") +
           codice + QStringLiteral(" nell'anagrafica della contabilità:\r") + errore;
}

} // namespace

QString TDatiClienti::Impostazione(const QString& nome)
{
    return ctx_.ValoreTabX(nome, false);
}

QStringList TDatiClienti::Descrizioni(const QString& tabella)
{
    // A table name cannot be a bound parameter and is joined to the SQL text, so only the names in
    // this set are let through. A new list must be added here before a caller can ask for it.
    static const QSet<QString> liste{QStringLiteral("STATUS"), QStringLiteral("MOTIVI"),
                                     QStringLiteral("AZIONE"), QStringLiteral("CLCLI1"),
                                     QStringLiteral("CLCLI2"), QStringLiteral("INFORTUNISTICA")};
    if (!liste.contains(tabella))
        throw db::Error(QStringLiteral("Lista sconosciuta: ") + tabella);
    return Leggi(ctx_.IBDatabase1, {QStringLiteral("SELECT DESCRIZIONE FROM ") + tabella,
                                    QStringLiteral("ORDER BY DESCRIZIONE")});
}

// Returns false for an empty or unknown code and then leaves `ragsoc` as the caller had it, so the
// result must be tested before the text is used. DecodificaCliente and DecodificaAsl follow the
// same rule.
bool TDatiClienti::DecodificaPersona(const QString& codice, QString& ragsoc)
{
    if (codice.isEmpty())
        return false;
    // The code is bound after ConAccentoAcuto, the same conversion the writes in this unit apply
    // to names, so that typed text is compared in the stored form.
    const QStringList r = Leggi(
        ctx_.IBDatabase1,
        {QStringLiteral("SELECT RAGSOC FROM PERSONE"), QStringLiteral("WHERE CODICE=:CODICE")},
        {{QStringLiteral("CODICE"), core::ConAccentoAcuto(codice)}});
    if (r.isEmpty())
        return false;
    ragsoc = r.first();
    return true;
}

bool TDatiClienti::DecodificaCliente(const QString& codice, QString& ragsoc)
{
    if (codice.isEmpty())
        return false;
    // Same lookup as DecodificaPersona, on the register itself.
    const QStringList r = Leggi(ctx_.IBDatabase1,
                                {QStringLiteral("SELECT"), QStringLiteral("  RAGSOC"),
                                 QStringLiteral("FROM"), QStringLiteral("  CLIENTI"),
                                 QStringLiteral("WHERE"), QStringLiteral("  CODICE=:CODICE")},
                                {{QStringLiteral("CODICE"), core::ConAccentoAcuto(codice)}});
    if (r.isEmpty())
        return false;
    ragsoc = r.first();
    return true;
}

bool TDatiClienti::DecodificaAsl(const QString& codice, QString& descrizione, QString& istat)
{
    if (codice.isEmpty())
        return false;
    const QStringList r = Leggi(ctx_.IBDatabase1,
                                {QStringLiteral("SELECT DESCRIZIONE,CODICEISTAT FROM ASL"),
                                 QStringLiteral("WHERE CODICE=:CODICE")},
                                {{QStringLiteral("CODICE"), core::ConAccentoAcuto(codice)}});
    if (r.isEmpty())
        return false;
    // The row arrives as "description U+001F istat": section 0 is the first selected column and
    // section 1 the second. Changing the column order in the SELECT means changing these indexes
    // too.
    descrizione = r.first().section(QChar(0x1F), 0, 0);
    istat = r.first().section(QChar(0x1F), 1, 1);
    return true;
}

// Gives the smaller of the column's length and `massimo`, where zero or less on either side means
// no limit known. Column 30 with maximum 40 gives 30; column 30 with maximum 20 gives 20; column
// 30 with maximum 0 gives 30; an unknown column length gives `massimo` unchanged.
int TDatiClienti::LunghezzaCampo(const QString& colonna, int massimo)
{
    db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    const int colonnaArchivio =
        db::columnCharLength(ctx_.IBDatabase1, t, QStringLiteral("CLIENTI"), colonna);
    t.commit();
    return colonnaArchivio > 0 && (massimo <= 0 || colonnaArchivio < massimo) ? colonnaArchivio
                                                                              : massimo;
}

bool TDatiClienti::EsisteCliente(const QString& codice)
{
    // An empty code is answered without a query. COUNT(*) yields one row, so value(0) holds the
    // number as text.
    return !codice.isEmpty() &&
           Leggi(ctx_.IBDatabase1,
                 {QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"),
                  QStringLiteral("FROM"), QStringLiteral("  CLIENTI"), QStringLiteral("WHERE"),
                  QStringLiteral("  CODICE=:CODICE")},
                 {{QStringLiteral("CODICE"), core::ConAccentoAcuto(codice)}})
                   .value(0)
                   .toInt() > 0;
}

// Counts the clients other than `escluso` that carry this fiscal code, so a client being edited
// does not clash with its own stored row.
int TDatiClienti::AltriClientiConCodiceFiscale(const QString& cf, const QString& escluso)
{
    return Leggi(ctx_.IBDatabase1,
                 {QStringLiteral("SELECT"), QStringLiteral("   COUNT(*) AS TOT"),
                  QStringLiteral("FROM"), QStringLiteral("   CLIENTI"), QStringLiteral("WHERE"),
                  QStringLiteral("   (CF=:CF)"), QStringLiteral("   AND(CODICE<>:CODICE)")},
                 {{QStringLiteral("CF"), cf}, {QStringLiteral("CODICE"), escluso}})
        .value(0)
        .toInt();
}

// Returns the whole row, keyed by upper-case column name, so callers look up "RAGSOC" whatever
// case the driver reports. An empty map means that the client does not exist, which
// SincronizzaDatiContabili relies on.
QVariantMap TDatiClienti::Cliente(const QString& codice)
{
    QVariantMap riga;
    db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    db::Query q(ctx_.IBDatabase1, t);
    q.setSql(QStringLiteral("SELECT * FROM CLIENTI WHERE CODICE=:CODICE"));
    q.setString(QStringLiteral("CODICE"), codice);
    q.open();
    if (!q.eof())
        for (int i = 0; i < q.fieldCount(); ++i)
            riga.insert(q.fieldName(i).toUpper(), q.field(i).asVariant());
    q.close();
    t.commit();
    return riga;
}

// The one test that picks the accounting archive: exactly "FB" means IBDatabase5, anything else,
// an unset value included, means the local tables. The methods that serve both forms branch on it.
bool TDatiClienti::ContabilitaRelazionale() const
{
    return ctx_.GetV(QStringLiteral("StandardContabilita")) == QStringLiteral("FB");
}

// True only when the row holds exactly "1". An archive that is not connected and a missing row
// both give false; in the second case value(0) is an empty string.
bool TDatiClienti::ModoContabScad()
{
    if (!ctx_.IBDatabase5.connected())
        return false;
    return Leggi(ctx_.IBDatabase5,
                 {QStringLiteral("SELECT"), QStringLiteral("  TESTO"), QStringLiteral("FROM"),
                  QStringLiteral("  TABX"), QStringLiteral("WHERE"),
                  QStringLiteral("  NOME='ModoContabScad'")})
               .value(0) == QStringLiteral("1");
}

// A probe to run before page 2 or the copy is used: it tries a real access, and on failure warns
// the user itself, so the caller need only act on the result.
bool TDatiClienti::ClientiContabilitaApribili()
{
    if (!ContabilitaRelazionale()) {
        try {
            // Opening and closing is the whole test; a missing or unreadable table shows up as a
            // localtables::Error.
            localtables::Table t(
                os::joinPath(os::nativePath(ctx_.GetV(QStringLiteral("ContabDir"))),
                             QStringLiteral("CLIENTI")),
                QStringLiteral("CLIENTI.DB"));
            t.open();
            t.close();
            return true;
        } catch (const localtables::Error&) {
            ui::prompts().warning(QStringLiteral(
                "Attenzione: Problema con l'apertura della tabella Clienti della contabilita!"));
            return false;
        }
    }
    try {
        if (!ctx_.IBDatabase5.connected())
            throw db::Error(QStringLiteral("archivio contabile non collegato"));
        // The rows are ignored: what counts is that the statement runs. An empty customers table
        // therefore passes.
        Leggi(ctx_.IBDatabase5, {QStringLiteral("SELECT FIRST 1"), QStringLiteral("   CODICE"),
                                 QStringLiteral("FROM"), QStringLiteral("   CLIENTI")});
        return true;
    } catch (const db::Error&) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: Problema con l'apertura dei Clienti della contabilita!"));
        return false;
    }
}

// Reports failures to the user itself and returns false. The client is read back on a new
// transaction, not taken from the window, so the changes to page 1 must be committed first or the
// old values would be copied.
bool TDatiClienti::SincronizzaDatiContabili(const QString& codice)
{
    const QVariantMap cliente = Cliente(codice);
    // Another operator may have deleted the client since it was shown; stopping here keeps an
    // empty record out of the accounting archive.
    if (cliente.isEmpty()) {
        ui::prompts().warning(MessaggioCopia(
            codice, QStringLiteral("il cliente non è più nell'anagrafica principale")));
        return false;
    }
    if (!ContabilitaRelazionale()) {
        try {
            // The local tables have no transaction here: the call writes straight to them and
            // signals failure with localtables::Error, not db::Error, hence the separate handler.
            documents::ScriviClienteContabileLocale(ctx_.GetV(QStringLiteral("ContabDir")),
                                                    cliente);
            return true;
        } catch (const localtables::Error& e) {
            ui::prompts().warning(MessaggioCopia(codice, e.message()));
            return false;
        }
    }
    try {
        // Raised as a db::Error so that a missing connection takes the same path as a failed
        // write: one warning with the client's code, then false.
        if (!ctx_.IBDatabase5.connected())
            throw db::Error(QStringLiteral("archivio contabile non collegato"));
        // A transaction of its own, read committed: a customer the accounting program changed
        // since an older snapshot is written over, not refused as a conflict.
        db::Transaction t(ctx_.IBDatabase5, db::TransactionOptions::waitAtMost(
                                                documents::kAttesaRiversamentoSecondi));
        documents::ScriviClienteContabile(ctx_, t, cliente, documents::TCopiaCliente::Anagrafica);
        t.commit();
        return true;
    } catch (const db::Error& e) {
        ui::prompts().warning(MessaggioCopia(codice, core::TestoErroreArchivio(e)));
        return false;
    }
}

// Appends exactly six characters to the prefix, padding short codes with zeros and keeping the end
// of long ones. With prefix "15001", code "123" gives "15001000123" and code "10000001" gives
// "15001000001".
QString TDatiClienti::CodiceContoAutomatico(const QString& mastro, const QString& codiceCliente)
{
    const QString parte = codiceCliente.size() <= 6
                              ? codiceCliente.rightJustified(6, QLatin1Char('0'))
                              : codiceCliente.right(6);
    return mastro + parte;
}

// Creates the client's ledger account if it is not there yet and links it to the client's row in
// the accounting archive. The row must already have been copied there. The reads come before the
// try block, so a db::Error from them reaches the caller, while errors of the write are shown here
// and return false.
bool TDatiClienti::CreaContoAutomatico(const QString& codiceCliente)
{
    const QString mastro = Impostazione(QStringLiteral("MastroContoAuto"));
    const QString conto = CodiceContoAutomatico(mastro, codiceCliente);
    const QString ragsoc = Cliente(codiceCliente).value(QStringLiteral("RAGSOC")).toString();
    QString descrizione;
    core::SpezzaRigaTesto(ragsoc, descrizione, 0, 30);

    // Read committed in a transaction of its own: the accounts and clients other operators
    // have stored count.
    const QStringList esistente = Leggi(
        ctx_.IBDatabase5,
        {QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"), QStringLiteral("FROM"),
         QStringLiteral("  PCONTI"), QStringLiteral("WHERE"), QStringLiteral("  CODICE=:CONTO")},
        {{QStringLiteral("CONTO"), conto}});
    // Two client codes with the same last six characters (10000001 and 20000001) give the
    // same account: it is never given to a second client.
    const QStringList altri =
        Leggi(ctx_.IBDatabase5,
              {QStringLiteral("SELECT CODICE FROM CLIENTI"),
               QStringLiteral("WHERE CONTO=:CONTO AND CODICE<>:CODICE"),
               QStringLiteral("ORDER BY CODICE")},
              {{QStringLiteral("CONTO"), conto}, {QStringLiteral("CODICE"), codiceCliente}});
    // Checked before anything is written, so a refusal leaves both the chart of accounts and the
    // client's row as they were.
    if (!altri.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Attenzione: il conto ") + conto +
                              QStringLiteral(" è già abbinato al cliente ") + altri.first() +
                              QStringLiteral(" in contabilità: al cliente corrente non è stato "
                                             "abbinato alcun conto"));
        return false;
    }
    // An account that is there but belongs to no other client is reused: the user is told, the
    // insert is skipped and the link is still made.
    const bool presente = esistente.value(0).toInt() > 0;
    if (presente)
        ui::prompts().warning(
            QStringLiteral("Esiste già un conto abbinato al codice del cliente corrente"));
    // Remembers which step was under way, only to choose the error text. It turns true before the
    // UPDATE, so a failed commit is reported as a failure of the assignment.
    bool assegnazione = false;
    try {
        // The account and its assignment are one unit: both or neither.
        db::Transaction t(ctx_.IBDatabase5, db::TransactionOptions::waitAtMost(
                                                documents::kAttesaRiversamentoSecondi));
        {
            // The inner block ends the life of both queries before the transaction is committed.
            if (!presente) {
                db::Query q(ctx_.IBDatabase5, t);
                q.setSql(QStringList{
                    QStringLiteral("INSERT INTO PCONTI("),
                    QStringLiteral("CODICE,MASTRO,CONTO,SOTTOCONTO,DESCRIZIONE,NATURA,TIPO,"),
                    QStringLiteral("DATAULTIMOAGGIORNAMENTO,PROGRDARE,PROGRAVERE,TOTALEAPDARE,"),
                    QStringLiteral("TOTALEAPAVERE,SALDOAPERTURADARE,SALDOAPERTURAAVERE"),
                    QStringLiteral(")"), QStringLiteral("VALUES("),
                    QStringLiteral(":CODICE,:MASTRO,:CONTO,:SOTTOCONTO,:DESCRIZIONE,'PA',3,"),
                    QStringLiteral("CURRENT_DATE,0,0,0,0,0,0"), QStringLiteral(")")});
                q.setString(QStringLiteral("CODICE"), conto);
                // Cuts the account at fixed positions 2, 3 and 6 long: "15001000123" becomes "15",
                // "001" and "000123". This fits a five-character prefix followed by the six
                // characters of CodiceContoAutomatico; a change to either length must be made here
                // as well.
                q.setString(QStringLiteral("MASTRO"), conto.mid(0, 2));
                q.setString(QStringLiteral("CONTO"), conto.mid(2, 3));
                q.setString(QStringLiteral("SOTTOCONTO"), conto.mid(5, 6));
                // An empty description is stored as NULL, not as an empty string.
                q.setValue(QStringLiteral("DESCRIZIONE"),
                           descrizione.isEmpty() ? QVariant()
                                                 : QVariant(core::ConAccentoAcuto(descrizione)));
                q.execute();
            }
            assegnazione = true;
            db::Query a(ctx_.IBDatabase5, t);
            a.setSql(QStringList{QStringLiteral("UPDATE CLIENTI SET"),
                                 QStringLiteral("CONTO=:CONTO"), QStringLiteral("WHERE"),
                                 QStringLiteral("  CODICE=:CODICE")});
            a.setString(QStringLiteral("CONTO"), conto);
            a.setString(QStringLiteral("CODICE"), codiceCliente);
            a.execute();
            // An UPDATE that matches no row is not an error for the database, so it is turned into
            // one here. The throw skips the commit, and the account inserted just above is not
            // kept.
            if (a.rowsAffected() != 1)
                throw db::Error(QStringLiteral("il cliente ") + codiceCliente +
                                QStringLiteral(" non è nell'anagrafica della contabilità"));
        }
        t.commit();
    } catch (const db::Error& e) {
        ui::prompts().error(
            (!assegnazione
                 ? QStringLiteral("Errore interno durante la creazione del conto del paziente "
                                  "in contabilità:\r")
                 : QStringLiteral("Errore interno durante l'assegnazione del conto paziente al "
                                  "corrispondente cliente in contabilità:\r")) +
            core::TestoErroreArchivio(e));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Deletion of a client

namespace {

// The accounting program's local tables, under its folder ("ContabDir").
localtables::Table TabellaLocale(core::TTabXForm& ctx, const QString& cartella,
                                 const QString& nome)
{
    return {os::joinPath(os::nativePath(ctx.GetV(QStringLiteral("ContabDir"))), cartella), nome};
}

// Turns a missing column into an exception, so callers can use the index without testing it. A
// lookup with index -1 could otherwise pass for "record not found".
int Campo(const localtables::Table& t, const char* nome)
{
    const int i = t.fieldIndex(QLatin1String(nome));
    if (i < 0)
        throw localtables::Error(
            localtables::Error::Kind::Damaged,
            QStringLiteral("La tabella %1 non ha il campo %2").arg(t.name(), QLatin1String(nome)));
    return i;
}

// The record whose field holds exactly `valore`, or -1.
int Trova(const localtables::Table& t, int campo, const QString& valore)
{
    // A linear scan with an exact, case-sensitive comparison; the first match wins. The index is
    // good only for the table as it is now, so a removal must follow at once.
    for (int i = 0; i < t.recordCount(); ++i)
        if (t.record(i).value(campo).toString() == valore)
            return i;
    return -1;
}

// One row per column that can hold a client code. The same table may appear more than once, as
// G_RATE and CLIENTI do, when several of its columns refer to a client.
struct Riferimento
{
    // Table and column are joined to the SQL as identifiers, so they must stay constants of this
    // source.
    const char* tabella;
    const char* colonna;
    // The end of the user's message, after "associato "; it is decoded as UTF-8.
    const char* cosa;
};

// What may refer to a client, in the order the user is told. Names from here only.
const Riferimento kRiferimenti[] = {
    {"G_ESEGUITO", "CODICEPAZIENTE", "a delle prestazioni Velmo"},
    {"G_RATE", "CODICECLIENTE", "a delle rate Velmo"},
    {"G_RATE", "INTESTATARIO", "a delle rate Velmo"},
    {"PREFATT", "CODICECLIENTE", "a dei preventivi"},
    {"AGERIG", "CODICECLIENTE", "a degli appuntamenti"},
    {"TERAPIE", "CLIENTE", "a dei piani di terapia"},
    {"RICHIAMI", "CODICECLIENTE", "a dei richiami"},
    {"FATTURE", "CODICECLIENTE", "a dei documenti"},
    {"FATTUR2", "CODICECLIENTE", "a dei documenti"},
    {"FATTUR3", "CODICECLIENTE", "a dei documenti"},
    {"FTPROF", "CODICECLIENTE", "a dei documenti"},
    {"REFERTI", "CODICEPAZIENTE", "a dei referti"},
    {"CLIENTI", "INTESTATARIO", "ad altri clienti come intestatario"},
    {"CLIENTI", "PERSONACOLLEGATA", "ad altri clienti come persona collegata"},
};

} // namespace

// Looks the client up in whichever accounting archive is in use. Errors are not caught: the local
// form throws localtables::Error and the relational one db::Error, so a caller must be ready for
// both. A client that is not found comes back as the default-constructed value.
TDatiClienti::TClienteContabile TDatiClienti::ClienteContabile(const QString& codice)
{
    TClienteContabile c;
    if (!ContabilitaRelazionale()) {
        localtables::Table t =
            TabellaLocale(ctx_, QStringLiteral("CLIENTI"), QStringLiteral("CLIENTI.DB"));
        t.open();
        const int i = Trova(t, Campo(t, "Codice"), codice);
        if (i >= 0) {
            c.Presente = true;
            // Unlike "Codice", a table without "Conto" is accepted: the client then counts as
            // having no account, which an empty string expresses.
            const int conto = t.fieldIndex(QStringLiteral("Conto"));
            c.Conto = conto < 0 ? QString() : t.record(i).value(conto).toString().trimmed();
        }
        return c;
    }
    if (!ctx_.IBDatabase5.connected())
        throw db::Error(QStringLiteral("archivio contabile non collegato"));
    db::Transaction t(ctx_.IBDatabase5, db::TransactionOptions::readOnly());
    db::Query q(ctx_.IBDatabase5, t);
    q.setSql({QStringLiteral("SELECT"), QStringLiteral("   CONTO"), QStringLiteral("FROM"),
              QStringLiteral("   CLIENTI"), QStringLiteral("WHERE"),
              QStringLiteral("   CODICE=:CODICE")});
    q.setString(QStringLiteral("CODICE"), codice);
    q.open();
    if (!q.eof()) {
        c.Presente = true;
        // Trimmed so that an account made only of blanks compares as empty, which later means that
        // there is no account to check or delete.
        c.Conto = q.field(0).asString().trimmed();
    }
    q.close();
    t.commit();
    return c;
}

// Returns -1 when the account is not in the chart and 0 when it is there without movements, so
// callers must keep the two apart. The chart's form is a parameter of its own because it can
// differ from that of the customers: relational customers may go with a local chart.
qint64 TDatiClienti::MovimentiConto(const QString& conto, bool pianoRelazionale)
{
    if (!pianoRelazionale) {
        localtables::Table pconti =
            TabellaLocale(ctx_, QStringLiteral("PCONTI"), QStringLiteral("PCONTI.DB"));
        pconti.open();
        // The chart is searched first, so the movements table is not opened for an account that
        // does not exist.
        if (Trova(pconti, Campo(pconti, "Codice"), conto) < 0)
            return -1;
        localtables::Table movimenti =
            TabellaLocale(ctx_, QStringLiteral("PNOTA/PNOTAMOV"), QStringLiteral("PNOTAMOV.DB"));
        movimenti.open();
        const int campo = Campo(movimenti, "Conto");
        qint64 n = 0;
        for (int i = 0; i < movimenti.recordCount(); ++i)
            n += movimenti.record(i).value(campo).toString() == conto ? 1 : 0;
        return n;
    }
    // Both names are joined to the SQL text, so this helper must be called with literals only; the
    // account itself is bound as a parameter.
    const auto conta = [this, &conto](const char* tabella, const char* colonna) {
        return Leggi(ctx_.IBDatabase5,
                     {QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"),
                      QStringLiteral("FROM"), QStringLiteral("  ") + QLatin1String(tabella),
                      QStringLiteral("WHERE"),
                      QStringLiteral("  ") + QLatin1String(colonna) + QStringLiteral("=:CONTO")},
                     {{QStringLiteral("CONTO"), conto}})
            .value(0)
            .toLongLong();
    };
    if (conta("PCONTI", "CODICE") == 0)
        return -1;
    return conta("PNOTAMOV", "CONTO");
}

// For a check outside a deletion. During one, the overload below takes the deletion's own database
// and transaction, so that check and delete run in the same unit of work.
QString TDatiClienti::RiferimentoCliente(const QString& codice)
{
    db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    const QString riferimento = RiferimentoCliente(codice, ctx_.IBDatabase1, t);
    t.commit();
    return riferimento;
}

QString TDatiClienti::RiferimentoCliente(const QString& codice, db::Database& d,
                                         db::Transaction& t)
{
    // Stops at the first table with a match, so the user is told one reason at a time, in the
    // order of kRiferimenti. An empty result means that nothing listed there refers to the client.
    for (const Riferimento& r : kRiferimenti) {
        const QString tabella = QLatin1String(r.tabella);
        db::Query q(d, t);
        // In CLIENTI the client's own row is left out: client 123 who is its own INTESTATARIO can
        // still be deleted, while client 456 with INTESTATARIO 123 blocks it. The parameter then
        // appears twice in the text but is set once, by name.
        q.setSql(
            {QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"), QStringLiteral("FROM"),
             QStringLiteral("  ") + tabella, QStringLiteral("WHERE"),
             QStringLiteral("  ") + QLatin1String(r.colonna) + QStringLiteral("=:CODICE") +
                 (tabella == QStringLiteral("CLIENTI") ? QStringLiteral(" AND CODICE<>:CODICE")
                                                       : QString())});
        q.setString(QStringLiteral("CODICE"), codice);
        q.open();
        // COUNT(*) returns a row even when nothing matches, so the field is read without testing
        // eof().
        const qint64 n = q.field(0).asInt64();
        q.close();
        if (n > 0)
            return QStringLiteral("Attenzione: il cliente non si può eliminare perché è "
                                  "associato ") +
                   QString::fromUtf8(r.cosa);
    }
    return {};
}

// Removes the client's accounting row and, if `conto` is not empty, that account. The result names
// the step that failed, Cliente or Conto, with the reason in `errore`; Fatto means that all
// requested steps went through. It asks the user nothing, so the movements must have been checked
// beforehand with MovimentiConto.
TDatiClienti::TEsitoEliminazione TDatiClienti::EliminaClienteContabile(const QString& codice,
                                                                       const QString& conto,
                                                                       bool pianoRelazionale,
                                                                       QString& errore)
{
    const QString nonPiu =
        QStringLiteral("il cliente ") + codice + QStringLiteral(" non è più in contabilità");
    if (ContabilitaRelazionale()) {
        // Moves on to Conto when the account's turn comes, so the handler can say which step
        // failed. Here either failure leaves both rows in place, because they share one
        // transaction; with a local chart, Conto means that the client's row is already gone.
        TEsitoEliminazione esito = TEsitoEliminazione::Cliente;
        try {
            if (!ctx_.IBDatabase5.connected())
                throw db::Error(QStringLiteral("archivio contabile non collegato"));
            // The client's row and an account of the same archive: both go, or neither.
            db::Transaction t(ctx_.IBDatabase5, db::TransactionOptions::waitAtMost(
                                                    documents::kAttesaRiversamentoSecondi));
            {
                db::Query q(ctx_.IBDatabase5, t);
                q.setSql({QStringLiteral("DELETE FROM CLIENTI"), QStringLiteral("WHERE"),
                          QStringLiteral("   CODICE=:CODICE")});
                q.setString(QStringLiteral("CODICE"), codice);
                q.execute();
                // No row deleted means that someone else removed the client meanwhile; the throw
                // also keeps the account from being deleted.
                if (q.rowsAffected() != 1)
                    throw db::Error(nonPiu);
            }
            if (!conto.isEmpty() && pianoRelazionale) {
                esito = TEsitoEliminazione::Conto;
                db::Query q(ctx_.IBDatabase5, t);
                q.setSql({QStringLiteral("DELETE FROM PCONTI"), QStringLiteral("WHERE"),
                          QStringLiteral("  CODICE=:CONTO")});
                q.setString(QStringLiteral("CONTO"), conto);
                q.execute();
            }
            t.commit();
        } catch (const db::Error& e) {
            errore = core::TestoErroreArchivio(e);
            return esito;
        }
        // Done when there was no account to remove or it went in the transaction above. Otherwise
        // the customers are relational but the chart is local, and control falls through to the
        // local deletion below.
        if (conto.isEmpty() || pianoRelazionale)
            return TEsitoEliminazione::Fatto;
    } else {
        try {
            localtables::Table t =
                TabellaLocale(ctx_, QStringLiteral("CLIENTI"), QStringLiteral("CLIENTI.DB"));
            t.open();
            // By its code: whatever record another program has put first meanwhile.
            const int i = Trova(t, Campo(t, "Codice"), codice);
            if (i < 0)
                throw localtables::Error(localtables::Error::Kind::Missing, nonPiu);
            t.removeRecord(i);
        } catch (const localtables::Error& e) {
            errore = e.message();
            return TEsitoEliminazione::Cliente;
        }
        if (conto.isEmpty())
            return TEsitoEliminazione::Fatto;
    }
    // The account of the local chart, once the client's row is gone.
    try {
        localtables::Table pconti =
            TabellaLocale(ctx_, QStringLiteral("PCONTI"), QStringLiteral("PCONTI.DB"));
        pconti.open();
        const int i = Trova(pconti, Campo(pconti, "Codice"), conto);
        // An account that is no longer there is not an error, as the wanted state is already
        // reached.
        if (i >= 0)
            pconti.removeRecord(i);
    } catch (const localtables::Error& e) {
        errore = e.message();
        return TEsitoEliminazione::Conto;
    }
    return TEsitoEliminazione::Fatto;
}

// Writes the eight personal columns in the transaction that holds the client's row lock, and
// commits it. After success the caller's transaction is finished and the lock released; after an
// exception raised before the commit it is still the caller's to end.
void TDatiClienti::AggiornaDatiAnagrafici(db::Transaction& t, const QString& codice,
                                          const QVariantMap& valori)
{
    // This list drives both the SET clause and the binding below, so a column added here is
    // written without further changes.
    static const char* const kColonne[] = {
        "RAGSOC", "COGNOME", "NOME", "SESSO", "DATANASCITA", "LUOGONASCITA", "PROVINCIADINASCITA",
        "CF"};
    // The columns whose text goes through ConAccentoAcuto. SESSO and CF are stored as given.
    static const QSet<QString> kNomi{QStringLiteral("RAGSOC"), QStringLiteral("COGNOME"),
                                     QStringLiteral("NOME"), QStringLiteral("LUOGONASCITA"),
                                     QStringLiteral("PROVINCIADINASCITA")};
    QStringList assegnazioni;
    for (const char* c : kColonne)
        assegnazioni << QLatin1String(c) + QStringLiteral("=:") + QLatin1String(c);
    // Without an active transaction the row is not locked, and writing could overwrite another
    // operator's edit.
    if (!t.active())
        throw db::Error(QStringLiteral("il cliente ") + codice +
                        QStringLiteral(" non è bloccato per la modifica"));
    db::Query q(ctx_.IBDatabase1, t);
    q.setSql({QStringLiteral("UPDATE CLIENTI SET"), assegnazioni.join(QLatin1Char(',')),
              QStringLiteral("WHERE CODICE=:CODICE")});
    for (const char* c : kColonne) {
        const QString colonna = QLatin1String(c);
        // A column absent from `valori` is not skipped: it gives an invalid QVariant, the same
        // value used below for empty text. Callers must therefore pass all eight columns, not just
        // the changed ones.
        QVariant v = valori.value(colonna);
        // Only text is converted: an empty NOME becomes NULL, a filled one gets the accent
        // conversion, a filled CF passes unchanged. A date in DATANASCITA skips this block and
        // keeps its type.
        if (v.typeId() == QMetaType::QString) {
            const QString testo = v.toString();
            v = testo.isEmpty()           ? QVariant()
                : kNomi.contains(colonna) ? QVariant(core::ConAccentoAcuto(testo))
                                          : QVariant(testo);
        }
        q.setValue(colonna, v);
    }
    q.setString(QStringLiteral("CODICE"), codice);
    q.execute();
    // Zero rows means that the client has been deleted; throwing before the commit lets the caller
    // report it instead of showing a save that stored nothing.
    if (q.rowsAffected() != 1)
        throw db::Error(QStringLiteral("il cliente ") + codice +
                        QStringLiteral(" non è più nell'anagrafica"));
    t.commit();
}

// Any column other than "CODICE" falls back to RAGSOC, so the caller's string never reaches the
// SQL. With `testo` true the caller must bind :TESTO, which CONTAINING matches anywhere in the
// column regardless of case; with false there is no parameter to bind.
QStringList SqlClientiPer(const QString& colonna, bool testo)
{
    const QString c =
        colonna == QStringLiteral("CODICE") ? QStringLiteral("CODICE") : QStringLiteral("RAGSOC");
    QStringList sql{QStringLiteral("SELECT * FROM CLIENTI")};
    if (testo)
        sql << QStringLiteral("WHERE ") + c + QStringLiteral(" CONTAINING :TESTO");
    sql << QStringLiteral("ORDER BY ") + c;
    return sql;
}

// The columns are shown in this order; each entry gives the field of CLIENTI, the heading and the
// width. The names must match those returned by the SELECT * of SqlClientiPer.
core::TAspettoPredefinito AspettoListaClienti()
{
    using core::TFormatoColonna;
    return {
        {QStringLiteral("CODICE"), QStringLiteral("Codice"), 8},
        {QStringLiteral("RAGSOC"), QStringLiteral("Ragione sociale"), 30},
        {QStringLiteral("CITTA"), QStringLiteral("Città"), 16},
        {QStringLiteral("PROVINCIA"), QStringLiteral("Prov."), 3},
        {QStringLiteral("INDIRIZZO"), QStringLiteral("Indirizzo"), 24},
        {QStringLiteral("TELEFONO"), QStringLiteral("Telefono"), 12},
        {QStringLiteral("TELCEL"), QStringLiteral("Cellulare"), 12},
        {QStringLiteral("DATANASCITA"), QStringLiteral("Nato il"), 10, TFormatoColonna::Data},
        {QStringLiteral("CF"), QStringLiteral("Codice fiscale"), 16},
        {QStringLiteral("PI"), QStringLiteral("Partita IVA"), 11},
        {QStringLiteral("EMAIL"), QStringLiteral("E-mail"), 20},
    };
}

// Accepts an empty field, a valid fiscal code or a valid VAT number, tried in that order, since CF
// may hold either kind. If both checks fail the user gets the fiscal code's message, as the VAT
// one is dropped. `messaggio` should be read only on false: a VAT number can be accepted after the
// first check has already written to it.
bool CodiceFiscaleAccettabile(const QString& cf, QString& messaggio)
{
    QString messaggioIva;
    return cf.isEmpty() || core::ControllaCodiceFiscale(cf, true, messaggio) ||
           core::ControllaPartitaIva(cf, messaggioIva);
}

namespace {

// Makes the search window start on the code already typed in the field, converted like the codes
// in the lookups above. It replaces whatever starting position the request carried.
core::TRichiestaQor SempreSu(core::TRichiestaQor r, const QString& testo)
{
    r.PosizionaCampo = {{QStringLiteral("CODICE"), core::ConAccentoAcuto(testo)}};
    return r;
}

} // namespace

core::TRichiestaQor RichiestaPersonaCliente(int progetto, const QString& testo)
{
    return SempreSu(core::RichiestaPersone(core::TCodiciRicerca{progetto, 21, 22}, {}), testo);
}

core::TRichiestaQor RichiestaAslCliente(int progetto, const QString& testo)
{
    return SempreSu(core::RichiestaAsl(core::TCodiciRicerca{progetto, 23, 24}, {}), testo);
}

// Does not go through SempreSu: the converted text is handed to RichiestaClienti itself as an
// argument.
core::TRichiestaQor RichiestaClienteCollegato(int progetto, const QString& testo)
{
    return core::RichiestaClienti(core::TCodiciRicerca{progetto, 0, 0},
                                  core::ConAccentoAcuto(testo), true);
}

} // namespace clients
