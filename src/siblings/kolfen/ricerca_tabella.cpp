/*
 * Runs a lookup request against one table of an archive. Prepara has to succeed first: it checks
 * the names and fills campi_, the list of columns read, and every later step works through indexes
 * into that list. Cerca then writes one SELECT with its columns in the order of campi_, so an
 * index there is also the field index in righe_. Testo, Posizione and Risposta read the rows that
 * search opened. Descriptions come from small queries of their own, possibly on other archives,
 * and are remembered by code.
 */
#include "siblings/kolfen/ricerca_tabella.h"

#include "core/archivio/tipi_campo.h"
#include "core/context/connessione_archivio.h"
#include "core/context/tabx_form.h"
#include "core/text/stringhe.h"
#include "core/windows/partenza_chiave.h"

using namespace core;

namespace kolfen {

namespace {

// The text of a value as the list shows it and the answer carries it: dates day/month/year,
// decimals with a comma.
QString TestoCampo(const db::Field& f)
{
    // A Numeric passes its scale with the sign turned, so -2 becomes 2 decimals; the other types
    // pass -1.
    return TestoValore(f.asVariant(), f.type(),
                       f.type() == db::FieldType::Numeric ? -f.scale() : -1);
}

// A label without its shortcut marker: "&&" stands for one "&".
QString SenzaScorciatoia(const QString& etichetta)
{
    QString s;
    for (int i = 0; i < etichetta.size(); ++i) {
        // The character after a marker is copied untested, so "A && B" gives "A & B" and "&Codice"
        // gives "Codice". An "&" at the very end has nothing to mark and is kept.
        if (etichetta.at(i) == QLatin1Char('&') && i + 1 < etichetta.size())
            ++i;
        s += etichetta.at(i);
    }
    return s;
}

} // namespace

// A connection that descriptions are read through. Tr is declared last so that it is destroyed
// before the database it runs on.
struct TRicercaQor::Archivio
{
    QString Parametro;
    // Set only for a connection opened here; it stays null when Db points to the searched archive,
    // which this object does not own.
    std::unique_ptr<db::Database> Proprio;
    db::Database* Db = nullptr;
    std::unique_ptr<db::Transaction> Tr;
};

// One description column: its query, kept for reuse with each code, and the answers found so far.
// Arch points into archivi_, whose entries live on the heap and so keep their address when the
// vector grows. The class declares decodifiche_ after archivi_, so the queries go before their
// transactions.
struct TRicercaQor::Decodifica
{
    Archivio* Arch = nullptr;
    // Index into campi_ of the column whose value is the code to look up.
    int CampoCodice = -1;
    std::unique_ptr<db::Query> Q;
    // Code to description, with an empty text for a code that has none.
    QHash<QString, QString> Noti;
};

TRicercaQor::TRicercaQor(const TRichiestaQor& richiesta, TTabXForm& contesto,
                         db::Database& archivio)
    : r_(richiesta), ctx_(contesto), db_(archivio)
{
}

// Defined here because the unique_ptr members need the complete Archivio and Decodifica to destroy
// them.
TRicercaQor::~TRicercaQor() = default;

// Fills tipi with the columns of a table, and lunghezze with the lengths of its text columns when
// the caller passes it. False, with the reason in errore, leaves tipi empty.
bool TRicercaQor::Catalogo(db::Database& database, const QString& tabella,
                           QHash<QString, db::FieldType>& tipi, QString& errore,
                           QHash<QString, int>* lunghezze)
{
    tipi.clear();
    if (!db::isPlainIdentifier(tabella)) {
        errore = QStringLiteral("nome di tabella non valido: ") + tabella;
        return false;
    }
    db::Transaction tr(database, db::TransactionOptions::readOnly());
    if (!db::isKnownTable(database, tr, tabella)) {
        errore = QStringLiteral("tabella sconosciuta: ") + tabella;
        return false;
    }
    // The columns and their kinds as the archive describes a statement over the table. It is
    // only prepared: run, even "WHERE 1=0" would have the archive read every row of the table.
    db::Query q(database, tr);
    // A table name cannot be a bound parameter and goes into the text itself, so both checks above
    // must stay ahead of this line.
    q.setSql(QStringLiteral("SELECT * FROM %1").arg(tabella.toUpper()));
    q.prepare();
    for (int i = 0; i < q.fieldCount(); ++i)
        tipi.insert(q.fieldName(i), q.field(i).type());
    // A text column holds so many characters; a longer search text can match none of them.
    if (lunghezze) {
        lunghezze->clear();
        for (auto it = tipi.cbegin(); it != tipi.cend(); ++it)
            if (it.value() == db::FieldType::String)
                lunghezze->insert(it.key(), db::columnCharLength(database, tr, tabella, it.key()));
    }
    // Nothing was written, so rolling back just ends the transaction.
    tr.rollback();
    return true;
}

// Gives the position of a column in campi_, adding it the first time. A column that is searched
// and also returned is thus read once: CODICE, DESCR, codice give 0, 1, 0. The name is not checked
// here; callers do that first.
int TRicercaQor::Campo(const QString& nome)
{
    const QString n = nome.toUpper();
    int i = campi_.indexOf(n);
    if (i < 0) {
        campi_ << n;
        i = campi_.size() - 1;
    }
    return i;
}

// Entries are shared by parameter, so several descriptions from one archive use one connection and
// one transaction. The result belongs to archivi_. On failure it is null, errore is set and
// nothing is stored.
TRicercaQor::Archivio* TRicercaQor::ArchivioDecodifica(const QString& parametro, QString& errore)
{
    for (auto& a : archivi_)
        if (a->Parametro == parametro)
            return a.get();
    auto a = std::make_unique<Archivio>();
    a->Parametro = parametro;
    if (parametro.isEmpty() || parametro == r_.ParametroArchivio) {
        a->Db = &db_;
    } else {
        // Another archive of the user's company, found the same way as the searched one.
        const QString percorso = ctx_.CaricaParametro(parametro);
        if (percorso.trimmed().isEmpty()) {
            errore = QStringLiteral("archivio non impostato: ") + parametro;
            return nullptr;
        }
        // Cuts after the last separator of either kind: "C:\dati\A.FDB" gives "C:\dati\" and
        // "A.FDB". With no separator k is -1, the folder is empty and the whole text is the file
        // name.
        const int k = std::max(percorso.lastIndexOf(QLatin1Char('\\')),
                               percorso.lastIndexOf(QLatin1Char('/')));
        a->Proprio = std::make_unique<db::Database>();
        // Descriptions are only read: a missing archive is reported, never created.
        if (!ConnettiArchivio(*a->Proprio, percorso.left(k + 1), percorso.mid(k + 1), {}, {},
                              nullptr, false)) {
            errore = QStringLiteral("archivio non raggiungibile: ") + parametro;
            return nullptr;
        }
        a->Db = a->Proprio.get();
    }
    // This transaction stays open as long as the entry, because the description queries are built
    // on it.
    a->Tr = std::make_unique<db::Transaction>(*a->Db, db::TransactionOptions::readOnly());
    archivi_.push_back(std::move(a));
    return archivi_.back().get();
}

// Stops at the first name that fails. The lists are appended to and not emptied, so call it once
// per object.
bool TRicercaQor::Prepara(QString& errore)
{
    if (!Catalogo(db_, r_.NomeTabella.trimmed(), tipi_, errore, &lunghezze_))
        return false;
    auto nota = [&](const QString& nome) {
        if (db::isPlainIdentifier(nome) && tipi_.contains(nome.toUpper()))
            return true;
        errore = QStringLiteral("colonna sconosciuta: ") + nome;
        return false;
    };
    for (const TCampoRicerca& c : r_.CampiRic) {
        if (!nota(c.Nome))
            return false;
        campiRic_ << Campo(c.Nome);
    }
    for (const QString& c : r_.CampiRitorno) {
        if (!nota(c))
            return false;
        campiRitorno_ << Campo(c);
    }
    for (const TCampoPosizione& p : r_.PosizionaCampo) {
        if (!nota(p.NomeCampo))
            return false;
        // Read even when it is not shown, because PosizioneInRiga compares its value in the rows.
        Campo(p.NomeCampo);
    }
    // The filter column appears only in the WHERE, so it is checked but not added to the columns
    // read.
    if (r_.Filtro && !nota(r_.Filtro->CampoFiltro))
        return false;

    // Each search field gives a visible column, followed at once by its description column if it
    // has one. Fields A and B with a description on A show as A, description, B, so a visible
    // column number is not a search field number.
    for (int i = 0; i < r_.CampiRic.size(); ++i) {
        const TCampoRicerca& c = r_.CampiRic[i];
        // Just one of the two indexes of a TColonnaQor is set; Testo relies on that to tell a read
        // column from a description.
        colonne_ << TColonnaQor{SenzaScorciatoia(c.Etichetta), c.Nome.toUpper(), campiRic_[i], -1};
        if (!c.Decodifica)
            continue;
        const TDecodificaRicerca& d = *c.Decodifica;
        Archivio* a = ArchivioDecodifica(d.ParametroArchivio, errore);
        if (!a)
            return false;
        QHash<QString, db::FieldType> tipi;
        if (!Catalogo(*a->Db, d.TabellaCol, tipi, errore))
            return false;
        // These belong to the description's table, so they are checked against its own catalogue
        // and not against tipi_.
        for (const QString& n : {d.CampoCol, d.CampoDec}) {
            if (!db::isPlainIdentifier(n) || !tipi.contains(n.toUpper())) {
                errore = QStringLiteral("colonna sconosciuta: ") + n;
                return false;
            }
        }
        auto dec = std::make_unique<Decodifica>();
        dec->Arch = a;
        dec->CampoCodice = campiRic_[i];
        dec->Q = std::make_unique<db::Query>(*a->Db, *a->Tr);
        dec->Q->setSql(
            QStringList{QStringLiteral("SELECT D.%1 FROM %2 D")
                            .arg(d.CampoDec.toUpper(), d.TabellaCol.toUpper()),
                        QStringLiteral("WHERE D.%1=:CODICE").arg(d.CampoCol.toUpper())});
        decodifiche_.push_back(std::move(dec));
        // The key joins both names, as in "COMUNE>NOME", which keeps this width apart from that of
        // the code column. The index is that of the entry just pushed.
        colonne_ << TColonnaQor{SenzaScorciatoia(d.Etichetta),
                                c.Nome.toUpper() + QLatin1Char('>') + d.CampoDec.toUpper(), -1,
                                static_cast<int>(decodifiche_.size()) - 1};
    }
    return true;
}

// Looks a code up in Noti first and queries the archive only for a new one. The text is empty for
// an empty code or one with no row; if several rows match, the first one read counts.
QString TRicercaQor::Descrizione(Decodifica& d, const QString& codice)
{
    if (codice.isEmpty())
        return {};
    const auto trovata = d.Noti.constFind(codice);
    if (trovata != d.Noti.constEnd())
        return *trovata;
    d.Q->setString(QStringLiteral("CODICE"), codice);
    QString testo;
    try {
        d.Q->open();
        testo = d.Q->eof() ? QString() : TestoCampo(d.Q->field(0));
        d.Q->close();
    } catch (const db::Error& e) {
        // A code longer than the key of the descriptions has none.
        if (!e.isStringTruncation())
            throw;
    }
    // Empty results are stored too, so a code without a description is not queried again each time
    // its row is drawn. An error thrown above skips this, and the code is tried afresh next time.
    d.Noti.insert(codice, testo);
    return testo;
}

int TRicercaQor::LunghezzaRicerca(int i) const
{
    if (i < 0 || i >= campiRic_.size())
        return 0;
    const QString c = campi_[campiRic_[i]];
    // Matches the VARCHAR(40) that Cerca casts numbers to; change the two together.
    if (CampoNumerico(tipi_.value(c)))
        return 40;
    switch (tipi_.value(c)) {
    case db::FieldType::String:
        return lunghezze_.value(c);
    case db::FieldType::Date:
    case db::FieldType::Timestamp:
        return 10; // dd/mm/yyyy
    case db::FieldType::Memo:
        return 0;
    default:
        // Matches the VARCHAR(100) cast in the default case of Cerca.
        return 100;
    }
}

// Builds the statement piece by piece, then reopens the one data set that all searches share, so
// the rows of the previous search are gone afterwards. A missing text counts as empty and surplus
// texts are ignored. At least one search column is needed for the order.
TDataSetQuery& TRicercaQor::Cerca(const QStringList& testi, int ordine)
{
    QStringList sql;
    QStringList colonne;
    for (const QString& c : campi_)
        colonne << QStringLiteral("T.") + c;
    sql << QStringLiteral("SELECT ") + colonne.join(QLatin1Char(','))
        << QStringLiteral("FROM %1 T").arg(r_.NomeTabella.trimmed().toUpper());
    // A search that can find no row reads none: the archive would test a condition that is
    // never true against every row of the table.
    bool nessuna = false;

    QStringList condizioni;
    QStringList valoriFiltro;
    const std::optional<TFiltroRicerca>& filtro = r_.Filtro;
    // A value longer than the filter's text column equals no row and is contained in none:
    // bound, it would only bring the archive's refusal.
    const int lunghezzaFiltro =
        filtro && tipi_.value(filtro->CampoFiltro.toUpper()) == db::FieldType::String
            ? lunghezze_.value(filtro->CampoFiltro.toUpper())
            : 0;
    // A length of 0 means the filter column is not text or has no known length, and then no value
    // is too long.
    auto troppoLungo = [&](const QString& v) {
        return lunghezzaFiltro > 0 && v.size() > lunghezzaFiltro;
    };
    // Placeholders are numbered over the values that remain: with a length of 3, "A01", "LONGER",
    // "B02" give ":F0,:F1". The binding further down walks the same list, so the numbers agree.
    if (filtro && filtro->Valori) {
        for (const QString& v : *filtro->Valori)
            if (!troppoLungo(v))
                valoriFiltro << v;
        QStringList segnaposti;
        for (int i = 0; i < valoriFiltro.size(); ++i)
            segnaposti << QStringLiteral(":F%1").arg(i);
        // A list that names no value admits no row: a filter never widens the search.
        if (segnaposti.isEmpty())
            nessuna = true;
        else
            condizioni << QStringLiteral("T.%1 IN (%2)")
                              .arg(filtro->CampoFiltro.toUpper(),
                                   segnaposti.join(QLatin1Char(',')));
    }
    const bool conContenuto = filtro && filtro->ValoreContenuto;
    if (conContenuto && troppoLungo(*filtro->ValoreContenuto))
        nessuna = true;
    else if (conContenuto)
        condizioni << QStringLiteral("T.%1 CONTAINING :FC").arg(filtro->CampoFiltro.toUpper());

    // Parameter name to search text. They are bound only at the end, once the parameters of the
    // previous search have been cleared.
    QHash<QString, QString> cercati;
    for (int i = 0; i < campiRic_.size() && i < testi.size(); ++i) {
        // Trimming serves only this test; spaces typed around a text remain part of what is
        // searched.
        if (testi[i].trimmed().isEmpty())
            continue;
        QString testo = ConAccentoAcuto(testi[i]);
        // No value of the column can contain a longer text: no row, rather than an error of
        // the archive.
        const int massimo = LunghezzaRicerca(i);
        if (massimo > 0 && testo.size() > massimo) {
            nessuna = true;
            continue;
        }
        const QString colonna = QStringLiteral("T.") + campi_[campiRic_[i]];
        const QString parametro = QStringLiteral("R%1").arg(i);
        const db::FieldType tipo = tipi_.value(campi_[campiRic_[i]]);
        if (CampoNumerico(tipo)) {
            // The list shows a decimal comma while the cast yields a point, so "12,5" is searched
            // as "12.5", which also finds 112.50.
            testo.replace(QLatin1Char(','), QLatin1Char('.'));
            condizioni << QStringLiteral("CAST(%1 AS VARCHAR(40)) CONTAINING :%2")
                              .arg(colonna, parametro);
            cercati.insert(parametro, testo);
            continue;
        }
        switch (tipo) {
        case db::FieldType::Date:
        case db::FieldType::Timestamp: {
            // Searched as the list shows it, day/month/year.
            auto parte = [&](const char* p, int n) {
                // Padding makes the text the same as the displayed one: 5 March 2024 becomes
                // "05/03/2024", so typing "05/03" finds that day in any year.
                return QStringLiteral("LPAD(CAST(EXTRACT(%1 FROM %2) AS VARCHAR(4)),%3,'0')")
                    .arg(QLatin1String(p), colonna)
                    .arg(n);
            };
            condizioni << parte("DAY", 2) + QStringLiteral("||'/'||") + parte("MONTH", 2) +
                              QStringLiteral("||'/'||") + parte("YEAR", 4) +
                              QStringLiteral(" CONTAINING :") + parametro;
            break;
        }
        case db::FieldType::String:
        case db::FieldType::Memo:
            condizioni << QStringLiteral("%1 CONTAINING :%2").arg(colonna, parametro);
            break;
        default:
            condizioni << QStringLiteral("CAST(%1 AS VARCHAR(100)) CONTAINING :%2")
                              .arg(colonna, parametro);
            break;
        }
        cercati.insert(parametro, testo);
    }
    // Replaces only the first line, which must therefore hold nothing but the SELECT list. The
    // statement keeps its columns, so the list still has its fields, only without rows.
    if (nessuna)
        sql[0] = QStringLiteral("SELECT FIRST 0 ") + colonne.join(QLatin1Char(','));
    for (int i = 0; i < condizioni.size(); ++i)
        sql << (i == 0 ? QStringLiteral("WHERE (") : QStringLiteral("AND (")) + condizioni[i] +
                   QLatin1Char(')');

    if (ordine < 0 || ordine >= campiRic_.size())
        ordine = ColonnaFocus();
    QStringList ordini;
    // Sorts by the chosen column, then by the first search column to settle ties: 2 gives the
    // third field then the first, 0 gives the first once. Blob and Memo columns are left out, and
    // with none left there is no ORDER BY.
    for (int i : {ordine, 0}) {
        const QString c = campi_[campiRic_[i]];
        const db::FieldType tipo = tipi_.value(c);
        if (tipo != db::FieldType::Blob && tipo != db::FieldType::Memo &&
            !ordini.contains(QStringLiteral("T.") + c))
            ordini << QStringLiteral("T.") + c;
    }
    if (!ordini.isEmpty())
        sql << QStringLiteral("ORDER BY ") + ordini.join(QLatin1Char(','));

    // Created once, so the handler below is also added only once.
    if (!righe_) {
        righe_ = std::make_unique<TDataSetQuery>(db_);
        // A start by key writes its condition into the statement of one opening: the next one
        // (the rows above read after all) starts from the search's own again.
        righe_->BeforeOpen.Aggiungi([this](TDataSet&) { righe_->SQL = sql_; });
    }
    TDataSetQuery& q = *righe_;
    // The order matters: old parameters go before new ones are set, since the new statement may
    // lack their placeholders, and sql_ must be in place before Apri, whose handler copies it.
    q.Chiudi();
    q.SvuotaParametri();
    sql_ = sql;
    for (int i = 0; i < valoriFiltro.size(); ++i)
        q.ImpostaParametro(QStringLiteral("F%1").arg(i), valoriFiltro[i]);
    // Bound under the same condition that wrote :FC into the statement.
    if (conContenuto && !troppoLungo(*filtro->ValoreContenuto))
        q.ImpostaParametro(QStringLiteral("FC"), *filtro->ValoreContenuto);
    for (auto it = cercati.cbegin(); it != cercati.cend(); ++it)
        q.ImpostaParametro(it.key(), it.value());
    q.Apri();
    return q;
}

// Gives an empty text before the first search or for a column out of range; the row itself is not
// checked. For a description column the code is taken from the same row as text and passed to
// Descrizione, which may query the archive.
QString TRicercaQor::Testo(int riga, int colonna)
{
    if (!righe_ || colonna < 0 || colonna >= colonne_.size())
        return {};
    const TColonnaQor& c = colonne_[colonna];
    auto campo = [&](int i) { return TestoValore(righe_->ValoreIn(riga, i), righe_->Campo(i)); };
    if (c.Campo >= 0)
        return campo(c.Campo);
    Decodifica& d = *decodifiche_[c.Decodifica];
    return Descrizione(d, campo(d.CampoCodice));
}

// True when every position field matches. Trailing spaces are ignored on both sides, since a
// fixed-length column comes back padded. Prepara has put each of these columns in campi_, so the
// index is found.
bool TRicercaQor::PosizioneInRiga(int riga) const
{
    const TDataSetQuery& q = *righe_;
    for (const TCampoPosizione& p : r_.PosizionaCampo) {
        const int i = campi_.indexOf(p.NomeCampo.toUpper());
        const QString v = TestoValore(q.ValoreIn(riga, i), q.Campo(i));
        if (TogliSpaziInCoda(v) != TogliSpaziInCoda(p.ValoreCampo))
            return false;
    }
    return true;
}

// Built on first need and then reused, so the first `vista` given is the one it keeps. Null when
// the request's position does not qualify.
TPartenzaChiave* TRicercaQor::Partenza(QAbstractItemView& vista)
{
    // One text column: its value is the text the request carries. A number or a date would be
    // compared as the list writes it, which a start by key cannot do.
    if (!partenza_ && righe_ && r_.PosizionaCampo.size() == 1 &&
        tipi_.value(r_.PosizionaCampo[0].NomeCampo.toUpper()) == db::FieldType::String)
        partenza_ = new TPartenzaChiave(*righe_, vista, r_.NomeTabella.trimmed(),
                                        r_.PosizionaCampo[0].NomeCampo, QStringLiteral("T"));
    return partenza_;
}

// Tries the cheapest way first: the rows already read, then a start by key, then reading on.
int TRicercaQor::Posizione(QAbstractItemView& vista)
{
    if (r_.PosizionaCampo.isEmpty() || !righe_)
        return -1;
    TDataSetQuery& q = *righe_;
    for (int riga = 0; riga < q.NumeroRighe(); ++riga)
        if (PosizioneInRiga(riga))
            return q.VaiARiga(riga) ? riga : -1;
    if (!q.AltreDaLeggere())
        return -1;
    // Further down a long list: the list starts at the row, none above it read.
    if (TPartenzaChiave* p = Partenza(vista);
        p && p->ApriSu(TogliSpaziInCoda(r_.PosizionaCampo[0].ValoreCampo)))
        return q.RigaCorrente();
    // Reached with several position fields, a column that is not text, or a start by key that did
    // not succeed. When the row index catches up with the rows read, up to 1000 more are fetched,
    // and the loop ends once a fetch brings none.
    for (int riga = 0; riga < q.NumeroRighe() || q.AltreDaLeggere(); ++riga) {
        if (riga >= q.NumeroRighe() && q.LeggiAltre(1000) == 0)
            break;
        if (PosizioneInRiga(riga))
            return q.VaiARiga(riga) ? riga : -1;
    }
    return -1;
}

// Values follow the order of CampiRitorno, and an empty one keeps its place: "001" and an empty
// field give "001;". Rows must have been opened by Cerca.
QString TRicercaQor::Risposta(int riga) const
{
    QStringList valori;
    for (int i : campiRitorno_)
        valori << TestoValore(righe_->ValoreIn(riga, i), righe_->Campo(i));
    return valori.join(QLatin1Char(';'));
}

// Compared without regard to case; an empty or unknown name gives the first column.
int TRicercaQor::ColonnaFocus() const
{
    for (int i = 0; i < r_.CampiRic.size(); ++i)
        if (r_.CampiRic[i].Nome.compare(r_.FocusIniziale.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

} // namespace kolfen
