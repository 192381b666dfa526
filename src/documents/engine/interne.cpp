// Internal sub-documents: a document whose body lists several services is split among the
// professionals who performed them, one sub-document of one line per service line, kept in
// the same series table beside the main document.
#include "core/errori/guardia.h"
#include "documents/engine/documenti.h"

#include "core/text/importi.h"

#include "core/archivio/catalogo.h"
#include "core/context/tabx_form.h"
#include "platform/db/mem_table.h"
#include "platform/ui/prompts.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

namespace documents {

namespace {

// The two values of TIPOFATT that a main document takes here: kStdUno for one not split, kStdMolti
// for one with sub-documents. Componi chooses by them where the service lines are read from, so
// changing the type changes the source of the next split. The sub-documents carry "INT UNO"
// instead.
const QString kStdUno = QStringLiteral("STD UNO");
const QString kStdMolti = QStringLiteral("STD MOLTI");

// Plain character constants because Rifiuto carries only the pointer: static storage keeps the
// text valid while the exception travels up to Unita.
const char* const kErroreAzzeramento = "Errore interno durante l'azzeramento delle interne";
const char* const kErroreInserimento = "Errore interno durante l'inserimento delle interne";
const char* const kErrorePrincipale =
    "Errore interno durante il settaggio della fattura principale";

// The two-character counter numbers 99 sub-documents at most.
constexpr int kMassimoInterne = 99;

// The header of the main document as read at one moment. A regeneration copies its date, number,
// client, payment and flags into the new parts, so they must be read from the main row and not
// from a part.
struct Principale
{
    // Stays false when no row has the ID; the other members then keep their defaults, so callers
    // test this before trusting them.
    bool esiste = false;
    QString tipo;
    QDate data;
    QString numero;
    int tipoIva = 0;
    long double percIva = 0;
    long double totaleImporti = 0;
    QString punteggio;
    QString professionista;
    // Kept as variants so that a NULL in the main document remains a NULL when it is copied into
    // the parts.
    QVariant flag2, flag3, cliente, pagamento, nftprof;
};

// Turns an empty text into a NULL as well, so that a blank code is stored as no value. Coerenti
// depends on this: it looks for parts without a professional with IS NULL, which an empty string
// would not match.
QVariant NullSeVuoto(const QVariant& v)
{
    return v.isNull() || v.toString().isEmpty() ? QVariant() : v;
}

// Reads by column position, so the SELECT list and the indexes below must change together. NFTPROF
// comes last, at position 12, because only some series have it: the other positions hold whether
// or not it is selected.
Principale LeggiPrincipale(TTabXForm& ctx, const Serie& s, qint64 id)
{
    Principale p;
    db::Query q(ctx.IBDatabase1, TransazionePrincipale(ctx));
    q.setSql(QStringList{
        QStringLiteral("SELECT TIPOFATT,DATAFATTURA,NFATTURA,TIPOIVA,PERCIVA,TOTALEIMPORTI,"),
        QStringLiteral("PUNTEGGIO,CODICEPROFESSIONISTA,FLAG2,FLAG3,CODICECLIENTE,PAGAMENTO") +
            (s.numeroProfessionista ? QStringLiteral(",NFTPROF") : QString()),
        QStringLiteral("FROM ") + s.testata, QStringLiteral("WHERE ID=:ID")});
    q.setInt(QStringLiteral("ID"), id);
    // Runs in the shared transaction, so inside a regeneration it sees that regeneration's own
    // writes before they are committed.
    q.open();
    if (!q.eof()) {
        p.esiste = true;
        p.tipo = q.field(0).asString();
        p.data = q.field(1).asDate();
        p.numero = q.field(2).asString();
        p.tipoIva = q.field(3).asInt();
        p.percIva = q.field(4).asDouble();
        p.totaleImporti = q.field(5).asDouble();
        p.punteggio = q.field(6).asString();
        p.professionista = q.field(7).asString();
        p.flag2 = NullSeVuoto(q.field(8).asVariant());
        p.flag3 = NullSeVuoto(q.field(9).asVariant());
        p.cliente = NullSeVuoto(q.field(10).asVariant());
        p.pagamento = NullSeVuoto(q.field(11).asVariant());
        if (s.numeroProfessionista)
            p.nftprof = NullSeVuoto(q.field(12).asVariant());
    }
    q.close();
    return p;
}

// The IDs of the parts of a main document, in ascending order. Without a number the search prefix
// would shrink to "INT" alone and could match documents that have nothing to do with this one, so
// an incomplete header yields an empty list.
QList<qint64> Interne(TTabXForm& ctx, const Serie& s, const Principale& p)
{
    if (p.numero.isEmpty() || !p.data.isValid())
        return {};
    return IdInterne(ctx, s, p.data, p.numero);
}

// ":P0,:P1,..." for a list of IDs, with the values to bind.
QString Elenco(const QList<qint64>& ids, QVariantMap& valori, const QString& prefisso)
{
    // IDs 7 and 9 with the prefix "ID" give ":ID0,:ID1" and add ID0=7 and ID1=9 to the values. An
    // empty list gives an empty text, and "IN()" is not valid SQL, so callers must rule out an
    // empty list first.
    QStringList nomi;
    for (qsizetype k = 0; k < ids.size(); ++k) {
        const QString nome = prefisso + QString::number(k);
        nomi << QLatin1Char(':') + nome;
        valori.insert(nome, ids[k]);
    }
    return nomi.join(QLatin1Char(','));
}

// Amounts arrive as doubles from the archive and from the split table, so they are compared
// through their difference and not with ==.
bool Uguali(long double a, long double b)
{
    return ImportoNullo(a - b);
}

// One row of a split table.
struct Riga
{
    // These five members are what a part stores from its row. The table's other columns, RagSoc,
    // Percentuale and NRiga, are not read back.
    QString professionista;
    QString prestazione;
    long double importo = 0;
    long double aliquota = 0;
    long double percentualePrestazione = 0;
};

// Takes the rows in table order, which becomes the order of the sub-documents and of their
// counters. If one of the five columns is missing the result is an empty list, the same as for a
// table without rows.
QList<Riga> RigheTabella(const db::MemTable& t)
{
    QList<Riga> righe;
    const int cProf = t.columnIndex(QStringLiteral("CodiceProfessionista"));
    const int cPrest = t.columnIndex(QStringLiteral("CodicePrestazione"));
    const int cImp = t.columnIndex(QStringLiteral("Importo"));
    const int cAliq = t.columnIndex(QStringLiteral("AliquotaIva"));
    const int cPerc = t.columnIndex(QStringLiteral("PercentualePrestazione"));
    if (cProf < 0 || cPrest < 0 || cImp < 0 || cAliq < 0 || cPerc < 0)
        return righe;
    for (int r = 0; r < t.rowCount(); ++r) {
        // Values go through R2 here, as they do when Componi fills the table, so a table edited
        // elsewhere is compared and stored on the same footing.
        righe << Riga{t.valueAt(r, cProf).toString(), t.valueAt(r, cPrest).toString(),
                      R2(t.valueAt(r, cImp).toDouble()), R2(t.valueAt(r, cAliq).toDouble()),
                      R2(t.valueAt(r, cPerc).toDouble())};
    }
    return righe;
}

// Whether the existing sub-documents already are what the split table asks for: one per row,
// in order, with the row's professional, service, amount, rate and percentage.
bool Diverse(TTabXForm& ctx, const Serie& s, const QList<qint64>& interne,
             const QList<Riga>& righe)
{
    // A different count settles the matter without a query, and equal sizes are what makes
    // indexing righe with the position of a sub-document valid below.
    if (interne.size() != righe.size())
        return true;
    db::Query q(ctx.IBDatabase1, TransazionePrincipale(ctx));
    q.setSql(QStringList{
        QStringLiteral("SELECT A.CODICEPROFESSIONISTA,COALESCE(A.PERCIVA,0) AS PERCIVA,"),
        QStringLiteral("B.PREZZOUNITARIO,B.IMPORTO,B.CODICEPRESTAZIONE,"),
        QStringLiteral("COALESCE(C.PERCENTUALE,B.PERCENTUALE) AS PERC"),
        QStringLiteral("FROM %1 A LEFT JOIN %2 B ON").arg(s.testata, s.righe),
        QStringLiteral("(A.ID=B.IDFATTURA) LEFT JOIN PRESTAZ C ON"),
        QStringLiteral("(A.CODICEPROFESSIONISTA=C.CODICEPROFESSIONISTA)"),
        QStringLiteral("AND(A.CODICEPRESTAZIONE=B.CODICEPRESTAZIONE)"),
        QStringLiteral("WHERE (B.IDFATTURA=:ID)"),
        QStringLiteral("AND(B.CODICEPRESTAZIONE IS NOT NULL)")});
    for (qsizetype i = 0; i < interne.size(); ++i) {
        // Row i is set against the i-th sub-document by ascending ID. This works because
        // InserisciInterne draws the IDs in row order; rows that were merely reordered therefore
        // count as different.
        const Riga& r = righe[i];
        q.setInt(QStringLiteral("ID"), interne[i]);
        q.open();
        // The end-of-data test must come first: a sub-document without a service line returns no
        // row, counts as different, and its fields must not be read.
        const bool diversa = q.eof() || q.field(0).asString() != r.professionista ||
                             !Uguali(q.field(1).asDouble(), r.aliquota) ||
                             !Uguali(q.field(2).asDouble(), r.importo) ||
                             !Uguali(q.field(3).asDouble(), r.importo) ||
                             q.field(4).asString() != r.prestazione ||
                             !Uguali(q.field(5).asDouble(), r.percentualePrestazione);
        // Closed before leaving the loop or going round again, since the same query is opened anew
        // with the next ID.
        q.close();
        if (diversa)
            return true;
    }
    return false;
}

// A write of a regeneration that the archive refused: its statement is saved and the whole
// regeneration is taken back.
struct Rifiuto
{
    // One of the messages above, or null when the code that throws will tell the user itself once
    // the unit has been taken back.
    const char* messaggio;
};

// Gateway for the writes of a regeneration: an archive error becomes a Rifiuto, which Unita
// handles apart from other db::Error exceptions because it already carries the message to show.
void Esegui(TTabXForm& ctx, const Istruzione& i, const char* messaggio)
{
    try {
        i.esegui(ctx.IBDatabase1, TransazionePrincipale(ctx));
    } catch (const db::Error&) {
        // Saved before throwing, because the statement and its values are known only here; the
        // handler in Unita receives just the message.
        i.salvaErrore(ctx);
        throw Rifiuto{messaggio};
    }
}

// Deletes the given documents with their lines. It leaves the main document's type alone, so a
// caller that removes the parts of a split must also see to SegnaPrincipale.
void EliminaInterne(TTabXForm& ctx, const Serie& s, const QList<qint64>& ids)
{
    // A first split has no earlier parts; without this return the statements would end in an empty
    // IN().
    if (ids.isEmpty())
        return;
    QVariantMap valori;
    const QString elenco = Elenco(ids, valori, QStringLiteral("ID"));
    // The lines go first, while the headers that their IDFATTURA refers to still exist. Both
    // statements share the same names and bound values.
    Esegui(ctx,
           {{QStringLiteral("DELETE FROM ") + s.righe,
             QStringLiteral("WHERE IDFATTURA IN(") + elenco + QLatin1Char(')')},
            valori},
           kErroreAzzeramento);
    Esegui(ctx,
           {{QStringLiteral("DELETE FROM ") + s.testata,
             QStringLiteral("WHERE ID IN(") + elenco + QLatin1Char(')')},
            valori},
           kErroreAzzeramento);
}

// Writes one header and one line for each row. It expects the old parts to be gone already, since
// the counters start again from 01, and at most kMassimoInterne rows, since it does not check the
// count itself.
void InserisciInterne(TTabXForm& ctx, const Serie& s, const Principale& p,
                      const QList<Riga>& righe)
{
    // A main document with TIPOIVA 0 gives parts with a NULL tax amount and a total equal to the
    // amount. Any other value gives parts with TIPOIVA 1, each with its single rate in PERCIVA,
    // even where the main document has lines at several rates.
    const bool conIva = p.tipoIva != 0;
    QList<long double> importi, aliquote;
    for (const Riga& r : righe) {
        importi << r.importo;
        aliquote << r.aliquota;
    }
    // Computed for all the rows together and not inside the loop, because the rounding difference
    // of a rate is settled among the rows that share it.
    const QList<long double> iva = IvaInterne(importi, aliquote);
    const int utente = ctx.GetNumUser();
    for (qsizetype k = 0; k < righe.size(); ++k) {
        const Riga& r = righe[k];
        qint64 id = 0;
        // The ID is drawn before the insert because both the header and its line need it. There is
        // no Istruzione to save at this point, so a failure is turned into a Rifiuto directly
        // instead of through Esegui.
        try {
            id = core::ValoreGeneratoreConPasso(s.generatoreId, TransazionePrincipale(ctx), 1);
        } catch (const db::Error&) {
            throw Rifiuto{kErroreInserimento};
        }
        // This list produces both the column names and the parameter names of the INSERT, so a
        // column added here needs a value under the same name in valori, and the other way round.
        QStringList colonne{QStringLiteral("ID"),
                            QStringLiteral("DATAFATTURA"),
                            QStringLiteral("NFATTURA"),
                            QStringLiteral("TIPOFATT"),
                            QStringLiteral("TIPOIVA"),
                            QStringLiteral("FLAG2"),
                            QStringLiteral("FLAG3"),
                            QStringLiteral("PAGAMENTO"),
                            QStringLiteral("CODICECLIENTE"),
                            QStringLiteral("CODICEPROFESSIONISTA"),
                            QStringLiteral("CODICEPRESTAZIONE"),
                            QStringLiteral("TOTALEIMPORTI"),
                            QStringLiteral("PERCIVA"),
                            QStringLiteral("OP1"),
                            QStringLiteral("OP2"),
                            QStringLiteral("IMPORTOIVA"),
                            QStringLiteral("TOTALEFATTURA")};
        // The number is the main one, "INT" and the counter padded to two digits: the parts of
        // document 12 are 12INT01, 12INT02 and so on. IdInterne finds them again by this prefix
        // and by the date, so both must be copied unchanged from the main document.
        QVariantMap valori{{QStringLiteral("ID"), id},
                           {QStringLiteral("DATAFATTURA"), p.data},
                           {QStringLiteral("NFATTURA"),
                            p.numero + QStringLiteral("INT") +
                                QString::number(k + 1).rightJustified(2, QLatin1Char('0'))},
                           {QStringLiteral("TIPOFATT"), QStringLiteral("INT UNO")},
                           {QStringLiteral("TIPOIVA"), conIva ? 1 : 0},
                           {QStringLiteral("FLAG2"), p.flag2},
                           {QStringLiteral("FLAG3"), p.flag3},
                           {QStringLiteral("PAGAMENTO"), p.pagamento},
                           {QStringLiteral("CODICECLIENTE"), p.cliente},
                           {QStringLiteral("CODICEPROFESSIONISTA"), NullSeVuoto(r.professionista)},
                           {QStringLiteral("CODICEPRESTAZIONE"), NullSeVuoto(r.prestazione)},
                           {QStringLiteral("TOTALEIMPORTI"), static_cast<double>(r.importo)},
                           {QStringLiteral("PERCIVA"), static_cast<double>(r.aliquota)},
                           {QStringLiteral("OP1"), utente},
                           {QStringLiteral("OP2"), utente},
                           {QStringLiteral("IMPORTOIVA"),
                            conIva ? QVariant(static_cast<double>(iva[k])) : QVariant()},
                           {QStringLiteral("TOTALEFATTURA"),
                            static_cast<double>(conIva ? R2(r.importo + iva[k]) : r.importo)}};
        // Name and value are added together, and only for series whose table has the column;
        // elsewhere the INSERT would name a column that does not exist.
        if (s.numeroProfessionista) {
            colonne << QStringLiteral("NFTPROF");
            valori.insert(QStringLiteral("NFTPROF"), p.nftprof);
        }
        // Joining with ",:" after a first colon gives VALUES(:ID,:DATAFATTURA,...), in the same
        // order as the column list.
        Esegui(
            ctx,
            {{QStringLiteral("INSERT INTO %1 (%2)").arg(s.testata, colonne.join(QLatin1Char(','))),
              QStringLiteral("VALUES(:%1)").arg(colonne.join(QStringLiteral(",:")))},
             valori},
            kErroreInserimento);

        // Remains empty when the professional has no such service in the price list; the line is
        // written all the same.
        QString descrizione;
        {
            db::Query q(ctx.IBDatabase1, TransazionePrincipale(ctx));
            q.setSql(QStringList{QStringLiteral("SELECT DESCRIZIONE1"),
                                 QStringLiteral("FROM PRESTAZ"),
                                 QStringLiteral("WHERE (CODICEPROFESSIONISTA=:PROFESSIONISTA)"),
                                 QStringLiteral("AND(CODICEPRESTAZIONE=:PRESTAZIONE)")});
            q.setString(QStringLiteral("PROFESSIONISTA"), r.professionista);
            q.setString(QStringLiteral("PRESTAZIONE"), r.prestazione);
            q.open();
            if (!q.eof())
                descrizione = q.field(0).asString();
            q.close();
        }
        // The line of a sub-document is for reference only: a price-list description longer
        // than a line keeps its first line's worth instead of stopping the split.
        Esegui(ctx,
               {{QStringLiteral("INSERT INTO %1 (IDFATTURA,NRIGA,").arg(s.righe),
                 QStringLiteral("QUANTITA,PREZZOUNITARIO,IMPORTO,"),
                 QStringLiteral("CODICEPRESTAZIONE,PERCENTUALE,DESCRIZIONE)"),
                 QStringLiteral("VALUES(:IDFATTURA,1,1,:IMPORTO,:IMPORTO,:CODICEPRESTAZIONE,"
                                ":PERCENTUALE,:DESCRIZIONE)")},
                {{QStringLiteral("IDFATTURA"), id},
                 {QStringLiteral("IMPORTO"), static_cast<double>(r.importo)},
                 {QStringLiteral("CODICEPRESTAZIONE"), r.prestazione},
                 {QStringLiteral("PERCENTUALE"), static_cast<double>(r.percentualePrestazione)},
                 {QStringLiteral("DESCRIZIONE"), descrizione.left(50)}}},
               kErroreInserimento);
    }
}

// Changes the type and the last operator, OP2, but not OP1. It has to run in the same unit as the
// writes on the parts, otherwise the type could say "split" with no parts in place, or the
// reverse.
void SegnaPrincipale(TTabXForm& ctx, const Serie& s, qint64 id, const QString& tipo)
{
    Esegui(ctx,
           {{QStringLiteral("UPDATE %1 SET").arg(s.testata), QStringLiteral("TIPOFATT=:TIPOFATT,"),
             QStringLiteral("OP2=:OP2"), QStringLiteral("WHERE ID=:ID")},
            {{QStringLiteral("TIPOFATT"), tipo},
             {QStringLiteral("OP2"), ctx.GetNumUser()},
             {QStringLiteral("ID"), id}}},
           kErrorePrincipale);
}

// Runs the writes of one regeneration as a unit in the shared transaction and commits them
// together: either the old sub-documents are replaced and the main marked, or nothing of it
// happened (the caller's other pending work is kept either way). The main document's lock,
// held through `blocco`, is let go for the writes and taken again afterwards, also after a
// failure, so that its window goes on holding it.
bool Unita(TTabXForm& ctx, const Serie& s, qint64 principale, db::Transaction* blocco,
           const std::function<void()>& lavoro)
{
    // With no lock passed there is nothing to release or retake, and the principale argument is
    // then not used.
    if (blocco)
        CheckLock(s, *blocco, QString(), false);
    // Stays false when the work throws, so both handlers below need only show a message.
    bool fatto = false;
    try {
        fatto = UnitaDiLavoro(ctx, lavoro);
    } catch (const Rifiuto& r) {
        if (r.messaggio) // none: the caller explains
            ui::prompts().error(QString::fromUtf8(r.messaggio));
    } catch (const db::Error& e) {
        // Reached by errors that did not pass through Esegui, for example a failed read while the
        // table is being composed inside the unit.
        ui::prompts().error(QString::fromUtf8(kErroreInserimento) + QLatin1Char('\n') +
                            core::TestoErroreArchivio(e));
    }
    // Placed after the handlers so that it runs on success and on failure alike.
    if (blocco) {
        const bool ripreso = CheckLock(s, *blocco, QString::number(principale), true);
        // A lock that cannot be taken again makes the result false even when the writes went
        // through: false therefore does not prove that nothing was written.
        fatto = fatto && ripreso;
    }
    return fatto;
}

// The split table as this system defines it, emptied.
void PreparaTabella(db::MemTable& t)
{
    // Starting from a new table drops the rows and columns of an earlier use. The column names
    // must stay the same as those RigheTabella looks up, because a missing one makes it return no
    // rows.
    t = db::MemTable();
    // Codes and names as wide as the archive keeps them.
    t.addColumn(QStringLiteral("CodiceProfessionista"), db::MemTable::Type::String, 20);
    t.addColumn(QStringLiteral("RagSoc"), db::MemTable::Type::String, 120);
    t.addColumn(QStringLiteral("Percentuale"), db::MemTable::Type::Double);
    t.addColumn(QStringLiteral("Importo"), db::MemTable::Type::Double);
    t.addColumn(QStringLiteral("CodicePrestazione"), db::MemTable::Type::String, 20);
    t.addColumn(QStringLiteral("PercentualePrestazione"), db::MemTable::Type::Double);
    t.addColumn(QStringLiteral("AliquotaIva"), db::MemTable::Type::Double);
    t.addColumn(QStringLiteral("NRiga"), db::MemTable::Type::SmallInt);
    t.open();
}

// Fills the split table from what is stored: from the document's own lines if it is not split,
// from the lines of its parts if it is. A missing document, another type or a split without parts
// leaves the table empty but with its columns defined.
void Componi(TTabXForm& ctx, const Serie& s, qint64 id, db::MemTable& t)
{
    PreparaTabella(t);
    const Principale p = LeggiPrincipale(ctx, s, id);
    // The documents whose lines are read: the main one itself, or its parts in its place, never
    // both, or each amount would appear twice.
    QList<qint64> documenti;
    if (p.tipo == kStdUno)
        documenti << id;
    else if (p.tipo == kStdMolti)
        documenti = Interne(ctx, s, p);
    if (documenti.isEmpty())
        return;
    // With TIPOIVA 1 the rate in the main header holds for every row; otherwise the rate is taken
    // row by row.
    const bool unica = p.tipoIva == 1;
    QVariantMap valori;
    const QString elenco = Elenco(documenti, valori, QStringLiteral("ID"));
    db::Query q(ctx.IBDatabase1, TransazionePrincipale(ctx));
    // The lines of a split document all have number 1: the sub-documents' order breaks ties.
    q.setSql(
        QStringList{QStringLiteral("SELECT B.NRIGA,A.CODICEPROFESSIONISTA,C.RAGSOC,B.IMPORTO,"),
                    QStringLiteral("B.CODICEPRESTAZIONE,COALESCE(B.PERCENTUALE,0) AS PERC,"),
                    QStringLiteral("B.ALIQUOTAIVA,COALESCE(D.PERCENTUALE,0) AS PRESTAZ_PERC,"),
                    QStringLiteral("COALESCE(A.PERCIVA,0) AS PERCIVA"),
                    QStringLiteral("FROM %1 A LEFT JOIN %2 B ON").arg(s.testata, s.righe),
                    QStringLiteral("(A.ID=B.IDFATTURA) LEFT JOIN PROFESS C ON"),
                    QStringLiteral("(A.CODICEPROFESSIONISTA=C.CODICE) LEFT JOIN PRESTAZ D ON"),
                    QStringLiteral("(A.CODICEPROFESSIONISTA=D.CODICEPROFESSIONISTA)"),
                    QStringLiteral("AND(B.CODICEPRESTAZIONE=D.CODICEPRESTAZIONE)"),
                    QStringLiteral("WHERE (A.ID IN (") + elenco + QStringLiteral("))"),
                    QStringLiteral("AND(B.CODICEPRESTAZIONE IS NOT NULL)"),
                    QStringLiteral("ORDER BY B.NRIGA,A.ID")});
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        q.setValue(it.key(), it.value());
    for (q.open(); !q.eof(); q.next()) {
        // The field numbers follow the SELECT list above: 3 is the amount, 5 the line's
        // percentage, 6 the line's rate, 7 the price-list percentage and 8 the header's rate.
        const long double importo = q.field(3).asDouble();
        // A part keeps its rate in its sub-document's header, as generated; the line of a
        // sub-document carries none. What is compared is thus what is stored, and a split
        // made again keeps each part's rate.
        const long double aliquota = unica               ? p.percIva
                                     : p.tipo == kStdUno ? q.field(6).asDouble()
                                                         : q.field(8).asDouble();
        t.append();
        t.setValue(QStringLiteral("CodiceProfessionista"), q.field(1).asString());
        t.setValue(QStringLiteral("RagSoc"), q.field(2).asString());
        // The row's share of the main document's total, also when the rows come from the parts: 30
        // out of 120 gives 25. A total of one cent or less, negative ones included, gives 0, which
        // also avoids dividing by zero.
        t.setValue(QStringLiteral("Percentuale"),
                   core::Centesimi(p.totaleImporti) > 1
                       ? static_cast<double>(R2(importo * 100 / p.totaleImporti))
                       : 0.0);
        t.setValue(QStringLiteral("Importo"), static_cast<double>(R2(importo)));
        t.setValue(QStringLiteral("CodicePrestazione"), q.field(4).asString());
        // An unsplit document uses the percentage written on its line, a split one the percentage
        // now in the price list. Either is 0 when absent.
        t.setValue(QStringLiteral("PercentualePrestazione"),
                   static_cast<double>(
                       R2(p.tipo == kStdUno ? q.field(5).asDouble() : q.field(7).asDouble())));
        t.setValue(QStringLiteral("AliquotaIva"), static_cast<double>(R2(aliquota)));
        t.setValue(QStringLiteral("NRiga"), q.field(0).asInt());
    }
    q.close();
    // Appending leaves the table on its last row; the caller gets it back on the first.
    t.first();
}

// The per-service sums of the service lines of some documents.
std::map<QString, long double> SommePerPrestazione(TTabXForm& ctx, const Serie& s,
                                                   const QList<qint64>& documenti)
{
    // Two lines of the same service for 40 and 60 become one entry of 100, so a service may be
    // spread over several lines or parts and still compare equal. Lines without a service code are
    // left out on both sides.
    std::map<QString, long double> somme;
    if (documenti.isEmpty())
        return somme;
    QVariantMap valori;
    const QString elenco = Elenco(documenti, valori, QStringLiteral("ID"));
    db::Query q(ctx.IBDatabase1, TransazionePrincipale(ctx));
    q.setSql(QStringList{QStringLiteral("SELECT A.CODICEPRESTAZIONE,SUM(A.IMPORTO) AS VALORE"),
                         QStringLiteral("FROM %1 A").arg(s.righe),
                         QStringLiteral("WHERE (A.IDFATTURA IN(") + elenco + QStringLiteral("))"),
                         QStringLiteral("AND(A.CODICEPRESTAZIONE IS NOT NULL)"),
                         QStringLiteral("GROUP BY A.CODICEPRESTAZIONE"),
                         QStringLiteral("ORDER BY A.CODICEPRESTAZIONE")});
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        q.setValue(it.key(), it.value());
    for (q.open(); !q.eof(); q.next())
        somme[q.field(0).asString()] = R2(q.field(1).asDouble());
    q.close();
    return somme;
}

// Tells whether the parts still add up to the main document, by three tests: the sums per service,
// the net total, and the presence of a professional. Unlike Diverse it looks at stored data only,
// not at a split table, and does not compare the parts one by one.
bool Coerenti(TTabXForm& ctx, const Serie& s, qint64 id, const Principale& p,
              const QList<qint64>& interne)
{
    const auto principale = SommePerPrestazione(ctx, s, {id});
    const auto divise = SommePerPrestazione(ctx, s, interne);
    // With equal sizes, finding each service of the main document among the parts is enough to
    // prove that the parts have no extra one.
    if (principale.size() != divise.size())
        return false;
    for (const auto& [prestazione, valore] : principale) {
        const auto it = divise.find(prestazione);
        if (it == divise.end() || !Uguali(it->second, valore))
            return false;
    }
    long double totale = 0, iva = 0;
    // Without parts both totals stay 0, so the document passes only if it has no service lines and
    // its own total is within a cent of zero.
    if (!interne.isEmpty()) {
        QVariantMap valori;
        const QString elenco = Elenco(interne, valori, QStringLiteral("ID"));
        db::Query q(ctx.IBDatabase1, TransazionePrincipale(ctx));
        q.setSql(QStringList{QStringLiteral("SELECT SUM(COALESCE(TOTALEFATTURA,0)) AS TOT_FATT,"),
                             QStringLiteral("SUM(COALESCE(IMPORTOIVA,0)) AS TOT_IVA"),
                             QStringLiteral("FROM ") + s.testata,
                             QStringLiteral("WHERE ID IN(") + elenco + QLatin1Char(')')});
        for (auto it = valori.cbegin(); it != valori.cend(); ++it)
            q.setValue(it.key(), it.value());
        q.open();
        // Read without an end-of-data test: a SUM without GROUP BY returns exactly one row.
        totale = q.field(0).asDouble();
        iva = q.field(1).asDouble();
        q.close();
        // Parts that total zero are taken as inconsistent, whatever the main document's total is.
        if (ImportoNullo(totale))
            return false;
    }
    // A tolerance of one cent either way.
    const long double netto = core::Centesimi(iva) <= 1 ? totale : totale - iva;
    // Parts totalling 244.00 with 44.00 of tax have a net of 200.00: a main total of 200.01 still
    // passes, 200.02 does not. A tax sum of one cent or less is not subtracted.
    if (std::llabs(core::Centesimi(netto) - core::Centesimi(p.totaleImporti)) > 1)
        return false;
    // Parts without a professional are a discrepancy only when the main document names one.
    if (!p.professionista.isEmpty() && !interne.isEmpty()) {
        QVariantMap valori;
        const QString elenco = Elenco(interne, valori, QStringLiteral("ID"));
        db::Query q(ctx.IBDatabase1, TransazionePrincipale(ctx));
        // One matching row is enough to answer, so the query stops at the first.
        q.setSql(QStringList{QStringLiteral("SELECT FIRST 1 1"),
                             QStringLiteral("FROM ") + s.testata,
                             QStringLiteral("WHERE (ID IN(") + elenco + QStringLiteral("))"),
                             QStringLiteral("AND(CODICEPROFESSIONISTA IS NULL)")});
        for (auto it = valori.cbegin(); it != valori.cend(); ++it)
            q.setValue(it.key(), it.value());
        q.open();
        const bool senzaProfessionista = !q.eof();
        q.close();
        if (senzaProfessionista)
            return false;
    }
    return true;
}

// Returns true, after warning the user, when the rows exceed the limit: 99 are accepted, 100 are
// not. Since it opens a message, it is called outside the unit of work.
bool TroppeRighe(qsizetype righe)
{
    if (righe <= kMassimoInterne)
        return false;
    ui::prompts().warning(QStringLiteral("Attenzione: la ripartizione ha %1 righe, ma le fatture "
                                         "interne di un documento possono essere al massimo "
                                         "%2. Le fatture interne non sono state generate.")
                              .arg(righe)
                              .arg(kMassimoInterne));
    return true;
}

} // namespace

// No column links a part to its main document: the link is the same date plus a number that begins
// with the main number and "INT". For 12 this finds 12INT01 but neither 12 nor 120INT01. Changing
// the date or number of a main document alone would therefore detach its parts.
QList<qint64> IdInterne(TTabXForm& ctx, const Serie& s, const QDate& data, const QString& numero)
{
    QList<qint64> ids;
    db::Query q(ctx.IBDatabase1, TransazionePrincipale(ctx));
    q.setSql(QStringList{QStringLiteral("SELECT ID"), QStringLiteral("FROM ") + s.testata,
                         QStringLiteral("WHERE (DATAFATTURA=:DATAFATTURA)"),
                         QStringLiteral("AND(NFATTURA STARTING WITH :PREFISSO)"),
                         QStringLiteral("ORDER BY ID")});
    q.setDate(QStringLiteral("DATAFATTURA"), data);
    q.setString(QStringLiteral("PREFISSO"), numero + QStringLiteral("INT"));
    // Ascending ID is the order in which the parts were created, on which Diverse relies to pair
    // them with the rows of the table.
    for (q.open(); !q.eof(); q.next())
        ids << q.field(0).asInt64();
    q.close();
    return ids;
}

// Computes the tax of each row so that, for each rate, the rows add up to the tax on their
// combined amount. Three rows of 10.01 at 22% give 2.20 each, 6.60 in all, while 22% of 30.03 is
// 6.61: the missing cent goes to the first row, which becomes 2.21.
QList<long double> IvaInterne(const QList<long double>& importi,
                              const QList<long double>& aliquote)
{
    QList<long double> iva;
    // Rate (in cents) -> the rows of that rate.
    std::map<qint64, QList<qsizetype>> perAliquota;
    for (qsizetype k = 0; k < importi.size(); ++k) {
        // A list of rates shorter than the amounts is allowed: the rows beyond its end count as
        // rate 0 and get no tax.
        const long double aliquota = k < aliquote.size() ? R2(aliquote[k]) : 0;
        iva << R2(R2(importi[k]) * aliquota / 100);
        // A whole-number key, 2200 for 22%, puts equal rates in the same group without relying on
        // exact equality of floating-point values.
        perAliquota[static_cast<qint64>(std::llround(static_cast<double>(aliquota * 100)))] << k;
    }
    for (const auto& [centesimi, righe] : perAliquota) {
        long double imponibile = 0, somma = 0;
        // The row that will take the difference: the largest by absolute value, so credits count
        // by size too. The strict comparison below keeps the first one on a tie, which makes the
        // result repeatable.
        qsizetype maggiore = righe.first();
        for (qsizetype k : righe) {
            imponibile += R2(importi[k]);
            somma += iva[k];
            if (std::llabs(core::Centesimi(importi[k])) >
                std::llabs(core::Centesimi(importi[maggiore])))
                maggiore = k;
        }
        const long double dovuta =
            R2(imponibile * (static_cast<long double>(centesimi) / 100) / 100);
        // The difference may have either sign. On the largest amount of the group it alters the
        // proportion between tax and amount least.
        iva[maggiore] = R2(iva[maggiore] + dovuta - somma);
    }
    return iva;
}

// A text that is no ID still gets a table with its columns defined, so the caller can use it like
// any other empty split.
void ComponiRipartizioniFatt(TTabXForm& ctx, const Serie& s, const QString& id,
                             db::MemTable& tabella)
{
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave)) {
        PreparaTabella(tabella);
        return;
    }
    Componi(ctx, s, chiave, tabella);
}

