/*
 * Reads and writes a client's accounting data in one of two stores, file-based tables or a
 * relational database. RigaCliente and ScriviRigaCliente pick the store through Relazionale, while
 * the other TDatiContabili methods always query a database. Reads run through Leggi, which returns
 * rows already copied into memory, and writes open a transaction that is committed only after its
 * checks pass. Codes typed as text go through ValoreCodice, so that they reach a numeric key or
 * column as numbers. The free functions work on file-based tables: they open them, split and
 * complete account codes, and build or add chart records.
 */
#include "clients/contabilita/dati_contabili.h"

#include "core/archivio/tipi_campo.h"
#include "core/errori/errore_utente.h"
#include "core/text/date_utente.h"
#include "core/text/layout_testo.h"
#include "core/text/stringhe.h"
#include "platform/db/catalogue.h"
#include "platform/db/db.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

#include <QDate>
#include <QHash>

namespace clients {

namespace {

// Each relational access to the accounting data starts here, so a missing connection stops with
// one clear message before any transaction is opened. The reference belongs to the context and
// must not outlive it.
db::Database& ArchivioContabile(core::TTabXForm& ctx)
{
    if (!ctx.IBDatabase5.connected())
        throw db::Error(QStringLiteral("l'archivio della contabilità non è collegato"));
    return ctx.IBDatabase5;
}

// The rows of a statement read in a read-only transaction of its own, so that they show what
// every operator has committed until now: column (upper case) -> value.
QList<QVariantMap> Leggi(db::Database& archivio, const QStringList& sql,
                         const QVariantMap& valori = {})
{
    db::Transaction t(archivio, db::TransactionOptions::readOnly());
    db::Query q(archivio, t);
    q.setSql(sql);
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        q.setValue(it.key(), it.value());
    // The rows are copied out in full, so callers can go on using them after the query is closed
    // and the transaction has ended.
    QList<QVariantMap> righe;
    for (q.open(); !q.eof(); q.next()) {
        QVariantMap riga;
        for (int i = 0; i < q.fieldCount(); ++i)
            riga.insert(q.fieldName(i).toUpper(), q.field(i).asVariant());
        righe << riga;
    }
    q.close();
    t.commit();
    return righe;
}

// Null and empty text both come out as an empty string, so callers cannot tell them apart. Dates
// take the form shown to the user, not the one QVariant would give.
QString Testo(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return core::TestoData(v.toDate());
    return v.toString();
}

// What the user calls each column of the accounting row in a message.
QString NomeColonna(const QString& colonna)
{
    static const QHash<QString, QString> nomi{
        {QStringLiteral("CODICEPAGAMENTO"), QStringLiteral("codice pagamento")},
        {QStringLiteral("CODICEBANCA"), QStringLiteral("codice banca")},
        {QStringLiteral("DESCRIZIONEBANCA"), QStringLiteral("descrizione della banca")},
        {QStringLiteral("CODICEBANCAABI"), QStringLiteral("codice ABI")},
        {QStringLiteral("CODICESPORTELLOCAB"), QStringLiteral("codice CAB")},
        {QStringLiteral("NCONTOCORRENTE"), QStringLiteral("numero di conto corrente")},
        {QStringLiteral("SPESEINCASSO"), QStringLiteral("codice spese incasso")},
        {QStringLiteral("INFO2"), QStringLiteral("codice nostra banca")},
        {QStringLiteral("NATURAGIURIDICA"), QStringLiteral("codice natura giuridica")},
        {QStringLiteral("CONTO"), QStringLiteral("codice conto")}};
    // A column without an entry is shown under its own name, so a column added to the accounting
    // row still gives a readable message.
    return nomi.value(colonna, colonna);
}

// Only builds the error; the caller has to throw it. For CODICEBANCA and "12a" the text speaks of
// the codice banca "12a".
core::ErroreUtente NonNumerico(const QString& colonna, const QString& testo)
{
    return core::ErroreUtente(QStringLiteral("Attenzione: il %1 \"%2\" non è valido: deve essere "
                                             "un numero intero.")
                                  .arg(NomeColonna(colonna), testo));
}

// The tables whose name may be put into a statement by the lookups by code. CLIENTI and DITTE are
// left out although TabellaContabile knows them.
const QStringList& TabelleDiDecodifica()
{
    static const QStringList t{QStringLiteral("PAGAMENT"), QStringLiteral("BANCHE"),
                               QStringLiteral("SPESEIN"), QStringLiteral("NATGIU"),
                               QStringLiteral("PCONTI")};
    return t;
}

// A table name cannot be bound as a parameter, so the lookups join it to the SQL text. It must
// therefore match this fixed list exactly, case included, before any statement is built.
void RichiediTabella(const QString& tabella)
{
    if (!TabelleDiDecodifica().contains(tabella))
        throw db::Error(QStringLiteral("Tabella inesistente: ") + tabella);
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString CartellaContabile(const core::TTabXForm& ctx, const QString& sottocartella)
{
    return os::joinPath(os::nativePath(ctx.GetV(QStringLiteral("ContabDir"))), sottocartella);
}

// Maps a table name to its folder, its file and the message for a failed opening. The list is
// static, so the returned reference stays valid after the call. An unknown name throws db::Error,
// which code catching only localtables::Error lets through.
const TTabellaContabile& TabellaContabile(const QString& nome)
{
    static const QList<TTabellaContabile> tabelle{
        {QStringLiteral("PAGAMENT"), QStringLiteral("INITAB/PAGAMENT"),
         QStringLiteral("PAGAMENT.DB"),
         QStringLiteral("Errore durante la connessione all'archivio dei pagamenti")},
        {QStringLiteral("BANCHE"), QStringLiteral("INITAB/BANCHE"), QStringLiteral("BANCHE.DB"),
         QStringLiteral("Errore durante la connessione all'archivio delle banche")},
        {QStringLiteral("SPESEIN"), QStringLiteral("INITAB/SPESEIN"), QStringLiteral("SPESEIN.DB"),
         QStringLiteral("Errore durante la connessione all'archivio delle spese incasso")},
        {QStringLiteral("NATGIU"), QStringLiteral("INITAB/NATGIU"), QStringLiteral("NATGIU.DB"),
         QStringLiteral("Errore durante la connessione all'archivio delle nature giuridiche")},
        {QStringLiteral("PCONTI"), QStringLiteral("PCONTI"), QStringLiteral("PCONTI.DB"),
         QStringLiteral("Errore durante la connessione all'archivio dei conti")},
        {QStringLiteral("CLIENTI"), QStringLiteral("CLIENTI"), QStringLiteral("CLIENTI.DB"),
         QStringLiteral(
             "Attenzione: Problema con l'apertura della tabella Clienti della contabilita!")},
        {QStringLiteral("DITTE"), QStringLiteral("INITAB/DITTE"), QStringLiteral("DITTE.DB"),
         QStringLiteral("Errore durante la connessione all'archivio delle impostazioni ditta")}};
    for (const TTabellaContabile& t : tabelle)
        if (t.nome == nome)
            return t;
    throw db::Error(QStringLiteral("Tabella inesistente: ") + nome);
}

// Reopens the table from scratch, whatever it was attached to before. A failure of the table is
// shown to the user here, with `avviso` or, when that is empty, the table's own message. The
// caller only has to test the result and must not show a second box.
bool ApriTabellaContabile(const core::TTabXForm& ctx, localtables::Table& tabella,
                          const QString& nome, const QString& avviso)
{
    const TTabellaContabile& t = TabellaContabile(nome);
    tabella.close();
    try {
        tabella.setFolder(CartellaContabile(ctx, t.cartella));
        tabella.setName(t.file);
        tabella.open(localtables::OpenMode::Shared);
        tabella.selectOrder(QString());
        return true;
    } catch (const localtables::Error&) {
        // The failure may come from selecting the order, after the opening succeeded, so the table
        // is closed again: false always leaves it closed.
        tabella.close();
        ui::prompts().error(avviso.isEmpty() ? t.avvisoAperta : avviso);
        return false;
    }
}

// Turns typed text into the value to store or search. Empty text gives a null value and counts as
// valid. For a numeric target " 007 " gives 7, while "12a" or blanks alone return false and leave
// `valore` untouched. For a text target the code is kept as typed, blanks and leading zeros
// included.
bool ValoreCodice(const QString& testo, bool numerico, QVariant& valore)
{
    if (testo.isEmpty()) {
        valore = QVariant();
        return true;
    }
    if (!numerico) {
        valore = testo;
        return true;
    }
    bool ok = false;
    const int n = testo.trimmed().toInt(&ok);
    if (!ok)
        return false;
    valore = n;
    return true;
}

namespace {

// `campo` must be a valid field position, since it is used without a check; callers rule out a
// missing field first.
bool CampoNumerico(const localtables::Table& t, int campo)
{
    using localtables::FieldType;
    switch (t.fields().at(campo).type) {
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
    case FieldType::Number:
    case FieldType::Currency:
    case FieldType::BCD:
        return true;
    default:
        return false;
    }
}

} // namespace

// Returns the record position, or a negative number when there is nothing to find: table closed,
// empty code, no key, or letters typed for a numeric key. The order of the tests matters, because
// field 0 may be inspected only once the table is known to be open and keyed. With a numeric key
// "007" searches for 7.
int CercaCodice(localtables::Table& tabella, const QString& codice)
{
    QVariant chiave;
    if (!tabella.isOpen() || codice.isEmpty() || tabella.keyFieldCount() == 0 ||
        !ValoreCodice(codice, CampoNumerico(tabella, 0), chiave))
        return -1;
    return tabella.seek({chiave});
}

// `campo` works both ways: it enters as the name of the field to read and leaves as that field's
// text. The name is therefore saved before the clearing. When the code is not found `campo` is
// left empty, so a caller that repeats the call must set the name again.
bool DecodificaTabBDE(QString& campo, localtables::Table& tabella, const QString& codice)
{
    const QString nome = campo;
    campo.clear();
    const int r = CercaCodice(tabella, codice);
    if (r < 0)
        return false;
    campo = TestoCampo(tabella, tabella.record(r), nome);
    return true;
}

// ---------------------------------------------------------------------------------------------

const QStringList& ColonneRigaContabile()
{
    // This one list drives the reading and the writing of the row in both stores. A name added
    // here must be a column of the relational CLIENTI table, or the SELECT and the UPDATE fail; a
    // file-based table without it is tolerated.
    static const QStringList colonne{
        QStringLiteral("CODICEPAGAMENTO"),    QStringLiteral("CODICEBANCA"),
        QStringLiteral("DESCRIZIONEBANCA"),   QStringLiteral("CODICEBANCAABI"),
        QStringLiteral("CODICESPORTELLOCAB"), QStringLiteral("NCONTOCORRENTE"),
        QStringLiteral("SPESEINCASSO"),       QStringLiteral("INFO2"),
        QStringLiteral("NATURAGIURIDICA"),    QStringLiteral("CONTO")};
    return colonne;
}

namespace {

// The accounting program's client table, opened shared.
void ApriClientiContabili(const core::TTabXForm& ctx, localtables::Table& t)
{
    // Unlike ApriTabellaContabile, this lets the opening error reach the caller and shows no box,
    // so a failed opening cannot be mistaken for a client that is not there.
    const TTabellaContabile& c = TabellaContabile(QStringLiteral("CLIENTI"));
    t.setFolder(CartellaContabile(ctx, c.cartella));
    t.setName(c.file);
    t.open(localtables::OpenMode::Shared);
}

} // namespace

// The setting is read again at each call. Only the exact value "FB" selects the relational store;
// anything else, an absent setting included, means the file-based tables.
bool TDatiContabili::Relazionale() const
{
    return ctx_.GetV(QStringLiteral("StandardContabilita")) == QStringLiteral("FB");
}

// An empty map means that the client has no accounting row. A row that exists holds CODICE and
// every column of ColonneRigaContabile as text, with empty strings for nulls, so the caller
// handles both stores alike.
QVariantMap TDatiContabili::RigaCliente(const QString& codiceCliente)
{
    QVariantMap riga;
    if (!Relazionale()) {
        localtables::Table t;
        ApriClientiContabili(ctx_, t);
        const int r = t.seek({codiceCliente});
        if (r >= 0) {
            riga.insert(QStringLiteral("CODICE"), codiceCliente);
            // A column that the file-based table lacks still gets an entry, with empty text.
            for (const QString& colonna : ColonneRigaContabile())
                riga.insert(colonna, TestoCampo(t, t.record(r), colonna));
        }
        return riga;
    }
    QStringList sql{QStringLiteral("SELECT"), QStringLiteral("   CODICE,")};
    // The last column takes no comma, since FROM follows it directly. The comparison is by name,
    // so names in the list must stay unique.
    for (const QString& colonna : ColonneRigaContabile())
        sql << QStringLiteral("   ") + colonna +
                   (colonna == ColonneRigaContabile().last() ? QString() : QStringLiteral(","));
    sql << QStringLiteral("FROM") << QStringLiteral("   CLIENTI") << QStringLiteral("WHERE")
        << QStringLiteral("   CODICE=:CODICE");
    const QList<QVariantMap> righe =
        Leggi(ArchivioContabile(ctx_), sql, {{QStringLiteral("CODICE"), codiceCliente}});
    if (righe.isEmpty())
        return riga;
    for (auto it = righe.first().cbegin(); it != righe.first().cend(); ++it)
        riga.insert(it.key(), Testo(it.value()));
    return riga;
}

// Writes the whole accounting row, not just the changes: a column missing from `valori` reads as
// empty text and is stored as null. Callers must pass every column, for instance by starting from
// the map given by RigaCliente. Bad values and a vanished client are thrown as user errors, before
// anything is saved.
void TDatiContabili::ScriviRigaCliente(const QString& codiceCliente, const QVariantMap& valori)
{
    if (!Relazionale()) {
        localtables::Table t;
        ApriClientiContabili(ctx_, t);
        const int r = t.seek({codiceCliente});
        // The row is made by the copy of the personal data before the page shows; another
        // operator may have removed it since: no other client's row is ever written instead.
        if (r < 0)
            throw core::ErroreUtente(
                QStringLiteral("il cliente non è più nell'anagrafica della contabilità"));
        // The changes are made on a copy of the record and written by a single update after the
        // loop. A value refused halfway, such as letters in a numeric field, therefore leaves the
        // stored row as it was.
        localtables::Record record = t.record(r);
        for (const QString& colonna : ColonneRigaContabile()) {
            const int campo = t.fieldIndex(colonna);
            if (campo < 0)
                continue;
            const QString testo = valori.value(colonna).toString();
            QVariant valore;
            if (!ValoreCodice(testo, CampoNumerico(t, campo), valore))
                throw NonNumerico(colonna, testo);
            record[campo] = valore;
        }
        t.update(r, record);
        return;
    }
    db::Database& archivio = ArchivioContabile(ctx_);
    db::Transaction t(archivio, db::TransactionOptions::main());
    db::Query q(archivio, t);
    QStringList sql{QStringLiteral("UPDATE CLIENTI SET")};
    for (const QString& colonna : ColonneRigaContabile()) {
        // Column names become part of the statement text, so each is checked against the database
        // first. Here an unknown column stops the write, whereas the file-based branch skips it.
        if (!db::isKnownColumn(archivio, t, QStringLiteral("CLIENTI"), colonna))
            throw db::Error(QStringLiteral("Colonna inesistente: CLIENTI.") + colonna);
        sql << colonna + QStringLiteral("=:") + colonna +
                   (colonna == ColonneRigaContabile().last() ? QString() : QStringLiteral(","));
    }
    sql << QStringLiteral("WHERE") << QStringLiteral("  CODICE=:CODICE");
    q.setSql(sql);
    for (const QString& colonna : ColonneRigaContabile()) {
        QString testo = valori.value(colonna).toString();
        // The accents are converted before the length is measured, so the limit is applied to the
        // text that will really be stored.
        if (colonna == QStringLiteral("DESCRIZIONEBANCA"))
            testo = core::ConAccentoAcuto(testo);
        const int lunghezza =
            db::columnCharLength(archivio, t, QStringLiteral("CLIENTI"), colonna);
        QVariant valore;
        // A character length of 0 marks a column that holds no text, so its value must be an
        // integer. With such a column "12" is bound as the number 12 and "12a" is refused.
        if (!ValoreCodice(testo, lunghezza == 0, valore))
            throw NonNumerico(colonna, testo);
        // Text that is too long is refused under the name the user knows, before the statement
        // runs. A text of exactly `lunghezza` characters passes.
        if (lunghezza > 0 && testo.size() > lunghezza)
            throw core::ErroreUtente(
                QStringLiteral("Attenzione: il %1 supera i %2 caratteri ammessi.")
                    .arg(NomeColonna(colonna))
                    .arg(lunghezza));
        q.setValue(colonna, valore);
    }
    q.setString(QStringLiteral("CODICE"), codiceCliente);
    q.execute();
    // An UPDATE that matches no row is not an error for the database, so the count is the only
    // sign that the client has gone. The throw comes before the commit.
    if (q.rowsAffected() == 0)
        throw core::ErroreUtente(
            QStringLiteral("il cliente non è più nell'anagrafica della contabilità"));
    t.commit();
}

// Tells whether the CODICE column of a lookup table holds numbers, so that a typed code can be
// bound with the right type. It asks the database in a transaction of its own, which ends before
// the caller's query starts.
bool TDatiContabili::CodiceNumerico(const QString& tabella)
{
    RichiediTabella(tabella);
    db::Database& archivio = ArchivioContabile(ctx_);
    db::Transaction t(archivio, db::TransactionOptions::readOnly());
    // Establishes that the column exists before its length is asked for, because a length of 0 is
    // read below as "numeric".
    if (!db::isKnownColumn(archivio, t, tabella, QStringLiteral("CODICE")))
        throw db::Error(QStringLiteral("Tabella inesistente: ") + tabella);
    const bool numerico =
        db::columnCharLength(archivio, t, tabella, QStringLiteral("CODICE")) == 0;
    t.commit();
    return numerico;
}

// Empty text can mean an empty code, a code of the wrong type, no such row or a row without a
// description. Where the difference matters, Esiste answers whether the code is there. An unlisted
// table throws even when the code is empty.
QString TDatiContabili::Descrizione(const QString& tabella, const QString& codice)
{
    RichiediTabella(tabella);
    QVariant chiave;
    if (codice.isEmpty() || !ValoreCodice(codice, CodiceNumerico(tabella), chiave))
        return {};
    const QList<QVariantMap> righe = Leggi(
        ArchivioContabile(ctx_),
        {QStringLiteral("SELECT"), QStringLiteral("  DESCRIZIONE"), QStringLiteral("FROM"),
         QStringLiteral("  ") + tabella, QStringLiteral("WHERE"), QStringLiteral("  CODICE=:C")},
        {{QStringLiteral("C"), chiave}});
    return righe.isEmpty() ? QString() : Testo(righe.first().value(QStringLiteral("DESCRIZIONE")));
}

// A code that cannot be converted, such as "12a" for a numeric CODICE, cannot exist, so the answer
// is false without searching the table.
bool TDatiContabili::Esiste(const QString& tabella, const QString& codice)
{
    RichiediTabella(tabella);
    QVariant chiave;
    if (codice.isEmpty() || !ValoreCodice(codice, CodiceNumerico(tabella), chiave))
        return false;
    // The count needs the alias TOT, because Leggi files each value under its column name and the
    // result is looked up by that name.
    const QList<QVariantMap> righe = Leggi(
        ArchivioContabile(ctx_),
        {QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"), QStringLiteral("FROM"),
         QStringLiteral("  ") + tabella, QStringLiteral("WHERE"), QStringLiteral("  CODICE=:C")},
        {{QStringLiteral("C"), chiave}});
    return !righe.isEmpty() && righe.first().value(QStringLiteral("TOT")).toInt() > 0;
}

// Here, unlike in Descrizione, a missing bank can be told from one with blank data: no value means
// not found, while a found bank has all five columns as text, empty where null. The keys are the
// column names in upper case.
std::optional<QVariantMap> TDatiContabili::Banca(const QString& codice)
{
    QVariant chiave;
    if (codice.isEmpty() ||
        !ValoreCodice(codice, CodiceNumerico(QStringLiteral("BANCHE")), chiave))
        return std::nullopt;
    const QList<QVariantMap> righe = Leggi(
        ArchivioContabile(ctx_),
        {QStringLiteral("SELECT"), QStringLiteral("  DESCRIZIONE,"), QStringLiteral("  AGENZIA,"),
         QStringLiteral("  CODICEBANCAABI,"), QStringLiteral("  CODICESPORTELLOCAB,"),
         QStringLiteral("  NSNUMCONTOCORRENTE"), QStringLiteral("FROM"),
         QStringLiteral("  BANCHE"), QStringLiteral("WHERE"), QStringLiteral("  CODICE=:C")},
        {{QStringLiteral("C"), chiave}});
    if (righe.isEmpty())
        return std::nullopt;
    QVariantMap banca;
    for (auto it = righe.first().cbegin(); it != righe.first().cend(); ++it)
        banca.insert(it.key(), Testo(it.value()));
    return banca;
}

// Pairs of code and description, both as text. The statement asks for no order, so a caller that
// needs a sorted list must sort it.
QList<std::pair<QString, QString>> TDatiContabili::SpeseIncasso()
{
    QList<std::pair<QString, QString>> spese;
    for (const QVariantMap& r :
         Leggi(ArchivioContabile(ctx_), {QStringLiteral("SELECT"), QStringLiteral("  CODICE,"),
                                         QStringLiteral("  DESCRIZIONE"), QStringLiteral("FROM"),
                                         QStringLiteral("  SPESEIN")}))
        spese.append({Testo(r.value(QStringLiteral("CODICE"))),
                      Testo(r.value(QStringLiteral("DESCRIZIONE")))});
    return spese;
}

// A setting that is absent and one whose text is null both come back empty.
QString TDatiContabili::ValoreParTabXContab(const QString& nome)
{
    const QList<QVariantMap> righe =
        Leggi(ArchivioContabile(ctx_),
              {QStringLiteral("SELECT"), QStringLiteral("  TESTO"), QStringLiteral("FROM"),
               QStringLiteral("  TABX"), QStringLiteral("WHERE"), QStringLiteral("  NOME=:NOME")},
              {{QStringLiteral("NOME"), nome}});
    return righe.isEmpty() ? QString() : Testo(righe.first().value(QStringLiteral("TESTO")));
}

// Reads the name from IBDatabase1, the one query here that does not go to the accounting database,
// so it does not need that connection. RagSocClienteContabile reads the accounting copy of the
// name, and the two can differ.
QString TDatiContabili::RagSocCliente(const QString& codiceCliente)
{
    const QList<QVariantMap> righe =
        Leggi(ctx_.IBDatabase1,
              {QStringLiteral("SELECT RAGSOC FROM CLIENTI"), QStringLiteral("WHERE CODICE=:C")},
              {{QStringLiteral("C"), codiceCliente}});
    return righe.isEmpty() ? QString() : Testo(righe.first().value(QStringLiteral("RAGSOC")));
}

QString TDatiContabili::RagSocClienteContabile(const QString& codiceCliente)
{
    const QList<QVariantMap> righe = Leggi(
        ArchivioContabile(ctx_),
        {QStringLiteral("SELECT"), QStringLiteral("  RAGSOC"), QStringLiteral("FROM"),
         QStringLiteral("  CLIENTI"), QStringLiteral("WHERE"), QStringLiteral("  CODICE=:C")},
        {{QStringLiteral("C"), codiceCliente}});
    return righe.isEmpty() ? QString() : Testo(righe.first().value(QStringLiteral("RAGSOC")));
}

// Gives the values as the database returned them, not as text: dates and amounts keep their type
// and nulls stay null, unlike in Banca. The caller must format them, and finds them under
// upper-case names.
std::optional<QVariantMap> TDatiContabili::Conto(const QString& codice)
{
    const QList<QVariantMap> righe =
        Leggi(ArchivioContabile(ctx_),
              {QStringLiteral("SELECT"), QStringLiteral("  *"), QStringLiteral("FROM"),
               QStringLiteral("  PCONTI"), QStringLiteral("WHERE"), QStringLiteral("  CODICE=:C")},
              {{QStringLiteral("C"), codice}});
    if (righe.isEmpty())
        return std::nullopt;
    return righe.first();
}

// Looks in the relational chart whatever Relazionale says; an empty code is simply not found.
bool TDatiContabili::EsisteConto(const QString& codice)
{
    return Esiste(QStringLiteral("PCONTI"), codice);
}

// Changes only the description and the update date; the code, the nature and the totals stay as
// they are. An empty description is stored as null. An account removed in the meantime matches no
// row and is reported before the commit.
void TDatiContabili::AggiornaConto(const QString& codice, const QString& descrizione)
{
    db::Database& archivio = ArchivioContabile(ctx_);
    db::Transaction t(archivio, db::TransactionOptions::main());
    db::Query q(archivio, t);
    q.setSql({QStringLiteral("UPDATE PCONTI SET"), QStringLiteral("DESCRIZIONE=:DESCRIZIONE,"),
              QStringLiteral("DATAULTIMOAGGIORNAMENTO=CURRENT_DATE"), QStringLiteral("WHERE"),
              QStringLiteral("  CODICE=:CODICE")});
    q.setValue(QStringLiteral("DESCRIZIONE"),
               descrizione.isEmpty() ? QVariant() : QVariant(core::ConAccentoAcuto(descrizione)));
    q.setString(QStringLiteral("CODICE"), codice);
    q.execute();
    if (q.rowsAffected() == 0)
        throw core::ErroreUtente(
            QStringLiteral("il conto %1 non è più nel piano dei conti").arg(codice));
    t.commit();
}

void TDatiContabili::InserisciConto(const QString& codice, const QString& descrizione)
{
    // The code is cut below at fixed positions, so another length would put digits in the wrong
    // level. For example 15001000123 gives master 15, account 001 and sub-account 000123.
    if (codice.size() != kLunghezzaCodiceConto)
        throw core::ErroreUtente(QStringLiteral("il codice del conto %1 non è di %2 caratteri")
                                     .arg(codice)
                                     .arg(kLunghezzaCodiceConto));
    db::Database& archivio = ArchivioContabile(ctx_);
    db::Transaction t(archivio, db::TransactionOptions::main());
    db::Query q(archivio, t);
    // Type 3 is the one NormContoSuTabella takes for a sub-account and describes; with another
    // type the new account would not be recognised. Nature PA and the zero totals match what
    // AllineaContoParadox puts in the file-based chart.
    q.setSql({QStringLiteral("INSERT INTO PCONTI("),
              QStringLiteral("CODICE,"),
              QStringLiteral("MASTRO,"),
              QStringLiteral("CONTO,"),
              QStringLiteral("SOTTOCONTO,"),
              QStringLiteral("DESCRIZIONE,"),
              QStringLiteral("NATURA,"),
              QStringLiteral("TIPO,"),
              QStringLiteral("DATAULTIMOAGGIORNAMENTO,"),
              QStringLiteral("PROGRDARE,"),
              QStringLiteral("PROGRAVERE,"),
              QStringLiteral("TOTALEAPDARE,"),
              QStringLiteral("TOTALEAPAVERE,"),
              QStringLiteral("SALDOAPERTURADARE,"),
              QStringLiteral("SALDOAPERTURAAVERE"),
              QStringLiteral(")"),
              QStringLiteral("VALUES("),
              QStringLiteral(":CODICE,"),
              QStringLiteral(":MASTRO,"),
              QStringLiteral(":CONTO,"),
              QStringLiteral(":SOTTOCONTO,"),
              QStringLiteral(":DESCRIZIONE,"),
              QStringLiteral("'PA',"),
              QStringLiteral("3,"),
              QStringLiteral("CURRENT_DATE,"),
              QStringLiteral("0,"),
              QStringLiteral("0,"),
              QStringLiteral("0,"),
              QStringLiteral("0,"),
              QStringLiteral("0,"),
              QStringLiteral("0"),
              QStringLiteral(")")});
    q.setString(QStringLiteral("CODICE"), codice);
    q.setString(QStringLiteral("MASTRO"), codice.left(2));
    q.setString(QStringLiteral("CONTO"), codice.mid(2, 3));
    q.setString(QStringLiteral("SOTTOCONTO"), codice.mid(5, 6));
    q.setValue(QStringLiteral("DESCRIZIONE"),
               descrizione.isEmpty() ? QVariant() : QVariant(core::ConAccentoAcuto(descrizione)));
    // The commit is inside the try as well, so a conflict that shows up only there gets the same
    // message as one raised by the INSERT.
    try {
        q.execute();
        t.commit();
    } catch (const db::Error& e) {
        // No lock guards the chart of accounts: two operators may make the same account at
        // once, and the second one learns it here.
        if (e.isDuplicateKey() || e.isLockConflict())
            throw core::ErroreUtente(
                QStringLiteral("Attenzione: il conto %1 è stato appena creato da un altro "
                               "operatore. Premere di nuovo Ok per collegarlo.")
                    .arg(codice));
        // Other database errors do not mean that the account exists, so they go on unchanged.
        throw;
    }
}

// ---------------------------------------------------------------------------------------------

QStringList PartiCodiceConto(const QString& codice, const QVector<int>& larghezze)
{
    // Cuts a code into levels, each ending at its full width or at a blank or dot. With widths 2,
    // 3, 6 both "15001000123" and "15.001.000123" give 15, 001, 000123, while "15.1" gives 15, 1
    // and an empty part. The result has one entry per width, which callers rely on when they index
    // it. Characters beyond the last width are dropped.
    QStringList parti;
    int i = 0;
    const auto separatore = [&](int at) {
        return at < codice.size() &&
               (codice.at(at) == QLatin1Char(' ') || codice.at(at) == QLatin1Char('.'));
    };
    for (int larghezza : larghezze) {
        QString parte;
        while (parte.size() < larghezza && i < codice.size() && !separatore(i))
            parte += codice.at(i++);
        // Skips one separator only, so two in a row leave an empty level: "15..23" gives 15,
        // nothing, 23.
        if (separatore(i))
            ++i;
        parti << parte;
    }
    return parti;
}

// Takes the part by value because the two calls edit the text in place; the caller's own part
// stays as typed.
QString CompletaParte(QString parte, int larghezza)
{
    core::CompletaConZeri(parte, larghezza, larghezza);
    core::CompletaConSottolineature(parte, larghezza);
    return parte;
}

// Searches for the complete code first and, failing that, for its master and then its account, to
// mark the first missing level. If the chart holds 15 and 15001 but not 15001000123, that code
// becomes 15001******; with only 15 it becomes 15***; with neither it becomes **. The table must
// already be open. The description is filled only for a sub-account that was found.
void NormContoSuTabella(localtables::Table& pconti, QString& codice, QString& descrizione)
{
    const QStringList parti = PartiCodiceConto(codice, {2, 3, 6});
    QString mastro = CompletaParte(parti[0], 2);
    QString conto = CompletaParte(parti[1], 3);
    QString sottoconto = CompletaParte(parti[2], 6);
    descrizione.clear();
    pconti.selectOrder(QString());
    const auto cerca = [&pconti](const QString& chiave) {
        return chiave.isEmpty() ? -1 : pconti.seek({chiave});
    };
    const int r = cerca(mastro + conto + sottoconto);
    if (r >= 0) {
        // A record that matches the whole key may still belong to a higher level: type 2 is an
        // account, which lacks its sub-account, and type 1 a master, which lacks its account. Any
        // other type leaves the code as completed, without a description.
        const int tipo = TestoCampo(pconti, pconti.record(r), QStringLiteral("Tipo")).toInt();
        if (tipo == 3) {
            descrizione = TestoCampo(pconti, pconti.record(r), QStringLiteral("Descrizione"));
        } else if (tipo == 2) {
            sottoconto = QStringLiteral("******");
        } else if (tipo == 1) {
            conto = QStringLiteral("***");
            sottoconto.clear();
        }
    } else if (cerca(mastro) >= 0) {
        if (cerca(mastro + conto) >= 0) {
            sottoconto = QStringLiteral("******");
        } else {
            conto = QStringLiteral("***");
            sottoconto.clear();
        }
    } else {
        mastro = QStringLiteral("**");
        conto.clear();
        sottoconto.clear();
    }
    codice = mastro;
    // The sub-account is added only behind an account. Without this nesting it would move into the
    // account's place, since the levels are told apart by position alone.
    if (!conto.isEmpty()) {
        codice += conto;
        if (!sottoconto.isEmpty())
            codice += sottoconto;
    }
}

void NormContoEuro(QString& codice)
{
    const QVector<int> larghezze{2, 2, 2, 3, 3, 3};
    const QStringList parti = PartiCodiceConto(codice, larghezze);
    codice.clear();
    for (int i = 0; i < parti.size(); ++i) {
        // Stops at the first empty level, so that later ones cannot slide into its place: "10..20"
        // keeps only the first level. A code with all six levels filled has 15 characters.
        if (parti[i].isEmpty())
            break;
        codice += CompletaParte(parti[i], larghezze[i]);
    }
}

// A field that the table does not have is skipped silently, so the same code can fill charts with
// different structures. A misspelt field name goes unnoticed for the same reason.
void ImpostaCampo(const localtables::Table& t, localtables::Record& r, const QString& campo,
                  const QVariant& valore)
{
    const int i = t.fieldIndex(campo);
    if (i >= 0 && i < r.size())
        r[i] = valore;
}

// A missing field and a null value both read as empty text, and dates come in the user's format.
// It suits display and comparison, not copying a value back into a record.
QString TestoCampo(const localtables::Table& t, const localtables::Record& r, const QString& campo)
{
    const int i = t.fieldIndex(campo);
    return i < 0 ? QString() : Testo(r.value(i));
}

// Only builds the record; adding it to the table is up to the caller. The sub-account comes
// separately and is not compared with `codice`, so the caller must pass the same characters that
// the code has from position 5.
localtables::Record RecordNuovoConto(const localtables::Table& pconti, const QString& codice,
                                     const QString& sottoconto, const QString& descrizione,
                                     const QString& natura)
{
    localtables::Record r(pconti.fields().size());
    ImpostaCampo(pconti, r, QStringLiteral("Codice"), codice);
    ImpostaCampo(pconti, r, QStringLiteral("Mastro"), codice.left(2));
    ImpostaCampo(pconti, r, QStringLiteral("Conto"), codice.mid(2, 3));
    ImpostaCampo(pconti, r, QStringLiteral("SottoConto"), sottoconto);
    ImpostaCampo(pconti, r, QStringLiteral("Tipo"), 3);
    ImpostaCampo(pconti, r, QStringLiteral("Descrizione"), descrizione);
    ImpostaCampo(pconti, r, QStringLiteral("Natura"), natura);
    ImpostaCampo(pconti, r, QStringLiteral("DataUltimoAggiornamento"), QDate::currentDate());
    // The amounts start at an explicit zero rather than null, as in the relational INSERT.
    for (const char* campo : {"ProgrDare", "ProgrAvere", "TotaleAPDare", "TotaleAPAvere",
                              "SaldoAperturaDare", "SaldoAperturaAvere"})
        ImpostaCampo(pconti, r, QString::fromLatin1(campo), 0.0);
    return r;
}

void AggiungiConto(localtables::Table& pconti, const localtables::Record& record)
{
    const QString codice = record.value(pconti.fieldIndex(QStringLiteral("Codice"))).toString();
    try {
        pconti.append(record);
    } catch (const localtables::Error& e) {
        // Only a refusal can mean that the table has changed meanwhile; any other failure goes
        // straight to the caller.
        if (e.kind() != localtables::Error::Kind::Refused)
            throw;
        // The table may have been changed by another operator since it was read: read it
        // again and see whether the account is there now.
        pconti.refresh();
        // The code is searched after the refresh, so an account that another operator has just
        // added is found and reported rather than added twice.
        if (pconti.seek({codice}) >= 0)
            throw core::ErroreUtente(
                QStringLiteral("Attenzione: il conto %1 è stato appena creato da un altro "
                               "operatore. Premere di nuovo Ok per collegarlo.")
                    .arg(codice));
        // The account is still not there, so the append is tried once more on the table just read
        // again. A second failure is not caught and reaches the caller.
        pconti.append(record);
    }
}

// Creates the account in the file-based chart or updates it there, so the caller need not know
// which is needed. False means only that the chart did not open, which the user has already been
// told; errors while writing are thrown.
bool AllineaContoParadox(const core::TTabXForm& ctx, const QString& codice,
                         const QString& descrizione)
{
    localtables::Table pconti;
    if (!ApriTabellaContabile(ctx, pconti, QStringLiteral("PCONTI")))
        return false;
    const int r = pconti.seek({codice});
    if (r >= 0) {
        // An account already there gets a new description and date only, so its nature and the
        // amounts posted to it are kept.
        localtables::Record record = pconti.record(r);
        ImpostaCampo(pconti, record, QStringLiteral("Descrizione"), descrizione);
        ImpostaCampo(pconti, record, QStringLiteral("DataUltimoAggiornamento"),
                     QDate::currentDate());
        pconti.update(r, record);
    } else {
        // The sub-account is taken from the code itself, so the two agree: 15001000123 gives
        // 000123.
        pconti.append(
            RecordNuovoConto(pconti, codice, codice.mid(5, 6), descrizione, QStringLiteral("PA")));
    }
    return true;
}

} // namespace clients
