#pragma once

// The small makers of named widgets that windows building their controls in code share. Each
// makes its widget as a child of `padre`, under its objectName, and sets nothing else but what
// its arguments say.

#include "core/errori/guardia.h"
#include "core/ui/campo_testo.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>

namespace core {

// Whether a button takes Enter when it has the focus. `DelDialogo` leaves Qt's own rule: in a
// dialog the focused button takes Enter. `Escluso` turns that off (setAutoDefault(false)), so
// that Enter goes to the dialog's default button or stays with the field that has the focus.
// A library window that is no dialog (TFinestraModulo) gives Enter to its default button too,
// when it has one (QPushButton::setDefault).
enum class Invio { DelDialogo, Escluso };

template <typename W> W* Nominato(W* w, const QString& nome)
{
    w->setObjectName(nome);
    return w;
}

inline QPushButton* Pulsante(const QString& testo, const QString& nome, QWidget* padre,
                             Invio invio = Invio::DelDialogo)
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

// What sets a text field apart besides its name. The default is an editable field with no limit
// on its text or its width; a zero leaves that measure as the layout gives it.
struct FormaCampo
{
    // Shown, not typed into: Tab passes it by (keys typed after Tab would be lost in it), a
    // click still selects in it.
    bool solaLettura = false;
    bool senzaFuoco = false; // neither Tab nor a click gives it the focus
    int lunghezza = 0;       // the longest text it takes
    int larghezza = 0;       // its widest, in pixels
    int caratteri = 0;       // its widest: room for this many characters of its font
    int larghezzaMinima = 0; // its narrowest, in pixels
};

inline QLineEdit* Campo(const QString& nome, QWidget* padre, const FormaCampo& forma = {})
{
    auto* e = Nominato(new TCampoTesto(padre), nome);
    if (forma.solaLettura)
        e->setReadOnly(true);
    if (forma.senzaFuoco)
        e->setFocusPolicy(Qt::NoFocus);
    if (forma.lunghezza > 0)
        e->setMaxLength(forma.lunghezza);
    if (forma.larghezza > 0)
        e->setMaximumWidth(forma.larghezza);
    if (forma.caratteri > 0)
        e->setMaximumWidth(e->fontMetrics().averageCharWidth() * (forma.caratteri + 2) + 8);
    if (forma.larghezzaMinima > 0)
        e->setMinimumWidth(forma.larghezzaMinima);
    return e;
}

// A read-only box of decoded text beside a code: no Tab nor click gives it the focus.
// `caratteri`, when given, is its widest: room for that many characters of its font.
inline QLineEdit* Statico(const QString& nome, QWidget* padre, int caratteri = 0)
{
    return Campo(nome, padre, {.solaLettura = true, .senzaFuoco = true, .caratteri = caratteri});
}

// What sets a memo apart besides its name. Every memo passes the focus on at Tab, as the
// fields around it do (Ctrl+Tab still types a tab); a zero leaves that height as the layout
// gives it.
struct FormaMemo
{
    bool solaLettura = false;
    bool senzaFuoco = false; // neither Tab nor a click gives it the focus
    int altezzaMinima = 0;   // its lowest, in pixels
    int righe = 0;           // its lowest: room for this many lines of its font
    int altezzaMassima = 0;  // its highest, in pixels
};

inline QPlainTextEdit* Memo(const QString& nome, QWidget* padre, const FormaMemo& forma = {})
{
    auto* m = Nominato(new TMemoTesto(padre), nome);
    m->setReadOnly(forma.solaLettura);
    m->setTabChangesFocus(true);
    if (forma.senzaFuoco)
        m->setFocusPolicy(Qt::NoFocus);
    if (forma.altezzaMinima > 0)
        m->setMinimumHeight(forma.altezzaMinima);
    if (forma.righe > 0)
        m->setMinimumHeight(m->fontMetrics().lineSpacing() * forma.righe + 10);
    if (forma.altezzaMassima > 0)
        m->setMaximumHeight(forma.altezzaMassima);
    return m;
}

// A caption shown as a flat button that takes no focus; a click on it gives `campo`, when
// there is one, the focus.
inline QPushButton* Didascalia(const QString& testo, const QString& nome, QWidget* padre,
                               QWidget* campo = nullptr, Invio invio = Invio::DelDialogo)
{
    auto* b = Pulsante(testo, nome, padre, invio);
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    if (campo)
        Collega(b, &QPushButton::clicked, campo, [campo] { campo->setFocus(); });
    return b;
}

// `w` added to `layout`, for a widget made where it is laid out.
template <typename L, typename W> W* Disposto(L* layout, W* w)
{
    layout->addWidget(w);
    return w;
}

// `w` taking no focus, neither from Tab nor from a click.
template <typename W> W* SenzaFuoco(W* w)
{
    w->setFocusPolicy(Qt::NoFocus);
    return w;
}

// `w` shown but not usable.
template <typename W> W* Disattivato(W* w)
{
    w->setEnabled(false);
    return w;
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
