// The grid's search on a column, the search over every field, the commands of its popup menu
// and the look operations of the personalisation dialog.

#include "core/archivio/tipi_campo.h"
#include "core/datasets/edit_tabella.h"
#include "core/errori/conserva_senza_attesa.h"
#include "core/grid/qor_grid.h"
#include "core/grid/strumento_query.h"
#include "core/print/qor_grid_stampa.h"
#include "core/text/date_utente.h"
#include "core/text/importi.h"
#include "core/ui/edit_data.h"

#include "platform/ui/geometry.h"
#include "platform/ui/prompts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

namespace core {

namespace {

// The kind decides three things in a column search: which fields the dialog shows, how the typed
// text is turned into a bound value, and whether the column needs a CAST before it can be compared
// with a pattern.
enum class Classe { Testo, Numero, Data, Blob };

// Numeric types are settled before the switch, so its codes sort out only the remaining types. A
// code the switch does not list counts as text, which gives the column the plain string search.
Classe ClasseDi(db::FieldType t)
{
    if (CampoNumerico(t))
        return Classe::Numero;
    switch (ClassificaTipoCampo(t)) {
    case 5: // date
    case 8: // date and time
        return Classe::Data;
    case 12:
        return Classe::Blob;
    default:
        return Classe::Testo;
    }
}

// A date typed in full; one still being typed ("05/03/20" on the way to 2024) is no date yet.
QDate DataDi(const QString& testo)
{
    return testo.trimmed().size() == 10 ? LeggiData(testo).data : QDate();
}

// An apostrophe never reaches the archive: it stores the acute accent in its place.
QString SenzaApostrofi(QString s)
{
    return s.replace(QLatin1Char('\''), QChar(0x00B4));
}

// Each name is used twice, in the statement text after a colon and as the key of the value hash,
// and the two must match. The first carries the searched value or the first date, the second the
// end of a date range, the third the text searched over every field.
const QString kValore1 = QStringLiteral("QORRIC1");
const QString kValore2 = QStringLiteral("QORRIC2");
const QString kGenerica = QStringLiteral("QORGEN");

} // namespace

// Tells how a further condition joins the grid's own statement. The lines are compared in upper
// case, so "where CODICE > 0" in any line gives AND, and a statement without the word gives WHERE.
QString TQorGrid::ConnettoreRicerca() const
{
    for (const QString& riga : SQLIniziale)
        if (riga.toUpper().contains(QStringLiteral("WHERE")))
            return QStringLiteral("AND");
    return QStringLiteral("WHERE");
}

// The statement is rebuilt from SQLIniziale each time, so a new condition replaces the earlier one
// instead of piling onto it, and empty arguments give back the full list. Only the text and the
// values change here: closing and reopening is up to the caller, who must also be sure that the
// data set is a query, since the cast is not checked.
void TQorGrid::ApplicaCondizione(const QStringList& righe, const QHash<QString, QVariant>& valori)
{
    auto* q = qobject_cast<TDataSetQuery*>(ds_.data());
    // The names of both kinds of search go, not just those about to be bound. A search from one
    // date on, made after a search between two dates, would otherwise still carry QORRIC2 with no
    // place for it in the statement.
    for (const QString& k : {kValore1, kValore2, kGenerica})
        q->TogliParametro(k);
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        q->ImpostaParametro(it.key(), it.value());
    q->SQL = SQLIniziale + righe;
}

// ---------------------------------------------------------------------------------------------
// F5

void TQorGrid::RicercaSuCampoCorrente()
{
    if (OnInizioRicerca)
        OnInizioRicerca();
    // Each way out of the method, early or late, goes through this, so that a window told of the
    // start of a search is also told of its end.
    auto fine = [this] {
        if (OnFineRicerca)
            OnFineRicerca();
    };
    const int colonna = ColonnaSelezionata();
    if (!ds_ || !ds_->Aperto() || colonna < 0) {
        fine();
        return;
    }
    // The permission check, the look and the SQL conditions concern queries alone. Table and
    // memory rows are searched by a filter on rows already in the data set.
    const bool query = TipoTabella == static_cast<int>(TipoDataSet::Query);
    const QString nome = ds_->NomeCampo(colonna);
    if (query && !Permesso(nome)) {
        Rifiuta();
        fine();
        return;
    }
    const QString espressione = EspressioneDi(nome, OrigineDi(colonna));
    if (query && OrigineDi(colonna).isEmpty() &&
        !CampiPersonalizzati.contains(MaiuscoleAZ(nome))) {
        // A computed column has no name the archive could search.
        ui::prompts().information(
            QStringLiteral("Attenzione: la colonna selezionata non corrisponde a un campo "
                           "dell'archivio e non può essere usata per la ricerca"));
        fine();
        return;
    }
    // The dialog's reopenings apply the look the table holds now (the save below reads it).
    DimenticaAspetto();
    if (query)
        SalvaAspetto();
    // EseguiRicerca and FiltraRecord find the column again through this name, so it must be set
    // before the dialog can start a search. EspressioneRicerca is what the SQL condition compares.
    CampoRicerca = MaiuscoleAZ(nome);
    EspressioneRicerca = espressione;

    // The other search methods reach the dialog through dialogo_ and do nothing, or fall back on
    // the last values, when it is null. It must therefore be set before CaricaPosizioneRicerca and
    // before the signals are connected.
    auto* d = new TRQorGridForm(this);
    d->griglia_ = this;
    dialogo_ = d;
    if (query)
        d->EditGenerica->setEnabled(true);
    // The stored choices are loaded before the fields are adapted to the column's type, because
    // the numeric case has to translate the stored kind of search into its shorter list.
    CaricaPosizioneRicerca();
    if (query) {
        switch (ClasseDi(ds_->Campo(colonna).Tipo)) {
        case Classe::Numero: {
            // The index is read before the choices are replaced. Numbers offer two of them: a
            // stored 1 stays on LIKE %%, while a stored 2, or no choice at all, goes back to 0,
            // the >= comparison.
            const int tipo = d->EditTipoRicerca->ItemIndex();
            d->EditTipoRicerca->setVoci({QStringLiteral(">="), QStringLiteral("LIKE %%")}, 2);
            d->EditTipoRicerca->setItemIndex(tipo == 2 || tipo < 0 ? 0 : tipo);
            break;
        }
        // A date column is searched by a range, so the text field and the kind of comparison give
        // way to the two date fields.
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
    // The signals are connected after the stored choices are in place. While the search over every
    // field is on, tastiAttivi_ is false and typing starts nothing.
    Collega(d->EditStringa, &QLineEdit::textChanged, this, [this] {
        if (dialogo_ && dialogo_->tastiAttivi_)
            TestoRicercaCambiato();
    });
    Collega(d->ButtonAggRete, &QPushButton::clicked, this, &TQorGrid::TestoRicercaCambiato);
    Collega(d->ButtonEsegui, &QPushButton::clicked, this, &TQorGrid::RicercaGenerica);
    Collega(d->EditGenerica, &QCheckBox::toggled, this, &TQorGrid::GenericaCliccata);

    // The dialog is modal: the searches run from its signals and keys while this call waits, and
    // the grid behind shows their result. The code below runs once it has closed.
    d->exec();

    // The order matters from here to the delete. A pending search is stopped, the place is saved
    // while dialogo_ still points to the dialog, and the choices are copied because the filter on
    // table and memory rows goes on using them after the dialog is gone.
    timer_->stop();
    SalvaPosizioneRicerca();
    ultimoTesto_ = d->EditStringa->text();
    ultimoTipo_ = d->EditTipoRicerca->ItemIndex();
    ultimoUpper_ = d->EditUpper->isChecked();
    const bool esc = d->property("esc").toBool();
    // Cleared before the delete and before EscRicerca, because FiltraRecord reads the dialog's
    // fields whenever this pointer is set and would otherwise touch a destroyed window.
    dialogo_ = nullptr;
    DimenticaAspetto();
    delete d;
    // Esc gives back the full list, in the stored order, with no filter left behind.
    if (esc)
        EscRicerca();
    fine();
    // A query keeps its condition in the statement and no longer needs the name. For the other
    // kinds the name stays, since the installed filter looks the column up for each row it judges.
    if (query) {
        CampoRicerca.clear();
        ApplicaAspetto();
    }
}

// With the timer enabled a change only starts it, and starting a running QTimer begins its
// interval again, so fast typing does not reopen the data set at each letter. Without it the
// search runs at once.
void TQorGrid::TestoRicercaCambiato()
{
    if (!AbilitaTimerRic) {
        EseguiRicerca();
        return;
    }
    timer_->start();
}

// Returns true when the key has been dealt with and must go no further. Enter searches straight
// away, without waiting for the timer, and then closes the dialog.
bool TQorGrid::TastoRicerca(QObject* campo, QKeyEvent* k)
{
    TRQorGridForm* d = dialogo_;
    if (!d)
        return false;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        EseguiRicerca();
        d->accept();
        return true;
    }
    // The property is the message to RicercaSuCampoCorrente, which reads it after exec() returns
    // and before the dialog is deleted.
    if (k->key() == Qt::Key_Escape) {
        // The full list comes back once the dialog has closed.
        d->setProperty("esc", true);
        d->reject();
        return true;
    }
    if (k->text() == QLatin1String("'") && campo == d->EditStringa) {
        // An apostrophe is searched as the acute accent the archive stores in its place.
        d->EditStringa->insert(QString(QChar(0x00B4)));
        return true;
    }
    return false;
}

// Runs `primaDiAprire` between the close and the open, the only moment when the statement and its
// values can be exchanged without touching an open list. An archive error is shown to the user and
// gives false; other exceptions pass through.
bool TQorGrid::RiapriRicerca(const std::function<void()>& primaDiAprire)
{
    try {
        ds_->Chiudi();
        if (primaDiAprire)
            primaDiAprire();
        ds_->Apri();
        return true;
    } catch (const db::Error& e) {
        ui::prompts().error(QStringLiteral("Errore nell'accesso all'archivio\n") +
                            TestoErroreArchivio(e));
    }
    // The refused line is not kept: the window's next refresh shows the full list.
    CondizioneRicerca.clear();
    ParametriRicerca.clear();
    // After a failed opening the query goes back to its own statement, with no search values, but
    // is not opened again here.
    if (qobject_cast<TDataSetQuery*>(ds_.data()) && !ds_->Aperto())
        ApplicaCondizione({}, {});
    return false;
}

// A query needs its original statement and a reopening; table and memory rows need only an empty
// filter, since they were never reloaded for the search.
void TQorGrid::EscRicerca()
{
    timer_->stop();
    if (!ds_)
        return;
    if (TipoTabella == static_cast<int>(TipoDataSet::Query)) {
        CondizioneRicerca.clear();
        ParametriRicerca.clear();
        RiapriRicerca([this] { ApplicaCondizione({}, {}); });
    } else {
        // No filter is left behind, whatever the kind of the rows.
        ds_->Filtra({});
    }
}

// Gives the declared length of a text column, or 0 when it cannot be known. EseguiRicerca takes 0
// as a reason to size the parameter itself.
int TQorGrid::LunghezzaTesto(int colonna)
{
    // Only a column read as it is from a table has a declared width; a window's own
    // expression has none that the grid could know.
    const QString origine = OrigineDi(colonna);
    const QString nome = ds_ ? MaiuscoleAZ(ds_->NomeCampo(colonna)) : QString();
    if (origine.isEmpty() || CampiPersonalizzati.contains(nome))
        return 0;
    // The catalogue is asked once for each column and the answer kept under its origin. A missing
    // connection is not remembered, so a later search asks again.
    const auto nota = lunghezzeTesto_.constFind(origine);
    if (nota != lunghezzeTesto_.constEnd())
        return *nota;
    db::Database* d = ds_->BaseDati();
    if (!d || !d->connected())
        return 0;
    db::Transaction tr(*d, db::TransactionOptions::readOnly());
    // The origin has the form table.column: "CLIENTI.NOME" asks for the length of NOME in CLIENTI.
    const int n = db::columnCharLength(*d, tr, origine.section(QLatin1Char('.'), 0, 0),
                                       origine.section(QLatin1Char('.'), 1));
    tr.rollback();
    lunghezzeTesto_.insert(origine, n);
    return n;
}

// For a query, turns the dialog's fields into one condition line with bound values, adds an ORDER
// BY and reopens the list. For table and memory rows it installs FiltraRecord as the filter and
// sorts. Input still being typed returns early and leaves the list as it was.
void TQorGrid::EseguiRicerca()
{
    // Enter and the update button get here directly, so a search still waiting on the timer is
    // dropped rather than run a second time.
    timer_->stop();
    TRQorGridForm* d = dialogo_;
    if (!d || !ds_)
        return;
    const int colonna = ds_->IndiceCampo(CampoRicerca);
    if (colonna < 0)
        return;
    const QString testo = SenzaApostrofi(d->EditStringa->text());
    const int tipo = d->EditTipoRicerca->ItemIndex();
    // A ticked box counts only while it is enabled: on a memo it is disabled, and a choice loaded
    // from the stored row must not act there.
    const bool upper = d->EditUpper->isChecked() && d->EditUpper->isEnabled();
    ultimoTesto_ = testo;
    ultimoTipo_ = tipo;
    ultimoUpper_ = upper;

    if (TipoTabella == static_cast<int>(TipoDataSet::Query)) {
        const db::FieldType tipoCampo = ds_->Campo(colonna).Tipo;
        const Classe classe = ClasseDi(tipoCampo);
        QDate data1, data2;
        // With an empty first date this block is skipped, data1 stays invalid and the full list
        // comes back, whatever the second date holds. The second date is optional, but once
        // something is typed in it the search waits until it is complete.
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
            // Upper-casing is for text columns only. Column and value must both get it: "rossi"
            // becomes ROSSI and is compared with UPPER(column), so "Rossi" in the archive is
            // found.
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
                    // For a second date of 31/03/2024, a timestamp column gets "< 01/04/2024
                    // 00:00", so a row of 31/03 at 23:59 is still in. A plain date column gets "<=
                    // 31/03/2024" with the date as it is.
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
                        // Read as every typed number is: "nan", "inf", "1e10" or "1.5" are
                        // no numbers here, and never reach the archive.
                        TRegoleNumero regole;
                        regole.Decimali = 9;
                        regole.CifreIntere = 18;
                        const TNumeroDigitato n = LeggiNumeroDigitato(valore, regole);
                        // Both cases return without searching; they differ in what the user sees.
                        // "-" and "3," match the expression and pass in silence, while "abc" does
                        // not match and brings up the warning.
                        if (!n.Valido) {
                            // A number still being typed ("-", "3,") waits for its digits.
                            static const QRegularExpression inCorso(
                                QStringLiteral("^\\s*-?([0-9]*,)?\\s*$"));
                            if (!inCorso.match(valore).hasMatch())
                                ui::prompts().warning(
                                    QStringLiteral("Attenzione: inserire un valore numerico"));
                            return;
                        }
                        // Binding the number here also makes the pattern block below skip itself,
                        // since it runs only when QORRIC1 has no value yet. The number is thus
                        // compared as a number, with no wildcards and no CAST of the parameter.
                        valori.insert(kValore1, n.Valore);
                    } else if (classe == Classe::Numero) {
                        // LIKE works on text, so the number is compared through its written form:
                        // "12" becomes "%12%" and finds 112 as well as 1250.
                        espressione = QStringLiteral("CAST(") + espressione +
                                      QStringLiteral(" AS VARCHAR(40))");
                    }
                    // A memo is compared as it is: the archive takes LIKE and CONTAINING on a
                    // text blob of any length.
                }
                const QString operatore =
                    tipo == 0 ? QStringLiteral(" >= :") : QStringLiteral(" LIKE :");
                QString parametro = QLatin1Char(':') + kValore1;
                if (!valori.contains(kValore1)) {
                    // (The longest text a value can be: no column of the archive is longer.)
                    constexpr qsizetype kPiuLungo = 8191;
                    // Typing "ros" gives "%ros%" for choice 1, "ros%" for choice 2 and plain "ros"
                    // for the >= comparison. The cut comes after the wildcards are added, so the
                    // limit holds for the whole pattern.
                    const QString modello =
                        (tipo == 1   ? QLatin1Char('%') + valore + QLatin1Char('%')
                         : tipo == 2 ? valore + QLatin1Char('%')
                                     : valore)
                            .left(kPiuLungo);
                    valori.insert(kValore1, modello);
                    // The archive gives the bound value the column's type: a pattern longer
                    // than the column (the wildcards add two characters) is sized to fit.
                    if (classe != Classe::Blob) {
                        const int colonnaLunga =
                            classe == Classe::Numero ? 40 : LunghezzaTesto(colonna);
                        // On a column of 5 characters "rossi" becomes "%rossi%", which is 7 long,
                        // and the parameter turns into CAST(:QORRIC1 AS VARCHAR(7)). An unknown
                        // width always gets the CAST, and the lower bound of 1 is there because
                        // VARCHAR(0) is not a valid type.
                        if (colonnaLunga <= 0 || modello.size() > colonnaLunga)
                            parametro = QStringLiteral("CAST(:%1 AS VARCHAR(%2))")
                                            .arg(kValore1)
                                            .arg(std::max<qsizetype>(1, modello.size()));
                    }
                }
                // The operator loses its colon because the parameter brings its own, possibly
                // inside a CAST. On a column NOME the line reads "WHERE(NOME LIKE :QORRIC1)".
                riga = connettore + QStringLiteral("(") + espressione + operatore.chopped(1) +
                       parametro + QLatin1Char(')');
            }
            righe << riga;
            // The condition is kept without the ORDER BY, which is added only to the lines sent to
            // the archive. Text and values are set and cleared together, since the line is useless
            // without the value it names.
            CondizioneRicerca = riga;
            ParametriRicerca = valori;

