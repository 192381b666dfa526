#pragma once

// "Ricerche Clienti con alternativi": finds a client in the current company's archive alone,
// or side by side in the current archive and in the alternative company's, and lets the user
// choose one. It writes nothing but its search mode (TABX "ModalitaRicercaClienti", common to
// all users); the client register reads the choice after it has closed: the active side
// (PanelDecodificaCorrenti / PanelDecodificaAlternativi, AttivoCorrenti / AttivoAlternativi)
// and the current rows of its two queries.

#include "core/errori/guardia.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class TDataModuleKestrumF;
class TDataSetQuery;
class TQorGrid;
class TTabXForm;
} // namespace core

namespace clients {

class TRClientiAltForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    // The alternative archive must be connected (IBDatabase2 of the data module's context).
    TRClientiAltForm(QWidget* owner, core::TDataModuleKestrumF* dataModule);
    ~TRClientiAltForm() override;

    // "M": both archives side by side; anything else: the current archive alone.
    QString ModalitaRicerca() const;
    bool DueArchivi() const { return ModalitaRicerca() == QStringLiteral("M"); }
    bool AttivoCorrenti() const;
    bool AttivoAlternativi() const;
    // CODICE of the current row of each list (empty when the list is empty).
    QString CodiceCorrente() const;
    QString CodiceAlternativo() const;

    void ButtonRitornaClick();
    void ButtonChiudiClick() { reject(); }
    void ButtonModalitaRicercaClick();
    void ButtonCodiceClick();
    void ButtonRagSocClick();
    void EditNominativoChange();
    void TimerRicercaTimer();
    void GridCliCorrEnter();
    void GridCliAltEnter();
    void SettaggioInterfaccia();
    void AzzeraFiltri();

    QLabel *LabelCorrenti, *LabelAlternativi;
    QPushButton *ButtonRitorna, *ButtonModalitaRicerca, *ButtonChiudi, *ButtonCodice,
        *ButtonRagSoc;
    QWidget *PanelNominativo, *PanelFiltro, *PanelCodice, *PanelRagSoc;
    QLineEdit *EditNominativo, *StaticCodice, *StaticRagSoc;
    QWidget *PanelDecodificaCorrenti, *PanelDecodificaAlternativi;
    QTimer TimerRicerca{this};
    core::TDataSetQuery *QueryCliCorr, *QueryCliAlt;
    core::TQorGrid *GridCliCorr, *GridCliAlt;

protected:
    bool FiltroEventi(QObject* o, QEvent* e) override;

private:
    // Reopens a list on the statement lines, the typed text bound as :TESTO when given.
    void Riapri(core::TDataSetQuery* q, const QStringList& sql, const QString& testo = {});
    void AttivaLato(bool correnti);
    void MostraDecodifica(QWidget* pannello, core::TDataSetQuery* q);

    core::TDataModuleKestrumF* dm_;
    core::TTabXForm* ctx_;
};

} // namespace clients
