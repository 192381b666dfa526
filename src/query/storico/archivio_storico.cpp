/*
 * Stores and fetches definitions and answer looks under a two-part key, and draws the numbers of
 * chained steps. TArchivioStorico holds the rules (length limits, comparison, messages) and hands
 * plain rows of values to a TDepositoStorico; the archive's implementation here turns them into
 * bound SQL. Typed rows go out through the Righe overloads and come back by position, so
 * ColonneStorico, Righe and the two Recupera methods must agree on the column order. Reads let
 * db::Error through to the caller, while writes and catalogue reads catch it and answer through
 * `errore`.
 */
#include "query/storico/archivio_storico.h"

#include "core/datasets/data_set.h"
#include "core/errori/guardia.h"
#include "core/text/stringhe.h"
#include "platform/db/catalogue.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <cmath>
#include <stdexcept>

namespace query {

namespace {

const QString kStoInt = QStringLiteral("STOINT");
const QString kStoAsp = QStringLiteral("STOASP");
const QString kStoQuer = QStringLiteral("STOQUER");

QString Virgolette(const QString& tabella)
{
    return db::quotedIdentifier(tabella);
}

// Binds the two parameters DoveChiave names; the INSERT uses the same names :C1 and :C2, so one
// helper serves reading, deleting and inserting. It has to run after setSql, on a statement that
// holds both.
void Chiave(db::Query& q, const TChiaveStorico& chiave)
{
    q.setInt(QStringLiteral("C1"), chiave.Codice1);
    q.setDouble(QStringLiteral("C2"), chiave.Codice2);
}

// The condition comes as separate statement lines, to be put between a SELECT or DELETE line and
// whatever follows; a statement built with it needs Chiave before it runs.
QStringList DoveChiave()
{
    return {QStringLiteral("WHERE (Codice1=:C1)AND"), QStringLiteral("(Codice2=:C2)")};
}

QString Errore(const db::Error& e)
{
    return core::TestoErroreArchivio(e);
}

} // namespace

// Keys travel as double but are whole numbers: rounding, not cutting, keeps a value a hair below
// 57 as "57". The number is written without grouping, so LeggiChiave reads back the same key as
// long as it has at most nine digits.
QString TestoChiave(double chiave)
{
    return QString::number(static_cast<qint64>(std::llround(chiave)));
}

// Points and blanks are skipped, any other non-digit voids the whole text: "1.234" gives 1234,
// "12a" gives 0, and so does a minus sign. Callers take 0 as "no key", which works because
// NuovaChiavePasso never gives out 0.
double LeggiChiave(const QString& testo)
{
    QString cifre;
    for (QChar c : testo.trimmed()) {
        if (c.isDigit())
            cifre += c;
        else if (c != QLatin1Char('.') && c != QLatin1Char(' '))
            return 0;
    }
    // Nine digits at most keep every key below 1e9. OttieniUltimaRisposta relies on that when it
    // packs both parts of a key into one double.
    if (cifre.isEmpty() || cifre.size() > 9)
        return 0;
    return cifre.toDouble();
}

// The order is a contract: position i here is value i of a stored row, both in the Righe overloads
// and in the Recupera methods. The first name is also the ORDER BY column of Leggi, and each name
// doubles as the parameter name in the INSERT, so a column added or moved here must be changed in
// those places too.
const QStringList& ColonneStorico(TTabellaStorico tabella)
{
    static const QStringList interrogazioni = {QStringLiteral("NUMERO"), QStringLiteral("NOME"),
                                               QStringLiteral("MOSTRA"),
                                               QStringLiteral("CONDIZIONE")};
    static const QStringList aspetti = {QStringLiteral("NCAMPO"), QStringLiteral("NOMECAMPO"),
                                        QStringLiteral("DIM"),    QStringLiteral("VIS"),
                                        QStringLiteral("POS"),    QStringLiteral("RAGGRUPPA")};
    return tabella == TTabellaStorico::Interrogazioni ? interrogazioni : aspetti;
}

QString NomeTabellaStorico(TTabellaStorico tabella)
{
    return tabella == TTabellaStorico::Interrogazioni ? kStoInt : kStoAsp;
}

// --- the store in the archive's tables ----------------------------------------------------------

namespace {

// Keeps a plain pointer and does not own the database, which must outlive every TArchivioStorico
// sharing this store. Each operation opens its own transaction, so two calls in a row are not one
// unit.
class TDepositoArchivio : public TDepositoStorico
{
public:
    explicit TDepositoArchivio(db::Database& archivio) : db_(&archivio) {}

