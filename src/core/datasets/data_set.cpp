/*
 * Gives views and readers one current row over a set of rows, whatever holds them. TDataSet does
 * the opening, moving and signalling, and leaves the rows themselves to the derived class through
 * ApriRighe, ChiudiRighe and LeggiAltre. TDataSetQuery reads them from a statement in batches, as
 * they are asked for; TDataSetMemoria shows a table held in memory. A change of the whole row set
 * goes through CambiaRighe, which puts signals around it and corrects the current row. The last
 * functions turn values into text.
 */
#include "core/datasets/data_set.h"

#include "core/archivio/tipi_campo.h"
#include "core/text/importi.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

namespace core {

// Nulls sort before everything else and equal each other. If either side is text both are compared
// as text, so "10" comes before 9. That branch may answer any negative or positive number, so
// callers must look at the sign, not for -1 or 1. Values that cannot be ordered count as equal.
int ConfrontaValori(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    const QPartialOrdering o = QVariant::compare(a, b);
    return o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Greater ? 1 : 0);
}

int TEventoDataSet::Aggiungi(Lavoro lavoro, Posto posto)
{
    const int handle = ++prossimo_;
    // Kept in running order: after every piece of the same or an earlier place.
    auto dove = std::find_if(voci_.begin(), voci_.end(),
                             [posto](const Voce& v) { return v.posto > posto; });
    // With pieces at places 1, 1 and 3, a new one at place 1 goes in third, before the 3.
    voci_.insert(dove, Voce{handle, posto, std::move(lavoro)});
    return handle;
}

void TEventoDataSet::Togli(int handle)
{
    std::erase_if(voci_, [handle](const Voce& v) { return v.handle == handle; });
}

void TEventoDataSet::Esegui(TDataSet& ds) const
{
    // Runs over a copy, so a piece may add or remove pieces, itself included, without spoiling the
    // loop; the change shows at the next run.
    const std::vector<Voce> voci = voci_;
    for (const Voce& v : voci)
        if (v.lavoro)
            v.lavoro(ds);
}

TDataSet::~TDataSet() = default;

void TDataSet::Apri()
{
    if (aperto_)
        return;
    BeforeOpen.Esegui(*this);
    CambiaRighe([&] {
        try {
            ApriRighe();
        } catch (...) {
            // A failed opening gives back what ApriRighe had begun and passes the error on; the
            // data set stays closed and AfterOpen does not run.
            ChiudiRighe();
            cur_ = -1;
            throw;
        }
        // Set inside the change, so whoever listens to RigheCambiate already finds the data set
        // open.
        aperto_ = true;
    });
    AfterOpen.Esegui(*this);
}

void TDataSet::Chiudi()
{
    if (!aperto_)
        return;
    // Runs while the rows can still be read; an error thrown here leaves the data set open.
    BeforeClose.Esegui(*this);
    CambiaRighe([&] {
        ChiudiRighe();
        aperto_ = false;
    });
}

int TDataSet::IndiceCampo(const QString& nome) const
{
    // The name is trimmed and put in upper case just as ImpostaCampi does for its keys; the two
    // must stay alike.
    return perNome_.value(nome.trimmed().toUpper(), -1);
}

void TDataSet::ImpostaFormati(const QString& nome, const QString& visualizzazione,
                              const QString& modifica)
{
    const int i = IndiceCampo(nome);
    if (i < 0)
        return;
    campi_[i].FormatoVisualizzazione = visualizzazione;
    campi_[i].FormatoModifica = modifica;
}

// Answers false only when continua stops it, and the rows read so far stay. continua is asked
// after the last batch too, so false can come with nothing left to read.
bool TDataSet::LeggiTutte(const Continua& continua)
{
    // Reads of a size a stop can interrupt within a moment, larger where nobody may stop.
    const int passo = continua ? 500 : 4096;
    while (AltreDaLeggere()) {
        if (LeggiAltre(passo) == 0)
            break;
        if (continua && !continua(NumeroRighe()))
            return false;
    }
    return true;
}

int TDataSet::NumeroRigheTutte()
{
    LeggiTutte();
    return NumeroRighe();
}

