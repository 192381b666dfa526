/*
 * Links a graphic chart to the lines of a document. LeggiServiziGrafica reads the lines as map
 * services, and ElenchiGrafica sorts those in memory into codes without a position and pairs of
 * tooth and code. AggiungiRigaGrafica goes the other way, inserting a line and recalculating the
 * document's totals inside one unit of work. The two Prepara functions only set a dataset's
 * statement and parameters and leave opening it to the caller.
 */
#include "documents/windows/dati_grafica.h"

#include "core/context/tabx_form.h"
#include "core/datasets/data_set.h"
#include "core/errori/guardia.h"
#include "core/text/stringhe.h"
#include "core/ui/dis_denti_form.h"
#include "documents/engine/documenti.h"
#include "documents/windows/dati_documenti.h"
#include "platform/db/catalogue.h"
#include "platform/db/db.h"

namespace documents {

namespace {

// Decoded positions that stand for a quadrant and not a single tooth; ElenchiGrafica puts them in
// neither list.
const QStringList kQuadranti{QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III"),
                             QStringLiteral("IV")};

} // namespace

// An id that IdDocumento refuses gives an empty list, just like a document without lines.
QVector<core::TServizioMappa> LeggiServiziGrafica(core::TTabXForm& ctx, const Serie& s,
                                                  const QString& id)
{
    QVector<core::TServizioMappa> servizi;
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        return servizi;
    db::Transaction t(ctx.IBDatabase1, db::TransactionOptions::readOnly());
    db::Query q(ctx.IBDatabase1, t);
    // R.* already brings a CODICEPRESTAZIONE, so the columns of PRESTSTD get aliases to stay
    // distinct in the map below. The outer join keeps lines whose code has no row there.
    q.setSql({QStringLiteral("SELECT R.*,S.CODICEPRESTAZIONE AS CODICE_STD,S.SIMBOLO AS "
                             "SIMBOLO_STD"),
              QStringLiteral("FROM ") + s.righe + QStringLiteral(" R"),
              QStringLiteral("LEFT JOIN PRESTSTD S ON (R.CODICEPRESTAZIONE=S.CODICEPRESTAZIONE)"),
              QStringLiteral("WHERE R.IDFATTURA=:ID"), QStringLiteral("ORDER BY R.NRIGA")});
    q.setValue(QStringLiteral("ID"), chiave);
    for (q.open(); !q.eof(); q.next()) {
        QVariantMap r;
        // Reading by name lets the same code serve a line table without DENTE: the missing key
        // simply yields an empty string. The names are uppercased so that the lookups match.
        for (int i = 0; i < q.fieldCount(); ++i)
            r.insert(q.fieldName(i).toUpper(), q.field(i).asVariant());
        core::TServizioMappa m;
        m.Dente = r.value(QStringLiteral("DENTE")).toString().trimmed();
        m.Codice = r.value(QStringLiteral("CODICEPRESTAZIONE")).toString().trimmed();
        m.Nome = r.value(QStringLiteral("DESCRIZIONE")).toString();
        m.Quantita = r.value(QStringLiteral("QUANTITA")).toDouble();
        m.Eseguito = true;
        // Simbolo is set only when the code exists in PRESTSTD, even if the symbol there is blank.
        // ElenchiGrafica relies on this difference between unset and empty.
        if (!r.value(QStringLiteral("CODICE_STD")).isNull())
            m.Simbolo = r.value(QStringLiteral("SIMBOLO_STD")).toString().trimmed();
        servizi << m;
    }
    q.close();
    t.commit();
    return servizi;
}

// A position decoded as 11 with code A1 becomes "11|A1" in RiepDenti; without a decoded position,
// A1 alone goes to Generiche. Repeated services stay repeated, in line order.
TElenchiGrafica ElenchiGrafica(const QVector<core::TServizioMappa>& servizi)
{
    TElenchiGrafica e;
    for (const core::TServizioMappa& m : servizi) {
        if (!m.Simbolo || m.Codice.isEmpty())
            continue;
        const QString dente = core::TDisDentiForm::DecodificaDenteStandard(m.Dente);
        if (dente.isEmpty())
            e.Generiche << m.Codice;
        else if (!kQuadranti.contains(dente))
            e.RiepDenti << dente + QLatin1Char('|') + m.Codice;
    }
    return e;
}

// AggiungiRigaGrafica takes DENTE as the sign for LIVELLOTARIFFA and CODICEGRUPPO too, so the
// three columns must exist together.
bool RigheConDente(core::TTabXForm& ctx, const Serie& s)
{
    db::Transaction t(ctx.IBDatabase1, db::TransactionOptions::readOnly());
    const bool c = db::isKnownColumn(ctx.IBDatabase1, t, s.righe, QStringLiteral("DENTE"));
    t.commit();
    return c;
}

// Aggiunta means that both the insert and the totals succeeded, Totali that the recalculation
// refused. A database error gives Errore with its text in messaggio; a refused id gives Errore
// with messaggio empty.
TEsitoRigaGrafica AggiungiRigaGrafica(core::TTabXForm& ctx, const Serie& s, const QString& id,
                                      const TNuovaRigaGrafica& riga, QString& messaggio)
{
    messaggio.clear();
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        return TEsitoRigaGrafica::Errore;
    const bool conDente = RigheConDente(ctx, s);
    // Declared outside the try so that the catch can still see which statement was running.
    core::Istruzione corrente;
    try {
        // Starts true so that a unit of work that fails before the totals are calculated is
        // reported as Errore and not as Totali.
        bool totali = true;
        const bool scritto = core::UnitaDiLavoro(ctx, [&] {
            db::Database& d = ctx.IBDatabase1;
            db::Transaction& t = core::TransazionePrincipale(ctx);
            // After the highest number, not after the count: a body with a gap keeps its lines.
            QStringList colonne{QStringLiteral("IDFATTURA"),        QStringLiteral("NRIGA"),
                                QStringLiteral("QUANTITA"),         QStringLiteral("DESCRIZIONE"),
                                QStringLiteral("PREZZOUNITARIO"),   QStringLiteral("IMPORTO"),
                                QStringLiteral("CODICEPRESTAZIONE")};
            // NRIGA is absent because the statement computes it. With a quantity of 1 the line
            // amount equals the unit price, so riga.Prezzo fills both.
            QVariantMap valori{
                {QStringLiteral("IDFATTURA"), chiave},
                {QStringLiteral("QUANTITA"), 1.0},
                {QStringLiteral("DESCRIZIONE"), core::TestoDaMemorizzare(riga.Descrizione)},
                {QStringLiteral("PREZZOUNITARIO"), riga.Prezzo},
                {QStringLiteral("IMPORTO"), riga.Prezzo},
                {QStringLiteral("CODICEPRESTAZIONE"), riga.Codice}};
            if (conDente) {
                colonne << QStringLiteral("DENTE") << QStringLiteral("LIVELLOTARIFFA")
                        << QStringLiteral("CODICEGRUPPO");
                valori.insert(QStringLiteral("DENTE"), core::TestoDaMemorizzare(riga.Dente));
                valori.insert(QStringLiteral("LIVELLOTARIFFA"),
                              core::TestoDaMemorizzare(riga.Livello));
                valori.insert(QStringLiteral("CODICEGRUPPO"),
                              core::TestoDaMemorizzare(riga.Gruppo));
            }
            QStringList parametri;
            for (const QString& c : colonne)
                parametri << (c == QLatin1String("NRIGA")
                                  ? QStringLiteral("(SELECT COALESCE(MAX(NRIGA),0)+1 FROM ") +
                                        s.righe + QStringLiteral(" WHERE IDFATTURA=:IDFATTURA)")
                                  : QLatin1Char(':') + c);
            corrente = {
                {QStringLiteral("INSERT INTO ") + s.righe + QLatin1Char('(') +
                     colonne.join(QLatin1Char(',')) + QLatin1Char(')'),
                 QStringLiteral("VALUES(") + parametri.join(QLatin1Char(',')) + QLatin1Char(')')},
                valori};
            corrente.esegui(d, t);
            // The insert went through, so it is forgotten: an error raised while calculating
            // totals must not be recorded against it.
            corrente = {};
            totali = CalcolaImportiTotali(ctx, s, id, false, messaggio);
            return totali;
        });
        if (scritto)
            return TEsitoRigaGrafica::Aggiunta;
        if (!totali)
            return TEsitoRigaGrafica::Totali;
    } catch (const db::Error& e) {
        // Still filled only when the insert itself failed.
        if (!corrente.sql.isEmpty())
            corrente.salvaErrore(ctx);
        messaggio = core::TestoErroreArchivio(e);
    }
    return TEsitoRigaGrafica::Errore;
}

// The constant condition lets the group filter follow as an AND line. An empty group lists every
// group that has a code.
void PreparaQueryGruppi(core::TDataSetQuery& query, const QString& gruppo)
{
    query.SvuotaParametri();
    query.SQL = QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM GRPREST"),
                            QStringLiteral("WHERE CODICEGRUPPO IS NOT NULL")};
    if (!gruppo.isEmpty()) {
        query.SQL << QStringLiteral("AND CODICEGRUPPO=:GRUPPO");
        query.ImpostaParametro(QStringLiteral("GRUPPO"), core::ConAccentoAcuto(gruppo));
    }
    query.SQL << QStringLiteral("ORDER BY CODICEGRUPPO");
}

