/*
 * Names, creates, fills and drops the temporary tables a print window hands its data through.
 * TTabelleStampa draws a number for the names, occupies a semaphore on them before it sweeps what
 * closed windows left, and on destruction drops its objects before it frees the semaphore.
 * Creating and dropping run in short transactions of their own, while TRiempimentoStampa keeps one
 * transaction open for a whole fill, until conferma. The free functions at the end do the dropping
 * and emptying for windows and turn errors into message boxes.
 */
#include "core/datamodules/tabelle_stampa.h"

#include "core/context/tabx_form.h"
#include "core/locks/semafori_situazioni.h"
#include "platform/db/catalogue.h"
#include "platform/ui/prompts.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace core {

namespace {

constexpr int kLunghezzaNome = 31; // the engine's longest object name
constexpr int kLunghezzaDettaglio = 30;

// Lets no db::Error out, so it can run in a catch block that then rethrows the first error, and in
// a destructor. A transaction already committed is left alone.
void Annulla(db::Transaction& t)
{
    try {
        if (t.active())
            t.rollback();
    } catch (const db::Error&) {
    }
}

// A type as the definitions write it: words, digits, blanks and the brackets of a size.
void RichiediTipo(const QString& tipo)
{
    // The type goes into the CREATE TABLE text as written, because a definition cannot bind it as
    // a parameter. DECIMAL(15,2) and BLOB SUB_TYPE 1 pass; a quote, a semicolon or a second pair
    // of brackets is refused.
    static const QRegularExpression ammesso(
        QStringLiteral("^[A-Za-z][A-Za-z0-9_ ]*(\\(\\d+(,\\d+)?\\))?[A-Za-z0-9_ ]*$"));
    if (!ammesso.match(tipo).hasMatch())
        throw db::Error(QStringLiteral("Tipo di colonna non valido: ") + tipo);
}

// The width of a copied text: the widest of the sources that are text columns, a source
// joined from several columns ("A+B") as wide as they are with a blank between them; 0 when
// none is text.
int LarghezzaFonti(db::Database& d, db::Transaction& t, const QStringList& fonti)
{
    int larghezza = 0;
    for (const QString& f : fonti) {
        int n = 0;
        const QStringList parti = f.split(QLatin1Char('+'));
        for (const QString& p : parti)
            n += db::columnCharLength(d, t, p.section(QLatin1Char('.'), 0, 0).trimmed(),
                                      p.section(QLatin1Char('.'), 1).trimmed());
        // With A of 30 characters and B of 20, A+B counts 30 + 20 + 1 = 51. A source without any
        // text column stays at 0 and gets no blank added.
        if (n > 0)
            larghezza = std::max<int>(larghezza, n + static_cast<int>(parti.size()) - 1);
    }
    return larghezza;
}

// The CREATE TABLE of a work table.
QStringList Creazione(db::Database& d, db::Transaction& t, const QString& tabella,
                      const DefinizioneTabellaStampa& def)
{
    db::requirePlainIdentifier(tabella);
    QStringList sql{QStringLiteral("CREATE TABLE ") + tabella + QStringLiteral(" (")};
    for (const ColonnaStampa& c : def.colonne) {
        db::requirePlainIdentifier(c.nome);
        const int copiata = LarghezzaFonti(d, t, c.fonti);
        QString tipo = c.tipo.trimmed();
        // A measured width replaces the whole written type: copiata 51 with larghezza 40 gives
        // VARCHAR(51). The 1 keeps the size valid when neither a type nor a width is given.
        if (copiata > 0 || tipo.isEmpty())
            tipo = QStringLiteral("VARCHAR(%1)").arg(std::max({copiata, c.larghezza, 1}));
        RichiediTipo(tipo);
        // Every column can end with a comma because the key clause always follows; a definition
        // without a key is refused below.
        sql << c.nome + QLatin1Char(' ') + tipo + QLatin1Char(',');
    }
    QStringList chiave;
    for (const QString& k : def.chiave.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        db::requirePlainIdentifier(k.trimmed());
        chiave << k.trimmed();
    }
    if (chiave.isEmpty())
        throw db::Error(QStringLiteral("Chiave mancante per la tabella ") + tabella);
    // The key's name is the table's with "_CHIAVE"; past the engine's longest name the
    // engine names it.
    const QString vincolo = tabella + QStringLiteral("_CHIAVE");
    // TMP_ST_USER12_345_T has 19 characters, 26 with _CHIAVE, so its key is named; a table name
    // longer than 24 leaves the naming to the engine.
    sql << (vincolo.size() <= kLunghezzaNome
                ? QStringLiteral("CONSTRAINT ") + vincolo + QLatin1Char(' ')
                : QString()) +
               QStringLiteral("PRIMARY KEY (") + chiave.join(QLatin1Char(',')) +
               QStringLiteral("))");
    return sql;
}

// An empty text is bound as NULL.
QVariant Valore(const QVariant& v)
{
    // Nulls and empty texts both become an invalid QVariant; a zero or a text of blanks goes
    // through unchanged.
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        return {};
    return v;
}

// A semaphore row is made for each pair of names: once the pair is gone its row goes too, or
// the table would gain a row for every print ever made. A row someone holds (a sweep) stays;
// whoever takes the name again makes it anew.
void TogliSemaforo(db::Database& d, const QString& nome)
{
    // Runs in its own transaction and swallows a failure: the tables are already gone by now, and
    // a row left behind must not turn a finished clean-up into an error.
    db::Transaction t(d, db::TransactionOptions::lock());
    try {
        t.start();
        db::Query q(d, t);
        q.setSql(QStringList{QStringLiteral("DELETE FROM SEMAFORI_SITUAZIONI"),
                             QStringLiteral("WHERE NOMESITUAZIONE = :NOME")});
        q.setString(QStringLiteral("NOME"), nome);
        q.execute();
        t.commit();
    } catch (const db::Error&) {
        Annulla(t);
    }
}

} // namespace

