/*
 * Presents a query definition as an editable three-column table and offers a small dialog that
 * copies SQL text. A view's edit arrives in setData, which asks flags whether the cell may be
 * written and passes the text to ImpostaCondizione; that stores it and signals the one cell. The
 * rows can also be reached by reference, so code that changes them directly must call Aggiornato
 * afterwards, or hand over a whole new definition through Imposta. The dialog works alone, from
 * the lines given to its constructor.
 */
#include "query/finestre/modello_definizione.h"

#include "core/ui/campo_testo.h"
#include "core/ui/widget_nominati.h"
#include "platform/ui/prompts.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace query {

// --- the definition model -------------------------------------------------------------------

TModelloDefinizione::TModelloDefinizione(QObject* parent) : QAbstractTableModel(parent) {}

void TModelloDefinizione::Imposta(TDefinizione d)
{
    // The new definition may have another number of rows, which dataChanged can't express; a reset
    // makes the views read everything again and drop their old indexes.
    beginResetModel();
    def_ = std::move(d);
    endResetModel();
}

void TModelloDefinizione::Aggiornato()
{
    // With no rows the last index would be row -1, so nothing is signalled.
    if (!def_.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool TModelloDefinizione::ImpostaCondizione(int riga, const QString& testo)
{
    if (riga < 0 || riga >= def_.size())
        return false;
    QString errore;
    // The namespace is spelled out because the bare name would find this method itself. A refused
    // text leaves its reason in errore and sends no signal.
    if (!query::ImpostaCondizione(def_[riga], testo, errore)) {
        ui::prompts().warning(errore);
        return false;
    }
    emit dataChanged(index(riga, ColCondizione), index(riga, ColCondizione));
    return true;
}

int TModelloDefinizione::rowCount(const QModelIndex& parent) const
{
    // A table has no children: a valid parent is a cell, which has zero rows below it.
    return parent.isValid() ? 0 : static_cast<int>(def_.size());
}

int TModelloDefinizione::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TModelloDefinizione::data(const QModelIndex& i, int role) const
{
    if (!i.isValid() || i.row() >= def_.size())
        return {};
    const TRigaDefinizione& r = def_[i.row()];
    // Both roles give the same value, so an editor opens on the text the cell shows.
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (i.column()) {
        case ColNome:
            return r.Nome;
        case ColMostra:
            return r.Mostra;
        default:
            return r.Condizione;
        }
    }
    // The colour depends on the row's kind and not on the column, so the whole row is tinted; a
    // kind not listed keeps the view's own background.
    if (role == Qt::BackgroundRole) {
        switch (r.Mostra) {
        case RigaCampoMostrato:
            return QColor(0xcf, 0xe8, 0xcf);
        case RigaTabellaCollegata:
        case RigaTabellaRightJoin:
            return QColor(Qt::red);
        case RigaCollegamento:
            return QColor(Qt::yellow);
        case RigaBlocco:
        case RigaQueryCollegata:
            return QColor(Qt::magenta);
        case RigaCampoComune:
            return QColor(Qt::cyan);
        case RigaCampoMostratoVariante:
            return QColor(Qt::gray);
        default:
            return {};
        }
    }
    // Black is forced so the text stays readable on the tints whatever the palette.
    if (role == Qt::ForegroundRole && r.Mostra != RigaSoloCondizione)
        return QColor(Qt::black);
    return {};
}

QVariant TModelloDefinizione::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    switch (section) {
    case ColNome:
        return QStringLiteral("Nome");
    case ColMostra:
        return QStringLiteral("M");
    default:
        return QStringLiteral("Condizione");
    }
}

Qt::ItemFlags TModelloDefinizione::flags(const QModelIndex& i) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(i);
    // Only a field row's condition is typed; table, join, lock and chain rows are the
    // dialogs' to write.
    if (i.isValid() && i.column() == ColCondizione && i.row() < def_.size() &&
        RigaCampo(def_[i.row()].Mostra))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TModelloDefinizione::setData(const QModelIndex& i, const QVariant& value, int role)
{
    // The kind of row is checked here through flags; ImpostaCondizione itself checks just the
    // row's range before handing the text on.
    if (role != Qt::EditRole || !(flags(i) & Qt::ItemIsEditable))
        return false;
    return ImpostaCondizione(i.row(), value.toString());
}

// --- the copy-SQL window --------------------------------------------------------------------

TIBFQuerForm::TIBFQuerForm(const QStringList& righe, QWidget* parent)
    : core::TConGuardia<QDialog>(parent)
{
    setObjectName(QStringLiteral("TIBFQuerForm"));
    setWindowTitle(QStringLiteral("Form di appoggio per funzioni query"));
    resize(600, 400);
    MemoPerClipboard = new core::TMemoTesto(this);
    MemoPerClipboard->setObjectName(QStringLiteral("MemoPerClipboard"));
    MemoPerClipboard->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoPerClipboard->setPlainText(righe.join(QLatin1Char('\n')));
    ButtonOk = core::Pulsante(QStringLiteral("Ok"), QStringLiteral("ButtonOk"), this,
                              core::Invio::DelDialogo);
    auto* l = new QVBoxLayout(this);
    l->addWidget(MemoPerClipboard, 1);
    l->addWidget(ButtonOk, 0, Qt::AlignRight);
    core::Collega(ButtonOk, &QPushButton::clicked, this, &TIBFQuerForm::ButtonOkClick);
}

void TIBFQuerForm::ButtonOkClick()
{
    MemoPerClipboard->selectAll();
    // The text is read back from the memo, not from the original lines; the selection above is not
    // what gets copied.
    QApplication::clipboard()->setText(MemoPerClipboard->toPlainText());
    accept();
}

} // namespace query
