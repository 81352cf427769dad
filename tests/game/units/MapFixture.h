// A 64 x 64-cell battlefield of 100-unit cells for the movement tests, over
// the small-battle fixture: grass, a road along cell column 10 and cell row
// 10, woods, a band where no unit may stand, a patch of the water brush 25,
// a fort with two firing lines, a square building, the road points and the
// AI tile grid. Units made here record the orders they are given.
#pragma once

#include "game/app/shared/GameCommand.h"
#include "game/map/CHex.h"
#include "game/map/Forts.h"
#include "game/map/MapCells.h"
#include "tests/game/units/BattleFixture.h"
#include "tests/support/FormedFigures.h"

#include <memory>
#include <vector>

namespace unittest {

// A regiment whose orders (code and amount) are recorded instead of carried
// out.
class RecordingUnit : public CUnit {
public:
    bool ExecuteCommand(GameCommand& command) override {
        const int32_t code = command.code;
        const FixedPos amount = command.amount;
        orders.push_back(code);
        amounts.push_back(amount);
        return true;
    }
    std::vector<int32_t> orders;
    std::vector<FixedPos> amounts;
};

class MapFixture : public BattleFixture {
protected:
    static constexpr int kCells = 64;
    static constexpr int kCellSize = 100;
    enum Brush : uint8_t {
        kGrass = 0,
        kFort = 1,
        kRoad = 2,
        kWoods = 3,
        kBand = 4,
    };

    void SetUp() override {
        BattleFixture::SetUp();
        savedRoads = RoadTable;
        MapSize = kCells * kCellSize;
        GridWidth = kCells;
        GridCellSize = FixedPos::FromInt(kCellSize);
        GridHalfCell = FixedPos::FromInt(kCellSize / 2);
        TheMap.cells.assign(static_cast<size_t>(kCells * kCells), MapCell{});
        TheMap.brushes.clear();
        TheMap.brushes.resize(kBrushCount);
        AddBrush(kGrass, "Grass", 0, 0.0);
        AddBrush(kRoad, "Road", kBrushRoad, 0.5);
        AddBrush(kWoods, "Woods", 0, -0.5).cover = 30;
        AddBrush(kBand, "Band", kBrushNoStanding, 0.0);
        AddBrush(kWaterBrush, "Water", kBrushWater, -1.0);
        Fill(0, kCells, 10, 11, kRoad);
        Fill(10, 11, 0, kCells, kRoad);
        Fill(40, 48, 40, 48, kWoods);
        Fill(30, 32, 18, 28, kBand);
        Fill(50, 56, 4, 10, kWaterBrush);
        MakeFort();
        MakeBuilding();
        RoadTable.fill(-1);
        RoadTable[kRoad] = 0;
        RoadTable[kWaterBrush] = -2;
        MakeRoadPoints();
        TheMap.aiGrid = std::make_unique<CHex>();
    }
    void TearDown() override {
        TheMap.aiGrid.reset();
        RoadTable = savedRoads;
        MapSize = 0;
        GridHalfCell = FixedPos{};
        BattleFixture::TearDown();
    }

