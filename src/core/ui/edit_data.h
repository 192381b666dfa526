#pragma once

#include "core/ui/campo_testo.h"

#include <QDate>
#include <QLineEdit>
#include <QString>

namespace core {

// What the date completion makes of a field's text after a key is released: a new (or the
// same) text with the caret at its end, or an error with the part of the text to select so
// the user can correct it.
struct CompletamentoData
{
    enum Esito { Testo, Errore1, Errore2, Errore3 };
    Esito esito = Testo;
    QString testo;
    int selInizio = 0;
    int selLunghezza = 0;
};

// Completes a day/month/year date while it is typed: "3/" becomes "03/", "03/5/" becomes
// "03/05/", "03/05/24" becomes "03/05/2024". `tasto` is the released key's Windows code;
// the editing keys (3, 8, 37, 39, 46) never complete anything.
CompletamentoData CompletaData(const QString& testo, int tasto);

// What a date field holds when the user leaves it: a date begun with the day alone ("14",
// "14/") takes the month and year of `oggi`, a day and month ("14/3", "14/03/") the year,
// a two-digit year its century. A text that would still be no date is left as typed, for the
// check that reads it to name.
QString CompletaDataInUscita(const QString& testo, const QDate& oggi);

// Windows code of a released Qt key, as far as the completion tells keys apart.
int CodiceTasto(int qtKey);

// A date entry field that completes the date as the user types it.
class TEditData : public TCampoTesto
{
    Q_OBJECT

public:
    explicit TEditData(QWidget* parent = nullptr);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    // Leaving the field completes a date begun with the day (CompletaDataInUscita).
    void focusOutEvent(QFocusEvent* event) override;
};

class TDataSetTabella;

// The same field bound to a date column of a data set (`campo` names the column): it shows the
// current row's date as day/month/year, completes what is typed, and writes it back into the
// row when the typing ends (Return or leaving the field), putting a browsing data set into
// edit first. An emptied field writes null; a text that is not a date is refused with a
// warning and the row keeps its value.
class TDBEditData : public TEditData
{
    Q_OBJECT
    Q_PROPERTY(QString campo READ campo WRITE setCampo)

public:
    explicit TDBEditData(QWidget* parent = nullptr);

    QString campo() const { return m_campo; }
    void setCampo(const QString& campo);
    TDataSetTabella* dataSet() const { return m_dataSet; }
    void setDataSet(TDataSetTabella* dataSet);

    // Shows the current row's value again (after the data set moved or was read anew).
    void Aggiorna();
    // Writes the text into the current row; false when it is not a date or the row could not
    // be edited.
    bool Scrivi();

private:
    QString m_campo;
    TDataSetTabella* m_dataSet = nullptr;
};

} // namespace core