            const int ordine = d->EditOrdinamento->ItemIndex();
            if (ordine == 1 || ordine == 2) {
                // The sort uses the column's own expression and not the one in the condition. A
                // number searched with LIKE is compared as text but still sorted as a number, so 9
                // comes before 10.
                const QString per =
                    maiuscole ? QStringLiteral("UPPER(") + EspressioneRicerca + QLatin1Char(')')
                              : EspressioneRicerca;
                righe << QStringLiteral("ORDER BY ") + per +
                             (ordine == 2 ? QStringLiteral(" DESC") : QString());
            } else if (ordine == 0 && OrderBy) {
                auto* q = qobject_cast<TDataSetQuery*>(ds_.data());
                // The stored order is an extra: if the fields of the statement cannot be read, the
                // search still runs, without an ORDER BY.
                try {
                    righe << RigheOrdine(
                        TDataSetQuery::CampiDi(*q->BaseDati(), q->Transazione(), SQLIniziale));
                } catch (const db::Error&) {
                }
            }
        } else {
            // Nothing to search for means the full list: `righe` and `valori` are still empty, so
            // the reopening below restores the plain statement.
            CondizioneRicerca.clear();
            ParametriRicerca.clear();
        }
        // The lambda may capture by reference because RiapriRicerca calls it before returning,
        // while these locals are alive.
        RiapriRicerca([&] { ApplicaCondizione(righe, valori); });
        return;
    }

    if (TipoTabella == static_cast<int>(TipoDataSet::Memoria) && testo.isEmpty()) {
        ds_->Filtra({});
        return;
    }
    // Table and memory rows are filtered here, on the text the grid shows. The data set may
    // outlive the grid: without it every row passes.
    ds_->Filtra([g = QPointer<TQorGrid>(this)](const std::vector<QVariant>& riga) {
        return !g || g->FiltraRecord(riga);
    });
    const int ordine = d->EditOrdinamento->ItemIndex();
    // A table is sorted on the searched column in ascending order whatever the dialog's choice.
    // Memory rows are sorted only when an order was chosen; with choice 0 they stay as they are.
    if (TipoTabella == static_cast<int>(TipoDataSet::Tabella))
        ds_->Ordina({CampoRicerca}, false);
    else if (ordine == 1 || ordine == 2)
        ds_->Ordina({CampoRicerca}, ordine == 2);
    ds_->Primo();
    if (TipoTabella == static_cast<int>(TipoDataSet::Tabella))
        ApplicaAspetto();
}