// The professional is the one filter that is not optional: an empty code is still bound and does
// not widen the search to everyone. Code and group are compared for equality as received.
void PreparaQueryPrestazioniGrafica(core::TDataSetQuery& query, const QString& professionista,
                                    const QString& codice, const QString& descrizione,
                                    const QString& gruppo)
{
    query.SvuotaParametri();
    query.SQL = QStringList{
        QStringLiteral("SELECT P.CODICEPROFESSIONISTA,P.CODICEPRESTAZIONE,P.DESCRIZIONE1,"
                       "P.DESCRIZIONE2,P.PREZZOUNITARIO,"),
        QStringLiteral("P.PERCENTUALE,P.PUNTEGGIO,P.DESCRIZIONEBREVE,P.TIPOSPESA,"
                       "P.GRUPPOPRESTAZIONE,S.SIMBOLO"),
        QStringLiteral("FROM PRESTAZ P"),
        QStringLiteral("LEFT JOIN PRESTSTD S ON P.CODICEPRESTAZIONE=S.CODICEPRESTAZIONE"),
        QStringLiteral("WHERE P.CODICEPROFESSIONISTA=:PROFESSIONISTA")};
    query.ImpostaParametro(QStringLiteral("PROFESSIONISTA"), professionista);
    if (!codice.isEmpty()) {
        query.SQL << QStringLiteral("AND P.CODICEPRESTAZIONE=:CODICE");
        query.ImpostaParametro(QStringLiteral("CODICE"), codice);
    }
    // CONTAINING finds the text anywhere regardless of case and takes % and _ literally, so only
    // the accents are converted.
    if (!descrizione.isEmpty()) {
        query.SQL << QStringLiteral("AND P.DESCRIZIONE1 CONTAINING :DESCRIZIONE");
        query.ImpostaParametro(QStringLiteral("DESCRIZIONE"), core::ConAccentoAcuto(descrizione));
    }
    if (!gruppo.isEmpty()) {
        query.SQL << QStringLiteral("AND P.GRUPPOPRESTAZIONE=:GRUPPO");
        query.ImpostaParametro(QStringLiteral("GRUPPO"), gruppo);
    }
    query.SQL << QStringLiteral("ORDER BY P.CODICEPRESTAZIONE");
}

} // namespace documents
