/*
 * Keeps one process-wide pointer to the installed dialogs and falls back to a base object, whose
 * answers cancel, while it is null.
 */
#include "documents/engine/dialoghi_fatturazione.h"

namespace documents {

namespace {

// Returns a reference to the pointer itself, so Installa can assign through the call.
DialoghiFatturazione*& installati()
{
    static DialoghiFatturazione* d = nullptr;
    return d;
}

} // namespace

QString DialoghiFatturazione::SceltaDocumento(const QString&)
{
    return kRispostaAnnulla;
}

bool DialoghiFatturazione::DataDocumento(const QString&, QString&)
{
    // `data` is left untouched; DataDocumento in the appointment invoicing turns this false into
    // kRispostaAnnulla.
    return false;
}

DialoghiFatturazione& DialoghiFatturazione::Correnti()
{
    static DialoghiFatturazione nessuno;
    DialoghiFatturazione* d = installati();
    return d ? *d : nessuno;
}

DialoghiFatturazione* DialoghiFatturazione::Installa(DialoghiFatturazione* dialoghi)
{
    // Read before the overwrite; null when nothing was installed, and passing it back restores
    // that state.
    DialoghiFatturazione* prima = installati();
    installati() = dialoghi;
    return prima;
}

} // namespace documents
