#pragma once

// A company archive with the document tables and two operators on it (each a context, an
// attachment and a business data module), plus ways to write documents as another program
// would: committed through an attachment of their own.

#include "documents/engine/documenti.h"
#include "support/kestrumf_di_prova.h"

#include <QDate>

namespace test {

inline QDate Oggi()
{
    return QDate::currentDate();
}
inline QDate PrimoGennaio()
{
    return QDate(Oggi().year(), 1, 1);
}
inline QDate AnnoScorso(int mese = 12, int giorno = 31)
{
    return QDate(Oggi().year() - 1, mese, giorno);
}

class ArchivioDocumenti
{
public:
    // With `subito` false the operator comes with apri(), after changes to the archive's
    // structure that an open attachment would keep from being made.
    explicit ArchivioDocumenti(bool subito = true)
    {
        if (subito)
            apri();
    }
    void apri() { archivi.apri(1); }

    core::TDataModuleKestrumF& dm() { return *archivi.a.dm; }
    core::TTabXForm& ctx() { return *archivi.a.ctx; }
    ui::ScriptedPrompts& prompts() { return *archivi.prompts; }

    // A header committed by another attachment; NFATTURA NULL when `numero` is null.
    qint64 testata(const documents::Serie& s, const QDate& data, const QVariant& numero,
                   const QVariantMap& altre = {})
    {
        const qint64 id = ++ultimoId_;
        QStringList colonne{QStringLiteral("ID"), QStringLiteral("DATAFATTURA"),
                            QStringLiteral("NFATTURA")};
        QVariantMap valori{{QStringLiteral("ID"), id},
                           {QStringLiteral("DATAFATTURA"), data},
                           {QStringLiteral("NFATTURA"), numero}};
        for (auto it = altre.cbegin(); it != altre.cend(); ++it) {
            colonne << it.key();
            valori.insert(it.key(), it.value());
        }
        scrivi(QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
                   .arg(s.testata, colonne.join(QLatin1Char(',')),
                        colonne.join(QStringLiteral(",:"))),
               valori);
        return id;
    }

    // A line of a document; a null amount or rate stays NULL.
    void riga(const documents::Serie& s, qint64 id, int n, const QVariant& importo,
              const QVariant& aliquota = {}, const QString& descrizione = {})
    {
        scrivi(QStringLiteral("INSERT INTO %1 (IDFATTURA, NRIGA, QUANTITA, PREZZOUNITARIO, "
                              "IMPORTO, ALIQUOTAIVA, DESCRIZIONE) VALUES (:ID, :N, 1, :I, :I, "
                              ":A, :D)")
                   .arg(s.righe),
               {{QStringLiteral("ID"), id},
                {QStringLiteral("N"), n},
                {QStringLiteral("I"), importo},
                {QStringLiteral("A"), aliquota},
                {QStringLiteral("D"), descrizione}});
    }

    void impostazione(const QString& nome, const QString& valore)
    {
        scrivi(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                              "(GEN_ID(CODICETABXCOUNTER, 1), :N, :T)"),
               {{QStringLiteral("N"), nome}, {QStringLiteral("T"), valore}});
    }

    // A memo setting (TestoComSpe, FraseConsenso730_0 ...).
    void impostazioneMemo(const QString& nome, const QString& valore)
    {
        scrivi(QStringLiteral("INSERT INTO TABX (CODICE, NOME, MEMO) VALUES "
                              "(GEN_ID(CODICETABXCOUNTER, 1), :N, :T)"),
               {{QStringLiteral("N"), nome}, {QStringLiteral("T"), valore}});
    }

    // A row of any table, committed by the other attachment.
    void inserisci(const QString& tabella, const QVariantMap& valori)
    {
        const QStringList colonne = valori.keys();
        scrivi(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
                .arg(tabella, colonne.join(QLatin1Char(',')), colonne.join(QStringLiteral(",:"))),
            valori);
    }

    // Every row of a committed query, its fields joined by "|" (NULL as "-").
    QStringList righe(const QString& sql)
    {
        db::Transaction t(*archivi.principale, db::TransactionOptions::main());
        db::Query q(*archivi.principale, t);
        q.setSql(sql);
        QStringList out;
        for (q.open(); !q.eof(); q.next()) {
            QStringList campi;
            for (int k = 0; k < q.fieldCount(); ++k)
                campi << (q.field(k).isNull() ? QStringLiteral("-") : q.field(k).asString());
            out << campi.join(QLatin1Char('|'));
        }
        q.close();
        t.commit();
        return out;
    }
    // The text of a document: NRIGA and DESCRIZIONE of each line, in order.
    QStringList testo(const documents::Serie& s, qint64 id)
    {
        return righe(QStringLiteral("SELECT NRIGA, DESCRIZIONE FROM %1 WHERE IDFATTURA=%2 "
                                    "ORDER BY NRIGA")
                         .arg(s.righe)
                         .arg(id));
    }

    void scrivi(const QString& sql, const QVariantMap& valori = {})
    {
        test::scriviEntro(*archivi.principale, sql, [&](db::Transaction& t) {
            db::Query q(*archivi.principale, t);
            q.setSql(sql);
            for (auto it = valori.cbegin(); it != valori.cend(); ++it)
                q.setValue(it.key(), it.value());
            q.execute();
        });
        // What was just committed is to be seen by the operator's next statement, as after
        // a refresh of the window.
        rinfresca();
    }

    void rinfresca()
    {
        if (ctx().IBTransaction1.active())
            ctx().IBTransaction1.commit();
    }

    // First field of the first row, read through the other attachment (what is committed).
    QString leggi(const QString& sql) { return archivi.main(sql); }
    int conta(const QString& sql) { return leggi(sql).toInt(); }

    DueOperatori archivi;

private:
    qint64 ultimoId_ = 1000;
};

} // namespace test
