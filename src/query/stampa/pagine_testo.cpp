/*
 * Lays a table out as fixed-width text pages and stores them, line by line, in two local work
 * tables: one row per page and one row per printed line. The builder function makes the heading,
 * creates the page object, turns each data row into one or more bar-separated lines, adds the
 * totals and closes the last page. The page object counts lines and starts a new page, heading
 * repeated, when a line no longer fits. The last page must be closed after all other lines. The
 * work tables are given up when the object is destroyed, so its owner must keep it while the pages
 * are read.
 */
#include "query/stampa/pagine_testo.h"

#include "core/files/tabelle_locali.h"
#include "core/text/importi.h"
#include "core/text/layout_testo.h"
#include "core/text/stringhe.h"
#include "query/modello/definizione.h"

#include <QDir>

#include <cmath>

namespace query {

namespace {

// The most characters of an extended memo that are printed; the names of the columns cut at this
// length are reported to the caller.
constexpr int kMemoMassimo = 5000;

qint64 Milionesimi(double v)
{
    return std::isfinite(v) ? static_cast<qint64>(std::llround(v * 1e6)) : 0;
}

// Cuts a text into the pieces that go on successive lines of one cell. The position moves by the
// characters the splitter says it used, not by the length of the piece, and a count of 0 ends the
// loop.
QStringList Pezzi(const QString& testo, int larghezza)
{
    QStringList pezzi;
    int posizione = 0;
    while (true) {
        QString riga;
        const int usati = core::SpezzaRigaTesto(testo, riga, posizione, larghezza);
        if (usati == 0)
            break;
        pezzi << riga;
        posizione += usati;
    }
    return pezzi;
}

} // namespace

// Text that is no whole number, an empty one included, gives 50. Zero and negative numbers pass
// through unchanged; the page object's constructor raises them to its minimum.
int RighePerPaginaDa(const QString& testo)
{
    bool ok = false;
    const int n = testo.trimmed().toInt(&ok);
    return ok ? n : 50;
}

// Counts as the printed line does: one opening bar, then each visible column with its closing bar.
// Widths 10 and 20 make 1 + 11 + 21 = 33. A column is named when its closing bar falls past the
// line's limit, so one that is merely cut is named too.
QStringList ColonneFuoriRiga(const QList<ColonnaTesto>& colonne)
{
    QStringList fuori;
    qsizetype lunghezza = 1;
    for (const ColonnaTesto& c : colonne) {
        if (!c.visibile)
            continue;
        lunghezza += c.larghezza + 1;
        if (lunghezza > TGenTabStForm::kLarghezzaRiga)
            fuori << c.nome;
    }
    return fuori;
}

void AggiungiCella(QString& riga, const QString& cella)
{
    const int limite = TGenTabStForm::kLarghezzaRiga;
    if (riga.size() + cella.size() + 1 <= limite) {
        riga += cella + u'|';
        return;
    }
    // Room for the closing bar is kept back. With a limit of 20, a line of 15 and a cell of 10, 4
    // characters go in and the bar ends the line at 20; a further cell finds no room and is
    // dropped whole.
    const qsizetype resta = limite - 1 - riga.size();
    if (resta > 0)
        riga += cella.left(resta) + u'|';
}

TGenTabStForm::TGenTabStForm(const QString& cartella, int righePerPagina, bool numeraPagine,
                             const QStringList& intestazione)
    : numeraPagine_(numeraPagine), intestazione_(intestazione)
{
    // The page code reads heading lines by index up to 4, so a shorter list is filled up with
    // empty lines.
    while (intestazione_.size() < 5)
        intestazione_ << QString();
    // A page holds its header, its footer and at least one line: fewer rows would never end.
    righePerPagina_ = std::max(righePerPagina, 5 + (numeraPagine ? 2 : 0) + 1);
    const QString base = QDir(cartella).filePath(QStringLiteral("STAMPE/TEXT"));
    testate_.setFolder(QDir(base).filePath(QStringLiteral("TESTATT")));
    testate_.setName(QStringLiteral("TESTATT.DB"));
    righe_.setFolder(QDir(base).filePath(QStringLiteral("RIGHET")));
    righe_.setName(QStringLiteral("RIGHET.DB"));
    using localtables::Field;
    using localtables::FieldType;
    Prepara(testate_, {Field{QStringLiteral("NumeroPagina"), FieldType::Short, 0, 0}}, 1);
    Prepara(righe_,
            {Field{QStringLiteral("NumeroPagina"), FieldType::Short, 0, 0},
             Field{QStringLiteral("NumeroRiga"), FieldType::Number, 0, 0},
             Field{QStringLiteral("TipoRiga"), FieldType::Short, 0, 0},
             Field{QStringLiteral("Descrizione"), FieldType::Alpha, kLarghezzaRiga, 0}},
            2);
    // The first page gets its heading here; later pages get theirs from AggiungiRiga. The minimum
    // height set above ensures these five lines cannot cause a page break themselves.
    AggiungiPagina();
    for (const QString& r : intestazione_.mid(0, 5))
        AggiungiRiga(r);
}

TGenTabStForm::~TGenTabStForm()
{
    // An exception leaving a destructor would end the program, so a table error is held here.
    try {
        core::EliminaCopiaTabellaLocale(testate_, QStringLiteral("TESTATT.DB"));
        core::EliminaCopiaTabellaLocale(righe_, QStringLiteral("RIGHET.DB"));
    } catch (const localtables::Error&) {
        // A copy that cannot go now is emptied by the next print that takes it.
    }
}

void TGenTabStForm::Prepara(localtables::Table& t, const QVector<localtables::Field>& campi,
                            int chiave)
{
    // The folder must exist before a copy is looked for or created in it.
    QDir().mkpath(t.folder());
    QString stato;
    core::CercaTabellaLocaleLibera(t, stato);
    if (stato != u"Esiste Libera") {
        if (t.isOpen())
            t.close();
        t.create(campi, chiave, 1252, true);
    }
    if (!t.isOpen())
        t.open(localtables::OpenMode::Exclusive);
    // A copy found free may still hold the lines of an earlier print, which would mix with the new
    // ones.
    t.empty();
}

// Does not restart the line count: AggiungiRiga sets it back to 0 itself before it writes the new
// heading.
void TGenTabStForm::AggiungiPagina()
{
    ++pagina_;
    testate_.append({QVariant(pagina_)});
}

void TGenTabStForm::AggiungiRiga(const QString& testo)
{
    const int r = numeraPagine_ ? 2 : 0;
    auto scrivi = [this](const QString& t) {
        ++riga_;
        righe_.append({QVariant(pagina_), QVariant(double(riga_)), QVariant(),
                       QVariant(t.left(kLarghezzaRiga))});
    };
    if (riga_ >= righePerPagina_ - r) {
        if (r == 2 && riga_ == righePerPagina_ - 2) {
            // The footer must be written before the page number moves on, since each line is
            // stored under the current page.
            scrivi(intestazione_[4]);
            scrivi(QStringLiteral("Pagina N° %1").arg(pagina_));
        }
        AggiungiPagina();
        riga_ = 0;
        for (int k = 0; k < 5; ++k)
            scrivi(intestazione_[k]);
    }
    scrivi(testo);
}

void TGenTabStForm::TerminaUltimaPagina()
{
    const int r = numeraPagine_ ? 2 : 0;
    QString vuota = intestazione_[3];
    // Keeps the bars of the column heading and blanks the rest, so the filler lines continue the
    // column rules down to the foot of the page.
    for (QChar& c : vuota)
        if (c != u'|')
            c = u' ';
    const int n = righePerPagina_ - riga_ - r;
    for (int k = 0; k < n; ++k)
        AggiungiRiga(vuota);
    // The footer is stored directly: at this point AggiungiRiga would take the page for full and
    // open another one.
    if (r == 2 && righePerPagina_ - riga_ > 1) {
        ++riga_;
        righe_.append({QVariant(pagina_), QVariant(double(riga_)), QVariant(),
                       QVariant(intestazione_[4].left(kLarghezzaRiga))});
        ++riga_;
        righe_.append({QVariant(pagina_), QVariant(double(riga_)), QVariant(),
                       QVariant(QStringLiteral("Pagina N° %1").arg(pagina_))});
    }
}

std::unique_ptr<TGenTabStForm> CostruisciPagineTesto(const TabellaTesto& t,
                                                     const QString& cartella, int righePerPagina,
                                                     bool numeraPagine, bool memoEstesi,
                                                     const QString& titolo, const QString& note,
                                                     TotaliColonne& totali, QStringList& tagliati)
{
    QString testata = QStringLiteral("|");
    bool qualcheTotale = false;
    for (const ColonnaTesto& c : t.colonne) {
        if (!c.visibile)
            continue;
        AggiungiCella(testata, core::AllineaASinistra(c.nome, c.larghezza));
        qualcheTotale = qualcheTotale || c.totaleAllaFine;
    }
    const QString trattini(testata.size(), u'-');
    auto costruttore =
        std::make_unique<TGenTabStForm>(cartella, righePerPagina, numeraPagine,
                                        QStringList{titolo, note, QString(), testata, trattini});
    // Without a visible column to total, the caller's totals are left as they were.
    if (qualcheTotale)
        totali.fill(0);

    const int campi = static_cast<int>(t.colonne.size());
    auto memo = [&](int c) {
        return memoEstesi && (t.colonne[c].tipo == TipoMemo || t.colonne[c].tipo == TipoBlob);
    };
    for (int r = 0; r < t.righe; ++r) {
        QList<QStringList> pezzi(campi);
        // A row takes as many lines as its longest memo, and at least one, so a row whose memos
        // are all empty still prints.
        int linee = 1;
        for (int c = 0; c < campi; ++c) {
            if (!t.colonne[c].visibile || !memo(c))
                continue;
            QString testo = t.valore(r, c).toString();
            if (testo.size() > kMemoMassimo) {
                testo.truncate(kMemoMassimo);
                if (!tagliati.contains(t.colonne[c].nome))
                    tagliati << t.colonne[c].nome;
            }
            pezzi[c] = Pezzi(testo, t.colonne[c].larghezza);
            linee = std::max(linee, static_cast<int>(pezzi[c].size()));
        }
        for (int k = 0; k < linee; ++k) {
            QString riga = QStringLiteral("|");
            for (int c = 0; c < campi; ++c) {
                const ColonnaTesto& col = t.colonne[c];
                if (!col.visibile)
                    continue;
                QString cella;
                if (memo(c)) {
                    // A memo that has run out of pieces gives an empty cell, since value() returns
                    // an empty string past the end.
                    cella = pezzi[c].value(k);
                } else if (k > 0) {
                    // The other columns print on the row's first line only; beside three memo
                    // pieces they stay blank on the second and third.
                    cella.clear();
                } else if (col.tipo == TipoFloat && col.tipoRaggruppamento == 1) {
                    cella = core::AllineaADestra(
                        core::FormattaImportoDecimali(t.valore(r, c).toDouble()), col.larghezza);
                } else if (col.tipo == TipoFloat && col.tipoRaggruppamento == 2) {
                    cella = core::AllineaADestra(
                        core::FormattaImportoIntero(t.valore(r, c).toDouble()), col.larghezza);
                } else {
                    cella = core::SostituisciACapoConSpazio(t.testo(r, c)).left(col.larghezza);
                }
                // Blank and short cells are padded to the column's width as well, which keeps the
                // bars aligned from line to line.
                AggiungiCella(riga, core::AllineaASinistra(cella, col.larghezza));
            }
            costruttore->AggiungiRiga(riga);
        }
        if (qualcheTotale)
            for (int c = 0; c < campi && c < 256; ++c)
                if (t.colonne[c].totaleAllaFine && TipoNumerico(t.colonne[c].tipo))
                    totali[c] += Milionesimi(t.valore(r, c).toDouble());
    }
    if (qualcheTotale) {
        costruttore->AggiungiRiga(trattini);
        QString riga = QStringLiteral("|");
        for (int c = 0; c < campi; ++c) {
            const ColonnaTesto& col = t.colonne[c];
            if (!col.visibile)
                continue;
            QString cella;
            if (c < 256 && col.totaleAllaFine && TipoNumerico(col.tipo)) {
                // Turns the millionths back into units: 300000 prints as 0.3 in the column's
                // format. Columns from index 256 on are neither summed nor printed here.
                const double totale = static_cast<double>(totali[c]) / 1e6;
                // Integers and floats grouped without decimals print whole; the others, money
                // among them, with their two decimals.
                const bool intero = TipoNumeroIntero(col.tipo) ||
                                    (col.tipo == TipoFloat && col.tipoRaggruppamento == 2);
                cella = core::AllineaADestra(intero ? core::FormattaImportoIntero(totale)
                                                    : core::FormattaImportoDecimali(totale),
                                             col.larghezza);
            }
            AggiungiCella(riga, core::AllineaASinistra(cella, col.larghezza));
        }
        costruttore->AggiungiRiga(riga);
    }
    // Has to come last: it fills the page to its end, so a later line would start a new one.
    costruttore->TerminaUltimaPagina();
    return costruttore;
}

} // namespace query
