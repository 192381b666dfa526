/*
 * Keeps stored definitions and stored looks in two local tables, looks up stored queries in a
 * third, the catalogue, and compacts a table by rewriting it. Rows in the first two begin with a
 * two-part key, which is put in front of a row on writing and taken off on reading, so callers
 * handle only the columns after it. ApriStoricoLocale creates those two tables when they are
 * missing, then hands the store to TArchivioStorico. The catalogue is only read here. Writes and
 * compaction open a table exclusively and replace its whole content, while reads open it shared.
 */
#include "query/storico/deposito_locale.h"

#include "core/errori/guardia.h"
#include "platform/localtables/local_table.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace query {

namespace {

using localtables::Field;
using localtables::FieldType;
using localtables::OpenMode;
using localtables::Record;
using localtables::Table;

const QString kStoInt = QStringLiteral("STOINT");
const QString kStoAsp = QStringLiteral("STOASP");
const QString kStoQuer = QStringLiteral("STOQUER");

// Column order matters as much as the names. Chiave, DellaChiave, Leggi and NuovaChiavePasso work
// by position, so Codice1 and Codice2 must stay first and the row number third. A change here
// reaches only tables created afterwards, because CreaSeManca leaves an existing one as it is.
QVector<Field> Tracciato(TTabellaStorico tabella)
{
    if (tabella == TTabellaStorico::Interrogazioni)
        return {{QStringLiteral("Codice1"), FieldType::Short, 0, 0},
                {QStringLiteral("Codice2"), FieldType::Number, 0, 0},
                {QStringLiteral("Numero"), FieldType::Short, 0, 0},
                {QStringLiteral("Nome"), FieldType::Alpha, kLunghezzaNomeStorico, 0},
                {QStringLiteral("Mostra"), FieldType::Short, 0, 0},
                {QStringLiteral("Condizione"), FieldType::Alpha, kLunghezzaCondizioneStorico, 0}};
    return {{QStringLiteral("Codice1"), FieldType::Short, 0, 0},
            {QStringLiteral("Codice2"), FieldType::Number, 0, 0},
            {QStringLiteral("NCampo"), FieldType::Short, 0, 0},
            {QStringLiteral("NomeCampo"), FieldType::Alpha, kLunghezzaNomeStorico, 0},
            {QStringLiteral("Dim"), FieldType::Short, 0, 0},
            {QStringLiteral("Vis"), FieldType::Short, 0, 0},
            {QStringLiteral("Pos"), FieldType::Short, 0, 0},
            {QStringLiteral("Raggruppa"), FieldType::Short, 0, 0}};
}

Record Chiave(const TChiaveStorico& chiave)
{
    return {chiave.Codice1, chiave.Codice2};
}

// Codice2 is compared as an exact double, so 3 and 3.5 are different keys under the same Codice1.
bool DellaChiave(const Record& r, const TChiaveStorico& chiave)
{
    return r.value(0).toInt() == chiave.Codice1 && r.value(1).toDouble() == chiave.Codice2;
}

void CreaSeManca(const QString& cartella, const QString& nome, TTabellaStorico tabella)
{
    Table t(cartella, nome);
    if (t.exists())
        return;
    QDir().mkpath(cartella);
    t.create(Tracciato(tabella), 3);
}

} // namespace

TDepositoLocale::TDepositoLocale(QString cartellaDati) : dati_(os::nativePath(cartellaDati)) {}

QString TDepositoLocale::CartellaStoInt() const
{
    return os::joinPath(dati_, QStringLiteral("NIMQSTO/STOINT"));
}

QString TDepositoLocale::CartellaStoAsp() const
{
    return os::joinPath(dati_, QStringLiteral("NIMQSTO/STOASP"));
}

QString TDepositoLocale::CartellaStoQuer() const
{
    return os::joinPath(dati_, QStringLiteral("NIMQSTO/STOQUER"));
}

void TDepositoLocale::CreaTabStoInt() const
{
    CreaSeManca(CartellaStoInt(), kStoInt, TTabellaStorico::Interrogazioni);
}

void TDepositoLocale::CreaTabStoAsp() const
{
    CreaSeManca(CartellaStoAsp(), kStoAsp, TTabellaStorico::Aspetti);
}

// Needs both tables; the catalogue is not looked at, so true says nothing about whether it can be
// read.
bool TDepositoLocale::Disponibile() const
{
    return Table(CartellaStoInt(), kStoInt).exists() && Table(CartellaStoAsp(), kStoAsp).exists();
}

