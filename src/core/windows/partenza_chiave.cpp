#include "core/windows/partenza_chiave.h"

#include "core/datasets/data_set.h"
#include "platform/db/db.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace core {

namespace {

const QString kParametro = QStringLiteral("INIZIO_PARTENZA");

bool IniziaCon(const QString& riga, const QString& parola)
{
    return riga.trimmed().startsWith(parola, Qt::CaseInsensitive);
}

} // namespace

TPartenzaChiave::TPartenzaChiave(TDataSetQuery& query, QAbstractItemView& vista,
                                 const QString& tabella, const QString& chiave,
                                 const QString& alias)
    : TConGuardia<QObject>(&query), query_(query), vista_(&vista), tabella_(tabella.toUpper()),
      chiave_(chiave.toUpper()), alias_(alias.toUpper())
{
    // The query takes its hooks away itself as it goes, and this with them.
    query_.BeforeOpen.Aggiungi([this](TDataSet&) { ScriviInizio(); },
                               TEventoDataSet::Posto::DopoGriglia);
    vista.installEventFilter(this);
    vista.viewport()->installEventFilter(this);
}

bool TPartenzaChiave::PrimaColonna(QString& colonna, int& riga, bool& discendente) const
{
    riga = -1;
    for (int i = 0; i < query_.SQL.size() && riga < 0; ++i)
        if (IniziaCon(query_.SQL[i], QStringLiteral("ORDER BY")))
            riga = i;
    if (riga < 0 || !query_.BaseDati())
        return false;
    QString c = query_.SQL[riga].trimmed().mid(8).section(QLatin1Char(','), 0, 0).simplified();
    discendente = false;
    if (c.endsWith(QStringLiteral(" DESC"), Qt::CaseInsensitive)) {
        discendente = true;
        c.chop(5);
    } else if (c.endsWith(QStringLiteral(" ASC"), Qt::CaseInsensitive)) {
        c.chop(4);
    }
    // A column of the list's own table, with or without the table's name (or its alias) in
    // front.
    const QString tabella =
        c.contains(QLatin1Char('.')) ? c.section(QLatin1Char('.'), 0, 0) : tabella_;
    const bool propria = tabella.compare(tabella_, Qt::CaseInsensitive) == 0 ||
                         (!alias_.isEmpty() && tabella.compare(alias_, Qt::CaseInsensitive) == 0);
    const QString nome = c.section(QLatin1Char('.'), -1);
    if (!propria || !db::isPlainIdentifier(nome) || !db::isPlainIdentifier(tabella_))
        return false;
    // The catalogue is asked once per column: every opening of the list looks at its order.
    auto nota = colonneNote_.constFind(nome.toUpper());
    if (nota == colonneNote_.constEnd()) {
        db::Transaction t(*query_.BaseDati(), db::TransactionOptions::readOnly());
        nota = colonneNote_.insert(
            nome.toUpper(), db::isKnownColumn(*query_.BaseDati(), t, tabella_, nome.toUpper()));
    }
    if (!*nota)
        return false;
    colonna = c;
    return true;
}

bool TPartenzaChiave::ApriSu(const QString& valore)
{
    QString colonna;
    int riga = -1;
    bool discendente = false;
    if (valore.isEmpty() || !query_.Aperto() || !db::isPlainIdentifier(chiave_) ||
        !PrimaColonna(colonna, riga, discendente))
        return false;
    // The row's own value of the order's first column.
    QVariant suo;
    {
        db::Database& archivio = *query_.BaseDati();
        db::Transaction t(archivio, db::TransactionOptions::readOnly());
        db::Query q(archivio, t);
        q.setSql(QStringList{QStringLiteral("SELECT ") + colonna.section(QLatin1Char('.'), -1),
                             QStringLiteral("FROM ") + tabella_,
                             QStringLiteral("WHERE ") + chiave_ + QStringLiteral(" = :CHIAVE")});
        q.setValue(QStringLiteral("CHIAVE"), valore);
        q.open();
        if (q.eof())
            return false;
        suo = q.field(0).asVariant();
        q.close();
        t.commit();
    }
    // Ascending, the rows without a value come first: the row stands among them, at the top.
    if (suo.isNull() && !discendente)
        return false;
    colonna_ = colonna;
    valore_ = suo;
    discendente_ = discendente;
    query_.Chiudi();
    query_.Apri();
    if (Trova(valore))
        return true;
    colonna_.clear();
    query_.Chiudi();
    query_.Apri();
    return false;
}