// Brings the sub-documents into line with the split table. True means done, nothing to do, or
// declined by the user; false means that there were too many rows, or that the writes or the
// retaking of the lock failed.
bool GeneraFattureInterne(TTabXForm& ctx, const Serie& s, const QString& id, db::MemTable& tabella,
                          bool chiedi, db::Transaction* blocco)
{
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        return true;
    const Principale p = LeggiPrincipale(ctx, s, chiave);
    if (!p.esiste)
        return true;
    const QList<qint64> interne = Interne(ctx, s, p);
    const QList<Riga> righe = RigheTabella(tabella);
    // With no parts yet, any row calls for a split, and an empty table calls for nothing. With
    // parts in place an empty table differs by its count, so going ahead removes the parts.
    bool cambiato = interne.isEmpty() ? !righe.isEmpty() : Diverse(ctx, s, interne, righe);
    if (cambiato && chiedi) {
        // Refusing clears the flag, and the method then leaves as if nothing had changed.
        cambiato = ui::prompts().yesNo(
            interne.isEmpty()
                ? QStringLiteral("Genero le fatture interne ai professionisti inseriti nella "
                                 "ripartizione?")
                : QStringLiteral("Aggiorno le fatture interne ai professionisti inseriti nella "
                                 "ripartizione?"));
    }
    if (!cambiato)
        return true;
    // Checked before Unita, so a refusal neither writes anything nor releases the lock on the
    // document.
    if (TroppeRighe(righe.size()))
        return false;
    // The deletion comes first because the new parts take the same numbers from INT01 on. The
    // header in p was read earlier and remains good for copying: nothing in the unit changes the
    // fields that the parts take from it.
    return Unita(ctx, s, chiave, blocco, [&] {
        EliminaInterne(ctx, s, interne);
        InserisciInterne(ctx, s, p, righe);
        // A split into nothing leaves an ordinary document, not a split one without parts.
        SegnaPrincipale(ctx, s, chiave, righe.isEmpty() ? kStdUno : kStdMolti);
    });
}

