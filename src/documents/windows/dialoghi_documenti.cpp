/*
 * Implements the document engine's dialog interface with real windows, and registers that
 * implementation once.
 */
#include "documents/windows/dialoghi_documenti.h"

#include "core/ui/edit_data.h"
#include "documents/engine/dialoghi_fatturazione.h"
#include "documents/windows/dlg_fatt_form.h"
#include "documents/windows/ins_data_fatt_form.h"

#include <QLabel>

namespace documents {

namespace {

class DialoghiReali : public DialoghiFatturazione
{
public:
    QString SceltaDocumento(const QString& etichetta) override
    {
        TDlgFattForm f;
        f.LabelDlgFatt->setText(etichetta);
        f.exec();
        // Read whatever way the dialog was closed, since exec's result is not looked at.
        return f.Risposta;
    }

    bool DataDocumento(const QString& ultimaData, QString& data) override
    {
        const auto f = TInsDataFattForm::CreaConUltimaData(nullptr, ultimaData);
        if (f->exec() != QDialog::Accepted)
            return false;
        // Written only on acceptance; after a cancel the caller's `data` is untouched.
        data = f->EditDataFattura->text();
        return true;
    }
};

} // namespace

void InstallaDialoghiDocumenti()
{
    // Static because the engine is handed its address, which must outlive this call.
    static DialoghiReali reali;
    // A static's initialiser runs once, so later calls skip Installa.
    static const bool installati = [] {
        DialoghiFatturazione::Installa(&reali);
        return true;
    }();
    (void)installati;
}

} // namespace documents
