#pragma once

// The two dialogs of the diary booking of a therapy plan: TTerapieFissaAppForm pairs the
// plan's rows that can be booked with free slots of their professionals within the plan's
// cycle ("Fissa appuntamenti del ciclo di cura"), and TTerapieLiberaAppForm asks which booked
// rows to free ("Libera appuntamenti").
//
//   std::unique_ptr<TTerapieFissaAppForm> f(TTerapieFissaAppForm::CreaPerTerapia(owner, id,
//                                                                                dm));
//   if (f->exec() == QDialog::Accepted) for (const TPrenotazione& p : f->Prenotazioni()) ...

#include "clients/terapie/dati_appuntamenti.h"
#include "core/errori/guardia.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QRadioButton;
class QButtonGroup;

namespace core {
class TDataModuleKestrumF;
class TDataSetMemoria;
class TQorGrid;
} // namespace core

namespace clients {

class TTerapieFissaAppForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    static constexpr int kSituazione = 137;
    static constexpr int kProgetto = 511;

    // Loads the rows and free slots of the plan `id` and pairs each row with the first free
    // slot of its professional at its planned date and time.
    static TTerapieFissaAppForm* CreaPerTerapia(QWidget* owner, const QString& id,
                                                core::TDataModuleKestrumF* dataModule);
    ~TTerapieFissaAppForm() override;

    // The pairs, in the slot list's order (professional, date, time, room).
    QList<TPrenotazione> Prenotazioni() const;

    // The current row of the row list with the current slot of the slot list; true.
    bool Associa();
    // The current row of the row list from its slot (the current one of the slot list); true.
    bool Dissocia();

    void ButtonAssociaClick();
    void ButtonDissociaClick();
    void ButtonOkClick();
    void ButtonCancelClick() { reject(); }
    void ComboProfessionistaSelect();
    void GridAppuntamentiDblClick();

    QComboBox* ComboProfessionista;
    core::TDataSetMemoria *MemTabPrestazioni, *MemTabAppuntamenti, *MemTabRiepilogo;
    core::TQorGrid *GridPrestazioni, *GridAppuntamenti, *GridRiepilogo;
    QPushButton *ButtonAssocia, *ButtonDissocia, *ButtonOk, *ButtonCancel;

protected:
    // F3 released on the slot list works as a double click.
    bool FiltroEventi(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

private:
    TTerapieFissaAppForm(QWidget* owner, const QString& id, core::TDataModuleKestrumF* dm);
    void Carica();
    void Ordina();
    void Ridisegna();
    // A service row and a slot are chosen; else the missing one is warned of.
    bool CoppiaScelta() const;
    // Moves `tabella` to the row whose field `campo` is `valore`; false when none shows it.
    static bool Trova(core::TDataSetMemoria* tabella, const QString& campo,
                      const QVariant& valore);

    QString id_;
    core::TDataModuleKestrumF* dm_;
    bool posizioneSalvata_ = false;
};

class TTerapieLiberaAppForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    explicit TTerapieLiberaAppForm(QWidget* owner);
    // 0 "Libera tutte fisioterapie", 1 "Libera tutte visite", 2 both.
    int Opzione() const;

    QRadioButton *Radio0, *Radio1, *Radio2;
    QButtonGroup* RadioOpzioni;
    QPushButton *ButtonOk, *ButtonCancel;
};

} // namespace clients
