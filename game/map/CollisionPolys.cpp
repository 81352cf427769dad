// Turns the level's game entities into collision objects: which entities are
// kept, dropped or only shown at the chosen object detail, and the outline
// of each kept one from its mesh segments' world boxes.
#include "game/map/CollisionPolys.h"

#include "engine/core/QVEngine.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSegment.h"
#include "engine/world/entities/QVGameEntity.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/foundation/fixed/Polygon.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/SyncLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/map/BattleMap.h"
#include "game/map/GroundHeight.h"
#include "game/map/MapLaterSteps.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>

using Quorvane::QVGameEntity;

namespace {

constexpr float kEdgeMargin = 10.0f;
constexpr float kHeightTolerance = 500.0f;
constexpr float kBoundsScale = 1.1f;
// The largest id that fits the eight-bit brush of a map cell.
constexpr int32_t kLargestFortId = 255;

// Plain entities depend on the object detail, OnTop ones can be walked on, and Fort ones are
// blocking works that belong to a numbered fort.
enum class Kind { Plain, OnTop, Fort };

std::string Upper(std::string text) {
    for (char& c : text) {
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF, which a signed char can hold.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// Destroys the entity in the engine, with a trace line when a word is given.
void Drop(QVGameEntity& e, const char* word) {
    // Name and position are still read after Destroy, and callers test the destroyed flag later,
    // so this code relies on Destroy not freeing the entity at once.
    e.Destroy();
    if (word) {
        MpLog("%d,%s,%s,%3.2f,%3.2f\n", CurrentGameTime, word, e.name.c_str(),
              static_cast<double>(e.position.x), static_cast<double>(e.position.z));
    }
}

// Into 0 .. size by remainder; false for a value that is not finite.
bool Wrap(float& v, float size) {
    // A value that is not finite must be caught first, as fmod would only give NaN. The remainder
    // keeps the sign of the value: with a size of 1000, -50 stays -50 and then becomes 950, and
    // exactly 1000 becomes 0.
    if (!std::isfinite(v)) {
        return false;
    }
    if (size > 0.0f) {
        v = std::fmod(v, size);
        v = v < 0.0f ? v + size : v;
    }
    return true;
}

Quorvane::QVObject* Mesh(const QVGameEntity& e) {
    return e.sceneEntity ? e.sceneEntity->object : nullptr;
}

float GroundUnder(const QVGameEntity& e) {
    FixedPos ground;
    GroundHeightAtXY(FixedPos::FromFloat(e.position.x), FixedPos::FromFloat(e.position.z), ground,
                     TheMap);
    return FixedPos::ToFloat(ground);
}

struct Decision {
    Kind kind = Kind::Plain;
    int32_t fortId = 0;
};

// The first ONTOPOF or FORT attribute decides; an ONTOPOF entity whose top
// lies under the ground is destroyed.
Decision ReadAttributes(QVGameEntity& e, float ground) {
    // The result stays Plain when no attribute matches, when a fort id is refused and when the
    // entity is destroyed here. The caller must therefore check the destroyed flag before it uses
    // the decision.
    Decision d;
    for (const Quorvane::ScriptToken& token : e.object->variables) {
        if (token.type != Quorvane::QV_TOKEN_INTEGER) {
            continue;
        }
        const std::string name = Upper(token.name);
        if (name == "FORT") {
            // The match ignores case, but the value is fetched by the token's own spelling. Ids 1
            // to 255 make a fort; 300 is logged and stays plain; 0 or less stays plain without a
            // log line. In each case later attributes are no longer read.
            const long id = e.GetIntVariable(token.name);
            if (id > kLargestFortId) {
                Log("Map object %s: fort id %ld above 255, kept as a plain object", e.name.c_str(),
                    id);
            } else if (id >= 1) {
                d = {Kind::Fort, static_cast<int32_t>(id)};
            }
            return d;
        }
        if (name == "ONTOPOF") {
            if (e.position.y + e.cylinder.top > ground) {
                // This turns off the engine's own collision for the entity. Its walkable collision
                // object is still built, since PlainKept, which looks at this flag, is asked only
                // about plain entities.
                e.flags |= Quorvane::QV_GE_NO_COLLISION;
                d.kind = Kind::OnTop;
            } else {
                e.Destroy();
            }
            return d;
        }
    }
    return d;
}

// Whether a plain entity is built at this detail (false: kept as scenery or
// dropped here).
bool PlainKept(QVGameEntity& e, int32_t detail) {
    // Detail 0 drops every plain entity. Detail 1 drops those without collision and builds the
    // rest. Detail 2 does the reverse, keeping those without collision as scenery and dropping the
    // rest. At other values scenery stays and the rest is built.
    if (detail == 0) {
        Drop(e, "POLYDEL6");
        return false;
    }
    if (e.flags & Quorvane::QV_GE_NO_COLLISION) {
        if (detail == 1) {
            Drop(e, "POLYDEL7");
        }
        return false;
    }
    if (detail == 2) {
        Drop(e, "POLYDEL7");
        return false;
    }
    // With the top at zero, Build starts the object's height at the entity's own y and raises it
    // to the highest box corner.
    e.cylinder.top = 0.0f;
    e.flags =
        static_cast<uint16_t>((e.flags & ~Quorvane::QV_GE_NO_COLLISION) | Quorvane::QV_GE_SOLID);
    return true;
}

// The segment boxes' corners 0, 1, 4 and 5 in world space, the entity grown
// by a tenth unless it is walked on.
std::vector<D3DXVECTOR4> WorldCorners(QVGameEntity& e, bool grow) {
    Quorvane::QVEntity& model = *e.sceneEntity;
    // Saved because growing the model changes its scale, which has to be put back once the boxes
    // are worked out.
    const D3DXVECTOR3 scale = model.transform.scale;
    if (grow) {
        model.Scale(D3DXVECTOR3(kBoundsScale, kBoundsScale, kBoundsScale));
    }
    // These are engine-wide settings, so they are on only while this model's boxes are calculated
    // and are cleared straight afterwards. The transform must follow the scaling, or the corners
    // would miss the extra tenth.
    QV.settings.boundsTransform[0] = 1;
    QV.settings.boundsTransform[1] = 1;
    model.TransformToWorldSpace();
    Mesh(e)->CalculateBoundingBox();
    QV.settings.boundsTransform[0] = 0;
    QV.settings.boundsTransform[1] = 0;
    model.SetScale(scale);
    std::vector<D3DXVECTOR4> corners;
    for (const auto& segment : Mesh(e)->segments) {
        for (const int c : {0, 1, 4, 5}) {
            corners.push_back(segment->boundingBox.transformedCorners[c]);
        }
    }
    return corners;
}

// The index stays put after an erase, so a run of equal points collapses fully. The polygon is
// never cut below three points: A A A B C becomes A A B C, then A B C. The two-point form of a
// circle is too short to be touched.
void MergeEqualNeighbours(std::vector<FixedVec2>& poly) {
    for (size_t i = 0; poly.size() >= 4 && i + 1 < poly.size();) {
        if (poly[i] == poly[i + 1]) {
            poly.erase(poly.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        } else {
            ++i;
        }
    }
    if (poly.size() >= 4 && poly.back() == poly.front()) {
        poly.pop_back();
    }
}

void Build(QVGameEntity& e, const Decision& d) {
    const bool rock = Upper(e.name).find("ROCK") != std::string::npos;
    auto object = std::make_unique<CollisionObj>();
    // The index must equal the object's place in the list, because the cells look objects up by
    // it. The object is added only at the end of this method, so one dropped on the way leaves no
    // gap.
    object->index = static_cast<int32_t>(TheMap.collisionObjs.size());
    object->height = FixedPos::FromFloat(e.position.y + e.cylinder.top);
    if (d.kind == Kind::OnTop) {
        object->flags = rock ? kObjWalkableCircle : kObjWalkablePolygon;
    } else if (d.kind == Kind::Fort) {
        object->flags = kObjFortWork | kObjBlocking;
        object->fortIdx = d.fortId;
    } else {
        object->flags = kObjBlocking;
    }
    if (object->flags & kObjWalkableCircle) {
        const float r = e.cylinder.radius;
        // The second point carries the squared radius: 30 is stored as 900, and Register takes the
        // root again.
        object->poly = {FixedVec2::FromFloats(e.position.x, e.position.z),
                        {FixedPos::FromFloat(r * r), FixedPos{}}};
    } else {
        std::vector<FixedVec2> points;
        // A surface that is walked on keeps its true size and the height of its cylinder top.
        // Blocking works are grown and take the height of their highest corner.
        for (const auto& c : WorldCorners(e, d.kind != Kind::OnTop)) {
            points.push_back(FixedVec2::FromFloats(c.x, c.z));
            if (!(object->flags & kObjWalkablePolygon)) {
                object->height = FixedLarger(object->height, FixedPos::FromFloat(c.y));
            }
        }
        // Fewer than three hull points enclose no area, so there is nothing to collide with and
        // the entity goes.
        if (points.empty() || ConvexHull(points, object->poly) < 3) {
            Drop(e, "POLYDEL8");
            return;
        }
    }
    MpLog("%d,POLYKEEP,%s,%3.2f,%3.2f\n", CurrentGameTime, e.name.c_str(),
          static_cast<double>(e.position.x), static_cast<double>(e.position.z));
    MergeEqualNeighbours(object->poly);
    TheMap.collisionObjs.push_back(std::move(object));
}

// The order of the tests matters. The position is brought onto the map before anything measures
// it, and the mesh, segment and variable checks come before the steps that use those pointers
// unchecked.
void Consider(QVGameEntity& e, int32_t detail) {
    if (e.flags & Quorvane::QV_GE_DESTROYED) {
        MpLog("%d,POLYDEL1,%s,%3.2f,%3.2f\n", CurrentGameTime, e.name.c_str(),
              static_cast<double>(e.position.x), static_cast<double>(e.position.z));
        return;
    }
    const auto size = static_cast<float>(MapSize);
    D3DXVECTOR3 at = e.position;
    if (!Wrap(at.x, size) || !Wrap(at.z, size)) {
        Drop(e, "POLYDEL3");
        return;
    }
    e.SetPosition(at);
    // Entities without a scene entity stay at every detail, merely without collision. Those with
    // one but a radius below 1 are dropped at details under 2 and otherwise stay without
    // collision.
    if (!e.sceneEntity || e.cylinder.radius < 1.0f) {
        if (detail < 2 && e.sceneEntity) {
            Drop(e, "POLYDEL2");
        } else {
            e.flags |= Quorvane::QV_GE_NO_COLLISION;
        }
        return;
    }
    if (!Mesh(e) || Mesh(e)->GetNumSegments() == 0 || !e.object || e.object->variables.empty()) {
        Drop(e, nullptr);
        return;
    }
    // On a campaign map the entities that got this far stay visible but get no collision object.
    if (IsCampaignMap) {
        return;
    }
    // The position has been wrapped by now, so an entity just outside one edge is measured at the
    // opposite one: with a size of 10000, x = -5 has become 9995 and is dropped.
    if (e.position.x < kEdgeMargin || e.position.z < kEdgeMargin ||
        e.position.x > size - kEdgeMargin || e.position.z > size - kEdgeMargin) {
        Drop(e, "POLYDEL3");
        return;
    }
    const float ground = GroundUnder(e);
    if (std::fabs(e.position.y - ground) > kHeightTolerance) {
        Drop(e, "POLYDEL4");
        return;
    }
    Decision d = ReadAttributes(e, ground);
    if (e.flags & Quorvane::QV_GE_DESTROYED) {
        MpLog("%d,POLYDEL5,%s,%3.2f,%3.2f\n", CurrentGameTime, e.name.c_str(),
              static_cast<double>(e.position.x), static_cast<double>(e.position.z));
        return;
    }
    // Turning the rock into a plain entity lets PlainKept drop it, as it does with all plain ones
    // at detail 0. Other walkable objects are still built.
    if (detail == 0 && d.kind == Kind::OnTop && Upper(e.name).find("ROCK") != std::string::npos) {
        d.kind = Kind::Plain;
    }
    // PlainKept may destroy or change the entity, so it must run only for plain ones; the short
    // circuit sees to that.
    if (d.kind != Kind::Plain || PlainKept(e, detail)) {
        Build(e, d);
    }
}

} // namespace

// Rebuilds the object list from nothing and then stamps it into the map cells. The old cell lists
// are cleared as well, since their indices would point at the wrong objects.
void BuildCollisionPolys() {
    const Quorvane::QVResourceList& entities = QV.ResourceList(Quorvane::QV_RESOURCE_GAMEENTITY);
    MpLog("%d,BUILDPOLYS,%u\n", CurrentGameTime, static_cast<unsigned>(entities.GetNumResources()));
    TheMap.cellObjects.clear();
    TheMap.collisionObjs.clear();
    // The blank object takes index 0, so the first real one gets 1. The loops over the list skip
    // it.
    TheMap.collisionObjs.push_back(std::make_unique<CollisionObj>());
    const int32_t detail = OptionValue("objlevel");
    for (int32_t i = 0; i < entities.GetNumResources(); ++i) {
        Consider(*static_cast<QVGameEntity*>(entities.GetResource(i)), detail);
    }
    if (MpSessionActive()) {
        // This has to come before the stamping, which copies the objects' indices and heights into
        // the cells.
        MpExchangeBuildingPolys();
    }
    StampCollisionCells();
}
