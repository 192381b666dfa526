#pragma once

// TFatturePianoTerapieForm: "Piani terapie collegati al paziente", the link of an invoice to one
// closed therapy plan of its patient. The link is edited in memory and written by "Chiudi
// confermando associazioni"; a plan already linked to another invoice is never linked again.
//
//   std::unique_ptr<TFatturePianoTerapieForm> w(
//       TFatturePianoTerapieForm::CreaConDataModule(owner, id, uso));
//   w->exec();
//
// CheckPianiTerapie and PianiTerapieCollegati are the documents window's two roads to it: the
// offer of the print path and the popup menu command.

#include "core/errori/guardia.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace core {
class TDataSetQuery;
class TQorGrid;
class TTabXForm;
class TUsoDataModuleKestrumF;
} // namespace core

namespace documents {

class TFinestraFatture;

class TFatturePianoTerapieForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    static TFatturePianoTerapieForm* CreaConDataModule(QWidget* owner, const QString& id,
                                                       const core::TUsoDataModuleKestrumF* uso);
    ~TFatturePianoTerapieForm() override;

    // The plan linked in the dialog (empty: none).
    QString Piano() const { return piano_; }
    QString PianoCorrente() const;

    void ButtonAssociaClick();
    void ButtonDissociaClick();
    void ButtonConfermaClick();

    core::TQorGrid *GridPiani, *GridRighe;
    core::TDataSetQuery *QueryPiani = nullptr, *QueryRighe = nullptr;
    QPushButton *ButtonAssocia, *ButtonDissocia, *ButtonConferma, *ButtonAnnulla;
    QTimer* TimerRighe;

private:
    TFatturePianoTerapieForm(QWidget* owner, const QString& id, core::TTabXForm* contesto);
    void ApriRighe();

    core::TTabXForm* ctx_;
    QString id_;
    QString cliente_;
    QString collegato_;
    QString piano_;
};

// The print path's offer: an invoice with a client and no plan, a closed plan of the client no
// invoice points to, and the document free of other operators' locks.
void CheckPianiTerapie(TFinestraFatture& f);
// "Piani terapie collegati al paziente".
void PianiTerapieCollegati(TFinestraFatture& f);

} // namespace documents
