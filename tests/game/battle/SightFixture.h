// A battlefield for the sight jobs: 8000 units a side in 100-unit cells, two
// world units to the yard, an AI tile grid of 50-unit tiles, and a
// visibility of 1000 yards. Units are made from order-of-battle rows and set
// down by hand with a 20-unit footprint; the sight pass is run as the tick
// hands it out: inline in roster order or through a worker pool.
#pragma once

#include "game/foundation/tables/IniMap.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/foundation/threads/ThreadPool.h"
#include "game/map/CHex.h"
#include "game/map/LineOfSight.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnitBrig.h"
#include "game/units/Couriers.h"
#include "tests/game/units/BattleFixture.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace unittest {

// What the sight pass leaves in one unit or rider.
struct SightOutcome {
    bool seen = false;
    FixedVec2 lastSeen;
    uint8_t unitFlags = 0;
    uint32_t flags = 0;
    int32_t leaderBonus = 0;
    int32_t supportBonus = 0;
    std::vector<std::map<int16_t, int64_t>> lists;
    std::vector<std::pair<int16_t, int64_t>> closest;
    bool operator==(const SightOutcome&) const = default;
};

class SightFixture : public BattleFixture {
protected:
    static constexpr int kCell = 100;
    static constexpr int kTile = 50;

    void SetUp() override {
        BattleFixture::SetUp();
        MapSize = 8000;
        GridWidth = MapSize / kCell;
        GridCellSize = FixedPos::FromInt(kCell);
        TheMap.cells.assign(static_cast<size_t>(GridWidth * GridWidth), MapCell{});
        GetDefine("AITileSize", "Defines");
        IniSetInt(RuleDefines, "Defines", "AITileSize", kTile);
        TheMap.aiGrid = std::make_unique<CHex>();
        TheUnitList.visibilitySq = FixedPos::FromInt(1000 * 1000);
    }
    void TearDown() override {
        TheMap.aiGrid.reset();
        MapSize = 0;
        BattleFixture::TearDown();
    }

    static MapCell& CellAt(int x, int y) {
        return TheMap.cells[static_cast<size_t>(x / kCell * GridWidth + y / kCell)];
    }
    // A unit of the row's class at (x, y), steady, standing on its tile.
    static CUnit* Make(const std::string& key, const std::string& unitClass, int x, int y,
                       int men = 500) {
        OobRow row;
        row.key = key;
        if (unitClass == "BATTERY")
            row.weapon = "Gun12";
        row.id = "U" + std::to_string(TheUnitList.roster.size());
        row.unitClass = unitClass;
        row.men = men;
        row.flag = key[0] == '2' ? "FLAG_SIDE2" : "FLAG_SIDE1";
        row.formation = unitClass.find("HQ") != std::string::npos            ? "Headquarters Staff"
                        : unitClass == "COURIER" || unitClass == "AMMOWAGON" ? "Column"
                        : unitClass == "BATTERY"                             ? "Battery Line"
                                                                             : "Line";
        CUnit* unit = Build({row.Text()});
        EXPECT_NE(unit, nullptr) << key << " " << unitClass;
        if (unit) {
            Place(*unit, x, y);
            unit->m_moraleLevel = 5;
        }
        return unit;
    }
    // Every figure at (x, y), the footprint 10 units round it.
    static void Place(CUnit& unit, int x, int y) {
        for (ManRecord& figure : unit.m_men)
            figure.pose.position = FixedVec2::FromInts(x, y);
        unit.m_extremes = {FixedVec2::FromInts(x - 10, y - 10), FixedVec2::FromInts(x + 10, y - 10),
                           FixedVec2::FromInts(x + 10, y + 10),
                           FixedVec2::FromInts(x - 10, y + 10)};
    }
    // Stamps the unit (or a stand-in id of the army) on the tile at (x, y).
    static HexTileList Stand(int32_t id, int32_t army, int x, int y) {
        HexTileList tiles{};
        const FixedPose pose{FixedVec2::FromInts(x, y), FixedVec2::FromInts(1, 0)};
        TheMap.aiGrid->StampUnit(id, army, 1, pose, tiles, false, false, false);
        return tiles;
    }
    static void StandUnit(CUnit& unit) {
        const FixedVec2 at = unit.Location();
        unit.m_tiles =
            Stand(unit.m_id, unit.m_key.levels[0], static_cast<int>(FixedPos::ToInt(at.x)),
                  static_cast<int>(FixedPos::ToInt(at.y)));
    }
    // A rider of the courier sent by the headquarters, set down at (x, y).
    static CSoldCour1& AddRider(CSoldCour& courier, CUnit& hq, int x, int y) {
        courier.m_couriers.push_back(
            CUnitBrig::NewCourier(hq, courier, courier.m_men[0].pose, true));
        CSoldCour1& rider = *courier.m_couriers.back();
        Place(rider, x, y);
        rider.m_moraleLevel = 5;
        return rider;
    }
    // Modifier `column` sums to `value` at any levels.
    static void SetColumn(int column, int value) {
        for (size_t a = 0; a < App.unitAttributes->attributes.size(); ++a) {
            UnitAttribute& attribute = App.unitAttributes->attributes[a];
            attribute.usesColumn[static_cast<size_t>(column)] = true;
            for (AttributeLevel& level : attribute.levels)
                level.modifiers[static_cast<size_t>(column)] =
                    static_cast<int16_t>(a == 0 ? value : 0);
        }
    }

