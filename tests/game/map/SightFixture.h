// A flat 4000-unit battlefield of 40 x 40 grass cells, 100 units a side, two
// world units to the yard: an eye stands 8 units over the ground, the march
// steps 20 units and a fort raises the eye by 40. Cells are edited in place.
#pragma once

#include "game/map/LineOfSight.h"
#include "game/units/CUnit.h"
#include "tests/support/MapFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace sighttest {

class StandingUnit : public CUnit {
public:
    StandingUnit(int16_t id, FixedVec2 position) : at(position) { m_id = id; }
    FixedVec2 Location() const override { return at; }
    FixedVec2 at;
};

class SightFixture : public maptest::MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        MakeTerrain(40, 100, [](int32_t, int32_t) { return uint16_t{0}; });
        LoadMapFromText(maptest::MapCsv({maptest::Brush("Grass", 0, "1.0")}),
                        maptest::Picture(40, std::string(40, '0')), {{'0', 0}});
    }
    // Cell (x, y) holds map x from 100 x to 100 x + 99.
    static MapCell& Cell(int x, int y) {
        return TheMap.cells[static_cast<size_t>(x) * static_cast<size_t>(GridWidth) +
                            static_cast<size_t>(y)];
    }
    static FixedVec2 Centre(int x, int y) {
        return FixedVec2::FromInts(x * 100 + 50, y * 100 + 50);
    }
    static void Cover(int x, int y, int32_t height, int16_t cost) {
        Cell(x, y).coverHeight = height;
        Cell(x, y).sightCost = cost;
    }
    // A fort brush of that id over the cells.
    static void Fort(int32_t id, std::initializer_list<std::pair<int, int>> cells) {
        auto& brush = TheMap.brushes[static_cast<size_t>(id)];
        brush = std::make_unique<MapBrush>();
        brush->id = id;
        brush->flags = kBrushFort;
        for (const auto& [x, y] : cells) {
            Cell(x, y).brush = static_cast<uint8_t>(id);
        }
    }
    // Whether the centre of cell (x0, y0) sees the centre of cell (x1, y1).
    static bool Sees(int x0, int y0, int x1, int y1) {
        const FixedVec2 from = Centre(x0, y0);
        const FixedVec2 to = Centre(x1, y1);
        return ComputeLineOfSight(from, to, FixedVec2::Distance(from, to));
    }
};

} // namespace sighttest
