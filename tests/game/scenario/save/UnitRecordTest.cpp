/*
 * Checks the full stored record of a unit: round trips, older file versions and damaged data. A
 * test changes a fixture unit, turns it into bytes with StoreUnit, often edits those bytes, and
 * reads them with LoadUnit into a unit of the same class from Fresh. The edits rely on fixed
 * offsets in the current layout, so adding, removing or resizing a stored field means working out
 * those sums again. Older versions are imitated by cutting the newer fields out of a current
 * record.
 */
#include "game/map/Arsenal.h"
#include "game/units/FormationTable.h"
#include "game/units/UnitCreation.h"
#include "tests/game/scenario/save/SaveFixture.h"

#include <memory>

namespace unittest {
namespace {

class UnitRecordTest : public SaveFixture {
protected:
    // A new unit of the same class, made as the unit section makes it.
    static std::unique_ptr<CUnit> Fresh(const CUnit& like) {
        // The unique_ptr takes ownership of the raw pointer, so each test's copy is deleted when
        // it goes out of scope.
        return std::unique_ptr<CUnit>(CreateUnit(like.m_classType->name, like.m_key, true));
    }
    std::string StoreUnit(CUnit& unit) {
        return Store([&](SaveArchive& a) { unit.Serialize(a); });
    }
    // The version tells the archive which layout to expect; it does not convert the bytes, so a
    // test passing an older one must reshape them first.
    bool LoadUnit(const std::string& bytes, CUnit& unit, int32_t version = SaveArchive::kVersion) {
        return Load(
            bytes, [&](SaveArchive& a) { unit.Serialize(a); }, version);
    }
    // Searches from the end, because the same text may also occur earlier in the record. The
    // result points at the first character, so callers subtract 4 to reach the length stored
    // before it. A miss is reported but does not stop the test.
    static size_t Find(const std::string& bytes, const std::string& text) {
        const size_t at = bytes.rfind(text);
        EXPECT_NE(at, std::string::npos) << text;
        return at;
    }
};

TEST_F(UnitRecordTest, EveryLineClassRoundTripsFieldByField) {
    battery->m_munition = 2;
    battery->m_fireMode = kFireHold;
    battery->m_limberState = kUnlimbering;
    battery->m_limberCountdown = 77;
    battery->m_fixedMunition = 1;
    battery->m_ammoStock = {5, 6, 7, 8};
    cavalry->m_mounted = 0;
    cavalry->m_remountTime = 4321;
    cavalry->m_horseHolders = 12;
    for (CUnit* unit : {enemy, static_cast<CUnit*>(battery), static_cast<CUnit*>(cavalry),
                        static_cast<CUnit*>(wagon)}) {
        SCOPED_TRACE(unit->m_idName);
        Fill(*unit);
        // The recorded flag is set before storing to show that a load clears it. It is then
        // cleared on the original too, as the comparison would otherwise differ in that one bit.
        unit->m_unitFlags |= kUnitRecorded;
        const std::string bytes = StoreUnit(*unit);
        auto copy = Fresh(*unit);
        // A sound slot belongs to the running game, so the load must drop even one the copy
        // already holds and leave -1.
        copy->m_loopSfxSlot.Assign(3);
        ASSERT_TRUE(LoadUnit(bytes, *copy));
        EXPECT_EQ(copy->m_unitFlags & kUnitRecorded, 0);
        unit->m_unitFlags &= static_cast<uint8_t>(~kUnitRecorded);
        ExpectSameUnit(*unit, *copy);
        EXPECT_EQ(copy->m_loopSfxSlot.Slot(), -1);
        EXPECT_EQ(copy->m_stateSfxSlot.Slot(), -1);
    }
    auto* guns = static_cast<CArty*>(Fresh(*battery).release());
    // Takes ownership before the ASSERT below, which returns from the test on failure and would
    // otherwise leak the battery.
    std::unique_ptr<CUnit> owner(guns);
    ASSERT_TRUE(LoadUnit(StoreUnit(*battery), *guns));
    EXPECT_EQ(guns->m_munition, 2);
    EXPECT_EQ(guns->m_fireMode, kFireHold);
    EXPECT_EQ(guns->m_limberState, kUnlimbering);
    EXPECT_EQ(guns->m_limberCountdown, 77);
    EXPECT_EQ(guns->m_fixedMunition, 1);
    EXPECT_EQ(guns->m_ammoStock, (std::array<int32_t, 4>{5, 6, 7, 8}));
    auto horse = Fresh(*cavalry);
    ASSERT_TRUE(LoadUnit(StoreUnit(*cavalry), *horse));
    EXPECT_EQ(static_cast<CCav&>(*horse).m_mounted, 0);
    EXPECT_EQ(static_cast<CCav&>(*horse).m_remountTime, 4321);
    EXPECT_EQ(static_cast<CCav&>(*horse).m_horseHolders, 12);
}

// Each bad value is replaced on its own: munition 9 becomes 3, fire mode -2 becomes the AI's
// choice and limber state 4 becomes limbered. The record as a whole still loads.
TEST_F(UnitRecordTest, BatteryValuesOutOfRangeTakeANewBatterys) {
    battery->m_munition = 9;
    battery->m_fireMode = -2;
    battery->m_limberState = 4;
    auto copy = Fresh(*battery);
    ASSERT_TRUE(LoadUnit(StoreUnit(*battery), *copy));
    auto& guns = static_cast<CArty&>(*copy);
    EXPECT_EQ(guns.m_munition, 3);
    EXPECT_EQ(guns.m_fireMode, kFireAiChoice);
    EXPECT_EQ(guns.m_limberState, kLimbered);
}

TEST_F(UnitRecordTest, AHeadCountOfZeroIsStoredAsZeroAndHeldAsOne) {
    enemy->m_menStart = 0;
    const std::string bytes = StoreUnit(*enemy);
    // Storing changes the source unit as well: the bytes keep the zero, while the unit in memory
    // is raised to 1.
    EXPECT_EQ(enemy->m_menStart, 1);
    // Names, key, ids, counts, flags, identifier, a FixedPos and six ints.
    const size_t headCount = 256 * 3 + 7 + 2 * 3 + 4 * 5 + 1 + 8 + 4 * 6;
    EXPECT_EQ(bytes.substr(headCount, 4), std::string(4, '\0'));
    auto copy = Fresh(*enemy);
    ASSERT_TRUE(LoadUnit(bytes, *copy));
    EXPECT_EQ(copy->m_menStart, 1);
}

TEST_F(UnitRecordTest, FiguresPastTwoHundredLandInTheLastSlot) {
    enemy->m_men.assign(250, ManRecord{});
    // Each figure carries its own index, so the survivor of the last slot can be told. Figures 199
    // to 249 all go to slot 199, each over the one before, which leaves 249 there.
    for (size_t i = 0; i < 250; ++i)
        enemy->m_men[i].men = static_cast<int16_t>(i);
    enemy->m_figureCount = 250;
    auto copy = Fresh(*enemy);
    ASSERT_TRUE(LoadUnit(StoreUnit(*enemy), *copy));
    EXPECT_EQ(copy->m_figureCount, 200);
    EXPECT_EQ(copy->m_figureSlots, 200);
    ASSERT_EQ(copy->m_men.size(), 200u);
    EXPECT_EQ(copy->m_men[198].men, 198);
    EXPECT_EQ(copy->m_men[199].men, 249);
}

TEST_F(UnitRecordTest, AFewFiguresStillGetTwoSlots) {
    enemy->m_men.resize(1);
    enemy->m_figureCount = 1;
    auto copy = Fresh(*enemy);
    ASSERT_TRUE(LoadUnit(StoreUnit(*enemy), *copy));
    EXPECT_EQ(copy->m_figureCount, 1);
    EXPECT_EQ(copy->m_men.size(), 2u);
}

TEST_F(UnitRecordTest, TheFormationIsFoundByNameSinceVersionTwentyAndByIdBefore) {
    ASSERT_NE(enemy->m_formation, nullptr);
    const FormationDef* own = enemy->m_formation;
    const FormationDef* other = &App.drills->formations[own->id == 0 ? 1 : 0];
    std::string bytes = StoreUnit(*enemy);
    // Points at the length before the formation name; the formation id is the four bytes ahead of
    // that. Only the id's lowest byte is replaced, which is enough while both ids are small.
    const size_t name = Find(bytes, own->name) - 4;
    // Version 20: the id in the file does not count.
    std::string wrongId = bytes;
    wrongId[name - 4] = static_cast<char>(other->id);
    auto byName = Fresh(*enemy);
    ASSERT_TRUE(LoadUnit(wrongId, *byName, 20));
    EXPECT_EQ(byName->m_formation, own);
    // Version 19 files hold no name.
    std::string old = wrongId;
    // Removes the length and the characters together, so what follows moves up to where a version
    // 19 reader looks for it.
    old.erase(name, 4 + own->name.size());
    auto byId = Fresh(*enemy);
    ASSERT_TRUE(LoadUnit(old, *byId, 19));
    EXPECT_EQ(byId->m_formation, other);
}

TEST_F(UnitRecordTest, AVersionFiveFileHoldsTheWeaponIndexAndShorterFigures) {
    Fill(*enemy);
    // With no way points the figures start straight after the zero count, which the offset of the
    // first figure below depends on.
    enemy->m_waypoints.clear();
    for (ManRecord& man : enemy->m_men)
        man.fortSlot = 7;
    std::string bytes = StoreUnit(*enemy);
    // The weapon name becomes its index, each figure loses its last byte and
    // the formation its name.
    const std::string weapon = App.arsenal->WeaponName(enemy->m_weapon);
    char index[4] = {static_cast<char>(enemy->m_weapon), 0, 0, 0};
    bytes.replace(855, 4 + weapon.size(), index, 4);
    // The weapon is now a four-byte index at 855, followed by 281 bytes of fixed fields and the
    // way point count, so the figures start at 1144.
    const size_t men = 855 + 4 + 281 + 4;
    // Goes from the last figure to the first, so that each cut leaves the offsets of the earlier
    // 84-byte figures valid. For the second figure the byte removed is 1144 + 168 - 1 = 1311.
    for (size_t i = enemy->m_men.size(); i > 0; --i)
        bytes.erase(men + i * 84 - 1, 1);
    const std::string& formation = enemy->m_formation->name;
    bytes.erase(Find(bytes, formation) - 4, 4 + formation.size());
    auto copy = Fresh(*enemy);
    copy->m_weapon = -1;
    ASSERT_TRUE(LoadUnit(bytes, *copy, 5));
    EXPECT_EQ(copy->m_weapon, enemy->m_weapon);
    EXPECT_EQ(copy->m_formation, enemy->m_formation);
    ASSERT_EQ(copy->m_men.size(), enemy->m_men.size());
    // The stored figures had 7 here, so 255 is the value given when the file lacks the byte.
    // Checking the second figure also shows that the shorter stride was used.
    EXPECT_EQ(copy->m_men[1].fortSlot, 255);
    EXPECT_EQ(copy->m_men[1].meleeTicks, enemy->m_men[1].meleeTicks);
    EXPECT_EQ(copy->m_scriptEvent, enemy->m_scriptEvent);
}

TEST_F(UnitRecordTest, AnUnknownFormationLeavesNoneAndTheRestIsRead) {
    Fill(*enemy);
    std::string bytes = StoreUnit(*enemy);
    const std::string& name = enemy->m_formation->name;
    // The replacement has the same length, so the stored length stays right and only the lookup by
    // name fails.
    bytes.replace(Find(bytes, name), name.size(), std::string(name.size(), 'Q'));
    auto copy = Fresh(*enemy);
    ASSERT_TRUE(LoadUnit(bytes, *copy));
    EXPECT_EQ(copy->m_formation, nullptr);
    EXPECT_EQ(copy->m_scriptEvent, enemy->m_scriptEvent);
}

TEST_F(UnitRecordTest, CarryOverKeepsTheFlagsTheUnitWasMadeWith) {
    auto copy = Fresh(*enemy);
    GfxSprite* own = SpriteTable["FLAG_SIDE1"].get();
    copy->m_flagSprite = own;
    archive.carryOver = true;
    ASSERT_TRUE(LoadUnit(StoreUnit(*enemy), *copy));
    archive.carryOver = false;
    EXPECT_EQ(copy->m_flagSprite, own);
    ASSERT_TRUE(LoadUnit(StoreUnit(*enemy), *copy));
    EXPECT_EQ(copy->m_flagSprite, enemy->m_flagSprite);
    // Without this difference the check under carry-over would prove nothing, since both flags
    // would be the same sprite.
    EXPECT_NE(enemy->m_flagSprite, own);
}

TEST_F(UnitRecordTest, BadStoredValuesAreBroughtIntoRange) {
    std::string bytes = StoreUnit(*enemy);
    // The state code follows the names, ids, flags, a FixedPos and nine ints.
    const size_t state = 256 * 3 + 7 + 2 * 3 + 4 * 5 + 1 + 8 + 4 * 9;
    // The offset is 846. Writing 13 there changes the low byte of the state code, and the load
    // turns it into 0.
    bytes[state] = 13;
    const std::string weapon = App.arsenal->WeaponName(enemy->m_weapon);
    bytes.replace(Find(bytes, weapon), weapon.size(), std::string(weapon.size(), 'Z'));
    auto copy = Fresh(*enemy);
    ASSERT_TRUE(LoadUnit(bytes, *copy));
    EXPECT_EQ(copy->m_state, 0);
    EXPECT_EQ(copy->m_weapon, -1);
}

TEST_F(UnitRecordTest, CutOrOverlongRecordsFailWithoutCrashing) {
    Fill(*battery);
    const std::string bytes = StoreUnit(*battery);
    // Steps of 13 cut the record at many places, within fields as well as between them. The length
    // stays below the full size, so every one of these loads has to fail.
    for (size_t length = 0; length < bytes.size(); length += 13) {
        auto copy = Fresh(*battery);
        EXPECT_FALSE(LoadUnit(bytes.substr(0, length), *copy)) << length;
    }
    // Man count, legacy block count, then the way point count.
    const size_t men = 256 * 2 + 7 + 2;
    const size_t legacy = men + 2 + 4 + 4;
    // The weapon name starts at 855; 281 bytes of fixed fields follow it.
    const size_t waypoints =
        855 + 4 + std::string(App.arsenal->WeaponName(battery->m_weapon)).size() + 281;
    // Confirms the computed offset before it is used for damage: the filled battery has three way
    // points, so the count must read 3.
    ASSERT_EQ(bytes.substr(waypoints, 4), std::string("\x03\0\0\0", 4));
    const struct {
        size_t offset;
        std::string value;
    } damage[] = {{men, std::string("\xff\xff", 2)},
                  {legacy, std::string("\xff\xff\xff\x7f", 4)},
                  {legacy, std::string("\xff\xff\xff\xff", 4)},
                  {waypoints, std::string("\0\0\0\x40", 4)}};
    for (const auto& d : damage) {
        std::string bad = bytes;
        bad.replace(d.offset, d.value.size(), d.value);
        auto copy = Fresh(*battery);
        EXPECT_FALSE(LoadUnit(bad, *copy)) << d.offset;
    }
}

} // namespace
} // namespace unittest
