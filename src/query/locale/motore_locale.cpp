/*
 * Runs a query definition against local tables and keeps the answer with the statement that gave
 * it. EseguiInterrogazione cuts a side-by-side definition at its lock rows, Interroga builds and
 * runs the statement of one segment, and the segment answers are saved as numbered tables, then
 * joined, merged or appended. risposta_ and istruzione_ are the shared state from which reordering
 * and computed columns start, so a step that replaces the answer must leave a statement that
 * reproduces it. Work tables live in a folder reserved by a lock file while the area object
 * exists.
 */
#include "query/locale/motore_locale.h"

#include "core/errori/guardia.h"
#include "platform/os/paths.h"
#include "platform/ui/prompts.h"
#include "query/modello/operazioni.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace query {

namespace {

const QString kSintassi =
    QStringLiteral("Si prega di verificare la sintassi delle condizioni o dei collegamenti");
const QString kNonAppendibili =
    QStringLiteral("Attenzione: Le tabelle di Risposta non sono compatibili per essere appese!");
const QString kNonCucibili =
    QStringLiteral("Attenzione: Le tabelle di Risposta non hanno gli stessi campi nello stesso "
                   "ordine: impossibile affiancarle con buchi!");
// Name of the work table, in the segments folder, that holds the merged or appended answer.
const QString kRtmp = QStringLiteral("RTMP");

int CodiceDaTipo(localtables::FieldType t)
{
    using localtables::FieldType;
    // Autoincrement counts as a plain integer and both memo kinds as memo. A type without a case
    // here is handled as a blob.
    switch (t) {
    case FieldType::Alpha:
        return TipoStringa;
    case FieldType::Short:
        return TipoIntero16;
    case FieldType::Long:
    case FieldType::AutoInc:
        return TipoIntero;
    case FieldType::Logical:
        return TipoLogico;
    case FieldType::Number:
        return TipoFloat;
    case FieldType::Currency:
        return TipoValuta;
    case FieldType::BCD:
        return TipoBCD;
    case FieldType::Date:
        return TipoData;
    case FieldType::Time:
        return TipoOra;
    case FieldType::Timestamp:
        return TipoDataOra;
    case FieldType::Memo:
    case FieldType::FmtMemo:
        return TipoMemo;
    default:
        return TipoBlob;
    }
}

QString SenzaAlias(const QString& nome)
{
    // Only a one-character prefix is removed: "A.CODICE" gives "CODICE", while "AB.CODICE" and
    // "A_CODICE" stay whole.
    return nome.contains(QLatin1Char('.')) && nome.size() > 2 && nome.at(1) == QLatin1Char('.')
               ? nome.mid(2)
               : nome;
}

QString Chiave(const localtables::Record& r, const QVector<int>& posizioni)
{
    // The separator keeps ("AB","C") apart from ("A","BC"). Null and empty text give the same key,
    // and with no positions every record has the same empty key.
    QStringList k;
    for (int p : posizioni)
        k << (p < r.size() ? r[p].toString() : QString());
    return k.join(QChar(0x1f));
}

QString Virgolette(const QString& s)
{
    // An inner quote is doubled, so a name or path containing one still reads as a single quoted
    // identifier.
    QString t = s;
    return QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

bool Esiste(const QString& cartella, const QString& tabella)
{
    return localtables::Table(cartella, tabella).exists();
}

// The items of the statement's select list, one a line between "SELECT" and the FROM line;
// empty when the statement is not made so.
QStringList VociSelect(const QStringList& istruzione, int colonne)
{
    QStringList voci;
    bool dentro = false;
    for (const QString& riga : istruzione) {
        const QString t = riga.trimmed();
        if (!dentro) {
            // The line must be exactly SELECT, so a statement beginning "SELECT *" yields no
            // items.
            dentro = t.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (t.startsWith(QLatin1String("FROM"), Qt::CaseInsensitive))
            break;
        voci << (t.endsWith(QLatin1Char(',')) ? t.chopped(1).trimmed() : t);
    }
    // Callers match items to answer columns by position; when the counts differ that match cannot
    // be relied on, so nothing is returned.
    return voci.size() == colonne ? voci : QStringList();
}

// How ORDER BY names an answer field: as its select item writes it, unless the item names it
// anew (a formula "... AS NOME") or is not known.
QString TermineOrdinamento(const QString& voce, const QString& nome)
{
    static const QRegularExpression alias(QStringLiteral("\\sAS\\s+\\S+$"),
                                          QRegularExpression::CaseInsensitiveOption);
    // An item "A.PREZZO" is returned as written, while "A.PREZZO*2 AS DOPPIO" is ordered by its
    // answer name, quoted.
    if (!voce.isEmpty() && !alias.match(voce).hasMatch())
        return voce;
    return Virgolette(nome);
}

} // namespace

// --- the work area ------------------------------------------------------------------------------

TAreaLavoroLocale::TAreaLavoroLocale(const QString& cartellaTemporanea)
{
    // Takes the first free number: the first window gets QUERY, the next QUERY01, then QUERY02.
    // The lock file stands beside the folder, not inside it, so emptying the folder does not touch
    // the lock.
    const QString radice = os::nativePath(cartellaTemporanea);
    QDir().mkpath(radice);
    for (int n = 0;; ++n) {
        const QString nome = n == 0 ? QStringLiteral("QUERY")
                                    : QStringLiteral("QUERY%1").arg(n, 2, 10, QLatin1Char('0'));
        auto blocco =
            std::make_unique<QLockFile>(os::joinPath(radice, nome + QStringLiteral(".LCK")));
        blocco->setStaleLockTime(0); // held for the window's life: stale only when its owner died
        if (!blocco->tryLock(0))
            continue;
        // The area is recorded only once the lock is held; until then the folder may belong to
        // another window.
        numero_ = n;
        cartella_ = os::joinPath(radice, nome);
        blocco_ = std::move(blocco);
        // A numbered area left by a window that died is emptied before it is used again.
        if (n > 0)
            QDir(cartella_).removeRecursively();
        QDir().mkpath(cartella_);
        return;
    }
}

TAreaLavoroLocale::~TAreaLavoroLocale()
{
    // The folder goes before the lock is released, so no other window can take the number while
    // its files are being deleted. Area 0 keeps its folder.
    if (numero_ > 0)
        QDir(cartella_).removeRecursively();
    blocco_.reset();
}

QString TAreaLavoroLocale::CartellaDefinizione() const
{
    return os::joinPath(cartella_, QStringLiteral("INTTMP"));
}
QString TAreaLavoroLocale::CartellaSegmenti() const
{
    return os::joinPath(cartella_, QStringLiteral("RISPTMP/RISPTAB"));
}
QString TAreaLavoroLocale::CartellaPassi() const
{
    return os::joinPath(cartella_, QStringLiteral("RISPTMP/RISPSUCC"));
}
QString TAreaLavoroLocale::CartellaUnRecord() const
{
    return os::joinPath(cartella_, QStringLiteral("RISPTMP/RECTMP"));
}
QString TAreaLavoroLocale::CartellaAspetto() const
{
    return os::joinPath(cartella_, QStringLiteral("RISPTMP/ASPRTMP"));
}

QString NomeRispostaPasso(int passo)
{
    // Steps count from 0, so step 3 gives "RSUCC03.DB" and is read by step 4.
    return QStringLiteral("RSUCC%1.DB").arg(passo, 2, 10, QLatin1Char('0'));
}

QString NomeRispostaSegmento(int segmento)
{
    // Segments count from 1, so the first answer is "R01.DB".
    return QStringLiteral("R%1.DB").arg(segmento, 2, 10, QLatin1Char('0'));
}

QString CartellaDaTestoLocale(const QString& testo, const QString& dati, const QString& temporanea)
{
    // The "##" test comes first because such a text is neither absolute nor relative to the data
    // folder. "##QUERY" gives the QUERY folder below the temporary one, "2020" a folder below the
    // data folder, and an empty text the data folder itself.
    if (testo.startsWith(QStringLiteral("##")))
        return os::joinPath(temporanea, os::nativePath(testo.mid(2)));
    const QString n = os::nativePath(testo);
    if (testo.contains(QLatin1Char(':')) || QDir::isAbsolutePath(n))
        return n;
    return n.isEmpty() ? dati : os::joinPath(dati, n);
}

QString CartellaQueryCollegate(const QString& temporanea)
{
    // The unnumbered QUERY folder is used whatever area the window holds, so a window working in
    // QUERY01 finds linked answers in the same place.
    return os::joinPath(temporanea, QStringLiteral("QUERY/RISPTMP/QCOLLEG"));
}

// --- the engine ---------------------------------------------------------------------------------

TFunzQuerForm::TFunzQuerForm(QString cartellaTabella, QString tabella, QString cartellaDati,
                             const TAreaLavoroLocale& area, QString cartellaTemporanea)
    : cartellaTabella_(os::nativePath(cartellaTabella)), tabella_(std::move(tabella)),
      dati_(os::nativePath(cartellaDati.isEmpty() ? cartellaTabella : cartellaDati)),
      temporanea_(os::nativePath(cartellaTemporanea)), area_(area), sql_(dati_)
{
}

TFunzQuerForm::~TFunzQuerForm() = default;

QStringList TFunzQuerForm::CampiTabella(const QString& cartella, const QString& tabella)
{
    // A table that cannot be opened is logged and gives an empty list, without a message to the
    // user.
    QStringList r;
    try {
        localtables::Table t(os::nativePath(cartella), tabella);
        t.open(localtables::OpenMode::Shared);
        for (const auto& f : t.fields())
            r << f.name;
    } catch (const localtables::Error& e) {
        core::RegistraDettaglioTecnico(e.message());
    }
    return r;
}

const QVector<localtables::Field>& TFunzQuerForm::CampiDi(const QString& cartella,
                                                          const QString& tabella)
{
    // The key is the full path in capitals, so the same table written in different case shares one
    // entry. The table is opened only when it has no entry yet.
    const QString chiave = os::joinPath(cartella, tabella).toUpper();
    auto i = campi_.find(chiave);
    if (i == campi_.end()) {
        QVector<localtables::Field> f;
        try {
            localtables::Table t(cartella, tabella);
            t.open(localtables::OpenMode::Shared);
            f = t.fields();
        } catch (const localtables::Error& e) {
            core::RegistraDettaglioTecnico(e.message());
        }
        // A failed open is stored as an empty list as well, so the table is not tried again while
        // the entry stays. The returned reference points into this cache.
        i = campi_.insert(chiave, f);
    }
    return i.value();
}

TDefinizione TFunzQuerForm::RiempiTabIntTmp()
{
    TDefinizione d;
    // The namespace is spelled out because the member of the same name would otherwise hide the
    // free function.
    query::RiempiTabIntTmp(d, CampiTabella(cartellaTabella_, tabella_));
    return d;
}

QString TFunzQuerForm::CartellaDaTesto(const QString& testo) const
{
    return CartellaDaTestoLocale(testo, dati_, temporanea_);
}

std::pair<QString, QString> TFunzQuerForm::TabellaDiRiga(const TRigaDefinizione& r) const
{
    // This fixed name marks a row that reads the answer of another query: the first four
    // characters of the condition are then the table name, in the linked queries' folder. Other
    // rows give their folder in the condition and their table in the name.
    if (r.Nome == QLatin1String("XXXXXXXX.XXX"))
        return {CartellaQueryCollegate(temporanea_), r.Condizione.left(4) + QStringLiteral(".DB")};
    return {CartellaDaTesto(r.Condizione), NomeTabellaRiga(r).trimmed()};
}

QString TFunzQuerForm::Identificativo(const QString& cartella, const QString& tabella) const
{
    // Gives the shortest name the engine can resolve from the data folder. With data in "/dati", a
    // table there is just "X.DB", one in "/dati/2020" is "2020/X.DB", and one elsewhere keeps its
    // full path. The slash added in the second test keeps "/dati2" from counting as below "/dati".
    const QString c = QDir::cleanPath(cartella);
    const QString d = QDir::cleanPath(dati_);
    if (c.compare(d, Qt::CaseInsensitive) == 0)
        return tabella;
    if (c.startsWith(d + QLatin1Char('/'), Qt::CaseInsensitive))
        return c.mid(d.size() + 1) + QLatin1Char('/') + tabella;
    return c + QLatin1Char('/') + tabella;
}

TInfoCampo TFunzQuerForm::DeterminaTipoCampo(const QString& nome, const TDefinizione& d)
{
    QString cartella = cartellaTabella_, tabella = tabella_, campo = nome;
    // From the second step on, fields without a letter belong to the previous step's answer, not
    // to the starting table.
    if (PassoCorrente > 0) {
        cartella = area_.CartellaPassi();
        tabella = NomeRispostaPasso(PassoCorrente - 1);
    }
    // A prefix such as "B." sends the search to the linked row ending in " = B". An unknown letter
    // gives an empty result instead of falling back to the main table.
    if (nome.size() > 2 && nome.at(1) == QLatin1Char('.')) {
        campo = nome.mid(2);
        bool trovata = false;
        for (const TRigaDefinizione& r : d)
            if (r.Mostra == RigaTabellaCollegata &&
                r.Nome.endsWith(QStringLiteral(" = ") + nome.left(1))) {
                std::tie(cartella, tabella) = TabellaDiRiga(r);
                trovata = true;
                break;
            }
        if (!trovata)
            return {};
    }
    // Names are compared without case. The size is filled in for text fields only and is 0 for the
    // others; a field that is not found gives an empty result.
    for (const auto& f : CampiDi(cartella, tabella))
        if (f.name.compare(campo, Qt::CaseInsensitive) == 0)
            return {CodiceDaTipo(f.type), f.type == localtables::FieldType::Alpha ? f.size : 0};
    return {};
}

TCostruttoreIstruzione TFunzQuerForm::Costruttore(const QString& identificativo,
                                                  const TDefinizione& d)
{
    // The definition is captured by copy, so the returned builder does not depend on the caller's
    // object. The callbacks also hold this engine, which must outlive the builder.
    const auto tipoDi = [this, d](const QString& nome) { return DeterminaTipoCampo(nome, d); };
    const auto nota = [this](const QString& nome) {
        return QFileInfo::exists(sql_.tablePath(nome));
    };
    // Queries sql_ directly rather than through Esegui, so risposta_ and istruzione_ keep their
    // values while a statement is still being built. An empty answer sums to 0; a failure shows
    // its message and returns no value, which the builder can tell from 0.
    const auto somma = [this](const QStringList& righe) -> std::optional<double> {
        try {
            const localsql::Answer a = sql_.query(righe.join(QLatin1Char('\n')));
            if (a.rows.isEmpty() || a.rows[0].isEmpty())
                return 0.0;
            return a.rows[0][0].toDouble();
        } catch (const localsql::Error& e) {
            core::RegistraDettaglioTecnico(e.detail());
            ui::prompts().error(QStringLiteral("Errore nell' esecuzione di SUMNOGROUP"));
            return std::nullopt;
        }
    };
    return TCostruttoreIstruzione(identificativo, tipoDi, nota, somma);
}

bool TFunzQuerForm::Esegui(const QStringList& righe, QString& errore)
{
    try {
        // The query throws before anything is assigned, so after a failure the earlier answer, its
        // statement and the ordering flag are still in place and agree with each other.
        risposta_ = sql_.query(righe.join(QLatin1Char('\n')));
        istruzione_ = righe;
        OrdinamentoApplicato = false;
        return true;
    } catch (const localsql::Error& e) {
        core::RegistraDettaglioTecnico(e.detail());
        // These messages already tell the user what happened and pass unchanged: a named table,
        // several statements in one, or a stopped query. Other errors go to the log and are
        // replaced by the general syntax text.
        const bool propria = e.message().startsWith(QStringLiteral("Attenzione: la tabella")) ||
                             e.message() == localsql::kMessaggioPiuIstruzioni || e.stopped();
        errore = propria ? e.message() : kSintassi;
        return false;
    }
}

bool TFunzQuerForm::ApriTabellaIntera()
{
    // The statement names the table without its extension, in the starting table's folder.
    QString nome = tabella_;
    // A dot in first position is not taken as the start of an extension, so the name can never
    // become empty.
    const qsizetype punto = nome.lastIndexOf(QLatin1Char('.'));
    if (punto > 0)
        nome.truncate(punto);
    QString errore;
    if (Esegui({QStringLiteral("SELECT *"),
                QStringLiteral("FROM ") + Identificativo(cartellaTabella_, nome)},
               errore))
        return true;
    ui::prompts().warning(errore.isEmpty() ? kSintassi : errore);
    return false;
}

bool TFunzQuerForm::Interroga(const TDefinizione& segmento, const QString& cartellaTabella,
                              const QString& tabella, QString& errore)
{
    // The folder texts of the linked tables become folders the statement names.
    TDefinizione d = segmento;
    for (TRigaDefinizione& r : d) {
        // Rows whose condition is empty, "P" or "UNION" do not hold a folder text here and must
        // reach the builder unchanged.
        if (r.Mostra != RigaTabellaCollegata || r.Condizione.isEmpty() ||
            r.Condizione == QLatin1String("P") || r.Condizione == QLatin1String("UNION"))
            continue;
        // A dummy table "x" is named in the folder and then cut off, which leaves the prefix:
        // "2020/x" becomes "2020/", and the data folder itself becomes an empty text.
        const QString id = Identificativo(CartellaDaTesto(r.Condizione), QStringLiteral("x"));
        r.Condizione = id.chopped(1);
    }
    const QString id = Identificativo(cartellaTabella, tabella);
    TIstruzione ist;
    // The builder looks up types in the original segment, whose conditions are still folder texts
    // that DeterminaTipoCampo can resolve; the rows it turns into a statement are the converted
    // copy.
    if (!Costruttore(id, segmento).Costruisci(d, ist, errore))
        return false;
    // In text-only mode the statement is handed over for copying and is not run, so risposta_
    // stays as it was.
    if (SoloTestoSQL) {
        MemoPerClipboard = ist.Righe;
        return true;
    }
    if (!Esegui(ist.Righe, errore))
        return false;
    // Running totals come before integer parts: once they are done their columns belong to
    // risposta_, so an integer item can refer to one of them.
    if (!ist.ItemSommaProg.isEmpty() && !EseguiSommaProg(ist.ItemSommaProg, errore))
        return false;
    return ist.ItemIntero.isEmpty() || EseguiIntero(ist.ItemIntero, errore);
}

bool TFunzQuerForm::Rielabora(const QStringList& nomi,
                              const std::function<void(localsql::Answer&, int)>& calcola,
                              const QString& cartella, const QString& tabella, QString& errore)
{
    // Works on a copy, so a failed write leaves the current answer as it was. The new numeric
    // columns go at the end: with 5 columns and two names, calcola receives 5 and fills positions
    // 5 and 6.
    localsql::Answer a = risposta_;
    const int prima = static_cast<int>(a.columns.size());
    for (const QString& n : nomi)
        a.columns.append({n, localtables::FieldType::Number, 0, 0, true});
    // Rows are widened before calcola runs, because it writes to the new positions by index.
    for (localtables::Record& r : a.rows)
        r.resize(prima + nomi.size());
    calcola(a, prima);
    // The work table lies in this window's own area: no other window writes it.
    try {
        localsql::writeTable(a, cartella, tabella);
    } catch (const localtables::Error& e) {
        core::RegistraDettaglioTecnico(e.message());
        errore = QStringLiteral("Attenzione: la tabella di lavoro %1 non è stata scritta.\n")
                     .arg(tabella) +
                 e.message();
        return false;
    }
    // Reading the table back through a statement makes istruzione_ name a real table that holds
    // the computed columns, so Riordina can sort on them as on the others.
    return Esegui({QStringLiteral("SELECT *"),
                   QStringLiteral("FROM ") +
                       Virgolette(os::joinPath(cartella, tabella + QStringLiteral(".DB")))},
                  errore);
}

bool TFunzQuerForm::EseguiSommaProg(const QStringList& items, QString& errore)
{
    QString ordine;
    QStringList nomi;
    QVector<int> sorgenti;
    for (const QString& item : items) {
        QString campo, o;
        EstraiNomeCampoDaSommare(item, campo, o);
        // The order is shared by the whole set of totals; when several items give one, the last is
        // used.
        if (!o.isEmpty())
            ordine = o;
        nomi << EstraiNomeCampoSommaProg(item);
        sorgenti << risposta_.columnIndex(campo);
        // A total can only be taken over a column the answer shows. Checking here keeps index -1
        // out of the calculation below.
        if (sorgenti.last() < 0) {
            errore = QStringLiteral("Attenzione: il campo %1 da sommare non è tra i campi "
                                    "mostrati dalla query")
                         .arg(campo);
            return false;
        }
    }
    if (!ordine.isEmpty()) {
        // An order list the statement cannot take leaves the answer in its own order.
        QString ignorato;
        // ORDER BY is added to the statement that gave the answer, and the statement is then put
        // back without it. The columns do not change, so the positions in sorgenti remain valid
        // for the sorted rows.
        const QStringList base = istruzione_;
        if (!Esegui(base + QStringList{QStringLiteral("ORDER BY"), ordine}, ignorato))
            ui::prompts().warning(
                QStringLiteral("Errore impostazioni campi ordinamento! Verificare e correggere"));
        istruzione_ = base;
    }
    return Rielabora(
        nomi,
        [&sorgenti](localsql::Answer& a, int prima) {
            // Each total adds up from the first row in the current order: 10, 5, 20 gives 10, 15,
            // 35. A null counts as 0, so the total carries on unchanged across it. The list is
            // captured by reference, which holds because Rielabora calls this before returning.
            for (int k = 0; k < sorgenti.size(); ++k) {
                double totale = 0;
                for (localtables::Record& r : a.rows) {
                    totale += r[sorgenti[k]].toDouble();
                    r[prima + k] = totale;
                }
            }
        },
        os::joinPath(area_.Cartella(), QStringLiteral("RISPTMP/SUMPROG")),
        QStringLiteral("SUMPROG"), errore);
}

bool TFunzQuerForm::EseguiIntero(const QStringList& items, QString& errore)
{
    QStringList nomi;
    QVector<int> sorgenti;
    for (const QString& item : items) {
        const QString campo = EstraiNomeCampoDaCalcolareIntero(item);
        nomi << EstraiNomeCampoSommaProg(item);
        sorgenti << risposta_.columnIndex(campo);
        // As with running totals, the source has to be among the answer's columns, and the first
        // one missing stops the whole set.
        if (sorgenti.last() < 0) {
            errore = QStringLiteral("Attenzione: il campo %1 di INTEROQOR non è tra i campi "
                                    "mostrati dalla query")
                         .arg(campo);
            return false;
        }
    }
    return Rielabora(
        nomi,
        [&sorgenti](localsql::Answer& a, int prima) {
            for (int k = 0; k < sorgenti.size(); ++k)
                for (localtables::Record& r : a.rows) {
                    const QVariant& v = r[sorgenti[k]];
                    // Truncation goes towards zero: 3.7 gives 3 and -3.7 gives -3. A null stays
                    // null rather than becoming 0.
                    r[prima + k] = v.isNull() ? QVariant() : QVariant(std::trunc(v.toDouble()));
                }
        },
        os::joinPath(area_.Cartella(), QStringLiteral("RISPTMP/INTERO")), QStringLiteral("INTERO"),
        errore);
}

bool TFunzQuerForm::Riordina(const QStringList& ordine)
{
    // With no statement yet there is no answer to sort.
    if (istruzione_.isEmpty())
        return false;
    QStringList righe = istruzione_;
    if (!ordine.isEmpty())
        righe << QStringLiteral("ORDER BY") << ordine;
    // The statement without ORDER BY is put back after the run, so a second ordering replaces the
    // first instead of being added to it. An empty list therefore returns to the unsorted answer.
    const QStringList base = istruzione_;
    QString errore;
    if (!Esegui(righe, errore)) {
        ui::prompts().warning(errore);
        return false;
    }
    istruzione_ = base;
    // Set after Esegui, which clears the flag on each successful run.
    OrdinamentoApplicato = !ordine.isEmpty();
    return true;
}

QStringList TFunzQuerForm::RigheOrdinamento() const
{
    const int colonne = static_cast<int>(risposta_.columns.size());
    // Slot k of the key: the answer field by name, with its own direction.
    QVector<QString> slot(32);
    const QStringList voci = VociSelect(istruzione_, colonne);
    const int campi = std::min(colonne, TCodiciRaggruppa::kCampi);
    for (int p = 0; p < campi; ++p) {
        // The field's code gives its place in the sort key, not its place in the answer. If column
        // 4 has place 1 and column 0 has place 2, column 4 is written first. Places outside 1 to
        // 31 do not sort, and of two fields with the same place the later one stays.
        const int k = CodiciRaggruppa.PosizioneOrdinamento(p);
        if (k >= 1 && k <= 31)
            slot[k] = TermineOrdinamento(voci.value(p), risposta_.columns[p].name) +
                      (CodiciRaggruppa.Discendente(p) ? QStringLiteral(" DESC") : QString());
    }
    QStringList righe;
    // Unused places are skipped, so places 1 and 5 alone still give two adjoining terms.
    for (const QString& s : slot)
        if (!s.isEmpty())
            righe << s;
    // A comma follows each term but the last, as ORDER BY requires; an empty list or a single term
    // gets none.
    for (int i = 0; i + 1 < righe.size(); ++i)
        righe[i] += QStringLiteral(", ");
    return righe;
}

bool TFunzQuerForm::EseguiInterrogazione(const TDefinizione& definizione, bool segmentato)
{
    MemoPerClipboard.clear();
    QString cartella = cartellaTabella_, tabella = tabella_;
    // A later step reads the answer saved by the one before it: step 2 starts from "RSUCC01.DB".
    if (PassoCorrente > 0) {
        cartella = area_.CartellaPassi();
        tabella = NomeRispostaPasso(PassoCorrente - 1);
    }
    QString errore;
    if (!segmentato) {
        if (!Interroga(definizione, cartella, tabella, errore)) {
            ui::prompts().warning(errore.isEmpty() ? kSintassi : errore);
            return false;
        }
        return true;
    }

    const QString segmenti = area_.CartellaSegmenti();
    QDir().mkpath(segmenti);
    // Earlier segment answers are removed first, because CreaRisposteMultiple writes to the first
    // free number. A leftover "R01.DB" would push the new answers up and be read as part of this
    // result.
    for (int k = 1; k <= kMassimoSegmenti; ++k) {
        localtables::Table t(segmenti, NomeRispostaSegmento(k));
        if (t.exists())
            t.remove();
    }
    int contati = 0;
    int i = 0;
    while (i < definizione.size()) {
        TDefinizione segmento;
        // A segment runs up to and including its lock row, or to the end of the definition when no
        // lock row follows.
        for (; i < definizione.size(); ++i) {
            segmento << definizione[i];
            if (definizione[i].Mostra == RigaBlocco) {
                ++i;
                break;
            }
        }
        if (!Interroga(segmento, cartella, tabella, errore)) {
            ui::prompts().warning(errore.isEmpty() ? kSintassi : errore);
            return false;
        }
        // In text-only mode the run ends with the first segment, whose statement is the one kept.
        if (SoloTestoSQL)
            return true;
        if (contati == kMassimoSegmenti) {
            ui::prompts().warning(
                QStringLiteral("Attenzione: non si possono affiancare più di %1 query")
                    .arg(kMassimoSegmenti));
            return false;
        }
        // Saved before the next segment runs, since that run replaces risposta_.
        if (CreaRisposteMultiple(segmenti) == 0)
            return false;
        ++contati;
        // The head row of the next segment names its main table.
        if (i < definizione.size() && definizione[i].Mostra == RigaTabellaCollegata) {
            // This row is consumed here and does not enter the segment's own rows, where it would
            // be read as a further linked table.
            std::tie(cartella, tabella) = TabellaDiRiga(definizione[i]);
            ++i;
        }
    }
    // The last lock row with a non-empty condition decides how all the answers are combined.
    QString modo;
    for (int k = definizione.size() - 1; k >= 0; --k)
        if (definizione[k].Mostra == RigaBlocco && !definizione[k].Condizione.isEmpty()) {
            modo = definizione[k].Condizione;
            break;
        }
    if (modo == QLatin1String("AFFIANCA SENZA BUCHI"))
        return CuciTabelleSenzaBuchi(contati, definizione, segmenti);
    if (modo == QLatin1String("AFFIANCA CON BUCHI")) {
        // The join is run first because its result supplies the column layout and the rows of the
        // first segment's keys. The merge then adds the keys found only in later segments.
        if (!CuciTabelleSenzaBuchi(contati, definizione, segmenti))
            return false;
        try {
            localsql::writeTable(risposta_, segmenti, kRtmp);
        } catch (const localtables::Error& e) {
            ui::prompts().warning(e.message());
            return false;
        }
        // The index is a help, not a condition: the merge goes ahead whether or not it could be
        // made.
        CreaIndiceTabellaRisposta(segmenti, definizione);
        return CuciTabelleConBuchi(contati, definizione, segmenti);
    }
    if (modo == QLatin1String("APPENDI")) {
        // Checked before appending, because AppendiTabelle adds rows by position and does not
        // compare names or types.
        if (!AppendiTabelleCompatibili(contati, segmenti)) {
            ui::prompts().warning(kNonAppendibili);
            return false;
        }
        return AppendiTabelle(contati, segmenti);
    }
    return false;
}

int TFunzQuerForm::CreaRisposteMultiple(const QString& cartella)
{
    for (int k = 1; k <= kMassimoSegmenti; ++k) {
        // Names already taken are passed over, so successive calls fill R01, R02 and so on. The
        // result is the number written, or 0 when the write fails or no number is free.
        if (Esiste(cartella, NomeRispostaSegmento(k)))
            continue;
        try {
            localsql::writeTable(risposta_, cartella, NomeRispostaSegmento(k));
            return k;
        } catch (const localtables::Error& e) {
            ui::prompts().warning(e.message());
            return 0;
        }
    }
    return 0;
}

bool TFunzQuerForm::CampoComune(const QString& nome, const TDefinizione& d)
{
    // Letters are dropped on both sides, so a row "A.CODICE" matches an answer column "CODICE".
    const QString cercato = SenzaAlias(nome);
    for (const TRigaDefinizione& r : d) {
        if (r.Mostra == RigaCampoComune &&
            SenzaAlias(r.Nome).compare(cercato, Qt::CaseInsensitive) == 0)
            return true;
        // Only the first segment is searched: that is where the common fields are marked, and they
        // hold for all the segments.
        if (r.Mostra == RigaBlocco)
            break;
    }
    return false;
}

QStringList TFunzQuerForm::CampiComuniDi(const localsql::Answer& a, const TDefinizione& d) const
{
    // The result follows the column order of the answer, not the order of the definition's rows,
    // and keeps the answer's spelling.
    QStringList c;
    for (const auto& col : a.columns)
        if (CampoComune(col.name, d))
            c << col.name;
    return c;
}

bool TFunzQuerForm::CuciTabelleSenzaBuchi(int segmenti, const TDefinizione& d,
                                          const QString& cartella)
{
    if (segmenti < 1)
        return false;
    try {
        QVector<localsql::Answer> r;
        for (int k = 1; k <= segmenti; ++k) {
            // Only the column lists are needed to write the statement, so the rows are dropped at
            // once.
            localsql::Answer a = localsql::readTable(cartella, NomeRispostaSegmento(k));
            a.rows.clear();
            r << a;
        }
        // The result has a fixed layout: the common fields, the first answer's other fields, then
        // the other fields of each further answer. CuciTabelleConBuchi counts its positions on
        // this order.
        const QStringList comuni = CampiComuniDi(r[0], d);
        QStringList item;
        for (const QString& c : comuni)
            item << QStringLiteral("XX.") + Virgolette(c);
        for (const auto& col : r[0].columns)
            if (!comuni.contains(col.name))
                item << QStringLiteral("XX.") + Virgolette(col.name);
        QString alias;
        QStringList join;
        for (int k = 1; k < segmenti; ++k) {
            alias = IncrementaIdentificatore(alias);
            const QString a = alias.left(1);
            // Later fields get their table's letter in front, so QTA from table A becomes "A_QTA"
            // and does not clash with the first answer's QTA. The underscore also keeps SenzaAlias
            // from reducing it to QTA.
            for (const auto& col : r[k].columns)
                if (!CampoComune(col.name, d))
                    item << a + QLatin1Char('.') + Virgolette(col.name) + QStringLiteral(" AS ") +
                                Virgolette(a + QLatin1Char('_') + col.name);
            QStringList on;
            for (const auto& col : r[k].columns)
                if (CampoComune(col.name, d) && r[0].columnIndex(col.name) >= 0)
                    on << a + QLatin1Char('.') + Virgolette(col.name) + QStringLiteral("=XX.") +
                              Virgolette(r[0].columns[r[0].columnIndex(col.name)].name);
            // With no common field the join still needs a condition; 1=1 pairs each row with all
            // the rows of the next answer.
            if (on.isEmpty())
                on << QStringLiteral("1=1");
            join << QStringLiteral("LEFT JOIN ") +
                        Virgolette(os::joinPath(cartella, NomeRispostaSegmento(k + 1))) +
                        QLatin1Char(' ') + a;
            // Each join except the last closes one of the parentheses opened in the FROM line.
            // Three answers give (R01 XX LEFT JOIN R02 A ON ...) LEFT JOIN R03 B ON ..., with one
            // pair; two answers need none.
            join << QStringLiteral("ON (") + on.join(QStringLiteral(") AND (")) +
                        QLatin1Char(')') + (k + 1 < segmenti ? QStringLiteral(")") : QString());
        }
        QStringList righe{QStringLiteral("SELECT")};
        for (int i = 0; i < item.size(); ++i)
            righe << item[i] + (i + 1 < item.size() ? QStringLiteral(",") : QString());
        righe << QStringLiteral("FROM");
        // qMax keeps the count from going negative when there is a single segment.
        righe << QString(qMax(0, segmenti - 2), QLatin1Char('(')) +
                     Virgolette(os::joinPath(cartella, NomeRispostaSegmento(1))) +
                     QStringLiteral(" XX");
        righe << join;
        QString errore;
        if (!Esegui(righe, errore)) {
            ui::prompts().warning(kSintassi);
            return false;
        }
        return true;
    } catch (const localtables::Error& e) {
        core::RegistraDettaglioTecnico(e.message());
        ui::prompts().warning(kSintassi);
        return false;
    }
}

bool TFunzQuerForm::CreaIndiceTabellaRisposta(const QString& cartella, const TDefinizione& d)
{
    try {
        const localsql::Answer a = localsql::readTable(cartella, kRtmp);
        const QStringList comuni = CampiComuniDi(a, d);
        if (comuni.isEmpty())
            return false;
        QVector<int> pos;
        // An index covers the leading columns of a table, so the common fields must sit at
        // positions 0, 1, 2 and so on.
        for (int i = 0; i < comuni.size(); ++i) {
            if (a.columnIndex(comuni[i]) != i)
                return false; // the common fields come first, or there is no index on them
            pos << i;
        }
        // A repeated key rules the index out, and the table then stays as it was written.
        QSet<QString> visti;
        for (const auto& r : a.rows)
            if (visti.contains(Chiave(r, pos)))
                return false;
            else
                visti.insert(Chiave(r, pos));
        // The last argument is the number of leading columns that form the key.
        localsql::writeTable(a, cartella, kRtmp, static_cast<int>(comuni.size()));
        return true;
    } catch (const localtables::Error& e) {
        core::RegistraDettaglioTecnico(e.message());
        return false;
    }
}

bool TFunzQuerForm::CuciTabelleConBuchi(int segmenti, const TDefinizione& d,
                                        const QString& cartella)
{
    try {
        localsql::Answer rtmp = localsql::readTable(cartella, kRtmp);
        const QStringList comuni = CampiComuniDi(rtmp, d);
        const int j = static_cast<int>(comuni.size());
        QVector<localsql::Answer> seg;
        for (int k = 1; k <= segmenti; ++k)
            seg << localsql::readTable(cartella, NomeRispostaSegmento(k));
        // Every segment must carry R01's other fields, in the same order: the positions of the
        // merge table are counted on them.
        QStringList altri1;
        for (const auto& c : seg[0].columns)
            if (!CampoComune(c.name, d))
                altri1 << c.name.toUpper();
        QVector<QVector<int>> posComuni, posAltri;
        for (const auto& s : seg) {
            QStringList altri;
            QVector<int> pc, pa;
            // The common fields may sit at different positions in each answer, so they are looked
            // up by name; -1 marks one that is missing and refuses the merge.
            for (const QString& c : comuni)
                pc << s.columnIndex(c);
            for (int i = 0; i < s.columns.size(); ++i)
                if (!CampoComune(s.columns[i].name, d)) {
                    altri << s.columns[i].name.toUpper();
                    pa << i;
                }
            if (altri != altri1 || pc.contains(-1)) {
                ui::prompts().warning(kNonCucibili);
                return false;
            }
            posComuni << pc;
            posAltri << pa;
        }
        // With 1 common field, 2 others and 3 segments the width is 1 + 3 * 2 = 7. A table of
        // another width would send values to the wrong columns.
        const int larghezza = j + segmenti * static_cast<int>(altri1.size());
        if (rtmp.columns.size() != larghezza) {
            ui::prompts().warning(kNonCucibili);
            return false;
        }
        QVector<int> chiaveRtmp;
        // The common fields are the first columns of the joined table, so the key is made of
        // positions 0 to j - 1.
        for (int i = 0; i < j; ++i)
            chiaveRtmp << i;
        // The rows of each key. A key a segment repeats takes the merge table's rows of that
        // key one after the other, so no row of a segment overwrites another of the same
        // segment; one more than the table holds is appended.
        QHash<QString, QVector<int>> indice;
        for (int r = 0; r < rtmp.rows.size(); ++r)
            indice[Chiave(rtmp.rows[r], chiaveRtmp)] << r;
        for (int k = 0; k < segmenti; ++k) {
            // Start of this segment's own block of columns: in the example of width 7, the blocks
            // start at 1, 3 and 5.
            const int base = j + k * static_cast<int>(altri1.size());
            QHash<QString, int> usate;
            for (const auto& riga : seg[k].rows) {
                const QString chiave = Chiave(riga, posComuni[k]);
                // The count of rows already used for the key selects the next one. A key found
                // only in R02 has no row, so one is added; when R03 brings the same key, it finds
                // that row and fills its own block there.
                const QVector<int>& righe = indice[chiave];
                int& n = usate[chiave];
                if (n < righe.size()) {
                    auto& dest = rtmp.rows[righe[n]];
                    for (int e = 0; e < posAltri[k].size(); ++e)
                        if (dest[base + e].toString() != riga[posAltri[k][e]].toString())
                            dest[base + e] = riga[posAltri[k][e]];
                } else {
                    // Only the key and this segment's block are filled; the other segments'
                    // columns stay empty, and these are the holes.
                    localtables::Record nuova(larghezza);
                    for (int c = 0; c < j; ++c)
                        nuova[c] = riga[posComuni[k][c]];
                    for (int e = 0; e < posAltri[k].size(); ++e)
                        nuova[base + e] = riga[posAltri[k][e]];
                    // The new row is entered in the list of its key before it is added, while the
                    // table's size is still its position. Later segments can then find it.
                    indice[chiave] << static_cast<int>(rtmp.rows.size());
                    rtmp.rows << nuova;
                }
                ++n;
            }
        }
        // The index on the common fields only when they are unique in the result.
        QSet<QString> visti;
        // With no common field there is nothing to index, so the table is written without a key.
        bool unici = j > 0;
        for (const auto& r : rtmp.rows) {
            const QString k = Chiave(r, chiaveRtmp);
            if (visti.contains(k)) {
                unici = false;
                break;
            }
            visti.insert(k);
        }
        localsql::writeTable(rtmp, cartella, kRtmp, unici ? j : 0);
        // The answer is read back from the stored table, and the statement set to name it, so a
        // later reordering works on the merged rows and does not repeat the join.
        risposta_ = localsql::readTable(cartella, kRtmp);
        istruzione_ = {QStringLiteral("SELECT *"),
                       QStringLiteral("FROM ") + Virgolette(os::joinPath(cartella, kRtmp))};
        return true;
    } catch (const localtables::Error& e) {
        ui::prompts().warning(e.message());
        return false;
    }
}

bool TFunzQuerForm::AppendiTabelleCompatibili(int segmenti, const QString& cartella)
{
    try {
        const auto primo = localsql::readTable(cartella, NomeRispostaSegmento(1)).columns;
        // Number, names and types of the columns must agree in the same order. Sizes are left out,
        // since AppendiTabelle widens the text fields. A single segment always passes.
        for (int k = 2; k <= segmenti; ++k) {
            const auto altro = localsql::readTable(cartella, NomeRispostaSegmento(k)).columns;
            if (altro.size() != primo.size())
                return false;
            for (int i = 0; i < primo.size(); ++i)
                if (altro[i].name.compare(primo[i].name, Qt::CaseInsensitive) != 0 ||
                    altro[i].type != primo[i].type)
                    return false;
        }
        return true;
    } catch (const localtables::Error& e) {
        core::RegistraDettaglioTecnico(e.message());
        return false;
    }
}

bool TFunzQuerForm::AppendiTabelle(int segmenti, const QString& cartella)
{
    try {
        localsql::Answer tutto = localsql::readTable(cartella, NomeRispostaSegmento(1));
        for (int k = 2; k <= segmenti; ++k) {
            const localsql::Answer a = localsql::readTable(cartella, NomeRispostaSegmento(k));
            // Sizes are not compared: the widest of each text field holds them all.
            for (int i = 0; i < tutto.columns.size() && i < a.columns.size(); ++i)
                tutto.columns[i].size = qMax(tutto.columns[i].size, a.columns[i].size);
            // Rows follow in segment order and duplicates are kept.
            tutto.rows << a.rows;
        }
        localsql::writeTable(tutto, cartella, kRtmp);
        // As after a merge, the answer and its statement both refer to the stored table, so it can
        // be reordered.
        risposta_ = localsql::readTable(cartella, kRtmp);
        istruzione_ = {QStringLiteral("SELECT *"),
                       QStringLiteral("FROM ") + Virgolette(os::joinPath(cartella, kRtmp))};
        return true;
    } catch (const localtables::Error& e) {
        ui::prompts().warning(e.message());
        return false;
    }
}

bool TFunzQuerForm::ConfrontaTracciati(const QString& cartella1, const QString& tabella1,
                                       const QString& cartella2, const QString& tabella2)
{
    try {
        const auto a = localsql::readTable(os::nativePath(cartella1), tabella1).columns;
        const auto b = localsql::readTable(os::nativePath(cartella2), tabella2).columns;
        // A different number of columns, or a different name or type at one position, refuses the
        // pair without asking.
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i) {
            if (a[i].name.compare(b[i].name, Qt::CaseInsensitive) != 0 || a[i].type != b[i].type)
                return false;
            // A difference in size is left to the user, one question per field; a single refusal
            // ends the comparison with false.
            if (a[i].size != b[i].size &&
                !ui::prompts().okCancel(
                    QStringLiteral("Attenzione: il campo: ") + a[i].name +
                    QStringLiteral(" compare con lunghezze differenti; proseguo?")))
                return false;
        }
        return true;
    } catch (const localtables::Error& e) {
        ui::prompts().warning(e.message());
        return false;
    }
}

} // namespace query