// Decides whether a row passes the search, on the text of the searched column. A row is refused
// when there is no such column or the row is too short to hold it; an empty search text lets any
// other row through, in each of the three comparisons.
bool TQorGrid::FiltraRecord(const std::vector<QVariant>& riga)
{
    // While the dialog is open its fields are read afresh for each row. Once it has closed, the
    // values copied last keep the filter giving the same answer.
    if (TRQorGridForm* d = dialogo_) {
        ultimoTesto_ = SenzaApostrofi(d->EditStringa->text());
        ultimoTipo_ = d->EditTipoRicerca->ItemIndex();
        ultimoUpper_ = d->EditUpper->isChecked() && d->EditUpper->isEnabled();
    }
    const int colonna = ds_ && !CampoRicerca.isEmpty() ? ds_->IndiceCampo(CampoRicerca) : -1;
    if (colonna < 0 || colonna >= static_cast<int>(riga.size()))
        return false;
    QString v = TestoValore(riga[static_cast<size_t>(colonna)], ds_->Campo(colonna));
    QString s = ultimoTesto_;
    if (ultimoUpper_) {
        v = MaiuscoleAZ(v);
        s = MaiuscoleAZ(s);
    }
    switch (ultimoTipo_) {
    case 1:
        return v.contains(s);
    case 2:
        return v.startsWith(s);
    default:
        // Numbers are compared as text too: with "20" typed, 9 passes because '9' follows '2',
        // while 100 does not.
        return v >= s; // by character codes
    }
}

