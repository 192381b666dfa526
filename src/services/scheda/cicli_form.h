#pragma once

// The two small windows of a patient's treatment cycles: the summary of every cycle with its
// totals, and the change of the cycle of one cycle's services.

#include "core/errori/guardia.h"

#include <QDialog>

#include <memory>
#include <optional>

class QPushButton;

namespace core {
class TDataModuleVelmo;
class TDataSetMemoria;
class TDataSetQuery;
class TQorGrid;
} // namespace core

namespace services {

// Every cycle of the patient, latest first: services, performed, collected and the balance of
// the last two. Read in a transaction of its own.
class TVisCicliForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT

public:
    TVisCicliForm(QWidget* owner, core::TDataModuleVelmo* dataModule, const QString& paziente);
    ~TVisCicliForm() override;

    core::TQorGrid* GridCicli;
    core::TDataSetQuery* QueryCicli;
    QPushButton* ButtonChiudi;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool centrato_ = false;
};

// The services of one cycle of the patient (none: those without a cycle), whose cycle the user
// changes in the grid; "Ok" writes every row's cycle, all or nothing. A cycle must be a whole
// number above 0: a service never leaves the cycles through this window.
class TModCicliForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT

public:
    TModCicliForm(QWidget* owner, core::TDataModuleVelmo* dataModule, const QString& paziente,
                  std::optional<int> ciclo);
    ~TModCicliForm() override;

    core::TQorGrid* GridCicli;
    core::TDataSetMemoria* TabCicli;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

    void ButtonOkClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    core::TDataModuleVelmo* dm_;
    bool centrato_ = false;
};

} // namespace services