    db::Database* Archivio() const override { return db_; }

    // A database error is logged and answered as false, so the caller cannot tell a failed check
    // from a missing table. STOQUER is not checked here: without it only the catalogue calls fail.
    bool Disponibile() const override
    {
        try {
            db::Transaction tr(*db_, db::TransactionOptions::readOnly());
            return db::tableExists(*db_, tr, kStoInt) && db::tableExists(*db_, tr, kStoAsp);
        } catch (const db::Error& e) {
            core::RegistraDettaglioTecnico(QString::fromUtf8(e.what()));
            return false;
        }
    }

    // Throws db::Error when the read fails; an empty result means only that the key has no rows.
    // Values are fetched by column name, so the physical order of the columns in the table does
    // not matter, while the order inside each returned row is that of ColonneStorico.
    TRigheStorico Leggi(TTabellaStorico tabella, const TChiaveStorico& chiave) const override
    {
        const QStringList& colonne = ColonneStorico(tabella);
        db::Transaction tr(*db_, db::TransactionOptions::readOnly());
        db::Query q(*db_, tr);
        q.setSql(QStringList{QStringLiteral("SELECT * FROM ") +
                             Virgolette(NomeTabellaStorico(tabella))} +
                 DoveChiave() + QStringList{QStringLiteral("ORDER BY ") + colonne.first()});
        Chiave(q, chiave);
        TRigheStorico righe;
        for (q.open(); !q.eof(); q.next()) {
            QVariantList r;
            for (const QString& c : colonne)
                r << q.field(c).asVariant();
            righe << r;
        }
        return righe;
    }

    // The key's rows deleted and the new ones inserted, in one transaction.
    bool Sostituisci(TTabellaStorico tabella, const TChiaveStorico& chiave,
                     const TRigheStorico& righe, QString& errore) const override
    {
        const QString nome = Virgolette(NomeTabellaStorico(tabella));
        const QStringList& colonne = ColonneStorico(tabella);
        // Declared outside the try so that the catch below can still roll it back.
        db::Transaction tr(*db_, db::TransactionOptions::main());
        try {
            db::Query q(*db_, tr);
            q.setSql(QStringList{QStringLiteral("DELETE FROM ") + nome} + DoveChiave());
            Chiave(q, chiave);
            q.execute();
            // One placeholder per column, named after it: for the definitions the second line
            // becomes VALUES (:C1,:C2,:NUMERO,:NOME,:MOSTRA,:CONDIZIONE). That is why the loop
            // below can bind by column name.
            QStringList segnaposti;
            for (const QString& c : colonne)
                segnaposti << QLatin1Char(':') + c;
            q.setSql({QStringLiteral("INSERT INTO ") + nome +
                          QStringLiteral(" (CODICE1,CODICE2,") + colonne.join(QLatin1Char(',')) +
                          QLatin1Char(')'),
                      QStringLiteral("VALUES (:C1,:C2,") + segnaposti.join(QLatin1Char(',')) +
                          QLatin1Char(')')});
            for (const QVariantList& r : righe) {
                // The statement has changed since the key was bound for the DELETE, so the key is
                // bound again for the INSERT.
                Chiave(q, chiave);
                for (int i = 0; i < colonne.size(); ++i)
                    q.setValue(colonne[i], r.value(i));
                q.execute();
            }
            // With no rows to insert only the DELETE is committed; this is how Elimina empties a
            // key.
            tr.commit();
            return true;
        } catch (const db::Error& e) {
            // The commit itself may be what failed, so the rollback is tried only on a transaction
            // that is still active.
            if (tr.active())
                tr.rollback();
            errore = Errore(e);
            return false;
        }
    }