// Chooses the action by the stored type: a split document is checked against its parts, and one
// not split but with several service lines is split without asking. Documents of other types,
// sub-documents included, are left alone.
bool CheckFattureInterne(TTabXForm& ctx, const Serie& s, const QString& id,
                         db::Transaction* blocco)
{
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        return true;
    db::Query q(ctx.IBDatabase1, TransazionePrincipale(ctx));
    q.setSql(QStringList{QStringLiteral("SELECT TIPOFATT"), QStringLiteral("FROM ") + s.testata,
                         QStringLiteral("WHERE ID=:ID")});
    q.setInt(QStringLiteral("ID"), chiave);
    q.open();
    const QString tipo = q.eof() ? QString() : q.field(0).asString();
    q.close();
    if (tipo == kStdMolti)
        return ControllaFattureInterne(ctx, s, id, true, blocco);
    if (tipo == kStdUno) {
        // The same query object takes a second statement once closed; its ID must be bound again.
        q.setSql(QStringList{QStringLiteral("SELECT COUNT(*) AS TOT_PREST"),
                             QStringLiteral("FROM ") + s.righe,
                             QStringLiteral("WHERE (IDFATTURA=:ID)"),
                             QStringLiteral("AND(CODICEPRESTAZIONE IS NOT NULL)")});
        q.setInt(QStringLiteral("ID"), chiave);
        q.open();
        const qint64 prestazioni = q.field(0).asInt64();
        q.close();
        // A single service line needs no sub-documents. The table composed here comes from the
        // document's own lines, as its type is still kStdUno.
        if (prestazioni > 1) {
            db::MemTable tabella;
            Componi(ctx, s, chiave, tabella);
            GeneraFattureInterne(ctx, s, id, tabella, false, blocco);
        }
    }
    return true;
}

