#pragma once

// The small makers of named widgets that windows building their controls in code share. Each
// makes its widget as a child of `padre`, under its objectName, and sets nothing else but what
// its arguments say.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

namespace core {

// Whether a button takes Enter when it has the focus. `DelDialogo` leaves Qt's own rule: in a
// dialog the focused button takes Enter. `Escluso` turns that off (setAutoDefault(false)), so
// that Enter goes to the dialog's default button or stays with the field that has the focus.
enum class Invio { DelDialogo, Escluso };

template <typename W> W* Nominato(W* w, const QString& nome)
{
    w->setObjectName(nome);
    return w;
}

inline QPushButton* Pulsante(const QString& testo, const QString& nome, QWidget* padre,
                             Invio invio)
{
    auto* b = Nominato(new QPushButton(testo, padre), nome);
    if (invio == Invio::Escluso)
        b->setAutoDefault(false);
    return b;
}

// The buttons of one window or panel, made as Pulsante makes them: each a child of `padre`,
// taking Enter as `invio` says.
class TPulsanti
{
public:
    TPulsanti(QWidget* padre, Invio invio) : padre_(padre), invio_(invio) {}
    QPushButton* operator()(const QString& testo, const QString& nome) const
    {
        return Pulsante(testo, nome, padre_, invio_);
    }

private:
    QWidget* padre_;
    Invio invio_;
};

inline QCheckBox* Casella(const QString& testo, const QString& nome, QWidget* padre)
{
    return Nominato(new QCheckBox(testo, padre), nome);
}

inline QLineEdit* Campo(const QString& nome, QWidget* padre)
{
    return Nominato(new QLineEdit(padre), nome);
}

// A caption without a name; `stile`, when given, is its style sheet.
inline QLabel* Etichetta(const QString& testo, QWidget* padre, const char* stile = nullptr)
{
    auto* l = new QLabel(testo, padre);
    if (stile)
        l->setStyleSheet(QString::fromLatin1(stile));
    return l;
}

} // namespace core
