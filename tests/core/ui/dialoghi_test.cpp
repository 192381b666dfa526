#include "core/ui/info_elab_form.h"
#include "core/ui/nim_forms.h"
#include "core/ui/pulsante_salva.h"
#include "platform/ui/scripted_prompts.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace core;

TEST(TInfoElabForm, AnnullaAsksAndRecordsOnlyYes)
{
    ui::ScopedPrompts prompts;
    TInfoElabForm form;
    EXPECT_FALSE(form.Annullato);

    prompts->pushAnswer(ui::Answer::No);
    form.ButtonAnnulla->click();
    EXPECT_FALSE(form.Annullato);

    prompts->pushAnswer(ui::Answer::Yes);
    form.ButtonAnnulla->click();
    EXPECT_TRUE(form.Annullato);

    ASSERT_EQ(prompts->shown.size(), 2);
    EXPECT_EQ(prompts->shown.at(0).kind, ui::ScriptedPrompts::Shown::YesNo);
    EXPECT_EQ(prompts->texts(), QStringList(2, QStringLiteral("Annullare l'elaborazione?")));
}

TEST(TNimIn1Form, OkAndCancelSetEsito)
{
    TNimIn1Form form;
    EXPECT_EQ(form.Esito, 0);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Dialog"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Inserisci il valore:"));
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("Edit1"));

    QWidget* fuoco = nullptr;
    QTimer::singleShot(0, &form, [&form, &fuoco] {
        fuoco = form.focusWidget();
        form.Edit1->setText(QStringLiteral("42"));
        form.OKBtn->click();
    });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(form.Esito, 1);
    EXPECT_EQ(fuoco, form.Edit1);
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("42"));

    QTimer::singleShot(0, &form, [&form] { form.CancelBtn->click(); });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_EQ(form.Esito, 2);
}

TEST(TPulsanteSalva, ShowsTheSaveStateItIsGiven)
{
    QTemporaryDir cartella;
    const QString verde = cartella.filePath("Verde.bmp");
    QImage(4, 4, QImage::Format_RGB32).save(verde, "BMP");
    TPulsanteSalva pulsante;
    pulsante.Stato.Imposta(1, cartella.filePath("Rosso.bmp")); // no such picture
    EXPECT_EQ(pulsante.Tag(), 1);
    EXPECT_TRUE(pulsante.icon().isNull());
    EXPECT_TRUE(pulsante.styleSheet().contains("#c62828"));
    pulsante.Stato.Imposta(0, verde);
    EXPECT_EQ(pulsante.Tag(), 0);
    EXPECT_FALSE(pulsante.icon().isNull());
    EXPECT_TRUE(pulsante.styleSheet().isEmpty());
}
