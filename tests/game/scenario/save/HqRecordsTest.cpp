/*
 * Checks the part that headquarters units add after the base unit record. Units are filled, stored
 * and loaded into fresh units of the same class, first as plain round trips and then with bytes
 * patched at known offsets. UnitPart measures the base record, so additions are found at that
 * offset plus one of the constants below. The base record varies in length with the unit's
 * content, so it has to be measured with the unit in the state in which it was stored.
 */
#include "tests/game/scenario/save/HqSaveFixture.h"

#include <typeinfo>

namespace unittest {
namespace {

class HqRecordsTest : public HqSaveFixture {
protected:
    std::string StoreUnit(CUnit& unit) {
        return Store([&](SaveArchive& a) { unit.Serialize(a); });
    }
    bool LoadUnit(const std::string& bytes, CUnit& unit, int32_t version = SaveArchive::kVersion) {
        return Load(
            bytes, [&](SaveArchive& a) { unit.Serialize(a); }, version);
    }
    // Where the headquarters additions start.
    size_t UnitPart(CUnit& unit) {
        // The qualified call bypasses the virtual override and writes the base record alone.
        return Store([&](SaveArchive& a) { unit.CUnit::Serialize(a); }).size();
    }
    // Four bytes, lowest first, as the archive stores an int: 3 gives 03 00 00 00 and -1 gives
    // four ff bytes. WordAt is the inverse.
    static std::string Word(int32_t value) {
        std::string out;
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
        return out;
    }
    // Starts at the highest byte and shifts down to the lowest. The cast to uint8_t keeps bytes of
    // 0x80 and above from being sign-extended.
    static int32_t WordAt(const std::string& bytes, size_t at) {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
        return static_cast<int32_t>(value);
    }
};

// Offsets in the brigade's additions.
constexpr size_t kMemoryCount = 0;
// The AI memory takes a 4-byte count and ten 4-byte values, 44 bytes in all, and then the count is
// stored once more.
constexpr size_t kCountRepeat = 44;
constexpr size_t kOrderName = 145;
// 145 + 256 = 401. Inside this namespace the name means this byte offset, not the index that
// HqSaveFixture.h uses under the same name.
constexpr size_t kPersonalityId = kOrderName + 256;
// 401 plus the 81 bytes from the personality id on makes 482.
constexpr size_t kBrigadeAdditions = kPersonalityId + 4 + 8 + 16 + 32 + 20 + 1;

TEST_F(HqRecordsTest, EveryHeadquartersClassRoundTripsFieldByField) {
    for (CUnitBrig* hq :
         std::initializer_list<CUnitBrig*>{brigade, artyHq, cavHq, division, corps, army, side}) {
        SCOPED_TRACE(hq->m_idName);
        FillHq(*hq);
        auto copy = Fresh(*hq);
        ASSERT_TRUE(LoadUnit(StoreUnit(*hq), *copy));
        // Shows that Fresh built the real class of the unit, although the loop sees each one as a
        // CUnitBrig.
        EXPECT_EQ(typeid(*copy), typeid(*hq));
        ExpectSameHq(*hq, *copy);
    }
}

TEST_F(HqRecordsTest, TheBrigadeAdditionsKeepTheirLayout) {
    FillHq(*brigade);
    for (int i = 0; i < 10; ++i)
        brigade->m_aiMemory[static_cast<size_t>(i)] = i + 1;
    brigade->m_order = nullptr;
    brigade->m_orderPersonality = nullptr;
    const std::string bytes = StoreUnit(*brigade);
    const size_t at = UnitPart(*brigade);
    ASSERT_EQ(bytes.size(), at + kBrigadeAdditions);
    EXPECT_EQ(WordAt(bytes, at + kMemoryCount), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(WordAt(bytes, at + 4 + 4 * static_cast<size_t>(i)), i + 1);
    EXPECT_EQ(WordAt(bytes, at + kCountRepeat), 10);
    EXPECT_EQ(bytes.substr(at + kOrderName, 256), std::string(256, '\0'));
    EXPECT_EQ(WordAt(bytes, at + kPersonalityId), -1);
    auto copy = Fresh(*brigade);
    // The copy starts with an order and a personality, so the null results below come from the
    // load and not from a new unit's defaults.
    copy->m_order = advance;
    copy->m_orderPersonality = bold;
    ASSERT_TRUE(LoadUnit(bytes, *copy));
    EXPECT_EQ(copy->m_order, nullptr);
    EXPECT_EQ(copy->m_orderPersonality, nullptr);
    // An order the tables do not hold is none.
    brigade->m_order = advance;
    std::string unknown = StoreUnit(*brigade);
    // Changing the first letter of the stored order name gives one that the order table lacks.
    unknown[at + kOrderName] = 'Q';
    copy->m_order = advance;
    ASSERT_TRUE(LoadUnit(unknown, *copy));
    EXPECT_EQ(copy->m_order, nullptr);
}

TEST_F(HqRecordsTest, AiMemoryCountsOtherThanTenKeepAtMostTen) {
    FillHq(*brigade);
    const std::string bytes = StoreUnit(*brigade);
    const size_t at = UnitPart(*brigade);
    // Rewrites the record as if it held another number of values. For 3 it removes the last 28 of
    // the 40 value bytes; for 12 it adds 8 filler bytes after the tenth value. The repeated count
    // further on stays at 10.
    const auto withCount = [&](int32_t count) {
        std::string changed = bytes;
        changed.replace(at, 4, Word(count));
        if (count < 10)
            changed.erase(at + 4 + 4 * static_cast<size_t>(count),
                          4 * (10 - static_cast<size_t>(count)));
        else
            changed.insert(at + 44, std::string(4 * (static_cast<size_t>(count) - 10), '\x55'));
        return changed;
    };
    auto copy = Fresh(*brigade);
    copy->m_aiMemory.fill(-7);
    ASSERT_TRUE(LoadUnit(withCount(3), *copy));
    EXPECT_EQ(copy->m_aiMemory[2], brigade->m_aiMemory[2]);
    // Entries beyond the stored count keep what the unit had before.
    EXPECT_EQ(copy->m_aiMemory[3], -7);
    // A field that comes after the memory still matches, so the reader took exactly the shortened
    // amount. The taskKind check does the same for the two surplus values, which must be skipped.
    EXPECT_EQ(copy->m_headCount, brigade->m_headCount);
    ASSERT_TRUE(LoadUnit(withCount(12), *copy));
    EXPECT_EQ(copy->m_aiMemory, brigade->m_aiMemory);
    EXPECT_EQ(copy->m_taskKind, brigade->m_taskKind);
    std::string negative = bytes;
    negative.replace(at, 4, Word(-1));
    EXPECT_FALSE(LoadUnit(negative, *copy));
    std::string huge = bytes;
    huge.replace(at, 4, Word(0x7fffffff));
    EXPECT_FALSE(LoadUnit(huge, *copy));
}

TEST_F(HqRecordsTest, AVersionThreeFileLeavesTheAiMemoryAlone) {
    // A unit part that reads alike in version 3: no figures, no weapon and
    // no formation, whose empty name version 3 files do not hold.
    brigade->m_figureCount = 0;
    brigade->m_weapon = -1;
    brigade->m_formation = nullptr;
    brigade->m_flagSprite = brigade->m_flag2Sprite = brigade->m_flagEffectSprite = nullptr;
    brigade->m_aiMemory.fill(42);
    brigade->m_aiValueA = 1234;
    std::string bytes = StoreUnit(*brigade);
    // Finds the four ff bytes of the absent weapon, followed by the empty formation name's length
    // and three empty 256-byte sprite names. The next erase takes out that length.
    const size_t formation =
        bytes.find(std::string("\xff\xff\xff\xff", 4) + std::string(4 + 3 * 256, '\0'));
    ASSERT_NE(formation, std::string::npos);
    bytes.erase(formation + 4, 4);
    // The base record is now 4 bytes shorter than the one UnitPart measures. The 44 bytes removed
    // here are the memory count and its ten values.
    const size_t at = UnitPart(*brigade) - 4;
    bytes.erase(at, 44);
    auto copy = Fresh(*brigade);
    copy->m_aiMemory.fill(-7);
    ASSERT_TRUE(LoadUnit(bytes, *copy, 3));
    EXPECT_EQ(copy->m_aiMemory[0], -7);
    EXPECT_EQ(copy->m_aiMemory[9], -7);
    EXPECT_EQ(copy->m_aiValueA, 1234);
}

TEST_F(HqRecordsTest, ThePlayIsFoundByValue) {
    // This record is not in the table, so a pointer into plays can come only from a look-up by
    // value.
    VuxPlayRecord stored{};
    const struct {
        int32_t value;
        int tableSize;
        const VuxPlayRecord* expected;
    } cases[] = {{40, 3, &plays[2]},
                 {40, 2, &plays[1]},
                 {10, 3, &plays[0]},
                 {40, 0, nullptr},
                 {-1, 3, nullptr}};
    const std::vector<const VuxPlayRecord*> all = UnitRules.battlePlans.aiValues;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        stored.value = c.value;
        division->m_play = c.value >= 0 ? &stored : nullptr;
        const std::string bytes = StoreUnit(*division);
        // The table is cut after storing, so the change affects the load alone.
        UnitRules.battlePlans.aiValues.assign(all.begin(), all.begin() + c.tableSize);
        auto copy = Fresh(*division);
        copy->m_play = &plays[0];
        ASSERT_TRUE(LoadUnit(bytes, *copy));
        EXPECT_EQ(copy->m_play, c.expected);
        UnitRules.battlePlans.aiValues = all;
    }
}

TEST_F(HqRecordsTest, AnArmyWithoutPlanStoresMinusOneAndLoadsNone) {
    FillHq(*army);
    army->m_plan = nullptr;
    army->m_objectiveList.clear();
    const std::string bytes = StoreUnit(*army);
    // The record ends with two words of -1 for the absent plan and a zero count for the empty
    // objective list.
    EXPECT_EQ(bytes.substr(bytes.size() - 12), Word(-1) + Word(-1) + Word(0));
    auto copy = Fresh(*army);
    copy->m_plan = plan20;
    copy->m_objectiveList = {1, 2};
    ASSERT_TRUE(LoadUnit(bytes, *copy));
    EXPECT_EQ(copy->m_plan, nullptr);
    EXPECT_TRUE(copy->m_objectiveList.empty());
}

TEST_F(HqRecordsTest, CutRecordsAndCountsPastTheDataFailWithoutCrashing) {
    FillHq(*army);
    const std::string bytes = StoreUnit(*army);
    for (size_t length = UnitPart(*army); length < bytes.size(); length += 5) {
        auto copy = Fresh(*army);
        EXPECT_FALSE(LoadUnit(bytes.substr(0, length), *copy)) << length;
    }
    // The army list count is the record's last count; the artillery point
    // count comes after the brigade additions and two ints.
    const size_t pointCount = UnitPart(*army) + kBrigadeAdditions + 8;
    ASSERT_EQ(WordAt(bytes, pointCount), 3);
    // The list is last, so its count lies one word plus the list's length in words before the end:
    // 20 bytes for the four objectives FillHq sets.
    const size_t listCount = bytes.size() - 4 * (1 + army->m_objectiveList.size());
    // The list count of 5 is just one above the four stored, so the data ends one word short.
    for (const auto& [offset, value] : {std::pair{pointCount, 0x10000}, std::pair{pointCount, -1},
                                        std::pair{listCount, 5}, std::pair{listCount, -3}}) {
        std::string bad = bytes;
        bad.replace(offset, 4, Word(value));
        auto copy = Fresh(*army);
        EXPECT_FALSE(LoadUnit(bad, *copy)) << offset << " " << value;
    }
}

} // namespace
} // namespace unittest