// A missing table and a key without rows both give an empty result. There is no handler here, so a
// localtables::Error from opening or reading goes on to the caller, unlike in Sostituisci.
TRigheStorico TDepositoLocale::Leggi(TTabellaStorico tabella, const TChiaveStorico& chiave) const
{
    const bool interrogazioni = tabella == TTabellaStorico::Interrogazioni;
    Table t(interrogazioni ? CartellaStoInt() : CartellaStoAsp(),
            interrogazioni ? kStoInt : kStoAsp);
    TRigheStorico righe;
    if (!t.exists())
        return righe;
    t.open(OpenMode::Shared);
    // The primary index's order: the rows of the key by their third column.
    for (int i : t.range(Chiave(chiave), Chiave(chiave))) {
        const Record& r = t.record(i);
        // Drops Codice1 and Codice2: a definition row comes back with four values starting at
        // Numero, a look row with six starting at NCampo. Sostituisci expects rows in this same
        // shape.
        righe << QVariantList(r.begin() + 2, r.end());
    }
    return righe;
}

// Replaces the rows of one key by rebuilding the table's content in memory: rows of other keys are
// kept, then the new ones are added. With 10 rows stored, 3 of them under the key, and 2 new ones,
// 9 are written. An empty `righe` deletes the key.
bool TDepositoLocale::Sostituisci(TTabellaStorico tabella, const TChiaveStorico& chiave,
                                  const TRigheStorico& righe, QString& errore) const
{
    const bool interrogazioni = tabella == TTabellaStorico::Interrogazioni;
    const QString cartella = interrogazioni ? CartellaStoInt() : CartellaStoAsp();
    const QString nome = interrogazioni ? kStoInt : kStoAsp;
    try {
        CreaSeManca(cartella, nome, tabella);
        Table t(cartella, nome);
        // Nobody writes between the reading of the other keys and the rewrite.
        t.open(OpenMode::Exclusive);
        QVector<Record> tutte;
        tutte.reserve(t.recordCount() + righe.size());
        // Stays false only when there is nothing to add and nothing stored under the key; the
        // table is then left untouched and the call still succeeds.
        bool cambia = !righe.isEmpty();
        for (int i = 0; i < t.recordCount(); ++i) {
            if (DellaChiave(t.record(i), chiave))
                cambia = true;
            else
                tutte << t.record(i);
        }
        if (!cambia)
            return true;
        for (const QVariantList& r : righe)
            tutte << (Chiave(chiave) + Record(r.begin(), r.end()));
        t.replaceAll(tutte);
        return true;
    } catch (const localtables::Error& e) {
        errore = e.message();
        return false;
    }
}

// Proposes the number after the highest step stored, or 1 when there is none. Nothing is written
// here, so a number counts as taken only once rows are stored under it. `chiave` is set to 1
// before the table is read, so its value means something only when the result is true.
bool TDepositoLocale::NuovaChiavePasso(double& chiave, QString& errore) const
{
    try {
        chiave = 1;
        Table t(CartellaStoInt(), kStoInt);
        if (!t.exists())
            return true;
        t.open(OpenMode::Shared);
        const QVector<int> passi = t.range({int(kCodice1Passo)}, {int(kCodice1Passo)});
        // The range follows the index, so its last record has the greatest Codice2 among the
        // steps. The floor keeps new numbers whole: after 7 or 7.5 comes 8.
        if (!passi.isEmpty())
            chiave = std::floor(t.record(passi.last()).value(1).toDouble()) + 1;
        return true;
    } catch (const localtables::Error& e) {
        errore =
            QStringLiteral("Errore nella numerazione delle query successive.\n") + e.message();
        return false;
    }
}

// The first entry with the code wins. The "non esiste" message is set only when `errore` is still
// empty, so a failure reported by Catalogo is not hidden behind it.
bool TDepositoLocale::LeggiCatalogo(int codice, TQueryCatalogo& query, QString& errore) const
{
    for (const TQueryCatalogo& q : Catalogo(errore))
        if (q.Codice == codice) {
            query = q;
            return true;
        }
    if (errore.isEmpty())
        errore = QStringLiteral("Attenzione: la query memorizzata %1 non esiste.").arg(codice);
    return false;
}

// An empty list can mean an empty catalogue or a failure, and an error midway returns the entries
// read so far; `errore` tells these cases apart.
QVector<TQueryCatalogo> TDepositoLocale::Catalogo(QString& errore) const
{
    QVector<TQueryCatalogo> elenco;
    try {
        Table t(CartellaStoQuer(), kStoQuer);
        t.open(OpenMode::Shared);
        const int codice = t.fieldIndex(QStringLiteral("Codice"));
        const int titolo = t.fieldIndex(QStringLiteral("Titolo"));
        const int tabella = t.fieldIndex(QStringLiteral("Tabella"));
        const int percorso = t.fieldIndex(QStringLiteral("Percorso"));
        // Codice is the one column checked for, since entries are found by it.
        if (codice < 0) {
            errore = QStringLiteral("Attenzione: il catalogo delle query memorizzate non ha il "
                                    "campo Codice.");
            return elenco;
        }
        for (int i = 0; i < t.recordCount(); ++i) {
            const Record& r = t.record(i);
            elenco.append({r.value(codice).toInt(), r.value(titolo).toString(),
                           r.value(tabella).toString().trimmed(), r.value(percorso).toString()});
        }
    } catch (const localtables::Error& e) {
        errore = e.message();
    }
    return elenco;
}

