/*
 * Builds the statement behind the documents list and runs the small reads around it. The free
 * functions append condition lines to a statement the caller owns and put each value in a hash
 * under the parameter name its line mentions, so text and hash must stay together. Most class
 * methods open a short read-only transaction, copy what they need into strings or variants and
 * close it, so their results do not depend on an open cursor. RigheNellaTransazione instead works
 * in the caller's transaction, RinnovaTransazioneCondivisa restarts the shared one, and
 * PreparaQueryClassificazioni fills a dataset without opening it.
 */
#include "documents/windows/dati_documenti.h"

#include "core/context/tabx_form.h"
#include "core/datasets/data_set.h"
#include "core/text/date_utente.h"
#include "core/text/stringhe.h"
#include "documents/engine/serie.h"
#include "platform/db/catalogue.h"
#include "platform/db/db.h"

namespace documents {

// The statement stops inside an open WHERE that already holds one condition, so every later
// criterion can be appended as a line starting with AND. The caller adds any ORDER BY last.
QStringList SQLSelectColonne(const Serie& serie, const TOpzioniVista& opzioni)
{
    const QString& h = serie.testata;
    // Puts the header table's name before the given text and pastes the rest verbatim, which is
    // why the argument may carry a trailing comma or even the tail of the join condition.
    const auto c = [&h](const char* colonna) { return h + QLatin1Char('.') + colonna; };
    QStringList sql{QStringLiteral("SELECT")};
    sql << c("ID,") << c("DATAFATTURA,") << c("NFATTURA,");
    if (serie.numeroProfessionista)
        sql << c("NFTPROF,");
    sql << c("CODICECLIENTE,") << QStringLiteral("CLIENTI.RAGSOC,") << c("CODICEPROFESSIONISTA,")
        << c("CODICEPRESTAZIONE,") << c("TIPOIVA,") << c("TOTALEIMPORTI,") << c("PERCIVA,")
        << c("IMPORTOIVA,") << c("TOTALEFATTURA,") << c("GENERATOTIMBROPROF,")
        << c("GENERATAPRESTAZIONE,") << c("TIPOFATT,") << c("IMPONIBILE1,") << c("ALIQUOTA1,")
        << c("IMPOSTA1,") << c("IMPONIBILE2,") << c("ALIQUOTA2,") << c("IMPOSTA2,")
        << c("IMPONIBILE3,") << c("ALIQUOTA3,") << c("IMPOSTA3,") << c("PUNTEGGIO,")
        << c("STAMPATO,") << c("FLAG1,") << c("FLAG2");
    // FLAG2 above ends without a comma, so this piece opens with one. INIBIZIONEBOLLO ends the
    // same way: each optional column below brings its own leading comma, and leaving one out
    // cannot break the list.
    sql << QStringLiteral(",") + c("FLAG3,") << c("PAGAMENTO,") << c("RIFINCASSO,")
        << c("IDPREFT,") << c("OP1,") << c("OP2,") << c("BOLLOVIRTUALE,") << c("CONSENSO730,")
        << c("INIBIZIONEBOLLO");
    if (serie.numero == 0 && opzioni.pianoTerapie)
        sql << QStringLiteral(",") + c("PIANOTERAPIE");
    // The options count from 0 and the columns from 1: classificazione[0] adds CLASSFT1,
    // classificazione[2] adds CLASSFT3.
    for (int n = 0; n < 3; ++n)
        if (opzioni.classificazione[n])
            sql << QStringLiteral(",%1.CLASSFT%2").arg(h).arg(n + 1);
    if (serie.numero == 1 && opzioni.basic)
        sql << QStringLiteral(",") + c("TOTALEPREZZOBASE")
            << QStringLiteral(",") + c("STATODOCUMENTO") << QStringLiteral(",") + c("DURATAPIANO")
            << QStringLiteral(",") + c("PERIODCONTROLLI") << QStringLiteral(",") + c("NOTE");
    sql << QStringLiteral(",") + c("SPESEAMMINISTRATIVE")
        << QStringLiteral(",") + c("ESCLUSIONESPESEAMMINISTRATIVE");
    // The outer join keeps a document whose client code has no row in CLIENTI; its RAGSOC is then
    // null. ID IS NOT NULL gives the AND lines something to follow.
    sql << QStringLiteral("FROM ") + h + QStringLiteral(" LEFT JOIN CLIENTI ON")
        << QStringLiteral("(") + c("CODICECLIENTE=CLIENTI.CODICE)")
        << QStringLiteral("WHERE (") + c("ID IS NOT NULL)");
    return sql;
}

// Typing 50%_a gives %50\%\_a%: only the outer two signs act as wildcards. Empty text gives %%,
// which matches any value that is not null, so the callers test for empty text first. The pattern
// works only in a LIKE that declares the backslash as its ESCAPE character.
QString ModelloContiene(const QString& testo)
{
    QString t;
    t.reserve(testo.size() + 2);
    for (const QChar ch : testo) {
        // The backslash must be doubled too, or a typed one would be read as the start of an
        // escape.
        if (ch == QLatin1Char('%') || ch == QLatin1Char('_') || ch == QLatin1Char('\\'))
            t += QLatin1Char('\\');
        t += ch;
    }
    return QLatin1Char('%') + t + QLatin1Char('%');
}

// Expects sql to hold at least one condition already. Only the summary is reset here; sql and
// valori keep what the caller put in them.
void AggiungiCriteri(const QString& testata, const TCriteriDocumenti& criteri, QStringList& sql,
                     QHash<QString, QVariant>& valori, QString& sommario)
{
    sommario.clear();
    const QString testoData = criteri.data.trimmed();
    const core::DataLetta data = core::LeggiData(testoData);
    // The parsed date is what gets bound, while the summary shows the text as typed.
    if (data.ok()) {
        sql << QStringLiteral("AND(%1.DATAFATTURA=:CR_DATA)").arg(testata);
        valori.insert(QStringLiteral("CR_DATA"), data.data);
        sommario += QStringLiteral("DATAFATTURA=") + testoData + QLatin1Char(';');
    }
    // The fixed code is bound exactly as received, without the accent and case conversion the text
    // criteria go through.
    if (!criteri.clienteFisso.isEmpty()) {
        sql << QStringLiteral("AND(%1.CODICECLIENTE=:CR_CLIENTE)").arg(testata);
        valori.insert(QStringLiteral("CR_CLIENTE"), criteri.clienteFisso);
        sommario += QStringLiteral("CODICECLIENTE=") + criteri.clienteFisso + QLatin1Char(';');
    }
    struct Testo
    {
        const QString& valore;
        QString colonna; // as the condition names it
        QString nome;    // as the summary names it
        const char* parametro;
    };
    // Takes the place of the typed client code when a client is fixed. The loop skips it as empty,
    // so CR_CLIENTE, the parameter name both conditions share, serves only one of them.
    const QString nessuno;
    const Testo testi[] = {
        {criteri.numero, testata + QStringLiteral(".NFATTURA"), QStringLiteral("NFATTURA"),
         "CR_NUMERO"},
        {criteri.clienteFisso.isEmpty() ? criteri.codiceCliente : nessuno,
         testata + QStringLiteral(".CODICECLIENTE"), QStringLiteral("CODICECLIENTE"),
         "CR_CLIENTE"},
        {criteri.ragioneSociale, QStringLiteral("CLIENTI.RAGSOC"), QStringLiteral("RAGSOC"),
         "CR_RAGSOC"},
        {criteri.professionista, testata + QStringLiteral(".CODICEPROFESSIONISTA"),
         QStringLiteral("CODICEPROFESSIONISTA"), "CR_PROFESSIONISTA"},
        {criteri.prestazione, testata + QStringLiteral(".CODICEPRESTAZIONE"),
         QStringLiteral("CODICEPRESTAZIONE"), "CR_PRESTAZIONE"},
    };
    // Typing 12 as the number looks for %12% and so finds 112 as well; typing rossi as the name
    // binds %ROSSI% to CR_RAGSOC.
    for (const Testo& t : testi) {
        if (t.valore.isEmpty())
            continue;
        const QString parametro = QString::fromLatin1(t.parametro);
        sql << QStringLiteral("AND(UPPER(%1) LIKE :%2 ESCAPE '\\')").arg(t.colonna, parametro);
        // The column is uppercased by the database and the pattern here; both are needed for a
        // match regardless of case. The accent conversion comes first, so the escaping works on
        // the final text.
        valori.insert(parametro, ModelloContiene(core::ConAccentoAcuto(t.valore).toUpper()));
        // The typed text is joined on after arg() has run, so a "%1" typed by the user is not
        // taken for a placeholder.
        sommario += QStringLiteral("UPPER(%1) LIKE %").arg(t.nome) + t.valore.toUpper() +
                    QStringLiteral("%;");
    }
}

// A code that is no number does not stop the rest: title and text are still added, and only the
// return value tells. Unlike AggiungiCriteri, this appends to whatever sommario already holds.
bool AggiungiCriteriFrasi(const QString& codice, const QString& titolo, const QString& frase,
                          QStringList& sql, QHash<QString, QVariant>& valori, QString& sommario)
{
    // Starts true so that an empty code counts as valid; toLongLong overwrites it only when
    // something was typed, for example with false for 12a.
    bool codiceValido = true;
    if (!codice.isEmpty()) {
        const qint64 n = codice.toLongLong(&codiceValido);
        if (codiceValido) {
            sql << QStringLiteral("AND(CODICE=:CR_CODICE)");
            valori.insert(QStringLiteral("CR_CODICE"), n);
            sommario += QStringLiteral("CODICE=") + codice + QLatin1Char(';');
        }
    }
    if (!titolo.isEmpty()) {
        sql << QStringLiteral("AND(UPPER(TITOLO) LIKE :CR_TITOLO ESCAPE '\\')");
        valori.insert(QStringLiteral("CR_TITOLO"),
                      ModelloContiene(core::ConAccentoAcuto(titolo).toUpper()));
        sommario +=
            QStringLiteral("UPPER(TITOLO) LIKE %") + titolo.toUpper() + QStringLiteral("%;");
    }
    if (!frase.isEmpty()) {
        // CONTAINING has no wildcards, so the text is bound without ModelloContiene and without an
        // ESCAPE clause.
        sql << QStringLiteral("AND(MEMOFRASI CONTAINING :CR_FRASE)");
        valori.insert(QStringLiteral("CR_FRASE"), core::ConAccentoAcuto(frase).toUpper());
        sommario += QStringLiteral("FRASE CONTAINING ") + frase.toUpper() + QLatin1Char(';');
    }
    return codiceValido;
}

// The parameter is named PROFESSIONISTA and not CR_PROFESSIONISTA, so this condition can stand in
// one statement with the typed criterion of AggiungiCriteri without either value replacing the
// other.
void AggiungiCriterioProfessionista(const QString& testata, const QString& professionista,
                                    QStringList& sql, QHash<QString, QVariant>& valori)
{
    sql << QStringLiteral("AND(%1.CODICEPROFESSIONISTA=:PROFESSIONISTA)").arg(testata);
    valori.insert(QStringLiteral("PROFESSIONISTA"), professionista);
}

// Both arguments are kept as references, so the context and the series must outlive this object.
TDatiDocumenti::TDatiDocumenti(core::TTabXForm& contesto, const Serie& serie)
    : ctx_(contesto), serie_(serie)
{
}

// The two lists run in parallel: entry i of the first is the code of entry i of the second, and
// entry 0 is empty in both. The table name and the order are pasted into the statement, so they
// must come from the code, as in the two callers below, and not from user input.
QPair<QStringList, QStringList> TDatiDocumenti::Elenco(const QString& tabella,
                                                       const QString& ordine)
{
    QPair<QStringList, QStringList> elenco{{QString()}, {QString()}};
    db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    // Asking the catalogue first gives an archive without this table a list with just the empty
    // entry, where the SELECT would fail.
    if (!db::isKnownTable(ctx_.IBDatabase1, t, tabella))
        return elenco;
    db::Query q(ctx_.IBDatabase1, t);
    q.setSql(QStringList{QStringLiteral("SELECT"), QStringLiteral("   CODICE,"),
                         QStringLiteral("   DESCRIZIONE"), QStringLiteral("FROM"),
                         QStringLiteral("   ") + tabella, QStringLiteral("ORDER BY"), ordine});
    for (q.open(); !q.eof(); q.next()) {
        elenco.first << q.field(0).asString();
        elenco.second << q.field(1).asString();
    }
    q.close();
    t.commit();
    return elenco;
}

QPair<QStringList, QStringList> TDatiDocumenti::RiferimentiIncasso()
{
    return Elenco(QStringLiteral("RIFINCASSI"), QStringLiteral("DESCRIZIONE"));
}

// A number outside 1 to 3 gets the same single empty entry as a missing table, so no other table
// name is ever built from it.
QPair<QStringList, QStringList> TDatiDocumenti::Classificazioni(int n)
{
    if (n < 1 || n > 3)
        return {{QString()}, {QString()}};
    return Elenco(QStringLiteral("CLASSFT%1").arg(n), QStringLiteral("  CODICE"));
}

// Reads the first row only. An empty list means no row was found, while a row with blank fields
// still gives `colonne` entries. That count must not exceed the columns selected, and every key of
// `valori` must be a parameter of the statement.
QStringList TDatiDocumenti::Riga(const QStringList& sql, const QHash<QString, QVariant>& valori,
                                 int colonne)
{
    QStringList riga;
    db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    db::Query q(ctx_.IBDatabase1, t);
    q.setSql(sql);
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        q.setValue(it.key(), it.value());
    q.open();
    if (!q.eof())
        for (int i = 0; i < colonne; ++i)
            riga << q.field(i).asString();
    q.close();
    t.commit();
    return riga;
}

// Callers read the result by position, 0 for RAGSOC up to 6 for CF, so the column list and the 7
// must change together.
QStringList TDatiDocumenti::DecodificaCliente(const QString& codice)
{
    if (codice.isEmpty())
        return {};
    return Riga({QStringLiteral("SELECT RAGSOC,INDIRIZZO,CAP,CITTA,PROVINCIA,PI,CF"),
                 QStringLiteral("FROM CLIENTI"), QStringLiteral("WHERE CODICE=:CODICE")},
                {{QStringLiteral("CODICE"), core::ConAccentoAcuto(codice)}}, 7);
}

QStringList TDatiDocumenti::DecodificaProfessionista(const QString& codice)
{
    if (codice.isEmpty())
        return {};
    return Riga({QStringLiteral("SELECT RAGSOC,TITOLO,ISCROM,SPECIALITA"),
                 QStringLiteral("FROM PROFESS"), QStringLiteral("WHERE CODICE=:CODICE")},
                {{QStringLiteral("CODICE"), core::ConAccentoAcuto(codice)}}, 4);
}

// A service is looked up by the pair of codes, so with either one missing no query is run.
QStringList TDatiDocumenti::DecodificaPrestazione(const QString& professionista,
                                                  const QString& codice)
{
    if (codice.isEmpty() || professionista.isEmpty())
        return {};
    return Riga({QStringLiteral("SELECT DESCRIZIONE1,DESCRIZIONE2"),
                 QStringLiteral("FROM PRESTAZ"),
                 QStringLiteral("WHERE (CODICEPROFESSIONISTA=:PROFESSIONISTA)"),
                 QStringLiteral("AND(CODICEPRESTAZIONE=:CODICE)")},
                {{QStringLiteral("PROFESSIONISTA"), core::ConAccentoAcuto(professionista)},
                 {QStringLiteral("CODICE"), core::ConAccentoAcuto(codice)}},
                2);
}

// The start is unconditional: the transaction is newly started on return whether or not it was
// active before.
void TDatiDocumenti::RinnovaTransazioneCondivisa()
{
    db::Transaction& t = ctx_.IBTransaction1;
    if (t.active())
        t.rollback();
    t.start();
}

// An id that is not a number gives the same empty map as a row that is gone. The keys are the
// field names as the query reports them.
QVariantMap TDatiDocumenti::Testata(const QString& id)
{
    QVariantMap riga;
    bool ok = false;
    const qint64 chiave = id.trimmed().toLongLong(&ok);
    if (!ok)
        return riga;
    db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    db::Query q(ctx_.IBDatabase1, t);
    q.setSql(QStringLiteral("SELECT * FROM ") + serie_.testata + QStringLiteral(" WHERE ID=:ID"));
    q.setValue(QStringLiteral("ID"), chiave);
    q.open();
    if (!q.eof())
        for (int i = 0; i < q.fieldCount(); ++i)
            riga.insert(q.fieldName(i), q.field(i).asVariant());
    q.close();
    t.commit();
    return riga;
}

int TDatiDocumenti::Righe(const QString& id)
{
    db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    const int n = RigheNellaTransazione(id, ctx_.IBDatabase1, t);
    t.commit();
    return n;
}

// Leaves the transaction open, since the caller owns it; Righe wraps this same count in a
// transaction of its own.
int TDatiDocumenti::RigheNellaTransazione(const QString& id, db::Database& database,
                                          db::Transaction& transazione)
{
    db::Query q(database, transazione);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM ") + serie_.righe +
             QStringLiteral(" WHERE IDFATTURA=:ID"));
    q.setValue(QStringLiteral("ID"), id.trimmed().toLongLong());
    q.open();
    // COUNT without GROUP BY returns exactly one row, 0 included, so there is no end-of-data test.
    const int n = q.field(0).asInt();
    q.close();
    return n;
}

