/*
 * Runs a definition against the archive and holds its answer. Interroga cuts out a range of rows,
 * has TCostruttoreIstruzione write the statement and opens it through Apri; procedural columns are
 * then added by Rielabora, which copies the rows into a memory table. Risposta picks between the
 * two data sets by the flag inMemoria_. For a definition with UNION segments, EseguiInterrogazione
 * builds each segment as text only and opens them joined as one statement. The fields and the
 * existence of tables are read once and cached until the starting table is set again.
 */
#include "query/motore/motore_query.h"

#include "core/errori/guardia.h"
#include "core/files/tabelle_locali.h"
#include "platform/db/catalogue.h"
#include "platform/db/sql_text.h"
#include "platform/localtables/local_table.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

#include <QDir>
#include <QRegularExpression>

#include <cmath>

namespace query {

namespace {

const QString kMessaggioSintassi =
    QStringLiteral("Si prega di verificare la sintassi delle condizioni o dei collegamenti");
// Limit on the UTF-8 size of a statement, compared in bytes.
constexpr int kByteMassimi = 16384;
// Limit on the depth of nested parentheses, not on their number.
constexpr int kParentesiMassime = 64;

// Column type of the memory copy. NUMERIC is held as a double, so very long values lose exactness;
// types without a case, such as Time, are held as text.
db::MemTable::Type TipoMemoria(db::FieldType t)
{
    switch (t) {
    case db::FieldType::SmallInt:
        return db::MemTable::Type::SmallInt;
    case db::FieldType::Integer:
        return db::MemTable::Type::Integer;
    case db::FieldType::BigInt:
        return db::MemTable::Type::BigInt;
    case db::FieldType::Float:
    case db::FieldType::Double:
    case db::FieldType::Numeric:
        return db::MemTable::Type::Double;
    case db::FieldType::Date:
        return db::MemTable::Type::Date;
    case db::FieldType::Timestamp:
        return db::MemTable::Type::DateTime;
    case db::FieldType::Memo:
    case db::FieldType::Blob:
        return db::MemTable::Type::Memo;
    case db::FieldType::Boolean:
        return db::MemTable::Type::Boolean;
    default:
        return db::MemTable::Type::String;
    }
}

// Field of the work table on disk for a memory column. It must agree with ValoreLocale, which
// shapes the values: BigInt becomes a Number here and a double there, and texts are held to 255
// characters in both.
localtables::Field CampoLocale(const QString& nome, db::MemTable::Type t, int lunghezza)
{
    using LT = localtables::FieldType;
    switch (t) {
    case db::MemTable::Type::SmallInt:
        return {nome, LT::Short, 0, 0};
    case db::MemTable::Type::Integer:
    case db::MemTable::Type::AutoInc:
        return {nome, LT::Long, 0, 0};
    case db::MemTable::Type::BigInt:
    case db::MemTable::Type::Double:
        return {nome, LT::Number, 0, 0};
    case db::MemTable::Type::Date:
        return {nome, LT::Date, 0, 0};
    case db::MemTable::Type::DateTime:
        return {nome, LT::Timestamp, 0, 0};
    case db::MemTable::Type::Memo:
        return {nome, LT::Memo, 10, 0};
    case db::MemTable::Type::Boolean:
        return {nome, LT::Logical, 0, 0};
    default:
        return {nome, LT::Alpha, std::clamp(lunghezza, 1, 255), 0};
    }
}

QVariant ValoreLocale(const QVariant& v, db::MemTable::Type t)
{
    // Any null becomes an empty QVariant before the conversions, which would otherwise turn a null
    // BigInt into 0.
    if (v.isNull())
        return {};
    switch (t) {
    case db::MemTable::Type::BigInt:
        // A double holds whole numbers exactly only up to 2 to the 53rd.
        return v.toDouble();
    case db::MemTable::Type::String:
        return v.toString().left(255);
    default:
        return v;
    }
}

} // namespace

// Float and Double share one code, while NUMERIC keeps its own. A type not listed gives
// TipoNessuno.
int CodiceTipo(db::FieldType tipo)
{
    switch (tipo) {
    case db::FieldType::String:
        return TipoStringa;
    case db::FieldType::SmallInt:
        return TipoIntero16;
    case db::FieldType::Integer:
        return TipoIntero;
    case db::FieldType::BigInt:
        return TipoIntero64;
    case db::FieldType::Float:
    case db::FieldType::Double:
        return TipoFloat;
    case db::FieldType::Numeric:
        return TipoBCD;
    case db::FieldType::Date:
        return TipoData;
    case db::FieldType::Time:
        return TipoOra;
    case db::FieldType::Timestamp:
        return TipoDataOra;
    case db::FieldType::Blob:
        return TipoBlob;
    case db::FieldType::Memo:
        return TipoMemo;
    case db::FieldType::Boolean:
        return TipoLogico;
    default:
        return TipoNessuno;
    }
}

// Checks the text of a statement before it is run: size, generators, semicolons and nesting, in
// that order, with the first failure giving the message. Apri and SommaSenzaGruppi both pass
// through it, so typed conditions are covered in the main statement and in the sums.
bool IstruzioneAmmessa(const QString& testo, QString& errore)
{
    // Measured after the conversion to UTF-8, where an accented letter such as è takes two bytes.
    if (testo.toUtf8().size() > kByteMassimi) {
        errore = QStringLiteral("Attenzione: la query supera i %1 caratteri che l'archivio "
                                "accetta in un'istruzione. Ridurre le condizioni.")
                     .arg(kByteMassimi);
        return false;
    }
    // Generators stand outside every transaction: looked for in the whole statement's words,
    // never comment by comment, so that a comment between the words hides nothing.
    if (db::callsGenerator(testo)) {
        errore = QStringLiteral("Attenzione: la query non può chiamare i generatori "
                                "dell'archivio (GEN_ID, NEXT VALUE FOR).");
        return false;
    }
    int livello = 0, massimo = 0;
    for (const db::SqlSegment& s : db::scanSql(testo)) {
        // Only code is examined, so a semicolon or a parenthesis inside a quoted text neither
        // refuses the statement nor counts as nesting.
        if (s.kind != db::SqlPart::Code)
            continue;
        const QString codice = testo.mid(s.start, s.length);
        if (codice.contains(QLatin1Char(';'))) {
            errore = QStringLiteral("Attenzione: le condizioni della query non possono "
                                    "contenere il carattere ';'.");
            return false;
        }
        // The level carries over from one piece of code to the next, since a parenthesis can open
        // before a quoted text and close after it. "((A) AND (B))" peaks at 2; a peak of 64 passes
        // and 65 is refused.
        for (QChar c : codice) {
            if (c == QLatin1Char('('))
                massimo = std::max(massimo, ++livello);
            else if (c == QLatin1Char(')'))
                --livello;
        }
    }
    if (massimo > kParentesiMassime) {
        errore = QStringLiteral("Attenzione: la query annida più di %1 parentesi.")
                     .arg(kParentesiMassime);
        return false;
    }
    return true;
}

TMotoreQuery::TMotoreQuery(db::Database& archivio, QString tabellaPrincipale, int utente,
                           QString cartellaLavoro)
    : db_(&archivio), tabella_(std::move(tabellaPrincipale)), utente_(utente),
      lavoro_(std::move(cartellaLavoro)), query_(std::make_unique<core::TDataSetQuery>(archivio)),
      memoria_(std::make_unique<core::TDataSetMemoria>())
{
    query_->SoloSelect = true;
}

TMotoreQuery::~TMotoreQuery() = default;

void TMotoreQuery::ImpostaTabellaPrincipale(const QString& tabella)
{
    tabella_ = tabella;
    // The three caches go together. Until this call a table once looked up is not read again, so a
    // change to its structure in the archive is not seen.
    campi_.clear();
    ordineCampi_.clear();
    tabelle_.clear();
}

// Answers from the cache when it can. A negative answer is remembered too, so a table created
// later stays unknown until the caches are cleared.
bool TMotoreQuery::TabellaNota(const QString& tabella)
{
    auto it = tabelle_.constFind(tabella);
    if (it != tabelle_.constEnd())
        return *it;
    db::Transaction tr(*db_, db::TransactionOptions::readOnly());
    // The form of the name is tested first; a name that is not a plain identifier ends there and
    // is not looked up.
    const bool nota = db::isPlainIdentifier(tabella) && db::isKnownTable(*db_, tr, tabella);
    tabelle_.insert(tabella, nota);
    return nota;
}

// The answer is a reference into the cache: use it at once, because a later call may insert
// another table and move the entries. An unknown table gets an empty entry, not an error.
const QHash<QString, TInfoCampo>& TMotoreQuery::CampiDi(const QString& tabella)
{
    auto it = campi_.constFind(tabella);
    if (it != campi_.constEnd())
        return *it;
    QHash<QString, TInfoCampo> campi;
    QStringList ordine;
    if (TabellaNota(tabella)) {
        db::Transaction tr(*db_, db::TransactionOptions::readOnly());
        // Prepared, never run: the columns come without a row.
        const QVector<core::TCampo> c = core::TDataSetQuery::CampiDi(
            *db_, tr, {QStringLiteral("SELECT * FROM \"") + tabella + QLatin1Char('"')});
        for (const core::TCampo& f : c) {
            TInfoCampo info{CodiceTipo(f.Tipo), 0};
            // The length is asked for texts only; for other types Lunghezza stays 0, which
            // DimensioneVisualizzazione and the builder read as not known.
            if (f.Tipo == db::FieldType::String)
                info.Lunghezza = db::columnCharLength(*db_, tr, tabella, f.Nome);
            campi.insert(f.Nome, info);
            ordine << f.Nome;
        }
    }
    // Kept apart because a QHash does not preserve the order of the columns, which the field lists
    // need.
    ordineCampi_.insert(tabella, ordine);
    return *campi_.insert(tabella, campi);
}

QStringList TMotoreQuery::CampiTabella(const QString& tabella)
{
    // Called for its effect: it fills ordineCampi_ for the table if that has not been done yet.
    CampiDi(tabella);
    return ordineCampi_.value(tabella);
}

QStringList TMotoreQuery::TabelleArchivio()
{
    db::Transaction tr(*db_, db::TransactionOptions::readOnly());
    tr.ensureStarted();
    db::Query q(*db_, tr);
    // User tables only: a null system flag counts as 0, and a relation with a view definition is
    // left out. TRIM removes the blanks with which Firebird pads the names in its system tables.
    q.setSql({QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS"),
              QStringLiteral("WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
              QStringLiteral("AND RDB$VIEW_BLR IS NULL"),
              QStringLiteral("ORDER BY RDB$RELATION_NAME")});
    q.open();
    QStringList tabelle;
    while (!q.eof()) {
        tabelle << q.field(0).asString();
        q.next();
    }
    return tabelle;
}

TDefinizione TMotoreQuery::DefinizioneIniziale()
{
    TDefinizione d;
    RiempiTabIntTmp(d, CampiTabella(tabella_));
    return d;
}

// Finds the type of a field from its name. A bare name belongs to the starting table; for a name
// with a letter the table is found by position, so the rows of a linked table must stay below
// their table row.
TInfoCampo TMotoreQuery::DeterminaTipoCampo(const QString& nome, const TDefinizione& def)
{
    if (nome.size() > 2 && nome.at(1) == QLatin1Char('.')) {
        int i = 0;
        while (i < def.size() && def[i].Nome != nome)
            ++i;
        // Climbs from the field's row to the nearest table row above. With "CLIENTI = B" over
        // "B.CODICE", the last four characters are cut and CODICE is looked up in CLIENTI. If the
        // name was not found, `i` equals the size, the loop does not run and the type stays
        // unknown.
        for (; i >= 0 && i < def.size(); --i)
            if (RigaTabella(def[i].Mostra) && def[i].Nome.size() > 4)
                return CampiDi(def[i].Nome.chopped(4)).value(nome.mid(2));
        return {};
    }
    return CampiDi(tabella_).value(nome);
}

// Column width in characters for the answer's grid. A text read straight from a table takes the
// declared length, up to 255; the other types have a fixed width.
int TMotoreQuery::DimensioneVisualizzazione(const core::TCampo& campo)
{
    switch (campo.Tipo) {
    case db::FieldType::String: {
        // "TABLE.COLUMN" of a column read straight from a table.
        const qsizetype punto = campo.Origine.indexOf(QLatin1Char('.'));
        if (punto > 0) {
            const int n =
                CampiDi(campo.Origine.left(punto)).value(campo.Origine.mid(punto + 1)).Lunghezza;
            if (n > 0)
                return std::min(n, 255);
        }
        // For a computed text the width comes from its heading: a name of 3 characters gives 5,
        // raised to 8; one of 12 gives 14; a long one stops at 30.
        return std::clamp(static_cast<int>(campo.Nome.size()) + 2, 8, 30);
    }
    case db::FieldType::SmallInt:
        return 6;
    case db::FieldType::Integer:
        return 11;
    case db::FieldType::BigInt:
        return 15;
    case db::FieldType::Timestamp:
        return 18;
    case db::FieldType::Boolean:
        return 5;
    default:
        return 10;
    }
}

TCostruttoreIstruzione TMotoreQuery::Costruttore(const TDefinizione& definizione)
{
    // The first callback holds a reference to `definizione`, so the builder must not outlive it.
    // Interroga keeps its segment alive beside the builder for this reason.
    return TCostruttoreIstruzione(
        tabella_,
        [this, &definizione](const QString& nome) {
            return DeterminaTipoCampo(nome, definizione);
        },
        [this](const QString& t) { return TabellaNota(t); },
        [this](const QStringList& righe) { return SommaSenzaGruppi(righe); });
}

// Runs the statement of a SUMNOGROUP in a transaction of its own. Failures are shown to the user
// here, so the callers need only test for nullopt.
std::optional<double> TMotoreQuery::SommaSenzaGruppi(const QStringList& righe)
{
    QString errore;
    if (!IstruzioneAmmessa(righe.join(QLatin1Char('\n')), errore)) {
        ui::prompts().warning(errore);
        return std::nullopt;
    }
    try {
        db::Transaction tr(*db_, db::TransactionOptions::readOnly());
        db::Query q(*db_, tr);
        q.setSql(righe);
        q.open();
        // SUM over no rows gives null, which counts as 0: an empty selection is a valid result,
        // distinct from a failure.
        const double v = q.eof() || q.field(0).isNull() ? 0.0 : q.field(0).asDouble();
        q.close();
        tr.rollback();
        return v;
    } catch (const db::Error& e) {
        core::RegistraDettaglioTecnico(QString::fromUtf8(e.what()));
        ui::prompts().error(QStringLiteral("Errore nell' esecuzione di SUMNOGROUP"));
        return std::nullopt;
    }
}

// The data set that holds the current answer. It belongs to the engine, and a new run may switch
// from one to the other, so ask again after each run instead of keeping the pointer.
core::TDataSet* TMotoreQuery::Risposta() const
{
    return inMemoria_ ? static_cast<core::TDataSet*>(memoria_.get()) : query_.get();
}

bool TMotoreQuery::Apri(const QStringList& righe, QString& errore)
{
    // Checked before the query is closed, so a refused statement leaves the previous answer open.
    if (!IstruzioneAmmessa(righe.join(QLatin1Char('\n')), errore))
        return false;
    query_->Chiudi();
    query_->SQL = righe;
    try {
        query_->Apri();
        return true;
    } catch (const db::Error& e) {
        errore = kMessaggioSintassi + QLatin1Char('\n') + core::TestoErroreArchivio(e);
        return false;
    }
}

// Builds and opens the rows from `primo` to `ultimo`, both counted from 1 and included: 4 and 7
// take four rows from index 3. An `ultimo` before `primo` gives no rows. Errors of the builder are
// shown here; those of the opening are left in ultimoErrore_ for the caller to show.
bool TMotoreQuery::Interroga(int primo, int ultimo, const TDefinizione& definizione)
{
    // The segment's own copy: the rest of the work reads only these rows.
    const TDefinizione segmento = definizione.mid(primo - 1, std::max(0, ultimo - primo + 1));
    TIstruzione ist;
    QString errore;
    const TCostruttoreIstruzione c = Costruttore(segmento);
    if (!c.Costruisci(segmento, ist, errore)) {
        ui::prompts().warning(errore);
        return false;
    }
    // The previous answer is dropped only now, once the new statement has been built, so a
    // definition that cannot be built leaves it in place.
    query_->Chiudi();
    memoria_->Chiudi();
    inMemoria_ = false;
    // Text only: nothing is run. The lines stay in query_->SQL, where EseguiInterrogazione picks
    // up each segment.
    if (SoloTestoSQL) {
        query_->SQL = ist.Righe;
        MemoPerClipboard = TCostruttoreIstruzione::RaddoppiaApici(ist.Righe);
        return true;
    }
    if (!Apri(ist.Righe, errore)) {
        ultimoErrore_ = errore;
        return false;
    }
    if (!ist.ItemSommaProg.isEmpty() && !EseguiSommaProg(ist.ItemSommaProg))
        return false;
    if (!ist.ItemIntero.isEmpty() && !EseguiIntero(ist.ItemIntero))
        return false;
    return true;
}

namespace {

// A UNION segment names its linked tables "UNION": each stands for the linked table of the
// first segment in the same place, whose name and join mode it takes.
TDefinizione RisolviTabelleUnione(const TDefinizione& def)
{
    TDefinizione risolta = def;
    QVector<TRigaDefinizione> prime;
    int i = 0;
    // The first segment ends at the first lock row; its linked tables are gathered in order, as
    // the models for the later segments.
    for (; i < risolta.size() && risolta[i].Mostra != RigaBlocco; ++i)
        if (risolta[i].Mostra == RigaTabellaCollegata)
            prime << risolta[i];
    int k = 0;
    for (; i < risolta.size(); ++i) {
        TRigaDefinizione& r = risolta[i];
        if (r.Mostra != RigaTabellaCollegata)
            continue;
        // Tested before the condition, so that only a row with a name of its own counts as a head.
        // With CLIENTI = B and ZONE = C in the first segment, the first "UNION" row of a later one
        // becomes CLIENTI = B and the second ZONE = C. A row beyond the models keeps the name
        // "UNION", which RigheTabelle then refuses as not valid.
        if (r.Nome == QLatin1String("UNION")) {
            if (k < prime.size()) {
                r.Nome = prime[k].Nome;
                r.Condizione = prime[k].Condizione;
            }
            ++k;
        } else if (r.Condizione == QLatin1String("UNION")) {
            k = 0; // the head of the next segment
        }
    }
    return risolta;
}

} // namespace

// Runs a whole definition, as a single block or, when `segmentato`, as segments joined by UNION.
// Messages reach the user from here or from the methods it calls, so the caller has only the
// result to test.
bool TMotoreQuery::EseguiInterrogazione(const TDefinizione& definizione, bool segmentato)
{
    const TDefinizione def = segmentato ? RisolviTabelleUnione(definizione) : definizione;
    ultimoErrore_.clear();
    if (!segmentato) {
        OrdinamentoApplicato = false;
        if (!Interroga(1, static_cast<int>(def.size()), def)) {
            // Empty when Interroga has already shown its own message, which avoids a second one.
            if (!ultimoErrore_.isEmpty())
                ui::prompts().warning(ultimoErrore_);
            return false;
        }
        return true;
    }
    QStringList testi;
    int m = 1;
    for (int i = 0; i < def.size(); ++i) {
        const TRigaDefinizione& r = def[i];
        // A segment ends at a lock row. From the second segment on, a row that links a following
        // query ends it too.
        const bool fine = r.Mostra == RigaBlocco || (m != 1 && r.Mostra == RigaQueryCollegata);
        if (!fine)
            continue;
        OrdinamentoApplicato = false;
        const bool solo = SoloTestoSQL;
        SoloTestoSQL = true; // each segment is built alone, then all run as one
        // Numero serves as a position here, so the rows must be numbered from 1 without gaps.
        const bool ok = Interroga(m, r.Numero, def);
        SoloTestoSQL = solo;
        if (!ok)
            return false;
        testi << query_->SQL.join(QLatin1Char('\n'));
        if (i + 1 < def.size() && RigaTabella(def[i + 1].Mostra)) {
            // The table row after the end is the head of the next segment and is kept out of it,
            // or it would be built as one more join. With the end at 6 and the head at 7, the next
            // segment starts at 8.
            m = def[i + 1].Numero + 1;
        }
        ++i; // the row after the terminating one is passed over
    }
    QStringList righe;
    for (int i = 0; i < testi.size(); ++i) {
        // Plain UNION, not UNION ALL: rows that are equal in two segments appear once.
        if (i > 0)
            righe << QStringLiteral("UNION");
        righe << testi[i].split(QLatin1Char('\n'));
    }
    if (SoloTestoSQL) {
        query_->SQL = righe;
        MemoPerClipboard = TCostruttoreIstruzione::RaddoppiaApici(righe);
        return true;
    }
    QString errore;
    // There are no lines when no row closed a segment; the general syntax message is shown then,
    // as `errore` is still empty.
    if (righe.isEmpty() || !Apri(righe, errore)) {
        ui::prompts().warning(errore.isEmpty() ? kMessaggioSintassi : errore);
        return false;
    }
    return true;
}

// Opens the current statement again with another order; an empty `ordine` removes the order. The
// entries are added as they are, so several of them must already carry their commas.
bool TMotoreQuery::Riordina(const QStringList& ordine)
{
    QStringList sql = query_->SQL;
    // Lines are removed from the end up to and including "ORDER BY". The flag guards the loop: on
    // a statement without that line it would delete everything.
    if (OrdinamentoApplicato) {
        for (int i = static_cast<int>(sql.size()) - 1; i >= 0; --i) {
            const bool ordina = sql[i].contains(QLatin1String("ORDER BY"));
            sql.removeAt(i);
            if (ordina)
                break;
        }
    }
    if (!ordine.isEmpty())
        sql << QStringLiteral("ORDER BY") << ordine;
    QString errore;
    if (!Apri(sql, errore)) {
        ui::prompts().warning(errore);
        return false;
    }
    // Set only after the opening succeeded, so the flag matches a statement that ran.
    OrdinamentoApplicato = !ordine.isEmpty();
    return true;
}

// Each procedural function has a folder of its own, so their work tables do not overwrite each
// other.
QString TMotoreQuery::CartellaSommaProg() const
{
    return QDir(os::nativePath(lavoro_)).filePath(QStringLiteral("QUERY/RISPTMP/SUMPROG"));
}

QString TMotoreQuery::CartellaIntero() const
{
    return QDir(os::nativePath(lavoro_)).filePath(QStringLiteral("QUERY/RISPTMP/INTERO"));
}

// Copies the open answer into the memory table with the columns `colonne` added at the end, lets
// `calcola` fill them, writes the result to a local work table and makes the memory table the
// current answer.
bool TMotoreQuery::Rielabora(const QStringList& colonne,
                             const std::function<void(db::MemTable&, int)>& calcola,
                             const QString& cartella, const QString& nome)
{
    core::TDataSetQuery& q = *query_;
    const int righe = q.NumeroRigheTutte();
    db::MemTable& m = memoria_->Tabella();
    m.close();
    // A new table, so that no column of an earlier run remains.
    m = db::MemTable();
    // `tipi` and `locali` grow in step with the columns of `m`: the same index means the same
    // column in all three, and the writing below relies on it.
    QVector<db::MemTable::Type> tipi;
    QVector<localtables::Field> locali;
    for (int c = 0; c < q.NumeroCampi(); ++c) {
        const core::TCampo& f = q.Campo(c);
        const db::MemTable::Type t = TipoMemoria(f.Tipo);
        m.addColumn(f.Nome, t, 1024);
        tipi << t;
        locali << CampoLocale(f.Nome, t, 255);
    }
    // Index of the first added column. With five fields in the query it is 5, and the added ones
    // follow in the order of `colonne`.
    const int primaNuova = q.NumeroCampi();
    for (const QString& c : colonne) {
        m.addColumn(c, db::MemTable::Type::Double);
        tipi << db::MemTable::Type::Double;
        locali << CampoLocale(c, db::MemTable::Type::Double, 0);
    }
    m.open();
    for (int r = 0; r < righe; ++r) {
        m.append();
        for (int c = 0; c < q.NumeroCampi(); ++c)
            m.setValue(c, q.ValoreIn(r, c));
    }
    // Called once all the rows are in place, since a calculation may run down the whole column.
    calcola(m, primaNuova);
    // The work table keeps the answer for the print and the export, as the local engine's.
    try {
        // Thrown as a local table error so that a missing folder ends in the same warning as a
        // failed write. mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(cartella))
            throw localtables::Error(
                localtables::Error::Kind::Refused,
                QStringLiteral("Impossibile creare la cartella %1").arg(cartella));
        localtables::Table t(cartella, nome);
        QString stato;
        core::CercaTabellaLocaleLibera(t, stato);
        if (t.isOpen())
            t.close();
        t.create(locali, 0, 1252, true);
        QVector<localtables::Record> righe;
        for (int r = 0; r < m.rowCount(); ++r) {
            localtables::Record rec;
            for (int c = 0; c < tipi.size(); ++c)
                rec << ValoreLocale(m.valueAt(r, c), tipi[c]);
            righe << rec;
        }
        t.appendAll(righe);
        t.close();
    } catch (const localtables::Error& e) {
        // On this path the query is still open and inMemoria_ has not been set, so the memory copy
        // does not become the answer.
        ui::prompts().warning(QStringLiteral("Attenzione: la tabella di lavoro %1 non è stata "
                                             "scritta.\n")
                                  .arg(nome) +
                              e.message());
        return false;
    }
    // The query is closed only after its rows have been copied and written; from here Risposta
    // gives the memory table.
    q.Chiudi();
    memoria_->Apri();
    inMemoria_ = true;
    return true;
}

// Adds a running total for each SOMMAPROG item. The total depends on the order of the rows, so the
// query is first opened again in the order the items ask for; if several name one, the last wins.
bool TMotoreQuery::EseguiSommaProg(const QStringList& items)
{
    QString campo, ordine;
    for (const QString& item : items) {
        QString c, o;
        EstraiNomeCampoDaSommare(item, c, o);
        if (!o.isEmpty())
            ordine = o;
    }
    if (!ordine.isEmpty()) {
        const QStringList senza = query_->SQL;
        QString errore;
        if (!Apri(senza + QStringList{QStringLiteral("ORDER BY"), ordine}, errore)) {
            ui::prompts().warning(
                QStringLiteral("Errore impostazioni campi ordinamento! Verificare e correggere"));
            // A wrong order does not stop the work: the user is warned and the statement is opened
            // again without it.
            if (!Apri(senza, errore)) {
                ui::prompts().warning(errore);
                return false;
            }
        }
    }
    QStringList nomi, daSommare;
    for (const QString& item : items) {
        QString c, o;
        EstraiNomeCampoDaSommare(item, c, o);
        nomi << EstraiNomeCampoSommaProg(item);
        daSommare << c;
    }
    // The totals are read from the answer's own columns, so a field that is not shown cannot be
    // summed. Checked before Rielabora, where a missing column would have no valid index.
    for (const QString& c : daSommare)
        if (query_->IndiceCampo(c) < 0) {
            ui::prompts().warning(QStringLiteral("Attenzione: il campo %1 da sommare non è tra "
                                                 "i campi mostrati dalla query")
                                      .arg(c));
            return false;
        }
    const QStringList campi = daSommare;
    return Rielabora(
        nomi,
        [&campi](db::MemTable& m, int prima) {
            for (int k = 0; k < campi.size(); ++k) {
                const int sorgente = m.columnIndex(campi[k]);
                // The total starts again for each item. Values 10, 5, 7 give 10, 15, 22; a null
                // adds 0 and repeats the total above it.
                double totale = 0;
                for (int r = 0; r < m.rowCount(); ++r) {
                    // setValue writes to the current row, while valueAt takes the row as an
                    // argument, so the position must be moved first.
                    m.setRecNo(r);
                    totale += m.valueAt(r, sorgente).toDouble();
                    m.setValue(prima + k, totale);
                }
            }
        },
        CartellaSommaProg(), QStringLiteral("SUMPROG.DB"));
}

// Adds the whole part of a shown field for each INTEROQOR item. No row depends on another, so the
// query keeps its order.
bool TMotoreQuery::EseguiIntero(const QStringList& items)
{
    QStringList nomi, campi;
    for (const QString& item : items) {
        nomi << EstraiNomeCampoSommaProg(item);
        campi << EstraiNomeCampoDaCalcolareIntero(item);
    }
    for (const QString& c : campi)
        if (query_->IndiceCampo(c) < 0) {
            ui::prompts().warning(QStringLiteral("Attenzione: il campo %1 di INTEROQOR non è "
                                                 "tra i campi mostrati dalla query")
                                      .arg(c));
            return false;
        }
    return Rielabora(
        nomi,
        [&campi](db::MemTable& m, int prima) {
            for (int k = 0; k < campi.size(); ++k) {
                const int sorgente = m.columnIndex(campi[k]);
                for (int r = 0; r < m.rowCount(); ++r) {
                    m.setRecNo(r);
                    const QVariant v = m.valueAt(r, sorgente);
                    // trunc cuts towards zero: 7.9 gives 7 and -2.7 gives -2. A null stays null
                    // instead of becoming 0.
                    m.setValue(prima + k,
                               v.isNull() ? QVariant() : QVariant(std::trunc(v.toDouble())));
                }
            }
        },
        CartellaIntero(), QStringLiteral("INTERO.DB"));
}

// Counts the rows of a statement without fetching them, in the caller's transaction. Archive
// errors are not caught here and reach the caller.
qint64 ContaRigheIstruzione(db::Database& archivio, db::Transaction& transazione,
                            const QStringList& sql, const QHash<QString, QVariant>& parametri)
{
    db::Query conta(archivio, transazione);
    // The statement becomes a derived table, for which Firebird wants every column to have a name.
    // The line breaks keep a closing line comment from swallowing the parenthesis.
    conta.setSql(QStringLiteral("SELECT COUNT(*) FROM (\n%1\n)").arg(sql.join(u'\n')));
    // Parameters the statement does not use are passed over, so a caller can hand the same set to
    // different statements.
    for (auto it = parametri.begin(); it != parametri.end(); ++it)
        if (conta.hasParam(it.key()))
            conta.setValue(it.key(), it.value());
    conta.open();
    // COUNT answers exactly one row even for an empty selection, so there is no need to test for
    // the end.
    const qint64 righe = conta.field(0).asInt64();
    conta.close();
    return righe;
}

} // namespace query