bool TDataSet::VaiARiga(int riga)
{
    // Called even when the row turns out not to exist, since that is known only after the reading
    // below.
    if (riga != cur_)
        PrimaDiSpostarsi();
    // With 100 rows read and row 1000 asked for, max(256, 901) asks for 901 more, just enough for
    // index 1000; a short step forward still asks for 256.
    while (riga >= NumeroRighe() && AltreDaLeggere())
        if (LeggiAltre(std::max(256, riga - NumeroRighe() + 1)) == 0)
            break;
    if (riga < 0 || riga >= NumeroRighe())
        return false;
    if (cur_ != riga) {
        cur_ = riga;
        SegnalaCorrente();
    }
    return true;
}

void TDataSet::Primo()
{
    // An empty set has no row 0: the current row becomes -1, signalled only if it was something
    // else.
    if (!VaiARiga(0) && cur_ != -1) {
        cur_ = -1;
        SegnalaCorrente();
    }
}

void TDataSet::Prossimo()
{
    if (cur_ < 0)
        return;
    // On 3 rows a loop sees 0, 1 and 2, then 3, where Fine turns true.
    if (!VaiARiga(cur_ + 1)) {
        cur_ = NumeroRighe(); // past the last row
        SegnalaCorrente();
    }
}

void TDataSet::AbilitaControlli()
{
    // Only the call that brings the counter to 0 signals, once, with the row current by then. A
    // call too many is ignored.
    if (controlliDisabilitati_ > 0 && --controlliDisabilitati_ == 0)
        emit CorrenteCambiata(cur_);
}

void TDataSet::SegnalaCorrente()
{
    // Moves made while the controls are disabled send nothing and are not queued.
    if (controlliDisabilitati_ == 0)
        emit CorrenteCambiata(cur_);
}

bool TDataSet::Fine() const
{
    return cur_ < 0 || cur_ >= NumeroRighe();
}

// Empty when the data set is closed or not on a row. Of two columns with the same name the later
// value stays.
QVariantMap TDataSet::RigaComeMappa() const
{
    QVariantMap riga;
    if (!Aperto() || Fine())
        return riga;
    for (int i = 0; i < NumeroCampi(); ++i)
        riga.insert(NomeCampo(i).toUpper(), Valore(i));
    return riga;
}

void TDataSet::ImpostaCampi(QVector<TCampo> campi)
{
    campi_ = std::move(campi);
    perNome_.clear();
    for (int i = 0; i < campi_.size(); ++i) {
        const QString k = campi_[i].Nome.trimmed().toUpper();
        // Of two fields with the same name the first is found by name; the other can be reached by
        // its index.
        if (!perNome_.contains(k))
            perNome_.insert(k, i);
    }
}

void TDataSet::CambiaRighe(const std::function<void()>& cambio, bool mantieniCorrente)
{
    emit RigheInCambio();
    // The destructor ends the change even when cambio throws, so RigheInCambio is still followed
    // by RigheCambiate.
    struct Fine
    {
        TDataSet* ds;
        bool mantieni;
        ~Fine()
        {
            const int n = ds->NumeroRighe();
            // Without mantieni the first row becomes current. With it, row 7 of a set now 5 rows
            // long becomes 4, and of an empty one -1.
            if (!mantieni || ds->cur_ < 0)
                ds->cur_ = n > 0 ? 0 : -1;
            else if (ds->cur_ >= n)
                ds->cur_ = n - 1;
            emit ds->RigheCambiate();
            ds->SegnalaCorrente();
        }
    } fine{this, mantieniCorrente};
    cambio();
}

void TDataSet::SegnalaLette(int prima, int ultima)
{
    // An empty batch arrives as ultima = prima - 1 and sends nothing.
    if (ultima >= prima)
        emit RigheLette(prima, ultima);
}

// ---------------------------------------------------------------------------------------------