    // Two sides of three brigades facing each other 300 to 500 units apart,
    // each brigade with four regiments, a battery, a wagon and a courier with
    // two riders out; ridges and cover between them, some units routed,
    // hidden, out of play, surrendered or holding a fort, and every unit on
    // its tiles. The same battle on every call.
    void BuildMixedBattle() {
        uint32_t seed = 12345;
        const auto next = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
        };
        const char* classes[] = {"LINEINF", "LINEINF",   "LINEINF", "LINEINF",
                                 "BATTERY", "AMMOWAGON", "COURIER"};
        for (int side = 1; side <= 2; ++side) {
            for (int brigade = 1; brigade <= 3; ++brigade) {
                const std::string key = std::to_string(side) + ",1,1,1," + std::to_string(brigade);
                const int y = side == 1 ? 3700 : 4200;
                const int x0 = 1500 + brigade * 1200;
                CUnit* hq = Make(key + ",0", "BRIGADEHQ", x0 + 300, y + (side == 1 ? -150 : 150));
                for (int i = 0; i < 7; ++i) {
                    const int x = x0 + i * 110 + next(40);
                    const int yAt = y + next(200);
                    const int men = 300 + next(300);
                    CUnit* unit = Make(key + "," + std::to_string(i + 1), classes[i], x, yAt, men);
                    auto* courier = dynamic_cast<CSoldCour*>(unit);
                    for (int r = 0; courier && r < 2; ++r) {
                        const int rx = x0 + next(800);
                        AddRider(*courier, *hq, rx, 3700 + next(700));
                    }
                }
            }
        }
        for (int i = 0; i < 120; ++i) {
            const int x = 1500 + next(5000);
            MapCell& cell = CellAt(x, 3600 + next(800));
            cell.height = next(3) == 0 ? 40 + next(60) : 0;
            cell.coverHeight = next(20);
            cell.sightCost = static_cast<int16_t>(next(4000));
        }
        ForEachSighted([&](CUnit& unit) {
            unit.m_seen = next(2) == 0;
            if (unit.BranchType() != kBranchCourier)
                StandUnit(unit);
        });
        const std::pair<int, void (*)(CUnit&)> marks[] = {
            {3, [](CUnit& u) { u.m_moraleLevel = 0; }},
            {9, [](CUnit& u) { u.m_hidden = true; }},
            {14, [](CUnit& u) { u.m_outOfPlay = true; }},
            {20, [](CUnit& u) { u.m_unitFlags |= kUnitEliminated; }},
            {26, [](CUnit& u) { u.m_unitFlags |= kUnitPlaceholder; }},
            {33, [](CUnit& u) { u.m_flags |= kWorkHoldingFort; }},
            {37, [](CUnit& u) { u.m_moraleLevel = 0; }},
        };
        for (const auto& [id, mark] : marks)
            mark(*TheUnitList.roster.at(static_cast<size_t>(id)));
    }

    // Every unit and rider: the seen flag recorded into its copy, as the
    // tick does before it hands out the jobs.
    static void RecordSeenFlags() {
        ForEachSighted([](CUnit& unit) { unit.m_seenAtPass = unit.m_seen; });
    }
    template <class F> static void ForEachSighted(F f) {
        for (CUnit* unit : TheUnitList.roster) {
            f(*unit);
            if (auto* courier = dynamic_cast<CSoldCour*>(unit))
                for (auto& rider : courier->m_couriers)
                    f(*rider);
        }
    }
    static void FillJob(PoolJob& job, CUnit& unit) {
        job.data[0] = reinterpret_cast<uintptr_t>(&TheUnitList);
        job.data[1] = reinterpret_cast<uintptr_t>(&unit);
        job.function = unit.BranchType() == kBranchCourier ? &UnitList::CourierSightJob
                                                           : &UnitList::UnitSightJob;
    }
    // One unit's job, on this thread.
    static void SightOf(CUnit& unit) {
        RecordSeenFlags();
        PoolJob job;
        FillJob(job, unit);
        job.function(&job);
    }
    // The whole pass: a job for every unit the tick would hand one, on the
    // pool when given, else inline in roster order.
    static void RunSightPass(ThreadPool* pool) {
        RecordSeenFlags();
        for (CUnit* unit : TheUnitList.roster) {
            const bool courier = unit->BranchType() == kBranchCourier;
            if (unit->m_outOfPlay ||
                (!courier && (unit->m_hidden || (unit->m_unitFlags & kUnitEliminated) ||
                              unit->IsPlaceholder())))
                continue;
            PoolJob inline_;
            PoolJob& job = pool ? *pool->NewJob() : inline_;
            FillJob(job, *unit);
            if (!pool)
                job.function(&job);
        }
        if (pool)
            pool->RunAll(false);
    }
    static SightOutcome Outcome(const CUnit& unit) {
        SightOutcome out{unit.m_seen,
                         unit.m_lastSeenPos,
                         unit.m_unitFlags,
                         unit.m_flags,
                         unit.m_leaderBonus,
                         unit.m_supportBonus,
                         {},
                         {}};
        for (const NearUnitList* list :
             {&unit.m_targets, &unit.m_enemiesSeen, &unit.m_friendsNear}) {
            std::map<int16_t, int64_t> entries;
            for (const auto& [id, distance] : list->entries)
                entries[id] = distance.raw;
            out.lists.push_back(entries);
            out.closest.emplace_back(list->closestId, list->closestDistance.raw);
        }
        return out;
    }
    static std::vector<SightOutcome> Outcomes() {
        std::vector<SightOutcome> out;
        ForEachSighted([&](CUnit& unit) { out.push_back(Outcome(unit)); });
        return out;
    }
};

} // namespace unittest
