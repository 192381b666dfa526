/*
 * Drives a ForwardingPrompts subclass placed in front of a ScriptedPrompts. Answers are queued on
 * the scripted side first, then each box is called through the ui::Prompts interface, and finally
 * the record of what arrived is compared by kind, text and caption. The subclass counts the
 * passages through its hook.
 */
#include "platform/ui/forwarding_prompts.h"
#include "platform/ui/scripted_prompts.h"

#include <QColor>
#include <QFont>

#include <gtest/gtest.h>

namespace {

// Counts the boxes on their way, as a watcher of the prompts does.
class Contati : public ui::ForwardingPrompts
{
public:
    using ui::ForwardingPrompts::ForwardingPrompts;
    int passati = 0;

protected:
    void passing() override { ++passati; }
};

} // namespace

// Every box of the interface reaches the prompts behind with its texts, once, and their answer
// comes back: a box left to the interface's own default would answer as cancelled, or reach
// the prompts behind as another kind of box.
TEST(ForwardingPrompts, PassesEveryBoxOnOnceWithItsAnswer)
{
    using Kind = ui::ScriptedPrompts::Shown::Kind;
    // Declared before contati, so it is destroyed after the object that forwards to it.
    ui::ScriptedPrompts dietro;
    Contati contati(dietro);
    ui::Prompts& p = contati;

    // The answers are used in the order of the calls below: Yes for yesNo, No for yesNoCancel, Ok
    // for okCancel. The three message boxes before them must not use one up.
    dietro.pushAnswer(ui::Answer::Yes);
    dietro.pushAnswer(ui::Answer::No);
    dietro.pushAnswer(ui::Answer::Ok);
    dietro.pushInput(QStringLiteral("dopo"));
    // Open, save and folder boxes draw on the same queue, so these paths must follow the order of
    // the three calls.
    dietro.pushFile(QStringLiteral("/a.pdf"));
    dietro.pushFile(QStringLiteral("/b.pdf"));
    dietro.pushFile(QStringLiteral("/c"));
    dietro.pushColor(QColor(0, 128, 0));
    dietro.pushFont(QFont(QStringLiteral("DejaVu Serif"), 17));

    p.error(QStringLiteral("errore"));
    p.warning(QStringLiteral("avviso"));
    p.information(QStringLiteral("informazione"));
    EXPECT_TRUE(p.yesNo(QStringLiteral("sì o no")));
    EXPECT_EQ(p.yesNoCancel(QStringLiteral("sì, no o annulla")), ui::Answer::No);
    EXPECT_TRUE(p.okCancel(QStringLiteral("ok o annulla")));
    // Starts different from the queued answer, so the check fails if the new text is not written
    // back through the reference. The colour and the font below work the same way.
    QString valore = QStringLiteral("prima");
    EXPECT_TRUE(p.input(QStringLiteral("Titolo"), QStringLiteral("Nome:"), valore));
    EXPECT_EQ(valore, QStringLiteral("dopo"));
    EXPECT_EQ(p.openFile(QStringLiteral("Apri"), QStringLiteral("/inizio.pdf")), "/a.pdf");
    EXPECT_EQ(p.saveFile(QStringLiteral("Salva"), QStringLiteral("/nuovo.pdf")), "/b.pdf");
    EXPECT_EQ(p.openFolder(QStringLiteral("Cartella"), QStringLiteral("/")), "/c");
    QColor colore(Qt::white);
    EXPECT_TRUE(p.chooseColor(colore));
    EXPECT_EQ(colore, QColor(0, 128, 0));
    QFont carattere(QStringLiteral("DejaVu Sans"), 9);
    EXPECT_TRUE(p.chooseFont(carattere));
    EXPECT_EQ(carattere.pointSize(), 17);

    QVector<Kind> tipi;
    QStringList didascalie;
    for (const auto& s : dietro.shown) {
        tipi << s.kind;
        didascalie << s.caption;
    }
    EXPECT_EQ(tipi, QVector<Kind>({Kind::Error, Kind::Warning, Kind::Information, Kind::YesNo,
                                   Kind::YesNoCancel, Kind::OkCancel, Kind::Input, Kind::OpenFile,
                                   Kind::SaveFile, Kind::OpenFolder, Kind::ChooseColor,
                                   Kind::ChooseFont}));
    // For a colour or font box the recorded text is the value held before the answer, here white
    // and the 9 point font, which shows that the starting value was passed on too.
    EXPECT_EQ(dietro.texts(),
              QStringList({"errore", "avviso", "informazione", "sì o no", "sì, no o annulla",
                           "ok o annulla", "Nome:", "/inizio.pdf", "/nuovo.pdf", "/", "#ffffff",
                           QFont(QStringLiteral("DejaVu Sans"), 9).toString()}));
    EXPECT_EQ(didascalie, QStringList({"", "", "", "", "", "", "Titolo", "Apri", "Salva",
                                       "Cartella", "", ""}));
    // One passage for each of the twelve calls: a box that skipped the hook would give 11, one
    // that ran it twice 13.
    EXPECT_EQ(contati.passati, 12);
}
