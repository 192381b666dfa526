/*
 * Supplies the data for making a fee note from an instalment and writes the note's references back
 * on the instalment. Patients, instalments and performed services are read from IBDatabase1;
 * settings, VAT texts, holders and invoices from IBDatabase5, each reading in a short transaction
 * of its own. Blocca must succeed before ScriviRiferimenti, which writes through the lock's own
 * transaction and ends it. The notes in PARCELLEINCORSO are committed apart from that transaction,
 * so they survive if the final write fails. Errors from the database are left to the caller.
 */
#include "services/parcelle/dati_parcella_da_rata.h"

#include "core/datamodules/data_module_velmo.h"
#include "core/locks/blocco_riga.h"
#include "core/text/importi.h"
#include "platform/db/db.h"

namespace services {

namespace {

const QString kInCorso = QStringLiteral("PARCELLEINCORSO");

// NULL and blank text both become an empty string, so callers have a single case to test.
QString Testo(const db::Field& f)
{
    return f.isNull() ? QString() : f.asString().trimmed();
}

// Whole cents keep sums and comparisons exact: 12.50 becomes 1250. A NULL, such as a SUM over no
// rows, counts as 0.
qint64 Centesimi(const db::Field& f)
{
    return f.isNull() ? 0 : core::Centesimi(static_cast<long double>(f.asDouble()));
}

// Keeps a missing code apart from a stored 0, which a plain int could not do.
std::optional<int> Intero(const db::Field& f)
{
    if (f.isNull())
        return std::nullopt;
    return f.asInt();
}

// Text that is not a whole number gives 0, and the statements then look for ID 0.
qint64 Chiave(const QString& idRata)
{
    return idRata.trimmed().toLongLong();
}

// The instalment's columns the operation writes besides its references.
bool ColonnaScrivibile(const QString& colonna)
{
    // These names are put into the text of the UPDATE, where a parameter cannot stand for a
    // column. The match is case-sensitive: PAGATO passes, pagato is refused.
    static const QStringList kColonne{QStringLiteral("DATARATA"), QStringLiteral("PAGAMENTO"),
                                      QStringLiteral("PIANOPAGAMENTO"), QStringLiteral("PAGATO")};
    return kColonne.contains(colonna);
}

} // namespace

TDatiParcellaDaRata::TDatiParcellaDaRata(core::TTabXForm& ctx, core::TDataModuleVelmo& dm)
    : ctx_(ctx), dm_(dm)
{
}

TDatiParcellaDaRata::~TDatiParcellaDaRata()
{
    // Releases the lock if the operation stopped halfway. After ScriviRiferimenti has ended the
    // transaction the flag is false and nothing is left to release.
    if (bloccata_)
        dm_.CheckLockRate(QString(), false);
}

bool TDatiParcellaDaRata::Blocca(const QString& idRata)
{
    // The flag follows the answer, so a refused lock is not released later and ScriviRiferimenti
    // will not write without it.
    bloccata_ = dm_.CheckLockRate(idRata, true);
    return bloccata_;
}

// Reads the instalment as committed, in a transaction other than the lock's: changes still pending
// there do not show. If the row is missing, Trovata is not set.
TRataCommittata TDatiParcellaDaRata::Rata(const QString& idRata)
{
    db::Database& d = ctx_.IBDatabase1;
    db::Transaction t(d, db::TransactionOptions::readOnly());
    db::Query q(d, t);
    // The fields are read below by position, so a column added or moved here shifts every index
    // after it.
    q.setSql(QStringList{
        QStringLiteral("SELECT CODICECLIENTE, INTESTATARIO, CONSENSOTESSERA, MOTIVORATA, PAGATO,"),
        QStringLiteral("  PIANOPAGAMENTO, PAGAMENTO, CICLODICURA, CODICEINTERNOPARCELLA,"),
        QStringLiteral("  NUMEROPARCELLA, DATARATA"), QStringLiteral("FROM G_RATE"),
        QStringLiteral("WHERE ID=:ID")});
    q.setInt(QStringLiteral("ID"), Chiave(idRata));
    q.open();
    TRataCommittata r;
    if (q.eof())
        return r;
    r.Trovata = true;
    r.Paziente = Testo(q.field(0));
    r.Intestatario = Testo(q.field(1));
    r.Consenso = Testo(q.field(2));
    r.Motivo = Testo(q.field(3));
    r.Pagato = Centesimi(q.field(4));
    r.Piano = Centesimi(q.field(5));
    r.Pagamento = Intero(q.field(6));
    // A missing cycle or note becomes 0, while Pagamento above keeps its NULL.
    r.Ciclo = q.field(7).isNull() ? 0 : q.field(7).asInt();
    r.IdParcella = q.field(8).isNull() ? 0 : q.field(8).asInt64();
    r.NumeroParcella = Testo(q.field(9));
    r.Data = q.field(10).isNull() ? QDate() : q.field(10).asDate();
    return r;
}

TTotaliCicloSaldo TDatiParcellaDaRata::TotaliSaldo(const QString& paziente, int ciclo)
{
    db::Database& d = ctx_.IBDatabase1;
    // A snapshot gives the three sums one common state of the archive, even if an operator records
    // a payment meanwhile.
    db::Transaction t(d, db::TransactionOptions::readOnlySnapshot());
    db::Query q(d, t);
    // What the advances collected is what the balance deducts as already paid.
    q.setSql(QStringList{
        QStringLiteral("SELECT"),
        QStringLiteral("  (SELECT SUM(A1.PAGATO) FROM G_RATE A1 WHERE A1.CODICECLIENTE=:P1"),
        QStringLiteral("    AND A1.CICLODICURA=:C1 AND A1.MOTIVORATA='ACCONTO') AS TOT_ACCONTI,"),
        QStringLiteral("  (SELECT SUM(A2.PREZZOPRESTAZIONE*A2.QUANTITA) FROM G_ESEGUITO A2"),
        QStringLiteral("    WHERE A2.CODICEPAZIENTE=:P2 AND A2.CICLODICURA=:C2) AS TOT_ESEGUITO,"),
        QStringLiteral(
            "  (SELECT SUM(A3.PIANOPAGAMENTO) FROM G_RATE A3 WHERE A3.CODICECLIENTE=:P3"),
        QStringLiteral("    AND A3.CICLODICURA=:C3) AS TOT_PIANO_PAG"),
        QStringLiteral("FROM RDB$DATABASE")});
    // Every subquery has its own pair of parameters, P1 and C1 to P3 and C3, all bound to the same
    // patient and cycle.
    for (const char* n : {"1", "2", "3"}) {
        q.setString(QStringLiteral("P") + QLatin1String(n), paziente);
        q.setInt(QStringLiteral("C") + QLatin1String(n), ciclo);
    }
    q.open();
    // RDB$DATABASE holds exactly one row, so there is a result to read even for a cycle with no
    // instalments or services. Two advances paid 100 and 50 give 15000 in the first total.
    return {Centesimi(q.field(0)), Centesimi(q.field(1)), Centesimi(q.field(2))};
}

// Counts the services whose line on the note would exceed kLarghezzaRigaParcella. A name of 30
// characters with tooth "18" takes 30+2+1=33, and without a tooth 30. A line exactly as wide as
// the limit is not counted.
int TDatiParcellaDaRata::RigheTroppoLunghe(const QString& paziente, int ciclo, bool soloConImporto)
{
    db::Database& d = ctx_.IBDatabase1;
    db::Transaction t(d, db::TransactionOptions::readOnly());
    db::Query q(d, t);
    q.setSql(QStringList{
        QStringLiteral("SELECT COUNT(*) AS TOT FROM G_ESEGUITO"),
        QStringLiteral("WHERE CODICEPAZIENTE=:PAZIENTE AND CICLODICURA=:CICLO"),
        // The blank stands between tooth and name only when there is a tooth.
        QStringLiteral("  AND CHAR_LENGTH(COALESCE(NOMEPRESTAZIONE,''))+IIF(COALESCE(TRIM(DENTE),"
                       "'')='',0,CHAR_LENGTH(TRIM(DENTE))+1)>") +
            QString::number(kLarghezzaRigaParcella)});
    // The statement so far ends inside its WHERE clause, which is why another AND can simply be
    // added.
    if (soloConImporto)
        q.addSql(QStringLiteral("  AND PREZZOPRESTAZIONE>0"));
    q.setString(QStringLiteral("PAZIENTE"), paziente);
    q.setInt(QStringLiteral("CICLO"), ciclo);
    q.open();
    return q.field(0).asInt();
}

QString TDatiParcellaDaRata::ImpostazioneContabile(const QString& nome)
{
    db::Database& d = ctx_.IBDatabase5;
    db::Transaction t(d, db::TransactionOptions::readOnly());
    db::Query q(d, t);
    q.setSql(QStringLiteral("SELECT TESTO FROM TABX WHERE NOME=:NOME"));
    q.setString(QStringLiteral("NOME"), nome);
    q.open();
    // A setting that does not exist and one stored as NULL look the same to the caller.
    return q.eof() ? QString() : Testo(q.field(0));
}

qint64 TDatiParcellaDaRata::ImportoContabile(const QString& nome)
{
    const core::TNumeroDigitato n = core::LeggiNumeroDigitato(ImpostazioneContabile(nome));
    // Missing or unreadable text counts as 0, so the caller cannot tell it from an amount set to
    // zero.
    return n.Valido ? core::Centesimi(static_cast<long double>(n.Valore)) : 0;
}

QString TDatiParcellaDaRata::DescrizioneIva(int codice)
{
    db::Database& d = ctx_.IBDatabase5;
    db::Transaction t(d, db::TransactionOptions::readOnly());
    db::Query q(d, t);
    q.setSql(QStringLiteral("SELECT DESCRIZIONERIDOTTA FROM CODIVA WHERE CODICE=:CODICE"));
    q.setInt(QStringLiteral("CODICE"), codice);
    q.open();
    return q.eof() ? QString() : Testo(q.field(0));
}

// Copies the holder's bank details into dati. With no such client it returns false and leaves both
// dati and pagamento as they were. A true result can still come with an empty pagamento, if the
// client has no payment code.
bool TDatiParcellaDaRata::Intestatario(const QString& codice, DatiParcella& dati,
                                       std::optional<int>& pagamento)
{
    db::Database& d = ctx_.IBDatabase5;
    db::Transaction t(d, db::TransactionOptions::readOnly());
    db::Query q(d, t);
    q.setSql(QStringList{QStringLiteral("SELECT CODICEBANCA, DESCRIZIONEBANCA, CODICEBANCAABI,"),
                         QStringLiteral("  CODICESPORTELLOCAB, NCONTOCORRENTE, CODICEPAGAMENTO"),
                         QStringLiteral("FROM CLIENTI"), QStringLiteral("WHERE CODICE=:CODICE")});
    q.setString(QStringLiteral("CODICE"), codice);
    q.open();
    if (q.eof())
        return false;
    dati.CodiceBanca = Intero(q.field(0));
    dati.Banca = Testo(q.field(1));
    dati.CodiceBancaAbi = Testo(q.field(2));
    dati.CodiceBancaCab = Testo(q.field(3));
    dati.ContoCorrente = Testo(q.field(4));
    pagamento = Intero(q.field(5));
    return true;
}

// As in Rata, Trovata is set only when the row exists, and the fields are read by their position
// in the SELECT.
TParcellaContabile TDatiParcellaDaRata::Parcella(qint64 id)
{
    db::Database& d = ctx_.IBDatabase5;
    db::Transaction t(d, db::TransactionOptions::readOnly());
    db::Query q(d, t);
    q.setSql(QStringList{QStringLiteral("SELECT NDOCUMENTO, LINEA, TIPODOCUMENTO, CODICECLIENTE,"),
                         QStringLiteral("  DATADOCUMENTO, TOTALEDOCUMENTO, PAGAMENTO"),
                         QStringLiteral("FROM FATTURE"), QStringLiteral("WHERE ID=:ID")});
    q.setInt(QStringLiteral("ID"), id);
    q.open();
    TParcellaContabile p;
    if (q.eof())
        return p;
    p.Trovata = true;
    p.Numero = Testo(q.field(0));
    p.Linea = Testo(q.field(1));
    p.TipoDocumento = Testo(q.field(2));
    p.Intestatario = Testo(q.field(3));
    p.Data = q.field(4).isNull() ? QDate() : q.field(4).asDate();
    p.Totale = Centesimi(q.field(5));
    p.Pagamento = Intero(q.field(6));
    return p;
}

// Tells whether a note was already begun for this instalment, and which one. The table is looked
// up first, because a statement that names a missing table fails instead of returning no rows.
std::optional<TParcellaInCorso> TDatiParcellaDaRata::ParcellaInCorso(const QString& idRata)
{
    db::Database& d = ctx_.IBDatabase1;
    {
        db::Transaction t(d, db::TransactionOptions::readOnly());
        // Nothing was ever noted in an archive without the table.
        if (!db::isKnownTable(d, t, kInCorso))
            return std::nullopt;
    }
    db::Transaction t(d, db::TransactionOptions::readOnly());
    db::Query q(d, t);
    q.setSql(
        QStringLiteral("SELECT IDPARCELLA, NUMEROPARCELLA FROM PARCELLEINCORSO WHERE IDRATA=:ID"));
    q.setInt(QStringLiteral("ID"), Chiave(idRata));
    q.open();
    if (q.eof())
        return std::nullopt;
    return TParcellaInCorso{q.field(0).asInt64(), Testo(q.field(1))};
}

// MATCHING (IDRATA) keeps one row per instalment: a second call replaces the note's id and number
// instead of adding a row. Unlike the reading and the deletion, it does not check for the table,
// which must already exist.
void TDatiParcellaDaRata::AnnotaParcellaInCorso(const QString& idRata, qint64 idParcella,
                                                const QString& numero)
{
    db::Database& d = ctx_.IBDatabase1;
    db::Transaction t(d, db::TransactionOptions::waitAtMost(20));
    db::Query q(d, t);
    q.setSql(
        QStringList{QStringLiteral("UPDATE OR INSERT INTO PARCELLEINCORSO (IDRATA, IDPARCELLA, "
                                   "NUMEROPARCELLA)"),
                    QStringLiteral("VALUES (:IDRATA, :IDPARCELLA, :NUMERO)"),
                    QStringLiteral("MATCHING (IDRATA)")});
    q.setInt(QStringLiteral("IDRATA"), Chiave(idRata));
    q.setInt(QStringLiteral("IDPARCELLA"), idParcella);
    q.setString(QStringLiteral("NUMERO"), numero);
    q.execute();
    // Committed at once and apart from the instalment's lock, so the record remains even if the
    // work that follows is rolled back.
    t.commit();
}

// Can be called without knowing whether anything was noted: a missing table ends it early and a
// missing row deletes nothing.
void TDatiParcellaDaRata::DimenticaParcellaInCorso(const QString& idRata)
{
    db::Database& d = ctx_.IBDatabase1;
    {
        db::Transaction t(d, db::TransactionOptions::readOnly());
        if (!db::isKnownTable(d, t, kInCorso))
            return;
    }
    db::Transaction t(d, db::TransactionOptions::waitAtMost(20));
    db::Query q(d, t);
    q.setSql(QStringLiteral("DELETE FROM PARCELLEINCORSO WHERE IDRATA=:ID"));
    q.setInt(QStringLiteral("ID"), Chiave(idRata));
    q.execute();
    t.commit();
}

// Writes the references and the extra columns through the transaction that holds the lock, so no
// other operator can change the row in between. Once the UPDATE has run, success and the failures
// handled here all end the lock, and another write needs a new Blocca.
void TDatiParcellaDaRata::ScriviRiferimenti(const QString& idRata, const QString& numero,
                                            qint64 idParcella, const QVariantMap& valori)
{
    // The flag alone is not enough: the lock's transaction belongs to the data module and may have
    // ended there, so it must also exist and be active.
    if (!bloccata_ || !dm_.Transaction_LockRate)
        throw db::Error(QStringLiteral("la rata non è più bloccata"));
    db::Transaction& t = dm_.Transaction_LockRate->Transazione();
    if (!t.active())
        throw db::Error(QStringLiteral("la rata non è più bloccata"));
    QStringList sql{QStringLiteral("UPDATE G_RATE SET"),
                    QStringLiteral("  NUMEROPARCELLA=:NUMERO,"),
                    QStringLiteral("  CODICEINTERNOPARCELLA=:ID_PARCELLA")};
    for (auto i = valori.cbegin(); i != valori.cend(); ++i) {
        // Refused before anything is executed; the lock is still held and the instalment
        // unchanged.
        if (!ColonnaScrivibile(i.key()))
            throw db::Error(QStringLiteral("Colonna non scrivibile: ") + i.key());
        // The key serves as both column and parameter name: PAGATO adds ",PAGATO=:PAGATO", and the
        // loop further down binds the value under the same name.
        sql << QStringLiteral("  ,%1=:%1").arg(i.key());
    }
    sql << QStringLiteral("WHERE") << QStringLiteral("  ID=:ID");
    db::Query q(ctx_.IBDatabase1, t);
    q.setSql(sql);
    // Number and id go together. If the id is not positive or the number is empty, both columns
    // become NULL, which detaches the instalment from its note.
    const bool collegata = idParcella > 0 && !numero.isEmpty();
    q.setValue(QStringLiteral("NUMERO"), collegata ? QVariant(numero) : QVariant());
    q.setValue(QStringLiteral("ID_PARCELLA"), collegata ? QVariant(idParcella) : QVariant());
    for (auto i = valori.cbegin(); i != valori.cend(); ++i)
        q.setValue(i.key(), i.value());
    q.setInt(QStringLiteral("ID"), Chiave(idRata));
    q.execute();
    // No row touched means that the instalment is gone. The rollback ends the lock's transaction,
    // so the flag is cleared before the error goes out.
    if (q.rowsAffected() == 0) {
        t.rollback();
        bloccata_ = false;
        throw db::Error(QStringLiteral("la rata non è più presente in archivio"));
    }
    try {
        t.commit();
    } catch (const db::Error&) {
        // Cleared before the release, so the destructor does not release a second time, even if
        // CheckLockRate itself throws.
        bloccata_ = false;
        dm_.CheckLockRate(QString(), false);
        throw;
    }
    // The commit ended the transaction and the lock with it, which leaves the destructor nothing
    // to do.
    bloccata_ = false;
}

} // namespace services
