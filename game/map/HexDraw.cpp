// Debug view of the AI tile grid: the outline of every marked tile, raised
// above the ground, one line list per colour.
#include "engine/core/QVLineList.h"
#include "game/map/BattleMap.h"
#include "game/map/CHex.h"
#include "game/map/GroundHeight.h"

#include <memory>

namespace {

// Added to the ground height of each corner, so the lines run above the surface instead of in it.
constexpr float kLift = 25.0f;

struct Outline {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    std::vector<D3DXVECTOR3> points;
};

// Map x and y become the vector's x and z, and the height goes into its y. Each corner takes its
// own ground height, so an outline follows sloping ground.
D3DXVECTOR3 Corner(int32_t x, int32_t y) {
    const FixedVec2 at = FixedVec2::FromInts(x, y);
    FixedPos height;
    GroundHeightAt(TheMap, height, at);
    return D3DXVECTOR3(static_cast<float>(x), FixedPos::ToFloat(height) + kLift,
                       static_cast<float>(y));
}

void AddOutline(std::vector<D3DXVECTOR3>& points, int32_t x0, int32_t y0, int32_t size) {
    const D3DXVECTOR3 c[4] = {Corner(x0, y0), Corner(x0 + size, y0), Corner(x0 + size, y0 + size),
                              Corner(x0, y0 + size)};
    // A line list takes two points per line, so the four sides need eight points. The modulo joins
    // corner 3 back to corner 0.
    for (int i = 0; i < 4; ++i) {
        points.push_back(c[i]);
        points.push_back(c[(i + 1) % 4]);
    }
}

void Draw(const Outline& outline) {
    if (outline.points.empty()) {
        return;
    }
    Quorvane::QVLineList list(static_cast<int32_t>(outline.points.size()), true);
    list.SetColor(outline.red, outline.green, outline.blue);
    for (size_t i = 0; i < outline.points.size(); ++i) {
        list.SetVertex(static_cast<int32_t>(i), &outline.points[i]);
    }
    list.RenderList();
}

} // namespace

void CHex::DebugDraw() const {
    Outline front{255, 0, 0, {}};
    Outline body{255, 255, 255, {}};
    Outline reserved{0, 0, 255, {}};
    for (int32_t x = 0; x < side; ++x) {
        for (int32_t y = 0; y < side; ++y) {
            // Merges the marks of the tile into one byte, so it does not matter which entry set a
            // bit.
            uint8_t all = 0;
            for (const uint8_t m : tiles[static_cast<size_t>(x * side + y)].marks) {
                all |= m;
            }
            // The first matching bit decides: a tile with both front and body marks is drawn red
            // only. A tile therefore enters one list at most, and one with none of the three bits
            // is left out.
            Outline* target = (all & kMarkFront)         ? &front
                              : (all & kMarkBody)        ? &body
                              : (all & kMarkDestination) ? &reserved
                                                         : nullptr;
            if (target) {
                AddOutline(target->points, x * tileSize, y * tileSize, tileSize);
            }
        }
    }
    Draw(front);
    Draw(body);
    Draw(reserved);
}
