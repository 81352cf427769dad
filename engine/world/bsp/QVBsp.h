// A BSP level's data: the lumps of a compiled version-46 level file, taken
// from such a file or from the engine's "BSP.DAT", which keeps them in the
// same record layouts with a count in front of each. Both inputs come from
// outside: every count and every index is checked before a level is taken,
// and a level that fails a check is refused whole.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "engine/world/bsp/QVBspFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Quorvane {

class QVBsp : public QVEngineResource {
public:
    // Takes the lumps of a version-46 file image; false (ERROR logged) when
    // the version is not 46, a lump lies outside the image or a check fails.
    bool ReadVersion46(const uint8_t* image, size_t size);
    // The level data from its project library ("BSP.DAT" and, when there,
    // "SHADERS.DAT"); false, the level left empty, when it is missing or
    // refused.
    bool Load(const std::string& libraryName);
    // "BSP.DAT": false when the file cannot be made.
    bool WriteBSPData(const std::string& fileName) const;
    std::string BSPDataBytes() const;
    // Reads "BSP.DAT" bytes; false (ERROR logged, level left empty) when a
    // count is not held by the bytes or a check fails.
    bool ReadBSPData(const uint8_t* bytes, size_t size);
    // The name of the first check the level fails, or null when it is sound.
    const char* CheckLevel() const;
    void Clear();
    // The texture of every BSP texture found (shader map or image beside
    // the level) and copied into "leveltex"; textureShaders filled.
    void ConvertTextures();
    // Every lightmap brightened by the BSP engine's lightmap scale, saved as
    // "<id>lm<n>.tga" and put into the current library.
    void ConvertLightmaps();
    // A 128 x 128 top-left TGA of the lightmap's texels, each value
    // multiplied by scale (at most 255), blue first; the texels are
    // converted in place.
    static void SaveLightmap(const std::string& fileName, uint8_t* lightmap, long scale);

    // Lump views with their record counts.
    const BSPplane_t* GetPlanes(long* n) const { return View(planes, n); }
    const BSPnode_t* GetNodes(long* n) const { return View(nodes, n); }
    const BSPleaf_t* GetLeaves(long* n) const { return View(leaves, n); }
    const int32_t* GetLFaces(long* n) const { return View(leafFaces, n); }
    const BSPtexture_t* GetTextures(long* n) const { return View(textures, n); }
    const BSPvert_t* GetVerts(long* n) const { return View(verts, n); }
    const BSPbrush_t* GetBrushes(long* n) const { return View(brushes, n); }
    const int32_t* GetLBrushes(long* n) const { return View(leafBrushes, n); }
    const BSPbrushside_t* GetBrushSides(long* n) const { return View(brushSides, n); }
    const BSPface_t* GetFaces(long* n) const { return View(faces, n); }
    const int32_t* GetElems(long* n) const { return View(indices, n); }
    // The visibility data in whole 12-byte units.
    const uint8_t* GetVis(long* n) const;
    const uint8_t* GetLightmaps(long* n) const;

    char id[4] = {};
    std::vector<BSPplane_t> planes;
    std::vector<BSPnode_t> nodes;
    std::vector<BSPleaf_t> leaves;
    std::vector<int32_t> leafFaces;
    std::vector<BSPtexture_t> textures;
    std::vector<BSPvert_t> verts;
    std::vector<BSPbrush_t> brushes;
    std::vector<int32_t> leafBrushes;
    std::vector<BSPbrushside_t> brushSides;
    std::vector<BSPface_t> faces;
    std::vector<int32_t> indices;
    // Zero-padded to whole units.
    std::vector<uint8_t> visibility;
    // 128 x 128 red-green-blue texels each.
    std::vector<uint8_t> lightmaps;
    int32_t lightmapCount = 0;
    // Per texture its shader-table entry, or -7 for none; filled when the
    // level is loaded.
    std::vector<int32_t> textureShaders;

private:
    template <class T> static const T* View(const std::vector<T>& lump, long* n) {
        *n = static_cast<long>(lump.size());
        return lump.data();
    }
};

class QVGameObject;
// A package's level: a BSP resource loaded from the package, made the
// object's level.
void LoadPackageBsp(QVGameObject* object, const std::string& package);

} // namespace Quorvane
