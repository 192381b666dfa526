/*
 * Turns one document of a series into the two print tables, page heads and page rows, and offers
 * the small reads and the update that go with a print. CreaTabelle comes first and builds the
 * invoice or the estimate layout; the matching Popola method then reads the document, lays it out
 * and confirms the whole fill at its end. Page breaks are decided here: heads are keyed by NPAGINA
 * and rows by NPAGINA and NRIGA. PagineFattura and ImpaginaPreventivo do that arithmetic without
 * touching a database. Estimate amounts are summed in whole cents, so that subtotals and
 * remainders carry no floating-point drift.
 */
#include "documents/stampa/dati_stampa_documenti.h"

#include "core/datamodules/data_module_kestrumf.h"
#include "core/text/importi.h"

#include <QDate>
#include <QSet>

#include <cmath>

namespace documents {

namespace {

using core::ColonnaStampa;
using core::ParteStampa;

QString L(const char* testo)
{
    return QString::fromLatin1(testo);
}

// A column that was not read gives an empty text, the same as an empty one; the Popola methods
// rely on this when the document's row is not found.
QString Testo(const QVariantMap& m, const char* colonna)
{
    return m.value(L(colonna)).toString();
}

// NULL and the empty text are treated alike, but a text of blanks is not empty here; callers that
// want it to be so trim it themselves.
bool Vuoto(const QVariantMap& m, const char* colonna)
{
    const QVariant v = m.value(L(colonna));
    return v.isNull() || v.toString().isEmpty();
}

// The value as read, or `seVuoto` when it is empty.
QVariant O(const QVariantMap& m, const char* colonna, const QVariant& seVuoto = {})
{
    return Vuoto(m, colonna) ? seVuoto : m.value(L(colonna));
}

// "1" gives 1, anything else 0.
int Flag(const QVariantMap& m, const char* colonna)
{
    return Testo(m, colonna).trimmed() == u"1" ? 1 : 0;
}

// Amounts become integers before they are added or compared: 12.34 gives 1234, and an empty value
// gives 0.
qint64 Centesimi(const QVariant& v)
{
    if (v.isNull() || v.toString().isEmpty())
        return 0;
    return core::Centesimi(static_cast<long double>(v.toDouble()));
}

// A text column as wide as the archive columns it copies, and at least `larghezza`.
ColonnaStampa Da(const char* nome, int larghezza, const QString& fonte)
{
    // "|" separates alternative sources, each of which must fit the column. Joined sources written
    // with "+" are passed on as one entry.
    return ColonnaStampa{L(nome), QString(), larghezza, fonte.split(u'|')};
}

// A column with a fixed SQL type, which does not follow the width of any archive column.
ColonnaStampa T(const char* nome, const char* tipo)
{
    return ColonnaStampa{L(nome), L(tipo)};
}

} // namespace

TPagineFattura PagineFattura(int righe, int righePerPagina)
{
    // At least one row per page, which also keeps the division below from dividing by zero.
    const int m = std::max(1, righePerPagina);
    TPagineFattura p;
    // Rounds up: 23 rows at 10 per page give (23 + 9) / 10 = 3 pages and 30 - 23 = 7 filler rows.
    // No rows still give one page, made of 10 fillers; 20 rows give 2 pages and no filler.
    p.pagine = std::max(1, (std::max(0, righe) + m - 1) / m);
    p.riempimento = m * p.pagine - std::max(0, righe);
    return p;
}

// Lays out the estimate as rows with page, position and type: 1 group heading, 2 blank row under
// it, 3 line, 4 group subtotal, 5 spacer, 7 amount outside the groups, 6 closing page. Lines must
// arrive sorted by group, because a group that came back later would get a second heading and
// subtotal. `pagine` and `urgenti` are results, the latter in cents.
QList<TRigaPreventivo> ImpaginaPreventivo(const QList<TLineaPreventivo>& tutte, int righePerPagina,
                                          int& pagine, qint64& urgenti,
                                          const QList<TVocePreventivo>& voci)
{
    // A group made of blank lines alone is dropped with its heading and subtotal; blank lines
    // inside a group that has real ones are kept.
    QSet<QString> gruppiConRighe;
    for (const TLineaPreventivo& l : tutte)
        if (!l.vuota)
            gruppiConRighe.insert(l.gruppo);
    QList<TLineaPreventivo> linee;
    for (const TLineaPreventivo& l : tutte)
        if (gruppiConRighe.contains(l.gruppo))
            linee << l;
    const int m = std::max(1, righePerPagina);
    QList<TRigaPreventivo> r;
    // `n` is the next free row and may reach m + 1, meaning the page is full. The page changes
    // just before something more is written, so a full page is not followed by an empty one.
    int p = 1, n = 1;
    // Starts empty, so lines without a group code that come first are printed with no heading,
    // though they still get a subtotal.
    QString gruppo;
    qint64 subtotale = 0;
    urgenti = 0;
    const auto aggiungi = [&](int tipo, QVariantMap valori = {}) {
        r << TRigaPreventivo{p, n, tipo, std::move(valori)};
        ++n;
    };
    for (qsizetype i = 0; i < linee.size();) {
        const TLineaPreventivo& l = linee[i];
        if (n > m) {
            ++p;
            n = 1;
        }
        // With 10 rows per page, a heading can start at row 6 at the latest: 6 + 4 is not above
        // 10, which leaves rows 8 to 10 for lines. At row 7 it moves to the next page.
        if (l.gruppo != gruppo) {
            // A heading needs room for itself, its blank row and a line or two.
            if (m < n + 4) {
                ++p;
                n = 1;
            }
            aggiungi(1, {{L("DESCRIZIONE"), l.descrizioneGruppo}});
            gruppo = l.gruppo;
            aggiungi(2);
        }
        const qint64 importo = Centesimi(l.importo);
        aggiungi(3, {{L("QUANTITA"), l.quantita},
                     {L("DESCRIZIONE"), l.descrizione.toString()},
                     {L("IMPORTO"), l.importo},
                     {L("DENTE"), l.dente.toString()},
                     {L("URGENTE"), l.urgente ? 1 : 0}});
        subtotale += importo;
        if (l.urgente)
            urgenti += importo;
        // Checked here because a subtotal may follow at once and must not land on row m + 1.
        if (n > m) {
            ++p;
            n = 1;
        }
        ++i;
        // `i` already points to the next line: while the group is the same, no subtotal is due.
        if (i < linee.size() && linee[i].gruppo == gruppo)
            continue;
        aggiungi(4, {{L("IMPORTO"), static_cast<double>(subtotale) / 100.0}});
        subtotale = 0;
        // The spacer is left out at the top of a page, and also on its last row, where it would
        // separate nothing. With 10 rows per page and a first group of two lines, the subtotal is
        // on row 5 and the spacer on row 6, so the next heading opens page 2.
        if (i < linee.size() && n > 1 && n < m)
            aggiungi(5);
    }
    // What the total holds besides the groups, after them, so that the paper adds up.
    if (!voci.isEmpty() && n > 1 && n < m)
        aggiungi(5);
    // These amounts can run over several pages like the lines, but stay out of the subtotals and
    // of `urgenti`.
    for (const TVocePreventivo& v : voci) {
        if (n > m) {
            ++p;
            n = 1;
        }
        aggiungi(7, {{L("DESCRIZIONE"), v.descrizione},
                     {L("IMPORTO"), static_cast<double>(v.centesimi) / 100.0}});
    }
    // The closing row has a page to itself, so the result has at least two pages, even with no
    // lines at all.
    ++p;
    n = 1;
    aggiungi(6);
    pagine = p;
    return r;
}

// Gives for example "20100 Milano (MI)"; an empty city or province is left out together with its
// blank or brackets.
QString CittaCliente(const QString& cap, const QString& citta, const QString& provincia)
{
    QString t = cap;
    if (!citta.isEmpty())
        t += u' ' + citta;
    if (!provincia.isEmpty())
        t += QStringLiteral(" (") + provincia + u')';
    return t;
}

// Both codes are joined by a backslash; when one is missing the other stands alone, without the
// separator.
QString CodiciCliente(const QString& cf, const QString& pi)
{
    if (pi.isEmpty())
        return cf;
    return cf.isEmpty() ? pi : cf + u'\\' + pi;
}

// `preventivo` chooses the layout that CreaTabelle builds, so it must agree with the Popola method
// called later: TIPOPAGINA and TOTURGENTE, for instance, exist in the estimate layout alone.
TDatiStampaDocumenti::TDatiStampaDocumenti(core::TTabXForm& contesto, const Serie& serie,
                                           const QString& id, bool preventivo)
    : ctx_(contesto), serie_(serie), id_(id), preventivo_(preventivo),
      tabelle_(contesto, QStringLiteral("Stampa documenti"))
{
}

void TDatiStampaDocumenti::CreaTabelle(core::ParteStampa& fallita)
{
    const QString t = serie_.testata + u'.';
    const QString r = serie_.righe + u'.';
    if (preventivo_) {
        const core::DefinizioneTabellaStampa testate{
            {T("NPAGINA", "SMALLINT NOT NULL"), T("DATAFATTURA", "DATE"),
             Da("NFATTURA", 12, t + L("NFATTURA")), Da("RAGSOC", 64, L("CLIENTI.RAGSOC")),
             Da("INDIRIZZO", 32, L("CLIENTI.INDIRIZZO")), Da("CAP", 6, L("CLIENTI.CAP")),
             Da("CITTA", 32, L("CLIENTI.CITTA")), Da("PROVINCIA", 4, L("CLIENTI.PROVINCIA")),
             T("TOTALEFATTURA", "DECIMAL(15,2)"), T("DURATAPIANO", "INTEGER"),
             T("PERIODCONTROLLI", "INTEGER"), T("TOTURGENTE", "DECIMAL(15,2)"),
             T("TIPOPAGINA", "INTEGER")},
            QStringLiteral("NPAGINA")};
        // DESCRIZIONE has two sources because heading rows carry the group's description in the
        // same column as the lines' own.
        const core::DefinizioneTabellaStampa righe{
            {T("NPAGINA", "INTEGER NOT NULL"), T("NRIGA", "SMALLINT NOT NULL"),
             T("QUANTITA", "DECIMAL(15,2)"),
             Da("DESCRIZIONE", 50, r + L("DESCRIZIONE|GRPREST.DESCRIZIONEGRUPPO")),
             T("IMPORTO", "DECIMAL(15,2)"), Da("DENTE", 3, r + L("DENTE")),
             T("URGENTE", "SMALLINT"), T("TIPORIGA", "SMALLINT")},
            QStringLiteral("NPAGINA,NRIGA")};
        tabelle_.CreaTabelle(testate, righe, fallita);
        return;
    }
    QList<ColonnaStampa> testata{T("NPAGINA", "SMALLINT NOT NULL"), T("FLAG1", "DECIMAL(15,2)"),
                                 T("FLAG2", "SMALLINT"), T("TOTALEFATTURA", "DECIMAL(15,2)")};
    // Series with a professional's number have NFTPROF where the others have PAGAMENTO.
    // PopolaFattura makes the same choice twice, in its SELECT and in the row it writes, and the
    // three places must stay in step.
    if (serie_.numeroProfessionista)
        testata << Da("NFTPROF", 12, t + L("NFTPROF"));
    else
        testata << T("PAGAMENTO", "SMALLINT");
    testata << T("DATAFATTURA", "DATE") << Da("NFATTURA", 12, t + L("NFATTURA"))
            << T("TIPOIVA", "SMALLINT");
    // The same names are listed again in PopolaFattura, which copies them one by one; a column
    // added here has to be added there and in its SELECT.
    for (const char* c :
         {"IMPONIBILE1", "ALIQUOTA1", "IMPOSTA1", "IMPONIBILE2", "ALIQUOTA2", "IMPOSTA2",
          "IMPONIBILE3", "ALIQUOTA3", "IMPOSTA3", "TOTALEIMPORTI", "PERCIVA", "IMPORTOIVA"})
        testata << T(c, "DECIMAL(15,2)");
    // CITTA and CFPI hold joined texts, so their sources are sums of columns; 28 is a fiscal code
    // of 16, the separator and a VAT number of 11. CF and PI further on belong to the
    // professional, not to the client. DATIDITTA ends like the company columns but holds just "Si"
    // or "No", which is why the loop below passes over it.
    testata << Da("RAGSOCCLIENTE", 64, L("CLIENTI.RAGSOC"))
            << Da("INDIRIZZO", 32, L("CLIENTI.INDIRIZZO"))
            << Da("CITTA", 78, L("CLIENTI.CAP+CLIENTI.CITTA+CLIENTI.PROVINCIA"))
            << Da("CFPI", 28, L("CLIENTI.CF+CLIENTI.PI")) << T("DATANASCITA", "DATE")
            << Da("LUOGONASCITA", 32, L("CLIENTI.LUOGONASCITA"))
            << Da("CITTARESIDENZA", 32, L("CLIENTI.CITTA")) << Da("TITOLO", 5, L("PROFESS.TITOLO"))
            << Da("RAGSOC", 64, L("PROFESS.RAGSOC"))
            << Da("SPECIALITA", 70, L("PROFESS.SPECIALITA"))
            << Da("INDIRIZZOPROF", 32, L("PROFESS.INDIRIZZO"))
            << Da("CITTAPROF", 32, L("PROFESS.CITTA")) << Da("CF", 16, L("PROFESS.CF"))
            << Da("PI", 11, L("PROFESS.PI")) << ColonnaStampa{L("TITOLO1"), L("VARCHAR(64)")}
            << ColonnaStampa{L("DATIDITTA"), L("VARCHAR(2)")}
            << ColonnaStampa{L("INDIRIZZODITTA"), QString(), 32}
            << ColonnaStampa{L("CAPDITTA"), QString(), 5}
            << ColonnaStampa{L("CITTADITTA"), QString(), 32}
            << ColonnaStampa{L("PROVINCIADITTA"), QString(), 2}
            << ColonnaStampa{L("PIDITTA"), QString(), 11} << T("BOLLOVIRTUALE", "SMALLINT")
            << ColonnaStampa{L("TIPODOCUMENTO"), L("VARCHAR(12)")}
            << T("INIBIZIONEBOLLO", "SMALLINT") << T("SPESEAMMINISTRATIVE", "DECIMAL(15,2)")
            << T("ESCLUSIONESPESEAMMINISTRATIVE", "SMALLINT");
    // The company's settings are as long as the practice typed them.
    for (ColonnaStampa& c : testata)
        if (c.nome.endsWith(QLatin1String("DITTA")) && c.nome != u"DATIDITTA")
            c.fonti = {L("TABX.TESTO")};
    const core::DefinizioneTabellaStampa testate{testata, QStringLiteral("NPAGINA")};
    const core::DefinizioneTabellaStampa righe{
        {T("NPAGINA", "INTEGER NOT NULL"), T("NRIGA", "SMALLINT NOT NULL"),
         T("QUANTITA", "DECIMAL(15,2)"), Da("DESCRIZIONE", 50, r + L("DESCRIZIONE")),
         T("PREZZOUNITARIO", "DECIMAL(15,2)"), T("IMPORTO", "DECIMAL(15,2)"),
         Da("CODICEPRESTAZIONE", 10, r + L("CODICEPRESTAZIONE")),
         T("PERCENTUALE", "DECIMAL(15,2)"), T("ALIQUOTAIVA", "DECIMAL(15,2)")},
        QStringLiteral("NPAGINA,NRIGA")};
    tabelle_.CreaTabelle(testate, righe, fallita);
}

// Writes the same head on each page, then the document's lines, then blank rows down to the bottom
// of the last page, so that each page has exactly `m` rows.
void TDatiStampaDocumenti::PopolaFattura(int righePerPagina, bool datiDitta)
{
    const int m = std::max(1, righePerPagina);
    core::TRiempimentoStampa r(ctx_);
    const QVariantMap id{{L("ID"), id_}};
    const QList<QVariantMap> linee =
        r.leggi({L("SELECT NRIGA,QUANTITA,DESCRIZIONE,PREZZOUNITARIO,IMPORTO,"),
                 L("CODICEPRESTAZIONE,PERCENTUALE,ALIQUOTAIVA"), L("FROM ") + serie_.righe,
                 L("WHERE IDFATTURA = :ID"), L("ORDER BY NRIGA")},
                id);
    // Counted before the heads are written, since each page needs one. It uses the same `m` as the
    // row loops below; otherwise rows could fall on a page with no head.
    const TPagineFattura pagine = PagineFattura(static_cast<int>(linee.size()), m);
    const bool prof = serie_.numeroProfessionista;
    // Rows come back as maps keyed by column name, so names shared by client and professional need
    // aliases, or one value would hide the other. The left joins keep the document even when its
    // client or professional is not found.
    const QList<QVariantMap> testate = r.leggi(
        {L("SELECT A.FLAG1,A.FLAG2,A.TOTALEFATTURA,"), prof ? L("A.NFTPROF,") : L("A.PAGAMENTO,"),
         L("A.DATAFATTURA,A.NFATTURA,A.TIPOIVA,A.IMPONIBILE1,A.ALIQUOTA1,"),
         L("A.IMPOSTA1,A.IMPONIBILE2,A.ALIQUOTA2,A.IMPOSTA2,A.IMPONIBILE3,"),
         L("A.ALIQUOTA3,A.IMPOSTA3,A.TOTALEIMPORTI,A.PERCIVA,A.IMPORTOIVA,"),
         L("B.RAGSOC AS RAGSOCCLIENTE,B.INDIRIZZO,B.CAP,B.CITTA,"),
         L("B.PROVINCIA,B.CF,B.PI,B.DATANASCITA,B.LUOGONASCITA,"),
         L("B.CITTA AS CITTARESIDENZA,C.TITOLO,C.RAGSOC,C.SPECIALITA,"),
         L("C.INDIRIZZO AS INDIRIZZOPROF,C.CITTA AS CITTAPROF,"),
         L("C.CF AS CFPROF,C.PI AS PIPROF,"), L("C.NOTE,A.BOLLOVIRTUALE"), L(",A.INIBIZIONEBOLLO"),
         L(",A.SPESEAMMINISTRATIVE"), L(",A.ESCLUSIONESPESEAMMINISTRATIVE"),
         L("FROM ") + serie_.testata + L(" A LEFT JOIN CLIENTI B ON"),
         L("(A.CODICECLIENTE=B.CODICE)"), L("LEFT JOIN PROFESS C ON"),
         L("(A.CODICEPROFESSIONISTA=C.CODICE)"), L("WHERE A.ID = :ID")},
        id);
    // When the document is not found this is an empty map, and the row below is filled with empty
    // values and zeros.
    const QVariantMap h = testate.value(0);
    QString titolo1;
    core::TDataModuleKestrumF::EstraiDatoDalleNote(Testo(h, "NOTE"), L("TITOLO1:"), titolo1);
    // Indexed by the series number, which must be between 0 and 4; a further series needs its own
    // entry.
    static const char* const kTipi[5] = {"FATTURE", "PREFATTURE", "FATTURE2", "FATTURE3",
                                         "FATTUREPROF"};
    // Flags and codes that are empty are written as 0, while empty amounts, dates and texts stay
    // null. TITOLO1 is cut to 64 characters, the width given to the column in CreaTabelle.
    QVariantMap riga{
        {L("FLAG1"), O(h, "FLAG1", 0)},
        {L("FLAG2"), O(h, "FLAG2", 0)},
        {L("TOTALEFATTURA"), O(h, "TOTALEFATTURA")},
        {L("DATAFATTURA"), O(h, "DATAFATTURA")},
        {L("NFATTURA"), O(h, "NFATTURA")},
        {L("TIPOIVA"), O(h, "TIPOIVA", 0)},
        {L("RAGSOCCLIENTE"), O(h, "RAGSOCCLIENTE")},
        {L("INDIRIZZO"), O(h, "INDIRIZZO")},
        {L("CITTA"), CittaCliente(Testo(h, "CAP"), Testo(h, "CITTA"), Testo(h, "PROVINCIA"))},
        {L("CFPI"), CodiciCliente(Testo(h, "CF"), Testo(h, "PI"))},
        {L("DATANASCITA"), O(h, "DATANASCITA")},
        {L("LUOGONASCITA"), O(h, "LUOGONASCITA")},
        {L("CITTARESIDENZA"), O(h, "CITTARESIDENZA")},
        {L("TITOLO"), O(h, "TITOLO")},
        {L("RAGSOC"), O(h, "RAGSOC")},
        {L("SPECIALITA"), O(h, "SPECIALITA")},
        {L("INDIRIZZOPROF"), O(h, "INDIRIZZOPROF")},
        {L("CITTAPROF"), O(h, "CITTAPROF")},
        {L("CF"), O(h, "CFPROF")},
        {L("PI"), O(h, "PIPROF")},
        {L("TITOLO1"), titolo1.left(64)},
        {L("DATIDITTA"), datiDitta ? L("Si") : L("No")},
        {L("BOLLOVIRTUALE"), Flag(h, "BOLLOVIRTUALE")},
        {L("TIPODOCUMENTO"), L(kTipi[serie_.numero])},
        {L("INIBIZIONEBOLLO"), Flag(h, "INIBIZIONEBOLLO")},
        {L("SPESEAMMINISTRATIVE"), O(h, "SPESEAMMINISTRATIVE")},
        {L("ESCLUSIONESPESEAMMINISTRATIVE"), Flag(h, "ESCLUSIONESPESEAMMINISTRATIVE")}};
    if (prof)
        riga.insert(L("NFTPROF"), O(h, "NFTPROF"));
    else
        riga.insert(L("PAGAMENTO"), O(h, "PAGAMENTO", 0));
    for (const char* c :
         {"IMPONIBILE1", "ALIQUOTA1", "IMPOSTA1", "IMPONIBILE2", "ALIQUOTA2", "IMPOSTA2",
          "IMPONIBILE3", "ALIQUOTA3", "IMPOSTA3", "TOTALEIMPORTI", "PERCIVA", "IMPORTOIVA"})
        riga.insert(L(c), O(h, c));
    // Company data comes from the settings, not from the document, and is written whatever
    // `datiDitta` says; that choice travels separately in DATIDITTA.
    for (const auto& [colonna, impostazione] :
         {std::pair{"INDIRIZZODITTA", "IndirizzoDitta"}, std::pair{"CAPDITTA", "CapDitta"},
          std::pair{"CITTADITTA", "CittaDitta"}, std::pair{"PROVINCIADITTA", "ProvinciaDitta"},
          std::pair{"PIDITTA", "PartitaIVADitta"}})
        riga.insert(L(colonna), ctx_.ValoreTabX(L(impostazione)));
    // Inserting NPAGINA replaces the previous page's value, so the heads differ in nothing else.
    for (int p = 1; p <= pagine.pagine; ++p) {
        riga.insert(L("NPAGINA"), p);
        r.esegui(tabelle_.Inserimento(ParteStampa::Testate, riga));
    }

    // Rows are numbered again from 1 on each page: NRIGA is the position on the page, not the
    // archive's line number, which serves just for sorting.
    int pagina = 1, n = 1;
    for (const QVariantMap& l : linee) {
        if (n > m) {
            ++pagina;
            n = 1;
        }
        r.esegui(tabelle_.Inserimento(ParteStampa::Righe,
                                      {{L("NPAGINA"), pagina},
                                       {L("NRIGA"), n},
                                       {L("QUANTITA"), O(l, "QUANTITA")},
                                       {L("DESCRIZIONE"), O(l, "DESCRIZIONE", L(" "))},
                                       {L("PREZZOUNITARIO"), O(l, "PREZZOUNITARIO")},
                                       {L("IMPORTO"), O(l, "IMPORTO")},
                                       {L("CODICEPRESTAZIONE"), O(l, "CODICEPRESTAZIONE")},
                                       {L("PERCENTUALE"), O(l, "PERCENTUALE")},
                                       {L("ALIQUOTAIVA"), O(l, "ALIQUOTAIVA")}}));
        ++n;
    }
    // Continues from where the lines stopped. With 23 lines and 10 rows per page, the last line is
    // on row 3 of page 3 and the seven fillers take rows 4 to 10. After a last page that is
    // exactly full there are none, so no extra page begins.
    for (int i = 0; i < pagine.riempimento; ++i) {
        if (n > m) {
            ++pagina;
            n = 1;
        }
        r.esegui(tabelle_.Inserimento(
            ParteStampa::Righe,
            {{L("NPAGINA"), pagina}, {L("NRIGA"), n}, {L("DESCRIZIONE"), L(" ")}}));
        ++n;
    }
    // Reached once heads, lines and fillers are all written; an error before this point leaves the
    // fill unconfirmed.
    r.conferma();
}

// Works backwards from the document's total: lines are grouped, what they do not explain becomes
// separate rows, and the heads are written last because they need the page count and the urgent
// total.
void TDatiStampaDocumenti::PopolaPreventivo(int righePerPagina)
{
    core::TRiempimentoStampa r(ctx_);
    const QVariantMap id{{L("ID"), id_}};
    QList<TLineaPreventivo> linee;
    // A discount belongs to no group: it is printed on its own row after them, not charged to
    // the group its empty code would sort it into.
    QList<TVocePreventivo> voci;
    // Sums each line read, discounts included. Lines dropped later with a blank group have a zero
    // amount, so they cannot upset the balance.
    qint64 righe = 0;
    for (const QVariantMap& l :
         r.leggi({L("SELECT A.NRIGA,A.QUANTITA,A.DESCRIZIONE,A.IMPORTO,A.DENTE,A.URGENTE,"),
                  L("A.CODICEGRUPPO,B.DESCRIZIONEGRUPPO,A.CODICEPRESTAZIONE"),
                  L("FROM ") + serie_.righe + L(" A LEFT JOIN GRPREST B ON"),
                  L("A.CODICEGRUPPO=B.CODICEGRUPPO"), L("WHERE A.IDFATTURA = :ID"),
                  L("ORDER BY A.CODICEGRUPPO,A.NRIGA")},
                 id)) {
        righe += Centesimi(l.value(L("IMPORTO")));
        // Needs both an empty group and the exact code "Sconto"; a discount entered inside a group
        // stays there and counts in its subtotal.
        if (Vuoto(l, "CODICEGRUPPO") && Testo(l, "CODICEPRESTAZIONE").trimmed() == u"Sconto") {
            voci << TVocePreventivo{Testo(l, "DESCRIZIONE"), Centesimi(l.value(L("IMPORTO")))};
            continue;
        }
        // The last value marks the line as blank: no code, no description, and both quantity and
        // amount at zero. ImpaginaPreventivo uses it to drop groups that hold nothing else.
        linee << TLineaPreventivo{Testo(l, "CODICEGRUPPO"),
                                  Testo(l, "DESCRIZIONEGRUPPO"),
                                  O(l, "QUANTITA"),
                                  l.value(L("DESCRIZIONE")),
                                  O(l, "IMPORTO"),
                                  l.value(L("DENTE")),
                                  Testo(l, "URGENTE").trimmed() == u"1",
                                  Testo(l, "CODICEPRESTAZIONE").trimmed().isEmpty() &&
                                      Testo(l, "DESCRIZIONE").trimmed().isEmpty() &&
                                      Centesimi(l.value(L("QUANTITA"))) == 0 &&
                                      Centesimi(l.value(L("IMPORTO"))) == 0};
    }
    const QVariantMap h =
        r.leggi({L("SELECT A.DATAFATTURA,A.NFATTURA,B.RAGSOC AS RAGSOC,B.INDIRIZZO,B.CAP,"),
                 L("B.CITTA,B.PROVINCIA,A.TOTALEFATTURA,A.DURATAPIANO,A.PERIODCONTROLLI,"),
                 L("A.FLAG1,A.SPESEAMMINISTRATIVE,A.ESCLUSIONESPESEAMMINISTRATIVE,"),
                 L("A.IMPORTOIVA,A.IMPOSTA1,A.IMPOSTA2,A.IMPOSTA3"),
                 L("FROM ") + serie_.testata + L(" A LEFT JOIN CLIENTI B ON"),
                 L("A.CODICECLIENTE=B.CODICE"), L("WHERE A.ID = :ID")},
                id)
            .value(0);
    // The rest of the total, each amount on its row: the lines and these rows add up to the
    // total printed on the closing page.
    const qint64 spese = Flag(h, "ESCLUSIONESPESEAMMINISTRATIVE") == 1
                             ? 0
                             : Centesimi(h.value(L("SPESEAMMINISTRATIVE")));
    // Adds the single VAT amount and the three per-rate ones; empty columns count as 0.
    qint64 iva = 0;
    for (const char* c : {"IMPORTOIVA", "IMPOSTA1", "IMPOSTA2", "IMPOSTA3"})
        iva += Centesimi(h.value(L(c)));
    const qint64 bollo = Centesimi(h.value(L("FLAG1")));
    // What remains once the known parts are taken off. A total of 110.00 with lines of 100.00,
    // expenses of 5.00, no VAT and a stamp of 2.00 leaves 11000 - 10000 - 500 - 0 - 200 = 300,
    // printed as 3.00. It can be negative. Without a stored total there is nothing to compare
    // with, so it is 0.
    const qint64 altro = Vuoto(h, "TOTALEFATTURA") ? 0
                                                   : Centesimi(h.value(L("TOTALEFATTURA"))) -
                                                         righe - spese - iva - bollo;
    const std::pair<const char*, qint64> resto[] = {{"Spese amministrative", spese},
                                                    {"IVA", iva},
                                                    {"Imposta di bollo", bollo},
                                                    {"Altri importi", altro}};
    // Zero amounts get no row. The others follow the discounts already in `voci`, in the order of
    // the array.
    for (const auto& [descrizione, centesimi] : resto)
        if (centesimi != 0)
            voci << TVocePreventivo{L(descrizione), centesimi};
    int pagine = 1;
    qint64 urgenti = 0;
    // The layout is computed in full before the first insert, so `pagine` and `urgenti` hold their
    // final values by the time the heads are built.
    for (const TRigaPreventivo& riga :
         ImpaginaPreventivo(linee, righePerPagina, pagine, urgenti, voci)) {
        QVariantMap v = riga.valori;
        v.insert(L("NPAGINA"), riga.pagina);
        v.insert(L("NRIGA"), riga.riga);
        v.insert(L("TIPORIGA"), riga.tipo);
        r.esegui(tabelle_.Inserimento(ParteStampa::Righe, v));
    }
    // Texts keep the archive's convention: the acute accent in place of an apostrophe.
    const auto testo = [&h](const char* c) -> QVariant {
        return Vuoto(h, c) ? QVariant() : QVariant(Testo(h, c).replace(u'\'', QChar(0xB4)));
    };
    QVariantMap testata{{L("DATAFATTURA"), O(h, "DATAFATTURA")},
                        {L("NFATTURA"), testo("NFATTURA")},
                        {L("RAGSOC"), testo("RAGSOC")},
                        {L("INDIRIZZO"), testo("INDIRIZZO")},
                        {L("CAP"), testo("CAP")},
                        {L("CITTA"), testo("CITTA")},
                        {L("PROVINCIA"), testo("PROVINCIA")},
                        {L("TOTALEFATTURA"), O(h, "TOTALEFATTURA")},
                        {L("DURATAPIANO"), O(h, "DURATAPIANO")},
                        {L("PERIODCONTROLLI"), O(h, "PERIODCONTROLLI")},
                        {L("TOTURGENTE"), static_cast<double>(urgenti) / 100.0}};
    for (int p = 1; p <= pagine; ++p) {
        testata.insert(L("NPAGINA"), p);
        // Tells the pages apart: with 4 pages, 1 and 2 get 0, page 3, the last before the closing
        // one, gets 1, and page 4, the closing one, gets 2.
        testata.insert(L("TIPOPAGINA"), p == pagine ? 2 : p == pagine - 1 ? 1 : 0);
        r.esegui(tabelle_.Inserimento(ParteStampa::Testate, testata));
    }
    r.conferma();
}

// Works in the context's shared transaction, so its commit or rollback also covers whatever else
// is pending there. Errors are passed on to the caller.
void SettaStampato(core::TTabXForm& contesto, const Serie& serie, const QString& id)
{
    const core::Istruzione i{
        {L("UPDATE ") + serie.testata + L(" SET"), L("STAMPATO=1"), L("WHERE ID = :ID")},
        {{L("ID"), id}}};
    db::Transaction& t = contesto.IBTransaction1;
    if (!t.active())
        t.start();
    try {
        // An update that touches no row is treated as a failure, so a document that has vanished
        // is not taken as marked.
        if (i.esegui(contesto.IBDatabase1, t) == 0)
            throw db::Error(QStringLiteral("documento %1 non trovato").arg(id));
        // The retaining forms end the work but keep the transaction open for the other users of
        // the context.
        t.commitRetaining();
    } catch (const db::Error&) {
        t.rollbackRetaining();
        throw;
    }
}

QString TipoIvaDocumento(core::TTabXForm& c, const Serie& s, const QString& id)
{
    db::Transaction t(c.IBDatabase1, db::TransactionOptions::readOnly());
    db::Query q(c.IBDatabase1, t);
    q.setSql({L("SELECT TIPOIVA"), L("FROM ") + s.testata, L("WHERE ID = :ID")});
    q.setValue(L("ID"), id);
    q.open();
    // A missing document and an empty VAT type both give an empty text.
    return q.eof() ? QString() : q.field(0).asString().trimmed();
}

QString EmailClienteDocumento(core::TTabXForm& c, const Serie& s, const QString& id)
{
    db::Transaction t(c.IBDatabase1, db::TransactionOptions::readOnly());
    db::Query q(c.IBDatabase1, t);
    // The left join means a document without a client still gives a row, and an empty address
    // results either way.
    q.setSql({L("SELECT B.EMAIL"), L("FROM ") + s.testata + L(" A LEFT JOIN CLIENTI B ON"),
              L("(A.CODICECLIENTE=B.CODICE)"), L("WHERE (A.ID = :ID)")});
    q.setValue(L("ID"), id);
    q.open();
    return q.eof() ? QString() : q.field(0).asString().trimmed();
}

// True just when PUNTEGGIO holds "1". A read error is absorbed and gives false, like a document
// that is not found.
bool DocumentoContabilizzato(core::TTabXForm& c, const Serie& s, const QString& id)
{
    try {
        db::Transaction t(c.IBDatabase1, db::TransactionOptions::readOnly());
        db::Query q(c.IBDatabase1, t);
        q.setSql({L("SELECT PUNTEGGIO FROM ") + s.testata, L("WHERE ID = :ID")});
        q.setValue(L("ID"), id);
        q.open();
        return !q.eof() && q.field(0).asString().trimmed() == u"1";
    } catch (const db::Error&) {
        return false;
    }
}

// Reads the number of copies from a tag in the professional's notes, for documents in FTPROF. The
// result is one digit, 0 to 9, or -1 when the document, the tag or the digit is missing.
int CopieDalleNoteProfessionista(core::TTabXForm& c, const QString& id)
{
    db::Transaction t(c.IBDatabase1, db::TransactionOptions::readOnly());
    db::Query q(c.IBDatabase1, t);
    q.setSql({L("SELECT B.NOTE"), L("FROM FTPROF A"), L("LEFT JOIN PROFESS B ON"),
              L("(A.CODICEPROFESSIONISTA=B.CODICE)"), L("WHERE A.ID = :ID")});
    q.setValue(L("ID"), id);
    q.open();
    if (q.eof())
        return -1;
    const QString note = q.field(0).asString();
    const QString etichetta = QStringLiteral("<NCOPIEFT ");
    // Searched in upper case, so the tag may be typed in any letter case. In "<NCOPIEFT 2>" it
    // starts at 0 and is 10 characters long, so the digit is read at position 10; the length test
    // below covers notes that end right after the tag.
    const int i = note.toUpper().indexOf(etichetta);
    if (i < 0 || i + etichetta.size() >= note.size())
        return -1;
    const QChar cifra = note.at(i + etichetta.size());
    // isDigit also accepts digits of other scripts; the limit of 128 keeps the ASCII ones.
    return cifra.isDigit() && cifra.unicode() < 128 ? cifra.digitValue() : -1;
}

} // namespace documents
