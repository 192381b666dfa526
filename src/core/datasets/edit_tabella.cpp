#include "core/datasets/edit_tabella.h"

#include "api/export.h"
#include "core/context/tabx_form.h"
#include "core/datamodules/data_module_kestrumf.h"
#include "core/locks/qor_db_utility.h"
#include "core/print/chiamata_wumo.h"
#include "platform/os/library.h"
#include "platform/ui/prompts.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdint>

namespace core {

namespace {

// Names written into statement text: plain identifiers only.
void verificaNome(const QString& nome)
{
    if (!db::isPlainIdentifier(nome))
        throw db::Error(QStringLiteral("Nome non valido: ") + nome);
}

QString colonna(const QString& nome)
{
    QString n = nome;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

void verificaTabella(db::Database& database, db::Transaction& tr, const QString& tabella)
{
    if (!db::isKnownTable(database, tr, tabella))
        throw db::Error(QStringLiteral("Tabella inesistente: ") + tabella);
}

bool uguali(const QVariant& a, const QVariant& b)
{
    return !a.isNull() && !b.isNull() && a.toString() == b.toString();
}

// Order of two values of a column: empty first, texts without case.
int confronta(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    const QPartialOrdering o = QVariant::compare(a, b);
    return o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Greater ? 1 : 0);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The data set

TDataSetTabella::TDataSetTabella(db::Database& database, const QString& tabella,
                                 db::Transaction* transazione)
    : db_(&database), tr_(transazione), tabella_(tabella)
{
}

TDataSetTabella::~TDataSetTabella()
{
    BeforeClose = nullptr;
    try {
        cancel();
        close();
    } catch (...) {
    }
}

db::Transaction& TDataSetTabella::transaction() const
{
    db::Transaction* t = tr_ ? tr_ : db_->defaultTransaction();
    if (!t)
        throw db::Error(QStringLiteral("Nessuna transazione per la tabella ") + tabella_);
    return *t;
}

void TDataSetTabella::apri()
{
    righe_.clear();
    vista_.clear();
    db::Transaction& tr = transaction();
    verificaTabella(*db_, tr, tabella_);
    db::Query q(*db_, tr);
    q.setSql(
        QStringList{QStringLiteral("SELECT * FROM ") + tabella_, QStringLiteral("ORDER BY 1")});
    q.open();
    impostaCampi(TDataSetQuery::CampiDi(q));
    for (; !q.eof(); q.next()) {
        std::vector<QVariant> r;
        for (int i = 0; i < q.fieldCount(); ++i)
            r.push_back(q.field(i).asVariant());
        righe_.push_back(std::move(r));
    }
    q.close();
    Rifai();
    stato_ = Stato::Consultazione;
}

void TDataSetTabella::chiudi()
{
    righe_.clear();
    vista_.clear();
    buffer_.clear();
    cambiati_.clear();
    stato_ = Stato::Chiuso;
}

void TDataSetTabella::Rifai()
{
    vista_.clear();
    for (size_t r = 0; r < righe_.size(); ++r)
        if (!filtro_ || filtro_(righe_[r]))
            vista_.push_back(static_cast<int>(r));
}

QVariant TDataSetTabella::valore(int riga, int colonna) const
{
    if (riga < 0 || riga >= recordCount() || colonna < 0 || colonna >= fieldCount())
        return {};
    return righe_[static_cast<size_t>(vista_[static_cast<size_t>(riga)])]
                 [static_cast<size_t>(colonna)];
}

void TDataSetTabella::first()
{
    moveBy(0);
    TDataSet::first();
}

void TDataSetTabella::last()
{
    moveBy(0);
    if (recordCount() > 0)
        setRecNo(recordCount() - 1);
}

void TDataSetTabella::next()
{
    moveBy(1);
}

QVariant TDataSetTabella::bookmark() const
{
    return eof() ? QVariant() : valore(cur_, 0);
}

bool TDataSetTabella::gotoBookmark(const QVariant& segnalibro)
{
    return !segnalibro.isNull() && fieldCount() > 0 && locate(fieldName(0), segnalibro);
}

bool TDataSetTabella::locate(const QString& campo, const QVariant& valore)
{
    const int i = fieldIndex(campo);
    if (i < 0)
        return false;
    moveBy(0);
    for (int r = 0; r < recordCount(); ++r) {
        if (uguali(this->valore(r, i), valore))
            return setRecNo(r);
    }
    return false;
}

QVariant TDataSetTabella::value(int i) const
{
    if (stato_ == Stato::Modifica || stato_ == Stato::Inserimento)
        return buffer_.at(static_cast<size_t>(i));
    return eof() ? QVariant() : valore(cur_, i);
}

QVariant TDataSetTabella::value(const QString& nome) const
{
    const int i = fieldIndex(nome);
    if (i < 0)
        throw db::Error(QStringLiteral("Campo inesistente: ") + nome);
    return value(i);
}

void TDataSetTabella::setValue(const QString& nome, const QVariant& v)
{
    const int i = fieldIndex(nome);
    if (i < 0)
        throw db::Error(QStringLiteral("Campo inesistente: ") + nome);
    setValue(i, v);
}

void TDataSetTabella::setValue(int i, const QVariant& v)
{
    if (stato_ != Stato::Modifica && stato_ != Stato::Inserimento)
        throw db::Error(QStringLiteral("La tabella non è in modifica"));
    buffer_.at(static_cast<size_t>(i)) = v;
    cambiati_.at(static_cast<size_t>(i)) = true;
}

bool TDataSetTabella::edit()
{
    if (stato_ == Stato::Modifica || stato_ == Stato::Inserimento)
        return true;
    if (eof())
        return false;
    if (beforeEdit && !beforeEdit(*this))
        return false;
    buffer_ = Corrente();
    cambiati_.assign(static_cast<size_t>(fieldCount()), false);
    stato_ = Stato::Modifica;
    return true;
}

void TDataSetTabella::append()
{
    moveBy(0);
    buffer_.assign(static_cast<size_t>(fieldCount()), QVariant());
    cambiati_.assign(static_cast<size_t>(fieldCount()), false);
    stato_ = Stato::Inserimento;
}

void TDataSetTabella::post()
{
    if (stato_ != Stato::Modifica && stato_ != Stato::Inserimento)
        return;
    db::Query q(*db_, transaction());
    QStringList nomi, valori;
    for (int i = 0; i < fieldCount(); ++i) {
        if (cambiati_[static_cast<size_t>(i)]) {
            nomi << colonna(fieldName(i));
            valori << QStringLiteral(":V%1").arg(i);
        }
    }
    if (stato_ == Stato::Modifica) {
        if (!nomi.isEmpty()) {
            QStringList sql{QStringLiteral("UPDATE ") + tabella_ + QStringLiteral(" SET")};
            for (int k = 0; k < nomi.size(); ++k)
                sql << nomi[k] + QLatin1Char('=') + valori[k] +
                           (k + 1 < nomi.size() ? QStringLiteral(",") : QString());
            sql << QStringLiteral("WHERE ") + colonna(fieldName(0)) + QStringLiteral("=:CHIAVE");
            q.setSql(sql);
            q.setValue(QStringLiteral("CHIAVE"), Corrente()[0]);
        }
    } else if (nomi.isEmpty()) {
        q.setSql(QStringLiteral("INSERT INTO ") + tabella_ + QStringLiteral(" DEFAULT VALUES"));
    } else {
        q.setSql(QStringList{
            QStringLiteral("INSERT INTO ") + tabella_,
            QStringLiteral("(") + nomi.join(QLatin1Char(',')) + QStringLiteral(")"),
            QStringLiteral("VALUES (") + valori.join(QLatin1Char(',')) + QStringLiteral(")")});
    }
    if (!q.sql().isEmpty()) {
        for (int i = 0; i < fieldCount(); ++i) {
            if (cambiati_[static_cast<size_t>(i)])
                q.setValue(QStringLiteral("V%1").arg(i), buffer_[static_cast<size_t>(i)]);
        }
        q.execute();
    }
    const Stato era = stato_;
    stato_ = Stato::Consultazione;
    if (era == Stato::Modifica) {
        Corrente() = std::move(buffer_);
        emit righeModificate(cur_, cur_);
    } else {
        // The new row shows at the end until the next reading puts it in its place.
        righe_.push_back(std::move(buffer_));
        vista_.push_back(static_cast<int>(righe_.size()) - 1);
        segnalaLette(recordCount() - 1, recordCount() - 1);
        cur_ = recordCount() - 1;
        segnalaCorrente();
    }
    buffer_.clear();
    cambiati_.clear();
}

void TDataSetTabella::cancel()
{
    if (stato_ == Stato::Modifica || stato_ == Stato::Inserimento) {
        buffer_.clear();
        cambiati_.clear();
        stato_ = Stato::Consultazione;
    }
}

void TDataSetTabella::moveBy(int n)
{
    post();
    if (n != 0 && recordCount() > 0) {
        const int riga = std::clamp(cur_ + n, 0, recordCount());
        if (riga < recordCount())
            setRecNo(riga);
        else if (cur_ != riga) {
            cur_ = riga; // past the last row
            segnalaCorrente();
        }
    }
}

void TDataSetTabella::remove()
{
    moveBy(0);
    if (eof())
        throw db::Error(QStringLiteral("Nessun record da cancellare"));
    db::Query q(*db_, transaction());
    q.setSql(QStringList{QStringLiteral("DELETE FROM ") + tabella_,
                         QStringLiteral("WHERE ") + colonna(fieldName(0)) +
                             QStringLiteral("=:CHIAVE")});
    q.setValue(QStringLiteral("CHIAVE"), Corrente()[0]);
    q.execute();
    if (q.rowsAffected() == 0)
        throw db::Error(QStringLiteral("Record non trovato"));
    cambiaRighe(
        [&] {
            righe_.erase(righe_.begin() + vista_[static_cast<size_t>(cur_)]);
            Rifai();
        },
        true);
}

void TDataSetTabella::Ordina(const QStringList& campi, bool discendente)
{
    if (!isOpen())
        return;
    moveBy(0);
    std::vector<int> indici;
    for (const QString& c : campi)
        if (const int i = fieldIndex(c); i >= 0)
            indici.push_back(i);
    cambiaRighe([&] {
        std::stable_sort(righe_.begin(), righe_.end(),
                         [&](const std::vector<QVariant>& a, const std::vector<QVariant>& b) {
                             for (int i : indici) {
                                 const int c = confronta(a[static_cast<size_t>(i)],
                                                         b[static_cast<size_t>(i)]);
                                 if (c != 0)
                                     return discendente ? c > 0 : c < 0;
                             }
                             return false;
                         });
        Rifai();
    });
}

void TDataSetTabella::Filtra(Filtro accetta)
{
    if (isOpen())
        moveBy(0);
    cambiaRighe([&] {
        filtro_ = std::move(accetta);
        Rifai();
    });
}

void TStatoSalva::Imposta(int tag, const QString& immagine)
{
    tag_ = tag;
    immagine_ = immagine;
    if (Cambiato)
        Cambiato();
}

// ---------------------------------------------------------------------------------------------
// The edit cycle

namespace {

void verde(TTabXForm& ctx, TStatoSalva& s)
{
    s.Imposta(0, ctx.PercorsoVerde);
}

void rosso(TTabXForm& ctx, TStatoSalva& s)
{
    s.Imposta(1, ctx.PercorsoRosso);
}

void riavvia(db::Transaction& t)
{
    if (t.active())
        t.rollback();
    t.start();
}

} // namespace

void TTabXForm::AggiornaTabella(TDataSetTabella& ds, QVariant& segnalibro, bool vai)
{
    ds.close();
    riavvia(ds.transaction());
    ds.open();
    if (vai)
        ds.gotoBookmark(segnalibro);
}

namespace {

// Writes the pending change. A key another operator stored meanwhile is explained as on the
// new-key paths: the row is not stored, the data set goes back to browsing the fresh rows and
// the answer is false.
bool scriviInSospeso(TTabXForm& ctx, TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                     TStatoSalva& stato)
{
    try {
        ds.moveBy(0);
        return true;
    } catch (const db::Error& e) {
        if (!TDataModuleKestrumF::ChiaveDuplicata(e))
            throw;
        const QString chiave = ds.value(0).toString();
        ds.cancel();
        ui::prompts().warning(TDataModuleKestrumF::MessaggioCodiceDuplicato(chiave));
        ctx.AggiornaTabella(ds, segnalibro, valido);
        verde(ctx, stato);
        return false;
    }
}

} // namespace

void TTabXForm::ChiudiTransazione(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                                  TStatoSalva& stato)
{
    db::Transaction& t = ds.transaction();
    if (ds.isOpen()) {
        if (!scriviInSospeso(*this, ds, segnalibro, valido, stato))
            return;
        segnalibro = ds.bookmark();
        if (t.active())
            t.commit();
        valido = true;
    } else {
        if (t.active())
            t.commit();
        valido = false;
    }
    verde(*this, stato);
}

void TTabXForm::ChiudiTransEAggiorna(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                                     TStatoSalva& stato)
{
    ChiudiTransazione(ds, segnalibro, valido, stato);
    AggiornaTabella(ds, segnalibro, valido);
}

namespace {

// A new key can meet a row another operator stored meanwhile (or a generator left behind the
// stored keys): the user is told so in plain words and the new row is dropped.
template <typename F>
void conChiaveNuova(TTabXForm& ctx, TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                    F&& passi)
{
    try {
        passi();
    } catch (const db::Error& e) {
        if (!TDataModuleKestrumF::ChiaveDuplicata(e))
            throw;
        const QString chiave =
            ds.state() == TDataSetTabella::Stato::Inserimento ? ds.value(0).toString() : QString();
        ds.cancel();
        ui::prompts().warning(TDataModuleKestrumF::MessaggioCodiceDuplicato(chiave));
        ctx.AggiornaTabella(ds, segnalibro, valido);
    }
}

// A new row whose key follows `n`, written at once.
void nuovaRigaScritta(TTabXForm& ctx, TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                      TStatoSalva& stato, qint64 n)
{
    conChiaveNuova(ctx, ds, segnalibro, valido, [&] {
        ds.append();
        ds.setValue(0, n + 1);
        ctx.ChiudiTransEAggiorna(ds, segnalibro, valido, stato);
    });
}

} // namespace

void TTabXForm::NuovoIntSuLast(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                               TStatoSalva& stato)
{
    ChiudiTransEAggiorna(ds, segnalibro, valido, stato);
    ds.last();
    const qint64 n = ds.value(0).toLongLong();
    nuovaRigaScritta(*this, ds, segnalibro, valido, stato, n);
}

void TTabXForm::NuovoIntSuMax(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                              TStatoSalva& stato, const QString& tabella)
{
    ChiudiTransEAggiorna(ds, segnalibro, valido, stato);
    db::Transaction& t = ds.transaction();
    verificaTabella(ds.Archivio(), t, tabella);
    db::Query q(ds.Archivio(), t);
    q.setSql(QStringLiteral("SELECT MAX(") + colonna(ds.fieldName(0)) + QStringLiteral(") FROM ") +
             tabella);
    q.open();
    const qint64 n = q.field(0).isNull() ? 0 : q.field(0).asInt64();
    q.close();
    nuovaRigaScritta(*this, ds, segnalibro, valido, stato, n);
}

void TTabXForm::NuovoIntSuGeneratore(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                                     TStatoSalva& stato, const QString& nomeGeneratore)
{
    ChiudiTransEAggiorna(ds, segnalibro, valido, stato);
    const qint64 n = ValoreGeneratoreConPasso(nomeGeneratore, ds.Archivio(), 1);
    conChiaveNuova(*this, ds, segnalibro, valido, [&] {
        ds.append();
        ds.setValue(0, n);
        ds.moveBy(0);
        rosso(*this, stato);
    });
}

void TTabXForm::NuovoIntSuGenSQL(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                                 TStatoSalva& stato, const QString& tabella,
                                 const QString& nomeGeneratore)
{
    valido = false;
    ChiudiTransEAggiorna(ds, segnalibro, valido, stato);
    const qint64 n = ValoreGeneratoreConPasso(nomeGeneratore, ds.Archivio(), 1);
    db::Transaction& t = ds.transaction();
    verificaTabella(ds.Archivio(), t, tabella);
    conChiaveNuova(*this, ds, segnalibro, valido, [&] {
        db::Query q(ds.Archivio(), t);
        q.setSql(QStringList{QStringLiteral("INSERT INTO ") + tabella + QStringLiteral("(") +
                                 colonna(ds.fieldName(0)) + QStringLiteral(")"),
                             QStringLiteral("VALUES (:N)")});
        q.setInt(QStringLiteral("N"), n);
        q.execute();
        valido = false;
        ChiudiTransEAggiorna(ds, segnalibro, valido, stato);
        ds.first();
    });
}

void TTabXForm::Annulla(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                        TStatoSalva& stato)
{
    if (stato.Tag() != 1 ||
        !ui::prompts().yesNo(QStringLiteral("Conferma l'annullamento delle modifiche apportate?")))
        return;
    verde(*this, stato);
    AggiornaTabella(ds, segnalibro, valido);
}

bool TTabXForm::Elimina(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                        TStatoSalva& stato)
{
    QVariant ricordato = ds.bookmark();
    const QString chiave = ds.isOpen() ? ds.value(0).toString() : QString();
    AggiornaTabella(ds, ricordato, valido);
    if (ds.isEmpty()) {
        ui::prompts().information(QStringLiteral("La tabella è vuota"));
        return false;
    }
    if (!ui::prompts().yesNo(QStringLiteral("Conferma la cacellazione del record?")))
        return false;
    if (!ds.locate(ds.fieldName(0), chiave)) {
        ui::prompts().warning(QStringLiteral("Questo record è già stato cancellato da un altro "
                                             "utente in un'altra sessione di lavoro"));
        return false;
    }
    try {
        ds.remove();
    } catch (const db::Error&) {
        ui::prompts().warning(QStringLiteral("Impossibile cancellare questo record, altri "
                                             "utenti stanno lavorando su questo record."));
        return false;
    }
    ChiudiTransazione(ds, segnalibro, valido, stato);
    AggiornaTabella(ds, ricordato, valido);
    return true;
}

void TTabXForm::Azzera(TDataSetTabella& ds, QVariant& segnalibro, bool& valido, TStatoSalva& stato,
                       const QString& tabella)
{
    if (!ui::prompts().yesNo(QStringLiteral("Confermare l'azzeramento della tabella?")))
        return;
    try {
        AggiornaTabella(ds, segnalibro, valido);
        db::Transaction& t = ds.transaction();
        verificaTabella(ds.Archivio(), t, tabella);
        db::Query q(ds.Archivio(), t);
        q.setSql(QStringLiteral("DELETE FROM ") + tabella);
        q.execute();
        ChiudiTransEAggiorna(ds, segnalibro, valido, stato);
    } catch (const db::Error&) {
        ui::prompts().information(QStringLiteral("Impossibile azzerare la tabella!"));
    }
}

void TTabXForm::Chiudi(TDataSetTabella& ds, TStatoSalva& stato)
{
    if (stato.Tag() != 1 || ui::prompts().yesNo(QStringLiteral("Salvare le modifiche apportate?")))
        return;
    db::Transaction* t = ds.Archivio().defaultTransaction();
    if (t && t->active()) {
        ds.cancel();
        riavvia(*t);
    }
}

void TTabXForm::AggiornamentoDaPulsante(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                                        TStatoSalva& stato)
{
    if (stato.Tag() == 1) {
        if (ui::prompts().yesNo(QStringLiteral(
                "Attenzione: sono state fatte delle modifiche che non sono state ancora "
                "salvate. Prima di aggiornare la griglia si desidera salvare gli "
                "aggiornamenti?"))) {
            if (!scriviInSospeso(*this, ds, segnalibro, valido, stato))
                return;
            verde(*this, stato);
        } else {
            ds.cancel();
            if (db::Transaction* t = ds.Archivio().defaultTransaction())
                riavvia(*t);
        }
    }
    ChiudiTransEAggiorna(ds, segnalibro, valido, stato);
}

bool TTabXForm::EventoBeforeEditDataSet(TDataSetTabella& ds, TStatoSalva& stato,
                                        const QString& tabella)
{
    try {
        db::Transaction* t = ds.Archivio().defaultTransaction();
        if (!t)
            throw db::Error(QStringLiteral("Nessuna transazione"));
        verificaTabella(ds.Archivio(), *t, tabella);
        const QString k = colonna(ds.fieldName(0));
        db::Query q(ds.Archivio(), *t);
        q.setSql(QStringList{QStringLiteral("UPDATE ") + tabella,
                             QStringLiteral("SET ") + k + QLatin1Char('=') + k,
                             QStringLiteral("WHERE ") + k + QStringLiteral("=:CHIAVE")});
        q.setValue(QStringLiteral("CHIAVE"), ds.value(0));
        q.execute();
    } catch (const db::Error&) {
        ui::prompts().warning(QStringLiteral(
            "Attenzione: altri utenti stanno lavorando su questo record. Provare ad aggiornare "
            "la griglia. Nel caso in cui questo messaggio riapparisse, provare ad editare il "
            "record in un secondo momento."));
        return false;
    }
    rosso(*this, stato);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Generators

QString TTabXForm::ValoreGeneratore(const QString& nome)
{
    return QString::number(ValoreGeneratoreConPasso(nome, IBDatabase1, 1));
}

bool TTabXForm::CreaGeneratore(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                               TStatoSalva& stato, const QString& nome)
{
    try {
        verificaNome(nome);
        db::Query q(ds.Archivio(), ds.transaction());
        q.setSql(QStringLiteral("CREATE GENERATOR ") + nome);
        q.execute();
        ChiudiTransEAggiorna(ds, segnalibro, valido, stato);
        return true;
    } catch (const db::Error&) {
        return false;
    }
}

bool TTabXForm::SetGeneratore(TDataSetTabella& ds, QVariant& segnalibro, bool& valido,
                              TStatoSalva& stato, const QString& nome, qint64 valore)
{
    bool fatto = false;
    try {
        verificaNome(nome);
        db::Query q(ds.Archivio(), ds.transaction());
        q.setSql(QStringLiteral("SET GENERATOR %1 TO %2").arg(nome).arg(valore));
        q.execute();
        fatto = true;
    } catch (const db::Error&) {
    }
    try {
        ChiudiTransEAggiorna(ds, segnalibro, valido, stato);
    } catch (const db::Error&) {
        fatto = false;
    }
    return fatto;
}

bool TTabXForm::CheckGeneratore(TDataSetTabella& ds, const QString& nome)
{
    db::Transaction& t = ds.transaction();
    t.ensureStarted();
    return db::generatorExists(ds.Archivio(), t, nome.toUpper());
}

// ---------------------------------------------------------------------------------------------
// Sibling libraries

namespace {

// A library name as the system gives it ("Wumo", "Vendu.dll"), reduced to the bare name;
// empty when it names a folder or a path, which would reach outside the libraries' folder.
QString nomeLibreria(QString nome)
{
    if (nome.endsWith(QStringLiteral(".dll"), Qt::CaseInsensitive))
        nome.chop(4);
    static const QRegularExpression semplice(QStringLiteral("^[A-Za-z0-9_]+$"));
    return semplice.match(nome).hasMatch() ? nome : QString();
}

using EntrataIntera = void(VELMO_CALL*)(int32_t argomento);
// The print library's data-set entries take the data (a db::Query for ShowWumo11FormD, a
// db::MemTable for ShowWumo11MemFormD) and the cell of the context, from whose MemTabX they
// read TitoloStampa and NomeReport. A missing library or entry stays silent.
void stampaConDll(TTabXForm& ctx, const QString& titolo, const QString& report, void* dati,
                  const char* entrata)
{
    ctx.SetV(QStringLiteral("TitoloStampa"), titolo);
    ctx.SetV(QStringLiteral("NomeReport"), report);
    TCellaContesto cella{&ctx};
    const RispostaWumo r = ChiamaWumoDati(entrata, dati, &cella);
    if (r.esito != EsitoWumo::Errore)
        return;
    // The library's reason follows, so that the user learns what to mend.
    QString testo = QStringLiteral("Errore nell'accesso alla DLL Wumo delle stampe");
    if (!r.messaggio.isEmpty())
        testo += QLatin1Char('\n') + r.messaggio;
    ui::prompts().error(testo);
}

} // namespace

void TTabXForm::AvviaFunzXDll(const QString& libreria, const QString& funzione, int argomento)
{
    const QString nome = nomeLibreria(libreria);
    if (nome.isEmpty() || funzione.isEmpty())
        return;
    // Loaded libraries stay loaded: what the entry opened may live on after it returns.
    static std::vector<std::unique_ptr<os::Library>> caricate;
    auto lib = std::make_unique<os::Library>(nome);
    if (!lib->load())
        return;
    auto fn = reinterpret_cast<EntrataIntera>(lib->function(funzione.toUtf8().constData()));
    caricate.push_back(std::move(lib));
    if (fn)
        fn(argomento);
}

void TTabXForm::LanciaStampaConDll(const QString& titolo, const QString& report, db::Query& dati)
{
    stampaConDll(*this, titolo, report, &dati, "ShowWumo11FormD");
}

void TTabXForm::LanciaStampaConDll(const QString& titolo, const QString& report,
                                   db::MemTable& dati)
{
    stampaConDll(*this, titolo, report, &dati, "ShowWumo11MemFormD");
}

} // namespace core
