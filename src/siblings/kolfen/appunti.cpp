/*
 * Copies a master record with its detail rows into an XML file kept per user, and pastes that file
 * back as a new record. Copia reads the rows, turns each value into text with a type name and
 * stores them next to the document that asked for the copy. Incolla takes key, links and fixed
 * values from that stored document, gives the master a new key from a generator and inserts master
 * and details in one transaction. LeggiCampo writes the texts and PerIlParametro reads them back,
 * so their formats must change together.
 */
#include "siblings/kolfen/appunti.h"

#include "core/archivio/catalogo.h"
#include "core/lookup/copia_incolla.h"
#include "core/text/annidamento.h"
#include "core/text/data_sql.h"
#include "core/text/date_utente.h"
#include "core/text/importi.h"
#include "platform/db/db.h"
#include "platform/os/atomic_file.h"
#include "platform/os/file_read.h"
#include "platform/os/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <map>
#include <optional>
#include <vector>

namespace kolfen {

namespace {

// What the clipboard file says of itself; a file without these is not ours.
const QString kRadice = QStringLiteral("AppuntiKolfen");
// Copia writes this number on the root and Incolla refuses a file that carries another, so a
// change of the file's layout needs a new number to keep older files from being misread.
constexpr int kVersione = 1;

// Shown when the user has no clipboard file at all; kEstranei is for a file that exists but cannot
// be used.
const QString kVuoti = QStringLiteral(
    "Gli appunti sono vuoti: copiare prima un documento con \"Copia in ritaglio\".");
const QString kEstranei = QStringLiteral("Gli appunti non contengono un documento copiato "
                                         "leggibile: copiare di nuovo il documento.");

// One value on its way between the archive and the file. The type is one of those TipoDaNome
// returns, not the column's exact type. An empty text is a value of its own and is kept apart from
// NULL.
struct Valore
{
    db::FieldType tipo = db::FieldType::String;
    std::optional<QString> testo; // nullopt: NULL
};
// A row: column name -> value, in the table's column order.
using Riga = std::vector<std::pair<QString, Valore>>;

// Folds the engine's types into the few names the file uses. Anything not listed counts as text.
QString NomeTipo(db::FieldType t)
{
    switch (t) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::BigInt:
        return QStringLiteral("Intero");
    case db::FieldType::Float:
    case db::FieldType::Double:
    case db::FieldType::Numeric:
        return QStringLiteral("Decimale");
    case db::FieldType::Date:
        return QStringLiteral("Data");
    case db::FieldType::Time:
        return QStringLiteral("Ora");
    case db::FieldType::Timestamp:
        return QStringLiteral("DataOra");
    case db::FieldType::Blob:
        return QStringLiteral("Binario");
    case db::FieldType::Boolean:
        return QStringLiteral("Booleano");
    default:
        return QStringLiteral("Testo");
    }
}

// Gives the widest type of each family, so it does not undo NomeTipo exactly: a SmallInt is
// written as "Intero" and comes back as BigInt, a Numeric as "Decimale" and comes back as Double.
// An unknown or missing name gives String, which PerIlParametro passes on unchecked.
db::FieldType TipoDaNome(const QString& nome)
{
    static const std::map<QString, db::FieldType> tipi{
        {QStringLiteral("Intero"), db::FieldType::BigInt},
        {QStringLiteral("Decimale"), db::FieldType::Double},
        {QStringLiteral("Data"), db::FieldType::Date},
        {QStringLiteral("Ora"), db::FieldType::Time},
        {QStringLiteral("DataOra"), db::FieldType::Timestamp},
        {QStringLiteral("Binario"), db::FieldType::Blob},
        {QStringLiteral("Booleano"), db::FieldType::Boolean}};
    const auto it = tipi.find(nome);
    return it == tipi.end() ? db::FieldType::String : it->second;
}

Valore LeggiCampo(const db::Field& f)
{
    Valore v;
    // Going through the name and back reduces the type to its family, so the switch below and the
    // one in PerIlParametro need only one case for each. The type is set before the NULL test
    // because Imposta may later give a NULL column a text, which is then checked by this type.
    v.tipo = TipoDaNome(NomeTipo(f.type()));
    if (f.isNull())
        return v;
    switch (v.tipo) {
    case db::FieldType::Time:
        // Milliseconds are part of the form: PerIlParametro reads a copied hour with the same
        // pattern and would refuse "18:45".
        v.testo = f.asTime().toString(QStringLiteral("HH:mm:ss.zzz"));
        break;
    case db::FieldType::Timestamp:
        v.testo = f.asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        break;
    case db::FieldType::Blob:
        // Bytes cannot stand in XML as they are, so they travel as Base64.
        v.testo = QString::fromLatin1(f.asBytes().toBase64());
        break;
    case db::FieldType::Boolean:
        v.testo = f.asBool() ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case db::FieldType::Double:
        // Binary decimals in the one form the paste reads back (the engine's text may carry
        // an exponent); scaled ones as the engine writes them ("30.50").
        v.testo = f.type() == db::FieldType::Float || f.type() == db::FieldType::Double
                      ? core::TestoNumeroScambio(f.asDouble())
                      : f.asString();
        break;
    // Integers, dates and texts. A copied date is read back as yyyy-MM-dd, so that is the form its
    // text must have here.
    default:
        v.testo = f.asString();
    }
    return v;
}

QString Intestazione(const QString& nome)
{
    return nome.trimmed().toUpper();
}

// A value for the statement. Texts given by the caller (fixed values, "Costante=") are read
// as the user writes them, through the readings of typed numbers, dates and hours; the copy's
// own values in the form the copy wrote them. Either way a text that is no value of the
// field's kind ("nan", "1e10", "25:99", "domani") is refused by name before anything is
// written, never stored as some other value.
QVariant PerIlParametro(const Valore& v, const QString& campo, bool scrittoDallUtente)
{
    // NULL becomes an empty QVariant before any check, whatever the column's type.
    if (!v.testo)
        return {};
    const QString& t = *v.testo;
    auto rifiuta = [&] {
        return core::ErroreUtente(
            QStringLiteral("Valore \"%1\" non valido per il campo %2").arg(t, campo));
    };
    switch (v.tipo) {
    case db::FieldType::BigInt: {
        bool ok = false;
        const qint64 n = t.trimmed().toLongLong(&ok);
        if (!ok)
            throw rifiuta();
        return n;
    }
    case db::FieldType::Double: {
        // These limits, 9 decimals and 18 integer digits, bind typed numbers only; the copy's own
        // numbers go through LeggiNumeroScambio without them.
        core::TRegoleNumero digitato;
        digitato.Decimali = 9;
        digitato.CifreIntere = 18;
        const core::TNumeroDigitato n = scrittoDallUtente ? core::LeggiNumeroDigitato(t, digitato)
                                                          : core::LeggiNumeroScambio(t);
        if (!n.Valido)
            throw rifiuta();
        return n.Valore;
    }
    case db::FieldType::Date: {
        // The two forms are not interchangeable: 5 March 2024 is "05/03/2024" when typed and
        // "2024-03-05" in the copy. The flag passed by the caller decides which one is read.
        const QDate d = scrittoDallUtente
                            ? core::LeggiData(t).data
                            : QDate::fromString(t.trimmed(), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            throw rifiuta();
        return d;
    }
    case db::FieldType::Time: {
        QTime o;
        if (scrittoDallUtente)
            o = core::LeggiOra(t).ora;
        else
            o = QTime::fromString(t.trimmed(), QStringLiteral("HH:mm:ss.zzz"));
        if (!o.isValid())
            throw rifiuta();
        return o;
    }
    case db::FieldType::Timestamp: {
        // The copy's form is tried first for typed texts too; the day and hour reading below is
        // only the fallback for them.
        QDateTime d =
            QDateTime::fromString(t.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        // Typed as the user writes a day, with its hour after a blank or without one
        // (midnight): "05/03/2024", "05/03/2024 18:45".
        if (!d.isValid() && scrittoDallUtente) {
            const QString testo = t.trimmed();
            // Without a blank the index is -1 and left(-1) returns the whole text, so the day is
            // still read. With "05/03/2024 18:45" the index is 10: the day is the first 10
            // characters and the hour starts at 11.
            const qsizetype spazio = testo.indexOf(QLatin1Char(' '));
            const core::DataLetta giorno = core::LeggiData(testo.left(spazio));
            const core::OraLetta ora = spazio < 0
                                           ? core::OraLetta{QTime(0, 0), core::EsitoLettura::Letta}
                                           : core::LeggiOra(testo.mid(spazio + 1));
            if (giorno.ok() && ora.ok())
                d = QDateTime(giorno.data, ora.ora);
        }
        if (!d.isValid())
            throw rifiuta();
        return d;
    }
    case db::FieldType::Blob:
        return QByteArray::fromBase64(t.toLatin1());
    case db::FieldType::Boolean:
        return t == QLatin1String("1");
    default:
        return t;
    }
}

// The columns of a table that can be written (computed columns cannot), in their order.
QStringList Colonne(db::Database& archivio, db::Transaction& tr, const QString& tabella)
{
    db::Query q(archivio, tr);
    // Firebird pads the names in its system tables with blanks. Without TRIM the lookups in
    // ColonnaNota and Inserisci would not find them.
    q.setSql(
        QStringList{QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME)"),
                    QStringLiteral("FROM RDB$RELATION_FIELDS RF"),
                    QStringLiteral("JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"),
                    QStringLiteral("WHERE RF.RDB$RELATION_NAME = :TABELLA"),
                    QStringLiteral("  AND F.RDB$COMPUTED_BLR IS NULL"),
                    QStringLiteral("ORDER BY RF.RDB$FIELD_POSITION")});
    // The comparison is exact, so the name must come in the upper-case form TabellaNota returns.
    q.setString(QStringLiteral("TABELLA"), tabella);
    QStringList colonne;
    for (q.open(); !q.eof(); q.next())
        colonne << q.field(0).asString();
    return colonne;
}

// A table named by a document: a plain name the archive has.
QString TabellaNota(db::Database& archivio, db::Transaction& tr, const QString& nome)
{
    // A table name cannot be bound as a parameter and is joined into the SQL text. Callers must
    // therefore use the returned name, which is the very form that was checked, and not the
    // document's spelling.
    const QString t = Intestazione(nome);
    if (!db::isKnownTable(archivio, tr, t))
        throw core::ErroreUtente(
            QStringLiteral("Tabella \"%1\" non presente nell'archivio").arg(nome));
    return t;
}

// Does for columns what TabellaNota does for tables: " codice " becomes "CODICE" and is returned
// only if the list has it. The list comes from Colonne, so a computed column is refused as well.
QString ColonnaNota(const QStringList& colonne, const QString& tabella, const QString& nome)
{
    const QString c = Intestazione(nome);
    if (!colonne.contains(c))
        throw core::ErroreUtente(
            QStringLiteral("Campo \"%1\" non presente nella tabella %2").arg(nome, tabella));
    return c;
}

// Opens the prepared query, reads it to the end into memory and closes it. Names are put in upper
// case here, which is what lets Cerca compare them directly. With SELECT * computed columns come
// along too; Inserisci leaves them out later.
std::vector<Riga> LeggiRighe(db::Query& q)
{
    std::vector<Riga> righe;
    for (q.open(); !q.eof(); q.next()) {
        Riga r;
        for (int i = 0; i < q.fieldCount(); ++i)
            r.emplace_back(Intestazione(q.fieldName(i)), LeggiCampo(q.field(i)));
        righe.push_back(std::move(r));
    }
    q.close();
    return righe;
}

// The parent is passed by value, but a QDomElement is a handle on a shared node, so the row still
// ends up in the document. NULL is marked with Nullo="1" and no text; an empty string has neither,
// which is how LeggiRiga tells them apart.
void ScriviRiga(QDomDocument& doc, QDomElement padre, const Riga& r)
{
    QDomElement riga = padre.appendChild(doc.createElement(QStringLiteral("Record"))).toElement();
    for (const auto& [nome, v] : r) {
        QDomElement c = riga.appendChild(doc.createElement(QStringLiteral("Campo"))).toElement();
        c.setAttribute(QStringLiteral("Nome"), nome);
        c.setAttribute(QStringLiteral("Tipo"), NomeTipo(v.tipo));
        if (v.testo)
            c.appendChild(doc.createTextNode(*v.testo));
        else
            c.setAttribute(QStringLiteral("Nullo"), QStringLiteral("1"));
    }
}

// The reverse of ScriviRiga. A field without a type name is taken as text, and only Nullo="1"
// makes it NULL; an element without content gives an empty string.
Riga LeggiRiga(const QDomElement& riga)
{
    Riga r;
    for (QDomElement c = riga.firstChildElement(QStringLiteral("Campo")); !c.isNull();
         c = c.nextSiblingElement(QStringLiteral("Campo"))) {
        Valore v;
        v.tipo = TipoDaNome(c.attribute(QStringLiteral("Tipo")));
        if (c.attribute(QStringLiteral("Nullo")) != QLatin1String("1"))
            v.testo = c.text();
        r.emplace_back(Intestazione(c.attribute(QStringLiteral("Nome"))), v);
    }
    return r;
}

// The name must already be in upper case, as Intestazione leaves it. The pointer leads into the
// row itself, so writing through it changes the row, and it is valid only while no column is
// added.
Valore* Cerca(Riga& r, const QString& nome)
{
    for (auto& [n, v] : r)
        if (n == nome)
            return &v;
    return nullptr;
}

// Sets a column from a value the caller wrote; a column the row lacks is refused by name.
void Imposta(Riga& r, const QString& tabella, const QString& nome, const QString& testo)
{
    Valore* v = Cerca(r, Intestazione(nome));
    if (!v)
        throw core::ErroreUtente(
            QStringLiteral("Campo \"%1\" non presente nella tabella %2").arg(nome, tabella));
    // Only the text is replaced, also where the column was NULL. The type stays that of the row
    // and decides how the new text is read.
    v->testo = testo;
    // Checked now, so a bad value stops the paste before anything is written.
    PerIlParametro(*v, nome, true);
}

// Inserts one row with the columns the target table can take; the others are dropped silently. The
// names in scrittiDallUtente must be in upper case, since they select the typed reading for
// exactly those columns. All values are converted before the statement is built, so a refused one
// stops the row.
void Inserisci(db::Database& archivio, db::Transaction& tr, const QString& tabella,
               const QStringList& colonne, const Riga& r, const QStringList& scrittiDallUtente)
{
    QStringList nomi, parametri;
    std::vector<QVariant> valori;
    for (const auto& [nome, v] : r) {
        if (!colonne.contains(nome))
            continue; // a column the target table does not have
        nomi << nome;
        // Numbered by the values kept and not by the position in the row, so skipped columns leave
        // no gap: with A, a computed B and C, A gets :P0 and C gets :P1. The binding loop below
        // counts on that.
        parametri << QStringLiteral(":P%1").arg(valori.size());
        valori.push_back(PerIlParametro(v, nome, scrittiDallUtente.contains(nome)));
    }
    db::Query q(archivio, tr);
    q.setSql(QStringList{QStringLiteral("INSERT INTO %1 (%2)").arg(tabella, nomi.join(',')),
                         QStringLiteral("VALUES (%1)").arg(parametri.join(','))});
    for (std::size_t i = 0; i < valori.size(); ++i)
        q.setValue(QStringLiteral("P%1").arg(i), valori[i]);
    q.execute();
}

} // namespace

// One file per user number, so each copy replaces that user's previous one: user 7 has
// AppuntiKolfen_7.xml in the "user" folder.
QString FileAppunti(int utente)
{
    return os::joinPath(os::joinPath(os::baseFolder(), QStringLiteral("user")),
                        QStringLiteral("AppuntiKolfen_%1.xml").arg(utente));
}

// Reads the record and its details, builds the whole XML in memory and writes it as the last step.
// A refusal on the way therefore leaves the user's previous clipboard file untouched.
void Copia(int utente, const QString& documento, db::Database& archivio)
{
    auto copia = core::NewCopia();
    if (!copia.Leggi(documento))
        throw core::ErroreUtente(QStringLiteral("Il documento da copiare non è leggibile."));
    core::TXMLCopiaType& c = copia.Root();

    db::Transaction tr(archivio, db::TransactionOptions::readOnly());
    tr.start();
    const QString master = TabellaNota(archivio, tr, c.TabellaMaster());
    const QStringList colonneMaster = Colonne(archivio, tr, master);
    auto chiave = c.ChiavePrimaria();
    // Without a key field the WHERE clause would have no condition at all.
    if (chiave.Count() == 0)
        throw core::ErroreUtente(QStringLiteral("Il documento da copiare non indica la chiave."));
    db::Query q(archivio, tr);
    QStringList condizioni;
    // Names are checked and joined into the text, values are bound. Two key fields give "A = :K0
    // AND B = :K1". Several fields are accepted here, while Incolla takes only a copy with exactly
    // one.
    for (int i = 0; i < chiave.Count(); ++i)
        condizioni << QStringLiteral("%1 = :K%2")
                          .arg(ColonnaNota(colonneMaster, master, chiave.Item(i).Nome()))
                          .arg(i);
    q.setSql(
        QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM %1").arg(master),
                    QStringLiteral("WHERE %1").arg(condizioni.join(QStringLiteral(" AND ")))});
    for (int i = 0; i < chiave.Count(); ++i)
        q.setString(QStringLiteral("K%1").arg(i), chiave.Item(i).Valore());
    std::vector<Riga> righeMaster = LeggiRighe(q);
    // Exactly one row must match: none means the record is gone, and more than one means the given
    // fields do not identify it.
    if (righeMaster.size() != 1)
        throw core::ErroreUtente(QStringLiteral("Il documento da copiare non è più presente "
                                                "nell'archivio."));
    Riga& record = righeMaster.front();
    auto espliciti = c.CampiMaster();
    // The document's own values go in before the row is written and before the detail links below
    // read the record.
    for (int i = 0; i < espliciti.Count(); ++i)
        Imposta(record, master, espliciti.Item(i).Nome(), espliciti.Item(i).Valore());

