/*
 * Decides whether a document carries a stamp, kept as an amount in FLAG1 of its header, and writes
 * the change. The header gives the amount to weigh, chosen by VAT type and by the series; the
 * settings give the minimum and the stamp's value. A missing stamp is added without asking, one no
 * longer due is removed only if the operator agrees, and after either change the totals are
 * calculated again. True also covers the many cases where nothing had to change, so false means a
 * failed write or a failed recalculation.
 */
#include "documents/engine/documenti.h"

#include "core/text/importi.h"

#include "core/context/formati.h"
#include "core/context/tabx_form.h"
#include "platform/ui/prompts.h"

namespace documents {

namespace {

// A stamp of at most one cent counts as no stamp.
bool ConBollo(long double valore)
{
    // An amount of 0.01 is 1 cent and gives false; 0.02 is 2 cents and gives true.
    return core::Centesimi(valore) > 1;
}

// MinBollo or ValBollo as a number in the library's format; false for anything else (an
// empty setting included).
bool LeggiImporto(TTabXForm& ctx, const char* nome, long double& valore)
{
    const core::TNumeroDigitato n =
        core::LeggiNumeroImpostazione(ctx.ValoreTabX(QString::fromLatin1(nome)));
    // Set even when the text is not a valid number, so the caller must look at the result before
    // using `valore`.
    valore = R2(n.Valore);
    return n.Valido;
}

} // namespace

bool VerificaEAssegnaBollo(TTabXForm& ctx, const Serie& s, const QString& id, QString& messaggio)
{
    return VerificaEAssegnaBollo(ctx, s, id, true, messaggio);
}

// With `commit` false the work is done inside the transaction the caller already has running and
// is left for the caller to commit.
bool VerificaEAssegnaBollo(TTabXForm& ctx, const Serie& s, const QString& id, bool commit,
                           QString& messaggio)
{
    messaggio.clear();
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        return true;
    db::Database& d = ctx.IBDatabase1;
    db::Transaction& t = TransazionePrincipale(ctx);

    // Series that weigh the taxable amounts can stop here without reading the header; the others
    // meet the same setting further down, after the VAT type.
    if (s.bolloSuImponibili &&
        ctx.ValoreTabX(QStringLiteral("BolloObbligatorio")) != QLatin1String("1"))
        return true;
    db::Query q(d, t);
    // A missing rate is read as 0, so its slot passes for a zero-rated one in the search below.
    q.setSql(QStringList{
        QStringLiteral("SELECT"), QStringLiteral("   FLAG1,"), QStringLiteral("   TIPOIVA,"),
        QStringLiteral("   TOTALEIMPORTI,"), QStringLiteral("   IMPONIBILE1,"),
        QStringLiteral("   COALESCE(ALIQUOTA1,0) AS ALIQUOTA1,"),
        QStringLiteral("   IMPONIBILE2,"),
        QStringLiteral("   COALESCE(ALIQUOTA2,0) AS ALIQUOTA2,"),
        QStringLiteral("   IMPONIBILE3,"), QStringLiteral("   COALESCE(ALIQUOTA3,0) AS ALIQUOTA3"),
        QStringLiteral("   ,INIBIZIONEBOLLO"), QStringLiteral("FROM"),
        QStringLiteral("   ") + s.testata, QStringLiteral("WHERE"), QStringLiteral("   ID=:ID")});
    q.setInt(QStringLiteral("ID"), chiave);
    q.open();
    if (q.eof())
        return true;
    const long double bollo = q.field(QStringLiteral("FLAG1")).asDouble();
    // A header without TIPOIVA reads 0, VAT exempt, for its totals as here.
    const int tipoIva = q.field(QStringLiteral("TIPOIVA")).asInt();
    const long double totaleImporti = q.field(QStringLiteral("TOTALEIMPORTI")).asDouble();
    const bool inibito =
        q.field(QStringLiteral("INIBIZIONEBOLLO")).asString() == QLatin1String("1");
    long double imponibileSenzaIva = 0;
    bool trovato = false;
    // Takes the first zero-rated slot only: with rates 22, 0 and 0 the amount is IMPONIBILE2 and
    // the third is not added. Without such a slot it stays 0.
    for (int k = 1; k <= 3 && !trovato; ++k) {
        if (ImportoNullo(q.field(QStringLiteral("ALIQUOTA%1").arg(k)).asDouble())) {
            imponibileSenzaIva = q.field(QStringLiteral("IMPONIBILE%1").arg(k)).asDouble();
            trovato = true;
        }
    }
    q.close();

    long double importo = 0;
    // The document's own block comes before both adding and removing, so a stamp already there
    // stays as it is.
    if (inibito)
        return true;
    if (s.bolloSuImponibili) {
        if (tipoIva == 1)
            return true;
        // Type 0 weighs the whole total, type 2 only the zero-rated part found above; type 1 has
        // already left.
        if (tipoIva == 0)
            importo = totaleImporti;
        else if (tipoIva == 2)
            importo = imponibileSenzaIva;
    } else {
        if (tipoIva != 0)
            return true;
        if (ctx.ValoreTabX(QStringLiteral("BolloObbligatorio")) != QLatin1String("1"))
            return true;
        importo = totaleImporti;
    }

    long double minimo = 0, valore = 0;
    // Both settings must be valid numbers, even when only a removal is at stake; otherwise the
    // document is left alone.
    if (!LeggiImporto(ctx, "MinBollo", minimo) || !LeggiImporto(ctx, "ValBollo", valore))
        return true;

    // Compared in whole cents, and the minimum itself is enough: with a minimum of 50.00, 50.00
    // reaches it and 49.99 does not.
    const bool raggiunge = core::ConfrontaCentesimi(importo, minimo) >= 0;
    long double nuovo = 0;
    if (!ConBollo(bollo)) {
        if (!raggiunge)
            return true;
        nuovo = valore;
    } else {
        // A stamp still due keeps the amount it has, even if ValBollo has changed since.
        if (raggiunge)
            return true;
        const QString domanda =
            QStringLiteral("Attenzione: l'importo del documento non raggiunge il minimo per il "
                           "bollo (") +
            core::FloatToStr(static_cast<double>(minimo)) +
            QStringLiteral("). Rimuovere il bollo?");
        // A refusal is a valid outcome: the stamp stays and the caller gets true.
        if (!ui::prompts().yesNo(domanda, true))
            return true;
        nuovo = 0;
    }

    const Istruzione scrivi{
        {QStringLiteral("UPDATE %1 SET").arg(s.testata), QStringLiteral("FLAG1=:FLAG1"),
         QStringLiteral("WHERE ID=:ID")},
        {{QStringLiteral("FLAG1"), static_cast<double>(nuovo)}, {QStringLiteral("ID"), chiave}}};
    if (!commit) {
        // The stamp and the totals it changes join the caller's unit, or neither stays.
        PuntoDiRitorno punto(d, t);
        try {
            scrivi.esegui(d, t);
        } catch (const db::Error&) {
            scrivi.salvaErrore(ctx);
            messaggio = QStringLiteral("Errore interno durante la gestione del bollo");
            return false;
        }
        if (!CalcolaImportiTotali(ctx, s, id, false, messaggio))
            return false;
        // Both failure exits above return before this point, leaving the savepoint unconfirmed.
        punto.conferma();
        return true;
    }
    try {
        // The stamp is written in a unit of its own; the totals are calculated after it, as they
        // depend on the new FLAG1, and their outcome becomes the result.
        UnitaDiLavoro(d, t, [&] { scrivi.esegui(d, t); });
    } catch (const db::Error&) {
        scrivi.salvaErrore(ctx);
        messaggio = QStringLiteral("Errore interno durante la gestione del bollo");
        return false;
    }
    return CalcolaImportiTotali(ctx, s, id, true, messaggio);
}

} // namespace documents