// Checks the parts against the main document and, with the user's consent, rebuilds them. The
// result tells whether a rebuild failed, not whether the parts agree: it is true as well when the
// user declines or when the document is already posted.
bool ControllaFattureInterne(TTabXForm& ctx, const Serie& s, const QString& id, bool chiedi,
                             db::Transaction* blocco)
{
    qint64 chiave = 0;
    if (!IdDocumento(id, chiave))
        return true;
    const Principale p = LeggiPrincipale(ctx, s, chiave);
    if (!p.esiste)
        return true;
    const QList<qint64> interne = Interne(ctx, s, p);
    if (Coerenti(ctx, s, chiave, p, interne) || !chiedi)
        return true;
    // For a document already posted to the accounts the user is only warned; its parts are not
    // rebuilt.
    if (p.punteggio == QLatin1String("1")) {
        ui::prompts().warning(
            QStringLiteral("Attenzione: fattura già contabilizzata. Ripristinare "
                           "la fattura com'era al momento della "
                           "contabilizzazione"));
        return true;
    }
    if (!ui::prompts().yesNo(QStringLiteral("Attenzione: sono state rilevate delle difformità "
                                            "nelle fatture interne collegate.\r\nAzzerare le "
                                            "interne e rigenerarle?")))
        return true;
    // The main document goes back to an ordinary one and is split again from its own lines,
    // all its rows for its own professional; the old sub-documents stay until the new ones
    // are in place.
    qsizetype troppe = 0;
    // The order matters: the type must go back to kStdUno before Componi, which would otherwise
    // look for the parts just deleted and find none. Componi sees both changes although they are
    // not committed, as it reads through the same transaction.
    const bool fatto = Unita(ctx, s, chiave, blocco, [&] {
        EliminaInterne(ctx, s, interne);
        SegnaPrincipale(ctx, s, chiave, kStdUno);
        db::MemTable tabella;
        Componi(ctx, s, chiave, tabella);
        const QList<Riga> righe = RigheTabella(tabella);
        // The number of rows is known only now, after the deletion. Throwing takes the whole unit
        // back, so the old parts survive, and the null message leaves the explanation to the code
        // after the unit.
        if (righe.size() > kMassimoInterne) {
            troppe = righe.size();
            throw Rifiuto{nullptr};
        }
        // Without service lines there is nothing to split, and the document keeps the kStdUno set
        // above.
        if (!righe.isEmpty()) {
            InserisciInterne(ctx, s, LeggiPrincipale(ctx, s, chiave), righe);
            SegnaPrincipale(ctx, s, chiave, kStdMolti);
        }
    });
    // Shown only once the writes are undone and the lock has been asked for again, so that neither
    // waits on an open message.
    if (troppe > 0)
        TroppeRighe(troppe);
    return fatto;
}