// Switches the dialog between the search on one column and the one over every field. They exclude
// each other: the controls that belong to the column are disabled exactly while "Esegui" is
// enabled.
void TQorGrid::GenericaCliccata()
{
    TRQorGridForm* d = dialogo_;
    if (!d)
        return;
    const bool generica = d->EditGenerica->isChecked();
    // The search over every field runs from "Esegui" alone: a search typed before is dropped.
    timer_->stop();
    const int c = ds_ ? ds_->IndiceCampo(CampoRicerca) : -1;
    const bool data = c >= 0 && TipoTabella == static_cast<int>(TipoDataSet::Query) &&
                      ClasseDi(ds_->Campo(c).Tipo) == Classe::Data;
    if (generica) {
        d->EditStringa->show();
        d->EditData1->hide();
        d->EditData2->hide();
        d->Label2->hide();
        // The column's title is put aside here and restored when the box is cleared. The slot
        // hangs on toggled(), which fires only on a change, so the title saved is the column's and
        // not the general one.
        didascaliaSalvata_ = d->windowTitle();
        d->setWindowTitle(QStringLiteral("Ricerca su TUTTI i campi"));
    } else {
        d->setWindowTitle(didascaliaSalvata_);
        // The column's own search comes back whole: its fields and its keys.
        if (data) {
            d->EditStringa->hide();
            d->EditData1->show();
            d->EditData2->show();
            d->Label2->show();
        }
    }
    d->tastiAttivi_ = !generica;
    for (QWidget* w :
         {static_cast<QWidget*>(d->EditTipoRicerca), static_cast<QWidget*>(d->EditUpper),
          static_cast<QWidget*>(d->ButtonAggRete), static_cast<QWidget*>(d->EditOrdinamento)})
        w->setEnabled(!generica);
    d->ButtonEsegui->setEnabled(generica);
}

