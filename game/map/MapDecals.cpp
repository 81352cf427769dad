/*
 * Draws flat markers on the terrain by reusing one engine decal per kind, which is moved, updated
 * and rendered again for each place wanted. Requests gather in MarkRequests, which RenderMapDecals
 * draws and empties, while the craters in GroundMarks stay from frame to frame. The objective
 * marker has no request entry: PlaceDecal positions it and its visible flag carries the request to
 * the next render. CreateTerrainDecals must have filled MapDecals first; a kind without a decal is
 * skipped.
 */
#include "game/map/MapDecals.h"

#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/world/terrain/QVTerrain.h"
#include "engine/world/terrain/QVTerrainDecal.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/map/AiSmallOps.h"
#include "game/map/BattleMap.h"
#include "game/map/CollisionPolys.h"
#include "game/map/EffectSprites.h"
#include "game/map/GfxSprite.h"

#include <algorithm>

std::vector<MapDecal> MapDecals;
DecalRequests MarkRequests;
std::deque<GroundMark> GroundMarks;

namespace {

// The "Defines" keys of a kind: sprite, width, depth and height.
struct DecalKeys {
    const char* sprite;
    const char* width;
    const char* depth;
    const char* height;
};

// Rows stand in the order of DecalKind, since CreateTerrainDecals takes the row by kind number.
// The four crater rows differ only in their sprite.
constexpr DecalKeys kKeys[kDecalKinds] = {
    {"GroundMark1", "GroundDimX", "GroundDimY", "GroundHeight"},
    {"GroundMark2", "GroundDimX", "GroundDimY", "GroundHeight"},
    {"GroundMark3", "GroundDimX", "GroundDimY", "GroundHeight"},
    {"GroundMark4", "GroundDimX", "GroundDimY", "GroundHeight"},
    {"ObjShadow", "ObjShadowDimX", "ObjShadowDimY", "ObjShadowHeight"},
    {"LeadShadow", "LeadShadowDimX", "LeadShadowDimY", "LeadShadowHeight"},
    {"SubShadow", "SubShadowDimX", "SubShadowDimY", "SubShadowHeight"},
    {"SelShadow", "SelShadowDimX", "SelShadowDimY", "SelShadowHeight"},
    {"DestShadow", "DestShadowDimX", "DestShadowDimY", "DestShadowHeight"},
    {"MouseShadow", "MouseShadowDimX", "MouseShadowDimY", "MouseShadowHeight"},
    {"PathShadow", "PathShadowDimX", "PathShadowDimY", "PathShadowHeight"},
};

constexpr int32_t kDefaultSize = 300;
constexpr int32_t kDefaultHeight = 100;
constexpr float kDecalBias = -0.00015f;

// The first frame's material of the sprite, made ready for the ground.
Quorvane::QVMaterial* KindMaterial(const GfxSprite* sprite) {
    Quorvane::QVMaterial* material = sprite ? SpriteFirstMaterial(*sprite) : nullptr;
    if (material) {
        material->SetRenderMethod(135);
        material->SetColor(255.0f, 255.0f, 255.0f);
        material->SetAlpha(255);
        material->SetEnvironmentMap(0);
    }
    return material;
}

MapDecal MakeDecal(const DecalKeys& keys) {
    MapDecal made;
    const char* name = GetDefine(keys.sprite, "Defines");
    GfxSprite* sprite = FindSprite("Graphics\\Effects\\", name ? name : "", false);
    Quorvane::QVMaterial* material = KindMaterial(sprite);
    Quorvane::QVTerrainDecal* decal = TheMap.terrain->AddDecal("decal", material, kDecalBias);
    decal->Initialize(static_cast<float>(GetDefineInt(keys.width, kDefaultSize, "Defines")),
                      static_cast<float>(GetDefineInt(keys.depth, kDefaultSize, "Defines")));
    // Hidden until asked for.
    decal->visible = 0;
    // A decal without a mesh stays hidden in the terrain and is not recorded, so the kind keeps a
    // null pointer and later drawing skips it.
    if (!decal->mesh) {
        return made;
    }
    decal->SetAlpha(255.0f);
    decal->SetGroup(1);
    decal->SetRotation(0.0f);
    decal->lift = static_cast<float>(GetDefineInt(keys.height, kDefaultHeight, "Defines"));
    made.decal = decal;
    made.spinPeriod = sprite ? SpriteFrameTime(*sprite) : 0;
    return made;
}

Quorvane::QVTerrainDecal* Decal(int32_t kind) {
    // The cast turns a negative kind into a huge number, so this one test covers both ends of the
    // range as well as an empty list.
    return static_cast<size_t>(kind) < MapDecals.size() ? MapDecals[static_cast<size_t>(kind)].decal
                                                        : nullptr;
}

// Shows the kind's decal at the position this frame.
void Show(int32_t kind, FixedVec2 position, int32_t ticks, bool render) {
    Quorvane::QVTerrainDecal* decal = Decal(kind);
    if (!decal) {
        return;
    }
    decal->visible = 1;
    decal->SetPosition(FixedVec2::ToVector3<D3DXVECTOR3>(position));
    decal->Update(static_cast<float>(ticks));
    // Rendering happens at once because the next mark of the same kind moves this same decal
    // elsewhere.
    if (render) {
        decal->Render();
    }
}

// Has to run before Show, which renders with whatever rotation the decal holds at that moment.
void Turn(int32_t kind, FixedVec2 facing) {
    if (Quorvane::QVTerrainDecal* decal = Decal(kind)) {
        decal->SetRotation(FixedPos::ToFloat(DirectionToDegrees(facing)));
    }
}

// A single request is drawn and cleared; (0, 0) is none.
void DrawSingle(int32_t kind, FixedVec2& mark, int32_t ticks) {
    if (!FixedVec2::IsZero(mark)) {
        Show(kind, mark, ticks, true);
        // Resetting the mark makes the request last one frame; the drawing code has to ask again
        // for the next.
        FixedVec2::Clear(mark);
    }
}

void DrawTurnedSingle(int32_t kind, FixedPose& mark, int32_t ticks) {
    if (!FixedVec2::IsZero(mark.position)) {
        Turn(kind, mark.facing);
        Show(kind, mark.position, ticks, true);
        FixedPose::InitZero(mark);
    }
}

void DrawRequests(int32_t ticks) {
    DecalRequests& r = MarkRequests;
    DrawSingle(kDecalLeader, r.leadMark, ticks);
    DrawTurnedSingle(kDecalDestination, r.destMark, ticks);
    DrawTurnedSingle(kDecalMouse, r.mouseMark, ticks);
    DrawSingle(kDecalSelected, r.selMark, ticks);
    for (const FixedVec2 mark : r.subMarks) {
        Show(kDecalSubordinate, mark, ticks, true);
    }
    // Emptied even if the kind has no decal, so requests cannot pile up over the frames.
    r.subMarks.clear();
    for (const FixedVec2 mark : r.pathMarks) {
        Show(kDecalPath, mark, ticks, true);
    }
    r.pathMarks.clear();
    // These poses share the decal that drew destMark above, so each sets its own rotation before
    // it is shown.
    for (const FixedPose& mark : r.destMarks) {
        Turn(kDecalDestination, mark.facing);
        Show(kDecalDestination, mark.position, ticks, true);
    }
    r.destMarks.clear();
}

void SpinAndHide(int32_t ticks) {
    for (const MapDecal& kind : MapDecals) {
        if (!kind.decal) {
            continue;
        }
        if (kind.spinPeriod > 0) {
            // The step is ticks over ticks per degree: 100 ticks at a period of 50 add 2 degrees,
            // and an angle of 359 then wraps from 361 to 1. The test above also keeps a period of
            // 0 out of the division.
            float angle = kind.decal->rotation +
                          static_cast<float>(ticks) / static_cast<float>(kind.spinPeriod);
            while (angle >= 360.0f) {
                angle -= 360.0f;
            }
            kind.decal->SetRotation(angle);
        }
        // Hiding comes after the requests are drawn, so the objective marker shows again only if
        // PlaceDecal is called before the next render.
        kind.decal->visible = 0;
    }
}

void DrawGroundMarks(int32_t ticks) {
    for (const GroundMark& mark : GroundMarks) {
        Quorvane::QVTerrainDecal* decal = Decal(mark.kind);
        // On a campaign map the view test is passed over and each crater with a decal is drawn.
        if (decal && (IsCampaignMap != 0 || PointInQuad(mark.position, TheMap.viewQuad))) {
            // SpinAndHide may just have turned this decal, so the rotation is put back to zero and
            // craters keep a fixed heading.
            decal->SetRotation(0.0f);
            Show(mark.kind, mark.position, ticks, true);
        }
    }
}

} // namespace