TTabelleStampa::TTabelleStampa(TTabXForm& contesto, const QString& dettaglio) : ctx_(contesto)
{
    const QString contatore = ctx_.ValoreGeneratore(QStringLiteral("WUMOCOUNTER"));
    base_ = QStringLiteral("TMP_ST_USER%1_%2").arg(ctx_.GetNumUser()).arg(contatore);
    // Checked once, on the longest of the names, which holds the base and the header table's name
    // in full.
    db::requirePlainIdentifier(Generatore());
    custode_ = std::make_unique<TSemaforiSituazioni>(
        nullptr, static_cast<qint16>(ctx_.GetNumUser()), ctx_.IBDatabase1);
    QString messaggio;
    // The names are occupied before any table is made, so a sweep by another window finds them
    // held from the start. The detail is cut to its first 30 characters.
    if (custode_->CreaTabelleSemafori(messaggio))
        custode_->OccupaSituazione(base_, dettaglio.left(kLunghezzaDettaglio));
    try {
        SpazzaAbbandonate();
    } catch (const db::Error&) {
        // Left for the next window.
    }
}

TTabelleStampa::~TTabelleStampa()
{
    bool eliminate = false;
    try {
        eliminate = EliminaTutte();
    } catch (const db::Error&) {
    }
    if (custode_ && custode_->Occupata) {
        // The order matters: the objects were dropped while the names were still held, then the
        // hold is freed, and only then is the row deleted, since a held row would stay. After a
        // failed drop the row is kept.
        custode_->LiberaSituazione();
        if (eliminate)
            TogliSemaforo(ctx_.IBDatabase1, base_);
    }
}

// Any value other than Testate and Righe answers the generator's name, so a new part needs a case
// of its own.
QString TTabelleStampa::Nome(ParteStampa parte) const
{
    switch (parte) {
    case ParteStampa::Testate:
        return Testate();
    case ParteStampa::Righe:
        return Righe();
    default:
        return Generatore();
    }
}

bool TTabelleStampa::Trattenute() const
{
    return custode_ && custode_->Occupata;
}