// With a first rate of 22 and lines of 100 and 50 at 22 and 30 at 10, the result is 150.
double TDatiDocumenti::ImponibilePrimaAliquota(const QString& id)
{
    bool ok = false;
    const qint64 chiave = id.trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    db::Query q(ctx_.IBDatabase1, t);
    q.setSql(QStringList{QStringLiteral("SELECT"), QStringLiteral("  SUM(B.IMPORTO)"),
                         QStringLiteral("FROM"),
                         QStringLiteral("  ") + serie_.testata + QStringLiteral(" A"),
                         QStringLiteral("  LEFT JOIN ") + serie_.righe + QStringLiteral(" B ON"),
                         QStringLiteral("  A.ID=B.IDFATTURA"), QStringLiteral("  AND"),
                         QStringLiteral("  A.ALIQUOTA1=B.ALIQUOTAIVA"), QStringLiteral("WHERE"),
                         QStringLiteral("  A.ID=:ID")});
    q.setInt(QStringLiteral("ID"), chiave);
    q.open();
    // SUM over no matching line is null, not 0, hence the explicit test.
    const double somma = q.eof() || q.field(0).isNull() ? 0 : q.field(0).asDouble();
    q.close();
    t.commit();
    return somma;
}

void TDatiDocumenti::PreparaQueryClassificazioni(core::TDataSetQuery& query, int n,
                                                 const QString& testo)
{
    // Every row of the table: CODICE is its key (ID may be empty in the archive).
    query.SQL = QStringList{
        QStringLiteral("SELECT CODICE,DESCRIZIONE FROM CLASSFT%1").arg(qBound(1, n, 3)),
        QStringLiteral("WHERE"), QStringLiteral("(CODICE IS NOT NULL)")};
    // The dataset may still carry values from an earlier search; they are dropped before the new
    // text decides whether there are parameters at all.
    query.SvuotaParametri();
    if (!testo.isEmpty()) {
        // The outer parentheses hold the OR together; without them a match on the description
        // would bypass the first condition.
        query.SQL << QStringLiteral("AND((UPPER(CODICE) LIKE :TESTO1 ESCAPE '\\')")
                  << QStringLiteral("OR(UPPER(DESCRIZIONE) LIKE :TESTO2 ESCAPE '\\'))");
        const QString modello = ModelloContiene(core::ConAccentoAcuto(testo).toUpper());
        query.ImpostaParametro(QStringLiteral("TESTO1"), modello);
        query.ImpostaParametro(QStringLiteral("TESTO2"), modello);
    }
    query.SQL << QStringLiteral("ORDER BY CODICE,DESCRIZIONE");
}

// Reads PREFATT whatever series this object was built for. The number decides between quotes of
// the same date, and value(0) turns a missing row into an empty string.
QString TDatiDocumenti::UltimoPreventivo(const QString& cliente)
{
    const QStringList r = Riga({QStringLiteral("SELECT FIRST 1 ID FROM PREFATT"),
                                QStringLiteral("WHERE CODICECLIENTE=:CLIENTE"),
                                QStringLiteral("ORDER BY DATAFATTURA DESC, NFATTURA DESC")},
                               {{QStringLiteral("CLIENTE"), cliente}}, 1);
    return r.value(0);
}

} // namespace documents