// Runs with the dialog still open and applies to queries only. It tests every field that has an
// origin against one bound text and joins the tests with OR.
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
    for (const TCampo& c : q->Campi()) {
        if (c.Origine.isEmpty())
            continue;
        const Classe k = ClasseDi(c.Tipo);
        // Text and memo fields are compared directly, the others through their written form. A
        // text T.NOME and a number T.IMPORTO give "(T.NOME CONTAINING :QORGEN)" and
        // "OR(CAST(T.IMPORTO AS VARCHAR(40)) CONTAINING :QORGEN)".
        const QString e =
            k == Classe::Testo || k == Classe::Blob
                ? c.Origine
                : QStringLiteral("CAST(") + c.Origine + QStringLiteral(" AS VARCHAR(40))");
        condizioni << (condizioni.isEmpty() ? QStringLiteral("(") : QStringLiteral("OR(")) + e +
                          QStringLiteral(" CONTAINING :") + kGenerica + QLatin1Char(')');
    }
    QStringList righe;
    QHash<QString, QVariant> valori;
    if (!condizioni.isEmpty() && !testo.isEmpty()) {
        // The outer parentheses keep the chain of ORs together; without them an AND in front would
        // bind to the first test alone and the others would let in rows the grid's own condition
        // excludes.
        righe << (SQLIniziale.join(QString()).contains(QStringLiteral("WHERE"))
                      ? QStringLiteral("AND(")
                      : QStringLiteral("WHERE("))
              << condizioni << QStringLiteral(")");
        valori.insert(kGenerica, testo);
    }
    CondizioneRicerca.clear();
    ParametriRicerca.clear();
    RiapriRicerca([&] { ApplicaCondizione(righe, valori); });
}

// ---------------------------------------------------------------------------------------------
// Position of the search dialog

void TQorGrid::CaricaPosizioneRicerca()
{
    // Looks for the row of this grid, situation and user. With no connection, no valid table or no
    // row, the dialog keeps its initial choices and is centred on the screen.
    TRQorGridForm* d = dialogo_;
    db::Database* db = DatabaseDelleImpostazioni();
    bool trovata = false;
    if (d && db && db->connected() && TabellaValida(TabellaPosizioneFinestre)) {
        db::Transaction tr(*db, db::TransactionOptions::readOnly());
        db::Query q(*db, tr);
        q.setSql(
            QStringList{
                QStringLiteral("SELECT * FROM \"%1\"").arg(TabellaPosizioneFinestre.toUpper())} +
            WhereLook());
        ChiaveLook().Vincola(q);
        q.open();
        if (!q.eof()) {
            trovata = true;
            // The frame's place, as kept. The dialog is brought within the screen as it is
            // shown (TRQorGridForm::setVisible), at the size it shows then.
            d->move(q.field(QStringLiteral("POSX")).asInt(),
                    q.field(QStringLiteral("POSY")).asInt());
            // INFO3 holds the kind of comparison, INFO4 the upper-case box and INFO1 the order.
            // SalvaPosizioneRicerca writes them under the same names, so the two methods must
            // change together.
            d->EditTipoRicerca->setItemIndex(q.field(QStringLiteral("INFO3")).asInt());
            d->EditUpper->setChecked(q.field(QStringLiteral("INFO4")).asInt() == 1);
            d->EditOrdinamento->setItemIndex(q.field(QStringLiteral("INFO1")).asInt());
        }
        q.close();
        tr.rollback();
    }
    if (d && !trovata) {
        d->adjustSize();
        ui::centerOnScreen(d);
    }
}

