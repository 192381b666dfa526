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

    void scrivi(const QString& sql, const QVariantMap& valori = {})
    {
        db::Transaction t(*archivi.principale);
        db::Query q(*archivi.principale, t);
        q.setSql(sql);
        for (auto it = valori.cbegin(); it != valori.cend(); ++it)
            q.setValue(it.key(), it.value());
        q.execute();
        t.commit();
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
