/*
 * Lets the generic value search walk a local table through the grid that shows it. Row calls go to
 * the grid's data set; column calls take a position as the header shows it and turn it into a
 * field index with Campo before they touch the model or the data set. Reading a column's type,
 * text or memo needs a bound table: with none, or a closed one, columnCount is 0 and a loop over
 * the columns has no turns. The free function at the end builds this adapter for one search.
 */
#include "core/grid/ricerca_dato_generico_griglia.h"

#include "core/datasets/data_set_tabella_locale.h"
#include "core/grid/qor_grid.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace core {

// The cast leaves ds_ null when the grid's source is of another class. It is made once, so a
// source bound later is not seen by this object.
TVistaRicercaDatoGenerico::TVistaRicercaDatoGenerico(TQorGrid& griglia, QLabel* etichettaTotale,
                                                     QLabel* etichettaRecord, QPlainTextEdit* memo)
    : griglia_(griglia), ds_(qobject_cast<TDataSetTabellaLocale*>(griglia.SorgenteDati())),
      totale_(etichettaTotale), record_(etichettaRecord), memo_(memo)
{
}

// Example: with field 2 dragged to the front of three, Campo(0) is 2, Campo(1) is 0 and Campo(2)
// is 1. A position outside the header gives -1.
int TVistaRicercaDatoGenerico::Campo(int column) const
{
    return griglia_.horizontalHeader()->logicalIndex(column);
}

int TVistaRicercaDatoGenerico::recordCount()
{
    return ds_ && ds_->Aperto() ? ds_->NumeroRighe() : 0;
}

void TVistaRicercaDatoGenerico::first()
{
    if (ds_)
        ds_->Primo();
}

void TVistaRicercaDatoGenerico::next()
{
    if (ds_)
        ds_->Prossimo();
}

bool TVistaRicercaDatoGenerico::eof()
{
    // No table, or a closed one, counts as the end, so a loop that runs until eof stops at once.
    return !ds_ || !ds_->Aperto() || ds_->Fine();
}

void TVistaRicercaDatoGenerico::disableControls()
{
    if (ds_)
        ds_->DisabilitaControlli();
}

void TVistaRicercaDatoGenerico::enableControls()
{
    if (ds_)
        ds_->AbilitaControlli();
}

void TVistaRicercaDatoGenerico::focusGrid()
{
    griglia_.setFocus();
}

int TVistaRicercaDatoGenerico::columnCount()
{
    // The header counts hidden sections too, so a caller must still ask columnVisible for each
    // position.
    return ds_ && ds_->Aperto() ? griglia_.horizontalHeader()->count() : 0;
}

bool TVistaRicercaDatoGenerico::columnVisible(int column)
{
    return !griglia_.isColumnHidden(Campo(column));
}

localtables::FieldType TVistaRicercaDatoGenerico::columnType(int column)
{
    return ds_->TipoLocale(Campo(column));
}

QString TVistaRicercaDatoGenerico::columnText(int column)
{
    // The text the grid shows for the current record's cell.
    return griglia_.Modello()
        ->data(griglia_.Modello()->index(ds_->RigaCorrente(), Campo(column)), Qt::DisplayRole)
        .toString();
}

int TVistaRicercaDatoGenerico::selectedColumn()
{
    const int campo = griglia_.ColonnaSelezionata();
    // The reverse of Campo: field index back to shown position, with any negative answer passed on
    // as -1.
    return campo < 0 ? -1 : griglia_.horizontalHeader()->visualIndex(campo);
}

void TVistaRicercaDatoGenerico::selectColumn(int column)
{
    // The cell of the record the table stands on, whether or not the grid follows it yet.
    griglia_.setCurrentIndex(griglia_.Modello()->index(ds_->RigaCorrente(), Campo(column)));
}

QStringList TVistaRicercaDatoGenerico::memoLines(int column)
{
    const QString testo = ds_->Valore(Campo(column)).toString();
    if (!memo_)
        return testo.split(QRegularExpression(QStringLiteral("\r?\n")));
    // The memo control shows the field with both scroll bars: its lines are the memo's own,
    // never wrapped.
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // This replaces what the control was showing, so the user sees the memo being searched.
    memo_->setPlainText(testo);
    // The control gives its text back with a bare newline between lines, whatever line ends the
    // field had.
    return memo_->toPlainText().split(QLatin1Char('\n'));
}

void TVistaRicercaDatoGenerico::setTotalLabel(const QString& text)
{
    if (totale_) {
        totale_->setText(text);
        // Draws at once instead of waiting for the event loop, so the count shows even while a
        // search keeps the thread busy.
        totale_->repaint();
    }
}

void TVistaRicercaDatoGenerico::setRecordLabel(const QString& text)
{
    if (record_) {
        record_->setText(text);
        record_->repaint();
    }
}

bool RicercaDatoGenerico(TQorGrid& Griglia, QString& Testo, QLabel* EtichettaTotale,
                         QLabel* EtichettaRecord, QPlainTextEdit* Memo, const QString& Modo,
                         int& NumeroRecord, int& Colonna, bool CercaNeiMemo)
{
    TVistaRicercaDatoGenerico vista(Griglia, EtichettaTotale, EtichettaRecord, Memo);
    return RicercaDatoGenerico(vista, Testo, Modo, NumeroRecord, Colonna, CercaNeiMemo);
}

} // namespace core
