// Collision with a placed BSP level through its brushes: the brushes of the
// leaves near a move are collected once each, then a box is swept through
// them (each brush widened by the box on every side plane), sliding along
// what it meets or stopping at the first hit.
#include "engine/core/QVEngine.h"
#include "engine/world/bsp/QVBsp.h"
#include "engine/world/bsp/QVBspEngine.h"
#include "engine/world/bsp/QVBspEntity.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Quorvane {
namespace {

// Upper bound on the clips made for one slide; a move that still hits something on the last one
// ends just short of that hit.
constexpr int32_t kSlideIterations = 4;
// Either bit in a texture's flags lets the box pass through brushes of that texture.
constexpr int32_t kSurfacePassable = 0x80 | 0x400;

// The process-wide clip state: one clip at a time.
struct ClipState {
    // Borrowed from the caller of ClipBegin and still set after the move is done.
    const QVBsp* level = nullptr;
    float scale = 1.0f;
    // The box corners are relative to the moving point, not positions in the level.
    D3DXVECTOR3 boxMin;
    D3DXVECTOR3 boxMax;
    // Bounds of the whole move, box and margins included, in scaled level units.
    int32_t regionMin[3] = {};
    int32_t regionMax[3] = {};
    // The brushes that later clips test, with one mark per brush of the level to keep duplicates
    // out.
    std::vector<int32_t> brushes;
    std::vector<bool> marks;
    int32_t sideTotal = 0;
    // The result of the last ClipCheckBrushes.
    D3DXVECTOR3 hitPoint;
    // Share of the tested segment that is free: 1 when nothing was hit, 0 when the start was
    // inside a brush.
    float fraction = 1.0f;
    // Index into the level's brushSides, or -1 when nothing was hit or the start was inside a
    // brush. Test it before calling SideNormal.
    int32_t hitSide = -1;
    bool startSolid = false;
    int32_t hitModel = -1;
    D3DXVECTOR3 hitNormal;
};

ClipState& Clip() {
    static ClipState state;
    return state;
}

int32_t Truncate(float value) {
    // The clamp keeps the value within int32, since converting a float outside that range is
    // undefined. Fractions drop towards zero: 3.7 gives 3 and -3.7 gives -3.
    return static_cast<int32_t>(std::clamp(value, -2.0e9f, 2.0e9f));
}

float Axis(const D3DXVECTOR3& v, int32_t axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

bool RegionMeets(const int32_t* mins, const int32_t* maxs) {
    const ClipState& c = Clip();
    for (int32_t axis = 0; axis < 3; ++axis) {
        // Node and leaf bounds are unscaled, so they are scaled here to match the region. Touching
        // counts as meeting: at scale 0.5 a maximum of 100 becomes 50, which meets a region
        // starting at 50 but not one starting at 51.
        if (c.regionMin[axis] > maxs[axis] * c.scale || c.regionMax[axis] < mins[axis] * c.scale) {
            return false;
        }
    }
    return true;
}

void CheckLeaf(int32_t index) {
    ClipState& c = Clip();
    const BSPleaf_t& leaf = c.level->leaves[static_cast<size_t>(index)];
    if (!RegionMeets(leaf.mins, leaf.maxs)) {
        return;
    }
    for (int32_t i = 0; i < leaf.leafBrushCount; ++i) {
        const int32_t brush = c.level->leafBrushes[static_cast<size_t>(leaf.leafBrush + i)];
        // A brush reaching into several leaves is listed by each of them; the mark lets it into
        // the list once.
        if (!c.marks[static_cast<size_t>(brush)]) {
            c.marks[static_cast<size_t>(brush)] = true;
            c.brushes.push_back(brush);
            c.sideTotal += c.level->brushes[static_cast<size_t>(brush)].sideCount;
        }
    }
}

// Front children first, then back ones; the walk keeps its own stack, as a
// level's tree may be deep.
void CheckNode(int32_t root) {
    const QVBsp& level = *Clip().level;
    std::vector<int32_t> pending{root};
    while (!pending.empty()) {
        int32_t node = pending.back();
        pending.pop_back();
        // Follows the first child down and leaves the second on the stack. A box that misses the
        // region ends the descent with node still at 0 or above, so the whole subtree is dropped
        // and no leaf is visited. A popped leaf skips this loop.
        while (node >= 0) {
            const BSPnode_t& n = level.nodes[static_cast<size_t>(node)];
            if (!RegionMeets(n.mins, n.maxs)) {
                break;
            }
            pending.push_back(n.children[1]);
            node = n.children[0];
        }
        if (node < 0) {
            CheckLeaf(-node - 1);
        }
    }
}

// Must run before the clips of a move. They reuse the brush list gathered here, so a slide or step
// can be stopped by nothing outside this region, and the margins are what widens it beyond the
// straight move.
void ClipBegin(const QVBsp* level, float scale, const float* box, const D3DXVECTOR3& start,
               const D3DXVECTOR3& move, const D3DXVECTOR3& marginMin,
               const D3DXVECTOR3& marginMax) {
    ClipState& c = Clip();
    c.level = level;
    c.scale = scale;
    c.boxMin = D3DXVECTOR3(box[0], box[1], box[2]);
    c.boxMax = D3DXVECTOR3(box[3], box[4], box[5]);
    const D3DXVECTOR3 end = start + move;
    for (int32_t axis = 0; axis < 3; ++axis) {
        // With start x 10, a move of 5 and a box from -2 to 2, the region runs from 8 to 17 before
        // the margins.
        const float lo = std::min(Axis(start, axis), Axis(end, axis)) + box[axis];
        const float hi = std::max(Axis(start, axis), Axis(end, axis)) + box[axis + 3];
        c.regionMin[axis] = Truncate(lo + Axis(marginMin, axis));
        c.regionMax[axis] = Truncate(hi + Axis(marginMax, axis));
    }
    c.brushes.clear();
    c.sideTotal = 0;
    c.marks.assign(level->brushes.size(), false);
    // Without nodes there is no root to start from; the brush list stays empty and the move meets
    // nothing.
    if (!level->nodes.empty()) {
        CheckNode(0);
    }
}

bool Passable(const QVBsp& level, const BSPbrush_t& brush) {
    const BSPtexture_t& texture = level.textures[static_cast<size_t>(brush.texture)];
    if (texture.flags & kSurfacePassable) {
        return true;
    }
    const size_t t = static_cast<size_t>(brush.texture);
    // The shader list is empty after a level is read until it is filled, so a texture beyond its
    // end counts as having no shader, marked by -7. A sky shader makes its brushes passable while
    // drawSky is 0.
    const int32_t shader = t < level.textureShaders.size() ? level.textureShaders[t] : -7;
    const QVBspEngine& engine = BspEngine();
    return shader >= 0 && shader < engine.shaderCount && engine.shaders[shader].def &&
           (engine.shaders[shader].def->flags & QV_SHADER_SKY) && engine.drawSky == 0;
}

// Clips the segment from start to the current hit point against one brush;
// false when the start lies inside it (the clip ends).
bool ClipBrush(const BSPbrush_t& brush, const D3DXVECTOR3& start) {
    ClipState& c = Clip();
    D3DXVECTOR3 p0 = start;
    D3DXVECTOR3 p1 = c.hitPoint;
    // a and b are the shares of the whole move at p0 and p1, and stay in step with them as the
    // sides cut the segment. b starts at the best fraction so far, so a further brush can shorten
    // the move but not lengthen it.
    float a = 0.0f;
    float b = c.fraction;
    int32_t entry = -1;
    for (int32_t k = 0; k < brush.sideCount; ++k) {
        const int32_t side = brush.firstSide + k;
        const BSPplane_t& plane =
            c.level
                ->planes[static_cast<size_t>(c.level->brushSides[static_cast<size_t>(side)].plane)];
        const D3DXVECTOR3 n(plane.normal[0], plane.normal[1], plane.normal[2]);
        // Picks, axis by axis, the box corner that reaches furthest against the normal, so the box
        // can be tested as a single point. For normal (1, 0, 0), distance 100, scale 1 and
        // boxMin.x -16, d becomes 116, and the point stops 16 before the real plane.
        const D3DXVECTOR3 corner(n.x < 0 ? c.boxMax.x : c.boxMin.x,
                                 n.y < 0 ? c.boxMax.y : c.boxMin.y,
                                 n.z < 0 ? c.boxMax.z : c.boxMin.z);
        const float d = plane.distance * c.scale - D3DXVec3Dot(&n, &corner);
        const float e0 = D3DXVec3Dot(&n, &p0) - d;
        const float e1 = D3DXVec3Dot(&n, &p1) - d;
        // A segment wholly in front of one side misses the convex brush, and the result of earlier
        // brushes stands. Zero counts as in front, so merely touching a side is no hit.
        if (e0 >= 0.0f && e1 >= 0.0f) {
            return true;
        }
        // Wholly behind this side: it cuts nothing off, and the other sides decide.
        if (e0 < 0.0f && e1 < 0.0f) {
            continue;
        }
        // The signs differ here, so the divisor is not zero. Distances of 6 and -2 give t = 0.75,
        // which with a = 0 and b = 1 makes f 0.75.
        const float t = e0 / (e0 - e1);
        const float f = a + (b - a) * t;
        const D3DXVECTOR3 x = p0 + (p1 - p0) * t;
        // Going from front to back enters the brush and moves the near end up; going from back to
        // front leaves it and pulls the far end in. The last side entered is the one hit.
        if (e0 >= 0.0f) {
            p0 = x;
            a = f;
            entry = side;
        } else {
            p1 = x;
            b = f;
        }
    }
    // No side was crossed inwards, so p0 never moved and the start lies behind each side.
    if (entry < 0) {
        c.hitPoint = start;
        c.fraction = 0.0f;
        c.hitSide = -1;
        c.startSolid = true;
        c.hitModel = 0;
        return false;
    }
    c.hitPoint = p0;
    c.fraction = a;
    c.hitSide = entry;
    c.hitModel = 0;
    return true;
}

// Passing the same point as start and end makes this a pure test for being inside a brush: no side
// can then be crossed, so either the fraction stays 1 or startSolid is set.
void ClipCheckBrushes(const D3DXVECTOR3& start, const D3DXVECTOR3& end) {
    ClipState& c = Clip();
    c.hitPoint = end;
    c.fraction = 1.0f;
    c.hitSide = -1;
    c.startSolid = false;
    c.hitModel = -1;
    for (int32_t index : c.brushes) {
        const BSPbrush_t& brush = c.level->brushes[static_cast<size_t>(index)];
        // Each clip works on the hit point left by the one before, so the nearest hit remains
        // whatever the order of the list. A start inside a brush ends the search at once.
        if (!Passable(*c.level, brush) && !ClipBrush(brush, start)) {
            return;
        }
    }
}

D3DXVECTOR3 SideNormal(int32_t side) {
    const QVBsp& level = *Clip().level;
    const BSPplane_t& plane =
        level.planes[static_cast<size_t>(level.brushSides[static_cast<size_t>(side)].plane)];
    return D3DXVECTOR3(plane.normal[0], plane.normal[1], plane.normal[2]);
}

// Returns 4, with *start untouched, when the move begins inside a brush. Otherwise bit 1 tells of
// a hit on a nearly level surface and bit 2 of a nearly upright one, and both may be set. Slopes
// between the two limits set neither. The up axis here is the level's z.
long ClipMoveSlide(D3DXVECTOR3* start, const D3DXVECTOR3& move) {
    const ClipState& c = Clip();
    D3DXVECTOR3 v = move;
    D3DXVECTOR3 p = *start;
    D3DXVECTOR3 e = p + v;
    D3DXVECTOR3 reached = *start;
    D3DXVECTOR3 safe = *start;
    long flags = 0;
    for (int32_t i = 0; i < kSlideIterations; ++i) {
        ClipCheckBrushes(p, e);
        if (c.startSolid) {
            if (i == 0) {
                return 4;
            }
            // A slide that begins inside a brush is tried again from the point just short of the
            // previous hit, with the same remaining move; this uses up one of the iterations.
            p = safe;
            e = p + v;
            continue;
        }
        const D3DXVECTOR3 delta = e - p;
        const float length = D3DXVec3Length(&delta);
        // Long segments back off by 0.01 and short ones by half their length, so a segment of 0.5
        // backs off 0.25. The split also avoids dividing by a length of zero.
        const D3DXVECTOR3 backOff = length > 1.0f ? delta / length * 0.01f : delta * 0.5f;
        safe = c.hitPoint - backOff;
        if (c.fraction == 1.0f) {
            reached = c.hitPoint;
            break;
        }
        const D3DXVECTOR3 n = SideNormal(c.hitSide);
        flags |= std::fabs(n.z) > 0.8f ? 1 : 0;
        flags |= std::fabs(n.z) <= 0.1f ? 2 : 0;
        // What is left of the move loses its part along the normal. A move of (10, 0, -4) stopped
        // halfway by normal (0, 0, 1) leaves (5, 0, -2), which becomes (5, 0, 0).
        const D3DXVECTOR3 rest = v * (1.0f - c.fraction);
        v = rest - n * D3DXVec3Dot(&n, &rest);
        // A slide turned against the original move is stopped, otherwise the box could be pushed
        // backwards out of a corner.
        if (D3DXVec3Dot(&v, &move) < 0.0f) {
            v = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        }
        // Lifts the next start slightly off the surface, so that rounding does not place it behind
        // the plane just hit.
        p = c.hitPoint + n * 0.01f;
        e = p + v;
        reached = safe;
    }
    *start = reached;
    return flags;
}

// Stops at the first hit without sliding: 0 for a free path, 1 for a hit, 4 for a start inside a
// brush, in which case *start keeps its value.
long ClipTrace(D3DXVECTOR3* start, const D3DXVECTOR3& move) {
    ClipState& c = Clip();
    ClipCheckBrushes(*start, *start + move);
    if (c.startSolid) {
        return 4;
    }
    *start = c.hitPoint;
    if (c.hitSide < 0) {
        return 0;
    }
    const D3DXVECTOR3 n = SideNormal(c.hitSide);
    // Exchanges y and z of the level's normal; TraceCheck then passes it through
    // NormalToWorldCoordinates.
    c.hitNormal = D3DXVECTOR3(n.x, n.z, n.y);
    return 1;
}

} // namespace

// Returns 0 when the move met a nearly level surface or had to be pulled back, otherwise 1.
// Without a level it returns 1 and leaves *to alone.
long QVBspEntity::CollisionCheck(D3DXVECTOR3* from, D3DXVECTOR3* to, float* box, float stepHeight) {
    if (!level) {
        return 1;
    }
    const D3DXVECTOR3 s = ToLevel(*from);
    const D3DXVECTOR3 m = ToLevel(*to) - s;
    const QVBspEngine& engine = BspEngine();
    ClipBegin(level, scale, box, s, m, engine.collisionMins, engine.collisionMaxs);
    D3DXVECTOR3 reached = s;
    long flags = ClipMoveSlide(&reached, m);
    // Reached for an upright hit or a start inside a brush. The second try begins stepHeight
    // higher and aims that much lower, so it heads for the same end point, and it replaces the
    // first only if it met a nearly level surface.
    if (flags > 1) {
        D3DXVECTOR3 raised = s + D3DXVECTOR3(0.0f, 0.0f, stepHeight);
        const long stepped = ClipMoveSlide(&raised, m - D3DXVECTOR3(0.0f, 0.0f, stepHeight));
        if (stepped != 4 && (stepped & 1)) {
            reached = raised;
            flags = stepped;
        }
    }
    // Tests the final position for lying inside a brush. If it does, the box goes back by a tenth
    // of the full move, 1 unit for a move of 10, and the result becomes 0.
    ClipCheckBrushes(reached, reached);
    if (Clip().startSolid) {
        reached -= m * 0.1f;
        ClipCheckBrushes(reached, reached);
        flags = 1;
    }
    *to = ToWorld(reached);
    return (flags & 1) ? 0 : 1;
}

// Returns ClipTrace's code and writes the point reached to *to. Without a level it returns 0 and
// writes neither output.
long QVBspEntity::TraceCheck(D3DXVECTOR3* from, D3DXVECTOR3* to, float* box, D3DXVECTOR3* normal) {
    if (!level) {
        return 0;
    }
    D3DXVECTOR3 s = ToLevel(*from);
    const D3DXVECTOR3 m = ToLevel(*to) - s;
    const D3DXVECTOR3 none(0.0f, 0.0f, 0.0f);
    // No margins are needed, as a single straight clip stays within the bounds of its own segment.
    ClipBegin(level, scale, box, s, m, none, none);
    const long result = ClipTrace(&s, m);
    *to = ToWorld(s);
    const D3DXVECTOR3 hit = Clip().hitNormal;
    float out[3] = {hit.x, hit.y, hit.z};
    NormalToWorldCoordinates(out, out);
    *normal = D3DXVECTOR3(out[0], out[1], out[2]);
    return result;
}

} // namespace Quorvane
