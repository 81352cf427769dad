// Records stored into and loaded from a memory file through the archive,
// over the small battle of the arms tests; unit fields filled from a seeded
// generator and compared one by one.
#pragma once

#include "game/foundation/files/CWMemFile.h"
#include "game/scenario/save/SaveArchive.h"
#include "tests/game/units/ArmsFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

namespace unittest {

// Store and Load run the same serialize function in opposite directions through one archive. A
// round trip is Fill, Store, Load into a second unit, then ExpectSameUnit with the original as the
// first argument.
class SaveFixture : public ArmsFixture {
protected:
    // The bytes `serialize` writes.
    std::string Store(const std::function<void(SaveArchive&)>& serialize) {
        CWMemFile file;
        // Begin takes the version from the caller and writes no head, so offset 0 of the result is
        // the first item. Tests rely on this when they join, cut or patch the bytes.
        archive.Begin(true, file, SaveArchive::kVersion);
        serialize(archive);
        archive.End();
        // EXPECT is used because ASSERT cannot return from a function with a result; the bytes are
        // handed back even after a failure.
        EXPECT_FALSE(archive.Failed());
        // The explicit size keeps zero bytes inside the data, and the string is a copy that
        // outlives the local file.
        return std::string(reinterpret_cast<const char*>(file.Data()), file.Size());
    }
    // Runs `serialize` loading from the bytes as a file of `version`; true
    // when nothing failed and every byte was used.
    bool Load(const std::string& bytes, const std::function<void(SaveArchive&)>& serialize,
              int32_t version = SaveArchive::kVersion) {
        CWMemFile file;
        // The extra byte keeps the request above zero for empty input, where malloc may return
        // null.
        auto* copy = static_cast<uint8_t*>(std::malloc(bytes.size() + 1));
        std::memcpy(copy, bytes.data(), bytes.size());
        file.Attach(copy, static_cast<uint32_t>(bytes.size()), false);
        archive.Begin(false, file, version);
        serialize(archive);
        // Taken before End, while the archive is still on the file. Leftover bytes count as a
        // failure, so a loader that stops an item short is caught even if each read succeeded.
        const bool whole = !archive.Failed() && archive.BytesLeft() == 0;
        archive.End();
        return whole;
    }

