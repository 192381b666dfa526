/*
 * Reads agenda profiles, professionals and the coloured links between them, and writes the links.
 * Plain reads go through Leggi on the context's database, while changes to PROFCOL open their own
 * transaction and commit before returning. The checks made before a deletion can run inside a
 * caller's transaction and answer a message, empty when nothing stands in the way. Two free
 * functions turn search fields into SQL clauses, bound values and a readable summary.
 */
#include "professionals/dati_prof_app.h"

#include "core/archivio/errore_sql.h"
#include "core/context/tabx_form.h"
#include "core/datamodules/istruzione.h"
#include "core/datasets/data_set.h"
#include "core/errori/errore_utente.h"
#include "core/errori/guardia.h"
#include "core/text/stringhe.h"
#include "platform/db/db.h"

namespace professionals {

namespace {

QList<QVariantMap> Leggi(db::Database& d, const QStringList& sql, const QVariantMap& valori = {})
{
    return core::Istruzione{sql, valori}.righe(d);
}

// The statement must name its parameter :CODICE, whatever column it is compared with, and select
// the wanted code first, since only field 0 is read. Values are trimmed so that padded codes join
// neatly in the messages.
QStringList Codici(db::Database& d, db::Transaction& t, const QStringList& sql,
                   const QString& codice)
{
    db::Query q(d, t);
    q.setSql(sql);
    q.setString(QStringLiteral("CODICE"), codice);
    QStringList r;
    for (q.open(); !q.eof(); q.next())
        r << q.field(0).asString().trimmed();
    q.close();
    return r;
}

} // namespace

// Prepares the query without opening it, which is left to the caller. Old parameters are cleared
// before the new one is set, so a reused query carries nothing over from its previous statement.
void TDatiProfApp::PreparaQueryCollegamenti(core::TDataSetQuery& query, const QString& codice)
{
    query.SQL =
        QStringList{QStringLiteral("SELECT COLORE,CODICEPROFCOLL,TEMPOOFFSET"),
                    QStringLiteral("FROM PROFCOL"), QStringLiteral("WHERE (CODICE=:CODICE)")};
    query.SvuotaParametri();
    query.ImpostaParametro(QStringLiteral("CODICE"), codice);
}

QStringList TDatiProfApp::Classificazioni()
{
    QStringList r;
    for (const QVariantMap& m : Leggi(ctx_.IBDatabase1, {QStringLiteral("SELECT DESCRIZIONE"),
                                                         QStringLiteral("FROM C1PAPP"),
                                                         QStringLiteral("ORDER BY DESCRIZIONE")}))
        r << m.value(QStringLiteral("DESCRIZIONE")).toString();
    return r;
}

// An empty code is answered without a query. An unknown code and a profile with an empty
// description both give an empty text, so the result cannot tell whether the profile exists.
QString TDatiProfApp::DescrizioneProfApp(const QString& codice)
{
    if (codice.isEmpty())
        return {};
    const auto r = Leggi(ctx_.IBDatabase1,
                         {QStringLiteral("SELECT DESCRIZIONE"), QStringLiteral("FROM PROFAPP"),
                          QStringLiteral("WHERE CODICE=:CODICE")},
                         {{QStringLiteral("CODICE"), codice}});
    return r.isEmpty() ? QString() : r.first().value(QStringLiteral("DESCRIZIONE")).toString();
}

// An empty map means either no code or no such professional.
QVariantMap TDatiProfApp::Professionista(const QString& codice)
{
    if (codice.isEmpty())
        return {};
    const auto r = Leggi(ctx_.IBDatabase1,
                         {QStringLiteral("SELECT TITOLO,RAGSOC,ISCROM,SPECIALITA"),
                          QStringLiteral("FROM PROFESS"), QStringLiteral("WHERE CODICE=:CODICE")},
                         {{QStringLiteral("CODICE"), codice}});
    return r.isEmpty() ? QVariantMap() : r.first();
}

// Several profiles can point to the same professional; the ordering makes the answer predictable,
// the first code in sort order.
QString TDatiProfApp::ProfAppDiProfessionista(const QString& codiceProfess)
{
    const auto r = Leggi(ctx_.IBDatabase1,
                         {QStringLiteral("SELECT CODICE FROM PROFAPP"),
                          QStringLiteral("WHERE CODICECOLLEGAMENTO=:CODICE"),
                          QStringLiteral("ORDER BY CODICE")},
                         {{QStringLiteral("CODICE"), codiceProfess}});
    return r.isEmpty() ? QString() : r.first().value(QStringLiteral("CODICE")).toString();
}

// For callers with no transaction of their own: the three lookups share one read-only transaction.
QString TDatiProfApp::RiferimentiProfApp(const QString& codice, db::Database& d)
{
    db::Transaction t(d, db::TransactionOptions::readOnly());
    t.start();
    const QString motivo = RiferimentiProfApp(codice, d, t);
    t.commit();
    return motivo;
}

// The first obstacle found is the one reported, so the user may meet the next after removing it. A
// link is looked for in both directions: if profile 12 links to 7, deleting 12 stops at its own
// links, and deleting 7 stops at the last check, which names 12.
QString TDatiProfApp::RiferimentiProfApp(const QString& codice, db::Database& d,
                                         db::Transaction& t)
{
    // One row is enough to prove a reference, hence FIRST 1; the last check reads the full list
    // because its message names the profiles.
    if (!Codici(d, t,
                {QStringLiteral("SELECT FIRST 1 CODICEPROFESSIONISTA FROM SETTB"),
                 QStringLiteral("WHERE CODICEPROFESSIONISTA=:CODICE")},
                codice)
             .isEmpty())
        return QStringLiteral("Attenzione: eliminare prima la settimana base associata");
    if (!Codici(d, t,
                {QStringLiteral("SELECT FIRST 1 CODICE FROM PROFCOL"),
                 QStringLiteral("WHERE CODICE=:CODICE")},
                codice)
             .isEmpty())
        return QStringLiteral("Attenzione: eliminare prima i professionisti collegati");
    const QStringList altri =
        Codici(d, t,
               {QStringLiteral("SELECT DISTINCT CODICE FROM PROFCOL"),
                QStringLiteral("WHERE CODICEPROFCOLL=:CODICE"), QStringLiteral("ORDER BY CODICE")},
               codice);
    if (!altri.isEmpty())
        return QStringLiteral("Attenzione: il professionista è collegato ai profili agenda %1: "
                              "eliminare prima quei collegamenti")
            .arg(altri.join(QStringLiteral(", ")));
    return {};
}

// The parameter is called CODICE because Codici binds that name, but the value is a colour code
// compared with COLORE. DISTINCT keeps a profile with several links in this colour from being
// named more than once.
QString TDatiProfApp::RiferimentiColore(const QString& codice, db::Database& d, db::Transaction& t)
{
    const QStringList profili =
        Codici(d, t,
               {QStringLiteral("SELECT DISTINCT CODICE FROM PROFCOL"),
                QStringLiteral("WHERE COLORE=:CODICE"), QStringLiteral("ORDER BY CODICE")},
               codice);
    if (profili.isEmpty())
        return {};
    return QStringLiteral("Attenzione: il colore è usato dai professionisti collegati dei "
                          "profili agenda %1: eliminare prima quei collegamenti")
        .arg(profili.join(QStringLiteral(", ")));
}

// The profile, the colour and the linked professional identify a link together, so the same
// professional under another colour does not count as existing.
bool TDatiProfApp::EsisteCollegamento(const QString& codice, const QString& colore,
                                      const QString& collegato)
{
    return !Leggi(ctx_.IBDatabase1,
                  {QStringLiteral("SELECT CODICE FROM PROFCOL"),
                   QStringLiteral("WHERE (CODICE=:CODICE)"), QStringLiteral("AND(COLORE=:COLORE)"),
                   QStringLiteral("AND(CODICEPROFCOLL=:COLLEGATO)")},
                  {{QStringLiteral("CODICE"), codice},
                   {QStringLiteral("COLORE"), colore},
                   {QStringLiteral("COLLEGATO"), collegato}})
                .isEmpty();
}

int TDatiProfApp::ContaCollegamenti(const QString& codice)
{
    return Leggi(ctx_.IBDatabase1,
                 {QStringLiteral("SELECT CODICE FROM PROFCOL"),
                  QStringLiteral("WHERE (CODICE=:CODICE)")},
                 {{QStringLiteral("CODICE"), codice}})
        .size();
}

void TDatiProfApp::InserisciCollegamento(const QString& codice, const QString& colore,
                                         const QString& collegato, const QVariant& tempoOffset)
{
    const QStringList sql{QStringLiteral("INSERT INTO PROFCOL (CODICE,COLORE,CODICEPROFCOLL,"),
                          QStringLiteral("TEMPOOFFSET) VALUES("),
                          QStringLiteral(":CODICE,"),
                          QStringLiteral(":COLORE,"),
                          QStringLiteral(":COLLEGATO,"),
                          QStringLiteral(":TEMPOOFFSET)")};
    // One map serves both to bind the parameters and to log the failed statement, so the log holds
    // the values that were sent.
    const QVariantMap valori{{QStringLiteral("CODICE"), codice},
                             {QStringLiteral("COLORE"), colore},
                             {QStringLiteral("COLLEGATO"), collegato},
                             {QStringLiteral("TEMPOOFFSET"), tempoOffset}};
    db::Database& d = ctx_.IBDatabase1;
    db::Transaction t(d, db::TransactionOptions::main());
    try {
        db::Query q(d, t);
        q.setSql(sql);
        for (auto it = valori.cbegin(); it != valori.cend(); ++it)
            q.setValue(it.key(), it.value());
        q.execute();
        t.commit();
    } catch (const db::Error& e) {
        // A lock conflict is treated like a duplicate key: another transaction may be inserting
        // the same link and not have committed yet. Other database errors are logged with their
        // technical text, and the user gets a general message.
        if (e.isDuplicateKey() || e.isLockConflict())
            throw core::ErroreUtente(
                QStringLiteral("Attenzione: il collegamento inserito esiste già"));
        core::SalvaErroreSql(ctx_.GetNumUser(), sql, valori);
        core::RegistraDettaglioTecnico(e.text());
        throw core::ErroreUtente(
            QStringLiteral("Errore interno: impossibile memorizzare le modifiche"));
    }
}

// False means no row matched, for instance because the link had already been removed; this is not
// treated as an error. The count is read before the commit.
bool TDatiProfApp::EliminaCollegamento(const QString& codice, const QString& colore,
                                       const QString& collegato)
{
    db::Database& d = ctx_.IBDatabase1;
    db::Transaction t(d, db::TransactionOptions::main());
    db::Query q(d, t);
    q.setSql({QStringLiteral("DELETE FROM PROFCOL"), QStringLiteral("WHERE (CODICE=:CODICE)"),
              QStringLiteral("AND(COLORE=:COLORE)"),
              QStringLiteral("AND(CODICEPROFCOLL=:COLLEGATO)")});
    q.setString(QStringLiteral("CODICE"), codice);
    q.setString(QStringLiteral("COLORE"), colore);
    q.setString(QStringLiteral("COLLEGATO"), collegato);
    q.execute();
    const bool fatto = q.rowsAffected() > 0;
    t.commit();
    return fatto;
}

// Removes the links that start from this profile. Those of other profiles pointing to it stay, and
// RiferimentiProfApp would still report them.
int TDatiProfApp::AzzeraCollegamenti(const QString& codice)
{
    db::Database& d = ctx_.IBDatabase1;
    db::Transaction t(d, db::TransactionOptions::main());
    db::Query q(d, t);
    q.setSql({QStringLiteral("DELETE FROM PROFCOL"), QStringLiteral("WHERE (CODICE=:CODICE)")});
    q.setString(QStringLiteral("CODICE"), codice);
    q.execute();
    const int n = int(q.rowsAffected());
    t.commit();
    return n;
}

// Clauses begin with AND, so sql must already contain a WHERE condition. Column names go into the
// statement as text and must come from the program, while typed text is bound. Each column should
// appear once, because its name also forms the parameter name. For RAGSOC and "ros" the clause is
// AND(UPPER(RAGSOC) LIKE :CR_RAGSOC), bound to %ROS%.
void AggiungiCriteriContiene(const QList<QPair<QString, QString>>& colonneTesti, QStringList& sql,
                             QHash<QString, QVariant>& valori, QString& sommario)
{
    sommario.clear();
    for (const auto& [colonna, testoDigitato] : colonneTesti) {
        if (testoDigitato.isEmpty())
            continue;
        const QString testo = testoDigitato.toUpper();
        sql << QStringLiteral("AND(UPPER(%1) LIKE :CR_%1)").arg(colonna);
        valori.insert(QStringLiteral("CR_") + colonna,
                      QStringLiteral("%") + core::ConAccentoAcuto(testo) + QStringLiteral("%"));
        // arg with two values replaces both markers in one pass, so a "%1" typed by the user is
        // left as it is.
        sommario += QStringLiteral("UPPER(%1) LIKE %%2%;").arg(colonna, testo);
    }
}

// Code and colour must match exactly, the description only in part. Code A, Rosso and "scuro" give
// the summary CODICE=A;COLORE=Rosso;UPPER(DESCRIZIONE) LIKE %SCURO%; while the query compares
// COLORE with 255. With no criteria, sql is unchanged and the summary is empty.
void AggiungiCriteriColori(const QString& codice, std::optional<int> colore,
                           const QString& nomeColore, const QString& descrizione, QStringList& sql,
                           QHash<QString, QVariant>& valori, QString& sommario)
{
    sommario.clear();
    // Any code, letters as digits: the codes are single characters of either kind.
    if (!codice.isEmpty()) {
        sql << QStringLiteral("AND(CODICE=:CR_CODICE)");
        valori.insert(QStringLiteral("CR_CODICE"), codice);
        sommario += QStringLiteral("CODICE=") + codice + QStringLiteral(";");
    }
    if (colore) {
        sql << QStringLiteral("AND(COLORE=:CR_COLORE)");
        valori.insert(QStringLiteral("CR_COLORE"), *colore);
        sommario += QStringLiteral("COLORE=") + nomeColore + QStringLiteral(";");
    }
    if (!descrizione.isEmpty()) {
        const QString testo = descrizione.toUpper();
        sql << QStringLiteral("AND(UPPER(DESCRIZIONE) LIKE :CR_DESCRIZIONE)");
        valori.insert(QStringLiteral("CR_DESCRIZIONE"),
                      QStringLiteral("%") + core::ConAccentoAcuto(testo) + QStringLiteral("%"));
        sommario += QStringLiteral("UPPER(DESCRIZIONE) LIKE %") + testo + QStringLiteral("%;");
    }
}

} // namespace professionals