    bool NuovaChiavePasso(double& chiave, QString& errore) const override;
    bool LeggiCatalogo(int codice, TQueryCatalogo& query, QString& errore) const override;
    QVector<TQueryCatalogo> Catalogo(QString& errore) const override;

private:
    db::Database* db_;
};

// A definition or a look as the store's rows, and back.
TRigheStorico Righe(const TDefinizione& d)
{
    // Values must follow the order of ColonneStorico for Interrogazioni, since Sostituisci binds
    // them by position.
    TRigheStorico r;
    for (const TRigaDefinizione& x : d)
        r << QVariantList{x.Numero, x.Nome, x.Mostra, core::TestoONull(x.Condizione)};
    return r;
}

TRigheStorico Righe(const TAspetto& a)
{
    // Same contract as above, with the order of the Aspetti columns.
    TRigheStorico r;
    for (const TRigaAspetto& x : a)
        r << QVariantList{x.NCampo, x.NomeCampo, x.Dim, x.Vis, x.Pos, x.Raggruppa};
    return r;
}

// The rows of `chiave` taken from one of the store's tables; the reason in `errore`.
bool Elimina(const TDepositoStorico& deposito, TTabellaStorico tabella,
             const TChiaveStorico& chiave, QString& errore)
{
    // The store's own words are collected apart, so `errore` is touched only on failure and gets
    // the general sentence first, then the reason. Deleting a key that has no rows succeeds.
    QString motivo;
    if (deposito.Sostituisci(tabella, chiave, {}, motivo))
        return true;
    errore = QStringLiteral("Errore nell'eliminazione dallo storico interrogazioni.\n") + motivo;
    return false;
}

} // namespace

// --- the store's operations ---------------------------------------------------------------------

TArchivioStorico::TArchivioStorico(db::Database& archivio)
    : deposito_(std::make_shared<TDepositoArchivio>(archivio))
{
}

TArchivioStorico::TArchivioStorico(std::shared_ptr<const TDepositoStorico> deposito)
    : deposito_(std::move(deposito))
{
}

// Throws std::logic_error instead of returning null. ChiaveFinestra and the functions that build
// answer tables go through here, so they need a store kept in an archive.
db::Database& TArchivioStorico::Archivio() const
{
    db::Database* a = deposito_->Archivio();
    if (!a)
        throw std::logic_error("the local store of stored queries has no archive");
    return *a;
}

bool TArchivioStorico::Disponibile() const
{
    return deposito_->Disponibile();
}

// The positions 0 to 3 are Numero, Nome, Mostra and Condizione, as ColonneStorico lists them.
TDefinizione TArchivioStorico::RecuperaInterrogazione(const TChiaveStorico& chiave) const
{
    TDefinizione d;
    for (const QVariantList& r : deposito_->Leggi(TTabellaStorico::Interrogazioni, chiave))
        d.append({r.value(0).toInt(), r.value(1).toString(), r.value(2).toInt(),
                  r.value(3).toString()});
    return d;
}

// Answers "is there something to save?". An empty stored definition gives true even when
// `definizione` is empty too, and the size check comes first so that the loop can index both lists
// with one counter.
bool TArchivioStorico::ControllaInterrogazioneSalvata(const TChiaveStorico& chiave,
                                                      const TDefinizione& definizione) const
{
    const TDefinizione salvata = RecuperaInterrogazione(chiave);
    if (salvata.isEmpty() || salvata.size() != definizione.size())
        return true;
    for (int i = 0; i < salvata.size(); ++i)
        if (salvata[i] != definizione[i])
            return true;
    return false;
}

// All lengths are checked before the store is touched, so a refusal leaves the stored rows alone.
// The limits are inclusive: a Nome of 27 characters passes, one of 28 is refused. The first row
// that is too long ends the check and is the one named in the message.
bool TArchivioStorico::SalvaInterrogazione(const TChiaveStorico& chiave,
                                           const TDefinizione& definizione, QString& errore) const
{
    for (const TRigaDefinizione& r : definizione) {
        if (r.Nome.size() > kLunghezzaNomeStorico) {
            errore = QStringLiteral("Attenzione: il nome \"%1\" supera i %2 caratteri che lo "
                                    "storico interrogazioni conserva: la query non è stata "
                                    "salvata.")
                         .arg(r.Nome)
                         .arg(kLunghezzaNomeStorico);
            return false;
        }
        if (r.Condizione.size() > kLunghezzaCondizioneStorico) {
            errore = QStringLiteral("Attenzione: la condizione del campo %1 supera i %2 "
                                    "caratteri che lo storico interrogazioni conserva: la query "
                                    "non è stata salvata.")
                         .arg(r.Nome)
                         .arg(kLunghezzaCondizioneStorico);
            return false;
        }
    }
    QString motivo;
    if (deposito_->Sostituisci(TTabellaStorico::Interrogazioni, chiave, Righe(definizione),
                               motivo))
        return true;
    errore = QStringLiteral("Errore nel salvataggio dello storico interrogazioni: la query "
                            "salvata prima resta com'era.\n") +
             motivo;
    return false;
}

bool TArchivioStorico::EliminaInterrogazione(const TChiaveStorico& chiave, QString& errore) const
{
    return Elimina(*deposito_, TTabellaStorico::Interrogazioni, chiave, errore);
}

bool TArchivioStorico::EliminaAspetto(const TChiaveStorico& chiave, QString& errore) const
{
    return Elimina(*deposito_, TTabellaStorico::Aspetti, chiave, errore);
}

// The look goes first: if its delete fails, the definition with its chain marker is still there
// and the call can be repeated. The two deletes are separate transactions. `successiva` hands the
// caller the number of the next step, which this method does not delete itself.
bool TArchivioStorico::EliminaDaStorico(const TChiaveStorico& chiave, double& successiva,
                                        QString& errore) const
{
    successiva = 0;
    if (!EliminaAspetto(chiave, errore))
        return false;
    // Read before the delete, because the number of the next step exists only in the last row of
    // this definition.
    const TDefinizione d = RecuperaInterrogazione(chiave);
    if (!d.isEmpty() && d.last().Mostra == RigaQueryCollegata)
        successiva = LeggiChiave(d.last().Condizione);
    // With nothing stored there is nothing to delete, and the call counts as done.
    if (d.isEmpty() || EliminaInterrogazione(chiave, errore))
        return true;
    // The definition is still stored, so the caller gets no next step to go on to.
    successiva = 0;
    return false;
}

TAspetto TArchivioStorico::RecuperaAspetto(const TChiaveStorico& chiave) const
{
    TAspetto a;
    for (const QVariantList& r : deposito_->Leggi(TTabellaStorico::Aspetti, chiave))
        a.append({r.value(0).toInt(), r.value(1).toString(), r.value(2).toInt(),
                  r.value(3).toInt(), r.value(4).toInt(), r.value(5).toInt()});
    return a;
}

bool TArchivioStorico::ControllaAspettoSalvato(const TChiaveStorico& chiave,
                                               const TAspetto& aspetto) const
{
    const TAspetto salvato = RecuperaAspetto(chiave);
    // Besides counting as a difference, an empty stored look must leave here because the loop
    // below would index it at -1.
    if (salvato.isEmpty())
        return true;
    // The index is held at the last stored row: with two stored rows, the third row of `aspetto`
    // (i = 2) is compared with stored row 1.
    for (int i = 0; i < aspetto.size(); ++i)
        if (aspetto[i] != salvato[std::min(i, static_cast<int>(salvato.size()) - 1)])
            return true;
    return false;
}

bool TArchivioStorico::SalvaAspetto(const TChiaveStorico& chiave, const TAspetto& aspetto,
                                    QString& errore) const
{
    // NomeCampo is the only text of a look, so it is the only value with a length to check; as for
    // definitions, this happens before any stored row is replaced.
    for (const TRigaAspetto& r : aspetto)
        if (r.NomeCampo.size() > kLunghezzaNomeStorico) {
            errore = QStringLiteral("Attenzione: il campo \"%1\" ha un nome più lungo di %2 "
                                    "caratteri: l'aspetto non è stato salvato.")
                         .arg(r.NomeCampo)
                         .arg(kLunghezzaNomeStorico);
            return false;
        }
    QString motivo;
    if (deposito_->Sostituisci(TTabellaStorico::Aspetti, chiave, Righe(aspetto), motivo))
        return true;
    errore = QStringLiteral("Errore nel salvataggio dell'aspetto della risposta.\n") + motivo;
    return false;
}

bool TArchivioStorico::NuovaChiavePasso(double& chiave, QString& errore) const
{
    return deposito_->NuovaChiavePasso(chiave, errore);
}

bool TArchivioStorico::LeggiCatalogo(int codice, TQueryCatalogo& query, QString& errore) const
{
    return deposito_->LeggiCatalogo(codice, query, errore);
}

QVector<TQueryCatalogo> TArchivioStorico::Catalogo(QString& errore) const
{
    return deposito_->Catalogo(errore);
}

// Draws numbers from the generator until one is found that no row of STOINT uses as a step.
// Nothing is written to STOINT: the number counts as taken only once the caller saves a definition
// under it. Generators advance outside transactions, so two windows drawing at the same time still
// get different numbers.
bool TDepositoArchivio::NuovaChiavePasso(double& chiave, QString& errore) const
{
    try {
        db::Transaction tr(*db_, db::TransactionOptions::main());
        db::Query gen(*db_, tr);
        gen.setSql(QStringLiteral("SELECT NEXT VALUE FOR ") + kGeneratorePassi +
                   QStringLiteral(" FROM RDB$DATABASE"));
        // Prepared once and bound anew for each candidate inside the loop.
        db::Query usata(*db_, tr);
        usata.setSql({QStringLiteral("SELECT COUNT(*) FROM ") + Virgolette(kStoInt),
                      QStringLiteral("WHERE (Codice1=:C1)AND(Codice2=:C2)")});
        // A FLOAT holds whole numbers exactly up to 2^24: the steps never go past it.
        for (int tentativi = 0; tentativi < 100000; ++tentativi) {
            gen.open();
            const qint64 k = gen.field(0).asInt64();
            // Closed so that the next round's open runs the statement again and draws a new
            // number.
            gen.close();
            // The last number accepted is 16777215. Anything outside the range ends the search at
            // once, since further draws would only go further up, and leads to the "exhausted"
            // message.
            if (k <= 0 || k >= (1 << 24))
                break;
            Chiave(usata, {kCodice1Passo, static_cast<double>(k)});
            usata.open();
            // The count covers definition rows, so a step with several rows gives more than 1;
            // only 0 means free.
            const bool libera = usata.field(0).asInt() == 0;
            usata.close();
            if (libera) {
                tr.commit();
                chiave = static_cast<double>(k);
                return true;
            }
        }
        tr.rollback();
        errore = QStringLiteral("Attenzione: i numeri delle query successive sono esauriti.");
        return false;
    } catch (const db::Error& e) {
        errore = QStringLiteral("Errore nella numerazione delle query successive.\n") + Errore(e);
        return false;
    }
}

// `query` is assigned only when the row exists, so on false it keeps what the caller had in it.
// TABELLA is trimmed because it serves as a table name, where stray blanks would count; title and
// path are passed on as stored.
bool TDepositoArchivio::LeggiCatalogo(int codice, TQueryCatalogo& query, QString& errore) const
{
    try {
        db::Transaction tr(*db_, db::TransactionOptions::readOnly());
        db::Query q(*db_, tr);
        q.setSql({QStringLiteral("SELECT * FROM ") + Virgolette(kStoQuer),
                  QStringLiteral("WHERE CODICE=:CODICE")});
        q.setInt(QStringLiteral("CODICE"), codice);
        q.open();
        if (q.eof()) {
            errore = QStringLiteral("Attenzione: la query memorizzata %1 non esiste.").arg(codice);
            return false;
        }
        query = {codice, q.field(QStringLiteral("TITOLO")).asString(),
                 q.field(QStringLiteral("TABELLA")).asString().trimmed(),
                 q.field(QStringLiteral("PERCORSO")).asString()};
        return true;
    } catch (const db::Error& e) {
        errore = Errore(e);
        return false;
    }
}

// On an error the rows read so far are returned and `errore` is set. `errore` is not cleared on
// success, so a caller that wants to tell an empty catalogue from a failed read must pass it in
// empty.
QVector<TQueryCatalogo> TDepositoArchivio::Catalogo(QString& errore) const
{
    QVector<TQueryCatalogo> elenco;
    try {
        db::Transaction tr(*db_, db::TransactionOptions::readOnly());
        db::Query q(*db_, tr);
        q.setSql({QStringLiteral("SELECT * FROM ") + Virgolette(kStoQuer),
                  QStringLiteral("ORDER BY CODICE")});
        for (q.open(); !q.eof(); q.next())
            elenco.append({q.field(QStringLiteral("CODICE")).asInt(),
                           q.field(QStringLiteral("TITOLO")).asString(),
                           q.field(QStringLiteral("TABELLA")).asString().trimmed(),
                           q.field(QStringLiteral("PERCORSO")).asString()});
    } catch (const db::Error& e) {
        errore = Errore(e);
    }
    return elenco;
}

// User 7 on a table whose relation id is 128 gets the key {3007, 128}. Unlike the methods with an
// `errore`, this one lets db::Error through, and a local store makes it throw std::logic_error.
TChiaveStorico TArchivioStorico::ChiaveFinestra(const QString& tabella, int utente) const
{
    db::Database& archivio = Archivio();
    db::Transaction tr(archivio, db::TransactionOptions::readOnly());
    db::Query q(archivio, tr);
    q.setSql({QStringLiteral("SELECT RDB$RELATION_ID FROM RDB$RELATIONS"),
              QStringLiteral("WHERE RDB$RELATION_NAME=:NOME")});
    // The system tables hold names created without quotes in capitals, so the name is raised
    // before it is compared.
    q.setString(QStringLiteral("NOME"), tabella.toUpper());
    q.open();
    return {kCodice1Finestra + utente, q.eof() ? 0.0 : q.field(0).asDouble()};
}

// Overwrites the SQL of `risposta`: a caller that still needs the statement must copy it before
// this call.
void TArchivioStorico::LiberaRisposta(core::TDataSetQuery& risposta) const
{
    risposta.Chiudi();
    // RDB$DATABASE is the system table with exactly one row, so this statement is valid in any
    // archive and leaves the user's tables alone.
    risposta.SQL = QStringList{QStringLiteral("SELECT 1 FROM RDB$DATABASE")};
    try {
        risposta.Apri();
        risposta.Chiudi();
    } catch (const db::Error& e) {
        core::RegistraDettaglioTecnico(QString::fromUtf8(e.what()));
    }
}

} // namespace query
