/*
 * Checks how a division's play layout passes through the save archive: stored at the current
 * version, read from older versions with fewer positions, and read with more positions than the
 * layout holds. The fixture fills the layout, BrigadeLinks gives the bytes that come before it,
 * and LayoutBytes builds a layout by hand, so a test can join them into a file of a chosen size.
 * The bytes are loaded into a fresh copy of the division. The current format has a count word
 * between the two parts, which the older ones lack.
 */
#include "tests/game/scenario/save/HqSaveFixture.h"

namespace unittest {
namespace {

class PlayLayoutTest : public HqSaveFixture {
protected:
    void SetUp() override {
        HqSaveFixture::SetUp();
        PlayLayout& layout = division->m_playLayout;
        for (int i = 0; i < PlayLayout::kWing; ++i) {
            // Left values start at 1 and right values at 100, so swapped wings or a slot left at
            // zero show up.
            layout.leftTaken[static_cast<size_t>(i)] = i + 1;
            layout.rightTaken[static_cast<size_t>(i)] = 100 + i;
        }
        for (FixedVec2& position : layout.positions)
            position = NextVec();
        for (uint8_t& filled : layout.filled)
            filled = static_cast<uint8_t>(Next(0, 255));
        layout.facing = NextVec();
        layout.aiByte = 9;
        layout.assigned[0] = brigade;
        // The array holds the whole left wing first: kWing is the first slot on the right and
        // kWing - 1 the last on the left.
        layout.assigned[PlayLayout::kWing] = artyHq;
        layout.assigned[PlayLayout::kWing - 1] = cavHq;
    }
    // The bytes of the division's links before its layout.
    std::string BrigadeLinks() {
        // The qualified call bypasses the division's own SerializeLinks and stores just the base
        // class part.
        return Store([&](SaveArchive& a) { division->CUnitBrig::SerializeLinks(a, 0); });
    }
    // A layout of `count` positions per wing, position i of the left wing
    // at (i, i) and of the right at (-i, -i), the left brigade of pair 1 the
    // brigade's id.
    std::string LayoutBytes(int count) const {
        std::string out;
        const auto word = [&](uint32_t value) {
            for (int i = 0; i < 4; ++i)
                out += static_cast<char>(value >> (8 * i));
        };
        const auto fixed = [&](int whole) {
            const auto raw = static_cast<uint64_t>(FixedPos::FromInt(whole).raw);
            word(static_cast<uint32_t>(raw));
            word(static_cast<uint32_t>(raw >> 32));
        };
        for (int wing = 0; wing < 2; ++wing)
            for (int i = 0; i < count; ++i)
                word(static_cast<uint32_t>(1000 * wing + i));
        for (int sign : {1, -1})
            for (int i = 0; i < count; ++i) {
                fixed(sign * i);
                fixed(sign * i);
            }
        out += std::string(2 * static_cast<size_t>(count), '\x01');
        fixed(0);
        fixed(1);
        out += '\x05';
        // Ids alternate left and right pair by pair, unlike the arrays above. Index 2 is thus the
        // left of pair 1, which loads into assigned[1]; 0xffffffff is -1 and loads as null.
        for (int i = 0; i < 2 * count; ++i)
            word(i == 2 ? static_cast<uint32_t>(brigade->m_id) : 0xffffffffu);
        return out;
    }
};

TEST_F(PlayLayoutTest, TheLayoutComesBackWithItsBrigades) {
    const std::string bytes = Store([&](SaveArchive& a) { division->SerializeLinks(a, 0); });
    ASSERT_EQ(bytes.substr(BrigadeLinks().size(), 4), std::string("\x0d\0\0\0", 4));
    auto copy = Fresh(*division);
    ASSERT_TRUE(Load(bytes, [&](SaveArchive& a) { copy->SerializeLinks(a, 0); }));
    const PlayLayout& a = division->m_playLayout;
    const PlayLayout& b = copy->m_playLayout;
    EXPECT_EQ(a.leftTaken, b.leftTaken);
    EXPECT_EQ(a.rightTaken, b.rightTaken);
    EXPECT_TRUE(a.positions == b.positions);
    EXPECT_EQ(a.filled, b.filled);
    EXPECT_TRUE(a.facing == b.facing);
    EXPECT_EQ(a.aiByte, b.aiByte);
    EXPECT_EQ(a.assigned, b.assigned);
}

TEST_F(PlayLayoutTest, OldFilesHoldFewerPositionsAndTheRestStays) {
    const struct {
        int32_t version;
        int count;
    } cases[] = {{0, 5}, {1, 12}, {2, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        auto copy = Fresh(*division);
        // Starting from the source's layout gives the slots an old file lacks a known value to
        // keep.
        copy->m_playLayout = division->m_playLayout;
        const std::string bytes = BrigadeLinks() + LayoutBytes(c.count);
        ASSERT_TRUE(Load(
            bytes, [&](SaveArchive& a) { copy->SerializeLinks(a, 0); }, c.version));
        const PlayLayout& kept = division->m_playLayout;
        const PlayLayout& read = copy->m_playLayout;
        const auto n = static_cast<size_t>(c.count);
        EXPECT_EQ(read.leftTaken[n - 1], c.count - 1);
        EXPECT_EQ(read.rightTaken[0], 1000);
        EXPECT_TRUE(read.positions[n - 1] == FixedVec2::FromInts(c.count - 1, c.count - 1));
        EXPECT_TRUE(read.positions[PlayLayout::kWing + n - 1] ==
                    FixedVec2::FromInts(1 - c.count, 1 - c.count));
        EXPECT_EQ(read.aiByte, 5);
        EXPECT_EQ(read.assigned[1], brigade);
        EXPECT_EQ(read.assigned[0], nullptr);
        // Slots from n up are not in the file. The largest old count, 12, fills slots 0 to 11, so
        // cavHq in slot 12 survives in each case.
        if (n < PlayLayout::kWing) {
            EXPECT_EQ(read.leftTaken[n], kept.leftTaken[n]);
            EXPECT_TRUE(read.positions[n] == kept.positions[n]);
            EXPECT_EQ(read.assigned[PlayLayout::kWing - 1], cavHq);
        }
    }
}

TEST_F(PlayLayoutTest, PositionsPastThirteenAreReadAndDropped) {
    std::string layout = LayoutBytes(15);
    const std::string bytes = BrigadeLinks() + std::string("\x0f\0\0\0", 4) + layout;
    auto copy = Fresh(*division);
    // Load also demands that no byte is left over, so the two surplus pairs must be consumed in
    // each array for the fields after them to line up.
    ASSERT_TRUE(Load(bytes, [&](SaveArchive& a) { copy->SerializeLinks(a, 0); }));
    const PlayLayout& read = copy->m_playLayout;
    EXPECT_EQ(read.leftTaken[12], 12);
    EXPECT_EQ(read.rightTaken[12], 1012);
    // Index 25 is 13 + 12, the last slot of the right wing.
    EXPECT_TRUE(read.positions[25] == FixedVec2::FromInts(-12, -12));
    EXPECT_EQ(read.aiByte, 5);
    EXPECT_EQ(read.assigned[1], brigade);
    // A count past the data fails.
    const std::string cut = BrigadeLinks() + std::string("\x10\0\0\0", 4) + layout;
    // A layout takes 50 bytes per pair plus 17: sixteen pairs need 817 bytes, and the fifteen here
    // give 767.
    EXPECT_FALSE(Load(cut, [&](SaveArchive& a) { copy->SerializeLinks(a, 0); }));
}

} // namespace
} // namespace unittest
