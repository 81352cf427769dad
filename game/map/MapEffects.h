// Smoke and dust puffs: billboards that appear near a point, rise, grow or
// shrink and fade. Their kinds come from "efx.csv"; finished puffs wait at
// the back of the one list for reuse, so steady fire allocates nothing.
#pragma once

#include "game/foundation/fixed/FixedPose.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

struct GfxSprite;

// One row of the table. The first twelve rows are three groups of four
// variants; within a group the chances run cumulatively once loaded.
struct EffectDef {
    std::string name;
    std::string spriteName;
    GfxSprite* sprite = nullptr;
    float chance = 0.0f;
    float riseAcceleration = 0.0f;
    float heightOffset = 0.0f;
    // World units along the caller's facing.
    float forwardOffset = 0.0f;
    float startAlpha = 0.0f;
    float alphaRate = 0.0f;
    float startSize = 0.0f;
    float sizeRate = 0.0f;
};

enum EffectState : int32_t {
    kEffectFree = 0,
    kEffectLive = 1,
    kEffectStarted = 2,
};

// One puff; engine axes, y is height.
struct EffectInstance {
    int32_t state = kEffectFree;
    float alpha = 0.0f;
    float size = 0.0f;
    float velocity[3] = {};
    float position[3] = {};
    // Index into EffectTable.
    size_t def = 0;
};

extern std::vector<EffectDef> EffectTable;
// Live puffs first, free ones after them.
extern std::list<EffectInstance> Effects;

// Reads the rows of "efx.csv" over every content source (called by LoadMap).
void LoadEffectTable();
// The rows of one copy of the table, after its title line; a name given
// again replaces its row in place.
void ReadEffectRows(const std::string& text);
// Finds the rows' sprites and sums the chances within each group.
void FinishEffectTable();
// The entry a kind spawns for a roll of 1-100: kinds above 11 as they are,
// else the first of the group whose summed chance reaches the roll, else
// the fourth; -1 when that entry is not in the table.
int32_t PickEffectEntry(int32_t kind, int32_t roll);
// Starts a puff of the kind ahead of the pose, which keeps the moved
// position; nothing while the "showsmoke" option is off.
void SpawnEffect(int32_t kind, FixedPose& pose, float height);
// Ages every puff by the frame's game ticks.
void UpdateEffects(int32_t ticks);
// Draws every live puff in view.
void DrawEffects();
void FreeRunningEffects();
void FreeEffectTable();
