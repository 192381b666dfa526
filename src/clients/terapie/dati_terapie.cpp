#include "clients/terapie/dati_terapie.h"

#include "core/context/transazione_condivisa.h"
#include "core/datamodules/istruzione.h"
#include "core/text/stringhe.h"
#include "platform/db/db.h"

#include <QHash>

namespace clients {

namespace {

// A reading transaction of its own: what the other operators have committed until now.
class Lettura
{
public:
    explicit Lettura(db::Database& d) : tr(d, db::TransactionOptions::readOnly()) { tr.start(); }
    ~Lettura()
    {
        try {
            if (tr.active())
                tr.commit();
        } catch (const db::Error&) {
        }
    }
    db::Transaction tr;
};

QVariant Id(const QString& id)
{
    bool ok = false;
    const qint64 n = id.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

// The texts the user typed are stored with the acute accent for the apostrophe; an empty text
// is NULL.
QVariant Testo(const QVariant& v)
{
    const QString s = v.toString();
    return s.isEmpty() ? QVariant() : QVariant(core::ConAccentoAcuto(s));
}

} // namespace

TTestataTerapia TDatiTerapie::LeggiTestata(const QString& id)
{
    TTestataTerapia t;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT A.DATA,A.NUMERO,A.CLIENTE,B.RAGSOC"),
                         QStringLiteral("FROM TERAPIE A LEFT JOIN CLIENTI B ON"),
                         QStringLiteral("(A.CLIENTE=B.CODICE)"),
                         QStringLiteral("WHERE (A.ID=:ID)")});
    q.setValue(QStringLiteral("ID"), Id(id));
    q.open();
    if (!q.eof()) {
        t.data = q.field(0).asDate();
        t.numero = q.field(1).asString();
        t.cliente = q.field(2).asString();
        t.ragSoc = q.field(3).asString();
    }
    return t;
}

QList<QVariantMap> TDatiTerapie::LeggiRighe(const QString& id)
{
    QList<QVariantMap> righe;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT ") + kColonneRighe.join(QLatin1Char(',')),
                         QStringLiteral("FROM RIGHTER"), QStringLiteral("WHERE IDTERAPIA=:ID"),
                         QStringLiteral("ORDER BY NUMERORIGA")});
    q.setValue(QStringLiteral("ID"), Id(id));
    for (q.open(); !q.eof(); q.next()) {
        QVariantMap r;
        for (const QString& c : kColonneRighe)
            r.insert(c, q.field(c).asVariant());
        righe << r;
    }
    return righe;
}

void TDatiTerapie::ScriviRighe(db::Transaction& transazione, const QString& id,
                               const QList<TRigaTerapia>& righe)
{
    db::Database& d = ctx_.IBDatabase1;
    core::Istruzione corrente;
    try {
        core::UnitaDiLavoro(d, transazione, [&] {
            // The slots as the archive holds them now: another operator may have booked or
            // freed one since the list was read.
            QHash<int, QVariantMap> diario;
            {
                db::Query q(d, transazione);
                q.setSql(QStringList{
                    QStringLiteral("SELECT NUMERORIGA,") + kColonneDiario.join(QLatin1Char(',')),
                    QStringLiteral("FROM RIGHTER"), QStringLiteral("WHERE IDTERAPIA=:ID")});
                q.setValue(QStringLiteral("ID"), Id(id));
                for (q.open(); !q.eof(); q.next()) {
                    QVariantMap slot;
                    for (const QString& c : kColonneDiario)
                        slot.insert(c, q.field(c).asVariant());
                    diario.insert(q.field(0).asInt(), slot);
                }
            }
            corrente = {{QStringLiteral("DELETE FROM RIGHTER WHERE IDTERAPIA=:ID")},
                        {{QStringLiteral("ID"), Id(id)}}};
            corrente.esegui(d, transazione);
            QStringList segnaposti;
            for (const QString& c : kColonneRighe)
                segnaposti << QLatin1Char(':') + c;
            const QStringList sql{QStringLiteral("INSERT INTO RIGHTER(IDTERAPIA,") +
                                      kColonneRighe.join(QLatin1Char(',')),
                                  QStringLiteral(") VALUES(:ID,") +
                                      segnaposti.join(QLatin1Char(',')) + QLatin1Char(')')};
            for (const TRigaTerapia& r : righe) {
                QVariantMap v{{QStringLiteral("ID"), Id(id)}};
                for (const QString& c : kColonneRighe)
                    v.insert(c, r.valori.value(c));
                for (const char* c : {"PROFESSIONISTA", "PROFPERS", "PRESTAZIONE", "DESCRPERS",
                                      "NOTE", "PC", "ORA"})
                    v.insert(QLatin1String(c), Testo(v.value(QLatin1String(c))));
                v.insert(QStringLiteral("PRESTFIS"),
                         v.value(QStringLiteral("PRESTFIS")).toInt() == 1 ? 1 : 0);
                if (!r.diarioCambiato && r.origine > 0) {
                    const QVariantMap slot = diario.value(r.origine);
                    for (const QString& c : kColonneDiario)
                        v.insert(c, slot.value(c));
                }
                corrente = {sql, v};
                corrente.esegui(d, transazione);
            }
        });
    } catch (const db::Error&) {
        if (!corrente.sql.isEmpty())
            corrente.salvaErrore(ctx_);
        throw;
    }
}