int TTabelleStampa::SpazzaAbbandonate()
{
    db::Database& d = ctx_.IBDatabase1;
    // The closing underscore keeps users apart: the prefix of user 1 does not match the objects of
    // user 12.
    const QString prefisso = QStringLiteral("TMP_ST_USER%1_").arg(ctx_.GetNumUser());
    // Base -> its objects that exist: (name, whether it is a generator).
    QHash<QString, QList<std::pair<QString, bool>>> basi;
    try {
        db::Transaction t(d, db::TransactionOptions::readOnly());
        t.start();
        db::Query q(d, t);
        // One read lists both kinds, the second column telling a generator (1) from a table (0).
        // TRIM takes off the blanks that pad names in the system tables.
        q.setSql(
            QStringList{QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), 0 FROM RDB$RELATIONS"),
                        QStringLiteral("WHERE RDB$RELATION_NAME STARTING WITH :PREFISSO"),
                        QStringLiteral("UNION ALL"),
                        QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME), 1 FROM RDB$GENERATORS"),
                        QStringLiteral("WHERE RDB$GENERATOR_NAME STARTING WITH :PREFISSO")});
        q.setString(QStringLiteral("PREFISSO"), prefisso);
        // STARTING WITH only narrows the list; the patterns demand the exact form.
        // TMP_ST_USER12_345_T, its _R and its _T_C all capture the base TMP_ST_USER12_345, so they
        // gather under one key and are dropped under one hold.
        const QRegularExpression tabella(QStringLiteral("^(") + prefisso +
                                         QStringLiteral("\\d+)_[TR]$"));
        const QRegularExpression generatore(QStringLiteral("^(") + prefisso +
                                            QStringLiteral("\\d+)_T_C$"));
        for (q.open(); !q.eof(); q.next()) {
            const QString nome = q.field(0).asString();
            const bool gen = q.field(1).asInt() == 1;
            const QRegularExpressionMatch m = (gen ? generatore : tabella).match(nome);
            // This object's own base is left out, so a sweep called later cannot touch the tables
            // in use here.
            if (m.hasMatch() && m.captured(1) != base_)
                basi[m.captured(1)].append({nome, gen});
        }
        q.close();
        t.commit();
    } catch (const db::Error&) {
        return 0;
    }
    int eliminati = 0;
    for (auto it = basi.cbegin(); it != basi.cend(); ++it) {
        // A window that still lives holds its names.
        TSemaforiSituazioni prova(nullptr, static_cast<qint16>(ctx_.GetNumUser()), d);
        // Success is more than a test: the name stays occupied during the drops, until
        // LiberaSituazione.
        if (!prova.OccupaSituazione(it.key(), QStringLiteral("Pulizia stampa")))
            continue;
        bool eliminate = true;
        for (const auto& [nome, gen] : it.value()) {
            // A transaction for each object, so that one in use does not undo the drops already
            // made.
            db::Transaction t(d, db::TransactionOptions::lock());
            try {
                db::requirePlainIdentifier(nome);
                t.start();
                db::Query q(d, t);
                q.setSql(
                    (gen ? QStringLiteral("DROP GENERATOR ") : QStringLiteral("DROP TABLE ")) +
                    nome);
                q.execute();
                t.commit();
                // Counted after the commit, so only drops that took effect are reported.
                ++eliminati;
            } catch (const db::Error&) {
                // In use after all: left for a later sweep.
                Annulla(t);
                eliminate = false;
            }
        }
        prova.LiberaSituazione();
        // With an object left over the semaphore row stays too; the next sweep finds the object
        // again by its name.
        if (eliminate)
            TogliSemaforo(d, it.key());
    }
    return eliminati;
}

bool TTabelleStampa::Esiste(ParteStampa parte)
{
    db::Database& d = ctx_.IBDatabase1;
    db::Transaction t(d, db::TransactionOptions::readOnly());
    // Read in a new transaction, so that what was created or dropped and committed just before is
    // seen.
    t.start();
    const bool esiste = parte == ParteStampa::Generatore ? db::generatorExists(d, t, Nome(parte))
                                                         : db::tableExists(d, t, Nome(parte));
    t.commit();
    return esiste;
}

void TTabelleStampa::CreaTabelle(const DefinizioneTabellaStampa& testate,
                                 const DefinizioneTabellaStampa& righe, ParteStampa& fallita,
                                 bool conGeneratore)
{
    db::Database& d = ctx_.IBDatabase1;
    db::Transaction t(d, db::TransactionOptions::lock());
    // Set before each step, so that at a throw it names the part being worked on; a failed commit
    // reports the last part.
    fallita = ParteStampa::Testate;
    Istruzione i;
    try {
        t.start();
        i.sql = Creazione(d, t, Testate(), testate);
        i.esegui(d, t);
        fallita = ParteStampa::Righe;
        i.sql.clear(); // a definition refused before it ran leaves no statement to save
        i.sql = Creazione(d, t, Righe(), righe);
        i.esegui(d, t);
        if (conGeneratore) {
            fallita = ParteStampa::Generatore;
            i.sql = QStringList{QStringLiteral("CREATE GENERATOR ") + Generatore()};
            i.esegui(d, t);
        }
        t.commit();
    } catch (const db::Error&) {
        Annulla(t);
        // Holds the statement that ran last or failed, and is empty when Creazione refused the
        // definition.
        if (!i.sql.isEmpty())
            i.salvaErrore(ctx_);
        throw;
    }
}

void TTabelleStampa::Svuota(ParteStampa parte)
{
    // A generator has no rows to delete; its value is left as it is.
    if (parte == ParteStampa::Generatore)
        return;
    TRiempimentoStampa r(ctx_);
    // If the DELETE throws, conferma is not reached and r rolls back as it goes out of scope.
    r.esegui({{QStringLiteral("DELETE FROM ") + Nome(parte)}, {}});
    r.conferma();
}

