// The terrain's life, its heights and normals: set-up, loading from a height
// image or a heightmap file, single-point edits and the wrap of coordinates.
#include "engine/world/terrain/QVTerrain.h"

#include "engine/core/QVEngine.h"
#include "engine/core/files/QVFile.h"
#include "engine/core/image/QVImage.h"
#include "engine/scene/QVCamera.h"
#include "engine/world/terrain/QVTerrainDecal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Quorvane {
namespace {

// Upper bound of viewRadius; Initialize clamps to it.
constexpr int32_t kMaxViewRadius = 1024;

// Brings a coordinate into 0..size-1. C++'s remainder keeps the sign of the dividend, so negative
// results are lifted by one size: with size 512, -1 gives 511 and 513 gives 1. A size of zero or
// less returns the value unchanged, which avoids a remainder by zero.
long Wrap(long value, long size) {
    if (size <= 0) {
        return value;
    }
    const long r = value % size;
    return r < 0 ? r + size : r;
}

// Assembles the number byte by byte, lowest first, so neither the host's byte order nor the
// alignment of p matters. The shifts are done unsigned because the top byte may reach the sign
// bit.
int32_t ReadInt32(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
}

// The counterpart of ReadInt32: lowest byte first on every host.
void WriteInt32(std::FILE* file, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(bytes, 1, 4, file);
}

} // namespace

QVTerrain::QVTerrain() = default;

// The terrain the engine points at has its world tree freed through the engine, before that
// pointer is cleared; another terrain deletes its own root directly.
QVTerrain::~QVTerrain() {
    decals_.clear();
    FreeVertexBuffers();
    FreeQuadTree();
    ReleaseEffect();
    // A world quad tree left by a level that was not freed goes with it.
    if (QV.gameEngine.terrain == this) {
        QV.gameEngine.FreeQuadTree();
        QV.gameEngine.terrain = nullptr;
    } else {
        DeleteQuadTree(quadTreeRoot);
    }
}

void QVTerrain::Initialize(long radius, long terrainFlags, long cell, long scale) {
    // Clamped first, because the patchSize and step computed below depend on a radius of at least
    // 1.
    viewRadius = static_cast<int32_t>(std::clamp(radius, 1L, static_cast<long>(kMaxViewRadius)));
    flags = static_cast<int32_t>(terrainFlags);
    cellSize = static_cast<int32_t>(std::max(cell, 1L));
    heightScale = static_cast<float>(scale);
    lastCentreColumn = lastCentreRow = -1;
    texCoordMin = QV.settings.minTextureCoordinate;
    texCoordMax = QV.settings.maxTextureCoordinate;
    materialMode = 2;
    const int32_t setting =
        (flags & kTerrainSplat) ? QV.settings.terrainPatchSize : QV.settings.terrainPatchSizeSmall;
    // The upper bound must not fall below 1, which std::clamp requires and the radius clamp above
    // ensures.
    patchSize = std::clamp(setting, 1, viewRadius);
    InitializeVertexBuffers();
    BuildQuadTree();
    // A quarter of the radius, but at least 1: radius 64 gives 16, radius 3 would give 0 and
    // becomes 1.
    step = std::max(viewRadius / 4, 1);
}

void QVTerrain::LoadTerrain(const std::string& imageName) {
    if (!imageName.empty()) {
        if (QV.settings.verboseLog) {
            QV.LogMessage(QV_LOG_INFO, "Loading heightfield %s", imageName.c_str());
        }
        int32_t width = 0;
        int32_t height = 0;
        uint8_t* pixels = QVImage::LoadTGA(imageName.c_str(), &width, &height);
        // Nothing of the terrain has been changed yet, so a failed load keeps the earlier heights
        // and grid size.
        if (!pixels || width <= 0 || height <= 0) {
            QV.free(pixels);
            QV.FatalError("Cannot open heightfield TGA", imageName.c_str());
            return;
        }
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        heights.resize(count);
        for (size_t i = 0; i < count; ++i) {
            // Texels are four bytes apart and only the first byte counts. It lands in the high
            // byte of the height: 100 becomes 25600, and 255 becomes 65280.
            heights[i] = static_cast<uint16_t>(pixels[i * 4] * 256);
        }
        QV.free(pixels);
        gridWidth = width;
        gridHeight = height;
    }
    if (heights.empty()) {
        return;
    }
    worldSizeX = static_cast<float>(gridWidth) * static_cast<float>(std::max(cellSize, 1));
    worldSizeZ = static_cast<float>(gridHeight) * static_cast<float>(std::max(cellSize, 1));
    // Three signed bytes per grid point. They must be sized before CalculateTiles, since
    // CalculateNormal does nothing while normals is empty.
    normals.assign(heights.size() * 3, 0);
    tileSize = 32;
    tileScale = 0.03125f;
    CalculateTiles();
    RecurseUpdateQuadTree(patchRoot);
}

