/*
 * Works out, previews and writes a professional's accounting profile across two databases and,
 * where configured, Paradox tables. Prepara reads the register, the settings and the accounting
 * archive into a TAnteprimaProfilo and writes nothing; Crea takes that snapshot with the chosen
 * type and makes what is missing. The snapshot may be stale by then, so each writing method looks
 * for its own row again before inserting and answers false when it finds one. Crea owns the
 * transactions and commits them; the writing methods only use them. Failures of the database or
 * table layer during the writes are turned into core::ErroreUtente.
 */
#include "professionals/profilo_contabile.h"

#include "core/archivio/errore_sql.h"
#include "core/context/tabx_form.h"
#include "core/errori/errore_utente.h"
#include "core/errori/guardia.h"
#include "core/text/layout_testo.h"
#include "core/text/stringhe.h"
#include "platform/db/catalogue.h"
#include "platform/db/db.h"
#include "platform/localtables/local_table.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

#include <QDate>

#include <functional>
#include <optional>

namespace professionals {

namespace {

// An account code is 5 + 6 = 11 characters: the prefix from the setting, then the sub-account. The
// writers split it by position as 2 + 3 + 6, so changing either length means changing those cuts
// as well.
constexpr int kLunghezzaPrefisso = 5;
constexpr int kLunghezzaSottoconto = 6;

// The first index is the medicine type (0 for MS, 1 for ML, as TAnteprimaProfilo::Conti maps them)
// and the second is TTipoConto. Prepara walks both by number, so the order here must follow the
// enum.
const char* const kImpostazioni[2][3] = {
    {"ContoFornMedicoMS", "ContoAcqDaFornMedMS", "ContoPrestMedicheMS"},
    {"ContoFornMedicoML", "ContoAcqDaFornMedML", "ContoPrestMedicheML"}};

using core::Testo;

// A text cut to the width of what receives it (0: no width known); empty is no value.
QVariant Adattato(const QString& testo, int larghezza)
{
    // Empty text becomes a null QVariant, so a missing value reaches the column or field as null
    // rather than as an empty string.
    if (testo.isEmpty())
        return QVariant();
    // Cuts silently: with a width of 3, "ABCDE" becomes "ABC"; with 0 the text passes whole.
    return larghezza > 0 ? testo.left(larghezza) : testo;
}

// The accounting program keeps apostrophes in its local tables.
QString ConApostrofo(QString t)
{
    // Replaces each acute accent (U+00B4) with a plain apostrophe; the relational writes do not go
    // through here and keep the text as it is in the register.
    return t.replace(QChar(0x00B4), QLatin1Char('\''));
}

// Runs `corpo` on a Paradox table, turning the table layer's failures into the user's
// message: the table missing, held by the accounting program, a refused value.
template <typename F> auto SuTabella(const QString& descrizione, F&& corpo)
{
    try {
        // The return type follows the lambda, so callers can get a bool, a number or a text back,
        // or nothing at all. Only localtables::Error is translated; any other exception passes
        // through unchanged.
        return corpo();
    } catch (const localtables::Error& e) {
        // Both texts go in through one arg call, so a percent sequence inside the table's own
        // message is not taken for a placeholder.
        throw core::ErroreUtente(QStringLiteral("Attenzione: errore sulla tabella %1 della "
                                                "contabilità:\r%2")
                                     .arg(descrizione, e.message()));
    }
}

// Gives a negative index when the table has no field of that name; callers test for it before
// using the index, because the tables' layout is not fixed here.
int Campo(const localtables::Table& t, const char* nome)
{
    return t.fieldIndex(QLatin1String(nome));
}

// Puts a text in the named field of a record not yet appended. A field the table lacks is skipped
// without error, so tables with fewer fields can still be written.
void Imposta(const localtables::Table& t, localtables::Record& r, const char* nome,
             const QString& valore)
{
    const int i = Campo(t, nome);
    if (i < 0)
        return;
    const localtables::Field& f = t.fields().at(i);
    // Only Alpha fields have a width in characters to cut to; for other types the text is handed
    // over whole, and an empty one still becomes null.
    if (f.type == localtables::FieldType::Alpha)
        r[i] = Adattato(valore, f.size);
    else
        r[i] = valore.isEmpty() ? QVariant() : QVariant(valore);
}

// Whether the count that `q` holds (its one parameter :CODICE) finds `codice`.
bool CodicePresente(db::Query& q, const QString& codice)
{
    // The query must already hold its COUNT statement. A count returns one row even when nothing
    // matches, hence no end-of-data test. The query is closed afterwards, so the caller can run it
    // again with another code or give it new SQL.
    q.setString(QStringLiteral("CODICE"), codice);
    q.open();
    const bool presente = q.field(0).asInt() > 0;
    q.close();
    return presente;
}

// Replaces the statement in `q`, binds each entry of the map under its key and executes. The keys
// must therefore be the parameter names without the colon.
void Esegui(db::Query& q, const QStringList& sql, const QVariantMap& legati)
{
    q.setSql(sql);
    for (auto it = legati.cbegin(); it != legati.cend(); ++it)
        q.setValue(it.key(), it.value());
    q.execute();
}

} // namespace

QString DescrizioneConto(TTipoConto tipo, const QString& prefisso, const QString& ragSoc)
{
    // The prefix is ignored for the supplier account, even if one is passed.
    if (tipo == TTipoConto::Fornitore)
        return ragSoc;
    // Trimming the tail first guarantees a single blank between the parts: "ACQ  " and "STUDIO"
    // give "ACQ STUDIO". A prefix made only of blanks counts as none and gives "STUDIO".
    const QString p = core::TogliSpaziInCoda(prefisso);
    return p.isEmpty() ? ragSoc : p + QLatin1Char(' ') + ragSoc;
}

bool CollegaContabilita(core::TTabXForm& ctx)
{
    // Answers true without connecting in two cases: the company does not use the relational
    // archive, so there is nothing to reach, or the connection is already open.
    if (ctx.GetV(QStringLiteral("StandardContabilita")) != QLatin1String("FB") ||
        ctx.IBDatabase5.connected())
        return true;
    ctx.ConnettiDatabase5(QStringLiteral("ContabArchivioFB"));
    // The outcome is read from the connection's state, not from the connecting call.
    return ctx.IBDatabase5.connected();
}

// Keeps a reference to the context, which must outlive this object. `stato` is stored as given;
// Crea compares it with 1, 2 and 3, and any other value would make no accounts.
TProfiloContabile::TProfiloContabile(core::TTabXForm& contesto, quint8 stato)
    : ctx_(contesto), stato_(stato)
{
}

QString TProfiloContabile::Cartella(const QString& sottocartella) const
{
    // ContabDir is asked of the context at each call rather than kept, and the subfolder is joined
    // to its native form.
    return os::joinPath(os::nativePath(ctx_.GetV(QStringLiteral("ContabDir"))), sottocartella);
}

QString TProfiloContabile::LeggiTestoTabX(const QString& nome)
{
    // Needs IBDatabase5 connected; Prepara makes sure of that before its first call. The read has
    // a short read-only transaction of its own, separate from the writing one.
    db::Transaction t(ctx_.IBDatabase5, db::TransactionOptions::readOnly());
    db::Query q(ctx_.IBDatabase5, t);
    q.setSql({QStringLiteral("SELECT"), QStringLiteral("  TESTO"), QStringLiteral("FROM"),
              QStringLiteral("  TABX"), QStringLiteral("WHERE"), QStringLiteral("  NOME=:NOME")});
    q.setString(QStringLiteral("NOME"), nome);
    q.open();
    // A setting that is absent and one whose text is empty give the same result, so callers have
    // to treat empty as not set.
    const QString v = q.eof() ? QString() : Testo(q.field(0).asVariant());
    q.close();
    t.commit();
    return v;
}

QString TProfiloContabile::LeggiNaturaMastro(const QString& codice, bool relazionale)
{
    // The master is itself a row of PCONTI, keyed by two characters: for the code "40010000012"
    // the row looked up is "40".
    const QString mastro = codice.left(2);
    if (relazionale) {
        db::Transaction t(ctx_.IBDatabase5, db::TransactionOptions::readOnly());
        db::Query q(ctx_.IBDatabase5, t);
        q.setSql({QStringLiteral("SELECT"), QStringLiteral("  NATURA"), QStringLiteral("FROM"),
                  QStringLiteral("  PCONTI"), QStringLiteral("WHERE"),
                  QStringLiteral("  CODICE=:CODICE")});
        q.setString(QStringLiteral("CODICE"), mastro);
        q.open();
        const QString v = q.eof() ? QString() : Testo(q.field(0).asVariant());
        q.close();
        t.commit();
        return v;
    }
    return SuTabella(QStringLiteral("PCONTI"), [&] {
        localtables::Table pconti(Cartella(QStringLiteral("PCONTI")), QStringLiteral("PCONTI.DB"));
        pconti.open();
        const int r = pconti.seek({mastro});
        const int i = Campo(pconti, "Natura");
        // A negative record number means the master is not in the table. That and a table without
        // the Natura field both give an empty text, which Crea reports as a missing master.
        return r < 0 || i < 0 ? QString() : Testo(pconti.record(r).at(i)).trimmed();
    });
}

namespace {

// The type of a profile begun without its link, and why; left empty when none was begun.
void TipoIniziato(TAnteprimaProfilo& a, const QString& contoFornitore)
{
    // A run that stopped half way (a refused write, a table of the accounting program held)
    // left the supplier with the account of its type, or some accounts of one type: a later
    // run completes that type and never makes a second set beside it.
    for (const char* tipo : {"MS", "ML"}) {
        const QString t = QLatin1String(tipo);
        // The supplier's own account is tried before the chart because it names one type directly.
        // The comparison is with the whole code, prefix included, and an empty account proves
        // nothing, so it is ruled out first.
        if (!contoFornitore.isEmpty() &&
            contoFornitore == a.Conti(t)[int(TTipoConto::Fornitore)].codice) {
            a.tipoFissato = t;
            a.motivoTipoFissato =
                QStringLiteral("tipo già iniziato: conto fornitore ") + contoFornitore;
            return;
        }
    }
    QStringList iniziati;
    QStringList esistenti;
    for (const char* tipo : {"MS", "ML"})
        for (const TContoProfilo& c : a.Conti(QLatin1String(tipo)))
            if (c.esiste) {
                // A type is listed once however many of its accounts exist, while `esistenti`
                // collects every code found for the message.
                if (!iniziati.contains(QLatin1String(tipo)))
                    iniziati << QLatin1String(tipo);
                esistenti << c.codice;
            }
    // The accounts settle the type only when they all belong to one. With just the MS purchase
    // account present the type is MS; with one account of each type, or none, the choice stays
    // open.
    if (iniziati.size() != 1)
        return;
    a.tipoFissato = iniziati.first();
    a.motivoTipoFissato = QStringLiteral("tipo già iniziato: conti ") + a.tipoFissato +
                          QStringLiteral(" già nel piano dei conti (") +
                          esistenti.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

// The order of the steps matters: the connection is checked before any accounting read, the
// supplier's length is needed to build the codes, the codes are needed to look for what exists,
// and the begun type is deduced from those findings.
TAnteprimaProfilo TProfiloContabile::Prepara(const QString& codiceProfessionista)
{
    TAnteprimaProfilo a;
    a.codiceProfessionista = codiceProfessionista;
    a.stato = stato_;
    a.fornitoreRelazionale =
        ctx_.GetV(QStringLiteral("StandardContabilita")) == QLatin1String("FB");

    // The professional as the register holds him.
    {
        db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
        db::Query q(ctx_.IBDatabase1, t);
        q.setSql(
            {QStringLiteral("SELECT * FROM PROFESS"), QStringLiteral("WHERE CODICE=:CODICE")});
        q.setString(QStringLiteral("CODICE"), codiceProfessionista);
        q.open();
        if (q.eof())
            throw core::ErroreUtente(
                QStringLiteral("Attenzione: codice professionista inesistente"));
        // The whole row is kept under upper-case column names; CreaFornitore and Crea look values
        // up by those names, so the case in which the driver reports them does not matter.
        for (int i = 0; i < q.fieldCount(); ++i)
            a.professionista.insert(q.fieldName(i).toUpper(), q.field(i).asVariant());
        q.close();
        q.setSql({QStringLiteral("SELECT TIPOCONTO"), QStringLiteral("FROM CONTIPR"),
                  QStringLiteral("WHERE CODICEPROFESSIONISTA=:CODICE"),
                  QStringLiteral("ORDER BY ID")});
        q.setString(QStringLiteral("CODICE"), codiceProfessionista);
        q.open();
        // The rows come ordered by ID, so with several links the oldest identifier decides the
        // type. The link counts as existing even when its TIPOCONTO is blank; the type then stays
        // unset.
        if (!q.eof()) {
            a.collegamentoEsiste = true;
            a.tipoFissato = Testo(q.field(0).asVariant()).trimmed();
            a.motivoTipoFissato =
                QStringLiteral("tipo già scelto: professionista già ribaltato su tabella conti "
                               "profess.");
        }
        q.close();
        t.commit();
    }

    // The accounting archive must be reachable before anything is read there.
    const bool serveRelazionale = a.fornitoreRelazionale || stato_ == 2 || stato_ == 3;
    // States 2 and 3 make accounts in the relational chart, so they need the connection even when
    // the company's suppliers are kept in Paradox tables.
    if (serveRelazionale && !ctx_.IBDatabase5.connected()) {
        ctx_.ConnettiDatabase5(QStringLiteral("ContabArchivioFB"));
        if (!ctx_.IBDatabase5.connected())
            throw core::ErroreUtente(
                QStringLiteral("Attenzione: l'archivio della contabilità non è collegato.\r"
                               "Impossibile creare il profilo contabile"));
    }
    // The order of the two conditions matters: TABX is read only when the standard is "FB", the
    // case in which the connection was ensured just above.
    a.pianoRelazionale =
        a.fornitoreRelazionale && LeggiTestoTabX(QStringLiteral("ModoContabScad")) == "1";

    if (a.pianoRelazionale) {
        bool ok = false;
        // The supplier setting comes first; when it is not a number or is 0, the clients' setting
        // is used, and 4 only when that is not a number either. So "6" gives 6, an empty text
        // followed by "5" gives 5, and two empty texts give 4.
        int n =
            LeggiTestoTabX(QStringLiteral("CaratteriRiempimentoFornitori")).trimmed().toInt(&ok);
        if (!ok)
            n = 0;
        if (n == 0) {
            n = LeggiTestoTabX(QStringLiteral("CaratteriRiempimentoClienti")).trimmed().toInt(&ok);
            if (!ok)
                n = 4;
        }
        a.lunghezzaFornitore = n;
    } else {
        a.lunghezzaFornitore = SuTabella(QStringLiteral("DITTE"), [&] {
            localtables::Table ditte(Cartella(QStringLiteral("INITAB/DITTE")),
                                     QStringLiteral("DITTE.DB"));
            ditte.open();
            // The length starts at 0 and stays there when DITTE has no record or lacks the field.
            // Only the first record is looked at.
            int n = 0;
            const int i = Campo(ditte, "NumCaratteri");
            if (ditte.recordCount() > 0 && i >= 0)
                n = ditte.record(0).at(i).toInt();
            localtables::Table ditcust(Cartella(QStringLiteral("INITAB/DITTE/DITCUST")),
                                       QStringLiteral("DITCUST.DB"));
            // DITCUST may be absent, which is not an error. When its first record has
            // FormattDiffCliFor at 1, its NumCarFor replaces the length read from DITTE, whatever
            // that was.
            if (ditcust.exists()) {
                ditcust.open();
                const int f = Campo(ditcust, "FormattDiffCliFor");
                const int c = Campo(ditcust, "NumCarFor");
                if (ditcust.recordCount() > 0 && f >= 0 && c >= 0 &&
                    ditcust.record(0).at(f).toInt() == 1)
                    n = ditcust.record(0).at(c).toInt();
            }
            return n;
        });
    }

    a.fornitore = codiceProfessionista;
    core::CompletaConZeriTesto(a.fornitore, a.lunghezzaFornitore, a.lunghezzaFornitore);
    // The sub-account starts from the supplier code already completed, not from the raw
    // professional code, so the supplier's length has a say in the account codes too.
    a.sottoconto = a.fornitore;
    core::CompletaConZeriTesto(a.sottoconto, kLunghezzaSottoconto, kLunghezzaSottoconto);

    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k) {
            TContoProfilo& c = a.conti[t][k];
            c.impostazione = QLatin1String(kImpostazioni[t][k]);
            // The prefix's length is not checked here: a wrong setting still gives a preview, and
            // Crea refuses it for the chosen type before writing.
            c.prefisso = ctx_.ValoreTabX(c.impostazione);
            c.codice = c.prefisso + a.sottoconto;
        }

    // What is there already; the supplier's account tells the type he was made for.
    QString contoFornitore;
    if (a.fornitoreRelazionale) {
        db::Transaction t(ctx_.IBDatabase5, db::TransactionOptions::readOnly());
        db::Query q(ctx_.IBDatabase5, t);
        q.setSql({QStringLiteral("SELECT"), QStringLiteral("   CONTO"), QStringLiteral("FROM"),
                  QStringLiteral("   FORNITO"), QStringLiteral("WHERE"),
                  QStringLiteral("   CODICE=:CODICE")});
        q.setString(QStringLiteral("CODICE"), a.fornitore);
        q.open();
        a.fornitoreEsiste = !q.eof();
        // The supplier's account is kept only for TipoIniziato, to recognise the type of a profile
        // left unfinished.
        if (a.fornitoreEsiste)
            contoFornitore = Testo(q.field(0).asVariant()).trimmed();
        q.close();
        t.commit();
    } else {
        SuTabella(QStringLiteral("FORNITO"), [&] {
            localtables::Table fornito(Cartella(QStringLiteral("FORNITO")),
                                       QStringLiteral("FORNITO.DB"));
            fornito.open();
            const int r = fornito.seek({a.fornitore});
            // Existence depends on the key alone; a table without the Conto field still tells
            // whether the supplier is there, just not which account he has.
            a.fornitoreEsiste = r >= 0;
            const int i = Campo(fornito, "Conto");
            if (r >= 0 && i >= 0)
                contoFornitore = Testo(fornito.record(r).at(i)).trimmed();
        });
    }
    // The chart is chosen apart from the supplier: a relational supplier can go with a Paradox
    // chart. `esiste` describes only the chart read here, so with state 2 it says nothing of the
    // other, and the writers check each chart for themselves.
    if (a.pianoRelazionale) {
        db::Transaction t(ctx_.IBDatabase5, db::TransactionOptions::readOnly());
        db::Query q(ctx_.IBDatabase5, t);
        q.setSql({QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"),
                  QStringLiteral("FROM"), QStringLiteral("  PCONTI"), QStringLiteral("WHERE"),
                  QStringLiteral("  CODICE=:CODICE")});
        // One query serves all six codes, since CodicePresente closes it after each count.
        for (auto& tipo : a.conti)
            for (TContoProfilo& c : tipo)
                c.esiste = CodicePresente(q, c.codice);
        t.commit();
    } else {
        SuTabella(QStringLiteral("PCONTI"), [&] {
            localtables::Table pconti(Cartella(QStringLiteral("PCONTI")),
                                      QStringLiteral("PCONTI.DB"));
            pconti.open();
            for (auto& tipo : a.conti)
                for (TContoProfilo& c : tipo)
                    c.esiste = pconti.seek({c.codice}) >= 0;
        });
    }
    // Runs last because it needs both the supplier's account and the `esiste` marks. An existing
    // link takes precedence, so its type and reason are not overwritten.
    if (!a.collegamentoEsiste)
        TipoIniziato(a, contoFornitore);
    return a;
}

// Checks everything it can before the first write, then goes through supplier, accounts and link.
// An exception at any step leaves the function before the later commits, which is what keeps later
// layers from being written.
TEsitoProfilo TProfiloContabile::Crea(const TAnteprimaProfilo& a, const QString& tipo,
                                      bool ribaltato)
{
    TEsitoProfilo esito;
    // An empty type is allowed and means the supplier alone: it turns off the accounts and the
    // link below. Any other text but MS and ML is refused.
    const bool conTipo = tipo == QLatin1String("MS") || tipo == QLatin1String("ML");
    if (!tipo.isEmpty() && !conTipo)
        throw core::ErroreUtente(QStringLiteral("Attenzione: tipo medicina non valido"));
    // Repeats on the server side of the dialog's choice the limit found by Prepara, so a caller
    // cannot add a second type to a profile whose type is fixed.
    if (!a.tipoFissato.isEmpty() && conTipo && tipo != a.tipoFissato)
        throw core::ErroreUtente(
            QStringLiteral("Attenzione: il professionista ha già il tipo medicina %1")
                .arg(a.tipoFissato));
    // Every account of the type is its five-character setting followed by the sub-account:
    // a setting of another length would make codes the accounting program cannot read.
    if (conTipo)
        for (const TContoProfilo& c : a.Conti(tipo))
            if (c.prefisso.size() != kLunghezzaPrefisso)
                throw core::ErroreUtente(
                    QStringLiteral("Attenzione: l'impostazione %1 (\"%2\") deve essere di %3 "
                                   "caratteri.\rProfilo contabile non creato")
                        .arg(c.impostazione, c.prefisso)
                        .arg(kLunghezzaPrefisso));

    const QString ragSoc = Testo(a.professionista.value(QStringLiteral("RAGSOC")));
    // Indexed by TTipoConto like the accounts; the supplier's entry is empty because
    // DescrizioneConto does not use it.
    const QString prefissi[3] = {QString(), ctx_.ValoreTabX(QStringLiteral("PrefDescrConAcq")),
                                 ctx_.ValoreTabX(QStringLiteral("PrefDescrConPres"))};

    // The relational accounting archive's part (the supplier, the accounts of its chart) is
    // one transaction: a refused write leaves none of it. The accounting program's files take
    // each record as it comes: a run that stops there leaves the supplier with the account of
    // its type, which the next run completes.
    const bool contiRelazionali = conTipo && (stato_ == 2 || stato_ == 3);
    // State 2 sets both this flag and the one for the relational chart, so each account is then
    // made twice, once per chart.
    const bool contiFile = conTipo && (stato_ == 1 || stato_ == 2);
    const bool collega = conTipo && ribaltato && !a.collegamentoEsiste;
    // Stays empty when suppliers are in files and no account goes to the relational chart, so a
    // company working only on files needs no accounting connection.
    std::optional<db::Transaction> contabile;
    if (a.fornitoreRelazionale || contiRelazionali) {
        contabile.emplace(ctx_.IBDatabase5, db::TransactionOptions::main());
        contabile->start();
    }
    // Not started here: CreaCollegamento starts it when there is a link to write.
    db::Transaction principale(ctx_.IBDatabase1, db::TransactionOptions::main());

    // 1. The supplier, with the supplier account of the type.
    if (!a.fornitoreEsiste) {
        // Without a type the account is empty and is stored as null.
        const QString conto =
            conTipo ? a.Conti(tipo)[int(TTipoConto::Fornitore)].codice : QString();
        // The pointer is null only when `contabile` is empty; CreaFornitore uses it only for a
        // relational supplier, the case in which the transaction was opened above.
        esito.fornitoreCreato = CreaFornitore(a, conto, contabile ? &*contabile : nullptr);
    }

    // 2. The accounts, in each chart the configuration names: the natures first (each master
    // said once when missing), the relational chart, then the files.
    QString nature[3];
    QString descrizioni[3];
    if (conTipo)
        for (int k = 0; k < 3; ++k) {
            const TContoProfilo& c = a.Conti(tipo)[k];
            descrizioni[k] = DescrizioneConto(TTipoConto(k), prefissi[k], ragSoc);
            // The nature comes from the chart that Prepara read and is reused for both charts when
            // the state is 2. All three are read before any account is written.
            nature[k] = LeggiNaturaMastro(c.codice, a.pianoRelazionale);
            if (nature[k].isEmpty())
                ui::prompts().warning(
                    QStringLiteral("Attenzione: Impossibile trovare il mastro del conto ") +
                    c.codice);
        }
    if (contiRelazionali)
        for (int k = 0; k < 3; ++k) {
            const QString& codice = a.Conti(tipo)[k].codice;
            // A code already in the chart is passed over and not listed, so contiCreati tells only
            // what this run made. With state 2 the same code can appear twice, once from here and
            // once from the files.
            if (CreaContoFirebird(codice, descrizioni[k], nature[k], *contabile))
                esito.contiCreati << codice;
        }

    // 3. The link. With nothing left to write in files it is written beside the accounting
    // archive's part and both are committed together; otherwise the accounting part is
    // committed first, so that the files' accounts that follow always belong to a supplier the
    // next run sees.
    if (!contiFile && collega)
        esito.collegamentoCreato = CreaCollegamento(a, tipo, principale);
    // If this commit fails the exception leaves before the main archive's commit, so a link
    // already inserted above is not committed either.
    if (contabile) {
        try {
            contabile->commit();
        } catch (const db::Error& e) {
            throw core::ErroreUtente(
                QStringLiteral("Errore interno durante l'inserimento del profilo contabile:\r") +
                core::TestoErroreArchivio(e));
        }
    }
    if (contiFile) {
        // From here nothing written can be undone by a rollback. Each account is appended
        // separately; if the second fails, the first stays and a rerun finds it and skips it.
        for (int k = 0; k < 3; ++k) {
            const QString& codice = a.Conti(tipo)[k].codice;
            if (CreaContoParadox(codice, descrizioni[k], nature[k]))
                esito.contiCreati << codice;
        }
        if (collega)
            esito.collegamentoCreato = CreaCollegamento(a, tipo, principale);
    }
    // Active only if CreaCollegamento was called; without a link to write there is nothing to
    // commit on the main archive.
    if (principale.active()) {
        try {
            principale.commit();
        } catch (const db::Error& e) {
            // The database's own text goes to the technical log, while the user gets a general
            // message.
            core::RegistraDettaglioTecnico(e.text());
            throw core::ErroreUtente(
                QStringLiteral("Errore interno durante il salvataggio delle modifiche"));
        }
    }
    return esito;
}

// `t` is needed only for a relational supplier and may be null otherwise. Answers false when the
// supplier is found at the moment of writing, leaving that row as it is.
bool TProfiloContabile::CreaFornitore(const TAnteprimaProfilo& a, const QString& conto,
                                      db::Transaction* t)
{
    const QVariantMap& p = a.professionista;
    const QString ragSoc = Testo(p.value(QStringLiteral("RAGSOC")));
    // Column of FORNITO -> value, as stored in the register.
    const QList<std::pair<const char*, QString>> valori{
        {"CODICE", a.fornitore},
        {"CONTO", conto},
        {"RAGSOC", ragSoc},
        {"DESCRIZIONESINTETICA", ragSoc.left(20)},
        {"INDIRIZZO", Testo(p.value(QStringLiteral("INDIRIZZO")))},
        {"CAP", Testo(p.value(QStringLiteral("CAP")))},
        {"CITTA", Testo(p.value(QStringLiteral("CITTA")))},
        {"PROVINCIA", Testo(p.value(QStringLiteral("PROVINCIA")))},
        {"TELEFONO1", Testo(p.value(QStringLiteral("TELEFONO"))).left(16)},
        {"TELEFONO2", Testo(p.value(QStringLiteral("TELAB")))},
        {"PI", Testo(p.value(QStringLiteral("PI")))},
        {"CF", Testo(p.value(QStringLiteral("CF")))},
        {"FAX", Testo(p.value(QStringLiteral("TELFAX")))},
        {"NOTE", Testo(p.value(QStringLiteral("NOTE")))}};

    // Both branches start from the same list of values, so a column added to it must also get a
    // Paradox name in `campi`.
    if (!a.fornitoreRelazionale) {
        return SuTabella(QStringLiteral("FORNITO"), [&] {
            localtables::Table fornito(Cartella(QStringLiteral("FORNITO")),
                                       QStringLiteral("FORNITO.DB"));
            fornito.open();
            if (fornito.seek({a.fornitore}) >= 0)
                return false;
            // Starts with one slot per field of the table; fields that Imposta does not fill are
            // left as the record creates them.
            localtables::Record r(fornito.fields().size());
            // Paradox field names as the accounting program writes them.
            static const QHash<QString, const char*> campi{
                {"CODICE", "Codice"},
                {"CONTO", "Conto"},
                {"RAGSOC", "RagSoc"},
                {"DESCRIZIONESINTETICA", "DescrizioneSintetica"},
                {"INDIRIZZO", "Indirizzo"},
                {"CAP", "Cap"},
                {"CITTA", "Citta"},
                {"PROVINCIA", "Provincia"},
                {"TELEFONO1", "Telefono1"},
                {"TELEFONO2", "Telefono2"},
                {"PI", "Pi"},
                {"CF", "Cf"},
                {"FAX", "Fax"},
                {"NOTE", "Note"}};
            // The code is written untouched, because it is the key that seek compares; only the
            // descriptive texts get the apostrophe.
            for (const auto& [colonna, valore] : valori)
                Imposta(fornito, r, campi.value(QLatin1String(colonna)),
                        QLatin1String(colonna) == QLatin1String("CODICE") ? valore
                                                                          : ConApostrofo(valore));
            fornito.append(r);
            return true;
        });
    }

    db::Database& d = ctx_.IBDatabase5;
    QStringList sql{QStringLiteral("INSERT INTO FORNITO(")};
    QStringList parametri;
    for (int i = 0; i < valori.size(); ++i) {
        const QString virgola = i + 1 < valori.size() ? QStringLiteral(",") : QString();
        // Column names and parameters are built in the same loop, so they cannot fall out of step.
        // The first pair is "CODICE," with ":CODICE,", and the last, "NOTE" with ":NOTE", has no
        // comma.
        sql << QLatin1String(valori.at(i).first) + virgola;
        parametri << QLatin1Char(':') + QLatin1String(valori.at(i).first) + virgola;
    }
    sql << QStringLiteral(")") << QStringLiteral("VALUES(") << parametri << QStringLiteral(")");
    // Declared outside the try so that the error record can show the values bound up to the
    // failure.
    QVariantMap legati;
    try {
        db::Query q(d, *t);
        // Counted again in the write's own transaction: another operator may have made it.
        q.setSql({QStringLiteral("SELECT COUNT(*) FROM FORNITO WHERE CODICE=:CODICE")});
        if (CodicePresente(q, a.fornitore))
            return false;
        q.setSql(sql);
        for (const auto& [colonna, valore] : valori) {
            const QString c = QLatin1String(colonna);
            // A width of 0 tells Adattato not to cut, so the notes go in whole; the other columns
            // are cut to the width the database declares.
            const int larghezza = c == QLatin1String("NOTE")
                                      ? 0
                                      : db::columnCharLength(d, *t, QStringLiteral("FORNITO"), c);
            legati.insert(c, Adattato(valore, larghezza));
            q.setValue(c, legati.value(c));
        }
        q.execute();
        return true;
    } catch (const db::Error& e) {
        core::SalvaErroreSql(ctx_.GetNumUser(), sql, legati);
        throw core::ErroreUtente(
            QStringLiteral("Errore interno durante l'inserimento del profilo contabile:\r") +
            core::TestoErroreArchivio(e));
    }
}

// Leaves the commit to Crea, so the three accounts and a relational supplier stand or fall
// together. Answers false for a code already in the chart.
bool TProfiloContabile::CreaContoFirebird(const QString& codice, const QString& descrizione,
                                          const QString& natura, db::Transaction& t)
{
    db::Database& d = ctx_.IBDatabase5;
    const QStringList sql{QStringLiteral("INSERT INTO PCONTI("),
                          QStringLiteral("CODICE,"),
                          QStringLiteral("MASTRO,"),
                          QStringLiteral("CONTO,"),
                          QStringLiteral("SOTTOCONTO,"),
                          QStringLiteral("DESCRIZIONE,"),
                          QStringLiteral("NATURA,"),
                          QStringLiteral("TIPO,"),
                          QStringLiteral("DATAULTIMOAGGIORNAMENTO"),
                          QStringLiteral(")"),
                          QStringLiteral("VALUES("),
                          QStringLiteral(":CODICE,"),
                          QStringLiteral(":MASTRO,"),
                          QStringLiteral(":CONTO,"),
                          QStringLiteral(":SOTTOCONTO,"),
                          QStringLiteral(":DESCRIZIONE,"),
                          QStringLiteral(":NATURA,"),
                          QStringLiteral("3,"),
                          QStringLiteral("CURRENT_DATE"),
                          QStringLiteral(")")};
    QVariantMap legati;
    try {
        db::Query q(d, t);
        q.setSql({QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"),
                  QStringLiteral("FROM"), QStringLiteral("  PCONTI"), QStringLiteral("WHERE"),
                  QStringLiteral("  CODICE=:CODICE")});
        if (CodicePresente(q, codice))
            return false;
        auto larghezza = [&](const char* c) {
            return db::columnCharLength(d, t, QStringLiteral("PCONTI"), QLatin1String(c));
        };
        // The code splits by position: "40010000012" gives master "40", account "010" and
        // sub-account "000012". CODICE itself is bound uncut, because a shortened code would be a
        // different account from the one just looked for.
        legati = {{QStringLiteral("CODICE"), codice},
                  {QStringLiteral("MASTRO"), Adattato(codice.left(2), larghezza("MASTRO"))},
                  {QStringLiteral("CONTO"), Adattato(codice.mid(2, 3), larghezza("CONTO"))},
                  {QStringLiteral("SOTTOCONTO"),
                   Adattato(codice.mid(5, kLunghezzaSottoconto), larghezza("SOTTOCONTO"))},
                  {QStringLiteral("DESCRIZIONE"), Adattato(descrizione, larghezza("DESCRIZIONE"))},
                  {QStringLiteral("NATURA"), Adattato(natura, larghezza("NATURA"))}};
        Esegui(q, sql, legati);
        return true;
    } catch (const db::Error& e) {
        core::SalvaErroreSql(ctx_.GetNumUser(), sql, legati);
        throw core::ErroreUtente(QStringLiteral("Errore interno durante la creazione del conto "
                                                "\"%1\":\r\n")
                                     .arg(codice) +
                                 core::TestoErroreArchivio(e));
    }
}

// The file counterpart of CreaContoFirebird, with the same split of the code. It catches the table
// error itself instead of using SuTabella so that the message names the account that failed.
bool TProfiloContabile::CreaContoParadox(const QString& codice, const QString& descrizione,
                                         const QString& natura)
{
    try {
        localtables::Table pconti(Cartella(QStringLiteral("PCONTI")), QStringLiteral("PCONTI.DB"));
        pconti.open();
        if (pconti.seek({codice}) >= 0)
            return false;
        localtables::Record r(pconti.fields().size());
        Imposta(pconti, r, "Codice", codice);
        Imposta(pconti, r, "Mastro", codice.left(2));
        Imposta(pconti, r, "Conto", codice.mid(2, 3));
        Imposta(pconti, r, "SottoConto", codice.mid(5, kLunghezzaSottoconto));
        Imposta(pconti, r, "Descrizione", ConApostrofo(descrizione));
        Imposta(pconti, r, "Natura", natura);
        // The same value the relational INSERT writes, so an account looks alike in both charts.
        if (const int i = Campo(pconti, "Tipo"); i >= 0)
            r[i] = 3;
        if (const int i = Campo(pconti, "DataUltimoAggiornamento"); i >= 0)
            r[i] = QDate::currentDate();
        // The progressive amounts start at nought, as the accounting program makes them.
        for (int i = 0; i < pconti.fields().size(); ++i) {
            // Must come after the other fields are set: only numeric fields still null get 0.0, so
            // a type already assigned is not overwritten.
            const auto tipo = pconti.fields().at(i).type;
            if (r[i].isNull() && (tipo == localtables::FieldType::Currency ||
                                  tipo == localtables::FieldType::Number))
                r[i] = 0.0;
        }
        pconti.append(r);
        return true;
    } catch (const localtables::Error& e) {
        throw core::ErroreUtente(QStringLiteral("Errore interno durante la creazione del conto "
                                                "\"%1\":\r\n")
                                     .arg(codice) +
                                 e.message());
    }
}

// Works on the main archive, in a transaction apart from the accounting one; the identifier comes
// from the database generator.
bool TProfiloContabile::CreaCollegamento(const TAnteprimaProfilo& a, const QString& tipo,
                                         db::Transaction& t)
{
    db::Database& d = ctx_.IBDatabase1;
    const QStringList sql{QStringLiteral("INSERT INTO CONTIPR(ID,CODICEPROFESSIONISTA,"),
                          QStringLiteral("TIPOCONTO,CONTO) VALUES("),
                          QStringLiteral("GEN_ID(IDCONTIPRCOUNTER,1),"),
                          QStringLiteral(":CODICE,"),
                          QStringLiteral(":TIPO,"),
                          QStringLiteral(":CONTO)")};
    // Of the three accounts only the revenue one is recorded in the link.
    const QString conto = a.Conti(tipo)[int(TTipoConto::Ricavi)].codice;
    QVariantMap legati{{QStringLiteral("CODICE"), a.codiceProfessionista},
                       {QStringLiteral("TIPO"), tipo},
                       {QStringLiteral("CONTO"), conto}};
    try {
        // Crea leaves this transaction unstarted, so it has to be opened before the count and the
        // insert.
        t.ensureStarted();
        db::Query q(d, t);
        q.setSql({QStringLiteral("SELECT COUNT(*) FROM CONTIPR"),
                  QStringLiteral("WHERE (CODICEPROFESSIONISTA=:CODICE)")});
        // Any link of the professional stops the insert, whatever its type, so a run never adds a
        // second one.
        if (CodicePresente(q, a.codiceProfessionista))
            return false;
        // Replaces the full account put in the map earlier with the one cut to the column. The
        // early entry means the error record has a value even if reading the width fails.
        legati.insert(QStringLiteral("CONTO"),
                      Adattato(conto, db::columnCharLength(d, t, QStringLiteral("CONTIPR"),
                                                           QStringLiteral("CONTO"))));
        Esegui(q, sql, legati);
        return true;
    } catch (const db::Error& e) {
        core::SalvaErroreSql(ctx_.GetNumUser(), sql, legati);
        core::RegistraDettaglioTecnico(e.text());
        throw core::ErroreUtente(
            QStringLiteral("Errore interno durante il salvataggio delle modifiche"));
    }
}

} // namespace professionals
