/*
 * Checks that a unit's references to other units survive a save and a load. Each test stores a
 * fixture unit or list into a byte string, reads it into a fresh object and compares the two.
 * References travel as four-byte ids, so the pointers that come back are the roster's own units,
 * not copies. Some tests also read or alter bytes at computed offsets, which ties them to the
 * exact order and width of the stored fields.
 */
#include "game/scenario/save/UnitLinks.h"
#include "game/units/UnitList.h"
#include "tests/game/scenario/save/SaveFixture.h"

namespace unittest {
namespace {

using UnitLinksTest = SaveFixture;

// The copy starts with a superior, so its null afterwards proves that a stored null link
// overwrites an old pointer. That link is the second word, bytes 4 to 7, and null is written as
// -1.
TEST_F(UnitLinksTest, LinksAndListsComeBackAsTheSameRosterUnits) {
    enemy->m_superior = nullptr;
    enemy->m_followUnit = battery;
    enemy->m_meleeTarget = cavalry;
    enemy->m_enemiesSeen.closestId = battery->m_id;
    enemy->m_enemiesSeen.closestDistance = FixedPos::FromInt(5);
    enemy->m_enemiesSeen.entries = {{battery->m_id, FixedPos::FromInt(5)},
                                    {cavalry->m_id, FixedPos::FromInt(9)}};
    const std::string bytes = Store([&](SaveArchive& a) { enemy->SerializeLinks(a, 0); });
    EXPECT_EQ(bytes.substr(4, 4), std::string("\xff\xff\xff\xff", 4));
    CUnit copy;
    copy.m_superior = brigade;
    ASSERT_TRUE(Load(bytes, [&](SaveArchive& a) { copy.SerializeLinks(a, 0); }));
    EXPECT_EQ(copy.m_superior, nullptr);
    EXPECT_EQ(copy.m_followUnit, battery);
    EXPECT_EQ(copy.m_meleeTarget, cavalry);
    EXPECT_EQ(copy.m_enemiesSeen.closestId, battery->m_id);
    EXPECT_EQ(copy.m_enemiesSeen.entries, enemy->m_enemiesSeen.entries);
    EXPECT_TRUE(copy.m_targets.entries.empty());
    EXPECT_EQ(copy.m_targets.closestId, -1);
}

TEST_F(UnitLinksTest, TheClosestEntryFollowsTheAddRule) {
    // Closest cavalry at 5: a routed regiment at 2 cannot take its place, a
    // present one can; the wagon at 9 only enters the map.
    NearUnitList list;
    list.closestId = cavalry->m_id;
    list.closestDistance = FixedPos::FromInt(5);
    list.entries = {{cavalry->m_id, FixedPos::FromInt(5)},
                    {wagon->m_id, FixedPos::FromInt(9)},
                    {enemy->m_id, FixedPos::FromInt(2)}};
    enemy->m_state = 12;
    ASSERT_FALSE(enemy->IsPresent());
    // The same bytes are loaded twice, with only the regiment's state changed in between. The
    // closest unit turns from the cavalry at 5 into the regiment at 2, so presence is judged on
    // the roster unit at load time, not when the list was stored.
    const std::string bytes = Store([&](SaveArchive& a) { SerializeNearUnitList(a, list); });
    NearUnitList read;
    ASSERT_TRUE(Load(bytes, [&](SaveArchive& a) { SerializeNearUnitList(a, read); }));
    EXPECT_EQ(read.entries, list.entries);
    EXPECT_EQ(read.closestId, cavalry->m_id);
    enemy->m_state = 0;
    ASSERT_TRUE(enemy->IsPresent());
    NearUnitList again;
    ASSERT_TRUE(Load(bytes, [&](SaveArchive& a) { SerializeNearUnitList(a, again); }));
    EXPECT_EQ(again.closestId, enemy->m_id);
    EXPECT_EQ(again.closestDistance.raw, FixedPos::FromInt(2).raw);
}

TEST_F(UnitLinksTest, AHeadquartersStoresItsListsInTheirOrder) {
    brigade->m_subordinates = {enemy, battery, cavalry};
    brigade->m_artillery.clear();
    brigade->m_supportUnits = {wagon};
    brigade->m_detachedUnits = {cavHq};
    brigade->m_routedUnits.clear();
    brigade->m_hiddenUnits = {artyHq, enemyGuns};
    brigade->m_engagedSub = nullptr;
    brigade->m_sightedEnemy = enemyGuns;
    brigade->m_targets.Clear();
    brigade->m_enemiesSeen.Clear();
    brigade->m_friendsNear.Clear();
    const std::string bytes = Store([&](SaveArchive& a) { brigade->SerializeLinks(a, 0); });
    // Two links, three empty lists, a link, then the headquarters' part.
    const size_t lists = 4 * 2 + 3 * (4 + 8 + 4) + 4 + 4;
    const auto word = [&](size_t at) {
        int32_t value = 0;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    };
    // The offset comes to 8 + 48 + 8 = 64. Each list is a four-byte count followed by four-byte
    // ids, so three subordinates take 16 bytes and the artillery count sits at +16.
    EXPECT_EQ(word(lists), 3);
    EXPECT_EQ(word(lists + 16), 0);
    EXPECT_EQ(word(lists + 20), 1);
    EXPECT_EQ(word(lists + 28), 1);
    EXPECT_EQ(word(lists + 36), 0);
    EXPECT_EQ(word(lists + 40), 2);
    EXPECT_EQ(word(lists + 52), 1);
    EXPECT_EQ(word(lists + 56), enemyGuns->m_id);

    CUnitBrig copy;
    ASSERT_TRUE(Load(bytes, [&](SaveArchive& a) { copy.SerializeLinks(a, 0); }));
    EXPECT_EQ(copy.m_subordinates, brigade->m_subordinates);
    EXPECT_EQ(copy.m_supportUnits, brigade->m_supportUnits);
    EXPECT_EQ(copy.m_detachedUnits, brigade->m_detachedUnits);
    EXPECT_EQ(copy.m_hiddenUnits, brigade->m_hiddenUnits);
    EXPECT_EQ(copy.m_sightedEnemy, enemyGuns);

    // Ids naming no roster unit: the single link is none, the lists skip them.
    std::string bad = bytes;
    const char off[] = "\x10\x27\0\0";
    // These bytes are 10000 in little-endian order. At +8 they replace the second subordinate, the
    // battery, and at +56 the sighted enemy.
    bad.replace(lists + 8, 4, off, 4);
    bad.replace(lists + 56, 4, off, 4);
    CUnitBrig damaged;
    damaged.m_sightedEnemy = enemy;
    ASSERT_TRUE(Load(bad, [&](SaveArchive& a) { damaged.SerializeLinks(a, 0); }));
    EXPECT_EQ(damaged.m_subordinates, (std::vector<CUnit*>{enemy, cavalry}));
    EXPECT_EQ(damaged.m_sightedEnemy, nullptr);
}

TEST_F(UnitLinksTest, TheIdentifierIsEnteredOnlyWhenAsked) {
    enemy->m_idName = "Fresh";
    const std::string bytes = Store([&](SaveArchive& a) { enemy->SerializeLinks(a, 0); });
    CUnit copy;
    copy.m_id = enemy->m_id;
    copy.m_idName = "Fresh";
    ASSERT_TRUE(Load(bytes, [&](SaveArchive& a) { copy.SerializeLinks(a, 0); }));
    // Names are filed in upper case. The second argument decides: 0 leaves the table alone, 1
    // files the name under the copy's id.
    EXPECT_FALSE(TheUnitList.unitIdsByName.contains("FRESH"));
    ASSERT_TRUE(Load(bytes, [&](SaveArchive& a) { copy.SerializeLinks(a, 1); }));
    EXPECT_EQ(TheUnitList.unitIdsByName.at("FRESH"), enemy->m_id);
}

TEST_F(UnitLinksTest, ListCountsPastTheDataFail) {
    brigade->m_subordinates = {enemy};
    std::string bytes = Store([&](SaveArchive& a) { brigade->SerializeLinks(a, 0); });
    // This is 64 again, which holds only while the brigade's three near lists are empty.
    const size_t lists = 4 * 2 + 3 * (4 + 8 + 4) + 4 + 4;
    // The counts read as -1 and 1048576, the latter far more ids than the data holds. The explicit
    // length 4 is needed because the second string begins with zero bytes.
    for (const char* count : {"\xff\xff\xff\xff", "\0\0\x10\0"}) {
        std::string bad = bytes;
        bad.replace(lists, 4, count, 4);
        CUnitBrig copy;
        EXPECT_FALSE(Load(bad, [&](SaveArchive& a) { copy.SerializeLinks(a, 0); }));
        EXPECT_TRUE(copy.m_subordinates.empty());
    }
}

} // namespace
} // namespace unittest
