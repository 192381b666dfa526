/*
 * Reads the head and lines of a document for its text, writes the lines back and looks up the
 * services, stamp data and phrases used in it. Two column lists drive both the SELECT and the
 * INSERT, and their names are the keys of each row, so rows can travel from the read to the write
 * in the same form. Saving replaces all the lines and recomputes the totals as one unit, so the
 * stored lines and totals change together or not at all. The single-row lookups return an empty
 * map when nothing is found.
 */
#include "documents/windows/dati_testo.h"

#include "core/context/tabx_form.h"
#include "core/context/transazione_condivisa.h"
#include "core/datamodules/istruzione.h"
#include "core/errori/guardia.h"
#include "core/print/campi_profess.h"
#include "core/text/date_utente.h"
#include "core/text/stringhe.h"
#include "documents/engine/documenti.h"
#include "documents/engine/serie.h"
#include "platform/db/db.h"
#include "platform/ui/prompts.h"

namespace documents {

// These names serve as column names, parameter names and row keys at once, so they must match the
// table exactly. A numeric column added here must also be added to the numeric test in
// ScriviRigheTesto, or it is stored as text.
const QStringList kColonneTesto{QStringLiteral("QUANTITA"),          QStringLiteral("DESCRIZIONE"),
                                QStringLiteral("PREZZOUNITARIO"),    QStringLiteral("IMPORTO"),
                                QStringLiteral("CODICEPRESTAZIONE"), QStringLiteral("PERCENTUALE"),
                                QStringLiteral("ALIQUOTAIVA")};
// Read and written only when `basic` is set. Saving deletes the old lines first, so a document
// read with the flag must be saved with it too, or the values of these columns are lost.
const QStringList kColonneTestoBasic{
    QStringLiteral("DENTE"),        QStringLiteral("CODICEOPERATORE"),
    QStringLiteral("PREZZOBASE"),   QStringLiteral("LIVELLOTARIFFA"),
    QStringLiteral("CODICEGRUPPO"), QStringLiteral("URGENTE")};

namespace {

// The rows of a read in a short read-only transaction, so that what others committed is seen.
QList<QVariantMap> Leggi(core::TTabXForm& ctx, const QStringList& sql, const QVariantMap& valori)
{
    return core::Istruzione{sql, valori}.righe(ctx.IBDatabase1);
}

QVariantMap Prima(core::TTabXForm& ctx, const QStringList& sql, const QVariantMap& valori)
{
    return core::Istruzione{sql, valori}.primaRiga(ctx.IBDatabase1);
}

// Keeps an empty cell distinct from zero: null or "" gives null, "0" gives 0 and "2.5" gives 2.5.
QVariant Numero(const QVariant& v)
{
    if (v.isNull() || !v.isValid() || v.toString().isEmpty())
        return {};
    return v.toDouble();
}

} // namespace

TTestataTesto LeggiTestataTesto(core::TTabXForm& ctx, const Serie& s, const QString& id)
{
    TTestataTesto t;
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        return t;
    // Every head column is selected with A.*, so a series whose table lacks one of those read
    // below gives an empty text instead of a failed statement. The LEFT JOIN keeps documents
    // without a known client, with ragSoc empty.
    const QVariantMap r =
        Prima(ctx,
              {QStringLiteral("SELECT A.*,B.RAGSOC AS RAGSOC_CLIENTE FROM ") + s.testata +
                   QStringLiteral(" A LEFT JOIN CLIENTI B ON"),
               QStringLiteral("(A.CODICECLIENTE=B.CODICE)"), QStringLiteral("WHERE (A.ID=:ID)")},
              {{QStringLiteral("ID"), chiave}});
    if (r.isEmpty())
        return t;
    t.trovata = true;
    const auto testo = [&](const char* c) {
        return r.value(QLatin1String(c)).toString().trimmed();
    };
    const QDate data = r.value(QStringLiteral("DATAFATTURA")).toDate();
    t.data = core::TestoData(data);
    t.numero = testo("NFATTURA");
    t.cliente = testo("CODICECLIENTE");
    t.ragSoc = testo("RAGSOC_CLIENTE");
    t.tipoIva = testo("TIPOIVA");
    t.professionista = testo("CODICEPROFESSIONISTA");
    t.tipoFatt = testo("TIPOFATT");
    t.punteggio = testo("PUNTEGGIO");
    return t;
}

QList<TRigaTesto> LeggiRigheTesto(core::TTabXForm& ctx, const Serie& s, const QString& id,
                                  bool basic)
{
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        return {};
    // NRIGA is read along with the text but is not used on saving, where the order of the list
    // decides the numbers.
    QStringList colonne = QStringList{QStringLiteral("NRIGA")} + kColonneTesto;
    if (basic)
        colonne += kColonneTestoBasic;
    return Leggi(ctx,
                 {QStringLiteral("SELECT ") + colonne.join(QLatin1Char(',')),
                  QStringLiteral("FROM ") + s.righe, QStringLiteral("WHERE IDFATTURA=:ID"),
                  QStringLiteral("ORDER BY NRIGA")},
                 {{QStringLiteral("ID"), chiave}});
}

bool ScriviRigheTesto(core::TTabXForm& ctx, const Serie& s, const QString& id,
                      const QList<TRigaTesto>& righe, bool basic)
{
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        return false;
    QStringList colonne = kColonneTesto;
    if (basic)
        colonne += kColonneTestoBasic;
    core::Istruzione corrente;
    bool totali = true;
    try {
        const bool scritto = core::UnitaDiLavoro(ctx, [&] {
            db::Database& d = ctx.IBDatabase1;
            db::Transaction& t = core::TransazionePrincipale(ctx);
            // The old lines are deleted and the whole list is inserted again, so removed and
            // reordered lines need no handling of their own. The deletion shares the unit with the
            // inserts: if a later step fails, the old lines remain. No row count is checked, since
            // a document may have had no lines.
            corrente = {
                {QStringLiteral("DELETE FROM ") + s.righe, QStringLiteral("WHERE IDFATTURA=:ID")},
                {{QStringLiteral("ID"), chiave}}};
            corrente.esegui(d, t);
            QStringList parametri;
            for (const QString& c : colonne)
                parametri << QLatin1Char(':') + c;
            // Columns and parameters are built from the same list in the same order, as in
            // (IDFATTURA,NRIGA,QUANTITA,...) with (:IDFATTURA,:NRIGA,:QUANTITA,...). The text is
            // built once and only the values change from line to line.
            const QStringList insert{QStringLiteral("INSERT INTO ") + s.righe +
                                         QStringLiteral(" (IDFATTURA,NRIGA,") +
                                         colonne.join(QLatin1Char(',')) + QLatin1Char(')'),
                                     QStringLiteral("VALUES(:IDFATTURA,:NRIGA,") +
                                         parametri.join(QLatin1Char(',')) + QLatin1Char(')')};
            // Lines are numbered from 1 without gaps: lines read as 1, 2 and 5 are stored as 1, 2
            // and 3.
            int numero = 0;
            for (const TRigaTesto& r : righe) {
                corrente = {
                    insert,
                    {{QStringLiteral("IDFATTURA"), chiave}, {QStringLiteral("NRIGA"), ++numero}}};
                for (const QString& c : colonne) {
                    const QVariant v = r.value(c);
                    QVariant scritto;
                    // URGENTE is never written as null: "1" gives 1, and anything else, a missing
                    // key included, gives 0.
                    if (c == QLatin1String("URGENTE"))
                        scritto = v.toString().trimmed() == QLatin1String("1") ? 1 : 0;
                    else if (c == QLatin1String("QUANTITA") ||
                             c == QLatin1String("PREZZOUNITARIO") ||
                             c == QLatin1String("IMPORTO") || c == QLatin1String("PERCENTUALE") ||
                             c == QLatin1String("ALIQUOTAIVA") || c == QLatin1String("PREZZOBASE"))
                        scritto = Numero(v);
                    else
                        scritto = core::TestoDaMemorizzare(v.toString());
                    corrente.valori.insert(c, scritto);
                }
                corrente.esegui(d, t);
            }
            // Cleared once the lines are in, so that an error raised while computing the totals
            // does not save the last INSERT as the statement at fault.
            corrente = {};
            QString messaggio;
            // The totals are computed inside the unit, after the new lines are in place. Their
            // failure makes the unit return false, which takes the new lines back as well.
            totali = CalcolaImportiTotali(ctx, s, id, false, messaggio);
            if (!totali && !messaggio.isEmpty())
                ui::prompts().warning(messaggio);
            return totali;
        });
        if (scritto)
            return true;
    } catch (const db::Error& e) {
        if (!corrente.sql.isEmpty())
            corrente.salvaErrore(ctx);
        Q_UNUSED(e);
    }
    // Reached after an archive error and after refused totals, so in the second case this message
    // may follow the warning already shown. An invalid id returns earlier with no message.
    ui::prompts().error(QStringLiteral("Errore interno durante il salvataggio del testo"));
    return false;
}

// The price list is kept per professional, so the same service code can have another price and
// description under another professional; the standard services below are found by code alone.
QVariantMap LeggiPrestazioneListino(core::TTabXForm& ctx, const QString& professionista,
                                    const QString& codice)
{
    return Prima(
        ctx,
        {QStringLiteral("SELECT PERCENTUALE,DESCRIZIONE1,DESCRIZIONE2,PREZZOUNITARIO,"
                        "GRUPPOPRESTAZIONE"),
         QStringLiteral("FROM PRESTAZ"),
         QStringLiteral("WHERE (CODICEPROFESSIONISTA=:PROFESSIONISTA)"),
         QStringLiteral("AND(CODICEPRESTAZIONE=:CODICE)")},
        {{QStringLiteral("PROFESSIONISTA"), professionista}, {QStringLiteral("CODICE"), codice}});
}

QVariantMap LeggiPrestazioneStandard(core::TTabXForm& ctx, const QString& codice)
{
    return Prima(ctx,
                 {QStringLiteral("SELECT DESCRIZIONEPRESTAZIONE,PREZZOBASE FROM PRESTSTD"),
                  QStringLiteral("WHERE CODICEPRESTAZIONE=:CODICE")},
                 {{QStringLiteral("CODICE"), codice}});
}

QVariantMap LeggiPrestazioneCollegata(core::TTabXForm& ctx, const QString& professionista,
                                      const QString& principale)
{
    return Prima(ctx,
                 {QStringLiteral("SELECT CODICEPRESTCOLLEGATA,PERCENTUALE,TESTOALTERNATIVO"),
                  QStringLiteral("FROM PRCOLL"),
                  QStringLiteral("WHERE (CODICEPROFESSIONISTA=:PROFESSIONISTA)"),
                  QStringLiteral("AND(CODICEPRESTPRINCIPALE=:CODICE)")},
                 {{QStringLiteral("PROFESSIONISTA"), professionista},
                  {QStringLiteral("CODICE"), principale}});
}

// The columns come from the print module's own list, so the keys of the returned map are the ones
// it names.
QVariantMap LeggiProfessionistaTimbro(core::TTabXForm& ctx, const QString& codice)
{
    return Prima(ctx,
                 {QStringLiteral("SELECT ") + core::ColonneTimbroProfess().join(QLatin1Char(',')),
                  QStringLiteral("FROM PROFESS"), QStringLiteral("WHERE CODICE=:CODICE")},
                 {{QStringLiteral("CODICE"), codice}});
}

QString LeggiTestoFrase(core::TTabXForm& ctx, const QString& codice)
{
    bool ok = false;
    // Phrase codes are numeric, so the text must be a whole number: " 12 " finds phrase 12, while
    // "12a" or an empty text returns an empty string without a query. A code with no phrase gives
    // an empty string too.
    const qint64 n = codice.trimmed().toLongLong(&ok);
    if (!ok)
        return {};
    return Prima(ctx,
                 {QStringLiteral("SELECT MEMOFRASI FROM FRASI"),
                  QStringLiteral("WHERE CODICE=:CODICE")},
                 {{QStringLiteral("CODICE"), n}})
        .value(QStringLiteral("MEMOFRASI"))
        .toString();
}

} // namespace documents