void CreateTerrainDecals() {
    // The list gets its full length even without terrain, so indexing by kind holds and the
    // entries are simply null.
    MapDecals.assign(kDecalKinds, MapDecal{});
    if (!TheMap.terrain) {
        return;
    }
    for (int32_t kind = 0; kind < kDecalKinds; ++kind) {
        MapDecals[static_cast<size_t>(kind)] = MakeDecal(kKeys[kind]);
    }
}

void RenderMapDecals(int32_t ticks) {
    // Must come before SpinAndHide, which clears the visible flag that PlaceDecal set.
    if (Quorvane::QVTerrainDecal* objective = Decal(kDecalObjective);
        objective && objective->visible) {
        objective->Render();
    }
    DrawRequests(ticks);
    SpinAndHide(ticks);
    DrawGroundMarks(ticks);
    if (OptionLimits.debug3dLines != 0) {
        DrawCollisionPolys();
    }
}

// Only moves and shows the decal; the drawing waits for RenderMapDecals, which is why a later call
// in the same frame replaces an earlier one.
void PlaceDecal(std::vector<MapDecal>& decals, FixedVec2 position, int32_t ticks) {
    if (static_cast<size_t>(kDecalObjective) >= decals.size()) {
        return;
    }
    if (Quorvane::QVTerrainDecal* decal = decals[kDecalObjective].decal) {
        decal->visible = 1;
        decal->SetPosition(FixedVec2::ToVector3<D3DXVECTOR3>(position));
        decal->Update(static_cast<float>(ticks));
    }
}

void AddGroundMark(FixedVec2 position) {
    GroundMarks.push_back({QV.math.GetRand() % kGroundMarkKinds, position});
    // Clamped at 0 because a negative option cast to size_t would become a huge limit. At 0 even
    // the mark just added is dropped.
    const size_t most = static_cast<size_t>(std::max(OptionValue("maxdecals"), 0));
    // A loop rather than a single pop, since the option may have been lowered: 51 marks against a
    // new limit of 20 lose the 31 oldest.
    while (GroundMarks.size() > most) {
        GroundMarks.pop_front();
    }
}

void ClearDecalLists() {
    GroundMarks.clear();
    MapDecals.clear();
}
