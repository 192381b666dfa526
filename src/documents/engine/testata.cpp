// The save of a document's header as one unit with the engine's steps after it.
#include "documents/engine/testata.h"

#include "core/archivio/errore_sql.h"
#include "core/context/tabx_form.h"
#include "core/errori/guardia.h"
#include "core/text/date_utente.h"
#include "documents/engine/documenti.h"
#include "documents/engine/numerazione_interna.h"
#include "platform/db/catalogue.h"
#include "platform/db/db.h"

namespace documents {

namespace {

// The number with the leading zeros of its leading digits taken off ("00012/A" -> "12/A").
QString NumeroNormale(const QString& numero)
{
    const QString t = numero.trimmed();
    qsizetype cifre = 0;
    while (cifre < t.size() && t.at(cifre).isDigit() && t.at(cifre).unicode() < 128)
        ++cifre;
    if (cifre == 0)
        return t;
    qsizetype zeri = 0;
    while (zeri < cifre - 1 && t.at(zeri) == QLatin1Char('0'))
        ++zeri;
    return t.mid(zeri);
}

void Esegui(db::Database& d, db::Transaction& t, const QStringList& sql, const QVariantMap& valori,
            QStringList& ultimaSql, QVariantMap& ultimiValori, qint64* righe = nullptr)
{
    ultimaSql = sql;
    ultimiValori = valori;
    db::Query q(d, t);
    q.setSql(sql);
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        q.setValue(it.key(), it.value());
    q.execute();
    if (righe)
        *righe = q.rowsAffected();
}

} // namespace

bool StessoNumero(const QString& a, const QString& b)
{
    return a == b || NumeroNormale(a) == NumeroNormale(b);
}

QString DocumentoConDataNumero(core::TTabXForm& ctx, const Serie& s, const QDate& data,
                               const QString& numero, const QString& id)
{
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        chiave = -1;
    QString trovato;
    db::Transaction ora(ctx.IBDatabase1, db::TransactionOptions::readOnly());
    db::Query q(ctx.IBDatabase1, ora);
    q.setSql(QStringList{QStringLiteral("SELECT NFATTURA FROM ") + s.testata,
                         QStringLiteral("WHERE (DATAFATTURA=:DATA)"),
                         QStringLiteral("AND(ID<>:ID)")});
    q.setDate(QStringLiteral("DATA"), data);
    q.setInt(QStringLiteral("ID"), chiave);
    for (q.open(); !q.eof() && trovato.isEmpty(); q.next()) {
        const QString altro = q.field(0).asString();
        if (StessoNumero(altro, numero))
            trovato = altro;
    }
    q.close();
    ora.commit();
    return trovato;
}

EsitoTestata MemorizzaTestata(core::TTabXForm& ctx, const Serie& s, const TTestataDaScrivere& t,
                              const std::function<bool(QString& messaggio)>& passi,
                              QString& messaggio)
{
    messaggio.clear();
    qint64 chiave = 0;
    if (!IdDocumento(t.id, chiave))
        return EsitoTestata::Cancellato;
    db::Database& d = ctx.IBDatabase1;
    db::Transaction& tr = ctx.IBTransaction1;
    QStringList sql;
    QVariantMap valori;
    EsitoTestata esito = EsitoTestata::Fatto;
    try {
        // The save starts from what other operators have committed until now: a document or
        // lines written since the shared transaction began are there to be written and summed.
        if (tr.active())
            tr.commit();
        tr.start();
        // The document's lock has gone: another operator may have changed the header since
        // the edit read it. The snapshot begun now holds his change, and any later one makes
        // the write below fail, so a header found as read here is the header written.
        if (t.comeLetta && !t.comeLetta(tr))
            return EsitoTestata::Modificato;
        PuntoDiRitorno punto(d, tr);
        // The header: every value bound, every column name one the archive knows.
        QStringList testo{QStringLiteral("UPDATE ") + s.testata + QStringLiteral(" SET")};
        QStringList assegnazioni;
        QVariantMap legati;
        int n = 0;
        for (auto it = t.colonne.cbegin(); it != t.colonne.cend(); ++it) {
            if (!db::isKnownColumn(d, tr, s.testata, it.key()))
                throw db::Error(QStringLiteral("Nome sconosciuto nell'archivio: %1 %2")
                                    .arg(s.testata, it.key()));
            const QString p = QStringLiteral("V%1").arg(++n);
            assegnazioni << it.key().toUpper() + QStringLiteral("=:") + p;
            legati.insert(p, it.value());
        }
        testo << assegnazioni.join(QStringLiteral(",")) << QStringLiteral("WHERE ID=:ID");
        legati.insert(QStringLiteral("ID"), chiave);
        qint64 righe = 0;
        Esegui(d, tr, testo, legati, sql, valori, &righe);
        // A keyed write that changes no row is no save.
        if (righe != 1)
            return EsitoTestata::Cancellato; // the savepoint takes back nothing written

        // The engine's steps, each joining this unit.
        if (passi && !passi(messaggio))
            return EsitoTestata::PassoFallito;

        // The internal documents of the old date and number: their number is the new number
        // followed by what followed the old one ("00012INT01" -> "00015INT01"), compared as
        // text so that no character of a number acts as a wildcard.
        if (t.rinumeraInterne) {
            const QString prefisso = t.vecchioNumero + QStringLiteral("INT");
            QList<QPair<qint64, QString>> interne;
            db::Query letti(d, tr);
            letti.setSql(QStringList{QStringLiteral("SELECT ID,NFATTURA FROM ") + s.testata,
                                     QStringLiteral("WHERE (DATAFATTURA=:VECCHIADATA)"),
                                     QStringLiteral("AND(TIPOFATT='INT UNO')"),
                                     QStringLiteral("AND(NFATTURA STARTING WITH :PREFISSO)")});
            letti.setDate(QStringLiteral("VECCHIADATA"), t.vecchiaData);
            letti.setString(QStringLiteral("PREFISSO"), prefisso);
            for (letti.open(); !letti.eof(); letti.next()) {
                const QString numero = letti.field(1).asString();
                // The old number, "INT" and two characters: another document's internal
                // documents ("1INT01" beside "12INT01") never match.
                if (numero.size() == prefisso.size() + 2)
                    interne.append({letti.field(0).asInt64(), numero});
            }
            letti.close();
            for (const auto& [chiaveInterna, numero] : std::as_const(interne))
                Esegui(d, tr,
                       QStringList{QStringLiteral("UPDATE ") + s.testata + QStringLiteral(" SET"),
                                   QStringLiteral("DATAFATTURA=:DATA,"),
                                   QStringLiteral("NFATTURA=:NUMERO,"),
                                   QStringLiteral("FLAG3=:FLAG3"), QStringLiteral("WHERE ID=:ID")},
                       {{QStringLiteral("DATA"), t.data},
                        {QStringLiteral("NUMERO"), t.numero + numero.mid(t.vecchioNumero.size())},
                        {QStringLiteral("FLAG3"), t.segnalazione},
                        {QStringLiteral("ID"), chiaveInterna}},
                       sql, valori);
        }

        // The date and number and the commit are one step under the series' numbering: the
        // operator before has committed his when this one reads.
        {
            BloccoNumerazione blocco(ctx, s);
            const QString altro = DocumentoConDataNumero(ctx, s, t.data, t.numero, t.id);
            if (!altro.isEmpty()) {
                messaggio = QStringLiteral("Attenzione: esiste già un documento n° ") + t.numero +
                            QStringLiteral(" in data ") + core::TestoData(t.data);
                return EsitoTestata::Duplicato;
            }
            punto.conferma();
            tr.commitRetaining();
        }
    } catch (const db::Error& e) {
        messaggio = core::TestoErroreArchivio(e);
        // Another operator's pending or newer write of the document: nothing is wrong with
        // this one's statements.
        if (e.isLockConflict())
            return EsitoTestata::Occupato;
        if (!sql.isEmpty())
            core::SalvaErroreSql(ctx.GetNumUser(), sql, valori);
        esito = EsitoTestata::Errore;
    }
    return esito;
}

} // namespace documents
