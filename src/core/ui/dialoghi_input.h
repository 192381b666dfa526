#pragma once

#include "core/errori/guardia.h"

#include <QDialog>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {

class TEditData;

// What the three small input dialogs share: a bevelled frame with a label and the input
// controls, OK and Cancel below it, and the outcome `Esito` (0 when made, 1 after OK, 2
// after Cancel). The caller shows them modally and then reads `Esito` and the controls.
// The caller may give a close check that refuses OK on a bad value.
class NimDialogBase : public TConGuardia<QDialog>
{
    Q_OBJECT

public:
    QLabel* Label1;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    int Esito = 0;

    // Run when OK is pressed, before the dialog closes: it answers the warning that refuses
    // the close, or an empty text to let it close. A refused OK shows that warning, keeps the
    // dialog open with the focus back on its first field and leaves `Esito` as it was.
    // Cancel, Escape and the window's close button close without the check.
    std::function<QString()> ControlloChiusura;

    // OK: the close check, then the outcome 1 and the close.
    void accept() override;
    // Escape and the window's close button count as Cancel.
    void reject() override;

protected:
    NimDialogBase(const QString& etichetta, QWidget* parent);
    // The frame's row under the label, where each dialog puts its input controls.
    QWidget* areaInput() const { return m_area; }
    void setPrimoFuoco(QWidget* controllo) { m_primo = controllo; }
    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_area;
    QWidget* m_primo = nullptr;
    bool m_centrato = false;
};

class TNimIn1Form : public NimDialogBase
{
    Q_OBJECT

public:
    explicit TNimIn1Form(QWidget* parent = nullptr);

    QLineEdit* Edit1;
};

class TNimIn2Form : public NimDialogBase
{
    Q_OBJECT

public:
    explicit TNimIn2Form(QWidget* parent = nullptr);

    QLineEdit* Edit1;
    QLineEdit* Edit2;
};

class TNimDataForm : public NimDialogBase
{
    Q_OBJECT

public:
    explicit TNimDataForm(QWidget* parent = nullptr);

    TEditData* EditData1;
};

} // namespace core
