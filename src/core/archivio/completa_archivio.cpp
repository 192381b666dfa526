/*
 * Completes an existing archive with the tables, columns, generators and indexes that the
 * program's schema has and the archive lacks. The schema files are joined into one script, marker
 * tables tell whether the database is the right kind of archive, and the script's statements are
 * then handled in order. The catalogue is read once at the start and that copy is updated as
 * objects are made, so a table has to come before its indexes and first rows. Statements commit
 * one by one: a failure is recorded and the rest still runs. The main entry point logs the outcome
 * and saves the failures as an SQL script.
 */
#include "core/archivio/completa_archivio.h"

#include "core/archivio/errore_sql.h"
#include "platform/db/db.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

// The schema is a static library of resources: its registration is pulled in by name, so that
// a program or library linking the core finds ":/schema" whatever order its objects load in.
static void RegistraSchema()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands outside
    // core.
    Q_INIT_RESOURCE(velmo_schema_rc);
}

namespace core {

namespace {

Q_LOGGING_CATEGORY(lcArchivio, "velmo.archivio")

// What the catalogue holds, names in upper case as unquoted names are stored.
struct Catalogo
{
    QSet<QString> tabelle;
    QSet<QString> colonne; // "TABELLA.COLONNA"
    QSet<QString> generatori;
    QSet<QString> indici;

    bool haColonna(const QString& t, const QString& c) const
    {
        return colonne.contains(t + QLatin1Char('.') + c);
    }
};

Catalogo LeggiCatalogo(db::Database& d)
{
    Catalogo c;
    db::Transaction t(d, db::TransactionOptions::readOnly());
    db::Query q(d, t);
    // One statement reads four catalogue tables, and the letter in the first column tells their
    // rows apart. The cast gives the third column its type in the first branch, which has no name
    // to put there. Nothing is filtered, so views and system objects are in the sets too.
    q.setSql(QStringList{
        QStringLiteral("SELECT 'T', TRIM(RDB$RELATION_NAME), CAST(NULL AS VARCHAR(63))"),
        QStringLiteral("FROM RDB$RELATIONS"), QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 'C', TRIM(RDB$RELATION_NAME), TRIM(RDB$FIELD_NAME)"),
        QStringLiteral("FROM RDB$RELATION_FIELDS"), QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 'G', TRIM(RDB$GENERATOR_NAME), NULL FROM RDB$GENERATORS"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 'I', TRIM(RDB$INDEX_NAME), NULL FROM RDB$INDICES")});
    q.open();
    for (; !q.eof(); q.next()) {
        const QString genere = q.field(0).asString();
        const QString nome = q.field(1).asString();
        if (genere == QLatin1String("T"))
            c.tabelle.insert(nome);
        else if (genere == QLatin1String("C"))
            c.colonne.insert(nome + QLatin1Char('.') + q.field(2).asString());
        else if (genere == QLatin1String("G"))
            c.generatori.insert(nome);
        else
            c.indici.insert(nome);
    }
    q.close();
    t.commit();
    return c;
}

// The parts of a list separated by commas outside parentheses, literals and quoted names.
QStringList PartiAlPrimoLivello(const QString& testo)
{
    QStringList parti;
    int profondita = 0;
    QChar apice;
    QString corrente;
    // For example "A NUMERIC(15,2), B CHAR(1) DEFAULT ','" gives two parts: the comma in 15,2 is
    // at depth 1 and the last one is inside a literal, so only the middle one separates.
    for (const QChar ch : testo) {
        // Inside quotes only the same quote character counts. A doubled quote closes the literal
        // and opens it again at once, so it needs no case of its own.
        if (!apice.isNull()) {
            if (ch == apice)
                apice = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            apice = ch;
        } else if (ch == QLatin1Char('(')) {
            ++profondita;
        } else if (ch == QLatin1Char(')')) {
            --profondita;
        } else if (ch == QLatin1Char(',') && profondita == 0) {
            parti << corrente.trimmed();
            corrente.clear();
            continue;
        }
        corrente += ch;
    }
    if (!corrente.trimmed().isEmpty())
        parti << corrente.trimmed();
    return parti;
}

// The name a column definition starts with, upper case; empty for a table constraint.
QString NomeColonna(const QString& definizione)
{
    // The definition must come trimmed, since a leading blank would make the first section empty.
    // "Prezzo NUMERIC(15,2)" gives PREZZO.
    const QString primo =
        definizione.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0).toUpper();
    static const QStringList vincoli{QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"),
                                     QStringLiteral("UNIQUE"), QStringLiteral("FOREIGN"),
                                     QStringLiteral("CHECK")};
    // "CONSTRAINT PK_A PRIMARY KEY (ID)" ends here, and so does a definition whose first word is
    // not a plain identifier. Callers skip the empty name.
    if (vincoli.contains(primo) || !db::isPlainIdentifier(primo))
        return {};
    return primo;
}