void TPartenzaChiave::ScriviInizio()
{
    const QString colonna = colonna_;
    colonna_.clear();
    iniziata_ = false;
    query_.TogliParametro(kParametro);
    QString prima;
    int riga = -1;
    bool discendente = false;
    // The order is the grid's, written afresh at each opening: the start holds only while the
    // order still begins with the same column.
    if (colonna.isEmpty() || !PrimaColonna(prima, riga, discendente) ||
        prima.compare(colonna, Qt::CaseInsensitive) != 0 || discendente != discendente_)
        return;
    const QString condizione =
        valore_.isNull() ? colonna + QStringLiteral(" IS NULL")
        : discendente_   ? QStringLiteral("(%1 <= :%2 OR %1 IS NULL)").arg(colonna, kParametro)
                         : QStringLiteral("%1 >= :%2").arg(colonna, kParametro);
    bool conWhere = false;
    for (int i = 0; i < riga; ++i)
        conWhere = conWhere || IniziaCon(query_.SQL[i], QStringLiteral("WHERE"));
    query_.SQL.insert(riga, (conWhere ? QStringLiteral("  AND (") : QStringLiteral("WHERE (")) +
                                condizione + QLatin1Char(')'));
    if (!valore_.isNull())
        query_.ImpostaParametro(kParametro, valore_);
    iniziata_ = true;
}

bool TPartenzaChiave::Trova(const QString& valore)
{
    const int k = query_.IndiceCampo(chiave_);
    for (int r = 0; k >= 0; ++r) {
        if (r >= query_.NumeroRighe() && query_.LeggiAltre(100) == 0)
            break;
        if (query_.ValoreIn(r, k).toString() == valore)
            return query_.VaiARiga(r);
    }
    return false;
}

void TPartenzaChiave::LeggiSopra()
{
    if (!iniziata_ || !query_.Aperto())
        return;
    const int k = query_.IndiceCampo(chiave_);
    const QString corrente = k >= 0 && query_.RigaCorrente() >= 0
                                 ? query_.ValoreIn(query_.RigaCorrente(), k).toString()
                                 : QString();
    query_.Chiudi();
    query_.Apri();
    if (!corrente.isEmpty() && Trova(corrente) && vista_)
        vista_->scrollTo(vista_->currentIndex(), QAbstractItemView::PositionAtCenter);
}

bool TPartenzaChiave::FiltroEventi(QObject* oggetto, QEvent* evento)
{
    // Only a wheel or a key reads the rows above. The list also passes here the events of its
    // own destruction, when it is no longer a list: the event's type is read before the list.
    if (evento->type() != QEvent::Wheel && evento->type() != QEvent::KeyPress)
        return false;
    // The query may lie outside the list's window (a lookup's outlives it): a closed window is
    // looked for from the list too.
    if (!iniziata_ || !vista_ || InFinestraChiusa(oggetto))
        return false;
    bool indietro = false;
    if (evento->type() == QEvent::Wheel && oggetto == vista_->viewport()) {
        const auto* w = static_cast<QWheelEvent*>(evento);
        indietro = w->angleDelta().y() > 0 &&
                   vista_->verticalScrollBar()->value() == vista_->verticalScrollBar()->minimum();
    } else if (evento->type() == QEvent::KeyPress && oggetto == vista_) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        const bool inCima = vista_->currentIndex().row() <= 0;
        indietro = ((k->key() == Qt::Key_Up || k->key() == Qt::Key_PageUp) && inCima) ||
                   (k->key() == Qt::Key_Home && (k->modifiers() & Qt::ControlModifier));
    }
    // The event goes on to the list, which now has the rows above.
    if (indietro)
        LeggiSopra();
    return false;
}

} // namespace core
