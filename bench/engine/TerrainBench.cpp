// The terrain's hot paths: the interpolated ground height against a plain
// read of the nearest sample, and a terrain frame on the memory device (its
// call log off) with the camera standing still against one that crosses a
// window step every frame.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "engine/world/terrain/QVTerrain.h"
#include "platform/d3d9/memory/MemoryDevice.h"
#include "tests/engine/core/HubDevice.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace Quorvane;

constexpr int32_t kTerrainSide = 256;
constexpr int32_t kCell = 16;

// A 256 x 256 heightmap of hills, written once and loaded into a terrain.
std::unique_ptr<QVTerrain> Hills(long viewRadius) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "vux_bench_hills.hmp").string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const int32_t size[2] = {kTerrainSide, kTerrainSide};
    std::fwrite(size, 4, 2, file);
    for (int32_t r = 0; r < kTerrainSide; ++r) {
        for (int32_t c = 0; c < kTerrainSide; ++c) {
            const auto h =
                static_cast<uint16_t>(30000 + 20000 * std::sin(r * 0.05) * std::cos(c * 0.07));
            std::fwrite(&h, 2, 1, file);
        }
    }
    std::fclose(file);
    auto terrain = std::make_unique<QVTerrain>();
    terrain->Initialize(viewRadius, 0, kCell, 4);
    terrain->LoadHeightmap(path);
    terrain->LoadTerrain("");
    std::filesystem::remove(path);
    return terrain;
}

// Points walked over the world in a fixed irregular order.
struct TerrainWalk {
    float x = 3.3f;
    float z = 7.7f;
    void Next() {
        x = std::fmod(x + 137.13f, kTerrainSide * kCell);
        z = std::fmod(z + 311.71f, kTerrainSide * kCell);
    }
};

void BM_TerrainGetHeight(benchmark::State& state) {
    const std::unique_ptr<QVTerrain> terrain = Hills(8);
    TerrainWalk walk;
    for (auto _ : state) {
        benchmark::DoNotOptimize(terrain->GetHeight(walk.x, walk.z));
        walk.Next();
    }
}
BENCHMARK(BM_TerrainGetHeight);

// The baseline: the nearest sample's height without interpolation.
void BM_TerrainNearestSample(benchmark::State& state) {
    const std::unique_ptr<QVTerrain> terrain = Hills(8);
    const uint16_t* heights = terrain->heights.data();
    TerrainWalk walk;
    for (auto _ : state) {
        const auto row = static_cast<int32_t>(std::lrintf(walk.x / kCell)) & (kTerrainSide - 1);
        const auto column = static_cast<int32_t>(std::lrintf(walk.z / kCell)) & (kTerrainSide - 1);
        benchmark::DoNotOptimize(static_cast<float>(heights[row * kTerrainSide + column]) * 4.0f /
                                 256.0f);
        walk.Next();
    }
}
BENCHMARK(BM_TerrainNearestSample);

// One terrain frame (Update and Transform) with the camera at `x` for even
// frames and `x + moved` for odd ones.
void TerrainFrames(benchmark::State& state, float moved) {
    HubDevice hub(D3DCREATE_HARDWARE_VERTEXPROCESSING);
    plat::memd3d::AsMemoryDevice(QV.device)->Log().SetRecording(false);
    QV.GetDeviceStates(QV.device);
    QV.log.logSwitch = 0;
    std::unique_ptr<QVTerrain> terrain = Hills(32);
    const std::string savedStart = QV.fileSystem.GetStartPath();
    QV.fileSystem.InitPath(std::string(VUX_CONTENT_DIR) + "/");
    terrain->LoadSplatTextures();
    QV.fileSystem.InitPath(savedStart + "/");
    if (!terrain->effect) {
        state.SkipWithError("the terrain shader did not compile");
        return;
    }
    QVCamera camera;
    camera.SetPosition(D3DXVECTOR3(2000, 3000, 2000));
    camera.SetTarget(D3DXVECTOR3(2400, 0, 2400));
    camera.SetActive();
    int64_t frame = 0;
    for (auto _ : state) {
        camera.position.x = 2000.0f + ((frame++ & 1) ? moved : 0.0f);
        terrain->Update();
        terrain->Transform();
    }
    state.counters["patches drawn"] = static_cast<double>(terrain->drawnPatchCount);
    terrain.reset();
    QV.activeCamera = nullptr;
    QV.log.logSwitch = 1;
}

void BM_TerrainFrameStill(benchmark::State& state) {
    TerrainFrames(state, 0.0f);
}
BENCHMARK(BM_TerrainFrameStill);

void BM_TerrainFrameCrossingStep(benchmark::State& state) {
    TerrainFrames(state, 8.0f * kCell);
}
BENCHMARK(BM_TerrainFrameCrossingStep);

} // namespace
