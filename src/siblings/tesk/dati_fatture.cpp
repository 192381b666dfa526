/*
 * Reads, locks, saves and deletes fee notes and computes their amounts in whole cents. An edit
 * lives in blocco_: Blocca starts it and records in impronta_ what it holds, Leggi reads through
 * it, and Memorizza or Elimina writes in it and commits. A failed write rolls it back, and
 * Riprendi must then succeed before another write, because Bloccata refuses one without an active
 * transaction. Row amounts come from TRigaFattura::Importo, TFattura adds them up, and a save
 * checks them against ImportoMassimo before its first statement.
 */
#include "siblings/tesk/dati_fatture.h"

#include "core/datasets/data_set.h"
#include "core/errori/errore_utente.h"
#include "core/locks/stessa_riga.h"
#include "core/text/importi.h"

#include <cmath>
#include <utility>

namespace tesk {

namespace {

qint64 Centesimi(const db::Field& f)
{
    return core::Centesimi(static_cast<long double>(f.asDouble()));
}

// NULL stays apart from zero: a row without a price is a text row, while a price of 0 makes an
// amount row of 0.
std::optional<qint64> CentesimiOpz(const db::Field& f)
{
    if (f.isNull())
        return std::nullopt;
    return Centesimi(f);
}

// Cents as the exact decimal text a NUMERIC column takes.
QVariant Decimale(std::optional<qint64> centesimi)
{
    if (!centesimi)
        return {};
    return core::TestoNumeroScambio(static_cast<double>(*centesimi) / 100.0);
}

QString Testo(const db::Field& f)
{
    return f.isNull() ? QString() : f.asString();
}

// Takes the wide type so that a sum can be tested before it is narrowed to qint64. The bound
// itself is allowed, with either sign.
bool EntroMisura(__int128 centesimi)
{
    return centesimi <= ImportoMassimo && centesimi >= -ImportoMassimo;
}

// The end of the refusal of an amount beyond ImportoMassimo, worded as a typed one's.
QString TroppoGrande()
{
    return QStringLiteral("troppo grande: sono ammesse al massimo 13 cifre prima della virgola.");
}

} // namespace

// The quantity is in hundredths and the price in cents, so each is divided by 100. A quantity of
// 250 and a price of 1050 give 2.50 times 10.50, that is 26.25 euro or 2625 cents. Without a
// quantity the factor is 1.
std::optional<qint64> TRigaFattura::Importo() const
{
    if (!Prezzo)
        return std::nullopt;
    const long double q = Quantita ? static_cast<long double>(*Quantita) / 100.0L : 1.0L;
    const long double euro = q * static_cast<long double>(*Prezzo) / 100.0L;
    // Thirteen digits before the comma; beyond them no cents are counted.
    if (!(std::fabs(euro) < 1e13L))
        return std::nullopt;
    // The test above comes first because a huge product would not fit in a qint64. A value just
    // under 1e13 could still round up to 1,000,000,000,000,000 cents, one more than
    // ImportoMassimo, hence the second test.
    const qint64 centesimi = core::Centesimi(euro);
    if (!EntroMisura(centesimi))
        return std::nullopt;
    return centesimi;
}

// Importo answers nullopt both for a missing price and for a product too large; requiring a price
// leaves only the second case.
bool TRigaFattura::FuoriMisura() const
{
    return Prezzo && !Importo();
}

// Rows without a price add 0, and a fee note with no rows gives 0, not nullopt. Negative amounts
// count with their sign, so only the final sum is tested, not the partial ones.
std::optional<qint64> TFattura::Imponibile() const
{
    // Each amount fits; their sum is counted wider than any fee note's rows can reach.
    __int128 somma = 0;
    for (const TRigaFattura& r : Righe) {
        if (r.FuoriMisura())
            return std::nullopt;
        somma += r.Importo().value_or(0);
    }
    if (!EntroMisura(somma))
        return std::nullopt;
    return static_cast<qint64>(somma);
}

std::optional<qint64> TFattura::TotaleDocumento() const
{
    // The addition is made in the wide type before the test. A taxable sum of 999,999,999,999,999
    // with a stamp of 200 gives 1,000,000,000,000,199, which is refused, while the narrow addition
    // below runs only on a total that fits.
    const std::optional<qint64> imponibile = Imponibile();
    if (!imponibile || !EntroMisura(static_cast<__int128>(*imponibile) + Bollo))
        return std::nullopt;
    return *imponibile + Bollo;
}

// The order of the tests decides the message: Imponibile also fails for an oversized row, and
// TotaleDocumento for an oversized sum, so each is blamed only after the earlier causes are ruled
// out. Rows are numbered from 1 for the user.
QString TFattura::ImportiFuoriMisura() const
{
    for (int i = 0; i < Righe.size(); ++i) {
        if (Righe[i].FuoriMisura())
            return QStringLiteral("Attenzione: riga %1, importo non valido: quantità per prezzo "
                                  "è ")
                       .arg(i + 1) +
                   TroppoGrande();
    }
    if (!Imponibile())
        return QStringLiteral("Attenzione: l'imponibile è ") + TroppoGrande();
    if (!TotaleDocumento())
        return QStringLiteral("Attenzione: il totale documento è ") + TroppoGrande();
    return {};
}

TDatiFatture::TDatiFatture(db::Database& contabilita)
    : db_(contabilita), blocco_(contabilita, db::TransactionOptions::lock())
{
}

TDatiFatture::~TDatiFatture()
{
    Rilascia();
}

// While blocco_ is active the reading goes through it, so the editor sees what its lock holds.
// Otherwise one snapshot serves both the header and the rows, which keeps them from coming from
// two different saves.
std::optional<TFattura> TDatiFatture::Leggi(qint64 id)
{
    if (blocco_.active())
        return Leggi(blocco_, id);
    db::Transaction t(db_, db::TransactionOptions::readOnlySnapshot());
    return Leggi(t, id);
}

// Fields are read by position, so the SELECT list and the indexes below must change together. The
// LEFT JOIN still returns a fee note whose holder has no row in CLIENTI; RagioneSociale is then
// empty.
std::optional<TFattura> TDatiFatture::Leggi(db::Transaction& t, qint64 id)
{
    db::Query q(db_, t);
    q.setSql(QStringList{
        QStringLiteral("SELECT F.ID, F.LINEA, F.TIPODOCUMENTO, F.NDOCUMENTO, F.DATADOCUMENTO,"),
        QStringLiteral("  F.CODICECLIENTE, C.RAGSOC, F.PAGAMENTO, F.BANCA, F.CODIVA1,"),
        QStringLiteral("  F.ESENZIONE1, F.ARTICOLO15A, F.REGISTRATO"),
        QStringLiteral("FROM FATTURE F"),
        QStringLiteral("  LEFT JOIN CLIENTI C ON C.CODICE=F.CODICECLIENTE"),
        QStringLiteral("WHERE F.ID=:ID")});
    q.setInt(QStringLiteral("ID"), id);
    q.open();
    if (q.eof())
        return std::nullopt;
    TFattura f;
    f.Id = q.field(0).asInt64();
    f.Linea = Testo(q.field(1));
    f.TipoDocumento = Testo(q.field(2));
    f.Numero = Testo(q.field(3));
    f.Data = q.field(4).isNull() ? QDate() : q.field(4).asDate();
    f.Cliente = Testo(q.field(5));
    f.RagioneSociale = Testo(q.field(6));
    // A NULL leaves the optional empty, so a missing code is not taken for code 0.
    if (!q.field(7).isNull())
        f.Pagamento = q.field(7).asInt();
    f.Banca = Testo(q.field(8));
    if (!q.field(9).isNull())
        f.CodiceIva = q.field(9).asInt();
    f.Esenzione = Testo(q.field(10));
    f.Bollo = q.field(11).isNull() ? 0 : Centesimi(q.field(11));
    f.Registrata = !q.field(12).isNull() && q.field(12).asInt() != 0;
    q.close();
    q.setSql(QStringList{QStringLiteral("SELECT DESCRIZIONE, QUANTITA, PREZZOUNITARIO FROM RIGHE"),
                         QStringLiteral("WHERE CODICEFATTURA=:ID"),
                         QStringLiteral("ORDER BY NRIGA")});
    q.setInt(QStringLiteral("ID"), id);
    for (q.open(); !q.eof(); q.next())
        f.Righe.append(
            TRigaFattura{Testo(q.field(0)), CentesimiOpz(q.field(1)), CentesimiOpz(q.field(2))});
    return f;
}

void TDatiFatture::PreparaElenco(core::TDataSetQuery& elenco, const QString& cliente,
                                 const QString& linea, const QString& tipo)
{
    // The ID must stay the first column: the list window looks a fee note up by column 0.
    elenco.SQL = QStringList{
        QStringLiteral("SELECT ID, NDOCUMENTO, DATADOCUMENTO, TOTALEDOCUMENTO FROM FATTURE"),
        QStringLiteral("WHERE CODICECLIENTE=:CLIENTE AND LINEA=:LINEA AND TIPODOCUMENTO=:TIPO"),
        QStringLiteral("ORDER BY DATADOCUMENTO DESC, NDOCUMENTO DESC")};
    elenco.SvuotaParametri();
    elenco.ImpostaParametro(QStringLiteral("CLIENTE"), cliente);
    elenco.ImpostaParametro(QStringLiteral("LINEA"), linea);
    elenco.ImpostaParametro(QStringLiteral("TIPO"), tipo);
}

// Each record becomes a map from column name to value, so a change in a column the editor never
// shows is noticed too. The rows are read in NRIGA order because the comparison needs the same
// sequence both times.
QVariantList TDatiFatture::Impronta(db::Transaction& t, qint64 id)
{
    QVariantList righe;
    db::Query q(db_, t);
    for (const char* sql : {"SELECT * FROM FATTURE WHERE ID=:ID",
                            "SELECT * FROM RIGHE WHERE CODICEFATTURA=:ID ORDER BY NRIGA"}) {
        q.setSql(QLatin1String(sql));
        q.setInt(QStringLiteral("ID"), id);
        for (q.open(); !q.eof(); q.next()) {
            QVariantMap riga;
            for (int i = 0; i < q.fieldCount(); ++i)
                riga.insert(q.fieldName(i), q.field(i).asVariant());
            righe.append(riga);
        }
        q.close();
        // Without a header the rows are not read, so an empty result means that the fee note is
        // gone.
        if (righe.isEmpty())
            break;
    }
    return righe;
}

bool TDatiFatture::Blocca(qint64 id)
{
    Rilascia();
    impronta_.clear();
    try {
        blocco_.start();
        db::Query q(db_, blocco_);
        // Setting ID to itself changes no value but makes the transaction hold the header's record
        // against other writers. No affected row means that the fee note no longer exists.
        q.setSql(QStringLiteral("UPDATE FATTURE SET ID=ID WHERE ID=:ID"));
        q.setInt(QStringLiteral("ID"), id);
        q.execute();
        if (q.rowsAffected() > 0) {
            // The snapshot began just before the lock was taken, and a change committed since
            // would have refused it: what it reads is the fee note the lock holds.
            impronta_ = Impronta(blocco_, id);
            return true;
        }
    } catch (const db::Error& e) {
        // A record held by someone else is an ordinary answer, false; every other archive error
        // goes on to the caller.
        if (!e.isLockConflict())
            throw;
    }
    Rilascia();
    return false;
}

bool TDatiFatture::Riprendi(qint64 id)
{
    // A lock never let go holds the fee note the edit read: taking it again would let it go.
    if (blocco_.active())
        return true;
    // Blocca clears impronta_ and fills it again, so the earlier content is moved out first to
    // have something to compare with. If it is empty there is no proof of what the edit read, and
    // the answer is false without trying the lock.
    const QVariantList letta = std::exchange(impronta_, {});
    try {
        if (!letta.isEmpty() && Blocca(id) && core::StesseRighe(impronta_, letta))
            return true;
    } catch (const db::Error&) {
        // Not proven unchanged: the edit does not go on.
    }
    Rilascia();
    // With nothing recorded, later calls also answer false until Blocca succeeds again.
    impronta_.clear();
    return false;
}

void TDatiFatture::Bloccata() const
{
    if (!blocco_.active())
        throw db::Error(QStringLiteral("La parcella non è più riservata a questa modifica"));
}

// The line, type, number and holder are not part of the UPDATE, so changes to them in `f` are not
// stored. The row amounts and totals are computed here from quantities, prices and stamp, and the
// row numbers from their order.
void TDatiFatture::Memorizza(const TFattura& f)
{
    // Refused before anything is written or let go: the edit goes on under the same lock.
    if (const QString fuori = f.ImportiFuoriMisura(); !fuori.isEmpty())
        throw core::ErroreUtente(fuori);
    Bloccata();
    try {
        db::Query q(db_, blocco_);
        q.setSql(QStringList{
            QStringLiteral("UPDATE FATTURE SET"),
            QStringLiteral("  DATADOCUMENTO=:DATA, PAGAMENTO=:PAGAMENTO,"),
            QStringLiteral("  TOTALEMERCE=:IMPONIBILE, NETTOMERCE=:IMPONIBILE,"),
            QStringLiteral("  IMPONIBILE1=:IMPONIBILE, TOTALEIMPONIBILE=:IMPONIBILE,"),
            QStringLiteral("  ARTICOLO15A=:BOLLO, BOLLO=:TESTOBOLLO, TOTALEDOCUMENTO=:TOTALE"),
            QStringLiteral("WHERE ID=:ID")});
        q.setDate(QStringLiteral("DATA"), f.Data);
        q.setValue(QStringLiteral("PAGAMENTO"), f.Pagamento ? QVariant(*f.Pagamento) : QVariant());
        q.setValue(QStringLiteral("IMPONIBILE"), Decimale(f.Imponibile()));
        q.setValue(QStringLiteral("BOLLO"), f.Bollo != 0 ? Decimale(f.Bollo) : QVariant());
        q.setValue(QStringLiteral("TESTOBOLLO"),
                   f.Bollo != 0 ? QVariant(QStringLiteral("Bollo")) : QVariant());
        q.setValue(QStringLiteral("TOTALE"), Decimale(f.TotaleDocumento()));
        q.setInt(QStringLiteral("ID"), f.Id);
        q.execute();
        // Thrown inside the try, so the handler below also ends the lock.
        if (q.rowsAffected() == 0)
            throw db::Error(QStringLiteral("La parcella non è più presente in archivio"));
        // All stored rows are replaced by those of `f`, numbered again from 1, so no one has to
        // track which rows were changed, moved or removed.
        q.setSql(QStringLiteral("DELETE FROM RIGHE WHERE CODICEFATTURA=:ID"));
        q.setInt(QStringLiteral("ID"), f.Id);
        q.execute();
        q.setSql(QStringList{
            QStringLiteral("INSERT INTO RIGHE (CODICEFATTURA, NRIGA, DESCRIZIONE, QUANTITA,"),
            QStringLiteral("  PREZZOUNITARIO, IMPORTO, CODIVA)"),
            QStringLiteral("VALUES (:ID, :NRIGA, :DESCRIZIONE, :QUANTITA, :PREZZO, :IMPORTO,"),
            QStringLiteral("  :CODIVA)")});
        int n = 0;
        for (const TRigaFattura& r : f.Righe) {
            const std::optional<qint64> importo = r.Importo();
            q.setInt(QStringLiteral("ID"), f.Id);
            q.setInt(QStringLiteral("NRIGA"), ++n);
            q.setValue(QStringLiteral("DESCRIZIONE"),
                       r.Descrizione.isEmpty() ? QVariant() : QVariant(r.Descrizione));
            // A price without a quantity was counted once, so 100 hundredths, that is 1.00, is
            // stored and the row's quantity times price still gives its amount. A row without a
            // price keeps the quantity it has.
            q.setValue(QStringLiteral("QUANTITA"),
                       importo && !r.Quantita ? Decimale(100) : Decimale(r.Quantita));
            q.setValue(QStringLiteral("PREZZO"), Decimale(r.Prezzo));
            q.setValue(QStringLiteral("IMPORTO"), Decimale(importo));
            // Text rows carry no amount and therefore no code.
            q.setValue(QStringLiteral("CODIVA"),
                       importo && f.CodiceIva ? QVariant(*f.CodiceIva) : QVariant());
            q.execute();
        }
        blocco_.commit();
    } catch (...) {
        Rilascia();
        throw;
    }
}

bool TDatiFatture::Elimina(qint64 id)
{
    Bloccata();
    try {
        db::Query q(db_, blocco_);
        q.setSql(QStringLiteral("DELETE FROM RIGHE WHERE CODICEFATTURA=:ID"));
        q.setInt(QStringLiteral("ID"), id);
        q.execute();
        q.setSql(QStringLiteral("DELETE FROM FATTURE WHERE ID=:ID"));
        q.setInt(QStringLiteral("ID"), id);
        q.execute();
        // The count is that of the header's deletion, the last statement run. When the header was
        // not there, the rollback also takes back the deletion of its rows.
        if (q.rowsAffected() == 0) {
            Rilascia();
            return false;
        }
        blocco_.commit();
        return true;
    } catch (...) {
        Rilascia();
        throw;
    }
}

// Does nothing when no transaction is active, so it can be called repeatedly. It runs in the
// destructor and inside catch blocks, where an error from the rollback would end the program or
// replace the failure being reported; db::Error is therefore swallowed.
void TDatiFatture::Rilascia()
{
    try {
        if (blocco_.active())
            blocco_.rollback();
    } catch (const db::Error&) {
    }
}

} // namespace tesk
