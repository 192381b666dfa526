/*
 * Checks the helpers that build named widgets and adjust them in place. Fields are made from a
 * table of requested shapes and compared with the properties Qt then reports. Buttons are made
 * inside a dialog, where Enter handling matters, and then passed through the helpers that lay out,
 * take focus away and disable, each of which hands back its widget so calls can be chained.
 */
#include "core/ui/widget_nominati.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(WidgetNominati, IlCampoPrendeSoloLaFormaChiesta)
{
    struct Caso
    {
        const char* descrizione;
        core::FormaCampo forma;
        bool solaLettura;
        Qt::FocusPolicy fuoco;
        int lunghezza;
        int larghezzaMassima; // -1: the one the field's font gives for the characters asked
        int larghezzaMinima;
    };
    // An untouched field supplies the expected value of what a row does not ask for, so the table
    // follows the toolkit's own defaults.
    const QLineEdit vuoto;
    const Caso casi[] = {
        {"nulla", {}, false, vuoto.focusPolicy(), vuoto.maxLength(), vuoto.maximumWidth(), 0},
        // A click reaches it (to select and copy), Tab does not: keys typed after Tab would be
        // lost in it.
        {"sola lettura fuori dal giro di Tab",
         {.solaLettura = true},
         true,
         Qt::ClickFocus,
         vuoto.maxLength(),
         vuoto.maximumWidth(),
         0},
        {"sola lettura senza fuoco",
         {.solaLettura = true, .senzaFuoco = true},
         true,
         Qt::NoFocus,
         vuoto.maxLength(),
         vuoto.maximumWidth(),
         0},
        {"lunghezza e larghezze",
         {.lunghezza = 35, .larghezza = 80, .larghezzaMinima = 40},
         false,
         vuoto.focusPolicy(),
         35,
         80,
         40},
        {"larghezza in caratteri",
         {.caratteri = 10},
         false,
         vuoto.focusPolicy(),
         vuoto.maxLength(),
         -1,
         0},
    };
    QWidget padre;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.descrizione);
        QLineEdit* e = core::Campo(QStringLiteral("EditCodice"), &padre, c.forma);
        EXPECT_EQ(e->parent(), &padre);
        EXPECT_EQ(e->objectName(), QStringLiteral("EditCodice"));
        EXPECT_EQ(e->isReadOnly(), c.solaLettura);
        EXPECT_EQ(e->focusPolicy(), c.fuoco);
        EXPECT_EQ(e->maxLength(), c.lunghezza);
        // The formula fits only a request for ten characters: with an average width of 7 the limit
        // is 7 * 12 + 8 = 92. A row asking for another number would need its own.
        const int attesa = c.larghezzaMassima >= 0 ? c.larghezzaMassima
                                                   : e->fontMetrics().averageCharWidth() * 12 + 8;
        EXPECT_EQ(e->maximumWidth(), attesa);
        EXPECT_EQ(e->minimumWidth(), c.larghezzaMinima);
    }
}

TEST(WidgetNominati, IlPulsanteLasciaInvioAlDialogoSeNonLoEsclude)
{
    // It has to be a dialog: a QPushButton left to its default is autoDefault only when it has a
    // QDialog above it, so under a plain QWidget the first expectation would fail.
    QDialog d;
    auto* l = new QHBoxLayout(&d);
    QPushButton* predefinito =
        core::Pulsante(QStringLiteral("&Ok"), QStringLiteral("ButtonOk"), &d);
    QPushButton* escluso = core::Pulsante(QStringLiteral("&Trova"), QStringLiteral("ButtonTrova"),
                                          &d, core::Invio::Escluso);
    EXPECT_TRUE(predefinito->autoDefault());
    EXPECT_FALSE(escluso->autoDefault());
    EXPECT_EQ(predefinito->objectName(), QStringLiteral("ButtonOk"));
    EXPECT_EQ(predefinito->text(), QStringLiteral("&Ok"));

    // Getting the same pointer back allows creation and layout in one expression; index 0 shows
    // that the button really entered the layout.
    EXPECT_EQ(core::Disposto(l, predefinito), predefinito);
    EXPECT_EQ(l->indexOf(predefinito), 0);
    EXPECT_EQ(core::SenzaFuoco(escluso)->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(core::Disattivato(escluso)->isEnabled());
}
