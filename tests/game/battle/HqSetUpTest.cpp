// The set-up of the headquarters above the brigade from the order of battle:
// their AI intervals and the logged draws of their first countdowns, whose
// number and order every peer must share.
#include "tests/game/battle/CommandFixture.h"

#include "game/foundation/log/LoggedRand.h"

#include <gtest/gtest.h>

#include <vector>

namespace unittest {
namespace {

std::vector<int> drawTags;

int RecordDraw(int low, int, int tag) {
    drawTags.push_back(tag);
    return low;
}

class HqSetUp : public CommandFixture {
protected:
    void SetUp() override {
        drawTags.clear();
        LoggedRandScript = &RecordDraw;
        CommandFixture::SetUp();
        LoggedRandScript = nullptr;
    }
    void TearDown() override {
        LoggedRandScript = nullptr;
        CommandFixture::TearDown();
    }
};

TEST_F(HqSetUp, EachLevelDrawsItsCountdownsInOrder) {
    std::vector<int> countdownTags;
    for (const int tag : drawTags) {
        if (tag == 116 || tag == 109 || tag == 1131 || tag == 112)
            countdownTags.push_back(tag);
    }
    const std::vector<int> expected = {116, 109, 1131, 112, 116, 109, 1131, 116, 109, 116};
    EXPECT_EQ(countdownTags, expected) << "side, army, corps, division in roster order";
    const struct {
        const char* id;
        int32_t interval;
    } cases[] = {{"SIDE", 10800}, {"ARMY", 9000}, {"CORPS", 7200}, {"DIV", 7200}};
    for (const auto& c : cases)
        EXPECT_EQ(Named(c.id)->m_aiInterval, c.interval) << c.id;
    EXPECT_NE(dynamic_cast<CUnitSide*>(Named("SIDE")), nullptr);
    EXPECT_EQ(Division()->m_play, nullptr);
}

} // namespace
} // namespace unittest
