// The ground height under a world point: the point is wrapped into the world,
// rounded to whole units, and the height taken from the plane of the cell's
// triangle that holds it. The arithmetic feeds the simulation, so it keeps a
// fixed single-precision order.
#include "engine/world/terrain/QVTerrain.h"

#include <cmath>

namespace Quorvane {
namespace {

// Into [0, size]; a value equal to the size stays. Non-finite values read as
// 0, and values more than two sizes out are first reduced with fmod so that
// the loops end (nearer values keep their exact result).
float WrapIntoWorld(float value, float size) {
    if (!std::isfinite(value)) {
        return 0.0f;
    }
    if (!(size > 0.0f)) {
        return value;
    }
    if (value < -2.0f * size || value > 2.0f * size) {
        value = std::fmod(value, size);
    }
    while (value < 0.0f) {
        value += size;
    }
    while (value > size) {
        value -= size;
    }
    return value;
}

} // namespace

float QVTerrain::HeightAt(long row, long column) const {
    return static_cast<float>(heights[GridIndex(row, column)]) * heightScale / 256.0f;
}

float QVTerrain::GetHeight(float x, float z) const {
    if (heights.empty() || cellSize <= 0) {
        return 0.0f;
    }
    x = WrapIntoWorld(x, worldSizeX);
    z = WrapIntoWorld(z, worldSizeZ);
    const long ix = std::lrintf(x);
    const long iz = std::lrintf(z);
    const long r = ix / cellSize;
    const long c = iz / cellSize;
    const auto fx = static_cast<float>(ix % cellSize);
    const auto fz = static_cast<float>(iz % cellSize);
    const float inverseCell = 1.0f / static_cast<float>(cellSize);
    const float h00 = HeightAt(r, c);
    const float h11 = HeightAt(r + 1, c + 1);
    if (fz < fx) {
        const float h10 = HeightAt(r + 1, c);
        return h00 + fz * (h11 - h10) * inverseCell + fx * (h10 - h00) * inverseCell;
    }
    const float h01 = HeightAt(r, c + 1);
    return h00 + fx * (h11 - h01) * inverseCell + fz * (h01 - h00) * inverseCell;
}

} // namespace Quorvane
