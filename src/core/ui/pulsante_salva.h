#pragma once

#include "core/errori/guardia.h"

#include "core/datasets/edit_tabella.h"

#include <QPushButton>

namespace core {

// The save button of a table window: it shows the save state the edit cycle keeps, with the
// state's picture, or coloured green (saved) or red (changes pending) when the picture file
// is missing. The window passes `Stato` to the context object's edit-cycle operations.
class TPulsanteSalva : public TConGuardia<QPushButton>
{
    Q_OBJECT

public:
    explicit TPulsanteSalva(QWidget* parent = nullptr);
    ~TPulsanteSalva() override;

    TStatoSalva Stato;
    // The state's Tag, as the window's code reads it.
    int Tag() const { return Stato.Tag(); }

private:
    void Mostra();
};

} // namespace core