// A DDL statement run in a short transaction of its own; the engine's text on failure.
bool Esegui(db::Database& d, const QString& istruzione, QString& errore)
{
    try {
        // Another operator's uncommitted work on the catalogue is waited for a moment, never
        // for as long as it lasts.
        db::Transaction t(d, db::TransactionOptions::waitAtMost(2));
        t.start();
        try {
            db::Query q(d, t);
            // The statement is run as written: a colon in its text must not be taken for a
            // parameter.
            q.setParamCheck(false);
            q.setSql(istruzione);
            q.execute();
            t.commit();
        } catch (...) {
            // The rollback's own failure is dropped so that the statement's error is the one
            // rethrown. The outer handler turns a db::Error into false, while other exceptions go
            // on to the caller.
            try {
                if (t.active())
                    t.rollback();
            } catch (const db::Error&) {
            }
            throw;
        }
        return true;
    } catch (const db::Error& e) {
        errore = e.text();
        return false;
    }
}

// One run over one script. In esito, creati lists what this run made, trovati what was found
// present after its statement had failed, and falliti what is still lacking, with the statement
// and the engine's text.
class Completamento
{
public:
    Completamento(db::Database& d) : d_(d), cat_(LeggiCatalogo(d)) {}

    void Istruzione(const QString& istruzione)
    {
        // The body is matched greedily up to the last parenthesis, so inner pairs such as
        // VARCHAR(30) stay within the second capture. The dot has to match line breaks because
        // definitions usually span several lines.
        static const QRegularExpression tabella(
            QStringLiteral("^CREATE\\s+TABLE\\s+(\\w+)\\s*\\((.*)\\)\\s*$"),
            QRegularExpression::CaseInsensitiveOption |
                QRegularExpression::DotMatchesEverythingOption);
        // The second capture keeps the first ADD, so that after the split the parts of a multiple
        // ALTER look alike.
        static const QRegularExpression aggiunte(
            QStringLiteral("^ALTER\\s+TABLE\\s+(\\w+)\\s+(ADD\\s.*)$"),
            QRegularExpression::CaseInsensitiveOption |
                QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression generatore(
            QStringLiteral("^CREATE\\s+(?:GENERATOR|SEQUENCE)\\s+(\\w+)\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression indice(
            QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\\s+)?"
                           "INDEX\\s+(\\w+)\\s+ON\\s+(\\w+)"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression righe(QStringLiteral("^INSERT\\s+INTO\\s+(\\w+)"),
                                              QRegularExpression::CaseInsensitiveOption);
        // The first pattern that matches decides. A statement of another kind matches none of them
        // and is passed over without an entry in esito.
        QRegularExpressionMatch m;
        if ((m = righe.match(istruzione)).hasMatch()) {
            // The first rows of a table made just now; the tables already there keep theirs.
            const QString nome = m.captured(1).toUpper();
            QString errore;
            // nuove_ is filled when the table's CREATE is handled, so the INSERT has to follow it
            // in the script. Rows that go in leave no entry in esito.
            if (nuove_.contains(nome) && !Esegui(d_, istruzione, errore))
                esito.falliti << TEsitoCompletamento::Fallito{QStringLiteral("RIGHE ") + nome,
                                                              istruzione, errore};
        } else if ((m = tabella.match(istruzione)).hasMatch()) {
            Tabella(m.captured(1).toUpper(), istruzione, PartiAlPrimoLivello(m.captured(2)));
        } else if ((m = aggiunte.match(istruzione)).hasMatch()) {
            QStringList colonne;
            static const QRegularExpression add(QStringLiteral("^ADD\\s+"),
                                                QRegularExpression::CaseInsensitiveOption);
            // "ADD A INTEGER, ADD B CHAR(1)" becomes "A INTEGER" and "B CHAR(1)". A part that does
            // not begin with ADD is left out, and an ADD CONSTRAINT is dropped later because it
            // yields no column name.
            for (QString parte : PartiAlPrimoLivello(m.captured(2))) {
                if (parte.contains(add))
                    colonne << parte.remove(add);
            }
            Colonne(m.captured(1).toUpper(), colonne);
        } else if ((m = generatore.match(istruzione)).hasMatch()) {
            const QString nome = m.captured(1).toUpper();
            if (!cat_.generatori.contains(nome) &&
                Crea(QStringLiteral("GENERATORE ") + nome, istruzione))
                cat_.generatori.insert(nome);
        } else if ((m = indice.match(istruzione)).hasMatch()) {
            const QString nome = m.captured(1).toUpper();
            // The table is checked first: if its creation failed, the index is skipped instead of
            // adding a second failure with the same cause.
            if (!cat_.indici.contains(nome) && cat_.tabelle.contains(m.captured(2).toUpper()) &&
                Crea(QStringLiteral("INDICE ") + nome, istruzione))
                cat_.indici.insert(nome);
        }
    }

    bool HaTabella(const QString& nome) const { return cat_.tabelle.contains(nome); }

    TEsitoCompletamento esito;

private:
    void Tabella(const QString& nome, const QString& istruzione, const QStringList& definizioni)
    {
        if (!cat_.tabelle.contains(nome)) {
            // Crea also answers true for a table that another operator made meanwhile. Only a
            // longer creati proves that this run made it, and only then may the script's first
            // rows go in.
            const int prima = esito.creati.size();
            if (Crea(QStringLiteral("TABELLA ") + nome, istruzione)) {
                if (esito.creati.size() > prima)
                    nuove_.insert(nome);
                cat_.tabelle.insert(nome);
                // The new table's columns enter the copy of the catalogue as well, so a later
                // ALTER TABLE in the script that adds one of them finds it present and does
                // nothing.
                for (const QString& def : definizioni) {
                    const QString colonna = NomeColonna(def);
                    if (!colonna.isEmpty())
                        cat_.colonne.insert(nome + QLatin1Char('.') + colonna);
                }
            }
            return;
        }
        Colonne(nome, definizioni);
    }

    // The columns of an existing table that it lacks.
    void Colonne(const QString& tabella, const QStringList& definizioni)
    {
        // Without its table a column can only fail, so the whole list is skipped with no entry in
        // esito.
        if (!cat_.tabelle.contains(tabella))
            return;
        static const QRegularExpression nonNullo(QStringLiteral("\\s+NOT\\s+NULL\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression predefinito(QStringLiteral("\\bDEFAULT\\b"),
                                                    QRegularExpression::CaseInsensitiveOption);
        for (const QString& def : definizioni) {
            const QString colonna = NomeColonna(def);
            if (colonna.isEmpty() || cat_.haColonna(tabella, colonna))
                continue;
            // The kind, one blank and the name: Presente takes this text apart again, and the
            // TABLE.COLUMN part has to match the keys of cat_.colonne.
            const QString oggetto =
                QStringLiteral("COLONNA ") + tabella + QLatin1Char('.') + colonna;
            const QString istruzione =
                QStringLiteral("ALTER TABLE ") + tabella + QStringLiteral(" ADD ") + def;
            QString errore;
            bool fatto = Esegui(d_, istruzione, errore);
            // For example "QTA INTEGER NOT NULL" is tried again as "QTA INTEGER". A definition
            // with a DEFAULT supplies a value for the existing rows, so it gets no second attempt.
            if (!fatto && def.contains(nonNullo) && !def.contains(predefinito)) {
                // The rows already there have no value for it: the column comes without the
                // constraint rather than not at all.
                QString senza = def;
                senza.remove(nonNullo);
                // The second attempt's error goes into a separate variable, so that a reported
                // failure pairs the full statement with the error that statement gave.
                QString altro;
                fatto = Esegui(
                    d_, QStringLiteral("ALTER TABLE ") + tabella + QStringLiteral(" ADD ") + senza,
                    altro);
            }
            // Presente reads the whole catalogue again, so it is asked only when the statement has
            // failed.
            if (fatto || Presente(oggetto)) {
                (fatto ? esito.creati : esito.trovati) << oggetto;
                cat_.colonne.insert(tabella + QLatin1Char('.') + colonna);
            } else {
                esito.falliti << TEsitoCompletamento::Fallito{oggetto, istruzione, errore};
            }
        }
    }

    // Runs a statement and files the outcome in one of the three lists of esito. True means that
    // the object exists now, whoever made it, so callers may add its name to cat_.
    bool Crea(const QString& oggetto, const QString& istruzione)
    {
        QString errore;
        if (Esegui(d_, istruzione, errore)) {
            esito.creati << oggetto;
            return true;
        }
        if (Presente(oggetto)) {
            esito.trovati << oggetto; // made meanwhile by another operator
            return true;
        }
        esito.falliti << TEsitoCompletamento::Fallito{oggetto, istruzione, errore};
        return false;
    }

    // After a failure: whether another operator made the object meanwhile.
    bool Presente(const QString& oggetto)
    {
        try {
            // A new read is needed here, because cat_ knows only the state at the start plus this
            // run's own additions.
            const Catalogo ora = LeggiCatalogo(d_);
            const QString genere = oggetto.section(QLatin1Char(' '), 0, 0);
            const QString nome = oggetto.section(QLatin1Char(' '), 1);
            if (genere == QLatin1String("TABELLA"))
                return ora.tabelle.contains(nome);
            if (genere == QLatin1String("GENERATORE"))
                return ora.generatori.contains(nome);
            if (genere == QLatin1String("INDICE"))
                return ora.indici.contains(nome);
            // What is left is COLONNA. A new kind of object needs a branch above, or its name
            // would be looked up among the columns.
            return ora.colonne.contains(nome);
        } catch (const db::Error&) {
            // If the catalogue cannot be read, the object counts as missing and the statement's
            // own error is reported.
            return false;
        }
    }

    db::Database& d_;
    Catalogo cat_;
    QSet<QString> nuove_; // the tables this completion made
};

} // namespace

TEsitoCompletamento CompletaArchivio(db::Database& database, const QString& ddl,
                                     const QStringList& richieste, const QStringList& estranee)
{
    // The constructor reads the catalogue and may throw db::Error. Nothing is changed until both
    // lists are checked: one missing table of richieste, or one present table of estranee, leaves
    // the archive as it is. The empty answer is then the same as for an archive that lacks
    // nothing.
    Completamento c(database);
    for (const QString& t : richieste) {
        if (!c.HaTabella(t))
            return {};
    }
    for (const QString& t : estranee) {
        if (c.HaTabella(t))
            return {};
    }
    for (const QString& istruzione : db::splitScript(ddl))
        c.Istruzione(istruzione);
    return c.esito;
}

QStringList SchemiArchivio(const QString& prefisso)
{
    RegistraSchema();
    const QString base = prefisso + QStringLiteral(".sql");
    QStringList nomi;
    bool conBase = false;
    for (const QString& n : QDir(QStringLiteral(":/schema")).entryList(QDir::Files, QDir::Name)) {
        // For the prefix "principale" this takes principale.sql and names such as
        // principale_x.sql, while principale2.sql is left out because the underscore is required.
        if (n == base)
            conBase = true;
        else if (n.startsWith(prefisso + QLatin1Char('_')) && n.endsWith(QStringLiteral(".sql")))
            nomi << n;
    }
    std::sort(nomi.begin(), nomi.end());
    // The base file goes first, so that statements in the other files find its tables already
    // made.
    if (conBase)
        nomi.prepend(base);
    return nomi;
}

QString TestoSchema(const QString& nome)
{
    RegistraSchema();
    QFile f(QStringLiteral(":/schema/") + nome);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("Schema mancante: ") + nome);
    return QString::fromUtf8(f.readAll());
}

QString TestoSchemaArchivio(const QString& prefisso)
{
    QString testo;
    // The added line break keeps a file's last line from running into the next file's first one,
    // which would swallow a statement if that last line were a comment.
    for (const QString& n : SchemiArchivio(prefisso))
        testo += TestoSchema(n) + QLatin1Char('\n');
    return testo;
}

TEsitoCompletamento CompletaArchivioPrincipale(db::Database& database, int numeroUtente)
{
    TEsitoCompletamento esito;
    try {
        const QString schema = TestoSchemaArchivio(QStringLiteral("principale"));
        // An empty schema ends the run here, before the database is read or changed.
        if (schema.trimmed().isEmpty()) {
            qCWarning(lcArchivio) << "schema dell'archivio principale assente dal programma";
            return esito;
        }
        // The main archive is recognised by having TABX and not having PNOTAMOV.
        esito = CompletaArchivio(database, schema, {QStringLiteral("TABX")},
                                 {QStringLiteral("PNOTAMOV")});
    } catch (const db::Error& e) {
        // An error in reading the schema or the catalogue becomes a failure without a statement,
        // so it is logged and saved like the others instead of reaching the caller.
        esito.falliti << TEsitoCompletamento::Fallito{QStringLiteral("CATALOGO"), {}, e.text()};
    }
    for (const QString& c : esito.creati)
        qCInfo(lcArchivio).noquote() << "archivio completato:" << c;
    if (!esito.falliti.isEmpty()) {
        QStringList righe;
        for (const auto& f : esito.falliti) {
            qCWarning(lcArchivio).noquote() << "archivio non completato:" << f.oggetto << f.errore;
            // Object and error text are written as SQL comments, line by line because the engine's
            // message may have several, and the statement follows with its semicolon. The saved
            // text thus stays a script that can be run.
            righe << QStringLiteral("-- ") + f.oggetto;
            for (const QString& r : f.errore.split(QLatin1Char('\n')))
                righe << QStringLiteral("-- ") + r;
            if (!f.istruzione.isEmpty())
                righe << f.istruzione + QLatin1Char(';');
        }
        SalvaErroreSql(numeroUtente, righe);
    }
    return esito;
}

} // namespace core
