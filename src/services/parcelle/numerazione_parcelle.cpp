/*
 * Works out the next fee-note number of a line and holds that line and year while it is used. The
 * parsing functions split a number into its leading digits and the text after them, and the
 * highest value found decides what follows. The lock is an open transaction that has updated the
 * row of the line and year, and its destructor rolls it back. Build the lock before reading the
 * numbers already given: numbers read earlier may miss one that the previous holder has just
 * committed.
 */
#include "services/parcelle/numerazione_parcelle.h"

#include <QElapsedTimer>

namespace services {

namespace {

// The SQL texts below spell this name out again, so a rename has to change them too.
const QString kTabella = QStringLiteral("NUMERAZIONEPARCELLE");

bool Cifra(QChar c)
{
    // ASCII digits only; QChar::isDigit would also accept the digits of other scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The digits at the start of the number (after its blanks) and where they end.
struct Inizio
{
    qsizetype primo = 0;
    qsizetype fine = 0;
};

// The digits are the half-open range from primo to fine: "  0041-B" gives 2 and 6. Without leading
// digits the two are equal, also for an empty text.
Inizio CifreIniziali(const QString& numero)
{
    Inizio i;
    while (i.primo < numero.size() && numero.at(i.primo) == QLatin1Char(' '))
        ++i.primo;
    i.fine = i.primo;
    while (i.fine < numero.size() && Cifra(numero.at(i.fine)))
        ++i.fine;
    return i;
}

// Gives the archive what the lock needs: the table (when `tabella` and it is missing) and the
// row of the line and year. Another operator doing the same at once is no failure.
void Aggiungi(db::Database& d, const QString& linea, int anno, bool tabella)
{
    if (tabella) {
        db::Transaction t(d, db::TransactionOptions::readOnly());
        t.start();
        const bool nota = db::isKnownTable(d, t, kTabella);
        t.commit();
        if (!nota) {
            try {
                db::Transaction ddl(d, db::TransactionOptions::main());
                ddl.start();
                db::Query q(d, ddl);
                q.setSql(QStringList{
                    QStringLiteral("CREATE TABLE NUMERAZIONEPARCELLE ("),
                    QStringLiteral("  LINEA VARCHAR(10) NOT NULL,"),
                    QStringLiteral("  ANNO INTEGER NOT NULL,"),
                    QStringLiteral(
                        "  CONSTRAINT PK_NUMERAZIONEPARCELLE PRIMARY KEY (LINEA, ANNO))")});
                q.execute();
                ddl.commit();
            } catch (const db::Error&) {
                // Creation also fails when another operator made the table in the meantime, so a
                // new transaction looks again and the error counts only if the table is still
                // missing.
                db::Transaction t2(d, db::TransactionOptions::readOnly());
                t2.start();
                if (!db::isKnownTable(d, t2, kTabella))
                    throw;
            }
        }
    }
    try {
        db::Transaction t(d, db::TransactionOptions::main());
        t.start();
        db::Query q(d, t);
        q.setSql(QStringLiteral(
            "INSERT INTO NUMERAZIONEPARCELLE (LINEA, ANNO) VALUES (:LINEA, :ANNO)"));
        q.setString(QStringLiteral("LINEA"), linea);
        q.setInt(QStringLiteral("ANNO"), anno);
        q.execute();
        t.commit();
    } catch (const db::Error& e) {
        // A duplicate key or a lock conflict means another operator has added this row or is
        // adding it now, which serves the lock just as well.
        if (!e.isDuplicateKey() && !e.isLockConflict())
            throw;
    }
}

} // namespace

int CifreNumerazione(const QVariant& ncifre)
{
    bool ok = false;
    // Null, empty or non-numeric text leaves ok false and gives 4; "3" is raised to 4, "6" stays
    // and "15" becomes 12.
    const int n = ncifre.isNull() ? 0 : ncifre.toString().trimmed().toInt(&ok);
    if (!ok)
        return 4;
    return std::clamp(n, 4, 12);
}

std::optional<qint64> ValoreNumeroParcella(const QString& numero)
{
    const Inizio i = CifreIniziali(numero);
    // Eighteen digits always fit a qint64, so neither the conversion nor the later plus one can
    // overflow.
    if (i.fine == i.primo || i.fine - i.primo > 18)
        return std::nullopt;
    return numero.mid(i.primo, i.fine - i.primo).toLongLong();
}

std::optional<QString> NumeroParcellaSeguente(const TNumerazioneLinea& linea,
                                              const QStringList& numeri, QString* nonNumerico)
{
    qint64 massimo = 0;
    QString resto;
    for (const QString& numero : numeri) {
        if (numero.trimmed().isEmpty())
            continue;
        const std::optional<qint64> v = ValoreNumeroParcella(numero);
        if (!v) {
            if (nonNumerico)
                *nonNumerico = numero;
            return std::nullopt;
        }
        // The text after the digits travels with the highest value: "0009/P" and "12" with 4
        // digits and no extension give "0013". Among equal values the first one's text is kept.
        if (*v > massimo) {
            massimo = *v;
            resto = numero.mid(CifreIniziali(numero).fine);
        }
    }
    // Padding never cuts: with 4 digits, 9999 is followed by "10000".
    const QString cifre =
        QString::number(massimo + 1).rightJustified(linea.Cifre, QLatin1Char('0'));
    return cifre + (linea.Estensione.isEmpty() ? resto : linea.Estensione);
}

TBloccoNumerazioneParcelle::TBloccoNumerazioneParcelle(db::Database& principale,
                                                       const QString& linea, int anno, int secondi)
    : tr_(principale, db::TransactionOptions::waitAtMost(secondi))
{
    QElapsedTimer attesa;
    attesa.start();
    // These flags allow one attempt at the table and one at the row, so a failure that persists
    // ends in an exception and not in an endless loop.
    bool tabellaProvata = false;
    bool rigaAggiunta = false;
    for (;;) {
        try {
            if (tr_.active())
                tr_.rollback();
            tr_.start();
            db::Query q(principale, tr_);
            // The update changes no value; it is there to lock the row for as long as tr_ stays
            // open, and its row count tells whether the row exists.
            q.setSql(QStringList{QStringLiteral("UPDATE NUMERAZIONEPARCELLE SET ANNO=ANNO"),
                                 QStringLiteral("WHERE LINEA=:LINEA AND ANNO=:ANNO")});
            q.setString(QStringLiteral("LINEA"), linea);
            q.setInt(QStringLiteral("ANNO"), anno);
            q.execute();
            if (q.rowsAffected() > 0)
                return;
        } catch (const db::Error& e) {
            // The holder before committed its change of the row instead of letting it go: the
            // row is free now, and taken again in a new transaction.
            if (e.isLockConflict() && attesa.elapsed() < secondi * 1000)
                continue;
            if (e.isLockConflict() || tabellaProvata)
                throw;
            // An archive made before fee notes were numbered here has no table yet.
            tabellaProvata = true;
            Aggiungi(principale, linea, anno, true);
            rigaAggiunta = true;
            continue;
        }
        if (rigaAggiunta)
            throw db::Error(
                QStringLiteral("Numerazione delle parcelle della linea %1 non disponibile")
                    .arg(linea));
        rigaAggiunta = true;
        Aggiungi(principale, linea, anno, false);
    }
}

TBloccoNumerazioneParcelle::~TBloccoNumerazioneParcelle()
{
    // An exception leaving a destructor would end the program, so a failed rollback is dropped
    // here.
    try {
        if (tr_.active())
            tr_.rollback();
    } catch (const db::Error&) {
    }
}

} // namespace services
