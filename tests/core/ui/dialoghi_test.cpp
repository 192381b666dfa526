#include "core/ui/info_elab_form.h"
#include "core/ui/nim_forms.h"
#include "platform/ui/scripted_prompts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