// Creation has no handler here, so a localtables::Error raised by it reaches the caller and no
// archive is returned.
TArchivioStorico ApriStoricoLocale(const QString& cartellaDati)
{
    auto deposito = std::make_shared<TDepositoLocale>(cartellaDati);
    deposito->CreaTabStoInt();
    deposito->CreaTabStoAsp();
    return TArchivioStorico(std::move(deposito));
}

// --- packing ------------------------------------------------------------------------------------

EPackError::EPackError(int codice, const QString& testo)
    : std::runtime_error(testo.toStdString()), codice_(codice), testo_(testo)
{
}

// Turns a pack code into an exception whose class tells the kind, so a caller can catch one kind
// or, as CompattaTabella does, the base EPackError. Codes without a class of their own throw the
// base itself.
void Chk(int codice, const QString& testo)
{
    if (codice == kPackNessunErrore)
        return;
    // The text goes in last, so a "%1" inside it is not taken for a placeholder.
    const QString t = QStringLiteral("Table Pack Error: %1.  %2").arg(codice).arg(testo);
    switch (codice) {
    case 8452:
        throw EPack_NoConfigFile(codice, t);
    case 9489:
        throw EPack_DBLimit(codice, t);
    case 9986:
        throw EPack_InvalidParam(codice, t);
    case 9990:
        throw EPack_InvalidHndl(codice, t);
    case 9991:
        throw EPack_UnknownTblType(codice, t);
    case 10014:
        throw EPack_UnknownDB(codice, t);
    case 10024:
        throw EPack_NoSuchTable(codice, t);
    case 10253:
        throw EPack_NeedExclAccess(codice, t);
    case 12289:
        throw EPack_NotSupported(codice, t);
    case 12545:
        throw EPack_InvalidDBSpec(codice, t);
    default:
        throw EPackError(codice, t);
    }
}

// Rewrites the table with its own records. Each failure handled here is shown to the user before
// false is returned, so callers need not report it again.
bool CompattaTabella(const QString& cartella, const QString& nome)
{
    if (cartella.isEmpty() || nome.isEmpty()) {
        ui::prompts().warning(QStringLiteral("Impossibile procedere: nome o percorso Tabella non "
                                             "valido"));
        return false;
    }
    const QString file = os::joinPath(os::nativePath(cartella), nome);
    if (!QFileInfo::exists(file)) {
        ui::prompts().warning(QStringLiteral("La Tabella: ") + QDir::toNativeSeparators(file) +
                              QStringLiteral(" non esiste: Impossibile compattarla!"));
        return false;
    }
    try {
        // The table is named by its file name up to the first ".".
        if (!nome.contains(QLatin1Char('.')))
            Chk(kPackParametroNonValido, QStringLiteral("nome della tabella mancante"));
        try {
            Table t(os::nativePath(cartella), nome);
            t.open(OpenMode::Exclusive);
            // The records are copied out first because replaceAll takes the complete new content.
            QVector<Record> record;
            record.reserve(t.recordCount());
            for (int i = 0; i < t.recordCount(); ++i)
                record << t.record(i);
            t.replaceAll(record);
        } catch (const localtables::Error& e) {
            using K = localtables::Error::Kind;
            // Thrown from inside the inner handler, this leaves the inner try and lands in the
            // EPackError handler below, so table errors and a refused name are reported in the
            // same way.
            Chk(e.kind() == K::Missing   ? kPackTabellaMancante
                : e.kind() == K::Busy    ? kPackServeEsclusiva
                : e.kind() == K::Damaged ? kPackTipoSconosciuto
                                         : kPackErroreGenerico,
                e.message() + QStringLiteral("  "));
        }
    } catch (const EPackError& e) {
        // The full text with the code goes to the technical log; the user sees only the table name
        // and a general message.
        core::RegistraDettaglioTecnico(e.Testo());
        ui::prompts().error(QStringLiteral("TABELLA: ") + nome +
                            QStringLiteral(" ERRORE in fase di compattazione!"));
        return false;
    }
    return true;
}

} // namespace query
