// Shadow volumes of a 20,000-triangle grid: the neighbour search by edge
// table against the plain search over every pair of triangles (one run), one
// volume build per frame against a plain pass over the same positions, and
// a caster's volume initialised on the memory device against a plain read of
// its index buffers.
#include "bench/PairedTiming.h"
#include "engine/core/QVEngine.h"
#include "engine/core/QVVertexBuffer.h"
#include "engine/scene/QVEntity.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVShadowVolume.h"
#include "engine/scene/QVShapeBuilder.h"
#include "tests/engine/core/HubDevice.h"

#include <vector>

namespace {

using namespace Quorvane;

// A 100 x 100 grid of quads (two triangles each) in the plane y = 0.
struct Grid {
    // Triangles share a grid point by using the same index, so 101 * 101 = 10,201 points serve
    // 60,000 corners, and a common edge shows up as two equal indices.
    std::vector<D3DXVECTOR3> points;
    std::vector<uint32_t> indices;
    Grid() {
        // A side of 100 quads needs 101 points; the index loops therefore stop one point short of
        // the edge.
        constexpr uint32_t n = 101;
        for (uint32_t z = 0; z < n; ++z) {
            for (uint32_t x = 0; x < n; ++x) {
                points.emplace_back(static_cast<float>(x), 0.0f, static_cast<float>(z));
            }
        }
        for (uint32_t z = 0; z + 1 < n; ++z) {
            for (uint32_t x = 0; x + 1 < n; ++x) {
                const uint32_t a = z * n + x;
                // The first quad gives (0, 101, 1) and (1, 101, 102). Their shared edge runs from
                // 101 to 1 in one and from 1 to 101 in the other, so both triangles wind the same
                // way.
                indices.insert(indices.end(), {a, a + n, a + 1, a + 1, a + n, a + n + 1});
            }
        }
    }
    int32_t Triangles() const { return static_cast<int32_t>(indices.size() / 3); }
};

void BM_ShadowVolumeNeighbours(benchmark::State& state) {
    const Grid grid;
    TimeAgainstBaseline(
        state, "edge_table", "all_pairs",
        [&] {
            benchmark::DoNotOptimize(volume::FindNeighbours(grid.indices.data(), grid.Triangles()));
        },
        [&] {
            benchmark::DoNotOptimize(
                volume::FindNeighboursSlowly(grid.indices.data(), grid.Triangles()));
        });
}
// The slow search faces about 200 million pairs among 20,000 triangles, so one iteration is
// enough.
BENCHMARK(BM_ShadowVolumeNeighbours)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ShadowVolumeBuild(benchmark::State& state) {
    const Grid grid;
    // Neighbours depend on the indices alone, so they are found once here and stay out of the
    // build's time.
    std::vector<QV_VOLUMEADJACENCY> adjacency =
        volume::FindNeighbours(grid.indices.data(), grid.Triangles());
    // Build gets a bare pointer with no size, so the array must have room for the largest volume
    // the indices can give.
    std::vector<D3DXVECTOR3> out(grid.indices.size() * kVolumeVerticesPerIndex);
    volume::BuildInput in;
    // The input holds pointers into grid, which must stay alive and unchanged while the builds
    // run.
    in.vertices = reinterpret_cast<const uint8_t*>(grid.points.data());
    in.vertexCount = static_cast<int32_t>(grid.points.size());
    in.indices = grid.indices.data();
    in.triangleCount = grid.Triangles();
    in.light = D3DXVECTOR3(0.3f, -1.0f, 0.2f);
    in.extrusion = 100.0f;
    QVBoundingBox box;
    TimeAgainstBaseline(
        state, "build", "copy_corners",
        [&] { benchmark::DoNotOptimize(volume::Build(in, adjacency.data(), out.data(), &box)); },
        [&] {
            for (size_t i = 0; i < grid.indices.size(); ++i) {
                // The baseline writes its 60,000 corners into the build's own output array, so
                // both sides touch the same memory.
                out[i] = grid.points[grid.indices[i]];
            }
            benchmark::DoNotOptimize(out.data());
        });
}
BENCHMARK(BM_ShadowVolumeBuild)->Unit(benchmark::kMillisecond);

// Every index of the object's vertex buffers, widened into one list.
size_t ReadAllIndices(QVObject* object, std::vector<uint32_t>& out) {
    // Clearing keeps the capacity, so repeated reads of the same object do not allocate again.
    out.clear();
    for (int32_t s = 0; s < object->GetNumSegments(); ++s) {
        const QV_SEGMENTBUFFER& segment = object->segmentBuffers[s];
        for (int32_t m = 0; m < segment.count; ++m) {
            // A material's buffers form a linked list, and all of them are read, not just the
            // first.
            for (QVVertexBuffer* vb = segment.materialBuffers[m].buffers; vb; vb = vb->next) {
                const bool wide = vb->indexBits == 32;
                const void* data =
                    QV.LockIndexBuffer(vb->indexBuffer, vb->indexCount * (wide ? 4 : 2));
                // A failed lock adds no indices and is not unlocked, so the list can come out
                // shorter than the object's index count.
                for (int32_t i = 0; data && i < vb->indexCount; ++i) {
                    out.push_back(wide ? static_cast<const uint32_t*>(data)[i]
                                       : static_cast<const uint16_t*>(data)[i]);
                }
                if (data) {
                    QV.UnlockIndexBuffer(vb->indexBuffer);
                }
            }
        }
    }
    return out.size();
}

void BM_ShadowVolumeInitialize(benchmark::State& state) {
    HubDevice device(D3DCREATE_HARDWARE_VERTEXPROCESSING);
    if (!device.Created()) {
        state.SkipWithError("no memory device");
        return;
    }
    QV.log.logSwitch = 0;
    QVShapeBuilder builder;
    QVObject* grid =
        builder.BuildGrid("volume grid", nullptr, 101, 101, 100.0f, 100.0f, 1.0f, 1.0f);
    // ReadAllIndices walks the segment buffers, so the conversion has to come before it.
    grid->ConvertToTnL();
    QVEntity* caster = QV.CreateEntity(grid, "volume grid");
    std::vector<uint32_t> indices;
    // This untimed read supplies the triangle count, three indices each, and also grows the list
    // before the baseline is timed.
    state.counters["triangles"] = static_cast<double>(ReadAllIndices(grid, indices) / 3);
    TimeAgainstBaseline(
        state, "initialize", "read_indices",
        [&] {
            // The volume lives inside the callable, so each run starts with a new one and its
            // destruction is part of the time.
            QVShadowVolume volume;
            volume.InitializeEntityVolume(caster, QV_VOLUME_BOXED | QV_VOLUME_FAR_CAP, 100.0f);
            benchmark::DoNotOptimize(volume.buffers.data());
        },
        [&] { benchmark::DoNotOptimize(ReadAllIndices(grid, indices)); });
    // The entity was created from grid, so it goes first, and both are deleted while the device
    // still exists.
    QV.DeleteResource(caster);
    QV.DeleteResource(grid);
    QV.log.logSwitch = 1;
}
BENCHMARK(BM_ShadowVolumeInitialize)->Unit(benchmark::kMillisecond);

} // namespace
