#pragma once

// The openers of the documents windows that other subsystems call. Until the documents windows
// are built, each tells the user plainly that the function is not available and answers false.

#include <QString>

#include <optional>

class QWidget;

namespace core {
class TTabXForm;
}

namespace documents {

// The pre-invoices and quotes of the client `cliente`, modal, standing on the quote
// `preventivo` when given; answers whether the window was shown.
bool ApriPreventiviCliente(QWidget* owner, core::TTabXForm& contesto, const QString& cliente,
                           std::optional<int> preventivo);

} // namespace documents
