#pragma once

// TAssPrestazConsForm: "Associazione prestazioni consigliate", the match of the patient's open
// recommended services with the services of a document (and of its internal documents). The
// matches found by service and doctor are proposed; the user adds or removes his own;
// "&Conferma" writes the document's execution data onto every matched recommendation still
// open, all or none.
//
//   std::unique_ptr<TAssPrestazConsForm> w(
//       TAssPrestazConsForm::CreaConDataModule(owner, serie, id, uso));
//   if (w->DaProporre()) w->exec();
//
// ControlloPrestazioniConsigliate and OfferteDopoIControlli are the print path's offers.

#include "core/errori/guardia.h"
#include "documents/windows/dati_prestaz_consigliate.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace core {
class TDataSetMemoria;
class TQorGrid;
class TTabXForm;
class TUsoDataModuleKestrumF;
} // namespace core

namespace documents {

class TFinestraFatture;
struct Serie;

class TAssPrestazConsForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    static TAssPrestazConsForm* CreaConDataModule(QWidget* owner, int serie, const QString& id,
                                                  const core::TUsoDataModuleKestrumF* uso);
    ~TAssPrestazConsForm() override;

    // Whether the recommendations' archive answered.
    bool Connesso() const { return connesso_; }
    // Whether there is an open recommendation to match.
    bool DaProporre() const { return !consigliate_.isEmpty(); }
    const QList<TAssociazione>& Associazioni() const { return associazioni_; }

    void ButtonAssociaClick();
    void ButtonDissociaClick();
    void ButtonConfermaClick();

    core::TQorGrid *GridConsigliate, *GridFattura, *GridAssociazioni;
    core::TDataSetMemoria *MemConsigliate, *MemFattura, *MemTabAss;
    QPushButton *ButtonAssocia, *ButtonDissocia, *ButtonConferma, *ButtonAnnulla;
    QLabel* LabelFattura;

private:
    TAssPrestazConsForm(QWidget* owner, const Serie& serie, const QString& id,
                        core::TDataModuleKestrumF* dm);
    void Inizializzazione();
    void MostraAssociazioni();

    const Serie& serie_;
    QString id_;
    core::TDataModuleKestrumF* dm_;
    core::TTabXForm* ctx_;
    bool connesso_ = false;
    TDocumentoConsigliate documento_;
    QList<TConsigliata> consigliate_;
    QList<TServizioDocumento> servizi_;
    QList<TAssociazione> associazioni_;
};

// The offer of the recommended services for the list's current document: invoice series only,
// a document with a client, the setting AbilitaPrestazConsigliate on; an unreachable archive
// warns and lets the print go on.
void ControlloPrestazioniConsigliate(TFinestraFatture& f, const QString& id);
// What the print path offers once the checks before printing have passed: the recommended
// services, then (invoices, with CollegamentoFtTerapie) the therapy-plan link. Neither stops the
// print.
void OfferteDopoIControlli(TFinestraFatture& f, const QString& id);

} // namespace documents
