#pragma once

#include "core/errori/guardia.h"
#include "siblings/tesk/dati_fatture.h"

#include <QDialog>

#include <exception>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace core {
class TEditData;
}

namespace tesk {

// The editor of one fee note: its date, payment and stamp, its rows (text, quantity, unit
// price; the amount and the totals computed as they are typed), saved or deleted under the
// fee note's lock. A fee note another editor holds, or already registered by the accounting
// program, opens read only.
class TFatturaForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT

public:
    // Reads the fee note; Trovata() says whether it was there.
    TFatturaForm(TDatiFatture& dati, qint64 id, QWidget* parent = nullptr);
    ~TFatturaForm() override;

    bool Trovata() const { return fattura_.has_value(); }
    bool SolaLettura() const { return solaLettura_; }

    QLabel* LabelNumero;
    QLabel* LabelCliente;
    QLabel* LabelStato;
    core::TEditData* EditData;
    QLineEdit* EditPagamento;
    QLineEdit* EditBollo;
    QTableWidget* GridRighe;
    QLabel* LabelImponibile;
    QLabel* LabelTotale;
    QPushButton* ButtonNuovaRiga;
    QPushButton* ButtonEliminaRiga;
    QPushButton* ButtonMemorizza;
    QPushButton* ButtonElimina;
    QPushButton* ButtonChiudi;

    // The columns of the rows' grid.
    enum Colonna { ColDescrizione, ColQuantita, ColPrezzo, ColImporto };

    void ButtonNuovaRigaClick();
    void ButtonEliminaRigaClick();
    void ButtonMemorizzaClick();
    void ButtonEliminaClick();
    // The amounts of the rows and the totals, from what the grid and the stamp field hold.
    void AggiornaTotali();

private:
    void Mostra();
    void AggiungiRiga(const TRigaFattura& riga);
    // The fee note as the fields hold it; nullopt, after the warning, when a field is wrong.
    std::optional<TFattura> DaiCampi();
    void ImpostaSolaLettura(const QString& motivo);
    // Any failure of a save or deletion: says why (`titolo` heads the message of an error),
    // then DopoRifiuto.
    void Rifiuto(const std::exception_ptr& rifiuto, const QString& titolo);
    // After a refused save or deletion the edit goes on only under the lock (the one the
    // refusal kept, or taken again) and on the fee note it read; else it ends with the
    // lost-lock message and the fee note is shown as it is now, read only.
    void DopoRifiuto();

    TDatiFatture& dati_;
    std::optional<TFattura> fattura_;
    bool solaLettura_ = false;
    bool aggiornando_ = false;
};

// Amounts and quantities as the editor shows them ("1234,50"); empty for none.
QString TestoCentesimi(std::optional<qint64> centesimi);

} // namespace tesk
