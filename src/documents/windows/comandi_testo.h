#pragma once

// The commands that fill a document's body lines: the net-cost dialog (a line's percentage
// as the net cost left of its price), the discounted-price dialog, the percentage discount
// over the whole body, and a professional's stamp as lines. The computations are apart from
// the dialogs so that they read as the rules they are.

#include "core/errori/guardia.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QLineEdit;
class QPushButton;

namespace documents {

// Net cost of a base price less a percentage, to the cent.
double CostoNetto(double base, double percentuale);
// The percentage that leaves `netto` of `base`, to two decimals; false when the base is 0.
bool PercentualeDaCosto(double base, double netto, double& percentuale);
// `prezzo` less `percentuale` %, to the cent.
double PrezzoScontato(double prezzo, double percentuale);

// One line as the percentage discount reads it.
struct TRigaImporto
{
    double importo = 0;
    double percentuale = 0;
    double aliquota = 0;
};
// One discount line: its amount (negative), the weighted percentage of the lines it discounts
// and their VAT rate.
struct TRigaSconto
{
    double importo = 0;
    double percentuale = 0;
    double aliquota = 0;
};
// The discount lines of `valore` % over `righe`: one, or in a several-rate document one per
// rate that carries an amount, so that each rate's taxable amount bears its share. Empty when
// the amounts total 0 (there is nothing to discount and no average percentage).
QList<TRigaSconto> CalcolaSconto(const QList<TRigaImporto>& righe, double valore,
                                 bool multiAliquota);

// The lines of a professional's stamp from his PROFESS row, each at most 50 characters.
QStringList RigheTimbroProfess(const QVariantMap& professionista);

// "Costi netti": the percentage of a line as the net cost it leaves of the base price.
class TCostiNetForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    static TCostiNetForm* CreaConPrezzo(QWidget* owner, double percentuale, double prezzo);
    QLineEdit *EditPercentuale, *EditCostoNetto;
    QPushButton *ButtonPercentuale, *ButtonCostoNetto, *ButtonOk, *ButtonCancel;
    // The percentage after Ok (0 when left empty).
    double Percentuale() const;
    void EditPercentualeChange();
    void EditCostoNettoChange();
    void ButtonOkClick();

private:
    TCostiNetForm(QWidget* owner, double percentuale, double prezzo);
    double prezzo_;
    bool aggiorna_ = false;
};

// "Prezzo unitario scontato".
class TInsSconForm : public core::TConGuardia<QDialog>
{
    Q_OBJECT
public:
    static TInsSconForm* CreaConPrezzo(QWidget* owner, double prezzo);
    QLineEdit *EditPrezzoCorrente, *EditPercSconto, *EditImportoScontato;
    QPushButton *ButtonOk, *ButtonCancel;
    void EditPercScontoExit();
    void ButtonOkClick();

private:
    TInsSconForm(QWidget* owner, double prezzo);
};

} // namespace documents