    QDomDocument appunti;
    QDomElement radice = appunti.appendChild(appunti.createElement(kRadice)).toElement();
    radice.setAttribute(QStringLiteral("versione"), kVersione);
    radice.setAttribute(QStringLiteral("utente"), utente);
    // The request travels inside the clipboard because Incolla needs its key, fixed fields and
    // detail definitions. A node belongs to its document, so it has to be imported, here with all
    // its children.
    radice.appendChild(appunti.importNode(c.Elemento(), true));
    QDomElement m =
        radice.appendChild(appunti.createElement(QStringLiteral("Master"))).toElement();
    m.setAttribute(QStringLiteral("Tabella"), master);
    ScriviRiga(appunti, m, record);

    auto tabelle = c.TabelleDettagli();
    for (int t = 0; t < tabelle.Count(); ++t) {
        core::TXMLTabellaDettagliType d = tabelle.Item(t);
        const QString dettagli = TabellaNota(archivio, tr, d.Nome());
        const QStringList colonne = Colonne(archivio, tr, dettagli);
        // Created before the rows are read, so a table without rows still gets its element.
        // Incolla pairs these elements with the definitions by position, and a missing one would
        // shift all that follow.
        QDomElement e =
            radice.appendChild(appunti.createElement(QStringLiteral("Dettagli"))).toElement();
        e.setAttribute(QStringLiteral("Tabella"), dettagli);
        auto esplicite = d.CampiDettagli();
        if (esplicite.Count() > 0) {
            // Rows given in the document are the rows of the copy.
            for (int i = 0; i < esplicite.Count(); ++i) {
                Riga r;
                auto campi = esplicite.Item(i).CampoDettagli();
                for (int k = 0; k < campi.Count(); ++k) {
                    Valore v;
                    // The type comes from the document and not from the archive, and an unknown
                    // name counts as text. The value is not checked here but when it is pasted, in
                    // the copy's own form, so a "Data" has to read like 2024-03-05.
                    v.tipo = TipoDaNome(campi.Item(k).Tipo());
                    v.testo = campi.Item(k).Valore();
                    r.emplace_back(ColonnaNota(colonne, dettagli, campi.Item(k).Nome()), v);
                }
                ScriviRiga(appunti, e, r);
            }
            continue;
        }
        auto link = d.CampiCollegamento();
        // Without a link nothing would tie the rows to the master record and the WHERE clause
        // would be empty.
        if (link.Count() == 0)
            throw core::ErroreUtente(
                QStringLiteral("Nessun collegamento indicato per la tabella %1").arg(dettagli));
        QStringList cond;
        db::Query qd(archivio, tr);
        std::vector<QString> valori;
        for (int i = 0; i < link.Count(); ++i) {
            const QString campoMaster =
                ColonnaNota(colonneMaster, master, link.Item(i).TabMaster());
            // The condition's number and the position in valori advance together: two links give
            // ":L0" and ":L1", bound below from valori[0] and valori[1].
            cond << QStringLiteral("%1 = :L%2")
                        .arg(ColonnaNota(colonne, dettagli, link.Item(i).TabDettagli()))
                        .arg(i);
            const Valore* v = Cerca(record, campoMaster);
            valori.push_back(v && v->testo ? *v->testo : QString());
        }
        qd.setSql(QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM %1").arg(dettagli),
                              QStringLiteral("WHERE %1").arg(cond.join(QStringLiteral(" AND ")))});
        for (std::size_t i = 0; i < valori.size(); ++i)
            qd.setString(QStringLiteral("L%1").arg(i), valori[i]);
        for (const Riga& r : LeggiRighe(qd))
            ScriviRiga(appunti, e, r);
    }
    // Nothing was changed, so the reading simply ends here, before the file is written.
    tr.rollback();

    const QString file = FileAppunti(utente);
    // The result is not looked at: if the folder cannot be made, the write below fails and reports
    // it.
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!os::writeAtomically(file, appunti.toByteArray(1)))
        throw core::ErroreUtente(QStringLiteral("Impossibile scrivere gli appunti \"%1\"")
                                     .arg(QDir::toNativeSeparators(file)));
}

