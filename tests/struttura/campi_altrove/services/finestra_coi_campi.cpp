#include <QLineEdit>
class CampoDerivato : public QLineEdit
{
};
class MemoDerivato : public core::TConGuardia<QPlainTextEdit>
{
};
class DataDerivata : public core::TEditData
{
};
void Costruisci(QWidget* w)
{
    auto* campo_nuovo = new QLineEdit(w);
    auto* campo_componente = Componente<QLineEdit>(w, "EditComponente");
    auto memo_unico = std::make_unique<QTextEdit>();
    QPlainTextEdit memo_valore;
    QTextBrowser testo_valore(w);
    // Fields of core/ui, and the classes only named: none of these lines is named.
    auto* campo_sano = core::Campo(QStringLiteral("EditSano"), w);
    auto* campo_classe = new core::TCampoTesto(w); // new QLineEdit(w) would miss the rules
    if (auto* cercato = qobject_cast<QLineEdit*>(w))
        cercato->clear();
    for (QLineEdit* figlio : w->findChildren<QLineEdit*>())
        figlio->clear();
}
class QLineEdit;
QPlainTextEdit* MemoTrovato(const QString& nome);
class DelegatoDerivato : public QStyledItemDelegate
{
};
class DelegatoVecchio : public QItemDelegate
{
};
void Delegati(QTableView* v)
{
    v->setItemDelegate(new QStyledItemDelegate(v));
    // core/ui's delegate, and Qt's only named: none of these lines is named.
    v->setItemDelegate(new core::TDelegatoCampi(v));
    if (auto* d = qobject_cast<QStyledItemDelegate*>(v->itemDelegate()))
        d->setParent(v);
}
// With no access word, derived all the same: both are named.
struct CampoSenzaAccesso : QLineEdit
{
};
class DelegatoSenzaAccesso : QStyledItemDelegate
{
};
