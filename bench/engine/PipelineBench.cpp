// Faces per second through the software pipeline on the memory device (its
// call log off): a mesh of 512 faces queued for the alpha pass and drawn in
// batches, and the same mesh lit per vertex and drawn face by face.
#include "bench/engine/BenchPipeline.h"
#include "engine/core/QVEngine.h"
#include "engine/render/QVMaterial.h"
#include "engine/scene/QVCamera.h"
#include "platform/d3d9/memory/MemoryDevice.h"
#include "tests/engine/core/HubDevice.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace Quorvane;

constexpr int32_t kGrid = 16; // 16 x 16 squares, two faces each

// A grid of front faces over the middle of a 64x64 view at depth 10.
struct Mesh {
    explicit Mesh(QVMaterial* material)
        : vertices((kGrid + 1) * (kGrid + 1)), data(vertices.size()) {
        for (int32_t row = 0; row <= kGrid; ++row) {
            for (int32_t column = 0; column <= kGrid; ++column) {
                const size_t i = static_cast<size_t>(row * (kGrid + 1) + column);
                vertices[i].data = &data[i];
                vertices[i].ny = 1.0f;
                data[i].screenX = 8.0f + 3.0f * static_cast<float>(column);
                data[i].screenY = 8.0f + 3.0f * static_cast<float>(row);
                data[i].cameraZ = 10.0f;
                data[i].reciprocalZ = 0.1f;
            }
        }
        for (int32_t row = 0; row < kGrid; ++row) {
            for (int32_t column = 0; column < kGrid; ++column) {
                QV_VERTEX* tl = &vertices[static_cast<size_t>(row * (kGrid + 1) + column)];
                QV_VERTEX* tr = tl + 1;
                QV_VERTEX* bl = tl + kGrid + 1;
                QV_VERTEX* br = bl + 1;
                faces.push_back(Face(material, tl, tr, bl));
                faces.push_back(Face(material, tr, br, bl));
            }
        }
    }
    static QV_FACE Face(QVMaterial* material, QV_VERTEX* a, QV_VERTEX* b, QV_VERTEX* c) {
        QV_FACE face{};
        face.frontMaterial = face.backMaterial = material;
        face.corners[0] = a;
        face.corners[1] = b;
        face.corners[2] = c;
        return face;
    }
    long Count() const { return static_cast<long>(faces.size()); }

    std::vector<QV_VERTEX> vertices;
    std::vector<QV_VERTEX_DATA> data;
    std::vector<QV_FACE> faces;
};

// The hub on a memory device that keeps no call log, with a camera and view.
class BenchHub {
public:
    BenchHub() : device_(D3DCREATE_HARDWARE_VERTEXPROCESSING) {
        PrepareBenchPipeline();
        QV.AllocateAlphaBuffers();
        QV.activeCamera = &camera_;
        viewport_.centreX = viewport_.centreY = 32.0f;
        viewport_.halfWidth = viewport_.halfHeight = 32.0f;
        QV.activeViewport = &viewport_;
        QV.device->BeginScene();
    }
    ~BenchHub() {
        QV.device->EndScene();
        QV.FreeAlphaBuffers();
        QV.sceneLights.Clear();
        QV.activeCamera = nullptr;
        QV.activeViewport = nullptr;
        QV.currentMaterial = nullptr;
        QV.settings = QVSettings{};
        QV.log.logSwitch = 1;
    }
    BenchHub(const BenchHub&) = delete;
    BenchHub& operator=(const BenchHub&) = delete;

private:
    HubDevice device_;
    QVCamera camera_;
    QVViewport viewport_;
};

void BM_AddElementQueued(benchmark::State& state) {
    BenchHub hub;
    QVMaterial material;
    material.SetRenderMethod(10);
    Mesh mesh(&material);
    for (auto _ : state) {
        QV.AddElement(mesh.faces.data(), mesh.vertices.data(), mesh.data.data(), mesh.Count());
        QV.RenderAlphaPolys(1);
    }
    state.SetItemsProcessed(state.iterations() * mesh.Count());
}
BENCHMARK(BM_AddElementQueued);

void BM_AddElementLitPerVertex(benchmark::State& state) {
    BenchHub hub;
    QVLightList lights;
    QVLight& light = *lights.AddLight();
    light.localDirection = {0.0f, 1.0f, 0.0f};
    lights.AddToScene();
    QVMaterial material;
    material.SetRenderMethod(32);
    Mesh mesh(&material);
    for (auto _ : state) {
        for (QV_VERTEX_DATA& d : mesh.data) {
            d.litStamp = 0;
        }
        QV.AddElement(mesh.faces.data(), mesh.vertices.data(), mesh.data.data(), mesh.Count());
    }
    state.SetItemsProcessed(state.iterations() * mesh.Count());
}
BENCHMARK(BM_AddElementLitPerVertex);

} // namespace
