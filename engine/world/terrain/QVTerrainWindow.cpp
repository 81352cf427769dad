// The drawn window of the terrain: a square of 2 × viewRadius grid points
// around the camera, cut into patches at multiples of the patch size, built
// into vertex buffers when the camera crosses a step and patched where
// heights were edited.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "engine/world/terrain/QVTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quorvane {
namespace {

// One piece of the window along an axis: its grid range and world start.
struct Piece {
    // Both ends are grid points and last is included: neighbouring pieces share their border
    // point, so their meshes meet without a gap. The world start is measured from the window
    // centre.
    long first;
    long last;
    float world;
};

// Cuts [start, start + 2 × radius] at the multiples of the patch size.
int32_t CutAxis(long start, long radius, long patchSize, long cellSize, Piece* pieces) {
    // Pieces at the two ends may be short. With start 10, radius 32, patch size 16 and cell size 4
    // the cuts are 10, 16, 32, 48, 64, 74, and the pieces start at -128, -104, -40, 24 and 88.
    const long end = start + 2 * radius;
    float world = static_cast<float>(-radius * cellSize);
    int32_t count = 0;
    for (long first = start; first < end;) {
        // The next multiple above first. Division truncates towards zero, so negatives need their
        // own form: -20 gives -1, a cut at -16, and -16 gives 0. The result lies beyond first each
        // time, so the loop ends.
        const long next = (first >= 0 ? first / patchSize + 1 : -((-first - 1) / patchSize));
        const long last = std::min(next * patchSize, end);
        pieces[count++] = Piece{first, last, world};
        world += static_cast<float>((last - first) * cellSize);
        first = last;
    }
    return count;
}

long Remainder(long value, long size) {
    const long r = value % size;
    return r < 0 ? r + size : r;
}

// The camera coordinate rounded to a whole unit and, unless the terrain does
// not wrap, brought into [0, size]; non-finite values read as 0.
long CameraAxis(float value, long size, bool wrap) {
    // Very large values are cut down with fmod first, so that lrintf gets a value a long can hold
    // and the loops below stay bounded.
    if (!std::isfinite(value) || std::fabs(value) > 1.0e9f) {
        value = std::isfinite(value) ? std::fmod(value, static_cast<float>(size)) : 0.0f;
    }
    long v = std::lrintf(value);
    if (wrap && size > 0) {
        while (v < 0) {
            v += size;
        }
        while (v > size) {
            v -= size;
        }
    }
    return v;
}

// The window centre in steps, reduced into the grid.
int32_t CentreOf(long coordinate, long cellSize, long step, long count) {
    // Traced with coordinate 100, cell size 4, step 8 and count 256: 100 / 32 = 3, plus 128 * 4 =
    // 512 makes 515, and 515 % 256 = 3.
    const long value = coordinate / (cellSize * step) + (count / 2) * cellSize;
    return static_cast<int32_t>(value > 0 ? value % count : count - std::labs(value) % count);
}

} // namespace

template <class PatchFunction>
void QVTerrain::ForEachWindowPatch(long column, long row, PatchFunction patch) const {
    long columnStart = column - viewRadius;
    long rowStart = row - viewRadius;
    // Only the start is wrapped; pieces may run past the far edge, and ConvertPatchSplat wraps
    // each one's own start.
    if (!noWrap) {
        columnStart = Remainder(columnStart, gridWidth);
        rowStart = Remainder(rowStart, gridHeight);
    }
    // CutAxis writes without a bound, so this size must cover the worst cut: the whole patches
    // plus a short piece at each end. Radius 32 and patch size 16 give 64 / 16 + 2 = 6.
    std::vector<Piece> columns(static_cast<size_t>(patchesPerSide));
    std::vector<Piece> rows(static_cast<size_t>(patchesPerSide));
    const int32_t columnCount =
        CutAxis(columnStart, viewRadius, patchSize, cellSize, columns.data());
    const int32_t rowCount = CutAxis(rowStart, viewRadius, patchSize, cellSize, rows.data());
    for (int32_t wr = 0; wr < rowCount; ++wr) {
        for (int32_t wc = 0; wc < columnCount; ++wc) {
            const Piece& c = columns[static_cast<size_t>(wc)];
            const Piece& r = rows[static_cast<size_t>(wr)];
            patch(wr * patchesPerSide + wc, c.world, r.world, c.first, r.first, c.last, r.last);
        }
    }
}

