#pragma once

#include "core/errori/guardia.h"

#include "siblings/kolfen/ricerca_tabella.h"

#include <QDialog>
#include <QVector>

class QLineEdit;
class QTableView;
class QTimer;

namespace kolfen {

class TModelloQor;

// The lookup window: one search field per search column (typing narrows the list), the list
// of the matching rows, OK and "Annulla". OK, Enter or a double click choose the current row;
// Esc or "Annulla" choose nothing.
class TQorRicercheForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT

public:
    TQorRicercheForm(TRicercaQor& ricerca, QWidget* parent = nullptr);
    ~TQorRicercheForm() override;

    // Loads the list and stands on the row the request names.
    void Carica();
    // The answer of the chosen row; empty until a row is chosen.
    const QString& Scelta() const { return scelta_; }

    // Column widths as "KEY=width;..." and back.
    QString Layout() const;
    void ApplicaLayout(const QString& layout);

    void accept() override;

protected:
    bool FiltroEventi(QObject* oggetto, QEvent* evento) override;

private:
    void Aggiorna();
    void AggiornaSeInAttesa();
    void Segui(core::TDataSet& righe);
    int RigaCorrente() const;

    TRicercaQor& ricerca_;
    QVector<QLineEdit*> campi_;
    QTableView* griglia_ = nullptr;
    TModelloQor* modello_ = nullptr;
    QTimer* attesa_ = nullptr;
    int ordine_ = -1;
    QString scelta_;
};

} // namespace kolfen
