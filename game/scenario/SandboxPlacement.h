// Where a sandbox battle's armies stand and which way they face: points of a
// square spiral around a grid or border position, points beside a line of
// objectives, and the facing of each placement index.
#pragma once
#include "game/foundation/fixed/FixedVec.h"
#include "game/scenario/SandboxSetup.h"

#include <cstdint>

struct GameApp;

// A border position (x, z) or a line centre as fractions of the map size.
struct MapFraction {
    float x = 0.0f;
    float z = 0.0f;
};

// The eight border positions of a meeting on the map, and the six centres of
// a line of sight (along x for variants 0-2, along z for 3-5).
inline constexpr MapFraction kBorderPositions[8] = {
    {0.5f, 0.875f}, {0.875f, 0.875f}, {0.875f, 0.5f}, {0.875f, 0.125f},
    {0.5f, 0.125f}, {0.125f, 0.125f}, {0.125f, 0.5f}, {0.125f, 0.875f}};
inline constexpr MapFraction kLineCentres[6] = {{0.5f, 0.625f}, {0.5f, 0.5f}, {0.5f, 0.375f},
                                                {0.375f, 0.5f}, {0.5f, 0.5f}, {0.625f, 0.5f}};

// The map point of a fraction (float products truncated).
FixedVec2 MapPoint(const SandboxSetup& setup, const MapFraction& fraction);

// The next usable point (inside the map's open extent) of a square spiral
// around grid point i (grid flag; a row width of grid cells - 1) or border
// position i, at spiral step `skip` or later; `skip` becomes its step. The
// walk ends once a ring around the whole map has no usable step: the point
// is then kept.
void NextGridPlacement(int32_t index, FixedVec2& point, const SandboxSetup& setup, int32_t& skip,
                       bool grid);
// The next usable point beside the line of sight of variant i / 2, on the
// side that i picks, rows of points moving away from the line.
void NextLinePlacement(int32_t index, FixedVec2& point, const SandboxSetup& setup, int32_t& skip);
float PlacementFacingX(int32_t index, int32_t type);
float PlacementFacingZ(int32_t index, int32_t type);

// Chooses each army's placement index for the battle type and writes facing
// and position into every row of the store; brigades step to the next point.
void PlaceSandboxArmies(GameApp& app, SandboxSetup& setup, int32_t variant, FixedVec2 objective);

// The two armies' placement indexes of a battle of type 1 or 2 around the
// objective position, which is moved to its grid point.
void AttackPlacement(const SandboxSetup& setup, int32_t type, FixedVec2& objective,
                     int32_t (&indexes)[2]);