void QVTerrain::InitializeVertexBuffers() {
    FreeVertexBuffers();
    patchesPerSide = 2 * viewRadius / patchSize + 2;
    patches.assign(static_cast<size_t>(patchesPerSide * patchesPerSide), QV_TERRAIN_PATCH{});
    // Roomy for BuildStrip, which writes 2 × patchSize × (patchSize + 1) indices for a full patch:
    // 544 of 3072 at size 16.
    const int32_t indices = patchSize * patchSize * 12;
    indexScratch.assign(static_cast<size_t>(indices), 0);
    if (!QV.device) {
        return;
    }
    const int32_t software = QV.settings.pipelineMode == 0 ? 1 : 0;
    for (QV_TERRAIN_PATCH& patch : patches) {
        patch.vertexBuffer = QV.MakeVertexBuffer(kTerrainVertexFormat, kTerrainVertexStride,
                                                 (patchSize + 1) * (patchSize + 1), software);
        DWORD usage = QV.settings.writeOnlyBuffers ? D3DUSAGE_WRITEONLY : 0;
        usage |= software ? D3DUSAGE_SOFTWAREPROCESSING : 0;
        usage |= QV.settings.nPatches ? D3DUSAGE_NPATCHES : 0;
        const HRESULT result =
            QV.device->CreateIndexBuffer(static_cast<UINT>(indices) * 2, usage, D3DFMT_INDEX16,
                                         D3DPOOL_MANAGED, &patch.indexBuffer, nullptr);
        if (FAILED(result)) {
            QV.FatalError(QV.GetErrorString(result), "MakeIndexBuffer");
            return;
        }
    }
}

void QVTerrain::FreeVertexBuffers() {
    for (QV_TERRAIN_PATCH& patch : patches) {
        if (patch.vertexBuffer) {
            patch.vertexBuffer->Release();
        }
        if (patch.indexBuffer) {
            patch.indexBuffer->Release();
        }
    }
    // With the list empty, Update and RenderTnLTerrain return early until InitializeVertexBuffers
    // runs again.
    patches.clear();
}

void QVTerrain::Update() {
    const QVCamera* camera = QV.activeCamera;
    if (!camera || heights.empty() || patches.empty()) {
        return;
    }
    // Columns run along z and rows along x, so the grid width pairs with z.
    const long worldZ = static_cast<long>(cellSize) * gridWidth;
    const long worldX = static_cast<long>(cellSize) * gridHeight;
    const long cz = CameraAxis(camera->position.z, worldZ, !noWrap);
    const long cx = CameraAxis(camera->position.x, worldX, !noWrap);
    centreColumn = CentreOf(cz, cellSize, step, gridWidth);
    centreRow = CentreOf(cx, cellSize, step, gridHeight);
    const long stepSize = static_cast<long>(step) * cellSize;
    // Vertices are built around the window centre, so the draw shifts them by the negated offset:
    // cz = 100 with a step of 32 units gives 4 - 100 = -96, and the mesh moves by 96, a multiple
    // of the step.
    windowOffsetZ = static_cast<float>(Remainder(cz, stepSize) - cz);
    windowOffsetX = static_cast<float>(Remainder(cx, stepSize) - cx);
    if (modified) {
        RecurseUpdateQuadTree(patchRoot);
    }
    // Within the same step the window covers the same grid points, so only patches marked dirty
    // are rebuilt.
    if (centreColumn == lastCentreColumn && centreRow == lastCentreRow) {
        UpdateVertices();
        modified = 0;
        return;
    }
    lastCentreColumn = centreColumn;
    lastCentreRow = centreRow;
    ConvertToTnL(1, static_cast<long>(centreColumn) * step, static_cast<long>(centreRow) * step);
    // The tree must follow ConvertToTnL, which writes the patch boxes its leaves copy.
    RecurseUpdateQuadTree(patchRoot);
}

void QVTerrain::ConvertToTnL(long, long column, long row) {
    for (QV_TERRAIN_PATCH& patch : patches) {
        // Slots the new window does not fill must not go on drawing the old one's ground.
        patch.hasData = 0;
        patch.tile = -1;
    }
    builtPatchCount = 0;
    ForEachWindowPatch(
        column, row, [this](int32_t index, float cw, float rw, long c0, long r0, long c1, long r1) {
            ConvertPatchSplat(&patches[static_cast<size_t>(index)], cw, rw, c0, r0, c1, r1);
        });
}

void QVTerrain::UpdateVertices() {
    ForEachWindowPatch(
        static_cast<long>(centreColumn) * step, static_cast<long>(centreRow) * step,
        [this](int32_t index, float cw, float rw, long c0, long r0, long c1, long r1) {
            QV_TERRAIN_PATCH& patch = patches[static_cast<size_t>(index)];
            if (patch.dirty) {
                ConvertPatchSplat(&patch, cw, rw, c0, r0, c1, r1);
                patch.dirty = 0;
            }
        });
}