bool TTabelleStampa::Elimina(ParteStampa parte)
{
    // An absent object answers false before any DROP is tried, so callers may drop without asking
    // first.
    if (!Esiste(parte))
        return false;
    db::Database& d = ctx_.IBDatabase1;
    db::Transaction t(d, db::TransactionOptions::lock());
    t.start();
    try {
        db::Query q(d, t);
        q.setSql((parte == ParteStampa::Generatore ? QStringLiteral("DROP GENERATOR ")
                                                   : QStringLiteral("DROP TABLE ")) +
                 Nome(parte));
        q.execute();
        t.commit();
    } catch (const db::Error&) {
        Annulla(t);
        throw;
    }
    return true;
}

bool TTabelleStampa::EliminaTutte()
{
    bool esito = true;
    for (ParteStampa p : {ParteStampa::Testate, ParteStampa::Righe, ParteStampa::Generatore}) {
        try {
            // An object that was not there is no failure, so the answer is not looked at; only an
            // error counts.
            Elimina(p);
        } catch (const db::Error&) {
            esito = false;
        }
    }
    return esito;
}

Istruzione TTabelleStampa::Inserimento(ParteStampa parte, const QVariantMap& valori) const
{
    QStringList colonne, segnaposti;
    QVariantMap legati;
    // The map runs in key order, which fixes the column order: NPAGINA = 1 and an empty TITOLO
    // give (NPAGINA,TITOLO) and VALUES(:NPAGINA,:TITOLO), with TITOLO bound as NULL. Column names
    // go into the text, hence the check on each.
    for (auto it = valori.cbegin(); it != valori.cend(); ++it) {
        db::requirePlainIdentifier(it.key());
        colonne << it.key();
        segnaposti << QLatin1Char(':') + it.key();
        legati.insert(it.key(), Valore(it.value()));
    }
    return {{QStringLiteral("INSERT INTO ") + Nome(parte) + QStringLiteral(" (") +
                 colonne.join(QLatin1Char(',')) + QLatin1Char(')'),
             QStringLiteral("VALUES(") + segnaposti.join(QLatin1Char(',')) + QLatin1Char(')')},
            legati};
}

TRiempimentoStampa::TRiempimentoStampa(TTabXForm& contesto)
    : ctx_(contesto), tr_(contesto.IBDatabase1, db::TransactionOptions::lock())
{
    // The transaction starts with the object and nothing here starts it again after conferma, so
    // one object serves one fill.
    tr_.start();
}

TRiempimentoStampa::~TRiempimentoStampa()
{
    // After conferma the transaction is no longer active and this does nothing.
    Annulla(tr_);
}

void TRiempimentoStampa::esegui(const Istruzione& i)
{
    try {
        i.esegui(ctx_.IBDatabase1, tr_);
    } catch (const db::Error&) {
        // The statement is saved while the transaction stays open; the rollback comes when the
        // object is destroyed.
        i.salvaErrore(ctx_);
        throw;
    }
}

QList<QVariantMap> TRiempimentoStampa::leggi(const QStringList& sql, const QVariantMap& valori)
{
    // Reads inside the fill's own transaction, so rows written by esegui and not yet confirmed are
    // seen.
    db::Query q(ctx_.IBDatabase1, tr_);
    q.setSql(sql);
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        q.setValue(it.key(), it.value());
    QList<QVariantMap> r;
    for (q.open(); !q.eof(); q.next()) {
        QVariantMap m;
        // Two columns of the same name leave one entry, with the value of the later one.
        for (int i = 0; i < q.fieldCount(); ++i)
            m.insert(q.fieldName(i), q.field(i).asVariant());
        r << m;
    }
    return r;
}

void TRiempimentoStampa::conferma()
{
    tr_.commit();
}

namespace {

const QString kErroreTestate = QStringLiteral(
    "Errore interno durante l'eliminazione della tabella testate di appoggio per la stampa");
const QString kErroreRighe = QStringLiteral(
    "Errore interno durante l'eliminazione della tabella righe di appoggio per la stampa");

} // namespace

bool EliminaTestateERighe(TTabelleStampa& tabelle)
{
    bool esito = true;
    // Only the two tables are dropped here; a row generator made with them stays.
    for (const auto& [parte, errore] : {std::pair{ParteStampa::Testate, kErroreTestate},
                                        std::pair{ParteStampa::Righe, kErroreRighe}}) {
        try {
            tabelle.Elimina(parte);
        } catch (const db::Error&) {
            ui::prompts().error(errore);
            esito = false;
        }
    }
    return esito;
}

bool SvuotaTestateERighe(TTabelleStampa& tabelle)
{
    for (const auto& [parte, errore] : {std::pair{ParteStampa::Testate, kErroreTestate},
                                        std::pair{ParteStampa::Righe, kErroreRighe}}) {
        try {
            tabelle.Svuota(parte);
        } catch (const db::Error&) {
            ui::prompts().error(errore);
            // Each Svuota commits by itself, so headers already emptied stay empty when the rows
            // fail.
            return false;
        }
    }
    return true;
}

} // namespace core
