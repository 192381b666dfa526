// The company's administrative fee on the documents dated from its start day on.
#include "documents/engine/documenti.h"

#include "core/errori/guardia.h"
#include "core/text/importi.h"

#include "core/context/formati.h"
#include "core/context/tabx_form.h"
#include "platform/ui/prompts.h"

namespace documents {

namespace {

// A fee counts as present when it is at least a cent either way (the column holds cents).
bool SpesePresenti(const db::Field& campo)
{
    return !campo.isNull() && core::Centesimi(campo.asDouble()) != 0;
}

} // namespace

bool VerificaEAssegnaSpeseAmm(TTabXForm& ctx, const Serie& s, const QString& id,
                              QString& messaggio)
{
    return VerificaEAssegnaSpeseAmm(ctx, s, id, true, messaggio);
}

bool VerificaEAssegnaSpeseAmm(TTabXForm& ctx, const Serie& s, const QString& id, bool commit,
                              QString& messaggio)
{
    messaggio.clear();
    const core::TNumeroDigitato letto =
        core::LeggiNumeroImpostazione(ctx.ValoreTabX(QStringLiteral("ValSpeseAmm")));
    if (!letto.Valido)
        return true;
    const double valore = letto.Valore;
    const QDate inizio = core::StrToDate(ctx.ValoreTabX(QStringLiteral("DataInizioSpeseAmm")));
    if (!inizio.isValid())
        return true;
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        return true; // no document has such an ID

    db::Database& d = ctx.IBDatabase1;
    db::Transaction& t = TransazionePrincipale(ctx);
    db::Query q(d, t);
    q.setSql(QStringList{
        QStringLiteral("SELECT"), QStringLiteral("  DATAFATTURA,"), QStringLiteral("  TIPOFATT,"),
        QStringLiteral("  ESCLUSIONESPESEAMMINISTRATIVE,"),
        QStringLiteral("  SPESEAMMINISTRATIVE"), QStringLiteral("FROM"),
        QStringLiteral("  ") + s.testata, QStringLiteral("WHERE"), QStringLiteral("  ID=:ID")});
    q.setInt(QStringLiteral("ID"), chiave);
    q.open();
    if (q.eof())
        return true;
    const QDate data = q.field(0).asDate();
    const QString tipo = q.field(1).asString();
    bool escluso = q.field(2).asInt() == 1;
    const bool presenti = SpesePresenti(q.field(3));
    q.close();
    if (!data.isValid() || data < inizio)
        return true;

    if (!escluso) {
        if (tipo == QLatin1String("STD UNO")) {
            q.setSql(QStringList{QStringLiteral("SELECT"),
                                 QStringLiteral("  B.ESCLUSIONESPESEAMMINISTRATIVE"),
                                 QStringLiteral("FROM"), QStringLiteral("  %1 A").arg(s.testata),
                                 QStringLiteral("  INNER JOIN PRESTAZ B ON"),
                                 QStringLiteral("  A.CODICEPROFESSIONISTA=B.CODICEPROFESSIONISTA"),
                                 QStringLiteral("  AND"),
                                 QStringLiteral("  A.CODICEPRESTAZIONE=B.CODICEPRESTAZIONE"),
                                 QStringLiteral("WHERE"), QStringLiteral("  A.ID=:ID")});
        } else if (tipo == QLatin1String("STD MOLTI")) {
            // Its sub-documents: same date, its number followed by "INT" and two characters
            // (compared as text, so that no character of the number acts as a wildcard).
            q.setSql(QStringList{
                QStringLiteral("SELECT"),
                QStringLiteral("  SUM(COALESCE(C.ESCLUSIONESPESEAMMINISTRATIVE,0))"),
                QStringLiteral("FROM"), QStringLiteral("  %1 A").arg(s.testata),
                QStringLiteral("  INNER JOIN %1 B ON").arg(s.testata),
                QStringLiteral("  B.DATAFATTURA=A.DATAFATTURA"), QStringLiteral("  AND"),
                QStringLiteral("  B.NFATTURA STARTING WITH A.NFATTURA||'INT'"),
                QStringLiteral("  AND"),
                QStringLiteral("  CHAR_LENGTH(B.NFATTURA)=CHAR_LENGTH(A.NFATTURA)+5"),
                QStringLiteral("  INNER JOIN PRESTAZ C ON"),
                QStringLiteral("  B.CODICEPROFESSIONISTA=C.CODICEPROFESSIONISTA"),
                QStringLiteral("  AND"),
                QStringLiteral("  B.CODICEPRESTAZIONE=C.CODICEPRESTAZIONE"),
                QStringLiteral("WHERE"), QStringLiteral("  A.ID=:ID")});
        } else {
            return true; // sub-documents and documents of no kind are left as they are
        }
        q.setInt(QStringLiteral("ID"), chiave);
        q.open();
        escluso = !q.eof() && q.field(0).asInt64() > 0;
        q.close();
    }

    QVariant nuovo;
    if (escluso && presenti) {
        if (!ui::prompts().yesNo(QStringLiteral("Attenzione: sono presenti delle spese "
                                                "amministrative ma il documento ne prevede "
                                                "l'esclusione.\rTogliere le spese "
                                                "amministrative?"),
                                 true))
            return true;
    } else if (!escluso && !presenti) {
        nuovo = valore;
    } else {
        return true;
    }

    // The fee and the totals it changes are one unit: a failure of either leaves neither,
    // and the caller's other pending work stays as it was.
    const Istruzione scrivi{
        {QStringLiteral("UPDATE %1 SET").arg(s.testata),
         QStringLiteral("  SPESEAMMINISTRATIVE=:SPESEAMMINISTRATIVE"), QStringLiteral("WHERE"),
         QStringLiteral("  ID=:ID")},
        {{QStringLiteral("SPESEAMMINISTRATIVE"), nuovo}, {QStringLiteral("ID"), chiave}}};
    const auto lavoro = [&] {
        try {
            scrivi.esegui(d, t);
        } catch (const db::Error& e) {
            scrivi.salvaErrore(ctx);
            messaggio = core::TestoErroreArchivio(e);
            return false;
        }
        QString totali;
        if (!CalcolaImportiTotali(ctx, s, id, false, totali)) {
            messaggio = totali.isEmpty() ? QStringLiteral("Errore interno durante il calcolo "
                                                          "degli imponibili e delle imposte")
                                         : totali;
            return false;
        }
        return true;
    };
    try {
        if (commit)
            return UnitaDiLavoro(d, t, lavoro);
        // Without commit the fee joins the caller's unit: taken back alone when it fails.
        PuntoDiRitorno punto(d, t);
        if (!lavoro())
            return false;
        punto.conferma();
        return true;
    } catch (const db::Error& e) {
        messaggio = core::TestoErroreArchivio(e);
        return false;
    }
}

} // namespace documents