void QVTerrain::ConvertPatchSplat(QV_TERRAIN_PATCH* patch, float columnWorld, float rowWorld,
                                  long column0, long row0, long column1, long row1) {
    if (noWrap && (column0 < 0 || row0 < 0 || column1 >= gridWidth || row1 >= gridHeight)) {
        patch->hasData = 0;
        patch->tile = -1;
        return;
    }
    // Taken before the wrap, both ends included: 16 to 32 is 17 columns. The stored column1 is
    // counted on from the wrapped start and may exceed the grid, which MarkPatchDirty allows for.
    const long columns = column1 - column0 + 1;
    const long rows = row1 - row0 + 1;
    column0 = Remainder(column0, gridWidth);
    row0 = Remainder(row0, gridHeight);
    patch->hasData = 1;
    // Tiles are 32 grid points square: row 40, column 70 in a grid 256 wide is 1 * 8 + 2 = 10.
    patch->tile = static_cast<int16_t>((row0 / 32) * (gridWidth / 32) + column0 / 32);
    patch->row0 = static_cast<int32_t>(row0);
    patch->column0 = static_cast<int32_t>(column0);
    patch->row1 = static_cast<int32_t>(row0 + rows - 1);
    patch->column1 = static_cast<int32_t>(column0 + columns - 1);
    ++builtPatchCount;
    void* locked = nullptr;
    if (!patch->vertexBuffer || FAILED(patch->vertexBuffer->Lock(0, 0, &locked, 0))) {
        return;
    }
    auto* vertex = static_cast<QV_TERRAIN_VERTEX*>(locked);
    const float cell = static_cast<float>(cellSize);
    float* box = patch->box;
    box[1] = 999999.0f;
    box[4] = -999999.0f;
    // x follows the rows and z the columns. The first texture pair is the grid point itself, the
    // second its fraction of the whole grid.
    for (long r = 0; r < rows; ++r) {
        for (long c = 0; c < columns; ++c, ++vertex) {
            const long row = row0 + r;
            const long column = column0 + c;
            const D3DXVECTOR3 n = GetNormal(column, row);
            *vertex = QV_TERRAIN_VERTEX{rowWorld + static_cast<float>(r) * cell,
                                        HeightAt(row, column),
                                        columnWorld + static_cast<float>(c) * cell,
                                        n.x,
                                        n.y,
                                        n.z,
                                        static_cast<float>(column),
                                        static_cast<float>(row),
                                        static_cast<float>(column) / static_cast<float>(gridWidth),
                                        static_cast<float>(row) / static_cast<float>(gridHeight)};
            box[1] = std::min(box[1], vertex->y);
            box[4] = std::max(box[4], vertex->y);
        }
    }
    patch->vertexBuffer->Unlock();
    box[0] = rowWorld;
    box[2] = columnWorld;
    // The far sides lie two cells past the last vertex, so culling errs towards drawing.
    box[3] = rowWorld + static_cast<float>(rows + 1) * cell;
    box[5] = columnWorld + static_cast<float>(columns + 1) * cell;
    patch->vertexCount = static_cast<uint16_t>(rows * columns);
    BuildStrip(patch, static_cast<int32_t>(columns), static_cast<int32_t>(rows));
}

// One strip over the rows of vertices, every other band walked backwards;
// a band starts on the index its predecessor ended on.
void QVTerrain::BuildStrip(QV_TERRAIN_PATCH* patch, int32_t columns, int32_t rows) {
    // With 3 columns and 3 rows the strip is 0 3 1 4 2 5, then 5 8 4 7 3 6. The repeated 5 makes
    // two empty triangles that join the bands without a restart.
    size_t count = 0;
    for (int32_t band = 0; band + 1 < rows; ++band) {
        const bool forwards = band % 2 == 0;
        for (int32_t k = 0; k < columns; ++k) {
            const int32_t c = forwards ? k : columns - 1 - k;
            indexScratch[count++] = static_cast<uint16_t>(band * columns + c);
            indexScratch[count++] = static_cast<uint16_t>((band + 1) * columns + c);
        }
    }
    patch->indexCount = static_cast<uint16_t>(count);
    void* locked = nullptr;
    if (patch->indexBuffer && count > 0 &&
        SUCCEEDED(patch->indexBuffer->Lock(0, static_cast<UINT>(count * 2), &locked, 0))) {
        std::memcpy(locked, indexScratch.data(), count * 2);
        patch->indexBuffer->Unlock();
    }
}

void QVTerrain::MarkPatchDirty(long row, long column) {
    const auto within = [](long value, long size, int32_t first, int32_t last) {
        // The second test catches a patch across the wrapped edge: column 0 in a grid 256 wide
        // also matches a patch from 240 to 256. A point on a shared border marks each built patch
        // that holds it.
        return (value >= first && value <= last) || (value + size >= first && value + size <= last);
    };
    for (QV_TERRAIN_PATCH& patch : patches) {
        if (patch.hasData && within(row, gridHeight, patch.row0, patch.row1) &&
            within(column, gridWidth, patch.column0, patch.column1)) {
            patch.dirty = 1;
        }
    }
}

void QVTerrain::FindDirtyPatches(long row, long column) {
    // MarkPatchDirty tries only the coordinate and one size above it, so it has to be wrapped into
    // the grid first.
    WrapHeightfieldCoordinate(&row, &column);
    MarkPatchDirty(row, column);
}

} // namespace Quorvane
