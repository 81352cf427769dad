// Loading a large model file on the memory device: the mesh converted to
// Direct3D buffers at load, against the same model saved with its buffers
// (the baseline). The ratio of the two times is what conversion costs.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVObject.h"
#include "tests/engine/core/HubDevice.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

using namespace Quorvane;

// The files of one sphere of 40401 vertices and 80400 faces: its mesh only,
// and its buffers only.
struct ModelFiles {
    ModelFiles() {
        QV.log.logSwitch = 0;
        QV.settings.pipelineMode = 1;
        QVShapeBuilder builder;
        QVObject* sphere = builder.BuildSphere("stone", nullptr, 10.0f, 200, 200);
        const std::string stem = "/tmp/vuxbench-model-" + std::to_string(::getpid());
        mesh = stem + "-mesh.qvo";
        buffers = stem + "-buffers.qvo";
        QV.SaveQVO(mesh, sphere, 4);
        QV.SaveQVO(buffers, sphere, 2);
        QV.DeleteResource(sphere);
    }
    ~ModelFiles() {
        std::remove(mesh.c_str());
        std::remove(buffers.c_str());
    }
    HubDevice device{D3DCREATE_MIXED_VERTEXPROCESSING};
    std::string mesh;
    std::string buffers;
};

const ModelFiles& Files() {
    static const ModelFiles files;
    return files;
}

void Load(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        QVObject* object = QV.LoadQVO(path, 0);
        benchmark::DoNotOptimize(object);
        QV.DeleteResource(object);
        QV.DeleteAllResource(QV_RESOURCE_MATERIAL);
    }
}

void BM_LoadModelSavedWithBuffers(benchmark::State& state) {
    Load(state, Files().buffers);
}
BENCHMARK(BM_LoadModelSavedWithBuffers)->Unit(benchmark::kMillisecond);

void BM_LoadModelConvertedAtLoad(benchmark::State& state) {
    Load(state, Files().mesh);
}
BENCHMARK(BM_LoadModelConvertedAtLoad)->Unit(benchmark::kMillisecond);

} // namespace
