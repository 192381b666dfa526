/*
 * Opens the company archive for a module and offers the services that depend on it: row locks,
 * code searches, the accounting link and the client list. The constructor sets up the archive and
 * the locks, and the remaining methods reach both connections through the shared context, most of
 * them returning an empty or zero result when it is missing. CheckCollegamentoContabilita has to
 * succeed before the accounting lists have anything to read. For the client list,
 * PreparaQueryClienti rebuilds the one shared statement, the order is appended to it, and
 * PartiDaCliente then narrows it, before the list is opened.
 */
#include "core/datamodules/data_module_velmo.h"

#include "core/datamodules/parametri_ditta.h"
#include "core/datasets/data_set.h"
#include "core/files/file_utils.h"
#include "core/locks/blocco_riga.h"
#include "core/lookup/ricerca_qor.h"
#include "core/lookup/richiesta_qor.h"
#include "core/text/stringhe.h"
#include "platform/db/catalogue.h"
#include "platform/ui/prompts.h"

namespace core {

// Copies the company parameters, connects the archive and then builds the locks. A null context
// stops it at once, leaving the lock pointers null and the codes at 0, a state the other methods
// allow for.
TDataModuleVelmo::TDataModuleVelmo(QObject* owner, TCellaContesto* cella)
    : QObject(owner), CellaContesto(cella)
{
    TTabXForm* ctx = Contesto();
    if (!ctx)
        return;

    CopiaParametriDitta(*ctx, TParametriDitta::Modulo);
    if (TFile::Esiste(ctx->GetV(QStringLiteral("Archivio")))) {
        ctx->ConnettiArchivioDitta();
    } else {
        ui::prompts().warning(AvvisoArchivioMancante());
    }

    // Asks the connection itself, not whether the file was found, so a file that exists but could
    // not be opened stops here too. The locks below need a live connection.
    if (!ctx->IBDatabase1.connected())
        return; // the codes stay 0 and the entry function gives up

    Transaction_LockEseguito = std::make_unique<TBloccoRiga>(
        ctx->IBDatabase1, QStringLiteral("G_ESEGUITO"), QStringLiteral("ID"));
    Transaction_LockGPrestaz = std::make_unique<TBloccoRiga>(
        ctx->IBDatabase1, QStringLiteral("G_PRESTAZ"), QStringLiteral("ID"));
    Transaction_LockRate = std::make_unique<TBloccoRiga>(
        ctx->IBDatabase1, QStringLiteral("G_RATE"), QStringLiteral("ID"));
    CodiceProgetto = 522;
    for (int i = 0; i < static_cast<int>(Situazioni.size()); ++i)
        Situazioni[i] = i + 1;
}

// The lock transactions end with their objects, which releases any row still held; they go
// before the context's connection does.
TDataModuleVelmo::~TDataModuleVelmo() = default;

// Shared by the three public lock checks. With `blocca` false it gives up the held row and ignores
// `id`; with `blocca` true it asks for the row whose key is `id`. Without a lock object, releasing
// counts as success and locking as failure.
bool TDataModuleVelmo::CheckLock(TBloccoRiga* blocco, const QString& id, bool blocca)
{
    if (!blocco)
        return !blocca; // no archive: nothing held, nothing can be locked
    if (!blocca)
        return blocco->Blocca(QVariant(), false);
    // The key is an integer: bound as one, so a text that is not a number locks nothing and
    // never reaches the statement.
    bool numero = false;
    // Spaces around the number are accepted, so " 42 " gives 42, while an empty text, "12a" or a
    // number too large for an int leaves `numero` false.
    const int chiave = id.trimmed().toInt(&numero);
    if (!numero) {
        blocco->Blocca(QVariant(), false); // a new lock request always ends the previous one
        return false;
    }
    return blocco->Blocca(chiave, true);
}

bool TDataModuleVelmo::CheckLockEseguito(const QString& id, bool blocca)
{
    return CheckLock(Transaction_LockEseguito.get(), id, blocca);
}

bool TDataModuleVelmo::CheckLockGPrestaz(const QString& id, bool blocca)
{
    return CheckLock(Transaction_LockGPrestaz.get(), id, blocca);
}

bool TDataModuleVelmo::CheckLockRate(const QString& id, bool blocca)
{
    return CheckLock(Transaction_LockRate.get(), id, blocca);
}

// The common way out for the three searches below, which differ just in the request text they
// build. Without a context the search still runs, with user number 0.
QString TDataModuleVelmo::RicercaQorForm(const QString& richiesta)
{
    const TTabXForm* ctx = Contesto();
    // Owner window 0; the data module's warnings when the library or its entry is missing.
    return ChiamaRicercaQor(ctx ? ctx->GetNumUser() : 0, 0, richiesta, TAvvisiKolfen::DataModule);
}

// CodiceProgetto goes into the request as it stands, so before the archive is connected the
// request carries 0.
QString TDataModuleVelmo::RicercaProfessionista(const QString& codiceCorrente)
{
    return RicercaQorForm(RichiestaProfessionistiModulo(CodiceProgetto, codiceCorrente).Testo());
}

QString TDataModuleVelmo::RicercaPrestaz(const QString& codiceProfessionista,
                                         const QString& codiceCorrente)
{
    return RicercaQorForm(RichiestaPrestazioni(TCodiciRicerca{CodiceProgetto, 14, 15},
                                               codiceProfessionista, codiceCorrente)
                              .Testo());
}

QString TDataModuleVelmo::RicercaPagamento(const QString& codiceCorrente)
{
    return RicercaQorForm(
        RichiestaPagamenti(TCodiciRicerca{CodiceProgetto, 18, 19}, codiceCorrente).Testo());
}

// Checks the settings from the cheapest to the costliest and stops at the first that fails, with
// one warning for it. A failed check returns before the detach, so IBDatabase5 stays as it was.
bool TDataModuleVelmo::CheckCollegamentoContabilita()
{
    TTabXForm* ctx = Contesto();
    if (!ctx)
        return false;
    // Compared exactly: "si" or "SI" do not switch the link on.
    if (ctx->GetV(QStringLiteral("AttivaContabilita")) != QStringLiteral("Si")) {
        ui::prompts().warning(QStringLiteral("Collegamento con la contabilità non abilitato"));
        return false;
    }
    if (!TDirectory::Esiste(ctx->GetV(QStringLiteral("ContabDir")))) {
        ui::prompts().warning(QStringLiteral("La directory contabilità non è stata trovata"));
        return false;
    }
    if (ctx->GetV(QStringLiteral("StandardContabilita")) != QStringLiteral("FB")) {
        ui::prompts().warning(QStringLiteral("Lo standard contabilità impostato non è FB. Le "
                                             "fatture sono accessibili solo in modalità FB"));
        return false;
    }
    if (!TFile::Esiste(ctx->GetV(QStringLiteral("ContabArchivioFB")))) {
        ui::prompts().warning(QStringLiteral("L'archivio Brelona FB non è stato trovato"));
        return false;
    }
    // An earlier call may have left the connection open on another path; detaching first makes the
    // new one follow the current ContabArchivioFB setting.
    ctx->IBDatabase5.detach();
    ctx->ConnettiDatabase5(QStringLiteral("ContabArchivioFB"));
    // The connection's own message has been shown when it failed; the callers must not go on
    // working on a disconnected archive.
    return ctx->IBDatabase5.connected();
}

namespace {

// Runs the statement in its own read-only transaction and returns the first field of each row as
// text, in the statement's order. A null `linea` means the statement has no :LINEA parameter; an
// empty but non-null one would still be bound.
QStringList PrimaColonna(db::Database& archivio, const QStringList& sql,
                         const QString& linea = QString())
{
    db::Transaction t(archivio, db::TransactionOptions::readOnly());
    db::Query q(archivio, t);
    q.setSql(sql);
    if (!linea.isNull())
        q.setString(QStringLiteral("LINEA"), linea);
    QStringList righe;
    for (q.open(); !q.eof(); q.next())
        righe << q.field(0).asString();
    return righe;
}

} // namespace

QStringList TDataModuleVelmo::LineeFattureContabilita()
{
    TTabXForm* ctx = Contesto();
    if (!ctx || !ctx->IBDatabase5.connected())
        return {};
    return PrimaColonna(ctx->IBDatabase5, {QStringLiteral("SELECT"), QStringLiteral("  NOME"),
                                           QStringLiteral("FROM"), QStringLiteral("  LINEE"),
                                           QStringLiteral("WHERE"), QStringLiteral("  TIPO='FT'"),
                                           QStringLiteral("ORDER BY"), QStringLiteral("NOME")});
}

QStringList TDataModuleVelmo::TipiDocumentoContabilita(const QString& linea)
{
    TTabXForm* ctx = Contesto();
    // An empty line is turned away here because PrimaColonna takes a null text as "no parameter"
    // and would leave :LINEA without a value.
    if (!ctx || !ctx->IBDatabase5.connected() || linea.isEmpty())
        return {};
    return PrimaColonna(ctx->IBDatabase5,
                        {QStringLiteral("SELECT"), QStringLiteral("  TIPODOCUMENTO"),
                         QStringLiteral("FROM"), QStringLiteral("  TIPIDOC"),
                         QStringLiteral("WHERE"), QStringLiteral("  LINEA=:LINEA"),
                         QStringLiteral("ORDER BY"), QStringLiteral("  TIPODOCUMENTO")},
                        linea);
}

// Tests the line first and the type second, so when both are too long the warning speaks of the
// line alone.
QString TDataModuleVelmo::AvvisoLineaTipoParcelle(const QString& linea, const QString& tipo)
{
    TTabXForm* ctx = Contesto();
    if (!ctx)
        return {};
    struct Colonna
    {
        db::Database* archivio;
        const char* tabella;
        const char* colonna;
    };
    // Gives the smallest known width among the columns, or 0 when none is known. Widths of 10 and
    // 8 give 8; an unknown width and 8 also give 8, since 0 never counts as a limit.
    const auto larghezza = [](std::initializer_list<Colonna> colonne) {
        int minima = 0;
        for (const Colonna& c : colonne) {
            if (!c.archivio->connected())
                continue;
            db::Transaction t(*c.archivio, db::TransactionOptions::readOnly());
            const int n = db::columnCharLength(*c.archivio, t, QLatin1String(c.tabella),
                                               QLatin1String(c.colonna));
            t.commit();
            if (n > 0 && (minima == 0 || n < minima))
                minima = n;
        }
        return minima;
    };
    // The line is stored in two archives, so the narrower column decides: with widths 10 and 8, a
    // line of 9 characters is refused although one of them could hold it.
    const int perLinea = larghezza({{&ctx->IBDatabase5, "FATTURE", "LINEA"},
                                    {&ctx->IBDatabase1, "NUMERAZIONEPARCELLE", "LINEA"}});
    if (perLinea > 0 && linea.size() > perLinea)
        return QStringLiteral("La linea fatture contabilità \"%1\" è più lunga dei %2 caratteri "
                              "che la contabilità può registrare")
            .arg(linea)
            .arg(perLinea);
    const int perTipo = larghezza({{&ctx->IBDatabase5, "FATTURE", "TIPODOCUMENTO"}});
    if (perTipo > 0 && tipo.size() > perTipo)
        return QStringLiteral("Il tipo documento fatture contabilità \"%1\" è più lungo dei %2 "
                              "caratteri che la contabilità può registrare")
            .arg(tipo)
            .arg(perTipo);
    return {};
}

// Created at the first call that finds the archive connected, then reused. The module keeps
// ownership, and because callers share the object, changing its SQL or parameters changes it for
// all of them.
TDataSetQuery* TDataModuleVelmo::QueryClienti()
{
    TTabXForm* ctx = Contesto();
    if (!queryClienti_ && ctx && ctx->IBDatabase1.connected())
        queryClienti_ = std::make_unique<TDataSetQuery>(ctx->IBDatabase1);
    return queryClienti_.get();
}

// Works by inserting a condition just before the ORDER BY line, so the statement must already have
// its WHERE and its order. Call it once for each statement built by PreparaQueryClienti: a second
// call would add another condition beside the first.
void TDataModuleVelmo::PartiDaCliente(const QString& codice)
{
    TDataSetQuery* q = QueryClienti();
    TTabXForm* ctx = Contesto();
    if (!q || !ctx)
        return;
    // Done even for an empty code, so that a start value left from an earlier opening does not
    // stay on a statement that no longer names :INIZIO.
    q->TogliParametro(QStringLiteral("INIZIO"));
    if (codice.isEmpty())
        return;
    // Finds the line that begins with ORDER BY, the last one if there are several. The first key
    // must stand on that same line, since the following lines are not read.
    int ordine = -1;
    for (int i = 0; i < q->SQL.size(); ++i)
        if (q->SQL[i].trimmed().startsWith(QStringLiteral("ORDER BY"), Qt::CaseInsensitive))
            ordine = i;
    if (ordine < 0)
        return;
    // The first key of the order: a column of CLIENTI, ascending or descending.
    QString chiave = q->SQL[ordine].trimmed().mid(8).section(QLatin1Char(','), 0, 0).trimmed();
    // For "ORDER BY CLIENTI.RAGSOC DESC, CLIENTI.CODICE" the key at this point is "CLIENTI.RAGSOC
    // DESC"; removing the five characters of " DESC" leaves "CLIENTI.RAGSOC" and marks the order
    // as descending.
    bool discendente = false;
    if (chiave.endsWith(QStringLiteral(" DESC"), Qt::CaseInsensitive)) {
        discendente = true;
        chiave.chop(5);
    } else if (chiave.endsWith(QStringLiteral(" ASC"), Qt::CaseInsensitive)) {
        chiave.chop(4);
    }
    chiave = chiave.trimmed();
    const QString colonna = chiave.section(QLatin1Char('.'), 1);
    db::Transaction t(ctx->IBDatabase1, db::TransactionOptions::readOnly());
    // A column name cannot be bound as a parameter and is joined to the SQL text below, so it must
    // first prove to be a plain identifier and a real column of CLIENTI. A key without a table
    // prefix is left alone as well.
    if (chiave.section(QLatin1Char('.'), 0, 0).toUpper() != QStringLiteral("CLIENTI") ||
        !db::isPlainIdentifier(colonna) ||
        !db::isKnownColumn(ctx->IBDatabase1, t, QStringLiteral("CLIENTI"), colonna.toUpper()))
        return;
    db::Query v(ctx->IBDatabase1, t);
    v.setSql(QStringList{QStringLiteral("SELECT CLIENTI.") + colonna.toUpper(),
                         QStringLiteral("FROM CLIENTI"),
                         QStringLiteral("WHERE CLIENTI.CODICE = :CODICE")});
    v.setValue(QStringLiteral("CODICE"), codice);
    v.open();
    // No client has this code: the statement stays whole and the list starts from its top.
    if (v.eof())
        return;
    const QVariant valore = v.field(0).asVariant();
    v.close();
    t.commit();
    // Ascending, nulls come first: a client without a value stands among them, at the top.
    if (valore.isNull() && !discendente)
        return;
    const QString c = QStringLiteral("CLIENTI.") + colonna.toUpper();
    // In descending order the nulls close the list. A client without a value therefore starts at
    // the null rows, and one with a value needs them added explicitly, because a comparison with
    // null is not true and would drop them.
    const QString condizione = valore.isNull() ? c + QStringLiteral(" IS NULL")
                               : discendente
                                   ? QStringLiteral("(%1 <= :INIZIO OR %1 IS NULL)").arg(c)
                                   : c + QStringLiteral(" >= :INIZIO");
    // Both inserts use the same index, so they are written in reverse: the second pushes the
    // condition down. With ORDER BY at index 7, AND ends at 7, the condition at 8 and ORDER BY at
    // 9.
    q->SQL.insert(ordine, QStringLiteral("  ") + condizione);
    q->SQL.insert(ordine, QStringLiteral("  AND"));
    if (!valore.isNull())
        q->ImpostaParametro(QStringLiteral("INIZIO"), valore);
}

// Replaces the whole statement, which also discards any order or starting condition added for the
// previous opening. The fixed test on CODICE guarantees a WHERE, so later conditions can each be
// added with a plain AND.
void TDataModuleVelmo::PreparaQueryClienti(const QString& ricerca, bool conClassificazione)
{
    TDataSetQuery* q = QueryClienti();
    if (!q)
        return;
    q->SQL = QStringList{QStringLiteral("SELECT"),
                         QStringLiteral("  CLIENTI.CODICE,"),
                         conClassificazione ? QStringLiteral("  CLIENTI.RAGSOC,")
                                            : QStringLiteral("  CLIENTI.RAGSOC"),
                         QStringLiteral("FROM"),
                         QStringLiteral("  CLIENTI"),
                         QStringLiteral("WHERE"),
                         QStringLiteral("  CLIENTI.CODICE IS NOT NULL")};
    if (conClassificazione)
        q->SQL.insert(3, QStringLiteral("  CLIENTI.CLASSIFICAZIONE2"));
    if (ricerca.isEmpty()) {
        // The statement no longer names :RICERCA, so a value left from the previous search has to
        // go.
        q->TogliParametro(QStringLiteral("RICERCA"));
        return;
    }
    // No name can contain a text longer than the names hold: no row, rather than the
    // archive's refusal of the bound text. None is read either: a condition that is never
    // true would still be tested against every client.
    if (const int massimo = LunghezzaRicercaClienti(); massimo > 0 && ricerca.size() > massimo) {
        q->SQL[0] = QStringLiteral("SELECT FIRST 0");
        q->TogliParametro(QStringLiteral("RICERCA"));
        return;
    }
    q->SQL << QStringLiteral("  AND") << QStringLiteral("  CLIENTI.RAGSOC CONTAINING :RICERCA");
    q->ImpostaParametro(QStringLiteral("RICERCA"), ConAccentoAcuto(ricerca));
}

int TDataModuleVelmo::LunghezzaRicercaClienti() const
{
    // An optional tells "not read yet" from a stored 0, which means the catalogue gave no length
    // and is not asked again.
    if (lunghezzaRicercaClienti_)
        return *lunghezzaRicercaClienti_;
    TTabXForm* ctx = Contesto();
    // This 0 is not stored, so a call made once the archive is connected still reads the real
    // length.
    if (!ctx || !ctx->IBDatabase1.connected())
        return 0;
    db::Transaction t(ctx->IBDatabase1, db::TransactionOptions::readOnly());
    const int n = db::columnCharLength(ctx->IBDatabase1, t, QStringLiteral("CLIENTI"),
                                       QStringLiteral("RAGSOC"));
    t.commit();
    lunghezzaRicercaClienti_ = n;
    return n;
}

} // namespace core
