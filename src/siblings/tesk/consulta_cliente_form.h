#pragma once

#include "core/errori/guardia.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace core {
class TDataSetQuery;
class TQorGrid;
} // namespace core

namespace tesk {

class TDatiFatture;

// The fee notes of one holder of one accounting line and document type, latest first, with the
// given one current; "Apri" (or a double click) opens the current one in the editor, and the
// list is read again when the editor closes.
class TConsultaClienteForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT

public:
    TConsultaClienteForm(TDatiFatture& dati, const QString& cliente, const QString& linea,
                         const QString& tipo, qint64 idCorrente, QWidget* parent = nullptr);
    ~TConsultaClienteForm() override;

    QLabel* LabelCliente;
    core::TQorGrid* GridParcelle;
    core::TDataSetQuery* QueryParcelle;
    QPushButton* ButtonApri;
    QPushButton* ButtonChiudi;

    void ButtonApriClick();
    // The list read again, with the fee note `id` current when it is still there.
    void Aggiorna(qint64 id);

private:
    TDatiFatture& dati_;
};

} // namespace tesk