    MapBrush& AddBrush(uint8_t id, const char* name, uint8_t flags, double speed) {
        auto brush = std::make_unique<MapBrush>();
        brush->id = id;
        brush->name = name;
        brush->flags = flags;
        brush->speedMod = FixedPos::FromDouble(speed);
        TheMap.brushes[id] = std::move(brush);
        return *TheMap.brushes[id];
    }
    static void Fill(int x0, int x1, int y0, int y1, uint8_t brush) {
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                SetBrush(x, y, brush);
    }
    // Cells (20..23, 50..53); a line of 120 men along its south edge facing
    // south, one of 80 along its north edge facing north.
    void MakeFort() {
        MapBrush& fort = AddBrush(kFort, "Fort", kBrushFort, 0.0);
        fort.cover = 80;
        fort.fortX = FixedPos::FromInt(2200);
        fort.fortY = FixedPos::FromInt(5200);
        std::fill(std::begin(fort.fortLines), std::end(fort.fortLines), -1);
        FortLines.clear();
        AddLine(fort, 120, {2000, 5000}, {2400, 5000}, {0, -1});
        AddLine(fort, 80, {2000, 5400}, {2400, 5400}, {0, 1});
        Fill(20, 24, 50, 54, kFort);
    }
    static void AddLine(MapBrush& fort, int capacity, std::pair<int, int> a, std::pair<int, int> b,
                        std::pair<int, int> facing) {
        FortLine line;
        line.fortId = fort.id;
        line.capacity = capacity;
        line.maxDamage = 100;
        line.end1 = FixedVec2::FromInts(a.first, a.second);
        const FixedVec2 end2 = FixedVec2::FromInts(b.first, b.second);
        line.length = static_cast<int32_t>(FixedPos::ToInt(FixedVec2::Distance(line.end1, end2)));
        line.dir = end2 - line.end1;
        FixedVec2::Normalize(line.dir);
        line.facing = FixedVec2::FromInts(facing.first, facing.second);
        fort.fortLines[std::count_if(std::begin(fort.fortLines), std::end(fort.fortLines),
                                     [](int32_t i) { return i >= 0; })] =
            static_cast<int32_t>(FortLines.size());
        fort.capacity += capacity;
        fort.maxDamage += line.maxDamage;
        FortLines.push_back(line);
    }
    // The square (3000..3200, 3000..3200), registered in the cells it covers.
    static void MakeBuilding() {
        TheMap.collisionObjs.clear();
        TheMap.collisionObjs.push_back(std::make_unique<CollisionObj>());
        auto building = std::make_unique<CollisionObj>();
        building->index = 1;
        building->flags = kObjBlocking;
        building->poly = {FixedVec2::FromInts(3000, 3000), FixedVec2::FromInts(3200, 3000),
                          FixedVec2::FromInts(3200, 3200), FixedVec2::FromInts(3000, 3200)};
        TheMap.collisionObjs.push_back(std::move(building));
        TheMap.cellObjects.clear();
        for (int x = 29; x <= 32; ++x)
            for (int y = 29; y <= 32; ++y)
                TheMap.cellObjects[CellKey({x, y})].push_back(1);
    }
    static void MakeRoadPoints() {
        TheMap.roadPoints = std::make_unique<KdTree>();
        for (int x = 0; x < kCells; ++x) {
            for (int y = 0; y < kCells; ++y) {
                const uint8_t brush = TheMap.cells[static_cast<size_t>(x * kCells + y)].brush;
                const uint8_t kind = brush == kRoad         ? kPointRoad
                                     : brush == kWaterBrush ? kPointWater
                                                            : 0;
                if (kind)
                    TheMap.roadPoints->points.push_back({x, y, kind});
            }
        }
        TheMap.roadPoints->Build();
    }

    // A recording regiment of the row, made through the scenario loader's
    // set-up.
    static RecordingUnit* Regiment(const OobRow& row) {
        auto made = std::make_unique<RecordingUnit>();
        made->m_classType = UnitRules.unitTypes->FindClass(row.unitClass, true, true);
        auto* unit =
            static_cast<RecordingUnit*>(TheUnitList.GetUnit(TheUnitList.AddUnit(std::move(made))));
        unit->LoadFromOob(row.Text());
        FormUpFigures(*unit);
        return unit;
    }
    static OobRow RowAt(int x, int y, int men = 60, const std::string& key = "1,1,1,1,1,1") {
        OobRow row;
        row.key = key;
        row.position = std::to_string(x) + "," + std::to_string(y);
        row.men = men;
        return row;
    }
    // Runs the movement step until the unit halts or the ticks run out;
    // the ticks used.
    static int MarchUntilHalted(CUnit& unit, int maxTicks, int step = 10) {
        int used = 0;
        while (used < maxTicks && (unit.m_state == 0 || unit.m_state == 5)) {
            unit.UpdateMove(step);
            used += step;
        }
        return used;
    }

    std::array<int32_t, kBrushCount> savedRoads{};
};

} // namespace unittest