// Checks the clipboard file completely before a transaction is opened, then inserts the new master
// and its details and returns the new key. Refusals reach the caller as exceptions.
qint64 Incolla(int utente, const QString& documento, db::Database& archivio)
{
    auto incolla = core::NewIncolla();
    if (!incolla.Leggi(documento))
        throw core::ErroreUtente(QStringLiteral("Il documento da incollare non è leggibile."));
    core::TXMLIncollaType& inc = incolla.Root();

    const QString file = FileAppunti(utente);
    if (!QFileInfo::exists(file))
        throw core::ErroreUtente(kVuoti);
    QByteArray byte;
    QString perche;
    if (!os::readRegularFile(file, os::kMaxDocumentBytes, byte, perche))
        throw core::ErroreUtente(QStringLiteral("Impossibile leggere gli appunti \"%1\": %2")
                                     .arg(QDir::toNativeSeparators(file), perche));
    QDomDocument appunti;
    // The nesting has to be checked on the text, because setContent already builds the whole tree.
    if (!core::AnnidamentoXmlAmmesso(QString::fromUtf8(byte), perche))
        throw core::ErroreUtente(kEstranei);
    if (!appunti.setContent(byte))
        throw core::ErroreUtente(kEstranei);
    const QDomElement radice = appunti.documentElement();
    // A root without a version reads as 0 and is refused like any other number that is not
    // kVersione.
    if (radice.tagName() != kRadice ||
        radice.attribute(QStringLiteral("versione")).toInt() != kVersione)
        throw core::ErroreUtente(kEstranei);
    auto copia = core::NewCopia();
    // Leggi takes a whole document as text, so the stored request is lifted into a document of its
    // own. The indent of -1 adds no blanks or line breaks to it.
    QDomDocument soloCopia;
    soloCopia.appendChild(
        soloCopia.importNode(radice.firstChildElement(QStringLiteral("Copia")), true));
    if (!copia.Leggi(soloCopia.toString(-1)))
        throw core::ErroreUtente(kEstranei);
    core::TXMLCopiaType& c = copia.Root();
    const QDomElement m = radice.firstChildElement(QStringLiteral("Master"));
    if (m.isNull() || m.firstChildElement(QStringLiteral("Record")).isNull())
        throw core::ErroreUtente(kEstranei);
    // Only the first Record of Master counts, as Copia writes just one.
    Riga record = LeggiRiga(m.firstChildElement(QStringLiteral("Record")));

    db::Transaction tr(archivio, db::TransactionOptions::waitAtMost(10));
    tr.start();
    try {
        // The target table is the one the paste document names, not the one the row was copied
        // from. The key and link columns are checked against this table, and Inserisci drops the
        // copied columns it lacks.
        const QString master = TabellaNota(archivio, tr, inc.TabellaMasterI());
        const QStringList colonneMaster = Colonne(archivio, tr, master);
        const QString generatore = Intestazione(inc.GeneratoreI());
        if (!db::isKnownGenerator(archivio, tr, generatore))
            throw core::ErroreUtente(
                QStringLiteral("Generatore \"%1\" non presente nell'archivio").arg(generatore));
        auto chiave = c.ChiavePrimaria();
        // The generator supplies a single number, so it can fill only a single key column.
        if (chiave.Count() != 1)
            throw core::ErroreUtente(QStringLiteral("La copia deve avere un solo campo chiave."));
        const QString campoChiave = ColonnaNota(colonneMaster, master, chiave.Item(0).Nome());
        // Firebird generators stand outside transactions: a paste refused after this point leaves
        // a gap in the numbers, which the rollback does not give back.
        const qint64 nuova = core::ValoreGeneratoreConPasso(generatore, tr, 1);

        // Collects the columns whose text a person wrote, so that Inserisci reads "30,5" or
        // "05/03/2024" there and the copy's own form elsewhere. The order of the steps below
        // matters: a constant of the paste replaces a fixed value of the copy, the unique columns
        // are emptied after both, and the key comes last so that none of them can change it.
        QStringList scritti;
        auto fissi = c.CampiFissiM();
        for (int i = 0; i < fissi.Count(); ++i) {
            Imposta(record, master, fissi.Item(i).Nome(), fissi.Item(i).Valore());
            scritti << Intestazione(fissi.Item(i).Nome());
        }
        auto pers = inc.CampiPersI();
        for (int i = 0; i < pers.Count(); ++i) {
            const QString riporto = pers.Item(i).RiportoI();
            if (!riporto.startsWith(QLatin1String("Costante=")))
                continue; // only fixed values are carried over; anything else keeps the copy's
            // "Costante=" has 9 characters, so "Costante=30,5" gives "30,5". Nothing after the
            // sign gives an empty text, not NULL, which a numeric column refuses.
            Imposta(record, master, pers.Item(i).CampoI(), riporto.mid(9));
            scritti << Intestazione(pers.Item(i).CampoI());
        }
        auto univoci = inc.CampiUnivoci();
        // A unique column the record lacks is passed over, unlike the fixed values, where Imposta
        // refuses it.
        for (int i = 0; i < univoci.Count(); ++i)
            if (Valore* v = Cerca(record, Intestazione(univoci.Item(i))))
                v->testo.reset(); // another record has it: the new one starts without
        Valore* k = Cerca(record, campoChiave);
        if (!k)
            throw core::ErroreUtente(kEstranei);
        // The type is set along with the text, because the copied key may have been of another
        // kind, such as a text.
        k->tipo = db::FieldType::BigInt;
        k->testo = QString::number(nuova);
        scritti.removeAll(campoChiave);
        // The master goes in first, so that a foreign key on the detail tables finds it.
        Inserisci(archivio, tr, master, colonneMaster, record, scritti);

        // The detail rows follow the new record through their link columns.
        const auto tabelle = c.TabelleDettagli();
        QDomElement d = radice.firstChildElement(QStringLiteral("Dettagli"));
        // The n-th Dettagli element belongs to the n-th definition, in the order Copia wrote them.
        // The table name is read from the element and the links from the definition; the loop ends
        // with the shorter of the two.
        for (int t = 0; t < tabelle.Count() && !d.isNull();
             ++t, d = d.nextSiblingElement(QStringLiteral("Dettagli"))) {
            core::TXMLTabellaDettagliType def = tabelle.Item(t);
            const QString dettagli =
                TabellaNota(archivio, tr, d.attribute(QStringLiteral("Tabella")));
            const QStringList colonne = Colonne(archivio, tr, dettagli);
            for (QDomElement r = d.firstChildElement(QStringLiteral("Record")); !r.isNull();
                 r = r.nextSiblingElement(QStringLiteral("Record"))) {
                Riga riga = LeggiRiga(r);
                QStringList scrittiRiga;
                auto link = def.CampiCollegamento();
                for (int i = 0; i < link.Count(); ++i) {
                    const QString campoMaster =
                        ColonnaNota(colonneMaster, master, link.Item(i).TabMaster());
                    const QString campo =
                        ColonnaNota(colonne, dettagli, link.Item(i).TabDettagli());
                    Valore* v = Cerca(riga, campo);
                    // Taken from the record as just inserted, so the link gets the new key: if the
                    // master was copied with 12 and inserted as 57, the detail's 12 becomes 57.
                    // Type and text are copied together.
                    const Valore* sorgente = Cerca(record, campoMaster);
                    if (v && sorgente)
                        *v = *sorgente;
                }
                // Applied after the links, so a fixed value wins when both name the same column.
                auto fissiD = def.CampiFissi();
                for (int i = 0; i < fissiD.Count(); ++i) {
                    Imposta(riga, dettagli, fissiD.Item(i).Nome(), fissiD.Item(i).Valore());
                    scrittiRiga << Intestazione(fissiD.Item(i).Nome());
                }
                Inserisci(archivio, tr, dettagli, colonne, riga, scrittiRiga);
            }
        }
        tr.commit();
        return nuova;
    } catch (...) {
        // Master and details stand or fall together: any failure undoes the rows already inserted,
        // and the same exception goes on to the caller.
        if (tr.active())
            tr.rollback();
        throw;
    }
}

} // namespace kolfen
