#pragma once

// TFrameFattureEdit2: the edit frame of a document's header, shown on the documents window's
// edit page.

#include "core/errori/guardia.h"
#include "documents/windows/dati_documenti.h"

#include <QFrame>
#include <QVariantMap>

class QLineEdit;
class QPushButton;

namespace documents {

class TFrameFattureEdit2 : public core::TConGuardia<QFrame>
{
    Q_OBJECT
public:
    explicit TFrameFattureEdit2(QWidget* parent);
    void Inizializza(TDatiDocumenti* dati, bool basic);
    void AbilitaControlli(bool abilita);
    // A new header: the fields as the engine made it.
    void SettaPerInserimento(const QVariantMap& riga);
    void SettaPerEditazione(const QVariantMap& riga);
    // The columns the save writes.
    QVariantMap Valori() const;

    QLineEdit *EditData, *EditNumero, *EditCodiceCliente, *EditCodiceProfessionista,
        *EditCodicePrestazione, *EditDurataPiano;
    QPushButton *ButtonMemorizza, *ButtonAnnulla, *ButtonTesto, *ButtonScadenze,
        *ButtonGeneroReferto, *ButtonRipartizioni, *ButtonMappaDentale;
    // Series 4: the professional is the window's and cannot be changed here.
    bool ProfessionistaFisso = false;

private:
    void Carica(const QVariantMap& riga);
    TDatiDocumenti* dati_ = nullptr;
};

} // namespace documents