void TQorGrid::SalvaPosizioneRicerca()
{
    TRQorGridForm* d = dialogo_;
    db::Database* db = DatabaseDelleImpostazioni();
    if (!d || !db || !db->connected())
        return;
    // This array and the next go together by position. A new column needs an entry in both, the
    // new size in the loops and a place in the UPDATE and the INSERT. A group with no choice
    // counts as 0.
    const int valori[5] = {d->x(), d->y(), std::max(0, d->EditTipoRicerca->ItemIndex()),
                           std::max(0, d->EditOrdinamento->ItemIndex()),
                           d->EditUpper->isChecked() ? 1 : 0};
    const char* const colonne[5] = {"POSX", "POSY", "INFO3", "INFO1", "INFO4"};
    const QString nonConservata =
        QStringLiteral("Posizione della ricerca (progetto %1, situazione %2) non conservata")
            .arg(CodiceProgetto)
            .arg(situazione_);
    ConservaSenzaAttesa(*db, nonConservata, [&](db::Transaction& tr) {
        if (!TabellaValida(TabellaPosizioneFinestre))
            return;
        const QString tabella = TabellaPosizioneFinestre.toUpper();
        db::Query q(*db, tr);
        q.setSql(QStringList{QStringLiteral("SELECT * FROM \"%1\"").arg(tabella)} + WhereLook());
        ChiaveLook().Vincola(q);
        q.open();
        const bool esiste = !q.eof();
        // A row that already holds these five values is not written again. A null counts as
        // different, so an incomplete row gets filled.
        bool uguale = esiste;
        for (int i = 0; i < 5 && uguale; ++i) {
            const db::Field f = q.field(QLatin1String(colonne[i]));
            uguale = !f.isNull() && f.asInt() == valori[i];
        }
        q.close();
        if (uguale)
            return;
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
                QStringLiteral("VALUES (:PROGETTO, :SITUAZIONE, :UTENTE, :POSX, :POSY, :INFO3, "
                               ":INFO1, :INFO4)")});
        }
        // The same three codes serve both statements: the UPDATE uses them in its WHERE, the
        // INSERT as the values of its key columns. The parameter names in the VALUES clause must
        // therefore stay those Vincola() binds.
        ChiaveLook().Vincola(w);
        for (int i = 0; i < 5; ++i)
            w.setInt(QLatin1String(colonne[i]), valori[i]);
        w.execute();
    });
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
            // A list that never ran has no statement to go back to: nothing is opened.
            if (!SQLIniziale.join(QString()).trimmed().isEmpty())
                RiapriRicerca([this] { ApplicaCondizione({}, {}); });
        } else {
            ds_->Filtra({});
            if (TipoTabella == static_cast<int>(TipoDataSet::Tabella))
                ApplicaAspetto();
        }
    }
    if (OnFineRicerca)
        OnFineRicerca();
}

// Works out the archive and the table from the kind of data set, then hands them to the query tool
// together with the grid's directories and settings. Memory rows without a staging table leave
// both unset.
void TQorGrid::ApriQuery()
{
    if (!ds_)
        return;
    TRichiestaQuery r;
    db::Database* d = nullptr;
    if (TipoTabella == static_cast<int>(TipoDataSet::Memoria)) {
        // The tool reads rows from the archive: those in memory go through the staging table.
        if (TabellaAppoggio) {
            d = &TabellaAppoggio->Archivio();
            r.Tabella = TabellaAppoggio->NomeTabella();
            // The staging table is not filled here: the tool receives the function and the copy
            // happens when it calls it.
            r.Prepara = [this](QString& errore) { return PreparaAppoggio(errore); };
        }
    } else if (auto* t = qobject_cast<TDataSetTabella*>(ds_.data())) {
        d = &t->Archivio();
        r.Tabella = t->NomeTabella();
    } else {
        d = ds_->BaseDati();
        r.Tabella = NomeTabella.isEmpty() ? TabellaDaSQL() : NomeTabella;
        r.Utente = Utente;
    }
    // Only a table the archive has is handed on.
    if (d && !r.Tabella.isEmpty()) {
        db::Transaction tr(*d, db::TransactionOptions::readOnly());
        // An unknown name is emptied and the request still goes on, so it is ApriQueryArchivio
        // that answers for a missing table, through `errore`.
        if (!db::isKnownTable(*d, tr, r.Tabella))
            r.Tabella.clear();
        if (tr.active())
            tr.rollback();
    }
    r.BaseDati = d;
    r.DirectoryBin = DirectoryBin;
    r.DirectoryLavoro = DirectoryLavoro;
    r.Sezione = Ditta;
    r.FileImpostazioni = FileImpostazioni;
    QString errore;
    if (!ApriQueryArchivio(r, errore))
        ui::prompts().warning(errore);
}

