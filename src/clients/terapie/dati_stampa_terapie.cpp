/*
 * Turns one therapy plan into the records of a printable document: header records and row records,
 * inserted into two work tables. Fills A and B read the plan through shared SELECT lists, reshape
 * the results with Testata and Riga and insert them one by one; fill C lets the database copy the
 * header and group the rows. Totals added up in this code are kept in whole cents until they are
 * written. A fill opens its own Riempimento and ends with conferma, so CreaTabelle has to run
 * before it and conferma has to be its last step.
 */
#include "clients/terapie/dati_stampa_terapie.h"

#include "core/datamodules/istruzione.h"
#include "core/text/date_utente.h"
#include "core/text/importi.h"
#include "platform/db/db.h"

#include <cmath>
#include <map>

namespace clients {

namespace {

using Colonna = core::ColonnaStampa;

// An entry is a name with an SQL type, or an empty type with a width and the archive column the
// text is copied from. Testata inserts the fields of kTestataFonte under their own names, so a
// field added to that query needs an entry with the same name here.
const QList<Colonna>& ColonneTestate()
{
    static const QList<Colonna> c{
        {"NPAGINA", "SMALLINT NOT NULL"},
        {"NUMEROPAGINA", "SMALLINT"},
        {"DATAT", "DATE"},
        {"NUMERO", "", 12, {"TERAPIE.NUMERO"}},
        {"CLIENTE", "", 10, {"TERAPIE.CLIENTE"}},
        {"NUMEROIMPEGNATIVAA", "", 7, {"TERAPIE.NUMEROIMPEGNATIVAA"}},
        {"NUMEROIMPEGNATIVAB", "", 9, {"TERAPIE.NUMEROIMPEGNATIVAB"}},
        {"DATAIMPEGNATIVA", "DATE"},
        {"DIAGNOSI", "BLOB SUB_TYPE 1"},
        {"DATAINIZIALE", "DATE"},
        {"DATAFINALE", "DATE"},
        {"SOLOESEGUITO", "SMALLINT"},
        {"RAGSOC", "", 64, {"CLIENTI.RAGSOC"}},
        {"PI", "", 11, {"CLIENTI.PI"}},
        {"CF", "", 16, {"CLIENTI.CF"}},
        {"INDIRIZZO", "", 32, {"CLIENTI.INDIRIZZO"}},
        {"CAP", "", 6, {"CLIENTI.CAP"}},
        {"CITTA", "", 32, {"CLIENTI.CITTA"}},
        {"PROVINCIA", "", 4, {"CLIENTI.PROVINCIA"}},
        {"TELEFONO", "", 40, {"CLIENTI.TELEFONO"}},
        {"TELAB", "", 15, {"CLIENTI.TELAB"}},
        {"TELUFF", "", 15, {"CLIENTI.TELUFF"}},
        {"TELCEL", "", 15, {"CLIENTI.TELCEL"}},
        {"TELFAX", "", 15, {"CLIENTI.TELFAX"}},
        {"CELLRICHIAMIEAVVISI", "", 15, {"CLIENTI.CELLRICHIAMIEAVVISI"}},
        {"MEDICOCURANTE", "", 10, {"CLIENTI.MEDICOCURANTE"}},
        {"MEDICOCURANTERAGSOC", "", 64, {"PERSONE.RAGSOC"}},
        {"DATANASCITA", "DATE"},
        {"LUOGONASCITA", "", 32, {"CLIENTI.LUOGONASCITA"}},
        {"NUMEROLIBRETTOSANITARIO", "", 15, {"CLIENTI.NUMEROLIBRETTOSANITARIO"}},
        {"NUMEROASL", "INTEGER", 0, {"CLIENTI.NUMEROASL"}},
        {"NOMEDITTA", "", 64, {"TABX.TESTO"}},
        {"TOTALEFISIO", "DECIMAL(15,2)"},
        {"TOTALENONFISIO", "DECIMAL(15,2)"},
        {"TOTALE", "DECIMAL(15,2)"}};
    return c;
}

// DATA is text here, not a date, because the summary of fill A writes the word "Totali" into it;
// ORA and FIRMA likewise carry a count and a unit price there. PROFESSIONISTADESCRIZIONE names two
// sources, since fill C stores the row's own PROFPERS in it when there is one and the
// professional's description otherwise.
const QList<Colonna>& ColonneRighe()
{
    static const QList<Colonna> c{
        {"NPAGINA", "INTEGER NOT NULL"},
        {"NRIGA", "SMALLINT NOT NULL"},
        {"NUMERORIGA", "SMALLINT"},
        {"DATA", "", 10},
        {"ORA", "", 10},
        {"FIRMA", "", 30},
        {"PROFESSIONISTA", "", 10, {"RIGHTER.PROFESSIONISTA"}},
        {"PROFESSIONISTADESCRIZIONE", "", 30, {"PROFAPP.DESCRIZIONE", "RIGHTER.PROFPERS"}},
        {"PRESTAZIONE", "", 10, {"RIGHTER.PRESTAZIONE"}},
        {"NOTE", "", 15, {"RIGHTER.NOTE"}},
        {"PC", "", 2, {"RIGHTER.PC"}},
        {"PRESTFIS", "SMALLINT"},
        {"PROFPERS", "", 30, {"RIGHTER.PROFPERS"}},
        // A row's own description, or the price list's two joined by a blank.
        {"DESCRPERS", "", 50, {"RIGHTER.DESCRPERS", "PRESTAZ.DESCRIZIONE1+PRESTAZ.DESCRIZIONE2"}},
        {"IMPORTOPERS", "DECIMAL(15,2)"},
        {"NUMEROSEDUTE", "INTEGER"}};
    return c;
}

// Turns the id text into a number to bind: " 12 " gives 12, while "" or "12a" gives a null value.
// An SQL comparison with NULL is not true for any record, so an unreadable id selects no plan.
QVariant Id(const QString& id)
{
    bool ok = false;
    const qint64 n = id.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

// An empty text is written as NULL.
QVariant Valore(const QVariant& v)
{
    if (v.isNull())
        return {};
    // In Qt 6 a variant holding an empty or null QString does not count as null, so text needs
    // this test of its own. A text made of blanks is kept as it is.
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        return {};
    return v;
}

// A summary amount as money: "45,50", "1.260,00".
QString TestoImporto(qint64 centesimi)
{
    return core::FormattaNumero(static_cast<double>(centesimi) / 100.0, QStringLiteral(",0.00"));
}

// What a plan row is worth, as the plan window totals it: the row's own amount, else the list
// price of its service for the professional's linked code, else nothing. The header totals,
// the summary and the grand total all add this, so the paper shows the window's total.
const QStringList kValoreRighe{
    QStringLiteral("FROM RIGHTER A LEFT JOIN PROFAPP B ON (A.PROFESSIONISTA=B.CODICE)"),
    QStringLiteral("LEFT JOIN PRESTAZ C ON (B.CODICECOLLEGAMENTO=C.CODICEPROFESSIONISTA)"),
    QStringLiteral("AND(A.PRESTAZIONE=C.CODICEPRESTAZIONE)"),
    QStringLiteral("WHERE (A.IDTERAPIA=:ID)")};
// Uses the aliases A and C of kValoreRighe, so the two belong in one statement; the WHERE there
// comes last and is open to further AND conditions. The join relies on one PRESTAZ record per
// professional and service: a second one would repeat the plan row and count its amount twice.
const QString kValoreRiga = QStringLiteral("COALESCE(A.IMPORTOPERS,C.PREZZOUNITARIO,0)");

// Whole cents give an exact map key and exact sums, which doubles would not. NULL counts as zero.
qint64 Centesimi(const QVariant& v)
{
    return v.isNull() ? 0 : core::Centesimi(v.toDouble());
}

using Riempimento = core::TRiempimentoStampa;

const QStringList kTestataFonte{
    QStringLiteral("SELECT A.DATA,A.NUMERO,A.CLIENTE,A.NUMEROIMPEGNATIVAA,"),
    QStringLiteral("A.NUMEROIMPEGNATIVAB,A.DATAIMPEGNATIVA,A.DIAGNOSI,"),
    QStringLiteral("A.DATAINIZIALE,A.DATAFINALE,A.SOLOESEGUITO,B.RAGSOC,B.PI,B.CF,"),
    QStringLiteral("B.INDIRIZZO,B.CAP,B.CITTA,B.PROVINCIA,B.TELEFONO,B.TELAB,"),
    QStringLiteral("B.TELUFF,B.TELCEL,B.TELFAX,B.CELLRICHIAMIEAVVISI,"),
    QStringLiteral("B.MEDICOCURANTE,C.RAGSOC AS MEDICOCURANTERAGSOC,B.DATANASCITA,"),
    QStringLiteral("B.LUOGONASCITA,B.NUMEROLIBRETTOSANITARIO,B.NUMEROASL"),
    QStringLiteral("FROM TERAPIE A LEFT JOIN CLIENTI B ON"),
    QStringLiteral("(A.CLIENTE=B.CODICE) LEFT JOIN PERSONE C ON"),
    QStringLiteral("(B.MEDICOCURANTE=C.CODICE)"),
    QStringLiteral("WHERE A.ID=:ID")};

// The header row of page `pagina` from the plan's source row.
QVariantMap Testata(const QVariantMap& fonte, int pagina, const QString& nomeDitta)
{
    // A plan that was not found arrives as an empty map: the loop then copies nothing, and the
    // record holds just the page and the firm's name.
    QVariantMap v;
    v.insert(QStringLiteral("NPAGINA"), pagina);
    // DATA is stored under the name DATAT, and the loop below has to skip it because the header
    // table has no DATA column.
    v.insert(QStringLiteral("DATAT"), Valore(fonte.value(QStringLiteral("DATA"))));
    for (auto it = fonte.cbegin(); it != fonte.cend(); ++it)
        if (it.key() != QLatin1String("DATA"))
            v.insert(it.key(), Valore(it.value()));
    v.insert(QStringLiteral("NOMEDITTA"), Valore(nomeDitta));
    return v;
}

// Ends inside its WHERE clause, so a caller appends its AND conditions first and the ORDER BY
// after them.
const QStringList kRigheFonte{QStringLiteral("SELECT A.NUMERORIGA,A.DATA,A.ORA,A.PROFESSIONISTA,"),
                              QStringLiteral("B.DESCRIZIONE AS PROFESSIONISTADESCRIZIONE,"),
                              QStringLiteral("A.PRESTAZIONE,A.NOTE,A.PC,"),
                              QStringLiteral("A.PRESTFIS,A.PROFPERS,A.DESCRPERS,A.IMPORTOPERS"),
                              QStringLiteral("FROM RIGHTER A LEFT JOIN PROFAPP B ON"),
                              QStringLiteral("(A.PROFESSIONISTA=B.CODICE)"),
                              QStringLiteral("WHERE (A.IDTERAPIA=:ID)")};

// A plan row as the rows table holds it.
QVariantMap Riga(const QVariantMap& r, int pagina, int nriga, int numero)
{
    // nriga must not repeat within a page, while numero, stored as NUMERORIGA, may. The plan's own
    // NUMERORIGA serves to order the rows and is not copied.
    QVariantMap v;
    v.insert(QStringLiteral("NPAGINA"), pagina);
    v.insert(QStringLiteral("NRIGA"), nriga);
    v.insert(QStringLiteral("NUMERORIGA"), numero);
    const QDate data = r.value(QStringLiteral("DATA")).toDate();
    v.insert(QStringLiteral("DATA"),
             data.isValid() ? QVariant(core::TestoData(data)) : QVariant());
    for (const char* c : {"ORA", "PROFESSIONISTA", "PROFESSIONISTADESCRIZIONE", "PRESTAZIONE",
                          "NOTE", "PC", "PROFPERS", "DESCRPERS", "IMPORTOPERS"})
        v.insert(QLatin1String(c), Valore(r.value(QLatin1String(c))));
    // A missing PRESTFIS is written as 0, in line with the COALESCE(A.PRESTFIS,0) tests that split
    // the totals.
    const QVariant fis = r.value(QStringLiteral("PRESTFIS"));
    v.insert(QStringLiteral("PRESTFIS"), fis.isNull() ? 0 : fis.toInt());
    return v;
}

} // namespace

// The context is kept by reference, so it must outlive this object.
TDatiStampaTerapie::TDatiStampaTerapie(core::TTabXForm& contesto)
    : ctx_(contesto), tabelle_(contesto, QStringLiteral("Stampa terapie"))
{
}

void TDatiStampaTerapie::CreaTabelle(core::ParteStampa& fallita)
{
    // Headers are told apart by NPAGINA, rows by NPAGINA and NRIGA together. That is why fill B
    // can restart its row count on the second page, while fill A runs a single count through rows,
    // spacing and summary.
    tabelle_.CreaTabelle({ColonneTestate(), QStringLiteral("NPAGINA")},
                         {ColonneRighe(), QStringLiteral("NPAGINA,NRIGA")}, fallita);
}

// The header goes in first with its totals, then the rows; a mode other than 0 stops there. With 3
// plan rows, interspazio 2 and 2 summary groups, mode 0 gives NRIGA 1 to 3 to the rows, 4 and 5 to
// the spacing, 6 and 7 to the summary and 8 to the grand total.
void TDatiStampaTerapie::PopolaA(const QString& id, int modo, int interspazio)
{
    Riempimento r(ctx_);
    const QVariantMap idv{{QStringLiteral("ID"), Id(id)}};
    const QList<QVariantMap> fonte = r.leggi(kTestataFonte, idv);
    // Adds up the row values in the database, with the condition appended to the open WHERE. SUM
    // over no rows is NULL, which the outer COALESCE turns into 0.
    const auto somma = [&](const QString& condizione) {
        const QList<QVariantMap> s = r.leggi(
            QStringList{QStringLiteral("SELECT COALESCE(SUM(%1),0) AS SOMMA").arg(kValoreRiga)} +
                kValoreRighe + QStringList{condizione},
            idv);
        return s.value(0).value(QStringLiteral("SOMMA"));
    };
    QVariantMap testata =
        Testata(fonte.value(0), 1, ctx_.ValoreTabX(QStringLiteral("RagSocDitta")));
    testata.insert(QStringLiteral("TOTALEFISIO"),
                   somma(QStringLiteral("AND(COALESCE(A.PRESTFIS,0)=1)")));
    testata.insert(QStringLiteral("TOTALENONFISIO"),
                   somma(QStringLiteral("AND(COALESCE(A.PRESTFIS,0)=0)")));
    // Summed without a condition rather than as the two parts together, so a row whose PRESTFIS is
    // neither 0, 1 nor NULL still counts here.
    testata.insert(QStringLiteral("TOTALE"), somma(QString()));
    r.esegui(tabelle_.Inserimento(core::ParteStampa::Testate, testata));

    const QList<QVariantMap> righe = r.leggi(
        kRigheFonte + QStringList{modo == 1 ? QStringLiteral("ORDER BY A.DATA,A.NUMERORIGA")
                                            : QStringLiteral("ORDER BY A.NUMERORIGA")},
        idv);
    int n = 0;
    int fisioterapie = 0;
    for (const QVariantMap& riga : righe) {
        ++n;
        int numero = n;
        // NRIGA stays the running position while physiotherapy rows get their own count. For the
        // sequence other, physiotherapy, other, physiotherapy, NRIGA is 1, 2, 3, 4 and NUMERORIGA
        // is 1, 1, 3, 2.
        if (modo == 1 && riga.value(QStringLiteral("PRESTFIS")).toInt() == 1)
            numero = ++fisioterapie;
        r.esegui(tabelle_.Inserimento(core::ParteStampa::Righe, Riga(riga, 1, n, numero)));
    }
    if (modo != 0) {
        r.conferma();
        return;
    }
    // Zero or a negative interspazio adds nothing. These rows carry a number and no content.
    for (int i = 0; i < interspazio; ++i) {
        ++n;
        r.esegui(
            tabelle_.Inserimento(core::ParteStampa::Righe, {{QStringLiteral("NPAGINA"), 1},
                                                            {QStringLiteral("NRIGA"), n},
                                                            {QStringLiteral("NUMERORIGA"), n}}));
    }
    // The summary: the rows of one service at one price (their own amount, else the list
    // price), and the grand total, in cents. A row with neither service nor amount is worth
    // nothing and is left out.
    const QList<QVariantMap> valori =
        r.leggi(QStringList{QStringLiteral("SELECT A.PRESTAZIONE,%1 AS PREZZO").arg(kValoreRiga)} +
                    kValoreRighe +
                    QStringList{QStringLiteral(
                        "AND(A.PRESTAZIONE IS NOT NULL OR A.IMPORTOPERS IS NOT NULL)")},
                idv);
    // The map counts the rows per service and unit price and also sets the print order: by
    // service, then by rising price. Three rows of one service at 45,50 and one at 40,00 make two
    // groups, worth 4000 and 13650 cents, and the grand total is 17650.
    std::map<std::pair<QString, qint64>, qint64> gruppi;
    for (const QVariantMap& v : valori)
        ++gruppi[{v.value(QStringLiteral("PRESTAZIONE")).toString(),
                  Centesimi(v.value(QStringLiteral("PREZZO")))}];
    qint64 totale = 0;
    bool primo = true;
    for (const auto& [chiave, quante] : gruppi) {
        ++n;
        // toString has turned a NULL service into "", so rows without one share a group; the empty
        // key goes back to NULL here.
        const QVariantMap g{{QStringLiteral("PRESTAZIONE"),
                             chiave.first.isEmpty() ? QVariant() : QVariant(chiave.first)}};
        const qint64 prezzo = chiave.second;
        totale += prezzo * quante;
        // The summary borrows columns of the plan rows. A group of three at 45,50 reads "n° 3" in
        // ORA, "x € 45,50" in FIRMA and "= € 136,50" in PROFESSIONISTADESCRIZIONE.
        r.esegui(tabelle_.Inserimento(
            core::ParteStampa::Righe,
            {{QStringLiteral("NPAGINA"), 1},
             {QStringLiteral("NRIGA"), n},
             {QStringLiteral("NUMERORIGA"), n},
             {QStringLiteral("DATA"), primo ? QVariant(QStringLiteral("Totali")) : QVariant()},
             {QStringLiteral("ORA"), QStringLiteral("n° %1").arg(quante)},
             {QStringLiteral("PROFESSIONISTADESCRIZIONE"),
              QStringLiteral("= € ") + TestoImporto(prezzo * quante)},
             {QStringLiteral("FIRMA"), QStringLiteral("x € ") + TestoImporto(prezzo)},
             {QStringLiteral("PRESTAZIONE"), g.value(QStringLiteral("PRESTAZIONE"))}}));
        primo = false;
    }
    // This row is written even when there are no groups; its amount is then zero and no line
    // carries the "Totali" label.
    ++n;
    r.esegui(tabelle_.Inserimento(core::ParteStampa::Righe,
                                  {{QStringLiteral("NPAGINA"), 1},
                                   {QStringLiteral("NRIGA"), n},
                                   {QStringLiteral("NUMERORIGA"), n},
                                   {QStringLiteral("FIRMA"), QStringLiteral("Totale")},
                                   {QStringLiteral("PROFESSIONISTADESCRIZIONE"),
                                    QStringLiteral("= € ") + TestoImporto(totale)}}));
    r.conferma();
}

// Reads both part totals first because the two headers need them, then writes the headers and
// after them the rows of either page. Both headers are written even if a page has no rows.
void TDatiStampaTerapie::PopolaB(const QString& id)
{
    Riempimento r(ctx_);
    const QVariantMap idv{{QStringLiteral("ID"), Id(id)}};
    const auto somma = [&](const QString& condizione) {
        const QList<QVariantMap> s = r.leggi(
            QStringList{QStringLiteral("SELECT COALESCE(SUM(%1),0) AS SOMMA").arg(kValoreRiga)} +
                kValoreRighe + QStringList{condizione},
            idv);
        // Cents are returned so that adding the two parts below is exact and the division by 100
        // comes last.
        return Centesimi(s.value(0).value(QStringLiteral("SOMMA")));
    };
    const qint64 fisio = somma(QStringLiteral("AND(COALESCE(A.PRESTFIS,0)=1)"));
    const qint64 altre = somma(QStringLiteral("AND(COALESCE(A.PRESTFIS,0)=0)"));
    const QVariantMap fonte = r.leggi(kTestataFonte, idv).value(0);
    const QString ditta = ctx_.ValoreTabX(QStringLiteral("RagSocDitta"));
    for (int pagina : {1, 2}) {
        QVariantMap t = Testata(fonte, pagina, ditta);
        t.insert(QStringLiteral("NUMEROPAGINA"), pagina);
        // The grand total goes on the second page. With 80,00 of other services and 120,00 of
        // physiotherapy, page 1 holds 0, 80 and 0 in these three columns and page 2 holds 120, 0
        // and 200.
        t.insert(QStringLiteral("TOTALEFISIO"), pagina == 2 ? fisio / 100.0 : 0.0);
        t.insert(QStringLiteral("TOTALENONFISIO"), pagina == 1 ? altre / 100.0 : 0.0);
        t.insert(QStringLiteral("TOTALE"), pagina == 2 ? (fisio + altre) / 100.0 : 0.0);
        r.esegui(tabelle_.Inserimento(core::ParteStampa::Testate, t));
    }
    for (int pagina : {1, 2}) {
        const QList<QVariantMap> righe =
            r.leggi(kRigheFonte +
                        QStringList{pagina == 1 ? QStringLiteral("AND(COALESCE(A.PRESTFIS,0)=0)")
                                                : QStringLiteral("AND(COALESCE(A.PRESTFIS,0)=1)"),
                                    QStringLiteral("ORDER BY A.DATA,A.NUMERORIGA")},
                    idv);
        // The count restarts for the new page; NPAGINA keeps the keys distinct.
        int n = 0;
        for (const QVariantMap& riga : righe) {
            ++n;
            r.esegui(tabelle_.Inserimento(core::ParteStampa::Righe, Riga(riga, pagina, n, n)));
        }
    }
    r.conferma();
}

// Unlike fills A and B, an id that matches no plan leaves both tables empty here, because the
// header comes from an INSERT ... SELECT on TERAPIE and the rows from groups that do not exist.
// parte is set before the statement it names, so it is already right when that statement throws.
void TDatiStampaTerapie::PopolaC(const QString& id, QString& parte)
{
    Riempimento r(ctx_);
    const QVariantMap idv{{QStringLiteral("ID"), Id(id)}};
    parte = QStringLiteral("testata");
    // The table name is joined into the text because SQL cannot bind an identifier. The inner
    // query has aliases of its own (A1, B1, C1) and reaches the outer plan through A.ID. TOTALE
    // stays NULL when no row has an amount or a list price.
    r.esegui(
        {{QStringLiteral("INSERT INTO ") + Testate() +
              QStringLiteral(" (NPAGINA,CLIENTE,DATAINIZIALE,DATAFINALE,RAGSOC,PI,CF,"),
          QStringLiteral("INDIRIZZO,CAP,CITTA,PROVINCIA,TOTALE)"),
          QStringLiteral("SELECT 1,A.CLIENTE,A.DATAINIZIALE,A.DATAFINALE,B.RAGSOC,B.PI,B.CF,"),
          QStringLiteral("B.INDIRIZZO,B.CAP,B.CITTA,B.PROVINCIA,"),
          QStringLiteral("(SELECT SUM(COALESCE(A1.IMPORTOPERS,C1.PREZZOUNITARIO))"),
          QStringLiteral("FROM RIGHTER A1 LEFT JOIN PROFAPP B1 ON (A1.PROFESSIONISTA=B1.CODICE)"),
          QStringLiteral(
              "LEFT JOIN PRESTAZ C1 ON (B1.CODICECOLLEGAMENTO=C1.CODICEPROFESSIONISTA)"),
          QStringLiteral("AND(A1.PRESTAZIONE=C1.CODICEPRESTAZIONE) WHERE A1.IDTERAPIA=A.ID)"),
          QStringLiteral("FROM TERAPIE A LEFT JOIN CLIENTI B ON (A.CLIENTE=B.CODICE)"),
          QStringLiteral("WHERE A.ID=:ID")},
         idv});
    parte = QStringLiteral("righe");
    // The amount is not part of the grouping, but the descriptions are: two rows alike except for
    // amounts of 40,00 and 45,50 become one line with NUMEROSEDUTE 2 and 85,50, while a different
    // DESCRPERS starts a new line. COUNT(*) also counts rows without any amount.
    const QList<QVariantMap> gruppi = r.leggi(
        {QStringLiteral("SELECT A.PROFESSIONISTA, COALESCE(A.PROFPERS,B.DESCRIZIONE) AS "
                        "PROFESSIONISTADESCRIZIONE,"),
         QStringLiteral("A.PRESTAZIONE, A.DESCRPERS, C.DESCRIZIONE1, C.DESCRIZIONE2,"),
         QStringLiteral("SUM(COALESCE(A.IMPORTOPERS,C.PREZZOUNITARIO)) AS IMPORTOPERS,"),
         QStringLiteral("COUNT(*) AS NUMEROSEDUTE"),
         QStringLiteral("FROM RIGHTER A LEFT JOIN PROFAPP B ON (A.PROFESSIONISTA=B.CODICE)"),
         QStringLiteral("LEFT JOIN PRESTAZ C ON (B.CODICECOLLEGAMENTO=C.CODICEPROFESSIONISTA)"),
         QStringLiteral("AND(A.PRESTAZIONE=C.CODICEPRESTAZIONE)"),
         QStringLiteral("WHERE A.IDTERAPIA=:ID"),
         QStringLiteral("GROUP BY A.PROFESSIONISTA, A.PRESTAZIONE, A.PROFPERS, B.DESCRIZIONE,"),
         QStringLiteral("A.DESCRPERS, C.DESCRIZIONE1, C.DESCRIZIONE2"),
         QStringLiteral("ORDER BY A.PROFESSIONISTA, A.PRESTAZIONE, A.PROFPERS, A.DESCRPERS")},
        idv);
    // Numbered here: any number of groups prints, each its own row number.
    int n = 0;
    for (const QVariantMap& g : gruppi) {
        // The list description replaces a NULL DESCRPERS, not an empty one. "AB" and "CD" give "AB
        // CD"; if the second part is missing, the outer trim removes the blank left behind.
        QString descrizione = g.value(QStringLiteral("DESCRPERS")).toString();
        if (g.value(QStringLiteral("DESCRPERS")).isNull())
            descrizione = (g.value(QStringLiteral("DESCRIZIONE1")).toString().trimmed() +
                           QLatin1Char(' ') + g.value(QStringLiteral("DESCRIZIONE2")).toString())
                              .trimmed();
        r.esegui(tabelle_.Inserimento(
            core::ParteStampa::Righe,
            {{QStringLiteral("NPAGINA"), 1},
             {QStringLiteral("NRIGA"), ++n},
             {QStringLiteral("PROFESSIONISTA"), Valore(g.value("PROFESSIONISTA"))},
             {QStringLiteral("PROFESSIONISTADESCRIZIONE"),
              Valore(g.value("PROFESSIONISTADESCRIZIONE"))},
             {QStringLiteral("PRESTAZIONE"), Valore(g.value("PRESTAZIONE"))},
             {QStringLiteral("DESCRPERS"), Valore(descrizione)},
             {QStringLiteral("IMPORTOPERS"), g.value(QStringLiteral("IMPORTOPERS"))},
             {QStringLiteral("NUMEROSEDUTE"), g.value(QStringLiteral("NUMEROSEDUTE"))}}));
    }
    r.conferma();
}

} // namespace clients