namespace {

// A name of the archive that may stand in a statement's text as it is.
QString Origine(const QString& relazione, const QString& colonna)
{
    const QString r = relazione.trimmed(), c = colonna.trimmed();
    // A missing name, or one that is not a plain identifier, gives an empty origin; "clienti" and
    // " nome " give CLIENTI.NOME.
    if (r.isEmpty() || c.isEmpty() || !db::isPlainIdentifier(r) || !db::isPlainIdentifier(c))
        return {};
    return r.toUpper() + QLatin1Char('.') + c.toUpper();
}

QVector<TCampo> CampiDellaQuery(const db::Query& q)
{
    QVector<TCampo> campi;
    // The scale of a Numeric field is turned round, -2 becoming 2 decimals; the other types get
    // -1.
    for (int i = 0; i < q.fieldCount(); ++i)
        campi << TCampo{q.fieldName(i),
                        q.field(i).type(),
                        Origine(q.fieldRelation(i), q.fieldSource(i)),
                        q.field(i).type() == db::FieldType::Numeric ? -q.field(i).scale() : -1,
                        QString(),
                        QString()};
    return campi;
}

} // namespace

TDataSetQuery::TDataSetQuery(db::Database& database, db::Transaction* transazione)
    : db_(&database), tr_(transazione)
{
    // tr_ points to the transaction in use, while propria_ is set only for one made here;
    // ChiudiRighe relies on that to commit no other.
    if (!tr_) {
        propria_ = std::make_unique<db::Transaction>(database, db::TransactionOptions::readOnly());
        tr_ = propria_.get();
    }
}

TDataSetQuery::~TDataSetQuery()
{
    try {
        // The pieces of BeforeClose are taken off first, so none runs on a data set being
        // destroyed. Closing has to happen here, because the base destructor can no longer reach
        // this class's ChiudiRighe.
        BeforeClose.Svuota();
        Chiudi();
    } catch (...) {
    }
}

db::Transaction& TDataSetQuery::Transazione() const
{
    return *tr_;
}

void TDataSetQuery::ImpostaParametro(const QString& nome, const QVariant& valore)
{
    // Only remembered here; the value reaches the statement at the next opening.
    param_.insert(nome.toUpper(), valore);
}

void TDataSetQuery::TogliParametro(const QString& nome)
{
    param_.remove(nome.toUpper());
}

void TDataSetQuery::ApriRighe()
{
    righe_.clear();
    // A statement opened again with the same text (a list read anew at each search
    // keystroke, the typed value bound) is prepared once.
    if (!q_ || q_->sql() != SQL) {
        q_ = std::make_unique<db::Query>(*db_, *tr_);
        q_->setSql(SQL);
    }
    q_->prepare();
    // Asked before open, so a refused statement has not run.
    if (SoloSelect && !q_->isPlainSelect())
        throw db::Error(QStringLiteral("L'istruzione non è una SELECT: non eseguita"));
    // The query may be the one kept from the last opening, so its old values go first. A
    // remembered parameter the text does not use is skipped.
    q_->clearParams();
    for (auto it = param_.cbegin(); it != param_.cend(); ++it)
        if (q_->hasParam(it.key()))
            q_->setValue(it.key(), it.value());
    ImpostaCampi(CampiDellaQuery(*q_));
    righe_.reset(*q_);
    q_->open();
    // About one screen of rows; the rest comes when a view or a reader asks for it.
    Leggi(kPrimaLettura);
}

void TDataSetQuery::ChiudiRighe()
{
    righe_.clear();
    if (q_)
        q_->close(); // the statement stays prepared for the next opening
    if (propria_ && propria_->active())
        propria_->commit();
}

bool TDataSetQuery::AltreDaLeggere() const
{
    return q_ && q_->isOpen() && !q_->eof();
}

int TDataSetQuery::LeggiAltre(int quante)
{
    if (!AltreDaLeggere() || quante <= 0)
        return 0;
    const int prima = NumeroRighe();
    try {
        Leggi(quante);
    } catch (...) {
        // The rows read before the archive refused one stay, and the views show them.
        SegnalaLette(prima, NumeroRighe() - 1);
        throw;
    }
    SegnalaLette(prima, NumeroRighe() - 1);
    return NumeroRighe() - prima;
}

void TDataSetQuery::Leggi(int quante)
{
    for (int k = 0; k < quante && !q_->eof(); ++k) {
        righe_.append(*q_);
        q_->next();
    }
    // Tested after the loop, so a result of exactly quante rows closes its cursor at once and
    // AltreDaLeggere answers false without another read.
    if (q_->eof())
        q_->close(); // the cursor is done; the rows stay
}

QVariant TDataSetQuery::ValoreIn(int riga, int colonna) const
{
    return righe_.value(riga, colonna);
}

