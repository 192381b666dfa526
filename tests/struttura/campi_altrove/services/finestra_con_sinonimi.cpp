#include <QTableView>
// Another name for a list's or a field's class makes the same list or field: each line that
// makes one through it, or derives from it, is named; the lines that give the names are not.
using Tabella = QTableView;
typedef QLineEdit CampoRiga;
using Griglia = Tabella;
namespace altrove {
using Albero = ::QTreeWidget;
}
class TabellaDerivata : public Tabella
{
};
void ConAltriNomi(QWidget* w)
{
    auto* tabella_sinonimo = new Tabella(w);
    auto* griglia_sinonimo = new Griglia(w);
    auto albero_sinonimo = std::make_unique<altrove::Albero>(w);
    CampoRiga campo_sinonimo(w);
}
// Names for a pointer, for core/ui's makers and for other classes make nothing: none of these
// lines is named.
using PuntatoreTabella = QTableView*;
using VistaDiCore = core::TVista<QTableView>;
typedef QWidget Contenitore;
class TabellaDiCore : public VistaDiCore
{
};
class TabellaNominata : public MiaTabella
{
};
void Nominate(QWidget* w)
{
    PuntatoreTabella trovata = qobject_cast<QTableView*>(w);
    auto* contenitore = new Contenitore(w);
    auto* sana = core::Vista<Tabella>(w);
}
