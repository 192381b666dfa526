/*
 * Runs and maintains chains of queries in which each step reads the answer of the step before. A
 * chain is held together by marker rows inside the stored definitions: the first row can name the
 * previous step, a later one the next. To run a chain, OttieniUltimaRisposta executes one
 * definition after another and saves each answer as a table that becomes the starting table of the
 * next; TestQueryCollegate does so for each linked query a definition uses. The other functions
 * build and read the markers, and decide whether a changed answer still fits the following step
 * and the saved look.
 */
#include "query/storico/catena.h"

#include "core/datasets/data_set.h"
#include "core/errori/guardia.h"
#include "platform/db/catalogue.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "query/motore/motore_query.h"

#include <QSet>

#include <map>

namespace query {

namespace {

// Pads to at least four digits: 7 becomes "0007". A longer number is not cut, so callers that need
// a fixed width check the range themselves.
QString Quattro(int n)
{
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// Picks the type a column of an answer table is created with, wide enough for what the INSERT in
// CreaTabellaRisposta will put there. Both floating types become DOUBLE PRECISION, and types
// without a case of their own end up as text.
QString TipoColonna(db::Database& archivio, db::Transaction& tr, const core::TCampo& c)
{
    switch (c.Tipo) {
    case db::FieldType::SmallInt:
        return QStringLiteral("SMALLINT");
    case db::FieldType::Integer:
        return QStringLiteral("INTEGER");
    case db::FieldType::BigInt:
        return QStringLiteral("BIGINT");
    case db::FieldType::Float:
    case db::FieldType::Double:
        return QStringLiteral("DOUBLE PRECISION");
    // The scale is held between 0 and 18, because NUMERIC accepts no scale above its precision.
    case db::FieldType::Numeric:
        return QStringLiteral("NUMERIC(18,%1)").arg(std::clamp(c.Decimali, 0, 18));
    case db::FieldType::Date:
        return QStringLiteral("DATE");
    case db::FieldType::Time:
        return QStringLiteral("TIME");
    case db::FieldType::Timestamp:
        return QStringLiteral("TIMESTAMP");
    case db::FieldType::Boolean:
        return QStringLiteral("BOOLEAN");
    case db::FieldType::Blob:
        return QStringLiteral("BLOB SUB_TYPE 0");
    case db::FieldType::Memo:
        return QStringLiteral("BLOB SUB_TYPE 1");
    default: {
        // A column read straight from a table keeps its width; an expression gets the width a
        // stored condition holds.
        int lunghezza = 0;
        // An origin such as CLIENTI.NOME is split at the first point into table and column.
        // Without a point, with one at the very start, or when no length is found, the width stays
        // 0 and becomes 255.
        const int punto = c.Origine.indexOf(QLatin1Char('.'));
        if (punto > 0)
            lunghezza = db::columnCharLength(archivio, tr, c.Origine.left(punto),
                                             c.Origine.mid(punto + 1));
        return QStringLiteral("VARCHAR(%1)").arg(lunghezza > 0 ? lunghezza : 255);
    }
    }
}

} // namespace

// User 7 at step 3 gives TMP_RSUCC0007_0003.
QString NomeTabellaPasso(int utente, int passo)
{
    return QStringLiteral("TMP_RSUCC") + Quattro(utente) + QLatin1Char('_') + Quattro(passo);
}

// User 7 at step 3 gives RSUCC0703. Two digits for each number leave no separator to tell them
// apart, so numbers above 99 are refused: otherwise different pairs could share a name. An empty
// result means refused, with the reason in `errore`.
QString NomeTabellaRispostaCollegata(int utente, int passo, QString& errore)
{
    if (utente < 0 || utente > 99 || passo < 0 || passo > 99) {
        errore = QStringLiteral("Attenzione: le query collegate si possono eseguire solo con "
                                "utenti numerati da 0 a 99.");
        return {};
    }
    return QStringLiteral("RSUCC%1%2")
        .arg(utente, 2, 10, QLatin1Char('0'))
        .arg(passo, 2, 10, QLatin1Char('0'));
}

// Code "0012" for user 7 gives 0012_0007. The name starts with a digit, so it is valid in SQL only
// between quotes, which CreaTabellaRisposta and EliminaTabellaSeEsiste add. The empty code
// CodiceCollegato returns for a bad condition is refused here by the length check.
QString NomeTabellaQueryCollegata(const QString& codice, int utente, QString& errore)
{
    if (codice.size() != 4 || utente < 0 || utente > 9999) {
        errore = QStringLiteral("Attenzione: il codice della query collegata non è valido.");
        return {};
    }
    // Compared with '0' to '9' directly, because isDigit would also accept the digits of other
    // scripts.
    for (QChar c : codice)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            errore = QStringLiteral("Attenzione: il codice della query collegata non è valido.");
            return {};
        }
    return codice + QLatin1Char('_') + Quattro(utente);
}

// Only the first four characters count, and what follows them is ignored: "0012 text" gives
// "0012". A shorter text, or one with a non-digit among the four, gives an empty code.
QString CodiceCollegato(const QString& condizione)
{
    const QString codice = condizione.left(4);
    if (codice.size() != 4)
        return {};
    for (QChar c : codice)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    return codice;
}

// Searched from the end, so if there were several next-step markers the last one would win. 0
// means the chain ends here, either for want of a marker or because the marker's text is not a
// key.
double ChiaveSuccessiva(const TDefinizione& definizione)
{
    for (int i = static_cast<int>(definizione.size()) - 1; i >= 0; --i)
        if (definizione[i].Mostra == RigaQueryCollegata && definizione[i].Nome == kMarcaSuccessiva)
            return LeggiChiave(definizione[i].Condizione);
    return 0;
}

// The previous-step marker counts only in the first row. The result 0 does not tell a missing
// marker from one holding 0; HaMarcaPrecedente answers that.
double ChiavePrecedente(const TDefinizione& definizione)
{
    if (definizione.isEmpty() || definizione[0].Mostra != RigaQueryCollegata ||
        definizione[0].Nome != kMarcaPrecedente)
        return 0;
    return LeggiChiave(definizione[0].Condizione);
}

bool HaMarcaPrecedente(const TDefinizione& definizione)
{
    return !definizione.isEmpty() && definizione[0].Mostra == RigaQueryCollegata &&
           definizione[0].Nome == kMarcaPrecedente;
}

// Looks at the marker's presence at any position, whatever key it holds, while
// SenzaMarcaSuccessiva removes it only from the last row.
bool HaMarcaSuccessiva(const TDefinizione& definizione)
{
    for (const TRigaDefinizione& r : definizione)
        if (r.Mostra == RigaQueryCollegata && r.Nome == kMarcaSuccessiva)
            return true;
    return false;
}

// Works on its own copy, so the caller's definition keeps its marker.
TDefinizione SenzaMarcaSuccessiva(TDefinizione definizione)
{
    if (!definizione.isEmpty() && definizione.last().Mostra == RigaQueryCollegata &&
        definizione.last().Nome == kMarcaSuccessiva)
        definizione.removeLast();
    return definizione;
}

// Step 0 lives under the family of the base key (a catalogue query, a window's definition); all
// later steps share kCodice1Passo and differ only by number.
TChiaveStorico ChiaveDelPasso(int passo, const TChiaveStorico& base, double chiave)
{
    return passo == 0 ? TChiaveStorico{base.Codice1, chiave}
                      : TChiaveStorico{kCodice1Passo, chiave};
}

// Checks that every field row still names one of `campi`. A name with a point, such as
// CLIENTI.NOME, names its own table and is passed over, as are rows that are not fields.
bool DefinizioneSuiCampi(const TDefinizione& definizione, const QStringList& campi,
                         Qt::CaseSensitivity maiuscole)
{
    for (const TRigaDefinizione& r : definizione)
        if (RigaCampo(r.Mostra) && !r.Nome.contains(QLatin1Char('.')) &&
            !campi.contains(r.Nome, maiuscole))
            return false;
    return true;
}

// Draws a number, stores the new step, then stores the current definition again with a marker
// pointing to it. These are separate transactions, and their order matters: the marker is written
// only once the step it names exists, so a stored chain does not point to a missing step.
bool AggiungiPassoSuccessivo(const TArchivioStorico& storico, const TChiaveStorico& corrente,
                             const TDefinizione& definizione, const QStringList& campi,
                             double& nuova, QString& errore)
{
    if (!storico.NuovaChiavePasso(nuova, errore))
        return false;
    TDefinizione conMarca = definizione;
    // GeneraNumero is given the list before the row is added, so the number it returns belongs to
    // the row being appended.
    conMarca.append(
        {GeneraNumero(conMarca), kMarcaSuccessiva, RigaQueryCollegata, TestoChiave(nuova)});
    TDefinizione passo;
    // The way back holds only the second part of the current key. The first part is found again
    // from the step's position through ChiaveDelPasso.
    passo.append({1, kMarcaPrecedente, RigaQueryCollegata, TestoChiave(corrente.Codice2)});
    // The new step starts by showing every field of the answer, without conditions.
    for (const QString& c : campi)
        passo.append({GeneraNumero(passo), c, RigaCampoMostrato, {}});
    if (storico.SalvaInterrogazione({kCodice1Passo, nuova}, passo, errore) &&
        storico.SalvaInterrogazione(corrente, conMarca, errore))
        return true;
    // The half-made step is removed. Its own message goes to `ignora`, so that `errore` keeps the
    // reason of the save that failed.
    QString ignora;
    storico.EliminaInterrogazione({kCodice1Passo, nuova}, ignora);
    return false;
}

QStringList TogliOrdinamentoApplicato(const QStringList& righe, bool applicato)
{
    if (!applicato)
        return righe;
    for (int i = static_cast<int>(righe.size()) - 1; i > 0; --i)
        if (righe[i].trimmed() == QLatin1String("ORDER BY"))
            return righe.mid(0, i);
    return righe;
}

namespace {

// The archive's reserved words an answer field is most likely named after (an aggregate's
// label, a date part): a column so named could not be written unquoted.
bool Riservata(const QString& n)
{
    // The lookup is exact, so the name must already be in capitals, as NomeColonnaValido passes
    // it.
    static const QSet<QString> parole = {"ADD",          "ALL",          "ALTER",
                                         "AND",          "ANY",          "AS",
                                         "AT",           "AVG",          "BEGIN",
                                         "BETWEEN",      "BY",           "CASE",
                                         "CAST",         "CHAR",         "CHARACTER",
                                         "CHECK",        "COLUMN",       "COUNT",
                                         "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
                                         "DATE",         "DAY",          "DECIMAL",
                                         "DEFAULT",      "DELETE",       "DISTINCT",
                                         "DOUBLE",       "ELSE",         "END",
                                         "EXISTS",       "EXTRACT",      "FLOAT",
                                         "FOR",          "FROM",         "FULL",
                                         "GROUP",        "HAVING",       "HOUR",
                                         "IN",           "INSERT",       "INTEGER",
                                         "INTO",         "IS",           "JOIN",
                                         "LEFT",         "LIKE",         "LOWER",
                                         "MAX",          "MIN",          "MINUTE",
                                         "MONTH",        "NOT",          "NULL",
                                         "NUMERIC",      "OF",           "ON",
                                         "OR",           "ORDER",        "POSITION",
                                         "RIGHT",        "ROWS",         "SECOND",
                                         "SELECT",       "SET",          "SOME",
                                         "SUBSTRING",    "SUM",          "TABLE",
                                         "THEN",         "TIME",         "TIMESTAMP",
                                         "TO",           "TRIM",         "UNION",
                                         "UPDATE",       "UPPER",        "USER",
                                         "VALUE",        "VALUES",       "VARCHAR",
                                         "WHEN",         "WHERE",        "YEAR"};
    return parole.contains(n);
}

} // namespace

// Turns an answer field's label into a column name that needs no quotes and is not in `usati`:
// "Prezzo medio" becomes PREZZO_MEDIO, "2020" becomes C2020, "Date" becomes DATE_. The caller adds
// each result to `usati` before asking for the next.
QString NomeColonnaValido(const QString& nome, const QStringList& usati)
{
    QString n;
    for (QChar c : nome.trimmed().toUpper()) {
        const bool ammesso = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                             (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                             c == QLatin1Char('_');
        // One underscore for each refused character, accented letters included, so different
        // labels can end up equal; the loop at the end separates them.
        n += ammesso ? c : QLatin1Char('_');
    }
    // An unquoted name must start with a letter. This also covers an empty label, which becomes
    // plain C.
    if (n.isEmpty() || n.at(0).isDigit() || n.at(0) == QLatin1Char('_'))
        n.prepend(QStringLiteral("C"));
    // As long as a stored definition's Nome holds, so the next step can name it.
    n = n.left(kLunghezzaNomeStorico);
    // Done after the cut to 27 characters: the longest word in the list has 17, so the added
    // underscore always fits.
    if (Riservata(n))
        n += QLatin1Char('_');
    // Four characters are set aside for the suffix, enough for _2 up to _999 within the 27. A
    // second TOTALE becomes TOTALE_2, a third TOTALE_3.
    const QString radice = n.left(kLunghezzaNomeStorico - 4);
    for (int k = 2; usati.contains(n); ++k)
        n = radice + QLatin1Char('_') + QString::number(k);
    return n;
}

// A failed drop, for example because a statement still uses the table, is only logged.
// CreaTabellaRisposta then meets the old table in its CREATE and reports that error to the user.
void EliminaTabellaSeEsiste(db::Database& archivio, const QString& tabella)
{
    try {
        db::Transaction tr(archivio, db::TransactionOptions::main());
        if (!db::tableExists(archivio, tr, tabella))
            return;
        db::Query q(archivio, tr);
        q.setSql(QStringLiteral("DROP TABLE ") + db::quotedIdentifier(tabella));
        q.execute();
        tr.commit();
    } catch (const db::Error& e) {
        core::RegistraDettaglioTecnico(QString::fromUtf8(e.what()));
    }
}

// Saves the answer of the statement `righe` as a table, replacing one of the same name. The fields
// are read first, so a statement that cannot be described, or has no fields, leaves the old table
// in place. The drop, the creation and the filling are then committed one by one, not as a unit.
bool CreaTabellaRisposta(db::Database& archivio, const QString& tabella, const QStringList& righe,
                         QString& errore)
{
    try {
        QStringList colonne, definizioni;
        {
            // The inner block ends this transaction before the drop, so that it does not keep
            // tables in use.
            db::Transaction tr(archivio, db::TransactionOptions::readOnly());
            const QVector<core::TCampo> campi = core::TDataSetQuery::CampiDi(archivio, tr, righe);
            for (const core::TCampo& c : campi) {
                // `colonne` is both the list being built and the list of names already taken. Its
                // order is that of the statement's fields, on which the INSERT below depends.
                const QString nome = NomeColonnaValido(c.Nome, colonne);
                colonne << nome;
                definizioni << nome + QLatin1Char(' ') + TipoColonna(archivio, tr, c);
            }
        }
        if (colonne.isEmpty()) {
            errore = QStringLiteral("Attenzione: la risposta non ha campi da conservare.");
            return false;
        }
        EliminaTabellaSeEsiste(archivio, tabella);
        {
            db::Transaction tr(archivio, db::TransactionOptions::main());
            db::Query q(archivio, tr);
            q.setSql(QStringLiteral("CREATE TABLE ") + db::quotedIdentifier(tabella) +
                     QStringLiteral(" (") + definizioni.join(QStringLiteral(", ")) +
                     QLatin1Char(')'));
            q.execute();
            // Firebird lets a new table be filled only after the transaction that created it has
            // been committed, hence the separate one for the INSERT.
            tr.commit();
        }
        db::Transaction tr(archivio, db::TransactionOptions::main());
        db::Query q(archivio, tr);
        // Set before the SQL, because `righe` is a finished statement: a colon inside one of its
        // texts must not be taken for a parameter.
        q.setParamCheck(false);
        // INSERT ... SELECT pairs columns by position, so the names may differ from the fields'
        // labels as long as both lists keep the same order.
        q.setSql(QStringList{QStringLiteral("INSERT INTO ") + db::quotedIdentifier(tabella) +
                             QStringLiteral(" (") + colonne.join(QLatin1Char(',')) +
                             QLatin1Char(')')} +
                 righe);
        q.execute();
        tr.commit();
        return true;
    } catch (const db::Error& e) {
        errore = QStringLiteral("Errore nella creazione della tabella %1.\n").arg(tabella) +
                 core::TestoErroreArchivio(e);
        return false;
    }
}

// Runs the chain of catalogue query `codice` from its first step to the last. For a chain of two
// steps run by user 7, step 0 reads the catalogue's table and is saved as RSUCC0700, then step 1
// reads RSUCC0700 and is saved as RSUCC0701. `righe` receives the statement of the last step,
// which reads the table of the step before: it works only as long as that table exists.
bool OttieniUltimaRisposta(const TArchivioStorico& storico, int codice, int utente,
                           const QString& cartellaLavoro, QStringList& righe, QString& errore)
{
    TQueryCatalogo catalogo;
    if (!storico.LeggiCatalogo(codice, catalogo, errore))
        return false;
    TChiaveStorico chiave{kCodice1Catalogo, static_cast<double>(codice)};
    QString tabella = catalogo.Tabella;
    QSet<double> visti;
    for (int passo = 0;; ++passo) {
        // Stops a chain that returns to a step already run or grows too long. Both parts of the
        // key are packed into one number: step 57 gives 2000 * 1e9 + 57 = 2000000000057. This is
        // unique because the second part stays below 1e9, and a double holds it exactly.
        if (passo > kPassoMassimo || visti.contains(chiave.Codice2 + chiave.Codice1 * 1e9)) {
            errore = QStringLiteral("Attenzione: la catena della query collegata %1 torna su "
                                    "se stessa o supera le %2 query successive.")
                         .arg(codice)
                         .arg(kPassoMassimo);
            return false;
        }
        visti.insert(chiave.Codice2 + chiave.Codice1 * 1e9);
        const TDefinizione def = storico.RecuperaInterrogazione(chiave);
        if (def.isEmpty()) {
            errore = QStringLiteral("Attenzione: la query collegata %1 non ha una definizione "
                                    "memorizzata.")
                         .arg(codice);
            return false;
        }
        // A lock row followed by anything but a chain marker ends a segment.
        bool segmentata = false, bloccata = false;
        // Field, lock, field is segmented; field, lock, next-step marker is not, because the
        // marker only continues the chain.
        for (const TRigaDefinizione& r : def) {
            if (bloccata && r.Mostra != RigaQueryCollegata)
                segmentata = true;
            bloccata = bloccata || r.Mostra == RigaBlocco;
        }
        const QString risposta = NomeTabellaRispostaCollegata(utente, passo, errore);
        if (risposta.isEmpty())
            return false;
        QStringList istruzione;
        {
            // The engine lives only inside this block: its statement is copied, its answer closed
            // and the engine destroyed before the answer table is created, so that it holds no
            // table CreaTabellaRisposta has to drop.
            TMotoreQuery motore(storico.Archivio(), tabella, utente, cartellaLavoro);
            motore.PassoCorrente = passo;
            // The answer must be the one of RispostaQuery, because its SQL is what gets saved as a
            // table; an answer held anywhere else is treated as a failure.
            if (!motore.EseguiInterrogazione(def, segmentata) ||
                motore.Risposta() != &motore.RispostaQuery()) {
                errore = QStringLiteral("Errore in esecuzione della query collegata");
                return false;
            }
            istruzione = motore.RispostaQuery().SQL;
            motore.RispostaQuery().Chiudi();
        }
        if (!CreaTabellaRisposta(storico.Archivio(), risposta, istruzione, errore))
            return false;
        righe = istruzione;
        // Taken from the definition just run. Without a next step, `righe` already holds the final
        // statement.
        const double successiva = ChiaveSuccessiva(def);
        if (successiva <= 0)
            return true;
        chiave = {kCodice1Passo, successiva};
        // The answer just saved is the starting table of the next round.
        tabella = risposta;
    }
}

// Prepares the table of each linked query `definizione` names, to be called before the definition
// itself is run. It stops at the first failure, and tables made until then stay.
bool TestQueryCollegate(const TArchivioStorico& storico, const TDefinizione& definizione,
                        int utente, const QString& cartellaLavoro, QString& errore)
{
    QSet<QString> fatte;
    for (const TRigaDefinizione& r : definizione) {
        if (!RigaTabella(r.Mostra) || r.Nome != kNomeQueryCollegata)
            continue;
        const QString codice = CodiceCollegato(r.Condizione);
        const QString tabella = NomeTabellaQueryCollegata(codice, utente, errore);
        if (tabella.isEmpty())
            return false;
        // The same query linked twice, say 0012 in two rows, is run once, since both rows read the
        // same table.
        if (fatte.contains(tabella))
            continue;
        fatte.insert(tabella);
        // Made anew at every run: the answer follows the data as they are now.
        QStringList righe;
        // The two calls must stay paired for each query: the step tables are named by user and
        // step only, so the chain of the next linked query replaces the tables that `righe` still
        // reads.
        if (!OttieniUltimaRisposta(storico, codice.toInt(), utente, cartellaLavoro, righe,
                                   errore) ||
            !CreaTabellaRisposta(storico.Archivio(), tabella, righe, errore))
            return false;
    }
    return true;
}

// Tells what saving `corrente` would do to the step that follows it, whose definition is
// `successiva`; `campi` are the fields of the new answer. Nothing changed gives Invariata, no
// following step gives Salva. Otherwise the first field the step uses and the answer lacks decides
// between Blocca and Riscrivi, and new fields alone also give Riscrivi.
EsitoValidazione ValutaNuovaRisposta(const TDefinizione& corrente, const TDefinizione& salvata,
                                     const TDefinizione& successiva, const QStringList& campi)
{
    if (!salvata.isEmpty() && salvata == corrente)
        return EsitoValidazione::Invariata;
    if (successiva.isEmpty())
        return EsitoValidazione::Salva;
    QSet<QString> nomiRisposta;
    for (const QString& c : campi)
        nomiRisposta.insert(c.toUpper());
    bool mancanti = false, blocca = false;
    for (const TRigaDefinizione& r : successiva) {
        // Field rows are looked for only ahead of the first table row.
        if (RigaTabella(r.Mostra))
            break;
        if (r.Mostra != RigaSoloCondizione && r.Mostra != RigaCampoMostrato)
            continue;
        if (nomiRisposta.contains(r.Nome.toUpper()))
            continue;
        mancanti = true;
        // A missing field blocks when the step shows it. One used only for a condition blocks when
        // some condition starting with "(" contains its name, compared as plain text without
        // regard to case.
        blocca = r.Mostra == RigaCampoMostrato;
        for (const TRigaDefinizione& altra : successiva)
            if (altra.Condizione.startsWith(QLatin1Char('(')) &&
                altra.Condizione.contains(r.Nome, Qt::CaseInsensitive))
                blocca = true;
        break;
    }
    if (blocca)
        return EsitoValidazione::Blocca;
    bool nuovi = false;
    // A field of the answer that no row of the step names is new, and the step must be rewritten
    // to include it.
    for (const QString& c : campi) {
        bool nominato = false;
        for (const TRigaDefinizione& r : successiva)
            nominato = nominato || r.Nome.compare(c, Qt::CaseInsensitive) == 0;
        nuovi = nuovi || !nominato;
    }
    return mancanti || nuovi ? EsitoValidazione::Riscrivi : EsitoValidazione::Salva;
}

// Builds the next step anew on the fields of a changed answer. From previous marker, A shown, B,
// table T, lock, next marker, and the fields A and C, it makes previous marker, A shown, C as
// condition only, T, lock, next marker: B is dropped, C added, and the next marker stays last,
// where SenzaMarcaSuccessiva expects it.
TDefinizione RiscriviPassoSuccessivo(const TDefinizione& successiva, const QStringList& campi)
{
    TDefinizione nuova;
    // Every row gets a new number as it is added, because dropped and added fields would leave the
    // old numbers wrong.
    auto aggiungi = [&nuova](TRigaDefinizione r) {
        r.Numero = GeneraNumero(nuova);
        nuova.append(std::move(r));
    };
    if (!successiva.isEmpty() && successiva[0].Mostra == RigaQueryCollegata)
        aggiungi(successiva[0]);
    for (const QString& c : campi) {
        // A field the step did not know enters without being shown and with no condition; one it
        // knew takes over its old kind and condition just below. The name is always the answer's
        // own spelling.
        TRigaDefinizione riga{0, c, RigaSoloCondizione, {}};
        for (const TRigaDefinizione& r : successiva)
            if (r.Nome.compare(c, Qt::CaseInsensitive) == 0 && RigaCampo(r.Mostra)) {
                riga.Mostra = r.Mostra;
                riga.Condizione = r.Condizione;
                break;
            }
        aggiungi(riga);
    }
    int primaTabella = -1;
    for (int i = 0; i < successiva.size() && primaTabella < 0; ++i)
        if (RigaTabella(successiva[i].Mostra))
            primaTabella = i;
    // From the first table row on, everything but locks and markers is copied here; those two
    // follow in the last loop, so that they close the definition.
    if (primaTabella >= 0)
        for (int i = primaTabella; i < successiva.size(); ++i)
            if (successiva[i].Mostra != RigaQueryCollegata && successiva[i].Mostra != RigaBlocco)
                aggiungi(successiva[i]);
    int ultimoCampo = -1;
    for (int i = 0; i < successiva.size(); ++i)
        if (successiva[i].Mostra == RigaSoloCondizione ||
            successiva[i].Mostra == RigaCampoMostrato)
            ultimoCampo = i;
    // Starts after the last field, and never at row 0, where the previous-step marker stands that
    // was copied at the beginning.
    for (int i = std::max(ultimoCampo + 1, 1); i < successiva.size(); ++i) {
        const bool giaCopiata = primaTabella >= 0 && i >= primaTabella &&
                                successiva[i].Mostra != RigaQueryCollegata &&
                                successiva[i].Mostra != RigaBlocco;
        if (!giaCopiata)
            aggiungi(successiva[i]);
    }
    return nuova;
}

// A saved look fits only when it covers the same set of names as the answer, in any order: the
// first loop finds names the answer lacks, the second names the look lacks. Case counts here, and
// an empty look never fits.
bool AspettoCompatibile(const TAspetto& aspetto, const QStringList& nomi)
{
    if (aspetto.isEmpty())
        return false;
    QStringList coperti;
    for (const TRigaAspetto& a : aspetto) {
        if (!nomi.contains(a.NomeCampo))
            return false;
        coperti << a.NomeCampo;
    }
    for (const QString& n : nomi)
        if (!coperti.contains(n))
            return false;
    return true;
}

// Gives the lines that follow ORDER BY, one per sorted column and naming it by its position from
// 1. If column 0 sorts second and column 3 first, descending, the lines are "4 DESCENDING, " and
// "1". The list is empty when nothing is sorted, so the caller must then leave out ORDER BY as
// well.
QStringList RigheOrdinamento(const TCodiciRaggruppa& codici, int campi)
{
    // The map keeps the columns in sorting order, whatever their order in the answer. Two columns
    // with the same place would share one entry, and the later one would stay.
    std::map<int, QString> slot;
    for (int p = 0; p < std::min(campi, TCodiciRaggruppa::kCampi); ++p) {
        const int k = codici.PosizioneOrdinamento(p);
        if (k >= 1 && k <= 31)
            slot[k] = QString::number(p + 1) +
                      (codici.Discendente(p) ? QStringLiteral(" DESCENDING") : QString());
    }
    QStringList righe;
    for (const auto& [k, riga] : slot)
        righe << riga;
    // The comma goes on every line but the last; the bound i + 1 also keeps an empty list out of
    // the loop.
    for (int i = 0; i + 1 < righe.size(); ++i)
        righe[i] += QStringLiteral(", ");
    return righe;
}

// Cleared first, so columns the look does not mention end up without a code. Rows whose NCampo
// falls outside the table of codes are skipped, since NCampo is used directly as the index.
void CaricaCodiciRaggruppa(TCodiciRaggruppa& codici, const TAspetto& aspetto)
{
    codici.Azzera();
    for (const TRigaAspetto& a : aspetto)
        if (a.NCampo >= 0 && a.NCampo < TCodiciRaggruppa::kCampi)
            codici[a.NCampo] = a.Raggruppa;
}

} // namespace query
