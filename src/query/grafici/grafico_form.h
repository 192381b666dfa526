#pragma once

// The chart dialog of the query windows: the field that labels the x axis, the value field and
// further value fields, a kind of chart, an orientation, the order of the points, a title and
// the axis texts; "&Visualizza" shows the chart in a window of its own.

#include "core/errori/guardia.h"
#include "platform/localtables/local_table.h"
#include "query/grafici/dati_grafico.h"

#include <QDialog>
#include <QPointer>

class QButtonGroup;
class QChart;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace query {

// The chart a template name stands for, drawn from the series with the four formulas' texts.
// Answers nullptr for an unknown name.
QChart* CostruisciGrafico(const QString& modello, const TSerieGrafico& serie,
                          const QStringList& formule);

class TGraficoForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT

public:
    // `cartellaLavoro`: the work folder, under which the chart's table GRAFTMP is kept.
    TGraficoForm(QWidget* parent, const QString& ditta, const QString& cartellaLavoro,
                 core::TDataSet& risposta);
    ~TGraficoForm() override;

    QComboBox* EditDescrizione1;
    QComboBox* EditValore;
    QLineEdit* EditTitolo;
    QLineEdit* EditAsseX;
    QLineEdit* EditAsseY;
    QLineEdit* EditAsseZ;
    QGroupBox* RadioGroupTipo;    // one series
    QGroupBox* RadioGroupTipoXYZ; // several series
    QList<QRadioButton*> TipoUna;
    QList<QRadioButton*> TipoPiu;
    QRadioButton* RadioOrizzontale;
    QRadioButton* RadioVerticale;
    QRadioButton* RadioOrdina;
    QRadioButton* RadioOriginale;
    QListWidget* ListaCampiAggiunti; // the extra value fields chosen
    QListWidget* ListaCandidati;     // the choice of them
    QPushButton* ButtonVisualizza;
    QPushButton* ButtonChiudi;
    QPushButton* ButtonCampiValoriAggiuntivi;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

    void EditDescrizione1Change();
    void EditValoreChange();
    void ButtonCampiValoriAggiuntiviClick();
    void ButtonOKClick();
    void ButtonCancelClick();
    // Builds the chart and shows it; answers the template used (empty when refused).
    QString ButtonVisualizzaClick();
    // The last chart shown (its window stays until the user closes it).
    QWidget* UltimaAnteprima() const { return anteprima_; }

    // The chart's work table: three fields (x label, series, value), emptied and filled at
    // each "&Visualizza", read back to draw the chart. A numbered copy, taken when the base
    // table was held by someone else, goes when the dialog does.
    localtables::Table& TabGrafTmp() { return grafTmp_; }
    void CreaTabGrafTmp();
    void RiempiTabGrafTmp(const QVector<TRigaGrafico>& righe);
    QVector<TRigaGrafico> LeggiTabGrafTmp() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void SettaFormCampiValoriAggiuntivi();
    void SettaFormOriginaria();
    void AbilitaGruppi(bool piuSerie);
    int Scelto(const QList<QRadioButton*>& gruppo) const;
    QStringList CampiAggiunti() const;

    core::TDataSet& risposta_;
    QString lavoro_;
    localtables::Table grafTmp_;
    bool grafTmpUsata_ = false;
    QButtonGroup* gruppoUna_;
    QButtonGroup* gruppoPiu_;
    QPointer<QWidget> anteprima_;
    QList<QWidget*> primaDisposizione_;
    bool centrato_ = false;
};

} // namespace query