// Replaces the content of the staging table with the rows of the grid, in that table's own
// transaction. Returns false with the message in `errore` when the archive refuses a step.
bool TQorGrid::PreparaAppoggio(QString& errore)
{
    TDataSetTabella* t = TabellaAppoggio;
    const TDataSet* m = ds_.data();
    try {
        // The table is closed while its rows are deleted and opened afterwards, so that it starts
        // empty and the copied rows are its only content.
        t->Chiudi();
        db::Transaction& tr = t->Transazione();
        if (!tr.active())
            tr.start();
        {
            // The name was checked against the catalogue before the call.
            db::Query q(t->Archivio(), tr);
            q.setSql(QStringLiteral("DELETE FROM ") + t->NomeTabella());
            q.execute();
        }
        t->Apri();
        // The rows the grid shows, field by field by position: a text column takes the text
        // the grid shows, any other the value itself.
        const int campi = std::min(m->NumeroCampi(), t->NumeroCampi());
        for (int r = 0; r < m->NumeroRighe(); ++r) {
            t->Aggiungi();
            for (int c = 0; c < campi; ++c) {
                const QVariant v = m->ValoreIn(r, c);
                const db::FieldType tipo = t->Campo(c).Tipo;
                const bool testo = tipo == db::FieldType::String || tipo == db::FieldType::Memo;
                t->ImpostaValore(c,
                                 v.isNull() || !testo ? v : QVariant(TestoValore(v, m->Campo(c))));
            }
            t->Registra();
        }
        // The retaining forms of commit and rollback end the work but keep the transaction usable,
        // so the staging table can stay open on it.
        tr.commitRetaining();
        return true;
    } catch (const db::Error& e) {
        // The half-filled row is dropped first, then the rollback takes back the delete together
        // with the rows already added.
        t->Annulla();
        if (t->Transazione().active())
            t->Transazione().rollbackRetaining();
        errore = QStringLiteral("Errore nell'accesso all'archivio\n") + TestoErroreArchivio(e);
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Look dialogs and print

void TQorGrid::PersonalizzaGriglia()
{
    db::Database* d = DatabaseDelleImpostazioni();
    if (!d || !d->connected() || !TabellaValida(TabellaAspettoGriglia))
        return;
    // The dialog works on the stored rows, so the grid's present look is written before it loads
    // them.
    SalvaAspetto();
    auto* f = new TPQorGridForm(this, *this, TabellaAspettoGriglia, CodiceProgetto, Utente,
                                situazione_, *d);
    // While the dialog is open, AspettoBase and AcquisisciAspettoDa use this pointer to make it
    // reload its rows. It is cleared before the delete so that they never reach a destroyed
    // dialog.
    personalizza_ = f;
    QFont carattere = font();
    if (carattere.pointSize() > 10)
        carattere.setPointSize(10);
    f->setFont(carattere);
    f->setWindowTitle(QStringLiteral("Personalizzazione Griglia"));
    ui::centerOnScreen(f);
    f->exec();
    personalizza_ = nullptr;
    delete f;
    DimenticaAspetto(); // the dialog writes the look rows itself
    ApplicaAspetto();
}

// Reopens the grid without its stored sort and search, after the look rows have been replaced.
// Unlike RiapriRicerca it does not catch archive errors, which go on to the caller.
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
        ds_->Chiudi();
        ApplicaCondizione({}, {});
        ds_->Apri();
    } else if (TipoTabella == static_cast<int>(TipoDataSet::Tabella)) {
        ds_->Chiudi();
        ds_->Apri();
    } else {
        // The in-memory rows stay; only their columns go back to the default layout.
        ds_->Filtra({});
        if (auto* m = qobject_cast<TDataSetMemoria*>(ds_.data()))
            m->Aggiornato();
    }
}

// False means that no colour was chosen, either because the user gave up or because no chooser is
// installed; callers must then leave the colour as it was.
bool TQorGrid::SceltaColore(QColor& colore)
{
    return ScegliColore && ScegliColore(colore);
}

void TQorGrid::AspettoBase()
{
    TAvQorGrForm avviso(this);
    avviso.adjustSize();
    ui::centerOnScreen(&avviso);
    avviso.exec();
    // Only 1 goes on with the reset. Risultato starts at 2, so a dialog closed without an answer
    // changes nothing.
    if (avviso.Risultato != 1)
        return;
    db::Database* d = DatabaseDelleImpostazioni();
    if (!d || !d->connected() || !TabellaValida(TabellaAspettoGriglia))
        return;
    DimenticaAspetto();
    SospendiSalvaAspetto = true;
    // A failed statement must not leave the look unsaved for the rest of the grid's life.
    auto fine = qScopeGuard([this] { SospendiSalvaAspetto = false; });
    {
        db::Transaction tr(*d, db::TransactionOptions::main());
        tr.start();
        db::Query q(*d, tr);
        q.setSql(QStringList{
                     QStringLiteral("DELETE FROM \"%1\"").arg(TabellaAspettoGriglia.toUpper())} +
                 WhereLook());
        ChiaveLook().Vincola(q);
        q.execute();
        // The window-place table is optional: without it the look alone is reset. When both are
        // there the two deletes share one commit, so neither is lost without the other.
        if (TabellaValida(TabellaPosizioneFinestre)) {
            db::Query p(*d, tr);
            p.setSql(
                QStringList{
                    QStringLiteral("DELETE FROM \"%1\"").arg(TabellaPosizioneFinestre.toUpper())} +
                WhereLook());
            ChiaveLook().Vincola(p);
            p.execute();
        }
        tr.commit();
    }
    RiapriSenzaAspetto();
    SalvaAspetto();
    if (personalizza_)
        personalizza_->CaricaGriglia();
}

