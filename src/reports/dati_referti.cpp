/*
 * Reads and writes report data by SQL over the connection of the context passed to the
 * constructor. Lookups run through Riga, which returns the first row as a map; the lookup methods
 * turn an empty map into an empty list, an empty text or false. A typed document ID passes
 * IdDocumento before it reaches a query, and the series picks the table to read. A new report is
 * inserted from one map that gives both the column names and the bound values. The print tables
 * are created first and then filled, and the search conditions are appended to a query the caller
 * has begun.
 */
#include "reports/dati_referti.h"

#include "core/archivio/codice_progressivo.h"
#include "core/archivio/errore_sql.h"
#include "core/context/tabx_form.h"
#include "core/datamodules/tabelle_stampa.h"
#include "core/text/date_utente.h"
#include "core/text/stringhe.h"
#include "documents/engine/serie.h"
#include "platform/db/db.h"

#include <QDate>
#include <QRegularExpression>

namespace reports {

namespace {

const QString kTabella = QStringLiteral("REFERTI");

// The header table of a series: a fixed name of the engine, never a typed one.
QString Testata(int serie)
{
    // A table name cannot be a bound parameter, so it is joined into the SQL text. An unknown
    // series throws here, before a query runs.
    const documents::Serie* s = documents::serie(serie);
    if (!s)
        throw db::Error(QStringLiteral("Serie di documenti inesistente: ") +
                        QString::number(serie));
    return s->testata;
}

using core::Testo;

} // namespace

// Accepts one to nine digits with optional blanks around them, so the largest value is 999999999
// and fits a signed 32-bit column. " 0042 " gives 42; "-5", "12a", an empty text and a ten-digit
// number give nothing.
std::optional<qint64> IdDocumento(const QString& testo)
{
    static const QRegularExpression intero(QStringLiteral("^\\s*[0-9]{1,9}\\s*$"));
    if (!intero.match(testo).hasMatch())
        return std::nullopt;
    return testo.trimmed().toLongLong();
}

TDatiReferti::TDatiReferti(core::TTabXForm& contesto) : ctx_(contesto) {}

// Asks the schema once and keeps the answer for the life of the object, so a column added later is
// not noticed. If the check throws, conSerie_ stays unset and the next call asks again.
bool TDatiReferti::ConSerie()
{
    if (!conSerie_) {
        db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
        t.start();
        conSerie_ =
            db::isKnownColumn(ctx_.IBDatabase1, t, kTabella, QStringLiteral("SERIEFATTURA"));
        t.commit();
    }
    return *conSerie_;
}

// GeneraDaDocumento does not use this proposal: it receives its code from InserisciConNuovoCodice
// while storing.
QString TDatiReferti::NuovoCodiceReferti()
{
    return core::ProssimoCodice(ctx_.IBDatabase1, kTabella, QStringLiteral("CODICE"));
}

// Runs one SELECT in its own read-only transaction and keeps only the first row. Keys are the
// field names, so two columns of the same name would overwrite one another and need aliases. A row
// whose values are NULL still fills the map, which lets callers read an empty map as "no such
// row".
QVariantMap TDatiReferti::Riga(const QStringList& sql, const QVariantMap& valori)
{
    QVariantMap riga;
    db::Transaction t(ctx_.IBDatabase1, db::TransactionOptions::readOnly());
    t.start();
    db::Query q(ctx_.IBDatabase1, t);
    q.setSql(sql);
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        q.setValue(it.key(), it.value());
    q.open();
    if (!q.eof())
        for (int i = 0; i < q.fieldCount(); ++i)
            riga.insert(q.fieldName(i), q.field(i).asVariant());
    q.close();
    t.commit();
    return riga;
}

// Reads the document in one transaction and stores the report in another. A malformed ID and a
// missing document both end in an empty answer before anything is written, while a failed write
// throws.
QString TDatiReferti::GeneraDaDocumento(const QString& id, int serie)
{
    const std::optional<qint64> numero = IdDocumento(id);
    if (!numero)
        return {};
    // The LEFT JOIN keeps the document even when no PRESTAZ row matches both codes; DESCRIZIONE1
    // is then NULL. An inner join would make such a document look missing.
    const QVariantMap documento =
        Riga({QStringLiteral("SELECT A.CODICECLIENTE,A.CODICEPROFESSIONISTA,"),
              QStringLiteral("B.DESCRIZIONE1"),
              QStringLiteral("FROM ") + Testata(serie) + QStringLiteral(" A"),
              QStringLiteral("LEFT JOIN PRESTAZ B ON"),
              QStringLiteral("(A.CODICEPROFESSIONISTA=B.CODICEPROFESSIONISTA)"),
              QStringLiteral("AND(A.CODICEPRESTAZIONE=B.CODICEPRESTAZIONE)"),
              QStringLiteral("WHERE A.ID=:ID")},
             {{QStringLiteral("ID"), *numero}});
    if (documento.isEmpty())
        return {};
    // The codes are written as the document holds them, an empty one as the empty text.
    QVariantMap valori{{QStringLiteral("IDFATTURA"), *numero},
                       {QStringLiteral("CODICEPAZIENTE"),
                        Testo(documento.value(QStringLiteral("CODICECLIENTE")))},
                       {QStringLiteral("CODICEPROFESSIONISTA"),
                        Testo(documento.value(QStringLiteral("CODICEPROFESSIONISTA")))},
                       {QStringLiteral("DATA"), QDate::currentDate()}};
    // A missing description is stored as NULL, not as an empty text.
    const QString descrizione = Testo(documento.value(QStringLiteral("DESCRIZIONE1")));
    valori.insert(QStringLiteral("PRESTAZIONE"),
                  descrizione.isEmpty() ? QVariant() : QVariant(descrizione));
    // An invoice's series is left NULL, as the host writes it.
    if (ConSerie())
        valori.insert(QStringLiteral("SERIEFATTURA"), serie == 0 ? QVariant() : QVariant(serie));
    // CODICE is added by hand because its value is known only inside the insert callback. The
    // other names come from the keys of valori, walked once, so columns and placeholders stay in
    // step: "(CODICE,CODICEPAZIENTE,...) VALUES(:CODICE,:CODICEPAZIENTE,...)". The names are
    // literals of this method, so joining them brings no typed text into the SQL.
    QStringList colonne{QStringLiteral("CODICE")};
    QStringList segnaposti{QStringLiteral(":CODICE")};
    for (auto it = valori.cbegin(); it != valori.cend(); ++it) {
        colonne << it.key();
        segnaposti << QLatin1Char(':') + it.key();
    }
    const QStringList sql{QStringLiteral("INSERT INTO REFERTI (") +
                              colonne.join(QLatin1Char(',')) + QStringLiteral(") VALUES("),
                          segnaposti.join(QLatin1Char(',')) + QLatin1Char(')')};
    try {
        // The callback works in the transaction and with the code it is handed. It builds a fresh
        // query and changes neither sql nor valori, so it can run again with another code.
        return core::InserisciConNuovoCodice(
            ctx_.IBDatabase1, kTabella, QStringLiteral("CODICE"), 0,
            [&](db::Transaction& t, const QString& codice) {
                db::Query q(ctx_.IBDatabase1, t);
                q.setSql(sql);
                q.setValue(QStringLiteral("CODICE"), codice.toLongLong());
                for (auto it = valori.cbegin(); it != valori.cend(); ++it)
                    q.setValue(it.key(), it.value());
                q.execute();
            });
    } catch (const db::Error&) {
        // The saved values lack CODICE, which existed only inside the callback. The error is
        // thrown on after saving, so the caller still learns that no report was stored.
        QVariantMap salvati = valori;
        core::SalvaErroreSql(ctx_.GetNumUser(), sql, salvati);
        throw;
    }
}

// A document that exists gives exactly two texts, even when its date is NULL: the first is then
// empty. That keeps "found without a date" apart from the empty list for "not found".
QStringList TDatiReferti::DecodificaDocumento(const QString& id, int serie)
{
    const std::optional<qint64> numero = IdDocumento(id);
    if (!numero)
        return {};
    const QVariantMap r =
        Riga({QStringLiteral("SELECT DATAFATTURA,NFATTURA"),
              QStringLiteral("FROM ") + Testata(serie), QStringLiteral("WHERE ID=:ID")},
             {{QStringLiteral("ID"), *numero}});
    if (r.isEmpty())
        return {};
    const QVariant data = r.value(QStringLiteral("DATAFATTURA"));
    return {data.isNull() ? QString() : core::TestoData(data.toDate()),
            Testo(r.value(QStringLiteral("NFATTURA")))};
}

// Malformed text answers false without a query, but an unknown series throws from Testata once the
// ID is well formed.
bool TDatiReferti::EsisteDocumento(const QString& id, int serie)
{
    const std::optional<qint64> numero = IdDocumento(id);
    if (!numero)
        return false;
    return !Riga({QStringLiteral("SELECT ID FROM ") + Testata(serie),
                  QStringLiteral("WHERE ID=:ID")},
                 {{QStringLiteral("ID"), *numero}})
                .isEmpty();
}

QStringList TDatiReferti::DecodificaCliente(const QString& codice)
{
    const QVariantMap r =
        Riga({QStringLiteral("SELECT RAGSOC,INDIRIZZO,CAP,CITTA,PROVINCIA,PI,CF"),
              QStringLiteral("FROM CLIENTI"), QStringLiteral("WHERE CODICE=:CODICE")},
             {{QStringLiteral("CODICE"), core::ConAccentoAcuto(codice)}});
    if (r.isEmpty())
        return {};
    QStringList out;
    // This list, not the SELECT, fixes the order of the result. The frames fill their labels by
    // position and the search frame takes only the first entry, so RAGSOC must stay first.
    for (const char* c : {"RAGSOC", "INDIRIZZO", "CAP", "CITTA", "PROVINCIA", "PI", "CF"})
        out << Testo(r.value(QLatin1String(c)));
    return out;
}

QStringList TDatiReferti::DecodificaProfessionista(const QString& codice)
{
    const QVariantMap r =
        Riga({QStringLiteral("SELECT RAGSOC,TITOLO,ISCROM,SPECIALITA"),
              QStringLiteral("FROM PROFESS"), QStringLiteral("WHERE CODICE=:CODICE")},
             {{QStringLiteral("CODICE"), core::ConAccentoAcuto(codice)}});
    if (r.isEmpty())
        return {};
    QStringList out;
    // The order differs from the SELECT on purpose of position: RagSocProfessionista reads index
    // 2, and the frames' labels follow the same sequence.
    for (const char* c : {"TITOLO", "ISCROM", "RAGSOC", "SPECIALITA"})
        out << Testo(r.value(QLatin1String(c)));
    return out;
}

QString TDatiReferti::RagSocProfessionista(const QString& codice)
{
    // value(2) gives an empty text when the professional is not found and the list is empty, where
    // at(2) would be out of range.
    return DecodificaProfessionista(codice).value(2);
}

// ---------------------------------------------------------------------------------------------
// The print's work tables

void TDatiReferti::CreaTabelle(core::TTabelleStampa& tabelle, bool& righeFallite)
{
    using core::ColonnaStampa;
    // The client and professional columns name the archive columns that PopolaTabelle copies into
    // them. When one side changes its source, the other has to follow.
    const core::DefinizioneTabellaStampa testate{
        {{QStringLiteral("NPAGINA"), QStringLiteral("SMALLINT NOT NULL")},
         {QStringLiteral("CITTA"), QString(), 32, {QStringLiteral("TABX.TESTO")}},
         {QStringLiteral("NOMINATIVOCLIENTE"), QString(), 64, {QStringLiteral("CLIENTI.RAGSOC")}},
         {QStringLiteral("NOMINATIVOPROFESS"),
          QString(),
          70,
          {QStringLiteral("PROFESS.SPECIALITA"), QStringLiteral("PROFESS.TITOLO+PROFESS.RAGSOC")}},
         {QStringLiteral("DATA"), QStringLiteral("DATE")}},
        QStringLiteral("NPAGINA")};
    const core::DefinizioneTabellaStampa righe{
        {{QStringLiteral("NPAGINA"), QStringLiteral("INTEGER NOT NULL")},
         {QStringLiteral("NRIGA"), QStringLiteral("SMALLINT NOT NULL")},
         {QStringLiteral("PRESTAZIONE"), QStringLiteral("BLOB SUB_TYPE 1")},
         {QStringLiteral("TESTO"), QStringLiteral("BLOB SUB_TYPE 1")}},
        QStringLiteral("NPAGINA,NRIGA")};
    // Starting from Testate means that an error raised before the failing part is reported counts
    // as a failure of the header table.
    core::ParteStampa fallita = core::ParteStampa::Testate;
    righeFallite = false;
    try {
        tabelle.CreaTabelle(testate, righe, fallita);
    } catch (const db::Error&) {
        // Set before throwing on, because the reference argument is the caller's only way to tell
        // which of the two tables failed.
        righeFallite = fallita != core::ParteStampa::Testate;
        throw;
    }
}

void TDatiReferti::PopolaTabelle(core::TTabelleStampa& tabelle, const QString& codice)
{
    core::TRiempimentoStampa r(ctx_);
    // CLIENTI and PROFESS both have a RAGSOC, so each gets its own alias to remain distinct in the
    // row map. The LEFT JOINs keep a report whose patient or professional is not in the archive.
    const QList<QVariantMap> referti = r.leggi(
        {QStringLiteral("SELECT A.DATA,A.PRESTAZIONE,A.TESTO,"),
         QStringLiteral("B.RAGSOC AS NOMINATIVOCLIENTE,C.SPECIALITA,"),
         QStringLiteral("C.TITOLO,C.RAGSOC AS RAGSOC_PROF"),
         QStringLiteral("FROM REFERTI A LEFT JOIN CLIENTI B ON"),
         QStringLiteral("(A.CODICEPAZIENTE=B.CODICE)"), QStringLiteral("LEFT JOIN PROFESS C ON"),
         QStringLiteral("(A.CODICEPROFESSIONISTA=C.CODICE)"),
         QStringLiteral("WHERE A.CODICE=:CODICE")},
        {{QStringLiteral("CODICE"), codice.toLongLong()}});
    // A report gone meanwhile still prints its page with the company's city.
    const QVariantMap a = referti.value(0);
    // The speciality wins over the name. Without one, title "Dott." and RAGSOC "ABC" give "Dott.
    // ABC", and a blank title leaves "ABC" with no leading space.
    QString profess = Testo(a.value(QStringLiteral("SPECIALITA"))).trimmed();
    if (profess.isEmpty()) {
        const QString titolo = Testo(a.value(QStringLiteral("TITOLO"))).trimmed();
        const QString ragSoc = Testo(a.value(QStringLiteral("RAGSOC_PROF")));
        profess = titolo.isEmpty() ? ragSoc : titolo + QLatin1Char(' ') + ragSoc;
    }
    const QVariant data = a.value(QStringLiteral("DATA"));
    r.esegui(tabelle.Inserimento(
        core::ParteStampa::Testate,
        {{QStringLiteral("NPAGINA"), 1},
         {QStringLiteral("CITTA"), ctx_.ValoreTabX(QStringLiteral("CittaDitta"), false)},
         {QStringLiteral("NOMINATIVOCLIENTE"),
          Testo(a.value(QStringLiteral("NOMINATIVOCLIENTE")))},
         {QStringLiteral("NOMINATIVOPROFESS"), profess},
         {QStringLiteral("DATA"), data.isNull() ? QVariant() : data}}));
    // The row carries the same NPAGINA as the header, 1, which ties the two tables together.
    // Confirmation follows only after both inserts.
    r.esegui(tabelle.Inserimento(
        core::ParteStampa::Righe,
        {{QStringLiteral("NPAGINA"), 1},
         {QStringLiteral("NRIGA"), 1},
         {QStringLiteral("PRESTAZIONE"), Testo(a.value(QStringLiteral("PRESTAZIONE")))},
         {QStringLiteral("TESTO"), Testo(a.value(QStringLiteral("TESTO")))}}));
    r.conferma();
}

// Each condition starts with AND, so the query received must already have a WHERE condition. A
// criterion that fails its check is left out of the SQL, the values and the summary together: code
// "12" with date "abc" adds only the code condition and "CODICE=12;".
void AggiungiCriteriReferti(const TCriteriReferti& criteri, bool conSerie, QStringList& sql,
                            QHash<QString, QVariant>& valori, QString& sommario)
{
    static const QRegularExpression intero(QStringLiteral("^\\s*[0-9]{1,9}\\s*$"));
    const QString codice = criteri.codice;
    if (!codice.isEmpty() && intero.match(codice).hasMatch()) {
        sql << QStringLiteral("AND(CODICE=:CR_CODICE)");
        valori.insert(QStringLiteral("CR_CODICE"), codice.trimmed().toLongLong());
        sommario += QStringLiteral("CODICE=") + codice + QLatin1Char(';');
    }
    const QString data = criteri.data;
    if (const core::DataLetta d = core::LeggiData(data); !data.isEmpty() && d.ok()) {
        sql << QStringLiteral("AND(DATA=:CR_DATA)");
        valori.insert(QStringLiteral("CR_DATA"), d.data);
        sommario += QStringLiteral("DATA=") + data + QLatin1Char(';');
    }
    const QString id = criteri.idFattura;
    // COALESCE reads the NULL series of an invoice as 0; a plain comparison with 0 would never
    // match NULL. Without the column the ID alone decides.
    if (const std::optional<qint64> n = IdDocumento(id); !id.isEmpty() && n) {
        // The criterion names an invoice: a quote's report with the same ID is another one.
        sql << (conSerie
                    ? QStringLiteral("AND(IDFATTURA=:CR_IDFATTURA)AND(COALESCE(SERIEFATTURA,0)=0)")
                    : QStringLiteral("AND(IDFATTURA=:CR_IDFATTURA)"));
        valori.insert(QStringLiteral("CR_IDFATTURA"), *n);
        sommario += QStringLiteral("IDFATTURA=") + id + QLatin1Char(';');
    }
    const QString paziente = criteri.codicePaziente;
    if (!paziente.isEmpty()) {
        sql << QStringLiteral("AND(CODICEPAZIENTE=:CR_CODICEPAZIENTE)");
        // The search value has its apostrophes converted as in DecodificaCliente, while the
        // summary keeps what the user typed.
        valori.insert(QStringLiteral("CR_CODICEPAZIENTE"), core::ConAccentoAcuto(paziente));
        sommario += QStringLiteral("CODICEPAZIENTE=") + paziente + QLatin1Char(';');
    }
    const QString profess = criteri.codiceProfessionista;
    if (!profess.isEmpty()) {
        sql << QStringLiteral("AND(CODICEPROFESSIONISTA=:CR_CODICEPROFESSIONISTA)");
        valori.insert(QStringLiteral("CR_CODICEPROFESSIONISTA"), core::ConAccentoAcuto(profess));
        sommario += QStringLiteral("CODICEPROFESSIONISTA=") + profess + QLatin1Char(';');
    }
}

} // namespace reports
