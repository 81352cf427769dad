// Markers laid flat on the terrain: eleven engine decals made at map load,
// one per kind, each moved and drawn at every place the drawing code asked
// for during the frame; and the list of shell craters, the oldest dropped
// past the "maxdecals" option.
#pragma once

#include "game/foundation/fixed/FixedPose.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace Quorvane {
class QVTerrainDecal;
}

enum DecalKind : int32_t {
    kDecalGroundMark1 = 0, // ground marks 1-4: the craters
    kDecalObjective = 4,   // objective and headquarters marker
    kDecalLeader = 5,
    kDecalSubordinate = 6,
    kDecalSelected = 7,
    kDecalDestination = 8,
    kDecalMouse = 9,
    kDecalPath = 10,
    kDecalKinds = 11,
};
inline constexpr int32_t kGroundMarkKinds = 4;

// One kind's engine decal (null without terrain, or when the engine refused
// its size) and its spin period in ticks per degree (0 = still).
struct MapDecal {
    Quorvane::QVTerrainDecal* decal = nullptr;
    int32_t spinPeriod = 0;
};

// Places asked for by the drawing code during one frame; a single mark at
// (0, 0) is no request.
struct DecalRequests {
    FixedVec2 leadMark;
    FixedVec2 selMark;
    FixedPose destMark;
    FixedPose mouseMark;
    std::vector<FixedVec2> subMarks;
    std::vector<FixedVec2> pathMarks;
    std::vector<FixedPose> destMarks;
};

struct GroundMark {
    int32_t kind = 0;
    FixedVec2 position;
};

// By kind; the decals themselves belong to the engine terrain.
extern std::vector<MapDecal> MapDecals;
extern DecalRequests MarkRequests;
// Oldest first.
extern std::deque<GroundMark> GroundMarks;

// Makes the eleven decals from the "Defines" keys of each kind.
void CreateTerrainDecals();
// Draws this frame's markers and the craters in view, turns the spinning
// decals and hides every decal until asked for again.
void RenderMapDecals(int32_t ticks);
// Shows the objective marker at the position this frame; the last place of
// the frame wins.
void PlaceDecal(std::vector<MapDecal>& decals, FixedVec2 position, int32_t ticks);
// A crater of a random kind at the position.
void AddGroundMark(FixedVec2 position);
// Empties the crater list and the decal list.
void ClearDecalLists();
