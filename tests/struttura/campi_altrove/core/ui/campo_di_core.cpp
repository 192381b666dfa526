// core/ui makes the Qt fields its classes stand on: none of these lines is named.
auto* campo_di_core = new QLineEdit(padre);
class MemoDiCore : public core::TConGuardia<QPlainTextEdit>
{
};
// and the lists its makers make: neither is named.
auto* vista_di_core = new QTableView(padre);
class VistaDiCore : public core::TConGuardia<QListWidget>
{
};
