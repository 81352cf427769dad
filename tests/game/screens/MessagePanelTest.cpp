// The message panel drawn on the memory device: its bevelled box (bars) and
// the glyphs of its lines, how messages enter and how they leave.
#include "tests/game/screens/GameFontsFixture.h"

#include "game/foundation/log/GameLog.h"
#include "game/map/BattleMap.h"
#include "game/screens/fonts/MessagePanel.h"

namespace {

class MessagePanelTest : public GameFontsTest {
protected:
    void SetUp() override {
        GameFontsTest::SetUp();
        TheMessagePanel = MessagePanel{};
        DebugLevel = 0;
        LoadFonts();
    }
    void TearDown() override {
        TheMessagePanel = MessagePanel{};
        DebugLevel = 0;
        GameFontsTest::TearDown();
    }
    // Draws one frame; the tops of the lines printed, one per glyph run.
    std::vector<long> Frame(const std::vector<std::string>& lines, int32_t ticks) {
        Memory().Log().Clear();
        float depth = 0.5f;
        DrawMessagePanel(lines, depth, ticks);
        EXPECT_FLOAT_EQ(depth, 0.49f);
        std::vector<long> tops;
        for (const QuadRect& glyph : Glyphs()) {
            if (tops.empty() || tops.back() != glyph[1])
                tops.push_back(glyph[1]);
        }
        return tops;
    }
    static std::vector<std::string> Messages() {
        return {TheMessagePanel.messages.begin(), TheMessagePanel.messages.end()};
    }
};

TEST_F(MessagePanelTest, EightMessagesShowFiveAtATimeAndLoseOnePerFrame) {
    for (int i = 1; i <= 8; ++i)
        AddMessage("", "m" + std::to_string(i));
    const struct {
        size_t left;
        std::string oldest;
    } frames[] = {{7, "m2"}, {6, "m3"}, {5, "m4"}, {5, "m4"}};
    for (const auto& f : frames) {
        EXPECT_EQ(Frame({}, 1).size(), 5u) << f.oldest;
        ASSERT_EQ(TheMessagePanel.messages.size(), f.left);
        EXPECT_EQ(TheMessagePanel.messages.front(), f.oldest);
    }
}

TEST_F(MessagePanelTest, ALoneMessageExpiresAfter7200Ticks) {
    AddMessage("", "hold");
    Frame({}, 7000);
    Frame({}, 200);
    EXPECT_EQ(Messages(), std::vector<std::string>{"hold"}) << "7200 ticks are not yet too old";
    Frame({}, 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(TheMessagePanel.age, 0);
}

TEST_F(MessagePanelTest, EmptyTextsAreDroppedAtTheNextDraw) {
    TheMessagePanel.messages = {"", ""};
    EXPECT_TRUE(Frame({}, 1).empty());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(MessagePanelTest, MessagesReachTheDebugListAndDebugMessagesNeedLevelTwo) {
    App.debugLines.clear();
    AddMessage("Officer", "Forward!");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Officer: Forward!"});
    EXPECT_EQ(App.debugLines, std::vector<std::string>{"Officer: Forward!"});
    DebugLevel = 1;
    AddDebugMessage("Net", "late");
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(App.debugLines.size(), 1u);
    DebugLevel = 2;
    AddDebugMessage("Net", "late");
    EXPECT_EQ(Messages().back(), "Net: late");
    EXPECT_EQ(App.debugLines.back(), "Net: late");
}

TEST_F(MessagePanelTest, ALongLineIsCutAtACharacterBoundaryForTheDebugList) {
    // Bytes 510 and 511 hold one two-byte character, which would be split.
    const std::string text = std::string(510, 'a') + "\xC3\xA9" + "b";
    AddMessage("", text);
    EXPECT_EQ(Messages().front(), text) << "the panel keeps the whole line";
    EXPECT_EQ(App.debugLines.back(), std::string(510, 'a'));
    EXPECT_EQ(CutAtCharBoundary("ab", 511), "ab");
}

TEST_F(MessagePanelTest, LinesAndTheInputLineStackUnderTheBox) {
    MessageColours = {Quorvane::QVGraphics::MakeColor(10, 20, 30), 0, 0};
    AddMessage("", "hello");
    App.chatMode = 1;
    App.chatText = "hi";
    const TextStyle plain = Style("Default", 'L', 1, 0);
    // The overlay line at 15 ends two pixels above it; the message follows
    // one pixel below the line's bottom and the chat line after it.
    EXPECT_EQ(Frame({"stat"}, 1), (std::vector<long>{15 - 9, 23 - 9, 31 - 9}));
    // The box: from the corner to the widest line + 5, down to where the
    // input line starts when measured (15, then + 7 + 1, then + 7 + 2).
    const int32_t right = 1 + Width(plain, "hello") + 5;
    const int32_t bottom = 15 + 8 + 9;
    const std::string box =
        "{{0,0," + std::to_string(right + 1) + "," + std::to_string(bottom + 1) + "}}";
    ASSERT_FALSE(Bars().empty());
    EXPECT_EQ(Bars().front(), box);
    App.chatMode = 0;
    App.commandInput = true;
    App.consoleText = "go";
    Frame({}, 1);
    const std::vector<QuadRect> glyphs = Glyphs();
    EXPECT_EQ(glyphs.size(), std::string("hello").size() + std::string("-go").size());
}

} // namespace