void QVTerrain::Modify(int flag) {
    if (flag == 1) {
        // QVTerrainDecal::Update reads this too and lays its vertices again while it is set.
        modified = 1;
    } else if (flag == 0) {
        lastCentreColumn = -1;
    }
}

// Row-major index into heights, and times three into normals: in a grid 512 wide, row 2, column 3
// is 1027. The grid must not be empty, because Wrap cannot bring a coordinate into a size of 0;
// the callers test their array first.
size_t QVTerrain::GridIndex(long row, long column) const {
    // Most reads lie inside the grid already; only the others pay for the
    // remainders.
    if (row < 0 || row >= gridHeight || column < 0 || column >= gridWidth) {
        WrapHeightfieldCoordinate(&row, &column);
    }
    return static_cast<size_t>(row) * static_cast<size_t>(gridWidth) + static_cast<size_t>(column);
}

void QVTerrain::WrapHeightfieldCoordinate(long* row, long* column) const {
    *column = Wrap(*column, gridWidth);
    *row = Wrap(*row, gridHeight);
}

unsigned short QVTerrain::GetHeightmap(long row, long column) const {
    return heights.empty() ? 0 : heights[GridIndex(row, column)];
}

void QVTerrain::PutHeightmap(long row, long column, unsigned short value) {
    if (heights.empty()) {
        return;
    }
    heights[GridIndex(row, column)] = value;
    if (flags & kTerrainSplat) {
        CalculateNormal(column, row);
        CalculateNormal(column + 1, row);
        CalculateNormal(column + 1, row + 1);
        CalculateNormal(column, row + 1);
    }
    // Offsets as row, column: the edited point and six of its eight neighbours, without (-1, 1)
    // and (1, -1).
    static constexpr int32_t kAround[7][2] = {{0, 0},  {0, 1},  {1, 1},  {1, 0},
                                              {-1, 0}, {0, -1}, {-1, -1}};
    for (const auto& d : kAround) {
        FindDirtyPatches(row + d[0], column + d[1]);
    }
}

// Moves a point by at most one world size per axis, towards the copy of the wrapping world nearest
// the camera. The point stays as it is when fixedPosition is set, without a camera, or when x or z
// is not finite.
void QVTerrain::PointCoordinateFix(D3DXVECTOR3* point) const {
    const QVCamera* camera = QV.activeCamera;
    if (fixedPosition || !camera || !std::isfinite(point->x) || !std::isfinite(point->z)) {
        return;
    }
    const auto shift = [this](float& value, float centre, int32_t count) {
        const float difference = value - centre;
        // Keeps the conversion to long below in range where long has 32 bits.
        if (!std::isfinite(difference) || std::fabs(difference) > 2.0e9f) {
            return;
        }
        const long d = static_cast<long>(difference);
        // With 512 cells of size 8, half is 2048 and the world 4096. For a camera at 100, a point
        // at 4000 is 3900 away and moves to -96.
        const long half = static_cast<long>(cellSize) * (count / 2);
        const float world = static_cast<float>(count) * static_cast<float>(cellSize);
        if (d >= half) {
            value -= world;
        } else if (d <= -half) {
            value += world;
        }
    };
    shift(point->x, camera->position.x, gridWidth);
    shift(point->z, camera->position.z, gridHeight);
}

// Takes the slope from the next point along the row and the next along the column, wrapping at the
// edges through GetHeightmap.
void QVTerrain::CalculateNormal(long column, long row) {
    if (normals.empty()) {
        return;
    }
    const float h = GetHeightmap(row, column);
    const float hc = GetHeightmap(row, column + 1);
    const float hr = GetHeightmap(row + 1, column);
    // With normalScale 16 the y part is 4096, so level ground gives (0, 1, 0), and a rise of 4096
    // to the next row tilts the normal 45 degrees towards negative x.
    D3DXVECTOR3 n(h - hr, normalScale * 256.0f, h - hc);
    D3DXVec3Normalize(&n, &n);
    // Keeps the normal pointing up even with a negative normalScale.
    n.y = std::fabs(n.y);
    SetNormal(column, row, n);
}

