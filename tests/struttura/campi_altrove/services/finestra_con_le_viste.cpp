#include <QTableView>
class GrigliaDerivata : public QTableView
{
};
class ListaDerivata : public core::TConGuardia<QListWidget>
{
};
class VistaAstratta : public QAbstractItemView
{
};
void Liste(QWidget* w)
{
    auto* griglia_nuova = new QTableView(w);
    auto* tabella_nuova = new QTableWidget(0, 4, w);
    auto lista_unica = std::make_unique<QListWidget>(w);
    auto* albero_componente = Componente<QTreeView>(w, "Albero");
    QTreeWidget albero_valore;
    QListView lista_valore(w);
    auto* colonne_nuove = new QColumnView(w);
    // Made by core/ui's makers, and the classes only named: none of these lines is named.
    auto* griglia_sana = core::Vista<QTableView>(w);
    auto* tabella_sana = core::Vista<QTableWidget>(0, 4, w);
    auto* scelta_sana = core::VistaDiScelta<QListWidget>(w);
    if (auto* cercata = qobject_cast<QTableView*>(w))
        cercata->clearSelection();
    for (QAbstractItemView* figlia : w->findChildren<QAbstractItemView*>())
        figlia->clearSelection();
}
class QTableView;
QListWidget* ListaTrovata(const QString& nome);
class GrigliaSana : public core::TVista<QTableView>, public TGrigliaDeiDialoghi
{
    GrigliaSana(QWidget* w) : core::TVista<QTableView>(core::UsoVista::Record, w) {}
};
// A base named with no access word makes a class derived all the same: each of these is named.
struct GrigliaSenzaAccesso : QTableView
{
};
class ListaSenzaAccesso final : core::TConGuardia<QListView>
{
};
class AlberoSenzaAccesso : public QObject, QTreeWidget
{
};
// A constructor's call of its base and a base of core/ui's with no access word: neither is named.
class FinestraSana : core::TVista<QTableView>
{
    FinestraSana(QWidget* w) : QDialog(w), vista_(core::Vista<QTableView>(this)) {}
};
