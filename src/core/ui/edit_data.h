#pragma once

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

// Windows code of a released Qt key, as far as the completion tells keys apart.
int CodiceTasto(int qtKey);

// A date entry field that completes the date as the user types it.
class TEditData : public QLineEdit
{
    Q_OBJECT

public:
    explicit TEditData(QWidget* parent = nullptr);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
};

// The same field bound to a column of a data set; `campo` names the column.
class TDBEditData : public TEditData
{
    Q_OBJECT
    Q_PROPERTY(QString campo READ campo WRITE setCampo)

public:
    explicit TDBEditData(QWidget* parent = nullptr);

    QString campo() const { return m_campo; }
    void setCampo(const QString& campo) { m_campo = campo; }

private:
    QString m_campo;
};

} // namespace core