    // Every persisted field of the unit from the generator.
    void Fill(CUnit& unit) {
        const auto next = [this](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        };
        // The raw value reaches 2^38 in either direction, so dropping its high word or its sign
        // would be noticed.
        const auto fixed = [&] { return FixedPos::FromRaw(int64_t{next(-1 << 30, 1 << 30)} << 8); };
        const auto vec = [&] { return FixedVec2{fixed(), fixed()}; };
        unit.m_name = "Name" + std::to_string(next(0, 999));
        unit.m_name2 = "Second";
        unit.m_idName = "Ident" + std::to_string(next(0, 999));
        unit.m_primaryId = next(-1, 50);
        // Goes past 65535, so a 16-bit store would be caught.
        unit.m_ammo = next(0, 90000);
        unit.m_targetUnitId = next(-1, 9);
        // The kUnitRecorded bit is left clear, so these random flags show nothing about how that
        // bit is stored.
        unit.m_unitFlags = static_cast<uint8_t>(next(0, 255) & ~kUnitRecorded);
        unit.m_flags = static_cast<uint32_t>(next(0, 1 << 30));
        unit.m_offshootId = static_cast<int16_t>(next(-1, 40));
        unit.m_haltRange = fixed();
        // The range passes 16 bits on both sides. An int32 field added here also needs an entry in
        // the table of ExpectSameUnit, or its loss would go unnoticed.
        for (int32_t* value : {&unit.m_moraleLevel,
                               &unit.m_moraleLevelPrev,
                               &unit.m_kills,
                               &unit.m_losses,
                               &unit.m_menNow,
                               &unit.m_menTransferred,
                               &unit.m_flagFrame,
                               &unit.m_flag2Frame,
                               &unit.m_leaderBonus,
                               &unit.m_supportBonus,
                               &unit.m_ammoStart,
                               &unit.m_fortMen,
                               &unit.m_reloadTicks,
                               &unit.m_aiCountdown,
                               &unit.m_aiValue,
                               &unit.m_guardMode,
                               &unit.m_aiInterval,
                               &unit.m_blockedTicks,
                               &unit.m_fleeCountdown,
                               &unit.m_stateTime,
                               &unit.m_flagAnimTime,
                               &unit.m_figureRefreshTicks,
                               &unit.m_lastShockTime,
                               &unit.m_lastFlankHitTime,
                               &unit.m_lastHeightFireTime})
            *value = next(-100000, 100000);
        // Kept out of the list above because it starts at 1: the starting strength is neither zero
        // nor negative.
        unit.m_menStart = next(1, 5000);
        unit.m_state = static_cast<uint8_t>(next(0, 12));
        unit.m_pictFirst = static_cast<int8_t>(next(-5, 100));
        unit.m_pictLast = static_cast<int8_t>(next(-5, 100));
        unit.m_guardTarget = vec();
        for (bool* flag :
             {&unit.m_wasEngaged, &unit.m_engaged, &unit.m_outOfPlay, &unit.m_hidden, &unit.m_seen,
              &unit.m_seenByPlayer, &unit.m_takeCommand, &unit.m_hitFlag, &unit.m_humanControlled})
            *flag = next(0, 1) != 0;
        // Eighths are exact in a float, for example 3 / 8 = 0.375, so the comparison can ask for
        // equality without a tolerance.
        unit.m_points = static_cast<float>(next(-1000, 1000)) / 8.0f;
        unit.m_orderCover = fixed();
        unit.m_lastSeenPos = vec();
        unit.m_destination = FixedPose{vec(), vec()};
        unit.m_playerDestination = vec();
        for (FixedVec2& point : unit.m_extremes)
            point = vec();
        unit.m_waypoints = {vec(), vec(), vec()};
        const int figures = next(3, 12);
        // Old figures are replaced by default ones before each is filled, so nothing is left from
        // the unit's setup.
        unit.m_men.assign(static_cast<size_t>(figures), ManRecord{});
        for (ManRecord& man : unit.m_men) {
            man.flags = static_cast<uint8_t>(next(0, 15));
            man.state = static_cast<uint8_t>(next(0, 30));
            man.pendingState = static_cast<uint8_t>(next(0, 30));
            man.men = static_cast<int16_t>(next(0, 40));
            man.meleePartner = static_cast<int16_t>(next(-1, 20));
            man.spriteSet = static_cast<int16_t>(next(-1, 5));
            man.frame = static_cast<int16_t>(next(0, 9));
            man.baseSpeed = fixed();
            man.animTime = next(0, 999);
            man.reloadTicks = next(0, 999);
            man.meleeTicks = next(0, 999);
            man.holdTicks = next(0, 999);
            man.stepVector = vec();
            man.pose = FixedPose{vec(), vec()};
            man.fortSlot = static_cast<uint8_t>(next(0, 255));
        }
        // Both counts must match the length of m_men, which was sized from the same number.
        unit.m_figureCount = unit.m_figureSlots = static_cast<int16_t>(figures);
        // The length of m_attrLevel bounds both arrays, so m_attrValue must be at least as long.
        for (size_t i = 0; i < unit.m_attrLevel.size(); ++i) {
            unit.m_attrLevel[i] = static_cast<int16_t>(next(0, 1));
            unit.m_attrValue[i] = static_cast<int16_t>(next(-300, 300));
        }
        // The kills of attacker 7, 40000, exceed the 16-bit limit of 32767 on purpose; those of
        // attacker 3 stay below 100 and must come back unchanged.
        unit.m_attackers = {{3, {next(0, 9999), next(1, 99)}}, {7, {next(0, 9999), 40000}}};
        for (int32_t& event : unit.m_scriptEvent)
            event = next(0, 50);
        // Here x takes both signs and y none below zero, while the previous tiles have y at or
        // below zero. Exchanged arrays or coordinates are thus likely to differ, and lost signs
        // show up.
        for (HexXY& tile : unit.m_tiles)
            tile = HexXY{static_cast<int16_t>(next(-300, 300)), static_cast<int16_t>(next(0, 300))};
        for (HexXY& tile : unit.m_tilesPrev)
            tile = HexXY{static_cast<int16_t>(next(0, 300)), static_cast<int16_t>(next(-300, 0))};
    }