// Packs each component into a signed byte, cutting off the fraction: 0.7071 is stored as 89.
// Components must lie within -1..1 to fit.
void QVTerrain::SetNormal(long column, long row, D3DXVECTOR3 normal) {
    if (normals.empty()) {
        return;
    }
    int8_t* n = &normals[GridIndex(row, column) * 3];
    n[0] = static_cast<int8_t>(normal.x * 127.0f);
    n[1] = static_cast<int8_t>(normal.y * 127.0f);
    n[2] = static_cast<int8_t>(normal.z * 127.0f);
}

// Without stored normals the ground counts as level. Unpacked normals can be slightly shorter than
// one, since SetNormal cuts fractions off: 89 comes back as about 0.7008.
D3DXVECTOR3 QVTerrain::GetNormal(long column, long row) const {
    if (normals.empty()) {
        return D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    }
    const int8_t* n = &normals[GridIndex(row, column) * 3];
    return D3DXVECTOR3(n[0] / 127.0f, n[1] / 127.0f, n[2] / 127.0f);
}

void QVTerrain::CalculateTiles() {
    for (long row = 0; row < gridHeight; ++row) {
        for (long column = 0; column < gridWidth; ++column) {
            CalculateNormal(column, row);
        }
    }
}

// The file takes 8 + 2 × width × height bytes. A terrain without a grid writes two zeros, which
// ReadHeightmap refuses.
void QVTerrain::SaveHeightmap(const std::string& name) const {
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) {
        QV.LogMessage(QV_LOG_ERROR, "SaveHeightmap: cannot write %s", name.c_str());
        return;
    }
    WriteInt32(file, gridWidth);
    WriteInt32(file, gridHeight);
    for (const uint16_t h : heights) {
        const unsigned char bytes[2] = {static_cast<unsigned char>(h),
                                        static_cast<unsigned char>(h >> 8)};
        std::fwrite(bytes, 1, 2, file);
    }
    std::fclose(file);
}

bool QVTerrain::LoadHeightmap(const std::string& name) {
    QVFile file;
    if (!file.fopen(name)) {
        return false;
    }
    // The heights are copied out of the file's buffer before the file is closed.
    const bool loaded = ReadHeightmap(file.GetBuffer(), file.GetSize());
    file.fclose();
    return loaded;
}

// All checks come before the first write to a member, so a refused buffer leaves the terrain as it
// was.
bool QVTerrain::ReadHeightmap(const unsigned char* data, int64_t size) {
    if (size < 8) {
        return false;
    }
    const int32_t width = ReadInt32(data);
    const int32_t height = ReadInt32(data + 4);
    // The product is taken in 64 bits, where two 32-bit sizes cannot overflow. A 4 × 4 grid needs
    // 40 bytes: (40 - 8) / 2 is 16 and passes, 39 bytes give 15 and fail. Bytes beyond the heights
    // are ignored.
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > (size - 8) / 2) {
        return false;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    heights.resize(count);
    for (size_t i = 0; i < count; ++i) {
        heights[i] = static_cast<uint16_t>(data[8 + 2 * i] | data[9 + 2 * i] << 8);
    }
    gridWidth = width;
    gridHeight = height;
    worldSizeX = static_cast<float>(gridWidth) * static_cast<float>(std::max(cellSize, 1));
    worldSizeZ = static_cast<float>(gridHeight) * static_cast<float>(std::max(cellSize, 1));
    // Only resized to the new grid and zeroed, so GridIndex stays in range; LoadTerrain with an
    // empty name computes the normals and patch boxes.
    if (!normals.empty()) {
        normals.assign(count * 3, 0);
    }
    return true;
}

// An index outside 0..256 is ignored. The terrain keeps the bare pointer, and its destructor does
// not delete the material.
void QVTerrain::SetMaterial(long index, QVMaterial* material) {
    if (index >= 0 && index < kTerrainMaterials) {
        materials[index] = material;
    }
}

} // namespace Quorvane
