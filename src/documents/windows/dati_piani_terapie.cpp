/*
 * Reads the plan link of an invoice, prepares the two list queries of the dialog and writes the
 * link back with a conditional UPDATE. Ids arrive as text, and one helper turns them into a bound
 * number or a null. The direct reads run on connection 1, the list queries are only filled in here
 * and left for the caller to open, and the write runs in a unit of work on the main transaction.
 * When that write changes no row, the lookup of the plan's invoice tells a plan already taken from
 * an invoice that is gone.
 */
#include "documents/windows/dati_piani_terapie.h"

#include "core/context/tabx_form.h"
#include "core/context/transazione_condivisa.h"
#include "core/datamodules/istruzione.h"
#include "core/datasets/data_set.h"
#include "core/errori/guardia.h"
#include "documents/engine/documenti.h"
#include "platform/db/db.h"

namespace documents {

namespace {

QList<QVariantMap> Leggi(core::TTabXForm& ctx, const QStringList& sql, const QVariantMap& valori)
{
    return core::Istruzione{sql, valori}.righe(ctx.IBDatabase1);
}

// Text that IdDocumento refuses gives a null QVariant. Callers either stop there or bind it, and
// in SQL a comparison with null matches no row.
QVariant Chiave(const QString& testo)
{
    qint64 n = 0;
    return IdDocumento(testo, n) ? QVariant(n) : QVariant();
}

} // namespace

TPianoFattura LeggiPianoFattura(core::TTabXForm& ctx, const QString& id)
{
    TPianoFattura p;
    const QVariant chiave = Chiave(id);
    if (chiave.isNull())
        return p;
    const QList<QVariantMap> r =
        Leggi(ctx,
              {QStringLiteral("SELECT A.CODICECLIENTE,A.PIANOTERAPIE,B.STATUS"),
               QStringLiteral("FROM FATTURE A"),
               QStringLiteral("LEFT JOIN TERAPIE B ON (A.PIANOTERAPIE=B.ID)"),
               QStringLiteral("WHERE A.ID=:ID")},
              {{QStringLiteral("ID"), chiave}});
    if (r.isEmpty())
        return p;
    p.trovata = true;
    p.cliente = r.first().value(QStringLiteral("CODICECLIENTE")).toString().trimmed();
    const QVariant piano = r.first().value(QStringLiteral("PIANOTERAPIE"));
    p.collegato = piano.isNull() ? QString() : piano.toString().trimmed();
    // The LEFT JOIN keeps an invoice whose plan row is missing: its STATUS is then null, read as
    // 0, and the plan does not count as closed. A link to plan 15 with STATUS 1 gives collegato
    // "15" and an empty piano; with STATUS 2 both are "15".
    if (!p.collegato.isEmpty() && r.first().value(QStringLiteral("STATUS")).toInt() == 2)
        p.piano = p.collegato;
    return p;
}

void PreparaQueryPianiFattura(core::TDataSetQuery& query, const QString& id)
{
    query.SvuotaParametri();
    query.SQL = QStringList{QStringLiteral("SELECT B.ID,B.DATA,B.NUMERO,B.DATAINIZIALE,"
                                           "B.DATAFINALE,B.TITOLO,"),
                            QStringLiteral("(CASE WHEN B.STATUS=1 THEN 'APERTO'"),
                            QStringLiteral("WHEN B.STATUS=2 THEN 'CHIUSO'"),
                            QStringLiteral("ELSE 'DA DEFINIRE' END) AS STATUS"),
                            QStringLiteral("FROM FATTURE A"),
                            QStringLiteral("LEFT JOIN TERAPIE B ON (A.CODICECLIENTE=B.CLIENTE)"),
                            QStringLiteral("WHERE A.ID=:ID"),
                            QStringLiteral("ORDER BY B.DATA,B.NUMERO")};
    // A refused id is bound as null, so the list opens with no row at all, unlike a client without
    // plans.
    query.ImpostaParametro(QStringLiteral("ID"), Chiave(id));
}

void PreparaQueryRighePiano(core::TDataSetQuery& query, const QString& idTerapia)
{
    query.SvuotaParametri();
    // Values typed on the row itself (PROFPERS, DESCRPERS, IMPORTOPERS) win over those of the
    // agenda profile and the price list. The price list is reached through the profile's
    // CODICECOLLEGAMENTO, so a row without a profile has no list price either. APPUNTAMENTO is
    // 'SI' only when all three AGE_ columns are filled.
    query.SQL = QStringList{
        QStringLiteral("SELECT A.NUMERORIGA AS RIGA,A.DATA,A.ORA,"),
        QStringLiteral("A.PROFESSIONISTA AS CODICE_PROF,"),
        QStringLiteral("COALESCE(A.PROFPERS,B.DESCRIZIONE) AS NOME_PROF,"),
        QStringLiteral("A.PRESTAZIONE AS CODICE_PRESTAZ,"),
        QStringLiteral("COALESCE(A.DESCRPERS,C.DESCRIZIONE1) AS DESCRIZIONE_PRESTAZ,"),
        QStringLiteral("COALESCE(A.IMPORTOPERS,C.PREZZOUNITARIO) AS IMPORTO,"),
        QStringLiteral("IIF((A.AGE_IDSCHEDA IS NOT NULL)AND(A.AGE_ORA IS NOT NULL)AND"
                       "(A.AGE_CODICESTANZA IS NOT NULL),'SI','NO') AS APPUNTAMENTO"),
        QStringLiteral("FROM RIGHTER A"),
        QStringLiteral("LEFT JOIN PROFAPP B ON (A.PROFESSIONISTA=B.CODICE)"),
        QStringLiteral("LEFT JOIN PRESTAZ C ON (B.CODICECOLLEGAMENTO=C.CODICEPROFESSIONISTA)"),
        QStringLiteral("AND(A.PRESTAZIONE=C.CODICEPRESTAZIONE)"),
        QStringLiteral("WHERE A.IDTERAPIA=:IDTERAPIA"),
        QStringLiteral("ORDER BY A.NUMERORIGA")};
    query.ImpostaParametro(QStringLiteral("IDTERAPIA"), Chiave(idTerapia));
}

QString FatturaDelPiano(core::TTabXForm& ctx, const QString& piano, const QString& id)
{
    const QVariant p = Chiave(piano);
    if (p.isNull())
        return {};
    QStringList sql{QStringLiteral("SELECT FIRST 1 ID FROM FATTURE"),
                    QStringLiteral("WHERE PIANOTERAPIE=:PIANO")};
    QVariantMap valori{{QStringLiteral("PIANO"), p}};
    // The exclusion is added only for a valid id: ID<>NULL is unknown for every row and would hide
    // every invoice of the plan.
    if (const QVariant altra = Chiave(id); !altra.isNull()) {
        sql << QStringLiteral("AND ID<>:ID");
        valori.insert(QStringLiteral("ID"), altra);
    }
    const QList<QVariantMap> r = Leggi(ctx, sql, valori);
    return r.isEmpty() ? QString() : r.first().value(QStringLiteral("ID")).toString();
}

int StatoPiano(core::TTabXForm& ctx, const QString& piano)
{
    const QVariant p = Chiave(piano);
    if (p.isNull())
        return 0;
    const QList<QVariantMap> r =
        Leggi(ctx, {QStringLiteral("SELECT STATUS FROM TERAPIE WHERE ID=:ID")},
              {{QStringLiteral("ID"), p}});
    // A missing plan and a null STATUS both read as 0, the same result as a refused id.
    return r.isEmpty() ? 0 : r.first().value(QStringLiteral("STATUS")).toInt();
}

TEsitoPiano ScriviPianoFattura(core::TTabXForm& ctx, const QString& id, const QString& piano,
                               QString& messaggio)
{
    messaggio.clear();
    const QVariant chiave = Chiave(id);
    if (chiave.isNull())
        return TEsitoPiano::Cancellata;
    const QVariant p = piano.isEmpty() ? QVariant() : Chiave(piano);
    // Declared outside the unit so that the catch below can still save the statement that failed.
    core::Istruzione istruzione;
    try {
        TEsitoPiano esito = TEsitoPiano::Salvato;
        core::UnitaDiLavoro(ctx, [&] {
            QStringList sql{QStringLiteral("UPDATE FATTURE SET PIANOTERAPIE=:PIANO"),
                            QStringLiteral("WHERE ID=:ID")};
            // The plan is linked only while no other invoice points to it.
            if (!p.isNull())
                sql << QStringLiteral("AND NOT EXISTS (SELECT 1 FROM FATTURE F")
                    << QStringLiteral("WHERE F.PIANOTERAPIE=:PIANO AND F.ID<>:ID)");
            istruzione = {sql, {{QStringLiteral("PIANO"), p}, {QStringLiteral("ID"), chiave}}};
            // The NOT EXISTS condition and the update are one statement, so the row count carries
            // the answer. If invoice 7 asks for plan 15 while invoice 9 holds it, the count is 0,
            // FatturaDelPiano returns "9" and the outcome is GiaCollegato. With no other holder,
            // or when the link is being removed, a count of 0 means the invoice row is gone.
            if (istruzione.esegui(ctx.IBDatabase1, core::TransazionePrincipale(ctx)) == 1)
                return true;
            esito = !p.isNull() && !FatturaDelPiano(ctx, piano, id).isEmpty()
                        ? TEsitoPiano::GiaCollegato
                        : TEsitoPiano::Cancellata;
            return false;
        });
        return esito;
    } catch (const db::Error& e) {
        istruzione.salvaErrore(ctx);
        messaggio = core::TestoErroreArchivio(e);
    }
    return TEsitoPiano::Errore;
}

} // namespace documents
