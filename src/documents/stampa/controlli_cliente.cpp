/*
 * Looks up a document's client in the archives and reports through prompts or result lines whether
 * the print can rely on that data. ImpostazioneControlliCliente tells the caller which check
 * applies: VerificaCFPICliente gives a plain yes or no, while TVerificatore grades the whole
 * record and keeps one line per field for display. AssegnaSiglaNazioneIT writes the one value
 * whose absence alone gives grade 1. ControlloScadenzeRiba works apart from these: a chain of
 * early returns, with VoceRiBa matching the payment code, narrows the case down to at most one
 * warning, and it returns nothing to the caller.
 */
#include "documents/stampa/controlli_cliente.h"

#include "core/context/tabx_form.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/datamodules/istruzione.h"
#include "core/errori/guardia.h"
#include "core/text/codice_fiscale.h"
#include "core/text/layout_testo.h"
#include "platform/db/db.h"
#include "platform/localtables/local_table.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

namespace documents {

namespace {

// Meant for ASCII names of columns, tables and settings. Accented text goes through QStringLiteral
// or fromUtf8 instead, because the two UTF-8 bytes of "à" read as Latin-1 would become two
// characters.
QString L(const char* testo)
{
    return QString::fromLatin1(testo);
}

QString Virgolette(const QString& valore)
{
    return u'"' + valore + u'"';
}

} // namespace

int ImpostazioneControlliCliente(core::TTabXForm& contesto)
{
    bool ok = false;
    // Blanks around the number are dropped, so " 2 " gives 2, while "3" and "abc" both fall back
    // to 0.
    const int v = contesto.ValoreTabX(L("ControlliCliStFt")).trimmed().toInt(&ok);
    return ok && (v == 1 || v == 2) ? v : 0;
}

bool VerificaCFPICliente(core::TTabXForm& ctx, const QString& codice)
{
    db::Transaction t(ctx.IBDatabase1, db::TransactionOptions::readOnly());
    db::Query q(ctx.IBDatabase1, t);
    q.setSql({L("SELECT"), L("   CF,"), L("   PI"), L("FROM"), L("   CLIENTI"), L("WHERE"),
              L("   CODICE = :CODICE")});
    q.setValue(L("CODICE"), codice);
    q.open();
    // A code that names no client has no tax identifier either.
    if (q.eof()) {
        ui::prompts().warning(
            QStringLiteral("Il cliente %1 non è in anagrafica: impossibile stampare").arg(codice));
        return false;
    }
    // One identifier is enough, and one made of blanks counts as empty. The form of the codes is
    // not examined here; VerificaCliente does that for CF.
    if (q.field(0).asString().trimmed().isEmpty() && q.field(1).asString().trimmed().isEmpty()) {
        ui::prompts().warning(QStringLiteral(
            "Nel cliente mancano sia il codice fiscale che la partita IVA: impossibile stampare"));
        return false;
    }
    return true;
}

bool ClienteItaliano(const QString& siglaNazione)
{
    // A containment test, so "ITA" and " it" pass like "IT". An empty code is not Italian, which
    // turns off the Italian format rules in VerificaCliente.
    return siglaNazione.toUpper().contains(QLatin1String("IT"));
}

TVerificatore::TVerificatore(QObject* owner, db::Database* database)
    : QObject(owner), database_(database)
{
}

int TVerificatore::VerificaCliente(const QString& codice)
{
    // Cleared before anything else, so that Righe() describes the latest call and not the sum of
    // several.
    righe_.clear();
    QVariantMap c;
    bool trovato = false;
    if (database_) {
        db::Transaction t(*database_, db::TransactionOptions::readOnly());
        db::Query q(*database_, t);
        q.setSql({L("SELECT"), L("  *"), L("FROM"), L("  CLIENTI"), L("WHERE"),
                  L("  CODICE = :CODICE")});
        q.setValue(L("CODICE"), codice);
        q.open();
        trovato = !q.eof();
        // Keys are upper-cased to match the names that v() asks for below; a column absent from
        // the table reads as an empty text.
        if (trovato)
            for (int i = 0; i < q.fieldCount(); ++i)
                c.insert(q.fieldName(i).toUpper(), q.field(i).asString());
    }
    // Also reached when no database was given.
    if (!trovato) {
        righe_ << QStringLiteral("Non trovato in anagrafica");
        return 3;
    }
    const auto v = [&c](const char* campo) { return c.value(L(campo)).toString(); };
    const bool italiano = ClienteItaliano(v("SIGLANAZIONE"));
    int esito = 0;
    // Adds one line per field, either the quoted value or the error, and keeps the worst grade: a
    // missing nation code (1) together with a missing city (2) gives 2, whatever the order of the
    // calls.
    const auto esamina = [&](const QString& etichetta, const QString& valore,
                             const QString& errore, int codiceErrore) {
        if (errore.isEmpty()) {
            righe_ << etichetta + Virgolette(valore);
            return;
        }
        righe_ << etichetta + errore;
        esito = std::max(esito, codiceErrore);
    };
    const QString mancante = QStringLiteral("MANCANTE");
    esamina(QStringLiteral("Sigla nazione: "), v("SIGLANAZIONE"),
            v("SIGLANAZIONE").isEmpty() ? mancante : QString(), 1);
    for (const auto& [campo, etichetta] :
         {std::pair{"RAGSOC", "Nominativo: "}, std::pair{"CITTA", "Città: "},
          std::pair{"INDIRIZZO", "Indirizzo: "}})
        esamina(QString::fromUtf8(etichetta), v(campo), v(campo).isEmpty() ? mancante : QString(),
                2);
    // The postal code is required for any nation, but its form is checked for Italian clients
    // alone: "2010" is wrong for them and accepted for others.
    const QString cap = v("CAP");
    QString erroreCap;
    if (cap.isEmpty())
        erroreCap = mancante;
    else if (italiano && !(cap.size() == 5 && core::VerificaSoloCifre(cap)))
        erroreCap = Virgolette(cap) + QStringLiteral(" ERRATO (deve essere di 5 cifre)");
    esamina(QStringLiteral("Cap: "), cap, erroreCap, 2);
    // Foreign clients may have no province, so both rules depend on the nation.
    const QString provincia = v("PROVINCIA");
    QString erroreProvincia;
    if (italiano && provincia.isEmpty())
        erroreProvincia = mancante;
    else if (italiano && provincia.size() != 2)
        erroreProvincia = QStringLiteral("ERRATA (deve essere di 2 caratteri)");
    esamina(QStringLiteral("Provincia: "), provincia, erroreProvincia, 2);
    const QString cf = v("CF");
    QString erroreCf;
    if (italiano && cf.isEmpty()) {
        erroreCf = mancante;
    } else if (italiano) {
        // CF may hold a VAT number in place of a fiscal code, so an error needs both checks to
        // fail. The text shown is then that of the fiscal code check.
        QString messaggio, messaggioPi;
        if (!core::ControllaCodiceFiscale(cf, true, messaggio) &&
            !core::ControllaPartitaIva(cf, messaggioPi))
            erroreCf = QStringLiteral("ERRATO (") + messaggio + u')';
    }
    esamina(QStringLiteral("Cod. Fisc.: "), cf, erroreCf, 2);
    return esito;
}

bool AssegnaSiglaNazioneIT(core::TDataModuleKestrumF& dm, const QString& codice)
{
    core::TTabXForm* ctx = dm.Contesto();
    if (!ctx)
        return false;
    // The client's lock: an operator editing the client keeps it, and the repair waits.
    if (!dm.CheckLockClienti(codice, true))
        return false;
    bool riuscita = false;
    // Written in the lock's own transaction: committing it writes and releases the row.
    db::Transaction* t = dm.TransactionLockClienti();
    try {
        if (!t || !t->active())
            throw db::Error(QStringLiteral("Cliente %1 non bloccato").arg(codice));
        const core::Istruzione i{
            {L("UPDATE CLIENTI SET"), L("SIGLANAZIONE='IT'"), L("WHERE"), L("  CODICE = :CODICE")},
            {{L("CODICE"), codice}}};
        // No row updated means the client is no longer there; it is turned into an error so that
        // it is not reported as a success.
        if (i.esegui(ctx->IBDatabase1, *t) == 0)
            throw db::Error(QStringLiteral("Cliente %1 non trovato").arg(codice));
        t->commit();
        // Set after the commit, so a commit that throws still returns false.
        riuscita = true;
    } catch (const db::Error& e) {
        ui::prompts().error(QStringLiteral("Operazione fallita\r") + core::TestoErroreArchivio(e));
    }
    // Reached after a success and after a database error alike, which pairs the lock taken above
    // with its release.
    dm.CheckLockClienti(codice, false);
    return riuscita;
}

int VoceRiBa(const QString& lista, const QString& codice)
{
    const QStringList voci = lista.split(u';');
    for (int i = 0; i < voci.size(); ++i) {
        // Tested before the comparison, so an empty code matches nothing. With "RB;R2;;X", "R2"
        // gives 1 and "X" gives -1, because the search stops at the empty third entry.
        if (voci[i].isEmpty())
            return -1;
        if (voci[i] == codice)
            return i;
    }
    return -1;
}

namespace {

QString TestoCampo(const localtables::Table& t, const localtables::Record& r, const char* campo)
{
    const int i = t.fieldIndex(L(campo));
    // A missing column is raised as a table error, which ControlloScadenzeRiba shows as a warning
    // instead of taking it for an empty value.
    if (i < 0)
        throw localtables::Error(
            localtables::Error::Kind::Damaged,
            QStringLiteral("La tabella %1 non ha il campo %2").arg(t.name(), L(campo)));
    const QVariant v = r.value(i);
    // Numeric columns are written without trailing zeros, so 12.0 becomes "12" and can equal a
    // list entry or a code stored as text.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

} // namespace

void ControlloScadenzeRiba(core::TTabXForm& ctx, const QString& cliente, const QDate& data,
                           const QString& numero)
{
    if (cliente.isEmpty() || ctx.GetV(L("AttivaContabilita")) != u"Si")
        return;
    {
        // The transaction lives in its own block and ends before the accounting archive is opened.
        db::Transaction t(ctx.IBDatabase1, db::TransactionOptions::readOnly());
        db::Query q(ctx.IBDatabase1, t);
        q.setSql({L("SELECT INVIATODA"), L("FROM CLIENTI"), L("WHERE CODICE = :CODICE")});
        q.setValue(L("CODICE"), cliente);
        q.open();
        if (q.eof() || q.field(0).asString().trimmed() != u"0")
            return;
    }
    const QString contab = ctx.GetV(L("ContabDir"));
    // The subfolder is appended as it is, so the ContabDir value has to end with a separator.
    const auto cartella = [&contab](const char* sotto) {
        return os::nativePath(contab + QString::fromLatin1(sotto));
    };
    try {
        QString pagamento;
        // This setting changes just the source of the client's payment code, a database or a local
        // table; the RiBa codes and the due dates come from local tables in both cases.
        if (ctx.GetV(L("StandardContabilita")) == u"FB") {
            if (!ctx.IBDatabase5.connected())
                return;
            db::Transaction t(ctx.IBDatabase5, db::TransactionOptions::readOnly());
            db::Query q(ctx.IBDatabase5, t);
            q.setSql({L("SELECT"), L("   CODICEPAGAMENTO"), L("FROM"), L("   CLIENTI"), L("WHERE"),
                      L("   CODICE = :CODICE")});
            q.setValue(L("CODICE"), cliente);
            q.open();
            if (q.eof())
                return;
            pagamento = q.field(0).asString();
        } else {
            localtables::Table clienti(cartella("CLIENTI"), L("CLIENTI.DB"));
            clienti.open();
            const int k = clienti.seek({cliente});
            if (k < 0)
                return;
            pagamento = TestoCampo(clienti, clienti.record(k), "CodicePagamento");
        }
        localtables::Table impstat(cartella("INITAB\\IMPSTAT"), L("IMPSTAT.DB"));
        impstat.open();
        // The settings are taken from the first record, which must exist before record(0) is read.
        if (impstat.recordCount() == 0)
            return;
        const localtables::Record& prima = impstat.record(0);
        // The codes are spread over two lists, and a match in either one makes the invoice a RiBa
        // one.
        if (VoceRiBa(TestoCampo(impstat, prima, "CodiciPagRiBa"), pagamento) < 0 &&
            VoceRiBa(TestoCampo(impstat, prima, "CodiciPagRiBa2"), pagamento) < 0)
            return;
        localtables::Table scadenze(cartella("SCADCLI"), L("SCADCLI.DB"));
        scadenze.open();
        // Used as both ends of the range, so only due dates with exactly this date, number and
        // client are found. The values must follow the order of the table's key.
        const localtables::Record chiave{data, numero, cliente};
        if (scadenze.range(chiave, chiave).isEmpty())
            ui::prompts().warning(
                QStringLiteral("Attenzione: Non sono state generate le scadenze del documento"));
    } catch (const localtables::Error& e) {
        ui::prompts().warning(QStringLiteral("Attenzione: impossibile controllare le scadenze "
                                             "del documento nella contabilità:\n") +
                              e.message());
    } catch (const db::Error& e) {
        ui::prompts().warning(QStringLiteral("Attenzione: impossibile controllare le scadenze "
                                             "del documento nella contabilità:\n") +
                              core::TestoErroreArchivio(e));
    }
}

} // namespace documents
