#include "platform/ui/scripted_prompts.h"

#include <gtest/gtest.h>

TEST(ScriptedPrompts, EmptyQueueChangesNothingAndScopeRestores)
{
    ui::Prompts* before = &ui::prompts();
    {
        ui::ScopedPrompts scripted;
        EXPECT_EQ(&ui::prompts(), &*scripted);
        {
            ui::ScopedPrompts inner;
            EXPECT_EQ(&ui::prompts(), &*inner);
        }
        EXPECT_EQ(&ui::prompts(), &*scripted);

        QString value = QStringLiteral("prima");
        EXPECT_FALSE(ui::prompts().yesNo(QStringLiteral("Procedere?")));
        EXPECT_EQ(ui::prompts().yesNoCancel(QStringLiteral("Salvare?")), ui::Answer::Cancel);
        EXPECT_FALSE(ui::prompts().input(QStringLiteral("Titolo"), QStringLiteral("Nome:"),
                                         value));
        EXPECT_EQ(value, QStringLiteral("prima"));

        scripted->pushAnswer(ui::Answer::Yes);
        scripted->pushInput(QStringLiteral("dopo"));
        scripted->pushInput(std::nullopt);
        EXPECT_TRUE(ui::prompts().yesNo(QStringLiteral("Di nuovo?")));
        EXPECT_TRUE(ui::prompts().input({}, QStringLiteral("Nome:"), value));
        EXPECT_EQ(value, QStringLiteral("dopo"));
        EXPECT_FALSE(ui::prompts().input({}, QStringLiteral("Nome:"), value));
        EXPECT_EQ(value, QStringLiteral("dopo"));

        EXPECT_EQ(scripted->texts(),
                  QStringList({"Procedere?", "Salvare?", "Nome:", "Di nuovo?", "Nome:", "Nome:"}));
        EXPECT_EQ(scripted->shown.at(2).caption, QStringLiteral("Titolo"));
    }
    EXPECT_EQ(&ui::prompts(), before);
}
