// Dynamic lights of a placed level, painted every frame into working copies
// of the lightmaps of the faces within each light's reach. Only lightmaps
// drawn in the last two frames are lit; a lightmap lit earlier and no longer
// lit gets its loaded texels back once.
#include "engine/core/QVEngine.h"
#include "engine/render/Rendering/QV_Surface.h"
#include "engine/render/Rendering/QV_Texture.h"
#include "engine/world/bsp/QVBsp.h"
#include "engine/world/bsp/QVBspEngine.h"
#include "engine/world/bsp/QVBspEntity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Quorvane {

// Adds the light of each active dynamic light to the level's lightmaps. GenerateDynamicLights
// turns a light's position into the level's own axes and sends it down the node tree, and the
// leaves in reach pass their faces to DrawDynamicLight, which brightens a working copy in memory.
// FinishDrawingLights then uploads the changed copies in 32 or 16 bits a texel and unlocks the
// textures. lightPosition and currentLight hold the light during the walk, so one light must be
// finished before the next starts. The 16-bit upload depends on the channel tables that
// InitializeLightMaps fills at load time.
float Dot(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

namespace {

constexpr int32_t kRowBytes = kLightmapSide * 4;

// Strictly inside the box grown by reach on every side.
bool InGrownBox(const int32_t* mins, const int32_t* maxs, const float* point, float reach) {
    for (int axis = 0; axis < 3; ++axis) {
        // The test is written as a negated "inside", so a NaN coordinate counts as outside. With
        // mins 0, maxs 64 and reach 100, a point passes from just above -100 to just below 164.
        if (!(static_cast<float>(mins[axis]) - reach < point[axis] &&
              point[axis] < static_cast<float>(maxs[axis]) + reach)) {
            return false;
        }
    }
    return true;
}

// The product is cut to a whole number before it is added, and the sum is capped at the engine's
// lightClamp. Texel 100 with colour 0.5 and k 61 gives 100 + 30 = 130.
uint8_t Added(uint8_t texel, float colour, int32_t k) {
    const int32_t sum = texel + static_cast<int32_t>(colour * static_cast<float>(k));
    return static_cast<uint8_t>(std::min(sum, BspEngine().lightClamp));
}

// Locks level 0 of the lightmap's texture unless it is locked; false when
// there is no texture to lock.
bool LockLightmap(QVTexture* texture, BSP_LIGHTMAP& lightmap) {
    // The lock is taken on first use and kept in the record, so later copies in the same pass
    // reuse texels and pitch until UnlockAllLightmaps.
    if (!lightmap.locked) {
        if (!texture || !texture->texture) {
            return false;
        }
        lightmap.texels = static_cast<uint8_t*>(texture->Lock(&lightmap.pitch));
        lightmap.locked = lightmap.texels ? 1 : 0;
    }
    return lightmap.locked != 0;
}

} // namespace

void QVBspEntity::GenerateDynamicLights() {
    // These flags must be cleared before the first light, as they tell DrawDynamicLight whether to
    // start again from the loaded texels.
    for (BSP_LIGHTMAP& lightmap : level->lightmapRecords) {
        lightmap.litThisFrame = 0;
    }
    const QVLightList& lights = BspEngine().lights;
    for (long i = 0; i < lights.GetCount(); ++i) {
        const QVLight* light = lights.GetLight(i);
        if (!light->active) {
            continue;
        }
        const float in[3] = {light->position.x, light->position.y, light->position.z};
        float out[3];
        WorldToLocalCoordinates(in, out);
        // Level data has the second and third axes the other way round from the engine, as
        // AddVertex also shows. A local position of 10, 20, 30 at scale 2 becomes 5, 15, 10.
        level->lightPosition[0] = out[0] / scale;
        level->lightPosition[1] = out[2] / scale;
        level->lightPosition[2] = out[1] / scale;
        level->RecurseNodeLighting(0, i);
    }
    // Runs even when no light is active, since lightmaps lit in an earlier frame still have to be
    // restored.
    level->FinishDrawingLights();
}

long QVBsp::LightInNode(long node, const float* point, float reach) const {
    const BSPnode_t& n = nodes[static_cast<size_t>(node)];
    return InGrownBox(n.mins, n.maxs, point, reach) ? 1 : 0;
}

long QVBsp::LightInLeaf(long leaf, const float* point, float reach) const {
    const BSPleaf_t& l = leaves[static_cast<size_t>(leaf)];
    return InGrownBox(l.mins, l.maxs, point, reach) ? 1 : 0;
}

void QVBsp::RecurseNodeLighting(long node, long light) {
    // Kept in a member because the recursion on reach doesn't carry the light's number. The type
    // of the second argument picks the overload: a long is a light, a float is a reach.
    currentLight = light;
    RecurseNodeLighting(node, BspEngine().lights.GetLight(light)->falloff);
}

void QVBsp::RecurseNodeLighting(long node, float reach) {
    if (nodes.empty()) {
        return;
    }
    while (node >= 0) {
        // A node's box encloses what lies below it, so one failed test drops the whole subtree.
        if (!LightInNode(node, lightPosition, reach)) {
            return;
        }
        const int32_t front = nodes[static_cast<size_t>(node)].children[0];
        if (front < 0) {
            // Child -1 is leaf 0 and child -5 is leaf 4.
            RecurseLeafLighting(-front - 1, currentLight);
        } else {
            RecurseNodeLighting(front, reach);
        }
        // The second child is followed by the loop rather than by a call, so stack depth grows
        // only with steps into first children.
        node = nodes[static_cast<size_t>(node)].children[1];
    }
    RecurseLeafLighting(-node - 1, currentLight);
}

void QVBsp::RecurseLeafLighting(long leaf, long light) {
    if (light < 0 ||
        !LightInLeaf(leaf, lightPosition, BspEngine().lights.GetLight(light)->falloff)) {
        return;
    }
    const BSPleaf_t& l = leaves[static_cast<size_t>(leaf)];
    for (int32_t i = 0; i < l.leafFaceCount; ++i) {
        DrawDynamicLight(
            &faces[static_cast<size_t>(leafFaces[static_cast<size_t>(l.leafFace + i)])], light);
    }
}

void QVBsp::DrawDynamicLight(const BSPface_t* face, long index) {
    // Faces without a lightmap have a negative number. The upper check also covers a level with no
    // lightmaps at all, where PrepareBSPData may have set the number to 0.
    if (face->lightmap < 0 || static_cast<size_t>(face->lightmap) >= lightmapRecords.size()) {
        return;
    }
    BSP_LIGHTMAP& lightmap = lightmapRecords[static_cast<size_t>(face->lightmap)];
    const QVTexture* texture = lightmapTextures[static_cast<size_t>(face->lightmap)];
    // An empty loaded copy means the lightmap's image was missing. The frame stamp test saves work
    // on lightmaps that were not drawn lately.
    if (lightmap.loaded.empty() || !texture || texture->frameStamp < QV.frameStamp - 1) {
        return;
    }
    const QVLight& light = *BspEngine().lights.GetLight(index);
    const float* p = lightPosition;
    const float* o = face->lightmapOrigin;
    const float toLight[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
    // What is left of the falloff at the face's plane, taking the normal as unit length. A falloff
    // of 200 with the light 80 units from the plane leaves 120. The absolute value lets a light
    // behind the face count too.
    const float reach = light.falloff - std::fabs(Dot(toLight, face->normal));
    if (reach <= 0.0f) {
        return;
    }
    const int32_t r = std::min(static_cast<int32_t>(reach), BspEngine().maxLightReach);
    const float* vs = face->lightmapVectors[0];
    const float* vt = face->lightmapVectors[1];
    // Light position relative to the lightmap's origin, along its two vectors. Each projection is
    // cut to a whole number before the subtraction.
    const float a = static_cast<float>(static_cast<int32_t>(Dot(p, vs))) -
                    static_cast<float>(static_cast<int32_t>(Dot(o, vs)));
    const float b = static_cast<float>(static_cast<int32_t>(Dot(p, vt))) -
                    static_cast<float>(static_cast<int32_t>(Dot(o, vt)));
    const int32_t w = face->lightmapSize[0];
    const int32_t h = face->lightmapSize[1];
    // Dividing by 256 gives whole texels, while s and t below count sixteenths of a texel. With a
    // = 512, along is 2 and s is 32, which is exactly texel j = 2.
    const auto along = static_cast<int32_t>(a / 256.0f);
    const auto across = static_cast<int32_t>(b / 256.0f);
    // A coarse rejection: r is in sixteenths of a texel but is compared with whole texels, so
    // faces passing here may still have no texel in range.
    if (along <= -r || across <= -r || along >= r + w || across >= r + h) {
        return;
    }
    const auto s = static_cast<int32_t>(a / 16.0f);
    const auto t = static_cast<int32_t>(b / 16.0f);
    // The first light to reach a lightmap in a frame starts from the loaded texels, and later ones
    // add to its result. Without the reset, light would pile up from frame to frame.
    if (!lightmap.litThisFrame) {
        lightmap.working = lightmap.loaded;
        lightmap.litThisFrame = 1;
    }
    // Stays set after the upload, so that FinishDrawingLights knows to restore the texture once
    // the light has gone.
    lightmap.dirty = 1;
    for (int32_t i = 0; i < h; ++i) {
        // Several faces share one 128 x 128 lightmap. The face's rectangle must lie inside it, as
        // nothing here checks the write position.
        uint8_t* row = lightmap.working.data() + (face->lightmapStart[1] + i) * kRowBytes;
        for (int32_t j = 0; j < w; ++j) {
            const int32_t dt = std::abs(t - 16 * i);
            const int32_t ds = std::abs(s - 16 * j);
            // Estimates the straight distance without a square root, as the longer side plus half
            // the shorter. For ds 48 and dt 32 it gives 64, where the exact value is about 57.7.
            const int32_t distance = dt < ds ? ds + dt / 2 : dt + ds / 2;
            if (distance >= r) {
                continue;
            }
            // Brightness falls off linearly with distance. With r 120, distance 64 and strength 1,
            // k is 56.
            const int32_t k = std::min(
                static_cast<int32_t>(static_cast<float>(r - distance) * light.strength), 255);
            uint8_t* texel = row + (face->lightmapStart[0] + j) * 4;
            // LoadLightmaps swapped bytes 0 and 2 of the texels, so colour component 2 goes into
            // byte 0 and component 0 into byte 2. The fourth byte is left alone.
            texel[0] = Added(texel[0], light.color[2], k);
            texel[1] = Added(texel[1], light.color[1], k);
            texel[2] = Added(texel[2], light.color[0], k);
        }
    }
}

void QVBsp::FinishDrawingLights() {
    const bool wide = Has32BitTextures();
    for (size_t n = 0; n < lightmapRecords.size(); ++n) {
        BSP_LIGHTMAP& lightmap = lightmapRecords[n];
        if (!lightmap.litThisFrame) {
            // Neither lit now nor changed earlier: the texture already holds the loaded texels and
            // needs no upload.
            if (!lightmap.dirty) {
                continue;
            }
            lightmap.working = lightmap.loaded;
            lightmap.dirty = 0;
        }
        const long index = static_cast<long>(n);
        if (wide) {
            CopyLightMap32(index, 0, 0, kLightmapSide, kLightmapSide, lightmap.working.data());
        } else {
            CopyLightMap16(index, 0, 0, kLightmapSide, kLightmapSide, lightmap.working.data());
        }
    }
    UnlockAllLightmaps();
}

void QVBsp::CopyLightMap32(long n, long x, long y, long width, long height, const uint8_t* texels) {
    BSP_LIGHTMAP& lightmap = lightmapRecords[static_cast<size_t>(n)];
    if (!LockLightmap(lightmapTextures[static_cast<size_t>(n)], lightmap)) {
        return;
    }
    for (long row = 0; row < height; ++row) {
        // The target row length is the pitch reported by the lock, which can exceed the texel
        // bytes. The source is read from its start, whatever x and y are.
        std::memcpy(lightmap.texels + (y + row) * lightmap.pitch + x * 4, texels + row * kRowBytes,
                    static_cast<size_t>(width) * 4);
    }
}

void QVBsp::CopyLightMap16(long n, long x, long y, long width, long height, const uint8_t* texels) {
    BSP_LIGHTMAP& lightmap = lightmapRecords[static_cast<size_t>(n)];
    if (!LockLightmap(lightmapTextures[static_cast<size_t>(n)], lightmap)) {
        return;
    }
    for (long row = 0; row < height; ++row) {
        // The pitch is in bytes, so it is applied before the cast, and x counts 16-bit texels
        // after it.
        auto* out = reinterpret_cast<uint16_t*>(lightmap.texels + (y + row) * lightmap.pitch) + x;
        const uint8_t* in = texels + row * kRowBytes;
        for (long j = 0; j < width; ++j, in += 4) {
            out[j] = static_cast<uint16_t>(channelTables[0][in[0]] | channelTables[1][in[1]] |
                                           channelTables[2][in[2]]);
        }
    }
}

void QVBsp::UnlockAllLightmaps() {
    for (size_t n = 0; n < lightmapRecords.size(); ++n) {
        BSP_LIGHTMAP& lightmap = lightmapRecords[n];
        // FreeDrawing calls this as well, before it empties lightmapTextures, so no texture is
        // left locked when its pointer is dropped.
        if (lightmap.locked && n < lightmapTextures.size() && lightmapTextures[n]) {
            lightmapTextures[n]->Unlock();
        }
        lightmap.locked = 0;
        lightmap.texels = nullptr;
    }
}

void QVBsp::InitializeLightMaps() {
    // The tables serve only the 16-bit copy. One set is made from lightmap 0 and used for them
    // all, which relies on their sharing a format.
    if (Has32BitTextures() || lightmapTextures.empty() || !lightmapTextures[0] ||
        !lightmapTextures[0]->texture) {
        return;
    }
    QVSurface surface;
    lightmapTextures[0]->texture->GetSurfaceLevel(0, &surface.surface);
    InitializeLightmapLUT(&surface);
    // GetSurfaceLevel added a reference to the surface, which must be given back.
    surface.Release();
}

void QVBsp::InitializeLightmapLUT(QVSurface* surface) {
    QV_RGBINFO info{};
    if (!surface->GetRGBInfo(&info)) {
        return;
    }
    for (uint32_t i = 0; i < 256; ++i) {
        for (int channel = 0; channel < 3; ++channel) {
            // Drops the low bits a channel has no room for and moves the rest into place. With a
            // right shift of 3 and a left shift of 11, 200 becomes 25 and then 51200, so a texel
            // needs just three lookups joined with OR.
            channelTables[channel][i] = (i >> info.rightShift[channel]) << info.leftShift[channel];
        }
    }
}

} // namespace Quorvane
