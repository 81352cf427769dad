// Taking a level's lumps from a version-46 file image or from "BSP.DAT", and
// writing "BSP.DAT".
#include "engine/core/QVEngine.h"
#include "engine/world/bsp/QVBsp.h"
#include "platform/win32/Path.h"

#include <cstdio>
#include <cstring>

namespace Quorvane {
namespace {

// Lump indices of a version-46 file.
enum Lump : int32_t {
    kTextures = 1,
    kPlanes = 2,
    kNodes = 3,
    kLeaves = 4,
    kLeafFaces = 5,
    kLeafBrushes = 6,
    kBrushes = 8,
    kBrushSides = 9,
    kVerts = 10,
    kIndices = 11,
    kFaces = 13,
    kLightmaps = 14,
    kVisibility = 16,
};

// Reads counted arrays off the front of a byte range.
class CountedReader {
public:
    // Borrows the bytes, which must outlive the reader.
    CountedReader(const uint8_t* bytes, size_t size) : at_(bytes), left_(size) {}

    // Reads n bytes or none: on a short range the position stays put. The copy is skipped for n =
    // 0, when an empty vector may pass a null pointer.
    bool Bytes(void* into, size_t n) {
        if (n > left_) {
            return false;
        }
        if (n > 0) {
            std::memcpy(into, at_, n);
        }
        at_ += n;
        left_ -= n;
        return true;
    }
    bool Count(int32_t* n, size_t unit) {
        // Dividing what is left by the unit avoids an overflowing product and bounds the count
        // before anything is sized by it. With 100 bytes left and a unit of 12, a count of 8
        // passes and 9 is refused.
        return Bytes(n, 4) && *n >= 0 && static_cast<size_t>(*n) <= left_ / unit;
    }
    template <class T> bool Array(std::vector<T>* out) {
        int32_t n = 0;
        if (!Count(&n, sizeof(T))) {
            return false;
        }
        out->resize(static_cast<size_t>(n));
        return Bytes(out->data(), sizeof(T) * out->size());
    }

private:
    const uint8_t* at_;
    size_t left_;
};

// The counterpart of CountedReader::Array: a 4-byte count, then the elements as they lie in
// memory. A change to a lump struct's layout therefore changes the format of "BSP.DAT".
template <class T> void PutArray(std::string* out, const std::vector<T>& lump) {
    const int32_t n = static_cast<int32_t>(lump.size());
    out->append(reinterpret_cast<const char*>(&n), 4);
    out->append(reinterpret_cast<const char*>(lump.data()), sizeof(T) * lump.size());
}

// The lump's bytes, or false when its entry points outside the image.
bool LumpBytes(const uint8_t* image, size_t size, int32_t lump, const uint8_t** bytes,
               size_t* length) {
    // The caller must already know that the image holds the whole lump table; ReadVersion46 tests
    // this against kHead. The entry is copied out because the image need not be aligned.
    BSPEntry_t entry;
    std::memcpy(&entry, image + sizeof(BSPHeader_t) + lump * sizeof(BSPEntry_t), sizeof entry);
    // Both values are known to be non-negative before the sum, which then fits even a 32-bit
    // size_t.
    if (entry.offset < 0 || entry.length < 0 ||
        static_cast<size_t>(entry.offset) + static_cast<size_t>(entry.length) > size) {
        return false;
    }
    *bytes = image + entry.offset;
    *length = static_cast<size_t>(entry.length);
    return true;
}

template <class T>
bool TakeLump(const uint8_t* image, size_t size, int32_t lump, std::vector<T>* out) {
    const uint8_t* bytes = nullptr;
    size_t length = 0;
    if (!LumpBytes(image, size, lump, &bytes, &length)) {
        return false;
    }
    // A remainder too short for an element is dropped: 100 bytes of 12-byte elements give 8 and
    // leave 4 unread.
    out->resize(length / sizeof(T));
    if (!out->empty()) {
        std::memcpy(out->data(), bytes, out->size() * sizeof(T));
    }
    return true;
}

// Callers return this result directly, so a refused level ends up empty and not half filled.
bool Refuse(QVBsp* level, const char* what) {
    QV.LogMessage(QV_LOG_ERROR, "BSP level refused: %s", what);
    level->Clear();
    return false;
}

} // namespace

// Both readers start with this, so nothing of an earlier level mixes with the new one.
void QVBsp::Clear() {
    FreeDrawing();
    std::memset(id, 0, sizeof id);
    planes.clear();
    nodes.clear();
    leaves.clear();
    leafFaces.clear();
    textures.clear();
    verts.clear();
    brushes.clear();
    leafBrushes.clear();
    brushSides.clear();
    faces.clear();
    indices.clear();
    visibility.clear();
    lightmaps.clear();
    lightmapCount = 0;
    textureShaders.clear();
}

// Hands out the count in units of kVisibilityUnit, not in bytes.
const uint8_t* QVBsp::GetVis(long* n) const {
    *n = static_cast<long>(visibility.size() / kVisibilityUnit);
    return visibility.data();
}

// After ReadBSPData the count is set although no lightmap bytes were read, so a positive count
// alone does not mean there is data behind the pointer.
const uint8_t* QVBsp::GetLightmaps(long* n) const {
    *n = lightmapCount;
    return lightmaps.data();
}

bool QVBsp::ReadVersion46(const uint8_t* image, size_t size) {
    Clear();
    constexpr size_t kHead = sizeof(BSPHeader_t) + kBspLumps * sizeof(BSPEntry_t);
    BSPHeader_t header{};
    if (size < kHead) {
        return Refuse(this, "the file is shorter than its header");
    }
    std::memcpy(&header, image, sizeof header);
    if (header.version != kBspVersion) {
        return Refuse(this, "Bad BSP file version!");
    }
    const uint8_t* vis = nullptr;
    size_t visLength = 0;
    const uint8_t* maps = nullptr;
    size_t mapLength = 0;
    // The chain stops at the first lump that lies outside the image, leaving later ones empty;
    // Refuse then clears those already taken.
    const bool inside =
        TakeLump(image, size, kTextures, &textures) && TakeLump(image, size, kPlanes, &planes) &&
        TakeLump(image, size, kNodes, &nodes) && TakeLump(image, size, kLeaves, &leaves) &&
        TakeLump(image, size, kLeafFaces, &leafFaces) &&
        TakeLump(image, size, kLeafBrushes, &leafBrushes) &&
        TakeLump(image, size, kBrushes, &brushes) &&
        TakeLump(image, size, kBrushSides, &brushSides) && TakeLump(image, size, kVerts, &verts) &&
        TakeLump(image, size, kIndices, &indices) && TakeLump(image, size, kFaces, &faces) &&
        LumpBytes(image, size, kLightmaps, &maps, &mapLength) &&
        LumpBytes(image, size, kVisibility, &vis, &visLength);
    if (!inside) {
        return Refuse(this, "a lump lies outside the file");
    }
    // Whole lightmaps alone are counted and copied; a partial one at the end is dropped.
    lightmapCount = static_cast<int32_t>(mapLength / kLightmapBytes);
    lightmaps.assign(maps, maps + static_cast<size_t>(lightmapCount) * kLightmapBytes);
    // Rounds up to whole units, because "BSP.DAT" stores the visibility length as a unit count.
    // One byte over a full unit adds another unit, and the zero fill pads the rest.
    const size_t units = (visLength + kVisibilityUnit - 1) / kVisibilityUnit;
    visibility.assign(units * kVisibilityUnit, 0);
    if (visLength > 0) {
        std::memcpy(visibility.data(), vis, visLength);
    }
    // Comes last because CheckLevel also reads the visibility data and the lightmap count.
    const char* fault = CheckLevel();
    return fault ? Refuse(this, fault) : true;
}

// The order of the arrays must match ReadBSPData exactly, since nothing in the data names them.
// The id goes first at its fixed size, zero bytes included.
std::string QVBsp::BSPDataBytes() const {
    std::string out(id, sizeof id);
    PutArray(&out, planes);
    PutArray(&out, nodes);
    PutArray(&out, leaves);
    PutArray(&out, leafFaces);
    PutArray(&out, textures);
    PutArray(&out, verts);
    PutArray(&out, brushes);
    PutArray(&out, leafBrushes);
    PutArray(&out, brushSides);
    PutArray(&out, faces);
    PutArray(&out, indices);
    const int32_t units = static_cast<int32_t>(visibility.size() / kVisibilityUnit);
    out.append(reinterpret_cast<const char*>(&units), 4);
    out.append(reinterpret_cast<const char*>(visibility.data()),
               static_cast<size_t>(units) * kVisibilityUnit);
    // Just the number of lightmaps is stored here; their images are separate TGA files.
    out.append(reinterpret_cast<const char*>(&lightmapCount), 4);
    return out;
}

bool QVBsp::WriteBSPData(const std::string& fileName) const {
    FILE* out = plat::OpenFile(QV.fileSystem.Resolve(fileName), "wb");
    if (!out) {
        QV.FatalError("Cannot open output file!", " ");
        return false;
    }
    const std::string bytes = BSPDataBytes();
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

bool QVBsp::ReadBSPData(const uint8_t* bytes, size_t size) {
    Clear();
    CountedReader in(bytes, size);
    int32_t units = 0;
    const bool held = in.Bytes(id, sizeof id) && in.Array(&planes) && in.Array(&nodes) &&
                      in.Array(&leaves) && in.Array(&leafFaces) && in.Array(&textures) &&
                      in.Array(&verts) && in.Array(&brushes) && in.Array(&leafBrushes) &&
                      in.Array(&brushSides) && in.Array(&faces) && in.Array(&indices) &&
                      in.Count(&units, kVisibilityUnit);
    // Ends the id even when the stored bytes had no zero or the read failed.
    id[3] = '\0';
    if (!held) {
        return Refuse(this, "BSP.DAT: a count is not held by the file");
    }
    // Count has already held units against the bytes left, so this size cannot exceed the input.
    visibility.resize(static_cast<size_t>(units) * kVisibilityUnit);
    // A negative lightmap count is refused before CheckLevel, where it would be cast to a huge
    // unsigned bound and let any lightmap index through.
    if (!in.Bytes(visibility.data(), visibility.size()) || !in.Bytes(&lightmapCount, 4) ||
        lightmapCount < 0) {
        return Refuse(this, "BSP.DAT: the visibility data or lightmap count is damaged");
    }
    const char* fault = CheckLevel();
    return fault ? Refuse(this, fault) : true;
}

} // namespace Quorvane