void TQorGrid::AcquisisciAspettoDa()
{
    db::Database* d = DatabaseDelleImpostazioni();
    if (!d || !d->connected() || !TabellaValida(TabellaAspettoGriglia))
        return;
    const QString tabella = TabellaAspettoGriglia.toUpper();
    // One transaction covers the list of users, the delete and the copy. It stays open while the
    // user chooses, and leaving the dialog without a usable choice rolls it back.
    db::Transaction tr(*d, db::TransactionOptions::lock());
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
    // Text that is not a number, including an empty one, ends the method before anything is
    // deleted.
    bool ok = false;
    const int da = scelta.UtenteScelto().toInt(&ok);
    if (!ok) {
        tr.rollback();
        return;
    }
    DimenticaAspetto();
    SospendiSalvaAspetto = true;
    // Declared after the transaction, so it runs before the transaction is destroyed. It undoes
    // whatever was not committed and lets the look be saved again on each way out, error returns
    // included.
    auto fine = qScopeGuard([&] {
        if (tr.active())
            tr.rollback();
        SospendiSalvaAspetto = false;
    });
    // The user's own rows must go before the copy comes in, or two sets of look rows would meet
    // under the same codes.
    try {
        db::Query q(*d, tr);
        q.setSql(QStringList{QStringLiteral("DELETE FROM \"%1\"").arg(tabella)} + WhereLook());
        ChiaveLook().Vincola(q);
        q.execute();
    } catch (const db::Error& e) {
        ui::prompts().error(QStringLiteral("Fallito azzeramento aspetto griglia:\n") +
                            TestoErroreArchivio(e));
        return;
    }
    try {
        db::Query q(*d, tr);
        // The other user's rows, as this user's: the same columns with the user's own code.
        QStringList scelte;
        // The SELECT follows the column order of the INSERT and changes only the user. When user 3
        // copies from user 7, the WHERE picks the rows of 7 and :MIO puts 3 in their place. The
        // CAST gives the parameter a type, which a bare one in a select list lacks.
        for (const QString& c : ColonneAspetto())
            scelte << (c == QLatin1String("CODICEUTENTE")
                           ? QStringLiteral("CAST(:MIO AS INTEGER) AS CODICEUTENTE")
                           : c);
        // The fields are filled by position, in the order the struct declares them: situation,
        // user, project. All three are integers, so a swap would compile and pick the wrong rows.
        const TChiaveLook sorgente{situazione_, da, CodiceProgetto};
        q.setSql(InserimentoAspetto(tabella) +
                 QStringList{QStringLiteral("SELECT"),
                             QStringLiteral("  ") + scelte.join(QStringLiteral(", ")),
                             QStringLiteral("FROM"), QStringLiteral("  \"%1\"").arg(tabella)} +
                 sorgente.Where());
        sorgente.Vincola(q);
        q.setInt(QStringLiteral("MIO"), Utente);
        q.execute();
        tr.commit();
    } catch (const db::Error& e) {
        // The user's own rows stay as they were: the delete goes back with the transaction.
        ui::prompts().error(QStringLiteral("Fallito copia aspetto griglia:\n") +
                            TestoErroreArchivio(e));
        return;
    }
    // Reached only after the commit, so the grid and the open dialog reload the copied rows and
    // never a state that could still be rolled back.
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
    // The print takes the columns from the stored look, so changes made on screen must be written
    // first.
    SalvaAspetto();
    // The columns print as the user's look stores them; the rows are those of the grid's
    // statement as it stands, with its search and order and the values it binds.
    TQorGridStampa stampa;
    stampa.CodiceProgetto = CodiceProgetto;
    stampa.Situazione = Situazione();
    stampa.Utente = Utente;
    stampa.NomeTabella = NomeTabella;
    stampa.TestoSQL = q->SQL.join(QLatin1Char('\n'));
    stampa.ParametriSQL = q->Parametri();
    stampa.DirectoryBin = DirectoryBin;
    stampa.DatabaseStampa = DatabaseDelleImpostazioni();
    TStQorGridForm f(this, NomeTabella);
    f.setFont(font());
    // Both functions hold a reference to `stampa`, which is declared before the dialog and so
    // outlives it. The options are copied in at each call, so every preview uses what the dialog
    // shows at that moment.
    f.Anteprima = [&stampa](const TOpzioniStampaQorGrid& o) {
        stampa.Opzioni = o;
        stampa.Anteprima();
    };
    f.EditaReport = [&stampa](const TOpzioniStampaQorGrid& o) {
        stampa.Opzioni = o;
        stampa.EditaReport();
    };
    f.adjustSize();
    ui::centerOnScreen(&f);
    f.exec();
}

} // namespace core
