// The terrain's decal list, ordered by descending bias (equal biases in
// order of creation): adding, fading out, drawing and group queries.
#include "engine/world/terrain/QVTerrain.h"
#include "engine/world/terrain/QVTerrainDecal.h"

#include <algorithm>

namespace Quorvane {

QVTerrainDecal* QVTerrain::AddDecal(const std::string& name, QVMaterial* material, float bias) {
    auto decal = std::make_unique<QVTerrainDecal>();
    decal->name = name;
    decal->material = material;
    decal->bias = bias;
    decal->terrain = this;
    decal->visible = 1;
    QVTerrainDecal* added = decal.get();
    // The first decal with a strictly smaller bias marks the place, so an equal bias goes behind
    // those already there: adding 20 to 30, 20, 10 gives 30, 20, 20, 10.
    const auto lower = std::find_if(decals_.begin(), decals_.end(),
                                    [bias](const auto& other) { return other->bias < bias; });
    decals_.insert(lower, std::move(decal));
    // The list keeps ownership; the pointer is no longer valid once UpdateDecals erases the decal.
    return added;
}

void QVTerrain::UpdateDecals(float elapsed) {
    for (auto it = decals_.begin(); it != decals_.end();) {
        QVTerrainDecal& decal = **it;
        decal.Update(elapsed);
        // A decal with no fade set stays even at alpha 0; only a fading one that has reached 0 is
        // destroyed here.
        if (decal.alphaFade != 0.0f && decal.alpha <= 0.0f) {
            it = decals_.erase(it);
        } else {
            ++it;
        }
    }
}

void QVTerrain::RenderDecals() {
    for (const auto& decal : decals_) {
        if (decal->visible) {
            decal->Render();
        }
    }
}

short QVTerrain::GetNumDecalsInGroup(long group) const {
    return static_cast<short>(std::count_if(decals_.begin(), decals_.end(),
                                            [group](const auto& d) { return d->group == group; }));
}

QVTerrainDecal* QVTerrain::GetOldestDecalInGroup(long group) const {
    QVTerrainDecal* oldest = nullptr;
    for (const auto& decal : decals_) {
        // The strict comparison lets the earlier in list order win among equal creation times; an
        // empty group gives null.
        if (decal->group == group && (!oldest || decal->created < oldest->created)) {
            oldest = decal.get();
        }
    }
    return oldest;
}

} // namespace Quorvane
