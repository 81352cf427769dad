// An AI tile grid over a flat 4000-unit map with 100-unit tiles (40 a side,
// the play area from tile 4 to 35), and a few units placed in code for the
// unit list's nearer-of-two question.
#pragma once

#include "game/foundation/tables/RuleDefines.h"
#include "game/map/CHex.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"
#include "tests/support/MapFixture.h"

#include <memory>

namespace hextest {

class PlacedUnit : public CUnit {
public:
    FixedVec2 Location() const override { return at; }
    FixedVec2 at;
};

class HexFixture : public maptest::MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        RuleDefines.clear();
        MakeTerrain(40, 100, [](int32_t, int32_t) { return uint16_t{0}; });
        NewGrid(100);
    }
    void TearDown() override {
        TheUnitList.roster.clear();
        RuleDefines.clear();
        MapFixture::TearDown();
    }
    void NewGrid(int32_t tileSize) {
        RuleDefines.clear();
        Write("Logistics\\defines.ini", "[Defines]\nAITileSize=" + std::to_string(tileSize) + "\n");
        TheMap.aiGrid.reset();
        TheMap.aiGrid = std::make_unique<CHex>();
    }
    CHex& Grid() { return *TheMap.aiGrid; }
    // The centre of tile (x, y).
    static FixedVec2 At(int x, int y) { return FixedVec2::FromInts(x * 100 + 50, y * 100 + 50); }
    static FixedPose Facing(int x, int y, int fx, int fy) {
        return FixedPose{At(x, y), FixedVec2::FromInts(fx, fy)};
    }
    // Stamps a one-tile unit standing formed (code 1) at the tile.
    HexTileList Stand(int32_t id, int32_t army, int x, int y, int32_t code = 1,
                      bool isArtillery = false) {
        HexTileList list{};
        Grid().StampUnit(id, army, code, Facing(x, y, 1, 0), list, false, false, isArtillery);
        return list;
    }
    // A line of tiles from (x, y) to (x, y + n - 1) for the unit.
    HexTileList Line(int32_t id, int32_t army, int x, int y, int n, int32_t code = 1) {
        HexTileList list{};
        for (int i = 0; i < n; ++i) {
            Grid().StampUnit(id, army, code, Facing(x, y + i, 1, 0), list, false, false, false);
        }
        return list;
    }
    // Unit `id` stands at the position, for the nearer-of-two question.
    void Place(int32_t id, FixedVec2 at) {
        if (TheUnitList.roster.size() <= static_cast<size_t>(id)) {
            TheUnitList.roster.resize(static_cast<size_t>(id) + 1, nullptr);
        }
        units_.push_back(std::make_unique<PlacedUnit>());
        units_.back()->at = at;
        units_.back()->m_id = static_cast<int16_t>(id);
        TheUnitList.roster[static_cast<size_t>(id)] = units_.back().get();
    }
    static HexTileList OneTile(int x, int y) {
        HexTileList list{};
        list[0] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
        return list;
    }

private:
    std::vector<std::unique_ptr<PlacedUnit>> units_;
};

} // namespace hextest
