// The grid's search on a column, the search over every field, the commands of its popup menu
// and the look operations of the personalisation dialog.

#include "core/ui/edit_data.h"
#include "core/grid/qor_grid.h"
#include "core/grid/strumento_query.h"
#include "core/print/qor_grid_stampa.h"

#include "platform/ui/prompts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>

namespace core {

namespace {

enum class Classe { Testo, Numero, Data, Blob };

Classe ClasseDi(db::FieldType t)
{
    switch (t) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::BigInt:
    case db::FieldType::Float:
    case db::FieldType::Double:
    case db::FieldType::Numeric:
        return Classe::Numero;
    case db::FieldType::Date:
    case db::FieldType::Timestamp:
        return Classe::Data;
    case db::FieldType::Blob:
    case db::FieldType::Memo:
        return Classe::Blob;
    default:
        return Classe::Testo;
    }
}

QDate DataDi(const QString& testo)
{
    return QDate::fromString(testo.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

// An apostrophe never reaches the archive: it stores the acute accent in its place.
QString SenzaApostrofi(QString s)
{
    return s.replace(QLatin1Char('\''), QChar(0x00B4));
}

const QString kValore1 = QStringLiteral("QORRIC1");
const QString kValore2 = QStringLiteral("QORRIC2");
const QString kGenerica = QStringLiteral("QORGEN");

} // namespace

QString TQorGrid::ConnettoreRicerca() const
{
    for (const QString& riga : SQLIniziale)
        if (riga.toUpper().contains(QStringLiteral("WHERE")))
            return QStringLiteral("AND");
    return QStringLiteral("WHERE");
}

void TQorGrid::ApplicaCondizione(const QStringList& righe, const QHash<QString, QVariant>& valori)
{
    auto* q = qobject_cast<TDataSetQuery*>(ds_.data());
    for (const QString& k : {kValore1, kValore2, kGenerica})
        q->removeParam(k);
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        q->setParam(it.key(), it.value());
    q->SQL = SQLIniziale + righe;
}

// ---------------------------------------------------------------------------------------------
// F5

void TQorGrid::RicercaSuCampoCorrente()
{
    if (OnInizioRicerca)
        OnInizioRicerca();
    auto fine = [this] {
        if (OnFineRicerca)
            OnFineRicerca();
    };
    const int colonna = ColonnaSelezionata();
    if (!ds_ || !ds_->isOpen() || colonna < 0) {
        fine();
        return;
    }
    const bool query = TipoTabella == static_cast<int>(TipoDataSet::Query);
    const QString nome = ds_->fieldName(colonna);
    if (query && !Permesso(nome)) {
        Rifiuta();
        fine();
        return;
    }
    const QString espressione = EspressioneDi(nome, OrigineDi(colonna));
    if (query && OrigineDi(colonna).isEmpty() && !CampiPersonalizzati.contains(MaiuscoleAZ(nome))) {
        // A computed column has no name the archive could search.
        ui::prompts().information(
            QStringLiteral("Attenzione: la colonna selezionata non corrisponde a un campo "
                           "dell'archivio e non può essere usata per la ricerca"));
        fine();
        return;
    }
    if (query)
        SalvaAspetto();
    CampoRicerca = MaiuscoleAZ(nome);
    EspressioneRicerca = espressione;

    auto* d = new TRQorGridForm(this);
    d->griglia_ = this;
    dialogo_ = d;
    if (query)
        d->EditGenerica->setEnabled(true);
    CaricaPosizioneRicerca();
    if (query) {
        switch (ClasseDi(ds_->campo(colonna).Tipo)) {
        case Classe::Numero: {
            const int tipo = d->EditTipoRicerca->ItemIndex();
            d->EditTipoRicerca->setVoci({QStringLiteral(">="), QStringLiteral("LIKE %%")}, 2);
            d->EditTipoRicerca->setItemIndex(tipo == 2 || tipo < 0 ? 0 : tipo);
            break;
        }
        case Classe::Data:
            d->EditStringa->hide();
            d->EditData1->show();
            d->EditData2->show();
            d->Label1->setText(QStringLiteral("Inserisci una data compresa tra:"));
            d->Label2->show();
            d->EditTipoRicerca->hide();
            d->EditData1->setFocus();
            break;
        case Classe::Blob:
            d->EditUpper->setEnabled(false);
            break;
        case Classe::Testo:
            break;
        }
    }
    d->setFont(font());
    d->setWindowTitle(QStringLiteral("Ricerca su ") + modello_->Titolo(colonna));
    connect(d->EditStringa, &QLineEdit::textChanged, this, [this] {
        if (dialogo_ && dialogo_->tastiAttivi_)
            TestoRicercaCambiato();
    });
    connect(d->ButtonAggRete, &QPushButton::clicked, this, &TQorGrid::TestoRicercaCambiato);
    connect(d->ButtonEsegui, &QPushButton::clicked, this, &TQorGrid::RicercaGenerica);
    connect(d->EditGenerica, &QCheckBox::toggled, this, &TQorGrid::GenericaCliccata);

    d->exec();

    timer_->stop();
    SalvaPosizioneRicerca();
    ultimoTesto_ = d->EditStringa->text();
    ultimoTipo_ = d->EditTipoRicerca->ItemIndex();
    ultimoUpper_ = d->EditUpper->isChecked();
    const bool esc = d->property("esc").toBool();
    dialogo_ = nullptr;
    delete d;
    // Esc gives back the full list, in the stored order, with no filter left behind.
    if (esc)
        EscRicerca();
    fine();
    if (query) {
        CampoRicerca.clear();
        CaricaAspetto();
    }
}

void TQorGrid::TestoRicercaCambiato()
{
    if (!AbilitaTimerRic) {
        EseguiRicerca();
        return;
    }
    timer_->start();
}

void TQorGrid::EscRicerca()
{
    timer_->stop();
    if (TipoTabella == static_cast<int>(TipoDataSet::Query)) {
        CondizioneRicerca.clear();
        ParametriRicerca.clear();
        ApplicaCondizione({}, {});
        ds_->close();
        ds_->open();
    } else if (ds_) {
        // No filter is left behind, whatever the kind of the rows.
        ds_->Filtra({});
    }
}

void TQorGrid::EseguiRicerca()
{
    timer_->stop();
    TRQorGridForm* d = dialogo_;
    if (!d || !ds_)
        return;
    const int colonna = ds_->fieldIndex(CampoRicerca);
    if (colonna < 0)
        return;
    const QString testo = SenzaApostrofi(d->EditStringa->text());
    const int tipo = d->EditTipoRicerca->ItemIndex();
    const bool upper = d->EditUpper->isChecked() && d->EditUpper->isEnabled();
    ultimoTesto_ = testo;
    ultimoTipo_ = tipo;
    ultimoUpper_ = upper;

    if (TipoTabella == static_cast<int>(TipoDataSet::Query)) {
        const db::FieldType tipoCampo = ds_->campo(colonna).Tipo;
        const Classe classe = ClasseDi(tipoCampo);
        QDate data1, data2;
        if (classe == Classe::Data && !d->EditData1->text().isEmpty()) {
            // An incomplete or wrong first date waits until it is a date.
            data1 = DataDi(d->EditData1->text());
            if (!data1.isValid() || d->EditData1->text().trimmed().size() != 10)
                return;
            data2 = DataDi(d->EditData2->text());
            if (!d->EditData2->text().trimmed().isEmpty() && !data2.isValid())
                return;
        }
        const QString connettore = ConnettoreRicerca();
        QStringList righe;
        QHash<QString, QVariant> valori;
        const bool conTesto = classe == Classe::Data ? data1.isValid() : !testo.isEmpty();
        if (conTesto) {
            QString espressione = EspressioneRicerca;
            const bool maiuscole = classe == Classe::Testo && upper;
            QString valore = testo;
            if (maiuscole) {
                // The archive upper-cases accented letters too: the value must match it.
                valore = valore.toUpper();
                espressione = QStringLiteral("UPPER(") + espressione + QLatin1Char(')');
            }
            QString riga;
            if (classe == Classe::Data) {
                d->EditTipoRicerca->setItemIndex(0);
                riga = connettore + QStringLiteral("(") + espressione + QStringLiteral(" >= :") +
                       kValore1 + QLatin1Char(')');
                valori.insert(kValore1, data1);
                if (data2.isValid()) {
                    // On a timestamp the whole last day counts, whatever its hour: up to the
                    // start of the next day, that excluded.
                    const bool istante = tipoCampo == db::FieldType::Timestamp;
                    riga += QStringLiteral("AND(") + espressione +
                            (istante ? QStringLiteral(" < :") : QStringLiteral(" <= :")) +
                            kValore2 + QLatin1Char(')');
                    valori.insert(kValore2,
                                  istante ? QVariant(QDateTime(data2.addDays(1), QTime(0, 0)))
                                          : QVariant(data2));
                }
            } else {
                if (classe == Classe::Numero || classe == Classe::Blob) {
                    if (tipo == 0 && classe == Classe::Numero) {
                        bool ok = false;
                        const double n = QString(valore).replace(QLatin1Char(','),
                                                                 QLatin1Char('.'))
                                             .toDouble(&ok);
                        if (!ok) {
                            ui::prompts().warning(
                                QStringLiteral("Attenzione: inserire un valore numerico"));
                            return;
                        }
                        valori.insert(kValore1, n);
                    } else {
                        espressione = QStringLiteral("CAST(") + espressione +
                                      (classe == Classe::Numero
                                           ? QStringLiteral(" AS VARCHAR(40))")
                                           : QStringLiteral(" AS VARCHAR(8000))"));
                    }
                }
                const QString operatore =
                    tipo == 0 ? QStringLiteral(" >= :") : QStringLiteral(" LIKE :");
                if (!valori.contains(kValore1)) {
                    valori.insert(kValore1, tipo == 1   ? QLatin1Char('%') + valore +
                                                              QLatin1Char('%')
                                            : tipo == 2 ? valore + QLatin1Char('%')
                                                        : valore);
                }
                riga = connettore + QStringLiteral("(") + espressione + operatore + kValore1 +
                       QLatin1Char(')');
            }
            righe << riga;
            CondizioneRicerca = riga;
            ParametriRicerca = valori;

            const int ordine = d->EditOrdinamento->ItemIndex();
            if (ordine == 1 || ordine == 2) {
                const QString per = maiuscole ? QStringLiteral("UPPER(") + EspressioneRicerca +
                                                    QLatin1Char(')')
                                              : EspressioneRicerca;
                righe << QStringLiteral("ORDER BY ") + per +
                             (ordine == 2 ? QStringLiteral(" DESC") : QString());
            } else if (ordine == 0 && OrderBy) {
                auto* q = qobject_cast<TDataSetQuery*>(ds_.data());
                try {
                    righe << RigheOrdine(
                        TDataSetQuery::CampiDi(*q->database(), q->transaction(), SQLIniziale));
                } catch (const db::Error&) {
                }
            }
        } else {
            CondizioneRicerca.clear();
            ParametriRicerca.clear();
        }
        ds_->close();
        ApplicaCondizione(righe, valori);
        ds_->open();
        return;
    }

    if (TipoTabella == static_cast<int>(TipoDataSet::Memoria) && testo.isEmpty()) {
        ds_->Filtra({});
        return;
    }
    // Table and memory rows are filtered here, on the text the grid shows.
    const TCampo campo = ds_->campo(colonna);
    const QString cercato = upper ? MaiuscoleAZ(testo) : testo;
    ds_->Filtra([colonna, campo, cercato, tipo, upper](const std::vector<QVariant>& riga) {
        if (colonna >= static_cast<int>(riga.size()))
            return false;
        QString v = TestoValore(riga[static_cast<size_t>(colonna)], campo);
        if (upper)
            v = MaiuscoleAZ(v);
        switch (tipo) {
        case 1:
            return v.contains(cercato);
        case 2:
            return v.startsWith(cercato);
        default:
            return v >= cercato;
        }
    });
    const int ordine = d->EditOrdinamento->ItemIndex();
    if (TipoTabella == static_cast<int>(TipoDataSet::Tabella))
        ds_->Ordina({CampoRicerca}, false);
    else if (ordine == 1 || ordine == 2)
        ds_->Ordina({CampoRicerca}, ordine == 2);
    ds_->first();
    if (TipoTabella == static_cast<int>(TipoDataSet::Tabella))
        CaricaAspetto();
}

void TQorGrid::GenericaCliccata()
{
    TRQorGridForm* d = dialogo_;
    if (!d)
        return;
    const bool generica = d->EditGenerica->isChecked();
    if (generica) {
        d->EditStringa->show();
        d->EditData1->hide();
        didascaliaSalvata_ = d->windowTitle();
        d->setWindowTitle(QStringLiteral("Ricerca su TUTTI i campi"));
    } else {
        d->setWindowTitle(didascaliaSalvata_);
        // The column's own search comes back whole: its field and its keys.
        const int c = ds_ ? ds_->fieldIndex(CampoRicerca) : -1;
        if (c >= 0 && ClasseDi(ds_->campo(c).Tipo) == Classe::Data) {
            d->EditStringa->hide();
            d->EditData1->show();
        }
    }
    d->tastiAttivi_ = !generica;
    for (QWidget* w : {static_cast<QWidget*>(d->EditTipoRicerca),
                       static_cast<QWidget*>(d->EditUpper),
                       static_cast<QWidget*>(d->ButtonAggRete),
                       static_cast<QWidget*>(d->EditOrdinamento)})
        w->setEnabled(!generica);
    d->ButtonEsegui->setEnabled(generica);
}

void TQorGrid::RicercaGenerica()
{
    auto* q = qobject_cast<TDataSetQuery*>(ds_.data());
    if (!q || !dialogo_)
        return;
    if (OnInizioRicerca)
        OnInizioRicerca();
    SalvaAspetto();
    const QString testo = MaiuscoleAZ(SenzaApostrofi(dialogo_->EditStringa->text()));
    // Only the fields the archive names can be searched; with none, the full list comes back
    // rather than a broken statement.
    QStringList condizioni;
    for (const TCampo& c : q->campi()) {
        if (c.Origine.isEmpty())
            continue;
        const Classe k = ClasseDi(c.Tipo);
        const QString e = k == Classe::Testo || k == Classe::Blob
                              ? c.Origine
                              : QStringLiteral("CAST(") + c.Origine +
                                    QStringLiteral(" AS VARCHAR(40))");
        condizioni << (condizioni.isEmpty() ? QStringLiteral("(") : QStringLiteral("OR(")) + e +
                          QStringLiteral(" CONTAINING :") + kGenerica + QLatin1Char(')');
    }
    QStringList righe;
    QHash<QString, QVariant> valori;
    if (!condizioni.isEmpty() && !testo.isEmpty()) {
        righe << (SQLIniziale.join(QString()).contains(QStringLiteral("WHERE"))
                      ? QStringLiteral("AND(")
                      : QStringLiteral("WHERE("))
              << condizioni << QStringLiteral(")");
        valori.insert(kGenerica, testo);
    }
    q->close();
    ApplicaCondizione(righe, valori);
    q->open();
    CondizioneRicerca.clear();
    ParametriRicerca.clear();
}

// ---------------------------------------------------------------------------------------------
// Position of the search dialog

void TQorGrid::CaricaPosizioneRicerca()
{
    TRQorGridForm* d = dialogo_;
    db::Database* db = DatabaseDelleImpostazioni();
    bool trovata = false;
    if (d && db && db->connected() && TabellaValida(TabellaPosizioneFinestre)) {
        db::Transaction tr(*db, {db::TransactionOptions::Isolation::ReadCommitted, true, true});
        db::Query q(*db, tr);
        q.setSql(QStringList{QStringLiteral("SELECT * FROM \"%1\"")
                                 .arg(TabellaPosizioneFinestre.toUpper())} +
                 WhereLook());
        q.open();
        if (!q.eof()) {
            trovata = true;
            d->move(q.field(QStringLiteral("POSX")).asInt(),
                    q.field(QStringLiteral("POSY")).asInt());
            d->EditTipoRicerca->setItemIndex(q.field(QStringLiteral("INFO3")).asInt());
            d->EditUpper->setChecked(q.field(QStringLiteral("INFO4")).asInt() == 1);
            d->EditOrdinamento->setItemIndex(q.field(QStringLiteral("INFO1")).asInt());
        }
        q.close();
        tr.rollback();
    }
    if (d && !trovata) {
        d->adjustSize();
        if (QScreen* s = QGuiApplication::primaryScreen())
            d->move(s->availableGeometry().center() - d->rect().center());
    }
}

void TQorGrid::SalvaPosizioneRicerca()
{
    TRQorGridForm* d = dialogo_;
    db::Database* db = DatabaseDelleImpostazioni();
    if (!d || !db || !db->connected() || !TabellaValida(TabellaPosizioneFinestre))
        return;
    const QString tabella = TabellaPosizioneFinestre.toUpper();
    const int valori[5] = {d->x(), d->y(), std::max(0, d->EditTipoRicerca->ItemIndex()),
                           std::max(0, d->EditOrdinamento->ItemIndex()),
                           d->EditUpper->isChecked() ? 1 : 0};
    const char* const colonne[5] = {"POSX", "POSY", "INFO3", "INFO1", "INFO4"};
    db::Transaction tr(*db);
    tr.start();
    db::Query q(*db, tr);
    q.setSql(QStringList{QStringLiteral("SELECT * FROM \"%1\"").arg(tabella)} + WhereLook());
    q.open();
    const bool esiste = !q.eof();
    bool uguale = esiste;
    for (int i = 0; i < 5 && uguale; ++i) {
        const db::Field f = q.field(QLatin1String(colonne[i]));
        uguale = !f.isNull() && f.asInt() == valori[i];
    }
    q.close();
    if (!uguale) {
        db::Query w(*db, tr);
        if (esiste) {
            w.setSql(QStringList{QStringLiteral("UPDATE \"%1\" SET").arg(tabella),
                                 QStringLiteral("POSX=:POSX, POSY=:POSY, INFO3=:INFO3,"),
                                 QStringLiteral("INFO1=:INFO1, INFO4=:INFO4")} +
                     WhereLook());
        } else {
            w.setSql(QStringList{
                QStringLiteral("INSERT INTO \"%1\"").arg(tabella),
                QStringLiteral("(CODICEPROGETTO, CODICESITUAZIONE, CODICEUTENTE, POSX, POSY,"),
                QStringLiteral("INFO3, INFO1, INFO4)"),
                QStringLiteral("VALUES (%1, %2, %3, :POSX, :POSY, :INFO3, :INFO1, :INFO4)")
                    .arg(CodiceProgetto)
                    .arg(situazione_)
                    .arg(Utente)});
        }
        for (int i = 0; i < 5; ++i)
            w.setInt(QLatin1String(colonne[i]), valori[i]);
        w.execute();
    }
    tr.commit();
}

// ---------------------------------------------------------------------------------------------
// F6, F8

void TQorGrid::AnnullaRicerca()
{
    if (OnInizioRicerca)
        OnInizioRicerca();
    SalvaAspetto();
    if (ds_) {
        if (TipoTabella == static_cast<int>(TipoDataSet::Query)) {
            CondizioneRicerca.clear();
            ParametriRicerca.clear();
            ds_->close();
            ApplicaCondizione({}, {});
            ds_->open();
        } else {
            ds_->Filtra({});
            if (TipoTabella == static_cast<int>(TipoDataSet::Tabella))
                CaricaAspetto();
        }
    }
    if (OnFineRicerca)
        OnFineRicerca();
}

void TQorGrid::ApriQuery()
{
    if (!ds_)
        return;
    QString tabella = NomeTabella;
    if (tabella.isEmpty() && TipoTabella == static_cast<int>(TipoDataSet::Query))
        tabella = TabellaDaSQL();
    db::Database* d = ds_->database() ? ds_->database() : DatabaseDelleImpostazioni();
    TRichiestaQuery r;
    r.Tabella = tabella;
    r.Archivio = d ? d->name() : QString();
    r.DirectoryBin = DirectoryBin;
    r.DirectoryLavoro = DirectoryLavoro;
    r.Sezione = Ditta;
    r.FileImpostazioni = FileImpostazioni;
    r.Utente = TipoTabella == static_cast<int>(TipoDataSet::Query) ? Utente : 0;
    QString errore;
    if (!ApriQueryArchivio(r, errore))
        ui::prompts().warning(errore);
}

// ---------------------------------------------------------------------------------------------
// Look dialogs and print

void TQorGrid::PersonalizzaGriglia()
{
    db::Database* d = DatabaseDelleImpostazioni();
    if (!d || !d->connected() || !TabellaValida(TabellaAspettoGriglia))
        return;
    SalvaAspetto();
    auto* f = new TPQorGridForm(this, TabellaAspettoGriglia, CodiceProgetto, Utente, situazione_,
                                *d);
    personalizza_ = f;
    QFont carattere = font();
    if (carattere.pointSize() > 10)
        carattere.setPointSize(10);
    f->setFont(carattere);
    f->setWindowTitle(QStringLiteral("Personalizzazione Griglia"));
    f->exec();
    personalizza_ = nullptr;
    delete f;
    CaricaAspetto();
}

void TQorGrid::RiapriSenzaAspetto()
{
    if (!ds_)
        return;
    // The stored sort is read again at the next opening.
    ModoOrdinamento = 0;
    CampoOrdinamento.clear();
    ChiaviOrdinamento.clear();
    if (TipoTabella == static_cast<int>(TipoDataSet::Query)) {
        CondizioneRicerca.clear();
        ParametriRicerca.clear();
        ds_->close();
        ApplicaCondizione({}, {});
        ds_->open();
    } else if (TipoTabella == static_cast<int>(TipoDataSet::Tabella)) {
        ds_->close();
        ds_->open();
    } else {
        // The in-memory rows stay; only their columns go back to the default layout.
        ds_->Filtra({});
        if (auto* m = qobject_cast<TDataSetMemoria*>(ds_.data()))
            m->Aggiornato();
    }
}

void TQorGrid::AspettoBase()
{
    TAvQorGrForm avviso(this);
    avviso.exec();
    if (avviso.Risultato != 1)
        return;
    db::Database* d = DatabaseDelleImpostazioni();
    if (!d || !d->connected())
        return;
    SospendiSalvaAspetto = true;
    {
        db::Transaction tr(*d);
        tr.start();
        db::Query q(*d, tr);
        q.setSql(QStringList{QStringLiteral("DELETE FROM \"%1\"")
                                 .arg(TabellaAspettoGriglia.toUpper())} +
                 WhereLook());
        q.execute();
        if (TabellaValida(TabellaPosizioneFinestre)) {
            db::Query p(*d, tr);
            p.setSql(QStringList{QStringLiteral("DELETE FROM \"%1\"")
                                     .arg(TabellaPosizioneFinestre.toUpper())} +
                     WhereLook());
            p.execute();
        }
        tr.commit();
    }
    RiapriSenzaAspetto();
    SalvaAspetto();
    if (personalizza_)
        personalizza_->CaricaGriglia();
    SospendiSalvaAspetto = false;
}

void TQorGrid::AcquisisciAspettoDa()
{
    db::Database* d = DatabaseDelleImpostazioni();
    if (!d || !d->connected())
        return;
    const QString tabella = TabellaAspettoGriglia.toUpper();
    db::Transaction tr(*d, db::TransactionOptions::nowait());
    tr.start();
    TAcqAspettoDaQorGridForm scelta(this);
    scelta.setFont(font());
    {
        db::Query q(*d, tr);
        q.setSql(QStringList{QStringLiteral("SELECT DISTINCT"), QStringLiteral("  CODICEUTENTE"),
                             QStringLiteral("FROM"), QStringLiteral("  \"%1\"").arg(tabella),
                             QStringLiteral("WHERE"), QStringLiteral("  CODICEPROGETTO=:PROGETTO"),
                             QStringLiteral("  AND"),
                             QStringLiteral("  CODICESITUAZIONE=:SITUAZIONE"),
                             QStringLiteral("  AND"), QStringLiteral("  CODICEUTENTE<>:UTENTE"),
                             QStringLiteral("ORDER BY"), QStringLiteral("  CODICEUTENTE")});
        q.setInt(QStringLiteral("PROGETTO"), CodiceProgetto);
        q.setInt(QStringLiteral("SITUAZIONE"), situazione_);
        q.setInt(QStringLiteral("UTENTE"), Utente);
        for (q.open(); !q.eof(); q.next())
            scelta.ComboUtente->addItem(QString::number(q.field(0).asInt()));
    }
    if (scelta.exec() != QDialog::Accepted) {
        tr.rollback();
        return;
    }
    bool ok = false;
    const int da = scelta.UtenteScelto().toInt(&ok);
    if (!ok) {
        tr.rollback();
        return;
    }
    SospendiSalvaAspetto = true;
    auto fine = qScopeGuard([&] {
        if (tr.active())
            tr.rollback();
        SospendiSalvaAspetto = false;
    });
    try {
        db::Query q(*d, tr);
        q.setSql(QStringList{QStringLiteral("DELETE FROM \"%1\"").arg(tabella),
                             QStringLiteral("WHERE"),
                             QStringLiteral("  CODICESITUAZIONE=:SITUAZIONE"),
                             QStringLiteral("  AND"), QStringLiteral("  CODICEUTENTE=:UTENTE"),
                             QStringLiteral("  AND"), QStringLiteral("  CODICEPROGETTO=:PROGETTO")});
        q.setInt(QStringLiteral("PROGETTO"), CodiceProgetto);
        q.setInt(QStringLiteral("SITUAZIONE"), situazione_);
        q.setInt(QStringLiteral("UTENTE"), Utente);
        q.execute();
    } catch (const db::Error& e) {
        ui::prompts().error(QStringLiteral("Fallito azzeramento aspetto griglia:\n") + e.text());
        return;
    }
    try {
        db::Query q(*d, tr);
        q.setSql(QStringList{
            QStringLiteral("INSERT INTO \"%1\"(").arg(tabella), QStringLiteral("CODICEPROGETTO,"),
            QStringLiteral("CODICESITUAZIONE,"), QStringLiteral("CODICEUTENTE,"),
            QStringLiteral("NOMECAMPO,"), QStringLiteral("LARGHEZZA,"), QStringLiteral("POSIZIONE,"),
            QStringLiteral("NOMECOLONNA,"), QStringLiteral("ORDINAMENTO,"),
            QStringLiteral("VISIBILE,"), QStringLiteral("COLORECOLONNA,"),
            QStringLiteral("ORIGINE"), QStringLiteral(")"), QStringLiteral("SELECT"),
            QStringLiteral("  CODICEPROGETTO,"), QStringLiteral("  CODICESITUAZIONE,"),
            QStringLiteral("  CAST(:UTENTE AS INTEGER) AS CODICEUTENTE,"),
            QStringLiteral("  NOMECAMPO,"), QStringLiteral("  LARGHEZZA,"),
            QStringLiteral("  POSIZIONE,"), QStringLiteral("  NOMECOLONNA,"),
            QStringLiteral("  ORDINAMENTO,"), QStringLiteral("  VISIBILE,"),
            QStringLiteral("  COLORECOLONNA,"), QStringLiteral("  ORIGINE"),
            QStringLiteral("FROM"), QStringLiteral("  \"%1\"").arg(tabella),
            QStringLiteral("WHERE"), QStringLiteral("  CODICESITUAZIONE=:SITUAZIONE"),
            QStringLiteral("  AND"), QStringLiteral("  CODICEUTENTE=:DA"),
            QStringLiteral("  AND"), QStringLiteral("  CODICEPROGETTO=:PROGETTO")});
        q.setInt(QStringLiteral("PROGETTO"), CodiceProgetto);
        q.setInt(QStringLiteral("SITUAZIONE"), situazione_);
        q.setInt(QStringLiteral("UTENTE"), Utente);
        q.setInt(QStringLiteral("DA"), da);
        q.execute();
        tr.commit();
    } catch (const db::Error& e) {
        // The user's own rows stay as they were: the delete goes back with the transaction.
        ui::prompts().error(QStringLiteral("Fallito copia aspetto griglia:\n") + e.text());
        return;
    }
    RiapriSenzaAspetto();
    if (personalizza_)
        personalizza_->CaricaGriglia();
}

void TQorGrid::StampaGriglia()
{
    // The print runs the grid's statement again: only a query has one.
    auto* q = qobject_cast<TDataSetQuery*>(ds_.data());
    if (!q || TipoTabella != static_cast<int>(TipoDataSet::Query)) {
        ui::prompts().warning(
            QStringLiteral("Funzionalità non disponibile per questo tipo di vista"));
        return;
    }
    SalvaAspetto();
    // The columns print as the user's look stores them; the rows are those of the grid's
    // statement as it stands, with its search and order and the values it binds.
    TQorGridStampa stampa;
    stampa.CodiceProgetto = CodiceProgetto;
    stampa.Situazione = Situazione();
    stampa.Utente = Utente;
    stampa.NomeTabella = NomeTabella;
    stampa.TestoSQL = q->SQL.join(QLatin1Char('\n'));
    stampa.ParametriSQL = q->params();
    stampa.DirectoryBin = DirectoryBin;
    stampa.DatabaseStampa = DatabaseDelleImpostazioni();
    TStQorGridForm f(this, NomeTabella);
    f.setFont(font());
    f.Anteprima = [&stampa](const TOpzioniStampaQorGrid& o) {
        stampa.Opzioni = o;
        stampa.Anteprima();
    };
    f.EditaReport = [&stampa](const TOpzioniStampaQorGrid& o) {
        stampa.Opzioni = o;
        stampa.EditaReport();
    };
    f.exec();
}

} // namespace core