    static void ExpectSameMan(const ManRecord& a, const ManRecord& b) {
        EXPECT_EQ(a.flags, b.flags);
        EXPECT_EQ(a.state, b.state);
        EXPECT_EQ(a.pendingState, b.pendingState);
        EXPECT_EQ(a.men, b.men);
        EXPECT_EQ(a.meleePartner, b.meleePartner);
        EXPECT_EQ(a.spriteSet, b.spriteSet);
        EXPECT_EQ(a.frame, b.frame);
        // Comparing raw numbers is exact and prints both values on a mismatch; the vector checks
        // below report just true or false.
        EXPECT_EQ(a.baseSpeed.raw, b.baseSpeed.raw);
        EXPECT_EQ(a.animTime, b.animTime);
        EXPECT_EQ(a.reloadTicks, b.reloadTicks);
        EXPECT_EQ(a.meleeTicks, b.meleeTicks);
        EXPECT_EQ(a.holdTicks, b.holdTicks);
        EXPECT_TRUE(a.stepVector == b.stepVector);
        EXPECT_TRUE(a.pose.position == b.pose.position && a.pose.facing == b.pose.facing);
        EXPECT_EQ(a.fortSlot, b.fortSlot);
    }

    // Every persisted field equal; kills beyond 16 bits come back saturated.
    static void ExpectSameUnit(const CUnit& a, const CUnit& b) {
        EXPECT_EQ(a.m_name, b.m_name);
        EXPECT_EQ(a.m_name2, b.m_name2);
        EXPECT_EQ(a.m_idName, b.m_idName);
        EXPECT_TRUE(OobKey::Equals(a.m_key, b.m_key));
        EXPECT_EQ(a.m_id, b.m_id);
        EXPECT_EQ(a.m_figureCount, b.m_figureCount);
        EXPECT_EQ(a.m_figureSlots, b.m_figureSlots);
        EXPECT_EQ(a.m_primaryId, b.m_primaryId);
        EXPECT_EQ(a.m_ammo, b.m_ammo);
        EXPECT_EQ(a.m_targetUnitId, b.m_targetUnitId);
        EXPECT_EQ(a.m_unitFlags, b.m_unitFlags);
        EXPECT_EQ(a.m_flags, b.m_flags);
        EXPECT_EQ(a.m_offshootId, b.m_offshootId);
        EXPECT_EQ(a.m_haltRange.raw, b.m_haltRange.raw);
        // Pointers to members let one loop check all these fields. A failure names the position in
        // this table, so 0 is m_moraleLevel and 3 is m_losses.
        const int32_t CUnit::*ints[] = {
            &CUnit::m_moraleLevel,   &CUnit::m_moraleLevelPrev,  &CUnit::m_kills,
            &CUnit::m_losses,        &CUnit::m_menNow,           &CUnit::m_menTransferred,
            &CUnit::m_menStart,      &CUnit::m_flagFrame,        &CUnit::m_flag2Frame,
            &CUnit::m_leaderBonus,   &CUnit::m_supportBonus,     &CUnit::m_weapon,
            &CUnit::m_ammoStart,     &CUnit::m_fortMen,          &CUnit::m_reloadTicks,
            &CUnit::m_aiCountdown,   &CUnit::m_aiValue,          &CUnit::m_guardMode,
            &CUnit::m_aiInterval,    &CUnit::m_blockedTicks,     &CUnit::m_fleeCountdown,
            &CUnit::m_stateTime,     &CUnit::m_flagAnimTime,     &CUnit::m_figureRefreshTicks,
            &CUnit::m_lastShockTime, &CUnit::m_lastFlankHitTime, &CUnit::m_lastHeightFireTime};
        for (size_t i = 0; i < std::size(ints); ++i)
            EXPECT_EQ(a.*ints[i], b.*ints[i]) << "int field " << i;
        EXPECT_EQ(a.m_state, b.m_state);
        EXPECT_EQ(a.m_pictFirst, b.m_pictFirst);
        EXPECT_EQ(a.m_pictLast, b.m_pictLast);
        EXPECT_TRUE(a.m_guardTarget == b.m_guardTarget);
        const bool CUnit::*flags[] = {
            &CUnit::m_wasEngaged,  &CUnit::m_engaged, &CUnit::m_outOfPlay,
            &CUnit::m_hidden,      &CUnit::m_seen,    &CUnit::m_seenByPlayer,
            &CUnit::m_takeCommand, &CUnit::m_hitFlag, &CUnit::m_humanControlled};
        for (size_t i = 0; i < std::size(flags); ++i)
            EXPECT_EQ(a.*flags[i], b.*flags[i]) << "flag " << i;
        EXPECT_EQ(a.m_points, b.m_points);
        EXPECT_EQ(a.m_orderCover.raw, b.m_orderCover.raw);
        EXPECT_TRUE(a.m_lastSeenPos == b.m_lastSeenPos);
        EXPECT_TRUE(a.m_destination.position == b.m_destination.position &&
                    a.m_destination.facing == b.m_destination.facing);
        EXPECT_TRUE(a.m_playerDestination == b.m_playerDestination);
        EXPECT_TRUE(a.m_extremes == b.m_extremes);
        EXPECT_TRUE(a.m_waypoints == b.m_waypoints);
        // The loop indexes both lists by the first one's size, so a mismatch has to stop here.
        // ASSERT leaves just this function: the fields below go unchecked and the calling test
        // runs on.
        ASSERT_EQ(a.m_men.size(), b.m_men.size());
        for (size_t i = 0; i < a.m_men.size(); ++i)
            ExpectSameMan(a.m_men[i], b.m_men[i]);
        EXPECT_EQ(a.m_attrLevel, b.m_attrLevel);
        EXPECT_EQ(a.m_attrValue, b.m_attrValue);
        EXPECT_EQ(a.m_formation, b.m_formation);
        EXPECT_EQ(a.m_flagSprite, b.m_flagSprite);
        EXPECT_EQ(a.m_flag2Sprite, b.m_flag2Sprite);
        EXPECT_EQ(a.m_flagEffectSprite, b.m_flagEffectSprite);
        // Equal sizes together with each id of the first map found in the second mean that the
        // sets of ids are the same.
        ASSERT_EQ(a.m_attackers.size(), b.m_attackers.size());
        for (const auto& [id, record] : a.m_attackers) {
            // Checked before at(), which throws for an id that is not there.
            ASSERT_TRUE(b.m_attackers.contains(id));
            EXPECT_EQ(b.m_attackers.at(id).lastKillTime, record.lastKillTime);
            // 40000 is expected as 32767, while 57 would stay 57.
            EXPECT_EQ(b.m_attackers.at(id).kills, std::min(record.kills, 32767));
        }
        EXPECT_EQ(a.m_scriptEvent, b.m_scriptEvent);
        EXPECT_TRUE(a.m_tiles == b.m_tiles);
        EXPECT_TRUE(a.m_tilesPrev == b.m_tilesPrev);
    }

    SaveArchive archive;
    // The fixed seed repeats the same sequence in each test, as a fixture is built anew for each.
    // Successive Fill calls go on drawing from it, so two units get different values. The
    // distributions may map the numbers differently in another standard library.
    std::mt19937 random{20261216};
};

} // namespace unittest