QVector<TCampo> TDataSetQuery::CampiDi(db::Database& database, db::Transaction& transazione,
                                       const QStringList& sql)
{
    db::Query q(database, transazione);
    q.setSql(sql);
    // Preparing is enough to know the columns; the statement is not opened.
    q.prepare();
    return CampiDellaQuery(q);
}

QVector<TCampo> TDataSetQuery::CampiDi(const db::Query& query)
{
    return CampiDellaQuery(query);
}

// ---------------------------------------------------------------------------------------------

void TDataSetMemoria::ApriRighe()
{
    // A table already open is taken as it is, with the rows it holds.
    if (!tab_.isOpen())
        tab_.open();
    QVector<TCampo> campi;
    for (const db::MemTable::Column& c : tab_.columns()) {
        // Text is the starting type, which the String case below leaves standing.
        db::FieldType t = db::FieldType::String;
        switch (c.type) {
        case db::MemTable::Type::AutoInc:
        case db::MemTable::Type::Integer:
            t = db::FieldType::Integer;
            break;
        case db::MemTable::Type::SmallInt:
            t = db::FieldType::SmallInt;
            break;
        case db::MemTable::Type::BigInt:
            t = db::FieldType::BigInt;
            break;
        case db::MemTable::Type::Double:
            t = db::FieldType::Double;
            break;
        case db::MemTable::Type::Date:
            t = db::FieldType::Date;
            break;
        case db::MemTable::Type::DateTime:
            t = db::FieldType::Timestamp;
            break;
        case db::MemTable::Type::Memo:
            t = db::FieldType::Memo;
            break;
        case db::MemTable::Type::Boolean:
            t = db::FieldType::Boolean;
            break;
        case db::MemTable::Type::String:
            break;
        }
        campi << TCampo{c.name, t, QString(), -1, QString(), QString()};
    }
    ImpostaCampi(campi);
}

void TDataSetMemoria::ChiudiRighe()
{
    // The rows belong to the window that filled the table; closing only hides them.
}

void TDataSetMemoria::Ordina(const QStringList& campi, bool discendente)
{
    CambiaRighe([&] {
        // One direction flag for each sort field, all alike.
        std::vector<bool> verso(static_cast<size_t>(campi.size()), discendente);
        tab_.sort(campi, verso, true);
    });
}

void TDataSetMemoria::Filtra(Filtro accetta)
{
    CambiaRighe([&] {
        // Read before the move, after which accetta has no defined content. An empty function
        // leaves filtrato_ false.
        filtrato_ = static_cast<bool>(accetta);
        tab_.setFilter(std::move(accetta));
    });
}

void TDataSetMemoria::Aggiornato()
{
    // For a table changed directly by its owner: an empty change is enough to signal the views and
    // correct the current row.
    CambiaRighe([] {});
}

void TDataSetMemoria::Svuota()
{
    if (!Aperto())
        Apri();
    CambiaRighe([this] { tab_.clear(); });
}

// ---------------------------------------------------------------------------------------------

QString TestoValore(const QVariant& v, const TCampo& campo)
{
    // Numbers are tried first, then dates and times; a null, a field without a format or another
    // type falls through to the general text at the end.
    if (!campo.FormatoVisualizzazione.isEmpty() && !v.isNull() && CampoNumerico(campo.Tipo))
        return FormattaNumero(v.toDouble(), campo.FormatoVisualizzazione);
    // A date, a time or both, shown after the field's own format.
    if (!campo.FormatoVisualizzazione.isEmpty() && !v.isNull() && v.isValid()) {
        switch (campo.Tipo) {
        case db::FieldType::Date:
        case db::FieldType::Timestamp:
            // A value that gives no valid date and time is formatted as a plain date.
            return v.toDateTime().isValid() ? v.toDateTime().toString(campo.FormatoVisualizzazione)
                                            : v.toDate().toString(campo.FormatoVisualizzazione);
        case db::FieldType::Time:
            return v.toTime().toString(campo.FormatoVisualizzazione);
        default:
            break;
        }
    }
    return TestoValore(v, campo.Tipo, campo.Decimali);
}

QString MaiuscoleAZ(const QString& s)
{
    // Only a to z change, so "perché" becomes "PERCHé" and the length stays the same.
    QString r = s;
    for (QChar& c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return r;
}

} // namespace core
