#include "game/app/shared/MpSession.h"

#include <gtest/gtest.h>

namespace {

OobKey Key(std::string text) {
    OobKey key;
    OobKey::Parse(text, key);
    return key;
}

class CommandingPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.players = {{"Anna", 100, Key("1,1,0,0,0,0")},
                           {"Bob", 100, Key("1,1,1,1,1,0")},
                           {"Cara", 100, Key("2,1,1,1,1,1")},
                           {"Dan", 100, Key("0,0,0,0,0,0")}};
        MpSession = &session;
    }
    void TearDown() override { MpSession = nullptr; }

    MultiplayerSession session;
};

TEST_F(CommandingPlayerTest, TheNearestPlayerAboveOrAtTheUnitHoldsIt) {
    const struct {
        const char* key;
        const char* player; // empty: nobody
    } cases[] = {
        {"1,1,1,1,1,1", "Bob"},  // under Anna's army, but Bob's brigade is nearer
        {"1,1,1,1,1,0", "Bob"},  // Bob's own key
        {"1,1,2,0,0,0", "Anna"}, // another corps of Anna's army
        {"2,1,1,1,1,1", "Cara"}, // exactly Cara's
        {"2,1,1,1,1,2", ""},     // a unit of side 2 that no player's command holds
        {"1,0,0,0,0,0", ""},     // the side is above every player
    };
    for (const auto& c : cases) {
        std::string name = "unchanged";
        const bool found = MpFindCommandingPlayer(Key(c.key), name);
        EXPECT_EQ(found, *c.player != '\0') << c.key;
        EXPECT_EQ(name, found ? c.player : "unchanged") << c.key;
    }
}

TEST_F(CommandingPlayerTest, OutsideAMultiplayerGameNobodyHoldsAUnit) {
    MpSession = nullptr;
    std::string name;
    EXPECT_FALSE(MpFindCommandingPlayer(Key("1,1,1,1,1,0"), name));
    EXPECT_EQ(name, "");
}

} // namespace