// The IDs are those of the documents to delete, not of their main document, whose type is not
// touched here. Texts that are no ID are skipped, and a list with nothing left counts as success.
bool EliminaFattureInterne(TTabXForm& ctx, const Serie& s, const QStringList& ids)
{
    QList<qint64> chiavi;
    for (const QString& id : ids) {
        qint64 chiave = 0;
        if (IdDocumento(id, chiave))
            chiavi << chiave; // a text that is no ID names no document
    }
    if (chiavi.isEmpty())
        return true;
    return Unita(ctx, s, 0, nullptr, [&] { EliminaInterne(ctx, s, chiavi); });
}

// Gives the main document and its parts the same NFTPROF, unless another document of that
// professional already has it in the same year. The outcome is returned, and altro receives the
// number of the other document only when the result is Usato.
EsitoNumeroProf CambiaNFTProf(TTabXForm& ctx, const Serie& s, const QString& id,
                              const QString& numero, QString& altro)
{
    altro.clear();
    qint64 chiave = 0;
    // Cancellato covers more than a missing document: also a text that is no ID and a series
    // without this number.
    if (!IdDocumento(id, chiave) || !s.numeroProfessionista)
        return EsitoNumeroProf::Cancellato;
    // Set from inside the unit through the capture by reference, because the work's own return
    // value can only say whether to keep the writes.
    EsitoNumeroProf esito = EsitoNumeroProf::Cambiato;
    try {
        UnitaDiLavoro(ctx, [&] {
            const Principale p = LeggiPrincipale(ctx, s, chiave);
            if (!p.esiste) {
                esito = EsitoNumeroProf::Cancellato;
                return false;
            }
            // The document itself comes first, so the IN lists below are never empty. Its parts
            // must be in the list as well: they hold a copy of the number and would otherwise be
            // found as if another document were using it.
            QList<qint64> ids{chiave};
            ids += Interne(ctx, s, p);
            QVariantMap valori;
            const QString elenco = Elenco(ids, valori, QStringLiteral("ID"));
            db::Transaction& t = TransazionePrincipale(ctx);
            // Another document of the professional in the same year with that number, as
            // committed now (the shared transaction's snapshot may be older).
            db::Transaction ora(ctx.IBDatabase1, db::TransactionOptions::readOnly());
            db::Query usato(ctx.IBDatabase1, ora);
            usato.setSql(
                QStringList{QStringLiteral("SELECT FIRST 1 NFATTURA FROM ") + s.testata,
                            QStringLiteral("WHERE (CODICEPROFESSIONISTA=:PROFESSIONISTA)"),
                            QStringLiteral("AND(NFTPROF=:NUMERO)"),
                            QStringLiteral("AND(DATAFATTURA>=:DAL)AND(DATAFATTURA<=:AL)"),
                            QStringLiteral("AND(ID NOT IN (") + elenco + QStringLiteral("))")});
            usato.setString(QStringLiteral("PROFESSIONISTA"), p.professionista);
            usato.setString(QStringLiteral("NUMERO"), numero);
            // A document without a valid date is checked against the current year. The range takes
            // in both 1 January and 31 December.
            const int anno = p.data.isValid() ? p.data.year() : QDate::currentDate().year();
            usato.setDate(QStringLiteral("DAL"), QDate(anno, 1, 1));
            usato.setDate(QStringLiteral("AL"), QDate(anno, 12, 31));
            for (auto it = valori.cbegin(); it != valori.cend(); ++it)
                usato.setValue(it.key(), it.value());
            usato.open();
            if (!usato.eof()) {
                altro = usato.field(0).asString();
                esito = EsitoNumeroProf::Usato;
            }
            usato.close();
            // The separate read-only transaction ends before the update, on either outcome of the
            // search.
            ora.commit();
            if (esito == EsitoNumeroProf::Usato)
                return false;
            db::Query q(ctx.IBDatabase1, t);
            q.setSql(QStringList{QStringLiteral("UPDATE ") + s.testata + QStringLiteral(" SET"),
                                 QStringLiteral("NFTPROF=:NUMERO"),
                                 QStringLiteral("WHERE ID IN (") + elenco + QStringLiteral(")")});
            q.setString(QStringLiteral("NUMERO"), numero);
            for (auto it = valori.cbegin(); it != valori.cend(); ++it)
                q.setValue(it.key(), it.value());
            q.execute();
            // No row updated is treated as a failure: the exception takes the unit back and
            // reaches the handler below, which answers Errore instead of Cambiato.
            if (q.rowsAffected() < 1)
                throw db::Error(QStringLiteral("Nessun documento aggiornato"));
            return true;
        });
    } catch (const db::Error&) {
        return EsitoNumeroProf::Errore;
    }
    return esito;
}

} // namespace documents