double TDatiTerapie::TotalePiano(const QString& id)
{
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{
        QStringLiteral("SELECT SUM(COALESCE(A.IMPORTOPERS,COALESCE(C.PREZZOUNITARIO,0))) AS TOT"),
        QStringLiteral("FROM RIGHTER A LEFT JOIN PROFAPP B ON (A.PROFESSIONISTA=B.CODICE)"),
        QStringLiteral("LEFT JOIN PRESTAZ C ON (B.CODICECOLLEGAMENTO=C.CODICEPROFESSIONISTA)"),
        QStringLiteral("AND(A.PRESTAZIONE=C.CODICEPRESTAZIONE)"),
        QStringLiteral("WHERE A.IDTERAPIA=:ID")});
    q.setValue(QStringLiteral("ID"), Id(id));
    q.open();
    return q.eof() || q.field(0).isNull() ? 0.0 : q.field(0).asDouble();
}

double TDatiTerapie::TotaleFatturato(const QString& id)
{
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT SUM(COALESCE(TOTALEFATTURA,0)) AS TOT"),
                         QStringLiteral("FROM FATTURE WHERE PIANOTERAPIE=:ID")});
    q.setValue(QStringLiteral("ID"), Id(id));
    q.open();
    return q.eof() || q.field(0).isNull() ? 0.0 : q.field(0).asDouble();
}

int TDatiTerapie::FattureCollegate(const QString& id)
{
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringLiteral("SELECT COUNT(*) AS TOT FROM FATTURE WHERE PIANOTERAPIE=:ID"));
    q.setValue(QStringLiteral("ID"), Id(id));
    q.open();
    return q.field(0).asInt();
}

int TDatiTerapie::NumeroRighe(const QString& id)
{
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM RIGHTER WHERE IDTERAPIA=:ID"));
    q.setValue(QStringLiteral("ID"), Id(id));
    q.open();
    return q.field(0).asInt();
}

QVariantMap TDatiTerapie::DatiCliente(const QString& codice)
{
    QVariantMap r;
    if (codice.trimmed().isEmpty())
        return r;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT RAGSOC,INDIRIZZO,CAP,CITTA,PROVINCIA,PI,CF,"
                                        "NUMEROASL,NUMEROLIBRETTOSANITARIO,ESENZIONE"),
                         QStringLiteral("FROM CLIENTI WHERE CODICE=:CODICE")});
    q.setString(QStringLiteral("CODICE"), core::ConAccentoAcuto(codice));
    q.open();
    if (!q.eof())
        for (int i = 0; i < q.fieldCount(); ++i)
            r.insert(q.fieldName(i), q.field(i).asString());
    return r;
}

bool TDatiTerapie::AgganciaProfApp(const QString& codice, QString& descrizione, QString& collegato)
{
    descrizione.clear();
    collegato.clear();
    if (codice.isEmpty())
        return false;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    q.setSql(QStringList{QStringLiteral("SELECT DESCRIZIONE,CODICECOLLEGAMENTO FROM PROFAPP"),
                         QStringLiteral("WHERE CODICE=:CODICE")});
    q.setString(QStringLiteral("CODICE"), core::ConAccentoAcuto(codice));
    q.open();
    if (q.eof())
        return false;
    descrizione = q.field(0).asString();
    collegato = q.field(1).asString();
    return true;
}

bool TDatiTerapie::AgganciaPrestaz(const QString& codice, const QString& collegato,
                                   QString& descrizione1, QString& descrizione2)
{
    descrizione1.clear();
    descrizione2.clear();
    if (codice.isEmpty())
        return false;
    Lettura l(ctx_.IBDatabase1);
    db::Query q(ctx_.IBDatabase1, l.tr);
    if (!collegato.isEmpty()) {
        q.setSql(QStringList{QStringLiteral("SELECT DESCRIZIONE1,DESCRIZIONE2 FROM PRESTAZ"),
                             QStringLiteral("WHERE (CODICEPRESTAZIONE=:CODICE)"),
                             QStringLiteral("AND(CODICEPROFESSIONISTA=:COLLEGATO)")});
        q.setString(QStringLiteral("COLLEGATO"), core::ConAccentoAcuto(collegato));
    } else {
        q.setSql(QStringList{QStringLiteral("SELECT DESCRIZIONEPRESTAZIONE FROM PRESTSTD"),
                             QStringLiteral("WHERE (CODICEPRESTAZIONE=:CODICE)")});
    }
    q.setString(QStringLiteral("CODICE"), core::ConAccentoAcuto(codice));
    q.open();
    if (q.eof())
        return false;
    descrizione1 = q.field(0).asString();
    if (!collegato.isEmpty())
        descrizione2 = q.field(1).asString();
    return true;
}

} // namespace clients
